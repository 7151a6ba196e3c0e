/*
 * Connects the box's state and its reference object's snapshots to a list box, which asks the
 * model for rows, icons and colours and reports clicks, keys and drags back to it. Most commands
 * leave as messages to the box, while embedding, renaming, moving and revealing go to the
 * reference object itself. The box's fields are the shared state: rowtoedit opens and ends a
 * rename, lastselectedrow follows the selection, and draggedrow and insertionindex describe a
 * drag, with -1 for none. A rename spans several refreshes: one puts the label into a row, and a
 * later one, once rowtoedit has changed, sends the new name. Snapshot numbers are section rows, so
 * list rows, which also count the header, must be converted first.
 */
#include "patcherframe/SnapshotListViewComponent.h"

#include <algorithm>
#include <cstring>

#include "zel/host/jgraphics.h"
#include "patcherframe/snapshots_internal.h"
#include "uikit/rowpainters.h"
#include "uikit/theme.h"
#include "zel/external.h"
#include "zel/host/symbols.h"
#include "zel/jcolor.h"
#include "zel/jdrag.h"
#include "zel/jgraphics.h"
#include "zel/jgraphics_pattern.h"
#include "zel/jgraphics_surface.h"
#include "zel/jsvg.h"
#include "zel/locatefile.h"
#include "zel/object_attr.h"
#include "zel/path.h"
#include "zel/patcherview.h"
#include "zel/searchpath.h"
#include "zel/zelcache.h"
#include "zel/host/graphics_links.h"

using zel::uikit::themeColour;

using namespace zel::patcherframe;

namespace {

juce::String tr(const char *text) { return juce::String::fromUTF8(str_tr(text)); }

// An icon file, the theme colour names that replace its pure white and pure black, and the number
// the row height is divided by to get the drawn size.
struct IconLook {
  const char *file, *white, *black;
  double divisor;
};

// In the order of SnapshotListBoxModel::Icon.
const IconLook kIcons[] = {
    {"cp_triangle_fill.svg", "zelwindow_posttext", "zelwindow_posttext", 2.25},
    {"cp_triangle_fill.svg", "toolbar_disabled_inactive", "toolbar_disabled_inactive", 2.25},
    {"cp_triangle_fill.svg", "toolbar_enabled_modified", "toolbar_enabled_modified", 2.25},
    {"filledcircle.svg", "refbar_stripe2", "zelwindow_posttext", 3.0},
    {"filledcircle.svg", "inspector_background", "zelwindow_posttext", 3.0},
    {"circle.svg", "refbar_stripe2", "zelwindow_posttext", 3.0},
    {"circle.svg", "inspector_background", "zelwindow_posttext", 3.0},
};

// Renders one icon into an image as large as the row height. The result is a null image when the
// file is not found or cannot be loaded, so users of icons_ test isValid() where a missing icon
// matters.
juce::Image makeIcon(const IconLook &look) {
  char name[MAX_PATH_CHARS];
  std::strncpy(name, look.file, sizeof name - 1);
  name[sizeof name - 1] = 0;
  // The program's "interfaces" support folder first, as for toolbar icons,
  // then the file search.
  short path = 0, folder = 0;
  t_fileinfo info;
  if (path_sysnameinpath("interfaces", &folder) == 0 && folder && path_fileinfo(name, folder, &info) == 0) {
    path = folder;
  } else {
    t_fourcc type = 0;
    if (locatefile_extended(name, &path, &type, nullptr, 0) != 0) return {};
  }
  t_jsvg *svg = jsvg_create_from_file(name, path);
  if (!svg) return {};
  constexpr int surfaceSize = SnapshotListBoxModel::rowHeight;
  // With a 24-pixel row, a divisor of 2.25 gives size 10 at x 7, y 3, and a divisor of 3 gives
  // size 8 at x 8, y 4. The icon is centred across and sits a little above the middle.
  const int size = (int)(surfaceSize / look.divisor);
  const int x = (int)(surfaceSize / 2 - size / 2.0);
  const int y = x - 4;
  const t_jrgba black = {0, 0, 0, 1}, white = {1, 1, 1, 1};
  const t_jrgba toBlack = zel::uikit::themeRgba(look.black), toWhite = zel::uikit::themeRgba(look.white);
  t_jsvg_remap *remap = jsvg_remap_create(svg);
  jsvg_remap_addcolor(remap, &black, &toBlack);
  jsvg_remap_addcolor(remap, &white, &toWhite);
  // Stays null if the remap yields nothing; the drawing below then falls back to the SVG in its
  // own colours.
  t_jsvg *recoloured = nullptr;
  jsvg_remap_perform(remap, &recoloured);
  juce::Image image;
  if (t_jsurface *surface = jgraphics_image_surface_create(JGRAPHICS_FORMAT_ARGB32, surfaceSize, surfaceSize)) {
    if (t_jgraphics *g = jgraphics_create(surface)) {
      jgraphics_set_source_jrgba(g, &toBlack);
      t_rect r = {(double)x, (double)y, (double)size, (double)size};
      jgraphics_draw_jsvg(g, recoloured ? recoloured : svg, &r, 0, 1.0);
      jgraphics_destroy(g);
    }
    // The copy has its own pixels, so the image stays valid after the surface is destroyed on the
    // next line.
    image = jgraphics_image_from_surface(surface).createCopy();
    jgraphics_surface_destroy(surface);
  }
  if (recoloured) jsvg_destroy(recoloured);
  jsvg_remap_destroy(remap);
  jsvg_destroy(svg);
  return image;
}

void send(t_snapshotlistview *box, const char *message) { object_method(&box->box.ob, gensym(message)); }

}  // namespace

