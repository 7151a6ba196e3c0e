// The XML tree's functions that the program reaches by message or calls
// itself (the help overlay collects a document's text with
// xml_textslurp), beside the exported ones of zel/xmltree.h. Never included
// by plug-ins or by zel/zel.h.
#pragma once

#include "zel/xmltree.h"

extern "C" {

// Where xml_textslurp collects: the buffer, its capacity in bytes, the
// bytes collected so far.
struct t_xmltree_textslurp {
  char *buffer;
  t_atom_long capacity;
  t_atom_long length;
};

// "readbuffer": parses the text into the document after its nodes. 0, -1
// or -4 as xmltree_document_parse.
t_zel_err xmltree_document_read_frombuffer(t_xmltree_document *x, const char *text, long length);
// Opens the file and parses it into *holder, whose nodes it replaces. -1
// when the file cannot be opened (nothing posted).
t_zel_err xmltree_document_readfile(const char *name, short path, t_xmltree_document **holder);
// Runs expat over the text; filename (may be null) names it in errors. 0;
// -1 for malformed text (posted, the nodes made before the error stay); -4
// when the parser cannot be made.
t_zel_err xmltree_document_parse(t_xmltree_document *x, const char *text, long length, const char *filename);
void xmltree_document_xmlparse_xmldecl(t_xmltree_document *x, const char *version, const char *encoding,
                                       int standalone);
void xmltree_document_xmlparse_processinginstruction(t_xmltree_document *x, const char *target, const char *data);
// "createprocessinginstruction": the document's one instruction.
void xmltree_document_createprocessinginstruction(t_xmltree_document *x, t_symbol *target, t_symbol *data);
// "sortchildnodes": sorts the children, cmp(a, b) non-zero when a goes
// first, and relinks them. -1 without a child list.
t_zel_err xmltree_node_sortchildlist(t_xmltree_node *x, t_cmpfn cmp);

t_zel_err xmltree_document_do_write(t_xmltree_document *x, t_symbol *s, long argc, t_atom *argv, long flags);
// The declaration, the instruction and every top-level node, then the file
// is cut where the writing ended. -1 without a file or when a write fails
// (posted once).
t_zel_err xmltree_document_do_write_tofilehandle(t_xmltree_document *x, t_filehandle f, long flags);
void xml_tree_node_dowrite(t_xmltree_node *x, t_filehandle f, long depth, long mode);
// Writes the bytes through the owner document's converter; *length becomes
// the bytes written (0 when the conversion or the write failed).
void xmltree_node_encode_and_write(t_xmltree_node *x, t_filehandle f, long *length, const char *bytes);
void xmltree_node_print(t_xmltree_node *x, long depth);
// Appends a text node's text to the context (quotes become apostrophes,
// white-space runs one space).
void *xml_textslurp(t_xmltree_node *x, t_xmltree_textslurp *context);

}  // extern "C"
