// The framework of the text family: input methods that turn any message into
// one text for the class's "stringproc" (through "atomproc"), per-object
// input texts and registered output texts, and the object mutex with the
// texts' own locks (object mutex, then inputs in inlet order, then outputs
// in outlet order). The texts' write locks are not recursive, so a bang
// fills its outputs with the _nolock writers, and nothing here sends while
// it holds a lock.

#include <algorithm>
#include <cstring>

#include "objects/data/stringobj_internal.h"
#include "objects/data/stringobj_ops.h"
#include "zel/host/method.h"
#include "zel/host/string.h"
#include "zel/host/symbols.h"

using namespace zel::data;
using namespace zel::data::text;

namespace zel::data::text {

t_stringobj_inlet *inletRecord(t_object *x, long index) {
  return static_cast<t_stringobj_inlet *>(value::recordAt(x, ps_stringobj_inlets, index));
}

t_stringobj_outlet *outletRecord(t_object *x, long index) {
  return static_cast<t_stringobj_outlet *>(value::recordAt(x, ps_stringobj_outlets, index));
}

long inletCount(t_object *x) { return value::recordCount(x, ps_stringobj_inlets); }
long outletCount(t_object *x) { return value::recordCount(x, ps_stringobj_outlets); }
// The class counts are the numbers given to stringobj_setupclass, while the two counts above are
// the records this object really has. Locked goes by the class counts first.
long classIncount(t_object *x) { return value::classCount(x, ps_stringobj_incount); }
long classOutcount(t_object *x) { return value::classCount(x, ps_stringobj_outcount); }

namespace {

// Classes that store no counts (string.passcmp) lock all their records.
long lockedIns(t_object *x) {
  long in = classIncount(x), out = classOutcount(x);
  return in == 0 && out == 0 ? inletCount(x) : in;
}
long lockedOuts(t_object *x) {
  long in = classIncount(x), out = classOutcount(x);
  return in == 0 && out == 0 ? outletCount(x) : out;
}

}  // namespace

Locked::Locked(t_object *x) : LockRecord(x, lockedIns(x), lockedOuts(x)) {}

// The pointer leads into the string's own storage, so it must not be used after the Locked object
// is gone; iterBang copies the text for that reason. Null means there is no such input.
const char *Locked::text(long i) const {
  // The read lock is held already; taking it again could wait on a writer.
  t_string *s = in(i);
  return s ? s->text : nullptr;
}

// string_replace takes the write lock itself, so the read lock is given up first and taken again
// afterwards, which keeps the final unlock balanced. A pointer obtained from text() before this
// call must not be used after it.
void Locked::replaceInput(long i, const char *text) {
  t_string *s = in(i);
  if (!s) return;
  string_rdunlock(s);
  string_replace(s, text);
  string_rdlock(s);
}

// Call this after the Locked block has ended: receivers run inside outlet_string and look the text
// up by name, and reading it would wait on a write lock still held here.
void sendOutput(t_object *x, long i) {
  if (t_stringobj_outlet *r = outletRecord(x, i))
    if (r->outlet && r->name) outlet_string(r->outlet, r->name);
}

// Uses the same text flags as stringobj_atomproc_default, so arguments and incoming messages turn
// into text alike. The host's buffer is copied and freed here, so callers have nothing to release.
std::string render(long count, const t_atom *atoms) {
  if (count <= 0 || !atoms) return std::string();
  long size = 0;
  char *text = nullptr;
  atom_gettext(count, atoms, &size, &text, 0x182);
  std::string s = text && size > 0 ? text : "";
  if (text) sysmem_freeptr(text);
  return s;
}

// Length in bytes of the character at p: 0 at the end of the text or for null, 1 for a byte that
// cannot start a character, so that a caller walking the text moves on. A three-byte character
// with its last byte missing, such as E2 82 before the nul, gives 2 and keeps the walk inside the
// text.
long charLength(const char *p) {
  if (!p || !*p) return 0;
  long n = charset_utf8_char_bytelength(p);
  if (n <= 0) return 1;
  // A sequence cut short by the nul ends at the nul.
  for (long k = 1; k < n; ++k)
    if (!p[k]) return k;
  return n;
}

// Fills starts with the byte offset of each character plus one final entry for the end, so the
// count is size() - 1 and character k runs from starts[k] to starts[k + 1]. "aéb" gives 0, 1, 3,
// 4. Even an empty or null text leaves one entry.
void charStarts(const char *text, std::vector<size_t> &starts) {
  starts.clear();
  size_t i = 0;
  if (text) {
    // Counting stops at a byte that cannot start a character.
    while (text[i] && charset_utf8_char_bytelength(text + i) > 0) {
      starts.push_back(i);
      i += (size_t)charLength(text + i);
    }
  }
  starts.push_back(i);
}

}  // namespace zel::data::text

