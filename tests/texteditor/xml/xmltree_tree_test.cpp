// Child lists and their links after every change, moving nodes between
// lists (never in two at once, never below themselves), look-up by tag name
// and trees too deep for a call per level.

#include "tests/texteditor/xml/xmltree_testing.h"

namespace zel::test {
namespace {

// Changes child lists and attribute lists through the public calls and compares the outcome with
// short strings of node names. holding() builds a parent with one-letter children, and names()
// reads them back through children(), which also checks the links of the whole subtree, so each
// comparison of names tests the links too. SetUp must make doc_ before element() is used, since
// nodes are created from it.
class XmltreeTree : public XmlTest {
 protected:
  t_xmltree_node *element(const char *name) { return xmltree_document_createelement(doc_, gensym(name)); }
  // An element holding children named by the letters of names.
  t_xmltree_node *holding(const char *names) {
    t_xmltree_node *p = element("p");
    for (const char *c = names; *c; ++c) {
      const char n[2] = {*c, 0};
      EXPECT_EQ(xmltree_node_appendchild(p, element(n)), 0);
    }
    // Attached to the document, p and its children are freed with it in TearDown. Calling this
    // twice gives the document two top elements.
    EXPECT_EQ(xmltree_node_appendchild(&doc_->node, p), 0);
    return p;
  }
  std::string names(t_xmltree_node *x) {
    std::string out;
    for (t_xmltree_node *c : children(x)) out += nameOf(c);
    return out;
  }
  // at() throws on a missing index instead of reading past the end. The list is read afresh on
  // each call, so an index refers to the order at that moment.
  t_xmltree_node *child(t_xmltree_node *x, size_t i) { return children(x).at(i); }

