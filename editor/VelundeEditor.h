#pragma once

#include "editor/LayerBox.h"
#include "editor/RippleView.h"
#include "editor/VelundeLayout.h"
#include "engine/VelundeProcessor.h"
#include "framework/EditorBase.h"
#include "framework/Knob.h"
#include "kit/ChoiceButtons.h"
#include "kit/SourceBar.h"
#include "kit/scope/Curve.h"

namespace velunde
{

/** The instrument's window: the family shell with the product's sections of knobs, the
    Abyss ripple view, the envelope and filter curves, the source strip with its menu and the
    two layer boxes. A file dropped on the left half goes to layer A, on the right half to B. */
class VelundeEditor : public ambient::EditorBase,
                      public zt::layout::Editor,
                      private juce::Timer
{
    // Declared first: the layout is computed before any component is made.
    VelundeProcessor& velunde;
    const zt::layout::Result layout;

public:
    explicit VelundeEditor (VelundeProcessor& processor);

    /** The factory the plug-in hands its processor. */
    static juce::AudioProcessorEditor* create (VelundeProcessor& owner) { return new VelundeEditor (owner); }
    ~VelundeEditor() override;

    const zt::layout::Result& layoutResult() const override { return layout; }

    void layoutContent (juce::Rectangle<int> area) override;
    void paintContent (juce::Graphics&, juce::Rectangle<int> area) override;

    ambient::Knob* knob (const juce::String& id) const;
    LayerBox& box (int layer) const { return *boxes[layer == 0 ? 0u : 1u]; }

    /** The layer a drop at this point goes to: 0 on the left half, 1 on the right. */
    int layerAt (juce::Point<int> point) const noexcept { return point.x >= getWidth() / 2 ? 1 : 0; }

    /** What the strip shows for a layer: its source, marked while loading or missing. */
    juce::String sourceText (int layer) const;

    /** The layer the source menu and the file chooser act on. */
    int getMenuLayer() const noexcept { return menuLayer; }

    /** The source menu of the menu layer, built from this copy of the library list. */
    juce::PopupMenu sourceMenu (const juce::StringArray& libraryFiles) const;
    /** Acts on a source-menu result; the list is the copy the menu was built from. */
    void sourceMenuChosen (int result, const juce::StringArray& libraryFiles);

    /** Opens the file chooser for the menu layer. */
    void browse();

    //==============================================================================
    zt::SourceBar sourceBar;
    RippleView ripple;
    zt::scope::Curve filterCurve, envelopeCurve;
    zt::ChoiceButtons filterType;

private:
    void timerCallback() override;
    void createKnobs();
    std::vector<juce::Component*> focusOrder();
    void installSourceBarCallbacks();
    void sourceAction (const juce::String& id);
    void showMenu();
    void makeBox (int layer);
    zt::scope::WaveSource waveSourceFor (int layer) const;
    void repaintChangedCurves();
    float raw (const char* id) const;
    float filterAt (float x) const;
    float envelopeAt (float x) const;

    int menuLayer = 0;
    std::vector<std::pair<juce::String, std::unique_ptr<ambient::Knob>>> knobs;
    std::unique_ptr<juce::FileChooser> chooser;
    std::array<std::unique_ptr<LayerBox>, 2> boxes;
    std::array<float, 7> curveInputs {};
    juce::VBlankAttachment curveWatch;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (VelundeEditor)
};

} // namespace velunde
