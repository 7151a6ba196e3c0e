// The chooser box in a real patcher without a view: its items and messages,
// what reaches each outlet, the attributes that refuse values, population
// from folders made in a temporary folder and from a test query function,
// and the link to a player.
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "kernel/files/path_internal.h"
#include "kernel/files/platform_internal.h"
#include "tests/dataview/chooser_testing.h"
#include "tests/support/ui_support.h"
#include "zel/atomarray.h"
#include "zel/clock.h"
#include "zel/collection.h"
#include "zel/dictionary.h"
#include "zel/sched.h"
#include "zel/dictionary_access.h"
#include "zel/jpatcher.h"
#include "zel/jpatchline.h"
#include "zel/path.h"
#include "zel/sysmem.h"
#include "zel/value_registry.h"

namespace zel::test::dataview {
namespace {

using Strings = std::vector<std::string>;

// One row of the table below: the list a new chooser starts with, a single message, the list
// expected afterwards and everything that must leave the outlets.
struct MessageCase {
  const char *before;  // the "items" attribute, "" for none
  const char *message;
  const char *after;
  // Each line is an outlet number and what left it, in the order sent. The vectors are compared
  // whole, so choosing y must give "1: y" before "0: 1", the item first and its index second.
  Strings outputs;
};

// Some rows pin down rules that are easy to break. "delete 0 1" leaves z, so both indexes refer to
// the list as it was before anything went. "float 2.7" is cut to 2, not rounded to 3. "go 1" picks
// the second item although the first begins the same way, because all words of an item must match,
// and "go 1 2 3" therefore matches nothing. "sort" alone runs downwards, "sort 1" upwards.
TEST_F(ChooserTest, MessagesChangeTheListAndOutputAsTheyShould) {
  const MessageCase cases[] = {
      {"", "count", "<empty>", {"5: count 0"}},
      {"", "bang", "<empty>", {}},
      {"a b , c", "count", "a b , c", {"5: count 2"}},
      {"x , y , z", "delete 0 1", "z", {}},
      {"x , y , z", "delete", "x , y , z", {}},
      {"x , y , z", "int 3", "x , y , z", {}},
      {"x , y , z", "int -1", "x , y , z", {}},
      {"x , y , z", "float 9.5", "x , y , z", {}},
      {"x , y , z", "set 7", "x , y , z", {}},
      {"x , y , z", "prev", "x , y , z", {}},
      {"x , y , z", "int 1", "x , y , z", {"1: y", "0: 1"}},
      {"x , y , z", "float 2.7", "x , y , z", {"1: z", "0: 2"}},
      {"x , y , z", "next", "x , y , z", {"1: y", "0: 1"}},
      {"x , y , z", "setnext", "x , y , z", {}},
      {"x , y", "bang", "x , y", {"1: x", "0: 0"}},
      {"b , A , c", "sort", "c , b , A", {}},
      {"b , A , c", "sort 1", "A , b , c", {}},
      {"go 1 2 , go 1", "go 1 2", "go 1 2 , go 1", {"1: go 1 2", "0: 0"}},
      {"go 1 2 , go 1", "go 1", "go 1 2 , go 1", {"1: go 1", "0: 1"}},
      {"go 1 2", "go 1 2 3", "go 1 2", {}},
      {"x", "append y z", "x , y z", {}},
      {"x", "append", "x", {}},
      {"x , z", "insert 1 y", "x , y , z", {}},
      {"x", "insert 1", "x", {}},
      {"x , y", "clear", "<empty>", {}},
  };
  for (const MessageCase &c : cases) {
    t_object *x = chooser();
    ASSERT_NE(x, nullptr);
    // An empty text skips the attribute altogether, so those cases test a chooser whose items were
    // not set at all.
    if (*c.before) setAttr(x, "items", c.before);
    // Drops whatever creation and the attribute produced, so that only the message's own output is
    // compared.
    takeOuts();
    console.take();
    send(x, c.message);
    EXPECT_EQ(items(x), c.after) << c.before << " / " << c.message;
    EXPECT_EQ(takeOuts(), c.outputs) << c.before << " / " << c.message;
    // Refused messages, such as an index past the end or an append without words, must leave the
    // console empty too.
    EXPECT_EQ(posted(), Strings{}) << c.before << " / " << c.message;
    // Each case gets its own chooser, and the queue runs after the deletion so that no pending
    // work of this one reaches the next case.
    jpatcher_deleteobj(patcher, x);
    settle();
  }
}

// The separator comes back as an atom of its own comma type, not as a symbol: "a b , c" is four
// atoms but only two items.
TEST_F(ChooserTest, ItemsReadBackAsTheAtomsTheyWereSetFrom) {
  t_object *x = chooser();
  setAttr(x, "items", "a b , c");
  long n = 0;
  t_atom *a = nullptr;
  // Count and pointer go in as zero and the atoms come back in memory that the caller has to free,
  // as is done below.
  ASSERT_EQ(object_attr_getvalueof(x, gensym("items"), &n, &a), KERR_NONE);
  ASSERT_EQ(n, 4);
  EXPECT_EQ(atom_getsym(a), gensym("a"));
  EXPECT_EQ(atom_getsym(a + 1), gensym("b"));
  EXPECT_EQ(atom_gettype(a + 2), atomtype_comma);
  EXPECT_EQ(atom_getsym(a + 3), gensym("c"));
  sysmem_freeptr(a);
  send(x, "count");
  EXPECT_EQ(takeOuts(), Strings{"5: count 2"});
}

TEST_F(ChooserTest, SetvalueofOutsideTheListDoesNothingAndGetvalueofIsTheIndex) {
  t_object *x = chooser();
  setAttr(x, "items", "x , y");
  // Index 5 lies outside a list of two, so there must be no output. Index 1 then gives the same
  // pair of lines as the message "int 1".
  t_atom a;
  atom_setlong(&a, 5);
  // The count is widened to pointer size because object_method passes untyped arguments.
  object_method(x, gensym("setvalueof"), (void *)(t_ptr_int)1, &a);
  EXPECT_EQ(takeOuts(), Strings{});
  atom_setlong(&a, 1);
  object_method(x, gensym("setvalueof"), (void *)(t_ptr_int)1, &a);
  EXPECT_EQ(takeOuts(), (Strings{"1: y", "0: 1"}));
  long n = 0;
  t_atom *v = nullptr;
  object_method(x, gensym("getvalueof"), &n, &v);
  ASSERT_EQ(n, 1);
  EXPECT_EQ(atom_getlong(v), 1);
  sysmem_freeptr(v);
  EXPECT_EQ(posted(), Strings{});
}

TEST_F(ChooserTest, ANamedDictionaryReplacesTheItemsAndTellsTheClients) {
  t_object *x = chooser();
  setAttr(x, "items", "old");
  listen(x);
  t_dictionary *d = dictionary_new();
  t_atom a[2];
  atom_setsym(a, gensym("first"));
  atom_setlong(a + 1, 2);
  dictionary_appendatoms(d, gensym("items"), 2, a);
  // The name is handed over by address and read back when the message is built, so the message
  // uses whatever name registration left in it.
  t_symbol *name = gensym("chooser_test_items");
  t_object *registered = dictobj_register(reinterpret_cast<t_object *>(d), &name);
  ASSERT_NE(registered, nullptr);
  // A name that belongs to no dictionary must leave the old items in place.
  send(x, "dictionary chooser_test_nosuch");
  EXPECT_EQ(items(x), "old");
  // Counted only after the failed lookup, so the difference below belongs to the successful
  // replacement alone, which must notify its clients exactly once.
  const long before = heardCount("attr_modified");
  send(x, std::string("dictionary ") + name->s_name);
  EXPECT_EQ(items(x), "first , 2");
  EXPECT_EQ(heardCount("attr_modified"), before + 1);
  dictobj_release(registered);
}

TEST_F(ChooserTest, EveryChangeOfTheListReachesTheRowsWhenTheQueueRuns) {
  t_object *x = chooser();
  // Work left over from creating the box is run first, so the zero rows seen later are due to the
  // appends still waiting.
  settle();
  t_object *dv = dataviewOf(x);
  send(x, "append one");
  send(x, "append two");
  EXPECT_EQ(jdataview_getnumrows(dv), 0) << "the rows follow only when the queue runs";
  settle();
  EXPECT_EQ(jdataview_getnumrows(dv), 2);
  send(x, "delete 0");
  // The item is already gone from the list, but the view keeps its two rows until the queue has
  // run. Code that reads both must expect them to differ in between.
  EXPECT_EQ(jdataview_getnumrows(dv), 2);
  settle();
  EXPECT_EQ(jdataview_getnumrows(dv), 1);
  setAttr(x, "items", "a , b , c");
  settle();
  EXPECT_EQ(jdataview_getnumrows(dv), 3);
}

// A plain second thread plays the scheduler's part here. What counts is that the last message sent
// decides the selection, however many earlier ones were handled before it.
TEST_F(ChooserTest, IntFromTheSchedulersThreadSelectsOnTheMainThread) {
  t_object *x = chooser();
  setAttr(x, "items", "a , b , c");
  settle();
  std::thread t([x] {
    // Even passes send 2 and odd ones 1, so pass 49 ends on 1. The extra "int 2" afterwards makes
    // the expected end state differ from the last one in the loop.
    for (int i = 0; i < 50; ++i) send(x, i % 2 ? "int 1" : "int 2");
    send(x, "int 2");
  });
  // Joined before the queue runs, so every message has been sent by the time the result is read.
  t.join();
  settle();
  long n = 0;
  t_atom *v = nullptr;
  object_method(x, gensym("getvalueof"), &n, &v);
  ASSERT_EQ(n, 1);
  EXPECT_EQ(atom_getlong(v), 2);
  sysmem_freeptr(v);
  const Strings got = takeOuts();
  // How many of the selections give output is left open; only the last pair is checked. The size
  // is asserted first because the next line indexes two from the end.
  ASSERT_GE(got.size(), 2u);
  EXPECT_EQ(got[got.size() - 2], "1: c");
  EXPECT_EQ(got.back(), "0: 2");
}

// ---- output with a prefix ----

struct PrefixCase {
  long mode;
  std::string item;  // after the folder text
};

TEST_F(ChooserTest, APrefixFolderMakesPathsByThePrefixMode) {
  ASSERT_TRUE(tmp.write("f.txt", "x"));
  const std::string folder = pathText(tmp.path());
  // With an empty folder text the expected path for mode 0 would shrink to "/f.txt" and the
  // comparison would mean little, so the test stops here.
  ASSERT_FALSE(folder.empty());
  // Mode 0 joins folder and item with a slash into one path, mode 1 sends them as two words, and
  // mode 2 sends the item without its folder. The empty text for mode 2 is not used in the
  // expectation.
  const PrefixCase cases[] = {{0, "/f.txt"}, {1, " f.txt"}, {2, ""}};
  for (const PrefixCase &c : cases) {
    t_object *x = chooser();
    setAttr(x, "items", "f.txt");
    setAttr(x, "prefix", tmp.path());
    setAttr(x, "prefix_mode", std::to_string(c.mode));
    takeOuts();
    send(x, "int 0");
    const std::string item = c.mode == 2 ? "1: f.txt" : "1: " + folder + c.item;
    EXPECT_EQ(takeOuts(), (Strings{item, "0: 0"})) << "mode " << c.mode;
    jpatcher_deleteobj(patcher, x);
  }
}

// The two settings treat each other differently. While multiselect is on, a request for mode 1 is
// refused; while mode 1 is on, turning multiselect on succeeds and puts the mode back to 0. Either
// way multiselect wins and one line is posted.
TEST_F(ChooserTest, PrefixModeOneAndMultipleSelectionExcludeEachOther) {
  t_object *x = chooser();
  setAttr(x, "multiselect", "1");
  console.take();
  setAttr(x, "prefix_mode", "1");
  EXPECT_EQ(object_attr_getlong(x, gensym("prefix_mode")), 0);
  EXPECT_EQ(posted(), Strings{"cannot use prefix mode 1 with multiple selection"});
  setAttr(x, "multiselect", "0");
  setAttr(x, "prefix_mode", "1");
  EXPECT_EQ(object_attr_getlong(x, gensym("prefix_mode")), 1);
  console.take();
  setAttr(x, "multiselect", "1");
  EXPECT_EQ(object_attr_getlong(x, gensym("prefix_mode")), 0);
  EXPECT_EQ(posted(), Strings{"multiple selection disables prefix mode 1"});
  setAttr(x, "multiselect", "0");
  setAttr(x, "prefix_mode", "7");
  // A mode above the range is clamped to the highest, so 7 becomes 2.
  EXPECT_EQ(object_attr_getlong(x, gensym("prefix_mode")), 2);
}

TEST_F(ChooserTest, HeaderHeightTakesOnlyZeroToNinetyNine) {
  t_object *x = chooser();
  t_object *dv = dataviewOf(x);
  // Values out of range are refused, not clamped: 100 leaves the height at 0 and does not turn
  // into 99.
  for (const char *bad : {"100", "-1"}) {
    setAttr(x, "headerheight", bad);
    EXPECT_EQ(object_attr_getlong(x, gensym("headerheight")), 0) << bad;
    EXPECT_EQ(jdataview_getcolumnheaderheight(dv), 0) << bad;
  }
  // Zero comes last so that it has to bring the height down from 30; tried first, it would pass
  // without changing anything.
  for (long good : {99L, 30L, 0L}) {
    setAttr(x, "headerheight", std::to_string(good));
    EXPECT_EQ(jdataview_getcolumnheaderheight(dv), good);
  }
}

TEST_F(ChooserTest, ASecondClickOnTheSelectedRowReportsOnlyAfterTheDoubleClickTime) {
  t_object *x = chooser();
  setAttr(x, "items", "x , y");
  setAttr(x, "selectedclick", "1");
  send(x, "int 1");
  takeOuts();
  // Row numbers start at one while item indexes start at zero, so row 2 is the item y with index
  // 1.
  auto click = [&] {
    object_method(x, gensym("click"), gensym("list"), (void *)(t_ptr_int)2, (void *)nullptr);
  };
  // This click follows the selection at once, still within the double-click time, so it must not
  // report the row again.
  click();
  EXPECT_EQ(takeOuts(), Strings{});
  // The extra 150 ms keep the next click clearly beyond the system's double-click time.
  std::this_thread::sleep_for(std::chrono::milliseconds(juce::MouseEvent::getDoubleClickTimeout() + 150));
  click();
  EXPECT_EQ(takeOuts(), (Strings{"1: y", "0: 1"}));
  setAttr(x, "selectedclick", "0");
  // The same wait as before, so the silence that follows can only come from the attribute being
  // off and not from the timing.
  std::this_thread::sleep_for(std::chrono::milliseconds(juce::MouseEvent::getDoubleClickTimeout() + 150));
  click();
  EXPECT_EQ(takeOuts(), Strings{});
}

TEST_F(ChooserTest, RowsThatNameAFileKindGiveADragObjectThatNamesTheFile) {
  ASSERT_TRUE(tmp.write("song.zelpat", "{}"));
  t_object *x = chooser();
  setAttr(x, "items", "song.zelpat , plain words");
  setAttr(x, "prefix", tmp.path());
  // Row 2 is "plain words", which names no file kind, so there is nothing to drag and the result
  // is null.
  auto *none = static_cast<t_object *>(object_method(x, gensym("getrowobject"), (void *)(t_ptr_int)2));
  EXPECT_EQ(none, nullptr);
  auto *drag = static_cast<t_object *>(object_method(x, gensym("getrowobject"), (void *)(t_ptr_int)1));
  ASSERT_NE(drag, nullptr);
  EXPECT_EQ(object_classname(drag), gensym("chooserdrag"));
  EXPECT_FALSE(object_attr_getsym(drag, gensym("dragrole"))->s_name[0] == 0);
  auto *name = static_cast<t_symbol *>(object_method(drag, gensym("getname")));
  EXPECT_EQ(std::string(name->s_name), pathText(tmp.path()) + "/song.zelpat");
  // The drag object outlives the row it was made from. Once the list is cleared it must answer
  // with an empty name, not with the old path.
  send(x, "clear");
  name = static_cast<t_symbol *>(object_method(drag, gensym("getname")));
  EXPECT_EQ(std::string(name->s_name), "");
  // The drag object belongs to the caller of getrowobject, which has to free it.
  freeobject(drag);
}

// ---- population ----

void makeFolder(const std::string &p) { ASSERT_EQ(::mkdir(p.c_str(), 0755), 0) << p; }

// A subfolder is listed as an item itself, and its contents follow directly after it. At depth 0
// that gives four items; depth 1 adds deeper and inner, which makes six, while bottom lies one
// level further down and stays out.
TEST_F(ChooserTest, DepthDecidesHowManySubfolderLevelsAreListed) {
  ASSERT_TRUE(tmp.write("apple", "x"));
  ASSERT_TRUE(tmp.write("banana", "x"));
  ASSERT_TRUE(tmp.write("cab", "x"));
  makeFolder(tmp.file("asub"));
  ASSERT_TRUE(tmp.write("asub/inner", "x"));
  makeFolder(tmp.file("asub/deeper"));
  ASSERT_TRUE(tmp.write("asub/deeper/bottom", "x"));
  t_object *x = chooser();
  setAttr(x, "prefix", tmp.path());
  // Turning this on fills the list at once, and later changes such as depth fill it again without
  // a further message.
  setAttr(x, "autopopulate", "1");
  EXPECT_EQ(items(x), "apple , asub , banana , cab");
  EXPECT_EQ(takeOuts(), Strings{"5: populate 4"});
  setAttr(x, "depth", "1");
  EXPECT_EQ(items(x), "apple , asub , deeper , inner , banana , cab");
  EXPECT_EQ(takeOuts(), Strings{"5: populate 6"});
  // An item keeps its own folder.
  send(x, "int 3");
  EXPECT_EQ(takeOuts(), (Strings{"1: " + pathText(tmp.path()) + "/asub/inner", "0: 3"}));
  // A negative depth is refused: the old value stays and the list is not filled again, hence no
  // output.
  setAttr(x, "depth", "-1");
  EXPECT_EQ(object_attr_getlong(x, gensym("depth")), 1);
  EXPECT_EQ(takeOuts(), Strings{});
}

struct FilterCase {
  const char *filter;
  const char *types;
  const char *listed;
};

// A single letter matches only at the start of a name, so "a" leaves out cab.txt. Two letters
// match anywhere, so "ab" includes it. With a type set as well, abx.dat passes "ab" but fails
// ".txt".
TEST_F(ChooserTest, FilterTextAndTypesMustBothPass) {
  for (const char *f : {"a.dat", "abc.txt", "abx.dat", "cab.txt", "zz.txt"}) ASSERT_TRUE(tmp.write(f, "x"));
  const FilterCase cases[] = {
      {"a", "", "a.dat , abc.txt , abx.dat"},
      {"ab", "", "abc.txt , abx.dat , cab.txt"},
      {"ab", ".txt", "abc.txt , cab.txt"},
      {"", ".dat", "a.dat , abx.dat"},
      {"q", "", "<empty>"},
  };
  for (const FilterCase &c : cases) {
    t_object *x = chooser();
    // Filter and types are set before the folder and autopopulate, so the first filling already
    // sees both.
    if (*c.filter) setAttr(x, "filtertext", c.filter);
    if (*c.types) setAttr(x, "types", c.types);
    setAttr(x, "prefix", tmp.path());
    setAttr(x, "autopopulate", "1");
    EXPECT_EQ(items(x), c.listed) << "filter " << c.filter << " types " << c.types;
    jpatcher_deleteobj(patcher, x);
  }
}

TEST_F(ChooserTest, DotFilesAreListedOnlyWhenAskedFor) {
  ASSERT_TRUE(tmp.write(".hidden", "x"));
  ASSERT_TRUE(tmp.write("shown", "x"));
  t_object *x = chooser();
  setAttr(x, "prefix", tmp.path());
  setAttr(x, "autopopulate", "1");
  EXPECT_EQ(items(x), "shown");
  // Changing the attribute fills the list again by itself; nothing else is sent between the two
  // checks.
  setAttr(x, "showdotfiles", "1");
  EXPECT_EQ(items(x), ".hidden , shown");
}

TEST_F(ChooserTest, AFolderThatCannotBeOpenedPostsNoFolder) {
  makeFolder(tmp.file("gone"));
  t_object *x = chooser();
  setAttr(x, "prefix", tmp.file("gone"));
  // The folder has to exist while the prefix is resolved. It is removed only afterwards, so the
  // failure happens when it is opened for listing.
  ASSERT_NE(reinterpret_cast<t_chooser *>(x)->prefixpath, 0);
  ASSERT_EQ(::rmdir(tmp.file("gone").c_str()), 0);
  console.take();
  setAttr(x, "autopopulate", "1");
  EXPECT_EQ(posted(), Strings{"no folder"});
  // A source that fails still reports its count of zero, unlike a chooser with no source, which
  // sends nothing.
  EXPECT_EQ(takeOuts(), Strings{"5: populate 0"});
}

TEST_F(ChooserTest, ALinkBackToAParentFolderIsListedOnce) {
  makeFolder(tmp.file("s"));
  // The link inside s points back to the top folder, so following it would go round s/up/s/up
  // until depth 50 was used up. The link is listed as an item, but the folder behind it is not
  // entered a second time.
  ASSERT_EQ(::symlink(tmp.path().c_str(), tmp.file("s/up").c_str()), 0);
  t_object *x = chooser();
  setAttr(x, "depth", "50");
  setAttr(x, "prefix", tmp.path());
  setAttr(x, "autopopulate", "1");
  EXPECT_EQ(items(x), "s , up");
  EXPECT_EQ(takeOuts(), Strings{"5: populate 2"});
}

TEST_F(ChooserTest, ASubfolderWhosePathWouldBeTooLongIsSkippedWithAnError) {
  const std::string name(200, 'd');
  std::string p = tmp.path();
  int levels = 0;
  // Each level adds 201 characters, so at most twelve levels are made. That is well below the
  // depth of 40 set later, so the path length ends the walk and not the depth.
  while (p.size() < 2300) {
    p += "/" + name;
    makeFolder(p);
    ++levels;
  }
  t_object *x = chooser();
  setAttr(x, "depth", "40");
  setAttr(x, "prefix", tmp.path());
  console.take();
  setAttr(x, "autopopulate", "1");
  const Strings lines = posted();
  // Just one line, since skipping a folder also skips everything beneath it.
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0], "folder path too long, skipped: " + name);
  const Strings out = takeOuts();
  ASSERT_EQ(out.size(), 1u);
  const long listed = std::stol(out[0].substr(std::string("5: populate ").size()));
  // The exact count depends on how long the temporary folder's own path is, so only its limits are
  // checked: something was listed, but not every level.
  EXPECT_GT(listed, 0);
  EXPECT_LT(listed, levels);
  // The deepest row listed still names a folder that exists.
  send(x, "int " + std::to_string(listed - 1));
}

