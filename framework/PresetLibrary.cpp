/*
 * Lists the processor's programs and the preset files on disk as one sequence, and loads, steps
 * through and saves presets from it. The folder is scanned afresh for each list, and a menu result
 * is a position in the list the menu was built from, so the two must be kept together. A save
 * checks the typed text, derives the file from it, writes the state and only then renames the
 * current preset. The dialogs run asynchronously on top of this: each hands its typed text to a
 * later step, which reaches the processor through a weak reference and is dropped if the processor
 * has gone.
 */
#include "framework/PresetLibrary.h"

#include "framework/LookAndFeel.h"

#include <map>
#include <string>

namespace ambient
{

namespace
{
    // Stands for the preset folder itself in both directions: findUserPresets gives it to files
    // lying directly there, and presetFileFor turns it back into that folder instead of a
    // sub-folder.
    const juce::String topCategory { "User" };

    /** A legal file name that names a direct child of the folder: typed text can never climb
        out of it ("..") or name the folder itself ("", "."), whatever was typed. */
    juce::String legalChildName (const juce::File& folder, const juce::String& text,
                                 const juce::String& suffix, const juce::String& fallback)
    {
        const auto legal = juce::File::createLegalFileName (text);

        if (legal.isNotEmpty())
        {
            const auto child = folder.getChildFile (legal + suffix);

            // The path is resolved and then compared, because dots survive the step above: a
            // category ".." resolves to the folder's parent, which is not a child of the folder,
            // so the fallback is used.
            if (child.getParentDirectory() == folder && child.getFileName() == legal + suffix)
                return legal;
        }

        return fallback;
    }

    bool naturallyBefore (const UserPreset& a, const UserPreset& b)
    {
        // Natural comparison orders digits by their number, so "Pad 2" comes before "Pad 10".
        // Equal categories fall through to the name, then to the path.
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

    // A folder that does not exist yet is the normal state before the first save, so it gives an
    // empty list and no error.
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

        // Only the innermost folder names the category: a file in Pads/Warm is listed under
        // "Warm". Folders of the same name at different depths therefore share one category.
        const auto parent = file.getParentDirectory();
        const bool atTop = parent.getFullPathName().equalsIgnoreCase (folderPath);
        presets.push_back ({ file.getFileNameWithoutExtension(), atTop ? topCategory : parent.getFileName(), file });
    }

    std::sort (presets.begin(), presets.end(), naturallyBefore);
    return presets;
}

std::vector<PresetEntry> combinedPresetList (BaseProcessor& processor)
{
    // Programs go in first, so a program's position in the list equals its program index; user
    // presets follow in their sorted order.
    std::vector<PresetEntry> entries;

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
        // The entry may come from a list built earlier, so its index is checked against the
        // present number of programs.
        if (entry.programIndex >= processor.getNumPrograms())
            return false;

        processor.setCurrentProgram (entry.programIndex);
        return true;
    }

    // juce::File expects an absolute path, so an empty or relative one is turned away before a
    // File is made from it.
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
    // Stays 0 when no entry has the current name: the next button then loads entry 1, and the
    // previous button wraps to the last.
    int current = 0;

    for (int i = 0; i < count; ++i)
        if (entries[(size_t) i].name == processor.getPresetName())
        {
            current = i;
            break;
        }

    // The remainder of a negative number is negative in C++, hence the added count. With 5
    // entries, stepping back from 0 gives -1 % 5 = -1, then 4; stepping on from 4 gives 5 % 5 = 0,
    // then 5 % 5 = 0.
    loadPresetEntry (processor, entries[(size_t) (((current + delta) % count + count) % count)]);
}

