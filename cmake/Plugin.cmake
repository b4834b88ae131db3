# The plug-in target. Its shared code (target Tessock) holds JUCE, the processor and the editor,
# and links the kit (tessock_kit); tests and tools link it so JUCE is compiled once.
include(${CMAKE_SOURCE_DIR}/plugin/Settings.cmake)

# JUCE's LV2 helper loads the module natively while building, so LV2 stays on Linux.
if(WIN32)
  set(TESSOCK_FORMATS VST3 Standalone)
else()
  set(TESSOCK_FORMATS VST3 LV2 Standalone)
endif()
if(TESSOCK_AAX_SDK_PATH)
  list(APPEND TESSOCK_FORMATS AAX)
endif()

juce_add_plugin(Tessock
  PRODUCT_NAME "${TESSOCK_PRODUCT_NAME}"
  DESCRIPTION "${TESSOCK_DESCRIPTION}"
  COMPANY_NAME "${TESSOCK_MAKER}"
  COMPANY_WEBSITE "https://${TESSOCK_MAKER_DOMAIN}"
  BUNDLE_ID "${TESSOCK_BUNDLE_ID}"
  VERSION "${TESSOCK_VERSION}"
  PLUGIN_MANUFACTURER_CODE ${TESSOCK_MAKER_CODE}
  PLUGIN_CODE ${TESSOCK_PRODUCT_CODE}
  FORMATS ${TESSOCK_FORMATS}
  IS_SYNTH FALSE
  NEEDS_MIDI_INPUT FALSE
  NEEDS_MIDI_OUTPUT FALSE
  IS_MIDI_EFFECT FALSE
  EDITOR_WANTS_KEYBOARD_FOCUS FALSE
  VST3_CATEGORIES Fx Dynamics
  AAX_IDENTIFIER "${TESSOCK_AAX_IDENTIFIER}"
  AAX_CATEGORY AAX_ePlugInCategory_Dynamics
  LV2URI "${TESSOCK_LV2_URI}"
  COPY_PLUGIN_AFTER_BUILD FALSE)

if(WIN32)
  tessock_windows_version_resource(Tessock_VST3 "${TESSOCK_PRODUCT_NAME}.vst3" JUCE)
  tessock_windows_version_resource(Tessock_Standalone "${TESSOCK_PRODUCT_NAME}.exe" JUCE)
endif()

# The LV2 bundle declares the compressor class, which JUCE's generated turtle leaves out.
if(TARGET Tessock_LV2)
  get_target_property(tessock_lv2_dir Tessock_LV2 LIBRARY_OUTPUT_DIRECTORY)
  add_custom_command(TARGET Tessock_LV2 POST_BUILD
    COMMAND ${CMAKE_COMMAND} -DBUNDLE=${tessock_lv2_dir} -DCLASS=lv2:CompressorPlugin
            -P ${CMAKE_SOURCE_DIR}/plugin/Lv2Class.cmake
    VERBATIM)
endif()

target_compile_definitions(Tessock
  PUBLIC
    ${TESSOCK_JUCE_DEFINITIONS}
    # Debian's JUCE ignores LV2URI above; without this the turtle holds an invalid IRI.
    JucePlugin_LV2URI="${TESSOCK_LV2_URI}"
    TESSOCK_MAKER_DOMAIN="${TESSOCK_MAKER_DOMAIN}"
    $<$<BOOL:${TESSOCK_TESTS}>:JUCE_LOG_ASSERTIONS=1>)

target_include_directories(Tessock PUBLIC ${CMAKE_SOURCE_DIR})

target_link_libraries(Tessock
  PRIVATE
    juce::juce_audio_utils
    juce::juce_dsp
  PUBLIC
    tessock_engine
    juce::juce_recommended_config_flags
    juce::juce_recommended_warning_flags)

# Debian's JUCE uses the system's FLAC and Ogg Vorbis for its audio formats; on Windows the
# image codecs come from the Windows setup and those two formats are off.
if(WIN32)
  target_link_libraries(Tessock PUBLIC tessock_windows_codecs)
else()
  find_package(PkgConfig REQUIRED)
  pkg_check_modules(TESSOCK_CODECS REQUIRED IMPORTED_TARGET flac vorbis vorbisenc vorbisfile ogg)
  target_link_libraries(Tessock PUBLIC PkgConfig::TESSOCK_CODECS)
endif()

if(TARGET TessockArt)
  target_link_libraries(Tessock PRIVATE TessockArt)
endif()

# Product sources are added by each area below (processor, kit, editor).
target_sources(Tessock PRIVATE
  audio/TessockProcessor.cpp
  audio/TessockStateReader.cpp
)

# JUCE's headers (as system headers: their warnings are not ours) for code built apart from the
# shared code that links it: the kit, tests and tools. JUCE's modules themselves are compiled
# once, in the shared code; linking a module target anywhere else would compile it again.
add_library(tessock_juce_headers INTERFACE)
target_include_directories(tessock_juce_headers SYSTEM INTERFACE
  $<TARGET_PROPERTY:juce_audio_utils,INTERFACE_INCLUDE_DIRECTORIES>
  $<TARGET_PROPERTY:juce_dsp,INTERFACE_INCLUDE_DIRECTORIES>
  $<TARGET_PROPERTY:Tessock,JUCE_GENERATED_SOURCES_DIRECTORY>)

# Consumers (tests, tools) get JUCE's headers and definitions without compiling JUCE again.
target_link_libraries(Tessock INTERFACE tessock_juce_headers)
# The format targets set their own JucePlugin_Build_ flags; passing the shared code's on would
# define them twice there.
target_compile_definitions(Tessock INTERFACE
  $<FILTER:$<TARGET_PROPERTY:Tessock,COMPILE_DEFINITIONS>,EXCLUDE,^JucePlugin_Build_>)

# The AAX description worked out from the processor, for checking without Avid's library.
add_library(tessock_aax_description STATIC ${CMAKE_SOURCE_DIR}/plugin/TessockAaxDescription.cpp)
target_link_libraries(tessock_aax_description PUBLIC Tessock)
