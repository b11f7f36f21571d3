#include "engine/SourceSlot.h"

namespace ambient
{

MillisecondClock systemMillisecondClock()
{
    return [] { return juce::Time::getMillisecondCounter(); };
}

SourceSlot::SourceSlot (MillisecondClock c) : clock (std::move (c)) {}

void SourceSlot::set (std::shared_ptr<SampleData> newData)
{
    auto old = std::move (data);
    data = std::move (newData);
    published.store (data.get(), std::memory_order_release);

    // Ticks are counted from after the swap: two more blocks prove the old pointer is let go.
    if (old != nullptr)
        retired.push_back ({ std::move (old), clock(), audioTicks.load (std::memory_order_acquire) });

    purge();
}

void SourceSlot::purge()
{
    const auto now = clock();
    const auto ticks = audioTicks.load (std::memory_order_acquire);

    retired.erase (std::remove_if (retired.begin(), retired.end(), [&] (const Retired& r)
                   {
                       // Unsigned differences stay right across the clock's wrap-around.
                       return now - r.time >= retireMilliseconds && ticks - r.ticks >= retireTicks;
                   }),
                   retired.end());
}

} // namespace ambient
