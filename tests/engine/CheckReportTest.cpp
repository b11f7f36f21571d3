// The self-check's report: where a system gives plug-ins no console (Windows), a file in the
// user's documents holds every line of the latest check.

#include "engine/CheckReport.h"
#include "tests/support/TemporaryHome.h"

#include <gtest/gtest.h>

namespace
{
    TEST (CheckReport, AFileWhereThereIsOneHoldsEveryLineOfTheLatestCheckOnly)
    {
        testing_support::ScopedTemporaryHome home;
        const auto file = velunde::checkReportFile();
        if (file == juce::File())
        {
            // Standard output alone: nothing is written into the user's folders.
            velunde::CheckReport report;
            report.print ("check: %s\n", "nothing to keep");
            EXPECT_TRUE (home.allFiles().isEmpty());
            return;
        }

        EXPECT_TRUE (file.isAChildOf (home.get().getChildFile ("Documents"))) << file.getFullPathName();
        {
            velunde::CheckReport earlier;
            earlier.print ("check: %s\n", "an earlier run");
        }
        velunde::CheckReport report;
        report.print ("check: %d of %d\n", 3, 4);
        report.print ("check: %s\n", "passed");
        EXPECT_EQ (file.loadFileAsString(), juce::String ("check: 3 of 4\r\ncheck: passed\r\n"));
    }
}
