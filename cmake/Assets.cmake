# TessockArt: the kit's shared art (common/art) and the product's art (art/) as binary data.
# Identifiers follow the resource naming rule: "knob@2x.png" becomes "knob2x_png".
file(GLOB tessock_common_art CONFIGURE_DEPENDS
  ${CMAKE_SOURCE_DIR}/common/art/*.png
  ${CMAKE_SOURCE_DIR}/common/art/common.json
  ${CMAKE_SOURCE_DIR}/common/art/charset.json)
file(GLOB tessock_product_art CONFIGURE_DEPENDS
  ${CMAKE_SOURCE_DIR}/art/*.png
  ${CMAKE_SOURCE_DIR}/art/art.json)
set(tessock_art_files ${tessock_common_art} ${tessock_product_art})
list(SORT tessock_art_files)

juce_add_binary_data(TessockArt NAMESPACE TessockBinary HEADER_NAME TessockBinary.h
  SOURCES ${tessock_art_files})

# The generator only depends on the list of files; regenerate when any file's content changes too.
add_custom_command(
  OUTPUT ${CMAKE_CURRENT_BINARY_DIR}/juce_binarydata_TessockArt/JuceLibraryCode/BinaryData1.cpp
  APPEND DEPENDS ${tessock_art_files})

# Keep the art's symbols inside the plug-in's shared object.
set_target_properties(TessockArt PROPERTIES
  CXX_VISIBILITY_PRESET hidden
  VISIBILITY_INLINES_HIDDEN ON
  POSITION_INDEPENDENT_CODE ON)