// Prefix, collection and filekind are rival sources. Setting one empties the one set before it, so
// the latest wins; a cleared source reads back as the empty symbol.
TEST_F(ChooserTest, OnlyOneSourceStaysSet) {
  t_object *x = chooser();
  setAttr(x, "collection", "mine");
  setAttr(x, "prefix", tmp.path());
  EXPECT_NE(object_attr_getsym(x, gensym("prefix"))->s_name[0], 0);
  EXPECT_EQ(object_attr_getsym(x, gensym("collection")), gensym(""));
  setAttr(x, "collection", "mine");
  EXPECT_EQ(object_attr_getsym(x, gensym("prefix")), gensym(""));
  EXPECT_EQ(object_attr_getsym(x, gensym("collection")), gensym("mine"));
  setAttr(x, "filekind", "patcher");
  EXPECT_EQ(object_attr_getsym(x, gensym("collection")), gensym(""));
  EXPECT_EQ(object_attr_getsym(x, gensym("filekind")), gensym("patcher"));
}

// The "collection" attribute offers the names of the user's collections.
TEST_F(ChooserTest, TheCollectionChoicesNameTheUsersCollections) {
  const std::string dir =
      zel::files::platform::documentsFolder() + "/" + zel::files::path_userfoldername() + "/collections";
  std::filesystem::create_directories(dir);
  short folder = 0;
  char name[MAX_PATH_CHARS];
  // The collection is written by folder number and not by path, so the path is converted first.
  ASSERT_EQ(path_frompathname(dir.c_str(), &folder, name), 0);
  t_atom file;
  atom_setsym(&file, gensym("kick.wav"));
  t_object *c = collection_new(gensym("choosertestdrums"), 2, 1, &file);
  ASSERT_NE(c, nullptr);
  ASSERT_EQ(collection_write(c, folder), 0);
  object_free(c);
  t_object *x = chooser();
  object_attr_getsym(x, gensym("collection"));  // the choices are read afresh
  long n = 0;
  t_atom *av = nullptr;
  object_attr_attr_getvalueof(x, gensym("collection"), gensym("enumvals"), &n, &av);
  Strings choices;
  for (long i = 0; i < n; ++i) choices.push_back(atom_getsym(av + i)->s_name);
  sysmem_freeptr(av);
  std::filesystem::remove_all(dir);
  EXPECT_NE(std::find(choices.begin(), choices.end(), "choosertestdrums"), choices.end());
}

