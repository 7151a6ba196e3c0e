// The class "rvx_gl_info": set-up on a named context, its attributes,
// "glget" and the renderer report.
#define GL_GLEXT_PROTOTYPES 1
#include <GL/gl.h>

#include "tests/engine/core/gl_testing.h"

namespace {

using vek::test::call;

// Each test gets a window whose name, "glinfo_window", doubles as the context name that info
// objects are set up on.
class GlInfo : public testing::Test {
 protected:
  void SetUp() override {
    vek::test::startGl();
    window_ = static_cast<t_object *>(rvx_object_new(gensym("rvx_window"), gensym("glinfo_window"), 0L));
    ASSERT_NE(window_, nullptr);
    ASSERT_EQ(call(window_, "make"), KERR_NONE);
  }
  void TearDown() override {
    // The context is detached before the window that owns it goes away.
    rvx_gl_set_context(nullptr);
    object_free(window_);
  }
  // The name need not be registered yet, since an unknown one is reported by "setup". The caller
  // frees the result.
  static t_object *newInfo(const char *context) {
    return static_cast<t_object *>(rvx_object_new(gensym("rvx_gl_info"), gensym(context)));
  }
  t_object *window_ = nullptr;
};

TEST_F(GlInfo, SetupOnAnUnregisteredNameAnswersEror) {
  t_object *info = newInfo("glinfo_nothing_there");
  EXPECT_EQ(call(info, "setup"), kVekEror);
  EXPECT_EQ(object_attr_getlong(info, gensym("texture_max_size")), 0);
  EXPECT_EQ(object_attr_getsym(info, gensym("vendor")), gensym(""));
  object_free(info);
}

TEST_F(GlInfo, AfterSetupTheAttributesReadTheSupportFieldsAndStrings) {
  t_object *info = newInfo("glinfo_window");
  ASSERT_EQ(call(info, "setup"), KERR_NONE);
  // The driver is asked directly for the reference value, which works because a context is current
  // after "setup".
  GLint maxTexture = 0;
  glGetIntegerv(GL_MAX_TEXTURE_SIZE, &maxTexture);
  EXPECT_EQ(object_attr_getlong(info, gensym("texture_max_size")), maxTexture);
  EXPECT_GE(object_attr_getlong(info, gensym("version_major")), 3);
  // gensym gives one pointer per text, so comparing symbols compares the strings.
  EXPECT_EQ(object_attr_getsym(info, gensym("vendor")),
            gensym(reinterpret_cast<const char *>(glGetString(GL_VENDOR))));
  EXPECT_EQ(object_attr_getsym(info, gensym("glu_version")), gensym(""));
  long count = 0;
  // Counts the support fields that can also be read as attributes. A field without an attribute is
  // passed over, so 72 has to be updated whenever an attribute for a field is added or removed.
  for (long i = 0; i < vek::supportFieldCount(); ++i)
    if (object_attr_get(info, gensym(vek::supportFieldName(i)))) ++count;
  EXPECT_EQ(count, 72);
  EXPECT_EQ(call(info, "disable"), KERR_NONE);
  object_free(info);
}

TEST_F(GlInfo, GlgetAnswersAnAtomArrayForListedEnumsOnly) {
  t_object *info = newInfo("glinfo_window");
  ASSERT_EQ(call(info, "setup"), KERR_NONE);
  t_atom arg, rv;
  atom_setlong(&arg, GL_MAX_VIEWPORT_DIMS);
  // The result starts as a long, so finding an object in it afterwards proves that the call wrote
  // it.
  atom_setlong(&rv, 0);
  ASSERT_EQ(object_method_typed(info, gensym("glget"), 1, &arg, &rv), KERR_NONE);
  ASSERT_EQ(atom_gettype(&rv), atomtype_obj);
  auto *array = static_cast<t_atomarray *>(atom_getobj(&rv));
  long n = 0;
  t_atom *values = nullptr;
  // values points into the array, so it is read before the array is freed below. Two atoms are
  // expected because this enum has a width and a height.
  atomarray_getatoms(array, &n, &values);
  ASSERT_EQ(n, 2);
  GLint dims[2] = {};
  glGetIntegerv(GL_MAX_VIEWPORT_DIMS, dims);
  EXPECT_EQ(atom_getlong(&values[0]), dims[0]);
  EXPECT_EQ(atom_getlong(&values[1]), dims[1]);
  object_free(array);

  // An enum that isn't listed still returns KERR_NONE. The only sign is that the result holds no
  // object, so callers must check the atom's type and not just the error code.
  atom_setlong(&arg, GL_VENDOR);
  t_atom none;
  atom_setlong(&none, 0);
  ASSERT_EQ(object_method_typed(info, gensym("glget"), 1, &arg, &none), KERR_NONE);
  EXPECT_NE(atom_gettype(&none), atomtype_obj);
  object_free(info);
}

TEST_F(GlInfo, TheRendererReportIsKeyedByTheRendererText) {
  t_object *info = newInfo("glinfo_window");
  t_dictionary *d = dictionary_new();
  object_method(info, gensym("query_renderers"), d);
  // glGetString needs a current context, and this test never runs "setup" on the info object, so
  // the window's context is made current by hand.
  ASSERT_EQ(call(window_, "make_current"), KERR_NONE);
  t_symbol *renderer = gensym(reinterpret_cast<const char *>(glGetString(GL_RENDERER)));
  // This and the dictionaries fetched below belong to their parents; freeing d at the end releases
  // them all.
  t_dictionary *entry = nullptr;
  ASSERT_EQ(dictionary_getdictionary(d, renderer, reinterpret_cast<t_object **>(&entry)), KERR_NONE);
  EXPECT_EQ(dictionary_getentrycount(d), 1);
  for (const char *key : {"Vendor Name", "Version", "GLSL Version", "Renderer Properties", "OpenGL Limits"}) {
    SCOPED_TRACE(key);
    EXPECT_EQ(dictionary_hasentry(entry, gensym(key)), 1);
  }
  t_dictionary *props = nullptr, *limits = nullptr;
  dictionary_getdictionary(entry, gensym("Renderer Properties"), reinterpret_cast<t_object **>(&props));
  // Starting at -1 keeps an unwritten value from passing as the expected 0.
  t_atom_long accelerated = -1;
  ASSERT_EQ(dictionary_getlong(props, gensym("Accelerated"), &accelerated), KERR_NONE);
  EXPECT_EQ(accelerated, 0);  // llvmpipe
  dictionary_getdictionary(entry, gensym("OpenGL Limits"), reinterpret_cast<t_object **>(&limits));
  for (const char *key : {"Points and Lines", "Textures", "Shaders", "Extensions"}) {
    SCOPED_TRACE(key);
    EXPECT_EQ(dictionary_hasentry(limits, gensym(key)), 1);
  }
  t_dictionary *textures = nullptr;
  dictionary_getdictionary(limits, gensym("Textures"), reinterpret_cast<t_object **>(&textures));
  EXPECT_EQ(dictionary_hasentry(textures, gensym("MAX_TEXTURE_SIZE")), 1);
  object_free(d);
  object_free(info);
}

}  // namespace
