// The text cell: its label, side button, unit and value menus and number
// dragging. Every finished edit reaches the client inside begin and end
// notices; a drag sends a value per movement between them.
#include "dataview/LabelCustomComponent.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "dataview/DataViewParts.h"
#include "dataview/DataViewComponent.h"
#include "dataview/cellmenu.h"
#include "dataview/dataview_links_internal.h"
#include "dataview/jdataview_parts.h"
#include "uikit/ModalEditorWindow.h"
#include "uikit/lookandfeels.h"
#include "zel/host/jpopupmenu.h"
#include "uikit/theme.h"
#include "zel/atom.h"
#include "zel/filedialog.h"
#include "zel/host/files.h"
#include "zel/host/symbols.h"
#include "zel/jgraphics.h"
#include "zel/jgraphics_surface.h"
#include "zel/locatefile.h"
#include "zel/object_attr.h"
#include "zel/object_method.h"
#include "zel/path.h"
#include "zel/searchpath.h"
#include "zel/symbol.h"
#include "zel/sysmem.h"

namespace {

using namespace zel::dataview::parts;

// Room of the cell value buffers, and the longest text a client's length
// may ask for (longer answers fall back to the ordinary buffer).
constexpr long kValueRoom = 16, kMenuRoom = 128, kTextBuffer = 2048;
constexpr t_atom_long kMaxTextLength = 1 << 20;

juce::String tr(const char *text) { return juce::String::fromUTF8(gensym_tr(text)->s_name); }
// The split between value and unit: 60 percent of the cell width, at most 60 pixels. A width of 80
// gives 48; from 100 pixels on it stays 60. resized, paint and doMouseDown all use it, so label,
// arrows and menu stay in line.
int unitOffset(int width) { return std::min((int)(0.6 * width), 60); }

// A test of the characters used, not of the syntax. "-3.5" and "1e4" pass; "12 px" fails on its
// letters, and an empty text or a lone "-" fails for want of a digit.
bool isNumberText(const juce::String &t) {
  const juce::String s = t.trim();
  return s.isNotEmpty() && s.containsOnly("0123456789.-+eE") && s.containsAnyOf("0123456789");
}

// Deleter for arrays a client allocates: they go back through sysmem_freeptr, not delete. Taking
// void* lets it serve both atoms and file types.
struct FreeBlock {
  void operator()(void *p) const {
    if (p) sysmem_freeptr(p);
  }
};

}  // namespace

//==============================================================================
void BoxyLabelLookAndFeel::drawLabel(juce::Graphics &g, juce::Label &label) {
  g.fillAll(label.findColour(juce::Label::backgroundColourId));
  // While the editor is open it shows the text itself, so the label draws only its background and
  // frame.
  if (!label.isBeingEdited()) {
    const juce::Font font(getLabelFont(label));
    g.setColour(label.findColour(juce::Label::textColourId));
    g.setFont(font);
    const auto area = label.getBorderSize().subtractedFrom(label.getLocalBounds());
    // As many lines as fit the height, but at least one: 40 pixels with a 15 pixel font give 2
    // lines, and 10 pixels still give 1.
    g.drawFittedText(label.getText(), area, label.getJustificationType(),
                     std::max(1, (int)((float)area.getHeight() / font.getHeight())), label.getMinimumHorizontalScale());
    g.setColour(label.findColour(juce::Label::outlineColourId));
  } else if (label.isEnabled()) {
    g.setColour(label.findColour(juce::Label::outlineColourId));
  }
  g.drawRect(label.getLocalBounds());
}

juce::String BoxyLabel::DisallowedCharactersInputFilter::filterNewText(juce::TextEditor &, const juce::String &in) {
  // Typed or pasted text loses just the refused characters; the rest of it goes in.
  return in.removeCharacters(chars_);
}

BoxyLabel::BoxyLabel(LabelCustomComponent *owner)
    : juce::Label(juce::String(), juce::String()), owner_(owner), look_(std::make_unique<BoxyLabelLookAndFeel>()) {
  // The label keeps a bare pointer to look_, which it also owns, so the destructor has to detach
  // it before the members go.
  setLookAndFeel(look_.get());
  setColour(juce::Label::outlineColourId, juce::Colours::transparentBlack);
  setColour(juce::Label::backgroundColourId, juce::Colours::transparentBlack);
}

BoxyLabel::~BoxyLabel() {
  stopTimer();
  if (DataViewComponent *dv = owner_->getOwner()) dv->clearEditingCell(owner_);
  // An open editor closes keeping its text: a changed text is sent.
  if (isBeingEdited()) hideEditor(false);
  setLookAndFeel(nullptr);
}

