#include "editor/VelundeEditor.h"

#include "kit/Help.h"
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
        auto knobForEntry = std::make_unique<ambient::Knob> (p, entry.id, entry.label);
        knobForEntry->slider.getProperties().set (zt::props::knobRole, entry.role);
        zt::layout::bindParameter (*knobForEntry, entry.id, {});
        addAndMakeVisible (*knobForEntry);
        knobs.emplace_back (entry.id, std::move (knobForEntry));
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

    onFileDrop = [this] (const juce::File& file, juce::Point<int> point)
    {
        velunde.setSource (layerAt (point), file.getFullPathName());
    };
    dropHighlightArea = [this] (juce::Point<int> point)
    {
        return layout.pixelBounds (layerAt (point) == 0 ? "box-a" : "box-b", getScale());
    };

    initialiseLayout (layout);
}

VelundeEditor::~VelundeEditor()
{
    filterTypeAttachment.reset();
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
}

void VelundeEditor::paintContent (juce::Graphics& g, juce::Rectangle<int>)
{
    zt::layout::paintLayout (layout, g, getScale(), {});
}

} // namespace velunde
