// The plug-in's audio processor: parameter, engine hand-over, meters and saved state.
#include "audio/TessockProcessor.h"
#include "audio/SqueezeParameterInfo.h"
#include "audio/TessockStateReader.h"
#include "editor/TessockEditor.h"

#include <cfloat>
#include <cmath>
#include <limits>

namespace tessock
{
namespace
{
const juce::Identifier noiseSeedId { "noiseSeed" };
const juce::Identifier partLevelId { "partLevelDb" };
const juce::Identifier partSecondsId { "partSeconds" };
const juce::Identifier partMatchId { "partMatchDb" };
const juce::Identifier valueId { "value" };

// The meters only ever rise here; a reader takes a value by exchanging it with 0.
void raise (std::atomic<float>& meter, float value) noexcept
{
    auto current = meter.load (std::memory_order_relaxed);
    while (value > current && ! meter.compare_exchange_weak (current, value, std::memory_order_relaxed))
    {
    }
}

// The squeeze parameter. A host may hand over a NaN or an infinity (a VST3 normalised value,
// an LV2 patch:Set); read back as it stands, it would sound like one setting and be saved as
// another. Reading it back as the last finite value keeps what is heard and what is saved the same.
class SqueezeParameter final : public juce::AudioParameterFloat
{
public:
    using juce::AudioParameterFloat::AudioParameterFloat;

private:
    float getValue() const override
    {
        const auto plain = get();
        return convertTo0to1 (std::isfinite (plain) ? plain : lastFinite.load (std::memory_order_relaxed));
    }

    void valueChanged (float plain) override
    {
        if (std::isfinite (plain))
            lastFinite.store (plain, std::memory_order_relaxed);
    }

    std::atomic<float> lastFinite { get() };
};

// What a parameter takes from a restored number: clamped to its range and snapped to its steps;
// the default for a NaN or an infinity.
float valueInForce (const juce::RangedAudioParameter& parameter, double value) noexcept
{
    if (! std::isfinite (value))
        return parameter.convertFrom0to1 (parameter.getDefaultValue());

    const auto& range = parameter.getNormalisableRange();
    return parameter.convertFrom0to1 (parameter.convertTo0to1 (juce::jlimit (range.start, range.end, (float) juce::jlimit (-1.0e30, 1.0e30, value))));
}

// Converting a finite double outside float's range is undefined; saturate it instead so an
// absurd saved level ends up at the engine's clamp rather than as an infinity.
float toFloat (double value) noexcept
{
    if (std::isfinite (value))
        return (float) juce::jlimit ((double) -FLT_MAX, (double) FLT_MAX, value);

    return (float) value;
}
} // namespace

TessockProcessor::TessockProcessor()
    : juce::AudioProcessor (BusesProperties()
                                .withInput ("Input", juce::AudioChannelSet::stereo(), true)
                                .withOutput ("Output", juce::AudioChannelSet::stereo(), true)),
      parameters (*this, nullptr, "STATE", createParameterLayout())
{
    squeezeValue = parameters.getRawParameterValue (SqueezeParameterInfo::id);
    currentSeed.exchange (getOrCreateNoiseSeed());
}

TessockProcessor::~TessockProcessor() = default;

const juce::String TessockProcessor::getName() const { return "Tessock"; }

juce::AudioProcessorValueTreeState::ParameterLayout TessockProcessor::createParameterLayout()
{
    juce::AudioProcessorValueTreeState::ParameterLayout layout;
    using Info = SqueezeParameterInfo;
    layout.add (std::make_unique<SqueezeParameter> (juce::ParameterID { Info::id, Info::version },
                                                    Info::name,
                                                    juce::NormalisableRange<float> (Info::minimum, Info::maximum, Info::step, 1.0f, false),
                                                    Info::defaultValue));
    return layout;
}

float TessockProcessor::typicalMakeUpDb (float rawSqueeze) noexcept
{
    return (float) engine::SqueezeEngine::makeUpDb (rawSqueeze / 100.0f, -18.0);
}

void TessockProcessor::giveEngineSqueeze()
{
    const auto raw = (double) squeezeValue->load (std::memory_order_relaxed);
    // A NaN would survive a clamp and silence the engine for good; it counts as no squeeze.
    engine.setSqueeze (std::isnan (raw) ? 0.0 : juce::jlimit (0.0, 100.0, raw) / 100.0);
}

void TessockProcessor::prepareToPlay (double sampleRate, int)
{
    engineSeed = currentSeed.load();
    giveEngineSqueeze();
    engine.prepare (sampleRate, engineSeed);
    applyRestoredPart();
    nextBlockSample = 0;
    hasLastHostSample = false;
    setLatencySamples (0);
    reportParametersToLv2Host();
}

void TessockProcessor::reportParametersToLv2Host()
{
    // JUCE's LV2 wrapper tells the host a parameter's value (patch:Set on its notify port) only
    // when it changes, which a new instance's never has. It prepares the processor once, when the
    // plug-in is made and after it began listening: a change reported here reaches the host with
    // the first block.
    if (wrapperType != wrapperType_LV2)
        return;
    for (auto* parameter : getParameters())
        parameter->sendValueChangedMessageToListeners (parameter->getValue());
}

void TessockProcessor::releaseResources() {}

int64_t TessockProcessor::blockPosition (int numSamples)
{
    auto position = nextBlockSample;

    if (auto* host = getPlayHead())
    {
        if (const auto info = host->getPosition(); info.hasValue() && info->getIsPlaying())
        {
            if (const auto time = info->getTimeInSamples(); time.hasValue())
            {
                // Only a fresh host position is taken; a repeated one gets the continuation.
                if (! hasLastHostSample || *time != lastHostSample)
                    position = *time;

                lastHostSample = *time;
                hasLastHostSample = true;
            }
        }
    }

    nextBlockSample = position + numSamples;
    return position;
}

void TessockProcessor::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer&)
{
    juce::ScopedNoDenormals noDenormals;

    auto mainBus = getBusBuffer (buffer, true, 0);
    const auto numSamples = mainBus.getNumSamples();

    if (const auto seed = currentSeed.load(); seed != engineSeed)
    {
        engineSeed = seed;
        engine.reseed (seed);
    }

    giveEngineSqueeze();
    applyRestoredPart();

    blockStartSample = blockPosition (numSamples);

    // The engine takes the peaks of the channels it processes as it goes; a bus of more channels
    // than it processes (never one of the accepted layouts) is scanned here.
    const bool enginePeaks = mainBus.getNumChannels() <= 2;
    const auto scannedInputPeak = enginePeaks ? 0.0f : mainBus.getMagnitude (0, numSamples);
    engine.process (mainBus.getArrayOfWritePointers(), mainBus.getNumChannels(), numSamples, blockStartSample);

    publishLivePart();

    raise (peakReductionDb, engine.getBlockPeakReductionDb());
    raise (peakInput, enginePeaks ? engine.getBlockInputPeak() : scannedInputPeak);
    raise (peakOutput, enginePeaks ? engine.getBlockOutputPeak() : mainBus.getMagnitude (0, numSamples));

    blockCounter.fetch_add (1);
}

