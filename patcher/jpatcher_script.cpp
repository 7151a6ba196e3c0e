// "script": a patch changes the patcher it sits in, addressing boxes by
// their scripting names. Wrong argument types and unknown names are silent.

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "patcher/jbox_internal.h"
#include "patcher/jpatcher_internal.h"
#include "patcher/jpatcher_load_internal.h"
#include "patcher/jpatcher_script_internal.h"
#include "zel/host/symbols.h"
#include "zel/jpatcher_document.h"
#include "zel/jpatcher_lines.h"
#include "zel/dictionary.h"
#include "zel/sysmem.h"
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
  // Extra atoms after the pattern are accepted, so "ss" passes a message of five atoms whose first
  // two are symbols. Integers and floats do not stand in for each other: "slls" refuses a position
  // given as 10. 20.
  const long n = (long)std::strlen(types);
  if (argc < n) return false;
  for (long i = 0; i < n; ++i) {
    const long want = types[i] == 's' ? atomtype_sym : types[i] == 'l' ? atomtype_long : atomtype_float;
    if (argv[i].a_type != want) return false;
  }
  return true;
}

// The atom must already be known to hold a symbol; each caller tests that first, through typed()
// or by comparing a_type.
t_object *named(Patcher *x, const t_atom *a) { return jpatcher_getnamedbox(&x->ob, atom_getsym(a)); }

// jbox_setrect takes all four numbers, so the current rect is read first and the pair not being
// changed is written back. For a box at 10 20 sized 100 by 50, "offset 5 5" gives 15 25 100 50,
// "move 5 5" gives 5 5 100 50 and "size 5 5" gives 10 20 5 5.
void setRectPart(t_object *box, double x, double y, bool size, bool add) {
  double r[4];
  if (jbox_getrect(box, ps_patching_rect, r) != KERR_NONE) return;
  if (size)
    jbox_setrect(box, ps_patching_rect, r[0], r[1], add ? r[2] + x : x, add ? r[3] + y : y);
  else
    jbox_setrect(box, ps_patching_rect, add ? r[0] + x : x, add ? r[1] + y : y, r[2], r[3]);
}

// argv holds source name, outlet, destination name and inlet, with types already checked by the
// caller. A colour of 0 is a plain connect, above 0 picks a line colour and below 0 hides the
// line.
void scriptConnect(Patcher *x, t_atom *argv, bool hidden, long colour) {
  t_object *s = named(x, argv), *d = named(x, argv + 2);
  if (!s || !d) return;
  const long o = (long)atom_getlong(argv + 1), i = (long)atom_getlong(argv + 3);
  t_object *line = nullptr;
  // The test takes the destination box before the source, while connectBoxes takes the source
  // first. Negative indexes are stopped before either call sees them.
  if (o >= 0 && i >= 0 && jbox_outletcanconnecttoinlet(d, s, o, i)) line = connectBoxes(x, s, o, d, i);
  if (!line) {
    // Asking again for a line that already exists is no error: nothing new is made and nothing is
    // posted.
    if (!lineBetween(x, s, o, d, i))
      object_error(&x->ob, "script connect: can't make connection (%s %d -> %s %d)", atom_getsym(argv)->s_name,
                   (int)o, atom_getsym(argv + 2)->s_name, (int)i);
    return;
  }
  // Reached just when a new line was made, so a failed or repeated connect leaves lastline at its
  // earlier value.
  x->lastline = line;
  if (asPatchline(line)) {
    // The colour number of the patcher's "connect": n names box colour n - 1.
    if (hidden || colour < 0) jpatchline_set_hidden(line, 1);
    if (colour > 0) {
      const t_jrgba c = legacyBoxColor(colour - 1);
      jpatchline_set_color(line, &c);
    }
  }
  if (!jbox_getoutlet(s, o)) object_error(&x->ob, "script connect: NULL outlet returned");
}

// Both fields at their defaults mean that the message ran and no new box was seen; "new" then
// names nothing and posts nothing.
struct Made {
  t_object *box = nullptr;  // a box of this patcher, or null
  bool invalid = false;     // something came of the message that is not one
};

