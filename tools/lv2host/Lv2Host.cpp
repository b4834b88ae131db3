// Features given to every plug-in: urid map and unmap, options (block lengths, sample rate,
// sequence size), bounded block length and a log that writes to stderr.
#include "tools/lv2host/Lv2Host.h"

#include <lilv/lilv.h>
#include <lv2/atom/atom.h>
#include <lv2/atom/forge.h>
#include <lv2/atom/util.h>
#include <lv2/buf-size/buf-size.h>
#include <lv2/core/lv2.h>
#include <lv2/log/log.h>
#include <lv2/options/options.h>
#include <lv2/parameters/parameters.h>
#include <lv2/patch/patch.h>
#include <lv2/state/state.h>
#include <lv2/urid/urid.h>

#include <algorithm>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <sstream>
#include <string_view>

namespace
{
// Size of each event buffer, and also the sequence size announced to the plug-in in the options.
constexpr uint32_t atomBufferBytes = 65536;

// Gives each URI a number and keeps both directions. An id is the index into `names`, so the two
// containers must grow together. The empty first name takes up 0, which LV2 reserves for "no
// URID".
struct UridTable
{
    std::map<std::string, LV2_URID, std::less<>> ids;
    std::vector<std::string> names { "" };

    LV2_URID map (const char* uri)
    {
        // A known URI is looked up without making a string of it.
        if (const auto known = ids.find (std::string_view (uri)); known != ids.end())
            return known->second;
        // The next free index is the new id: the first URI mapped gets 1, the second 2.
        const auto id = (LV2_URID) names.size();
        ids.emplace (uri, id);
        names.emplace_back (uri);
        return id;
    }

    // Null for 0 and for numbers that were never handed out; callers use that to reject unknown
    // ids.
    const char* unmap (LV2_URID id) const { return id > 0 && id < names.size() ? names[id].c_str() : nullptr; }
};

enum class PortKind
{
    audioIn,
    audioOut,
    controlIn,
    controlOut,
    atomIn,
    atomOut,
    other
};

struct Port
{
    // Stays `other` for an optional port of a kind the host does not drive; load connects such a
    // port to null.
    PortKind kind = PortKind::other;
    std::string symbol;
    // For control ports this is the very memory the plug-in is connected to, not a copy of it.
    float value = 0;
    bool optional = false;
};

// LV2 wants atoms on 64-bit boundaries, which a plain byte array would not promise.
struct alignas (8) AtomBuffer
{
    uint8_t bytes[atomBufferBytes];
};

int logPrintf (LV2_Log_Handle, LV2_URID, const char* format, ...)
{
    va_list args;
    va_start (args, format);
    const int n = std::vfprintf (stderr, format, args);
    va_end (args);
    return n;
}

int logVprintf (LV2_Log_Handle, LV2_URID, const char* format, va_list args)
{
    return std::vfprintf (stderr, format, args);
}

// True for text with its closing zero and only the bytes 0x20 to 0x7e before it. stateToText
// relies on both: the zero lets it stream the bytes as a C string, and the range keeps tabs and
// newlines out of its line format. {0x41, 0} passes, while {0x41} and an empty value do not.
bool isPrintable (const std::vector<uint8_t>& bytes)
{
    if (bytes.empty() || bytes.back() != 0)
        return false;
    return std::all_of (bytes.begin(), bytes.end() - 1,
                        [] (uint8_t b) { return b >= 0x20 && b < 0x7f && b != '\t'; });
}
} // namespace

// Holds the lilv objects, the port buffers and the features handed to the plug-in. Features and
// options point at members of this object, so it must stay at one address, which Lv2Host ensures
// by keeping it behind a unique_ptr.
struct Lv2Host::Impl
{
    UridTable urids;
    // LV2 takes C function pointers, so the lambda captures nothing and finds its object through
    // the handle.
    LV2_URID_Map mapFeatureData { this, [] (LV2_URID_Map_Handle h, const char* uri) { return static_cast<Impl*> (h)->urids.map (uri); } };
    LV2_URID_Unmap unmapFeatureData { this, [] (LV2_URID_Unmap_Handle h, LV2_URID id) { return static_cast<Impl*> (h)->urids.unmap (id); } };
    LV2_Log_Log logData { this, logPrintf, logVprintf };

