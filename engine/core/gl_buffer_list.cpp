// Buffer lists: the GL buffers of one geometry (its own, and external ones
// lent for a draw) and 19 named attribute slots pointing at the views in
// use. Own buffers are matched to incoming data by type mask, so re-sending
// one layout reuses its buffer, names and storage.
#include <cstring>

#include "engine/core/gl_buffer_internal.h"
#include "engine/core/gl_state_internal.h"
#include "engine/core/gl_symbols.h"

namespace {

// A slot number indexes this table, kSlotMasks and list->slots alike, so an entry has to be moved
// or added in both tables at once. The order also matters to code that uses bare numbers: 5 to 12
// are the IDATA slots and 17 is INDEX.
const char *const kSlotNames[kBufferListSlots] = {
    "POSITION", "TEXCOORD", "NORMAL", "COLOR",        "TANGENT",      "IDATA1",       "IDATA2",
    "IDATA3",   "IDATA4",   "IDATA5", "IDATA6",       "IDATA7",       "IDATA8",       "VERTEX_ATTR0",
    "VERTEX_ATTR1", "VERTEX_ATTR2", "VERTEX_ATTR3", "INDEX", "VERTEX_ATTR"};
// Masks repeat, so a mask does not identify one slot: POSITION and the IDATA slots share 1, and
// VERTEX_ATTR0 and VERTEX_ATTR share 128.
const int64_t kSlotMasks[kBufferListSlots] = {1, 2, 4, 8, 16, 1, 1, 1, 1, 1, 1, 1, 1, 128, 256, 512, 1024, 32, 128};

// A view stores the address of its buffer's data member, so this cast holds only while data is the
// first member of t_rvx_gl_buffer.
t_rvx_gl_buffer *bufferOf(t_rvx_gl_buffer_view *v) { return reinterpret_cast<t_rvx_gl_buffer *>(v->buffer); }

// Keeps the slot, the view's attached flag and the buffer's attached_views in step. Nulling the
// slot alone would leave the buffer counted as in use, and bindAttached would go on binding it.
void detachSlot(t_rvx_gl_buffer_list *list, long slot) {
  t_rvx_gl_buffer_view *v = list->slots[slot];
  if (!v) return;
  v->attached = 0;
  if (t_rvx_gl_buffer *b = bufferOf(v))
    if (b->attached_views > 0) b->attached_views -= 1;
  list->slots[slot] = nullptr;
}

// Reads the views through the slots, so it has to run while the old views still exist.
void detachViewsOf(t_rvx_gl_buffer_list *list, t_rvx_gl_buffer *b) {
  for (long s = 0; s < kBufferListSlots; ++s)
    if (list->slots[s] && bufferOf(list->slots[s]) == b) detachSlot(list, s);
}

// Attaches the buffer's unattached views; "EROR" at the first name without
// a slot.
t_zel_err attachViews(t_rvx_gl_buffer_list *list, t_rvx_gl_buffer *b) {
  for (int64_t i = 0; i < b->data.view_count; ++i) {
    t_rvx_gl_buffer_view *v = b->data.views[i];
    // An attached view keeps its slot, so sending the same layout again does not count it twice.
    if (v->attached) continue;
    const long slot = rvx_gl_buffer_list_index_for_symbol(v->name);
    if (slot < 0) return kVekEror;
    // A slot holds one view: the newcomer displaces the holder, whose buffer loses one count. A
    // buffer that reaches 0 this way is skipped by bindAttached.
    detachSlot(list, slot);
    list->slots[slot] = v;
    v->attached = 1;
    b->attached_views += 1;
  }
  return kVekNone;
}

// The whole mask must be equal: a buffer with mask 3 (position and texcoord together) is no match
// for 1.
t_rvx_gl_buffer *ownWithMask(t_rvx_gl_buffer_list *list, int64_t mask) {
  for (int64_t i = 0; i < list->own_count; ++i)
    if (list->own[i]->type_mask == mask) return list->own[i];
  return nullptr;
}

// A list holds 16 own and 16 external buffers; one more is refused.
bool roomFor(int64_t count, const char *which) {
  if (count < kBufferListMaxBuffers) return true;
  error("rvx_gl_buffer_list: no room for a %s buffer (at most %d)", which, kBufferListMaxBuffers);
  return false;
}

t_rvx_gl_buffer *newBufferWithMask(int64_t mask) {
  t_rvx_gl_buffer *b = rvx_gl_buffer_new();
  if (!b) return nullptr;
  b->type_mask = mask;
  // Just the INDEX bit alone makes an element array; a mask that combines it with others keeps the
  // target from rvx_gl_buffer_new.
  if (mask == 32) b->target = GL_ELEMENT_ARRAY_BUFFER;
  return b;
}

void bindAttached(t_rvx_gl_buffer *b) {
  if (b->attached_views > 0) {
    rvx_gl_buffer_bind(b);
    // Released after the bind, since the bind may still have to upload from the lent data.
    vek::buffer::releaseLent(b);
  }
}

void destroyOwn(t_rvx_gl_buffer *b) {
  for (int64_t i = 0; i < b->data.view_count; ++i) b->data.views[i]->buffer = nullptr;
  rvx_gl_buffer_free(b);
}

}  // namespace

