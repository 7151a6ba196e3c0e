/* A stand-in for the engine plug-in vek: binds the three entry symbols,
   answers a few function names and counts the calls. The counters are
   bound to "rvxtestvek_counts" (initgl, show, function look-ups). */
#include "zel/zel.h"

static long s_counts[3];

static long vek_initgl(void) {
  ++s_counts[0];
  return 0;
}

static void *vek_show(long flag) {
  (void)flag;
  ++s_counts[1];
  return NULL;
}

static void vek_available(void) {}
static void vek_get_context(void) {}
static void vek_texcoord2f(void) {}

static void *vek_function(t_symbol *s) {
  ++s_counts[2];
  if (s == gensym("rvx_gl_available")) return (void *)vek_available;
  if (s == gensym("rvx_gl_get_context")) return (void *)vek_get_context;
  if (s == gensym("rvx_gl_texcoord2f")) return (void *)vek_texcoord2f;
  return NULL;
}

ZEL_API void ext_main(void *r) {
  (void)r;
  gensym("vekstatus_initgl")->s_thing = (t_object *)(void *)vek_initgl;
  gensym("vekstatus_show")->s_thing = (t_object *)(void *)vek_show;
  gensym("vekstatus_gl_function")->s_thing = (t_object *)(void *)vek_function;
  gensym("rvxtestvek_counts")->s_thing = (t_object *)(void *)s_counts;
}
