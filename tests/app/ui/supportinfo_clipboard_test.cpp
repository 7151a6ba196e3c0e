// "copysupportinfotoclipboard" puts the support report's JSON text on the
// system clipboard, where another program (here the toolkit's own
// clipboard reader) finds it.

#include <gtest/gtest.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <string>

#include "app/zelobj_internal.h"
#include "tests/kernel/sys/sched_testing.h"
#include "zel/dictobj.h"
#include "zel/host/symbols.h"
#include "zel/zel.h"

namespace {

// Sends the application object the copy command, reads the clipboard back through JUCE and parses
// the text as a dictionary, so the report has to be well-formed JSON as well as present.
class SupportInfoClipboard : public zel::test::SchedTest {
 protected:
  void SetUp() override {
    SchedTest::SetUp();
    m_obj_init();
  }
};

TEST_F(SupportInfoClipboard, TheReportIsThePastedJsonText) {
  // A known marker goes in first; if the command copies nothing, the marker is still there and the
  // test stops before parsing.
  juce::SystemClipboard::copyTextToClipboard("before");
  t_object *app = &zel::app::instance()->ob;
  object_method(app, gensym("copysupportinfotoclipboard"));
  const std::string pasted = juce::SystemClipboard::getTextFromClipboard().toStdString();
  ASSERT_NE(pasted, "before");
  t_dictionary *d = nullptr;
  char error[256] = {};
  ASSERT_EQ(dictobj_dictionaryfromstring(&d, pasted.c_str(), 1, error), 0) << error << "\n" << pasted;
  ASSERT_TRUE(d);
  t_symbol *platform = nullptr, *os = nullptr;
  EXPECT_EQ(dictionary_getsym(d, gensym("platform"), &platform), 0);
  // Symbols are interned, so equal names share one pointer and comparing pointers is enough.
  EXPECT_EQ(platform, gensym("linux"));
  EXPECT_EQ(dictionary_getsym(d, gensym("osversion"), &os), 0);
  EXPECT_TRUE(dictionary_hasentry(d, gensym("schedinterval")));
  object_free(d);
}

}  // namespace