//==============================================================================
SnapshotLabel::SnapshotLabel(t_snapshotlistview *b) : box(b) {
  setColour(juce::Label::backgroundColourId, themeColour("inspector_texteditor_background"));
  setColour(juce::TextEditor::highlightColourId, themeColour("inspector_selection"));
}

// The label joins its host inside the host's constructor, when the host still has no size. The
// width less 56 would then be negative, hence the clamps to 0; the host's resized() sets the real
// bounds later.
void SnapshotLabel::place() {
  if (juce::Component *p = getParentComponent())
    setBounds(p->getX() + textOffset, 2, std::max(0, p->getWidth() - 56), std::max(0, p->getHeight() - 4));
}

// Runs when the label joins its host and again when the list puts that host on screen. The first
// time nothing is showing yet, so only the second opens the editor. The isBeingEdited() test keeps
// later hierarchy changes from reopening it and losing typed text.
void SnapshotLabel::parentHierarchyChanged() {
  juce::Label::parentHierarchyChanged();
  if (!getParentComponent()) return;
  place();
  // Opened once the row is on screen, so the editor gets the keyboard.
  if (isShowing() && !isBeingEdited()) {
    showEditor();
    if (juce::TextEditor *e = getCurrentTextEditor()) {
      e->setColour(juce::TextEditor::highlightColourId, themeColour("inspector_selection"));
      e->selectAll();
    }
  }
}

void SnapshotLabel::resized() { juce::Label::resized(); }

// The text must be copied into the label before finish(), which discards what the editor holds.
// The label's text is what refreshComponentForSectionRow() later sends as the name.
void SnapshotLabel::textEditorReturnKeyPressed(juce::TextEditor &e) {
  setText(e.getText(), juce::dontSendNotification);
  finish();
}

// Without the copy the label still holds the name it was given when the rename began, so that old
// name is what gets sent.
void SnapshotLabel::textEditorEscapeKeyPressed(juce::TextEditor &) { finish(); }

// Clicking elsewhere keeps the typed text, as Return does. The guard matters because closing the
// editor can itself cause a loss of focus, and after Escape that would bring the rejected text
// back.
void SnapshotLabel::textEditorFocusLost(juce::TextEditor &e) {
  if (finishing_) return;
  setText(e.getText(), juce::dontSendNotification);
  finish();
}

// Closing the editor or setting the attribute can lead back here through a loss of focus, so
// finishing_ lets only the outermost call act. The label belongs to the model and not to the row,
// so it is still there for the last line even if the attribute change makes the list delete the
// host.
void SnapshotLabel::finish() {
  if (finishing_) return;
  finishing_ = true;
  hideEditor(true);
  if (getParentComponent() && box) object_attr_setlong(&box->box.ob, ps_rowtoedit, -1);
  finishing_ = false;
}

