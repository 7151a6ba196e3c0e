// Colour attributes that follow theme colours.

#include "tests/patcher/styles/style_testing.h"
#include <cstddef>
#include <utility>
#include <vector>

#include "zel/defaults.h"
#include "zel/jcolor.h"
#include "zel/jgraphics_color.h"
#include "zel/jpatcher_document.h"

namespace zel::test {
namespace {

using DynamicColours = StyleTest;

// Sets a colour attribute with a single symbol in place of four numbers. The tests use it with a
// theme colour's name, with its label, and with the empty name to stop following.
t_zel_err setName(t_object *x, const char *attr, const char *name) {
  t_atom a;
  atom_setsym(&a, gensym(name));
  return object_attr_setvalueof(x, gensym(attr), 1, &a);
}

// Takes one colour through its states: bound by name, changed with the theme, then set to numbers
// of its own. The theme is changed once more at the end, because only that shows the link is
// really gone.
TEST_F(DynamicColours, ANameFollowsAndFourNumbersStop) {
  const t_jrgba theme{0.25, 0.5, 0.75, 1};
  jcolor_newnotify(gensym("t_dyn"), &theme, nullptr, 1, gensym("Dynamic Test"), gensym("Patching"), nullptr);
  t_object *p = empty();
  t_object *b = styled(p);
  setName(b, "accentcolor", "t_dyn");
  // Theme colours reach the box through deferred sets, so the queue has to run before the colour
  // is compared.
  drain();
  EXPECT_EQ(object_attr_dynamiccolor_geton(b, gensym("accentcolor")), 1);
  expectColour(colour(b, "accentcolor"), {0.25, 0.5, 0.75, 1});
  const t_jrgba next{0.1, 0.2, 0.3, 1};
  jcolor_setcolor(gensym("t_dyn"), &next, nullptr);
  drain();
  expectColour(colour(b, "accentcolor"), {0.1, 0.2, 0.3, 1});
  setColour(b, "accentcolor", {0.9, 0.8, 0.7, 1});
  drain();
  EXPECT_EQ(object_attr_dynamiccolor_geton(b, gensym("accentcolor")), 0);
  expectColour(colour(b, "accentcolor"), {0.9, 0.8, 0.7, 1});
  // The theme goes back to its first value, and the box must keep 0.9, 0.8, 0.7.
  jcolor_setcolor(gensym("t_dyn"), &theme, nullptr);
  drain();
  expectColour(colour(b, "accentcolor"), {0.9, 0.8, 0.7, 1});
}

// Being able to follow and following are two things: "bgcolor" reports support for it, but starts
// unbound.
TEST_F(DynamicColours, AGlobalStyleDefaultDoesNotFollowButCanBeBound) {
  const t_jrgba theme{0.6, 0.1, 0.1, 1};
  jcolor_newnotify(gensym("t_dyn2"), &theme, nullptr, 1, nullptr, nullptr, nullptr);
  t_object *p = empty();
  t_object *b = styled(p);
  EXPECT_EQ(object_attr_dynamiccolor_supported(b, gensym("bgcolor")), 1);
  EXPECT_EQ(object_attr_dynamiccolor_geton(b, gensym("bgcolor")), 0);
  EXPECT_EQ(object_attr_dynamiccolor_equalsdefault(b, gensym("bgcolor")), 0);
  // A label binds as its colour does.
  jcolor_newnotify(gensym("t_dyn3"), &theme, nullptr, 1, gensym("Dyn Three"), nullptr, nullptr);
  setName(b, "bgcolor", "Dyn Three");
  drain();
  // The binding was made with the label "Dyn Three", yet the name kept is that of the colour, so a
  // later change of label does not matter to this check.
  EXPECT_EQ(object_attr_dynamiccolor_getname(b, gensym("bgcolor")), gensym("t_dyn3"));
  expectColour(colour(b, "bgcolor"), {0.6, 0.1, 0.1, 1});
  // The empty symbol stops following.
  setName(b, "bgcolor", "");
  // Checked without a drain: following ends at once, not when the queue runs.
  EXPECT_EQ(object_attr_dynamiccolor_geton(b, gensym("bgcolor")), 0);
}

}  // namespace
}  // namespace zel::test

