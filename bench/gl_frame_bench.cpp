// One frame of the lit grid-shape torus (default dim 20 x 20, "shape torus",
// scale 0.6, lighting on, as the torus example has it) at 640 x 480 on
// llvmpipe, beside the same frame from a plain GLX program in the same run.
// Measured: erase, the scene's draw and glFinish per iteration. The engine
// draws into its off-screen target (a double-buffered 640 x 480 pbuffer)
// and ends with glFinish instead of its "swap", whose read-back into the
// matrix a window frame does not pay. The plain program draws into a mapped
// 640 x 480 GLX window, and into a double-buffered pbuffer to show that the
// two targets cost the same, ending with glFinish too. It does what the
// engine's shader does: a GL 3.3 core context, one VBO of positions and
// normals, one index buffer of the grid's triangles, per-vertex lighting of
// one directional light with the material's blocks, one draw call. The
// engine lights both sides: it draws the torus twice, front faces with the
// front material and back faces with the back one, each pass culled.
// Anchor: the plain GLX window frame in the same run; goal: the engine's
// frame at most 1.15 ms and at most 1.075 times the anchor. Measured
// 2027-01-02, medians of 7 in three runs at a load of about 7: engine 631 to
// 645 us, plain window 573 to 579 us, plain pbuffer 587 to 599 us.
// Run under xvfb-run.
#define GL_GLEXT_PROTOTYPES 1
#include <GL/gl.h>
#include <GL/glext.h>
#include <GL/glx.h>
#include <benchmark/benchmark.h>

#include <array>
#include <cmath>
#include <cstring>
#include <vector>

#include "bench/bench_gl.h"
#include "engine/objects/shapes/gridshape_internal.h"

namespace {

constexpr int kWidth = 640, kHeight = 480, kDim = 20;
constexpr const char *kContext = "glframebench_torus";

// Whether the ring is drawn: a pixel on it, right of the centre, is lit.
bool ringDrawn() {
  unsigned char rgba[4] = {0, 0, 0, 0};
  glReadPixels(kWidth / 2 + 174, kHeight / 2, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, rgba);
  return rgba[1] > 32 && rgba[2] > 32;
}

// ---- the engine's frame

t_object *g_render = nullptr;
t_object *g_shape = nullptr;

bool engineReady() {
  static bool ok = [] {
    g_render = zel_bench::startOffscreenRender(kContext, "/tmp/zel-gl-frame-bench-XXXXXX", kWidth, kHeight);
    if (!g_render) return false;
    g_shape = static_cast<t_object *>(rvx_object_new(gensym("rvx_gl_gridshape"), gensym(kContext)));
    if (!g_shape) return false;
    object_attr_setsym(g_shape, gensym("shape"), gensym("torus"));
    t_atom atoms[4];
    for (int i = 0; i < 3; ++i) atom_setfloat(atoms + i, 0.6);
    object_attr_setvalueof(g_shape, gensym("scale"), 3, atoms);
    const double color[4] = {0.2, 0.8, 1, 1};
    for (int i = 0; i < 4; ++i) atom_setfloat(atoms + i, color[i]);
    object_attr_setvalueof(g_shape, gensym("color"), 4, atoms);
    object_attr_setlong(g_shape, gensym("lighting_enable"), 1);
    return true;
  }();
  return ok;
}

bool engineFrame() {
  if (object_method(g_render, gensym("erase")) != nullptr) return false;
  if (object_method(g_render, gensym("draw")) != nullptr) return false;
  glFinish();
  return true;
}

void BM_TorusFrame(benchmark::State &state) {
  if (!engineReady()) return state.SkipWithError("no GL display");
  // The first frame builds the shape and its shader.
  if (!engineFrame()) return state.SkipWithError("no frame");
  if (!ringDrawn()) return state.SkipWithError("no torus drawn");
  auto *x = reinterpret_cast<t_rvx_gl_gridshape *>(g_shape);
  const long passes = x->vertex_passes;
  for (auto _ : state)
    if (!engineFrame()) return state.SkipWithError("frame failed");
  if (x->vertex_passes != passes) state.SkipWithError("an unchanged shape computed vertices");
}
BENCHMARK(BM_TorusFrame)->Unit(benchmark::kMicrosecond);

// ---- the plain GLX program

const char *kVertexShader = R"(#version 330 core
in vec4 position;
in vec3 normal;
uniform mat4 modelview_projection;
uniform mat4 modelview;
struct Light {
  vec4 ambient; vec4 diffuse; vec4 specular; vec4 position; vec3 spot_direction;
  float spot_exponent; float spot_cutoff; float spot_cos_cutoff; float constant_attenuation;
  float linear_attenuation; float quadratic_attenuation; float hemisphere;
};
layout(std140) uniform LightingParameters { vec4 light_model_ambient; Light lights[8]; };
layout(std140) uniform FrontMaterialParameters {
  vec4 material_emission; vec4 material_ambient; vec4 material_diffuse; vec4 material_specular;
  float material_shininess;
};
out vec4 color;
void main() {
  gl_Position = modelview_projection * position;
  vec3 P = (modelview * position).xyz;
  mat3 nm = transpose(inverse(mat3(modelview)));
  nm = mat3(normalize(nm[0]), normalize(nm[1]), normalize(nm[2]));
  vec3 N = normalize(nm * normal);
  vec3 V = normalize(-P);
  vec3 L = normalize(lights[0].position.xyz);
  vec3 H = normalize(L + V);
  float nh = max(dot(N, H), 0.0);
  vec3 c = material_emission.rgb + material_ambient.rgb * light_model_ambient.rgb
    + material_ambient.rgb * lights[0].ambient.rgb + material_diffuse.rgb * lights[0].diffuse.rgb * max(dot(N, L), 0.0)
    + material_specular.rgb * lights[0].specular.rgb * (nh > 0.0 ? pow(nh, material_shininess) : 0.0);
  color = vec4(c, material_diffuse.a);
}
)";
const char *kFragmentShader = R"(#version 330 core
in vec4 color;
out vec4 fragment_color;
void main() { fragment_color = color; }
)";

