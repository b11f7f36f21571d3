/*
 * Checks the layout engine, which turns a description of an editor into positions for its
 * sections, controls, band headers and captions. One group of tests pins the figures of a real
 * editor's description; another builds tiny descriptions whose sizes can be added up by hand.
 * Widths and heights are rounded up to multiples of 8, and much of the testing is about where the
 * pixels gained that way end up. The last tests paint a computed layout and compare pixels, so
 * they depend on the positions pinned earlier.
 */
#include "editor/VelundeLayout.h"
#include "kit/Palette.h"
#include "kit/Properties.h"
#include "kit/layout/Layout.h"
#include "kit/layout/SpareShare.h"

#include <gtest/gtest.h>

using namespace zt::layout;

namespace
{

// Looks up a placement and records a failure if there is none. The static value returned in that
// case lets the caller go on comparing fields without a null pointer, and it must be static
// because a reference to it leaves the function.
const Placement& placementOf (const Result& result, const juce::String& id)
{
    static const Placement missing { "<missing>", 0, 0, 0, 0, strip, area, -1 };
    const auto* p = result.find (id);
    EXPECT_NE (p, nullptr) << id;
    return p != nullptr ? *p : missing;
}

// The pointer refers into the result's own list, so the result has to outlive it.
const SectionCell* cellOf (const Result& result, const juce::String& id)
{
    for (auto& cell : result.cells)
        if (cell.id == id)
            return &cell;
    return nullptr;
}

Row knobs (int size, std::initializer_list<const char*> ids)
{
    Row row { size, {}, size };
    for (auto* id : ids)
        row.items.push_back ({ id });
    return row;
}

// A section with one row and one knob, whose id is the section's plus "-knob". At medium size it
// is naturally 126 high: 90 for the knob row and 36 around it. At small size it is 88 wide: 64 for
// the knob and 12 on either side.
Node oneKnob (const juce::String& id, int size = medium)
{
    return { id, id, { Row { size, { RowItem { id + "-knob" } }, size } } };
}

} // namespace

