// The background of the kit's read-outs and meters: the "bezel" picture, or a plain box where the
// editor has no panel picture either.
#pragma once

#include "kit/ArtSet.h"

namespace zell
{
/** When the bezel picture is drawn: whenever the art has one, or only when it also decodes at the
    display scale (a picture that does not decode then leaves the plain box). */
enum class BezelPicture
{
    whenPresent,
    whenDecoded
};

/** Draws the bezel picture stretched over the bounds or, without art or without a panel picture, a
    rounded box in background.darker (0.4) outlined in line; with a panel picture and no bezel to
    draw, nothing. */
void drawBezel (juce::Graphics& g, const ArtSet* art, juce::Rectangle<float> bounds, float displayScale,
                float cornerSize, BezelPicture rule);
} // namespace zell
