// The knob body's disc as the picture draws it, for the face and hit-area tests.
#include "EditorTestSupport.h"

using tessock::editor::TessockEditor;

namespace editortest
{
Disc knobBodyAsDrawn (TessockEditor& e)
{
    const auto body = entry (e, "knobBody");
    const auto* picture = e.artSet.find ("knobBody");
    const auto& image = picture->getImage (3.0f);
    const float sx = (float) image.getWidth() / body.getWidth(), sy = (float) image.getHeight() / body.getHeight();
    return discAround (point (e, "knobPivot"), 0.05f, [&] (juce::Point<float> p) {
        const int x = (int) std::floor ((p.x - body.getX()) * sx), y = (int) std::floor ((p.y - body.getY()) * sy);
        return x >= 0 && y >= 0 && x < image.getWidth() && y < image.getHeight() && image.getPixelAt (x, y).getAlpha() >= 128;
    });
}
} // namespace editortest