using Mat = std::array<float, 16>;  // column-major

Mat multiply(const Mat &a, const Mat &b) {
  Mat r{};
  for (int c = 0; c < 4; ++c)
    for (int row = 0; row < 4; ++row) {
      float s = 0;
      for (int k = 0; k < 4; ++k) s += a[k * 4 + row] * b[c * 4 + k];
      r[c * 4 + row] = s;
    }
  return r;
}

struct Plain {
  Display *dpy = nullptr;
  Window window = 0;
  GLXPbuffer pbuffer = 0;
  GLXContext ctx = nullptr;
  GLuint program = 0, vao = 0, vbo = 0, ibo = 0, ubo[2] = {0, 0};
  GLint mvpAt = -1, mvAt = -1;
  GLsizei indexCount = 0;
  Mat mvp{}, mv{};

  bool open(bool toWindow) {
    dpy = XOpenDisplay(nullptr);
    if (!dpy) return false;
    const int attrs[] = {GLX_DRAWABLE_TYPE, toWindow ? GLX_WINDOW_BIT : GLX_PBUFFER_BIT, GLX_RENDER_TYPE, GLX_RGBA_BIT,
                         GLX_RED_SIZE, 8, GLX_GREEN_SIZE, 8, GLX_BLUE_SIZE, 8, GLX_DEPTH_SIZE, 24,
                         GLX_DOUBLEBUFFER, True, None};
    int count = 0;
    GLXFBConfig *configs = glXChooseFBConfig(dpy, DefaultScreen(dpy), attrs, &count);
    if (!configs || count == 0) return false;
    GLXFBConfig config = configs[0];
    XFree(configs);
    auto create = reinterpret_cast<PFNGLXCREATECONTEXTATTRIBSARBPROC>(
        glXGetProcAddress(reinterpret_cast<const GLubyte *>("glXCreateContextAttribsARB")));
    if (!create) return false;
    const int ctxAttrs[] = {GLX_CONTEXT_MAJOR_VERSION_ARB, 3, GLX_CONTEXT_MINOR_VERSION_ARB, 3,
                            GLX_CONTEXT_PROFILE_MASK_ARB, GLX_CONTEXT_CORE_PROFILE_BIT_ARB, None};
    ctx = create(dpy, config, nullptr, True, ctxAttrs);
    if (!ctx) return false;
    GLXDrawable drawable = 0;
    if (toWindow) {
      XVisualInfo *vi = glXGetVisualFromFBConfig(dpy, config);
      if (!vi) return false;
      XSetWindowAttributes swa{};
      swa.colormap = XCreateColormap(dpy, RootWindow(dpy, vi->screen), vi->visual, AllocNone);
      window = XCreateWindow(dpy, RootWindow(dpy, vi->screen), 0, 0, kWidth, kHeight, 0, vi->depth, InputOutput,
                             vi->visual, CWColormap, &swa);
      XFree(vi);
      XMapWindow(dpy, window);
      XSync(dpy, False);
      drawable = window;
    } else {
      const int pattrs[] = {GLX_PBUFFER_WIDTH, kWidth, GLX_PBUFFER_HEIGHT, kHeight, None};
      pbuffer = glXCreatePbuffer(dpy, config, pattrs);
      drawable = pbuffer;
    }
    if (!drawable || !glXMakeContextCurrent(dpy, drawable, drawable, ctx)) return false;
    return build();
  }

