# The CLAP (target Tessock_CLAP), made by clap-juce-extensions from its source releases in
# TESSOCK_THIRD_PARTY_DIR, with clap and clap-helpers nested in as its submodules would be. The
# archives are checked and unpacked into the build folder once; the wrapper gets the patches in
# cmake/clap/. Without the folder the other formats build as before.
set(TESSOCK_THIRD_PARTY_DIR "" CACHE PATH
    "Folder with the third-party source releases; the CLAP is built when it holds the wrapper's")
option(TESSOCK_CLAP "Build the CLAP when TESSOCK_THIRD_PARTY_DIR holds its sources" ON)

set(tessock_clap_releases
  "clap-juce-extensions-20260601-51a9359.tar.xz|6ce72790d53d21ca3608ed392b8aaed9b0177885db302ab56f1b859a3a165470"
  "clap-1.2.7.tar.xz|04cbb795a0f62cbefe76a087066af112c0d814628123db57cec98ac7fc499cc7"
  "clap-helpers-20251128-a61bcdf.tar.xz|f487afa883a9dacba6b86f186fbc71db89d08031395ea558a532475fe624f083"
  "clap-info-1.2.10-04c932f.tar.xz|6bc4e6c9f9e15c9733740fa764ba03e60a4c8fc5f4e568272f8d07b0a250065a"
  "jsoncpp-1.9.5-3-g42e892d.tar.xz|4002c6aa53f51e33f9920061463eab2c3d5751f95cb87d3ca5f560042266a959")

if(NOT TESSOCK_CLAP OR TESSOCK_THIRD_PARTY_DIR STREQUAL "")
  message(STATUS "CLAP off: TESSOCK_THIRD_PARTY_DIR names no folder of source releases")
  return()
endif()
get_filename_component(tessock_third_party "${TESSOCK_THIRD_PARTY_DIR}" ABSOLUTE BASE_DIR "${CMAKE_SOURCE_DIR}")

# tessock_clap_release(var archive): the checked path of one of the releases above.
function(tessock_clap_release var archive)
  foreach(entry IN LISTS tessock_clap_releases)
    string(REPLACE "|" ";" entry "${entry}")
    list(GET entry 0 name)
    list(GET entry 1 sha256)
    if(name STREQUAL archive)
      set(path "${tessock_third_party}/${name}")
      if(NOT EXISTS "${path}")
        message(FATAL_ERROR "CLAP: ${path} is missing (TESSOCK_THIRD_PARTY_DIR)")
      endif()
      file(SHA256 "${path}" actual)
      if(NOT actual STREQUAL sha256)
        message(FATAL_ERROR "CLAP: ${path} has the sha256 ${actual}, not ${sha256}")
      endif()
      set(${var} "${path}" PARENT_SCOPE)
      return()
    endif()
  endforeach()
  message(FATAL_ERROR "CLAP: no release named ${archive}")
endfunction()

# tessock_clap_unpack(archive destination): the archive's one top folder becomes destination.
function(tessock_clap_unpack archive destination)
  tessock_clap_release(path "${archive}")
  set(scratch "${destination}.unpacking")
  file(REMOVE_RECURSE "${scratch}" "${destination}")
  file(ARCHIVE_EXTRACT INPUT "${path}" DESTINATION "${scratch}")
  file(GLOB top LIST_DIRECTORIES true "${scratch}/*")
  list(LENGTH top count)
  if(NOT count EQUAL 1)
    message(FATAL_ERROR "CLAP: ${archive} does not hold one top folder")
  endif()
  file(RENAME "${top}" "${destination}")
  file(REMOVE_RECURSE "${scratch}")
endfunction()

# The sources tree, made again whenever a release or a patch changes.
set(tessock_clap_root "${CMAKE_BINARY_DIR}/third_party")
file(GLOB tessock_clap_patches "${CMAKE_SOURCE_DIR}/cmake/clap/*.patch")
list(SORT tessock_clap_patches)
set(tessock_clap_key "${tessock_clap_releases}")
foreach(patch IN LISTS tessock_clap_patches)
  file(SHA256 "${patch}" sha256)
  string(APPEND tessock_clap_key ";${sha256}")
endforeach()
string(SHA256 tessock_clap_key "${tessock_clap_key}")
set(tessock_clap_stamp "${tessock_clap_root}/unpacked.sha256")
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${tessock_clap_patches})

set(tessock_cje "${tessock_clap_root}/clap-juce-extensions")
set(tessock_clap_info_source "${tessock_clap_root}/clap-info")
set(tessock_clap_headers_dir "${tessock_cje}/clap-libs/clap/include")
if(EXISTS "${tessock_clap_stamp}")
  file(READ "${tessock_clap_stamp}" tessock_clap_unpacked)