TEST_F(ChooserTest, AutopopulateWithoutASourceEmptiesTheListQuietly) {
  t_object *x = chooser();
  setAttr(x, "items", "x , y");
  takeOuts();
  setAttr(x, "autopopulate", "1");
  EXPECT_EQ(items(x), "<empty>");
  // Without a source no populate line is sent at all, not even one with a count of zero, although
  // the old items are gone.
  EXPECT_EQ(takeOuts(), Strings{});
}

TEST_F(ChooserTest, ACollectionSourceWithoutDatabaseAnswerReportsZero) {
  t_object *x = chooser();
  setAttr(x, "items", "x");
  setAttr(x, "collection", "mine");
  takeOuts();
  setAttr(x, "autopopulate", "1");
  EXPECT_EQ(items(x), "<empty>");
  EXPECT_EQ(takeOuts(), Strings{"5: populate 0"});
  settle();
  // The row for the old item must have left the view as well, which shows only after the queue has
  // run.
  EXPECT_EQ(jdataview_getnumrows(dataviewOf(x)), 0);
}

// The text of each query in the order asked. It is shared by the tests that use the function
// below, so they clear it before they start.
std::vector<std::string> g_queries;

// Stands in for the database. It gives the same five rows whatever the query, so differences
// between lists come from the chooser's own filtering.
long answeringQuery(const char *text, t_dictionary *result) {
  g_queries.push_back(text);
  // A null argument leaves the key out of the row entirely, which is not the same as an empty
  // text.
  auto entry = [](const char *file, const char *type) {
    t_dictionary *d = dictionary_new();
    if (file) dictionary_appendstring(d, gensym("_filename"), file);
    dictionary_appendstring(d, gensym("_path"), "/somewhere");
    if (type) dictionary_appendstring(d, gensym("_type"), type);
    t_atom a;
    atom_setobj(&a, d);
    return a;
  };
  t_atom rows[5] = {entry("one.wav", "WAVE"), entry(".dot.wav", "WAVE"), entry("notype.wav", nullptr),
                    entry("two.aif", "AIFF"), entry(nullptr, "WAVE")};
  dictionary_appendatoms(result, gensym("sqlresult"), 5, rows);
  return 0;
}

