// A reader's stream that counts bytes asked for but not there. JUCE's readers pad whatever the
// file lacks with zeros and report success, so that count is the only sign of a lying header.
#include "tools/render/CheckedInput.h"

class CheckedInput::WatchedStream final : public juce::InputStream
{
public:
    explicit WatchedStream (std::unique_ptr<juce::InputStream> s) : source (std::move (s)) {}

    juce::int64 getTotalLength() override { return source->getTotalLength(); }
    bool isExhausted() override
    {
        // A decoder asks this when it needs more data; FLAC's asks instead of reading on.
        const auto exhausted = source->isExhausted();
        dryQueries += exhausted ? 1 : 0;
        return exhausted;
    }
    juce::int64 getPosition() override { return source->getPosition(); }
    bool setPosition (juce::int64 position) override { return source->setPosition (position); }

    int read (void* destination, int size) override
    {
        const auto got = source->read (destination, size);

        if (size > 0 && got < size)
        {
            missingBytes += size - std::max (0, got);
            dryQueries += got <= 0 ? 1 : 0;
        }

        return got;
    }

    juce::int64 missingBytes = 0;
    int dryQueries = 0; // reads that got nothing, and questions answered "nothing left"

private:
    std::unique_ptr<juce::InputStream> source;
};

std::unique_ptr<CheckedInput> CheckedInput::open (juce::AudioFormatManager& formats, const juce::File& file)
{
    auto stream = file.createInputStream();

    if (stream == nullptr)
        return nullptr;

    std::unique_ptr<CheckedInput> input (new CheckedInput());
    auto watched = std::make_unique<WatchedStream> (std::move (stream));
    input->watch = watched.get();
    input->reader.reset (formats.createReaderFor (std::move (watched)));

    if (input->reader == nullptr)
        return nullptr;

    const auto name = input->reader->getFormatName();

    if (name.containsIgnoreCase ("WAV") || name.containsIgnoreCase ("AIFF"))
        input->bytesPerFrame = (int) input->reader->numChannels * (int) input->reader->bitsPerSample / 8;

    return input;
}

int CheckedInput::read (juce::AudioBuffer<float>& buffer, juce::int64 pos, int n)
{
    const auto missingBefore = watch->missingBytes;

    if (! reader->read (&buffer, 0, n, pos, true, true))
        return -1;

    // Uncompressed data: each missing frame is a fixed number of bytes.
    if (bytesPerFrame > 0)
    {
        const auto missing = watch->missingBytes - missingBefore;
        return (int) std::max<juce::int64> (0, n - (missing + bytesPerFrame - 1) / bytesPerFrame);
    }

    // Compressed data: a decoder reads ahead, so a short read alone means little. Once it has
    // wanted more and found nothing left (even while reading the header), it holds at most the
    // frame it was decoding, and the zeros that end a block are padding.
    return watch->dryQueries > 0 ? framesBeforePadding (buffer, n) : n;
}

int CheckedInput::framesBeforePadding (const juce::AudioBuffer<float>& buffer, int n) const
{
    for (int i = n; --i >= 0;)
        for (int c = 0; c < buffer.getNumChannels(); ++c)
            if (buffer.getSample (c, i) != 0.0f)
                return i + 1;

    return 0;
}

namespace
{
juce::uint32 little32 (const juce::MemoryBlock& b, size_t at)
{
    return at + 4 <= b.getSize() ? juce::ByteOrder::littleEndianInt (static_cast<const char*> (b.getData()) + at) : 0;
}

juce::uint16 little16 (const juce::MemoryBlock& b, size_t at)
{
    return at + 2 <= b.getSize() ? juce::ByteOrder::littleEndianShort (static_cast<const char*> (b.getData()) + at) : 0;
}

// The format chunk of a RIFF or RF64 WAV: its format tag (the sub-format's for the extensible
// form) and bits per sample; nothing when there is none near the start.
std::optional<std::pair<int, int>> wavFormat (const juce::File& file)
{
    juce::MemoryBlock head;
    juce::FileInputStream in (file);

    if (! in.openedOk() || in.readIntoMemoryBlock (head, 65536) < 12)
        return std::nullopt;

    const auto text = [&] (size_t at) { return juce::String (static_cast<const char*> (head.getData()) + at, 4); };

    if ((text (0) != "RIFF" && text (0) != "RF64") || text (8) != "WAVE")
        return std::nullopt;

    for (size_t at = 12; at + 8 <= head.getSize();)
    {
        const auto size = (size_t) little32 (head, at + 4);

        if (text (at) == "fmt ")
        {
            const int tag = little16 (head, at + 8);
            const int bits = little16 (head, at + 22);
            return std::make_pair (tag == 0xfffe ? (int) little16 (head, at + 32) : tag, bits);
        }

        at += 8 + size + (size & 1);
    }

    return std::nullopt;
}
} // namespace

std::string CheckedInput::whyUnreadable (const juce::File& file)
{
    constexpr int floatingPoint = 3;

    if (const auto format = wavFormat (file); format && format->first == floatingPoint && format->second == 64)
        return "64-bit float WAV is not supported; convert it to 32-bit float or 24-bit first";

    return TESSOCK_RENDER_FLAC ? "not a WAV, AIFF or FLAC file, or damaged" : "not a WAV or AIFF file, or damaged";
}
