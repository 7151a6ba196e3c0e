/*
 * Runs the in-place text editing of a patcher box: a component that draws the box's text field
 * while idle and puts a text editor over it during an edit. A key press passes through the
 * completion popup, the box's filter and the test for keys that end the edit before the editor
 * itself handles it. The editor then reports to the component, which compares text and selection
 * with the last values it saw and passes on real differences. The first difference marks the edit
 * as changed, and endEdit uses that mark to choose between entering the text and merely closing.
 * Many calls here can destroy the editor, the component or the box, so code that continues
 * afterwards tests a safe pointer or works from locals.
 */
#include "patcherview/TextfieldComponent.h"

#include "zel/host/jgraphics.h"
#include "patcheredit/jpatchercontroller_text.h"
#include "patcherview/BoxComponent.h"
#include "patcherview/PatcherComponent.h"
#include "zel/eventcontext.h"
#include "zel/host/symbols.h"
#include "zel/jbox.h"
#include "zel/jcolor.h"
#include "zel/jgraphics.h"
#include "zel/jgraphics_color.h"
#include "zel/jpatcher.h"
#include "zel/jpatcher_names.h"
#include "zel/jpatchercontroller.h"
#include "zel/object.h"
#include "zel/object_attr.h"
#include "zel/object_method.h"
#include "zel/patcherview.h"
#include "zel/symbol.h"
#include "zel/textfield.h"
#include "zel/typedmess.h"

namespace {

// Falls back to the box itself when it holds no object, so callers can query the result without a
// null test of their own.
t_object *heldObject(t_object *box) {
  t_object *o = jbox_get_object(box);
  return o ? o : box;
}

// A preference of the application object; 0 without one.
long preference(t_symbol *name) {
  t_object *zel = ps_zel->s_thing;
  return zel && object_attr_get(zel, name) ? (long)object_attr_getlong(zel, name) : 0;
}

// Components are clamped to 0..1 and then cut, not rounded, to a byte: 0.5 gives 127 and 1.7 gives
// 255.
juce::Colour byteColour(const t_jrgba &c) {
  auto byte = [](double v) { return (juce::uint8)(juce::jlimit(0.0, 1.0, v) * 255); };
  return juce::Colour(byte(c.red), byte(c.green), byte(c.blue), byte(c.alpha));
}

// The object's colour method when it has one, else the attribute.
t_jrgba objectColour(t_object *o, t_symbol *methodName, t_symbol *attr, t_jrgba fallback) {
  // The colour starts as the fallback, so a method that writes nothing, or an attribute that does
  // not give exactly four values, leaves the fallback in place.
  t_jrgba c = fallback;
  if (o && zgetfn(o, methodName)) {
    object_method(o, methodName, &c);
    return c;
  }
  double d[4];
  if (attr && o && object_attr_getdouble_array(o, attr, 4, d) == 4) c = t_jrgba{d[0], d[1], d[2], d[3]};
  return c;
}

// Bit 2 (right) wins over 4 (centred) and bit 16 (bottom) over 32 (centred); with none set the
// text goes left and top. For example 36 = 4 + 32 centres both ways, and 6 = 2 + 4 is right and
// top.
juce::Justification editorJustification(long bits) {
  int flags = (bits & 2) ? juce::Justification::right : (bits & 4) ? juce::Justification::horizontallyCentred
                                                                    : juce::Justification::left;
  flags |= (bits & 16) ? juce::Justification::bottom : (bits & 32) ? juce::Justification::verticallyCentred
                                                                   : juce::Justification::top;
  return juce::Justification(flags);
}

bool isLetterOrDigit(juce::juce_wchar c) { return juce::CharacterFunctions::isLetterOrDigit(c); }

// The canvas that holds the edit box: the outermost one above the box.
PatcherComponent &outermost(BoxComponent *box) {
  // The walk goes on to the top of the parent chain instead of stopping at the first canvas, so
  // nested canvases all arrive at the same one and share its current edit box.
  PatcherComponent *outer = &box->getCanvas();
  for (auto *p = outer->getParentComponent(); p; p = p->getParentComponent())
    if (auto *c = dynamic_cast<PatcherComponent *>(p)) outer = c;
  return *outer;
}

}  // namespace