namespace {

t_class *g_inletClass = nullptr;
t_class *g_outletClass = nullptr;

using AtomProc = t_atom_long (*)(t_object *, long, t_atom *, long);
using StringProc = t_atom_long (*)(t_object *, const char *);
using ValueProc = void (*)(t_object *, t_object *);

// The class's hook of that name, as the function type its callers use.
template <typename F>
F hookOf(t_object *x, t_symbol *name) {
  if (t_class *c = x ? object_class(x) : nullptr)
    if (t_object *m = class_getmethod_object(c, name))
      if (method f = method_object_getmethod(m)) return reinterpret_cast<F>(reinterpret_cast<void (*)()>(f));
  return nullptr;
}

// The input path's empty text: "emptystring" becomes an object atom of it,
// which renders as nothing. Never written to.
t_string *sharedEmpty() {
  static t_string *const s = string_new("");
  return s;
}

using Plain = value::PlainInputs<stringobj_setatoms, STRINGOBJ_KIND_INT, STRINGOBJ_KIND_FLOAT, STRINGOBJ_KIND_LIST,
                                 STRINGOBJ_KIND_ANYTHING>;

// The string box's "dictionary" and "array", answered as unsupported.
bool refusedInput(long bit, long flags) {
  return (bit == STRINGOBJ_NO_DICTIONARY && (flags & STRINGOBJ_REFUSE_DICTIONARY)) ||
         (bit == STRINGOBJ_NO_ARRAY && (flags & STRINGOBJ_REFUSE_ARRAY));
}

// "dictionary" or "array" naming a registered value: the value, held, to
// the class's hook; nothing without a hook or a value.
void valueToHook(t_object *x, t_symbol *s, long argc, t_atom *argv, t_symbol *space, t_symbol *hook) {
  auto proc = hookOf<ValueProc>(x, hook);
  if (!proc) return;
  t_symbol *name = nullptr;
  if (argc == 1 && argv && argv->a_type == atomtype_sym)
    name = argv->a_w.w_sym;
  else if (s && std::strncmp(s->s_name, "obj:", 4) == 0)
    name = s;
  if (!name) return;
  auto *v = static_cast<t_object *>(object_findregistered(space, name));
  // Holding the value keeps it alive while the hook runs, even if its owner lets go meanwhile. The
  // hold ends right after, so a hook that keeps the value needs one of its own.
  if (!v || object_retain(v) != KERR_NONE) return;
  proc(x, v);
  object_release(v);
}

void stringobj_dictionary(t_object *x, t_symbol *s, long argc, t_atom *argv) {
  valueToHook(x, s, argc, argv, ps_dictionary, ps_dictproc);
}

void stringobj_arrayobj(t_object *x, t_symbol *s, long argc, t_atom *argv) {
  valueToHook(x, s, argc, argv, ps_array, ps_arrayproc);
}

void stringobj_stringobj(t_object *x, t_symbol *s, long argc, t_atom *argv) {
  // One symbol naming a registered string is replaced by the string object, held until the input
  // has been handled. Any other input, also a symbol with no string behind it, is passed on as it
  // came.
  if (s == ps_string && argc == 1 && argv && argv->a_type == atomtype_sym)
    if (t_object *v = stringobj_findregistered_retain(argv->a_w.w_sym)) {
      t_atom a;
      atom_setobj(&a, v);
      stringobj_setatoms(x, nullptr, 1, &a, STRINGOBJ_KIND_STRING);
      stringobj_release(v);
      return;
    }
  stringobj_setatoms(x, nullptr, argc, argv, STRINGOBJ_KIND_STRING);
}

t_string *recordText() { return string_new_lock(""); }

// A record's text registered under a name of its own.
t_string *registeredText(t_symbol **name) {
  *name = symbol_unique();
  t_string *s = recordText();
  if (!s) return nullptr;
  auto *got = (t_object *)object_register(ps_string, *name, reinterpret_cast<t_object *>(s));
  if (!got) freeobject(reinterpret_cast<t_object *>(s));
  return reinterpret_cast<t_string *>(got);
}

void *stringobj_inlet_new_c(t_object *owner, t_atom_long index) { return stringobj_inlet_new(owner, index); }
void *stringobj_outlet_new_c(t_object *owner, t_atom_long index) { return stringobj_outlet_new(owner, index); }

}  // namespace

