# Command-line tools, one folder each under tools/ with its own CMakeLists.txt.
file(GLOB tessock_tool_lists CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/tools/*/CMakeLists.txt)
# Linux-only tools: the lilv host (LV2 has no Windows build here).
set(tessock_linux_only_tools lv2host)
foreach(list ${tessock_tool_lists})
  get_filename_component(dir ${list} DIRECTORY)
  get_filename_component(name ${dir} NAME)
  if(WIN32 AND name IN_LIST tessock_linux_only_tools)
    continue()
  endif()
  add_subdirectory(${dir} ${CMAKE_BINARY_DIR}/tools/${name})
endforeach()