juce::File presetFileFor (const juce::String& name, const juce::String& category, const juce::File& presetFolder)
{
    const auto trimmedName = name.trim();

    if (trimmedName.isEmpty())
        return {};

    const auto trimmedCategory = category.trim();
    auto folder = presetFolder;

    // An empty category and "User" both leave the folder as it is, so "Warm" lands directly in the
    // preset folder, while "Warm" with the category "Pads" becomes Pads/Warm.ztpreset.
    if (trimmedCategory.isNotEmpty() && trimmedCategory != topCategory)
        folder = presetFolder.getChildFile (legalChildName (presetFolder, trimmedCategory, {}, "Uncategorised"));

    return folder.getChildFile (legalChildName (folder, trimmedName, presetFileExtension, "Untitled")
                                + presetFileExtension);
}

namespace
{
    /** Why a typed text cannot name a file or folder on every system we ship for; empty when it can. */
    juce::String fileNameProblem (const juce::String& typed, const juce::String& what)
    {
        // The text is tested in the form it takes on disk, since dropping characters can uncover a
        // reserved word: "CON?" becomes "CON". Text that ends up empty passes here, and
        // presetFileFor gives it its fallback name.
        const auto legal = juce::File::createLegalFileName (typed.trim());
        if (legal.startsWithChar ('.') || legal.endsWithChar ('.'))
            return "A " + what + " cannot start or end with a dot: \"" + typed.trim() + "\"";

        static const juce::StringArray reserved { "CON", "PRN", "AUX", "NUL",
                                                  "COM0", "COM1", "COM2", "COM3", "COM4", "COM5", "COM6", "COM7", "COM8", "COM9",
                                                  "LPT0", "LPT1", "LPT2", "LPT3", "LPT4", "LPT5", "LPT6", "LPT7", "LPT8", "LPT9" };
        // The part before the first dot is compared without case, so "nul.txt" is refused as NUL,
        // while "console" passes.
        const auto stem = legal.upToFirstOccurrenceOf (".", false, false).trim();
        if (reserved.contains (stem, true))
            return "\"" + typed.trim() + "\" cannot be a " + what + ": Windows keeps " + stem.toUpperCase() + " for a device";
        return {};
    }
}

juce::String presetNameProblem (const juce::String& name, const juce::String& category)
{
    // One reason is returned at a time, with the name's problems ahead of the category's.
    if (name.trim().isEmpty())
        return "Type a name for the preset";
    if (const auto problem = fileNameProblem (name, "preset name"); problem.isNotEmpty())
        return problem;
    // A category of dots alone is filed under "Uncategorised", as it always was.
    if (const auto trimmed = category.trim(); trimmed.isNotEmpty() && trimmed != topCategory && ! trimmed.containsOnly ("."))
        return fileNameProblem (trimmed, "category");
    return {};
}

PresetSave savePreset (BaseProcessor& processor, const juce::String& name, const juce::String& category)
{
    // Checked again here although the dialog has done so, because savePreset can be called
    // directly; nothing on disk is touched before this passes.
    if (const auto problem = presetNameProblem (name, category); problem.isNotEmpty())
        return { {}, problem };

    const auto file = presetFileFor (name, category, processor.getPresetFolder());
    const auto folder = file.getParentDirectory();
    // createDirectory also succeeds for a folder that already exists, so a failure means that
    // there is nowhere to write.
    if (const auto made = folder.createDirectory(); made.failed())
        return { file, "Could not make the folder " + folder.getFullPathName() + ": " + made.getErrorMessage() };

    // Something other than a file under that name is never replaced: some systems' replace
    // calls would take a folder, and everything in it, with them.
    if (file.exists() && ! file.existsAsFile())
        return { file, file.getFullPathName() + " is a folder, not a preset" };

    // writeTo writes a temporary file and then puts it in place of the target, so a write that
    // fails partway leaves an existing preset as it was.
    const auto xml = processor.captureState().createXml();
    if (xml == nullptr || ! xml->writeTo (file))
        return { file, "Could not write " + file.getFullPathName()
                           + (folder.hasWriteAccess() ? juce::String() : ": the folder is read-only") };

    // Reached only after a successful write. The change message is what makes the preset bar show
    // the new name.
    processor.setPresetName (name.trim());
    processor.sendChangeMessage();
    return { file, {} };
}

