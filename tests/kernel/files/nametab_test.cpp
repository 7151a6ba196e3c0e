/*
 * Fills the tables of object, file and help names and reads them back from several sides: by
 * object, by file, by help name, by part of a name and by help category. The last part adds small
 * test doubles for boxes and a patcher, and follows the way from a box's class, general help name
 * and text, or a patcher's tags, through categories to help files. Entries stay in the tables
 * after a test, so object names carry a prefix of their test and counts are checked on files that
 * no other test uses. The fixture runs obex_init first, as the tables depend on it.
 */
#include "zel/nametab.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <set>
#include <string>
#include <vector>

#include "zel/atom.h"
#include "zel/atomarray.h"
#include "kernel/core/obex_internal.h"
#include "tests/support/test_console.h"
#include "zel/attribute.h"
#include "zel/class.h"
#include "zel/fileformat.h"
#include "zel/linklist.h"
#include "zel/object_attr.h"
#include "zel/object.h"
#include "zel/symbol.h"
#include "zel/sysmem.h"

namespace {

// Names unique to a test, since the tables live for the whole process.
t_symbol *sym(const std::string &test, const std::string &name) { return gensym((test + "." + name).c_str()); }

// The lists hold symbols rather than objects, which is why the items are cast before their names
// are read.
std::vector<std::string> namesOf(t_linklist *list) {
  std::vector<std::string> out;
  for (long i = 0; i < (long)linklist_getsize(list); ++i)
    out.push_back(static_cast<t_symbol *>(linklist_getindex(list, i))->s_name);
  return out;
}

// ownflag_reference keeps the list from freeing its items. They are symbols from the shared symbol
// table, so clearing or freeing the list must leave them alone.
t_linklist *symbolList() {
  t_linklist *list = linklist_new();
  linklist_flags(list, ownflag_reference);
  return list;
}

// The tables are kernel objects: their classes must exist.
class Nametab : public ::testing::Test {
 protected:
  // This runs before every test, so obex_init has to give KERR_NONE on repeated calls as well as
  // on the first.
  void SetUp() override { ASSERT_EQ(obex_init(), KERR_NONE); }
};
using NametabCategory = Nametab;

}  // namespace

// The look-ups fail in different ways: the file name falls back to the object's own name, the help
// name is emptied, and the others give null. All of them replace the "junk" put there first. An
// unknown file counts 1, since the count begins with the file itself.
TEST_F(Nametab, LookUpsOfUnlistedNames) {
  char buffer[512] = "junk";
  EXPECT_EQ(nametab_filename(buffer, gensym("nametab.never.listed")), 0);
  EXPECT_STREQ(buffer, "nametab.never.listed");
  char help[256] = "junk";
  EXPECT_EQ(nametab_helpname(help, gensym("nametab.never.listed")), 0);
  EXPECT_STREQ(help, "");
  EXPECT_EQ(nametab_helptab(gensym("nametab.never.listed")), nullptr);
  EXPECT_EQ(nametab_objectcount(gensym("nametab.never.file")), 1);
  EXPECT_EQ(nametab_filenames_for_helpname(gensym("nametab.never.help")), nullptr);
}

TEST_F(Nametab, ObjectsOfAFile) {
  t_symbol *file = sym("objects", "bundle");
  nametab_add(sym("objects", "one"), file, gensym(""), nullptr);
  nametab_add(sym("objects", "two"), file, sym("objects", "guide"), sym("objects", "tab"));
  // Two listed objects and the file itself make 3.
  EXPECT_EQ(nametab_objectcount(file), 3);
  char buffer[512] = {};
  EXPECT_EQ(nametab_filename(buffer, sym("objects", "two")), 1);
  EXPECT_EQ(std::string(buffer), file->s_name);
  char help[256] = {};
  EXPECT_EQ(nametab_helpname(help, sym("objects", "one")), 1);
  EXPECT_EQ(std::string(help), file->s_name);  // no help name: the file's
  EXPECT_EQ(nametab_helpname(help, sym("objects", "two")), 1);
  EXPECT_EQ(std::string(help), sym("objects", "guide")->s_name);
  EXPECT_EQ(nametab_helptab(sym("objects", "two")), sym("objects", "tab"));
  EXPECT_EQ(nametab_helptab(sym("objects", "one")), nullptr);
  // Declared again for the same file: replaced in place, counted once.
  nametab_add(sym("objects", "one"), file, sym("objects", "other"), nullptr);
  EXPECT_EQ(nametab_objectcount(file), 3);
  EXPECT_EQ(nametab_helpname(help, sym("objects", "one")), 1);
  EXPECT_EQ(std::string(help), sym("objects", "other")->s_name);
}

