// The least shader object fed from the emulated GL state: the parameter
// block's layout against GL's own std140 offsets, a triangle drawn through
// a description, errors, vertex attributes bound by meaning and GL
// names freed without a context.
#include <cstring>
#include <string>
#include <vector>

#include "engine/core/gl_state_internal.h"
#include "engine/shading/shading_neighbours_internal.h"
#include "tests/engine/core/gl_testing.h"
#include "rvx/rvx_global.h"
#include "zel/zelstring.h"

namespace {

// Builds shader objects from XML descriptions, drives them by message and checks what reached GL
// by reading back pixels, vertex attribute slots and program names. The fixture gives a test a
// current context, an emulated state and one vertex array object. Data runs from the state, and
// from tagged buffer records through a buffer list, into the parameters that the description
// labels by meaning. A draw keeps a fixed order: enter the state, bind the shader, set the
// attributes, draw, unbind, leave. Two tests take the context away to follow GL names that wait
// for deletion.
class GlShader : public vek::test::CurrentContext {
 protected:
  // The base class goes first, since the GL calls below need its current context. A fatal failure
  // here makes googletest skip the test body, but TearDown still runs.
  void SetUp() override {
    vek::test::CurrentContext::SetUp();
    ASSERT_EQ(rvx_gl_shader_init(), KERR_NONE);
    state_ = rvx_gl_state_create(nullptr);
    glGenVertexArrays(1, &vao_);
    // Attribute pointers, enables and divisors are stored in the bound vertex array object, so
    // this is where the later glGetVertexAttribiv queries read from. A core profile also refuses
    // to draw without one.
    glBindVertexArray(vao_);
    // The frame is 64 x 48, which makes (32, 24) the middle pixel and (0, 0) the lower left corner
    // in the checks.
    glViewport(0, 0, 64, 48);
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
  }
  // Runs in the reverse order of SetUp: the base class comes last because the GL calls before it
  // still need the context.
  void TearDown() override {
    glBindVertexArray(0);
    glDeleteVertexArrays(1, &vao_);
    // The current state is cleared before state_ is destroyed, so that no pointer to the destroyed
    // state stays behind.
    rvx_gl_shader_set_current_state(nullptr);
    rvx_gl_state_destroy(state_);
    vek::test::CurrentContext::TearDown();
  }
  // Makes an empty shader object and hands it the description text with the "readbuffer" message.
  // Returns null if the object can't be made. The answer of "readbuffer" is not passed on, so a
  // test learns of a bad description from "rxs_loaded", "compile" or "link". The caller frees the
  // result with object_free.
  static t_object *newShader(const std::string &description) {
    auto *s = static_cast<t_object *>(rvx_object_new(gensym("rvx_gl_shader"), nullptr));
    if (s) object_method(s, gensym("readbuffer"), description.c_str());
    return s;
  }
  // R G B A at a pixel.
  static std::vector<int> pixel(int x, int y) {
    // Starts at zero so that a read that writes nothing gives alpha 0, which differs from the
    // cleared frame's alpha of 1.
    unsigned char c[4] = {};
    glReadPixels(x, y, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, c);
    return {c[0], c[1], c[2], c[3]};
  }
  // Draws the first three vertices of the list with the shader, taking matrices and colours from
  // state_. It returns void because ASSERT_EQ can only be used in such a function.
  void drawTriangle(t_object *shader, t_rvx_gl_buffer_list *list) {
    rvx_gl_state_setparams(state_);
    rvx_gl_state_enter(state_);
    // The method's result comes back as a pointer. Going through the pointer-sized integer first
    // makes the narrowing to an error code a legal cast.
    ASSERT_EQ((t_zel_err)(t_ptr_int)object_method(shader, gensym("bind"), nullptr), KERR_NONE);
    // The attributes are set after bind and matched through the shader's own parameters, so the
    // same list can feed shaders whose input locations differ.
    rvx_gl_buffer_list_set_attributes(list, shader, 0);
    glDrawArrays(GL_TRIANGLES, 0, 3);
    object_method(shader, gensym("unbind"), nullptr);
    rvx_gl_state_leave(state_);
  }
  t_rvx_gl_state *state_ = nullptr;
  GLuint vao_ = 0;
};

// Every input stays active: the uniforms that weigh them are only known
// when drawing (0 by default).
const char kFlat[] = R"(<ruvexshader name="flat">
<param name="position" type="vec3" state="POSITION"/>
<param name="normal" type="vec3" state="NORMAL"/>
<param name="mvp" type="mat4" state="MODELVIEW_PROJECTION_MATRIX"/>
<param name="tint" type="vec4" state="COLOR0"/>
<param name="inst" type="mat4" state="INSTANCE_TRANSFORM"/>
<param name="vcolor" type="vec4" state="COLOR"/>
<param name="weight" type="float" default="0"/>
<language name="glsl" version="1.5">
<bind param="position" program="vp"/>
<program name="vp" type="vertex"><![CDATA[#version 330 core
in vec3 position;
in vec3 normal;
in vec4 vcolor;
in mat4 inst;
uniform mat4 mvp;
uniform float weight;
out vec4 c;
void main() {
  vec4 p = vec4(position, 1.0);
  gl_Position = mvp * (p + weight * (inst * p));
  c = weight * (vcolor + vec4(normal, 0.0));
}
]]></program>
<program name="fp" type="fragment"><![CDATA[#version 330 core
uniform vec4 tint;
in vec4 c;
out vec4 frag;
void main() { frag = tint + c; }
]]></program>
</language>
</ruvexshader>
)";