//==============================================================================
juce::PopupMenu buildPresetMenu (const std::vector<PresetEntry>& entries, const juce::String& presetName)
{
    juce::PopupMenu factory;
    // The key is the UTF-8 text, so "Z" sorts before "a". Items within a category keep the order
    // of the list.
    std::map<std::string, juce::PopupMenu> categories; // std::string orders byte-wise

    for (size_t i = 0; i < entries.size(); ++i)
    {
        const auto& entry = entries[i];
        // IDs start at 1 because a popup menu returns 0 when it is dismissed. They stay clear of
        // the action IDs, which begin at 10000, as long as the list has at most 9999 entries.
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
    menu.addItem (presetMenu::saveAsId, "Save as...");
    menu.addItem (presetMenu::openFolderId, "Open preset folder");
    return menu;
}

PresetMenuActions defaultPresetMenuActions (BaseProcessor& processor)
{
    PresetMenuActions actions;

    // The action may run after the processor has been deleted, so it holds a weak reference and
    // then does nothing.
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
        // The folder may not exist before the first save, so it is made first. Testing isDirectory
        // afterwards covers a failed creation, and nothing is opened then.
        const auto presetFolder = processor.getPresetFolder();
        presetFolder.createDirectory();

        if (presetFolder.isDirectory() && actions.openFolder)
            actions.openFolder (presetFolder);
        return;
    }

    // Undoes the + 1 of buildPresetMenu: result 3 loads entries[2]. A dismissed menu gives 0 and
    // falls through.
    if (result >= 1 && result <= (int) entries.size())
        loadPresetEntry (processor, entries[(size_t) result - 1]);
}

