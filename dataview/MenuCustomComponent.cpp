// Menu cells: which menu the flags choose, what the cell shows, and how a
// choice becomes a value inside begin and end notices. The client's menu is
// read into a buffer of fixed room, and nothing past the count it gives is
// taken as an item.
#include "dataview/MenuCustomComponent.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>

#include "dataview/DataViewComponent.h"
#include "dataview/cellmenu.h"
#include "dataview/dataview_links_internal.h"
#include "uikit/lookandfeels.h"
#include "zel/host/jpopupmenu.h"
#include "dataview/jdataview.h"
#include "zel/atom.h"
#include "zel/host/symbols.h"
#include "zel/object_method.h"
#include "zel/style.h"
#include "zel/symbol.h"
#include "zel/sysmem.h"

namespace nb = zel::dataview::links;

namespace {

// The number of atoms in each buffer lent to the client. The same number goes in through count,
// and the count that comes back is checked against it before an atom is read.
constexpr t_atom_long kRoom = 512;

juce::String tr(const char *text) { return juce::String::fromUTF8(gensym_tr(text)->s_name); }

// Converts one atom through a stack buffer whose address and size are passed in. The last byte is
// set to zero after the call, so fromUTF8 stops inside the buffer even for a text that fills it.
juce::String textOf(const t_atom *a) {
  char buf[1024];
  char *p = buf;
  long size = (long)sizeof buf;
  buf[0] = 0;
  // An item is shown as it reads: a name with spaces is not quoted.
  atom_gettext(1, a, &size, &p, atomtext_rawsymbols);
  buf[sizeof buf - 1] = 0;
  return juce::String::fromUTF8(buf);
}

// Works on its own copy of the list. Null entries have to go before the sort, because the
// comparison reads s_name. The order is by bytes, so "Zapfino" comes before "arial".
std::vector<t_symbol *> sortedByName(std::vector<t_symbol *> v) {
  v.erase(std::remove(v.begin(), v.end(), nullptr), v.end());
  std::sort(v.begin(), v.end(), [](t_symbol *a, t_symbol *b) { return std::strcmp(a->s_name, b->s_name) < 0; });
  return v;
}

}  // namespace

MenuCustomComponent::MenuCustomComponent(DataViewComponent *owner, long flags, t_symbol *option)
    : DataTableComponent(owner, flags, option) {}

MenuCustomComponent::~MenuCustomComponent() = default;

// The order of the tests matters when several bits are set: font wins over style, and style over
// index. Flags of 0x41 therefore give a style menu.
MenuCustomComponent::Kind MenuCustomComponent::kind() const {
  if (flags_ & 0x2) return Kind::font;
  if (flags_ & 0x40) return Kind::style;
  return (flags_ & 0x1) ? Kind::index : Kind::plain;
}

// Only an index cell keeps its value between paints; the other kinds ask the client again in
// shownText. With 0x4 the owner draws the cell and chosen_ is not needed, so it is left alone.
void MenuCustomComponent::setState() {
  if (kind() == Kind::index && !(flags_ & 0x4) && owner_)
    chosen_ = owner_->getSectionCellIntegerValue(section_, row_, column_);
}

// Gives the first atom of the cell's value. On false, out is left unwritten, so callers test the
// result before they read it. A count above the room is refused outright here, while clientItems
// cuts it down.
bool MenuCustomComponent::firstValue(t_atom *out) {
  t_object *cl = nullptr;
  t_symbol *col = nullptr;
  if (!address(&cl, &col)) return false;
  auto values = std::make_unique<t_atom[]>((size_t)kRoom);
  std::memset(values.get(), 0, sizeof(t_atom) * (size_t)kRoom);
  t_atom_long count = kRoom;
  object_method(cl, ps_getcellvalue, col, rowRefOrLookUp(), &count, values.get());
  if (count < 1 || count > kRoom) return false;
  *out = values[0];
  return true;
}

