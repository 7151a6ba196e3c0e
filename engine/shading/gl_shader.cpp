// Least form of the shader object: a shader description read with the
// framework's XML calls, GLSL 330 core compiled and linked, and every
// parameter with a state set from the emulated GL state at "bind".
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "engine/core/gl_symbols.h"
#include "engine/shading/shading_neighbours_internal.h"
#include "rvx/rvx_xml.h"
#include "zel/locatefile.h"
#include "zel/path_file.h"
#include "zel/sysfile.h"
#include "zel/sysmem.h"
#include "zel/zelstring.h"

// Takes a shader from XML text to a bound GL program in stages, each recorded in a flag: reading
// sets loaded, compiling sets compiled, linking sets linked. Binding runs whichever stages are
// still due, then walks the parameter list and uploads each value. A failed compile or link sets a
// flag that stops binding from trying again until releaseGl clears it, which reading or compiling
// anew does. GL names released while no context is current wait in a shared list, emptied at the
// next compile or bind that has one.
struct t_rvx_gl_shader;

namespace {

// The uniform blocks that are filled from the GL state. kNoBlock marks a parameter set through
// plain glUniform calls.
enum BlockKind { kNoBlock, kLighting, kFog, kFrontMaterial, kBackMaterial };

// One "param" element with what the linked program knows about it. Copies share the ubo pointer
// and there is no destructor, so releaseGl must free the buffers before the list is cleared or
// deleted.
struct Param {
  t_rvx_gl_shader_param_state ps{};
  t_symbol *type = nullptr;
  bool inverse = false;
  std::vector<float> values;
  // For an ordinary parameter this is the uniform location, with -1 for none. For a uniform block
  // it holds the binding point instead, which uploadBlock passes to glBindBufferBase.
  GLint uniform = -1;
  GLuint block = GL_INVALID_INDEX;
  BlockKind kind = kNoBlock;
  t_rvx_gl_vbo *ubo = nullptr;
};

// A small object that gives access to the source texts through write_buffer. Its shader pointer is
// a back reference, and the shader owns and frees this object.
struct Program {
  t_object ob;
  struct t_rvx_gl_shader *shader;
};

}  // namespace

struct t_rvx_gl_shader {
  t_object ob;
  t_object *owner;
  // The list and the strings are held by pointer because the object's memory comes from
  // rvx_object_alloc, which runs no C++ constructors. shaderNew creates them and shaderFree
  // deletes them.
  std::vector<Param> *params;
  std::string *vp, *fp, *gp;
  GLuint program;
  char loaded, compiled, linked, failed;
  // Vertex, fragment and geometry stage in that order, the order of the tables in shaderCompile.
  // Zero means the stage does not exist.
  GLuint stages[3];
  t_atom_long enable;
  t_symbol *name;
  t_atom_long image_mipmaps;
  Program *program_object;
  // One flag per texture unit, 1 where the unit last held a rectangle texture.
  // rvx_gl_state_update_shader_texstate compares against it to notice a change.
  char tex_rectangle[32];
  // The drawing context's name, kept for its owner (every context shares
  // the root's programs).
  t_symbol *drawto;
  // The description file last read by "file" (the empty symbol for none).
  t_symbol *file;
};