  static GLuint compile(GLenum type, const char *text) {
    GLuint s = glCreateShader(type);
    glShaderSource(s, 1, &text, nullptr);
    glCompileShader(s);
    GLint ok = 0;
    glGetShaderiv(s, GL_COMPILE_STATUS, &ok);
    return ok ? s : 0;
  }

  bool build() {
    GLuint vs = compile(GL_VERTEX_SHADER, kVertexShader), fs = compile(GL_FRAGMENT_SHADER, kFragmentShader);
    if (!vs || !fs) return false;
    program = glCreateProgram();
    glAttachShader(program, vs);
    glAttachShader(program, fs);
    glBindAttribLocation(program, 0, "position");
    glBindAttribLocation(program, 1, "normal");
    glLinkProgram(program);
    glDeleteShader(vs);
    glDeleteShader(fs);
    GLint ok = 0;
    glGetProgramiv(program, GL_LINK_STATUS, &ok);
    if (!ok) return false;
    mvpAt = glGetUniformLocation(program, "modelview_projection");
    mvAt = glGetUniformLocation(program, "modelview");

    // The grid shape's torus: rows go round the ring, columns round the tube.
    const double r = 0.5, twoPi = 2 * M_PI;
    std::vector<float> vertices;
    for (int i = 0; i < kDim; ++i) {
      const double u = twoPi * i / (kDim - 1), cu = std::cos(u), su = std::sin(u);
      for (int j = 0; j < kDim; ++j) {
        const double v = twoPi * j / (kDim - 1), cv = std::cos(v), sv = std::sin(v), q = 1 + r * cv;
        const float p[6] = {(float)(q * cu), (float)(q * su), (float)(r * sv), (float)(cu * cv), (float)(su * cv),
                            (float)sv};
        vertices.insert(vertices.end(), p, p + 6);
      }
    }
    // Each quad of the grid as two triangles.
    std::vector<GLuint> indices;
    for (int i = 0; i + 1 < kDim; ++i)
      for (int j = 0; j + 1 < kDim; ++j) {
        const GLuint a = i * kDim + j, b = a + 1, c = a + kDim, d = c + 1;
        const GLuint t[6] = {a, b, d, a, d, c};
        indices.insert(indices.end(), t, t + 6);
      }
    indexCount = (GLsizei)indices.size();
    glGenVertexArrays(1, &vao);
    glBindVertexArray(vao);
    glGenBuffers(1, &vbo);
    glBindBuffer(GL_ARRAY_BUFFER, vbo);
    glBufferData(GL_ARRAY_BUFFER, (GLsizeiptr)(vertices.size() * sizeof(float)), vertices.data(), GL_STATIC_DRAW);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, 6 * sizeof(float), nullptr);
    glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, 6 * sizeof(float), reinterpret_cast<void *>(3 * sizeof(float)));
    glEnableVertexAttribArray(0);
    glEnableVertexAttribArray(1);
    glGenBuffers(1, &ibo);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, ibo);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, (GLsizeiptr)(indices.size() * sizeof(GLuint)), indices.data(),
                 GL_STATIC_DRAW);

    // One directional light from the viewer and the torus's colour as its
    // material, in the shader's std140 blocks.
    float lighting[4 + 8 * 28] = {};  // std140: a light is 112 bytes
    const float ambient[4] = {0.2f, 0.2f, 0.2f, 1};
    std::memcpy(lighting, ambient, sizeof ambient);
    float *light = lighting + 4;
    const float light0[16] = {0, 0, 0, 1, 1, 1, 1, 1, 1, 1, 1, 1, 0, 0, 1, 0};
    std::memcpy(light, light0, sizeof light0);
    light[22] = 1;  // constant attenuation
    const float material[20] = {0, 0, 0, 1, 0.2f, 0.8f, 1, 1, 0.2f, 0.8f, 1, 1, 0.5f, 0.5f, 0.5f, 1, 10, 0, 0, 0};
    glGenBuffers(2, ubo);
    glBindBuffer(GL_UNIFORM_BUFFER, ubo[0]);
    glBufferData(GL_UNIFORM_BUFFER, sizeof lighting, lighting, GL_STATIC_DRAW);
    glBindBuffer(GL_UNIFORM_BUFFER, ubo[1]);
    glBufferData(GL_UNIFORM_BUFFER, sizeof material, material, GL_STATIC_DRAW);
    glUniformBlockBinding(program, glGetUniformBlockIndex(program, "LightingParameters"), 0);
    glUniformBlockBinding(program, glGetUniformBlockIndex(program, "FrontMaterialParameters"), 1);
    glBindBufferBase(GL_UNIFORM_BUFFER, 0, ubo[0]);
    glBindBufferBase(GL_UNIFORM_BUFFER, 1, ubo[1]);

    // The engine's default view: camera at (0, 0, 2) looking at the origin,
    // 45 degrees, near 0.1, far 100.
    const float f = 1.0f / std::tan(45.0f * (float)M_PI / 360.0f), aspect = (float)kWidth / kHeight;
    const float n = 0.1f, fa = 100.0f;
    const Mat projection = {f / aspect, 0, 0, 0, 0, f, 0, 0, 0, 0, (fa + n) / (n - fa), -1, 0, 0,
                            2 * fa * n / (n - fa), 0};
    mv = {0.6f, 0, 0, 0, 0, 0.6f, 0, 0, 0, 0, 0.6f, 0, 0, 0, -2, 1};
    mvp = multiply(projection, mv);
    glViewport(0, 0, kWidth, kHeight);
    glEnable(GL_DEPTH_TEST);
    glDepthMask(GL_TRUE);
    glClearColor(0, 0, 0, 1);
    return glGetError() == GL_NO_ERROR;
  }

  void frame() {
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glUseProgram(program);
    glUniformMatrix4fv(mvpAt, 1, GL_FALSE, mvp.data());
    glUniformMatrix4fv(mvAt, 1, GL_FALSE, mv.data());
    glBindVertexArray(vao);
    glDrawElements(GL_TRIANGLES, indexCount, GL_UNSIGNED_INT, nullptr);
    glFinish();
  }

  ~Plain() {
    if (!dpy) return;
    if (ctx) {
      glXMakeContextCurrent(dpy, None, None, nullptr);
      glXDestroyContext(dpy, ctx);
    }
    if (pbuffer) glXDestroyPbuffer(dpy, pbuffer);
    if (window) XDestroyWindow(dpy, window);
    XCloseDisplay(dpy);
  }
};

void runPlain(benchmark::State &state, bool toWindow) {
  Plain plain;
  if (!plain.open(toWindow)) return state.SkipWithError("no GL 3.3 display");
  plain.frame();
  if (!ringDrawn()) return state.SkipWithError("no torus drawn");
  for (auto _ : state) plain.frame();
  if (glGetError() != GL_NO_ERROR) state.SkipWithError("a GL error");
}

void BM_PlainGlxTorusFrame(benchmark::State &state) { runPlain(state, true); }
BENCHMARK(BM_PlainGlxTorusFrame)->Unit(benchmark::kMicrosecond);

void BM_PlainGlxTorusFrameInAPbuffer(benchmark::State &state) { runPlain(state, false); }
BENCHMARK(BM_PlainGlxTorusFrameInAPbuffer)->Unit(benchmark::kMicrosecond);

}  // namespace
