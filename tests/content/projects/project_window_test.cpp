// What a project answers its window: the items of each category, flags,
// header names and paths, the item menu and what each entry does, drops of
// files and dragged items, the details text and the layout of the boxes.
#include <cstring>
#include <filesystem>

#include "tests/content/projects/project_testing.h"
#include "zel/host/method.h"
#include "zel/jdrag.h"

namespace zel::test {
namespace {

using zel::projects::ItemRecord;
using zel::projects::P;

// A stand-in for the window's boxes (tree, details, divider) and a drag
// source: it records what it is sent and holds the attributes the project
// sets.
struct Box {
  // Must stay the first member: the object system reads its header at the start of the allocation,
  // and the tests cast between Box and t_object and pass &box->ob wherever an object is wanted.
  t_object ob;
  t_symbol *name, *dragrole, *filtertext, *text, *listenermessage;
  t_object *listener;
  t_atom_long hidden;
  // Left, top, width and height, written through the "patching_rect" attribute, so the layout test
  // can read back what the project set.
  double rect[4];
  // The selection reported by "getselection". These two are not attributes: a test sets them by
  // hand before it calls something that asks the tree what is selected.
  const void *selCategory;
  t_symbol *selName;
};

// One log for all boxes, in call order. It is global because the methods below are plain functions
// that see no fixture. SetUp empties it, and tests empty it again before a step whose exact
// messages they compare.
std::vector<std::string> g_said;
t_class *g_boxClass = nullptr;

void boxPrepend2(Box *, const char *text) { g_said.push_back(std::string("prepend2 ") + text); }
// Escapes "<" alone, so "far<1>.wav" comes out as "far&lt;1>.wav" with its ">" untouched. The
// details test relies on that exact form. The result is a new sysmem block with room for the
// terminator, handed over through out and not freed here.
void boxEscapedtext(Box *, const char *text, char **out) {
  std::string s;
  for (const char *p = text; *p; ++p) s += *p == '<' ? std::string("&lt;") : std::string(1, *p);
  *out = static_cast<char *>(sysmem_newptr(static_cast<t_ptr_size>(s.size() + 1)));
  std::memcpy(*out, s.c_str(), s.size() + 1);
}
void boxDeselect(Box *) { g_said.push_back("deselect"); }
// Logs the name only; the category is ignored, so a test that compares this message proves nothing
// about the category passed.
void boxRestore(Box *, const void *, t_symbol *name) { g_said.push_back(std::string("restore ") + name->s_name); }
void boxGetselection(Box *x, const void **category, t_symbol **name) {
  *category = x->selCategory;
  *name = x->selName;
}
void boxGetname(Box *x, t_symbol **out) { *out = x->name ? x->name : gensym(""); }
void *newBox() {
  auto *x = static_cast<Box *>(object_alloc(g_boxClass));
  // The symbol fields start as the empty symbol, so a test may read s_name from them before the
  // project has set anything.
  x->name = x->dragrole = x->filtertext = x->text = x->listenermessage = gensym("");
  return x;
}

void boxClass() {
  // SetUp runs for each test but the class is registered once per process; later calls find the
  // pointer and leave.
  if (g_boxClass) return;
  t_class *c = class_new("projwinbox", zel::asMethod(newBox), nullptr, sizeof(Box), nullptr, 0);
  // These methods take raw C arguments, pointers and out-parameters included, so they are
  // registered as untyped and no atoms are checked or converted on the way.
  class_addmethod(c, zel::asMethod(boxPrepend2), "prepend2", atomtype_cant, 0);
  class_addmethod(c, zel::asMethod(boxEscapedtext), "escapedtext", atomtype_cant, 0);
  class_addmethod(c, zel::asMethod(boxDeselect), "deselect", atomtype_cant, 0);
  class_addmethod(c, zel::asMethod(boxRestore), "restoreselection", atomtype_cant, 0);
  class_addmethod(c, zel::asMethod(boxGetselection), "getselection", atomtype_cant, 0);
  class_addmethod(c, zel::asMethod(boxGetname), "getname", atomtype_cant, 0);
  // Ties an attribute name to a byte offset in Box. Setting the attribute by name then writes
  // straight into the field, which is how the tests see it without any setter. The type given here
  // must match the field's type.
  auto sym = [c](const char *n, size_t at) { class_addattr(c, attr_offset_new(n, gensym("symbol"), 0, nullptr, nullptr, static_cast<long>(at))); };
  sym("name", offsetof(Box, name));
  sym("dragrole", offsetof(Box, dragrole));
  sym("filtertext", offsetof(Box, filtertext));
  sym("text", offsetof(Box, text));
  sym("listenermessage", offsetof(Box, listenermessage));
  class_addattr(c, attr_offset_new("listener", gensym("object"), 0, nullptr, nullptr, offsetof(Box, listener)));
  class_addattr(c, attr_offset_new("hidden", gensym("long"), 0, nullptr, nullptr, offsetof(Box, hidden)));
  class_addattr(c, attr_offset_array_new("patching_rect", gensym("float64"), 4, 0, nullptr, nullptr, 0,
                                         offsetof(Box, rect)));
  class_register(gensym("nobox"), c);
  g_boxClass = c;
}

class ProjectWindow : public ProjectWorld {
 protected:
  // The order matters: the base world comes first, then the classes and file types, then the
  // project file, and last the project that is opened from it.
  void SetUp() override {
    ProjectWorld::SetUp();
    g_said.clear();
    boxClass();
    jdrag_initclass();
    // Drop tests hand over bare paths, so the extension is what leads a file to its category. With
    // these entries "a.wav" ends up in category 1 (media) and "b.txt" in category 3.
    filekind_add(gensym("patcher"), gensym(".zelpat"), gensym("JSON"));
    fileformat_add(gensym(".wav"), gensym("WAVE"), 0, gensym("WAVE audio"), gensym("audiofile"));
    fileformat_add(gensym(".txt"), gensym("TEXT"), 0, gensym("Text"), gensym("textfile"));
    projectFile("Song", "Song", R"({"name": "Song"})");
    mkdirs("outside");
    x = newProject("Song", "Song");
    ASSERT_NE(x, nullptr);
  }
  // The fixture owns each box made by box() and frees them before the base class takes down the
  // rest. Tests must not free a box themselves.
  void TearDown() override {
    for (t_object *b : boxes_) object_free(b);
    boxes_.clear();
    ProjectWorld::TearDown();
  }
  Box *box() {
    auto *b = static_cast<Box *>(object_new(gensym("nobox"), gensym("projwinbox")));
    boxes_.push_back(&b->ob);
    return b;
  }
  // The window's boxes, as the window sets them.
  void window() {
    tree = box();
    details = box();
    divider = box();
    P(x)->viewBox = &tree->ob;
    P(x)->detailsBox = &details->ob;
    P(x)->dividerBox = &divider->ob;
  }
  // A category is passed around as the address of its slot in catrefs(), not as a name or number.
  // Two handles for the same category are therefore equal as pointers, which the item pair test
  // depends on.
  static const void *cat(const char *name) {
    return &zel::projects::catrefs()[static_cast<size_t>(zel::projects::categoryNamed(name))];
  }
  // Returns the entries in order, so a position in the result is the index choose() expects. A
  // leading "(" marks a disabled entry and "-" a separator, which also takes up an index. The
  // array is released here; the symbols in it are not owned.
  std::vector<std::string> menu(const char *category, const char *name) {
    long n = 0;
    t_symbol **items = nullptr;
    object_method(x, gensym("getcontextualmenu"), cat(category), gensym(name), &n, &items);
    std::vector<std::string> out;
    for (long i = 0; i < n; ++i) out.push_back(items[i]->s_name);
    if (items) sysmem_freeptr(items);
    return out;
  }
  // The index travels as a pointer-sized integer because the call is untyped. Nothing here checks
  // that the entry is enabled, so a test can also choose a disabled one and see what the project
  // does with it.
  void choose(const char *category, const char *name, long index) {
    object_method(x, gensym("contextualmenuresult"), cat(category), gensym(name),
                  reinterpret_cast<void *>(static_cast<t_ptr_int>(index)));
  }
  // The bits the tests look at are 1 for top level (opened on load), 2 for explicit, 4 for local
  // and 32 for marked as a parent of the selection.
  long flagsOf(const char *category, const char *name) {
    char text[MAX_PATH_CHARS] = "";
    t_symbol *kind = nullptr;
    long flags = -1;
    object_method(x, gensym("getitemincategory"), cat(category), gensym(name), text, &kind, &flags);
    return flags;
  }
  // The text is only borrowed from the project: it is copied into the string and not freed. A
  // pointer left null becomes "(none)".
  std::string pathOf(const char *category, const char *name) {
    const char *text = nullptr;
    object_method(x, gensym("getitempathname"), cat(category), gensym(name), &text);
    return text ? text : "(none)";
  }
  // A nonzero result puts "(failed)" in front, so a failure and an empty list can be told apart.
  // The atoms belong to the caller and are freed here.
  std::vector<std::string> listed(const char *selector, const char *category) {
    long n = 0;
    t_atom *atoms = nullptr;
    long r = reinterpret_cast<t_atom_long>(object_method(x, gensym(selector), cat(category), &n, &atoms));
    std::vector<std::string> out;
    if (r != 0) out.push_back("(failed)");
    for (long i = 0; i < n; ++i) out.push_back(atom_getsym(atoms + i)->s_name);
    if (atoms) sysmem_freeptr(atoms);
    return out;
  }
  // Returns the method's own answer, 1 for taken and 0 for refused. A null target is passed on as
  // null, meaning that no item was under the drop. The atoms live in a local vector and last only
  // for the call.
  long drop(const char *selector, const void *category, const char *target, const std::vector<std::string> &rels) {
    std::vector<t_atom> atoms(rels.size());
    for (size_t i = 0; i < rels.size(); ++i) atom_setsym(&atoms[i], gensym(real(rels[i]).c_str()));
    return reinterpret_cast<t_atom_long>(object_method(x, gensym(selector), category, target ? gensym(target) : nullptr,
                                                       reinterpret_cast<void *>(static_cast<t_ptr_int>(atoms.size())),
                                                       atoms.data()));
  }
  // A drag of one item named name from source with the role.
  _jdrag *dragOf(Box *source, const char *name, const char *role) {
    // Name and role sit on the source box, not in the drag, so making a second drag from the same
    // box overwrites the first one's. Send each drag before making the next.
    source->name = gensym(name);
    source->dragrole = gensym(role);
    _jdrag *d = jdrag_new();
    jdrag_addsource(d, &source->ob, 0);
    return d;
  }
  long dragSend(const char *selector, const void *category, const char *target, _jdrag *d) {
    return reinterpret_cast<t_atom_long>(
        object_method(x, gensym(selector), category, target ? gensym(target) : nullptr, d));
  }
  // Searches from the end, because "deselect" or "restore" may follow the text that is wanted. The
  // prefix "prepend2 " is nine characters long, hence substr(9).
  std::string lastDetails() {
    for (auto it = g_said.rbegin(); it != g_said.rend(); ++it)
      if (it->rfind("prepend2 ", 0) == 0) return it->substr(9);
    return "(none)";
  }