//==============================================================================
TEST (ProductLayout, FiguresOfTheDescription)
{
    const auto result = computeLayout (velunde::editorSpec());
    EXPECT_EQ (result.width, 872);
    EXPECT_EQ (result.height, 592);
    EXPECT_TRUE (result.warnings.isEmpty()) << result.warnings.joinIntoString ("; ");

    struct Case { const char* id; float x, y, w, h; int widget, sizeClass, colour; };
    // The positions can be compared exactly, because halves have an exact binary form.
    const Case placements[] {
        { "$source",        12,  48,   848, 40,  area,       strip,  -1 },
        { "a-badge",        20,  60,   22,  16,  badge,      strip,  -1 },
        { "a-name",         74,  56,   176, 24,  nameButton, strip,  -1 },
        { "b-prev",         474, 56,   24,  24,  stepButton, strip,  -1 },
        { "dice",           756, 56,   96,  24,  iconButton, strip,  -1 },
        { "$work",          12,  96,   848, 100, area,       strip,  -1 },
        { "box-a",          12,  96,   420, 100, area,       strip,  -1 },
        { "box-b",          440, 96,   420, 100, area,       strip,  -1 },
        { "activity",       24,  228,  336, 48,  area,       strip,  -1 },
        // a spare height of 19 shifts the row by half a pixel
        { "abyss",          24,  285.5f, 112, 104, knob,     large,  -1 },
        { "mix",            248, 285.5f, 112, 104, knob,     large,  -1 },
        { "layer-a",        28,  445,  160, 16,  badge,      strip,  -1 },
        { "l1vol",          44,  472.5f, 64, 60, knob,       small,  0 },
        { "l2pan",          276, 472.5f, 64, 60, knob,       small,  1 },
        { "layers$dice",    342, 422,  18,  18,  iconButton, strip,  -1 },
        { "envelope-curve", 392, 228,  256, 48,  area,       strip,  -1 },
        { "release",        584, 281.5f, 64, 76, knob,       small,  -1 },
        { "ftype",          524, 512.5f, 120, 24, choice,    small,  -1 },
        { "velsens",        680, 228,  84,  90,  knob,       medium, -1 },
        { "width",          722, 318,  84,  90,  knob,       medium, -1 },
        { "volume",         722, 452,  84,  90,  knob,       medium, -1 },
    };

    for (auto& c : placements)
    {
        const auto& p = placementOf (result, c.id);
        EXPECT_EQ (p.bounds(), juce::Rectangle<float> (c.x, c.y, c.w, c.h)) << c.id;
        EXPECT_EQ (p.widget, c.widget) << c.id;
        EXPECT_EQ (p.sizeClass, c.sizeClass) << c.id;
        EXPECT_EQ (p.colour, c.colour) << c.id;
    }

    // Spacers in the source bar take up width but leave no placement behind.
    EXPECT_EQ (result.find ("source-gap"), nullptr);
    EXPECT_EQ (result.find ("source-flex"), nullptr);

    struct Section { const char* id; float x, y, w, h; };
    const Section sections[] {
        { "abyss-section",  12,  204, 360, 207 },
        { "layers",         12,  419, 360, 135 },
        { "envelope",       380, 204, 280, 171 },
        { "filter-section", 380, 383, 280, 171 },
        { "play",           668, 204, 192, 216 },
        { "output-section", 668, 428, 192, 126 },
    };
    // Stops the test if the counts differ, since the loop uses one index for both lists. The
    // comparison also fixes the order of the sections.
    ASSERT_EQ (result.cells.size(), std::size (sections));
    for (size_t i = 0; i < result.cells.size(); ++i)
    {
        EXPECT_EQ (result.cells[i].id, sections[i].id);
        EXPECT_EQ (result.cells[i].bounds(), juce::Rectangle<float> (sections[i].x, sections[i].y, sections[i].w, sections[i].h))
            << sections[i].id;
        // Each dice id is made from its section's id, as in "layers$dice".
        EXPECT_EQ (result.cells[i].diceId, juce::String (sections[i].id) + "$dice");
    }

    ASSERT_EQ (result.bandHeaders.size(), 2u);
    EXPECT_EQ (result.bandHeaders[0].colour, 0);
    EXPECT_EQ (result.bandHeaders[1].colour, 1);
    EXPECT_EQ (result.bandHeaders[1].bounds(), juce::Rectangle<float> (196, 445, 160, 16));

    ASSERT_EQ (result.captions.size(), 1u);
    EXPECT_EQ (result.captions[0].text, "Type");
    EXPECT_EQ (result.captions[0].bounds(), juce::Rectangle<float> (520, 498.5f, 128, 14));
}

TEST (ProductLayout, SectionItemsLeaveOutTheDice)
{
    const auto result = computeLayout (velunde::editorSpec());
    const auto* layers = cellOf (result, "layers");
    ASSERT_NE (layers, nullptr);
    // A band's badge is listed before the controls of that band, and the bands follow in order.
    EXPECT_EQ (layers->itemIds, juce::StringArray ({ "layer-a", "l1vol", "l1pan", "layer-b", "l2vol", "l2pan" }));
    EXPECT_FALSE (layers->itemIds.contains ("layers$dice"));
}

TEST (ProductLayout, HalfPixelRowsRoundToEvenAndStayAdjacent)
{
    const auto result = computeLayout (velunde::editorSpec());
    // 472.5 .. 532.5 rounds to 472 .. 532, 285.5 .. 389.5 to 286 .. 390: both edges to even.
    EXPECT_EQ (result.pixelBounds ("l1vol", 1.0f), juce::Rectangle<int> (44, 472, 64, 60));
    EXPECT_EQ (result.pixelBounds ("abyss", 1.0f), juce::Rectangle<int> (24, 286, 112, 104));
    // An unknown id gives an empty rectangle instead of a failure.
    EXPECT_EQ (result.pixelBounds ("no-such-cell", 1.5f), juce::Rectangle<int>());

    // Neighbours in a row, apart from the last pair: box-a lies at the left end of $work, so those
    // two share a left edge instead of touching.
    const std::pair<const char*, const char*> neighbours[] {
        { "abyss", "size" }, { "size", "mix" }, { "l1vol", "l1pan" }, { "attack", "decay" },
        { "cutoff", "reso" }, { "velsens", "tune" }, { "box-a", "$work" },
    };
    for (auto scale : { 0.6f, 0.77f, 1.0f, 1.37f, 1.5f, 2.5f })
    {
        for (auto& [left, right] : neighbours)
        {
            // Edges must be rounded, not sizes, or neighbours would part or overlap. At scale 0.77
            // abyss runs from 18.48 to 104.72, which rounds to 18 and 105. Rounding its width of
            // 86.24 to 86 would end it at 104, a pixel short of its neighbour.
            const auto a = result.pixelBounds (left, scale);
            const auto b = result.pixelBounds (right, scale);
            const auto& pa = placementOf (result, left);
            const auto& pb = placementOf (result, right);
            if (pa.x + pa.w == pb.x)
                EXPECT_EQ (a.getRight(), b.getX()) << left << " " << right << " at " << scale;
            else
                EXPECT_EQ (a.getX(), b.getX()) << left << " " << right << " at " << scale;
            EXPECT_EQ (a.getY(), b.getY()) << left << " " << right << " at " << scale;
        }
    }
}

