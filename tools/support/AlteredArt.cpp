// Altered copies of the product's art table.
#include "tools/support/AlteredArt.h"

#include "common/TessockArtSource.h"
#include "kit/ArtStore.h"

#include <algorithm>
#include <map>
#include <memory>

namespace tessock::toolsupport
{
namespace
{
struct AlteredTable
{
    std::vector<const char*> names;
    std::unique_ptr<char[]> layoutName;
    std::string layoutText;
};

// Replacement documents, found by the identity of the name pointer the table hands out.
std::map<const char*, const AlteredTable*>& replacements()
{
    // Keys compare by address, not by text: a different pointer to the same characters finds
    // nothing here.
    static std::map<const char*, const AlteredTable*> map;
    return map;
}

std::vector<std::unique_ptr<AlteredTable>>& tables()
{
    static std::vector<std::unique_ptr<AlteredTable>> all;
    return all;
}

const char* alteredResource (const char* name, int& size)
{
    if (auto it = replacements().find (name); it != replacements().end())
    {
        // The size counts the text's bytes without the terminating null. Names without a
        // replacement fall through to the product's own lookup.
        size = (int) it->second->layoutText.size();
        return it->second->layoutText.data();
    }
    return tessockArtSource().getResource (name, size);
}
} // namespace

zell::ArtSource artWithout (const std::vector<std::string>& baseNames, const char* layoutJson)
{
    const auto& product = tessockArtSource();
    auto table = std::make_unique<AlteredTable>();

    for (int i = 0; i < product.count; ++i)
    {
        // A name that can't be parsed is kept, since both exclusions below need a parsed result.
        const auto parsed = zell::parseArtResourceName (product.names[i]);
        if (parsed && parsed->extension == "png"
            && std::find (baseNames.begin(), baseNames.end(), parsed->base) != baseNames.end())
            continue;
        if (parsed && layoutJson != nullptr && parsed->extension == "json" && parsed->base == "art")
            continue;
        table->names.push_back (product.names[i]);
    }

    if (layoutJson != nullptr)
    {
        const char identifier[] = "art_json";
        table->layoutName.reset (new char[sizeof (identifier)]);
        // sizeof includes the terminating null, so all 9 bytes of "art_json" are copied. The fresh
        // allocation gives each table its own key, so several altered layouts can exist side by
        // side.
        std::copy (identifier, identifier + sizeof (identifier), table->layoutName.get());
        table->layoutText = layoutJson;
        table->names.push_back (table->layoutName.get());
        replacements()[table->layoutName.get()] = table.get();
    }

    zell::ArtSource source;
    // Taken only after the last push_back, which could have moved the array. Handing the table to
    // tables() moves just the owning pointer, so this address and the one in replacements() stay
    // valid.
    source.names = table->names.data();
    source.count = (int) table->names.size();
    source.getResource = alteredResource;
    tables().push_back (std::move (table));
    return source;
}
} // namespace tessock::toolsupport
