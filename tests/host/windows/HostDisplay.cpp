#include "../HostDisplay.h"

namespace hosted
{

// Every Windows session has its desktop; under Wine, the display the test script started.
juce::Result displayForHostWindows()
{
    return juce::Result::ok();
}

} // namespace hosted