TEST (ProductLayout, PlacingAKnobGivesItsBandAccent)
{
    const auto result = computeLayout (velunde::editorSpec());
    const std::pair<const char*, int> cases[] { { "l1vol", 0 }, { "l2pan", 1 }, { "abyss", -1 }, { "volume", -1 } };

    for (auto& [id, accent] : cases)
    {
        juce::Component holder;
        juce::Slider slider;
        holder.addAndMakeVisible (slider);
        // Sets the bounds of the holder, but the accent goes to the slider inside it.
        result.placeComponent (holder, id, 1.5f);

        EXPECT_EQ (holder.getBounds(), result.pixelBounds (id, 1.5f)) << id;
        // A knob outside the bands gets no property at all, instead of some default colour. For
        // the others both sides are compared as int, because the property holds the colour as a
        // signed number.
        if (accent < 0)
            EXPECT_FALSE (slider.getProperties().contains (zt::props::arcColour)) << id;
        else
            EXPECT_EQ ((int) slider.getProperties()[zt::props::arcColour], (int) zt::sectionColour (accent).getARGB()) << id;
    }
}

//==============================================================================
TEST (LayoutEngine, SpareSharesStayWithinAPixelAndAddUp)
{
    struct Case { float spare; std::vector<float> weights; std::vector<float> shares; };
    // The shares agree with rounding the running total down and taking differences. For 8 over
    // five equal weights the totals 1.6, 3.2, 4.8, 6.4 and 8 become 1, 3, 4, 6 and 8, which gives
    // 1, 2, 1, 2, 2. A negative spare rounds down as well, so -0.5 becomes -1. A zero weight gets
    // nothing, and an empty list stays empty.
    const Case cases[] {
        { 2,  { 1, 1, 1, 1 },       { 0, 1, 0, 1 } },
        { 6,  { 1, 1, 1, 1 },       { 1, 2, 1, 2 } },
        { 38, { 1, 1 },             { 19, 19 } },
        { -2, { 1, 1, 1, 1 },       { -1, 0, -1, 0 } },
        { 8,  { 88, 88, 88, 88, 88 }, { 1, 2, 1, 2, 2 } },
        { 200, { 0, 88, 0 },        { 0, 200, 0 } },
        { 10, { 100, 300 },         { 2, 8 } },
        { 5,  {},                   {} },
    };
    for (auto& c : cases)
        EXPECT_EQ (shareSpare (c.spare, c.weights), c.shares) << c.spare;
}

TEST (LayoutEngine, SlackGoesToTheFirstNodeWithoutAWorkArea)
{
    EditorSpec spec;
    spec.nodes.push_back (oneKnob ("s"));
    const auto result = computeLayout (spec);

    // 126 natural + 86 = 212, rounded up to 216: four pixels of slack
    EXPECT_EQ (result.height, 216);
    ASSERT_EQ (result.cells.size(), 1u);
    EXPECT_EQ (result.cells[0].y, 48.0f);
    // The section takes all four pixels, 126 + 4. Its row stays centred in the extra height, so
    // the knob moves down by only half of them.
    EXPECT_EQ (result.cells[0].h, 130.0f);
    EXPECT_EQ (placementOf (result, "s-knob").y, 48.0f + 24.0f + 2.0f);
}

