// The processor-feature dispatch, in each build: where the processor has AVX2 the engine must
// take its AVX2 paths, or every exact-equality test of them would pass without running them.
// The test scripts read the processor's features from the system (TAVRIN_CPU_HAS_AVX2) and
// hand them to the Linux and the Windows build alike.

#include "dsp/VectorPath.h"
#include "tests/support/Requirements.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

using velunde::VectorPath;

TEST (VectorPath, TheFastestPathIsTheBestTheProcessorHas)
{
    const char* hasAvx2 = std::getenv ("TAVRIN_CPU_HAS_AVX2");
    if (hasAvx2 == nullptr)
    {
        TAVRIN_CANNOT_RUN ("TAVRIN_CPU_HAS_AVX2 is not set; the test scripts set it");
    }

    EXPECT_TRUE (velunde::supports (VectorPath::scalar));
    EXPECT_TRUE (velunde::supports (VectorPath::simd128));

    const bool expected = std::string (hasAvx2) == "1";
    EXPECT_EQ (velunde::supports (VectorPath::avx2), expected);
    EXPECT_EQ (velunde::fastestVectorPath(), expected ? VectorPath::avx2 : VectorPath::simd128);
}
