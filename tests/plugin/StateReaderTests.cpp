// The checks a saved state passes before JUCE's XML reader sees it.
#include "audio/TessockStateReader.h"
#include "ProcessorTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

using tessock::TessockProcessor;
using tessock::TessockStateReader;

namespace
{
// Feeds the state reader markup it must take or refuse, first as bare text and then as the binary
// block that a host saves. The bare text is passed with a size that counts its terminator. Further
// tests cover the conversion of attributes to numbers, a refused state leaving the processor's
// seed alone, and a real saved state cut at successive lengths, where the byte count decides and
// not the header.
bool plain (const std::string& text)
{
    return TessockStateReader::isPlainDocument (text.c_str(), (int) text.size() + 1);
}

// Builds elements one inside the other, depth 2 giving two opening tags and then two closing ones.
// The table uses it on both sides of the depth limit: 32 passes and 33 is refused.
std::string nested (int depth)
{
    std::string text;
    for (int i = 0; i < depth; ++i)
        text += "<a>";
    for (int i = 0; i < depth; ++i)
        text += "</a>";
    return text;
}
} // namespace

TEST (TessockStateReader, AcceptsWhatJuceWritesAndNothingFancier)
{
    // Exactly what a save produces, declaration and line breaks included.
    TessockProcessor processor;
    auto xml = tessock_test::savedXml (processor);
    xml->setAttribute ("partLevelDb", -18.25);
    // Holds the characters a writer has to escape, control characters among them, so the reader is
    // shown to accept the references that JUCE writes for them.
    xml->setAttribute ("odd", "quote \" amp & lt < gt > tab \t newline \n control \x01 done");
    juce::MemoryBlock saved;
    juce::AudioProcessor::copyXmlToBinary (*xml, saved);
    EXPECT_NE (TessockStateReader::read (saved.getData(), (int) saved.getSize()), nullptr);

    struct Case
    {
        std::string text;
        bool accepted;
    };
    // Well-formed XML is not enough here: text, comments, CDATA, a doctype and inner processing
    // instructions are refused along with broken markup.
    const std::vector<Case> cases {
        { "<STATE/>", true },
        { "  <?xml version=\"1.0\"?>\n<STATE a=\"1\" b='2'>\n  <P id=\"x\"/>\n</STATE>\n", true },
        { "<STATE a=\"&amp;&lt;&gt;&quot;&apos;&#10;&#x1F;\"/>", true },
        { nested (32), true },
        { nested (33), false },
        { "<STATE>text</STATE>", false },
        { "<STATE><!-- note --></STATE>", false },
        { "<STATE><![CDATA[x]]></STATE>", false },
        { "<!DOCTYPE x><STATE/>", false },
        { "<STATE><?pi?></STATE>", false },
        { "<STATE><P></STATE>", false },
        { "<STATE></P>", false },
        { "<STATE>", false },
        { "<STATE a=1/>", false },
        { "<STATE a=\"1\"b=\"2\"/>", false },
        { "<STATE a=\"<\"/>", false },
        { "<STATE a=\"&bogus;\"/>", false },
        { "<STATE a=\"&#;\"/>", false },
        { "<STATE a=\"&#123456789;\"/>", false },
        { "<STATE a=\"1/>", false },
        { "<STATE/><STATE/>", false },
        { "<STATE/>trailing", false },
        { "<1STATE/>", false },
        { "<?xml version=\"1.0\"", false },
        { "", false },
    };

    for (const auto& c : cases)
        EXPECT_EQ (plain (c.text), c.accepted) << c.text;
}

TEST (TessockStateReader, NumbersReadWithoutSurprises)
{
    struct Case
    {
        const char* text;
        double expected;
    };
    // clang-format off
    const std::vector<Case> cases {
        { "12.5", 12.5 }, { " -3", -3.0 }, { "+4.25", 4.25 }, { "1e3", 1000.0 }, { "7abc", 7.0 },
        { "abc", 0.0 }, { "", 0.0 }, { "1e300", 1e300 },
    };
    // clang-format on

    for (const auto& c : cases)
    {
        juce::XmlElement element ("E");
        element.setAttribute ("n", c.text);
        // The fallback of -1 tells two cases apart: text without a leading number gives 0, and the
        // fallback is left for an attribute that is absent.
        EXPECT_EQ (TessockStateReader::number (element, "n", -1.0), c.expected) << c.text;
    }

    juce::XmlElement element ("E");
    EXPECT_EQ (TessockStateReader::number (element, "n", -18.0), -18.0);
    // 1e300 above still fits a double; these overflow or underflow it, or say NaN outright, and
    // come back as NaN, not as the fallback.
    for (const auto* text : { "nan", "1e99999999999", "-1e400", "1e-400" })
    {
        element.setAttribute ("n", text);
        EXPECT_TRUE (std::isnan (TessockStateReader::number (element, "n", 0.0))) << text;
    }
    // Infinity comes through as infinity, so testing for NaN alone does not catch every unusable
    // number.
    element.setAttribute ("n", "inf");
    EXPECT_TRUE (std::isinf (TessockStateReader::number (element, "n", 0.0)));
}