// The corners are (-1, -1), (3, -1) and (-1, 3). The long side is the line x + y = 2, which passes
// through (1, 1), so with identity matrices the whole clip square lies inside.
const float kTriangle[9] = {-1, -1, 0, 3, -1, 0, -1, 3, 0};  // covers the frame

// Keeps the vertex floats and the record that describes them together. The vector is declared
// first, so it is filled before the constructor body takes its address and is still there when the
// destructor body releases the record. A test frees its buffer list before this object goes out of
// scope.
struct Positions {
  std::vector<float> data{kTriangle, kTriangle + 9};
  t_rvx_gl_buffer_data r{};
  Positions() {
    // The tag list ends with 0. The size that follows is in bytes: 9 floats of 4 bytes make 36.
    const int32_t tags[] = {2, 22, 0};
    rvx_gl_buffer_data_create_tagged(&r, tags, 36, data.data());
  }
  ~Positions() { rvx_gl_buffer_data_destroy_tagged(&r); }
};

// Links a program that declares the three blocks in GLSL, asks the driver for block sizes and
// member offsets, and compares them with offsetof on the C++ record. The shaders are compiled with
// plain GL calls, so the shader object under test has no part in the answer. A change to the
// record must keep these numbers or blocks copied from it reach the wrong members.
TEST_F(GlShader, TheParameterBlockMatchesGlsStd140Layout) {
  const char *fp = R"(#version 330 core
struct Light { vec4 ambient; vec4 diffuse; vec4 specular; vec4 position; vec3 spotDirection;
  float spotExponent; float spotCutoff; float spotCosCutoff; float constantAttenuation;
  float linearAttenuation; float quadraticAttenuation; float hemisphere; };
layout(std140) uniform LightingParameters { vec4 lightModelAmbient; Light lights[8]; };
layout(std140) uniform FogParameters { vec4 fogColor; float fogDensity; float fogStart; float fogEnd; float fogScale; };
layout(std140) uniform FrontMaterialParameters { vec4 emission; vec4 ambient; vec4 diffuse; vec4 specular; float shininess; };
out vec4 frag;
void main() {
  Light l = lights[int(gl_FragCoord.x) & 7];
  frag = lightModelAmbient + l.ambient + l.diffuse + l.specular + l.position + vec4(l.spotDirection, l.spotExponent)
    + vec4(l.spotCutoff, l.spotCosCutoff, l.constantAttenuation, l.linearAttenuation)
    + vec4(l.quadraticAttenuation, l.hemisphere, 0, 0) + fogColor + vec4(fogDensity, fogStart, fogEnd, fogScale)
    + emission + ambient + diffuse + specular + vec4(shininess);
})";
  const char *vp = "#version 330 core\nvoid main() { gl_Position = vec4(0.0); }\n";
  GLuint v = glCreateShader(GL_VERTEX_SHADER), f = glCreateShader(GL_FRAGMENT_SHADER);
  glShaderSource(v, 1, &vp, nullptr);
  glShaderSource(f, 1, &fp, nullptr);
  glCompileShader(v);
  glCompileShader(f);
  GLuint p = glCreateProgram();
  glAttachShader(p, v);
  glAttachShader(p, f);
  glLinkProgram(p);
  GLint ok = 0;
  // A shader that failed to compile makes the link fail too, so this one check covers both
  // compiles and the link.
  glGetProgramiv(p, GL_LINK_STATUS, &ok);
  ASSERT_EQ(ok, GL_TRUE);
  // An unknown block name gives an invalid index, the query then writes nothing, and the -1 stays
  // to fail the comparison.
  auto blockSize = [&](const char *name) {
    GLint size = -1;
    glGetActiveUniformBlockiv(p, glGetUniformBlockIndex(p, name), GL_UNIFORM_BLOCK_DATA_SIZE, &size);
    return size;
  };
  auto offsetOf = [&](const char *name) {
    GLuint index = GL_INVALID_INDEX;
    glGetUniformIndices(p, 1, &name, &index);
    GLint offset = -1;
    // The offset is asked for only with a valid index; otherwise -1 is returned, which no real
    // member offset equals.
    if (index != GL_INVALID_INDEX) glGetActiveUniformsiv(p, 1, &index, GL_UNIFORM_OFFSET, &offset);
    return offset;
  };
  using P = t_rvx_gl_state_parameters;
  // The three blocks are parts of one large record, while GL counts offsets from the start of a
  // block. Subtracting these bases makes the two comparable.
  const long lighting = offsetof(P, lighting), fog = offsetof(P, fog), material = offsetof(P, front_material);
  // The size is taken as the distance to the fog part, so padding after the last light counts and
  // fog must follow directly. One light needs 104 bytes, rounded up to 112, so the block is 16 + 8
  // x 112 = 912 bytes.
  EXPECT_EQ(blockSize("LightingParameters"), (GLint)(offsetof(P, fog) - lighting));
  // One vec4 and four floats: 16 + 16 = 32 bytes with no padding.
  EXPECT_EQ(blockSize("FogParameters"), (GLint)sizeof(t_rvx_gl_fog));
  // std140 rounds the material block up to 80 bytes; the record's 68 fit.
  EXPECT_EQ(blockSize("FrontMaterialParameters"), 80);
  // Pairs a member's GL name with its expected offset. The blocks have no instance name, so GL
  // knows their members without a block prefix.
  struct Member {
    const char *name;
    long at;
  };
  // The picked members sit where std140 packing is easy to get wrong. spotDirection starts at 16 +
  // 64 = 80 and spotExponent at 92, in the fourth slot of the vec3. The last light's hemisphere
  // tests the array stride: 16 + 7 x 112 + 100 = 900.
  const Member members[] = {
      {"lightModelAmbient", (long)offsetof(P, lighting.light_model_ambient) - lighting},
      {"lights[0].ambient", (long)offsetof(P, lighting.lights[0].ambient) - lighting},
      {"lights[0].position", (long)offsetof(P, lighting.lights[0].position) - lighting},
      {"lights[0].spotDirection", (long)offsetof(P, lighting.lights[0].spot_direction) - lighting},
      {"lights[0].spotExponent", (long)offsetof(P, lighting.lights[0].spot_exponent) - lighting},
      {"lights[0].spotCosCutoff", (long)offsetof(P, lighting.lights[0].spot_cos_cutoff) - lighting},
      {"lights[0].quadraticAttenuation", (long)offsetof(P, lighting.lights[0].quadratic_attenuation) - lighting},
      {"lights[0].hemisphere", (long)offsetof(P, lighting.lights[0].hemisphere) - lighting},
      {"lights[7].hemisphere", (long)offsetof(P, lighting.lights[7].hemisphere) - lighting},
      {"fogColor", (long)offsetof(P, fog.color) - fog},
      {"fogEnd", (long)offsetof(P, fog.end) - fog},
      {"fogScale", (long)offsetof(P, fog.scale) - fog},
      {"emission", (long)offsetof(P, front_material.emission) - material},
      {"specular", (long)offsetof(P, front_material.specular) - material},
      {"shininess", (long)offsetof(P, front_material.shininess) - material},
  };
  for (const Member &m : members) EXPECT_EQ(offsetOf(m.name), m.at) << m.name;
  glDeleteProgram(p);
  glDeleteShader(v);
  glDeleteShader(f);
}

