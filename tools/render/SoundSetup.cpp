/*
 * Brings the processor to the sound the options describe, and lists or saves what it holds.
 * setUpSound queues a step for each thing asked for and runs them in a fixed order, from the whole
 * state down to single parameters, so that a later step can change what an earlier one set. The
 * apply functions check their input and return a message for the user on failure; the first
 * failure ends the set-up and leaves the earlier steps applied. Audio files load in the
 * background, so waitForSources has to run before their data is used.
 */
#include "tools/render/SoundSetup.h"
#include "framework/MessagePump.h"
#include "engine/BuiltinLibrary.h"
#include "engine/FileKind.h"
#include "engine/SampleLoader.h"
#include "framework/StateXml.h"
#include "framework/TypedValue.h"
#include "tools/render/FileCommit.h"

namespace tavrin
{

using ambient::plainNumber;
using ambient::withUnit;

namespace
{
    const char* const layerNames[] { "A", "B" };

    // Parameters that are not ranged are passed over, as the conversions to and from plain units
    // need that type. IDs must match exactly, including case.
    juce::RangedAudioParameter* findParameter (juce::AudioProcessor& processor, const juce::String& id)
    {
        for (auto* p : processor.getParameters())
            if (auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (p); ranged != nullptr && ranged->getParameterID() == id)
                return ranged;
        return nullptr;
    }

    juce::String unitOf (const juce::String& id)
    {
        for (const auto& row : velunde::parameterTable())
            if (id == row.id)
                return row.unit;
        return {};
    }

