// The editing side of the patcher class: "dirty" read from the serial
// numbers, the toolbar changes and their saved form, "toolbarid", messages
// held for the first view, and the new untitled patcher.

#include "patcheredit/jpatcher_editor.h"

#include <cstring>
#include <string>
#include <vector>

#include "patcher/jpatcher_internal.h"
#include "tests/patcheredit/patcheredit_testing.h"
#include "tests/support/temp_folder.h"
#include "tests/support/test_console.h"
#include "zel/jwind.h"

namespace zel::test {
namespace {


// Stands in for a patcher's view: records what the patcher tells it.
struct FakeView {
  // The list is held by pointer because object_alloc hands out plain memory and runs no C++
  // constructor. It points at the fixture's own vector, so the view does not own it and its class
  // needs no free function.
  t_object ob;
  std::vector<std::string> *heard;
};

t_class *fakeViewClass() {
  static t_class *c = [] {
    t_class *k = class_new("editortestview", nullptr, nullptr, sizeof(FakeView), nullptr, 0);
    // Keeps just the name of the notice. The sender's data is ignored, so tests can count notices
    // by name.
    class_addmethod(
        k, zel::asMethod(+[](FakeView *x, t_symbol *msg, t_object *) { x->heard->push_back(msg->s_name); }),
        "patchernotify", atomtype_cant, 0);
    // As the real view takes it: the sender, the count and the atoms.
    class_addmethod(k, zel::asMethod(+[](FakeView *x, t_object *sender, long ac, t_atom *av) {
                      // Builds one line per message, such as "window flags noclose (from the
                      // patcher)". The ending is added only when the sender is a jpatcher, so
                      // comparing the line checks the sender too. The atoms are read as symbols,
                      // which suits messages made of words.
                      std::string line = "window";
                      for (long i = 0; i < ac; ++i) line += std::string(" ") + atom_getsym(av + i)->s_name;
                      x->heard->push_back(line + (sender && object_classname(sender) == gensym("jpatcher") ? " (from the patcher)" : ""));
                    }),
                    "window", atomtype_cant, 0);
    class_register(gensym("nobox"), k);
    return k;
  }();
  return c;
}

class PatcherEditor : public EditTest {
 protected:
  void TearDown() override {
    // The order matters: the view lists are emptied first, then the views freed, then the base
    // class runs. Otherwise a patcher could still list a view that is gone. Emptying frees no
    // views, because addView marks the lists as holding references.
    for (t_object *p : made_)
      if (auto *x = reinterpret_cast<zel::patcher::Patcher *>(p); x->views) linklist_clear(x->views);
    for (FakeView *v : views_) object_free(&v->ob);
    EditTest::TearDown();
  }
  // Adds a stand-in view to the patcher's view list.
  void addView(t_object *p) {
    // The view gets its list before it joins the patcher, so it can record whatever it is told
    // from then on.
    auto *v = static_cast<FakeView *>(object_alloc(fakeViewClass()));
    v->heard = &heard;
    views_.push_back(v);
    auto *x = reinterpret_cast<zel::patcher::Patcher *>(p);
    if (!x->views) x->views = linklist_new();
    // The list only refers to the views; views_ holds them for TearDown to free. An owning list
    // would free them a second time.
    linklist_flags(x->views, ownflag_reference);
    linklist_append(x->views, v);
    // TearDown reads this patcher again, so a test that adds a view must not free the patcher
    // itself.
    made_.push_back(p);
  }
  // Shows the toolbar changes as they would be saved. A key that was not written gives an empty
  // list, and the names are copied out before the dictionary is freed.
  static std::vector<std::string> listOf(t_object *p, const char *key) {
    t_dictionary *d = dictionary_new();
    jpatcher_toolbarmods_appendtodictionary(p, reinterpret_cast<t_object *>(d));
    long n = 0;
    t_atom *atoms = nullptr;
    std::vector<std::string> out;
    if (dictionary_getatoms(d, gensym(key), &n, &atoms) == KERR_NONE)
      for (long i = 0; i < n; ++i) out.push_back(atom_getsym(atoms + i)->s_name);
    object_free(d);
    return out;
  }
  std::vector<std::string> heard;