extern "C" {

void stringobj_support_init(void) {
  // The static initialiser runs once, at first use, so each entry point can call this without
  // regard to order. The lambda must not make a record: stringobj_inlet_new and
  // stringobj_outlet_new call back into this function, and C++ does not allow entering an
  // initialiser again while it runs.
  static const bool inited = [] {
    for (const char *s : {"array", "stringobj_incount", "stringobj_inlets", "stringobj_outcount",
                          "stringobj_outlets", "stringobj_freefn", "atomproc", "dictproc", "arrayproc",
                          "stringproc"})
      gensym(s);
    g_inletClass = value::recordClass("stringobj_inlet", asMethod(stringobj_inlet_new_c),
                                      asMethod(stringobj_inlet_free), sizeof(t_stringobj_inlet));
    g_outletClass = value::recordClass("stringobj_outlet", asMethod(stringobj_outlet_new_c),
                                       asMethod(stringobj_outlet_free), sizeof(t_stringobj_outlet));
    return true;
  }();
  (void)inited;
}

void stringobj_setupclass(t_class *c, long in, long out, long flags) {
  if (!c) return;
  stringobj_support_init();
  // Each row ties a refusal bit to the handler, selector and argument type it governs. The int,
  // float, list and anything rows share one path into stringobj_setatoms and are told apart there
  // by their kind.
  const value::Input inputs[] = {
      {STRINGOBJ_NO_INT, asMethod(Plain::int_), "int", atomtype_long},
      {STRINGOBJ_NO_FLOAT, asMethod(Plain::float_), "float", atomtype_float},
      {STRINGOBJ_NO_LIST, asMethod(Plain::list), "list", atomtype_gimme},
      {STRINGOBJ_NO_ANYTHING, asMethod(Plain::anything), "anything", atomtype_gimme},
      {STRINGOBJ_NO_DICTIONARY, asMethod(stringobj_dictionary), "dictionary", atomtype_gimme},
      {STRINGOBJ_NO_ARRAY, asMethod(stringobj_arrayobj), "array", atomtype_gimme},
      {STRINGOBJ_NO_STRING, asMethod(stringobj_stringobj), "string", atomtype_gimme},
      {STRINGOBJ_NO_INLETINFO, asMethod(stdinletinfo), "inletinfo", atomtype_cant},
  };
  value::setupClass(c, inputs, (long)(sizeof inputs / sizeof inputs[0]), in, out, flags, ps_stringobj_incount,
                    ps_stringobj_outcount, ps_stringobj_freefn, asMethod(stringobj_freeobject), refusedInput,
                    asMethod(stringobj_method_unsupported));
}

void stringobj_setupobject_direct(t_object *x, long in, long out) {
  if (!x) return;
  stringobj_support_init();
  value::storeRecords(x, ps_stringobj_inlets, in, stringobj_inlet_new_c);
  value::storeRecords(x, ps_stringobj_outlets, out, stringobj_outlet_new_c);
  t_systhread_mutex m = nullptr;
  if (!objectMutex(x) && systhread_mutex_new(&m, 0) == 0 && m)
    object_obex_storeflags(x, ps_lock, reinterpret_cast<t_object *>(m), 2);
}

void *stringobj_inlet_new(t_object *owner, t_atom_long index) {
  stringobj_support_init();
  return value::newInletRecord(g_inletClass, owner, index, &t_stringobj_inlet::string, recordText);
}

void stringobj_inlet_free(t_stringobj_inlet *x) { value::freeInletRecord(x, &t_stringobj_inlet::string); }

void *stringobj_outlet_new(t_object *owner, t_atom_long index) {
  stringobj_support_init();
  return value::newOutletRecord(g_outletClass, owner, index, &t_stringobj_outlet::string, registeredText);
}

void stringobj_outlet_free(t_stringobj_outlet *x) {
  if (x->string) object_release(reinterpret_cast<t_object *>(x->string));
  x->string = nullptr;
}

// The lock record is one array: inputs from slot 0, outputs from this slot on. The slot moves up
// when an object has more inlets than the fixed base allows, so the two parts do not overlap.
// Locking and unlocking both compute it, so the inlet count must not change in between.
long stringobj_lockrecord_outbase(t_object *x) {
  return std::max<long>(STRINGOBJ_LOCK_OUTBASE, x ? inletCount(x) : 0);
}

long stringobj_lockrecord_size(t_object *x) {
  return std::max<long>(STRINGOBJ_LOCK_SLOTS, stringobj_lockrecord_outbase(x) + (x ? outletCount(x) : 0));
}

t_zel_err stringobj_lock_direct(t_object *x, t_string **record, long in, long out) {
  if (!x) return KERR_GENERIC;
  return value::lockRecords<TextKind>(
      x, record, stringobj_lockrecord_outbase(x), in, out, inletCount(x), outletCount(x),
      [&](long i) {
        t_stringobj_inlet *r = inletRecord(x, i);
        return r ? r->string : nullptr;
      },
      [&](long i) {
        t_stringobj_outlet *r = outletRecord(x, i);
        return r ? r->string : nullptr;
      });
}

void stringobj_unlock(t_object *x, t_string **record) {
  if (!x) return;
  value::unlockRecords<TextKind>(x, record, stringobj_lockrecord_outbase(x), stringobj_lockrecord_size(x));
}

// The selector, if any, becomes the first atom, so foo 1 2 reaches the atomproc as three atoms. An
// empty message without a selector returns -1 and changes nothing. The atoms are copied because
// "emptystring" is replaced in place and the caller's array must stay as it is.
t_atom_long stringobj_setatoms(t_object *x, t_symbol *s, long count, t_atom *atoms, long kind) {
  if (!x) return -1;
  auto proc = hookOf<AtomProc>(x, ps_atomproc);
  if (!proc) proc = stringobj_atomproc_default;
  t_string *empty = sharedEmpty();
  if (count < 0 || !atoms) count = 0;
  long n = count + (s ? 1 : 0);
  if (n == 0) return -1;
  auto *block = static_cast<t_atom *>(sysmem_newptr(n * (long)sizeof(t_atom)));
  if (!block) return -1;
  long k = 0;
  if (s) atom_setsym(&block[k++], s);
  for (long i = 0; i < count; ++i) block[k++] = atoms[i];
  for (long i = 0; i < n; ++i)
    if (block[i].a_type == atomtype_sym && block[i].a_w.w_sym == ps_emptystring && empty)
      atom_setobj(&block[i], empty);
  proc(x, n, block, kind);
  sysmem_freeptr(block);
  return 0;
}

t_atom_long stringobj_atomproc_default(t_object *x, long count, t_atom *atoms, long) {
  long size = 0;
  char *text = nullptr;
  if (count > 0 && atoms) atom_gettext(count, atoms, &size, &text, 0x182);
  auto proc = hookOf<StringProc>(x, ps_stringproc);
  if (!proc) proc = stringobj_stringproc_default;
  // The buffer is freed as soon as the stringproc returns, so a hook must copy the text it wants
  // to keep. An empty or failed rendering arrives as "", never as null.
  t_atom_long result = proc(x, text && size > 0 ? text : "");
  if (text) sysmem_freeptr(text);
  return result;
}

t_atom_long stringobj_stringproc_default(t_object *x, const char *text) {
  long inlet = (long)proxy_getinlet(x);
  t_stringobj_inlet *r = inletRecord(x, inlet);
  t_systhread_mutex m = objectMutex(x);
  if (m) systhread_mutex_lock(m);
  if (r && r->string) string_replace(r->string, text);
  // Unlocked before the bang, which takes the same mutex through Locked when it runs.
  if (m) systhread_mutex_unlock(m);
  return value::bangAfterInput(x, r != nullptr, inlet);
}

void stringobj_method_unsupported(t_object *x, t_symbol *s, long, t_atom *) {
  object_warn(x, "doesn't understand '%s'", s ? s->s_name : "");
}

void stringobj_freeobject(t_object *x) {
  // The class's own destructor comes first, while the mutex is still there. The mutex is then
  // taken out of the object's storage before it is freed, so no later lookup finds it.
  value::runOwnDestructor(x, ps_stringobj_freefn, asMethod(stringobj_freeobject));
  if (t_systhread_mutex m = objectMutex(x)) {
    object_obex_chuck(x, ps_lock);
    systhread_mutex_free(m);
  }
}

// Returns the position in characters, not bytes, or -1 when nothing matches, the pattern is empty
// or start lies outside the text. "c" in "abcabc" from 3 gives 5.
t_atom_long stringobj_indexof_impl(const char *text, const char *pattern, t_atom_long start) {
  if (!text || !pattern || start < 0) return -1;
  std::vector<size_t> t, p;
  charStarts(text, t);
  charStarts(pattern, p);
  long n = (long)t.size() - 1, m = (long)p.size() - 1;
  if (start >= n || m == 0) return -1;
  for (long pos = (long)start; pos + m <= n; ++pos) {
    bool match = true;
    for (long k = 0; k < m && match; ++k) {
      // Comparing whole characters, length first, keeps a match from beginning inside a multi-byte
      // character.
      size_t tl = t[pos + k + 1] - t[pos + k], pl = p[k + 1] - p[k];
      match = tl == pl && std::memcmp(text + t[pos + k], pattern + p[k], tl) == 0;
    }
    if (match) return pos;
  }
  return -1;
}

void string_internals_init(void) {
  static bool done = false;
  if (done) return;
  // Set before the registrations, so a nested call returns at once.
  done = true;
  registerComposeOperators();
  registerExtractOperators();
  registerQueryOperators();
  registerConvertOperators();
  registerArrayJoin();
}

}  // extern "C"