    // The option entries point at these values instead of copying them, so load fills them in
    // before it instantiates the plug-in.
    int32_t maxBlock = 512, minBlock = 1, sequenceSize = (int32_t) atomBufferBytes;
    float rate = 48000.0f;
    std::vector<LV2_Options_Option> options;

    LV2_Feature mapFeature { LV2_URID__map, &mapFeatureData };
    LV2_Feature unmapFeature { LV2_URID__unmap, &unmapFeatureData };
    // The data pointer is filled in by buildOptions, once the option array exists.
    LV2_Feature optionsFeature { LV2_OPTIONS__options, nullptr };
    // Carries no data: its presence alone promises that blocks stay within the announced lengths.
    LV2_Feature boundedFeature { LV2_BUF_SIZE__boundedBlockLength, nullptr };
    LV2_Feature logFeature { LV2_LOG__log, &logData };
    std::vector<const LV2_Feature*> features;

    LilvWorld* world = nullptr;
    const LilvPlugin* plugin = nullptr;
    LilvInstance* instance = nullptr;
    bool active = false;

    std::vector<Port> ports;
    std::vector<uint32_t> audioInputs, audioOutputs;
    // -1 means the plug-in has no such port. With several of a kind, the last one found is kept.
    int atomInput = -1, atomOutput = -1;
    std::unique_ptr<AtomBuffer> inputEvents, outputEvents;
    // Stand in for the caller's audio buffers between load and the first run, so audio ports are
    // never left unconnected.
    std::vector<float> silence, scratch;

    std::map<std::string, LV2_URID> writableParameters; // full URI -> URID
    // Filled by setControl and emptied into the event input by the next writeEvents.
    std::vector<std::pair<LV2_URID, float>> pendingSets;
    std::map<std::string, float> reported; // parameter URI -> last reported value

    Impl()
    {
        // The closing null ends the list for the plug-in; hostHas has to skip it.
        features = { &mapFeature, &unmapFeature, &optionsFeature, &boundedFeature, &logFeature, nullptr };
    }

    // LV2 wants an active instance deactivated before it is freed. The world goes last, because
    // the plug-in description the instance was made from belongs to it.
    ~Impl()
    {
        if (instance != nullptr)
        {
            if (active)
                lilv_instance_deactivate (instance);
            lilv_instance_free (instance);
        }
        if (world != nullptr)
            lilv_world_free (world);
    }

    LV2_URID map (const char* uri) { return urids.map (uri); }

    // Must run before instantiation, when the plug-in is handed the options. The nominal block
    // length points at maxBlock as well, so the host announces its largest block as the usual one.
    // The all-zero entry ends the array.
    void buildOptions()
    {
        const auto intType = map (LV2_ATOM__Int), floatType = map (LV2_ATOM__Float);
        options = {
            { LV2_OPTIONS_INSTANCE, 0, map (LV2_BUF_SIZE__minBlockLength), sizeof (int32_t), intType, &minBlock },
            { LV2_OPTIONS_INSTANCE, 0, map (LV2_BUF_SIZE__maxBlockLength), sizeof (int32_t), intType, &maxBlock },
            { LV2_OPTIONS_INSTANCE, 0, map (LV2_BUF_SIZE__nominalBlockLength), sizeof (int32_t), intType, &maxBlock },
            { LV2_OPTIONS_INSTANCE, 0, map (LV2_BUF_SIZE__sequenceSize), sizeof (int32_t), intType, &sequenceSize },
            { LV2_OPTIONS_INSTANCE, 0, map (LV2_PARAMETERS__sampleRate), sizeof (float), floatType, &rate },
            { LV2_OPTIONS_INSTANCE, 0, 0, 0, 0, nullptr },
        };
        // Taken after the assignment above, which may have moved the vector's storage.
        optionsFeature.data = options.data();
    }