    // The parameter takes a normalised value, so a plain 5 in a linear range of 0 to 10 goes in as
    // 0.5. The gesture calls must stay paired around the change, as they mark where an edit begins
    // and ends.
    void setPlain (juce::RangedAudioParameter& parameter, float plain)
    {
        parameter.beginChangeGesture();
        parameter.setValueNotifyingHost (parameter.convertTo0to1 (plain));
        parameter.endChangeGesture();
    }
}

//==============================================================================
juce::Result applyState (juce::AudioProcessor& processor, const juce::File& file)
{
    juce::MemoryBlock data;
    if (! file.existsAsFile() || ! file.loadFileAsData (data))
        return juce::Result::fail ("cannot read state file " + file.getFullPathName());

    // The processor ignores unusable state silently; a renderer must say so instead.
    const auto xml = ambient::stateXmlFromBinary (data.getData(), (int) data.getSize());
    if (xml == nullptr || ! xml->hasTagName (ambient::BaseProcessor::stateType.toString()))
        return juce::Result::fail (file.getFullPathName() + " is not a saved Quorvelle Tavrin state");

    // The parsed XML served only as a check; the processor is given the original bytes.
    processor.setStateInformation (data.getData(), (int) data.getSize());
    return juce::Result::ok();
}

juce::Result applyProgram (juce::AudioProcessor& processor, const juce::String& numberOrName)
{
    const auto text = numberOrName.trim();
    const auto count = processor.getNumPrograms();

    // Digits alone are taken as a number, never as a name. The test for empty text matters because
    // containsOnly accepts it, and it would then read as program 0.
    if (text.isNotEmpty() && text.containsOnly ("0123456789"))
    {
        // Seven or more digits count as out of range without being converted, so a huge number
        // cannot overflow into a valid index. With 12 programs, 11 is accepted, while 12 and
        // 9999999 both fail.
        const auto index = text.length() <= 6 ? text.getIntValue() : count;
        if (index >= count)
            return juce::Result::fail ("program " + text + " does not exist (0 to " + juce::String (count - 1)
                                       + ", see --list-programs)");
        processor.setCurrentProgram (index);
        return juce::Result::ok();
    }

    // Names are compared whole and without regard to case; when two programs share a name, the
    // lower index is chosen.
    for (int i = 0; i < count; ++i)
        if (processor.getProgramName (i).equalsIgnoreCase (text))
        {
            processor.setCurrentProgram (i);
            return juce::Result::ok();
        }

    return juce::Result::fail ("unknown program \"" + numberOrName + "\" (see --list-programs)");
}

juce::Result applyPreset (ambient::BaseProcessor& processor, const juce::File& file)
{
    if (! file.existsAsFile())
        return juce::Result::fail ("cannot read preset file " + file.getFullPathName());

    // Parsed here only to tell a file of another kind from one that fails to load; loadUserPreset
    // then works from the file itself.
    const auto xml = ambient::presetXmlFromFile (file);
    if (xml == nullptr || ! xml->hasTagName (ambient::BaseProcessor::stateType.toString()))
        return juce::Result::fail (file.getFullPathName() + " is not a Quorvelle Tavrin preset");

    return processor.loadUserPreset (file) ? juce::Result::ok()
                                           : juce::Result::fail ("cannot read preset file " + file.getFullPathName());
}

juce::Result applyLayerSource (velunde::VelundeProcessor& processor, int layer, const juce::String& source)
{
    const juce::String name = layerNames[layer == 0 ? 0 : 1];
    const auto id = velunde::SourceId::parse (source);

    // The engine plays a nearby set for a number beyond the sets; a command line must say what it means.
    if (id.isNone() || id.namesBuiltinExactly())
    {
        processor.setSourceInternal (layer, id);
        return juce::Result::ok();
    }

    if (id.isBuiltin())
        return juce::Result::fail ("unknown source \"" + source + "\" for layer " + name + " ("
                                   + velunde::SourceId::builtin (0).toString() + " to "
                                   + velunde::SourceId::builtin (velunde::builtinCount - 1).toString() + ")");

    const juce::File file (source);
    // A folder passes this test too, which leaves it to the next one to give the more exact
    // message.
    if (! file.exists())
        return juce::Result::fail ("cannot read audio file " + source + " for layer " + name);

    if (! ambient::isRegularFile (file))
        return juce::Result::fail ("cannot read audio file " + source + " for layer " + name + ": not a regular file");

    if (! file.hasFileExtension (ambient::sampleFileExtensions))
        return juce::Result::fail ("unsupported audio file " + source + " for layer " + name
                                   + " (wav, aif, aiff, flac, ogg or mp3)");

    // Whether the file can be decoded shows only once it has loaded, so the source is set first,
    // then waited for, then asked about.
    processor.setSourceInternal (layer, id);

    // A fallback is an error for a file named on the command line, so the warning text is dropped
    // and isSourceMissing decides below.
    juce::StringArray ignored;
    if (const auto loaded = waitForSources (processor, ignored); loaded.failed())
        return loaded;

    if (processor.getSources().isSourceMissing (layer))
        return juce::Result::fail ("unsupported or damaged audio file " + source + " for layer " + name);

    return juce::Result::ok();
}

juce::Result applySetting (juce::AudioProcessor& processor, const juce::String& id, const juce::String& valueText)
{
    auto* parameter = findParameter (processor, id);
    if (parameter == nullptr)
        return juce::Result::fail ("unknown parameter \"" + id + "\" (see --list-parameters)");

    const auto typed = ambient::readTypedValue (*parameter, valueText, unitOf (id));
    if (! typed.plain.has_value())
        return juce::Result::fail (typed.problem);

    setPlain (*parameter, *typed.plain);
    return juce::Result::ok();
}

// Succeeds even when a layer fell back to a built-in set, adding a warning; only running out of
// time is a failure. Layers that are ready cost no waiting.
juce::Result waitForSources (velunde::VelundeProcessor& processor, juce::StringArray& warnings, int timeoutMs)
{
    const auto deadline = juce::Time::getMillisecondCounter() + (juce::uint32) timeoutMs;

    while (processor.getSources().isSourceLoading (0) || processor.getSources().isSourceLoading (1))
    {
        if (juce::Time::getMillisecondCounter() > deadline)
            return juce::Result::fail ("audio files took longer than " + juce::String (timeoutMs / 1000) + " s to load");

        // Pumping messages instead of sleeping lets work queued for this thread run while the
        // files load.
        ambient::pumpMessages (5);
    }

    for (int layer = 0; layer < 2; ++layer)
        if (processor.getSources().isSourceMissing (layer))
            warnings.add ("layer " + juce::String (layerNames[layer]) + " source " + processor.getSources().getSourceId (layer).toString()
                          + " cannot be used; playing " + velunde::builtinName (velunde::SourceBank::fallbackBuiltin (layer))
                          + " instead");

    return juce::Result::ok();
}

juce::Result setUpSound (velunde::VelundeProcessor& processor, const RenderOptions& options)
{
    std::vector<std::function<juce::Result()>> steps;

    if (options.state != juce::File())
        steps.push_back ([&] { return applyState (processor, options.state); });

    if (options.program.isNotEmpty())
        steps.push_back ([&] { return applyProgram (processor, options.program); });

    if (options.preset != juce::File())
        steps.push_back ([&] { return applyPreset (processor, options.preset); });

    // The layer number is copied into the step because the loop variable is gone by the time the
    // step runs, while source refers to the string inside options.
    for (int layer = 0; layer < 2; ++layer)
        if (const auto& source = options.layers[(size_t) layer]; source.isNotEmpty())
            steps.push_back ([&processor, layer, &source] { return applyLayerSource (processor, layer, source); });

    // Settings come last so that a program or preset cannot overwrite them. If one ID is given
    // twice, as 1 and then 2, the parameter ends at 2.
    for (const auto& setting : options.settings)
        steps.push_back ([&processor, &setting] { return applySetting (processor, setting.first, setting.second); });

    for (const auto& step : steps)
        if (const auto result = step(); result.failed())
            return result;

    return juce::Result::ok();
}

juce::Result saveState (juce::AudioProcessor& processor, const juce::File& file)
{
    juce::MemoryBlock data;
    processor.getStateInformation (data);

    return writeWholeFile (file, [&data] (juce::OutputStream& out) { return out.write (data.getData(), data.getSize()); });
}

//==============================================================================
juce::String programList (juce::AudioProcessor& processor)
{
    juce::String text;
    // The number printed is the index applyProgram accepts, counted from 0.
    for (int i = 0; i < processor.getNumPrograms(); ++i)
        text << juce::String (i).paddedLeft (' ', 3) << "  " << processor.getProgramName (i) << "\n";
    return text;
}

juce::String parameterList (juce::AudioProcessor& processor)
{
    juce::String text;
    // The header and the rows must use the same widths: 10, 17 and 25. Padding does not shorten,
    // so a longer entry pushes the rest of its line to the right.
    text << juce::String ("ID").paddedRight (' ', 10) << juce::String ("Name").paddedRight (' ', 17)
         << juce::String ("Range").paddedRight (' ', 25) << "Default\n";

    for (auto* p : processor.getParameters())
    {
        auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (p);
        if (ranged == nullptr)
            continue;

        const auto id = ranged->getParameterID();
        const auto unit = unitOf (id);
        // The default is held normalised from 0 to 1 and has to be converted before it is shown.
        const auto defaultPlain = ranged->convertFrom0to1 (ranged->getDefaultValue());
        juce::String range, defaultText;

        // For a choice the plain value is the index of the entry, so a default of 2 prints the
        // text of the third choice.
        if (auto* choice = dynamic_cast<juce::AudioParameterChoice*> (ranged))
        {
            range = choice->choices.joinIntoString (" | ");
            defaultText = choice->choices[(int) defaultPlain];
        }
        else
        {
            const auto& r = ranged->getNormalisableRange();
            range = plainNumber (r.start) + " .. " + withUnit (r.end, unit);
            defaultText = withUnit (defaultPlain, unit);
        }

        text << id.paddedRight (' ', 10) << ranged->getName (64).paddedRight (' ', 17)
             << range.paddedRight (' ', 25) << defaultText << "\n";
    }

    return text;
}

} // namespace tavrin
