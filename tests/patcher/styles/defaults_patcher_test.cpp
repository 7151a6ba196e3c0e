// Object defaults as a user meets them: boxes in patchers follow a changed
// default, a patcher's own defaults shadow the global ones, saved sets are
// written to and read from "default-settings", and the inspector's hooks.

#include <cstddef>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "kernel/core/interface_defaults.h"
#include "kernel/core/interfaces.h"
#include "patcher/styles/defaults_internal.h"
#include "tests/patcher/styles/style_testing.h"
#include "tests/support/temp_folder.h"
#include "zel/atomarray.h"
#include "zel/defaults.h"
#include "zel/dictionary_access.h"
#include "zel/geometry.h"
#include "zel/obex.h"
#include "zel/path.h"

namespace zel::test {
namespace {

// "defbox": a box whose "size" has the user default "defbox_size" (12).
struct DefBox {
  // The box has to stay the first member: the object pointer from object_alloc is cast to DefBox,
  // and box functions get the address of the header at its start.
  zel::patcher::Box box;
  t_atom_long size;
};

// The static local runs the setup once per process, so repeated calls return the same class and do
// not register it again.
t_class *defClass() {
  static t_class *c = [] {
    auto make = +[](t_symbol *s, long argc, t_atom *argv) -> void * {
      auto *x = static_cast<DefBox *>(object_alloc(class_findbyname(gensym("box"), s)));
      if (jbox_new(&x->box.ob, 0, argc, argv) != KERR_NONE) {
        // A failed jbox_new leaves an allocated object behind, which is released here before null
        // is returned.
        freeobject(&x->box.ob);
        return nullptr;
      }
      x->box.object = &x->box.ob;
      // This equals the built-in default declared below, so an untouched box counts as holding the
      // default and follows a change of it.
      x->size = 12;
      // The box is declared ready last, once its object pointer and size are filled in.
      jbox_ready(&x->box.ob);
      return x;
    };
    t_class *k = class_new("defbox", zel::asMethod(make), zel::asMethod(+[](DefBox *x) { jbox_free(&x->box.ob); }),
                           sizeof(DefBox), nullptr, atomtype_gimme, 0);
    jbox_initclass(k, 0);
    class_addattr(k, attr_offset_new("size", gensym("long"), 0, nullptr, nullptr, offsetof(DefBox, size)));
    // The built-in value is given as text. Class name and attribute name together form the key, so
    // "size" of "defbox" is reached as "defbox_size" on the defaults object.
    class_attr_addattr_parse(k, "size", "defaultname", gensym("long"), 0, "12");
    class_attr_addattr_parse(k, "size", "label", gensym("symbol"), 0, "Size");
    class_register(gensym("box"), k);
    defaults_register(k, class_attr_get(k, gensym("size")));
    return k;
  }();
  return c;
}

// Answers the text dialog with a chosen text, noting what it was asked.
class Dialogs : public zel::DefaultZelpatcherInterface {
 public:
  // The interface in force is read in the initializer list, before the body installs this one.
  // Swapping the two would make the object restore itself. Nested instances must end in reverse
  // order, which scoped variables ensure.
  Dialogs() : previous_(zel::zelpatcher_get_interface()) { zelpatcher_set_interface(this); }
  ~Dialogs() { zelpatcher_set_interface(previous_); }
  long jdialog_showtext(const char *prompt, const char *deftext, long, char **text) override {
    asked.push_back(std::string(prompt) + "|" + deftext);
    // An empty answer plays the cancelled dialog: it returns 0 and leaves the text pointer
    // untouched, though the question is still recorded.
    if (answer.empty()) return 0;
    *text = static_cast<char *>(sysmem_newptr((t_ptr_size)answer.size() + 1));
    // The copy includes the terminating zero, so "myset" takes 5 + 1 = 6 bytes. It lives in kernel
    // memory, apart from the answer string, which the tests change between calls.
    std::memcpy(*text, answer.c_str(), answer.size() + 1);
    return 1;
  }
  std::string answer;
  std::vector<std::string> asked;

