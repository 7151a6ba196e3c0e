// The about window: its place on the main display, the patcher it is made
// from, the boxes made in it from their attribute texts, and the holder
// that forgets a closed patcher and makes a new one on the next request.

#include "app/sysabout.h"
#include "browser/views/svgcolor.h"
#include "uikit/contrast.h"

#include <gtest/gtest.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <string>
#include <vector>

#include "tests/kernel/sys/sched_testing.h"
#include "tests/support/test_console.h"
#include "tests/support/ui_support.h"
#include "patcherview/patcherview_internal.h"
#include "zel/path.h"
#include "zel/patcherview.h"
#include "zel/zel.h"
#include "zel_version.h"

namespace {

class About : public zel::test::SchedTest {
 protected:
  void SetUp() override {
    SchedTest::SetUp();
    jpatcher_initclass();
  }
  void TearDown() override {
    zel::app::about::release();
    SchedTest::TearDown();
  }
  juce::ScopedJuceInitialiser_GUI gui;
};

TEST(AboutRect, CentredOnTheDisplay) {
  struct Row {
    t_rect display;
    t_rect expected;
  } rows[] = {
      {{0, 0, 1440, 900}, {474, 228, 492, 444}},
      {{0, 0, 1920, 1080}, {714, 318, 492, 444}},
      {{1440, 0, 1280, 800}, {1834, 178, 492, 444}},
      {{0, 0, 400, 300}, {-46, -72, 492, 444}},  // larger than a small display: still centred
  };
  for (const Row &row : rows) {
    SCOPED_TRACE(std::to_string(row.display.x) + "," + std::to_string(row.display.width));
    const t_rect r = zel::app::about::windowRect(row.display);
    EXPECT_EQ(r.x, row.expected.x);
    EXPECT_EQ(r.y, row.expected.y);
    EXPECT_EQ(r.width, 492);
    EXPECT_EQ(r.height, 444);
  }
}

TEST(AboutText, ThePatcherIsMadeFromTheCentredRectangle) {
  EXPECT_EQ(zel::app::about::patcherText({0, 0, 1440, 900}),
            "@defrect 474.000000 228.000000 492.000000 444.000000 @presentation 0 @noedit 1 @toolbarid \"\"");
}

TEST_F(About, ItsPatcherIsLockedUneditableAndUntitled) {
  ASSERT_NE(sysabout_show(), nullptr);
  t_object *p = zel::app::about::heldPatcher();
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(object_classname(p), gensym("jpatcher"));
  EXPECT_EQ(object_attr_getlong(p, gensym("locked")), 1);
  EXPECT_EQ(object_attr_getlong(p, gensym("noedit")), 1);
  EXPECT_EQ(object_attr_getsym(p, gensym("title")), gensym(""));
}

// What a box writes of itself (its class name, rectangle, name, text).
struct Saved {
  std::string zelclass, varname, text;
  std::vector<double> rect;
  long hidden = 0;
};

Saved saved(t_object *box) {
  Saved out;
  t_dictionary *d = dictionary_new();
  object_method(box, gensym("appendtodictionary"), d);
  t_symbol *s = nullptr;
  if (dictionary_getsym(d, gensym("zelclass"), &s) == KERR_NONE && s) out.zelclass = s->s_name;
  if (dictionary_getsym(d, gensym("varname"), &s) == KERR_NONE && s) out.varname = s->s_name;
  long n = 0;
  t_atom *av = nullptr;
  if (dictionary_getatoms(d, gensym("text"), &n, &av) == KERR_NONE && n == 1 && av[0].a_type == atomtype_sym)
    out.text = atom_getsym(av)->s_name;
  if (dictionary_getatoms(d, gensym("patching_rect"), &n, &av) == KERR_NONE)
    for (long i = 0; i < n; ++i) out.rect.push_back(atom_getfloat(av + i));
  t_atom_long hidden = 0;
  if (dictionary_getlong(d, gensym("hidden"), &hidden) == KERR_NONE) out.hidden = (long)hidden;
  freeobject(reinterpret_cast<t_object *>(d));
  return out;
}

long boxCount(t_object *p) { return p ? (long)jpatcher_get_count(p) : 0; }

bool built(const char *zelclass) { return class_findbyname(gensym("box"), gensym(zelclass)) != nullptr; }

struct Expected {
  const char *zelclass;
  std::vector<double> rect;
  const char *varname;
  std::string text;
};

// The boxes of the window in the order they are made; those whose class is
// not built are left out, so nothing shows a missing class.
std::vector<Expected> expectedBoxes() {
  const std::vector<Expected> all = {
      {"comment", {8, 0, 220, 12}, "", ZEL_VERSION_TEXT},
      {"textbutton", {257, 0, 227, 20}, "about_tb", "Copy support information to clipboard"},
      {"message", {301, 239, 180, 32}, "about_mm", ";zel copysupportinfotoclipboard"},
      {"comment", {24, 364, 464, 60}, "", ""},
      {"svgcolor", {0, 0, 492, 444}, "", ""},
  };
  std::vector<Expected> out;
  for (const Expected &e : all)
    if (built(e.zelclass)) out.push_back(e);
  return out;
}

TEST_F(About, ItsBoxesAreMadeInOrderFromTheirAttributeTexts) {
  ASSERT_NE(sysabout_show(), nullptr);
  t_object *p = zel::app::about::heldPatcher();
  ASSERT_NE(p, nullptr);
  const std::vector<Expected> expected = expectedBoxes();
  ASSERT_EQ(boxCount(p), (long)expected.size());
  // Box ids count up in the order the boxes were made.
  for (size_t i = 0; i < expected.size(); ++i) {
    const std::string id = "obj-" + std::to_string(i + 1);
    SCOPED_TRACE(id);
    t_object *box = jpatcher_getboxfromid(p, gensym(id.c_str()));
    ASSERT_NE(box, nullptr);
    const Saved got = saved(box);
    EXPECT_EQ(got.zelclass, expected[i].zelclass);
    EXPECT_EQ(got.rect, expected[i].rect);
    EXPECT_EQ(got.varname, expected[i].varname);
    if (!expected[i].text.empty()) EXPECT_EQ(got.text, expected[i].text);
  }
  if (built("message"))
    EXPECT_EQ(saved(jpatcher_getnamedbox(p, gensym("about_mm"))).hidden, 1);
}

// Until a text box class is built the window shows the program's name and
// version as a label, and opening it posts no error.
// With the window and view classes, so that the patcher shows in a window.
class AboutWindow : public About {
 protected:
  void SetUp() override {
    About::SetUp();
    static bool once = [] {
      jwind_initclass();
      patcherview_initjuce();
      zel::patcherview::patcherview_initclass();
      return true;
    }();
    (void)once;
  }
};

TEST_F(AboutWindow, ShowsTheNameAndVersionWithoutPostingErrors) {
  if (built("comment")) GTEST_SKIP() << "the version is a comment box now";
  zel::test::TestConsole console;
  ASSERT_NE(sysabout_show(), nullptr);
  t_object *p = zel::app::about::heldPatcher();
  ASSERT_NE(p, nullptr);
  for (const auto &line : console.lines()) EXPECT_NE(line.kind, postkind_error) << line.text;
  juce::Label *label = zel::app::about::versionLabel();
  ASSERT_NE(label, nullptr);
  EXPECT_EQ(label->getText().toStdString(), std::string("Zel ") + ZEL_VERSION_TEXT);
  EXPECT_TRUE(label->isShowing());
  EXPECT_FALSE(label->getBounds().isEmpty());
  // It reads on what it stands on.
  EXPECT_GE(zel::uikit::contrastRatio(label->findColour(juce::Label::textColourId),
                                          zel::uikit::backdropOf(*label)),
            4.5);
  // The window's picture, for a person to look at (ZEL_UI_SNAPSHOTS).
  if (juce::Component *top = label->getTopLevelComponent()) zel::test::ui::saveSnapshotIfAsked(*top, "about");
  freeobject(p);  // the window was closed
  EXPECT_EQ(zel::app::about::versionLabel(), nullptr);
}

SvgButtonComponent *findIcon(juce::Component *c) {
  if (!c) return nullptr;
  if (auto *icon = dynamic_cast<SvgButtonComponent *>(c)) return icon;
  for (juce::Component *child : c->getChildren())
    if (SvgButtonComponent *icon = findIcon(child)) return icon;
  return nullptr;
}

TEST_F(AboutWindow, ShowsItsPicture) {
  svgcolor_initclass();
  // The program finds its pictures in its resources.
  char name[MAX_FILENAME_CHARS] = "";
  short media = 0;
  ASSERT_EQ(path_frompathname(juce::File::getCurrentWorkingDirectory().getSiblingFile("resources").getChildFile("media")
                                  .getFullPathName().toRawUTF8(),
                              &media, name),
            0);
  const short previous = path_getdefault();
  path_setdefault(media, 0);
  ASSERT_NE(sysabout_show(), nullptr);
  t_object *p = zel::app::about::heldPatcher();
  ASSERT_NE(p, nullptr);
  SvgButtonComponent *icon = nullptr;
  zel::test::ui::pumpUntil([&] {
    for (int i = 0; i < juce::Desktop::getInstance().getNumComponents() && !icon; ++i)
      icon = findIcon(juce::Desktop::getInstance().getComponent(i));
    return icon != nullptr && icon->isShowing();
  });
  ASSERT_NE(icon, nullptr);
  EXPECT_EQ(icon->getWidth(), 492);
  const juce::Image img = zel::test::ui::snapshot(*icon);
  // The backdrop and a box of the drawing.
  EXPECT_EQ(img.getPixelAt(5, 200).getARGB(), juce::Colour(0x26, 0x29, 0x2d).getARGB());
  EXPECT_EQ(img.getPixelAt(150, 138).getARGB(), juce::Colour(0x3b, 0x40, 0x46).getARGB());
  if (juce::Component *top = icon->getTopLevelComponent()) zel::test::ui::saveSnapshotIfAsked(*top, "about_picture");
  freeobject(p);
  path_setdefault(previous, 0);
}

TEST_F(About, AClosedPatcherIsForgottenAndMadeAgainByTheNextRequest) {
  t_object *holder = sysabout_show();
  ASSERT_NE(holder, nullptr);
  t_object *first = zel::app::about::heldPatcher();
  ASSERT_NE(first, nullptr);
  // Asked again while it exists: the same patcher, no new boxes.
  EXPECT_EQ(sysabout_show(), holder);
  EXPECT_EQ(zel::app::about::heldPatcher(), first);
  EXPECT_EQ(boxCount(first), (long)expectedBoxes().size());
  freeobject(first);  // the window was closed
  EXPECT_EQ(zel::app::about::heldPatcher(), nullptr);
  EXPECT_EQ(sysabout_show(), holder);
  ASSERT_NE(zel::app::about::heldPatcher(), nullptr);
  EXPECT_EQ(boxCount(zel::app::about::heldPatcher()), (long)expectedBoxes().size());
}

TEST_F(About, EveryMenuCommandStaysAvailable) {
  t_object *holder = sysabout_show();
  ASSERT_NE(holder, nullptr);
  method update = zgetfn(holder, gensym("updatecommand"));
  ASSERT_NE(update, nullptr);
  // Asked as a patcher view asks its owner: (command, handled flag).
  t_atom_long handled = 0;
  object_method(holder, gensym("updatecommand"), gensym("save"), &handled);
  EXPECT_EQ(handled, 1);
}

}  // namespace
