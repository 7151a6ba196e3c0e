// Box groups: the hidden class "jboxgroup", the patcher's list of groups in
// its extension store, membership, the saved form and the log of new
// groups. A group holds references to its boxes (attached to each, so a
// freed box leaves it) and one frame per view it is shown in; the frames
// belong to the view side, reached through the frame hooks. A group in the
// list has index = its 1-based position after every renumbering; removing
// it from the list frees it.

#include <algorithm>
#include <vector>

#include "patcher/jboxgroup_internal.h"
#include "patcher/jpatcher_internal.h"
#include "patcher/jpatcher_load_internal.h"
#include "zel/atomarray.h"
#include "zel/host/symbols.h"
#include "zel/jboxgroup.h"
#include "zel/obex.h"
#include "zel/object.h"
#include "zel/object_attr.h"
#include "zel/object_register.h"
#include "zel/sysmem.h"
#include "zel/zelstring.h"

namespace zel::patcher {
namespace {

t_class *g_class = nullptr;
// Null until the view side registers its table; groups then work without frames.
const t_jboxgroup_framehooks *g_hooks = nullptr;
// Null means that logging is off.
t_linklist *g_log = nullptr;  // references, between begin and end of logging

t_symbol *listKey() { return ps_hashjboxgrouplist; }

// Returns a snapshot, so callers can remove groups from the list, or run callbacks that do, while
// they loop over the result.
std::vector<BoxGroup *> itemsOf(t_linklist *list) {
  std::vector<BoxGroup *> out;
  if (!list) return out;
  linklist_funall(list, reinterpret_cast<method>(+[](BoxGroup *g, std::vector<BoxGroup *> *v) -> void * {
                    v->push_back(g);
                    return nullptr;
                  }),
                  &out);
  return out;
}

bool isView(t_object *o) { return o && !object_isnogood(o) && object_classname(o) == ps_patcherview; }

bool contains(const std::vector<t_object *> &v, t_object *o) { return std::find(v.begin(), v.end(), o) != v.end(); }

// Turns atoms from a caller into a plain list of boxes: atoms that are not objects, null pointers
// and repeats are dropped, and the order is kept. A, 5, A, B gives A, B. A null array gives an
// empty list whatever the count says.
std::vector<t_object *> boxesOf(long count, t_atom *boxes) {
  std::vector<t_object *> out;
  for (long i = 0; boxes && i < count; ++i)
    if (boxes[i].a_type == atomtype_obj)
      if (auto *b = static_cast<t_object *>(atom_getobj(&boxes[i])); b && !contains(out, b)) out.push_back(b);
  return out;
}

// The array is allocated with sysmem_newptr and passes to the caller. It holds plain pointers to
// the boxes, so it stays readable after a group changes but does not keep a box alive.
t_atom *newArray(const std::vector<t_object *> &boxes) {
  if (boxes.empty()) return nullptr;
  auto *out = static_cast<t_atom *>(sysmem_newptr((long)(sizeof(t_atom) * boxes.size())));
  for (size_t i = 0; out && i < boxes.size(); ++i) atom_setobj(&out[i], boxes[i]);
  return out;
}

void handOut(const std::vector<t_object *> &boxes, long *count, t_atom **atoms) {
  // With either output missing, nothing is allocated or written; jboxgroup_boxisgrouped relies on
  // this to ask without taking an array.
  if (!count || !atoms) return;
  *atoms = newArray(boxes);
  *count = *atoms ? (long)boxes.size() : 0;
}

// The pointer goes into the frames vector, so it is good only until a frame is added or removed.
// Callers look it up again after a call to jboxgroup_show.
Frame *frameFor(BoxGroup *g, t_object *view) {
  for (Frame &f : g->peer->frames)
    if (f.view == view) return &f;
  return nullptr;
}

void destroyFrame(BoxGroup *g, t_object *view) {
  auto &frames = g->peer->frames;
  for (auto it = frames.begin(); it != frames.end(); ++it) {
    if (it->view != view) continue;
    void *frame = it->frame;
    // The record goes before the hook runs. If destroying the frame sends groupComponentNotify
    // back here, it finds no record left to erase, and the loop's iterator is no longer used.
    frames.erase(it);
    if (g_hooks && frame) g_hooks->destroy(frame);
    return;
  }
}

// A box can have a different rectangle in presentation mode, so the same group may span different
// areas in two views.
t_symbol *rectFor(t_object *view) {
  return view && object_attr_getlong(view, ps_presentation) ? ps_presentation_rect
                                                                   : ps_patching_rect;
}

// The members' span in the view; false when empty in either direction.
bool spanIn(BoxGroup *g, t_object *view) {
  // The first readable rectangle sets the bounds, so the zeros here never pull the span towards
  // the origin. Boxes at 10, 10 sized 20 by 20 and at 50, 30 sized 10 by 10 span 50 by 30.
  double l = 0, t = 0, r = 0, b = 0;
  bool any = false;
  for (t_object *box : g->peer->boxes) {
    t_rect rect{};
    if (object_attr_get_rect(box, rectFor(view), &rect) != KERR_NONE) continue;
    if (!any) {
      l = rect.x, t = rect.y, r = rect.x + rect.width, b = rect.y + rect.height;
      any = true;
    }
    l = std::min(l, rect.x), t = std::min(t, rect.y);
    r = std::max(r, rect.x + rect.width), b = std::max(b, rect.y + rect.height);
  }
  return any && r - l > 0 && b - t > 0;
}

// Takes a member out and ends the attachment; a box that is not a member is ignored. It leaves the
// group itself alone, however few boxes remain: jboxgroup_removebox makes that decision.
void dropBox(BoxGroup *g, t_object *box) {
  auto &v = g->peer->boxes;
  auto it = std::find(v.begin(), v.end(), box);
  if (it == v.end()) return;
  v.erase(it);
  object_detach_byptr(&g->ob, box);
}

// Does not look for duplicates; callers pass boxes already filtered by boxesOf or tested against
// the members.
void addBox(BoxGroup *g, t_object *box) {
  g->peer->boxes.push_back(box);
  object_attach_byptr_register(&g->ob, box, ps_box);
}

void attachView(BoxGroup *g, t_object *view) {
  // A view is attached once at most, so repeated calls do no harm.
  if (!view || contains(g->peer->views, view)) return;
  g->peer->views.push_back(view);
  object_attach_byptr_register(&g->ob, view, ps_nobox);
}

// The attachment ends before the frame is destroyed, and both steps tolerate a view that has no
// frame.
void detachView(BoxGroup *g, t_object *view) {
  auto &v = g->peer->views;
  v.erase(std::remove(v.begin(), v.end(), view), v.end());
  object_detach_byptr(&g->ob, view);
  destroyFrame(g, view);
}

t_symbol *attrName(void *data) {
  auto *attr = static_cast<t_object *>(data);
  return attr ? static_cast<t_symbol *>(object_method(attr, ps_getname)) : nullptr;
}

// Keeps the group's frame in step with its view: selection decides its selected look, locking
// fades it, and unlocking or a change of presentation mode shows it again. The view's own end
// drops the view and its frame.
void viewNotify(BoxGroup *g, t_symbol *msg, t_object *view, void *data) {
  if (msg == ps_free) return detachView(g, view);
  if (msg != ps_attr_modified) return;
  t_symbol *name = attrName(data);
  void *frame = frameFor(g, view) ? frameFor(g, view)->frame : nullptr;
  if (name == ps_selectedboxes) {
    if (jboxgroup_intersects_selection(&g->ob, view)) {
      jboxgroup_show(&g->ob, view);
      // Looked up again because jboxgroup_show may just have made the frame, or moved the records.
      frame = frameFor(g, view) ? frameFor(g, view)->frame : nullptr;
      if (g_hooks && frame) g_hooks->setselected(frame, 1);
    } else if (g_hooks && frame) {
      g_hooks->setselected(frame, 0);
    }
  } else if (name == ps_locked) {
    if (object_attr_getlong(view, ps_locked)) {
      if (g_hooks && frame) g_hooks->fade(frame);
    } else {
      // The attribute already reads unlocked here, which jboxgroup_show needs before it will show
      // the frame.
      jboxgroup_show(&g->ob, view);
    }
  } else if (name == ps_presentation) {
    jboxgroup_show(&g->ob, view);
  }
}

// Both views and boxes report here. The sender's class tells them apart: a message from anything
// but a view is taken as a member's. For a moved or resized box, data is the view concerned, and
// that view alone is refreshed.
void *groupNotify(BoxGroup *g, t_symbol *, t_symbol *msg, t_object *sender, void *data) {
  if (isView(sender)) {
    viewNotify(g, msg, sender, data);
  } else if (msg == ps_free) {
    dropBox(g, sender);
  } else if (msg == ps_moved_or_resized && isView(static_cast<t_object *>(data))) {
    jboxgroup_show(&g->ob, static_cast<t_object *>(data));
  }
  return nullptr;
}

// Handles a frame that is freed from the view side. Only the record is erased; calling the destroy
// hook here would free the frame twice.
void *groupComponentNotify(BoxGroup *g, t_symbol *msg, void *frame) {
  if (msg != ps_free) return nullptr;
  auto &frames = g->peer->frames;
  frames.erase(std::remove_if(frames.begin(), frames.end(), [frame](const Frame &f) { return f.frame == frame; }),
               frames.end());
  return nullptr;
}

// The number is carried in the returned pointer, which must not be dereferenced.
void *groupGetindex(BoxGroup *g) { return reinterpret_cast<void *>((t_ptr_int)g->index); }

void *groupGetboxes(BoxGroup *g, long *count, t_atom **atoms) {
  handOut(g->peer->boxes, count, atoms);
  return nullptr;
}

// Leaves the log first so that no logged entry points at a freed group, then destroys the frames
// while the peer still exists, and detaches from views and boxes so that they stop notifying it.
// Each pass of the frame loop removes one record. The cleared peer makes asGroup reject the object
// from then on.
void groupFree(BoxGroup *g) {
  if (!g->peer) return;
  if (g_log) linklist_chuckobject(g_log, g);
  while (!g->peer->frames.empty()) destroyFrame(g, g->peer->frames.back().view);
  for (t_object *view : g->peer->views) object_detach_byptr(&g->ob, view);
  for (t_object *box : g->peer->boxes) object_detach_byptr(&g->ob, box);
  delete g->peer;
  g->peer = nullptr;
}

// Finds the patcher's list of groups, creating it only when make is set, so that merely asking
// about groups stores nothing in the patcher.
t_linklist *listOf(t_object *patcher, bool make) {
  t_object *list = nullptr;
  if (!patcher) return nullptr;
  if (object_obex_lookup(patcher, listKey(), &list) == KERR_NONE && list) return reinterpret_cast<t_linklist *>(list);
  if (!make) return nullptr;
  t_linklist *made = linklist_new();
  if (made && object_obex_store(patcher, listKey(), reinterpret_cast<t_object *>(made)) != KERR_NONE) {
    // The store did not take the list, so it is still ours to free.
    object_free(made);
    return nullptr;
  }
  return made;
}

// A saved id may be a symbol or a string object; both end up as a symbol, and other atoms give
// null and are skipped.
t_symbol *idAt(const t_atom &a) {
  if (a.a_type == atomtype_sym) return atom_getsym(&a);
  if (a.a_type != atomtype_obj) return nullptr;
  auto *o = static_cast<t_object *>(atom_getobj(&a));
  if (!o || object_isnogood(o) || object_classname(o) != ps_string) return nullptr;
  const char *text = string_getptr(reinterpret_cast<t_string *>(o));
  return text ? gensym(text) : nullptr;
}

// The id atoms of a saved entry: {"boxes": [...]} or a bare array.
long entryIds(const t_atom &entry, t_atom **ids) {
  *ids = nullptr;
  if (entry.a_type != atomtype_obj) return 0;
  auto *o = static_cast<t_object *>(atom_getobj(&entry));
  long n = 0;
  if (isDictionary(o)) {
    if (dictionary_getatoms(reinterpret_cast<t_dictionary *>(o), ps_boxes, &n, ids) != KERR_NONE) return 0;
    return n;
  }
  if (o && !object_isnogood(o) && object_classname(o) == ps_atomarray)
    atomarray_getatoms(reinterpret_cast<t_atomarray *>(o), &n, ids);
  return n;
}

// Rebuilds one group from its saved ids. Ids that match no box are passed over, and if none match
// no group is made.
void restoreEntry(t_object *patcher, const t_atom &entry) {
  t_atom *ids = nullptr;
  const long n = entryIds(entry, &ids);
  std::vector<t_object *> boxes;
  for (long i = 0; i < n; ++i) {
    t_symbol *id = idAt(ids[i]);
    // Goes through the name changes first: a box whose saved id was replaced on loading is found
    // under its new one.
    t_object *box = id ? jpatcher_getboxfromid(patcher, jpatcher_getnamechange(patcher, id)) : nullptr;
    if (box && !contains(boxes, box)) boxes.push_back(box);
  }
  if (boxes.empty()) return;
  std::vector<t_atom> atoms(boxes.size());
  for (size_t i = 0; i < boxes.size(); ++i) atom_setobj(&atoms[i], boxes[i]);
  // The first view gets its frame now. With no view yet, the group is made without one, and
  // jboxgroup_attach_patcherview supplies it later.
  jboxgroup_newforpatcherview(jpatcher_get_firstview(patcher), patcher, (long)atoms.size(), atoms.data());
}

// Makes the saved form of one group. Boxes without an id are left out, and a group with no ids at
// all gives null, so no empty entry is written.
t_dictionary *entryOf(BoxGroup *g) {
  std::vector<t_atom> ids;
  for (t_object *box : g->peer->boxes)
    if (t_symbol *id = jbox_get_id(box)) {
      t_atom a;
      atom_setsym(&a, id);
      ids.push_back(a);
    }
  if (ids.empty()) return nullptr;
  t_dictionary *d = dictionary_new();
  if (d) dictionary_appendatoms(d, ps_boxes, (long)ids.size(), ids.data());
  return d;
}

t_zel_err writeGroups(t_dictionary *d, const std::vector<BoxGroup *> &groups) {
  if (!d) return KERR_GENERIC;
  std::vector<t_atom> entries;
  for (BoxGroup *g : groups)
    if (t_dictionary *e = entryOf(g)) {
      t_atom a;
      atom_setobj(&a, e);
      entries.push_back(a);
    }
  // No key is written when there is nothing to save; jboxgroup_restorefromdictionary treats the
  // missing key as success.
  if (entries.empty()) return KERR_NONE;
  return dictionary_appendatoms(d, ps_boxgroups, (long)entries.size(), entries.data());
}

// A null view gives a null patcher, for which groupsOf returns an empty list and the creation
// functions return -1.
t_object *patcherOfView(t_object *view) {
  return view ? static_cast<t_object *>(object_attr_getobj(view, ps_patcher)) : nullptr;
}

}  // namespace

// Tests the class of the object as well as its peer, so an object of another kind, or a group that
// has released its peer, gives null instead of a bad cast.
BoxGroup *asGroup(t_object *x) {
  return x && g_class && !object_isnogood(x) && object_class(x) == g_class && reinterpret_cast<BoxGroup *>(x)->peer
             ? reinterpret_cast<BoxGroup *>(x)
             : nullptr;
}

std::vector<BoxGroup *> groupsOf(t_object *patcher) { return itemsOf(listOf(patcher, false)); }

}  // namespace zel::patcher

