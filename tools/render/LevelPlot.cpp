// Two panes sharing the time axis: levels in dBFS above, gain reduction in dB below.
#include "tools/render/LevelPlot.h"

#include <cmath>

namespace
{
// Turns a render's level history into one fixed 1200 by 520 image. Draw computes the two scales
// from the report and lays down the grid and its labels. It then folds the history into one value
// per pixel column and strokes those columns as curves through the same mapping functions the grid
// used, so lines and curves agree. The layout stacks downwards: 36 + 280 + 36 + 130 ends at 482,
// which leaves 38 pixels for the time labels. The returned picture holds the image and can encode
// itself as PNG.
constexpr int width = 1200, height = 520;
constexpr float left = 64, right = 16, top = 36, levelHeight = 280, gap = 36, reductionHeight = 130;
constexpr float floorDb = -60.0f, ceilingDb = 6.0f; // room above full scale for a hot output

const juce::Colour background (0xff1f1d1b), grid (0xff4a453f), text (0xfff2e9dc), textDim (0xff9a918a),
    inputColour (0xff9a918a), outputColour (0xffff7a3d), reductionColour (0xffffc857);

// Linear peak to decibels, held within the pane: 0.5 gives about -6, and 0.0001 (-80 dB) is raised
// to -60. Zero takes the floor directly, because its logarithm is minus infinity.
float levelDb (float linear)
{
    return linear > 0.0f ? std::clamp (20.0f * std::log10 (linear), floorDb, ceilingDb) : floorDb;
}
} // namespace

// False for a picture without an image as well as for a failed encode, so callers need only one
// check.
bool LevelPlot::Picture::writeTo (juce::OutputStream& out) const
{
    juce::PNGImageFormat png;
    return image.isValid() && png.writeImageToStream (image, out);
}

