// syntax_addtoken as a plug-in reaches it: the bundle "zeltestsyntax",
// built against the public headers only, adds names when it loads; the
// tokenisers colour them from then on. An unexported or misnamed function
// keeps the bundle from binding.
#include <gtest/gtest.h>

#include <string>

#include "tests/texteditor/editor/editor_testing.h"
#include "texteditor/editor/ExprCodeTokeniser.h"
#include "texteditor/editor/JSCodeTokeniser.h"
#include "zel/external.h"

namespace zel::test::jed {
namespace {

int typeOf(juce::CodeTokeniser &tokeniser, const char *word) {
  juce::CodeDocument doc;
  doc.replaceAllContent(word);
  juce::CodeDocument::Iterator it(doc);
  return tokeniser.readNextToken(it);
}

class SyntaxPlugin : public EditorTest {};

TEST_F(SyntaxPlugin, NamesAddedAtLoadAreColoured) {
  JSCodeTokeniser js;
  ExprCodeTokeniser expr;
  EXPECT_EQ(typeOf(js, "pluginCoreName"), 3);
  short path = 0;
  char name[MAX_FILENAME_CHARS];
  const std::string bundle = std::string(ZEL_TEST_BUNDLES) + "/zeltestsyntax.zlo";
  ASSERT_EQ(path_frompathname(bundle.c_str(), &path, name), 0);
  ASSERT_EQ(external_bundleload(name, "zeltestsyntax", path), 0);
  ASSERT_NE(class_findbyname(gensym("nobox"), gensym("zeltestsyntax")), nullptr);
  EXPECT_EQ(typeOf(js, "pluginCoreName"), 10);
  EXPECT_EQ(typeOf(js, "pluginObjectName"), 11);
  EXPECT_EQ(typeOf(expr, "pluginExprName"), 10) << "\".expr\" is the expression language's list";
  EXPECT_EQ(typeOf(js, "pluginExprName"), 3);
}

}  // namespace
}  // namespace zel::test::jed
