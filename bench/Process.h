#pragma once

#include <QString>
#include <QStringList>

namespace filora::bench {

// Runs the program to its end, its standard error dropped; a failure ends the benchmark, whose
// figure would mean nothing. With `expectedLines`, so does standard output of another length.
void runProgram(const QString &program, const QStringList &arguments, qsizetype expectedLines = -1);

} // namespace filora::bench
