// The about panel: product, version and maker, a link to the maker's site and a close button.
#include "kit/EditorBase.h"
#include "kit/Fonts.h"
#include "kit/KitSettings.h"
#include "kit/Palette.h"

namespace zell
{
// Builds a centred column of three labels and two buttons, with its product and maker texts taken
// from KitSettings. The constructor sets texts, colours and click handlers once, resized places
// the children for the current bounds, and paint draws only the background and a thin bar along
// the top. Closing hides the panel without destroying it, so it can be shown again.
EditorBase::AboutPanel::AboutPanel()
{
    setLookAndFeel (&lookAndFeel);
    setOpaque (true);

    titleLabel.setText (KitSettings::productName(), juce::dontSendNotification);
    titleLabel.setFont (boldFont (26.0f));
    titleLabel.setColour (juce::Label::textColourId, Palette::text);

    versionLabel.setText ("Version " + KitSettings::productVersion(), juce::dontSendNotification);
    versionLabel.setFont (plainFont (13.0f));
    versionLabel.setColour (juce::Label::textColourId, Palette::textDim);

    creditLabel.setText ("Free, from " + KitSettings::makerName() + ".", juce::dontSendNotification);
    creditLabel.setFont (plainFont (14.0f));
    creditLabel.setColour (juce::Label::textColourId, Palette::textDim);

    for (auto* label : { &titleLabel, &versionLabel, &creditLabel })
    {
        label->setJustificationType (juce::Justification::centred);
        addAndMakeVisible (*label);
    }

    linkButton.setButtonText (KitSettings::makerDomain());
    linkButton.setTitle ("Open " + KitSettings::makerDomain());
    linkButton.onClick = [] { KitSettings::makerAddress().launchInDefaultBrowser(); };

    closeButton.setButtonText ("Close");
    closeButton.onClick = [this] { setVisible (false); };

    addAndMakeVisible (linkButton);
    addAndMakeVisible (closeButton);
}

EditorBase::AboutPanel::~AboutPanel()
{
    // Detaches the look-and-feel first, since JUCE asserts if one is destroyed while components
    // still refer to it.
    setLookAndFeel (nullptr);
}

void EditorBase::AboutPanel::paint (juce::Graphics& g)
{
    // Covers the whole area, as setOpaque (true) promises JUCE.
    g.fillAll (Palette::background);
    g.setColour (Palette::accentDark);
    g.fillRect (0, 0, getWidth(), std::min (3, getHeight()));
}

void EditorBase::AboutPanel::resized()
{
    // Leaves 12 pixels at each side up to a width of 300: a 200 pixel panel gets a 176 pixel
    // column, and one under 24 gets 0 rather than a negative width.
    const auto columnWidth = std::max (0, std::min (getWidth() - 24, 300));
    const auto x = (getWidth() - columnWidth) / 2;
    // The last row ends 166 pixels below top, so columnHeight has to change along with the rows.
    const auto top = (getHeight() - columnHeight) / 2;

    titleLabel.setBounds (x, top, columnWidth, 38);
    versionLabel.setBounds (x, top + 38, columnWidth, 28);
    creditLabel.setBounds (x, top + 66, columnWidth, 28);
    linkButton.setBounds (x, top + 106, columnWidth, 28);
    closeButton.setBounds (x, top + 138, columnWidth, 28);
}
} // namespace zell
