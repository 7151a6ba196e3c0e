// The patcher's drop actions: what a drop of files, attributes, messages
// and objects makes (each box one undoable step at the drop point, moved
// 25 per item), file names that always stay one word of a box text, file
// inserts 15 apart, the paste guard of old-format files, and the cases
// that make nothing.
#include <fstream>
#include <string>
#include <vector>

#include "patcher/jpatcher_load_internal.h"
#include "platform/jsoundfile_internal.h"
#include "tests/patcheredit/drag_testing.h"
#include "tests/support/temp_folder.h"
#include "zel/dictobj.h"
#include "zel/fileformat.h"
#include "zel/value_registry.h"

namespace {

using zel::test::DragTest;

// Registered at static initialisation, ahead of all tests; the framework owns and deletes the
// environment.
const bool g_env = [] {
  ::testing::AddGlobalTestEnvironment(new zel::test::EditEnvironment());
  return true;
}();

t_symbol *S(const char *s) { return gensym(s); }

// The atoms of a text as the box text reader reads them.
std::vector<std::string> words(const std::string &text) {
  // Starting from a count of 0 and a null pointer makes atom_setparse allocate the array, which is
  // freed below once the words are copied. The "#" keeps a number apart from a symbol that looks
  // like one: 12 gives "#12", the symbol gives "12". Other types give only their type number, so
  // two different floats read alike.
  long n = 0;
  t_atom *atoms = nullptr;
  atom_setparse(&n, &atoms, text.c_str());
  std::vector<std::string> out;
  for (long i = 0; i < n; ++i) {
    if (atom_gettype(atoms + i) == atomtype_sym)
      out.push_back(atom_getsym(atoms + i)->s_name);
    else if (atom_gettype(atoms + i) == atomtype_long)
      out.push_back("#" + std::to_string((long)atom_getlong(atoms + i)));
    else
      out.push_back("<" + std::to_string((long)atom_gettype(atoms + i)) + ">");
  }
  sysmem_freeptr(atoms);
  return out;
}

class DropActions : public DragTest {
 protected:
  // Drops with the menu's choice of the action with this selector.
  void dropChoosing(t_object *p, _jdrag *d, zel::test::DragView *v, const char *selector, long x, long y) {
    // The rows must be on the drag before the menu position of the selector can be worked out.
    accepts(p, d, &v->ob);
    // 0 stands for "not found". A match at index 2, say, becomes the answer 3, since menu answers
    // count from 1.
    menuAnswer = 0;
    const auto a = actions(d);
    for (size_t i = 0; i < a.size(); ++i)
      if (a[i].selector == selector) menuAnswer = (int)i + 1;
    ASSERT_NE(menuAnswer, 0) << selector << " is not offered";
    // Without this the drop would take the first row and never ask the chooser, so menuAnswer
    // would have no effect.
    d->forcemenu = 1;
    object_method(p, S("dragdrop"), d, &v->ob, nullptr, (void *)(t_ptr_int)x, (void *)(t_ptr_int)y);
  }
  // The boxes of the patcher made since the test began.
  std::vector<t_object *> boxes(t_object *p) {
    std::vector<t_object *> out;
    // Walks the patcher's own list of boxes; the tests rely on the boxes of one drop coming in the
    // order in which they were made.
    for (t_object *b = jpatcher_get_firstobject(p); b; b = jbox_get_nextobject(b)) out.push_back(b);
    return out;
  }
  // Only the first two numbers, left and top; the size depends on the text and is of no interest
  // here.
  static std::vector<double> place(t_object *box) { return std::vector<double>(doubles(box, "patching_rect", 2)); }

