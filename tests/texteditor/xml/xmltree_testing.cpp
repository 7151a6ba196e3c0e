// The helpers of xmltree_testing.h.

#include "tests/texteditor/xml/xmltree_testing.h"

#include <cstring>

#include "tests/support/scratch_kernel.h"
#include "zel/service_tables.h"

namespace zel::test {

// Starts the kernel and the XML classes, makes, parses and writes documents for the fixtures, and
// checks a tree's links against its child lists. SetUp starts the kernel before a test asks for
// its first document; document() records each one in owned_, parsed() builds on it, and TearDown
// frees them. Console text reaches a test through posted(), file bytes through written(), and
// dialogs are answered by an object that installs itself while it lives.
void startXmltree() {
  startKernelInScratchHome(ZEL_TARGET_EDITOR | ZEL_TARGET_EDITOR2, [] { xmltree_init(); });
}

ChoosingDialog::ChoosingDialog() { set_dialog_interface(this); }
ChoosingDialog::~ChoosingDialog() { set_dialog_interface(nullptr); }

short ChoosingDialog::answer(char *name, short *p) {
  ++shown;
  // A cancelled dialog still counts in shown, and name and p stay as the caller passed them.
  if (cancel) return 1;
  std::strcpy(name, chosen.c_str());
  *p = path;
  return 0;
}

short ChoosingDialog::open_dialog(char *name, short *p, t_fourcc *type, const t_fourcc *, short) {
  if (type) *type = 0;
  return answer(name, p);
}

short ChoosingDialog::saveasdialog_extended(char *name, short *p, t_fourcc *, const t_fourcc *, short) {
  // Copied before answer() runs, because that overwrites name with the chosen one.
  proposed = name;
  return answer(name, p);
}

void XmlTest::SetUp() {
  startXmltree();
  // Drops the lines posted during start-up, so a test sees only its own.
  posted();
}

void XmlTest::TearDown() {
  // A test that frees its document itself must also clear owned_, or the document would be freed
  // twice here.
  for (t_xmltree_document *d : owned_) freeobject(&d->node.ob);
  owned_.clear();
}

t_xmltree_document *XmlTest::document() {
  auto *d = static_cast<t_xmltree_document *>(object_new(gensym("nobox"), gensym("xmltree_document")));
  EXPECT_NE(d, nullptr);
  if (d) owned_.push_back(d);
  return d;
}

t_xmltree_document *XmlTest::parsed(const std::string &text, t_zel_err *result) {
  t_xmltree_document *d = document();
  const t_zel_err err = xmltree_document_read_frombuffer(d, text.data(), long(text.size()));
  if (result)
    *result = err;
  else
    EXPECT_EQ(err, 0) << text;
  return d;
}

std::string XmlTest::written(t_xmltree_document *d, t_zel_err *result) {
  const std::string file = folder_.file("out.xml");
  t_atom a;
  atom_setsym(&a, gensym(file.c_str()));
  const t_zel_err err = xmltree_document_write(d, gensym("write"), 1, &a);
  if (result)
    *result = err;
  else
    EXPECT_EQ(err, 0);
  // out.xml is reused by each call, so a failed write answers "" rather than the bytes of an
  // earlier one.
  return err == 0 ? folder_.read("out.xml") : std::string();
}

std::vector<std::string> XmlTest::posted() {
  std::vector<std::string> out;
  for (const ConsoleLine &l : console_.take()) out.push_back(l.text);
  return out;
}

std::vector<t_xmltree_node *> XmlTest::children(t_xmltree_node *x) {
  std::vector<t_xmltree_node *> out;
  EXPECT_TRUE(linksHold(x));
  for (t_xmltree_node *c = x->firstchild; c; c = c->nextsibling) out.push_back(c);
  return out;
}

std::string XmlTest::dataOf(t_xmltree_node *x) {
  auto *c = reinterpret_cast<t_xmltree_charnode *>(x);
  return c && c->data ? std::string(c->data, size_t(c->length)) : std::string();
}

::testing::AssertionResult linksHold(t_xmltree_node *root) {
  // A stack on the heap instead of recursion, so a very deep tree can't exhaust the call stack.
  std::vector<t_xmltree_node *> stack{root};
  while (!stack.empty()) {
    t_xmltree_node *x = stack.back();
    stack.pop_back();
    std::vector<t_xmltree_node *> list;
    const long n = x->childnodes ? long(linklist_getsize(x->childnodes)) : 0;
    for (long i = 0; i < n; ++i) list.push_back(static_cast<t_xmltree_node *>(linklist_getindex(x->childnodes, i)));
    if (x->firstchild != (list.empty() ? nullptr : list.front()))
      return ::testing::AssertionFailure() << "firstchild of " << x->nodename->s_name;
    if (x->lastchild != (list.empty() ? nullptr : list.back()))
      return ::testing::AssertionFailure() << "lastchild of " << x->nodename->s_name;
    for (size_t i = 0; i < list.size(); ++i) {
      t_xmltree_node *c = list[i];
      if (c->parentnode != x) return ::testing::AssertionFailure() << "parent of child " << i;
      // For three children the expected indexes are null, 0, 1 here and 1, 2, null for
      // nextsibling.
      if (c->previoussibling != (i ? list[i - 1] : nullptr))
        return ::testing::AssertionFailure() << "previoussibling of child " << i;
      if (c->nextsibling != (i + 1 < list.size() ? list[i + 1] : nullptr))
        return ::testing::AssertionFailure() << "nextsibling of child " << i;
      stack.push_back(c);
    }
  }
  return ::testing::AssertionSuccess();
}

}  // namespace zel::test
