// "script": a patch changes the patcher it sits in, addressing boxes by
// their scripting names. Wrong argument types and unknown names are silent.

#include <cstring>
#include <string>
#include <vector>

#include "patcher/jbox_internal.h"
#include "patcher/jpatcher_internal.h"
#include "zel/jpatchline.h"
#include "zel/atom.h"
#include "zel/jpatcher.h"
#include "zel/object.h"
#include "zel/object_attr.h"
#include "zel/object_method.h"
#include "zel/post.h"
#include "zel/typedmess.h"

namespace zel::patcher {
namespace {

using zel::asMethod;

// Whether the atoms start with exactly these types ('s', 'l', 'f').
bool typed(long argc, const t_atom *argv, const char *types) {
  const long n = (long)std::strlen(types);
  if (argc < n) return false;
  for (long i = 0; i < n; ++i) {
    const long want = types[i] == 's' ? atomtype_sym : types[i] == 'l' ? atomtype_long : atomtype_float;
    if (argv[i].a_type != want) return false;
  }
  return true;
}

t_object *named(Patcher *x, const t_atom *a) { return jpatcher_getnamedbox(&x->ob, atom_getsym(a)); }

// Sends a message by the type of its first atom.
void sendMessage(t_object *to, long argc, t_atom *argv) {
  if (!to || argc < 1) return;
  if (argv[0].a_type == atomtype_sym)
    typedmess(to, atom_getsym(argv), (short)(argc - 1), argv + 1);
  else if (argc == 1 && argv[0].a_type == atomtype_long)
    typedmess(to, gensym("int"), 1, argv);
  else if (argc == 1 && argv[0].a_type == atomtype_float)
    typedmess(to, gensym("float"), 1, argv);
  else if (argv[0].a_type == atomtype_long || argv[0].a_type == atomtype_float)
    typedmess(to, gensym("list"), (short)argc, argv);
}

void setRectPart(t_object *box, double x, double y, bool size, bool add) {
  double r[4];
  if (jbox_getrect(box, gensym("patching_rect"), r) != KERR_NONE) return;
  if (size)
    jbox_setrect(box, gensym("patching_rect"), r[0], r[1], add ? r[2] + x : x, add ? r[3] + y : y);
  else
    jbox_setrect(box, gensym("patching_rect"), add ? r[0] + x : x, add ? r[1] + y : y, r[2], r[3]);
}

void scriptConnect(Patcher *x, t_atom *argv, bool hidden, long colour) {
  t_object *s = named(x, argv), *d = named(x, argv + 2);
  if (!s || !d) return;
  const long o = (long)atom_getlong(argv + 1), i = (long)atom_getlong(argv + 3);
  t_object *line = nullptr;
  if (o >= 0 && i >= 0 && jbox_outletcanconnecttoinlet(d, s, o, i)) line = connectBoxes(x, s, o, d, i);
  if (!line) {
    if (!lineBetween(x, s, o, d, i))
      object_error(&x->ob, "script connect: can't make connection (%s %d -> %s %d)", atom_getsym(argv)->s_name,
                   (int)o, atom_getsym(argv + 2)->s_name, (int)i);
    return;
  }
  x->lastline = line;
  if (asPatchline(line)) {
    if (hidden) jpatchline_set_hidden(line, 1);
    if (colour > 0) object_method(&x->ob, gensym("lcolor"), (void *)(t_atom_long)(colour + 1));
  }
  if (!jbox_getoutlet(s, o)) object_error(&x->ob, "script connect: NULL outlet returned");
}

void patcherScript(Patcher *x, t_symbol *, long argc, t_atom *argv) {
  if (argc < 1 || argv[0].a_type != atomtype_sym) return;
  bool hidden = false;
  if (atom_getsym(argv) == gensym("hidden")) {
    if (argc < 2 || argv[1].a_type != atomtype_sym) return;
    hidden = true;
    ++argv;
    --argc;
  }
  const std::string verb = atom_getsym(argv)->s_name;
  ++argv;
  --argc;
  if ((verb == "connect" || verb == "connectcolor") && typed(argc, argv, verb == "connect" ? "slsl" : "slsll")) {
    scriptConnect(x, argv, hidden, verb == "connect" ? 0 : (long)atom_getlong(argv + 4));
    return;
  }
  if (verb == "disconnect" && typed(argc, argv, "slsl")) {
    t_object *s = named(x, argv), *d = named(x, argv + 2);
    if (!s || !d) return;
    t_object *line = lineBetween(x, s, (long)atom_getlong(argv + 1), d, (long)atom_getlong(argv + 3));
    if (line)
      freeobject(line);
    else
      object_error(&x->ob, "script disconnect: connection not found");
    return;
  }
  if (argc < 1 || argv[0].a_type != atomtype_sym) return;
  t_object *box = named(x, argv);
  if (!box) return;
  Box *b = asBox(box);
  if (verb == "delete") {
    jbox_setname(box, empty());
    jpatcher_deleteobj(&x->ob, box);
  } else if (verb == "send") {
    sendMessage(b->object ? b->object : box, argc - 1, argv + 1);
  } else if (verb == "sendbox") {
    sendMessage(box, argc - 1, argv + 1);
  } else if ((verb == "move" || verb == "offset" || verb == "size") && typed(argc, argv, "sll")) {
    setRectPart(box, (double)atom_getlong(argv + 1), (double)atom_getlong(argv + 2), verb == "size", verb == "offset");
  } else if (verb == "hide" || verb == "show") {
    object_attr_setlong(box, gensym("hidden"), verb == "hide");
  } else if (verb == "ignoreclick" || verb == "respondtoclick") {
    object_attr_setlong(box, gensym("ignoreclick"), verb == "ignoreclick");
  } else if (verb == "bringtofront") {
    jbox_bringtofront(box);
  } else if (verb == "sendtoback") {
    jbox_sendtoback(box);
  } else if (verb == "background" && typed(argc, argv, "sl")) {
    jbox_setbackground(box, (long)atom_getlong(argv + 1));
  }
}

}  // namespace

void addScriptMethods(t_class *c) { class_addmethod(c, asMethod(patcherScript), "script", atomtype_gimme, 0); }

}  // namespace zel::patcher
