#include <gtest/gtest.h>
#include "kit/ArtStore.h"
TEST (ArtResourceName, Placeholder) { EXPECT_TRUE (zell::parseArtResourceName ("knob2x_png").has_value()); }
