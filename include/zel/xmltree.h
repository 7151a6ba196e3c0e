/* XML documents as trees of kernel objects: the "nobox" classes
   xmltree_document, xmltree_element, xmltree_attribute, xmltree_text,
   xmltree_comment and xmltree_cdata, read from files and buffers with expat
   and written back as XML. A node owns its children and its attribute
   nodes; a node is in at most one list, so inserting a node that sits in
   another list takes it out of that one first. Error codes are 0 or -1.
   Append, insert, replace and remove take the owner document's recursive
   lock; everything else expects one thread at a time per tree. The records
   are frozen: plug-ins read their fields. */
#ifndef ZEL_XMLTREE_H
#define ZEL_XMLTREE_H

#include "zel/charset.h"
#include "zel/class.h"
#include "zel/linklist.h"
#include "zel/sysfile.h"
#include "zel/systhread.h"
#include "zel/zel_types.h"

ZEL_BEGIN_DECLS

/* Value forms of a node. */
enum { XMLTREE_VALUE_NONE = 0, XMLTREE_VALUE_ATOMS = 1, XMLTREE_VALUE_TEXT = 2 };

/* Atoms read from a text value, or set from an array, at most. */
#define XMLTREE_MAX_ATOMS 2048

/* The part every node begins with. */
typedef struct _xmltree_node {
  t_object ob;
  t_symbol *nodename; /* tag or attribute name; "text", "comment", "cdata"; empty for documents */
  t_atom_long nodevaluecount;
  t_atom *nodevalue;     /* value as atoms */
  char *nodevaluestring; /* value as text */
  t_symbol *nodetype;
  struct _xmltree_node *parentnode;
  t_linklist *childnodes; /* made on the first insertion */
  struct _xmltree_node *firstchild;
  struct _xmltree_node *lastchild;
  struct _xmltree_node *previoussibling;
  struct _xmltree_node *nextsibling;
  t_linklist *attributes; /* elements only, made on the first attribute */
  struct _xmltree_node *ownerdocument;
  char valueform; /* XMLTREE_VALUE_* */
} t_xmltree_node;

typedef struct _xmltree_attribute {
  t_xmltree_node node;
  t_atom_long specified; /* 1 when it came from a parsed document */
} t_xmltree_attribute;

typedef t_xmltree_node t_xmltree_element;

/* Text, comment and CDATA nodes: the data is apart from the node value. */
typedef struct _xmltree_charnode {
  t_xmltree_node node;
  t_atom_long length;
  char *data; /* UTF-8, zero-terminated, or null */
} t_xmltree_charnode;

typedef t_xmltree_charnode t_xmltree_text;
typedef t_xmltree_charnode t_xmltree_comment;
typedef t_xmltree_charnode t_xmltree_cdata;

typedef struct _xmltree_document {
  t_xmltree_node node;
  t_symbol *filename;
  short path;
  t_xmltree_node *currentnode; /* during a parse */
  t_atom_long depth;           /* during a parse */
  char header;                 /* write an XML declaration */
  t_symbol *encoding;          /* "utf-8", "utf-16", "iso-8859-1" or "us-ascii" */
  char pi;                     /* holds a processing instruction */
  t_symbol *pitarget;
  t_symbol *pidata;
  t_charset_converter *converter; /* only while a write runs */
  t_systhread_mutex lock;         /* recursive */
} t_xmltree_document;

/* ---- Set-up and class parts ---- */

/* Makes the family's symbols and registers the six classes (once); the
   result of the last registration. */
