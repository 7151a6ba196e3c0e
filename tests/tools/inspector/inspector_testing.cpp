// See inspector_testing.h.
#include "tests/tools/inspector/inspector_testing.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "tests/support/json_fixture.h"
#include "tests/support/ui_support.h"
#include "zel/host/method.h"
#include "zel/jpatcher_script.h"
#include "zel/localize.h"
#include "zel/path.h"
#include "zel/zel.h"

namespace zel::test::inspector {
namespace {

namespace zi = zel::inspector;

// Holds one attribute of an attribute, such as the "label" of "alpha". The value stays text here
// and addAttributes turns it into atoms.
struct AttrAttr {
  const char *key;
  const char *type;  // "symbol" values are one symbol, others are parsed
  const char *value;
};

// Describes one attribute of a test class as data, for addAttributes to build. It keeps bare
// pointers, so the name and type text must outlive the list, as string literals do.
struct Declared {
  const char *name;
  const char *type;
  long size;  // 1 for a single value
  // Byte offset of the attribute's storage from the start of TestBox, taken from L, F, S, C or
  // offsetof. The type must match the slot found there.
  size_t offset;
  long flags;
  std::vector<AttrAttr> attrs;
};

// Each attribute joins the class before its own attributes are added, because those calls find it
// by class and name.
void addAttributes(t_class *c, const std::vector<Declared> &declared) {
  for (const Declared &s : declared) {
    // A size above 1 takes the array form: "vec" with size 4 covers its four doubles from one
    // offset. Both forms get null accessors, so no function of this file runs when such a value is
    // read or set.
    t_object *a = s.size > 1 ? attr_offset_array_new(s.name, gensym(s.type), s.size, s.flags, nullptr, nullptr, 0,
                                                     (long)s.offset)
                             : attr_offset_new(s.name, gensym(s.type), s.flags, nullptr, nullptr, (long)s.offset);
    class_addattr(c, a);
    for (const AttrAttr &aa : s.attrs) {
      // A "symbol" value goes in whole, so the label "Default Size" stays one symbol despite its
      // space. The other types are parsed, so the "atom" text "one two three" gives three separate
      // values.
      if (!std::strcmp(aa.type, "symbol"))
        class_attr_addattr_format(c, s.name, aa.key, gensym("symbol"), 0, "s", gensym(aa.value));
      else
        class_attr_addattr_parse(c, s.name, aa.key, gensym(aa.type), 0, aa.value);
    }
  }
}

// Passed to zi::makeBox as a callback. It points every symbol slot at a real symbol, so that
// reading a symbol attribute nobody has set does not meet a null pointer.
void emptySymbols(t_object *o) {
  auto *x = reinterpret_cast<TestBox *>(o);
  for (t_symbol *&s : x->syms) s = gensym("");
}

// One constructor serves several classes: the symbol it receives is the class name, looked up in
// the "box" namespace. The class must therefore be registered under the name used to create the
// box.
void *makeTestBox(t_symbol *s, long argc, t_atom *argv) {
  return zi::makeBox(class_findbyname(gensym("box"), s), boxflag_drawfirstin, argc, argv, emptySymbols);
}

// Also the free method of the "message" class, whose instances are Message and not TestBox. That
// works because both structs begin with a t_jbox and nothing past it is touched here.
void freeTestBox(TestBox *x) { jbox_free(&x->box.ob); }

// Builds a class in a fixed order: class, declared attributes, the optional extra step, then
// registration. The extra step can therefore refer to the declared attributes, and its additions
// are in place before the class is registered.
t_class *testClass(const char *name, const std::vector<Declared> &declared, void (*more)(t_class *) = nullptr) {
  t_class *c = zi::boxClass(name, zel::asMethod(makeTestBox), zel::asMethod(freeTestBox), sizeof(TestBox),
                            boxflag_color);
  addAttributes(c, declared);
  if (more) more(c);
  zi::registerBox(c, 100, 30);
  return c;
}

// These give the byte offset of slot i in a TestBox array, so L(2) lies two t_atom_longs past the
// start of longs. Nothing checks i, which must stay from 0 to 7.
constexpr size_t L(int i) { return offsetof(TestBox, longs) + sizeof(t_atom_long) * (size_t)i; }
constexpr size_t F(int i) { return offsetof(TestBox, floats) + sizeof(double) * (size_t)i; }
constexpr size_t S(int i) { return offsetof(TestBox, syms) + sizeof(t_symbol *) * (size_t)i; }
constexpr size_t C(int i) { return offsetof(TestBox, chars) + (size_t)i; }

// Shared by the rows below that carry "save"; in everyKind, "epsilon", "locked" and "customize" go
// without it.
const AttrAttr kSave{"save", "long", "1"};

// Each row owns its slot, so setting one attribute never changes another. L(0) to L(6) are taken
// here and longs[7] counts "attr_renamed" calls, which leaves no spare long for a new row.
std::vector<Declared> everyKind() {
  return {
      {"alpha", "long", 1, L(0), 0, {{"label", "symbol", "Alpha"}, {"category", "symbol", "b"}, {"order", "long", "2"}, kSave}},
      {"beta", "float64", 1, F(0), 0, {{"label", "symbol", "Beta"}, {"category", "symbol", "#z"}, kSave}},
      {"gamma", "symbol", 1, S(0), 0, {{"label", "symbol", "Gamma"}, {"category", "symbol", "a"}, {"order", "long", "-1"}, kSave}},
      {"delta", "char", 1, C(0), 0,
       {{"label", "symbol", "Delta"}, {"category", "symbol", "#c"}, {"order", "long", "1"}, {"style", "symbol", "onoff"}, kSave}},
      {"epsilon", "symbol", 1, S(1), 0, {{"label", "symbol", "Epsilon"}, {"category", "symbol", "a"}, {"order", "long", "-2"}}},
      {"theta", "long", 1, L(1), 0, {{"label", "symbol", "Theta"}, {"category", "symbol", "b"}, {"default", "long", "3"}, kSave}},
      {"zeta", "float64", 4, offsetof(TestBox, rgba), 0,
       {{"label", "symbol", "Zeta Colour"}, {"category", "symbol", "b"}, {"style", "symbol", "rgba"}, kSave}},
      {"locked", "char", 1, C(1), 0x200, {{"label", "symbol", "Locked"}, {"category", "symbol", "b"}, {"style", "symbol", "onoff"}}},
      {"mode", "symbol", 1, S(2), 0,
       {{"label", "symbol", "Mode"}, {"category", "symbol", "b"}, {"style", "symbol", "enum"}, {"enumvals", "atom", "one two three"}, kSave}},
      {"pick", "long", 1, L(2), 0,
       {{"label", "symbol", "Pick"}, {"category", "symbol", "b"}, {"style", "symbol", "enumindex"}, {"enumvals", "atom", "x y z"}, kSave}},
      {"default_fontsize", "float64", 1, F(1), 0,
       {{"label", "symbol", "Default Size"}, {"category", "symbol", "b"}, {"style", "symbol", "enum"}, {"enumvals", "atom", "9 10 12"}, kSave}},
      {"_secret", "long", 1, L(3), 0, {{"category", "symbol", "b"}, kSave}},
      {"afile", "symbol", 1, S(3), 0, {{"label", "symbol", "A File"}, {"category", "symbol", "b"}, {"style", "symbol", "file"}, kSave}},
      {"afolder", "symbol", 1, S(4), 0,
       {{"label", "symbol", "A Folder"}, {"category", "symbol", "b"}, {"style", "symbol", "filefolder"}, kSave}},
      {"vec", "float64", 4, offsetof(TestBox, vec), 0, {{"label", "symbol", "Vector"}, {"category", "symbol", "b"}, kSave}},
      {"num", "long", 1, L(4), 0, {{"label", "symbol", "Num"}, {"category", "symbol", "b"}, kSave}},
      {"flo", "float64", 1, F(2), 0, {{"label", "symbol", "Flo"}, {"category", "symbol", "b"}, kSave}},
      {"casey", "symbol", 1, S(5), 0, {{"label", "symbol", "Big CAPITALS"}, {"category", "symbol", "b"}, kSave}},
      {"customize", "long", 1, L(6), 0, {}},
      {"ticks", "long", 1, L(5), 0,
       {{"label", "symbol", "Ticks"}, {"category", "symbol", "b"}, {"style", "symbol", "onoff"}, {"dragdisabled", "long", "1"}, kSave}},
  };
}

// Orders 2, 0, -1, 1, -2, 0; the unordered rows' labels sort apart from
// their names.
std::vector<Declared> ordered() {
  const AttrAttr ord{"category", "symbol", "ord"};
  // Among the rows without an order, "u1" is labelled "Zed" and "u2" is labelled "Ant": sorting by
  // name puts u1 first, sorting by label puts u2 first. "drawn" is the one row outside the "ord"
  // category.
  return {
      {"p2", "long", 1, L(0), 0, {ord, {"order", "long", "2"}, kSave}},
      {"u1", "long", 1, L(1), 0, {ord, {"label", "symbol", "Zed"}, kSave}},
      {"m1", "long", 1, L(2), 0, {ord, {"order", "long", "-1"}, kSave}},
      {"p1", "long", 1, L(3), 0, {ord, {"order", "long", "1"}, kSave}},
      {"m2", "long", 1, L(4), 0, {ord, {"order", "long", "-2"}, kSave}},
      {"u2", "long", 1, L(5), 0, {ord, {"label", "symbol", "Ant"}, kSave}},
      {"drawn", "long", 1, L(6), 0, {{"category", "symbol", "#shapes.svg"}, kSave}},
  };
}

// Makes n long attributes in the category "mine"; own(2) gives o1 with order 1 and o2 with order
// 2. The tables hold four entries, so n must not exceed 4.
std::vector<Declared> own(int n) {
  std::vector<Declared> declared;
  static const char *names[] = {"o1", "o2", "o3", "o4"};
  static const char *orders[] = {"1", "2", "3", "4"};
  for (int i = 0; i < n; ++i)
    declared.push_back({names[i], "long", 1, L(i), 0, {{"order", "long", orders[i]}, {"category", "symbol", "mine"}, kSave}});
  return declared;
}

// A null log drops the line, so an object whose log has been cleared can still be sent messages.
void sayTo(std::vector<std::string> *log, const std::string &line) {
  if (log) log->push_back(line);
}

// The class is built on the first call and kept in a static, so every test's controller shares it.
// Answers come from the instance's fields, which a test can change at any time.
t_class *controllerClass() {
  static t_class *c = [] {
    t_class *k = class_new("insptestcontroller", nullptr, nullptr, sizeof(TestController), nullptr, 0);
    // The unary plus at each use turns a lambda into a plain function pointer for asMethod. Only
    // lambdas without captures convert, so all state has to come through x.
    auto add = [&](auto f, const char *n) { class_addmethod(k, zel::asMethod(f), n, atomtype_cant, 0); };
    add(+[](TestController *x) { return x->commontab; }, "getcommontabname");
    // The answer is the filter function itself, not the result of running it.
    add(+[](TestController *) { return zel::asMethod(jinspector_common_filter); }, "getcommontabfiltermethod");
    // The index is ignored, so every index gets the same view name until a test changes
    // categoryview.
    add(+[](TestController *x, t_ptr_int) { return x->categoryview; }, "viewnameforindex");
    add(+[](TestController *x) { return x->fontview; }, "getfontview");
    add(+[](TestController *x) { sayTo(x->log, "forcecheckselection"); }, "forcecheckselection");
    add(+[](TestController *x, t_symbol *name) { sayTo(x->log, std::string("fontmenu_attrname ") + name->s_name); },
        "fontmenu_attrname");
    class_register(gensym("nobox"), k);
    return k;
  }();
  return c;
}

t_class *ownerClass() {
  static t_class *c = [] {
    t_class *k = class_new("insptestowner", nullptr, nullptr, sizeof(TestOwner), nullptr, 0);
    // Records the name of the changed attribute, so a change to "alpha" adds the line
    // "inspectorchange alpha".
    class_addmethod(k, zel::asMethod(+[](TestOwner *x, t_symbol *name) {
                      if (x->log) x->log->push_back(std::string("inspectorchange ") + name->s_name);
                    }),
                    "inspectorchange", atomtype_cant, 0);
    class_register(gensym("nobox"), k);
    return k;
  }();
  return c;
}

// Tries once per process. Without the environment variable, or when the path or file cannot be
// read, it gives up silently and later calls do not try again.
void loadElementNames() {
  static bool done = [] {
    const char *fixtures = std::getenv("ZEL_TEST_FIXTURES");
    if (!fixtures) return false;
    // Climbs two levels from the fixtures directory: /src/tests/fixtures leads to
    // /src/resources/interfaces.
    const std::string interfaces = std::string(fixtures) + "/../../resources/interfaces";
    short id = 0;
    char name[MAX_FILENAME_CHARS];
    // The first call fills in the path id that the second one needs, so their order matters. Both
    // report success as 0.
    return path_frompathname(interfaces.c_str(), &id, name) == 0 &&
           localize_interface_fromjsonfile("zelelements.json", id) == 0;
  }();
  (void)done;
}

// A held object with an attribute named like a box attribute ("hint").
struct Helder {
  // Must stay the first member, since the allocated object is cast to Helder.
  t_object ob;
  t_symbol *hint;
  t_atom_long depth;
};

t_class *helderClass() {
  static t_class *c = [] {
    t_class *k = class_new("insphelder", nullptr, nullptr, sizeof(Helder), nullptr, 0);
    class_addattr(k, attr_offset_new("hint", gensym("symbol"), 0, nullptr, nullptr, (long)offsetof(Helder, hint)));
    class_addattr(k, attr_offset_new("depth", gensym("long"), 0, nullptr, nullptr, (long)offsetof(Helder, depth)));
    // Only "depth" is given a category here; "hint" is left without one.
    class_attr_addattr_parse(k, "depth", "category", gensym("symbol"), 0, "held");
    class_register(gensym("nobox"), k);
    return k;
  }();
  return c;
}

// Makes the box first and the held object second, so a failed box leaves no held object behind.
// The box then owns the held object until freeHost.
void *makeHost(t_symbol *s, long argc, t_atom *argv) {
  auto *x = static_cast<TestBox *>(zi::makeBox(class_findbyname(gensym("box"), s), 0, argc, argv, emptySymbols));
  if (!x) return nullptr;
  auto *h = static_cast<Helder *>(object_alloc(helderClass()));
  h->hint = gensym("");
  x->box.object = &h->ob;
  return x;
}

// The held pointer is read before jbox_free and released after it, so the box is torn down while
// its object still exists. A box that names itself as its object is skipped, as freeing it would
// enter this method again.
void freeHost(TestBox *x) {
  t_object *held = x->box.object;
  jbox_free(&x->box.ob);
  if (held && held != &x->box.ob) freeobject(held);
}

// A stand-in "message" box (no class of that name exists here): one
// outlet, its text kept.
struct Message {
  t_jbox box;
  void *outlet;
  t_symbol *text;
};

// Looks its class up by the fixed name and ignores the symbol passed in, unlike makeTestBox. The
// outlet is added only once the box exists.
void *makeMessage(t_symbol *, long argc, t_atom *argv) {
  t_class *c = class_findbyname(gensym("box"), gensym("message"));
  auto *x = static_cast<Message *>(zi::makeBox(c, boxflag_drawfirstin, argc, argv, [](t_object *o) {
    reinterpret_cast<Message *>(o)->text = gensym("");
  }));
  if (x) x->outlet = outlet_new(x, nullptr);
  return x;
}

// Freeing the object named here is what setting "boom" does.
t_object **g_boomTarget = nullptr;

// As the attribute's setter it has to store the value itself. It does so before freeing anything,
// so x is not touched afterwards even if x is the object being freed.
t_zel_err setBoom(TestBox *x, t_object *, long argc, t_atom *argv) {
  if (argc > 0) x->longs[0] = atom_getlong(argv);
  if (g_boomTarget && *g_boomTarget) {
    // The caller's pointer is cleared before the free, so setting "boom" again during the free
    // finds nothing to release. The caller also sees null once the object is gone.
    t_object *doomed = *g_boomTarget;
    *g_boomTarget = nullptr;
    freeobject(doomed);
  }
  return KERR_NONE;
}

}  // namespace

// Keeps the address of the caller's variable, not the object. The variable must outlive its use
// here, so pass null before it goes out of scope; storing a new object in it arms "boom" again.
void setBoomTarget(t_object **target) { g_boomTarget = target; }

// SetUp calls this for every test, but the static makes all calls after the first do nothing. The
// classes then stay registered for the whole process.
void registerTestClasses() {
  static bool done = [] {
    testClass("insptest", everyKind(), [](t_class *c) {
      // Counts the calls in "num"; with "customize" on, shows the names.
      class_addmethod(c, zel::asMethod(+[](TestBox *x, t_object *inspector) {
                        // These indexes must keep matching the rows in everyKind: L(4) is "num"
                        // and L(6) is "customize".
                        x->longs[4]++;
                        if (x->longs[6]) object_attr_setchar(inspector, gensym("attrvisible"), 1);
                      }),
                      "inspector_customize", atomtype_cant, 0);
      // Counts "attr_renamed" in longs[7].
      class_addmethod(c, zel::asMethod(+[](TestBox *x, t_symbol *, t_symbol *) { x->longs[7]++; }), "attr_renamed",
                      atomtype_cant, 0);
    });
    // The class's prototype holds "theta": a row that can go back to it.
    if (t_dictionary *proto = dictionary_prototypefromclass(class_findbyname(gensym("box"), gensym("insptest"))))
      dictionary_appendlong(proto, gensym("theta"), 3);
    testClass("inspbasic4", own(4), [](t_class *c) {
      class_attr_addattr_parse(c, "presentation", "basic", gensym("long"), 0, "1");
    });
    testClass("inspbasic1", own(1));
    testClass("insporder", ordered());
    t_class *host = zi::boxClass("insphost", zel::asMethod(makeHost), zel::asMethod(freeHost), sizeof(TestBox), boxflag_color);
    zi::registerBox(host, 100, 30);
    t_class *boom = zi::boxClass("inspboom", zel::asMethod(makeTestBox), zel::asMethod(freeTestBox), sizeof(TestBox), 0);
    // Only the setter is replaced. Its offset is L(0), the same slot setBoom writes, so the
    // attribute reads back the last value set.
    class_addattr(boom, attr_offset_new("boom", gensym("long"), 0, nullptr, zel::asMethod(setBoom), (long)L(0)));
    zi::registerBox(boom, 100, 30);
    // A stand-in object box (the object box class is not set up here).
    if (!class_findbyname(gensym("box"), gensym("newobj"))) testClass("newobj", own(1));
    if (!class_findbyname(gensym("box"), gensym("message"))) {
      t_class *m = zi::boxClass("message", zel::asMethod(makeMessage), zel::asMethod(freeTestBox), sizeof(Message), 0);
      class_addattr(m, attr_offset_new("text", gensym("symbol"), 0, nullptr, nullptr, (long)offsetof(Message, text)));
      zi::registerBox(m, 60, 20);
    }
    return true;
  }();
  (void)done;
}

// The classes must exist before any box is made, so they are registered first. Clearing the recent
// list keeps one test's entries out of the next.
void InspectorTest::SetUp() {
  UiBoxesTest::SetUp();
  jinspector_initclass();
  registerTestClasses();
  loadElementNames();
  jinspector_clearrecent();
  inspectorPatcher = static_cast<t_object *>(object_new_typed(gensym("nobox"), gensym("jpatcher"), 0, nullptr));
  controller = static_cast<TestController *>(object_alloc(controllerClass()));
  controller->commontab = gensym("Common");
  controller->categoryview = gensym("b");
  // The controller and the owner write to the same record, so the order of messages between the
  // two is kept.
  controller->log = &record;
  owner = static_cast<TestOwner *>(object_alloc(ownerClass()));
  owner->log = &record;
}

// The view goes before the patcher it shows, and settle and drain let pending work finish in
// between. The controller and owner go last, so inspectors can still reach them while being torn
// down.
void InspectorTest::TearDown() {
  if (inspectorView && !object_isnogood(inspectorView)) freeobject(inspectorView);
  inspectorView = nullptr;
  settle();
  if (inspectorPatcher) freeobject(inspectorPatcher);
  inspectorPatcher = nullptr;
  drain();
  UiBoxesTest::TearDown();
  // The logs are cleared only after the base class has finished, so messages sent during its
  // teardown are still recorded.
  controller->log = nullptr;
  owner->log = nullptr;
  freeobject(&controller->ob);
  freeobject(&owner->ob);
}

// The extra text is passed as an argument and not as part of the format, so a percent sign in it
// is kept as it is.
t_object *InspectorTest::newBox(const char *cls, const std::string &extra) {
  return newobject_sprintf(patcher, "@zelclass %s @patching_rect 20 20 100 30 %s", cls, extra.c_str());
}

// The objects are handed over before the box is built, because the box receives them only as
// numbers: objects at 0x1000 and 0x2000 give "inspectees": [4096, 8192]. The extra text follows
// the closing bracket directly, so it must begin with a comma.
t_inspector *InspectorTest::inspect(const std::vector<t_object *> &objects, const std::string &extra) {
  std::vector<t_object *> list(objects);
  jinspector_handover((long)list.size(), list.data());
  std::string addresses;
  for (t_object *o : objects) addresses += (addresses.empty() ? "" : ", ") + std::to_string((long long)(intptr_t)o);
  const std::string json = R"({"box": {"zelclass": "inspector", "patching_rect": [0, 0, 380, 560], "inspectees": [)" +
                           addresses + "]" + extra + "}}";
  auto *x = reinterpret_cast<t_inspector *>(newObjectFromJson(inspectorPatcher, json));
  if (!x) return nullptr;
  // Attached once the box exists, so the controller is not yet set while the box is being built
  // from the JSON.
  object_attr_setobj(x, gensym("controller"), &controller->ob);
  return x;
}

// Later calls return the same view, so the readers below can each call it without opening a second
// window. The settle lets the new window finish its pending work before rows are read.
t_object *InspectorTest::showInspector() {
  if (inspectorView) return inspectorView;
  t_atom a;
  atom_setobj(&a, inspectorPatcher);
  inspectorView = static_cast<t_object *>(object_new_typed(gensym("nobox"), gensym("patcherview"), 1, &a));
  object_method(inspectorView, gensym("vis"));
  object_attr_setlong(inspectorView, gensym("locked"), 1);
  settle();
  return inspectorView;
}

// The buffer starts empty, so a cell that writes nothing reads as an empty string. The size is
// widened to a pointer because the message passes its arguments untyped.
std::string InspectorTest::cellText(t_inspector *x, const char *col, t_attreditor *r) {
  char buf[512] = "";
  object_method(x, gensym("getcelltext"), gensym(col), r, buf, (void *)(t_ptr_int)sizeof buf);
  return buf;
}

// Both results start at -1, so a test can tell an answer of 0 from no answer. The "value" column
// has its own message and all other columns share the name one; the option is discarded.
void InspectorTest::component(t_inspector *x, const char *col, t_attreditor *r, t_atom_long *type, t_atom_long *flags) {
  t_symbol *option = gensym("");
  *type = -1, *flags = -1;
  object_method(x, gensym(std::strcmp(col, "value") ? "name_rowcomponent" : "value_rowcomponent"), gensym(col), r,
                type, flags, &option);
}

std::vector<std::string> InspectorTest::sectionTitles(t_inspector *x) {
  showInspector();
  std::vector<std::string> out;
  for (t_atom_long i = 0, n = jdataview_numsections(dv(x)); i < n; ++i) {
    t_jdv_section *s = jdataview_getnthsection(dv(x), i);
    // Sections without rows are left out, so the list holds what a user would see.
    if (s && jdataview_section_getnumrows(dv(x), s) > 0) out.push_back(jdataview_section_getname(dv(x), s)->s_name);
  }
  return out;
}

// Collects rows from every section with this title, in section order; an unknown title gives an
// empty list.
std::vector<std::string> InspectorTest::sectionNames(t_inspector *x, const std::string &title) {
  showInspector();
  std::vector<std::string> out;
  for (t_atom_long i = 0, n = jdataview_numsections(dv(x)); i < n; ++i) {
    t_jdv_section *s = jdataview_getnthsection(dv(x), i);
    if (!s || title != jdataview_section_getname(dv(x), s)->s_name) continue;
    t_atom_long count = 0;
    void **rows = jdataview_section_getallrows(dv(x), s, &count);
    // Walks to the null entry that ends the array and does not use the count. The array belongs to
    // the caller and is freed below; the rows themselves are not.
    for (t_atom_long k = 0; rows && rows[k]; ++k) out.push_back(attreditor_getname(static_cast<t_attreditor *>(rows[k]))->s_name);
    if (rows) sysmem_freeptr(rows);
  }
  return out;
}

// Relies on shown titles being distinct, since sectionNames gathers rows by title.
std::vector<std::string> InspectorTest::shownNames(t_inspector *x) {
  std::vector<std::string> out;
  for (const std::string &t : sectionTitles(x))
    for (const std::string &n : sectionNames(x, t)) out.push_back(n);
  return out;
}

// Searching backwards from position 0 can match only at the start, so this keeps the lines that
// begin with the prefix. An empty prefix returns the whole record.
std::vector<std::string> InspectorTest::said(const std::string &prefix) const {
  std::vector<std::string> out;
  for (const auto &l : record)
    if (l.rfind(prefix, 0) == 0) out.push_back(l);
  return out;
}

// Gives the attribute as text, with a list such as "vec" joined into one string, and an empty
// string when it cannot be read. Starting from null pointers makes both calls allocate, so the
// atoms and the text are freed here after copying.
std::string InspectorTest::value(t_object *o, const char *attr) {
  long n = 0;
  t_atom *a = nullptr;
  if (object_attr_getvalueof(o, gensym(attr), &n, &a) != KERR_NONE || !a) return "";
  char *text = nullptr;
  long size = 0;
  atom_gettext(n, a, &size, &text, 0);
  std::string out = text ? text : "";
  if (text) sysmem_freeptr(text);
  sysmem_freeptr(a);
  return out;
}

}  // namespace zel::test::inspector
