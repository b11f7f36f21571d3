/*
 * Answers without a runtime check, as AVX2 exists only on x86 processors.
 */
#include "dsp/CpuFeatures.h"

namespace velunde
{

bool processorHasAvx2() noexcept
{
    return false;
}

} // namespace velunde
