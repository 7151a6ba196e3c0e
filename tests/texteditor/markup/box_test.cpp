// The markup box in real patcher views: its messages, element definitions,
// parse errors, when it lays out again, and its views coming and going.
#include <gtest/gtest.h>

#include "tests/support/ui_support.h"
#include "tests/texteditor/markup/markup_testing.h"
#include "tests/texteditor/markup/runs_testing.h"
#include "zel/atom.h"
#include "zel/jpatcher.h"
#include "zel/jpatcher_document.h"
#include "zel/loader.h"
#include "zel/object_attr.h"
#include "zel/sysmem.h"
#include "zel/zelstring.h"

namespace zel::test::markup {
namespace {

using MarkupBox = MarkupTest;

// The text for a missing view differs from the empty string that an emptied layout gives, so a
// check for "" cannot pass because the view is gone.
std::string shownText(MarkupComponent *c) { return c ? joinedText(*c->getLayout()) : "(no view)"; }

TEST_F(MarkupBox, SetWithNoArgumentsEmptiesTheTextAndTheViewWithoutAnError) {
  t_markup *b = box();
  ASSERT_NE(b, nullptr);
  t_object *pv = show();
  MarkupComponent *c = componentIn(pv, b);
  ASSERT_NE(c, nullptr);
  send(b, "set <b>bold</b> words");
  EXPECT_EQ(std::string(b->text), "<b>bold</b> words");
  EXPECT_EQ(shownText(c), "bold words");
  send(b, "set");
  // After a bare "set" the text is an empty string and not null. This has to be asserted first,
  // since building a std::string from a null pointer is undefined.
  ASSERT_NE(b->text, nullptr);
  EXPECT_EQ(std::string(b->text), "");
  EXPECT_EQ(shownText(c), "");
  EXPECT_TRUE(errors().empty());
}

// The steps build on one another, so their order matters. append puts a blank in front even when
// there is no text, while prepend adds one only when text follows: "hi" stays "hi", and then "a b"
// in front gives "a b hi".
TEST_F(MarkupBox, AppendPrependAndPrepend2JoinWithOneBlank) {
  t_markup *b = box();
  ASSERT_NE(b, nullptr);
  send(b, "append hello");
  EXPECT_EQ(std::string(b->text), " hello") << "append to no text starts with a blank";
  send(b, "set");
  send(b, "prepend hi");
  EXPECT_EQ(std::string(b->text), "hi") << "prepend to an empty text adds no blank";
  send(b, "prepend \"a b\"");
  EXPECT_EQ(std::string(b->text), "a b hi") << "prepend does not quote";
  // prepend2 takes a C string directly instead of a message's atoms, so markup, line breaks and
  // quotes reach the box unchanged.
  object_method(b, gensym("prepend2"), "<i>x</i>");
  EXPECT_EQ(std::string(b->text), "<i>x</i> a b hi");
  send(b, "appendset more");
  EXPECT_EQ(std::string(b->text), "<i>x</i> a b hi more");
  send(b, "set \"two words\" 3");
  EXPECT_EQ(std::string(b->text), "\"two words\" 3") << "set quotes a symbol with a space";
}

// There are two ways to read the text, with different ownership. getattrtext lends the box's own
// buffer, which the caller must not free, and the attribute getter returns an atom array that the
// caller frees, holding a string object that stays with the box.
TEST_F(MarkupBox, GetattrtextGivesTheBoxsOwnTextAndTheAttributeAStringObject) {
  t_markup *b = box(R"({"zelclass":"markup","text":"<b>saved</b>"})");
  ASSERT_NE(b, nullptr);
  long length = -1;
  char *text = nullptr;
  object_method(b, gensym("getattrtext"), gensym("text"), nullptr, &length, &text);
  EXPECT_EQ(text, b->text);
  EXPECT_EQ(length, 12);
  // Both outputs are reset to values the method would not give, so the checks after the call for
  // "border" show that it leaves them untouched for an attribute other than the text.
  length = -1;
  text = nullptr;
  object_method(b, gensym("getattrtext"), gensym("border"), nullptr, &length, &text);
  EXPECT_EQ(text, nullptr);
  EXPECT_EQ(length, -1);
  long count = 0;
  t_atom *atoms = nullptr;
  ASSERT_EQ(object_attr_getvalueof(b, gensym("text"), &count, &atoms), KERR_NONE);
  ASSERT_EQ(count, 1);
  auto *s = static_cast<t_string *>(atom_getobj(atoms));
  ASSERT_NE(s, nullptr);
  EXPECT_STREQ(string_getptr(s), "<b>saved</b>");
  // Frees the array only. The string object in it belongs to the box, which is why s can still be
  // compared and read further down.
  sysmem_freeptr(atoms);
  // The box keeps the object and gives the current text with it.
  send(b, "set new");
  count = 0;
  atoms = nullptr;
  ASSERT_EQ(object_attr_getvalueof(b, gensym("text"), &count, &atoms), KERR_NONE);
  ASSERT_EQ(count, 1);
  EXPECT_EQ(atom_getobj(atoms), s);
  EXPECT_STREQ(string_getptr(s), "new");
  sysmem_freeptr(atoms);
}

TEST_F(MarkupBox, ASavedPatcherKeepsTheTextAndReadsItBack) {
  t_markup *b = box(R"({"zelclass":"markup","text":"<b>saved</b> & kept","linkbold":1})");
  ASSERT_NE(b, nullptr);
  t_handle h = nullptr;
  ASSERT_EQ(jpatcher_savetohandle(patcher, &h), KERR_NONE);
  ASSERT_NE(h, nullptr);
  // The bytes are copied out with the handle's own size before the handle is freed, and the copy
  // is what gets loaded again below.
  const std::string json(*h, (size_t)sysmem_handlesize(h));
  sysmem_freehandle(h);
  EXPECT_NE(json.find("<b>saved</b> & kept"), std::string::npos) << json;
  t_object *again = jpatcher_load_frombuffer(nullptr, 0, json.c_str(), (long)json.size(), 0, nullptr);
  ASSERT_NE(again, nullptr);
  t_object *first = jpatcher_get_firstobject(again);
  ASSERT_NE(first, nullptr);
  // The first object of the loaded patcher is looked up again because the copy is a different box
  // from b. It is read before its patcher is freed.
  auto *copy = reinterpret_cast<t_markup *>(jbox_get_object(first));
  ASSERT_NE(copy->text, nullptr);
  EXPECT_STREQ(copy->text, "<b>saved</b> & kept");
  EXPECT_EQ(copy->linkbold, 1);
  freeobject(again);
}

// The references hold the decimal character codes 38, 60 and 62, padded to four digits. UTF-8
// bytes pass through as they are. The result is a new buffer even when nothing was replaced or the
// input is empty, so the caller frees it each time.
TEST_F(MarkupBox, EscapedTextWritesTheThreeCharactersAsReferencesAndCopiesOtherTexts) {
  t_markup *b = box();
  ASSERT_NE(b, nullptr);
  struct Row {
    const char *in, *out;
  } rows[] = {{"a < b & c", "a &#0060; b &#0038; c"},
              {"x > y", "x &#0062; y"},
              {"caf\xc3\xa9 \xe2\x82\xac 10", "caf\xc3\xa9 \xe2\x82\xac 10"},
              {"", ""}};
  for (const Row &r : rows) {
    char *result = nullptr;
    object_method(b, gensym("escapedtext"), r.in, &result);
    ASSERT_NE(result, nullptr) << r.in;
    EXPECT_STREQ(result, r.out);
    EXPECT_NE(result, r.in);
    sysmem_freeptr(result);
  }
  // The escaped text lays out as the plain one.
  char *escaped = nullptr;
  // The utility gives the same escaping without a box. Laying the result out turns the references
  // back into characters, so the view must show the original text, with no tag begun by the "<".
  markup_escapedtext_util("1 < 2 & 3 > 0", &escaped);
  t_object *pv = show();
  object_method(b, gensym("prepend2"), escaped);
  sysmem_freeptr(escaped);
  EXPECT_EQ(shownText(componentIn(pv, b)), "1 < 2 & 3 > 0");
}

// Fills the arguments of define_element: the tag, a format with %s, four flags of which only the
// second is set, and the colour as an optional seventh atom. syms must hold three strings when
// withColour is true and two otherwise, as the iterator is not checked against the end.
void defineArgs(std::vector<t_atom> &a, std::initializer_list<const char *> syms, bool withColour) {
  a.clear();
  a.resize(6 + (withColour ? 1 : 0));
  auto it = syms.begin();
  atom_setsym(&a[0], gensym(*it++));
  atom_setsym(&a[1], gensym(*it++));
  const long flags[4] = {0, 1, 0, 0};
  for (int i = 0; i < 4; ++i) atom_setlong(&a[2 + i], flags[i]);
  if (withColour) atom_setsym(&a[6], gensym(*it));
}

TEST_F(MarkupBox, DefineElementMakesATagAndTooFewArgumentsStoreNothing) {
  t_markup *b = box();
  ASSERT_NE(b, nullptr);
  t_object *pv = show();
  std::vector<t_atom> a;
  defineArgs(a, {"em", "emph %s", "#ff0000"}, true);
  object_method_typed(b, gensym("define_element"), (long)a.size(), a.data(), nullptr);
  EXPECT_EQ(hashtab_getsize(b->elements), 1);
  send(b, "set <em>loud</em>");
  auto runs = runsOf(*componentIn(pv, b)->getLayout());
  ASSERT_EQ(runs.size(), 1u);
  EXPECT_EQ(runs[0].text, "loud");
  // The second of the four flags is the one that makes the element bold. The format "emph %s" does
  // not appear in the shown text, which is just the element's content.
  EXPECT_TRUE(runs[0].bold);
  EXPECT_EQ(runs[0].colour.getARGB(), 0xffff0000u);
  EXPECT_FALSE(runs[0].link);

  // Redefining replaces (and frees) the first definition.
  defineArgs(a, {"em", "emph %s", "00ff00"}, true);
  object_method_typed(b, gensym("define_element"), (long)a.size(), a.data(), nullptr);
  EXPECT_EQ(hashtab_getsize(b->elements), 1);
  // The text has not changed, so a bang asks for the new layout before the runs are read. The
  // colour "00ff00" works without the leading "#".
  send(b, "bang");
  runs = runsOf(*componentIn(pv, b)->getLayout());
  ASSERT_EQ(runs.size(), 1u);
  EXPECT_EQ(runs[0].colour.getARGB(), 0xff00ff00u);

  // A colour that is not hexadecimal counts as none: the link colour.
  defineArgs(a, {"em", "emph %s", "#gg0000"}, true);
  object_method_typed(b, gensym("define_element"), (long)a.size(), a.data(), nullptr);
  send(b, "bang");
  runs = runsOf(*componentIn(pv, b)->getLayout());
  ASSERT_EQ(runs.size(), 1u);
  EXPECT_EQ(runs[0].colour.getARGB(), 0xff0000ffu);

  console.take();
  // Passes a count of 5 although the array holds seven atoms: the count decides, and six is the
  // least that defines an element. The earlier "em" must survive the refused call, so the table
  // still has one entry.
  object_method_typed(b, gensym("define_element"), 5, a.data(), nullptr);
  EXPECT_EQ(errors(), std::vector<std::string>{"not enough arguments for define_element"});
  ASSERT_FALSE(console.lines().empty());
  EXPECT_EQ(console.lines().back().source, &b->box.ob);
  EXPECT_EQ(hashtab_getsize(b->elements), 1);

  console.take();
  // Removing a tag that was not defined changes nothing and posts no error.
  send(b, "undefine_element strong");
  EXPECT_EQ(hashtab_getsize(b->elements), 1);
  EXPECT_TRUE(errors().empty());
  send(b, "undefine_element em");
  EXPECT_EQ(hashtab_getsize(b->elements), 0);
  send(b, "bang");
  runs = runsOf(*componentIn(pv, b)->getLayout());
  ASSERT_EQ(runs.size(), 1u);
  EXPECT_FALSE(runs[0].bold) << "an undefined tag has no effect";
}

// Under the leak-checking build: the replaced definition and those left
// when the box goes are freed.
TEST_F(MarkupBox, DefinitionsReplacedOrLeftWhenTheBoxGoesAreFreed) {
  t_markup *b = box();
  ASSERT_NE(b, nullptr);
  std::vector<t_atom> a;
  // "one" comes twice, so one definition is replaced while two remain in the table, which covers
  // both ways a definition gets freed.
  for (const char *tag : {"one", "two", "one"}) {
    defineArgs(a, {tag, "p %s", "#123456"}, true);
    object_method_typed(b, gensym("define_element"), (long)a.size(), a.data(), nullptr);
  }
  EXPECT_EQ(hashtab_getsize(b->elements), 2);
  t_object *e = nullptr;
  ASSERT_EQ(hashtab_lookup(b->elements, gensym("one"), &e), KERR_NONE);
  // The table stores elements as plain objects, hence the cast. Colour parts are kept as
  // fractions: "#123456" has red 0x12 = 18, and 18 / 255 is about 0.0706.
  EXPECT_NEAR(reinterpret_cast<markup_element *>(e)->color.red, 0x12 / 255.0, 1e-9);
  // Both b and the element e are gone after this call, so only the console may be looked at.
  freeobject(&b->box.ob);
  EXPECT_TRUE(errors().empty());
}

TEST_F(MarkupBox, AnUnbalancedTextPostsTheLineAndTheTextAndKeepsWhatCameBefore) {
  t_markup *b = box();
  ASSERT_NE(b, nullptr);
  t_object *pv = show();
  console.take();
  object_method(b, gensym("prepend2"), "first\nsecond <b>bold</i> after");
  const auto e = errors();
  ASSERT_EQ(e.size(), 2u);
  // rfind with position 0 tests for a prefix. Only the prefix and the parser's reason are
  // compared, so the rest of the parser's wording may vary.
  EXPECT_EQ(e[0].rfind("parsing error at line 2: ", 0), 0u) << e[0];
  EXPECT_NE(e[0].find("mismatched tag"), std::string::npos) << e[0];
  EXPECT_EQ(e[1], "text: first\nsecond <b>bold</i> after");
  for (const ConsoleLine &l : console.lines()) EXPECT_EQ(l.source, &b->box.ob);
  // The text ahead of the unbalanced element is kept, with its trailing blank, while "bold" inside
  // that element and everything after it is not shown.
  EXPECT_EQ(shownText(componentIn(pv, b)), "first second ");
}

// Each row changes one attribute on a box whose view is open, then looks at whether the text came
// back into a layout that had just been cleared.
TEST_F(MarkupBox, DisplayAttributesLayOutAgainAndPreservehrefDoesNot) {
  t_markup *b = box(R"({"zelclass":"markup","text":"hello <a href=\"x\">there</a>"})");
  ASSERT_NE(b, nullptr);
  t_object *pv = show();
  MarkupComponent *c = componentIn(pv, b);
  ASSERT_NE(c, nullptr);
  EXPECT_EQ(shownText(c), "hello there") << "a box with text lays out when a view appears";
  struct Row {
    const char *name;
    std::function<void()> change;
    bool laysOut;
  };
  // The attribute takes red, green, blue, alpha, whereas getARGB puts alpha first, so this green
  // is compared as 0xff00ff00 below.
  const double green[4] = {0, 1, 0, 1};
  const Row rows[] = {
      {"linkcolor", [&] { object_attr_setdouble_array(b, gensym("linkcolor"), 4, green); }, true},
      {"justification", [&] { object_attr_setlong(b, gensym("justification"), 2); }, true},
      {"fontsize", [&] { object_attr_setfloat(b, gensym("fontsize"), 18); }, true},
      {"bgcolor", [&] { object_attr_setdouble_array(b, gensym("bgcolor"), 4, green); }, true},
      {"preservehref", [&] { object_attr_setchar(b, gensym("preservehref"), 1); }, false},
  };
  for (const Row &r : rows) {
    // Clearing the layout leaves the box's text alone, so "hello there" can only reappear if the
    // change itself caused a layout.
    c->getLayout()->clear();
    r.change();
    EXPECT_EQ(shownText(c), r.laysOut ? "hello there" : "") << r.name;
  }
  auto runs = runsOf(*c->getLayout());
  EXPECT_EQ(c->getLayout()->getJustification(), juce::Justification::right);
  EXPECT_EQ(c->getBackgroundColor().getARGB(), 0xff00ff00u);
  // The preservehref row ran last and left the layout empty, so it has to be filled again before
  // the runs can be checked.
  send(b, "bang");
  runs = runsOf(*c->getLayout());
  ASSERT_EQ(runs.size(), 2u);
  EXPECT_EQ(runs[1].colour.getARGB(), 0xff00ff00u) << "the link colour";
  EXPECT_NEAR(runs[0].height, heightAt(runs[0].face, 18), 0.01);
}

// The box holds a pointer to a single component, and each new view takes it over. When the newest
// view closes, the pointer becomes null and does not go back to the older view, which therefore
// stays at "old" while the box's text goes on changing.
TEST_F(MarkupBox, OnlyTheNewestViewLaysOutAndAnOlderViewOutlivesIt) {
  t_markup *b = box(R"({"zelclass":"markup","text":"old"})");
  ASSERT_NE(b, nullptr);
  t_object *one = show();
  t_object *two = show();
  MarkupComponent *first = componentIn(one, b), *second = componentIn(two, b);
  ASSERT_NE(first, nullptr);
  ASSERT_NE(second, nullptr);
  EXPECT_NE(first, second);
  EXPECT_EQ(b->component, second);
  send(b, "set new");
  EXPECT_EQ(shownText(second), "new");
  EXPECT_EQ(shownText(first), "old");
  // second is dangling from here on, so the code below reaches a component only through the view
  // that is still open.
  closeView(two);
  EXPECT_EQ(b->component, nullptr) << "the box lets go of the deleted component";
  send(b, "set later");
  EXPECT_EQ(std::string(b->text), "later");
  EXPECT_EQ(shownText(componentIn(one, b)), "old") << "the older view keeps its last layout";
  closeView(one);
  send(b, "set last");
  EXPECT_TRUE(errors().empty());
}

TEST_F(MarkupBox, WithoutAViewportTheViewIsAChildAndWithOneItScrollsBackAtEachLayout) {
  t_markup *flat = box(R"({"zelclass":"markup","noviewport":1,"patching_rect":[10,10,200,100]})");
  std::string words;
  // 200 words make 1000 characters, far more than fits in a box of 200 by 100, so the layout has
  // to grow beyond the viewport.
  for (int i = 0; i < 200; ++i) words += "word ";
  t_markup *scrolled =
      box(R"({"zelclass":"markup","patching_rect":[10,150,200,100],"text":")" + words + "\"}");
  ASSERT_NE(flat, nullptr);
  ASSERT_NE(scrolled, nullptr);
  t_object *pv = show();
  MarkupComponent *f = componentIn(pv, flat), *s = componentIn(pv, scrolled);
  ASSERT_NE(f, nullptr);
  ASSERT_NE(s, nullptr);
  EXPECT_EQ(f->getViewport(), nullptr);
  EXPECT_EQ(f->getLayout()->getParentComponent(), f);
  EXPECT_EQ(f->getLayout()->getBounds(), f->getLocalBounds());
  ASSERT_NE(s->getViewport(), nullptr);
  EXPECT_EQ(s->getViewport()->getViewedComponent(), s->getLayout());
  EXPECT_FALSE(s->getViewport()->getWantsKeyboardFocus());
  EXPECT_GT(s->getLayout()->getHeight(), s->getViewport()->getHeight()) << "the text is taller than the box";
  // The layout is narrower than the viewport by the thickness of the scroll bar, so lines wrap
  // before they would run beneath it.
  EXPECT_EQ(s->getLayout()->getWidth(), s->getViewport()->getWidth() - s->getViewport()->getScrollBarThickness());
  s->getViewport()->setViewPosition(0, 60);
  // Without this check the last line could pass on a viewport that had never scrolled away from
  // the top.
  ASSERT_EQ(s->getViewport()->getViewPositionY(), 60);
  send(scrolled, "bang");
  EXPECT_EQ(s->getViewport()->getViewPosition(), juce::Point<int>(0, 0));
}