// Without an address the result is empty, which popupMenu treats as no menu and shownText as no
// text.
MenuCustomComponent::Items MenuCustomComponent::clientItems() {
  Items out;
  t_object *cl = nullptr;
  t_symbol *col = nullptr;
  if (!address(&cl, &col)) return out;
  auto atoms = std::make_unique<t_atom[]>((size_t)kRoom);
  std::memset(atoms.get(), 0, sizeof(t_atom) * (size_t)kRoom);
  t_atom_long count = kRoom, ticked = -1;
  char *flags = nullptr;
  object_method(cl, ps_getcellmenu, col, rowRefOrLookUp(), &count, atoms.get(), &flags, &ticked);
  // The client allocates the flags and this side frees them. The holder does so on every way out,
  // while the loop below still reads through the plain pointer.
  std::unique_ptr<char, void (*)(char *)> held(flags, [](char *p) {
    if (p) sysmem_freeptr(p);
  });
  // A negative count becomes 0 and 600 becomes 512, so the range copied next stays inside the
  // buffer.
  count = std::clamp<t_atom_long>(count, 0, kRoom);
  out.atoms.assign(atoms.get(), atoms.get() + count);
  // No flag array means that every item is enabled. When there is one, it is read for each item
  // kept.
  for (t_atom_long i = 0; i < count; ++i) out.enabled.push_back(!flags || flags[i] != 0);
  out.ticked = ticked >= 0 && ticked < count ? (int)ticked : -1;
  return out;
}

// An index cell stores only a number, so its text is looked up in a freshly read menu on each
// call, and a change in the client's items shows at the next paint. An index outside the menu
// gives an empty text.
juce::String MenuCustomComponent::shownText() {
  if (kind() == Kind::index) {
    Items items = clientItems();
    if (chosen_ >= 0 && chosen_ < (int)items.atoms.size()) return textOf(&items.atoms[(size_t)chosen_]);
    return {};
  }
  t_atom a;
  return firstValue(&a) ? textOf(&a) : juce::String();
}

void MenuCustomComponent::paint(juce::Graphics &g) {
  if (!owner_ || !owner_->getDataView()) return;
  if (flags_ & 0x4) {
    owner_->paintSectionCellOrdinary(g, section_, row_, column_, getWidth(), getHeight());
    DataTableComponent::paint(g);
    return;
  }
  const juce::String text = shownText();
  if (text.isNotEmpty()) {
    juce::Colour ink;
    owner_->getSectionCellTextColour(section_, row_, column_, ink);
    ink = ink.withAlpha(isEnabled() ? 1.f : 0.5f);
    const double indent = owner_->getSectionCellIndent(section_, row_, column_);
    // drawTextInCell is handed a writable character pointer, so the text is copied into a string
    // that lives until the call is over.
    std::string t = text.toStdString();
    // The text begins 14 pixels after the indent to leave room for the arrows, and its width
    // shrinks by as much: an indent of 10 in a cell 100 wide puts the arrows at 16 and the text at
    // 24, with 76 left.
    owner_->drawTextInCell(g, ink, t.data(), indent + 14, getWidth() - (indent + 14), getHeight(), 0, false);
    drawArrows(g, (int)indent + 6, 0);
  } else {
    drawArrows(g, 6, 0);
  }
  DataTableComponent::paint(g);
}

bool MenuCustomComponent::returnKeyPressed() {
  popupMenu();
  return true;
}

void MenuCustomComponent::mouseDown(const juce::MouseEvent &) {
  // The owner holds this mark, so an open menu in one cell also stops a press on another menu cell
  // of the same view from opening a second.
  if (owner_ && owner_->isCellMenuShowing()) return;
  popupMenu();
}