ZEL_API t_zel_err xmltree_init(void);
ZEL_API void xmltree_node_addinterface(t_class *c);
ZEL_API void xmltree_charnode_addinterface(t_class *c);
ZEL_API t_zel_err xmltree_node_new(t_xmltree_node *x, t_symbol *type);
ZEL_API t_zel_err xmltree_node_free(t_xmltree_node *x);
ZEL_API t_zel_err xmltree_charnode_new(t_xmltree_charnode *x, t_symbol *type);
ZEL_API void *xmltree_charnode_free(t_xmltree_charnode *x);
/* Constructors: the arguments are ignored; null when memory runs out. */
ZEL_API t_xmltree_document *xmltree_document_new(t_symbol *s, long argc, t_atom *argv);
ZEL_API t_xmltree_node *xmltree_element_new(t_symbol *s, long argc, t_atom *argv);
ZEL_API t_xmltree_attribute *xmltree_attribute_new(t_symbol *s, long argc, t_atom *argv);
ZEL_API t_xmltree_text *xmltree_text_new(t_symbol *s, long argc, t_atom *argv);
ZEL_API t_xmltree_comment *xmltree_comment_new(t_symbol *s, long argc, t_atom *argv);
ZEL_API t_xmltree_cdata *xmltree_cdata_new(t_symbol *s, long argc, t_atom *argv);
ZEL_API void xmltree_document_free(t_xmltree_document *x);
ZEL_API void xmltree_element_free(t_xmltree_node *x);
ZEL_API void xmltree_attribute_free(t_xmltree_attribute *x);
ZEL_API void xmltree_text_free(t_xmltree_text *x);
ZEL_API void xmltree_comment_free(t_xmltree_comment *x);
ZEL_API void xmltree_cdata_free(t_xmltree_cdata *x);

/* ---- Document factory and look-up: new nodes, owned by the caller until
   inserted, with the document as their owner ---- */

ZEL_API t_xmltree_node *xmltree_document_createelement(t_xmltree_document *x, t_symbol *tagname);
/* text may be null. */
ZEL_API t_xmltree_text *xmltree_document_createtextnode(t_xmltree_document *x, const char *text);
ZEL_API t_xmltree_comment *xmltree_document_createcomment(t_xmltree_document *x, const char *text);
ZEL_API t_xmltree_cdata *xmltree_document_createcdatasection(t_xmltree_document *x, const char *text);
ZEL_API t_xmltree_attribute *xmltree_document_createattribute(t_xmltree_document *x, t_symbol *name);
/* Sets the header flag for "utf-8", "utf-16", "iso-8859-1" or "us-ascii"
   (exact spelling); any other clears it and stores "utf-8". */
ZEL_API void xmltree_document_createheader(t_xmltree_document *x, t_symbol *encoding);
/* The nodes named tagname in pre-order, the node itself first; null when
   none. The tree keeps the nodes: free the list with linklist_chuck. */
ZEL_API t_linklist *xmltree_document_getelementsbytagname(t_xmltree_document *x, t_symbol *tagname);
/* Setter of "filename": the first atom as a symbol, or the empty symbol. */
ZEL_API t_symbol *xmltree_document_filename(t_xmltree_document *x, void *attr, long argc, t_atom *argv);

/* ---- Tree operations ---- */

/* -1 for a null child or one that is the parent or an ancestor of it. */
ZEL_API t_zel_err xmltree_node_appendchild(t_xmltree_node *x, t_xmltree_node *child);
/* A null or foreign reference inserts first. */
ZEL_API t_zel_err xmltree_node_insertbefore(t_xmltree_node *x, t_xmltree_node *newchild, t_xmltree_node *refchild);
/* Frees the old child; 0 and no change when it is not a child. */
ZEL_API t_zel_err xmltree_node_replacechild(t_xmltree_node *x, t_xmltree_node *newchild, t_xmltree_node *oldchild);
/* Frees the child; 0 and no change when it is not a child. */
ZEL_API t_zel_err xmltree_node_removechild(t_xmltree_node *x, t_xmltree_node *child);
ZEL_API t_zel_err xmltree_node_removeallchildren(t_xmltree_node *x);
ZEL_API t_atom_long xmltree_node_haschildnodes(t_xmltree_node *x);
/* Not supported: null. */
ZEL_API t_xmltree_node *xmltree_node_clonenode(t_xmltree_node *x);
/* Writes the subtree as XML at the indentation depth (tabs); a failed
   write is posted once. */
ZEL_API void xmltree_node_write(t_xmltree_node *x, t_filehandle f, long depth);

/* ---- Node values ---- */

