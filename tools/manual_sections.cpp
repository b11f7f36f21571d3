// Writes the manual's generated sections as Markdown: one paragraph for every control of the
// editor, with the name and text the editor's own help bar shows for it and, for a parameter's control, the parameter's range and default as a host sees them.
// Fails, naming them, when a parameter has no control with a help text; names the controls the
// help bar leaves unexplained.
//
//     manual_sections OUT.md

#include "editor/VelundeEditor.h"
#include "engine/VelundeProcessor.h"
#include "framework/MessagePump.h"
#include "kit/Help.h"
#include "kit/HelpBar.h"
#include "kit/Properties.h"

#include <map>

namespace
{
    // One entry of the manual before it is written out. The parameterID stays empty for a control
    // tied to no parameter, and place is the control's top-left corner in the editor's
    // coordinates, used for sorting.
    struct Control
    {
        juce::String name, text, parameterID;
        juce::Point<int> place;
    };

    // Depth first, starting with the component itself. The first ID found wins, so a panel holding
    // several parameter controls yields just the first one.
    juce::String parameterBelow (juce::Component& c)
    {
        if (const auto id = c.getProperties()[zt::props::parameterID].toString(); id.isNotEmpty())
            return id;
        for (auto* child : c.getChildren())
            if (const auto id = parameterBelow (*child); id.isNotEmpty())
                return id;
        return {};
    }

    // Looks outwards before inwards: the nearest ID on the component or its parents wins, and its
    // children are searched only when there is none. The climb stops short of the editor, so an ID
    // set there would not be given to every control.
    juce::String parameterOf (juce::Component& c, const juce::Component& editor)
    {
        for (auto* up = &c; up != nullptr && up != &editor; up = up->getParentComponent())
            if (const auto id = up->getProperties()[zt::props::parameterID].toString(); id.isNotEmpty())
                return id;
        return parameterBelow (c);
    }

    // A help name property counts even when its value is empty, a tooltip only when it has text.
    // Plain containers fail the test, but collect still walks through them.
    bool isControl (juce::Component& c)
    {
        auto* tip = dynamic_cast<juce::TooltipClient*> (&c);
        return c.getProperties().contains (zt::props::helpName) || dynamic_cast<juce::Button*> (&c) != nullptr
            || dynamic_cast<juce::Slider*> (&c) != nullptr || dynamic_cast<juce::ComboBox*> (&c) != nullptr
            || (tip != nullptr && tip->getTooltip().isNotEmpty());
    }

    zt::HelpBar* helpBarIn (juce::Component& c)
    {
        if (auto* bar = dynamic_cast<zt::HelpBar*> (&c))
            return bar;
        for (auto* child : c.getChildren())
            if (auto* bar = helpBarIn (*child))
                return bar;
        return nullptr;
    }

    /** Every visible control, with the name and text the help bar shows while the mouse is over it. */
    void collect (juce::Component& c, juce::Component& editor, zt::HelpBar& bar, std::vector<Control>& out)
    {
        // Hiding a component leaves out everything inside it. The editor is exempt because nothing
        // here puts it on screen, and a failed test at the root would end the walk at once.
        if (&c != &editor && ! c.isVisible())
            return;
        if (&c != &editor && isControl (c))
        {
            // The bar holds one name and text at a time, so they are copied before the next
            // control is resolved.
            bar.resolveFor (&c);
            out.push_back ({ bar.name, bar.text, parameterOf (c, editor), editor.getLocalPoint (&c, juce::Point<int>()) });
        }
        // The walk also goes on inside a control, so its inner parts can add entries of their own.
        for (auto* child : c.getChildren())
            collect (*child, editor, bar, out);
    }

    // Host values run from 0 to 1, so the texts for 0 and 1 are the two ends of the range. With
    // the label "dB" and end texts "-60" and "0", the result starts "From -60 dB to 0 dB".
    juce::String rangeOf (juce::RangedAudioParameter& p)
    {
        const auto unit = p.getLabel().isEmpty() ? juce::String() : " " + p.getLabel();
        const auto text = [&] (float v) { return p.getText (v, 64) + unit; };
        if (auto* choice = dynamic_cast<juce::AudioParameterChoice*> (&p))
            return "Choices: " + choice->choices.joinIntoString (", ") + "; default " + text (p.getDefaultValue()) + ".";
        return "From " + text (0.0f) + " to " + text (1.0f) + "; default " + text (p.getDefaultValue()) + ".";
    }
}

