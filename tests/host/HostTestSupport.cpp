// Processes run through /bin/sh with every argument single-quoted, streams redirected to files.
#include "HostTestSupport.h"

#include "tools/demo/DemoLoop.h"
#include "tools/render/LoudnessMeter.h"

#include <atomic>
#include <cmath>
#include <cstdlib>
#include <mutex>
#include <unistd.h>
#ifndef _WIN32
 #include <sys/wait.h>
#endif

namespace hosttest
{
#ifndef _WIN32 // Windows: HostTestRunWindows.cpp
namespace
{
// Single quotes switch off shell expansion but cannot contain a single quote, so each one closes
// the string, adds an escaped quote and reopens it: it's becomes 'it'\''s'.
std::string quote (const std::string& s)
{
    std::string q = "'";
    for (char c : s)
        q += c == '\'' ? std::string ("'\\''") : std::string (1, c);
    return q + "'";
}
} // namespace

CommandResult run (const std::vector<std::string>& command, const std::vector<std::string>& env)
{
    // Names unique across the test processes that run side by side.
    static std::atomic<int> counter { 0 };
    const auto folder = juce::File::getSpecialLocation (juce::File::tempDirectory);
    const auto stem = "tessock-host-test-" + juce::String (static_cast<juce::int64> (::getpid())) + "-" + juce::String (++counter);
    const auto outFile = folder.getChildFile (stem + ".out");
    const auto errFile = folder.getChildFile (stem + ".err");

    std::string line;
    for (const auto& e : env)
        line += quote (e) + " ";
    // The assignments go to env as quoted words, because the shell would take a quoted NAME=VALUE
    // for the command name, not for an assignment.
    if (! env.empty())
        line = "env " + line;
    for (const auto& c : command)
        line += quote (c) + " ";
    line += "</dev/null >" + quote (outFile.getFullPathName().toStdString()) + " 2>" + quote (errFile.getFullPathName().toStdString());

    const int status = std::system (line.c_str());
    CommandResult r;
    // A program that cannot be found shows up as 127. If the shell did not exit normally, or
    // system could not start it, the result is -1.
    r.exitCode = WIFEXITED (status) ? WEXITSTATUS (status) : -1;
    r.out = outFile.loadFileAsString().toStdString();
    r.err = errFile.loadFileAsString().toStdString();
    outFile.deleteFile();
    errFile.deleteFile();
    return r;
}
#endif

juce::File freshFolder (const juce::String& name)
{
    auto f = juce::File::getSpecialLocation (juce::File::tempDirectory)
                 .getChildFile ("tessock-host-tests-" + juce::String (juce::SystemStats::getEnvironmentVariable ("USER", "u")))
                 .getChildFile (name + "-" + juce::String (static_cast<juce::int64> (::getpid())));
    // The path depends only on user, name and process id, so asking twice for the same name in one
    // process wipes what the first caller put there.
    f.deleteRecursively();
    f.createDirectory();
    return f;
}

// Without a reader for the file, this returns false and leaves audio untouched. Otherwise the
// buffer is resized to the whole file, and the format fields describe the file, not the float
// samples in memory.
bool readAudio (const juce::File& file, Audio& audio)
{
    juce::AudioFormatManager formats;
    formats.registerBasicFormats();
    std::unique_ptr<juce::AudioFormatReader> reader (formats.createReaderFor (file));
    if (reader == nullptr)
        return false;
    audio.samples.setSize ((int) reader->numChannels, (int) reader->lengthInSamples);
    audio.sampleRate = reader->sampleRate;
    audio.bitsPerSample = (int) reader->bitsPerSample;
    audio.isFloat = reader->usesFloatingPointData;
    return reader->read (&audio.samples, 0, audio.samples.getNumSamples(), 0, true, true);
}

bool writeWav (const juce::File& file, const juce::AudioBuffer<float>& samples, double sampleRate, int bits)
{
    // FileOutputStream appends to an existing file, so an old one has to go first.
    file.deleteFile();
    juce::WavAudioFormat wav;
    // The writer is destroyed on return, which completes the WAV header, so callers can read the
    // file straight away.
    std::unique_ptr<juce::AudioFormatWriter> writer (
        wav.createWriterFor (new juce::FileOutputStream (file), sampleRate, (unsigned int) samples.getNumChannels(), bits, {}, 0));
    return writer != nullptr && writer->writeFromAudioSampleBuffer (samples, 0, samples.getNumSamples());
}

juce::File demoLoopFile()
{
    static std::once_flag once;
    static juce::File file;
    // Later calls return the same file without rendering again. Writing happens only when
    // assemble's result tests false; otherwise, or when writeWav fails, file stays an empty File
    // for the caller to detect.
    std::call_once (once, [] {
        const auto folder = freshFolder ("demo");
        DemoLoop loop;
        loop.kit = DemoLoop::defaultKit();
        loop.bars = 4;
        juce::AudioBuffer<float> audio;
        double rate = 0;
        if (! loop.assemble (audio, rate))
        {
            file = folder.getChildFile ("loop.wav");
            if (! writeWav (file, audio, rate))
                file = juce::File();
        }
    });
    return file;
}

double integratedLufs (const Audio& audio)
{
    // A new meter for each call keeps earlier audio out of the integrated value.
    LoudnessMeter meter;
    meter.prepare (audio.sampleRate, audio.samples.getNumChannels());
    meter.process (audio.samples.getArrayOfReadPointers(), audio.samples.getNumChannels(), audio.samples.getNumSamples());
    return meter.getIntegratedLufs();
}

// A buffer without samples counts as finite.
bool allFinite (const juce::AudioBuffer<float>& buffer)
{
    for (int c = 0; c < buffer.getNumChannels(); ++c)
        for (int i = 0; i < buffer.getNumSamples(); ++i)
            if (! std::isfinite (buffer.getSample (c, i)))
                return false;
    return true;
}
} // namespace hosttest
