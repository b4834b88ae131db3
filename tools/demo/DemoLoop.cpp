// A busy pattern with loud and quiet hits and gaps, so the squeeze has something to pump.
#include "tools/demo/DemoLoop.h"

#include <map>
#include <memory>

juce::File DemoLoop::defaultKit()
{
#ifdef TESSOCK_DEMO_KIT
    return juce::File (TESSOCK_DEMO_KIT); // a WAV copy of the kit, for builds that read no FLAC
#else
    return juce::File ("/usr/share/hydrogen/data/drumkits/Millo-Drums_v.1");
#endif
}

std::optional<std::string> DemoLoop::assemble (juce::AudioBuffer<float>& out, double& sampleRate) const
{
    juce::AudioFormatManager formats;
    formats.registerBasicFormats();

    std::map<std::string, juce::AudioBuffer<float>> samples;
    sampleRate = 0;

    for (const char* name : { kick, snare, closedHat, openHat, crash })
    {
        auto file = kit.getChildFile (name);
        if (! file.existsAsFile())
            file = file.withFileExtension ("wav"); // the WAV copy's spelling
        std::unique_ptr<juce::AudioFormatReader> reader (formats.createReaderFor (file));
        if (reader == nullptr)
            return "cannot read drum sample '" + file.getFullPathName().toStdString() + "'";
        if (sampleRate == 0)
            sampleRate = reader->sampleRate;
        if (reader->sampleRate != sampleRate)
            return "drum samples of different sample rates in '" + kit.getFullPathName().toStdString() + "'";

        juce::AudioBuffer<float> buffer (2, (int) reader->lengthInSamples);
        reader->read (&buffer, 0, buffer.getNumSamples(), 0, true, true); // mono files fill both sides
        samples[name] = std::move (buffer);
    }

    // One bar of sixteenth notes: velocity per step (0 = no hit).
    struct Lane
    {
        const char* sample;
        float steps[16];
    };
    const Lane lanes[] {
        { kick, { 1.0f, 0, 0, 0, 0, 0, 0.7f, 0, 0.9f, 0, 0.5f, 0, 0, 0, 0, 0 } },
        { snare, { 0, 0, 0, 0, 1.0f, 0, 0, 0.2f, 0, 0, 0, 0, 1.0f, 0, 0, 0.3f } },
        { closedHat, { 0.6f, 0, 0.35f, 0, 0.6f, 0, 0.35f, 0, 0.6f, 0, 0.35f, 0, 0.6f, 0, 0, 0 } },
        { openHat, { 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0.45f, 0 } },
    };

    const double stepSeconds = 60.0 / bpm / 4.0;
    const int length = (int) std::ceil (bars * 16 * stepSeconds * sampleRate) + (int) sampleRate; // ring out
    out.setSize (2, length);
    out.clear();

    const auto hit = [&] (const char* name, int at, float gain) {
        const auto& s = samples[name];
        const int n = std::min (s.getNumSamples(), length - at);
        for (int c = 0; c < 2; ++c)
            out.addFrom (c, at, s, c, 0, n, gain);
    };

    for (int bar = 0; bar < bars; ++bar)
    {
        // Every other bar the last half goes quiet: a gap for the hiss to swell in.
        const bool sparse = bar % 2 == 1;

        for (int step = 0; step < 16; ++step)
        {
            const int at = (int) std::lround (((bar * 16) + step) * stepSeconds * sampleRate);
            for (const auto& lane : lanes)
            {
                float v = lane.steps[step];
                if (v <= 0 || (sparse && step >= 10 && lane.sample != snare))
                    continue;
                hit (lane.sample, at, v);
            }
        }
    }

    hit (crash, 0, 0.5f);

    const float peak = out.getMagnitude (0, length);
    if (peak > 0)
        out.applyGain (juce::Decibels::decibelsToGain (-1.0f) / peak);

    return std::nullopt;
}
