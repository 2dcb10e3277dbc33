#include "store/ArchiveCopy.h"

#include "store/Catalogue.h"
#include "store/Database.h"

#include <QCryptographicHash>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QStringList>

#include <cstring>

namespace filora {

namespace {

QString insertText(const sql::CopiedTable &table)
{
    const int count = static_cast<int>(QString::fromLatin1(table.columns).count(QLatin1Char(',')) + 1);
    QStringList marks;
    for (int i = 0; i < count; ++i)
        marks << QStringLiteral("?");
    return QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
        .arg(QLatin1String(table.name), QLatin1String(table.columns), marks.join(QStringLiteral(", ")));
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
    if (type == QMetaType::Int || type == QMetaType::LongLong) {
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

} // namespace

void copyArchiveRows(Database &from, Database &to)
{
    for (const sql::CopiedTable &table : sql::copiedTables) {
        QSqlQuery rows = from.prepare(table.rows, {});
        QSqlQuery insert(to.connection());
        if (!insert.prepare(insertText(table)))
            to.raise(insert.lastError(), std::source_location::current());
        while (rows.next()) {
            for (int column = 0; column < rows.record().count(); ++column)
                insert.bindValue(column, rows.value(column));
            if (!insert.exec())
                to.raise(insert.lastError(), std::source_location::current());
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
    for (const sql::CopiedTable &table : sql::copiedTables) {
        QSqlQuery rows = db.prepare(table.rows, {});
        digests << digestOf(rows, QString::fromLatin1(table.name), table.ordered);
    }
    QSqlQuery counter = db.prepare(sql::readCounter, {});
    digests << digestOf(counter, QStringLiteral("comp"), true);
    return digests;
}

} // namespace filora
