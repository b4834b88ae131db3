// The render loop. Every file is written beside its target under a temporary name and moved
// into place only when complete.
#include "tools/render/OfflineRender.h"

#include "audio/TessockProcessor.h"
#include "tools/render/LevelPlot.h"
#include "tools/render/LoudnessMeter.h"

#include <filesystem>
#include <memory>

namespace
{
// Reports a playing transport at the position of the block being processed.
class RenderPlayHead final : public juce::AudioPlayHead
{
public:
    explicit RenderPlayHead (double rate) : sampleRate (rate) {}

    juce::Optional<PositionInfo> getPosition() const override
    {
        PositionInfo info;
        info.setIsPlaying (true);
        info.setTimeInSamples (position);
        info.setTimeInSeconds ((double) position / sampleRate);
        info.setBpm (120.0);
        info.setTimeSignature (TimeSignature {});
        info.setPpqPosition ((double) position / sampleRate * 2.0);
        return info;
    }

    juce::int64 position = 0;

private:
    double sampleRate;
};

juce::RangedAudioParameter* findParameter (juce::AudioProcessor& processor, const juce::String& id)
{
    for (auto* p : processor.getParameters())
        if (auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (p))
            if (ranged->getParameterID() == id)
                return ranged;
    return nullptr;
}

juce::String decibels (double linear, int decimals = 1)
{
    const double db = LoudnessMeter::toDecibels (linear);
    return std::isfinite (db) ? juce::String (db, decimals) : juce::String ("-inf");
}

juce::var jsonNumber (double value)
{
    return std::isfinite (value) ? juce::var (std::round (value * 1000.0) / 1000.0) : juce::var();
}

std::optional<std::string> writeFileSafely (const juce::File& target, const void* data, size_t size)
{
    juce::TemporaryFile temp (target);
    if (! temp.getFile().replaceWithData (data, size) || ! temp.overwriteTargetFileWithTemporary())
        return "cannot write '" + target.getFullPathName().toStdString() + "'";
    return std::nullopt;
}

std::string quoted (const juce::File& f)
{
    // Built by appending: GCC 12 reports a false overlap (-Wrestrict) for "'" + std::string.
    std::string q (1, '\'');
    q += f.getFullPathName().toStdString();
    q += '\'';
    return q;
}
} // namespace

bool OfflineRender::sameFile (const juce::File& a, const juce::File& b)
{
    std::error_code error;
    const std::filesystem::path pa (a.getFullPathName().toStdString()), pb (b.getFullPathName().toStdString());

    if (std::filesystem::exists (pa, error) && std::filesystem::exists (pb, error))
        return std::filesystem::equivalent (pa, pb, error);

    const auto ca = std::filesystem::weakly_canonical (pa, error);
    const auto cb = std::filesystem::weakly_canonical (pb, error);
    return ca == cb;
}

