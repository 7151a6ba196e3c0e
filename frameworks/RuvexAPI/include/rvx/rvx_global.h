/* The framework's process-wide parts: set-up, the engine's function table,
   the object bound to "ruvex", pre-made symbols and the box calls. */
#ifndef RVX_GLOBAL_H
#define RVX_GLOBAL_H

#include "rvx/rvx_core.h"

#ifdef __cplusplus
extern "C" {
#endif

enum { RVX_GL_PROC_COUNT = 152 };

typedef struct rvx_gl_proctable {
  long count;
  const char *const *names;
  void *procs[RVX_GL_PROC_COUNT];
} t_rvx_gl_proctable;

/* Runs once: binds "ruvex", loads "vek.zlo" from the frameworks folder that
   holds this framework, calls its vekstatus_initgl once and fills the
   function table. Without the engine it posts once and matrices still
   work. Answers 0, or KERR_GENERIC when the engine is missing. */
RVX_API t_zel_err rvx_init(void);
/* The engine functions by table position; null entries the engine lacks. */
RVX_API t_rvx_gl_proctable *_rvx_gl_get_proctable(void);
/* One entry by name, or null. */
RVX_API void *rvx_gl_proc_byname(const char *name);

/* The object engine posts go to when no other is active (null for none). */
RVX_API void zel_rvx_ob3d_seterrorob(t_object *box);
RVX_API t_object *zel_rvx_ob3d_geterrorob(void);
/* Keeps the box's engine object in the box's store under "rvxob". */
RVX_API t_zel_err zel_rvx_obex_rvxob_set(t_object *box, void *rvxob);

RVX_API extern t_symbol *_rvx_sym_nothing;
RVX_API extern t_symbol *_rvx_sym_notexture;
RVX_API extern t_symbol *_rvx_sym_char;
RVX_API extern t_symbol *_rvx_sym_long;
RVX_API extern t_symbol *_rvx_sym_float32;
RVX_API extern t_symbol *_rvx_sym_float64;
RVX_API extern t_symbol *_rvx_sym_name;
RVX_API extern t_symbol *_rvx_sym_dim;
RVX_API extern t_symbol *_rvx_sym_type;
RVX_API extern t_symbol *_rvx_sym_planecount;
RVX_API extern t_symbol *_rvx_sym_lock;
RVX_API extern t_symbol *_rvx_sym_getinfo;
RVX_API extern t_symbol *_rvx_sym_setinfo;
RVX_API extern t_symbol *_rvx_sym_setinfo_ex;
RVX_API extern t_symbol *_rvx_sym_getdata;
RVX_API extern t_symbol *_rvx_sym_frommatrix;
RVX_API extern t_symbol *_rvx_sym_clear;
RVX_API extern t_symbol *_rvx_sym_getmatrix;
RVX_API extern t_symbol *_rvx_sym_free;
RVX_API extern t_symbol *_rvx_sym_modified;
RVX_API extern t_symbol *_rvx_sym_attr_modified;
RVX_API extern t_symbol *_rvx_sym_update;
RVX_API extern t_symbol *_rvx_sym_dirty;
RVX_API extern t_symbol *_rvx_sym_clone;
RVX_API extern t_symbol *_rvx_sym_target;
RVX_API extern t_symbol *_rvx_sym_anim;
RVX_API extern t_symbol *_rvx_sym_animmode;
RVX_API extern t_symbol *_rvx_sym_worldtransform;
RVX_API extern t_symbol *_rvx_sym_position;
RVX_API extern t_symbol *_rvx_sym_rotate;
RVX_API extern t_symbol *_rvx_sym_rotatexyz;
RVX_API extern t_symbol *_rvx_sym_quat;
RVX_API extern t_symbol *_rvx_sym_scale;
RVX_API extern t_symbol *_rvx_sym_anchor;

#ifdef __cplusplus
}
#endif

#endif
