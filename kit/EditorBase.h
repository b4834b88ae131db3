// The kit's plug-in editor base: shared art, one uniform content scale, default size, backdrop,
// the maker's logo badge with its about panel, and the host's control-to-parameter answer.
#pragma once

#include "kit/ArtStoreCache.h"
#include "kit/ArtSet.h"
#include "kit/LookAndFeel.h"
#include "kit/VBlankStandIn.h"
#include <juce_audio_processors/juce_audio_processors.h>
#include <memory>

namespace zell
{
class EditorBase : public juce::AudioProcessorEditor
{
public:
    /** The maker's logo; clicking it opens the about panel. */
    class LogoBadge : public juce::Button
    {
    public:
        explicit LogoBadge (const juce::String& name);
        void paintButton (juce::Graphics&, bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown) override;

        const ArtSet* art = nullptr;
        /** Where the art goes; an empty area means the whole badge. */
        juce::Rectangle<float> artArea;

    private:
        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (LogoBadge)
    };

    /** A plain panel over the whole editor naming the product, its version and the maker. */
    class AboutPanel : public juce::Component
    {
    public:
        AboutPanel();
        ~AboutPanel() override;
        void paint (juce::Graphics&) override;
        void resized() override;

        /** Height of the centred column of rows. */
        static constexpr int columnHeight = 166;

    private:
        zell::LookAndFeel lookAndFeel;
        juce::Label titleLabel, versionLabel, creditLabel;
        juce::TextButton linkButton, closeButton;

        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (AboutPanel)
    };

    EditorBase (juce::AudioProcessor&, const ArtSource& source, int designWidth, int designHeight);
    EditorBase (juce::AudioProcessor&, int designWidth, int designHeight);
    ~EditorBase() override;

    /** Resizable by host and corner, limits from the design size to 6000 x 6000, initial size a share
        of the screen; the subclass calls this at the end of its constructor. */
    void applyDefaultSize();

    /** Initial size factor (1 to 1.5) for the displays of juce::Desktop. */
    static float defaultScale (int designWidth, int designHeight);
    /** The same rule for given display user areas (empty ones are skipped). */
    static float defaultScaleForAreas (int designWidth, int designHeight,
                                       const juce::Array<juce::Rectangle<int>>& userAreas);

    juce::Rectangle<int> getContentBounds() const;
    float getContentScale() const;
    juce::Rectangle<int> getLayoutBounds (const juce::String& name, juce::Rectangle<float> defaultRect) const;
    juce::Rectangle<int> getContentArea() const;
    juce::Rectangle<int> getLogoBounds() const;

    void paintBackdrop (juce::Graphics&);
    void showAbout();
    void releaseArt();

    void paint (juce::Graphics&) override;
    void resized() override;
    int getControlParameterIndex (juce::Component&) override;

    /** Hook: lay the editor's own components out inside the content area. */
    virtual void layoutContent (juce::Rectangle<int> contentArea);
    /** Hook: the decoded art was dropped (it is decoded again when next drawn). */
    virtual void artReloaded();

    /** Pure rule of getContentBounds, for any bounds and design size. */
    static juce::Rectangle<int> contentBoundsFor (juce::Rectangle<int> bounds, int designWidth, int designHeight);

    AboutPanel* getAboutPanel() const noexcept { return aboutPanel.get(); }
    LogoBadge& getLogoBadge() noexcept { return logoBadge; }

protected:
    std::unique_ptr<AboutPanel> aboutPanel;
    std::shared_ptr<ArtStoreCache> artCache;

public:
    ArtSet artSet;

protected:
    LogoBadge logoBadge;
    zell::LookAndFeel lookAndFeel;
    int designWidth = 0, designHeight = 0;

private:
#if JUCE_WINDOWS
    // The Windows peer shows repaints only on a vertical blank, which some systems never report.
    VBlankStandIn vblankStandIn { *this };
#endif

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (EditorBase)
};
} // namespace zell
