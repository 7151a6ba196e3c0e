// The sketch object: commands are stored as elements of a list, edited by
// position or name, and replayed into geometry only when the list changed;
// every draw then walks the stored draw items.
#include <cstring>

#include "engine/core/gl_context_thread_internal.h"
#include "engine/core/gl_internal.h"
#include "engine/core/gl_mesh_internal.h"
#include "engine/core/gl_symbols.h"
#include "engine/objects/sketch/sketch_internal.h"
#include "engine/objects/sketch/stroke_internal.h"
#include "engine/scene/scenegraph_internal.h"
#include "rvx/rvx_attr.h"
#include "rvx/rvx_global.h"
#include "zel/linklist.h"

namespace {

using vek::glMethod;

// Turns stored drawing commands into GL geometry and draws it. Messages add, remove or switch
// command elements under the object's lock and set the rebuild flag. The next draw sees the flag
// and replays the list: each handler feeds vertices to builders in per-primitive slots, and
// finalizing turns the open slots into draw items. The draw then walks those items, whether or not
// it replayed. Handlers, builders and items share the one command state, and the lock is held for
// the whole draw, so edits from other threads wait for it.
void *g_class = nullptr;
void *g_elem_class = nullptr;
// The message replay sends to each command element; it leads to elemExec.
t_symbol *g_exec = nullptr;

t_rvx_mat4 identity() {
  t_rvx_mat4 m;
  rvx_mat4_identity(&m);
  return m;
}

// A list that does not own its entries. Draw items and matrices are plain memory blocks, so
// freeItems and freeStack must release them by hand before freeing the list.
t_linklist *referenceList() {
  t_linklist *l = linklist_new();
  if (l) linklist_flags(l, ownflag_reference);
  return l;
}

// The geometry belongs to the item. The command element and object name are only borrowed and are
// left alone.
void freeItem(t_rvx_gl_sketch_drawitem *d) {
  if (d->geometry) rvx_gl_geometry_free(d->geometry);
  rvx_freebytes(d, sizeof *d);
}

void freeItems(t_linklist *list) {
  if (!list) return;
  void *v = nullptr;
  // The walk ends at the first null, past the last entry. The list still holds the freed pointers
  // until object_free, which does not follow them in a reference list.
  for (long i = 0; (v = linklist_getindex(list, i)); ++i) freeItem(static_cast<t_rvx_gl_sketch_drawitem *>(v));
  object_free(list);
}

void freeStack(t_linklist *list) {
  if (!list) return;
  void *v = nullptr;
  for (long i = 0; (v = linklist_getindex(list, i)); ++i) rvx_freebytes(v, sizeof(t_rvx_mat4));
  object_free(list);
}

// Brings the state to its starting values for a replay. It frees the old items' geometry, so it
// belongs on the drawing thread with the context current.
void resetDrawState(t_rvx_gl_sketch *x) {
  t_rvx_gl_cmd_state *c = &x->state;
  freeItems(c->geometry_list);
  freeStack(c->matrix_stack);
  c->geometry_list = referenceList();
  c->matrix_stack = referenceList();
  // Stays set until replay has run to its end and clears it.
  x->rebuild = 1;
  c->vertex_flags = 0;
  c->shape_matrix = identity();
  c->transform = identity();
  c->transform_flag = 0;
  for (float &v : c->pen) v = 0;
  for (float &v : c->orient) v = 0;
  for (int64_t &v : c->slices) v = 25;
  c->shape_prim = 8;
  c->open_primitive = 0;
  // A stroke left open by the previous replay goes without drawing.
  if (c->stroke) object_free(c->stroke);
  c->stroke = nullptr;
  // White stands in for whatever the color attribute does not supply.
  float color[4] = {1, 1, 1, 1};
  rvx_attr_getfloat_array(x, vs_color, 4, color);
  std::memcpy(c->color, color, sizeof color);
}

// ---- command elements

void *elemNew(t_symbol *name, long argc, t_atom *argv) {
  // An unknown command name fails here, before anything is allocated, and mAnything reports it as
  // invalid.
  t_rvx_gl_cmd_fn fn = rvx_gl_cmd_lookup_func(name);
  if (!fn) return nullptr;
  auto *e = static_cast<t_rvx_gl_cmd_elem *>(rvx_object_alloc(g_elem_class));
  if (!e) return nullptr;
  e->handler = fn;
  e->enabled = 1;
  e->name = name;
  // A negative count is stored as 0.
  e->argc = argc > 0 ? argc : 0;
  e->argv = nullptr;
  if (argc > 0) {
    if (argv) e->argv = static_cast<t_atom *>(rvx_getbytes((t_ptr_size)argc * sizeof(t_atom)));
    // Reached both when the allocation fails and when a positive count comes with no atoms;
    // neither gives an element.
    if (!e->argv) {
      e->argc = 0;
      object_free(e);
      return nullptr;
    }
    // The message's atoms are copied, because the element outlives the message and is replayed
    // later.
    std::memcpy(e->argv, argv, (size_t)argc * sizeof(t_atom));
  }
  return e;
}

void elemFree(t_rvx_gl_cmd_elem *e) {
  // The size is worked out from argc, so argc must not change after elemNew.
  if (e->argv) rvx_freebytes(e->argv, (t_ptr_size)e->argc * sizeof(t_atom));
  e->argv = nullptr;
}

// Runs one stored command during replay. Most commands run their handler at once, while state
// commands only leave an item for drawItem to execute.
void *elemExec(t_rvx_gl_cmd_elem *e, t_rvx_gl_cmd_state *c) {
  // A disabled element keeps its place in the list but adds nothing.
  if (!e->handler || !e->enabled) return nullptr;
  if (e->handler == rvx_gl_cmd_state_command) {
    // Deferred to draw time, in its place among the draw items.
    rvx_gl_cmd_state_finalize(c);
    t_rvx_mat4 m = c->shape_matrix;
    if (c->transform_flag) rvx_mat4_mult(&m, &c->shape_matrix, &c->transform);
    // The item holds a bare pointer to the element. That holds up because each edit of the list
    // sets rebuild under the lock, so the items are remade before they are walked again.
    rvx_gl_sketch_append_item(c, nullptr, &m, e, nullptr, 0);
    return nullptr;
  }
  // Each command starts with an unplaced shape, so one shape's matrix does not carry over to the
  // next.
  c->shape_matrix = identity();
  e->handler(c, e->name, (long)e->argc, e->argv);
  return nullptr;
}

// Goes through the object system to elemNew. The count is widened to pointer size because it
// travels as a variable argument.
t_rvx_gl_cmd_elem *makeElem(t_symbol *name, long argc, t_atom *argv) {
  return static_cast<t_rvx_gl_cmd_elem *>(rvx_object_new(vs_rvx_gl_cmd_elem, name, (void *)(t_ptr_int)argc, argv));
}

// ---- list messages

void *mAnything(t_rvx_gl_sketch *x, t_symbol *s, long argc, t_atom *argv) {
  // Keeps the list from changing while another thread is drawing or editing.
  std::lock_guard<std::mutex> hold(*x->lock);
  // Every drawing command arrives here, with the message's own name as the command. A missing list
  // is reported the same way as an unknown name.
  t_rvx_gl_cmd_elem *e = x->cmdlist ? makeElem(s, argc, argv) : nullptr;
  if (!e) {
    rvx_object_post(x, "rvx.gl.sketch: invalid command: %s", s ? s->s_name : "");
    return nullptr;
  }
  rvx_object_method(x->cmdlist, vs_append, e);
  x->rebuild = 1;
  return nullptr;
}

void *mInsert(t_rvx_gl_sketch *x, t_symbol *, long argc, t_atom *argv) {
  std::lock_guard<std::mutex> hold(*x->lock);
  if (!x->cmdlist || argc < 2 || !argv) return nullptr;
  // The arguments are index, command name, then the command's own values: with four atoms the
  // element gets the last two. With exactly two atoms there are no values, and null is passed
  // instead of a pointer past the end.
  t_rvx_gl_cmd_elem *e = makeElem(atom_getsym(argv + 1), argc - 2, argc > 2 ? argv + 2 : nullptr);
  if (!e) return nullptr;
  const long index = (long)atom_getlong(argv);
  // A negative answer means the list did not take the element, so it is still ours to free.
  if ((t_ptr_int)rvx_object_method(x->cmdlist, vs_insertindex, e, (void *)(t_ptr_int)index) < 0) {
    object_free(e);
    return nullptr;
  }
  x->rebuild = 1;
  return nullptr;
}

void *mDelete(t_rvx_gl_sketch *x, t_symbol *, long argc, t_atom *argv) {
  std::lock_guard<std::mutex> hold(*x->lock);
  if (!x->cmdlist || argc < 1 || !argv) return nullptr;
  if (atom_gettype(argv) == atomtype_sym) {
    t_symbol *name = atom_getsym(argv);
    long i = 0;
    // Removes every element of that name. After a deletion the next element moves into position i,
    // so i advances only when nothing was removed: for a, b, b, c, deleting b happens twice at i =
    // 1.
    while (auto *e = static_cast<t_rvx_gl_cmd_elem *>(linklist_getindex(x->cmdlist, i))) {
      if (e->name == name)
        rvx_object_method(x->cmdlist, vs_deleteindex, (void *)(t_ptr_int)i);
      else
        ++i;
    }
  } else {
    rvx_object_method(x->cmdlist, vs_deleteindex, (void *)(t_ptr_int)atom_getlong(argv));
  }
  x->rebuild = 1;
  return nullptr;
}

void *mEnable(t_rvx_gl_sketch *x, t_symbol *, long argc, t_atom *argv) {
  std::lock_guard<std::mutex> hold(*x->lock);
  if (!x->cmdlist || argc < 1 || !argv) return nullptr;
  // Without a second argument the flag is 0, so the elements are disabled.
  const int64_t flag = argc > 1 ? (int64_t)atom_getlong(argv + 1) : 0;
  if (atom_gettype(argv) == atomtype_sym) {
    t_symbol *name = atom_getsym(argv);
    // A name switches all elements that carry it, a number just the one at that index.
    for (long i = 0; auto *e = static_cast<t_rvx_gl_cmd_elem *>(linklist_getindex(x->cmdlist, i)); ++i)
      if (e->name == name) e->enabled = flag;
  } else {
    const long index = (long)atom_getlong(argv);
    // Negative indices are ignored, and an index with no element finds null and changes nothing.
    if (index >= 0)
      if (auto *e = static_cast<t_rvx_gl_cmd_elem *>(linklist_getindex(x->cmdlist, index))) e->enabled = flag;
  }
  x->rebuild = 1;
  return nullptr;
}

void *mReplace(t_rvx_gl_sketch *x, t_symbol *, long argc, t_atom *argv) {
  std::lock_guard<std::mutex> hold(*x->lock);
  if (!x->cmdlist || argc < 1 || !argv) return nullptr;
  const long index = (long)atom_getlong(argv);
  // The old element goes first, so the new one can take the same index. Given only an index, the
  // message is a plain deletion, and an unknown command name has the same result.
  rvx_object_method(x->cmdlist, vs_deleteindex, (void *)(t_ptr_int)index);
  if (argc >= 2)
    if (t_rvx_gl_cmd_elem *e = makeElem(atom_getsym(argv + 1), argc - 2, argc > 2 ? argv + 2 : nullptr))
      if ((t_ptr_int)rvx_object_method(x->cmdlist, vs_insertindex, e, (void *)(t_ptr_int)index) < 0) object_free(e);
  x->rebuild = 1;
  return nullptr;
}

// The draw items go at the next replay, on the thread that draws with the
// context current: their GL names cannot be freed from here.
void *mReset(t_rvx_gl_sketch *x, t_symbol *, long, t_atom *) {
  std::lock_guard<std::mutex> hold(*x->lock);
  if (x->cmdlist) object_free(x->cmdlist);
  // If this fails the list is null, a case the other messages and replay check for.
  x->cmdlist = static_cast<t_linklist *>(rvx_object_new(vs_rvx_linklist));
  x->rebuild = 1;
  // Also empties the builders and closes their slots, so no half-built shape survives.
  rvx_gl_cmd_state_reset(&x->state);
  return nullptr;
}

// Shared by all sketches, so the warning appears once per process; the atomic exchange lets just
// one caller see false.
std::atomic<bool> g_stipple_warned{false};

void *mStipple(t_rvx_gl_sketch *x, t_symbol *, long, t_atom *) {
  if (!g_stipple_warned.exchange(true))
    object_warn(&x->ob, "gllinestipple is not currently supported when using glcore engine");
  return nullptr;
}

// Hands out the live list, not a copy; the pointer is no longer valid after mReset, which replaces
// the list.
void *mGetCmdList(t_rvx_gl_sketch *x) { return x->cmdlist; }
void *mDestChanged(t_rvx_gl_sketch *) { return nullptr; }
void *mGetGeometry(t_rvx_gl_sketch *) { return nullptr; }
void *mRegister(t_rvx_gl_sketch *x, t_symbol *name) { return rvx_object_register(x, name); }

void *mDestClosing(t_rvx_gl_sketch *x) {
  std::lock_guard<std::mutex> hold(*x->lock);
  t_rvx_gl_cmd_state *c = &x->state;
  // Only what was built for the closing destination goes. The commands stay, and the rebuild flag
  // makes the next draw build their geometry again.
  freeItems(c->geometry_list);
  freeStack(c->matrix_stack);
  c->geometry_list = referenceList();
  c->matrix_stack = referenceList();
  x->rebuild = 1;
  return nullptr;
}

// ---- drawing

void drawItem(t_rvx_gl_sketch *x, t_rvx_gl_sketch_drawitem *d, t_rvx_gl_state *g) {
  // An item is one of three things, tested in this order: a deferred state command, a named
  // object, or a geometry of its own.
  t_rvx_gl_cmd_state *c = &x->state;
  const bool shadow = x->ob3d && x->ob3d->shadow_pass;
  if (d->command) {
    // State commands are left out of the shadow pass.
    if (d->command->handler && !shadow)
      d->command->handler(c, d->command->name, (long)d->command->argc, d->command->argv);
    return;
  }
  t_object *object = nullptr;
  if (d->object_name) {
    // Looked up by name at every draw, so an object that has since gone is simply not drawn.
    object = static_cast<t_object *>(rvx_object_findregistered(d->object_name));
    if (object && object_class(object) == g_class) {
      auto *other = reinterpret_cast<t_rvx_gl_sketch *>(object);
      // Stops cycles: if sketch A draws B and B draws A, the inner draw of A ends here.
      if (other->drawing->load()) {
        rvx_object_error(x, "rvx.gl.sketch: %s is already drawing", d->object_name->s_name);
        return;
      }
    }
  }
  if (!d->geometry && !object) return;
  rvx_gl_state_matrix_mode(g, RVX_GL_MODELVIEW);
  rvx_gl_state_push_matrix(g);
  rvx_gl_state_mult_matrix(g, &d->matrix);
  // The item's matrix applies between this push and the pop at the end, so it does not reach the
  // next item.
  rvx_gl_state_color(g, d->color);
  rvx_gl_state_materialfv(g, RVX_GL_FRONT_AND_BACK, RVX_GL_DIFFUSE, d->color);
  rvx_gl_state_materialfv(g, RVX_GL_FRONT_AND_BACK, RVX_GL_AMBIENT, d->color);
  if (object) {
    t_rvx_ob3d *theirs = rvx_ob3d_get_ob3d(object);
    if (x->ob3d && theirs) {
      // The named object must draw in the same pass as this sketch, so it is given the pass flag
      // and the state that goes with it.
      theirs->shadow_pass = x->ob3d->shadow_pass;
      theirs->shadow_state = x->ob3d->shadow_state;
    }
    if (d->raw) {
      // Set just for this one call, so that items after it draw normally.
      g->raw_draw = 1;
      object_method_typed(object, vs_drawraw, 0, nullptr, nullptr);
      g->raw_draw = 0;
    } else {
      rvx_attr_setlong(object, vs_apply_transform, 2);
      object_method_typed(object, vs_drawimmediate, 0, nullptr, nullptr);
      rvx_attr_setlong(object, vs_apply_transform, 1);
    }
  } else if (d->geometry) {
    // The same 0x80 bit makes rvx_gl_cmd_state_vertexf write the line width as a fourth vertex
    // component, and the draw has to be told to expect it.
    g->linewidth_va = (c->vertex_flags & 0x80) ? 1 : 0;
    // A frame being recorded for the draw thread takes the geometry as any
    // 3D object's would be taken.
    if (vek::drawthread::recording() && x->ob3d)
      rvx_ob3d_draw_geometry(x->ob3d, &d->geometry->ob);
    else
      rvx_gl_geometry_draw(d->geometry, g);
  }
  // Selected again because the object drawn in between may have changed the mode, and the pop must
  // hit the stack that was pushed.
  rvx_gl_state_matrix_mode(g, RVX_GL_MODELVIEW);
  rvx_gl_state_pop_matrix(g);
}

void replay(t_rvx_gl_sketch *x, t_rvx_gl_state *g) {
  t_rvx_gl_cmd_state *c = &x->state;
  // Builders are emptied before the items are dropped, so the handlers start with no open slot and
  // no current one.
  rvx_gl_cmd_state_reset(c);
  resetDrawState(x);
  rvx_gl_state_matrix_mode(g, RVX_GL_MODELVIEW);
  // Handlers start from an identity modelview matrix; the matching pop gives back the caller's
  // state.
  rvx_gl_state_push(g);
  rvx_gl_state_load_identity(g);
  // Calls elemExec on the elements in list order with c as the argument; the nulls fill the unused
  // argument places.
  if (x->cmdlist) linklist_methodall_imp(x->cmdlist, g_exec, c, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr);
  // Shapes after the last state command are still in open slots and become items only here.
  rvx_gl_cmd_state_finalize(c);
  rvx_gl_state_pop(g);
  // Cleared last, because resetDrawState set it again on the way.
  x->rebuild = 0;
  x->replays += 1;
}

t_zel_err sketchDraw(t_rvx_gl_sketch *x) {
  // Tested before the lock is taken: a nested draw on the same thread would otherwise wait for a
  // mutex it already holds.
  if (x->drawing->load()) {
    rvx_object_error(x, "rvx.gl.sketch: %s is already drawing",
                     rvx_object_findregisteredbyptr(x) ? rvx_object_findregisteredbyptr(x)->s_name : "the sketch");
    return kVekNone;
  }
  std::lock_guard<std::mutex> hold(*x->lock);
  x->drawing->store(true);
  t_rvx_gl_cmd_state *c = &x->state;
  t_rvx_gl_state *g = nullptr;
  // A shadow pass brings its own state; an ordinary draw takes the scene graph's.
  if (x->ob3d && x->ob3d->shadow_pass)
    g = static_cast<t_rvx_gl_state *>(x->ob3d->shadow_state);
  else
    g = rvx_gl_scenegraph_getstate(rvx_gl_getscenegraph(nullptr));
  if (!g) {
    // Every way out after the flag was set must clear it, or the sketch would refuse all later
    // draws.
    x->drawing->store(false);
    return kVekNone;
  }
  // Handlers and the vertex function reach the GL state, including the line width, through this
  // pointer.
  c->state = g;
  g->primitive_restart = 1;
  // An unchanged sketch skips the replay and reuses its items.
  if (x->rebuild) replay(x, g);
  if (c->open_primitive) {
    if (c->current) rvx_gl_geometry_builder_prim_restart(c->current->builder);
    c->open_primitive = 0;
  }
  for (long i = 0; auto *d = static_cast<t_rvx_gl_sketch_drawitem *>(linklist_getindex(c->geometry_list, i)); ++i)
    drawItem(x, d, g);
  g->primitive_restart = 0;
  x->drawing->store(false);
  return kVekNone;
}

void *mDraw(t_rvx_gl_sketch *x) { return (void *)(t_ptr_int)sketchDraw(x); }

// ---- projection

bool renderReady(t_rvx_gl_sketch *x) {
  t_object *render = static_cast<t_object *>(object_method(x, vs_get_render_ptr));
  return render && object_method(render, vs_setup) == nullptr;
}

// Answers with an array of three floats, or does nothing if the caller wants no reply.
void answerPoint(t_atom *rv, const float *p) {
  if (!rv) return;
  t_atom out[3];
  for (int i = 0; i < 3; ++i) atom_setfloat(out + i, p[i]);
  atom_setobj(rv, atomarray_new(3, out));
}

t_zel_err mWorldToScreen(t_rvx_gl_sketch *x, t_symbol *, long argc, t_atom *argv, t_atom *rv) {
  float in[3] = {0, 0, 0}, out[3] = {0, 0, 0};
  // Coordinates that are not given stay 0.
  for (long i = 0; i < 3; ++i) rvx_atom_arg_getfloat(in + i, i, argc, argv);
  // When no renderer is ready the answer is 0, 0, 0.
  if (renderReady(x)) rvx_gl_worldtoscreen(&x->ob, in, out);
  answerPoint(rv, out);
  return KERR_NONE;
}

t_zel_err mScreenToWorld(t_rvx_gl_sketch *x, t_symbol *, long argc, t_atom *argv, t_atom *rv) {
  float out[3] = {0, 0, 0};
  t_zel_err err = KERR_NONE;
  if (renderReady(x)) {
    const float origin[3] = {0, 0, 0};
    float in[3] = {0, 0, 0};
    // The origin's screen position serves as the default for missing arguments. Given only x and
    // y, the point is unprojected at the depth of the world origin.
    rvx_gl_worldtoscreen(&x->ob, origin, in);
    for (long i = 0; i < 3; ++i) rvx_atom_arg_getfloat(in + i, i, argc, argv);
    err = rvx_gl_screentoworld(&x->ob, in, out);
  }
  answerPoint(rv, out);
  return err;
}

// ---- class

void *sketchNew(t_symbol *context) {
  auto *x = static_cast<t_rvx_gl_sketch *>(rvx_object_alloc(g_class));
  if (!x) return nullptr;
  // Both must exist before rvx_ob3d_new, since its failure path frees the object and sketchFree
  // deletes them.
  x->lock = new std::mutex;
  x->drawing = new std::atomic<bool>(false);
  x->cmdlist = nullptr;
  // Clears the slots, lists and stroke, so that the same failure path finds null pointers.
  std::memset(&x->state, 0, sizeof x->state);
  if (!rvx_ob3d_new(&x->ob, context ? context : vs_empty)) {
    object_free(x);
    return nullptr;
  }
  t_rvx_gl_cmd_state *c = &x->state;
  c->owner = &x->ob;
  for (int64_t &v : c->slices) v = 25;
  c->shape_prim = 8;
  c->shape_matrix = identity();
  c->transform = identity();
  c->geometry_list = referenceList();
  c->matrix_stack = referenceList();
  // An empty sketch has nothing to replay; the first command sets the flag.
  x->rebuild = 0;
  x->replays = 0;
  x->cmdlist = static_cast<t_linklist *>(rvx_object_new(vs_rvx_linklist));
  return x;
}

void sketchFree(t_rvx_gl_sketch *x) {
  t_rvx_gl_cmd_state *c = &x->state;
  if (c->stroke) object_free(c->stroke);
  c->stroke = nullptr;
  rvx_gl_cmd_state_freebuilders(c);
  // The context is switched only if there are items, as they are what may hold GL names.
  if (linklist_getsize(c->geometry_list) > 0) {
    // GL names are freed in the context that made them; without it they
    // are only forgotten.
    t_rvx_gl_context *previous = rvx_gl_get_context();
    const bool current = x->ob3d && rvx_ob3d_set_context(&x->ob) == kVekNone;
    if (!current)
      for (long i = 0; auto *d = static_cast<t_rvx_gl_sketch_drawitem *>(linklist_getindex(c->geometry_list, i)); ++i)
        if (d->geometry) rvx_gl_geometry_forget_names(d->geometry);
    freeItems(c->geometry_list);
    // Restores the caller's context, but only if it was really switched.
    if (current) rvx_gl_set_context(previous);
  } else {
    freeItems(c->geometry_list);
  }
  c->geometry_list = nullptr;
  freeStack(c->matrix_stack);
  c->matrix_stack = nullptr;
  // Goes after the items that point to its elements; freeing an item does not look at its command.
  if (x->cmdlist) rvx_object_free(x->cmdlist);
  x->cmdlist = nullptr;
  if (x->ob3d) rvx_ob3d_free(&x->ob);
  delete x->lock;
  delete x->drawing;
}

}  // namespace

