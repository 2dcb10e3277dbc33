// The reference for start-up: a minimal Qt program showing a maximised main window with a table
// of 20 rows of text, ending after the table's first paint, as filora-bench-filora ends after
// the first paint of its results.
#include "FirstPaint.h"

#include <QApplication>
#include <QMainWindow>
#include <QTableWidget>

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    QMainWindow window;
    constexpr int rows = 20;
    auto *table = new QTableWidget(rows, 3, &window);
    table->setHorizontalHeaderLabels({QStringLiteral("Date"), QStringLiteral("Description"), QStringLiteral("File Name")});
    for (int row = 0; row < rows; ++row) {
        table->setItem(row, 0, new QTableWidgetItem(QStringLiteral("%1/15/2026").arg(row % 12 + 1, 2, 10, QLatin1Char('0'))));
        table->setItem(row, 1, new QTableWidgetItem(QStringLiteral("Electricity bill, account %1").arg(4711 + row)));
        table->setItem(row, 2, new QTableWidgetItem(QStringLiteral("20260115_%1.pdf").arg(row, 3, 10, QLatin1Char('0'))));
    }
    window.setCentralWidget(table);
    filora::bench::FirstPaint firstPaint;
    table->viewport()->installEventFilter(&firstPaint);
    window.showMaximized();
    return QApplication::exec();
}