std::optional<std::string> OfflineRender::run (const RenderOptions& options, RenderReport& report,
                                               const Progress& progress)
{
    const auto cwd = juce::File::getCurrentWorkingDirectory();
    const auto inputFile = cwd.getChildFile (options.input);
    const auto outputFile = cwd.getChildFile (options.output);

    if (inputFile.isDirectory())
        return "cannot read input " + quoted (inputFile) + ": it is a directory";

    if (! inputFile.existsAsFile())
        return "cannot read input " + quoted (inputFile) + ": no such file";

    if (sameFile (inputFile, outputFile))
        return "output " + quoted (outputFile) + " is the input file; choose another output";

    for (const auto* extra : { &options.plot, &options.saveState })
        if (! extra->empty() && sameFile (inputFile, cwd.getChildFile (*extra)))
            return "'" + *extra + "' is the input file; choose another name";

    if (outputFile.isDirectory())
        return "output " + quoted (outputFile) + " is a directory";

    if (! outputFile.getParentDirectory().isDirectory())
        return "cannot write output " + quoted (outputFile) + ": no such directory";

    juce::AudioFormatManager formats;
    formats.registerBasicFormats();

    const auto extension = outputFile.getFileExtension().toLowerCase();
    auto* outputFormat = formats.findFormatForFileExtension (extension);

    if (outputFormat == nullptr || ! (extension == ".wav" || extension == ".aif" || extension == ".aiff" || extension == ".flac"))
        return "unsupported output format '" + extension.toStdString() + "': use .wav, .aif, .aiff or .flac";

    if (options.floatOutput && extension != ".wav")
        return "--float needs a .wav output";

    std::unique_ptr<juce::AudioFormatReader> reader (formats.createReaderFor (inputFile));

    if (reader == nullptr)
    {
        if (! inputFile.hasReadAccess())
            return "cannot read input " + quoted (inputFile) + ": permission denied";
        return "cannot read input " + quoted (inputFile) + ": not a WAV, AIFF or FLAC file, or damaged";
    }

    const int channels = (int) reader->numChannels;
    const double sampleRate = reader->sampleRate;

    if (channels != 1 && channels != 2)
        return "input " + quoted (inputFile) + " has " + std::to_string (channels) + " channels; only mono and stereo are supported";

    if (! (sampleRate >= 8000.0 && sampleRate <= 384000.0))
        return "input " + quoted (inputFile) + " has an unsupported sample rate";

    std::unique_ptr<juce::AudioProcessor> processor (createPluginFilter());
    auto* tessock = dynamic_cast<TessockProcessor*> (processor.get());
    auto* squeezeParameter = findParameter (*processor, "squeeze");

    if (tessock == nullptr || squeezeParameter == nullptr)
        return "the plug-in's processor is not available";

    if (! options.loadState.empty())
    {
        const auto stateFile = cwd.getChildFile (options.loadState);
        juce::MemoryBlock state;
        if (! stateFile.existsAsFile() || ! stateFile.loadFileAsData (state))
            return "cannot read state file " + quoted (stateFile);
        processor->setStateInformation (state.getData(), (int) state.getSize());
    }

    if (options.squeeze)
        squeezeParameter->setValueNotifyingHost (squeezeParameter->convertTo0to1 ((float) *options.squeeze));

    const auto set = channels == 1 ? juce::AudioChannelSet::mono() : juce::AudioChannelSet::stereo();
    juce::AudioProcessor::BusesLayout layout;
    layout.inputBuses.add (set);
    layout.outputBuses.add (set);

    if (! processor->setBusesLayout (layout))
        return "the plug-in refused a " + std::to_string (channels) + "-channel layout";

    const int blockSize = options.blockSize;
    RenderPlayHead playHead (sampleRate);
    processor->setPlayHead (&playHead);
    processor->setNonRealtime (true);
    processor->setRateAndBufferSizeDetails (sampleRate, blockSize);
    processor->prepareToPlay (sampleRate, blockSize);

    juce::TemporaryFile tempOutput (outputFile);
    std::unique_ptr<juce::AudioFormatWriter> writer;
    {
        auto stream = std::make_unique<juce::FileOutputStream> (tempOutput.getFile());
        if (! stream->openedOk())
            return "cannot write output " + quoted (outputFile) + ": " + stream->getStatus().getErrorMessage().toStdString();

        writer.reset (outputFormat->createWriterFor (stream.get(), sampleRate, (unsigned int) channels,
                                                     options.floatOutput ? 32 : 24, {}, 0));
        if (writer == nullptr)
            return "cannot write " + extension.toStdString() + " at this sample rate and channel count";
        stream.release();   // the writer owns it now
    }

    LoudnessMeter inputMeter, outputMeter;
    inputMeter.prepare (sampleRate, channels);
    outputMeter.prepare (sampleRate, channels);

    report = {};
    report.sampleRate = sampleRate;
    report.numChannels = channels;
    report.numFrames = reader->lengthInSamples;
    report.squeeze = squeezeParameter->convertFrom0to1 (squeezeParameter->getValue());

    juce::AudioBuffer<float> buffer (channels, blockSize);
    juce::MidiBuffer midi;
    const juce::int64 total = reader->lengthInSamples;
    const juce::int64 historyStep = std::max<juce::int64> (1, (juce::int64) (sampleRate * 0.01));
    LevelPoint pending;
    juce::int64 pendingStart = 0;
    double lastProgress = -1.0;

    for (juce::int64 pos = 0; pos < total; pos += blockSize)
    {
        const int n = (int) std::min<juce::int64> (blockSize, total - pos);
        buffer.setSize (channels, n, false, false, true);

        if (! reader->read (&buffer, 0, n, pos, true, true))
            return "cannot read input " + quoted (inputFile) + ": read error";

        inputMeter.process (buffer.getArrayOfReadPointers(), channels, n);
        const float inPeak = buffer.getMagnitude (0, n);

        playHead.position = pos;
        processor->processBlock (buffer, midi);

        const float reduction = tessock->peakReductionDb.exchange (0.0f);
        tessock->peakInput.exchange (0.0f);
        tessock->peakOutput.exchange (0.0f);

        outputMeter.process (buffer.getArrayOfReadPointers(), channels, n);
        const float outPeak = buffer.getMagnitude (0, n);
        report.largestReductionDb = std::max (report.largestReductionDb, reduction);

        pending.inputPeak = std::max (pending.inputPeak, inPeak);
        pending.outputPeak = std::max (pending.outputPeak, outPeak);
        pending.reductionDb = std::max (pending.reductionDb, reduction);

        if (pos + n - pendingStart >= historyStep || pos + n == total)
        {
            pending.seconds = (double) pendingStart / sampleRate;
            report.history.push_back (pending);
            pending = {};
            pendingStart = pos + n;
        }

        if (! writer->writeFromAudioSampleBuffer (buffer, 0, n))
            return "cannot write output " + quoted (outputFile) + ": disk full or write error";

        if (progress)
        {
            const double fraction = (double) (pos + n) / (double) total;
            if (fraction - lastProgress >= 0.01 || pos + n == total)
            {
                progress (fraction);
                lastProgress = fraction;
            }
        }
    }

    processor->releaseResources();
    processor->setPlayHead (nullptr);

    writer.reset();   // flushes and closes the temporary file

    report.inputLufs = inputMeter.getIntegratedLufs();
    report.outputLufs = outputMeter.getIntegratedLufs();
    report.inputSamplePeak = inputMeter.getSamplePeak();
    report.outputSamplePeak = outputMeter.getSamplePeak();
    report.inputTruePeak = inputMeter.getTruePeak();
    report.outputTruePeak = outputMeter.getTruePeak();

    if (! options.saveState.empty())
    {
        juce::MemoryBlock state;
        processor->getStateInformation (state);
        if (auto error = writeFileSafely (cwd.getChildFile (options.saveState), state.getData(), state.getSize()))
            return error;
    }

    if (! options.plot.empty())
    {
        juce::MemoryOutputStream png;
        if (! LevelPlot::draw (report, inputFile.getFileName()).writeTo (png))
            return "cannot draw the plot";
        if (auto error = writeFileSafely (cwd.getChildFile (options.plot), png.getData(), png.getDataSize()))
            return error;
    }

    if (! tempOutput.overwriteTargetFileWithTemporary())
        return "cannot write output " + quoted (outputFile);

    return std::nullopt;
}

