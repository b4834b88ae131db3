// The product's art table with some pictures left out and, optionally, another layout document: how the
// editor's suites and the PNG render tool show the plain face and other editors that lack some art.
#pragma once

#include "kit/ArtSource.h"

#include <string>
#include <vector>

namespace tessock::toolsupport
{
/** The product's art without the pictures of these base names; with layoutJson, that text is the
    product's layout document instead. The table lives until the program ends. */
zell::ArtSource artWithout (const std::vector<std::string>& baseNames, const char* layoutJson = nullptr);
} // namespace tessock::toolsupport
