#pragma once

#include "core/DateNumber.h"
#include "store/Database.h"
#include "store/Recordset.h"
#include "store/Utilities.h"
#include "ui/common/Program.h"
#include "ui/main/frmMain.h"

#include <QAbstractItemModel>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSqlQuery>
#include <QTableView>
#include <QTableWidget>

// Small helpers for the main window's tests: an archive filled through the store, and the
// window's controls found by their names.
namespace filora::test {

template <class Control>
Control *control(const frmMain &window, const char *name)
{
    auto *found = window.findChild<Control *>(QLatin1String(name));
    if (!found)
        qFatal("no control %s", name);
    return found;
}

inline qint32 addTag(const QString &description)
{
    return filora::addTag(program().database(), description);
}

// A document filed as the scan dialog files it: month folder and a name made of date, time and link.
inline qint32 addScan(const QDate &date, const QString &description, const QList<qint32> &tags)
{
    Database &db = program().database();
    const qint32 link = getNewLink(db);
    const QString fname = date.toString(QStringLiteral("MMddyy")) + QStringLiteral("143005_") + QString::number(link)
        + QStringLiteral(".pdf");
    db.execute(sql::insertScan, {link, description, dateNumber(date), fname, date.toString(QStringLiteral("MMyy"))});
    for (const qint32 tag : tags)
        db.execute(sql::insertTagged, {link, tag});
    return link;
}

inline QString storedFile(qint32 link)
{
    Recordset scan = program().database().openRecordset(sql::scanByLink, {link});
    return QDir(program().data_folder)
        .filePath(QStringLiteral("scanned_files/") + scan.text(QStringLiteral("location")) + QLatin1Char('/')
                  + scan.text(QStringLiteral("fname")));
}

inline void writeStoredFile(qint32 link)
{
    const QString path = storedFile(link);
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write("%PDF-1.4\n") < 0)
        qFatal("cannot write %s", qPrintable(path));
}

inline int rowsOf(const QString &table, const QString &column, qint32 link)
{
    QSqlQuery query = program().database().prepare(
        QStringLiteral("SELECT COUNT(*) FROM %1 WHERE %2 = ?").arg(table, column), {link});
    return query.next() ? query.value(0).toInt() : -1;
}

inline QStringList listedTags(const frmMain &window)
{
    const auto *list = control<QTableWidget>(window, "fgL");
    QStringList names;
    for (int row = 0; row < list->rowCount(); ++row)
        names << list->item(row, 1)->text();
    return names;
}

inline QList<qint32> resultLinks(const frmMain &window)
{
    const QAbstractItemModel *model = control<QTableView>(window, "fgR")->model();
    QList<qint32> links;
    for (int row = 0; row < model->rowCount(); ++row)
        links << model->index(row, 4).data().toInt();
    return links;
}

inline QStringList resultTexts(const frmMain &window, int column)
{
    const QAbstractItemModel *model = control<QTableView>(window, "fgR")->model();
    QStringList texts;
    for (int row = 0; row < model->rowCount(); ++row)
        texts << model->index(row, column).data().toString();
    return texts;
}

inline void addToFilter(frmMain &window, const QString &text)
{
    control<QComboBox>(window, "cmbTags")->setEditText(text);
    window.cmdAdd_Click();
}

inline void selectResult(const frmMain &window, int row)
{
    control<QTableView>(window, "fgR")->selectRow(row);
}

} // namespace filora::test
