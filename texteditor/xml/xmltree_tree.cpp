// Child lists: append, insert, replace, remove, remove all and sort, with
// the links they keep (firstchild and lastchild are the list's ends, each
// child's siblings its neighbours in the list, its parentnode the list's
// owner), the walks in pre-order and the freeing of subtrees. Walks and
// frees keep their own stack, so a tree may be as deep as memory allows.
// A node going into a list leaves the one it was in first; a node is never
// put below itself.

#include "texteditor/xml/xmltree_internal.h"
#include "zel/host/symbols.h"
#include "zel/host/lockhold.h"
#include "zel/host/method.h"
#include "zel/zel.h"

namespace zel::xml {
namespace {

using zel::sys::MutexHold;

// Keeps two views of a node's children in step: the childnodes list, used for positions, and the
// sibling links, which the walks follow. A move first refuses cycles through isSelfOrAncestor,
// then detaches the node with takeOut, then takes the document's lock and updates list and links
// together. Removal detaches under the lock and frees after releasing it, through freeAll, whose
// pending vector replaces recursion. Attributes sit in a list of their own and find their element
// through their record.
t_systhread_mutex lockOf(const t_xmltree_node *x) {
  t_xmltree_document *d = lockOwner(x);
  return d ? d->lock : nullptr;
}

// An attribute without a parentnode is still below its element, so the way up from it, or from a
// node under it, goes through the record.
t_xmltree_node *up(const t_xmltree_node *x) {
  if (x->parentnode) return x->parentnode;
  if (isAttribute(x)) return recordOf((t_xmltree_attribute *)x)->element;
  return nullptr;
}

t_xmltree_node *at(t_linklist *list, long index) {
  return index < 0 ? nullptr : static_cast<t_xmltree_node *>(linklist_getindex(list, index));
}

void collect(t_xmltree_node *v, std::vector<t_xmltree_node *> *out) { out->push_back(v); }

void clearLinks(t_xmltree_node *x) { x->parentnode = x->previoussibling = x->nextsibling = nullptr; }

// Links a child just put at index to its neighbours and its parent.
void linkInserted(t_xmltree_node *x, t_xmltree_node *child, long index) {
  t_xmltree_node *prev = at(x->childnodes, index - 1);
  t_xmltree_node *next = at(x->childnodes, index + 1);
  child->previoussibling = prev;
  child->nextsibling = next;
  if (prev) prev->nextsibling = child;
  if (next) next->previoussibling = child;
  child->parentnode = x;
  child->ownerdocument = x->ownerdocument ? x->ownerdocument : x;
  x->firstchild = at(x->childnodes, 0);
  if (!next) x->lastchild = child;
}

// Takes the child at index out of x's list and joins its neighbours.
void unlinkAt(t_xmltree_node *x, t_xmltree_node *child, long index) {
  // The child leaves the list but is not freed: takeOut's callers link it elsewhere, while
  // replacing and removing free it later.
  linklist_chuckindex(x->childnodes, index);
  t_xmltree_node *prev = child->previoussibling, *next = child->nextsibling;
  if (prev) prev->nextsibling = next;
  if (next) next->previoussibling = prev;
  if (x->firstchild == child) x->firstchild = next;
  if (x->lastchild == child) x->lastchild = prev;
  clearLinks(child);
}

bool ensureChildList(t_xmltree_node *x) {
  if (!x->childnodes) x->childnodes = linklist_new();
  return x->childnodes != nullptr;
}

// Empties a list into the nodes it held, then frees it.
void drain(t_linklist *&list, std::vector<t_xmltree_node *> *out) {
  if (!list) return;
  // The nodes are copied out first because linklist_chuck ends the list without freeing its
  // members. The parameter is a reference, so the owner's field becomes null too.
  std::vector<t_xmltree_node *> values = valuesOf(list);
  linklist_chuck(list);
  list = nullptr;
  for (t_xmltree_node *v : values) {
    clearLinks(v);
    if (isAttribute(v)) recordOf((t_xmltree_attribute *)v)->element = nullptr;
    out->push_back(v);
  }
}

// Frees nodes whose lists are drained first, so no destructor meets a
// subtree of its own.
void freeAll(std::vector<t_xmltree_node *> &pending) {
  while (!pending.empty()) {
    t_xmltree_node *n = pending.back();
    pending.pop_back();
    // Children and attributes move into pending before n is freed, so a chain of 100,000 nodes
    // costs loop passes, not call depth.
    drain(n->childnodes, &pending);
    drain(n->attributes, &pending);
    n->firstchild = n->lastchild = nullptr;
    freeobject(&n->ob);
  }
}

void relinkAll(t_xmltree_node *x) {
  std::vector<t_xmltree_node *> children = valuesOf(x->childnodes);
  for (size_t i = 0; i < children.size(); ++i) {
    children[i]->previoussibling = i ? children[i - 1] : nullptr;
    children[i]->nextsibling = i + 1 < children.size() ? children[i + 1] : nullptr;
  }
  x->firstchild = children.empty() ? nullptr : children.front();
  x->lastchild = children.empty() ? nullptr : children.back();
}

}  // namespace

t_xmltree_document *lockOwner(const t_xmltree_node *x) {
  t_xmltree_node *owner = x ? x->ownerdocument : nullptr;
  return isDocument(owner) ? reinterpret_cast<t_xmltree_document *>(owner) : nullptr;
}

bool isSelfOrAncestor(const t_xmltree_node *node, const t_xmltree_node *x) {
  if (node == x) return true;
  // Nothing lies below a node without children and attributes: appending a
  // fresh node, as a parse does, never walks the whole depth.
  if (!node->firstchild && !(node->attributes && linklist_getsize(node->attributes) > 0)) return false;
  // With A holding B and B holding C, appending A to C walks C, B, A and finds A, so the call is
  // refused before a cycle can form.
  for (const t_xmltree_node *p = x; p; p = up(p))
    if (p == node) return true;
  return false;
}

// Returns a copy, so a caller may change or free the list while going through the values; a null
// list gives none.
std::vector<t_xmltree_node *> valuesOf(t_linklist *list) {
  std::vector<t_xmltree_node *> out;
  if (list) linklist_funall(list, asMethod(collect), &out);
  return out;
}

void takeOut(t_xmltree_node *x) {
  if (isAttribute(x)) {
    AttributeRecord *a = recordOf((t_xmltree_attribute *)x);
    if (a->element) {
      t_linklist *list = a->element->attributes;
      linklist_chuckindex(list, long(linklist_objptr2index(list, x)));
      a->element = nullptr;
    }
  }
  t_xmltree_node *parent = x->parentnode;
  if (!parent) return;
  // Released on return, so a move does not hold the old parent's lock while taking the new
  // parent's.
  MutexHold hold(lockOf(parent));
  const long index = long(linklist_objptr2index(parent->childnodes, x));
  if (index >= 0)
    unlinkAt(parent, x, index);
  else
    clearLinks(x);
}

void freeSubtree(t_xmltree_node *x) {
  std::vector<t_xmltree_node *> pending;
  drain(x->childnodes, &pending);
  drain(x->attributes, &pending);
  x->firstchild = x->lastchild = nullptr;
  freeAll(pending);
}

void freeChildren(t_xmltree_node *x) {
  std::vector<t_xmltree_node *> pending;
  {
    MutexHold hold(lockOf(x));
    drain(x->childnodes, &pending);
    x->firstchild = x->lastchild = nullptr;
  }
  freeAll(pending);
}

std::vector<t_xmltree_node *> preorder(t_xmltree_node *x) {
  std::vector<t_xmltree_node *> out, stack{x};
  while (!stack.empty()) {
    t_xmltree_node *n = stack.back();
    stack.pop_back();
    out.push_back(n);
    // Pushed last to first, so the first child is popped next: a root with A (holding A1) and B
    // gives root, A, A1, B.
    for (t_xmltree_node *c = n->lastchild; c; c = c->previoussibling) stack.push_back(c);
  }
  return out;
}

t_zel_err appendAttribute(t_xmltree_node *x, t_xmltree_attribute *a) {
  if (!x->attributes && !(x->attributes = linklist_new())) return -1;
  linklist_append(x->attributes, a);
  // A record names one element, so an attribute listed elsewhere has to go through takeOut before
  // it comes here.
  recordOf(a)->element = x;
  return 0;
}

}  // namespace zel::xml