using namespace zel::patcher;

extern "C" {

void jboxgroup_initclass(void) {
  // May be called repeatedly; jboxgroup_new does so before it allocates.
  if (g_class) return;
  t_class *c = class_new("jboxgroup", nullptr, zel::asMethod(groupFree), sizeof(BoxGroup), nullptr, 0);
  class_addmethod(c, zel::asMethod(groupNotify), "notify", atomtype_cant, 0);
  class_addmethod(c, zel::asMethod(groupComponentNotify), "componentnotify", atomtype_cant, 0);
  class_addmethod(c, zel::asMethod(groupGetindex), "getindex", atomtype_cant, 0);
  class_addmethod(c, zel::asMethod(groupGetboxes), "getboxes", atomtype_cant, 0);
  class_register(ps_nobox, c);
  g_class = c;
}

// Makes a group that is in no patcher's list and has no frame. The caller owns it until it is
// added to a list, as jboxgroup_newforpatcherview does.
t_object *jboxgroup_new(long count, t_atom *boxes) {
  jboxgroup_initclass();
  auto *g = static_cast<BoxGroup *>(object_alloc(g_class));
  if (!g) return nullptr;
  // The peer must exist before the first addBox, which writes to it.
  g->peer = new GroupPeer;
  for (t_object *box : boxesOf(count, boxes)) addBox(g, box);
  if (g_log) linklist_append(g_log, g);
  return &g->ob;
}

t_zel_err jboxgroup_newforpatcherview(t_object *view, t_object *patcher, long count, t_atom *boxes) {
  if (!patcher || count <= 0 || !boxes || boxesOf(count, boxes).empty()) return -1;
  // The list is obtained before the group is made, so a failure here leaves no group to clean up.
  t_linklist *list = listOf(patcher, true);
  if (!list) return -1;
  auto *g = reinterpret_cast<BoxGroup *>(jboxgroup_new(count, boxes));
  if (!g) return -1;
  // The append returns a 0-based position: the third group is appended at 2 and gets index 3.
  g->index = (long)linklist_append(list, g) + 1;
  // Tells jboxgroup_removebox that the list owns this group.
  g->stored = 1;
  g->patcher = patcher;
  if (view) {
    attachView(g, view);
    jboxgroup_show(&g->ob, view);
    if (Frame *f = frameFor(g, view); f && g_hooks) g_hooks->setselected(f->frame, 1);
  }
  return 0;
}

t_zel_err patcherview_creategroup_withboxes(t_object *view, long count, t_atom *boxes) {
  return jboxgroup_newforpatcherview(view, patcherOfView(view), count, boxes);
}

t_zel_err jboxgroup_boxes_forbox(t_object *box, long *count, t_atom **atoms) {
  BoxGroup *found = nullptr;
  for (BoxGroup *g : groupsOf(box ? jbox_get_patcher(box) : nullptr))
    if (contains(g->peer->boxes, box)) found = g;
  if (!found) return -1;
  handOut(found->peer->boxes, count, atoms);
  return 0;
}

long jboxgroup_boxisgrouped(t_object *box) { return jboxgroup_boxes_forbox(box, nullptr, nullptr) == 0 ? 1 : 0; }

// Removes a box and returns 1 if that ended the group, after which the caller must not use the
// group pointer. A group needs two members: taking one of three leaves it alive, taking one of two
// deletes it. The remaining groups keep their index until jboxgroup_renumber runs.
long jboxgroup_removebox(t_object *group, t_object *box, t_object *view) {
  BoxGroup *g = asGroup(group);
  if (!g) return 0;
  dropBox(g, box);
  if (g->peer->boxes.size() > 1) {
    if (view) jboxgroup_show(group, view);
    return 0;
  }
  t_linklist *list = listOf(g->patcher, false);
  // A group in the list is deleted through the list, which drops the entry and frees the object
  // together; one outside it is freed directly.
  if (g->stored && list && linklist_objptr2index(list, g) >= 0)
    linklist_deleteobject(list, g);
  else
    freeobject(group);
  return 1;
}

// Predicts the outcome of a removal without making it, using the same limit of two members as
// jboxgroup_removebox. For members A, B, C, removing A leaves two and is not counted; removing A
// and B leaves one and is.
long jboxgroup_wouldbedeleted(t_object *patcher, long count, t_atom *boxes, t_linklist **groups) {
  const std::vector<t_object *> going = boxesOf(count, boxes);
  long n = 0;
  if (groups) *groups = nullptr;
  for (BoxGroup *g : groupsOf(patcher)) {
    long left = 0;
    bool touched = false;
    for (t_object *b : g->peer->boxes) {
      if (contains(going, b))
        touched = true;
      else
        ++left;
    }
    if (!touched || left >= 2) continue;
    ++n;
    // The list is made at the first hit, so the caller gets null when no group would go.
    if (groups && !*groups) {
      *groups = linklist_new();
      // The list merely refers to the groups, so freeing it does not free them.
      if (*groups) linklist_flags(*groups, ownflag_reference);
    }
    if (groups && *groups) linklist_append(*groups, g);
  }
  return n;
}

long patcherview_removalwoulddeletegroup(t_object *view, long count, t_atom *boxes, t_linklist **groups) {
  return jboxgroup_wouldbedeleted(patcherOfView(view), count, boxes, groups);
}

t_zel_err jboxgroup_removeboxes(t_object *patcher, t_object *view, long count, t_atom *boxes, long *outcount,
                                t_atom **out) {
  if (outcount) *outcount = 0;
  if (out) *out = nullptr;
  const std::vector<t_object *> given = boxesOf(count, boxes);
  std::vector<BoxGroup *> touched;
  for (BoxGroup *g : groupsOf(patcher))
    for (t_object *b : given)
      if (contains(g->peer->boxes, b)) {
        touched.push_back(g);
        break;
      }
  if (touched.empty()) return -1;
  // Copied before the removals, since the group may be gone afterwards. With several groups
  // touched there is no single member list to report, and the outputs stay empty.
  if (touched.size() == 1) handOut(touched.front()->peer->boxes, outcount, out);
  // A result of 1 means the group has been freed, so the inner loop must stop before it reads the
  // members again. For members A, B, C with A and B given, removing A returns 0, removing B
  // returns 1 and the loop ends.
  for (auto it = touched.rbegin(); it != touched.rend(); ++it)
    for (t_object *b : given)
      if (contains((*it)->peer->boxes, b) && jboxgroup_removebox(&(*it)->ob, b, view)) break;
  return 0;
}

t_zel_err patcherview_removefromgroup_withboxes(t_object *view, long count, t_atom *boxes, long *outcount,
                                                t_atom **out) {
  return jboxgroup_removeboxes(patcherOfView(view), view, count, boxes, outcount, out);
}

t_zel_err jboxgroup_appendboxes(t_object *patcher, t_object *view, long count, t_atom *boxes, long *outcount,
                                t_atom **out) {
  if (outcount) *outcount = 0;
  if (out) *out = nullptr;
  const std::vector<t_object *> given = boxesOf(count, boxes);
  BoxGroup *target = nullptr;
  long touched = 0;
  for (BoxGroup *g : groupsOf(patcher))
    for (t_object *b : given)
      if (contains(g->peer->boxes, b)) {
        target = g;
        // Counts groups, not boxes: two given boxes from the same group count once.
        ++touched;
        break;
      }
  // The given boxes must point to exactly one group. This also ensures that no box added below
  // belongs to another group of this patcher.
  if (touched != 1) return -1;
  std::vector<t_object *> added;
  for (t_object *b : given)
    if (!contains(target->peer->boxes, b) && jbox_get_patcher(b) == patcher) {
      addBox(target, b);
      added.push_back(b);
    }
  if (added.empty()) return -1;
  // Reports just the new members, not the whole group.
  handOut(added, outcount, out);
  if (view) jboxgroup_show(&target->ob, view);
  return 0;
}

t_zel_err patcherview_appendtogroup_withboxes(t_object *view, long count, t_atom *boxes, long *outcount,
                                              t_atom **out) {
  return jboxgroup_appendboxes(patcherOfView(view), view, count, boxes, outcount, out);
}

// Closes the gaps that removals leave: indexes 1, 3, 4 become 1, 2, 3. The frames are repainted as
// well.
void jboxgroup_renumber(t_object *patcher) {
  long i = 0;
  for (BoxGroup *g : groupsOf(patcher)) {
    g->index = ++i;
    for (Frame &f : g->peer->frames)
      if (g_hooks && f.frame) g_hooks->repaint(f.frame);
  }
}

// Calls fn for every given box with each group, last group first, whether or not the box is a
// member. A nonzero result ends the work on that group and goes on with the next, so a callback
// that deletes the group must return nonzero.
void patcherview_iterategroupsforboxes(t_object *view, t_jboxgroup_iterfn fn, void *data, long count,
                                       t_atom *boxes) {
  if (!fn) return;
  const std::vector<t_object *> given = boxesOf(count, boxes);
  std::vector<BoxGroup *> groups = groupsOf(patcherOfView(view));
  for (auto it = groups.rbegin(); it != groups.rend(); ++it)
    for (t_object *b : given)
      if (fn(&(*it)->ob, b, view, data)) break;
}

// Saves only the groups that lie wholly within the given boxes. With A and B given, a group of A,
// B is written and one of A, B, C is not.
t_zel_err jboxgroup_groupstodictionary(t_object *patcher, t_dictionary *d, long count, t_atom *boxes) {
  const std::vector<t_object *> given = boxesOf(count, boxes);
  std::vector<BoxGroup *> kept;
  for (BoxGroup *g : groupsOf(patcher)) {
    const auto &m = g->peer->boxes;
    if (!m.empty() && std::all_of(m.begin(), m.end(), [&](t_object *b) { return contains(given, b); }))
      kept.push_back(g);
  }
  return writeGroups(d, kept);
}

t_zel_err patcherview_appendgroupstodictionary(t_object *view, t_dictionary *d, long count, t_atom *boxes) {
  return jboxgroup_groupstodictionary(patcherOfView(view), d, count, boxes);
}

t_zel_err jboxgroup_appendtodictionary(t_object *patcher, t_dictionary *d) {
  return writeGroups(d, groupsOf(patcher));
}

t_zel_err jboxgroup_restorefromdictionary(t_object *patcher, t_dictionary *d) {
  if (!patcher || !d) return -1;
  t_atom *entries = nullptr;
  long n = 0;
  if (dictionary_getatoms(d, ps_boxgroups, &n, &entries) != KERR_NONE) return 0;
  // The entries may be replaced while groups are made; read them first.
  std::vector<t_atom> copy(entries, entries + n);
  for (const t_atom &e : copy) restoreEntry(patcher, e);
  return 0;
}

// ---- the groups in views ----

t_zel_err jboxgroup_attach_patcherview(t_object *view) {
  t_object *patcher = patcherOfView(view);
  if (!patcher) return -1;
  for (BoxGroup *g : groupsOf(patcher)) {
    attachView(g, view);
    jboxgroup_show(&g->ob, view);
  }
  return 0;
}

// Brings the frame in line with the members, making it on first need. When the members span no
// area, it returns -1 and leaves an existing frame as it was.
t_zel_err jboxgroup_updaterect(t_object *group, t_object *view) {
  BoxGroup *g = asGroup(group);
  if (!g || !view || !spanIn(g, view)) return -1;
  std::vector<t_atom> atoms(g->peer->boxes.size());
  for (size_t i = 0; i < atoms.size(); ++i) atom_setobj(&atoms[i], g->peer->boxes[i]);
  if (Frame *f = frameFor(g, view)) {
    if (g_hooks) g_hooks->update(f->frame, (long)atoms.size(), atoms.data());
    return 0;
  }
  void *frame = g_hooks ? g_hooks->make(group, view) : nullptr;
  if (!frame) return -1;
  g->peer->frames.push_back(Frame{view, frame});
  g_hooks->update(frame, (long)atoms.size(), atoms.data());
  return 0;
}

t_zel_err jboxgroup_show(t_object *group, t_object *view) {
  BoxGroup *g = asGroup(group);
  if (!g || !view) return -1;
  // The result is ignored on purpose: a frame made earlier can still be shown when the update
  // fails.
  jboxgroup_updaterect(group, view);
  Frame *f = frameFor(g, view);
  // In a locked view the frame is kept up to date but not shown, and this still counts as success.
  if (!f || object_attr_getlong(view, ps_locked)) return 0;
  if (g_hooks) g_hooks->show(f->frame);
  return 0;
}

long jboxgroup_intersects_selection(t_object *group, t_object *view) {
  BoxGroup *g = asGroup(group);
  if (!g || !view) return 0;
  long n = 0;
  // Starts as null so that the attribute call allocates the array, which is why it is freed below.
  t_atom *sel = nullptr;
  if (object_attr_getvalueof(view, ps_selectedboxes, &n, &sel) != KERR_NONE) return 0;
  long hit = 0;
  for (long i = 0; i < n && !hit; ++i)
    if (sel[i].a_type == atomtype_obj && contains(g->peer->boxes, static_cast<t_object *>(atom_getobj(&sel[i]))))
      hit = 1;
  sysmem_freeptr(sel);
  return hit;
}

// Group indexes start at 1, so 0 stands for something that is not a group.
long jboxgroup_getindex(t_object *group) {
  BoxGroup *g = asGroup(group);
  return g ? g->index : 0;
}

t_zel_err jboxgroup_groups_forpatcher(t_object *patcher, long *count, t_atom **atoms) {
  std::vector<t_object *> objects;
  for (BoxGroup *g : groupsOf(patcher)) objects.push_back(&g->ob);
  handOut(objects, count, atoms);
  return objects.empty() ? -1 : 0;
}

// Keeps the pointer, not a copy, so the table must outlive its use here. Null turns the frame work
// off.
void jboxgroup_setframehooks(const t_jboxgroup_framehooks *hooks) { g_hooks = hooks; }

void *jboxgroup_frame_forview(t_object *group, t_object *view) {
  BoxGroup *g = asGroup(group);
  Frame *f = g ? frameFor(g, view) : nullptr;
  return f ? f->frame : nullptr;
}

// ---- the log of new groups ----

void jboxgroup_beginlognewgroups(void) {
  // A second begin keeps the log that is already running, so logs do not nest.
  if (g_log) return;
  g_log = linklist_new();
  // The log refers to groups it does not own; groupFree takes a group out when it dies.
  if (g_log) linklist_flags(g_log, ownflag_reference);
}

long jboxgroup_loggedgroupscount(void) { return g_log ? (long)linklist_getsize(g_log) : 0; }

void jboxgroup_endlognewgroups(void) {
  if (!g_log) return;
  // Frees the list and leaves the groups in it alive.
  linklist_chuck(g_log);
  g_log = nullptr;
}

t_zel_err jboxgroup_boxes_forloggedgroup(long index, long *count, t_atom **atoms) {
  // The index is 0-based, unlike a group's own. One out of range finds no group and gives -1.
  BoxGroup *g = g_log ? asGroup(static_cast<t_object *>(linklist_getindex(g_log, index))) : nullptr;
  if (!g || !count || !atoms) return -1;
  handOut(g->peer->boxes, count, atoms);
  // A logged group may have lost its boxes since, in which case handOut has set the count to 0.
  return *count > 0 ? 0 : -1;
}

}  // extern "C"