    bool hostHas (const char* uri) const
    {
        for (const auto* f : features)
            if (f != nullptr && std::strcmp (f->URI, uri) == 0)
                return true;
        return false;
    }

    // The forge and the URIDs each block's events need, mapped once: the host's own work between
    // the plug-in's run() calls stays out of what is timed.
    LV2_Atom_Forge forge {};
    LV2_URID patchSet = 0, patchProperty = 0, patchValue = 0, atomChunk = 0;

    void mapEventUrids()
    {
        // The forge looks up the atom types it writes through the same map as the plug-in, so both
        // sides agree on the numbers.
        lv2_atom_forge_init (&forge, &mapFeatureData);
        patchSet = map (LV2_PATCH__Set);
        patchProperty = map (LV2_PATCH__property);
        patchValue = map (LV2_PATCH__value);
        atomChunk = map (LV2_ATOM__Chunk);
    }

    // Prepares both event buffers and has to run before every block: the input is written afresh,
    // and the output header is reset because the plug-in overwrites it.
    void writeEvents()
    {
        // The input sequence: one patch:Set object per pending parameter change, at frame 0.
        lv2_atom_forge_set_buffer (&forge, inputEvents->bytes, sizeof (inputEvents->bytes));

        LV2_Atom_Forge_Frame sequence;
        // The 0 is the time unit and stands for frames, which matches the frame time given to each
        // event.
        lv2_atom_forge_sequence_head (&forge, &sequence, 0);

        for (const auto& [property, value] : pendingSets)
        {
            // Each event is a time stamp, an object head and two key-value pairs. The pop closes
            // the object, so that the next event is not written as a part of it.
            LV2_Atom_Forge_Frame object;
            lv2_atom_forge_frame_time (&forge, 0);
            lv2_atom_forge_object (&forge, &object, 0, patchSet);
            lv2_atom_forge_key (&forge, patchProperty);
            lv2_atom_forge_urid (&forge, property);
            lv2_atom_forge_key (&forge, patchValue);
            lv2_atom_forge_float (&forge, value);
            lv2_atom_forge_pop (&forge, &object);
        }

        // With nothing pending this leaves a valid sequence without events.
        lv2_atom_forge_pop (&forge, &sequence);
        // Each change is sent once; the plug-in keeps the value from then on.
        pendingSets.clear();

        // The output sequence: empty, with its capacity announced to the plug-in.
        auto* out = reinterpret_cast<LV2_Atom_Sequence*> (outputEvents->bytes);
        // A Chunk's size here is room, not content: 65536 bytes less the 8-byte atom header,
        // 65528. A plug-in that writes events replaces type and size with those of its sequence.
        out->atom.type = atomChunk;
        out->atom.size = (uint32_t) (sizeof (outputEvents->bytes) - sizeof (LV2_Atom));
    }

