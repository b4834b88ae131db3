# Project-wide settings: language level, baseline code generation, JUCE from the system.
set(CMAKE_CXX_STANDARD 20)
set(CMAKE_CXX_STANDARD_REQUIRED ON)
set(CMAKE_CXX_EXTENSIONS OFF)
set(CMAKE_POSITION_INDEPENDENT_CODE ON)
set(CMAKE_EXPORT_COMPILE_COMMANDS ON)

if(NOT CMAKE_BUILD_TYPE AND NOT CMAKE_CONFIGURATION_TYPES)
  set(CMAKE_BUILD_TYPE Release CACHE STRING "Build type" FORCE)
endif()

option(TESSOCK_TESTS "Build the tests" ON)
option(TESSOCK_BENCHMARKS "Build the benchmarks" ON)
set(TESSOCK_AAX_SDK_PATH "" CACHE PATH "Path to an AAX SDK; AAX joins the formats only when this is set")

# What users get runs on any x86-64: no -march=native anywhere in shipped code.
if(CMAKE_SYSTEM_PROCESSOR MATCHES "x86_64|AMD64")
  add_compile_options(-march=x86-64 -mtune=generic)
endif()

# No fused multiply-adds anywhere: the engine's and the editor's wide paths promise the same bits
# as their plain ones, and on processors where FMA is part of the base set (64-bit ARM) GCC
# would otherwise fuse some expressions and not others.
add_compile_options(-ffp-contract=off)

# Cross builds for Windows pass JUCE_DIR: the toolchain's find roots hide the host's JUCE package.
find_package(JUCE CONFIG REQUIRED)
if(TESSOCK_AAX_SDK_PATH)
  juce_set_aax_sdk_path("${TESSOCK_AAX_SDK_PATH}")
endif()

# Definitions every JUCE target of this project needs with Debian's JUCE.
set(TESSOCK_JUCE_DEFINITIONS
  JUCE_WEB_BROWSER=0
  JUCE_USE_CURL=0
  JUCE_VST3_CAN_REPLACE_VST2=0
  JUCE_DISPLAY_SPLASH_SCREEN=0
  JUCE_REPORT_APP_USAGE=0
  JUCE_MODAL_LOOPS_PERMITTED=0
  JUCE_STRICT_REFCOUNTEDPOINTER=1)

if(WIN32)
  include(${CMAKE_CURRENT_LIST_DIR}/Windows.cmake)
endif()
