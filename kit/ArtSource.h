// The table of embedded resources an editor draws from (names, count and a lookup).
#pragma once

namespace zell
{
/** Names the embedded resources of a product; an all-zero source means an editor without art.
    The bytes belong to the module and outlive every store built from them. */
struct ArtSource
{
    using GetResource = const char* (*) (const char* name, int& size);

    const char* const* names = nullptr;
    int count = 0;
    GetResource getResource = nullptr;
};
} // namespace zell
