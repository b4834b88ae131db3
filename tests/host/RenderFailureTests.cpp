// The offline renderer when things go wrong: damaged and lying input files, a disk that fills up,
// signals mid-render and state files that are no state.
#include "HostTestSupport.h"

#include <juce_audio_processors/juce_audio_processors.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <tuple>

using namespace hosttest;

namespace
{
// Runs the renderer executable as a child process and judges it from outside, by exit code,
// stderr, stdout and the files left in the test's folder. Damaged inputs are made from the bytes
// of one good file, and their output is compared with a render of that good file under the same
// saved state. The disk and signal tests go through bash, which sets the limit or sends the
// signal, and they put known text in the target first so that a failed render that touches it
// shows up. Names containing "_temp" count as unfinished output, so no test file may use them.
const std::string renderer = TESSOCK_RENDER_EXE;

// Text that is not JSON gives a void var, whose members read as 0 when cast to a number.
juce::var parseJson (const std::string& text)
{
    return juce::JSON::parse (juce::String (text));
}

// The result of the load is dropped, so an unreadable file comes back as an empty block. A
// comparison of two such blocks therefore needs one side that is known to exist.
juce::MemoryBlock bytesOf (const juce::File& f)
{
    juce::MemoryBlock b;
    f.loadFileAsData (b);
    return b;
}

// ASSERT_TRUE needs a void function and returns from this helper only; the calling test carries on
// after a failed write.
void writeBytes (const juce::File& f, const void* data, size_t size)
{
    ASSERT_TRUE (f.replaceWithData (data, size));
}

// Stores the lowest byte first whatever the host's byte order: 0xfffffff0 becomes f0 ff ff ff. It
// overwrites in place, so at + 4 must lie within the block.
void putLittle32 (juce::MemoryBlock& b, size_t at, juce::uint32 v)
{
    for (int i = 0; i < 4; ++i)
        b[at + (size_t) i] = (char) ((v >> (8 * i)) & 0xff);
}

// Walks the RIFF chunks and returns the offset of the chunk's id, so its size field is at + 4 and
// its payload at + 8. The walk starts at 12, behind "RIFF", the size and "WAVE", which leaves 0
// free to mean "not found".
size_t chunkOffset (const juce::MemoryBlock& wav, const char* id)
{
    for (size_t at = 12; at + 8 <= wav.getSize();)
    {
        if (std::memcmp (static_cast<const char*> (wav.getData()) + at, id, 4) == 0)
            return at;
        const auto size = juce::ByteOrder::littleEndianInt (static_cast<const char*> (wav.getData()) + at + 4);
        // Chunks start on even offsets, and the pad byte is not part of the stored size: a chunk
        // of 5 bytes takes 8 + 5 + 1 = 14.
        at += 8 + size + (size & 1);
    }
    return 0;
}

// The same samples as an RF64 file whose ds64 chunk claims 2^50 bytes of data.
juce::MemoryBlock rf64Claiming2To50 (const juce::MemoryBlock& wav)
{
    const auto fmt = chunkOffset (wav, "fmt "), data = chunkOffset (wav, "data");
    // Counts the chunk's own 8 byte header, so that id, size and payload can be copied in one
    // piece.
    const auto fmtSize = 8 + juce::ByteOrder::littleEndianInt (static_cast<const char*> (wav.getData()) + fmt + 4);
    juce::MemoryOutputStream out;
    out.write ("RF64", 4);
    // All ones in a 32-bit size field tells an RF64 reader to take the real size from ds64. The
    // data chunk below does the same.
    out.writeInt (-1);
    out.write ("WAVE", 4);
    out.write ("ds64", 4);
    // Three 64-bit numbers and one 32-bit count: 3 * 8 + 4 = 28. They are the RIFF size, the data
    // size and the sample count, followed by an empty table of further chunk sizes.
    out.writeInt (28);
    out.writeInt64 ((juce::int64) 1 << 50);
    out.writeInt64 ((juce::int64) 1 << 50);
    out.writeInt64 ((juce::int64) 1 << 45);
    out.writeInt (0);
    out.write (static_cast<const char*> (wav.getData()) + fmt, fmtSize);
    out.write ("data", 4);
    out.writeInt (-1);
    // Copies everything behind the data header to the end of the block. The caller passes a WAV
    // cut inside its samples, so no later chunk comes along.
    out.write (static_cast<const char*> (wav.getData()) + data + 8, wav.getSize() - data - 8);
    return out.getMemoryBlock();
}

bool writeFlac (const juce::File& file, const juce::AudioBuffer<float>& samples, double rate)
{
    // A FileOutputStream on an existing file starts at its end, so an old file would be appended
    // to instead of replaced.
    file.deleteFile();
    juce::FlacAudioFormat flac;
    std::unique_ptr<juce::AudioFormatWriter> writer (
        flac.createWriterFor (new juce::FileOutputStream (file), rate, (unsigned int) samples.getNumChannels(), 24, {}, 0));
    // The writer owns the stream and completes the file when it is destroyed on return, so the
    // caller can read the bytes back at once.
    return writer != nullptr && writer->writeFromAudioSampleBuffer (samples, 0, samples.getNumSamples());
}

// Looks only at the folder itself, not below it. Names are returned instead of a count so that a
// failing test can say what was left.
std::vector<std::string> temporaryFilesIn (const juce::File& folder)
{
    std::vector<std::string> names;
    for (const auto& f : folder.findChildFiles (juce::File::findFiles, false))
        if (f.getFileName().contains ("_temp"))
            names.push_back (f.getFileName().toStdString());
    return names;
}
} // namespace

