// Dictionaries as text for people: the indented plain-text rendering, the
// console dump, the JSON post and the clipboard copy.

#include <cstdio>
#include <cstring>
#include <string>

#include "kernel/core/common_symbols_internal.h"
#include "kernel/data/dictionary_access_internal.h"
#include "kernel/core/nesting_internal.h"
#include "kernel/core/object_method_internal.h"
#include "kernel/data/dictionary_internal.h"
#include "zel/atom.h"
#include "zel/atomarray.h"
#include "zel/object.h"
#include "zel/object_method.h"
#include "zel/post.h"
#include "zel/symbol.h"
#include "zel/sysmem.h"
#include "zel/zelstring.h"

namespace {

using namespace zel::dictionary;

// The longest value text of a dump line.
constexpr size_t kDumpValueChars = 2047;
constexpr const char *kIndent = "   ";

// With a zero size and a null pointer atom_gettext allocates the text itself, so it is freed here;
// a failed call adds nothing to out.
void atomText(const t_atom &a, std::string &out) {
  long size = 0;
  char *text = nullptr;
  if (atom_gettext(1, &a, &size, &text, 0) == KERR_NONE && text) out += text;
  sysmem_freeptr(text);
}

void stringifyLevel(t_dictionary *d, long level, std::string &out);

struct StringifyWalk {
  t_dictionary *d;
  long level;
  std::string *out;
};

// Whatever branch is taken, the entry's text ends with a newline, so the next entry's indent
// starts a line. At level 2, a key "size" holding an atom array of 10 and 20 gives six spaces and
// then "size: 10 20".
void *stringifyEntry(t_dictionary_entry *e, StringifyWalk *walk) {
  std::string &out = *walk->out;
  for (long i = 0; i < walk->level; ++i) out += kIndent;
  out += e->key && e->key->s_name ? e->key->s_name : "";
  out += ": ";
  long count = 0;
  t_atom *atoms = nullptr;
  // Convert is 0, so printing leaves stored strings as they are instead of turning them into
  // symbols.
  dictionary_entry_getvalues_ext(e, 0, &count, &atoms);
  if (count <= 0 || !atoms) {
    out += '\n';
    return nullptr;
  }
  for (long i = 0; i < count; ++i) {
    bool last = i == count - 1;
    // A nested dictionary starts on a fresh line one level deeper. Its entries end their own
    // lines, so the separator below is skipped.
    if (holdsClass(atoms[i], symDictionary())) {
      out += '\n';
      stringifyLevel(reinterpret_cast<t_dictionary *>(atoms[i].a_w.w_obj), walk->level + 1, out);
      continue;
    }
    atomText(atoms[i], out);
    out += last ? "\n" : " ";
  }
  return nullptr;
}

// Past the nesting limit the level is left out and dictionary_stringify learns of it from its own
// outer Level. dictionary_funall takes the lock again inside this one, so the lock has to nest on
// one thread.
void stringifyLevel(t_dictionary *d, long level, std::string &out) {
  zel::nesting::Level depth;
  if (!depth.ok()) return;
  Lock hold(d, true);
  StringifyWalk walk{d, level, &out};
  dictionary_funall(d, zel::asMethod(stringifyEntry), &walk);
}

// One dump line, on the console or in the program log.
void dumpLine(bool tolog, const char *text) {
  // The text is passed as an argument, not as the format, so a percent sign in a key or value
  // prints as it stands.
  if (tolog)
    cpost("%s\n", text);
  else
    object_post(nullptr, "%s", text);
}

std::string valueText(const t_atom &a) {
  std::string text = atom_string(&a);
  if (holdsClass(a, symString())) {
    const char *s = string_getptr(reinterpret_cast<t_string *>(a.a_w.w_obj));
    text += ": ";
    text += s && *s ? s : "(empty)";
  }
  if (text.size() > kDumpValueChars) text.resize(kDumpValueChars);
  return text;
}

struct DumpWalk {
  bool recurse;
  bool tolog;
};

void dumpDictionary(t_dictionary *d, const DumpWalk &how);

// Frames nested dictionaries only; dictionary_dump prints the top one without these lines. A
// dictionary past the nesting limit shows as an empty frame.
void dumpFramed(t_dictionary *d, const DumpWalk &how) {
  dumpLine(how.tolog, "--begin--");
  dumpDictionary(d, how);
  dumpLine(how.tolog, "--end--");
}

void dumpArray(t_atomarray *array, const DumpWalk &how) {
  long count = 0;
  t_atom *atoms = nullptr;
  atomarray_getatoms(array, &count, &atoms);
  char line[kDumpValueChars + 64];
  std::snprintf(line, sizeof line, "-> atomarray (%ld items)", count);
  dumpLine(how.tolog, line);
  // Only dictionaries are entered from here: an array inside the array gets its one line and no
  // more.
  for (long i = 0; i < count; ++i) {
    std::snprintf(line, sizeof line, "%ld: %s", i, atom_string(atoms + i));
    dumpLine(how.tolog, line);
    if (holdsClass(atoms[i], symDictionary())) dumpFramed(reinterpret_cast<t_dictionary *>(atoms[i].a_w.w_obj), how);
  }
}

void *dumpEntry(t_dictionary_entry *e, const DumpWalk *how) {
  // Reads the entry's own atom, so an atom array shows here as one object; its elements follow
  // only when recurse is set.
  std::string text = valueText(e->value);
  std::string line = std::string("key: ") + (e->key ? e->key->s_name : "") + ", type " +
                     std::to_string((long)e->value.a_type) + ", value " + text;
  dumpLine(how->tolog, line.c_str());
  if (!how->recurse) return nullptr;
  if (holdsClass(e->value, symDictionary()))
    dumpFramed(reinterpret_cast<t_dictionary *>(e->value.a_w.w_obj), *how);
  else if (holdsClass(e->value, symAtomarray()))
    dumpArray(reinterpret_cast<t_atomarray *>(e->value.a_w.w_obj), *how);
  return nullptr;
}

void dumpDictionary(t_dictionary *d, const DumpWalk &how) {
  zel::nesting::Level depth;
  if (!depth.ok()) return;
  dictionary_funall(d, zel::asMethod(dumpEntry), const_cast<DumpWalk *>(&how));
}

void tooDeep(const char *who) {
  error("%s: nested deeper than %ld levels", who, zel::nesting::kMaxDepth);
}

}  // namespace