TEST (LayoutEngine, SlackGoesToTheWorkAreaWhenThereIsOne)
{
    EditorSpec spec;
    spec.nodes.push_back (oneKnob ("s"));
    // A work area of 50 costs 58 in the sum, as it brings a gap of 8 with it.
    spec.workHeight = 50;
    spec.workItems = { { 0, "sq", 0, true, 0 }, { 0, "stack", 0, false, 3 }, { 0, "fixed", 40, false, 0 } };
    const auto result = computeLayout (spec);

    // 126 + 86 + 58 = 270, rounded up to 272
    EXPECT_EQ (result.height, 272);
    // The work area takes both pixels of slack, while the section below keeps its natural 126.
    EXPECT_EQ (placementOf (result, "$work").h, 52.0f);
    // A square item takes its width from the final height of 52, not from the 50 that was asked
    // for.
    EXPECT_EQ (placementOf (result, "sq").bounds(), juce::Rectangle<float> (12, 48, 52, 52));
    // Three stacked parts with two gaps of 4 share the height: (52 - 8) / 3, or 44 / 3 each.
    // Numbering starts at 0, so "stack/2" is the lowest. Its x is 12 + 52 + 8 = 72, just after the
    // square.
    EXPECT_EQ (placementOf (result, "stack/2").bounds(), juce::Rectangle<float> (72, 48 + 2 * (44.0f / 3 + 4), placementOf (result, "stack").w, 44.0f / 3));
    // The stack took the free width, so the fixed item ends at the right margin of 12.
    EXPECT_EQ (placementOf (result, "fixed").x + 40.0f, (float) result.width - 12.0f);
    EXPECT_EQ (result.cells[0].h, 126.0f);
    EXPECT_EQ (result.cells[0].y, 48.0f + 52.0f + 8.0f);
}

TEST (LayoutEngine, VerticalGroupNeverSqueezesItsLastChild)
{
    // four single-knob sections of 126 with two pixels of slack between them
    EditorSpec spec;
    // Four times 126 plus three gaps of 8 is 528, and 86 more makes 614, which is rounded up to
    // 616.
    spec.nodes.push_back (Node::column ({ oneKnob ("a"), oneKnob ("b"), oneKnob ("c"), oneKnob ("d") }));
    const auto result = computeLayout (spec);
    ASSERT_EQ (result.cells.size(), 4u);

    float total = 0, smallest = 1e9f, largest = 0;
    for (auto& cell : result.cells)
    {
        total += cell.h;
        smallest = juce::jmin (smallest, cell.h);
        largest = juce::jmax (largest, cell.h);
        EXPECT_GE (cell.h, cell.naturalHeight) << cell.id;
    }
    // The slack must turn up in full in the heights, spread so that no two sections differ by more
    // than a pixel and none falls below its natural height.
    EXPECT_EQ (total, 4 * 126.0f + 2.0f);
    EXPECT_LE (largest - smallest, 1.0f);
    // The last section ends exactly at the bottom margin of 38, so nothing was lost or added on
    // the way down.
    EXPECT_EQ (result.cells[3].y + result.cells[3].h, (float) result.height - 38.0f);
}

TEST (LayoutEngine, FlexWidthGoesToFlexibleChildrenOnly)
{
    // the title widens the editor to 504: the group gets 480 for 280 of natural width
    EditorSpec spec;
    spec.title = "ABCDE";
    spec.headerLeftExtra = spec.headerRightExtra = true;
    auto flexible = oneKnob ("b", small);
    // Only the middle section may grow: 480 - 2 * 8 - 2 * 88 = 288, while its neighbours keep
    // their natural 88.
    flexible.flex = true;
    spec.nodes.push_back (Node::row ({ oneKnob ("a", small), flexible, oneKnob ("c", small) }));
    const auto result = computeLayout (spec);

    EXPECT_EQ (result.width, 504);
    ASSERT_EQ (result.cells.size(), 3u);
    EXPECT_EQ (result.cells[0].w, 88.0f);
    EXPECT_EQ (result.cells[1].w, 288.0f);
    EXPECT_EQ (result.cells[2].w, 88.0f);
    EXPECT_EQ (result.cells[2].x + result.cells[2].w, 492.0f);
}

