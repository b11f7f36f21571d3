#pragma once

#include "engine/VelundeProcessor.h"
#include "kit/EllipseStroke.h"
#include "kit/scope/Trace.h"

namespace velunde
{

/** The Abyss's activity display: a water surface across the keyboard. Each note falls in at
    its pitch and spreads as rings over the Abyss decay, brighter for harder notes; the depth
    glows with the real output; held notes are lit points on the surface. It is the only
    reader of the processor's note events and output peaks. */
class RippleView : public zt::scope::Trace
{
public:
    static constexpr int maxDrops = 64;
    static constexpr int lowestNote = 24, highestNote = 96;

    struct Drop
    {
        int note = 0;
        float strength = 0.0f;
        float age = 0.0f;
    };

    explicit RippleView (VelundeProcessor& processor);

    void paint (juce::Graphics&) override;

    /** One animation step; public so that tests and benchmarks can drive the clock. */
    void step (double dt) { advance (dt); }

    const std::vector<Drop>& getDrops() const noexcept { return drops; }
    float getGlow() const noexcept { return glow; }

    /** Seconds a drop lives at an Abyss size of 0..100. */
    static float lifetime (float size) noexcept;

    /** The inner area, the surface line and the x of a note, at the view's current size. */
    juce::Rectangle<float> innerArea() const;
    float surfaceY() const;
    float noteX (int note) const;

protected:
    void advance (double dt) override;

private:
    bool takeNotes();
    bool followOutput (float level, double dt);
    bool ageDrops (double dt);
    bool followHeldNotes();

    void paintBackground (juce::Graphics&, float u) const;
    void paintTicksAndNames (juce::Graphics&, float u) const;
    void paintWater (juce::Graphics&) const;
    void strokeRings (float u, float life, float pixelScale);
    void paintDropPoints (juce::Graphics&, float u, float life) const;
    void paintHeldNotes (juce::Graphics&, float u) const;

    VelundeProcessor& processor;
    const std::atomic<float>* sizeValue = nullptr;
    std::vector<Drop> drops;
    float glow = 0.0f;
    int heldHash = 0;
    juce::Image background;
    juce::Rectangle<int> backgroundSize;
    juce::Image frame;
    zt::EllipseStroke ringStroke;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (RippleView)
};

} // namespace velunde
