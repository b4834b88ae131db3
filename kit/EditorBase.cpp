// The editor base: art, content scale and layout mapping, default size, background, host mapping.
#include "kit/EditorBase.h"
#include "kit/Fonts.h"
#include "kit/KitSettings.h"
#include "kit/Palette.h"
#include "kit/Properties.h"

namespace zell
{
// Hosts a plug-in editor of fixed design size and scales it to whatever window it gets.
// contentBoundsFor fits the design into the window, getContentScale derives the scale from that,
// and the other geometry methods convert design units with both. On resizing, the scale goes into
// the art set, then the badge and the subclass's content are placed. The shared cache pointer
// keeps the store behind the art set alive. A subclass fills in layoutContent and artReloaded, and
// calls applyDefaultSize once its children exist.
EditorBase::EditorBase (juce::AudioProcessor& owner, const ArtSource& source, int width, int height)
    : juce::AudioProcessorEditor (owner),
      artCache (ArtStoreCache::getShared()),
      artSet (artCache->getStore (source)),
      logoBadge (KitSettings::makerName())
{
    designWidth = width;
    designHeight = height;
    lookAndFeel.art = &artSet;
    setLookAndFeel (&lookAndFeel);
    logoBadge.art = &artSet;

    logoBadge.setTitle (KitSettings::makerName());
    logoBadge.setMouseCursor (juce::MouseCursor::PointingHandCursor);
    logoBadge.onClick = [this] { showAbout(); };
    addAndMakeVisible (logoBadge);

    setOpaque (true);
}

// With an empty source the store has no pictures, so painting takes the plain text header.
EditorBase::EditorBase (juce::AudioProcessor& owner, int width, int height)
    : EditorBase (owner, ArtSource {}, width, height)
{
}

EditorBase::~EditorBase()
{
    // Detaches the look, a member, before it is destroyed.
    setLookAndFeel (nullptr);
}

float EditorBase::defaultScaleForAreas (int w, int h, const juce::Array<juce::Rectangle<int>>& userAreas)
{
    if (w <= 0 || h <= 0)
        return 1.0f;

    int smallestWidth = 0, smallestHeight = 0;
    bool any = false;

    for (const auto& area : userAreas)
    {
        if (area.getWidth() <= 0 || area.getHeight() <= 0)
            continue;

        // Width and height are minimised separately: areas of 1920 x 1080 and 1080 x 1920 count as
        // 1080 x 1080, so the result fits either.
        smallestWidth = any ? std::min (smallestWidth, area.getWidth()) : area.getWidth();
        smallestHeight = any ? std::min (smallestHeight, area.getHeight()) : area.getHeight();
        any = true;
    }

    if (! any)
        return 1.5f;

    // Aims at no more than 70% of the height and 90% of the width. A design of 800 x 500 on an
    // area of 1440 x 900 gives the smaller of 1.26 and 1.62, so 1.26. The lower limit of 1 wins
    // even where the design is then larger than those shares.
    const auto s = std::min ((float) smallestHeight * 0.7f / (float) h, (float) smallestWidth * 0.9f / (float) w);
    return juce::jlimit (1.0f, 1.5f, s);
}

float EditorBase::defaultScale (int w, int h)
{
    juce::Array<juce::Rectangle<int>> areas;
    const auto& displays = juce::Desktop::getInstance().getDisplays();

    if (const auto* main = displays.getPrimaryDisplay())
        areas.add (main->userArea);

    // Often the same display as the primary one; a duplicate doesn't change a minimum.
    if (const auto* underMouse = displays.getDisplayForPoint (juce::Desktop::getMousePosition()))
        areas.add (underMouse->userArea);

    return defaultScaleForAreas (w, h, areas);
}

void EditorBase::applyDefaultSize()
{
    // Children added since the look was installed (slider text boxes copy colours when they are
    // made) take the kit look's colours now.
    sendLookAndFeelChange();

    setResizable (true, true);
    // Set before the size. The design size is the smallest allowed, which agrees with defaultScale
    // never going below 1.
    setResizeLimits (designWidth, designHeight, 6000, 6000);
    const auto s = defaultScale (designWidth, designHeight);
    // A change of size runs resized and so layoutContent, which is why the subclass has to be
    // ready by now.
    setSize (juce::roundToInt ((float) designWidth * s), juce::roundToInt ((float) designHeight * s));
}

juce::Rectangle<int> EditorBase::contentBoundsFor (juce::Rectangle<int> b, int w, int h)
{
    if (w <= 0 || h <= 0)
        return b;

    // The tighter direction sets the scale and the other is centred: a design of 800 x 400 in a
    // window of 1000 x 600 gets 1.25, giving 1000 x 500 placed 50 down.
    const auto s = std::min ((float) b.getWidth() / (float) w, (float) b.getHeight() / (float) h);
    const auto cw = juce::roundToInt (s * (float) w);
    const auto ch = juce::roundToInt (s * (float) h);
    return { b.getX() + b.getWidth() / 2 - cw / 2, b.getY() + b.getHeight() / 2 - ch / 2, cw, ch };
}

juce::Rectangle<int> EditorBase::getContentBounds() const
{
    return contentBoundsFor (getLocalBounds(), designWidth, designHeight);
}

float EditorBase::getContentScale() const
{
    if (designWidth <= 0)
        return 1.0f;

    // Taken from the rounded width, so that controls line up with the panel as it is actually
    // drawn.
    return (float) getContentBounds().getWidth() / (float) designWidth;
}

juce::Rectangle<int> EditorBase::getLayoutBounds (const juce::String& name, juce::Rectangle<float> defaultRect) const
{
    const auto cb = getContentBounds();
    const auto s = getContentScale();
    const auto r = artSet.layout.getRect (name, defaultRect);
    // Layout rectangles are in design units relative to the content's corner, so the content's
    // offset in the window is added after scaling.
    return { cb.getX() + juce::roundToInt (r.getX() * s), cb.getY() + juce::roundToInt (r.getY() * s),
             juce::roundToInt (r.getWidth() * s), juce::roundToInt (r.getHeight() * s) };
}

juce::Rectangle<int> EditorBase::getContentArea() const
{
    // The default leaves 30 units above and 12 on the other three sides.
    if (artSet.panel != nullptr || artSet.layout.hasRect ("content"))
        return getLayoutBounds ("content", { 12.0f, 30.0f, (float) (designWidth - 24), (float) (designHeight - 42) });

    const auto s = getContentScale();
    const auto cb = getContentBounds();
    const auto header = juce::roundToInt (s * 30.0f);
    const auto pad = juce::roundToInt (s * 12.0f);
    // Below the text header the padding applies on all four sides: a 600 x 400 design at scale 1
    // gives 12, 42, 576 x 346. The inner maximum stops a window lower than the header from giving
    // a negative height.
    return { cb.getX() + pad, cb.getY() + header + pad, std::max (cb.getWidth() - 2 * pad, 0),
             std::max (std::max (cb.getHeight() - header, 0) - 2 * pad, 0) };
}

juce::Rectangle<int> EditorBase::getLogoBounds() const
{
    if (artSet.panel != nullptr && artSet.layout.hasRect ("logo"))
        return getLayoutBounds ("logo", {});

    const auto s = getContentScale();
    const auto cb = getContentBounds();
    // A square of 24 units, 12 from the right edge and centred in the 30-unit header.
    return { cb.getX() + juce::roundToInt (s * (float) (designWidth - 12 - 24)), cb.getY() + juce::roundToInt (s * 3.0f),
             juce::roundToInt (s * 24.0f), juce::roundToInt (s * 24.0f) };
}

void EditorBase::paintBackdrop (juce::Graphics& g)
{
    const auto* backdrop = artSet.find ("backdrop");

    if (backdrop == nullptr)
        return;

    const auto& image = backdrop->getImage (artSet.displayScale (g));

    if (! image.isValid())
        return;

    g.setTiledImageFill (image, 0, 0, 1.0f);
    g.fillAll();

    const auto b = getLocalBounds().toFloat();
    const auto cb = getContentBounds().toFloat();
    // Half diagonals, the distances from the centre to the corners of the content and of the
    // window.
    const auto rc = std::hypot (cb.getWidth(), cb.getHeight()) * 0.5f;
    const auto rb = std::hypot (b.getWidth(), b.getHeight()) * 0.5f;

    // The content nearly fills the window, so there is no surround worth darkening.
    if (rc * 1.02f >= rb)
        return;

    const auto centre = b.getCentre();
    juce::ColourGradient vignette (juce::Colours::transparentBlack, centre,
                                   juce::Colour (0x4d000000), centre.translated (rb, 0.0f), true);
    // Keeps the gradient clear as far as the content's corners and darkens only beyond them: radii
    // of 400 and 500 put this stop at 0.8. The limits keep it strictly between the two end
    // colours.
    vignette.addColour (juce::jlimit (0.001, 0.999, (double) (rc / rb)), juce::Colours::transparentBlack);
    g.setGradientFill (vignette);
    g.fillAll();
}

void EditorBase::paint (juce::Graphics& g)
{
    // The component is declared opaque, so every pixel has to be covered before anything else is
    // drawn.
    g.fillAll (Palette::background);
    const auto cb = getContentBounds();

    if (artSet.panel != nullptr)
    {
        const auto d = artSet.displayScale (g);
        paintBackdrop (g);

        if (cb.getWidth() > 0 && cb.getHeight() > 0)
        {
            artSet.panel->draw (g, cb.toFloat(), d, juce::RectanglePlacement::stretchToFit);

            // Drawn after the panel and over the same area, so the lettering lies on top of it.
            if (artSet.lettering != nullptr)
                artSet.lettering->draw (g, cb.toFloat(), d, juce::RectanglePlacement::stretchToFit);
        }

        // With a panel picture the name, version and header line are not drawn.
        return;
    }

    const auto s = getContentScale();
    const auto header = juce::jlimit (0, std::max (0, cb.getHeight()), juce::roundToInt (s * 30.0f));
    const auto pad = juce::roundToInt (s * 12.0f);
    auto textArea = juce::Rectangle<int> (cb.getX() + pad, cb.getY(), std::max (cb.getWidth() - 2 * pad, 0), header);

    g.setColour (Palette::text);
    g.setFont (boldFont (s * 16.0f));
    g.drawText (KitSettings::productName(), textArea, juce::Justification::centredLeft, true);

    if (logoBadge.isVisible())
    {
        // Ends the version text 6 units before the badge. The left edge moves back first if the
        // badge lies further left, so the width can't become negative.
        const auto right = logoBadge.getX() - juce::roundToInt (s * 6.0f);
        textArea = textArea.withLeft (std::min (textArea.getX(), right)).withRight (right);
    }

    g.setColour (Palette::textDim);
    g.setFont (plainFont (s * 12.0f));
    g.drawText ("v" + KitSettings::productVersion(), textArea, juce::Justification::centredRight, true);

    g.setColour (Palette::line);
    g.fillRect (textArea.getX(), cb.getY() + header, textArea.getWidth(), 1);
}

void EditorBase::resized()
{
    // Set before any child is placed, because displayScale multiplies by it whenever art is drawn.
    artSet.scale = getContentScale();

    if (aboutPanel != nullptr)
        aboutPanel->setBounds (getLocalBounds());

    if (artSet.find ("logo") != nullptr)
    {
        logoBadge.setVisible (true);
        logoBadge.setBounds (getLogoBounds());
    }
    else
    {
        logoBadge.setVisible (false);
    }

    // Comes last, when the scale and the badge are already up to date for the subclass.
    layoutContent (getContentArea());
}

int EditorBase::getControlParameterIndex (juce::Component& component)
{
    if (processor.wrapperType != juce::AudioProcessor::wrapperType_AAX)
        return -1;

    // Walks up from the component, so a button inside a ButtonGroup reports the index stored on
    // the group. The nearest property wins, and the editor itself is not searched.
    for (auto* c = &component; c != nullptr && c != this; c = c->getParentComponent())
        if (const auto* value = c->getProperties().getVarPointer (Properties::controlParameterIndex))
            return (int) *value;

    return -1;
}

void EditorBase::showAbout()
{
    // Made on first use and kept, so opening it again only shows the same panel.
    if (aboutPanel == nullptr)
    {
        aboutPanel = std::make_unique<AboutPanel>();
        addAndMakeVisible (*aboutPanel);
    }

    aboutPanel->setBounds (getLocalBounds());
    aboutPanel->setVisible (true);
    // Passing true also asks for keyboard focus.
    aboutPanel->toFront (true);
}

void EditorBase::releaseArt()
{
    // The store is shared by editors with the same resource table, so their pictures are dropped
    // too and decode again when next drawn.
    if (artSet.store != nullptr)
        artSet.store->releaseDecoded();

    // Called after the images are gone, so a subclass can renew whatever it derived from them
    // before the repaint.
    artReloaded();

    if (isShowing())
        repaint();
}

// Does nothing by default; a subclass places its children in the given area, which is in editor
// pixels.
void EditorBase::layoutContent (juce::Rectangle<int>) {}
void EditorBase::artReloaded() {}
} // namespace zell