// A name moved to another file is found in the new one and still counted
// in the old.
TEST_F(Nametab, NamesMovedToAnotherFile) {
  nametab_add(sym("moved", "obj"), sym("moved", "old"), nullptr, nullptr);
  nametab_add(sym("moved", "obj"), sym("moved", "new"), nullptr, nullptr);
  char buffer[512] = {};
  EXPECT_EQ(nametab_filename(buffer, sym("moved", "obj")), 1);
  EXPECT_EQ(std::string(buffer), sym("moved", "new")->s_name);
  // Each file counts itself and the one object, so both give 2: the move adds to the new file and
  // takes nothing from the old one.
  EXPECT_EQ(nametab_objectcount(sym("moved", "old")), 2);
  EXPECT_EQ(nametab_objectcount(sym("moved", "new")), 2);
}

TEST_F(Nametab, HelpNamesListEachFileOnce) {
  t_symbol *help = sym("helps", "shared");
  nametab_add(sym("helps", "a"), sym("helps", "fileA"), help, nullptr);
  nametab_add(sym("helps", "b"), sym("helps", "fileA"), help, nullptr);
  nametab_add(sym("helps", "c"), sym("helps", "fileB"), help, nullptr);
  // Giving "c" another help name adds fileB under "own" but does not take it out of "shared", so
  // the shared list still has two files: fileA, entered once for "a" and "b", and fileB.
  nametab_add(sym("helps", "c"), sym("helps", "fileB"), sym("helps", "own"), nullptr);
  t_nametab_helpfiles *files = nametab_filenames_for_helpname(help);
  ASSERT_NE(files, nullptr);
  ASSERT_EQ(files->count, 2);
  EXPECT_EQ(files->names[0], sym("helps", "fileA"));
  EXPECT_EQ(files->names[1], sym("helps", "fileB"));
  ASSERT_NE(nametab_filenames_for_helpname(sym("helps", "own")), nullptr);
  EXPECT_EQ(nametab_filenames_for_helpname(sym("helps", "own"))->count, 1);
  // The block holds 16 file names; more are not recorded.
  t_symbol *crowded = sym("helps", "crowded");
  // f0 to f15 fill the block in the order they were added, and f16 to f19 are dropped without an
  // error, so index 15 holds f15.
  for (int i = 0; i < 20; ++i)
    nametab_add(sym("helps", "x" + std::to_string(i)), sym("helps", "f" + std::to_string(i)), crowded, nullptr);
  EXPECT_EQ(nametab_filenames_for_helpname(crowded)->count, NAMETAB_MAX_HELPFILES);
  EXPECT_EQ(nametab_filenames_for_helpname(crowded)->names[15], sym("helps", "f15"));
}

