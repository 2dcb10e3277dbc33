#include "store/ArchiveCopy.h"

#include "store/Catalogue.h"
#include "store/Database.h"
#include "store/TextWords.h"

#include <QCryptographicHash>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QStringList>

#include <cstring>

namespace filora {

namespace {

// Rows go a batch a statement: on a server every statement is a round trip.
constexpr int rowsPerInsert = 256;

int columnCount(const sql::CopiedTable &table)
{
    return static_cast<int>(QString::fromLatin1(table.columns).count(QLatin1Char(',')) + 1);
}

QString insertText(const sql::CopiedTable &table, int rows)
{
    const QString row =
        QStringLiteral("(%1)").arg(QStringList(columnCount(table), QStringLiteral("?")).join(QStringLiteral(", ")));
    return QStringLiteral("INSERT INTO %1 (%2) VALUES %3")
        .arg(QLatin1String(table.name), QLatin1String(table.columns),
             QStringList(rows, row).join(QStringLiteral(", ")));
}

// One value as both engines give it: whole numbers as numbers whatever their width, NULL apart
// from every text.
void addValue(QCryptographicHash &hash, const QVariant &value)
{
    if (value.isNull()) {
        hash.addData("N;");
        return;
    }
    const int type = value.typeId();
    // The server's driver gives a bigint as an unsigned number.
    if (type == QMetaType::Int || type == QMetaType::LongLong || type == QMetaType::ULongLong) {
        hash.addData(QByteArray("I") + QByteArray::number(value.toLongLong()) + ';');
        return;
    }
    const QByteArray text = value.toString().toUtf8();
    hash.addData(QByteArray("T") + QByteArray::number(text.size()) + ':' + text);
}

// Adds a row's hash to the table's checksum: a sum, so that a table read in no order has one
// checksum whatever the order the engine reads its rows in.
void addRow(quint64 (&sum)[4], const QByteArray &rowHash)
{
    quint64 carry = 0;
    for (int i = 0; i < 4; ++i) {
        quint64 part = 0;
        std::memcpy(&part, rowHash.constData() + i * 8, sizeof part);
        const quint64 before = sum[i];
        sum[i] += part + carry;
        carry = (sum[i] < before || (carry && sum[i] == before)) ? 1 : 0;
    }
}

TableDigest digestOf(QSqlQuery &rows, const QString &name, bool ordered)
{
    TableDigest digest;
    digest.table = name;
    quint64 sum[4] = {0, 0, 0, 0};
    while (rows.next()) {
        QCryptographicHash row(QCryptographicHash::Sha256);
        if (ordered)
            row.addData(QByteArray("P") + QByteArray::number(digest.rows) + ';');
        for (int column = 0; column < rows.record().count(); ++column)
            addValue(row, rows.value(column));
        addRow(sum, row.result());
        ++digest.rows;
    }
    digest.checksum = QByteArray(reinterpret_cast<const char *>(sum), sizeof sum).toHex();
    return digest;
}

bool hasTextTables(Database &db)
{
    QSqlQuery tables = db.prepare(sql::textTables, {});
    return tables.next() && tables.value(0).toBool();
}

} // namespace

void copyArchiveRows(Database &from, Database &to)
{
    const bool withText = hasTextTables(from);
    for (const sql::CopiedTable &table : sql::copiedTables) {
        if (table.text && !withText)
            continue;
        QSqlQuery rows = from.prepare(table.rows, {});
        const auto prepared = [&](const QString &text) {
            QSqlQuery statement(to.connection());
            if (!statement.prepare(text))
                to.raise(statement.lastError(), std::source_location::current());
            return statement;
        };
        QVariantList values;
        // Inserts the rows of `values`, in their order.
        const auto insert = [&](QSqlQuery &statement) {
            for (int place = 0; place < values.size(); ++place)
                statement.bindValue(place, values.at(place));
            if (!statement.exec())
                to.raise(statement.lastError(), std::source_location::current());
            values.clear();
        };
        // The words go in one by one, as the target's engine keeps them.
        if (QLatin1String(table.name) == QLatin1String("document_text")) {
            QSqlQuery one = prepared(to.textOf(sql::insertText));
            while (rows.next()) {
                values = textRow(to.engine(), rows.value(0).toInt(), rows.value(1).toString());
                insert(one);
            }
            continue;
        }
        const int columns = columnCount(table);
        QSqlQuery batch = prepared(insertText(table, rowsPerInsert));
        while (rows.next()) {
            for (int column = 0; column < columns; ++column)
                values << rows.value(column);
            if (values.size() == rowsPerInsert * columns)
                insert(batch);
        }
        if (!values.isEmpty()) {
            QSqlQuery rest = prepared(insertText(table, static_cast<int>(values.size()) / columns));
            insert(rest);
        }
    }
    QSqlQuery counter = from.prepare(sql::readCounter, {});
    if (counter.next())
        to.execute(sql::advanceCounter, {counter.value(0)});
    // A server plans by its statistics of each table, which it gathers only a while after the
    // rows came: without them it guesses, and searches a freshly copied archive by the wrong side.
    if (to.engine() == Engine::PostgreSQL)
        for (const sql::CopiedTable &table : sql::copiedTables)
            to.execute(QStringLiteral("ANALYZE %1").arg(QLatin1String(table.name)), {});
}

QList<TableDigest> archiveDigests(Database &db)
{
    QList<TableDigest> digests;
    const bool withText = hasTextTables(db);
    for (const sql::CopiedTable &table : sql::copiedTables) {
        // An older database's text tables hold no rows.
        if (table.text && !withText) {
            digests << TableDigest{QString::fromLatin1(table.name), 0, QByteArray(64, '0')};
            continue;
        }
        QSqlQuery rows = db.prepare(table.rows, {});
        digests << digestOf(rows, QString::fromLatin1(table.name), table.ordered);
    }
    QSqlQuery counter = db.prepare(sql::readCounter, {});
    digests << digestOf(counter, QStringLiteral("comp"), true);
    return digests;
}

} // namespace filora
