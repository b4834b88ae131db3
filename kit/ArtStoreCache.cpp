// The process-wide art cache: a weak pointer under a spin lock, stores under a critical section.
#include "kit/ArtStoreCache.h"

namespace zell
{
namespace
{
juce::SpinLock sharedLock;
std::weak_ptr<ArtStoreCache> sharedCache;
} // namespace

std::shared_ptr<ArtStoreCache> ArtStoreCache::getShared()
{
    const juce::SpinLock::ScopedLockType scoped (sharedLock);

    if (auto live = sharedCache.lock())
        return live;

    auto created = std::make_shared<ArtStoreCache>();
    sharedCache = created;
    return created;
}

ArtStore& ArtStoreCache::getStore (const ArtSource& source)
{
    const juce::ScopedLock scoped (lock);
    auto& store = stores[static_cast<const void*> (source.names)];

    if (store == nullptr)
        store = std::make_unique<ArtStore> (source);

    return *store;
}
} // namespace zell
