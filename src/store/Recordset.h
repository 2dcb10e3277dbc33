#pragma once

#include "store/Catalogue.h"

#include <QList>
#include <QStringList>
#include <QVariant>
#include <QVariantList>

#include <source_location>

namespace filora {

class Database;

// The rows of one query, read at once, walked forward and, for a statement that names its
// table, edited, added to and deleted from. Opened and closed inside one procedure.
class Recordset
{
public:
    Recordset(Database &db, const Statement &statement, const QVariantList &values, std::source_location where);

    bool eof() const { return m_current >= m_rows.size(); }
    void moveNext() { ++m_current; }
    void moveFirst() { m_current = 0; }
    void moveLast() { m_current = m_rows.isEmpty() ? 0 : m_rows.size() - 1; }
    int recordCount() const { return static_cast<int>(m_rows.size() - m_deleted.count(true)); }

    // The current row's value of a column, found without regard to letter case.
    QVariant field(const QString &name) const;
    // The current row's value as text; a null value gives an empty text.
    QString text(const QString &name) const { return field(name).toString(); }
    // All rows, each in the query's column order.
    const QList<QVariantList> &rows() const { return m_rows; }
    QStringList columns() const { return m_columns; }

    // After deleteCurrent() the position stays on the deleted row until the next move.
    // Moves to the first row whose column equals the value (compared as text); false when none.
    bool findFirst(const QString &column, const QVariant &value);

    void edit();
    void addNew();
    void setField(const QString &name, const QVariant &value);
    void update(std::source_location where = std::source_location::current());
    void deleteCurrent(std::source_location where = std::source_location::current());

private:
    enum class Mode { Browse, Edit, Add };
    int column(const QString &name) const;
    void requireCurrent(std::source_location where) const;
    void requireTable(std::source_location where) const;
    QString keyCondition(QVariantList &values) const;

    Database &m_db;
    Statement m_statement;
    QStringList m_columns;
    QList<QVariantList> m_rows;
    QList<bool> m_deleted;
    qsizetype m_current = 0;
    Mode m_mode = Mode::Browse;
    QVariantList m_buffer;
    QList<bool> m_changed;
};

} // namespace filora
