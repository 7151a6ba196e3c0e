// The text object "rvx_gl_text": a text drawn with a host font through the
// font engine's flat interface. "2d" draws atlas quads through the text
// shader, "3d" extruded meshes, "outline" only lays out. The text comes
// from messages or from the rows of a char matrix; two dirty flags say
// when the font and the layout must be remade, which happens in draw.
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <vector>

#include "engine/core/gl_ffp_internal.h"
#include "engine/core/gl_internal.h"
#include "engine/core/gl_state_internal.h"
#include "engine/core/gl_symbols.h"
#include "engine/core/ob3d_internal.h"
#include "engine/objects/text/ftgl.h"
#include "engine/objects/text/gl_text_collect.h"
#include "rvx/rvx.h"

namespace {

using vek::glMethod;

// Filled as the very last step of rvx_gl_text_init, so a non-null value also means that
// registration is complete. A failed attempt leaves it null and a later call starts again.
void *g_class = nullptr;

constexpr long kTextBytes = 32768;
// One byte of the message buffer is kept for the closing zero, so at most 32767 bytes of text fit.
constexpr long kMaxText = kTextBytes - 1;
constexpr long kMaxAtoms = 256;
constexpr long kMaxColumns = 32768;
constexpr long kQuads = 9;
constexpr t_zel_err kEror = vekCode("EROR");

// The geometry stage takes the four corners of a glyph as one lines_adjacency primitive. Emitting
// them as 0, 1, 3, 2 turns corners given in walking order into a strip of the triangles 0-1-3 and
// 1-3-2. The fragment stage reads just the red channel as coverage and scales colour and alpha by
// it alike, which goes with the GL_ONE source factor set in rvx_gl_text_draw.
const char rvx_gl_text_texturefontrxs[] = R"(<ruvexshader name="rvx.gl.text">
<param name="position" type="vec3" state="POSITION"/>
<param name="texcoord" type="vec2" state="TEXCOORD"/>
<param name="tex0" type="int" default="0"/>
<param name="textureMatrix0" type="mat4" state="TEXTURE0_MATRIX"/>
<param name="modelViewProjectionMatrix" type="mat4" state="MODELVIEW_PROJECTION_MATRIX"/>
<param name="color" type="vec4" state="COLOR"/>
<language name="glsl" version="1.5">
<bind param="position" program="vp"/>
<bind param="texcoord" program="vp"/>
<bind param="textureMatrix0" program="vp"/>
<bind param="modelViewProjectionMatrix" program="vp"/>
<bind param="color" program="vp"/>
<bind param="tex0" program="fp"/>
<program name="vp" type="vertex"><![CDATA[#version 330 core
in vec3 position;
in vec2 texcoord;
uniform mat4 textureMatrix0;
uniform mat4 modelViewProjectionMatrix;
uniform vec4 color;
out rvx_PerVertex {
  flat vec4 color;
  vec2 texcoord;
} rvx_out;
void main() {
  gl_Position = modelViewProjectionMatrix * vec4(position, 1.0);
  rvx_out.color = color;
  rvx_out.texcoord = vec2(textureMatrix0 * vec4(texcoord, 0.0, 1.0));
}
]]></program>
<program name="gp" type="geometry" vertices_out="4" input_type="lines_adjacency" output_type="triangle_strip"><![CDATA[#version 330 core
layout(lines_adjacency) in;
layout(triangle_strip, max_vertices = 4) out;
in rvx_PerVertex {
  flat vec4 color;
  vec2 texcoord;
} rvx_in[];
out rvx_PerVertex {
  flat vec4 color;
  vec2 texcoord;
} rvx_out;
void main() {
  int order[4] = int[4](0, 1, 3, 2);
  for (int i = 0; i < 4; ++i) {
    int k = order[i];
    gl_Position = gl_in[k].gl_Position;
    rvx_out.color = rvx_in[2].color;
    rvx_out.texcoord = rvx_in[k].texcoord;
    EmitVertex();
  }
  EndPrimitive();
}
]]></program>
<program name="fp" type="fragment"><![CDATA[#version 330 core
uniform sampler2D tex0;
in rvx_PerVertex {
  flat vec4 color;
  vec2 texcoord;
} rvx_in;
out vec4 fragColor;
void main() {
  fragColor = rvx_in.color * texture(tex0, rvx_in.texcoord).r;
}
]]></program>
</language>
</ruvexshader>
)";

// A count of zero or below and a null pointer both mean "no values". Once this is true, a caller
// may read the first atom.
bool hasValues(long count, t_atom *atoms) { return count > 0 && atoms; }

// Adds to message_text without ever passing kMaxText; what does not fit is dropped silently. With
// 32766 bytes present the room is 1, so "abc" adds just "a". text_length is not touched here, so
// doappend measures the text again after its last piece.
void appendText(t_rvx_gl_text *x, const char *piece) {
  const size_t have = std::strlen(x->message_text);
  const size_t room = have < (size_t)kMaxText ? (size_t)kMaxText - have : 0;
  const size_t n = std::min(std::strlen(piece), room);
  std::memcpy(x->message_text + have, piece, n);
  x->message_text[have + n] = 0;
}

// Zeros at the end of a number after its decimal point go; the point stays.
void chomp(char *s) {
  // "1.500000" becomes "1.5" and "2.000000" becomes "2.". With zero places there is no point in
  // the number, and "100" must keep its zeros, hence the early return.
  char *point = std::strchr(s, '.');
  if (!point) return;
  char *end = s + std::strlen(s);
  while (end > point + 1 && end[-1] == '0') *--end = 0;
}

