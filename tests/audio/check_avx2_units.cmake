# The units built with -mavx2 must define nothing that other units also define: an out-of-line
# copy of a shared inline function compiled there could stand in for the baseline one at link time
# and run on a processor without AVX2. Everything they define is named with their own namespace.
#   cmake -DNM=... -DLIBRARY=... -P check_avx2_units.cmake
execute_process(COMMAND ${NM} -C --defined-only -A ${LIBRARY} OUTPUT_VARIABLE symbols RESULT_VARIABLE failed)
if(failed)
  message(FATAL_ERROR "nm failed on ${LIBRARY}")
endif()
string(REPLACE "\n" ";" lines "${symbols}")
set(seen 0)
foreach(line IN LISTS lines)
  if(NOT line MATCHES "(SqueezeEnginePassesAvx2|EngineKernelsQuads)\\.cpp\\.o(bj)?:")
    continue()
  endif()
  math(EXPR seen "${seen} + 1")
  # Weak (shared) definitions and functions only; local labels, data and the personality are fine.
  if(line MATCHES " [WVT] " AND NOT line MATCHES "avx2" AND NOT line MATCHES "DW\\.ref\\.__gxx_personality")
    message(SEND_ERROR "defined outside the AVX2 namespace: ${line}")
  endif()
endforeach()
if(seen EQUAL 0)
  message(FATAL_ERROR "no AVX2 unit found in ${LIBRARY}")
endif()
