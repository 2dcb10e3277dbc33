#pragma once

#include <QLoggingCategory>
#include <QString>

namespace filora {

// What `--verbose` logs; quiet otherwise.
Q_DECLARE_LOGGING_CATEGORY(sqlLog)
Q_DECLARE_LOGGING_CATEGORY(scannerLog)

namespace logging {

// The folder of Filora's state: $XDG_STATE_HOME/filora, ~/.local/state/filora when unset.
QString stateFolder();
// Turns the categories above on, writing to the standard error stream and appending to
// "filora.log" in the state folder. Returns that file, or empty when it cannot be opened (the
// error stream still gets everything).
QString enableVerbose();

} // namespace logging

} // namespace filora