  zel::test::TempFolder folder;
};

// The default action takes all the files in one go, so there is a single box, a single undo step
// and a single report. "my c.wav" coming back as one word shows that the blank was quoted.
TEST_F(DropActions, ThreeAudioFilesMakeOnePlaylistListingAll) {
  t_object *p = patcherOf({});
  auto *v = dragView(p);
  _jdrag *d = drag("audiofile", {"/tmp/a.wav", "/tmp/b.wav", "/tmp/my c.wav"});
  drop(p, d, v, 40, 50);
  ASSERT_EQ(boxes(p).size(), 1u);
  t_object *b = boxes(p)[0];
  EXPECT_EQ(words(boxText(b)), (std::vector<std::string>{"playlist~", "@autochan", "#1", "@sources", "Root:/tmp/a.wav",
                                                         "Root:/tmp/b.wav", "Root:/tmp/my c.wav"}));
  EXPECT_EQ(place(b), (std::vector<double>{40, 50}));
  EXPECT_EQ(undoCount(p), 1);
  EXPECT_EQ(created_.size(), 1u) << "the first item hears of the box";
}

TEST_F(DropActions, FileNamesStayOneWordWhateverTheyHold) {
  // Each name holds something that a box text treats specially: a blank, a quote, a dollar
  // argument, a comma, a semicolon, a backslash, only digits, a tab. The name "12" must come back
  // as the symbol "12"; a number would read "#12".
  const char *names[] = {"/tmp/plain.wav", "/tmp/with blank.wav", "/tmp/quo\"te.wav", "/tmp/$1.wav",
                         "/tmp/a,b.wav",   "/tmp/a;b.wav",        "/tmp/back\\slash.wav", "12", "/tmp/tab\there.wav"};
  // Hides the fixture's Action inside this test, which needs just a selector and the words that go
  // in front of the name.
  struct Action {
    const char *selector;
    std::vector<std::string> before;  // the words before the name
  } actions[] = {
      {"drag_patcher_pfft", {"pspecta~"}},
      {"drag_movie_qtmovie", {"rvx.movie", "@moviefile"}},
      {"drag_audiofile_sfplay", {"sfplay~", "#2", "@audiofile"}},
  };
  for (const char *name : names) {
    for (const Action &a : actions) {
      SCOPED_TRACE(std::string(name) + " " + a.selector);
      t_object *p = patcherOf({});
      auto *v = dragView(p);
      // The role does not matter, because the handlers are called directly and not through the
      // rows that "file" would offer.
      _jdrag *d = drag("file", {name});
      object_method(p, S("dragdrop"), d, &v->ob, nullptr, nullptr, nullptr);  // sets the location only
      // Calls the handler by its selector, so all three text builders get the same names whatever
      // the drag offers.
      object_method(p, S(a.selector), d, (void *)0, &v->ob, nullptr);
      ASSERT_EQ(boxes(p).size(), 1u);
      std::vector<std::string> expected = a.before;
      // The name is expected last and whole; a name that fell apart would make the list longer.
      expected.push_back(name);
      EXPECT_EQ(words(boxText(boxes(p)[0])), expected);
    }
  }
}

// Looks at the raw text and not at the parsed words, because the quotes have to enclose the prefix
// together with the path: with quotes around the path alone the source would be a different word.
TEST_F(DropActions, APlaylistSourceListQuotesANameWithABlank) {
  t_object *p = patcherOf({});
  auto *v = dragView(p);
  drop(p, drag("audiofile", {"/tmp/my drum.aif"}), v, 0, 0);
  ASSERT_EQ(boxes(p).size(), 1u);
  const std::string text = boxText(boxes(p)[0]);
  EXPECT_NE(text.find("\"Root:/tmp/my drum.aif\""), std::string::npos) << text;
}

TEST_F(DropActions, ANameTooLongForItsShareIsLeftOutOfThePlaylist) {
  t_object *p = patcherOf({});
  auto *v = dragView(p);
  // 2109 characters in all: 5 for the folder, 2100 x's and 4 for the extension.
  const std::string longName = "/tmp/" + std::string(2100, 'x') + ".wav";
  // The long name stands between two good ones, so the result shows that the list goes on after
  // leaving it out.
  drop(p, drag("audiofile", {"/tmp/a.wav", longName, "/tmp/b.wav"}), v, 0, 0);
  ASSERT_EQ(boxes(p).size(), 1u);
  EXPECT_EQ(words(boxText(boxes(p)[0])),
            (std::vector<std::string>{"playlist~", "@autochan", "#1", "@sources", "Root:/tmp/a.wav", "Root:/tmp/b.wav"}));
  bool said = false;
  // Dropping a file silently would puzzle the user, so a console line about it is part of the
  // behaviour.
  for (const auto &line : console_.lines()) said = said || line.text.find("too long") != std::string::npos;
  EXPECT_TRUE(said);
  // One too long for an object box text makes no box at all.
  t_object *q = patcherOf({});
  auto *w = dragView(q);
  // A text with a single file has nothing left once the name is dropped, so the handler returns
  // null and the patcher stays empty.
  _jdrag *d = drag("file", {longName});
  object_method(q, S("dragdrop"), d, &w->ob, nullptr, nullptr, nullptr);
  EXPECT_EQ(object_method(q, S("drag_patcher_pfft"), d, (void *)0, &w->ob, nullptr), nullptr);
  EXPECT_TRUE(boxes(q).empty());
}

TEST_F(DropActions, CodeExportBuffersAreNamedAfterTheFileAndJoinedByAMultibuffer) {
  t_object *p = patcherOf({});
  // This name space offers a single row for audio files, and that row makes named buffers.
  object_method(p, S("setclassnamespace"), S("quox"));
  auto *v = dragView(p);
  drop(p, drag("audiofile", {"/nowhere/kick 1.wav"}), v, 100, 100);
  ASSERT_EQ(boxes(p).size(), 1u);
  // The buffer name is "b_" and the file name without its folder, with blanks, dots and hyphens
  // turned into underscores: "kick 1.wav" gives "b_kick_1_wav". The file does not exist, and the
  // channel count is then 1.
  EXPECT_EQ(words(boxText(boxes(p)[0])),
            (std::vector<std::string>{"buffer~", "b_kick_1_wav", "@file", "/nowhere/kick 1.wav", "@channels", "#1"}));

  t_object *q = patcherOf({});
  object_method(q, S("setclassnamespace"), S("quox"));
  auto *w = dragView(q);
  // One call handles both files and then adds a box that lists the buffer names, so two files make
  // three boxes. A single file, as above, gets no such box.
  drop(q, drag("audiofile", {"/nowhere/a.wav", "/nowhere/b-2.wav"}), w, 100, 100);
  const std::vector<t_object *> made = boxes(q);
  ASSERT_EQ(made.size(), 3u);
  EXPECT_EQ(words(boxText(made[2])),
            (std::vector<std::string>{"multibuffer~", "change_me", "@buffers", "b_a_wav", "b_b_2_wav"}));
  EXPECT_EQ(place(made[0]), (std::vector<double>{100, 100}));
  // The step of 25 carries on to the joining box: 100, 125, 150.
  EXPECT_EQ(place(made[1]), (std::vector<double>{125, 125}));
  EXPECT_EQ(place(made[2]), (std::vector<double>{150, 150})) << "beside the last buffer";
}

// The text simply ends after "#-1" when the file cannot be read. For a readable file the channel
// count follows as one more word, as the test with a real sound file shows.
TEST_F(DropActions, AnAudioBufferHasAnEmptyChannelCountForAFileThatCannotBeRead) {
  t_object *p = patcherOf({});
  auto *v = dragView(p);
  // The buffer is the third row for audio files, so it has to be picked through the menu.
  dropChoosing(p, drag("audiofile", {"/nowhere/gone.wav"}), v, "drag_audiofile_buffer", 0, 0);
  ASSERT_EQ(boxes(p).size(), 1u);
  EXPECT_EQ(words(boxText(boxes(p)[0])),
            (std::vector<std::string>{"buffer~", "/nowhere/gone.wav", "/nowhere/gone.wav", "#-1"}));
}

// Type names turn into the box that shows such a value. "list" and "anything" make a message with
// two arguments, and another word such as "set" becomes the text of the message itself.
TEST_F(DropActions, MessagesMakeTheirUserInterfaceBoxes) {
  struct Case {
    const char *name, *cls;
    std::string text;
  } cases[] = {
      {"bang", "button", ""}, {"int", "number", ""}, {"float", "flonum", ""},
      {"list", "message", "$1 $2"}, {"anything", "message", "$1 $2"}, {"set", "message", "set"},
  };
  for (const Case &k : cases) {
    SCOPED_TRACE(k.name);
    t_object *p = patcherOf({});
    auto *v = dragView(p);
    drop(p, drag("message", {k.name}), v, 10, 10);
    ASSERT_EQ(boxes(p).size(), 1u);
    // The class, or the real class of the placeholder that stands for it.
    t_dictionary *d = boxDictionary(boxes(p)[0]);
    const std::string cls = entryText(d, "zelclass"), real = entryText(d, "realclass");
    EXPECT_TRUE(cls == k.cls || real == k.cls) << cls << " " << real;
    // Cases with an empty text are those of boxes without one, so there is nothing to compare.
    if (!k.text.empty()) EXPECT_EQ(boxText(boxes(p)[0]), k.text);
    // boxDictionary hands over its result, so each round frees its own.
    freeobject(reinterpret_cast<t_object *>(d));
  }
}

// Six cases from three handlers, each with and without the box flag; the flag only puts "sendbox"
// in front and leaves the rest of the text unchanged.
TEST_F(DropActions, AnAttributeOfTheBoxMakesASendboxMessage) {
  struct Case {
    const char *selector;
    long sendbox;
    std::string text;
  } cases[] = {
      {"drag_attr_dollarargs", 0, "bgcolor $1 $2"},
      {"drag_attr_dollarargs", 1, "sendbox bgcolor $1 $2"},
      {"drag_attr_noargs", 0, "bgcolor"},
      {"drag_attr_noargs", 1, "sendbox bgcolor"},
      {"drag_attr_values", 0, "bgcolor 0.5 1"},
      {"drag_attr_values", 1, "sendbox bgcolor 0.5 1"},
  };
  for (const Case &k : cases) {
    SCOPED_TRACE(std::string(k.selector) + (k.sendbox ? " box" : ""));
    t_object *p = patcherOf({});
    auto *v = dragView(p);
    zel::test::DragItem *editor = item("attribute", "bgcolor", true);
    editor->sendbox = k.sendbox;
    // Two arguments, to show that the count comes from the item: the text ends in "$1 $2".
    editor->formatcount = 2;
    // The item keeps only the address of this vector, which is enough because the handler runs
    // before the round ends.
    std::vector<t_atom> values(2);
    // A float and an integer together, so the text has to keep the type of each value.
    atom_setfloat(&values[0], 0.5);
    atom_setlong(&values[1], 1);
    editor->values = &values;
    _jdrag *d = dragOf({editor});
    object_method(p, S(k.selector), d, (void *)0, &v->ob, nullptr);
    ASSERT_EQ(boxes(p).size(), 1u);
    // Both sides go through the same reader, so the way a float is spelled, such as 0.5 or
    // 0.500000, makes no difference.
    EXPECT_EQ(words(boxText(boxes(p)[0])), words(k.text));
  }
}

TEST_F(DropActions, AttributeValuesMakeNothingWithoutValues) {
  t_object *p = patcherOf({});
  auto *v = dragView(p);
  zel::test::DragItem *editor = item("attribute", "bgcolor", true);
  // The row is offered because the item has a format. Only when the drop asks for the values does
  // it get a count of 0, and then neither a box nor an undo step may be left behind.
  dropChoosing(p, dragOf({editor}), v, "drag_attr_values", 0, 0);
  EXPECT_TRUE(boxes(p).empty());
  EXPECT_EQ(undoCount(p), 0);
}

TEST_F(DropActions, AnAttruiIsToldItsAttributeAsAnUndoableEdit) {
  t_object *p = patcherOf({});
  auto *v = dragView(p);
  drop(p, dragOf({item("attribute", "fontsize", true)}), v, 30, 40);
  ASSERT_EQ(boxes(p).size(), 1u);
  EXPECT_EQ(className(boxes(p)[0]), "attrui");
  // Comparing pointers is enough, because gensym gives the same symbol for the same name.
  EXPECT_EQ(object_attr_getsym(boxes(p)[0], S("attr")), S("fontsize"));
  EXPECT_EQ(undoCount(p), 2) << "the box, then its attribute";
}

TEST_F(DropActions, ANewObjectOfAUserInterfaceClassStartsEditingForTextBoxes) {
  // The class must exist before the drop, since the handler chooses between a box of that class
  // and an empty object box by looking the name up.
  zel::test::commentClass();
  t_object *p = patcherOf({});
  auto *v = dragView(p);
  drop(p, drag("object", {"comment"}), v, 10, 10);
  ASSERT_EQ(boxes(p).size(), 1u);
  EXPECT_EQ(className(boxes(p)[0]), "comment");
  t_symbol *id = jbox_get_id(boxes(p)[0]);
  // Editing is started by the view, so the test checks that the view got the message with the id
  // of the new box.
  EXPECT_TRUE(zel::test::heardLine(viewLog_, std::string("begineditbox ") + id->s_name))
      << testing::PrintToString(viewLog_);
  // Another class: an empty object box that the view types the text into.
  t_object *q = patcherOf({});
  auto *w = dragView(q);
  // Both views write to the same log, so the lines of the first drop are cleared away.
  viewLog_.clear();
  drop(q, drag("object", {"edcell 7"}), w, 10, 10);
  ASSERT_EQ(boxes(q).size(), 1u);
  // The whole text with its argument goes to the view, which would type it into the box; the test
  // view only logs it.
  EXPECT_TRUE(zel::test::heardLine(viewLog_, std::string("insertboxtext ") + jbox_get_id(boxes(q)[0])->s_name +
                                                 " edcell 7"));
}

// With the drop at 60, 70 the boxes stand at 60, 70, then 85, 95, then 110, 120.
TEST_F(DropActions, EveryItemsBoxIsOneStepAtTheDropPointMoved25PerItem) {
  t_object *p = patcherOf({});
  auto *v = dragView(p);
  drop(p, drag("imagefile", {"/tmp/a.png", "/tmp/b.png", "/tmp/c.png"}), v, 60, 70);
  const std::vector<t_object *> made = boxes(p);
  ASSERT_EQ(made.size(), 3u);
  for (int i = 0; i < 3; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(place(made[i]), (std::vector<double>{60.0 + 25 * i, 70.0 + 25 * i}));
  }
  // Three items give three undo steps, so each box can be undone by itself.
  EXPECT_EQ(undoCount(p), 3);
  // The name of the step is compared in its localised form, so the test does not depend on the
  // language.
  EXPECT_STREQ(jpatchercontroller_topundoname(ctl(p)),
               zel::patcheredit::links::localizedTransaction(S("insertobject")));
  EXPECT_EQ(created_.size(), 3u);
  EXPECT_EQ(menus, 0) << "the first action by default";
}

TEST_F(DropActions, TwoPatcherFilesAreInsertedOnce15Apart) {
  // Each file has one box at 0, 0, so after the insert its place is exactly the offset used for
  // that file.
  for (const char *name : {"one.zelpat", "two.zelpat"})
    ASSERT_TRUE(folder.write(name, R"({"patcher":{"boxes":[)" + cell("f-1", 0, 0) + "]}}"));
  t_object *p = patcherOf({});
  auto *v = dragView(p);
  // Inserting is the third row for patcher files; by default a drop would name the file in an
  // object box.
  dropChoosing(p, drag("patcher", {folder.file("one.zelpat"), folder.file("two.zelpat")}), v, "drag_patcher_insert",
               200, 100);
  const std::vector<t_object *> made = boxes(p);
  ASSERT_EQ(made.size(), 2u);
  EXPECT_EQ(place(made[0]), (std::vector<double>{200, 100}));
  // 15 to the right and down, where boxes made one per item would be 25 apart.
  EXPECT_EQ(place(made[1]), (std::vector<double>{215, 115}));
}

TEST_F(DropActions, AnOldFormatFileCannotMessageTheApplication) {
  struct Probe {
    t_object ob;
    long heard;
  };
  // Its one method answers any message and counts it, so the test need not know which message
  // might get through.
  static t_class *probe = [] {
    t_class *k = class_new("dragtestzelprobe", nullptr, nullptr, sizeof(Probe), nullptr, 0);
    class_addmethod(k, zel::asMethod(+[](Probe *x, t_symbol *, long, t_atom *) { ++x->heard; }), "anything",
                    atomtype_gimme, 0);
    class_register(S("nobox"), k);
    return k;
  }();
  auto *x = static_cast<Probe *>(object_alloc(probe));
  // Messages to a name go to the object bound to its symbol. Putting the probe there catches
  // whatever the file sends to "zel" and keeps the running program from getting a real "quit".
  t_object *was = ps_zel->s_thing;
  ps_zel->s_thing = &x->ob;
  // A window, one box, the end of the patcher, and then two messages addressed to the application.
  ASSERT_TRUE(folder.write("old.pat", "#N vpatcher 10 10 400 400;\r#P newex 20 30 50 196617 edcell;\r#P pop;\r"
                                      "zel quit;\rzel openfile x /tmp/y.zelpat;\r"));
  t_object *p = patcherOf({});
  auto *v = dragView(p);
  dropChoosing(p, drag("patcher", {folder.file("old.pat")}), v, "drag_patcher_insert", 50, 50);
  // Put back right after the drop, before the checks and before the probe is freed, so that the
  // symbol never points at a dead object.
  ps_zel->s_thing = was;
  // Shows that the file really was read; otherwise a count of 0 messages would prove nothing.
  EXPECT_EQ(boxes(p).size(), 1u) << "the box of the file is made";
  EXPECT_EQ(x->heard, 0);
  freeobject(&x->ob);
}

TEST_F(DropActions, AnUnknownDictionaryIsABugLineAndMakesNothing) {
  t_object *p = patcherOf({});
  auto *v = dragView(p);
  // Takes the lines written so far out of the way, so that the search below sees only what the
  // drop says.
  console_.take();
  drop(p, drag("patcherdictionary", {"nosuchdict"}), v, 0, 0);
  EXPECT_TRUE(boxes(p).empty());
  bool said = false;
  // The kind of the line is checked along with its exact text, so an ordinary post with the same
  // words would not do.
  for (const auto &line : console_.lines()) said = said || (line.kind == postkind_bug && line.text == "no dict for nosuchdict");
  EXPECT_TRUE(said) << testing::PrintToString(console_.lines());
}

TEST_F(DropActions, ARegisteredDictionaryIsPastedAtTheDropWithTheOffsetPutBack) {
  t_object *p = patcherOf({});
  auto *v = dragView(p);
  t_dictionary *fragment = nullptr;
  // The box of the fragment is at 0, 0, so its place after the paste shows the offset alone.
  const std::string json = R"({"boxes":[)" + cell("f-1", 0, 0) + "]}";
  ASSERT_EQ(dictobj_dictionaryfromstring(&fragment, json.c_str(), 1, nullptr), KERR_NONE);
  t_symbol *name = S("dragtestfragment");
  t_object *registered = dictobj_register(reinterpret_cast<t_object *>(fragment), &name);
  ASSERT_NE(registered, nullptr);
  // The drop point reaches the paste through the patcher's own offset, which is why the offset has
  // to be restored afterwards: otherwise a later paste would land in the wrong place.
  drop(p, drag("patcherdictionary", {"dragtestfragment"}), v, 120, 80);
  ASSERT_EQ(boxes(p).size(), 1u);
  EXPECT_EQ(place(boxes(p)[0]), (std::vector<double>{120, 80}));
  // Starts at -1 so that a call that fills in nothing is not mistaken for an offset of 0.
  double offset[2] = {-1, -1};
  jpatcher_getoffset(p, offset);
  EXPECT_EQ(offset[0], 0);
  EXPECT_EQ(offset[1], 0);
  EXPECT_EQ(rec(p)->offsetdisabled, 0);
  // Unregistered first, so that the name cannot be used to reach the freed dictionary.
  dictobj_unregister(registered);
  freeobject(registered);
}

TEST_F(DropActions, TheDropItemIsKeptOnlyWhileTheDropRuns) {
  t_object *p = patcherOf({});
  auto *v = dragView(p);
  // Static because a method must be a plain function, and a lambda that captures locals cannot
  // become one.
  static _jdrag *seen = nullptr;
  static long inDrop = 0;
  // Adds the method to the class of all patchers, where it stays after the test; the selector is
  // therefore one that no other code uses.
  class_addmethod(object_class(p), zel::asMethod(+[](t_object *x, _jdrag *, void *, t_object *, void *) -> void * {
                    inDrop = (long)(t_ptr_int)object_method(x, gensym("isindrop"), &seen);
                    return nullptr;
                  }),
                  "drag_dragtest_probe", atomtype_cant, 0);
  _jdrag *d = drag("imagefile", {"a.png"});
  // Leaves the probe as the only row, so the drop runs it without asking.
  zel::uikit::drag::clearActions(d);
  jdrag_add(d, p, S("drag_dragtest_probe"), "probe", nullptr);
  object_method(p, S("dragdrop"), d, &v->ob, nullptr, nullptr, nullptr);
  EXPECT_EQ(inDrop, 1);
  EXPECT_EQ(seen, d);
  // Starts out as the drag, so the null checked below must have been written by the patcher and
  // was not there before.
  _jdrag *after = d;
  EXPECT_EQ((long)(t_ptr_int)object_method(p, S("isindrop"), &after), 0);
  EXPECT_EQ(after, nullptr);
  EXPECT_TRUE(zel::test::heardLine(viewLog_, "dragactive 0"));
}

TEST_F(DropActions, NamedBoxesTakeTheNameAsItIs) {
  // The key is the dictionary entry in which a box of that class saves the name.
  struct Case {
    const char *role, *selector, *cls, *key;
  } cases[] = {
      {"imagefile", "drag_image_fpic", "fpic", "pic"},
      {"imagefile", "drag_image_embedded", "fpic", "pic"},
      {"patcher", "drag_patcher_bpatcher", "bpatcher", "name"},
      {"moviefile", "drag_movie_imovie", "imovie", "name"},
      {"javascript", "drag_javascript_jsui", "jsui", "filename"},
      {"webpage", "drag_webpage_jweb", "jweb", "url"},
      {"folder", "drag_folder_umenu", "umenu", "prefix"},
  };
  // Blanks, quotes, a semicolon, a dollar argument and a comma, all of which would need care in a
  // box text. These boxes get the name as a value, so it must come back unchanged without quotes
  // or backslashes added.
  const std::string name = "/tmp/odd \"name\"; $1, x";
  for (const Case &k : cases) {
    SCOPED_TRACE(k.selector);
    t_object *p = patcherOf({});
    auto *v = dragView(p);
    // Every selector goes through the menu, so the test does not depend on which row comes first
    // for its role.
    dropChoosing(p, drag(k.role, {name}), v, k.selector, 5, 5);
    ASSERT_EQ(boxes(p).size(), 1u);
    t_dictionary *d = boxDictionary(boxes(p)[0]);
    const std::string cls = entryText(d, "zelclass"), real = entryText(d, "realclass");
    EXPECT_TRUE(cls == k.cls || real == k.cls) << cls << " " << real;
    EXPECT_EQ(entryText(d, k.key), name);
    freeobject(reinterpret_cast<t_object *>(d));
  }
}

TEST_F(DropActions, AColourSetsThePatchersBackgroundAsOneStep) {
  for (const char *selector : {"drag_color_bg", "drag_color_editingbg"}) {
    SCOPED_TRACE(selector);
    t_object *p = patcherOf({});
    auto *v = dragView(p);
    // Builds the drag from the text form of a colour instead of from test items, so it also covers
    // reading that text back.
    _jdrag *d = jdrag_fromstring(jdrag_color_tostring(ps_, 0, ps_, 0, 0.25, 0.5, 0.75, 1));
    dropChoosing(p, d, v, selector, 0, 0);
    // The two rows differ only in the attribute they set: one for the locked look of the patcher,
    // one for the look while editing.
    const char *attr = std::string(selector) == "drag_color_bg" ? "locked_bgcolor" : "editing_bgcolor";
    t_jrgba c;
    ASSERT_EQ(object_attr_getjrgba(p, S(attr), &c), KERR_NONE);
    // 0.25 and 0.75 are exact in binary, so the way through the text loses nothing.
    EXPECT_DOUBLE_EQ(c.red, 0.25);
    EXPECT_DOUBLE_EQ(c.blue, 0.75);
    EXPECT_EQ(undoCount(p), 1);
    EXPECT_TRUE(boxes(p).empty());
  }
}

TEST_F(DropActions, InsertingWithoutADropTakesTheDefaultAtTheViewsMiddle) {
  t_object *p = patcherOf({});
  auto *v = dragView(p);
  // With the view at the origin the middle is half of 300 by 200, that is 150, 100.
  v->rect[2] = 300;
  v->rect[3] = 200;
  // No acceptance was asked for and no drop point given: "insertdrag" does both by itself and
  // takes the first row.
  object_method(p, S("insertdrag"), drag("imagefile", {"/tmp/a.png"}), &v->ob);
  ASSERT_EQ(boxes(p).size(), 1u);
  EXPECT_EQ(place(boxes(p)[0]), (std::vector<double>{150, 100}));
  _jdrag *after = drag_;
  // The patcher must count as in a drop only while the insert runs, so by now the answer is 0.
  EXPECT_EQ((long)(t_ptr_int)object_method(p, S("isindrop"), &after), 0);
  // A locked view inserts nothing.
  t_object *q = patcherOf({});
  auto *w = dragView(q, true);
  object_method(q, S("insertdrag"), drag("imagefile", {"/tmp/a.png"}), &w->ob);
  EXPECT_TRUE(boxes(q).empty());
}

TEST_F(DropActions, ASubpatcherGetsTheFilesContents) {
  // Two boxes in the file, so the count below cannot be met by an empty subpatcher or by a single
  // stray box.
  ASSERT_TRUE(folder.write("inner.zelpat", R"({"patcher":{"boxes":[)" + cell("f-1", 10, 10) + "," +
                                               cell("f-2", 10, 60) + "]}}"));
  t_object *p = patcherOf({});
  auto *v = dragView(p);
  dropChoosing(p, drag("patcher", {folder.file("inner.zelpat")}), v, "drag_patcher_subpatcher", 20, 20);
  ASSERT_EQ(boxes(p).size(), 1u);
  // The path is kept as an argument of "p" and so serves as the title, one word even if the folder
  // has a blank in its name.
  EXPECT_EQ(words(boxText(boxes(p)[0])), (std::vector<std::string>{"p", folder.file("inner.zelpat")}));
  long index = 0;
  // The subpatcher belongs to the object in the box, so that object is asked and not the box.
  auto *sub = static_cast<t_object *>(object_subpatcher(jbox_get_object(boxes(p)[0]), &index, nullptr));
  ASSERT_NE(sub, nullptr);
  EXPECT_EQ(boxes(sub).size(), 2u);
}

TEST_F(DropActions, AnAbstractionIsAnObjectBoxNamingTheFile) {
  t_object *p = patcherOf({});
  auto *v = dragView(p);
  // No such file exists, and none is needed: the box only names it. The blank in the name must not
  // split it into an object name and an argument.
  dropChoosing(p, drag("patcher", {"my abs.zelpat"}), v, "drag_patcher_abstraction", 0, 0);
  ASSERT_EQ(boxes(p).size(), 1u);
  EXPECT_EQ(words(boxText(boxes(p)[0])), std::vector<std::string>{"my abs.zelpat"});
}

// A 16-bit PCM WAV file of the given channels with a few silent frames.
void writeWav(const std::string &path, int channels) {
  std::ofstream out(path, std::ios::binary);
  // The numbers go out in the byte order of the machine; WAV wants the low byte first, so the file
  // is right on little-endian machines.
  auto u32 = [&](uint32_t v) { out.write(reinterpret_cast<const char *>(&v), 4); };
  auto u16 = [&](uint16_t v) { out.write(reinterpret_cast<const char *>(&v), 2); };
  // Two bytes per sample and channel: 64 frames of 2 channels make 256 bytes.
  const uint32_t frames = 64, data = frames * (uint32_t)channels * 2;
  out.write("RIFF", 4);
  // The RIFF size counts everything after its own 8 bytes: 36 bytes of headers and the samples, so
  // 292 for two channels.
  u32(36 + data);
  out.write("WAVEfmt ", 8);
  // A plain PCM format block is 16 bytes long; the 1 that follows says PCM.
  u32(16);
  u16(1);
  u16((uint16_t)channels);
  u32(44100);
  // Bytes per second: 44100 frames of 4 bytes, or 176400, for two channels.
  u32(44100u * (uint32_t)channels * 2);
  // Bytes per frame, 4 for two channels; it has to agree with the rate above.
  u16((uint16_t)(channels * 2));
  u16(16);
  out.write("data", 4);
  u32(data);
  // Zero bytes are silence in 16-bit PCM, so a string of them serves as the sample data.
  const std::string silence(data, '\0');
  out.write(silence.data(), (std::streamsize)silence.size());
}

TEST_F(DropActions, BuffersGiveTheChannelCountOfTheSoundFile) {
  // The sound-file reader and the ".wav" type, as the program starts them.
  jsoundfile_initclass();
  fileformat_add(S(".wav"), S("WAVE"), 0, S("WAVE"), nullptr);
  // Two channels, because a count of 1 could not be told from the one given for an unreadable
  // file.
  writeWav(folder.file("two ch.wav"), 2);
  const std::string file = folder.file("two ch.wav");
  t_object *p = patcherOf({});
  auto *v = dragView(p);
  dropChoosing(p, drag("audiofile", {file}), v, "drag_audiofile_buffer", 0, 0);
  ASSERT_EQ(boxes(p).size(), 1u);
  // The same four words as for an unreadable file, followed by the channel count, "#2". The blank
  // in the file name leaves both copies of the path whole.
  EXPECT_EQ(words(boxText(boxes(p)[0])), (std::vector<std::string>{"buffer~", file, file, "#-1", "#2"}));
  t_object *q = patcherOf({});
  // The same file in the other name space: the count now follows "@channels", and the buffer is
  // named after the file.
  object_method(q, S("setclassnamespace"), S("quox"));
  auto *w = dragView(q);
  drop(q, drag("audiofile", {file}), w, 0, 0);
  ASSERT_EQ(boxes(q).size(), 1u);
  EXPECT_EQ(words(boxText(boxes(q)[0])),
            (std::vector<std::string>{"buffer~", "b_two_ch_wav", "@file", file, "@channels", "#2"}));
}

TEST_F(DropActions, AFailedDictionaryPastePutsTheOffsetBackToo) {
  t_object *p = patcherOf({});
  auto *v = dragView(p);
  t_symbol *name = S("dragtestempty");
  // Registered but empty: the name is found, so this is not the unknown-dictionary case, and it is
  // the paste itself that has nothing to make.
  t_object *registered = dictobj_register(reinterpret_cast<t_object *>(dictionary_new()), &name);
  ASSERT_NE(registered, nullptr);
  drop(p, drag("patcherdictionary", {"dragtestempty"}), v, 120, 80);
  EXPECT_TRUE(boxes(p).empty());
  double offset[2] = {-1, -1};
  jpatcher_getoffset(p, offset);
  // The early way out must restore the offset just as a successful paste does, or the next paste
  // would still be moved to 120, 80.
  EXPECT_EQ(offset[0], 0);
  EXPECT_EQ(offset[1], 0);
  EXPECT_EQ(rec(p)->offsetdisabled, 0);
  // A paste that made nothing must not leave an empty step to undo.
  EXPECT_EQ(undoCount(p), 0);
  dictobj_unregister(registered);
  freeobject(registered);
}

// A handler that starts another drop on the same patcher: once the inner
// drop ends, the outer one is still in progress with its drag.
TEST_F(DropActions, ADropInsideADropPutsTheOuterDragBack) {
  t_object *p = patcherOf({});
  auto *v = dragView(p);
  // Static for the same reason as in the probe test: the handler is a plain function and cannot
  // capture. afterInner starts at -1 to show whether it was reached.
  static long depth = 0, afterInner = -1;
  static _jdrag *outer = nullptr;
  static t_object *innerView = nullptr;
  innerView = &v->ob;
  class_addmethod(object_class(p), zel::asMethod(+[](t_object *x, _jdrag *d, void *, t_object *, void *) -> void * {
                    // The first call finds 0 and goes on to start the inner drop; the second finds
                    // 1 and returns at once. Without this guard the drop would call itself without
                    // end.
                    if (depth++ > 0) return nullptr;
                    // The same drag is dropped again and still carries the nested row, so the
                    // inner drop comes back to this handler.
                    object_method(x, gensym("dragdrop"), d, innerView, nullptr, nullptr, nullptr);
                    // Asked after the inner drop is over but inside the outer one. A patcher that
                    // simply cleared its state at the end of a drop would answer 0 here.
                    afterInner = (long)(t_ptr_int)object_method(x, gensym("isindrop"), &outer);
                    return nullptr;
                  }),
                  "drag_dragtest_nested", atomtype_cant, 0);
  _jdrag *d = drag("imagefile", {"a.png"});
  zel::uikit::drag::clearActions(d);
  jdrag_add(d, p, S("drag_dragtest_nested"), "nested", nullptr);
  object_method(p, S("dragdrop"), d, &v->ob, nullptr, nullptr, nullptr);
  // One call for the outer drop and one for the inner, so the nesting really took place.
  EXPECT_EQ(depth, 2);
  EXPECT_EQ(afterInner, 1);
  EXPECT_EQ(outer, d);
  _jdrag *after = d;
  // Once the outer drop has ended too, nothing is left in progress.
  EXPECT_EQ((long)(t_ptr_int)object_method(p, S("isindrop"), &after), 0);
}

}  // namespace
