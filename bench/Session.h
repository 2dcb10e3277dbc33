#pragma once

#include "store/ScanSearch.h"
#include "ui/main/MainWindow.h"

#include <QList>
#include <QString>

#include <memory>
#include <optional>

class QCheckBox;
class QComboBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QTableView;
class QTableWidget;
class QToolButton;

namespace filora {
class Archive;
namespace test {
class Fixture;
}
} // namespace filora

namespace filora::bench {

// The real main window on an archive's data folder, opened as the program opens it, with the
// settings and the recorders for the desktop and the message boxes of a test fixture. The
// window's check of the archive after it shows has ended before any figure is taken.
class Session
{
public:
    Session(test::Fixture &fixture, const QString &archive);
    ~Session();
    Session(const Session &) = delete;
    Session &operator=(const Session &) = delete;

    MainWindow &window() { return *m_window; }
    QString databasePath() const { return m_path; }

    // Empties the tag list through "Delete All", so that the caption reads "Add All" again.
    void clearFilter();
    // "Add All", as the user clicks it.
    void addAll();
    // Picks the tags one by one as the user would ("Add All" when all), within the six months so
    // that each of those searches is short; then ticks "All Dates" when asked, without a search.
    void setFilter(const QList<qint32> &links, bool allDates, int tagCount);
    void setAllDates(bool ticked);
    // From the filter's change to the repainted results list.
    void searchAndPaint();
    // The reset results post their paint; running the posted events paints the list once, as
    // the event loop would.
    void paint();
    // Shows the words in the words field without a search.
    void setWords(const QString &words);
    // Return in the words field, as the user presses it, until the results are painted.
    void searchWordsAndPaint();

    int results() const;
    const QTableView &resultsView() const { return *m_results; }
    QTableView &resultsView() { return *m_results; }
    // The window's date range as the search binds it; none with "All Dates".
    std::optional<SearchDates> dates() const;
    // The values the original statement binds for the window's present dates.
    QList<qint64> referenceValues(const QList<qint32> &links) const;

private:
    QString m_path;
    std::unique_ptr<Archive> m_archive;
    std::unique_ptr<MainWindow> m_window;
    QTableWidget *m_tagList = nullptr;
    QTableView *m_results = nullptr;
    QComboBox *m_tagPicker = nullptr;
    QToolButton *m_addTag = nullptr;
    QCheckBox *m_allDates = nullptr;
    QDateEdit *m_from = nullptr;
    QDateEdit *m_to = nullptr;
    QLabel *m_addAll = nullptr;
    QLineEdit *m_words = nullptr;
    // Resets of the results list so far.
    int m_resets = 0;
};

} // namespace filora::bench
