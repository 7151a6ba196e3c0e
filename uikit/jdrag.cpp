// The shared drag object: its items and drop actions, the token that JUCE
// drags carry, the colour and text drags built for other programs' drags,
// and the drop itself (choosing an action, from a menu when asked).
#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include <juce_gui_basics/juce_gui_basics.h>

#include "uikit/jdrag_internal.h"
#include "uikit/jpopupmenu_internal.h"
#include "uikit/platformlinks.h"
#include "zel/host/method.h"
#include "zel/host/symbols.h"

namespace zel::uikit::drag {
namespace {

using zel::asMethod;

t_class *s_jdrag_class = nullptr;
t_class *s_item_class = nullptr;
t_class *s_action_class = nullptr;
t_class *s_color_class = nullptr;
t_class *s_file_class = nullptr;
t_class *s_url_class = nullptr;
_jdrag *s_jdrag_instance = nullptr;
char s_jdrag_itemstring[2048];
char s_token[64];

void itemFree(_dragitem *x) {
  if (!x->object) return;
  if (x->flags & 4)
    sysmem_freeptr(x->object);
  else if (!(x->flags & 3))
    freeobject(x->object);
  x->object = nullptr;
}

void actionFree(_dropaction *x) {
  sysmem_freeptr(x->description);
  x->description = nullptr;
}

void dragFree(_jdrag *x) {
  if (x->items) freeobject(reinterpret_cast<t_object *>(x->items));
  if (x->actions) freeobject(reinterpret_cast<t_object *>(x->actions));
  x->items = x->actions = nullptr;
  if (s_jdrag_instance == x) s_jdrag_instance = nullptr;
}

void *dragSetglobalcoords(_jdrag *x, t_symbol *, long ac, t_atom *av) {
  if (ac >= 2) jdrag_setglobalcoords(x, (long)atom_getlong(av), (long)atom_getlong(av + 1));
  return nullptr;
}

void *dragMatchdragrole(_jdrag *x, t_symbol *role, long flags) {
  return reinterpret_cast<void *>((t_atom_long)jdrag_matchdragrole(x, role, flags));
}

void *dragGetobject(_jdrag *x, long index) { return jdrag_getobject(x, index); }

void ensureClasses() {
  if (s_jdrag_class) return;
  t_class *c = class_new("jdrag", nullptr, asMethod(dragFree), sizeof(_jdrag), nullptr, 0);
  class_addmethod(c, asMethod(dragSetglobalcoords), "setglobalcoords", atomtype_gimme, 0);
  class_addmethod(c, asMethod(dragMatchdragrole), "matchdragrole", atomtype_cant, 0);
  class_addmethod(c, asMethod(dragGetobject), "getobject", atomtype_cant, 0);
  class_addattr(c, attr_offset_new("forcemenu", ps_char, 0, nullptr, nullptr, offsetof(_jdrag, forcemenu)));
  class_register(ps_nobox, c);
  s_jdrag_class = c;
  s_action_class = class_new("dropaction", nullptr, asMethod(actionFree), sizeof(_dropaction), nullptr, 0);
  s_item_class = class_new("dragitem", nullptr, asMethod(itemFree), sizeof(_dragitem), nullptr, 0);
}

t_linklist *newList() { return linklist_new(); }

void freeList(t_linklist *list) {
  if (list) freeobject(reinterpret_cast<t_object *>(list));
}

// A reset of the shared object, made on first use.
_jdrag *reset() {
  ensureClasses();
  if (!s_jdrag_instance) {
    s_jdrag_instance = static_cast<_jdrag *>(object_alloc(s_jdrag_class));
    if (!s_jdrag_instance) return nullptr;
  }
  _jdrag *x = s_jdrag_instance;
  t_linklist *items = x->items, *actions = x->actions;
  x->items = newList();
  x->actions = newList();
  freeList(items);
  freeList(actions);
  x->hash = nullptr;
  x->forcemenu = 0;
  // A box of an earlier drop may be gone by now.
  x->boxlocation = nullptr;
  return x;
}

_dragitem *itemAt(_jdrag *drag, long index) {
  if (!drag || !drag->items || index < 0) return nullptr;
  return static_cast<_dragitem *>(linklist_getindex(drag->items, index));
}

_dropaction *actionAt(_jdrag *drag, long index) {
  if (!drag || !drag->actions || index < 0) return nullptr;
  return static_cast<_dropaction *>(linklist_getindex(drag->actions, index));
}

char *copyText(const char *text) {
  const size_t n = text ? std::strlen(text) : 0;
  auto *out = static_cast<char *>(sysmem_newptr((t_ptr_size)n + 1));
  if (!out) return nullptr;
  if (n) std::memcpy(out, text, n);
  out[n] = 0;
  return out;
}

void addAction(_jdrag *drag, t_object *receiver, t_symbol *message, const char *description, void *data,
               long iterate) {
  if (!drag || !drag->actions || !message) return;
  auto *a = static_cast<_dropaction *>(object_alloc(s_action_class));
  if (!a) return;
  a->drag = drag;
  a->description = copyText(description ? description : "");
  a->message = message;
  a->receiver = receiver;
  a->data = data;
  a->iterate = iterate;
  linklist_append(drag->actions, a);
}

// The first item's name cut to what the item-name buffer holds.
std::string firstName(_jdrag *drag) {
  _dragitem *item = itemAt(drag, 0);
  std::string name = item ? itemName(item->object)->s_name : "";
  if (name.size() > sizeof s_jdrag_itemstring - 1) name.resize(sizeof s_jdrag_itemstring - 1);
  return name;
}

// ---- item classes

void *fileGetname(_filedrag *x, t_symbol **out) {
  if (out) *out = x->name ? x->name : ps_;
  return nullptr;
}

void *fileSetname(_filedrag *x, t_symbol *name) {
  if (name) x->name = name;
  return nullptr;
}

void *urlGetname(_urldrag *x, t_symbol **out) {
  if (out) *out = x->dragrole == ps_object && x->objectname ? x->objectname : ps_;
  return nullptr;
}

void urlFree(_urldrag *x) {
  if (x->url) freeobject(x->url);
  x->url = nullptr;
}

void addSymAttr(t_class *c, const char *name, long offset) {
  class_addattr(c, attr_offset_new(name, ps_symbol, 0, nullptr, nullptr, offset));
}

t_class *colorClass() {
  if (s_color_class) return s_color_class;
  t_class *c = class_new("colordrag", nullptr, nullptr, sizeof(_colordrag), nullptr, 0);
  addSymAttr(c, "dragrole", offsetof(_colordrag, dragrole));
  class_addattr(c, attr_offset_array_new("color", ps_float64, 4, 0, nullptr, asMethod(jgraphics_attr_setrgba), 0,
                                         offsetof(_colordrag, color)));
  class_attr_addattr_parse(c, "color", "paint", ps_long, 0, "1");
  addSymAttr(c, "label", offsetof(_colordrag, label));
  class_register(ps_nobox, c);
  return s_color_class = c;
}

t_class *fileClass() {
  if (s_file_class) return s_file_class;
  t_class *c = class_new("filedrag", nullptr, nullptr, sizeof(_filedrag), nullptr, 0);
  addSymAttr(c, "dragrole", offsetof(_filedrag, dragrole));
  class_addmethod(c, asMethod(fileGetname), "getname", atomtype_cant, 0);
  class_addmethod(c, asMethod(fileSetname), "setname", atomtype_cant, 0);
  class_register(ps_nobox, c);
  return s_file_class = c;
}

t_class *urlClass() {
  if (s_url_class) return s_url_class;
  t_class *c = class_new("urldrag", nullptr, asMethod(urlFree), sizeof(_urldrag), nullptr, 0);
  addSymAttr(c, "dragrole", offsetof(_urldrag, dragrole));
  class_addattr(c, attr_offset_new("url", ps_object, 0, nullptr, nullptr, offsetof(_urldrag, url)));
  class_addmethod(c, asMethod(urlGetname), "getname", atomtype_cant, 0);
  class_register(ps_nobox, c);
  return s_url_class = c;
}

double unit(double v) { return std::isnan(v) ? 0.0 : std::clamp(v, 0.0, 1.0); }

// The menu's 10 x 10 icon of an action: the colour a colour action would
// apply, else transparent.
std::unique_ptr<juce::Drawable> actionIcon(_dropaction *a) {
  juce::Image image(juce::Image::ARGB, 10, 10, true);
  if (a->message == ps_drag_applycolor && a->receiver && a->data) {
    long count = 0;
    t_atom *atoms = nullptr;
    if (object_attr_getvalueof(a->receiver, static_cast<t_symbol *>(a->data), &count, &atoms) == KERR_NONE &&
        count >= 4) {
      const auto c = juce::Colour::fromFloatRGBA((float)unit(atom_getfloat(atoms)), (float)unit(atom_getfloat(atoms + 1)),
                                                 (float)unit(atom_getfloat(atoms + 2)),
                                                 (float)unit(atom_getfloat(atoms + 3)));
      image.clear(image.getBounds(), c);
    }
    sysmem_freeptr(atoms);
  }
  auto d = std::make_unique<juce::DrawableImage>();
  d->setImage(image);
  return d;
}

// The action's description with its first "%s" as the name, at most 255
// characters.
juce::String menuText(_dropaction *a, const std::string &name) {
  std::string text = a->description ? a->description : "";
  const size_t at = text.find("%s");
  if (at != std::string::npos) text.replace(at, 2, name);
  juce::String s = juce::String::fromUTF8(text.c_str());
  return s.length() > 255 ? s.substring(0, 255) : s;
}

void apply(_jdrag *drag, _dropaction *a, t_object *receiver, t_object *view, long index) {
  drag->selectdropped = 1;
  if (_dragitem *first = itemAt(drag, 0))
    if (first->object && object_getmethod(first->object, ps_selectdropped))
      object_method(first->object, ps_selectdropped, &drag->selectdropped);
  t_object *to = a->receiver ? a->receiver : receiver;
  if (to)
    object_method(to, a->message, drag, reinterpret_cast<void *>((t_atom_long)index), view, a->data);
}

// The connect action of an object that sits in a box of an unlocked patcher.
void addConnect(_jdrag *drag, t_object *box, t_symbol *selector, const std::string &name) {
  t_object *patcher = box ? jbox_get_patcher(box) : nullptr;
  if (!patcher || jpatcher_get_locked(patcher)) return;
  std::vector<char> text(name.size() + 512);
  sprintf_tr(text.data(), "Connect a message box containing %s %s to this object", selector->s_name, name.c_str());
  addAction(drag, box, ps_drag_jbox_connect, text.data(), selector, 0);
}

}  // namespace

_jdrag *instance() { return s_jdrag_instance; }

_jdrag *withHash(t_symbol *hash, bool &fresh) {
  if (s_jdrag_instance && hash && s_jdrag_instance->hash == hash) {
    fresh = false;
    return s_jdrag_instance;
  }
  fresh = true;
  _jdrag *x = reset();
  if (x) x->hash = hash;
  return x;
}

t_linklist *takeActions(_jdrag *drag) {
  t_linklist *old = drag->actions;
  drag->actions = newList();
  return old;
}

void restoreActions(_jdrag *drag, t_linklist *actions) {
  freeList(drag->actions);
  drag->actions = actions;
}

void clearActions(_jdrag *drag) {
  if (drag) freeList(takeActions(drag));
}

void addItem(_jdrag *drag, t_object *object, long flags) {
  if (!drag || !drag->items) return;
  ensureClasses();
  auto *item = static_cast<_dragitem *>(object_alloc(s_item_class));
  if (!item) {
    if (flags == 0 && object) freeobject(object);
    return;
  }
  item->object = object;
  item->flags = flags;
  linklist_append(drag->items, item);
}

t_object *newFileDrag(t_symbol *hash, t_symbol *path, t_symbol *kind) {
  auto *x = static_cast<_filedrag *>(object_alloc(fileClass()));
  if (!x) return nullptr;
  x->hash = hash;
  x->name = path;
  x->dragrole = kind;
  return &x->ob;
}

t_symbol *itemName(t_object *object) {
  t_symbol *name = nullptr;
  if (object && object_getmethod(object, ps_getname)) object_method(object, ps_getname, &name);
  return name ? name : ps_;
}

void escapeBounded(const char *src, char *dst, size_t size) {
  if (!dst || size == 0) return;
  size_t n = 0;
  for (const unsigned char *p = reinterpret_cast<const unsigned char *>(src ? src : ""); *p;) {
    // One character, with its escape, goes whole or not at all.
    size_t len = 1;
    if (*p >= 0xC0)
      while (len < 4 && (p[len] & 0xC0) == 0x80) ++len;
    const bool escape = *p == '"' || *p == '\\';
    if (n + len + (escape ? 1 : 0) > size - 1) break;
    if (escape) dst[n++] = '\\';
    std::memcpy(dst + n, p, len);
    n += len;
    p += len;
  }
  dst[n] = 0;
}

bool parseColorText(const char *text, double rgba[4]) {
  if (!text || std::strncmp(text, "color:", 6) != 0) return false;
  const char *p = text + 6;
  while (*p == ' ') ++p;
  uint32_t value = 0;
  int digits = 0;
  for (; std::isxdigit((unsigned char)*p); ++p, ++digits) {
    if (digits == 8) return false;
    const char c = (char)std::tolower((unsigned char)*p);
    value = (value << 4) | (uint32_t)(c <= '9' ? c - '0' : c - 'a' + 10);
  }
  while (*p == ' ' || *p == '\n' || *p == '\r' || *p == '\t') ++p;
  if (digits != 8 || *p) return false;
  rgba[0] = ((value >> 16) & 0xFF) / 255.0;
  rgba[1] = ((value >> 8) & 0xFF) / 255.0;
  rgba[2] = (value & 0xFF) / 255.0;
  rgba[3] = ((value >> 24) & 0xFF) / 255.0;
  return true;
}

}  // namespace zel::uikit::drag

