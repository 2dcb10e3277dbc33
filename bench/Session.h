#pragma once

#include "ui/main/frmMain.h"

#include <QList>
#include <QString>

#include <memory>

class QCheckBox;
class QComboBox;
class QDateEdit;
class QLabel;
class QTableView;
class QTableWidget;

namespace filora::bench {

// The real main window on an archive's data folder, opened as the program opens it. Needs the
// program-wide state of a test fixture (recorders for the desktop and the message boxes).
class Session
{
public:
    explicit Session(const QString &archive);

    frmMain &window() { return *m_window; }
    QString databasePath() const { return m_path; }

    // Empties the tag list through "Delete All", so that the caption reads "Add All" again.
    void clearFilter();
    // Picks the tags one by one as the user would ("Add All" when all), within the six months so
    // that each of those searches is short; then ticks "All Dates" when asked, without a search.
    void setFilter(const QList<qint32> &links, bool allDates, int tagCount);
    void setAllDates(bool ticked);
    // From the filter's change to the repainted results list.
    void searchAndPaint();
    // The reset results post their paint; running the posted events paints the list once, as
    // the event loop would.
    void paint();

    int results() const;
    // The values the original statement binds for the window's present dates.
    QList<qint64> referenceValues(const QList<qint32> &links) const;

private:
    QString m_path;
    std::unique_ptr<frmMain> m_window;
    QTableWidget *fgL = nullptr;
    QTableView *fgR = nullptr;
    QComboBox *cmbTags = nullptr;
    QCheckBox *chkDates = nullptr;
    QDateEdit *dtFrom = nullptr;
    QDateEdit *dtTo = nullptr;
    QLabel *Label1 = nullptr;
};

} // namespace filora::bench
