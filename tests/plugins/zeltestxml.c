/* A plug-in for the XML tree tests: the class "zeltestxml" ("nobox") whose
   "run" message builds a document through the exported xmltree functions
   only, sets and reads attributes and values, walks the tree through the
   node records, parses a buffer by message and writes the document to the
   file it is given. What each getter answered goes into a dictionary, keyed
   by the function's name, for the host to check. */
#include "zel/zel.h"

typedef struct {
  t_object ob;
} t_zeltestxml;

static t_class *s_class;

#define M(f) ((method)(void (*)(void))(f))
#define KEY(name) gensym(#name)
#define L(name, expr) dictionary_appendlong(d, KEY(name), (t_atom_long)(expr))
#define F(name, expr) dictionary_appendfloat(d, KEY(name), (double)(expr))
#define S(name, expr) dictionary_appendsym(d, KEY(name), (expr))

/* 0, or -1 when the document cannot be made. */
static t_atom_long zeltestxml_run(t_zeltestxml *x, t_symbol *file, t_dictionary *d) {
  t_xmltree_document *doc = (t_xmltree_document *)object_new(gensym("nobox"), gensym("xmltree_document"));
  t_xmltree_node *root, *item, *walk;
  t_xmltree_text *text;
  t_atom_long longs[3] = {4, 5, 6}, filled[2] = {0, 0};
  float floats[1] = {0};
  char buf[16];
  char *into = buf;
  long size = sizeof buf, count = 0;
  t_atom a;
  (void)x;
  if (!doc || !file || !d) return -1;

  root = xmltree_document_createelement(doc, gensym("root"));
  L(xmltree_node_appendchild, xmltree_node_appendchild(&doc->node, root));
  L(xmltree_element_setattribute_sym, xmltree_element_setattribute_sym(root, gensym("name"), gensym("zel")));
  L(xmltree_element_setattribute_long, xmltree_element_setattribute_long(root, gensym("count"), 3));
  L(xmltree_element_setattribute_float, xmltree_element_setattribute_float(root, gensym("scale"), 0.5f));
  S(xmltree_element_getattribute_sym, xmltree_element_getattribute_sym(root, gensym("name")));
  L(xmltree_element_getattribute_long, xmltree_element_getattribute_long(root, gensym("count")));
  F(xmltree_element_getattribute_float, xmltree_element_getattribute_float(root, gensym("scale")));
  L(xmltree_element_setattribute_long_array, xmltree_element_setattribute_long_array(root, gensym("list"), 3, longs));
  L(xmltree_element_getattribute_long_array, xmltree_element_getattribute_long_array(root, gensym("list"), 2, filled));
  L(filled1, filled[1]);

  item = xmltree_document_createelement(doc, gensym("item"));
  L(xmltree_node_insertbefore, xmltree_node_insertbefore(root, item, NULL));
  L(xmltree_node_nodevalue_long, xmltree_node_nodevalue_long(item, 42));
  L(xmltree_node_getnodevalue_long, xmltree_node_getnodevalue_long(item));
  L(xmltree_node_setnodevalasstring, xmltree_node_setnodevalasstring(item, "2.5 words"));
  L(xmltree_node_getnodevalue_float_array, xmltree_node_getnodevalue_float_array(item, 1, floats));
  F(floats0, floats[0]);
  xmltree_node_getnodevalasstring(item, &size, &into);
  S(xmltree_node_getnodevalasstring, gensym(buf));
  xmltree_element_setattribute_long(item, gensym("id"), 7);

  text = xmltree_document_createtextnode(doc, "a < b");
  L(xmltree_node_appendchild_text, xmltree_node_appendchild(root, &text->node));
  L(xmltree_charnode_appenddata, xmltree_charnode_appenddata(text, " & c"));
  L(length, text->length);
  L(xmltree_node_haschildnodes, xmltree_node_haschildnodes(root));

  /* the records: children in order, by their links */
  for (walk = root->firstchild; walk; walk = walk->nextsibling) ++count;
  L(children, count);
  S(firstchild, root->firstchild ? root->firstchild->nodename : gensym("none"));

  /* a buffer parsed by message, then its element removed again */
  object_method(doc, gensym("readbuffer"), "<extra/>", (long)8);
  S(readbuffer, doc->node.lastchild ? doc->node.lastchild->nodename : gensym("none"));
  L(xmltree_node_removechild, xmltree_node_removechild(&doc->node, doc->node.lastchild));

  atom_setsym(&a, file);
  L(xmltree_document_write, xmltree_document_write(doc, gensym("write"), 1, &a));
  object_free(doc);
  return 0;
}

static void *zeltestxml_new(void) { return object_alloc(s_class); }

ZEL_API void ext_main(void *bundle) {
  t_class *c;
  (void)bundle;
  c = class_new("zeltestxml", M(zeltestxml_new), NULL, sizeof(t_zeltestxml), NULL, 0);
  class_addmethod(c, M(zeltestxml_run), "run", atomtype_cant, 0);
  class_register(gensym("nobox"), c);
  s_class = c;
}
