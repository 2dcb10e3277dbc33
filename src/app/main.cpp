#include "app/Application.h"
#include "app/Filora.h"
#include "cli/CommandLine.h"
#include "core/Logging.h"

#include <QApplication>
#include <QCoreApplication>
#include <QTextStream>

#include <sys/resource.h>

#include <cstdio>
#include <cstring>
#include <vector>

int main(int argc, char **argv)
{
    // One document made of a thousand PDFs holds every one open until it is written: the soft
    // limit on open files (1024 on most systems) is raised to what the system allows.
    if (rlimit files{}; getrlimit(RLIMIT_NOFILE, &files) == 0 && files.rlim_cur < files.rlim_max) {
        files.rlim_cur = files.rlim_max;
        setrlimit(RLIMIT_NOFILE, &files);
    }

    // --verbose, anywhere, logs SQL failures and scanner statuses for the windows and the commands
    // alike; neither sees it.
    std::vector<char *> arguments;
    bool verbose = false;
    for (int i = 0; i < argc; ++i) {
        if (i > 0 && std::strcmp(argv[i], "--verbose") == 0)
            verbose = true;
        else
            arguments.push_back(argv[i]);
    }
    int count = static_cast<int>(arguments.size());
    arguments.push_back(nullptr);
    if (verbose) {
        const QString log = filora::logging::enableVerbose();
        if (!log.isEmpty())
            std::fprintf(stderr, "Filora: logging to %s\n", qPrintable(log));
    }

    // A command needs no display: the windows' application object is made only for the windows.
    // The commands speak English, as their usage text and manual page do: no catalogue is installed.
    if (count > 1 && filora::CommandLine::wanted(QString::fromLocal8Bit(arguments[1]))) {
        QCoreApplication app(count, arguments.data());
        QTextStream out(stdout);
        QTextStream err(stderr);
        return filora::CommandLine::run(QCoreApplication::arguments(), filora::Application::ownFolder(), out, err);
    }
    QApplication app(count, arguments.data());
    return filora::runFilora();
}
