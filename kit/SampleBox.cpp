/*
 * Draws a sample slot as a waveform with two buttons and turns clicks and file drops into calls on
 * the owner's Actions. A hook may be null and is tested before it is called; a null dice or clear
 * also hides its button. The box keeps no sample state of its own: it asks the hooks whether the
 * slot is empty and what it is called when it paints or is clicked. A drag sets dragOver through
 * setDragOver, paint reads it, and a drop hands the first acceptable file to load.
 */
#include "kit/SampleBox.h"

#include "kit/Fonts.h"
#include "kit/Help.h"
#include "kit/Painters.h"

namespace zt
{

namespace
{
    // Calls the name hook again at each query, so a screen reader gets the current name and not
    // the one from when the handler was made. The value is read-only, which is why
    // setValueAsString does nothing.
    class SourceNameValue : public juce::AccessibilityTextValueInterface
    {
    public:
        explicit SourceNameValue (std::function<juce::String()> nameOf) : name (std::move (nameOf)) {}
        bool isReadOnly() const override { return true; }
        juce::String getCurrentValueAsString() const override { return name != nullptr ? name() : juce::String(); }
        void setValueAsString (const juce::String&) override {}

    private:
        std::function<juce::String()> name;
    };
}

std::unique_ptr<juce::AccessibilityHandler> SampleBox::createAccessibilityHandler()
{
    // The handler gets its own copy of actions.name, so replacing the hook later would not reach a
    // handler that already exists.
    return std::make_unique<juce::AccessibilityHandler> (*this, juce::AccessibilityRole::group, juce::AccessibilityActions(),
                                                         juce::AccessibilityHandler::Interfaces { std::make_unique<SourceNameValue> (actions.name) });
}

SampleBox::SampleBox (scope::WaveSource waveSource, Actions boxActions, juce::Colour boxColour, juce::String text)
    : Wave (std::move (waveSource), boxColour), actions (std::move (boxActions)), placeholder (std::move (text))
{
    diceButton.icon = IconButton::dice;
    emptyButton.icon = IconButton::close;
    setHelp (diceButton, "Random source", "A random sample for this slot; the parameters stay");
    setHelp (emptyButton, "Empty", "Empty this slot: no sample, silence");
    // The lambdas look up the hooks in the member at click time; boxActions has been moved from
    // and must not be used here.
    diceButton.onClick = [this] { if (actions.dice) actions.dice(); };
    emptyButton.onClick = [this] { if (actions.clear) actions.clear(); };
    // addChildComponent leaves the buttons hidden, so the two setVisible calls below decide which
    // of them show.
    addChildComponent (diceButton);
    addChildComponent (emptyButton);
    diceButton.setVisible (actions.dice != nullptr);
    emptyButton.setVisible (actions.clear != nullptr);
}

SampleBox::~SampleBox() = default;

void SampleBox::resized()
{
    const auto u = unit();
    const auto side = juce::roundToInt (18.0f * u), gap = juce::roundToInt (2.0f * u);
    auto right = getWidth() - juce::roundToInt (3.0f * u);
    // Placed from the right edge inwards, and a hidden button takes no room. At u = 1 and a width
    // of 200 the empty button spans 179 to 197 and the dice 159 to 177; without the empty button
    // the dice moves to 179.
    for (auto* b : { &emptyButton, &diceButton })
    {
        if (! b->isVisible())
            continue;
        right -= side;
        b->setBounds (right, gap, side, side);
        right -= gap;
    }
}

bool SampleBox::showsEmpty() const
{
    return actions.isEmpty != nullptr && actions.isEmpty();
}

void SampleBox::paint (juce::Graphics& g)
{
    const auto u = unit();
    Wave::paint (g);

    if (actions.name != nullptr)
    {
        g.setFont (uiFont (11.0f * u));
        g.setColour (juce::Colour (0xffa29684));
        // The name starts at 6u and is 52u narrower than the box, so it ends 46u from the right
        // edge, clear of the two buttons, which reach in to 41u. A box narrower than 52u gives a
        // width of 0, not a negative one.
        const auto w = juce::jmax (0.0f, juce::jmax (0.0f, (float) getWidth() - 12.0f * u) - 40.0f * u);
        g.drawText (actions.name(), juce::Rectangle<float> (6.0f * u, 3.0f * u, w, 16.0f * u),
                    juce::Justification::centredLeft, true);
    }

    if (showsEmpty())
        drawEmptySlotHint (g, getLocalBounds().toFloat().reduced (3.0f * u), placeholder, u);

    paintDragOutline (g, u);
}

void SampleBox::paintDragOutline (juce::Graphics& g, float u) const
{
    if (dragOver)
        drawDropOutline (g, getLocalBounds().toFloat(), colour, u);
}

void SampleBox::mouseDown (const juce::MouseEvent& e)
{
    if (showsEmpty())
    {
        // An empty box keeps the click from Wave even when there is no browse hook.
        if (actions.browse != nullptr)
            actions.browse();
        return;
    }
    Wave::mouseDown (e);
}

juce::File SampleBox::firstAccepted (const juce::StringArray& files) const
{
    for (const auto& path : files)
    {
        // A path that is not absolute names no file here; juce::File would assert on it.
        if (! juce::File::isAbsolutePath (path))
            continue;
        const juce::File file (path);
        // Without an accepts hook the first absolute path wins; whether the file exists is not
        // checked here.
        if (actions.accepts == nullptr || actions.accepts (file))
            return file;
    }
    // A default juce::File means "none"; isInterestedInFileDrag and filesDropped compare against
    // it.
    return {};
}

bool SampleBox::isInterestedInFileDrag (const juce::StringArray& files)
{
    return actions.load != nullptr && firstAccepted (files) != juce::File();
}

void SampleBox::setDragOver (bool over)
{
    dragOver = over;
    repaint();
}

void SampleBox::fileDragEnter (const juce::StringArray&, int, int)
{
    setDragOver (true);
}

void SampleBox::fileDragExit (const juce::StringArray&)
{
    setDragOver (false);
}

void SampleBox::filesDropped (const juce::StringArray& files, int, int)
{
    // Cleared before anything else, so the outline goes even when no file is accepted.
    setDragOver (false);
    const auto file = firstAccepted (files);
    if (file != juce::File() && actions.load != nullptr)
        actions.load (file);
}

void drawEmptySlotHint (juce::Graphics& g, juce::Rectangle<float> area, const juce::String& text, float u)
{
    if (area.isEmpty())
        return;

    const auto frame = area.reduced (u);
    g.setColour (juce::Colour (0xfff3e7d8).withAlpha (0.035f));
    g.fillRoundedRectangle (frame, 5.0f * u);

    juce::Path outline, dashed;
    outline.addRoundedRectangle (frame, 5.0f * u);
    const float dashes[] { 4.0f * u, 3.0f * u };
    // createDashedStroke writes the finished shape of the dashes (4u long, 3u apart) into the
    // path, so it is filled below, not stroked.
    juce::PathStrokeType (juce::jmax (0.75f * u, 1.0f)).createDashedStroke (dashed, outline, dashes, 2);
    g.setColour (juce::Colour (0xffdfccb4).withAlpha (0.28f));
    g.fillPath (dashed);

    // A small wave glyph, then the text beside it, centred together in the frame.
    const auto font = uiFont (13.0f * u);
    const auto glyphWidth = 18.0f * u, gap = 8.0f * u;
    // The text gets at most what the glyph, the gap and 16u of margin leave. In a frame 100 wide
    // at u = 1 that is 58, and a longer text is shortened with an ellipsis; at 42 or less nothing
    // is left and the glyph stands alone.
    const auto textWidth = juce::jmin (font.getStringWidthFloat (text) + 2.0f, frame.getWidth() - glyphWidth - gap - 16.0f * u);
    const auto left = frame.getCentreX() - (glyphWidth + gap + juce::jmax (0.0f, textWidth)) / 2.0f;
    const auto middle = frame.getCentreY();

    juce::Path glyph;
    for (int i = 0; i <= 24; ++i)
    {
        const auto t = (float) i / 24.0f;
        // One and a half sine periods, rising first because y grows downwards. The last factor
        // shrinks the swing from 5u at the left towards 2.5u at the right.
        const juce::Point<float> p { left + t * glyphWidth,
                                     middle - 5.0f * u * std::sin (t * juce::MathConstants<float>::twoPi * 1.5f) * (1.0f - 0.5f * t) };
        if (i == 0)
            glyph.startNewSubPath (p);
        else
            glyph.lineTo (p);
    }
    g.setColour (juce::Colour (0xffdfccb4).withAlpha (0.6f));
    g.strokePath (glyph, juce::PathStrokeType (juce::jmax (1.1f * u, 1.0f), juce::PathStrokeType::curved, juce::PathStrokeType::rounded));

    if (textWidth > 0.0f)
    {
        g.setFont (font);
        g.setColour (juce::Colour (0xffdfccb4));
        g.drawText (text, juce::Rectangle<float> (left + glyphWidth + gap, middle - 10.0f * u, textWidth, 20.0f * u),
                    juce::Justification::centredLeft, true);
    }
}

} // namespace zt
