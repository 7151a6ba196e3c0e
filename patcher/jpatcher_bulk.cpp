// Bulk updates: while one is open a box that moves only gets the current
// mark bit (jpatcher_notify.cpp), and finishing refreshes the cords of the
// marked boxes once. Also the transaction notices to the views, the list
// swaps and the box listeners.

#include <algorithm>
#include <utility>
#include <vector>

#include "patcher/jbox_internal.h"
#include "patcher/jpatcher_internal.h"
#include "patcher/jpatchline_internal.h"
#include "zel/host/symbols.h"
#include "zel/jpatcher_bulk.h"
#include "zel/jpatcher_lines.h"
#include "zel/jpatchline.h"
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
  const t_atom_long m = x->markmask;
  if (m && x->lines) {
    auto marked = [m](t_object *box) { return box && (asBox(box)->marks & m); };
    struct Gather {
      t_atom_long mask;
      std::vector<Patchline *> cords;
    } gather{m, {}};
    // One pass over the list (an index per cord would walk it each time).
    linklist_funall(
        x->lines, zel::asMethod(+[](void *cord, Gather *g) {
          Patchline *l = asPatchline(static_cast<t_object *>(cord));
          if (l && ((l->box1 && (asBox(l->box1)->marks & g->mask)) || (l->box2 && (asBox(l->box2)->marks & g->mask))))
            g->cords.push_back(l);
        }),
        &gather);
    std::vector<Patchline *> &cords = gather.cords;
    // Each outlet that reaches a moved box is sorted once, however many of
    // its cords moved; each cord then tells its ends when its place changed.
    std::vector<std::pair<t_object *, void *>> outlets;
    for (Patchline *l : cords) {
      jpatchline_updateinletnum(&l->ob, 0);
      jpatchline_updateoutletnum(&l->ob, 0);
      if (marked(l->box2) && l->outlet) {
        const std::pair<t_object *, void *> o{l->box1, l->outlet};
        if (std::find(outlets.begin(), outlets.end(), o) == outlets.end()) outlets.push_back(o);
      }
    }
    for (const auto &o : outlets) jbox_sort_outlet(o.first, o.second);
    for (Patchline *l : cords) {
      if (marked(l->box2) && l->outlet) jpatchline_patchlineupdate(&l->ob, 2);
      jpatchline_dostraighten(&l->ob, 1);
      jpatchline_notifychanged(&l->ob);
    }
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
