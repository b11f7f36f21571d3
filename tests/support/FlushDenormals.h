#pragma once

#include "dsp/FloatMode.h"

namespace testing_support
{

/** The processor runs the engine flushing denormals to zero; long decays are tested the same way. */
class ScopedFlushDenormals
{
public:
    ScopedFlushDenormals() noexcept : mode (velunde::FloatMode::current().flushingDenormals()) {}

private:
    velunde::ScopedFloatMode mode;
};

} // namespace testing_support
