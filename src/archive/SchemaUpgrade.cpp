/*
 * Compares a database's tables, indexes, triggers, tag folds, server functions and record counter
 * with what the SQL scripts define, and adds what is lacking. The expected names are parsed from
 * the scripts themselves, so a script and its check cannot drift apart. inspectSchema gathers the
 * findings by reading; upgradeSchema calls it first, returns when nothing is lacking, and
 * otherwise takes its steps from that one state. On a server a lacking base schema is refused,
 * while outdated functions are made again from the scripts and the text tables are added where the
 * role may.
 */
#include "archive/SchemaUpgrade.h"

#include "archive/TagNames.h"
#include "core/Failure.h"
#include "store/Catalogue.h"
#include "store/Database.h"

#include <QCoreApplication>
#include <QHash>
#include <QRegularExpression>
#include <QSet>
#include <QSqlQuery>

#include <algorithm>

namespace filora {

namespace {

const QString upgradeScript = QStringLiteral(":/sql/indexes.sql");
const QString textScript = QStringLiteral(":/sql/text.sql");
// Never run whole here: it is read for the names it makes, and single function statements are
// taken from it.
const QString serverScript = QStringLiteral(":/sql/server.sql");
const QString serverTextScript = QStringLiteral(":/sql/server_text.sql");
// Lower case, as it is looked up among object names that inspectSchema has lowered.
const QString foldIndex = QStringLiteral("tags_by_fold");

struct ScriptNames
{
    // Tables, indexes and triggers in lower case, the form in which isApplied looks them up.
    QStringList created;
    QStringList dropped;
    // The versions of the functions, each by its name and argument types without spaces, as
    // replaceableFunctions gives them.
    QHash<QString, int> functions;
};

const QRegularExpression &functionStatement()
{
    // The match ends with the function's name, so its length is that of the head alone;
    // replaceServerFunctions swaps just that part and keeps arguments and body.
    static const QRegularExpression create(QStringLiteral("^CREATE\\s+(?:OR\\s+REPLACE\\s+)?FUNCTION\\s+(\\w+)"),
                                           QRegularExpression::CaseInsensitiveOption);
    return create;
}

// A function's version: COMMENT ON FUNCTION name(types) IS 'filora N'.
const QRegularExpression &versionStatement()
{
    // Captures the name with its argument types, the bare name, and the number: f(integer, text)
    // IS 'filora 3' gives "f(integer, text)", "f" and 3.
    static const QRegularExpression comment(
        QStringLiteral("^COMMENT\\s+ON\\s+FUNCTION\\s+((\\w+)\\s*\\([^)]*\\))\\s+IS\\s+'filora\\s+(\\d+)';?$"),
        QRegularExpression::CaseInsensitiveOption);
    return comment;
}

// The names a script creates and drops, read from the script itself.
ScriptNames readScriptNames(const QString &script)
{
    ScriptNames found;
    const QRegularExpression create(
        QStringLiteral("^CREATE\\s+(?:UNIQUE\\s+|VIRTUAL\\s+)?(?:TABLE|INDEX|TRIGGER)\\s+(?:IF\\s+NOT\\s+EXISTS\\s+)?(\\w+)"),
        QRegularExpression::CaseInsensitiveOption);
    const QRegularExpression drop(QStringLiteral("^DROP\\s+(?:TABLE|INDEX|TRIGGER)\\s+IF\\s+EXISTS\\s+(\\w+)"),
                                  QRegularExpression::CaseInsensitiveOption);
    for (const QString &statement : Database::scriptStatements(script)) {
        // Each statement fits at most one pattern, as they begin with different words; a CREATE
        // FUNCTION fits none and is known by its version comment instead.
        if (const QRegularExpressionMatch made = create.match(statement); made.hasMatch())
            found.created << made.captured(1).toLower();
        else if (const QRegularExpressionMatch gone = drop.match(statement); gone.hasMatch())
            found.dropped << gone.captured(1).toLower();
        else if (const QRegularExpressionMatch version = versionStatement().match(statement); version.hasMatch())
            found.functions.insert(version.captured(1).toLower().remove(QRegularExpression(QStringLiteral("\\s"))),
                                   version.captured(3).toInt());
    }
    // A trigger dropped only to be made anew is one the script makes.
    found.dropped.removeIf([&](const QString &name) { return found.created.contains(name); });
    return found;
}

const ScriptNames &scriptNames()
{
    // Parsed at the first call and kept for the life of the program.
    static const ScriptNames names = readScriptNames(upgradeScript);
    return names;
}

const ScriptNames &serverScriptNames()
{
    static const ScriptNames names = readScriptNames(serverScript);
    return names;
}

const ScriptNames &textScriptNames()
{
    static const ScriptNames names = readScriptNames(textScript);
    return names;
}

const ScriptNames &serverTextScriptNames()
{
    static const ScriptNames names = readScriptNames(serverTextScript);
    return names;
}

// Every table, index and trigger the script makes is there, and none it drops.
bool isApplied(const ScriptNames &names, const QSet<QString> &objects)
{
    return std::all_of(names.created.cbegin(), names.created.cend(),
                       [&](const QString &name) { return objects.contains(name); })
        && std::none_of(names.dropped.cbegin(), names.dropped.cend(),
                        [&](const QString &name) { return objects.contains(name); });
}

// The versions of both server scripts' functions, by name and argument types.
const QHash<QString, int> &serverFunctionVersions()
{
    static const QHash<QString, int> versions = [] {
        QHash<QString, int> both = serverScriptNames().functions;
        // A signature found in both scripts takes the version of the text script, inserted last.
        both.insert(serverTextScriptNames().functions);
        return both;
    }();
    return versions;
}

// The names of the scripts' functions, among those this session may replace, that are of an
// older version than the scripts': a newer program's are left alone, as are other functions of
// the same names. Another role's writes go on with older ones until their owner opens the archive.
QSet<QString> olderFunctions(Database &db)
{
    QSet<QString> older;
    QSqlQuery query = db.prepare(sql::replaceableFunctions, {});
    while (query.next()) {
        const QString signature = query.value(0).toString();
        const auto function = serverFunctionVersions().constFind(signature);
        // A version that is no number reads as 0, so it counts as older than any script version
        // from 1 up.
        if (function != serverFunctionVersions().cend() && query.value(1).toInt() < *function)
            older.insert(signature.section(QLatin1Char('('), 0, 0));
    }
    return older;
}

// Those of an older version made again from their scripts, with the scripts' versions.
void replaceServerFunctions(Database &db)
{
    // Read once before the first replacement, so a function's version comment still finds its name
    // here after the function itself was made again.
    const QSet<QString> older = olderFunctions(db);
    for (const QString &script : {serverScript, serverTextScript})
        for (const QString &statement : Database::scriptStatements(script)) {
            const QRegularExpressionMatch function = functionStatement().match(statement);
            const QRegularExpressionMatch version = versionStatement().match(statement);
            // The head becomes CREATE OR REPLACE whether the script says so or not, because a
            // plain CREATE FUNCTION fails on one that exists. PostgreSQL keeps the old comment
            // through a replacement, so without the version statement below the function would go
            // on counting as older.
            if (function.hasMatch() && older.contains(function.captured(1).toLower()))
                db.execute(QString(statement).replace(0, function.capturedLength(0),
                                                      QStringLiteral("CREATE OR REPLACE FUNCTION ")
                                                          + function.captured(1)),
                           {});
            else if (version.hasMatch() && older.contains(version.captured(2).toLower()))
                db.execute(statement, {});
        }
}

bool hasRow(Database &db, const Statement &statement)
{
    QSqlQuery query = db.prepare(statement, {});
    return query.next();
}

bool hasTrue(Database &db, const Statement &statement)
{
    QSqlQuery query = db.prepare(statement, {});
    return query.next() && query.value(0).toBool();
}

qint64 firstValue(Database &db, const Statement &statement, bool *found = nullptr)
{
    // No row and NULL both give 0; a caller that must tell them from a stored 0 passes found.
    QSqlQuery query = db.prepare(statement, {});
    const bool any = query.next() && !query.value(0).isNull();
    if (found)
        *found = any;
    return any ? query.value(0).toLongLong() : 0;
}

} // namespace

SchemaState inspectSchema(Database &db)
{
    SchemaState state;
    const bool server = db.engine() == Engine::PostgreSQL;
    QSet<QString> objects;
    {
        QSqlQuery query = db.prepare(sql::schemaObjects, {});
        while (query.next())
            objects.insert(query.value(0).toString().toLower());
    }
    {
        QSqlQuery query = db.prepare(sql::columnsOfTags, {});
        while (query.next())
            state.foldColumn = state.foldColumn
                || query.value(1).toString().compare(QLatin1String("fold"), Qt::CaseInsensitive) == 0;
    }
    state.uniqueFolds = objects.contains(foldIndex);
    // Asked only once the column is known to exist, as a statement reading a missing column fails.
    state.missingFolds = state.foldColumn && hasRow(db, sql::anyTagWithoutFold);
    state.scriptApplied = isApplied(server ? serverScriptNames() : scriptNames(), objects);
    state.textTables = isApplied(server ? serverTextScriptNames() : textScriptNames(), objects);
    state.textTablesMakeable = state.textTables || hasTrue(db, sql::mayCreateTables);
    // Other engines have no such functions, so there this holds without a query.
    state.serverFunctions = !server || olderFunctions(db).isEmpty();
    bool counted = false;
    const qint64 counter = firstValue(db, sql::readCounter, &counted);
    // The counter must lie above the highest link: with 10 as the highest, a counter of 10 is too
    // low and 11 is enough. Without a counter value this stays false, and upgradeSchema leaves the
    // counter alone.
    state.counterBelowLinks = counted && counter <= firstValue(db, sql::highestLink);
    return state;
}

QStringList unknownServerTables(Database &db)
{
    QStringList unknown;
    QSqlQuery query = db.prepare(sql::tableNames, {});
    while (query.next()) {
        const QString table = query.value(0).toString();
        // Compared in lower case but returned as the server spells it. A table the scripts merely
        // drop counts as unknown.
        if (!serverScriptNames().created.contains(table.toLower())
            && !serverTextScriptNames().created.contains(table.toLower()))
            unknown << table;
    }
    return unknown;
}

void upgradeSchema(Database &db)
{
    const SchemaState state = inspectSchema(db);
    const bool server = db.engine() == Engine::PostgreSQL;
    if (state.current())
        return;
    // Checked before the first write. Past this point a server has the fold column, its unique
    // index and all base objects, so of the fold steps below only filling in missing names can
    // still apply to it.
    if (server && !state.upgradableOnServer())
        fail(Database::missingTableNumber,
             QCoreApplication::translate("filora::SchemaUpgrade",
                                         "The database %1 lacks tables, indexes or triggers of the archive.")
                 .arg(db.shownName()),
             QStringLiteral("Database"));
    if (!state.serverFunctions)
        replaceServerFunctions(db);
    // Must come before the folds are assigned, which need the column to write to.
    if (!state.foldColumn)
        db.execute(QStringLiteral("ALTER TABLE tags ADD COLUMN fold TEXT"), {});
    // Without the unique index nothing kept the folded names unique, or right: all are made again.
    if (!state.uniqueFolds)
        assignFoldedNames(db, FoldScope::Every);
    else if (state.missingFolds)
        assignFoldedNames(db, FoldScope::Missing);
    // One lacking object is enough to run the whole script, so its statements must bear meeting
    // objects that are already there.
    if (!state.scriptApplied)
        db.runScript(upgradeScript);
    if (!state.textTables && state.textTablesMakeable)
        db.runScript(server ? serverTextScript : textScript);
    // The highest link is read anew, after the steps above: 10 gives the counter 11.
    if (state.counterBelowLinks)
        db.execute(sql::advanceCounter, {firstValue(db, sql::highestLink) + 1});
}

} // namespace filora
