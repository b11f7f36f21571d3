#pragma once

// The one door of the vector instruction sets into the signal code.
//
// - The 128-bit path (VELUNDE_SIMD128): SSE2 on x86-64, which every such processor has, and
//   NEON on 64-bit ARM, which every such processor has too. The code is written once, in
//   SSE2's intrinsics; on ARM, SIMDe gives each of them its NEON equal, lane for lane, so the
//   two builds compute the same operations in the same order.
// - AVX2 (VELUNDE_AVX2), on x86-64 where the processor has it, chosen while running (see
//   CpuFeatures.h); its functions carry VELUNDE_AVX2_FUNCTION.
//
// Every path computes the same values bit for bit as the plain scalar code it stands in for.

#if defined (__SSE2__) || defined (_M_X64)
 #include <emmintrin.h>
 #define VELUNDE_SIMD128 1
#elif defined (__aarch64__) || defined (_M_ARM64)
 #define SIMDE_ENABLE_NATIVE_ALIASES
 #include <simde/x86/sse2.h>
 #define VELUNDE_SIMD128 1
#endif

#if defined (__x86_64__) && defined (__GNUC__)
 #include <immintrin.h>
 #define VELUNDE_AVX2 1
 #define VELUNDE_AVX2_FUNCTION __attribute__ ((target ("avx2")))
#endif