 private:
  std::vector<FakeView *> views_;
  std::vector<t_object *> made_;
};

TEST_F(PatcherEditor, DirtyFollowsTheSerialNumbersAndWritingItDoesNothing) {
  t_object *p = patcherOf({cell("a", 10, 10)});
  EXPECT_EQ(object_attr_getlong(p, gensym("dirty")), 0);
  // One undoable edit moves the patcher away from its saved state, which is all that "dirty"
  // reports.
  setrect(p, "a", 40, 10, 50, 20);
  EXPECT_EQ(object_attr_getlong(p, gensym("dirty")), 1);
  object_attr_setlong(p, gensym("dirty"), 0);
  // Still 1: writing 0 did not hide the edit.
  EXPECT_EQ(object_attr_getlong(p, gensym("dirty")), 1);
  jpatchercontroller_undo(ctl(p));
  EXPECT_EQ(object_attr_getlong(p, gensym("dirty")), 0);  // undone back to the saved state, without a save
  setrect(p, "a", 60, 10, 50, 20);
  jpatchercontroller_marksaved(ctl(p));
  EXPECT_EQ(object_attr_getlong(p, gensym("dirty")), 0);
  // The mark was set after the second edit, so this undo leads away from the saved state and the
  // patcher is dirty again, whereas the first undo led back to it.
  jpatchercontroller_undo(ctl(p));
  EXPECT_EQ(object_attr_getlong(p, gensym("dirty")), 1);
}

TEST_F(PatcherEditor, ToolbarChangesCancelEachOtherAndAreSavedOnlyWhenThere) {
  t_object *p = empty();
  EXPECT_TRUE(listOf(p, "toolbaradditions").empty());
  object_method(p, gensym("includetoolbaritem"), gensym("mixer"));
  EXPECT_EQ(listOf(p, "toolbaradditions"), std::vector<std::string>{"mixer"});
  object_method(p, gensym("excludetoolbaritem"), gensym("mixer"));  // only removes the addition
  EXPECT_TRUE(listOf(p, "toolbaradditions").empty());
  EXPECT_TRUE(listOf(p, "toolbarexclusions").empty());
  // The same message as before with a different result: the addition is gone by now, so there is
  // nothing to cancel and the item is entered as an exclusion.
  object_method(p, gensym("excludetoolbaritem"), gensym("mixer"));
  EXPECT_EQ(listOf(p, "toolbarexclusions"), std::vector<std::string>{"mixer"});

  // Reading appends: the same dictionary read twice gives every item twice.
  t_dictionary *d = dictionary_new();
  jpatcher_toolbarmods_appendtodictionary(p, reinterpret_cast<t_object *>(d));
  t_object *q = empty();
  jpatcher_toolbarmods_fromdictionary(q, reinterpret_cast<t_object *>(d));
  // The second reading neither replaces the list nor looks for an item already there, so one saved
  // "mixer" becomes two.
  jpatcher_toolbarmods_fromdictionary(q, reinterpret_cast<t_object *>(d));
  EXPECT_EQ(listOf(q, "toolbarexclusions"), (std::vector<std::string>{"mixer", "mixer"}));
  object_free(d);
}

TEST_F(PatcherEditor, ToolbaridNotifiesTheViewsOnlyWhenItChanges) {
  t_object *p = empty();
  // The view has to be listed before the first change, or that notice would go unheard.
  addView(p);
  object_attr_setsym(p, gensym("toolbarid"), gensym("mine"));
  object_attr_setsym(p, gensym("toolbarid"), gensym("mine"));
  EXPECT_EQ(object_attr_getsym(p, gensym("toolbarid")), gensym("mine"));
  long notices = 0;
  // Counts this one name instead of the length of the list, since the view may be told other
  // things as well.
  for (const std::string &h : heard) notices += h == "toolbarid";
  EXPECT_EQ(notices, 1);
  // Setting the attribute with no value at all is refused with an error.
  EXPECT_NE(object_attr_setvalueof(p, gensym("toolbarid"), 0, nullptr), KERR_NONE);
}

TEST_F(PatcherEditor, AWindowMessageWithoutAViewIsHeldUntilOneExists) {
  t_object *p = empty();
  t_atom a[2];
  atom_setsym(a, gensym("flags"));
  atom_setsym(a + 1, gensym("noclose"));
  // With no view to receive it, the patcher stores the message as an invocation and makes the list
  // for it.
  object_method_typed(p, gensym("window"), 2, a, nullptr);
  auto *x = reinterpret_cast<zel::patcher::Patcher *>(p);
  ASSERT_NE(x->pendinginvocations, nullptr);
  ASSERT_EQ(linklist_getsize(x->pendinginvocations), 1);
  addView(p);
  // The test sends the held message itself, after adding a view to receive it. Sending does not
  // take it off the list, which is why the size is still 1 at the end.
  invocation_invoke(static_cast<t_object *>(linklist_getindex(x->pendinginvocations, 0)));
  EXPECT_EQ(heard, std::vector<std::string>{"window flags noclose (from the patcher)"});
  heard.clear();
  object_method_typed(p, gensym("window"), 2, a, nullptr);  // with a view: straight to it
  EXPECT_EQ(heard, std::vector<std::string>{"window flags noclose (from the patcher)"});
  // The second message went straight to the view and added nothing to the list.
  EXPECT_EQ(linklist_getsize(x->pendinginvocations), 1);
}

TEST_F(PatcherEditor, ALinecountIsKeptByThePatcher) {
  t_object *p = empty();
  t_atom a[2];
  atom_setsym(a, gensym("linecount"));
  atom_setlong(a + 1, 7);
  object_method_typed(p, gensym("window"), 2, a, nullptr);
  // "linecount" is stored in the patcher instead of being held for a view: though there is no
  // view, no list of held messages is made.
  EXPECT_EQ(reinterpret_cast<zel::patcher::Patcher *>(p)->linecount, 7);
  EXPECT_EQ(reinterpret_cast<zel::patcher::Patcher *>(p)->pendinginvocations, nullptr);
}

TEST_F(PatcherEditor, ANewDefaultPatcherIsUntitledUnlockedAndShown) {
  t_object *p = jpatcher_newdefault();
  ASSERT_NE(p, nullptr);
  const std::string name = object_attr_getsym(p, gensym("name"))->s_name;
  // rfind with position 0 can match only at the very start, so this checks that the name begins
  // with the untitled prefix whatever follows it.
  EXPECT_EQ(name.rfind(jwind_getuntitledprefix(), 0), 0u) << name;
  EXPECT_EQ(object_attr_getlong(p, gensym("locked")), 0);
  EXPECT_EQ(reinterpret_cast<zel::patcher::Patcher *>(p)->visible, 1);
  // This patcher was not made through the fixture's helpers, so the test frees it itself.
  object_free(p);
}

}  // namespace
}  // namespace zel::test

