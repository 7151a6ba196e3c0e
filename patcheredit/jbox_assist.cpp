// Hint texts, descriptions and help names of boxes, and the box messages
// that ask for help and reference. Every text is formatted into bounded
// buffers (hints ASSIST_STRING_MAX, descriptions BOX_DESCRIPTION_MAX): an
// object's "assist" may fill its buffer to the last byte, and the result is
// still cut, never overrun.
#include "patcheredit/jbox_assist.h"

#include <cstdio>
#include <cstring>

#include "zel/host/patcher_access.h"
#include "zel/host/jbox.h"
#include "patcheredit/jnewobj_classinfo.h"
#include "patcheredit/jnewobj_completion.h"
#include "zel/atombuf.h"
#include "zel/attribute.h"
#include "zel/charset.h"
#include "zel/class.h"
#include "zel/class_registration.h"
#include "zel/eventcontext.h"
#include "zel/hashtab.h"
#include "zel/host/method.h"
#include "zel/host/outlet.h"
#include "zel/host/symbols.h"
#include "zel/inlet.h"
#include "zel/jpatcher.h"
#include "zel/nametab.h"
#include "zel/object_attr.h"
#include "zel/outlet.h"
#include "zel/post.h"
#include "zel/sysmem.h"

namespace zel::patcheredit {
namespace {

// The messages a hint lists for inlet 0.
constexpr int kListedMessages = 4;
// Room for the joined message names of inlet 0, terminator included; a longer list is cut.
constexpr size_t kListRoom = 128;
// An inlet's message or an outlet's type in parentheses.
constexpr size_t kSuffixRoom = ASSIST_STRING_MAX + 1;

// Treats a null symbol and an empty name alike, so callers can test a name in one step before
// reading it.
bool empty(const t_symbol *s) { return !s || !s->s_name[0]; }

t_object *heldObject(t_object *box) {
  t_object *o = jbox_get_object(box);
  return o ? o : nullptr;
}

bool isPatcher(t_object *o) { return o && object_classname(o) == ps_jpatcher; }

// Whether the message belongs in a hint's list: callable by typing, not
// "preset", not an "in"/"ft" number inlet method.
bool listable(const t_messlist &m) {
  // A first argument type of atomtype_cant marks a method that only C code may call, so a user
  // could not type it.
  if (!m.selector || !m.selector->s_name[0] || m.argtypes[0] == atomtype_cant) return false;
  const char *n = m.selector->s_name;
  // "sendbox" is the kernel's, in every box class.
  if (!std::strcmp(n, "preset") || !std::strcmp(n, "sendbox")) return false;
  // The third character decides: "in1" and "ft2" are dropped, while "int" stays because t is not a
  // digit.
  const bool numbered = (!std::strncmp(n, "in", 2) || !std::strncmp(n, "ft", 2)) && n[2] >= '0' && n[2] <= '9';
  return !numbered;
}

// The first messages of the object's class joined by ",", ",..." when more
// follow; empty when it lists none.
void messageList(t_object *o, char *out, size_t room) {
  // Set empty first, because callers test the first character to see whether there is a list at
  // all.
  out[0] = 0;
  t_class *c = o ? object_class(o) : nullptr;
  if (!c || !c->methods) return;
  int listed = 0;
  size_t used = 0;
  // Record 0 marks the class, not a message.
  for (t_atom_long i = 1; i < c->method_count; ++i) {
    const t_messlist &m = c->methods[i];
    if (!listable(m)) continue;
    // Reached only when a fifth listable message exists. Messages bang, int, float, list and set
    // give "bang,int,float,list,...", while exactly four give no dots.
    if (listed == kListedMessages) {
      std::snprintf(out + used, room - used, ",...");
      return;
    }
    const int n = std::snprintf(out + used, room - used, "%s%s", listed ? "," : "", m.selector->s_name);
    // A name that does not fit has already been cut by snprintf and the list ends there. Going on
    // would make the remaining room wrap around, since it is unsigned.
    if (n < 0 || (size_t)n >= room - used) return;
    used += (size_t)n;
    ++listed;
  }
}

// Builds the hint from the object's own "assist" text, normally with the box description in front.
// For a patcher whose ps_assistshowspatchername setting is off, the description is left out unless
// "assist" gave nothing. Then it is shown after all, so the hint does not stay blank.
void hintFromAssist(t_object *box, t_object *o, long kind, long index, char *text, char *inletinfo) {
  const bool showDescription = !(isPatcher(o) && !object_attr_getlong(o, ps_assistshowspatchername));
  char own[ASSIST_STRING_MAX + 1] = {0};
  object_method(o, ps_assist, box, (void *)(t_ptr_int)kind, (void *)(t_ptr_int)index, own);
  // The object is not told the buffer's size, so the last byte is set to null here whatever it
  // wrote.
  own[ASSIST_STRING_MAX] = 0;
  if (showDescription || !own[0]) {
    t_symbol *d = jbox_getdescription(box);
    t_symbol *name = jbox_get_varname(box);
    char prefix[ASSIST_STRING_MAX + 1] = {0};
    // A description "metro", a scripting name "tick" and an own text "bang" give "metro (tick):
    // bang". The scripting name is left out when there is no description.
    if (!empty(d) && !empty(name))
      std::snprintf(prefix, sizeof prefix, "%s (%s): ", d->s_name, name->s_name);
    else if (!empty(d))
      std::snprintf(prefix, sizeof prefix, "%s: ", d->s_name);
    std::snprintf(text, ASSIST_STRING_MAX + 1, "%s%s", prefix, own);
  } else {
    std::snprintf(text, ASSIST_STRING_MAX + 1, "%s", own);
  }
  if (kind == 1 && inletinfo) {
    *inletinfo = 0;
    // The byte was cleared just before, so an object without "inletinfo" reports 0.
    if (zgetfn(o, ps_inletinfo)) object_method(o, ps_inletinfo, box, (void *)(t_ptr_int)index, inletinfo);
  }
}

// The message a typed inlet n (from 1) takes; null for an untyped one.
t_symbol *inletMessage(t_object *o, long n) {
  if (n < 1) return nullptr;
  void *in = inlet_nth(o, n);
  // The kind is checked before the cast, because only a real inlet has the selector field read
  // here.
  return in && zel::outlet::isInlet(in) ? static_cast<t_inlet *>(in)->selector : nullptr;
}

// The type an outlet was made with (null for an untyped one).
t_symbol *outletType(t_object *o, long n) {
  void *out = n >= 0 ? outlet_nth(o, n) : nullptr;
  return out ? outlet_gets2(out, nullptr, nullptr) : nullptr;
}

// Makes a hint from the description, the scripting name and what the inlets and outlets reveal. It
// relies on assist_getstring having emptied text: an outlet of a box without a description, or an
// unknown kind, writes nothing.
void hintWithoutAssist(t_object *box, t_object *o, long kind, long index, char *text) {
  t_symbol *d = jbox_getdescription(box);
  const char *desc = empty(d) ? "" : d->s_name;
  t_symbol *name = jbox_get_varname(box);
  // The 4 extra bytes hold the two parentheses, the blank and the terminator around the scripting
  // name.
  char prefix[BOX_DESCRIPTION_MAX + 4] = {0};
  if (!empty(name)) std::snprintf(prefix, sizeof prefix, "(%s) ", name->s_name);
  const size_t room = ASSIST_STRING_MAX + 1;
  if (kind == 1 && index == 0) {
    char list[kListRoom] = {0};
    // Patchers get no message list, whether the held object or the box's class name shows that it
    // is one.
    if (!isPatcher(o) && jbox_getclassname(box) != ps_patcher) messageList(o, list, sizeof list);
    if (list[0])
      std::snprintf(text, room, "%s %sinlet 1 (%s)", desc, prefix, list);
    else
      std::snprintf(text, room, "%s %sinlet 1", desc, prefix);
  } else if (kind == 1) {
    char suffix[kSuffixRoom] = {0};
    if (t_symbol *m = inletMessage(o, index); !empty(m)) std::snprintf(suffix, sizeof suffix, "(%s)", m->s_name);
    // Indexes count from 0 and are shown from 1. Description "gain", name "vol", index 2 and
    // message "ft2" give "gain (vol) inlet 3 (ft2)".
    std::snprintf(text, room, "%s %sinlet %ld %s", desc, prefix, index + 1, suffix);
  } else if (kind == 2 && !empty(d)) {
    char suffix[kSuffixRoom] = {0};
    if (t_symbol *t = outletType(o, index); !empty(t)) std::snprintf(suffix, sizeof suffix, "(%s)", t->s_name);
    std::snprintf(text, room, "%s %soutlet %ld %s", desc, prefix, index + 1, suffix);
  }
}

// The object's "helpname" into a cleared buffer; true when it gave one.
bool askHelpname(t_object *o, char *buffer) {
  buffer[0] = 0;
  if (!o || !zgetfn(o, ps_helpname)) return false;
  object_method(o, ps_helpname, buffer);
  // The buffer must hold at least BOX_DESCRIPTION_MAX bytes. The object gets no size, so the end
  // is closed here.
  buffer[BOX_DESCRIPTION_MAX - 1] = 0;
  return buffer[0] != 0;
}

// Null when the box is no box, has no text or starts with a number; only a symbol counts as a
// word.
t_symbol *firstTextWord(t_object *box) {
  t_jbox *b = zel::patcher::asBox(box);
  if (!b || !b->textatoms || atombuf_count(b->textatoms) < 1) return nullptr;
  t_atom *a = b->textatoms->a_argv;
  return atom_gettype(a) == atomtype_sym ? atom_getsym(a) : nullptr;
}

// Attribute getter: an array the caller brings with room for one atom is reused. Otherwise one is
// allocated, and the caller has to free it.
t_zel_err getDescription(t_object *box, t_object *, long *ac, t_atom **av) {
  if (!ac || !av) return KERR_GENERIC;
  if (!*av || *ac < 1) {
    *av = static_cast<t_atom *>(sysmem_newptr(sizeof(t_atom)));
    if (!*av) return KERR_OUTOFMEM;
  }
  *ac = 1;
  atom_setsym(*av, jbox_getdescription(box));
  return KERR_NONE;
}

// A box that holds no object is asked about itself.
void helpMessage(t_object *box) { object_openhelp(heldObject(box) ? heldObject(box) : box); }

void referenceMessage(t_object *box) {
  t_object *o = heldObject(box) ? heldObject(box) : box;
  t_symbol *name = object_classname(o);
  if (!empty(name) && name != ps_jbogus) {
    classname_openrefpage_ex(ps_box, name->s_name);
    return;
  }
  object_error(nullptr, "no reference for %s", name ? name->s_name : "");
}

void nothing(t_object *) {}
// Takes the four arguments that "assist" and "inletinfo" are sent with and leaves the caller's
// buffers as they were.
void nothingWithArgs(t_object *, void *, void *, void *, void *) {}

}  // namespace
}  // namespace zel::patcheredit

