/*
 * Points the process's HOME at a test's folder and later restores it, with an empty optional
 * standing for a variable that was unset.
 */
#include "tests/support/HomeSetting.h"

#include <cstdlib>

namespace testing_support
{

std::optional<juce::String> HomeSetting::pointAt (const juce::File& home)
{
    std::optional<juce::String> previous;
    // Copied before setenv, which may invalidate getenv's pointer.
    if (const auto* old = std::getenv ("HOME"))
        previous = juce::String (old);

    ::setenv ("HOME", home.getFullPathName().toRawUTF8(), 1);
    return previous;
}

void HomeSetting::restore (const std::optional<juce::String>& previous)
{
    if (previous.has_value())
        ::setenv ("HOME", previous->toRawUTF8(), 1);
    else
        ::unsetenv ("HOME");
}

} // namespace testing_support