int main (int argc, char** argv)
{
    if (argc != 2)
    {
        std::fputs ("usage: manual_sections OUT.md\n", stderr);
        return 2;
    }
    // Declared first so that it is destroyed last, after the editor and processor that need JUCE's
    // message system.
    const juce::ScopedJuceInitialiser_GUI juce;
    velunde::VelundeProcessor processor { velunde::VelundeEditor::create };
    std::unique_ptr<juce::AudioProcessorEditor> editor (processor.createEditorIfNeeded());
    // Gives messages posted while the editor was being built a turn before its components are
    // read.
    ambient::pumpMessages (200);

    auto* bar = helpBarIn (*editor);
    if (bar == nullptr)
    {
        std::fputs ("manual_sections: the editor has no help bar\n", stderr);
        return 1;
    }
    std::vector<Control> controls;
    collect (*editor, *editor, *bar, controls);
    // Reading order, by row and then by column: a control at x 300, y 10 comes before one at x 20,
    // y 40. Being stable, the sort keeps a parent ahead of a child that shares its corner.
    std::stable_sort (controls.begin(), controls.end(), [] (const Control& a, const Control& b)
                      { return std::tie (a.place.y, a.place.x) < std::tie (b.place.y, b.place.x); });

    std::map<juce::String, juce::RangedAudioParameter*> parameters;
    for (auto* p : processor.getParameters())
        if (auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (p))
            parameters[ranged->getParameterID()] = ranged;

    // A control that does not say which parameter it sets shows that parameter's help text.
    for (auto& c : controls)
        for (const auto& [id, p] : parameters)
            if (const auto help = zt::lookupHelpText (processor.getProduct().folderName, id);
                c.parameterID.isEmpty() && help.isNotEmpty() && c.text.startsWith (help))
                c.parameterID = id;

    juce::StringArray problems, unexplained, written;
    juce::String parameterText, actionText;
    std::set<juce::String> shown;
    for (const auto& c : controls)
    {
        // Name and ID together form the key. Two controls called "Level" both stay if they set
        // different parameters, while a second one for the same parameter is dropped.
        if (c.name.isEmpty() || ! written.addIfNotAlreadyThere (c.name + "|" + c.parameterID))
            continue;
        // A missing text is only a warning here. The run fails later if no other control covers
        // the same parameter.
        if (c.text.isEmpty())
        {
            unexplained.add ("\"" + c.name + "\"");
            continue;
        }
        auto paragraph = "**" + c.name + "** — " + c.text + (c.text.endsWithChar ('.') ? "" : ".");
        if (const auto found = parameters.find (c.parameterID); found != parameters.end())
        {
            paragraph << " " << rangeOf (*found->second) << " Host parameter \"" << found->second->getName (64)
                      << "\" (`" << c.parameterID << "`).";
            // Marked only after the text test above, so a parameter whose controls all lack help
            // text is still reported.
            shown.insert (c.parameterID);
            parameterText << paragraph << "\n\n";
        }
        else
        {
            actionText << paragraph << "\n\n";
        }
    }
    for (const auto& [id, p] : parameters)
        if (shown.count (id) == 0)
            problems.add ("the parameter " + id + " (" + p->getName (64) + ") has no control with a help text");

    // From here on bar dangles, since it points into the editor. The parameters belong to the
    // processor and stay valid.
    editor.reset();
    // The manual can only say what the help bar says: a control it leaves unexplained is named.
    if (! unexplained.isEmpty())
        std::fprintf (stderr, "manual_sections: the help bar explains none of %s\n", unexplained.joinIntoString (", ").toRawUTF8());
    if (! problems.isEmpty())
    {
        // Returns before the output is touched, so a failed run leaves an earlier manual as it
        // was.
        std::fprintf (stderr, "manual_sections: %s\n", problems.joinIntoString ("; ").toRawUTF8());
        return 1;
    }
    const auto markdown = "## Every control\n\n### The sound's controls\n\n" + parameterText
                        + "### Buttons, menus and views\n\n" + actionText;
    return juce::File (argv[1]).replaceWithText (markdown, false, false, "\n") ? 0 : 1;
}
