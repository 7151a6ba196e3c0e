// An element's attributes: a list of attribute nodes looked up by name (the
// first match wins), their values set and read as atoms, one atom or
// arrays. Setting an existing attribute keeps its place; a new one goes
// last.

#include "texteditor/xml/xmltree_internal.h"
#include "zel/host/symbols.h"
#include "zel/host/method.h"
#include "zel/zel.h"

namespace zel::xml {
namespace {

// A null element, list or name gives null, so callers can test the result alone. found starts as
// null and stays so when nothing matches.
t_xmltree_attribute *find(t_xmltree_node *x, t_symbol *name) {
  if (!x || !x->attributes || !name) return nullptr;
  void *found = nullptr;
  linklist_findfirst(x->attributes, &found, reinterpret_cast<t_cmpfn>(xmltree_attr_symcompare), name);
  return static_cast<t_xmltree_attribute *>(found);
}

void removeNode(t_xmltree_node *x, t_xmltree_attribute *a) {
  // A node that is not in this list has a negative index and is left alone.
  const long index = long(linklist_objptr2index(x->attributes, a));
  if (index < 0) return;
  // Chucking unlinks the entry without freeing it, so the freeobject below is the one place where
  // the node is freed. The back pointer is cleared between the two, so the node no longer names an
  // element while it is destroyed.
  linklist_chuckindex(x->attributes, index);
  recordOf(a)->element = nullptr;
  freeobject(&a->node.ob);
}

// The attribute of that name, made (without a value) when missing.
t_xmltree_node *attributeFor(t_xmltree_node *x, t_symbol *name) {
  // An argument count of 0 makes the attribute with no value; the second lookup then fetches the
  // node just added. The caller's typed setter fills in the value.
  if (!find(x, name) && xmltree_element_setattribute(x, name, 0, nullptr) != 0) return nullptr;
  t_xmltree_attribute *a = find(x, name);
  return a ? &a->node : nullptr;
}

// Unlike attributeFor this never creates anything, so reading a missing attribute leaves the
// element unchanged.
t_xmltree_node *valueNode(t_xmltree_node *x, t_symbol *name) {
  t_xmltree_attribute *a = find(x, name);
  return a ? &a->node : nullptr;
}

}  // namespace
}  // namespace zel::xml

using namespace zel::xml;