// Makes what the creation message makes, with "#P" bound to the patcher:
// the box a creation message answers, else the first box the new-object log
// gained, else the newest box made anywhere meanwhile.
Made create(Patcher *x, t_symbol *message, long argc, t_atom *argv, bool hidden) {
  // A log may already be running for an outer creation. Its length is then kept to tell older
  // entries from new ones (with 3 entries logged, index 3 is the first new one), and the log is
  // left running at the end for whoever began it.
  const bool ownLog = !x->newobjectlog;
  const long before = x->newobjectlog ? (long)linklist_getsize(x->newobjectlog) : 0;
  jpatcher_beginlognewobjects(&x->ob);
  t_symbol *newestBox = ps_g_zel_newest_box;
  t_object *wasNewest = newestBox->s_thing;
  t_object *was = ps_pound_P->s_thing;
  const t_atom_long wasHidden = x->hiddencreation;
  // The old binding and the old hiddencreation are put back right after the message, so a creation
  // nested in another hands the outer one its state back.
  ps_pound_P->s_thing = &x->ob;
  if (hidden) x->hiddencreation = 1;
  // Only the creation messages answer with the box; others go by the log.
  const bool answersBox = zgetfn(&x->ob, message) == asMethod(jpatcher_newinstance);
  Made made;
  if (answersBox) {
    made.box = static_cast<t_object *>(typedmess(&x->ob, message, (short)argc, argv));
  } else {
    t_atom rv;
    object_method_typed(&x->ob, message, argc, argv, &rv);
  }
  x->hiddencreation = wasHidden;
  ps_pound_P->s_thing = was;
  // An answered object counts when it is good, is a box and sits in this patcher. Otherwise the
  // result is invalid and both fallbacks below are skipped, so no unrelated box gets the name.
  if (made.box && (object_isnogood(made.box) || !asBox(made.box) || asBox(made.box)->patcher != &x->ob)) {
    made.box = nullptr;
    made.invalid = true;
  }
  if (!made.box && !made.invalid) {
    long n = 0;
    t_atom *log = nullptr;
    // The array handed out is a buffer to free here, even when it holds no entry newer than
    // before.
    if (jpatcher_getnewobjects(&x->ob, &n, &log) == 0) {
      if (n > before) made.box = static_cast<t_object *>(atom_getobj(log + before));
      sysmem_freeptr(log);
    }
  }
  // A box made elsewhere (the newest box is cleared when it is freed) is
  // not one this patcher may name.
  if (!made.box && !made.invalid && newestBox->s_thing && newestBox->s_thing != wasNewest) {
    t_object *other = newestBox->s_thing;
    if (asBox(other) && asBox(other)->patcher == &x->ob)
      made.box = other;
    else
      made.invalid = true;
  }
  if (ownLog) jpatcher_endlognewobjects(&x->ob);
  return made;
}

// The text of the atoms, ready to stand inside a double-quoted value.
std::string escapedText(long argc, t_atom *argv) {
  long size = 0;
  char *text = nullptr;
  std::string out;
  if (argc > 0 && atom_gettext(argc, argv, &size, &text, atomtext_noescapes) == KERR_NONE && text) {
    for (const char *c = text; *c; ++c) appendQuoted(out, *c);
  }
  if (text) sysmem_freeptr(text);
  return out;
}

// Whether the box's text atoms equal the atoms, value bits and all.
bool sameText(Box *b, long argc, const t_atom *argv) {
  long n = 0;
  t_atom *held = nullptr;
  std::vector<t_atom> parsed;
  if (b->textatoms) {
    n = (long)b->textatoms->a_argc;
    held = b->textatoms->a_argv;
  } else {
    // An object box keeps its words in its text field.
    t_atom *atoms = nullptr;
    // Text that does not parse counts as no atoms, and so matches nothing but an empty list.
    if (atom_setparse(&n, &atoms, boxText(b).c_str()) != KERR_NONE) n = 0;
    if (atoms) {
      parsed.assign(atoms, atoms + n);
      sysmem_freeptr(atoms);
    }
    // The parsed atoms were copied so that their buffer could be freed at once; held points into
    // the vector, which lasts until the return.
    held = parsed.data();
  }
  if (n != argc) return false;
  for (long i = 0; i < argc; ++i) {
    const t_atom &a = held[i], &c = argv[i];
    if (a.a_type != c.a_type || std::memcmp(&a.a_w, &c.a_w, sizeof a.a_w) != 0) return false;
  }
  return true;
}

bool holdsSubpatcher(t_object *o) { return o && subpatcherOf(o, 0) != nullptr; }

