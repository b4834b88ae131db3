// The scene's dial as users handle it: the round hit area, Shift for fine drags, the keys, the
// focus outline, and the typed entry a right-click opens.
#include "editor/TessockEditor.h"

#include "kit/Fonts.h"
#include "kit/Palette.h"

namespace tessock::editor
{
namespace
{
const juce::Colour paper (0xffe5d5b7), ink (0xff2b1d12), refusedInk (0xffa3261b);
} // namespace

TessockEditor::RoundDial::RoundDial()
{
    // Ctrl (or Alt) would switch JUCE's velocity mode, which users do not find; Shift drags finely.
    setVelocityModeParameters (1.0, 1, 0.0, false);
    setWantsKeyboardFocus (true);
}

bool TessockEditor::RoundDial::hitTest (int x, int y)
{
    const auto b = getLocalBounds().toFloat().reduced (outlineMargin);
    if (b.getWidth() <= 0.0f || b.getHeight() <= 0.0f)
        return false;

    const float u = ((float) x + 0.5f - b.getCentreX()) / (b.getWidth() / 2.0f);
    const float v = ((float) y + 0.5f - b.getCentreY()) / (b.getHeight() / 2.0f);
    return u * u + v * v <= 1.0f;
}

void TessockEditor::RoundDial::setOutlineMargin (float pixels)
{
    outlineMargin = juce::jmax (0.0f, pixels);
}

void TessockEditor::RoundDial::paint (juce::Graphics& g)
{
    juce::Slider::paint (g);
    if (! showsFocusOutline())
        return;

    // A warm ring just outside the knob body, over a dark one so it reads on any part of the box.
    const float t = juce::jmax (1.5f, outlineMargin * 0.45f);
    const auto ring = getLocalBounds().toFloat().reduced (t * 0.5f + 0.5f);
    g.setColour (ink.withAlpha (0.55f));
    g.drawEllipse (ring, t + 1.5f);
    g.setColour (zell::Palette::accent);
    g.drawEllipse (ring, t);
}

void TessockEditor::RoundDial::mouseEnter (const juce::MouseEvent& e)
{
    pointerOver = true;
    juce::Slider::mouseEnter (e);
}

void TessockEditor::RoundDial::mouseExit (const juce::MouseEvent& e)
{
    pointerOver = false;
    juce::Slider::mouseExit (e);
}

void TessockEditor::RoundDial::mouseDown (const juce::MouseEvent& e)
{
    showOutline (false);
    if (e.mods.isPopupMenu())
    {
        if (onTypeRequest)
            onTypeRequest();
        return;
    }

    dragged = true;
    lastDragPosition = fineDragPosition = e.position;
    juce::Slider::mouseDown (e);
}

void TessockEditor::RoundDial::mouseDrag (const juce::MouseEvent& e)
{
    if (! dragged)
        return;

    // The slider drags from where the button went down; it is handed a position that has moved
    // a tenth as far while Shift is held, so Shift can be pressed or let go mid-drag.
    const float share = e.mods.isShiftDown() ? (float) fineDragShare : 1.0f;
    fineDragPosition += (e.position - lastDragPosition) * share;
    lastDragPosition = e.position;
    juce::Slider::mouseDrag (e.withNewPosition (fineDragPosition));
}

void TessockEditor::RoundDial::mouseUp (const juce::MouseEvent& e)
{
    if (! dragged)
        return;
    dragged = false;
    juce::Slider::mouseUp (e.withNewPosition (fineDragPosition));
}

bool TessockEditor::RoundDial::keyPressed (const juce::KeyPress& key)
{
    const auto mods = key.getModifiers();
    if (mods.isCommandDown() || mods.isCtrlDown() || mods.isAltDown())
        return false;

    if (key.isKeyCode (juce::KeyPress::returnKey))
    {
        showOutline (true);
        if (onTypeRequest)
            onTypeRequest();
        return true;
    }

    const double step = mods.isShiftDown() ? 0.1 : 1.0;
    const int code = key.getKeyCode();
    double target = getValue();
    if (code == juce::KeyPress::upKey || code == juce::KeyPress::rightKey)
        target += step;
    else if (code == juce::KeyPress::downKey || code == juce::KeyPress::leftKey)
        target -= step;
    else if (code == juce::KeyPress::pageUpKey)
        target += 10.0;
    else if (code == juce::KeyPress::pageDownKey)
        target -= 10.0;
    else if (code == juce::KeyPress::homeKey)
        target = getMinimum();
    else if (code == juce::KeyPress::endKey)
        target = getMaximum();
    else
        return false;

    showOutline (true);
    setValueAsGesture (juce::jlimit (getMinimum(), getMaximum(), target));
    if (onKeyStep)
        onKeyStep();
    return true;
}

void TessockEditor::RoundDial::setValueAsGesture (double newValue)
{
    if (onGesture)
        onGesture (true);
    setValue (newValue, juce::sendNotificationSync);
    if (onGesture)
        onGesture (false);
}

void TessockEditor::RoundDial::focusGained (FocusChangeType cause)
{
    showOutline (cause != focusChangedByMouseClick);
}

void TessockEditor::RoundDial::focusLost (FocusChangeType)
{
    showOutline (false);
}

void TessockEditor::RoundDial::showOutline (bool shown)
{
    if (shown == outlineShown)
        return;
    outlineShown = shown;
    repaint();
}

//==============================================================================
TessockEditor::ValueEntry::ValueEntry()
{
    setTitle ("Squeeze value");
    setDescription ("Type a Squeeze value from 0 to 100 and press Return.");
    setJustification (juce::Justification::centred);
    setInputRestrictions (6, "0123456789.,");
    setSelectAllWhenFocused (true);
    setColour (juce::TextEditor::backgroundColourId, paper);
    setColour (juce::TextEditor::outlineColourId, ink);
    setColour (juce::TextEditor::focusedOutlineColourId, zell::Palette::accent);
    setColour (juce::TextEditor::highlightColourId, zell::Palette::accent.withAlpha (0.35f));
    setColour (juce::TextEditor::highlightedTextColourId, ink);
    setColour (juce::CaretComponent::caretColourId, ink);
    setRefused (false);
}

void TessockEditor::ValueEntry::setRefused (bool isRefused)
{
    refused = isRefused;
    setColour (juce::TextEditor::textColourId, refused ? refusedInk : ink);
    setColour (juce::TextEditor::focusedOutlineColourId, refused ? refusedInk : zell::Palette::accent);
    applyColourToAllText (refused ? refusedInk : ink);
    repaint();
}

std::optional<float> TessockEditor::parseTypedValue (const juce::String& typed)
{
    const auto text = typed.trim().replaceCharacter (',', '.');
    // Digits with at most one point, and at least one digit: nothing else is a value.
    if (text.isEmpty() || ! text.containsOnly ("0123456789.") || text.indexOfChar ('.') != text.lastIndexOfChar ('.')
        || ! text.containsAnyOf ("0123456789"))
        return std::nullopt;

    const double value = text.getDoubleValue();
    if (! (value >= 0.0 && value <= 100.0))
        return std::nullopt;
    return (float) value;
}

void TessockEditor::openValueEntry()
{
    if (! sceneArt)
        return;
    entryFromKeys = dial.showsFocusOutline();
    if (entryField == nullptr)
    {
        entryField = std::make_unique<ValueEntry>();
        entryField->onReturnKey = [this] { closeValueEntry (true); };
        entryField->onEscapeKey = [this] { closeValueEntry (false); };
        // Left for elsewhere: a good value is taken, anything else dropped.
        entryField->onFocusLost = [this] {
            closeValueEntry (entryField != nullptr && parseTypedValue (entryField->getText()).has_value());
        };
        entryField->onTextChange = [this] { entryField->setRefused (false); };
        addChildComponent (*entryField);
    }

    // Over the tag's paper, a little larger so the typed digits have room.
    const auto t = designTransform();
    const float s = getContentScale();
    const auto body = scene.valueTag().shape().body;
    entryField->setBounds (body.withSizeKeepingCentre (body.getWidth() + 6.0f, body.getHeight() + 4.0f)
                               .transformedBy (t)
                               .getSmallestIntegerContainer());
    entryField->setFont (zell::plainFont (15.0f * s));
    entryField->setIndents (juce::roundToInt (3.0f * s), 0);
    entryField->setRefused (false);
    entryField->setText (ValueTag::textFor ((float) dial.getValue()), false);
    entryField->setVisible (true);
    entryField->toFront (false);
    if (entryField->isShowing())
        entryField->grabKeyboardFocus();
    entryField->selectAll();
}

void TessockEditor::closeValueEntry (bool takeValue)
{
    if (entryField == nullptr || ! entryField->isVisible())
        return;

    if (takeValue)
    {
        const auto value = parseTypedValue (entryField->getText());
        if (! value.has_value())
        {
            // Refused: the value stays as it was, and the text stays to be mended.
            entryField->setRefused (true);
            entryField->selectAll();
            return;
        }
        dial.setValueAsGesture (*value);
        scene.showValueBriefly();
    }

    // Hidden now and let go of on the next tick: this may run inside the entry's own callback.
    const bool hadFocus = entryField->hasKeyboardFocus (true);
    entryField->setVisible (false);
    if (hadFocus && dial.isShowing())
    {
        dial.grabKeyboardFocus();
        if (! entryFromKeys)
            dial.hideFocusOutline();
    }
}

} // namespace tessock::editor