TEST (RenderInput, DamagedOrLyingFilesRenderOnlyWhatTheyHold)
{
    const auto folder = freshFolder ("render-damaged");
    const auto path = [&] (const juce::String& name) { return folder.getChildFile (name).getFullPathName().toStdString(); };

    // Two seconds of drums, 24-bit stereo at 48 kHz, as WAV and FLAC, and a state that fixes the hiss.
    Audio loop;
    ASSERT_TRUE (readAudio (demoLoopFile(), loop));
    // The samples are copied without resampling and merely labelled 48 kHz later. The loop must
    // have two channels and at least 96000 frames for the copy to stay in range.
    juce::AudioBuffer<float> twoSeconds (2, 96000);
    for (int c = 0; c < 2; ++c)
        twoSeconds.copyFrom (c, 0, loop.samples, c, 0, 96000);
    ASSERT_TRUE (writeWav (folder.getChildFile ("whole.wav"), twoSeconds, 48000));
    ASSERT_TRUE (writeFlac (folder.getChildFile ("whole.flac"), twoSeconds, 48000));
    // Only the state of this run matters. It has to exist before the reference and the damaged
    // files are rendered, because all of them load it; without it their hiss would differ and no
    // bitwise comparison could hold.
    ASSERT_EQ (run ({ renderer, "--save-state", path ("seed.state"), path ("whole.wav"), path ("seed.wav") }).exitCode, 0);
    ASSERT_EQ (run ({ renderer, "--float", "--load-state", path ("seed.state"), path ("whole.wav"), path ("reference.wav") }).exitCode, 0);
    Audio reference;
    ASSERT_TRUE (readAudio (folder.getChildFile ("reference.wav"), reference));

    const auto wav = bytesOf (folder.getChildFile ("whole.wav"));
    const auto flac = bytesOf (folder.getChildFile ("whole.flac"));
    // First byte of the samples; the four bytes before it are the data chunk's size field.
    const auto dataAt = chunkOffset (wav, "data") + 8;
    // Two channels of three bytes each.
    const auto frameBytes = (size_t) 2 * 3;

    struct Case
    {
        const char* why;
        juce::String name;
        juce::MemoryBlock bytes;
        // Whole frames the output must have, or -1 where the count is not known beforehand and any
        // non-empty part of the file will do.
        juce::int64 holds;
    };
    std::vector<Case> cases;
    cases.push_back ({ "WAV cut just after its header", "header.wav", juce::MemoryBlock (wav.getData(), dataAt), 0 });
    // 60000 * 6 + 4 = 360004 bytes of samples. The last 4 are less than a frame and must be
    // dropped, not padded into frame 60001.
    cases.push_back ({ "WAV cut mid-frame at 1.25 s", "cut.wav", juce::MemoryBlock (wav.getData(), dataAt + 60000 * frameBytes + 4), 60000 });
    auto lying = juce::MemoryBlock (wav.getData(), dataAt + 32000 * frameBytes);
    // The claim is 4294967280 / 6 = 715827880 frames, against 32000 present.
    putLittle32 (lying, dataAt - 4, 0xfffffff0u);
    cases.push_back ({ "WAV whose data size reads 0xFFFFFFF0", "lying.wav", lying, 32000 });
    cases.push_back ({ "RF64 claiming 2^50 bytes", "huge.wav", rf64Claiming2To50 (juce::MemoryBlock (wav.getData(), dataAt + 20000 * frameBytes)), 20000 });
    // The marker and STREAMINFO take 4 + 4 + 34 = 42 bytes, so 18 are left and no audio frame is
    // expected from them.
    cases.push_back ({ "FLAC cut at 60 bytes", "short.flac", juce::MemoryBlock (flac.getData(), 60), 0 });
    cases.push_back ({ "FLAC cut in the middle", "half.flac", juce::MemoryBlock (flac.getData(), flac.getSize() / 2), -1 });
    auto flacClaim = flac;
    // The upper half of byte 21 belongs to the bits per sample and has to survive. For 24 bits it
    // is 0x70, which becomes 0x7f; the four low bits and the next four bytes make up the 36.
    flacClaim[21] = (char) (flacClaim[21] | 0x0f); // STREAMINFO's 36-bit sample count, all ones
    for (size_t i = 22; i < 26; ++i)
        flacClaim[i] = (char) 0xff;
    cases.push_back ({ "FLAC claiming 2^36 samples", "claim.flac", flacClaim, 96000 });

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.why);
        writeBytes (folder.getChildFile (c.name), c.bytes.getData(), c.bytes.getSize());
        const auto out = path (c.name + ".out.wav");
        const auto r = run ({ renderer, "--float", "--json", "--load-state", path ("seed.state"), path (c.name), out });

        // 3 is the status for an input that ended early. The output file is still written, as the
        // checks below need it.
        EXPECT_EQ (r.exitCode, 3) << r.err;
        EXPECT_NE (r.err.find ("tessock-render: warning: input ends after "), std::string::npos) << r.err;
        EXPECT_NE (r.err.find ("its header claims"), std::string::npos) << r.err;
        EXPECT_EQ (std::count (r.err.begin(), r.err.end(), '\n'), 1) << r.err;

        // Never more than the file holds, and exactly what a whole file gives for those frames.
        Audio rendered;
        ASSERT_TRUE (readAudio (juce::File (out), rendered));
        const auto frames = rendered.samples.getNumSamples();
        EXPECT_EQ ((double) parseJson (r.out)["frames"], (double) frames);
        // The half FLAC ends wherever its last complete frame does, so only an output that is
        // neither empty nor whole can be asked for.
        if (c.holds >= 0)
            EXPECT_EQ (frames, c.holds);
        else
            EXPECT_TRUE (frames > 0 && frames < 96000) << frames;
        // Equal bits also mean that a frame's output does not depend on how much input follows it.
        // The test on frames skips files that gave no samples.
        for (int ch = 0; ch < 2 && frames > 0; ++ch)
            EXPECT_EQ (std::memcmp (rendered.samples.getReadPointer (ch), reference.samples.getReadPointer (ch), sizeof (float) * (size_t) frames), 0);

        // --allow-short takes the same result as a success; the warning stays.
        const auto allowed = run ({ renderer, "--allow-short", "--float", "--load-state", path ("seed.state"), path (c.name), path (c.name + ".ok.wav") });
        EXPECT_EQ (allowed.exitCode, 0) << allowed.err;
        EXPECT_NE (allowed.err.find ("input ends after "), std::string::npos) << allowed.err;
        // Compares whole files, headers included: the option may change the exit status but not
        // one byte of the output. The other file was read successfully above, so two missing files
        // cannot pass as equal.
        EXPECT_EQ (bytesOf (folder.getChildFile (c.name + ".ok.wav")), bytesOf (juce::File (out)));
    }

    // Whole files say nothing.
    for (const char* name : { "whole.wav", "whole.flac" })
    {
        SCOPED_TRACE (name);
        const auto r = run ({ renderer, "--float", "--load-state", path ("seed.state"), path (name), path (juce::String (name) + ".out.wav") });
        EXPECT_EQ (r.exitCode, 0);
        EXPECT_TRUE (r.err.empty()) << r.err;
    }
}

