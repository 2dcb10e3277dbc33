#include "support/PostgresServer.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>

#include <algorithm>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <pwd.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

namespace filora::test {

namespace {

// A value as an SQL string literal, the way the server's quote_literal() writes it: quotes
// doubled, and backslashes doubled in an escape string, so that it reads the same whatever
// standard_conforming_strings says.
QString stringLiteral(const QString &value)
{
    QString quoted = value;
    quoted.replace(QLatin1Char('\''), QLatin1String("''"));
    if (!quoted.contains(QLatin1Char('\\')))
        return QLatin1Char('\'') + quoted + QLatin1Char('\'');
    quoted.replace(QLatin1Char('\\'), QLatin1String("\\\\"));
    return QLatin1String("E'") + quoted + QLatin1Char('\'');
}

const QString binaries = QStringLiteral("/usr/lib/postgresql/15/bin");
// The server's own user, made by initdb; the tests connect as it.
const QString superuser = QStringLiteral("filora");
const QString passwordUser = QStringLiteral("clerk");
// The folders of the servers, named with this prefix in /tmp.
const QString temporaryFolder = QStringLiteral("/tmp");
const QString folderPrefix = QStringLiteral("filora-pg-");
// In each folder: the process id of the program that started the server and its start time
// (since boot, in clock ticks), which tells that program from a later one given the same id.
const QString ownerFile = QStringLiteral("owner");

void stopAtExit()
{
    PostgresServer::instance().stop();
}

bool isRoot()
{
    return ::geteuid() == 0;
}

// Gives the folder, and everything in it, to the postgres user.
bool giveToPostgres(const QString &folder, QString *problem)
{
    const passwd *user = ::getpwnam("postgres");
    if (!user) {
        *problem = QStringLiteral("this runs as root and there is no system user postgres");
        return false;
    }
    const QByteArray name = QFile::encodeName(folder);
    if (::chown(name.constData(), user->pw_uid, user->pw_gid) != 0 || ::chmod(name.constData(), 0700) != 0) {
        *problem = QStringLiteral("the folder %1 cannot be given to the user postgres").arg(folder);
        return false;
    }
    return true;
}

// A port of the loopback address that no program listens on now.
int freePort()
{
    const int probe = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (probe < 0)
        return 0;
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    int port = 0;
    if (::bind(probe, reinterpret_cast<sockaddr *>(&address), sizeof address) == 0
        && ::getsockname(probe, reinterpret_cast<sockaddr *>(&address), &length) == 0)
        port = ntohs(address.sin_port);
    ::close(probe);
    return port;
}

// What identifies a running process: its start time, from /proc; empty when it does not run.
QByteArray startTimeOf(qint64 pid)
{
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly))
        return {};
    const QByteArray line = stat.readAll();
    // The command's name, in parentheses, may hold spaces; the fields after it do not. The
    // state is the first of them, the start time the twentieth.
    const QList<QByteArray> fields = line.mid(line.lastIndexOf(')') + 2).split(' ');
    if (fields.size() < 20 || fields.at(0) == "Z")
        return {};
    return fields.at(19);
}

QByteArray ownerRecord(qint64 pid)
{
    return QByteArray::number(pid) + ' ' + startTimeOf(pid) + '\n';
}

// Whether the program that wrote the folder's owner record still runs; true without a record,
// which a program starting now has not written yet.
bool ownerRuns(const QString &folder)
{
    QFile owner(QDir(folder).filePath(ownerFile));
    if (!owner.open(QIODevice::ReadOnly))
        return true;
    const QByteArray record = owner.readAll();
    const qint64 pid = record.left(record.indexOf(' ')).toLongLong();
    return pid <= 0 || ownerRecord(pid) == record;
}

