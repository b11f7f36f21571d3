#pragma once

// The paths the engine's vector code can take (see Simd.h): the scalar reference, the 128-bit
// path every supported processor has (SSE2, NEON), and AVX2 where an x86-64 processor has it.

#include "dsp/CpuFeatures.h"
#include "dsp/Simd.h"

#include <initializer_list>

namespace velunde
{

enum class VectorPath { scalar, simd128, avx2 };

/** Whether this build and this processor can run the path. */
inline bool supports (VectorPath path) noexcept
{
    switch (path)
    {
        case VectorPath::scalar:  return true;
       #if VELUNDE_SIMD128
        case VectorPath::simd128: return true;
       #else
        case VectorPath::simd128: return false;
       #endif
       #if VELUNDE_AVX2
        case VectorPath::avx2:    return processorHasAvx2();
       #else
        case VectorPath::avx2:    return false;
       #endif
    }
    return false;
}

inline VectorPath fastestVectorPath() noexcept
{
    for (auto path : { VectorPath::avx2, VectorPath::simd128 })
        if (supports (path))
            return path;
    return VectorPath::scalar;
}

} // namespace velunde
