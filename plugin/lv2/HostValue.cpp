/*
 * Raises a per-thread flag while a parameter takes a host value.
 */
#include "plugin/lv2/HostValue.h"

namespace velunde::lv2
{

namespace
{
    thread_local bool applying = false;
}

void HostValue::apply (juce::RangedAudioParameter& parameter, float normalised)
{
    // Restoring the previous value keeps an outer call marked after a nested one.
    const juce::ScopedValueSetter<bool> marked (applying, true);
    parameter.setValue (normalised);
    parameter.sendValueChangedMessageToListeners (normalised);
}

bool HostValue::isBeingApplied() noexcept
{
    return applying;
}

} // namespace velunde::lv2
