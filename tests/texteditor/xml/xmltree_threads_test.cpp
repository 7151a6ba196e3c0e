// Children added from several threads into one document: the document's
// lock keeps the list and its links whole (run under ThreadSanitizer in CI).

#include <thread>

#include "tests/texteditor/xml/xmltree_testing.h"

namespace zel::test {
namespace {

// Two threads append, insert and remove children below one root at the same time. Once both are
// joined, the links must hold, and the list's size, a walk along nextsibling and a count worked
// out beforehand must agree.
class XmltreeThreads : public XmlTest {};

TEST_F(XmltreeThreads, AppendsFromTwoThreadsKeepTheLinks) {
  constexpr int kEach = 2000;
  t_xmltree_document *d = document();
  t_xmltree_node *root = xmltree_document_createelement(d, gensym("root"));
  ASSERT_EQ(xmltree_node_appendchild(&d->node, root), 0);
  ASSERT_EQ(xmltree_node_appendchild(root, xmltree_document_createelement(d, gensym("first"))), 0);
  long expected = 1;
  // Each round appends one node, adds another on multiples of 10 and removes one on multiples of
  // 7. Per thread that is 2000 + 200 - 286 = 1914, so with "first" the total is 3829.
  for (int i = 0; i < kEach; ++i) expected += 2 * (1 + (i % 10 == 0) - (i % 7 == 0));
  auto work = [&](const char *name) {
    for (int i = 0; i < kEach; ++i) {
      t_xmltree_node *n = xmltree_document_createelement(d, gensym(name));
      if (xmltree_node_appendchild(root, n) != 0) return;
      if (i % 10 == 0) xmltree_node_insertbefore(root, xmltree_document_createelement(d, gensym(name)), nullptr);
      if (i % 7 == 0) xmltree_node_removechild(root, n);
    }
  };
  std::thread a(work, "a"), b(work, "b");
  a.join();
  b.join();
  EXPECT_TRUE(linksHold(&d->node));
  long size = long(linklist_getsize(root->childnodes));
  long walked = 0;
  for (t_xmltree_node *c = root->firstchild; c; c = c->nextsibling) ++walked;
  EXPECT_EQ(walked, size);
  EXPECT_EQ(size, expected);
}

}  // namespace
}  // namespace zel::test
