/*
 * Checks that value texts keep the decimal point, both written and parsed, while the C locale uses
 * a comma. The fixture compiles a German locale into a temporary folder, points LOCPATH at it
 * before switching, and undoes all of this afterwards.
 */
#include "framework/Parameters.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cstdio>
#include <cstdlib>

namespace
{
    /** Builds a comma-decimal locale of our own: the machine may have none installed. */
    class CommaLocale : public ::testing::Test
    {
    protected:
        juce::TemporaryFile folder;
        std::string previous;

        void SetUp() override
        {
            // Copied into a string because later setlocale calls may overwrite the returned
            // buffer. It is read first since TearDown runs even when a later step here fails.
            previous = std::setlocale (LC_ALL, nullptr);
            ASSERT_TRUE (folder.getFile().createDirectory());

            juce::ChildProcess localedef;
            ASSERT_TRUE (localedef.start (juce::StringArray { "localedef", "-i", "de_DE", "-f", "UTF-8",
                                                              folder.getFile().getChildFile ("de_DE.UTF-8").getFullPathName() }));
            localedef.waitForProcessToFinish (60000);
            setenv ("LOCPATH", folder.getFile().getFullPathName().toRawUTF8(), 1);
            ASSERT_NE (std::setlocale (LC_ALL, "de_DE.UTF-8"), nullptr) << "localedef said: " << localedef.readAllProcessOutput();

            char text[16];
            // Without this check the test could pass under a locale that still writes points, and
            // prove nothing.
            std::snprintf (text, sizeof (text), "%.2f", 2.5);
            ASSERT_STREQ (text, "2,50") << "the locale really writes commas";
        }

        void TearDown() override
        {
            std::setlocale (LC_ALL, previous.c_str());
            unsetenv ("LOCPATH");
            folder.getFile().deleteRecursively();
        }
    };

    TEST_F (CommaLocale, ValueTextsDoNotFollowTheLocale)
    {
        EXPECT_EQ (ambient::formatValue (2500.0f, "Hz"), juce::String ("2.50 kHz"));
        EXPECT_EQ (ambient::formatValue (12.34f, "st"), juce::String ("12.3 st"));
        EXPECT_EQ (ambient::formatValue (-0.5f, "dB"), juce::String ("-0.50 dB"));
        // Parsing must not stop at the point, which would give 2000 instead of 2500.
        EXPECT_FLOAT_EQ (ambient::parseValue ("2.50 kHz", "Hz"), 2500.0f);
    }
}
