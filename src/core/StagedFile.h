#pragma once

#include <QIODevice>
#include <QString>

#include <functional>
#include <optional>

class QCryptographicHash;

namespace filora {

// The process that made a temporary file, as its name records it.
struct FileOwner
{
    QString host;
    qint64 pid = 0;

    // This process on this host.
    static FileOwner self();
    // True when the owner runs on this host and its process no longer exists.
    bool isDeadHere() const;
};

// Temporary names carry their owner: "<name>~<host>~<pid>.part". The host is this machine's
// name with every character outside [A-Za-z0-9.-] replaced, so that the name parses back.
QString stagingName(const QString &fileName, const FileOwner &owner = FileOwner::self());
// The owner of a temporary name made by stagingName; none for any other name.
std::optional<FileOwner> ownerOfStagingName(const QString &fileName);

// A file written beside its final place under a temporary name, and moved there only once it
// is complete: flushed, fsync'ed and its size checked (a network share reports a failed write
// only at fsync or close; a full disk may surface only at the flush). Until it is placed, the
// file at the target, if any, is untouched; the temporary file goes with this object unless
// it was placed. Every failure comes back as a sentence for the user.
class StagedFile
{
public:
    explicit StagedFile(QString target);
    ~StagedFile();
    StagedFile(const StagedFile &) = delete;
    StagedFile &operator=(const StagedFile &) = delete;

    // Creates the temporary file and returns the device to write it through; none on failure.
    QIODevice *open(QString *error);
    // Flushes, fsyncs, checks the size against what was written and closes. After this the
    // temporary file is whole on disk.
    bool finish(QString *error);
    // Moves the finished file to the target. placeNew never replaces an existing file;
    // replaceTarget swaps in one step, so the target holds the old file or the new, never none.
    bool placeNew(QString *error);
    bool replaceTarget(QString *error);
    // Names another target in the same folder, for a name known only once the file is written
    // (a record number drawn in the transaction the file joins). Only before it is placed.
    void retarget(QString target);

    const QString &target() const { return m_target; }
    const QString &stagedPath() const { return m_staged; }

private:
    // A file descriptor behind QIODevice that keeps the system's reason of a failed write.
    class Device : public QIODevice
    {
    public:
        bool create(const QString &path);
        int descriptor() const { return m_fd; }
        int failure() const { return m_errno; }
        qint64 written() const { return m_written; }
        void close() override;
        bool isSequential() const override { return true; }

    protected:
        qint64 readData(char *, qint64) override { return -1; }
        qint64 writeData(const char *data, qint64 length) override;

    private:
        int m_fd = -1;
        int m_errno = 0;
        qint64 m_written = 0;
    };

    QString m_target;
    QString m_staged;
    Device m_file;
    bool m_finished = false;
    bool m_placed = false;
};

// Writes a whole file through a StagedFile: `produce` writes the content into the device and
// returns false on a failure of its own (it may put its reason in *error). On success the file
// at `target` is replaced; on failure it stays as it was.
bool writeFileSafely(const QString &target, const std::function<bool(QIODevice &, QString *)> &produce,
                     QString *error);
// Copies `source` into `device` in chunks; false, with the reason, when reading or writing fails.
// With a `digest`, every byte copied is added to it as well, so the copy is hashed without a second read.
bool copyInto(const QString &source, QIODevice &device, QString *error, QCryptographicHash *digest = nullptr);

// Syncs the folder itself, so that a rename into it survives a power cut.
void syncFolder(const QString &folder);

// Moves a file to a name that must not exist yet: 0, or the system's error number (EEXIST when
// the name is taken).
int moveNoReplace(const QString &from, const QString &to);

// Deletes the temporary files in `folder` whose owner died on this host, left by a write that
// never ended; a running program's stay. Returns how many went.
int removeStagedFilesOfDeadOwners(const QString &folder);

} // namespace filora
