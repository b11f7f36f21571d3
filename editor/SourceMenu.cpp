/*
 * Builds the popup menu for a layer's source and turns a picked item id back into a source. Ids
 * are the only link between the two halves: built-in sets count from 1, library files from
 * libraryBase, and the remaining commands have fixed ids. Both halves must therefore be given the
 * same file list in the same order, since a library id is just an index into it.
 */
#include "editor/SourceMenu.h"

#include "dsp/BuiltinSets.h"

#include <map>

namespace velunde
{

juce::String SourceMenu::categoryOf (const juce::File& file, const juce::File& libraryFolder)
{
    // Only the immediate parent counts: a file in Rain/Soft below the library folder is filed
    // under "Soft".
    const auto parent = file.getParentDirectory();
    return parent == libraryFolder ? juce::String ("Uncategorised") : parent.getFileName();
}

juce::PopupMenu SourceMenu::build (const VelundeProcessor& processor, int layer, const juce::StringArray& files)
{
    juce::PopupMenu menu;
    menu.addSectionHeader (layer == 0 ? "Layer A source" : "Layer B source");

    // The current source decides which item gets the tick and whether "Empty" is enabled.
    const auto current = processor.getSources().getSourceId (layer);
    if (files.isEmpty())
    {
        // The folder as the system writes it (backslashes on Windows), in full: where to put files.
        const auto folder = processor.getSources().getLibraryFolderPath().getFullPathName();
        menu.addItem (juce::PopupMenu::Item ("Library empty: add files to " + folder).setEnabled (false));
    }
    else
    {
        // The map sorts the submenus by category name, and folders that share a name share one
        // submenu. Item ids follow the position in files, so this regrouping does not affect
        // decoding.
        std::map<juce::String, juce::PopupMenu> categories;
        for (int i = 0; i < files.size(); ++i)
        {
            const juce::File file (files[i]);
            categories[categoryOf (file, processor.getSources().getLibraryFolderPath())]
                .addItem (libraryBase + i, file.getFileNameWithoutExtension(), true, SourceId::parse (files[i]) == current);
        }
        for (auto& [name, submenu] : categories)
            menu.addSubMenu (name, submenu);
    }

    juce::PopupMenu builtins;
    const auto& sets = builtinSets();
    // Ids start at 1 because JUCE returns 0 for a dismissed menu. Set 0 gets id 1, and
    // chosenSource subtracts the 1 again.
    for (int n = 0; n < (int) sets.size(); ++n)
        builtins.addItem (n + 1, juce::String (sets[(size_t) n].name) + "  (" + sets[(size_t) n].category + ")",
                          true, current == SourceId::builtin (n));
    menu.addSubMenu ("Built-in", builtins);

    menu.addSeparator();
    menu.addItem (loadFile, "Load file...");
    menu.addItem (empty, "Empty", ! current.isNone());
    menu.addItem (openLibrary, "Open library folder");
    menu.addItem (rescanLibrary, "Rescan library");
    return menu;
}

std::optional<SourceId> SourceMenu::chosenSource (int result, const juce::StringArray& files)
{
    if (result >= 1 && result <= (int) builtinSets().size())
        return SourceId::builtin (result - 1);
    // With libraryBase at 1000, id 1002 is files[2]. The upper bound rejects an id beyond the end
    // of the list.
    if (result >= libraryBase && result - libraryBase < files.size())
        return SourceId::parse (files[result - libraryBase]);
    if (result == empty)
        return SourceId::none();
    // A dismissal and the commands such as loadFile end here, and the caller tells them apart by
    // the id itself.
    return std::nullopt;
}

} // namespace velunde
