#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

namespace filora::test {

// While it lives, the user's home and data folder (XDG_DATA_HOME, which holds the user's trash)
// are folders of the test's own, and so is the working folder: a file moved to the trash lands in
// `dataHome`/Trash whichever file system holds the test's folder (Qt trashes a file on another
// file system than the home into a trash at that file system's top), and what Qt does without a
// trash lands in `home`.
class TrashHome
{
public:
    TrashHome(const QString &home, const QString &dataHome);
    ~TrashHome();
    TrashHome(const TrashHome &) = delete;
    TrashHome &operator=(const TrashHome &) = delete;

private:
    std::optional<QByteArray> m_home;
    std::optional<QByteArray> m_dataHome;
    QString m_working;
};

} // namespace filora::test
