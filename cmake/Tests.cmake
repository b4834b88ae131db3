# GoogleTest suites under CTest. Suites on JUCE link the product's shared code (target Tessock)
# and a main that turns any JUCE assertion into a failed test.
if(NOT TESSOCK_TESTS)
  return()
endif()

enable_testing()
find_package(GTest REQUIRED)
include(GoogleTest)

add_library(tessock_juce_test_main STATIC ${CMAKE_SOURCE_DIR}/tests/support/JuceTestMain.cpp)
target_link_libraries(tessock_juce_test_main PUBLIC Tessock GTest::gtest GTest::gmock)

# tessock_add_test(name [JUCE] [LOCK resource] SOURCES ... [LIBS ...]); LOCK keeps the suite's
# tests from running beside others that hold the same resource (the X display's pointer and focus).
function(tessock_add_test name)
  cmake_parse_arguments(T "JUCE" "LOCK" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${T_SOURCES})
  target_include_directories(${name} PRIVATE ${CMAKE_SOURCE_DIR} ${CMAKE_SOURCE_DIR}/tests)
  if(T_JUCE)
    target_link_libraries(${name} PRIVATE tessock_juce_test_main ${T_LIBS})
  else()
    target_link_libraries(${name} PRIVATE tessock_engine GTest::gtest GTest::gtest_main GTest::gmock ${T_LIBS})
  endif()
  if(T_LOCK)
    gtest_discover_tests(${name} DISCOVERY_TIMEOUT 120 PROPERTIES TIMEOUT 600 RESOURCE_LOCK ${T_LOCK})
  else()
    gtest_discover_tests(${name} DISCOVERY_TIMEOUT 120 PROPERTIES TIMEOUT 600)
  endif()
endfunction()

# tessock_program(var target): the path a test uses to start one of the project's programs. The
# build machine cannot start a cross-built program itself (there is no binfmt_misc to call the
# emulator), so there the path is a small script that runs it under CMAKE_CROSSCOMPILING_EMULATOR.
function(tessock_program var target)
  if(NOT CMAKE_CROSSCOMPILING_EMULATOR)
    set(${var} "$<TARGET_FILE:${target}>" PARENT_SCOPE)
    return()
  endif()
  set(script "${CMAKE_BINARY_DIR}/emulated/${target}")
  list(JOIN CMAKE_CROSSCOMPILING_EMULATOR "\" \"" emulator)
  file(GENERATE OUTPUT "${script}"
    CONTENT "#!/bin/sh\nexec \"${emulator}\" \"$<TARGET_FILE:${target}>\" \"$@\"\n"
    FILE_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
  set(${var} "${script}" PARENT_SCOPE)
endfunction()

# tessock_add_test_that_cannot_run(name reason): a test that cannot run in this build says why,
# and counts as skipped rather than vanishing from the list.
function(tessock_add_test_that_cannot_run name reason)
  add_test(NAME ${name} COMMAND sh -c "echo \"cannot run here: $1\"; exit 77" sh "${reason}")
  set_tests_properties(${name} PROPERTIES SKIP_RETURN_CODE 77)
endfunction()

# tessock_count_allocations(target): links the allocation counter (tests/support), which
# replaces the global allocation functions; on Windows the C ones are reached through --wrap.
function(tessock_count_allocations target)
  target_sources(${target} PRIVATE ${CMAKE_SOURCE_DIR}/tests/support/AllocationCounter.cpp)
  if(WIN32)
    target_link_options(${target} PRIVATE -Wl,--wrap=malloc,--wrap=calloc,--wrap=realloc,--wrap=free)
  endif()
endfunction()

set(tessock_test_areas audio plugin host kit art editor tools)
if(WIN32)
  list(APPEND tessock_test_areas windows)
endif()
foreach(area ${tessock_test_areas})
  if(EXISTS ${CMAKE_SOURCE_DIR}/tests/${area}/CMakeLists.txt)
    add_subdirectory(${CMAKE_SOURCE_DIR}/tests/${area} ${CMAKE_BINARY_DIR}/tests/${area})
  endif()
endforeach()
