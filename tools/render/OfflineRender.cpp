// The render: refusals first, then the block loop; every file is written beside its target
// under a temporary name and moved into place only when all of them are complete on disk.
#include "tools/render/OfflineRender.h"

#include "audio/SqueezeParameterInfo.h"
#include "audio/TessockProcessor.h"
#include "audio/TessockStateReader.h"
#include "tools/render/CheckedInput.h"
#include "tools/render/LevelPlot.h"
#include "tools/render/LoudnessMeter.h"
#include "tools/render/SafeOutputFile.h"

#include <filesystem>
#include <memory>

using tessock::SqueezeParameterInfo;
using tessock::TessockProcessor;
using tessock::TessockStateReader;

namespace
{
// Reports a playing transport at the position of the block being processed.
class RenderPlayHead final : public juce::AudioPlayHead
{
public:
    explicit RenderPlayHead (double rate) : sampleRate (rate) {}

    // The beat position must agree with the tempo given: 120 beats per minute are 2 quarter notes
    // a second, so sample 48000 at 48 kHz is 1 s and beat position 2.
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

    // In samples; the block loop sets it before each processBlock call.
    juce::int64 position = 0;

private:
    double sampleRate;
};

// Parameters without a range are skipped by the cast; null means that no parameter has this ID.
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

// JSON has no infinity, so a non-finite value becomes an empty var, which is written as null.
// Others are rounded to three decimals: -14.23456 becomes -14.235.
juce::var jsonNumber (double value)
{
    return std::isfinite (value) ? juce::var (std::round (value * 1000.0) / 1000.0) : juce::var();
}

std::string quoted (const juce::File& f)
{
    // Built by appending: GCC 12 reports a false overlap (-Wrestrict) for "'" + std::string.
    std::string q (1, '\'');
    q += f.getFullPathName().toStdString();
    q += '\'';
    return q;
}

// A default File stands for an option that was not given; input and output are always filled in by
// run.
struct RenderPaths
{
    juce::File input, output, loadState, saveState, plot;
};

// Every refusal that needs no audio, so that nothing is rendered only to be thrown away.
std::optional<std::string> checkPaths (const RenderPaths& paths)
{
    const auto& input = paths.input;

    // Tested before existsAsFile, which is false for a directory too and would lead to the wrong
    // message.
    if (input.isDirectory())
        return "cannot read input " + quoted (input) + ": it is a directory";

    if (! input.existsAsFile())
        return "cannot read input " + quoted (input) + ": no such file";

    if (OfflineRender::sameFile (input, paths.output))
        return "output " + quoted (paths.output) + " is the input file; choose another output";

    struct Named
    {
        const juce::File* file;
        const char* what;
    };
    // The order matters below: it decides which name comes first when two of them clash.
    const Named outputs[] { { &paths.output, "output" }, { &paths.saveState, "--save-state" }, { &paths.plot, "--plot" } };

    for (const auto& a : outputs)
    {
        if (*a.file == juce::File())
            continue;

        // The main output was compared with the input above and has its own message.
        if (a.file != &paths.output && OfflineRender::sameFile (input, *a.file))
            return quoted (*a.file) + " is the input file; choose another name";

        // Saving over the state that was loaded is allowed: it is read during set-up, long before
        // the new one is moved into place.
        if (paths.loadState != juce::File() && a.file != &paths.saveState && OfflineRender::sameFile (paths.loadState, *a.file))
            return std::string (a.what) + " " + quoted (*a.file) + " is the state file to load; choose another name";

        // Comparing addresses within the one array visits each pair once and skips a file against
        // itself. A clash of the last two entries reads "--plot and --save-state both name ...".
        for (const auto& b : outputs)
            if (&b < &a && *b.file != juce::File() && OfflineRender::sameFile (*a.file, *b.file))
                return std::string (a.what) + " and " + b.what + " both name " + quoted (*a.file) + "; choose two names";

        if (a.file->isDirectory())
            return std::string (a.what) + " " + quoted (*a.file) + " is a directory";

        // Checked here so that a mistyped folder is reported before the render rather than after
        // it.
        if (! a.file->getParentDirectory().isDirectory())
            return "cannot write " + std::string (a.what) + " " + quoted (*a.file) + ": no such directory";
    }

    return std::nullopt;
}

// A state file is read only when it is small enough to be one, and used only when it is one:
// the processor ignores anything else without a word, which a person running this must hear of.
std::optional<std::string> loadStateFile (juce::AudioProcessor& processor, const juce::File& file,
                                          const RenderOptions& options, RenderReport& report)
{
    constexpr juce::int64 largestState = 1024 * 1024;
    juce::MemoryBlock state;

    if (! file.existsAsFile())
        return "cannot read state file " + quoted (file) + ": no such file";

    // The size is tested before loading, so a huge file given by mistake is never pulled into
    // memory. Exactly 1048576 bytes still passes.
    if (file.getSize() > largestState)
        return "state file " + quoted (file) + " is larger than 1 MB; it is no Tessock state";

    if (! file.loadFileAsData (state))
        return "cannot read state file " + quoted (file);

    const auto xml = TessockStateReader::read (state.getData(), (int) state.getSize());

    // Decoding here is only a test; the processor is later given the raw bytes, not this XML.
    if (xml == nullptr || xml->getTagName() != "STATE")
    {
        // The option forgives only contents that are not a state. A file that is absent, too large
        // or unreadable has already returned an error.
        if (! options.ignoreBadState)
        {
            report.failureStatus = RenderOptions::stateNotUsable;
            return "state file " + quoted (file) + " is not a Tessock state (--ignore-bad-state renders with the defaults)";
        }

        // Returns without an error and without touching the processor, so set-up goes on and a
        // squeeze from the command line still applies.
        report.warnings.push_back ("state file " + quoted (file) + " is not a Tessock state; rendering with the defaults");
        return std::nullopt;
    }

    processor.setStateInformation (state.getData(), (int) state.getSize());
    return std::nullopt;
}

// The state, the squeeze and the bus layout, in the order a host gives them.
std::optional<std::string> setUpProcessor (juce::AudioProcessor& processor, juce::RangedAudioParameter& squeeze, int channels,
                                           const RenderPaths& paths, const RenderOptions& options, RenderReport& report)
{
    if (paths.loadState != juce::File())
        if (auto error = loadStateFile (processor, paths.loadState, options, report))
            return error;

    // Applied after the state, so the command line wins over the loaded value. The parameter takes
    // a 0 to 1 position, hence the conversion from the user's scale.
    if (options.squeeze)
        squeeze.setValueNotifyingHost (squeeze.convertTo0to1 ((float) *options.squeeze));

    // Run has already refused anything but one or two channels, so the other case is stereo. Input
    // and output get the same layout.
    const auto set = channels == 1 ? juce::AudioChannelSet::mono() : juce::AudioChannelSet::stereo();
    juce::AudioProcessor::BusesLayout layout;
    layout.inputBuses.add (set);
    layout.outputBuses.add (set);

    if (! processor.setBusesLayout (layout))
        return "the plug-in refused a " + std::to_string (channels) + "-channel layout";

    return std::nullopt;
}

// Everything written at the end goes into a file opened before the render starts.
struct RenderOutputs
{
    explicit RenderOutputs (const RenderPaths& paths)
        : audio (paths.output),
          state (paths.saveState != juce::File() ? std::make_unique<SafeOutputFile> (paths.saveState) : nullptr),
          plot (paths.plot != juce::File() ? std::make_unique<SafeOutputFile> (paths.plot) : nullptr)
    {
    }

