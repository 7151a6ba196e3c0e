// The 3D-object class set-up and its record: which attributes and methods
// each flag leaves out or adds, how they are presented, the defaults and
// the generic stored accessors.
#include <set>
#include <string>
#include <vector>

#include "tests/engine/core/ob3d_testing.h"

namespace {

using vek::test::attrAttr;
using vek::test::hasAttr;
using vek::test::hasMethod;
using vek::test::newThing;
using vek::test::rec;
using vek::test::setText;
using vek::test::valueOf;

// Brings GL up before each test through startGl. A typical test builds an object with newThing for
// one flag word, reads it through the attribute helpers or straight from its record with rec, and
// frees it itself, as the fixture holds no objects.
class Ob3dSetup : public testing::Test {
 protected:
  void SetUp() override { vek::test::startGl(); }
};

// One row of the flag table: a flag word and the names an object of that class must lack or have.
// An empty list checks nothing; it does not claim that there are no such names.
struct FlagCase {
  long flags;
  std::vector<const char *> absent;
  std::vector<const char *> present;
  std::vector<const char *> methods_absent;
  std::vector<const char *> methods_present;
};

// Makes one class per flag word, so a row shows what that flag does compared with the first row,
// whose word is 0. Many rows also name a neighbouring group under present: OB3D_SKIP_BLEND must
// drop "blend" yet keep "depth_enable", which catches a flag wired to too many attributes. Rows
// with nothing absent, such as OB3D_NOT_AUTODRAWN, show that the flag leaves the named attributes
// in place.
TEST_F(Ob3dSetup, EachFlagLeavesOutOrAddsItsGroup) {
  const FlagCase cases[] = {
      {0,
       {"camera", "light_position", "rotate_order"},
       {"drawto", "quat", "poly_mode", "blend", "texture", "capture", "matrixoutput", "automatic", "depth_clear",
        "antialias", "fog_density", "shininess", "gl_color", "shader", "bounds", "animmode", "filterclass"},
       {},
       {"draw", "drawraw", "drawimmediate", "import_material", "rvx_gl_texture", "get_shader", "calcbounds",
        "anim_move", "anim_resettointernal", "world_to_screen", "release_implicit", "getpatcher"}},
      {OB3D_SKIP_ROTATE_SCALE,
       {"quat", "rotate", "rotatexyz", "scale", "viewalign", "transform_reset"},
       {"position", "anchor"},
       {},
       {}},
      {OB3D_SKIP_POLY, {"poly_mode", "cull_face", "point_size", "point_mode", "line_width"}, {"gl_color"}, {}, {}},
      {OB3D_SKIP_BLEND, {"blend_mode", "blend_enable", "blend"}, {"depth_enable"}, {}, {}},
      {OB3D_SKIP_TEXTURE,
       {"capture", "tex_map", "tex_plane_s", "tex_plane_t", "texrotate", "texzoom", "texanchor", "texture"},
       {},
       {"rvx_gl_texture"},
       {}},
      {OB3D_SKIP_MATRIXOUTPUT, {"matrixoutput"}, {"automatic"}, {}, {}},
      {OB3D_SKIP_AUTOMATIC, {"automatic"}, {"matrixoutput"}, {}, {}},
      {OB3D_SKIP_DEPTH, {"depth_enable", "depth_write", "depth_clear"}, {"blend"}, {}, {}},
      {OB3D_SKIP_ANTIALIAS, {"antialias"}, {"fog"}, {}, {}},
      {OB3D_SKIP_FOG, {"fog", "fog_params", "fog_color", "fog_range", "fog_density"}, {"antialias"}, {}, {}},
      {OB3D_SKIP_LIGHTING,
       {"two_sided", "lighting_enable", "shadow_caster", "auto_material", "shininess", "mat_ambient", "mat_diffuse",
        "mat_specular", "mat_emission", "matfile"},
       {"fog"},
       {"import_material", "export_material"},
       {}},
      {OB3D_ADD_LIGHTS,
       {},
       {"light_global_ambient", "light_ambient", "light_diffuse", "light_specular", "light_position"},
       {},
       {}},
      {OB3D_ADD_CAMERA, {}, {"camera", "lookat", "up", "lens_angle", "near_clip", "far_clip", "ortho"}, {}, {}},
      {OB3D_RENDERER,
       {"drawto", "layer", "animmode", "filterclass"},
       {"rotate_order", "anim", "depth_clear"},
       {"anim_move", "anim_turn", "anim_grow", "anim_reset", "update_node", "anim_resettointernal"},
       {"draw"}},
      {OB3D_SKIP_COLOR, {"gl_color", "color", "aux_color", "smooth_shading"}, {"poly_mode"}, {}, {}},
      {OB3D_SKIP_TEXTURE_METHOD, {}, {"texture", "capture"}, {"rvx_gl_texture"}, {}},
      {OB3D_SKIP_SHADER,
       {"shader", "material"},
       {"texture"},
       {"get_vek_shader", "get_shader", "edclose", "edsave"},
       {}},
      {OB3D_SKIP_BOUNDS, {"boundcalc", "bounds", "aabb", "drawbounds"}, {}, {"calcbounds"}, {}},
      {OB3D_NOT_AUTODRAWN, {}, {"automatic", "drawto"}, {}, {}},
      {OB3D_ENV_MAP_DEFAULT, {}, {"texture"}, {}, {}},
  };
  for (const FlagCase &c : cases) {
    SCOPED_TRACE("flags 0x" + std::to_string(c.flags));
    vek::test::Ob3dThing *x = newThing(c.flags);
    // A failed creation ends the whole test, because the checks below would query a null object.
    // Those checks are EXPECTs, so one run reports each wrong name of a row.
    ASSERT_NE(x, nullptr);
    for (const char *a : c.absent) EXPECT_FALSE(hasAttr(x, a)) << a;
    for (const char *a : c.present) EXPECT_TRUE(hasAttr(x, a)) << a;
    for (const char *m : c.methods_absent) EXPECT_FALSE(hasMethod(x, m)) << m;
    for (const char *m : c.methods_present) EXPECT_TRUE(hasMethod(x, m)) << m;
    // Every class has the always-present ones.
    for (const char *a : {"enable", "dest_dim", "position", "anchor", "axes", "name", "override", "implicit_context",
                          "apply_transform", "scalefactor", "inherit_all"})
      EXPECT_TRUE(hasAttr(x, a)) << a;
    object_free(x);
  }
}

// The two flags combine: OB3D_SKIP_TEXTURE alone removes "texture" and "rvx_gl_texture", as its
// row in the flag table shows, while adding OB3D_NODE brings these two back. The others checked
// here, "capture" and "tex_map", stay out.
TEST_F(Ob3dSetup, SkipTextureWithNodeKeepsTextureAndItsMethodButNoCapture) {
  vek::test::Ob3dThing *x = newThing(OB3D_SKIP_TEXTURE | OB3D_NODE);
  EXPECT_TRUE(hasAttr(x, "texture"));
  EXPECT_TRUE(hasMethod(x, "rvx_gl_texture"));
  EXPECT_FALSE(hasAttr(x, "capture"));
  EXPECT_FALSE(hasAttr(x, "tex_map"));
  object_free(x);
}

// Hiding differs from skipping: the attributes still exist and are marked. attrAttr gives "none"
// for a name it cannot find, so comparing with "1" also proves that the attribute is there.
TEST_F(Ob3dSetup, HideTransformMakesTheTransformPartsObsoleteAndInvisible) {
  vek::test::Ob3dThing *x = newThing(OB3D_HIDE_TRANSFORM);
  for (const char *a : {"animmode", "anim", "filterclass", "position", "anchor", "axes"}) {
    EXPECT_EQ(attrAttr(x, a, "obsolete"), "1") << a;
    EXPECT_EQ(attrAttr(x, a, "invisible"), "1") << a;
  }
  // The marks on methods sit on the class's method objects rather than on the instance, so the
  // class is looked up by the name ob3dClass builds from the same flag word.
  auto *c = static_cast<t_class *>(rvx_class_findbyname(gensym(vek::test::ob3dClass(OB3D_HIDE_TRANSFORM).c_str())));
  for (const char *name : {"anim_move", "anim_turn", "anim_grow", "anim_reset", "update_node"}) {
    t_object *mo = class_getmethod_object(c, gensym(name));
    ASSERT_NE(mo, nullptr) << name;
    EXPECT_EQ(object_attr_getlong(mo, gensym("obsolete")), 1) << name;
    EXPECT_EQ(object_attr_getlong(mo, gensym("invisible")), 1) << name;
  }
  vek::test::Ob3dThing *plain = newThing(0);
  EXPECT_EQ(attrAttr(plain, "position", "obsolete"), "none");
  object_free(plain);
  object_free(x);
}

// Checks the real renderer class, then compares it with a test class made with OB3D_RENDERER. The
// two differ in "depth_clear", which the render object lacks, and in waiting for a context, which
// the render object does not do, so neither follows from the renderer flag alone.
TEST_F(Ob3dSetup, TheRenderObjectIsARendererWithCameraAndLights) {
  auto *render = static_cast<t_object *>(rvx_object_new(gensym("rvx_gl_render"), gensym("ob3dsetup_render")));
  ASSERT_NE(render, nullptr);
  ASSERT_NE(rec(render), nullptr);
  EXPECT_FALSE(hasAttr(render, "drawto"));
  EXPECT_TRUE(hasAttr(render, "rotate_order"));
  EXPECT_TRUE(hasAttr(render, "anim"));
  // Present but hidden: hasAttr finds "anim" while the user-level query answers 0, so both checks
  // are needed to tell hidden from absent.
  EXPECT_EQ(object_attr_usercanget(render, gensym("anim")), 0);
  EXPECT_FALSE(hasAttr(render, "depth_clear"));
  for (const char *a : {"camera", "lookat", "up", "lens_angle", "near_clip", "far_clip", "ortho",
                        "light_global_ambient", "light_ambient", "light_diffuse", "light_specular", "light_position"})
    EXPECT_TRUE(hasAttr(render, a)) << a;
  EXPECT_EQ(valueOf(render, "camera"), "0 0 2");
  EXPECT_EQ(valueOf(render, "lens_angle"), "45");
  EXPECT_EQ(valueOf(render, "light_position"), "1 1 1 0");
  // An empty context name never puts the render object on the waiting list.
  EXPECT_EQ(valueOf(render, "implicit_context"), "0");
  EXPECT_FALSE(vek::ob3d::isWaiting(render));
  // Its own erase colour and methods are still there.
  EXPECT_TRUE(hasAttr(render, "erase_color"));
  object_free(render);
  // A renderer class of another name keeps "depth_clear", and waits.
  vek::test::Ob3dThing *r = newThing(OB3D_RENDERER);
  EXPECT_TRUE(hasAttr(r, "depth_clear"));
  EXPECT_TRUE(vek::ob3d::isWaiting(&r->ob));
  object_free(r);
}

// The marks concern presentation, so a set and a get must still reach the record. The three flag
// words cover a plain object, a renderer and a node without the texture group, as these attributes
// must be there on each.
TEST_F(Ob3dSetup, DestDimAndTheInheritFlagsAreObsoleteButStillStored) {
  for (long flags : {0L, (long)OB3D_RENDERER, (long)(OB3D_SKIP_TEXTURE | OB3D_NODE)}) {
    vek::test::Ob3dThing *x = newThing(flags);
    for (const char *a : {"dest_dim", "inherit_poly", "inherit_depth", "inherit_fog", "inherit_color",
                          "inherit_texture", "inherit_material", "inherit_transform", "inherit_all"}) {
      EXPECT_EQ(attrAttr(x, a, "obsolete"), "1") << a;
      EXPECT_EQ(attrAttr(x, a, "invisible"), "1") << a;
    }
    EXPECT_EQ(valueOf(x, "dest_dim"), "1 1");
    ASSERT_EQ(setText(x, "dest_dim", "640 480"), KERR_NONE);
    EXPECT_EQ(valueOf(x, "dest_dim"), "640 480");
    EXPECT_EQ(rec(x)->dest_dim[0], 640);
    ASSERT_EQ(setText(x, "inherit_fog", "1"), KERR_NONE);
    EXPECT_EQ(valueOf(x, "inherit_fog"), "1");
    // inherit_fog lands in slot 2 of the inherit array. Slot 3 must stay 0, which would catch a
    // setter that writes over more than its own flag.
    EXPECT_EQ(rec(x)->inherit[2], 1);
    EXPECT_EQ(rec(x)->inherit[3], 0);
    object_free(x);
  }
}

// "none" in the table means that attrAttr found no such entry. One class with camera and lights
// added serves the whole table; "rotate_order" exists on renderers, so it gets an object of its
// own at the end.
TEST_F(Ob3dSetup, LabelsCategoriesStylesAndEnumerationsAreTheTables) {
  vek::test::Ob3dThing *x = newThing(OB3D_ADD_CAMERA | OB3D_ADD_LIGHTS);
  struct Case {
    const char *attr, *label, *category, *style, *enumvals, *basic;
  };
  const Case cases[] = {
      {"drawto", "Drawto", "OB3D", "none", "none", "1"},
      {"animmode", "Anim Mode", "OB3D", "enum", "local|parent|world", "none"},
      {"camera", "Camera", "none", "none", "none", "1"},
      {"lens_angle", "Lens Angle", "none", "none", "none", "none"},
      {"ortho", "Ortho", "OB3D", "enumindex",
       "Off (Perspective)|Orthographic (Lens Angle)|Orthographic (No Lens Angle)", "none"},
      {"enable", "Enable", "OB3D", "onoff", "none", "1"},
      {"gl_color", "Color", "OB3D", "rgba", "none", "1"},
      {"color", "none", "none", "none", "none", "none"},
      {"cull_face", "Cull Face", "OB3D", "enumindex", "Off|Back|Front|2Pass", "none"},
      {"point_mode", "Point Drawing Mode", "OB3D", "enum", "square|circle|square_depth|circle_depth|user_shader",
       "none"},
      {"blend", "Blend", "OB3D", "enum", "add|multiply|screen|exclusion|colorblend|alphablend|coloradd|alphaadd", "1"},
      {"light_diffuse", "Light Diffuse", "none", "rgba", "none", "1"},
      {"light_position", "Light Position", "none", "none", "none", "1"},
      {"two_sided", "Two Sided Lighting", "OB3D", "onoff", "none", "none"},
      {"tex_map", "Tex Map", "OB3D", "enumindex", "Off|Object Plane|Sphere Map|Eye Plane", "none"},
      {"transform_reset", "Transform Reset", "OB3D", "enumindex",
       "Off|Orthographic (Aspect Preserve)|Orthographic (Normalize Both Axes)|Perspective (Aspect "
       "Preserve)|Perspective (Normalize Both Axes)",
       "none"},
      {"matrixoutput", "Matrix Output", "OB3D", "enumindex", "Off|On|On With Transform", "none"},
      {"aabb", "AABB", "OB3D", "none", "none", "none"},
      {"override", "none", "none", "none", "none", "none"},
      {"apply_transform", "Apply Transform", "none", "none", "none", "none"},
      {"scalefactor", "none", "none", "none", "none", "none"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.attr);
    EXPECT_EQ(attrAttr(x, c.attr, "label"), c.label);
    EXPECT_EQ(attrAttr(x, c.attr, "category"), c.category);
    EXPECT_EQ(attrAttr(x, c.attr, "style"), c.style);
    EXPECT_EQ(attrAttr(x, c.attr, "enumvals"), c.enumvals);
    EXPECT_EQ(attrAttr(x, c.attr, "basic"), c.basic);
  }
  // "color" is a second view of the "gl_color" array. It has no label or style and is invisible,
  // which leaves "gl_color" as the one presented.
  EXPECT_EQ(attrAttr(x, "color", "invisible"), "1");
  object_free(x);
  vek::test::Ob3dThing *r = newThing(OB3D_RENDERER);
  EXPECT_EQ(attrAttr(r, "rotate_order", "enumvals"), "auto|xyz|xzy|yxz|yzx|zxy|zyx");
  EXPECT_EQ(attrAttr(r, "rotate_order", "category"), "none");
  object_free(r);
}

// Separates two paths to an attribute. The user path is refused for the hidden names, while
// object_attr_setvalueof, which setText uses, still stores a value for "override".
TEST_F(Ob3dSetup, HiddenAttributesAreHiddenAndReadOnlyOnesRefuseAPatcher) {
  vek::test::Ob3dThing *x = newThing(0);
  for (const char *a : {"override", "implicit_context", "apply_transform", "aabb", "scalefactor"}) {
    EXPECT_EQ(object_attr_usercanget(x, gensym(a)), 0) << a;
    EXPECT_EQ(object_attr_usercanset(x, gensym(a)), 0) << a;
  }
  EXPECT_EQ(object_attr_usercanget(x, gensym("layer")), 1);
  t_atom two;
  atom_setfloat(&two, 2);
  // The refusal must also leave no trace: 2 is offered, the call returns an error and the value
  // read back is still the default 1.
  EXPECT_NE(rvx_attr_user_setvalueof(x, gensym("scalefactor"), 1, &two), KERR_NONE);
  EXPECT_EQ(valueOf(x, "scalefactor"), "1");
  // Code still sets a hidden stored one.
  ASSERT_EQ(setText(x, "override", "5"), KERR_NONE);
  EXPECT_EQ(rec(x)->override_mask, 5);
  object_free(x);
}

// Compares the method table by order as well as by content. Names outside the expected list, such
// as the test class's own "ob3d_draw", are filtered out, so further methods do not break the test
// but a reordered or lost one does.
TEST_F(Ob3dSetup, MethodsComeInTheTablesOrderAndGroupedOnesAreMarked) {
  vek::test::Ob3dThing *x = newThing(0);
  auto *c = static_cast<t_class *>(rvx_class_findbyname(gensym(vek::test::ob3dClass(0).c_str())));
  ASSERT_NE(c, nullptr);
  std::vector<std::string> order;
  for (t_atom_long i = 0; i < c->method_count; ++i)
    if (c->methods && c->methods[i].selector) order.push_back(c->methods[i].selector->s_name);
  const std::vector<std::string> expected = {
      "this_is_the_rvx_class3d", "ob3d_get_offset", "ob3d_get", "ob3d_attach", "ob3d_chunk_notify", "draw", "drawraw",
      "drawimmediate", "import_material", "export_material", "rvx_gl_texture", "do_ob3d_ui", "render_ptr",
      "get_render_ptr", "get_state", "get_vek_shader", "get_shader", "edclose", "edsave", "get_chunk", "getpatcher",
      "release_implicit", "calcbounds", "anim_move", "anim_turn", "anim_grow", "anim_reset", "update_node",
      "anim_resettointernal", "world_to_screen", "screen_to_world"};
  std::vector<std::string> seen;
  // Keeps the first appearance of a name. The test class adds its own "render_ptr" after the
  // set-up, and without the second find a repeated entry would make the lists differ.
  for (const std::string &s : order)
    if (std::find(expected.begin(), expected.end(), s) != expected.end() &&
        std::find(seen.begin(), seen.end(), s) == seen.end())
      seen.push_back(s);
  EXPECT_EQ(seen, expected);
  for (const char *g : {"draw", "drawraw", "drawimmediate", "import_material", "rvx_gl_texture", "get_shader",
                        "anim_move", "update_node"}) {
    t_object *mo = class_getmethod_object(c, gensym(g));
    ASSERT_NE(mo, nullptr) << g;
    EXPECT_EQ(object_attr_getlong(mo, gensym("groupreference")), 1) << g;
  }
  t_object *plain = class_getmethod_object(c, gensym("getpatcher"));
  if (plain) EXPECT_EQ(object_attr_getlong(plain, gensym("groupreference")), 0);
  object_free(x);
}

// Camera and lights are added so that their defaults can be read as attributes too. The table goes
// through valueOf; fields that have no attribute on this class are read from the record
// afterwards.
TEST_F(Ob3dSetup, ANewRecordHoldsEveryDefault) {
  vek::test::Ob3dThing *x = newThing(OB3D_ADD_CAMERA | OB3D_ADD_LIGHTS);
  struct Case {
    const char *attr, *value;
  };
  // Some defaults are tied together and must change together: fog_params "0.5 0.5 0.5 0 1 1 100"
  // is fog_color "0.5 0.5 0.5 0", fog_density "1" and fog_range "1 100" in a row, and "color"
  // repeats "gl_color".
  const Case cases[] = {
      {"enable", "1"}, {"dest_dim", "1 1"}, {"color", "0.5 0.5 0.5 1"}, {"gl_color", "0.5 0.5 0.5 1"},
      {"aux_color", "1 1 1 1"}, {"poly_mode", "0 0"}, {"cull_face", "0"}, {"point_size", "1"},
      {"point_mode", "circle"}, {"line_width", "1"}, {"blend_mode", "6 7"}, {"blend", "alphablend"},
      {"blend_enable", "0"}, {"smooth_shading", "0"}, {"lighting_enable", "0"}, {"shadow_caster", "1"},
      {"two_sided", "1"}, {"tex_map", "0"}, {"tex_plane_s", "1 0 0 0"}, {"tex_plane_t", "0 1 0 0"},
      {"texrotate", "0"}, {"texzoom", "0.5 0.5"}, {"texanchor", "0 0"}, {"auto_material", "1"},
      {"shininess", "10"}, {"mat_ambient", "0.5 0.5 0.5 1"}, {"mat_diffuse", "0.5 0.5 0.5 1"},
      {"mat_specular", "0.5 0.5 0.5 1"}, {"mat_emission", "0 0 0 1"}, {"depth_enable", "1"}, {"depth_write", "1"},
      {"axes", "0"}, {"ortho", "0"}, {"antialias", "0"}, {"fog", "0"}, {"fog_params", "0.5 0.5 0.5 0 1 1 100"},
      {"fog_color", "0.5 0.5 0.5 0"}, {"fog_density", "1"}, {"fog_range", "1 100"}, {"camera", "0 0 2"},
      {"lookat", "0 0 0"}, {"up", "0 1 0"}, {"lens_angle", "45"}, {"near_clip", "0.1"}, {"far_clip", "100"},
      {"light_global_ambient", "0 0 0 1"}, {"light_ambient", "0 0 0 1"}, {"light_diffuse", "1 1 1 1"},
      {"light_specular", "1 1 1 1"}, {"light_position", "1 1 1 0"}, {"viewalign", "0"}, {"matrixoutput", "0"},
      {"automatic", "1"}, {"shader", ""}, {"material", ""}, {"inherit_all", "0"}, {"capture", ""},
      {"texture", ""}, {"layer", "0"}, {"depth_clear", "0"}, {"transform_reset", "0"}, {"boundcalc", "0"},
      {"bounds", "-1 -1 -1 1 1 1"}, {"aabb", "0 0 0 0 0 0"}, {"drawbounds", "0"}, {"drawto", ""},
      {"animmode", "parent"}, {"apply_transform", "1"}, {"override", "0"}, {"implicit_context", "1"},
      {"matfile", ""}, {"filterclass", "default"}, {"scalefactor", "1"}, {"position", "0 0 0"}};
  for (const Case &c : cases) EXPECT_EQ(valueOf(x, c.attr), c.value) << c.attr;
  t_rvx_ob3d *r = rec(x);
  ASSERT_NE(r, nullptr);
  EXPECT_EQ(r->owner, &x->ob);
  // This class is no renderer and so has no "rotate_order" attribute, but the record holds the
  // default all the same. Symbols are interned by gensym, so comparing pointers compares names.
  EXPECT_EQ(r->rotate_order, gensym("auto"));
  EXPECT_EQ(r->shader_source, 1);
  // Samples of an identity matrix: in a flat 4 by 4 array the diagonal is at 0, 5, 10 and 15, so
  // those hold 1 and index 1 holds 0.
  EXPECT_EQ(r->model_matrix[0], 1);
  EXPECT_EQ(r->model_matrix[15], 1);
  EXPECT_EQ(r->model_matrix[1], 0);
  EXPECT_EQ(r->saved_projection[5], 1);
  EXPECT_EQ(r->has_ui, 0);
  // An object made without a name gets a generated one, and the registry must lead from that name
  // back to the same object.
  EXPECT_NE(r->name, gensym(""));
  EXPECT_EQ(rvx_object_findregistered(r->name), x);
  object_free(x);
}

// Reads the raw atoms because valueOf could not tell the cases apart: one empty symbol and no
// atoms at all both print as empty text.
TEST_F(Ob3dSetup, DrawtoOfAnObjectWithoutAContextIsOneEmptyName) {
  vek::test::Ob3dThing *x = newThing(0);
  long n = 0;
  t_atom *a = nullptr;
  ASSERT_EQ(object_attr_getvalueof(x, gensym("drawto"), &n, &a), KERR_NONE);
  ASSERT_EQ(n, 1);
  EXPECT_EQ(atom_getsym(a), gensym(""));
  sysmem_freeptr(a);
  object_free(x);
}

TEST_F(Ob3dSetup, ArraysWithoutACountAreClearedPastWhatWasGiven) {
  vek::test::Ob3dThing *x = newThing(0);
  ASSERT_EQ(setText(x, "aux_color", "0.25 0.5 0.75"), KERR_NONE);
  EXPECT_EQ(valueOf(x, "aux_color"), "0.25 0.5 0.75 0");
  ASSERT_EQ(setText(x, "bounds", "1 2 3 4 5 6 7 8"), KERR_NONE);
  EXPECT_EQ(valueOf(x, "bounds"), "1 2 3 4 5 6");
  object_free(x);
}

// texture keeps a count beside its array of 32 symbols. Of the forty names t0 to t39, t0 to t31
// are stored and the count is cut to 32. A count left at 40 would send readers past the array's
// end.
TEST_F(Ob3dSetup, ACountAboveTheArraysSizeStoresTheSize) {
  vek::test::Ob3dThing *x = newThing(0);
  std::string forty;
  for (int i = 0; i < 40; ++i) forty += "t" + std::to_string(i) + " ";
  ASSERT_EQ(setText(x, "texture", forty.c_str()), KERR_NONE);
  EXPECT_EQ(rec(x)->texture_count, 32);
  long n = 0;
  t_atom *a = nullptr;
  ASSERT_EQ(object_attr_getvalueof(x, gensym("texture"), &n, &a), KERR_NONE);
  EXPECT_EQ(n, 32);
  EXPECT_EQ(atom_getsym(a + 31), gensym("t31"));
  sysmem_freeptr(a);
  // A caller's own array gets at most its count.
  t_atom two[2];
  // n is both input and output: it goes in as the room in the caller's array and comes back as the
  // number written. This array is on the stack, so it must not be freed.
  n = 2;
  t_atom *mine = two;
  ASSERT_EQ(object_attr_getvalueof(x, gensym("texture"), &n, &mine), KERR_NONE);
  EXPECT_EQ(n, 2);
  EXPECT_EQ(atom_getsym(two + 1), gensym("t1"));
  EXPECT_EQ(ob3d_texture_count(rec(x)), 32);
  object_free(x);
}

// Values are clipped to the range 0 to 255 and the set still succeeds: 300 is stored as 255 and -4
// as 0. 42.5 passes unchanged, so the value is not rounded to a whole number.
TEST_F(Ob3dSetup, ShininessIsClippedOnSetting) {
  vek::test::Ob3dThing *x = newThing(0);
  const std::pair<const char *, const char *> cases[] = {{"300", "255"}, {"-4", "0"}, {"42.5", "42.5"}};
  for (const auto &c : cases) {
    ASSERT_EQ(setText(x, "shininess", c.first), KERR_NONE);
    EXPECT_EQ(valueOf(x, "shininess"), c.second) << c.first;
  }
  object_free(x);
}

TEST_F(Ob3dSetup, StoredSettersWriteTheRecordAndViewsShareIt) {
  vek::test::Ob3dThing *x = newThing(0);
  ASSERT_EQ(setText(x, "gl_color", "1 0 0 1"), KERR_NONE);
  EXPECT_EQ(valueOf(x, "color"), "1 0 0 1");
  EXPECT_EQ(rec(x)->color[0], 1.f);
  ASSERT_EQ(setText(x, "fog_color", "0.1 0.2 0.3 0.4"), KERR_NONE);
  ASSERT_EQ(setText(x, "fog_range", "2 50"), KERR_NONE);
  ASSERT_EQ(setText(x, "fog_density", "0.75"), KERR_NONE);
  // Seven values from three separate sets, in the order colour (4), density (1) and range (2).
  EXPECT_EQ(valueOf(x, "fog_params"), "0.1 0.2 0.3 0.4 0.75 2 50");
  ASSERT_EQ(setText(x, "filterclass", "mine"), KERR_NONE);
  EXPECT_EQ(valueOf(x, "filterclass"), "mine");
  t_atom none;
  atom_setsym(&none, gensym(""));
  // The empty symbol is passed as a hand-made atom, and setting it brings back "default" rather
  // than storing an empty name.
  object_attr_setvalueof(x, gensym("filterclass"), 1, &none);
  EXPECT_EQ(valueOf(x, "filterclass"), "default");
  ASSERT_EQ(setText(x, "point_mode", "square"), KERR_NONE);
  EXPECT_EQ(rec(x)->point_mode, gensym("square"));
  object_free(x);
}

// A class with the same attribute but no class record.
struct Plain {
  t_object ob;
  void *slot;
};

// x is here to lend its attribute objects: they are passed together with p, so the attribute is
// valid and the object is what fails. Two codes are kept apart: kVekEror for an object without a
// class record, kVekInvp for a null object or attribute.
TEST_F(Ob3dSetup, AnObjectWithoutAClassRecordAnswersErorToEveryGenericAccessor) {
  static void *plainClass = nullptr;
  if (!plainClass) {
    plainClass = rvx_class_new(gensym("ob3dtest_plain"), nullptr, nullptr, sizeof(Plain), 0L);
    rvx_class_register(plainClass);
  }
  auto *p = static_cast<t_object *>(rvx_object_alloc(plainClass));
  vek::test::Ob3dThing *x = newThing(0);
  t_object *single = object_attr_get(x, gensym("layer"));
  t_object *array = object_attr_get(x, gensym("aux_color"));
  ASSERT_NE(single, nullptr);
  ASSERT_NE(array, nullptr);
  long n = 0;
  t_atom *a = nullptr;
  t_atom v;
  atom_setlong(&v, 1);
  EXPECT_EQ(vek::ob3d::offsetGet(p, single, &n, &a), kVekEror);
  EXPECT_EQ(vek::ob3d::offsetSet(p, single, 1, &v), kVekEror);
  EXPECT_EQ(vek::ob3d::arrayGet(p, array, &n, &a), kVekEror);
  EXPECT_EQ(vek::ob3d::arraySet(p, array, 1, &v), kVekEror);
  EXPECT_EQ(vek::ob3d::offsetGet(nullptr, single, &n, &a), kVekInvp);
  EXPECT_EQ(vek::ob3d::arraySet(&x->ob, nullptr, 1, &v), kVekInvp);
  EXPECT_EQ(rvx_ob3d_get(p), nullptr);
  EXPECT_EQ(rvx_ob3d_get_ob3d(p), nullptr);
  EXPECT_EQ(rvx_ob3d_get_offset(p), 0);
  object_free(x);
  object_free(p);
}

// rvx_ob3d_set returns kVekEror even when it has bound the record, so the result does not tell
// success from failure. What it did shows in the object's slot and in the record, whose owner and
// class_record it fills in.
TEST_F(Ob3dSetup, GetFindsTheRecordThroughItsOffsetAndSetBindsOneAnsweringEror) {
  vek::test::Ob3dThing *x = newThing(0);
  EXPECT_EQ(rvx_ob3d_get_offset(&x->ob), (long)offsetof(vek::test::Ob3dThing, ob3d));
  EXPECT_EQ(rvx_ob3d_get(&x->ob), x->ob3d);
  EXPECT_EQ(rvx_ob3d_get_ob3d(&x->ob), x->ob3d);
  t_rvx_ob3d *mine = x->ob3d;
  t_rvx_ob3d other{};
  EXPECT_EQ(rvx_ob3d_set(&x->ob, &other), kVekEror);
  EXPECT_EQ(x->ob3d, &other);
  EXPECT_EQ(other.owner, &x->ob);
  EXPECT_NE(other.class_record, nullptr);
  EXPECT_EQ(other.class_record->flags, 0);
  // The original record goes back before the object is freed; otherwise object_free would work on
  // other, which lives on the stack, and the original would be left behind.
  EXPECT_EQ(rvx_ob3d_set(&x->ob, mine), kVekEror);
  EXPECT_EQ(rvx_ob3d_get(&x->ob), mine);
  object_free(x);
}

// Passes a null record first: getters answer null or 0 and setters return quietly. The second part
// then uses a real record.
TEST_F(Ob3dSetup, TheRecordAccessorsAreNullSafe) {
  long w = 7, h = 7;
  EXPECT_EQ(ob3d_zelob_get(nullptr), nullptr);
  EXPECT_EQ(ob3d_rvxob_get(nullptr), nullptr);
  EXPECT_EQ(ob3d_patcher_get(nullptr), nullptr);
  EXPECT_EQ(ob3d_auto_get(nullptr), 0);
  EXPECT_EQ(ob3d_enable_get(nullptr), 0);
  EXPECT_EQ(ob3d_ui_get(nullptr), 0);
  EXPECT_EQ(ob3d_outlet_get(nullptr), nullptr);
  EXPECT_EQ(ob3d_dirty_get(nullptr), 0);
  ob3d_dirty_set(nullptr, 1);
  ob3d_dest_dim_get(nullptr, &w, nullptr);
  EXPECT_EQ(w, 0);
  ob3d_dest_dim_set(nullptr, 3, 4);
  EXPECT_EQ(ob3d_render_ptr_get(nullptr), nullptr);
  ob3d_render_ptr_set(nullptr, nullptr);
  vek::test::Ob3dThing *x = newThing(0);
  t_rvx_ob3d *r = rec(x);
  r->drawn_once = 1;
  // Marking the record dirty also clears drawn_once, which is set to 1 just before so that the
  // change can be seen.
  ob3d_dirty_set(r, 1);
  EXPECT_EQ(ob3d_dirty_get(r), 1);
  EXPECT_EQ(r->drawn_once, 0);
  ob3d_dest_dim_set(r, 64, 48);
  ob3d_dest_dim_get(r, nullptr, &h);
  EXPECT_EQ(h, 48);
  EXPECT_EQ(ob3d_rvxob_get(r), &x->ob);
  const float c[4] = {0.1f, 0.2f, 0.3f, 0.4f};
  ob3d_set_color(r, c);
  float back[4];
  ob3d_get_color(r, back);
  EXPECT_EQ(back[2], 0.3f);
  // Setting the colour reaches the material as well: mat_diffuse takes the same four values.
  EXPECT_EQ(valueOf(x, "mat_diffuse"), "0.1 0.2 0.3 0.4");
  object_free(x);
}

}  // namespace