// ---- the editor

TextfieldTextEditor::TextfieldTextEditor(BoxComponent *box, TextfieldComponent *host)
    : juce::TextEditor({}, 0), box_(box), host_(host) {}

TextfieldTextEditor::~TextfieldTextEditor() = default;

// Text from a keyboard event that did not come through keyPressed is replayed there one character
// at a time, so that filters, completion and ending keys apply to it too. depth_ tells the cases
// apart: keyPressed raises it before the base editor inserts, so the nested call lands in the
// plain insertion below and does not loop.
void TextfieldTextEditor::insertTextAtCaret(const juce::String &text) {
  juce::Component::SafePointer<TextfieldTextEditor> self(this);
  const t_eventcontext *ec = eventcontext_get();
  const bool typed = ec && ec->ec_class == EVENTCONTEXT_CLASS_UI && ec->ec_code == EVENTCONTEXT_CODE_KEYBOARD;
  if (typed && depth_ == 0) {
    // Typing that bypassed the key handler (the system's text input).
    for (auto p = text.getCharPointer(); !p.isEmpty() && self; ++p) {
      const juce::juce_wchar c = *p;
      // The key code is the upper-case letter while the text character keeps its case: 'a' becomes
      // code 'A' with character 'a'. Tab, line ends and space need their named codes because
      // keyPressed compares against those.
      const int code = c == 9 ? juce::KeyPress::tabKey
                       : (c == 10 || c == 13) ? juce::KeyPress::returnKey
                       : c == 32              ? juce::KeyPress::spaceKey
                                              : (int)juce::CharacterFunctions::toUpperCase(c);
      keyPressed(juce::KeyPress(code, juce::ModifierKeys(), c));
    }
    return;
  }
  ++depth_;
  juce::TextEditor::insertTextAtCaret(text);
  // The insertion can lead to the editor being deleted, so even depth_ must not be touched before
  // this test.
  if (!self) return;
  --depth_;
  host_->editorTextMaybeChanged();
}

// Raises depth_ so that an insertion made while the text is replaced is not replayed as typing,
// then reports the result as a change.
void TextfieldTextEditor::replaceAllText(const juce::String &text) {
  juce::Component::SafePointer<TextfieldTextEditor> self(this);
  ++depth_;
  setTextSynchronous(text);
  if (!self) return;
  --depth_;
  host_->editorTextMaybeChanged();
}

void TextfieldTextEditor::mouseDown(const juce::MouseEvent &e) {
  juce::Component::SafePointer<TextfieldTextEditor> self(this);
  // The base class goes first because it moves the caret to the click, and the index below is read
  // from the caret.
  juce::TextEditor::mouseDown(e);
  if (!self || isEmpty() || !box_) return;
  const juce::String text = getText();
  const int index = getCaretPosition();
  // A click behind the last character leaves the caret at the text's length, so the character is
  // taken from one place before: in "abc" with the caret at 3 it is 'c', while the index passed on
  // stays 3. The empty text has already returned.
  const juce::juce_wchar c = text[juce::jmin(index, text.length() - 1)];
  box_->textfieldComponentMouseDownOnCharacter(index, (int)c, getWordAtIndex(index));
}

// Scans right from the index to the end of the word, then left from there. In "foo bar" index 5
// gives "bar", and index 3, on the space, still gives "foo" because the left scan starts right
// behind it. Between two separators the result is empty.
juce::String TextfieldTextEditor::getWordAtIndex(int i) const {
  const juce::String text = getText();
  const int n = text.length();
  i = juce::jlimit(0, n, i);
  int end = i;
  while (end < n && isLetterOrDigit(text[end])) ++end;
  int start = end;
  while (start > 0 && isLetterOrDigit(text[start - 1])) --start;
  return text.substring(start, end);
}

