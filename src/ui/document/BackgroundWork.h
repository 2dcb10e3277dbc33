#pragma once

#include <functional>

namespace filora {

// Runs `work` on a thread of its own and returns once it is over, throwing what it threw. Meanwhile
// the windows keep painting but take no input, and the busy cursor shows: for reading and writing
// files (hashing, importing) that may take a while without freezing the window.
void runInBackground(const std::function<void()> &work);

} // namespace filora