namespace {

void *g_class = nullptr;
void *g_program_class = nullptr;
// When set, shaderBind reads this state in place of the drawing state. It is borrowed, so whoever
// sets it must clear it before the state goes away.
t_rvx_gl_state *g_current_state = nullptr;
// GL names of freed shaders that waited for a context: 0 program, 1 stage,
// 2 buffer. Every context shares objects with the root context, so any
// current one will do.
struct Pending {
  int kind;
  GLuint name;
};
std::vector<Pending> g_pending;

void flushPending() {
  // Without a current context the list is kept as it is, because GL calls need one.
  if (g_pending.empty() || !rvx_gl_get_context()) return;
  for (const Pending &p : g_pending) {
    if (p.kind == 0) glDeleteProgram(p.name);
    else if (p.kind == 1) glDeleteShader(p.name);
    else glDeleteBuffers(1, &p.name);
  }
  g_pending.clear();
}

void deleteGl(GLuint name, int kind) {
  // Zero is the name of nothing, so stages that were never created can be passed in without a test
  // by the caller.
  if (!name) return;
  if (!rvx_gl_get_context()) {
    g_pending.push_back({kind, name});
    return;
  }
  if (kind == 0) glDeleteProgram(name);
  else if (kind == 1) glDeleteShader(name);
  else glDeleteBuffers(1, &name);
}

// Takes the shader back to its state before compiling. Sources, parameters and their values stay,
// so it can be compiled again, while every location found by the last link is forgotten.
void releaseGl(t_rvx_gl_shader *x) {
  for (GLuint &s : x->stages) {
    deleteGl(s, 1);
    s = 0;
  }
  deleteGl(x->program, 0);
  x->program = 0;
  x->compiled = x->linked = x->failed = 0;
  for (Param &p : *x->params) {
    if (p.ubo) {
      // Without a context its GL name waits with the program's.
      if (!rvx_gl_get_context()) {
        deleteGl(p.ubo->name, 2);
        // The name has just been queued for later, so the buffer object is reset before it is
        // freed. Otherwise the same name would be in two hands.
        rvx_gl_vbo_reset(p.ubo);
      }
      rvx_gl_vbo_free(p.ubo);
      p.ubo = nullptr;
    }
    p.uniform = -1;
    p.block = GL_INVALID_INDEX;
    p.ps.location = -1;
  }
}

void *shaderNew(t_object *owner) {
  // The stages, program name and flags are not set below, yet releaseGl reads them, so this relies
  // on the allocation being zeroed.
  auto *x = static_cast<t_rvx_gl_shader *>(rvx_object_alloc(g_class));
  if (!x) return nullptr;
  x->owner = owner;
  x->params = new std::vector<Param>();
  x->vp = new std::string();
  x->fp = new std::string();
  x->gp = new std::string();
  x->enable = 1;
  x->name = vs_empty;
  x->drawto = vs_empty;
  x->file = vs_empty;
  x->program_object = static_cast<Program *>(rvx_object_alloc(g_program_class));
  if (x->program_object) x->program_object->shader = x;
  return x;
}

void shaderFree(t_rvx_gl_shader *x) {
  // This comes first because it walks params to free the uniform buffers, and params is deleted a
  // few lines down.
  releaseGl(x);
  if (x->program_object) object_free(x->program_object);
  delete x->params;
  delete x->vp;
  delete x->fp;
  delete x->gp;
}

BlockKind blockKindOf(t_symbol *state) {
  // Symbols are compared by pointer, which works because equal names share one symbol. A null
  // state matches none of these and falls through to kNoBlock.
  if (state == vs_LIGHT) return kLighting;
  if (state == vs_FOG) return kFog;
  if (state == vs_FRONT_MATERIAL) return kFrontMaterial;
  if (state == vs_BACK_MATERIAL) return kBackMaterial;
  return kNoBlock;
}

t_zel_err shaderReadbuffer(t_rvx_gl_shader *x, const char *text) {
  if (!text) return kVekInvp;
  t_zel_err err = kVekNone;
  t_rvx_xml_document *doc = rvx_xml_document_read_buffer(text, (long)std::strlen(text), &err);
  if (!doc) {
    rvx_object_error(x, "rvx.gl.shader: the shader description could not be read");
    return kVekEror;
  }
  t_rvx_xml_element *root = rvx_xml_document_getroot(doc);
  if (!root || rvx_xml_element_getname(root) != vs_ruvexshader) {
    rvx_object_error(x, "rvx.gl.shader: the description's root is not ruvexshader");
    rvx_xml_document_free(doc);
    return kVekEror;
  }
  // Up to here nothing has been touched, so text that can't be parsed or has the wrong root leaves
  // the present program working. From here on the old shader is gone, whatever the new description
  // holds.
  releaseGl(x);
  x->params->clear();
  x->vp->clear();
  x->fp->clear();
  x->gp->clear();
  long n = 0;
  t_rvx_xml_element **params = rvx_xml_element_getelementsbytagname(root, "param", &n);
  for (long i = 0; i < n; ++i) {
    Param p;
    rvx_xml_element_getattribute_sym(params[i], "name", &p.ps.name);
    rvx_xml_element_getattribute_sym(params[i], "type", &p.type);
    rvx_xml_element_getattribute_sym(params[i], "state", &p.ps.state);
    const char *transform = rvx_xml_element_getattribute(params[i], "transform");
    p.inverse = transform && !std::strcmp(transform, "INVERSE");
    p.ps.location = -1;
    p.kind = blockKindOf(p.ps.state);
    float values[16];
    const long count = rvx_xml_element_getattribute_float_array(params[i], "default", 16, values);
    // At most 16 defaults are kept, enough for one mat4, and this is also the size of the local
    // array.
    p.values.assign(values, values + (count < 16 ? count : 16));
    // A param without a name is dropped, so the code that walks the list can use ps.name without
    // testing it.
    if (p.ps.name) x->params->push_back(p);
  }
  if (params) rvx_disposeptr(params);
  t_rvx_xml_element **langs = rvx_xml_element_getelementsbytagname(root, "language", &n);
  for (long i = 0; i < n; ++i) {
    const char *lname = rvx_xml_element_getattribute(langs[i], "name");
    // A language element with no name counts as glsl, and only a different name is skipped. The
    // break at the end of the loop means the first accepted element is the one used.
    if (lname && std::strcmp(lname, "glsl")) continue;
    long pc = 0;
    t_rvx_xml_element **programs = rvx_xml_element_getelementsbytagname(langs[i], "program", &pc);
    for (long j = 0; j < pc; ++j) {
      const char *pname = rvx_xml_element_getattribute(programs[j], "name");
      if (!pname) continue;
      std::string *dst = !std::strcmp(pname, "vp") ? x->vp : !std::strcmp(pname, "fp") ? x->fp
                         : !std::strcmp(pname, "gp")                                  ? x->gp
                                                                                     : nullptr;
      if (dst) *dst = rvx_xml_element_gettext(programs[j]);
    }
    if (programs) rvx_disposeptr(programs);
    break;
  }
  if (langs) rvx_disposeptr(langs);
  rvx_xml_document_free(doc);
  // Vertex and fragment sources are both required. A geometry source is optional and its absence
  // is not reported.
  x->loaded = !x->vp->empty() && !x->fp->empty();
  if (!x->loaded) rvx_object_error(x, "rvx.gl.shader: the description has no vp and fp programs");
  return x->loaded ? kVekNone : kVekEror;
}

// "file": the description is found by name in the search path and read as
// "readbuffer" reads one held in memory.
t_zel_err shaderFileSet(t_rvx_gl_shader *x, t_object *, long argc, t_atom *argv) {
  if (argc < 1 || !argv || atom_gettype(argv) != atomtype_sym) return kVekInvp;
  t_symbol *name = atom_getsym(argv);
  char found[MAX_PATH_CHARS] = {0};
  std::snprintf(found, sizeof found, "%s", name->s_name);
  short path = 0;
  t_fourcc type = 0;
  // The search gets the writable copy in found rather than the symbol's own text, and the open
  // below uses that copy together with the path that was filled in.
  if (!found[0] || locatefile_extended(found, &path, &type, nullptr, 0)) {
    rvx_object_error(x, "rvx.gl.shader: can't find the shader file %s", name->s_name);
    return kVekEror;
  }
  t_filehandle f = nullptr;
  if (path_opensysfile(found, path, &f, READ_PERM) || !f) {
    rvx_object_error(x, "rvx.gl.shader: can't open the shader file %s", name->s_name);
    return kVekEror;
  }
  char *text = nullptr;
  const t_zel_err read = sysfile_readtoptr(f, &text);
  sysfile_close(f);
  if (read != KERR_NONE || !text) {
    if (text) sysmem_freeptr(text);
    rvx_object_error(x, "rvx.gl.shader: can't read the shader file %s", name->s_name);
    return kVekEror;
  }
  // The block has no end mark of its own.
  std::string description(text, (size_t)sysmem_ptrsize(text));
  sysmem_freeptr(text);
  // Recorded before parsing, so file names the last description that could be read from disk, even
  // when its content is then rejected.
  x->file = name;
  return shaderReadbuffer(x, description.c_str());
}

}  // namespace