bool TextfieldTextEditor::keyPressed(const juce::KeyPress &received) {
  juce::Component::SafePointer<TextfieldTextEditor> self(this);
  AutoCompletionComponent *completion = host_->getAutoCompletion();
  const bool noModifier = !received.getModifiers().isAnyModifierKeyDown();
  // If the completion declines the space, the key carries on below as ordinary typing.
  if (received.getKeyCode() == juce::KeyPress::spaceKey && received.getTextCharacter() == ' ' && noModifier &&
      completion && completion->isOnDesktop() && completion->handleSpaceBar())
    return true;
  const int code = received.getKeyCode();
  // While the list is visible these keys belong to it, which is why Tab does not end the edit
  // then.
  if ((code == juce::KeyPress::upKey || code == juce::KeyPress::downKey || code == juce::KeyPress::tabKey) &&
      completion && completion->listBoxVisible()) {
    completion->notifyKeyPressed(received);
    return true;
  }
  // The filter and the Shift handling work on a copy; the key as received is still needed below
  // for the Shift test and for the box's own key handler.
  juce::KeyPress key = received;
  if (box_ && !box_->keyPressedFilter(key)) return true;
  // The filter may have closed the edit, and with it this editor.
  if (!self) return true;

  t_object *field = host_->getTextField();
  bool wantsReturn = field && textfield_get_wantsreturn(field);
  const bool wantsTab = field && textfield_get_wantstab(field);
  t_object *boxObject = box_ ? box_->getObject() : nullptr;
  t_symbol *cls = boxObject ? object_classname(boxObject) : nullptr;
  // Shift is stripped so that the key counts as plain below. Outside ps_newobj it also swaps the
  // meaning of Return: in a field that does not want returns, Return ends the edit and
  // Shift+Return adds a line. In ps_newobj both act alike.
  if (key.getKeyCode() == juce::KeyPress::returnKey && key.getModifiers().isShiftDown()) {
    key = juce::KeyPress(juce::KeyPress::returnKey, juce::ModifierKeys(), key.getTextCharacter());
    if (cls != ps_newobj) wantsReturn = !wantsReturn;
  }
  const bool plain = !key.getModifiers().isAnyModifierKeyDown();
  // A Tab with a modifier is not plain and so does not end the edit; Return gets here with Shift
  // already removed.
  const bool ends = plain && ((key.getKeyCode() == juce::KeyPress::returnKey && !wantsReturn) ||
                              (key.getKeyCode() == juce::KeyPress::tabKey && !wantsTab));
  if (ends && box_) {
    // endEdit destroys this editor, so everything needed afterwards is copied to locals first.
    BoxComponent *box = box_;
    PatcherComponent &canvas = box->getCanvas();
    const bool textBox = cls == ps_newobj || cls == ps_message || cls == ps_comment;
    if (canvas.getLocked() || !textBox) {
      box->endEdit();
      return true;
    }
    juce::Component::SafePointer<PatcherComponent> canvasAlive(&canvas);
    // Entering the text can replace the box, so its pointer may be stale after endEdit. The
    // moniker is taken before and looked up again afterwards to reach the box that now stands for
    // it.
    t_object *patcher = jbox_get_patcher(boxObject);
    t_object *moniker = patcher ? jpatcher_monikerforobject(patcher, boxObject) : nullptr;
    box->endEdit();
    if (moniker) {
      // Return selects the finished box; Tab only ends the edit.
      if (key.getKeyCode() == juce::KeyPress::returnKey && canvasAlive) {
        if (t_object *found = jpatcher_objectformoniker(patcher, moniker)) {
          t_atom a;
          atom_setobj(&a, found);
          canvas.setSelectedBoxes(1, &a);
        }
      }
      // Freed on both paths, whether or not a box was selected.
      freeobject(moniker);
    }
    if (!canvasAlive) return true;
    // Tests the received key, since Shift was removed from the copy. Only Shift+Return can meet
    // this, because Shift+Tab does not end an edit.
    if (preference(ps_patchingmechanics) && !canvas.getPresentation() && cls == ps_newobj &&
        received.getModifiers().isShiftDown()) {
      canvas.keyPressedFromContentComponent(juce::KeyPress('N', juce::ModifierKeys::shiftModifier, 'N'));
      return true;
    }
    // Takes the focus only when a child of the canvas has it, so focus that went elsewhere is left
    // alone.
    if (canvas.hasKeyboardFocus(true) && !canvas.hasKeyboardFocus(false)) canvas.grabKeyboardFocus();
    return true;
  }

  // Marks the insertion that follows as already handled, so insertTextAtCaret does not send it
  // back here.
  ++depth_;
  const bool handled = juce::TextEditor::keyPressed(key);
  if (!self) return handled;
  --depth_;
  host_->editorTextMaybeChanged();
  if (!self) return handled;
  if (box_ && received.getKeyCode() != juce::KeyPress::tabKey) box_->editorKeyPressed(received);
  return handled;
}