    // Collects the parameter values the plug-in reported during the block just run. Only patch:Set
    // objects with a URID property and a float value count; other events are passed over.
    void readEvents()
    {
        const auto* out = reinterpret_cast<const LV2_Atom_Sequence*> (outputEvents->bytes);
        // Three cases end here: a size of 8 or less, which is a sequence body without events, a
        // type still at the Chunk that writeEvents put there, and a size beyond the buffer, which
        // would lead the loop past its end.
        if (out->atom.size <= sizeof (LV2_Atom_Sequence_Body) || out->atom.type != map (LV2_ATOM__Sequence)
            || out->atom.size > sizeof (outputEvents->bytes) - sizeof (LV2_Atom))
            return; // nothing written, as in most blocks

        // Blank is the older atom type for the same object layout, so both are read alike.
        const auto object = map (LV2_ATOM__Object), blank = map (LV2_ATOM__Blank), set = map (LV2_PATCH__Set);
        LV2_ATOM_SEQUENCE_FOREACH (out, event)
        {
            if (event->body.type != object && event->body.type != blank)
                continue;
            const auto* body = reinterpret_cast<const LV2_Atom_Object*> (&event->body);
            if (body->body.otype != set)
                continue;

            // Null beforehand, because lv2_atom_object_get leaves a pointer untouched when its key
            // is absent. The final 0 in that call ends its list of keys.
            const LV2_Atom* property = nullptr;
            const LV2_Atom* value = nullptr;
            lv2_atom_object_get (body, map (LV2_PATCH__property), &property, map (LV2_PATCH__value), &value, 0);
            if (property == nullptr || value == nullptr || property->type != map (LV2_ATOM__URID)
                || value->type != map (LV2_ATOM__Float))
                continue;
            // Reports are stored by URI, so for several about one parameter the last in the
            // sequence stays.
            if (const char* uri = urids.unmap (reinterpret_cast<const LV2_Atom_URID*> (property)->body))
                reported[uri] = reinterpret_cast<const LV2_Atom_Float*> (value)->body;
        }
    }
};

Lv2Host::Lv2Host() : impl (std::make_unique<Impl>()) {}
Lv2Host::~Lv2Host() = default;