TEST (RenderOutput, AFullDiskLeavesTheEarlierTargetAndNoTemporaryFile)
{
    const auto folder = freshFolder ("render-full");
    const auto input = demoLoopFile().getFullPathName().toStdString();
    const auto target = folder.getChildFile ("out.wav");

    // A successful run measures the size of the finished file, from which the limits below are
    // derived.
    ASSERT_EQ (run ({ renderer, input, target.getFullPathName().toStdString() }).exitCode, 0);
    const auto fullSize = target.getSize();

    // A file size limit stands in for a disk that fills up: at the very end (the last
    // buffered bytes and the header), and half way through.
    for (const auto limit : { fullSize - 1, fullSize - 20000, fullSize / 2 })
    {
        SCOPED_TRACE (limit);
        target.replaceWithText ("earlier");
        // An ignored XFSZ stays ignored across exec, so a write past the limit fails with an error
        // instead of killing the process. bash counts the limit in units of 1024 bytes, rounded
        // down: for a file of 1000000 bytes, 999999 / 1024 = 976 units, or 999424 bytes. Because
        // of exec the exit status is the renderer's own.
        const auto line = "trap '' XFSZ; ulimit -f " + std::to_string (limit / 1024) + "; exec '" + renderer + "' '" + input + "' '"
                          + target.getFullPathName().toStdString() + "' --save-state '" + folder.getChildFile ("s.state").getFullPathName().toStdString() + "'";
        const auto r = run ({ "bash", "-c", line });

        EXPECT_EQ (r.exitCode, 1);
        EXPECT_NE (r.err.find ("disk full or write error"), std::string::npos) << r.err;
        EXPECT_EQ (target.loadFileAsString(), "earlier");
        // The state is small enough to fit under the limit, yet it must not appear: a failed
        // render delivers none of its outputs.
        EXPECT_FALSE (folder.getChildFile ("s.state").exists());
        EXPECT_TRUE (temporaryFilesIn (folder).empty());
    }
}

