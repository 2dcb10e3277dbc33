#include "app/Application.h"
#include "app/Filora.h"
#include "cli/CommandLine.h"

#include <QApplication>
#include <QCoreApplication>
#include <QTextStream>

#include <cstdio>

int main(int argc, char **argv)
{
    // A command needs no display: the windows' application object is made only for the windows.
    if (argc > 1 && filora::CommandLine::wanted(QString::fromLocal8Bit(argv[1]))) {
        QCoreApplication app(argc, argv);
        QTextStream out(stdout);
        QTextStream err(stderr);
        return filora::CommandLine::run(QCoreApplication::arguments(), filora::Application::ownFolder(), out, err);
    }
    QApplication app(argc, argv);
    return filora::runFilora();
}