std::optional<std::string> Lv2Host::load (const std::string& bundleDirectory, const std::string& pluginUri,
                                          double sampleRate, int maxBlockLength)
{
    auto& d = *impl;
    d.rate = (float) sampleRate;
    // A length of 0 or less is raised to 1, which is also the minimum the options announce.
    d.maxBlock = std::max (1, maxBlockLength);
    d.buildOptions();

    d.world = lilv_world_new();

    // With a bundle, only the specifications come from the search path, so an installed copy
    // of the same plug-in cannot shadow the one asked for.
    if (bundleDirectory.empty())
        lilv_world_load_all (d.world);
    else
    {
        lilv_world_load_specifications (d.world);
        lilv_world_load_plugin_classes (d.world);
    }

    // Stays empty without a bundle. Otherwise it holds the URI in the form lilv reports for
    // plug-ins, so the search below can compare the two as strings.
    std::string bundleUri;
    if (! bundleDirectory.empty())
    {
        std::string path = bundleDirectory;
        if (path.back() != '/')
            path += '/';
        // lilv matches bundles by file URI with a trailing slash.
        LilvNode* node = lilv_new_file_uri (d.world, nullptr, path.c_str());
        bundleUri = lilv_node_as_uri (node);
        lilv_node_free (node);
        if (bundleUri.back() != '/')
            bundleUri += '/';
        LilvNode* bundle = lilv_new_uri (d.world, bundleUri.c_str());
        lilv_world_load_bundle (d.world, bundle);
        lilv_node_free (bundle);
    }

    const LilvPlugins* all = lilv_world_get_all_plugins (d.world);

    LILV_FOREACH (plugins, i, all)
    {
        const LilvPlugin* p = lilv_plugins_get (all, i);
        const std::string uri = lilv_node_as_uri (lilv_plugin_get_uri (p));
        const std::string inBundle = lilv_node_as_uri (lilv_plugin_get_bundle_uri (p));

        // A given plug-in URI decides alone. Without one, the first plug-in listed from the bundle
        // is taken; with neither, nothing matches and load reports that below.
        if (! pluginUri.empty() ? uri == pluginUri : (! bundleUri.empty() && inBundle == bundleUri))
        {
            d.plugin = p;
            break;
        }
    }

    if (d.plugin == nullptr)
        return pluginUri.empty() ? "no plug-in found in bundle '" + bundleDirectory + "'"
                                 : "plug-in <" + pluginUri + "> not found";

    // Needs d.plugin to be set, since getMissingFeatures gives an empty list without one. Asked
    // before instantiation, so the message can name the feature.
    if (auto missing = getMissingFeatures(); ! missing.empty())
        return "the plug-in needs a feature this host lacks: " + missing.front();

    LilvNode* audioClass = lilv_new_uri (d.world, LV2_CORE__AudioPort);
    LilvNode* controlClass = lilv_new_uri (d.world, LV2_CORE__ControlPort);
    LilvNode* atomClass = lilv_new_uri (d.world, LV2_ATOM__AtomPort);
    LilvNode* inputClass = lilv_new_uri (d.world, LV2_CORE__InputPort);
    LilvNode* optionalProperty = lilv_new_uri (d.world, LV2_CORE__connectionOptional);

    const uint32_t numPorts = lilv_plugin_get_num_ports (d.plugin);
    std::vector<float> defaults (numPorts, 0.0f), minimum (numPorts), maximum (numPorts);
    lilv_plugin_get_port_ranges_float (d.plugin, minimum.data(), maximum.data(), defaults.data());

    // Sized once, here: control ports are connected to the `value` inside these elements, so
    // resizing the vector later would leave the plug-in with dangling pointers.
    d.ports.resize (numPorts);
    for (uint32_t i = 0; i < numPorts; ++i)
    {
        const LilvPort* port = lilv_plugin_get_port_by_index (d.plugin, i);
        auto& p = d.ports[i];
        p.symbol = lilv_node_as_string (lilv_port_get_symbol (d.plugin, port));
        p.optional = lilv_port_has_property (d.plugin, port, optionalProperty);
        const bool input = lilv_port_is_a (d.plugin, port, inputClass);
        // lilv gives NaN for a port without a default; it starts at 0 instead.
        p.value = std::isnan (defaults[i]) ? 0.0f : defaults[i];

        if (lilv_port_is_a (d.plugin, port, audioClass))
        {
            p.kind = input ? PortKind::audioIn : PortKind::audioOut;
            (input ? d.audioInputs : d.audioOutputs).push_back (i);
        }
        else if (lilv_port_is_a (d.plugin, port, controlClass))
            p.kind = input ? PortKind::controlIn : PortKind::controlOut;
        else if (lilv_port_is_a (d.plugin, port, atomClass))
        {
            p.kind = input ? PortKind::atomIn : PortKind::atomOut;
            (input ? d.atomInput : d.atomOutput) = (int) i;
        }
        else if (! p.optional)
            return "port '" + p.symbol + "' is of a kind this host does not drive";
    }

    lilv_node_free (audioClass);
    lilv_node_free (controlClass);
    lilv_node_free (atomClass);
    lilv_node_free (inputClass);
    lilv_node_free (optionalProperty);

    // Parameters the plug-in accepts through patch:Set.
    LilvNode* writable = lilv_new_uri (d.world, LV2_PATCH__writable);
    // Null when the plug-in declares no writable parameters, which is no error: the map stays
    // empty.
    if (LilvNodes* nodes = lilv_world_find_nodes (d.world, lilv_plugin_get_uri (d.plugin), writable, nullptr))
    {
        LILV_FOREACH (nodes, i, nodes)
        {
            const LilvNode* n = lilv_nodes_get (nodes, i);
            // Mapped now, so that setControl can queue a ready URID.
            if (lilv_node_is_uri (n))
                d.writableParameters[lilv_node_as_uri (n)] = d.map (lilv_node_as_uri (n));
        }
        lilv_nodes_free (nodes);
    }
    lilv_node_free (writable);

    d.instance = lilv_plugin_instantiate (d.plugin, sampleRate, d.features.data());
    if (d.instance == nullptr)
        return "the plug-in failed to instantiate";

    d.mapEventUrids();
    d.inputEvents = std::make_unique<AtomBuffer>();
    d.outputEvents = std::make_unique<AtomBuffer>();
    // One block at the largest length: audio ports are connected to these first, and a plug-in may
    // touch up to that many frames.
    d.silence.assign ((size_t) d.maxBlock, 0.0f);
    d.scratch.assign ((size_t) d.maxBlock, 0.0f);

    // Every port gets a connection before the plug-in is activated. Control and event ports keep
    // theirs for good; audio ports are connected anew in each run.
    for (uint32_t i = 0; i < numPorts; ++i)
    {
        auto& p = d.ports[i];
        switch (p.kind)
        {
            case PortKind::controlIn:
            case PortKind::controlOut: lilv_instance_connect_port (d.instance, i, &p.value); break;
            case PortKind::atomIn:     lilv_instance_connect_port (d.instance, i, d.inputEvents->bytes); break;
            case PortKind::atomOut:    lilv_instance_connect_port (d.instance, i, d.outputEvents->bytes); break;
            case PortKind::audioIn:    lilv_instance_connect_port (d.instance, i, d.silence.data()); break;
            case PortKind::audioOut:   lilv_instance_connect_port (d.instance, i, d.scratch.data()); break;
            case PortKind::other:      lilv_instance_connect_port (d.instance, i, nullptr); break;
        }
    }

    return std::nullopt;
}