// Turns atoms into words parted by single spaces and adds them to message_text, which it does not
// clear; mText does that beforehand. Atoms past the first 256 are ignored. The layout is not
// marked either, so each caller sets layout_dirty itself.
void doappend(t_rvx_gl_text *x, long argc, t_atom *argv) {
  std::vector<char> buffer(kTextBytes, 0);
  char *scratch = buffer.data();
  const size_t size = buffer.size();
  const long n = argc < kMaxAtoms ? argc : kMaxAtoms;
  for (long i = 0; i < n; ++i) {
    scratch[0] = 0;
    switch (atom_gettype(argv + i)) {
      case atomtype_long:
        std::snprintf(scratch, size, "%ld", (long)atom_getlong(argv + i));
        break;
      case atomtype_float: {
        // The attribute has no setter of its own, so any number can arrive here. It is held to
        // 0..32 and written back, which also keeps the built format, at most "%.32lf", well inside
        // its 16 bytes.
        const t_atom_long places = x->floatplaces < 0 ? 0 : x->floatplaces > 32 ? 32 : x->floatplaces;
        x->floatplaces = places;
        char format[16];
        std::snprintf(format, sizeof format, "%%.%dlf", (int)places);
        std::snprintf(scratch, size, format, (double)atom_getfloat(argv + i));
        if (x->floatchomp) chomp(scratch);
        break;
      }
      case atomtype_sym:
        std::snprintf(scratch, size, "%s", atom_getsym(argv + i)->s_name);
        break;
      default:
        break;
    }
    appendText(x, scratch);
    // No space follows the last atom, and none is tried when the buffer is already full. An atom
    // of another type adds nothing itself but still gets its separator.
    if (i + 1 < n && std::strlen(x->message_text) <= (size_t)kMaxText - 1) appendText(x, " ");
  }
  // The message buffer becomes the text source again, even if a matrix supplied the text before.
  // Clearing from_matrix also stops planeSet from bringing the matrix text back.
  x->from_matrix = 0;
  x->text_length = (int32_t)std::strlen(x->message_text);
  x->row_count = 1;
  x->cell_stride = 1;
  x->row_stride = 0;
  x->current_text = x->message_text;
}

// Only marks; the costly work waits for the next draw. A new font always needs a new layout, so
// the two flags are raised together.
void markFont(t_rvx_gl_text *x) { x->font_dirty = x->layout_dirty = 1; }

// ---- matrix text

// Builds the text from the matrix copy; false (old text kept) when the
// buffer cannot be had.
bool setTextFromMatrix(t_rvx_gl_text *x) {
  const t_rvx_matrix_info &info = x->matrix_info;
  if (!x->matrix_data) return false;
  // Each row is one line of text. A matrix with one dimension counts as a single row, and cells
  // past column 32768 are ignored.
  const long columns = info.dim[0] < kMaxColumns ? (long)info.dim[0] : kMaxColumns;
  const long rows = info.dimcount > 1 ? (long)info.dim[1] : 1;
  if (columns < 0 || rows < 1) return false;
  const long planes = info.planecount > 0 ? (long)info.planecount : 1;
  // The plane is clamped here and not where it is stored, so a plane set before its matrix arrives
  // still counts. With 4 planes, plane 7 reads plane 3 and plane -1 reads plane 0. For char cells
  // the plane number is also the byte offset within a cell.
  const long offset = x->plane < 0 ? 0 : x->plane > planes - 1 ? planes - 1 : (long)x->plane;
  // rows x (columns + 1) bytes, refused before it could overflow.
  const size_t perRow = (size_t)columns + 1;
  // Dividing instead of multiplying keeps the test itself from overflowing. 25 rows of 80 columns
  // need 25 x 81 = 2025 bytes; the extra byte per row holds its newline or, in the last row, the
  // closing zero.
  if ((size_t)rows > (size_t)0x7fffffff / perRow) {
    rvx_gl_object_error(&x->ob, "rvx.gl.text: matrix too large for text.");
    return false;
  }
  auto *buffer = static_cast<char *>(sysmem_newptrclear((t_ptr_size)((size_t)rows * perRow)));
  if (!buffer) {
    rvx_gl_object_error(&x->ob, "rvx.gl.text: out of memory for matrix text.");
    return false;
  }
  x->from_matrix = 1;
  char *to = buffer;
  for (long r = 0; r < rows; ++r) {
    // A row ends at its first zero cell or at the last column, and trailing white space is then
    // cut. A row of "ab  " followed by "c" gives "ab\nc". Rows are packed one after the other, so
    // the buffer is often not filled to its end.
    const char *row = x->matrix_data + r * info.dimstride[1] + offset;
    long len = 0;
    while (len < columns) {
      const char c = row[len * info.dimstride[0]];
      if (!c) break;
      to[len++] = c;
    }
    while (len > 0 && std::isspace((unsigned char)to[len - 1])) --len;
    to += len;
    *to++ = r + 1 < rows ? '\n' : 0;
  }
  // The old text is released only now that the new one is complete, so the failures above leave
  // the previous text in place.
  if (x->matrix_text) sysmem_freeptr(x->matrix_text);
  x->matrix_text = buffer;
  // This is the column count, not the length of the packed string. The draw only tests it for
  // zero, so a matrix without columns draws nothing.
  x->text_length = (int32_t)columns;
  x->row_count = (int32_t)rows;
  x->cell_stride = (int32_t)info.dimstride[0];
  x->row_stride = (int32_t)info.dimstride[1];
  x->current_text = x->matrix_text;
  x->layout_dirty = 1;
  return true;
}

