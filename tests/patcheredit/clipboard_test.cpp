// The clipboard class and the controller's copy, cut, paste and duplicate,
// against the real X clipboard: what the data types and the object count
// say about clipboard texts, the text forms written and read back, the
// paste offsets, and the transactions every path ends.

#include <juce_gui_basics/juce_gui_basics.h>

#include <cstring>
#include <string>

#include "patcher/jpatcher_load_internal.h"
#include "patcheredit/clipboard.h"
#include "patcheredit/jpatchercontroller_clipboard.h"
#include "tests/patcheredit/edit_view_testing.h"
#include "tests/patcheredit/patcheredit_testing.h"
#include "tests/support/clipboard_owner_client.h"
#include "tests/support/temp_folder.h"
#include "tests/support/ui_support.h"
#include "zel/binbuf.h"
#include "zel/compression.h"
#include "zel/jkeyboard.h"
#include "zel/jpatchline.h"
#include "zel/jsonreader.h"
#include "zel/systemclip.h"

namespace {

namespace ui = zel::test::ui;
using zel::test::EditTest;
using zel::test::EditView;

// The lines that enclose a compressed copy. The compressed copy test looks for both, in this
// order.
constexpr const char *kBegin = "----------begin_zel5_patcher----------";
constexpr const char *kEnd = "-----------end_zel5_patcher-----------";

// Takes the place of the program object while a test runs, so that the test decides the
// preferences. The header comes first because the object is also used as a plain t_object.
struct PrefApp {
  t_object ob;
  long patchingmechanics;
  long loadbangonpaste;
};

// The static is set on the first call, so the class is registered once however many tests ask for
// it.
t_class *prefAppClass() {
  static t_class *c = [] {
    t_class *k = class_new("cliptestapp", nullptr, nullptr, sizeof(PrefApp), nullptr, 0);
    class_addattr(k, attr_offset_new("patchingmechanics", gensym("long"), 0, nullptr, nullptr,
                                     offsetof(PrefApp, patchingmechanics)));
    class_addattr(k, attr_offset_new("loadbangonpaste", gensym("long"), 0, nullptr, nullptr,
                                     offsetof(PrefApp, loadbangonpaste)));
    class_register(gensym("nobox"), k);
    return k;
  }();
  return c;
}

std::string clipboardText() { return juce::SystemClipboard::getTextFromClipboard().toStdString(); }

// Puts the text as a program's text field does, through JUCE, and lets the
// owner notification arrive (JUCE's next read sends the request).
void put(const std::string &text) {
  // Waits until the change number is the same on two looks in a row, with at least two rounds and
  // at most 50. If it goes from 4 to 5 in the first round, the second round sees 5 again and
  // stops. Without the wait, a late notification could make the cache stale in the middle of a
  // test.
  juce::SystemClipboard::copyTextToClipboard(juce::String::fromUTF8(text.c_str()));
  juce::SystemClipboard::getTextFromClipboard();
  t_atom_long last = systemclip_changenumber();
  for (int i = 0; i < 50; ++i) {
    ui::pump(20);
    const t_atom_long now = systemclip_changenumber();
    if (now == last && i >= 1) break;
    last = now;
  }
}

class ClipboardFormats : public EditTest {
 protected:
  void SetUp() override {
    EditTest::SetUp();
    ui::startGui();
    // The code under test reaches the program object through the symbol zel, so the test's own
    // object is bound there and the former one is remembered.
    app = static_cast<PrefApp *>(object_alloc(prefAppClass()));
    wasApp = gensym("zel")->s_thing;
    gensym("zel")->s_thing = &app->ob;
  }
  void TearDown() override {
    // The order matters: the views and the base fixture go while the test's program object is
    // still bound, then the symbol gets its former value, and only then is the object freed, so
    // the symbol never points to freed memory.
    for (EditView *v : views) freeobject(&v->ob);
    EditTest::TearDown();
    gensym("zel")->s_thing = wasApp;
    freeobject(&app->ob);
  }
  // Each call makes a new clipboard object that the caller must free. It is null while instances
  // are refused.
  static t_object *clipboard() { return static_cast<t_object *>(object_new(gensym("nobox"), gensym("clipboard"))); }
  // Asks through an object made for this one question, so whatever is remembered between two calls
  // is not kept in the object. A result of -99 means that no object could be made.
  static long ask(const char *message) {
    t_object *c = clipboard();
    const long r = c ? (long)(intptr_t)object_method(c, gensym(message)) : -99;
    if (c) freeobject(c);
    return r;
  }
  EditView *viewFor(t_object *p) {
    views.push_back(zel::test::newEditView(0, 0, 1000, 1000, nullptr));
    jpatchercontroller_setpatcherview(ctl(p), &views.back()->ob);
    return views.back();
  }
  // The atom holds the bare pointer, so it is good only as long as the box exists; a cut that
  // deletes the box makes it useless.
  static t_atom boxAtom(t_object *p, const char *id) {
    t_atom a;
    atom_setobj(&a, boxOf(p, id));
    return a;
  }
  static long boxCount(t_object *p) {
    long n = 0;
    for (t_object *b = jpatcher_get_firstobject(p); b; b = jbox_get_nextobject(b)) ++n;
    return n;
  }
  static long cordCount(t_object *p) {
    long n = 0;
    for (t_object *l = jpatcher_get_firstline(p); l; l = jpatchline_get_nextline(l)) ++n;
    return n;
  }
  // The rectangles of the boxes not named, in order.
  static std::vector<std::vector<double>> othersThan(t_object *p, std::vector<std::string> known) {
    // Tells pasted boxes from the ones that were there before by their ids, as a paste gives new
    // ids. The tests pass in the ids they know and get only the rectangles of what was added.
    std::vector<std::vector<double>> out;
    for (t_object *b = jpatcher_get_firstobject(p); b; b = jbox_get_nextobject(b)) {
      const std::string id = jbox_get_id(b)->s_name;
      if (std::find(known.begin(), known.end(), id) != known.end()) continue;
      out.push_back(doubles(b, "patching_rect", 4));
    }
    return out;
  }
  // An empty list gives 1e9, as in topmost, so the callers check the number of boxes first.
  static double leftmost(const std::vector<std::vector<double>> &r) {
    double v = 1e9;
    for (const auto &x : r) v = std::min(v, x[0]);
    return v;
  }
  static double topmost(const std::vector<std::vector<double>> &r) {
    double v = 1e9;
    for (const auto &x : r) v = std::min(v, x[1]);
    return v;
  }
  // One box stands 100 below the other, with a cord from the upper to the lower. The copy and
  // paste tests measure from the corner at (100, 100).
  t_object *twoJoined() {
    t_object *p = patcherOf({cell("obj-1", 100, 100), cell("obj-2", 100, 200)});
    jpatcher_doconnectobj(p, boxOf(p, "obj-1"), 0, boxOf(p, "obj-2"), 0);
    return p;
  }
  // Reads the clipboard text back into a dictionary that the caller frees.
  static t_dictionary *parsed(const std::string &text) {
    t_jsonreader *r = jsonreader_new();
    t_atom v;
    // The atom starts as a number, so if the reader sets no object the type test below gives null.
    atom_setlong(&v, 0);
    jsonreader_parse(r, text.c_str(), &v);
    freeobject(reinterpret_cast<t_object *>(r));
    return v.a_type == atomtype_obj ? static_cast<t_dictionary *>(atom_getobj(&v)) : nullptr;
  }
  // A missing key or a null dictionary gives -1, which keeps it apart from an array that is there
  // but empty.
  static long arraySize(t_dictionary *d, const char *key) {
    t_object *array = nullptr;
    if (!d || dictionary_getatomarray(d, gensym(key), &array) != KERR_NONE || !array) return -1;
    return (long)atomarray_getsize(reinterpret_cast<t_atomarray *>(array));
  }
  PrefApp *app = nullptr;
  t_object *wasApp = nullptr;
  std::vector<EditView *> views;
  zel::test::TestConsole console;
};

// ---- data types and object count ----

TEST_F(ClipboardFormats, DataTypesAndObjectCountOfTexts) {
  // The types are a sum of bits. In these cases 1 stands for any text, 2 is added for the old
  // format, 4 for JSON with boxes and 16 for JSON with attributes, so old-format text gives 3 and
  // a JSON patcher 5.
  struct Case {
    std::string text;
    long types;
    long count;
  };
  const std::string one = R"({"boxes":[{"box" : {"id":"obj-1"}}]})";
  // The count goes no further than 2, which means more than one: three boxes give 2, and so does
  // copycount 7. Blanks before the opening brace do not stop a text from being taken as JSON.
  const Case cases[] = {
      {" \n\t{\"boxes\" : []}", 5, 0},
      {"{\"attributes\" : {\"color\" : 1}}", 17, 0},
      {"just words", 1, 0},
      {"#N vpatcher 10 10 200 200;\r#P newex 10 10 50 196617 print;\r#P pop;\r", 3, 1},
      {R"({"boxes":[{"box" : {"id":"a"}},{"box" : {"id":"b"}},{"box" : {"id":"c"}}]})", 5, 2},
      {one, 5, 1},
      {"zel v2;\r#P window clipboard copycount 7;\r", 3, 2},
      {"zel v2;\r#P window clipboard copycount 1;\r", 3, 1},
      {"#P connect 0 0 1 0;\r#P pop;\r", 3, 0},
      // A count marker at the very end has no number to read.
      {"#P window clipboard copycount", 3, 0},
  };
  for (const Case &c : cases) {
    put(c.text);
    EXPECT_EQ(ask("datatypes"), c.types) << c.text;
    EXPECT_EQ(ask("objectcount"), c.count) << c.text;
  }
}

TEST_F(ClipboardFormats, CompressedPatcherTextCountsAsAJsonFragment) {
  const std::string json = R"({"boxes":[{"box" : {"id":"obj-1"}}]})";
  // The handle starts empty and the compression fills it.
  t_handle h = sysmem_newhandle(0);
  ASSERT_EQ(compression_compressjson(json.c_str(), (t_ptr_size)json.size(), h), 0);
  put(*h);
  sysmem_freehandle(h);
  // The types are the same as for plain JSON, but the count stays 0 although there is one box
  // inside. The box only shows once the text has been turned into a dictionary.
  EXPECT_EQ(ask("datatypes"), 5);
  EXPECT_EQ(ask("objectcount"), 0);
  t_object *c = clipboard();
  t_dictionary *d = nullptr;
  EXPECT_EQ((long)(intptr_t)object_method(c, gensym("todictionary"), &d), 0);
  EXPECT_EQ(arraySize(d, "boxes"), 1);
  if (d) freeobject(reinterpret_cast<t_object *>(d));
  freeobject(c);
}

TEST_F(ClipboardFormats, AnImageAddsItsBit) {
  zel::test::TempFolder folder;
  juce::Image img(juce::Image::ARGB, 8, 8, true);
  const juce::File f(folder.path() + "/clip.png");
  {
    // The stream lives in its own block so that the picture is completely written and the file
    // closed before the clipboard owner is given its name.
    juce::FileOutputStream out(f);
    juce::PNGImageFormat().writeImageToStream(img, out);
  }
  // Offers a picture and a JSON text together: 5 for the text and 8 for the picture make 13.
  zel::test::ClipboardOwner owner("both", f.getFullPathName().toStdString(), "  {\"boxes\" : []}");
  ASSERT_TRUE(owner.ready());
  // The new owner may take a while to be noticed, so this waits for the answer with a limit. The
  // check after it then reports the actual value if the wait ran out.
  ui::pumpUntil([] { return ask("datatypes") == 13; }, 2000);
  EXPECT_EQ(ask("datatypes"), 13);
}

TEST_F(ClipboardFormats, UnchangedCountersAnswerFromTheCache) {
  put("just words");
  EXPECT_EQ(ask("datatypes"), 1);
  // Each question uses a new clipboard object, so an unchanged number of reads shows that the
  // answer is shared between objects.
  const long reads = zel::patcheredit::clipboardTextReads();
  EXPECT_EQ(ask("datatypes"), 1);
  EXPECT_EQ(zel::patcheredit::clipboardTextReads(), reads) << "the second answer must not read the text";
  put("{\"boxes\":[]}");
  EXPECT_EQ(ask("datatypes"), 5) << "a new owner makes the cache stale";
  EXPECT_GT(zel::patcheredit::clipboardTextReads(), reads);
}

TEST_F(ClipboardFormats, ToBinbufWrapsAHeaderlessFragment) {
  put("#N vpatcher 10 10 200 200;\r#P pop;\r");
  t_object *c = clipboard();
  t_binbuf *b = binbuf_new();
  // Starts at 1, so the 0 expected below must have been written by the method.
  short wrap = 1;
  EXPECT_EQ((long)(intptr_t)object_method(c, gensym("tobinbuf"), b, &wrap), 0);
  EXPECT_EQ(wrap, 0);
  t_handle h = sysmem_newhandle(0);
  t_ptr_size n = 0;
  ASSERT_EQ(binbuf_totext(b, h, &n), 0);
  // Built from the returned length, so the comparison does not depend on a closing zero in the
  // handle.
  const std::string text(*h, (size_t)n);
  // The text went in without a header. It comes back with the version line, an outer patcher
  // record (100 100 700 500) around its own, and a closing pop at the end.
  EXPECT_EQ(text.rfind("zel v2;", 0), 0u) << text;
  EXPECT_NE(text.find("#N vpatcher 100 100 700 500;"), std::string::npos) << text;
  EXPECT_NE(text.find("#N vpatcher 10 10 200 200;"), std::string::npos) << text;
  // Looks at the last 8 characters: the 7 of "#P pop;" and one line end. A result of 0 means that
  // the pop starts exactly there.
  EXPECT_EQ(text.substr(text.size() - std::strlen("#P pop;") - 1).find("#P pop;"), 0u) << text;
  sysmem_freehandle(h);
  freeobject(reinterpret_cast<t_object *>(b));
  freeobject(c);
}

TEST_F(ClipboardFormats, CopyTextIsCutBetweenItsMarkers) {
  struct Case {
    std::string text;
    std::string expected;
  };
  // Quotes around the text are taken off, and text without quotes loses the blank before the end
  // marker.
  const Case cases[] = {
      {"zel v2;\r#P window clipboard copytext \"abc\" #E;\r", "abc"},
      {"zel v2;\r#P window clipboard copytext plain words #E;\r", "plain words"},
      // "#E" at once after the marker: an empty text, never a reversed span.
      {"zel v2;\r#P window clipboard copytext #E;\r", ""},
  };
  for (const Case &c : cases) {
    put(c.text);
    t_object *clip = clipboard();
    // Four bytes hold "old" and its closing zero. Text left in the handle would show at once,
    // above all in the case that expects an empty result.
    t_handle h = sysmem_newhandle(4);
    std::strcpy(*h, "old");
    object_method(clip, gensym("getcopytext"), h);
    EXPECT_STREQ(*h, c.expected.c_str()) << c.text;
    sysmem_freehandle(h);
    freeobject(clip);
  }
}

TEST_F(ClipboardFormats, JsonThatDoesNotParsePostsTwoErrors) {
  put("{\"boxes\" : [ {, ");
  // Empties the console, so lines[0] is the first line this conversion posts.
  console.take();
  t_object *c = clipboard();
  t_dictionary *d = nullptr;
  EXPECT_NE((long)(intptr_t)object_method(c, gensym("todictionary"), &d), 0);
  EXPECT_EQ(d, nullptr);
  freeobject(c);
  const auto lines = console.take();
  ASSERT_GE(lines.size(), 2u);
  // The first line says what failed and the second gives the reason. The second must carry a real
  // error, hence the check against "error: none".
  EXPECT_EQ(lines[0].text, "clipboard JSON conversion");
  EXPECT_FALSE(lines[1].text.empty());
  EXPECT_NE(lines[1].text, "error: none");
}

// ---- copy ----

TEST_F(ClipboardFormats, CopyOfTwoJoinedBoxesHoldsBothAndTheirCord) {
  t_object *p = twoJoined();
  t_atom boxes[] = {boxAtom(p, "obj-1"), boxAtom(p, "obj-2")};
  // The last argument chooses the form: 0 writes plain JSON, which the test can parse, and 1 the
  // compressed form.
  EXPECT_EQ(jpatchercontroller_copyboxes(ctl(p), 2, boxes, 0), 0);
  t_dictionary *d = parsed(clipboardText());
  ASSERT_NE(d, nullptr) << clipboardText();
  EXPECT_EQ(arraySize(d, "boxes"), 2);
  EXPECT_EQ(arraySize(d, "lines"), 1);
  EXPECT_TRUE(dictionary_hasentry(d, gensym("appversion")));
  EXPECT_TRUE(dictionary_hasentry(d, gensym("styles")));
  t_symbol *space = nullptr;
  EXPECT_EQ(dictionary_getsym(d, gensym("classnamespace"), &space), KERR_NONE);
  EXPECT_EQ(space, gensym("box"));
  freeobject(reinterpret_cast<t_object *>(d));
  EXPECT_EQ(jpatchercontroller_insidetransaction(ctl(p)), 0);
  EXPECT_EQ(undoCount(p), 0) << "a copy is no edit";
}

TEST_F(ClipboardFormats, ACordFromOutsideTheCopyIsLeftOut) {
  t_object *p = patcherOf({cell("obj-1", 100, 100), cell("obj-2", 100, 200), cell("obj-3", 300, 100)});
  jpatcher_doconnectobj(p, boxOf(p, "obj-1"), 0, boxOf(p, "obj-2"), 0);
  // This cord ends in a copied box but starts in obj-3, which is not copied. A cord is kept only
  // when both of its ends are in the copy, so one of the two remains.
  jpatcher_doconnectobj(p, boxOf(p, "obj-3"), 0, boxOf(p, "obj-2"), 0);
  t_atom boxes[] = {boxAtom(p, "obj-1"), boxAtom(p, "obj-2")};
  jpatchercontroller_copyboxes(ctl(p), 2, boxes, 0);
  t_dictionary *d = parsed(clipboardText());
  ASSERT_NE(d, nullptr);
  EXPECT_EQ(arraySize(d, "boxes"), 2);
  EXPECT_EQ(arraySize(d, "lines"), 1);
  freeobject(reinterpret_cast<t_object *>(d));
}

TEST_F(ClipboardFormats, CopyingNoBoxesLeavesTheClipboardAlone) {
  t_object *p = twoJoined();
  put("untouched");
  // An empty list is refused with -1 before anything is written, so the earlier text survives.
  EXPECT_EQ(jpatchercontroller_copyboxes(ctl(p), 0, nullptr, 0), -1);
  EXPECT_EQ(clipboardText(), "untouched");
}

TEST_F(ClipboardFormats, CompressedCopyHasTheMarkersAndPastesLikeJson) {
  t_object *p = twoJoined();
  viewFor(p);
  t_atom boxes[] = {boxAtom(p, "obj-1"), boxAtom(p, "obj-2")};
  jpatchercontroller_copyboxes(ctl(p), 2, boxes, 1);
  const std::string text = clipboardText();
  const size_t b = text.find(kBegin), e = text.find(kEnd);
  ASSERT_NE(b, std::string::npos) << text;
  ASSERT_NE(e, std::string::npos) << text;
  EXPECT_LT(b, e);
  // The paste has to recognise the markers by itself, as nothing tells it that the text is
  // compressed.
  EXPECT_EQ(jpatchercontroller_paste(ctl(p)), 0);
  EXPECT_EQ(boxCount(p), 4);
  EXPECT_EQ(cordCount(p), 2);
  const auto copies = othersThan(p, {"obj-1", "obj-2"});
  ASSERT_EQ(copies.size(), 2u);
  // The first paste after a copy lands 15 to the right and 15 down: from 100 to 115 on both axes.
  EXPECT_EQ(leftmost(copies), 115);
  EXPECT_EQ(topmost(copies), 115);
}

// ---- paste ----

TEST_F(ClipboardFormats, RepeatedPastesCascadeBy15) {
  t_object *p = patcherOf({cell("obj-1", 100, 100)});
  viewFor(p);
  t_atom one = boxAtom(p, "obj-1");
  jpatchercontroller_copyboxes(ctl(p), 1, &one, 0);
  std::vector<std::string> known = {"obj-1"};
  // One copy is pasted three times. The distance grows by 15 each time, so the boxes land at 115,
  // 130 and 145.
  for (double step : {15.0, 30.0, 45.0}) {
    ASSERT_EQ(jpatchercontroller_paste(ctl(p)), 0);
    const auto made = othersThan(p, known);
    ASSERT_EQ(made.size(), 1u);
    EXPECT_EQ(made[0][0], 100 + step);
    EXPECT_EQ(made[0][1], 100 + step);
    // Adds the ids of all boxes, old ones included. The repeats do no harm, as the list is only
    // searched, and the next round then sees just its own box.
    for (t_object *b = jpatcher_get_firstobject(p); b; b = jbox_get_nextobject(b)) known.push_back(jbox_get_id(b)->s_name);
    // The patcher's own offset must be back at 0 after each paste, or boxes made later would be
    // shifted too.
    double offset[2] = {-1, -1};
    jpatcher_getoffset(p, offset);
    EXPECT_EQ(offset[0], 0);
    EXPECT_EQ(offset[1], 0);
  }
}

TEST_F(ClipboardFormats, CutThenPastePutsTheBoxesBackThenCascades) {
  t_object *p = patcherOf({cell("obj-1", 100, 100)});
  viewFor(p);
  t_atom one = boxAtom(p, "obj-1");
  EXPECT_EQ(jpatchercontroller_cutboxes(ctl(p), 1, &one), 0);
  EXPECT_EQ(boxCount(p), 0);
  EXPECT_EQ(undoCount(p), 1);
  ASSERT_EQ(jpatchercontroller_paste(ctl(p)), 0);
  auto first = othersThan(p, {});
  ASSERT_EQ(first.size(), 1u);
  // After a cut the place is free, so the first paste uses no distance and lands at 100. The
  // second would cover it and therefore moves on to 115.
  EXPECT_EQ(first[0][0], 100);
  EXPECT_EQ(first[0][1], 100);
  std::vector<std::string> known;
  for (t_object *b = jpatcher_get_firstobject(p); b; b = jbox_get_nextobject(b)) known.push_back(jbox_get_id(b)->s_name);
  ASSERT_EQ(jpatchercontroller_paste(ctl(p)), 0);
  auto second = othersThan(p, known);
  ASSERT_EQ(second.size(), 1u);
  EXPECT_EQ(second[0][0], 115);
  EXPECT_EQ(second[0][1], 115);
}

TEST_F(ClipboardFormats, PasteAtAPointPutsTheTopLeftCornerThere) {
  t_object *p = twoJoined();
  viewFor(p);
  t_atom boxes[] = {boxAtom(p, "obj-1"), boxAtom(p, "obj-2")};
  jpatchercontroller_copyboxes(ctl(p), 2, boxes, 0);
  jpatchercontroller_paste(ctl(p));  // moves the paste offset on
  std::vector<std::string> known;
  for (t_object *b = jpatcher_get_firstobject(p); b; b = jbox_get_nextobject(b)) known.push_back(jbox_get_id(b)->s_name);
  // The earlier paste has already moved the distance on, so this shows that a paste at a point
  // does not add it. The boxes land at (400, 300) and (400, 400).
  EXPECT_EQ(jpatchercontroller_pasteat(ctl(p), 400, 300), 0);
  const auto made = othersThan(p, known);
  ASSERT_EQ(made.size(), 2u);
  EXPECT_EQ(leftmost(made), 400);
  EXPECT_EQ(topmost(made), 300);
  double offset[2] = {-1, -1};
  jpatcher_getoffset(p, offset);
  EXPECT_EQ(offset[0], 0);
  EXPECT_EQ(offset[1], 0);
}

TEST_F(ClipboardFormats, FailedPastesEndTheirTransactionAndResetTheOffset) {
  t_object *p = twoJoined();
  viewFor(p);
  // The first text is no patcher at all, the second is recognised as JSON but breaks off. Both
  // must fail after the transaction has begun and still close it.
  const char *texts[] = {"no patcher here", "{\"boxes\" : [ {, "};
  for (const char *text : texts) {
    put(text);
    const long before = undoCount(p);
    EXPECT_NE(jpatchercontroller_paste(ctl(p)), 0) << text;
    EXPECT_EQ(jpatchercontroller_insidetransaction(ctl(p)), 0) << text;
    EXPECT_EQ(undoCount(p), before) << "an empty step is thrown away";
    EXPECT_EQ(boxCount(p), 2);
    double offset[2] = {-1, -1};
    jpatcher_getoffset(p, offset);
    EXPECT_EQ(offset[0], 0);
    EXPECT_EQ(offset[1], 0);
  }
  // With no boxes to replace the call fails, and this path too must leave no transaction open.
  EXPECT_EQ(jpatchercontroller_pastereplaceboxes_imp(ctl(p), gensym("pastereplace"), 0, nullptr), -1);
  EXPECT_EQ(jpatchercontroller_insidetransaction(ctl(p)), 0);
}

// No clipboard object can be made: paste and paste-replace fail and end
// their step, a copy reports the failure, and a cut therefore keeps its
// boxes (nothing was copied that a paste could bring back).
TEST_F(ClipboardFormats, WithoutAClipboardObjectNothingIsCutAndEveryStepEnds) {
  t_object *p = twoJoined();
  viewFor(p);
  put("{\"boxes\" : []}");
  t_atom boxes[] = {boxAtom(p, "obj-1"), boxAtom(p, "obj-2")};
  // The refusal holds for the whole process until it is switched off below. Only EXPECT checks
  // stand in between, because an ASSERT would leave the test with the refusal still on.
  zel::patcheredit::clipboardRefuseInstances(true);
  EXPECT_EQ(jpatchercontroller_paste(ctl(p)), -1);
  EXPECT_EQ(jpatchercontroller_insidetransaction(ctl(p)), 0);
  EXPECT_EQ(jpatchercontroller_pasteat(ctl(p), 400, 400), -1);
  EXPECT_EQ(jpatchercontroller_insidetransaction(ctl(p)), 0);
  EXPECT_EQ(jpatchercontroller_pastereplaceboxes_imp(ctl(p), gensym("pastereplace"), 1, boxes), -1);
  EXPECT_EQ(jpatchercontroller_insidetransaction(ctl(p)), 0);
  EXPECT_EQ(jpatchercontroller_copyboxes(ctl(p), 2, boxes, 0), -1);
  // The text is read through JUCE and not through a clipboard object, so it can be checked while
  // instances are refused.
  EXPECT_EQ(clipboardText(), "{\"boxes\" : []}");
  jpatchercontroller_cutboxes(ctl(p), 2, boxes);
  EXPECT_EQ(jpatchercontroller_insidetransaction(ctl(p)), 0);
  zel::patcheredit::clipboardRefuseInstances(false);
  EXPECT_EQ(boxCount(p), 2) << "a cut that copied nothing deletes nothing";
  EXPECT_EQ(cordCount(p), 1);
  EXPECT_EQ(undoCount(p), 0);
  double offset[2] = {-1, -1};
  jpatcher_getoffset(p, offset);
  EXPECT_EQ(offset[0], 0);
  EXPECT_EQ(offset[1], 0);
  EXPECT_EQ(rec(p)->offsetdisabled, 0);
}

TEST_F(ClipboardFormats, UndoOfAPasteRemovesItAndRedoBringsTheSameIds) {
  t_object *p = twoJoined();
  viewFor(p);
  t_atom boxes[] = {boxAtom(p, "obj-1"), boxAtom(p, "obj-2")};
  jpatchercontroller_copyboxes(ctl(p), 2, boxes, 0);
  ASSERT_EQ(jpatchercontroller_paste(ctl(p)), 0);
  // The ids are taken in patcher order and compared as a list after the redo, so both the names
  // and the order of the boxes must come back.
  std::vector<std::string> after;
  for (t_object *b = jpatcher_get_firstobject(p); b; b = jbox_get_nextobject(b)) after.push_back(jbox_get_id(b)->s_name);
  ASSERT_EQ(after.size(), 4u);
  EXPECT_EQ(cordCount(p), 2);
  // One undo has to remove both pasted boxes and their cord, which leaves the first pair with its
  // own.
  jpatchercontroller_undo(ctl(p));
  EXPECT_EQ(boxCount(p), 2);
  EXPECT_EQ(cordCount(p), 1);
  EXPECT_NE(boxOf(p, "obj-1"), nullptr);
  jpatchercontroller_redo(ctl(p));
  std::vector<std::string> again;
  for (t_object *b = jpatcher_get_firstobject(p); b; b = jbox_get_nextobject(b)) again.push_back(jbox_get_id(b)->s_name);
  EXPECT_EQ(again, after);
  EXPECT_EQ(cordCount(p), 2);
}

// ---- duplicate ----

// Shift held as JUCE records it from the window's key events.
class ShiftHeld {
 public:
  // Changes JUCE's global modifier state and takes the change back in the destructor, so shift
  // cannot stay down for later tests even if a check leaves the block early.
  ShiftHeld() {
    juce::ModifierKeys::currentModifiers = juce::ModifierKeys::currentModifiers.withFlags(juce::ModifierKeys::shiftModifier);
  }
  ~ShiftHeld() {
    juce::ModifierKeys::currentModifiers =
        juce::ModifierKeys::currentModifiers.withoutFlags(juce::ModifierKeys::shiftModifier);
  }
};

TEST_F(ClipboardFormats, DuplicateWithShiftConnectsOneCopyToTheSelection) {
  struct Case {
    bool shift;
    bool twoBoxes;
    bool connects;
  };
  // A cord is made only when shift is held and a single box is duplicated: shift with one box
  // connects, one box without shift does not, and neither does shift with two boxes.
  const Case cases[] = {{true, false, true}, {false, false, false}, {true, true, false}};
  for (const Case &c : cases) {
    app->patchingmechanics = 1;
    t_object *p = patcherOf({cell("obj-1", 100, 100), cell("obj-2", 300, 100)});
    EditView *v = viewFor(p);
    // Only obj-1 is selected in the view, also in the case that duplicates both boxes, so the
    // selection and the list of boxes to duplicate are separate inputs.
    zel::test::selectBoxes(v, {boxOf(p, "obj-1")});
    std::vector<t_atom> dup = {boxAtom(p, "obj-1")};
    if (c.twoBoxes) dup.push_back(boxAtom(p, "obj-2"));
    put("untouched");
    {
      // The pointer is null when the case wants no shift. Otherwise shift is down just for this
      // block, so the counting afterwards runs without it.
      std::unique_ptr<ShiftHeld> shift(c.shift ? new ShiftHeld : nullptr);
      // Confirms that the keyboard call sees the state set through JUCE; without that a missing
      // cord would say nothing about the duplicate.
      EXPECT_EQ((jkeyboard_getcurrentmodifiers() & 2) != 0, c.shift);
      EXPECT_EQ(jpatchercontroller_duplicateboxes(ctl(p), (long)dup.size(), dup.data()), 0);
    }
    EXPECT_EQ(boxCount(p), c.twoBoxes ? 4 : 3);
    EXPECT_EQ(cordCount(p) > 0, c.connects) << c.shift << c.twoBoxes;
    EXPECT_EQ(clipboardText(), "untouched") << "a duplicate leaves the clipboard alone";
    // The copy and the cord to it, if there is one, count as a single step.
    EXPECT_EQ(undoCount(p), 1);
    const auto made = othersThan(p, {"obj-1", "obj-2"});
    ASSERT_FALSE(made.empty());
    // Measured over all the copies. With two boxes the leftmost comes from obj-1 and moves from
    // 100 to 115.
    EXPECT_EQ(leftmost(made), 115);
    EXPECT_EQ(topmost(made), 115);
  }
}

}  // namespace

