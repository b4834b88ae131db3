# Stages the Windows files (stripped) and makes the zip and the NSIS installer from them.
# cmake -DSTAGE= -DOUT_DIR= -DNAME= -DVERSION= -DMAKER= -DVST3= -DSTANDALONE= -DRENDER= [-DCLAP=]
#       -DREADME= -DLICENCES="a;b" -DSTRIP= -DNSIS_SCRIPT= -P package.cmake
file(REMOVE_RECURSE "${STAGE}")
set(bundle "${STAGE}/Tessock.vst3")
file(MAKE_DIRECTORY "${bundle}/Contents/x86_64-win" "${STAGE}/licences")

set(files "${VST3}|${bundle}/Contents/x86_64-win/Tessock.vst3"
          "${STANDALONE}|${STAGE}/Tessock.exe"
          "${RENDER}|${STAGE}/tessock-render.exe")
set(nsis_clap "")
if(CLAP)
  list(APPEND files "${CLAP}|${STAGE}/Tessock.clap")
  set(nsis_clap -DCLAP)
endif()
foreach(pair ${files})
  string(REPLACE "|" ";" pair "${pair}")
  list(GET pair 0 from)
  list(GET pair 1 to)
  execute_process(COMMAND "${STRIP}" --strip-unneeded -o "${to}" "${from}" COMMAND_ERROR_IS_FATAL ANY)
endforeach()
file(COPY "${README}" DESTINATION "${STAGE}")
foreach(licence ${LICENCES})
  file(COPY "${licence}" DESTINATION "${STAGE}/licences")
endforeach()

# Windows readers expect CR LF in the text files.
foreach(text "${STAGE}/README.txt")
  file(READ "${text}" content)
  string(REPLACE "\r\n" "\n" content "${content}")
  string(REPLACE "\n" "\r\n" content "${content}")
  file(WRITE "${text}" "${content}")
endforeach()

file(MAKE_DIRECTORY "${OUT_DIR}")
file(REMOVE "${OUT_DIR}/${NAME}.zip")
get_filename_component(stage_parent "${STAGE}" DIRECTORY)
get_filename_component(stage_name "${STAGE}" NAME)
execute_process(COMMAND zip -q -r -X "${OUT_DIR}/${NAME}.zip" "${stage_name}"
                WORKING_DIRECTORY "${stage_parent}" COMMAND_ERROR_IS_FATAL ANY)

file(TO_NATIVE_PATH "${STAGE}" stage_native)
execute_process(COMMAND makensis -V2 -DVERSION=${VERSION} "-DMAKER=${MAKER}" "-DSTAGE=${STAGE}" ${nsis_clap}
                        "-DOUTFILE=${OUT_DIR}/${NAME}-setup.exe" "${NSIS_SCRIPT}"
                COMMAND_ERROR_IS_FATAL ANY)
