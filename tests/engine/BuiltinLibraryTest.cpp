// The cache of built-in sets as a fresh process meets it: sets asked for from several threads at
// once render once and are shared, and threads started after others have ended still render.
// ctest runs each test in a process of its own, where the cache starts empty; a run of the
// whole binary (Windows, the thread sanitizer) meets a cache that earlier tests filled.

#include "engine/BuiltinLibrary.h"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

namespace
{
    // A thread's stack is handed on to the next thread once its thread has ended: this is the
    // C library's thread bookkeeping a mismatched loader and C library corrupt, which spun the
    // first processor of a run under emulation without end.
    TEST (BuiltinLibrary, ThreadsStartedAfterOthersEndedStillRender)
    {
        const auto firstSetBefore = velunde::isBuiltinCached (0);
        velunde::prepareBuiltins ({ 3, 4 });
        velunde::prepareBuiltins ({ 5, 6 });

        for (int set : { 3, 4, 5, 6 })
            EXPECT_TRUE (velunde::isBuiltinCached (set)) << "set " << set;
        EXPECT_EQ (velunde::isBuiltinCached (0), firstSetBefore) << "only the sets asked for render";
    }

    TEST (BuiltinLibrary, OneSetAskedForByManyThreadsAtOnceRendersOnceForAll)
    {
        constexpr int threads = 6;
        std::vector<std::shared_ptr<ambient::SampleData>> results (threads);
        std::vector<std::thread> askers;

        for (size_t i = 0; i < results.size(); ++i)
            askers.emplace_back ([&results, i] { results[i] = velunde::makeBuiltin (i % 2 == 0 ? 1 : 7); });
        for (auto& asker : askers)
            asker.join();

        for (size_t i = 0; i < results.size(); ++i)
        {
            ASSERT_NE (results[i], nullptr);
            EXPECT_EQ (results[i], velunde::makeBuiltin (i % 2 == 0 ? 1 : 7)) << "asker " << i << " shares the one rendering";
            EXPECT_EQ (results[i]->length(), velunde::builtinLength);
        }
        EXPECT_NE (results[0], results[1]) << "two sets, two renderings";
    }
}