/* A copy of the atoms; count 0 or null atoms clear the value. 0. */
ZEL_API t_zel_err xmltree_node_nodevalue(t_xmltree_node *x, void *attr, long argc, t_atom *argv);
/* The value as atoms (a text value is read word by word, at most
   XMLTREE_MAX_ATOMS atoms). With a non-zero *argc and an array, fills at
   most *argc atoms; else a new array the caller frees with sysmem_freeptr. */
ZEL_API t_zel_err xmltree_node_getnodevalue(t_xmltree_node *x, void *attr, long *argc, t_atom **argv);
ZEL_API t_zel_err xmltree_node_setnodevalasstring(t_xmltree_node *x, const char *text);
/* The value as text: with a buffer and a non-zero *size, cut to fit and
   *size the bytes given with the zero; else a new block the caller frees. */
ZEL_API t_zel_err xmltree_node_getnodevalasstring(t_xmltree_node *x, long *size, char **text);
ZEL_API t_zel_err xmltree_node_nodevalue_sym(t_xmltree_node *x, t_symbol *value);
ZEL_API t_zel_err xmltree_node_nodevalue_long(t_xmltree_node *x, t_atom_long value);
ZEL_API t_zel_err xmltree_node_nodevalue_float(t_xmltree_node *x, float value);
ZEL_API t_symbol *xmltree_node_getnodevalue_sym(t_xmltree_node *x);
ZEL_API t_atom_long xmltree_node_getnodevalue_long(t_xmltree_node *x);
ZEL_API float xmltree_node_getnodevalue_float(t_xmltree_node *x);
/* At most XMLTREE_MAX_ATOMS elements; count 0 clears the value. */
ZEL_API t_zel_err xmltree_node_nodevalue_sym_array(t_xmltree_node *x, long count, t_symbol **values);
ZEL_API t_zel_err xmltree_node_nodevalue_long_array(t_xmltree_node *x, long count, t_atom_long *values);
ZEL_API t_zel_err xmltree_node_nodevalue_float_array(t_xmltree_node *x, long count, float *values);
/* Fill at most count elements; the number of atoms in the value. */
ZEL_API long xmltree_node_getnodevalue_sym_array(t_xmltree_node *x, long count, t_symbol **values);
ZEL_API long xmltree_node_getnodevalue_long_array(t_xmltree_node *x, long count, t_atom_long *values);
ZEL_API long xmltree_node_getnodevalue_float_array(t_xmltree_node *x, long count, float *values);

/* ---- Character data (offsets and counts in bytes, clamped to the data) ---- */

ZEL_API t_zel_err xmltree_charnode_appenddata(t_xmltree_charnode *x, const char *text);
ZEL_API t_zel_err xmltree_charnode_insertdata(t_xmltree_charnode *x, long offset, const char *text);
ZEL_API t_zel_err xmltree_charnode_deletedata(t_xmltree_charnode *x, long offset, long count);
ZEL_API t_zel_err xmltree_charnode_replacedata(t_xmltree_charnode *x, long offset, long count, const char *text);
/* A new text the caller frees with sysmem_freeptr; null without data. */
ZEL_API char *xmltree_charnode_substringdata(t_xmltree_charnode *x, long offset, long count);
/* Not supported: null. */
ZEL_API void *xmltree_text_splittext(t_xmltree_text *x);
ZEL_API void *xmltree_cdata_splittext(t_xmltree_cdata *x);

/* ---- Elements ---- */

/* -1 when there is no attribute of that name. */
ZEL_API t_zel_err xmltree_element_getattribute(t_xmltree_node *x, t_symbol *name, long *argc, t_atom **argv);
ZEL_API t_zel_err xmltree_element_setattribute(t_xmltree_node *x, t_symbol *name, long argc, t_atom *argv);
ZEL_API t_zel_err xmltree_element_removeattribute(t_xmltree_node *x, t_symbol *name);
ZEL_API t_xmltree_attribute *xmltree_element_getattributenode(t_xmltree_node *x, t_symbol *name);
/* Replaces (and frees) another node of the same name; a node in another
   element's list leaves it. -1 for a null node or one that is the element
   or an ancestor of it. */
