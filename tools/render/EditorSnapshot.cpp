/*
 * Holds a processor's editor open without a window and turns it into a PNG. During a render the
 * caller keeps calling letItCatchUp, which runs pending messages in short turns; save then lets
 * them run longer, takes the snapshot and passes it to writeWholeFile. Without an editor the turns
 * do nothing and save fails.
 */
#include "tools/render/EditorSnapshot.h"
#include "tools/render/FileCommit.h"
#include "framework/MessagePump.h"

namespace tavrin
{

EditorSnapshot::EditorSnapshot (juce::AudioProcessor& p)
    : processor (p), editor (p.createEditorIfNeeded())
{
}

EditorSnapshot::~EditorSnapshot()
{
    // The processor is told while the editor still exists; the unique_ptr deletes it afterwards.
    if (editor != nullptr)
        processor.editorBeingDeleted (editor.get());
}

void EditorSnapshot::letItCatchUp()
{
    const auto now = juce::Time::getMillisecondCounter();

    // Unsigned subtraction stays right when the millisecond counter wraps.
    if (editor == nullptr || now - lastTurn < 20)
        return;

    ambient::pumpMessages (1);
    lastTurn = juce::Time::getMillisecondCounter();
}

juce::Result EditorSnapshot::save (const juce::File& png, float scale)
{
    if (editor == nullptr)
        return juce::Result::fail ("the instrument has no editor to take a picture of");

    // Long enough for polling timers (a few hundred ms at most) to show the final state.
    ambient::pumpMessages (400);

    const auto image = editor->createComponentSnapshot (editor->getLocalBounds(), true, scale);
    if (! image.isValid())
        return juce::Result::fail ("the editor has no size to take a picture of");

    return writeWholeFile (png, [&image] (juce::OutputStream& out)
    {
        juce::PNGImageFormat format;
        return format.writeImageToStream (image, out);
    });
}

} // namespace tavrin