 private:
  zelpatcher_interface *previous_;
};

class DefaultsInPatchers : public StyleTest {
 protected:
  // The class must be registered before its default can be set by name. The defaults object is
  // shared by the whole process, so the value is put back to 12 here and again in TearDown, and no
  // test inherits another's change.
  void SetUp() override {
    StyleTest::SetUp();
    defClass();
    defs_ = defaults_getinstance();
    object_attr_setlong(defs_, gensym("defbox_size"), 12);
  }
  void TearDown() override {
    object_attr_setlong(defs_, gensym("defbox_size"), 12);
    zel::styles::setSkinFolder(0);
    StyleTest::TearDown();
  }
  // The size is set after creation, so a test decides whether the box holds the current default,
  // whatever value it started from.
  t_object *defbox(t_object *p, t_atom_long size) {
    t_object *b = boxOf(defClass()->name, p, "{}");
    object_attr_setlong(b, gensym("size"), size);
    return b;
  }
  static t_atom_long size(t_object *b) { return object_attr_getlong(b, gensym("size")); }
  // A path that cannot be resolved gives 0, the same value TearDown uses to reset the skin folder.
  static short folderId(const std::string &text) {
    short path = 0;
    char name[MAX_FILENAME_CHARS] = "";
    return path_frompathname(text.c_str(), &path, name) == 0 ? path : 0;
  }
  static std::string read(const std::string &file) {
    std::ifstream in(file);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }
  t_object *defs_ = nullptr;
};

TEST_F(DefaultsInPatchers, BoxesHoldingTheOldDefaultFollowAChange) {
  t_object *p = empty();
  // Whether a box follows depends on the value it holds: 12 equals the old default and becomes 20,
  // while 7 differs and is left alone.
  t_object *holding = defbox(p, 12), *other = defbox(p, 7);
  t_object *sub = empty();
  // This box sits in a second, separate patcher, which shows that a change reaches beyond the
  // first one.
  t_object *elsewhere = defbox(sub, 12);
  object_attr_setlong(defs_, gensym("defbox_size"), 20);
  EXPECT_EQ(size(holding), 20);
  EXPECT_EQ(size(other), 7);
  EXPECT_EQ(size(elsewhere), 20);
  // One transaction: 20 to 30 to 40 is one change from 20 to 40.
  defaults_update_transaction_begin(defs_);
  object_attr_setlong(defs_, gensym("defbox_size"), 30);
  // Nothing moves while the transaction is open. If the box were compared with the latest step
  // instead, its 20 would not match 30 and it would miss the change to 40.
  EXPECT_EQ(size(holding), 20);
  object_attr_setlong(defs_, gensym("defbox_size"), 40);
  defaults_update_transaction_end(defs_);
  EXPECT_EQ(size(holding), 40);
  EXPECT_EQ(size(other), 7);
  // Every default back to the built-in value; boxes holding 40 follow.
  object_method(defs_, gensym("defaultdefaults"), 0, nullptr);
  EXPECT_EQ(object_attr_getlong(defs_, gensym("defbox_size")), 12);
  EXPECT_EQ(size(holding), 12);
  EXPECT_EQ(size(elsewhere), 12);
  EXPECT_EQ(size(other), 7);
}

TEST_F(DefaultsInPatchers, APatchersOwnDefaultShadowsTheGlobalOne) {
  t_object *p = empty();
  t_object *own = defaults_new();
  object_method(own, gensym("initnameddefault"), gensym("defbox"), gensym("size"));
  // A plain store hands the object over to the patcher, so the test must not free it as well.
  object_obex_store(p, gensym("defaults"), own);
  t_object *shadowed = defbox(p, 12);
  t_object *q = empty();
  t_object *follows = defbox(q, 12);
  object_attr_setlong(defs_, gensym("defbox_size"), 20);
  // The box holds 12, which was the global default until now, and would have followed to 20 had
  // its patcher no entry of its own for this attribute.
  EXPECT_EQ(size(shadowed), 12);
  EXPECT_EQ(size(follows), 20);
  // A transaction of the global object is ignored there too.
  defaults_update_transaction_begin(defs_);
  object_attr_setlong(defs_, gensym("defbox_size"), 25);
  // The end of a transaction reaches boxes by another route than a single change, so the shadowing
  // has to be checked for both.
  defaults_update_transaction_end(defs_);
  EXPECT_EQ(size(shadowed), 12);
  EXPECT_EQ(size(follows), 25);
}

TEST_F(DefaultsInPatchers, NewBoxesOfAPatcherWithItsOwnDefaultsStartFromThem) {
  t_object *p = empty();
  // Without defaults of its own the patcher has no overriding prototype and answers null, which
  // the helper below has to allow for.
  EXPECT_EQ(object_method(p, gensym("getoverriddenprototype"), defClass()), nullptr);
  t_object *own = defaults_new();
  object_method(own, gensym("initnameddefault"), gensym("defbox"), gensym("size"));
  object_attr_setlong(own, gensym("defbox_size"), 33);
  object_obex_store(p, gensym("defaults"), own);
  auto proto = [&] {
    auto *d = static_cast<t_dictionary *>(object_method(p, gensym("getoverriddenprototype"), defClass()));
    // The -1 stays when there is no dictionary or no "size" in it, so neither case can be mistaken
    // for a real default. The prototype is asked for anew on each call, as the patcher may have
    // replaced it.
    t_atom_long v = -1;
    if (d) dictionary_getlong(d, gensym("size"), &v);
    return v;
  };
  EXPECT_EQ(proto(), 33);
  // The patcher hears its own defaults change and forgets what it kept.
  object_attach_byptr(p, own);
  // The patcher has already built a prototype holding 33. The attachment above lets this change
  // reach it; without that, the kept 33 could be returned again.
  object_attr_setlong(own, gensym("defbox_size"), 40);
  EXPECT_EQ(proto(), 40);
  // The attachment made by the test is undone by the test, while the stored defaults object stays
  // with the patcher.
  object_detach_byptr(p, own);
  // The global default stays as it was.
  EXPECT_EQ(object_attr_getlong(defs_, gensym("defbox_size")), 12);
}

TEST_F(DefaultsInPatchers, SaveskinAsksForANameAndWritesTheSet) {
  TempFolder folder;
  // Saving is directed into the temporary folder before anything is written, so the test does not
  // touch a real settings folder.
  zel::styles::setSkinFolder(folderId(folder.path()));
  Dialogs dialogs;
  dialogs.answer = "myset";
  object_attr_setlong(defs_, gensym("defbox_size"), 17);
  object_method(defs_, gensym("saveskin"));
  // Each entry joins prompt and suggested text with a bar. Comparing the whole vector also proves
  // that the dialog came up exactly once.
  EXPECT_EQ(dialogs.asked, (std::vector<std::string>{"Settings Filename|untitled"}));
  const std::string file = folder.path() + "/myset.zeldefaults";
  ASSERT_TRUE(std::filesystem::exists(file));
  t_dictionary *d = dictFrom(read(file));
  ASSERT_NE(d, nullptr);
  // The inner dictionary still belongs to the outer one, so the single free of the outer one below
  // covers both.
  t_object *inner = nullptr;
  ASSERT_EQ(dictionary_getdictionary(d, gensym("defaults"), &inner), KERR_NONE);
  t_atom_long v = 0;
  EXPECT_EQ(dictionary_getlong(reinterpret_cast<t_dictionary *>(inner), gensym("defbox_size"), &v), KERR_NONE);
  EXPECT_EQ(v, 17);
  freeobject(reinterpret_cast<t_object *>(d));
  // Nothing is written beside it, and a cancelled dialog writes nothing.
  dialogs.answer.clear();
  object_method(defs_, gensym("saveskin"));
  // The folder still holds one entry after two saves, the first named and the second cancelled.
  // Counting entries rather than looking for a name also catches leftover temporary files.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder.path()), {}), 1);
}

TEST_F(DefaultsInPatchers, LoadskinChangesTheDefaultsAndSkipsObsoleteKeys) {
  TempFolder folder;
  zel::styles::setSkinFolder(folderId(folder.path()));
  folder.write("big.zeldefaults", R"({"defaults":{"defbox_size":44,"fallback_fontname":"Old"}})");
  t_object *p = empty();
  // The box starts at the old default of 12, so loading the set has to announce the change to
  // boxes and not merely store 44.
  t_object *b = defbox(p, 12);
  object_method(defs_, gensym("loadskin"), gensym("big"));
  EXPECT_EQ(object_attr_getlong(defs_, gensym("defbox_size")), 44);
  EXPECT_EQ(size(b), 44);
  // The obsolete key in the file must not turn into an attribute of the defaults object.
  EXPECT_EQ(object_attr_get(defs_, gensym("fallback_fontname")), nullptr);
  // A missing set changes nothing.
  object_method(defs_, gensym("loadskin"), gensym("missing"));
  EXPECT_EQ(object_attr_getlong(defs_, gensym("defbox_size")), 44);
}

TEST_F(DefaultsInPatchers, SetNamesThatLeaveTheFolderAreRefused) {
  TempFolder root;
  std::filesystem::create_directory(root.path() + "/default-settings");
  zel::styles::setSkinFolder(folderId(root.path() + "/default-settings"));
  // The file really exists one level above the settings folder. The load therefore fails because
  // of its name, not because there is nothing to read, and a load that got through would show as
  // 99.
  root.write("outside.zeldefaults", R"({"defaults":{"defbox_size":99}})");
  object_method(defs_, gensym("loadskin"), gensym("../outside"));
  EXPECT_EQ(object_attr_getlong(defs_, gensym("defbox_size")), 12);
  Dialogs dialogs;
  // The names cover a step upwards and both kinds of separator, so the backslash has to be refused
  // on every platform.
  for (const char *name : {"../escape", "a/b", "a\\b"}) {
    dialogs.answer = name;
    object_method(defs_, gensym("saveskin"));
  }
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(root.path() + "/default-settings"), {}), 0);
  EXPECT_FALSE(std::filesystem::exists(root.path() + "/escape.zeldefaults"));
  long refusals = 0;
  for (const ConsoleLine &l : console_.take()) refusals += l.text.find("is not a settings name") != std::string::npos;
  // One refused load and three refused saves make 4 messages. The count also shows that each
  // refusal is reported and not passed over silently.
  EXPECT_EQ(refusals, 4);
}

