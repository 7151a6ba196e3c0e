/*
 * Shows a small panel in the patcher frame where the user types a name, and passes the text and
 * the outcome to a saver object by message. activate(true) opens the editing phase; Return, Escape
 * or loss of focus ends it through activate(false), which shows a result for a while and then
 * fades out. The saver is given up exactly once, with a cleanup message, when the panel fades, is
 * destroyed or gets a different saver. The flags returnPressed and cancelled tell the outcomes
 * apart and stop the phase from ending twice.
 */
#include "patcherframe/SaveByNameComponent.h"

#include "patcherframe/PatcherFrameComponent.h"
#include "uikit/theme.h"
#include "zel/external.h"
#include "zel/host/symbols.h"
#include "zel/object.h"
#include "zel/object_method.h"
#include "zel/symbol.h"
#include "zel/sysmem.h"

namespace {

constexpr float kFontHeight = 14.0f;

juce::String tr(const char *text) { return juce::String::fromUTF8(str_tr(text)); }

}  // namespace

SaveByNameComponent::SaveByNameComponent(PatcherFrameComponent &f)
    : frame(f), field(false), browserLink(tr("View in Browser")) {
  field.setHasClearButton(true);
  field.setHasMagnifyingGlass(false);
  field.getEditor().addListener(this);
  browserLink.setFont(zel::uikit::interfaceFont(kFontHeight, juce::Font::bold), false,
                      juce::Justification::centredLeft);
  browserLink.setColour(juce::HyperlinkButton::textColourId, zel::uikit::themeColour("favicolor"));
  browserLink.addListener(this);
  addAndMakeVisible(field);
  addChildComponent(browserLink);
  // Listening to nested children as well lets the enter and exit handlers follow the mouse over
  // the field and the link.
  addMouseListener(this, true);
}

SaveByNameComponent::~SaveByNameComponent() {
  stopTimer();
  stopListeningToFrame();
  removeMouseListener(this);
  field.getEditor().removeListener(this);
  browserLink.removeListener(this);
  if (saver) {
    t_object *s = saver;
    // Cleared before the message goes out, so that anything called back during cleanup finds no
    // saver to use.
    saver = nullptr;
    object_method(s, ps_cleanup);
  }
}

// The flag pairs each registration with one removal, however often activate() runs.
void SaveByNameComponent::stopListeningToFrame() {
  if (!listeningToFrame_) return;
  frame.removeComponentListener(this);
  listeningToFrame_ = false;
}

void SaveByNameComponent::send(const char *message, void *arg) {
  if (saver) object_method(saver, gensym(message), arg);
}

const char *SaveByNameComponent::ask(const char *message) const {
  if (!saver) return nullptr;
  return static_cast<const char *>(object_method(saver, gensym(message)));
}

// Setting the same saver again sends no cleanup, but still resets count to 1.
void SaveByNameComponent::setSaver(t_object *s) {
  // The old saver frees itself only on "cleanup": a replaced one must hear it.
  if (saver && saver != s) {
    t_object *old = saver;
    saver = nullptr;
    object_method(old, ps_cleanup);
  }
  saver = s;
  count = 1;
}

//==============================================================================
void SaveByNameComponent::activate(bool start) {
  stopTimer();
  juce::TextEditor &editor = field.getEditor();
  if (start) {
    // The panel may be reopened while still fading, so the animation is stopped and full opacity
    // restored.
    juce::Desktop::getInstance().getAnimator().cancelAnimation(this, false);
    setAlpha(1.0f);
    frame.addAndMakeVisible(this);
    toFront(false);
    using zel::uikit::themeColour;
    field.setBackgroundColour(themeColour("toolbar_searchbar_background"));
    field.setTextColour(themeColour("toolbar_searchbar_text"));
    field.setHighlightBackgroundColour(themeColour("toolbar_searchbar_hilite"));
    char *text = nullptr;
    if (saver) object_method(saver, ps_gettext, &text);
    editor.setText(text ? juce::String::fromUTF8(text) : juce::String(), false);
    // The saver hands over the text buffer, which is released here once the editor has its own
    // copy.
    sysmem_freeptr(text);
    field.updateClearButton();
    layout();
    field.setVisible(true);
    browserLink.setVisible(false);
    // Called explicitly because resized() places only visible children, and the field may have
    // been hidden when layout() set the bounds.
    resized();
    editor.setHighlightedRegion({0, editor.getTotalNumChars()});
    finished = returnPressed = cancelled = fadeWhenMouseLeaves = false;
    if (editor.isShowing()) editor.grabKeyboardFocus();
    if (!listeningToFrame_) {
      frame.addComponentListener(this);
      listeningToFrame_ = true;
    }
    repaint();
    return;
  }
  stopListeningToFrame();
  // Hiding a focused field makes it lose focus, which calls textEditorFocusLost() again. Callers
  // therefore set returnPressed or cancelled before activate(false), and that second call stops at
  // its guard.
  field.setVisible(false);
  startTimer(cancelled ? cancelledMs : savedMs);
  finished = true;
  if (count > 1 && !cancelled) {
    browserLink.setVisible(true);
    resized();
  }
  repaint();
  send("disappeartime", (void *)(t_ptr_int)juce::Time::currentTimeMillis());
}

