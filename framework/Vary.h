#pragma once

#include <juce_audio_processors/juce_audio_processors.h>
#include <array>
#include <atomic>

namespace zt::vary
{

/** How many parameters can carry a Vary depth; the draw is a plain array a voice can hold inline. */
constexpr int maxParameters = 256;

/** The rate index a fresh model starts with ("1/1"). */
constexpr int defaultRateIndex = 13;

struct Division
{
    const char* name;
    double beats;
};

/** Note divisions selectable as the Vary rate; the index is saved with the state. */
const std::array<Division, 17>& divisions();

/** One note's (or one block's) offsets: one value in [-1, 1) per parameter index. */
struct Draw
{
    std::array<float, maxParameters> offsets {};

    float operator[] (int index) const noexcept { return offsets[(size_t) index]; }
    float& operator[] (int index) noexcept      { return offsets[(size_t) index]; }
};

/** A parameter as a note's draw moves it, resolved once so that a note-on looks nothing up:
    its index in the model and its value before any draw. */
struct NoteParameter
{
    int index = -1;
    const std::atomic<float>* plain = nullptr;
};

/** One xorshift32 step; shared by every generator of the product that must be reproducible. */
inline juce::uint32 xorshift32 (juce::uint32& state) noexcept
{
    state ^= state << 13;
    state ^= state >> 17;
    state ^= state << 5;
    return state;
}

/** Per-parameter Vary depths of one processor.

    Depths are set on the message thread and read lock-free on the audio thread; the
    parameter list is written only by bind() while the processor is being built.
*/
class Model
{
public:
    Model();

    void bind (juce::AudioProcessor& processor);

    int indexOf (const juce::String& id) const;
    int size() const noexcept { return (int) parameters.size(); }
    juce::RangedAudioParameter* parameter (int index) const noexcept;

    float getDepth (int index) const noexcept;
    void setDepth (int index, float depth);
    float getLastDraw (int index) const noexcept;
    void setLastDraw (const Draw& draw) noexcept;
    int activeCount() const noexcept { return active.load (std::memory_order_relaxed); }

    int getRateIndex() const noexcept { return rateIndex.load (std::memory_order_relaxed); }
    void setRateIndex (int index) noexcept;

    void draw (Draw& out, juce::uint32& seed) const noexcept;
    float apply (int index, float plainValue, const Draw& draw) const noexcept;
    float apply (const NoteParameter& parameter, const Draw& draw) const noexcept;

    void read (const juce::ValueTree& vary);
    void write (juce::ValueTree& parent) const;

    static const juce::Identifier nodeType;
    static const juce::Identifier rateProperty;

private:
    void recountActive() noexcept;

    std::atomic<int> rateIndex { defaultRateIndex };
    std::vector<juce::RangedAudioParameter*> parameters;
    juce::BigInteger integerFlags;
    std::array<std::atomic<float>, maxParameters> depth;
    std::array<std::atomic<float>, maxParameters> lastDraw;
    std::atomic<int> active { 0 };

    JUCE_DECLARE_NON_COPYABLE (Model)
};

} // namespace zt::vary
