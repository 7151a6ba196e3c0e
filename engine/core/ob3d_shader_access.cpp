// Showing the GLSL program an object last drew with in the host's text
// editor. Most objects draw with shaders the engine generated, which no
// user wrote, so the editor only shows them: saving changes nothing.
#include "engine/core/gl_symbols.h"
#include "engine/core/ob3d_internal.h"
#include "zel/zelstring.h"

namespace {

// The shader whose program is shown, or null after posting why.
t_object *shaderOf(t_object *x) {
  auto *geometry = static_cast<t_object *>(object_method(x, vs_get_geometry));
  t_object *shader = nullptr;
  if (geometry) {
    shader = static_cast<t_object *>(object_method(geometry, vs_get_last_shader));
  } else {
    t_symbol *cls = rvx_object_classname(x);
    if (cls == vs_rvx_gl_slab) {
      shader = static_cast<t_object *>(object_method(x, vs_get_shader));
    } else if (cls == vs_rvx_gl_shader) {
      shader = x;
    } else {
      rvx_object_error(x, "get_shader: error getting geometry");
      return nullptr;
    }
  }
  if (shader && object_method(shader, vs_needs_transform))
    shader = static_cast<t_object *>(object_method(shader, vs_getlasttransformedshader));
  return shader;
}

}  // namespace

extern "C" {

void rvx_ob3d_get_vek_shader(t_object *x) {
  if (!x) return;
  t_string *text = string_new("");
  if (!text) return;
  t_object *shader = shaderOf(x);
  t_rvx_ob3d *r = rvx_ob3d_get_ob3d(x);
  auto *program = shader ? static_cast<t_object *>(object_method(shader, vs_getprogram)) : nullptr;
  if (!r || !program) {
    rvx_object_error(x, "get_shader: error getting shader");
    object_free(text);
    return;
  }
  object_method(program, vs_write_buffer, text);
  const char *code = string_getptr(text);
  if (r->shader_editor) {
    t_object *old = r->shader_editor;
    r->shader_editor = nullptr;
    object_free(old);
  }
  if (code && code[0]) {
    auto *editor = static_cast<t_object *>(object_new(vs_nobox, vs_jed, x, 0L));
    if (editor) {
      object_attr_setsym(editor, vs_title, rvx_object_classname(x));
      object_method(editor, vs_settext, code, vs_utf_8);
      object_attr_setlong(editor, vs_visible, 1);
      object_attr_setlong(editor, vs_dirty, 0);
      r->shader_editor = editor;
    }
  } else {
    rvx_object_error(x, "get_shader: no shader code found");
  }
  object_free(text);
}

// The editor is going away: it frees itself.
void *rvx_ob3d_edclose(t_object *x, char **, long, t_object *editor) {
  t_rvx_ob3d *r = x ? rvx_ob3d_get_ob3d(x) : nullptr;
  if (r && (!editor || r->shader_editor == editor)) r->shader_editor = nullptr;
  return nullptr;
}

// Answering 1 tells the editor the text was saved: a shown program is not
// written anywhere.
long rvx_ob3d_edsave(t_object *, char **, long, const char *, short) { return 1; }

}  // extern "C"
