// Text preference files: message lists in the settings folder, one message
// per line, written through the message-list writer (a temporary file moved
// over the old one) and read back by running them.
//
// A preference file is outside input: anyone who can write the settings
// folder could put any message to any bound object in it. So reading sends
// only the messages that the code owning a file has allowed; everything else
// is refused with an error and never dispatched.

#include <cstdarg>
#include <cstring>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "kernel/core/binbuf_internal.h"
#include "kernel/core/common_symbols_internal.h"
#include "kernel/core/interfaces.h"
#include "kernel/files/files_testing.h"
#include "kernel/files/textpreferences_internal.h"
#include "zel/object.h"
#include "zel/path.h"
#include "zel/post.h"
#include "zel/symbol.h"
#include "zel/textpreferences.h"

namespace zel::files {

namespace {

// The longest name a folder entry may have.
constexpr size_t kMaxEntryName = 255;

using Allowed = std::set<std::pair<t_symbol *, t_symbol *>>;

Allowed builtin() {
  t_symbol *zel = ps_zel;
  Allowed a;
  for (const char *s : {"setsearchpath", "setsearchpath_nonrecursive", "sethelppath", "setactionpath"})
    a.insert({zel, gensym(s)});
  return a;
}

Allowed &allowed() {
  static Allowed a = builtin();
  return a;
}

const char *text(const t_atom &a) { return a.a_type == atomtype_sym && a.a_w.w_sym ? a.a_w.w_sym->s_name : atom_string(&a); }

void refuse(const char *filename, const t_atom &receiver, const t_atom *selector) {
  std::string message = text(receiver);
  if (selector) message += std::string(" ") + text(*selector);
  object_error(nullptr, "%s: message \"%s\" refused in a preference file", filename ? filename : "",
               message.c_str());
}

bool plainSymbol(const t_atom &a) { return a.a_type == atomtype_sym && a.a_w.w_sym; }

// Sends one message through the evaluator, as reading the list would.
void dispatch(t_symbol *receiver, t_symbol *selector, long argc, const t_atom *argv) {
  std::vector<t_atom> atoms(static_cast<size_t>(argc) + 2);
  atom_setsym(&atoms[0], receiver);
  atom_setsym(&atoms[1], selector);
  for (long i = 0; i < argc; ++i) atoms[static_cast<size_t>(i) + 2] = argv[i];
  t_atom frame[kBinbufFrameSlots];
  short slots = 0;
  argpad(0, nullptr, &slots, frame);
  std::vector<t_atom> stack(atoms.size());
  binbuf::ArraySource source(static_cast<long>(atoms.size()), atoms.data());
  binbuf::evaluate(source, slots, frame, nullptr, stack.data(), static_cast<long>(stack.size()),
                   binbuf::EvalRules::list);
}

// The file's name cut to what a folder entry may hold.
std::string entryName(const char *name) {
  std::string n = name ? name : "";
  if (n.size() > kMaxEntryName) n.resize(kMaxEntryName);
  return n;
}

}  // namespace

void textpreferences_each(t_binbuf *list, const char *filename,
                          const std::function<bool(t_symbol *, t_symbol *, long, t_atom *)> &take) {
  if (!list) return;
  std::vector<t_atom> statement;
  auto run = [&]() {
    if (statement.empty()) return;
    const t_atom receiver = statement[0];
    size_t at = 1;
    do {
      size_t end = at;
      while (end < statement.size() && statement[end].a_type != atomtype_comma) ++end;
      if (end > at || statement.size() == 1) {
        const t_atom *sel = end > at ? &statement[at] : nullptr;
        const bool ok = plainSymbol(receiver) && sel && plainSymbol(*sel) &&
                        take(receiver.a_w.w_sym, sel->a_w.w_sym, static_cast<long>(end - at - 1),
                             statement.data() + at + 1);
        if (!ok) refuse(filename, receiver, sel);
      }
      at = end + 1;
    } while (at < statement.size());
    statement.clear();
  };
  binbuf::Reader reader(list);
  t_atom a;
  while (reader.next(a)) {
    if (a.a_type == atomtype_semi)
      run();
    else
      statement.push_back(a);
  }
  run();
}

t_binbuf *textpreferences_load(const char *name, short *folder) {
  short settings = 0;
  const std::string file = entryName(name);
  if (file.empty() || preferences_path(nullptr, 1, &settings) != 0 || !settings) return nullptr;
  if (folder) *folder = settings;
  if (!path_exists(settings, file.c_str())) return nullptr;
  t_binbuf *list = binbuf_new();
  if (!list) return nullptr;
  if (binbuf_read(list, file.c_str(), settings, 0) != 0) {
    freeobject(reinterpret_cast<t_object *>(list));
    return nullptr;
  }
  return list;
}

void textpreferences_reset_for_tests() { allowed() = builtin(); }

}  // namespace zel::files

using namespace zel::files;

namespace {

void addLine(t_binbuf *list, t_symbol *head, t_symbol *second, const char *fmt, va_list args) {
  t_atom lead[2];
  short n = 0;
  if (head) atom_setsym(&lead[n++], head);
  if (second) atom_setsym(&lead[n++], second);
  if (n) binbuf_insq(list, n, lead, 1, 1);
  binbuf_valistinsert(list, fmt ? fmt : "", args);
}

}  // namespace

extern "C" {

void textpreferences_allow(t_symbol *receiver, t_symbol *selector) {
  if (receiver && selector) allowed().insert({receiver, selector});
}

short textpreferences_read(const char *name, short path, short fallback) {
  // Text preference files always lie in the settings folder.
  if (path) return 0;
  short settings = 0;
  t_binbuf *list = textpreferences_load(name, &settings);
  if (!list) return fallback ? zel::zelcore_get_interface()->textpreferences_default(settings) : -1;
  const short before = path_getdefault();
  path_setdefault(settings, 0);
  textpreferences_each(list, name, [](t_symbol *receiver, t_symbol *selector, long argc, t_atom *argv) {
    if (!allowed().count({receiver, selector})) return false;
    dispatch(receiver, selector, argc, argv);
    return true;
  });
  freeobject(reinterpret_cast<t_object *>(list));
  if (before < 0) path_setdefault(before, 0);
  return 0;
}

t_binbuf *textpreferences_open(void) { return binbuf_new(); }

void textpreferences_add(t_binbuf *list, const char *fmt, ...) {
  if (!list) return;
  va_list args;
  va_start(args, fmt);
  addLine(list, ps_zel, nullptr, fmt, args);
  va_end(args);
}

void textpreferences_addraw(t_binbuf *list, const char *fmt, ...) {
  if (!list) return;
  va_list args;
  va_start(args, fmt);
  addLine(list, nullptr, nullptr, fmt, args);
  va_end(args);
}

void textpreferences_addoption(t_binbuf *list, const char *fmt, ...) {
  if (!list) return;
  va_list args;
  va_start(args, fmt);
  addLine(list, ps_zel, ps_setoption, fmt, args);
  va_end(args);
}

void textpreferences_addrect(t_binbuf *list, const char *name, long a, long b, long c, long d) {
  if (!list) return;
  binbuf_vinsert(list, "ssllll", ps_zel, gensym(name ? name : ""), (int)a, (int)b, (int)c, (int)d);
}

short textpreferences_close(t_binbuf *list, const char *name, short path) {
  if (!list) return -1;
  const short err = name && *name ? binbuf_write(list, name, path, 0) : -1;
  freeobject(reinterpret_cast<t_object *>(list));
  return err;
}

}  // extern "C"