// An object with the inspector's "name_width".
struct Inspector {
  // The object header must come first, because the kernel treats a pointer to this struct as a
  // pointer to an object.
  t_object ob;
  t_atom_long name_width;
};

TEST_F(DefaultsInPatchers, TheInspectorHooks) {
  EXPECT_EQ(static_cast<t_symbol *>(object_method(defs_, gensym("inspector_title"))), gensym("Object Defaults"));
  t_jrgba c{};
  object_method(defs_, gensym("inspector_color"), &c);
  // The doubles are compared exactly, which holds as long as the hook uses the same literals. A
  // color computed on the way could differ in its last bits and fail here.
  EXPECT_EQ(std::vector<double>({c.red, c.green, c.blue, c.alpha}), std::vector<double>({0.9, 0.9, 0.9, 1.0}));
  t_rect r{};
  object_method(defs_, gensym("inspector_rect"), &r);
  EXPECT_EQ(r.width, 500);
  EXPECT_EQ(r.height, 400);
  EXPECT_EQ(static_cast<t_symbol *>(object_method(defs_, gensym("inspector_toolbarid"))), gensym("defaultswindow"));
  static t_class *k = [] {
    t_class *made = class_new("definspector", nullptr, nullptr, sizeof(Inspector), nullptr, 0);
    class_addattr(made, attr_offset_new("name_width", gensym("long"), 0, nullptr, nullptr,
                                        offsetof(Inspector, name_width)));
    class_register(gensym("nobox"), made);
    return made;
  }();
  auto *inspector = static_cast<Inspector *>(object_alloc(k));
  object_method(defs_, gensym("inspector_customize"), inspector);
  EXPECT_EQ(inspector->name_width, 240);
  freeobject(&inspector->ob);
}