// Places the panel just right of the command's toolbar item, along the frame's bottom edge. If it
// would run past the right side it is moved left: with a width of 300 in a frame 800 wide, x 600
// becomes 500. Without a saver, command or item the bounds stay as they are.
void SaveByNameComponent::layout() {
  if (!saver) return;
  t_symbol *cmd = nullptr;
  object_method(saver, ps_getcmd, &cmd);
  juce::Component *item = cmd ? frame.getToolbarItemForCommand(cmd) : nullptr;
  if (!item) return;
  const juce::Rectangle<int> is = item->getScreenBounds();
  const juce::Point<int> screen(is.getRight(), frame.getScreenY() + frame.getHeight() - is.getHeight());
  const juce::Point<int> p = frame.getLocalPoint(nullptr, screen);
  int x = p.x;
  if (x + width > frame.getWidth()) x = frame.getWidth() - width;
  setBounds(x, p.y, width, is.getHeight());
}

juce::String SaveByNameComponent::textForPhase() const {
  const char *text = nullptr;
  if (!finished)
    text = ask("savebynamedescriptionstring");
  else if (cancelled)
    return tr("Save cancelled");
  else
    text = ask("savebynamesuccessstring");
  return text ? juce::String::fromUTF8(text) : juce::String();
}

//==============================================================================
void SaveByNameComponent::fadeOutAndForget() {
  juce::Desktop::getInstance().getAnimator().fadeOut(this, fadeMs);
  if (!saver) return;
  t_object *s = saver;
  saver = nullptr;
  object_method(s, ps_cleanup);
}

void SaveByNameComponent::timerCallback() {
  stopTimer();
  // Under the mouse the panel stays, and the fade is left to mouseExit().
  if (mouseInside) {
    fadeWhenMouseLeaves = true;
    return;
  }
  fadeOutAndForget();
}

void SaveByNameComponent::mouseEnter(const juce::MouseEvent &) { mouseInside = true; }

void SaveByNameComponent::mouseExit(const juce::MouseEvent &e) {
  // Onto a child is not leaving.
  if (getLocalBounds().contains(e.getEventRelativeTo(this).getPosition())) return;
  mouseInside = false;
  if (fadeWhenMouseLeaves) fadeOutAndForget();
}

void SaveByNameComponent::buttonClicked(juce::Button *b) {
  if (b != &browserLink) return;
  // Must come before the fade, which drops the saver and would leave nobody to receive the
  // message.
  send("editclicked");
  fadeOutAndForget();
}

void SaveByNameComponent::textEditorReturnKeyPressed(juce::TextEditor &e) {
  // The local string keeps the UTF-8 pointer valid for the length of the send.
  const juce::String text = e.getText();
  send("savebynamereturnkey", (void *)text.toRawUTF8());
  returnPressed = true;
  activate(false);
}

// Also serves Escape. The saver gets the text before the guard is checked, so it hears this
// message even after Return, when hiding the field takes the focus away.
void SaveByNameComponent::textEditorFocusLost(juce::TextEditor &e) {
  const juce::String text = e.getText();
  send("savebynamefocuslost", (void *)text.toRawUTF8());
  if (returnPressed || cancelled) return;
  cancelled = true;
  activate(false);
}

void SaveByNameComponent::textEditorEscapeKeyPressed(juce::TextEditor &e) { textEditorFocusLost(e); }

// The panel is anchored to the frame's bottom edge and a toolbar item, so it is placed again
// whenever the frame moves or changes size.
void SaveByNameComponent::componentMovedOrResized(juce::Component &, bool, bool) { layout(); }

//==============================================================================
void SaveByNameComponent::resized() {
  const int w = getWidth(), h = getHeight();
  textX = 18;
  // At 300 by 40 the field starts at x 100 and is 182 wide and 28 high, leaving 18 pixels free on
  // the right.
  if (field.isVisible()) field.setBounds(w / 3, 6, w - w / 3 - 18, h - 12);
  if (browserLink.isVisible()) {
    browserLink.setBounds(w / 3 + 50, 6, w - w / 3 - 18, h - 12);
    // The width set above is provisional; the link is then fitted to its text, so only the text
    // reacts to clicks.
    browserLink.changeWidthToFitText();
  }
}

void SaveByNameComponent::paint(juce::Graphics &g) {
  g.fillAll(zel::uikit::themeColour("toolbar_overlay_background"));
  g.setColour(zel::uikit::themeColour("zelwindow_posttext"));
  g.setFont(zel::uikit::interfaceFont(kFontHeight));
  // The text has x 18 to 118 to itself, and a longer one is cut with an ellipsis.
  g.drawText(textForPhase(), textX, 0, 100, getHeight(), juce::Justification::centredLeft, true);
}
