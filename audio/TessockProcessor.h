// The plug-in's audio processor: the "squeeze" parameter, the engine, the meters the
// editor reads and the saved state (parameter, noise seed and the learned part).
#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include "audio/engine/SqueezeEngine.h"

#include <atomic>
#include <cstdint>
#include <optional>

namespace tessock
{
class TessockProcessor : public juce::AudioProcessor
{
public:
    TessockProcessor();
    ~TessockProcessor() override;

    const juce::String getName() const override;

    void prepareToPlay (double sampleRate, int maximumExpectedSamplesPerBlock) override;
    void releaseResources() override;
    void processBlock (juce::AudioBuffer<float>&, juce::MidiBuffer&) override;
    using juce::AudioProcessor::processBlock;

    double getTailLengthSeconds() const override;
    bool acceptsMidi() const override;
    bool producesMidi() const override;

    juce::AudioProcessorEditor* createEditor() override;
    bool hasEditor() const override;

    int getNumPrograms() override;
    int getCurrentProgram() override;
    void setCurrentProgram (int) override;
    const juce::String getProgramName (int) override;
    void changeProgramName (int, const juce::String&) override;

    void getStateInformation (juce::MemoryBlock& destData) override;
    void setStateInformation (const void* data, int sizeInBytes) override;

    bool isBusesLayoutSupported (const BusesLayout& layouts) const override;

    static juce::AudioProcessorValueTreeState::ParameterLayout createParameterLayout();

    /** The make-up the engine gives at a Squeeze setting (0..100) to a part at a typical -18 dB:
        what the editor's scene shows as haze. */
    static float typicalMakeUpDb (float rawSqueeze) noexcept;

    // Unsigned decimal text of a seed, and its strict reading: anything but 1 to 20 decimal
    // digits whose value fits 64 bits gives nothing.
    static juce::String seedToText (uint64_t seed);
    static std::optional<uint64_t> seedFromText (const juce::String& text);

    juce::AudioProcessorValueTreeState parameters;

    // Meters for the editor: raised on the audio thread, taken by exchanging with 0.
    std::atomic<float> peakReductionDb { 0.0f };
    std::atomic<float> peakInput { 0.0f };
    std::atomic<float> peakOutput { 0.0f };
    std::atomic<int> blockCounter { 0 };

    static_assert (std::atomic<float>::is_always_lock_free);
    static_assert (std::atomic<int>::is_always_lock_free);

private:
    struct PartSnapshot
    {
        std::atomic<float> levelDb { 0.0f };
        std::atomic<double> seconds { 0.0 };
        std::atomic<float> matchDb { 0.0f };
    };

    static_assert (std::atomic<double>::is_always_lock_free);
    static_assert (std::atomic<uint64_t>::is_always_lock_free);
    static_assert (std::atomic<bool>::is_always_lock_free);

    uint64_t getOrCreateNoiseSeed();
    void applyRestoredPart();
    void keepOneElementPerParameter (juce::XmlElement&);
    void publishLivePart();
    void giveEngineSqueeze();
    void reportParametersToLv2Host();
    int64_t blockPosition (int numSamples);

    std::atomic<float>* squeezeValue = nullptr;
    engine::SqueezeEngine engine;

    int64_t blockStartSample = 0;
    int64_t nextBlockSample = 0;
    int64_t lastHostSample = 0;
    bool hasLastHostSample = false;

    std::atomic<uint64_t> currentSeed { 0 };
    uint64_t engineSeed = 0;

    PartSnapshot livePart;
    PartSnapshot restoredPart;
    std::atomic<bool> restoredPartPending { false };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TessockProcessor)
};

} // namespace tessock