// The instance matrix, normal and vertex colour get no data here. They don't show, because weight
// keeps its default of 0 and multiplies them: the position becomes mvp * p and the colour is tint
// alone.
TEST_F(GlShader, ATwoProgramDescriptionDrawsATriangleInTheCurrentColour) {
  t_object *shader = newShader(kFlat);
  ASSERT_NE(shader, nullptr);
  // newShader does not report whether the description was read, so it is checked here before
  // compiling.
  EXPECT_EQ((long)(t_ptr_int)object_method(shader, gensym("rxs_loaded")), 1);
  EXPECT_EQ(vek::test::call(shader, "compile"), KERR_NONE);
  EXPECT_EQ(vek::test::call(shader, "link"), KERR_NONE);
  const float color[4] = {0, 1, 0, 1};
  // The colour must be in the state before drawTriangle enters it; the shader's "COLOR0" uniform
  // then receives it at bind.
  rvx_gl_state_colorf(state_, color);
  Positions pos;
  t_rvx_gl_buffer_list *list = rvx_gl_buffer_list_new();
  t_rvx_gl_buffer_data *r = &pos.r;
  rvx_gl_buffer_list_setdata(list, 1, &r);
  drawTriangle(shader, list);
  // The frame was cleared to black, so green can only come from the draw. The corner pixel shows
  // that the triangle covers the frame.
  EXPECT_EQ(pixel(32, 24), (std::vector<int>{0, 255, 0, 255}));
  EXPECT_EQ(pixel(0, 0), (std::vector<int>{0, 255, 0, 255}));
  // The position slot went to the shader input of state "POSITION".
  auto *ps = static_cast<t_rvx_gl_shader_param_state *>(
      object_method(shader, gensym("getshaderparamstate"), gensym("POSITION")));
  ASSERT_NE(ps, nullptr);
  // GL gives location -1 to an input that is not active in the linked program. The casts to GLuint
  // below rely on this check.
  ASSERT_GE(ps->location, 0);
  GLint enabled = 0, buffer = 0;
  glGetVertexAttribiv((GLuint)ps->location, GL_VERTEX_ATTRIB_ARRAY_ENABLED, &enabled);
  glGetVertexAttribiv((GLuint)ps->location, GL_VERTEX_ATTRIB_ARRAY_BUFFER_BINDING, &buffer);
  EXPECT_EQ(enabled, 1);
  // The buffer name is taken from the list's own record, not from the one that was passed to
  // setdata.
  EXPECT_EQ((GLuint)buffer, list->own[0]->names[0]);
  // The description has no parameter with this meaning, so the lookup answers null. The next two
  // messages return a number through the same pointer type, where null reads as 0.
  EXPECT_EQ(object_method(shader, gensym("getshaderparamstate"), gensym("TANGENT")), nullptr);
  EXPECT_EQ(object_method(shader, gensym("needs_transform")), nullptr);
  EXPECT_EQ(object_method(shader, gensym("hastessprogram")), nullptr);
  EXPECT_EQ(glGetError(), (GLenum)GL_NO_ERROR);
  rvx_gl_buffer_list_free(list);
  object_free(shader);
}

