#pragma once

// The instruction sets the engine's vector code is written for: SSE2, which every x86-64
// processor has, and AVX2 where the processor has it, chosen while running. Every path
// computes the same values bit for bit as the plain scalar code it stands in for.

#if defined (__SSE2__)
 #include <emmintrin.h>
 #define VELUNDE_SSE2 1
#endif

#if VELUNDE_SSE2 && defined (__GNUC__) && defined (__x86_64__)
 #include <immintrin.h>
 #define VELUNDE_AVX2 1
 #define VELUNDE_AVX2_FUNCTION __attribute__ ((target ("avx2")))
#endif

#include <initializer_list>

namespace velunde
{

enum class VectorPath { scalar, sse2, avx2 };

/** Whether this build and this processor can run the path. */
inline bool supports (VectorPath path) noexcept
{
    switch (path)
    {
        case VectorPath::scalar: return true;
       #if VELUNDE_SSE2
        case VectorPath::sse2:   return true;
       #else
        case VectorPath::sse2:   return false;
       #endif
       #if VELUNDE_AVX2
        case VectorPath::avx2:   __builtin_cpu_init(); return __builtin_cpu_supports ("avx2") != 0;
       #else
        case VectorPath::avx2:   return false;
       #endif
    }
    return false;
}

inline VectorPath fastestVectorPath() noexcept
{
    for (auto path : { VectorPath::avx2, VectorPath::sse2 })
        if (supports (path))
            return path;
    return VectorPath::scalar;
}

} // namespace velunde
