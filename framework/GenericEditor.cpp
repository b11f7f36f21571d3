/*
 * Creates a control for each ranged parameter, picked by the parameter's type, derives a grid from
 * their number and sizes the window to it. Later resizes run through layoutContent(), which scales
 * the same grid.
 */
#include "framework/GenericEditor.h"

#include "framework/Knob.h"
#include "framework/ParamButton.h"
#include "framework/ParamChoice.h"

namespace ambient
{

namespace
{

int columnsFor (int count)
{
    // Up to four controls share one row, five to eight use four columns, nine or ten use five. The
    // minimum of 1 keeps the row calculation from dividing by zero when there are no parameters.
    if (count > 10) return 6;
    if (count >= 9) return 5;
    if (count >= 5) return 4;
    return juce::jmax (1, count);
}

} // namespace

GenericEditor::GenericEditor (BaseProcessor& p) : EditorBase (p)
{
    for (auto* parameter : p.getParameters())
    {
        auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (parameter);
        if (ranged == nullptr)
            continue;

        const auto id = ranged->getParameterID();
        juce::Component* control = nullptr;
        if (dynamic_cast<juce::AudioParameterChoice*> (ranged) != nullptr)
            control = new ParamChoice (p, id);
        else if (dynamic_cast<juce::AudioParameterBool*> (ranged) != nullptr)
            control = new ParamButton (p, id);
        else
            control = new Knob (p, id, {});

        addAndMakeVisible (controls.add (control));
    }

    columns = columnsFor (controls.size());
    // Rounds up: 7 controls in 4 columns give 10 / 4 = 2 rows.
    rows = (controls.size() + columns - 1) / columns;
    // Comes last because it triggers layoutContent(), which needs the controls and columns. Six
    // columns need only 668, so the 900 minimum decides the width.
    setDesignSize (juce::jmax (900, 104 * columns + 44), 122 * rows + 102);
}

GenericEditor::~GenericEditor() = default;

void GenericEditor::layoutContent (juce::Rectangle<int> area)
{
    const auto s = getScale();
    const auto cellW = 104.0f * s, cellH = 122.0f * s, pad = 5.0f * s;
    const auto left = (float) area.getX() + ((float) area.getWidth() - (float) columns * cellW) / 2.0f;

    for (int i = 0; i < controls.size(); ++i)
    {
        auto* control = controls[i];
        const auto x = left + (float) (i % columns) * cellW + pad;
        const auto y = (float) area.getY() + 16.0f * s + (float) (i / columns) * cellH + pad;
        juce::Rectangle<float> cell (x, y, cellW - 2.0f * pad, cellH - 2.0f * pad);

        // Flatter controls keep the cell's centre, so they line up with the knobs in their row.
        if (dynamic_cast<ParamButton*> (control) != nullptr)
            cell = cell.withSizeKeepingCentre (cell.getWidth(), 30.0f * s);
        else if (dynamic_cast<ParamChoice*> (control) != nullptr)
            cell = cell.withSizeKeepingCentre (cell.getWidth(), 54.0f * s);

        control->setBounds (cell.toNearestInt());
    }
}

} // namespace ambient