TEST (LayoutEngine, FlexSharesDifferByAtMostAPixel)
{
    // five equal flexible sections share 8 spare pixels; rounding each share alone gives 2, 2, 2, 2, 0
    EditorSpec spec;
    spec.title = "ABCDE";
    spec.headerLeftExtra = spec.headerRightExtra = true;
    std::vector<Node> children;
    for (auto id : { "a", "b", "c", "d", "e" })
    {
        // Five sections of 88 and four gaps of 8 need 472 of the 480 available, which leaves the 8
        // pixels to share.
        children.push_back (oneKnob (id, small));
        children.back().flex = true;
    }
    spec.nodes.push_back (Node::row (std::move (children)));
    const auto result = computeLayout (spec);

    ASSERT_EQ (result.cells.size(), 5u);
    float smallest = 1e9f, largest = 0;
    for (auto& cell : result.cells)
    {
        smallest = juce::jmin (smallest, cell.w);
        largest = juce::jmax (largest, cell.w);
    }
    EXPECT_GE (smallest, 88.0f);
    EXPECT_LE (largest - smallest, 1.0f);
    // The last right edge shows that the shares add up to exactly the spare width.
    EXPECT_EQ (result.cells.back().x + result.cells.back().w, (float) result.width - 12.0f);
}

TEST (LayoutEngine, StripRowsStretchOtherRowsCentre)
{
    EditorSpec spec;
    // The second value of an item is its width in units, so the spare width is split 1 to 2
    // between these two.
    Row stripRow { strip, { RowItem { "one", 1, fullCell }, RowItem { "two", 2, fullCell } }, strip };
    spec.nodes.push_back (Node { "strip", "Strip", { stripRow } });
    // This is the widest section and sets the width for all: four knobs of 112 are 448, plus 24
    // inside and 24 outside makes 496.
    spec.nodes.push_back (Node { "wide", "Wide", { knobs (large, { "k1", "k2", "k3", "k4" }) } });
    spec.nodes.push_back (oneKnob ("narrow"));
    const auto result = computeLayout (spec);

    EXPECT_EQ (result.width, 496);
    const auto& one = placementOf (result, "one");
    const auto& two = placementOf (result, "two");
    EXPECT_EQ (one.x, 24.0f);
    // The strip row naturally needs 84 + 168 = 252 of the 448, so 196 is left to hand out, a third
    // of it to this item.
    EXPECT_FLOAT_EQ (one.w, 84.0f + 196.0f / 3.0f);
    EXPECT_FLOAT_EQ (two.w, 168.0f + 2.0f * 196.0f / 3.0f);
    EXPECT_FLOAT_EQ (two.x + two.w, 472.0f);
    EXPECT_EQ (one.h, 40.0f);
    // A row of knobs is not stretched: the single 84 wide knob sits in the middle of the 448.
    EXPECT_EQ (placementOf (result, "narrow-knob").x, 24.0f + (448.0f - 84.0f) / 2.0f);
}

TEST (LayoutEngine, CaptionsAndControlHeights)
{
    EditorSpec spec;
    Row row { medium, {}, medium };
    row.items.push_back ({ "k", 1, knob, "Knob" });
    row.items.push_back ({ "b", 1, nameButton, "Name" });
    row.items.push_back ({ "t", 1, toggle, "", false });
    row.items.push_back ({ "al", 1, choice, "Aligned", true });
    // The two sizes of a row do separate jobs. This one has the height of a small row, 76, but
    // medium columns 84 wide.
    Row smallRow { small, {}, medium };
    smallRow.items.push_back ({ "low", 1, choice, "Low", true });
    spec.nodes.push_back (Node { "s", "S", { row, smallRow } });
    const auto result = computeLayout (spec);

    // 36 + 90 + 76 + 86 = 288: no slack
    ASSERT_EQ (result.height, 288);
    const float rowY = 48 + 24;
    const float smallY = rowY + 90;
    EXPECT_EQ (placementOf (result, "k").bounds(), juce::Rectangle<float> (24, rowY, 84, 90));
    // A button sits at the bottom of its row and a toggle in the middle, (90 - 24) / 2 = 33 down.
    // A control marked for alignment is centred on a line higher up, 4 + 23 = 27 below the row's
    // top, and in the small row 3 + 17 = 20.
    EXPECT_EQ (placementOf (result, "b").bounds(), juce::Rectangle<float> (112, rowY + 90 - 26, 76, 26));
    EXPECT_EQ (placementOf (result, "t").bounds(), juce::Rectangle<float> (196, rowY + 33, 76, 24));
    EXPECT_EQ (placementOf (result, "al").bounds(), juce::Rectangle<float> (280, rowY + 4 + 23 - 12, 76, 24));

    EXPECT_EQ (placementOf (result, "low").bounds(), juce::Rectangle<float> (154, smallY + 3 + 17 - 12, 76, 24));

    // The toggle has no caption text and so adds no entry, which leaves four for the five
    // controls. A control's caption normally sits 14 above it; for "low" that would be 20 - 12 -
    // 14 = -6, outside its row.
    ASSERT_EQ (result.captions.size(), 4u);
    EXPECT_EQ (result.captions[0].bounds(), juce::Rectangle<float> (24, rowY - 14, 84, 14));
    EXPECT_EQ (result.captions[1].bounds(), juce::Rectangle<float> (108, rowY + 90 - 26 - 14, 84, 14));
    EXPECT_EQ (result.captions[2].bounds(), juce::Rectangle<float> (276, rowY + 1, 84, 14));
    // above the row top, so it goes below the knob zone instead
    EXPECT_EQ (result.captions[3].bounds(), juce::Rectangle<float> (150, smallY + 40, 84, 14));
}

