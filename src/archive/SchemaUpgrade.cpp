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
const QString serverScript = QStringLiteral(":/sql/server.sql");
const QString serverTextScript = QStringLiteral(":/sql/server_text.sql");
const QString foldIndex = QStringLiteral("tags_by_fold");

struct ScriptNames
{
    QStringList created;
    QStringList dropped;
    // The functions by name, each with its body (between its "$$").
    QHash<QString, QString> functions;
};

const QRegularExpression &functionStatement()
{
    static const QRegularExpression create(QStringLiteral("^CREATE\\s+(?:OR\\s+REPLACE\\s+)?FUNCTION\\s+(\\w+)"),
                                           QRegularExpression::CaseInsensitiveOption);
    return create;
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
        if (const QRegularExpressionMatch made = create.match(statement); made.hasMatch())
            found.created << made.captured(1).toLower();
        else if (const QRegularExpressionMatch gone = drop.match(statement); gone.hasMatch())
            found.dropped << gone.captured(1).toLower();
        else if (const QRegularExpressionMatch function = functionStatement().match(statement); function.hasMatch())
            found.functions.insert(function.captured(1).toLower(), statement.section(QLatin1String("$$"), 1, 1));
    }
    // A trigger dropped only to be made anew is one the script makes.
    found.dropped.removeIf([&](const QString &name) { return found.created.contains(name); });
    return found;
}

const ScriptNames &scriptNames()
{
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

// The functions of both server scripts by name, each with its body.
const QHash<QString, QString> &serverFunctionBodies()
{
    static const QHash<QString, QString> bodies = [] {
        QHash<QString, QString> both = serverScriptNames().functions;
        both.insert(serverTextScriptNames().functions);
        return both;
    }();
    return bodies;
}

// The functions of the scripts, among those this session may replace, that do not set their search
// path or lack the script's body: another role's writes go on with the older ones until their
// owner opens the archive.
QSet<QString> staleServerFunctions(Database &db)
{
    QSet<QString> stale;
    QSqlQuery query = db.prepare(sql::replaceableFunctions, {});
    while (query.next()) {
        const QString name = query.value(0).toString().toLower();
        const auto body = serverFunctionBodies().constFind(name);
        if (body != serverFunctionBodies().cend() && (!query.value(2).toBool() || query.value(1).toString() != *body))
            stale.insert(name);
    }
    return stale;
}

// Made again from their scripts: an archive made before a function changed keeps the old one.
void replaceServerFunctions(Database &db, const QSet<QString> &stale)
{
    for (const QString &script : {serverScript, serverTextScript})
        for (const QString &statement : Database::scriptStatements(script)) {
            const QRegularExpressionMatch function = functionStatement().match(statement);
            if (function.hasMatch() && stale.contains(function.captured(1).toLower()))
                db.execute(QString(statement).replace(0, function.capturedLength(0),
                                                      QStringLiteral("CREATE OR REPLACE FUNCTION ")
                                                          + function.captured(1)),
                           {});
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
    state.missingFolds = state.foldColumn && hasRow(db, sql::anyTagWithoutFold);
    state.scriptApplied = isApplied(server ? serverScriptNames() : scriptNames(), objects);
    state.textTables = isApplied(server ? serverTextScriptNames() : textScriptNames(), objects);
    state.textTablesMakeable = state.textTables || hasTrue(db, sql::mayCreateTables);
    state.serverFunctions = !server || staleServerFunctions(db).isEmpty();
    bool counted = false;
    const qint64 counter = firstValue(db, sql::readCounter, &counted);
    state.counterBelowLinks = counted && counter <= firstValue(db, sql::highestLink);
    return state;
}

QStringList unknownServerTables(Database &db)
{
    QStringList unknown;
    QSqlQuery query = db.prepare(sql::tableNames, {});
    while (query.next()) {
        const QString table = query.value(0).toString();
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
    if (server && !state.upgradableOnServer())
        fail(Database::missingTableNumber,
             QCoreApplication::translate("filora::SchemaUpgrade",
                                         "The database %1 lacks tables, indexes or triggers of the archive.")
                 .arg(db.shownName()),
             QStringLiteral("Database"));
    if (!state.serverFunctions)
        replaceServerFunctions(db, staleServerFunctions(db));
    if (!state.foldColumn)
        db.execute(QStringLiteral("ALTER TABLE tags ADD COLUMN fold TEXT"), {});
    // Without the unique index nothing kept the folded names unique, or right: all are made again.
    if (!state.uniqueFolds)
        assignFoldedNames(db, FoldScope::Every);
    else if (state.missingFolds)
        assignFoldedNames(db, FoldScope::Missing);
    if (!state.scriptApplied)
        db.runScript(upgradeScript);
    if (!state.textTables && state.textTablesMakeable)
        db.runScript(server ? serverTextScript : textScript);
    if (state.counterBelowLinks)
        db.execute(sql::advanceCounter, {firstValue(db, sql::highestLink) + 1});
}

} // namespace filora
