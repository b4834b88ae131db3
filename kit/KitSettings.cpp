// Product facts from the build's definitions.
#include "kit/KitSettings.h"

#ifndef JucePlugin_Name
 // Supplies the product facts as strings from preprocessor definitions, each with a default that
 // applies only when the build has not set it; the web address adds its scheme to the domain, so
 // that definition must hold none.
 #define JucePlugin_Name "Tessock"
#endif
#ifndef JucePlugin_VersionString
 #define JucePlugin_VersionString "0.1.2"
#endif
#ifndef JucePlugin_Manufacturer
 #define JucePlugin_Manufacturer "Wendlecraft"
#endif
#ifndef TESSOCK_MAKER_DOMAIN
 #define TESSOCK_MAKER_DOMAIN "wendlecraft.com"
#endif

namespace zell
{
juce::String KitSettings::productName() { return JucePlugin_Name; }
juce::String KitSettings::productVersion() { return JucePlugin_VersionString; }
juce::String KitSettings::makerName() { return JucePlugin_Manufacturer; }
juce::String KitSettings::makerDomain() { return TESSOCK_MAKER_DOMAIN; }
juce::URL KitSettings::makerAddress() { return juce::URL ("https://" + makerDomain()); }
} // namespace zell