TEST_F(GlShader, ACompileErrorPostsOneLineWithTheLog) {
  std::string broken = kFlat;
  // Replaces the 4 letters of "frag" in the assignment and leaves the output's declaration alone,
  // so the fragment program assigns to an undeclared name while the vertex program stays valid.
  broken.replace(broken.find("frag = tint"), 4, "frog");
  t_object *shader = newShader(broken);
  // Replaces the name "flat" from the description, so the expected prefix shows that the message
  // uses the object's current name.
  rvx_attr_setsym(shader, gensym("name"), gensym("broken"));
  zel::test::TestConsole console;
  EXPECT_EQ(vek::test::call(shader, "compile"), kVekEror);
  const auto lines = console.lines();
  ASSERT_EQ(lines.size(), 1u);
  // Searching backwards from position 0 can only match at the start, so a result of 0 means that
  // the line begins with this prefix.
  EXPECT_EQ(lines[0].text.rfind("rvx.gl.shader: broken: fp program: ", 0), 0u) << lines[0].text;
  EXPECT_NE(lines[0].text.find("frog"), std::string::npos) << lines[0].text;
  // A driver's log may have several lines; the message must have joined them into one.
  EXPECT_EQ(lines[0].text.find('\n'), std::string::npos);
  // A failed shader binds nothing and posts no more.
  EXPECT_EQ((t_zel_err)(t_ptr_int)object_method(shader, gensym("bind"), nullptr), kVekEror);
  EXPECT_EQ(console.lines().size(), 1u);
  object_free(shader);
}