// Whether the server that the postmaster.pid of the data folder `data` names still runs: its
// process is a postgres started on that folder. After a restart of the computer the number may
// be another program's, even another server's.
bool serverOfFolderRuns(const QString &data)
{
    QFile pidFile(QDir(data).filePath(QStringLiteral("postmaster.pid")));
    if (!pidFile.open(QIODevice::ReadOnly))
        return false;
    const qint64 pid = pidFile.readLine().trimmed().toLongLong();
    QFile name(QStringLiteral("/proc/%1/comm").arg(pid));
    if (pid <= 0 || !name.open(QIODevice::ReadOnly) || name.readAll().trimmed() != "postgres")
        return false;
    const QString folder = QFileInfo(data).canonicalFilePath();
    if (QFileInfo(QStringLiteral("/proc/%1/cwd").arg(pid)).canonicalFilePath() == folder)
        return true;
    QFile commandLine(QStringLiteral("/proc/%1/cmdline").arg(pid));
    if (!commandLine.open(QIODevice::ReadOnly))
        return false;
    const QList<QByteArray> arguments = commandLine.readAll().split('\0');
    return std::any_of(arguments.cbegin(), arguments.cend(), [&folder](const QByteArray &argument) {
        return !argument.isEmpty() && QFileInfo(QFile::decodeName(argument)).canonicalFilePath() == folder;
    });
}

} // namespace

PostgresServer &PostgresServer::instance()
{
    static PostgresServer server;
    return server;
}

PostgresServer::PostgresServer()
{
    m_running = start();
    if (m_running)
        qAddPostRoutine(stopAtExit);
}

PostgresServer::~PostgresServer()
{
    stop();
}

bool PostgresServer::run(const QString &program, const QStringList &arguments, QString *output)
{
    QProcess process;
    process.setWorkingDirectory(m_dir->path());
    process.setProcessChannelMode(QProcess::MergedChannels);
    const QString path = program.contains(QLatin1Char('/')) ? program : QDir(binaries).filePath(program);
    if (isRoot())
        process.start(QStringLiteral("runuser"), QStringList{QStringLiteral("-u"), QStringLiteral("postgres"),
                                                             QStringLiteral("--"), path} + arguments);
    else
        process.start(path, arguments);
    const bool finished = process.waitForFinished(120000);
    *output = QString::fromLocal8Bit(process.readAll()).trimmed();
    if (process.error() == QProcess::FailedToStart)
        *output = QStringLiteral("%1 cannot be started: %2").arg(program, process.errorString());
    return finished && process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
}

bool PostgresServer::start()
{
    if (!QFileInfo(QDir(binaries).filePath(QStringLiteral("initdb"))).isExecutable()) {
        m_problem = QStringLiteral("%1/initdb is missing (Debian package postgresql-15)").arg(binaries);
        return false;
    }
    if (!QSqlDatabase::isDriverAvailable(QStringLiteral("QPSQL"))) {
        m_problem = QStringLiteral("Qt's QPSQL driver is missing (Debian package libqt6sql6-psql)");
        return false;
    }
    // Short: the socket's path must stay under the 107 bytes a Unix socket name may have.
    m_dir = std::make_unique<QTemporaryDir>(temporaryFolder + QLatin1Char('/') + folderPrefix + QStringLiteral("XXXXXX"));
    if (!m_dir->isValid()) {
        m_problem = QStringLiteral("no temporary folder: %1").arg(m_dir->errorString());
        return false;
    }
    if ((isRoot() && !giveToPostgres(m_dir->path(), &m_problem)) || !recordOwner(&m_problem))
        return false;
    stopAbandoned();
    const QString data = m_dir->filePath(QStringLiteral("data"));
    QString output;
    if (!run(QStringLiteral("initdb"),
             {QStringLiteral("-D"), data, QStringLiteral("-U"), superuser, QStringLiteral("-A"), QStringLiteral("trust"),
              QStringLiteral("-E"), QStringLiteral("UTF8"), QStringLiteral("--locale=C.UTF-8"), QStringLiteral("--no-sync")},
             &output)) {
        m_problem = QStringLiteral("initdb failed: %1").arg(output);
        return false;
    }
    // The password user signs in with its password, over the socket and TCP alike; every other
    // user is trusted.
    QFile hba(QDir(data).filePath(QStringLiteral("pg_hba.conf")));
    if (!hba.open(QIODevice::ReadWrite)) {
        m_problem = QStringLiteral("%1 cannot be written").arg(hba.fileName());
        return false;
    }
    const QByteArray trusted = hba.readAll();
    hba.seek(0);
    hba.write(QStringLiteral("local all %1 scram-sha-256\nhost all %1 127.0.0.1/32 scram-sha-256\n")
                  .arg(passwordUser)
                  .toUtf8()
              + trusted);
    hba.close();
    m_port = freePort();
    if (m_port == 0) {
        m_problem = QStringLiteral("no free port on the loopback address");
        return false;
    }
    const bool tls = makeCertificate(data);
    QFile conf(QDir(data).filePath(QStringLiteral("postgresql.conf")));
    if (!conf.open(QIODevice::Append | QIODevice::Text)) {
        m_problem = QStringLiteral("%1 cannot be written").arg(conf.fileName());
        return false;
    }
    // The socket in the test's folder, TCP on the loopback address only. Nothing synced to the
    // disk, as the folder goes at the end; every commit written before it returns, so a server
    // stopped at once keeps it.
    conf.write(QStringLiteral("listen_addresses = '127.0.0.1'\nport = %1\nunix_socket_directories = '%2'\n"
                              "fsync = off\nfull_page_writes = off\nmax_connections = 60\n%3")
                   .arg(QString::number(m_port), m_dir->path(),
                        tls ? QStringLiteral("ssl = on\nssl_cert_file = 'server.crt'\nssl_key_file = 'server.key'\n")
                            : QString())
                   .toUtf8());
    conf.close();
    return startAgain();
}

