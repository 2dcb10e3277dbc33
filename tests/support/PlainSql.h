/*
 * Runs SQL on a data folder's SQLite file through a Qt connection that each object registers under
 * its own name and looks up again for every statement. number() reads through rows(), and a
 * statement that fails is logged with its text and the driver's error.
 */
#pragma once

#include <QDir>
#include <QList>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QString>
#include <QVariant>

namespace filora::test {

// Another tool on the same database: plain SQL over a connection of its own, no Filora code.
class PlainSql
{
public:
    // The counter keeps names apart, plain-1, then plain-2: addDatabase with a name already in use
    // would replace that connection.
    explicit PlainSql(const QString &dataFolder)
        : m_name(QStringLiteral("plain-%1").arg(++s_count))
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), m_name);
        db.setDatabaseName(QDir(dataFolder).filePath(QStringLiteral("db.mdb")));
        db.open();
    }
    ~PlainSql()
    {
        // The handle is a temporary that is gone by the end of this line, as removeDatabase needs
        // no handle to be left in use; false keeps the lookup from opening the connection again.
        QSqlDatabase::database(m_name, false).close();
        QSqlDatabase::removeDatabase(m_name);
    }
    PlainSql(const PlainSql &) = delete;
    PlainSql &operator=(const PlainSql &) = delete;

    bool exec(const QString &text, const QVariantList &values = {})
    {
        QSqlQuery query(QSqlDatabase::database(m_name, false));
        query.prepare(text);
        // Values go to the placeholders by position, counted from 0.
        for (int i = 0; i < values.size(); ++i)
            query.bindValue(i, values.at(i));
        if (!query.exec()) {
            qWarning("%s: %s", qPrintable(text), qPrintable(query.lastError().text()));
            return false;
        }
        return true;
    }
    QList<QVariantList> rows(const QString &text, const QVariantList &values = {})
    {
        QSqlQuery query(QSqlDatabase::database(m_name, false));
        query.prepare(text);
        for (int i = 0; i < values.size(); ++i)
            query.bindValue(i, values.at(i));
        QList<QVariantList> found;
        // A failed query gives the same empty list as one without rows; only the warning tells
        // them apart.
        if (!query.exec()) {
            qWarning("%s: %s", qPrintable(text), qPrintable(query.lastError().text()));
            return found;
        }
        while (query.next()) {
            QVariantList row;
            for (int i = 0; i < query.record().count(); ++i)
                row << query.value(i);
            found << row;
        }
        return found;
    }
    qint64 number(const QString &text, const QVariantList &values = {})
    {
        const QList<QVariantList> found = rows(text, values);
        // A count of nothing gives 0, while no row or a failed query gives -1; NULL reads as 0
        // too.
        return found.isEmpty() ? -1 : found.first().first().toLongLong();
    }

private:
    static inline int s_count = 0;
    QString m_name;
};

} // namespace filora::test
