// The subject registry and request helpers.
#include "SnapshotSubject.h"

namespace snapshot
{
namespace
{
std::map<std::string, const SnapshotSubject*>& registry()
{
    // Created on first use, so static subjects in other source files can register whatever order
    // those files are initialised in.
    static std::map<std::string, const SnapshotSubject*> subjects;
    return subjects;
}
} // namespace

juce::String Request::option (const juce::String& key, const juce::String& fallback) const
{
    const auto found = options.find (key);
    return found != options.end() ? found->second : fallback;
}

double Request::number (const juce::String& key, double fallback) const
{
    // The fallback covers only a missing key; a value that isn't numeric reads as 0.
    const auto found = options.find (key);
    return found != options.end() ? found->second.getDoubleValue() : fallback;
}

SnapshotSubject::SnapshotSubject (std::string n, std::string h, Factory f)
    : name (std::move (n)), help (std::move (h)), factory (std::move (f))
{
    // Stores the object's address, not a copy, so the subject must stay in place. A repeated name
    // replaces the earlier entry.
    registry()[name] = this;
}

const std::map<std::string, const SnapshotSubject*>& SnapshotSubject::all()
{
    return registry();
}
} // namespace snapshot
