# The UI kit (namespace zell) and the product's embedded art table, in the plug-in's shared code.
target_sources(Tessock PRIVATE
  kit/Accessibility.cpp
  kit/ArtButton.cpp
  kit/ArtImage.cpp
  kit/ArtLayout.cpp
  kit/ArtSet.cpp
  kit/ArtStore.cpp
  kit/ArtStoreCache.cpp
  kit/AboutPanel.cpp
  kit/ButtonGroup.cpp
  kit/DevReadout.cpp
  kit/EditorBase.cpp
  kit/Fonts.cpp
  kit/GlyphText.cpp
  kit/KitSettings.cpp
  kit/Lamp.cpp
  kit/Lane.cpp
  kit/Knob.cpp
  kit/LogoBadge.cpp
  kit/LookAndFeel.cpp
  kit/Properties.cpp
  kit/Selector.cpp
  kit/ValueWindow.cpp
  common/TessockArtSource.cpp)
