#pragma once

namespace filora {

// The start-up sequence: prepares the program-wide state and shows the main window, or the
// data-location dialog when no data folder is stored or its database cannot be opened.
// Runs again, in the same process, after a data folder was chosen.
void Main();

// Opens the stored data folder's database. False, with the reason in db_error_text, when it
// cannot; shows the data-location dialog when no data folder is stored.
bool open_database();

} // namespace filora
