# Install rules and the Debian package: the VST3 and LV2 bundles and the CLAP where hosts look,
# the Standalone and the offline renderer on the path.
# Windows packages (zip, installer) are made by tools/windows/build.sh.
if(WIN32)
  return()
endif()
include(GNUInstallDirs)

# Bundles go in whole; the binaries inside are found from their targets, so the paths follow
# wherever JUCE puts its artefacts. The VST3 binary sits in <bundle>/Contents/<architecture>/.
install(DIRECTORY "$<TARGET_FILE_DIR:Tessock_VST3>/../../"
  DESTINATION lib/vst3/${TESSOCK_PRODUCT_NAME}.vst3
  USE_SOURCE_PERMISSIONS
  COMPONENT plugins)
install(DIRECTORY "$<TARGET_FILE_DIR:Tessock_LV2>/"
  DESTINATION lib/lv2/${TESSOCK_PRODUCT_NAME}.lv2
  USE_SOURCE_PERMISSIONS
  COMPONENT plugins)
install(PROGRAMS "$<TARGET_FILE:Tessock_Standalone>"
  DESTINATION ${CMAKE_INSTALL_BINDIR}
  RENAME tessock
  COMPONENT plugins)
if(TARGET tessock-render)
  install(TARGETS tessock-render RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT plugins)
endif()
install(FILES COPYRIGHT DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/doc/tessock RENAME copyright COMPONENT plugins)
# The CLAP is one file; the licences of the wrapper and the CLAP libraries built into it go beside
# the package's documentation.
if(TARGET Tessock_CLAP)
  install(TARGETS Tessock_CLAP LIBRARY DESTINATION lib/clap COMPONENT plugins)
  install(FILES ${TESSOCK_CLAP_LICENCES} DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/tessock/licences COMPONENT plugins)
endif()

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME tessock)
set(CPACK_PACKAGE_VENDOR "${TESSOCK_MAKER}")
set(CPACK_PACKAGE_VERSION "${TESSOCK_VERSION}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "${TESSOCK_DESCRIPTION}")
set(CPACK_PACKAGE_CONTACT "${TESSOCK_MAKER} <support@${TESSOCK_MAKER_DOMAIN}>")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION sound)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "https://${TESSOCK_MAKER_DOMAIN}")
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION "${TESSOCK_DESCRIPTION}
 A drum-bus compressor plug-in with one control, Squeeze, as VST3 and LV2 bundles, a CLAP
 and a Standalone application (tessock), with the offline renderer tessock-render.")
# CPack takes the build machine's architecture unless told; a cross build packages for its target.
if(CMAKE_CROSSCOMPILING AND CMAKE_LIBRARY_ARCHITECTURE)
  execute_process(COMMAND dpkg-architecture -t ${CMAKE_LIBRARY_ARCHITECTURE} -qDEB_HOST_ARCH
                  OUTPUT_VARIABLE tessock_deb_arch OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
  set(CPACK_DEBIAN_PACKAGE_ARCHITECTURE "${tessock_deb_arch}")
endif()
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_STRIP_FILES ON)
include(CPack)
