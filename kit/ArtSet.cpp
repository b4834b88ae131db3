// The per-editor art bundle.
#include "kit/ArtSet.h"

namespace zell
{
// Looks the well-known pictures up once, so that drawing code can test a pointer instead of
// searching by name. The pictures stay owned by the store, which must outlive the set, while the
// layout is a copy that doesn't follow later changes in the store.
ArtSet::ArtSet (ArtStore& s)
    : knob (s.find ("knob")),
      toggle (s.find ("toggle")),
      button (s.find ("button")),
      lamp (s.find ("lamp")),
      bezel (s.find ("bezel")),
      glyphs (s.find ("glyphs")),
      panel (s.find ("panel")),
      lettering (s.find ("lettering")),
      selector (s.find ("selector")),
      layout (s.layout),
      store (&s)
{
}

const ArtImage* ArtSet::find (const juce::String& name) const
{
    return store != nullptr ? store->find (name) : nullptr;
}

float ArtSet::displayScale (juce::Graphics& g) const
{
    return g.getInternalContext().getPhysicalPixelScaleFactor() * scale;
}
} // namespace zell
