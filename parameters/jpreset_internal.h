// The preset box: numbered slots holding the captured states of other
// objects of its patcher, stored, recalled and cleared by message, by mouse
// or through an outside storage object; saved with the patcher and in
// preset files.
#pragma once

#include <set>

#include "zel/host/jpreset.h"
#include "zel/zel.h"

namespace zel::presets {

// The most slots a box keeps; a larger number is refused wherever it comes
// from (messages, documents, files, the storage object).
constexpr t_atom_long kMaxSlots = 2048;

// One slot ("preobj").
struct t_preobj {
  t_object ob;
  char stored;
  t_atomarray *data;
};

// The legacy record of old text documents ("vpreset").
struct t_vpreset {
  t_object ob;
  t_linklist *slots;
};

struct t_jpreset {
  t_jbox box;
  char embed;
  char busy;
  char storepending;
  char legacypending;
  char savedpending;
  t_atom_long current;
  t_atom_long pressed;
  t_atom_long modifiers;
  t_atom_long hover;
  t_linklist *slots;
  t_symbol *filetype;
  void *outlets[5];
  int32_t spacing;
  int32_t bubblesize;
  int32_t margin;
  t_jrgba bgcolor;
  t_jrgba textcolor;
  t_jrgba emptycolor;
  t_jrgba stored1;
  t_jrgba active1;
  t_symbol *pattrstorage;
  t_object *storage;
  char paramonly;
  t_atom_long writeslot;
  t_linklist *capture;
  // The distinct objects named by the slots' items, each watched for its
  // deletion (the box is attached to it and hears its "free").
  std::set<t_object *> *watchers;
};

// Outlets, left to right.
enum { kIncludeOutlet = 0, kRecallOutlet = 1, kExcludeOutlet = 2, kStoreOutlet = 3, kCaptureOutlet = 4 };

t_class *jpreset_class();

// The slot record n (from 1), or null.
t_preobj *jpreset_slot(t_jpreset *x, t_atom_long n);
t_atom_long jpreset_slotcount(t_jpreset *x);

void jpreset_store(t_jpreset *x, t_atom_long n);
void jpreset_execute(t_jpreset *x, t_atom_long n);
void jpreset_doclear(t_jpreset *x, t_atom_long n);
void jpreset_resolve(t_jpreset *x);

// Grid geometry in box units.
struct Grid {
  long columns;
  long rows;
  double pitch;
  double margin;
  double size;
};
Grid jpreset_grid(t_jpreset *x, double width, double height);
// The slot number (from 1) under a point of the box.
t_atom_long jpreset_slot_at(const Grid &g, double px, double py);

// Where the hover label of the square at (sx, sy) of size S goes in a box
// W x H, for a text tw x th; flags 3 (one line, ellipsis) when beside it.
t_rect jpreset_label_rect(double S, double spacing, double sx, double sy, double W, double H, double tw, double th,
                          int *flags);


// Collection buffer to items (the caller frees the block with sysmem_freeptr).
long jpreset_convertbinbuf(t_binbuf *b, t_atom **out);

}  // namespace zel::presets
