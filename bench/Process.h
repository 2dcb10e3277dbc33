#pragma once

#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <memory>

namespace filora::bench {

// Runs the program to its end, its standard error dropped; a failure ends the benchmark, whose
// figure would mean nothing. With `expectedLines`, so does standard output of another length.
void runProgram(const QString &program, const QStringList &arguments, qsizetype expectedLines = -1);

// For a benchmark run as `<program> <work folder>`: a new temporary folder "<name>-XXXXXX" in the
// work folder, made when missing; none, after saying how it is used, for other arguments or when it
// cannot be made.
std::unique_ptr<QTemporaryDir> workFolder(const QStringList &arguments, const QString &name);
// A new temporary folder "<name>-XXXXXX" in `parent`, made when missing; none when it cannot be made.
std::unique_ptr<QTemporaryDir> temporaryFolderIn(const QString &parent, const QString &name);

} // namespace filora::bench
