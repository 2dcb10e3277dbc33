// The reference for start-up: a minimal Qt program showing an empty main window, ending after
// its first paint, as filora-bench-filora ends after the first paint of its results.
#include "FirstPaint.h"

#include <QApplication>
#include <QMainWindow>

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    QMainWindow window;
    filora::bench::FirstPaint firstPaint;
    window.installEventFilter(&firstPaint);
    window.showMaximized();
    return QApplication::exec();
}
