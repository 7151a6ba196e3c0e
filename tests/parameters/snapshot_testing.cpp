/*
 * Carries out the shared half of the snapshot tests: two small classes, two service tables and the
 * fixture that ties them together. An owner gives its one number away as a payload and takes it
 * back, while a listener attached to it counts list changes. The controller finds an owner's list
 * by message, performs each edit on it and, for most edits, stores a closure that reverses it. The
 * tables install themselves when constructed and are removed when destroyed, which happens after
 * TearDown has freed the listeners and then the owners.
 */
#include "tests/parameters/snapshot_testing.h"

#include <cstring>

#include "zel/atom_text.h"
#include "zel/host/method.h"
#include "zel/jsonwriter.h"
#include "zel/obex.h"
#include "zel/object_method.h"
#include "zel/object_register.h"
#include "zel/path.h"
#include "zel/sysmem.h"

namespace zel::test {
namespace {

using zel::asMethod;

// Methods answer through a void pointer, so the number is widened to pointer size before the cast.
void *canSnapshot(SnapOwner *x) { return (void *)(t_ptr_int)x->can; }
t_symbol *snapshotName(SnapOwner *x) { return x->name; }

// Fills all four out parameters. The payload is a new dictionary that is handed to the caller and
// not kept here; applyPayload reads the same "value" key back.
void createPayload(SnapOwner *x, t_symbol **type, t_symbol **subtype, t_symbol **origin, t_dictionary **payload) {
  *type = gensym("patcher");
  *subtype = gensym("Undefined");
  *origin = x->name;
  *payload = dictionary_new();
  dictionary_appendfloat(*payload, gensym("value"), x->value);
}

// A payload without "value" leaves the number as it was but still counts as applied, so applies
// tells how often the method ran, not how often the value changed.
void applyPayload(SnapOwner *x, t_dictionary *payload) {
  double v = 0;
  if (dictionary_getfloat(payload, gensym("value"), &v) == KERR_NONE) x->value = v;
  ++x->applies;
  // The flag is not cleared, so a nested restore that got through to this method would ask again;
  // applies makes such a repeat visible.
  if (x->reenter) object_method_typed(x, gensym("restore"), 0, nullptr, nullptr);
}

// Sets only the origin and the type; the first and last out parameters keep what the caller put
// there.
void searchData(SnapOwner *x, t_symbol **, t_symbol **origin, t_symbol **type, t_symbol **) {
  *origin = x->name;
  *type = gensym("patcher");
}

// Symbols are unique for each text, so the pointer comparison picks out this one message; the
// others are dropped uncounted.
void *listenerNotify(SnapListener *x, t_symbol *, t_symbol *msg, void *, void *) {
  if (msg == gensym("snapshotlistchanged")) ++x->changes;
  return nullptr;
}

// Asks the owner for its list by message, so the controller needs nothing but the object it is
// handed.
t_object *listOfOwner(t_object *x) { return static_cast<t_object *>(object_method(x, gensym("snapshotlist"))); }

}  // namespace

t_class *snapOwnerClass() {
  static t_class *c = [] {
    t_class *k = class_new("snapowner", nullptr, nullptr, sizeof(SnapOwner), nullptr, 0);
    // Names the place of the store pointer inside SnapOwner. offsetof keeps this right when fields
    // are moved.
    class_obexoffset_set(k, offsetof(SnapOwner, store));
    class_addmethod(k, asMethod(canSnapshot), "cansnapshot", atomtype_cant, 0);
    class_addmethod(k, asMethod(snapshotName), "snapshotname", atomtype_cant, 0);
    class_addmethod(k, asMethod(createPayload), "createsnapshotpayload", atomtype_cant, 0);
    class_addmethod(k, asMethod(applyPayload), "applysnapshotpayload", atomtype_cant, 0);
    class_addmethod(k, asMethod(searchData), "getsearchdata", atomtype_cant, 0);
    class_register(gensym("nobox"), k);
    return k;
  }();
  return c;
}

// Built once, on first use, like the owner class; "notify" is its single method.
t_class *snapListenerClass() {
  static t_class *c = [] {
    t_class *k = class_new("snaplistener", nullptr, nullptr, sizeof(SnapListener), nullptr, 0);
    class_addmethod(k, asMethod(listenerNotify), "notify", atomtype_cant, 0);
    class_register(gensym("nobox"), k);
    return k;
  }();
  return c;
}

// ---- the recording controller ----

RecordingController::RecordingController() { set_jpatchercontroller_interface(this); }
// Takes the table out again, so that no later call lands in a destroyed object.
RecordingController::~RecordingController() { set_jpatchercontroller_interface(nullptr); }

// Inserts the snapshot at position a, then reads its "ID" from the dictionary for the undo step.
void RecordingController::jpatchercontroller_addsnapshot(t_object *, t_object *x, t_object *d, long a) {
  calls.push_back("add " + std::to_string(a));
  t_object *list = listOfOwner(x);
  object_method(list, gensym("insertcontainer"), d, (void *)(t_ptr_int)a, (void *)0);
  t_symbol *id = nullptr;
  dictionary_getsym(reinterpret_cast<t_dictionary *>(d), gensym("ID"), &id);
  // The position is looked up when the undo runs, not when the snapshot is added. One added at 0
  // stands at 1 after another is put before it, and deleting index 0 would then hit the wrong one.
  // The closure keeps the list pointer, so it may run only while that list exists.
  undo.push_back([list, id] {
    auto at = (t_ptr_int)object_method(list, gensym("getcontainerposition"), id);
    object_method(list, gensym("deletecontainerandfile"), (void *)at);
  });
}

// Records the call and replaces by id, but adds no undo step; undoLast after it therefore reverses
// the edit before.
void RecordingController::jpatchercontroller_replacesnapshot(t_object *, t_object *x, t_symbol *id, t_object *d) {
  calls.push_back("replace");
  t_object *list = listOfOwner(x);
  object_method(list, gensym("replacecontainer"), id, d);
}

void RecordingController::jpatchercontroller_deletesnapshot(t_object *, t_object *x, t_symbol *id, long a) {
  calls.push_back("delete " + std::to_string(a));
  t_object *list = listOfOwner(x);
  auto *c = static_cast<t_dictionary *>(object_method(list, gensym("getcontainerbyid"), id));
  // The copy is taken before the deletion, because afterwards the list has no container left to
  // copy.
  t_dictionary *saved = c ? dictionary_clone(c) : nullptr;
  object_method(list, gensym("deletecontainerandfile"), (void *)(t_ptr_int)a);
  // Puts the copy back at the old index a and then frees it, so the closure is good for one run.
  // undoLast keeps to this by taking it off the vector first.
  undo.push_back([list, saved, a] {
    object_method(list, gensym("insertcontainer"), saved, (void *)(t_ptr_int)a, (void *)1);
    object_free(saved);
  });
}

void RecordingController::jpatchercontroller_movesnapshot(t_object *, t_object *x, t_symbol *id, long index) {
  calls.push_back("move " + std::to_string(index));
  t_object *list = listOfOwner(x);
  // The old position has to be read before the move; afterwards the list would answer with the new
  // one.
  auto from = (t_ptr_int)object_method(list, gensym("getcontainerposition"), id);
  object_method(list, gensym("movecontainer"), id, (void *)(t_ptr_int)index);
  undo.push_back([list, id, from] { object_method(list, gensym("movecontainer"), id, (void *)from); });
}

// Logs old and new name in one entry. The undo finds the container by its id, which works whatever
// the container is called by then.
void RecordingController::jpatchercontroller_namesnapshot(t_object *, t_object *x, t_symbol *id, t_symbol *old,
                                                         t_symbol *name) {
  calls.push_back(std::string("name ") + old->s_name + " " + name->s_name);
  t_object *list = listOfOwner(x);
  object_method(list, gensym("namecontainer"), id, name);
  undo.push_back([list, id, old] { object_method(list, gensym("namecontainer"), id, old); });
}

// ---- the database ----

TableDatabase::TableDatabase() { set_zeldb_interface(this); }
TableDatabase::~TableDatabase() { set_zeldb_interface(nullptr); }

// The query is kept before the answer is looked at, so lastQuery is filled even when the search
// fails. An empty answer gives -1 and leaves result untouched; otherwise the text is read into the
// caller's dictionary.
long TableDatabase::zeldb_search(t_object *query, t_object *result) {
  lastQuery = dictJson(reinterpret_cast<t_dictionary *>(query));
  if (answer.empty()) return -1;
  dictionary_deserializeblob(reinterpret_cast<t_dictionary *>(result), (long)answer.size(), answer.c_str());
  return 0;
}

// ---- the fixture ----

void SnapshotTest::SetUp() {
  // The base fixture is set up first and, in TearDown, taken down last, so its world exists around
  // everything done here.
  ParamTest::SetUp();
  zel::snapshots::set_clock_hook(nullptr);
}

void SnapshotTest::TearDown() {
  // Listeners go before the owners they are attached to.
  for (SnapListener *l : listeners_) object_free(l);
  for (t_object *o : snapOwners_) object_free(o);
  zel::snapshots::set_clock_hook(nullptr);
  ParamTest::TearDown();
}

// Makes an owner and lists it for TearDown, so a test must not free it itself. Fields that are not
// set here keep what object_alloc left in them.
SnapOwner *SnapshotTest::makeSnapOwner(const char *name, long can) {
  auto *o = static_cast<SnapOwner *>(object_alloc(snapOwnerClass()));
  o->name = gensym(name);
  o->can = can;
  snapOwners_.push_back(&o->ob);
  return o;
}

// The 2 is the length of types and has to change with it.
t_object *SnapshotTest::setup(SnapOwner *o, t_dictionary *d, char autosave) {
  t_symbol *types[] = {gensym("patcher"), gensym("list")};
  return snapshotlist_setup(&o->ob, nullptr, nullptr, 2, types, d, autosave);
}

SnapListener *SnapshotTest::listen(SnapOwner *o) {
  auto *l = static_cast<SnapListener *>(object_alloc(snapListenerClass()));
  // The owner gets a fresh unique name before the attach, so that owners with equal snapshot names
  // do not collide here.
  object_register(gensym("snapshot_tests"), symbol_unique(), o);
  object_attach_byptr(l, o);
  listeners_.push_back(l);
  return l;
}

// Returns a dictionary the caller has to free, or null when the text does not parse; the
// half-filled dictionary is freed in that case.
t_dictionary *SnapshotTest::json(const std::string &text) {
  t_dictionary *d = dictionary_new();
  if (dictionary_deserializeblob(d, (long)text.size(), text.c_str()) != KERR_NONE) {
    object_free(d);
    return nullptr;
  }
  return d;
}

std::string SnapshotTest::jsonOf(t_dictionary *d) { return dictJson(d); }

// A null dictionary gives an empty string, so tests can compare without checking first.
std::string dictJson(t_dictionary *d) {
  if (!d) return "";
  t_jsonwriter *w = jsonwriter_new();
  // Tests search the output for pieces such as "autosave" : 0, spaces included, so another format
  // could break them.
  object_attr_setlong(w, gensym("format"), 0);
  jsonwriter_writedictionary(w, d);
  t_handle h = nullptr;
  jsonwriter_getoutput(w, &h);
  // Handle and content are both checked before use, and the text is copied while the writer still
  // exists.
  std::string s = h && *h ? *h : "";
  object_free(w);
  return s;
}

std::vector<std::string> SnapshotTest::keysOf(t_dictionary *d) {
  long n = 0;
  t_symbol **keys = nullptr;
  std::vector<std::string> out;
  if (dictionary_getkeys_ordered(d, &n, &keys) != KERR_NONE) return out;
  // The names are copied into strings first, since the key array is given back right after. A
  // failed look-up returns an empty vector.
  for (long i = 0; i < n; ++i) out.push_back(keys[i]->s_name);
  dictionary_freekeys(d, n, keys);
  return out;
}

// Splits at the first space: "snapshot 1 foo" becomes the message "snapshot" with the atoms 1 and
// foo. A message without a space is sent with no atoms.
void SnapshotTest::send(SnapOwner *o, const std::string &message) {
  long ac = 0;
  t_atom *av = nullptr;
  std::string rest;
  std::string head = message;
  size_t space = message.find(' ');
  if (space != std::string::npos) {
    head = message.substr(0, space);
    rest = message.substr(space + 1);
  }
  if (!rest.empty()) atom_setparse(&ac, &av, rest.c_str());
  object_method_typed(o, gensym(head.c_str()), ac, av, nullptr);
  // av is still null when there was nothing to parse.
  if (av) sysmem_freeptr(av);
}

long SnapshotTest::count(SnapOwner *o) { return (long)(t_ptr_int)object_method(o, gensym("getnumsnapshots")); }
t_atom_long SnapshotTest::current(SnapOwner *o) {
  return (t_atom_long)(t_ptr_int)object_method(o, gensym("getcurrentsnapshot"));
}
// A missing name comes out as "(none)", so a comparison shows it as text instead of reading
// through null.
std::string SnapshotTest::nameAt(SnapOwner *o, long i) {
  auto *s = static_cast<t_symbol *>(object_method(o, gensym("getsnapshotname"), (void *)(t_ptr_int)i));
  return s ? s->s_name : "(none)";
}

// Answers 0 for a folder that cannot be resolved.
short SnapshotTest::pathOf(const std::string &folder) {
  short p = 0;
  char name[MAX_FILENAME_CHARS] = "";
  if (path_frompathname(folder.c_str(), &p, name) != 0) return 0;
  return p;
}

std::string SnapshotTest::snapshotFolder() { return zel::snapshots::snapshot_snapshotfolder()->s_name; }

// Ends each line with a newline, which keeps neighbouring messages apart when a test searches the
// text.
std::string SnapshotTest::consoleText(const std::vector<ConsoleLine> &lines) {
  std::string s;
  for (const auto &l : lines) s += l.text + "\n";
  return s;
}

}  // namespace zel::test