// ---- the component

TextfieldComponent::TextfieldComponent(BoxComponent *box)
    : ZoomableComponent(box->getZoomController()), box_(box), field_(jbox_get_textfield(box->getObject())) {
  setMouseCursor(juce::MouseCursor::IBeamCursor);
  updateMouseInterception();
}

TextfieldComponent::~TextfieldComponent() {
  // The completion was given the raw editor pointer, so it must go before the editor does.
  completion_.reset();
  if (editor_) editor_->removeListener(this);
  editor_.reset();
}

t_object *TextfieldComponent::view() const { return box_->getCanvas().getView(); }

// Takes clicks during an edit, or in a locked canvas when the field opens on a click; otherwise
// they fall through to what lies beneath. Must run again after the editor is created or destroyed.
void TextfieldComponent::updateMouseInterception() {
  const bool takes = editor_ || (field_ && textfield_get_editonclick(field_) && box_->getCanvas().getLocked());
  setInterceptsMouseClicks(takes, takes);
}

// Shrinks the box's bounds by its margin on every side and by the field's own text margins. A box
// without a parent gives all zeros.
void TextfieldComponent::getBoundsCanvasRelative(double &x, double &y, double &width, double &height) {
  x = y = width = height = 0;
  if (!box_->getParentComponent()) return;
  double bx = 0, by = 0, bw = 0, bh = 0;
  box_->getBoundsCanvasRelative(bx, by, bw, bh);
  const double m = box_->getMargin();
  double l = 0, t = 0, r = 0, b = 0;
  if (field_) textfield_get_textmargins(field_, &l, &t, &r, &b);
  // The right margin gives up 3 units to the text where it has them. With a box width of 100, a
  // margin of 2, left 4 and right 5, right becomes 2 and the width is 100 - (4 + 2 + 4) = 90.
  if (r >= 3) r -= 3;
  x = bx + m + l;
  y = by + m + t;
  width = bw - (l + r + 2 * m);
  height = bh - (t + b + 2 * m);
}

void TextfieldComponent::paint(juce::Graphics &g, const juce::AffineTransform &t) {
  if (editor_ || !field_ || !object_attr_getlong(field_, ps_visible)) return;
  float w = (float)getWidth(), h = (float)getHeight();
  // Maps the pixel size back to unscaled units: at a scale of 2, a width of 200 becomes 100.
  t.inverted().transformPoint(w, h);
  t_jgraphics *ctx = jgraphics_create_internal(g, t, w, h);
  if (!ctx) return;
  t_object *v = view();
  // The view carries the drawing context during the field's paint. The earlier one is put back
  // before this one is destroyed, so the view is not left pointing at a freed context.
  t_jgraphics *was = v ? patcherview_get_jgraphics(v) : nullptr;
  if (v) patcherview_set_jgraphics(v, ctx);
  object_method(field_, ps_paint, v);
  if (v) patcherview_set_jgraphics(v, was);
  jgraphics_destroy(ctx);
}

void TextfieldComponent::resized() {
  if (!editor_) return;
  editor_->setBounds(getLocalBounds());
  applyFont();
}

// ---- editing

