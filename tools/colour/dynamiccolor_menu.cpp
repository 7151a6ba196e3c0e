// The theme-colour menu of the host API (see zel/dynamiccolor_menu.h). The
// ids follow the category table's stored order; building and decoding walk
// the same table, so a decoded id names the label its item showed.

#include "zel/dynamiccolor_menu.h"

#include <functional>

#include "zel/host/jpopupmenu.h"

#include "zel/dictionary.h"
#include "zel/host/symbols.h"
#include "zel/jcolor.h"
#include "zel/jgraphics_path.h"
#include "zel/jgraphics_pattern.h"
#include "zel/jgraphics_surface.h"
#include "zel/object.h"
#include "zel/style.h"
#include "zel/symbol.h"
#include "zel/sysmem.h"

namespace {

constexpr int kIconSize = 12;

// Calls visit(category, its label dictionary, label keys) for every
// category in order until it answers false.
using CategoryVisit = std::function<bool(t_symbol *category, long count, t_symbol **labels)>;

// Returns false only when there is no table; a visitor that stops the walk early still yields
// true. The key arrays and the table are freed before it returns, so a visitor may keep a label
// symbol but not the labels array.
bool walkCategories(char shortform, const CategoryVisit &visit) {
  t_dictionary *table = jcolor_get_categorized_labels(shortform ? 1 : 0);
  if (!table) return false;
  long n = 0;
  t_symbol **categories = nullptr;
  dictionary_getkeys_ordered(table, &n, &categories);
  for (long i = 0; i < n; ++i) {
    t_object *sub = nullptr;
    // A category without a label dictionary is passed over before visit is called, so it uses up
    // no ids, either in building or in decoding.
    if (dictionary_getdictionary(table, categories[i], &sub) != KERR_NONE || !sub) continue;
    auto *labels = reinterpret_cast<t_dictionary *>(sub);
    long count = 0;
    t_symbol **keys = nullptr;
    dictionary_getkeys_ordered(labels, &count, &keys);
    const bool more = visit(categories[i], count, keys);
    if (keys) dictionary_freekeys(labels, count, keys);
    if (!more) break;
  }
  if (categories) dictionary_freekeys(table, n, categories);
  object_free(table);
  return true;
}

void fillTriangle(t_jgraphics *g, double x0, double y0, double x1, double y1, double x2, double y2) {
  jgraphics_move_to(g, x0, y0);
  jgraphics_line_to(g, x1, y1);
  jgraphics_line_to(g, x2, y2);
  jgraphics_close_path(g);
  jgraphics_fill(g);
}

}  // namespace

extern "C" {

// The caller owns the returned surface and must destroy it. A null colour gives a fully clear
// icon, and null comes back only when the surface itself cannot be made.
t_jsurface *dynamiccolor_makecoloricon(const t_jrgba *colour) {
  t_jsurface *s = jgraphics_image_surface_create(0, kIconSize, kIconSize);
  if (!s) return nullptr;
  jgraphics_image_surface_clear(s, 0, 0, kIconSize, kIconSize);
  if (!colour) return s;
  t_jgraphics *g = jgraphics_create(s);
  if (!g) return s;
  const double k = kIconSize;
  // A translucent colour is split along the diagonal: the upper left half shows it opaque, the
  // lower right half with its own alpha, so the hue stays readable even at alpha 0.
  if (colour->alpha < 1.0) {
    const t_jrgba opaque = {colour->red, colour->green, colour->blue, 1.0};
    jgraphics_set_source_jrgba(g, &opaque);
    fillTriangle(g, 0, 0, k, 0, 0, k);
    jgraphics_set_source_jrgba(g, colour);
    fillTriangle(g, k, 0, k, k, 0, k);
  } else {
    jgraphics_set_source_jrgba(g, colour);
    jgraphics_rectangle(g, 0, 0, k, k);
    jgraphics_fill(g);
  }
  jgraphics_destroy(g);
  return s;
}

// Item ids are positions in the table, with one number left out after each category. With
// categories of 3 and 2 labels the items get 1 to 3 and 5 to 6, because base goes from 0 to 4. A
// null result means no context or no table; a table without usable categories gives an empty menu.
t_jpopupmenu *dynamiccolor_getmenu(t_object *context, t_symbol *current, long idbits, long *outindex,
                                   long *outfound, char shortform) {
  if (!context) return nullptr;
  if (outindex) *outindex = -1;
  if (outfound) *outfound = 0;
  t_jpopupmenu *menu = nullptr;
  long base = 0;
  const bool any = walkCategories(shortform, [&](t_symbol *category, long count, t_symbol **labels) {
    if (!menu) {
      menu = jpopupmenu_create();
      jpopupmenu_setstandardstyle(menu, 1, 0, 0);
    }
    if (count > 0) jpopupmenu_addheader(menu, category->s_name);
    for (long i = 0; i < count; ++i) {
      const long number = base + 1 + i;
      t_symbol *name = dynamiccolor_humanname_to_colorname(labels[i]);
      t_jrgba c = {0, 0, 0, 1};
      if (name) dynamiccolor_rgba_from_colorname(&c, name);
      char *title = nullptr;
      style_menutitle(nullptr, labels[i], &title);
      // Symbols are compared by pointer. If several labels lead to the current colour name, each
      // is ticked and outindex keeps the last one.
      const bool ticked = name && current && name == current;
      if (ticked) {
        if (outindex) *outindex = number;
        if (outfound) *outfound = 1;
      }
      t_jsurface *icon = dynamiccolor_makecoloricon(&c);
      // The caller's idbits go into the item id but not into outindex. They must not overlap the
      // numbers, and they must be taken off again before dynamiccolor_handlemenu, which does no
      // masking.
      jpopupmenu_additem(menu, (int)(number | idbits), title ? title : labels[i]->s_name, nullptr, ticked ? 1 : 0, 0,
                         icon);
      jgraphics_surface_destroy(icon);
    }
    base += count + 1;
    return true;
  });
  if (!any) return nullptr;
  if (!menu) {
    menu = jpopupmenu_create();
    jpopupmenu_setstandardstyle(menu, 1, 0, 0);
  }
  return menu;
}

// Needs the same shortform the menu was built with, since that picks the table the ids count
// through. An id that matches no label leaves the empty symbol in outlabel.
void dynamiccolor_handlemenu(t_object *, long itemid, t_symbol **outlabel, char shortform) {
  if (!outlabel) return;
  *outlabel = ps_;
  if (itemid < 1) return;
  long offset = 0;
  walkCategories(shortform, [&](t_symbol *, long count, t_symbol **labels) {
    // With categories of 3 and 2 labels, id 5 gives position 4 in the first, which is too far,
    // then offset becomes 4 and position 0 picks the second category's first label. Id 4 falls in
    // the gap: position 3 is past the first category and -1 is before the second.
    const long position = itemid - offset - 1;
    if (count >= itemid - offset && position >= 0 && position < count) {
      *outlabel = labels[position];
      return false;
    }
    offset += count + 1;
    return true;
  });
}

}  // extern "C"
