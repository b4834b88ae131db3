// tessock-demo-loop: writes a few bars of drums from one-shot samples to a 24-bit WAV.
#include "tools/demo/DemoLoop.h"

#include <iostream>

int main (int argc, char** argv)
{
    // A first argument starting with a dash, such as --help, gets the usage text too. Exit status
    // 2 means wrong usage, 1 a failure while working.
    if (argc < 2 || argc > 3 || juce::String (argv[1]).startsWith ("-"))
    {
        std::cerr << "usage: tessock-demo-loop OUTPUT.wav [KIT-FOLDER]\n";
        return 2;
    }

    // getChildFile resolves relative arguments against this folder and takes absolute paths as
    // they are.
    const auto cwd = juce::File::getCurrentWorkingDirectory();
    DemoLoop loop;
    loop.kit = argc == 3 ? cwd.getChildFile (argv[2]) : DemoLoop::defaultKit();

    juce::AudioBuffer<float> audio;
    double sampleRate = 0;
    if (auto error = loop.assemble (audio, sampleRate))
    {
        std::cerr << "tessock-demo-loop: " << *error << '\n';
        return 1;
    }

    const auto target = cwd.getChildFile (argv[1]);
    // The audio goes to a temporary file first, so an existing output stays whole until a complete
    // one replaces it.
    juce::TemporaryFile temp (target);
    {
        // This block ends the writer's life before the replacement below: its destructor completes
        // the WAV header and closes the stream it owns.
        juce::WavAudioFormat wav;
        std::unique_ptr<juce::AudioFormatWriter> writer (
            wav.createWriterFor (new juce::FileOutputStream (temp.getFile()), sampleRate, 2, 24, {}, 0));
        if (writer == nullptr || ! writer->writeFromAudioSampleBuffer (audio, 0, audio.getNumSamples()))
        {
            std::cerr << "tessock-demo-loop: cannot write '" << target.getFullPathName() << "'\n";
            return 1;
        }
    }

    if (! temp.overwriteTargetFileWithTemporary())
    {
        std::cerr << "tessock-demo-loop: cannot write '" << target.getFullPathName() << "'\n";
        return 1;
    }
    return 0;
}
