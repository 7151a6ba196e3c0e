// The "rvx.gl.pbr" plug-in, loaded from its bundle as the program loads it,
// over a stand-in of the engine's PBR material: the engine preference, its
// eight inputs passed on with their inlet, the material it gives the GL
// objects at its left outlet, its answers, file usage and assistance; and
// the hidden "pbrcontroller".
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "rvx/rvx.h"
#include "tests/support/scratch_kernel.h"
#include "tests/support/test_console.h"
#include "zel/application.h"
#include "zel/zel.h"

namespace {

// Goes by way of void (*)(), the type compilers accept as a go-between, so that casting a handler
// of any signature to method draws no mismatch warning.
template <typename F>
method m(F f) {
  return reinterpret_cast<method>(reinterpret_cast<void (*)()>(f));
}

// Puts a space before every atom, the first included: the symbol tex1 and the number 4 give " tex1
// 4". Callers can so append it straight to a name, and editorCall cuts the first space off. An
// object shows as its class name, since its address would differ from run to run.
std::string text(long count, t_atom *atoms) {
  std::string out;
  for (long i = 0; i < count; ++i) {
    out += " ";
    if (atom_gettype(atoms + i) == atomtype_sym)
      out += atom_getsym(atoms + i)->s_name;
    else if (atom_gettype(atoms + i) == atomtype_obj)
      out += object_classname(atom_getobj(atoms + i))->s_name;
    else
      out += std::to_string(atom_getlong(atoms + i));
  }
  return out;
}

// One log shared by the engine material, the editor engine and the window. Tests clear it before
// the step they check, because it outlives each of them.
std::vector<std::string> g_heard;

// The engine's material as the box sees it.
struct Pbr {
  // The header stays the first member in all these structs: the kernel and the tests cast freely
  // between t_object * and the struct.
  t_object ob;
  t_symbol *name;
  t_atom_long activeinput;
};
void *g_pbr = nullptr;
long g_made = 0;
// Stays in force until the test sets it back; pbrNew does not clear it.
bool g_failNext = false;
// Each object gets a name of its own, rvxpbrtest_1, then rvxpbrtest_2 and so on, and is registered
// under it. That makes a match with name() prove that a shape was given this very material.
void *pbrNew(t_symbol *) {
  if (g_failNext) return nullptr;
  auto *x = static_cast<Pbr *>(rvx_object_alloc(g_pbr));
  x->name = gensym(("rvxpbrtest_" + std::to_string(++g_made)).c_str());
  return rvx_object_register(x, x->name);
}
// Logs message, inlet and arguments in one line, such as "rvx_gl_texture at 3 tex1". The inlet is
// read from the attribute at the moment the message arrives.
void pbrInput(Pbr *x, t_symbol *s, long count, t_atom *atoms) {
  g_heard.push_back(std::string(s->s_name) + " at " + std::to_string(x->activeinput) + text(count, atoms));
}
// Answers any parameter question with an atom array. For getparamlist it holds the name alone; for
// the others also the first argument, echoed back, or 0 without one. So getparamval 4 gives
// "roughness 4", which shows that the argument came through.
t_zel_err pbrParam(Pbr *, t_symbol *s, long count, t_atom *atoms, t_atom *result) {
  t_atom out[2];
  atom_setsym(out, gensym("roughness"));
  atom_setlong(out + 1, count > 0 ? atom_getlong(atoms) : 0);
  atom_setobj(result, atomarray_new(s == gensym("getparamlist") ? 1 : 2, out));
  return KERR_NONE;
}

// A GL object box with "drawto" and "material", and one without "drawto".
struct Shape {
  t_object ob;
  t_symbol *drawto;
  t_symbol *material;
};
t_class *g_shape = nullptr;
t_class *g_plain = nullptr;
// Starts with a drawto context and a known material, so that a test can tell a changed material
// from an untouched one.
void *shapeNew() {
  auto *x = static_cast<Shape *>(object_alloc(g_shape));
  x->drawto = gensym("ctx");
  x->material = gensym("");
  return x;
}
// Shares the Shape struct, but its class registers no "drawto" attribute. The box can tell the two
// apart only by asking for attributes, not by the memory behind them.
void *plainNew() {
  auto *x = static_cast<Shape *>(object_alloc(g_plain));
  x->drawto = nullptr;
  x->material = gensym("");
  return x;
}

struct Receiver {
  t_object ob;
  // Borrowed, not owned: the vector belongs to the test and must outlive the receiver.
  // object_alloc runs no C++ constructor, so it has to be set before any message arrives.
  std::vector<std::string> *lines;
};
t_class *g_receiver = nullptr;
void receiverAnything(Receiver *x, t_symbol *s, long count, t_atom *atoms) {
  x->lines->push_back(s->s_name + text(count, atoms));
}

// A materials editor box: its engine object hears "call".
struct Editor {
  t_object ob;
  // Filled through zel_rvx_obex_rvxob_set, at the offset startOnce registers for the class. An
  // editor for which that call was never made has no engine object to offer.
  void *obex;
};
t_class *g_editor = nullptr;
struct EditorEngine {
  t_object ob;
};
void *g_editorEngine = nullptr;
void *editorEngineNew() { return rvx_object_alloc(g_editorEngine); }
// "call" and what it calls: the atoms heard, the function's name first.
void editorCall(EditorEngine *, t_symbol *, long count, t_atom *atoms) { g_heard.push_back(text(count, atoms).substr(1)); }
// A window: what it is sent.
struct Window {
  t_object ob;
};
t_class *g_window = nullptr;
void windowClose(Window *) { g_heard.push_back("wclose"); }

// A function-local static runs its initializer once per process, so the fixture and the plain
// tests can all call this first, in any order. Classes, preferences and the loaded bundle are
// shared by all tests from then on.
void startOnce() {
  static bool started = [] {
    // The kernel comes first: everything below makes symbols or classes in it.
    zel::test::startKernelInScratchHome(ZEL_TARGET_EDITOR | ZEL_TARGET_EDITOR2);
    m_obj_init();  // the application object, which holds the preferences
    rvx_init();
    g_pbr = rvx_class_new(gensym("rvx_gl_pbr"), m(pbrNew), nullptr, sizeof(Pbr), (long)RVX_METHOD_CANT, 0L);
    auto *pc = static_cast<t_class *>(g_pbr);
    class_addattr(pc, attr_offset_new("name", gensym("symbol"), RVX_ATTR_READONLY, nullptr, nullptr, offsetof(Pbr, name)));
    class_addattr(pc, attr_offset_new("activeinput", gensym("long"), RVX_ATTR_FLAGS, nullptr, nullptr,
                                      offsetof(Pbr, activeinput)));
    // One handler serves the three messages. As a GIMME method it also receives the message name,
    // which it needs for the log.
    for (const char *s : {"rvx_matrix", "rvx_gl_texture", "clear"})
      rvx_class_addmethod(g_pbr, m(pbrInput), s, RVX_METHOD_GIMME, 0L);
    for (const char *s : {"getparamlist", "getparamtype", "getparamval", "getparamdefault"})
      rvx_class_addtypedwrapper(g_pbr, m(pbrParam), s, RVX_METHOD_GIMMEBACK, 0L);
    rvx_class_register(g_pbr);
    // Registered under "box", so the tests make shapes with object_new in that name space. The
    // helpers that need no box go under "nobox".
    g_shape = class_new("rvxpbrtest_shape", m(shapeNew), nullptr, sizeof(Shape), nullptr, 0);
    class_addattr(g_shape, attr_offset_new("drawto", gensym("symbol"), 0, nullptr, nullptr, offsetof(Shape, drawto)));
    class_addattr(g_shape, attr_offset_new("material", gensym("symbol"), 0, nullptr, nullptr, offsetof(Shape, material)));
    class_register(gensym("box"), g_shape);
    g_plain = class_new("rvxpbrtest_plain", m(plainNew), nullptr, sizeof(Shape), nullptr, 0);
    class_addattr(g_plain, attr_offset_new("material", gensym("symbol"), 0, nullptr, nullptr, offsetof(Shape, material)));
    class_register(gensym("box"), g_plain);
    g_receiver = class_new("rvxpbrtest_receiver", nullptr, nullptr, sizeof(Receiver), nullptr, 0);
    class_addmethod(g_receiver, m(receiverAnything), "anything", atomtype_gimme, 0);
    class_register(gensym("nobox"), g_receiver);
    g_editorEngine = rvx_class_new(gensym("rvxpbrtest_editor_engine"), m(editorEngineNew), nullptr,
                                   sizeof(EditorEngine), 0L);
    rvx_class_addmethod(g_editorEngine, m(editorCall), "call", RVX_METHOD_GIMME, 0L);
    rvx_class_register(g_editorEngine);
    g_editor = class_new("rvxpbrtest_editor", nullptr, nullptr, sizeof(Editor), nullptr, 0);
    // Tells the framework where in the struct the obex pointer lives. It has to be the offset of
    // that very field, or the engine object would be stored over other memory.
    zel_rvx_class_obex_setup(g_editor, offsetof(Editor, obex));
    class_register(gensym("nobox"), g_editor);
    g_window = class_new("rvxpbrtest_window", nullptr, nullptr, sizeof(Window), nullptr, 0);
    class_addmethod(g_window, m(windowClose), "wclose", 0);
    class_register(gensym("nobox"), g_window);
    char name[MAX_FILENAME_CHARS] = "";
    short path = 0;
    // Splits the full path into a folder id and a bare file name; the bundle loader takes the two
    // apart.
    EXPECT_EQ(path_frompathname(ZEL_RVX_BOXES_DIR "/rvx.gl.pbr.zlo", &path, name), 0);
    EXPECT_EQ(external_bundleload(name, "rvx.gl.pbr", path), 0);
    // The box is made only under this engine preference, so it has to be set before the first
    // SetUp creates one.
    preferences_setsym("gfxengine", gensym("glcore"));
    return true;
  }();
  (void)started;
}

// Compares whole lines, so a message with extra words before or after does not count.
bool told(const zel::test::TestConsole &console, const std::string &text) {
  for (const auto &line : console.lines())
    if (line.text == text) return true;
  return false;
}

class RvxGlPbr : public testing::Test {
 protected:
  void SetUp() override {
    startOnce();
    g_heard.clear();
    // A fatal check: if it fails, the test body is skipped and x_ stays null, which TearDown
    // allows for.
    ASSERT_EQ(preferences_getsym("glengine"), gensym("vek"));
    x_ = static_cast<t_object *>(object_new_typed(gensym("box"), gensym("rvx.gl.pbr"), 0, nullptr));
    ASSERT_NE(x_, nullptr);
    auto *r = static_cast<Receiver *>(object_alloc(g_receiver));
    r->lines = &dumped_;
    // Outlet 1 is the dump outlet. The receiver is hooked to it directly, without a patcher, and
    // writes what it hears into dumped_.
    outlet_add(outlet_nth(x_, 1), r);
    owned_.push_back(&r->ob);
  }
  // The box goes first, while the receiver at its outlet and the shapes it may still refer to
  // exist.
  void TearDown() override {
    if (x_) object_free(x_);
    for (t_object *o : owned_) object_free(o);
  }
  // Asks the engine object inside the box, not the box, so the expected material name comes from
  // pbrNew.
  t_symbol *name() { return object_attr_getsym(zel_rvx_obex_rvxob_get(x_), gensym("name")); }
  // Sends by hand what a patcher sends when a cord changes: type 1 for a cord made, 0 for one
  // removed. The integers are widened to pointer size because object_method passes its arguments
  // as pointers.
  void cord(long type, t_object *src, long srcout, t_object *dst) {
    object_method(x_, gensym("patchlineupdate"), nullptr, (void *)(t_ptr_int)type, src, (void *)(t_ptr_int)srcout,
                  dst, (void *)0);
  }
  t_object *x_ = nullptr;
  std::vector<std::string> dumped_;
  std::vector<t_object *> owned_;
};

TEST_F(RvxGlPbr, AnotherGlEngineGivesTheWarningAndNoBox) {
  zel::test::TestConsole console;
  preferences_setsym("gfxengine", gensym("gl2"));
  void *y = object_new_typed(gensym("box"), gensym("rvx.gl.pbr"), 0, nullptr);
  // The preference is shared by the whole process. It goes back at once, or every later SetUp
  // would get no box.
  preferences_setsym("gfxengine", gensym("glcore"));
  EXPECT_EQ(y, nullptr);
  EXPECT_TRUE(told(console, "rvx.gl.pbr only supported in glcore engine, using rvx.gl.material instead"));
}

TEST_F(RvxGlPbr, AFailedEngineObjectMakesNoBox) {
  zel::test::TestConsole console;
  // The engine preference is right here, so creation gets as far as asking for the engine object
  // and fails there.
  g_failNext = true;
  void *y = object_new_typed(gensym("box"), gensym("rvx.gl.pbr"), 0, nullptr);
  g_failNext = false;
  EXPECT_EQ(y, nullptr);
  EXPECT_TRUE(told(console, "rvx.gl.pbr: could not allocate object"));
}

TEST_F(RvxGlPbr, EightInletsAndATextureAtInletThreeArrivesWithItsInlet) {
  EXPECT_EQ(inlet_count(x_), 8);
  t_atom a;
  atom_setsym(&a, gensym("tex1"));
  typedmess(static_cast<t_object *>(inlet_nth(x_, 3)), gensym("rvx_gl_texture"), 1, &a);
  // Another message before it runs, at another inlet.
  atom_setsym(&a, gensym("m1"));
  // Both messages are waiting when the second one is sent, and the atom has been reused. The box
  // therefore has to keep inlet and arguments per message: if it looked them up only on running,
  // the first would come out as inlet 5 with m1.
  typedmess(static_cast<t_object *>(inlet_nth(x_, 5)), gensym("rvx_matrix"), 1, &a);
  EXPECT_TRUE(g_heard.empty()) << "deferred";
  // Runs the deferred messages, here in the order they were sent.
  sched_dequeue();
  EXPECT_EQ(g_heard, (std::vector<std::string>{"rvx_gl_texture at 3 tex1", "rvx_matrix at 5 m1"}));
}

TEST_F(RvxGlPbr, TheLeftOutletMakesItTheMaterialOfAGlObject) {
  auto *shape = static_cast<Shape *>(object_new(gensym("box"), gensym("rvxpbrtest_shape")));
  auto *plain = static_cast<Shape *>(object_new(gensym("box"), gensym("rvxpbrtest_plain")));
  owned_.push_back(&shape->ob);
  owned_.push_back(&plain->ob);
  // The steps build on each other: two cords that must change nothing, then one that sets the
  // material, then its removal.
  cord(1, x_, 1, &shape->ob);
  EXPECT_EQ(shape->material, gensym("")) << "the dump outlet changes nothing";
  cord(1, x_, 0, &plain->ob);
  EXPECT_EQ(plain->material, gensym("")) << "no drawto: nothing";
  cord(1, x_, 0, &shape->ob);
  EXPECT_EQ(shape->material, name());
  cord(0, x_, 0, &shape->ob);
  EXPECT_EQ(shape->material, gensym(""));
  // Stands for a user choosing another material while the cord is in place. Removing the cord must
  // not wipe that choice.
  shape->material = gensym("another");
  cord(0, x_, 0, &shape->ob);
  EXPECT_EQ(shape->material, gensym("another")) << "reset only while it names this material";
}

TEST_F(RvxGlPbr, ParameterQuestionsAnswerThroughTheDumpOutlet) {
  t_atom a;
  atom_setlong(&a, 4);
  // No result atom is passed, so the outlet is the only way the answer can come back. The line
  // there is the question's name followed by the atoms of pbrParam's array.
  object_method_typed(x_, gensym("getparamval"), 1, &a, nullptr);
  object_method_typed(x_, gensym("getparamlist"), 0, nullptr, nullptr);
  EXPECT_TRUE(dumped_.empty()) << "deferred";
  sched_dequeue();
  EXPECT_EQ(dumped_, (std::vector<std::string>{"getparamval roughness 4", "getparamlist roughness"}));
}

TEST_F(RvxGlPbr, FileUsageAsksForBothPackages) {
  zel::test::TestConsole console;
  t_binbuf *list = binbuf_new();
  object_method(x_, gensym("fileusage"), list);
  // Neither package is installed here: each is looked for by name.
  EXPECT_TRUE(told(console, "unable to locate package 'Ruvex Tools', could not add to standalone"));
  EXPECT_TRUE(told(console, "unable to locate package 'vek', could not add to standalone"));
  object_free(list);
}

TEST_F(RvxGlPbr, AssistanceTextsNameTheInputs) {
  struct Case {
    long io, index;
    const char *text;
  };
  // Here io 1 means an inlet and 2 an outlet. Index 8 lies one past the last of the eight inlets
  // and gives the text with an empty name, hence the two spaces.
  for (const Case &c : {Case{1, 0, "messages / (texture/matrix) albedo / diffuse "}, Case{1, 3, "(texture/matrix) metallic "},
                        Case{1, 7, "(texture/matrix) environment "}, Case{1, 8, "(texture/matrix)  "},
                        Case{2, 0, "connect to 3d objects to set material attribute to this"}, Case{2, 1, "dumpout"}}) {
    // Cleared for each case, so a call that writes nothing fails instead of passing on the
    // previous text.
    char buf[512] = "";
    object_method(x_, gensym("assist"), nullptr, (void *)(t_ptr_int)c.io, (void *)(t_ptr_int)c.index, buf);
    EXPECT_STREQ(buf, c.text) << c.io << " " << c.index;
  }
}

// The controller's notifications, one table: who sends what, and what the
// editor and the window hear.
TEST(RvxPbrController, Notifications) {
  startOnce();
  auto make = [] { return static_cast<t_object *>(object_new(gensym("nobox"), gensym("pbrcontroller"))); };
  auto *window = static_cast<t_object *>(object_alloc(g_window));
  auto *editor = static_cast<t_object *>(object_alloc(g_editor));
  auto *editorEngine = static_cast<t_object *>(rvx_object_new(gensym("rvxpbrtest_editor_engine")));
  // Links the editor to its engine object, whose "call" handler is what fills the log.
  zel_rvx_obex_rvxob_set(editor, editorEngine);
  auto *t1 = static_cast<t_object *>(object_alloc(g_receiver));
  auto *t2 = static_cast<t_object *>(object_alloc(g_receiver));
  auto *watched = static_cast<t_object *>(object_alloc(g_receiver));
  std::vector<std::string> sink;
  // All three share one sink that is never checked; it only gives their handler a vector to write
  // to.
  reinterpret_cast<Receiver *>(t1)->lines = reinterpret_cast<Receiver *>(t2)->lines =
      reinterpret_cast<Receiver *>(watched)->lines = &sink;
  auto notify = [](t_object *c, t_object *sender, const char *msg) {
    object_method(c, gensym("notify"), gensym("nobox"), gensym(msg), sender, nullptr);
  };

  t_object *c = make();
  ASSERT_NE(c, nullptr);
  object_method(c, gensym("setwindow"), window);
  object_method(c, gensym("setwatched"), watched);
  object_method(c, gensym("seteditor"), editor);
  // Drops whatever the three setters caused. Since the editor is already known, each addtarget
  // after this sends the complete list again, not just the new target.
  g_heard.clear();
  object_method(c, gensym("addtarget"), t1);
  object_method(c, gensym("addtarget"), t2);
  EXPECT_EQ(g_heard, (std::vector<std::string>{"set_target_material rvxpbrtest_receiver",
                                               "set_target_material rvxpbrtest_receiver rvxpbrtest_receiver"}));
  struct Step {
    t_object *sender;
    const char *msg;
    std::vector<std::string> heard;
  };
  // The steps run in order on one controller. When t1 goes, the editor first hears an empty list,
  // then the one with t2 left. When the watched object goes, the list is emptied. The window's end
  // makes the controller free itself.
  const Step steps[] = {
      {watched, "enddrag", {}},
      {t1, "free", {"set_target_material", "set_target_material rvxpbrtest_receiver"}},
      {t1, "free", {}},  // no longer a target
      {watched, "free", {"set_target_material"}},
      {window, "free", {}},
      {window, "free", {}},  // going: a second free is ignored
  };
  for (const Step &s : steps) {
    g_heard.clear();
    notify(c, s.sender, s.msg);
    EXPECT_EQ(g_heard, s.heard) << s.msg;
  }
  // From here on c must not be used, and unlike d it is not freed by the test.
  sched_dequeue();  // the controller frees itself once, later
  EXPECT_EQ(g_heard, std::vector<std::string>{}) << "its window was forgotten before it went";

  // An editor without an engine object: the error, and the window closed.
  t_object *d = make();
  // Never given an engine object, which is the whole difference from the editor above.
  auto *bare = static_cast<t_object *>(object_alloc(g_editor));
  object_method(d, gensym("setwindow"), window);
  object_method(d, gensym("addtarget"), t2);
  g_heard.clear();
  zel::test::TestConsole console;
  object_method(d, gensym("seteditor"), bare);
  EXPECT_TRUE(told(console, "invalid material editor in the Materials Browser"));
  EXPECT_EQ(g_heard, std::vector<std::string>{"wclose"});
  g_heard.clear();
  // The failed seteditor closed the window but did not make the controller forget it, so a second
  // "wclose" follows.
  object_free(d);
  EXPECT_EQ(g_heard, std::vector<std::string>{"wclose"}) << "freed, it closes its window";
  for (t_object *o : {bare, t1, t2, watched, window, editor}) object_free(o);
  object_free(editorEngine);
}

TEST(RvxPbrController, AtMost128TargetsReachTheEditor) {
  startOnce();
  t_object *c = static_cast<t_object *>(object_new(gensym("nobox"), gensym("pbrcontroller")));
  auto *editor = static_cast<t_object *>(object_alloc(g_editor));
  auto *engine = static_cast<t_object *>(rvx_object_new(gensym("rvxpbrtest_editor_engine")));
  zel_rvx_obex_rvxob_set(editor, engine);
  std::vector<t_object *> targets;
  // Two more than the limit. No editor is set yet, so adding them sends nothing and seteditor
  // produces a single call with the list.
  for (int i = 0; i < 130; ++i) {
    targets.push_back(static_cast<t_object *>(object_alloc(g_receiver)));
    object_method(c, gensym("addtarget"), targets.back());
  }
  g_heard.clear();
  object_method(c, gensym("seteditor"), editor);
  ASSERT_EQ(g_heard.size(), 1u);
  long objects = 0;
  // Counts the class name in the logged text, where each target appears once. Moving on by one
  // character after a hit keeps find from returning the same place.
  for (size_t at = 0; (at = g_heard[0].find("rvxpbrtest_receiver", at)) != std::string::npos; ++at) ++objects;
  EXPECT_EQ(objects, 128);
  // The controller is freed before the targets and the editor it refers to.
  object_free(c);
  for (t_object *t : targets) object_free(t);
  object_free(editor);
  object_free(engine);
}

}  // namespace