    std::optional<std::string> open()
    {
        // Files that were not asked for are null and skipped. The first failure ends the loop and
        // is returned as it is.
        for (auto* f : { &audio, state.get(), plot.get() })
            if (f != nullptr)
                if (auto error = f->open())
                    return error;
        return std::nullopt;
    }

    SafeOutputFile audio;
    std::unique_ptr<SafeOutputFile> state, plot;
};

// The block loop. Stops at the real end of the input, which may come before the header's.
std::optional<std::string> renderBlocks (CheckedInput& input, juce::AudioProcessor& processor, TessockProcessor& tessock,
                                         RenderPlayHead& playHead, juce::AudioFormatWriter& writer, int blockSize,
                                         RenderReport& report, LoudnessMeter& inputMeter, LoudnessMeter& outputMeter,
                                         const OfflineRender::Progress& progress, const juce::File& outputFile)
{
    // These come from the report, so run must fill in its rate, channel count and claimed length
    // before calling.
    const int channels = report.numChannels;
    const double sampleRate = report.sampleRate;
    juce::AudioBuffer<float> buffer (channels, blockSize);
    juce::MidiBuffer midi;
    const juce::int64 total = report.claimedFrames;
    // About 10 ms of audio, 441 frames at 44100 Hz. Points are closed only at block ends, so with
    // 256-frame blocks at 48 kHz each spans 512 frames rather than 480.
    const juce::int64 historyStep = std::max<juce::int64> (1, (juce::int64) (sampleRate * 0.01));
    LevelPoint pending;
    juce::int64 pendingStart = 0;
    // Below any real fraction, so the first block always reports progress.
    double lastProgress = -1.0;

    // A header that claims no frames skips the loop altogether and leaves numFrames at 0.
    for (juce::int64 pos = 0; pos < total; pos += blockSize)
    {
        // The final block is cut to what remains: 1000 frames in blocks of 512 are read as 512 and
        // 488.
        const int asked = (int) std::min<juce::int64> (blockSize, total - pos);
        buffer.setSize (channels, asked, false, false, true);
        const int n = input.read (buffer, pos, asked);

        if (n < 0)
            return "cannot read input: read error";

        report.numFrames = pos + n;
        // A short read ends the render even when the header promises more. With 1000 claimed, 600
        // present and blocks of 512, the second read yields 88 of 488 and numFrames becomes 600.
        const bool last = n < asked || pos + n == total;

        // Zero frames arrive when the data stops exactly on a block border; then there is nothing
        // to process or write.
        if (n > 0)
        {
            // Cuts the padding off a short block. Existing content must be kept here, unlike
            // above, because the samples have just been read.
            buffer.setSize (channels, n, true, false, true);
            // The processor works in place, so the input has to be measured before processBlock
            // overwrites it.
            inputMeter.process (buffer.getArrayOfReadPointers(), channels, n);
            const float inPeak = buffer.getMagnitude (0, n);

            playHead.position = pos;
            processor.processBlock (buffer, midi);

            // Exchanging with zero reads the peak and resets it in one step, so that the next
            // block starts afresh.
            const float reduction = tessock.peakReductionDb.exchange (0.0f);
            // The two level peaks are reset as well, but their values are dropped: the history
            // takes its levels from the buffer itself.
            tessock.peakInput.exchange (0.0f);
            tessock.peakOutput.exchange (0.0f);

            outputMeter.process (buffer.getArrayOfReadPointers(), channels, n);
            report.largestReductionDb = std::max (report.largestReductionDb, reduction);
            pending.inputPeak = std::max (pending.inputPeak, inPeak);
            pending.outputPeak = std::max (pending.outputPeak, buffer.getMagnitude (0, n));
            pending.reductionDb = std::max (pending.reductionDb, reduction);

            if (! writer.writeFromAudioSampleBuffer (buffer, 0, n))
                return "cannot write output " + quoted (outputFile) + ": disk full or write error";
        }

        // The second condition avoids an empty point when the last read brought nothing. The last
        // block closes a point however short its span is.
        if ((pos + n - pendingStart >= historyStep || last) && pos + n > pendingStart)
        {
            // A point carries the time at which its span starts, not where it ends.
            pending.seconds = (double) pendingStart / sampleRate;
            report.history.push_back (pending);
            pending = {};
            pendingStart = pos + n;
        }

        if (progress)
        {
            // Measured against the claimed length, so an input that ends early jumps straight to
            // 1.
            const double fraction = last ? 1.0 : (double) (pos + n) / (double) total;
            // Limits the callback to steps of at least one percent, however small the blocks are;
            // the last block always reports.
            if (fraction - lastProgress >= 0.01 || last)
            {
                progress (fraction);
                lastProgress = fraction;
            }
        }

        if (last)
            break;
    }

    return std::nullopt;
}
// Must run before the outputs are finished, because the plot prints the loudness figures stored
// here.
void finishReport (RenderReport& report, const LoudnessMeter& inputMeter, const LoudnessMeter& outputMeter)
{
    if (report.numFrames < report.claimedFrames)
        report.warnings.push_back ("input ends after " + juce::String ((double) report.numFrames / report.sampleRate, 2).toStdString()
                                   + " s of the " + juce::String ((double) report.claimedFrames / report.sampleRate, 2).toStdString()
                                   + " s its header claims");

    report.inputLufs = inputMeter.getIntegratedLufs();
    report.outputLufs = outputMeter.getIntegratedLufs();
    report.inputSamplePeak = inputMeter.getSamplePeak();
    report.outputSamplePeak = outputMeter.getSamplePeak();
    report.inputTruePeak = inputMeter.getTruePeak();
    report.outputTruePeak = outputMeter.getTruePeak();
}

// The audio, the state and the plot are all checked on disk before any of them replaces its
// target, so a failure leaves every earlier file as it was.
std::optional<std::string> finishOutputs (RenderOutputs& outputs, juce::AudioProcessor& processor,
                                          const RenderReport& report, const juce::File& inputFile)
{
    // The audio writer has to be gone by now, since it completes the file when it is destroyed.
    if (auto error = outputs.audio.finish())
        return error;

    if (outputs.state != nullptr)
    {
        juce::MemoryBlock state;
        // Asked for after the loaded state and the squeeze option have been applied.
        processor.getStateInformation (state);
        if (auto error = outputs.state->writeAndFinish (state.getData(), state.getSize()))
            return error;
    }

    if (outputs.plot != nullptr)
    {
        // The picture is encoded in memory first, so a failed drawing writes nothing to the plot's
        // file.
        juce::MemoryOutputStream png;
        if (! LevelPlot::draw (report, inputFile.getFileName()).writeTo (png))
            return "cannot draw the plot";
        if (auto error = outputs.plot->writeAndFinish (png.getData(), png.getDataSize()))
            return error;
    }

    for (auto* f : { &outputs.audio, outputs.state.get(), outputs.plot.get() })
        if (f != nullptr)
            if (auto error = f->moveIntoPlace())
                return error;

    return std::nullopt;
}
} // namespace