//==============================================================================
SnapshotLabelHost::SnapshotLabelHost(SnapshotLabel *l, std::function<void(SnapshotLabelHost *)> g)
    : label_(l), gone(std::move(g)) {
  // Clicks on the host itself fall through to the row, while the label and its editor still
  // receive theirs.
  setInterceptsMouseClicks(false, true);
  if (label_) addAndMakeVisible(label_);
}

// Whether the label is still held must be noted before release(), which clears label_. A host that
// was released earlier is deleted without calling gone.
SnapshotLabelHost::~SnapshotLabelHost() {
  const bool holding = label_ != nullptr;
  release();
  if (holding && gone) gone(this);
}

// A host 300 wide and 24 high places the label at x 54, y 2, 244 wide and 20 high.
void SnapshotLabelHost::resized() {
  if (label_ && label_->getParentComponent() == this) {
    label_->setBounds(label_->textOffset, 2, std::max(0, getWidth() - 56), std::max(0, getHeight() - 4));
  }
}

// There is one label for all rows, and a newer host may already have taken it over. The parent
// test keeps an old host from pulling it out of the new one.
void SnapshotLabelHost::release() {
  if (label_ && label_->getParentComponent() == this) removeChildComponent(label_);
  label_ = nullptr;
}

//==============================================================================
SnapshotListBoxModel::SnapshotListBoxModel(t_snapshotlistview *b)
    : box(b), label(std::make_unique<SnapshotLabel>(b)) {
  makeIcons();
}

SnapshotListBoxModel::~SnapshotListBoxModel() = default;

// The default path points to the cache folder only while the icons load. The earlier value is put
// back last, so the switch does not outlast this call.
void SnapshotListBoxModel::makeIcons() {
  const short was = path_getdefault();
  if (short cache = zelcache_getpath()) path_setdefault(cache, 0);
  for (int i = 0; i < iconCount; ++i) icons_[i] = makeIcon(kIcons[i]);
  path_setdefault(was, 0);
}

t_object *SnapshotListBoxModel::ref() const { return box ? box->refobject : nullptr; }

// The clamp turns a negative answer into 0 and caps a huge one at 16777216, so the conversion to
// int and the extra row added by getNumRowsForSection() cannot overflow.
int SnapshotListBoxModel::snapshotCount() const {
  t_object *o = ref();
  if (!o) return 0;
  const t_atom_long n = snapshotAsk(o, "getnumsnapshots");
  return (int)std::clamp<t_atom_long>(n, 0, 1 << 24);
}

// With three snapshots, rows 0 to 2 are snapshots and row 3 is "New...". Without a reference
// object no row counts as new.
bool SnapshotListBoxModel::isNewRow(int row) const { return ref() && row == snapshotCount(); }

int SnapshotListBoxModel::getNumSections() { return 1; }
// The address of section_ serves purely as the section's identity; the value stored there is not
// used.
void *SnapshotListBoxModel::getSectionAtIndex(int index) { return index == 0 ? &section_ : nullptr; }

int SnapshotListBoxModel::getNumRowsForSection(void *) { return ref() ? snapshotCount() + 1 : 0; }

juce::String SnapshotListBoxModel::getSectionHeaderName(void *) { return tr("Snapshots"); }

int SnapshotListBoxModel::getSectionDefaultShowingItemCount(void *) { return showingCount; }

// A snapshot's name goes into detail and leaves text empty, whereas "New..." goes into text and
// has no icons.
void SnapshotListBoxModel::getSectionItem(void *, int row, juce::Image &icon, juce::Image *secondIcon,
                                          juce::String &text, juce::String &detail) {
  icon = {};
  if (secondIcon) *secondIcon = {};
  text.clear();
  detail.clear();
  t_object *o = ref();
  if (!o) return;
  if (isNewRow(row)) {
    text = tr("New...");
    return;
  }
  t_symbol *name = snapshotName(o, row);
  detail = name ? juce::String::fromUTF8(name->s_name) : juce::String();
  // Only the current snapshot gets a state of its own: valid or modified. If the modified icon
  // failed to load, the valid one stands in for it; if the valid one is missing, every snapshot
  // takes the notCurrent icon.
  if (icons_[currentValid].isValid() && snapshotAsk(o, "getcurrentsnapshot") == row) {
    const bool valid = object_attr_getlong(o, ps_snapshotvalid) != 0;
    icon = valid || !icons_[currentModified].isValid() ? icons_[currentValid] : icons_[currentModified];
  } else {
    icon = icons_[notCurrent];
  }
  if (!secondIcon) return;
  // The embed icons are shown only if all four loaded, so that the column never has icons on some
  // rows and gaps on others.
  for (int i = embeddedEven; i <= plainOdd; ++i)
    if (!icons_[i].isValid()) return;
  // The odd and even variants had their white recoloured to the stripe colour that
  // getSectionItemBackgroundColour() gives an unselected row of that parity, so the icon blends
  // with its row.
  const bool odd = (row & 1) != 0;
  if (snapshotAsk(o, "getembedsnapshot", row))
    *secondIcon = icons_[odd ? embeddedOdd : embeddedEven];
  else
    *secondIcon = icons_[odd ? plainOdd : plainEven];
}

