// The patcher as a drop target: which drags a patcher accepts by lock
// state, name space and the items' roles, the actions it offers for them
// (order, labels, extra words, iteration), the drag query of a locked
// patcher and the Alt drag that unlocks the view.
#include <string>
#include <vector>

#include "tests/patcheredit/drag_testing.h"
#include "tests/support/ui_support.h"
#include "zel/dictobj.h"
#include "zel/keystate.h"
#include "zel/value_registry.h"

namespace {

using zel::test::Action;
using zel::test::DragTest;
namespace ui = zel::test::ui;

// Runs during static initialisation, so the environment is registered before any test starts. The
// framework takes ownership of the pointer, which is why nothing here deletes it; the bool only
// gives the lambda a place to run.
const bool g_env = [] {
  ::testing::AddGlobalTestEnvironment(new zel::test::EditEnvironment());
  return true;
}();

t_symbol *S(const char *s) { return gensym(s); }

// The query gets the drag but no view, so the lock that counts here is the patcher's own. The
// answer comes back as a pointer-sized value and is narrowed to a long.
long could(t_object *p, _jdrag *d) { return (long)(t_ptr_int)object_method(p, S("couldacceptdrag"), d); }

// A box-like object that shows its patcher inside itself.
struct Shower {
  // The object header has to come first, because instances travel as t_object pointers and are
  // cast back to Shower.
  t_object ob;
  char viewvisibility;
};
t_class *showerClass() {
  // A function-local static, so the class is built and registered once however many cases ask for
  // it.
  static t_class *c = [] {
    t_class *k = class_new("dragtestshower", nullptr, nullptr, sizeof(Shower), nullptr, 0);
    // Publishing the field by its offset lets code that does not know this struct read it by
    // attribute name.
    class_addattr(k, attr_offset_new("viewvisibility", S("char"), 0, nullptr, nullptr,
                                     offsetof(Shower, viewvisibility)));
    class_register(S("nobox"), k);
    return k;
  }();
  return c;
}

class PatcherDrag : public DragTest {
 protected:
  // Makes an empty patcher and then moves it to the given name space; this has to happen before a
  // drag is offered, since the name space decides which roles match.
  t_object *patcherIn(const char *space) {
    t_object *p = patcherOf({});
    object_method(p, S("setclassnamespace"), S(space));
    return p;
  }
};

// Two locks are in play: dragView(p, true) locks only the view, while the patcher record keeps its
// own flag. Acceptance is refused by the view's lock, and the query is then answered with the
// patcher's flag set.
TEST_F(PatcherDrag, ALockedPatcherRefusesAFileItCouldTakeUnlocked) {
  t_object *p = patcherOf({});
  _jdrag *d = drag("audiofile", {"/tmp/kick.wav"});
  auto *v = dragView(p, true);
  EXPECT_EQ(accepts(p, d, &v->ob), 0);
  EXPECT_EQ(jdrag_actioncount(d), 0);
  pat(p)->locked = 1;
  EXPECT_EQ(could(p, d), 1);
  EXPECT_EQ(jdrag_actioncount(d), 0) << "the query adds no action";
  EXPECT_EQ(pat(p)->locked, 1) << "the lock is put back";
  v->locked = 0;
  EXPECT_EQ(accepts(p, d, &v->ob), 1);
  // Four rows, the same ones that the role table further down lists for "audiofile": sound,
  // sfplay, buffer and message.
  EXPECT_EQ(jdrag_actioncount(d), 4);
}

// Uses a real key press instead of a faked flag, so the GUI must be running before the first drag
// message.
TEST_F(PatcherDrag, HoldingAltOverALockedViewUnlocksIt) {
  ui::startGui();
  t_object *p = patcherOf({});
  _jdrag *d = drag("audiofile", {"/tmp/kick.wav"});
  auto *v = dragView(p, true);
  accepts(p, d, &v->ob);
  // The patcher writes through this pointer when the drag should be offered afresh; it starts at 0
  // so that a move that changes nothing is told apart from one that unlocks.
  long again = 0;
  auto move = [&] {
    object_method(p, S("dragmove"), d, &v->ob, nullptr, nullptr, nullptr, &again);
  };
  move();
  EXPECT_EQ(again, 0) << "without Alt the view stays locked";
  EXPECT_EQ(v->locked, 1);
  // The press is sent to the X server as a keycode and the event loop is pumped so that it can
  // arrive. The assertion then checks that the key state shows Alt before the move relies on it.
  const unsigned alt = ui::xKeycode("Alt_L");
  ui::xtestKey(alt, true);
  ui::pump(30);
  ASSERT_NE(OptionKeyDown(), 0);
  move();
  // Alt is released before the results are read, so the final acceptance shows that the view stays
  // unlocked without the key.
  ui::xtestKey(alt, false);
  ui::pump(30);
  EXPECT_EQ(again, 1);
  EXPECT_EQ(v->locked, 0);
  EXPECT_TRUE(zel::test::heardLine(viewLog_, "dragactive 1"));
  EXPECT_EQ(accepts(p, d, &v->ob), 1) << "asked again, the unlocked view takes the file";
}

TEST_F(PatcherDrag, SomePatchersNeverCouldAccept) {
  // Every case starts from a locked, otherwise plain patcher, for which the query answers 1, and
  // changes one condition. The 0 can therefore be put down to that condition.
  struct Case {
    const char *what;
    void (*prepare)(t_object *p, t_object *shower);
  } cases[] = {
      {"noedit", [](t_object *p, t_object *) { zel::patcher::asPatcher(p)->noedit = 1; }},
      {"abstraction", [](t_object *p, t_object *) { zel::patcher::asPatcher(p)->abstraction = 1; }},
      {"shown in its box",
       [](t_object *p, t_object *s) {
         // Both halves are needed: the object must be stored under "#B" as the patcher's box, and
         // that box must report that it shows its contents.
         reinterpret_cast<Shower *>(s)->viewvisibility = 1;
         object_obex_store(p, S("#B"), s);
       }},
      {"not locked", [](t_object *p, t_object *) { zel::patcher::asPatcher(p)->locked = 0; }},
  };
  for (const Case &k : cases) {
    SCOPED_TRACE(k.what);
    t_object *p = patcherOf({});
    auto *shower = static_cast<t_object *>(object_alloc(showerClass()));
    // Set before prepare runs, because the "not locked" case clears it again.
    pat(p)->locked = 1;
    k.prepare(p, shower);
    EXPECT_EQ(could(p, drag("audiofile", {"a.wav"})), 0);
    // The link is cut before the shower is freed, so the patcher does not keep a pointer to a dead
    // object. For the cases that stored nothing this just stores null.
    object_obex_store(p, S("#B"), nullptr);
    freeobject(shower);
  }
}

// An audio file and an image are each accepted when dragged alone; together they have no common
// role, so not even the rows of the first item are offered.
TEST_F(PatcherDrag, ItemsOfDifferentRolesMatchNoRole) {
  t_object *p = patcherOf({});
  auto *v = dragView(p);
  _jdrag *d = dragOf({item("audiofile", "a.wav"), item("imagefile", "b.png")});
  EXPECT_EQ(accepts(p, d, &v->ob), 0);
  EXPECT_EQ(jdrag_actioncount(d), 0);
}

TEST_F(PatcherDrag, AnImageOffersFpicThenEmbeddedThenAReadMessage) {
  t_object *p = patcherOf({});
  auto *v = dragView(p);
  _jdrag *d = drag("imagefile", {"/tmp/pics/cat.png"});
  ASSERT_EQ(accepts(p, d, &v->ob), 1);
  // The order matters as well as the content, since a drop without a menu takes the first row.
  const std::vector<Action> a = actions(d);
  ASSERT_EQ(a.size(), 3u);
  EXPECT_EQ(a[0].selector, "drag_image_fpic");
  EXPECT_EQ(a[0].label, "Create an fpic object that loads /tmp/pics/cat.png");
  EXPECT_EQ(a[1].selector, "drag_image_embedded");
  EXPECT_EQ(a[1].label, "Create an embedded image from /tmp/pics/cat.png");
  EXPECT_EQ(a[2].selector, "drag_file_message");
  EXPECT_EQ(a[2].label, "Create a message box with 'read /tmp/pics/cat.png'");
  EXPECT_EQ(a[2].extra, "read");
  for (const Action &x : a) {
    // An iterated action is carried out once per dragged item, so three images dropped together
    // make three boxes.
    EXPECT_TRUE(x.iterated);
    EXPECT_EQ(x.receiver, p);
  }
}

// Pins the whole table for patchers in the default name space. An empty list means that the role
// is refused there, though another lock state or name space may still take it.
TEST_F(PatcherDrag, EachRoleOffersItsTableInTheBoxNameSpace) {
  struct Case {
    const char *role;
    std::vector<std::string> selectors;
  } cases[] = {
      {"message", {"drag_message"}},
      {"patcher", {"drag_patcher_abstraction", "drag_patcher_subpatcher", "drag_patcher_insert",
                   "drag_patcher_bpatcher", "drag_patcher_open"}},
      {"helpfile", {"drag_patcher_abstraction", "drag_patcher_subpatcher", "drag_patcher_insert",
                    "drag_patcher_bpatcher", "drag_patcher_open"}},
      {"patcherdictionary", {"drag_patcher_dictionary"}},
      {"object", {"drag_object_new"}},
      {"prototype", {"drag_prototype"}},
      {"clipping", {"drag_clipping_patcher"}},
      {"audiofile", {"drag_audiofile_sound", "drag_audiofile_sfplay", "drag_audiofile_buffer", "drag_file_message"}},
      {"audioplugin", {"drag_audioplugin_vst", "drag_file_message"}},
      {"kelrvx", {"drag_kelrvx", "drag_rvxglpix"}},
      {"zelfortrelo", {"drag_zelfortrelo"}},
      {"folder", {"drag_folder_umenu", "drag_folder_folder"}},
      {"file", {"drag_file_message"}},
      {"color", {"drag_color_bg", "drag_color_editingbg"}},
      // Neither service wants these drops in this system.
      {"snippetfile", {}},
      {"url", {}},
      {"module", {}},
      {"nosuchrole", {}},
  };
  t_object *p = patcherOf({});
  auto *v = dragView(p);
  for (const Case &k : cases) {
    SCOPED_TRACE(k.role);
    _jdrag *d = drag(k.role, {"thing"});
    // The answer and the rows have to agree: 1 exactly when at least one row was added.
    EXPECT_EQ(accepts(p, d, &v->ob), k.selectors.empty() ? 0 : 1);
    EXPECT_EQ(selectors(d), k.selectors);
  }
}

// The choice hangs on whether the item answers "getformat". The editor item does, with one dollar
// argument by default; the plain item has no such method and gets the row for the bare name.
TEST_F(PatcherDrag, AnAttributeEditorOffersItsValuesOnlyWithAFormat) {
  t_object *p = patcherOf({});
  auto *v = dragView(p);
  // This editor holds no values, yet "drag_attr_values" is offered: the row depends on the format,
  // and missing values only show when the drop is made.
  _jdrag *d = dragOf({item("attribute", "bgcolor", true)});
  accepts(p, d, &v->ob);
  EXPECT_EQ(selectors(d), (std::vector<std::string>{"drag_attr_attrui", "drag_attr_dollarargs", "drag_attr_values"}));
  d = drag("attribute", {"bgcolor"});
  accepts(p, d, &v->ob);
  EXPECT_EQ(selectors(d), (std::vector<std::string>{"drag_attr_attrui", "drag_attr_noargs"}));
  EXPECT_EQ(actions(d)[1].label, "Create a message box with this attribute name");
}

// The reverse of the role table above: "module" is refused by an unlocked view and taken by a
// locked one, while a patcher file is turned away.
TEST_F(PatcherDrag, ALockedPatcherTakesOnlyModules) {
  t_object *p = patcherOf({});
  auto *v = dragView(p, true);
  _jdrag *d = drag("module", {"mixer"});
  EXPECT_EQ(accepts(p, d, &v->ob), 1);
  ASSERT_EQ(actions(d).size(), 1u);
  EXPECT_EQ(actions(d)[0].label, "Insert the contents of mixer in module mode");
  d = drag("patchermodule", {"mixer"});
  EXPECT_EQ(accepts(p, d, &v->ob), 1);
  EXPECT_EQ(selectors(d), std::vector<std::string>{"drag_patchermodule"});
  // Nothing carries out a module drop: the patcher has no such method.
  EXPECT_EQ(zgetfn(p, S("drag_module")), nullptr);
  EXPECT_EQ(accepts(p, drag("patcher", {"a.zelpat"}), &v->ob), 0);
}

TEST_F(PatcherDrag, ARegisteredDictionaryNamedFromTheSecondCharacterOffersAPlaylist) {
  t_object *p = patcherOf({});
  auto *v = dragView(p);
  t_symbol *name = S("dragtestdict");
  // The pointer that comes back, not the dictionary passed in, is the one used to unregister and
  // free later.
  t_object *dict = dictobj_register(reinterpret_cast<t_object *>(dictionary_new()), &name);
  ASSERT_NE(dict, nullptr);
  _jdrag *d = drag("dictionaryname", {"#dragtestdict"});
  EXPECT_EQ(accepts(p, d, &v->ob), 1);
  ASSERT_EQ(actions(d).size(), 1u);
  EXPECT_EQ(actions(d)[0].selector, "drag_dict_playlist");
  EXPECT_EQ(actions(d)[0].label, "Create a playlist object with dragtestdict");
  // With the first character skipped the lookup is for "ragtestdict", which is not registered, so
  // no row is added.
  EXPECT_EQ(accepts(p, drag("dictionaryname", {"dragtestdict"}), &v->ob), 0) << "the first character is skipped";
  // The name is withdrawn before the object is freed, so that it never leads to freed memory.
  dictobj_unregister(dict);
  freeobject(dict);
}

TEST_F(PatcherDrag, OtherNameSpacesAcceptOnlyTheirRoles) {
  struct Case {
    const char *space, *role;
    int items;
    std::vector<std::string> selectors;
    // False only for the "quox" audio files: one call of that action handles all three files,
    // where an iterated one would run three times. In cases without rows the flag is not looked
    // at.
    bool iterated;
  } cases[] = {
      {"dsp.kel", "keldsp", 1, {"drag_keldsp"}, true},
      {"dsp.kel", "kelrvx", 1, {}, true},
      {"dsp.kel", "audiofile", 1, {}, true},
      {"rvx.kel", "kelrvx", 1, {"drag_kelrvx", "drag_rvxglpix"}, true},
      {"rvx.kel", "keldsp", 1, {}, true},
      {"quox", "quoxpat", 1, {"drag_quox"}, true},
      {"quox", "attribute", 1, {"drag_quox_attrset"}, true},
      {"quox", "option", 1, {"drag_quox_attrset"}, true},
      {"quox", "audiofile", 3, {"drag_quox_audiofile_buffer"}, false},
      {"quox", "imagefile", 1, {}, true},
      {"quox", "clipping", 1, {"drag_clipping_patcher"}, true},
      {"quox", "url", 1, {}, true},
  };
  for (const Case &k : cases) {
    SCOPED_TRACE(std::string(k.space) + " " + k.role);
    t_object *p = patcherIn(k.space);
    auto *v = dragView(p);
    std::vector<std::string> names;
    // Names run "f0.wav", "f1.wav" and so on for every role, so a "kelrvx" item is accepted here
    // by its role and not by its extension.
    for (int i = 0; i < k.items; ++i) names.push_back("f" + std::to_string(i) + ".wav");
    _jdrag *d = drag(k.role, names);
    EXPECT_EQ(accepts(p, d, &v->ob), k.selectors.empty() ? 0 : 1);
    EXPECT_EQ(selectors(d), k.selectors);
    for (const Action &a : actions(d)) EXPECT_EQ(a.iterated, k.iterated);
  }
}

TEST_F(PatcherDrag, AnObjectDragElsewhereNeedsAClassOfThatNameSpace) {
  // The constructor returns null because no instance is made; the test only needs a class that can
  // be found by name.
  t_class *k = class_new("dragtestop", zel::asMethod(+[]() -> void * { return nullptr; }), nullptr, sizeof(t_object),
                         nullptr, 0);
  class_register(S("dsp.kel"), k);
  t_object *p = patcherIn("dsp.kel");
  auto *v = dragView(p);
  // Only the first word, "dragtestop", is looked up as a class; the arguments stay in the label.
  EXPECT_EQ(accepts(p, drag("object", {"dragtestop 1 2"}), &v->ob), 1);
  EXPECT_EQ(actions(drag_)[0].label, "Create a new instance of dragtestop 1 2");
  EXPECT_EQ(accepts(p, drag("object", {"cycle~ 440"}), &v->ob), 0);
  // The text has no blank, so all 300 characters count as the first word.
  EXPECT_EQ(accepts(p, drag("object", {std::string(300, 'a')}), &v->ob), 0) << "a first word over 256 characters";
}

// The query and the real acceptance must agree about the same drag. Checking the row count after
// each one shows that the holding back ends with the query and does not leak into the next
// acceptance.
TEST_F(PatcherDrag, TheDragQueryHoldsBackEveryRowButNotTheAnswer) {
  for (const char *role : {"imagefile", "patcher", "color", "message"}) {
    SCOPED_TRACE(role);
    t_object *p = patcherOf({});
    pat(p)->locked = 1;
    _jdrag *d = drag(role, {"x"});
    EXPECT_EQ(could(p, d), 1);
    EXPECT_EQ(jdrag_actioncount(d), 0);
    // After the query the same patcher, unlocked, fills the drag again.
    pat(p)->locked = 0;
    // No view is passed, so acceptance has to manage with the patcher's own lock, cleared just
    // above.
    EXPECT_EQ(accepts(p, d, nullptr), 1);
    EXPECT_GT(jdrag_actioncount(d), 0);
  }
}

TEST_F(PatcherDrag, LabelsAreBoundedAndKeepAPercentArgumentAsText) {
  using zel::patcheredit::drag::formatLabel;
  // The percent sign comes from the argument and must not be read as a second format, or "%s" text
  // in a file name would break the label.
  EXPECT_EQ(formatLabel("Open %s in a new window", "50%s done", 2048), "Open 50%s done in a new window");
  EXPECT_EQ(formatLabel("100%% of %s", "it", 2048), "100% of it");
  const std::string longName(5000, 'x');
  // The limit includes the closing null: 2048 leaves 2047 characters, here "Open " and 2042 of the
  // x's.
  EXPECT_EQ(formatLabel("Open %s", longName.c_str(), 2048).size(), 2047u);
  // A cut never splits a character.
  std::string accents;
  // Each accented letter takes two bytes in UTF-8, so the text is 3000 bytes long.
  for (int i = 0; i < 1500; ++i) accents += "\xc3\xa9";
  const std::string cut = formatLabel("%s", accents.c_str(), 2048);
  // There is room for 2047 bytes, which would end halfway through a letter; the cut steps back to
  // 2046 bytes, or 1023 whole letters.
  EXPECT_EQ(cut.size(), 2046u);
  // Going through a JUCE string and back would change a broken sequence, so equality shows that
  // the bytes are still valid UTF-8.
  EXPECT_TRUE(juce::String::fromUTF8(cut.c_str()).toStdString() == cut);
}

TEST_F(PatcherDrag, DragEnterAndExitTellTheViewWhetherTheDropWouldDoSomething) {
  t_object *p = patcherOf({});
  auto *v = dragView(p);
  _jdrag *d = drag("imagefile", {"a.png"});
  // Acceptance comes first because entering reports whether the drag has actions. The image gives
  // 1 on entering and 0 on leaving; the unknown role gives 0 already on entering.
  accepts(p, d, &v->ob);
  object_method(p, S("dragenter"), d, &v->ob);
  object_method(p, S("dragexit"), d, &v->ob);
  _jdrag *none = drag("nosuchrole", {"a"});
  accepts(p, none, &v->ob);
  object_method(p, S("dragenter"), none, &v->ob);
  EXPECT_EQ(viewLog_, (std::vector<std::string>{"dragactive 1", "dragactive 0", "dragactive 0"}));
}

}  // namespace
