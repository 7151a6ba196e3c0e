// Code boxes in real patcher views: the saved code and font size, views
// with their own documents, "compile" to a client from the icon and from
// Command-Return, highlighting and the edit commands, drawer and sidebar
// modes, clicks in unlocked patchers and the frame's paint.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "app/zelapp_interfaces.h"
#include "kernel/core/interfaces.h"
#include "patcheredit/clipboard.h"
#include "patcheredit/jpatchercontroller.h"
#include "patcherview/BoxComponent.h"
#include "patcherview/PatcherComponent.h"
#include "patcherview/patcherview_internal.h"
#include "tests/kernel/sys/sched_testing.h"
#include "tests/support/json_fixture.h"
#include "tests/support/scratch_kernel.h"
#include "tests/support/test_console.h"
#include "tests/support/ui_support.h"
#include "texteditor/editor/CodeBoxComponent.h"
#include "texteditor/editor/codebox.h"
#include "texteditor/editor/jed.h"
#include "zel/atom.h"
#include "zel/compression.h"
#include "zel/dictionary.h"
#include "zel/dictionary_access.h"
#include "zel/host/method.h"
#include "zel/jpatcher.h"
#include "zel/jwind.h"
#include "zel/locatefile.h"
#include "zel/path.h"
#include "zel/object_attr.h"
#include "zel/patcherview.h"
#include "zel/searchpath.h"
#include "zel/systemclip.h"
#include "zel/sysmem.h"
#include "zel/zelstring.h"