namespace {

// An object bound to a name, recording what it is sent.
struct Victim {
  t_object ob;
  long heard;
};

// The class is registered once, on the first call. Its "anything" method takes messages that have
// no method of their own, so whatever reaches the object is counted.
t_class *victimClass() {
  static t_class *c = [] {
    t_class *k = class_new("clipvictim", nullptr, nullptr, sizeof(Victim), nullptr, 0);
    class_addmethod(k, zel::asMethod(+[](Victim *x, t_symbol *, long, t_atom *) { ++x->heard; }), "anything",
                    atomtype_gimme, 0);
    class_register(gensym("nobox"), k);
    return k;
  }();
  return c;
}

TEST_F(ClipboardFormats, PastedOldTextReachesOnlyTheFormatsReceivers) {
  t_object *p = patcherOf({});
  viewFor(p);
  auto *victim = static_cast<Victim *>(object_alloc(victimClass()));
  // Binds the object to the name used in the pasted text, so a message to that name would reach it
  // if the paste let it through.
  gensym("clipvictim_name")->s_thing = &victim->ob;
  // Two box records come first and then a message to the bound name. The paste as a whole
  // succeeds: the boxes are made, the message is dropped and the console names the receiver that
  // was refused.
  put("#P newex 10 10 50 196617 edcell;\r#P newex 10 60 50 196617 edcell;\rclipvictim_name hello there;\r");
  console.take();
  EXPECT_EQ(jpatchercontroller_paste(ctl(p)), 0);
  EXPECT_EQ(victim->heard, 0) << "pasted text sends nothing to other objects";
  EXPECT_TRUE(zel::test::consoleHas(console, "paste: message to clipvictim_name refused"));
  EXPECT_EQ(boxCount(p), 2) << "the boxes are made";
  EXPECT_EQ(jpatchercontroller_insidetransaction(ctl(p)), 0);
  // The name is released before the object is freed, so the symbol does not keep a pointer to
  // freed memory.
  gensym("clipvictim_name")->s_thing = nullptr;
  freeobject(&victim->ob);
}

}  // namespace
