// The product's embedded resources, compiled in by the TessockArt binary data target.
#include "common/TessockArtSource.h"
#include <TessockBinary.h>

namespace tessock
{
const zell::ArtSource& tessockArtSource()
{
    static const zell::ArtSource source { TessockBinary::namedResourceList, TessockBinary::namedResourceListSize,
                                          &TessockBinary::getNamedResource };
    return source;
}

} // namespace tessock
