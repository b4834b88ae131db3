# tessock_kit: the maker's UI kit (namespace zell) as a library of its own, linked into the
# product's shared code. It is compiled exactly as the shared code is (JUCE's headers, the same
# definitions and flags) but compiles none of JUCE's modules: those live once, in the shared
# code, which the kit's objects call into.
add_library(tessock_kit STATIC
  kit/Accessibility.cpp
  kit/ArtButton.cpp
  kit/ArtImage.cpp
  kit/ArtLayout.cpp
  kit/ArtSet.cpp
  kit/ArtStore.cpp
  kit/ArtStoreCache.cpp
  kit/Bezel.cpp
  kit/AboutPanel.cpp
  kit/ButtonGroup.cpp
  kit/DevReadout.cpp
  kit/EditorBase.cpp
  kit/Fonts.cpp
  kit/GlyphText.cpp
  kit/KitSettings.cpp
  kit/Lamp.cpp
  kit/Lane.cpp
  kit/Knob.cpp
  kit/LogoBadge.cpp
  kit/LookAndFeel.cpp
  kit/Properties.cpp
  kit/Selector.cpp
  kit/ValueWindow.cpp
  kit/VBlankStandIn.cpp)
target_include_directories(tessock_kit PUBLIC ${CMAKE_SOURCE_DIR})
target_compile_definitions(tessock_kit PRIVATE $<TARGET_PROPERTY:Tessock,COMPILE_DEFINITIONS>)
target_link_libraries(tessock_kit
  PRIVATE
    tessock_juce_headers
    juce::juce_recommended_config_flags
    juce::juce_recommended_warning_flags
  # JUCE's code is in the shared code: the two static libraries need each other at link time.
  INTERFACE
    $<LINK_ONLY:Tessock>)
set_target_properties(tessock_kit PROPERTIES
  CXX_VISIBILITY_PRESET hidden
  VISIBILITY_INLINES_HIDDEN ON)

target_link_libraries(Tessock PUBLIC tessock_kit)

# The product's table of embedded art stays in the shared code, beside the art it lists.
target_sources(Tessock PRIVATE common/TessockArtSource.cpp)
