/*
 * Finds, loads and saves presets and runs the menu and dialog for them. combinedPresetList puts
 * the factory programs first and the user files from disk after them; stepping and the menu both
 * work on such a list. A menu item's ID is its position in the list plus one, so the list that
 * built a menu must reach the result handler with it. Menu and dialog answer later, when the
 * processor may be gone, so their callbacks hold it weakly.
 */
#include "framework/PresetLibrary.h"

#include <map>
#include <string>

namespace ambient
{

namespace
{
    // Stands for the preset folder itself in both directions: the scan gives it to files at the
    // top, and presetFileFor saves it back there without a subfolder.
    const juce::String topCategory { "User" };

    /** A legal file name that names a direct child of the folder: typed text can never climb
        out of it ("..") or name the folder itself ("", "."), whatever was typed. */
    juce::String legalChildName (const juce::File& folder, const juce::String& text,
                                 const juce::String& suffix, const juce::String& fallback)
    {
        const auto legal = juce::File::createLegalFileName (text);

        if (legal.isNotEmpty())
        {
            // getChildFile resolves dots, so a category of ".." yields the folder's parent. That
            // is no direct child, the test below fails and the fallback is returned.
            const auto child = folder.getChildFile (legal + suffix);

            if (child.getParentDirectory() == folder && child.getFileName() == legal + suffix)
                return legal;
        }

        return fallback;
    }