// Double click, the return key, edit() and the "Other..." menu item all open the editor here, so
// the client's answer to editingAllowed holds for each of them.
void BoxyLabel::openEditor() {
  if (!isEnabled() || !owner_->editingAllowed()) return;
  showEditor();
}

void BoxyLabel::closeEditor(bool discard) { hideEditor(discard); }

// Replaces the Label handler, which would call showEditor directly and pass over the client's
// check in openEditor.
void BoxyLabel::mouseDoubleClick(const juce::MouseEvent &e) {
  if (isEditableOnDoubleClick() && !e.mods.isPopupMenu()) openEditor();
}

// The view learns which cell is being edited for as long as the editor is open;
// editorAboutToBeHidden takes the entry back.
void BoxyLabel::editorShown(juce::TextEditor *) {
  if (DataViewComponent *dv = owner_->getOwner())
    dv->setEditingCell(owner_, owner_->getSection(), owner_->getRow(), owner_->getColumn());
}

void BoxyLabel::editorAboutToBeHidden(juce::TextEditor *) {
  if (DataViewComponent *dv = owner_->getOwner()) dv->clearEditingCell(owner_);
}

// Label takes ownership of the returned editor. The colours come from the theme and the section,
// so the open editor blends into its row.
juce::TextEditor *BoxyLabel::createEditorComponent() {
  auto *ed = new juce::TextEditor(getName());
  ed->setFont(getFont());
  // setFont applies to text inserted from now on; this call covers text that is already there.
  ed->applyFontToAllText(getFont());
  if (DataViewComponent *dv = owner_->getOwner()) {
    ed->setColour(juce::TextEditor::backgroundColourId,
                  dv->getSectionItemBackgroundColour(owner_->getSection(), owner_->getRow() + 1, false));
    // With flag 0x2000 the section names characters the cell refuses. The editor owns the filter,
    // as the true argument says; an empty answer installs none.
    if ((owner_->getFlags() & 0x2000) != 0) {
      const juce::String refused = dv->getSectionCellFilterVal(owner_->getSection(), owner_->getRow(), owner_->getColumn());
      if (refused.isNotEmpty()) ed->setInputFilter(new DisallowedCharactersInputFilter(refused), true);
    }
  }
  const juce::Colour text = zel::uikit::themeColour("toolbar_searchbar_text");
  ed->setColour(juce::TextEditor::textColourId, text);
  ed->setColour(juce::TextEditor::highlightedTextColourId, text);
  ed->setColour(juce::CaretComponent::caretColourId, text);
  ed->setColour(juce::TextEditor::highlightColourId, zel::uikit::themeColour("toolbar_searchbar_hilite"));
  ed->setColour(juce::TextEditor::outlineColourId, zel::uikit::themeColour("inspector_background").withAlpha(0.0f));
  ed->setColour(juce::TextEditor::focusedOutlineColourId, zel::uikit::themeColour("inspector_background").withAlpha(0.0f));
  return ed;
}

// The hook Label calls after a user edit that changed the text. It hands over to labelTextChanged,
// which sends the text to the client.
void BoxyLabel::textWasEdited() { owner_->labelTextChanged(this); }

void BoxyLabel::mouseDown(const juce::MouseEvent &e) {
  // The click notices run client code that may delete this label, so the pointer is tested before
  // members are touched again.
  juce::Component::SafePointer<BoxyLabel> self(this);
  owner_->notifyClicked();
  if (!self) return;
  if (isEnabled() && owner_->editingAllowed()) {
    if (e.mods.isPopupMenu()) {
      owner_->notifyContextualClicked();
      if (!self) return;
    } else if (dragEnabled_) {
      beginDrag(e);
    }
  }
  // A press still held after 200 ms, with no drag and no open editor, counts as press and hold:
  // timerCallback then calls notifyDrag. mouseUp sets released_ again, which turns the pending
  // timer into a no-op.
  released_ = false;
  startTimer(200);
}

void BoxyLabel::timerCallback() {
  // One shot: stopped first, so one press gives at most one call to notifyDrag.
  stopTimer();
  if (!isBeingEdited() && !released_ && !dragging_) owner_->notifyDrag();
}