// Feeds three records at once and queries the attribute slots instead of drawing, so the state is
// not entered. The constant colour must become the slot's current value with its array off, and
// the instance matrix must fill four array slots that advance per instance.
TEST_F(GlShader, ConstantColourAndInstanceColumnsReachTheirLocations) {
  t_object *shader = newShader(kFlat);
  ASSERT_EQ(vek::test::call(shader, "link"), KERR_NONE);
  t_rvx_gl_buffer_list *list = rvx_gl_buffer_list_new();
  Positions pos;
  // These values are exact in binary floating point, so the comparison further down can ask for
  // equality.
  std::vector<float> color = {0.25f, 0.5f, 0.75f, 1};
  t_rvx_gl_buffer_data c{};
  const int32_t colorTags[] = {5, 23, 0};
  rvx_gl_buffer_data_create_tagged(&c, colorTags, 16, color.data());
  // Marks the record as one value for the whole draw instead of one per vertex.
  c.constant = 1;
  // Two instances of a 4-column matrix.
  std::vector<float> inst(32, 0);
  t_rvx_gl_buffer_data in{};
  const int32_t instTags[] = {1, 23, 1, 23, 1, 23, 1, 23, 0};
  // 32 floats are 128 bytes. An instance takes 4 columns of 4 floats, 64 bytes, so the list must
  // work out an instance count of 128 / 64 = 2.
  rvx_gl_buffer_data_create_tagged(&in, instTags, (int64_t)(inst.size() * 4), inst.data());
  const char *names[4] = {"IDATA1", "IDATA2", "IDATA3", "IDATA4"};
  // The columns are told apart by these view names, yet the shader has a single input for them,
  // found under "INSTANCE_TRANSFORM".
  for (int i = 0; i < 4; ++i) in.views[i]->name = gensym(names[i]);
  in.divisor = 1;
  t_rvx_gl_buffer_data *records[3] = {&pos.r, &c, &in};
  rvx_gl_buffer_list_setdata(list, 3, records);
  EXPECT_EQ(list->instance_count, 2);
  object_method(shader, gensym("bind"), nullptr);
  rvx_gl_buffer_list_set_attributes(list, shader, 0);

  auto *cs = static_cast<t_rvx_gl_shader_param_state *>(
      object_method(shader, gensym("getshaderparamstate"), gensym("COLOR")));
  ASSERT_NE(cs, nullptr);
  ASSERT_GE(cs->location, 0);
  // Starts at 1, so a query that writes nothing can't pass as a disabled array.
  GLint enabled = 1;
  glGetVertexAttribiv((GLuint)cs->location, GL_VERTEX_ATTRIB_ARRAY_ENABLED, &enabled);
  EXPECT_EQ(enabled, 0);
  float current[4] = {};
  // This is the value GL feeds to a vertex shader when the slot's array is disabled.
  glGetVertexAttribfv((GLuint)cs->location, GL_CURRENT_VERTEX_ATTRIB, current);
  EXPECT_EQ(std::vector<float>(current, current + 4), color);

  auto *is = static_cast<t_rvx_gl_shader_param_state *>(
      object_method(shader, gensym("getshaderparamstate"), gensym("INSTANCE_TRANSFORM")));
  ASSERT_NE(is, nullptr);
  ASSERT_GE(is->location, 0);
  // A mat4 input takes four consecutive locations, one per column, and the divisor and enable flag
  // are kept per location.
  for (int col = 0; col < 4; ++col) {
    GLint divisor = 0, on = 0;
    glGetVertexAttribiv((GLuint)(is->location + col), GL_VERTEX_ATTRIB_ARRAY_DIVISOR, &divisor);
    glGetVertexAttribiv((GLuint)(is->location + col), GL_VERTEX_ATTRIB_ARRAY_ENABLED, &on);
    EXPECT_EQ(divisor, 1) << col;
    EXPECT_EQ(on, 1) << col;
  }
  // The shader's "NORMAL" input gets nothing: the list has no normals.
  auto *ns = static_cast<t_rvx_gl_shader_param_state *>(
      object_method(shader, gensym("getshaderparamstate"), gensym("NORMAL")));
  ASSERT_NE(ns, nullptr);
  glGetVertexAttribiv((GLuint)ns->location, GL_VERTEX_ATTRIB_ARRAY_ENABLED, &enabled);
  EXPECT_EQ(enabled, 0);
  object_method(shader, gensym("unbind"), nullptr);
  // The list is freed before the records it was filled from.
  rvx_gl_buffer_list_free(list);
  rvx_gl_buffer_data_destroy_tagged(&c);
  rvx_gl_buffer_data_destroy_tagged(&in);
  object_free(shader);
}