// Lists the required features the host does not pass. The three exempted ones are bare statements
// about how a plug-in may be used and have no data to hand over. With inPlaceBroken required, the
// caller must not give run the same buffer for input and output.
std::vector<std::string> Lv2Host::getMissingFeatures() const
{
    std::vector<std::string> missing;
    if (impl->plugin == nullptr)
        return missing;

    if (LilvNodes* required = lilv_plugin_get_required_features (impl->plugin))
    {
        LILV_FOREACH (nodes, i, required)
        {
            const char* uri = lilv_node_as_uri (lilv_nodes_get (required, i));
            if (! impl->hostHas (uri) && std::strcmp (uri, LV2_CORE__isLive) != 0
                && std::strcmp (uri, LV2_CORE__inPlaceBroken) != 0 && std::strcmp (uri, LV2_CORE__hardRTCapable) != 0)
                missing.emplace_back (uri);
        }
        lilv_nodes_free (required);
    }
    return missing;
}

std::string Lv2Host::getPluginUri() const
{
    return impl->plugin != nullptr ? lilv_node_as_uri (lilv_plugin_get_uri (impl->plugin)) : "";
}

int Lv2Host::getNumAudioInputs() const { return (int) impl->audioInputs.size(); }
int Lv2Host::getNumAudioOutputs() const { return (int) impl->audioOutputs.size(); }

// Looks among the control inputs first, then among the patch parameters, so a control wins over a
// parameter of the same name. An unknown name changes nothing and gives a message.
std::optional<std::string> Lv2Host::setControl (const std::string& name, float value)
{
    auto& d = *impl;

    for (auto& p : d.ports)
        if (p.kind == PortKind::controlIn && p.symbol == name)
        {
            // The plug-in reads this float directly, so the value holds from the next run.
            p.value = value;
            return std::nullopt;
        }

    for (const auto& [uri, urid] : d.writableParameters)
    {
        // A parameter answers to its full URI or to what follows the last '#', ':' or '/': one
        // ending in "#gain" is also found as "gain".
        const auto cut = uri.find_last_of ("#:/");
        if (uri == name || (cut != std::string::npos && uri.substr (cut + 1) == name))
        {
            if (d.atomInput < 0)
                return "the plug-in has no event input for parameter '" + name + "'";
            // Waits for the next run. Setting a parameter twice before that sends both events in
            // order, so the later value stands.
            d.pendingSets.emplace_back (urid, value);
            return std::nullopt;
        }
    }

    return "the plug-in has no control or parameter '" + name + "'";
}

// The flag makes repeated calls harmless; LV2 does not allow activating an active instance again.
// Needs a successful load, like deactivate and run.
void Lv2Host::activate()
{
    if (! impl->active)
        lilv_instance_activate (impl->instance);
    impl->active = true;
}

void Lv2Host::deactivate()
{
    if (impl->active)
        lilv_instance_deactivate (impl->instance);
    impl->active = false;
}

