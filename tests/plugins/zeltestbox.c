/* A plug-in for the box tests: the box class "zeltestbox" built only on the
   exported box functions. Each message runs one group of them on the box
   and answers what they gave. */
#include "zel/zel.h"

/* The box comes first, so the same pointer serves as the t_object, the t_jbox and this struct in
   the casts below. The count after it belongs to this class alone. */
typedef struct {
  t_jbox box;
  t_atom_long notified;
} t_zeltestbox;

static t_class *s_class;
/* Used both for the class in ext_main and for each new box, so the two stay in agreement. */
static const t_atom_ulong kFlags = boxflag_drawfirstin | boxflag_textfield | boxflag_textatoms;

/* The step through void (*)(void) lets functions of differing signatures be cast to method without
   compiler warnings about mismatched function types. */
#define M(f) ((method)(void (*)(void))(f))

static void *zeltestbox_new(t_symbol *s, long argc, t_atom *argv) {
  (void)s;
  t_zeltestbox *x = (t_zeltestbox *)object_alloc(s_class);
  if (!x) return NULL;
  /* A non-zero result gives the object up before outlets are added, and the caller gets NULL. */
  if (jbox_new((t_object *)x, kFlags, argc, argv) != 0) {
    freeobject((t_object *)x);
    return NULL;
  }
  /* The box part refers back to the object that contains it; this is set before the box is
     declared ready. */
  x->box.object = (t_object *)x;
  outlet_new(x, NULL);
  outlet_new(x, NULL);
  /* Comes last, once the back reference and both outlets are in place. */
  jbox_ready((t_object *)x);
  return x;
}

static void zeltestbox_free(t_zeltestbox *x) { jbox_free((t_object *)x); }

/* Counts first and then forwards, so the tally includes notifications whose handling in
   jbox_notify returns an error. That result is passed on unchanged. */
static t_zel_err zeltestbox_notify(t_zeltestbox *x, t_symbol *s, t_symbol *msg, void *sender, void *data) {
  ++x->notified;
  return jbox_notify((t_object *)x, s, msg, sender, data);
}

static void zeltestbox_redraws(t_zeltestbox *x) {
  jbox_redraw((t_object *)x);
  jbox_grabfocus((t_object *)x);
  jbox_show_caption((t_object *)x);
  jbox_hide_caption((t_object *)x);
  jbox_redrawcontents((t_object *)x);
}

static t_atom_long zeltestbox_isdefault(t_zeltestbox *x, t_symbol *name) {
  return jbox_isdefaultattribute((t_object *)x, name);
}

static t_symbol *zeltestbox_path(t_zeltestbox *x) { return jbox_get_boxpath((t_object *)x); }

static void zeltestbox_legacy(t_zeltestbox *x, t_dictionary *d, long flags) {
  jbox_processlegacydefaults((t_object *)x, d, flags);
}

static void zeltestbox_validate(t_zeltestbox *x) { jbox_validaterects((t_object *)x); }

/* 0 directly, 1 under the mutex, 2 inside the timer critical region. */
static void zeltestbox_updatetext(t_zeltestbox *x, long how, void *mutex) {
  /* Any other value of how does nothing, and mutex is used for 1 only. */
  if (how == 0) jbox_updatetextfield((t_object *)x);
  if (how == 1) jbox_updatetextfield_lockmutex((t_object *)x, mutex);
  if (how == 2) jbox_updatetextfield_safe((t_object *)x, 1);
}

static void *zeltestbox_inlet(t_zeltestbox *x, long n) { return jbox_getinlet((t_object *)x, n); }
static void *zeltestbox_outlet(t_zeltestbox *x, long n) { return jbox_getoutlet((t_object *)x, n); }
static t_atom_long zeltestbox_notifications(t_zeltestbox *x) { return x->notified; }

ZEL_API void ext_main(void *bundle) {
  (void)bundle;
  t_class *c = class_new("zeltestbox", M(zeltestbox_new), M(zeltestbox_free), sizeof(t_zeltestbox), NULL,
                         atomtype_gimme, 0);
  jbox_initclass(c, kFlags);
  class_addmethod(c, M(zeltestbox_notify), "notify", atomtype_cant, 0);
  class_addmethod(c, M(zeltestbox_redraws), "redraws", atomtype_cant, 0);
  class_addmethod(c, M(zeltestbox_isdefault), "isdefault", atomtype_cant, 0);
  class_addmethod(c, M(zeltestbox_path), "path", atomtype_cant, 0);
  class_addmethod(c, M(zeltestbox_legacy), "legacy", atomtype_cant, 0);
  class_addmethod(c, M(zeltestbox_validate), "validate", atomtype_cant, 0);
  class_addmethod(c, M(zeltestbox_updatetext), "updatetext", atomtype_cant, 0);
  class_addmethod(c, M(zeltestbox_inlet), "getinlet", atomtype_cant, 0);
  class_addmethod(c, M(zeltestbox_outlet), "getoutlet", atomtype_cant, 0);
  class_addmethod(c, M(zeltestbox_notifications), "notifications", atomtype_cant, 0);
  class_register(gensym("box"), c);
  /* The constructor allocates from s_class, so it must be set before the first box is made. */
  s_class = c;
}