bool PostgresServer::startAgain(bool offerTls)
{
    const QString data = m_dir->filePath(QStringLiteral("data"));
    QStringList arguments{QStringLiteral("-D"), data, QStringLiteral("-l"), m_dir->filePath(QStringLiteral("server.log")),
                          QStringLiteral("-w"), QStringLiteral("-t"), QStringLiteral("60")};
    if (!offerTls)
        arguments << QStringLiteral("-o") << QStringLiteral("-c ssl=off");
    QString output;
    if (!run(QStringLiteral("pg_ctl"), arguments << QStringLiteral("start"), &output)) {
        QFile log(m_dir->filePath(QStringLiteral("server.log")));
        log.open(QIODevice::ReadOnly);
        m_problem = QStringLiteral("pg_ctl start failed: %1 %2").arg(output, QString::fromLocal8Bit(log.readAll()));
        return false;
    }
    m_running = true;
    return true;
}

bool PostgresServer::makeCertificate(const QString &data)
{
    QString output;
    if (!run(QStringLiteral("/usr/bin/openssl"),
             {QStringLiteral("req"), QStringLiteral("-x509"), QStringLiteral("-newkey"), QStringLiteral("rsa:2048"),
              QStringLiteral("-nodes"), QStringLiteral("-subj"), QStringLiteral("/CN=localhost"), QStringLiteral("-days"),
              QStringLiteral("2"), QStringLiteral("-keyout"), QDir(data).filePath(QStringLiteral("server.key")),
              QStringLiteral("-out"), QDir(data).filePath(QStringLiteral("server.crt"))},
             &output)) {
        m_tlsProblem = QStringLiteral("no certificate for TLS: %1").arg(output);
        return false;
    }
    // The server takes no key that others may read.
    return QFile::setPermissions(QDir(data).filePath(QStringLiteral("server.key")),
                                 QFileDevice::ReadOwner | QFileDevice::WriteOwner);
}

void PostgresServer::stop()
{
    if (!m_running)
        return;
    m_running = false;
    QString output;
    if (!run(QStringLiteral("pg_ctl"),
             {QStringLiteral("-D"), m_dir->filePath(QStringLiteral("data")), QStringLiteral("-m"),
              QStringLiteral("immediate"), QStringLiteral("-w"), QStringLiteral("stop")},
             &output))
        qWarning("The test's PostgreSQL server did not stop: %s", qPrintable(output));
}