TEST (LayoutEngine, DuplicateIdsResolveToTheFirst)
{
    EditorSpec spec;
    // The section's own view and its first band share an id on purpose. The view is placed first,
    // so a lookup finds it, and its area type and height of 48 tell it apart from the band's
    // badge.
    Node banded { "s", "S", {}, "dup" };
    banded.bands.push_back ({ "dup", "A", { knobs (small, { "x" }) }, -1, {}, false });
    banded.bands.push_back ({ "b2", "B", { knobs (small, { "y" }) }, -1, {}, true });
    spec.nodes.push_back (banded);
    const auto result = computeLayout (spec);

    const auto& first = placementOf (result, "dup");
    EXPECT_EQ (first.widget, area);
    EXPECT_EQ (first.h, 48.0f);
    EXPECT_EQ (result.pixelBounds ("dup", 1.0f), first.bounds().toNearestInt());
    // Sharing an id removes nothing: both bands keep their headers. They were given -1 here and
    // are numbered 0 and 1 by position.
    ASSERT_EQ (result.bandHeaders.size(), 2u);
    EXPECT_EQ (result.bandHeaders[0].colour, 0);
    EXPECT_EQ (result.bandHeaders[1].colour, 1);
    EXPECT_TRUE (result.bandHeaders[1].rounded);
}

TEST (LayoutEngine, WarningsForTheAuthor)
{
    struct Case { const char* name; std::function<EditorSpec()> make; juce::StringArray warnings; };
    const Case cases[] {
        { "unbalanced", []
          {
              EditorSpec spec;
              // Two medium rows make 180 + 36 = 216 against 126, a difference of 90, which is over
              // the limit of 48.
              spec.nodes.push_back (Node::row ({ Node { "tall", "T", { knobs (medium, { "a" }), knobs (medium, { "b" }) } },
                                                 oneKnob ("short") }));
              return spec;
          }, { "Unbalanced band: short 126 of 216", "short: vertical slack >48" } },
        { "workspace", []
          {
              EditorSpec spec;
              spec.nodes.push_back (oneKnob ("s"));
              spec.workHeight = 40;
              spec.workItems = { { 0, "w", 2000, false, 0 } };
              return spec;
          }, { "Workspace narrower than its fixed parts" } },
        { "none", []
          {
              EditorSpec spec;
              // exactly 48 pixels shorter; the work area takes the rounding slack
              spec.nodes.push_back (Node::row ({ Node { "tall", "T", { knobs (medium, { "a" }) }, "view" }, oneKnob ("short") }));
              // The tall section is 126 + 48 = 174 high, and 174 + 86 + 16 = 276 is rounded up to
              // 280. The work area takes those four pixels, so the short section's slack stays at
              // 48, which is not over the limit.
              spec.workHeight = 8;
              return spec;
          }, {} },
    };

    for (auto& c : cases)
        EXPECT_EQ (computeLayout (c.make()).warnings, c.warnings) << c.name;
}

