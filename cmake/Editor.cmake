# The scene editor's sources, compiled into the product's shared code.
target_sources(Tessock PRIVATE
  ${CMAKE_SOURCE_DIR}/editor/TessockEditor.cpp
  ${CMAKE_SOURCE_DIR}/editor/TessockEditorScene.cpp
  ${CMAKE_SOURCE_DIR}/editor/TessockEditorImages.cpp
  ${CMAKE_SOURCE_DIR}/editor/TessockEditorFrame.cpp
  ${CMAKE_SOURCE_DIR}/editor/TessockEditorResample.cpp
  ${CMAKE_SOURCE_DIR}/editor/TessockEditorAnimations.cpp
  ${CMAKE_SOURCE_DIR}/editor/TessockEditorPlain.cpp
  ${CMAKE_SOURCE_DIR}/editor/TessockEditorParts.cpp)
