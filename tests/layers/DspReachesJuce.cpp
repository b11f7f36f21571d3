// The signal code links no JUCE: this include must not compile.
#include <juce_core/juce_core.h>
