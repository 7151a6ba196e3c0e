// Object boxes as the program has them: the names its start-up file puts
// in the name table and the typing history fill the completion list of a
// box typed after a double click, and a right click on an object box in a
// locked window opens the menu its object gives.
#include <algorithm>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "app/startupitems.h"
#include "objects/message/internals.h"
#include "patcherview/AutoCompletionComponent.h"
#include "patcherview/BoxComponent.h"
#include "patcherview/TextfieldComponent.h"
#include "tests/patcherview/gesture/gesture_testing.h"
#include "tests/patcherview/gesture/program_text.h"
#include "tests/support/json_fixture.h"
#include "uikit/ZelMenuModel.h"
#include "zel/host/method.h"
#include "zel/nametab.h"
#include "zel/userhistory.h"

namespace zel::test::gesture {
namespace {

// Box classes that are never typed as an object box's first word.
const std::set<std::string> kNotTyped = {"newobj", "jbogus", "juibogus", "jpatcher", "gsbox"};

// The key array is allocated for the caller, so the names are copied out before it is freed. A
// failed lookup gives an empty list rather than an error.
std::vector<t_symbol *> boxClassNames() {
  long count = 0;
  t_symbol **keys = nullptr;
  std::vector<t_symbol *> out;
  if (hashtab_getkeys(class_namespace_fromsym(gensym("box")), &count, &keys) != KERR_NONE) return out;
  out.assign(keys, keys + count);
  sysmem_freeptr(keys);
  return out;
}

class ProgramObjectBoxes : public GestureTest {
 protected:
  void SetUp() override {
    GestureTest::SetUp();
    text_ = std::make_unique<ProgramText>();
    preferences_setlong("patchingmechanics", 0);
  }
  void TearDown() override {
    // The handler a test installs refers to that test's local variables, which are gone once the
    // body returns. Clearing it first keeps a menu opened during the base teardown from reaching
    // them.
    jm_setpopuphandler(nullptr);
    GestureTest::TearDown();
    // Goes last, so that the views and boxes torn down by the base class still find the look and
    // feel and the text interface in place.
    text_.reset();
  }
  void showFocused(bool locked = false) {
    show(locked);
    auto *top = canvas().getTopLevelComponent();
    ui::setInputFocus(ui::xWindowOf(*top));
    ui::pumpUntil([&] { return top->getPeer() && top->getPeer()->isFocused(); }, 5000);
  }
  bool key(int code, juce::juce_wchar ch = 0) { return ui::keyPress(canvas(), juce::KeyPress(code, {}, ch)); }
  // Sends one key press per character, with the character as its own key code, so 'p' goes out as
  // code 112. This suits plain ASCII text only.
  void type(const std::string &s) {
    for (char c : s) key((int)c, (juce::juce_wchar)c);
  }
  // The object box being edited, and its completion list's rows.
  t_object *editedBox() {
    BoxComponent *b = canvas().getCurrentEditBox();
    return b ? b->getObject() : nullptr;
  }
  // An empty result stands for no box in editing, no text field, no list, or a list that is
  // hidden, so callers can poll this until it fills.
  std::vector<std::string> rows() {
    BoxComponent *b = canvas().getCurrentEditBox();
    AutoCompletionComponent *list = b && b->getTextField() ? b->getTextField()->getAutoCompletion() : nullptr;
    std::vector<std::string> out;
    if (!list || !list->listBoxVisible()) return out;
    for (int i = 0; i < list->getNumRows(); ++i) out.push_back(list->getRowText(i).toStdString());
    return out;
  }
  std::unique_ptr<ProgramText> text_;
};

TEST_F(ProgramObjectBoxes, TheStartupFileListsEveryBuiltInClassInTheNameTable) {
  // This snapshot has to precede the init call. Taken afterwards, it would hold the built-in
  // classes too, and builtIn would stay 0.
  const std::vector<t_symbol *> before = boxClassNames();
  zel_internals_init();
  loadProgramStartupFolder();
  const std::set<t_symbol *> earlier(before.begin(), before.end());
  std::vector<std::string> unlisted;
  size_t builtIn = 0;
  for (t_symbol *name : boxClassNames()) {
    if (earlier.count(name) || kNotTyped.count(name->s_name)) continue;
    ++builtIn;
    char file[512];
    // Only the result matters here: zero means the name table has no entry for the class. The file
    // name written to the buffer is not used.
    if (!nametab_filename(file, name)) unlisted.push_back(name->s_name);
  }
  // Without this floor the test would also pass when no class was registered, since unlisted would
  // then be empty as well.
  EXPECT_GT(builtIn, 10u);
  EXPECT_EQ(unlisted, std::vector<std::string>{}) << "built-in classes the completion list would not offer";
}

TEST_F(ProgramObjectBoxes, TypingPrAfterADoubleClickOffersPrintAndTheEnteredNameGoesIntoTheHistory) {
  zel_internals_init();
  loadProgramStartupFolder();
  patcher();
  showFocused();
  // Two clicks at one point with no wait between them count as a double click, which opens an
  // empty object box there.
  click(200, 150);
  click(200, 150);
  ASSERT_NE(editedBox(), nullptr);
  type("pr");
  ui::pumpUntil([&] { return !rows().empty(); });
  // The rows are copied once, because both iterators given to std::find must come from the same
  // vector.
  const std::vector<std::string> shown = rows();
  EXPECT_NE(std::find(shown.begin(), shown.end(), "print"), shown.end());

  // Completes the "pr" typed above to "print"; Return then enters it.
  type("int");
  key(juce::KeyPress::returnKey);
  settle();
  long count = 0;
  t_historyentry *entries = nullptr;
  userhistory_search(gensym("newobj"), "print", &count, &entries);
  // Stops the test before entries[0] is read from an empty result.
  ASSERT_GE(count, 1);
  EXPECT_EQ(entries[0].text, gensym("print"));
  sysmem_freeptr(entries);

  // The box's own query now ranks the typed name by its recency.
  t_object *made = jpatcher_get_firstobject(patcher_);
  // The patcher holds just the one typed box, so its first object is that box. It is fetched after
  // Return rather than kept from the edit.
  ASSERT_NE(made, nullptr);
  long n = 0, sort = 0;
  t_symbol **names = nullptr, **kinds = nullptr;
  t_hashtab *history = nullptr;
  // The query answers through its pointer arguments. The history table is an object and goes back
  // through object_free, while the two arrays are plain memory for sysmem_freeptr.
  object_method(made, gensym("autocompletion_query"), "pr", (void *)0, &n, &names, &kinds, &history, &sort);
  ASSERT_NE(history, nullptr);
  t_atom_long recency = 0;
  EXPECT_EQ(hashtab_lookuplong(history, gensym("print"), &recency), KERR_NONE);
  EXPECT_GE(recency, 1);
  object_free(history);
  sysmem_freeptr(names);
  sysmem_freeptr(kinds);
}

// ---- the context menu of a locked object box

struct MenuObject {
  t_object ob;
};
// The class methods below are lambdas without captures, passed as plain functions, so they need
// shared storage to report to the test. It outlives a single test and has to be cleared before
// use.
std::vector<std::string> &menuChoices() {
  static std::vector<std::string> chosen;
  return chosen;
}

// An ordinary object class whose menu offers "Alpha", a separator and "Beta".
void menuObjectClass() {
  // The static initialiser runs once per process, so calling this again does not register the
  // class a second time.
  static t_class *c = [] {
    t_class *k = class_new(
        "zqmenuobj", zel::asMethod(+[](t_symbol *, long, t_atom *) -> void * {
          return object_alloc(class_findbyname(gensym("box"), gensym("zqmenuobj")));
        }),
        nullptr, sizeof(MenuObject), nullptr, atomtype_gimme, 0);
    // One method serves both directions. A count of 0 asks for the items; any other count is the
    // 1-based choice handed back, so 3 reads names[2], "Beta".
    class_addmethod(k, zel::asMethod(+[](MenuObject *, long *count, t_symbol **names, long room) {
                      if (*count != 0) {
                        menuChoices().push_back(names[*count - 1]->s_name);
                        return;
                      }
                      const char *items[] = {"Alpha", "---", "Beta"};
                      for (const char *item : items)
                        if (*count < room) names[(*count)++] = gensym(item);
                    }),
                    "locked_contextmenu", atomtype_cant, 0);
    class_register(gensym("box"), k);
    return k;
  }();
  (void)c;
}

TEST_F(ProgramObjectBoxes, ARightClickOnALockedObjectBoxShowsItsObjectsMenuAndHandsTheChoiceBack) {
  zel_internals_init();
  menuObjectClass();
  menuChoices().clear();
  struct Shown {
    std::string text;
    bool separator;
  };
  std::vector<std::vector<Shown>> popups;
  // Takes the place of a user: it records the menu and answers with a 1-based position. The
  // separator counts, so three items give 3.
  jm_setpopuphandler([&](const juce::PopupMenu &m) {
    popups.emplace_back();
    for (juce::PopupMenu::MenuItemIterator it(m); it.next();)
      popups.back().push_back({it.getItem().text.toStdString(), it.getItem().isSeparator});
    return (int)popups.back().size();  // the last item: "Beta"
  });
  // The expected number is a running total over the rows, not a count for one click.
  struct Case {
    const char *text;
    size_t popups;  // after the right click on its box
  };
  // A box whose object gives no items shows no menu.
  const Case cases[] = {{"print", 0}, {"zqmenuobj", 1}};
  patcher();
  double y = 40;
  std::vector<t_object *> boxes;
  for (const Case &c : cases) {
    boxes.push_back(newObjectFromJson(patcher_, R"({"box":{"zelclass":"newobj","text":")" + std::string(c.text) +
                                                    R"(","patching_rect":[40,)" + std::to_string(y) + ",80,22]}}"));
    y += 60;
  }
  showFocused(true);
  // The boxes lie at y 40 and 100, 80 wide and 22 high from x 40, so presses at (70, 50) and (70,
  // 110) land inside them.
  y = 40;
  for (size_t i = 0; i < std::size(cases); ++i, y += 60) {
    SCOPED_TRACE(cases[i].text);
    ASSERT_NE(boxes[i], nullptr);
    // A box without an object would also show no menu, and the "print" row would then prove
    // nothing.
    ASSERT_NE(jbox_get_object(boxes[i]), nullptr);
    press(70, y + 10, mods(RIGHT));
    release(70, y + 10, mods(RIGHT));
    ui::pump(20);
    EXPECT_EQ(popups.size(), cases[i].popups);
  }
  ASSERT_EQ(popups.size(), 1u);
  ASSERT_EQ(popups[0].size(), 3u);
  EXPECT_EQ(popups[0][0].text, "Alpha");
  EXPECT_TRUE(popups[0][1].separator);
  EXPECT_EQ(popups[0][2].text, "Beta");
  EXPECT_EQ(menuChoices(), std::vector<std::string>{"Beta"});
}

}  // namespace
}  // namespace zel::test::gesture
