# Command-line tools, one folder each under tools/ with its own CMakeLists.txt.
file(GLOB tessock_tool_lists CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/tools/*/CMakeLists.txt)
foreach(list ${tessock_tool_lists})
  get_filename_component(dir ${list} DIRECTORY)
  get_filename_component(name ${dir} NAME)
  add_subdirectory(${dir} ${CMAKE_BINARY_DIR}/tools/${name})
endforeach()
