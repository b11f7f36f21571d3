#include "kit/Palette.h"
#include "kit/Properties.h"
#include "kit/TextCase.h"

#include <gtest/gtest.h>

namespace
{

TEST (LabelCase, TitleCasesCapitalsAndKeepsAbbreviations)
{
    const std::pair<const char*, const char*> cases[] {
        { "", "" },
        { "Cutoff", "Cutoff" },
        { "FILTER CUTOFF", "Filter Cutoff" },
        { "LFO RATE", "LFO Rate" },
        { "ADSR TIME", "ADSR Time" },
        { "L1 VOL", "L1 Vol" },
        { "2 BAR", "2 Bar" },
        { "LP / HP", "LP / HP" },
        { "FX  MIX", "FX  Mix" },          // double spaces survive
        { "DAW BPM SYNC", "DAW BPM Sync" },
        { "LFOS", "Lfos" },                // only whole words are abbreviations
        { "cutoff", "cutoff" },
        { "Mixed CASE", "Mixed CASE" },
        { "123", "123" },
    };
    for (const auto& [in, out] : cases)
        EXPECT_EQ (zt::labelCase (juce::String::fromUTF8 (in)), juce::String::fromUTF8 (out)) << in;
}

TEST (SectionColour, WrapsEveryIndexIncludingNegatives)
{
    const std::pair<int, juce::uint32> cases[] {
        { 0, 0xffa596d6 }, { 1, 0xff79a8b8 }, { 2, 0xff8fb88d }, { 3, 0xffeaa964 }, { 4, 0xffdc8a88 }, { 5, 0xffd2c08a },
        { 6, 0xffa596d6 }, { 13, 0xff79a8b8 }, { -1, 0xffd2c08a }, { -6, 0xffa596d6 }, { -7, 0xffd2c08a }, { -12, 0xffa596d6 },
    };
    for (const auto& [index, argb] : cases)
        EXPECT_EQ (zt::sectionColour (index).getARGB(), argb) << index;
}

/** An editor with a dark header band 36 px high and a header bar marked dark. */
struct DarkTree : ::testing::Test
{
    juce::Component editor, header, inHeader, body, inBody, lightInsideDark;

    void SetUp() override
    {
        editor.setBounds (0, 0, 400, 300);
        editor.getProperties().set (zt::props::darkTop, 36);
        for (auto* c : { &header, &body })
            editor.addAndMakeVisible (c);
        header.setBounds (0, 40, 400, 30);
        header.getProperties().set (zt::props::onDark, true);
        header.addAndMakeVisible (inHeader);
        inHeader.setBounds (4, 4, 20, 20);
        header.addAndMakeVisible (lightInsideDark);
        lightInsideDark.setBounds (30, 4, 20, 20);
        lightInsideDark.getProperties().set (zt::props::onDark, false);
        body.setBounds (0, 0, 400, 300);
        body.addAndMakeVisible (inBody);
    }
};

TEST_F (DarkTree, NearestOnDarkPropertyWins)
{
    EXPECT_TRUE (zt::isOnDark (header));
    EXPECT_TRUE (zt::isOnDark (inHeader));
    EXPECT_FALSE (zt::isOnDark (lightInsideDark));
}

TEST_F (DarkTree, DarkTopBandHoldsComponentsWhoseBottomLiesWithinIt)
{
    // Positions are relative to body, which sits at the editor's top; the band ends at 36 (+1 of slack).
    const std::tuple<int, int, bool> cases[] {
        { 0, 36, true },     // bottom exactly at the band's edge
        { 10, 27, true },    // bottom at 37: within the one pixel of slack
        { 10, 28, false },   // bottom at 38
        { 30, 20, false },
        { 2, 10, true },
    };
    for (const auto& [y, h, expected] : cases)
    {
        inBody.setBounds (10, y, 50, h);
        EXPECT_EQ (zt::isOnDark (inBody), expected) << "y " << y << " h " << h;
    }
}

TEST_F (DarkTree, DarkTopOnTheComponentItselfIsIgnored)
{
    EXPECT_FALSE (zt::isOnDark (editor));
    juce::Component loose;
    loose.setBounds (0, 0, 10, 10);
    loose.getProperties().set (zt::props::darkTop, 100);
    EXPECT_FALSE (zt::isOnDark (loose));
}

TEST_F (DarkTree, BandIsMeasuredInTheAncestorsCoordinates)
{
    body.setTopLeftPosition (0, 20);
    inBody.setBounds (0, 0, 10, 10);  // bottom at 30 in the editor
    EXPECT_TRUE (zt::isOnDark (inBody));
    inBody.setBounds (0, 10, 10, 10); // bottom at 40 in the editor
    EXPECT_FALSE (zt::isOnDark (inBody));
}

} // namespace
