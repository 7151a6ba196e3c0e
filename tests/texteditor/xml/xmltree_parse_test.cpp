// Reading XML into documents: the nodes a buffer gives, errors by line and
// excerpt, reading files again, declarations, long texts and encodings.

#include "tests/texteditor/xml/xmltree_testing.h"

namespace zel::test {
namespace {

// Reads XML from memory through parsed() and from files through read(), then checks the node tree,
// the posted errors and the text written back. Files live in the fixture's scratch folder, which
// read() turns into a path number before it asks for the file by name. kinds() flattens one level
// of children into a string such as "text:text element:b ", so a tree's shape is compared in one
// step. Writing lays out white space afresh, so the expected output often differs from the source.
class XmltreeParse : public XmlTest {
 protected:
  // "read" of a file of the scratch folder, by its full path.
  t_zel_err read(t_xmltree_document *d, const std::string &name) {
    short path = 0;
    char file[MAX_FILENAME_CHARS] = "";
    EXPECT_EQ(path_frompathname(folder_.path().c_str(), &path, file), 0);
    // d is this function's own copy, so anything stored through &d stays here and the tests go on
    // using the pointer they passed.
    return xmltree_document_readfile(name.c_str(), path, &d);
  }
  std::string kinds(t_xmltree_node *x) {
    std::string out;
    // Each entry ends in a blank, the last one too, which is why the expected strings do as well.
    for (t_xmltree_node *c : children(x)) out += std::string(c->nodetype->s_name) + ":" + nameOf(c) + " ";
    return out;
  }
};

const char *const kABC = "<a>\n\t<b>x</b>\n\t<c/>\n</a>\n";

TEST_F(XmltreeParse, IndentedElementsGiveTheirWhiteSpaceAsText) {
  t_xmltree_document *d = parsed(kABC);
  std::vector<t_xmltree_node *> top = children(&d->node);
  ASSERT_EQ(top.size(), 1u);
  t_xmltree_node *a = top[0];
  // Two elements give five children, because the line breaks and tabs before, between and after
  // them are text nodes too.
  EXPECT_EQ(kinds(a), "text:text element:b text:text element:c text:text ");
  std::vector<t_xmltree_node *> in = children(a);
  EXPECT_EQ(dataOf(in[0]), "\n\t");
  EXPECT_EQ(dataOf(children(in[1]).at(0)), "x");
  EXPECT_EQ(in[1]->ownerdocument, &d->node);
  // The writer indents by depth and puts "x" on a line of its own. The texts that hold nothing but
  // white space do not show up as extra blank lines.
  EXPECT_EQ(written(d), "<a>\n\t<b>\n\t\tx\n\t</b>\n\t<c />\n</a>\n");
}

TEST_F(XmltreeParse, AttributesArriveAsSpecifiedText) {
  t_xmltree_document *d = parsed("<e n=\"1\" title=\"a &amp; b\">one &lt; two<![CDATA[<raw>]]><!--note--></e>");
  t_xmltree_node *e = d->node.firstchild;
  ASSERT_EQ(linklist_getsize(e->attributes), 2);
  auto *n = static_cast<t_xmltree_attribute *>(linklist_getindex(e->attributes, 0));
  EXPECT_EQ(nameOf(&n->node), "n");
  EXPECT_EQ(n->specified, 1);
  EXPECT_EQ(n->node.valueform, XMLTREE_VALUE_TEXT);
  EXPECT_EQ(xmltree_element_getattribute_long(e, gensym("n")), 1);
  // Read as a symbol, the value "a & b" gives its first atom alone, not the whole text.
  EXPECT_EQ(xmltree_element_getattribute_sym(e, gensym("title")), gensym("a"));
  EXPECT_EQ(kinds(e), "text:text cdata:cdata comment:comment ");
  // The entity does not split the text: "one &lt; two" is a single node, while the CDATA section
  // and the comment become nodes of their own.
  EXPECT_EQ(dataOf(e->firstchild), "one < two");
  EXPECT_EQ(dataOf(e->firstchild->nextsibling), "<raw>");
  EXPECT_EQ(dataOf(e->lastchild), "note");
}

TEST_F(XmltreeParse, AMalformedThirdLineIsReportedWithItsExcerpt) {
  const std::string text = "<a>\n<b>\n<c></b> tail\n</a>\n";
  t_zel_err err = 0;
  t_xmltree_document *d = parsed(text, &err);
  EXPECT_EQ(err, -1);
  // expat places a mismatched tag at its name.
  const size_t at = text.find("</b>") + 2;
  // Two lines of 4 bytes and the 3 of <c> put </b> at byte 11, so its name is at 13. The excerpt
  // runs from there to the end of the line.
  EXPECT_EQ(posted(), (std::vector<std::string>{
                          "xmltree_document: error reading buffer at byte offset " + std::to_string(at) +
                              " / mismatched tag",
                          "line (3): b> tail"}));
  // Nodes made before the error stay in the document, here a with its line break and the element
  // b.
  t_xmltree_node *a = d->node.firstchild;
  ASSERT_NE(a, nullptr);
  EXPECT_EQ(nameOf(a), "a");
  EXPECT_EQ(kinds(a), "text:text element:b ");
}

TEST_F(XmltreeParse, AFileReadAgainReplacesABufferReadAgainAdds) {
  ASSERT_TRUE(folder_.write("one.xml", "<one/>"));
  ASSERT_TRUE(folder_.write("two.xml", "<two/>"));
  t_xmltree_document *d = document();
  ASSERT_EQ(read(d, "one.xml"), 0);
  ASSERT_EQ(read(d, "two.xml"), 0);
  EXPECT_EQ(kinds(&d->node), "element:two ");
  EXPECT_EQ(d->filename, gensym("two.xml"));
  // A file that cannot be found leaves the tree as it was: "two" is still there in the last check.
  EXPECT_EQ(read(d, "missing.xml"), -1);
  // The 4 is the length of "<x/>" in bytes. Reading from a buffer appends to the top level,
  // whereas reading a file first drops what was there.
  EXPECT_EQ(xmltree_document_read_frombuffer(d, "<x/>", 4), 0);
  EXPECT_EQ(xmltree_document_read_frombuffer(d, "<y/>", 4), 0);
  EXPECT_EQ(kinds(&d->node), "element:two element:x element:y ");
}

TEST_F(XmltreeParse, AMalformedFileNamesItsPath) {
  ASSERT_TRUE(folder_.write("bad.xml", "<a>\n</b>"));
  t_xmltree_document *d = document();
  EXPECT_EQ(read(d, "bad.xml"), -1);
  const std::vector<std::string> lines = posted();
  ASSERT_EQ(lines.size(), 2u);
  short path = 0;
  char file[MAX_FILENAME_CHARS] = "", full[MAX_PATH_CHARS] = "";
  ASSERT_EQ(path_frompathname(folder_.path().c_str(), &path, file), 0);
  ASSERT_EQ(path_topathname(path, "bad.xml", full), 0);
  EXPECT_EQ(lines[0], std::string("xmltree_document: error reading file ") + full + " at byte offset 6 / mismatched tag");
  EXPECT_EQ(lines[1], "line (2): b>");
}

TEST_F(XmltreeParse, ReadByMessageFindsTheFileOrAnswersMinusOne) {
  ASSERT_TRUE(folder_.write("msg.xml", "<m/>"));
  t_xmltree_document *d = document();
  t_atom a;
  atom_setsym(&a, gensym(folder_.file("msg.xml").c_str()));
  EXPECT_EQ(xmltree_document_read(d, gensym("read"), 1, &a), 0);
  EXPECT_EQ(kinds(&d->node), "element:m ");
  atom_setsym(&a, gensym(folder_.file("nothere.xml").c_str()));
  EXPECT_EQ(xmltree_document_read(d, gensym("read"), 1, &a), -1);
  // Failing to find the file is told by the return value alone; nothing is posted.
  EXPECT_EQ(posted(), std::vector<std::string>{});
}

TEST_F(XmltreeParse, ReadWithoutANameAsksTheOpenDialog) {
  ASSERT_TRUE(folder_.write("picked.xml", "<picked/>"));
  ChoosingDialog dialog;
  t_xmltree_document *d = document();
  // The dialog starts out cancelling, so this first call must answer -1 and leave the document
  // empty.
  EXPECT_EQ(xmltree_document_read(d, gensym("read"), 0, nullptr), -1);
  EXPECT_EQ(d->node.firstchild, nullptr);
  dialog.cancel = false;
  dialog.chosen = "picked.xml";
  char name[MAX_FILENAME_CHARS] = "";
  // Called for the folder's path number, which the dialog then reports as the place of the chosen
  // file.
  ASSERT_EQ(path_frompathname(folder_.path().c_str(), &dialog.path, name), 0);
  EXPECT_EQ(xmltree_document_read(d, gensym("read"), 0, nullptr), 0);
  // Two showings, as the cancelled one counts as well.
  EXPECT_EQ(dialog.shown, 2);
  EXPECT_EQ(kinds(&d->node), "element:picked ");
  EXPECT_EQ(d->path, dialog.path);
}

TEST_F(XmltreeParse, TheDeclarationsEncodingDecidesTheHeader) {
  // The comparison with "UTF-8" minds the case: that exact spelling, like no declaration at all,
  // gives header 0 and output that begins with the root. The lower-case spelling or a declaration
  // without encoding gives 1 and a full declaration line.
  struct Case {
    const char *declaration;
    char header;
    const char *writtenStart;
  } cases[] = {
      {"<?xml version=\"1.0\" encoding=\"UTF-8\"?>", 0, "<r />"},
      {"<?xml version=\"1.0\" encoding=\"utf-8\"?>", 1,
       "<?xml version=\"1.0\" encoding=\"utf-8\" standalone=\"yes\"?>\n\n<r />"},
      {"<?xml version=\"1.0\"?>", 1, "<?xml version=\"1.0\" encoding=\"utf-8\" standalone=\"yes\"?>\n\n<r />"},
      {"", 0, "<r />"},
  };
  for (const Case &c : cases) {
    t_xmltree_document *d = parsed(std::string(c.declaration) + "<r/>");
    EXPECT_EQ(d->header, c.header) << c.declaration;
    // rfind with position 0 can match at the start alone, so this checks how the written text
    // begins.
    EXPECT_EQ(written(d).rfind(c.writtenStart, 0), 0u) << c.declaration;
  }
}

TEST_F(XmltreeParse, AProcessingInstructionIsKeptAndWritten) {
  t_xmltree_document *d = parsed("<?first a?><r><?style sheet=\"x\"?></r>");
  EXPECT_EQ(d->pi, 1);
  // The document has room for one instruction, so the later "style" replaces "first". On writing
  // it stands ahead of the root although it was read inside r.
  EXPECT_EQ(d->pitarget, gensym("style"));
  EXPECT_EQ(d->pidata, gensym("sheet=\"x\""));
  EXPECT_EQ(written(d), "<?style sheet=\"x\"?>\n\n<r />\n");
}

// expat hands a long text over in pieces; every piece is kept.
TEST_F(XmltreeParse, ATwentyThousandByteTextComesBackWhole) {
  std::string text, expected;
  // Each turn adds 25 source bytes, 20 plain and 5 for the entity, so 800 turns make 20000. The
  // entity shrinks to one character, leaving 16800 in the node.
  for (int i = 0; i < 800; ++i) {
    text += "0123456789abcdefghij&amp;";
    expected += "0123456789abcdefghij&";
  }
  ASSERT_EQ(text.size(), 20000u);
  t_xmltree_document *d = parsed("<t>" + text + "</t>");
  EXPECT_EQ(dataOf(d->node.firstchild->firstchild), expected);
  // Writing escapes each & again, so the source form comes back, not the decoded one.
  EXPECT_EQ(written(d), "<t>\n\t" + text + "\n</t>\n");
}

// A document read from ISO 8859-1 (expat gives UTF-8) stays right when
// read again, and is written back in its own encoding.
TEST_F(XmltreeParse, ALatinOneFileReadTwiceKeepsItsLetters) {
  const std::string latin = "<?xml version=\"1.0\" encoding=\"iso-8859-1\"?><r>caf\xe9</r>";
  ASSERT_TRUE(folder_.write("latin.xml", latin));
  t_xmltree_document *d = document();
  ASSERT_EQ(read(d, "latin.xml"), 0);
  // If the second read started from text that was already UTF-8 but still treated it as Latin-1,
  // the two bytes of the accented letter would become four.
  ASSERT_EQ(read(d, "latin.xml"), 0);
  EXPECT_EQ(dataOf(d->node.firstchild->firstchild), "caf\xc3\xa9");
  // The letter leaves as the single byte e9 again, and the declaration gains a standalone entry
  // that the source did not have.
  EXPECT_EQ(written(d),
            "<?xml version=\"1.0\" encoding=\"iso-8859-1\" standalone=\"yes\"?>\n\n<r>\n\tcaf\xe9\n</r>\n");
}

// Entities a document type declares stay unexpanded; nothing is fetched.
TEST_F(XmltreeParse, DeclaredEntitiesAreNotExpanded) {
  t_xmltree_document *d =
      parsed("<!DOCTYPE r [<!ENTITY big \"BIG\"><!ENTITY ext SYSTEM \"/etc/passwd\">]><r>a&big;b&ext;c&#65;</r>");
  // Both declared references leave nothing behind, so a, b and c close up. &#65; is a character
  // reference, which needs no declaration, and gives "A".
  EXPECT_EQ(dataOf(d->node.firstchild->firstchild), "abcA");
}

}  // namespace
}  // namespace zel::test
