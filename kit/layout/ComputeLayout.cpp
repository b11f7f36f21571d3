/*
 * Turns an editor description into positions for its controls, captions and sections, in design
 * units. Sizes are first measured from the leaves up and written into the nodes, then the total is
 * rounded up to a multiple of 8, and last the nodes are placed from the top down with spare room
 * shared out on the way. Placement reads the measured sizes, so measuring must come first.
 * Everything is appended to one result, and a section finds its own items by their position in
 * that list.
 */
#include "kit/layout/Layout.h"
#include "kit/layout/SpareShare.h"

#include "kit/Fonts.h"

#include <cmath>

namespace zt::layout
{

Node::Node (juce::String sectionId, juce::String sectionTitle, std::vector<Row> sectionRows, juce::String viewId)
    : kind (section), id (std::move (sectionId)), title (std::move (sectionTitle)), view (std::move (viewId)),
      rows (std::move (sectionRows))
{
}

Node::Node (int groupKind, std::vector<Node> groupChildren)
    : kind (groupKind), children (std::move (groupChildren))
{
}

// Being in a band matters only for small rows, which shrink from 76 to 60. Strips and unknown
// classes get 40.
float rowHeight (int sizeClass, bool inBand) noexcept
{
    switch (sizeClass)
    {
        case large:  return 104.0f;
        case medium: return 90.0f;
        case small:  return inBand ? 60.0f : 76.0f;
        default:     return 40.0f;
    }
}

float columnWidth (int sizeClass) noexcept
{
    switch (sizeClass)
    {
        case large: return 112.0f;
        case small: return 64.0f;
        default:    return 84.0f;
    }
}

namespace
{

constexpr float gap = 8.0f;
constexpr float titleStrip = 24.0f;
constexpr float viewHeight = 48.0f;
constexpr float bandTabStrip = 20.0f;
// Going over this limit only adds a warning; the layout stays as it is.
constexpr float maxSectionSlack = 48.0f;

float rowWidth (const Row& row)
{
    int spans = 0;
    for (auto& item : row.items)
        spans += item.span;
    // Spans of 2, 1 and 1 in medium columns make 4 * 84 = 336.
    return (float) spans * columnWidth (row.columns);
}

float sectionTop (const Node& node)
{
    // The 36 is the 24 unit title strip plus 12 left free below the last row, because
    // layoutSection starts the rows right after the strip.
    return node.view.isNotEmpty() ? 36.0f + viewHeight : 36.0f;
}

void measureNode (Node& node)
{
    // Sizes add up along the group's direction and the largest child counts across it. Two
    // children of 200 by 120 and 300 by 150 side by side give 508 by 150, gap included.
    if (node.kind == Node::horizontal || node.kind == Node::vertical)
    {
        const auto gaps = gap * (float) juce::jmax ((int) node.children.size() - 1, 0);
        float along = 0.0f, across = 0.0f;
        for (auto& child : node.children)
        {
            measureNode (child);
            along += node.kind == Node::horizontal ? child.width : child.height;
            across = juce::jmax (across, node.kind == Node::horizontal ? child.height : child.width);
        }
        node.width  = node.kind == Node::horizontal ? gaps + along : across;
        node.height = node.kind == Node::horizontal ? across : gaps + along;
        return;
    }

    node.height = sectionTop (node);

    if (node.bands.empty())
    {
        float widest = 0.0f;
        for (auto& row : node.rows)
        {
            node.height += rowHeight (row.kind, false);
            widest = juce::jmax (widest, rowWidth (row));
        }
        // Twelve units of margin on each side.
        node.width = widest + 24.0f;
        return;
    }

    // All bands get the width of the widest row in any of them. Four bands whose widest row is two
    // medium columns need 4 * 168 + 24 = 696.
    node.bandWidth = 0.0f;
    for (auto& band : node.bands)
        for (auto& row : band.rows)
            node.bandWidth = juce::jmax (node.bandWidth, rowWidth (row));

    node.width = node.bandWidth * (float) node.bands.size() + 24.0f;
    node.height += bandTabStrip;
    // Only the first band's rows count towards the height, so the other bands must not have taller
    // rows in total if they are to fit.
    for (auto& row : node.bands.front().rows)
        node.height += rowHeight (row.kind, true);
}

// One flexible node anywhere below makes the whole branch count as flexible, so spare width can
// travel down to it.
bool containsFlex (const Node& node)
{
    if (node.flex)
        return true;
    for (auto& child : node.children)
        if (containsFlex (child))
            return true;
    return false;
}

float titleWidthEstimate (const juce::String& title)
{
    // Estimated from per-character weights so the design size never depends on installed fonts.
    double units = 0.0;
    for (auto c : title.toUpperCase())
    {
        if ((c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'))
            units += 0.66;
        else if (juce::String (" il.,:;'|!").containsChar (c))
            units += 0.3;
        else
            units += 0.54;
    }
    // Weights are scaled to a 13 unit font with 8 % extra, plus 46 of fixed room. "LFO 1" adds up
    // to 2.94 and gives about 87.
    return (float) (units * 13.0 * 1.08 + 12.0 + 6.0 + 28.0);
}

float headerTextWidth (const juce::String& text)
{
    // This measures with the real font, unlike the title estimate. It only feeds the placing of
    // header controls, so a different font moves those but not the design size.
    return uiFont (10.5f).getStringWidthFloat (text);
}

void place (Result& result, const juce::String& id, juce::Rectangle<float> r, int widget,
            int sizeClass = strip, int colour = -1)
{
    result.placements.push_back ({ id, r.getX(), r.getY(), r.getWidth(), r.getHeight(), sizeClass, widget, colour });
}

float controlHeight (int widget)
{
    return widget == nameButton ? 26.0f : 24.0f;
}

void layoutRow (Result& result, const Row& row, float x, float y, float width, bool inBand, int colour)
{
    int spans = 0;
    for (auto& item : row.items)
        spans += item.span;

    const auto col = columnWidth (row.columns);
    // Room beyond the columns' own width. Four medium spans in 400 units leave 64: a strip widens
    // each span by 16, while any other row keeps its cells and starts 32 further in.
    const auto slack = width - (float) spans * col;
    const auto isStrip = row.kind == strip;
    const auto rh = rowHeight (row.kind, inBand);
    auto cellX = isStrip ? x : x + slack / 2.0f;

    for (auto& item : row.items)
    {
        auto cw = (float) item.span * col;
        // The test on spans prevents a division by zero when all spans are 0.
        if (isStrip && spans > 0)
            cw += (float) item.span * slack / (float) spans;

        juce::Rectangle<float> control;

        if (item.widget == knob || item.widget == fullCell)
        {
            control = { cellX, y, cw, rh };
        }
        else
        {
            const auto ch = controlHeight (item.widget);
            auto cy = y + (rh - ch) / 2.0f;

            if (item.alignToKnob)
            {
                // The height of the knob in a neighbouring cell and its offset from the row top,
                // so the control is centred on the knob and not on the row. In a large row a 24
                // unit control starts at 4 + 30 - 12 = 22.
                const auto zone = row.kind == large ? 60.0f : (row.kind == small ? 34.0f : 46.0f);
                const auto top  = row.kind == large ? 4.0f : (row.kind == small ? 3.0f : 4.0f);
                cy = y + top + zone / 2.0f - ch / 2.0f;
            }
            else if (item.label.isNotEmpty())
            {
                // A labelled control sits on the bottom of the row to leave room for its caption:
                // in a 40 unit strip the control starts at 16 and the caption at 2.
                cy = y + rh - ch;
            }

            control = { cellX + 4.0f, cy, cw - 8.0f, ch };
        }

        if (item.label.isNotEmpty())
        {
            auto captionY = control.getY() - 14.0f;
            // A caption that would start above the row moves below the knob zone. In a small row a
            // 24 unit control starts at 8, its caption would start at -6, and so it goes to 3 + 34
            // + 3 = 40.
            if (item.alignToKnob && captionY < y)
                captionY = y + (row.kind == large ? 67.0f : (row.kind == small ? 40.0f : 53.0f));
            result.captions.push_back ({ item.label, cellX, captionY, cw, 14.0f });
        }

        place (result, item.id, control, item.widget, row.kind, colour);
        cellX += cw;
    }
}

void layoutSectionHeader (Result& result, const Node& node, juce::Rectangle<float> bounds, SectionCell& cell)
{
    // The header fills from the right edge leftwards, with r as the left end of what is already
    // taken.
    auto r = bounds.getRight() - 12.0f;
    const auto top = bounds.getY() + 3.0f;

    if (node.dice)
    {
        r -= 18.0f;
        // The id is kept in the cell so that layoutSection can leave the dice out of the section's
        // items.
        cell.diceId = node.id + "$dice";
        place (result, cell.diceId, { r, top, 18.0f, 18.0f }, iconButton);
        r -= 4.0f;
    }

    if (node.headerChoice.has_value())
    {
        float s = 0.0f;
        for (auto& text : node.headerChoice->choices)
            s += juce::jmax (headerTextWidth (text) + 24.0f, 16.0f);
        r -= s;
        place (result, node.headerChoice->id, { r, top, s, 20.0f }, toggle);
        r -= 3.0f;
    }

    // Walked backwards because placing runs right to left, so the buttons read in their listed
    // order.
    for (auto b = node.headerButtons.rbegin(); b != node.headerButtons.rend(); ++b)
    {
        const auto w = headerTextWidth (b->text) + 14.0f;
        r -= w;
        place (result, b->id, { r, top, w, 20.0f }, b->latching ? toggle : iconButton);
        r -= 3.0f;
    }
}

void layoutBands (Result& result, const Node& node, juce::Rectangle<float> bounds, float top, float d)
{
    // Taken from the real bounds and not from the measured bandWidth, since the section may have
    // been widened.
    const auto bandWidth = (bounds.getWidth() - 24.0f) / (float) node.bands.size();

    for (size_t j = 0; j < node.bands.size(); ++j)
    {
        auto& band = node.bands[j];
        const auto bx = bounds.getX() + 12.0f + (float) j * bandWidth;
        // A band without a colour of its own uses its index.
        const auto colour = band.colour >= 0 ? band.colour : (int) j;

        float extrasWidth = 0.0f;
        for (auto& extra : band.extras)
            extrasWidth += (float) extra.size + 2.0f;

        // The tab takes what the extra buttons leave, with 4 units free at each side. A band of
        // 168 with one 16 unit extra leaves 168 - 8 - 18 = 142.
        const auto t = bandWidth - 8.0f - extrasWidth;
        place (result, band.id, { bx + 4.0f, top + 2.0f, t, 16.0f }, badge);
        result.bandHeaders.push_back ({ band.id, band.title, bx + 4.0f, top + 2.0f, t, 16.0f, colour, band.rounded });

        auto ex = bx + 4.0f + t + 2.0f;
        for (auto& extra : band.extras)
        {
            const auto size = (float) extra.size;
            place (result, extra.id, { ex, top + (20.0f - size) / 2.0f, size, size }, iconButton);
            ex += size + 2.0f;
        }

        auto rowTop = top + bandTabStrip;
        for (auto& row : band.rows)
        {
            // Each row's share d is split half above and half below it, which keeps the row
            // centred in its space.
            layoutRow (result, row, bx, rowTop + d / 2.0f, bandWidth, true, colour);
            rowTop += rowHeight (row.kind, true) + d;
        }
    }
}

void layoutSection (Result& result, const Node& node, juce::Rectangle<float> bounds)
{
    // Marks where this section's placements begin; everything appended after it belongs to this
    // section.
    const auto firstPlacement = result.placements.size();
    SectionCell cell { node.id, node.title, bounds.getX(), bounds.getY(), bounds.getWidth(), bounds.getHeight(),
                       node.height, {}, {} };

    const auto slack = bounds.getHeight() - node.height;
    // The small tolerance keeps float rounding from raising the warning.
    if (slack > maxSectionSlack + 0.01f)
        result.warnings.add (node.id + ": vertical slack >" + "48");

    const auto& rows = node.bands.empty() ? node.rows : node.bands.front().rows;
    // Spare height is divided evenly over the rows: 24 units over 3 rows give each 8. Negative
    // slack counts as none, and a section without rows avoids the division.
    const auto d = rows.empty() ? 0.0f : juce::jmax (slack, 0.0f) / (float) rows.size();

    auto top = bounds.getY() + titleStrip;
    if (node.view.isNotEmpty())
    {
        place (result, node.view, { bounds.getX() + 12.0f, top, bounds.getWidth() - 24.0f, viewHeight }, area);
        top += viewHeight;
    }

    if (node.bands.empty())
    {
        for (auto& row : node.rows)
        {
            layoutRow (result, row, bounds.getX() + 12.0f, top + d / 2.0f, bounds.getWidth() - 24.0f, false, -1);
            top += rowHeight (row.kind, false) + d;
        }
    }
    else
    {
        layoutBands (result, node, bounds, top, d);
    }

    // Must run before the ids are collected below, because it adds the header items and sets the
    // dice id.
    layoutSectionHeader (result, node, bounds, cell);

    for (auto i = firstPlacement; i < result.placements.size(); ++i)
        if (result.placements[i].id != cell.diceId || cell.diceId.isEmpty())
            cell.itemIds.add (result.placements[i].id);

    result.cells.push_back (std::move (cell));
}

void layoutNode (Result& result, const Node& node, juce::Rectangle<float> bounds)
{
    if (node.kind == Node::section)
    {
        layoutSection (result, node, bounds);
        return;
    }

    const auto horizontal = node.kind == Node::horizontal;
    bool anyFlex = false;
    for (auto& child : node.children)
        anyFlex = anyFlex || containsFlex (child);

    std::vector<float> weights;
    for (auto& child : node.children)
    {
        // Side by side, only flexible branches are eligible when there are any, weighted by width.
        // In a vertical group flex plays no part and all children weigh the same.
        const auto eligible = ! horizontal || ! anyFlex || containsFlex (child);
        weights.push_back (eligible ? (horizontal ? child.width : 1.0f) : 0.0f);
    }

    // Measured width and height already include the gaps, so this is purely what the parent gave
    // on top.
    const auto spare = horizontal ? bounds.getWidth() - node.width : bounds.getHeight() - node.height;
    const auto shares = shareSpare (spare, weights);

    auto x = bounds.getX();
    auto y = bounds.getY();
    for (size_t i = 0; i < node.children.size(); ++i)
    {
        auto& child = node.children[i];
        if (horizontal)
        {
            const auto w = child.width + shares[i];
            // Children of a horizontal group all receive its full height, so shorter ones end up
            // with vertical slack.
            layoutNode (result, child, { x, bounds.getY(), w, bounds.getHeight() });
            x += w + gap;
        }
        else
        {
            const auto h = child.height + shares[i];
            layoutNode (result, child, { bounds.getX(), y, bounds.getWidth(), h });
            y += h + gap;
        }
    }
}

void layoutSourceStrip (Result& result, const EditorSpec& spec)
{
    const auto width = (float) result.width;
    place (result, "$source", { 12.0f, 48.0f, width - 24.0f, 40.0f }, area);

    const auto n = (int) spec.sourceItems.size();
    // Needs at least one item, which holds because computeLayout calls this only when the source
    // width is not 0.
    float fixed = 4.0f * (float) (n - 1);
    int flexCount = 0;
    for (auto& item : spec.sourceItems)
    {
        if (item.width > 0.0f)
            fixed += item.width;
        else
            ++flexCount;
    }

    // The 12 unit outer margin plus 8 inside the strip. These insets, the gaps of 4 and the
    // flexible width match SourceBar::resized, so a change in one needs the same change in the
    // other.
    auto x = 20.0f;
    for (auto& item : spec.sourceItems)
    {
        const auto w = item.width > 0.0f ? item.width
                                         : (width - 24.0f - 16.0f - fixed) / (float) juce::jmax (flexCount, 1);
        const auto h = item.kind == badge ? 16.0f : 24.0f;
        if (item.kind != spacer)
            place (result, item.id, { x, 48.0f + (40.0f - h) / 2.0f, w, h }, item.kind);
        x += w + 4.0f;
    }
}

float layoutWorkArea (Result& result, const EditorSpec& spec, float y, float slack)
{
    // The work area takes up all the height gained by rounding the editor's total.
    const auto h = (float) spec.workHeight + slack;
    const auto w = (float) result.width - 24.0f;
    place (result, "$work", { 12.0f, y, w, h }, area);

    float fixed = gap * (float) juce::jmax ((int) spec.workItems.size() - 1, 0);
    int flexCount = 0;
    for (auto& item : spec.workItems)
    {
        // A square item is as wide as the area is high, slack included, so it must be counted with
        // h here too.
        if (item.square)
            fixed += h;
        else if (item.width > 0.0f)
            fixed += item.width;
        else
            ++flexCount;
    }

    auto x = 12.0f;
    for (auto& item : spec.workItems)
    {
        const auto iw = item.square ? h : (item.width > 0.0f ? item.width : (w - fixed) / (float) juce::jmax (flexCount, 1));
        place (result, item.id, { x, y, iw, h }, area);

        if (item.slots >= 1)
        {
            // Slots divide the height with gaps of 4 between them: 100 units and 2 slots give 48
            // each, the second starting at 52. Their ids are the item's id with "/0", "/1" and so
            // on.
            const auto q = (h - 4.0f * (float) (item.slots - 1)) / (float) item.slots;
            for (int j = 0; j < item.slots; ++j)
                place (result, item.id + "/" + juce::String (j), { x, y + (float) j * (q + 4.0f), iw, q }, area);
        }
        x += iw + gap;
    }

    if (w < fixed)
        result.warnings.add ("Workspace narrower than its fixed parts");

    return y + h + gap;
}

void checkBandBalance (Result& result, const std::vector<Node>& nodes)
{
    for (auto& node : nodes)
    {
        // Looks at top-level horizontal groups only, and needs the measured heights. A child more
        // than 48 shorter than its group is reported.
        if (node.kind != Node::horizontal)
            continue;
        for (auto& child : node.children)
            if (child.height < node.height - 48.0f)
                result.warnings.add ("Unbalanced band: " + child.id + " " + juce::String ((double) child.height)
                                     + " of " + juce::String ((double) node.height));
    }
}

} // namespace

// The description is taken by value because measuring writes sizes into its nodes.
Result computeLayout (EditorSpec spec)
{
    if (! spec.sourceItems.empty())
    {
        // The narrowest usable strip: 16 for the insets, 4 per gap, and the minimum width of each
        // flexible item. Widths 50 and 100 with a flexible minimum of 60 give 16 + 8 + 210 = 234.
        double sum = 16.0 + 4.0 * (double) (spec.sourceItems.size() - 1);
        for (auto& item : spec.sourceItems)
            sum += item.width > 0.0f ? (double) item.width : (double) item.minWidth;
        spec.sourceWidth = (int) std::ceil (sum);
    }
    else
    {
        spec.sourceWidth = 0;
    }

    Result result;
    float heights = 0.0f, widest = 0.0f;
    for (auto& node : spec.nodes)
    {
        measureNode (node);
        heights += node.height;
        widest = juce::jmax (widest, node.width);
    }

    checkBandBalance (result, spec.nodes);

    const auto headerMinimum = (spec.headerLeftExtra ? 198.0f : 120.0f) + titleWidthEstimate (spec.title)
                             + 8.0f + 8.0f + (spec.headerRightExtra ? 190.0f : 40.0f);
    // The largest of three needs wins: the header, the widest node and the source strip, the last
    // two with 12 units of margin on each side.
    const auto minimum = juce::jmax (headerMinimum, widest + 24.0f, (float) spec.sourceWidth + 24.0f);
    result.width = (int) std::ceil (minimum / 8.0f) * 8;

    // The 86 is the 48 above the content, where y starts below, plus 38 under it. The added terms
    // must match how far y advances for the source strip and the work area.
    const auto raw = gap * (float) juce::jmax ((int) spec.nodes.size() - 1, 0) + heights + 86.0f
                   + (spec.sourceWidth != 0 ? 48.0f : 0.0f)
                   + (spec.workHeight != 0 ? (float) spec.workHeight + gap : 0.0f);
    result.height = (int) std::ceil (raw / 8.0f) * 8;
    // At least 0 and below 8: a raw height of 530 becomes 536 and leaves 6.
    const auto slack = (float) result.height - raw;

    auto y = 48.0f;
    if (spec.sourceWidth != 0)
    {
        layoutSourceStrip (result, spec);
        // The strip ends at 88, and a gap of 8 follows.
        y = 96.0f;
    }

    if (spec.workHeight != 0)
        y = layoutWorkArea (result, spec, y, slack);

    for (size_t i = 0; i < spec.nodes.size(); ++i)
    {
        auto& node = spec.nodes[i];
        // Without a work area the first node takes the rounding slack, so it is never handed out
        // twice.
        const auto extra = (i == 0 && spec.workHeight == 0) ? slack : 0.0f;
        const auto h = node.height + extra;
        layoutNode (result, node, { 12.0f, y, (float) result.width - 24.0f, h });
        y += h + gap;
    }

    return result;
}

} // namespace zt::layout
