// Uploading a 640 x 480 matrix to a video plane's texture each frame, ARGB
// "char" and "float32", beside one bare glTexSubImage2D of the same bytes on
// the same context.
// Anchor: a video plane shows a camera or movie matrix at 30 to 60 frames a
// second. Target: each upload within 10 % of the bare call of its kind (the
// texture reuses its storage and hands the matrix's rows to the GL as they
// lie). Run under xvfb-run.
#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

#include "bench/bench_gl.h"
#include "engine/shading/shading_neighbours_internal.h"
#include "zel/qelem.h"

namespace {

constexpr const char *kContext = "textureuploadbench_frame";
t_object *g_render = nullptr;

bool ready() {
  static bool ok = [] {
    g_render = zel_bench::startOffscreenRender(kContext, "/tmp/zel-texture-upload-bench-XXXXXX");
    return g_render != nullptr;
  }();
  return ok;
}

t_object *newMatrix(const char *name, const char *type) {
  t_rvx_matrix_info info;
  rvx_matrix_info_default(&info);
  info.type = gensym(type);
  info.dimcount = 2;
  info.dim[0] = 640;
  info.dim[1] = 480;
  auto *m = static_cast<t_object *>(rvx_object_new(gensym("rvx_matrix"), &info));
  if (!m) return nullptr;
  char *data = nullptr;
  object_method(m, _rvx_sym_getdata, &data);
  object_method(m, _rvx_sym_getinfo, &info);
  if (data) std::memset(data, 0x40, (size_t)info.size);
  return static_cast<t_object *>(rvx_object_register(m, gensym(name)));
}

void uploadToPlane(benchmark::State &state, const char *type) {
  if (!ready()) return state.SkipWithError("no GL display");
  const std::string name = std::string("textureuploadbench_") + type;
  t_object *m = newMatrix(name.c_str(), type);
  auto *plane = static_cast<t_object *>(rvx_object_new(gensym("rvx_gl_videoplane"), gensym(kContext)));
  if (!m || !plane) return state.SkipWithError("no matrix or video plane");
  t_atom a;
  atom_setsym(&a, gensym(name.c_str()));
  object_method(g_render, gensym("setup"));
  for (auto _ : state) {
    object_method_typed(plane, gensym("rvx_matrix"), 1, &a, nullptr);
    sched_dequeue();
    glFinish();
  }
  state.SetBytesProcessed(state.iterations() * 640 * 480 * (type[0] == 'c' ? 4 : 16));
  object_free(plane);
  object_free(m);
}

void BM_VideoplaneUploadChar640x480(benchmark::State &state) { uploadToPlane(state, "char"); }
BENCHMARK(BM_VideoplaneUploadChar640x480)->Unit(benchmark::kMicrosecond);

void BM_VideoplaneUploadFloat640x480(benchmark::State &state) { uploadToPlane(state, "float32"); }
BENCHMARK(BM_VideoplaneUploadFloat640x480)->Unit(benchmark::kMicrosecond);

// The anchor: the same bytes straight into a texture of the same kind.
void bareUpload(benchmark::State &state, bool isChar) {
  if (!ready()) return state.SkipWithError("no GL display");
  object_method(g_render, gensym("setup"));
  std::vector<char> bytes((size_t)(640 * 480 * (isChar ? 4 : 16)), 0x40);
  GLuint tex = 0;
  glGenTextures(1, &tex);
  glBindTexture(GL_TEXTURE_RECTANGLE, tex);
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  const GLenum format = isChar ? GL_BGRA : GL_RGBA, type = isChar ? GL_UNSIGNED_INT_8_8_8_8 : GL_FLOAT;
  glTexImage2D(GL_TEXTURE_RECTANGLE, 0, isChar ? GL_RGBA8 : GL_RGBA32F, 640, 480, 0, format, type, bytes.data());
  for (auto _ : state) {
    glTexSubImage2D(GL_TEXTURE_RECTANGLE, 0, 0, 0, 640, 480, format, type, bytes.data());
    glFinish();
  }
  state.SetBytesProcessed(state.iterations() * (int64_t)bytes.size());
  glBindTexture(GL_TEXTURE_RECTANGLE, 0);
  glDeleteTextures(1, &tex);
}

void BM_BareTexSubImageChar640x480(benchmark::State &state) { bareUpload(state, true); }
BENCHMARK(BM_BareTexSubImageChar640x480)->Unit(benchmark::kMicrosecond);

void BM_BareTexSubImageFloat640x480(benchmark::State &state) { bareUpload(state, false); }
BENCHMARK(BM_BareTexSubImageFloat640x480)->Unit(benchmark::kMicrosecond);

}  // namespace
