// Subjects the PNG render tool can draw. Any source file of the tool registers more with a static
// SnapshotSubject object; the tool looks them up by name.
#pragma once

#include <functional>
#include <juce_gui_basics/juce_gui_basics.h>
#include <map>
#include <memory>
#include <string>

namespace snapshot
{
/** What was asked for on the command line. */
struct Request
{
    int width = 0, height = 0;                    // 0: the subject's own size
    float scale = 1.0f;                           // display scale: the image has width x scale pixels
    std::map<juce::String, juce::String> options; // every other "--key value" pair

    juce::String option (const juce::String& key, const juce::String& fallback = {}) const;
    double number (const juce::String& key, double fallback) const;
};

/** A drawn thing and whatever must live as long as it (processor, art, looks). */
class Scene
{
public:
    virtual ~Scene() = default;
    virtual juce::Component& component() = 0;
    /** The size used when the request gives none. */
    virtual juce::Point<int> defaultSize() const { return { 400, 300 }; }
    /** Called after sizing, before painting, e.g. to run a simulation. */
    virtual void prepare (const Request&) {}
};

using Factory = std::function<std::unique_ptr<Scene> (const Request&)>;

/** Registers a subject for the lifetime of the program; declare one as a static object. */
struct SnapshotSubject
{
    SnapshotSubject (std::string name, std::string help, Factory factory);

    std::string name, help;
    Factory factory;

    static const std::map<std::string, const SnapshotSubject*>& all();
};

/** A scene that owns one component of type C. */
template <typename C>
class OwnedScene : public Scene
{
public:
    template <typename... Args>
    explicit OwnedScene (juce::Point<int> size, Args&&... args) : sizeWanted (size), owned (std::forward<Args> (args)...) {}
    juce::Component& component() override { return owned; }
    juce::Point<int> defaultSize() const override { return sizeWanted; }
    C& get() { return owned; }

private:
    juce::Point<int> sizeWanted;
    C owned;
};
} // namespace snapshot