extern "C" {

t_rvx_gl_buffer_list *rvx_gl_buffer_list_new(void) {
  return static_cast<t_rvx_gl_buffer_list *>(sysmem_newptrclear(sizeof(t_rvx_gl_buffer_list)));
}

// Buffers with an owner are left to that owner, and external buffers are not touched, as the list
// merely borrows them.
void rvx_gl_buffer_list_free(t_rvx_gl_buffer_list *list) {
  if (!list) return;
  for (int64_t i = 0; i < list->own_count; ++i)
    if (!list->own[i]->owner) destroyOwn(list->own[i]);
  sysmem_freeptr(list);
}

void rvx_gl_buffer_list_destroy(t_rvx_gl_buffer_list *list) {
  if (!list) return;
  for (int64_t i = 0; i < list->own_count; ++i) {
    t_rvx_gl_buffer *b = list->own[i];
    if (b->names[0] || b->names[1]) glDeleteBuffers(2, b->names);
    // Zeroed so that a second call does not delete names GL may have handed out again. The
    // buffers, their views and the slots all stay.
    b->names[0] = b->names[1] = 0;
  }
}

// Comparing pointers is enough because gensym returns the same symbol for the same string. The
// table is filled on the first call, with names[0] as the sign that this has happened.
long rvx_gl_buffer_list_index_for_symbol(t_symbol *name) {
  static t_symbol *names[kBufferListSlots] = {};
  if (!names[0])
    for (int i = 0; i < kBufferListSlots; ++i) names[i] = gensym(kSlotNames[i]);
  for (int i = 0; i < kBufferListSlots; ++i)
    if (names[i] == name) return i;
  return -1;
}

int64_t rvx_gl_buffer_type_mask_for_slot(long slot) {
  return slot >= 1 && slot < kBufferListSlots ? kSlotMasks[slot] : 1;
}

t_rvx_gl_buffer_view *rvx_gl_buffer_list_get_view(t_rvx_gl_buffer_list *list, long slot) {
  return list && slot >= 0 && slot < kBufferListSlots ? list->slots[slot] : nullptr;
}

// The slot is written even when no view is returned, so a caller can tell an unknown name (-1)
// from a slot that is empty.
t_rvx_gl_buffer_view *rvx_gl_buffer_list_find_view(t_rvx_gl_buffer_list *list, t_symbol *name, long *slot) {
  const long s = rvx_gl_buffer_list_index_for_symbol(name);
  if (slot) *slot = s;
  return s < 0 ? nullptr : rvx_gl_buffer_list_get_view(list, s);
}

// Null records are skipped. When the list is full, the record is dropped and the rest are still
// taken, with kVekEror returned at the end; a failed allocation returns at once and keeps what was
// done so far.
t_zel_err rvx_gl_buffer_list_setdata(t_rvx_gl_buffer_list *list, long count, t_rvx_gl_buffer_data *const *records) {
  if (!list || (count > 0 && !records)) return kVekInvp;
  t_zel_err result = kVekNone;
  for (long n = 0; n < count; ++n) {
    const t_rvx_gl_buffer_data *r = records[n];
    if (!r) continue;
    const int64_t mask = rvx_gl_buffer_data_get_mask(r);
    t_rvx_gl_buffer *b = ownWithMask(list, mask);
    if (!b) {
      if (!roomFor(list->own_count, "own")) {
        result = kVekEror;
        continue;
      }
      b = newBufferWithMask(mask);
      if (!b) return kVekOmem;
      list->own[list->own_count++] = b;
    } else if (b->data.view_count != r->view_count) {
      // The copy below changes the number of views, so the slots let go of the old ones first.
      // With an equal count they stay attached.
      detachViewsOf(list, b);
    }
    // Compared before the copy overwrites the old size. Going from 1200 to 1200 bytes just
    // uploads; 1200 to 2400 also asks for new storage.
    if (b->data.size != r->size) b->needs_allocation = 1;
    rvx_gl_buffer_data_copy(&b->data, r);
    b->needs_upload = 1;
    if (b->data.view_count > 0) {
      // The slots find their buffer through this pointer, so it is set before the views are
      // attached.
      for (int64_t i = 0; i < b->data.view_count; ++i) b->data.views[i]->buffer = &b->data;
      const int32_t stride = b->data.views[0]->stride;
      // The first view's stride stands for the whole buffer: 1200 bytes at stride 12 give 100
      // elements. A stride of 0 gives 0 instead of a division by zero.
      b->element_count = stride > 0 ? b->data.size / stride : 0;
      // A view without a slot stops the attaching; the others stay.
      attachViews(list, b);
    } else {
      b->element_count = 0;
    }
    if (r->divisor) list->instance_count = b->element_count;
  }
  return result;
}

t_zel_err rvx_gl_buffer_list_add_views(t_rvx_gl_buffer_list *list, t_rvx_gl_buffer *b) {
  if (!list || !b) return kVekInvp;
  return attachViews(list, b);
}

void rvx_gl_buffer_list_remove_view(t_rvx_gl_buffer_list *list, long slot) {
  if (list && slot >= 0 && slot < kBufferListSlots) detachSlot(list, slot);
}

// Adds the buffer without attaching its views; rvx_gl_buffer_list_add_views does that. The list
// stays as it is when the buffer is already there or another external one has the same mask.
t_zel_err rvx_gl_buffer_list_add_ext_bufer(t_rvx_gl_buffer_list *list, t_rvx_gl_buffer *b) {
  if (!list || !b) return kVekInvp;
  const int64_t mask = rvx_gl_buffer_data_get_mask(&b->data);
  bool present = false, other = false;
  for (int64_t i = 0; i < list->ext_count; ++i) {
    if (list->ext[i] == b) present = true;
    else if (list->ext[i]->type_mask == mask) other = true;
  }
  if (!present && !other) {
    if (!roomFor(list->ext_count, "external")) return kVekEror;
    b->type_mask = mask;
    if (mask == 32) b->target = GL_ELEMENT_ARRAY_BUFFER;
    list->ext[list->ext_count++] = b;
  }
  if (b->data.divisor) list->instance_count = b->element_count;
  return kVekNone;
}

void rvx_gl_buffer_list_clear_ext_buffers(t_rvx_gl_buffer_list *list) {
  if (!list) return;
  for (int64_t i = 0; i < list->ext_count; ++i) {
    t_rvx_gl_buffer *b = list->ext[i];
    for (int64_t v = 0; v < b->data.view_count; ++v) {
      t_rvx_gl_buffer_view *view = b->data.views[v];
      const long slot = rvx_gl_buffer_list_index_for_symbol(view->name);
      // The slot may have passed to another buffer's view since, and that one must stay.
      if (slot >= 0 && list->slots[slot] && bufferOf(list->slots[slot]) == b) detachSlot(list, slot);
    }
    list->ext[i] = nullptr;
  }
  list->ext_count = 0;
  // A lent instanced buffer made the draws instanced for one draw only.
  list->instance_count = 0;
  // Instancing falls back to own buffers with a divisor that are still attached; with several, the
  // last one sets the count.
  for (int64_t i = 0; i < list->own_count; ++i)
    if (list->own[i]->data.divisor && list->own[i]->attached_views > 0) list->instance_count = list->own[i]->element_count;
}

// Tries three sources in turn: the view already in the slot if its buffer has exactly the slot's
// mask, the first view of an own buffer with that mask, then a new buffer with one view. Both out
// pointers may be null.
t_zel_err rvx_gl_buffer_list_get_or_create_buffer_view(t_rvx_gl_buffer_list *list, long s, t_rvx_gl_buffer **buffer,
                                                        t_rvx_gl_buffer_view **view) {
  if (!list || s < 0 || s >= kBufferListSlots) return kVekInvp;
  const int64_t mask = rvx_gl_buffer_type_mask_for_slot(s);
  t_rvx_gl_buffer_view *v = list->slots[s];
  t_rvx_gl_buffer *b = v ? bufferOf(v) : nullptr;
  if (v && b && b->type_mask == mask) {
    if (buffer) *buffer = b;
    if (view) *view = v;
    return kVekNone;
  }
  if (v) detachSlot(list, s);
  b = ownWithMask(list, mask);
  if (b && b->data.view_count > 0) {
    v = b->data.views[0];
  } else {
    if (!roomFor(list->own_count, "own")) return kVekEror;
    b = newBufferWithMask(mask);
    if (!b) return kVekOmem;
    rvx_gl_buffer_data_create_views(&b->data, 1, nullptr);
    v = b->data.views[0];
    v->buffer = &b->data;
    list->own[list->own_count++] = b;
  }
  list->slots[s] = v;
  v->attached = 1;
  b->attached_views = 1;
  if (buffer) *buffer = b;
  if (view) *view = v;
  return kVekNone;
}

void rvx_gl_buffer_list_markdirty(t_rvx_gl_buffer_list *list) {
  if (!list) return;
  auto mark = [](t_rvx_gl_buffer *b) {
    if (b->attached_views > 0) b->needs_allocation = 1, b->needs_upload = 1;
  };
  for (int64_t i = 0; i < list->own_count; ++i) mark(list->own[i]);
  for (int64_t i = 0; i < list->ext_count; ++i) mark(list->ext[i]);
}

// External buffers are left out because their owner chooses this when it creates them.
void rvx_gl_buffer_list_doublebuffer(t_rvx_gl_buffer_list *list, long flag) {
  if (!list) return;
  for (int64_t i = 0; i < list->own_count; ++i) list->own[i]->double_buffered = flag ? 1 : 0;
}

void rvx_gl_buffer_list_bind_active(t_rvx_gl_buffer_list *list, long index) {
  if (!list) return;
  // The index is set on all buffers before the bind below, so that both kinds switch together.
  for (int64_t i = 0; i < list->own_count; ++i) list->own[i]->current_index = index ? 1 : 0;
  for (int64_t i = 0; i < list->ext_count; ++i) list->ext[i]->current_index = index ? 1 : 0;
  rvx_gl_buffer_list_bind(list);
}

void rvx_gl_buffer_list_bind(t_rvx_gl_buffer_list *list) {
  if (!list) return;
  for (int64_t i = 0; i < list->own_count; ++i) bindAttached(list->own[i]);
  for (int64_t i = 0; i < list->ext_count; ++i) bindAttached(list->ext[i]);
}

void rvx_gl_buffer_list_set_attributes(t_rvx_gl_buffer_list *list, t_object *shader, long skip_color) {
  if (!list || !shader) return;
  // These symbols are read once, on the first call, so they must be set up by then.
  static t_symbol *getstate = vs_getshaderparamstate, *instance = vs_INSTANCE_TRANSFORM,
                  *prev = vs_PREV_MVP_INSTANCE_TRANSFORM, *color = vs_color;
  for (long s = 0; s < kBufferListSlots; ++s) {
    t_rvx_gl_buffer_view *v = list->slots[s];
    if (!v) continue;
    // Four slots share one shader state: slot 6 (IDATA2) asks for the instance symbol and slot 10
    // (IDATA6) for the prev one. Other slots ask by the view's own name.
    t_symbol *state = s >= 5 && s <= 8 ? instance : s >= 9 && s <= 12 ? prev : v->name;
    auto *p = static_cast<t_rvx_gl_shader_param_state *>(object_method(shader, getstate, state));
    if (!p || p->location < 0 || (skip_color && p->name == color)) continue;
    t_rvx_gl_buffer *b = bufferOf(v);
    if (!b) continue;
    // GL ties an attribute pointer to the array buffer bound at that moment, so each view's buffer
    // is bound right before its attribute is set.
    rvx_gl_buffer_bind(b);
    rvx_gl_buffer_data_do_set_attribute(b, v, p);
  }
  // A separate pass, because several slots can share one buffer and a release in the loop above
  // would come before the later slots are done. It also covers views the shader has no use for.
  for (long s = 0; s < kBufferListSlots; ++s)
    if (list->slots[s] && bufferOf(list->slots[s])) vek::buffer::releaseLent(bufferOf(list->slots[s]));
}

long rvx_gl_buffer_list_has_index_view(t_rvx_gl_buffer_list *list) { return list && list->slots[17] ? 1 : 0; }

long rvx_gl_buffer_list_has_active_index_view(t_rvx_gl_buffer_list *list) {
  return list && list->slots[17] ? (long)list->slots[17]->attached : 0;
}

}  // extern "C"