  void SetUp() override {
    XmlTest::SetUp();
    doc_ = document();
  }
  t_xmltree_document *doc_ = nullptr;
};

TEST_F(XmltreeTree, LinksFollowEveryChange) {
  t_xmltree_node *p = holding("abc");
  EXPECT_EQ(names(p), "abc");
  EXPECT_EQ(child(p, 0)->ownerdocument, &doc_->node);

  // A null reference node means the front of the list here, unlike the DOM standard, where it
  // means the end.
  EXPECT_EQ(xmltree_node_insertbefore(p, element("x"), nullptr), 0);
  EXPECT_EQ(names(p), "xabc");
  // Index 2 of "xabc" is b, so y lands between a and b.
  EXPECT_EQ(xmltree_node_insertbefore(p, element("y"), child(p, 2)), 0);
  EXPECT_EQ(names(p), "xaybc");

  t_xmltree_node *y = child(p, 2);
  EXPECT_EQ(xmltree_node_removechild(p, y), 0);
  EXPECT_EQ(names(p), "xabc");
  EXPECT_EQ(child(p, 1)->nextsibling, child(p, 2));
  EXPECT_EQ(child(p, 2)->previoussibling, child(p, 1));

  // First the last child is replaced, then the first, so both lastchild and firstchild have to
  // move to the new node.
  EXPECT_EQ(xmltree_node_replacechild(p, element("z"), child(p, 3)), 0);
  EXPECT_EQ(names(p), "xabz");
  EXPECT_EQ(xmltree_node_replacechild(p, element("w"), child(p, 0)), 0);
  EXPECT_EQ(names(p), "wabz");

  EXPECT_EQ(xmltree_node_removeallchildren(p), 0);
  EXPECT_EQ(names(p), "");
  EXPECT_EQ(xmltree_node_haschildnodes(p), 0);
  // An emptied parent must still take children.
  EXPECT_EQ(xmltree_node_appendchild(p, element("q")), 0);
  EXPECT_EQ(names(p), "q");
}

TEST_F(XmltreeTree, RemovingTheMiddleOfThreeJoinsTheOthers) {
  t_xmltree_node *p = holding("abc");
  // Both pointers are taken before the removal, so the links are compared with the same nodes and
  // not with whatever the list holds afterwards.
  t_xmltree_node *a = child(p, 0), *c = child(p, 2);
  EXPECT_EQ(xmltree_node_removechild(p, child(p, 1)), 0);
  EXPECT_EQ(a->nextsibling, c);
  EXPECT_EQ(c->previoussibling, a);
  EXPECT_EQ(a->previoussibling, nullptr);
  EXPECT_EQ(c->nextsibling, nullptr);
}

TEST_F(XmltreeTree, MissingChildrenAndListsAnswerAsDocumented) {
  t_xmltree_node *p = holding("ab");
  t_xmltree_node *stranger = element("s");
  t_xmltree_node *empty = element("e");
  t_xmltree_node *fresh = element("n");
  // The calls run in the order written while the array is filled, and the loop only compares. A
  // stranger to an existing list answers 0 and changes nothing; a null argument or a parent
  // without a list answers -1.
  struct Case {
    const char *what;
    t_zel_err got, expected;
  } cases[] = {
      {"remove a stranger", xmltree_node_removechild(p, stranger), 0},
      {"replace a stranger", xmltree_node_replacechild(p, fresh, stranger), 0},
      {"remove null", xmltree_node_removechild(p, nullptr), -1},
      {"replace with null", xmltree_node_replacechild(p, nullptr, child(p, 0)), -1},
      {"replace null", xmltree_node_replacechild(p, stranger, nullptr), -1},
      {"remove from no list", xmltree_node_removechild(empty, stranger), -1},
      {"replace in no list", xmltree_node_replacechild(empty, fresh, stranger), -1},
      {"append null", xmltree_node_appendchild(p, nullptr), -1},
      {"insert null", xmltree_node_insertbefore(p, nullptr, nullptr), -1},
  };
  for (const Case &c : cases) EXPECT_EQ(c.got, c.expected) << c.what;
  EXPECT_EQ(names(p), "ab");
  // None of the three was attached, so no document frees them and the test has to.
  freeobject(&stranger->ob);
  freeobject(&empty->ob);
  freeobject(&fresh->ob);
}

// The node a replace refuses is still the caller's: nothing of it is kept.
TEST_F(XmltreeTree, ReplacingAStrangerLeavesTheNewNodeUnattached) {
  t_xmltree_node *p = holding("ab");
  t_xmltree_node *stranger = element("s"), *fresh = element("n");
  EXPECT_EQ(xmltree_node_replacechild(p, fresh, stranger), 0);
  EXPECT_EQ(fresh->parentnode, nullptr);
  EXPECT_EQ(names(p), "ab");
  freeobject(&stranger->ob);
  freeobject(&fresh->ob);
}

TEST_F(XmltreeTree, AMovedNodeLeavesItsOldList) {
  t_xmltree_node *p = holding("abc");
  t_xmltree_node *q = holding("de");
  t_xmltree_node *b = child(p, 1);
  // Appending to q takes b out of p first, so "abc" becomes "ac" and "de" becomes "deb".
  EXPECT_EQ(xmltree_node_appendchild(q, b), 0);
  EXPECT_EQ(names(p), "ac");
  EXPECT_EQ(names(q), "deb");
  EXPECT_EQ(xmltree_node_insertbefore(p, b, child(p, 1)), 0);
  EXPECT_EQ(names(p), "abc");
  EXPECT_EQ(names(q), "de");
  // Within one list: a node moves, it does not appear twice.
  EXPECT_EQ(xmltree_node_appendchild(p, child(p, 0)), 0);
  EXPECT_EQ(names(p), "bca");
  // In "bca" the last child, a, replaces the first, b. It leaves its old place and takes b's,
  // which gives "ac" and not "aca".
  EXPECT_EQ(xmltree_node_replacechild(p, child(p, 2), child(p, 0)), 0);
  EXPECT_EQ(names(p), "ac");
  // The same across two lists: a leaves p and takes the place of e in q.
  EXPECT_EQ(xmltree_node_replacechild(q, child(p, 0), child(q, 1)), 0);
  EXPECT_EQ(names(p), "c");
  EXPECT_EQ(names(q), "da");
  EXPECT_TRUE(linksHold(&doc_->node));
  // Freeing the document frees each node once (the sanitizer build sees it).
}

TEST_F(XmltreeTree, ANodeNeverGoesBelowItself) {
  t_xmltree_node *p = holding("ab");
  t_xmltree_node *a = child(p, 0);
  t_xmltree_node *deep = element("d");
  ASSERT_EQ(xmltree_node_appendchild(a, deep), 0);
  struct Case {
    const char *what;
    t_zel_err got;
  } cases[] = {
      {"append to itself", xmltree_node_appendchild(p, p)},
      {"append to a grandchild", xmltree_node_appendchild(deep, p)},
      {"insert into a child", xmltree_node_insertbefore(a, p, nullptr)},
      {"replace a grandchild", xmltree_node_replacechild(a, p, deep)},
      {"the document into its element", xmltree_node_appendchild(deep, &doc_->node)},
  };
  for (const Case &c : cases) EXPECT_EQ(c.got, -1) << c.what;
  // A refused move must leave everything as it was: p still has its children and still hangs below
  // the document, so it was not detached before the check.
  EXPECT_EQ(names(p), "ab");
  EXPECT_EQ(names(a), "d");
  EXPECT_EQ(p->parentnode, &doc_->node);
}

TEST_F(XmltreeTree, AnAttributeNodeBelongsToOneElement) {
  t_xmltree_node *e = element("e"), *f = element("f");
  ASSERT_EQ(xmltree_node_appendchild(&doc_->node, e), 0);
  ASSERT_EQ(xmltree_node_appendchild(&doc_->node, f), 0);
  t_xmltree_attribute *a = xmltree_document_createattribute(doc_, gensym("k"));
  ASSERT_EQ(xmltree_element_setattributenode(e, a), 0);
  // Setting the node on f takes it away from e, whose attribute list stays but is empty.
  EXPECT_EQ(xmltree_element_setattributenode(f, a), 0);
  EXPECT_EQ(xmltree_element_getattributenode(e, gensym("k")), nullptr);
  EXPECT_EQ(xmltree_element_getattributenode(f, gensym("k")), a);
  EXPECT_EQ(linklist_getsize(e->attributes), 0);
  // An element never holds, as an attribute, a node it lies below.
  t_xmltree_attribute *holder = xmltree_document_createattribute(doc_, gensym("h"));
  ASSERT_EQ(xmltree_element_setattributenode(e, holder), 0);
  // holder is an attribute of e, so putting e below holder would close a loop.
  EXPECT_EQ(xmltree_node_appendchild(&holder->node, e), -1);
  ASSERT_EQ(xmltree_node_removechild(&doc_->node, f), 0);
  t_xmltree_node *g = element("g");
  ASSERT_EQ(xmltree_node_appendchild(&holder->node, g), 0);
  // The same loop from the other side: g already lies below holder, so holder can't become its
  // attribute.
  EXPECT_EQ(xmltree_element_setattributenode(g, holder), -1);
}

TEST_F(XmltreeTree, SortingRelinksTheChildren) {
  t_xmltree_node *p = holding("cab");
  // Answers nonzero when a belongs before b, which sorts the names in ascending order.
  auto before = [](void *a, void *b) -> long {
    return std::string(static_cast<t_xmltree_node *>(a)->nodename->s_name) <
           static_cast<t_xmltree_node *>(b)->nodename->s_name;
  };
  EXPECT_EQ(xmltree_node_sortchildlist(p, before), 0);
  EXPECT_EQ(names(p), "abc");
  EXPECT_EQ(nameOf(p->firstchild), "a");
  EXPECT_EQ(nameOf(p->lastchild), "c");
  t_xmltree_node *childless = element("none");
  // Without a child list there is nothing to sort, and the answer is -1 rather than 0.
  EXPECT_EQ(xmltree_node_sortchildlist(childless, before), -1);
  freeobject(&childless->ob);
}

TEST_F(XmltreeTree, ElementsByTagNameWalkInPreOrder) {
  // The t holding 3 lies inside the t holding 2. Pre-order visits the outer one first, so the
  // first text of each match reads "123".
  t_xmltree_document *d = parsed("<r><t>1</t><s><t>2<t>3</t></t></s>4</r>");
  t_linklist *found = xmltree_document_getelementsbytagname(d, gensym("t"));
  ASSERT_NE(found, nullptr);
  std::string order;
  for (long i = 0; i < linklist_getsize(found); ++i)
    order += dataOf(static_cast<t_xmltree_node *>(linklist_getindex(found, i))->firstchild);
  EXPECT_EQ(order, "123");
  // Only the list goes away: its nodes still belong to the document, and the next search walks
  // them again.
  linklist_chuck(found);
  // Text nodes carry the name "text", so a search by that name finds them as well, with 4 last
  // because it follows s.
  t_linklist *texts = xmltree_document_getelementsbytagname(d, gensym("text"));
  ASSERT_NE(texts, nullptr);
  std::string all;
  for (long i = 0; i < linklist_getsize(texts); ++i) all += dataOf(static_cast<t_xmltree_node *>(linklist_getindex(texts, i)));
  EXPECT_EQ(all, "1234");
  linklist_chuck(texts);
  EXPECT_EQ(xmltree_document_getelementsbytagname(d, gensym("nowhere")), nullptr);
}

// Far deeper than a call per level could go: walks and frees keep their
// own stacks.
TEST_F(XmltreeTree, ATreeTwoHundredThousandLevelsDeepIsWalkedAndFreed) {
  constexpr int kDepth = 200000;
  t_xmltree_node *top = element("a"), *at = top;
  for (int i = 0; i < kDepth; ++i) {
    t_xmltree_node *n = element("a");
    ASSERT_EQ(xmltree_node_appendchild(at, n), 0);
    at = n;
  }
  ASSERT_EQ(xmltree_node_appendchild(&doc_->node, top), 0);
  t_linklist *all = xmltree_document_getelementsbytagname(doc_, gensym("a"));
  ASSERT_NE(all, nullptr);
  // One for top and one for each of the 200000 nodes appended below it.
  EXPECT_EQ(linklist_getsize(all), kDepth + 1);
  linklist_chuck(all);
  // top is the furthest ancestor of at, so the refusal depends on a check that reaches all the way
  // up.
  EXPECT_EQ(xmltree_node_appendchild(at, top), -1);
  freeobject(&doc_->node.ob);
  // The document is already freed, and TearDown would free it again if it stayed in owned_.
  owned_.clear();
}

}  // namespace
}  // namespace zel::test
