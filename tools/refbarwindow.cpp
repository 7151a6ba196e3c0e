// The reference sidebar. It owns a small locked "Documentation" patcher
// with a heading comment, a "refbar" section box and a markup details box
// (a thin panel behind it), shown through a patcher view whose owner is the
// sidebar, so that the view's toolbar (group "refbar") runs its commands.
#include "tools/refbarwindow.h"
#include "tools/refbarhistory_testing.h"

#include <cstdio>
#include <cstring>
#include <deque>
#include <string>
#include <utility>

#include "patcheredit/jbox_assist.h"
#include "zel/atom.h"
#include "zel/attribute.h"
#include "zel/class.h"
#include "zel/dictionary.h"
#include "zel/external.h"
#include "zel/host/method.h"
#include "zel/host/owner_methods.h"
#include "zel/host/refpage_hooks.h"
#include "zel/host/symbols.h"
#include "zel/jbox.h"
#include "zel/jcolor.h"
#include "zel/jpatcher.h"
#include "zel/jpatcher_script.h"
#include "zel/locatefile.h"
#include "zel/object.h"
#include "zel/object_attr.h"
#include "zel/object_register.h"
#include "zel/path.h"
#include "zel/preferences.h"
#include "zel/symbol.h"
#include "zel/sysmem.h"
#include "zel/typedmess.h"
#include "zel/defer.h"
#include "zel/jmenu.h"
#include "zel/qelem.h"

