// The multiple object "rvx_gl_multiple": its attributes, its input slots
// (each a matrix registered under a unique name, resampled to the reference
// grid by a scan-wrap operator when its size differs), the target check,
// the draw, and the per-cell drawing of node and multiple targets.
#include <algorithm>
#include <cstring>
#include <new>
#include <string>

#include "engine/core/gl_geometry_internal.h"
#include "engine/core/gl_internal.h"
#include "engine/core/gl_state_internal.h"
#include "engine/core/gl_symbols.h"
#include "engine/core/ob3d_internal.h"
#include "engine/scene/gl_multiple_internal.h"
#include "zel/external.h"

namespace {

using vek::glMethod;

// Set only at the end of rvx_gl_multiple_init, after the class is registered. A non-null value
// also marks the set-up as done, so a second init returns early.
void *g_class = nullptr;
// Shared by all instances: set before the probe in multipleNew, so a missing scanwrap class is
// reported once and not for each new object.
bool g_scanwrap_checked = false;
// Shared by all instances: the draw would otherwise post the same OpenGL version error on each
// call.
bool g_version_posted = false;
// A null symbol and the empty symbol both count as unset.
bool named(t_symbol *s) { return s && s->s_name[0]; }
t_symbol *empty() { return vs_empty; }

// Restores a matrix lock to the state it had.
long lockMatrix(t_object *m) { return (long)(t_ptr_int)object_method(m, _rvx_sym_lock, (void *)1); }
// Takes the value lockMatrix returned instead of simply unlocking, so a matrix that was already
// locked on entry stays locked.
void restoreLock(t_object *m, long before) { object_method(m, _rvx_sym_lock, (void *)(t_ptr_int)before); }

bool isMatrix(void *o) { return o && rvx_object_classname(o) == vs_rvx_matrix; }

// Builds the float32, 3-plane matrix a slot starts with. The format is only a starting point: an
// input replaces it through setinfo. The result can be null, which multipleNew checks.
t_object *newSlotMatrix() {
  t_rvx_matrix_info info;
  rvx_matrix_info_default(&info);
  info.type = _rvx_sym_float32;
  info.planecount = 3;
  return static_cast<t_object *>(rvx_object_new(vs_rvx_matrix, &info));
}

// Compares symbol pointers, which works because equal names share one symbol. Only the slots in
// use are searched, so a name left beyond numattribs is not found. With duplicates the lowest
// index wins; -1 means none.
long slotNamed(const t_rvx_gl_multiple *x, t_symbol *name) {
  for (long i = 0; i < x->numattribs && i < kMultipleSlots; ++i)
    if (x->glparams[i] == name) return i;
  return -1;
}

// ---- attributes

t_zel_err targetnameSet(t_rvx_gl_multiple *x, t_object *, long argc, t_atom *argv) {
  if (argc > 0 && argv && atom_gettype(argv) == atomtype_sym) {
    // The target is not looked up here, so it may be created later. The flag stays set until a
    // draw finds the target and checkTarget accepts it.
    x->targetname = atom_getsym(argv);
    x->target_changed = 1;
  } else {
    x->targetname = empty();
    x->target_kind = MULTIPLE_TARGET_DRAWABLE;
    x->target_changed = 0;
  }
  return kVekNone;
}

// Returns every slot and not just the first numattribs, with unset ones as the empty symbol, so
// names beyond the count are reported too.
t_zel_err glparamsGet(t_rvx_gl_multiple *x, t_object *, long *count, t_atom **atoms) {
  char alloc = 0;
  if (atom_alloc_array(kMultipleSlots, count, atoms, &alloc) != KERR_NONE) return kVekOmem;
  for (long i = 0; i < kMultipleSlots; ++i) atom_setsym(*atoms + i, named(x->glparams[i]) ? x->glparams[i] : empty());
  *count = kMultipleSlots;
  return kVekNone;
}

// Replaces the whole list and keeps dimparam consistent with it. With dimparam unset, "position
// scale" makes it position; a following "scale color" no longer holds position, so dimparam is
// cleared. A dimparam that is still in the new list survives.
t_zel_err glparamsSet(t_rvx_gl_multiple *x, t_object *, long argc, t_atom *argv) {
  x->color_flag = 0;
  long n = std::min<long>(argv ? argc : 0, kMultipleSlots);
  if (n <= 0) {
    n = 0;
    x->dimparam = empty();
  } else {
    bool position = false, keeps = false;
    for (long i = 0; i < n; ++i) {
      // An atom that is not a symbol still takes up its slot as an empty name, so the names after
      // it keep their index and stay matched to their matrices.
      t_symbol *s = atom_gettype(argv + i) == atomtype_sym ? atom_getsym(argv + i) : empty();
      x->glparams[i] = s;
      if (s == vs_color) x->color_flag = 1;
      if (s == vs_position) position = true;
      if (s == x->dimparam) keeps = true;
    }
    if (position && !named(x->dimparam))
      x->dimparam = vs_position;
    else if (!keeps)
      x->dimparam = empty();
  }
  // Clears the tail, so a shorter list leaves no names from the previous one behind.
  for (long i = n; i < kMultipleSlots; ++i) x->glparams[i] = empty();
  x->numattribs = n;
  return kVekNone;
}

t_zel_err textureSet(t_rvx_gl_multiple *x, t_object *, long argc, t_atom *argv) {
  const long n = std::min<long>(argv ? argc : 0, kMultipleTextures);
  // Walks the full array, not just the n given, so names from an earlier, longer list are emptied.
  for (long i = 0; i < kMultipleTextures; ++i)
    x->texture[i] = i < n && atom_gettype(argv + i) == atomtype_sym ? atom_getsym(argv + i) : empty();
  x->texture_count = n > 0 ? n : 0;
  return kVekNone;
}

// Accepts only a name held by a slot in use, so glparams has to be set first. An unknown name
// posts an error and clears dimparam instead of keeping the old one, yet the setter still returns
// kVekNone.
t_zel_err dimparamSet(t_rvx_gl_multiple *x, t_object *, long argc, t_atom *argv) {
  if (argc < 1 || !argv || atom_gettype(argv) != atomtype_sym) {
    x->dimparam = empty();
    return kVekNone;
  }
  t_symbol *s = atom_getsym(argv);
  if (slotNamed(x, s) < 0) {
    rvx_object_error(&x->ob, "rvx.gl.multiple: dimparam %s is not present in glparams!", s->s_name);
    x->dimparam = empty();
    return kVekNone;
  }
  x->dimparam = s;
  return kVekNone;
}

t_zel_err inletSet(t_rvx_gl_multiple *x, t_object *, long argc, t_atom *argv) {
  t_atom_long v = argc > 0 && argv ? atom_getlong(argv) : 0;
  // Clamps to 0 through 10: -3 gives 0, 9 stays 9, 25 gives 10. The upper value lies past the last
  // slot, and rvx_gl_multiple_rvx_matrix ignores a plain matrix message while the inlet is out of
  // range.
  x->inlet = v < 1 ? 0 : v > 9 ? 10 : v;
  return kVekNone;
}

// At most the ten slots.
t_zel_err numattribsSet(t_rvx_gl_multiple *x, t_object *, long argc, t_atom *argv) {
  const t_atom_long v = argc > 0 && argv ? atom_getlong(argv) : 0;
  // Lowering the count leaves the names and matrices of the dropped slots in place, so raising it
  // again brings them back. At 0 the draw returns without doing anything.
  x->numattribs = v < 0 ? 0 : v > kMultipleSlots ? kMultipleSlots : v;
  return kVekNone;
}

// ---- the target

// True when the target chain from this multiple's target leads back to it.
bool reachesSelf(t_rvx_gl_multiple *x, t_object *target) {
  // Follows targetname from one multiple to the next. If x targets B and B targets x, the walk
  // starts at B, moves on to x and returns true. It ends with false at the first object of another
  // class or at a name that is not registered.
  t_object *at = target;
  for (int depth = 0; at && depth < 64; ++depth) {
    if (at == &x->ob) return true;
    if (rvx_object_classname(at) != vs_rvx_gl_multiple) return false;
    t_symbol *next = reinterpret_cast<t_rvx_gl_multiple *>(at)->targetname;
    at = named(next) ? static_cast<t_object *>(rvx_object_findregistered(next)) : nullptr;
  }
  // A chain this long is taken as a cycle too.
  return at != nullptr;
}

// Runs from the draw while target_changed is set. A failure leaves the flag and the old
// target_kind as they were, so the next draw checks again; only success clears the flag.
t_zel_err checkTarget(t_rvx_gl_multiple *x, t_object *target) {
  // Compares the method pointer without calling it: getting rvx_method_false back means the target
  // does not qualify.
  if (rvx_object_getmethod(target, vs_this_is_the_rvx_class3d) == vek::glMethod(rvx_method_false)) {
    rvx_object_error(&x->ob, "%s exists and is not an ob3d", x->targetname->s_name);
    return kVekEror;
  }
  if (reachesSelf(x, target)) {
    rvx_object_error(&x->ob, "rvx.gl.multiple: target %s draws this multiple again", x->targetname->s_name);
    return kVekEror;
  }
  t_symbol *cls = rvx_object_classname(target);
  if (cls == vs_rvx_gl_node) {
    x->target_kind = MULTIPLE_TARGET_NODE;
  } else if (cls == vs_rvx_gl_model) {
    // Models and texts are told through this attribute that a multiple draws them; the other kinds
    // do not get it.
    object_attr_setlong(target, vs_multiple_draw, 1);
    x->target_kind = MULTIPLE_TARGET_MODEL;
  } else if (cls == vs_rvx_gl_text) {
    object_attr_setlong(target, vs_multiple_draw, 1);
    x->target_kind = MULTIPLE_TARGET_TEXT;
  } else if (cls == vs_rvx_gl_multiple) {
    x->target_kind = MULTIPLE_TARGET_MULTIPLE;
  } else {
    // Any other class takes the instanced path in the draw, as models and texts do; only nodes and
    // multiples are drawn cell by cell.
    x->target_kind = MULTIPLE_TARGET_DRAWABLE;
  }
  x->target_changed = 0;
  return kVekNone;
}

// ---- the grid

bool sameGrid(const t_rvx_matrix_info &a, const t_rvx_matrix_info &b) {
  // Only the dimensions count. Matrices that differ in type or planecount still share a grid, and
  // entries of dim beyond dimcount are not looked at.
  if (a.dimcount != b.dimcount) return false;
  for (long d = 0; d < a.dimcount; ++d)
    if (a.dim[d] != b.dim[d]) return false;
  return true;
}

// Locks every slot in use, reads its info and resamples the ones off the
// reference grid. False when a slot cannot be resampled.
bool prepare(t_rvx_gl_multiple *x) {
  const long n = std::min<long>(x->numattribs, kMultipleSlots);
  long ref = -1;
  // Locks all slots in use before anything can fail, so restoreLocks can release the same range
  // whether or not resampling succeeds. The caller has to call it in both cases.
  for (long i = 0; i < n; ++i) {
    t_rvx_gl_multiple_slot &s = x->slots[i];
    s.lock_before = lockMatrix(s.matrix);
    object_method(s.matrix, _rvx_sym_getinfo, &s.info);
    s.data = nullptr;
    object_method(s.matrix, _rvx_sym_getdata, &s.data);
    // The first slot that carries the dimparam name sets the reference grid. Without a dimparam
    // the position slot is used, and failing both, slot 0, which is why the draw turns away
    // numattribs below 1.
    if (named(x->dimparam) && x->glparams[i] == x->dimparam && ref < 0) ref = i;
  }
  if (ref < 0 && !named(x->dimparam))
    for (long i = 0; i < n; ++i)
      if (x->glparams[i] == vs_position) ref = i;
  if (ref < 0) ref = 0;
  x->ref = x->slots[ref].info;
  bool ok = true;
  for (long i = 0; i < n; ++i) {
    t_rvx_gl_multiple_slot &s = x->slots[i];
    // A slot already on the grid is read straight from its own matrix, with no copy.
    if (sameGrid(s.info, x->ref)) continue;
    // Starts from the slot's own info so that type and planecount survive and only the grid
    // changes. With a reference of 100 cells, a 4-plane color matrix of 10 cells becomes 4 planes
    // by 100 cells.
    t_rvx_matrix_info info = s.info;
    info.dimcount = x->ref.dimcount;
    for (long d = 0; d < info.dimcount; ++d) info.dim[d] = x->ref.dim[d];
    t_atom dims[RVX_MATRIX_MAX_DIMCOUNT];
    for (long d = 0; d < info.dimcount; ++d) atom_setlong(dims + d, info.dim[d]);
    // One scanwrap operator serves all slots, so its dim, planecount and type must be set again
    // for each slot that is resampled.
    object_attr_setvalueof(x->scanwrap, vs_dim, info.dimcount, dims);
    object_attr_setlong(x->scanwrap, vs_planecount, info.planecount);
    object_attr_setsym(x->scanwrap, vs_type, info.type);
    // setinfo answers null on success; matrix_calc is not run when the output could not take the
    // new format.
    const bool set = object_method(s.resampled, _rvx_sym_setinfo, &info) == nullptr;
    const bool done =
        set && (t_zel_err)(t_ptr_int)object_method(x->scanwrap, vs_matrix_calc, s.matrix, s.resampled) == kVekNone;
    if (!done) {
      // Goes on with the other slots after a failure, so each one that fails is reported; the
      // cleared data pointer keeps the source off the wrong grid from being read.
      rvx_object_error(&x->ob, "rvx.gl.multiple: could not resample input %s", x->glparams[i]->s_name);
      ok = false;
      s.data = nullptr;
      continue;
    }
    // From here on info and data must describe the same matrix, so both are read again from the
    // resampled one.
    object_method(s.resampled, _rvx_sym_getinfo, &s.info);
    s.data = nullptr;
    object_method(s.resampled, _rvx_sym_getdata, &s.data);
  }
  return ok;
}

// Works out its range from numattribs just as prepare does, so numattribs must not change between
// the two calls.
void restoreLocks(t_rvx_gl_multiple *x) {
  for (long i = std::min<long>(x->numattribs, kMultipleSlots) - 1; i >= 0; --i)
    restoreLock(x->slots[i].matrix, x->slots[i].lock_before);
}

// ---- per-cell drawing of nodes and multiples

struct NodeWalk {
  t_rvx_gl_multiple *x;
  t_object *target;
  t_object *node;
  // Current cell of each slot. drawNodes hands this array to walkCells, and drawCell reads it
  // through the captured walk.
  const char *at[kMultipleSlots];
  bool applies[kMultipleSlots];
};

// Sets the cell's values as attributes on the target, then draws it once. Slots that do not apply
// or have no data are skipped, so the target keeps its present value for them.
void drawCell(NodeWalk &w) {
  t_rvx_gl_multiple *x = w.x;
  for (long i = 0; i < x->numattribs; ++i) {
    if (!w.applies[i] || !w.at[i]) continue;
    const t_rvx_gl_multiple_slot &s = x->slots[i];
    float v[4];
    vek::multiple::cellVector(s, w.at[i], v);
    // The vector holds four floats, so a matrix with more planes has to be capped here.
    object_attr_setfloat_array(w.target, x->glparams[i], std::min<long>(s.info.planecount, 4), v);
  }
  static t_symbol *const s_update = vs_update, *const s_draw = vs_draw;
  // The update must come after the attributes and before the draw, or the target would be drawn
  // with the previous cell's transform.
  object_method(w.node, s_update, (void *)1);
  object_method(w.target, s_draw);
}

// Draws by changing the target itself once per cell, so its transform and color are read first and
// put back afterwards. A target without a node in use is skipped.
void drawNodes(t_rvx_gl_multiple *x, t_object *target) {
  t_rvx_ob3d *r = rvx_ob3d_get_ob3d(target);
  t_object *node = r ? vek::ob3d::nodeInUse(r) : nullptr;
  if (!node) return;
  float position[3], scale[3], quat[4], color[4];
  object_attr_getfloat_array(target, vs_position, 3, position);
  object_attr_getfloat_array(target, vs_scale, 3, scale);
  // The rotation is saved once as a quaternion, which covers slots named rotate as well as
  // rotatexyz.
  object_attr_getfloat_array(target, vs_quat, 4, quat);
  object_attr_getfloat_array(target, vs_color, 4, color);
  NodeWalk w{x, target, node, {}, {}};
  bool colored = false;
  for (long i = 0; i < x->numattribs; ++i) {
    const t_rvx_gl_multiple_slot &s = x->slots[i];
    t_symbol *name = x->glparams[i];
    w.at[i] = s.data;
    // Only float32 slots with one of these five names are applied; texture names, for instance,
    // have no effect on this path.
    w.applies[i] = s.info.type == _rvx_sym_float32 && (name == vs_position || name == vs_scale || name == vs_rotate ||
                                                       name == vs_rotatexyz || name == vs_color);
    if (w.applies[i] && name == vs_color) colored = true;
  }
  // Starts at the highest dimension, index 1 for a two-dimensional grid. The test on dimcount
  // keeps that index from becoming -1, and an empty grid draws nothing.
  if (x->ref.dimcount > 0 && x->count > 0)
    vek::multiple::walkCells(x, x->ref.dimcount - 1, w.at, [&w] { drawCell(w); });
  object_attr_setfloat_array(target, vs_position, 3, position);
  object_attr_setfloat_array(target, vs_scale, 3, scale);
  object_attr_setfloat_array(target, vs_quat, 4, quat);
  // The restored attributes need an update as well, or the node would keep the last cell's
  // transform.
  object_method(node, vs_update, (void *)1);
  // Color is written back only if a slot replaced it.
  if (colored) object_attr_setfloat_array(target, vs_color, 4, color);
}

// ---- the draw

// Only a different list is set: a new "drawto" moves the target between
// scene graphs.
void copyDrawto(t_rvx_gl_multiple *x, t_object *target, const t_rvx_ob3d *tr) {
  const long n = std::min<long>(x->ob3d->drawto_count, kOb3dMaxNames);
  // With no drawto of its own the multiple leaves the target's list alone.
  if (n < 1) return;
  bool same = tr->drawto_count == n;
  for (long i = 0; same && i < n; ++i) same = tr->drawto[i] == x->ob3d->drawto[i];
  if (same) return;
  t_atom names[kOb3dMaxNames];
  for (long i = 0; i < n; ++i) atom_setsym(names + i, x->ob3d->drawto[i]);
  object_attr_setvalueof(target, vs_drawto, n, names);
}

// The multiple's own material wins and is pushed to the target at each instanced draw. Only when
// it has none does it take over the target's.
void shareMaterial(t_rvx_gl_multiple *x, t_object *target) {
  t_symbol *mine = x->ob3d->material;
  if (!named(mine)) {
    t_symbol *theirs = object_attr_getsym(target, vs_material);
    if (named(theirs)) object_attr_setsym(x, vs_material, theirs);
  } else {
    object_attr_setsym(target, vs_material, mine);
  }
}

// Draws all instances through drawCycle, once or once per model group. In a shadow pass it uses
// the shadow state, and it never brackets that pass with ob3d_draw_begin and ob3d_draw_end.
t_zel_err drawInstanced(t_rvx_gl_multiple *x, t_object *target, t_rvx_ob3d *tr, bool shadow) {
  t_rvx_gl_state *state = shadow ? static_cast<t_rvx_gl_state *>(x->ob3d->shadow_state) : rvx_ob3d_state_get(&x->ob);
  if (!state) return kVekEror;
  shareMaterial(x, target);
  if (x->count_changed) vek::multiple::freeKeys(x);
  const bool model = x->target_kind == MULTIPLE_TARGET_MODEL;
  const t_atom_long drawgroup = model ? object_attr_getlong(target, vs_drawgroup) : 1;
  // A model whose drawgroup is 0 is drawn one group at a time. With numgroups 3 the loop sets
  // drawgroup to 1, 2 and 3 and then restores 0; with drawgroup 2 there is a single cycle and the
  // attribute is not touched.
  const t_atom_long groups = model && drawgroup == 0 ? object_attr_getlong(target, vs_numgroups) : 0;
  const long cycles = groups > 0 ? (long)groups : 1;
  const bool frame = x->targetmode == 0 && !shadow;
  if (frame) {
    // Holds 2 only between begin and end; each way out of this function has to put it back to 1.
    tr->apply_transform = 2;
    if (ob3d_draw_begin(tr, 0) != kVekNone) {
      tr->apply_transform = 1;
      return kVekEror;
    }
  }
  t_zel_err err = kVekNone;
  for (long c = 0; c < cycles && err == kVekNone; ++c) {
    if (groups > 0) object_attr_setlong(target, vs_drawgroup, c + 1);
    err = vek::multiple::drawCycle(x, target, state);
    x->running = 0;
  }
  // Reached after a failed cycle too, so the model does not stay on the group that failed.
  if (groups > 0) object_attr_setlong(target, vs_drawgroup, drawgroup);
  if (frame) {
    ob3d_draw_end(tr);
    tr->apply_transform = 1;
  }
  // Keeps this draw's combined projection and modelview matrix beside the previous transforms.
  // Without such transforms there is nothing to pair it with.
  if (x->prev) {
    t_rvx_mat4 pv;
    rvx_mat4_mult(&pv, rvx_gl_state_projection_matrix(state), rvx_gl_state_modelview_matrix(state));
    std::memcpy(x->prev_pv, pv.m, sizeof x->prev_pv);
  }
  return err;
}

// ---- messages

void *mDraw(t_rvx_gl_multiple *x) { return (void *)(t_ptr_int)rvx_gl_multiple_draw(x); }
// Bound to dest_changed and dest_closing, so the class answers both messages without touching any
// state.
void *mNothing(t_rvx_gl_multiple *) { return nullptr; }
void *mRegister(t_rvx_gl_multiple *x, t_symbol *name) { return rvx_object_register(x, name); }
void *mMatrix(t_rvx_gl_multiple *x, t_symbol *s, long argc, t_atom *argv) {
  return (void *)(t_ptr_int)rvx_gl_multiple_rvx_matrix(x, s, argc, argv);
}

// ---- life cycle

void multipleFree(t_rvx_gl_multiple *x);

void *multipleNew(t_symbol *context) {
  if (!g_scanwrap_checked) {
    g_scanwrap_checked = true;
    if (void *probe = rvx_object_new(vs_rvx_scanwrap))
      object_free(probe);
    else
      error("rvx.gl.multiple: unable to instantiate scanwrap class");
  }
  auto *x = static_cast<t_rvx_gl_multiple *>(rvx_object_alloc(g_class));
  if (!x) return nullptr;
  // All pointers are cleared before the first step that can fail, because object_free on a
  // half-built object runs multipleFree, which decides by these pointers what to release.
  x->ob3d = nullptr;
  x->scanwrap = nullptr;
  x->lists = nullptr;
  x->transforms = x->colors = x->prev = nullptr;
  x->capacity = 0;
  for (auto &s : x->slots) s.name = nullptr, s.matrix = s.resampled = nullptr, s.data = nullptr;
  std::memset(x->records, 0, sizeof x->records);
  std::memset(x->has_record, 0, sizeof x->has_record);
  // No real count is -1, so the first draw that gets a count sees a change and sets count_changed.
  x->count = -1;
  x->count_changed = 0;
  x->texture_changed = 0;
  x->running = 0;
  x->drawing = 0;
  rvx_matrix_info_default(&x->ref);
  if (!rvx_ob3d_new(&x->ob, context ? context : empty()) || !x->ob3d) {
    object_free(x);
    return nullptr;
  }
  x->targetname = empty();
  x->target_kind = MULTIPLE_TARGET_DRAWABLE;
  x->target_changed = 0;
  x->targetmode = 0;
  x->inlet = 0;
  x->dimparam = empty();
  x->color_flag = 0;
  const char *const defaults[] = {"position", "scale", "rotate", "color"};
  // Four slots are named, but numattribs is 2, so only position and scale are active at first. The
  // names rotate and color are there but unused until the count is raised or glparams is set.
  for (long i = 0; i < kMultipleSlots; ++i) x->glparams[i] = i < 4 ? gensym(defaults[i]) : empty();
  x->numattribs = 2;
  for (auto &t : x->texture) t = empty();
  x->texture_count = 0;
  x->lists = new (std::nothrow) t_rvx_gl_multiple_lists;
  if (!x->lists) {
    object_free(x);
    return nullptr;
  }
  for (auto &s : x->slots) {
    s.name = rvx_symbol_unique();
    t_object *m = newSlotMatrix();
    s.matrix = m ? static_cast<t_object *>(rvx_object_register(m, s.name)) : nullptr;
    // When registration fails, the slot does not hold the new matrix, so multipleFree could not
    // find it and it is freed here.
    if (!s.matrix && m) object_free(m);
    s.resampled = newSlotMatrix();
    if (!s.matrix || !s.resampled) {
      rvx_object_error(&x->ob, "rvx.gl.multiple: could not allocate internal matrix!");
      object_free(x);
      return nullptr;
    }
    rvx_object_attach(s.name, x);
  }
  x->scanwrap = static_cast<t_object *>(rvx_object_new(vs_rvx_scanwrap));
  if (!x->scanwrap) {
    rvx_object_error(&x->ob, "rvx.gl.multiple: could not allocate internal scanwrap!");
    object_free(x);
    return nullptr;
  }
  // prepare overwrites planecount and type for each slot it resamples; mode is set only here and
  // holds for the life of the object.
  object_attr_setlong(x->scanwrap, vs_planecount, 3);
  object_attr_setsym(x->scanwrap, vs_type, _rvx_sym_float32);
  object_attr_setlong(x->scanwrap, vs_mode, 3);
  // Gives prev_pv a defined value before the first draw has stored one.
  t_rvx_mat4 id;
  rvx_mat4_identity(&id);
  std::memcpy(x->prev_pv, id.m, sizeof x->prev_pv);
  return x;
}

// Also runs on objects that multipleNew gave up on, so each pointer is tested first. A slot is
// detached from its name before its matrix is freed.
void multipleFree(t_rvx_gl_multiple *x) {
  if (x->ob3d) rvx_ob3d_free(&x->ob);
  for (auto &s : x->slots) {
    if (s.name && s.matrix) rvx_object_detach(s.name, x);
    if (s.matrix) object_free(s.matrix);
    if (s.resampled) object_free(s.resampled);
    s.matrix = s.resampled = nullptr;
  }
  if (x->scanwrap) object_free(x->scanwrap);
  x->scanwrap = nullptr;
  vek::multiple::freeArrays(x);
  delete x->lists;
  x->lists = nullptr;
}

// ---- class set-up

#define OFF(f) ((long)offsetof(t_rvx_gl_multiple, f))
constexpr long kVisible = RVX_ATTR_FLAGS;
constexpr long kHidden = RVX_ATTR_HIDDEN;

void label(t_class *c, const char *name, const char *text) {
  // The text is wrapped in quotes because the value is parsed: without them "Target Name" would
  // split at the space into two atoms.
  class_attr_addattr_parse(c, name, "label", vs_symbol, 0, (std::string("\"") + text + "\"").c_str());
}
void basic(t_class *c, const char *name) { class_attr_addattr_parse(c, name, "basic", vs_long, 0, "1"); }

// Creates the attribute and adds it to the class in one step, with null if either fails. The
// getter is left null; a null setter, as for targetmode, means no custom one.
t_object *offsetAttr(t_class *c, const char *name, const char *type, long flags, method set, long offset) {
  auto *a = static_cast<t_object *>(rvx_object_new(vs_rvx_attr_offset, gensym(name), gensym(type), (void *)flags,
                                                   nullptr, (void *)set, (void *)offset));
  return a && class_addattr(c, a) == KERR_NONE ? a : nullptr;
}
t_object *arrayAttr(t_class *c, const char *name, const char *type, long size, long flags, method get, method set,
                    long countoffset, long offset) {
  auto *a = static_cast<t_object *>(rvx_object_new(vs_rvx_attr_offset_array, gensym(name), gensym(type), (void *)size,
                                                   (void *)flags, (void *)get, (void *)set, (void *)countoffset,
                                                   (void *)offset));
  return a && class_addattr(c, a) == KERR_NONE ? a : nullptr;
}

void addAttributes(t_class *c) {
  offsetAttr(c, "targetname", "symbol", kVisible, glMethod(targetnameSet), OFF(targetname));
  label(c, "targetname", "Target Name");
  basic(c, "targetname");
  offsetAttr(c, "targetmode", "long", kVisible, nullptr, OFF(targetmode));
  label(c, "targetmode", "Target Mode");
  class_attr_addattr_parse(c, "targetmode", "style", vs_symbol, 0, "onoff");
  basic(c, "targetmode");
  // numattribs serves as the length field of this array, so the hidden numattribs attribute and
  // the glparams list change the same count.
  arrayAttr(c, "glparams", "symbol", kMultipleSlots, kVisible, glMethod(glparamsGet), glMethod(glparamsSet),
            OFF(numattribs), OFF(glparams));
  label(c, "glparams", "GL Params");
  arrayAttr(c, "texture", "symbol", kMultipleTextures, kVisible, nullptr, glMethod(textureSet), OFF(texture_count),
            OFF(texture));
  label(c, "texture", "Texture");
  offsetAttr(c, "dimparam", "symbol", kVisible, glMethod(dimparamSet), OFF(dimparam));
  label(c, "dimparam", "Dim Param");
  offsetAttr(c, "inlet", "long", kHidden, glMethod(inletSet), OFF(inlet));
  offsetAttr(c, "numattribs", "long", kHidden, glMethod(numattribsSet), OFF(numattribs));
}

void addMethods(void *c) {
  rvx_class_addmethod(c, glMethod(mMatrix), "rvx_matrix", RVX_METHOD_GIMME, 0L);
  // One handler serves all these messages. It takes the parameter from the message name by cutting
  // the seven characters of "_matrix", so a new name here must keep that ending.
  for (const char *name : {"position_matrix", "rotate_matrix", "rotatexyz_matrix", "scale_matrix", "color_matrix",
                           "texture_matrix", "tex_plane_s_matrix", "tex_plane_t_matrix"})
    rvx_class_addmethod(c, glMethod(mMatrix), name, RVX_METHOD_GIMME, 0L);
  rvx_class_addmethod(c, glMethod(mDraw), "ob3d_draw", RVX_METHOD_CANT, 0L);
  rvx_class_addmethod(c, glMethod(mNothing), "dest_changed", RVX_METHOD_CANT, 0L);
  rvx_class_addmethod(c, glMethod(mNothing), "dest_closing", RVX_METHOD_CANT, 0L);
  rvx_class_addmethod(c, glMethod(mRegister), "register", (long)atomtype_sym, 0L);
}

}  // namespace