endif()
if(NOT tessock_clap_unpacked STREQUAL tessock_clap_key)
  message(STATUS "CLAP: unpacking the source releases from ${tessock_third_party}")
  file(MAKE_DIRECTORY "${tessock_clap_root}")
  tessock_clap_unpack(clap-juce-extensions-20260601-51a9359.tar.xz "${tessock_cje}")
  tessock_clap_unpack(clap-1.2.7.tar.xz "${tessock_cje}/clap-libs/clap")
  tessock_clap_unpack(clap-helpers-20251128-a61bcdf.tar.xz "${tessock_cje}/clap-libs/clap-helpers")
  tessock_clap_unpack(clap-info-1.2.10-04c932f.tar.xz "${tessock_clap_info_source}")
  tessock_clap_unpack(clap-1.2.7.tar.xz "${tessock_clap_info_source}/libs/clap")
  tessock_clap_unpack(jsoncpp-1.9.5-3-g42e892d.tar.xz "${tessock_clap_info_source}/libs/jsoncpp")
  find_program(TESSOCK_PATCH patch REQUIRED)
  foreach(patch IN LISTS tessock_clap_patches)
    execute_process(COMMAND "${TESSOCK_PATCH}" -p1 --forward --silent -i "${patch}"
                    WORKING_DIRECTORY "${tessock_cje}" RESULT_VARIABLE failed)
    if(failed)
      message(FATAL_ERROR "CLAP: ${patch} does not apply to the wrapper")
    endif()
  endforeach()
  file(WRITE "${tessock_clap_stamp}" "${tessock_clap_key}")
endif()

add_subdirectory("${tessock_cje}" "${CMAKE_BINARY_DIR}/clap-juce-extensions" EXCLUDE_FROM_ALL)

# The parameter is seen in its own range, 0 to 100: hosts store automation in these values.
# Events split the block at 64-sample steps, so automation lands within 64 samples of its time.
clap_juce_extensions_plugin(TARGET Tessock
  CLAP_ID "${TESSOCK_BUNDLE_ID}"
  CLAP_FEATURES audio-effect compressor stereo
  CLAP_MANUAL_URL "${TESSOCK_LV2_URI}"
  CLAP_SUPPORT_URL "https://${TESSOCK_MAKER_DOMAIN}"
  CLAP_USE_JUCE_PARAMETER_RANGES ALL
  CLAP_PROCESS_EVENTS_RESOLUTION_SAMPLES 64)

# The wrapper's own code (and the JUCE internals it includes) is not ours to fix; our warning
# flags reach it through the shared code, so they are silenced on its source alone.
get_target_property(tessock_clap_sources clap_juce_sources INTERFACE_SOURCES)
set_source_files_properties(${tessock_clap_sources} PROPERTIES COMPILE_OPTIONS -w)

# The licences of what the CLAP is built from, under names that say whose they are.
set(TESSOCK_CLAP_LICENCES
  "${tessock_clap_root}/licences/clap-juce-extensions-LICENSE.md"
  "${tessock_clap_root}/licences/clap-LICENSE.txt"
  "${tessock_clap_root}/licences/clap-helpers-LICENSE.txt")
configure_file("${tessock_cje}/LICENSE.md" "${tessock_clap_root}/licences/clap-juce-extensions-LICENSE.md" COPYONLY)
configure_file("${tessock_cje}/clap-libs/clap/LICENSE" "${tessock_clap_root}/licences/clap-LICENSE.txt" COPYONLY)
configure_file("${tessock_cje}/clap-libs/clap-helpers/LICENSE" "${tessock_clap_root}/licences/clap-helpers-LICENSE.txt" COPYONLY)

# clap's headers as system headers, for the tests' own host.
add_library(tessock_clap_headers INTERFACE)
target_include_directories(tessock_clap_headers SYSTEM INTERFACE "${tessock_clap_headers_dir}")

if(WIN32)
  tessock_windows_version_resource(Tessock_CLAP "${TESSOCK_PRODUCT_NAME}.clap")
endif()

# clap-info, the inspection host the tests run on the built CLAP, built as a project of its own
# (its clap targets would clash with the wrapper's) with this build's compiler and toolchain.
if(TESSOCK_TESTS)
  include(ExternalProject)
  set(tessock_clap_info_args -DCMAKE_BUILD_TYPE=Release)
  if(CMAKE_TOOLCHAIN_FILE)
    list(APPEND tessock_clap_info_args -DCMAKE_TOOLCHAIN_FILE=${CMAKE_TOOLCHAIN_FILE})
  endif()
  if(WIN32)
    # Debian's mingw-w64 lacks shlobj_core.h; shlobj.h declares what clap-info takes from it.
    set(stand_in "${tessock_clap_root}/mingw-include")
    file(WRITE "${stand_in}/shlobj_core.h" "#pragma once\n#include <shlobj.h>\n")
    list(APPEND tessock_clap_info_args "-DCMAKE_CXX_FLAGS=-I${stand_in}")
  endif()
  set(TESSOCK_CLAP_INFO "${CMAKE_BINARY_DIR}/clap-info/clap-info${CMAKE_EXECUTABLE_SUFFIX}")
  ExternalProject_Add(tessock_clap_info
    SOURCE_DIR "${tessock_clap_info_source}"
    BINARY_DIR "${CMAKE_BINARY_DIR}/clap-info"
    CMAKE_ARGS ${tessock_clap_info_args}
    BUILD_COMMAND ${CMAKE_COMMAND} --build <BINARY_DIR> --target clap-info -j 2
    INSTALL_COMMAND ""
    BUILD_BYPRODUCTS "${TESSOCK_CLAP_INFO}")
endif()
