// The Preferences window as a person opens it from the menus: one single
// inspector window on "zel", brought forward when asked again, and the
// search-path command opening it on the row it names.

#include <gtest/gtest.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <cstdlib>
#include <string>

#include "app/interface.h"
#include "app/leastforms.h"
#include "app/zelobj_internal.h"
#include "tests/support/scratch_kernel.h"
#include "tests/support/ui_support.h"
#include "tools/inspector/singleinspector.h"
#include "zel/host/inspector.h"
#include "zel/patcherview.h"
#include "zel/zel.h"

namespace {

// Drives the application object with the messages that the menu commands send and then inspects
// the window that results. The fixture brings up a kernel in a scratch home, finds the application
// through the symbol "zel", and pumps the message loop after each command so that window work is
// done before the checks. The single inspector is looked up by the object it inspects, which
// serves the tests and the clean-up alike.
t_symbol *sym(const char *s) { return gensym(s); }

class PreferencesWindow : public testing::Test {
 protected:
  // The classes are registered in the callback handed to the kernel start; the GUI comes next, and
  // the application object is initialised last, ready for messages.
  void SetUp() override {
    zel::test::startKernelInScratchHome(0x21, [] {
      jpatcher_initclass();
      parameter_init();
      jpatcher_api_init();
    });
    zel::test::ui::startGui();
    m_obj_init();
  }
  void TearDown() override {
    // The window is found again through the application, so this also works after a test that
    // stopped early. Freeing the patcher is followed by a pump that lets pending messages run.
    if (t_singleinspector *x = singleinspector_forobject(app()))
      if (t_object *p = singleinspector_getpatcher(x)) object_free(p);
    zel::test::ui::pump(100);
  }
  static t_object *app() { return sym("zel")->s_thing; }
  static void send(const char *selector) {
    typedmess(app(), sym(selector), 0, nullptr);
    zel::test::ui::pump(100);
  }
  static t_object *viewOf(t_singleinspector *x) {
    t_object *p = singleinspector_getpatcher(x);
    return p ? jpatcher_get_firstview(p) : nullptr;
  }
  // The attribute name of the row the inspector has selected.
  static std::string selectedRow(t_singleinspector *x) {
    t_object *box = singleinspector_getinspector(x);
    if (!box) return "(no inspector)";
    const auto r = (t_ptr_int)object_method(box, sym("getselected"));
    // The selected row comes back as a pointer carried in an integer. Both 0 and -1 stand for no
    // row and have to be ruled out before the cast.
    if (r == 0 || r == -1) return "";
    t_symbol *name = attreditor_getname(reinterpret_cast<t_attreditor *>(r));
    return name ? name->s_name : "?";
  }
};

TEST_F(PreferencesWindow, OpeningTwiceShowsOneWindowOnTheApplication) {
  ASSERT_NE(app(), nullptr);
  send("preferences");
  t_singleinspector *x = singleinspector_forobject(app());
  ASSERT_NE(x, nullptr);
  t_object *view = viewOf(x);
  ASSERT_NE(view, nullptr);
  EXPECT_TRUE(patcherview_get_visible(view));
  EXPECT_EQ(std::string(object_attr_getsym(singleinspector_getpatcher(x), sym("title"))->s_name),
            str_tr("Preferences"));
  t_rect r{0, 0, 0, 0};
  ASSERT_EQ(patcherview_get_rect(view, &r), KERR_NONE);
  EXPECT_EQ(r.width, 640);
  EXPECT_EQ(r.height, 360);
  send("preferences");
  // The same inspector and the same view have to come back; a second window would give a different
  // pointer.
  EXPECT_EQ(singleinspector_forobject(app()), x);
  EXPECT_EQ(viewOf(x), view) << "the same window";
  // Keeps the window on screen for the given number of milliseconds when the variable is set;
  // otherwise the test goes straight on.
  if (const char *ms = std::getenv("ZEL_UI_HOLD_MS")) zel::test::ui::pump(std::atoi(ms));
}

TEST_F(PreferencesWindow, TheSearchPathCommandSelectsItsRow) {
  send("savesingletonspref");
  t_singleinspector *x = singleinspector_forobject(app());
  ASSERT_NE(x, nullptr);
  ASSERT_NE(viewOf(x), nullptr);
  EXPECT_EQ(selectedRow(x), "savesingletons");
}

}  // namespace
