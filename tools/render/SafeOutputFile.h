// Output files that appear whole or not at all: each is written beside its target under a
// temporary name, checked to hold every byte that was written, and only then renamed over
// the target. The temporary file is removed on failure, on destruction and on SIGINT,
// SIGTERM or SIGHUP.
#pragma once

#include <juce_core/juce_core.h>

#include <memory>
#include <optional>
#include <string>

class SafeOutputFile
{
public:
    explicit SafeOutputFile (const juce::File& target);
    ~SafeOutputFile();

    // Creates the temporary file; a message when that is not possible.
    std::optional<std::string> open();

    // A stream into the temporary file for a writer to own and delete; failures through it
    // are remembered for commit(). Only one, after open().
    std::unique_ptr<juce::OutputStream> createStream();

    // Checks that the data reached the disk whole; the stream given out must be deleted by now.
    std::optional<std::string> finish();

    // Moves the finished file over the target.
    std::optional<std::string> moveIntoPlace();

    // finish(), then moveIntoPlace().
    std::optional<std::string> commit();

    // Writes the bytes through the stream and finishes the file.
    std::optional<std::string> writeAndFinish (const void* data, size_t size);

    // open(), the bytes, commit(), for small files written at once.
    static std::optional<std::string> writeWhole (const juce::File& target, const void* data, size_t size);

    const juce::File& getTarget() const { return target; }

    // Makes the three signals remove the registered temporary files before the process dies
    // of them as usual. Call once, early in main.
    static void removeTemporaryFilesOnSignals();

private:
    class CheckedStream;

    std::string failure (const juce::String& why) const;

    juce::File target;
    juce::TemporaryFile temporary;
    std::unique_ptr<juce::FileOutputStream> file;
    bool writeFailed = false;
    juce::int64 bytesWritten = 0; // the end of what was written, wherever the writer seeked
    int signalSlot = -1;
    bool finished = false, committed = false;
};
