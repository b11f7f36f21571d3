#pragma once

#include "tests/support/HomeSetting.h"

#include <juce_core/juce_core.h>

namespace testing_support
{

/** A fresh, empty folder under the system's temporary folder, deleted with everything in it. */
class TemporaryFolder
{
public:
    explicit TemporaryFolder (const juce::String& prefix = "quorvelle-test")
        : folder (juce::File::getSpecialLocation (juce::File::tempDirectory)
                      .getNonexistentChildFile (prefix + "-" + juce::String::toHexString (juce::Random::getSystemRandom().nextInt()),
                                                {}, false))
    {
        folder.createDirectory();
    }

    ~TemporaryFolder() { folder.deleteRecursively(); }

    const juce::File& get() const noexcept { return folder; }

    /** Every file below the folder, as paths relative to it, sorted. */
    juce::StringArray allFiles() const
    {
        juce::StringArray files;
        for (const auto& entry : juce::RangedDirectoryIterator (folder, true, "*", juce::File::findFiles))
            files.add (entry.getFile().getRelativePathFrom (folder));
        files.sort (false);
        return files;
    }

private:
    juce::File folder;

    JUCE_DECLARE_NON_COPYABLE (TemporaryFolder)
};

/** Points the documents folder, and everything the product keeps there, at a fresh temporary
    home for the scope: home/Documents, as on Linux. The user's own files are never reached. */
class ScopedTemporaryHome
{
public:
    explicit ScopedTemporaryHome (const juce::String& name = "quorvelle-home")
        : home (name), previous (HomeSetting::pointAt (home.get())),
          documentsMadeBySetting (home.get().getChildFile ("Documents").isDirectory()) {}
    ~ScopedTemporaryHome() { HomeSetting::restore (previous); }

    const juce::File& get() const noexcept { return home.get(); }

    /** Whether pointing the setting at home had to make its Documents folder (Windows' shell
        answers only for one that exists); nothing else made it. */
    bool settingMadeDocuments() const noexcept { return documentsMadeBySetting; }

    /** Every file below home, '/' between folders on every system. */
    juce::StringArray allFiles() const
    {
        auto files = home.allFiles();
        for (auto& file : files)
            file = file.replaceCharacter ('\\', '/');
        return files;
    }

private:
    TemporaryFolder home;
    std::optional<juce::String> previous;
    bool documentsMadeBySetting;

    JUCE_DECLARE_NON_COPYABLE (ScopedTemporaryHome)
};

} // namespace testing_support
