// A document's factory of unattached nodes, its declaration (header flag
// and encoding), its one processing instruction and its file name.

#include <cstring>

#include "texteditor/xml/xmltree_internal.h"
#include "zel/host/symbols.h"
#include "zel/zel.h"

namespace {

using namespace zel::xml;

// The cast holds because the three class names passed in all have t_xmltree_charnode records. Null
// text leaves the data null, whereas "" gives a one-byte block with length 0.
t_xmltree_charnode *charNode(t_xmltree_document *x, t_symbol *classname, const char *text) {
  if (!x) return nullptr;
  auto *n = reinterpret_cast<t_xmltree_charnode *>(newNode(classname, &x->node));
  if (n && text) setData(n, text, std::strlen(text));
  return n;
}

// Compares interned symbols, so the spelling must match exactly. A null symbol is not known.
bool knownEncoding(t_symbol *s) { return s == ps_utf_8 || s == ps_utf_16 || s == ps_iso_8859_1 || s == ps_us_ascii; }

}  // namespace

namespace zel::xml {

// An encoding outside the four known ones clears the header flag and falls back to UTF-8:
// "windows-1252" gives header 0 and ps_utf_8.
void setDeclaredEncoding(t_xmltree_document *x, t_symbol *encoding) {
  const bool known = knownEncoding(encoding);
  x->header = known ? 1 : 0;
  x->encoding = known ? encoding : ps_utf_8;
}

}  // namespace zel::xml

extern "C" {

// The element belongs to the document but has no parent until it is appended somewhere.
t_xmltree_node *xmltree_document_createelement(t_xmltree_document *x, t_symbol *tagname) {
  if (!x) return nullptr;
  t_xmltree_node *n = newNode(ps_xmltree_element, &x->node);
  if (n) n->nodename = tagname ? tagname : ps_;
  return n;
}

t_xmltree_text *xmltree_document_createtextnode(t_xmltree_document *x, const char *text) {
  return charNode(x, ps_xmltree_text, text);
}

t_xmltree_comment *xmltree_document_createcomment(t_xmltree_document *x, const char *text) {
  return charNode(x, ps_xmltree_comment, text);
}

t_xmltree_cdata *xmltree_document_createcdatasection(t_xmltree_document *x, const char *text) {
  return charNode(x, ps_xmltree_cdata, text);
}

t_xmltree_attribute *xmltree_document_createattribute(t_xmltree_document *x, t_symbol *name) {
  if (!x) return nullptr;
  auto *a = reinterpret_cast<t_xmltree_attribute *>(newNode(ps_xmltree_attribute, &x->node));
  if (a) a->node.nodename = name ? name : ps_;
  return a;
}

// A null encoding counts as unknown, so it turns the header off.
void xmltree_document_createheader(t_xmltree_document *x, t_symbol *encoding) {
  if (x) setDeclaredEncoding(x, encoding);
}

// There is room for one instruction, so a second call replaces the first.
void xmltree_document_createprocessinginstruction(t_xmltree_document *x, t_symbol *target, t_symbol *data) {
  if (!x) return;
  x->pi = 1;
  x->pitarget = target ? target : ps_;
  x->pidata = data ? data : ps_;
}

// No atoms means clearing the name. The path field is left as it was.
t_symbol *xmltree_document_filename(t_xmltree_document *x, void *, long argc, t_atom *argv) {
  if (!x) return ps_;
  x->filename = argc > 0 && argv ? atom_getsym(argv) : ps_;
  return x->filename;
}

}  // extern "C"
