#pragma once

// The plug-in's own state inside the state JUCE's VST3 host keeps for it.

#include <juce_audio_processors/juce_audio_processors.h>

namespace hosted
{

/** The host's state of an instance, split into the plug-in's own tree and what the plug-in's
    wrapper appends to it, so a test can edit the tree and put it back. */
struct ComponentState
{
    std::unique_ptr<juce::XmlElement> hostXml;
    juce::XmlElement* component = nullptr;
    std::unique_ptr<juce::XmlElement> ours;
    juce::MemoryBlock raw, trailer;

    explicit ComponentState (const juce::MemoryBlock& hostState)
    {
        hostXml = juce::AudioProcessor::getXmlFromBinary (hostState.getData(), (int) hostState.getSize());
        if (hostXml == nullptr)
            return;

        component = hostXml->getChildByName ("IComponent");
        if (component == nullptr)
            return;

        raw.fromBase64Encoding (component->getAllSubText());
        ours = juce::AudioProcessor::getXmlFromBinary (raw.getData(), (int) raw.getSize());
        if (ours == nullptr)
            return;

        const auto length = (size_t) juce::ByteOrder::littleEndianInt (static_cast<const char*> (raw.getData()) + 4);
        const auto used = 8 + length + 1;
        if (raw.getSize() > used)
            trailer.append (static_cast<const char*> (raw.getData()) + used, raw.getSize() - used);
    }

    /** The host's state with the plug-in's part replaced by the given bytes. */
    juce::MemoryBlock withComponentBytes (const juce::MemoryBlock& bytes) const
    {
        component->deleteAllTextElements();
        component->addTextElement (bytes.toBase64Encoding());

        juce::MemoryBlock out;
        juce::AudioProcessor::copyXmlToBinary (*hostXml, out);
        return out;
    }

    /** The host's state with the (edited) tree put back in front of the wrapper's part. */
    juce::MemoryBlock rebuild() const
    {
        juce::MemoryBlock bytes;
        juce::AudioProcessor::copyXmlToBinary (*ours, bytes);
        bytes.append (trailer.getData(), trailer.getSize());
        return withComponentBytes (bytes);
    }
};

/** The plug-in's own state tree of an instance, or null. */
inline std::unique_ptr<juce::XmlElement> pluginState (juce::AudioPluginInstance& instance)
{
    juce::MemoryBlock hostState;
    instance.getStateInformation (hostState);
    return std::move (ComponentState (hostState).ours);
}

} // namespace hosted