bool PostgresServer::recordOwner(QString *problem)
{
    QFile owner(m_dir->filePath(ownerFile));
    if (!owner.open(QIODevice::WriteOnly) || owner.write(ownerRecord(::getpid())) < 0 || !owner.flush()) {
        *problem = QStringLiteral("%1 cannot be written: %2").arg(owner.fileName(), owner.errorString());
        return false;
    }
    return true;
}

void PostgresServer::stopAbandoned()
{
    const QDir temporary(temporaryFolder);
    const QStringList folders =
        temporary.entryList({folderPrefix + QLatin1Char('*')}, QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden);
    for (const QString &name : folders) {
        const QString folder = temporary.filePath(name);
        if (folder == m_dir->path() || ownerRuns(folder))
            continue;
        const QString data = QDir(folder).filePath(QStringLiteral("data"));
        QString output;
        if (serverOfFolderRuns(data)) {
            run(QStringLiteral("pg_ctl"),
                {QStringLiteral("-D"), data, QStringLiteral("-m"), QStringLiteral("immediate"), QStringLiteral("-w"),
                 QStringLiteral("stop")},
                &output);
            // pg_ctl status succeeds only while the server runs.
            if (run(QStringLiteral("pg_ctl"), {QStringLiteral("-D"), data, QStringLiteral("status")}, &output)) {
                qWarning("The PostgreSQL server a test program left in %s does not stop: %s", qPrintable(folder),
                         qPrintable(output));
                continue;
            }
        }
        if (!QDir(folder).removeRecursively())
            qWarning("The folder %s of a test program that ended cannot be removed", qPrintable(folder));
    }
}

QString PostgresServer::uri(const QString &database) const
{
    return QStringLiteral("postgresql://%1@/%2?host=%3&port=%4").arg(superuser, database, m_dir->path()).arg(m_port);
}

QString PostgresServer::tlsUri(const QString &database, QString *problem) const
{
    if (!m_tlsProblem.isEmpty()) {
        *problem = m_tlsProblem;
        return {};
    }
    return QStringLiteral("postgresql://%1@127.0.0.1:%2/%3?sslmode=require").arg(superuser).arg(m_port).arg(database);
}

QString PostgresServer::plainUriThrough(int port, const QString &database) const
{
    return QStringLiteral("postgresql://%1@127.0.0.1:%2/%3?sslmode=disable").arg(superuser).arg(port).arg(database);
}

bool PostgresServer::runAsSuperuser(const QStringList &statements, QString *problem)
{
    if (!m_running) {
        *problem = m_problem;
        return false;
    }
    const QString connection = QStringLiteral("filora-test-server");
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), connection);
        db.setHostName(m_dir->path());
        db.setPort(m_port);
        db.setDatabaseName(QStringLiteral("postgres"));
        db.setUserName(superuser);
        if (!db.open())
            *problem = db.lastError().text();
        for (const QString &statement : statements) {
            QSqlQuery query(db);
            if (problem->isEmpty() && !query.exec(statement))
                *problem = query.lastError().text();
        }
        db.close();
    }
    QSqlDatabase::removeDatabase(connection);
    return problem->isEmpty();
}

QString PostgresServer::createDatabase(QString *problem, const QString &options)
{
    const QString database = QStringLiteral("archive%1").arg(++m_databases);
    return runAsSuperuser({QStringLiteral("CREATE DATABASE %1 %2").arg(database, options)}, problem) ? uri(database)
                                                                                                  : QString();
}

QString PostgresServer::passwordUserName()
{
    return passwordUser;
}

QString PostgresServer::password()
{
    return QStringLiteral("se:cr\\et pass");
}

QString PostgresServer::createPasswordUserDatabase(QString *problem)
{
    const QString database = QStringLiteral("archive%1").arg(++m_databases);
    QStringList statements;
    if (!m_passwordUserMade)
        statements << QStringLiteral("CREATE ROLE %1 LOGIN PASSWORD %2").arg(passwordUser, stringLiteral(password()));
    statements << QStringLiteral("CREATE DATABASE %1 OWNER %2").arg(database, passwordUser);
    if (!runAsSuperuser(statements, problem))
        return {};
    m_passwordUserMade = true;
    return database;
}

} // namespace filora::test
