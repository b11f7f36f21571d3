#pragma once

#include "engine/VelundeProcessor.h"
#include "kit/Picture.h"
#include "kit/SampleBox.h"

namespace velunde
{

/** The sample box of one layer: the layer's waveform and name, with dice and empty buttons;
    it takes dropped audio files. It repaints only when the layer's data or name changes. */
class LayerBox : public zt::SampleBox
{
public:
    LayerBox (VelundeProcessor& processor, int layer, zt::scope::WaveSource source, Actions actions,
              juce::Colour colour, juce::String placeholder);

    void paint (juce::Graphics&) override;

    const juce::String& getShownName() const noexcept { return shownName; }

    /** One animation step; public so that tests and benchmarks can drive the clock. */
    void step (double dt) { advance (dt); }

protected:
    void advance (double dt) override;

private:
    /** What the box's picture shows; the drop outline is drawn over it. */
    struct Inputs
    {
        float unit = 0.0f;
        juce::Colour colour;
        juce::String name, placeholder;
        std::weak_ptr<const ambient::SampleData> data;

        bool operator== (const Inputs&) const;
    };

    void paintBox (juce::Graphics&, const Inputs&, const ambient::SampleData*) const;
    void paintPeaks (juce::Graphics&, const ambient::SampleData&, juce::Rectangle<float> area, float u) const;

    VelundeProcessor& processor;
    const int layer;
    const std::function<juce::String()> nameOf;
    const ambient::SampleData* shownData = nullptr;
    juce::String shownName;
    zt::Picture<Inputs> picture;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (LayerBox)
};

} // namespace velunde
