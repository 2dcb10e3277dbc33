#pragma once

#include "archive/Archive.h"

namespace filora::test {

// Sets the archive's step hook for as long as it lives.
class StepHook
{
public:
    explicit StepHook(Archive::StepHook hook) { Archive::setStepHook(hook); }
    ~StepHook() { Archive::setStepHook(nullptr); }
    StepHook(const StepHook &) = delete;
    StepHook &operator=(const StepHook &) = delete;
};

} // namespace filora::test
