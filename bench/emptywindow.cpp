// The reference for start-up: a minimal Qt program showing an empty main window, ending once
// it has been painted, as Filora does under FILORA_EXIT_AFTER_START.
#include <QApplication>
#include <QMainWindow>
#include <QTimer>

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    QMainWindow window;
    window.show();
    QTimer::singleShot(0, &app, &QCoreApplication::quit);
    return QApplication::exec();
}
