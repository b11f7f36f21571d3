/*
 * Shows the processor's JUCE editor in a window inside the host's own and keeps parameters, ports
 * and sizes in step. Host values arrive in portEvent(); the processor's changes come back through
 * the listener callbacks, which write the port at once on the message thread or mark it in
 * unwritten for the next idle(). Changes being applied from the host are not echoed. In the same
 * way, hostIsResizing keeps a size the host chose from being sent back as a request.
 */
#include "plugin/lv2/Lv2Ui.h"
#include "plugin/lv2/Lv2Bundle.h"
#include "plugin/lv2/HostValue.h"

namespace velunde::lv2
{

Lv2Ui::Lv2Ui (Lv2Instance& instanceIn, Host hostIn, void* parentWindow, LV2UI_Widget* widget)
    : instance (instanceIn),
      host (hostIn),
      editor (instance.getProcessor().createEditorIfNeeded())
{
    // A port that a restore left behind takes the parameter's value from here, and the host's
    // value for it counts only after that.
    for (size_t i = 0; i < unwritten.size(); ++i)
        unwritten[i] = instance.portDisagrees (i);

    setOpaque (true);
    // The scale comes first because getBoundsInParent() includes the editor's transform: 600 x 400
    // at scale 2 gives a window of 1200 x 800.
    editor->setScaleFactor (host.scale);
    setSize (editor->getBoundsInParent().getWidth(), editor->getBoundsInParent().getHeight());
    addAndMakeVisible (*editor);
    addToDesktop (0, parentWindow);
    editor->addComponentListener (this);
    instance.getProcessor().addListener (this);
    *widget = getWindowHandle();
    setVisible (true);
    requestResize();
}

Lv2Ui::~Lv2Ui()
{
    // The listeners go first, so that no callback reaches a half-destroyed object. The processor
    // must hear of the editor's end while the editor still exists.
    instance.getProcessor().removeListener (this);
    editor->removeComponentListener (this);
    instance.getProcessor().editorBeingDeleted (editor.get());
}

// Searches for the port position of a parameter, since the processor may order its parameters
// differently. -1 means that no control port belongs to it.
int Lv2Ui::tableIndexOf (int processorIndex) const noexcept
{
    for (size_t i = 0; i < (size_t) parameterCount; ++i)
        if (instance.parameter (i).getParameterIndex() == processorIndex)
            return (int) i;

    return -1;
}

void Lv2Ui::portEvent (uint32_t port, uint32_t size, uint32_t format, const void* buffer)
{
    // A port below 3 wraps round to a huge number and fails the range test, which has to come
    // before unwritten is indexed. Format 0 is a plain float.
    const auto index = (size_t) (port - Bundle::firstControlPort);

    if (format != 0 || size != sizeof (float) || index >= (size_t) parameterCount || unwritten[index])
        return;

    auto& p = instance.parameter (index);
    const auto normalised = p.convertTo0to1 (p.getNormalisableRange().snapToLegalValue (*static_cast<const float*> (buffer)));

    // A value that writePort() sent can come back from the host; an equal one ends here.
    if (! juce::approximatelyEqual (normalised, p.getValue()))
    {
        HostValue::apply (p, normalised);
    }
}

void Lv2Ui::writePort (size_t index)
{
    // Cleared before the value is read: a change arriving after that marks the port again, and the
    // next idle() sends it.
    unwritten[index] = false;
    auto& p = instance.parameter (index);
    const auto plain = p.convertFrom0to1 (p.getValue());
    host.write (host.controller, Bundle::firstControlPort + (uint32_t) index, sizeof (float), 0, &plain);
}

int Lv2Ui::idle()
{
    eventLoop.dispatchPending();

    for (size_t i = 0; i < unwritten.size(); ++i)
        if (unwritten[i])
            writePort (i);

    // 0 keeps the idle calls coming; any other value would tell the host that the UI was closed.
    return 0;
}

void Lv2Ui::audioProcessorParameterChanged (juce::AudioProcessor*, int processorIndex, float)
{
    const auto index = tableIndexOf (processorIndex);

    if (index < 0 || HostValue::isBeingApplied())
        return;

    // The host hears of a change on its UI thread only: one from elsewhere (a restore on the
    // host's own thread) waits for the next idle call.
    if (juce::MessageManager::getInstance()->isThisTheMessageThread())
        writePort ((size_t) index);
    else
        unwritten[(size_t) index] = true;
}

// Tells the host when a control is taken hold of and let go. Unlike a value, a gesture from
// another thread is dropped, not kept for idle().
void Lv2Ui::touch (int processorIndex, bool grabbed)
{
    const auto index = tableIndexOf (processorIndex);

    if (host.touch != nullptr && index >= 0 && ! HostValue::isBeingApplied() && juce::MessageManager::getInstance()->isThisTheMessageThread())
        host.touch->touch (host.touch->handle, Bundle::firstControlPort + (uint32_t) index, grabbed);
}

void Lv2Ui::audioProcessorParameterChangeGestureBegin (juce::AudioProcessor*, int index) { touch (index, true); }
void Lv2Ui::audioProcessorParameterChangeGestureEnd (juce::AudioProcessor*, int index)   { touch (index, false); }

int Lv2Ui::hostResized (int width, int height)
{
    const juce::ScopedValueSetter<bool> resizing (hostIsResizing, true);
    setSize (width, height);
    return 0;
}

void Lv2Ui::resized()
{
    // The editor keeps its proportions: it takes the largest size the host's window holds,
    // in its middle (its constrainer would move it to keep it on the screen).
    auto area = getLocalBounds();

    if (const auto* constrainer = editor->getConstrainer(); constrainer != nullptr && constrainer->getFixedAspectRatio() > 0.0)
    {
        const auto ratio = constrainer->getFixedAspectRatio();
        // At ratio 1.5 a 900 x 500 window gives 750 x 500: the width is cut to 500 x 1.5, and the
        // height stays, as 900 / 1.5 would allow 600.
        area = area.withSizeKeepingCentre (juce::jmin (area.getWidth(), juce::roundToInt (area.getHeight() * ratio)),
                                           juce::jmin (area.getHeight(), juce::roundToInt (area.getWidth() / ratio)));
    }

    const juce::ScopedValueSetter<bool> resizing (hostIsResizing, true);
    // setBounds() takes sizes from before the editor's transform, so the scale is undone: at scale
    // 2, 750 x 500 becomes 375 x 250.
    editor->setBounds (area.toFloat().transformedBy (editor->getTransform().inverted()).toNearestInt());
}

void Lv2Ui::paint (juce::Graphics& g)
{
    // Covers the bars that the kept proportions leave beside the editor, as an opaque component
    // must paint all of its area.
    g.fillAll (juce::Colours::black);
}

void Lv2Ui::componentMovedOrResized (juce::Component&, bool, bool wasResized)
{
    if (wasResized && ! hostIsResizing)
        requestResize();
}

void Lv2Ui::requestResize()
{
    // This window follows the editor even when the host offers no resize feature.
    setSize (editor->getBoundsInParent().getWidth(), editor->getBoundsInParent().getHeight());

    if (host.resize != nullptr)
        host.resize->ui_resize (host.resize->handle, getWidth(), getHeight());
}

} // namespace velunde::lv2
