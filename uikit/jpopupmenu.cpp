// Popup menus: a JUCE PopupMenu with its own look, shown synchronously.
#include "uikit/jpopupmenu_internal.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "zel/host/jfont.h"
#include "zel/host/jgraphics.h"
#include "uikit/jmenu_internal.h"
#include "uikit/theme.h"
#include "zel/host/graphics_links.h"
#include "zel/host/symbols.h"
#include "zel/jbox.h"
#include "zel/jfont.h"
#include "zel/object_method.h"
#include "zel/post.h"
#include "zel/sysmenu.h"
#include "zel/zel.h"

namespace {

constexpr int kTextColourId = juce::PopupMenu::textColourId;                               // 0x1000600
constexpr int kHeaderTextColourId = juce::PopupMenu::headerTextColourId;                   // 0x1000601
constexpr int kHighlightedTextColourId = juce::PopupMenu::highlightedTextColourId;         // 0x1000800
constexpr int kHighlightedBackgroundColourId = juce::PopupMenu::highlightedBackgroundColourId;  // 0x1000900
// Differs from juce::PopupMenu::backgroundColourId, so a colour stored under this id isn't found
// by a lookup of JUCE's own.
constexpr int kBackgroundColourId = 0x2740001;
// This size and the compact one apply where a caller passes size 0.
constexpr double kStandardSize = 10.5;
constexpr double kCompactSize = 9.5;
const char *const kCompactFace = "Orvanta Sans Medium";

using Direction = juce::PopupMenu::Options::PopupDirection;

// The t_jfont is only a step towards the juce::Font, which is held by value, so the t_jfont can be
// destroyed before returning. If it can't be created, JUCE's default bold face of the same size is
// used.
juce::Font boldInterfaceFont(double size) {
  t_symbol *family = systemfontsym();
  t_jfont *f = jfont_create(family ? family->s_name : "", JGRAPHICS_FONT_SLANT_NORMAL, JGRAPHICS_FONT_WEIGHT_BOLD,
                            size);
  if (!f) return juce::Font((float)size, juce::Font::bold);
  juce::Font font = jfont_get_juce_font(f);
  jfont_destroy(f);
  return font;
}

// A null menu answers 0, the same result as a menu dismissed without a choice.
int show(t_jpopupmenu *menu, const juce::PopupMenu::Options &options) {
  if (!menu) return 0;
  return menu->showMenu(options);
}

// The box's top-left corner on screen, and its size in canvas units.
bool boxOnScreen(t_object *box, t_object *view, juce::Point<int> &corner, t_rect &rect) {
  // On failure the corner isn't written, so callers must test the result before using it.
  if (!box || !view || jbox_get_rect_for_view(box, view, &rect) != KERR_NONE) return false;
  long sx = 0, sy = 0;
  zel::graphics::links::view_canvas_to_screen(view, rect.x, rect.y, &sx, &sy);
  corner = {(int)sx, (int)sy};
  return true;
}

// The target area starts at the box's corner, already in screen pixels, so only the size needs the
// zoom: a box 80 wide at factor 1.5 gives an area 120 wide. Without zoom the canvas size is used
// as it is.
int popupNearBox(t_jpopupmenu *menu, t_object *box, t_object *view, int defitemid, bool zoom) {
  juce::Point<int> corner;
  t_rect r{};
  if (!menu || !boxOnScreen(box, view, corner, r)) return 0;
  const double factor = zoom ? zel::graphics::links::view_zoomfactor(view) : 1.0;
  const juce::Rectangle<int> area(corner.x, corner.y, (int)(r.width * factor), (int)(r.height * factor));
  auto options = jpopupmenu_juceoptions(area, defitemid, Direction::downwards);
  if (zoom) options = options.withZoomFactor((float)factor);
  // Style 2 also opens with the default item highlighted; other styles only keep it visible.
  if (menu->look->menuStyle() == 2) options = options.withInitiallySelectedItem(defitemid);
  return show(menu, options);
}

void addItem(t_jpopupmenu *menu, int id, const char *text, const juce::Colour *colour, bool checked, bool disabled,
             t_jsurface *icon, juce::Drawable **drawable, const char *shortcut) {
  juce::PopupMenu::Item item(juce::String::fromUTF8(text ? text : ""));
  item.itemID = id;
  if (colour) item.colour = *colour;
  // An icon takes precedence: once one is passed, the drawable is ignored even if the icon's image
  // turns out empty.
  if (icon) {
    const juce::Image &image = jgraphics_image_from_surface(icon);
    if (image.isValid() && !image.getBounds().isEmpty()) {
      auto d = std::make_unique<juce::DrawableImage>();
      d->setImage(image);
      item.image = std::move(d);
    }
  } else if (drawable && *drawable) {
    // The item gets its own copy, so the caller's drawable stays the caller's.
    item.image = (*drawable)->createCopy();
  }
  item.isEnabled = !disabled;
  item.isTicked = checked;
  if (shortcut && shortcut[0]) {
    const juce::String keys = juce::String::fromUTF8(shortcut);
    // Only the last character of the text counts, always joined to the command modifier: "Ctrl+S"
    // and "S" give the same description. The text is display only and binds no key.
    const juce::KeyPress key(keys.getLastCharacter(), juce::ModifierKeys::commandModifier, 0);
    item.shortcutKeyDescription = "shortcut: " + key.getTextDescription();
  }
  // Moved because the item owns its image.
  menu->addItem(std::move(item));
}

// Copies one definition entry into the popup. Kind 3 is a separator and returns before any text is
// read; the header flag is tested before the submenu, so a flagged entry becomes a header even if
// it has one.
void addJmenuItem(_jmenuitem *item, t_jpopupmenu *menu, bool byCommandId, const juce::Colour *colour) {
  if (!item || !menu) return;
  if (item->kind == 3) {
    menu->addSeparator();
    return;
  }
  // Stays empty, and the item unticked, when the entry has no native menu to ask.
  char text[zel::uikit::menus::kTextBytes] = "";
  short checked = 0;
  if (item->menu && item->menu->native) {
    sysmenu_gettext(item->menu->native, item->index, text, sizeof text);
    sysmenu_getcheck(item->menu->native, item->index, &checked);
  }
  if (item->flags & 2) {
    jpopupmenu_addheader(menu, text);
  } else if (item->kind == 2 && item->submenu) {
    // The submenu uses the same id scheme but gets neither text nor header colour from its parent.
    // The parent owns it and deletes it in its destructor.
    t_jpopupmenu *sub = jpopupmenu_makefromjmenu_impl(item->submenu, nullptr, nullptr, byCommandId);
    jpopupmenu_addsubmenu_owned(menu, text, sub, !item->enabled);
  } else {
    // The id is what the popup returns on a choice: the command's id or the entry's index. In the
    // command scheme an entry without a command gets 0.
    const int id = byCommandId ? (item->command ? (int)item->command->id : 0) : (int)item->index;
    addItem(menu, id, text, colour, checked != 0, !item->enabled, nullptr, nullptr, nullptr);
  }
}

// A header that keeps its own colour; drawn as the look draws headers.
class ColouredHeader : public juce::PopupMenu::CustomComponent {
 public:
  // False tells JUCE not to trigger the item on a click, so the header can't be chosen.
  ColouredHeader(const juce::String &text, juce::Colour colour) : juce::PopupMenu::CustomComponent(false) {
    // The component name carries the text; both getIdealSize and paint read it back from there.
    setName(text);
    setColour(juce::PopupMenu::headerTextColourId, colour);
  }
  // Asks the look to measure the text as an ordinary item; -1 means no standard height is imposed.
  void getIdealSize(int &w, int &h) override { getLookAndFeel().getIdealPopupMenuItemSize(getName(), false, -1, w, h); }
  void paint(juce::Graphics &g) override {
    g.setFont(getLookAndFeel().getPopupMenuFont().boldened());
    g.setColour(findColour(juce::PopupMenu::headerTextColourId));
    // The text sits at the bottom of the upper four fifths: in a header 30 high it ends at 24. It
    // starts 12 pixels from the left and keeps 4 free on the right.
    g.drawFittedText(getName(), 12, 0, getWidth() - 16, (int)(getHeight() * 0.8f), juce::Justification::bottomLeft, 1);
  }
};

}  // namespace

