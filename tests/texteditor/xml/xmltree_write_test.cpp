// Writing documents: the lines each kind of node gives, texts that must be
// written so they read back, the file cut to what was written, the dialog,
// files that cannot be made or written, and what the converter leaves out.
// Also escaping, printing and the text collector.

#include <cstdio>
#include <cstring>
#include <filesystem>

#include "tests/texteditor/xml/xmltree_testing.h"

namespace zel::test {
namespace {

// Fixture for tests that build a tree by hand under doc_, or leave nodes loose, and compare the
// written text byte for byte. written() covers a whole document, nodeAt a single node at a chosen
// depth.
class XmltreeWrite : public XmlTest {
 protected:
  void SetUp() override {
    XmlTest::SetUp();
    doc_ = document();
  }
  // Returns the child, so a caller can build and descend in one statement: at = append(at, ...)
  // makes a chain, while append(r, ...) repeated makes siblings. A refused child is reported but
  // still returned, since the check does not stop the test.
  t_xmltree_node *append(t_xmltree_node *parent, t_xmltree_node *child) {
    EXPECT_EQ(xmltree_node_appendchild(parent, child), 0);
    return child;
  }
  // What xmltree_node_write gives for one node at a depth.
  std::string nodeAt(t_xmltree_node *x, long depth) {
    const std::string file = folder_.file("node.xml");
    // The cases share one file name, so the last output is removed first. Bytes left from a longer
    // case would otherwise spoil the next one, above all the blank text, which must give an empty
    // file.
    std::remove(file.c_str());
    t_filehandle f = nullptr;
    EXPECT_EQ(path_createsysfile(file.c_str(), 0, 0, &f), 0);
    xmltree_node_write(x, f, depth);
    // Closed before reading, so that the read sees the finished file.
    sysfile_close(f);
    return folder_.read("node.xml");
  }
  t_xmltree_document *doc_ = nullptr;
};

TEST_F(XmltreeWrite, EachKindOfNodeGivesItsLines) {
  t_xmltree_node *e = xmltree_document_createelement(doc_, gensym("e"));
  xmltree_element_setattribute_sym(e, gensym("title"), gensym("a&b"));
  xmltree_element_setattribute_long(e, gensym("n"), 1);
  t_xmltree_node *text = &xmltree_document_createtextnode(doc_, "a < b")->node;
  // Several lines in one text: each is trimmed, blank ones are dropped and the rest are indented
  // separately. At depth 1 this gives a tab and "one", then a tab and the escaped "two".
  t_xmltree_node *lines = &xmltree_document_createtextnode(doc_, "\n  one  \n\n\ttwo \"2\"\t\n")->node;
  // Comments and sections hold the same "a < b" as the plain text, to show that only the text gets
  // its "<" escaped.
  t_xmltree_node *comment = &xmltree_document_createcomment(doc_, "a < b")->node;
  t_xmltree_node *cdata = &xmltree_document_createcdatasection(doc_, "a < b")->node;
  t_xmltree_node *blank = &xmltree_document_createtextnode(doc_, " \n\t ")->node;
  struct Case {
    t_xmltree_node *node;
    long depth;
    const char *expected;
  } cases[] = {
      {e, 0, "<e title=\"a&amp;b\" n=\"1\" />\n"},
      {e, 2, "\t\t<e title=\"a&amp;b\" n=\"1\" />\n"},
      {text, 1, "\ta &lt; b\n"},
      {text, 0, "a &lt; b\n"},
      {lines, 1, "\tone\n\ttwo &quot;2&quot;\n"},
      {comment, 1, "\t<!--a < b-->\n"},
      {cdata, 0, "<![CDATA[a < b]]>\n"},
      {blank, 3, ""},
  };
  for (const Case &c : cases) EXPECT_EQ(nodeAt(c.node, c.depth), c.expected);
  // These nodes were never given a parent, so the test frees them itself.
  for (t_xmltree_node *x : {e, text, lines, comment, cdata, blank}) freeobject(&x->ob);
}

TEST_F(XmltreeWrite, CommentsAndSectionsThatWouldEndEarlyReadBack) {
  t_xmltree_node *r = append(&doc_->node, xmltree_document_createelement(doc_, gensym("r")));
  // XML allows no "--" inside a comment and no "-" right before its end. A space therefore goes
  // after a hyphen that is followed by another hyphen or by the end: "--b" becomes "- -b" and the
  // last "c-" becomes "c- ".
  append(r, &xmltree_document_createcomment(doc_, "a--b---c-")->node);
  // "]]>" would close the section, so it is split between "]]" and ">". Two of them give three
  // sections, holding "x]]", ">y]]" and ">".
  append(r, &xmltree_document_createcdatasection(doc_, "x]]>y]]>")->node);
  const std::string out = written(doc_);
  EXPECT_EQ(out, "<r>\n\t<!--a- -b- - -c- -->\n\t<![CDATA[x]]]]><![CDATA[>y]]]]><![CDATA[>]]>\n</r>\n");
  t_xmltree_document *back = parsed(out);
  t_xmltree_node *r2 = back->node.firstchild;
  ASSERT_NE(r2, nullptr);
  std::string comment, sections;
  // The split section comes back as three siblings, so their data is joined before comparing.
  // Joined, it equals the original, whereas the comment keeps its added spaces.
  for (t_xmltree_node *c : children(r2)) {
    if (c->nodetype == gensym("comment")) comment += dataOf(c);
    if (c->nodetype == gensym("cdata")) sections += dataOf(c);
  }
  EXPECT_EQ(comment, "a- -b- - -c- ");
  EXPECT_EQ(sections, "x]]>y]]>");
}

TEST_F(XmltreeWrite, TheFileIsCutToWhatWasWritten) {
  // The new text is 10 bytes long. If the old file were only overwritten from its start, 4990
  // bytes of 'o' would follow it.
  ASSERT_TRUE(folder_.write("out.xml", std::string(5000, 'o')));
  append(&doc_->node, xmltree_document_createelement(doc_, gensym("short")));
  EXPECT_EQ(written(doc_), "<short />\n");
  EXPECT_EQ(doc_->filename, gensym(folder_.file("out.xml").c_str()));
}

// Deep trees: the indent stops growing, so the file grows with the number
// of elements, and what is written reads back to the same depth.
TEST_F(XmltreeWrite, ADeepTreeWritesInBoundedIndentAndReadsBack) {
  // With full indent, levels 0 to 2999 would take 2999 * 3000 = 8,997,000 tabs, counting the
  // opening and closing lines. The limit below allows 300,000 bytes in all.
  constexpr long kDepth = 3000;
  t_xmltree_node *at = &doc_->node;
  for (long i = 0; i < kDepth; ++i) at = append(at, xmltree_document_createelement(doc_, gensym("n")));
  append(at, &xmltree_document_createtextnode(doc_, "leaf")->node);
  const std::string out = written(doc_);
  // One tab per level would give 9 MB; "<n>" and "</n>" lines with a short
  // indent give well under 100 bytes per level.
  EXPECT_LT(out.size(), size_t(kDepth) * 100) << "bytes written";
  EXPECT_EQ(out.substr(0, 4), "<n>\n");
  EXPECT_EQ(out.substr(out.size() - 5), "</n>\n");
  // Starts as a failure, so the 0 checked below must have been stored by the reading.
  t_zel_err result = -1;
  t_xmltree_document *back = parsed(out, &result);
  ASSERT_EQ(result, 0);
  // Down through the elements, past the blank texts the reader keeps.
  auto element = [](t_xmltree_node *parent) {
    // Gives null when no child is named "n", which ends the descent at the innermost element.
    t_xmltree_node *k = parent->firstchild;
    while (k && k->nodename != gensym("n")) k = k->nextsibling;
    return k;
  };
  long depth = 0;
  t_xmltree_node *deepest = &back->node;
  for (t_xmltree_node *e = element(deepest); e; e = element(e)) {
    deepest = e;
    ++depth;
  }
  EXPECT_EQ(depth, kDepth);
  std::string text;
  // The leaf was written on a line of its own, so blanks may surround it when read back. The check
  // therefore looks for the word, not for equality.
  for (t_xmltree_node *k = deepest->firstchild; k; k = k->nextsibling) text += dataOf(k);
  EXPECT_NE(text.find("leaf"), std::string::npos) << text;
}

TEST_F(XmltreeWrite, WithoutANameTheSaveDialogChooses) {
  ChoosingDialog dialog;
  append(&doc_->node, xmltree_document_createelement(doc_, gensym("d")));
  // No name is given, so the dialog is asked. It starts out cancelling, and a cancelled save
  // answers 0, not an error, and makes no file.
  EXPECT_EQ(xmltree_document_write(doc_, gensym("write"), 0, nullptr), 0);
  EXPECT_EQ(dialog.shown, 1);
  EXPECT_EQ(dialog.proposed, "untitled.xml");
  EXPECT_FALSE(folder_.exists("untitled.xml"));
  dialog.cancel = false;
  dialog.chosen = "chosen.xml";
  char name[MAX_FILENAME_CHARS] = "";
  // Turns the scratch folder into the path id that the dialog hands back together with the chosen
  // name.
  ASSERT_EQ(path_frompathname(folder_.path().c_str(), &dialog.path, name), 0);
  EXPECT_EQ(xmltree_document_write(doc_, gensym("write"), 0, nullptr), 0);
  EXPECT_EQ(folder_.read("chosen.xml"), "<d />\n");
  EXPECT_EQ(doc_->path, dialog.path);
}

TEST_F(XmltreeWrite, AFileThatCannotBeMadeIsReported) {
  // The folders "no/such" do not exist, so the file cannot be created.
  const std::string name = folder_.file("no/such/folder.xml");
  t_atom a;
  atom_setsym(&a, gensym(name.c_str()));
  EXPECT_EQ(xmltree_document_write(doc_, gensym("write"), 1, &a), -1);
  EXPECT_EQ(posted(), std::vector<std::string>{"xmltree_document_write: could not open file " + name});
}

// A name past the 511-byte limit is refused: cut to the limit it would name
// another file, which must not be made.
TEST_F(XmltreeWrite, ANameTooLongIsRefusedNotCut) {
  const std::string dir = folder_.file(std::string(200, 'd')) + "/" + std::string(200, 'e');
  ASSERT_TRUE(std::filesystem::create_directories(dir));
  // The slash and ".xml" take 5 bytes, and the 'f's fill the rest up to 511. The folder's own path
  // must not exceed 506 bytes, or the unsigned count would wrap.
  const std::string cut = dir + "/" + std::string(511 - dir.size() - 5, 'f') + ".xml";
  ASSERT_EQ(cut.size(), 511u);
  // The first 511 bytes of this name are exactly the name above, so a writer that shortened it
  // would create that file in a folder that does exist.
  const std::string longer = cut + "/more.xml";
  t_atom a;
  atom_setsym(&a, gensym(longer.c_str()));
  EXPECT_EQ(xmltree_document_write(doc_, gensym("write"), 1, &a), -1);
  EXPECT_EQ(posted(), std::vector<std::string>{"xmltree_document_write: could not open file " + longer});
  EXPECT_FALSE(std::filesystem::exists(cut));
}

// A full disk: the writer stops, answers -1 and says so once.
TEST_F(XmltreeWrite, AFailedWriteIsReportedOnce) {
  t_xmltree_node *r = append(&doc_->node, xmltree_document_createelement(doc_, gensym("root")));
  for (int i = 0; i < 50; ++i) append(r, xmltree_document_createelement(doc_, gensym("child")));
  // The fifty child lines alone need 550 bytes, 11 each, so 64 bytes run out early, with many
  // writes still to come that could each report again.
  char room[64];
  t_filehandle f = nullptr;
  ASSERT_EQ(sysfile_openptrsize(room, sizeof room, SYSFILE_WRITABLE, &f), 0);
  EXPECT_EQ(xmltree_document_do_write_tofilehandle(doc_, f, 0), -1);
  sysfile_close(f);
  const std::vector<std::string> lines = posted();
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0].rfind("xmltree_document_write: error", 0), 0u) << lines[0];
  // A null handle is answered with -1 as well.
  EXPECT_EQ(xmltree_document_do_write_tofilehandle(doc_, nullptr, 0), -1);
}