TEST_F(MarkupBox, BorderInsetsTheText) {
  t_markup *b = box(R"({"zelclass":"markup","text":"inset","border":11,"noviewport":1})");
  ASSERT_NE(b, nullptr);
  t_object *pv = show();
  MarkupComponent *c = componentIn(pv, b);
  ASSERT_NE(c, nullptr);
  EXPECT_EQ(c->getBorderSize(), 11);
  EXPECT_EQ(c->getLayout()->getBorderX(), 11);
  // The first border comes from the saved box and this one is set while the view is open, so it
  // must reach the layout without a bang.
  object_attr_setlong(b, gensym("border"), 3);
  EXPECT_EQ(c->getLayout()->getBorderY(), 3);
}

TEST_F(MarkupBox, ANewBoxIs200By200) {
  t_markup *b = box(R"({"zelclass":"markup"})");
  ASSERT_NE(b, nullptr);
  t_rect r{};
  jbox_get_patching_rect(&b->box.ob, &r);
  EXPECT_EQ(r.width, 200);
  EXPECT_EQ(r.height, 200);
}

// The check lays out its own words instead of the box's text, so "replaced" must not appear. The
// middle word's bold font splits the line into three runs, and the outer two share a colour.
TEST_F(MarkupBox, TheDeveloperCheckShowsThreeWordsTheMiddleOneBold) {
  t_markup *b = box(R"({"zelclass":"markup","text":"replaced"})");
  ASSERT_NE(b, nullptr);
  send(b, "__test");  // no view: nothing
  t_object *pv = show();
  send(b, "__test");
  const auto runs = runsOf(*componentIn(pv, b)->getLayout());
  ASSERT_EQ(runs.size(), 3u);
  EXPECT_EQ(runs[0].text + "|" + runs[1].text + "|" + runs[2].text, "foo| bar| bas") << "the blank between takes the next word's font";
  EXPECT_FALSE(runs[0].bold);
  EXPECT_TRUE(runs[1].bold);
  EXPECT_EQ(runs[0].colour, runs[2].colour);
  EXPECT_NEAR(runs[1].height, heightAt(runs[1].face, 13), 0.01);
}

// With no arguments there is no dictionary to build the box from, and creation returns null
// instead of a half-made box.
TEST_F(MarkupBox, NoBoxWithoutADictionary) {
  EXPECT_EQ(object_new_typed(gensym("box"), gensym("markup"), 0, nullptr), nullptr);
}

TEST_F(MarkupBox, AssistTextsNameTheInletAndTheOutlet) {
  t_markup *b = box();
  ASSERT_NE(b, nullptr);
  char s[512] = "";
  object_method(b, gensym("assist"), b, (void *)1, (void *)0, s);
  EXPECT_STREQ(s, "Messages to Set or Modify Text");
  object_method(b, gensym("assist"), b, (void *)2, (void *)0, s);
  EXPECT_STREQ(s, "Output When Link Clicked");
  // The buffer still holds the outlet's text from the call before. Emptying it lets the last check
  // show that nothing is written for an inlet index of 1.
  s[0] = 0;
  object_method(b, gensym("assist"), b, (void *)1, (void *)1, s);
  EXPECT_STREQ(s, "");
}

}  // namespace
}  // namespace zel::test::markup
