# Windows packages in <build>/packages: Tessock-<version>-win64.zip and its NSIS installer
# Tessock-<version>-win64-setup.exe, both from one stage of stripped files.
if(NOT WIN32)
  return()
endif()

find_program(TESSOCK_MAKENSIS makensis)
find_program(TESSOCK_ZIP zip)
if(NOT TESSOCK_MAKENSIS OR NOT TESSOCK_ZIP)
  message(STATUS "Windows packages off: makensis or zip is missing")
  return()
endif()

set(TESSOCK_PACKAGE_NAME "${TESSOCK_PRODUCT_NAME}-${TESSOCK_VERSION}-win64")
set(TESSOCK_PACKAGE_DIR "${CMAKE_BINARY_DIR}/packages")
set(stage "${CMAKE_BINARY_DIR}/package-stage/${TESSOCK_PACKAGE_NAME}")
configure_file(${CMAKE_SOURCE_DIR}/tools/windows/README.txt.in ${CMAKE_BINARY_DIR}/package-readme/README.txt @ONLY)

# Tessock's own licence and copyright (with CR LF for Windows readers and the installer's licence
# page; neither text holds an @NAME@ to replace), then those of the libraries compiled in.
configure_file(${CMAKE_SOURCE_DIR}/LICENSE ${CMAKE_BINARY_DIR}/package-readme/Tessock-LICENSE.txt @ONLY NEWLINE_STYLE CRLF)
configure_file(${CMAKE_SOURCE_DIR}/COPYRIGHT ${CMAKE_BINARY_DIR}/package-readme/Tessock-copyright.txt @ONLY NEWLINE_STYLE CRLF)
get_filename_component(codec_prefix "${TESSOCK_CODEC_INCLUDE_DIR}" DIRECTORY)
set(licences
  "${CMAKE_BINARY_DIR}/package-readme/Tessock-LICENSE.txt"
  "${CMAKE_BINARY_DIR}/package-readme/Tessock-copyright.txt"
  "${codec_prefix}/share/licenses/libpng-LICENSE.txt"
  "${codec_prefix}/share/licenses/libjpeg-turbo-LICENSE.md")
if(EXISTS /usr/share/doc/libz-mingw-w64/copyright)
  configure_file(/usr/share/doc/libz-mingw-w64/copyright ${CMAKE_BINARY_DIR}/package-readme/zlib-copyright.txt COPYONLY)
  list(APPEND licences "${CMAKE_BINARY_DIR}/package-readme/zlib-copyright.txt")
endif()
if(EXISTS /usr/share/doc/mingw-w64-x86-64-dev/copyright)
  configure_file(/usr/share/doc/mingw-w64-x86-64-dev/copyright ${CMAKE_BINARY_DIR}/package-readme/mingw-w64-copyright.txt COPYONLY)
  list(APPEND licences "${CMAKE_BINARY_DIR}/package-readme/mingw-w64-copyright.txt")
endif()
# The CLAP joins the packages when it is built.
set(clap_args "")
set(clap_depends "")
if(TARGET Tessock_CLAP)
  list(APPEND licences ${TESSOCK_CLAP_LICENCES})
  set(clap_args -DCLAP=$<TARGET_FILE:Tessock_CLAP>)
  set(clap_depends Tessock_CLAP $<TARGET_FILE:Tessock_CLAP>)
endif()

set(outputs "${TESSOCK_PACKAGE_DIR}/${TESSOCK_PACKAGE_NAME}.zip" "${TESSOCK_PACKAGE_DIR}/${TESSOCK_PACKAGE_NAME}-setup.exe")
add_custom_command(
  OUTPUT ${outputs}
  COMMAND ${CMAKE_COMMAND}
          -DSTAGE=${stage} -DOUT_DIR=${TESSOCK_PACKAGE_DIR} -DNAME=${TESSOCK_PACKAGE_NAME}
          -DVERSION=${TESSOCK_VERSION} -DMAKER=${TESSOCK_MAKER}
          -DVST3=$<TARGET_FILE:Tessock_VST3> -DSTANDALONE=$<TARGET_FILE:Tessock_Standalone>
          -DRENDER=$<TARGET_FILE:tessock-render> ${clap_args} -DREADME=${CMAKE_BINARY_DIR}/package-readme/README.txt
          "-DLICENCES=${licences}" -DSTRIP=${CMAKE_STRIP}
          -DNSIS_SCRIPT=${CMAKE_SOURCE_DIR}/tools/windows/installer.nsi
          -P ${CMAKE_SOURCE_DIR}/tools/windows/package.cmake
  DEPENDS Tessock_VST3 Tessock_Standalone tessock-render ${clap_depends}
          $<TARGET_FILE:Tessock_VST3> $<TARGET_FILE:Tessock_Standalone> $<TARGET_FILE:tessock-render>
          ${CMAKE_SOURCE_DIR}/tools/windows/package.cmake ${CMAKE_SOURCE_DIR}/tools/windows/installer.nsi
          ${CMAKE_BINARY_DIR}/package-readme/README.txt ${licences}
  COMMENT "Packaging ${TESSOCK_PACKAGE_NAME}"
  VERBATIM)
add_custom_target(tessock_windows_packages ALL DEPENDS ${outputs})