namespace zel::test::codebox {
namespace {

namespace ui = zel::test::ui;

// The object header must stay the first member, because a Client pointer is used as a t_object
// pointer and back. The counter lives in the fixture, so it can be read whatever happens to the
// client.
struct Client {
  t_object ob;
  int *compiles;
};

t_class *clientClass() {
  // The class is made and registered once for the process, however many tests ask for it.
  static t_class *c = [] {
    t_class *k = class_new("codebox_test_client", nullptr, nullptr, sizeof(Client), nullptr, 0);
    // The plus turns the lambda into a plain function pointer, which asMethod can take.
    class_addmethod(k, zel::asMethod(+[](Client *x) { ++*x->compiles; }), "compile", 0);
    class_register(gensym("nobox"), k);
    return k;
  }();
  return c;
}

class CodeBox : public ::testing::Test {
 protected:
  void SetUp() override {
    startKernelInScratchHome(ZEL_TARGET_EDITOR | ZEL_TARGET_EDITOR2, [] {
      jpatcher_initclass();
      jpatchercontroller_initclass();
    });
    ui::startGui();
    loadProgramColours();
    zelpatcher_set_interface(&patcherServices);
    jwind_initclass();
    patcherview_initjuce();
    zel::patcherview::patcherview_initclass();
    PatcherComponent::s_boxfadetime = 0;
    zel::patcheredit::clipboard_initclass();
    // The program finds its interface files on the search path; here the
    // folder is the default path.
    short interfaces = 0;
    char name[MAX_FILENAME_CHARS] = "";
    // The path is relative to the working directory, so the tests must run in a folder that has
    // resources beside it. The result is kept, and the test that needs the icon asserts it.
    iconAdded = path_frompathname(std::filesystem::absolute("../resources/interfaces").c_str(), &interfaces, name);
    path_setdefault(interfaces, 0);
    jed_initclass();
    patcher = static_cast<t_object *>(object_new_typed(gensym("nobox"), gensym("jpatcher"), 0, nullptr));
    drainQueues();
  }
  // Views go first, then the patcher with its boxes, then the client those boxes may still point
  // to. The settle in between lets work queued by the closing views run while the patcher exists.
  void TearDown() override {
    // A view that has already been freed is skipped, so a test may close one itself.
    for (t_object *pv : shown)
      if (!object_isnogood(pv)) freeobject(pv);
    shown.clear();
    settle();
    if (patcher) freeobject(patcher);
    if (client) freeobject(&client->ob);
    // The interface is a member of this fixture, so the pointer to it is withdrawn before the
    // fixture dies.
    zelpatcher_set_interface(nullptr);
    drainQueues();
  }
  // The default box measures 300 by 200; the margin test's numbers depend on that size.
  t_object *box(const std::string &json = R"({"zelclass":"codebox","patching_rect":[10,10,300,200]})") {
    return newObjectFromJson(patcher, R"({"box":)" + json + "}");
  }
  t_object *show(bool locked = true) {
    t_atom a;
    atom_setobj(&a, patcher);
    auto *pv = static_cast<t_object *>(object_new_typed(gensym("nobox"), gensym("patcherview"), 1, &a));
    object_method(pv, gensym("vis"));
    object_attr_setlong(pv, gensym("locked"), locked ? 1 : 0);
    // TearDown frees the views recorded here, so tests do not free them themselves.
    shown.push_back(pv);
    settle();
    return pv;
  }
  // Kernel queues and the message loop can each leave work for the other, so they take turns
  // twice. Checks on views belong after this.
  static void settle() {
    drainQueues();
    ui::pump(60);
    drainQueues();
    ui::pump(10);
  }
  // The fixture holds one client, which TearDown frees. Its counter is set before the box learns
  // of it, since a compile message writes through that pointer at once.
  Client *attachClient(t_object *b) {
    client = static_cast<Client *>(object_alloc(clientClass()));
    client->compiles = &compiles;
    codebox_setclient(b, &client->ob);
    return client;
  }
  static juce::String text(CodeBoxComponent *c) { return c->getEditor().getDocument().getAllContent(); }
  // The atoms come by value because the call takes a pointer it could write through. An empty list
  // is sent as a message without arguments.
  static void sendAtoms(t_object *b, const char *name, std::vector<t_atom> atoms) {
    t_atom result;
    atom_setlong(&result, 0);
    object_method_typed(b, gensym(name), (long)atoms.size(), atoms.data(), &result);
  }
  static std::vector<t_atom> longs(std::initializer_list<t_atom_long> v) {
    std::vector<t_atom> out;
    for (t_atom_long n : v) {
      t_atom a;
      atom_setlong(&a, n);
      out.push_back(a);
    }
    return out;
  }
  // The X window gets focus first, and the pump lets JUCE receive the focus event. Then JUCE can
  // move the keyboard to the code editor inside that window; key presses sent through the peer go
  // to the focused component.
  void focusIn(CodeBoxComponent *c) {
    c->getTopLevelComponent()->toFront(true);
    ui::setInputFocus(ui::xWindowOf(*c));
    ui::pump(100);
    c->getCodeEditor().grabKeyboardFocus();
    // The argument true also accepts focus held by a child of the code editor.
    ui::pumpUntil([c] { return c->getCodeEditor().hasKeyboardFocus(true); });
  }