// "new", "newobject", "newdefault", "class" and "nth": true when one ran.
bool creationVerbs(Patcher *x, const std::string &verb, long argc, t_atom *argv, bool hidden) {
  // Here argv starts after the verb. True means the message is used up, even if an error was
  // posted; false sends patcherScript on to its other verbs. In "new a msg 1 2", a is the name to
  // give, msg the message sent to the patcher and 1 2 its arguments.
  if (verb == "new" && typed(argc, argv, "ss")) {
    t_symbol *name = atom_getsym(argv);
    const Made made = create(x, atom_getsym(argv + 1), argc - 2, argv + 2, hidden);
    if (made.invalid) {
      object_error(&x->ob, "instantiating object via scripting: name=%s", name->s_name);
      return true;
    }
    if (made.box) jpatcher_forceboxname(&x->ob, made.box, name);
    return true;
  }
  if (verb == "newobject" && typed(argc, argv, "s")) {
    long size = 0;
    char *text = nullptr;
    if (atom_gettext(argc, argv, &size, &text, 0) == KERR_NONE && text) newobject_fromboxtext(&x->ob, text);
    if (text) sysmem_freeptr(text);
    return true;
  }
  if (verb == "newdefault") {
    const bool longs = typed(argc, argv, "slls"), floats = typed(argc, argv, "sffs");
    if (!longs && !floats && !typed(argc, argv, "ss")) return false;
    // The number of atoms before the box text: the name and two coordinates, or the name alone. "a
    // 10 20 foo 5" skips 3 and leaves "foo 5". One integer beside one float fits none of the three
    // shapes and was turned away above.
    const long skip = longs || floats ? 3 : 1;
    std::string text = std::string("@zelclass newobj @varname ") + atom_getsym(argv)->s_name + " @hidden " +
                       (hidden ? "1" : "0");
    if (longs || floats) {
      char position[128];
      std::snprintf(position, sizeof position, " @patching_position %f %f", atom_getfloat(argv + 1),
                    atom_getfloat(argv + 2));
      text += position;
    }
    text += " @text \"" + escapedText(argc - skip, argv + skip) + "\"";
    // Cutting the text could end inside the quoted value and make another object.
    if (text.size() >= 4096) {
      object_error(&x->ob, "script newdefault: text too long");
      return true;
    }
    // The text goes in as an argument, not as the format, so a percent sign in the box text stays
    // an ordinary character.
    newobject_sprintf(&x->ob, "%s", text.c_str());
    return true;
  }
  if (verb == "class" && typed(argc, argv, "ss")) {
    // The class name counts twice: as the class to match and as the first atom of the text to
    // match. "class a foo 5" looks for a foo box whose text is "foo 5" and names it a.
    t_jpatcher_intobox_state state{atom_getsym(argv + 1), nullptr, argc - 1, argv + 1};
    eachBox(x, [](Box *b, void *st) -> long {
      return jpatcher_classintobox_iterfun(static_cast<t_jpatcher_intobox_state *>(st), &b->ob);
    }, &state);
    if (state.result) jpatcher_forceboxname(&x->ob, state.result, atom_getsym(argv));
    return true;
  }
  if (verb == "nth" && typed(argc, argv, "ssl")) {
    if (t_object *box = jpatcher_nthintobox(&x->ob, nullptr, argv + 1))
      jpatcher_forceboxname(&x->ob, box, atom_getsym(argv));
    return true;
  }
  return false;
}

// Each named box gives way to a copy of the source box.
void pasteReplace(Patcher *x, t_object *source, long argc, t_atom *argv) {
  // Slot 0 is kept for the dictionary that the replace message carries first, so a size below 2
  // means no target was found. The source itself is passed over, since it must not give way to its
  // own copy.
  std::vector<t_atom> targets(1);
  for (long i = 0; i < argc; ++i) {
    t_object *b = argv[i].a_type == atomtype_sym ? named(x, argv + i) : nullptr;
    if (!b || b == source) continue;
    t_atom a;
    atom_setobj(&a, b);
    targets.push_back(a);
  }
  if (targets.size() < 2) return;
  t_dictionary *d = dictionary_new();
  if (!d) return;
  t_atom me;
  atom_setobj(&me, source);
  // The source has to be the one marked box when the dictionary is filled, so the marks are pushed
  // and cleared first and popped once it is written.
  jpatcher_box_pushtemp(&x->ob);
  jpatcher_box_cleartemp(&x->ob);
  jpatcher_box_marktemp(&x->ob, 1, &me);
  jpatcher_doappendboxestodictionary(&x->ob, d, 1);
  jpatcher_box_poptemp(&x->ob);
  // Each copy keeps the name of the box it replaces.
  long n = 0;
  t_atom *entries = nullptr;
  t_object *copy = nullptr;
  // Walks down to the "box" dictionary of the first entry in "boxes" and takes out its varname, or
  // the source's name would travel with every copy.
  if (dictionary_getatoms(d, ps_boxes, &n, &entries) == KERR_NONE && n > 0 && entries[0].a_type == atomtype_obj &&
      dictionary_getdictionary(static_cast<t_dictionary *>(atom_getobj(entries)), ps_box, &copy) == KERR_NONE &&
      copy) {
    dictionary_deleteentry(reinterpret_cast<t_dictionary *>(copy), ps_varname);
  }
  // With two targets the message carries three atoms: the dictionary, then the two boxes. The
  // dictionary still belongs to this function, which frees it after the message.
  atom_setobj(&targets[0], d);
  t_atom rv;
  object_method_typed(&x->ob, ps_replace, (long)targets.size(), targets.data(), &rv);
  freeobject(reinterpret_cast<t_object *>(d));
}

