// The test host's module loading, host callbacks, processing and state streams.
#include "ClapHost.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#ifdef _WIN32
 #include <windows.h>
#else
 #include <dlfcn.h>
#endif

namespace claphost
{
namespace
{
// Loads a CLAP module, answers the plug-in's calls into the host and drives one plug-in instance
// through activation, audio and state. Module brings up the entry point and its factory, Instance
// creates the plug-in from it, and Host supplies the callback table, recording what the plug-in
// asks for in counters and lists that tests can read. Instance::process starts a thread for each
// run and marks it as the audio thread with this flag, which is per thread and so shared by all
// Host objects. Main-thread requests wait until runMainLoopOnce is called.
thread_local bool onAudioThread = false;

// An input event list over a vector of events of one type.
template <typename Event>
struct EventList
{
    std::vector<Event> events;
    // The list's ctx is this object's own address, so an EventList must stay where it was built; a
    // copy would still read the original's events.
    clap_input_events list { this, &EventList::size, &EventList::get };

    static uint32_t size (const clap_input_events* l) { return (uint32_t) static_cast<const EventList*> (l->ctx)->events.size(); }
    static const clap_event_header_t* get (const clap_input_events* l, uint32_t i)
    {
        // The header is the event's first member, so the plug-in can cast the pointer back to the
        // full event. The index is not checked and must be below size().
        return &static_cast<const EventList*> (l->ctx)->events[i].header;
    }
};

// Output events are accepted and dropped: the plug-in only echoes parameter changes there.
const clap_output_events discardingOutput { nullptr, [] (const clap_output_events*, const clap_event_header_t*) { return true; } };

clap_event_param_value parameterEvent (uint32_t time, clap_id id, void* cookie, double value)
{
    clap_event_param_value e {};
    e.header = { sizeof (e), time, CLAP_CORE_EVENT_SPACE_ID, CLAP_EVENT_PARAM_VALUE, 0 };
    e.param_id = id;
    e.cookie = cookie;
    // In CLAP, -1 is the wildcard for note, port, channel and key, so the value applies to the
    // parameter as a whole.
    e.note_id = -1;
    e.port_index = -1;
    e.channel = -1;
    e.key = -1;
    e.value = value;
    return e;
}
} // namespace

Module::Module (const std::string& path)
{
#ifdef _WIN32
    std::string native = path;
    // LoadLibrary expects backslashes. Only the copy is changed; init below still receives the
    // path as given.
    std::replace (native.begin(), native.end(), '/', '\\');
    handle = LoadLibraryA (native.c_str());
    if (handle != nullptr)
        entryPoint = reinterpret_cast<const clap_plugin_entry*> (GetProcAddress (static_cast<HMODULE> (handle), "clap_entry"));
#else
    // RTLD_NOW makes an unresolved symbol fail here rather than in the middle of a test, and
    // RTLD_LOCAL keeps the module's symbols out of the lookup for libraries loaded later.
    handle = dlopen (path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (handle != nullptr)
        entryPoint = static_cast<const clap_plugin_entry*> (dlsym (handle, "clap_entry"));
    else
        error = dlerror();
#endif
    // Reached both when the load failed and when the library lacks the symbol; any loader message
    // is already in error and is kept at the end.
    if (entryPoint == nullptr)
    {
        error = "no clap_entry in " + path + " " + error;
        return;
    }
    if (! entryPoint->init (path.c_str()))
    {
        error = "clap_entry.init failed";
        // deinit may only follow a successful init, so clearing the pointer stops the destructor
        // from calling it and makes factory() return null.
        entryPoint = nullptr;
    }
}

Module::~Module()
{
    if (entryPoint != nullptr)
        entryPoint->deinit();
}

const clap_plugin_factory* Module::factory() const
{
    return entryPoint == nullptr ? nullptr
                                 : static_cast<const clap_plugin_factory*> (entryPoint->get_factory (CLAP_PLUGIN_FACTORY_ID));
}

Module& builtModule()
{
    // Held by a pointer that is never deleted, so ~Module and its deinit do not run during process
    // exit.
    static auto* module = new Module (TESSOCK_CLAP_FILE);
    return *module;
}

clap_sectime songPosition (int64_t sample, int64_t rate, Transport transport)
{
    // Exact in integers: sample x 2^31 / rate, rounded to the nearest or truncated.
    const auto scaled = sample * (int64_t) CLAP_SECTIME_FACTOR;
    // Sample 3 at 48000 is 134217.728 steps: rounding adds half the rate first and gives 134218,
    // truncating gives 134217. The product fits 64 bits for samples below 2^32, about 24.8 hours
    // at 48 kHz. Transport::none takes the truncating branch.
    return transport == Transport::rounding ? (scaled + rate / 2) / rate : scaled / rate;
}

// The constructing thread becomes the main thread for the thread check, so build the Host on the
// thread that will run its loop.
Host::Host() : mainThread (std::this_thread::get_id())
{
    host.clap_version = CLAP_VERSION;
    // The callbacks are plain functions, and of() finds its way back to this object through
    // host_data.
    host.host_data = this;
    host.name = "Tessock test host";
    host.vendor = "Wendlecraft";
    host.url = "";
    host.version = "1";
    host.get_extension = &Host::extension;
    host.request_restart = [] (const clap_host*) {};
    host.request_process = [] (const clap_host*) {};
    // Only sets a flag, since the plug-in may ask from any thread; runMainLoopOnce makes the
    // actual call.
    host.request_callback = [] (const clap_host* h) { of (h).callbackRequested = true; };
}

Host& Host::of (const clap_host* h) { return *static_cast<Host*> (h->host_data); }

void Host::markAudioThread (bool isAudio) { onAudioThread = isAudio; }

void Host::runMainLoopOnce()
{
    if (plugin == nullptr)
        return;
    // Each pass calls on_timer once for every registered timer, whatever its period. The loop
    // walks a copy because on_timer may register or unregister timers, which would invalidate
    // iterators into the live list.
    if (const auto* support = static_cast<const clap_plugin_timer_support*> (plugin->get_extension (plugin, CLAP_EXT_TIMER_SUPPORT)))
        for (const auto& t : std::vector<Timer> (timers))
            support->on_timer (plugin, t.id);
    // The flag is cleared before the call, so a request made from inside on_main_thread is kept
    // for the next pass.
    if (callbackRequested.exchange (false))
        plugin->on_main_thread (plugin);
}

// The tables are static because the plug-in may keep the pointers; one set serves all hosts, and
// the callbacks pick their Host from the argument. An unknown name gives null, which means
// unsupported.
const void* Host::extension (const clap_host*, const char* name)
{
    static const clap_host_thread_check threadCheck {
        [] (const clap_host* h) { return std::this_thread::get_id() == of (h).mainThread; },
        [] (const clap_host*) { return onAudioThread; }
    };
    static const clap_host_timer_support timerSupport {
        [] (const clap_host* h, uint32_t period, clap_id* id) {
            auto& self = of (h);
            // A call from the wrong thread is counted, not refused, so a test can check the total
            // at the end.
            if (std::this_thread::get_id() != self.mainThread)
                ++self.wrongThreadCalls;
            *id = self.nextTimerId++;
            self.timers.push_back ({ *id, period });
            return true;
        },
        [] (const clap_host* h, clap_id id) {
            auto& t = of (h).timers;
            const auto before = t.size();
            // Ids come from a rising counter, so at most one entry goes, and the change in size
            // tells whether the id was known.
            t.erase (std::remove_if (t.begin(), t.end(), [id] (const Timer& x) { return x.id == id; }), t.end());
            return t.size() != before;
        }
    };
    static const clap_host_params params {
        [] (const clap_host* h, clap_param_rescan_flags) { ++of (h).rescans; },
        [] (const clap_host*, clap_id, clap_param_clear_flags) {},
        [] (const clap_host* h) { ++of (h).flushRequests; }
    };
    static const clap_host_state state { [] (const clap_host* h) { ++of (h).dirtyMarks; } };
    static const clap_host_latency latency { [] (const clap_host*) {} };
    static const clap_host_log log { [] (const clap_host*, clap_log_severity, const char*) {} };
    static const clap_host_gui gui {
        [] (const clap_host*) {},
        [] (const clap_host* h, uint32_t width, uint32_t height) {
            auto& self = of (h);
            // The request is recorded and accepted, but no window is resized here.
            self.requestedWidth = width;
            self.requestedHeight = height;
            ++self.resizeRequests;
            return true;
        },
        [] (const clap_host*) { return false; },
        [] (const clap_host*) { return false; },
        [] (const clap_host*, bool) {}
    };

    if (std::strcmp (name, CLAP_EXT_THREAD_CHECK) == 0) return &threadCheck;
    if (std::strcmp (name, CLAP_EXT_TIMER_SUPPORT) == 0) return &timerSupport;
    if (std::strcmp (name, CLAP_EXT_PARAMS) == 0) return &params;
    if (std::strcmp (name, CLAP_EXT_STATE) == 0) return &state;
    if (std::strcmp (name, CLAP_EXT_LATENCY) == 0) return &latency;
    if (std::strcmp (name, CLAP_EXT_LOG) == 0) return &log;
    if (std::strcmp (name, CLAP_EXT_GUI) == 0) return &gui;
    return nullptr;
}

// On any failure plugin is left null, and valid() is the way to find out.
Instance::Instance (Host& h, Module& module, const char* id) : host (h)
{
    const auto* factory = module.factory();
    if (factory == nullptr)
        return;
    plugin = factory->create_plugin (factory, host.clapHost(), id);
    if (plugin == nullptr)
        return;
    // The Host holds a single plug-in pointer: with several instances on one Host, the last one
    // attached gets the main loop, and destroying any of them clears it.
    host.attach (plugin);
    if (! plugin->init (plugin))
    {
        // A plug-in whose init failed must still be destroyed, but nothing else may be called on
        // it.
        plugin->destroy (plugin);
        plugin = nullptr;
        host.attach (nullptr);
    }
}

Instance::~Instance()
{
    if (plugin == nullptr)
        return;
    // CLAP requires a plug-in to be deactivated before it is destroyed.
    deactivate();
    plugin->destroy (plugin);
    host.attach (nullptr);
}

// Finds the parameter by its displayed name; without a params extension or a match the result is
// CLAP_INVALID_ID.
clap_id Instance::squeezeId() const
{
    const auto* params = extension<clap_plugin_params> (CLAP_EXT_PARAMS);
    clap_param_info info {};
    for (uint32_t i = 0; params != nullptr && i < params->count (plugin); ++i)
        if (params->get_info (plugin, i, &info) && std::strcmp (info.name, "Squeeze") == 0)
            return info.id;
    return CLAP_INVALID_ID;
}

void* Instance::squeezeCookie() const
{
    const auto* params = extension<clap_plugin_params> (CLAP_EXT_PARAMS);
    clap_param_info info {};
    for (uint32_t i = 0; params != nullptr && i < params->count (plugin); ++i)
        if (params->get_info (plugin, i, &info) && info.id == squeezeId())
            return info.cookie;
    return nullptr;
}

double Instance::squeeze() const
{
    // If get_value fails and leaves the value alone, NaN comes back, which equals nothing and so
    // fails a comparison.
    double value = std::nan ("");
    extension<clap_plugin_params> (CLAP_EXT_PARAMS)->get_value (plugin, squeezeId(), &value);
    return value;
}

void Instance::setSqueeze (double value)
{
    EventList<clap_event_param_value> in;
    in.events.push_back (parameterEvent (0, squeezeId(), squeezeCookie(), value));
    extension<clap_plugin_params> (CLAP_EXT_PARAMS)->flush (plugin, &in.list, &discardingOutput);
}

bool Instance::activate (double sampleRate, uint32_t maxFrames)
{
    // Activating twice in a row is not allowed in CLAP, so any earlier activation ends first.
    deactivate();
    rate = sampleRate;
    steadyTime = 0;
    // The minimum is 1 frame because the last block of a run can be any length; no entry in
    // RunOptions::blocks may exceed maxFrames.
    active = plugin->activate (plugin, sampleRate, 1, maxFrames);
    return active;
}

void Instance::deactivate()
{
    // The flag makes repeated calls harmless, which activate and the destructor rely on.
    if (active)
        plugin->deactivate (plugin);
    active = false;
}

Audio Instance::process (const Audio& input, const RunOptions& options)
{
    const auto channels = (uint32_t) input.size();
    // The first channel sets the length, so the others must be at least as long.
    const auto length = input.empty() ? 0 : input[0].size();
    Audio output (channels, std::vector<float> (length));
    // Fetched before the thread starts, as parameter info may only be queried on the main thread.
    const auto id = squeezeId();
    auto* const cookie = squeezeCookie();

    std::thread audio ([&] {
        Host::markAudioThread (true);
        plugin->start_processing (plugin);

        // Buffers are sized once for the largest block. The list must hold at least one non-zero
        // length, or the loop below could not advance.
        const auto maxBlock = *std::max_element (options.blocks.begin(), options.blocks.end());
        Audio in (channels, std::vector<float> (maxBlock)), out (channels, std::vector<float> (maxBlock));
        std::vector<float*> inPointers, outPointers;
        for (uint32_t c = 0; c < channels; ++c)
        {
            inPointers.push_back (in[c].data());
            // In place, the plug-in writes over the input buffers and out goes unused.
            outPointers.push_back (options.inPlace ? in[c].data() : out[c].data());
        }
        clap_audio_buffer inBuffer { inPointers.data(), nullptr, channels, 0, 0 };
        clap_audio_buffer outBuffer { outPointers.data(), nullptr, channels, 0, 0 };

        clap_event_transport transport {};
        transport.header = { sizeof (transport), 0, CLAP_CORE_EVENT_SPACE_ID, CLAP_EVENT_TRANSPORT, 0 };
        transport.flags = CLAP_TRANSPORT_HAS_SECONDS_TIMELINE | CLAP_TRANSPORT_HAS_TEMPO | CLAP_TRANSPORT_IS_PLAYING;
        transport.tempo = 120.0;
        transport.tsig_num = 4;
        transport.tsig_denom = 4;

        EventList<clap_event_param_value> events;
        events.events.reserve (options.changes.size());

        size_t blockIndex = 0;
        for (size_t start = 0; start < length; ++blockIndex)
        {
            // Lengths repeat in turn and the last block is cut to fit: 1000 samples with blocks
            // 300 and 500 run as 300, 500, 200.
            const auto n = (uint32_t) std::min<size_t> (options.blocks[blockIndex % options.blocks.size()], length - start);
            for (uint32_t c = 0; c < channels; ++c)
                std::copy_n (input[c].begin() + (std::ptrdiff_t) start, n, in[c].begin());

            events.events.clear();
            // Event times are relative to the block: a change at sample 612 in a block starting at
            // 512 gets time 100. The half-open test puts a change on a boundary into the later
            // block only. Events must reach the plug-in in time order and nothing sorts them here,
            // so list the changes in ascending order.
            for (const auto& change : options.changes)
                if (change.sample >= (int64_t) start && change.sample < (int64_t) (start + n))
                    events.events.push_back (parameterEvent ((uint32_t) (change.sample - (int64_t) start), id, cookie, change.value));

            transport.song_pos_seconds = songPosition ((int64_t) start, (int64_t) rate, options.transport);

            clap_process process {};
            // Steady time runs on across process() calls until the next activate, while the song
            // position above restarts from 0 with each call.
            process.steady_time = (int64_t) steadyTime;
            process.frames_count = n;
            process.transport = options.transport == Transport::none ? nullptr : &transport;
            process.audio_inputs = &inBuffer;
            process.audio_outputs = &outBuffer;
            process.audio_inputs_count = 1;
            process.audio_outputs_count = 1;
            process.in_events = &events.list;
            process.out_events = &discardingOutput;
            // Wrapped before aroundProcess runs, so whatever that hook measures around the call
            // does not include building the wrapper.
            const std::function<void()> call = [&] { plugin->process (plugin, &process); };
            if (options.aroundProcess)
                options.aroundProcess (blockIndex, call);
            else
                call();
            steadyTime += n;

            // Reading through outPointers picks the right buffers whether or not the run is in
            // place.
            for (uint32_t c = 0; c < channels; ++c)
                std::copy_n (outPointers[c], n, output[c].begin() + (std::ptrdiff_t) start);
            start += n;
        }

        plugin->stop_processing (plugin);
        Host::markAudioThread (false);
    });
    // The thread uses this function's locals by reference, so it has to finish before they go.
    audio.join();
    return output;
}

std::vector<uint8_t> Instance::saveState (size_t maxWrite) const
{
    struct Sink
    {
        std::vector<uint8_t> bytes;
        size_t maxWrite;
    } sink { {}, maxWrite };
    const auto writeBytes = [] (const clap_ostream* s, const void* data, uint64_t size) -> int64_t {
        auto& self = *static_cast<Sink*> (s->ctx);
        // Accepts at most maxWrite bytes and returns how many, leaving the plug-in to offer the
        // rest: 20 bytes with a limit of 7 arrive as 7, 7 and 6.
        const auto n = std::min<uint64_t> (size, self.maxWrite);
        const auto* bytes = static_cast<const uint8_t*> (data);
        self.bytes.insert (self.bytes.end(), bytes, bytes + n);
        return (int64_t) n;
    };
    clap_ostream stream { &sink, writeBytes };
    // A failed save gives an empty vector, dropping anything already written.
    if (! extension<clap_plugin_state> (CLAP_EXT_STATE)->save (plugin, &stream))
        return {};
    return sink.bytes;
}

bool Instance::loadState (const std::vector<uint8_t>& bytes, size_t maxRead)
{
    struct Source
    {
        const std::vector<uint8_t>& bytes;
        size_t position, maxRead;
    } source { bytes, 0, maxRead };
    const auto readBytes = [] (const clap_istream* s, void* data, uint64_t size) -> int64_t {
        auto& self = *static_cast<Source*> (s->ctx);
        // Limited by the request, maxRead and what is left: 12 bytes with a limit of 5 come as 5,
        // 5, 2 and then 0, which marks the end of the stream.
        const auto n = std::min<uint64_t> ({ size, self.maxRead, self.bytes.size() - self.position });
        std::memcpy (data, self.bytes.data() + self.position, n);
        self.position += n;
        return (int64_t) n;
    };
    clap_istream stream { &source, readBytes };
    return extension<clap_plugin_state> (CLAP_EXT_STATE)->load (plugin, &stream);
}
} // namespace claphost