// A name from a document becomes a file name the loader looks for: one that
// names a folder or climbs out of it is never handed out.
TEST_F(Nametab, NamesThatWouldLeaveTheirFolderAreRefused) {
  // The first two objects have unusable file and help names, so both look-ups give 0 and an empty
  // string. Dots inside a name are fine: "a..b" names neither a folder nor a parent.
  nametab_add(sym("refuse", "listed"), gensym("../escape"), gensym("sub/help"), nullptr);
  nametab_add(sym("refuse", "dots"), gensym(".."), gensym("."), nullptr);
  nametab_add(sym("refuse", "fine"), gensym("a..b"), gensym("help..page"), nullptr);
  struct Row {
    const char *object;
    long result;
    const char *file;
  };
  const std::string listed = sym("refuse", "listed")->s_name, dots = sym("refuse", "dots")->s_name,
                    fine = sym("refuse", "fine")->s_name;
  const Row rows[] = {
      {listed.c_str(), 0, ""},  {dots.c_str(), 0, ""},        {fine.c_str(), 1, "a..b"},
      {"../../etc/passwd", 0, ""}, {"/abs/path", 0, ""},      {"Vol:/x", 0, ""},
      {"back\\slash", 0, ""},    {"..", 0, ""},              {".", 0, ""},
      {"plain.name", 0, "plain.name"},
  };
  // Most of these objects are not listed, and their own name would be the fallback. It has to pass
  // the same test: "plain.name" is copied out with a result of 0, while "/abs/path" leaves the
  // buffer empty.
  for (const Row &row : rows) {
    SCOPED_TRACE(row.object);
    char buffer[512] = "junk";
    EXPECT_EQ(nametab_filename(buffer, gensym(row.object)), row.result);
    EXPECT_STREQ(buffer, row.file);
  }
  char help[256] = "junk";
  EXPECT_EQ(nametab_helpname(help, sym("refuse", "listed")), 0);
  EXPECT_STREQ(help, "");
  EXPECT_EQ(nametab_helpname(help, sym("refuse", "dots")), 0);
  EXPECT_EQ(nametab_helpname(help, sym("refuse", "fine")), 1);
  EXPECT_STREQ(help, "help..page");
}

// A file name of a plug-in, patcher or text file is looked up without its
// suffix.
TEST_F(Nametab, ObjectNamesOfAFileByItsName) {
  // The suffixes to cut come from the known file formats, so these have to be set up before the
  // first look-up by file name.
  fileformat_init();
  nametab_add(gensym("byname.first"), gensym("bynamefile"), nullptr, nullptr);
  nametab_add(gensym("byname.second"), gensym("bynamefile"), nullptr, nullptr);
  struct Row {
    const char *file;
    long result;
    const char *name;
  };
  const Row rows[] = {
      {"bynamefile.zlo", 1, "byname.first"}, {"bynamefile.pat", 1, "byname.first"},
      {"bynamefile.help", 1, "byname.first"}, {"bynamefile.zll_x86_64", 1, "byname.first"},
      {"bynamefile.txt", 1, "byname.first"}, {"bynamefile", 1, "byname.first"},
      {"bynamefile.wav", 0, "bynamefile.wav"}, {"other.zlo", 0, "other"},
  };
  // Both objects belong to the file and the one listed first is returned. ".wav" is not a suffix
  // that gets cut, so the whole name is looked up and given back unchanged; "other.zlo" is not
  // listed either but still loses its suffix.
  for (const Row &row : rows) {
    SCOPED_TRACE(row.file);
    t_symbol *name = nullptr;
    EXPECT_EQ(nametab_objectname(row.file, &name), row.result);
    EXPECT_EQ(name, gensym(row.name));
  }
  t_symbol *stripped = nullptr;
  t_linklist *list = nametab_oblist("bynamefile.zlo", &stripped);
  EXPECT_EQ(stripped, gensym("bynamefile"));
  EXPECT_EQ(linklist_getsize(list), 2);
  // The stripped name is written even when there is no list, so a caller can use it after a null
  // result.
  EXPECT_EQ(nametab_oblist("nothing.zlo", &stripped), nullptr);
  EXPECT_EQ(stripped, gensym("nothing"));
}

TEST_F(Nametab, EmptyListedFileNameCopiesNothing) {
  nametab_add(sym("empty", "obj"), gensym(""), nullptr, nullptr);
  char buffer[512] = "kept";
  // A result of 1 means that the object is listed, not that the buffer was written: "kept" is
  // still there, so a caller has to give the buffer a content beforehand.
  EXPECT_EQ(nametab_filename(buffer, sym("empty", "obj")), 1);
  EXPECT_STREQ(buffer, "kept");
}

