// Snippets on real patchers: the metadata of boxes, the drag test of a
// snippet file against a patcher's name space, the drop as one undoable
// paste, and the small look-ups.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "content/stores/storetables_testing.h"
#include "patcheredit/jpatchercontroller_internal.h"
#include "tests/content/stores/stores_testing.h"
#include "tests/patcheredit/edit_view_testing.h"
#include "tests/patcheredit/patcheredit_testing.h"
#include "zel/jdrag.h"
#include "zel/snippet.h"

namespace zel::test {
namespace {

void startPatchers() {
  static const bool done = [] {
    zel_patcher_early_init();
    zel_patcher_init();
    zel_patcher_internals_init();
    jpatchercontroller_initclass();
    return true;
  }();
  (void)done;
}

// A box class of any name; with port, it answers "inportdeleted".
void boxClass(const char *name, bool port = false) {
  if (class_findbyname(gensym("box"), gensym(name))) return;
  t_class *k = class_new(name, zel::asMethod(+[](t_symbol *s, long, t_atom *) -> void * {
                           return object_alloc(class_findbyname(gensym("box"), s));
                         }),
                         nullptr, sizeof(t_object), nullptr, atomtype_gimme, 0);
  if (port) class_addmethod(k, zel::asMethod(+[](t_object *) {}), "inportdeleted", atomtype_cant, 0);
  class_register(gensym("box"), k);
}

// A dragged item that names itself with its text.
struct TestItem {
  t_object ob;
  t_symbol *text;
};

TestItem *newItem(const std::string &text) {
  static t_class *c = [] {
    t_class *k = class_new("storestest_dragitem", nullptr, nullptr, sizeof(TestItem), nullptr, 0);
    class_addmethod(k, zel::asMethod(+[](TestItem *x, t_symbol **out) { *out = x->text; }), "getname",
                    atomtype_cant, 0);
    class_register(gensym("nobox"), k);
    return k;
  }();
  auto *d = static_cast<TestItem *>(object_alloc(c));
  d->text = gensym(text.c_str());
  return d;
}

class Snippets : public EditTest {
 protected:
  void SetUp() override {
    startKernelInScratchHome(0x21);
    startPatchers();
    EditTest::SetUp();
    // The support folder's start-up item registers it in the program.
    fileformat_add(gensym(".zelsnip"), gensym("mSnp"), 0, gensym("Zel snippet"), nullptr);
    zel::stores::snippetForgetForTests();
  }
  void TearDown() override {
    for (EditView *v : views) freeobject(&v->ob);
    jdrag_new();
    for (TestItem *d : items) freeobject(&d->ob);
    EditTest::TearDown();
  }
  t_object *withBoxes(const std::vector<std::pair<std::string, std::vector<double>>> &boxes) {
    std::vector<std::string> entries;
    int n = 0;
    for (const auto &b : boxes) {
      char rect[128];
      std::snprintf(rect, sizeof rect, R"(,"patching_rect":[%g,%g,%g,%g])", b.second[0], b.second[1], b.second[2],
                    b.second[3]);
      entries.push_back(box("newobj", b.first, "obj-" + std::to_string(++n), rect));
    }
    return patcherOf(entries);
  }
  static t_dictionary *info(t_object *p, long count = 0, t_object **boxes = nullptr, t_dictionary *d = nullptr) {
    if (!d) d = dictionary_new();
    EXPECT_EQ(jpatcher_getsnippetinfo(p, nullptr, d, count, boxes), 0);
    return d;
  }
  static std::string text(t_dictionary *d, const char *key) {
    t_symbol *s = nullptr;
    const char *t = nullptr;
    if (dictionary_getsym(d, gensym(key), &s) == KERR_NONE && s) return s->s_name;
    if (dictionary_getstring(d, gensym(key), &t) == KERR_NONE && t) return t;
    return "<none>";
  }
  std::string snippetFile(const std::string &name, const std::string &info) {
    const std::string json = R"({"patcher":{"boxes":[)" + cell("s-1", 40, 50) + "," + cell("s-2", 90, 80) + "]" +
                             (info.empty() ? "" : R"(,"snippetinfo":)" + info) + "}}";
    EXPECT_TRUE(folder.write(name, json));
    return folder.file(name);
  }
  // The shared drag object carrying one item, dropped at (x, y).
  t_object *drag(const std::string &text, double x = 0, double y = 0) {
    items.push_back(newItem(text));
    _jdrag *d = jdrag_new();
    jdrag_addsource(d, &items.back()->ob, 0);
    // Without actions the drop only sets the location.
    jdrag_process_drop(d, nullptr, nullptr, nullptr, nullptr, x, y);
    return reinterpret_cast<t_object *>(d);
  }
  EditView *viewFor(t_object *p) {
    views.push_back(newEditView(0, 0, 1000, 1000, nullptr));
    return views.back();
  }
  static void setSpace(t_object *p, const char *space) {
    object_attr_setsym(p, gensym("classnamespace"), gensym(space));
  }