TEST (RenderOutput, SignalsMidRenderRemoveTheTemporaryFiles)
{
    const auto folder = freshFolder ("render-signals");
    // Five minutes at 8 kHz, one sample per block: long enough to be interrupted.
    juce::AudioBuffer<float> noise (1, 8000 * 300);
    juce::Random random (3);
    // Values stay within 0.1 of zero, and the fixed seed gives the same input on each run.
    for (int i = 0; i < noise.getNumSamples(); ++i)
        noise.setSample (0, i, 0.2f * (random.nextFloat() - 0.5f));
    ASSERT_TRUE (writeWav (folder.getChildFile ("long.wav"), noise, 8000, 16));
    const auto target = folder.getChildFile ("out.wav");

    for (const auto& [name, number] : std::vector<std::pair<std::string, int>> { { "INT", 2 }, { "TERM", 15 }, { "HUP", 1 } })
    {
        SCOPED_TRACE (name);
        target.replaceWithText ("earlier");
        const auto dir = folder.getFullPathName().toStdString();
        // A shell without job control starts background commands with INT ignored, so the INT case
        // also requires the renderer to install its handler regardless of what it inherits.
        const auto start = "cd '" + dir + "' || exit 9; '" + renderer + "' --block 1 --save-state s.state --plot p.png long.wav out.wav & pid=$!; ";
        // Waits up to 500 * 0.01 = 5 s for the first temporary file, then a little longer so that
        // the other outputs can be opened too. A signal sent earlier would find nothing to clean
        // up.
        const auto waitForTemporaryFiles = "for i in $(seq 500); do ls '" + dir + "' | grep -q _temp && break; sleep 0.01; done; sleep 0.2; ";
        const auto line = start + waitForTemporaryFiles + "kill -" + name + " $pid; wait $pid; echo $?";
        const auto r = run ({ "bash", "-c", line });

        // A shell reports death by a signal as 128 plus its number, 130 for INT. Comparing all of
        // stdout also demands that the interrupted renderer prints no report.
        EXPECT_EQ (r.out, std::to_string (128 + number) + "\n") << r.err;
        EXPECT_EQ (target.loadFileAsString(), "earlier");
        EXPECT_TRUE (temporaryFilesIn (folder).empty()) << temporaryFilesIn (folder).front();
        EXPECT_FALSE (folder.getChildFile ("s.state").exists());
        EXPECT_FALSE (folder.getChildFile ("p.png").exists());
    }
}