// Runs one block. `in` and `out` need a channel pointer for each audio port, as counted by
// getNumAudioInputs and getNumAudioOutputs, and numFrames may not exceed the maxBlockLength given
// to load. Pending changes are written before the plug-in runs and its reports are read after it.
void Lv2Host::run (const float* const* in, float* const* out, int numFrames)
{
    auto& d = *impl;

    // The caller's buffers may differ from block to block, so they are connected each time;
    // audioInputs[c] turns a channel into a port index. lilv takes a non-const pointer for inputs
    // as well, hence the cast.
    for (size_t c = 0; c < d.audioInputs.size(); ++c)
        lilv_instance_connect_port (d.instance, d.audioInputs[c], const_cast<float*> (in[c]));
    for (size_t c = 0; c < d.audioOutputs.size(); ++c)
        lilv_instance_connect_port (d.instance, d.audioOutputs[c], out[c]);

    if (d.atomInput >= 0 || d.atomOutput >= 0)
        d.writeEvents();

    lilv_instance_run (d.instance, (uint32_t) numFrames);

    if (d.atomOutput >= 0)
        d.readEvents();
}

const std::map<std::string, float>& Lv2Host::getReportedValues() const { return impl->reported; }

// Asks the plug-in to save and gathers each value it stores. A plug-in without the state interface
// gives an empty dictionary.
Lv2Host::StateDictionary Lv2Host::saveState()
{
    StateDictionary dictionary;
    auto& d = *impl;
    const auto* iface = static_cast<const LV2_State_Interface*> (lilv_instance_get_extension_data (d.instance, LV2_STATE__interface));
    if (iface == nullptr || iface->save == nullptr)
        return dictionary;

    struct Context
    {
        Impl* host;
        StateDictionary* out;
    } context { &d, &dictionary };

    // Called by the plug-in once per value. It is a C callback, so it captures nothing and finds
    // host and dictionary through the handle.
    const auto store = [] (LV2_State_Handle handle, uint32_t key, const void* value, size_t size, uint32_t type, uint32_t flags) -> LV2_State_Status {
        auto& c = *static_cast<Context*> (handle);
        const char* keyUri = c.host->urids.unmap (key);
        const char* typeUri = c.host->urids.unmap (type);
        // A key or type that did not come from this host's map has no URI to be filed under, so
        // the value is refused.
        if (keyUri == nullptr || typeUri == nullptr)
            return LV2_STATE_ERR_UNKNOWN;
        // The bytes are copied, as the plug-in's memory need not outlive the call.
        const auto* bytes = static_cast<const uint8_t*> (value);
        (*c.out)[keyUri] = { typeUri, flags, std::vector<uint8_t> (bytes, bytes + size) };
        return LV2_STATE_SUCCESS;
    };

    const LV2_Feature* none[] { nullptr };
    iface->save (lilv_instance_get_handle (d.instance), store, &context, LV2_STATE_IS_POD | LV2_STATE_IS_PORTABLE, none);
    return dictionary;
}

std::optional<std::string> Lv2Host::restoreState (const StateDictionary& dictionary)
{
    auto& d = *impl;
    const auto* iface = static_cast<const LV2_State_Interface*> (lilv_instance_get_extension_data (d.instance, LV2_STATE__interface));
    if (iface == nullptr || iface->restore == nullptr)
        return "the plug-in has no state interface";

    struct Context
    {
        Impl* host;
        const StateDictionary* in;
    } context { &d, &dictionary };

    // The counterpart of `store`: it turns the key back into its URI and looks that up, null
    // telling the plug-in there is no such value. The pointer returned leads into the caller's
    // dictionary, which stays unchanged until restore is done.
    const auto retrieve = [] (LV2_State_Handle handle, uint32_t key, size_t* size, uint32_t* type, uint32_t* flags) -> const void* {
        auto& c = *static_cast<Context*> (handle);
        const char* keyUri = c.host->urids.unmap (key);
        if (keyUri == nullptr)
            return nullptr;
        const auto it = c.in->find (keyUri);
        if (it == c.in->end())
            return nullptr;
        *size = it->second.bytes.size();
        *type = c.host->map (it->second.type.c_str());
        *flags = it->second.flags;
        return it->second.bytes.data();
    };

    const LV2_Feature* none[] { nullptr };
    const auto status = iface->restore (lilv_instance_get_handle (d.instance), retrieve, &context, 0, none);
    if (status != LV2_STATE_SUCCESS)
        return "the plug-in refused the state (status " + std::to_string ((int) status) + ")";
    return std::nullopt;
}

