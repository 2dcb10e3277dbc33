/*
 * Hashes a file chunk by chunk, so memory use stays at one buffer whatever the file's size.
 */
#include "core/FileDigest.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>

namespace filora {

QByteArray fileSha256(const QString &path, QString *error, const std::atomic<bool> *stop)
{
    const auto unreadable = [&](const QFile &file) {
        if (error)
            *error = QCoreApplication::translate("filora::FileDigest", "\"%1\" cannot be read: %2.")
                         .arg(QDir::toNativeSeparators(path), file.errorString());
        return QByteArray();
    };
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Unbuffered))
        return unreadable(file);
    QCryptographicHash digest(QCryptographicHash::Sha256);
    constexpr qint64 chunk = 256 * 1024;
    QByteArray buffer(chunk, Qt::Uninitialized);
    for (;;) {
        // Checked before each read, so a stop waits for one chunk at most and leaves *error
        // untouched.
        if (stop && stop->load())
            return {};
        const qint64 got = file.read(buffer.data(), chunk);
        if (got < 0)
            return unreadable(file);
        // The end of the file; an empty file arrives here at once and yields the digest of no
        // bytes, not an empty result.
        if (got == 0)
            return digest.result().toHex();
        // Only the bytes just read count, as the last chunk is usually shorter than the buffer.
        digest.addData(QByteArrayView(buffer.constData(), got));
    }
}

} // namespace filora
