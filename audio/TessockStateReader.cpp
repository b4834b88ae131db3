// Checks on saved-state bytes before JUCE's XML reader sees them. That reader walks past the
// end of invalid UTF-8, recurses once per nesting level, can spin for minutes on some broken
// markup and handles wide elements in quadratic time; a saved state needs none of that.
#include "audio/TessockStateReader.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <charconv>
#include <cmath>
#include <limits>
#include <string>
#include <string_view>
#include <vector>

namespace tessock
{
namespace
{
// Reading a saved state runs in two stages: read() checks the header and text length, has a Cursor
// walk the raw characters through isPlainDocument(), and only then hands the bytes to JUCE's
// parser. The parsed tree is then searched for repeated attributes before the caller receives
// ownership of it. Any failed check gives a null pointer, so no partial document comes back.
// number() is a separate step for callers that already hold an element.
bool isSpace (char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

bool isNameStart (char c)
{
    // Plain char may be signed, so without the cast a UTF-8 byte such as 0xC3 could compare as
    // negative and fail the 0x80 test.
    const auto u = (unsigned char) c;
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_' || c == ':' || u >= 0x80;
}

bool isNameChar (char c)
{
    return isNameStart (c) || (c >= '0' && c <= '9') || c == '-' || c == '.';
}

// A cursor over the text; running off the end reads as a NUL.
struct Cursor
{
    const char* text;
    int length;
    int at = 0;

    // The NUL returned past the end matches no name, space or quote test, so the scanning loops
    // stop there without bounds checks of their own.
    char peek (int ahead = 0) const { return at + ahead < length ? text[at + ahead] : 0; }
    bool done() const { return at >= length || text[at] == 0; }
    void skipSpace()
    {
        while (! done() && isSpace (peek())) ++at;
    }

    bool startsWith (std::string_view s) const
    {
        for (size_t i = 0; i < s.size(); ++i)
            if (peek ((int) i) != s[i])
                return false;

        return true;
    }

    // Returns a view into the text, not a copy, so the text must outlive it. An empty view means
    // no name starts here and the cursor has not moved.
    std::string_view name()
    {
        const auto start = at;

        if (! isNameStart (peek()))
            return {};

        while (isNameChar (peek()))
            ++at;

        return { text + start, (size_t) (at - start) };
    }

    // A character reference or one of XML's five entities, after the '&'.
    bool reference()
    {
        for (const auto* entity : { "amp;", "lt;", "gt;", "quot;", "apos;" })
        {
            if (startsWith (entity))
            {
                at += (int) std::char_traits<char>::length (entity);
                return true;
            }
        }

        if (peek() != '#')
            return false;

        ++at;
        const auto hex = peek() == 'x';
        at += hex ? 1 : 0;
        int digits = 0;

        // Decimal references stop at a hex letter: "#x4A;" passes with two digits, while "#4A;"
        // stops at 'A' and fails the semicolon test below.
        while (std::isxdigit ((unsigned char) peek()) && (hex || std::isdigit ((unsigned char) peek())))
            ++at, ++digits;

        if (digits == 0 || digits > 8 || peek() != ';')
            return false;

        ++at;
        return true;
    }

    bool attributeValue()
    {
        const auto quote = peek();

        if (quote != '"' && quote != '\'')
            return false;

        // Starts by stepping over the opening quote. The other kind of quote is ordinary text
        // inside the value; reaching the end before the matching quote is a failure.
        for (++at; ! done();)
        {
            const auto c = peek();

            if (c == quote)
            {
                ++at;
                return true;
            }

            if (c == '<')
                return false;

            ++at;

            // The cursor has already passed the '&', which is where reference() expects to start.
            if (c == '&' && ! reference())
                return false;
        }

        return false;
    }
};
} // namespace

bool TessockStateReader::isPlainDocument (const char* text, int length)
{
    Cursor in { text, length };
    in.skipSpace();

    if (in.startsWith ("<?xml"))
    {
        while (! in.done() && ! in.startsWith ("?>"))
            ++in.at;

        if (in.done())
            return false;

        in.at += 2;
        in.skipSpace();
    }

    // Names of the elements still open, innermost last. Keeping them here instead of recursing
    // means nesting uses no call stack.
    std::vector<std::string_view> open;

    do
    {
        // Whitespace was skipped before each pass, so character data between tags fails here.
        // Comments, CDATA and doctypes fail a little later, because '!' cannot start a name.
        if (in.peek() != '<')
            return false;

        ++in.at;

        if (in.peek() == '/')
        {
            ++in.at;

            if (open.empty() || in.name() != open.back())
                return false;

            open.pop_back();
            in.skipSpace();

            if (in.peek() != '>')
                return false;

            ++in.at;
            in.skipSpace();
            // In a do-while loop, continue goes to the condition, so closing the root ends the
            // loop.
            continue;
        }

        const auto tag = in.name();

        if (tag.empty())
            return false;

        for (;;)
        {
            // Noted before the spaces are skipped, because attributes must be separated: a="1"
            // b="2" passes, a="1"b="2" does not.
            const auto hadSpace = isSpace (in.peek());
            in.skipSpace();

            if (in.startsWith ("/>"))
            {
                in.at += 2;
                break;
            }

            if (in.peek() == '>')
            {
                ++in.at;

                // Tested before the push, so the stack never holds more than maximumDepth names.
                if ((int) open.size() >= maximumDepth)
                    return false;

                open.push_back (tag);
                break;
            }

            if (! hadSpace || in.name().empty())
                return false;

            in.skipSpace();

            if (in.peek() != '=')
                return false;

            ++in.at;
            in.skipSpace();

            if (! in.attributeValue())
                return false;
        }

        in.skipSpace();
    }
    while (! open.empty());

    // Only one root element is accepted. A NUL also counts as the end, so a terminator included in
    // the length does no harm.
    return in.done();
}

std::unique_ptr<juce::XmlElement> TessockStateReader::read (const void* data, int sizeInBytes)
{
    constexpr juce::uint32 xmlMagic = 0x21324356; // the tag copyXmlToBinary writes first
    constexpr int headerBytes = 8;

    // The size test must come before the tag is read, as it guarantees that both four-byte header
    // fields are present.
    if (data == nullptr || sizeInBytes <= headerBytes || juce::ByteOrder::littleEndianInt (data) != xmlMagic)
        return {};

    const auto textBytes = (int) juce::ByteOrder::littleEndianInt (juce::addBytesToPointer (data, 4));

    if (textBytes <= 0)
        return {};

    const auto* text = static_cast<const char*> (data) + headerBytes;
    // The smaller of the stored and the actual length is used: with 108 bytes in total and a
    // stored length of 500, only 100 are scanned.
    const auto length = juce::jmin (sizeInBytes - headerBytes, textBytes);

    // The order matters: the size limit bounds the work of the two scans after it, and the UTF-8
    // check precedes the markup check.
    if (length > maximumTextBytes || ! juce::CharPointer_UTF8::isValidString (text, length) || ! isPlainDocument (text, length))
        return {};

    auto xml = juce::AudioProcessor::getXmlFromBinary (data, sizeInBytes);

    if (xml == nullptr)
        return {};

    // XML forbids an attribute twice on one element; JUCE's reader keeps both, and the copies
    // would then disagree about what was restored.
    std::vector<const juce::XmlElement*> pending { xml.get() };

    while (! pending.empty())
    {
        const auto* element = pending.back();
        pending.pop_back();

        juce::StringArray names;

        for (int i = 0; i < element->getNumAttributes(); ++i)
            names.add (element->getAttributeName (i));

        // Sorting puts equal names side by side, so comparing neighbours finds every repeat. The
        // sort is case-sensitive to agree with ==.
        names.sort (false);

        for (int i = 1; i < names.size(); ++i)
            if (names[i] == names[i - 1])
                return {};

        for (const auto* child : element->getChildIterator())
            pending.push_back (child);
    }

    return xml;
}

double TessockStateReader::number (const juce::XmlElement& element, const juce::Identifier& name, double fallback)
{
    if (! element.hasAttribute (name))
        return fallback;

    // from_chars skips no leading whitespace, hence the trim. The string is a named local because
    // begin and end point into it.
    const auto text = element.getStringAttribute (name).trimStart().toStdString();
    const auto* begin = text.data();
    const auto* end = begin + text.size();

    // from_chars accepts a minus sign but not a plus, so "+3.5" needs its sign stepped over.
    if (begin != end && *begin == '+')
        ++begin;

    double value = 0.0;
    const auto result = std::from_chars (begin, end, value);

    if (result.ec == std::errc::invalid_argument)
        return 0.0;

    // from_chars leaves value untouched in this case, so without this branch "1e999" would read as
    // 0.
    if (result.ec == std::errc::result_out_of_range)
        return std::numeric_limits<double>::quiet_NaN();

    // Parsing stops at the first character that does not fit, so "12abc" gives 12.
    return value;
}

} // namespace tessock
