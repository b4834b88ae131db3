# JUCE as the project uses it: the one version whose renderer the editor's own pixel paths were
# checked against, its headers as system headers and its module sources compiled without
# warnings (JUCE's warnings are not ours to fix, and they buried ours).

# The editor draws some pictures itself, matching what JUCE's software renderer would draw to
# the pixel; another JUCE may round differently. The EditorPaintPaths tests are the guard for
# naming another version here.
set(tessock_juce_checked_version 7.0.5)
set(TESSOCK_JUCE_VERSION ${tessock_juce_checked_version} CACHE STRING
    "JUCE version this build accepts (run the EditorPaintPaths tests before naming another)")
if(NOT JUCE_VERSION VERSION_EQUAL TESSOCK_JUCE_VERSION)
  message(FATAL_ERROR
    "JUCE ${JUCE_VERSION} was found (${JUCE_DIR}), but this build takes JUCE ${TESSOCK_JUCE_VERSION} "
    "(TESSOCK_JUCE_VERSION). The editor's pixel paths match JUCE's software renderer to the pixel "
    "and were checked against JUCE ${tessock_juce_checked_version} (Debian 12's juce-modules-source). "
    "To build with JUCE ${JUCE_VERSION}, configure with -DTESSOCK_JUCE_VERSION=${JUCE_VERSION} and "
    "pass the EditorPaintPaths tests (editor_tests) before relying on the build.")
endif()

# Every module's include folders become system folders for whatever links the module.
file(GLOB tessock_juce_module_names RELATIVE "${JUCE_MODULES_DIR}" "${JUCE_MODULES_DIR}/juce_*")
foreach(module IN LISTS tessock_juce_module_names ITEMS juce_vst3_headers juce_lilv_headers juce_ara_headers)
  if(TARGET ${module})
    get_target_property(dirs ${module} INTERFACE_INCLUDE_DIRECTORIES)
    if(dirs)
      set_property(TARGET ${module} APPEND PROPERTY INTERFACE_SYSTEM_INCLUDE_DIRECTORIES ${dirs})
    endif()
  endif()
endforeach()

# JUCE's module sources are compiled inside our own targets, with our warning flags. Source
# properties belong to a directory: call this in each folder whose targets compile JUCE.
function(tessock_quiet_juce_sources)
  file(GLOB sources
    "${JUCE_MODULES_DIR}/juce_*/juce_*.cpp"
    "${JUCE_MODULES_DIR}/juce_*/juce_*.c"
    "${JUCE_MODULES_DIR}/juce_audio_plugin_client/LV2/juce_LV2TurtleDumpProgram.cpp")
  set_source_files_properties(${sources} PROPERTIES COMPILE_OPTIONS -w)
endfunction()
tessock_quiet_juce_sources()