  TempFolder folder;
  TestConsole console;
  std::vector<EditView *> views;
  std::vector<TestItem *> items;
};

TEST_F(Snippets, TheDescriptionGivesTheSpanAndTheCountOfBoxes) {
  t_object *p = patcherOf({cell("a", 10, 10, 50, 20), cell("b", 100, 60, 50, 20)});
  ASSERT_NE(p, nullptr);
  t_dictionary *d = info(p);
  EXPECT_EQ(text(d, "description"), "140 x 70, containing 2 objects");
  EXPECT_EQ(text(d, "objects"), "edcell");
  EXPECT_EQ(text(d, "image"), "") << "no view to render it: the empty text";
  object_free(d);
  t_object *one = boxOf(p, "b");
  d = info(p, 1, &one);
  EXPECT_EQ(text(d, "description"), "50 x 20, containing 1 object");
  object_free(d);
  // Given texts stay; "objects" is always written.
  d = dictionary_new();
  dictionary_appendsym(d, gensym("description"), gensym("mine"));
  dictionary_appendsym(d, gensym("objects"), gensym("old"));
  info(p, 0, nullptr, d);
  EXPECT_EQ(text(d, "description"), "mine");
  EXPECT_EQ(text(d, "objects"), "edcell");
  object_free(d);
}

TEST_F(Snippets, TagsFollowTheirFixedOrder) {
  for (const char *c : {"cycle~", "rvx.gl.render", "rvx.movie", "jsthing", "zljthing", "trelo.knob", "notemidi"})
    boxClass(c);
  boxClass("portbox", true);
  struct Row {
    std::vector<std::string> classes;
    std::string space;
    std::string tags;
  } rows[] = {
      {{"rvx.gl.render", "cycle~"}, "", "audio, opengl"},
      {{"portbox"}, "", "midi"},
      {{"notemidi"}, "", "midi"},
      {{"trelo.knob", "rvx.movie", "zljthing", "cycle~", "jsthing", "rvx.gl.render", "portbox"},
       "",
       "midi, javascript, java, audio, video, opengl, z4t"},
      {{"cycle~"}, "dsp.kel", "audio, kelaudio"},
      {{"edcell"}, "rvx.kel", "kelruvex"},
      {{"edcell"}, "quox", "quox"},
      {{"edcell"}, "", ""},
  };
  for (const Row &r : rows) {
    SCOPED_TRACE(r.tags);
    std::vector<std::pair<std::string, std::vector<double>>> boxes;
    for (const std::string &c : r.classes) boxes.push_back({c, {10, 10, 40, 20}});
    t_object *p = withBoxes(boxes);
    ASSERT_NE(p, nullptr);
    if (!r.space.empty()) setSpace(p, r.space.c_str());
    t_dictionary *d = info(p);
    EXPECT_EQ(text(d, "tags"), r.tags);
    object_free(d);
  }
}

TEST_F(Snippets, TheTypeFollowsTheNameSpace) {
  t_object *p = patcherOf({cell("a", 0, 0)});
  struct Row {
    const char *space;
    std::string type;
  } rows[] = {{"box", "<none>"}, {"dsp.kel", "kelaudio"}, {"rvx.kel", "kelruvex"}, {"quox", "quox"}, {"odd", "kept"}};
  for (const Row &r : rows) {
    SCOPED_TRACE(r.space);
    console.take();
    setSpace(p, r.space);
    t_dictionary *d = dictionary_new();
    dictionary_appendsym(d, gensym("type"), gensym("kept"));
    info(p, 0, nullptr, d);
    EXPECT_EQ(text(d, "type"), r.type);
    bool posted = false;
    for (const ConsoleLine &l : console.take()) posted = posted || l.text == "unknown class name space odd";
    EXPECT_EQ(posted, std::string(r.space) == "odd");
    object_free(d);
  }
}

TEST_F(Snippets, AMissingNameComesFromThePatcher) {
  t_object *p = patcherOf({cell("a", 0, 0)});
  t_dictionary *d = info(p);
  EXPECT_EQ(text(d, "name"), "Untitled Snippet (from untitled patcher)");
  object_free(d);
  d = dictionary_new();
  dictionary_appendsym(d, gensym("name"), gensym("Given"));
  info(p, 0, nullptr, d);
  EXPECT_EQ(text(d, "name"), "Given");
  object_free(d);
}

TEST_F(Snippets, TheDragTestMatchesTheNameSpaceAndReadsTheFileOnce) {
  const std::string kel = snippetFile("kel.zelsnip", R"({"type":"kelaudio"})");
  const std::string plain = snippetFile("plain.zelsnip", R"({"name":"p"})");
  const std::string bare = snippetFile("bare.zelsnip", "");
  t_object *ordinary = patcherOf({});
  t_object *dsp = patcherOf({});
  setSpace(dsp, "dsp.kel");
  struct Row {
    t_object *patcher;
    std::string file;
    long expected;
  } rows[] = {{ordinary, kel, 0}, {dsp, kel, 1}, {dsp, plain, 0}, {ordinary, plain, 1}, {ordinary, bare, 0},
              {dsp, folder.file("missing.zelsnip"), 0}};
  for (const Row &r : rows) {
    SCOPED_TRACE(r.file);
    EXPECT_EQ(jpatcher_wantsdrag_snippet(r.patcher, drag(r.file)), r.expected);
  }
  const long reads = zel::stores::snippetReadsForTests();
  t_object *again = drag(kel);
  EXPECT_EQ(jpatcher_wantsdrag_snippet(dsp, again), 1);
  EXPECT_EQ(zel::stores::snippetReadsForTests(), reads + 1);
  EXPECT_EQ(jpatcher_wantsdrag_snippet(dsp, again), 1);
  EXPECT_EQ(jpatcher_wantsdrag_snippet(dsp, drag(kel)), 1);
  EXPECT_EQ(zel::stores::snippetReadsForTests(), reads + 1) << "the same patcher and item are answered at once";
  EXPECT_EQ(jpatcher_wantsdrag_snippet(ordinary, again), 0);
  EXPECT_EQ(zel::stores::snippetReadsForTests(), reads + 2);
  // The patcher class answers the drag test as a method too.
  EXPECT_NE(zgetfn(dsp, gensym("wantsdrag_snippet")), nullptr);
  EXPECT_NE(zgetfn(dsp, gensym("getsnippetinfo")), nullptr);
}

TEST_F(Snippets, ADropPastesAPatcherFileAtThePointAsOneStep) {
  const std::string file = snippetFile("two.zelsnip", R"({"type":"kelaudio"})");
  t_object *p = patcherOf({cell("obj-1", 10, 10)});
  EditView *v = viewFor(p);
  jpatcher_snippet_drop(p, drag("two.zelsnip", 300, 200), 0, &v->ob, "two.zelsnip");
  EXPECT_EQ(jpatcher_get_count(p), 1) << "a bare name pastes nothing";
  jpatcher_snippet_drop(p, drag(file, 300, 200), 0, &v->ob, file.c_str());
  ASSERT_EQ(jpatcher_get_count(p), 3);
  std::vector<double> corner{1e9, 1e9};
  for (t_object *b = jpatcher_get_firstobject(p); b; b = jbox_get_nextobject(b)) {
    if (b == boxOf(p, "obj-1")) continue;
    t_rect r{};
    jbox_get_patching_rect(b, &r);
    corner = {std::min(corner[0], r.x), std::min(corner[1], r.y)};
  }
  EXPECT_EQ(corner, (std::vector<double>{290, 190}));
  EXPECT_EQ(undoCount(p), 1);
  EXPECT_EQ(rec(p)->view, nullptr) << "the view is taken away again";
  jpatchercontroller_undo(ctl(p));
  EXPECT_EQ(jpatcher_get_count(p), 1);
}

TEST_F(Snippets, AFileThatIsNoPatcherDocumentIsNotPasted) {
  t_object *p = patcherOf({});
  EditView *v = viewFor(p);
  ASSERT_TRUE(folder.write("old.pat", "#N vpatcher 10 10 400 400;\r#P newex 20 30 50 196617 edcell;\r#P pop;\r"));
  ASSERT_TRUE(folder.write("data.json", R"({"boxes":[]})"));
  for (const char *name : {"old.pat", "data.json", "absent.zelsnip"}) {
    SCOPED_TRACE(name);
    jpatcher_snippet_drop(p, drag(folder.file(name), 50, 50), 0, &v->ob, folder.file(name).c_str());
    EXPECT_EQ(jpatcher_get_count(p), 0);
    EXPECT_EQ(undoCount(p), 0);
  }
}

TEST_F(Snippets, SmallLookUps) {
  struct Row {
    const char *name, *file;
  } rows[] = {{"+", "plus"}, {"-", "minus"}, {"*", "times"}, {"/", "div"}, {"%", "mod"},   {">", "gt"},
              {"<", "lt"},   {"==", "eq"},   {"!=", "noteq"}, {"<=", "lte"}, {">=", "gte"}, {"metro", "metro"},
              {"+~", "+~"}};
  for (const Row &r : rows) EXPECT_STREQ(map_objectname_to_filename(gensym(r.name))->s_name, r.file) << r.name;

  t_dictionary *q = dictionary_new();
  dictionary_appendsym(q, gensym("name"), gensym("x' OR 1=1 --"));
  char file[512] = "untouched";
  short path = 7;
  EXPECT_EQ(snippet_locate(q, file, &path), -1);
  EXPECT_STREQ(file, "untouched");
  EXPECT_EQ(path, 7);
  dictionary_appendlong(q, gensym("id"), 12);
  EXPECT_EQ(snippet_locate(q, file, &path), -1);
  object_free(q);
  EXPECT_EQ(snippet_exists_forobjectname("metro"), 0);
  EXPECT_EQ(snippet_file_to_dbid("a.zelsnip", 0), nullptr);
  EXPECT_EQ(patcherview_savesnippetwithname(nullptr, gensym("n"), nullptr), -1);

  char out[8] = "xyz";
  EXPECT_EQ(jpatcher_wantsdrag_url(nullptr, nullptr, 0, out), 0);
  EXPECT_STREQ(out, "");
  EXPECT_EQ(jpatcher_wantsdrag_url(patcherOf({}), nullptr, 0, nullptr), 0);

  std::filesystem::create_directories(zel::files::platform::documentsFolder() + "/" +
                                      zel::files::path_userfoldername() + "/snippets/mine");
  const short user = path_userzelfolder();
  short snippets = 0, mine = 0;
  ASSERT_EQ(path_getpath(user, "snippets", &snippets), 0);
  ASSERT_EQ(path_getpath(snippets, "mine", &mine), 0);
  short elsewhere = 0;
  char name[MAX_PATH_CHARS];
  ASSERT_EQ(path_frompathname(("Root:" + folder.path()).c_str(), &elsewhere, name), 0);
  EXPECT_EQ(snippet_pathisreadonly(mine), 0);
  EXPECT_EQ(snippet_pathisreadonly(snippets), 0);
  EXPECT_EQ(snippet_pathisreadonly(elsewhere), 1);
}

}  // namespace
}  // namespace zel::test
