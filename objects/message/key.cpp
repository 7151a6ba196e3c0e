// key and keyup: every key a patcher window is given, wherever the box is.
// Each class keeps four owner-less outlets for the whole process; every box
// links its own four outlets to them, so one send reaches every box. The
// dispatch also tells the global event notifier, whose listeners learn key
// mappings. The list of the application's "shortcut" message lives here.

#include <cstring>

#include "objects/message/message_internal.h"
#include "zel/attribute.h"
#include "zel/class.h"
#include "zel/host/method.h"
#include "zel/host/outlet.h"
#include "zel/host/symbols.h"
#include "zel/keyobjects.h"
#include "zel/linklist.h"
#include "zel/oldstyle.h"
#include "zel/sysmem.h"

namespace {

enum { kCharacter, kPlatform, kModifiers, kCode, kOutlets };

struct KeyKind {
  const char *name;
  const char *notification;
  const char *verb;  // of the outlet help texts
  t_class *cls = nullptr;
  void *shared[kOutlets] = {};
  long live = 0;  // boxes of the class now
};

KeyKind s_down{"key", "key", "Pressed"};
KeyKind s_up{"keyup", "keyup", "Released"};

struct KeyBox {
  t_object ob;
  KeyKind *kind;
  void *outlets[kOutlets];  // left to right
};

// The program's modifier bits as the boxes report them; others are dropped.
t_atom_long outputModifiers(long m) {
  t_atom_long out = 0;
  if (m & 1) out |= 256;     // command
  if (m & 2) out |= 512;     // shift
  if (m & 0x100) out |= 1024;
  if (m & 8) out |= 2048;    // option
  if (m & 4) out |= 4096;    // control
  return out;
}

long dispatch(KeyKind &k, long character, long platformcode, long modifiers, long keycode, long flags) {
  if (t_object *notifier = ps_hasheventnotifier->s_thing) {
    t_zel_keyevent e{character, platformcode, modifiers, keycode};
    object_notify(notifier, gensym(k.notification), &e);
  }
  if (flags & 1) return 1;
  if (!k.shared[kCode] || k.live <= 0) return 0;
  if (modifiers & 0x200) return 1;
  zel::outlet::sendInt(k.shared[kCode], keycode);
  zel::outlet::sendInt(k.shared[kModifiers], outputModifiers(modifiers));
  if (platformcode != -1) zel::outlet::sendInt(k.shared[kPlatform], platformcode);
  if (character != 0) zel::outlet::sendInt(k.shared[kCharacter], character);
  return 1;
}

void *keyNew(KeyKind &k) {
  for (int i = kOutlets - 1; i >= 0; --i)
    if (!k.shared[i]) k.shared[i] = outlet_new(nullptr, "int");
  auto *x = static_cast<KeyBox *>(object_alloc(k.cls));
  if (!x) return nullptr;
  x->kind = &k;
  ++k.live;
  for (int i = kOutlets - 1; i >= 0; --i) x->outlets[i] = intout(x);
  for (int i = 0; i < kOutlets; ++i)
    if (k.shared[i] && x->outlets[i]) outlet_add(k.shared[i], x->outlets[i]);
  return x;
}
void *keyDownNew() { return keyNew(s_down); }
void *keyUpNew() { return keyNew(s_up); }

void keyFree(KeyBox *x) {
  --x->kind->live;
  for (int i = 0; i < kOutlets; ++i)
    if (x->kind->shared[i] && x->outlets[i]) outlet_rm(x->kind->shared[i], x->outlets[i]);
}

void keyAssist(KeyBox *x, void *, long msg, long arg, char *dst) {
  static const char *const kWhat[kOutlets] = {"ASCII Code", "Platform-Specific Keyboard Code", "Modifier Keys",
                                              "Platform-Independent Keyboard Code"};
  if (msg == 2 && arg >= 0 && arg < kOutlets) zel::message::assistf(dst, "%s of Key %s", kWhat[arg], x->kind->verb);
}

long keyTakesKeys(KeyBox *) { return 1; }

void registerKind(KeyKind &k, void *(*maker)()) {
  if (k.cls) return;
  t_class *c = class_new(k.name, zel::asMethod(maker), zel::asMethod(keyFree), sizeof(KeyBox), nullptr, 0);
  if (!c) return;
  class_setnoinlet(c);
  class_addmethod(c, zel::asMethod(keyAssist), "assist", atomtype_cant, 0);
  class_sticky(c, ps_sticky_method, ps_documentable, attribute_new_parse("documentable", ps_long, 0, "1"));
  class_addmethod(c, zel::asMethod(keyTakesKeys), "(keyboard)", atomtype_cant, 0);
  class_sticky_clear(c, ps_sticky_method, nullptr);
  class_register(ps_box, c);
  k.cls = c;
}

struct ShortcutEntry {
  t_atom first;
  t_symbol *rest;
};
t_linklist *s_shortcuts = nullptr;

}  // namespace

namespace zel::message {
t_linklist *shortcutList() { return s_shortcuts; }
}  // namespace zel::message

extern "C" {

long zel_unicodekeydown_flags(long character, long platformcode, long modifiers, long keycode, long flags) {
  return dispatch(s_down, character, platformcode, modifiers, keycode, flags);
}
long zel_unicodekeydown(long character, long platformcode, long modifiers, long keycode) {
  return dispatch(s_down, character, platformcode, modifiers, keycode, 0);
}
long zel_unicodekeyup_flags(long character, long platformcode, long modifiers, long keycode) {
  return dispatch(s_up, character, platformcode, modifiers, keycode, 0);
}
long zel_unicodekeyup(long character, long platformcode, long modifiers, long keycode) {
  return dispatch(s_up, character, platformcode, modifiers, keycode, 0);
}

// Nothing reads the list; it grows with every message, bounded by memory.
void shortcut_addentry(t_atom *first, long count, t_atom *rest) {
  if (!first) return;
  if (!s_shortcuts) s_shortcuts = linklist_new();
  auto *e = static_cast<ShortcutEntry *>(sysmem_newptrclear(sizeof(ShortcutEntry)));
  if (!s_shortcuts || !e) return;
  e->first = *first;
  long size = 0;
  char *text = nullptr;
  if (count > 0 && rest && atom_gettext(count, rest, &size, &text, atomtext_rawsymbols | atomtext_noescapes) == 0 && text) {
    e->rest = gensym(text);
    sysmem_freeptr(text);
  } else {
    e->rest = ps_;
  }
  linklist_append(s_shortcuts, e);
}

void key_initclass(void) { registerKind(s_down, keyDownNew); }
void keyup_initclass(void) { registerKind(s_up, keyUpNew); }

}  // extern "C"