using namespace zel::xml;
using zel::sys::MutexHold;

namespace {

// Compares symbols by pointer and counts x itself. No match gives null, not an empty list, and a
// list that is returned refers to the tree's own nodes, not to copies.
t_linklist *byTagName(t_xmltree_node *x, t_symbol *tagname) {
  if (!x) return nullptr;
  t_linklist *found = nullptr;
  for (t_xmltree_node *n : preorder(x)) {
    if (n->nodename != tagname) continue;
    if (!found && !(found = linklist_new())) return nullptr;
    linklist_append(found, n);
  }
  return found;
}

}  // namespace

extern "C" {

t_zel_err xmltree_node_appendchild(t_xmltree_node *x, t_xmltree_node *child) {
  if (!x || !child || isSelfOrAncestor(child, x)) return -1;
  // Detaching comes before lastchild is read: appending A to its own parent, whose list is A, B,
  // first leaves B alone and then links A after it.
  takeOut(child);
  MutexHold hold(lockOf(x));
  if (!ensureChildList(x)) return -1;
  linklist_append(x->childnodes, child);
  child->previoussibling = x->lastchild;
  if (x->lastchild) x->lastchild->nextsibling = child;
  child->nextsibling = nullptr;
  child->parentnode = x;
  child->ownerdocument = x->ownerdocument ? x->ownerdocument : x;
  x->firstchild = at(x->childnodes, 0);
  x->lastchild = child;
  return 0;
}

t_zel_err xmltree_node_insertbefore(t_xmltree_node *x, t_xmltree_node *newchild, t_xmltree_node *refchild) {
  if (!x || !newchild || isSelfOrAncestor(newchild, x)) return -1;
  // Without this, takeOut would remove the reference itself, the lookup would fail and the child
  // would land at the front.
  if (newchild == refchild) return 0;
  takeOut(newchild);
  MutexHold hold(lockOf(x));
  if (!ensureChildList(x)) return -1;
  // Looked up after takeOut, which can shift positions: moving A before C in A, B, C finds C at 1,
  // not 2. A refchild that is null or not in the list means the front.
  long index = refchild ? long(linklist_objptr2index(x->childnodes, refchild)) : 0;
  if (index < 0) index = 0;
  linklist_insertindex(x->childnodes, newchild, index);
  linkInserted(x, newchild, index);
  return 0;
}

t_zel_err xmltree_node_replacechild(t_xmltree_node *x, t_xmltree_node *newchild, t_xmltree_node *oldchild) {
  if (!x || !newchild || !oldchild || !x->childnodes || isSelfOrAncestor(newchild, x)) return -1;
  if (newchild == oldchild || linklist_objptr2index(x->childnodes, oldchild) < 0) return 0;
  // A newchild that was below oldchild leaves that subtree here, so it is not freed along with it.
  takeOut(newchild);
  {
    MutexHold hold(lockOf(x));
    // Looked up again because taking newchild out of the same list may have moved oldchild down by
    // one.
    const long index = long(linklist_objptr2index(x->childnodes, oldchild));
    if (index < 0) return 0;
    unlinkAt(x, oldchild, index);
    linklist_insertindex(x->childnodes, newchild, index);
    linkInserted(x, newchild, index);
  }
  std::vector<t_xmltree_node *> pending{oldchild};
  freeAll(pending);
  return 0;
}

// The child is freed with its subtree, so the caller's pointer is dead after a removal. A node
// that is not in x's list is left alone, and the result is 0 as well.
t_zel_err xmltree_node_removechild(t_xmltree_node *x, t_xmltree_node *child) {
  if (!x || !child || !x->childnodes) return -1;
  {
    MutexHold hold(lockOf(x));
    const long index = long(linklist_objptr2index(x->childnodes, child));
    if (index < 0) return 0;
    unlinkAt(x, child, index);
  }
  std::vector<t_xmltree_node *> pending{child};
  freeAll(pending);
  return 0;
}

t_zel_err xmltree_node_removeallchildren(t_xmltree_node *x) {
  if (x) freeChildren(x);
  return 0;
}

t_atom_long xmltree_node_haschildnodes(t_xmltree_node *x) {
  return x && x->childnodes && linklist_getsize(x->childnodes) > 0 ? 1 : 0;
}

t_xmltree_node *xmltree_node_clonenode(t_xmltree_node *) { return nullptr; }

t_zel_err xmltree_node_sortchildlist(t_xmltree_node *x, t_cmpfn cmp) {
  if (!x || !x->childnodes) return -1;
  linklist_sort(x->childnodes, cmp);
  // Sorting changes the list alone; without this the walks, which follow the links, would keep the
  // old order.
  relinkAll(x);
  return 0;
}

t_linklist *xmltree_document_getelementsbytagname(t_xmltree_document *x, t_symbol *tagname) {
  return byTagName(x ? &x->node : nullptr, tagname);
}

t_linklist *xmltree_element_getelementsbytagname(t_xmltree_node *x, t_symbol *tagname) {
  return byTagName(x, tagname);
}

}  // extern "C"