double TessockProcessor::getTailLengthSeconds() const { return 0.0; }
bool TessockProcessor::acceptsMidi() const { return false; }
bool TessockProcessor::producesMidi() const { return false; }

juce::AudioProcessorEditor* TessockProcessor::createEditor()
{
    return new editor::TessockEditor (*this);
}

bool TessockProcessor::hasEditor() const { return true; }

int TessockProcessor::getNumPrograms() { return 1; }
int TessockProcessor::getCurrentProgram() { return 0; }
void TessockProcessor::setCurrentProgram (int) {}

// Hosts list this program by name; an empty one shows as a blank entry.
const juce::String TessockProcessor::getProgramName (int) { return "Default"; }

void TessockProcessor::changeProgramName (int, const juce::String&) {}

void TessockProcessor::publishLivePart()
{
    livePart.levelDb.store (toFloat (engine.getPartLevelDb()), std::memory_order_relaxed);
    livePart.seconds.store (engine.getPartSeconds(), std::memory_order_relaxed);
    livePart.matchDb.store (toFloat (engine.getMatchDb()), std::memory_order_relaxed);
}

void TessockProcessor::applyRestoredPart()
{
    if (restoredPartPending.exchange (false, std::memory_order_acquire))
    {
        engine.restorePart (restoredPart.levelDb.load (std::memory_order_relaxed),
                            restoredPart.seconds.load (std::memory_order_relaxed),
                            restoredPart.matchDb.load (std::memory_order_relaxed));

        // Published at once: a save between prepareToPlay and the first block must not
        // lose the part the engine has just taken.
        publishLivePart();
    }
}

void TessockProcessor::getStateInformation (juce::MemoryBlock& destData)
{
    auto xml = parameters.copyState().createXml();

    if (xml == nullptr)
        return;

    const auto& part = restoredPartPending.load (std::memory_order_acquire) ? restoredPart : livePart;
    const auto seconds = part.seconds.load (std::memory_order_relaxed);

    if (seconds > 0.0)
    {
        // A match the engine will skip is saved as the one it keeps; JUCE cannot write a NaN.
        auto matchDb = part.matchDb.load (std::memory_order_relaxed);

        if (! std::isfinite (matchDb))
            matchDb = livePart.matchDb.load (std::memory_order_relaxed);

        xml->setAttribute (partLevelId, (double) part.levelDb.load (std::memory_order_relaxed));
        xml->setAttribute (partSecondsId, seconds);
        xml->setAttribute (partMatchId, std::isfinite (matchDb) ? (double) matchDb : 0.0);
    }

    copyXmlToBinary (*xml, destData);
}