using namespace zel::patcheredit;

extern "C" {

// text must have room for ASSIST_STRING_MAX + 1 bytes. It is emptied before the other checks, so a
// null box or one without an object gives an empty hint. Whether the object has an "assist" method
// decides between the two builders.
void assist_getstring(t_object *box, long kind, long index, char *text, char *inletinfo) {
  if (!text) return;
  text[0] = 0;
  t_object *o = box ? heldObject(box) : nullptr;
  if (!o) return;
  if (zgetfn(o, ps_assist)) {
    hintFromAssist(box, o, kind, index, text, inletinfo);
    return;
  }
  hintWithoutAssist(box, o, kind, index, text);
  if (inletinfo) *inletinfo = 0;
}

// Starts from the box's class name and refines it. The result is an empty symbol rather than null
// when there is no name, and callers read its s_name without checking.
t_symbol *jbox_getdescription(t_object *box) {
  t_object *o = box ? heldObject(box) : nullptr;
  t_symbol *name = box ? jbox_getclassname(box) : nullptr;
  if (empty(name)) return ps_;
  char buffer[BOX_DESCRIPTION_MAX] = {0};
  if (nametab_objectcount(name) > 1) {
    // An object with a "helpname" method is asked for it, and if it gives nothing the class name
    // stays. The typed word is used only for objects without that method.
    if (o && zgetfn(o, ps_helpname)) {
      if (askHelpname(o, buffer)) name = gensym(buffer);
    } else if (t_symbol *word = firstTextWord(box)) {
      name = word;
    }
  }
  if (name == ps_jpatcher) {
    t_symbol *file = isPatcher(o) ? jpatcher_get_filename(o) : nullptr;
    // A patcher without a file name is described by its own name, for example "patcher -
    // untitled". The class of the box, not of the patcher in it, chooses the "bpatcher - " form.
    if (empty(file) && isPatcher(o)) file = jpatcher_get_name(o);
    std::snprintf(buffer, sizeof buffer, "%s%s", object_classname(box) == ps_bpatcher ? "bpatcher - " : "patcher - ",
                  empty(file) ? "" : file->s_name);
    return gensym(buffer);
  }
  if (name == ps_jbogus) return askHelpname(o, buffer) ? gensym(buffer) : ps_jbogus;
  return name;
}

// size bounds helpname only. displayname may be null; otherwise the object writes to it without
// being given a limit, so the caller must provide enough room.
void jbox_get_helpname_for_namespace(t_object *box, t_symbol *nameSpace, char *helpname, char *displayname,
                                     long size) {
  if (!helpname || size < 1) return;
  helpname[0] = 0;
  if (displayname) displayname[0] = 0;
  if (!box) return;
  t_object *o = heldObject(box);
  char buffer[BOX_DESCRIPTION_MAX] = {0};
  if (nameSpace == ps_box || nameSpace == ps_quox) {
    if (!o) return;
    if (isPatcher(o)) {
      // A patcher answers with its own help name attribute, even when that is empty, and does not
      // fall back to its description.
      t_symbol *h = object_attr_getsym(o, ps_helpname);
      std::snprintf(helpname, (size_t)size, "%s", empty(h) ? "" : h->s_name);
      return;
    }
    if (displayname && zgetfn(o, ps_helpdisplayname)) object_method(o, ps_helpdisplayname, displayname);
    if (askHelpname(o, buffer))
      std::snprintf(helpname, (size_t)size, "%s", buffer);
    else
      std::snprintf(helpname, (size_t)size, "%s", jbox_getdescription(box)->s_name);
    return;
  }
  // In other name spaces a box with a text field goes by its first typed word and the rest by the
  // object's class name. A text that starts with a number gives an empty name.
  t_symbol *word = jbox_get_textfield(box) ? firstTextWord(box) : (o ? object_classname(o) : nullptr);
  std::snprintf(helpname, (size_t)size, "%s", empty(word) ? "" : word->s_name);
  // A symbol may itself contain blanks, so only the part before the first one is kept: "my object"
  // gives "my".
  if (char *space = std::strchr(helpname, ' ')) *space = 0;
}

long object_openhelp(t_object *object) {
  if (!object) return -1;
  // Must be paired with eventcontext_end, so the rest of the function has a single exit. The null
  // test comes first for the same reason.
  eventcontext_begin(12, 0, 0, object);
  t_symbol *name = object_classname(object);
  long result = -1;
  if (!empty(name) && name != ps_jbogus)
    result = classname_openhelp_ex(nullptr, name->s_name);
  else
    object_error(nullptr, "no help file for %s", name ? name->s_name : "");
  eventcontext_end();
  return result;
}

long classname_openhelp(const char *name) { return classname_openhelp_ex(nullptr, name); }

long classname_openhelp_ex(t_symbol *nameSpace, const char *name) {
  if (nameSpace == ps_quox || !name) return -1;
  char help[256] = {0};
  const char *shown = name;
  // The name in the message is the name table's help name if there is one, then the name of the
  // class found under it, then the name as given.
  if (nametab_helpname(help, gensym(name))) {
    shown = help;
  } else if (t_class *c = class_findbyname(ps_box, gensym(name))) {
    shown = c->name->s_name;
  }
  object_error(nullptr, "no help file found for %s", shown);
  return -1;
}

long classname_openrefpage(const char *name) { return classname_openrefpage_ex(ps_box, name); }

long classname_openrefpage_ex(t_symbol *nameSpace, const char *name) {
  const bool quoxSpace = !nameSpace || nameSpace == ps_quox;
  const bool quox = quoxSpace && name && !std::strncmp(name, "quox_", 5);
  // A name such as "quox_gain" asked for without a name space or in the quox one gives 0 and posts
  // no error. The same name in the box name space is reported and gives -1.
  if (nameSpace != ps_box && quox) return 0;
  object_error(nullptr, "no reference for %s", name ? name : "");
  return -1;
}

long openhelp(const char *) { return -1; }
long openrefpage(const char *) { return -1; }
void openrefbar(const char *) {}

void classname_openquery(const char *text) {
  char encoded[1024] = {0};
  // Encoding can turn one byte into three, such as a blank into %20. Text up to 341 bytes fits
  // (1023 below 1024); longer text is not encoded and the query stays "#search/".
  if (text && std::strlen(text) * 3 < sizeof encoded) charset_urlencode(text, encoded);
  char query[1024];
  std::snprintf(query, sizeof query, "#search/%s", encoded);
  if (!class_findbyname(ps_nobox, ps_unibrowser)) {
    object_error(nullptr, "classname_openquery: no unified browser to search for %s", query);
    return;
  }
  t_atom a;
  atom_setsym(&a, gensym(query));
  object_new_typed(ps_nobox, ps_unibrowser, 1, &a);
}

long classname_isexternal(t_symbol *name) {
  t_class *c = name ? class_findbyname(ps_box, name) : nullptr;
  t_atom_long volume = 0;
  // A class that is unknown, has no extra table or has no file volume recorded there counts as
  // built in. So does one whose recorded volume is 0.
  if (!c || !c->extra || hashtab_lookuplong(c->extra, ps_filevolume, &volume) != KERR_NONE) return 0;
  return volume != 0 ? 1 : 0;
}

// Adds the description attribute and the help messages to a box class. The attribute has a getter
// and no setter of its own, since the description is worked out anew on each request.
void jbox_register_editor(t_class *c) {
  if (!c) return;
  t_object *a = attribute_new("description", ps_symbol, 0x202 | attrflag_box, zel::asMethod(getDescription),
                              nullptr);
  if (a) {
    class_addattr(c, a);
    // These settings are attached to the attribute by its name in the class, so it has to be added
    // to the class first.
    class_attr_addattr_parse(c, "description", "jboxattr", ps_long, 0, "1");
    class_attr_addattr_parse(c, "description", "invisible", ps_long, 0, "1");
  }
  class_addmethod(c, zel::asMethod(helpMessage), "help", 0);
  class_addmethod(c, zel::asMethod(referenceMessage), "reference", 0);
  class_addmethod(c, zel::asMethod(nothing), "openquery", 0);
  if (c->name == ps_newobj) {
    addObjectBoxCompletion(c);
    addObjectBoxClassInformation(c);
  }
}

// Having an "assist" method sends such objects through hintFromAssist. The method writes nothing,
// so the hint comes from the box description instead of the plain inlet and outlet wording.
void jpatcher_register_assist(t_class *c) {
  if (!c) return;
  class_addmethod(c, zel::asMethod(nothingWithArgs), "assist", atomtype_cant, 0);
  class_addmethod(c, zel::asMethod(nothingWithArgs), "inletinfo", atomtype_cant, 0);
}

}  // extern "C"
