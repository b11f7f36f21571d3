#pragma once

#include "framework/BaseProcessor.h"
#include "framework/PresetFolders.h"

#include <juce_gui_basics/juce_gui_basics.h>
#include <functional>
#include <vector>

namespace ambient
{

/** The extension of a user preset file. */
constexpr const char* presetFileExtension = ".ztpreset";

/** One preset file below the preset folder. */
struct UserPreset
{
    juce::String name;      // file name without extension
    juce::String category;  // containing folder's name, "User" for the preset folder itself
    juce::File file;
};

/** One row of the combined list: a program, or a user preset. */
struct PresetEntry
{
    juce::String name;
    int programIndex = -1;  // -1 for a user preset
    juce::String file;      // empty for a program
    juce::String category;  // user presets only: the menu groups them by it
};

/** Every "*.ztpreset" below the folder (at any depth), sorted naturally by category, then name. */
std::vector<UserPreset> findUserPresets (const juce::File& presetFolder);

/** The processor's programs in program order, then the user presets; rebuilt on every call so
    files added or removed elsewhere show up. */
std::vector<PresetEntry> combinedPresetList (BaseProcessor& processor);

/** A program through setCurrentProgram, a user preset through loadUserPreset; true when loaded. */
bool loadPresetEntry (BaseProcessor& processor, const PresetEntry& entry);

/** Loads the neighbour (delta -1 or +1) of the first entry named like the current preset,
    wrapping around; starts from "Init" when no entry has that name. */
void stepPreset (BaseProcessor& processor, int delta);

/** The file a save with this name and category writes; an invalid File for an empty name.
    The category can only ever name a direct sub-folder of the preset folder. */
juce::File presetFileFor (const juce::String& name, const juce::String& category, const juce::File& presetFolder);

/** Why a preset cannot be saved under the name and category, on any system: an empty name, a
    file name that would be hidden or changed (it starts or ends with a dot), or a name Windows
    keeps for devices (CON, NUL, COM1, ... in any case, with or without an extension). Empty when
    it can. */
juce::String presetNameProblem (const juce::String& name, const juce::String& category);

/** What a save did: the file written, or why nothing was (the file is then invalid, or it is the
    file that could not be written). */
struct PresetSave
{
    juce::File file;
    juce::String problem;
    bool saved() const { return problem.isEmpty(); }
};

/** Writes the current sound as a preset file (overwriting), names the preset after the trimmed
    typed name and announces it. Not an undoable step. A refused name changes nothing; a failed
    write leaves the preset name as it was. */
PresetSave savePreset (BaseProcessor& processor, const juce::String& name, const juce::String& category);

//==============================================================================
// The preset menu and the save dialog, as data plus thin functions that show them.

namespace presetMenu
{
    constexpr int saveAsId = 10000;
    constexpr int openFolderId = 10001;
}

/** "Factory" header and sub-menu, the "User" header with one sub-menu per category (byte-wise
    order) when there are user presets, a separator and the two actions. Item IDs of entries are
    their list position + 1; the entry named like the current preset is ticked. */
juce::PopupMenu buildPresetMenu (const std::vector<PresetEntry>& entries, const juce::String& presetName);

/** What the menu's actions do outside the processor; replaceable for tests. */
struct PresetMenuActions
{
    std::function<void()> saveAs;
    std::function<void (const juce::File&)> openFolder;
};

/** The actions of a real menu: the save dialog and the system's file browser. */
PresetMenuActions defaultPresetMenuActions (BaseProcessor& processor);

/** Carries out a menu result: an entry ID loads it, the action IDs run their action ("Open
    preset folder" creates the folder first), 0 and unknown IDs do nothing. */
void handlePresetMenuResult (BaseProcessor& processor, int result, const std::vector<PresetEntry>& entries,
                             const PresetMenuActions& actions);

/** Builds the menu from a fresh list and shows it asynchronously under the component. */
void showPresetMenu (BaseProcessor& processor, juce::Component& target);

/** What an alert window asks for, as data, so it can be checked without putting a window on screen. */
struct DialogContents
{
    struct Field  { juce::String name, label, initialText; bool isPassword = false; };
    struct Button { juce::String text; int result = 0; juce::KeyPress key; };

    juce::String title, message;
    juce::MessageBoxIconType icon = juce::MessageBoxIconType::NoIcon;
    std::vector<Field> fields;
    std::vector<Button> buttons;
};

/** "Save preset" / "Name and category", no icon; fields "name" (the current preset name) and
    "category" ("User"); buttons "Save" (1, Return) and "Cancel" (0, Escape). */
DialogContents saveDialogContents (const juce::String& presetName);

/** An alert window with exactly those contents (it goes on the desktop at once). */
std::unique_ptr<juce::AlertWindow> createDialog (const DialogContents& contents);

/** "Replace preset" / the question whether to replace the file; "Replace" (1, Return) and
    "Cancel" (0, Escape). */
DialogContents replaceDialogContents (const juce::String& name, const juce::String& category);

/** "Preset not saved" with the reason, and "OK". */
DialogContents failureDialogContents (const juce::String& problem);

/** Saves when the dialog ended with "Save"; anything else does nothing. */
PresetSave handleSaveDialogResult (BaseProcessor& processor, int result, const juce::String& name,
                                   const juce::String& category);

/** Shows the save dialog modally in the family's look, its name field taking the keys; it
    deletes itself, and its result is handled asynchronously. A refused name brings the dialog
    back with the reason and the typed text; an existing preset is replaced only once the user
    agrees; a failed write is shown. */
void showSaveDialog (BaseProcessor& processor);

} // namespace ambient