// Duplicates through the controller, leaving no undo step.
void duplicate(Patcher *x, long argc, t_atom *argv) {
  // Unlike pasteReplace, this gets the whole argument list, so the box that patcherScript looked
  // up first is among those duplicated.
  std::vector<t_atom> boxes;
  for (long i = 0; i < argc; ++i) {
    t_object *b = argv[i].a_type == atomtype_sym ? named(x, argv + i) : nullptr;
    if (!b) continue;
    t_atom a;
    atom_setobj(&a, b);
    boxes.push_back(a);
  }
  t_object *controller = jpatcher_get_controller(&x->ob);
  if (boxes.empty() || !controller) return;
  object_method(controller, ps_begintransaction, "dummy");
  // A controller without a duplicate method is not sent the message, but the transaction opened
  // above is closed on both paths.
  if (zgetfn(controller, ps_duplicate))
    object_method(controller, ps_duplicate, (void *)(t_ptr_int)boxes.size(), boxes.data());
  object_method(controller, ps_canceltransaction, (void *)0);
}

void patcherScript(Patcher *x, t_symbol *, long argc, t_atom *argv) {
  // A leading "hidden" is stripped: from "hidden connect a 0 b 0" the verb becomes connect and
  // argv starts at a. argv and argc move together, so later indexes count from the verb's first
  // argument.
  if (argc < 1 || argv[0].a_type != atomtype_sym) return;
  bool hidden = false;
  if (atom_getsym(argv) == ps_hidden) {
    if (argc < 2 || argv[1].a_type != atomtype_sym) return;
    hidden = true;
    ++argv;
    --argc;
  }
  const std::string verb = atom_getsym(argv)->s_name;
  ++argv;
  --argc;
  // Creation verbs go first because their first argument may be a name that no box has yet; the
  // lookup further down would return without a word.
  if (creationVerbs(x, verb, argc, argv, hidden)) return;
  if ((verb == "connect" || verb == "connectcolor") && typed(argc, argv, verb == "connect" ? "slsl" : "slsll")) {
    scriptConnect(x, argv, hidden, verb == "connect" ? 0 : (long)atom_getlong(argv + 4));
    return;
  }
  if (verb == "disconnect" && typed(argc, argv, "slsl")) {
    t_object *s = named(x, argv), *d = named(x, argv + 2);
    if (!s || !d) return;
    if (!lineBetween(x, s, (long)atom_getlong(argv + 1), d, (long)atom_getlong(argv + 3))) {
      object_error(&x->ob, "script disconnect: connection not found");
      return;
    }
    // The patcher's own message refuses while the message debugger steps.
    t_atom ends[4], rv;
    // The patcher's message is given box objects where the script has names; the outlet and inlet
    // atoms go through unchanged.
    atom_setobj(ends, s);
    ends[1] = argv[1];
    atom_setobj(ends + 2, d);
    ends[3] = argv[3];
    object_method_typed(&x->ob, ps_disconnect, 4, ends, &rv);
    return;
  }
  if (verb == "sendpatchline" && typed(argc, argv, "slsl")) {
    t_object *s = named(x, argv), *d = named(x, argv + 2);
    if (!s || !d || argc < 5 || argv[4].a_type != atomtype_sym) return;
    // Five atoms are fixed (two boxes, two indexes, the message name) and up to 251 arguments
    // follow, 256 in all; the rest are cut off. The copy loop starts at the message name: with
    // argc 7, extra is 2 and argv[4] to argv[6] are copied.
    const long extra = argc - 5 > 251 ? 251 : argc - 5;
    std::vector<t_atom> m((size_t)(5 + extra));
    atom_setobj(&m[0], s);
    m[1] = argv[1];
    atom_setobj(&m[2], d);
    m[3] = argv[3];
    for (long k = 0; k <= extra; ++k) m[(size_t)(4 + k)] = argv[4 + k];
    t_atom rv;
    object_method_typed(&x->ob, ps_sendpatchline, (long)m.size(), m.data(), &rv);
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
    // This reaches the object inside the box and falls back to the box when it holds none;
    // "sendbox" addresses the box itself.
    jpatcher_sendmessage(b->object ? b->object : box, argc - 1, argv + 1);
  } else if (verb == "sendbox") {
    jpatcher_sendmessage(box, argc - 1, argv + 1);
  } else if ((verb == "move" || verb == "offset" || verb == "size") && typed(argc, argv, "sll")) {
    setRectPart(box, (double)atom_getlong(argv + 1), (double)atom_getlong(argv + 2), verb == "size", verb == "offset");
  } else if (verb == "hide" || verb == "show") {
    object_attr_setlong(box, ps_hidden, verb == "hide");
  } else if (verb == "ignoreclick" || verb == "respondtoclick") {
    object_attr_setlong(box, ps_ignoreclick, verb == "ignoreclick");
  } else if (verb == "bringtofront") {
    jbox_bringtofront(box);
  } else if (verb == "sendtoback") {
    jbox_sendtoback(box);
  } else if (verb == "background" && typed(argc, argv, "sl")) {
    jbox_setbackground(box, (long)atom_getlong(argv + 1));
  } else if (verb == "offsetfrom" && typed(argc, argv, "sslll")) {
    t_object *ref = named(x, argv + 1);
    double r[4], own[4];
    if (!ref || jbox_getrect(ref, ps_patching_rect, r) != KERR_NONE ||
        jbox_getrect(box, ps_patching_rect, own) != KERR_NONE)
      return;
    // Nonzero measures from the bottom right corner of the reference box, zero from its top left.
    // With the reference at 10 20 sized 100 by 50, offsets 5 5 put the box at 115 75 or at 15 25.
    const bool corner = atom_getlong(argv + 2) != 0;
    jbox_setrect(box, ps_patching_rect, (corner ? r[0] + r[2] : r[0]) + (double)atom_getlong(argv + 3),
                 (corner ? r[1] + r[3] : r[1]) + (double)atom_getlong(argv + 4), own[2], own[3]);
  } else if (verb == "replace" && typed(argc, argv, "ss")) {
    jpatcher_script_replace(&x->ob, argc, argv);
  } else if (verb == "pastereplace") {
    pasteReplace(x, box, argc - 1, argv + 1);
  } else if (verb == "duplicate") {
    duplicate(x, argc, argv);
  }
}

}  // namespace