TEST_F(Nametab, LongNamesAreCut) {
  std::string longFile(700, 'f');
  nametab_add(sym("long", "obj"), gensym(longFile.c_str()), gensym(std::string(300, 'h').c_str()), nullptr);
  // No size is passed to the look-ups, so callers must provide 512 bytes for a file name and 256
  // for a help name. One byte goes to the terminator: 700 characters are cut to 511, and 300 to
  // 255.
  char buffer[512];
  EXPECT_EQ(nametab_filename(buffer, sym("long", "obj")), 1);
  EXPECT_EQ(std::string(buffer), std::string(511, 'f'));
  char help[256];
  EXPECT_EQ(nametab_helpname(help, sym("long", "obj")), 1);
  EXPECT_EQ(std::string(help), std::string(255, 'h'));
}

TEST_F(Nametab, Matches) {
  for (const char *n : {"zqmatch.begin", "zqmatch.other", "in.zqmatch.middle", "unrelated"})
    nametab_add(gensym(n), gensym("zqmatchfile"), nullptr, nullptr);
  // Returns the matches as a set, so the checks do not depend on their order. The block of
  // pointers belongs to the caller and is freed here, but the symbols in it are not.
  auto kept = [](const char *text, long mode) {
    long count = -1;
    t_symbol **names = nullptr;
    nametab_getmatches(text, &count, &names, mode);
    std::set<std::string> out;
    for (long i = 0; i < count; ++i) out.insert(names[i]->s_name);
    if (names) sysmem_freeptr(names);
    return out;
  };
  // Mode 1 keeps names that begin with the text, mode 2 those that hold it further in, and mode 0
  // both.
  EXPECT_EQ(kept("zqmatch", 1), (std::set<std::string>{"zqmatch.begin", "zqmatch.other"}));
  EXPECT_EQ(kept("zqmatch", 0), (std::set<std::string>{"zqmatch.begin", "zqmatch.other", "in.zqmatch.middle"}));
  EXPECT_EQ(kept("zqmatch", 2), (std::set<std::string>{"in.zqmatch.middle"}));
  EXPECT_TRUE(kept("zqnothing", 0).empty());
  // One character writes nothing at all.
  long count = 99;
  // 99 and the pointer value 1 show the difference between two empty answers: a text of one
  // character leaves both variables alone, while a longer text without matches writes 0 and null.
  t_symbol **names = reinterpret_cast<t_symbol **>(1);
  nametab_getmatches("z", &count, &names, 0);
  EXPECT_EQ(count, 99);
  EXPECT_EQ(names, reinterpret_cast<t_symbol **>(1));
  nametab_getmatches("zqnothing", &count, &names, 0);
  EXPECT_EQ(count, 0);
  EXPECT_EQ(names, nullptr);
}

TEST_F(NametabCategory, HelpEntriesInDefinitionOrder) {
  t_symbol *cat = gensym("nametab.cat.synths");
  nametab_definehelpnameforcategory(nullptr, cat, gensym("synth-a"), gensym("first"));
  nametab_definehelpnameforcategory(nullptr, cat, gensym("synth-b"), gensym("second"));
  t_linklist *files = symbolList(), *items = symbolList();
  linklist_append(files, gensym("before"));
  // The entries are appended to what the lists already hold, so "before" stays in front. Files and
  // items are added in step; without the extra first element, equal positions would belong
  // together.
  nametab_entriesforcategory(cat, files, items);
  EXPECT_EQ(namesOf(files), (std::vector<std::string>{"before", "synth-a", "synth-b"}));
  EXPECT_EQ(namesOf(items), (std::vector<std::string>{"first", "second"}));
  linklist_clear(files);
  // An unknown category appends nothing: the cleared list stays at 0 and the other keeps its two
  // items from the call before.
  nametab_entriesforcategory(gensym("nametab.cat.never"), files, items);
  EXPECT_EQ(linklist_getsize(files), 0);
  EXPECT_EQ(linklist_getsize(items), 2);
  freeobject(reinterpret_cast<t_object *>(files));
  freeobject(reinterpret_cast<t_object *>(items));
}