// The place pressed in the number sets how much one pixel of dragging is worth: a press on a digit
// before the point gives whole steps.
double BoxyLabel::determineIncrement(float x) const {
  const juce::String text = getText();
  const int dot = text.lastIndexOfChar('.');
  // Without a decimal point there is no digit position to go by, so a fixed step of 0.01 is used.
  if (dot < 0) return 0.01;
  const auto border = getBorderSize();
  float at = (float)(border.getLeft() + border.getRight());
  if (x < at) return 1;
  const juce::Font font = getFont();
  for (int i = 0; i < text.length(); ++i) {
    const float w = font.getStringWidthFloat(text.substring(i, i + 1));
    if (x < at + w) {
      if (i < dot) return 1;
      if (i == dot) return 0.1;
      return 1.0 / (10.0 * (i - dot));
    }
    at += w;
  }
  return 0.01;
}

void BoxyLabel::beginDrag(const juce::MouseEvent &e) {
  DataViewComponent *dv = owner_->getOwner();
  // A text that is not a number has nothing to drag.
  if (!dv || !isNumberText(getText())) return;
  dragging_ = true;
  lastY_ = e.getScreenY();
  downAt_ = e.getScreenPosition();
  t_jdv_section *s = owner_->getSection();
  const int row = owner_->getRow(), column = owner_->getColumn();
  juce::Component::SafePointer<BoxyLabel> self(this);
  // The begin notice goes out before the start value is read, so the drag starts from whatever the
  // client holds after it. mouseUp sends the matching end notice.
  dv->notifyBeginChange(s, row, column);
  if (!self) return;
  if (dragReal_) {
    step_ = determineIncrement((float)e.x);
    realValue_ = dv->getSectionCellDoubleValue(s, row, column);
  } else {
    intValue_ = dv->getSectionCellIntegerValue(s, row, column);
  }
  // The pointer is hidden while dragging because mouseDrag may move it; mouseUp brings back this
  // cursor.
  savedCursor_ = getMouseCursor();
  setMouseCursor(juce::MouseCursor::NoCursor);
}

void BoxyLabel::mouseDrag(const juce::MouseEvent &e) {
  if (!dragging_) return;
  // Screen y grows downwards, so moving up is positive: from 300 to 295 gives 5, which adds 0.5 at
  // a step of 0.1, or 5 to an integer.
  const int dy = lastY_ - e.getScreenY();
  if (dy == 0) return;
  DataViewComponent *dv = owner_->getOwner();
  if (!dv) return;
  t_jdv_section *s = owner_->getSection();
  const int row = owner_->getRow(), column = owner_->getColumn();
  juce::Component::SafePointer<BoxyLabel> self(this);
  if (dragReal_) {
    realValue_ += dy * step_;
    owner_->changeValue(juce::String(realValue_, 6));
    if (!self) return;
    // Read back after each change: the client may have limited or rounded the value, and the next
    // movement has to start from what it kept.
    realValue_ = dv->getSectionCellDoubleValue(s, row, column);
  } else {
    intValue_ += dy;
    owner_->changeValue(juce::String((juce::int64)intValue_));
    if (!self) return;
    intValue_ = dv->getSectionCellIntegerValue(s, row, column);
  }
  lastY_ = e.getScreenY();
  // The pointer stays on its display: back to the middle near an edge.
  if (const auto *d = juce::Desktop::getInstance().getDisplays().getDisplayForPoint(e.getScreenPosition())) {
    auto area = d->userArea.reduced(10);
    if (area.getWidth() < 0 || area.getHeight() < 0) area = area.withSize(std::max(0, area.getWidth()), std::max(0, area.getHeight()));
    if (!area.contains(e.getScreenPosition())) {
      juce::MouseInputSource(e.source).setScreenPosition(area.getCentre().toFloat());
      // The next movement is measured from the new pointer position; otherwise the jump to the
      // middle would count as dragging and change the value.
      lastY_ = area.getCentreY();
    }
  }
}

void BoxyLabel::mouseUp(const juce::MouseEvent &e) {
  if (!dragging_) {
    // A release without a drag has no begin notice to close; it only tells a pending timer that
    // the button is up.
    released_ = true;
    return;
  }
  dragging_ = false;
  // X11 has no separate re-association of the pointer: moving it back is all.
  juce::MouseInputSource(e.source).setScreenPosition(downAt_.toFloat());
  setMouseCursor(savedCursor_);
  juce::Component::SafePointer<BoxyLabel> self(this);
  if (DataViewComponent *dv = owner_->getOwner())
    dv->notifyEndChange(owner_->getSection(), owner_->getRow(), owner_->getColumn());
  if (self) released_ = true;
}

