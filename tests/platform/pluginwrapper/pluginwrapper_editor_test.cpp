// The plug-in's editor window and the generic editor view, under Xvfb: the
// window's title, size, place, colour and content, the application's active
// window, the close button, closing, and the scrolling view.
#include <juce_audio_processors/juce_audio_processors.h>

#include <string>
#include <vector>

#include "tests/platform/pluginwrapper/pluginwrapper_testing.h"
#include "tests/support/ui_support.h"
#include "tests/support/ui_x11.h"
#include "zel/host/method.h"
#include "zel/host/symbols.h"

namespace zel::test::pluginhost {
namespace {

namespace ui = zel::test::ui;

// Stands in for "zel": its two window attributes.
struct FakeApp {
  // The t_object header has to come first: the object system and ps_zel->s_thing both treat a
  // FakeApp pointer as a t_object pointer.
  t_object ob;
  // The tests read these two fields directly; SetUp also offers the same storage as attributes of
  // the same names, through their offsets.
  t_object *activewindow;
  t_object *activenonfloatingwindow;
};
// Filled in by the first SetUp and kept for the rest of the process, since a class is registered
// under its name only once.
t_class *s_app = nullptr;
void *appNew() { return object_alloc(s_app); }

// A client attached to the wrapper, recording what it is told.
struct Client {
  t_object ob;
  // Borrowed from the test that made the client, so the client must be detached and freed before
  // that vector goes. While it is null, notifications are dropped.
  std::vector<std::string> *heard;
};
t_class *s_client = nullptr;
void *clientNew() { return object_alloc(s_client); }
// Keeps only the message's name, in order of arrival; the other arguments are ignored, so a test
// can't tell from this who sent it.
t_zel_err clientNotify(Client *c, t_symbol *, t_symbol *msg, void *, void *) {
  if (c->heard) c->heard->push_back(msg->s_name);
  return 0;
}

class PluginHostEditor : public PluginHostTest {
 protected:
  void SetUp() override {
    PluginHostTest::SetUp();
    // One guard covers both classes, because they are registered together in this branch.
    if (!s_app) {
      s_app = class_new("pluginhostfakezel", zel::asMethod(appNew), nullptr, sizeof(FakeApp), nullptr, 0, 0);
      class_addattr(s_app, attr_offset_new("activewindow", ps_object, 0, nullptr, nullptr,
                                           offsetof(FakeApp, activewindow)));
      class_addattr(s_app, attr_offset_new("activenonfloatingwindow", ps_object, 0, nullptr, nullptr,
                                           offsetof(FakeApp, activenonfloatingwindow)));
      class_register(ps_nobox, s_app);
      s_client = class_new("pluginhostclient", zel::asMethod(clientNew), nullptr, sizeof(Client), nullptr, 0, 0);
      class_addmethod(s_client, zel::asMethod(clientNotify), "notify", atomtype_cant, 0);
      class_register(ps_nobox, s_client);
    }
    app_ = static_cast<FakeApp *>(object_new(ps_nobox, gensym("pluginhostfakezel")));
    was_ = ps_zel->s_thing;
    // Code that looks up the application through the ps_zel symbol now reaches the fake. The
    // earlier binding is kept in was_ for TearDown.
    ps_zel->s_thing = &app_->ob;
  }
  void TearDown() override {
    // The base teardown comes first, while ps_zel still leads to a live object for whatever it
    // sets off. The old binding returns before app_ is freed, so the symbol never points at freed
    // memory.
    PluginHostTest::TearDown();
    ps_zel->s_thing = was_;
    object_free(app_);
    ui::pump(30);
  }

  // Asks the wrapper for its editor component and climbs the parents to the enclosing window. Null
  // means there is no editor, or one that sits in no document window.
  static juce::DocumentWindow *window(t_object *x) {
    juce::Component *editor = nullptr;
    object_method(x, gensym("getcomponent"), &editor);
    return editor ? editor->findParentComponentOfClass<juce::DocumentWindow>() : nullptr;
  }
  // Left, top, width and height. The -1 values show up in a failed comparison if the attribute
  // writes nothing.
  static std::vector<double> rect(t_object *x) {
    double r[4] = {-1, -1, -1, -1};
    object_attr_getdouble_array(x, gensym("windowrect"), 4, r);
    return {r[0], r[1], r[2], r[3]};
  }