TEST_F(DefaultsInPatchers, AKeyedValueComesFromTheParentThenFromEvery) {
  t_object *top = make(doc(PatcherTest::box("newobj", "testsub", "obj-1")));
  ASSERT_NE(top, nullptr);
  auto *sub = static_cast<t_object *>(object_method(objectOf(top, "obj-1"), gensym("subpatcher"), 0, nullptr));
  ASSERT_NE(sub, nullptr);
  // The look-up climbs through the parent link, so the rest of the test means nothing unless this
  // link is in place.
  ASSERT_EQ(jpatcher_get_parentpatcher(sub), top);
  t_symbol *key = gensym("defaults_chain_key");
  t_atom v;
  atom_setlong(&v, 5);
  // The address -1 is a marker for "every patcher" and points to no object. Its value is the last
  // resort, used when neither the patcher nor a parent has the key.
  patcher_setdefault(reinterpret_cast<t_object *>(-1), key, 1, &v);
  long count = 0;
  t_atom out;
  ASSERT_EQ(patcher_getdefault(sub, key, &count, &out), KERR_NONE);
  EXPECT_EQ(atom_getlong(&out), 5);
  atom_setlong(&v, 6);
  patcher_setdefault(top, key, 1, &v);
  // The nested patcher still has no value of its own, so the parent's 6 now hides the general 5.
  // Once it gets its own 7, that hides both.
  ASSERT_EQ(patcher_getdefault(sub, key, &count, &out), KERR_NONE);
  EXPECT_EQ(atom_getlong(&out), 6);
  atom_setlong(&v, 7);
  patcher_setdefault(sub, key, 1, &v);
  ASSERT_EQ(patcher_getdefault(sub, key, &count, &out), KERR_NONE);
  EXPECT_EQ(atom_getlong(&out), 7);
  // The value for every patcher does not belong to one of this test's patchers, so it has to be
  // removed by hand. The look-up after it returns -1, which proves that no level kept the key.
  for (t_object *p : {sub, top, reinterpret_cast<t_object *>(-1)}) patcher_removedefault(p, key);
  EXPECT_EQ(patcher_getdefault(sub, key, &count, &out), -1);
}

