// The six XML node classes: their symbols, their registration with the node
// and character-data interfaces, and their constructors and destructors.
// A node's destructor frees its subtree without a call per level, so a
// document of any depth can be freed.

#include <cstddef>
#include <cstring>

#include "texteditor/xml/xmltree_internal.h"
#include "zel/host/method.h"
#include "zel/host/symbols.h"
#include "zel/zel.h"

namespace zel::xml {

// Node types are interned symbols, so comparing pointers is enough. A null node answers false here
// and in the two tests below, so callers need no check of their own.
bool isAttribute(const t_xmltree_node *x) { return x && x->nodetype == ps_attribute; }
bool isDocument(const t_xmltree_node *x) { return x && x->nodetype == ps_document; }
// The three types tested are the ones whose record is a t_xmltree_charnode. A true answer is what
// makes a cast from the plain node to that record valid.
bool isCharNode(const t_xmltree_node *x) {
  return x && (x->nodetype == ps_text || x->nodetype == ps_comment || x->nodetype == ps_cdata);
}

// The owner is set after object_new because the constructor runs xmltree_node_new, which clears
// ownerdocument. The node returned is in no list yet, so the caller must either attach it or free
// it.
t_xmltree_node *newNode(t_symbol *classname, t_xmltree_node *owner) {
  auto *x = static_cast<t_xmltree_node *>(object_new(ps_nobox, classname));
  if (x) x->ownerdocument = owner;
  return x;
}

namespace {

// One slot per class, filled by xmltree_init and read by the constructors: 0 document, 1 element,
// 2 attribute, 3 text, 4 comment, 5 CDATA. The numbers are repeated in both places and must be
// changed together.
t_class *g_classes[6] = {};

// Object links and the node type are kept by the tree operations: messages
// read them only.
constexpr long kReadOnly = attrflag_set_closed | attrflag_user_set_closed;

// Both accessors are null, so the attribute is served straight from the field at the offset.
// Offsets taken in t_xmltree_node hold for the larger records too, because each of them begins
// with the node.
void addOffset(t_class *c, const char *name, t_symbol *type, long flags, size_t offset) {
  class_addattr(c, attr_offset_new(name, type, flags, nullptr, nullptr, long(offset)));
}

// These methods take C pointers and numbers directly. "read" and "write" are registered separately
// because they take an atom list.
void addMethod(t_class *c, method m, const char *name) { class_addmethod(c, m, name, atomtype_cant, 0); }

// Every constructor here has the symbol, count and atoms signature that atomtype_gimme calls for.
// The size must be that of the full record the constructor fills, not just of its node part.
t_class *makeClass(t_symbol *name, method ctor, method dtor, size_t size) {
  return class_new(name->s_name, ctor, dtor, long(size), nullptr, atomtype_gimme, 0);
}

// The class is kept in its slot as well as registered by name: constructors allocate from the
// slot, while newNode goes through the name.
t_zel_err registerClass(int slot, t_class *c) {
  g_classes[slot] = c;
  return class_register(ps_nobox, c);
}

// The "filename" setter answers an error code, as attribute setters do.
t_zel_err setFilename(t_xmltree_document *x, void *attr, long argc, t_atom *argv) {
  xmltree_document_filename(x, attr, argc, argv);
  return 0;
}

// Sets the fields after the node and expects xmltree_node_new to have run already. Converter and
// lock start as null, which is how xmltree_document_free tells that there is nothing to release.
void initDocument(t_xmltree_document *x) {
  x->filename = ps_;
  x->path = 0;
  x->currentnode = &x->node;
  x->depth = 0;
  x->header = 0;
  x->encoding = ps_utf_8;
  x->pi = 0;
  x->pitarget = ps_;
  x->pidata = ps_;
  x->converter = nullptr;
  x->lock = nullptr;
}

t_class *documentClass() {
  t_class *c = makeClass(ps_xmltree_document, asMethod(xmltree_document_new), asMethod(xmltree_document_free),
                         sizeof(t_xmltree_document));
  xmltree_node_addinterface(c);
  class_addmethod(c, asMethod(xmltree_document_read), "read", atomtype_gimme, 0);
  class_addmethod(c, asMethod(xmltree_document_write), "write", atomtype_gimme, 0);
  addMethod(c, asMethod(xmltree_document_createelement), "createelement");
  addMethod(c, asMethod(xmltree_document_createtextnode), "createtextnode");
  addMethod(c, asMethod(xmltree_document_createcomment), "createcomment");
  addMethod(c, asMethod(xmltree_document_createcdatasection), "createcdatasection");
  addMethod(c, asMethod(xmltree_document_createheader), "createheader");
  addMethod(c, asMethod(xmltree_document_createprocessinginstruction), "createprocessinginstruction");
  addMethod(c, asMethod(xmltree_document_createattribute), "createattribute");
  addMethod(c, asMethod(xmltree_document_getelementsbytagname), "getelementsbytagname");
  class_addmethod(c, asMethod(xmltree_document_print), "print", 0);
  addMethod(c, asMethod(xmltree_document_read_frombuffer), "readbuffer");
  // Reads come from the field itself, while writes pass through setFilename, so that an empty atom
  // list clears the name instead of being read as a symbol.
  class_addattr(c, attr_offset_new("filename", ps_symbol, 0, nullptr, asMethod(setFilename),
                                   offsetof(t_xmltree_document, filename)));
  return c;
}

t_class *elementClass() {
  t_class *c = makeClass(ps_xmltree_element, asMethod(xmltree_element_new), asMethod(xmltree_element_free),
                         sizeof(t_xmltree_node));
  xmltree_node_addinterface(c);
  addMethod(c, asMethod(xmltree_element_getattribute), "getattribute");
  addMethod(c, asMethod(xmltree_element_setattribute), "setattribute");
  addMethod(c, asMethod(xmltree_element_removeattribute), "removeattribute");
  addMethod(c, asMethod(xmltree_element_getattributenode), "getattributenode");
  addMethod(c, asMethod(xmltree_element_setattributenode), "setattributenode");
  addMethod(c, asMethod(xmltree_element_removeattributenode), "removeattributenode");
  addMethod(c, asMethod(xmltree_element_getelementsbytagname), "getelementsbytagname");
  // "tagname" and "nodename" share one field, so setting either changes both. The same holds for
  // "name" on attributes.
  addOffset(c, "tagname", ps_symbol, 0, offsetof(t_xmltree_node, nodename));
  return c;
}

// The instance size is that of AttributeRecord, not of the public t_xmltree_attribute. The
// constructor writes the element pointer behind the public part, which would land outside the
// allocation if the smaller size were given.
t_class *attributeClass() {
  t_class *c = makeClass(ps_xmltree_attribute, asMethod(xmltree_attribute_new), asMethod(xmltree_attribute_free),
                         sizeof(AttributeRecord));
  xmltree_node_addinterface(c);
  addOffset(c, "name", ps_symbol, 0, offsetof(t_xmltree_node, nodename));
  addOffset(c, "specified", ps_long, 0, offsetof(t_xmltree_attribute, specified));
  return c;
}

// The node interface comes in through xmltree_charnode_addinterface, so it is not added again
// here. A null split leaves the class without a "splittext" message, as for comments.
t_class *charClass(t_symbol *name, method ctor, method dtor, method split) {
  t_class *c = makeClass(name, ctor, dtor, sizeof(t_xmltree_charnode));
  xmltree_charnode_addinterface(c);
  if (split) addMethod(c, split, "splittext");
  return c;
}

}  // namespace
}  // namespace zel::xml

