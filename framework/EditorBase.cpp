/*
 * Lays out and paints the window that a product's editor is built on, and passes keys and file
 * drops to the processor or the product. A size change runs resized(), which derives one scale
 * from the width, places header and help bar by it and hands the area between them to
 * layoutContent(). paint() keeps the backdrop, header and paintContent() result in an image and
 * copies from it until the size changes or invalidateBackground() empties it. The header is
 * measured in one place and drawn in another, so the widths and thresholds in
 * layOutHeaderWithLayout() and paintHeader() have to be changed together.
 */
#include "framework/EditorBase.h"

#include "kit/Backdrop.h"
#include "kit/BrandHeader.h"
#include "kit/Fonts.h"
#include "kit/Painters.h"
#include "kit/Palette.h"
#include "kit/Properties.h"

namespace ambient
{

using namespace zt::palette;

namespace
{

// Design units, multiplied by getScale() wherever they become pixels.
constexpr float headerHeight = 36.0f;
constexpr float helpHeight = 26.0f;

// Shared by measuring and drawing: a change of font or kerning here moves the preset bar along
// with the text.
juce::Font titleFontAt (float height)    { return zt::brandFont (height, 0).withExtraKerningFactor (0.3f); }
juce::Font subtitleFontAt (float height) { return zt::brandFont (height, 1).withExtraKerningFactor (0.26f); }

} // namespace

EditorBase::EditorBase (BaseProcessor& p)
    : juce::AudioProcessorEditor (p), baseProcessor (p), presetBar (p), randomBar (p),
      title (p.getName())
{
    setLookAndFeel (&lookAndFeel);

    addAndMakeVisible (presetBar);
    addAndMakeVisible (randomBar);
    presetBar.getProperties().set (zt::props::onDark, true);
    randomBar.getProperties().set (zt::props::onDark, true);

    helpBar.idleText = baseProcessor.getDescription();
    addAndMakeVisible (helpBar);

    // A click anywhere that is not a control gives the focus to the editor itself, which shows
    // no ring and which no key can press, rather than to the first button of the Tab order.
    setWantsKeyboardFocus (true);
    // Keeps Tab traversal inside the editor; keyPressed() adds the step from the editor itself to
    // its first or last control.
    setFocusContainerType (FocusContainerType::keyboardFocusContainer);
    setTitle (p.getName());
    // Numbers the two header bars at once; a product calls it again with its own controls.
    setFocusOrder ({});
}

// Numbers start at 1 because JUCE reads an explicit order of 0 as none set. Null entries use up no
// number: { a, nullptr, b } gives preset bar 1, random bar 2, a 3, b 4. A component left out of a
// later call keeps the number it had.
void EditorBase::setFocusOrder (const std::vector<juce::Component*>& content)
{
    std::vector<juce::Component*> order { &presetBar, &randomBar };
    order.insert (order.end(), content.begin(), content.end());
    int position = 0;
    for (auto* c : order)
        if (c != nullptr)
            c->setExplicitFocusOrder (++position);
}

void EditorBase::parentHierarchyChanged()
{
    // The standalone application's window is the editor's own: keys go to it from the start.
    // A plug-in leaves the focus with the host until the user clicks.
    if (focusGiven || baseProcessor.wrapperType != juce::AudioProcessor::wrapperType_Standalone)
        return;
    // Set before the call is queued, since the hierarchy can change several times while a window
    // is put together and one request is enough.
    focusGiven = true;
    // Deferred because the window may not be on screen yet. The editor can be deleted before the
    // message runs, hence the SafePointer.
    juce::MessageManager::callAsync ([safe = juce::Component::SafePointer<EditorBase> (this)]
    {
        if (safe != nullptr && safe->isShowing() && juce::Component::getCurrentlyFocusedComponent() == nullptr)
            safe->grabKeyboardFocus();
    });
}

// Receives the keys that the focused child left unhandled, as JUCE passes them up through the
// parents. Returning true ends that journey; false lets the key travel on.
bool EditorBase::keyPressed (const juce::KeyPress& key)
{
    zt::noteKeyboardUse (*this);
    const auto mods = key.getModifiers();
    const auto letter = juce::CharacterFunctions::toLowerCase ((juce::juce_wchar) key.getKeyCode());

    // Alt is ruled out because AltGr arrives as Ctrl+Alt on some keyboards and types characters.
    // The shortcut counts as handled even when there is nothing to undo or redo.
    if (mods.isCommandDown() && ! mods.isAltDown() && (letter == 'z' || letter == 'y'))
    {
        if (letter == 'y' || mods.isShiftDown())
            baseProcessor.redo();
        else
            baseProcessor.undo();
        return true;
    }

    auto* focused = juce::Component::getCurrentlyFocusedComponent();
    const auto presses = key == juce::KeyPress::spaceKey || key == juce::KeyPress::returnKey;
    // Comparing with == fails when a modifier is held. Return is absent here because juce::Button
    // handles it itself. The focused component may belong to another window of the same process,
    // which isParentOf() rules out.
    if (key == juce::KeyPress::spaceKey)
        if (auto* button = dynamic_cast<juce::Button*> (focused); button != nullptr && isParentOf (button))
        {
            button->triggerClick();
            return true;
        }
    // Opens by keyboard what otherwise takes a double click. While the text is being edited the
    // focus is in the label's text editor, not the label, so typing a space does not end up here.
    if (presses)
        if (auto* label = dynamic_cast<juce::Label*> (focused); label != nullptr && isParentOf (label)
                                                                 && label->isEditableOnDoubleClick())
        {
            label->showEditor();
            return true;
        }

    // isKeyCode() ignores modifiers, so Shift+Tab matches too and enters at the last control
    // instead of the first.
    if (key.isKeyCode (juce::KeyPress::tabKey) && focused == this)
    {
        const auto all = createKeyboardFocusTraverser()->getAllComponents (this);
        if (! all.empty())
            (mods.isShiftDown() ? all.back() : all.front())->grabKeyboardFocus();
        return true;
    }
    return false;
}

EditorBase::~EditorBase()
{
    // The lookAndFeel member is destroyed before the Component base, which must not be left
    // pointing at it.
    setLookAndFeel (nullptr);
}

// The title's width decides where the preset bar may start, so the header is laid out again, and
// the text is part of the cached background. resized() also runs layoutContent(), so the product's
// children must be ready for that.
void EditorBase::setTitles (const juce::String& newTitle, const juce::String& newSubtitle)
{
    title = newTitle;
    subtitle = newSubtitle;
    resized();
    invalidateBackground();
}

// setDesignSize() comes last because its setSize() can run resized() at once, which needs
// layoutMode set and the section dice attached.
void EditorBase::initialiseLayout (const zt::layout::Result& newLayout)
{
    layoutMode = true;
    layout = &newLayout;
    presetBar.useLayout();

    sectionDice.attach (*this, newLayout,
                        [this] (const juce::String& id) { return baseProcessor.isRandomizable (id); },
                        [this] (const juce::String&, const juce::StringArray& ids) { baseProcessor.randomizeSection (ids); },
                        {}, "Randomize only this section, by the Random amount; undo restores it");

    randomBar.useLayout();
    setDesignSize (newLayout.width, newLayout.height);
}

// The size is set after the design size and limits, so the resized() it causes already works with
// the new scale. For 800 x 500 the window can go from 480 x 300 to 2000 x 1250 at a ratio of 1.6.
// The height is a divisor and must not be 0.
void EditorBase::setDesignSize (int width, int height)
{
    designWidth = width;
    designHeight = height;

    setResizable (true, true);
    setResizeLimits (juce::roundToInt (0.6 * width), juce::roundToInt (0.6 * height),
                     juce::roundToInt (2.5 * width), juce::roundToInt (2.5 * height));
    if (auto* c = getConstrainer())
        c->setFixedAspectRatio ((double) width / (double) height);

    setSize (width, height);
}

// The width alone is enough because the aspect ratio is fixed: 1200 pixels on a design width of
// 800 give 1.5.
float EditorBase::getScale() const noexcept
{
    return designWidth > 0 ? (float) getWidth() / (float) designWidth : 1.0f;
}

// Truncates the help bar's height just as resized() does, so content and help bar meet without a
// gap. At 1200 x 750 and scale 1.5 the header takes 54 and the help bar 39, leaving 657.
juce::Rectangle<int> EditorBase::getContentArea() const
{
    const auto s = getScale();
    const auto top = (int) (headerHeight * s);
    return { 0, top, getWidth(), juce::jmax (0, getHeight() - top - (int) (helpHeight * s)) };
}

//==============================================================================
void EditorBase::resized()
{
    const auto s = getScale();
    getProperties().set (zt::props::darkTop, juce::roundToInt (headerHeight * s));

    if (layoutMode)
        layOutHeaderWithLayout (s);
    else
        layOutHeaderPlain (s);

    // Set before the bounds, so a layout started by setBounds() already sees the new scale.
    helpBar.scale = s;
    const auto helpH = juce::jmin (getHeight(), (int) (helpHeight * s));
    helpBar.setBounds (0, getHeight() - helpH, getWidth(), helpH);

    layoutContent (getContentArea());

    if (layoutMode)
        sectionDice.place (s);
}

// Reserves the brand's zone on the right and the title's on the left, gives the random bar up to
// 230 units beside the brand, and centres the preset bar in the rest. With width 800, scale 1, a
// right zone of 150 and a left zone of 140, the random bar starts at 420 and the preset bar fills
// 140 to 408. The jmax calls keep widths from going negative in a narrow window.
void EditorBase::layOutHeaderPlain (float s)
{
    const auto hh = juce::jmin (getHeight(), juce::roundToInt (headerHeight * s));
    const auto barY = (int) (7.0f * s);
    const auto barH = juce::jmax (0, hh - (int) (14.0f * s));

    // At scale 1 this is 36 * 0.3 = 10.8. The inner jmax keeps the upper limit from falling below
    // the lower one: at 0.6 it would be 6.6.
    const auto j = juce::jlimit (8.0f, juce::jmax (8.0f, 11.0f * s), (float) hh * 0.3f);
    const auto rightZone = (int) (30.0f * s + zt::brandHeaderWidth (j));
    const auto t = juce::jmax (0, getWidth() - rightZone);

    const auto leftZone = juce::jmin (t, (int) (zt::titleFont (15.5f * s).getStringWidthFloat (title) + 40.0f * s));
    const auto randomWidth = juce::jmax (0, juce::jmin (t - leftZone, (int) (230.0f * s)));
    randomBar.setBounds (t - randomWidth, barY, randomWidth, barH);

    const auto middle = juce::jmax (0, t - randomWidth - leftZone - (int) (12.0f * s));
    const auto presetWidth = juce::jmin (middle, (int) (300.0f * s));
    presetBar.setBounds (leftZone + (middle - presetWidth) / 2, barY, presetWidth, barH);
}

// Works in design units and converts at the end. As the scale is width over design width, f comes
// out as the design width, so the 900 and 680 thresholds do not react to dragging the window
// larger.
void EditorBase::layOutHeaderWithLayout (float s)
{
    const auto f = s > 0.0f ? (float) getWidth() / s : 0.0f;

    // Adds up to the right end of the text as paintHeader() draws it: margin 14, title, then gap
    // 14 and subtitle. The final 20 is the space before the preset bar.
    auto h = titleFontAt (17.0f).getStringWidthFloat (title.toUpperCase()) + 14.0f;
    if (f >= 900.0f)
        h += subtitleFontAt (10.0f).getStringWidthFloat (subtitle.toUpperCase()) + 14.0f;
    h += 20.0f;

    // Room for the brand: its width plus a 12 margin and a 12 gap. The small mark is 2.3 * 14 =
    // 32.2 wide, which with the same 24 makes 56.2.
    const auto l = f >= 680.0f ? zt::brandHeaderWidth (12.5f) + 24.0f : 56.2f;
    // The random bar's left edge (156 wide) less a gap of 8; the preset bar has to end before it.
    const auto m = f - l - 164.0f;
    const auto o = juce::jmin (m - h - 8.0f, 244.0f);
    const auto c = f / 2.0f - o / 2.0f;
    // Centred in the window if possible, otherwise pushed right by the title or left by the random
    // bar. With f 1000, l 150 and h 300: m is 686, o 244, c 378, so x is 378; with h 400 it
    // becomes 400. A long title can make o negative, which the jmax below turns into a width of 0.
    const auto x = h > c ? h : juce::jmin (m - o, c);

    const auto r = [s] (float v) { return juce::roundToInt (v * s); };
    presetBar.setBounds (r (x), r (7.0f), juce::jmax (0, r (o)), r (22.0f));
    randomBar.setBounds (r (f - l - 156.0f), r (7.0f), r (156.0f), r (22.0f));

    lookAndFeel.fontScale = s;
    lookAndFeel.useFontScale = true;
}

//==============================================================================
void EditorBase::paint (juce::Graphics& g)
{
    // The backdrop, header and section panels only change with the size, so they are drawn
    // once into an image at the display's pixel density; every repaint after that (each
    // animation frame of a view on top, for one) is a copy.
    const auto pixels = juce::jmax (1.0f, g.getInternalContext().getPhysicalPixelScaleFactor());
    // Rounded up so the image covers the last partial pixel: 801 points at 1.5 are 1201.5, hence
    // 1202. A move to a display of another density changes this size and so renews the image.
    const auto size = (getLocalBounds().toFloat() * pixels).getSmallestIntegerContainer();
    if (size.isEmpty())
        return;

    if (! cachedBackground.isValid() || size != backgroundSize)
    {
        backgroundSize = size;
        // Created without clearing, so paintBackground() must cover all of it; its first fillAll()
        // does, provided the background colour is opaque.
        cachedBackground = juce::Image (juce::Image::RGB, size.getWidth(), size.getHeight(), false, juce::SoftwareImageType());
        juce::Graphics painter (cachedBackground);
        // Lets paintBackground() draw in component coordinates while the image holds physical
        // pixels.
        painter.addTransform (juce::AffineTransform::scale (pixels));
        paintBackground (painter);
    }

    // Only the part under the clip, with a margin for resampling at fractional scales: JUCE blits
    // an image through a mask of its whole area, so a small repaint (one animation frame of a view)
    // would otherwise cost a good part of the whole window's.
    const auto part = (g.getClipBounds().toFloat() * pixels).getSmallestIntegerContainer().expanded (2)
                          .getIntersection (cachedBackground.getBounds());
    // The clipped image shares the pixels rather than copying them. At density 2 a clip from x 100
    // to 150 becomes 198 to 302 with the margin, and is drawn back at 198 / 2 = 99.
    if (! part.isEmpty())
        g.drawImageTransformed (cachedBackground.getClippedImage (part),
                                juce::AffineTransform::translation ((float) part.getX(), (float) part.getY()).scaled (1.0f / pixels));
}

// Drops the image without drawing; the next paint() rebuilds it, so several calls in a row cost
// one redraw.
void EditorBase::invalidateBackground()
{
    cachedBackground = {};
    repaint();
}

// Paints from back to front: base colour, backdrop, veil, frame, header, content. The result is
// cached, so paintContent() does not run for an ordinary repaint.
void EditorBase::paintBackground (juce::Graphics& g)
{
    const auto s = getScale();
    const auto bounds = getLocalBounds().toFloat();
    const auto h = bounds.getHeight();

    g.fillAll (background);

    // The context draws into the cached image, so this factor comes from the transform paint()
    // added.
    const auto pixels = juce::jmax (1.0f, g.getInternalContext().getPhysicalPixelScaleFactor());
    const auto backdrop = zt::getBackdrop (juce::roundToInt ((float) getWidth() * pixels), juce::roundToInt ((float) getHeight() * pixels));
    if (backdrop.isValid())
        g.drawImage (backdrop, bounds, juce::RectanglePlacement::stretchToFit);

    // The veil is densest at the top and thinnest at the bottom, with a dip at 28 % of the height
    // and a second rise at 55 %.
    juce::ColourGradient veil (background.withAlpha ((juce::uint8) 230), 0.0f, 0.0f, background.withAlpha ((juce::uint8) 46), 0.0f, h, false);
    veil.addColour (0.28, background.withAlpha ((juce::uint8) 97));
    veil.addColour (0.55, background.withAlpha ((juce::uint8) 158));
    g.setGradientFill (veil);
    g.fillAll();

    // Never thinner than one unit: 0.75 at scale 1 becomes 1, while scale 2 gives 1.5.
    const auto line = juce::jmax (0.75f * s, 1.0f);
    g.setGradientFill ({ amber.withAlpha ((juce::uint8) 10), 0.0f, 0.0f, amber.withAlpha ((juce::uint8) 56), 0.0f, h, false });
    g.drawRect (bounds, line);

    paintHeader (g, s);
    paintContent (g, getContentArea());
}

void EditorBase::paintHeader (juce::Graphics& g, float s)
{
    const auto w = (float) getWidth();
    const auto band = juce::Rectangle<float> (0.0f, 0.0f, w, headerHeight * s);
    const auto line = juce::jmax (0.75f * s, 1.0f);
    const auto f = s > 0.0f ? w / s : 0.0f;

    g.setGradientFill ({ juce::Colours::black.withAlpha ((juce::uint8) 117), 0.0f, 0.0f,
                         juce::Colours::black.withAlpha ((juce::uint8) 168), 0.0f, band.getBottom(), false });
    g.fillRect (band);

    // Transparent at both ends, so the line under the header fades out towards the window's sides.
    juce::ColourGradient edge (amber.withAlpha ((juce::uint8) 0), 0.0f, 0.0f, amber.withAlpha ((juce::uint8) 0), w, 0.0f, false);
    edge.addColour (0.18, amber.withAlpha ((juce::uint8) 76));
    edge.addColour (0.82, amber.withAlpha ((juce::uint8) 31));
    g.setGradientFill (edge);
    g.fillRect (0.0f, band.getBottom() - line, w, line);

    const auto upperTitle = title.toUpperCase();
    // Half the band is 18 units, so the 17 applies, the size layOutHeaderWithLayout() measures
    // with.
    const auto titleFont = titleFontAt (juce::jmin (band.getHeight() / 2.0f, 17.0f * s));
    const auto titleWidth = titleFont.getStringWidthFloat (upperTitle);
    g.setFont (titleFont);
    g.setColour (cream);
    // The extra 4 pixels keep rounding from cutting off the last letter.
    g.drawText (upperTitle, juce::Rectangle<float> (14.0f * s, 0.0f, titleWidth + 4.0f, band.getHeight()),
                juce::Justification::centredLeft, false);

    if (f >= 900.0f && subtitle.isNotEmpty())
    {
        // The subtitle starts 14 units after the title, and the divider stands in the middle of
        // that gap.
        const auto x2 = 14.0f * s + titleWidth + 14.0f * s;
        g.setColour (amber.withAlpha ((juce::uint8) 64));
        g.fillRect (juce::Rectangle<float> (x2 - 7.0f * s - line / 2.0f, band.getCentreY() - 6.0f * s, line, 12.0f * s));

        g.setFont (subtitleFontAt (10.0f * s));
        g.setColour (helpGrey);
        g.drawText (subtitle.toUpperCase(), juce::Rectangle<float> (x2, 0.0f, w - x2, band.getHeight()),
                    juce::Justification::centredLeft, false);
    }

    // 0.42 * 36 is 15.12, so 12.5 applies, the height for which layOutHeaderWithLayout() reserves
    // the brand's width.
    const auto k = juce::jmin (0.42f * headerHeight * s, 12.5f * s);
    if (f >= 680.0f)
    {
        const auto area = juce::Rectangle<float> (0.0f, band.getCentreY() - k / 2.0f, w - 12.0f * s, k);
        zt::drawBrandHeader (g, area, cream.withAlpha ((juce::uint8) 209), juce::Justification::centredRight);
    }
    else
    {
        const auto markWidth = 2.3f * 14.0f * s;
        zt::drawBrandMark (g, { w - 12.0f * s - markWidth, band.getCentreY() - 7.0f * s, markWidth, 14.0f * s },
                           cream.withAlpha ((juce::uint8) 209));
    }
}

// Drawn above the children and outside the cached image, so moving the outline does not rebuild
// the background.
void EditorBase::paintOverChildren (juce::Graphics& g)
{
    if (dropHighlight.isEmpty())
        return;

    zt::drawDropOutline (g, dropHighlight.toFloat(), juce::Colour (baseProcessor.getAccentColour()), getScale());
}

//==============================================================================
bool EditorBase::acceptsFile (const juce::File& file)
{
    // Goes by the extension, in upper or lower case, without opening the file.
    return file.existsAsFile() && file.hasFileExtension ("wav;aif;aiff;flac;ogg;mp3");
}

juce::File EditorBase::firstAcceptedFile (const juce::StringArray& paths)
{
    // The path is checked first because juce::File expects an absolute one.
    for (auto& path : paths)
        if (juce::File::isAbsolutePath (path) && acceptsFile (juce::File (path)))
            return juce::File (path);
    return {};
}

bool EditorBase::isInterestedInFileDrag (const juce::StringArray& files)
{
    // Without a handler the drag is refused here, so no outline appears either.
    return onFileDrop != nullptr && firstAcceptedFile (files) != juce::File();
}

void EditorBase::setDropHighlight (juce::Rectangle<int> area)
{
    // Drag moves arrive in quick succession; repainting just on a change spares the window
    // needless work.
    if (area != dropHighlight)
    {
        dropHighlight = area;
        repaint();
    }
}

void EditorBase::fileDragMove (const juce::StringArray&, int x, int y)
{
    setDropHighlight (dropHighlightArea != nullptr ? dropHighlightArea ({ x, y }) : getContentArea());
}

void EditorBase::fileDragExit (const juce::StringArray&)
{
    setDropHighlight ({});
}

void EditorBase::filesDropped (const juce::StringArray& files, int x, int y)
{
    // Cleared ahead of the checks, so the outline goes away even if nothing is accepted.
    setDropHighlight ({});

    if (onFileDrop == nullptr)
        return;

    // One file per drop: from notes.txt, a.wav and b.wav the handler gets a.wav, if it exists.
    if (const auto file = firstAcceptedFile (files); file != juce::File())
        onFileDrop (file, { x, y });
}

} // namespace ambient