ZEL_API t_zel_err xmltree_element_setattributenode(t_xmltree_node *x, t_xmltree_attribute *attr);
ZEL_API t_zel_err xmltree_element_removeattributenode(t_xmltree_node *x, t_xmltree_attribute *attr);
ZEL_API t_linklist *xmltree_element_getelementsbytagname(t_xmltree_node *x, t_symbol *tagname);
ZEL_API t_symbol *xmltree_element_getattribute_sym(t_xmltree_node *x, t_symbol *name);
ZEL_API t_atom_long xmltree_element_getattribute_long(t_xmltree_node *x, t_symbol *name);
ZEL_API float xmltree_element_getattribute_float(t_xmltree_node *x, t_symbol *name);
ZEL_API t_zel_err xmltree_element_setattribute_sym(t_xmltree_node *x, t_symbol *name, t_symbol *value);
ZEL_API t_zel_err xmltree_element_setattribute_long(t_xmltree_node *x, t_symbol *name, t_atom_long value);
ZEL_API t_zel_err xmltree_element_setattribute_float(t_xmltree_node *x, t_symbol *name, float value);
ZEL_API long xmltree_element_getattribute_sym_array(t_xmltree_node *x, t_symbol *name, long count, t_symbol **values);
ZEL_API long xmltree_element_getattribute_long_array(t_xmltree_node *x, t_symbol *name, long count,
                                                     t_atom_long *values);
ZEL_API long xmltree_element_getattribute_float_array(t_xmltree_node *x, t_symbol *name, long count, float *values);
ZEL_API t_zel_err xmltree_element_setattribute_sym_array(t_xmltree_node *x, t_symbol *name, long count,
                                                         t_symbol **values);
ZEL_API t_zel_err xmltree_element_setattribute_long_array(t_xmltree_node *x, t_symbol *name, long count,
                                                          t_atom_long *values);
ZEL_API t_zel_err xmltree_element_setattribute_float_array(t_xmltree_node *x, t_symbol *name, long count,
                                                           float *values);

/* 1 when name is not null and is the node's name. */
ZEL_API long xmltree_attr_symcompare(t_xmltree_attribute *x, t_symbol *name);
ZEL_API long xmltree_element_symcompare(t_xmltree_node *x, t_symbol *name);

/* ---- Reading, writing, printing ---- */

/* "read": the file named by the first atom (found in the search path), or
   one chosen in the open dialog (main thread); its nodes replace the
   document's. 0, or -1 (the parse errors are posted). */
ZEL_API t_zel_err xmltree_document_read(t_xmltree_document *x, t_symbol *s, long argc, t_atom *argv);
/* "write": to the file named by the first atom (a full path or a name in
   the default path), or one chosen in the save dialog (cancelled: 0). -1
   when the file cannot be made or a write fails. */
ZEL_API t_zel_err xmltree_document_write(t_xmltree_document *x, t_symbol *s, long argc, t_atom *argv);
/* Prints the tree to the console. */
ZEL_API void xmltree_document_print(t_xmltree_document *x);

/* The expat callbacks; the first argument is the document. */
ZEL_API void xmltree_document_xmlparse_element_start(t_xmltree_document *x, const char *name, const char **attributes);
ZEL_API void xmltree_document_xmlparse_element_end(t_xmltree_document *x, const char *name);
ZEL_API void xmltree_document_xmlparse_characterdata(t_xmltree_document *x, const char *text, int length);
ZEL_API void xmltree_document_xmlparse_comment(t_xmltree_document *x, const char *text);
ZEL_API void xmltree_document_xmlparse_cdata_start(t_xmltree_document *x);
ZEL_API void xmltree_document_xmlparse_cdata_end(t_xmltree_document *x);
ZEL_API void xmltree_document_xmlparse_doctype_start(void *x, const char *name, const char *sysid, const char *pubid,
                                                     int internalsubset);
ZEL_API void xmltree_document_xmlparse_doctype_end(void *x);
ZEL_API void xmltree_document_xmlparse_default(void *x, const char *text, int length);

/* The text with '"', '&', '<' and '>' escaped, in a new block the caller
   frees with sysmem_freeptr, *length its length; null (and *length kept)
   when nothing needs escaping or *length is 0 or less. */
ZEL_API char *xmltree_convert_entities(const char *text, long *length);

ZEL_END_DECLS

#endif
