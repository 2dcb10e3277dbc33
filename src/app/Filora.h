#pragma once

#include <functional>

namespace filora {

// The whole program in its application object: the real seams and windows installed, the
// start-up sequence run, the event loop until the last window closes. `started` runs once the
// start-up sequence has ended (benchmarks use it to stop there).
int runFilora(const std::function<void()> &started = {});

} // namespace filora