void BoxyLabel::paint(juce::Graphics &g) {
  // In a column with its own paint routine the owner's paint draws the whole cell; the label would
  // draw its text on top.
  if (owner_->shouldNotPaint()) return;
  juce::Label::paint(g);
}

void BoxyLabel::inputAttemptWhenModal() {
  juce::Component::SafePointer<BoxyLabel> self(this);
  juce::Label::inputAttemptWhenModal();
  // The click outside that ends an edit is stamped with its time. LabelCustomComponent::mouseDown
  // ignores presses within 50 ms of the stamp, so the same click does not also open a menu.
  if (self) owner_->setTimeStamp(juce::Time::getApproximateMillisecondCounter());
}

//==============================================================================
juce::Font BoxyTextButton::BoxyTextButtonLookAndFeel::getTextButtonFont(juce::TextButton &, int height) {
  // 60 percent of the button height, at most 15: a height of 20 gives 12, and 25 or more gives 15.
  return zel::uikit::interfaceFont(std::min(0.6f * (float)height, 15.0f), juce::Font::bold);
}

BoxyTextButton::BoxyTextButton(const juce::String &text) : juce::TextButton(text) {
  setLookAndFeel(&look_);
  setTooltip(juce::String());
}

BoxyTextButton::~BoxyTextButton() { setLookAndFeel(nullptr); }

//==============================================================================
LabelCustomComponent::LabelCustomComponent(DataViewComponent *owner, long flags, t_symbol *option)
    : DataTableComponent(owner, flags, option), label_(std::make_unique<BoxyLabel>(this)) {
  addAndMakeVisible(*label_);
  // Editing never starts on a single click, only on a double click, and not even then when flag
  // 0x400 is set. Losing focus keeps the text.
  label_->setEditable(false, (flags & 0x400) == 0, false);
  label_->setMouseClickGrabsKeyboardFocus(false);
  if (owner) label_->setFont(owner->getCellFont());
  if (flags & 0x8) {
    const char *text = "edit";
    // The first matching flag decides caption and width; 0x8 with none of them gives "edit".
    // buttonClicked tests these flags in the same order, so caption and action agree when several
    // are set.
    if (flags & 0x10) text = "choose", buttonWidth_ = 60;
    else if (flags & 0x10000) text = "set", buttonWidth_ = 60;
    else if (flags & 0x20) text = "view", buttonWidth_ = 40;
    else if (flags & 0x20000) text = "scan", buttonWidth_ = 40;
    else buttonWidth_ = 40;
    button_ = std::make_unique<BoxyTextButton>(tr(text));
    button_->setWantsKeyboardFocus(false);
    button_->addListener(this);
    addAndMakeVisible(*button_);
  }
  // 0x200 is tested first and so wins over 0x80 and 0x100 when they are set together.
  if (flags & 0x200) label_->setDragEnabled(true, false);
  else if (flags & (0x80 | 0x100)) label_->setDragEnabled(true, true);
}

LabelCustomComponent::~LabelCustomComponent() {
  if (button_) button_->removeListener(this);
  // The label goes first: an open editor's text is still sent for this cell.
  label_.reset();
}

bool LabelCustomComponent::editingAllowed() const {
  t_object *cl = nullptr;
  t_symbol *col = nullptr;
  // Editing is allowed unless refused: a cell without an address, or a client that does not answer
  // this message, counts as editable.
  if (!address(&cl, &col)) return true;
  if (!zel::dataview::clientAnswers(cl, ps_getcelleditable)) return true;
  return object_method(cl, ps_getcelleditable, col, rowRefOrLookUp()) != nullptr;
}

// Fills atoms with the cell value and returns how many are valid. A cell with a unit keeps the
// unit in the last atom; getUnit, setState, sendText and doMouseDown rely on this.
int LabelCustomComponent::valueAtoms(t_atom *atoms, long room) const {
  t_object *cl = nullptr;
  t_symbol *col = nullptr;
  if (!address(&cl, &col)) return 0;
  // Passed in as the room and handed back as the number written.
  t_atom_long count = room;
  std::memset(atoms, 0, sizeof(t_atom) * (size_t)room);
  object_method(cl, ps_getcellvalue, col, rowRefOrLookUp(), &count, atoms);
  // The client's count is not taken as it stands: with room for 16, an answer of 20 becomes 16 and
  // a negative one 0, so callers can index up to the result.
  return (int)std::clamp<t_atom_long>(count, 0, room);
}

juce::String LabelCustomComponent::getUnit() const {
  t_atom a[kValueRoom];
  const int n = valueAtoms(a, kValueRoom);
  return n > 0 ? juce::String::fromUTF8(atom_string(&a[n - 1])) : juce::String();
}