TEST (LayoutEngine, MinimumWidthFollowsTheHeader)
{
    EditorSpec spec;
    spec.title = "A VERY LONG EDITOR TITLE";
    spec.headerLeftExtra = spec.headerRightExtra = true;
    spec.nodes.push_back (oneKnob ("s", small));
    const auto result = computeLayout (spec);

    // 20 letters, 4 spaces: (20 * 0.66 + 4 * 0.3) * 13 * 1.08 + 46, plus 198 + 16 + 190
    const auto header = (20 * 0.66f + 4 * 0.3f) * 13.0f * 1.08f + 46.0f + 404.0f;
    EXPECT_EQ (result.width, (int) std::ceil (header / 8.0f) * 8);
}

TEST (LayoutEngine, BindParameterTagsTheComponent)
{
    juce::Component c;
    // A list left from an earlier binding to several parameters, which the new binding has to
    // remove.
    c.getProperties().set (zt::props::parameterIDs, juce::Array<juce::var> { "x", "y" });
    bindParameter (c, "cutoff", {});
    EXPECT_EQ (c.getProperties()[zt::props::parameterID].toString(), "cutoff");
    EXPECT_EQ (c.getProperties()[zt::props::layoutCell].toString(), "cutoff");
    EXPECT_FALSE (c.getProperties().contains (zt::props::parameterIDs));
    EXPECT_FALSE ((bool) c.getProperties()[zt::props::secondaryView]);

    // Binding again replaces the earlier cell. Without a cell of its own, as in the first call,
    // the component uses the parameter id for it.
    bindParameter (c, "ftype", "type-cell");
    EXPECT_EQ (c.getProperties()[zt::props::layoutCell].toString(), "type-cell");
}

//==============================================================================
TEST (LayoutPainting, BandDividerRunsBetweenTheBandsControls)
{
    const auto full = computeLayout (velunde::editorSpec());
    auto single = full;
    // With only one band header left there is nothing to divide, so the painter draws no line. The
    // band's tab goes too, which is why the points checked below all lie under the tabs.
    single.bandHeaders.pop_back();

    const auto render = [] (const Result& layout)
    {
        juce::Image image (juce::Image::ARGB, 872, 592, true);
        juce::Graphics g (image);
        paintLayout (layout, g, 1.0f, {});
        return image;
    };
    const auto withDivider = render (full);
    const auto without = render (single);

    // band A's knobs end at 172, band B's start at 212: the divider sits at 192, from 14 below
    // the tabs (461 + 14) to 22 above the panel's bottom (554 - 22)
    const auto differs = [&] (int x, int y) { return withDivider.getPixelAt (x, y) != without.getPixelAt (x, y); };
    // The line may fall on either side of x 192, so a change in one of the two columns is enough.
    EXPECT_TRUE (differs (191, 500) || differs (192, 500));
    EXPECT_FALSE (differs (180, 500));
    EXPECT_FALSE (differs (203, 500));
    // These two points are in line with the divider but just beyond its ends, above 475 and below
    // 532, so they must not change.
    EXPECT_FALSE (differs (192, 470));
    EXPECT_FALSE (differs (192, 536));
}

TEST (LayoutPainting, InactiveBandsAreDrawnDimmer)
{
    const auto layout = computeLayout (velunde::editorSpec());
    const auto render = [&] (std::function<bool (const BandHeader&)> active)
    {
        juce::Image image (juce::Image::ARGB, 872, 592, true);
        juce::Graphics g (image);
        paintLayout (layout, g, 1.0f, active);
        return image;
    };
    // Without a predicate every band counts as active, so this image serves as the reference for
    // both tabs.
    const auto all = render ({});
    const auto onlyA = render ([] (const BandHeader& b) { return b.id == "layer-a"; });

    const auto& a = layout.bandHeaders[0];
    const auto& b = layout.bandHeaders[1];
    const auto centre = [] (const BandHeader& h) { return h.bounds().getCentre().toInt(); };
    // The tabs are 160 wide, so a point 20 left of the centre is still well inside. Tab A is
    // active in both images and must match; tab B is inactive in the second and must not.
    EXPECT_EQ (all.getPixelAt (centre (a).x - 20, centre (a).y), onlyA.getPixelAt (centre (a).x - 20, centre (a).y));
    EXPECT_NE (all.getPixelAt (centre (b).x - 20, centre (b).y), onlyA.getPixelAt (centre (b).x - 20, centre (b).y));
}