  FakeApp *app_ = nullptr;
  t_object *was_ = nullptr;
};

TEST_F(PluginHostEditor, WithoutAWindowTheRectIsTheDefaultSizeAndSettingItChangesNothing) {
  t_object *x = gain();
  ASSERT_TRUE(x);
  EXPECT_EQ(rect(x), (std::vector<double>{0, 0, 500, 200}));
  const double r[4] = {10, 20, 30, 40};
  // The setter answers 0, meaning success, and still has no effect. The same holds further down
  // with a window open: neither call's 10, 20, 30, 40 ever appears in the rect.
  EXPECT_EQ(object_attr_setdouble_array(x, gensym("windowrect"), 4, r), 0);
  EXPECT_EQ(rect(x), (std::vector<double>{0, 0, 500, 200}));
  // The last two arguments are the place. With 0, 0 the window lands at 100, 100, as the rect
  // below shows, and not in the corner of the screen.
  object_method(x, gensym("openeditor"), arg(0), arg(0), arg(0));
  EXPECT_EQ(object_attr_setdouble_array(x, gensym("windowrect"), 4, r), 0);
  EXPECT_EQ(rect(x), (std::vector<double>{100, 100, 400, 300}));
}

TEST_F(PluginHostEditor, OpeneditorShowsThePluginsEditorInAWindowOfItsOwn) {
  t_object *x = gain();
  ASSERT_TRUE(x);
  EXPECT_EQ(answer(object_method(x, gensym("openeditor"), arg(0), arg(0), arg(0))), 0);
  juce::DocumentWindow *w = window(x);
  ASSERT_TRUE(w);
  ui::pumpUntil([&] { return w->isShowing(); });
  EXPECT_EQ(w->getName(), "ZelTestGain");
  EXPECT_TRUE(w->isUsingNativeTitleBar());
  EXPECT_EQ(w->getBackgroundColour(), juce::Colour(0xFFADD8E6u));
  EXPECT_EQ(w->getWidth(), 400);
  EXPECT_EQ(w->getHeight(), 300);
  EXPECT_EQ(w->getX(), 100);
  EXPECT_EQ(w->getY(), 100);
  juce::Component *editor = nullptr;
  object_method(x, gensym("getcomponent"), &editor);
  EXPECT_EQ(w->getContentComponent(), editor);
  EXPECT_NE(dynamic_cast<juce::AudioProcessorEditor *>(editor), nullptr);
  // The generic editor is itself an AudioProcessorEditor, so the check above would also pass for a
  // fallback; this one rules that out.
  EXPECT_EQ(dynamic_cast<juce::GenericAudioProcessorEditor *>(editor), nullptr);
  EXPECT_EQ(rect(x), (std::vector<double>{100, 100, 400, 300}));
  // The plug-in draws its own editor (an orange block at 20, 20 on dark
  // blue) into the window: read it off the screen, and keep the window's
  // part of the screen as an artefact.
  ui::Pixels screen;
  // Both pixels must be right in the same capture, so that the checks and the picture below work
  // on a fully painted window. With the window at 100, 100 the orange block starts at 120, 120,
  // and 130, 130 lies ten pixels inside it.
  EXPECT_TRUE(ui::pumpUntil([&] {
    screen = ui::screenPixels();
    return screen.at(130, 130) == 0xFFA500u && screen.at(100 + 390, 100 + 290) == 0xADD8E6u;
  }));
  EXPECT_EQ(screen.at(110, 110), 0x203040u);          // the editor's ground
  EXPECT_EQ(screen.at(100 + 390, 100 + 290), 0xADD8E6u);  // the window's, beyond the editor
  juce::Image shot(juce::Image::RGB, 400, 300, false);
  // Copies the window's 400 by 300 pixels, starting at 100, 100 on the screen. The captured values
  // have no alpha, so full opacity is added. The inner x is a column and hides the wrapper.
  for (int y = 0; y < 300; ++y)
    for (int x = 0; x < 400; ++x) shot.setPixelAt(x, y, juce::Colour(0xFF000000u | screen.at(100 + x, 100 + y)));
  juce::File artefacts(ZEL_TEST_ARTEFACTS);
  artefacts.createDirectory();
  juce::File png = artefacts.getChildFile("pluginwrapper_editor.png");
  // A juce::FileOutputStream appends to a file that exists, so an older picture has to go first.
  png.deleteFile();
  {
    // The inner scope closes the stream, so the data is written out before the size is read.
    juce::FileOutputStream out(png);
    ASSERT_TRUE(out.openedOk());
    juce::PNGImageFormat().writeImageToStream(shot, out);
  }
  EXPECT_GT(png.getSize(), 0);

  // A second call with a place raises and moves the same window.
  object_method(x, gensym("openeditor"), arg(0), arg(220), arg(160));
  EXPECT_EQ(window(x), w);
  EXPECT_EQ(w->getX(), 220);
  EXPECT_EQ(w->getY(), 160);
}

TEST_F(PluginHostEditor, ActivatingTheWindowMakesTheWrapperTheActiveWindowAndClosingClearsIt) {
  t_object *x = gain();
  ASSERT_TRUE(x);
  object_method(x, gensym("openeditor"), arg(0), arg(0), arg(0));
  juce::DocumentWindow *w = window(x);
  ASSERT_TRUE(w);
  w->toFront(true);
  // Activation comes back from the window system as an event, so the message loop has to run
  // before the fake application shows it.
  ASSERT_TRUE(ui::pumpUntil([&] { return app_->activewindow == x; }));
  EXPECT_EQ(app_->activenonfloatingwindow, x);
  object_method(x, gensym("closeeditor"));
  // Nothing is pumped after closeeditor: the attribute and the window must both be cleared by the
  // time the call returns.
  EXPECT_EQ(app_->activewindow, nullptr);
  EXPECT_EQ(window(x), nullptr);
  // An impossible pointer shows that getcomponent really writes null when there is no editor, and
  // doesn't just leave the caller's variable alone.
  juce::Component *editor = reinterpret_cast<juce::Component *>(1);
  object_method(x, gensym("getcomponent"), &editor);
  EXPECT_EQ(editor, nullptr);
}

TEST_F(PluginHostEditor, TheCloseButtonTellsAttachedClientsAndDeletesTheWindow) {
  t_object *x = gain();
  ASSERT_TRUE(x);
  std::vector<std::string> heard;
  auto *client = static_cast<Client *>(object_new(ps_nobox, gensym("pluginhostclient")));
  client->heard = &heard;
  ASSERT_EQ(object_attach_byptr(client, x), 0);
  object_method(x, gensym("openeditor"), arg(0), arg(0), arg(0));
  juce::DocumentWindow *w = window(x);
  ASSERT_TRUE(w);
  // Turns null when the window is deleted. The plain pointer w dangles once the close button has
  // been pressed, so only this one may be looked at afterwards.
  juce::Component::SafePointer<juce::Component> alive(w);
  w->closeButtonPressed();
  EXPECT_EQ(alive.getComponent(), nullptr);
  // Searched for and not compared as a whole list, since the client may hear other messages too.
  EXPECT_NE(std::find(heard.begin(), heard.end(), "windowclosing"), heard.end());
  EXPECT_EQ(window(x), nullptr);
  EXPECT_EQ(rect(x), (std::vector<double>{0, 0, 500, 200}));
  object_detach_byptr(client, x);
  object_free(client);
}

TEST_F(PluginHostEditor, FreeingTheWrapperClosesItsWindow) {
  t_object *x = gain();
  ASSERT_TRUE(x);
  object_method(x, gensym("openeditor"), arg(0), arg(0), arg(0));
  juce::Component::SafePointer<juce::Component> alive(window(x));
  ASSERT_TRUE(alive);
  release(x);
  EXPECT_EQ(alive.getComponent(), nullptr);
}

TEST_F(PluginHostEditor, GeteditorHandsOutAScrollingGenericEditor) {
  t_object *x = gain();
  ASSERT_TRUE(x);
  auto *view = static_cast<t_object *>(object_method(x, gensym("geteditor")));
  ASSERT_TRUE(view);
  juce::Component *c = nullptr;
  // The view is an object of its own and not a component; the component it shows has to be asked
  // for.
  object_method(view, gensym("patchercomponent"), &c);
  auto *viewport = dynamic_cast<juce::Viewport *>(c);
  ASSERT_TRUE(viewport);
  EXPECT_NE(dynamic_cast<juce::GenericAudioProcessorEditor *>(viewport->getViewedComponent()), nullptr);
  struct Row {
    const char *attr;
    char value;
    // The rows build on each other, as the view keeps its settings. Row one shows only the
    // horizontal bar, row two adds the vertical one, and row three takes the horizontal one away
    // and leaves the vertical.
    bool h, v;
  } const rows[] = {{"enablehscroll", 1, true, false}, {"enablevscroll", 1, true, true}, {"enablehscroll", 0, false, true}};
  for (const Row &r : rows) {
    object_attr_setchar(view, gensym(r.attr), r.value);
    EXPECT_EQ(object_attr_getchar(view, gensym(r.attr)), r.value);
    EXPECT_EQ(viewport->isHorizontalScrollBarShown(), r.h) << r.attr;
    EXPECT_EQ(viewport->isVerticalScrollBarShown(), r.v) << r.attr;
  }
  juce::Component parent;
  parent.addAndMakeVisible(viewport);
  // The parent doesn't own the viewport. Its child count can fall to 0 only if freeing the view
  // deletes the component, which then leaves its parent.
  object_free(view);
  EXPECT_EQ(parent.getNumChildComponents(), 0);
}

}  // namespace
}  // namespace zel::test::pluginhost
