// The box "themecolor" in a patcher: its outlets reach a recording box
// through real cords; colours set from the patcher change for everyone.

#include <string>
#include <vector>

#include "tests/patcher/cord_testing.h"
#include "tests/patcher/styles/style_testing.h"
#include "tests/support/temp_folder.h"
#include "zel/jcolor.h"
#include "zel/path.h"

namespace zel::test {
namespace {

// Checks a box that watches one named colour by wiring its two outlets to receiver boxes and
// comparing the text they log. The fixture registers the classes and defines two colours, patch()
// loads a document holding the box and both receivers, and each test then sends messages or
// changes colours. The receivers append to this one static log, so its lines outlive a patcher. It
// has to be cleared between steps, because the tests compare its whole content, order included.
inline std::vector<std::string> &received() {
  static std::vector<std::string> log;
  return log;
}

// "tcrecv <tag>": records every message with the tag, as text.
struct Recv {
  t_object ob;
  t_symbol *tag;
};

// Builds one line from tag, selector and atoms. A "list" of 0.1 0.2 0.3 1 reaching the receiver
// tagged "left" becomes "left list 0.1 0.2 0.3 1".
void recvAnything(Recv *x, t_symbol *s, long argc, t_atom *argv) {
  std::string line = std::string(x->tag->s_name) + " " + s->s_name;
  char buf[32];
  for (long i = 0; i < argc; ++i) {
    if (atom_gettype(argv + i) == atomtype_sym) {
      line += std::string(" ") + atom_getsym(argv + i)->s_name;
    } else {
      // %g keeps six significant digits and drops trailing zeros, so 1.0 is logged as "1" and tiny
      // rounding differences stay out of the comparison.
      std::snprintf(buf, sizeof buf, " %g", atom_getfloat(argv + i));
      line += buf;
    }
  }
  received().push_back(line);
}

void recvBang(Recv *x) { recvAnything(x, gensym("bang"), 0, nullptr); }

void recvClass() {
  // The static initializer runs once per process, so calling this from every SetUp registers the
  // class a single time.
  static bool done = [] {
    t_class *k = class_new(
        "tcrecv", zel::asMethod(+[](t_symbol *s, long argc, t_atom *argv) -> void * {
          // The lambda must be captureless to become a plain function pointer, so it finds its
          // class again through the name it was created under.
          auto *x = static_cast<Recv *>(object_alloc(class_findbyname(gensym("box"), s)));
          // The fallback tag keeps the pointer non-null, which recvAnything needs when it reads
          // the tag's name.
          x->tag = argc > 0 && atom_gettype(argv) == atomtype_sym ? atom_getsym(argv) : gensym("r");
          return x;
        }),
        nullptr, sizeof(Recv), nullptr, atomtype_gimme, 0);
    class_addmethod(k, zel::asMethod(recvBang), "bang", 0);
    // Both entries share one function; the selector passed in s tells them apart in the log.
    class_addmethod(k, zel::asMethod(recvAnything), "list", atomtype_gimme, 0);
    class_addmethod(k, zel::asMethod(recvAnything), "anything", atomtype_gimme, 0);
    class_register(gensym("box"), k);
    return true;
  }();
  (void)done;
}

class ThemeColorBox : public StyleTest {
 protected:
  void SetUp() override {
    StyleTest::SetUp();
    themecolor_initclass();
    recvClass();
    received().clear();
    const t_jrgba a{0.1, 0.2, 0.3, 1}, bar{0.5, 0.5, 0.5, 1};
    jcolor_newnotify(gensym("tc_a"), &a, nullptr, 1, gensym("Test Colour A"), gensym("Patching"), nullptr);
    jcolor_newnotify(gensym("toolbar_background_active"), &bar, nullptr, 1, nullptr, nullptr, nullptr);
    // Cleared again so that nothing logged while the two colours were being defined reaches a
    // test.
    received().clear();
  }
  // A patcher with a themecolor box of that text, its left outlet to
  // "left" and its right outlet to "right".
  t_object *patch(const std::string &text) {
    const std::string boxes = CordTest::join({CordTest::obj("tc", text, 10, 10),
                                              CordTest::obj("l", "tcrecv left", 10, 60),
                                              CordTest::obj("r", "tcrecv right", 100, 60)});
    const std::string lines = CordTest::join({CordTest::line("tc", 0, "l", 0), CordTest::line("tc", 1, "r", 0)});
    t_object *p = make(CordTest::docWith(boxes, lines));
    // Loading may already have made the box send something; a test should see what it causes
    // itself.
    received().clear();
    return p;
  }
  // With no numbers the message goes out with a count of 0, as "bang" and the query by colour name
  // need.
  static void send(t_object *x, const char *selector, std::vector<double> numbers = {}) {
    std::vector<t_atom> a(numbers.size());
    for (size_t i = 0; i < numbers.size(); ++i) atom_setfloat(&a[i], numbers[i]);
    object_method_typed(x, gensym(selector), (long)a.size(), a.data(), nullptr);
  }
  static std::vector<double> on(const char *id) {
    // The starting value of -1 lies outside the colour range, so a lookup that writes nothing
    // shows up instead of passing for black.
    t_jrgba c{-1, -1, -1, -1};
    jcolor_getcolor(gensym(id), &c, nullptr);
    return {c.red, c.green, c.blue, c.alpha};
  }
  std::vector<std::string> consoleTexts() {
    std::vector<std::string> out;
    for (const ConsoleLine &l : console_.take()) out.push_back(l.text);
    return out;
  }
};

TEST_F(ThemeColorBox, BangReportsAndAChangeBangsTheRightOutlet) {
  t_object *p = patch("themecolor tc_a");
  t_object *tc = objectOf(p, "tc");
  ASSERT_NE(tc, nullptr);
  EXPECT_EQ(object_attr_getsym(tc, gensym("color")), gensym("tc_a"));
  send(tc, "bang");
  EXPECT_EQ(received(), (std::vector<std::string>{"left list 0.1 0.2 0.3 1"}));
  received().clear();
  const t_jrgba next{0.4, 0.4, 0.4, 1};
  jcolor_setcolor(gensym("tc_a"), &next, nullptr);
  // The order is part of the check: the right outlet bangs before the left one sends the new
  // colour.
  EXPECT_EQ(received(), (std::vector<std::string>{"right bang", "left list 0.4 0.4 0.4 1"}));
  received().clear();
  // Another colour is none of its business.
  jcolor_setcolor(gensym("toolbar_background_active"), &next, nullptr);
  EXPECT_TRUE(received().empty());
}

TEST_F(ThemeColorBox, ListAndNamedMessagesSetTheOnColour) {
  t_object *p = patch("themecolor tc_a");
  t_object *tc = objectOf(p, "tc");
  ASSERT_NE(tc, nullptr);
  send(tc, "list", {0.9, 0.8, 0.7, 0.6});
  expectColour(on("tc_a"), {0.9, 0.8, 0.7, 0.6});
  // The box hears its own change: a bang and the new colour.
  EXPECT_EQ(received(), (std::vector<std::string>{"right bang", "left list 0.9 0.8 0.7 0.6"}));
  received().clear();
  const t_jrgba other{0, 0, 0, 1};
  jcolor_newnotify(gensym("tc_b"), &other, nullptr, 1, nullptr, nullptr, nullptr);
  received().clear();
  send(tc, "tc_b", {0.2, 0.4, 0.6, 0.8});
  expectColour(on("tc_b"), {0.2, 0.4, 0.6, 0.8});
  expectColour(on("tc_a"), {0.9, 0.8, 0.7, 0.6});
  // A named message without numbers reports that colour.
  send(tc, "tc_b");
  // The log was last cleared before tc_b was set, so this single line also proves that setting a
  // colour other than the box's own sends nothing from its outlets.
  EXPECT_EQ(received(), (std::vector<std::string>{"left list 0.2 0.4 0.6 0.8"}));
}

TEST_F(ThemeColorBox, AnUnknownNameIsReportedOnTheConsole) {
  t_object *p = patch("themecolor foo");
  t_object *tc = objectOf(p, "tc");
  ASSERT_NE(tc, nullptr);
  // The result is dropped on purpose: taking the lines discards whatever was posted while the
  // patcher loaded.
  consoleTexts();
  send(tc, "bang");
  send(tc, "list", {1, 1, 1, 1});
  EXPECT_EQ(consoleTexts(),
            (std::vector<std::string>{"unknown color name 'foo'", "unknown color name 'foo'"}));
  EXPECT_TRUE(received().empty());
}

TEST_F(ThemeColorBox, ABoxWithoutANameBangsOncePerThemeChange) {
  t_object *p = patch("themecolor");
  t_object *tc = objectOf(p, "tc");
  ASSERT_NE(tc, nullptr);
  EXPECT_EQ(object_attr_getsym(tc, gensym("color")), gensym(""));
  send(tc, "bang");
  EXPECT_TRUE(received().empty());
  // The folder has to live to the end of the test, since the theme file in it is loaded twice.
  TempFolder folder;
  folder.write("t.zeltheme", R"({"colors":[{"id":"tc_a","oncolor":[0.3,0.3,0.3,1.0]},)"
                             R"({"id":"toolbar_background_active","oncolor":[0.2,0.2,0.2,1.0]}]})");
  short path = 0;
  char name[MAX_FILENAME_CHARS] = "";
  ASSERT_EQ(path_frompathname(folder.path().c_str(), &path, name), 0);
  ASSERT_EQ(jcolor_loadtheme("t.zeltheme", path, 0), KERR_NONE);
  // The toolbar colour stands for the theme change; though announced twice,
  // it bangs once.
  EXPECT_EQ(received(), (std::vector<std::string>{"right bang"}));
  received().clear();
  ASSERT_EQ(jcolor_loadtheme("t.zeltheme", path, 0), KERR_NONE);
  // The second load brings the same values as the first, so the bang follows the theme change
  // itself and not a difference in colour.
  EXPECT_EQ(received(), (std::vector<std::string>{"right bang"})) << "and again at the next theme change";
}

TEST_F(ThemeColorBox, ANamedBoxReactsOncePerThemeChangeOfItsColour) {
  t_object *p = patch("themecolor tc_a");
  ASSERT_NE(objectOf(p, "tc"), nullptr);
  TempFolder folder;
  folder.write("t.zeltheme", R"({"colors":[{"id":"tc_a","oncolor":[0.3,0.3,0.3,1.0]},)"
                             R"({"id":"toolbar_background_active","oncolor":[0.2,0.2,0.2,1.0]}]})");
  short path = 0;
  char name[MAX_FILENAME_CHARS] = "";
  ASSERT_EQ(path_frompathname(folder.path().c_str(), &path, name), 0);
  ASSERT_EQ(jcolor_loadtheme("t.zeltheme", path, 0), KERR_NONE);
  // The theme also sets the toolbar colour, yet a box with a name answers for its own colour
  // alone: one bang and one list.
  EXPECT_EQ(received(), (std::vector<std::string>{"right bang", "left list 0.3 0.3 0.3 1"}));
}

TEST_F(ThemeColorBox, ABoxNamedByALabelFollowsThatColour) {
  // The escapes are undone twice: C++ turns each group into \" and JSON turns that into a plain
  // quote. The box text is then themecolor "Test Colour A", whose quoted part is read as one
  // symbol despite its spaces.
  t_object *p = patch("themecolor \\\"Test Colour A\\\"");
  t_object *tc = objectOf(p, "tc");
  ASSERT_NE(tc, nullptr);
  EXPECT_EQ(object_attr_getsym(tc, gensym("color")), gensym("Test Colour A"));
  const t_jrgba next{0.7, 0.1, 0.1, 1};
  // The change is made by id while the box holds the label, so the box must have matched the two.
  jcolor_setcolor(gensym("tc_a"), &next, nullptr);
  EXPECT_EQ(received(), (std::vector<std::string>{"right bang", "left list 0.7 0.1 0.1 1"}));
}

}  // namespace
}  // namespace zel::test
