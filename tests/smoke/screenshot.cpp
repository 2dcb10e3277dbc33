// Makes the README's screenshot: a small demo archive, the real program started on it, and the
// screen grabbed once the main window has searched. Run under an X server (scripts/screenshot).
//   filora-screenshot <filora executable> <output.png>
#include "core/DateNumber.h"
#include "settings/PreferencesFile.h"
#include "store/Catalogue.h"
#include "store/Database.h"

#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QPixmap>
#include <QProcess>
#include <QProcessEnvironment>
#include <QScreen>
#include <QTemporaryDir>
#include <QThread>

#include <cstdio>

using namespace filora;

namespace {

struct Demo
{
    const char *date;
    const char *description;
    QList<int> tags;
};

void makeArchive(const QString &folder, const QString &templatePath)
{
    QDir().mkpath(folder);
    QFile::copy(templatePath, folder + QStringLiteral("/db.mdb"));
    QFile::setPermissions(folder + QStringLiteral("/db.mdb"), QFile::ReadOwner | QFile::WriteOwner);
    Database db;
    db.open(folder + QStringLiteral("/db.mdb"));
    const QStringList tags{QStringLiteral("Bills"), QStringLiteral("Car"), QStringLiteral("House"),
                           QStringLiteral("Insurance"), QStringLiteral("Medical"), QStringLiteral("Taxes")};
    for (int i = 0; i < tags.size(); ++i)
        db.execute(sql::insertTag, {i + 1, tags.at(i)});
    const QList<Demo> documents{
        {"2026-07-03", "Electricity bill, second quarter", {1, 3}},
        {"2026-07-21", "Car insurance renewal", {2, 4}},
        {"2026-08-02", "Dentist's invoice (O'Brien practice)", {5, 1}},
        {"2026-08-30", "Council tax 2026/27", {6, 3}},
        {"2026-09-14", "Garage service and MOT", {2, 1}},
        {"2026-10-05", "Home insurance schedule", {3, 4}},
        {"2026-10-28", "Income tax return receipt", {6}},
        {"2026-11-11", "Prescription receipts", {5}},
        {"2026-12-01", "Water bill", {1, 3}},
    };
    int link = 100;
    for (const Demo &d : documents) {
        const QDate date = QDate::fromString(QString::fromLatin1(d.date), Qt::ISODate);
        const QString location = date.toString(QStringLiteral("MMyy"));
        const QString fname = date.toString(QStringLiteral("MMddyy")) + QStringLiteral("120000_%1.pdf").arg(link);
        db.execute(sql::insertScan, {link, QString::fromUtf8(d.description), dateNumber(date), fname, location});
        for (int tag : d.tags)
            db.execute(sql::insertTagged, {link, tag});
        ++link;
    }
    db.execute(QStringLiteral("UPDATE comp SET newlink = ?"), {link});
}

void writePreferences(const QString &path, const QString &dataFolder)
{
    PreferencesFile prefs;
    prefs.setRootName(QStringLiteral("Filora"));
    PrefsElement root = prefs.root();
    root.setChildText(QStringLiteral("dblocation"), dataFolder);
    root.setChildText(QStringLiteral("chkDates"), QStringLiteral("0"));
    root.setChildText(QStringLiteral("dtFrom"), QString::number(dateNumber(QDate(2026, 6, 18))));
    root.setChildText(QStringLiteral("dtTo"), QString::number(dateNumber(QDate(2026, 12, 18))));
    PrefsElement filter = root.findOrAddChild(QStringLiteral("tagprofiles")).findOrAddChild(QStringLiteral("filoraloadfilter"));
    for (int tag : {1, 3, 5})
        filter.setChildText(QStringLiteral("Tag%1").arg(tag), QStringLiteral("1"));
    prefs.save(path);
}

} // namespace

int main(int argc, char **argv)
{
    QGuiApplication app(argc, argv);
    if (argc != 3) {
        std::fprintf(stderr, "usage: filora-screenshot <filora> <output.png>\n");
        return 2;
    }
    const QString exe = QString::fromLocal8Bit(argv[1]);
    const QString output = QString::fromLocal8Bit(argv[2]);
    QTemporaryDir home;
    const QString dataFolder = home.filePath(QStringLiteral("Filing"));
    makeArchive(dataFolder, QFileInfo(exe).absolutePath() + QStringLiteral("/dbm.mdb"));
    QDir().mkpath(home.filePath(QStringLiteral("xdg/Brenlow")));
    writePreferences(home.filePath(QStringLiteral("xdg/Brenlow/Filora_Preferences.xml")), dataFolder);

    QProcess filora;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("XDG_DATA_HOME"), home.filePath(QStringLiteral("xdg")));
    env.insert(QStringLiteral("HOME"), home.path());
    filora.setProcessEnvironment(env);
    filora.start(exe, {});
    if (!filora.waitForStarted(10000)) {
        std::fprintf(stderr, "filora-screenshot: cannot start %s\n", argv[1]);
        return 1;
    }
    // The window maps, maximises and searches within a moment; give it time to paint.
    QThread::sleep(4);
    const QImage screen = QGuiApplication::primaryScreen()->grabWindow(0).toImage();
    filora.kill();
    filora.waitForFinished(5000);
    // Without a window manager nothing maximises the window: keep only what it covers.
    QRect covered;
    for (int y = 0; y < screen.height(); ++y) {
        for (int x = 0; x < screen.width(); ++x) {
            if (qGray(screen.pixel(x, y)) != 0)
                covered |= QRect(x, y, 1, 1);
        }
    }
    if (screen.isNull() || covered.isEmpty() || !screen.copy(covered).save(output)) {
        std::fprintf(stderr, "filora-screenshot: cannot write %s\n", argv[2]);
        return 1;
    }
    return 0;
}