TEST_F(NametabCategory, AppendSymGrowsOneArrayPerKey) {
  t_hashtab *table = hashtab_new(9);
  // The first symbol for a key creates the array and later ones are added to its end, so three
  // calls leave two keys, with "a" and "b" under "k".
  nametab_appendsym(table, gensym("k"), gensym("a"));
  nametab_appendsym(table, gensym("k"), gensym("b"));
  nametab_appendsym(table, gensym("other"), gensym("c"));
  t_object *found = nullptr;
  ASSERT_EQ(hashtab_lookup(table, gensym("k"), &found), 0);
  long count = 0;
  t_atom *atoms = nullptr;
  atomarray_getatoms(reinterpret_cast<t_atomarray *>(found), &count, &atoms);
  ASSERT_EQ(count, 2);
  EXPECT_EQ(atom_getsym(atoms), gensym("a"));
  EXPECT_EQ(atom_getsym(atoms + 1), gensym("b"));
  EXPECT_EQ(hashtab_getsize(table), 2);
  object_free(table);
}

// ---- general help for a box ----

namespace {

// Stand-ins for the patcher's boxes: an object box holding a text field and
// an object, an object that names its general help, and a patcher with tags.
struct TextField {
  // text may be null, and the test uses that later for a box without text.
  t_object ob;
  const char *text;
};
// The two links are reached by different ways: textfield is an attribute of the class, whereas
// held is no attribute and is given out by Boxes::jbox_get_object.
struct Box {
  t_object ob;
  t_object *textfield;
  t_object *held;
};
struct Held {
  t_object ob;
  t_symbol *general;
};
struct Patcher {
  t_object ob;
  t_symbol *tags;
};

// Hands out the field's own pointer without a copy, so the caller must not change or free the
// text. The size argument is ignored.
void *fieldText(TextField *x, char **text, long *) {
  *text = const_cast<char *>(x->text);
  return nullptr;
}
void *heldGeneral(Held *x) { return x->general; }

// setUp runs between class_new and class_register, so the methods and attributes are in place when
// the class becomes known by its name.
t_class *standIn(const char *name, long size, void (*setUp)(t_class *)) {
  t_class *c = class_new(name, nullptr, nullptr, size, nullptr, 0);
  setUp(c);
  class_register(gensym("nobox"), c);
  return c;
}

// The class names matter as much as the members: Boxes recognises a box by "newobj", and
// "nametab_synth" is the key of the class name category defined in the test.
struct StandIns {
  t_class *field, *box, *held, *patcher;
  StandIns() {
    field = standIn("nametab_textfield", sizeof(TextField), [](t_class *c) {
      class_addmethod(c, reinterpret_cast<method>(&fieldText), "gettextptr", atomtype_cant, 0);
    });
    box = standIn("newobj", sizeof(Box), [](t_class *c) {
      class_addattr(c, attr_offset_new("textfield", gensym("object"), 0, nullptr, nullptr, (long)offsetof(Box, textfield)));
    });
    held = standIn("nametab_synth", sizeof(Held), [](t_class *c) {
      class_addmethod(c, reinterpret_cast<method>(&heldGeneral), "generalhelpname", atomtype_cant, 0);
    });
    patcher = standIn("jpatcher", sizeof(Patcher), [](t_class *c) {
      class_addattr(c, attr_offset_new("tags", gensym("symbol"), 0, nullptr, nullptr, (long)offsetof(Patcher, tags)));
    });
  }
};

// The static local puts off the creation of the classes until a test first asks for them. By then
// the fixture has run obex_init, which would not hold for an object at namespace scope.
const StandIns &standIns() {
  static StandIns made;
  return made;
}

// The application's box layer: which object each box holds.
class Boxes : public zel::test::TestConsole {
 public:
  // Gives null for anything but a "newobj", so the patcher is not taken for a box that holds an
  // object. The class is checked before the cast, since other objects have no held member.
  t_object *jbox_get_object(t_object *box) override {
    return box && object_classname(box) == gensym("newobj") ? reinterpret_cast<Box *>(box)->held : nullptr;
  }
};

// The call returns two blocks of equal length, where files[i] and its[i] belong together. Both are
// the caller's to free; the names are copied into strings before that. items is appended to, so
// the test clears it between calls.
std::vector<std::string> help(t_object *box, std::vector<std::string> *items) {
  long count = -1;
  t_symbol **files = nullptr, **its = nullptr;
  nametab_generalhelpforbox(box, &count, &files, &its);
  std::vector<std::string> out;
  for (long i = 0; i < count; ++i) {
    out.push_back(files[i]->s_name);
    items->push_back(its[i]->s_name);
  }
  sysmem_freeptr(files);
  sysmem_freeptr(its);
  return out;
}

}  // namespace

