#pragma once

#include <QByteArray>
#include <QString>

#include <atomic>

namespace filora {

// The SHA-256 of a file's content in lowercase hexadecimal (64 characters, as sha256sum prints
// it), read in chunks so that a file of any size costs no memory. Empty, with the reason as a
// sentence for the user in *error, when the file cannot be read; empty without one when `stop`
// was set meanwhile (a worker told to end).
QByteArray fileSha256(const QString &path, QString *error = nullptr, const std::atomic<bool> *stop = nullptr);

} // namespace filora
