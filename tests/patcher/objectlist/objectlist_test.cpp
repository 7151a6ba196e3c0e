// Object lists: comparing and editing lists, the attributes members share,
// clients attached to every member, undoable setting and pasting, and the
// parameter tests of the inspector.

#include "tests/patcheredit/patcheredit_testing.h"
#include "zel/attribute.h"
#include "zel/host/object_attr.h"
#include "zel/localize.h"
#include "zel/objectlist.h"

namespace {

using zel::test::EditTest;

// A plain attribute holder outside any patcher: a colour, a parameter
// switch and two parameter attributes.
struct Tint {
  // The object header stays the first member, since the kernel and the tests pass a Tint around as
  // a plain t_object pointer.
  t_object ob;
  double color[4];
  t_atom_long enable;
  t_atom_long mappable;
  double range;
};

// The class is built on the first call and kept in a static, so later calls return the same
// registered class.
t_class *tintClass() {
  static t_class *c = [] {
    t_class *k = class_new("oltint", nullptr, nullptr, sizeof(Tint), nullptr, 0);
    class_addattr(k, attr_offset_array_new("color", gensym("float64"), 4, 0, nullptr, nullptr, 0,
                                           offsetof(Tint, color)));
    class_addattr(k, attr_offset_new("parameter_enable", gensym("long"), 0, nullptr, nullptr, offsetof(Tint, enable)));
    class_addattr(k,
                  attr_offset_new("parameter_mappable", gensym("long"), 0, nullptr, nullptr, offsetof(Tint, mappable)));
    class_addattr(k, attr_offset_new("range", gensym("float64"), 0, nullptr, nullptr, offsetof(Tint, range)));
    // "color" is left out on purpose: the parameter test needs one attribute of the same object
    // that lies outside the "Parameter" category.
    for (const char *a : {"parameter_enable", "parameter_mappable", "range"})
      class_attr_addattr_parse(k, a, "category", gensym("symbol"), 0, "Parameter");
    class_register(gensym("nobox"), k);
    return k;
  }();
  return c;
}

// A client that notes what it hears.
struct Listener {
  t_object ob;
  // Borrowed from the test body. The client must be detached or freed before that vector goes out
  // of scope.
  std::vector<std::string> *heard;
};

t_class *listenerClass() {
  static t_class *c = [] {
    t_class *k = class_new("ollistener", nullptr, nullptr, sizeof(Listener), nullptr, 0);
    class_addmethod(k, zel::asMethod(+[](Listener *x, t_symbol *, t_symbol *msg, void *, void *data) -> t_zel_err {
                      std::string line = msg->s_name;
                      // For "attr_modified" the data is the attribute that changed, so its name is
                      // added, as in "attr_modified fontsize". Other messages are noted by name
                      // alone, such as "free".
                      if (msg == gensym("attr_modified") && data)
                        if (t_symbol *name = static_cast<t_attribute *>(data)->name) line += std::string(" ") + name->s_name;
                      x->heard->push_back(line);
                      return KERR_NONE;
                    }),
                    "notify", atomtype_cant, 0);
    class_register(gensym("nobox"), k);
    return k;
  }();
  return c;
}

// A view that notes the tinge and redraw requests it gets.
struct ShowView {
  t_object ob;
  std::vector<std::string> *heard;
};

t_class *showViewClass() {
  static t_class *c = [] {
    t_class *k = class_new("olshowview", nullptr, nullptr, sizeof(ShowView), nullptr, 0);
    class_addmethod(k, zel::asMethod(+[](ShowView *x, long count, t_atom *) {
                      // Notes how many atoms came with the request, so three tinged boxes read as
                      // "tinge 3".
                      x->heard->push_back("tinge " + std::to_string(count));
                    }),
                    "tinge", atomtype_cant, 0);
    // The three notifications share one handler, since the message symbol it is passed already
    // tells them apart.
    for (const char *m : {"patchernotify", "boxnotify", "linenotify"})
      class_addmethod(k, zel::asMethod(+[](ShowView *x, t_symbol *msg, t_object *) {
                        x->heard->push_back(msg->s_name);
                      }),
                      m, atomtype_cant, 0);
    class_register(gensym("nobox"), k);
    return k;
  }();
  return c;
}

const bool g_env = [] {
  ::testing::AddGlobalTestEnvironment(new zel::test::EditEnvironment());
  return true;
}();

class ObjectList : public EditTest {
 protected:
  void TearDown() override {
    // Lists go before the objects they point at, and both go before the base fixture clears up its
    // own.
    for (t_objectlist *l : lists_) freeobject(&l->ob);
    for (t_object *o : objects_) freeobject(o);
    EditTest::TearDown();
  }
  // Makes a list that TearDown frees, so tests can build one inside a call without keeping the
  // pointer. The vector is taken by value because objectlist_new wants a pointer to writable
  // members.
  t_objectlist *list(std::vector<t_object *> members) {
    t_objectlist *l = objectlist_new((long)members.size(), members.data());
    lists_.push_back(l);
    return l;
  }
  // TearDown frees what this returns. A test that frees a tint itself has to allocate it directly,
  // or it would be freed twice.
  t_object *tint() {
    t_object *o = static_cast<t_object *>(object_alloc(tintClass()));
    objects_.push_back(o);
    return o;
  }
  static std::vector<t_object *> members(t_objectlist *l) {
    return std::vector<t_object *>(l->members, l->members + l->count);
  }
  // Takes over the array that the attribute calls hand out and frees it once the names are copied.
  // The symbols themselves are shared and stay.
  static std::vector<std::string> names(long n, t_symbol **s) {
    std::vector<std::string> out;
    for (long i = 0; i < n; ++i) out.push_back(s[i]->s_name);
    if (s) sysmem_freeptr(s);
    return out;
  }
  t_object *threeBoxes() {
    return patcherOf({cell("a", 10, 10), cell("b", 10, 40), cell("c", 10, 70)});
  }
  static double red(t_object *box, const char *attr = "textcolor") { return doubles(box, attr, 4)[0]; }
  std::vector<t_objectlist *> lists_;
  std::vector<t_object *> objects_;
};

// Made-up addresses with no object behind them. They suit tests that compare, store or remove
// pointers; a call that reads the object would crash on them.
t_object *A = reinterpret_cast<t_object *>(0x1000);
t_object *B = reinterpret_cast<t_object *>(0x2000);

// The counts must agree and each array entry must be in the list, but repeats are not paired off.
// {A, B} matches {A, A} because A is found both times, while {A, A} fails against {A, B} because B
// is not in the list.
TEST_F(ObjectList, MatchList) {
  struct Case {
    std::vector<t_object *> list, array;
    long match;
  } cases[] = {
      {{A, B}, {B, A}, 1},
      {{A, A}, {A, B}, 0},
      {{A, B}, {A, A}, 1},
      {{A, B}, {A}, 0},
  };
  for (const Case &c : cases) {
    std::vector<t_object *> array = c.array;
    EXPECT_EQ(objectlist_matchlist(list(c.list), (long)array.size(), array.data()), c.match);
  }
  // A null list compares like an empty one: it matches zero objects and does not match one.
  EXPECT_EQ(objectlist_matchlist(nullptr, 0, nullptr), 1);
  EXPECT_EQ(objectlist_matchlist(nullptr, 1, &A), 0);
}

// From {A, B, A}, removing A must leave {A, B}; taking the first A instead would leave {B, A}. An
// object that is not a member changes nothing.
TEST_F(ObjectList, RemoveTakesTheLastPosition) {
  t_object *C = reinterpret_cast<t_object *>(0x3000);
  struct Case {
    std::vector<t_object *> list;
    t_object *gone;
    std::vector<t_object *> left;
  } cases[] = {
      {{A, B, A}, A, {A, B}},
      {{A, B}, C, {A, B}},
      {{A}, A, {}},
  };
  for (const Case &c : cases) {
    t_objectlist *l = list(c.list);
    objectlist_remove(l, c.gone);
    EXPECT_EQ(members(l), c.left);
  }
}

TEST_F(ObjectList, MadeEmptyOrFromAtoms) {
  t_objectlist *none = list({});
  EXPECT_EQ(objectlist_count(none), 0);
  EXPECT_EQ(objectlist_getfirst(none), nullptr);
  EXPECT_EQ(none->members, nullptr);
  EXPECT_EQ(objectlist_sameclass(none), 0);
  t_atom atoms[3];
  atom_setobj(atoms, A);
  // The same kind of pointer stored as a plain number. With the last argument 0 just the object
  // atom becomes a member; with 1 the number is taken as an address too. The symbol is dropped
  // either way.
  atom_setlong(atoms + 1, (t_atom_long)(t_ptr_int)B);
  atom_setsym(atoms + 2, gensym("x"));
  t_objectlist *plain = objectlist_new_fromatoms(3, atoms, 0);
  t_objectlist *addresses = objectlist_new_fromatoms(3, atoms, 1);
  lists_.push_back(plain);
  lists_.push_back(addresses);
  EXPECT_EQ(members(plain), (std::vector<t_object *>{A}));
  EXPECT_EQ(members(addresses), (std::vector<t_object *>{A, B}));
  long n = 0;
  t_atom *back = nullptr;
  // The list allocates the atoms, given a zero count and a null pointer, and the caller frees
  // them.
  ASSERT_EQ(objectlist_toatoms(addresses, &n, &back), 0);
  EXPECT_EQ(objectlist_atom_sameobjects(addresses, n, back), 1);
  sysmem_freeptr(back);
}

TEST_F(ObjectList, ClassesOfTheMembers) {
  t_object *p = threeBoxes();
  t_object *t = tint();
  EXPECT_EQ(objectlist_sameclass(list({t})), 1);
  EXPECT_EQ(objectlist_classname(list({t, tint()})), gensym("oltint"));
  // Starts at -1 so that a call which never writes the count cannot pass the checks for 0.
  long n = -1;
  t_symbol **s = nullptr;
  objectlist_getcommonobjattributes(list({t, boxOf(p, "a")}), &n, &s);
  EXPECT_EQ(n, 0);
  objectlist_getcommonobjattributes(list({p}), &n, &s);
  EXPECT_EQ(n, 0);
  objectlist_getcommonobjattributes(list({t, tint()}), &n, &s);
  std::vector<std::string> got = names(n, s);
  // Sorted because this test is about which names are shared, not about their order.
  std::sort(got.begin(), got.end());
  EXPECT_EQ(got, (std::vector<std::string>{"color", "parameter_enable", "parameter_mappable", "range"}));
}

TEST_F(ObjectList, CommonBoxAttributesDropWhatOneMemberLacksOrHides) {
  t_object *p = threeBoxes();
  t_object *a = boxOf(p, "a"), *b = boxOf(p, "b");
  t_atom one;
  atom_setlong(&one, 1);
  // "onlya" is put on the first box alone and the other four on both, so those can drop out only
  // through the marks set on b below.
  for (const char *name : {"shared", "hidden", "aliased", "marked", "onlya"})
    objectlist_addattr(list(std::string(name) == "onlya" ? std::vector<t_object *>{a} : std::vector<t_object *>{a, b}),
                       gensym(name), gensym("long"), 0, 1, &one);
  // The marks go on b alone, which shows that one member is enough to drop an attribute from the
  // shared list.
  object_attr_addattr_parse(b, "hidden", "invisible", gensym("long"), 0, "1");
  object_attr_addattr_parse(b, "aliased", "alias", gensym("symbol"), 0, "shared");
  object_attr_addattr_parse(b, "marked", "unique", gensym("long"), 0, "1");
  long n = 0;
  t_symbol **s = nullptr;
  objectlist_getcommonboxattributes(list({a, b}), &n, &s);
  std::vector<std::string> got = names(n, s);
  auto has = [&](const char *name) { return std::find(got.begin(), got.end(), name) != got.end(); };
  EXPECT_TRUE(has("shared"));
  EXPECT_TRUE(has("patching_rect"));
  for (const char *gone : {"hidden", "aliased", "marked", "onlya"}) EXPECT_FALSE(has(gone)) << gone;
  // The first member's order.
  objectlist_getcommonboxattributes(list({a}), &n, &s);
  std::vector<std::string> alone = names(n, s);
  std::vector<std::string> order;
  // Cuts a's own list down to the shared names without reordering it. Equality with the earlier
  // result then proves that the shared list follows its first member.
  for (const std::string &name : alone)
    if (std::find(got.begin(), got.end(), name) != got.end()) order.push_back(name);
  EXPECT_EQ(order, got);
  // On its own the first member keeps what only it has.
  EXPECT_NE(std::find(alone.begin(), alone.end(), "onlya"), alone.end());
}

TEST_F(ObjectList, AddedAttributesAreInstanceAttributesAndGo) {
  t_object *p = threeBoxes();
  t_objectlist *l = list({boxOf(p, "a"), boxOf(p, "b")});
  t_atom v;
  atom_setlong(&v, 7);
  t_object *first = objectlist_addattr(l, gensym("extra"), gensym("long"), 0, 1, &v);
  // The call returns the new attribute object of the first member, here that of box a.
  EXPECT_EQ(first, object_attr_get(boxOf(p, "a"), gensym("extra")));
  for (const char *id : {"a", "b"}) {
    EXPECT_EQ(object_attr_getlong(boxOf(p, id), gensym("extra")), 7);
    EXPECT_EQ(object_attr_attr_getlong(boxOf(p, id), gensym("extra"), gensym("instanceattr")), 1);
  }
  objectlist_deleteattr(l, gensym("extra"));
  for (const char *id : {"a", "b"}) EXPECT_EQ(object_attr_get(boxOf(p, id), gensym("extra")), nullptr);
}

TEST_F(ObjectList, AnAttachedClientHearsEveryMemberAndItsFreeing) {
  std::vector<std::string> heard;
  auto *client = static_cast<Listener *>(object_alloc(listenerClass()));
  client->heard = &heard;
  // Allocated directly and not through tint(), because the test frees it below while the list
  // still holds it.
  t_object *t1 = static_cast<t_object *>(object_alloc(tintClass()));
  t_object *t2 = tint();
  t_objectlist *l = list({t1, t2});
  objectlist_attach(l, &client->ob);
  t_symbol *space = nullptr, *name = nullptr;
  // The tint was never registered by the test, so finding it in the "box" name space shows that
  // attaching registered it.
  EXPECT_EQ(object_findregisteredbyptr(&space, &name, t1), 0);
  EXPECT_EQ(space, gensym("box"));
  t_object *p = threeBoxes();
  t_objectlist *boxes = list({boxOf(p, "a"), boxOf(p, "b")});
  objectlist_attach(boxes, &client->ob);
  t_atom v;
  atom_setfloat(&v, 23);
  objectlist_attr_setvalueof(boxes, gensym("fontsize"), 1, &v);
  // One set call on a list of two boxes gives two notifications, one from each member.
  EXPECT_EQ(std::count(heard.begin(), heard.end(), "attr_modified fontsize"), 2);
  // Detached before the log is cleared, so what is heard from here on comes from the tints.
  objectlist_detach(boxes, &client->ob);
  heard.clear();
  freeobject(t1);
  EXPECT_NE(std::find(heard.begin(), heard.end(), "free"), heard.end());
  // Freeing a member also takes it out of the attached list, which leaves t2 alone and no dangling
  // pointer behind.
  EXPECT_EQ(members(l), (std::vector<t_object *>{t2}));
  // The client lets go of the remaining member before it is freed, and the log it writes to is
  // still in scope at that point.
  objectlist_detach(l, &client->ob);
  freeobject(&client->ob);
}

TEST_F(ObjectList, SettingThroughTheControllerIsOneUndoStep) {
  t_object *p = threeBoxes();
  t_objectlist *l = list({boxOf(p, "a"), boxOf(p, "b"), boxOf(p, "c")});
  t_atom v;
  atom_setfloat(&v, 31);
  const long before = undoCount(p);
  // Passing the controller is what makes the change undoable. Three boxes change, yet the count
  // rises by one, and a single undo takes the value back from all three.
  objectlist_setattr(l, gensym("fontsize"), ctl(p), 1, &v);
  for (const char *id : {"a", "b", "c"}) EXPECT_EQ(object_attr_getfloat(boxOf(p, id), gensym("fontsize")), 31);
  EXPECT_EQ(undoCount(p), before + 1);
  jpatchercontroller_undo(ctl(p));
  for (const char *id : {"a", "b", "c"}) EXPECT_NE(object_attr_getfloat(boxOf(p, id), gensym("fontsize")), 31);
}

TEST_F(ObjectList, ADictionaryValueGoesThroughTheDictionaryForm) {
  t_object *p = threeBoxes();
  t_objectlist *l = list({boxOf(p, "a"), boxOf(p, "b")});
  t_dictionary *d = dictionary_new();
  t_atom rect[4];
  // The rectangle is 100, 101, 102, 103, so the first number of a and the last of b check both the
  // order of the values and that each box got them.
  for (int i = 0; i < 4; ++i) atom_setfloat(rect + i, 100 + i);
  dictionary_appendatoms(d, gensym("rect"), 4, rect);
  t_atom value;
  atom_setobj(&value, d);
  objectlist_setattr(l, gensym("patching"), ctl(p), 1, &value);
  // The dictionary still belongs to the test after the call. The rectangles are read after it is
  // gone, so they cannot depend on it.
  freeobject(reinterpret_cast<t_object *>(d));
  EXPECT_EQ(rectOf(p, "a")[0], 100);
  EXPECT_EQ(rectOf(p, "b")[3], 103);
}

TEST_F(ObjectList, PastingIntoBoxesOfAPatcherIsOneNamedUndoStep) {
  t_object *p = threeBoxes();
  t_dictionary *entry = dictionary_new();
  dictionary_appendsym(entry, gensym("class"), gensym("transactions"));
  t_atom el;
  t_dictionary *paste = dictionary_new();
  dictionary_appendsym(paste, gensym("id"), gensym("pasteattr"));
  // A label the test chooses itself, so the undo name checked below can come only from this entry.
  dictionary_appendsym(paste, gensym("label"), gensym("Paste Colour"));
  atom_setobj(&el, paste);
  dictionary_appendatoms(entry, gensym("elements"), 1, &el);
  localize_class_fromdictionary(entry);
  freeobject(reinterpret_cast<t_object *>(entry));
  t_objectlist *l = list({boxOf(p, "a"), boxOf(p, "b"), boxOf(p, "c")});
  const double before = red(boxOf(p, "a"));
  t_dictionary *d = dictionary_new();
  t_atom colour[4];
  // Gives 0.9, 0.1, 0.1, 0.1. Only the first number is compared, through red().
  for (int i = 0; i < 4; ++i) atom_setfloat(colour + i, i == 0 ? 0.9 : 0.1);
  dictionary_appendatoms(d, gensym("textcolor"), 4, colour);
  const long steps = undoCount(p);
  EXPECT_EQ(objectlist_apply(l, gensym("textcolor"), d), 0);
  for (const char *id : {"a", "b", "c"}) EXPECT_DOUBLE_EQ(red(boxOf(p, id)), 0.9);
  EXPECT_EQ(undoCount(p), steps + 1);
  EXPECT_STREQ(jpatchercontroller_topundoname(ctl(p)), "Paste Colour");
  jpatchercontroller_undo(ctl(p));
  for (const char *id : {"a", "b", "c"}) EXPECT_DOUBLE_EQ(red(boxOf(p, id)), before);
  // A name the dictionary holds no value for changes nothing and leaves no step.
  EXPECT_NE(objectlist_apply(l, gensym("fontname"), d), 0);
  // The undo above had brought the count back to its starting value, so an equal count here means
  // the failed paste added no step.
  EXPECT_EQ(undoCount(p), steps);
  freeobject(reinterpret_cast<t_object *>(d));
}

TEST_F(ObjectList, PastingOutsideAPatcherLeavesNothingToUndo) {
  t_object *t1 = tint(), *t2 = tint();
  t_dictionary *d = dictionary_new();
  t_atom colour[4];
  for (int i = 0; i < 4; ++i) atom_setfloat(colour + i, 0.5);
  dictionary_appendatoms(d, gensym("color"), 4, colour);
  // With a null name no single attribute is picked out; the "color" held by the dictionary still
  // reaches both objects.
  EXPECT_EQ(objectlist_apply(list({t1, t2}), nullptr, d), 0);
  EXPECT_DOUBLE_EQ(red(t1, "color"), 0.5);
  EXPECT_DOUBLE_EQ(red(t2, "color"), 0.5);
  freeobject(reinterpret_cast<t_object *>(d));
}

// The "Parameter" category decides the first answer. Purgeable needs more: "range" qualifies while
// "parameter_enable" is 0 and stops once it is 1, and the two switches themselves do not qualify
// even while it is off.
TEST_F(ObjectList, ParameterAttributes) {
  t_object *off = tint(), *on = tint();
  object_attr_setlong(on, gensym("parameter_enable"), 1);
  t_object *p = threeBoxes();
  struct Case {
    t_object *object;
    const char *attr;
    long param, purgeable;
  } cases[] = {
      {off, "range", 1, 1},
      {off, "parameter_enable", 1, 0},
      {off, "parameter_mappable", 1, 0},
      {off, "color", 0, 0},
      {off, "nosuch", 0, 0},
      {on, "range", 1, 0},
      {boxOf(p, "a"), "fontsize", 0, 0},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.attr);
    t_objectlist *l = list({c.object});
    EXPECT_EQ(objectlist_attr_isparam(l, gensym(c.attr)), c.param);
    EXPECT_EQ(objectlist_params_purgeable(l, gensym(c.attr)), c.purgeable);
  }
}