void showPresetMenu (BaseProcessor& processor, juce::Component& target)
{
    auto entries = combinedPresetList (processor);
    auto menu = buildPresetMenu (entries, processor.getPresetName());

    // The list moves into the callback, so the result is read against the entries the user saw
    // even if files change while the menu is open. The menu has to be built before this move
    // empties the list.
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
    // The names "name" and "category" are the keys by which the typed text is read back, and
    // showSaveDialogWith relies on the category being the second field.
    contents.fields = { { "name", "Name", presetName, false }, { "category", "Category", topCategory, false } };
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

DialogContents replaceDialogContents (const juce::String& name, const juce::String& category)
{
    DialogContents contents;
    contents.title = "Replace preset";
    // An empty category is shown as "User", matching where presetFileFor puts the file.
    contents.message = "\"" + name.trim() + "\" already exists in " + (category.trim().isEmpty() ? topCategory : category.trim())
                     + ". Replace it with the current sound?";
    contents.buttons = { { "Replace", 1, juce::KeyPress (juce::KeyPress::returnKey) },
                         { "Cancel", 0, juce::KeyPress (juce::KeyPress::escapeKey) } };
    return contents;
}

DialogContents failureDialogContents (const juce::String& problem)
{
    DialogContents contents;
    contents.title = "Preset not saved";
    contents.message = problem;
    contents.buttons = { { "OK", 0, juce::KeyPress (juce::KeyPress::returnKey) } };
    return contents;
}

PresetSave handleSaveDialogResult (BaseProcessor& processor, int result, const juce::String& name,
                                   const juce::String& category)
{
    // A cancelled dialog returns neither a file nor a problem. saved() is true for that as well,
    // so the file is what tells it from a real save.
    if (result != 1)
        return {};
    return savePreset (processor, name, category);
}

namespace
{
    using DialogDone = std::function<void (int result, juce::AlertWindow& window)>;

    /** Shows a dialog modally in the family's look, which it keeps alive while it is open; it
        deletes itself after the callback, which gets the window while its fields can still be
        read. The first field takes the keys at once. */
    void showDialog (const DialogContents& contents, DialogDone done)
    {
        const juce::SharedResourcePointer<LookAndFeel> look;
        // Ownership passes to the modal state, whose last argument, true, has the window deleted
        // once it is dismissed.
        auto* window = createDialog (contents).release();
        window->setLookAndFeel (&look.get());
        juce::Component::SafePointer<juce::AlertWindow> safeWindow (window);

        window->enterModalState (true, juce::ModalCallbackFunction::create ([safeWindow, done, look] (int result)
                                 {
                                     // The window can be destroyed by other means while it is
                                     // modal; the fields are then gone, so the callback is
                                     // skipped.
                                     if (safeWindow == nullptr)
                                         return;
                                     done (result, *safeWindow);
                                     // The look is detached while this callback still holds its
                                     // shared pointer, so the window never points to a look that
                                     // has been released.
                                     safeWindow->setLookAndFeel (nullptr);
                                 }),
                                 true);

        // Comes after enterModalState, which takes the focus for the window itself. Selecting the
        // text lets typing replace the suggested name.
        if (! contents.fields.empty())
            if (auto* field = window->getTextEditor (contents.fields.front().name))
            {
                field->grabKeyboardFocus();
                field->selectAll();
            }
    }

    using Processor = juce::WeakReference<BaseProcessor>;

    /** Runs the step once the dialog that led to it has gone, so that one is on screen at a time. */
    void afterDialog (Processor weak, std::function<void (BaseProcessor&)> step)
    {
        // The step is queued behind the modal callback that is still running, and the processor is
        // looked up again when its turn comes.
        juce::MessageManager::callAsync ([weak, step]
        {
            if (auto* p = weak.get())
                step (*p);
        });
    }

    // Declared ahead because saveTyped and showSaveDialogWith lead to each other.
    void showSaveDialogWith (BaseProcessor&, const juce::String& name, const juce::String& category,
                             const juce::String& message);

    void save (BaseProcessor& processor, const juce::String& name, const juce::String& category)
    {
        // Success stays silent, as the preset's name changes on its own; a failure is shown, and
        // its dialog leads nowhere further.
        if (const auto result = savePreset (processor, name, category); ! result.saved())
            showDialog (failureDialogContents (result.problem), [] (int, juce::AlertWindow&) {});
    }

    /** A refused name goes back to the dialog with the reason; an existing preset is replaced
        only when the user agrees, and Cancel there goes back to the dialog too. */
    void saveTyped (BaseProcessor& processor, const juce::String& name, const juce::String& category)
    {
        if (const auto problem = presetNameProblem (name, category); problem.isNotEmpty())
            return showSaveDialogWith (processor, name, category, problem);

        // A folder of that name is not a file, so it goes on to savePreset, which refuses it with
        // a reason instead of asking to replace it.
        if (! presetFileFor (name, category, processor.getPresetFolder()).existsAsFile())
            return save (processor, name, category);

        const Processor weak (&processor);
        showDialog (replaceDialogContents (name, category), [weak, name, category] (int answer, juce::AlertWindow&)
        {
            // The answer is copied into the later step, which either writes the file or reopens
            // the form with the same text.
            afterDialog (weak, [name, category, answer] (BaseProcessor& p)
            {
                if (answer == 1)
                    save (p, name, category);
                else
                    showSaveDialogWith (p, name, category, {});
            });
        });
    }

    void showSaveDialogWith (BaseProcessor& processor, const juce::String& name, const juce::String& category,
                             const juce::String& message)
    {
        auto contents = saveDialogContents (name);
        contents.fields[1].initialText = category;
        if (message.isNotEmpty())
            contents.message = message;

        const Processor weak (&processor);
        showDialog (contents, [weak] (int result, juce::AlertWindow& window)
        {
            if (result != 1)
                return;
            // Read now, while the window exists; by the time the queued step runs it has been
            // deleted, so the step carries copies.
            const auto typedName = window.getTextEditorContents ("name");
            const auto typedCategory = window.getTextEditorContents ("category");
            afterDialog (weak, [typedName, typedCategory] (BaseProcessor& p) { saveTyped (p, typedName, typedCategory); });
        });
    }
}

void showSaveDialog (BaseProcessor& processor)
{
    // The form starts from the current preset's name but always from the category "User",
    // whichever folder the preset came from.
    showSaveDialogWith (processor, processor.getPresetName(), topCategory, {});
}

} // namespace ambient