// When both files exist the file system decides, which also recognises links to one file.
// Otherwise the paths are compared after resolving whatever part exists, so "a/../b.wav" matches
// "b.wav" if "a" is a plain folder.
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

// Goes from the cheapest refusals to the costly ones: paths, formats, the input's header, the
// processor, and only then the output files and the audio. Returns an error text, or nothing on
// success; the report may be partly filled when it fails.
std::optional<std::string> OfflineRender::run (const RenderOptions& options, RenderReport& report,
                                               const Progress& progress)
{
    report = {};
    const auto cwd = juce::File::getCurrentWorkingDirectory();
    // An empty name must not reach getChildFile, which would return the working directory itself
    // and make the option look given. Absolute names pass through getChildFile unchanged.
    const auto optional = [&] (const std::string& name) { return name.empty() ? juce::File() : cwd.getChildFile (name); };
    const RenderPaths paths { cwd.getChildFile (options.input), cwd.getChildFile (options.output),
                              optional (options.loadState), optional (options.saveState), optional (options.plot) };
    const auto& inputFile = paths.input;
    const auto& outputFile = paths.output;

    if (auto error = checkPaths (paths))
        return error;

    juce::AudioFormatManager formats;
    formats.registerBasicFormats();

    // Lower case lets ".WAV" pass the comparisons below.
    const auto extension = outputFile.getFileExtension().toLowerCase();
    auto* outputFormat = formats.findFormatForFileExtension (extension);

#if ! TESSOCK_RENDER_FLAC
    if (extension == ".flac" || inputFile.hasFileExtension (".flac"))
        return "FLAC is not supported by this build of tessock-render; use .wav, .aif or .aiff";
#endif

    // A registered format is not enough by itself: the extension must also be on this list, which
    // keeps out formats that are only meant to be read.
    if (outputFormat == nullptr || ! (extension == ".wav" || extension == ".aif" || extension == ".aiff" || extension == ".flac"))
        return "unsupported output format '" + extension.toStdString() + "': use .wav, .aif, .aiff"
               + std::string (TESSOCK_RENDER_FLAC ? " or .flac" : "");

    if (options.floatOutput && extension != ".wav")
        return "--float needs a .wav output";

    auto input = CheckedInput::open (formats, inputFile);

    // Permission is checked first, since the file's contents cannot explain the failure when they
    // cannot be read.
    if (input == nullptr)
        return "cannot read input " + quoted (inputFile) + ": "
               + (inputFile.hasReadAccess() ? CheckedInput::whyUnreadable (inputFile) : std::string ("permission denied"));

    auto& reader = input->getReader();
    const int channels = (int) reader.numChannels;
    const double sampleRate = reader.sampleRate;

    if (channels != 1 && channels != 2)
        return "input " + quoted (inputFile) + " has " + std::to_string (channels) + " channels; only mono and stereo are supported";

    // Written as a negated range so that a NaN rate is refused too; both limits are accepted.
    if (! (sampleRate >= 8000.0 && sampleRate <= 384000.0))
        return "input " + quoted (inputFile) + " has an unsupported sample rate";

    std::unique_ptr<juce::AudioProcessor> processor (createPluginFilter());
    // A second view of the same object, needed for its peak members; the unique_ptr above remains
    // the owner.
    auto* tessock = dynamic_cast<TessockProcessor*> (processor.get());
    auto* squeezeParameter = findParameter (*processor, SqueezeParameterInfo::id);

    if (tessock == nullptr || squeezeParameter == nullptr)
        return "the plug-in's processor is not available";

    if (auto error = setUpProcessor (*processor, *squeezeParameter, channels, paths, options, report))
        return error;

    // Created after the processor is set up, so a bad state file stops the run before any output
    // is opened. Being declared before the writer, it also outlives it on every return path.
    RenderOutputs outputs (paths);

    if (auto error = outputs.open())
        return error;

    auto stream = outputs.audio.createStream();
    // The WAV writer stores 32 bits as floating point, which is why --float was limited to .wav
    // above; everything else is written with 24 bits.
    std::unique_ptr<juce::AudioFormatWriter> writer (outputFormat->createWriterFor (stream.get(), sampleRate, (unsigned int) channels,
                                                                                    options.floatOutput ? 32 : 24, {}, 0));
    // On this path the stream is still held by our unique_ptr, which deletes it.
    if (writer == nullptr)
        return "cannot write " + extension.toStdString() + " at this sample rate and channel count";
    // The writer deletes the stream it was made with: ours lets go of it only once one took it.
    [[maybe_unused]] juce::OutputStream* const takenByWriter = stream.release();

    const int blockSize = options.blockSize;
    RenderPlayHead playHead (sampleRate);
    // The processor keeps a plain pointer to this local object, and it is destroyed later than the
    // object, so the pointer is cleared after the loop.
    processor->setPlayHead (&playHead);
    processor->setNonRealtime (true);
    // Rate, block size and offline mode are all set before prepareToPlay, so the processor can
    // rely on them there.
    processor->setRateAndBufferSizeDetails (sampleRate, blockSize);
    processor->prepareToPlay (sampleRate, blockSize);

    LoudnessMeter inputMeter, outputMeter;
    inputMeter.prepare (sampleRate, channels);
    outputMeter.prepare (sampleRate, channels);

    report.sampleRate = sampleRate;
    report.numChannels = channels;
    report.claimedFrames = reader.lengthInSamples;
    // Read back from the parameter, so the report shows the value in effect, whether it came from
    // the default, the state or the command line.
    report.squeeze = squeezeParameter->convertFrom0to1 (squeezeParameter->getValue());

    // The error is kept rather than returned at once, so the processor is released and the play
    // head detached after a failure too.
    auto loopError = renderBlocks (*input, *processor, *tessock, playHead, *writer, blockSize, report,
                                   inputMeter, outputMeter, progress, outputFile);
    processor->releaseResources();
    processor->setPlayHead (nullptr);

    if (loopError)
        return loopError;

    // Must happen before finishOutputs, which checks the audio file and moves it into place.
    writer.reset(); // writes the header; the checked stream is deleted with it

    finishReport (report, inputMeter, outputMeter);
    return finishOutputs (outputs, *processor, report, inputFile);
}