TEST_F(GlShader, TooShortConstantDataIsSkipped) {
  t_object *shader = newShader(kFlat);
  ASSERT_EQ(vek::test::call(shader, "link"), KERR_NONE);
  auto *cs = static_cast<t_rvx_gl_shader_param_state *>(
      object_method(shader, gensym("getshaderparamstate"), gensym("COLOR")));
  ASSERT_NE(cs, nullptr);
  const float before[4] = {9, 9, 9, 9};
  // Puts a known value into the slot, so that a record that was skipped can be told from one that
  // was partly copied.
  glVertexAttrib4fv((GLuint)cs->location, before);
  std::vector<float> two = {1, 2};
  t_rvx_gl_buffer_data c{};
  const int32_t colorTags[] = {5, 23, 0};
  // 8 bytes hold two floats where the vec4 input needs four. Reading four would run past the end
  // of the vector, so the record has to be dropped as a whole.
  rvx_gl_buffer_data_create_tagged(&c, colorTags, 8, two.data());  // holds 2 of 4 floats
  c.constant = 1;
  t_rvx_gl_buffer_list *list = rvx_gl_buffer_list_new();
  t_rvx_gl_buffer_data *r = &c;
  rvx_gl_buffer_list_setdata(list, 1, &r);
  object_method(shader, gensym("bind"), nullptr);
  rvx_gl_buffer_list_set_attributes(list, shader, 0);
  float current[4] = {};
  glGetVertexAttribfv((GLuint)cs->location, GL_CURRENT_VERTEX_ATTRIB, current);
  // A partial copy would put 1 into the first component. The last one shows that no missing value
  // was filled in.
  EXPECT_EQ(current[0], 9.0f);
  EXPECT_EQ(current[3], 9.0f);
  object_method(shader, gensym("unbind"), nullptr);
  rvx_gl_buffer_list_free(list);
  rvx_gl_buffer_data_destroy_tagged(&c);
  object_free(shader);
}

// The fragment colour is built from two block members: red, green and blue from diffuse, alpha
// from shininess / 100. With 100 set, alpha is 1, so the pixel checks both the first part of the
// block and its last member at offset 64.
TEST_F(GlShader, UniformBlocksAreUploadedFromTheState) {
  const char *desc = R"(<ruvexshader>
<param name="position" type="vec3" state="POSITION"/>
<param name="mvp" type="mat4" state="MODELVIEW_PROJECTION_MATRIX"/>
<param name="FrontMaterialParameters" type="block" state="FRONT_MATERIAL"/>
<language name="glsl" version="1.5">
<program name="vp"><![CDATA[#version 330 core
in vec3 position; uniform mat4 mvp; void main() { gl_Position = mvp * vec4(position, 1.0); }]]></program>
<program name="fp"><![CDATA[#version 330 core
layout(std140) uniform FrontMaterialParameters { vec4 emission; vec4 ambient; vec4 diffuse; vec4 specular; float shininess; };
out vec4 frag; void main() { frag = vec4(diffuse.rgb, shininess / 100.0); }]]></program>
</language></ruvexshader>)";
  t_object *shader = newShader(desc);
  const float yellow[4] = {1, 1, 0, 1};
  rvx_gl_state_materialfv(state_, 19, 25, yellow);
  rvx_gl_state_materialf(state_, 18, 27, 100);
  Positions pos;
  t_rvx_gl_buffer_list *list = rvx_gl_buffer_list_new();
  t_rvx_gl_buffer_data *r = &pos.r;
  rvx_gl_buffer_list_setdata(list, 1, &r);
  drawTriangle(shader, list);
  EXPECT_EQ(pixel(10, 10), (std::vector<int>{255, 255, 0, 255}));
  GLint bound = 0;
  glGetIntegerv(GL_UNIFORM_BUFFER_BINDING, &bound);
  // The generic uniform buffer binding still names a buffer after the draw, which shows that the
  // block went through a buffer object.
  EXPECT_NE(bound, 0);
  rvx_gl_buffer_list_free(list);
  object_free(shader);
}

