// Feeds arbitrary bytes to setStateInformation. Any crash, sanitizer report, non-finite output,
// a saved state that does not restore to itself or one that does not hold the squeeze in force
// exactly once is a finding.
#include "audio/SqueezeParameterInfo.h"
#include "audio/TessockProcessor.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

using tessock::SqueezeParameterInfo;
using tessock::TessockProcessor;

namespace
{
static juce::MemoryBlock saved (TessockProcessor& processor)
{
    juce::MemoryBlock block;
    processor.getStateInformation (block);
    return block;
}

[[noreturn]] void finding (const char* what)
{
    std::fprintf (stderr, "fuzz-state: %s\n", what);
    std::abort();
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size);

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    // Never destroyed: at exit it would run after JUCE's own statics are gone.
    static const auto* juceLibrary = new juce::ScopedJuceInitialiser_GUI();
    juce::ignoreUnused (juceLibrary);

    TessockProcessor processor;
    processor.setStateInformation (data, (int) size);

    const auto first = saved (processor);
    const auto xml = juce::AudioProcessor::getXmlFromBinary (first.getData(), (int) first.getSize());

    if (xml == nullptr || xml->getTagName() != "STATE")
        finding ("the saved state is not a STATE document");

    if (! TessockProcessor::seedFromText (xml->getStringAttribute ("noiseSeed")).has_value())
        finding ("the saved state has no readable seed");

    // One element for the parameter, holding the value in force, finite.
    {
        int elements = 0;
        for (const auto* child : xml->getChildIterator())
            elements += child->getStringAttribute ("id") == SqueezeParameterInfo::id ? 1 : 0;

        const auto inForce = processor.parameters.getRawParameterValue (SqueezeParameterInfo::id)->load();
        const auto* element = xml->getChildByAttribute ("id", SqueezeParameterInfo::id);

        if (elements != 1 || element == nullptr || (float) element->getDoubleAttribute ("value", -1.0) != inForce
            || ! std::isfinite (inForce))
            finding ("the saved state does not hold the squeeze in force exactly once");
    }

    // What one instance saves, another restores to the very same state.
    {
        TessockProcessor other;
        other.setStateInformation (first.getData(), (int) first.getSize());

        if (saved (other) != first)
            finding ("a saved state does not restore to itself");
    }

    processor.prepareToPlay (44100.0, 64);
    juce::AudioBuffer<float> buffer (2, 64);

    for (int i = 0; i < 64; ++i)
    {
        buffer.setSample (0, i, 0.9f * (float) std::sin (i * 0.3));
        buffer.setSample (1, i, (i % 7) * 0.1f - 0.3f);
    }

    juce::MidiBuffer midi;
    processor.processBlock (buffer, midi);
    processor.processBlock (buffer, midi);

    for (int ch = 0; ch < 2; ++ch)
        for (int i = 0; i < 64; ++i)
            if (! std::isfinite (buffer.getSample (ch, i)))
                finding ("non-finite output after a restore");

    // A state restored over a running instance, then saved again, must still be sound.
    processor.setStateInformation (data, (int) size);
    processor.processBlock (buffer, midi);
    saved (processor);
    return 0;
}