namespace vek::shading {
// A GL log as one console line.
std::string oneLine(std::string log) {
  // Cuts the string at the first zero byte, since the callers size it to GL's length, which counts
  // the terminator. A log of "a", newline, "b", newline and the terminator comes out as "a b".
  log.resize(std::strlen(log.c_str()));
  for (char &c : log)
    if (c == '\n' || c == '\r') c = ' ';
  while (!log.empty() && log.back() == ' ') log.pop_back();
  return log;
}
}  // namespace vek::shading

namespace {
using vek::shading::oneLine;

// Posts the stage's log as one line; non-zero when it failed.
bool stageFailed(t_rvx_gl_shader *x, GLuint stage, const char *which) {
  GLint ok = GL_FALSE;
  glGetShaderiv(stage, GL_COMPILE_STATUS, &ok);
  if (ok) return false;
  GLint length = 0;
  glGetShaderiv(stage, GL_INFO_LOG_LENGTH, &length);
  // Never shorter than one character, so the address of the first is valid and GL has room for its
  // terminator even when it reports length 0.
  std::string log(length > 0 ? (size_t)length : 1, '\0');
  glGetShaderInfoLog(stage, (GLsizei)log.size(), nullptr, &log[0]);
  log = oneLine(log);
  rvx_gl_object_error(&x->ob, "rvx.gl.shader: %s: %s program: %s", x->name->s_name, which, log.c_str());
  return true;
}

t_zel_err shaderCompile(t_rvx_gl_shader *x) {
  if (!x->loaded) return kVekEror;
  if (!rvx_gl_get_context()) return kVekInob;
  flushPending();
  // Drops the stages, program and buffers of an earlier compile, and clears failed, so calling
  // compile directly is a way to retry after an error.
  releaseGl(x);
  const std::string *texts[3] = {x->vp, x->fp, x->gp};
  const GLenum kinds[3] = {GL_VERTEX_SHADER, GL_FRAGMENT_SHADER, GL_GEOMETRY_SHADER};
  const char *names[3] = {"vp", "fp", "gp"};
  for (int i = 0; i < 3; ++i) {
    // An empty text leaves the stage at zero, and shaderLink attaches only non-zero stages. This
    // is how a shader without a geometry program gets through.
    if (texts[i]->empty()) continue;
    x->stages[i] = glCreateShader(kinds[i]);
    const char *src = texts[i]->c_str();
    glShaderSource(x->stages[i], 1, &src, nullptr);
    glCompileShader(x->stages[i]);
    if (stageFailed(x, x->stages[i], names[i])) {
      // shaderBind checks this flag, so a broken shader posts its log once and not at every draw.
      x->failed = 1;
      return kVekEror;
    }
  }
  x->compiled = 1;
  return kVekNone;
}

// Needs a linked program, and must run again after each link because GL assigns locations and
// resets block bindings at that point.
void resolveLocations(t_rvx_gl_shader *x) {
  GLuint point = 0;
  for (Param &p : *x->params) {
    const char *n = p.ps.name->s_name;
    p.ps.location = glGetAttribLocation(x->program, n);
    p.uniform = glGetUniformLocation(x->program, n);
    p.block = glGetUniformBlockIndex(x->program, n);
    if (p.block != GL_INVALID_INDEX) {
      glUniformBlockBinding(x->program, p.block, point);
      // Each block found gets the next binding point in list order. With a lighting block, a plain
      // vec4 and a fog block in the list, lighting gets 0, the vec4 keeps its location, and fog
      // gets 1.
      p.ps.location = -1;
      p.uniform = (GLint)point++;
    }
  }
}

t_zel_err shaderLink(t_rvx_gl_shader *x) {
  // Compiles first when that has not been done, so a caller may go straight to link. Not being
  // loaded or having no context then shows up here as a plain error.
  if (!x->compiled && shaderCompile(x) != kVekNone) return kVekEror;
  x->program = glCreateProgram();
  for (GLuint s : x->stages)
    if (s) glAttachShader(x->program, s);
  glLinkProgram(x->program);
  GLint ok = GL_FALSE;
  glGetProgramiv(x->program, GL_LINK_STATUS, &ok);
  if (!ok) {
    // Posts the linker's log while the program still exists. The failed program is kept until the
    // next releaseGl.
    rvx_gl_shader_error_glsl_program(&x->ob, x->program, x->name->s_name);
    x->failed = 1;
    return kVekEror;
  }
  x->linked = 1;
  resolveLocations(x);
  return kVekNone;
}

// The fog record as the shaders read it: no fog (scale 0) while the state
// has fog off or its scale is not finite (end equal to start), which would
// otherwise give inf x 0 and garbage pixels.
void fogForUpload(const t_rvx_gl_state *s, const t_rvx_gl_state_parameters *p, t_rvx_gl_fog *out) {
  *out = p->fog;
  if ((s && !s->fog) || !std::isfinite(out->scale)) out->scale = 0;
}

void uploadBlock(t_rvx_gl_shader *, Param &p, const t_rvx_gl_state *s, const t_rvx_gl_state_parameters *block) {
  if (p.block == GL_INVALID_INDEX) return;  // the program lacks the block
  const void *data = nullptr;
  long size = 0;
  t_rvx_gl_fog fog;
  float material[20] = {};
  switch (p.kind) {
    case kLighting:
      data = &block->lighting;
      size = (long)sizeof block->lighting;
      break;
    case kFog:
      fogForUpload(s, block, &fog);
      data = &fog;
      size = (long)sizeof fog;
      break;
    case kFrontMaterial:
    case kBackMaterial: {
      // std140 rounds the block up to 80 bytes.
      const bool back = p.kind == kBackMaterial || (p.kind == kFrontMaterial && s && s->back_material);
      // The array starts zeroed and the record is copied over its start, so the padding up to 20
      // floats, or 80 bytes, is uploaded as zeros.
      std::memcpy(material, back ? &block->back_material : &block->front_material, sizeof(t_rvx_gl_material));
      data = material;
      size = (long)sizeof material;
      break;
    }
    default: return;
  }
  // The buffer is made at the first upload and reused by later binds. If it can't be made the
  // block is skipped for this bind, and the next one tries again.
  if (!p.ubo) {
    p.ubo = rvx_gl_vbo_new();
    if (!p.ubo) return;
    rvx_gl_vbo_create(p.ubo, GL_UNIFORM_BUFFER, GL_STREAM_DRAW);
  }
  rvx_gl_vbo_submit(p.ubo, size, data);
  glBindBufferBase(GL_UNIFORM_BUFFER, (GLuint)p.uniform, p.ubo->name);
}

void setMatrix(GLint at, const t_rvx_mat4 &m, bool inverse) {
  if (!inverse) {
    glUniformMatrix4fv(at, 1, GL_FALSE, m.m);
    return;
  }
  t_rvx_mat4 inv;
  // Starting from identity means that an inversion which writes nothing uploads a usable matrix
  // rather than whatever was on the stack.
  rvx_mat4_identity(&inv);
  rvx_mat4_invert(&inv, &m);
  glUniformMatrix4fv(at, 1, GL_FALSE, inv.m);
}

void setValues(const Param &p) {
  const std::vector<float> &v = p.values;
  // A negative location means the linked program doesn't use this uniform, which is normal when
  // the GLSL compiler has dropped it.
  if (v.empty() || p.uniform < 0) return;
  const char *t = p.type ? p.type->s_name : "float";
  // Samplers go through glUniform1i because GL accepts only integers for them, the value being the
  // texture unit. A sampler2D with default 1 therefore reads from unit 1.
  if (!std::strcmp(t, "int") || !std::strncmp(t, "sampler", 7)) glUniform1i(p.uniform, (GLint)v[0]);
  else if (!std::strcmp(t, "vec2") && v.size() >= 2) glUniform2fv(p.uniform, 1, v.data());
  else if (!std::strcmp(t, "vec3") && v.size() >= 3) glUniform3fv(p.uniform, 1, v.data());
  else if (!std::strcmp(t, "vec4") && v.size() >= 4) glUniform4fv(p.uniform, 1, v.data());
  else if (!std::strcmp(t, "mat4") && v.size() >= 16) glUniformMatrix4fv(p.uniform, 1, GL_FALSE, v.data());
  else glUniform1f(p.uniform, v[0]);
}

void setFromState(t_rvx_gl_shader *x, Param &p, const t_rvx_gl_state *s, const t_rvx_gl_state_parameters *b) {
  t_symbol *st = p.ps.state;
  // Blocks are handled before the location test below, since for them uniform is a binding point
  // and uploadBlock makes its own check.
  if (p.kind != kNoBlock) {
    if (b) uploadBlock(x, p, s, b);
    return;
  }
  if (p.uniform < 0) return;
  // A parameter with no state, or a bind with no state record to read, uses the values from the
  // description or from a later "param" message.
  if (!st || !b) {
    setValues(p);
    return;
  }
  const char *n = st->s_name;
  if (st == vs_MODELVIEW_PROJECTION_MATRIX) {
    t_rvx_mat4 mvp;
    // Only the two factors are kept in the state, so the product is formed again for each
    // parameter that asks for it, and setMatrix inverts the product if INVERSE was given.
    rvx_mat4_mult(&mvp, &b->projection, &b->modelview);
    setMatrix(p.uniform, mvp, p.inverse);
  } else if (st == vs_MODELVIEW_MATRIX) {
    setMatrix(p.uniform, b->modelview, p.inverse);
  } else if (st == vs_VIEW_MATRIX) {
    setMatrix(p.uniform, b->view, p.inverse);
  } else if (!std::strncmp(n, "TEXTURE", 7) && std::strstr(n, "_MATRIX")) {
    // Reads the unit number after the seven letters of TEXTURE: TEXTURE3_MATRIX gives 3, and
    // TEXTURE_MATRIX has no digits and gives 0. Units from 32 up lie outside the range accepted
    // here and leave the uniform as it was.
    const long unit = std::strtol(n + 7, nullptr, 10);
    if (unit >= 0 && unit < 32) setMatrix(p.uniform, b->texture_matrix[unit], p.inverse);
  } else if (st == vs_TEX_PLANE_S) {
    glUniform4fv(p.uniform, 1, b->tex_plane_s);
  } else if (st == vs_TEX_PLANE_T) {
    glUniform4fv(p.uniform, 1, b->tex_plane_t);
  } else if (st == vs_COLOR0 || st == vs_COLOR) {
    glUniform4fv(p.uniform, 1, b->color);
  } else if (st == vs_POINT_SIZE) {
    glUniform1f(p.uniform, b->point_size);
  } else if (st == vs_LINE_WIDTH) {
    glUniform1f(p.uniform, b->line_width);
  } else if (st == vs_VIEWPORT) {
    glUniform2f(p.uniform, (float)b->viewport[0], (float)b->viewport[1]);
  } else {
    // A state name that has no branch above falls back to the parameter's own values.
    setValues(p);
  }
}

t_zel_err shaderBind(t_rvx_gl_shader *x, t_object *) {
  // A disabled shader answers success and leaves the current GL program alone. rvx_gl_shader_bind
  // tests enable itself because it needs the opposite answer.
  if (!x->enable) return kVekNone;
  if (!rvx_gl_get_context()) return kVekInob;
  flushPending();
  if (!x->linked) {
    if (x->failed || !x->loaded) return kVekEror;
    if (shaderLink(x) != kVekNone) return kVekEror;
  }
  // Must come before the parameters are set, as the glUniform calls act on whichever program is in
  // use.
  glUseProgram(x->program);
  const t_rvx_gl_state *s = g_current_state ? g_current_state : rvx_gl_state_get_drawing();
  const t_rvx_gl_state_parameters *b = rvx_gl_state_getparams();
  // Parameters that rvx_gl_state_getparams returns win over those inside the state. Both can be
  // missing, and then b stays null and setFromState uses stored values.
  if (!b && s) b = &s->params;
  for (Param &p : *x->params) setFromState(x, p, s, b);
  return kVekNone;
}

t_zel_err shaderUnbind(t_rvx_gl_shader *x, t_object *) {
  if (rvx_gl_get_context()) glUseProgram(0);
  return x ? kVekNone : kVekInvp;
}

void *shaderGetparamstate(t_rvx_gl_shader *x, t_symbol *state) {
  if (!state) return nullptr;
  // Links early if that is possible, so the location in the returned record is the real one.
  // Without a context the record still comes back, with location -1.
  if (!x->linked && x->loaded && !x->failed && rvx_gl_get_context()) shaderLink(x);
  for (Param &p : *x->params)
    if (p.ps.state == state) return &p.ps;
  return nullptr;
}

long shaderRxsLoaded(t_rvx_gl_shader *x) { return x->loaded; }
long shaderNeedsTransform(t_rvx_gl_shader *) { return 0; }
void *shaderTransform(t_rvx_gl_shader *, long, t_object *) { return nullptr; }
// It never transforms, so there is no transformed copy to show.
void *shaderGetlasttransformedshader(t_rvx_gl_shader *) { return nullptr; }
long shaderHastessprogram(t_rvx_gl_shader *) { return 0; }
void *shaderGetprogram(t_rvx_gl_shader *x) { return x->program_object; }

void *shaderGetparamdict(t_rvx_gl_shader *x) {
  t_dictionary *d = dictionary_new();
  for (const Param &p : *x->params) {
    // Parameters driven by the state are left out, as are those with no values. A single value is
    // stored as a float and several as an atom array, and shaderSetparamsfromdict accepts both
    // forms.
    if (p.ps.state || p.values.empty()) continue;
    if (p.values.size() == 1) {
      dictionary_appendfloat(d, p.ps.name, p.values[0]);
      continue;
    }
    std::vector<t_atom> atoms(p.values.size());
    for (size_t i = 0; i < p.values.size(); ++i) atom_setfloat(&atoms[i], p.values[i]);
    dictionary_appendatoms(d, p.ps.name, (long)atoms.size(), atoms.data());
  }
  return d;
}

t_zel_err shaderSetparamsfromdict(t_rvx_gl_shader *x, t_dictionary *d) {
  if (!d) return kVekInvp;
  for (Param &p : *x->params) {
    long count = 0;
    t_atom *atoms = nullptr;
    double one = 0;
    // A name missing from the dictionary keeps its present values, because both lookups fail and
    // the loop moves on.
    if (dictionary_getatoms(d, p.ps.name, &count, &atoms) != kVekNone || count < 1 || !atoms) {
      if (dictionary_getfloat(d, p.ps.name, &one) == kVekNone) p.values.assign(1, (float)one);
      continue;
    }
    p.values.resize((size_t)(count < 16 ? count : 16));
    for (size_t i = 0; i < p.values.size(); ++i) p.values[i] = (float)atom_getfloat(&atoms[i]);
  }
  return kVekNone;
}

// "param" name values...: the values of a parameter that has no state
// (at most 16), used from the next bind on. An unknown name changes
// nothing.
t_zel_err shaderParam(t_rvx_gl_shader *x, t_symbol *, long argc, t_atom *argv) {
  if (argc < 2 || !argv || atom_gettype(argv) != atomtype_sym) return kVekInvp;
  t_symbol *name = atom_getsym(argv);
  for (Param &p : *x->params) {
    // A parameter that has a state is passed over, so naming one ends in the error at the bottom,
    // the same as an unknown name.
    if (p.ps.name != name || p.ps.state) continue;
    const long n = argc - 1 < 16 ? argc - 1 : 16;
    p.values.resize((size_t)n);
    for (long i = 0; i < n; ++i) p.values[(size_t)i] = (float)atom_getfloat(argv + 1 + i);
    return kVekNone;
  }
  return kVekEror;
}

t_zel_err shaderBindTextures(t_rvx_gl_shader *x) { return rvx_gl_shader_bind_textures(&x->ob); }
t_zel_err shaderUnbindTextures(t_rvx_gl_shader *x) { return rvx_gl_shader_unbind_textures(&x->ob); }

t_zel_err programWriteBuffer(Program *x, t_string *text) {
  if (!text || !x->shader) return kVekInvp;
  string_append(text, x->shader->vp->c_str());
  string_append(text, x->shader->fp->c_str());
  string_append(text, x->shader->gp->c_str());
  return kVekNone;
}

}  // namespace

