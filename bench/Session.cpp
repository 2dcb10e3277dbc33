/*
 * Drives the main window through its own controls so that benchmarks time what a user would
 * trigger. The constructor opens the archive, shows the window, waits for its check and the search
 * index, and only then looks up the controls. A benchmark next sets a filter or words, then calls
 * searchAndPaint or searchWordsAndPaint, which return after the pending paint events have run. The
 * controls belong to the window, so the plain pointers are valid only as long as it lives.
 */
#include "Session.h"

#include "Archive.h"
#include "Control.h"
#include "Reference.h"

#include "archive/Archive.h"
#include "core/DateNumber.h"
#include "support/Fixture.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QDateEdit>
#include <QDir>
#include <QEventLoop>
#include <QLabel>
#include <QLineEdit>
#include <QSignalBlocker>
#include <QTableView>
#include <QTableWidget>
#include <QTest>
#include <QToolButton>

namespace filora::bench {

Session::Session(test::Fixture &fixture, const QString &archive)
    : m_path(QDir(dataFolder(archive)).filePath(QLatin1String(Archive::databaseFileName)))
{
    fixture.settings.setDataFolder(dataFolder(archive));
    m_archive = Archive::open(dataFolder(archive));
    m_window = std::make_unique<MainWindow>(*m_archive, fixture.settings, fixture.seams());
    // The check after the first show reads the whole archive on a worker; no figure shares it.
    QEventLoop checked;
    // Connected before the window is shown, so that the end of the check can stop the loop below.
    QObject::connect(m_window.get(), &MainWindow::archiveCheckFinished, &checked, &QEventLoop::quit);
    m_window->show();
    checked.exec();
    // Searches are measured from the index in memory, not by the statements that answer until it is read.
    m_archive->waitForSearchIndex();
    m_tagList = control<QTableWidget>(*m_window, "tagList");
    m_results = control<QTableView>(*m_window, "resultsView");
    m_tagPicker = control<QComboBox>(*m_window, "tagPicker");
    m_addTag = control<QToolButton>(*m_window, "addTagButton");
    m_allDates = control<QCheckBox>(*m_window, "allDates");
    m_from = control<QDateEdit>(*m_window, "fromDate");
    m_to = control<QDateEdit>(*m_window, "toDate");
    m_addAll = control<QLabel>(*m_window, "addAllLink");
    m_words = control<QLineEdit>(*m_window, "wordsField");
    // Counts resets so that searchWordsAndPaint can tell when new results have arrived. The
    // connection is to the model the view has now; a model set later would not be counted.
    QObject::connect(m_results->model(), &QAbstractItemModel::modelReset, [this] { ++m_resets; });
}

Session::~Session() = default;

void Session::clearFilter()
{
    // The label's caption tells what a click will do. Any caption but "Add All" means that the
    // click empties the list, so the click is made only then.
    if (m_addAll->text() != QLatin1String("Add All"))
        addAll();
    // Removes tags that were picked one by one, for which the caption may still read "Add All".
    m_tagList->setRowCount(0);
    m_window->runSearch();
}

void Session::addAll()
{
    QTest::mouseClick(m_addAll, Qt::LeftButton);
}

void Session::setFilter(const QList<qint32> &links, bool allDates, int tagCount)
{
    // The date limit must be on before the first search, which clearFilter already runs.
    setAllDates(false);
    clearFilter();
    // Only the number is compared, so a list as long as tagCount is taken to hold every tag.
    if (links.size() == tagCount) {
        addAll();
    } else {
        for (const qint32 link : links) {
            m_tagPicker->setCurrentIndex(m_tagPicker->findText(tagDescription(link)));
            m_addTag->click();
        }
    }
    setAllDates(allDates);
}

void Session::setAllDates(bool ticked)
{
    // Without the blocker, ticking the box would notify the window; the caller decides when to
    // search.
    const QSignalBlocker quiet(m_allDates);
    m_allDates->setChecked(ticked);
}

void Session::searchAndPaint()
{
    m_window->runSearch();
    paint();
}

void Session::paint()
{
    QCoreApplication::processEvents();
}

void Session::setWords(const QString &words)
{
    m_words->setText(words);
}

void Session::searchWordsAndPaint()
{
    m_words->setFocus();
    QWidget *focus = QApplication::focusWidget();
    // Key events go to the focused widget, so without focus the key press would not test the field
    // a user types in.
    if (focus != m_words)
        qFatal("the words field does not take the keyboard's focus");
    // Read before the key press, because the reset may already happen while the key is handled.
    const int resets = m_resets;
    QTest::keyClick(focus, Qt::Key_Return);
    // Sleeps until events arrive rather than spinning, and goes on until the count has changed.
    while (m_resets == resets)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    paint();
}

int Session::results() const
{
    return m_results->model()->rowCount();
}

std::optional<SearchDates> Session::dates() const
{
    if (m_allDates->isChecked())
        return std::nullopt;
    return SearchDates{dateNumber(m_from->date()), dateNumber(m_to->date())};
}

QList<qint64> Session::referenceValues(const QList<qint32> &links) const
{
    // The dates are passed in either case; searchValues leaves them out when "All Dates" is
    // ticked.
    return searchValues(links, !m_allDates->isChecked(), dateNumber(m_from->date()), dateNumber(m_to->date()));
}

} // namespace filora::bench