// The look is created first, as a member, and then attached, so each menu can be styled without
// touching the others.
t_jpopupmenu::t_jpopupmenu() : look(zel::uikit::newPopupMenuLook()) { setLookAndFeel(&look->lookAndFeel()); }

t_jpopupmenu::~t_jpopupmenu() {
  // Each owned submenu deletes its own in turn, so a whole tree goes with its root.
  for (t_jpopupmenu *m : owned) delete m;
  owned.clear();
  // The items go before the look they were drawn with.
  clear();
  // Detached before the look member is destroyed, so the menu base never refers to a dead look.
  setLookAndFeel(nullptr);
}

JPopupMenuCallback &JPopupMenuCallback::instance() {
  // Allocated once and never deleted, so no destructor runs at exit while a menu might still hold
  // the pointer.
  static JPopupMenuCallback *hook = new JPopupMenuCallback();
  return *hook;
}

// The text pointer belongs to the string passed in; a hook that needs it after the call must copy
// it.
void JPopupMenuCallback::mouseOverMenuItem(const juce::String &text, int itemId, bool isEnabled, bool isTicked,
                                           bool isSeparator, juce::Component *itemComponent) {
  if (!function_) return;
  function_(userData_, text.toRawUTF8(), itemId, isEnabled, isTicked, isSeparator, itemComponent);
}

