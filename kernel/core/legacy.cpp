// Entry points of retired facilities: fixed answers, "unsupported" lines, or
// forwards to their replacements.

#include "kernel/sys/qelem_internal.h"
#include "zel/legacy.h"
#include "zel/post.h"

namespace {

// Answers calls to old C entry points without keeping any state, so they can be called in any
// order. Many go through this helper, which prints the name it is given and hands back the
// caller's chosen result: qtimage_open prints "qtimage_open: unsupported in this version" and
// returns -1. Others print their own text, answer silently, or pass the work to the sysmem, clock
// and qelem functions. The entries have C linkage, so they are found by plain name and renaming
// one breaks whatever links to it.
long unsupported(const char *name, long result) {
  bug("%s: unsupported in this version", name);
  return result;
}

}  // namespace

extern "C" {

long qtimage_open(void) { return unsupported("qtimage_open", -1); }
long qtimage_getrect(void) { return unsupported("qtimage_getrect", -1); }
// The helper returns a long, so its 0 is dropped here and the null pointer is returned separately.
void *qti_extra_new(void) {
  unsupported("qti_extra_new", 0);
  return nullptr;
}
void qti_extra_free(void) { unsupported("qti_extra_free", 0); }
long qti_extra_matrix_get(void) { return unsupported("qti_extra_matrix_get", -1); }
long qti_extra_matrix_set(void) { return unsupported("qti_extra_matrix_set", -1); }
long qti_extra_pixelformat_get(void) { return unsupported("qti_extra_pixelformat_get", -1); }
long qti_extra_pixelformat_set(void) { return unsupported("qti_extra_pixelformat_set", -1); }
long qti_extra_rect_get(void) { return unsupported("qti_extra_rect_get", -1); }
long qti_extra_rect_set(void) { return unsupported("qti_extra_rect_set", -1); }
long qti_extra_scalemode_get(void) { return unsupported("qti_extra_scalemode_get", -1); }
long qti_extra_scalemode_set(void) { return unsupported("qti_extra_scalemode_set", -1); }
long qti_extra_time_get(void) { return unsupported("qti_extra_time_get", -1); }
long qti_extra_time_set(void) { return unsupported("qti_extra_time_set", -1); }
// Both flags entries answer 0 where the other get and set entries of this group answer -1, so only
// the printed line shows that nothing was done.
long qti_extra_flags_get(void) { return unsupported("qti_extra_flags_get", 0); }
long qti_extra_flags_set(void) { return unsupported("qti_extra_flags_set", 0); }
long handle2tempfile(void) { return unsupported("handle2tempfile", -1); }

void plug_setloopfun(void) { bug("plug_setloopfun: no longer supported in zel 5."); }
void CopyFromGWorld(void) { bug("CopyFromGWorld: no longer supported"); }
void GWorldFromPict(void) { bug("GWorldFromPict: no longer supported"); }
void drawstr(void) { bug("drawstr: no longer supported"); }

// Reduces the sysmem error code to two answers: KERR_NONE becomes 0 and every other code becomes
// -1, so the exact reason is lost.
int32_t growhandle(t_handle h, t_ptr_size size) { return sysmem_resizehandle(h, size) == KERR_NONE ? 0 : -1; }
t_handle newhandle(t_ptr_size size) { return sysmem_newhandle(size); }
void disposhandle(t_handle h) { sysmem_freehandle(h); }

// Reports failure through its result alone; no line is printed.
int32_t rescopy(void) { return -1; }
void notify_free(void) {}
void inspector_open(void) {}
void assist_string(void) { error("assist_string: function no longer supported"); }
// The old text keeps its spelling: plug-ins may look for it.
int32_t textpreferences_default(void) {
  bug("textprefernces_default: not longer supported");
  return -1;
}
long inisr_set(void) {
  post("inisr_set: not supported!");
  return 0;
}
long isr_set(void) {
  post("isr_set: not supported!");
  return 0;
}
long clock_getextfmt(void) { return 0; }
long lockout_set(void) { return 0; }
void sched_suspend(void) {}
void sched_resume(void) {}
void post_displayrecent(void) { bug("post_displayrecent: deprecated and no longer supported"); }
// Either pointer may be null; an output that is given is set to 0, so the caller does not read an
// unset value.
void post_getpos(short *row, short *column) {
  if (row) *row = 0;
  if (column) *column = 0;
}
void plug_init(void) {}
void plug_free(void) {}

void clock_xdelay(t_clock *c, t_atom_long delay) { clock_delay(c, delay); }
void clock_xset(t_clock *c, t_atom_long time) { clock_set(c, time); }
void clock_xunset(t_clock *c) { clock_unset(c); }

void errorcount_set(void) {}
// Stays 0 however many errors were reported, since errorcount_set stores nothing.
long errorcount_get(void) { return 0; }
// Keeps no counter of its own: how the numbers advance depends entirely on zel::qelem::serial().
t_atom_long serialno(void) { return (t_atom_long)zel::qelem::serial(); }
void helpstring(void) {}
void *ed_new(void) {
  error("ed_new: no longer supported");
  return nullptr;
}
void ed_settext(void) { error("ed_settext: no longer supported"); }
void ed_vis(void) { error("ed_vis: no longer supported"); }

}  // extern "C"
