// Bulk updates: while one is open a box that moves only gets the current
// mark bit (jpatcher_notify.cpp), and finishing refreshes the cords of the
// marked boxes once. Also the transaction notices to the views, the list
// swaps and the box listeners.

#include <vector>

#include "patcher/jbox_internal.h"
#include "patcher/jpatcher_internal.h"
#include "patcher/jpatchline_internal.h"
#include "zel/host/symbols.h"
#include "zel/jpatcher_bulk.h"
#include "zel/jpatcher_lines.h"
#include "zel/object_register.h"
#include "zel/linklist.h"
#include "zel/object.h"

using namespace zel::patcher;

namespace {

void notifyViews(t_object *patcher, t_object *view, t_symbol *message) {
  if (view) {
    if (!object_isnogood(view)) jpatcher_notifyview_fun(view, message);
    return;
  }
  Patcher *x = asPatcher(patcher);
  if (!x || !x->views) return;
  // A view may leave while it is told: walk a copy.
  std::vector<t_object *> views;
  for (long i = 0, n = (long)linklist_getsize(x->views); i < n; ++i)
    if (auto *v = static_cast<t_object *>(linklist_getindex(x->views, i))) views.push_back(v);
  for (t_object *v : views)
    if (!object_isnogood(v)) jpatcher_notifyview_fun(v, message);
}

}  // namespace

extern "C" {

void jpatcher_beginbulkupdate(t_object *patcher) {
  Patcher *x = asPatcher(patcher);
  if (!x) return;
  jpatcher_box_pushtemp(patcher);
  jpatcher_box_cleartemp(patcher);
  x->bulkupdate = 1;
}

void jpatcher_finishbulkupdate(t_object *patcher) {
  Patcher *x = asPatcher(patcher);
  if (!x) return;
  // Without a begin the mask is 0 and no cord counts as marked.
  if (x->markmask && x->lines) {
    std::vector<Patchline *> cords;
    for (long i = 0, n = (long)linklist_getsize(x->lines); i < n; ++i)
      if (Patchline *l = asPatchline(static_cast<t_object *>(linklist_getindex(x->lines, i)))) cords.push_back(l);
    for (Patchline *l : cords) refreshCord(l, nullptr, true);
  }
  jpatcher_box_poptemp(patcher);
  x->bulkupdate = 0;
}

void jpatcher_notifyview_fun(t_object *view, t_symbol *message) {
  if (view && message) object_notify(view, message, nullptr);
}

void jpatcher_notifybegintransaction(t_object *patcher, t_object *view) {
  notifyViews(patcher, view, ps_begintransaction);
}

void jpatcher_notifyendtransaction(t_object *patcher, t_object *view) {
  notifyViews(patcher, view, ps_endtransaction);
}

void jpatcher_swapboxlist(t_object *patcher, t_linklist *list) {
  Patcher *x = asPatcher(patcher);
  if (!x || !list || list == x->boxes) return;
  // The element index points into the old list.
  boxlist::drop(x);
  t_linklist *old = x->boxes;
  x->boxes = list;
  if (old) linklist_chuck(old);
}

void jpatcher_swaplinelist(t_object *patcher, t_linklist *list) {
  Patcher *x = asPatcher(patcher);
  if (!x || !list || list == x->lines) return;
  boxlist::drop(x);
  t_linklist *old = x->lines;
  x->lines = list;
  if (old) linklist_chuck(old);
}

void jpatcher_addboxlistener(t_object *patcher, t_object *listener) {
  Patcher *x = asPatcher(patcher);
  if (!x || !listener) return;
  if (!x->boxlisteners) x->boxlisteners = linklist_new();
  if (x->boxlisteners) linklist_append_unique(x->boxlisteners, listener);
}

void jpatcher_removeboxlistener(t_object *patcher, t_object *listener) {
  Patcher *x = asPatcher(patcher);
  if (!x || !x->boxlisteners || !listener) return;
  linklist_chuckobject(x->boxlisteners, listener);
  if (linklist_getsize(x->boxlisteners) == 0) {
    linklist_chuck(x->boxlisteners);
    x->boxlisteners = nullptr;
  }
}

}  // extern "C"