TEST_F(ChooserTest, ADatabaseAnswerBecomesItemsOfFilesThatPass) {
  g_queries.clear();
  chooser_setqueryfunction(answeringQuery);
  t_object *x = chooser();
  setAttr(x, "filekind", "audio");
  setAttr(x, "autopopulate", "1");
  // Three of the five rows fall away: the dot file, the row without a type and the row without a
  // file name.
  EXPECT_EQ(items(x), "one.wav , two.aif");
  EXPECT_EQ(takeOuts(), Strings{"5: populate 2"});
  setAttr(x, "filtertext", "t");
  EXPECT_EQ(items(x), "two.aif");
  setAttr(x, "factorycontent", "1");
  setAttr(x, "collection", "\"my sounds\"");
  // At least one query each for autopopulate, filtertext, factorycontent and collection. The later
  // checks count from the end, so additional queries in between do no harm.
  ASSERT_GE(g_queries.size(), 4u);
  EXPECT_EQ(g_queries[0], "kind:audio");
  EXPECT_EQ(g_queries[g_queries.size() - 2], "kind:audio factory:true");
  // Setting the collection cleared filekind, so the kind part is gone, while factory:true stays
  // because it is a separate setting.
  EXPECT_EQ(g_queries.back(), "collection:\"my sounds\" factory:true");
}

