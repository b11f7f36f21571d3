/*
 * Asks the running processor through the compiler's built-in feature detection.
 */
#include "dsp/CpuFeatures.h"

namespace velunde
{

bool processorHasAvx2() noexcept
{
    // Fills in the data the next call reads.
    __builtin_cpu_init();
    return __builtin_cpu_supports ("avx2") != 0;
}

} // namespace velunde
