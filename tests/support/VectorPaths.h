#pragma once

#include "dsp/VectorPath.h"

#include <vector>

namespace testing_support
{

/** The vector paths this build and processor can run, fastest last: each is held to the
    scalar reference. */
inline std::vector<velunde::VectorPath> vectorPathsToTest()
{
    std::vector<velunde::VectorPath> paths;
    for (auto path : { velunde::VectorPath::simd128, velunde::VectorPath::avx2 })
        if (velunde::supports (path))
            paths.push_back (path);
    return paths;
}

inline const char* nameOf (velunde::VectorPath path)
{
    switch (path)
    {
        case velunde::VectorPath::scalar:  return "scalar";
        case velunde::VectorPath::simd128: return "128-bit";
        case velunde::VectorPath::avx2:    return "AVX2";
    }
    return "?";
}

} // namespace testing_support