extern "C" {

// Answers 1 for a match, which is what linklist_findfirst looks for; it is not an ordering
// comparison.
long xmltree_attr_symcompare(t_xmltree_attribute *x, t_symbol *name) {
  return x && name && x->node.nodename == name ? 1 : 0;
}

long xmltree_element_symcompare(t_xmltree_node *x, t_symbol *name) { return x && name && x->nodename == name ? 1 : 0; }

// When the attribute is missing, argc and argv are not written, so the caller must check the
// result before using them.
t_zel_err xmltree_element_getattribute(t_xmltree_node *x, t_symbol *name, long *argc, t_atom **argv) {
  t_xmltree_attribute *a = find(x, name);
  if (!a) return -1;
  return xmltree_node_getnodevalue(&a->node, nullptr, argc, argv);
}

t_zel_err xmltree_element_setattribute(t_xmltree_node *x, t_symbol *name, long argc, t_atom *argv) {
  if (!x || !name) return -1;
  // An existing attribute only gets a new value, so its node, its place in the list and pointers
  // to it remain valid.
  if (t_xmltree_attribute *a = find(x, name)) return xmltree_node_nodevalue(&a->node, nullptr, argc, argv);
  auto *a = reinterpret_cast<t_xmltree_attribute *>(newNode(ps_xmltree_attribute, x->ownerdocument));
  if (!a) return -1;
  a->node.nodename = name;
  const t_zel_err err = xmltree_node_nodevalue(&a->node, nullptr, argc, argv);
  // Until this succeeds nobody but this function holds the new node, hence the free on failure.
  // After it, an error from setting the value is still returned, but the attribute stays in the
  // list.
  if (appendAttribute(x, a) != 0) {
    freeobject(&a->node.ob);
    return -1;
  }
  return err;
}

t_zel_err xmltree_element_removeattribute(t_xmltree_node *x, t_symbol *name) {
  t_xmltree_attribute *a = find(x, name);
  if (!a) return -1;
  removeNode(x, a);
  return 0;
}

// The node still belongs to the element's list, so the caller must not free it.
t_xmltree_attribute *xmltree_element_getattributenode(t_xmltree_node *x, t_symbol *name) { return find(x, name); }

t_zel_err xmltree_element_setattributenode(t_xmltree_node *x, t_xmltree_attribute *attr) {
  // Refuses an attribute that lies at or above x, which would close a loop in the tree.
  if (!x || !attr || isSelfOrAncestor(&attr->node, x)) return -1;
  // An attribute already held by x keeps its place.
  if (recordOf(attr)->element == x) return 0;
  t_xmltree_attribute *old = find(x, attr->node.nodename);
  // Takes the node from the element that holds it now, since a node may be in only one list. The
  // namesake in x is then freed, and the new node goes last: with a and b present, setting another
  // node named a leaves the order b, a.
  takeOut(&attr->node);
  if (old && old != attr) removeNode(x, old);
  return appendAttribute(x, attr);
}

t_zel_err xmltree_element_removeattributenode(t_xmltree_node *x, t_xmltree_attribute *attr) {
  if (!x || !attr) return -1;
  if (t_xmltree_attribute *a = find(x, attr->node.nodename)) removeNode(x, a);
  return 0;
}

// A missing attribute reaches the node getter as null, and that getter decides the answer. The
// other typed getters work the same way.
t_symbol *xmltree_element_getattribute_sym(t_xmltree_node *x, t_symbol *name) {
  return xmltree_node_getnodevalue_sym(valueNode(x, name));
}
t_atom_long xmltree_element_getattribute_long(t_xmltree_node *x, t_symbol *name) {
  return xmltree_node_getnodevalue_long(valueNode(x, name));
}
float xmltree_element_getattribute_float(t_xmltree_node *x, t_symbol *name) {
  return xmltree_node_getnodevalue_float(valueNode(x, name));
}

// The typed setters create the attribute when it is missing, then set the value on its node.
t_zel_err xmltree_element_setattribute_sym(t_xmltree_node *x, t_symbol *name, t_symbol *value) {
  return xmltree_node_nodevalue_sym(attributeFor(x, name), value);
}
t_zel_err xmltree_element_setattribute_long(t_xmltree_node *x, t_symbol *name, t_atom_long value) {
  return xmltree_node_nodevalue_long(attributeFor(x, name), value);
}
t_zel_err xmltree_element_setattribute_float(t_xmltree_node *x, t_symbol *name, float value) {
  return xmltree_node_nodevalue_float(attributeFor(x, name), value);
}

long xmltree_element_getattribute_sym_array(t_xmltree_node *x, t_symbol *name, long count, t_symbol **values) {
  return xmltree_node_getnodevalue_sym_array(valueNode(x, name), count, values);
}
long xmltree_element_getattribute_long_array(t_xmltree_node *x, t_symbol *name, long count, t_atom_long *values) {
  return xmltree_node_getnodevalue_long_array(valueNode(x, name), count, values);
}
long xmltree_element_getattribute_float_array(t_xmltree_node *x, t_symbol *name, long count, float *values) {
  return xmltree_node_getnodevalue_float_array(valueNode(x, name), count, values);
}

// The values pointer is checked before attributeFor runs, so a call with null values does not
// leave an empty attribute behind. The long and float forms keep the same order.
t_zel_err xmltree_element_setattribute_sym_array(t_xmltree_node *x, t_symbol *name, long count, t_symbol **values) {
  return values ? xmltree_node_nodevalue_sym_array(attributeFor(x, name), count, values) : -1;
}
t_zel_err xmltree_element_setattribute_long_array(t_xmltree_node *x, t_symbol *name, long count,
                                                  t_atom_long *values) {
  return values ? xmltree_node_nodevalue_long_array(attributeFor(x, name), count, values) : -1;
}
t_zel_err xmltree_element_setattribute_float_array(t_xmltree_node *x, t_symbol *name, long count, float *values) {
  return values ? xmltree_node_nodevalue_float_array(attributeFor(x, name), count, values) : -1;
}

}  // extern "C"