// Writes one line per value: key, type, flags and content, separated by tabs. The map is sorted by
// key, so equal states give equal text.
std::string Lv2Host::stateToText (const StateDictionary& dictionary)
{
    std::ostringstream out;
    for (const auto& [key, value] : dictionary)
    {
        out << key << '\t' << value.type << '\t' << value.flags << '\t';
        // The bytes 0x41 0x00 come out as "text:A" without the closing zero, which stateFromText
        // puts back. The bytes 00 00 80 3f, not being text, come out as "hex:0000803f".
        if (isPrintable (value.bytes))
            out << "text:" << reinterpret_cast<const char*> (value.bytes.data());
        else
        {
            out << "hex:";
            static const char* digits = "0123456789abcdef";
            for (auto b : value.bytes)
                out << digits[b >> 4] << digits[b & 15];
        }
        out << '\n';
    }
    return out.str();
}

// Reads what stateToText writes. Empty lines are skipped, and one malformed line rejects the whole
// text.
std::optional<Lv2Host::StateDictionary> Lv2Host::stateFromText (const std::string& text)
{
    StateDictionary dictionary;
    std::istringstream in (text);
    std::string line;

    while (std::getline (in, line))
    {
        if (line.empty())
            continue;

        std::vector<std::string> fields;
        size_t start = 0;
        // Cuts off key, type and flags at the first three tabs; what remains of the line is the
        // content.
        for (int i = 0; i < 3; ++i)
        {
            const auto tab = line.find ('\t', start);
            if (tab == std::string::npos)
                return std::nullopt;
            fields.push_back (line.substr (start, tab - start));
            start = tab + 1;
        }
        const std::string value = line.substr (start);

        StateValue v;
        v.type = fields[1];
        char* end = nullptr;
        v.flags = (uint32_t) std::strtoul (fields[2].c_str(), &end, 10);
        // strtoul leaves `end` at the start when it finds no digits and before the first character
        // it cannot use, so the flags must be a number through to the field's end.
        if (fields[0].empty() || v.type.empty() || end == fields[2].c_str() || *end != 0)
            return std::nullopt;

        if (value.rfind ("text:", 0) == 0)
        {
            v.bytes.assign (value.begin() + 5, value.end());
            // Restores the closing zero that the text form leaves out.
            v.bytes.push_back (0);
        }
        else if (value.rfind ("hex:", 0) == 0 && value.size() % 2 == 0)
        {
            const auto nibble = [] (char c) -> int {
                if (c >= '0' && c <= '9') return c - '0';
                if (c >= 'a' && c <= 'f') return c - 'a' + 10;
                if (c >= 'A' && c <= 'F') return c - 'A' + 10;
                return -1;
            };
            // Starts behind the four characters of "hex:". The even length checked above means
            // that digits come in pairs, so i + 1 stays inside the string.
            for (size_t i = 4; i < value.size(); i += 2)
            {
                const int hi = nibble (value[i]), lo = nibble (value[i + 1]);
                if (hi < 0 || lo < 0)
                    return std::nullopt;
                // The high digit comes first: "3f" gives 3 * 16 + 15 = 63.
                v.bytes.push_back ((uint8_t) (hi * 16 + lo));
            }
        }
        else
            return std::nullopt;

        // If a key appears twice, the later line replaces the earlier.
        dictionary[fields[0]] = std::move (v);
    }
    return dictionary;
}
