#pragma once

#include <juce_gui_basics/juce_gui_basics.h>
#include <functional>
#include <optional>
#include <vector>

/** The declarative layout engine: an editor describes its sections once and gets back the
    design size and every rectangle, so no component is ever measured. */
namespace zt::layout
{

/** Size classes: a row's height class and its column-width class. */
enum Size : int
{
    large = 0,
    medium = 1,
    small = 2,
    strip = 3
};

/** Widget kinds: how tall a control is inside its cell. */
enum Widget : int
{
    knob = 0,
    nameButton = 1,
    iconButton = 3,
    area = 4,
    choice = 5,
    badge = 7,
    stepButton = 8,
    toggle = 9,
    spacer = 11,
    fullCell = 12
};

/** Height of a row of the class; rows inside a band have a lower small row. */
float rowHeight (int sizeClass, bool inBand) noexcept;

/** Width of one column of the class. */
float columnWidth (int sizeClass) noexcept;

struct RowItem
{
    RowItem (juce::String itemId, int itemSpan = 1, int itemWidget = knob, juce::String caption = {}, bool align = false)
        : id (std::move (itemId)), span (itemSpan), widget (itemWidget), label (std::move (caption)), alignToKnob (align) {}

    juce::String id;
    int span = 1;
    int widget = knob;
    juce::String label;
    bool alignToKnob = false;
};

struct Row
{
    int kind = medium;
    std::vector<RowItem> items;
    int columns = medium;
};

struct BandExtra
{
    juce::String id;
    int size = 0;
};

struct Band
{
    juce::String id;
    juce::String title;
    std::vector<Row> rows;
    int colour = -1;
    std::vector<BandExtra> extras;
    bool rounded = false;
};

struct HeaderChoice
{
    juce::String id;
    juce::StringArray choices;
    int tag = 0, secondTag = 0;
};

struct HeaderButton
{
    juce::String id;
    juce::String text;
    bool latching = false;
};

struct Node
{
    enum Kind : int { section = 0, horizontal = 1, vertical = 2 };

    Node (juce::String sectionId, juce::String sectionTitle, std::vector<Row> sectionRows, juce::String viewId = {});
    Node (int groupKind, std::vector<Node> groupChildren);

    static Node row (std::vector<Node> children)    { return { horizontal, std::move (children) }; }
    static Node column (std::vector<Node> children) { return { vertical, std::move (children) }; }

    int kind = section;
    juce::String id, title, view;
    std::vector<Row> rows;
    std::vector<Band> bands;
    std::vector<HeaderButton> headerButtons;
    bool flex = false;
    bool dice = true;
    float width = 0.0f, height = 0.0f, bandWidth = 0.0f;
    std::optional<HeaderChoice> headerChoice;
    std::vector<Node> children;
};

struct SourceItem
{
    juce::String id;
    juce::String text;
    int kind = nameButton;
    float width = 0.0f;
    int minWidth = 0;
    juce::StringArray options;
    int colour = -1;
};

struct WorkItem
{
    int tag = 0;
    juce::String id;
    float width = 0.0f;
    bool square = false;
    int slots = 0;
};

struct EditorSpec
{
    juce::String title;
    std::vector<Node> nodes;
    bool headerLeftExtra = false, headerRightExtra = false;
    int sourceWidth = 0;
    int workHeight = 0;
    std::vector<SourceItem> sourceItems;
    std::vector<WorkItem> workItems;
};

struct SectionCell
{
    juce::String id, title;
    float x = 0.0f, y = 0.0f, w = 0.0f, h = 0.0f;
    float naturalHeight = 0.0f;
    juce::StringArray itemIds;
    juce::String diceId;

    juce::Rectangle<float> bounds() const noexcept { return { x, y, w, h }; }
};

struct Placement
{
    juce::String id;
    float x = 0.0f, y = 0.0f, w = 0.0f, h = 0.0f;
    int sizeClass = strip;
    int widget = area;
    int colour = -1;

    juce::Rectangle<float> bounds() const noexcept { return { x, y, w, h }; }
};

struct BandHeader
{
    juce::String id, title;
    float x = 0.0f, y = 0.0f, w = 0.0f, h = 16.0f;
    int colour = 0;
    bool rounded = false;

    juce::Rectangle<float> bounds() const noexcept { return { x, y, w, h }; }
};

struct Caption
{
    juce::String text;
    float x = 0.0f, y = 0.0f, w = 0.0f, h = 14.0f;

    juce::Rectangle<float> bounds() const noexcept { return { x, y, w, h }; }
};

struct Result
{
    int width = 0, height = 0;
    std::vector<SectionCell> cells;
    std::vector<Placement> placements;
    juce::StringArray warnings;
    std::vector<BandHeader> bandHeaders;
    std::vector<Caption> captions;

    /** The first placement with the id, or nullptr. */
    const Placement* find (const juce::String& id) const;

    /** The first placement with the id in pixels at the scale; touching design cells stay
        touching. Empty when the id has no placement. */
    juce::Rectangle<int> pixelBounds (const juce::String& id, float scale) const;

    /** Moves a component to its cell and hands a band's accent to the knob in it. */
    void placeComponent (juce::Component& c, const juce::String& id, float scale) const;
};

/** Measures and places the whole description; never fails, problems become warnings. */
Result computeLayout (EditorSpec spec);

/** Tags a component that edits one parameter, placed at cellID (the parameter's own id when empty). */
void bindParameter (juce::Component& c, const juce::String& parameterID, const juce::String& cellID);

/** Panels, titles, band dividers, band tabs and captions; an empty isBandActive means all active. */
void paintLayout (const Result& layout, juce::Graphics& g, float scale,
                  const std::function<bool (const BandHeader&)>& isBandActive);

/** Implemented by editors that keep a layout. */
class Editor
{
public:
    virtual ~Editor() = default;
    virtual const Result& layoutResult() const = 0;
};

/** Implemented by controls that show parameters without being a slider. */
class ParameterView
{
public:
    virtual ~ParameterView() = default;
    virtual std::optional<int> shownValue (const juce::String& parameterID) const = 0;
};

} // namespace zt::layout
