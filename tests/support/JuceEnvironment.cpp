#include <gtest/gtest.h>
#include <juce_events/juce_events.h>

namespace
{
    /** Every test runs with a message manager, as inside a host. */
    class JuceEnvironment : public ::testing::Environment
    {
    public:
        void SetUp() override    { initialiser = std::make_unique<juce::ScopedJuceInitialiser_GUI>(); }
        void TearDown() override { initialiser.reset(); }

    private:
        std::unique_ptr<juce::ScopedJuceInitialiser_GUI> initialiser;
    };

    const auto* const environment = ::testing::AddGlobalTestEnvironment (new JuceEnvironment());
}
