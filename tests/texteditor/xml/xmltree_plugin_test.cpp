// The exported XML functions as a plug-in reaches them: the bundle
// "zeltestxml", built against the public headers only, builds a document,
// sets and reads values and attributes, walks the records and writes the
// document. A misnamed or unexported function keeps the bundle from
// binding; a mis-declared one gives answers or bytes other than these.

#include "tests/texteditor/xml/xmltree_testing.h"
#include "zel/external.h"

namespace zel::test {
namespace {

class XmltreePlugin : public XmlTest {
 protected:
  void SetUp() override {
    XmlTest::SetUp();
    if (!class_findbyname(gensym("nobox"), gensym("zeltestxml"))) {
      short path = 0;
      char name[MAX_FILENAME_CHARS];
      const std::string bundle = std::string(ZEL_TEST_BUNDLES) + "/zeltestxml.zlo";
      ASSERT_EQ(path_frompathname(bundle.c_str(), &path, name), 0);
      ASSERT_EQ(external_bundleload(name, "zeltestxml", path), 0);
    }
    answers_ = dictionary_new();
  }
  void TearDown() override {
    freeobject(reinterpret_cast<t_object *>(answers_));
    XmlTest::TearDown();
  }
  double number(const char *key) {
    t_atom a;
    EXPECT_EQ(dictionary_getatom(answers_, gensym(key), &a), KERR_NONE) << key;
    return atom_getfloat(&a);
  }
  std::string symbol(const char *key) {
    t_symbol *s = nullptr;
    EXPECT_EQ(dictionary_getsym(answers_, gensym(key), &s), KERR_NONE) << key;
    return s ? s->s_name : "";
  }
  t_dictionary *answers_ = nullptr;
};

TEST_F(XmltreePlugin, BuildsReadsAndWritesADocument) {
  t_object *plugin = static_cast<t_object *>(object_new(gensym("nobox"), gensym("zeltestxml")));
  ASSERT_NE(plugin, nullptr);
  const std::string file = folder_.file("plugin.xml");
  EXPECT_EQ(object_method(plugin, gensym("run"), gensym(file.c_str()), answers_), nullptr);
  freeobject(plugin);

  struct Case {
    const char *key;
    double expected;
  } numbers[] = {
      {"xmltree_node_appendchild", 0},
      {"xmltree_element_setattribute_sym", 0},
      {"xmltree_element_getattribute_long", 3},
      {"xmltree_element_getattribute_float", 0.5},
      {"xmltree_element_getattribute_long_array", 3},
      {"filled1", 5},
      {"xmltree_node_insertbefore", 0},
      {"xmltree_node_getnodevalue_long", 42},
      {"xmltree_node_getnodevalue_float_array", 2},
      {"floats0", 2.5},
      {"length", 9},
      {"xmltree_node_haschildnodes", 1},
      {"children", 2},
      {"xmltree_node_removechild", 0},
      {"xmltree_document_write", 0},
  };
  for (const Case &c : numbers) EXPECT_DOUBLE_EQ(number(c.key), c.expected) << c.key;
  EXPECT_EQ(symbol("xmltree_element_getattribute_sym"), "zel");
  EXPECT_EQ(symbol("xmltree_node_getnodevalasstring"), "2.5 words");
  EXPECT_EQ(symbol("firstchild"), "item");
  EXPECT_EQ(symbol("readbuffer"), "extra");
  EXPECT_EQ(folder_.read("plugin.xml"),
            "<root name=\"zel\" count=\"3\" scale=\"0.5\" list=\"4 5 6\">\n"
            "\t<item id=\"7\" />\n"
            "\ta &lt; b &amp; c\n"
            "</root>\n");
}

}  // namespace
}  // namespace zel::test
