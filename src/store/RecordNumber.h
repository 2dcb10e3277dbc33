#pragma once

#include <QtGlobal>

namespace filora {

class Database;

// The labels of the error report for drawing a record number, as the program has always shown them.
inline constexpr auto recordNumberModule = "Utilities";
inline constexpr auto recordNumberProcedure = "getNewLink";

// Draws a record number never handed out before, inside the caller's write transaction, so that
// two programs on one data folder never get the same one. The counter row of table comp gives
// it, raised above every number stored in scans, tags and tagged: another tool may insert rows
// by plain SQL without advancing the counter. Throws Failure 3021 when comp has no row.
qint32 drawRecordNumber(Database &db);

} // namespace filora