juce::Font SnapshotListBoxModel::getSectionItemFont(void *, int) {
  return zel::uikit::interfaceFont(13.0f, juce::Font::italic);
}

// The column where the button went down decides the action. Up to x 41 is the state icon, which
// sends the same message as "Restore Snapshot"; 42 to 53 is the embed icon; from 54, the label's
// offset, the name begins. The menu opens only from the name, because the columns are tested
// before the button.
void SnapshotListBoxModel::sectionItemClicked(void *s, int row, const juce::MouseEvent &e) {
  if (!ref()) return;
  if (isNewRow(row)) {
    send(box, "addsnapshot");
    return;
  }
  const int x = e.getMouseDownX();
  if (x <= 41) {
    send(box, "doubleclicked");
  } else if (x <= 53) {
    t_atom a[2];
    atom_setlong(a, row);
    // Sends the opposite of the present state: an embedded snapshot gets 0, any other gets 1.
    atom_setlong(a + 1, snapshotAsk(ref(), "getembedsnapshot", row) ? 0 : 1);
    object_method_typed(ref(), ps_setembedsnapshot, 2, a, nullptr);
  } else if (!e.mods.isPopupMenu()) {
    // A plain click on a name ends a rename that is open in any row before the clicked row is
    // recorded.
    object_attr_setlong(&box->box.ob, ps_rowtoedit, -1);
    selectedRowsChangedInSection(s, row);
  } else {
    popupMenu(row, e);
  }
}

// The order must match menuChoice(), which works by index, and the count must stay at the seven
// that popupMenu() copies.
juce::StringArray SnapshotListBoxModel::menuItemsFor(int row) const {
  const bool embedded = ref() && snapshotAsk(ref(), "getembedsnapshot", row) != 0;
  return {tr("Restore Snapshot"), tr("Snapshot"),        tr("Add Snapshot"),
          tr(embedded ? "Unembed Snapshot" : "Embed Snapshot"), tr("Rename Snapshot"), tr("Delete Snapshot"),
          tr("Show in File Manager")};
}

// The click is converted from the row to the box's component, then offset by the box's position in
// the view, then mapped to the screen. For a box at 100, 50 and a click at 60, 30 inside it, the
// canvas point is 160, 80. Without an owner or a patcher view there is no menu.
void SnapshotListBoxModel::popupMenu(int row, const juce::MouseEvent &e) {
  t_object *view = box->owner ? static_cast<t_object *>(object_attr_getobj(box->owner, ps_patcherview)) : nullptr;
  if (!view) return;
  t_rect r = {0, 0, 0, 0};
  jbox_get_rect_for_view(&box->box.ob, view, &r);
  juce::Point<int> p = e.getPosition();
  if (box->component) p = e.getEventRelativeTo(box->component).getPosition();
  long sx = 0, sy = 0;
  zel::graphics::links::view_canvas_to_screen(view, r.x + p.x, r.y + p.y, &sx, &sy);
  const juce::StringArray items = menuItemsFor(row);
  t_symbol *names[7];
  for (int i = 0; i < 7; ++i) names[i] = gensym(items[i].toRawUTF8());
  menuChoice(row, snapshots_menupopup()(7, names, view, sx, sy));
}

