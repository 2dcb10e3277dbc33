#pragma once

#include "store/ScanSearch.h"

namespace filora {

// The name the main window and the benchmarks give the search's date range, until they search
// through the archive, whose DateRange holds dates.
using DateRange = SearchDates;

} // namespace filora
