# The editor's folders include only downwards: pixels nothing of JUCE or the rest of the project,
# the model nothing of the GUI, the compositor, the editor or the audio side (the parameter's
# description aside), the compositor nothing of the editor.
# Each rule: the folder, then what its includes must not match; a pattern starting with "!" names
# an include allowed even where a later pattern matches it.
# Run with -DSOURCE=<checkout>.
set(rules
  "editor/pixels|juce_|kit/|audio/|editor/model|editor/compositor|TessockEditor"
  "editor/model|!\"audio/SqueezeParameterInfo\\.h\"|audio/|juce_gui_basics|juce_gui_extra|kit/EditorBase|editor/compositor|TessockEditor"
  "editor/compositor|TessockEditor")
set(failed FALSE)
foreach(rule IN LISTS rules)
  string(REPLACE "|" ";" parts "${rule}")
  list(POP_FRONT parts folder)
  file(GLOB files "${SOURCE}/${folder}/*.h" "${SOURCE}/${folder}/*.cpp" "${SOURCE}/${folder}/*.inc")
  foreach(file IN LISTS files)
    file(STRINGS "${file}" includes REGEX "^[ \t]*#[ \t]*include")
    foreach(line IN LISTS includes)
      set(allowed FALSE)
      foreach(pattern IN LISTS parts)
        if(pattern MATCHES "^!(.*)")
          set(exception "${CMAKE_MATCH_1}")
          if(line MATCHES "${exception}")
            set(allowed TRUE)
          endif()
        endif()
      endforeach()
      if(allowed)
        continue()
      endif()
      foreach(forbidden IN LISTS parts)
        if(NOT forbidden MATCHES "^!" AND line MATCHES "${forbidden}")
          message(WARNING "${file}: '${line}' reaches past ${folder}")
          set(failed TRUE)
        endif()
      endforeach()
    endforeach()
  endforeach()
endforeach()
if(failed)
  message(FATAL_ERROR "an editor folder includes upwards")
endif()
message(STATUS "editor folders include only downwards")
