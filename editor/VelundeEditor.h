#pragma once

#include "editor/VelundeLayout.h"
#include "engine/VelundeProcessor.h"
#include "framework/EditorBase.h"
#include "framework/Knob.h"
#include "kit/IconButton.h"

namespace velunde
{

/** The instrument's window: the family shell with the product's sections of knobs, the
    envelope and filter curves, the source strip and the two layer boxes. A file dropped on
    the left half goes to layer A, on the right half to layer B. */
class VelundeEditor : public ambient::EditorBase, public zt::layout::Editor, private juce::Timer
{
public:
    explicit VelundeEditor (VelundeProcessor& processor);
    ~VelundeEditor() override;

    const zt::layout::Result& layoutResult() const override { return layout; }

    void layoutContent (juce::Rectangle<int> area) override;
    void paintContent (juce::Graphics&, juce::Rectangle<int> area) override;

    ambient::Knob* knob (const juce::String& id) const;

    /** The layer a drop at this point goes to: 0 on the left half, 1 on the right. */
    int layerAt (juce::Point<int> point) const noexcept { return point.x >= getWidth() / 2 ? 1 : 0; }

    /** What the strip and the boxes show for a layer: its source, marked while loading or missing. */
    juce::String sourceText (int layer) const;

    juce::ComboBox filterType;
    zt::IconButton previousA { "a-prev" }, nextA { "a-next" }, previousB { "b-prev" }, nextB { "b-next" };
    zt::IconButton diceLayers { "dice" };
    juce::Label nameA, nameB;

private:
    void timerCallback() override;
    void setUpSourceStrip();
    void paintCurves (juce::Graphics&, float scale);
    void paintBoxes (juce::Graphics&, float scale);
    float raw (const char* id) const;

    VelundeProcessor& velunde;
    const zt::layout::Result layout;
    std::vector<std::pair<juce::String, std::unique_ptr<ambient::Knob>>> knobs;
    std::unique_ptr<juce::ComboBoxParameterAttachment> filterTypeAttachment;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (VelundeEditor)
};

} // namespace velunde
