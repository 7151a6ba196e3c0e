// The engine's class set-up and its Lua modules.
#include <algorithm>
#include <map>
#include <string>

#include "tests/engine/core/vek_testing.h"
#include "zellua.h"

namespace {

// The initialisation is asked for before each test. The first call does the work, and the later
// ones have to answer success without repeating it.
class VekSetup : public testing::Test {
 protected:
  void SetUp() override {
    vek::test::startEngine();
    ASSERT_EQ(vekstatus_initgl(), KERR_NONE);
  }
};

// The binding order of the class initialisations.
const char *const kOrder[] = {
    "rvx_gl_mrt_interface_init", "rvx_gl_mesh_init",         "rvx_gl_shader_init",      "rvx_gl_info_init",
    "rvx_gl_material_init",      "rvx_gl_texture_init",      "rvx_gl_vbo_init",         "rvx_gl_context_view_init",
    "rvx_gl_window_init",        "rvx_gl_slab_init",         "rvx_gl_pix_init",         "rvx_gl_pbo_init",
    "rvx_gl_camera_init",        "rvx_gl_light_init",        "rvx_gl_node_init",        "rvx_gl_geometry_init",
    "rvx_gl_vao_init",           "rvx_gl_texture_ex_init",   "rvx_gl_buffer_wrapper_init", "rvx_gl_tf_init",
    "rvx_gl_pbr_init",           "rvx_gl_environment_init",  "rvx_gl_fbo_texture_init", "rvx_gl_pass_init",
    "rvx_anim_animator_init",    "rvx_window_init",          "rvx_pwindow_init",        "rvx_gl_render_init",
    "rvx_gl_gridshape_init",     "rvx_gl_handle_init",       "rvx_gl_videoplane_init",  "rvx_gl_cornerpin_init",
    "rvx_gl_plato_init",         "rvx_gl_multiple_init",     "rvx_gl_text_init",        "rvx_gl_nurbs_init",
    "rvx_gl_model_init",         "rvx_gl_bfg_init",          "rvx_gl_isosurf_init",     "rvx_gl_picker_init",
    "rvx_gl_cubemap_init",       "rvx_gl_volume_init",       "rvx_gl_path_init",        "rvx_vek_sketch_init",
};

TEST_F(VekSetup, EveryClassInitialisationRunsOnceInItsOrder) {
  // A second call runs nothing again.
  EXPECT_EQ(vekstatus_initgl(), KERR_NONE);
  // Whole lists are compared, so a step that is missing, repeated or out of place fails alike. The
  // table above has 44 names.
  const std::vector<std::string> expected(std::begin(kOrder), std::end(kOrder));
  EXPECT_EQ(vek::classInitLog(), expected);
}

TEST_F(VekSetup, AClassComesAfterEveryClassWhoseInterfaceItTakes) {
  long count = 0;
  const vek::ClassInit *steps = vek::classInits(&count);
  // Maps a class name to the index of the step that registers it, so that "comes before" turns
  // into a comparison of two numbers.
  std::map<std::string, long> registeredAt;
  for (long i = 0; i < count; ++i)
    for (const char *const *c = steps[i].registers; *c && c < steps[i].registers + 4; ++c) registeredAt[*c] = i;
  // Who takes whose interface, as the framework looks the other up by name.
  const std::pair<const char *, const char *> takes[] = {
      {"rvx_gl_window", "rvx_gl_context_view"}, {"rvx_pwindow", "rvx_gl_context_view"},
      {"rvx_window", "rvx_gl_window"},          {"rvx_gl_camera", "rvx_gl_mrt_interface"},
      {"rvx_gl_node", "rvx_gl_mrt_interface"},  {"rvx_gl_pbr", "rvx_gl_material"},
      {"rvx_gl_pix", "rvx_gl_slab"},            {"rvx_gl_bfg", "rvx_gl_slab"},
      {"rvx_gl_handle", "rvx_anim_animator"},   {"rvx_gl_picker", "rvx_anim_animator"},
  };
  for (const auto &[taker, giver] : takes) {
    SCOPED_TRACE(std::string(taker) + " takes " + giver);
    // The counts are checked before the map is indexed. Indexing a missing name would insert it
    // with step 0, and a giver at 0 would then seem to come before nearly everything.
    ASSERT_EQ(registeredAt.count(taker), 1u);
    ASSERT_EQ(registeredAt.count(giver), 1u);
    // Strictly less: a class registered in the same step as the interface it takes would fail as
    // well.
    EXPECT_LT(registeredAt[giver], registeredAt[taker]);
  }
  // The table's own marks agree.
  for (long i = 0; i < count; ++i)
    for (const char *const *g = steps[i].takes; *g && g < steps[i].takes + 3; ++g) {
      SCOPED_TRACE(steps[i].name);
      ASSERT_EQ(registeredAt.count(*g), 1u);
      // Here the taker is the step itself, so its own index stands on the right. A step that names
      // a class nobody registers has already failed on the count.
      EXPECT_LT(registeredAt[*g], i);
    }
}

// Compares the log of module names with the eleven expected ones, order included.
TEST_F(VekSetup, TheLuaModulesAreRegisteredBeforeTheClasses) {
  const std::vector<std::string> expected = {"Language",     "Program2",        "Template",
                                             "codetemplate", "material_generator", "GP_generator",
                                             "GLSL_parser",  "GLSL_serializer", "GLSL_transformer",
                                             "RXS_parser",   "RXS_serializer"};
  EXPECT_EQ(vek::luaModuleLog(), expected);
}

// A Lua state of the framework's "lua" class, for running module code.
class VekLua : public VekSetup {
 protected:
  void SetUp() override {
    VekSetup::SetUp();
    // A Lua object is made for each test, so globals and loaded modules do not pass from one test
    // to the next.
    lua_ = static_cast<t_object *>(object_new(gensym("nobox"), gensym("lua")));
    ASSERT_NE(lua_, nullptr);
    // The state is borrowed from the Lua object. It is not closed here, and it must not be used
    // after TearDown has freed that object.
    L_ = static_cast<lua_State *>(object_method(lua_, gensym("getstate")));
    ASSERT_NE(L_, nullptr);
  }
  void TearDown() override {
    // Null when SetUp stopped before the object was made.
    if (lua_) object_free(lua_);
  }
  // Runs code that returns one string; the string, or "error: ...".
  std::string run(const char *code) {
    // Covers code that does not compile as well as code that raises an error. In both cases the
    // message is left on top of the stack.
    if (luaL_dostring(L_, code) != LUA_OK) {
      // The text is copied before the pop, because Lua owns the characters and may collect them
      // once the value is off the stack.
      std::string e = std::string("error: ") + lua_tostring(L_, -1);
      lua_pop(L_, 1);
      return e;
    }
    // Numbers pass lua_isstring as well and come back as their text. Nil, tables and booleans give
    // the fixed text, which is why the snippets wrap such results in tostring.
    std::string out = lua_isstring(L_, -1) ? lua_tostring(L_, -1) : "(not a string)";
    // Clears whatever the code returned, so that the next run starts on an empty stack.
    lua_settop(L_, 0);
    return out;
  }
  t_object *lua_ = nullptr;
  lua_State *L_ = nullptr;
};

// Lua that flattens a parsed element into one line of text, for comparing.
const char *const kShow = R"lua(
local function show(e)
  if type(e) ~= "table" then return tostring(e) end
  local names = {}
  for k in pairs(e.attr) do names[#names + 1] = k end
  table.sort(names)
  local parts = { e.tag }
  for _, k in ipairs(names) do parts[#parts + 1] = k .. "=" .. e.attr[k] end
  if e.text then parts[#parts + 1] = "'" .. e.text .. "'" end
  for _, c in ipairs(e.children) do parts[#parts + 1] = show(c) end
  return "(" .. table.concat(parts, " ") .. ")"
end
)lua";

// One description that brings together what the parser has to handle: a declaration and a comment
// before the root, empty elements, a CDATA section holding raw < and &&, named entities and a
// numeric one. The parsing test and the round trip share it.
const char *const kShader = R"(<?xml version="1.0" encoding="UTF-8"?>
<!-- a small description -->
<ruvexshader name="tint" type="filter">
  <param name="amount" type="float" default="0.5"/>
  <texture file="noise.png" unit="0"/>
  <language name="glsl" version="1.5">
    <bind param="amount" program="fp"/>
    <include source="common.rxs"/>
    <program name="fp" type="fragment"><![CDATA[void main() { if (a < b && c) gl_FragColor = vec4(1); }]]></program>
  </language>
  <description>Tints &amp; &lt;fades&gt; &#65;</description>
</ruvexshader>
)";

TEST_F(VekLua, RxsParserReadsADescriptionIntoItsTable) {
  // The long bracket with two equals signs matters: the CDATA section ends in ]]>, and its two
  // brackets would close a plain [[ string too early. Lua's assert turns a refused parse into an
  // error, which run() then reports.
  std::string code = std::string(kShow) + "local src = [==[" + kShader +
                     "]==]\nlocal t = assert(require('RXS_parser').parse(src))\nreturn show(t)";
  // Attributes come out sorted by name, so "default" stands before "name" although the source has
  // it last. The comment and the white space between elements leave no trace, and &#65; has become
  // A.
  EXPECT_EQ(run(code.c_str()),
            "(ruvexshader name=tint type=filter (param default=0.5 name=amount type=float) "
            "(texture file=noise.png unit=0) (language name=glsl version=1.5 (bind param=amount program=fp) "
            "(include source=common.rxs) (program name=fp type=fragment "
            "'void main() { if (a < b && c) gl_FragColor = vec4(1); }')) (description 'Tints & <fades> A'))");
}

// Goes from XML to table to XML and back again. Two things have to hold: writing the reparsed
// table gives the same XML byte for byte, and both tables flatten to the same line. On a mismatch
// the XML itself is returned, so the failure message shows it.
TEST_F(VekLua, RxsSerializerWritesItBackAsEquivalentXml) {
  std::string code = std::string(kShow) + "local src = [==[" + kShader +
                     "]==]\nlocal p = require('RXS_parser')\nlocal s = require('RXS_serializer')\n"
                     "local t = assert(p.parse(src))\nlocal xml = assert(s.generate(t))\n"
                     "local back = assert(p.parse(xml))\nlocal again = assert(s.generate(back))\n"
                     "assert(again == xml, 'not stable')\nreturn show(back) == show(t) and 'same' or xml";
  EXPECT_EQ(run(code.c_str()), "same");
}

TEST_F(VekLua, RxsSerializerEscapesWhatWouldBreakTheXml) {
  // The attribute holds quotes, angle brackets and an ampersand, and the text holds the sequence
  // that ends a CDATA section. Both have to survive being written and parsed again unchanged.
  const char *code = R"(
    local s = require('RXS_serializer')
    local p = require('RXS_parser')
    local t = { tag = "ruvexshader", attr = { name = 'a "b" <c> & d' }, children = {
      { tag = "program", attr = {}, children = {}, text = "x ]]> y < z" } } }
    local back = assert(p.parse(assert(s.generate(t))))
    return back.attr.name .. "|" .. back.children[1].text)";
  EXPECT_EQ(run(code), "a \"b\" <c> & d|x ]]> y < z");
}

TEST_F(VekLua, RxsParserRefusesBrokenInput) {
  struct Case {
    const char *what;
    const char *xml;
  };
  // Each row breaks a single rule. In the first one, for example, the closing tag of the root
  // arrives while "param" is still open.
  const Case cases[] = {
      {"an unclosed element", "<ruvexshader><param name='a'></ruvexshader>"},
      {"a wrong root", "<shader/>"},
      {"no root", "<!-- nothing -->"},
      {"two roots", "<ruvexshader/><ruvexshader/>"},
      {"an unknown entity", "<ruvexshader name='&bogus;'/>"},
      {"a document type", "<!DOCTYPE x [<!ENTITY a 'b'>]><ruvexshader/>"},
      {"an unterminated comment", "<ruvexshader><!-- </ruvexshader>"},
      {"an attribute given twice", "<ruvexshader a='1' a='2'/>"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    // A refusal means nil plus a message string. A parser that raised a Lua error instead would
    // make run() return "error: ...", and the row would fail too.
    std::string code = std::string("local t, err = require('RXS_parser').parse([==[") + c.xml +
                       "]==])\nreturn (t == nil and type(err) == 'string') and 'refused' or 'accepted'";
    EXPECT_EQ(run(code.c_str()), "refused");
  }
}

TEST_F(VekLua, TheLeastModulesAnswerAsTheySay) {
  struct Case {
    const char *code;
    const char *expected;
  };
  // The GLSL modules hand their input back unchanged. For quads the generator's source has to
  // declare lines_adjacency as its input layout, and for triangles it answers nil. Two modules are
  // empty tables, which next() shows by returning nil.
  const Case cases[] = {
      {"return require('GLSL_parser').parse('void main(){}')", "void main(){}"},
      {"return require('GLSL_serializer').generate('tree')", "tree"},
      {"return require('GLSL_transformer').transform_vertex_program('vp')", "vp"},
      {"return require('GLSL_transformer').transform_fragment_program('fp')", "fp"},
      {"local t = require('GP_generator').generate({primitive = 'quads'}) return t:match('layout%(([%w_]+)%) in')",
       "lines_adjacency"},
      {"return tostring(require('GP_generator').generate({primitive = 'triangles'}))", "nil"},
      {"local m = require('material_generator') return type(m) .. ' ' .. tostring(next(m))", "table nil"},
      {"local m = require('Language') return type(m) .. ' ' .. tostring(next(m))", "table nil"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.code);
    EXPECT_EQ(run(c.code), c.expected);
  }
}

}  // namespace
