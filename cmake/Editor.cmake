# The scene editor's sources, compiled into the product's shared code.
target_sources(Tessock PRIVATE
  ${CMAKE_SOURCE_DIR}/editor/TessockEditor.cpp
  ${CMAKE_SOURCE_DIR}/editor/compositor/SceneCompositor.cpp
  ${CMAKE_SOURCE_DIR}/editor/compositor/SceneLayers.cpp
  ${CMAKE_SOURCE_DIR}/editor/compositor/SceneOutlines.cpp
  ${CMAKE_SOURCE_DIR}/editor/compositor/SceneFrame.cpp
  ${CMAKE_SOURCE_DIR}/editor/compositor/SceneMasks.cpp
  ${CMAKE_SOURCE_DIR}/editor/compositor/SceneResampler.cpp
  ${CMAKE_SOURCE_DIR}/editor/model/SceneModel.cpp
  ${CMAKE_SOURCE_DIR}/editor/model/SceneModelAnimations.cpp
  ${CMAKE_SOURCE_DIR}/editor/model/SceneModelImages.cpp
  ${CMAKE_SOURCE_DIR}/editor/TessockEditorPlain.cpp
  ${CMAKE_SOURCE_DIR}/editor/TessockEditorParts.cpp)

# The pixel kernels: their own library without JUCE, so nothing there can reach the GUI.
add_subdirectory(${CMAKE_SOURCE_DIR}/editor/pixels ${CMAKE_BINARY_DIR}/editor/pixels)
target_link_libraries(Tessock PUBLIC tessock_pixels)