// ---- fonts

void freeGeometryList(t_rvx_gl_text *x) {
  // Both pointers are cleared after the release, which lets rvx_gl_text_destroy run again on the
  // same object.
  if (x->texture_list) object_free(x->texture_list);
  x->texture_list = nullptr;
  if (x->geometry_list) object_free(x->geometry_list);
  x->geometry_list = nullptr;
}

}  // namespace

extern "C" {

// Releases what was built from the font, not the object itself: the text buffers, the matrix copy
// and the shader stay. It runs before every new font, when the destination closes and at the final
// free, so each pointer is nulled to make a repeated call harmless.
void rvx_gl_text_destroy(t_rvx_gl_text *x) {
  // A layout must go before the font it was given.
  if (x->layout) ftglDestroyLayout(x->layout);
  x->layout = nullptr;
  if (x->font) ftglDestroyFont(x->font);
  x->font = nullptr;
  freeGeometryList(x);
  // The geometry goes before the block it was given, so it never refers to freed memory.
  if (x->output_geometry) object_free(x->output_geometry);
  x->output_geometry = nullptr;
  if (x->output_geometry_data) sysmem_freeptr(x->output_geometry_data);
  x->output_geometry_data = nullptr;
  rvx_glchunk_delete(x->chunk_chain);
  x->chunk_chain = nullptr;
}

// Drops the old font first, so a failure leaves the object with no font at all. In that case the
// caller must keep font_dirty set to have it tried again. The scale matters in "2d" only; the
// other modes build at size 1.
t_zel_err rvx_gl_text_newftglfont(t_rvx_gl_text *x, double scale) {
  rvx_gl_text_destroy(x);
  // Must come before the font is created, since a face reports to the object that is set at the
  // time it is made.
  ftglSetRvxob(&x->ob);
  x->texture_list = linklist_new();
  t_symbol *mode = x->mode;
  const char *name = x->fontname ? x->fontname->s_name : "";
  unsigned size = 1;
  if (mode == vs_2d) {
    x->font = ftglCreateTextureFont(name);
    const double s = std::trunc((double)x->fontsize * scale);
    // A font size of 9 at scale 1.5 gives 13.5, cut to 13. The fontsize attribute can hold zero or
    // less, and converting a negative double to unsigned is undefined, so anything below 1 becomes
    // 1.
    size = s < 1 ? 1 : (unsigned)s;
  } else if (mode == vs_3d) {
    x->font = ftglCreateExtrudeFont(name);
  } else if (mode == vs_outline) {
    x->font = ftglCreateOutlineFont(name);
  }
  // Also reached when mode holds a word other than the three above, since no font is then created.
  if (!x->font) {
    rvx_gl_object_error(&x->ob, "rvx.gl.text: error creating font");
    return kEror;
  }
  // At 72 dots per inch a point is a pixel, so the size just computed is a pixel size.
  ftglSetFontFaceSize(x->font, size, 72);
  ftglSetFontDepth(x->font, x->depth);
  ftglSetFontCharMap(x->font, vek::FT_ENCODING_UNICODE);
  ftglSetFontDisplayList(x->font, (int)x->use_display_lists);
  x->layout = ftglCreateSimpleLayout();
  if (x->layout) ftglSetLayoutFont(x->layout, x->font);
  x->layout_dirty = 1;
  return kVekNone;
}

}  // extern "C"

namespace {

// What the 2-D projection pushed, popped again after the glyphs.
struct Pushed {
  // Both start false, so pop2dProjection undoes just what was pushed. Screen mode without a usable
  // destination size pushes nothing.
  bool projection = false, modelview = false;
};

// In screen mode it sets up a pixel space with the origin at the lower left and puts the text
// where the object's world origin falls on the screen. Otherwise the text stays in the scene and
// is only shrunk. The result must go to pop2dProjection once the glyphs are drawn.
Pushed setup2dProjection(t_rvx_gl_text *x, double scale) {
  Pushed p;
  if (x->screenmode) {
    t_atom_long dim[2] = {0, 0};
    const long n = object_attr_getlong_array(&x->ob, vs_dest_dim, 2, dim);
    if (n >= 2 && dim[0] > 0 && dim[1] > 0) {
      // The space is measured in scaled pixels, as the glyphs are: a 640 by 480 destination at
      // scale 2 becomes 1280 by 960. The screen position is multiplied by the same scale below for
      // that reason.
      const double width = std::trunc((double)dim[0] * scale), height = std::trunc((double)dim[1] * scale);
      float origin[3] = {0, 0, 0}, screen[3] = {0, 0, 0};
      object_method(&x->ob, vs_world_to_screen, origin, screen);
      float rotate[4] = {0, 0, 0, 0}, scaleBy[3] = {1, 1, 1};
      object_attr_getfloat_array(&x->ob, vs_rotate, 4, rotate);
      object_attr_getfloat_array(&x->ob, vs_scale, 3, scaleBy);
      rvx_gl_matrix_mode(RVX_GL_PROJECTION);
      rvx_gl_push_matrix();
      rvx_gl_load_identity();
      rvx_gl_ortho(0, width, 0, height, -1, 1);
      p.projection = true;
      rvx_gl_matrix_mode(RVX_GL_MODELVIEW);
      rvx_gl_push_matrix();
      rvx_gl_load_identity();
      rvx_gl_translate(screen[0] * scale, screen[1] * scale, 0);
      // Flat text can turn only in the plane of the screen, so the first value of rotate serves as
      // the angle about z and the axis in the other three is ignored. The z scale is dropped in
      // the same way.
      rvx_gl_rotate(rotate[0], 0, 0, 1);
      rvx_gl_scale(scaleBy[0], scaleBy[1], 1);
      p.modelview = true;
    }
  } else {
    rvx_gl_matrix_mode(RVX_GL_MODELVIEW);
    rvx_gl_push_matrix();
    // Dividing by the scale cancels the larger glyphs made for it. Size 12 at scale 2 is built as
    // 24 and multiplied by 0.0025, giving 0.06, the same as 12 x 0.005 at scale 1. A scale of zero
    // or less counts as 1.
    const double s = 0.005 / (scale > 0 ? scale : 1.0);
    rvx_gl_scale(s, s, s);
    p.modelview = true;
  }
  glDisable(GL_DEPTH_TEST);
  return p;
}

// Projection and modelview have separate stacks, so their pops do not depend on each other.
// Modelview comes last, which leaves it as the current matrix mode.
void pop2dProjection(const Pushed &p) {
  if (p.projection) {
    rvx_gl_matrix_mode(RVX_GL_PROJECTION);
    rvx_gl_pop_matrix();
  }
  if (p.modelview) {
    rvx_gl_matrix_mode(RVX_GL_MODELVIEW);
    rvx_gl_pop_matrix();
  }
}

}  // namespace

