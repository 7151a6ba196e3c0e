// The Clue window: one Clue object while the window exists, the last texts
// kept while it does not, and the named clues of the clue file.

#include "zel/host/owner_methods.h"
#include "zel/jclue.h"

#include <algorithm>
#include <map>
#include <string>

#include "zel/atom.h"
#include "zel/attribute.h"
#include "zel/class.h"
#include "zel/defer.h"
#include "zel/dictionary.h"
#include "zel/dictionary_access.h"
#include "zel/host/method.h"
#include "zel/host/symbols.h"
#include "zel/jcolor.h"
#include "zel/jpatcher.h"
#include "zel/jpatcher_document.h"
#include "zel/jpatcher_script.h"
#include "zel/object.h"
#include "zel/object_attr.h"
#include "zel/object_method.h"
#include "zel/object_register.h"
#include "zel/preferences.h"
#include "zel/searchpath.h"
#include "zel/symbol.h"
#include "zel/sysmem.h"
#include "zel/typedmess.h"
#include "zel/zel_core.h"

namespace {

using zel::asMethod;

// One clue and the window it owns. The patcher pointer is set in jclue_new, but view stays null
// until the deferred attachView runs, and listening says that this attachment is in place. The
// boxes belong to the patcher, so they are only forgotten here, while the patcher itself is freed
// in clueFree. The usertext flag picks the background colour in show.
struct Clue {
  t_object ob;
  t_object *patcher;
  t_object *textbox;
  t_object *headbox;
  t_object *view;
  char imbedded;
  char listening;
  char usertext;
};

struct Message {
  t_symbol *head;
  t_symbol *text;
};

t_class *g_class = nullptr;
// Set at the end of jclue_new and cleared in clueFree, so a non-null value means a clue whose
// patcher was made.
Clue *g_clue = nullptr;
// The texts outlive the window: jclue_writetext stores them even when there is no clue, and
// jclue_show writes them into the boxes it finds or makes.
std::string g_head, g_text;
bool g_lastuser = false;
// Left, top, width and height. Taken from the view when it is hidden or from the preference, and
// used as the default rectangle of the next patcher.
double g_rect[4] = {200, 200, 140, 300};
t_jrgba g_system{250 / 255., 255 / 255., 206 / 255., 1};
t_jrgba g_user{255 / 255., 227 / 255., 167 / 255., 1};
t_jrgba g_textcolor{0, 0, 0, 1};
// Class name first, then the id within that class. The messages hold symbols only, so nothing here
// points into the dictionary they were read from.
std::map<t_symbol *, std::map<t_symbol *, Message>> g_table;
char g_startup = 0;
bool g_prefsdefined = false;

constexpr double kMinSide = 50;
constexpr double kHeadHeight = 18;

t_object *app() { return ps_zel->s_thing; }

void setColour(t_object *x, t_symbol *name, const t_jrgba &c) {
  t_atom a[4];
  atom_setfloat(a, c.red);
  atom_setfloat(a + 1, c.green);
  atom_setfloat(a + 2, c.blue);
  atom_setfloat(a + 3, c.alpha);
  object_attr_setvalueof(x, name, 4, a);
}

// Keeps the flag and the application's attribute in step. The application object may not exist
// yet, or may lack the attribute; then only the flag changes.
void setStartup(char on) {
  g_startup = on;
  if (t_object *a = app(); a && object_attr_get(a, ps_cluewindow_startup)) object_attr_setchar(a, ps_cluewindow_startup, on);
}

// ---- the clue file ----

t_dictionary *asDictionary(const t_atom *a) {
  return atomisdictionary(a) ? reinterpret_cast<t_dictionary *>(atom_getobj(a)) : nullptr;
}

t_symbol *translated(t_symbol *s) {
  t_symbol *tr = s ? symbol_tr(s) : nullptr;
  return tr ? tr : s;
}

// Adds one class's clues to the table. Two entries for the same class merge, and a repeated id
// takes the later message. Elements that are no dictionary or have no id are skipped; a missing
// headline or text becomes the empty symbol, so readers may use s_name without a null check.
void readClass(t_dictionary *entry) {
  t_symbol *cls = nullptr;
  if (dictionary_getsym(entry, ps_class, &cls) != KERR_NONE || !cls) return;
  long n = 0;
  t_atom *elements = nullptr;
  if (dictionary_getatoms(entry, ps_elements, &n, &elements) != KERR_NONE) return;
  auto &table = g_table[cls];
  for (long i = 0; i < n; ++i) {
    t_dictionary *e = asDictionary(elements + i);
    t_symbol *id = nullptr;
    if (!e || dictionary_getsym(e, ps_id, &id) != KERR_NONE || !id) continue;
    t_symbol *head = ps_, *text = ps_;
    dictionary_getsym(e, ps_head, &head);
    dictionary_getsym(e, ps_text, &text);
    if (!head) head = ps_;
    if (!text) text = ps_;
    // An empty headline stays empty: the translation table is not asked.
    table[id] = {head->s_name[0] ? translated(head) : ps_, translated(text)};
  }
}

void readClues() {
  // Clearing comes before the look-ups, so a missing folder or unreadable file leaves an empty
  // table and not the old one.
  g_table.clear();
  short folder = 0;
  if (path_sysnameinpath("interfaces", &folder) != 0 || !folder) return;
  t_dictionary *d = nullptr;
  if (dictionary_read("zelclues.json", folder, &d) != KERR_NONE || !d) return;
  long n = 0;
  t_atom *entries = nullptr;
  if (dictionary_getatoms(d, ps_clues, &n, &entries) == KERR_NONE)
    for (long i = 0; i < n; ++i)
      if (t_dictionary *entry = asDictionary(entries + i)) readClass(entry);
  // Frees the whole tree, entries and elements included; the atoms fetched above must not be used
  // after this.
  freeobject(reinterpret_cast<t_object *>(d));
}

// ---- the boxes ----

t_symbol *boxText(t_object *box) {
  // The result is never null: no box or no text gives the empty symbol.
  t_symbol *s = box ? object_attr_getsym(box, ps_text) : nullptr;
  return s ? s : ps_;
}

void setBoxText(t_object *box, const std::string &text) {
  if (!box) return;
  t_atom a;
  atom_setsym(&a, gensym(text.c_str()));
  object_method_typed(box, ps_set, 1, &a, nullptr);
}

void setRect(t_object *box, double x, double y, double w, double h) {
  t_atom a[4];
  atom_setfloat(a, x);
  atom_setfloat(a + 1, y);
  atom_setfloat(a + 2, w);
  atom_setfloat(a + 3, h);
  object_attr_setvalueof(box, ps_patching_rect, 4, a);
}

// Asks the attached view first, then the patcher's first view, then the patcher's own rectangle.
// When none answers it returns false and leaves both outputs as they were.
bool viewSize(Clue *x, double *w, double *h) {
  double r[4] = {0, 0, 0, 0};
  t_object *view = x->view ? x->view : (x->patcher ? jpatcher_get_firstview(x->patcher) : nullptr);
  if (view && object_attr_getdouble_array(view, ps_rect, 4, r) == 4) {
    *w = r[2];
    *h = r[3];
    return true;
  }
  if (x->patcher && jpatcher_get_rect(x->patcher, r) == KERR_NONE) {
    *w = r[2];
    *h = r[3];
    return true;
  }
  return false;
}

// Puts the headline across the top and the text under it. The headline's rectangle is read back
// after it is set, because the box may settle on another height: at 18 the text starts at 20, at
// 34 it starts at 36. If the read fails, the preset 18 stands.
void layout(Clue *x) {
  double w = 0, h = 0;
  if (!x->headbox || !x->textbox || !viewSize(x, &w, &h)) return;
  setRect(x->headbox, 0, 0, w, kHeadHeight);
  double r[4] = {0, 0, w, kHeadHeight};
  object_attr_getdouble_array(x->headbox, ps_patching_rect, 4, r);
  setRect(x->textbox, 0, r[3] + 2, w, h);
}

// Brings the window in line with the stored texts. The boxes are filled before the notifications,
// since getHeadline and getText answer from the boxes and a listener may ask at once. Layout waits
// until a view is attached.
void show(Clue *x) {
  if (!x->patcher) return;
  setColour(x->patcher, ps_bgcolor, x->usertext ? g_user : g_system);
  setBoxText(x->headbox, g_head);
  setBoxText(x->textbox, g_text);
  object_notify(x, ps_attr_modified, object_attr_get(x, ps_headline));
  object_notify(x, ps_attr_modified, object_attr_get(x, ps_text));
  if (x->view) layout(x);
}

// Forgets the boxes and the view; the patcher is gone or going.
void letGo(Clue *x) {
  // The view asks its owner for its rectangle until it goes, which may be
  // after the clue.
  t_object *view = x->view ? x->view : x->patcher ? jpatcher_get_firstview(x->patcher) : nullptr;
  if (view && object_attr_getobj(view, ps_owner) == &x->ob) object_attr_setobj(view, ps_owner, nullptr);
  if (x->view) object_detach_byptr(x, x->view);
  // Detached before anyone frees the patcher, so that its free message does not come back to
  // clueNotify. The patcher pointer itself is left for the caller to clear.
  if (x->patcher) object_detach_byptr(x, x->patcher);
  x->view = nullptr;
  x->listening = 0;
  x->headbox = x->textbox = nullptr;
}

// Also runs for a half-built clue from jclue_new, where the pointers may still be null. The
// patcher is remembered first and freed last, once the clue no longer listens to it and g_clue no
// longer names it.
void clueFree(Clue *x) {
  t_object *patcher = x->patcher;
  letGo(x);
  x->patcher = nullptr;
  if (g_clue == x) g_clue = nullptr;
  if (patcher) freeobject(patcher);
}

t_zel_err clueNotify(Clue *x, t_symbol *, t_symbol *msg, void *sender, void *data) {
  if (msg == ps_free && sender == x->patcher) {
    // The window was closed: the patcher is being freed by its owner.
    letGo(x);
    // Cleared before the clue is freed, so that clueFree does not free a patcher that is already
    // going. After the next line x is gone.
    x->patcher = nullptr;
    freeobject(&x->ob);
    return KERR_NONE;
  }
  if (msg == ps_free && sender == x->view) {
    object_detach_byptr(x, x->view);
    x->view = nullptr;
    // With listening back at zero, the next jclue_show queues attachView again for the new view.
    x->listening = 0;
    return KERR_NONE;
  }
  if (msg == ps_attr_modified && sender && sender == x->view && data) {
    t_symbol *name = static_cast<t_attribute *>(data)->name;
    if (name == ps_rect) {
      layout(x);
    } else if (name == ps_visible) {
      if (object_attr_getlong(x->view, ps_visible)) {
        setStartup(1);
      } else {
        double r[4];
        // The place is taken on hiding, while the view still exists, so that the next window opens
        // there.
        if (object_attr_getdouble_array(x->view, ps_rect, 4, r) == 4) std::copy(r, r + 4, g_rect);
        t_object *a = app();
        // A window hidden because the application quits still counts as open, so the startup flag
        // is left alone.
        if (!(a && object_attr_getlong(a, ps_quitting))) setStartup(0);
      }
    }
  }
  return KERR_NONE;
}

t_symbol *getterFor(Clue *x, bool head) { return boxText(head ? x->headbox : x->textbox); }

// Gives back one symbol. A caller's own atoms are reused; with none, a new block is made, which
// the caller then has to free.
t_zel_err answer(long *argc, t_atom **argv, t_symbol *s) {
  if (!*argc || !*argv) {
    *argv = static_cast<t_atom *>(sysmem_newptr(sizeof(t_atom)));
    if (!*argv) return KERR_GENERIC;
  }
  *argc = 1;
  atom_setsym(*argv, s);
  return KERR_NONE;
}

t_zel_err getHeadline(Clue *x, t_object *, long *argc, t_atom **argv) { return answer(argc, argv, getterFor(x, true)); }
t_zel_err getText(Clue *x, t_object *, long *argc, t_atom **argv) { return answer(argc, argv, getterFor(x, false)); }
// The setter of both attributes: texts change through jclue_writetext, never by setting the
// attribute.
t_zel_err refuse(Clue *, t_object *, long, t_atom *) { return KERR_GENERIC; }

void updateLookAndFeel(Clue *x) {
  t_symbol *font = systemfontsym();
  for (t_object *box : {x->headbox, x->textbox})
    if (box && font) object_attr_setsym(box, ps_fontname, font);
}

long updateCommand(Clue *x, t_symbol *name, t_atom_long *handled) {
  if (handled) *handled = 1;
  return object_commandenabled(x, name);
}

// Runs later from the low-priority queue, so the state is checked afresh. If jclue_show was called
// twice before it ran, the first run attaches and the second stops at listening.
void attachView(Clue *x, t_symbol *, long, t_atom *) {
  if (g_clue != x || !x->patcher || x->listening) return;
  t_object *view = jpatcher_get_firstview(x->patcher);
  if (!view) return;
  x->view = view;
  object_attach_byptr(x, view);
  x->listening = 1;
  layout(x);
}

// The box background has alpha 0, so the patcher's system or user colour shows through behind the
// text.
t_object *newBox(t_object *patcher, double y, double w, double h, bool bold) {
  t_object *box = bold ? newobject_sprintf(patcher,
                                           "@zelclass comment @patching_rect %.6f %.6f %.6f %.6f "
                                           "@fontsize 12.76 @fontface 1 @bgcolor 1. 1. 1. 0.",
                                           0.0, y, w, h)
                       : newobject_sprintf(patcher,
                                           "@zelclass comment @patching_rect %.6f %.6f %.6f %.6f "
                                           "@fontsize 12.76 @bgcolor 1. 1. 1. 0.",
                                           0.0, y, w, h);
  if (!box) return nullptr;
  // The font's name is set as one value: a name with blanks stays whole.
  if (t_symbol *font = systemfontsym()) object_attr_setsym(box, ps_fontname, font);
  setColour(box, ps_textcolor, g_textcolor);
  return box;
}

void appendFloats(t_dictionary *d, const char *key, std::initializer_list<double> values) {
  // Room for four values; a longer list would write past the array. The same holds in sendWords.
  t_atom a[4];
  long n = 0;
  for (double v : values) atom_setfloat(a + n++, v);
  dictionary_appendatoms(d, gensym(key), n, a);
}

void sendWords(t_object *x, const char *message, std::initializer_list<const char *> words) {
  t_atom a[4];
  long n = 0;
  for (const char *w : words) atom_setsym(a + n++, gensym(w));
  object_method_typed(x, gensym(message), n, a, nullptr);
}

void quitTask() { jclue_shutdown(); }

}  // namespace