namespace {
// Empty by default. Once set, it answers in place of the menu, and setting an empty function
// brings the menu back.
DarkStyleMenuChooser g_darkChooser;
}

int darkstyle_popupmenu_showat(DarkStylePopupMenu &menu, juce::Point<int> screen) {
  if (g_darkChooser) return g_darkChooser(menu, screen);
#if JUCE_MODAL_LOOPS_PERMITTED
  return menu.showAt(juce::Rectangle<int>(screen.x, screen.y, 0, 0));
#else
  // Without modal loops no menu can be shown synchronously, so the answer equals a dismissal.
  return 0;
#endif
}

void setDarkStyleMenuChooser(DarkStyleMenuChooser chooser) { g_darkChooser = std::move(chooser); }

// Theme colours that aren't found keep the look's defaults. A header colour from the caller wins
// over the theme's.
DarkStylePopupMenu::DarkStylePopupMenu(double fontSize, const t_jrgba *headerColour)
    : look_(zel::uikit::newPopupMenuLook()) {
  auto &lf = look_->lookAndFeel();
  const auto set = [&](int id, const char *name) {
    if (auto c = zel::uikit::findThemeRgba(name)) lf.setColour(id, zel::uikit::truncatedColour(*c, true));
  };
  set(kBackgroundColourId, "menu_background");
  set(kTextColourId, "menu_text");
  if (headerColour)
    lf.setColour(kHeaderTextColourId, jpopupmenu_colour(*headerColour));
  else
    set(kHeaderTextColourId, "menu_headertext");
  set(kHighlightedBackgroundColourId, "menu_highlighted_background");
  set(kHighlightedTextColourId, "menu_highlighted_text");
  look_->setMenuFont(boldInterfaceFont(fontSize == 0 ? kStandardSize : fontSize));
  setLookAndFeel(&lf);
}

// Halves round up: 0.5 gives 127.5 and so 128. A value of 1.2 is held at 1 and gives 255.
juce::Colour jpopupmenu_colour(const t_jrgba &c) {
  const auto channel = [](double v) { return (juce::uint8)std::lround(std::clamp(v, 0.0, 1.0) * 255.0); };
  return juce::Colour(channel(c.red), channel(c.green), channel(c.blue), channel(c.alpha));
}

// Measures with the font that style 1 sets for the same size, and drops the fraction of the
// height. Without a typeface the result is 0.
int jpopupmenu_standardstyle_fontheight(double size) {
  const juce::Font f = boldInterfaceFont(size == 0 ? kStandardSize : size);
  if (!f.getTypefacePtr()) return 0;
  return (int)f.getHeight();
}

// The caller owns the menu until it destroys it or hands it to jpopupmenu_addsubmenu_owned.
t_jpopupmenu *jpopupmenu_create(void) { return new t_jpopupmenu(); }

void jpopupmenu_destroy(t_jpopupmenu *menu) { delete menu; }

// Removes the items only. Look and style stay, and owned submenus live until the menu is
// destroyed.
void jpopupmenu_clear(t_jpopupmenu *menu) {
  if (menu) menu->clear();
}