juce::String RenderReport::toText() const
{
    const auto lufs = [] (double v) { return std::isfinite (v) ? juce::String (v, 1) : juce::String ("-inf"); };
    juce::String s;
    s << "squeeze " << juce::String (squeeze, 1) << ", " << numChannels << " ch, "
      << juce::String (sampleRate, 0) << " Hz, " << juce::String ((double) numFrames / sampleRate, 2) << " s\n";
    s << "input   " << lufs (inputLufs).paddedLeft (' ', 6) << " LUFS   true peak "
      << decibels (inputTruePeak).paddedLeft (' ', 6) << " dBTP   sample peak "
      << decibels (inputSamplePeak).paddedLeft (' ', 6) << " dBFS\n";
    s << "output  " << lufs (outputLufs).paddedLeft (' ', 6) << " LUFS   true peak "
      << decibels (outputTruePeak).paddedLeft (' ', 6) << " dBTP   sample peak "
      << decibels (outputSamplePeak).paddedLeft (' ', 6) << " dBFS\n";
    s << "largest gain reduction " << juce::String (largestReductionDb, 1) << " dB\n";
    return s;
}

juce::String RenderReport::toJson() const
{
    auto* object = new juce::DynamicObject();
    object->setProperty ("squeeze", jsonNumber (squeeze));
    object->setProperty ("sampleRate", sampleRate);
    object->setProperty ("channels", numChannels);
    object->setProperty ("frames", numFrames);
    object->setProperty ("inputLufs", jsonNumber (inputLufs));
    object->setProperty ("outputLufs", jsonNumber (outputLufs));
    object->setProperty ("inputTruePeakDb", jsonNumber (LoudnessMeter::toDecibels (inputTruePeak)));
    object->setProperty ("outputTruePeakDb", jsonNumber (LoudnessMeter::toDecibels (outputTruePeak)));
    object->setProperty ("inputSamplePeakDb", jsonNumber (LoudnessMeter::toDecibels (inputSamplePeak)));
    object->setProperty ("outputSamplePeakDb", jsonNumber (LoudnessMeter::toDecibels (outputSamplePeak)));
    object->setProperty ("largestReductionDb", jsonNumber (largestReductionDb));
    return juce::JSON::toString (juce::var (object), true);
}
