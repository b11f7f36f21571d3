/*
 * Tests objects that are made on first use, shared from then on, and destroyed when JUCE shuts
 * down. First use and reuse are checked in the test process itself. Whatever calls JUCE's shutdown
 * runs in a child process, so the other tests keep a working JUCE. There the check collects its
 * complaints in a string, and the child's exit code tells the parent whether that string stayed
 * empty.
 */
#include "kit/Backdrop.h"
#include "kit/Fonts.h"
#include "kit/KnobBody.h"
#include "kit/SharedUntilShutdown.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>

namespace
{

struct Probe
{
    Probe() { ++made; }
    static inline int made = 0;
};

struct Counted
{
    Counted()  { ++made; }
    ~Counted() { ++gone; }
    static inline int made = 0, gone = 0;
};

/** Runs a check in a process of its own, which shuts JUCE down the way a host's last plug-in
    instance or an application's exit does; the check writes what went wrong to stderr. */
template <typename Check>
void expectInOwnProcess (Check check)
{
    // The threadsafe style starts the test program afresh for the child instead of carrying on
    // from a bare fork, so threads already running in the parent cannot upset it.
    GTEST_FLAG_SET (death_test_style, "threadsafe");
    EXPECT_EXIT ({
        std::string problems;
        check (problems);
        std::fputs (problems.c_str(), stderr);
        std::_Exit (problems.empty() ? 0 : 1);
    }, ::testing::ExitedWithCode (0), "");
}

TEST (SharedUntilShutdown, MakesOneValuePerTypeOnFirstUse)
{
    // The counter is static and lasts as long as the process, so no other test here may ask for a
    // shared Probe.
    EXPECT_EQ (Probe::made, 0);
    auto& first = zt::sharedUntilShutdown<Probe>();
    EXPECT_EQ (Probe::made, 1);
    EXPECT_EQ (&first, &zt::sharedUntilShutdown<Probe>());
    EXPECT_EQ (Probe::made, 1);
}

TEST (SharedUntilShutdown, GoesWithJuceShutdownAndComesBackOnUse)
{
    expectInOwnProcess ([] (std::string& problems)
    {
        zt::sharedUntilShutdown<Counted>();
        juce::shutdownJuce_GUI();
        if (Counted::gone != 1)
            problems += "the value outlived JUCE's shutdown\n";
        zt::sharedUntilShutdown<Counted>();
        if (Counted::made != 2)
            problems += "no new value after the shutdown\n";
    });
}

TEST (KitCaches, LetGoOfTheirImagesAndTypefacesWhenJuceShutsDown)
{
    expectInOwnProcess ([] (std::string& problems)
    {
        // Each local holds one reference of its own, so a cached object shows a count of at least
        // 2, and exactly 1 once its cache has let go.
        const auto body = zt::knobBodyCache().get (64);
        const auto backdrop = zt::getBackdrop (120, 80);
        const auto typeface = zt::getTypeface (zt::Face::soraRegular);
        if (body.getReferenceCount() < 2)
            problems += "the knob body was not cached\n";
#if TAVRIN_ALL_ASSETS_EMBEDDED
        if (backdrop.getReferenceCount() < 2)
            problems += "the backdrop was not cached\n";
        if (typeface == nullptr || typeface->getReferenceCount() < 2)
            problems += "the typeface was not cached\n";
#endif

        juce::shutdownJuce_GUI();

        if (body.getReferenceCount() != 1)
            problems += "the knob body cache outlived JUCE's shutdown\n";
        // An invalid backdrop or a null typeface is passed over here, since without all assets
        // embedded neither has to exist.
        if (backdrop.isValid() && backdrop.getReferenceCount() != 1)
            problems += "the backdrop cache outlived JUCE's shutdown\n";
        if (typeface != nullptr && typeface->getReferenceCount() != 1)
            problems += "the typefaces outlived JUCE's shutdown\n";
    });
}

} // namespace
