/*
 * Builds a strip of controls from a list of items and reports what the user does by item id. The
 * constructor makes the components once, through makeComponent; items and components then stay
 * parallel, index for index, with nullptr where an item has no component, and resized, component
 * and filesDropped rely on that. Clicks go to onAction and choices to onChoice, both looked up at
 * event time, so the owner can set them after construction. Layout works in design units of a bar
 * 40 high, scaled to the real height.
 */
#include "kit/SourceBar.h"

#include "kit/ChoiceButtons.h"
#include "kit/Fonts.h"
#include "kit/Help.h"
#include "kit/IconButton.h"
#include "kit/Painters.h"
#include "kit/Palette.h"
#include "kit/Properties.h"

namespace zt
{

// Weights the channels by how bright they look; the weights add up to 1, so white gives 1. Pure
// green gives about 0.83 and gets dark text, pure red about 0.49 and gets light text.
juce::Colour badgeTextColour (juce::Colour c)
{
    const auto r = c.getFloatRed(), g = c.getFloatGreen(), b = c.getFloatBlue();
    const auto brightness = std::sqrt (0.241f * r * r + 0.691f * g * g + 0.068f * b * b);
    return brightness > 0.55f ? juce::Colour (0xff111215) : juce::Colour (0xfff3e7d8);
}

namespace
{

int iconFor (const juce::String& id)
{
    if (id == "dice")
        return IconButton::dice;
    if (id == "close")
        return IconButton::close;
    if (id == "folder")
        return IconButton::folder;
    return IconButton::add;
}

// The dice and close texts are the same as those in SampleBox, so change both together. An icon
// with another id gets no help.
void giveHelp (juce::Component& c, const layout::SourceItem& item)
{
    if (item.kind != SourceBar::iconKind)
        setHelp (c, item.text, {});
    else if (item.id == "dice")
        setHelp (c, "Random source", "A random sample for this slot; the parameters stay");
    else if (item.id == "close")
        setHelp (c, "Empty", "Empty this slot: no sample, silence");
}

} // namespace

SourceBar::SourceBar (std::vector<layout::SourceItem> sourceItems) : items (std::move (sourceItems))
{
    for (const auto& item : items)
    {
        auto c = makeComponent (item);
        if (c != nullptr)
        {
            c->setName (item.id);
            giveHelp (*c, item);
            addAndMakeVisible (*c);
        }
        // Pushed even when null: skipping a spacer would shift the index of the components after
        // it.
        components.push_back (std::move (c));
    }
}

SourceBar::~SourceBar() = default;

std::unique_ptr<juce::Component> SourceBar::makeComponent (const layout::SourceItem& item)
{
    const auto id = item.id;
    // The strip's kinds share one int with the layout's widget kinds: textKind is 4 like
    // layout::area and choiceKind is 5 like layout::choice, so adding a case for either of those
    // would clash.
    switch (item.kind)
    {
        case layout::spacer:
            return nullptr;

        case layout::nameButton:
            if (! item.options.isEmpty())
            {
                auto box = std::make_unique<juce::ComboBox>();
                // Combo box ids start at 1 because JUCE keeps 0 for "nothing selected"; taking 1
                // off gives the index into options, or -1 for no selection.
                box->addItemList (item.options, 1);
                box->setTextWhenNothingSelected (item.text);
                box->getProperties().set ("ztBoxed", true);
                auto* raw = box.get();
                // The box owns this lambda, so raw stays valid whenever it runs.
                box->onChange = [this, id, raw] { if (onChoice) onChoice (id, raw->getSelectedId() - 1); };
                return box;
            }
            break;

        case choiceKind:
        case togglesKind:
        {
            auto choices = std::make_unique<ChoiceButtons> (item.options, item.kind == togglesKind);
            choices->onChange = [this, id] (int index, bool) { if (onChoice) onChoice (id, index); };
            return choices;
        }

        case textKind:
        case layout::badge:
        {
            auto label = std::make_unique<juce::Label> (id, item.text);
            label->setInterceptsMouseClicks (false, false);
            label->setJustificationType (item.kind == layout::badge ? juce::Justification::centred
                                                                    : juce::Justification::centredLeft);
            if (item.kind == layout::badge)
            {
                // An item with no colour set holds -1, which becomes section colour 0.
                const auto accent = sectionColour (juce::jmax (item.colour, 0));
                label->setColour (juce::Label::backgroundColourId, accent);
                label->setColour (juce::Label::textColourId, badgeTextColour (accent));
            }
            return label;
        }

        case iconKind:
        {
            auto button = std::make_unique<IconButton> (id);
            button->icon = iconFor (id);
            button->onClick = [this, id] { if (onAction) onAction (id); };
            return button;
        }

        default:
            break;
    }

    // Reached by a name button without options and by kinds that have no case above.
    auto button = std::make_unique<juce::TextButton> (item.text);
    button->setMouseClickGrabsKeyboardFocus (false);
    button->onClick = [this, id] { if (onAction) onAction (id); };
    return button;
}

juce::Component* SourceBar::component (const juce::String& id) const
{
    for (size_t i = 0; i < items.size(); ++i)
        if (items[i].id == id)
            return components[i].get();
    return nullptr;
}

void SourceBar::resized()
{
    const auto f = (float) getHeight() / 40.0f;
    if (f <= 0.0f)
        return;

    float fixed = 4.0f * (float) juce::jmax (0, (int) items.size() - 1);
    int flexCount = 0;
    for (const auto& item : items)
    {
        if (item.width > 0.0f)
            fixed += item.width;
        else
            ++flexCount;
    }
    // The items without a width share what the fixed ones, the gaps of 4 and the margins of 8
    // leave. For a bar 400 by 40 with widths 60, 0 and 24, fixed is 92 and the middle item gets
    // 292, so the last one ends at 392. The jmax avoids a division by zero when no item is
    // flexible.
    const auto flexible = ((float) getWidth() / f - 16.0f - fixed) / (float) juce::jmax (flexCount, 1);

    float x = 8.0f;
    for (size_t i = 0; i < items.size(); ++i)
    {
        const auto& item = items[i];
        const auto w = item.width > 0.0f ? item.width : flexible;
        const auto h = item.kind == layout::badge ? 16.0f : 24.0f;
        if (auto* c = components[i].get())
        {
            // Both edges are rounded from the unrounded x and the width is their difference, so
            // rounding errors do not add up along the bar.
            const auto left = juce::roundToInt (x * f);
            c->setBounds (left, juce::roundToInt ((40.0f - h) / 2.0f * f),
                          juce::roundToInt ((x + w) * f) - left, juce::roundToInt (h * f));
            // Label fonts depend on the scale, so they are set again at each resize.
            if (auto* label = dynamic_cast<juce::Label*> (c))
                label->setFont (uiFont ((item.kind == layout::badge ? 10.5f : 12.0f) * f));
        }
        x += w + 4.0f;
    }
}

void SourceBar::paint (juce::Graphics& g)
{
    const auto f = (float) getHeight() / 40.0f;
    drawPanel (g, getLocalBounds().toFloat(), {}, f);
    if (dragOver)
        drawDropOutline (g, getLocalBounds().toFloat(), sectionColour (0), f);
}

bool SourceBar::isInterestedInFileDrag (const juce::StringArray& files)
{
    // When isInterested is set it decides alone; without it the bar takes any files as long as
    // onFilesDropped is set.
    return isInterested != nullptr ? isInterested (files) : onFilesDropped != nullptr;
}

void SourceBar::setDragOver (bool over)
{
    dragOver = over;
    repaint();
}

void SourceBar::fileDragEnter (const juce::StringArray&, int, int)
{
    setDragOver (true);
}

void SourceBar::fileDragExit (const juce::StringArray&)
{
    setDragOver (false);
}

void SourceBar::filesDropped (const juce::StringArray& files, int x, int y)
{
    setDragOver (false);
    // Stays empty when the files land on a gap or a spacer; the owner is still told about the
    // drop.
    juce::String id;
    for (size_t i = 0; i < components.size() && id.isEmpty(); ++i)
        if (components[i] != nullptr && components[i]->getBounds().contains (x, y))
            id = items[i].id;

    if (onFilesDropped != nullptr)
        onFilesDropped (files, id);
}

} // namespace zt