extern "C" {

void jclue_definepreferences(void) {
  // Without an application object the flag stays false, so a later call can still define the
  // preferences.
  if (g_prefsdefined || !app()) return;
  g_prefsdefined = true;
  preferences_defineoption("cluewindow_startup", "Clue Window at Startup", "Clue", &g_startup, nullptr,
                           PREFERENCES_HIDDEN);
  preferences_define("cluewindow_rect", "float64", "Clue Window Location", "rect", "Clue", 0,
                     asMethod(jclue_attr_getrect), asMethod(jclue_attr_setrect), PREFERENCES_HIDDEN);
}

void jclue_initclass(void) {
  // The guard makes repeated calls cheap, and also keeps the clue file from being read and the
  // quit task from being installed more than once.
  if (g_class) return;
  t_class *c = class_new("jclue", nullptr, asMethod(clueFree), sizeof(Clue), nullptr, 0);
  class_addmethod(c, asMethod(clueNotify), "notify", atomtype_cant, 0);
  class_addmethod(c, asMethod(updateLookAndFeel), "updatelookandfeel", atomtype_cant, 0);
  zel::class_addupdatecommand(c, updateCommand);
  class_addattr(c, attribute_new("headline", ps_symbol, 0, asMethod(getHeadline), asMethod(refuse)));
  class_addattr(c, attribute_new("text", ps_symbol, 0, asMethod(getText), asMethod(refuse)));
  class_register(ps_nobox, c);
  g_class = c;
  readClues();
  jclue_definepreferences();
  t_jrgba on{}, off{};
  // A colour that is not found keeps the default it was given at the top.
  if (jcolor_getcolor(ps_clue_system_background, &on, &off) == KERR_NONE) g_system = on;
  if (jcolor_getcolor(ps_clue_user_background, &on, &off) == KERR_NONE) g_user = on;
  if (jcolor_getcolor(ps_clue_text, &on, &off) == KERR_NONE) g_textcolor = on;
  quittask_install(asMethod(quitTask), nullptr);
}

t_object *jclue_new(void) {
  jclue_initclass();
  auto *x = static_cast<Clue *>(object_alloc(g_class));
  if (!x) return nullptr;
  // Must come before the first early exit: freeing the clue there runs clueFree, which reads these
  // pointers.
  x->patcher = x->textbox = x->headbox = x->view = nullptr;
  x->imbedded = x->listening = x->usertext = 0;
  // The attributes go in as values, not as parsed text: a translated
  // title may hold quotes or "@".
  t_dictionary *d = dictionary_new();
  if (!d) {
    freeobject(&x->ob);
    return nullptr;
  }
  appendFloats(d, "defrect", {g_rect[0], g_rect[1], g_rect[2], g_rect[3]});
  dictionary_appendsym(d, ps_title, gensym_tr("Clue"));
  appendFloats(d, "bgcolor", {g_system.red, g_system.green, g_system.blue, g_system.alpha});
  dictionary_appendlong(d, ps_presentation, 0);
  dictionary_appendlong(d, ps_noedit, 1);
  dictionary_appendsym(d, ps_toolbarid, ps_);
  t_atom a;
  atom_setobj(&a, d);
  x->patcher = static_cast<t_object *>(object_new_typed(ps_nobox, ps_jpatcher, 1, &a));
  freeobject(reinterpret_cast<t_object *>(d));
  if (!x->patcher) {
    freeobject(&x->ob);
    return nullptr;
  }
  t_object *p = x->patcher;
  object_attr_setlong(p, ps_locked, 1);
  object_attr_setlong(p, ps_enablehscroll, 0);
  object_attr_setlong(p, ps_enablevscroll, 0);
  // Attaching can fail for a patcher that is not registered; it then gets a unique name and the
  // attachment is tried again.
  if (object_attach_byptr(x, p) != KERR_NONE) {
    object_register(ps_nobox, symbol_unique(), p);
    object_attach_byptr(x, p);
  }
  // The flag is only noted by the first message; the exec message applies it.
  sendWords(p, "window", {"flags", "float"});
  sendWords(p, "window", {"exec"});
  object_method(p, ps_noedit);
  // The stored size stands in when the patcher gives no rectangle.
  double r[4] = {0, 0, g_rect[2], g_rect[3]};
  jpatcher_get_rect(p, r);
  x->headbox = newBox(p, 0, r[2], kHeadHeight, true);
  // Starts at 20, the headline's 18 and a gap of 2, as layout has it. A window 300 high gives a
  // text box 282 high.
  x->textbox = newBox(p, 20, r[2], r[3] - kHeadHeight, false);
  g_clue = x;
  return &x->ob;
}

t_object *jclue_get(void) { return g_clue ? &g_clue->ob : nullptr; }

void jclue_show(void) {
  if (!g_clue && !jclue_new()) return;
  Clue *x = g_clue;
  t_object *a = app();
  // Read before the clue window is shown, since showing it may change the active window. That
  // earlier window is then brought back to the front.
  auto *active = static_cast<t_object *>(a ? object_attr_getobj(a, ps_activewindow) : nullptr);
  object_method(x->patcher, ps_vis);
  x->imbedded = 1;
  if (active && active != x->patcher) object_method(active, ps_bringtofront);
  if (t_object *view = jpatcher_get_firstview(x->patcher)) {
    // The patcher keeps no window messages from before it had a view: the
    // window is made floating here.
    if (zgetfn(view, ps_getwind))
      if (auto *wind = static_cast<t_object *>(object_method(view, ps_getwind)))
        object_attr_setlong(wind, ps_floating, 1);
    object_attr_setobj(view, ps_owner, &x->ob);
    object_attr_setlong(view, ps_listwindow, 0);
  }
  if (!x->listening) defer_low(&x->ob, asMethod(attachView), nullptr, 0, nullptr);
  // The value -1 keeps the last user or system choice while the stored texts go into the boxes.
  jclue_writetext(-1, g_head.c_str(), g_text.c_str());
  setStartup(1);
}

void jclue_writetext(long user, const char *headline, const char *text) {
  // Copies first: the caller may hand in the stores themselves.
  std::string head = headline ? headline : "", body = text ? text : "";
  g_head = head;
  g_text = body;
  // Negative leaves the kind as it was, 0 means a system clue and anything above 0 a user clue.
  if (user >= 0) g_lastuser = user != 0;
  if (!g_clue) return;
  g_clue->usertext = g_lastuser ? 1 : 0;
  show(g_clue);
}

// Looks up with find, so an unknown class or id adds nothing to the table. On 0 the outputs are
// untouched; on 1 they point at symbol names, which the caller must not free.
long jclue_getmessage(t_symbol *classname, t_symbol *id, const char **headline, const char **text) {
  jclue_initclass();
  auto c = g_table.find(classname);
  if (c == g_table.end()) return 0;
  auto e = c->second.find(id);
  if (e == c->second.end()) return 0;
  if (headline) *headline = e->second.head->s_name;
  if (text) *text = e->second.text->s_name;
  return 1;
}

void jclue_writemessage(t_symbol *classname, t_symbol *id) {
  const char *head = nullptr, *text = nullptr;
  // An unknown clue leaves the present text standing.
  if (jclue_getmessage(classname, id, &head, &text)) jclue_writetext(0, head, text);
}

void jclue_clear(void) { jclue_writetext(-1, "", ""); }

// May be called more than once: clueFree clears g_clue, so a second call does nothing.
void jclue_shutdown(void) {
  if (g_clue) freeobject(&g_clue->ob);
}

// Answers with the live view's rectangle when there is one, else the stored one. Fewer than four
// atoms from the caller means a new block is made.
t_zel_err jclue_attr_getrect(t_object *, t_object *, long *argc, t_atom **argv) {
  double r[4];
  std::copy(g_rect, g_rect + 4, r);
  if (g_clue && g_clue->patcher)
    if (t_object *view = jpatcher_get_firstview(g_clue->patcher)) object_attr_getdouble_array(view, ps_rect, 4, r);
  if (!argc || !argv) return KERR_GENERIC;
  if (*argc < 4 || !*argv) {
    *argv = static_cast<t_atom *>(sysmem_newptr(4 * sizeof(t_atom)));
    if (!*argv) return KERR_GENERIC;
  }
  *argc = 4;
  for (int i = 0; i < 4; ++i) atom_setfloat(*argv + i, r[i]);
  return KERR_NONE;
}

// Stores the rectangle for the next window; an open one is not moved. Width and height are raised
// to at least 50, the position is taken as given: 10 20 30 400 becomes 10 20 50 400.
t_zel_err jclue_attr_setrect(t_object *, t_object *, long argc, t_atom *argv) {
  if (argc < 4 || !argv) return KERR_GENERIC;
  for (int i = 0; i < 4; ++i) g_rect[i] = atom_getfloat(argv + i);
  g_rect[2] = std::max(g_rect[2], kMinSide);
  g_rect[3] = std::max(g_rect[3], kMinSide);
  return KERR_NONE;
}

}  // extern "C"
