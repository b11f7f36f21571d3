/*
 * Splits the process's wide command line and converts each argument to UTF-8, ignoring the
 * parameters passed in.
 */
#include "tools/render/SystemArguments.h"

#include <juce_core/juce_core.h>

#include <windows.h>
#include <shellapi.h>

namespace tavrin
{

std::vector<std::string> systemArguments (int, char**)
{
    int count = 0;
    auto** wide = CommandLineToArgvW (GetCommandLineW(), &count);
    std::vector<std::string> arguments;
    for (int i = 0; i < count; ++i)
        arguments.push_back (juce::String (wide[i]).toStdString());
    // Frees the whole array; the strings were copied before.
    LocalFree (wide);
    return arguments;
}

} // namespace tavrin
