/* Box groups: sets of boxes of one patcher that are selected and moved as
   one, kept in the patcher's extension store, saved under "boxgroups" and
   shown as a frame on every canvas of the patcher. Box arguments are
   arrays of object atoms; results are 0 for success and -1 for failure
   unless said otherwise. Arrays handed out are new (sysmem) blocks the
   caller frees. Main thread only. */
#ifndef ZEL_JBOXGROUP_H
#define ZEL_JBOXGROUP_H

#include "zel/zel_types.h"

ZEL_BEGIN_DECLS

struct _linklist;
struct _dictionary;

/* Registers the nobox class "jboxgroup" (once). */
ZEL_API void jboxgroup_initclass(void);
/* A group of the non-null boxes, stored nowhere; logged while logging. */
ZEL_API t_object *jboxgroup_new(long count, t_atom *boxes);
/* Makes a group, stores it in the patcher's list and, with a view, shows
   it there selected; -1 without patcher, count or boxes. */
ZEL_API t_zel_err jboxgroup_newforpatcherview(t_object *view, t_object *patcher, long count, t_atom *boxes);
ZEL_API t_zel_err patcherview_creategroup_withboxes(t_object *view, long count, t_atom *boxes);
/* 0 when the box is in a group (the last such one); with both pointers, a
   new array of that group's members. -1 when in none. */
ZEL_API t_zel_err jboxgroup_boxes_forbox(t_object *box, long *count, t_atom **atoms);
ZEL_API long jboxgroup_boxisgrouped(t_object *box);
/* 1 when the group was deleted because fewer than 2 boxes remained. */
ZEL_API long jboxgroup_removebox(t_object *group, t_object *box, t_object *view);
/* How many groups removing the boxes would leave with fewer than 2
   members; with a list pointer, a new list (references) of those groups. */
ZEL_API long patcherview_removalwoulddeletegroup(t_object *view, long count, t_atom *boxes,
                                                 struct _linklist **groups);
/* Deletes or shrinks the groups of the boxes through the patcher's
   controller, then numbers the groups 1 .. n. */
ZEL_API t_zel_err patcherview_freegroup_withboxes(t_object *view, long count, t_atom *boxes);
/* Removes the boxes from their groups; when exactly one group held them,
   its former members come back through the pointers (else none). */
ZEL_API t_zel_err patcherview_removefromgroup_withboxes(t_object *view, long count, t_atom *boxes, long *outcount,
                                                        t_atom **out);
/* Adds the boxes to the one group already holding some of them and reports
   those added; -1 (nothing changes) when they touch no group or several. */
ZEL_API t_zel_err patcherview_appendtogroup_withboxes(t_object *view, long count, t_atom *boxes, long *outcount,
                                                      t_atom **out);
/* The controller appends the view's selected boxes to their group; -1 when
   nothing is selected or the append is refused. */
ZEL_API t_zel_err patcherview_appendtogroup(t_object *view);
/* After a paste or duplicate: appends to a group, or groups the patcher's
   new boxes when there are more than one. */
ZEL_API t_zel_err patcherview_newgroup_fromnewobjects(t_object *view);
/* fn(group, box, view, data) for the groups last to first, box by box; a
   non-zero answer moves on to the next group. */
typedef long (*t_jboxgroup_iterfn)(t_object *group, t_object *box, t_object *view, void *data);
ZEL_API void patcherview_iterategroupsforboxes(t_object *view, t_jboxgroup_iterfn fn, void *data, long count,
                                               t_atom *boxes);
/* Writes under "boxgroups" the groups made only of the given boxes. */
ZEL_API t_zel_err patcherview_appendgroupstodictionary(t_object *view, struct _dictionary *d, long count,
                                                       t_atom *boxes);
/* All groups of the patcher, and making them again from "boxgroups" (ids
   through the paste renaming table; unknown ids and repeats are skipped). */
ZEL_API t_zel_err jboxgroup_appendtodictionary(t_object *patcher, struct _dictionary *d);
ZEL_API t_zel_err jboxgroup_restorefromdictionary(t_object *patcher, struct _dictionary *d);

/* The same for a patcher, with or without a view (the editing controller
   works on patchers that may have none). */
ZEL_API long jboxgroup_wouldbedeleted(t_object *patcher, long count, t_atom *boxes, struct _linklist **groups);
ZEL_API t_zel_err jboxgroup_removeboxes(t_object *patcher, t_object *view, long count, t_atom *boxes, long *outcount,
                                        t_atom **out);
ZEL_API t_zel_err jboxgroup_appendboxes(t_object *patcher, t_object *view, long count, t_atom *boxes, long *outcount,
                                        t_atom **out);
ZEL_API t_zel_err jboxgroup_groupstodictionary(t_object *patcher, struct _dictionary *d, long count, t_atom *boxes);
/* Numbers the patcher's groups 1 .. n in list order and repaints frames. */
ZEL_API void jboxgroup_renumber(t_object *patcher);

/* ---- the groups in views ---- */
ZEL_API t_zel_err jboxgroup_attach_patcherview(t_object *view);
ZEL_API t_zel_err jboxgroup_show(t_object *group, t_object *view);
ZEL_API t_zel_err jboxgroup_updaterect(t_object *group, t_object *view);
ZEL_API long jboxgroup_intersects_selection(t_object *group, t_object *view);
ZEL_API long jboxgroup_getindex(t_object *group);
/* The patcher's groups in list order (a new array of object atoms). */
ZEL_API t_zel_err jboxgroup_groups_forpatcher(t_object *patcher, long *count, t_atom **atoms);

/* ---- the log of new groups ---- */
ZEL_API void jboxgroup_beginlognewgroups(void);
ZEL_API long jboxgroup_loggedgroupscount(void);
ZEL_API void jboxgroup_endlognewgroups(void);
ZEL_API t_zel_err jboxgroup_boxes_forloggedgroup(long index, long *count, t_atom **atoms);

/* What a canvas does for a group's frame: the patcher library keeps one
   opaque frame per view and the view side makes, updates and ends them.
   make answers null when the view has no canvas. */
typedef struct _jboxgroup_framehooks {
  void *(*make)(t_object *group, t_object *view);
  void (*update)(void *frame, long count, t_atom *boxes);
  void (*show)(void *frame);
  void (*setselected)(void *frame, long selected);
  void (*fade)(void *frame);
  void (*repaint)(void *frame);
  void (*destroy)(void *frame);
} t_jboxgroup_framehooks;
ZEL_API void jboxgroup_setframehooks(const t_jboxgroup_framehooks *hooks);
/* The frame of the group in the view, or null. */
ZEL_API void *jboxgroup_frame_forview(t_object *group, t_object *view);

ZEL_END_DECLS

#endif
