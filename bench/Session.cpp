#include "Session.h"

#include "Archive.h"
#include "Reference.h"

#include "core/DateNumber.h"
#include "ui/common/Program.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QDateEdit>
#include <QDir>
#include <QLabel>
#include <QSignalBlocker>
#include <QTableView>
#include <QTableWidget>

namespace filora::bench {

Session::Session(const QString &archive)
    : m_path(QDir(dataFolder(archive)).filePath(QStringLiteral("db.mdb")))
{
    Program &p = program();
    p.data_folder = dataFolder(archive);
    p.prefs.root().setChildText(QStringLiteral("dblocation"), p.data_folder);
    p.db = std::make_unique<Database>();
    p.db->open(m_path);
    m_window = std::make_unique<frmMain>();
    m_window->show();
    QCoreApplication::processEvents();
    fgL = m_window->findChild<QTableWidget *>(QStringLiteral("fgL"));
    fgR = m_window->findChild<QTableView *>(QStringLiteral("fgR"));
    cmbTags = m_window->findChild<QComboBox *>(QStringLiteral("cmbTags"));
    chkDates = m_window->findChild<QCheckBox *>(QStringLiteral("chkDates"));
    dtFrom = m_window->findChild<QDateEdit *>(QStringLiteral("dtFrom"));
    dtTo = m_window->findChild<QDateEdit *>(QStringLiteral("dtTo"));
    Label1 = m_window->findChild<QLabel *>(QStringLiteral("Label1"));
    if (!fgL || !fgR || !cmbTags || !chkDates || !dtFrom || !dtTo || !Label1)
        qFatal("the main window lacks a control of the filter");
}

void Session::clearFilter()
{
    if (Label1->text() != QLatin1String("Add All"))
        m_window->Label1_Click();
    fgL->setRowCount(0);
    m_window->fill_me();
}

void Session::setFilter(const QList<qint32> &links, bool allDates, int tagCount)
{
    setAllDates(false);
    clearFilter();
    if (links.size() == tagCount) {
        m_window->Label1_Click();
    } else {
        for (const qint32 link : links) {
            cmbTags->setCurrentIndex(cmbTags->findText(tagDescription(link)));
            m_window->cmdAdd_Click();
        }
    }
    setAllDates(allDates);
}

void Session::setAllDates(bool ticked)
{
    const QSignalBlocker quiet(chkDates);
    chkDates->setChecked(ticked);
}

void Session::searchAndPaint()
{
    m_window->fill_me();
    paint();
}

void Session::paint()
{
    QCoreApplication::processEvents();
}

int Session::results() const
{
    return fgR->model()->rowCount();
}

QList<qint64> Session::referenceValues(const QList<qint32> &links) const
{
    return searchValues(links, !chkDates->isChecked(), dateNumber(dtFrom->date()), dateNumber(dtTo->date()));
}

} // namespace filora::bench