TEST_F(ChooserTest, ALongQueryIsCutAtACharacterBoundary) {
  g_queries.clear();
  chooser_setqueryfunction(answeringQuery);
  t_object *x = chooser();
  // "collection:" is 11 bytes, so the letters end at byte 2046 and the first two-byte character
  // would fill bytes 2047 and 2048. It must be dropped whole; keeping only its first byte would
  // leave broken UTF-8.
  const std::string name = std::string(2035, 'a') + "\xc3\xa9\xc3\xa9";
  t_atom a;
  atom_setsym(&a, gensym(name.c_str()));
  object_attr_setvalueof(x, gensym("collection"), 1, &a);
  setAttr(x, "autopopulate", "1");
  // Setting the collection while autopopulate is off asks nothing, so only one query is recorded.
  ASSERT_EQ(g_queries.size(), 1u);
  EXPECT_EQ(g_queries[0], "collection:" + std::string(2035, 'a'));
}

// ---- the player link ----

TEST_F(ChooserTest, ACordFromThePreviewOutletLinksAPlayerAndPlayLoadsTheRow) {
  t_object *x = chooser();
  setAttr(x, "items", "one.wav , two.wav");
  t_symbol *controller = gensym("__controller__");
  // The symbol's object is noted before the player is linked, because linking binds the symbol for
  // a moment and must then put this value back.
  t_object *before = controller->s_thing;
  TestPlayer *p = player(x);
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(playerLog, Strings{"__controller__"});
  EXPECT_EQ(controller->s_thing, before) << "the binding is given back right after the send";
  playerLog.clear();
  send(x, "play 1");
  // The order matters: the file is loaded and looping set before the toggle starts the player.
  EXPECT_EQ(playerLog, (Strings{"open two.wav", "loop 0", "toggleplay"}));
  playerLog.clear();
  send(x, "stop");
  // Stopping uses the same toggle as starting, so the chooser depends on knowing whether the
  // player is running.
  EXPECT_EQ(playerLog, Strings{"toggleplay"});
  playerLog.clear();
  send(x, "play 9");
  EXPECT_EQ(playerLog, Strings{});
  // Taking the cord away unlinks the player.
  auto *c = reinterpret_cast<t_chooser *>(x);
  EXPECT_EQ(c->player, &p->ob);
  jpatchline_unplug(cord);
  settle();
  EXPECT_EQ(c->player, nullptr);
  send(x, "play 0");
  EXPECT_EQ(playerLog, Strings{});
}