// Of several elements for one parameter the tree takes the last; the others would be saved back
// beside it, and a reader that takes the first would hear something else. A parameter without an
// element keeps the value it had but would be saved without one, so it gets an element holding it.
void TessockProcessor::keepOneElementPerParameter (juce::XmlElement& xml)
{
    juce::StringArray seen;

    for (auto i = xml.getNumChildElements(); --i >= 0;)
    {
        auto* child = xml.getChildElement (i);
        const auto id = child->getStringAttribute ("id");

        if (parameters.getParameter (id) == nullptr)
            continue;

        if (seen.contains (id))
            xml.removeChildElement (child, true);
        else
            seen.add (id);
    }

    for (auto* parameter : getParameters())
    {
        if (auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (parameter); ranged != nullptr && ! seen.contains (ranged->paramID))
        {
            auto* element = xml.createNewChildElement ("PARAM");
            element->setAttribute ("id", ranged->paramID);
            element->setAttribute (valueId, (double) ranged->convertFrom0to1 (ranged->getValue()));
        }
    }
}

void TessockProcessor::setStateInformation (const void* data, int sizeInBytes)
{
    auto xml = TessockStateReader::read (data, sizeInBytes);

    // XML tags are case-sensitive; a near miss like "state" is foreign data too.
    if (xml == nullptr || xml->getTagName() != parameters.state.getType().toString())
        return;

    const auto seconds = TessockStateReader::number (*xml, partSecondsId, 0.0);
    const auto levelDb = toFloat (TessockStateReader::number (*xml, partLevelId, -18.0));

    // The engine refuses a part without a finite level; leaving it out here keeps a save
    // before the next block from writing a level that no one will ever use.
    if (seconds > 0.0 && std::isfinite (levelDb))
    {
        restoredPart.levelDb.store (levelDb, std::memory_order_relaxed);
        restoredPart.seconds.store (seconds, std::memory_order_relaxed);
        restoredPart.matchDb.store (toFloat (TessockStateReader::number (*xml, partMatchId, 0.0)), std::memory_order_relaxed);
        restoredPartPending.store (true, std::memory_order_release);
    }
    else
    {
        // A state without a part must not bring in the part of a state restored before it
        // that the audio side has not taken yet.
        restoredPartPending.store (false, std::memory_order_release);
    }

    xml->removeAttribute (partLevelId);
    xml->removeAttribute (partSecondsId);
    xml->removeAttribute (partMatchId);

    while (auto* sideChain = xml->getChildByAttribute ("id", "sc"))
        xml->removeChildElement (sideChain, true);

    // Parameter values are handed on as the values they will be in force: clamped and on the
    // parameter's steps, the default for a missing or non-finite one (which would otherwise reach
    // the parameter unclamped, or be saved back without a value).
    for (auto* child : xml->getChildIterator())
    {
        const auto value = TessockStateReader::number (*child, valueId, std::numeric_limits<double>::quiet_NaN());
        auto* parameter = dynamic_cast<juce::RangedAudioParameter*> (parameters.getParameter (child->getStringAttribute ("id")));

        if (parameter != nullptr)
            child->setAttribute (valueId, (double) valueInForce (*parameter, value));
        else if (std::isfinite (value))
            child->setAttribute (valueId, value);
        else
            child->removeAttribute (valueId);
    }

    keepOneElementPerParameter (*xml);
    parameters.replaceState (juce::ValueTree::fromXml (*xml));
    currentSeed.exchange (getOrCreateNoiseSeed());
}

bool TessockProcessor::isBusesLayoutSupported (const BusesLayout& layouts) const
{
    const auto output = layouts.getMainOutputChannelSet();

    if (output != juce::AudioChannelSet::mono() && output != juce::AudioChannelSet::stereo())
        return false;

    return layouts.getMainInputChannelSet() == output;
}

juce::String TessockProcessor::seedToText (uint64_t seed)
{
    return juce::String ((juce::uint64) seed);
}

std::optional<uint64_t> TessockProcessor::seedFromText (const juce::String& text)
{
    const auto length = text.length();

    if (length == 0 || length > 20)
        return std::nullopt;

    uint64_t value = 0;

    for (auto p = text.getCharPointer(); ! p.isEmpty(); ++p)
    {
        const auto c = *p;

        if (c < '0' || c > '9')
            return std::nullopt;

        const auto digit = (uint64_t) (c - '0');

        if (value > (UINT64_MAX - digit) / 10)
            return std::nullopt;

        value = value * 10 + digit;
    }

    return value;
}

uint64_t TessockProcessor::getOrCreateNoiseSeed()
{
    const auto& stored = parameters.state.getProperty (noiseSeedId);

    if (stored.isString())
        if (const auto seed = seedFromText (stored.toString()))
            return *seed;

    auto& random = juce::Random::getSystemRandom();
    const auto upper = (uint64_t) (juce::uint32) random.nextInt();
    const auto lower = (uint64_t) (juce::uint32) random.nextInt();
    const auto seed = (upper << 32) | lower;

    parameters.state.setProperty (noiseSeedId, seedToText (seed), nullptr);
    return seed;
}

} // namespace tessock

// The plug-in's entry point, which the JUCE wrappers look up unqualified.
juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter()
{
    return new tessock::TessockProcessor();
}