void TextfieldComponent::applySettings() {
  if (!editor_ || !field_) return;
  editor_->setPopupMenuEnabled(false);
  editor_->setReadOnly(textfield_get_readonly(field_) != 0);
  editor_->setMultiLine(true, textfield_get_wordwrap(field_) != 0);
  // While the completion list is visible Return must not start a new line.
  editor_->setReturnKeyStartsNewLine(!(completion_ && completion_->listBoxVisible()));
  // Tabs that end the edit or steer the list are caught earlier in keyPressed; those that reach
  // the editor are text.
  editor_->setTabKeyUsedAsCharacter(true);
  editor_->setScrollbarsShown(false);
  editor_->setScrollToShowCursor(textfield_get_autoscroll(field_) != 0);
  editor_->setColour(juce::TextEditor::focusedOutlineColourId, juce::Colour(0x00ffffff));
  editor_->setJustification(editorJustification(textfield_get_justification(field_)));
}

void TextfieldComponent::applyColours() {
  if (!editor_) return;
  t_object *o = heldObject(box_->getObject());
  const t_jrgba text = objectColour(o, ps_gettextdisplaycolor, ps_textcolor, t_jrgba{0, 0, 0, 1});
  // No attribute is given, so without a caret colour method the caret takes the text colour.
  const t_jrgba caret = objectColour(o, ps_getcaretcolor, nullptr, text);
  const juce::Colour textColour = byteColour(text);
  t_jrgba hi{0.6, 0.75, 1, 1};
  // Light text, above 0.6 brightness, gets a different highlight from dark text, as the selected
  // text keeps its own colour and must stay readable.
  const char *theme = textColour.getBrightness() > 0.6f ? "patcher_box_selection" : "text_editingcolor";
  jcolor_getcolor(gensym(theme), &hi, nullptr);
  editor_->setColour(juce::TextEditor::textColourId, textColour);
  editor_->setColour(juce::CaretComponent::caretColourId, byteColour(caret));
  editor_->setColour(juce::TextEditor::highlightColourId, byteColour(hi));
  editor_->setColour(juce::TextEditor::highlightedTextColourId, textColour);
  editor_->setColour(juce::TextEditor::backgroundColourId, juce::Colour(0x00ffffff));
  editor_->setColour(juce::TextEditor::outlineColourId, juce::Colour(0x00000000));
  editor_->setColour(juce::TextEditor::shadowColourId, juce::Colour(0x00000000));
}

void TextfieldComponent::applyFont() {
  if (!editor_) return;
  t_object *box = box_->getObject();
  const int caret = editor_->getCaretPosition();
  const juce::Range<int> selection = editor_->getHighlightedRegion();
  t_symbol *name = jbox_get_fontname(box);
  const long face = (long)object_attr_getlong(box, ps_fontface);
  int style = juce::Font::plain;
  if (face == 1 || face == 3) style |= juce::Font::bold;
  if (face == 2 || face == 3) style |= juce::Font::italic;
  const juce::String typeface = name && name->s_name[0] ? juce::String::fromUTF8(name->s_name) : "Courier";
  // The height follows the zoom: a size of 12 at zoom 1.5 and font scale 1 gives 18 points. The
  // 12.0f in the next line is only a start value that withPointHeight replaces.
  const double points = getZoomController().getZoomFactor() * jbox_get_fontsize(box) * jgraphics_getfontscale();
  const juce::Font font = juce::Font(typeface, 12.0f, style).withPointHeight((float)points);
  editor_->setFont(font);
  // Colours must be set before the font is applied to all text, because that call also recolours
  // the existing text with the editor's current text colour.
  applyColours();
  editor_->applyFontToAllText(font, true);
  // Caret first, then selection: setting the caret drops the selection.
  editor_->setCaretPosition(caret);
  if (!selection.isEmpty()) editor_->setHighlightedRegion(selection);
  if (t_object *v = view(); v && zgetfn(v, ps_commandupdate)) object_method(v, ps_commandupdate);
}