// Style 1 takes the bold interface font and the theme's colours, style 2 the compact face and no
// colours. An unknown style warns and returns before margin or style number change.
void jpopupmenu_setstandardstyle(t_jpopupmenu *menu, long style, int margin, double size) {
  if (!menu) return;
  auto &look = *menu->look;
  if (style == 1) {
    look.setMenuFont(boldInterfaceFont(size == 0 ? kStandardSize : size));
    // Alpha 0 means "not set" to jpopupmenu_setcolors, so a colour the theme lacks leaves the
    // present one in place.
    t_jrgba none{0, 0, 0, 0};
    const auto theme = [&](const char *name) {
      t_jrgba c;
      return jcolor_getcolor(gensym(name), &c, nullptr) == KERR_NONE ? c : none;
    };
    jpopupmenu_setcolors(menu, theme("menu_text"), theme("menu_background"), theme("menu_highlighted_text"),
                         theme("menu_highlighted_background"));
  } else if (style == 2) {
    look.setMenuFont(juce::Font(kCompactFace, (float)(size == 0 ? kCompactSize : size), juce::Font::plain));
  } else {
    warn("no menu style %d defined", (int)style);
    return;
  }
  // A margin of 0 leaves the line height alone as well, not just the margin.
  if (margin != 0) {
    look.setLineHeightFactor(1.4);
    look.setHorizontalMargin(margin);
  }
  look.setMenuStyle((int)style);
}

void jpopupmenu_setcolors(t_jpopupmenu *menu, t_jrgba text, t_jrgba background, t_jrgba highlightedtext,
                          t_jrgba highlightedbackground) {
  if (!menu) return;
  auto &lf = menu->look->lookAndFeel();
  const auto set = [&](int id, const t_jrgba &c) {
    // Fully transparent colours are skipped, which lets a caller change some of the four and keep
    // the rest.
    if (c.alpha != 0) lf.setColour(id, jpopupmenu_colour(c));
  };
  set(kTextColourId, text);
  set(kBackgroundColourId, background);
  set(kHighlightedTextColourId, highlightedtext);
  set(kHighlightedBackgroundColourId, highlightedbackground);
}

// Unlike jpopupmenu_setcolors, a colour with alpha 0 is applied here; null is the way to leave it
// unchanged.
void jpopupmenu_setheadercolor(t_jpopupmenu *menu, const t_jrgba *colour) {
  if (menu && colour) menu->look->lookAndFeel().setColour(kHeaderTextColourId, jpopupmenu_colour(*colour));
}

void jpopupmenu_setfont(t_jpopupmenu *menu, t_jfont *font) {
  if (menu && font) menu->look->setMenuFont(jfont_get_juce_font(font));
}

void jpopupmenu_setfixedwidth(t_jpopupmenu *menu, int width) {
  if (menu) menu->look->setFixedWidth(width);
}

void jpopupmenu_additem(t_jpopupmenu *menu, int itemid, const char *utf8text, t_jrgba *textcolor, int checked,
                        int disabled, t_jsurface *icon) {
  jpopupmenu_additemwithshortcut(menu, itemid, utf8text, textcolor, checked, disabled, icon, nullptr, nullptr);
}

// The drawable argument is the address of a juce::Drawable pointer, not the drawable itself. A
// null text colour leaves the choice to the look.
void jpopupmenu_additemwithshortcut(t_jpopupmenu *menu, int itemid, const char *utf8text, t_jrgba *textcolor,
                                    int checked, int disabled, t_jsurface *icon, void *drawable,
                                    const char *shortcut) {
  if (!menu) return;
  std::optional<juce::Colour> colour;
  if (textcolor) colour = jpopupmenu_colour(*textcolor);
  addItem(menu, itemid, utf8text, colour ? &*colour : nullptr, checked != 0, disabled != 0, icon,
          static_cast<juce::Drawable **>(drawable), shortcut);
}

void jpopupmenu_addseparator(t_jpopupmenu *menu) {
  if (menu) menu->addSeparator();
}

void jpopupmenu_addseperator(t_jpopupmenu *menu) { jpopupmenu_addseparator(menu); }

void jpopupmenu_addheader(t_jpopupmenu *menu, const char *utf8text) {
  if (menu) menu->addSectionHeader(juce::String::fromUTF8(utf8text ? utf8text : ""));
}

