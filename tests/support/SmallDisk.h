#pragma once

#include <QString>
#include <QTemporaryDir>

namespace filora::test {

// A real, small file system of its own (a tmpfs), so that a test can fill the disk for real.
// Mounting needs root, as CI runs; elsewhere isMounted() is false and the test skips.
class SmallDisk
{
public:
    explicit SmallDisk(qint64 kibibytes);
    ~SmallDisk();
    SmallDisk(const SmallDisk &) = delete;
    SmallDisk &operator=(const SmallDisk &) = delete;

    bool isMounted() const { return m_mounted; }
    QString path() const { return m_dir.path(); }
    // Takes all free space but `leave` bytes by writing a filler file.
    void fill(qint64 leave = 0);
    // Frees what fill() took.
    void unfill();
    // Mounts the disk again read-only or writable: no rename or write succeeds while read-only.
    bool setReadOnly(bool readOnly);

private:
    QTemporaryDir m_dir;
    bool m_mounted = false;
};

} // namespace filora::test
