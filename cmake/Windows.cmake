# 64-bit Windows (mingw-w64): image codecs built by tools/windows/deps.sh, no FLAC or Ogg Vorbis,
# AVX moves that do not trust the stack's alignment.

# Windows only guarantees 16-byte stack alignment and GCC spills 256-bit values with aligned
# moves; unaligned moves cost nothing on aligned data and never fault.
add_compile_options(-Wa,-muse-unaligned-vector-move)

# Debian's JUCE uses the system's libpng and libjpeg; for Windows they come from the codec
# prefix on CMAKE_PREFIX_PATH. zlib is Debian's mingw build, linked statically.
find_library(TESSOCK_PNG_LIBRARY NAMES libpng16.a png16 png REQUIRED)
find_library(TESSOCK_JPEG_LIBRARY NAMES libjpeg.a jpeg REQUIRED)
find_library(TESSOCK_ZLIB_LIBRARY NAMES libz.a z REQUIRED)
find_path(TESSOCK_CODEC_INCLUDE_DIR NAMES png.h jpeglib.h jpegint.h REQUIRED)

add_library(tessock_windows_codecs INTERFACE)
target_include_directories(tessock_windows_codecs SYSTEM INTERFACE ${TESSOCK_CODEC_INCLUDE_DIR})
target_link_libraries(tessock_windows_codecs INTERFACE
  ${TESSOCK_PNG_LIBRARY} ${TESSOCK_JPEG_LIBRARY} ${TESSOCK_ZLIB_LIBRARY})
# No FLAC or Ogg Vorbis libraries for mingw here: JUCE's readers and writers for them stay out.
target_compile_definitions(tessock_windows_codecs INTERFACE JUCE_USE_FLAC=0 JUCE_USE_OGGVORBIS=0)

# tessock_windows_version_resource(target filename [DESCRIPTION text] [JUCE])
# The binary's version resource: name, maker, description and the four-part version. JUCE's
# format targets get it in place of JUCE's resources.rc, which has no product version.
function(tessock_windows_version_resource target filename)
  cmake_parse_arguments(R "JUCE" "DESCRIPTION" "" ${ARGN})
  set(TESSOCK_RC_VERSION "${TESSOCK_VERSION}.0")
  string(REPLACE "." "," TESSOCK_RC_VERSION_COMMAS "${TESSOCK_RC_VERSION}")
  set(TESSOCK_RC_DESCRIPTION "${TESSOCK_PRODUCT_NAME}")
  if(R_DESCRIPTION)
    set(TESSOCK_RC_DESCRIPTION "${R_DESCRIPTION}")
  endif()
  set(TESSOCK_RC_FILENAME "${filename}")
  get_filename_component(TESSOCK_RC_INTERNAL_NAME "${filename}" NAME_WE)
  if(filename MATCHES "\\.exe$")
    set(TESSOCK_RC_FILE_TYPE VFT_APP)
  else()
    set(TESSOCK_RC_FILE_TYPE VFT_DLL)
  endif()
  set(rc "${CMAKE_BINARY_DIR}/version-resources/${target}.rc")
  configure_file(${CMAKE_SOURCE_DIR}/cmake/windows/version.rc.in "${rc}" @ONLY)
  if(R_JUCE)
    get_target_property(sources ${target} SOURCES)
    if(sources)
      list(FILTER sources EXCLUDE REGEX "/resources\\.rc$")
      set_property(TARGET ${target} PROPERTY SOURCES ${sources})
    endif()
  endif()
  target_sources(${target} PRIVATE "${rc}")
endfunction()
