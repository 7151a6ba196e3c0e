// The help overlay in the program's world: its popup's size and place under
// the box, the bubble's pixels, the markup text made from a description,
// the help patcher found instead, the documents it asks the application to
// show, and the three ways it goes.
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "browser/learning/helpover.h"
#include "patcherview/JPopupHolderComponent.h"
#include "tests/browser/learning/lesson_fixture.h"
#include "tests/support/ui_support.h"
#include "zel/jfont.h"
#include "zel/jpatcher.h"
#include "zel/xmltree.h"
#include "zel/zel.h"

namespace zel::test::learning {
namespace {

using zel::learning::helpover_markuptext;
using zel::learning::helpover_part;
using zel::learning::helpover_popupheight;
using zel::learning::helpover_strip_tags;
using zel::learning::helpover_view;

// An operator's box; with a help name set, its object answers "helpname".
struct OperatorBox {
  t_jbox box;
};
// Read each time the named box is asked, so a test can change it between overlays. While it is
// null the box answers without writing anything.
const char *g_helpname = nullptr;

// The application object: "showdoc" as one line of its atoms.
struct FakeApp {
  t_object ob;
  // A pointer, because object_alloc runs no C++ constructors and a vector held here would never be
  // set up. It points at the fixture's docs.
  std::vector<std::string> *log;
};

// Makes and registers each class on its first use and gives the same one afterwards; the statics
// outlive single tests. The two makers differ only in which class they allocate, since functions
// passed as plain pointers cannot capture named. They call back into this function, which by then
// finds its slot filled.
t_class *operatorClass(bool named) {
  static t_class *classes[2] = {nullptr, nullptr};
  t_class *&c = classes[named ? 1 : 0];
  if (c) return c;
  method maker = named ? zel::asMethod(+[](t_symbol *, long argc, t_atom *argv) -> void * {
    auto *d = reinterpret_cast<t_dictionary *>(object_dictionaryarg(argc, argv));
    auto *x = d ? static_cast<OperatorBox *>(object_alloc(operatorClass(true))) : nullptr;
    if (!x || jbox_new(&x->box.ob, 0, argc, argv) != KERR_NONE) return nullptr;
    // The box is its own object; there is no separate one behind it.
    x->box.object = &x->box.ob;
    attr_dictionary_process(x, d);
    jbox_ready(&x->box.ob);
    return x;
  })
                       : zel::asMethod(+[](t_symbol *, long argc, t_atom *argv) -> void * {
                           auto *d = reinterpret_cast<t_dictionary *>(object_dictionaryarg(argc, argv));
                           auto *x = d ? static_cast<OperatorBox *>(object_alloc(operatorClass(false))) : nullptr;
                           if (!x || jbox_new(&x->box.ob, 0, argc, argv) != KERR_NONE) return nullptr;
                           x->box.object = &x->box.ob;
                           attr_dictionary_process(x, d);
                           jbox_ready(&x->box.ob);
                           return x;
                         });
  c = class_new(named ? "hotestnamed" : "hotestplain", maker, zel::asMethod(+[](OperatorBox *x) {
                  jbox_free(&x->box.ob);
                }),
                sizeof(OperatorBox), nullptr, atomtype_gimme, 0);
  c->flags |= CLASS_FLAG_NEWDICTIONARY;
  jbox_initclass(c, 0);
  class_addmethod(c, zel::asMethod(jbox_notify), "notify", atomtype_cant, 0);
  class_addmethod(c, zel::asMethod(+[](OperatorBox *x, t_object *view) {
                    t_jgraphics *g = patcherview_get_jgraphics(view);
                    t_rect r;
                    jbox_get_rect_for_view(&x->box.ob, view, &r);
                    jgraphics_set_source_rgba(g, 0.9, 0.9, 0.9, 1);
                    jgraphics_rectangle(g, 0, 0, r.width, r.height);
                    jgraphics_fill(g);
                  }),
                  "paint", atomtype_cant, 0);
  // Only hotestnamed answers helpname; the reply is cut to 511 bytes and a terminator.
  if (named)
    class_addmethod(c, zel::asMethod(+[](OperatorBox *, char *buf) {
                      if (g_helpname) std::snprintf(buf, 512, "%s", g_helpname);
                    }),
                    "helpname", atomtype_cant, 0);
  class_register(gensym("box"), c);
  return c;
}

class HelpOver : public LessonTest {
 protected:
  void SetUp() override {
    LessonTest::SetUp();
    xmltree_init();  // the program's start-up registers the XML classes
    operatorClass(false);
    operatorClass(true);
    // Registered once for the whole run, whereas the object itself is made anew for each test.
    static t_class *app = [] {
      t_class *k = class_new("hotestapp", nullptr, nullptr, sizeof(FakeApp), nullptr, 0);
      class_addmethod(k, zel::asMethod(+[](FakeApp *x, t_symbol *s, long argc, t_atom *argv) {
                        std::string line = s->s_name;
                        // An empty symbol still leaves its brackets, so an argument left empty
                        // shows up as [] in the line.
                        for (long i = 0; i < argc; ++i) line += std::string(" [") + atom_getsym(argv + i)->s_name + "]";
                        x->log->push_back(line);
                      }),
                      "showdoc", atomtype_gimme, 0);
      class_register(gensym("nobox"), k);
      return k;
    }();
    fake = static_cast<FakeApp *>(object_alloc(app));
    fake->log = &docs;
    // The overlay's document requests go to whatever is bound to the symbol zel; the earlier
    // binding is kept for TearDown.
    previousApp = gensym("zel")->s_thing;
    gensym("zel")->s_thing = &fake->ob;
  }
  void TearDown() override {
    // Deferred work runs first, while the fake can still take its messages. The symbol is put back
    // before the fake is freed, so it never points at a freed object.
    settle();
    gensym("zel")->s_thing = previousApp;
    freeobject(&fake->ob);
    g_helpname = nullptr;
    LessonTest::TearDown();
  }
  t_object *operatorBox(bool named = false) {
    return box(std::string(R"({"zelclass":")") + (named ? "hotestnamed" : "hotestplain") +
               R"(","patching_rect":[100,100,60,22]})");
  }
  // The view may be null for overlays that are not shown. The result is not always a helpover:
  // when a help patcher is found, the same call gives that patcher.
  static t_object *overlay(t_object *ownerview, const char *prefix, t_object *b, const char *name, const char *text) {
    return static_cast<t_object *>(
        object_new(gensym("nobox"), gensym("helpover"), ownerview, gensym(prefix), b, gensym(name), text));
  }
  static JPopupHolderComponent *holderOf(t_object *ov) {
    t_object *v = helpover_view(ov);
    return v ? zel::patcherview::jpopupholder_component(static_cast<t_object *>(object_method(v, gensym("getholder"))))
             : nullptr;
  }
  // Measured at run time because the height depends on the system font of the machine; the width
  // of the sample text is not used.
  static double lineHeight() {
    t_jfont *font = jfont_create(systemfontname(), JGRAPHICS_FONT_SLANT_NORMAL, JGRAPHICS_FONT_WEIGHT_NORMAL, 11);
    double w = 0, h = 0;
    jfont_text_measure(font, "foo", &w, &h);
    jfont_destroy(font);
    return h;
  }

