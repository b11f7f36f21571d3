#pragma once

#include <gtest/gtest.h>

#include <cstdlib>

namespace testing_support
{

/** Under continuous integration (CI set in the environment) every dependency of the tests is
    installed by the set-up script, so one that is missing is a fault of the set-up. */
inline bool underContinuousIntegration()
{
    return std::getenv ("CI") != nullptr;
}

} // namespace testing_support

/** Ends a test that cannot run here: a skip on a developer's machine, a failure under CI, where
    a missing dependency must not silently shrink the run. */
#define TAVRIN_CANNOT_RUN(why)                                          \
    if (testing_support::underContinuousIntegration())                  \
        FAIL() << why << " (every dependency is installed under CI)";   \
    else                                                                \
        GTEST_SKIP() << why