// Divides by the sample rate, so it is meant for a report that run has filled in. Levels are
// padded to six characters to line the two rows up, "-inf" included.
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
    // Reference counted: the var made in the last line takes hold of it and frees it.
    auto* object = new juce::DynamicObject();
    object->setProperty ("squeeze", jsonNumber (squeeze));
    object->setProperty ("sampleRate", sampleRate);
    object->setProperty ("channels", numChannels);
    object->setProperty ("frames", numFrames);
    object->setProperty ("inputLufs", jsonNumber (inputLufs));
    object->setProperty ("outputLufs", jsonNumber (outputLufs));
    // Peaks are stored linear and converted only here; a silent file gives minus infinity and so
    // null.
    object->setProperty ("inputTruePeakDb", jsonNumber (LoudnessMeter::toDecibels (inputTruePeak)));
    object->setProperty ("outputTruePeakDb", jsonNumber (LoudnessMeter::toDecibels (outputTruePeak)));
    object->setProperty ("inputSamplePeakDb", jsonNumber (LoudnessMeter::toDecibels (inputSamplePeak)));
    object->setProperty ("outputSamplePeakDb", jsonNumber (LoudnessMeter::toDecibels (outputSamplePeak)));
    object->setProperty ("largestReductionDb", jsonNumber (largestReductionDb));
    // The final argument puts the whole object on one line.
    return juce::JSON::toString (juce::var (object), true);
}
