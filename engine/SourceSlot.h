#pragma once

#include "engine/SampleData.h"

#include <atomic>
#include <functional>
#include <memory>
#include <vector>

namespace ambient
{

/** A monotonic millisecond clock; replaceable so tests can drive time. */
using MillisecondClock = std::function<juce::uint32()>;
MillisecondClock systemMillisecondClock();

/** The hand-over point of one layer's sample data from the message thread to the audio thread.

    The message thread publishes a raw pointer; the audio thread bumps a tick counter and
    loads the pointer once per block. Replaced data stays alive until at least 3001 ms and
    two audio blocks have passed, so a block can never read freed memory.
*/
class SourceSlot
{
public:
    explicit SourceSlot (MillisecondClock clock = systemMillisecondClock());

    void setClock (MillisecondClock newClock) { clock = std::move (newClock); }

    /** Message thread: makes data (possibly empty) the slot's data. */
    void set (std::shared_ptr<SampleData> data);

    /** Message thread: the data the layer plays. */
    std::shared_ptr<SampleData> current() const { return data; }

    /** Audio thread, once per block: counts the block and returns the published data.
        A block that may still read replaced data (a fade from it) passes true and is not
        counted, so nothing it reads can be released under it. */
    const SampleData* pickUp (bool stillReadingReplaced = false) noexcept
    {
        if (! stillReadingReplaced)
            audioTicks.fetch_add (1, std::memory_order_acq_rel);

        return published.load (std::memory_order_acquire);
    }

    /** Message thread: releases retired data whose time has come. */
    void purge();

    int retiredCount() const noexcept { return (int) retired.size(); }

    static constexpr juce::uint32 retireMilliseconds = 3001;
    static constexpr juce::uint64 retireTicks = 2;

private:
    struct Retired
    {
        std::shared_ptr<SampleData> data;
        juce::uint32 time;
        juce::uint64 ticks;
    };

    MillisecondClock clock;
    std::shared_ptr<SampleData> data;
    std::atomic<const SampleData*> published { nullptr };
    std::atomic<juce::uint64> audioTicks { 0 };
    std::vector<Retired> retired;

    JUCE_DECLARE_NON_COPYABLE (SourceSlot)
};

} // namespace ambient