using namespace zel::uikit::drag;

extern "C" {

void jdrag_initclass(void) { ensureClasses(); }

_jdrag *jdrag_new(void) { return reset(); }

void jdrag_addsource(_jdrag *drag, t_object *object, long) { addItem(drag, object, 1); }

const char *jdrag_tostring(_jdrag *drag) {
  std::snprintf(s_token, sizeof s_token, "%p", static_cast<void *>(drag));
  return s_token;
}

_jdrag *jdrag_fromstring(const char *text) {
  if (!text || !*text || !s_jdrag_instance) return nullptr;
  void *p = nullptr;
  int used = 0;
  if (std::sscanf(text, "%p%n", &p, &used) != 1 || text[used] != 0) return nullptr;
  // Only compared, never followed.
  return p == static_cast<void *>(s_jdrag_instance) ? s_jdrag_instance : nullptr;
}

long jdrag_itemcount(_jdrag *drag) { return drag && drag->items ? (long)linklist_getsize(drag->items) : 0; }

long jdrag_actioncount(_jdrag *drag) { return drag && drag->actions ? (long)linklist_getsize(drag->actions) : 0; }

t_object *jdrag_getobject(_jdrag *drag, long index) {
  _dragitem *item = itemAt(drag, index);
  return item ? item->object : nullptr;
}

const char *jdrag_getitemstring(_jdrag *drag, long index, long quote, long size) {
  s_jdrag_itemstring[0] = 0;
  _dragitem *item = itemAt(drag, index);
  if (!item) return s_jdrag_itemstring;
  const char *name = itemName(item->object)->s_name;
  if (quote) {
    const size_t room = size > 0 ? std::min((size_t)size, sizeof s_jdrag_itemstring) : 0;
    escapeBounded(name, s_jdrag_itemstring, room);
  } else {
    // A plain copy, cut at a character boundary.
    const size_t len = std::strlen(name);
    size_t n = std::min(len, sizeof s_jdrag_itemstring - 1);
    while (n > 0 && n < len && (static_cast<unsigned char>(name[n]) & 0xC0) == 0x80) --n;
    std::memcpy(s_jdrag_itemstring, name, n);
    s_jdrag_itemstring[n] = 0;
  }
  return s_jdrag_itemstring;
}

t_symbol *jdrag_getitemsymbol(_jdrag *drag, long index) {
  _dragitem *item = itemAt(drag, index);
  if (!item) return ps_;
  const char *name = itemName(item->object)->s_name;
  char file[MAX_PATH_CHARS];
  if (std::strlen(name) >= sizeof file) return ps_;
  std::strcpy(file, name);
  if (std::strchr(name, '/')) {
    short path = 0;
    char bare[MAX_PATH_CHARS] = "";
    if (path_frompathname(name, &path, bare) == 0 && bare[0]) {
      std::strcpy(file, bare);
    } else {
      const char *slash = std::strrchr(name, '/');
      std::strcpy(file, slash + 1);
    }
  }
  t_fourcc types[16];
  short count = 0;
  typelist_make(types, 1, &count);
  fileformat_stripsuffix(file, types, count);
  return gensym(file);
}

void jdrag_attribute_getnames(_jdrag *drag, long *count, t_atom **names) {
  if (!count || !names) return;
  *count = 0;
  *names = nullptr;
  const long n = jdrag_itemcount(drag);
  if (n <= 0) return;
  *names = static_cast<t_atom *>(sysmem_newptr((t_ptr_size)(sizeof(t_atom) * n)));
  if (!*names) return;
  for (long i = 0; i < n; ++i) atom_setsym(*names + i, itemName(jdrag_getobject(drag, i)));
  *count = n;
}

long jdrag_matchdragrole(_jdrag *drag, t_symbol *role, long flags) {
  const long n = jdrag_itemcount(drag);
  if (n <= 0) return 0;
  const bool any = flags & 1;
  for (long i = 0; i < n; ++i) {
    t_object *o = jdrag_getobject(drag, i);
    const bool match = o && object_attr_getsym(o, ps_dragrole) == role;
    if (any && match) return 1;
    if (!any && !match) return 0;
  }
  return any ? 0 : 1;
}

void jdrag_setglobalcoords(_jdrag *drag, long x, long y) {
  if (!drag) return;
  drag->global[0] = (int32_t)x;
  drag->global[1] = (int32_t)y;
}

void jdrag_getlocation(_jdrag *drag, long, double *x, double *y) {
  if (x) *x = drag ? drag->location[0] : 0;
  if (y) *y = drag ? drag->location[1] : 0;
}

void jdrag_setboxlocation(_jdrag *drag, t_object *box) {
  if (drag) drag->boxlocation = box;
}

void jdrag_add(_jdrag *drag, t_object *receiver, t_symbol *message, const char *description, void *data) {
  addAction(drag, receiver, message, description, data, 0);
}

void jdrag_add_iterated(_jdrag *drag, t_object *receiver, t_symbol *message, const char *description, void *data) {
  addAction(drag, receiver, message, description, data, 1);
}

void jdrag_object_add(_jdrag *drag, t_object *object, t_symbol *selector) {
  if (!drag || !selector) return;
  const std::string name = firstName(drag);
  std::vector<char> text(name.size() + 512);
  sprintf_tr(text.data(), "Read %s into this object", name.c_str());
  addAction(drag, nullptr, ps_drag_newobj_message, text.data(), selector, 0);
  t_object *box = nullptr;
  if (object && object_obex_lookup(object, ps_pound_B, &box) == KERR_NONE && box) addConnect(drag, box, selector, name);
}

void jdrag_box_add(_jdrag *drag, t_object *box, t_symbol *selector) {
  if (!drag || !selector) return;
  const std::string name = firstName(drag);
  std::vector<char> text(name.size() + 512 + std::strlen(selector->s_name));
  sprintf_tr(text.data(), "Read %s into this object (using message %s)", name.c_str(), selector->s_name);
  addAction(drag, box, ps_drag_jbox_message, text.data(), selector, 0);
  addConnect(drag, box, selector, name);
}

void jdrag_process_drop(_jdrag *drag, t_object *receiver, t_object *view, void *, void *, double x, double y) {
  if (!drag) return;
  drag->location[0] = (int32_t)std::lround(x);
  drag->location[1] = (int32_t)std::lround(y);
  const long count = jdrag_actioncount(drag);
  if (count <= 0) return;
  bool menu = false;
  if (zel::uikit::links::optionKeyDown()) {
    sysprocess_activate(sysprocess_getcurrentid());
    menu = count > 1;
  } else {
    menu = count > 1 && drag->forcemenu;
  }
  long chosen = 0;
  if (menu) {
    const std::string name = firstName(drag);
    DarkStylePopupMenu m;
    for (long i = 0; i < count; ++i) {
      _dropaction *a = actionAt(drag, i);
      juce::PopupMenu::Item item(menuText(a, name));
      item.itemID = (int)(i + 1);
      item.isEnabled = true;
      item.isTicked = false;
      item.image = actionIcon(a);
      m.addItem(std::move(item));
    }
    const int id = darkstyle_popupmenu_showat(m, {drag->global[0], drag->global[1]});
    if (id <= 0 || id > count) return;
    chosen = id - 1;
  }
  // The menu may have run other drags meanwhile; only this drag's actions.
  _dropaction *a = actionAt(drag, chosen);
  if (!a) return;
  if (a->iterate) {
    const long n = jdrag_itemcount(drag);
    for (long i = 0; i < n; ++i) apply(drag, a, receiver, view, i);
  } else {
    apply(drag, a, receiver, view, 0);
  }
}

const char *jdrag_color_tostring(t_symbol *label, long dynamic, t_symbol *dynamicname, long dynamicon, double red,
                                 double green, double blue, double alpha) {
  const auto colour = juce::Colour::fromFloatRGBA((float)unit(red), (float)unit(green), (float)unit(blue),
                                                  (float)unit(alpha));
  char text[128];
  std::snprintf(text, sizeof text, "%s", colour.toString().toRawUTF8());
  if (dynamic) {
    const char *name = dynamicname ? dynamicname->s_name : "";
    for (const char *part : {"|", name, "|", "\x01"}) {
      if (std::strlen(text) + std::strlen(part) > 127) break;
      std::strcat(text, part);
    }
  }
  bool fresh = false;
  _jdrag *drag = withHash(gensym(text), fresh);
  if (!drag) return "";
  if (fresh) {
    auto *c = static_cast<_colordrag *>(object_alloc(colorClass()));
    if (c) {
      c->dragrole = ps_color;
      c->color[0] = red;
      c->color[1] = green;
      c->color[2] = blue;
      c->color[3] = alpha;
      c->dynamic_mode = (char)(dynamic != 0);
      c->dynamic_name = dynamicname;
      c->dynamic_on = (char)(dynamicon != 0);
      c->hash = drag->hash;
      c->label = label;
      addItem(drag, &c->ob, 0);
    }
  } else if (t_object *first = jdrag_getobject(drag, 0)) {
    object_attr_setsym(first, ps_label, label ? label : ps_);
  }
  return jdrag_tostring(drag);
}

const char *jdrag_url_tostring(const char *text) {
  if (!text) text = "";
  t_class *c = urlClass();
  if (_jdrag *drag = s_jdrag_instance) {
    t_object *first = jdrag_getobject(drag, 0);
    if (first && object_class(first) == c) {
      auto *u = reinterpret_cast<_urldrag *>(first);
      const char *was = u->url ? string_getptr(reinterpret_cast<t_string *>(u->url)) : nullptr;
      if (was && std::strcmp(was, text) == 0) return jdrag_tostring(drag);
    }
  }
  auto *u = static_cast<_urldrag *>(object_alloc(c));
  if (!u) return "";
  if (std::strncmp(text, "object:", 7) == 0) {
    u->dragrole = ps_object;
    u->objectname = gensym(text + 7);
  } else {
    u->dragrole = ps_url;
    u->objectname = ps_;
  }
  u->url = reinterpret_cast<t_object *>(string_new(text));
  _jdrag *drag = reset();
  if (!drag) {
    freeobject(&u->ob);
    return "";
  }
  addItem(drag, &u->ob, 0);
  return jdrag_tostring(drag);
}

}  // extern "C"
