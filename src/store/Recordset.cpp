/*
 * Loads a statement's whole result into memory and lets the caller search, edit, add and delete
 * rows there. edit() or addNew() fills a buffer, setField() changes it, and update() writes the
 * changed columns to the database and then the buffer to the rows in memory. Deleting takes effect
 * at once. The rows are read in the constructor, so they do not follow later changes made
 * elsewhere in the tables.
 */
#include "store/Recordset.h"

#include "core/Failure.h"
#include "store/Database.h"

#include <QSqlQuery>
#include <QSqlRecord>

namespace filora {

Recordset::Recordset(Database &db, const Statement &statement, const QVariantList &values, std::source_location where)
    : m_db(db)
    , m_statement(statement)
{
    QSqlQuery query = db.prepare(QString::fromLatin1(statement.text), values, where);
    const QSqlRecord record = query.record();
    for (int i = 0; i < record.count(); ++i)
        m_columns << record.fieldName(i);
    // Reading to the end leaves no statement open once the constructor returns.
    while (query.next()) {
        QVariantList row;
        row.reserve(record.count());
        for (int i = 0; i < record.count(); ++i)
            row << query.value(i);
        m_rows << row;
    }
    m_deleted = QList<bool>(m_rows.size(), false);
}

int Recordset::column(const QString &name) const
{
    for (int i = 0; i < m_columns.size(); ++i) {
        if (m_columns.at(i).compare(name, Qt::CaseInsensitive) == 0)
            return i;
    }
    return -1;
}

QVariant Recordset::field(const QString &name) const
{
    const int index = column(name);
    if (index < 0)
        fail(3265, QStringLiteral("Item not found in this collection."), QStringLiteral("Recordset"));
    // During an edit the buffer answers, so values set but not yet saved are visible.
    if (m_mode != Mode::Browse)
        return m_buffer.at(index);
    if (eof() || m_deleted.at(m_current))
        fail(Database::noCurrentRecordNumber, QStringLiteral("No current record."), QStringLiteral("Recordset"));
    return m_rows.at(m_current).at(index);
}

// Searches from the first row, whatever the current one, and compares text exactly, so the number
// 5 matches "5" and NULL matches an empty string. Without a match the current row stays.
bool Recordset::findFirst(const QString &name, const QVariant &value)
{
    const int index = column(name);
    if (index < 0)
        fail(3265, QStringLiteral("Item not found in this collection."), QStringLiteral("Recordset"));
    const QString wanted = value.toString();
    for (qsizetype row = 0; row < m_rows.size(); ++row) {
        if (!m_deleted.at(row) && m_rows.at(row).at(index).toString() == wanted) {
            m_current = row;
            return true;
        }
    }
    return false;
}

void Recordset::requireCurrent(std::source_location where) const
{
    if (eof() || m_deleted.at(m_current))
        throw Failure(Database::noCurrentRecordNumber, QStringLiteral("No current record."),
                      QStringLiteral("Recordset"), static_cast<int>(where.line()));
}

void Recordset::requireTable(std::source_location where) const
{
    // A statement with no table named is read-only.
    if (!m_statement.table)
        throw Failure(3027, QStringLiteral("Cannot update. Database or object is read-only."),
                      QStringLiteral("Recordset"), static_cast<int>(where.line()));
}

void Recordset::edit()
{
    requireTable(std::source_location::current());
    requireCurrent(std::source_location::current());
    m_mode = Mode::Edit;
    m_buffer = m_rows.at(m_current);
    m_changed = QList<bool>(m_columns.size(), false);
}

void Recordset::addNew()
{
    requireTable(std::source_location::current());
    m_mode = Mode::Add;
    // Unset fields stay invalid variants and are left out of the INSERT, so the database supplies
    // their defaults.
    m_buffer = QVariantList(m_columns.size());
    m_changed = QList<bool>(m_columns.size(), false);
}

void Recordset::setField(const QString &name, const QVariant &value)
{
    const int index = column(name);
    if (index < 0)
        fail(3265, QStringLiteral("Item not found in this collection."), QStringLiteral("Recordset"));
    if (m_mode == Mode::Browse)
        fail(3020, QStringLiteral("Update or CancelUpdate without AddNew or Edit."), QStringLiteral("Recordset"));
    m_buffer[index] = value;
    m_changed[index] = true;
}

// A key of "a,b" gives "a = ? AND b = ?" and appends two values. Names are not trimmed, so the
// list must have no blanks, and each must be among the selected columns. The values come from the
// stored row, not the buffer, so a changed key still finds its old row.
QString Recordset::keyCondition(QVariantList &values) const
{
    QStringList conditions;
    for (const QString &key : QString::fromLatin1(m_statement.key).split(QLatin1Char(','))) {
        conditions << key + QStringLiteral(" = ?");
        values << m_rows.at(m_current).at(column(key));
    }
    return conditions.join(QStringLiteral(" AND "));
}

void Recordset::update(std::source_location where)
{
    if (m_mode == Mode::Browse)
        throw Failure(3020, QStringLiteral("Update or CancelUpdate without AddNew or Edit."),
                      QStringLiteral("Recordset"), static_cast<int>(where.line()));
    const QString table = QString::fromLatin1(m_statement.table);
    QStringList names;
    QVariantList values;
    for (int i = 0; i < m_columns.size(); ++i) {
        if (m_changed.at(i)) {
            names << m_columns.at(i);
            values << m_buffer.at(i);
        }
    }
    if (m_mode == Mode::Add) {
        QStringList marks(names.size(), QStringLiteral("?"));
        m_db.execute(QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)").arg(table, names.join(QLatin1Char(',')),
                                                                            marks.join(QLatin1Char(','))),
                     values, where);
        // Reached only if the INSERT succeeded; a failure throws and leaves mode and buffer for
        // another update().
        m_rows << m_buffer;
        m_deleted << false;
        m_current = m_rows.size() - 1;
    } else if (!names.isEmpty()) {
        QStringList assignments;
        for (const QString &name : names)
            assignments << name + QStringLiteral(" = ?");
        // Called after the new values are collected, because the SET marks come before those of
        // WHERE.
        const QString condition = keyCondition(values);
        m_db.execute(QStringLiteral("UPDATE %1 SET %2 WHERE %3").arg(table, assignments.join(QStringLiteral(", ")),
                                                                      condition),
                     values, where);
        m_rows[m_current] = m_buffer;
    }
    // An edit with no field set gets here without sending an UPDATE.
    m_mode = Mode::Browse;
}

void Recordset::deleteCurrent(std::source_location where)
{
    requireTable(where);
    requireCurrent(where);
    QVariantList values;
    const QString condition = keyCondition(values);
    m_db.execute(QStringLiteral("DELETE FROM %1 WHERE %2").arg(QString::fromLatin1(m_statement.table), condition),
                 values, where);
    // The row is marked, not removed, so other row indexes hold; reading it raises "No current
    // record."
    m_deleted[m_current] = true;
}

} // namespace filora