extern "C" {

t_zel_err rvx_gl_shader_init(void) {
  vek::symbolsInit();
  // g_class is assigned at the very end, so it is non-null only after both classes are registered.
  if (g_class) return kVekNone;
  using vek::glMethod;
  void *pc = rvx_class_new(vs_rvx_gl_shader_program, nullptr, nullptr, sizeof(Program), 0L);
  if (!pc) return kVekEror;
  rvx_class_addmethod(pc, glMethod(programWriteBuffer), "write_buffer", RVX_METHOD_CANT, 0L);
  rvx_class_register(pc);
  // Stored before the shader class is made, because shaderNew allocates a program object from it
  // for every shader.
  g_program_class = pc;
  void *c = rvx_class_new(vs_rvx_gl_shader, glMethod(shaderNew), glMethod(shaderFree), sizeof(t_rvx_gl_shader),
                          (long)RVX_METHOD_CANT, 0L);
  if (!c) return kVekEror;
  rvx_class_addmethod(c, glMethod(shaderReadbuffer), "readbuffer", RVX_METHOD_CANT, 0L);
  rvx_class_addmethod(c, glMethod(shaderCompile), "compile", RVX_METHOD_CANT, 0L);
  rvx_class_addmethod(c, glMethod(shaderLink), "link", RVX_METHOD_CANT, 0L);
  rvx_class_addmethod(c, glMethod(shaderBind), "bind", RVX_METHOD_CANT, 0L);
  rvx_class_addmethod(c, glMethod(shaderUnbind), "unbind", RVX_METHOD_CANT, 0L);
  rvx_class_addmethod(c, glMethod(shaderGetparamstate), "getshaderparamstate", RVX_METHOD_CANT, 0L);
  rvx_class_addmethod(c, glMethod(shaderRxsLoaded), "rxs_loaded", RVX_METHOD_CANT, 0L);
  rvx_class_addmethod(c, glMethod(shaderNeedsTransform), "needs_transform", RVX_METHOD_CANT, 0L);
  rvx_class_addmethod(c, glMethod(shaderTransform), "transform", RVX_METHOD_CANT, 0L);
  rvx_class_addmethod(c, glMethod(shaderGetlasttransformedshader), "getlasttransformedshader", RVX_METHOD_CANT, 0L);
  rvx_class_addmethod(c, glMethod(shaderHastessprogram), "hastessprogram", RVX_METHOD_CANT, 0L);
  rvx_class_addmethod(c, glMethod(shaderGetparamdict), "getparamdict", RVX_METHOD_CANT, 0L);
  rvx_class_addmethod(c, glMethod(shaderSetparamsfromdict), "setparamsfromdict", RVX_METHOD_CANT, 0L);
  rvx_class_addmethod(c, glMethod(shaderParam), "param", RVX_METHOD_GIMME, 0L);
  rvx_class_addmethod(c, glMethod(shaderBindTextures), "bind_textures", RVX_METHOD_CANT, 0L);
  rvx_class_addmethod(c, glMethod(shaderUnbindTextures), "unbind_textures", RVX_METHOD_CANT, 0L);
  rvx_class_addmethod(c, glMethod(shaderGetprogram), "getprogram", RVX_METHOD_CANT, 0L);
  rvx_class_addattr(c, vek::offsetAttr("enable", "long", RVX_ATTR_FLAGS, nullptr, offsetof(t_rvx_gl_shader, enable)));
  rvx_class_addattr(c, vek::offsetAttr("name", "symbol", RVX_ATTR_FLAGS, nullptr, offsetof(t_rvx_gl_shader, name)));
  rvx_class_addattr(c, vek::offsetAttr("drawto", "symbol", RVX_ATTR_FLAGS, nullptr, offsetof(t_rvx_gl_shader, drawto)));
  // Unlike the plain offset attributes around it, this one is built with a setter, so assigning
  // "file" runs shaderFileSet, which loads the description as well as storing the name.
  rvx_class_addattr(c, static_cast<t_object *>(
                           rvx_object_new(vs_rvx_attr_offset, vs_file, vs_symbol, (void *)(long)RVX_ATTR_FLAGS, nullptr,
                                          (void *)glMethod(shaderFileSet), (void *)offsetof(t_rvx_gl_shader, file))));
  rvx_class_addattr(c, vek::offsetAttr("image_mipmaps", "long", RVX_ATTR_FLAGS, nullptr,
                                       offsetof(t_rvx_gl_shader, image_mipmaps)));
  rvx_class_register(c);
  g_class = c;
  return kVekNone;
}

void rvx_gl_shader_set_current_state(t_rvx_gl_state *state) { g_current_state = state; }
t_rvx_gl_state *rvx_gl_shader_get_current_state(void) { return g_current_state; }

t_zel_err rvx_gl_shader_bind_textures(t_object *shader) { return shader ? kVekNone : kVekInvp; }
t_zel_err rvx_gl_shader_unbind_textures(t_object *shader) { return shader ? kVekNone : kVekInvp; }

long rvx_gl_state_update_shader_texstate(t_rvx_gl_state *state, t_object *shader) {
  if (!state || !shader || rvx_object_classname(shader) != vs_rvx_gl_shader) return 0;
  auto *x = reinterpret_cast<t_rvx_gl_shader *>(shader);
  long changed = 0;
  // All 32 units are visited, with those past texture_count counted as not rectangle, so removing
  // such a texture is noticed too. The flags are updated on the way, and a second call with the
  // same textures returns 0.
  for (long u = 0; u < 32; ++u) {
    const char rect =
        u < state->texture_count && state->textures[u] && object_attr_getlong(state->textures[u], vs_rectangle);
    if (x->tex_rectangle[u] != rect) changed = 1;
    x->tex_rectangle[u] = rect;
  }
  return changed;
}

GLuint rvx_gl_shader_get_glprogram(t_object *shader) {
  if (!shader || rvx_object_classname(shader) != vs_rvx_gl_shader) return 0;
  auto *x = reinterpret_cast<t_rvx_gl_shader *>(shader);
  // Zero until a link has succeeded, so a caller doesn't receive the name of a program that failed
  // to link.
  return x->linked ? x->program : 0;
}

// For a program that was linked again outside shaderLink: the old locations no longer hold, so
// they are looked up afresh. A shader that is not linked is ignored.
void rvx_gl_shader_relinked(t_object *shader) {
  if (!rvx_gl_shader_get_glprogram(shader)) return;
  resolveLocations(reinterpret_cast<t_rvx_gl_shader *>(shader));
}

long rvx_gl_shader_error_glsl_program(t_object *shader, GLuint program, const char *name) {
  GLint length = 0;
  glGetProgramiv(program, GL_INFO_LOG_LENGTH, &length);
  // A length of 1 is only the terminator, so there is nothing to post. The result tells whether a
  // line was posted, not whether the link worked.
  if (length <= 1) return 0;
  std::string log((size_t)length, '\0');
  glGetProgramInfoLog(program, length, nullptr, &log[0]);
  log = oneLine(log);
  if (log.empty()) return 0;
  rvx_gl_object_error(shader, "rvx.gl.shader: %s: %s", name ? name : "", log.c_str());
  return 1;
}

t_zel_err rvx_gl_shader_bind(t_object *shader, t_symbol *, long count, t_atom *atoms) {
  if (!shader || rvx_object_classname(shader) != vs_rvx_gl_shader) return kVekInvp;
  auto *x = reinterpret_cast<t_rvx_gl_shader *>(shader);
  t_object *owner = count > 0 && atoms && atom_gettype(atoms) == atomtype_obj
                        ? static_cast<t_object *>(atom_getobj(atoms))
                        : nullptr;
  // A disabled shader binds nothing, so it cannot answer success here.
  if (!x->enable) return kVekEror;
  return shaderBind(x, owner);
}

t_zel_err rvx_gl_shader_unbind(t_object *shader, t_symbol *, long, t_atom *) {
  if (!shader || rvx_object_classname(shader) != vs_rvx_gl_shader) return kVekInvp;
  rvx_gl_shader_unbind_textures(shader);
  return shaderUnbind(reinterpret_cast<t_rvx_gl_shader *>(shader), nullptr);
}

long rvx_gl_shader_pending_deletions(void) { return (long)g_pending.size(); }

}  // extern "C"