void LabelCustomComponent::setState() {
  juce::String text;
  t_object *cl = nullptr;
  t_symbol *col = nullptr;
  if (address(&cl, &col)) {
    if (hasUnit()) {
      t_atom a[kValueRoom];
      const int n = valueAtoms(a, kValueRoom);
      // All atoms but the last make up the label text: 440 Hz shows "440" here, and paint draws
      // "Hz" beside it. A unit alone leaves the text empty.
      if (n > 1) {
        char buf[kTextBuffer];
        char *p = buf;
        long size = (long)sizeof buf;
        buf[0] = 0;
        atom_gettext(n - 1, a, &size, &p, 0);
        buf[sizeof buf - 1] = 0;
        text = juce::String::fromUTF8(buf);
      }
    } else {
      t_atom_long length = 0;
      long size = kTextBuffer;
      bool ask = true;
      if (owner_->getSectionCellTextLength(section_, row_, column_, &length) == 0) {
        // A negative answer counts as none; a huge one gets the ordinary buffer.
        if (length <= 0) ask = false;
        else if (length <= kMaxTextLength) size = (long)length + 1;
      }
      if (ask) {
        std::vector<char> buf((size_t)size, 0);
        object_method(cl, ps_getcelltext, col, rowRefOrLookUp(), buf.data(), asArg(size));
        // Ends the text even if the client filled the whole buffer.
        buf[(size_t)size - 1] = 0;
        text = juce::String::fromUTF8(buf.data());
      }
    }
  }
  // No notification: this only shows what the client holds and must not be sent back as an edit.
  label_->setText(text, juce::dontSendNotification);
  // The button follows the content: "set" on an empty cell and "clear" on a filled one, the same
  // test buttonClicked makes.
  if ((flags_ & 0x10000) && button_) button_->setButtonText(tr(text.isEmpty() ? "set" : "clear"));
}

void LabelCustomComponent::sendText(const juce::String &text) {
  if (!owner_) return;
  if (hasUnit()) {
    t_atom old[kValueRoom];
    const int n = valueAtoms(old, kValueRoom);
    t_atom out[kValueRoom];
    // The parsed numbers are cut at the room, leaving one place for the unit.
    long count = kValueRoom - 1;
    t_atom *p = out;
    atom_setparse(&count, &p, text.toRawUTF8());
    count = std::clamp<long>(count, 0, kValueRoom - 1);
    // The label holds only the number, so the present unit is put back: with 440 Hz stored and
    // "220" typed, the client gets 220 and Hz.
    if (n > 0) out[count++] = old[n - 1];
    owner_->setSectionCellValues(section_, row_, column_, count, out);
    return;
  }
  owner_->setSectionCellTextValue(section_, row_, column_, text.toRawUTF8(), (flags_ & 0x1) != 0,
                                  (flags_ & 0x4000) != 0);
}

// One value of a running drag. It sends no notices of its own, since beginDrag and mouseUp send
// the pair around the whole movement.
void LabelCustomComponent::changeValue(const juce::String &text) { sendText(text); }

void LabelCustomComponent::labelTextChanged(juce::Label *) {
  if (!owner_) return;
  juce::Component::SafePointer<DataViewComponent> owner(owner_);
  juce::Component::SafePointer<LabelCustomComponent> self(this);
  // Section, row and column are copied because the notices may delete this cell. The end notice is
  // still sent for the same cell as long as the view lives.
  t_jdv_section *s = section_;
  const int row = row_, column = column_;
  const juce::String text = label_ ? label_->getText() : juce::String();
  owner->notifyBeginChange(s, row, column);
  if (self) sendText(text);
  if (owner) owner->notifyEndChange(s, row, column);
}

void LabelCustomComponent::notifyDrag() {
  // Holding the button down on the label opens the menu in 0x800 cells, where a short press leaves
  // the label free for a double click.
  if (flags_ & 0x800) doMouseDown();
}

// Returns true even if openEditor then declines because the cell may not be edited; false means
// just that an editor was already open.
bool LabelCustomComponent::returnKeyPressed() {
  if (label_->isBeingEdited()) return false;
  label_->openEditor();
  return true;
}

void LabelCustomComponent::edit() { label_->openEditor(); }
bool LabelCustomComponent::isEditing() const { return label_ && label_->isBeingEdited(); }

bool LabelCustomComponent::shouldNotPaint() const {
  t_jcolumn *c = owner_ ? owner_->getColumn(column_) : nullptr;
  return c && c->custompaint;
}

