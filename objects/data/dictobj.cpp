// The "dict" box: one dictionary registered under the box's name in the
// "dictionary" space, shared by every box and wrapper of that name. This
// file holds creation, the name, the instance table that tells every object
// of a name about a change, and the key-path walk. Invariant: dict is the
// dictionary registered under name, and the object holds one reference.

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <unordered_map>
#include <vector>

#include "objects/data/dictobj_internal.h"
#include "zel/host/symbols.h"

using namespace zel::data;

namespace {

// Null until setDictClass has run; before that dictobj_new returns null for a box.
t_class *g_dictClass = nullptr;

// name -> the objects using it.
struct Instances {
  // Guards byName. The vectors hold plain pointers without references, so an object has to take
  // itself out before it goes away, as dictobj_free does.
  std::mutex lock;
  std::unordered_map<t_symbol *, std::vector<t_dictobj *>> byName;
};
Instances &instances() {
  // Allocated once and not deleted, so objects freed during program exit can still unregister.
  static Instances *table = new Instances;
  return *table;
}

// Moves x from one name to another under a single lock, so no other thread sees it half moved. A
// null from means a first name, a null to means x is going away.
void registerName(t_dictobj *x, t_symbol *from, t_symbol *to) {
  Instances &t = instances();
  std::lock_guard<std::mutex> hold(t.lock);
  if (from) {
    auto it = t.byName.find(from);
    if (it != t.byName.end()) {
      auto &v = it->second;
      v.erase(std::remove(v.begin(), v.end(), x), v.end());
      // Drops the entry with its last object, so unique names do not pile up in the table.
      if (v.empty()) t.byName.erase(it);
    }
  }
  if (to) t.byName[to].push_back(x);
}

// Returns a copy so that the lock is free while callers send notifications; a listener that
// renames an object would otherwise wait on a mutex its own thread holds.
std::vector<t_dictobj *> objectsNamed(t_symbol *name) {
  Instances &t = instances();
  std::lock_guard<std::mutex> hold(t.lock);
  auto it = t.byName.find(name);
  return it == t.byName.end() ? std::vector<t_dictobj *>() : it->second;
}

// Kept per thread: silencing path errors on one thread leaves the messages of others alone.
thread_local bool t_quiet = false;

// ---- creation

// While a saved box is made, "#D" is bound to its dictionary.
t_dictionary *savedBox() {
  // The symbol may be bound to nothing or to another kind of object; either way the box counts as
  // not saved.
  t_object *d = ps_pound_D->s_thing;
  return isDictionaryValue(d) ? reinterpret_cast<t_dictionary *>(d) : nullptr;
}

bool insideLoadOrMenu() {
  // Walks outward through the enclosing contexts, because the load or menu action may lie several
  // levels up.
  for (t_eventcontext *c = eventcontext_get(); c; c = c->ec_previous) {
    if (c->ec_class == EVENTCONTEXT_CLASS_LOADING) return true;
    if (c->ec_class == EVENTCONTEXT_CLASS_UI && c->ec_code == 256) return true;
  }
  return false;
}

// A box read from a patcher that is still loading (or has no view) keeps
// its saved output form, 1 when it saved none; any other box starts at 0.
char initialLegacy(t_dictionary *saved) {
  if (!saved) return 0;
  t_object *patcher = nullptr;
  // Without an entry patcher stays null, which counts as having no view, so the saved form is
  // kept.
  dictionary_getobject(saved, ps_pound_P, &patcher);
  t_object *top = patcher ? jpatcher_gettoppatcher(patcher) : nullptr;
  bool noView = !top || !jpatcher_get_firstview(top);
  if (!noView && !insideLoadOrMenu()) return 0;
  t_object *attrs = nullptr;
  t_atom_long legacy = 1;
  if (dictionary_getdictionary(saved, ps_saved_object_attributes, &attrs) == KERR_NONE && attrs &&
      dictionary_hasentry(reinterpret_cast<t_dictionary *>(attrs), ps_legacy))
    dictionary_getlong(reinterpret_cast<t_dictionary *>(attrs), ps_legacy, &legacy);
  // Reduces the saved number to a flag: 0 stays 0, and 3 becomes 1.
  return legacy ? 1 : 0;
}

// What the arguments before the first attribute say. A null name leads to a unique one;
// fromDictionary keeps the saved data from being copied over the dictionary that was passed in.
struct Leading {
  t_symbol *name = nullptr;
  t_symbol *file = nullptr;
  bool fromDictionary = false;
};

t_symbol *leadingText(const t_atom *a) {
  if (a->a_type == atomtype_sym) return a->a_w.w_sym;
  if (isTextValue(objectOf(a))) return gensym(textOf(a));
  // Numbers and other objects give no text, so a box created with 5 gets a unique name.
  return nullptr;
}

Leading readLeading(long leading, t_atom *argv) {
  Leading l;
  // Also covers a null argv, for which dictobj_new sets the count to 0.
  if (leading < 1) return l;
  if (t_object *d = objectOf(argv); isDictionaryValue(d)) {
    l.fromDictionary = true;
    // The box joins the dictionary under its registered name; a second argument is not read as a
    // file in this case.
    l.name = dictobj_namefromptr(d);
    return l;
  }
  l.name = leadingText(argv);
  if (leading >= 2) l.file = leadingText(argv + 1);
  return l;
}

void setName(t_dictobj *x, t_symbol *name) {
  t_atom a;
  // The empty symbol makes dictobj_setname choose a unique name.
  atom_setsym(&a, name ? name : ps_);
  dictobj_setname(&x->ob, nullptr, 1, &a);
}

void makeOutlets(t_dictobj *x) {
  x->fileOutlet = outlet_new(x, nullptr);
  x->namesOutlet = outlet_new(x, nullptr);
  x->keysOutlet = outlet_new(x, nullptr);
  x->valueOutlet = outlet_new(x, nullptr);
  x->dictOutlet = outlet_new(x, "dictionary");
  x->proxy = proxy_new(x, 1, &x->inletnum);
}

// ---- key paths

// A part "name[n]" with a non-negative decimal n.
bool hasIndexPart(const std::string &part) {
  size_t open = part.find('[');
  // The shortest part that passes is "[0]"; "a[1]" passes, while "a[-1]" fails the sign test
  // below.
  if (part.size() < 3 || part.back() != ']' || open == std::string::npos) return false;
  long n = -1;
  return std::sscanf(part.c_str() + open + 1, "%ld", &n) == 1 && n >= 0;
}

// Text beyond 2047 characters is dropped. "a::b::c" gives three parts and "a::" gives "a" and an
// empty part, so the result holds at least one part.
std::vector<std::string> splitPath(const std::string &text) {
  std::vector<std::string> parts;
  std::string copy = text.substr(0, 2047);
  size_t from = 0;
  for (size_t at = copy.find("::"); at != std::string::npos; at = copy.find("::", from)) {
    parts.push_back(copy.substr(from, at - from));
    from = at + 2;
  }
  parts.push_back(copy.substr(from));
  return parts;
}

// One container part: the dictionary it leads to (or stays at); null after
// the error.
t_dictionary *enterPart(t_object *x, t_dictionary *current, const std::string &part, bool create) {
  t_symbol *s = gensym(part.c_str());
  t_object *sub = nullptr;
  // The whole part is tried as a plain key first, brackets included, before an index is
  // considered.
  if (dictionary_getdictionary(current, s, &sub) == KERR_NONE && isDictionaryValue(sub))
    return reinterpret_cast<t_dictionary *>(sub);
  if (hasIndexPart(part)) {
    long n = 0;
    t_atom *av = nullptr;
    if (dictionary_get_ex(current, s, &n, &av, nullptr) == KERR_NONE) {
      t_object *o = n == 1 ? objectOf(av) : nullptr;
      // An indexed part that yields one dictionary leads into it; one that yields something else
      // keeps the walk at the current dictionary.
      return isDictionaryValue(o) ? reinterpret_cast<t_dictionary *>(o) : current;
    }
  }
  if (create) {
    t_dictionary *fresh = dictionary_new();
    // Once appended, the new dictionary belongs to current; if that fails it is still ours and is
    // freed below.
    if (fresh && dictionary_appenddictionary(current, s, reinterpret_cast<t_object *>(fresh)) == KERR_NONE)
      return fresh;
    if (fresh) freeobject(reinterpret_cast<t_object *>(fresh));
    return nullptr;
  }
  if (!threadQuiet()) object_error(x, "no dictionary named %s, cannot access values", part.c_str());
  return nullptr;
}

// A final "[n]" cut off the key. An index that does not read (or is
// negative) leaves the key whole, as the kernel's own path reads do, so that
// "set" never writes to a key that "get" would not read.
void cutIndex(std::string *key, long *index) {
  // The length test comes first because back() may not be called on an empty string.
  if (key->size() < 3 || key->back() != ']') return;
  size_t open = key->find('[');
  if (open == std::string::npos) return;
  // For "items[2]" open is 5 and the size 8, so one character, "2", is taken; the key ends as
  // "items" and index as 2.
  std::string inside = key->substr(open + 1, key->size() - open - 2);
  int n = -1, used = 0;
  // %n gives the number of characters read, so "a[2x]" stays whole. So does "a[1][2]", whose
  // inside is "1][2". %i also takes hexadecimal: "a[0x10]" gives 16. When the key stays whole,
  // index is not written, so the caller must preset it.
  if (std::sscanf(inside.c_str(), "%i%n", &n, &used) != 1 || (size_t)used != inside.size() || n < 0) return;
  *index = n;
  key->resize(open);
}

}  // namespace