namespace zel::tools::refbar {
namespace {

using zel::asMethod;

// One step of the history. The name "operators" stands for the operator list; step() tells the two
// kinds of page apart by that name alone.
struct Entry {
  t_symbol *name;
  t_symbol *refname;
};
using History = std::deque<Entry>;

// The sidebar's state. The patcher, view and boxes it made can be freed by others, so windowNotify
// clears each pointer when its object reports ps_free. Code that uses a box pointer must accept
// null.
struct t_refbarwindow {
  t_object ob;
  t_object *patcher;
  t_object *view;
  t_object *sectionbox;
  t_object *app;
  // The view whose selection is followed: ownerpatcherview itself or the view of its current tab.
  // It may equal ownerpatcherview, and then the two share one attachment.
  t_object *watched;
  // The window holding ownerpatcherview. follow() reacts to this window and ignores others.
  t_object *holder;
  t_object *heading;
  t_object *border;
  t_object *details;
  // Set between ps_startdrag and ps_enddrag of the watched view; selection changes in that span
  // queue no check.
  char dragging;
  char showdetails;
  t_symbol *objectname;
  // The name under which classinfo was found, which may differ from objectname; ps_ when the last
  // lookup found nothing.
  t_symbol *refname;
  t_symbol *space;
  // A retained reference, given back by releaseInfo. Null while the operator list is shown on
  // request, which is how selectedItem knows which kind of list it reads.
  t_dictionary *classinfo;
  // Position, then width in [2] and height in [3]. layout() refreshes it from the view; until then
  // the defaults from windowNew are used to place new boxes.
  double rect[4];
  History *back;
  History *forward;
  // Raised by step() around one show call, so that pushHistory knows which stack gets the page
  // being left.
  char goingback;
  char goingforward;
  t_object *ownerpatcherview;
  t_qelem *selectionq;  // one check per burst of selection changes
};

t_class *g_class = nullptr;
// Descriptions that hold an empty element only. Symbols are unique per text, so fillDetails can
// compare pointers instead of strings.
t_symbol *g_emptyDescription = nullptr;
t_symbol *g_emptyDescriptionSpace = nullptr;

// Names from reference texts go into file names; longer ones are refused.
constexpr size_t kMaxDocName = 256;

t_symbol *sym(const char *s) { return gensym(s); }

// A translated format filled with one text: the first "%s" is replaced and
// nothing else is read as a format, so a translation with other "%" signs
// cannot make the formatting read past its one argument.
std::string fillOne(const char *format, const std::string &text) {
  std::string f = format ? format : "";
  const size_t at = f.find("%s");
  // A format without "%s" comes back unchanged and the text is dropped. With "%s reference" and
  // "metro" the result is "metro reference".
  if (at == std::string::npos) return f;
  return f.substr(0, at) + text + f.substr(at + 2);
}

// Attached objects send their notifications to windowNotify. Null is accepted, so optional objects
// need no test at the call; boxes go through attachBox because they are registered under ps_box.
void attach(t_refbarwindow *x, t_object *target) {
  if (target) object_attach_byptr_register(x, target, ps_nobox);
}
void attachBox(t_refbarwindow *x, t_object *target) {
  if (target) object_attach_byptr_register(x, target, ps_box);
}
void detach(t_refbarwindow *x, t_object *target) {
  if (target) object_detach_byptr(x, target);
}

// Copes with both ways a method may answer: through the out pointer or as its return value. The
// out pointer wins when it was filled. The method is looked up first, so an object without it
// gives null.
t_object *askObject(t_object *o, const char *message) {
  if (!o || !zgetfn(o, sym(message))) return nullptr;
  t_object *out = nullptr;
  void *r = object_method(o, sym(message), &out);
  return out ? out : static_cast<t_object *>(r);
}

t_object *patcherOf(t_object *view) {
  return view ? static_cast<t_object *>(object_attr_getobj(view, ps_patcher)) : nullptr;
}

// Reads the name space from the patcher of the watched view, or of the owner view when none is
// watched. It falls back to ps_box, so x->space is not null afterwards.
void takeNamespace(t_refbarwindow *x) {
  t_object *p = patcherOf(x->watched ? x->watched : x->ownerpatcherview);
  t_symbol *s = p ? object_attr_getsym(p, ps_classnamespace) : nullptr;
  x->space = s && s != ps_ ? s : ps_box;
}

// The operator dictionary bound to a name space's symbol, or null.
t_dictionary *operatorsOf(t_symbol *space) {
  if (!space || space == ps_box || !space->s_thing) return nullptr;
  t_object *o = space->s_thing;
  // A symbol can be bound to any object, so the class is checked before the cast.
  if (object_isnogood(o) || object_classname(o) != sym("dictionary")) return nullptr;
  return reinterpret_cast<t_dictionary *>(o);
}

t_symbol *interfaceFont() {
  t_symbol *f = preferences_getsystemfontname();
  return f && f != ps_ ? f : sym("Arial");
}

// ---- boxes

t_object *boxObject(t_object *box) { return box ? jbox_get_object(box) : nullptr; }

void sendRect(t_object *box, double x, double y, double w, double h) {
  if (box) object_attr_set_xywh(box, ps_patching_rect, x, y, w, h);
}

// The slot is cleared and the box detached before it is deleted, so its ps_free does not reach
// windowNotify in the middle of a rebuild. Without a patcher the pointer is just forgotten.
void freeBox(t_refbarwindow *x, t_object **slot) {
  if (!*slot) return;
  t_object *b = *slot;
  *slot = nullptr;
  detach(x, b);
  if (x->patcher) jpatcher_deleteobj(x->patcher, b);
}

// Runs on each setHeading but builds the comment once; it builds it again if the old one was freed
// and the slot cleared.
void makeHeading(t_refbarwindow *x) {
  if (x->heading || !x->patcher) return;
  x->heading = newobject_sprintf(x->patcher,
                                 "@zelclass comment @fontsize 11 @fontname %s @patching_rect %.2f %.2f %.2f %.2f",
                                 interfaceFont()->s_name, 10.0, 0.0, x->rect[2], 33.0);
  if (x->heading) {
    attachBox(x, x->heading);
    jcolor_linkcolor(boxObject(x->heading), sym("zelwindow_posttext"), sym("textcolor"));
  }
}

void setHeading(t_refbarwindow *x, t_symbol *text) {
  makeHeading(x);
  t_object *o = boxObject(x->heading);
  if (!o) return;
  t_atom a;
  atom_setsym(&a, text ? text : ps_);
  object_method_typed(o, ps_set, 1, &a, nullptr);
}

// The section box is thrown away and made anew for each page. Any call must therefore come before
// the layout or filter message meant for the new box, since both would otherwise reach the old
// one.
void makeSectionBox(t_refbarwindow *x, t_symbol *name, t_dictionary *operators) {
  freeBox(x, &x->sectionbox);
  if (!x->patcher) return;
  const char *shown = operators || !name ? "" : name->s_name;
  // In the quox name space the five characters of the prefix are left out of the shown name:
  // "quox_blur" becomes "blur".
  if (x->space == ps_quox && !std::strncmp(shown, "quox_", 5)) shown += 5;
  // 33 is the heading strip and 120 the details area. With a height of 600 the box gets 447 with
  // details and 567 without.
  const double h = x->showdetails ? x->rect[3] - 153 : x->rect[3] - 33;
  // The name goes in as one quoted atom, so a name with blanks stays one.
  std::string quoted = "\"";
  // Quotes and backslashes would end or alter the quoted atom, so each gets a backslash in front.
  for (const char *c = shown; *c; ++c) {
    if (*c == '"' || *c == '\\') quoted += '\\';
    quoted += *c;
  }
  quoted += '"';
  x->sectionbox = newobject_sprintf(
      x->patcher, "@zelclass refbar @objectname %s @classnamespace %s @patching_rect %.2f %.2f %.2f %.2f",
      quoted.c_str(), (x->space ? x->space : ps_box)->s_name, 0.0, 33.0, x->rect[2], h);
  if (!x->sectionbox) return;
  attachBox(x, x->sectionbox);
  // The operators arrive by message after creation, because the creation text can carry names and
  // numbers but not a dictionary.
  if (operators)
    if (t_object *o = boxObject(x->sectionbox)) object_method(o, sym("dictionary_categories"), operators);
}

// Makes the details box report to this sidebar's linkaction and defines the short elements its
// texts use. fillDetails writes the "o" element itself, so this must have run before such a
// heading is shown.
void initDetails(t_refbarwindow *x) {
  t_object *o = boxObject(x->details);
  if (!o) return;
  object_attr_setobj(o, sym("listener"), &x->ob);
  object_attr_setsym(o, sym("listenermessage"), sym("linkaction"));
  const char *const elements[] = {"o \"object %s\" 1 0 0 1", "m \"message %s\" 0 0 1 0",
                                  "at \"attribute %s\" 0 0 1 0"};
  for (const char *e : elements) {
    long ac = 0;
    t_atom *av = nullptr;
    // An element whose text does not parse is skipped and the others are still defined.
    if (atom_setparse(&ac, &av, e) != KERR_NONE) continue;
    object_method_typed(o, sym("define_element"), ac, av, nullptr);
    // atom_setparse allocated the array because it was given none, so it is freed on each round.
    sysmem_freeptr(av);
  }
}

// Declared early because makeDetails fills a box it has just made.
void fillDetails(t_refbarwindow *x, t_dictionary *d, t_symbol *name, bool reinit, t_symbol *target);

// Creates whichever of the two boxes is missing and leaves existing ones alone, so it can be
// called for every page.
void makeDetails(t_refbarwindow *x) {
  if (!x->patcher) return;
  if (!x->details) {
    x->details = newobject_sprintf(
        x->patcher, "@zelclass markup @fontsize 12 @border 11 @fontname %s @patching_rect %.2f %.2f %.2f %.2f",
        interfaceFont()->s_name, 0.0, x->rect[3] - 120, x->rect[2], 120.0);
    if (x->details) {
      attachBox(x, x->details);
      t_object *o = boxObject(x->details);
      jcolor_linkcolor(o, sym("refbar_details_background"), sym("bgcolor"));
      jcolor_linkcolor(o, sym("zelwindow_posttext"), sym("textcolor"));
      jcolor_linkcolor(o, sym("refbar_details_linkcolor"), sym("linkcolor"));
      initDetails(x);
      // A box made while an object is already shown gets that object's description at once.
      if (x->classinfo) fillDetails(x, x->classinfo, nullptr, false, nullptr);
    }
  }
  if (!x->border) {
    x->border = newobject_sprintf(x->patcher, "@zelclass panel @border 1 @rounded 0 @patching_rect %.2f %.2f %.2f %.2f",
                                  0.0, x->rect[3] - 118, x->rect[2] + 1, 120.0);
    if (x->border) {
      attachBox(x, x->border);
      jcolor_linkcolor(boxObject(x->border), sym("toolbar_disabled_active"), sym("bordercolor"));
    }
  }
}

// The text escaped for markup by the details box; "" without one.
std::string escaped(t_refbarwindow *x, const char *text) {
  t_object *o = boxObject(x->details);
  if (!o || !text) return "";
  char *out = nullptr;
  // The box does the escaping and allocates the result, which is copied and then freed here.
  object_method(o, sym("escapedtext"), text, &out);
  std::string s = out ? out : text;
  if (out) sysmem_freeptr(out);
  return s;
}

void setDetailsText(t_refbarwindow *x, t_symbol *text) {
  t_object *o = boxObject(x->details);
  if (!o) return;
  t_atom a;
  atom_setsym(&a, text ? text : ps_);
  object_attr_setvalueof(o, ps_text, 1, &a);
}

void prependDetails(t_refbarwindow *x, const std::string &text) {
  if (t_object *o = boxObject(x->details)) object_method(o, sym("prepend2"), text.c_str());
}

// Shows one description from d. With a null name it gets no heading line. Otherwise target picks
// the heading: null gives bold text, the same symbol as name gives an object element, and a
// different symbol gives a link that displays name and leads to target.
void fillDetails(t_refbarwindow *x, t_dictionary *d, t_symbol *name, bool reinit, t_symbol *target) {
  if (!x->details) return;
  if (reinit) initDetails(x);
  t_symbol *text = nullptr;
  t_symbol *xml = nullptr;
  // The order of preference is description_xml, description, digest. An XML text that is only an
  // empty element counts as absent, so the plain texts get their turn.
  if (d && dictionary_getsym(d, sym("description_xml"), &xml) == KERR_NONE && xml && xml != g_emptyDescription &&
      xml != g_emptyDescriptionSpace)
    text = xml;
  if (!text && d) dictionary_getsym(d, sym("description"), &text);
  if (!text && d) dictionary_getsym(d, sym("digest"), &text);
  // Sets the text even when none was found; otherwise the previous item's description would stay
  // on display.
  setDetailsText(x, text ? text : ps_);
  if (!name) return;
  const std::string n = escaped(x, name->s_name);
  std::string head;
  if (!target)
    head = "<b>" + n + "</b><br />";
  else if (target == name)
    head = "<o>" + n + "</o><br />";
  else {
    // In an attribute value a quote would end it early.
    const auto quoted = [](std::string v) {
      std::string out;
      for (char c : v) out += c == '"' ? std::string("&#0034;") : std::string(1, c);
      return out;
    };
    // Both values are escaped for markup first and have their quotes replaced second, since they
    // stand inside quoted attributes. The visible link text needs the escaping only.
    const std::string t = quoted(escaped(x, target->s_name));
    head = "<link type=\"refpage\" name=\"" + t + "\" display=\"" + quoted(n) + "\">" + n + "</link><br />";
  }
  // The heading goes in last, because setDetailsText replaces the whole content.
  prependDetails(x, head);
}

// Places all boxes from the view's current size. Code that rebuilds the section box or changes
// showdetails calls it afterwards.
void layout(t_refbarwindow *x) {
  if (x->view) {
    double r[4] = {0, 0, 0, 0};
    // The view's rectangle is taken only if all four values arrive and the size is positive.
    // Otherwise the last good one stands, so no box is given a negative height.
    if (object_attr_getdouble_array(x->view, ps_rect, 4, r) == 4 && r[2] > 0 && r[3] > 0)
      std::memcpy(x->rect, r, sizeof r);
  }
  const double W = x->rect[2], H = x->rect[3];
  sendRect(x->heading, 5, 0, W, 33);
  // At 250 by 600 with details, the section box covers 33 to 480, the border starts at 480 and the
  // details at 481. Without details the section box runs down to 600.
  sendRect(x->sectionbox, 0, 33, W, x->showdetails ? H - 153 : H - 33);
  const t_atom_long hidden = x->showdetails ? 0 : 1;
  if (x->border) object_attr_setlong(x->border, ps_hidden, hidden);
  if (x->details) object_attr_setlong(x->details, ps_hidden, hidden);
  // Hidden boxes keep their old rectangles; they are placed again when details are turned back on.
  if (x->showdetails) {
    sendRect(x->border, 0, H - 120, W + 2, 120);
    sendRect(x->details, 0, H - 119, W + 1, 119);
  }
}

// ---- what is shown

void setTitle(t_refbarwindow *x, const char *text) {
  if (x->patcher) object_attr_setsym(x->patcher, ps_title, gensym(text));
}

// Records the page about to be left, so it must run before objectname, refname, classinfo or space
// change. An object counts only if its information was found; failing that, a name space other
// than box is recorded as the operator list.
void pushHistory(t_refbarwindow *x) {
  Entry e{nullptr, nullptr};
  if (x->objectname && x->classinfo)
    e = {x->objectname, x->refname};
  else if (x->space && x->space != ps_box)
    e = {sym("operators"), x->refname};
  else
    return;
  if (x->goingback) {
    x->forward->push_front(e);
  } else {
    x->back->push_front(e);
    // Ordinary navigation starts a new branch and drops the forward pages. A forward step keeps
    // the rest of them.
    if (!x->goingforward) x->forward->clear();
  }
}

void releaseInfo(t_refbarwindow *x) {
  if (x->classinfo) object_release(reinterpret_cast<t_object *>(x->classinfo));
  x->classinfo = nullptr;
}

// onRequest is false for the first page of a new sidebar: there is nothing to record and no filter
// to set. It is true for a link, an empty selection or a history step.
void showOperators(t_refbarwindow *x, bool onRequest) {
  takeNamespace(x);
  t_dictionary *d = operatorsOf(x->space);
  // Name spaces without operators change nothing on display. The space falls back to box only when
  // the watched view gives no patcher.
  if (!d) {
    if (!patcherOf(x->watched)) x->space = ps_box;
    return;
  }
  if (onRequest) {
    // The history entry is built from objectname and classinfo, so it is pushed before they are
    // cleared. Clearing objectname also disables the help and reference commands and lets the same
    // object be shown again later.
    pushHistory(x);
    x->objectname = nullptr;
    releaseInfo(x);
  }
  setHeading(x, sym("operator list"));
  makeSectionBox(x, ps_, d);
  makeDetails(x);
  if (t_object *o = boxObject(x->details)) object_method_typed(o, ps_set, 0, nullptr, nullptr);
  prependDetails(x, "");
  if (onRequest)
    if (t_object *o = boxObject(x->sectionbox)) object_method(o, sym("perform_filter_contains"), ps_);
  setTitle(x, "Operators");
}

// Switches to the page of one object. ref, when given, is the reference name to try first; name is
// what the object is called.
void showObject(t_refbarwindow *x, t_symbol *name, t_symbol *ref) {
  if (!name) return;
  // Asked again without a reference name: the shown one stands, whatever
  // name found its information.
  if (name == x->objectname && (!ref || ref == ps_ || ref == x->refname)) return;
  pushHistory(x);
  x->objectname = refpagehooks::pageName(name);
  // The lookup below works in x->space, so the name space is refreshed first. pushHistory above
  // still needs the old one.
  takeNamespace(x);
  releaseInfo(x);
  // The first name that finds information wins: the given reference name, then the page name, then
  // the plain name. The winner is kept as refname and later used by refCmd and the history.
  t_symbol *tries[3] = {ref && ref != ps_ ? ref : nullptr, x->objectname, name};
  x->refname = ps_;
  for (t_symbol *t : tries) {
    if (!t) continue;
    if (t_object *info = refpagehooks::classInfo(x->space, t)) {
      // The dictionary is kept beyond this call, so a reference is taken here; releaseInfo gives
      // it back.
      object_retain(info);
      x->classinfo = reinterpret_cast<t_dictionary *>(info);
      x->refname = t;
      break;
    }
  }
  // Without information the boxes and title stay as they are, though objectname already holds the
  // new name and refname is ps_.
  if (!x->classinfo) return;
  t_symbol *digest = nullptr;
  dictionary_getsym(x->classinfo, sym("digest"), &digest);
  setHeading(x, digest ? digest : ps_);
  makeSectionBox(x, x->refname, nullptr);
  makeDetails(x);
  fillDetails(x, x->classinfo, nullptr, false, nullptr);
  setTitle(x, fillOne(str_tr("%s reference"), x->objectname->s_name).c_str());
}

// False without a view. During construction the view is made last, so a selection check started by
// follow() ends here at once.
bool viewVisible(t_refbarwindow *x) {
  return x->view && object_attr_getlong(x->view, sym("visible")) != 0;
}

// Chooses the page from the watched view's selection: none leads to the operator list, one box to
// its object, and several leave the page alone.
void checkSelection(t_refbarwindow *x) {
  if (!viewVisible(x)) return;
  long n = 0;
  t_atom *boxes = nullptr;
  if (x->watched && object_attr_getvalueof(x->watched, ps_selectedboxes, &n, &boxes) != KERR_NONE) n = 0;
  // A failed read or a missing array counts as an empty selection, so the array is not touched
  // below.
  if (!boxes) n = 0;
  if (n == 0) {
    // In box and quox an empty selection keeps the last object on display.
    if (x->space != ps_box && x->space != ps_quox) showOperators(x, true);
  } else if (n == 1) {
    t_object *o = boxObject(static_cast<t_object *>(atom_getobj(boxes)));
    if (o) {
      t_symbol *name = nullptr;
      // A patcher inside a box may name its own help; without this it would be looked up under the
      // class name that all patchers share.
      if (object_classname(o) == ps_jpatcher && zgetfn(o, ps_helpname)) {
        // A buffer as large as any path, cut at its end whatever is written.
        char help[MAX_PATH_CHARS] = "";
        object_method(o, ps_helpname, help);
        help[sizeof help - 1] = 0;
        if (help[0]) name = gensym(help);
      }
      if (!name || name == ps_) {
        t_object *box = static_cast<t_object *>(atom_getobj(boxes));
        // Next choice is the box's description attribute, and last the class name of its object.
        t_symbol *d = object_attr_getsym(box, sym("description"));
        name = d && d != ps_ ? d : object_classname(o);
      }
      t_symbol *ref = nullptr;
      // An object can name its reference page; showObject tries that name first.
      if (zgetfn(o, sym("refpagename"))) {
        char page[1024] = "";
        object_method(o, sym("refpagename"), page);
        page[sizeof page - 1] = 0;
        if (page[0]) ref = gensym(page);
      }
      showObject(x, name, ref);
      // showObject may have replaced the section box, which needs its place in the current size.
      layout(x);
    }
  }
  if (boxes) sysmem_freeptr(boxes);
}

void checkSelectionLater(t_refbarwindow *x) { checkSelection(x); }

// Moves the sidebar to the current tab when its own holder window becomes active or changes tab.
void follow(t_refbarwindow *x, t_object *window) {
  if (!window || !x->ownerpatcherview) return;
  t_object *assoc = askObject(window, "getassoc");
  // Activating a window associated with the sidebar's own view must not change what is followed.
  if (assoc && assoc == x->view) return;
  if (window != x->holder) return;
  t_object *tab = askObject(x->ownerpatcherview, "currenttabpatcherview");
  // Without tabs the owner view itself is watched.
  if (!tab) tab = x->ownerpatcherview;
  if (tab == x->watched) return;
  // The owner view stays attached throughout, because it sends the tab changes. Only a separate
  // tab view is attached and detached here.
  if (x->watched && x->watched != x->ownerpatcherview) detach(x, x->watched);
  x->watched = tab;
  if (tab != x->ownerpatcherview) attach(x, tab);
  // checkSelection decides by x->space, so the new tab's name space is read first.
  takeNamespace(x);
  checkSelection(x);
}

// ---- the patcher and its view

t_object *newPatcher() {
  char text[512];
  std::snprintf(text, sizeof text,
                "@defrect %.6f %.6f %.6f %.6f @title Documentation @presentation 0 @noedit 1 @toolbarid refbar", 600.0,
                100.0, 250.0, 600.0);
  long ac = 0;
  t_atom *av = nullptr;
  if (atom_setparse(&ac, &av, text) != KERR_NONE) return nullptr;
  t_dictionary *d = dictionary_new();
  attr_args_dictionary(d, ac, av);
  sysmem_freeptr(av);
  t_atom a;
  atom_setobj(&a, d);
  auto *p = static_cast<t_object *>(object_new_typed(ps_nobox, ps_jpatcher, 1, &a));
  // The dictionary served as the argument only and is freed whether or not a patcher was made.
  freeobject(reinterpret_cast<t_object *>(d));
  if (!p) return nullptr;
  jcolor_linkcolor(p, ps_inspector_background, ps_locked_bgcolor);
  object_attr_setlong(p, ps_locked, 1);
  object_attr_setlong(p, ps_enablehscroll, 0);
  object_attr_setlong(p, ps_enablevscroll, 0);
  return p;
}

// Replaces the current view, if there is one. A nonzero flag passes ps_ as a second argument to
// the new view; zero passes the patcher alone.
t_object *makeView(t_refbarwindow *x, t_atom_long windowless) {
  if (x->view) {
    t_object *old = x->view;
    // The old view is detached and forgotten before it is freed, so its ps_free does not come back
    // here.
    detach(x, old);
    x->view = nullptr;
    freeobject(old);
  }
  if (!x->patcher) return nullptr;
  t_atom a[2];
  atom_setobj(a, x->patcher);
  atom_setsym(a + 1, ps_);
  x->view = static_cast<t_object *>(object_new_typed(ps_nobox, ps_patcherview, windowless ? 2 : 1, a));
  if (!x->view) return nullptr;
  attach(x, x->view);
  object_attr_setobj(x->view, ps_owner, &x->ob);
  return x->view;
}

// Builds the sidebar in a fixed order: the patcher, then the followed view, then the first page,
// then its own view. The pages need the patcher, and the name space comes from the followed view.
void *windowNew(t_symbol *name, t_symbol *ref, void *, t_object *ownerview) {
  auto *x = static_cast<t_refbarwindow *>(object_alloc(g_class));
  if (!x) return nullptr;
  x->selectionq = qelem_new(x, asMethod(checkSelectionLater));
  x->back = new History();
  x->forward = new History();
  x->showdetails = 1;
  x->space = ps_box;
  x->refname = ps_;
  x->rect[0] = 600;
  x->rect[1] = 100;
  x->rect[2] = 250;
  x->rect[3] = 600;
  x->app = ps_zel->s_thing;
  // Read before the sidebar makes anything of its own, so it is the window that was active when
  // the sidebar was asked for.
  t_object *front = x->app ? static_cast<t_object *>(object_attr_getobj(x->app, ps_activewindow)) : nullptr;
  x->patcher = newPatcher();
  if (!x->patcher) {
    // Goes through windowFree, which accepts the slots still empty at this point.
    freeobject(&x->ob);
    return nullptr;
  }
  attach(x, x->patcher);
  x->ownerpatcherview = ownerview;
  if (ownerview) {
    attach(x, ownerview);
    // follow() compares the front window with holder, so holder has to be set first. If another
    // window is in front, nothing is watched yet and the owner view supplies the name space.
    x->holder = askObject(ownerview, "getholder");
    follow(x, front);
    takeNamespace(x);
  }
  if (name && name != ps_)
    showObject(x, name, ref);
  else if (ownerview)
    showOperators(x, false);
  if (ownerview) {
    makeView(x, 0);
  } else {
    makeView(x, 1);
    object_method(x->patcher, ps_vis);
  }
  // Attached last, so that changes of the active window are followed only once everything above
  // exists.
  attach(x, x->app);
  return x;
}

// Takes everything apart without being called back: the queued check goes first, then all
// attachments, and only then are the view and patcher freed, the view before the patcher it shows.
void windowFree(t_refbarwindow *x) {
  if (x->selectionq) qelem_free(x->selectionq);
  x->selectionq = nullptr;
  if (x->ownerpatcherview) detach(x, x->ownerpatcherview);
  if (x->watched && x->watched != x->ownerpatcherview) detach(x, x->watched);
  x->ownerpatcherview = x->watched = nullptr;
  detach(x, x->app);
  x->app = nullptr;
  for (t_object *b : {x->heading, x->sectionbox, x->details, x->border}) detach(x, b);
  x->heading = x->sectionbox = x->details = x->border = nullptr;
  t_object *v = x->view;
  t_object *p = x->patcher;
  detach(x, v);
  detach(x, p);
  x->view = x->patcher = nullptr;
  if (v && !object_isnogood(v)) freeobject(v);
  if (p) freeobject(p);
  delete x->back;
  delete x->forward;
  x->back = x->forward = nullptr;
  releaseInfo(x);
}

// Has the argument list defer_low calls. It runs after the notification has returned, since the
// sidebar cannot be freed while its own windowNotify is still running.
void freeLater(t_refbarwindow *x, t_symbol *, short, t_atom *) { freeobject(&x->ob); }

t_symbol *attrName(void *data) { return data ? static_cast<t_symbol *>(object_method(data, ps_getname)) : nullptr; }

// Shows the description of the entry picked in the section box. The attribute holds the category
// and then the item; a category picked alone leaves the details as they are.
void selectedItem(t_refbarwindow *x) {
  t_object *o = boxObject(x->sectionbox);
  long n = 0;
  t_atom *av = nullptr;
  if (!o || object_attr_getvalueof(o, sym("selecteditem"), &n, &av) != KERR_NONE || !av) return;
  t_symbol *category = n > 0 ? atom_getsym(av) : ps_;
  t_symbol *item = n > 1 ? atom_getsym(av + 1) : ps_;
  sysmem_freeptr(av);
  if (!item || item == ps_) return;
  // With object information loaded, the entry is found by category and then item inside that
  // dictionary.
  if (x->classinfo) {
    t_dictionary *cat = nullptr;
    if (dictionary_getdictionary(x->classinfo, category, reinterpret_cast<t_object **>(&cat)) != KERR_NONE || !cat)
      return;
    t_dictionary *entry = nullptr;
    dictionary_getdictionary(cat, item, reinterpret_cast<t_object **>(&entry));
    // A related object has information of its own, so its full description is looked up by name.
    // The local entry supplies just the display name.
    if (category == sym("seealsos")) {
      t_symbol *display = nullptr;
      if (entry) dictionary_getsym(entry, sym("displayname"), &display);
      t_symbol *shown = display && display != ps_ ? display : item;
      // The section box's own name space is preferred, as x->space may have moved on since the box
      // was made.
      t_symbol *space = object_attr_getsym(o, ps_classnamespace);
      t_object *info = refpagehooks::classInfo(space ? space : x->space, item);
      if (!info) {
        const std::string text =
            fillOne(str_tr("<b>%s</b><br />Double-click to view the document"), escaped(x, shown->s_name));
        setDetailsText(x, gensym(text.c_str()));
      } else {
        // The item is passed as target, so a different display name still links to the right page.
        fillDetails(x, reinterpret_cast<t_dictionary *>(info), shown, true, item);
      }
      return;
    }
    if (entry) fillDetails(x, entry, item, true, nullptr);
    return;
  }
  // In the operator list each item is looked up by its own name. The information is only read
  // during the call, so no reference is taken.
  if (x->space != ps_box)
    if (t_object *info = refpagehooks::classInfo(x->space, item))
      fillDetails(x, reinterpret_cast<t_dictionary *>(info), item, true, item);
}

// Receives notices from the patcher, view, boxes, followed views and application. ps_free is
// handled first, because no later branch may use a dying sender.
t_zel_err windowNotify(t_refbarwindow *x, t_symbol *, t_symbol *msg, void *sender, void *data) {
  if (!sender) return KERR_NONE;
  auto *s = static_cast<t_object *>(sender);
  if (msg == ps_free) {
    detach(x, s);
    // The boxes belong to the patcher, so all pointers to them are dropped at once. A sidebar has
    // no use without its patcher and is freed soon after.
    if (s == x->patcher) {
      detach(x, x->view);
      x->view = nullptr;
      x->patcher = nullptr;
      x->heading = x->sectionbox = x->details = x->border = nullptr;
      defer_low(x, asMethod(freeLater), nullptr, 0, nullptr);
      return KERR_NONE;
    }
    // These tests are not exclusive: without tabs, watched and ownerpatcherview are the same
    // object and both must be cleared.
    if (s == x->watched) x->watched = nullptr;
    if (s == x->view) x->view = nullptr;
    if (s == x->ownerpatcherview) {
      x->ownerpatcherview = nullptr;
      x->holder = nullptr;
    }
    if (s == x->app) x->app = nullptr;
    if (s == x->heading) x->heading = nullptr;
    if (s == x->sectionbox) x->sectionbox = nullptr;
    if (s == x->details) x->details = nullptr;
    if (s == x->border) x->border = nullptr;
    return KERR_NONE;
  }
  if (msg == ps_activetabviewchanged && s == x->ownerpatcherview) {
    // The holder is passed as the window, so follow() accepts it and picks up the new tab.
    follow(x, x->holder);
    takeNamespace(x);
    return KERR_NONE;
  }
  if (msg == ps_attr_modified) {
    t_symbol *name = attrName(data);
    if (s == x->app && name == ps_activewindow) {
      follow(x, static_cast<t_object *>(object_attr_getobj(x->app, ps_activewindow)));
      takeNamespace(x);
    } else if (s == x->watched && name == ps_selectedboxes) {
      // The canvas tells each box of a new selection; the check reads the
      // selection once they are all in.
      if (!x->dragging && x->selectionq) qelem_set(x->selectionq);
    } else if (s == x->view && name == ps_rect) {
      layout(x);
    } else if (s == x->sectionbox && name == sym("selecteditem")) {
      selectedItem(x);
    }
    return KERR_NONE;
  }
  if (s == x->watched && msg == ps_startdrag) {
    x->dragging = 1;
  } else if (s == x->watched && msg == ps_enddrag) {
    x->dragging = 0;
    // Checks made during the drag were skipped, so the final selection is read now.
    checkSelection(x);
  }
  return KERR_NONE;
}

// ---- messages

t_object *makepatcherviewMessage(t_refbarwindow *x, t_atom_long flag) {
  t_object *v = makeView(x, flag);
  layout(x);
  return v;
}

t_atom_long updatecommand(t_refbarwindow *x, t_symbol *command, t_atom_long *handled) {
  if (handled) *handled = 1;
  return object_commandenabled(x, command);
}

// Opens what a link names. The arguments are key and value pairs in any order; a last key without
// a value is ignored, and a value that is not a symbol counts as missing.
void showdoc(t_refbarwindow *x, t_symbol *, long argc, t_atom *argv) {
  t_symbol *type = nullptr, *name = nullptr, *display = nullptr;
  for (long i = 0; i + 1 < argc; i += 2) {
    t_symbol *k = atom_getsym(argv + i);
    t_symbol *v = atom_gettype(argv + i + 1) == atomtype_sym ? atom_getsym(argv + i + 1) : nullptr;
    if (k == ps_type) type = v;
    if (k == ps_name) name = v;
    if (k == sym("display")) display = v;
  }
  if (!type || !name || name == ps_) return;
  if (type == sym("refpage")) {
    // The display name becomes the object's name and the link's name the reference name to try
    // first.
    if (display && display != ps_)
      showObject(x, display, name);
    else
      showObject(x, name, nullptr);
    layout(x);
    return;
  }
  // The name comes from reference text: it names a file, never a path.
  const char *n = name->s_name;
  if (std::strchr(n, '/') || std::strchr(n, '\\') || std::strlen(n) > kMaxDocName) return;
  char file[MAX_PATH_CHARS];
  // The type decides the file ending: a tutorial "intro" is sought as "intro.zeltut.xml". Types
  // other than tutorial and vignette use the name as it is.
  const char *suffix = type == sym("tutorial") ? ".zeltut.xml" : type == sym("vignette") ? ".zelvig.xml" : "";
  std::snprintf(file, sizeof file, "%s%s", n, suffix);
  short path = 0;
  t_fourcc ftype = 0;
  if (locatefile_extended(file, &path, &ftype, nullptr, 0) != 0) return;
  char full[MAX_PATH_CHARS] = "";
  if (path_topathname(path, file, full) != 0) return;
  if (!x->app) return;
  t_atom a;
  atom_setsym(&a, gensym(full));
  // Documents are opened by the application; the sidebar itself shows reference pages only.
  object_method_typed(x->app, ps_showdoc, 1, &a, nullptr);
}

// Called by the details box for a click. "object" is followed by a name, while "link" is followed
// by the pairs showdoc reads, so the first atom is dropped.
void linkaction(t_refbarwindow *x, t_symbol *, long argc, t_atom *argv) {
  if (argc < 1) return;
  t_symbol *kind = atom_getsym(argv);
  if (kind == ps_object && argc > 1) {
    showObject(x, atom_getsym(argv + 1), nullptr);
    layout(x);
  } else if (kind == sym("link")) {
    showdoc(x, nullptr, argc - 1, argv + 1);
  }
}

// Goes back from a single entry's description to that of the whole object.
void linkshowdescription(t_refbarwindow *x, t_symbol *what) {
  if (what == ps_object && x->details && x->classinfo) fillDetails(x, x->classinfo, nullptr, true, nullptr);
}

void linkshowoperators(t_refbarwindow *x, t_symbol *what) {
  if (what == sym("operators")) {
    showOperators(x, true);
    layout(x);
  }
}

void performsearch(t_refbarwindow *x, t_symbol *text) {
  if (t_object *o = boxObject(x->sectionbox)) object_method(o, sym("perform_filter_contains"), text ? text : ps_);
}

// A setter of its own is needed because a change must move and hide boxes. Any nonzero value is
// stored as 1; without a value the setting stays and an error is returned.
t_zel_err showdetailsSet(t_refbarwindow *x, t_object *, long ac, t_atom *av) {
  if (ac < 1 || !av) return KERR_GENERIC;
  x->showdetails = atom_getlong(av) ? 1 : 0;
  layout(x);
  return KERR_NONE;
}

// ---- commands

using Result = t_atom *;

// Reports a command as done; the result atom is optional.
t_zel_err handled(Result r) {
  if (r) atom_setlong(r, 1);
  return KERR_NONE;
}

t_zel_err helpCmd(t_refbarwindow *x, t_symbol *, long, t_atom *, Result r) {
  if (!x->objectname) return KERR_GENERIC;
  classname_openhelp_ex(x->space, x->objectname->s_name);
  return handled(r);
}

t_zel_err refCmd(t_refbarwindow *x, t_symbol *, long, t_atom *, Result r) {
  if (!x->objectname) return KERR_GENERIC;
  // The name that found the information is preferred, as the object's own name may have no page.
  t_symbol *page = x->refname && x->refname != ps_ ? x->refname : x->objectname;
  classname_openrefpage_ex(x->space, page->s_name);
  return handled(r);
}

// Moves one page along the history. After visiting A, B and C, back holds B, A. A back step takes
// B, shows it and pushes C onto forward; a forward step then takes C and pushes B onto back.
void step(t_refbarwindow *x, History *from, char *flag) {
  if (from->empty()) return;
  // Copied before the pop, which destroys the element in the deque.
  const Entry e = from->front();
  from->pop_front();
  *flag = 1;
  if (e.name == sym("operators"))
    showOperators(x, true);
  else
    showObject(x, e.name, e.refname);
  *flag = 0;
  layout(x);
}

t_zel_err backCmd(t_refbarwindow *x, t_symbol *, long, t_atom *, Result r) {
  step(x, x->back, &x->goingback);
  return handled(r);
}
t_zel_err fwdCmd(t_refbarwindow *x, t_symbol *, long, t_atom *, Result r) {
  step(x, x->forward, &x->goingforward);
  return handled(r);
}
// The followed view closes the sidebar; the sidebar does not free itself here.
t_zel_err closesidebarCmd(t_refbarwindow *x, t_symbol *, long, t_atom *, Result r) {
  if (t_object *v = x->watched ? x->watched : x->ownerpatcherview) object_method(v, ps_closesidebar);
  return handled(r);
}
t_zel_err nothingCmd(t_refbarwindow *, t_symbol *, long, t_atom *, Result r) { return handled(r); }

// Help needs a shown object in the box or quox name space; refEnabler has no such limit on the
// name space.
long helpEnabler(t_refbarwindow *x, t_symbol *) {
  return x->sectionbox && (x->space == ps_box || x->space == ps_quox) && x->objectname ? 1 : 0;
}
long refEnabler(t_refbarwindow *x, t_symbol *) { return x->sectionbox && x->objectname ? 1 : 0; }
long backEnabler(t_refbarwindow *x, t_symbol *) { return x->back->empty() ? 0 : 1; }
long fwdEnabler(t_refbarwindow *x, t_symbol *) { return x->forward->empty() ? 0 : 1; }
long always(t_refbarwindow *, t_symbol *) { return 1; }
// The title is enabled at all times. The call is used to set its state from whether the sidebar's
// view has the focus.
long titleEnabler(t_refbarwindow *x, t_symbol *s) {
  jmenu_command_setstate(s, x->view && object_method(x->view, sym("hasfocus")) ? 1 : 0);
  return 1;
}

// The history as "name refname" lines, newest first.
void gethistory(t_refbarwindow *x, t_atom_long forward, long *count, t_atom **out) {
  if (!count || !out) return;
  History *h = forward ? x->forward : x->back;
  *count = (long)h->size() * 2;
  *out = *count ? static_cast<t_atom *>(sysmem_newptr(sizeof(t_atom) * (size_t)*count)) : nullptr;
  long i = 0;
  if (*out)
    for (const Entry &e : *h) {
      atom_setsym(*out + i++, e.name ? e.name : ps_);
      atom_setsym(*out + i++, e.refname ? e.refname : ps_);
    }
}

}  // namespace

void historyForTesting(t_object *sidebar, bool forward, long *count, t_atom **out) {
  if (!count || !out) return;
  *count = 0;
  *out = nullptr;
  // The class is compared before the cast, so any other object leaves the empty result set above.
  if (sidebar && g_class && object_class(sidebar) == g_class)
    gethistory(reinterpret_cast<t_refbarwindow *>(sidebar), forward ? 1 : 0, count, out);
}

}  // namespace zel::tools::refbar