extern "C" {

// Brings the font, then the layout up to date, renders, and hands the resulting chunks on for
// bounds and output. The order matters: a new font raises layout_dirty, so that flag may be read
// only after the font step.
t_zel_err rvx_gl_text_draw(t_rvx_gl_text *x) {
  const t_atom_long matrixoutput = object_attr_getlong(&x->ob, vs_matrixoutput);
  auto *state = static_cast<t_rvx_gl_state *>(object_method(&x->ob, vs_get_state));
  const double scale = rvx_gl_get_current_scalefactor();
  // Comes before rvx_gl_state_begin, so nothing has to be ended. A new object has length 0 and
  // draws nothing until it gets text; the dirty flags stay up meanwhile.
  if (x->text_length == 0) return kVekNone;
  rvx_gl_report_error("rvx_gl_text_draw - begin");
  rvx_gl_state_begin(state);
  // Every exit after rvx_gl_state_begin has to end the state. The dirty flags are not lowered on
  // this path, so a font that could not be made is tried again at the next draw.
  auto fail = [&]() {
    rvx_gl_state_end();
    return kEror;
  };
  if (x->font_dirty && rvx_gl_text_newftglfont(x, scale) != kVekNone) return fail();
  x->font_dirty = 0;
  // rvx_gl_text_newftglfont reports success even when the layout could not be created, so both
  // pointers need a test.
  if (!x->font || !x->layout) return fail();
  // Kept in a local because the answer is needed again after the render, for the bounds and the
  // output geometry.
  const bool layoutDirty = x->layout_dirty != 0;
  if (layoutDirty) {
    ftglSetLayoutAlignment(x->layout, (int)x->align);
    ftglSetLayoutTracking(x->layout, x->tracking > 0 ? x->tracking : 0);
    ftglSetLayoutLineSpacing(x->layout, x->leadscale);
    // Without a positive line length, -1 being the default, the limit is the text's own advance
    // plus one: an advance of 100 gives 101.
    ftglSetLayoutLineLength(x->layout, x->line_length > 0 ? x->line_length
                                                          : ftglGetFontAdvance(x->font, x->current_text) + 1.0f);
    // The chunks belong to the old layout. With the chain emptied here, whatever it holds after
    // the render comes from the new one.
    rvx_glchunk_delete(x->chunk_chain);
    x->chunk_chain = nullptr;
    object_attr_setlong(&x->ob, vs_boundcalc, 1);
  } else if (object_attr_getlong(&x->ob, vs_boundcalc) && x->chunk_chain) {
    object_attr_setlong(&x->ob, vs_boundcalc, 0);
  }
  const bool flat = x->mode == vs_2d;
  Pushed pushed;
  if (flat) {
    // Made at the first flat draw, when the context is there, and kept through later font changes;
    // rvx_gl_text_free releases it.
    if (!x->text_shader) {
      x->text_shader = static_cast<t_object *>(rvx_object_new(vs_rvx_gl_shader, &x->ob));
      if (x->text_shader) {
        if (x->ob3d && x->ob3d->drawto_count > 0)
          object_attr_setsym(x->text_shader, vs_drawto, object_attr_getsym(&x->ob, vs_drawto));
        object_method(x->text_shader, vs_readbuffer, rvx_gl_text_texturefontrxs);
      }
    }
    pushed = setup2dProjection(x, scale);
    rvx_gl_set_shader(x->text_shader);
    // All glyph quads of the text go between this begin and its end below. The texture and the
    // matrices must stay in place until that end, which is why they are undone after it.
    rvx_gl_immediate_begin(kQuads);
    glEnable(GL_BLEND);
    glBlendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
  } else if (x->multiple_draw) {
    object_attr_setlong(&x->ob, vs_matrixoutput, 1);
  }
  ftglRenderLayout(x->layout, x->current_text, x->depth == 0 ? 1 : 0xffff);
  if (flat) {
    rvx_gl_immediate_end();
    rvx_gl_unbind_texture(0, nullptr);
    pop2dProjection(pushed);
    // The texture was just unbound, so the remembered id must not claim that one is still bound.
    x->bound_texid = 0;
  }
  // Bounds depend on the layout alone, so they are computed once per change. boundcalc, raised
  // above, goes down again when they are done.
  if (layoutDirty) {
    object_method(&x->ob, vs_calcbounds, x->chunk_chain, nullptr);
    object_attr_setlong(&x->ob, vs_boundcalc, 0);
  }
  if (x->multiple_draw) {
    // The geometry is created once and refilled only after a layout change; draws in between reuse
    // what it holds.
    if (!x->output_geometry) x->output_geometry = static_cast<t_object *>(rvx_object_new(vs_rvx_gl_geometry));
    if (x->output_geometry && layoutDirty && x->chunk_chain) {
      // The geometry lets go of the old block before it is freed.
      void *block = object_method(x->output_geometry, vs_set_chunk, x->chunk_chain);
      if (x->output_geometry_data) sysmem_freeptr(x->output_geometry_data);
      x->output_geometry_data = block;
    }
    object_attr_setlong(&x->ob, vs_matrixoutput, 0);
    if (x->output_geometry) rvx_ob3d_draw_geometry(x->ob3d, x->output_geometry);
  } else if (matrixoutput && x->chunk_chain) {
    rvx_ob3d_draw_chunk(x->ob3d, x->chunk_chain);
  }
  // Lowered only here, at the end of a complete draw, so an early exit leaves the layout to be
  // remade.
  x->layout_dirty = 0;
  rvx_gl_state_end();
  rvx_gl_report_error("rvx_gl_text_draw - end");
  return kVekNone;
}

}  // extern "C"