  t_object *x = nullptr;
  // Null until window() has run. Tests about details, layout or drags from the project's own tree
  // have to call it first.
  Box *tree = nullptr, *details = nullptr, *divider = nullptr;
  std::vector<t_object *> boxes_;
};

TEST_F(ProjectWindow, TheItemMenuFollowsTheItemsState) {
  touch("Song/patchers/tune.zelpat", "{}");
  touch("Song/media/kick.wav", "RIFF");
  touch("outside/far.wav", "RIFF");
  // After the role, item() takes local, top level, folder id and explicit. An item is explicit
  // unless the last one is 0, so this one is local, top level and explicit.
  ItemRecord *main = item(x, "tune.zelpat", "patcher", 1, 1);
  item(x, "kick.wav", "audiofile", 1);
  item(x, "far.wav", "audiofile", 0);
  ItemRecord *lost = item(x, "lost.zelpat", "patcher", 1);
  lost->unresolved = 1;
  ASSERT_NE(main, nullptr);
  zel::projects::pathcacheRebuild(P(x));
  const std::string reveal = "Show in File Manager";
  struct Case {
    // The position of each entry is fixed: 3 removes or includes, 4 switches opening on load, 5
    // switches between global and local, 6 copies over, 7 updates dependencies. For kick.wav, 4
    // and 7 are disabled because it is not a patcher. An unresolved item gets only the first four.
    const char *category, *name;
    std::vector<std::string> entries;
  } table[] = {
      {"patchers", "lost.zelpat", {"(Open", "(" + reveal, "-", "Remove From Project"}},
      {"patchers",
       "tune.zelpat",
       {"Open", reveal, "-", "Remove From Project", "Don't Open on Project Load", "(Use Global Version",
        "(Copy to Project Folder, Overwriting Existing", "Update Dependencies"}},
      {"media",
       "kick.wav",
       {"Open", reveal, "-", "Remove From Project", "(Open on Project Load", "(Use Global Version",
        "(Copy to Project Folder, Overwriting Existing", "(Update Dependencies"}},
  };
  for (const Case &c : table) EXPECT_EQ(menu(c.category, c.name), c.entries) << c.name;
  // Global, found only outside the project: entry 5 copies it in.
  std::vector<std::string> far = menu("media", "far.wav");
  // Stops the test before entries 5 and 6 are read from a shorter list.
  ASSERT_EQ(far.size(), 8u);
  EXPECT_EQ(far[5], "Copy To Project Folder");
  // Comparisons are exact, and the wording differs by state: a global item's entries say "Copy
  // To", a local item's "Copy to".
  EXPECT_EQ(far[6], "(Copy To Project Folder, Overwriting Existing");
  // A local item found only outside offers the copy.
  ItemRecord *farLocal = item(x, "away.wav", "audiofile", 1, 0, id("outside"));
  touch("outside/away.wav", "RIFF");
  ASSERT_NE(farLocal, nullptr);
  // There is no file in the project folder to replace, so entry 6 is enabled and drops
  // "Overwriting Existing" from its text. The global item above is offered the copy through entry
  // 5 instead.
  EXPECT_EQ(menu("media", "away.wav")[6], "Copy to Project Folder");
}

TEST_F(ProjectWindow, ADeviceProjectsOwnItemOffersOpenAlone) {
  t_object *device = made(project_new(gensym("Dev"), 0x7fff, 0));
  ASSERT_NE(device, nullptr);
  ItemRecord *own = item(device, "Dev.zelpat", "patcher", 1, 1, 0x7fff);
  ASSERT_NE(own, nullptr);
  t_dictionary *stand = dictionary_new();
  // An empty dictionary serves as the embedded patcher, as the menu is only expected to depend on
  // one being set. It must be taken off the record again before it is freed, or the project would
  // keep a dangling pointer into its own clean-up.
  own->embeddedPatcher = reinterpret_cast<t_object *>(stand);
  long n = 0;
  t_symbol **items = nullptr;
  object_method(device, gensym("getcontextualmenu"), cat("patchers"), gensym("Dev.zelpat"), &n, &items);
  ASSERT_EQ(n, 1);
  EXPECT_STREQ(items[0]->s_name, "Open");
  sysmem_freeptr(items);
  own->embeddedPatcher = nullptr;
  object_free(stand);
  // Another item of a project without a folder of its own.
  item(device, "other.wav", "audiofile", 1);
  object_method(device, gensym("getcontextualmenu"), cat("media"), gensym("other.wav"), &n, &items);
  // The same short menu as for an unresolved item: open and show are disabled, then a separator,
  // so removal is at index 3.
  ASSERT_EQ(n, 4);
  EXPECT_STREQ(items[0]->s_name, "(Open");
  EXPECT_STREQ(items[3]->s_name, "Remove From Project");
  sysmem_freeptr(items);
}

TEST_F(ProjectWindow, RemovingIncludingAndTopLevel) {
  window();
  touch("Song/patchers/tune.zelpat", "{}");
  touch("Song/patchers/sub.zelpat", "{}");
  touch("Song/media/kick.wav", "RIFF");
  ItemRecord *main = item(x, "tune.zelpat", "patcher", 1, 0);
  ItemRecord *sub = item(x, "sub.zelpat", "patcher", 1, 0, 0, 0);
  ItemRecord *both = item(x, "kick.wav", "audiofile", 1, 0, 0, 1);
  ASSERT_TRUE(main && sub && both);
  // Parents are the items that use this one. Filling them by hand makes main the user of both,
  // without any patcher text that refers to them.
  sub->parents.push_back(main);
  both->parents.push_back(main);
  choose("patchers", "tune.zelpat", 4);
  EXPECT_EQ(flagsOf("patchers", "tune.zelpat") & 1, 1);
  choose("patchers", "tune.zelpat", 4);
  EXPECT_EQ(flagsOf("patchers", "tune.zelpat") & 1, 0);
  // Implicit: included.
  EXPECT_EQ(menu("patchers", "sub.zelpat")[3], "Include in Project");
  // Entry 3 has two meanings. For an implicit item it includes, setting bit 2; for an explicit one
  // it removes. The same index is therefore used below to undo this step.
  choose("patchers", "sub.zelpat", 3);
  EXPECT_EQ(flagsOf("patchers", "sub.zelpat") & 2, 2);
  // Explicit and a dependency: stays, implicit.
  choose("media", "kick.wav", 3);
  EXPECT_EQ(flagsOf("media", "kick.wav") & 2, 0);
  EXPECT_EQ(itemNames(x, 1), std::vector<std::string>{"kick.wav"});
  // Explicit alone: gone, deselected first.
  g_said.clear();
  // The include step made sub explicit, and main is still its parent. Removal thus only clears bit
  // 2 and keeps the record, yet the tree is told to deselect all the same.
  choose("patchers", "sub.zelpat", 3);
  EXPECT_EQ(g_said, std::vector<std::string>{"deselect"});
  // Still used by main, so it stays as a dependency.
  EXPECT_EQ(flagsOf("patchers", "sub.zelpat") & 2, 0);
  // With main gone, sub and kick lose their last parent. Both are implicit by now, so they go too
  // and the two lists end up empty.
  choose("patchers", "tune.zelpat", 3);
  EXPECT_TRUE(itemNames(x, 0).empty());
  EXPECT_TRUE(itemNames(x, 1).empty());
}

TEST_F(ProjectWindow, UpdatingDependenciesDropsUnusedImplicitItemsOnlyForPatchers) {
  touch("Song/patchers/tune.zelpat", "{}");
  touch("Song/media/kick.wav", "RIFF");
  ItemRecord *main = item(x, "tune.zelpat", "patcher", 1);
  ItemRecord *kick = item(x, "kick.wav", "audiofile", 1, 0, 0, 0);
  ItemRecord *wav = item(x, "snare.wav", "audiofile", 1);
  ASSERT_TRUE(main && kick && wav);
  kick->parents.push_back(main);
  // Entry 7 is disabled for an audio file. Choosing it anyway must change nothing, so kick.wav is
  // still listed.
  choose("media", "snare.wav", 7);
  EXPECT_EQ(itemNames(x, 1), (std::vector<std::string>{"kick.wav", "snare.wav"}));
  // The patcher's file is "{}" and refers to nothing, so after the update no one uses the implicit
  // kick.wav and it is dropped. The explicit snare.wav stays, although it has no parent and no
  // file either.
  choose("patchers", "tune.zelpat", 7);
  EXPECT_EQ(itemNames(x, 1), std::vector<std::string>{"snare.wav"});
}

TEST_F(ProjectWindow, CopyingIntoTheProjectMakesTheItemLocalAndTellsClients) {
  touch("sp/far.wav", "FAR");
  touch("sp/gone.wav", "GONE");
  ItemRecord *far = item(x, "far.wav", "audiofile", 0);
  ItemRecord *gone = item(x, "gone.wav", "audiofile", 0);
  ASSERT_TRUE(far && gone);
  // The file is deleted only after the item exists, which leaves a record whose source can no
  // longer be found.
  std::filesystem::remove(real("sp/gone.wav"));
  std::vector<std::string> notes;
  struct Listener {
    // Writes to g_said because a static member of a local class cannot reach the test's variables.
    // A missing "filename" shows up as "?" rather than as a read through null.
    static t_zel_err notify(void *, t_symbol *, t_symbol *msg, void *, void *data) {
      if (msg == gensym("modified")) {
        t_symbol *name = nullptr;
        dictionary_getsym(static_cast<t_dictionary *>(data), gensym("filename"), &name);
        g_said.push_back(std::string("modified ") + (name ? name->s_name : "?"));
      }
      return KERR_NONE;
    }
  };
  t_class *lc = class_new("projwinlistener", nullptr, nullptr, sizeof(t_object), nullptr, 0);
  class_addmethod(lc, zel::asMethod(Listener::notify), "notify", atomtype_cant, 0);
  class_register(gensym("nobox"), lc);
  auto *client = static_cast<t_object *>(object_alloc(lc));
  object_attach_byptr_register(client, x, gensym("nobox"));
  choose("media", "far.wav", 6);
  EXPECT_EQ(bytes("Song/media/far.wav"), "FAR");
  EXPECT_EQ(flagsOf("media", "far.wav") & 4, 4);
  // Once local, the record no longer names a folder of its own: its folder id is 0.
  EXPECT_EQ(far->folder, 0);
  EXPECT_EQ(g_said, std::vector<std::string>{"modified far.wav"});
  // Not found: nothing.
  g_said.clear();
  choose("media", "gone.wav", 6);
  EXPECT_FALSE(std::filesystem::exists(real("Song/media/gone.wav")));
  EXPECT_EQ(flagsOf("media", "gone.wav") & 4, 0);
  EXPECT_TRUE(g_said.empty());
  // Detach before freeing, so that the project does not notify an object that is gone.
  object_detach_byptr(client, x);
  object_free(client);
}

TEST_F(ProjectWindow, GoingLocalCopiesAFileFoundOnlyOutsideAndBackToGlobalFlipsOnly) {
  touch("sp/far.wav", "FAR");
  ItemRecord *far = item(x, "far.wav", "audiofile", 0);
  ASSERT_NE(far, nullptr);
  choose("media", "far.wav", 5);
  EXPECT_EQ(bytes("Song/media/far.wav"), "FAR");
  EXPECT_EQ(far->local, 1);
  // The same entry switches back. Only the flag changes: the copy made in the project folder is
  // left on disk.
  choose("media", "far.wav", 5);
  EXPECT_EQ(far->local, 0);
  EXPECT_TRUE(std::filesystem::exists(real("Song/media/far.wav")));
}

TEST_F(ProjectWindow, PathNamesOfUnresolvedMissingAndFoundItems) {
  touch("Song/media/kick.wav", "RIFF");
  item(x, "kick.wav", "audiofile", 1);
  ItemRecord *lost = item(x, "lost.wav", "audiofile", 1);
  item(x, "nowhere.wav", "audiofile", 1);
  lost->unresolved = 1;
  zel::projects::pathcacheRebuild(P(x));
  // An unresolved item answers with its bare name, while a resolved one whose file cannot be found
  // gets the "unable to locate" text.
  EXPECT_EQ(pathOf("media", "lost.wav"), "lost.wav");
  EXPECT_EQ(pathOf("media", "nowhere.wav"), "unable to locate nowhere.wav");
  // The expected side is canonical, with symbolic links resolved, and both sides are compared as
  // paths rather than as raw text.
  EXPECT_EQ(std::filesystem::path(pathOf("media", "kick.wav")),
            std::filesystem::canonical(real("Song/media/kick.wav")));
  EXPECT_EQ(pathOf("media", "nothing-at-all.wav"), "(none)");
}

TEST_F(ProjectWindow, ListsHeadersAndImplicitItems) {
  ItemRecord *main = item(x, "tune.zelpat", "patcher");
  ItemRecord *sub = item(x, "sub.zelpat", "patcher", 0, 0, 0, 0);
  ItemRecord *kick = item(x, "kick.wav", "audiofile", 0, 0, 0, 0);
  ASSERT_TRUE(main && sub && kick);
  sub->parents.push_back(main);
  kick->parents.push_back(main);
  EXPECT_EQ(listed("getitemsforcategory", "patchers"), (std::vector<std::string>{"tune.zelpat", "sub.zelpat"}));
  EXPECT_EQ(listed("getexplicititemsforcategory", "patchers"), std::vector<std::string>{"tune.zelpat"});
  // This category has no items, and the method reports that with a nonzero result instead of an
  // empty list.
  EXPECT_EQ(listed("getexplicititemsforcategory", "data"), std::vector<std::string>{"(failed)"});
  EXPECT_EQ(reinterpret_cast<t_atom_long>(object_method(x, gensym("getnumitemsforcategory"), cat("patchers"))), 2);
  t_symbol *header = nullptr;
  object_method(x, gensym("getcategoryheadername"), cat("patchers"), &header);
  EXPECT_STREQ(header->s_name, "Patchers");
  // The pairs: each used item with its own category.
  long n = 0;
  t_atom *atoms = nullptr;
  EXPECT_EQ(reinterpret_cast<t_atom_long>(object_method(x, gensym("getimplicititemsforcategoryitem"), cat("patchers"),
                                                        gensym("tune.zelpat"), &n, &atoms)),
            0);
  ASSERT_EQ(n, 2);
  std::vector<std::pair<const void *, std::string>> pairs;
  // Each pair is its own allocation, so its contents are copied out, the pair is freed, and the
  // atom array is freed after the loop.
  for (long i = 0; i < n; ++i) {
    auto *p = static_cast<t_project_itempair *>(atom_getobj(atoms + i));
    pairs.push_back({p->category, p->name->s_name});
    sysmem_freeptr(p);
  }
  sysmem_freeptr(atoms);
  EXPECT_EQ(pairs, (std::vector<std::pair<const void *, std::string>>{{cat("patchers"), "sub.zelpat"},
                                                                      {cat("media"), "kick.wav"}}));
  // None used, and any other category: -1.
  EXPECT_EQ(reinterpret_cast<t_atom_long>(object_method(x, gensym("getimplicititemsforcategoryitem"), cat("patchers"),
                                                        gensym("sub.zelpat"), &n, &atoms)),
            -1);
  EXPECT_EQ(reinterpret_cast<t_atom_long>(object_method(x, gensym("getimplicititemsforcategoryitem"), cat("media"),
                                                        gensym("tune.zelpat"), &n, &atoms)),
            -1);
}

TEST_F(ProjectWindow, FileDropsGoToTheRightCategory) {
  touch("outside/kick.wav", "RIFF");
  touch("outside/notes.txt", "t");
  touch("outside/pack/a.wav", "A");
  touch("outside/pack/b.txt", "B");
  item(x, "tune.zelpat", "patcher");
  // An audio file fits neither "patchers" nor "other", since "other" does not accept what another
  // category takes.
  EXPECT_EQ(drop("candropfiles", cat("patchers"), "tune.zelpat", {"outside/kick.wav"}), 0);
  EXPECT_EQ(drop("candropfiles", cat("media"), nullptr, {"outside/kick.wav"}), 1);
  EXPECT_EQ(drop("candropfiles", cat("other"), nullptr, {"outside/kick.wav"}), 0);
  EXPECT_EQ(drop("candropfiles", nullptr, "x", {"outside/kick.wav"}), 1);
  // Without category and target the question is answered with no, yet the drop itself on the next
  // line files the item by its type. The two methods do not agree in this case.
  EXPECT_EQ(drop("candropfiles", nullptr, nullptr, {"outside/kick.wav"}), 0);
  EXPECT_EQ(drop("dropfiles", nullptr, nullptr, {"outside/kick.wav"}), 1);
  EXPECT_EQ(itemNames(x, 1), std::vector<std::string>{"kick.wav"});
  // A folder adds its files.
  EXPECT_EQ(drop("dropfiles", nullptr, nullptr, {"outside/pack/"}), 1);
  EXPECT_EQ(itemNames(x, 1), (std::vector<std::string>{"kick.wav", "a.wav"}));
  EXPECT_EQ(itemNames(x, 3), std::vector<std::string>{"b.txt"});
  // With a category: before the target.
  touch("outside/hat.wav", "H");
  EXPECT_EQ(drop("dropfiles", cat("media"), "a.wav", {"outside/hat.wav"}), 1);
  EXPECT_EQ(itemNames(x, 1), (std::vector<std::string>{"kick.wav", "hat.wav", "a.wav"}));
  // The project already holds kick.wav, so nothing is added and the drop reports 0.
  EXPECT_EQ(drop("dropfiles", nullptr, nullptr, {"outside/kick.wav"}), 0);
}

TEST_F(ProjectWindow, DraggedItemsReorderAndSortedCategoriesTakeOnlyOutsideDrags) {
  window();
  for (const char *n : {"a.wav", "b.wav", "c.wav", "d.wav"}) item(x, n, "audiofile");
  Box *elsewhere = box();
  // Moving down: before the target, one less.
  EXPECT_EQ(dragSend("item_dragdrop", cat("media"), "d.wav", dragOf(tree, "a.wav", "audiofile")), 1);
  // The item is taken out first. With a.wav gone from index 0, the target d.wav moves from 3 to 2,
  // and a.wav goes in at 2, right before it.
  EXPECT_EQ(itemNames(x, 1), (std::vector<std::string>{"b.wav", "c.wav", "a.wav", "d.wav"}));
  // Moving up.
  EXPECT_EQ(dragSend("item_dragdrop", cat("media"), "b.wav", dragOf(tree, "d.wav", "audiofile")), 1);
  // Here the target b.wav is at 0, ahead of the dragged item, so taking d.wav out does not shift
  // it and no correction applies.
  EXPECT_EQ(itemNames(x, 1), (std::vector<std::string>{"d.wav", "b.wav", "c.wav", "a.wav"}));
  // A role of another category is refused; without a category the right one is found.
  EXPECT_EQ(dragSend("item_acceptsdrag", cat("patchers"), nullptr, dragOf(elsewhere, "e.wav", "audiofile")), 0);
  EXPECT_EQ(dragSend("item_dragdrop", nullptr, nullptr, dragOf(elsewhere, "e.wav", "audiofile")), 1);
  EXPECT_EQ(itemNames(x, 1).back(), "e.wav");
  EXPECT_EQ(flagsOf("media", "e.wav") & 2, 2);
  // A name another category holds is not filed twice.
  item(x, "both.json", "json");
  // The role "file" alone would allow "other", but the name is already filed under "json", so the
  // drop is refused and "other" stays empty.
  EXPECT_EQ(dragSend("item_dragdrop", cat("other"), nullptr, dragOf(elsewhere, "both.json", "file")), 0);
  EXPECT_EQ(itemNames(x, 5), std::vector<std::string>{});
  // A role no category has goes to "other".
  EXPECT_EQ(dragSend("item_dragdrop", nullptr, nullptr, dragOf(elsewhere, "thing.qqq", "file")), 1);
  EXPECT_EQ(itemNames(x, 5), std::vector<std::string>{"thing.qqq"});
  // Sorted: the box's own drag is refused, one from elsewhere taken.
  object_attr_setlong(x, gensym("sortmode"), 1);
  // A drag from the project's own tree could only reorder, which has no meaning while the category
  // is sorted. A drag from another box adds an item and is still accepted.
  EXPECT_EQ(dragSend("item_acceptsdrag", cat("media"), nullptr, dragOf(tree, "a.wav", "audiofile")), 0);
  EXPECT_EQ(dragSend("item_acceptsdrag", cat("media"), nullptr, dragOf(elsewhere, "f.wav", "audiofile")), 1);
  // The first patcher dropped into an empty category is top level.
  EXPECT_EQ(dragSend("item_dragdrop", cat("patchers"), nullptr, dragOf(elsewhere, "p.zelpat", "patcher")), 1);
  EXPECT_EQ(flagsOf("patchers", "p.zelpat") & 1, 1);
}

TEST_F(ProjectWindow, DetailsDescribeTheItemAsMarkup) {
  window();
  touch("Song/patchers/tune.zelpat", "{}");
  ItemRecord *main = item(x, "tune.zelpat", "patcher", 1, 1);
  ItemRecord *far = item(x, "far<1>.wav", "audiofile", 0);
  touch("sp/far<1>.wav", "F");
  ItemRecord *lost = item(x, "lost.zelpat", "patcher", 1, 0);
  ASSERT_TRUE(main && far && lost);
  lost->unresolved = 1;
  far->parents.push_back(main);
  // With local at 0, this flag is what adds "[expected project-managed]" to the text. The parent
  // set above brings in the dependency line with its link.
  far->locationChanged = 1;
  zel::projects::pathcacheRebuild(P(x));
  char conformed[MAX_PATH_CHARS];
  // Builds the folder path in the same portable form that the details show. An empty file name
  // gives the path of the folder itself.
  auto stored = [&](const char *rel) {
    char text[MAX_PATH_CHARS];
    path_topathname(id(rel), "", text);
    path_nameconform(text, conformed, PATH_STYLE_ZEL, PATH_TYPE_PORTABLE);
    return std::string(conformed);
  };
  object_method(x, gensym("categoryitemselected"), cat("patchers"), gensym("tune.zelpat"));
  EXPECT_EQ(lastDetails(), "<b>tune.zelpat</b><br />Kind: <i>patcher</i><br />Path: <i>" + stored("Song/patchers") +
                               "</i> (project folder)<br />Is opened on project load<br />");
  EXPECT_EQ(details->listener, x);
  EXPECT_STREQ(details->listenermessage->s_name, "linkaction");
  object_method(x, gensym("categoryitemselected"), cat("media"), gensym("far<1>.wav"));
  EXPECT_EQ(lastDetails(), "<b>far&lt;1>.wav</b><br />Kind: <i>audiofile</i><br />Path: <i>" + stored("sp") +
                               "</i> (global) [expected project-managed]<br /><i>Explicit</i> dependency "
                               "[<showparents>show parent(s)</showparents>]<br />");
  object_method(x, gensym("categoryitemselected"), cat("patchers"), gensym("lost.zelpat"));
  EXPECT_EQ(lastDetails(), "<b>lost.zelpat</b><br />Kind: <i>patcher</i><br />Path: <i><b>missing</b></i><br />Is "
                           "<i>not</i> opened on project load<br />");
  object_method(x, gensym("headeritemselected"), cat("media"));
  EXPECT_EQ(lastDetails(), "Media");
  // The link marks the parents of the selection.
  tree->selCategory = cat("media");
  tree->selName = gensym("far<1>.wav");
  t_atom a;
  atom_setsym(&a, gensym("showparents"));
  // The project asks the tree for its selection and marks the parents of that item: tune.zelpat
  // gets bit 32, the selected file does not.
  object_method(x, gensym("linkaction"), reinterpret_cast<void *>(1), &a);
  EXPECT_EQ(flagsOf("patchers", "tune.zelpat") & 32, 32);
  EXPECT_EQ(flagsOf("media", "far<1>.wav") & 32, 0);
  // A new selection clears the marks, unless one is cached for a rebuild.
  object_method(x, gensym("regenerate_cacheselection"), cat("media"), gensym("far<1>.wav"));
  object_method(x, gensym("categoryitemselected"), cat("media"), gensym("far<1>.wav"));
  EXPECT_EQ(flagsOf("patchers", "tune.zelpat") & 32, 32);
  g_said.clear();
  object_method(x, gensym("regenerate_restoreselection"));
  EXPECT_EQ(g_said, std::vector<std::string>{"restore far<1>.wav"});
  object_method(x, gensym("categoryitemselected"), nullptr, nullptr);
  EXPECT_EQ(flagsOf("patchers", "tune.zelpat") & 32, 0);
}

TEST_F(ProjectWindow, TheLayoutFollowsTheDetailsFlag) {
  window();
  const double rect[4] = {10, 20, 300, 500};
  zel::projects::windowRectChanged(P(x), rect);
  // Only the width and height of the window count; its position of 10, 20 does not reach the
  // boxes. With details off, the tree gets the full height.
  EXPECT_EQ(std::vector<double>(tree->rect, tree->rect + 4), (std::vector<double>{0, 1, 300, 500}));
  EXPECT_EQ(details->hidden, 1);
  EXPECT_EQ(divider->hidden, 1);
  t_atom result;
  object_handlecommand(x, gensym("showitemdetails"), 0, nullptr, &result);
  // Showing the details takes 120 from the tree's height of 500. The tree spans 1 to 381, the
  // divider is one high at 382, and the details run from 383 to 502. Divider and details are one
  // wider than the tree.
  EXPECT_EQ(std::vector<double>(tree->rect, tree->rect + 4), (std::vector<double>{0, 1, 300, 380}));
  EXPECT_EQ(std::vector<double>(divider->rect, divider->rect + 4), (std::vector<double>{0, 382, 301, 1}));
  EXPECT_EQ(std::vector<double>(details->rect, details->rect + 4), (std::vector<double>{0, 383, 301, 119}));
  EXPECT_EQ(details->hidden, 0);
  EXPECT_EQ(divider->hidden, 0);
  object_method(x, gensym("performsearch"), gensym("Big Drum"));
  EXPECT_STREQ(tree->filtertext->s_name, "Big Drum");
}

}  // namespace
}  // namespace zel::test
