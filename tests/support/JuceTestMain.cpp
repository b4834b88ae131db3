// Test main for suites that use JUCE: starts JUCE's GUI support (headless painting needs it)
// and fails the running test whenever JUCE logs an assertion.
#include <gtest/gtest.h>
#include <juce_events/juce_events.h>

namespace
{
struct FailingLogger final : juce::Logger
{
    void logMessage (const juce::String& message) override
    {
        if (message.contains ("JUCE Assertion failure"))
            ADD_FAILURE() << message;
        else
            std::cerr << message << '\n';
    }
};
} // namespace

int main (int argc, char** argv)
{
    ::testing::InitGoogleTest (&argc, argv);
    juce::ScopedJuceInitialiser_GUI juce;
    FailingLogger logger;
    juce::Logger::setCurrentLogger (&logger);
    const int result = RUN_ALL_TESTS();
    juce::Logger::setCurrentLogger (nullptr);
    return result;
}
