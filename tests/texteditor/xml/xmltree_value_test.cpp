// Node values as atoms and as text, the typed accessors, character data
// edits and an element's attributes.

#include <cstring>

#include "tests/texteditor/xml/xmltree_testing.h"

namespace zel::test {
namespace {

// Sets values on one element, on its attributes and on text nodes, and reads them back in other
// forms: text as atoms, atoms as text, arrays as single values. SetUp hangs e_ below doc_, so both
// are freed in TearDown, while buffers the calls allocate and nodes left unattached are freed by
// the tests. Cases run one after another on the same element or document, so each set must fully
// replace what the one before left.
class XmltreeValues : public XmlTest {
 protected:
  void SetUp() override {
    XmlTest::SetUp();
    doc_ = document();
    e_ = xmltree_document_createelement(doc_, gensym("e"));
    ASSERT_EQ(xmltree_node_appendchild(&doc_->node, e_), 0);
  }
  std::string text(t_xmltree_node *x) {
    long size = 0;
    char *t = nullptr;
    // A null pointer and a size of 0 ask the call to allocate the text, which the caller then
    // frees.
    EXPECT_EQ(xmltree_node_getnodevalasstring(x, &size, &t), 0);
    std::string out = t ? t : "(null)";
    // The reported size counts the closing zero byte, so "hello" gives 6.
    EXPECT_EQ(size, long(out.size()) + 1);
    sysmem_freeptr(t);
    return out;
  }
  t_xmltree_document *doc_ = nullptr;
  t_xmltree_node *e_ = nullptr;
};

TEST_F(XmltreeValues, ATextValueReadsAsAtoms) {
  ASSERT_EQ(xmltree_node_setnodevalasstring(e_, "1 2.5 foo"), 0);
  long n = 0;
  t_atom *av = nullptr;
  // With n at 0 and av null the call allocates the atoms itself, hence the sysmem_freeptr below.
  ASSERT_EQ(xmltree_node_getnodevalue(e_, nullptr, &n, &av), 0);
  ASSERT_EQ(n, 3);
  EXPECT_EQ(av[0].a_type, atomtype_long);
  EXPECT_EQ(atom_getlong(av), 1);
  EXPECT_EQ(av[1].a_type, atomtype_float);
  EXPECT_DOUBLE_EQ(atom_getfloat(av + 1), 2.5);
  EXPECT_EQ(atom_getsym(av + 2), gensym("foo"));
  sysmem_freeptr(av);
  // The single-value calls look at the first atom only: it reads 1 as a long, and as a symbol it
  // gives the empty one because it is a number.
  EXPECT_EQ(xmltree_node_getnodevalue_long(e_), 1);
  EXPECT_EQ(xmltree_node_getnodevalue_sym(e_), gensym(""));
  // Room for two fills two.
  t_atom two[2];
  // On entry n is the room in the buffer, on return the number of atoms filled. The third atom,
  // foo, is left out.
  n = 2;
  t_atom *into = two;
  ASSERT_EQ(xmltree_node_getnodevalue(e_, nullptr, &n, &into), 0);
  EXPECT_EQ(n, 2);
  EXPECT_DOUBLE_EQ(atom_getfloat(two + 1), 2.5);
}

TEST_F(XmltreeValues, AtomsRenderAsText) {
  struct Case {
    std::vector<t_atom> atoms;
    const char *expected;
  } cases[] = {
      {{}, ""},
      {{}, ""},
      {{}, ""},
      {{}, ""},
  };
  // Scratch atoms, reused for each case. The brace lists copy them, so a later change does not
  // reach an earlier case.
  t_atom a[3];
  atom_setlong(a, 1);
  a[1].a_type = atomtype_comma;
  atom_setsym(a + 2, gensym("a"));
  // The comma joins the atom before it without a space; the space comes only after it.
  cases[0] = {{a[0], a[1], a[2]}, "1, a"};
  atom_setfloat(a, 2.0);
  // A whole float keeps its point, which tells it apart from the long 2.
  cases[1] = {{a[0]}, "2."};
  atom_setfloat(a, -1.5);
  cases[2] = {{a[0]}, "-1.5"};
  atom_setfloat(a, 0.25);
  atom_setlong(a + 1, -7);
  cases[3] = {{a[0], a[1]}, "0.25 -7"};
  for (Case &c : cases) {
    ASSERT_EQ(xmltree_node_nodevalue(e_, nullptr, long(c.atoms.size()), c.atoms.data()), 0);
    EXPECT_EQ(text(e_), c.expected);
  }
}

TEST_F(XmltreeValues, TextIntoACallersBufferIsCut) {
  ASSERT_EQ(xmltree_node_setnodevalasstring(e_, "hello"), 0);
  char buf[4] = "zzz";
  char *into = buf;
  // The room includes the closing zero byte, so four bytes hold three letters: "hel".
  long size = 4;
  ASSERT_EQ(xmltree_node_getnodevalasstring(e_, &size, &into), 0);
  EXPECT_STREQ(buf, "hel");
  EXPECT_EQ(size, 4);
  char *made = nullptr;
  size = 0;
  ASSERT_EQ(xmltree_node_getnodevalasstring(e_, &size, &made), 0);
  EXPECT_EQ(size, 6);
  EXPECT_EQ(sysmem_ptrsize(made), 6);
  EXPECT_STREQ(made, "hello");
  sysmem_freeptr(made);
}

// Atoms whose text is longer than any fixed buffer come out whole.
TEST_F(XmltreeValues, LongAtomTextIsNotCut) {
  std::vector<t_atom> many(XMLTREE_MAX_ATOMS);
  const std::string word(40, 'w');
  for (t_atom &a : many) atom_setsym(&a, gensym(word.c_str()));
  ASSERT_EQ(xmltree_node_nodevalue(e_, nullptr, long(many.size()), many.data()), 0);
  // Each word brings 40 letters and one space, except the last, which has no space after it: n *
  // 41 - 1.
  EXPECT_EQ(text(e_).size(), many.size() * (word.size() + 1) - 1);
}

TEST_F(XmltreeValues, ArraysFillWhatTheyCanAndCountAll) {
  t_atom_long five[5] = {1, 2, 3, 4, 5};
  ASSERT_EQ(xmltree_node_nodevalue_long_array(e_, 5, five), 0);
  t_atom_long three[3] = {0, 0, 0};
  // The answer is the number of values the node holds, 5, and not the 3 that fitted, so a caller
  // can tell that its array was too short.
  EXPECT_EQ(xmltree_node_getnodevalue_long_array(e_, 3, three), 5);
  EXPECT_EQ(three[2], 3);
  float f[2] = {0, 0};
  // The stored values are longs; the float call converts them as it reads.
  EXPECT_EQ(xmltree_node_getnodevalue_float_array(e_, 2, f), 5);
  EXPECT_FLOAT_EQ(f[1], 2.f);
  t_symbol *syms[1] = {nullptr};
  t_symbol *one[1] = {gensym("s")};
  ASSERT_EQ(xmltree_node_nodevalue_sym_array(e_, 1, one), 0);
  EXPECT_EQ(xmltree_node_getnodevalue_sym_array(e_, 1, syms), 1);
  EXPECT_EQ(syms[0], gensym("s"));
  // Setting zero values clears the node: its form becomes NONE and a later read counts 0.
  ASSERT_EQ(xmltree_node_nodevalue_long_array(e_, 0, five), 0);
  EXPECT_EQ(e_->valueform, XMLTREE_VALUE_NONE);
  EXPECT_EQ(xmltree_node_getnodevalue_long_array(e_, 3, three), 0);
  EXPECT_EQ(xmltree_node_nodevalue_long_array(nullptr, 1, five), -1);
  EXPECT_EQ(xmltree_node_nodevalue_long_array(e_, 1, nullptr), -1);
  // More than the limit keeps the first ones.
  std::vector<t_atom_long> lots(XMLTREE_MAX_ATOMS + 10, 9);
  ASSERT_EQ(xmltree_node_nodevalue_long_array(e_, long(lots.size()), lots.data()), 0);
  // The count shows how many were kept: the ten beyond the limit are gone, and only one of the
  // rest is copied out.
  EXPECT_EQ(xmltree_node_getnodevalue_long_array(e_, 1, three), XMLTREE_MAX_ATOMS);
}

TEST_F(XmltreeValues, SingleValuesAndTheirForms) {
  ASSERT_EQ(xmltree_node_nodevalue_float(e_, 2.5f), 0);
  EXPECT_EQ(e_->valueform, XMLTREE_VALUE_ATOMS);
  EXPECT_FLOAT_EQ(xmltree_node_getnodevalue_float(e_), 2.5f);
  // Reading a float as a long drops the fraction, so 2.5 gives 2.
  EXPECT_EQ(xmltree_node_getnodevalue_long(e_), 2);
  ASSERT_EQ(xmltree_node_setnodevalasstring(e_, "x"), 0);
  EXPECT_EQ(e_->valueform, XMLTREE_VALUE_TEXT);
  // A node holds its value in one form at a time: setting text leaves no atoms behind.
  EXPECT_EQ(e_->nodevalue, nullptr);
  EXPECT_EQ(xmltree_node_nodevalue_sym(nullptr, gensym("s")), -1);
  // A null node reads as 0, the same as a stored 0, whereas setting a value on one answers -1.
  EXPECT_EQ(xmltree_node_getnodevalue_long(nullptr), 0);
}

TEST_F(XmltreeValues, CharacterDataEdits) {
  // Offsets outside the text are pulled in rather than refused. A negative one counts as 0 and the
  // count stays whole, so deleting 2 at -4 leaves "llo"; a count past the end stops there. Past
  // the end, delete changes nothing and insert appends.
  struct Case {
    const char *op;
    long offset, count;
    const char *with;
    const char *expected;
  } cases[] = {
      {"delete", 1, 2, nullptr, "hlo"},   {"delete", 3, 10, nullptr, "hel"},  {"delete", 2, 0, nullptr, "hello"},
      {"delete", 9, 2, nullptr, "hello"}, {"delete", -4, 2, nullptr, "llo"},  {"replace", 1, 3, "EY", "hEYo"},
      {"insert", 2, 0, "--", "he--llo"},  {"insert", 99, 0, "!", "hello!"},   {"insert", -3, 0, "<", "<hello"},
      {"append", 0, 0, " you", "hello you"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(std::string(c.op) + " " + std::to_string(c.offset));
    t_xmltree_text *t = xmltree_document_createtextnode(doc_, "hello");
    const std::string op = c.op;
    if (op == "delete") EXPECT_EQ(xmltree_charnode_deletedata(t, c.offset, c.count), 0);
    if (op == "replace") EXPECT_EQ(xmltree_charnode_replacedata(t, c.offset, c.count, c.with), 0);
    if (op == "insert") EXPECT_EQ(xmltree_charnode_insertdata(t, c.offset, c.with), 0);
    if (op == "append") EXPECT_EQ(xmltree_charnode_appenddata(t, c.with), 0);
    EXPECT_EQ(dataOf(&t->node), c.expected);
    EXPECT_EQ(t->length, long(std::strlen(c.expected)));
    // The length attribute must follow the struct's field after each edit.
    EXPECT_EQ(object_attr_getlong(t, gensym("length")), t->length);
    freeobject(&t->node.ob);
  }
}

TEST_F(XmltreeValues, Substrings) {
  t_xmltree_text *t = xmltree_document_createtextnode(doc_, "hello");
  // An offset past the end falls back to the last character here, so 9 gives "o", whereas
  // deletedata leaves the text alone. A count of 0 or less gives an allocated empty string, not
  // null.
  struct Case {
    long offset, count;
    const char *expected;
  } cases[] = {{1, 3, "ell"}, {3, 10, "lo"}, {9, 2, "o"}, {-2, 2, "he"}, {2, 0, ""}, {2, -1, ""}};
  for (const Case &c : cases) {
    char *s = xmltree_charnode_substringdata(t, c.offset, c.count);
    ASSERT_NE(s, nullptr);
    EXPECT_STREQ(s, c.expected) << c.offset << " " << c.count;
    sysmem_freeptr(s);
  }
  t_xmltree_text *empty = xmltree_document_createtextnode(doc_, nullptr);
  // Null is the answer for a node without any data, so callers must check for it before using the
  // string.
  EXPECT_EQ(xmltree_charnode_substringdata(empty, 0, 1), nullptr);
  EXPECT_EQ(nameOf(&t->node), "text");
  freeobject(&t->node.ob);
  freeobject(&empty->node.ob);
}

TEST_F(XmltreeValues, AttributesKeepTheirPlaces) {
  EXPECT_EQ(xmltree_element_setattribute_long(e_, gensym("a"), 1), 0);
  EXPECT_EQ(xmltree_element_setattribute_sym(e_, gensym("b"), gensym("two")), 0);
  // Setting a again replaces its value in place: the list still has two entries and a stays first,
  // now holding a float.
  EXPECT_EQ(xmltree_element_setattribute_float(e_, gensym("a"), 3.5f), 0);
  ASSERT_EQ(linklist_getsize(e_->attributes), 2);
  auto at = [&](long i) { return static_cast<t_xmltree_attribute *>(linklist_getindex(e_->attributes, i)); };
  EXPECT_EQ(at(0)->node.nodename, gensym("a"));
  EXPECT_EQ(at(0)->specified, 0);
  EXPECT_EQ(at(0)->node.ownerdocument, &doc_->node);
  EXPECT_FLOAT_EQ(xmltree_element_getattribute_float(e_, gensym("a")), 3.5f);
  EXPECT_EQ(xmltree_element_getattribute_sym(e_, gensym("b")), gensym("two"));
  // Missing ones.
  EXPECT_EQ(xmltree_element_getattribute_sym(e_, gensym("none")), gensym(""));
  EXPECT_EQ(xmltree_element_getattribute_long(e_, gensym("none")), 0);
  EXPECT_EQ(xmltree_element_getattribute_float(e_, gensym("none")), 0.f);
  long n = 0;
  t_atom *av = nullptr;
  // Only this general call reports a missing attribute, with -1; the typed ones above answer 0 or
  // the empty symbol, which a real value could also be.
  EXPECT_EQ(xmltree_element_getattribute(e_, gensym("none"), &n, &av), -1);
  EXPECT_EQ(xmltree_element_removeattribute(e_, gensym("none")), -1);
  EXPECT_EQ(xmltree_element_setattribute_long(nullptr, gensym("a"), 1), -1);
  EXPECT_EQ(xmltree_element_setattribute_long(e_, nullptr, 1), -1);
  // Arrays.
  t_atom_long values[4] = {4, 5, 6, 7};
  EXPECT_EQ(xmltree_element_setattribute_long_array(e_, gensym("c"), 4, values), 0);
  t_atom_long two[2] = {0, 0};
  // As with node values, the answer counts all four stored values though only two fit.
  EXPECT_EQ(xmltree_element_getattribute_long_array(e_, gensym("c"), 2, two), 4);
  EXPECT_EQ(two[1], 5);
  EXPECT_EQ(xmltree_element_getattribute_long_array(e_, gensym("none"), 2, two), 0);
  EXPECT_EQ(xmltree_element_removeattribute(e_, gensym("a")), 0);
  // With a removed, b moves up to index 0.
  EXPECT_EQ(at(0)->node.nodename, gensym("b"));
}

TEST_F(XmltreeValues, SettingAnAttributeNode) {
  EXPECT_EQ(xmltree_element_setattribute_long(e_, gensym("a"), 1), 0);
  EXPECT_EQ(xmltree_element_setattribute_long(e_, gensym("b"), 2), 0);
  t_xmltree_attribute *b = xmltree_element_getattributenode(e_, gensym("b"));
  // Setting a node the element already holds must neither add it twice nor move it.
  EXPECT_EQ(xmltree_element_setattributenode(e_, b), 0);
  EXPECT_EQ(linklist_getsize(e_->attributes), 2);
  EXPECT_EQ(linklist_getindex(e_->attributes, 1), b);
  t_xmltree_attribute *a2 = xmltree_document_createattribute(doc_, gensym("a"));
  ASSERT_EQ(xmltree_node_nodevalue_long(&a2->node, 9), 0);
  EXPECT_EQ(xmltree_element_setattributenode(e_, a2), 0);
  ASSERT_EQ(linklist_getsize(e_->attributes), 2);
  // A new node of the same name drops the old a and goes to the end, so b moves up to first.
  // Setting by value, in contrast, keeps the place.
  EXPECT_EQ(linklist_getindex(e_->attributes, 0), b);
  EXPECT_EQ(linklist_getindex(e_->attributes, 1), a2);
  EXPECT_EQ(xmltree_element_getattribute_long(e_, gensym("a")), 9);
  EXPECT_EQ(xmltree_element_removeattributenode(e_, a2), 0);
  EXPECT_EQ(xmltree_element_getattributenode(e_, gensym("a")), nullptr);
}

TEST_F(XmltreeValues, Headers) {
  // header is 1 only when the name matches exactly, in lower case. "UTF-8" and the unknown
  // "latin1" both store utf-8 with header 0.
  struct Case {
    const char *given;
    char header;
    const char *stored;
  } cases[] = {{"UTF-8", 0, "utf-8"}, {"utf-8", 1, "utf-8"}, {"iso-8859-1", 1, "iso-8859-1"},
               {"us-ascii", 1, "us-ascii"}, {"utf-16", 1, "utf-16"}, {"latin1", 0, "utf-8"}};
  for (const Case &c : cases) {
    // The same document takes each case, so "latin1" also shows that the utf-16 of the case before
    // is overwritten.
    xmltree_document_createheader(doc_, gensym(c.given));
    EXPECT_EQ(doc_->header, c.header) << c.given;
    EXPECT_STREQ(doc_->encoding->s_name, c.stored) << c.given;
  }
}

TEST_F(XmltreeValues, MessagesReachTheMethods) {
  t_atom a;
  atom_setsym(&a, gensym("doc.xml"));
  EXPECT_EQ(object_attr_setvalueof(doc_, gensym("filename"), 1, &a), 0);
  EXPECT_EQ(doc_->filename, gensym("doc.xml"));
  auto *made = static_cast<t_xmltree_node *>(object_method(doc_, gensym("createelement"), gensym("m")));
  ASSERT_NE(made, nullptr);
  EXPECT_EQ(nameOf(made), "m");
  // The message answers null even when it succeeds, so the effect is checked through firstchild.
  EXPECT_EQ(object_method(e_, gensym("appendchild"), made), nullptr);
  EXPECT_EQ(e_->firstchild, made);
  EXPECT_EQ(object_attr_getsym(e_, gensym("nodetype")), gensym("element"));
  EXPECT_EQ(object_attr_getsym(made, gensym("tagname")), gensym("m"));
  EXPECT_EQ(object_attr_getobj(made, gensym("parentnode")), e_);
}

}  // namespace
}  // namespace zel::test
