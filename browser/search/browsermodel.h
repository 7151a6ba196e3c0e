// The browser model between a file-browser panel and the category owners:
// "query" (dictionary) runs the owner's selection 10 ms later and notifies
// the attached panel "results"; "basequery" (category, name space) runs the
// owner's base passes; "closequery" stops late results. And "querykind", a
// query callback with a label whose result becomes names and labels.
#pragma once

#include "zel/zel.h"

namespace zel::search {

struct t_browsermodel {
  t_object ob;
  t_dictionary *query;    // retained copy of the last query, or null
  t_dictionary *results;  // retained last results, or null
  t_clock *clock;
  char closed;
};

t_browsermodel *browsermodel_new();
void browsermodel_free(t_browsermodel *x);
void browsermodel_query(t_browsermodel *x, t_dictionary *query);
void browsermodel_closequery(t_browsermodel *x);
void browsermodel_basequery(t_browsermodel *x, t_symbol *category, t_symbol *classnamespace);
// The results step itself (what the clock hands to the main thread).
void browsermodel_results(t_browsermodel *x);

struct t_querykind;
// 0 on success with *result set.
using t_querykind_callback = long (*)(t_querykind *x, t_db_result **result);

struct t_querykind {
  t_object ob;
  t_symbol *category;
  t_symbol *label;
  void *spare;
  t_querykind_callback callback;
};

t_querykind *querykind_new(t_symbol *category, t_symbol *label, t_querykind_callback callback, void *spare);
// The caller frees names and labels with sysmem_freeptr (labels may be null).
void querykind_execute(t_querykind *x, long *count, t_symbol ***names, t_symbol ***labels);
void querykind_getlabel(t_querykind *x, t_symbol **label);

}  // namespace zel::search

extern "C" {
void browsermodel_initclass(void);
void querykind_initclass(void);
}