TEST_F(ChooserTest, ThePlayersFreeClearsTheLink) {
  t_object *x = chooser();
  setAttr(x, "items", "one.wav");
  TestPlayer *p = player(x);
  ASSERT_NE(p, nullptr);
  send(x, "play 0");
  // Gives the progress a value other than zero, so that its reset below can be seen.
  send(x, "progress 0.5");
  auto *c = reinterpret_cast<t_chooser *>(x);
  EXPECT_EQ(c->player, &p->ob);
  // The notification is sent by hand while the player still exists, so the test covers only the
  // chooser's reaction: it drops the pointer and resets progress and state.
  object_notify(p, gensym("free"), nullptr);
  EXPECT_EQ(c->player, nullptr);
  EXPECT_EQ(c->progress, 0);
  EXPECT_EQ(c->playstate, 0);
  playerLog.clear();
  send(x, "play 0");
  EXPECT_EQ(playerLog, Strings{});
}

TEST_F(ChooserTest, ThePlayersUpdateTracksItsStateAndPosition) {
  t_object *x = chooser();
  setAttr(x, "items", "one.wav");
  TestPlayer *p = player(x);
  ASSERT_NE(p, nullptr);
  auto *c = reinterpret_cast<t_chooser *>(x);
  p->state = 1;
  p->position = 0.25;
  // The notification carries no data, so the chooser has to fetch state and position from the
  // player.
  object_notify(p, gensym("update"), nullptr);
  EXPECT_EQ(c->playstate, 1);
  EXPECT_DOUBLE_EQ(c->progress, 0.25);
  p->state = 0;
  object_notify(p, gensym("update"), nullptr);
  EXPECT_EQ(c->playstate, 0);
}