namespace {

// ---- messages

void *mDraw(t_rvx_gl_text *x) { return (void *)(t_ptr_int)rvx_gl_text_draw(x); }
// Frees the layout and then the font it uses, and marks both. The next draw calls
// rvx_gl_text_newftglfont, which clears the remaining lists and builds at the scale of the new
// destination.
void *mDestChanged(t_rvx_gl_text *x) {
  markFont(x);
  if (x->layout) ftglDestroyLayout(x->layout);
  x->layout = nullptr;
  if (x->font) ftglDestroyFont(x->font);
  x->font = nullptr;
  return nullptr;
}
// Unlike a changed destination, a closing one also loses the lists, geometry and chunks. Raising
// font_dirty is enough, because making the font raises layout_dirty. The text itself survives.
void *mDestClosing(t_rvx_gl_text *x) {
  x->font_dirty = 1;
  rvx_gl_text_destroy(x);
  return nullptr;
}
void *mGetGeometry(t_rvx_gl_text *x) { return x->output_geometry; }
void *mRegister(t_rvx_gl_text *x, t_symbol *name) { return rvx_object_register(x, name); }

void *mFont(t_rvx_gl_text *x, t_symbol *, long argc, t_atom *argv) {
  if (hasValues(argc, argv) && atom_gettype(argv) == atomtype_sym) {
    x->fontname = atom_getsym(argv);
    markFont(x);
  }
  return nullptr;
}

void *mSize(t_rvx_gl_text *x, t_symbol *, long argc, t_atom *argv) {
  if (!hasValues(argc, argv)) return nullptr;
  const t_atom_long n = atom_getlong(argv);
  x->fontsize = n < 1 ? 1 : n;
  markFont(x);
  return nullptr;
}

// Both settings are reset before the words are read, so "bold" after "italic" gives bold only,
// "bold italic" gives both and no words give normal. Unknown words and numbers are skipped.
// "style" is served by this method too.
void *mFace(t_rvx_gl_text *x, t_symbol *, long argc, t_atom *argv) {
  x->slant = x->weight = 0;
  for (long i = 0; argv && i < argc; ++i) {
    if (atom_gettype(argv + i) != atomtype_sym) continue;
    t_symbol *s = atom_getsym(argv + i);
    if (s == vs_bold) x->weight = 1;
    if (s == vs_italic) x->slant = 1;
  }
  markFont(x);
  return nullptr;
}

void *mText(t_rvx_gl_text *x, t_symbol *, long argc, t_atom *argv) {
  x->message_text[0] = 0;
  if (!hasValues(argc, argv) || (atom_gettype(argv) == atomtype_sym && atom_getsym(argv) == vs_empty)) {
    // No arguments, or an empty symbol, still store a symbol instead of leaving the buffer blank.
    // A length of zero would make the draw return early, before it drops the chunks of the
    // previous text.
    t_atom space;
    atom_setsym(&space, vs_space);
    doappend(x, 1, &space);
  } else {
    doappend(x, argc, argv);
  }
  x->layout_dirty = 1;
  return nullptr;
}

// Goes on from message_text, so "a" followed by an append of "b" gives "a b". After matrix text it
// continues the last message text, and doappend makes that the source again.
void *mAppend(t_rvx_gl_text *x, t_symbol *, long argc, t_atom *argv) {
  const size_t have = std::strlen(x->message_text);
  if (have > 0 && have <= (size_t)kMaxText - 1) appendText(x, " ");
  doappend(x, argc, argv);
  x->layout_dirty = 1;
  return nullptr;
}

// Copies the named matrix into one owned by this object and builds the text from the copy. The
// sender may then change or free its matrix, and planeSet can read another plane later without a
// new message. Failures return the error code as a pointer.
void *mMatrix(t_rvx_gl_text *x, t_symbol *, long argc, t_atom *argv) {
  t_symbol *name = hasValues(argc, argv) && atom_gettype(argv) == atomtype_sym ? atom_getsym(argv) : vs_empty;
  if (name == vs_empty) return (void *)(t_ptr_int)kEror;
  auto *src = static_cast<t_object *>(rvx_object_findregistered(name));
  if (!src || !object_method(src, vs_class_rvx_matrix)) {
    object_post(nullptr, "rvx.gl.text: couldn't get matrix object %s.", name->s_name);
    return (void *)(t_ptr_int)kEror;
  }
  t_rvx_matrix_info info;
  object_method(src, _rvx_sym_getinfo, &info);
  if (info.type != _rvx_sym_char) {
    rvx_gl_object_error(&x->ob, "rvx.gl.text: please give me matrices of type char.");
    return (void *)(t_ptr_int)kEror;
  }
  if (!x->matrix_copy) {
    x->matrix_copy = static_cast<t_object *>(rvx_object_new(vs_rvx_matrix, &info));
    if (!x->matrix_copy) {
      rvx_gl_object_error(&x->ob, "rvx.gl.text: could not allocate matrix.");
      return (void *)(t_ptr_int)kEror;
    }
  }
  // The copy is created once and reused, so it has to take on the size and type of each new source
  // before the data is copied.
  if ((t_zel_err)(t_ptr_int)object_method(x->matrix_copy, _rvx_sym_setinfo, &info) != kVekNone) {
    rvx_gl_object_error(&x->ob, "rvx.gl.text: could not set matrix info.");
    return (void *)(t_ptr_int)kEror;
  }
  object_method(x->matrix_copy, _rvx_sym_frommatrix, src, nullptr);
  // Read back from the copy and not taken from the source, because the strides must describe the
  // memory that matrix_data points into.
  object_method(x->matrix_copy, _rvx_sym_getinfo, &x->matrix_info);
  // Cleared first so that a getdata call that sets nothing is noticed, instead of leaving the
  // pointer from an earlier matrix.
  x->matrix_data = nullptr;
  object_method(x->matrix_copy, _rvx_sym_getdata, &x->matrix_data);
  if (!x->matrix_data) {
    rvx_gl_object_error(&x->ob, "rvx.gl.text: null data ptr for matrix.");
    return (void *)(t_ptr_int)kEror;
  }
  return setTextFromMatrix(x) ? nullptr : (void *)(t_ptr_int)kEror;
}

// Non-null when the list took the geometry.
void *mAddGeometry(t_rvx_gl_text *x, t_object *geometry) {
  return (void *)(t_ptr_int)rvx_gl_text_addgeometry(x, geometry);
}
void *mAddTexid(t_rvx_gl_text *x, t_atom_long glid, t_atom_long width, t_atom_long height) {
  return rvx_gl_text_addtexid(x, glid, width, height);
}
void *mBindTexid(t_rvx_gl_text *x, t_atom_long glid) {
  rvx_gl_text_bindtexid(x, glid);
  return nullptr;
}
void *mAddGlyphPoints(t_rvx_gl_text *x, t_atom_long glid, const float *points) {
  rvx_gl_text_addglyphpoints(x, glid, points);
  return nullptr;
}

// ---- attributes

t_zel_err rebuildFilter(t_rvx_gl_text *x, t_object *, long count, t_atom *atoms) {
  if (hasValues(count, atoms)) markFont(x);
  return kVekNone;
}
t_zel_err rebuildLayoutFilter(t_rvx_gl_text *x, t_object *, long count, t_atom *atoms) {
  if (hasValues(count, atoms)) x->layout_dirty = 1;
  return kVekNone;
}

// Values that are not symbols, and the empty symbol, are passed over without an error, and the
// current font stays.
t_zel_err fontnameSet(t_rvx_gl_text *x, t_object *, long count, t_atom *atoms) {
  if (!hasValues(count, atoms) || atom_gettype(atoms) != atomtype_sym) return kVekNone;
  t_symbol *s = atom_getsym(atoms);
  if (s == vs_empty) return kVekNone;
  x->fontname = s;
  markFont(x);
  return kVekNone;
}

// Stores the number as given, since the limit depends on the matrix. The text is built again from
// the kept copy only if it came from a matrix; message text has no planes.
t_zel_err planeSet(t_rvx_gl_text *x, t_object *, long count, t_atom *atoms) {
  if (!hasValues(count, atoms)) return kVekNone;
  x->plane = atom_getlong(atoms);
  if (x->from_matrix) {
    setTextFromMatrix(x);
    markFont(x);
  }
  return kVekNone;
}

t_zel_err alignSet(t_rvx_gl_text *x, t_object *, long count, t_atom *atoms) {
  if (!hasValues(count, atoms)) return kVekNone;
  x->align = atom_getlong(atoms);
  // Applied at once when a layout exists. The draw applies it again, which covers the case where
  // the layout is made only later.
  if (x->layout) ftglSetLayoutAlignment(x->layout, (int)x->align);
  x->layout_dirty = 1;
  return kVekNone;
}

void label(t_class *c, const char *name, const char *text) {
  // The quotes keep a label of several words, such as "Font Size", together as one value when it
  // is parsed.
  char quoted[64];
  std::snprintf(quoted, sizeof quoted, "\"%s\"", text);
  class_attr_addattr_parse(c, name, "label", vs_symbol, 0, quoted);
}

void addAttributes(t_class *c) {
  enum Filter { kNone, kFont, kLayout };
  struct A {
    const char *name, *type, *label;
    long offset;
    method setter;
    Filter filter;
  };
  // An entry with a setter has no filter, because its setter raises the flags itself. screenmode
  // needs neither, being read at every draw, while floatchomp and floatplaces take effect with the
  // next text or append message.
  const A attrs[] = {
      {"mode", "symbol", "Mode", (long)offsetof(t_rvx_gl_text, mode), nullptr, kFont},
      {"screenmode", "long", "Screen Mode", (long)offsetof(t_rvx_gl_text, screenmode), nullptr, kNone},
      {"fontsize", "long", "Font Size", (long)offsetof(t_rvx_gl_text, fontsize), nullptr, kFont},
      {"fontname", "symbol", "Font Name", (long)offsetof(t_rvx_gl_text, fontname), glMethod(fontnameSet), kNone},
      {"plane", "long", "Plane", (long)offsetof(t_rvx_gl_text, plane), glMethod(planeSet), kNone},
      {"align", "long", "Align", (long)offsetof(t_rvx_gl_text, align), glMethod(alignSet), kNone},
      {"leadscale", "float32", "Leading Scale", (long)offsetof(t_rvx_gl_text, leadscale), nullptr, kLayout},
      {"tracking", "float32", "Tracking", (long)offsetof(t_rvx_gl_text, tracking), nullptr, kLayout},
      {"depth", "float32", "Depth", (long)offsetof(t_rvx_gl_text, depth), nullptr, kFont},
      {"precision", "float32", "Precision", (long)offsetof(t_rvx_gl_text, precision), nullptr, kFont},
      {"floatchomp", "long", "Float Chomp", (long)offsetof(t_rvx_gl_text, floatchomp), nullptr, kNone},
      {"floatplaces", "long", "Float Places", (long)offsetof(t_rvx_gl_text, floatplaces), nullptr, kNone},
      {"slant", "long", "Slant", (long)offsetof(t_rvx_gl_text, slant), nullptr, kFont},
      {"weight", "long", "Weight", (long)offsetof(t_rvx_gl_text, weight), nullptr, kFont},
      {"line_length", "float32", "Line Length", (long)offsetof(t_rvx_gl_text, line_length), nullptr, kLayout},
  };
  for (const A &a : attrs) {
    t_object *attr = attr_offset_new(a.name, gensym(a.type), RVX_ATTR_FLAGS, nullptr, a.setter, a.offset);
    // One attribute that cannot be made is left out, and the rest are still added.
    if (!attr) continue;
    class_addattr(c, attr);
    if (a.filter == kFont) rvx_attr_addfilterset_proc(attr, glMethod(rebuildFilter));
    if (a.filter == kLayout) rvx_attr_addfilterset_proc(attr, glMethod(rebuildLayoutFilter));
    label(c, a.name, a.label);
  }
  class_attr_addattr_parse(c, "mode", "style", vs_symbol, 0, "enum");
  // These words have to match the symbols that rvx_gl_text_newftglfont compares with, as any other
  // mode gets no font.
  class_attr_addattr_parse(c, "mode", "enumvals", vs_atom, 0, "2d 3d outline");
  class_attr_addattr_parse(c, "screenmode", "style", vs_symbol, 0, "onoff");
  class_attr_addattr_parse(c, "align", "style", vs_symbol, 0, "enumindex");
  // The position in the list is the stored number: left is 0, center 1, right 2 and justify 3. It
  // goes unchanged to ftglSetLayoutAlignment, so the order must not change.
  class_attr_addattr_parse(c, "align", "enumvals", vs_atom, 0, "left center right justify");
  class_attr_addattr_parse(c, "slant", "style", vs_symbol, 0, "enumindex");
  class_attr_addattr_parse(c, "slant", "enumvals", vs_atom, 0, "normal italic");
  class_attr_addattr_parse(c, "weight", "style", vs_symbol, 0, "enumindex");
  class_attr_addattr_parse(c, "weight", "enumvals", vs_atom, 0, "normal bold");
  t_object *md = attr_offset_new("multiple_draw", vs_long, RVX_ATTR_FLAGS, nullptr, nullptr,
                                 offsetof(t_rvx_gl_text, multiple_draw));
  if (md) {
    class_addattr(c, md);
    class_attr_addattr_parse(c, "multiple_draw", "invisible", vs_long, 0, "1");
  }
}

// ---- class

void *rvx_gl_text_new(t_symbol *context) {
  auto *x = static_cast<t_rvx_gl_text *>(rvx_object_alloc(g_class));
  if (!x) return nullptr;
  // Everything the destructor reads is cleared before anything can fail.
  std::memset(reinterpret_cast<char *>(x) + sizeof(t_object), 0, sizeof(t_rvx_gl_text) - sizeof(t_object));
  // On failure object_free leads to rvx_gl_text_free, which copes with a half-built object because
  // the fields it tests are still null.
  if (!rvx_ob3d_new(&x->ob, context ? context : vs_empty)) {
    object_free(x);
    return nullptr;
  }
  x->mode = vs_2d;
  x->screenmode = 1;
  x->fontname = vs_Helvetica;
  x->use_display_lists = 1;
  x->depth = 0;
  x->leadscale = 1.0f;
  x->tracking = 1.0f;
  x->layout_dirty = x->font_dirty = 1;
  x->precision = 1.0f;
  x->floatchomp = 1;
  x->floatplaces = 6;
  x->line_length = -1.0f;
  x->fontsize = 9;
  x->row_count = 1;
  x->cell_stride = 1;
  // The message buffer keeps this size for the object's whole life, and appendText relies on it.
  // The matrix buffer is only a start and is replaced by one of fitting size with each matrix.
  x->message_text = static_cast<char *>(sysmem_newptrclear(kTextBytes));
  x->matrix_text = static_cast<char *>(sysmem_newptrclear(kTextBytes));
  if (!x->message_text || !x->matrix_text) {
    object_free(x);
    return nullptr;
  }
  x->current_text = x->message_text;
  // The result may be ignored: font_dirty is still set, so the first draw makes the font again,
  // with the real scale and the mode chosen by then.
  rvx_gl_text_newftglfont(x, 1.0);
  return x;
}

void rvx_gl_text_free(t_rvx_gl_text *x) {
  // Faces made after this would report to a freed object.
  if (vek::fontTarget() == &x->ob) ftglSetRvxob(nullptr);
  // The font, chunks and shader are released with this object's own context current, and the
  // context found here is put back afterwards. When construction failed before ob3d existed there
  // is no context to switch to, and the releases run without one.
  t_rvx_gl_context *previous = rvx_gl_get_context();
  const bool current = x->ob3d && rvx_ob3d_set_context(&x->ob) == kVekNone;
  rvx_gl_text_destroy(x);
  if (x->text_shader) object_free(x->text_shader);
  x->text_shader = nullptr;
  if (current) rvx_gl_set_context(previous);
  if (x->message_text) sysmem_freeptr(x->message_text);
  if (x->matrix_text) sysmem_freeptr(x->matrix_text);
  // current_text only points at one of the two buffers, so it is cleared and never freed on its
  // own.
  x->message_text = x->matrix_text = x->current_text = nullptr;
  if (x->matrix_copy) object_free(x->matrix_copy);
  x->matrix_copy = nullptr;
  // Comes last because switching the context above needs ob3d.
  if (x->ob3d) rvx_ob3d_free(&x->ob);
}

}  // namespace

