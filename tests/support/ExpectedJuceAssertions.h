// For calls that are known to trip a JUCE assertion: while one of these lives, JUCE's logged
// assertions are swallowed instead of failing the running test.
#pragma once

#include <juce_core/juce_core.h>

struct ExpectedJuceAssertions final : juce::Logger
{
    ExpectedJuceAssertions() : previous (juce::Logger::getCurrentLogger()) { juce::Logger::setCurrentLogger (this); }
    ~ExpectedJuceAssertions() override { juce::Logger::setCurrentLogger (previous); }
    void logMessage (const juce::String&) override {}
    juce::Logger* previous;
};
