// Naming and describing patchers for menus, help and search results, and
// the refusal to close a patcher while the message debugger holds one of
// its objects. Text goes into callers' buffers, cut at a character
// boundary so that no UTF-8 sequence is left half written.

#include <cstring>
#include <string>

#include "patcher/jbox_internal.h"
#include "patcher/jpatcher_internal.h"
#include "zel/atom.h"
#include "zel/dictionary.h"
#include "zel/dictionary_access.h"
#include "zel/host/symbols.h"
#include "zel/jpatcher_document.h"
#include "zel/locatefile.h"
#include "zel/msg_stack.h"
#include "zel/object.h"
#include "zel/zelcore_interface.h"

namespace zel::patcher {
namespace {

// Builds names and descriptions from a patcher's file name, title and holding box, and answers two
// queries: one on a saved file, one on whether a box's object is held by the debugger. Names and
// descriptions are composed as a std::string and leave through copyCut, which alone deals with the
// buffer's limits. The file query reads the saved dictionary without making a patcher from it.
bool hasText(t_symbol *s) { return s && s->s_name[0]; }

// Copies text into buffer of size bytes, ending it; a cut never splits a
// character.
void copyCut(const std::string &text, char *buffer, long size) {
  // The size counts the ending zero. With size 3, "né" (bytes 6E C3 A9) is cut at n = 2; text[2]
  // is a continuation byte, so n drops to 1, where the lead byte C3 stops the loop, and "n" is
  // copied.
  if (!buffer || size <= 0) return;
  size_t n = text.size();
  if (n > (size_t)size - 1) {
    n = (size_t)size - 1;
    // Back off over continuation bytes to the lead byte, which goes too.
    while (n > 0 && ((unsigned char)text[n] & 0xC0) == 0x80) --n;
  }
  std::memcpy(buffer, text.data(), n);
  buffer[n] = 0;
}

std::string nameOf(Patcher *x) {
  // The file name wins over the title, and loses what follows its last dot: "a.b.json" gives
  // "a.b". A dot in first place is kept, so ".json" does not become an empty name.
  if (x && hasText(x->filename)) {
    std::string n = x->filename->s_name;
    const size_t dot = n.rfind('.');
    if (dot != std::string::npos && dot > 0) n.resize(dot);
    return n;
  }
  if (x && hasText(x->title)) return x->title->s_name;
  return "patcher";
}

}  // namespace
}  // namespace zel::patcher

using namespace zel::patcher;

extern "C" {

void jpatcher_namestring(t_object *patcher, char *buffer) {
  copyCut(nameOf(asPatcher(patcher)), buffer, kPatcherNameBytes);
}

t_symbol *jpatcher_get_windowtitle(t_object *patcher, long *is_title) {
  Patcher *x = asPatcher(patcher);
  const bool title = x && hasText(x->title);
  if (is_title) *is_title = title ? 1 : 0;
  if (title) return x->title;
  return x && x->name ? x->name : empty();
}

void jpatcher_getdescription(t_object *patcher, char *buffer, long size) {
  Patcher *x = asPatcher(patcher);
  if (!buffer || size <= 0) return;
  Box *holder = x ? asBox(x->box) : nullptr;
  std::string text;
  // A patcher without a holding box gets an empty string, since text then stays empty.
  if (holder) {
    t_symbol *cls = object_classname(&holder->ob);
    if (cls != ps_newobj) {
      text = cls->s_name;
      text += " ";
      if (hasText(x->filename)) text += x->filename->s_name;
    } else if (hasText(x->filename)) {
      text = std::string("abstraction ") + x->filename->s_name;
    } else {
      // The first word of the box's text is replaced: "p filter bank" becomes "subpatcher filter
      // bank". Text of one word leaves just "subpatcher " with its blank.
      const std::string words = boxText(holder);
      const size_t blank = words.find(' ');
      text = "subpatcher " + (blank == std::string::npos ? std::string() : words.substr(blank + 1));
    }
  }
  copyCut(text, buffer, size);
}

long jpatcher_file_contains_bpatcher(const char *filename) {
  if (!filename || !*filename) return 0;
  char name[MAX_PATH_CHARS];
  copyCut(filename, name, sizeof name);
  short path = 0;
  t_fourcc type = 0;
  if (locatefile_extended(name, &path, &type, nullptr, 0) != 0) return 0;
  // This function owns d and frees it at the end. The inner dictionaries and the atom array are
  // borrowed from it, so they must not be freed or used after that.
  t_dictionary *d = nullptr;
  if (dictionary_read(name, path, &d) != KERR_NONE || !d) return 0;
  long result = 0;
  t_dictionary *doc = nullptr;
  long n = 0;
  t_atom *boxes = nullptr;
  if (dictionary_getdictionary(d, ps_patcher, reinterpret_cast<t_object **>(&doc)) == KERR_NONE && doc &&
      dictionary_getatoms(doc, ps_boxes, &n, &boxes) == KERR_NONE) {
    for (long i = 0; i < n; ++i) {
      if (boxes[i].a_type != atomtype_obj) continue;
      t_dictionary *entry = static_cast<t_dictionary *>(atom_getobj(boxes + i)), *box = nullptr;
      if (dictionary_getdictionary(entry, ps_box, reinterpret_cast<t_object **>(&box)) != KERR_NONE || !box)
        continue;
      t_symbol *cls = nullptr;
      if (dictionary_getsym(box, ps_zelclass, &cls) != KERR_NONE || cls != ps_bpatcher) continue;
      t_atom_long embed = 0;
      dictionary_getlong(box, ps_embed, &embed);
      // The first bpatcher found decides the answer: 1 if its embed value is set, 0 if it is zero
      // or absent.
      result = embed ? 1 : 0;
      break;
    }
  }
  freeobject(reinterpret_cast<t_object *>(d));
  return result;
}

void *jpatcher_forbidclose(t_object *patcher) {
  Patcher *x = asPatcher(patcher);
  if (!x || msg_stack_objectcount() <= 0) return nullptr;
  t_object *held = nullptr;
  eachBox(
      x,
      [](Box *b, void *out) -> long {
        // A box may wrap a separate object or be the object itself; the debugger is asked about
        // whichever one does the work.
        t_object *o = b->object ? b->object : &b->ob;
        if (!msg_stack_contains_object(o)) return 0;
        *static_cast<t_object **>(out) = o;
        return 1;
      },
      &held);
  if (!held) return nullptr;
  zelcore_object_error_obtrusive(held, "%s", symbol_tr(gensym("patcher cannot be closed because objects are in use by debugger"))->s_name);
  return held;
}

}  // extern "C"
