#pragma once

#include "engine/VelundeProcessor.h"
#include "framework/MessagePump.h"

#include <gtest/gtest.h>

namespace velunde
{

/** Failure messages show a source id as the text a state stores. */
inline void PrintTo (const SourceId& id, std::ostream* out)
{
    *out << id.toString();
}

} // namespace velunde

namespace testing_support
{

inline juce::MidiMessage noteOn (int note, int velocity = 100)   { return juce::MidiMessage::noteOn (1, note, (juce::uint8) velocity); }
inline juce::MidiMessage noteOff (int note)                      { return juce::MidiMessage::noteOff (1, note); }
inline juce::MidiMessage controller (int number, int value)      { return juce::MidiMessage::controllerEvent (1, number, value); }

/** Runs the message loop briefly, so posted calls and change messages are delivered. */
inline void pumpMessages (int milliseconds = 20)
{
    ambient::pumpMessages (milliseconds);
}

/** Runs the message loop until the condition holds or the deadline passes; the condition's
    last answer. For anything a test waits for: a fixed wait is either too short on a slow
    machine or wasted on a fast one. */
template <typename Condition>
bool waitUntil (Condition&& condition, int deadlineMilliseconds = 10000)
{
    const auto end = juce::Time::getMillisecondCounter() + (juce::uint32) deadlineMilliseconds;
    while (! condition())
    {
        if (juce::Time::getMillisecondCounter() > end)
            return condition();
        pumpMessages (10);
    }
    return true;
}

/** The parameter with the given id, or nullptr. */
inline juce::RangedAudioParameter* findParameter (juce::AudioProcessor& processor, const juce::String& id)
{
    for (auto* p : processor.getParameters())
        if (auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (p); ranged != nullptr && ranged->getParameterID() == id)
            return ranged;
    return nullptr;
}

/** Sets a parameter by plain value, as a host would. */
inline void setPlain (juce::AudioProcessor& processor, const juce::String& id, float plain)
{
    if (auto* ranged = findParameter (processor, id))
        ranged->setValueNotifyingHost (ranged->convertTo0to1 (plain));
    else
        ADD_FAILURE() << "no parameter " << id;
}

inline float getPlain (juce::AudioProcessor& processor, const juce::String& id)
{
    if (auto* ranged = findParameter (processor, id))
        return ranged->convertFrom0to1 (ranged->getValue());
    ADD_FAILURE() << "no parameter " << id;
    return 0.0f;
}

/** Renders one block through processBlock with the given events (sample position, message). */
inline juce::AudioBuffer<float> renderBlock (juce::AudioProcessor& processor, int numSamples,
                                             std::initializer_list<std::pair<int, juce::MidiMessage>> events = {})
{
    juce::AudioBuffer<float> buffer (2, numSamples);
    buffer.clear();
    juce::MidiBuffer midi;
    for (const auto& [position, message] : events)
        midi.addEvent (message, position);
    processor.processBlock (buffer, midi);
    return buffer;
}

/** Appends a block's samples to running left/right recordings. */
inline void append (std::vector<float>& left, std::vector<float>& right, const juce::AudioBuffer<float>& block)
{
    left.insert (left.end(), block.getReadPointer (0), block.getReadPointer (0) + block.getNumSamples());
    right.insert (right.end(), block.getReadPointer (1), block.getReadPointer (1) + block.getNumSamples());
}

inline double rms (const std::vector<float>& x, size_t from = 0, size_t to = SIZE_MAX)
{
    to = std::min (to, x.size());
    double sum = 0.0;
    for (size_t i = from; i < to; ++i)
        sum += (double) x[i] * x[i];
    return to > from ? std::sqrt (sum / (double) (to - from)) : 0.0;
}

} // namespace testing_support