// The ids given here are decoded again in popupMenu, so the two must change together: 1 shows the
// fonts, 2 clears if 0x20 is set, recent fonts start at 3 (2 without Clear), favourites at 1000,
// and 2000 adds a favourite.
int MenuCustomComponent::populateFontMenu(juce::PopupMenu &menu, t_symbol *current, int &separators) {
  const bool clear = (flags_ & 0x20) != 0;
  // Both lists are kept as members because the choice comes back as an id, which popupMenu turns
  // into an index into them after the menu has closed.
  recent_ = sortedByName(nb::fontpanel_getrecent((flags_ & 0x80) != 0));
  favorites_ = sortedByName(nb::fontpanel_getfavorites());
  menu.addItem(1, tr("Show Fonts"), !(flags_ & 0x10));
  if (clear) menu.addItem(2, tr("Clear"));
  int ticked = -1;
  if (!recent_.empty()) {
    menu.addSeparator();
    menu.addSectionHeader(tr("Recently Used") + ":");
    for (size_t i = 0; i < recent_.size(); ++i) {
      const bool tick = recent_[i] == current;
      menu.addItem((int)i + (clear ? 3 : 2), juce::String::fromUTF8(recent_[i]->s_name), true, tick);
      // The position counts the rows above, not the ids. With Clear, rows 0 to 3 are Show Fonts,
      // Clear, the separator and the header, so the first recent font has id 3 but position 4.
      if (tick && ticked < 0) ticked = (int)i + (clear ? 4 : 3);
    }
  }
  const bool isFavorite = current && std::find(favorites_.begin(), favorites_.end(), current) != favorites_.end();
  if (!favorites_.empty()) {
    menu.addSeparator();
    menu.addSectionHeader(tr("Favorites") + ":");
    for (size_t i = 0; i < favorites_.size(); ++i)
      menu.addItem(1000 + (int)i, juce::String::fromUTF8(favorites_[i]->s_name));
    if (current && !isFavorite) menu.addSeparator();
  }
  if (current && current->s_name[0] && !isFavorite)
    menu.addItem(2000, tr("Add %s to Favorites").replace("%s", juce::String::fromUTF8(current->s_name)));
  // Only a recent font can be ticked, and exactly one separator stands above that group.
  separators = ticked >= 0 ? 1 : 0;
  return ticked;
}

