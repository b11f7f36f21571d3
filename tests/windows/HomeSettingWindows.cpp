#include "tests/support/HomeSetting.h"

#include <windows.h>

namespace testing_support
{

namespace
{
    // Where the shell, and through it JUCE, looks up the user's Documents folder on every call.
    constexpr auto shellFolders = L"Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\User Shell Folders";
    constexpr auto documents = L"Personal";

    void setDocuments (const juce::String& path)
    {
        const auto* text = path.toWideCharPointer();
        const auto bytes = (DWORD) ((wcslen (text) + 1) * sizeof (wchar_t));
        RegSetKeyValueW (HKEY_CURRENT_USER, shellFolders, documents, REG_EXPAND_SZ, text, bytes);
    }
}

std::optional<juce::String> HomeSetting::pointAt (const juce::File& home)
{
    std::optional<juce::String> previous;
    wchar_t old[MAX_PATH * 2] {};
    auto size = (DWORD) sizeof (old);
    if (RegGetValueW (HKEY_CURRENT_USER, shellFolders, documents, RRF_RT_REG_SZ | RRF_RT_REG_EXPAND_SZ | RRF_NOEXPAND,
                      nullptr, old, &size) == ERROR_SUCCESS)
        previous = juce::String (old);

    // The shell answers only for a Documents folder that exists, as every user's does.
    const auto documentsFolder = home.getChildFile ("Documents");
    documentsFolder.createDirectory();
    setDocuments (documentsFolder.getFullPathName());
    return previous;
}

void HomeSetting::restore (const std::optional<juce::String>& previous)
{
    if (previous.has_value())
        setDocuments (*previous);
    else
        RegDeleteKeyValueW (HKEY_CURRENT_USER, shellFolders, documents);
}

} // namespace testing_support