void addScriptMethods(t_class *c) { class_addmethod(c, asMethod(patcherScript), "script", atomtype_gimme, 0); }

}  // namespace zel::patcher

using namespace zel::patcher;

extern "C" {

// "set 5" sends set with 5, a lone 5 sends int, a lone 5. sends float, and "5 6" sends list with
// both numbers. Atoms led by another type are dropped.
void jpatcher_sendmessage(t_object *to, long argc, t_atom *argv) {
  if (!to || argc < 1 || !argv) return;
  if (argv[0].a_type == atomtype_sym)
    typedmess(to, atom_getsym(argv), (short)(argc - 1), argv + 1);
  else if (argc == 1 && argv[0].a_type == atomtype_long)
    typedmess(to, ps_int, 1, argv);
  else if (argc == 1 && argv[0].a_type == atomtype_float)
    typedmess(to, ps_float, 1, argv);
  else if (argv[0].a_type == atomtype_long || argv[0].a_type == atomtype_float)
    typedmess(to, ps_list, (short)argc, argv);
}

// A box that holds a subpatcher passes the class test whatever its class name, leaving the text to
// decide. The match is left in state->result, and 1 is returned for it.
long jpatcher_classintobox_iterfun(t_jpatcher_intobox_state *state, t_object *box) {
  Box *b = asBox(box);
  if (!state || !b) return 0;
  t_object *o = b->object ? b->object : box;
  if ((object_classname(o) == state->classname || holdsSubpatcher(o)) && sameText(b, state->count, state->atoms)) {
    state->result = box;
    return 1;
  }
  return 0;
}

}  // extern "C"
