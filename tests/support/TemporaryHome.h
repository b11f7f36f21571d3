#pragma once

#include <juce_core/juce_core.h>
#include <cstdlib>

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

/** Points HOME, and with it the documents folder and everything the product keeps there, at a
    fresh temporary folder for the scope; the user's own files are never reached. */
class ScopedTemporaryHome
{
public:
    ScopedTemporaryHome() : home ("quorvelle-home")
    {
        if (const auto* old = std::getenv ("HOME"))
        {
            hadHome = true;
            oldHome = old;
        }

        ::setenv ("HOME", home.get().getFullPathName().toRawUTF8(), 1);
    }

    ~ScopedTemporaryHome()
    {
        if (hadHome)
            ::setenv ("HOME", oldHome.toRawUTF8(), 1);
        else
            ::unsetenv ("HOME");
    }

    const juce::File& get() const noexcept { return home.get(); }
    juce::StringArray allFiles() const     { return home.allFiles(); }

private:
    TemporaryFolder home;
    bool hadHome = false;
    juce::String oldHome;

    JUCE_DECLARE_NON_COPYABLE (ScopedTemporaryHome)
};

} // namespace testing_support