// GL names can only be deleted while a context is current. The test frees a linked shader without
// one and follows its program until the next bind deletes it.
TEST_F(GlShader, ProgramsFreedWithoutAContextWaitForTheNextOne) {
  t_object *shader = newShader(kFlat);
  ASSERT_EQ(vek::test::call(shader, "link"), KERR_NONE);
  auto *ps = static_cast<t_rvx_gl_shader_param_state *>(
      object_method(shader, gensym("getshaderparamstate"), gensym("POSITION")));
  ASSERT_NE(ps, nullptr);
  GLint program = 0;
  object_method(shader, gensym("bind"), nullptr);
  // The program's name is read while the shader is bound; after unbind it is no longer the current
  // program.
  glGetIntegerv(GL_CURRENT_PROGRAM, &program);
  object_method(shader, gensym("unbind"), nullptr);
  ASSERT_TRUE(glIsProgram((GLuint)program));
  // The expected change is measured against this count, because one shader may leave several names
  // waiting.
  const long before = rvx_gl_shader_pending_deletions();
  rvx_gl_set_context(nullptr);
  object_free(shader);
  EXPECT_GT(rvx_gl_shader_pending_deletions(), before);
  rvx_gl_set_context(ctx_);
  // Making the context current is not enough to delete the waiting names; the program is still
  // there until a shader is bound.
  EXPECT_TRUE(glIsProgram((GLuint)program));
  t_object *next = newShader(kFlat);
  object_method(next, gensym("bind"), nullptr);
  // The bind of another shader empties the queue, and after that GL no longer knows the old
  // program.
  EXPECT_EQ(rvx_gl_shader_pending_deletions(), 0);
  EXPECT_FALSE(glIsProgram((GLuint)program));
  object_method(next, gensym("unbind"), nullptr);
  object_free(next);
}

TEST_F(GlShader, TheLastStateOfAFamilyFreesItsCachedShadersWithoutCallingGl) {
  t_rvx_gl_state *family = rvx_gl_state_create(nullptr);
  // The clone shares the shader cache of the state it was made from, so the cache has to outlive
  // the first of the two.
  t_rvx_gl_state *clone = rvx_gl_state_clone(family);
  t_object *cached = newShader(kFlat);
  ASSERT_EQ(vek::test::call(cached, "link"), KERR_NONE);
  // The dictionary takes over the shader; the test does not free it itself.
  ASSERT_EQ(dictionary_appendobject(family->shader_cache->dictionary, gensym("key"), cached), KERR_NONE);
  rvx_gl_state_destroy(family);
  // Counted after the first state is gone and before the second, so the growth must come from
  // destroying the last one.
  const long before = rvx_gl_shader_pending_deletions();
  rvx_gl_set_context(nullptr);
  rvx_gl_state_destroy(clone);
  EXPECT_GT(rvx_gl_shader_pending_deletions(), before);
  // The context must be back before the next shader binds and before TearDown makes its GL calls.
  rvx_gl_set_context(ctx_);
  t_object *next = newShader(kFlat);
  object_method(next, gensym("bind"), nullptr);
  EXPECT_EQ(rvx_gl_shader_pending_deletions(), 0);
  EXPECT_EQ(glGetError(), (GLenum)GL_NO_ERROR);
  object_method(next, gensym("unbind"), nullptr);
  object_free(next);
}

