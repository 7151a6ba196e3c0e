// "newfromclipboard" of the application object: in the editor edition the
// copied boxes open in a new, untitled, unlocked patcher window; in the
// runtime edition nothing opens.

#include <gtest/gtest.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <cstring>
#include <string>
#include <vector>

#include "app/zelobj_internal.h"
#include "kernel/core/target_flags_internal.h"
#include "patcheredit/clipboard.h"
#include "patcheredit/jpatchercontroller.h"
#include "patcherview/patcherview_internal.h"
#include "tests/kernel/sys/sched_testing.h"
#include "zel/application.h"
#include "zel/jpatchline.h"
#include "zel/patcherview.h"
#include "zel/systemclip.h"
#include "zel/zel.h"

namespace {

// Two boxes and their cord, as a copy in a patcher puts them on the clipboard.
const char *kCopied = R"({ "boxes" : [
  { "box" : { "id" : "obj-1", "zelclass" : "newobj", "text" : "+ 1", "numinlets" : 2, "numoutlets" : 1,
              "patching_rect" : [ 40.0, 30.0, 50.0, 22.0 ] } },
  { "box" : { "id" : "obj-2", "zelclass" : "newobj", "text" : "print", "numinlets" : 1, "numoutlets" : 0,
              "patching_rect" : [ 40.0, 90.0, 50.0, 22.0 ] } } ],
  "lines" : [ { "patchline" : { "source" : [ "obj-1", 0 ], "destination" : [ "obj-2", 0 ] } } ] })";

// Holds what a test has to put back: the target flags, which are global, and the patchers it
// opened, which are freed through the made list.
class NewFromClipboard : public zel::test::SchedTest {
 protected:
  void SetUp() override {
    SchedTest::SetUp();
    // Read before a test changes the flags, so that TearDown can restore them for whatever runs
    // next in the process.
    flags = zel::core::targetFlags();
    m_obj_init();
    jpatcher_initclass();
    // SetUp runs for each test, but a function's static is initialised once per process, so these
    // classes are registered a single time.
    static bool once = [] {
      jwind_initclass();
      patcherview_initjuce();
      zel::patcherview::patcherview_initclass();
      jpatchline_initclass();
      jpatchercontroller_initclass();
      undomanager_initclass();
      zel::patcheredit::clipboard_initclass();
      return true;
    }();
    (void)once;
  }
  void TearDown() override {
    zel::core::setTargetFlags(flags);
    // Patchers go before the base class tears down its part, and while the JUCE member still
    // exists.
    for (t_object *p : made) freeobject(p);
    SchedTest::TearDown();
  }
  // Goes from the top window to its view and on to the patcher. Null at any stage gives null, so
  // "no window" and "a window without a view" look the same to the caller.
  t_object *frontPatcher() {
    t_object *front = jwind_gettopwindow();
    t_object *view = front ? jwind_getassoc(front) : nullptr;
    return view ? patcherview_get_patcher(view) : nullptr;
  }
  // Walks the patcher's linked list of cords or of boxes; for the text in kCopied the results are
  // 1 and 2.
  static long count(t_object *p, bool cords) {
    long n = 0;
    if (cords)
      for (t_object *l = jpatcher_get_firstline(p); l; l = jpatchline_get_nextline(l)) ++n;
    else
      for (t_object *b = jpatcher_get_firstobject(p); b; b = jbox_get_nextobject(b)) ++n;
    return n;
  }
  long flags = 0;
  std::vector<t_object *> made;
  juce::ScopedJuceInitialiser_GUI gui;
};

TEST_F(NewFromClipboard, OpensTheCopiedBoxesInAnUntitledPatcherInTheEditorEditionOnly) {
  ASSERT_EQ(systemclip_puttext(kCopied, (long)std::strlen(kCopied)), 0);
  t_object *app = &zel::app::instance()->ob;

  // The edition that must open nothing comes first. After the other one its window would be on
  // top, and the null check could no longer tell.
  zel::core::setTargetFlags(6);
  object_method(app, gensym("newfromclipboard"));
  EXPECT_EQ(frontPatcher(), nullptr) << "the runtime edition opened a patcher";

  zel::core::setTargetFlags(0x21);
  object_method(app, gensym("newfromclipboard"));
  t_object *p = frontPatcher();
  ASSERT_NE(p, nullptr) << "no patcher opened";
  // Recorded before the remaining checks, so TearDown frees the patcher whatever they find.
  made.push_back(p);
  EXPECT_EQ(count(p, false), 2);
  EXPECT_EQ(count(p, true), 1);
  EXPECT_EQ(object_attr_getlong(p, gensym("locked")), 0);
  const std::string title = jpatcher_get_name(p)->s_name;
  // Searching backwards from position 0 can match only at the start, so the result is 0 when the
  // title begins with the prefix and npos otherwise.
  EXPECT_EQ(title.rfind(jwind_getuntitledprefix(), 0), 0u) << title;
  EXPECT_NE(jpatchercontroller_haschanges(jpatcher_get_controller(p)), 0) << "closing it must ask to save it";
}

}  // namespace