// Choices 0 to 5 go to the box without a row number; only choice 6 uses the row passed in.
void SnapshotListBoxModel::menuChoice(int row, long choice) {
  static const char *const messages[] = {"doubleclicked",        "snapshotselected",      "addsnapshot",
                                         "toggleembedsnapshot", "renameselectedsnapshot", "deleteselectedsnapshot"};
  if (choice >= 0 && choice < 6) {
    send(box, messages[choice]);
  } else if (choice == 6 && ref()) {
    snapshotReveal(ref(), row);
  }
}

void SnapshotListBoxModel::sectionItemDoubleClicked(void *, int row, const juce::MouseEvent &) {
  if (ref() && !isNewRow(row)) send(box, "renameselectedsnapshot");
}

// Landing on "New..." leaves the last snapshot row in place. A row of -1, which fixSelection()
// passes when nothing is selected, is recorded. The owner refreshes its commands in either case.
void SnapshotListBoxModel::selectedRowsChangedInSection(void *, int row) {
  if (!isNewRow(row)) box->lastselectedrow = row;
  if (box->owner) object_method(box->owner, ps_refreshcommands);
}

bool SnapshotListBoxModel::paintSectionRowItem(void *s, int row, juce::Graphics &g, int width, int height,
                                               bool selected) {
  juce::Image first, second;
  juce::String text, detail;
  getSectionItem(s, row, first, &second, text, detail);
  g.setColour(getSectionItemBackgroundColour(s, row, selected));
  zel::uikit::paintRowItem(g, width, height, false, false, getSectionItemFont(s, row), first, &second, text, detail,
                           false);
  // The insertion line is drawn at the top of the row it precedes, except on the dragged row
  // itself. A position after the last row has no row below it, so "New..." draws it at its bottom
  // edge: with three snapshots that is index 4.
  const t_atom_long j = box->insertionindex;
  if (j < 0) return true;
  g.setColour(juce::Colour(indicatorColour));
  if (j == row && j != box->draggedrow)
    g.fillRect(0, 0, width, 2);
  else if (isNewRow(row) && j == getNumRowsForSection(s))
    g.fillRect(0, height - 2, width, 2);
  return true;
}

bool SnapshotListBoxModel::paintSectionHeader(void *s, juce::Graphics &g, int width, int height, bool) {
  g.fillAll(themeColour("inspector_header_background"));
  g.setColour(themeColour("inspector_headerline"));
  g.fillRect(0, 0, width, 1);
  g.setColour(themeColour("zelwindow_posttext"));
  g.setFont(zel::uikit::interfaceFont(15.0f, juce::Font::bold));
  g.drawText(getSectionHeaderName(s), 26, 0, width - 26, height, juce::Justification::centredLeft, true);
  return true;
}

// The list hands over the row's present component, which must be either returned or deleted here.
// A row needs the label only while it is a selected snapshot row equal to rowtoedit; once that
// stops being so, this call sends the name and removes the host.
juce::Component *SnapshotListBoxModel::refreshComponentForSectionRow(void *, int row, bool selected,
                                                                     juce::Component *existing) {
  t_object *o = ref();
  const bool wanted = o && !isNewRow(row) && row == box->rowtoedit && selected;
  if (auto *host = dynamic_cast<SnapshotLabelHost *>(existing)) {
    // A refresh while the rename is open leaves the label and its editor.
    if (wanted && openRename_ == row && renameObject_ == o) return host;
    // A rename of another object's snapshot (the list shows a new one now)
    // is dropped.
    if (openRename_ >= 0 && o && o == renameObject_) {
      // The name comes from the label and not from its editor, so text still being typed counts
      // only after Return or a loss of focus has copied it.
      SnapshotEditContext context(o);
      t_atom a[2];
      atom_setlong(a, openRename_);
      atom_setsym(a + 1, gensym(label->getText().toRawUTF8()));
      object_method_typed(o, ps_setsnapshotname, 2, a, nullptr);
    }
    // The rename state is cleared and the label released before the host is deleted below.
    // Otherwise the host's destructor would call gone and treat the finished rename as a cancelled
    // one.
    openRename_ = -1;
    renameObject_ = nullptr;
    renameHost_ = nullptr;
    host->release();
  }
  delete existing;
  if (!wanted) return nullptr;
  label->setFont(getSectionItemFont(nullptr, row));
  t_symbol *name = snapshotName(o, row);
  // The label must hold the current name before its host is shown, since the editor opens with the
  // label's text as soon as the row is on screen.
  label->setText(name ? juce::String::fromUTF8(name->s_name) : juce::String(), juce::dontSendNotification);
  label->textOffset = SnapshotLabel::offset;
  openRename_ = row;
  renameObject_ = o;
  // A row the list deletes with the rename open cancels it: the name stays.
  renameHost_ = new SnapshotLabelHost(label.get(), [this](SnapshotLabelHost *h) {
    // A host deleted after a newer one has taken over must not cancel the newer rename.
    if (h != renameHost_) return;
    renameHost_ = nullptr;
    openRename_ = -1;
    renameObject_ = nullptr;
    if (label->isBeingEdited()) label->hideEditor(true);
  });
  return renameHost_;
}