TEST_F(XmltreeWrite, TextTheEncodingCannotHoldIsLeftOutAndSaid) {
  xmltree_document_createheader(doc_, gensym("us-ascii"));
  t_xmltree_node *r = append(&doc_->node, xmltree_document_createelement(doc_, gensym("r")));
  // The whole node is dropped, not just the one character: "caf" is missing from the output too,
  // while the plain text beside it stays.
  append(r, &xmltree_document_createtextnode(doc_, "caf\xc3\xa9")->node);
  append(r, &xmltree_document_createtextnode(doc_, "plain")->node);
  append(r, &xmltree_document_createcomment(doc_, "na\xc3\xafve")->node);
  EXPECT_EQ(written(doc_), "<?xml version=\"1.0\" encoding=\"us-ascii\" standalone=\"yes\"?>\n\n<r>\n\tplain\n</r>\n");
  // The converter reports each failure itself; the writer says once what
  // it means for the file.
  std::vector<std::string> ours;
  for (const std::string &line : posted())
    if (line.rfind("xmltree_document_write:", 0) == 0) ours.push_back(line);
  // A text and a comment were both left out, yet the writer posts a single line, naming the
  // encoding and the file.
  EXPECT_EQ(ours, std::vector<std::string>{"xmltree_document_write: text that cannot be converted to us-ascii was left out of " +
                                           folder_.file("out.xml")});
}

