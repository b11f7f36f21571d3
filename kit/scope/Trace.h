#pragma once

#include "kit/scope/AnimatedComponent.h"

#include <array>
#include <functional>
#include <vector>

namespace zt::scope
{

/** One reading of a traced value; a new positive serial marks a new reading. */
struct Sample
{
    float value = 0.0f;
    int serial = 0;
    bool active = false;
    std::vector<float> extra;
};

/** A scrolling history of sampled values: the last two seconds, newest at the right. */
class Trace : public AnimatedComponent
{
public:
    using SampleFunction = std::function<Sample (double phaseSeconds)>;

    static constexpr int capacity = 512;
    static constexpr double visibleSeconds = 2.0;

    Trace (SampleFunction sampleFunction, juce::Colour lineColour);

    void paint (juce::Graphics&) override;

    int getCount() const noexcept { return count; }

protected:
    void advance (double dt) override;

    /** Samples once; true when a new reading was stored. */
    bool takeSample (double dt);

    juce::Colour colour;

private:
    struct Entry
    {
        float value = 0.0f;
        double time = 0.0;
        std::vector<float> extra;
    };

    juce::Path linePath (int valueIndex, juce::Rectangle<float> inner) const;
    size_t longestEntry() const;

    SampleFunction sample;
    std::array<Entry, capacity> ring;
    int writePosition = 0, count = 0, lastSerial = 0;
    bool lastActive = false;
    double clock = 0.0, sinceSample = 0.0, phase = 0.0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Trace)
};

} // namespace zt::scope