using namespace zel::xml;
using zel::asMethod;

extern "C" {

t_zel_err xmltree_init(void) {
  // A static local is initialised once, even when several threads arrive together. Later calls
  // return the stored result and register nothing again.
  static const t_zel_err result = [] {
    registerClass(0, documentClass());
    registerClass(1, elementClass());
    registerClass(2, attributeClass());
    registerClass(3, charClass(ps_xmltree_text, asMethod(xmltree_text_new), asMethod(xmltree_text_free),
                               asMethod(xmltree_text_splittext)));
    registerClass(
        4, charClass(ps_xmltree_comment, asMethod(xmltree_comment_new), asMethod(xmltree_comment_free), nullptr));
    return registerClass(5, charClass(ps_xmltree_cdata, asMethod(xmltree_cdata_new), asMethod(xmltree_cdata_free),
                                      asMethod(xmltree_cdata_splittext)));
  }();
  return result;
}

// Adds the messages and attributes common to all six classes. Each class is given them while it is
// being built, before registerClass sees it.
void xmltree_node_addinterface(t_class *c) {
  if (!c) return;
  // The value can be held in more than one form, so it goes through a getter and a setter instead
  // of a field offset. The same two functions also serve "getnodevalueasatoms" and
  // "setnodevalueasatoms" below.
  class_addattr(c, attribute_new("nodevalue", ps_atom, 0, asMethod(xmltree_node_getnodevalue),
                                 asMethod(xmltree_node_nodevalue)));
  addOffset(c, "nodename", ps_symbol, 0, offsetof(t_xmltree_node, nodename));
  addOffset(c, "nodetype", ps_symbol, kReadOnly, offsetof(t_xmltree_node, nodetype));
  const std::pair<const char *, size_t> links[] = {
      {"parentnode", offsetof(t_xmltree_node, parentnode)},
      {"childnodes", offsetof(t_xmltree_node, childnodes)},
      {"firstchild", offsetof(t_xmltree_node, firstchild)},
      {"lastchild", offsetof(t_xmltree_node, lastchild)},
      {"previoussibling", offsetof(t_xmltree_node, previoussibling)},
      {"nextsibling", offsetof(t_xmltree_node, nextsibling)},
      {"attributes", offsetof(t_xmltree_node, attributes)},
      {"ownerdocument", offsetof(t_xmltree_node, ownerdocument)},
  };
  // All links are read-only from outside: a link written by a message would break the agreement
  // between parent, siblings and child list that the tree operations maintain.
  for (const auto &[name, offset] : links) addOffset(c, name, ps_object, kReadOnly, offset);
  addMethod(c, asMethod(xmltree_node_insertbefore), "insertbefore");
  addMethod(c, asMethod(xmltree_node_replacechild), "replacechild");
  addMethod(c, asMethod(xmltree_node_removechild), "removechild");
  addMethod(c, asMethod(xmltree_node_appendchild), "appendchild");
  addMethod(c, asMethod(xmltree_node_haschildnodes), "haschildnodes");
  addMethod(c, asMethod(xmltree_node_clonenode), "clonenode");
  addMethod(c, asMethod(xmltree_node_removeallchildren), "removeallchildren");
  addMethod(c, asMethod(xmltree_node_setnodevalasstring), "setnodevalueasstring");
  addMethod(c, asMethod(xmltree_node_getnodevalasstring), "getnodevalueasstring");
  addMethod(c, asMethod(xmltree_node_nodevalue), "setnodevalueasatoms");
  addMethod(c, asMethod(xmltree_node_getnodevalue), "getnodevalueasatoms");
  addMethod(c, asMethod(xmltree_node_sortchildlist), "sortchildnodes");
}

void xmltree_charnode_addinterface(t_class *c) {
  if (!c) return;
  xmltree_node_addinterface(c);
  // The length is read-only because it must match the data block; the edit methods below change
  // the two together.
  addOffset(c, "length", ps_long, kReadOnly, offsetof(t_xmltree_charnode, length));
  addMethod(c, asMethod(xmltree_charnode_substringdata), "substringdata");
  addMethod(c, asMethod(xmltree_charnode_appenddata), "appenddata");
  addMethod(c, asMethod(xmltree_charnode_insertdata), "insertdata");
  addMethod(c, asMethod(xmltree_charnode_deletedata), "deletedata");
  addMethod(c, asMethod(xmltree_charnode_replacedata), "replacedata");
}

// Overwrites every pointer without freeing anything, so it may be used only on a fresh record or
// on one whose contents have just been released. A null type becomes the empty symbol.
t_zel_err xmltree_node_new(t_xmltree_node *x, t_symbol *type) {
  if (!x) return -1;
  x->nodename = ps_;
  x->nodevaluecount = 0;
  x->nodevalue = nullptr;
  x->nodevaluestring = nullptr;
  x->nodetype = type ? type : ps_;
  x->parentnode = x->firstchild = x->lastchild = nullptr;
  x->previoussibling = x->nextsibling = x->ownerdocument = nullptr;
  x->childnodes = x->attributes = nullptr;
  x->valueform = XMLTREE_VALUE_NONE;
  return 0;
}

// Releases what the node holds, not the object record itself. The subtree goes first, then the two
// value blocks, and the closing reset nulls all pointers so that a second call finds nothing left
// to free.
t_zel_err xmltree_node_free(t_xmltree_node *x) {
  if (!x) return -1;
  freeSubtree(x);
  sysmem_freeptr(x->nodevalue);
  sysmem_freeptr(x->nodevaluestring);
  return xmltree_node_new(x, nullptr);
}

// The node name is set after xmltree_node_new, which would otherwise blank it. Name and type are
// therefore the same symbol for text, comment and CDATA nodes. Data stays null until the first
// text is set, so null data with length 0 is a normal state.
t_zel_err xmltree_charnode_new(t_xmltree_charnode *x, t_symbol *type) {
  if (!x) return -1;
  xmltree_node_new(&x->node, type);
  x->node.nodename = type ? type : ps_;
  x->length = 0;
  x->data = nullptr;
  return 0;
}

// Frees the character data and then the node part. Pointer and length are reset together, so the
// record never shows a length without data behind it.
void *xmltree_charnode_free(t_xmltree_charnode *x) {
  if (!x) return nullptr;
  sysmem_freeptr(x->data);
  x->data = nullptr;
  x->length = 0;
  xmltree_node_free(&x->node);
  return nullptr;
}

t_xmltree_document *xmltree_document_new(t_symbol *, long, t_atom *) {
  auto *x = static_cast<t_xmltree_document *>(object_alloc(g_classes[0]));
  if (!x) return nullptr;
  xmltree_node_new(&x->node, ps_document);
  // A document is its own owner. This has to follow xmltree_node_new, which clears the field.
  x->node.ownerdocument = &x->node;
  initDocument(x);
  // The lock is made last, once all other fields hold valid values, so the record can be handed to
  // freeobject if this fails. It is recursive, so a thread already holding it may take it again.
  if (systhread_mutex_new(&x->lock, SYSTHREAD_MUTEX_RECURSIVE) != 0) {
    freeobject(&x->node.ob);
    return nullptr;
  }
  return x;
}

t_xmltree_node *xmltree_element_new(t_symbol *, long, t_atom *) {
  auto *x = static_cast<t_xmltree_node *>(object_alloc(g_classes[1]));
  if (x) xmltree_node_new(x, ps_element);
  return x;
}

// Allocates the whole AttributeRecord but returns its public part. That part is the first member,
// so both have the same address and recordOf can cast back. The element stays null until the
// attribute is put in a list, and "specified" stays 0 unless the parser sets it.
t_xmltree_attribute *xmltree_attribute_new(t_symbol *, long, t_atom *) {
  auto *x = static_cast<AttributeRecord *>(object_alloc(g_classes[2]));
  if (!x) return nullptr;
  xmltree_node_new(&x->pub.node, ps_attribute);
  x->pub.specified = 0;
  x->element = nullptr;
  return &x->pub;
}

t_xmltree_text *xmltree_text_new(t_symbol *, long, t_atom *) {
  auto *x = static_cast<t_xmltree_charnode *>(object_alloc(g_classes[3]));
  if (x) xmltree_charnode_new(x, ps_text);
  return x;
}

t_xmltree_comment *xmltree_comment_new(t_symbol *, long, t_atom *) {
  auto *x = static_cast<t_xmltree_charnode *>(object_alloc(g_classes[4]));
  if (x) xmltree_charnode_new(x, ps_comment);
  return x;
}

t_xmltree_cdata *xmltree_cdata_new(t_symbol *, long, t_atom *) {
  auto *x = static_cast<t_xmltree_charnode *>(object_alloc(g_classes[5]));
  if (x) xmltree_charnode_new(x, ps_cdata);
  return x;
}

// The lock is freed last, so it still exists while the node's subtree is being taken down. The
// pointer is used without a null check, so x must be a real document.
void xmltree_document_free(t_xmltree_document *x) {
  if (x->converter) charset_converter_free(x->converter);
  x->converter = nullptr;
  xmltree_node_free(&x->node);
  if (x->lock) systhread_mutex_free(x->lock);
  x->lock = nullptr;
}

void xmltree_element_free(t_xmltree_node *x) { xmltree_node_free(x); }
void xmltree_attribute_free(t_xmltree_attribute *x) { xmltree_node_free(&x->node); }
void xmltree_text_free(t_xmltree_text *x) { xmltree_charnode_free(x); }
void xmltree_comment_free(t_xmltree_comment *x) { xmltree_charnode_free(x); }
void xmltree_cdata_free(t_xmltree_cdata *x) { xmltree_charnode_free(x); }

void *xmltree_text_splittext(t_xmltree_text *) { return nullptr; }
void *xmltree_cdata_splittext(t_xmltree_cdata *) { return nullptr; }

}  // extern "C"
