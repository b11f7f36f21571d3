#pragma once

#include <juce_core/juce_core.h>

#include <functional>
#include <memory>

namespace ambient
{

/** Passes another stream's reads through, calling progress after each one that brings data,
    so that whoever watches a load can tell a slow file from one that has stopped answering. */
class ProgressInputStream : public juce::InputStream
{
public:
    ProgressInputStream (std::unique_ptr<juce::InputStream> source, std::function<void()> onProgress)
        : input (std::move (source)), progress (std::move (onProgress))
    {
    }

    juce::int64 getTotalLength() override     { return input->getTotalLength(); }
    bool isExhausted() override               { return input->isExhausted(); }
    juce::int64 getPosition() override        { return input->getPosition(); }

    /** Progress is data arriving: a reader that asks for nothing, over and over, gets nowhere. */
    int read (void* destination, int maxBytes) override
    {
        const auto n = input->read (destination, maxBytes);
        if (n > 0)
            progress();
        return n;
    }

    bool setPosition (juce::int64 position) override
    {
        return input->setPosition (position);
    }

private:
    std::unique_ptr<juce::InputStream> input;
    std::function<void()> progress;
};

} // namespace ambient