  FakeApp *fake = nullptr;
  t_object *previousApp = nullptr;
  std::vector<std::string> docs;
};

TEST_F(HelpOver, APopupIsAtLeastThreeLinesHigh) {
  const struct {
    long lines;
    // Texts of 0, 1 and 2 lines share one height, the minimum; past it the popup grows, to 115 for
    // five lines of 13.2. The heights are whole numbers even where the line height is not.
    double lineheight, height;
  } rows[] = {{0, 13.2, 76}, {1, 13.2, 76}, {2, 13.2, 76}, {5, 13.2, 115}, {3, 12.9, 88}};
  for (const auto &r : rows) {
    SCOPED_TRACE(r.lines);
    EXPECT_DOUBLE_EQ(helpover_popupheight(r.lines, r.lineheight), r.height);
  }
  t_object *b = operatorBox();
  ASSERT_NE(b, nullptr);
  t_object *ov = overlay(nullptr, "hotest", b, "metro", "Bangs at an interval.");
  ASSERT_NE(ov, nullptr);
  ASSERT_EQ(object_classname(ov), gensym("helpover"));
  double rect[4] = {0, 0, 0, 0};
  jpatcher_get_defrect(helpover_part(ov, "patcher"), rect);
  EXPECT_DOUBLE_EQ(rect[2], 200);
  EXPECT_DOUBLE_EQ(rect[3], helpover_popupheight(1, lineHeight()));
  for (const char *part : {"markup", "button", "background", "mark"})
    EXPECT_NE(helpover_part(ov, part), nullptr) << part;
  freeobject(ov);
}

TEST_F(HelpOver, DescriptionsLoseTheirTagsUnlessTheyAreNotWellFormed) {
  // Tags are taken out only if the text is well formed. A crossed tag or a bare < leaves the text
  // exactly as given, and so does a declared entity, whose &e; is not expanded.
  const struct {
    const char *given, *shown;
  } rows[] = {
      {"Adds two numbers.", "Adds two numbers."},
      {"Adds <b>two</b> <i>numbers</i>.", "Adds two numbers."},
      {"x &lt; y", "x < y"},
      {"Adds <b>two</i> numbers.", "Adds <b>two</i> numbers."},
      {"a < b", "a < b"},
      {"<!DOCTYPE d [<!ENTITY e \"ee\">]>&e;", "<!DOCTYPE d [<!ENTITY e \"ee\">]>&e;"},
      {"<!ENTITY e \"ee\">", "<!ENTITY e \"ee\">"},
  };
  for (const auto &r : rows) {
    SCOPED_TRACE(r.given);
    EXPECT_EQ(helpover_strip_tags(r.given), r.shown);
  }
  // The description is stripped and then escaped again, so its escaped ampersand is decoded once
  // and comes out as it went in. The name is escaped too, as the < below shows.
  EXPECT_EQ(helpover_markuptext("+", "Adds <b>two</b> numbers &amp; more."),
            "<a href=\"doc\" title=\"Open Operator Documentation\">+</a><br /><br />Adds two numbers &amp; more.<br />");
  EXPECT_EQ(helpover_markuptext("<", "a \"b\""),
            "<a href=\"doc\" title=\"Open Operator Documentation\">&lt;</a><br /><br />a &quot;b&quot;<br />");
}

TEST_F(HelpOver, ALongTextIsCutBeforeAWholeCharacterOrEntity) {
  // Characters of two and three bytes, two that grow when escaped (the ampersand to five bytes,
  // the quote to six) and plain letters. The description alone is longer than 4095 bytes, so each
  // text must be cut.
  for (const char *filler : {"\xc3\xa9", "\xe2\x82\xac", "&", "\"", "ab"}) {
    SCOPED_TRACE(filler);
    std::string description;
    while (description.size() < 6000) description += filler;
    const std::string text = helpover_markuptext("metro", description.c_str());
    EXPECT_LE(text.size(), 4095u);
    EXPECT_GT(text.size(), 4080u) << "cut no further than needed";
    EXPECT_TRUE(juce::CharPointer_UTF8::isValidString(text.c_str(), (int)text.size()));
    // Looks at the last entity in the description: a cut within &quot; would leave something like
    // &quo with no semicolon after it. Fillers without entities have nothing to check here.
    const size_t amp = text.rfind('&');
    if (amp != std::string::npos && amp > 100) EXPECT_NE(text.find(';', amp), std::string::npos) << "a whole entity";
  }
}

TEST_F(HelpOver, AnOperatorsHelpPatcherOpensInsteadOfAPopup) {
  const struct {
    // File names carry the prefix and a spelled form of the operator: + becomes plus, >= becomes
    // gte, and metro stays as it is.
    const char *name, *file;
  } rows[] = {{"+", "hotest-plus.zelhelp"}, {">=", "hotest-gte.zelhelp"}, {"metro", "hotest-metro.zelhelp"}};
  t_object *b = operatorBox();
  ASSERT_NE(b, nullptr);
  for (const auto &r : rows) {
    SCOPED_TRACE(r.name);
    // Made before the file exists, this falls back to the popup; the same call after put opens the
    // patcher.
    t_object *ov = overlay(nullptr, "hotest", b, r.name, "text");
    ASSERT_NE(ov, nullptr);
    EXPECT_EQ(object_classname(ov), gensym("helpover")) << "no help patcher yet";
    freeobject(ov);
    put(r.file, R"({ "patcher" : { "rect" : [ 40, 40, 300, 200 ], "boxes" : [ ], "lines" : [ ] } })");
    t_object *opened = overlay(nullptr, "hotest", b, r.name, "text");
    ASSERT_NE(opened, nullptr);
    EXPECT_EQ(object_classname(opened), gensym("jpatcher"));
    freeobject(opened);
    settle();
  }
}

TEST_F(HelpOver, ThePopupStandsCentredUnderTheBoxInABubble) {
  t_object *b = operatorBox();
  ASSERT_NE(b, nullptr);
  t_object *pv = show();
  BoxComponent *bv = boxView(pv, b);
  ASSERT_NE(bv, nullptr);
  t_object *ov = overlay(pv, "hotest", b, "metro", "Outputs a bang at a regular interval.");
  ASSERT_NE(ov, nullptr);
  object_method(ov, gensym("vis"));
  settle();
  JPopupHolderComponent *h = holderOf(ov);
  ASSERT_NE(h, nullptr);
  EXPECT_TRUE(h->isVisible());
  EXPECT_EQ((long)(intptr_t)object_method(ov, gensym("isvisible")), 1);
  // The popup's own view, inside the holder's shadow.
  juce::Component *content = nullptr;
  object_method(helpover_view(ov), gensym("getcomponent"), &content);
  ASSERT_NE(content, nullptr);
  const juce::Rectangle<int> at = bv->getScreenBounds(), popup = content->getScreenBounds();
  EXPECT_EQ(popup.getWidth(), 200);
  // The box's own rectangle (60 x 22), not its view's margins.
  const juce::Point<int> middleBottom = bv->localPointToGlobal(UiBoxesTest::at(*bv, 30, 22));
  // The popup is 200 wide and the box 60, so it reaches 70 past the box on both sides; one pixel
  // is allowed for rounding.
  EXPECT_LE(std::abs(popup.getCentreX() - middleBottom.x), 1) << at.toString();
  EXPECT_EQ(popup.getY(), middleBottom.y + 4);
  ui::saveSnapshotIfAsked(*h, "helpover_bubble");
  const juce::Image img = ui::snapshot(*content);
  const int H = img.getHeight();
  // The expected grey falls by 0.06 over the upper half: with H = 76, row 10 should be 0.42 - 0.6
  // / 38, about 0.404.
  auto grey = [&](int x, int y) { return img.getPixelAt(x, y); };
  // The pointer at the top middle; beside it the popup is clear.
  EXPECT_GT(grey(100, 10).getAlpha(), 250);
  EXPECT_LT(grey(20, 6).getAlpha(), 10);
  EXPECT_LT(grey(180, 6).getAlpha(), 10);
  // The gradient darkens downwards: 0.42 near the top, 0.16 at the bottom.
  EXPECT_TRUE(zel::test::dataview::near(grey(100, 10), juce::Colour::greyLevel(0.42f - 0.06f * 10 / (H / 2.f)), 6));
  EXPECT_TRUE(zel::test::dataview::near(grey(4, H - 3), juce::Colour::greyLevel(0.16f), 8));
  EXPECT_GT(grey(4, H / 4).getRed(), grey(4, H - 3).getRed());
}

TEST_F(HelpOver, TheLinkAndTheButtonShowTheOperatorDocument) {
  const struct {
    bool button;
    const char *helpname;
    std::string shown;
  } rows[] = {
      {false, nullptr, "showdoc [kel_common_operators.zelvig.xml]"},
      {true, nullptr, "showdoc [kel_common_operators.zelvig.xml]"},
      {false, "mine", "showdoc [kel_common_operators.zelvig.xml] [] [mine]"},
      {true, "mine", "showdoc [kel_common_operators.zelvig.xml] [] [mine]"},
  };
  for (const auto &r : rows) {
    SCOPED_TRACE(r.shown + (r.button ? " button" : " link"));
    g_helpname = r.helpname;
    // The named class is used in all rows; with g_helpname null it has the method but writes no
    // name, and the document is asked for without one.
    t_object *b = operatorBox(true);
    ASSERT_NE(b, nullptr);
    t_object *ov = overlay(nullptr, "hotest", b, "metro", "text");
    ASSERT_NE(ov, nullptr);
    // The overlay frees itself after asking for the document, so its own pointer cannot be used to
    // check; the watcher outlives it.
    t_object *watcher = objectdeletionwatcher_new(ov);
    docs.clear();
    // A press of the button reaches the overlay as a modified notification from the button's
    // object, a click on the link as linkaction with the href of the markup, doc.
    if (r.button)
      object_notify(jbox_get_object(helpover_part(ov, "button")), gensym("modified"), nullptr);
    else
      object_method(ov, gensym("linkaction"), (void *)"doc");
    EXPECT_TRUE(docs.empty()) << "deferred";
    // Were it freed right away, the button would vanish in the middle of its own notification.
    EXPECT_FALSE(objectdeletionwatcher_wasobjectdeleted(watcher)) << "deferred";
    settle();
    EXPECT_EQ(docs, std::vector<std::string>{r.shown});
    EXPECT_TRUE(objectdeletionwatcher_wasobjectdeleted(watcher));
    objectdeletionwatcher_free(watcher);
  }
  EXPECT_STREQ(zel::learning::helpover_document(gensym("rvx")), "kel_ruvex_operators.zelvig.xml");
  EXPECT_STREQ(zel::learning::helpover_document(gensym("dsp")), "kel~_operators.zelvig.xml");
  EXPECT_STREQ(zel::learning::helpover_document(gensym("common")), "kel_common_operators.zelvig.xml");
  // A prefix without a document of its own gets the common one, as hotest did above.
  EXPECT_STREQ(zel::learning::helpover_document(gensym("live")), "kel_common_operators.zelvig.xml");
}

TEST_F(HelpOver, TheBoxTheDismissalOrThePatcherGoingFreesTheOverlay) {
  for (const char *how : {"box", "dismissed", "patcher"}) {
    SCOPED_TRACE(how);
    t_object *b = operatorBox();
    ASSERT_NE(b, nullptr);
    t_object *pv = show();
    t_object *ov = overlay(pv, "hotest", b, "metro", "text");
    ASSERT_NE(ov, nullptr);
    object_method(ov, gensym("vis"));
    settle();
    t_object *watcher = objectdeletionwatcher_new(ov);
    // The dismissal is sent by hand as patcherview_invis with the popup's view; the last way frees
    // the popup's patcher from under the overlay.
    if (!std::strcmp(how, "box"))
      jpatcher_deleteobj(patcher, b);
    else if (!std::strcmp(how, "dismissed"))
      object_method(ov, gensym("patcherview_invis"), helpover_view(ov));
    else
      freeobject(helpover_part(ov, "patcher"));
    settle();
    EXPECT_TRUE(objectdeletionwatcher_wasobjectdeleted(watcher));
    objectdeletionwatcher_free(watcher);
    closeView(pv);
    // In the first round the box is already gone and b must not be used. In the others it is
    // deleted here, so no round leaves its box to the next.
    if (std::strcmp(how, "box")) jpatcher_deleteobj(patcher, b);
  }
}

}  // namespace
}  // namespace zel::test::learning
