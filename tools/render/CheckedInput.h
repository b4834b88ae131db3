// Input audio read for what it holds, not for what its header claims: a reader whose stream
// notes reads that come up short, so the render stops at the real end of the data; and the
// reasons worth telling when a file cannot be read at all.
#pragma once

#include <juce_audio_formats/juce_audio_formats.h>

#include <memory>
#include <optional>
#include <string>

class CheckedInput
{
public:
    // Nothing when no registered format reads the file.
    static std::unique_ptr<CheckedInput> open (juce::AudioFormatManager&, const juce::File&);

    // Why a file no format reads is refused, in words a user can act on.
    static std::string whyUnreadable (const juce::File&);

    juce::AudioFormatReader& getReader() { return *reader; }

    // Reads n frames from pos into the buffer and returns how many of them the file really
    // held (fewer at the real end of the data), or -1 on a read error.
    int read (juce::AudioBuffer<float>& buffer, juce::int64 pos, int n);

private:
    class WatchedStream;

    CheckedInput() = default;
    int framesBeforePadding (const juce::AudioBuffer<float>&, int n) const;

    WatchedStream* watch = nullptr; // owned by the reader
    std::unique_ptr<juce::AudioFormatReader> reader;
    int bytesPerFrame = 0; // 0 for compressed data
};
