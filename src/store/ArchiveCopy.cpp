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
        // The words go in as the target's engine keeps them.
        const bool words = QLatin1String(table.name) == QLatin1String("document_text");
        QSqlQuery rows = from.prepare(table.rows, {});
        QSqlQuery insert(to.connection());
        if (!insert.prepare(words ? to.textOf(sql::insertText) : insertText(table)))
            to.raise(insert.lastError(), std::source_location::current());
        while (rows.next()) {
            QVariantList values;
            for (int column = 0; column < rows.record().count(); ++column)
                values << rows.value(column);
            if (words)
                values = textRow(to.engine(), values.at(0).toInt(), values.at(1).toString());
            for (int column = 0; column < values.size(); ++column)
                insert.bindValue(column, values.at(column));
            if (!insert.exec())
                to.raise(insert.lastError(), std::source_location::current());
        }
    }
    QSqlQuery counter = from.prepare(sql::readCounter, {});
    if (counter.next())
        to.execute(sql::advanceCounter, {counter.value(0)});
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
