// The scene's layers as named values, in the order they are painted (SceneLayerOrder.inc).
#pragma once

#include <cstddef>

namespace tessock::editor
{
enum class SceneLayer
{
#define SCENE_LAYER(name) name,
#include "editor/compositor/SceneLayerOrder.inc"
#undef SCENE_LAYER
};

inline constexpr SceneLayer sceneLayerOrder[] = {
#define SCENE_LAYER(name) SceneLayer::name,
#include "editor/compositor/SceneLayerOrder.inc"
#undef SCENE_LAYER
};

inline constexpr std::size_t sceneLayerCount = sizeof (sceneLayerOrder) / sizeof (sceneLayerOrder[0]);

// The plumes and the haze move all the time: they are drawn over the cache of the layers below.
static_assert (sceneLayerOrder[sceneLayerCount - 2] == SceneLayer::plumes && sceneLayerOrder[sceneLayerCount - 1] == SceneLayer::haze,
               "the plumes and the haze are the top two layers");

} // namespace tessock::editor