// A supervisor's signal reaches the renderer twice: `timeout` signals its child and then its
// whole process group, and a second signal may come while the first is being handled. Neither
// may end the process before the temporary files are gone.
TEST (RenderOutput, RepeatedSignalsAndSupervisorsRemoveTheTemporaryFiles)
{
    const auto folder = freshFolder ("render-signals-again");
    juce::AudioBuffer<float> noise (1, 8000 * 300);
    juce::Random random (5);
    for (int i = 0; i < noise.getNumSamples(); ++i)
        noise.setSample (0, i, 0.2f * (random.nextFloat() - 0.5f));
    ASSERT_TRUE (writeWav (folder.getChildFile ("long.wav"), noise, 8000, 16));
    const auto target = folder.getChildFile ("out.wav");
    const auto dir = folder.getFullPathName().toStdString();
    const auto render = "'" + renderer + "' --block 1 --save-state s.state --plot p.png long.wav out.wav";
    // Needs the cd that is put before each line, since it lists the current folder.
    const auto whenTemporaryFilesExist = "for i in $(seq 500); do ls | grep -q _temp && break; sleep 0.01; done; ";

    struct Case
    {
        std::string why, line;
        int status;
    };
    std::vector<Case> cases;
    // The outputs are open about 15 ms after the start; these cover the first 0.8 s.
    for (const char* after : { "0.05", "0.1", "0.2", "0.3", "0.5", "0.8" })
        cases.push_back ({ std::string ("timeout -s INT ") + after, std::string ("timeout -s INT ") + after + " " + render, 124 });
    // timeout exits with 124 when the time runs out, whichever signal it sent.
    cases.push_back ({ "timeout -s TERM 0.3", "timeout -s TERM 0.3 " + render, 124 });
    cases.push_back ({ "timeout -s HUP 0.3", "timeout -s HUP 0.3 " + render, 124 });
    // timeout passes a signal it gets itself on the same way.
    cases.push_back ({ "INT to timeout", "timeout -s INT 60 " + render + " & pid=$!; " + whenTemporaryFilesExist + "sleep 0.1; kill -INT $pid; wait $pid", 130 });
    // The process dies of the first one (of the lower number when both wait at once).
    // clang-format off
    for (const auto& [first, second, number] : std::vector<std::tuple<std::string, std::string, int>> {
             { "INT", "INT", 2 }, { "TERM", "TERM", 15 }, { "INT", "TERM", 2 }, { "HUP", "INT", 1 } })
        cases.push_back ({ first + " then " + second, render + " & pid=$!; " + whenTemporaryFilesExist + "sleep 0.1; kill -" + first
                                                           + " $pid; kill -" + second + " $pid; wait $pid", 128 + number });
    // clang-format on

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.why);
        target.replaceWithText ("earlier");
        // The status printed is that of the last command in the line, either timeout itself or
        // wait.
        const auto r = run ({ "bash", "-c", "cd '" + dir + "' || exit 9; " + c.line + "; echo $?" });

        EXPECT_EQ (r.out, std::to_string (c.status) + "\n") << r.err;
        EXPECT_EQ (target.loadFileAsString(), "earlier");
        const auto left = temporaryFilesIn (folder);
        // The text after << is evaluated only on failure, so front() is not called on an empty
        // list.
        EXPECT_TRUE (left.empty()) << left.front();
        EXPECT_FALSE (folder.getChildFile ("s.state").exists());
        EXPECT_FALSE (folder.getChildFile ("p.png").exists());
        // Leftovers of a failed case would end the next case's wait at once and be counted against
        // it.
        for (const auto& name : left)
            folder.getChildFile (name).deleteFile();
    }
}

TEST (RenderOutput, ABadStateIsUsedOnlyWhenToldTo)
{
    const auto folder = freshFolder ("render-bad-state");
    const auto state = folder.getChildFile ("bad.state");
    // Well-formed XML with a foreign tag, so being readable as XML is not enough to be accepted.
    state.replaceWithText ("<OTHER/>");
    const auto out = folder.getChildFile ("o.wav").getFullPathName().toStdString();
    const auto r = run ({ renderer, "--float", "--json", "--ignore-bad-state", "--load-state", state.getFullPathName().toStdString(),
                          demoLoopFile().getFullPathName().toStdString(), out });

    EXPECT_EQ (r.exitCode, 0);
    // Compares the whole of stderr, so any further line fails the test as well.
    EXPECT_EQ (r.err, "tessock-render: warning: state file '" + state.getFullPathName().toStdString()
                          + "' is not a Tessock state; rendering with the defaults\n");
    // 40 is the default squeeze, which shows that nothing was taken from the file.
    EXPECT_DOUBLE_EQ ((double) parseJson (r.out)["squeeze"], 40.0);
    EXPECT_TRUE (juce::File (out).existsAsFile());
}
