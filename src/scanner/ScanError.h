#pragma once

#include "core/PlainError.h"

namespace filora {

// A scanning failure ("Document feeder jammed.").
class ScanError : public PlainError
{
public:
    using PlainError::PlainError;
};

} // namespace filora