void LabelCustomComponent::lookAndFeelChanged() {
  if (owner_ && label_) label_->setFont(owner_->getCellFont());
}

void LabelCustomComponent::resized() {
  label_->setBounds(getLocalBounds());
  const int w = getWidth(), h = getHeight();
  // The first matching layout wins: 20 pixels kept free for an icon, then the side button, then
  // the arrows and unit. With 0x800 and a width of 200, the label starts at 10 and is 60 wide.
  // Other cells keep the full bounds set above.
  if (flags_ & 0x4) {
    label_->setBounds(20, 0, std::max(0, w - 20), h);
  } else if ((flags_ & 0x8) && button_) {
    button_->setBounds(0, 0, buttonWidth_, h);
    label_->setBounds(buttonWidth_, 0, std::max(0, w - buttonWidth_), h);
  } else if (flags_ & (0x80 | 0x800 | 0x8000)) {
    label_->setBounds((flags_ & 0x800) ? 10 : 0, 0, unitOffset(w), h);
  }
}

void LabelCustomComponent::paint(juce::Graphics &g) {
  if (!owner_ || !owner_->getDataView()) return;
  const bool selected = owner_->isSectionRowSelected(section_, row_);
  if (t_jcolumn *c = owner_->getColumn(column_); c && c->custompaint) {
    owner_->customPaint(c->custompaint, g, section_, row_, column_, getWidth(), getHeight(), selected);
    return;
  }
  juce::Colour ink;
  owner_->getSectionCellTextColour(section_, row_, column_, ink);
  // Set only on a change: a new colour repaints the label.
  if (label_->findColour(juce::Label::textColourId) != ink) label_->setColour(juce::Label::textColourId, ink);
  long style = 0;
  owner_->getSectionCellTextStyle(section_, row_, column_, style);
  // Three independent bits: 1 bold, 2 italic, 4 underlined. A style of 3 is bold italic. The font
  // is replaced only when the result differs.
  const int want = (style & 1 ? juce::Font::bold : 0) | (style & 2 ? juce::Font::italic : 0) |
                   (style & 4 ? juce::Font::underlined : 0);
  if (label_->getFont().getStyleFlags() != want) label_->setFont(label_->getFont().withStyle(want));
  t_object *cl = nullptr;
  t_symbol *col = nullptr;
  if ((flags_ & 0x4) && address(&cl, &col)) owner_->paintCellIcon(g, col, rowRefOrLookUp(), getWidth(), getHeight());
  if (hasUnit()) {
    // At a width of 100 the label ends at 60, the arrows are drawn at 72, and the unit starts at
    // 82 with 18 pixels left.
    const int o = unitOffset(getWidth());
    const juce::String unit = getUnit();
    std::string text = unit.toStdString();
    owner_->drawTextInCell(g, isEnabled() ? ink : ink.withMultipliedAlpha(0.5f), text.data(), o + 22,
                           getWidth() - o - 22, getHeight(), 0, false);
    drawArrows(g, o + 12, 0);
  }
  if (flags_ & 0x800) drawArrows(g, 6, 0);
  DataTableComponent::paint(g);
}

void LabelCustomComponent::mouseDown(const juce::MouseEvent &) {
  if (juce::Time::getApproximateMillisecondCounter() - timeStamp_ < 50) return;
  if (owner_ && owner_->isCellMenuShowing()) return;
  doMouseDown();
}

