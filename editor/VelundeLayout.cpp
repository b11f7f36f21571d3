/*
 * Describes the editor window as data: which sections, knob rows, source strip items and layer
 * boxes exist, and how they nest. Small builder functions each return one section, and
 * editorSpec() assembles them into a single tree together with the strip and the two boxes.
 * knobEntries() is a separate flat table that repeats the knob ids with captions and size roles,
 * so the two must be kept in step by hand.
 */
#include "editor/VelundeLayout.h"

namespace velunde
{

using namespace zt::layout;

namespace
{

Row knobRow (int size, std::initializer_list<const char*> ids)
{
    Row row { size, {}, size };
    for (auto* id : ids)
        row.items.push_back ({ id });
    return row;
}

Node abyss()
{
    return { "abyss-section", "Abyss", { knobRow (large, { "abyss", "size", "mix" }) }, "activity" };
}

Node layers()
{
    // Filled step by step because bands and flex are set after construction. The bands carry 0 for
    // A and 1 for B, the same numbering as the layer boxes.
    Node node { "layers", "Layers", {} };
    node.bands.push_back ({ "layer-a", "A", { knobRow (small, { "l1vol", "l1pan" }) }, 0, {}, false });
    node.bands.push_back ({ "layer-b", "B", { knobRow (small, { "l2vol", "l2pan" }) }, 1, {}, false });
    node.flex = true;
    return node;
}

Node envelope()
{
    return { "envelope", "Envelope", { knobRow (small, { "attack", "decay", "sustain", "release" }) }, "envelope-curve" };
}

Node filter()
{
    auto row = knobRow (small, { "cutoff", "reso" });
    // A choice, not a knob, so it has no entry in knobEntries().
    row.items.push_back ({ "ftype", 2, choice, "Type" });
    return { "filter-section", "Filter", { row }, "filter-curve" };
}

Node play()
{
    return { "play", "Play", { knobRow (medium, { "velsens", "tune" }), knobRow (medium, { "width" }) } };
}

Node output()
{
    return { "output-section", "Output", { knobRow (medium, { "volume" }) } };
}

std::vector<SourceItem> sourceItems()
{
    // A and B use the same widths: 22 + 24 + 176 + 24 = 246 per layer.
    return {
        { "a-badge", "A", badge, 22.0f, 0, {}, 0 },
        { "a-prev", "<", stepButton, 24.0f, 60, {}, -1 },
        { "a-name", "Source", nameButton, 176.0f, 60, {}, -1 },
        { "a-next", ">", stepButton, 24.0f, 60, {}, -1 },
        { "source-gap", {}, spacer, 162.0f, 60, {}, -1 },
        { "b-badge", "B", badge, 22.0f, 0, {}, 1 },
        { "b-prev", "<", stepButton, 24.0f, 60, {}, -1 },
        { "b-name", "Source", nameButton, 176.0f, 60, {}, -1 },
        { "b-next", ">", stepButton, 24.0f, 60, {}, -1 },
        { "source-flex", {}, spacer, 0.0f, 8, {}, -1 },
        { "dice", "Random layers", iconButton, 96.0f, 60, {}, -1 },
    };
}

} // namespace

EditorSpec editorSpec()
{
    EditorSpec spec;
    spec.title = "Tavrin";
    spec.headerLeftExtra = true;
    spec.headerRightExtra = true;
    spec.workHeight = 96;
    spec.sourceItems = sourceItems();
    spec.workItems = { { 0, "box-a", 0.0f, false, 0 }, { 1, "box-b", 0.0f, false, 0 } };
    spec.nodes.push_back (Node::row ({ Node::row ({ Node::column ({ abyss(), layers() }),
                                                    Node::column ({ envelope(), filter() }) }),
                                       Node::column ({ play(), output() }) }));
    return spec;
}

const std::vector<KnobEntry>& knobEntries()
{
    // Built once on the first call, so the returned reference stays valid. Roles follow the row
    // sizes: "cutoff" is 2 here and sits in a small row.
    static const std::vector<KnobEntry> entries {
        { "abyss", "Amount", 0 }, { "size", "Size", 0 }, { "mix", "Mix", 0 },
        { "cutoff", "Cutoff", 2 }, { "reso", "Reso", 2 },
        { "l1vol", "Volume", 2 }, { "l1pan", "Pan", 2 }, { "l2vol", "Volume", 2 }, { "l2pan", "Pan", 2 },
        { "attack", "", 2 }, { "decay", "", 2 }, { "sustain", "", 2 }, { "release", "", 2 },
        { "velsens", "Velocity", 1 }, { "tune", "", 1 }, { "width", "", 1 }, { "volume", "", 1 },
    };
    return entries;
}

} // namespace velunde