TEST_F(ChooserTest, AMoviePlayerIsPolledWhilePlayingAndBangedWhenNotAutomatic) {
  t_object *x = chooser();
  setAttr(x, "items", "one.mov");
  // The class name decides the message that loads a file: this player gets "read" where the
  // default one gets "open".
  TestPlayer *p = player(x, "rvx.movie");
  ASSERT_NE(p, nullptr);
  settle();
  EXPECT_EQ(playerLog, Strings{"__controller__"});
  playerLog.clear();
  send(x, "play 0");
  EXPECT_EQ(playerLog, (Strings{"read one.mov", "loop 0", "toggleplay"}));
  playerLog.clear();
  auto *c = reinterpret_cast<t_chooser *>(x);
  // Puts the state back to stopped, so that the update below is a change to playing.
  c->playstate = 0;
  p->state = 1;
  p->position = 0.1;
  // A player that is not automatic relies on the chooser to bang it while it plays.
  p->automatic = 0;
  object_notify(p, gensym("update"), nullptr);
  EXPECT_EQ(c->playstate, 1);
  // Scheduler time in steps of 10 ms, the main queue after each.
  double now = 0;
  clock_getftime(&now);
  // A run of up to 100 ms ends early, as soon as the player has logged something; a longer one
  // goes its full length. Since now is kept between runs, scheduler time moves only forwards.
  auto run = [&](double ms) {
    for (double end = now + ms; now < end && (playerLog.empty() || ms > 100);) {
      now += 10;
      sched_takepoll(1, now);
      drain();
    }
  };
  run(100);
  ASSERT_FALSE(playerLog.empty()) << "the poll runs while the movie plays";
  EXPECT_EQ(playerLog.front(), "bang");
  // Stopped: the poll no longer bangs.
  p->state = 0;
  object_notify(p, gensym("update"), nullptr);
  // Any bang still queued from before the stop is let through here and then cleared from the log,
  // so it is not mistaken for a new one.
  drain();
  playerLog.clear();
  // Forty steps, four times the span in which the first bang had to appear, so a poll that was
  // still running would show up.
  run(400);
  EXPECT_EQ(playerLog, Strings{});
}

TEST_F(ChooserTest, AFontChangeRecomputesTheRowHeight) {
  t_object *x = chooser();
  auto *dv = reinterpret_cast<t_jdataview *>(dataviewOf(x));
  const double small = dv->rowheight;
  ASSERT_GT(small, 0);
  setAttr(x, "fontsize", "30");
  // Compared as a ratio and not as a fixed height, since the exact value depends on the font.
  EXPECT_GT(dv->rowheight, small * 1.5);
}

TEST_F(ChooserTest, AChooserFreedAfterAPreviewLeavesTheControllerSymbolAlone) {
  t_symbol *controller = gensym("__controller__");
  t_object *before = controller->s_thing;
  t_object *x = chooser();
  setAttr(x, "items", "one.wav");
  ASSERT_NE(player(x), nullptr);
  send(x, "play 0");
  // The chooser goes while it is still linked and after it has told the player to start, so its
  // cleanup has a link to undo. The symbol must end up with the object it held at the beginning.
  jpatcher_deleteobj(patcher, x);
  settle();
  EXPECT_EQ(controller->s_thing, before);
}

}  // namespace
}  // namespace zel::test::dataview
