/*
 * Reads the arguments from the process's wide command line, ignoring argv, and returns them as
 * UTF-8; text goes to a console as UTF-16 and anywhere else as unchanged bytes.
 */
#include "tools/render/SystemArguments.h"

#include <juce_core/juce_core.h>

#include <windows.h>
#include <io.h>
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
    LocalFree (wide);
    return arguments;
}

void writeText (std::FILE* stream, const std::string& utf8)
{
    const auto handle = reinterpret_cast<HANDLE> (_get_osfhandle (_fileno (stream)));
    DWORD mode = 0;
    // GetConsoleMode succeeds only for a console handle, so its failure marks redirected output.
    if (handle == INVALID_HANDLE_VALUE || ! GetConsoleMode (handle, &mode))
    {
        // A pipe or a file: the bytes, which every tool reading them takes as UTF-8.
        std::fwrite (utf8.data(), 1, utf8.size(), stream);
        return;
    }

    // WriteConsoleW bypasses the stdio buffer, so text already waiting there must go out first to
    // keep its order.
    std::fflush (stream);
    const auto text = juce::String::fromUTF8 (utf8.data(), (int) utf8.size());
    const auto wide = text.toUTF16();
    DWORD written = 0;
    WriteConsoleW (handle, wide.getAddress(), (DWORD) wide.length(), &written, nullptr);
}

} // namespace tavrin