namespace zel::test {
namespace {

// "dynbox": a box whose "fgcolor" follows the theme colour "t_fg" unless
// told otherwise, and whose "plaincolor" has no theme colour at all.
// "dynsavebox" saves both, and has a "bgcolor" driven by the box's style.
struct DynBox {
  // The box has to be the first member, because the allocated memory is used as a DynBox and as a
  // box at the same address.
  zel::patcher::Box box;
  // Four doubles each, matching the count and the "float64" type with which the attributes are
  // added.
  double fgcolor[4];
  double plaincolor[4];
  double bgcolor[4];
};

// Builds one of the test's box classes. With saved on, its colours are marked for saving and it
// gains the styled "bgcolor"; fgDefault names the theme colour that "fgcolor" follows. The class
// is registered last, once all attributes are in place.
t_class *newDynClass(const char *name, bool saved, const char *fgDefault = "t_fg") {
  auto make = +[](t_symbol *s, long argc, t_atom *argv) -> void * {
    // The lambda captures nothing, as a plain function pointer requires, so it finds its class by
    // the name it is called with. That lets one constructor serve all the classes made here.
    auto *x = static_cast<DynBox *>(object_alloc(class_findbyname(gensym("box"), s)));
    // A box that cannot be set up is freed again and null returned, so no caller gets a half-made
    // one.
    if (jbox_new(&x->box.ob, 0, argc, argv) != KERR_NONE) {
      freeobject(&x->box.ob);
      return nullptr;
    }
    x->box.object = &x->box.ob;
    // Its own attributes, as a box class applies them after the box's.
    for (long i = 0; i < argc; ++i)
      if (auto *d = reinterpret_cast<t_dictionary *>(object_dictionaryarg(1, argv + i))) attr_dictionary_process(x, d);
    // Comes after the attributes, so the box is declared ready with its own colours already in it.
    jbox_ready(&x->box.ob);
    return x;
  };
  t_class *k = class_new(name, zel::asMethod(make), zel::asMethod(+[](DynBox *x) { jbox_free(&x->box.ob); }),
                         sizeof(DynBox), nullptr, atomtype_gimme, 0);
  jbox_initclass(k, 0);
  std::vector<std::pair<const char *, size_t>> colours = {{"fgcolor", offsetof(DynBox, fgcolor)},
                                                          {"plaincolor", offsetof(DynBox, plaincolor)}};
  // The offset is listed only for a saved class; in the other classes the field exists but no
  // attribute reaches it.
  if (saved) colours.emplace_back("bgcolor", offsetof(DynBox, bgcolor));
  for (auto [attr, offset] : colours) {
    // The offset is all that differs between the colours; they share the type, the count of 4 and
    // the setter.
    class_addattr(k, attr_offset_array_new(attr, gensym("float64"), 4, 0, nullptr,
                                           zel::asMethod(jgraphics_attr_setrgba), 0, offset));
    class_attr_addattr_format(k, attr, "style", gensym("symbol"), 0, "s", gensym("rgba"));
    if (saved) class_attr_addattr_parse(k, attr, "save", gensym("long"), 0, "1");
  }
  // The default's name is attached before following is initialised for the attribute. "plaincolor"
  // gets neither and so stays a colour without a theme.
  class_attr_addattr_format(k, "fgcolor", "dynamiccolor_default", gensym("symbol"), 0, "s", gensym(fgDefault));
  class_attr_dynamiccolor_init(k, "fgcolor", 0);
  if (saved) class_attr_setstyle(k, "bgcolor");
  class_register(gensym("box"), k);
  return k;
}

// The static keeps the class from being made twice under one name, however many tests ask for it.
t_class *dynClass() {
  static t_class *c = newDynClass("dynbox", false);
  return c;
}

// Its text colour follows a host colour ("trelo_" and the table's name).
t_class *dynHostClass() {
  static t_class *c = newDynClass("dynhostbox", false, "trelo_control_fg");
  return c;
}

t_class *dynSaveClass() {
  static t_class *c = newDynClass("dynsavebox", true);
  return c;
}

class Dynamic : public StyleTest {
 protected:
  void SetUp() override {
    // The theme colours are made after the base set-up, so they exist before a test makes its
    // first box.
    StyleTest::SetUp();
    const t_jrgba fg{0.2, 0.4, 0.6, 1}, fill{0.7, 0.7, 0.1, 1};
    jcolor_newnotify(gensym("t_fg"), &fg, nullptr, 1, gensym("Foreground"), gensym("Patching"), nullptr);
    // "t_fill" and "t_other" share one value on purpose or not, so a colour check cannot tell them
    // apart; tests that must know which is bound ask for the name.
    jcolor_newnotify(gensym("t_fill"), &fill, nullptr, 1, nullptr, nullptr, nullptr);
    jcolor_newnotify(gensym("t_other"), &fill, nullptr, 1, nullptr, nullptr, nullptr);
  }
  // A dynbox (or a box of class c) made from its saved entry,
  // post-processed as the loader does.
  t_object *loaded(t_object *p, const std::string &json, t_class *c = nullptr) {
    // json comes without its outer braces, so an empty string makes the entry {} of a box that
    // saved nothing.
    t_object *b = boxOf((c ? c : dynClass())->name, p, "{" + json + "}");
    t_dictionary *d = dictFrom("{" + json + "}");
    // Saved expressions are processed before the colours are judged. A box can hold exactly its
    // theme's colour and still have an empty expression that says it stopped, and that has to win.
    object_process_saved_attr_attributes(b, d);
    object_dynamiccolor_postprocess(b, d);
    freeobject(reinterpret_cast<t_object *>(d));
    return b;
  }
  // Turns atoms into strings so that mixed lists compare at once. Symbols keep their text; numbers
  // go through %g, which prints 0.2 as "0.2" and a whole 1 as "1".
  static std::vector<std::string> texts(long n, t_atom *a) {
    std::vector<std::string> out;
    char buf[32];
    for (long i = 0; i < n; ++i) {
      if (atom_gettype(a + i) == atomtype_sym) {
        out.push_back(atom_getsym(a + i)->s_name);
      } else {
        std::snprintf(buf, sizeof buf, "%g", atom_getfloat(a + i));
        out.push_back(buf);
      }
    }
    return out;
  }
  // Returns one inspector cell as text. The atom array is allocated for the caller and is freed
  // once it has been copied.
  static std::vector<std::string> cell(t_object *b, const char *attr) {
    long n = 0;
    t_atom *a = nullptr;
    object_attr_dynamiccolor_getatomsforinspector(b, gensym(attr), &n, &a);
    std::vector<std::string> out = texts(n, a);
    sysmem_freeptr(a);
    return out;
  }
};

// Follows the "expression" attribute through four writes: bound by name, a bare prefix, another
// colour, and empty.
TEST_F(Dynamic, ExpressionBindsRefusesABarePrefixAndTheEmptySymbolStops) {
  t_object *b = styled(empty());
  setName(b, "accentcolor", "t_fg");
  drain();
  EXPECT_EQ(object_attr_attr_getsym(b, gensym("accentcolor"), gensym("expression")), gensym("themecolor.t_fg"));
  t_atom a;
  atom_setsym(&a, gensym("themecolor."));
  EXPECT_EQ(object_attr_attr_setvalueof(b, gensym("accentcolor"), gensym("expression"), 1, &a), KERR_GENERIC);
  // The refused write must not have disturbed the earlier binding.
  EXPECT_EQ(object_attr_dynamiccolor_getname(b, gensym("accentcolor")), gensym("t_fg"));
  atom_setsym(&a, gensym("themecolor.t_fill"));
  EXPECT_EQ(object_attr_attr_setvalueof(b, gensym("accentcolor"), gensym("expression"), 1, &a), KERR_NONE);
  drain();
  expectColour(colour(b, "accentcolor"), {0.7, 0.7, 0.1, 1});
  atom_setsym(&a, gensym(""));
  EXPECT_EQ(object_attr_attr_setvalueof(b, gensym("accentcolor"), gensym("expression"), 1, &a), KERR_NONE);
  drain();
  EXPECT_EQ(object_attr_dynamiccolor_geton(b, gensym("accentcolor")), 0);
  // Green is a value the box never had, so finding it would mean the box still follows "t_fill".
  const t_jrgba changed{0, 1, 0, 1};
  jcolor_setcolor(gensym("t_fill"), &changed, nullptr);
  drain();
  EXPECT_NE(colour(b, "accentcolor"), (std::vector<double>{0, 1, 0, 1}));
}

// While the fill follows a theme colour its type reads "color". The gradient type is expected back
// afterwards, so following must not overwrite it for good.
TEST_F(Dynamic, AGradientFillComesBackWhenFollowingStops) {
  t_object *b = styled(empty());
  ASSERT_EQ(object_attr_getsym(b, gensym("bgfillcolor_type")), gensym("gradient"));
  setName(b, "bgfillcolor", "t_fill");
  drain();
  EXPECT_EQ(object_attr_dynamiccolor_geton(b, gensym("bgfillcolor")), 1);
  EXPECT_EQ(object_attr_getsym(b, gensym("bgfillcolor_type")), gensym("color"));
  // A user sends the box four numbers under the attribute's name.
  std::vector<t_atom> v(4);
  const double rgba[4] = {0.1, 0.2, 0.3, 1};
  for (int i = 0; i < 4; ++i) atom_setfloat(&v[(size_t)i], rgba[i]);
  // Sent as a message, a different way in than the attribute call used by setName; it has to stop
  // the following just the same.
  object_method_typed(b, gensym("bgfillcolor"), 4, v.data(), nullptr);
  drain();
  EXPECT_EQ(object_attr_dynamiccolor_geton(b, gensym("bgfillcolor")), 0);
  EXPECT_EQ(object_attr_getsym(b, gensym("bgfillcolor_type")), gensym("gradient"));
  t_dictionary *own = ownFill(b, "bgfillcolor");
  ASSERT_NE(own, nullptr);
  // The type is a gradient again, but the four numbers are not lost: they are in the "color" of
  // the box's own fill.
  expectColour(fillColour(own, "color"), {0.1, 0.2, 0.3, 1});
}

// A document from before the themes saved the host colour's old default;
// loaded under a theme that changed it, the colour keeps following.
TEST_F(Dynamic, ALoadedColourEqualToTheHostColoursOldDefaultKeepsFollowing) {
  const t_jrgba theme{0.2, 0.4, 0.6, 1};
  // Made before any box is loaded, because the comparison with the current theme happens during
  // loading.
  jcolor_newnotify(gensym("trelo_control_fg"), &theme, nullptr, 1, nullptr, nullptr, nullptr);
  t_object *p = empty();
  const struct {
    const char *saved;
    long on;
  } rows[] = {{R"("fgcolor":[0.0,0.0,0.0,1.0])", 1}, {R"("fgcolor":[0.9,0.0,0.0,1.0])", 0},
              {R"("fgcolor":[0.2,0.4,0.6,1.0])", 1}};
  // Black counts as the old default and keeps following, as does the current theme colour 0.2,
  // 0.4, 0.6. The red in the second row matches neither and stops.
  for (const auto &r : rows) {
    SCOPED_TRACE(r.saved);
    t_object *b = loaded(p, r.saved, dynHostClass());
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(object_attr_dynamiccolor_geton(b, gensym("fgcolor")), r.on);
  }
}

// Loads three boxes: one saved with the theme's colour, one with another colour, one with none.
// Only a colour that differs is taken as the user's own.
TEST_F(Dynamic, ALoadedColourEqualToItsThemeColourKeepsFollowing) {
  t_object *p = empty();
  t_object *same = loaded(p, R"("fgcolor":[0.2,0.4,0.6,1.0])");
  t_object *other = loaded(p, R"("fgcolor":[0.9,0.0,0.0,1.0])");
  t_object *unsaved = loaded(p, "");
  EXPECT_EQ(object_attr_dynamiccolor_geton(same, gensym("fgcolor")), 1);
  EXPECT_EQ(object_attr_dynamiccolor_geton(other, gensym("fgcolor")), 0);
  EXPECT_EQ(object_attr_dynamiccolor_geton(unsaved, gensym("fgcolor")), 1);
  // A new theme colour separates real following from a value that merely happened to match.
  const t_jrgba next{0.3, 0.3, 0.3, 1};
  jcolor_setcolor(gensym("t_fg"), &next, nullptr);
  drain();
  expectColour(colour(same, "fgcolor"), {0.3, 0.3, 0.3, 1});
  expectColour(colour(unsaved, "fgcolor"), {0.3, 0.3, 0.3, 1});
  expectColour(colour(other, "fgcolor"), {0.9, 0, 0, 1});
  // A box following its default saves no binding; one that stopped saves
  // the empty "expression", so that it stays stopped when loaded again.
  EXPECT_EQ(object_attr_dynamiccolor_equalsdefault(same, gensym("fgcolor")), 1);
  for (auto [box, want] : {std::pair{same, ""}, std::pair{other, R"({"fgcolor":{"expression":""}})"}}) {
    t_dictionary *d = dictionary_new();
    object_append_saved_attr_attributes(box, d);
    t_object *saved = nullptr;
    dictionary_getdictionary(d, gensym("saved_attribute_attributes"), &saved);
    // The wanted text only chooses the branch. Where it is not empty, the entry is checked key by
    // key below.
    if (!*want) {
      EXPECT_EQ(saved, nullptr);
    } else {
      ASSERT_NE(saved, nullptr);
      t_object *entry = nullptr;
      ASSERT_EQ(dictionary_getdictionary(reinterpret_cast<t_dictionary *>(saved), gensym("fgcolor"), &entry), KERR_NONE);
      // Starts at null, which is not the empty symbol, so an entry without "expression" cannot
      // pass.
      t_symbol *expr = nullptr;
      EXPECT_EQ(dictionary_getsym(reinterpret_cast<t_dictionary *>(entry), gensym("expression"), &expr), KERR_NONE);
      EXPECT_EQ(expr, gensym(""));
    }
    freeobject(reinterpret_cast<t_object *>(d));
  }
}

// In both boxes the saved colour points the other way. Black differs from "t_fg", yet the box
// follows the colour named in its expression; the second has the very colour of "t_fg", yet its
// empty expression keeps it stopped.
TEST_F(Dynamic, ASavedBindingIsRestored) {
  t_object *b = loaded(empty(), R"("fgcolor":[0.0,0.0,0.0,1.0],)"
                                R"("saved_attribute_attributes":{"fgcolor":{"expression":"themecolor.t_other"}})");
  EXPECT_EQ(object_attr_dynamiccolor_geton(b, gensym("fgcolor")), 1);
  EXPECT_EQ(object_attr_dynamiccolor_getname(b, gensym("fgcolor")), gensym("t_other"));
  // The black from the document is replaced by the value of "t_other".
  expectColour(colour(b, "fgcolor"), {0.7, 0.7, 0.1, 1});
  t_object *stopped = loaded(empty(), R"("fgcolor":[0.2,0.4,0.6,1.0],)"
                                      R"("saved_attribute_attributes":{"fgcolor":{"expression":""}})");
  EXPECT_EQ(object_attr_dynamiccolor_geton(stopped, gensym("fgcolor")), 0);
}

TEST_F(Dynamic, QuickThemeChangesKeepAStyledColourFollowing) {
  t_object *b = styled(empty());
  setName(b, "accentcolor", "t_fg");
  drain();
  // Two changes before the deferred sets have run.
  const t_jrgba one{0.1, 0.1, 0.1, 1}, two{0.9, 0.9, 0.9, 1};
  // Both changes are made with no drain between them, so the first set runs when the theme already
  // has its second value. It must not be taken for four numbers from a user, which would end the
  // following.
  jcolor_setcolor(gensym("t_fg"), &one, nullptr);
  jcolor_setcolor(gensym("t_fg"), &two, nullptr);
  drain();
  EXPECT_EQ(object_attr_dynamiccolor_geton(b, gensym("accentcolor")), 1);
  expectColour(colour(b, "accentcolor"), {0.9, 0.9, 0.9, 1});
  // A third change checks that the link itself survived, not just the last value.
  const t_jrgba three{0.5, 0.5, 0.5, 1};
  jcolor_setcolor(gensym("t_fg"), &three, nullptr);
  drain();
  expectColour(colour(b, "accentcolor"), {0.5, 0.5, 0.5, 1});
}

// The stopped box holds exactly the old default. A rule that replaced any colour equal to the old
// default would change it, which makes this the telling case.
TEST_F(Dynamic, AChangedDefaultLeavesAStoppedColourAlone) {
  t_object *p = empty();
  t_object *following = loaded(p, "");
  t_object *stopped = loaded(p, R"("fgcolor":[0.9,0.0,0.0,1.0])");
  ASSERT_EQ(object_attr_dynamiccolor_geton(stopped, gensym("fgcolor")), 0);
  t_atom before[4], after[4];
  for (int i = 0; i < 4; ++i) {
    // Gives 0.9 for i = 0, 0 for 1 and 2, and 1 for 3: the red of the stopped box with full alpha.
    atom_setfloat(before + i, 0.9 * (i == 0) + (i == 3));
    atom_setfloat(after + i, 0.5);
  }
  t_defaults_change change{nullptr, 4, before, gensym("fgcolor"), gensym("dynbox"), 4, after, gensym("dynbox_fgcolor")};
  for (t_object *b : {following, stopped}) defaults_setdefaultvalue(b, &change);
  drain();
  EXPECT_EQ(object_attr_dynamiccolor_geton(stopped, gensym("fgcolor")), 0);
  expectColour(colour(stopped, "fgcolor"), {0.9, 0, 0, 1});
  // The following box takes neither the old nor the new default but stays with its theme colour.
  EXPECT_EQ(object_attr_dynamiccolor_geton(following, gensym("fgcolor")), 1);
  expectColour(colour(following, "fgcolor"), {0.2, 0.4, 0.6, 1});
}

TEST_F(Dynamic, ExtendedAccessorsAndInspectorCells) {
  t_object *b = loaded(empty(), "");
  // The extended accessors are methods of the class's attribute object, so the box goes along as
  // an argument.
  t_object *classattr = class_attr_get(dynClass(), gensym("fgcolor"));
  long n = 0;
  t_atom *a = nullptr;
  ASSERT_EQ((t_zel_err)(t_ptr_int)object_method(classattr, gensym("get_ext"), b, &n, &a), KERR_NONE);
  // Six atoms: the four components, the name of the theme colour and a 1 while it is followed.
  EXPECT_EQ(texts(n, a), (std::vector<std::string>{"0.2", "0.4", "0.6", "1", "t_fg", "1"}));
  sysmem_freeptr(a);
  // Without a theme colour the cell is just the four numbers.
  EXPECT_EQ(cell(b, "plaincolor").size(), 4u);
  // Twelve atoms: the six of get_ext, then four components again, the label in place of the name,
  // and a last number.
  EXPECT_EQ(cell(b, "fgcolor"), (std::vector<std::string>{"0.2", "0.4", "0.6", "1", "t_fg", "1", "0.2", "0.4", "0.6",
                                                         "1", "Foreground", "-1"}));
  // Before binding: the value and the word "dynamiccolor"; for a fill only the word.
  t_object *s = styled(empty());
  // Five is the four components plus the one word.
  EXPECT_EQ(cell(s, "accentcolor").size(), 5u);
  EXPECT_EQ(cell(s, "accentcolor").back(), "dynamiccolor");
  EXPECT_EQ(cell(s, "bgfillcolor"), (std::vector<std::string>{"dynamiccolor"}));
  // set_ext with four atoms stops following and shows them.
  t_atom four[4];
  for (int i = 0; i < 4; ++i) atom_setfloat(four + i, 0.5);
  // The atom count is passed as a pointer-sized argument and has to match the array behind it.
  EXPECT_EQ((t_zel_err)(t_ptr_int)object_method(classattr, gensym("set_ext"), b, (void *)4, four), KERR_NONE);
  EXPECT_EQ(object_attr_dynamiccolor_geton(b, gensym("fgcolor")), 0);
  expectColour(colour(b, "fgcolor"), {0.5, 0.5, 0.5, 0.5});
  // Six atoms bind again, a label taken to its colour.
  t_atom six[6];
  for (int i = 0; i < 4; ++i) atom_setfloat(six + i, 0.5);
  // The label "Foreground" stands where the name would be. The four 0.5 before it do not stick,
  // since the bound colour decides the value.
  atom_setsym(six + 4, gensym("Foreground"));
  atom_setlong(six + 5, 1);
  EXPECT_EQ((t_zel_err)(t_ptr_int)object_method(classattr, gensym("set_ext"), b, (void *)6, six), KERR_NONE);
  EXPECT_EQ(object_attr_dynamiccolor_getname(b, gensym("fgcolor")), gensym("t_fg"));
  expectColour(colour(b, "fgcolor"), {0.2, 0.4, 0.6, 1});
  // A count of two fits neither form and is refused.
  EXPECT_EQ((t_zel_err)(t_ptr_int)object_method(classattr, gensym("set_ext"), b, (void *)2, six), KERR_GENERIC);
}

// One box goes through all the rows, so each row starts from the state the one before left.
// "fgcolor" is bound to "t_other" in the fourth row and therefore still written in the last two.
// "plaincolor" has no theme default to match and is written in every row.
TEST_F(Dynamic, ABoxWritesAColourOffItsThemeDefaultAndAStyleColourSetOnItself) {
  t_object *p = empty();
  t_object *b = loaded(p, "", dynSaveClass());
  ASSERT_NE(b, nullptr);
  drain();
  // Each row changes the box, then says which colours its entry holds.
  struct Row {
    const char *step;
    // A plain function pointer, so the lambdas in the table may capture nothing and get the box as
    // their argument.
    void (*change)(t_object *);
    bool fgcolor, plaincolor, bgcolor;
  } rows[] = {
      {"as made", [](t_object *) {}, false, true, false},
      {"fgcolor set to four numbers", [](t_object *x) { setColour(x, "fgcolor", {0.9, 0, 0, 1}); }, true, true,
       false},
      {"fgcolor bound to its theme colour again", [](t_object *x) { setName(x, "fgcolor", "t_fg"); }, false, true,
       false},
      {"fgcolor bound to another theme colour", [](t_object *x) { setName(x, "fgcolor", "t_other"); }, true, true,
       false},
      {"bgcolor set on the box itself",
       [](t_object *x) {
         setColour(x, "bgcolor", {0.1, 0.2, 0.3, 1});
         // Marks the colour as the box's own and no longer the style's; the last row reverses just
         // this flag, and the entry disappears.
         object_attr_setinherited(x, gensym("bgcolor"), 0, 0);
       },
       true, true, true},
      {"bgcolor inherited again", [](t_object *x) { object_attr_setinherited(x, gensym("bgcolor"), 1, 0); }, true,
       true, false},
  };
  for (const Row &r : rows) {
    SCOPED_TRACE(r.step);
    r.change(b);
    // The changes may be deferred, so they are run before the box writes its entry.
    drain();
    t_dictionary *d = dictionary_new();
    object_method(b, gensym("appendtodictionary"), d);
    // The keys are checked for absence too, so a colour written without need fails the row.
    EXPECT_EQ(dictionary_hasentry(d, gensym("fgcolor")), r.fgcolor ? 1 : 0);
    EXPECT_EQ(dictionary_hasentry(d, gensym("plaincolor")), r.plaincolor ? 1 : 0);
    EXPECT_EQ(dictionary_hasentry(d, gensym("bgcolor")), r.bgcolor ? 1 : 0);
    freeobject(reinterpret_cast<t_object *>(d));
  }
  freeobject(b);
}

TEST_F(Dynamic, APatchersLockedBackgroundNeverFollowsTheHostHere) {
  t_object *p = empty();
  // As the program's service table does when the patcher class is made.
  class_attr_dynamiccolor_init(object_class(p), "locked_bgcolor", 2);
  // Both start at 0, so the 1 and the 2 expected below must come from the call.
  long has = 0, host = 0;
  // The last argument changes the answer: with -1 the default's name is empty, with 1 it is not,
  // while the attribute is reported as having a default.
  EXPECT_EQ(object_attr_dynamiccolor_getdefault_ext_plus(p, gensym("locked_bgcolor"), &has, &host, -1), gensym(""));
  EXPECT_EQ(has, 1);
  EXPECT_EQ(host, 2);
  EXPECT_NE(object_attr_dynamiccolor_getdefault_ext_plus(p, gensym("locked_bgcolor"), &has, &host, 1), gensym(""));
  // The document has a "bgcolor" but says nothing of "locked_bgcolor", so nothing saved keeps that
  // colour from following; it still has to stay off.
  t_dictionary *d = dictFrom(R"({"bgcolor":[0.5,0.5,0.5,1.0]})");
  object_dynamiccolor_postprocess(p, d);
  freeobject(reinterpret_cast<t_object *>(d));
  EXPECT_EQ(object_attr_dynamiccolor_geton(p, gensym("locked_bgcolor")), 0);
  EXPECT_EQ(object_attr_dynamiccolor_equalsdefault(p, gensym("locked_bgcolor")), 0);
}

}  // namespace
}  // namespace zel::test
