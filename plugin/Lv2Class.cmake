# Post-build step of the LV2 bundle: JUCE's turtle generator declares every effect as a plain
# lv2:Plugin; this adds the compressor class to the plug-in's subject in manifest.ttl and
# dsp.ttl. It also drops the empty maintainer mailbox, which hosts would otherwise resolve
# to the turtle file itself. Fails the build when the generated text no longer looks as expected.
# Usage: cmake -DBUNDLE=<dir.lv2> -DCLASS=lv2:CompressorPlugin -P Lv2Class.cmake
foreach(file manifest.ttl dsp.ttl)
  set(path "${BUNDLE}/${file}")
  if(NOT EXISTS "${path}")
    message(FATAL_ERROR "LV2 class: ${path} was not generated")
  endif()
  file(READ "${path}" text)
  string(REPLACE "\t\tfoaf:mbox <> ;\n" "" text "${text}")
  string(FIND "${text}" "${CLASS}" already)
  if(NOT already EQUAL -1)
    file(WRITE "${path}" "${text}")
    continue()
  endif()
  set(plain "\n\ta lv2:Plugin ;\n")
  string(FIND "${text}" "${plain}" first)
  string(FIND "${text}" "${plain}" last REVERSE)
  if(first EQUAL -1 OR NOT first EQUAL last)
    message(FATAL_ERROR "LV2 class: expected exactly one plug-in class line in ${path}")
  endif()
  string(REPLACE "${plain}" "\n\ta lv2:Plugin , ${CLASS} ;\n" text "${text}")
  file(WRITE "${path}" "${text}")
endforeach()