extern "C" {

t_zel_err dictionary_stringify(t_dictionary *d, char **text) {
  if (!d || !text) return KERR_GENERIC;
  std::string out;
  out.reserve(2048);
  {
    zel::nesting::Level outer;
    stringifyLevel(d, 0, out);
    // A text with levels left out is not handed out: the call fails and *text stays untouched.
    if (outer.refused()) {
      tooDeep("dictionary_stringify");
      return KERR_GENERIC;
    }
  }
  while (!out.empty() && out.back() == '\n') out.pop_back();
  // The caller owns this block. An empty dictionary gives one byte, the terminator.
  auto *block = static_cast<char *>(sysmem_newptr((t_ptr_size)out.size() + 1));
  if (!block) return KERR_OUTOFMEM;
  std::memcpy(block, out.c_str(), out.size() + 1);
  *text = block;
  return KERR_NONE;
}

void dictionary_dump(t_dictionary *d, long recurse, long tolog) {
  if (!d) return;
  zel::nesting::Level outer;
  dumpDictionary(d, DumpWalk{recurse != 0, tolog != 0});
  // Unlike dictionary_stringify, the lines printed before the limit was met stay, and the error
  // follows them.
  if (outer.refused()) tooDeep("dictionary_dump");
}

void postdictionary(t_dictionary *d) {
  if (!d) return;
  t_handle text = nullptr;
  // Without a writer the handle stays null and nothing is posted; otherwise it belongs to this
  // call, which frees it after posting.
  zel::json::write(ps_writedictionary, d, &text);
  if (text && *text) object_post(nullptr, "%s", *text);
  sysmem_freehandle(text);
}

void dictionary_copytoclipboard(t_dictionary *d) {
  auto *clipboard = static_cast<t_object *>(object_new(ps_nobox, ps_clipboard));
  if (!clipboard) return;
  object_method(clipboard, ps_fromdictionary, d);
  freeobject(clipboard);
}

}  // extern "C"