// Opens the unit menu or the client's own menu, waits for the choice and writes it as the last
// atom of the value. It is reached by a press on the cell outside the label, or by holding the
// label down.
void LabelCustomComponent::doMouseDown() {
  if (!isEnabled() || !(flags_ & (0x80 | 0x800 | 0x8000)) || !owner_) return;
  juce::Component::SafePointer<LabelCustomComponent> self(this);
  notifyClicked();
  if (!self) return;
  t_object *cl = nullptr;
  t_symbol *col = nullptr;
  if (!address(&cl, &col)) return;
  std::vector<juce::String> items;
  std::vector<t_atom> itemAtoms;
  int ticked = -1;
  int xOffset = 0;
  if (hasUnit()) {
    t_atom_long count = 0;
    t_atom *units = nullptr;
    object_method(cl, ps_getcellunitsyms, col, rowRefOrLookUp(), &count, &units);
    // The client's array is ours to free, whatever happens next.
    std::unique_ptr<t_atom, FreeBlock> held(units);
    t_atom value[kMenuRoom];
    const int n = valueAtoms(value, kMenuRoom);
    for (t_atom_long i = 0; units && i < count; ++i) {
      items.push_back(juce::String::fromUTF8(atom_string(&units[i])));
      itemAtoms.push_back(units[i]);
      // The first unit equal to the value's last atom gets the tick; later duplicates stay
      // unticked.
      if (ticked < 0 && n > 0 && atom_equal(&units[i], &value[n - 1])) ticked = (int)i;
    }
    // Moves the menu to the right so that it opens over the arrows and unit, not over the number.
    xOffset = unitOffset(getWidth()) + 12;
  } else {
    t_atom_long count = kMenuRoom;
    t_atom menu[kMenuRoom];
    char enabled[kMenuRoom];
    t_atom_long tick = -1;
    std::memset(menu, 0, sizeof menu);
    std::memset(enabled, 1, sizeof enabled);
    object_method(cl, ps_getcellmenu, col, rowRefOrLookUp(), &count, menu, enabled, &tick);
    count = std::clamp<t_atom_long>(count, 0, kMenuRoom);
    for (t_atom_long i = 0; i < count; ++i) {
      items.push_back(juce::String::fromUTF8(atom_string(&menu[i])));
      itemAtoms.push_back(menu[i]);
    }
    // A tick outside the list counts as no tick, so it can neither mark an item nor shift the
    // menu.
    ticked = tick >= 0 && tick < count ? (int)tick : -1;
  }
  const auto cellMenu = zel::dataview::newCellMenu();
  juce::PopupMenu &m = *cellMenu;
  // Ids start at 1 because PopupMenu returns 0 when it is dismissed. An id minus 1 is the index
  // into itemAtoms.
  for (size_t i = 0; i < items.size(); ++i) m.addItem((int)i + 1, items[i], true, (int)i == ticked);
  // The id after the last item: with 3 items "Other..." is 4, so it cannot clash with a client's
  // entry.
  const int otherId = (int)items.size() + 1;
  int tickedPosition = ticked;
  if (flags_ & 0x800) {
    m.addItem(otherId, tr("Other..."), true, ticked < 0);
    // With nothing ticked by the client, "Other..." carries the tick, and the menu is lined up on
    // it.
    if (ticked < 0) tickedPosition = (int)items.size();
  }
  const auto cell = getScreenBounds();
  juce::PopupMenu::Options opts;
  if (tickedPosition >= 0) {
    const int itemHeight = zel::dataview::standardMenuItemHeight();
    // Raises the menu so that the ticked item lies over the cell: with the cell at y 300, position
    // 2 and items 20 high, the target is 300 - 40 - 2 = 258.
    opts = opts.withTargetScreenArea(
        {cell.getX() + xOffset, cell.getY() - tickedPosition * itemHeight - 2, cell.getWidth(), 1});
  } else {
    opts = opts.withTargetScreenArea(cell);
  }
  // Set while the menu runs, so mouseDown ignores presses on cells of this view until it closes.
  owner_->setCellMenuShowing(true);
  juce::Component::SafePointer<DataViewComponent> owner(owner_);
  const int result = zel::dataview::showCellMenu(m, opts);
  if (owner) owner->setCellMenuShowing(false);
  // The menu runs its own event loop, in which cell or view may be deleted; both are tested before
  // the choice is used.
  if (!self || !owner || result <= 0) return;
  if ((flags_ & 0x800) && result == otherId) {
    label_->openEditor();
    return;
  }
  if (result > (int)itemAtoms.size()) return;
  t_atom value[kMenuRoom];
  // Read again, as the value may have changed while the menu was open. Only its last atom is
  // replaced: 440 Hz with kHz chosen becomes 440 kHz, and a value of one atom is replaced whole.
  const int n = valueAtoms(value, kMenuRoom);
  if (n <= 0) return;
  value[n - 1] = itemAtoms[(size_t)result - 1];
  t_jdv_section *s = section_;
  const int row = row_, column = column_;
  owner->notifyBeginChange(s, row, column);
  if (owner) owner->setSectionCellValues(s, row, column, n, value);
  if (owner) owner->notifyEndChange(s, row, column);
  if (!self) return;
  // Shows what the client now holds, which need not be the item chosen.
  setState();
  repaint();
}