void TextfieldComponent::loadText(bool withView) {
  if (!editor_ || !field_) return;
  auto *text = static_cast<const char *>(object_method(field_, ps_getptr_forview, withView ? view() : nullptr));
  if (!text) return;
  const juce::String s = juce::String::fromUTF8(text);
  // Equal text is not set again, which would disturb the caret for nothing.
  if (s != editor_->getText()) editor_->setTextSynchronous(s);
  // Remembers the loaded text so that the next comparison in editorTextMaybeChanged does not take
  // it for typing.
  lastText_ = editor_->getText();
}

void TextfieldComponent::createEditor() {
  changed_ = false;
  if (editor_) editor_->removeListener(this);
  editor_ = std::make_unique<TextfieldTextEditor>(box_, this);
  editor_->setIndents(0, 0);
  editor_->setBorder(juce::BorderSize<int>(0));
  addAndMakeVisible(*editor_);
  editor_->addListener(this);
  const bool wasLoading = loading_;
  // While loading_ is set, text changes do not mark the edit as changed. The old value is restored
  // rather than cleared, so a load inside another load does not lift the guard early.
  loading_ = true;
  applySettings();
  editor_->setBounds(getLocalBounds());
  applyFont();
  loadText(true);
  loading_ = wasLoading;
  lastSelection_ = editor_->getHighlightedRegion();
}

void TextfieldComponent::beginEdit(const juce::KeyPress *key) {
  // An edit already running is kept with its text; only the focus is renewed.
  if (editor_) {
    editor_->grabKeyboardFocus();
    return;
  }
  const bool selectAll = field_ && textfield_get_selectallonedit(field_);
  createEditor();
  if (selectAll) editor_->selectAll();
  updateMouseInterception();
  if (editor_->isShowing()) editor_->grabKeyboardFocus();
  changed_ = false;
  juce::Component::SafePointer<TextfieldComponent> self(this);
  // The key that opened the edit is typed into it, except Return, which would end the edit again
  // or add a line. It comes after changed_ is cleared so that it counts as a change.
  if (key && key->getKeyCode() != juce::KeyPress::returnKey) editor_->keyPressed(*key);
  if (!self || !editor_) return;
  if (field_) object_method(field_, ps_seteditview, view());
  PatcherComponent &outer = outermost(box_);
  // Keeps one current edit box per outermost canvas: another box's edit is ended before this one
  // is registered, and ending it may remove this component.
  if (BoxComponent *current = outer.getCurrentEditBox(); current && current != box_) {
    current->endEdit();
    if (!self) return;
  }
  outer.setCurrentEditBox(box_);
}

// Needs an existing editor; both callers test for it.
void TextfieldComponent::closeEditor(bool giveFocusBack) {
  completion_.reset();
  // Read before the editor goes, since it cannot be asked afterwards.
  const bool hadFocus = editor_->hasKeyboardFocus(true);
  // Without this the focus loss of the dying editor would call textEditorFocusLost and start
  // endEdit a second time.
  editor_->removeListener(this);
  editor_.reset();
  if (giveFocusBack && hadFocus && box_->isShowing()) box_->grabKeyboardFocus();
  PatcherComponent &outer = outermost(box_);
  // Cleared only if it is still this box, so an edit that has started elsewhere stays registered.
  if (outer.getCurrentEditBox() == box_) outer.setCurrentEditBox(nullptr);
  if (field_) object_method(field_, ps_seteditview, nullptr);
  updateMouseInterception();
  repaint();
}

// Drops the typed text: nothing is entered and the object is not told. The focus is not handed
// back to the box either.
void TextfieldComponent::abandonEdit() {
  if (!editor_) return;
  changed_ = false;
  closeEditor(false);
}