// Can be called more than once; after a success the class test returns at once. The symbols must
// exist before the class is named by one of them.
extern "C" t_zel_err rvx_gl_text_init(void) {
  vek::symbolsInit();
  if (g_class) return kVekNone;
  // The draw creates a geometry object for multiple_draw, so that class has to be registered as
  // well.
  if (rvx_gl_geometry_init() != kVekNone) return kVekEror;
  void *c = rvx_class_new(vs_rvx_gl_text, glMethod(rvx_gl_text_new), glMethod(rvx_gl_text_free), sizeof(t_rvx_gl_text),
                          (long)atomtype_defsym, 0L);
  if (!c) return kVekEror;
  if (!rvx_ob3d_setup(c, offsetof(t_rvx_gl_text, ob3d), 0x20)) return kVekEror;
  addAttributes(static_cast<t_class *>(c));
  rvx_class_addmethod(c, glMethod(mDraw), "ob3d_draw", RVX_METHOD_CANT, 0L);
  rvx_class_addmethod(c, glMethod(mDestChanged), "dest_changed", RVX_METHOD_CANT, 0L);
  rvx_class_addmethod(c, glMethod(mDestClosing), "dest_closing", RVX_METHOD_CANT, 0L);
  rvx_class_addmethod(c, glMethod(mGetGeometry), "get_geometry", RVX_METHOD_CANT, 0L);
  rvx_class_addmethod(c, glMethod(mFont), "font", RVX_METHOD_PUBLIC, 0L);
  rvx_class_addmethod(c, glMethod(mSize), "size", RVX_METHOD_PUBLIC, 0L);
  rvx_class_addmethod(c, glMethod(mFace), "face", RVX_METHOD_PUBLIC, 0L);
  rvx_class_addmethod(c, glMethod(mFace), "style", RVX_METHOD_PUBLIC, 0L);
  rvx_class_addmethod(c, glMethod(mText), "text", RVX_METHOD_PUBLIC, 0L);
  rvx_class_method_addargsafe(c, "text");
  rvx_class_addmethod(c, glMethod(mAppend), "append", RVX_METHOD_PUBLIC, 0L);
  rvx_class_addmethod(c, glMethod(mMatrix), "rvx_matrix", RVX_METHOD_PUBLIC, 0L);
  rvx_class_addmethod(c, glMethod(rvx_gl_text_addchunks), "addchunks", RVX_METHOD_CANT, 0L);
  rvx_class_addmethod(c, glMethod(rvx_gl_text_addgeometrydata), "addgeometrydata", RVX_METHOD_CANT, 0L);
  rvx_class_addmethod(c, glMethod(mAddGeometry), "addgeometry", RVX_METHOD_CANT, 0L);
  rvx_class_addmethod(c, glMethod(mAddTexid), "addtexid", RVX_METHOD_CANT, 0L);
  rvx_class_addmethod(c, glMethod(mBindTexid), "bindtexid", RVX_METHOD_CANT, 0L);
  rvx_class_addmethod(c, glMethod(mAddGlyphPoints), "addglyphpoints", RVX_METHOD_CANT, 0L);
  rvx_class_addmethod(c, glMethod(mRegister), "register", (long)atomtype_sym, 0L);
  rvx_class_register(c);
  g_class = c;
  return kVekNone;
}