// Broken markup found by fuzzing that kept JUCE's XML reader busy for minutes.
TEST (TessockStateReader, MarkupThatStallsTheXmlReaderIsRefusedAtOnce)
{
    juce::MemoryOutputStream decoded;
    ASSERT_TRUE (juce::Base64::convertFromBase64 (decoded, "VkMyIY2zAFM8U1RBVEUgbm9pc2VTZWVkPSIzNzcUNDY3NDQwNSI+PFBQQVJBTUFSTT48UEFSUk0+PDA1Ij48UFA+PFBQQVJBTSBQPjxzZVNlZWQ9IjE4OBQ0Njc0NDA1Ij48UFBBUkFNQVJNPjw/Pz8/Pz8/Pz8/Pz8/Pz8/Pz8/Pz8/Pz8/Pz8/Pz8/Pz8/Pz8/Pz8/Pz8/Pz8/Pz8/Pz8/Pz8/Pz8/Pz9CPz8/Pz8/Pz8/Pz8/Pz8/Pj8/Pz8/Pz8/Pz8/Pz8/Pz8/Pz8/Pz8/Pz8/Pz8/Pz8/Pz8/Pz8/Pz8/Pz9QQVJSAQBgwACoM6lNPjwwNSI+PFBQQVJBTUFSTT48UEFSUk0+PFBQQVJBTSBpZD0dcXN1ZTUiPjxQVEVBUFBBUkFNIGlURSBub2lzZVNlZWQ9IjE4OBQ0Njc0NDA1Ij48UFBBUkFNQVJNPjxQQVJSTT48MGlURSBub2lzZVNlZWQ9IjE4OBQ0Njc0NDA1Ij48UFBBUkFNQVJNPjxQQVJSTT48MDUiPjxQUElSQU1BUk0+PFBBUlJNPjxQUEFSQU0gaWQ9InFzdWU1Ij48UFRFQU0gaWQ9b3FzdWU6Ij48UFRFQU0gaQ=="));
    const auto data = decoded.getMemoryBlock();

    EXPECT_EQ (TessockStateReader::read (data.getData(), (int) data.getSize()), nullptr);

    TessockProcessor processor;
    const auto before = tessock_test::savedSeedText (processor);
    processor.setStateInformation (data.getData(), (int) data.getSize());
    EXPECT_EQ (tessock_test::savedSeedText (processor), before);
}

// A state cut short keeps a header that claims the whole text. The reader must go by the bytes
// it is handed: in a buffer of exactly that size (the address sanitizer sees any read past it),
// and in one where the missing text follows right behind, which reading on would make whole.
TEST (TessockStateReader, ATruncatedStateIsReadOnlyAsFarAsItGoes)
{
    TessockProcessor processor;
    juce::MemoryBlock saved;
    processor.getStateInformation (saved);
    const auto whole = (int) saved.getSize();
    const auto* bytes = static_cast<const char*> (saved.getData());
    ASSERT_NE (TessockStateReader::read (bytes, whole), nullptr);

    // The block starts with 8 bytes of header, four for a marker and four for the text length, and
    // the text follows.
    const auto text = std::string (bytes + 8, (size_t) whole - 8);
    // This 8 is the length of the closing tag and not the header, so closing is the offset just
    // past the root element.
    const auto closing = (int) text.rfind ("</STATE>") + 8;

    for (int given = 9; given < whole; ++given)
    {
        SCOPED_TRACE (given);
        const std::vector<char> exact (bytes, bytes + given);
        // Only bytes after the root's closing tag may be missing. If closing were 100, 108 bytes
        // would be accepted and 107 refused.
        const bool complete = given - 8 >= closing;

        EXPECT_EQ (TessockStateReader::read (exact.data(), given) != nullptr, complete);
        EXPECT_EQ (TessockStateReader::read (bytes, given) != nullptr, complete);
    }
}