void TextfieldComponent::endEdit() {
  if (!editor_) return;
  juce::Component::SafePointer<TextfieldComponent> self(this);
  if (completion_) {
    // Detached while its text goes in, so that the change does not ask it
    // for completions again.
    const std::unique_ptr<AutoCompletionComponent> completion = std::move(completion_);
    const juce::String completed = completion->getActualText();
    if (completed.isNotEmpty()) {
      // Goes through the normal change path, so an accepted completion alone is enough to mark the
      // edit as changed.
      editor_->replaceAllText(completed);
      if (!self || !editor_) return;
    }
  }
  // Read before closing, because the later steps can outlive this component and must not go
  // through box_.
  t_object *boxObject = box_->getObject();
  t_object *v = view();
  const bool locked = box_->getCanvas().getLocked();
  closeEditor(true);

  t_object *o = heldObject(boxObject);
  // Nothing was typed, so the object gets no ps_enter and the patcher's controller is not
  // involved.
  if (!changed_) {
    if (zgetfn(o, ps_entertext)) object_method(o, ps_entertext);
    return;
  }
  changed_ = false;
  bool fixWidth = false;
  if (!locked) {
    fixWidth = preference(ps_autofixwidth) && field_ && textfield_get_autofixwidth(field_);
    // Alt reverses the choice: with the preference and the field both asking for it, holding Alt
    // turns it off, and otherwise turns it on. In a locked canvas it stays off whatever the key.
    if (juce::ModifierKeys::getCurrentModifiersRealtime().isAltDown()) fixWidth = !fixWidth;
  }
  if (editWhenUnlocked_) {
    t_object *patcher = jbox_get_patcher(boxObject);
    if (t_object *controller = patcher ? jpatcher_get_controller(patcher) : nullptr) {
      t_atom a;
      atom_setobj(&a, boxObject);
      // The controller knows the view just for the duration of the entry and is reset afterwards
      // through the local pointer.
      jpatchercontroller_setpatcherview(controller, v);
      // May free the box, its view and this component.
      jpatchercontroller_entertext(controller, &a, fixWidth ? 1 : 0, nullptr);
      jpatchercontroller_setpatcherview(controller, nullptr);
    }
  } else if (zgetfn(o, ps_enter)) {
    // The pair brackets the object's handling, so the view can tell what happens in between as
    // coming from this box.
    if (v) object_notify(v, ps_keymessage_begin, boxObject);
    object_method(o, ps_enter);
    if (v) object_notify(v, ps_keymessage_end, boxObject);
  }
  if (v && zgetfn(v, ps_updatefind)) object_method(v, ps_updatefind);
}

// Called after anything that might have altered the editor, often more than once per key;
// comparing with the last seen state makes repeated calls harmless.
void TextfieldComponent::editorTextMaybeChanged() {
  if (!editor_) return;
  const juce::Range<int> selection = editor_->getHighlightedRegion();
  if (selection != lastSelection_) {
    lastSelection_ = selection;
    textEditorSelectionChanged();
  }
  const juce::String text = editor_->getText();
  if (text == lastText_) return;
  // Stored before the callback, so a nested call finds nothing new and ends the recursion.
  lastText_ = text;
  textEditorTextChangedSync();
}

void TextfieldComponent::textEditorTextChangedSync() {
  if (loading_ || !editor_) return;
  juce::Desktop::getInstance().getMainMouseSource().hideCursor();
  t_object *boxObject = box_->getObject();
  // Runs once per edit, at the first real change: the controller hears of the start before the box
  // hears of the new text.
  if (!changed_) {
    t_object *patcher = jbox_get_patcher(boxObject);
    if (t_object *controller = editWhenUnlocked_ && patcher ? jpatcher_get_controller(patcher) : nullptr) {
      t_atom a;
      atom_setobj(&a, boxObject);
      jpatchercontroller_beginentertext(controller, &a);
    }
    changed_ = true;
  }
  // The box's reaction to the text may remove this component, so the completion is reached only
  // after a test.
  juce::Component::SafePointer<TextfieldComponent> self(this);
  box_->textfieldComponentNotifyTextChanged(lastText_.toRawUTF8());
  if (self && completion_) completion_->notifyTextChanged();
}

void TextfieldComponent::textEditorSelectionChanged() {
  if (t_object *v = view(); v && zgetfn(v, ps_commandupdate)) object_method(v, ps_commandupdate);
}