juce::Colour SnapshotListBoxModel::getSectionHeaderBackgroundColour(void *, bool) {
  return themeColour("inspector_background");
}
juce::Colour SnapshotListBoxModel::getSectionHeaderTextColour(void *, bool) {
  return themeColour("zelwindow_posttext");
}
juce::Colour SnapshotListBoxModel::getSectionItemTextColour(void *, int, bool) {
  return themeColour("zelwindow_posttext");
}

// The selection colour drops to half strength while the box lacks focus. Unselected rows alternate
// between two colours by parity.
juce::Colour SnapshotListBoxModel::getSectionItemBackgroundColour(void *, int row, bool selected) {
  if (selected) {
    const juce::Colour c = themeColour("inspector_selectedrow");
    return box->focused ? c : c.withMultipliedAlpha(0.5f);
  }
  return themeColour((row & 1) ? "inspector_background" : "refbar_stripe2");
}

void SnapshotListBoxModel::deleteKeyPressed(void *s, int row) {
  if (s && ref() && !isNewRow(row)) send(box, "deleteselectedsnapshot");
}

// Return on a snapshot does what "Restore Snapshot" does in the menu, and on "New..." it adds one.
void SnapshotListBoxModel::returnKeyPressed(void *s, int row) {
  if (!s || !ref()) return;
  send(box, isNewRow(row) ? "addsnapshot" : "doubleclicked");
}

// draggedrow also tells mouseDrag() and mouseUp() that a drag is on, so each way out without a
// drag must set it back to -1. With several rows selected, the first one counts.
juce::String SnapshotListBoxModel::getSectionDragSourceDescription(void *, const juce::SparseSet<int> &rows) {
  box->draggedrow = rows.isEmpty() ? -1 : rows[0];
  // Neither the header nor "New..." moves.
  if (box->draggedrow < 0 || isNewRow((int)box->draggedrow) || !ref()) {
    box->draggedrow = -1;
    return {};
  }
  struct _jdrag *d = jdrag_new();
  if (!d) {
    box->draggedrow = -1;
    return {};
  }
  jdrag_addsource(d, &box->box.ob, 0);
  return juce::String::fromUTF8(jdrag_tostring(d));
}

//==============================================================================
SnapshotListBox::SnapshotListBox(const juce::String &name, SnapshotListBoxModel *m)
    : HierarchicalListBox(name, m), snapshots_(m) {}

// Looks at the row below first and stays put if it is "New...". That row is the last, so moving up
// from a snapshot needs no such test.
void SnapshotListBox::selectNext() {
  const int selected = getSelectedRow();
  if (selected >= 0) {
    void *s = nullptr;
    int r = 0;
    bool header = false;
    rowToSectionAndRow(selected + 1, &s, r, header);
    if (s && !header && snapshots_->isNewRow(r)) return;
  }
  HierarchicalListBox::selectNext();
}

void SnapshotListBox::selectPrevious() { HierarchicalListBox::selectPrevious(); }

// Plain arrows are taken here so that Down stops at the last snapshot; the list's own handling
// would go on to "New...".
bool SnapshotListBox::keyPressed(const juce::KeyPress &key) {
  if (key.isKeyCode(juce::KeyPress::downKey) && !key.getModifiers().isAnyModifierKeyDown()) {
    selectNext();
    return true;
  }
  if (key.isKeyCode(juce::KeyPress::upKey) && !key.getModifiers().isAnyModifierKeyDown()) {
    selectPrevious();
    return true;
  }
  return juce::ListBox::keyPressed(key);
}