using namespace zel::tools::refbar;

// Later calls return at once because g_class is set. It is set last, after registration, and
// windowNew allocates from it.
void refbarwindow_initclass(void) {
  if (g_class) return;
  g_emptyDescription = gensym("<description></description>");
  g_emptyDescriptionSpace = gensym("<description></description> ");
  gensym("description_xml");
  t_class *c = class_new("refbarwindow", asMethod(windowNew), asMethod(windowFree), sizeof(t_refbarwindow), nullptr,
                         atomtype_cant, 0);
  if (!c) return;
  auto cant = [c](auto f, const char *name) { class_addmethod(c, asMethod(f), name, atomtype_cant, 0); };
  cant(windowNotify, "notify");
  cant(makepatcherviewMessage, "makepatcherview");
  zel::class_addupdatecommand(c, updatecommand);
  class_addmethod(c, asMethod(linkaction), "linkaction", atomtype_gimme, 0);
  class_addmethod(c, asMethod(linkshowdescription), "linkshowdescription", atomtype_sym, 0);
  class_addmethod(c, asMethod(linkshowoperators), "linkshowoperators", atomtype_sym, 0);
  class_addmethod(c, asMethod(showdoc), "showdoc", atomtype_gimme, 0);
  class_addmethod(c, asMethod(performsearch), "performsearch", atomtype_sym, 0);
  struct Command {
    const char *name;
    method action, enabler;
  };
  // Each command pairs an action with the function that tells whether it is enabled. Two entries
  // have an action that does nothing and exist for their enabler.
  const Command commands[] = {
      {"refbar_help", asMethod(helpCmd), asMethod(helpEnabler)},
      {"refbar_ref", asMethod(refCmd), asMethod(refEnabler)},
      {"refbar_back", asMethod(backCmd), asMethod(backEnabler)},
      {"refbar_fwd", asMethod(fwdCmd), asMethod(fwdEnabler)},
      {"closesidebar", asMethod(closesidebarCmd), asMethod(always)},
      {"sidebarsearchbarenabler", asMethod(nothingCmd), asMethod(always)},
      {"titleenabler", asMethod(nothingCmd), asMethod(titleEnabler)},
  };
  for (const Command &k : commands) class_addcommand(c, k.action, k.enabler, nullptr, k.name);
  class_addattr(c, attr_offset_new("view", ps_object, 0, nullptr, nullptr, (long)offsetof(t_refbarwindow, view)));
  // Goes through showdetailsSet so that a change reaches the layout; the other attributes read and
  // write their fields directly.
  class_addattr(c, attr_offset_new("showdetails", ps_char, 0, nullptr, asMethod(showdetailsSet),
                                   (long)offsetof(t_refbarwindow, showdetails)));
  class_addattr(c, attr_offset_new("ownerpatcherview", ps_object, 0, nullptr, nullptr,
                                   (long)offsetof(t_refbarwindow, ownerpatcherview)));
  class_addattr(c, attr_offset_new("objectname", ps_symbol, 0, nullptr, nullptr,
                                   (long)offsetof(t_refbarwindow, objectname)));
  class_addattr(c, attr_offset_new("refname", ps_symbol, 0, nullptr, nullptr, (long)offsetof(t_refbarwindow, refname)));
  class_register(ps_nobox, c);
  g_class = c;
}
