// A small CLAP host written against clap's headers alone: it loads a module, creates the plug-in,
// answers the plug-in's calls into the host (thread checks, timers, parameter, state and window
// requests) and runs audio through it on an audio thread of its own, with or without a transport.
#pragma once

#include <clap/clap.h>

#include <atomic>
#include <cstdint>
#include <functional>
#include <string>
#include <thread>
#include <vector>

namespace claphost
{
// Planar audio: one vector per channel.
using Audio = std::vector<std::vector<float>>;

class Module
{
public:
    explicit Module (const std::string& path);
    ~Module();
    Module (const Module&) = delete;
    Module& operator= (const Module&) = delete;

    const clap_plugin_entry* entry() const { return entryPoint; }
    const clap_plugin_factory* factory() const;
    std::string error;

private:
    void* handle = nullptr;
    const clap_plugin_entry* entryPoint = nullptr;
};

// The built Tessock.clap, loaded once for the whole process and never unloaded (as hosts do,
// since a module's static objects may outlive its last instance).
Module& builtModule();

// How the host turns its sample position into CLAP's fixed-point song position.
enum class Transport
{
    none,
    rounding,
    truncating
};
clap_sectime songPosition (int64_t sample, int64_t rate, Transport);

class Host
{
public:
    Host();
    Host (const Host&) = delete;
    Host& operator= (const Host&) = delete;

    const clap_host* clapHost() const { return &host; }
    void attach (const clap_plugin* p) { plugin = p; }

    // What a host's main loop does: the plug-in's due timers and its main-thread callback.
    void runMainLoopOnce();

    // The calling thread counts as the audio thread while it is marked.
    static void markAudioThread (bool);

    std::atomic<int> resizeRequests { 0 }, flushRequests { 0 }, rescans { 0 }, dirtyMarks { 0 };
    std::atomic<int> wrongThreadCalls { 0 };
    uint32_t requestedWidth = 0, requestedHeight = 0;

    struct Timer
    {
        clap_id id;
        uint32_t periodMs;
    };
    std::vector<Timer> timers;

private:
    static const void* extension (const clap_host*, const char*);
    static Host& of (const clap_host*);

    clap_host host {};
    const clap_plugin* plugin = nullptr;
    std::thread::id mainThread;
    std::atomic<bool> callbackRequested { false };
    clap_id nextTimerId = 1;
};

// A parameter value the host sends at an absolute sample position.
struct ParameterChange
{
    int64_t sample;
    double value;
};

struct RunOptions
{
    Transport transport = Transport::none;
    std::vector<uint32_t> blocks { 512 }; // block lengths, used in turn
    std::vector<ParameterChange> changes;
    bool inPlace = false; // the output buffers are the input buffers
    // Called on the audio thread with each block's process call, which it must make.
    std::function<void (size_t block, const std::function<void()>& process)> aroundProcess;
};

class Instance
{
public:
    explicit Instance (Host&, Module& = builtModule(), const char* id = "com.wendlecraft.tessock");
    ~Instance();
    Instance (const Instance&) = delete;
    Instance& operator= (const Instance&) = delete;

    bool valid() const { return plugin != nullptr; }

    template <typename T>
    const T* extension (const char* id) const
    {
        return static_cast<const T*> (plugin->get_extension (plugin, id));
    }

    clap_id squeezeId() const;
    void* squeezeCookie() const;
    double squeeze() const;
    // A value given to the plug-in outside processing, as hosts do through params.flush.
    void setSqueeze (double value);

    bool activate (double rate, uint32_t maxFrames);
    void deactivate();

    // The input through the plug-in on an audio thread of its own; the plug-in must be active.
    Audio process (const Audio& input, const RunOptions& = {});

    // The state written in pieces of at most maxWrite bytes, and read back in pieces of at most
    // maxRead bytes.
    std::vector<uint8_t> saveState (size_t maxWrite = 1u << 20) const;
    bool loadState (const std::vector<uint8_t>&, size_t maxRead = 1u << 20);

    const clap_plugin* plugin = nullptr;
    Host& host;

private:
    double rate = 0;
    uint64_t steadyTime = 0;
    bool active = false;
};
} // namespace claphost
