#pragma once

#include "archive/Outcome.h"

#include <optional>

namespace filora {

class Failure;

// The Problem a failure of the database engine is for the user when a write meets a full disk,
// a read-only or failing file, or another program holding the database past the wait; none for
// any other failure, which stays a Failure.
std::optional<Problem> engineProblem(const Failure &failure, const QString &databasePath);

} // namespace filora
