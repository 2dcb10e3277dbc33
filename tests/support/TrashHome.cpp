/*
 * Swaps two environment variables and the working folder for the object's lifetime. All three
 * belong to the whole process, so nested objects must end in reverse order.
 */
#include "support/TrashHome.h"

#include <QDir>

namespace filora::test {

namespace {

// Keeps an unset variable apart from an empty one, so that restore() can unset it again.
std::optional<QByteArray> variable(const char *name)
{
    return qEnvironmentVariableIsSet(name) ? std::optional(qgetenv(name)) : std::nullopt;
}

void restore(const char *name, const std::optional<QByteArray> &value)
{
    if (value)
        qputenv(name, *value);
    else
        qunsetenv(name);
}

} // namespace

TrashHome::TrashHome(const QString &home, const QString &dataHome)
    : m_home(variable("HOME"))
    , m_dataHome(variable("XDG_DATA_HOME"))
    , m_working(QDir::currentPath())
{
    qputenv("HOME", home.toLocal8Bit());
    qputenv("XDG_DATA_HOME", dataHome.toLocal8Bit());
    if (!QDir::setCurrent(home))
        qFatal("cannot work in %s", qPrintable(home));
}

TrashHome::~TrashHome()
{
    restore("HOME", m_home);
    restore("XDG_DATA_HOME", m_dataHome);
    QDir::setCurrent(m_working);
}

} // namespace filora::test