// The first pass moves a selection from "New..." to the snapshot above it, and the second reads
// back the row now selected. With three snapshots, row 3 becomes row 2, and 2 is reported. With no
// snapshots "New..." is row 0 and has nothing above it, so the selection is cleared and -1
// reported.
void SnapshotListBox::fixSelection() {
  void *s = snapshots_->getSectionAtIndex(0);
  int r = -1;
  for (int guard = 0; guard < 2; ++guard) {
    const int selected = getSelectedRow();
    void *in = nullptr;
    bool header = false;
    r = -1;
    if (selected >= 0) rowToSectionAndRow(selected, &in, r, header);
    if (!in || header || !snapshots_->isNewRow(r)) break;
    if (r == 0) {
      deselectAllRows();
      r = -1;
      break;
    }
    int above = 0;
    sectionAndRowToRow(in, r - 1, above);
    selectRow(above, false, true);
  }
  snapshots_->selectedRowsChangedInSection(s, r);
}

//==============================================================================
SnapshotListViewComponent::SnapshotListViewComponent(t_snapshotlistview *b, t_object *v)
    : box_(b),
      view_(v),
      model_(std::make_unique<SnapshotListBoxModel>(b)),
      listBox_(std::make_unique<SnapshotListBox>("Snapshots", model_.get())) {
  listBox_->setColour(juce::ListBox::backgroundColourId, juce::Colours::transparentBlack);
  addAndMakeVisible(*listBox_);
  // Drags start in the list's nested row components, so this component listens to all of them;
  // mouseDrag() and mouseUp() depend on it.
  listBox_->addMouseListener(this, true);
}

SnapshotListViewComponent::~SnapshotListViewComponent() {
  listBox_->removeMouseListener(this);
  // The box may already point to another component, which must keep its place.
  if (box_ && box_->component == this) box_->component = nullptr;
  // Deleting the list deletes its row hosts, and a host with an open rename calls back into the
  // model and its label, so both must still exist here.
  listBox_.reset();
}

void SnapshotListViewComponent::resized() { listBox_->setBounds(getLocalBounds()); }

// The row count must be up to date before fixSelection() looks for "New...", whose row depends on
// it.
void SnapshotListViewComponent::refresh() {
  listBox_->updateContent();
  listBox_->fixSelection();
  listBox_->repaint();
  repaint();
}

// The list's insertion index counts the header too. With the header at list row 0 and the first
// snapshot at 1, index 3 becomes 2, and index 0, above the header, is raised from -1 to 0.
int SnapshotListViewComponent::insertionRowAt(juce::Point<int> p) {
  const int index = listBox_->getInsertionIndexForPosition(p.x, p.y);
  int start = 0;
  listBox_->sectionAndRowToRow(model_->getSectionAtIndex(0), 0, start);
  return std::max(0, index - start);
}

void SnapshotListViewComponent::mouseDrag(const juce::MouseEvent &e) {
  if (box_->draggedrow < 0) return;
  box_->insertionindex = insertionRowAt(e.getEventRelativeTo(listBox_.get()).getPosition());
  listBox_->repaint();
}

void SnapshotListViewComponent::mouseUp(const juce::MouseEvent &e) {
  if (box_->draggedrow < 0) return;
  const t_atom_long from = box_->draggedrow;
  t_atom_long to = insertionRowAt(e.getEventRelativeTo(listBox_.get()).getPosition());
  // The insertion index counts the rows with the dragged one still in place. Moving row 1 to the
  // gap at 3 therefore sends 2, while moving row 3 to the gap at 1 sends 1 unchanged.
  if (to > from) --to;
  bool moved = false;
  if (t_object *o = box_->refobject) {
    SnapshotEditContext context(o);
    t_atom a[2];
    atom_setlong(a, from);
    atom_setlong(a + 1, to);
    object_method_typed(o, ps_movesnapshot, 2, a, nullptr);
    moved = true;
  }
  // Both fields are reset even when there was no object to move in, so the insertion line
  // disappears and the next mouse release is not taken for a drop.
  box_->draggedrow = -1;
  box_->insertionindex = -1;
  if (moved) listBox_->updateContent();
  listBox_->fixSelection();
  listBox_->repaint();
}
