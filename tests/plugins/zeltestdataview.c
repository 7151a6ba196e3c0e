/* A plug-in for the data view tests: the class "zeltestdataview" builds a
   data view through the exported data view functions only. Its view holds
   the columns "number" (numeric) and "hidden" (hidden), the rows 3, 1, 2 in
   the first section and 9 in a second section "more"; it is the view's
   client and answers each row's text and value as its number. */
#include <stdio.h>

#include "zel/zel.h"

typedef struct {
  t_object ob;
  t_object *view;
  t_jdv_section *more;
} t_zeltestdataview;

static t_class *s_class;

#define M(f) ((method)(void (*)(void))(f))
#define ROW(n) ((void *)(t_ptr_int)(n))

static void *zeltestdataview_new(void) {
  t_zeltestdataview *x = (t_zeltestdataview *)object_alloc(s_class);
  void *rows[3] = {ROW(3), ROW(1), ROW(2)};
  if (!x) return NULL;
  x->view = jdataview_new();
  if (!x->view) return x;
  jdataview_setclient(x->view, &x->ob);
  jcolumn_setnumeric(jdataview_addcolumn(x->view, gensym("number"), NULL), 1);
  jdataview_addcolumn_hidden(x->view, gensym("hidden"), NULL);
  jdataview_addrows(x->view, 3, rows);
  x->more = jdataview_newsection(x->view, "more", NULL, NULL, 1, 1);
  jdataview_addrowtosection(x->view, x->more, ROW(9));
  return x;
}

static void zeltestdataview_free(t_zeltestdataview *x) {
  if (x->view) freeobject(x->view);
}

static void zeltestdataview_getcelltext(t_zeltestdataview *x, t_symbol *col, void *row, char *text, long size) {
  (void)x;
  if (col == gensym("number") && text && size > 0) snprintf(text, (size_t)size, "%ld", (long)(t_ptr_int)row);
}

static void zeltestdataview_getcellvalue(t_zeltestdataview *x, t_symbol *col, void *row, t_atom_long *count,
                                         t_atom *a) {
  (void)x;
  if (col != gensym("number") || !count || !a) return;
  atom_setlong(a, (t_atom_long)(t_ptr_int)row);
  *count = 1;
}

static t_object *zeltestdataview_view(t_zeltestdataview *x) { return x->view; }
static t_jdv_section *zeltestdataview_more(t_zeltestdataview *x) { return x->more; }

static void zeltestdataview_sort(t_zeltestdataview *x, long forwards) {
  jdataview_sort(x->view, gensym("number"), forwards ? 1 : 0);
}

static void zeltestdataview_select(t_zeltestdataview *x, long row) {
  jdataview_selectcell(x->view, gensym("number"), ROW(row));
}

/* The selected rows as numbers into out (room for n), answering their count. */
static long zeltestdataview_selection(t_zeltestdataview *x, long *out, long n) {
  void **rows = jdataview_getselectedrowsforview(x->view, NULL);
  long count = 0;
  if (!rows) return 0;
  for (; rows[count]; ++count)
    if (count < n) out[count] = (long)(t_ptr_int)rows[count];
  sysmem_freeptr(rows);
  return count == jdataview_selectedrowcount(x->view) ? count : -1;
}

/* The rows of the first section in display order, as numbers. */
static long zeltestdataview_order(t_zeltestdataview *x, long *out, long n) {
  t_atom_long count = 0;
  void **rows = jdataview_section_getallrows(x->view, jdataview_getnthsection(x->view, 0), &count);
  long i = 0;
  if (!rows) return -1;
  for (; i < count && i < n; ++i) out[i] = (long)(t_ptr_int)rows[i];
  sysmem_freeptr(rows);
  return (long)count;
}

ZEL_API void ext_main(void *bundle) {
  t_class *c;
  (void)bundle;
  c = class_new("zeltestdataview", M(zeltestdataview_new), M(zeltestdataview_free), sizeof(t_zeltestdataview),
                NULL, 0);
  class_addmethod(c, M(zeltestdataview_getcelltext), "getcelltext", atomtype_cant, 0);
  class_addmethod(c, M(zeltestdataview_getcellvalue), "getcellvalue", atomtype_cant, 0);
  class_addmethod(c, M(zeltestdataview_view), "view", atomtype_cant, 0);
  class_addmethod(c, M(zeltestdataview_more), "more", atomtype_cant, 0);
  class_addmethod(c, M(zeltestdataview_sort), "sort", atomtype_cant, 0);
  class_addmethod(c, M(zeltestdataview_select), "select", atomtype_cant, 0);
  class_addmethod(c, M(zeltestdataview_selection), "selection", atomtype_cant, 0);
  class_addmethod(c, M(zeltestdataview_order), "order", atomtype_cant, 0);
  class_register(gensym("nobox"), c);
  s_class = c;
}