// A box's own redraw waits for a visible view; the patcher and the cord
// tell their views at once.
TEST_F(ObjectList, RedrawAsksEachKindInItsOwnWay) {
  t_object *p = make(R"({"patcher":{"boxes":[)" + cell("a", 10, 10) + "," + cell("b", 10, 60) +
                     R"(],"lines":[{"patchline":{"source":["a",0],"destination":["b",0]}}]}})");
  ASSERT_NE(p, nullptr);
  t_object *cord = jpatcher_get_firstline(p);
  ASSERT_NE(cord, nullptr);
  std::vector<std::string> heard;
  view(p, &heard);
  // Messages from loading and from linking the view are run and thrown away, so the log holds just
  // what the redraw causes.
  drain();
  heard.clear();
  objectlist_redraw(list({p, cord, boxOf(p, "a")}));
  drain();
  auto starts = [&](const std::string &prefix) {
    // rfind from position 0 can match only at the start, so this is a prefix test.
    return std::any_of(heard.begin(), heard.end(), [&](const std::string &h) { return h.rfind(prefix, 0) == 0; });
  };
  EXPECT_TRUE(starts("linenotify linechanged"));
  EXPECT_TRUE(starts("patchernotify")) << "the patcher";
}

TEST_F(ObjectList, ShowRevealsTheFirstAndTingesAll) {
  t_object *p = threeBoxes();
  std::vector<std::string> heard;
  // Made directly rather than by view(), as that class has no "tinge" method. The test must
  // therefore unlink and free it itself, before the log goes out of scope.
  auto *v = static_cast<ShowView *>(object_alloc(showViewClass()));
  v->heard = &heard;
  jpatcher_linkview(p, &v->ob);
  objectlist_show(list({boxOf(p, "a"), boxOf(p, "b"), boxOf(p, "c")}));
  EXPECT_NE(std::find(heard.begin(), heard.end(), "tinge 3"), heard.end());
  jpatcher_unlinkview(p, &v->ob);
  freeobject(&v->ob);
}

}  // namespace