void TextfieldComponent::textEditorReturnKeyPressed(juce::TextEditor &) { box_->endEdit(); }

void TextfieldComponent::textEditorFocusLost(juce::TextEditor &) {
  // A click on the completion list's window took the focus: the edit goes
  // on and the editor takes the focus back once the loss is through.
  if (completion_ && completion_->wasJustClicked()) {
    // The message runs later, when the editor may be gone, hence the safe pointer.
    juce::Component::SafePointer<juce::TextEditor> editor(editor_.get());
    juce::MessageManager::callAsync([editor] {
      if (editor && editor->isShowing()) editor->grabKeyboardFocus();
    });
    return;
  }
  box_->endEdit();
}

void TextfieldComponent::somethingChanged() {
  if (!editor_) {
    repaint();
    return;
  }
  // Refreshes a running edit from the field without counting as typing. Unlike createEditor it
  // leaves changed_ alone, so what the user typed before still gets entered.
  const bool wasLoading = loading_;
  loading_ = true;
  applySettings();
  editor_->setBounds(getLocalBounds());
  applyFont();
  loadText(false);
  loading_ = wasLoading;
}

bool TextfieldComponent::canCutOrCopy() const { return editor_ && !editor_->getHighlightedRegion().isEmpty(); }

void TextfieldComponent::createAutoCompletion() {
  // At most one completion per edit, and none without an editor or when neither the box nor its
  // held object offers one.
  if (completion_ || !editor_) return;
  // The object box answers for itself; other boxes through what they hold.
  auto *completer = static_cast<t_object *>(jbox_get_autocompletion(box_->getObject()));
  if (!completer) completer = static_cast<t_object *>(jbox_get_autocompletion(heldObject(box_->getObject())));
  if (!completer) return;
  double bottom = 0;
  if (field_) textfield_get_textmargins(field_, nullptr, nullptr, nullptr, &bottom);
  completion_ = std::make_unique<AutoCompletionComponent>(box_, editor_.get(), completer, juce::roundToInt(bottom));
}

// The completion is made lazily, at the first key. The result is always false, so the key is never
// claimed here.
bool TextfieldComponent::editorKeyPressed(const juce::KeyPress &key) {
  createAutoCompletion();
  if (completion_) completion_->notifyKeyPressed(key);
  return false;
}

void TextfieldComponent::editorMouseDown() {
  if (completion_) completion_->notifyMouseDown();
}

void TextfieldComponent::showAutocompletion() {
  createAutoCompletion();
  if (completion_) completion_->tryToComplete(false);
}

// ---- mouse

void TextfieldComponent::mouseDown(const juce::MouseEvent &e) {
  juce::Component::SafePointer<TextfieldComponent> self(this);
  if (!editor_ && field_ && textfield_get_editonclick(field_)) {
    beginEdit(nullptr);
    if (!self) return;
    beganByClick_ = true;
  }
  if (!editor_) return;
  // The click that opened the edit is passed on in the editor's coordinates, so it also places the
  // caret.
  editor_->mouseDown(e.getEventRelativeTo(editor_.get()));
  if (self && completion_) completion_->notifyMouseDown();
}

void TextfieldComponent::mouseDrag(const juce::MouseEvent &e) {
  if (editor_) editor_->mouseDrag(e.getEventRelativeTo(editor_.get()));
}

void TextfieldComponent::mouseUp(const juce::MouseEvent &e) {
  if (!editor_) return;
  editor_->mouseUp(e.getEventRelativeTo(editor_.get()));
  // The press has already replaced the selection made by beginEdit, so it is made again on
  // release. This holds just for the click that opened the edit and not after a drag; later clicks
  // place the caret as usual.
  if (editor_ && field_ && textfield_get_selectallonedit(field_) && beganByClick_ && !e.mouseWasDraggedSinceMouseDown()) {
    editor_->setCaretPosition(editor_->getTotalNumChars());
    editor_->selectAll();
  }
  beganByClick_ = false;
}
