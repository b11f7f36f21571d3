#pragma once

#include <juce_events/juce_events.h>

namespace zt
{

namespace detail
{
    template <typename Value>
    class ShutdownHolder final : public juce::DeletedAtShutdown
    {
    public:
        ~ShutdownHolder() override { instance.clear (this); }

        Value value;

        // Not once per run: a host may shut JUCE down with its last instance and start it again.
        inline static juce::SingletonHolder<ShutdownHolder, juce::CriticalSection, false> instance;
    };
}

/** The process-wide Value, made on first use (from any thread) and deleted by JUCE's shutdown
    along with JUCE's own DeletedAtShutdown objects. Images and typefaces left to the process's
    static destructors would be released after JUCE has shut down, and in a plug-in after the
    host has let the module go; a use after a shutdown makes a new Value. */
template <typename Value>
Value& sharedUntilShutdown()
{
    return detail::ShutdownHolder<Value>::instance.get()->value;
}

} // namespace zt