//==============================================================================
// Side buttons.
bool LabelCustomComponent::chooseFile(juce::String &out, bool allowFolder) {
  t_object *cl = nullptr;
  t_symbol *col = nullptr;
  t_atom_long count = 0;
  t_fourcc *types = nullptr;
  t_atom_long freeIt = 0;
  if (address(&cl, &col)) object_method(cl, ps_getcellfiletypes, col, rowRefOrLookUp(), &count, &types, &freeIt);
  // Freed only when the client asked for it.
  std::unique_ptr<t_fourcc, FreeBlock> held(freeIt ? types : nullptr);
  // A missing list counts as no types, whatever count says, and the file dialog then gets no
  // filter. At most 256 types are passed on.
  const short n = (short)std::clamp<t_atom_long>(types ? count : 0, 0, 256);
  juce::Component::SafePointer<LabelCustomComponent> self(this);
  // A folder is asked for only when "fold" is the single type; in a longer list it goes to the
  // file dialog like the others.
  if (allowFolder && n == 1 && types[0] == zel::files::fourcc("fold")) {
    short path = 0;
    if (getfolder(&path) != 0 || !self) return false;
    char full[MAX_PATH_CHARS] = "";
    if (path_topathname(path, "", full) != 0) return false;
    out = juce::String::fromUTF8(full);
    return true;
  }
  char name[MAX_PATH_CHARS] = "";
  short path = 0;
  t_fourcc type = 0;
  if (open_dialog(name, &path, &type, n ? types : nullptr, n) != 0 || !self) return false;
  // The name alone when the search path finds that very file by it.
  char found[MAX_PATH_CHARS];
  // The search works on a copy because it may rewrite the name, which is still needed for the
  // result.
  std::snprintf(found, sizeof found, "%s", name);
  short foundPath = 0;
  t_fourcc foundType = 0;
  // A file of the same name in another search path folder may be found first. The folders then
  // differ, and the full path is used so that the chosen file is meant.
  if (path_insearchpath(path) && locatefile_extended(found, &foundPath, &foundType, &type, 1) == 0 &&
      foundPath == path) {
    out = juce::String::fromUTF8(name);
    return true;
  }
  char full[MAX_PATH_CHARS] = "";
  if (path_topathname(path, name, full) != 0) return false;
  out = juce::String::fromUTF8(full);
  return true;
}

bool LabelCustomComponent::runModalEditor(juce::String &out) {
  t_object *cl = nullptr;
  t_symbol *col = nullptr;
  char prompt[kTextBuffer] = "";
  const bool addressed = address(&cl, &col);
  if (addressed) object_method(cl, ps_getcelldescription, col, rowRefOrLookUp(), prompt);
  // Ends the description even if the client filled the whole buffer.
  prompt[sizeof prompt - 1] = 0;
  juce::Component::SafePointer<LabelCustomComponent> self(this);
  juce::Component *over = owner_ ? static_cast<juce::Component *>(owner_) : static_cast<juce::Component *>(this);
  auto window = std::make_unique<ModalEditorWindow>(over, label_->getText(), juce::String::fromUTF8(prompt), false);
  if (addressed) object_attr_setlong(cl, ps_modal, 1);
  int result = 0;
#if JUCE_MODAL_LOOPS_PERMITTED
  result = window->runModalLoop();
#endif
  // The client may have gone or been exchanged while the window ran. The old pointer is used only
  // if the view still has the same client.
  if (addressed && self && owner_ && owner_->getClient() == cl) object_attr_setlong(cl, ps_modal, 0);
  juce::String text;
  window->getEditorText(text);
  window.reset();
  // A result of 0 means nothing was confirmed; it also stays 0 in builds without modal loops,
  // where the window never runs.
  if (!self || result == 0) return false;
  out = text;
  return true;
}

void LabelCustomComponent::buttonClicked(juce::Button *) {
  juce::Component::SafePointer<LabelCustomComponent> self(this);
  juce::String text;
  bool changed = false;
  if (flags_ & 0x10) {
    changed = chooseFile(text, true);
  } else if (flags_ & 0x10000) {
    // On a filled cell the button clears: text is still empty here, and that is what gets sent.
    if (label_->getText().isNotEmpty()) changed = true;  // "clear"
    else changed = chooseFile(text, false);
  } else if (flags_ & 0x20) {
    return;
  } else if (flags_ & 0x40) {
    changed = runModalEditor(text);
  } else if (flags_ & 0x20000) {
    text = tr("scanning...");
    changed = true;
  }
  // The cell may have been replaced while a dialog ran.
  if (!self || !changed) return;
  label_->setText(text, juce::sendNotification);
  // Label::setText does not call this hook itself, and the new text reaches the client through it,
  // inside the begin and end notices of labelTextChanged.
  label_->textWasEdited();
}
