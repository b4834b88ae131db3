// Radio buttons for a choice parameter.
#include "kit/ButtonGroup.h"
#include "kit/Properties.h"
#include <atomic>

namespace zell
{
namespace
{
// Shows a choice parameter as a set of buttons of which one is on. The constructor makes a button
// per value string, and a ParameterAttachment links both directions: a click writes the button's
// index to the parameter, and a parameter change sets the toggle states without notifying. The
// counter gives each group in the process its own radio id. Without a matching parameter the group
// stays empty.
std::atomic<int> nextRadioGroupId { ButtonGroup::firstRadioGroupId };
} // namespace

ButtonGroup::ButtonGroup (juce::AudioProcessorValueTreeState& state, const juce::String& parameterID,
                          const juce::String& name)
{
    setTitle (name);
    setDescription (name);
    setFocusContainerType (juce::Component::FocusContainerType::focusContainer);

    parameter = state.getParameter (parameterID);

    if (parameter == nullptr)
        return;

    // EditorBase::getControlParameterIndex finds this property when asked about the group or one
    // of its buttons.
    if (parameter->getParameterIndex() >= 0)
        getProperties().set (Properties::controlParameterIndex, parameter->getParameterIndex());

    const auto choices = parameter->getAllValueStrings();
    radioId = nextRadioGroupId.fetch_add (1);

    for (int i = 0; i < choices.size(); ++i)
    {
        auto* button = buttons.add (new ArtButton (choices[i]));
        button->setButtonText (choices[i]);
        button->setTitle (choices[i]);
        button->setDescription (name + ": " + choices[i]);
        button->setClickingTogglesState (true);
        button->setRadioGroupId (radioId, juce::dontSendNotification);

        // Marks the sides that touch a neighbour: of three buttons the first connects on the
        // right, the middle on both sides and the last on the left.
        int edges = 0;
        if (i < choices.size() - 1)
            edges |= juce::Button::ConnectedOnRight;
        if (i > 0)
            edges |= juce::Button::ConnectedOnLeft;
        button->setConnectedEdges (edges);

        // Only a button that is now on writes its value, so one being switched off can't overwrite
        // the choice.
        button->onClick = [this, i] {
            if (attachment != nullptr && buttons[i]->getToggleState())
                attachment->setValueAsCompleteGesture ((float) i);
        };

        addAndMakeVisible (button);
    }

    // The value arrives unnormalised, as a choice index: 2.0 turns on the third button. Not
    // notifying keeps this update from being sent back as a new edit.
    attachment = std::make_unique<juce::ParameterAttachment> (
        *parameter,
        [this] (float value) {
            for (int i = 0; i < buttons.size(); ++i)
                buttons[i]->setToggleState (juce::roundToInt (value) == i, juce::dontSendNotification);
        },
        state.undoManager);
    // Needs the buttons in place, since it runs the callback above to show the current value.
    attachment->sendInitialUpdate();
}

ButtonGroup::~ButtonGroup()
{
    // The attachment goes first, because its callback uses the buttons.
    attachment.reset();

    for (int i = buttons.size(); --i >= 0;)
        buttons.remove (i);
}

void ButtonGroup::setVertical (bool shouldBeVertical)
{
    vertical = shouldBeVertical;
    resized();
}

void ButtonGroup::setArt (const ArtSet* art)
{
    for (auto* button : buttons)
    {
        button->art = art;
        button->repaint();
    }
}

void ButtonGroup::setHelpText (const juce::String& help)
{
    juce::Component::setHelpText (help);

    for (auto* button : buttons)
        button->setHelpText (help);
}

void ButtonGroup::resized()
{
    const auto n = buttons.size();

    if (n == 0)
        return;

    auto r = getLocalBounds();
    // A group taller than it is wide becomes a column even when setVertical was not called.
    const auto column = vertical || r.getWidth() < r.getHeight();

    for (int i = 0; i < n; ++i)
    {
        // Divides what is left by the buttons still to place, so no pixel is lost: 100 pixels for
        // three buttons gives 33, 33 and 34.
        const auto size = (column ? r.getHeight() : r.getWidth()) / (n - i);
        buttons[i]->setBounds (column ? r.removeFromTop (size) : r.removeFromLeft (size));
    }
}
} // namespace zell