// Id 0 and the disabled state keep the header from being chosen; the custom component paints it in
// its colour.
void jpopupmenu_addheader_coloured(t_jpopupmenu *menu, const char *utf8text, juce::Colour colour) {
  if (!menu) return;
  const juce::String text = juce::String::fromUTF8(utf8text ? utf8text : "");
  juce::PopupMenu::Item item(text);
  item.itemID = 0;
  item.isEnabled = false;
  item.colour = colour;
  // The item holds the component by reference count, so it is freed with the last item that uses
  // it.
  item.customComponent = new ColouredHeader(text, colour);
  menu->addItem(std::move(item));
}

// JUCE takes the submenu by value, so items added to it afterwards don't appear. The copy still
// refers to the submenu's look without owning it, so the submenu must outlive its use in the
// parent.
void jpopupmenu_addsubmenu(t_jpopupmenu *menu, const char *utf8name, t_jpopupmenu *submenu, int disabled) {
  if (!menu || !submenu) return;
  menu->addSubMenu(juce::String::fromUTF8(utf8name ? utf8name : ""), *submenu, disabled == 0);
}

// Hands the submenu over: the caller must not destroy it or give it to a second owner. A null
// submenu is refused before it reaches the list.
void jpopupmenu_addsubmenu_owned(t_jpopupmenu *menu, const char *utf8name, t_jpopupmenu *submenu, int disabled) {
  if (!menu || !submenu) return;
  jpopupmenu_addsubmenu(menu, utf8name, submenu, disabled);
  menu->owned.push_back(submenu);
}

// The owner supplies the component that draws the item; if it gives none, nothing is added. The
// title is asked for only after that, and fills the item's text.
void jpopupmenu_addownerdrawitem(t_jpopupmenu *menu, int itemid, t_object *owner) {
  if (!menu || !owner) return;
  juce::PopupMenu::CustomComponent *component = nullptr;
  char flag = 0;
  object_method(owner, ps_createitemcomponent, menu, &component, &flag);
  if (!component) return;
  char *title = nullptr;
  object_method(owner, ps_gettitle, &title);
  juce::PopupMenu::Item item(title ? juce::String::fromUTF8(title) : juce::String("ugh"));
  item.itemID = itemid;
  item.customComponent = component;
  menu->addItem(std::move(item));
}

t_atom_long jpopupmenu_default_options(void) {
  // Default item -1 in the high half, no flags.
  return (t_atom_long)((juce::uint64)(juce::uint32)-1 << 32);
}

juce::PopupMenu::Options jpopupmenu_juceoptions(juce::Rectangle<int> area, int defitemid, Direction direction) {
  auto options = juce::PopupMenu::Options()
                     .withHoverCallback(&JPopupMenuCallback::instance())
                     .withTargetScreenArea(area)
                     .withPreferredPopupDirection(direction);
  // Only positive ids name an item; 0 and -1 leave the menu's scroll position to JUCE.
  if (defitemid > 0) options = options.withItemThatMustBeVisible(defitemid);
  return options;
}

int jpopupmenu_popup(t_jpopupmenu *menu, t_pt screen, int defitemid) {
  const juce::Rectangle<int> area((int)std::lround(screen.x), (int)std::lround(screen.y), 1, 1);
  return show(menu, jpopupmenu_juceoptions(area, defitemid, Direction::downwards));
}

int jpopupmenu_popup_centered(t_jpopupmenu *menu, t_pt screen, int defitemid) {
  const juce::Rectangle<int> area((int)std::lround(screen.x), (int)std::lround(screen.y), 1, 1);
  return show(menu, jpopupmenu_juceoptions(area, defitemid, Direction::centred));
}

int jpopupmenu_popup_belowrect(t_jpopupmenu *menu, t_rect rect, int defitemid) {
  const juce::Rectangle<int> area((int)std::lround(rect.x), (int)std::lround(rect.y), (int)std::lround(rect.width),
                                  (int)std::lround(rect.height));
  return show(menu, jpopupmenu_juceoptions(area, defitemid, Direction::downwards));
}