TEST_F(NametabCategory, GeneralHelpForABox) {
  const StandIns &c = standIns();
  Boxes boxes;
  auto *field = static_cast<TextField *>(object_alloc(c.field));
  // The whole text is "poly~ 8 voices", but the category is defined for "poly~": only the first
  // word is the key.
  field->text = "poly~ 8 voices";
  auto *held = static_cast<Held *>(object_alloc(c.held));
  held->general = gensym("gh.instruments");
  auto *box = static_cast<Box *>(object_alloc(c.box));
  box->textfield = &field->ob;
  box->held = &held->ob;
  auto *patcher = static_cast<Patcher *>(object_alloc(c.patcher));
  patcher->tags = gensym("gh.tag");

  // Each of the four calls ties a different kind of key to a category, and the categories are then
  // tied to help files. The test thus covers both steps, for example from "gh.tag" to "gh.cat.tag"
  // and on to "gh.cat.tag.file".
  nametab_defineclassnamehelpcategory(nullptr, gensym("nametab_synth"), gensym("gh.cat.class"));
  nametab_definegeneralhelpcategory(nullptr, gensym("gh.instruments"), gensym("gh.cat.general"));
  nametab_definetexthelpcategory(nullptr, gensym("poly~"), gensym("gh.cat.text"));
  nametab_definetaghelpcategory(nullptr, gensym("gh.tag"), gensym("gh.cat.tag"));
  // A key may have several categories. The tag gets a second one, which the class name uses too,
  // and the patcher's help lists the two in the order of definition.
  nametab_definetaghelpcategory(nullptr, gensym("gh.tag"), gensym("gh.cat.class"));
  for (const char *cat : {"gh.cat.class", "gh.cat.general", "gh.cat.text", "gh.cat.tag"})
    nametab_definehelpnameforcategory(nullptr, gensym(cat), gensym((std::string(cat) + ".file").c_str()),
                                      gensym((std::string(cat) + ".item").c_str()));

  // Class name, general help name, then the first word of the box's text.
  std::vector<std::string> items;
  // items must be filled by help before it is compared, so this check comes first.
  EXPECT_EQ(help(&box->ob, &items),
            (std::vector<std::string>{"gh.cat.class.file", "gh.cat.general.file", "gh.cat.text.file"}));
  EXPECT_EQ(items, (std::vector<std::string>{"gh.cat.class.item", "gh.cat.general.item", "gh.cat.text.item"}));
  // A patcher: its tag's categories.
  items.clear();
  EXPECT_EQ(help(&patcher->ob, &items), (std::vector<std::string>{"gh.cat.tag.file", "gh.cat.class.file"}));
  // No tag, no categories; the count comes without blocks when none are asked.
  patcher->tags = gensym("");
  long count = -1;
  nametab_generalhelpforbox(&patcher->ob, &count, nullptr, nullptr);
  EXPECT_EQ(count, 0);
  // With no text and no general help name those two sources are skipped, and the held object's
  // class name is still looked up.
  field->text = nullptr;
  held->general = nullptr;
  nametab_generalhelpforbox(&box->ob, &count, nullptr, nullptr);
  EXPECT_EQ(count, 1);  // the class name's category only
  for (t_object *o : {&box->ob, &field->ob, &held->ob, &patcher->ob}) freeobject(o);
}