LevelPlot::Picture LevelPlot::draw (const RenderReport& report, const juce::String& title)
{
    juce::Image image (juce::Image::RGB, width, height, true);
    juce::Graphics g (image);
    g.fillAll (background);

    const float plotWidth = width - left - right;
    // Both lower bounds guard divisions: a report with no frames or no sample rate still gives a
    // positive duration for xFor to divide by.
    const double duration = std::max (1.0e-9, (double) report.numFrames / std::max (1.0, report.sampleRate));
    const float reductionTop = top + levelHeight + gap;
    // Rounds the deepest reduction up to a multiple of 6 dB, with 6 as the least: 7.5 becomes 12,
    // and 0 stays drawable at 6.
    const float reductionScale = std::max (6.0f, std::ceil (report.largestReductionDb / 6.0f) * 6.0f);

    const auto xFor = [&] (double seconds) { return left + (float) (seconds / duration) * plotWidth; };
    // Pixel rows grow downwards, so the level is subtracted from the ceiling: +6 dB lands on row
    // 36 and -60 dB on row 316.
    const auto yLevel = [&] (float db) { return top + (ceilingDb - db) / (ceilingDb - floorDb) * levelHeight; };
    // Reduction is a positive number of dB and hangs down from the pane's top edge, where 0 dB
    // lies.
    const auto yReduction = [&] (float db) { return reductionTop + (db / reductionScale) * reductionHeight; };

    g.setFont (juce::Font (14.0f));
    g.setColour (text);
    g.drawText (title + "   squeeze " + juce::String (report.squeeze, 1) + "   in "
                    + (std::isfinite (report.inputLufs) ? juce::String (report.inputLufs, 1) : juce::String ("-inf"))
                    + " LUFS, out "
                    + (std::isfinite (report.outputLufs) ? juce::String (report.outputLufs, 1) : juce::String ("-inf"))
                    + " LUFS",
                (int) left - 4, 8, width - (int) left, 20, juce::Justification::centredLeft);

    g.setFont (juce::Font (11.0f));

    for (float db = 0; db >= floorDb; db -= 12.0f)
    {
        g.setColour (grid);
        g.drawHorizontalLine ((int) yLevel (db), left, left + plotWidth);
        g.setColour (textDim);
        g.drawText (juce::String ((int) db) + " dB", 0, (int) yLevel (db) - 7, (int) left - 6, 14, juce::Justification::centredRight);
    }

    // Four lines at thirds of the scale; a scale of 12 gives 0, 4, 8 and 12, labelled with a minus
    // sign except for 0.
    for (float db = 0; db <= reductionScale; db += reductionScale / 3.0f)
    {
        g.setColour (grid);
        g.drawHorizontalLine ((int) yReduction (db), left, left + plotWidth);
        g.setColour (textDim);
        g.drawText ((db > 0 ? "-" : "") + juce::String (db, 0) + " dB", 0, (int) yReduction (db) - 7, (int) left - 6, 14, juce::Justification::centredRight);
    }

    // Wider steps for longer files keep the labels apart: 30 s is marked every 5 s, 10 s every
    // second, and 3 s every quarter second with two decimals.
    const double tick = duration > 20 ? 5.0 : (duration > 4 ? 1.0 : 0.25);
    for (double t = 0; t <= duration; t += tick)
    {
        g.setColour (grid);
        g.drawVerticalLine ((int) xFor (t), top, reductionTop + reductionHeight);
        g.setColour (textDim);
        g.drawText (juce::String (t, tick < 1 ? 2 : 0) + " s", (int) xFor (t) - 30, (int) (reductionTop + reductionHeight) + 4, 60, 14,
                    juce::Justification::centred);
    }

    // One value per pixel column: the largest of the points inside it, so short hits stay
    // visible on long files, or the point that covers it when points are sparser than columns.
    std::vector<LevelPoint> columns ((size_t) plotWidth);
    // Carries on from column to column, so the history is walked once; this relies on its points
    // being in time order.
    size_t next = 0;
    for (size_t i = 0; i < columns.size(); ++i)
    {
        // Time at the column's right edge. The plot is 1120 columns wide, so 10 s of audio gives
        // each about 8.9 ms.
        const double end = duration * (double) (i + 1) / plotWidth;
        auto& c = columns[i];
        bool any = false;
        for (; next < report.history.size() && report.history[next].seconds < end; ++next, any = true)
        {
            const auto& p = report.history[next];
            c.inputPeak = std::max (c.inputPeak, p.inputPeak);
            c.outputPeak = std::max (c.outputPeak, p.outputPeak);
            c.reductionDb = std::max (c.reductionDb, p.reductionDb);
        }
        // An empty column repeats the latest point already passed. Before the first point there is
        // nothing to repeat, and the column keeps its default values.
        if (! any && next > 0)
            c = report.history[next - 1];
    }

    // Builds one line through all columns, one pixel apart: valueOf picks the figure from a point
    // and yOf maps it to a row.
    const auto trace = [&] (auto valueOf, auto yOf) {
        juce::Path path;
        for (size_t i = 0; i < columns.size(); ++i)
        {
            const float x = left + (float) i, y = yOf (valueOf (columns[i]));
            if (i == 0)
                path.startNewSubPath (x, y);
            else
                path.lineTo (x, y);
        }
        return path;
    };

    g.setColour (inputColour.withAlpha (0.8f));
    g.strokePath (trace ([] (const LevelPoint& p) { return levelDb (p.inputPeak); }, yLevel), juce::PathStrokeType (1.2f));
    g.setColour (outputColour);
    g.strokePath (trace ([] (const LevelPoint& p) { return levelDb (p.outputPeak); }, yLevel), juce::PathStrokeType (1.2f));

    auto reduction = trace ([&] (const LevelPoint& p) { return std::min (p.reductionDb, reductionScale); }, yReduction);
    // Closes the curve into an area along the 0 dB line, right end first and then left, so that
    // the outline runs round the shape without crossing itself.
    reduction.lineTo (left + plotWidth - 1, reductionTop);
    reduction.lineTo (left, reductionTop);
    reduction.closeSubPath();
    g.setColour (reductionColour.withAlpha (0.35f));
    g.fillPath (reduction);
    g.setColour (reductionColour);
    g.strokePath (reduction, juce::PathStrokeType (1.0f));

    g.setFont (juce::Font (12.0f));
    g.setColour (inputColour);
    g.drawText ("input peak", (int) (left + plotWidth - 250), (int) top + 4, 110, 14, juce::Justification::centredRight);
    g.setColour (outputColour);
    g.drawText ("output peak", (int) (left + plotWidth - 120), (int) top + 4, 110, 14, juce::Justification::centredRight);
    g.setColour (reductionColour);
    g.drawText ("gain reduction", (int) (left + plotWidth - 120), (int) reductionTop + 4, 110, 14, juce::Justification::centredRight);

    return { image };
}
