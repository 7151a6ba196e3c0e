// What the files of the XML tree share: the family's symbols, the hidden
// tail of an attribute record, and the helpers every walk and list change
// goes through. Invariant of every tree: a node is in at most one child or
// attribute list, and following parents (an attribute's element for an
// attribute) from any node ends at a node without one.
#pragma once

#include <string>
#include <vector>

#include "zel/host/xmltree.h"
#include "zel/xmltree.h"

namespace zel::xml {

// An attribute node also knows the element whose list holds it, so that
// putting it elsewhere takes it out first.
struct AttributeRecord {
  t_xmltree_attribute pub;
  t_xmltree_node *element;
};
inline AttributeRecord *recordOf(t_xmltree_attribute *a) { return reinterpret_cast<AttributeRecord *>(a); }

bool isAttribute(const t_xmltree_node *x);
bool isCharNode(const t_xmltree_node *x);
bool isDocument(const t_xmltree_node *x);
// The document whose lock guards x's child list; null when it has none.
t_xmltree_document *lockOwner(const t_xmltree_node *x);
// A new node of the class; null when it cannot be made.
t_xmltree_node *newNode(t_symbol *classname, t_xmltree_node *owner);

// Whether node is at or above x (through parents and attributes' elements).
bool isSelfOrAncestor(const t_xmltree_node *node, const t_xmltree_node *x);
// Takes x out of the child or attribute list that holds it, without
// freeing it.
void takeOut(t_xmltree_node *x);
// The values of a list in order.
std::vector<t_xmltree_node *> valuesOf(t_linklist *list);
// Empties and frees x's child and attribute lists and frees every node
// below x, without a call per level.
void freeSubtree(t_xmltree_node *x);
void freeChildren(t_xmltree_node *x);

// The nodes at and below x in pre-order.
std::vector<t_xmltree_node *> preorder(t_xmltree_node *x);
// Appends to x's attribute list (made on demand).
t_zel_err appendAttribute(t_xmltree_node *x, t_xmltree_attribute *a);

// The header flag and encoding a declaration (or "createheader") names.
void setDeclaredEncoding(t_xmltree_document *x, t_symbol *encoding);

// The node's value as text (atoms rendered), as getnodevalueasstring.
std::string valueText(t_xmltree_node *x);

// Sets the text data of a character node (length bytes of text).
void setData(t_xmltree_charnode *x, const char *text, size_t length);

}  // namespace zel::xml
