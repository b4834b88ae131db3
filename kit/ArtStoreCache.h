// The process-wide, reference-counted cache of art stores, shared by every open editor.
#pragma once

#include "kit/ArtStore.h"
#include <map>
#include <memory>

namespace zell
{
class ArtStoreCache
{
public:
    /** The live cache, or a new one when none is alive. Keep the pointer while using its stores. */
    static std::shared_ptr<ArtStoreCache> getShared();

    /** The store of a resource table, built on first request (keyed by the identity of its names). */
    ArtStore& getStore (const ArtSource& source);

private:
    juce::CriticalSection lock;
    std::map<const void*, std::unique_ptr<ArtStore>> stores;
};
} // namespace zell