TEST_F(XmltreeWrite, EscapingTheFourCharacters) {
  struct Case {
    const char *text;
    const char *expected;  // null: nothing to escape
  } cases[] = {{"plain 'text'", nullptr}, {"a&<\"", "a&amp;&lt;&quot;"}, {">", "&gt;"}, {"", nullptr}};
  for (const Case &c : cases) {
    long length = long(std::strlen(c.text));
    const long given = length;
    char *out = xmltree_convert_entities(c.text, &length);
    // Null means that nothing needed escaping: the length is left alone and the caller goes on
    // with its own text. An apostrophe is not escaped.
    if (!c.expected) {
      EXPECT_EQ(out, nullptr) << c.text;
      EXPECT_EQ(length, given);
      continue;
    }
    ASSERT_NE(out, nullptr) << c.text;
    EXPECT_STREQ(out, c.expected);
    EXPECT_EQ(length, long(std::strlen(c.expected)));
    // The escaped copy belongs to the caller.
    sysmem_freeptr(out);
  }
  // The length goes in as 4 and comes out as 1 + 5 + 4 + 6 = 16, for "a", "&amp;", "&lt;" and
  // "&quot;".
  long sixteen = 4;
  char *e = xmltree_convert_entities("a&<\"", &sixteen);
  EXPECT_EQ(sixteen, 16);
  sysmem_freeptr(e);
}