TEST_F(DefaultsInPatchers, AKeyedValueTellsItsCountBeforeItIsCopied) {
  t_object *top = empty();
  t_symbol *key = gensym("defaults_count_key");
  t_atom v[3];
  for (int i = 0; i < 3; ++i) atom_setlong(v + i, i);
  patcher_setdefault(top, key, 3, v);
  long count = 0;
  // With a null output the call fills in the count alone. The caller can then make room for 3
  // atoms and ask again, instead of guessing a size that the copy might overrun.
  ASSERT_EQ(patcher_getdefault(top, key, &count, nullptr), KERR_NONE);
  EXPECT_EQ(count, 3);
  std::vector<t_atom> out((size_t)count);
  ASSERT_EQ(patcher_getdefault(top, key, &count, out.data()), KERR_NONE);
  EXPECT_EQ(atom_getlong(&out[2]), 2);
  patcher_removedefault(top, key);
}

}  // namespace
}  // namespace zel::test

namespace zel::test {
namespace {

// "defobj": "points" (a list kept in an atom array) and "look" (a
// dictionary); their built-in defaults are objects in the class prototype.
struct DefObj {
  // Both attributes of the class share the one field after the header. The field is just a place
  // for them to point at; the values under test live in the defaults.
  t_object ob;
  t_atom_long unused;
};

t_class *defObjClass() {
  static t_class *c = [] {
    t_class *k = class_new("defobj", nullptr, nullptr, sizeof(DefObj), nullptr, 0);
    // Registering the class registers both defaults, "points" with its list
    // (kept in an atom array); "look" becomes a dictionary when the
    // registration is refreshed below.
    for (const char *name : {"points", "look"}) {
      class_addattr(k, attr_offset_new(name, gensym("long"), 0, nullptr, nullptr, offsetof(DefObj, unused)));
      class_attr_addattr_parse(k, name, "defaultname", gensym("long"), 0, name == std::string("points") ? "1 2 3" : "0");
    }
    class_register(gensym("nobox"), k);
    t_dictionary *proto = dictionary_prototypefromclass(k);
    // The class prototype is read-only once the class is registered, so it is opened for the two
    // replacements and closed again afterwards.
    dictionary_readonly(proto, 0);
    t_atom list[3];
    for (int i = 0; i < 3; ++i) atom_setlong(list + i, i + 1);
    dictionary_appendatomarray(proto, gensym("points"), reinterpret_cast<t_object *>(atomarray_new(3, list)));
    t_dictionary *look = dictionary_new();
    dictionary_appendsym(look, gensym("type"), gensym("gradient"));
    // The new dictionary passes to the prototype, just as the atom array does, which is why
    // neither is freed here.
    dictionary_appenddictionary(proto, gensym("look"), reinterpret_cast<t_object *>(look));
    dictionary_readonly(proto, 1);
    // The registration is repeated after the prototype has changed, because the first one saw the
    // values parsed from text.
    defaults_register(k, class_attr_get(k, gensym("points")));
    defaults_register(k, class_attr_get(k, gensym("look")));
    return k;
  }();
  return c;
}

using ObjectDefaults = StyleTest;

TEST_F(ObjectDefaults, ObjectValuesAreTheirOwnCopies) {
  t_class *k = defObjClass();
  t_object *defs = defaults_getinstance();
  auto *x = static_cast<t_object *>(object_alloc(k));
  // The list reads as its atoms, handed out without a copy to free.
  long n = 0;
  t_atom *a = nullptr;
  // The flag starts at 1, so finding 0 afterwards proves that the call cleared it.
  char allocated = 1;
  ASSERT_EQ(defaults_attr_getvalueof(x, gensym("points"), &n, &a, &allocated), KERR_NONE);
  EXPECT_EQ(n, 3);
  EXPECT_EQ(allocated, 0);
  EXPECT_EQ(atom_getlong(a + 2), 3);
  // A new list goes into the same array.
  t_atom next[2];
  atom_setlong(next, 7);
  atom_setlong(next + 1, 8);
  object_attr_setvalueof(defs, gensym("defobj_points"), 2, next);
  ASSERT_EQ(defaults_attr_getvalueof(x, gensym("points"), &n, &a, &allocated), KERR_NONE);
  // The count shrinks from 3 to 2, so the old third atom must not linger behind the new list.
  EXPECT_EQ(n, 2);
  EXPECT_EQ(atom_getlong(a + 1), 8);
  // A dictionary given as a value stays readable after its giver frees it.
  t_dictionary *given = dictionary_new();
  dictionary_appendsym(given, gensym("type"), gensym("color"));
  t_atom d;
  atom_setobj(&d, given);
  object_attr_setvalueof(defs, gensym("defobj_look"), 1, &d);
  // The giver frees its dictionary straight away. If the defaults had kept the pointer instead of
  // a copy, the reads below would touch freed memory.
  freeobject(reinterpret_cast<t_object *>(given));
  ASSERT_EQ(defaults_attr_getvalueof(x, gensym("look"), &n, &a, &allocated), KERR_NONE);
  ASSERT_EQ(n, 1);
  auto *kept = static_cast<t_dictionary *>(atom_getobj(a));
  EXPECT_NE(reinterpret_cast<t_object *>(kept), reinterpret_cast<t_object *>(given));
  t_symbol *type = nullptr;
  EXPECT_EQ(dictionary_getsym(kept, gensym("type"), &type), KERR_NONE);
  EXPECT_EQ(type, gensym("color"));
  // This frees the atom array when the call allocated one. The dictionary the atom names still
  // belongs to the defaults and must not be freed with it.
  if (allocated) sysmem_freeptr(a);
  // Within a transaction a replaced dictionary lives on, as its record names it.
  ASSERT_EQ(defaults_attr_getvalueof(x, gensym("look"), &n, &a, &allocated), KERR_NONE);
  // This is a bare pointer to the dictionary in force before the transaction, and holding it does
  // not keep it alive.
  t_object *held = static_cast<t_object *>(atom_getobj(a));
  if (allocated) sysmem_freeptr(a);
  defaults_update_transaction_begin(defs);
  // Two replacements are needed: the first retires the held dictionary, the second retires the
  // value set in between. The held one must still read "color" after both.
  for (const char *type : {"one", "two"}) {
    t_dictionary *next = dictionary_new();
    dictionary_appendsym(next, gensym("type"), gensym(type));
    atom_setobj(&d, next);
    object_attr_setvalueof(defs, gensym("defobj_look"), 1, &d);
    freeobject(reinterpret_cast<t_object *>(next));
  }
  EXPECT_EQ(dictionary_getsym(reinterpret_cast<t_dictionary *>(held), gensym("type"), &type), KERR_NONE);
  EXPECT_EQ(type, gensym("color"));
  // The held pointer is not used past this point, since it is the open transaction that keeps the
  // replaced dictionary alive.
  defaults_update_transaction_end(defs);
  // A further defaults object's copy is independent of the global one.
  t_object *own = defaults_new();
  object_method(own, gensym("initnameddefault"), gensym("defobj"), gensym("points"));
  atom_setlong(next, 9);
  object_attr_setvalueof(own, gensym("defobj_points"), 1, next);
  ASSERT_EQ(defaults_attr_getvalueof(x, gensym("points"), &n, &a, &allocated), KERR_NONE);
  // The global list is still 7, 8 although the other object's copy now holds the single value 9,
  // so the two do not share an array.
  EXPECT_EQ(n, 2);
  EXPECT_EQ(atom_getlong(a), 7);
  // And the built-in values come back whole.
  object_method(defs, gensym("defaultdefaults"), 0, nullptr);
  ASSERT_EQ(defaults_attr_getvalueof(x, gensym("points"), &n, &a, &allocated), KERR_NONE);
  EXPECT_EQ(n, 3);
  // This defaults object was not stored in a patcher, so here the test remains its owner and frees
  // it.
  freeobject(own);
  freeobject(x);
}

}  // namespace
}  // namespace zel::test