namespace zel::data {

bool isDictObject(t_object *o) { return isClass(o, ps_dict) || isClass(o, ps_dictwrap); }
bool isWrapper(const t_dictobj *x) { return isClass(const_cast<t_object *>(&x->ob), ps_dictwrap); }

bool threadQuiet() { return t_quiet; }
// Saves the previous state, so scopes can nest; each must end on the thread that began it.
QuietScope::QuietScope(bool quiet) : saved_(t_quiet) { t_quiet = quiet; }
QuietScope::~QuietScope() { t_quiet = saved_; }

// A long 5 gives "5"; a float gives false. out is written only on success.
bool keyText(const t_atom *a, std::string *out) {
  if (!a) return false;
  if (a->a_type == atomtype_long) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%lld", (long long)a->a_w.w_long);
    *out = buf;
    return true;
  }
  const char *t = a->a_type == atomtype_sym || isTextValue(objectOf(a)) ? textOf(a) : nullptr;
  if (!t) return false;
  *out = t;
  return true;
}

}  // namespace zel::data

extern "C" {

// For "a::b[1]" the target is the dictionary under "a", the key "b" and the index 1. On -1 no
// output is written, but with create set, dictionaries made for earlier parts remain.
long dictobj_key_parse(t_object *x, t_dictionary *d, t_atom *key, long create, t_dictionary **target,
                       t_symbol **targetkey, long *index) {
  std::string text;
  if (!d || !keyText(key, &text)) return -1;
  t_dictionary *current = d;
  std::string last = text;
  // A key without "::" skips splitPath and its length limit.
  if (text.find("::") != std::string::npos) {
    std::vector<std::string> parts = splitPath(text);
    for (size_t i = 0; i + 1 < parts.size(); ++i)
      if (!(current = enterPart(x, current, parts[i], create != 0))) return -1;
    last = parts.back();
  }
  // A caller that passes no index gets the final key with its brackets.
  if (index) cutIndex(&last, index);
  if (target) *target = current;
  if (targetkey) *targetkey = gensym(last.c_str());
  return 0;
}

void dictobj_notify_modified(t_object *ob, t_symbol *name) {
  if (!ob || !name || name == ps_) return;
  // The flag of the object that made the change decides whether the patchers of all objects of
  // that name are marked dirty.
  bool embed = isDictObject(ob) && asDict(ob)->embed;
  for (t_dictobj *other : objectsNamed(name)) {
    object_notify(other, ps_modified, nullptr);
    if (!embed) continue;
    t_object *patcher = nullptr;
    if (object_obex_lookup(other, ps_pound_P, &patcher) == KERR_NONE && patcher)
      object_attr_setlong(patcher, ps_dirty, 1);
  }
}

void dictobj_modify(t_object *ob, t_dictionary *d) {
  if (!isDictObject(ob)) return;
  t_dictobj *x = asDict(ob);
  // d may be a nested dictionary: its listeners hear first, then those of the top dictionary, then
  // the objects sharing the name. The test below avoids telling one dictionary twice.
  t_dictionary *changed = d ? d : x->dict;
  if (changed) object_notify(changed, ps_modified, nullptr);
  if (x->dict && x->dict != changed) object_notify(x->dict, ps_modified, nullptr);
  dictobj_notify_modified(ob, x->name);
}

t_zel_err dictobj_setname(t_object *ob, void *, long argc, t_atom *argv) {
  t_dictobj *x = asDict(ob);
  t_symbol *name = argc > 0 && argv && argv->a_type == atomtype_sym ? argv->a_w.w_sym : nullptr;
  if (!name || name == ps_) name = symbol_unique();
  // Nothing to do, and no reference is taken that would need a release.
  if (name == x->name) return KERR_NONE;
  t_object *found = dictobj_findregistered_retain(name);
  if (!found) {
    t_dictionary *fresh = dictionary_new();
    // Failures return before x is touched, so it keeps its old name and dictionary.
    if (!fresh) return KERR_OUTOFMEM;
    found = dictobj_register(reinterpret_cast<t_object *>(fresh), &name);
    if (!found) return KERR_GENERIC;
  }
  t_dictionary *old = x->dict;
  t_symbol *oldName = x->name;
  x->dict = reinterpret_cast<t_dictionary *>(found);
  x->name = name;
  registerName(x, oldName, name);
  // Released last, when x already points at the new dictionary.
  if (old) dictobj_release(reinterpret_cast<t_object *>(old));
  return KERR_NONE;
}

void *dictobj_new(t_symbol *classname, long argc, t_atom *argv) {
  if (argc < 0 || !argv) argc = 0;
  bool wrapper = classname == ps_dictwrap;
  t_class *c = wrapper ? dictwrapClass() : g_dictClass;
  if (!c) return nullptr;
  long leading = attr_args_offset(argc, argv);
  t_dictionary *saved = savedBox();
  auto *x = static_cast<t_dictobj *>(object_alloc(c));
  if (!x) return nullptr;
  if (!wrapper) makeOutlets(x);
  dictobj_fileinit(x);
  x->legacy = initialLegacy(saved);
  Leading l = readLeading(leading, argv);
  attr_args_process(x, argc, argv);
  // Runs after the attributes, so a name set by one of them wins over the leading argument.
  if (!x->name) setName(x, l.name);
  if (!x->dict) {
    freeobject(&x->ob);
    return nullptr;
  }
  // Only when no attributes follow: for the arguments "n a 1", the two atoms after the name are
  // parsed as content.
  if (wrapper && leading == argc && leading >= 2) dictParse(x, argc - 1, argv + 1);
  t_object *data = nullptr;
  if (!l.fromDictionary && saved && dictionary_getdictionary(saved, ps_data, &data) == KERR_NONE &&
      isDictionaryValue(data))
    dictionary_clone_to_existing(reinterpret_cast<t_dictionary *>(data), x->dict);
  // Read after the saved data has been copied in, so the file acts on top of it.
  if (l.file && !wrapper) dictobj_readnamed(x, l.file);
  return x;
}

void dictobj_free(t_object *ob) {
  t_dictobj *x = asDict(ob);
  dictobj_filefree(x);
  // From here on a change to the name no longer looks up this object.
  registerName(x, x->name, nullptr);
  if (x->textCache) freeobject(reinterpret_cast<t_object *>(x->textCache));
  x->textCache = nullptr;
  if (x->proxy) freeobject(static_cast<t_object *>(x->proxy));
  x->proxy = nullptr;
  if (x->dict) dictobj_release(reinterpret_cast<t_object *>(x->dict));
  x->dict = nullptr;
  // Cleared first: the editor tells its owner it closed while it is freed.
  if (t_object *editor = x->editor) {
    x->editor = nullptr;
    freeobject(editor);
  }
}

}  // extern "C"

namespace zel::data {

t_class *dictClass() { return g_dictClass; }
void setDictClass(t_class *c) { g_dictClass = c; }

}  // namespace zel::data
