#pragma once

#include <juce_core/juce_core.h>
#include <array>
#include <atomic>
#include <vector>

namespace velunde
{

struct NoteEvent
{
    int note = 0;
    float velocity = 0.0f; // 0..1
    bool on = false;
};

/** What the audio thread tells the editor about playing: note events (single producer,
    single consumer), the set of held notes, and the output peaks. Lock-free both ways. */
class NoteActivity
{
public:
    static constexpr int queueSize = 512;

    /** Audio thread. A full queue drops the entry; the sound never depends on it. */
    void push (const NoteEvent& event) noexcept
    {
        const auto scope = fifo.write (1);
        if (scope.blockSize1 > 0)
            events[(size_t) scope.startIndex1] = event;
    }

    /** Editor: every pending event, oldest first. */
    std::vector<NoteEvent> take()
    {
        std::vector<NoteEvent> out;
        const auto scope = fifo.read (fifo.getNumReady());
        out.reserve ((size_t) (scope.blockSize1 + scope.blockSize2));
        for (int i = 0; i < scope.blockSize1; ++i)
            out.push_back (events[(size_t) (scope.startIndex1 + i)]);
        for (int i = 0; i < scope.blockSize2; ++i)
            out.push_back (events[(size_t) (scope.startIndex2 + i)]);
        return out;
    }

    void publishActive (juce::uint64 low, juce::uint64 high) noexcept
    {
        active[0].store (low, std::memory_order_relaxed);
        active[1].store (high, std::memory_order_relaxed);
    }

    std::array<juce::uint64, 2> getActive() const noexcept
    {
        return { active[0].load (std::memory_order_relaxed), active[1].load (std::memory_order_relaxed) };
    }

    bool isActive (int note) const noexcept
    {
        return juce::isPositiveAndBelow (note, 128)
            && ((active[note / 64].load (std::memory_order_relaxed) >> (note % 64)) & 1u) != 0;
    }

    void raisePeaks (float left, float right) noexcept
    {
        raise (peaks[0], left);
        raise (peaks[1], right);
    }

    std::pair<float, float> takePeaks() noexcept
    {
        return { peaks[0].exchange (0.0f), peaks[1].exchange (0.0f) };
    }

private:
    static void raise (std::atomic<float>& peak, float value) noexcept
    {
        // A peak raised between this load and store may be lost: display only.
        if (value > peak.load (std::memory_order_relaxed))
            peak.store (value, std::memory_order_relaxed);
    }

    juce::AbstractFifo fifo { queueSize };
    std::array<NoteEvent, queueSize> events {};
    std::atomic<juce::uint64> active[2] { { 0 }, { 0 } };
    std::atomic<float> peaks[2] { { 0.0f }, { 0.0f } };
};

} // namespace velunde