namespace vek::multiple {

// Multiplies the dimensions: 4 by 5 gives 20, and a zero dimension gives 0, which is valid.
// Negative sizes, overflow and totals above kMaxInstances return false and leave *count untouched.
bool instanceCount(const t_rvx_matrix_info &ref, int64_t *count) {
  // A grid without dimensions has no cells; starting at 1 would report one instance.
  int64_t n = ref.dimcount > 0 ? 1 : 0;
  for (long d = 0; d < ref.dimcount; ++d) {
    if (ref.dim[d] < 0 || __builtin_mul_overflow(n, (int64_t)ref.dim[d], &n)) return false;
  }
  if (n > kMaxInstances) return false;
  *count = n;
  return true;
}

}  // namespace vek::multiple

extern "C" {

// Copies a registered matrix into the slot the message selects, so a later change to the input
// shows only after another message. A malformed message is ignored without an error, while a name
// that is no matrix is reported.
t_zel_err rvx_gl_multiple_rvx_matrix(t_rvx_gl_multiple *x, t_symbol *s, long argc, t_atom *argv) {
  if (!x || argc < 1 || !argv || atom_gettype(argv) != atomtype_sym) return kVekNone;
  t_symbol *name = atom_getsym(argv);
  auto *input = static_cast<t_object *>(rvx_object_findregistered(name));
  if (!isMatrix(input)) {
    rvx_object_error(&x->ob, "rvx.gl.multiple: couldn't get matrix object!");
    return kVekEror;
  }
  if (s && s != vs_rvx_matrix) {
    const size_t length = std::strlen(s->s_name);
    if (length <= 100) {
      // "position_matrix" has 15 characters, so the first 8 are kept: "position".
      const std::string param(s->s_name, length >= 7 ? length - 7 : 0);
      const long found = slotNamed(x, gensym(param.c_str()));
      // An unknown parameter sets the inlet to numattribs, which the range test below rejects.
      // With the default two slots, color_matrix gives 2 and is dropped. The inlet is stored, so
      // later plain rvx_matrix messages use it too.
      x->inlet = found >= 0 ? found : x->numattribs;
    }
  }
  if (x->inlet < 0 || x->inlet >= x->numattribs || x->inlet >= kMultipleSlots) return kVekNone;
  t_rvx_gl_multiple_slot &slot = x->slots[x->inlet];
  // The slot's own matrix may be sent by its registered name; it already holds the data, so
  // nothing is copied.
  if (input == slot.matrix) return kVekNone;
  const long inBefore = lockMatrix(input), slotBefore = lockMatrix(slot.matrix);
  t_rvx_matrix_info info;
  object_method(input, _rvx_sym_getinfo, &info);
  // The slot takes over the input's format first, so frommatrix copies between matrices of the
  // same type, planes and size.
  t_zel_err err = object_method(slot.matrix, _rvx_sym_setinfo, &info) == nullptr ? kVekNone : kVekEror;
  if (err == kVekNone) err = (t_zel_err)(t_ptr_int)object_method(slot.matrix, _rvx_sym_frommatrix, input, nullptr);
  restoreLock(slot.matrix, slotBefore);
  restoreLock(input, inBefore);
  if (x->glparams[x->inlet] == vs_texture) x->texture_changed = 1;
  return err;
}

// Resolves and checks the target, passes on drawto and the shadow pass, brings the slots onto one
// grid, then draws per cell or instanced depending on target_kind. A missing target or no slots in
// use is not an error and returns kVekNone.
t_zel_err rvx_gl_multiple_draw(t_rvx_gl_multiple *x) {
  if (!x || !x->ob3d) return kVekInvp;
  const bool shadow = x->ob3d->shadow_pass != 0;
  const bool motion = x->ob3d->keep_matrices != 0;
  auto *target = named(x->targetname) ? static_cast<t_object *>(rvx_object_findregistered(x->targetname)) : nullptr;
  if (!target || x->numattribs < 1) return kVekNone;
  if (x->target_changed && checkTarget(x, target) != kVekNone) return kVekEror;
  // A target chain that came back here since the check (a target renamed
  // to this multiple, say) is not drawn again.
  if (x->drawing) return kVekEror;
  if (!vek::geometry::versionAtLeast(3, 3)) {
    if (!g_version_posted) {
      g_version_posted = true;
      rvx_object_error(&x->ob, "instanced rendering requires a minimum OpenGL Version of 3.3");
    }
    return kVekNone;
  }
  t_rvx_ob3d *tr = rvx_ob3d_get_ob3d(target);
  if (!tr) return kVekEror;
  copyDrawto(x, target, tr);
  // Leaves the slot matrices locked; each return below this line has to go through restoreLocks.
  const bool resampled = prepare(x);
  tr->shadow_pass = x->ob3d->shadow_pass;
  tr->shadow_state = x->ob3d->shadow_state;
  int64_t count = 0;
  if (!resampled || !vek::multiple::instanceCount(x->ref, &count)) {
    // A slot that could not be resampled was already reported in prepare, so only the count error
    // is posted here. x->count is not changed on this path.
    if (resampled)
      rvx_object_error(&x->ob, "rvx.gl.multiple: too many instances; the last frame's arrays are kept");
    restoreLocks(x);
    return kVekEror;
  }
  object_attr_setlong(target, vs_shadow_caster, 0);
  // Only ever sets the flag; it is cleared after the draw, so a change noted elsewhere beforehand
  // is not lost.
  if (count != x->count) x->count_changed = 1;
  x->count = count;
  x->running = 0;
  if (!motion && x->prev) {
    // Records over the previous transforms go with them.
    vek::multiple::dropRecords(x);
    sysmem_freeptr(x->prev);
    x->prev = nullptr;
    // Forces drawInstanced to free its keys, as if the count had changed.
    x->count_changed = 1;
  }
  // Set only around the drawing itself, where a target chain can call back into this function; it
  // must be cleared before returning, or each later draw would be refused.
  x->drawing = 1;
  t_zel_err err = kVekNone;
  if (x->target_kind == MULTIPLE_TARGET_NODE || x->target_kind == MULTIPLE_TARGET_MULTIPLE)
    drawNodes(x, target);
  else
    err = drawInstanced(x, target, tr, shadow);
  x->drawing = 0;
  restoreLocks(x);
  x->count_changed = 0;
  return err;
}

t_zel_err rvx_gl_multiple_init(void) {
  // Must precede the class set-up, which uses the shared symbols for its names, and it runs even
  // when the class already exists.
  vek::symbolsInit();
  if (g_class) return kVekNone;
  void *c = rvx_class_new(vs_rvx_gl_multiple, glMethod(multipleNew), glMethod(multipleFree), sizeof(t_rvx_gl_multiple),
                          (long)atomtype_defsym, 0L);
  if (!c) return kVekEror;
  if (!rvx_ob3d_setup(c, OFF(ob3d), 0)) return kVekEror;
  addAttributes(static_cast<t_class *>(c));
  addMethods(c);
  rvx_class_register(c);
  // Stored last, so an init that failed earlier leaves it null and can be tried again.
  g_class = c;
  return kVekNone;
}

}  // extern "C"