extern "C" {

bool rvx_gl_sketch_append_item(t_rvx_gl_cmd_state *c, t_rvx_gl_geometry *g, const t_rvx_mat4 *m,
                               t_rvx_gl_cmd_elem *command, t_symbol *name, char raw) {
  // Takes over g in every case: the item owns it on success, and it is freed here on failure, so
  // callers must not free it. The matrix and the current color are copied, so later commands do
  // not alter an item already made.
  auto *d = static_cast<t_rvx_gl_sketch_drawitem *>(rvx_getbytes(sizeof(t_rvx_gl_sketch_drawitem)));
  if (!d || !c->geometry_list) {
    if (d) rvx_freebytes(d, sizeof *d);
    if (g) rvx_gl_geometry_free(g);
    return false;
  }
  d->geometry = g;
  d->matrix = *m;
  std::memcpy(d->color, c->color, sizeof d->color);
  d->command = command;
  d->object_name = name;
  d->raw = raw;
  linklist_append(c->geometry_list, d);
  return true;
}

void rvx_gl_cmd_state_builder_begin(t_rvx_gl_cmd_state *c, long k) {
  // An index out of range leaves the current slot as it was.
  if (k < 0 || k >= kSketchSlots) return;
  // One slot for each primitive kind, made at first use and kept across replays.
  t_rvx_gl_cmd_builder_slot *slot = c->slots[k];
  if (!slot) {
    slot = static_cast<t_rvx_gl_cmd_builder_slot *>(sysmem_newptrclear(sizeof(t_rvx_gl_cmd_builder_slot)));
    if (!slot) return;
    slot->builder = static_cast<t_rvx_gl_geometry_builder *>(rvx_object_new(vs_rvx_gl_geometry_builder));
    if (!slot->builder) {
      sysmem_freeptr(slot);
      return;
    }
    slot->matrix = identity();
    c->slots[k] = slot;
  }
  c->current = slot;
  // A slot that is already open just becomes current again, so shapes of one kind gather in one
  // geometry. The matrix is the one in force when the slot was opened.
  if (!slot->open) {
    rvx_gl_geometry_builder_begin(slot->builder, (long)rvx_gl_state_get_gl_enum(k));
    slot->open = 1;
    slot->matrix = c->shape_matrix;
  }
}

void rvx_gl_cmd_state_vertexf(t_rvx_gl_cmd_state *c, void *, float x, float y, float z) {
  // Vertices sent before any slot was begun are dropped.
  if (!c->current || !c->current->builder) return;
  t_rvx_vec3 p{x, y, z};
  // Transforms p in place, with the same vector as source and result.
  if (c->transform_flag) rvx_mat4_mult_vec3_pos(&p, &c->transform, &p);
  if (c->vertex_flags & 0x80) {
    // The line width travels with the vertex, and is 1 when there is no GL state to ask.
    const float v[4] = {p.x, p.y, p.z, c->state ? c->state->params.line_width : 1.0f};
    rvx_gl_geometry_builder_vertexf(c->current->builder, 4, v);
  } else {
    const float v[3] = {p.x, p.y, p.z};
    rvx_gl_geometry_builder_vertexf(c->current->builder, 3, v);
  }
}

// Closes each open slot and appends its geometry as an item. Items come out in slot order, not in
// the order of the commands: if slot 4 was opened before slot 1, slot 1 is still drawn first.
void rvx_gl_cmd_state_finalize(t_rvx_gl_cmd_state *c) {
  const t_rvx_mat4 saved = c->shape_matrix;
  for (int k = 0; k < kSketchSlots; ++k) {
    t_rvx_gl_cmd_builder_slot *slot = c->slots[k];
    if (!slot || !slot->open) continue;
    // Lent to the state while this slot is finished; the caller's matrix returns after the loop.
    c->shape_matrix = slot->matrix;
    rvx_gl_geometry_builder_end(slot->builder);
    t_rvx_gl_geometry *g = rvx_gl_geometry_builder_getgeometry(slot->builder, 1);
    if (g) rvx_gl_sketch_append_item(c, g, &slot->matrix, nullptr, nullptr, 0);
    slot->open = 0;
  }
  c->shape_matrix = saved;
}

// Empties the builders but keeps them for the next replay, unlike rvx_gl_cmd_state_freebuilders.
// With no current slot, vertices are ignored until the next begin.
void rvx_gl_cmd_state_reset(t_rvx_gl_cmd_state *c) {
  for (t_rvx_gl_cmd_builder_slot *slot : c->slots)
    if (slot) {
      rvx_gl_geometry_builder_reset(slot->builder);
      slot->open = 0;
    }
  c->current = nullptr;
}

void rvx_gl_cmd_state_freebuilders(t_rvx_gl_cmd_state *c) {
  // Taken by reference so that the array entry itself is nulled.
  for (t_rvx_gl_cmd_builder_slot *&slot : c->slots)
    if (slot) {
      if (slot->builder) object_free(slot->builder);
      sysmem_freeptr(slot);
      slot = nullptr;
    }
  c->current = nullptr;
}

t_zel_err rvx_vek_sketch_init(void) {
  vek::symbolsInit();
  if (g_class) return kVekNone;
  // Geometry and builder classes must exist before a sketch can build anything.
  if (rvx_gl_geometry_init() != kVekNone) return kVekEror;
  if (rvx_gl_geometry_builder_init() != kVekNone) return kVekEror;
  void *c = rvx_class_new(vs_rvx_gl_sketch, glMethod(sketchNew), glMethod(sketchFree), sizeof(t_rvx_gl_sketch),
                          (long)atomtype_defsym, 0L);
  if (!c) return kVekEror;
  if (!rvx_ob3d_setup(c, offsetof(t_rvx_gl_sketch, ob3d), OB3D_SKIP_MATRIXOUTPUT | OB3D_SKIP_BOUNDS)) return kVekEror;
  auto *cls = static_cast<t_class *>(c);
  // These names remain as attributes but are marked obsolete and invisible, and the getter is the
  // shared one for obsolete attributes.
  for (const char *name : {"autonormal", "displaylist", "immediate", "pushstate"}) {
    rvx_class_addattr(c, attribute_new(name, vs_long, RVX_ATTR_FLAGS, glMethod(object_attr_obsolete_getter),
                                       glMethod(rvx_gl_unsupported)));
    // Adds a second form that takes any atom if the first one did not register.
    if (!class_attr_get(cls, gensym(name)))
      class_addattr(cls, attribute_new(name, vs_atom, RVX_ATTR_FLAGS, glMethod(object_attr_obsolete_getter),
                                       glMethod(object_attr_obsolete_setter)));
    class_attr_addattr_parse(cls, name, "obsolete", vs_long, 0, "1");
    class_attr_addattr_parse(cls, name, "invisible", vs_long, 0, "1");
  }
  rvx_class_addmethod(c, glMethod(mDraw), "ob3d_draw", RVX_METHOD_CANT, 0L);
  rvx_class_addmethod(c, glMethod(mDestClosing), "dest_closing", RVX_METHOD_CANT, 0L);
  rvx_class_addmethod(c, glMethod(mDestChanged), "dest_changed", RVX_METHOD_CANT, 0L);
  rvx_class_addmethod(c, glMethod(mGetGeometry), "get_geometry", RVX_METHOD_CANT, 0L);
  // This kind of method has the extra reply atom that answerPoint fills.
  rvx_class_addmethod(c, glMethod(mWorldToScreen), "worldtoscreen", RVX_METHOD_GIMMEBACK, 0L);
  rvx_class_addmethod(c, glMethod(mScreenToWorld), "screentoworld", RVX_METHOD_GIMMEBACK, 0L);
  rvx_class_addmethod(c, glMethod(mRegister), "register", RVX_METHOD_CANT, 0L);
  rvx_class_addmethod(c, glMethod(mReset), "reset", RVX_METHOD_PUBLIC, 0L);
  rvx_class_addmethod(c, glMethod(mGetCmdList), "getcmdlist", RVX_METHOD_CANT, 0L);
  rvx_class_addmethod(c, glMethod(mInsert), "cmd_insert", RVX_METHOD_PUBLIC, 0L);
  rvx_class_addmethod(c, glMethod(mDelete), "cmd_delete", RVX_METHOD_PUBLIC, 0L);
  rvx_class_addmethod(c, glMethod(mEnable), "cmd_enable", RVX_METHOD_PUBLIC, 0L);
  rvx_class_addmethod(c, glMethod(mReplace), "cmd_replace", RVX_METHOD_PUBLIC, 0L);
  // Each command name leads to the same method, which tells them apart by the message name. The
  // table of names ends with a null.
  for (const char *const *name = rvx_gl_cmd_names(); *name; ++name)
    rvx_class_addmethod(c, glMethod(mAnything), *name, RVX_METHOD_PUBLIC, 0L);
  rvx_class_addmethod(c, glMethod(mStipple), "gllinestipple", RVX_METHOD_PUBLIC, 0L);
  rvx_class_register(c);

  g_exec = vs_exec;
  void *e = rvx_class_new(vs_rvx_gl_cmd_elem, glMethod(elemNew), glMethod(elemFree), sizeof(t_rvx_gl_cmd_elem),
                          (long)RVX_METHOD_CANT, 0L);
  if (!e) return kVekEror;
  rvx_class_addmethod(e, glMethod(elemExec), "exec", RVX_METHOD_CANT, 0L);
  rvx_class_register(e);
  g_elem_class = e;
  rvx_gl_cmd_sym_init();
  if (rvx_gl_stroke_init() != kVekNone) return kVekEror;
  // Set last, so a failed step leaves it null and a later call does not take the class for ready.
  // drawItem also compares against it to recognize other sketches.
  g_class = c;
  return kVekNone;
}

}  // extern "C"
