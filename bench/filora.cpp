// The program exactly as bin/filora runs it, ending once the main window has painted the
// results of its first search. Exits 3 when there is no searched main window to paint.
#include "FirstPaint.h"

#include "app/Filora.h"

#include <QAbstractItemModel>
#include <QApplication>
#include <QTableView>

namespace {

QTableView *searchedResults()
{
    for (QWidget *top : QApplication::topLevelWidgets()) {
        if (top->objectName() != QLatin1String("frmMain") || !top->isVisible())
            continue;
        auto *results = top->findChild<QTableView *>(QStringLiteral("resultsView"));
        if (results && results->model() && results->model()->rowCount() > 0)
            return results;
    }
    return nullptr;
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    filora::bench::FirstPaint firstPaint;
    return filora::runFilora([&firstPaint] {
        QTableView *results = searchedResults();
        if (!results) {
            QTimer::singleShot(0, QCoreApplication::instance(), [] { QCoreApplication::exit(3); });
            return;
        }
        results->viewport()->installEventFilter(&firstPaint);
    });
}