void MenuCustomComponent::popupMenu() {
  if (!owner_ || !isEnabled()) return;
  // A SafePointer turns null once its component is deleted, so the later tests of owner notice a
  // view that went away while the menu was open or during a notice.
  juce::Component::SafePointer<DataViewComponent> owner(owner_);
  juce::Component::SafePointer<MenuCustomComponent> self(this);
  const Kind k = kind();
  const auto cellMenu = zel::dataview::newCellMenu();
  juce::PopupMenu &menu = *cellMenu;
  // The style menu's own menu lives while its copy shows (its look is shared).
  std::unique_ptr<t_jpopupmenu, void (*)(t_jpopupmenu *)> styles(nullptr, jpopupmenu_destroy);
  int ticked = -1, separators = 0;
  t_symbol *current = nullptr;
  Items items;
  if (k == Kind::font) {
    t_atom a;
    if (firstValue(&a) && atom_gettype(&a) == atomtype_sym) current = atom_getsym(&a);
    t_object *cl = nullptr;
    t_symbol *col = nullptr;
    if (address(&cl, &col)) object_method(cl, ps_fontmenu_row, rowRefOrLookUp());
    // Filling the font menu writes to members, so the cell must have outlived the call to the
    // client just before.
    if (!self || !owner) return;
    ticked = populateFontMenu(menu, current, separators);
  } else if (k == Kind::style) {
    t_atom a;
    if (firstValue(&a) && atom_gettype(&a) == atomtype_sym) current = atom_getsym(&a);
    t_object *context = owner->getDataView() ? reinterpret_cast<t_jdataview *>(owner->getDataView())->context : nullptr;
    long checkedIndex = -1, checkedSection = 0;
    styles.reset(style_getmenu(context, current ? current : ps_, 0, &checkedIndex, &checkedSection));
    if (!styles) return;
    menu = *styles;
    ticked = (int)checkedIndex;
    // The separators above the ticked entry move the menu up by half a line each.
    int position = 0;
    // Looks only at the entries before the ticked one. With a tick at 2 and a separator at 1,
    // entries 0 and 1 are visited and one separator is counted; with no tick the loop does
    // nothing.
    for (juce::PopupMenu::MenuItemIterator it(*styles); it.next() && position < ticked; ++position)
      separators += it.getItem().isSeparator;
  } else {
    items = clientItems();
    if (items.atoms.size() < 2) return;
    for (size_t i = 0; i < items.atoms.size(); ++i) {
      const juce::String text = textOf(&items.atoms[i]);
      // A separator uses up its index although it gets no id. For the items a, -, b the ids are 1
      // and 3, so id minus one still finds the right atom.
      if (text == "-") {
        menu.addSeparator();
        continue;
      }
      menu.addItem((int)i + 1, text, items.enabled[i], (int)i == items.ticked);
    }
    ticked = items.ticked;
  }
  const auto cell = getScreenBounds();
  juce::PopupMenu::Options opts;
  // Without a tick the menu hangs below the cell. Otherwise it starts higher, to bring the ticked
  // entry over the cell: with the cell at 200, tick 3, lines of 20, one separator and a font
  // height of 14, it starts at 200 - 60 - 9 = 131.
  if (ticked < 0) {
    opts = opts.withTargetScreenArea({cell.getX(), cell.getBottom(), 1, 1});
  } else {
    const int itemHeight = zel::dataview::standardMenuItemHeight();
    const int y = cell.getY() - ticked * itemHeight -
                  (int)std::lround(jpopupmenu_standardstyle_fontheight(0) * 0.5 * separators + 2);
    opts = opts.withTargetScreenArea({cell.getX(), y, cell.getWidth(), 1});
  }
  owner->setCellMenuShowing(true);
  const int result = zel::dataview::showCellMenu(menu, opts);
  if (owner) owner->setCellMenuShowing(false);
  // A dismissed menu gives 0 and leaves before the begin notice, so the client hears nothing of
  // it.
  if (result == 0 || !owner) return;
  t_jdv_section *s = section_;
  const int row = row_, column = column_;
  owner->notifyBeginChange(s, row, column);
  if (!owner) return;
  t_atom value;
  bool send = false;
  if (k == Kind::index) {
    owner->setSectionCellIntegerValue(s, row, column, result - 1);
  } else if (k == Kind::font) {
    const bool clear = (flags_ & 0x20) != 0;
    const int firstRecent = clear ? 3 : 2;
    if (result == 1) {
      if (t_object *dv = owner->getDataView()) jdataview_updatefontpanelforclient(dv, 1);
    } else if (result == 2 && clear) {
      atom_setsym(&value, ps_);
      send = true;
    } else if (result == 2000) {
      // 2000 is tested before the range from 1000 on, or it would be taken for a favourite.
      if (current) nb::fontpanel_addfavorite(current);
    } else if (result >= firstRecent && result < 1000) {
      // With Clear in the menu, result 5 is recent_[2]. The test against the size comes before the
      // access.
      if (const size_t i = (size_t)(result - firstRecent); i < recent_.size()) {
        atom_setsym(&value, recent_[i]);
        send = true;
      }
    } else if (result >= 1000) {
      if (const size_t i = (size_t)(result - 1000); i < favorites_.size()) {
        atom_setsym(&value, favorites_[i]);
        send = true;
      }
    }
  } else if (k == Kind::plain) {
    if (result >= 1 && result <= (int)items.atoms.size()) {
      // The client's own atom goes back, with its type, and not the text shown for it.
      value = items.atoms[(size_t)result - 1];
      send = true;
    }
  } else {
    t_object *context = owner->getDataView() ? reinterpret_cast<t_jdataview *>(owner->getDataView())->context : nullptr;
    t_symbol *style = nullptr;
    style_handlemenu(context, result, &style);
    if (style) {
      atom_setsym(&value, style);
      send = true;
    }
  }
  if (send && owner) owner->setSectionCellValues(s, row, column, 1, &value);
  if (owner) owner->notifyEndChange(s, row, column);
  // The notices can run client code that removes this cell, so it is tested before its state is
  // read again.
  if (!self) return;
  setState();
  repaint();
}
