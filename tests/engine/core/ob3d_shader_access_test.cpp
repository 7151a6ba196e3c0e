// "get_shader": the GLSL program an object last drew with, shown in the
// host's text editor, and what the editor's save and close do to it.
#include <cstdio>
#include <string>
#include <vector>

#include "tests/engine/core/ob3d_testing.h"
#include "tests/engine/core/ob3d_watch_testing.h"

// Registers the "jed" editor class, declared by hand here. SetUp calls it before a test can send
// "get_shader", which opens an object of that class.
extern "C" void jed_initclass(void);

namespace {

using vek::test::rec;
using vek::test::setText;
using vek::test::valueOf;

// #version follows directly on the CDATA opening because GLSL allows nothing but white space and
// comments before it. The text is loaded in the last test.
const char kShownShader[] = R"(<ruvexshader>
<param name="position" type="vec3" state="POSITION"/>
<param name="mvp" type="mat4" state="MODELVIEW_PROJECTION_MATRIX"/>
<language name="glsl" version="1.5">
<program name="vp"><![CDATA[#version 330 core
in vec3 position; uniform mat4 mvp; void main() { gl_Position = mvp * vec4(position, 1.0); } // shown vp
]]></program>
<program name="fp"><![CDATA[#version 330 core
out vec4 frag; void main() { frag = vec4(1.0); } // shown fp
]]></program>
</language></ruvexshader>)";

long countOf(const zel::test::TestConsole &console, const std::string &text) {
  long n = 0;
  for (const auto &l : console.lines())
    if (l.text == text) ++n;
  return n;
}

// The editor hands over a text block that the caller must free, so it is copied to a string and
// released here. No text comes back as an empty string.
std::string editorText(t_object *editor) {
  char *text = nullptr;
  object_method(editor, gensym("gettext"), &text);
  std::string out = text ? text : "";
  if (text) sysmem_freeptr(text);
  return out;
}

// Ties one matrix, one render object and the shapes of a test together by a shared name, and frees
// what the tests leave in owned_. A shape gets its program through a drawn frame; "get_shader"
// then puts the editor in the record's shader_editor, where the tests look for it.
class Ob3dShaderAccess : public testing::Test {
 protected:
  void SetUp() override {
    vek::test::startEngineWithWindows();
    vek::test::startGl();
    static bool once = [] {
      jed_initclass();
      return true;
    }();
    (void)once;
    // Contains the running test's name, so no two tests of this fixture share a context or a
    // matrix.
    name_ = std::string("shaderaccess_") + testing::UnitTest::GetInstance()->current_test_info()->name();
    matrix_ = vek::test::newMatrix(name_.c_str(), 64, 48);
    ASSERT_NE(matrix_, nullptr);
    render_ = static_cast<t_object *>(rvx_object_new(gensym("rvx_gl_render"), gensym(name_.c_str())));
    ASSERT_NE(render_, nullptr);
    ASSERT_EQ(vek::test::call(render_, "setup"), KERR_NONE);
  }
  void TearDown() override {
    // Newest first, and before the render object and matrix they draw with. The null checks below
    // matter because TearDown also runs when an ASSERT in SetUp has failed.
    for (auto it = owned_.rbegin(); it != owned_.rend(); ++it) object_free(*it);
    if (render_) object_free(render_);
    if (matrix_) object_free(matrix_);
    rvx_gl_scenegraph_set_current(nullptr);
    rvx_gl_set_context(nullptr);
  }
  t_object *shape() {
    auto *x = static_cast<t_object *>(rvx_object_new(gensym("rvx_gl_gridshape"), gensym(name_.c_str())));
    owned_.push_back(x);
    return x;
  }
  void frame() {
    // The ASSERTs here end just this helper, so the calling test goes on after a failed frame.
    ASSERT_EQ(vek::test::call(render_, "erase"), KERR_NONE);
    ASSERT_EQ(vek::test::call(render_, "draw"), KERR_NONE);
    ASSERT_EQ(vek::test::call(render_, "swap"), KERR_NONE);
  }
  std::string name_;
  t_object *matrix_ = nullptr;
  t_object *render_ = nullptr;
  std::vector<t_object *> owned_;
};

// Its geometry is made at the first draw.
TEST_F(Ob3dShaderAccess, AShapeNotDrawnYetHasNoShader) {
  zel::test::TestConsole console;
  t_object *x = shape();
  object_method(x, gensym("get_shader"));
  EXPECT_EQ(countOf(console, "get_shader: error getting shader"), 1);
  EXPECT_EQ(rec(x)->shader_editor, nullptr);
}

// Both lines are compared in full and in order: the geometry is asked for first, and its failure
// does not stop the shader error from being posted.
TEST_F(Ob3dShaderAccess, AnObjectWithoutAGeometryPostsBothErrors) {
  zel::test::TestConsole console;
  vek::test::Ob3dThing *x = vek::test::newThing(0, name_.c_str());
  owned_.push_back(&x->ob);
  object_method(x, gensym("get_vek_shader"));
  const std::vector<std::string> lines = vek::test::texts(console);
  const std::vector<std::string> want = {"get_shader: error getting geometry", "get_shader: error getting shader"};
  EXPECT_EQ(lines, want);
}

