// Product facts the kit shows (name, version, maker and web domain), fixed at build time.
#pragma once

#include <juce_core/juce_core.h>

namespace zell
{
struct KitSettings
{
    static juce::String productName();
    static juce::String productVersion();
    static juce::String makerName();
    /** The maker's web domain, e.g. for the about panel's link. */
    static juce::String makerDomain();
    /** The secure web address on the maker's domain. */
    static juce::URL makerAddress();
};
} // namespace zell
