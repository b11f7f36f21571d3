/*
 * Assembles the plug-in's editor and connects its controls to the processor. User actions from the
 * source strip, the two layer boxes, menus, file dialogs and drops end in calls on the processor
 * that set, step or randomise a layer's source. The display flows the other way: a timer polls
 * source names and problems, and a separate watch compares parameter values to decide which curve
 * to repaint. The strip's menu and the file dialog share menuLayer, which must be set before
 * either opens.
 */
#include "editor/VelundeEditor.h"

#include "editor/Curves.h"
#include "editor/SourceMenu.h"
#include "framework/OpenFolder.h"
#include "kit/Help.h"
#include "kit/Palette.h"
#include "kit/Properties.h"

namespace velunde
{

namespace
{
const juce::String placeholder = "Drop audio here or click to load";
const juce::String sourceNameHelp = "Click to choose this layer's source: the library, a built-in texture or a file";
const juce::String boxHelp = "Drop an audio file here; the dice picks a new source for this layer, the cross empties it";

juce::String layerLetter (int layer)
{
    return layer == 0 ? "A" : "B";
}

/** The strip's own help, beyond the name the kit gives each item. */
void giveSourceBarHelp (zt::SourceBar& bar)
{
    // Item ids are put together from layer and role, such as "a-prev" or "b-next". An item the
    // strip does not have is skipped.
    for (const int layer : { 0, 1 })
        for (const int delta : { -1, +1 })
            if (auto* arrow = bar.component (juce::String (layer == 0 ? "a-" : "b-") + (delta < 0 ? "prev" : "next")))
                zt::setHelp (*arrow, (delta < 0 ? "Previous source " : "Next source ") + layerLetter (layer),
                             "Step layer " + layerLetter (layer) + " to the " + (delta < 0 ? "previous" : "next")
                                 + " sample of the library (the built-in textures while it is empty); files that failed are passed by");

    for (const int layer : { 0, 1 })
        if (auto* badge = bar.component (juce::String (layer == 0 ? "a" : "b") + "-badge"))
            zt::setHelp (*badge, "Layer " + layerLetter (layer),
                         "The source layer " + layerLetter (layer) + " plays: the arrows and the name beside it choose it, the box below shows it");

    if (auto* dice = bar.component ("dice"))
        zt::setHelp (*dice, "Random layers",
                     "New random sources for both layers, from the library (or the built-in textures); the parameters stay");
}
} // namespace

VelundeEditor::VelundeEditor (VelundeProcessor& p)
    : ambient::EditorBase (p),
      velunde (p),
      layout (zt::layout::computeLayout (editorSpec())),
      sourceBar (editorSpec().sourceItems),
      ripple (p),
      filterCurve ([this] (float x) { return filterAt (x); }, zt::sectionColour (2)),
      envelopeCurve ([this] (float x) { return envelopeAt (x); }, zt::sectionColour (1)),
      filterType ({ "LP", "BP", "HP" }, false),
      curveWatch (this, [this] { repaintChangedCurves(); })
{
    setTitles ("Tavrin", "Pluck rain");
    createKnobs();

    if (auto* type = p.getParameterTree().getParameter ("ftype"))
        filterType.attach (*type, "ftype");
    // An undo state is pushed on both sides of a change of filter type, before the new value is
    // set and again afterwards.
    filterType.onBeforeChange = [this] { velunde.pushUndoState(); };
    filterType.onChange = [this] (int, bool) { velunde.pushUndoState(); };
    zt::setHelp (filterType, "Filter type", zt::lookupHelpText (p.getProduct().folderName, "ftype"));

    installSourceBarCallbacks();
    giveSourceBarHelp (sourceBar);
    for (auto* c : std::initializer_list<juce::Component*> { &sourceBar, &ripple, &filterCurve, &envelopeCurve, &filterType })
        addAndMakeVisible (c);
    // Both boxes must exist before the layout and the focus order are set up below, because these
    // use them.
    makeBox (0);
    makeBox (1);

    // A file dropped on the editor goes to the layer that its position selects.
    onFileDrop = [this] (const juce::File& file, juce::Point<int> point)
    {
        velunde.setSource (layerAt (point), SourceId::file (file));
    };
    // Uses the same layerAt as the drop itself, so the highlighted box is the one that will
    // receive the file.
    dropHighlightArea = [this] (juce::Point<int> point)
    {
        return box (layerAt (point)).getBounds();
    };

    zt::setHelp (filterCurve, "Filter", "Frequency response calculated from the current filter parameters");
    zt::setHelp (envelopeCurve, "Envelope", "The level of each note over time: attack, decay, the sustain level while the key is held, and release");
    initialiseLayout (layout);
    setFocusOrder (focusOrder());
    // Called once by hand so that names and help are filled in at once rather than after the first
    // interval. The timer then refreshes them eight times a second.
    timerCallback();
    startTimer (125);
}

std::vector<juce::Component*> VelundeEditor::focusOrder()
{
    // The strip and the boxes, then section by section as the layout places them: each
    // section's dice in its title row, then its controls.
    std::vector<juce::Component*> order { &sourceBar, &box (0), &box (1) };
    for (const auto& cell : layout.cells)
    {
        order.push_back (getSectionDice().button (cell.diceId));
        // The filter type is the one control in the cells that is not a knob, so it is picked out
        // by id before the knob lookup.
        for (const auto& id : cell.itemIds)
            order.push_back (id == "ftype" ? static_cast<juce::Component*> (&filterType) : knob (id));
    }
    return order;
}

VelundeEditor::~VelundeEditor()
{
    // Stops the polling before the components that the callback writes to are destroyed.
    stopTimer();
}

void VelundeEditor::createKnobs()
{
    for (auto& entry : knobEntries())
    {
        auto k = std::make_unique<ambient::Knob> (velunde, entry.id, entry.label);
        k->applyStyle (zt::knobRoleMetrics (entry.role));
        k->slider.getProperties().set (zt::props::knobRole, entry.role);
        zt::layout::bindParameter (*k, entry.id, {});
        addAndMakeVisible (*k);
        // The knob is fully set up before ownership moves into the list, as k is empty afterwards.
        // Because the list holds pointers, a knob's address stays valid when the list grows.
        knobs.emplace_back (entry.id, std::move (k));
    }
}

//==============================================================================
void VelundeEditor::installSourceBarCallbacks()
{
    sourceBar.onAction = [this] (const juce::String& id) { sourceAction (id); };
    sourceBar.isInterested = [] (const juce::StringArray& paths) { return firstAcceptedFile (paths) != juce::File(); };
    sourceBar.onFilesDropped = [this] (const juce::StringArray& paths, const juce::String& id)
    {
        // One drop loads one file: the first accepted one, with any others ignored.
        const auto file = firstAcceptedFile (paths);
        if (file == juce::File())
            return;
        // Between the items, the half of the window decides, as everywhere else.
        const auto layer = id.startsWith ("a-") ? 0
                         : id.startsWith ("b-") ? 1
                         : layerAt (getMouseXYRelative());
        velunde.setSource (layer, SourceId::file (file));
    };
}

void VelundeEditor::sourceAction (const juce::String& id)
{
    // The dice acts on both layers, so it returns before menuLayer is touched.
    if (id == "dice")
    {
        velunde.diceSources();
        return;
    }

    // An id without the "a-" prefix counts as layer B. The layer is remembered because the menu's
    // result arrives later, through sourceMenuChosen.
    menuLayer = id.startsWith ("a-") ? 0 : 1;
    if (id.contains ("prev"))
        velunde.stepSource (menuLayer, -1);
    else if (id.contains ("next"))
        velunde.stepSource (menuLayer, +1);
    else
        showMenu();
}

// Reads menuLayer, so the layer must be chosen before the menu is built.
juce::PopupMenu VelundeEditor::sourceMenu (const juce::StringArray& libraryFiles) const
{
    return SourceMenu::build (velunde, menuLayer, libraryFiles);
}

void VelundeEditor::showMenu()
{
    // Rescanning first lets files added since the last scan appear in the menu.
    velunde.rescanLibrary();
    const auto files = velunde.getSources().getLibraryFiles();
    auto* target = sourceBar.component (menuLayer == 0 ? "a-name" : "b-name");
    auto options = juce::PopupMenu::Options().withTargetComponent (target).withParentComponent (this);

    // The menu runs asynchronously and the editor may be closed before a choice is made, so the
    // callback checks a safe pointer. It also carries its own copy of the file list, which keeps
    // the ids matched to the files that were shown even if the library changes meanwhile.
    juce::Component::SafePointer<VelundeEditor> safe (this);
    sourceMenu (files).showMenuAsync (options, [safe, files] (int result)
    {
        if (safe != nullptr)
            safe->sourceMenuChosen (result, files);
    });
}

void VelundeEditor::sourceMenuChosen (int result, const juce::StringArray& libraryFiles)
{
    // Zero means that the menu was dismissed without a choice.
    if (result <= 0)
        return;

    // Source choices are tried first; only ids that stand for no source fall through to the
    // commands below.
    if (const auto id = SourceMenu::chosenSource (result, libraryFiles))
    {
        velunde.setSource (menuLayer, *id);
    }
    else if (result == SourceMenu::loadFile)
    {
        browse();
    }
    else if (result == SourceMenu::openLibrary)
    {
        const auto folder = velunde.getSources().getLibraryFolderPath();
        // Creates the folder if it is missing, so that the file browser has something to open.
        folder.createDirectory();
        ambient::openFolderInFileBrowser (folder);
    }
    else if (result == SourceMenu::rescanLibrary)
    {
        velunde.rescanLibrary();
        repaint();
    }
}

void VelundeEditor::browse()
{
    const auto library = velunde.getSources().getLibraryFolderPath();
    const auto start = library.isDirectory() ? library : juce::File::getSpecialLocation (juce::File::userMusicDirectory);
    // The chooser is a member because it must outlive this function while its dialog is open.
    // Assigning a new one destroys the previous chooser.
    chooser = std::make_unique<juce::FileChooser> ("Load source", start, "*.wav;*.aif;*.aiff;*.flac;*.ogg;*.mp3");

    juce::Component::SafePointer<VelundeEditor> safe (this);
    chooser->launchAsync (juce::FileBrowserComponent::openMode | juce::FileBrowserComponent::canSelectFiles,
                          [safe] (const juce::FileChooser& fc)
    {
        // A cancelled dialog gives an empty file, which fails existsAsFile and leaves the source
        // as it was.
        const auto file = fc.getResult();
        if (safe != nullptr && file.existsAsFile())
            safe->velunde.setSource (safe->menuLayer, SourceId::file (file));
    });
}

//==============================================================================
zt::scope::WaveSource VelundeEditor::waveSourceFor (int layer) const
{
    zt::scope::WaveSource source;
    source.peaks = [this, layer] (int, float* values, int count)
    {
        const auto data = velunde.getSources().getShownSourceData (layer);
        const auto m = data != nullptr ? (int) data->overview.size() : 0;
        // Takes the larger excursion of an overview pair on either side of zero: a pair of -0.8
        // and 0.5 gives 0.8.
        const auto level = [&data] (int i) { return juce::jmax (data->overview[(size_t) i].second, -data->overview[(size_t) i].first); };

        // Finds the loudest level so that the drawn wave always peaks at 1, however quiet the
        // source. The small starting value prevents a division by zero for silence.
        float b = 1.0e-6f;
        for (int i = 0; i < m; ++i)
            b = juce::jmax (b, level (i));
        // Each output point picks one overview entry by proportion: with 1000 entries and 200
        // points, point 50 reads entry 250. The 64-bit product avoids overflow, and with no data
        // every point is 0.
        for (int j = 0; j < count; ++j)
            values[j] = m > 0 ? level (juce::jmin ((int) ((juce::int64) m * j / count), m - 1)) / b : 0.0f;
    };
    return source;
}

// Connects a box to its layer. The actions capture the layer number, so they don't depend on
// menuLayer, except for browse, which sets it.
void VelundeEditor::makeBox (int layer)
{
    zt::SampleBox::Actions actions;
    actions.accepts = [] (const juce::File& file) { return ambient::EditorBase::acceptsFile (file); };
    actions.load = [this, layer] (const juce::File& file) { velunde.setSource (layer, SourceId::file (file)); };
    actions.clear = [this, layer] { velunde.setSource (layer, SourceId::none()); };
    actions.dice = [this, layer] { velunde.diceSource (layer); };
    actions.browse = [this, layer]
    {
        // browse loads into menuLayer, so it has to be this box's layer first.
        menuLayer = layer;
        browse();
    };
    actions.name = [this, layer]
    {
        return layerLetter (layer) + "  " + markedName (layer);
    };
    actions.isEmpty = [this, layer] { return velunde.getSources().getSourceId (layer).isNone(); };

    auto& slot = boxes[layer == 0 ? 0u : 1u];
    slot = std::make_unique<LayerBox> (velunde, layer, waveSourceFor (layer), actions, zt::sectionColour (layer), placeholder);
    zt::setHelp (*slot, layerLetter (layer) + " sample", boxHelp);
    addAndMakeVisible (*slot);
}

//==============================================================================
juce::String VelundeEditor::markedName (int layer) const
{
    const auto name = velunde.getSourceName (layer);
    // The separator is given as UTF-8 bytes and needs CharPointer_UTF8, since a juce::String made
    // from a plain char pointer expects ASCII.
    if (const auto problem = velunde.getSources().getSourceProblem (layer); problem != ambient::SourceProblem::none)
        return name + juce::String (juce::CharPointer_UTF8 (" \xe2\x80\x94 ")) + ambient::shortProblem (problem);
    return name;
}

juce::String VelundeEditor::sourceText (int layer) const
{
    // Loading takes precedence: while it lasts, no problem is appended to the name.
    if (velunde.getSources().isSourceLoading (layer))
        return velunde.getSourceName (layer) + " (loading)";
    return markedName (layer);
}

juce::String VelundeEditor::problemHelp (int layer) const
{
    const auto id = velunde.getSources().getSourceId (layer);
    // A file is reported by its name without the path, any other source by the text of its id.
    // timerCallback treats an empty result as no problem.
    const auto file = id.audioFile();
    return velunde.getSources().problemReport (layer, file.has_value() ? file->getFileName() : id.toString());
}

void VelundeEditor::timerCallback()
{
    for (int layer = 0; layer < 2; ++layer)
    {
        auto* c = sourceBar.component (layer == 0 ? "a-name" : "b-name");
        const auto text = sourceText (layer);
        const auto problem = problemHelp (layer);
        // A problem replaces the usual help text, and the usual text returns on the first tick
        // after the problem is gone.
        if (c != nullptr)
            zt::setHelp (*c, "Source", problem.isNotEmpty() ? problem : sourceNameHelp);
        zt::setHelp (box (layer), layerLetter (layer) + " sample", problem.isNotEmpty() ? problem : boxHelp);
        // The strip's item may be a button, a label or a combo box, each with its own way to set
        // text. Label and combo box are told not to notify, so a refresh is not taken for a user's
        // edit. A missing item fails all three casts.
        if (auto* button = dynamic_cast<juce::Button*> (c))
            button->setButtonText (text);
        else if (auto* label = dynamic_cast<juce::Label*> (c))
            label->setText (text, juce::dontSendNotification);
        else if (auto* combo = dynamic_cast<juce::ComboBox*> (c))
            combo->setText (text, juce::dontSendNotification);
    }
}

ambient::Knob* VelundeEditor::knob (const juce::String& id) const
{
    for (auto& [knobId, k] : knobs)
        if (knobId == id)
            return k.get();
    // Callers must expect null for an id that has no knob.
    return nullptr;
}

void VelundeEditor::layoutContent (juce::Rectangle<int>)
{
    // The shell lays out as soon as it changes; the boxes come last in construction.
    if (boxes[1] == nullptr)
        return;

    const auto s = getScale();
    for (auto& [id, k] : knobs)
        layout.placeComponent (*k, id, s);
    layout.placeComponent (sourceBar, "$source", s);
    for (int layer = 0; layer < 2; ++layer)
    {
        auto& b = box (layer);
        b.scale = s;
        layout.placeComponent (b, layer == 0 ? "box-a" : "box-b", s);
        // JUCE calls resized only when a component's size changes, so this explicit call makes the
        // box apply a new scale even if its bounds stayed the same.
        b.resized();
    }
    // The scale of each display is set before it is placed, so that a resize triggered by the
    // placing already sees the new value.
    ripple.scale = s;
    filterCurve.scale = envelopeCurve.scale = s;
    layout.placeComponent (ripple, "activity", s);
    layout.placeComponent (filterCurve, "filter-curve", s);
    layout.placeComponent (envelopeCurve, "envelope-curve", s);
    layout.placeComponent (filterType, "ftype", s);
}

void VelundeEditor::paintContent (juce::Graphics& g, juce::Rectangle<int>)
{
    zt::layout::paintLayout (layout, g, getScale(), {});
}

//==============================================================================
float VelundeEditor::raw (const char* id) const
{
    const auto* value = velunde.getParameterTree().getRawParameterValue (id);
    // An unknown id reads as 0 instead of failing.
    return value != nullptr ? value->load() : 0.0f;
}

float VelundeEditor::filterAt (float x) const
{
    float cutoffHz = raw ("cutoff");
    // The cutoff comes from the parameter's own normalised value, limited to 0..1 and converted
    // through its range. The raw value read above remains only if the parameter does not exist.
    if (auto* cutoff = velunde.getParameterTree().getParameter ("cutoff"))
        cutoffHz = cutoff->convertFrom0to1 (juce::jlimit (0.0f, 1.0f, cutoff->getValue()));
    // The filter type is stored as a float and is rounded to get a whole index.
    return filterResponse (x, cutoffHz, raw ("reso"), juce::roundToInt (raw ("ftype")));
}

float VelundeEditor::envelopeAt (float x) const
{
    // Sustain is kept in percent and the curve takes a fraction, so 75 becomes 0.75.
    return envelopeLevel (x, raw ("attack"), raw ("decay"), raw ("sustain") / 100.0f, raw ("release"));
}

void VelundeEditor::repaintChangedCurves()
{
    // The order matters: entries 0 to 2 shape the filter curve and 3 to 6 the envelope, and the
    // index ranges below rely on it.
    const std::array<float, 7> now { raw ("cutoff"), raw ("reso"), raw ("ftype"),
                                     raw ("attack"), raw ("decay"), raw ("sustain"), raw ("release") };
    // Compares a half-open range with the values of the previous call. If only the resonance
    // moves, (0, 3) differs and (3, 7) does not, so just the filter curve is repainted.
    const auto changed = [&] (size_t from, size_t to)
    {
        return ! std::equal (now.begin() + (long) from, now.begin() + (long) to, curveInputs.begin() + (long) from);
    };
    if (changed (0, 3))
        filterCurve.repaint();
    if (changed (3, 7))
        envelopeCurve.repaint();
    // Stored last, because both comparisons need the previous values.
    curveInputs = now;
}

} // namespace velunde