TEST_F(XmltreeWrite, PrintingShowsEveryNodeAsAnElement) {
  t_xmltree_document *d = parsed("<a k=\"v\"><b>text</b><c/></a>");
  xmltree_document_print(d);
  // A text node shows as an empty element without its words, and each level indents by four
  // spaces.
  EXPECT_EQ(posted(), (std::vector<std::string>{"<a k=\"v\">", "    <b>", "        <text />", "    </b>",
                                                 "    <c />", "</a>"}));
  t_xmltree_node *a = d->node.firstchild;
  xmltree_element_setattribute_sym(a, gensym("long"), gensym(std::string(3000, 'x').c_str()));
  xmltree_document_print(d);
  const std::vector<std::string> lines = posted();
  // Six lines for the tree and one notice. The six from the first printing were already taken by
  // the earlier posted().
  ASSERT_EQ(lines.size(), 7u);
  EXPECT_EQ(lines[0].size(), 1023u);
  EXPECT_EQ(lines[6], "xmltree_document_print: lines longer than 1023 bytes were cut");
}

TEST_F(XmltreeWrite, CollectingText) {
  t_xmltree_document *d =
      parsed("<p><a>Hello</a><b>\"World\"</b><c>a\n   b</c><d>TEXT_HERE</d><e>  </e><f>end </f><g>next</g></p>");
  t_linklist *texts = xmltree_document_getelementsbytagname(d, gensym("text"));
  ASSERT_NE(texts, nullptr);
  char buf[128];
  // The length in the context carries over from call to call, so each text is added behind the
  // ones before it.
  t_xmltree_textslurp context{buf, sizeof buf, 0};
  for (long i = 0; i < linklist_getsize(texts); ++i)
    xml_textslurp(static_cast<t_xmltree_node *>(linklist_getindex(texts, i)), &context);
  // Drops the list without its nodes, which still belong to the document.
  linklist_chuck(texts);
  // Double quotes become single ones, the line break with its indent becomes one space, and
  // TEXT_HERE and the blank text add nothing. The two spaces after "end" are its own and the
  // separator.
  EXPECT_STREQ(buf, "Hello 'World' a b end  next");
  EXPECT_EQ(context.length, long(std::strlen(buf)));
  // A small buffer takes what fits.
  char small[6];
  // Six bytes hold the five letters and the closing zero, but no separator.
  t_xmltree_textslurp tight{small, sizeof small, 0};
  xml_textslurp(d->node.firstchild->firstchild->firstchild, &tight);
  EXPECT_STREQ(small, "Hello");
}

}  // namespace
}  // namespace zel::test