  TestConsole console;
  t_object *patcher = nullptr;
  std::vector<t_object *> shown;
  zelapp_zelpatcher_interface patcherServices;
  Client *client = nullptr;
  int compiles = 0;
  short iconAdded = -1;
};

TEST_F(CodeBox, AFontSizeOfZeroOpensAtTheEditorsDefaultAndTheCodeIsSavedAndRestored) {
  t_object *b = box(R"({"zelclass":"codebox","patching_rect":[10,10,300,200],"fontsize":0,"code":"var x = 1;"})");
  ASSERT_NE(b, nullptr);
  // The saved 0 is replaced when the box is made, before any view exists.
  EXPECT_EQ(jbox_get_fontsize(b), zel::jed::defaultFontSize());
  t_object *pv = show(false);
  CodeBoxComponent *c = zel::jed::codebox_component(b, pv);
  ASSERT_NE(c, nullptr);
  EXPECT_EQ(text(c), "var x = 1;");
  // Loading leaves no undo step; otherwise the first undo in a new view would wipe the loaded
  // code.
  EXPECT_FALSE(c->getEditor().getDocument().getUndoManager().canUndo());
  // The caret of a new view stands at 0, so the text lands before the code. The save below must
  // pick it up from the open view.
  c->getCodeEditor().insertTextAtCaret("// ");
  t_dictionary *d = dictionary_new();
  object_method(b, gensym("jsave"), d);
  const char *saved = nullptr;
  ASSERT_EQ(dictionary_getstring(d, gensym("code"), &saved), KERR_NONE);
  // The string belongs to the dictionary, so it is compared before the dictionary is freed.
  EXPECT_STREQ(saved, "// var x = 1;");
  freeobject(reinterpret_cast<t_object *>(d));
}

TEST_F(CodeBox, TwoViewsShowTheStoredCodeAndEachTypesInItsOwnDocument) {
  t_object *b = box(R"({"zelclass":"codebox","patching_rect":[10,10,300,200],"code":"a();"})");
  t_object *one = show(false), *two = show(false);
  CodeBoxComponent *c1 = zel::jed::codebox_component(b, one), *c2 = zel::jed::codebox_component(b, two);
  ASSERT_NE(c1, nullptr);
  ASSERT_NE(c2, nullptr);
  EXPECT_EQ(text(c1), "a();");
  EXPECT_EQ(text(c2), "a();");
  // The second view types at its own caret, at 0, so its text becomes "b();a();" while the first
  // view's stays.
  c2->getCodeEditor().insertTextAtCaret("b();");
  EXPECT_EQ(text(c1), "a();");
  EXPECT_EQ(text(c2), "b();a();");
  t_dictionary *d = dictionary_new();
  object_method(b, gensym("jsave"), d);
  const char *saved = nullptr;
  dictionary_getstring(d, gensym("code"), &saved);
  EXPECT_STREQ(saved, "a();") << "the first view's text is saved";
  freeobject(reinterpret_cast<t_object *>(d));
}

TEST_F(CodeBox, TheIconAndCommandReturnSendCompileToTheClientAndWithoutOneNothing) {
  t_object *b = box();
  t_object *pv = show();
  CodeBoxComponent *c = zel::jed::codebox_component(b, pv);
  ASSERT_NE(c, nullptr);
  ASSERT_EQ(iconAdded, 0);
  char name[MAX_PATH_CHARS] = "compile.svg";
  short path = 0;
  t_fourcc type = 0;
  // This shows that the icon file can be found by name, so a failure here points to the search
  // path and not to the box.
  ASSERT_EQ(locatefile_extended(name, &path, &type, nullptr, 0), 0);
  ASSERT_TRUE(CodeBoxComponent::hasIcon());
  // The point lies 16 pixels from the left and 7 above the bottom, inside the zone where the paint
  // test finds the icon.
  const juce::Point<int> icon(16, c->getHeight() - 7);
  focusIn(c);
  ui::click(*c, icon);
  // No client is attached yet, so both the click before and this key must pass without any effect.
  ui::keyPress(c->getCodeEditor(), juce::KeyPress(juce::KeyPress::returnKey, juce::ModifierKeys::commandModifier, 0));
  settle();
  EXPECT_EQ(compiles, 0);
  attachClient(b);
  ui::click(*c, icon);
  settle();
  EXPECT_EQ(compiles, 1);
  ui::keyPress(c->getCodeEditor(), juce::KeyPress(juce::KeyPress::returnKey, juce::ModifierKeys::commandModifier, 0));
  // No settle comes between the key and this check: the compile has been delivered by the time
  // keyPress returns.
  EXPECT_EQ(compiles, 2);
  EXPECT_EQ(text(c), "") << "Command-Return inserts nothing";
  // A press on the icon released outside it compiles nothing.
  ui::mouseDown(*c, icon);
  ui::mouseUp(*c, {100, c->getHeight() - 7});
  settle();
  EXPECT_EQ(compiles, 2);
}

TEST_F(CodeBox, HighlightRangeTakesFourNumbersAndClampsThem) {
  t_object *b = box(R"({"zelclass":"codebox","patching_rect":[10,10,300,200],"code":"abc\ndefgh\nij"})");
  sendAtoms(b, "highlight_range", longs({0, 1, 1, 2}));  // no view: nothing
  t_object *pv = show();
  CodeBoxComponent *c = zel::jed::codebox_component(b, pv);
  ASSERT_NE(c, nullptr);
  struct Row {
    std::vector<t_atom_long> args;
    juce::Range<int> expected;
  } rows[] = {
      {{0, 1, 1, 2}, {1, 6}},    {{1, 3, 0, 0}, {7, 7}},  // end before start: empty at the start
      {{0, 1, 1}, {7, 7}},       // three numbers: unchanged
      {{-5, -5, 99, 99}, {0, 12}}, {{2, 500, 2, 900}, {12, 12}},
  };
  // The order of the rows matters: the one with three numbers expects the {7, 7} that the row
  // before it left.
  for (const Row &r : rows) {
    std::vector<t_atom> atoms;
    for (t_atom_long n : r.args) atoms.push_back(longs({n})[0]);
    sendAtoms(b, "highlight_range", atoms);
    EXPECT_EQ(c->getCodeEditor().getHighlightedRegion(), r.expected) << r.args.size() << " " << r.args[0];
  }
}

TEST_F(CodeBox, ClearKeepsTheClipboardCutFillsItAndPastesTreatCompressedTextApart) {
  t_object *b = box(R"({"zelclass":"codebox","patching_rect":[10,10,300,200],"code":"one two"})");
  t_object *pv = show(false);
  CodeBoxComponent *c = zel::jed::codebox_component(b, pv);
  ASSERT_NE(c, nullptr);
  systemclip_puttext("kept", 4);
  // The range takes in the space after "one", which leaves exactly "two" for the cut that follows.
  c->getCodeEditor().setHighlightedRegion({0, 4});
  object_method(b, gensym("bclear"));
  EXPECT_EQ(text(c), "two");
  // The clipboard still holds what the test put there, which is what sets bclear apart from bcut.
  EXPECT_EQ(juce::SystemClipboard::getTextFromClipboard(), "kept");
  c->getCodeEditor().setHighlightedRegion({0, 3});
  object_method(b, gensym("bcut"));
  EXPECT_EQ(text(c), "");
  EXPECT_EQ(juce::SystemClipboard::getTextFromClipboard(), "two");
  const char json[] = "{\n\t\"patcher\" : {\n\t\t\"boxes\" : [  ]\n\t}\n}\n";
  t_handle h = sysmem_newhandle(0);
  ASSERT_EQ(compression_compressjson(json, (t_ptr_size)std::strlen(json), h), KERR_NONE);
  // The compressed text is copied out of the handle, which is freed on the next line.
  const std::string compressed(*h, std::strlen(*h));
  sysmem_freehandle(h);
  systemclip_puttext(compressed.c_str(), (t_ptr_size)compressed.size());
  object_method(b, gensym("bpaste"));
  // The bpaste message inserts the compressed text as it stands; Command-V further down expands it
  // to the JSON it was made from.
  EXPECT_EQ(text(c), juce::String(compressed));
  // Emptied so that the next check sees the second paste alone.
  c->getEditor().getDocument().replaceAllContent("");
  focusIn(c);
  ui::keyPress(c->getCodeEditor(), juce::KeyPress('v', juce::ModifierKeys::commandModifier, 0));
  EXPECT_EQ(text(c), juce::String(json));
}

TEST_F(CodeBox, PasteTakesOnlyItsOwnViewsComponents) {
  t_object *b = box();
  t_object *pv = show(false);
  CodeBoxComponent *c = zel::jed::codebox_component(b, pv);
  ASSERT_NE(c, nullptr);
  systemclip_puttext("pasted", 6);
  // Some other object in the atom: the first view pastes, nothing is called.
  t_object *stranger = static_cast<t_object *>(object_alloc(clientClass()));
  t_atom a;
  // The stranger's class has no paste method, so the test shows that an object in the atom is
  // matched against the box's own views before it is used.
  atom_setobj(&a, stranger);
  object_method_typed(b, gensym("paste"), 1, &a, nullptr);
  EXPECT_EQ(text(c), "pasted");
  // This address is a JUCE component and not a kernel object. The box may compare it with its
  // views' editors, but must not send it a message.
  atom_setobj(&a, &c->getCodeEditor());
  object_method_typed(b, gensym("paste"), 1, &a, nullptr);
  EXPECT_EQ(text(c), "pastedpasted");
  freeobject(stranger);
}

TEST_F(CodeBox, DrawerModeStaysWritableWhenLockedAndSidebarDrawsNothingAndReadsOnly) {
  t_object *b = box();
  // Set before the view is made, so the component is created in drawer mode.
  object_attr_setchar(b, gensym("drawermode"), 1);
  t_object *pv = show(false);
  CodeBoxComponent *c = zel::jed::codebox_component(b, pv);
  ASSERT_NE(c, nullptr);
  object_attr_setlong(pv, gensym("locked"), 1);
  settle();
  EXPECT_FALSE(c->getCodeEditor().isReadOnly());
  double r[4] = {0, 0, 0, 0};
  object_attr_getdouble_array(pv, gensym("rect"), 4, r);
  t_atom rect[4];
  // The first two numbers are the position and stay; width and height grow by 20, so the box has
  // to follow a resize of its view.
  for (int i = 0; i < 4; ++i) atom_setfloat(rect + i, i < 2 ? r[i] : r[i] + 20);
  object_attr_setvalueof(pv, gensym("rect"), 4, rect);
  settle();
  t_rect inView{};
  jbox_get_rect_for_view(b, pv, &inView);
  // Read again after the settle, because the check is against the size the view really has. The
  // tolerance of 1 allows for rounding.
  object_attr_getdouble_array(pv, gensym("rect"), 4, r);
  EXPECT_EQ(inView.x, 0);
  EXPECT_EQ(inView.y, 0);
  EXPECT_NEAR(inView.width, r[2], 1);
  EXPECT_NEAR(inView.height, r[3], 1);

  t_object *side = box(R"({"zelclass":"codebox","patching_rect":[10,300,200,100],"insidebar":1})");
  t_object *pv2 = show(false);
  CodeBoxComponent *s = zel::jed::codebox_component(side, pv2);
  ASSERT_NE(s, nullptr);
  // The view is unlocked, where an ordinary code box can be edited, so the read-only state comes
  // from the sidebar setting.
  EXPECT_TRUE(s->getCodeEditor().isReadOnly());
  // The editor fills the whole height, which leaves no bands for a caption or an icon.
  EXPECT_EQ(s->getEditor().getAnnotationComponent().getY(), 0);
  EXPECT_EQ(s->getEditor().getAnnotationComponent().getHeight(), s->getHeight());
}

TEST_F(CodeBox, ClicksInsideTheMarginsAreTakenInAnUnlockedPatcher) {
  t_object *b = box();
  t_object *pv = show(false);
  // In the 300 by 200 box the rows accepted run from 16 up to but not including 184. Across, x
  // must lie strictly between 4 and 296, so 4 itself is refused although 16 is accepted downwards.
  struct Row {
    double x, y;
    bool taken;
  } rows[] = {{150, 16, true}, {150, 15.9, false}, {150, 183.9, true}, {150, 184, false},
              {4, 100, false}, {4.5, 100, true},   {295.5, 100, true},  {296, 100, false}};
  // The method's answer comes back in a pointer, so it is cast to an integer and tested against
  // zero.
  for (const Row &r : rows)
    EXPECT_EQ((long)(intptr_t)object_method(b, gensym("wantsunlockedinteraction"), pv, (void *)0, r.x, r.y) != 0,
              r.taken)
        << r.x << " " << r.y;
  EXPECT_NE(object_method(b, gensym("unlockedinteraction_continuousfocus")), nullptr);
}

TEST_F(CodeBox, AClickOnTheCodeInAnUnlockedPatcherGoesToTheEditor) {
  t_object *b = box(R"({"zelclass":"codebox","patching_rect":[10,10,300,200],"code":"abc"})");
  t_object *pv = show(false);
  CodeBoxComponent *c = zel::jed::codebox_component(b, pv);
  ASSERT_NE(c, nullptr);
  c->getTopLevelComponent()->toFront(true);
  ui::setInputFocus(ui::xWindowOf(*c));
  ui::pump(100);
  // Starting from 0 makes the move to 3 proof that the click arrived.
  ASSERT_EQ(c->getCodeEditor().getCaretPos().getPosition(), 0);
  // The point lies to the right of the three letters on the first line, so the caret goes to the
  // end of that line.
  ui::click(c->getCodeEditor(), {60, 8});
  settle();
  // The press went to the editor (its caret moved to the end of the line),
  // not to the box, which stays unselected.
  EXPECT_EQ(c->getCodeEditor().getCaretPos().getPosition(), 3);
  EXPECT_EQ(zel::patcherview::canvasOf(pv)->getSelectedBoxSet().getNumSelected(), 0);
}

TEST_F(CodeBox, TheFramePaintsItsCaptionTheRoundedTopAndTheIcon) {
  t_object *b = box(R"({"zelclass":"codebox","patching_rect":[10,10,300,200],"code":"function f() {\n  return 1;\n}\n","bgcolor":[0.2,0.3,0.8,1.0]})");
  t_object *pv = show();
  CodeBoxComponent *c = zel::jed::codebox_component(b, pv);
  ASSERT_NE(c, nullptr);
  settle();
  ui::saveSnapshotIfAsked(*c->getTopLevelComponent(), "codebox_locked");
  const juce::Image shot = ui::snapshot(*c);
  const int W = c->getWidth(), H = c->getHeight();
  // The box's bgcolor in bytes: 0.2, 0.3 and 0.8 of 255 are 51, 76.5 rounded to 77, and 204.
  const juce::Colour bg(51, 77, 204);
  auto near = [](juce::Colour a, juce::Colour e) {
    return std::abs(a.getRed() - e.getRed()) < 30 && std::abs(a.getGreen() - e.getGreen()) < 30 &&
           std::abs(a.getBlue() - e.getBlue()) < 30;
  };
  EXPECT_TRUE(near(shot.getPixelAt(W / 2, 8), bg)) << "the top band";
  EXPECT_TRUE(near(shot.getPixelAt(W / 2, H - 3), bg)) << "the bottom band";
  EXPECT_FALSE(near(shot.getPixelAt(1, 1), bg)) << "the rounded corner leaves the corner out";
  // The caption's light letters end 5 pixels from the right.
  int light = 0;
  // Brightness is the largest channel, and the band's own is 204 / 255 = 0.8. The strict
  // comparison leaves the band out and counts letters lighter than it.
  for (int x = W - 80; x < W - 5; ++x)
    for (int y = 2; y < 14; ++y)
      if (shot.getPixelAt(x, y).getBrightness() > 0.8f) ++light;
  EXPECT_GT(light, 10) << "caption CodeBox";
  int lightEnd = 0;
  for (int y = 2; y < 14; ++y)
    if (shot.getPixelAt(W - 3, y).getBrightness() > 0.8f) ++lightEnd;
  EXPECT_EQ(lightEnd, 0);
  // The icon differs from the band in its zone.
  // The icon, in the toolbar's colour, differs from the band in its zone
  // and only there.
  auto differs = [&](int x, int y) {
    const juce::Colour p = shot.getPixelAt(x, y);
    // A channel counts as different from 9 steps on, much finer than near's 30, because the icon's
    // colour may lie close to the band's.
    return std::abs(p.getRed() - bg.getRed()) > 8 || std::abs(p.getGreen() - bg.getGreen()) > 8 ||
           std::abs(p.getBlue() - bg.getBlue()) > 8;
  };
  int iconPixels = 0, besidePixels = 0;
  for (int y = H - 13; y < H - 3; ++y) {
    // The zone has 11 by 10 pixels. The equally large one from x 40 on must match the band exactly
    // within the limit, which shows that the first count comes from the icon.
    for (int x = 10; x <= 20; ++x) iconPixels += differs(x, y) ? 1 : 0;
    for (int x = 40; x <= 50; ++x) besidePixels += differs(x, y) ? 1 : 0;
  }
  EXPECT_GT(iconPixels, 20);
  EXPECT_EQ(besidePixels, 0);
  t_symbol *caption = nullptr;
  object_method(b, gensym("getcaption"), &caption);
  // Symbols are interned, so equal names are the same pointer and comparing pointers is enough.
  EXPECT_EQ(caption, gensym("CodeBox"));
}

TEST_F(CodeBox, ErrorsReachEveryViewAndNewViewsAndClearLeavesNone) {
  t_object *b = box(R"({"zelclass":"codebox","patching_rect":[10,10,300,200],"code":"a\nb\n"})");
  t_object *one = show();
  t_dictionary *d = dictionary_new();
  dictionary_appendlong(d, gensym("line"), 2);
  dictionary_appendsym(d, gensym("msg"), gensym("bad"));
  t_atom a;
  atom_setobj(&a, d);
  sendAtoms(b, "seterror", {a});
  // The dictionary is gone before the second view opens, so that view's annotation must come from
  // what the box itself kept.
  freeobject(reinterpret_cast<t_object *>(d));
  t_object *two = show();
  for (t_object *pv : {one, two})
    EXPECT_EQ(zel::jed::codebox_component(b, pv)->getEditor().getAnnotationComponent().getNumAnnotations(), 1);
  // Clearing takes no arguments and reaches both views, the one open when the error came and the
  // one opened later.
  sendAtoms(b, "clearerrors", {});
  for (t_object *pv : {one, two})
    EXPECT_EQ(zel::jed::codebox_component(b, pv)->getEditor().getAnnotationComponent().getNumAnnotations(), 0);
}

TEST_F(CodeBox, SetcodeLoadsEveryViewAndClearHighlightsEmptiesTheSelections) {
  t_object *b = box();
  t_object *one = show(false), *two = show(false);
  t_string *code = string_new("let y = 2;");
  object_method(b, gensym("setcode"), code);
  freeobject(reinterpret_cast<t_object *>(code));
  // The string object has been freed by now, so the box reads from its own stored code.
  EXPECT_STREQ(zel::jed::codebox_storedcode(b), "let y = 2;");
  for (t_object *pv : {one, two}) {
    CodeBoxComponent *c = zel::jed::codebox_component(b, pv);
    EXPECT_EQ(text(c), "let y = 2;");
    // Code set by message is loaded like saved code and cannot be undone.
    EXPECT_FALSE(c->getEditor().getDocument().getUndoManager().canUndo());
    // Each view gets a selection of its own first, otherwise the check after clear_highlights
    // would hold without any clearing.
    c->getCodeEditor().setHighlightedRegion({1, 4});
  }
  object_method(b, gensym("clear_highlights"));
  // The selection collapses to the start of the text, not to either end of the old range from 1 to
  // 4.
  for (t_object *pv : {one, two})
    EXPECT_EQ(zel::jed::codebox_component(b, pv)->getCodeEditor().getHighlightedRegion(), juce::Range<int>(0, 0));
}

}  // namespace
}  // namespace zel::test::codebox