namespace zel::test {
namespace {

// A patcher shown in a box: the box comes from another patcher, and the
// fixture lets go of the link before the patchers are freed.
class BoxedPatcher : public PatcherEditor {
 protected:
  void TearDown() override {
    // inner stays null in a test that does not call boxed(), and then there is no link to undo.
    if (inner) zel::patcher::asPatcher(inner)->box = nullptr;
    PatcherEditor::TearDown();
  }
  // The text of the box is where the transforms find the patcher's name and arguments. Call this
  // once per test: a second call would overwrite inner, and TearDown would then leave the first
  // patcher's link in place.
  t_object *boxed(const std::string &text) {
    t_object *outer = patcherOf({box("newobj", text, "a")});
    inner = empty();
    zel::patcher::asPatcher(inner)->box = jpatcher_getboxfromid(outer, gensym("a"));
    return inner;
  }
  static std::string symAt(t_dictionary *d, const char *key) {
    t_symbol *s = nullptr;
    return dictionary_getsym(d, gensym(key), &s) == KERR_NONE && s ? s->s_name : "<none>";
  }
  static std::vector<long> longsAt(t_dictionary *d, const char *key) {
    long n = 0;
    t_atom *atoms = nullptr;
    std::vector<long> out;
    if (dictionary_getatoms(d, gensym(key), &n, &atoms) == KERR_NONE)
      for (long i = 0; i < n; ++i) out.push_back((long)atom_getlong(atoms + i));
    return out;
  }
  t_object *inner = nullptr;
};

TEST_F(BoxedPatcher, AnEmbeddedPatcherBecomesABpatcherHoldingItsContentsAndArguments) {
  t_object *p = boxed("edcell 1 2");
  t_dictionary *d = jpatcher_transform_tobpatcher(p);
  ASSERT_NE(d, nullptr);
  EXPECT_EQ(symAt(d, "zelclass"), "bpatcher");
  EXPECT_EQ(longsAt(d, "embed"), std::vector<long>{1});
  EXPECT_TRUE(dictionary_hasentry(d, gensym("patcher")));
  // The first word of "edcell 1 2" is the name and is left out; the rest become the arguments 1
  // and 2.
  EXPECT_EQ(longsAt(d, "args"), (std::vector<long>{1, 2}));
  object_free(d);
}

// The name goes in as it is: quotes and " @" in it make no further keys.
TEST_F(BoxedPatcher, AFilePatcherBecomesABpatcherNamingItsFile) {
  t_object *p = boxed("edcell");
  // A nonzero path is what makes this a patcher with a file, so the result names the file instead
  // of embedding the contents. It is set back to 0 before the fixture takes the patcher down.
  zel::patcher::asPatcher(p)->path = 1;
  // Were this name pasted into text and parsed, the part after the quote would read as an "embed"
  // attribute. The checks below expect it back unchanged and no such key.
  object_attr_setsym(p, gensym("name"), gensym("odd\" @embed 1 \"name"));
  t_dictionary *d = jpatcher_transform_tobpatcher(p);
  ASSERT_NE(d, nullptr);
  EXPECT_EQ(symAt(d, "name"), "odd\" @embed 1 \"name");
  EXPECT_FALSE(dictionary_hasentry(d, gensym("embed")));
  EXPECT_FALSE(dictionary_hasentry(d, gensym("patcher")));
  EXPECT_FALSE(dictionary_hasentry(d, gensym("args")));  // one atom: no arguments
  zel::patcher::asPatcher(p)->path = 0;
  object_free(d);
}

TEST_F(BoxedPatcher, AnAbstractionBecomesAnEmbeddedSubpatcherWithItsArguments) {
  t_object *p = boxed("edcell 1 2");
  t_dictionary *d = jpatcher_transform_tosubpatcher(p);
  ASSERT_NE(d, nullptr);
  EXPECT_EQ(symAt(d, "zelclass"), "newobj");
  // The whole text of the box is kept and "patcher" put in front, which makes "edcell" the name of
  // the subpatcher and 1 and 2 its arguments.
  EXPECT_EQ(symAt(d, "text"), "patcher edcell 1 2");
  EXPECT_TRUE(dictionary_hasentry(d, gensym("patcher")));
  object_free(d);
  // Offered only for a patcher read from a file.
  char enabled = 1;
  // enabled starts at 1, so a 0 afterwards shows that the method answered. This patcher has no
  // path, hence the refusal.
  object_method(p, gensym("transfprm_subpatcher_enable"), &enabled);
  EXPECT_EQ(enabled, 0);
}

TEST_F(BoxedPatcher, ATopLevelPatcherHasNoTransformsAndNoContextMenu) {
  // empty() gives a patcher with no box around it, and without a box there is nothing to transform
  // and no menu to fill.
  t_object *p = empty();
  EXPECT_EQ(jpatcher_transform_tobpatcher(p), nullptr);
  EXPECT_EQ(jpatcher_transform_tosubpatcher(p), nullptr);
  long item = 0;
  t_symbol *labels[2] = {nullptr, nullptr};
  object_method(p, gensym("contextmenu"), &item, labels);
  EXPECT_EQ(item, 0);
  EXPECT_EQ(labels[0], nullptr);
}

// The box shows no patcher inside itself here ("viewvisibility" off), so
// only an unedited abstraction offers an item.
TEST_F(BoxedPatcher, TheContextMenuOffersTheOriginalOfAnUneditedAbstractionOnly) {
  struct Case {
    char abstraction, edited;
    const char *name;
    long items;
    const char *label;
  } cases[] = {
      {1, 0, "[synth]", 1, "Open Original \"synth\""},
      {1, 0, "synth", 1, "Open Original \"synth\""},
      {1, 1, "synth", 0, nullptr},
      {0, 0, "sub", 0, nullptr},
  };
  // One patcher serves all the rows; each row overwrites the three fields that decide the menu.
  t_object *p = boxed("synth");
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    auto *x = zel::patcher::asPatcher(p);
    x->abstraction = c.abstraction;
    x->editedabstraction = c.edited;
    x->name = gensym(c.name);
    // A 0 going in asks for the menu: item comes back as the number of entries and labels is
    // filled in. The brackets around a name are dropped, so "[synth]" and "synth" give the same
    // label.
    long item = 0;
    t_symbol *labels[2] = {nullptr, nullptr};
    object_method(p, gensym("contextmenu"), &item, labels);
    EXPECT_EQ(item, c.items);
    // A label left null is compared as an empty string, which matches rows that expect none.
    EXPECT_EQ(std::string(labels[0] ? labels[0]->s_name : ""), std::string(c.label ? c.label : ""));
  }
}

TEST_F(BoxedPatcher, AVeryLongAbstractionNameIsCutToTheLabelSize) {
  t_object *p = boxed("synth");
  auto *x = zel::patcher::asPatcher(p);
  x->abstraction = 1;
  // Uncut, the label would be 15 characters of opening text, 2000 of name and a closing quote,
  // 2016 in all, far above the 511 expected below.
  x->name = gensym(std::string(2000, 'n').c_str());
  long item = 0;
  t_symbol *labels[2] = {nullptr, nullptr};
  object_method(p, gensym("contextmenu"), &item, labels);
  ASSERT_EQ(item, 1);
  ASSERT_NE(labels[0], nullptr);
  EXPECT_EQ(std::strlen(labels[0]->s_name), 511u);
  EXPECT_EQ(std::string(labels[0]->s_name).rfind("Open Original \"nnn", 0), 0u);
}

// Either item of an unedited abstraction's menu opens its own file.
TEST_F(BoxedPatcher, PerformingTheMenuOfAnUneditedAbstractionOpensItsFile) {
  TempFolder folder;
  // The file holds an object that does not exist, so opening it leaves an error in the console.
  // That line is how the test knows the file was read.
  ASSERT_TRUE(folder.write("orig.zelpat", doc(box("newobj", "zelprobeorig", "obj-1"))));
  char name[MAX_FILENAME_CHARS] = "";
  short path = 0;
  // Splits the full path into the folder's path number and the bare file name, the two forms the
  // patcher keeps.
  ASSERT_EQ(path_frompathname(folder.file("orig.zelpat").c_str(), &path, name), 0);
  t_object *p = boxed("orig");
  auto *x = zel::patcher::asPatcher(p);
  x->abstraction = 1;
  x->filename = gensym(name);
  x->path = path;
  TestConsole console;
  // A nonzero item performs that entry instead of listing the menu, so no labels are needed and
  // null is passed.
  long item = 1;
  object_method(p, gensym("contextmenu"), &item, nullptr);
  long opened = 0;
  // Counts exact matches, so the test fails if the file is opened twice as well as if it is not
  // opened.
  for (const ConsoleLine &l : console.lines()) opened += l.text == "zelprobeorig: No such object";
  EXPECT_EQ(opened, 1);
  // The temporary folder goes away when the test body ends, before TearDown, so the patcher must
  // no longer refer to a file in it.
  x->path = 0;
  x->filename = nullptr;
}

TEST_F(PatcherEditor, ThreePatcherColoursFollowTheHostColourTable) {
  t_class *c = class_findbyname(gensym("nobox"), gensym("jpatcher"));
  ASSERT_NE(c, nullptr);
  // Two of the three attributes share one colour name, so each is looked up by itself.
  for (const auto &[attr, colour] : {std::pair{"default_plcolor", "trelo_control_fg"},
                                     std::pair{"locked_iocolor", "trelo_contrast_frame"},
                                     std::pair{"unlocked_iocolor", "trelo_contrast_frame"}}) {
    SCOPED_TRACE(attr);
    long n = 0;
    t_atom *atoms = nullptr;
    // Reads an attribute of the attribute: "dynamiccolor_default" holds the name of a colour as a
    // single symbol, not colour numbers. The call allocates the atoms, and the test frees them.
    ASSERT_EQ(class_attr_attr_getvalueof(c, gensym(attr), gensym("dynamiccolor_default"), &n, &atoms), 0);
    ASSERT_EQ(n, 1);
    EXPECT_STREQ(atom_getsym(atoms)->s_name, colour);
    sysmem_freeptr(atoms);
  }
}

}  // namespace
}  // namespace zel::test
