#pragma once

#include "archive/EngineProblem.h"
#include "core/Failure.h"
#include "store/Database.h"

#include <atomic>
#include <chrono>
#include <thread>

namespace filora {

// For the archive's workers, which read and write on their own connection beside the windows'.
// How long a worker waits for a lock another connection holds before it pauses and tries again,
// and its pause: short, so that closing the archive never waits long on it.
inline constexpr int workerLockWaitMilliseconds = 100;

// Runs `body` until it gets through: another connection holding the lock is waited out in pauses
// while `stop` is unset. False when stopped, or when the database cannot be written.
template <class Body>
bool patiently(Database &db, const std::atomic<bool> &stop, Body &&body)
{
    constexpr auto pauseStep = std::chrono::milliseconds(20);
    constexpr int pauseSteps = 10;
    while (!stop.load()) {
        try {
            body();
            return true;
        } catch (const Failure &failure) {
            const std::optional<Problem> problem = engineProblem(failure, db.shownName());
            if (!problem)
                throw;
            if (problem->kind != Problem::Kind::Busy)
                return false;
        }
        for (int i = 0; i < pauseSteps && !stop.load(); ++i)
            std::this_thread::sleep_for(pauseStep);
    }
    return false;
}

} // namespace filora