TEST_F(GlShader, ATextureFromAMatrixBindsAtItsUnitThroughTheState) {
  ASSERT_EQ(rvx_gl_texture_init(), KERR_NONE);
  // The two sizes differ, so swapped dimensions would show in the check below.
  t_object *m = vek::test::newMatrix("glshader_texture", 8, 4);
  ASSERT_NE(m, nullptr);
  auto *tex = static_cast<t_object *>(rvx_object_new(gensym("rvx_gl_texture"), nullptr));
  t_atom a;
  atom_setobj(&a, m);
  EXPECT_EQ((t_zel_err)(t_ptr_int)object_method(tex, gensym("rvx_matrix"), gensym("rvx_matrix"), 1L, &a),
            KERR_NONE);
  t_atom_long dim[2] = {};
  rvx_attr_getlong_array(tex, gensym("dim"), 2, dim);
  EXPECT_EQ(dim[0], 8);
  EXPECT_EQ(dim[1], 4);
  const GLuint id = rvx_gl_texture_get_glid(tex);
  ASSERT_NE(id, 0u);
  rvx_gl_state_bind_texture(state_, 3, tex);
  EXPECT_EQ(rvx_gl_state_bind_texture_objects(state_), KERR_NONE);
  GLint bound = 0;
  // The binding query answers for the active unit, so unit 3 has to be made active first.
  glActiveTexture(GL_TEXTURE3);
  glGetIntegerv(GL_TEXTURE_BINDING_2D, &bound);
  EXPECT_EQ((GLuint)bound, id);
  EXPECT_EQ(rvx_gl_state_unbind_texture_objects(state_, 1), KERR_NONE);
  // Selected again, since the unbind call may have changed the active unit.
  glActiveTexture(GL_TEXTURE3);
  glGetIntegerv(GL_TEXTURE_BINDING_2D, &bound);
  EXPECT_EQ(bound, 0);
  // Goes back to unit 0, so that later texture calls don't act on unit 3.
  glActiveTexture(GL_TEXTURE0);
  // A matrix of three planes is refused with a line.
  t_rvx_matrix_info info = vek::test::infoOf(m);
  info.planecount = 3;
  // Changes the matrix in place. The atom still refers to the same object, so the message below
  // sends the changed matrix.
  object_method(m, _rvx_sym_setinfo, &info);
  zel::test::TestConsole console;
  EXPECT_EQ((t_zel_err)(t_ptr_int)object_method(tex, gensym("rvx_matrix"), gensym("rvx_matrix"), 1L, &a), kVekEror);
  EXPECT_EQ(console.lines().size(), 1u);
  // No GL error is left behind, so the refusal did not send GL an unusable format.
  EXPECT_EQ(glGetError(), (GLenum)GL_NO_ERROR);
  object_free(tex);
  object_free(m);
}

// Reads the parameters into a dictionary, changes one and sends it back. The matrix is missing
// from the dictionary because its value comes from the state and not from the user.
TEST_F(GlShader, ParametersRoundTripThroughADictionary) {
  const char *desc = R"(<ruvexshader>
<param name="amount" type="float" default="0.5"/>
<param name="mvp" type="mat4" state="MODELVIEW_PROJECTION_MATRIX"/>
<language name="glsl" version="1.5">
<program name="vp"><![CDATA[#version 330 core
void main() { gl_Position = vec4(0.0); }]]></program>
<program name="fp"><![CDATA[#version 330 core
uniform float amount; out vec4 frag; void main() { frag = vec4(amount); }]]></program>
</language></ruvexshader>)";
  t_object *shader = newShader(desc);
  auto *d = static_cast<t_dictionary *>(object_method(shader, gensym("getparamdict")));
  ASSERT_NE(d, nullptr);
  double amount = 0;
  EXPECT_EQ(dictionary_getfloat(d, gensym("amount"), &amount), KERR_NONE);
  // 0.5 and 0.25 are exact as float and as double, so no tolerance is needed.
  EXPECT_EQ(amount, 0.5);
  EXPECT_FALSE(dictionary_hasentry(d, gensym("mvp")));
  dictionary_appendfloat(d, gensym("amount"), 0.25);
  object_method(shader, gensym("setparamsfromdict"), d);
  object_free(d);
  // Asks for a new dictionary after freeing the edited one, so the value read next must come from
  // the shader.
  d = static_cast<t_dictionary *>(object_method(shader, gensym("getparamdict")));
  dictionary_getfloat(d, gensym("amount"), &amount);
  EXPECT_EQ(amount, 0.25);
  object_free(d);
  t_string *text = string_new("");
  object_method(object_method(shader, gensym("getprogram")), gensym("write_buffer"), text);
  EXPECT_NE(std::string(string_getptr(text)).find("uniform float amount"), std::string::npos);
  object_free(text);
  object_free(shader);
}

}  // namespace
