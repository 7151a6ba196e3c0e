// The multiple object "rvx_gl_multiple": one GL object (its target) drawn
// once per cell of up to ten input matrices, each matrix setting one
// property of the instances. Ordinary targets get one instanced draw per
// group of instances that share textures (gl_multiple_draw.cpp); nodes and
// other multiples are drawn once per cell (gl_multiple.cpp).
#pragma once

#include <cstdint>
#include <cstring>
#include <vector>

#include "engine/core/gl_state_internal.h"
#include "engine/core/ob3d_internal.h"
#include "rvx/rvx.h"

constexpr int kMultipleSlots = 10;
constexpr int kMultipleTextures = 256;
// One key byte per plane of a "texture" input.
constexpr int kMultipleKeyBytes = 32;

enum : long {
  MULTIPLE_TARGET_DRAWABLE = 0,
  MULTIPLE_TARGET_MODEL = 1,
  MULTIPLE_TARGET_TEXT = 2,
  MULTIPLE_TARGET_NODE = 3,
  MULTIPLE_TARGET_MULTIPLE = 4
};

struct t_rvx_gl_multiple_slot {
  t_symbol *name;        // unique; the slot's matrix is registered under it
  t_object *matrix;
  t_object *resampled;   // the input at the reference dimensions
  // During a draw: the lock state before, the info and data in use.
  long lock_before;
  t_rvx_matrix_info info;
  char *data;
};

struct t_rvx_gl_multiple_key {
  unsigned char key[kMultipleKeyBytes];
  long length;
  long instance;  // -1: free
  float transform[16];
  float color[4];
  float prev[16];
  char has_color, has_prev;
};

struct t_rvx_gl_multiple_group {
  long first;   // index of its first entry in the sorted list
  long count;
  long start;   // its first instance position in the arrays
  t_rvx_gl_buffer_data records[3];
  char has[3];
};

// What lives outside the kernel-allocated record.
struct t_rvx_gl_multiple_lists {
  std::vector<t_rvx_gl_multiple_key> keys;
  bool has_keys = false;
  std::vector<t_rvx_gl_multiple_group> groups;
};

struct t_rvx_gl_multiple {
  t_object ob;
  t_rvx_ob3d *ob3d;
  t_symbol *targetname;
  long target_kind;
  char target_changed;
  t_symbol *glparams[kMultipleSlots];
  t_atom_long numattribs;
  t_atom_long inlet;
  t_atom_long targetmode;
  t_symbol *texture[kMultipleTextures];
  t_atom_long texture_count;
  t_rvx_gl_multiple_slot slots[kMultipleSlots];
  t_object *scanwrap;
  t_symbol *dimparam;
  int64_t count;        // instances of the last frame
  char count_changed;
  char color_flag;
  char texture_changed;
  int64_t running;
  // The reference grid of this draw.
  t_rvx_matrix_info ref;
  // Instance arrays (16, 4 and 16 floats per instance) and their capacity.
  float *transforms;
  float *colors;
  float *prev;
  int64_t capacity;
  float prev_pv[16];
  // Whole-set records: transforms, colours, previous transforms.
  t_rvx_gl_buffer_data records[3];
  char has_record[3];
  t_rvx_gl_multiple_lists *lists;
  // Set while the multiple draws: a target chain that reaches it again is a cycle.
  char drawing;
};

namespace vek::multiple {

enum { kRecordTransforms = 0, kRecordColors = 1, kRecordPrev = 2 };

// The instanced path (gl_multiple_draw.cpp): one cycle over the grid.
t_zel_err drawCycle(t_rvx_gl_multiple *x, t_object *target, t_rvx_gl_state *state);
// Drops every record (whole set and groups) and the groups.
void dropRecords(t_rvx_gl_multiple *x);
// Frees the arrays and the lists with their records.
void freeArrays(t_rvx_gl_multiple *x);
// Marks every texture-key entry free.
void freeKeys(t_rvx_gl_multiple *x);
// The slot's value (x, y, z, w) at a cell address, planes beyond the slot's 0.
void cellVector(const t_rvx_gl_multiple_slot &slot, const char *cell, float v[4]);
// The instance count of the grid, false when it overflows or passes the limit.
bool instanceCount(const t_rvx_matrix_info &ref, int64_t *count);
// Visits the cells of the reference grid, first dimension fastest (more
// than two by recursion over the last), each slot's address in at moving
// by that slot's own strides; cell() runs at each.
template <typename F>
void walkCells(const t_rvx_gl_multiple *x, long d, const char **at, F &&cell) {
  const char *saved[kMultipleSlots];
  std::memcpy(saved, at, sizeof saved);
  for (long k = 0; k < x->ref.dim[d]; ++k) {
    if (d == 0)
      cell();
    else
      walkCells(x, d - 1, at, cell);
    for (long j = 0; j < x->numattribs && j < kMultipleSlots; ++j)
      if (at[j] && d < x->slots[j].info.dimcount) at[j] += x->slots[j].info.dimstride[d];
  }
  std::memcpy(at, saved, sizeof saved);
}
// The most instances one multiple draws: their transforms fit in the
// largest matrix block.
constexpr int64_t kMaxInstances = RVX_MATRIX_MAX_BYTES / 64;

}  // namespace vek::multiple

extern "C" {

t_zel_err rvx_gl_multiple_init(void);
t_zel_err rvx_gl_multiple_rvx_matrix(t_rvx_gl_multiple *x, t_symbol *s, long argc, t_atom *argv);
t_zel_err rvx_gl_multiple_draw(t_rvx_gl_multiple *x);

}  // extern "C"
