#include "editor/VelundeEditor.h"

#include "editor/Curves.h"
#include "kit/Fonts.h"
#include "kit/Help.h"
#include "kit/Painters.h"
#include "kit/Palette.h"
#include "kit/Properties.h"

namespace velunde
{

juce::AudioProcessorEditor* VelundeProcessor::createEditor()
{
    return new VelundeEditor (*this);
}

VelundeEditor::VelundeEditor (VelundeProcessor& p)
    : ambient::EditorBase (p), velunde (p), layout (zt::layout::computeLayout (editorSpec()))
{
    setTitles ("Tavrin", "Pluck rain");

    for (auto& entry : knobEntries())
    {
        auto k = std::make_unique<ambient::Knob> (p, entry.id, entry.label);
        k->applyStyle (zt::knobRoleMetrics (entry.role));
        k->slider.getProperties().set (zt::props::knobRole, entry.role);
        zt::layout::bindParameter (*k, entry.id, {});
        addAndMakeVisible (*k);
        knobs.emplace_back (entry.id, std::move (k));
    }

    if (auto* type = dynamic_cast<juce::AudioParameterChoice*> (p.getParameterTree().getParameter ("ftype")))
    {
        filterType.addItemList (type->choices, 1);
        filterType.setJustificationType (juce::Justification::centred);
        filterTypeAttachment = std::make_unique<juce::ComboBoxParameterAttachment> (*type, filterType);
        zt::setHelp (filterType, "Filter type", zt::lookupHelpText (p.getProduct().folderName, "ftype"));
    }
    zt::layout::bindParameter (filterType, "ftype", "ftype");
    addAndMakeVisible (filterType);

    setUpSourceStrip();

    onFileDrop = [this] (const juce::File& file, juce::Point<int> point)
    {
        velunde.setSource (layerAt (point), file.getFullPathName());
    };
    dropHighlightArea = [this] (juce::Point<int> point)
    {
        return layout.pixelBounds (layerAt (point) == 0 ? "box-a" : "box-b", getScale());
    };

    initialiseLayout (layout);
    timerCallback();
    startTimer (125);
}

VelundeEditor::~VelundeEditor()
{
    stopTimer();
    filterTypeAttachment.reset();
}

void VelundeEditor::setUpSourceStrip()
{
    const auto layerButtons = [this] (zt::IconButton& previous, zt::IconButton& next, juce::Label& name, int layer)
    {
        previous.icon = zt::IconButton::left;
        next.icon = zt::IconButton::right;
        previous.onClick = [this, layer] { velunde.stepSource (layer, -1); };
        next.onClick = [this, layer] { velunde.stepSource (layer, +1); };
        const auto letter = juce::String (layer == 0 ? "A" : "B");
        zt::setHelp (previous, "Previous source " + letter, "Step layer " + letter + " to the previous source");
        zt::setHelp (next, "Next source " + letter, "Step layer " + letter + " to the next source");
        zt::setHelp (name, "Source " + letter, "The sound layer " + letter + " plays; drop an audio file on its half of the window");
        name.setJustificationType (juce::Justification::centred);
        name.setColour (juce::Label::textColourId, zt::palette::cream);
        addAndMakeVisible (previous);
        addAndMakeVisible (next);
        addAndMakeVisible (name);
    };
    layerButtons (previousA, nextA, nameA, 0);
    layerButtons (previousB, nextB, nameB, 1);

    diceLayers.icon = zt::IconButton::dice;
    diceLayers.onClick = [this] { velunde.diceSources(); };
    zt::setHelp (diceLayers, "Random layers", "Pick new random sources for both layers");
    addAndMakeVisible (diceLayers);
}

juce::String VelundeEditor::sourceText (int layer) const
{
    const auto name = velunde.getSourceName (layer);
    if (velunde.isSourceLoading (layer))
        return name + " (loading)";
    if (velunde.isSourceMissing (layer))
        return name + " (missing)";
    return name;
}

void VelundeEditor::timerCallback()
{
    const auto a = sourceText (0), b = sourceText (1);
    if (a != nameA.getText() || b != nameB.getText())
    {
        nameA.setText (a, juce::dontSendNotification);
        nameB.setText (b, juce::dontSendNotification);
        repaint();
    }
}

ambient::Knob* VelundeEditor::knob (const juce::String& id) const
{
    for (auto& [knobId, k] : knobs)
        if (knobId == id)
            return k.get();
    return nullptr;
}

void VelundeEditor::layoutContent (juce::Rectangle<int>)
{
    const auto s = getScale();
    for (auto& [id, k] : knobs)
        layout.placeComponent (*k, id, s);
    layout.placeComponent (filterType, "ftype", s);

    for (auto* c : std::initializer_list<juce::Component*> { &previousA, &nextA, &previousB, &nextB, &diceLayers })
        layout.placeComponent (*c, c->getName(), s);
    layout.placeComponent (nameA, "a-name", s);
    layout.placeComponent (nameB, "b-name", s);
    nameA.setFont (zt::uiMediumFont (12.5f * s));
    nameB.setFont (zt::uiMediumFont (12.5f * s));
}

float VelundeEditor::raw (const char* id) const
{
    const auto* value = velunde.getParameterTree().getRawParameterValue (id);
    return value != nullptr ? value->load() : 0.0f;
}

void VelundeEditor::paintContent (juce::Graphics& g, juce::Rectangle<int>)
{
    const auto s = getScale();

    if (const auto* strip = layout.find ("$source"))
        zt::drawPanel (g, strip->bounds() * s, {}, s);

    zt::layout::paintLayout (layout, g, s, {});

    for (auto [id, letter, colour] : { std::tuple { "a-badge", "A", 0 }, std::tuple { "b-badge", "B", 1 } })
        if (const auto* badge = layout.find (id))
            zt::drawBandTab (g, badge->bounds() * s, 5.0f * s, zt::sectionColour (colour), true, letter,
                             zt::uiMediumFont (12.0f * s), s);

    paintCurves (g, s);
    paintBoxes (g, s);
}

void VelundeEditor::paintCurves (juce::Graphics& g, float s)
{
    const auto curve = [&g, s] (juce::Rectangle<float> area, juce::Colour colour, auto&& level)
    {
        zt::drawScreenWell (g, area, s);
        const auto inner = area.reduced (8.0f * s, 6.0f * s);
        juce::Path path;
        constexpr int steps = 96;
        for (int i = 0; i <= steps; ++i)
        {
            const auto x = (float) i / (float) steps;
            const juce::Point<float> point { inner.getX() + x * inner.getWidth(), inner.getBottom() - level (x) * inner.getHeight() };
            if (i == 0)
                path.startNewSubPath (point);
            else
                path.lineTo (point);
        }
        g.setColour (colour);
        g.strokePath (path, juce::PathStrokeType (juce::jmax (1.4f * s, 1.0f), juce::PathStrokeType::curved));
    };

    if (const auto* area = layout.find ("envelope-curve"))
    {
        const auto a = raw ("attack"), d = raw ("decay"), sus = raw ("sustain") / 100.0f, r = raw ("release");
        curve (area->bounds() * s, zt::sectionColour (1), [=] (float x) { return envelopeLevel (x, a, d, sus, r); });
    }

    if (const auto* area = layout.find ("filter-curve"))
    {
        const auto cutoff = raw ("cutoff"), reso = raw ("reso");
        const auto type = juce::roundToInt (raw ("ftype"));
        curve (area->bounds() * s, zt::sectionColour (2), [=] (float x) { return filterResponse (x, cutoff, reso, type); });
    }

    if (const auto* area = layout.find ("activity"))
        zt::drawScreenWell (g, area->bounds() * s, s);
}

void VelundeEditor::paintBoxes (juce::Graphics& g, float s)
{
    for (int layer = 0; layer < 2; ++layer)
    {
        const auto* box = layout.find (layer == 0 ? "box-a" : "box-b");
        if (box == nullptr)
            continue;

        const auto area = box->bounds() * s;
        zt::drawScreenWell (g, area, s);

        auto text = area.reduced (14.0f * s, 10.0f * s);
        g.setFont (zt::uiMediumFont (13.0f * s));
        g.setColour (zt::sectionColour (layer).brighter (0.35f));
        g.drawText ((layer == 0 ? "A  " : "B  ") + sourceText (layer), text.removeFromTop (18.0f * s),
                    juce::Justification::centredLeft, true);

        g.setFont (zt::uiFont (12.0f * s));
        g.setColour (zt::palette::helpGrey);
        g.drawText ("Drop audio here", text, juce::Justification::centred, true);
    }
}

} // namespace velunde