// The height of the given rectangle isn't used. With y at 900 and the usable area ending at 1040,
// the target is 140 high.
int jpopupmenu_popup_aboverect(t_jpopupmenu *menu, t_rect rect, int defitemid) {
  // The target reaches down to the bottom of the usable area, so the menu
  // has no room below and goes above.
  const int x = (int)std::lround(rect.x), y = (int)std::lround(rect.y);
  // Starting from y gives a target of height 0 if no display is found.
  int bottom = y;
  if (auto *display = juce::Desktop::getInstance().getDisplays().getDisplayForPoint({x, y}))
    bottom = display->userArea.getBottom();
  const juce::Rectangle<int> area(x, y, (int)std::lround(rect.width), bottom - y);
  return show(menu, jpopupmenu_juceoptions(area, defitemid, Direction::downwards));
}

int jpopupmenu_popup_nearbox(t_jpopupmenu *menu, t_object *box, t_object *view, int defitemid) {
  return popupNearBox(menu, box, view, defitemid, false);
}

// Bit 0 asks for zoom and the high 32 bits hold the signed default item: 0x500000001 means item 5
// with zoom. Zoom needs a view to take the factor from.
int jpopupmenu_popup_nearbox_with_options(t_jpopupmenu *menu, t_object *box, t_object *view, t_atom_long options) {
  const bool zoom = (options & 1) != 0 && view;
  const int defitemid = (int)(juce::int32)((juce::uint64)options >> 32);
  return popupNearBox(menu, box, view, defitemid, zoom);
}

int jpopupmenu_popup_leftofpt(t_jpopupmenu *menu, int defitemid, int compact, t_pt screen) {
  if (!menu) return 0;
  // Must come before getSize, since the line height and margin alter the size that the placement
  // is worked out from.
  if (compact) {
    menu->look->setLineHeightFactor(1.3);
    menu->look->setHorizontalMargin(5);
  }
  int w = 0, h = 0;
  menu->getSize(w, h);
  // Builds a strip 15 high whose bottom lies half a menu above the point. For a menu of 200 by 300
  // at (500, 400) it starts at (300, 235) and ends at 250, so a menu opened below it runs to 550,
  // centred on the point with its right edge there.
  const t_rect rect{screen.x - w, screen.y - (h / 2) - 15, (double)(w / 2), 15};
  return jpopupmenu_popup_belowrect(menu, rect, defitemid);
}

// The offset shifts the menu sideways only: a corner at x 200 with offset 10 gives 210.
int jpopupmenu_popup_abovebox(t_jpopupmenu *menu, t_object *box, t_object *view, int offset, int defitemid) {
  juce::Point<int> corner;
  t_rect r{};
  if (!menu || !boxOnScreen(box, view, corner, r)) return 0;
  // The offset is added once, in screen pixels.
  const t_rect rect{(double)(corner.x + offset), (double)corner.y, 1, 1};
  return jpopupmenu_popup_aboverect(menu, rect, defitemid);
}

void jpopupmenu_closeall(void) { juce::PopupMenu::dismissAllActiveMenus(); }

t_jpopupmenu *jpopupmenu_makefromjmenu_idbased(_jmenu *definition, const t_jrgba *textcolour,
                                               const t_jrgba *headercolour) {
  return jpopupmenu_makefromjmenu_impl(definition, textcolour, headercolour, true);
}

// The caller owns the result. A null definition, or one without items, gives an empty menu rather
// than null.
t_jpopupmenu *jpopupmenu_makefromjmenu_impl(_jmenu *definition, const t_jrgba *textcolour,
                                            const t_jrgba *headercolour, bool byCommandId) {
  auto *menu = new t_jpopupmenu();
  if (headercolour) jpopupmenu_setheadercolor(menu, headercolour);
  // The colour is this build's own, so submenus built on the way leave the
  // later items theirs.
  std::optional<juce::Colour> colour;
  if (textcolour) colour = jpopupmenu_colour(*textcolour);
  if (definition && definition->items)
    for (_jmenuitem *item : *definition->items) addJmenuItem(item, menu, byCommandId, colour ? &*colour : nullptr);
  return menu;
}

void jpopupmenu_addjmenuitem(_jmenuitem *item, t_jpopupmenu *menu) { addJmenuItem(item, menu, false, nullptr); }

void jpopupmenu_addjmenuitem_idbased(_jmenuitem *item, t_jpopupmenu *menu) {
  addJmenuItem(item, menu, true, nullptr);
}