TEST_F(Ob3dShaderAccess, AfterADrawTheEditorShowsTheGeneratedProgramAndASecondCallReplacesIt) {
  t_object *x = shape();
  frame();
  object_method(x, gensym("get_shader"));
  t_object *first = rec(x)->shader_editor;
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(object_classname(first), gensym("jed"));
  EXPECT_EQ(valueOf(first, "title"), "rvx_gl_gridshape");
  EXPECT_NE(valueOf(first, "visible"), "0") << "the window is shown";
  EXPECT_EQ(valueOf(first, "dirty"), "0");
  void *window = nullptr;
  object_method(first, gensym("getcomponent"), &window);
  ASSERT_NE(window, nullptr) << "the editor has its window";
  const std::string text = editorText(first);
  EXPECT_NE(text.find("#version"), std::string::npos) << text;
  EXPECT_NE(text.find("main"), std::string::npos) << text;

  // Watched before the second call, which frees the editor that first points to. From then on
  // first is dangling, and w is what tells of the free.
  vek::test::Watcher *w = vek::test::watch(first);
  ASSERT_NE(w, nullptr);
  object_method(x, gensym("get_shader"));
  EXPECT_TRUE(vek::test::heard(w, "free")) << "the first editor is closed";
  ASSERT_NE(rec(x)->shader_editor, nullptr);
  EXPECT_EQ(editorText(rec(x)->shader_editor), text);
  object_free(w);
}

TEST_F(Ob3dShaderAccess, SavingChangesNothingAndClosingForgetsTheEditor) {
  t_object *x = shape();
  frame();
  object_method(x, gensym("get_shader"));
  t_object *editor = rec(x)->shader_editor;
  ASSERT_NE(editor, nullptr);
  const std::string before = editorText(editor);
  auto *geometry = static_cast<t_object *>(object_method(x, gensym("get_geometry")));
  ASSERT_NE(geometry, nullptr);
  auto *shader = static_cast<t_object *>(object_method(geometry, gensym("get_last_shader")));
  ASSERT_NE(shader, nullptr);

  // The save message carries the text by handle, a pointer to the char pointer, and its length:
  // "void main() {}" is 14 characters.
  char *changed = const_cast<char *>("void main() {}");
  char **handle = &changed;
  EXPECT_EQ((long)(t_ptr_int)object_method(x, gensym("edsave"), handle, (void *)14L, (void *)"shader.txt", (void *)0L), 1);
  EXPECT_EQ(object_method(geometry, gensym("get_last_shader")), shader);
  object_method(x, gensym("get_shader"));
  ASSERT_NE(rec(x)->shader_editor, nullptr);
  EXPECT_EQ(editorText(rec(x)->shader_editor), before) << "the shader is untouched";

  // Fetched again, because the "get_shader" call above replaced the editor and freed the earlier
  // one.
  editor = rec(x)->shader_editor;
  vek::test::Watcher *w = vek::test::watch(editor);
  object_method(x, gensym("edclose"), handle, (void *)14L, editor);
  EXPECT_EQ(rec(x)->shader_editor, nullptr);
  EXPECT_FALSE(vek::test::heard(w, "free")) << "the editor frees itself";
  // "edclose" merely drops the record's pointer, so the test has to free the editor itself.
  object_free(editor);
  object_free(w);
}

TEST_F(Ob3dShaderAccess, FreeingTheObjectWithItsEditorShownClosesTheEditor) {
  t_object *x = shape();
  frame();
  object_method(x, gensym("get_shader"));
  ASSERT_NE(rec(x)->shader_editor, nullptr);
  vek::test::Watcher *w = vek::test::watch(rec(x)->shader_editor);
  // x is the one entry in owned_; emptying the list keeps TearDown from freeing it a second time.
  owned_.clear();
  object_free(x);
  EXPECT_TRUE(vek::test::heard(w, "free"));
  object_free(w);
}

// The least shader and slab are no 3D objects: their program is found (no
// geometry is asked for), but without a record there is nothing to own an
// editor, so none is opened.
TEST_F(Ob3dShaderAccess, AShaderOrASlabIsFoundWithoutAGeometryButOpensNoEditorWithoutARecord) {
  auto *shader = static_cast<t_object *>(rvx_object_new(gensym("rvx_gl_shader"), gensym(name_.c_str())));
  ASSERT_NE(shader, nullptr);
  owned_.push_back(shader);
  ASSERT_EQ((t_zel_err)(t_ptr_int)object_method(shader, gensym("readbuffer"), kShownShader), KERR_NONE);
  auto *slab = static_cast<t_object *>(rvx_object_new(gensym("rvx_gl_slab"), gensym(name_.c_str())));
  ASSERT_NE(slab, nullptr);
  owned_.push_back(slab);
  for (t_object *x : {shader, slab}) {
    // A new console per turn, so the lines posted for the shader do not count for the slab.
    zel::test::TestConsole console;
    rvx_ob3d_get_vek_shader(x);
    const std::vector<std::string> want = {"get_shader: error getting shader"};
    EXPECT_EQ(vek::test::texts(console), want) << object_classname(x)->s_name;
  }
}

}  // namespace
