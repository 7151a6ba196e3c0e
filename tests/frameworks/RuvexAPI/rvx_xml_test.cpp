/*
 * Exercises the rvx_xml document reader from memory and from disk, and the look-ups made on what
 * it returns. A document is read first, its elements and attributes are then queried, and it is
 * freed last. Arrays of elements are released separately with rvx_disposeptr. Failures are
 * expected to give a null document together with an error code. Input that is malformed, nested
 * too deeply, expands too far or exceeds the size limit must all end that way.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "tests/frameworks/RuvexAPI/rvx_testing.h"

namespace {

// Has one "param" inside another, and a "kernel" list that mixes commas and spaces, so that
// nesting and both separators are covered.
const char kDoc[] =
    "<shader name=\"blur\" passes=\"3\" gain=\"0.5\" kernel=\"1, 2 3,4\">"
    "<param name=\"a\"><param name=\"b\"/></param>"
    "<other/><param name=\"c\">text</param></shader>";

t_rvx_xml_document *read(const char *text) {
  // Starts as an error, so a successful read has to write KERR_NONE itself for the check below to
  // pass.
  t_zel_err err = KERR_GENERIC;
  t_rvx_xml_document *doc = rvx_xml_document_read_buffer(text, (long)std::strlen(text), &err);
  EXPECT_EQ(err, doc ? KERR_NONE : KERR_GENERIC);
  return doc;
}

}  // namespace

TEST(RvxXml, ElementsByTagInDocumentOrder) {
  t_rvx_xml_document *doc = read(kDoc);
  ASSERT_NE(doc, nullptr);
  long count = 0;
  t_rvx_xml_element **list = rvx_xml_document_getelementsbytagname(doc, "param", &count);
  ASSERT_EQ(count, 3);
  const char *names[] = {"a", "b", "c"};
  // The nested "b" comes between "a" and "c": a parent is listed before its children, and these
  // before its later siblings.
  for (long i = 0; i < count; ++i) EXPECT_STREQ(rvx_xml_element_getattribute(list[i], "name"), names[i]);
  EXPECT_STREQ(rvx_xml_element_gettext(list[2]), "text");
  long inner = 0;
  // The search covers what lies below the element and not the element itself, so "a" finds "b"
  // alone.
  t_rvx_xml_element **sub = rvx_xml_element_getelementsbytagname(list[0], "param", &inner);
  ASSERT_EQ(inner, 1);
  EXPECT_STREQ(rvx_xml_element_getattribute(sub[0], "name"), "b");
  rvx_disposeptr(sub);
  rvx_disposeptr(list);
  // No match gives a null list and resets the count, which still held 3.
  EXPECT_EQ(rvx_xml_document_getelementsbytagname(doc, "none", &count), nullptr);
  EXPECT_EQ(count, 0);
  rvx_xml_document_free(doc);
}

TEST(RvxXml, AttributesAsLongFloatSymbolAndFloatArray) {
  t_rvx_xml_document *doc = read(kDoc);
  ASSERT_NE(doc, nullptr);
  t_rvx_xml_element *root = rvx_xml_document_getroot(doc);
  t_atom_long passes = 0;
  EXPECT_EQ(rvx_xml_element_getattribute_long(root, "passes", &passes), KERR_NONE);
  EXPECT_EQ(passes, 3);
  float gain = 0;
  EXPECT_EQ(rvx_xml_element_getattribute_float(root, "gain", &gain), KERR_NONE);
  EXPECT_FLOAT_EQ(gain, 0.5f);
  t_symbol *name = nullptr;
  EXPECT_EQ(rvx_xml_element_getattribute_sym(root, "name", &name), KERR_NONE);
  // Symbols are unique per name, so comparing pointers compares the names.
  EXPECT_EQ(name, gensym("blur"));
  // A failed conversion must leave the caller's value alone, which lets callers preset a default.
  t_atom_long kept = 99;
  EXPECT_EQ(rvx_xml_element_getattribute_long(root, "name", &kept), KERR_GENERIC);  // not a number
  EXPECT_EQ(rvx_xml_element_getattribute_long(root, "missing", &kept), KERR_GENERIC);
  EXPECT_EQ(kept, 99);

  // The array has one place more than the size passed, so the third value shows whether the call
  // wrote past the two it was allowed.
  float values[3] = {-1, -1, -1};
  float guard = -7;
  EXPECT_EQ(rvx_xml_element_getattribute_float_array(root, "kernel", 2, values), 4);  // four found, two written
  EXPECT_FLOAT_EQ(values[0], 1);
  EXPECT_FLOAT_EQ(values[1], 2);
  EXPECT_FLOAT_EQ(values[2], -1);
  EXPECT_FLOAT_EQ(guard, -7);
  EXPECT_EQ(rvx_xml_element_getattribute_float_array(root, "missing", 3, values), 0);

  t_rvx_xml_attribute *node = rvx_xml_element_getattributenode(root, "gain");
  ASSERT_NE(node, nullptr);
  EXPECT_EQ(node->name, gensym("gain"));
  std::string seen;
  rvx_xml_element_attributes_funall(
      root, [](t_rvx_xml_attribute *a, void *arg) { *static_cast<std::string *>(arg) += a->name->s_name + std::string(" "); },
      &seen);
  // The callback is run in the order in which the attributes stand in the tag.
  EXPECT_EQ(seen, "name passes gain kernel ");
  rvx_xml_document_free(doc);
}

TEST(RvxXml, MalformedOrHostileDocumentsGiveAnErrorAndNoDocument) {
  zel::test::TestConsole console;
  std::string deep;
  // One level more than the limit, in a document that is otherwise well formed, so depth alone is
  // the reason for refusal.
  for (int i = 0; i < RVX_XML_MAX_DEPTH + 1; ++i) deep += "<a>";
  for (int i = 0; i < RVX_XML_MAX_DEPTH + 1; ++i) deep += "</a>";
  // Entity a is 40 letters and each later one names its predecessor ten times, so f expands to 40
  // * 10^5 = 4,000,000 letters and is used twice.
  std::string laughs =
      "<?xml version=\"1.0\"?><!DOCTYPE l [<!ENTITY a \"aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa\">"
      "<!ENTITY b \"&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;\"><!ENTITY c \"&b;&b;&b;&b;&b;&b;&b;&b;&b;&b;\">"
      "<!ENTITY d \"&c;&c;&c;&c;&c;&c;&c;&c;&c;&c;\"><!ENTITY e \"&d;&d;&d;&d;&d;&d;&d;&d;&d;&d;\">"
      "<!ENTITY f \"&e;&e;&e;&e;&e;&e;&e;&e;&e;&e;\">]><l>&f;&f;</l>";  // 8 MB from 500 bytes
  const std::string cases[] = {"<a><b></a>", "", "no xml at all", "<a attr=1/>", deep, laughs};
  for (const std::string &text : cases) {
    SCOPED_TRACE(text.substr(0, 40));
    // Starts as success, so each refusal has to report its error.
    t_zel_err err = KERR_NONE;
    EXPECT_EQ(rvx_xml_document_read_buffer(text.data(), (long)text.size(), &err), nullptr);
    EXPECT_NE(err, KERR_NONE);
  }
  t_zel_err err = KERR_NONE;
  // The text is far shorter than the length claimed for it, so the refusal must come before any of
  // it is read.
  EXPECT_EQ(rvx_xml_document_read_buffer("<a/>", RVX_XML_MAX_BYTES + 1, &err), nullptr);  // refused by size
  EXPECT_NE(err, KERR_NONE);
}

TEST(RvxXml, ReadsADocumentByPathAndName) {
  // An array and not a pointer to a literal, because mkdtemp writes the generated name over the X
  // characters.
  char folder[] = "/tmp/rvxxmlXXXXXX";
  ASSERT_NE(mkdtemp(folder), nullptr);
  std::string file = std::string(folder) + "/doc.xml";
  FILE *f = fopen(file.c_str(), "w");
  ASSERT_NE(f, nullptr);
  fputs(kDoc, f);
  fclose(f);
  short path = 0;
  char name[MAX_FILENAME_CHARS] = "";
  // Splits the full name into a folder number and a file name, the two parts the reader takes.
  ASSERT_EQ(path_frompathname(file.c_str(), &path, name), 0);
  t_zel_err err = KERR_GENERIC;
  t_rvx_xml_document *doc = rvx_xml_document_read(path, name, &err);
  ASSERT_NE(doc, nullptr);
  EXPECT_EQ(rvx_xml_element_getname(rvx_xml_document_getroot(doc)), gensym("shader"));
  rvx_xml_document_free(doc);
  EXPECT_EQ(rvx_xml_document_read(path, "missing.xml", &err), nullptr);
  EXPECT_NE(err, KERR_NONE);

  // A well-formed file past the size limit is refused before it is parsed.
  std::string big = std::string(folder) + "/big.xml";
  f = fopen(big.c_str(), "w");
  ASSERT_NE(f, nullptr);
  fputs("<a>", f);
  std::string filler(1 << 20, ' ');
  // Writes blocks of 1 MiB until the total is above the limit, so the file is too large whatever
  // value the limit has.
  for (long written = 0; written <= RVX_XML_MAX_BYTES; written += (long)filler.size()) fputs(filler.c_str(), f);
  fputs("</a>", f);
  fclose(f);
  err = KERR_NONE;
  EXPECT_EQ(rvx_xml_document_read(path, "big.xml", &err), nullptr);
  EXPECT_NE(err, KERR_NONE);
  // The files go first, since rmdir removes only an empty folder.
  remove(big.c_str());
  remove(file.c_str());
  rmdir(folder);
}
