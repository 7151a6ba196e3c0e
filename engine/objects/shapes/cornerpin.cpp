// The corner-pin object: its attributes, the corners in three units, the
// texture it owns, and the mouse editing that drags corners.
#include <cmath>
#include <cstring>
#include <string>

#include "engine/core/gl_internal.h"
#include "engine/core/gl_symbols.h"
#include "engine/objects/shapes/cornerpin_internal.h"
#include "engine/objects/shapes/surfaces_internal.h"
#include "engine/scene/scenegraph_internal.h"
#include "rvx/rvx_global.h"
#include "zel/atomarray.h"

namespace {

using vek::glMethod;
namespace cp = vek::cornerpin;

// Keeps four corner records, each holding its point as a fraction, in destination pixels and in
// texture pixels, in step with four user attributes. Attribute setters go through updateCorner to
// the records, while reset, mode changes and dragging go back through attrFromCorner. Changes that
// affect the picture set recalc rather than rebuilding anything on the spot. Mouse events arrive
// in mUi, which takes the scene's focus to drag a corner and keeps the hover, press and release
// state between events. The class pointer stays null until registration has fully succeeded.
void *g_class = nullptr;
t_symbol *s_upper_left, *s_upper_right, *s_lower_left, *s_lower_right, *s_absolute, *s_relative,
    *s_absolute_texture;

// The attribute of record k (upper left, upper right, lower right, lower
// left) and its name.
float *attrOf(t_rvx_gl_cornerpin *x, int k) {
  // The records run around the quad, so record 2 is lower right and record 3 lower left.
  // insideQuad depends on k and k + 1 being neighbours; attrName must keep the same order.
  float *const a[4] = {x->upper_left, x->upper_right, x->lower_right, x->lower_left};
  return a[k];
}
t_symbol *attrName(int k) {
  t_symbol *const n[4] = {s_upper_left, s_upper_right, s_lower_right, s_lower_left};
  return n[k];
}

// Sets record k from a point in the corner mode. A size of 0 (before the
// first frame, or a texture without data) leaves the forms that would
// divide by it; they follow when the sizes arrive.
void updateCorner(t_rvx_gl_cornerpin *x, int k, const float p[2]) {
  // The point is converted axis by axis. With a 320 x 240 destination and a 640 x 480 texture,
  // absolute (160, 60) gives relative (0.5, 0.25) and absolute_texture (320, 120).
  t_cornerpin_corner &c = x->corners[k];
  const float D[2] = {(float)x->dest_size[0], (float)x->dest_size[1]};
  const float T[2] = {(float)x->texture_size[0], (float)x->texture_size[1]};
  for (int i = 0; i < 2; ++i) {
    if (x->cornermode == s_relative) {
      c.relative[i] = p[i];
      c.absolute[i] = p[i] * D[i];
      c.absolute_texture[i] = p[i] * T[i];
    } else if (x->cornermode == s_absolute) {
      c.absolute[i] = p[i];
      if (D[i] == 0) continue;
      c.relative[i] = p[i] / D[i];
      c.absolute_texture[i] = c.relative[i] * T[i];
    } else if (x->cornermode == s_absolute_texture) {
      c.absolute_texture[i] = p[i];
      if (T[i] == 0) continue;
      c.relative[i] = p[i] / T[i];
      c.absolute[i] = c.relative[i] * D[i];
    }
  }
}

// Puts record k back on its corner of the unit square in all three units and drops any grab. Both
// sizes have to be set beforehand, as the pixel forms are multiplied out here.
void initCorner(t_rvx_gl_cornerpin *x, int k) {
  static const float unit[4][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
  t_cornerpin_corner &c = x->corners[k];
  for (int i = 0; i < 2; ++i) {
    c.relative[i] = unit[k][i];
    c.absolute[i] = unit[k][i] * (float)x->dest_size[i];
    c.absolute_texture[i] = unit[k][i] * (float)x->texture_size[i];
    c.offset[i] = 0;
  }
  c.grabbed = 0;
}

// Copies the form that matches the current mode into the attribute's storage. The write is direct,
// so cornerSet does not run and the record is not converted again from its own output.
void attrFromCorner(t_rvx_gl_cornerpin *x, int k) {
  const t_cornerpin_corner &c = x->corners[k];
  const float *from = x->cornermode == s_relative            ? c.relative
                      : x->cornermode == s_absolute          ? c.absolute
                      : x->cornermode == s_absolute_texture ? c.absolute_texture
                                                             : nullptr;
  if (!from) return;
  std::memcpy(attrOf(x, k), from, 2 * sizeof(float));
  rvx_attr_user_touch(x, attrName(k));
}

// ---- attributes

t_zel_err recalcFilter(t_rvx_gl_cornerpin *x, t_object *, long, t_atom *) {
  x->recalc = 1;
  return kVekNone;
}

t_zel_err uiPrioritySet(t_rvx_gl_cornerpin *x, t_object *, long count, t_atom *atoms) {
  if (count < 1 || !atoms) return kVekNone;
  const t_atom_long v = atom_getlong(atoms);
  // An unchanged value returns early, which avoids the two layer writes below.
  if (v == x->ui_priority) return kVekNone;
  x->ui_priority = v;
  // A change of layer sorts the scene's mouse clients again.
  object_attr_setlong(x, vs_layer, v + 1);
  object_attr_setlong(x, vs_layer, v);
  return kVekNone;
}

t_zel_err cornermodeSet(t_rvx_gl_cornerpin *x, t_object *, long count, t_atom *atoms) {
  if (count < 1 || !atoms) return kVekNone;
  t_symbol *mode = atom_getsym(atoms);
  if (mode == x->cornermode) return kVekNone;
  x->cornermode = mode;
  // The records already hold every unit, so a mode change only copies another form out. The index
  // order 0, 1, 3, 2 visits the attributes as upper left, upper right, lower left, lower right.
  for (int k : {0, 1, 3, 2}) attrFromCorner(x, k);
  return kVekNone;
}

// One setter serves all four corners: the name of the attribute being set picks the record. A
// missing second value is taken as 0.
t_zel_err cornerSet(t_rvx_gl_cornerpin *x, t_object *attr, long count, t_atom *atoms) {
  x->recalc = 1;
  if (count < 1 || !atoms || !attr) return kVekNone;
  const float p[2] = {(float)atom_getfloat(atoms), count > 1 ? (float)atom_getfloat(atoms + 1) : 0.0f};
  t_symbol *name = reinterpret_cast<t_attribute *>(attr)->name;
  for (int k = 0; k < 4; ++k)
    if (name == attrName(k)) {
      std::memcpy(attrOf(x, k), p, sizeof p);
      // Converts the new point into the other two units, using the corner mode in force now.
      updateCorner(x, k, p);
    }
  return kVekNone;
}

t_zel_err cornerRadiusSet(t_rvx_gl_cornerpin *x, t_object *, long count, t_atom *atoms) {
  if (count < 1 || !atoms) return kVekNone;
  const t_atom_long r = atom_getlong(atoms);
  // Negative values become 0. The hit test in mUi is a strict less-than, so with a radius of 0 no
  // corner can be grabbed.
  x->corner_radius = r < 0 ? 0 : r;
  return kVekNone;
}

t_zel_err invertSet(t_rvx_gl_cornerpin *x, t_object *, long count, t_atom *atoms) {
  if (count > 0 && atoms) x->invert_corners = atom_getlong(atoms);
  x->recalc = 1;
  return kVekNone;
}

// ---- messages

void *mReset(t_rvx_gl_cornerpin *x, t_symbol *, long, t_atom *) {
  // The records are all restored before the attributes are copied out. In absolute mode with a 320
  // x 240 destination, lower_right then reads (320, 240).
  for (int k = 0; k < 4; ++k) initCorner(x, k);
  for (int k : {0, 1, 3, 2}) attrFromCorner(x, k);
  x->recalc = 1;
  return nullptr;
}

void *mMatrix(t_rvx_gl_cornerpin *x, t_symbol *s, long argc, t_atom *argv) {
  if (argc < 1 || !argv) return nullptr;
  t_symbol *name = atom_getsym(argv);
  // An empty name passes this check and is forwarded; any other name must belong to a registered
  // object.
  if (name != vs_empty && !rvx_object_findregistered(name)) {
    rvx_object_error(x, "rvx.gl.cornerpin: couldn't get matrix object!");
    return nullptr;
  }
  if (!x->texture) return nullptr;
  {
    // The inner block limits the upload context to the forwarded message; it ends before the
    // texture attribute is set.
    vek::surfaces::UploadContext context(&x->ob);
    object_method_typed(x->texture, s ? s : vs_rvx_matrix, argc, argv, nullptr);
  }
  object_attr_setsym(x, vs_texture, x->texturename);
  return nullptr;
}

void *mSendtexture(t_rvx_gl_cornerpin *x, t_symbol *, long argc, t_atom *argv) {
  if (!x->texture || argc < 1 || !argv || atom_gettype(argv) != atomtype_sym) return nullptr;
  t_atom result;
  atom_setlong(&result, 0);
  // The first atom is the message and the rest are its arguments: "dim 640 480" sends dim with two
  // values. The result is discarded.
  object_method_typed(x->texture, atom_getsym(argv), argc - 1, argc > 1 ? argv + 1 : nullptr, &result);
  return nullptr;
}

void *mDraw(t_rvx_gl_cornerpin *x) { return (void *)(t_ptr_int)cp::draw(x); }
void *mDestClosing(t_rvx_gl_cornerpin *x) {
  // The second argument is false here, whereas rvx_gl_cornerpin_free passes true when it could not
  // make a context current.
  cp::free_geometries(x, false);
  return nullptr;
}
void *mDestChanged(t_rvx_gl_cornerpin *x) {
  // The owned texture has to follow the object to its new destination.
  if (x->texture) object_attr_setsym(x->texture, vs_drawto, object_attr_getsym(x, vs_drawto));
  x->recalc = 1;
  return nullptr;
}
void *mRebuild(t_rvx_gl_cornerpin *x) {
  x->recalc = 1;
  return nullptr;
}
void *mRegister(t_rvx_gl_cornerpin *x, t_symbol *name) { return rvx_object_register(x, name); }

// ---- mouse editing

t_rvx_gl_scenegraph *sceneOf(t_rvx_gl_cornerpin *x) {
  t_symbol *drawto = x->ob3d ? x->ob3d->drawto[0] : nullptr;
  return drawto && drawto->s_name[0] ? rvx_gl_scenegraph_getscenegraph_if_exists(drawto) : nullptr;
}

// Sends the word and the current button state, so mUi must store the new button before calling it.
void report(t_rvx_gl_cornerpin *x, const char *what) {
  t_atom a[2];
  atom_setsym(a, gensym(what));
  atom_setlong(a + 1, x->button);
  t_atomarray *message = atomarray_new(2, a);
  if (!message) return;
  rvx_object_notify(x, vs_typedmess, message);
  object_free(message);
}

void releaseFocus(t_rvx_gl_cornerpin *x) {
  if (x->dragging) {
    if (t_rvx_gl_scenegraph *sg = sceneOf(x)) rvx_gl_scenegraph_release_uifocus(sg, &x->ob);
    x->dragging = 0;
    // Lets the rest of the current mUi pass see that a drag has just ended; mUi clears it at its
    // end.
    x->released = 1;
    x->show_handles = 0;
  }
  // Grabs and offsets are cleared even if no drag was under way, so the next press starts from a
  // clean hit test.
  for (t_cornerpin_corner &c : x->corners) {
    c.grabbed = 0;
    c.offset[0] = c.offset[1] = 0;
  }
}

// Takes the cross product of each edge with the line from its start to the point and requires all
// four to be positive. For a 100 x 100 square and the point (50, 50) the first edge gives 100 * 50
// - 0 * 50 = 5000. A point exactly on an edge gives 0 and counts as outside. The test suits a
// convex quad in record order.
bool insideQuad(const t_rvx_gl_cornerpin *x, const float m[2]) {
  for (int k = 0; k < 4; ++k) {
    const float *c = x->corners[k].absolute, *n = x->corners[(k + 1) % 4].absolute;
    if ((n[0] - c[0]) * (m[1] - c[1]) - (n[1] - c[1]) * (m[0] - c[0]) <= 0) return false;
  }
  return true;
}

void *mUi(t_rvx_gl_cornerpin *x, float *, t_rvx_gl_mouse_record *mouse) {
  if (!mouse || !x->ob3d) return nullptr;
  // Disabling the object or its mouse in the middle of a drag must give the focus back, or the
  // scene would keep it for this object.
  if (!x->ob3d->enable || !x->enable_mouse) {
    releaseFocus(x);
    return nullptr;
  }
  const float R = (float)x->corner_radius;
  const bool showAlways = x->hover || x->drawcorners == 2;
  t_rvx_gl_scenegraph *sg = sceneOf(x);
  float position[3] = {0, 0, 0};
  object_attr_getfloat_array(x, vs_position, 3, position);
  // Saved before the button is overwritten: the press and release tests below compare the two.
  x->previous_button = x->button;
  float m[2] = {(float)atom_getlong(mouse->atoms) - position[0], (float)atom_getlong(mouse->atoms + 1) - position[1]};
  x->button = mouse->count > 2 ? atom_getlong(mouse->atoms + 2) : 0;
  const t_atom_long previousInside = x->inside;
  bool hover = false;
  if (!x->button) {
    releaseFocus(x);
    hover = !x->dragging;
  } else {
    t_rvx_gl_scenegraph *root = sg ? rvx_gl_scenegraph_get_root(sg) : nullptr;
    // In capture mode, when the scene and its root differ in size, the point is scaled to the
    // scene. With a scene 640 wide under a root 1280 wide, x = 300 becomes 150. The checks on root
    // width and height also keep the divisions from dividing by zero.
    if (sg && sg->capture_mode && root && root != sg && root->width && root->height &&
        (root->width != sg->width || root->height != sg->height)) {
      m[0] = (float)((double)m[0] * (double)sg->width / (double)root->width);
      m[1] = (float)((double)m[1] * (double)sg->height / (double)root->height);
    }
    int grabbed = -1;
    for (int k = 0; k < 4 && grabbed < 0; ++k)
      if (x->corners[k].grabbed) grabbed = k;
    // A drag continues only if the button was already down at the last event; otherwise the press
    // goes to the hit test.
    if (x->previous_button && grabbed >= 0) {
      t_cornerpin_corner &c = x->corners[grabbed];
      // The offset stored at the grab keeps the corner from jumping to the cursor. A corner at 100
      // pressed at 92 has offset 8, so moving to 110 puts it at 118.
      const float p[2] = {m[0] + c.offset[0], m[1] + c.offset[1]};
      t_symbol *mode = x->cornermode;
      // The dragged point is in destination pixels, so updateCorner must read it as absolute
      // whatever the user's mode is.
      x->cornermode = s_absolute;
      updateCorner(x, grabbed, p);
      // Restored before attrFromCorner, which has to write the attribute in the user's units.
      x->cornermode = mode;
      x->recalc = 1;
      attrFromCorner(x, grabbed);
    } else {
      // Reached on a fresh press, and also while the button is held with nothing grabbed, so
      // sliding onto a corner can grab it. A corner is taken only if the scene grants this object
      // the focus. If several lie within the radius they are all marked, and the drag moves the
      // one with the lowest index.
      bool hit = false;
      for (t_cornerpin_corner &c : x->corners) {
        const float dx = m[0] - c.absolute[0], dy = m[1] - c.absolute[1];
        if (std::sqrt(dx * dx + dy * dy) < R) {
          if (c.grabbed) {
            hit = true;
          } else if (sg && rvx_gl_scenegraph_grab_uifocus(sg, &x->ob) == &x->ob) {
            c.offset[0] = c.absolute[0] - m[0];
            c.offset[1] = c.absolute[1] - m[1];
            c.grabbed = 1;
            hit = true;
          }
        }
        if (hit) x->dragging = 1;
        x->show_handles = 1;
      }
      if (hit) x->recalc = 1;
    }
    hover = !x->dragging;
  }
  if (hover) {
    // The inside test runs while the button is down, when hovering matters, or on the event just
    // after a press that was inside. That last case lets a release over the quad still be
    // reported.
    if (x->button || showAlways || (previousInside && x->previous_button))
      x->inside = insideQuad(x, m) ? 1 : 0;
    else
      x->inside = 0;
    if (x->mousereport && (x->inside || x->released)) report(x, "mouse");
  } else {
    // A drag is reported at every event, and inside is held at 0 until it ends.
    if (x->mousereport) report(x, "dragging");
    x->inside = 0;
  }
  // Values 2 and 3 are the "on_hover" and "on_click" entries of the drawcorners menu. Both mark
  // recalc on a change of state, not on every mouse move.
  if (x->drawcorners == 3) {
    if (x->released || x->inside != previousInside) {
      x->recalc = 1;
      x->show_handles = x->inside || x->dragging;
    }
    if (x->inside && x->button != x->previous_button) {
      x->recalc = 1;
      x->show_handles = 1;
    }
  } else if (x->drawcorners == 2) {
    if (x->inside != previousInside || x->released) {
      x->recalc = 1;
      x->show_handles = x->inside || x->dragging;
    }
  }
  // Cleared after the tests above have read it, so one release is acted on once.
  x->released = 0;
  return nullptr;
}

// ---- class

void *rvx_gl_cornerpin_new(t_symbol *context) {
  auto *x = static_cast<t_rvx_gl_cornerpin *>(rvx_object_alloc(g_class));
  if (!x) return nullptr;
  // Set before rvx_ob3d_new because a failure there calls object_free, and the free method tests
  // these pointers.
  x->quad = x->circle = x->cross = nullptr;
  x->texture = nullptr;
  if (!rvx_ob3d_new(&x->ob, context ? context : vs_empty)) {
    object_free(x);
    return nullptr;
  }
  x->recalc = 1;
  x->texturename = vs_empty;
  x->colormode = vs_argb;
  x->interp = 1;
  x->rect_tex = 1;
  x->preserve_aspect = 0;
  x->drawcorners = 1;
  x->displaylist = 1;
  x->cornermode = s_relative;
  // Listed in attribute order, with lower left before lower right, unlike the ring order of the
  // records.
  const float defaults[4][2] = {{0, 0}, {1, 0}, {0, 1}, {1, 1}};
  std::memcpy(x->upper_left, defaults[0], sizeof x->upper_left);
  std::memcpy(x->upper_right, defaults[1], sizeof x->upper_right);
  std::memcpy(x->lower_left, defaults[2], sizeof x->lower_left);
  std::memcpy(x->lower_right, defaults[3], sizeof x->lower_right);
  x->corner_radius = 25;
  x->mousereport = 0;
  x->enable_mouse = 1;
  x->hover = 0;
  x->invert_corners = 0;
  x->singular_posted = 0;
  t_atom white[4];
  for (int i = 0; i < 4; ++i) {
    atom_setfloat(white + i, 1);
    x->corner_color[i] = 1;
  }
  object_attr_setvalueof(x, vs_color, 4, white);
  t_symbol *drawto = object_attr_getsym(x, vs_drawto);
  // Comes after rvx_ob3d_new, since the texture needs the object's destination name. The call also
  // fills in texturename.
  x->texture = vek::surfaces::newSurfaceTexture(&x->ob, drawto, x->rect_tex, &x->texturename);
  if (x->texture) {
    // The texture's size has to be known before initCorner runs below, which multiplies by it.
    rvx_attr_getlong_array(x->texture, vs_dim, 2, x->texture_size);
  } else {
    // The object is still returned without a texture; mMatrix and mSendtexture then do nothing
    // with it.
    rvx_object_error(x, "rvx.gl.cornerpin: could not create texture");
  }
  // A starting size that gives the pixel forms a value: the lower right corner begins at absolute
  // (320, 240).
  x->dest_size[0] = 320;
  x->dest_size[1] = 240;
  object_attr_setfloat(x, vs_line_width, 2);
  x->ui_priority = -900;
  // The field was assigned directly, so uiPrioritySet did not run and the layer must be set by
  // hand.
  object_attr_setlong(x, vs_layer, x->ui_priority);
  for (int k = 0; k < 4; ++k) initCorner(x, k);
  // An identity until the first draw solves the corners.
  for (int i = 0; i < 16; ++i) x->homography[i] = i % 5 == 0 ? 1.0f : 0.0f;
  cp::make_geometries(x);
  return x;
}

void rvx_gl_cornerpin_free(t_rvx_gl_cornerpin *x) {
  if (x->texture) object_free(x->texture);
  x->texture = nullptr;
  if (x->quad || x->circle || x->cross) {
    t_rvx_gl_context *previous = rvx_gl_get_context();
    // Geometries belong to a GL context, so the object's own is made current first. If that fails,
    // free_geometries is told so, and the caller's context needs no restoring.
    const bool current = x->ob3d && rvx_ob3d_set_context(&x->ob) == kVekNone;
    cp::free_geometries(x, !current);
    if (current) rvx_gl_set_context(previous);
  }
  // Released last, because making the context current above still needs the ob3d. It is null if
  // construction failed early.
  if (x->ob3d) rvx_ob3d_free(&x->ob);
}

void label(t_class *c, const char *name, const char *text) {
  // The added quotes keep a label of several words, such as "UI Priority", together as one symbol
  // when the text is parsed.
  class_attr_addattr_parse(c, name, "label", vs_symbol, 0, (std::string("\"") + text + "\"").c_str());
}
void onoff(t_class *c, const char *name) { class_attr_addattr_parse(c, name, "style", vs_symbol, 0, "onoff"); }
// Registers a single-value attribute stored at a byte offset in the object, so type must match the
// field found there. A null setter leaves storing to the framework.
void add(t_class *c, const char *name, const char *type, method setter, long offset, const char *text) {
  class_addattr(c, attr_offset_new(name, gensym(type), RVX_ATTR_FLAGS, nullptr, setter, offset));
  label(c, name, text);
}
void recalcOn(t_class *c, const char *name) {
  // An attribute the class does not have is skipped without a message, so a misspelt name would
  // simply never mark recalc.
  if (t_object *a = class_attr_get(c, gensym(name))) rvx_attr_addfilterset_proc(a, glMethod(recalcFilter));
}

void addAttributes(t_class *c) {
  using X = t_rvx_gl_cornerpin;
  add(c, "ui_priority", "long", glMethod(uiPrioritySet), offsetof(X, ui_priority), "UI Priority");
  add(c, "enable_mouse", "long", nullptr, offsetof(X, enable_mouse), "Enable Mouse");
  onoff(c, "enable_mouse");
  add(c, "mousereport", "long", nullptr, offsetof(X, mousereport), "Mouse Report");
  onoff(c, "mousereport");
  add(c, "hover", "long", nullptr, offsetof(X, hover), "Hover");
  onoff(c, "hover");
  add(c, "displaylist", "char", nullptr, offsetof(X, displaylist), "Displaylist");
  onoff(c, "displaylist");
  add(c, "interp", "long", glMethod(vek::surfaces::interpSet<t_rvx_gl_cornerpin>), offsetof(X, interp), "Interp");
  onoff(c, "interp");
  add(c, "rect_tex", "long", glMethod(vek::surfaces::rectTexSet<t_rvx_gl_cornerpin>), offsetof(X, rect_tex), "Rect Tex");
  onoff(c, "rect_tex");
  add(c, "preserve_aspect", "long", nullptr, offsetof(X, preserve_aspect), "Preserve Aspect");
  onoff(c, "preserve_aspect");
  add(c, "drawcorners", "long", nullptr, offsetof(X, drawcorners), "Draw Corners");
  class_attr_addattr_parse(c, "drawcorners", "style", vs_symbol, 0, "enumindex");
  // The position of each word is the stored value: 0 off, 1 on, 2 on_hover, 3 on_click. The words
  // are translated, but mUi compares the numbers, so the order must stay.
  const std::string modes = std::string(gensym_tr("off")->s_name) + " " + gensym_tr("on")->s_name + " " +
                            gensym_tr("on_hover")->s_name + " " + gensym_tr("on_click")->s_name;
  class_attr_addattr_parse(c, "drawcorners", "enumvals", vs_atom, 0, modes.c_str());
  add(c, "corner_radius", "long", glMethod(cornerRadiusSet), offsetof(X, corner_radius), "Corner Radius");
  add(c, "colormode", "symbol", glMethod(vek::surfaces::colormodeSet<t_rvx_gl_cornerpin>), offsetof(X, colormode), "Colormode");
  class_attr_addattr_parse(c, "colormode", "style", vs_symbol, 0, "enum");
  class_attr_addattr_parse(c, "colormode", "enumvals", vs_atom, 0, "argb uyvy");
  add(c, "texturename", "symbol", glMethod(vek::surfaces::texturenameSet<t_rvx_gl_cornerpin>), offsetof(X, texturename), "Texture Name");
  add(c, "cornermode", "symbol", glMethod(cornermodeSet), offsetof(X, cornermode), "Corner Mode");
  class_attr_addattr_parse(c, "cornermode", "style", vs_symbol, 0, "enum");
  class_attr_addattr_parse(c, "cornermode", "enumvals", vs_atom, 0, "relative absolute absolute_texture");
  const struct {
    const char *name, *text;
    long offset;
  } corners[] = {{"upper_left", "Upper Left", offsetof(X, upper_left)},
                 {"upper_right", "Upper Right", offsetof(X, upper_right)},
                 {"lower_left", "Lower Left", offsetof(X, lower_left)},
                 {"lower_right", "Lower Right", offsetof(X, lower_right)}};
  // All four use cornerSet, which tells them apart by name; these names must match the symbols
  // that attrName returns.
  for (const auto &k : corners) {
    class_addattr(
        c, attr_offset_array_new(k.name, vs_float32, 2, RVX_ATTR_FLAGS, nullptr, glMethod(cornerSet), 0, k.offset));
    label(c, k.name, k.text);
  }
  class_addattr(c, attr_offset_array_new("corner_color", vs_float32, 4, RVX_ATTR_FLAGS, nullptr, nullptr, 0,
                                         offsetof(X, corner_color)));
  class_attr_addattr_parse(c, "corner_color", "style", vs_symbol, 0, "rgba");
  label(c, "corner_color", "Corner Color");
  add(c, "invert_corners", "long", glMethod(invertSet), offsetof(X, invert_corners), "Invert Corners");
  onoff(c, "invert_corners");
  // These have no setter that marks recalc; corner_radius has one, but it only stores the value.
  // "position" is not added in this function, so it must already be on the class.
  for (const char *name : {"displaylist", "drawcorners", "corner_radius", "preserve_aspect", "position", "corner_color"})
    recalcOn(c, name);
}

}  // namespace

namespace vek::cornerpin {
// Derives record k again from the stored attribute. Called once a size is known, it fills in the
// forms that updateCorner left alone while that size was 0.
void corner_from_attr(t_rvx_gl_cornerpin *x, int k) { updateCorner(x, k, attrOf(x, k)); }
}  // namespace vek::cornerpin

extern "C" {

t_zel_err rvx_gl_cornerpin_init(void) {
  // Must come first: the class name and the symbols copied below are read from what it sets up.
  vek::symbolsInit();
  // A second call returns here without registering the class again.
  if (g_class) return kVekNone;
  if (rvx_gl_geometry_init() != kVekNone) return kVekEror;
  void *c = rvx_class_new(vs_rvx_gl_cornerpin, glMethod(rvx_gl_cornerpin_new), glMethod(rvx_gl_cornerpin_free),
                          sizeof(t_rvx_gl_cornerpin), (long)atomtype_defsym, 0L);
  if (!c) return kVekEror;
  s_upper_left = vs_upper_left;
  s_upper_right = vs_upper_right;
  s_lower_left = vs_lower_left;
  s_lower_right = vs_lower_right;
  s_absolute = vs_absolute;
  s_relative = vs_relative;
  s_absolute_texture = vs_absolute_texture;
  // Has to precede addAttributes, which puts a filter on an attribute it does not add itself.
  if (!rvx_ob3d_setup(c, offsetof(t_rvx_gl_cornerpin, ob3d), 591761)) return kVekEror;
  // Reset and rvx_matrix are deferred to the low-priority queue, so they do not run inside the
  // caller's message.
  rvx_class_addmethod(c, glMethod(mReset), "reset", RVX_METHOD_DEFER_LOW, 0L);
  rvx_class_addmethod(c, glMethod(mMatrix), "rvx_matrix", RVX_METHOD_DEFER_LOW, 0L);
  rvx_class_addmethod(c, glMethod(mSendtexture), "sendtexture", RVX_METHOD_PUBLIC, 0L);
  rvx_class_addmethod(c, glMethod(mDraw), "ob3d_draw", RVX_METHOD_CANT, 0L);
  rvx_class_addmethod(c, glMethod(mDestClosing), "dest_closing", RVX_METHOD_CANT, 0L);
  rvx_class_addmethod(c, glMethod(mUi), "ob3d_ui", RVX_METHOD_CANT, 0L);
  rvx_class_addmethod(c, glMethod(mDestChanged), "dest_changed", RVX_METHOD_CANT, 0L);
  rvx_class_addmethod(c, glMethod(mRebuild), "rebuild_geometry", RVX_METHOD_PUBLIC, 0L);
  rvx_class_addmethod(c, glMethod(mRegister), "register", (long)atomtype_sym, 0L);
  addAttributes(static_cast<t_class *>(c));
  rvx_class_register(c);
  // Assigned last, so a call that failed earlier leaves it null and init can be tried again.
  g_class = c;
  return kVekNone;
}

}  // extern "C"
