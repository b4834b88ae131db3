// The product's embedded resource table (pictures and layout documents) as an art source.
#pragma once

#include "kit/ArtSource.h"

namespace tessock
{
const zell::ArtSource& tessockArtSource();

} // namespace tessock
