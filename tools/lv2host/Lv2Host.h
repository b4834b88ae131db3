// A small LV2 host on lilv: loads one plug-in, feeds it audio block by block, sets its
// controls (control ports, or patch:Set messages on its atom input), hears the values it reports
// (patch:Set on its atom output), and saves and restores its state through a dictionary.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class Lv2Host
{
public:
    // One stored state value: its type URI, flags and raw bytes, keyed by property URI.
    struct StateValue
    {
        std::string type;
        uint32_t flags = 0;
        std::vector<uint8_t> bytes;
    };
    using StateDictionary = std::map<std::string, StateValue>;

    Lv2Host();
    ~Lv2Host();

    // Finds the plug-in (by URI, or the first one in the bundle) and instantiates it.
    // Returns a one-line message on failure.
    std::optional<std::string> load (const std::string& bundleDirectory, const std::string& pluginUri,
                                     double sampleRate, int maxBlockLength);

    std::string getPluginUri() const;
    int getNumAudioInputs() const;
    int getNumAudioOutputs() const;

    // A control by port symbol, or a writable parameter by URI or by the last part of it
    // (after '#', ':' or '/'). The change reaches the plug-in with the next block.
    std::optional<std::string> setControl (const std::string& name, float value);

    void activate();
    void deactivate();

    // in and out hold getNumAudioInputs() and getNumAudioOutputs() pointers; numFrames at most
    // the maximum block length. Pending parameter messages go at frame 0.
    void run (const float* const* in, float* const* out, int numFrames);

    // The last value the plug-in reported for each parameter (patch:Set on its notify output),
    // by parameter URI.
    const std::map<std::string, float>& getReportedValues() const;

    StateDictionary saveState();
    std::optional<std::string> restoreState (const StateDictionary&);

    // Text form, one value per line: key, type, flags and the value (text for printable
    // strings, hex otherwise).
    static std::string stateToText (const StateDictionary&);
    static std::optional<StateDictionary> stateFromText (const std::string&);

    // Required features of the plug-in that this host lacks.
    std::vector<std::string> getMissingFeatures() const;

    struct Impl;

private:
    std::unique_ptr<Impl> impl;
};