    bool naturallyBefore (const UserPreset& a, const UserPreset& b)
    {
        // Natural order compares digits as numbers, which puts "Pad 2" before "Pad 10".
        if (const auto c = a.category.compareNatural (b.category); c != 0)
            return c < 0;

        if (const auto n = a.name.compareNatural (b.name); n != 0)
            return n < 0;

        // Names differing only in case: keep the order the same on every scan.
        return a.file.getFullPathName() < b.file.getFullPathName();
    }
}

//==============================================================================
std::vector<UserPreset> findUserPresets (const juce::File& presetFolder)
{
    std::vector<UserPreset> presets;

    // A folder that does not exist gives an empty list, not an error.
    if (! presetFolder.isDirectory())
        return presets;

    const auto folderPath = presetFolder.getFullPathName();

    // Extensions are matched without case, as on the systems whose file names ignore it.
    for (const auto& entry : juce::RangedDirectoryIterator (presetFolder, true, "*", juce::File::findFiles,
                                                            juce::File::FollowSymlinks::noCycles))
    {
        const auto file = entry.getFile();

        if (! file.hasFileExtension (presetFileExtension))
            continue;

        const auto parent = file.getParentDirectory();
        // The category is the folder directly around the file, however deep: a preset in Bass/Deep
        // is listed under "Deep", not "Bass".
        const bool atTop = parent.getFullPathName().equalsIgnoreCase (folderPath);
        presets.push_back ({ file.getFileNameWithoutExtension(), atTop ? topCategory : parent.getFileName(), file });
    }

    std::sort (presets.begin(), presets.end(), naturallyBefore);
    return presets;
}

std::vector<PresetEntry> combinedPresetList (BaseProcessor& processor)
{
    std::vector<PresetEntry> entries;

    // A factory entry has its program index and no file; a user entry has -1 and a full path.
    // loadPresetEntry tells them apart by the sign of the index.
    for (int i = 0; i < processor.getNumPrograms(); ++i)
        entries.push_back ({ processor.getProgramName (i), i, {}, {} });

    for (const auto& preset : findUserPresets (processor.getPresetFolder()))
        entries.push_back ({ preset.name, -1, preset.file.getFullPathName(), preset.category });

    return entries;
}

bool loadPresetEntry (BaseProcessor& processor, const PresetEntry& entry)
{
    if (entry.programIndex >= 0)
    {
        // An index past the present programs is refused before it reaches the processor.
        if (entry.programIndex >= processor.getNumPrograms())
            return false;

        processor.setCurrentProgram (entry.programIndex);
        return true;
    }

    // juce::File expects an absolute path, so an empty or relative one is turned away here.
    if (entry.file.isEmpty() || ! juce::File::isAbsolutePath (entry.file))
        return false;

    return processor.loadUserPreset (juce::File (entry.file));
}

void stepPreset (BaseProcessor& processor, int delta)
{
    const auto entries = combinedPresetList (processor);

    if (entries.empty())
        return;

    const auto count = (int) entries.size();
    // When no entry has the current name, the position stays 0: a step forward then loads the
    // second entry, a step back the last.
    int current = 0;

    for (int i = 0; i < count; ++i)
        if (entries[(size_t) i].name == processor.getPresetName())
        {
            current = i;
            break;
        }

    // The remainder of a negative number is negative in C++, so count is added and the modulo
    // taken again. From position 0 of 5 with delta -1: (-1 % 5 + 5) % 5 = 4, the last entry.
    loadPresetEntry (processor, entries[(size_t) (((current + delta) % count + count) % count)]);
}

juce::File presetFileFor (const juce::String& name, const juce::String& category, const juce::File& presetFolder)
{
    const auto trimmedName = name.trim();

    // The empty File tells savePreset to stop before it writes anything or changes the preset's
    // name.
    if (trimmedName.isEmpty())
        return {};

    const auto trimmedCategory = category.trim();
    auto folder = presetFolder;

    // Any category other than an empty one or "User" becomes a subfolder directly below the preset
    // folder.
    if (trimmedCategory.isNotEmpty() && trimmedCategory != topCategory)
        folder = presetFolder.getChildFile (legalChildName (presetFolder, trimmedCategory, {}, "Uncategorised"));

    // The extension is passed in so that the complete file name is checked, and added again
    // because only the bare name is returned.
    return folder.getChildFile (legalChildName (folder, trimmedName, presetFileExtension, "Untitled")
                                + presetFileExtension);
}

juce::File savePreset (BaseProcessor& processor, const juce::String& name, const juce::String& category)
{
    const auto file = presetFileFor (name, category, processor.getPresetFolder());

    if (file.getFullPathName().isEmpty())
        return {};

    // A failed write is not reported; the name is taken all the same.
    file.getParentDirectory().createDirectory();

    // Something other than a file under that name is never replaced: some systems' replace
    // calls would take a folder, and everything in it, with them.
    const auto writable = ! file.exists() || file.existsAsFile();
    if (const auto xml = processor.captureState().createXml(); xml != nullptr && writable)
        xml->writeTo (file);

    // The name is set before the message goes out, so that listeners such as the preset bar read
    // the new one.
    processor.setPresetName (name.trim());
    processor.sendChangeMessage();
    return file;
}

//==============================================================================
juce::PopupMenu buildPresetMenu (const std::vector<PresetEntry>& entries, const juce::String& presetName)
{
    juce::PopupMenu factory;
    std::map<std::string, juce::PopupMenu> categories; // std::string orders byte-wise

    for (size_t i = 0; i < entries.size(); ++i)
    {
        const auto& entry = entries[i];
        // IDs start at 1 because a popup menu reports 0 when it is dismissed.
        const auto id = (int) i + 1;
        const bool ticked = entry.name == presetName;

        if (entry.programIndex >= 0)
            factory.addItem (id, entry.name, true, ticked);
        else
            categories[entry.category.toStdString()].addItem (id, entry.name, true, ticked);
    }

    juce::PopupMenu menu;
    menu.addSectionHeader ("Factory");
    menu.addSubMenu ("Factory", factory);

    if (! categories.empty())
    {
        menu.addSectionHeader ("User");

        for (auto& [category, subMenu] : categories)
            menu.addSubMenu (juce::String::fromUTF8 (category.c_str()), subMenu);
    }

    menu.addSeparator();
    // Both IDs must stay clear of 1 to entries.size(), since presets and commands come back
    // through the same result.
    menu.addItem (presetMenu::saveAsId, "Save as...");
    menu.addItem (presetMenu::openFolderId, "Open preset folder");
    return menu;
}

PresetMenuActions defaultPresetMenuActions (BaseProcessor& processor)
{
    PresetMenuActions actions;

    actions.saveAs = [weak = juce::WeakReference<BaseProcessor> (&processor)]
    {
        if (auto* p = weak.get())
            showSaveDialog (*p);
    };

    actions.openFolder = [] (const juce::File& folder) { folder.startAsProcess(); };
    return actions;
}

void handlePresetMenuResult (BaseProcessor& processor, int result, const std::vector<PresetEntry>& entries,
                             const PresetMenuActions& actions)
{
    if (result == presetMenu::saveAsId)
    {
        if (actions.saveAs)
            actions.saveAs();
        return;
    }

    if (result == presetMenu::openFolderId)
    {
        const auto presetFolder = processor.getPresetFolder();
        // The folder may not exist before the first save. If it cannot be created, the check below
        // fails and nothing is opened.
        presetFolder.createDirectory();

        if (presetFolder.isDirectory() && actions.openFolder)
            actions.openFolder (presetFolder);
        return;
    }

    // Undoes the numbering of buildPresetMenu: result 1 is entries[0]. The 0 of a dismissed menu
    // loads nothing.
    if (result >= 1 && result <= (int) entries.size())
        loadPresetEntry (processor, entries[(size_t) result - 1]);
}

void showPresetMenu (BaseProcessor& processor, juce::Component& target)
{
    // The callback takes over this very list, so an ID still means the preset shown even if files
    // come or go while the menu is open. The menu has to be built first, as the move empties the
    // list.
    auto entries = combinedPresetList (processor);
    auto menu = buildPresetMenu (entries, processor.getPresetName());

    menu.showMenuAsync (juce::PopupMenu::Options().withTargetComponent (&target),
                        [weak = juce::WeakReference<BaseProcessor> (&processor), entries = std::move (entries)] (int result)
                        {
                            if (auto* p = weak.get())
                                handlePresetMenuResult (*p, result, entries, defaultPresetMenuActions (*p));
                        });
}

//==============================================================================
DialogContents saveDialogContents (const juce::String& presetName)
{
    DialogContents contents;
    contents.title = "Save preset";
    contents.message = "Name and category";
    contents.icon = juce::MessageBoxIconType::NoIcon;
    // "name" and "category" are also the keys showSaveDialog reads the typed text with, so both
    // places must agree.
    contents.fields = { { "name", "Name", presetName, false }, { "category", "Category", topCategory, false } };
    // Only result 1 saves in handleSaveDialogResult; Cancel and Escape give 0 and change nothing.
    contents.buttons = { { "Save", 1, juce::KeyPress (juce::KeyPress::returnKey) },
                         { "Cancel", 0, juce::KeyPress (juce::KeyPress::escapeKey) } };
    return contents;
}

std::unique_ptr<juce::AlertWindow> createDialog (const DialogContents& contents)
{
    auto window = std::make_unique<juce::AlertWindow> (contents.title, contents.message, contents.icon);

    for (const auto& field : contents.fields)
        window->addTextEditor (field.name, field.initialText, field.label, field.isPassword);

    for (const auto& button : contents.buttons)
        window->addButton (button.text, button.result, button.key);

    return window;
}

void handleSaveDialogResult (BaseProcessor& processor, int result, const juce::String& name,
                             const juce::String& category)
{
    if (result == 1)
        savePreset (processor, name, category);
}

void showSaveDialog (BaseProcessor& processor)
{
    // Ownership is released because the last argument of enterModalState has the window deleted
    // once it is dismissed.
    auto* window = createDialog (saveDialogContents (processor.getPresetName())).release();
    juce::Component::SafePointer<juce::AlertWindow> safeWindow (window);

    // The modal manager runs the callback before it deletes the window, so the fields are
    // still there to read.
    window->enterModalState (true,
                             juce::ModalCallbackFunction::create (
                                 [weak = juce::WeakReference<BaseProcessor> (&processor), safeWindow] (int result)
                                 {
                                     auto* p = weak.get();
                                     // Either may be gone by now: the processor if the plug-in was
                                     // closed, the window if something else deleted it. The answer
                                     // is then dropped.
                                     if (p == nullptr || safeWindow == nullptr)
                                         return;

                                     handleSaveDialogResult (*p, result, safeWindow->getTextEditorContents ("name"),
                                                             safeWindow->getTextEditorContents ("category"));
                                 }),
                             true);
}

} // namespace ambient
