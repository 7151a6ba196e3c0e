// The legacy "window" messages with which patchers store and restore a
// window: flags and rectangles are collected until "exec" applies them with
// at most one new native window. Only the "jw_" verbs registered here are
// reachable from a patcher file; any other gets the kernel's "doesn't
// understand". Queries answer through the outlet of the running thispatcher.
#include <cstdio>
#include <cstring>

#include "uikit/ZelTopLevelWindow.h"
#include "uikit/jwind_internal.h"
#include "uikit/uikit_links_shell_internal.h"
#include "zel/host/method.h"
#include "zel/thispatcher.h"
#include "zel/host/symbols.h"

namespace zel::uikit {
namespace {

constexpr size_t kVerbBytes = 256;
constexpr t_atom_long kMinLimit = 5, kMaxLimit = 32768;
constexpr t_atom_long kDefaultLimits[4] = {50, 50, 32768, 32768};

// Order is kept, so of two opposite flags the later one wins at "exec". Repeats take a slot each,
// and flags past the twentieth are dropped silently.
void addFlag(t_jwind *w, t_symbol *flag) {
  if (w->pendingflagcount < kPendingFlags) w->pendingflags[w->pendingflagcount++] = flag;
}

// The first atom names the verb and the rest are its arguments: "window size 10 20 300 400"
// becomes "jw_size" with four atoms.
void jwind_window(t_jwind *w, t_symbol *, long argc, t_atom *argv) {
  if (argc < 1 || !argv || atom_gettype(argv) != atomtype_sym) {
    error("patcher: window: bad arguments");
    return;
  }
  char verb[kVerbBytes];
  const int n = std::snprintf(verb, sizeof verb, "jw_%s", atom_getsym(argv)->s_name);
  // snprintf returns the length it wanted, so 256 or more means the verb was cut. It is refused,
  // since a shortened name could match another verb.
  if (n >= (int)sizeof verb) {
    error("patcher: window: bad arguments");
    return;
  }
  typedmess(&w->ob, gensym(verb), argc - 1, argv + 1);
}

void jw_flags(t_jwind *w, t_symbol *, long argc, t_atom *argv) {
  // Stops at the first atom that is not a symbol; the flags before it stay queued.
  for (long i = 0; i < argc && atom_gettype(argv + i) == atomtype_sym; ++i) addFlag(w, atom_getsym(argv + i));
}

// "jw_title", "jw_notitle", "jw_menu", "jw_nomenu": the verb is the flag.
void jw_namedflag(t_jwind *w, t_symbol *s, long, t_atom *) { addFlag(w, gensym(s->s_name + 3)); }

bool isNumber(const t_atom *a) { return atom_gettype(a) == atomtype_long || atom_gettype(a) == atomtype_float; }

void jw_zoom(t_jwind *w, t_symbol *, long argc, t_atom *argv) {
  // A missing or non-numeric argument counts as off and queues "restore".
  const bool on = argc > 0 && argv && isNumber(argv) && atom_getfloat(argv) != 0;
  addFlag(w, gensym(on ? "maximize" : "restore"));
}

// Messages carry corners while the owner's attributes take a size: 100 50 500 350 is kept as 100
// 50 400 300. With any other number of atoms, an earlier pending rectangle stays.
void pendRect(t_jwind *w, long argc, t_atom *argv, char kind) {
  if (argc != 4 || !argv) return;
  w->pendingrect[0] = argv[0];
  w->pendingrect[1] = argv[1];
  atom_setlong(w->pendingrect + 2, atom_getlong(argv + 2) - atom_getlong(argv));
  atom_setlong(w->pendingrect + 3, atom_getlong(argv + 3) - atom_getlong(argv + 1));
  // There is one slot for both kinds, so a later "windowrect" replaces a pending "size" and the
  // other way round.
  w->pendingrectkind = kind;
}
void jw_size(t_jwind *w, t_symbol *, long argc, t_atom *argv) { pendRect(w, argc, argv, 1); }
void jw_windowrect(t_jwind *w, t_symbol *, long argc, t_atom *argv) { pendRect(w, argc, argv, 2); }

void jw_constrain(t_jwind *w, t_symbol *s, long argc, t_atom *argv) { jwind_jw_doconstrain(w, s, argc, argv, false); }
void jw_constraincontent(t_jwind *w, t_symbol *s, long argc, t_atom *argv) {
  jwind_jw_doconstrain(w, s, argc, argv, true);
}

void jw_exec(t_jwind *w, t_symbol *, long, t_atom *) {
  // The rectangle goes to the owner before the flags go to the window; without an owner it is
  // discarded.
  if (w->owner && w->pendingrectkind)
    object_attr_setvalueof(w->owner, gensym(w->pendingrectkind == 2 ? "windowrect" : "rect"), 4, w->pendingrect);
  w->pendingrectkind = 0;
  // Each style flag could call for a new native window, so recreation is held back until all of
  // them are set. The two calls must stay paired around the loop.
  if (w->window) w->window->setRecreateDisabled(true);
  for (t_atom_long i = 0; i < w->pendingflagcount; ++i) jwind_jw_process(w, w->pendingflags[i]);
  if (w->window) w->window->setRecreateDisabled(false);
  // Emptying the queue keeps a second "exec" from applying the same flags again.
  w->pendingflagcount = 0;
}

// ---- queries

void answer(std::initializer_list<t_atom> atoms) {
  void *outlet = thispatcher_getoutlet1();
  // The atoms live in the caller's temporary list, which lasts until this call returns; the cast
  // only fits the outlet's non-const parameter. With no outlet the answer is dropped.
  if (outlet) outlet_anything(outlet, ps_window, (short)atoms.size(), const_cast<t_atom *>(atoms.begin()));
}

t_atom symAtom(const char *s) {
  t_atom a;
  atom_setsym(&a, gensym(s));
  return a;
}
t_atom longAtom(t_atom_long v) {
  t_atom a;
  atom_setlong(&a, v);
  return a;
}

// Without a window no bit is set, so the queries answer "notitle", "nogrow" and so on.
int style(t_jwind *w) { return w->window ? w->window->getDesktopWindowStyleFlags() : 0; }
const char *either(bool on, const char *yes, const char *no) { return on ? yes : no; }

// The reverse of pendRect: a size goes out as corners. Each value is truncated before the sum, so
// x 10.6 with width 100.6 gives a right edge of 110, not 111.
void answerRect(const char *verb, const double r[4]) {
  const auto x = (t_atom_long)r[0], y = (t_atom_long)r[1];
  answer({symAtom(verb), longAtom(x), longAtom(y), longAtom(x + (t_atom_long)r[2]), longAtom(y + (t_atom_long)r[3])});
}

void jw_gettitle(t_jwind *w, t_symbol *, long, t_atom *) {
  answer({symAtom(either(style(w) & juce::ComponentPeer::windowHasTitleBar, "title", "notitle"))});
}
void answerOwnerRect(t_jwind *w, const char *attr, const char *verb) {
  // Starts at zero because the result of ownerRect is not looked at: values it does not fill are
  // answered as 0.
  double r[4] = {0, 0, 0, 0};
  ownerRect(w->owner, attr, r);
  answerRect(verb, r);
}
void jw_getsize(t_jwind *w, t_symbol *, long, t_atom *) { answerOwnerRect(w, "rect", "size"); }
void jw_getwindowrect(t_jwind *w, t_symbol *, long, t_atom *) { answerOwnerRect(w, "windowrect", "windowrect"); }
void jw_getvisiblecanvasrect(t_jwind *w, t_symbol *, long, t_atom *) {
  answerOwnerRect(w, "visiblecanvasrect", "visiblecanvasrect");
}
void jw_getflags(t_jwind *w, t_symbol *, long, t_atom *) {
  using P = juce::ComponentPeer;
  // Reads the style of the window as it stands, so flags still waiting for "exec" do not show.
  const int f = style(w);
  answer({symAtom("flags"), symAtom(either(f & P::windowIsResizable, "grow", "nogrow")),
          symAtom(either(f & P::windowHasCloseButton, "close", "noclose")),
          symAtom(either(f & P::windowHasMaximiseButton, "zoom", "nozoom")),
          symAtom(either(f & P::windowIsFloating, "float", "nofloat")),
          symAtom(either(f & P::windowHasMinimiseButton, "minimize", "nominimize"))});
}

// ---- saving

bool attrOn(t_jwind *w, const char *attr) { return object_attr_getlong(w, gensym(attr)) != 0; }

// Writes messages that jwind_window can replay: flags, limits, size, title and, last, the "exec"
// that applies what was collected.
void jwind_savewindow(t_jwind *w, t_binbuf *list, t_symbol *name) {
  if (!list || !name || !w->window) return;
  t_symbol *window = ps_window;
  binbuf_vinsert(
      list, "sssssssss", name, window, ps_flags, gensym(either(attrOn(w, "hasgrow"), "grow", "nogrow")),
      gensym(either(attrOn(w, "hasclose"), "close", "noclose")), gensym(either(attrOn(w, "haszoom"), "zoom", "nozoom")),
      gensym(either(attrOn(w, "floating"), "float", "nofloat")), gensym(either(attrOn(w, "hasmenu"), "menu", "nomenu")),
      gensym(either(attrOn(w, "hasminimize"), "minimize", "nominimize")));
  const int32_t *c = w->contentlimits;
  // All zeros mean that no content limits are set. Real ones cannot look like that, since
  // jwind_jw_doconstrain raises each value to at least 5.
  const bool content = c[0] || c[1] || c[2] || c[3];
  PatcherBoundsConstrainer &k = w->window->getPatcherConstrainer();
  // Content limits are saved without the frame, which is added again on loading; saving the
  // constrainer's values instead would make them grow with each round trip.
  const t_atom_long limits[4] = {content ? c[0] : k.getMinimumWidth(), content ? c[1] : k.getMinimumHeight(),
                                 content ? c[2] : k.getMaximumWidth(), content ? c[3] : k.getMaximumHeight()};
  binbuf_vinsert(list, "sssllll", name, window, gensym(content ? "constraincontent" : "constrain"), limits[0],
                 limits[1], limits[2], limits[3]);
  double r[4];
  // An owner without a usable "rect" is saved with the on-screen bounds of the content, or of the
  // whole window when it has no content.
  if (!ownerRect(w->owner, "rect", r)) {
    juce::Component *cc = w->window->getContentComponent();
    const auto b = cc ? cc->getScreenBounds() : w->window->getScreenBounds();
    r[0] = b.getX(), r[1] = b.getY(), r[2] = b.getWidth(), r[3] = b.getHeight();
  }
  const auto x = (t_atom_long)r[0], y = (t_atom_long)r[1];
  // Written as corners, the form that pendRect turns back into a size.
  binbuf_vinsert(list, "sssllll", name, window, ps_size, x, y, x + (t_atom_long)r[2], y + (t_atom_long)r[3]);
  binbuf_vinsert(list, "sss", name, window, gensym(either(attrOn(w, "hastitlebar"), "title", "notitle")));
  binbuf_vinsert(list, "sss", name, window, ps_exec);
}

}  // namespace

void jwind_jw_process(t_jwind *w, t_symbol *flag) {
  struct Row {
    const char *flag;
    const char *attr;
    t_atom_long value;
  };
  static const Row rows[] = {{"nofloat", "floating", 0},  {"float", "floating", 1},       {"notitle", "hastitlebar", 0},
                             {"title", "hastitlebar", 1}, {"nozoom", "haszoom", 0},       {"zoom", "haszoom", 1},
                             {"noclose", "hasclose", 0},  {"close", "hasclose", 1},       {"nominimize", "hasminimize", 0},
                             {"minimize", "hasminimize", 1}, {"nohud", "ishud", 0},       {"hud", "ishud", 1},
                             {"nomenu", "hasmenu", 0},    {"menu", "hasmenu", 1}};
  if (!flag) return;
  // Symbols are unique, so comparing pointers is enough. Growing switches three attributes
  // together, the scroll bars along with the resize handle.
  if (flag == ps_nogrow || flag == ps_grow) {
    const t_atom_long v = flag == ps_grow;
    for (const char *attr : {"hasgrow", "hashorizscroll", "hasvertscroll"}) setLong(w, attr, v);
    return;
  }
  if (flag == ps_maximize || flag == ps_restore) {
    // Maximising is a state of the native peer rather than an attribute, so without a peer the
    // flag has no effect.
    if (auto *peer = w->window ? w->window->getPeer() : nullptr) peer->setMaximised(flag == ps_maximize);
    return;
  }
  // A flag that matches no row is ignored.
  for (const Row &r : rows)
    if (flag == gensym(r.flag)) return setLong(w, r.attr, r.value);
}

void jwind_jw_doconstrain(t_jwind *w, t_symbol *, long argc, t_atom *argv, bool content) {
  // Limits that are not given keep their defaults: "constrain 200 3" yields 200, 5, 32768, 32768.
  // Atoms after the fourth are ignored.
  t_atom_long v[4] = {kDefaultLimits[0], kDefaultLimits[1], kDefaultLimits[2], kDefaultLimits[3]};
  for (long i = 0; i < argc && i < 4 && argv; ++i) {
    const t_atom_long given = atom_getlong(argv + i);
    v[i] = given < 6 ? kMinLimit : given > kMaxLimit ? kMaxLimit : given;
  }
  // Cleared for both kinds, so a plain "constrain" forgets earlier content limits and
  // jwind_savewindow then writes "constrain".
  std::memset(w->contentlimits, 0, sizeof w->contentlimits);
  if (!w->window) return;
  if (content) {
    for (int i = 0; i < 4; ++i) w->contentlimits[i] = (int32_t)v[i];
    if (auto *peer = w->window->getPeer()) {
      auto f = peer->getFrameSizeIfPresent();
      // The constrainer gets the content limits plus the frame: with 4 at the left, right and
      // bottom and 30 on top, a minimum of 50 by 50 becomes 58 by 84. An unknown frame counts as
      // zero.
      const juce::BorderSize<int> b = f ? *f : juce::BorderSize<int>();
      v[0] += b.getLeftAndRight();
      v[2] += b.getLeftAndRight();
      v[1] += b.getTopAndBottom();
      v[3] += b.getTopAndBottom();
    }
  }
  w->window->getPatcherConstrainer().setSizeLimits((int)v[0], (int)v[1], (int)v[2], (int)v[3]);
}

void jwind_addwindowmethods(t_class *c) {
  class_addmethod(c, asMethod(jwind_window), "window", atomtype_gimme, 0);
  // Takes a binbuf pointer, so it is kept out of reach of patcher messages.
  class_addmethod(c, asMethod(jwind_savewindow), "savewindow", atomtype_cant, 0);
  struct Row {
    method m;
    const char *name;
  };
  // Each name is the verb with the "jw_" that jwind_window puts in front; a new verb needs a row
  // here to be found.
  const Row rows[] = {{asMethod(jw_flags), "jw_flags"},
                      {asMethod(jw_namedflag), "jw_title"},
                      {asMethod(jw_namedflag), "jw_notitle"},
                      {asMethod(jw_zoom), "jw_zoom"},
                      {asMethod(jw_namedflag), "jw_menu"},
                      {asMethod(jw_namedflag), "jw_nomenu"},
                      {asMethod(jw_size), "jw_size"},
                      {asMethod(jw_windowrect), "jw_windowrect"},
                      {asMethod(jw_constrain), "jw_constrain"},
                      {asMethod(jw_constraincontent), "jw_constraincontent"},
                      {asMethod(jw_exec), "jw_exec"},
                      {asMethod(jw_gettitle), "jw_gettitle"},
                      {asMethod(jw_getsize), "jw_getsize"},
                      {asMethod(jw_getwindowrect), "jw_getwindowrect"},
                      {asMethod(jw_getvisiblecanvasrect), "jw_getvisiblecanvasrect"},
                      {asMethod(jw_getflags), "jw_getflags"}};
  for (const Row &r : rows) class_addmethod(c, r.m, r.name, atomtype_gimme, 0);
}

}  // namespace zel::uikit
