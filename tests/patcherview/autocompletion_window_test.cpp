// The completion window against a stand-in completing object with fixed
// name lists, a history table and argument and attribute records: the
// ranking, the auto-fill, the modes, the keys and the window's size and
// place, as a person sees them in the editor and the list.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <functional>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "patcherview/AutoCompletionComponent.h"
#include "patcherview/patcherview_testing.h"
#include "tests/support/log_capture.h"
#include "tests/support/temp_folder.h"
#include "tests/support/scratch_kernel.h"
#include "tests/support/ui_support.h"
#include "uikit/HypertextComponent.h"
#include "uikit/markupmakers.h"
#include "uikit/theme.h"
#include "zel/eventcontext.h"
#include "zel/hashtab.h"
#include "zel/host/method.h"
#include "zel/object_method.h"
#include "zel/path.h"
#include "zel/searchpath.h"
#include "zel/symbol.h"
#include "zel/sysmem.h"
#include "zel/zel.h"

// Types into a real text editor and checks how an AutoCompletionComponent answers, with the
// kernel's completer replaced by a small scripted object. One global Script links the two sides: a
// test fills it, the completer's free functions read it when the window queries them, and the
// modes asked are written back into it. The fixture resets that Script and makes a new completer,
// editor and window for each of its tests. The order inside a keystroke matters: the window hears
// of the key first, then the editor changes, then the message loop runs so that the change is
// delivered. The ranking cases go round all this and call the static sort2 on plain arrays.
extern "C" void markup_initclass(void);

namespace {

namespace ui = zel::test::ui;

// What the stand-in answers.
struct Script {
  std::vector<std::string> names;        // mode 0, those beginning with the word (ignoring case) are given
  std::vector<std::string> others;       // modes 1 and 2, given whole
  std::map<std::string, long> history;   // name -> recency
  std::vector<t_newobj_arginfo> arguments;
  std::vector<t_newobj_attrinfo> attributes;
  // Appended by query() in call order and compared as a whole sequence, so a test that measures a
  // second pass either clears it first or counts the earlier entries too.
  std::vector<long> modesAsked;
  long claimExtra = 0;  // a count above what the arrays hold
};
// The completer's functions are plain C callbacks with no way to reach the fixture, so they share
// this one instance, which outlives every single test.
Script &script() {
  static Script s;
  return s;
}

// Allocates at least one slot, so an empty list never asks for a block of size zero. The array
// leaves through query()'s result pointers and is not kept here.
t_symbol **symbols(const std::vector<std::string> &names) {
  auto **out = static_cast<t_symbol **>(sysmem_newptr((long)(sizeof(t_symbol *) * std::max<size_t>(1, names.size()))));
  for (size_t i = 0; i < names.size(); ++i) out[i] = gensym(names[i].c_str());
  return out;
}

// Counts leading blanks only, not tabs. The terminating null is no blank, so a text made of spaces
// alone stops at its length.
long firstNonSpace(const char *t) {
  long i = 0;
  while (t[i] == ' ') ++i;
  return i;
}

// Mode 0 holds while the caret is in the first word or right at its end. For "zqmetro 1 @a" the
// first space is at 7, so caret 7 gives 0, and caret 8 or more goes on to the search for an
// attribute. The start given back is the offset of the first word, whichever mode results.
long tokenmode(t_object *, const char *text, long caret, long *start) {
  const long b = firstNonSpace(text);
  if (start) *start = b;
  const char *space = std::strchr(text + b, ' ');
  if (!space || caret <= space - text) return 0;
  // Searches the whole rest of the text, not just up to the caret, so an attribute further right
  // also gives mode 2. Starting on the space keeps p[-1] inside the text, because the space itself
  // fails the first test.
  for (const char *p = space; *p; ++p)
    if (*p == '@' && p[-1] == ' ') return 2;
  return 1;
}

// The word filters names in mode 0 only; the other modes ignore it, so a test decides alone what
// they return.
long query(t_object *, const char *word, long mode, long *count, t_symbol ***names, t_symbol ***kinds,
           t_hashtab **history, long *rank) {
  script().modesAsked.push_back(mode);
  // An empty result gives count 0 and null arrays, whatever claimExtra says. With two matches and
  // a claimExtra of 1000 the count becomes 1002 while both arrays still have two slots.
  std::vector<std::string> given;
  if (mode == 0) {
    for (const auto &n : script().names)
      if (strncasecmp(n.c_str(), word, std::strlen(word)) == 0) given.push_back(n);
  } else {
    given = script().others;
  }
  *count = (long)given.size() + (given.empty() ? 0 : script().claimExtra);
  *names = given.empty() ? nullptr : symbols(given);
  *kinds = given.empty() ? nullptr : symbols(std::vector<std::string>(given.size(), "object"));
  *history = nullptr;
  // A new table is built for each call and handed to the caller. Without scripted history the
  // pointer stays null, so the window also meets the case of no table.
  if (!script().history.empty()) {
    *history = hashtab_new(0);
    for (const auto &h : script().history) hashtab_storelong(*history, gensym(h.first.c_str()), h.second);
  }
  *rank = 1;
  return 0;
}

// Puts the name in place of the first word and keeps everything from the first space on. "zqm 5"
// with the name "zqmetro" becomes "zqmetro 5", with start and end both 7, an empty range right
// behind the name. Leading blanks are dropped, which is why the name's length alone is the right
// offset.
long replacenametext(t_object *, const char *name, const char *text, void *, char **out, long *start, long *end) {
  const long b = firstNonSpace(text);
  const char *space = std::strchr(text + b, ' ');
  std::string made = std::string(name) + (space ? space : "");
  *out = static_cast<char *>(sysmem_newptr((long)made.size() + 1));
  std::memcpy(*out, made.c_str(), made.size() + 1);
  *start = *end = (long)std::strlen(name);
  return 0;
}

// The copy is bytewise and shallow: the strings inside a record are still those the test supplied,
// so they must outlive the window's use of them. The string literals used here do.
template <typename R>
R *copyRecords(const std::vector<R> &v) {
  if (v.empty()) return nullptr;
  auto *out = static_cast<R *>(sysmem_newptr((long)(sizeof(R) * v.size())));
  std::memcpy(out, v.data(), sizeof(R) * v.size());
  return out;
}

// The class symbol is ignored, so whatever name was typed gets the same records. With nothing
// scripted the answer is a null pointer and a count of 0, which stands for a class without
// information.
long argumentinfo(t_object *, t_symbol *, long *count, t_newobj_arginfo **records) {
  *records = copyRecords(script().arguments);
  *count = (long)script().arguments.size();
  return 0;
}
long attributeinfo(t_object *, t_symbol *, long *count, t_newobj_attrinfo **records) {
  *records = copyRecords(script().attributes);
  *count = (long)script().attributes.size();
  return 0;
}

// The class is registered once, by the static's initializer; later calls only allocate another
// instance. The methods are marked atomtype_cant and take raw C arguments, so their parameter
// lists must match what the window passes.
t_object *newStandIn() {
  static t_class *c = [] {
    t_class *k = class_new("acwindowstandin", nullptr, nullptr, sizeof(t_object), nullptr, 0);
    class_addmethod(k, zel::asMethod(tokenmode), "tokenmode", atomtype_cant, 0);
    class_addmethod(k, zel::asMethod(query), "autocompletion_query", atomtype_cant, 0);
    class_addmethod(k, zel::asMethod(replacenametext), "replacenametext", atomtype_cant, 0);
    class_addmethod(k, zel::asMethod(argumentinfo), "getargumentinfo", atomtype_cant, 0);
    class_addmethod(k, zel::asMethod(attributeinfo), "getattributeinfo", atomtype_cant, 0);
    class_register(gensym("nobox"), k);
    return k;
  }();
  return static_cast<t_object *>(object_alloc(c));
}

// The window is given plain pointers to the editor and the completer, so both have to exist before
// it is made and until it is gone.
class CompletionWindow : public ::testing::Test {
 protected:
  void SetUp() override {
    ui::startGui();
    zel::test::loadProgramColours();
    AutoCompletionComponent::forgetWinners();
    // Names, history and recorded modes of the test before would otherwise still be there, since
    // the Script is static.
    script() = Script{};
    completer_ = newStandIn();
    editor_.setMultiLine(false);
    ui::showOnDesktop(editor_, {200, 200, 200, 22});
    // The 3 comes back in the test of the window's place, as the pixels between the editor's
    // bottom edge and the list.
    ac_ = std::make_unique<AutoCompletionComponent>(nullptr, &editor_, completer_, 3);
  }
  void TearDown() override {
    // Goes first, while the editor and the completer it points to still exist.
    ac_.reset();
    editor_.removeFromDesktop();
    freeobject(completer_);
  }
  // As the editing component does: the key first, then the editor's change.
  void type(const juce::String &s) {
    for (auto c : s) {
      ac_->notifyKeyPressed(juce::KeyPress(c == ' ' ? juce::KeyPress::spaceKey : (int)c, {}, c));
      // Has to run before the space is inserted. With "tri" typed and "gger" filled in and
      // highlighted, inserting the space straight away would replace the highlight and leave "tri
      // " instead of "trigger ".
      if (c == ' ' && ac_->isOnDesktop()) ac_->handleSpaceBar();
      editor_.insertTextAtCaret(juce::String::charToString(c));
      // JUCE posts a text editor's change notice as a message, so without running the loop the
      // window would not hear of this letter before the next one.
      ui::pump(5);
    }
  }
  // Tells the window alone; the editor never receives the key. A test whose key should also change
  // the text must do that itself.
  void press(int code, juce::ModifierKeys mods = {}) {
    ac_->notifyKeyPressed(juce::KeyPress(code, mods, 0));
    ui::pump(5);
  }
  // Section headings count as rows, so once arguments or attributes are listed, index 0 is a
  // heading and not an item.
  std::vector<std::string> rows() {
    std::vector<std::string> r;
    for (int i = 0; i < ac_->getNumRows(); ++i) r.push_back(ac_->getRowText(i).toStdString());
    return r;
  }
  juce::Range<int> highlighted() { return editor_.getHighlightedRegion(); }

  juce::TextEditor editor_;
  t_object *completer_ = nullptr;
  std::unique_ptr<AutoCompletionComponent> ac_;
};

// After "lin" the recency of "linear" beats the input order, and the filled tail is the range from
// 3 to 6. Typing "e" replaces that tail, and now "line" matches exactly, which counts for more
// than the recency.
TEST_F(CompletionWindow, HistoryRanksFirstAndTheTopNameIsFilledInHighlighted) {
  script().names = {"lines", "linear", "line"};
  script().history = {{"linear", 3}};
  type("lin");
  ASSERT_TRUE(ac_->listBoxVisible());
  EXPECT_EQ(rows()[0], "linear");
  EXPECT_EQ(editor_.getText(), "linear");
  EXPECT_EQ(highlighted(), juce::Range<int>(3, 6));
  EXPECT_EQ(ac_->getListBox()->getSelectedRow(), 0);
  ui::pump(50);
  ui::saveSnapshotIfAsked(*ac_, "completion_names");
  {
    // Rows 20 high: the selected one, then odd and even stripes.
    const juce::Image img = ui::snapshot(*ac_->getContent());
    const auto colour = [](const char *n) { return zel::uikit::findThemeColour(n); };
    ASSERT_TRUE(colour("inspector_selectedrow") && colour("inspector_background") && colour("refbar_stripe2"));
    EXPECT_EQ(img.getPixelAt(2, 10), *colour("inspector_selectedrow"));
    EXPECT_EQ(img.getPixelAt(2, 30), *colour("inspector_background"));
    EXPECT_EQ(img.getPixelAt(2, 50), *colour("refbar_stripe2"));
  }
  type("e");  // replaces the highlighted tail
  EXPECT_EQ(editor_.getText(), "line");
  EXPECT_EQ(rows()[0], "line") << "the exact match wins";
}

TEST_F(CompletionWindow, BackspaceAfterAnAutoFillDoesNotFillAgain) {
  script().names = {"metro"};
  type("met");
  ASSERT_EQ(editor_.getText(), "metro");
  // The window must know of the key before the text shrinks, or the shorter text would look like
  // typing and be completed again at once.
  press(juce::KeyPress::backspaceKey);
  // With a highlight present this deletes just the highlight, so "ro" goes and the three typed
  // letters stay.
  editor_.deleteBackwards(false);
  ui::pump(10);
  EXPECT_EQ(editor_.getText(), "met");
  type("r");
  EXPECT_EQ(editor_.getText(), "metro") << "the next letter fills in again";
}

// One call of sort2. The order of names is part of the case, because names of equal rank are
// expected to keep it.
struct Ranking {
  const char *word;
  std::vector<const char *> names;
  std::map<std::string, long> history;
  std::vector<const char *> winners;
  std::vector<const char *> expected;
};

class RankingCases : public ::testing::TestWithParam<Ranking> {};

TEST_P(RankingCases, NamesAreRewrittenInRankOrder) {
  const Ranking &r = GetParam();
  std::vector<t_symbol *> names;
  for (const char *n : r.names) names.push_back(gensym(n));
  t_hashtab *history = nullptr;
  if (!r.history.empty()) {
    history = hashtab_new(0);
    for (const auto &h : r.history) hashtab_storelong(history, gensym(h.first.c_str()), h.second);
  }
  // The winners are global state, so they are set just before the call and emptied right after it,
  // ahead of any check.
  zel::patcherview::completion::setWinnersForTesting(r.winners);
  AutoCompletionComponent::sort2(r.word, names.data(), (long)names.size(), history);
  zel::patcherview::completion::setWinnersForTesting({});
  std::vector<std::string> got;
  // sort2 rewrites the array in place. A slot left null shows up as text in the failure message
  // instead of being dereferenced.
  for (t_symbol *s : names) got.push_back(s ? s->s_name : "(null)");
  EXPECT_EQ(got, std::vector<std::string>(r.expected.begin(), r.expected.end()));
  if (history) object_free(history);
}

// The cases fix how the criteria outrank each other. An exact match precedes a recent name, and a
// beginning in the same case precedes one that differs in case ("metro" before "Metalness"). The
// winner "metal" overtakes "metro", but "bmet", a winner too, stays behind "ametx"; "czz" does
// come first where no name begins with the word. In the last case "xp" has recency 4 and still
// follows "pb" with 1, as only "pb" begins with "p".
INSTANTIATE_TEST_SUITE_P(
    Cases, RankingCases,
    ::testing::Values(
        Ranking{"lin", {"lines", "linear", "line"}, {{"linear", 3}}, {}, {"linear", "lines", "line"}},
        Ranking{"line", {"lines", "linear", "line"}, {{"lines", 3}}, {}, {"line", "lines", "linear"}},
        Ranking{"met", {"xmet", "Metalness", "metro", "ametx"}, {}, {}, {"metro", "Metalness", "xmet", "ametx"}},
        Ranking{"met", {"metro", "metal", "ametx", "bmet"}, {}, {"metal", "bmet"}, {"metal", "metro", "ametx", "bmet"}},
        Ranking{"zz", {"azz", "bzz", "czz"}, {}, {"czz"}, {"czz", "azz", "bzz"}},
        // recent names by recency, the more recent first, the rest after them
        Ranking{"p", {"pa", "pb", "pc", "xp"}, {{"pb", 1}, {"pc", 9}, {"xp", 4}}, {}, {"pc", "pb", "xp", "pa"}}));

// The count of 3 includes the null slot. The two real names close up into slots 0 and 1, and 3
// less 2 gives the one entry in the message.
TEST(CompletionRanking, ANameLostOnTheWayIsLogged) {
  zel::test::LogCapture log;
  t_symbol *names[] = {gensym("abc"), nullptr, gensym("abd")};
  AutoCompletionComponent::sort2("ab", names, 3, nullptr);
  EXPECT_EQ(names[0], gensym("abc"));
  EXPECT_EQ(names[1], gensym("abd"));
  EXPECT_NE(log.take().find("we lost 1 entries along the way"), std::string::npos);
}

TEST_F(CompletionWindow, AnEmptyTextRemovesTheListAndShortWordsAskModeOne) {
  script().names = {"abacus", "abc"};
  script().others = {"xab"};
  // Setting the text with false sends no change notice, so the pass is started by hand and the
  // recorded modes belong to that one call. Two characters lead to mode 1 as the second question,
  // three to mode 2.
  editor_.setText("ab", false);
  ac_->tryToComplete(false);
  EXPECT_EQ(script().modesAsked, (std::vector<long>{0, 1}));
  ASSERT_TRUE(ac_->listBoxVisible());
  script().modesAsked.clear();
  editor_.setText("abc", false);
  ac_->tryToComplete(false);
  EXPECT_EQ(script().modesAsked, (std::vector<long>{0, 2}));
  editor_.setText("", false);
  ac_->tryToComplete(false);
  EXPECT_FALSE(ac_->listBoxVisible());
  EXPECT_FALSE(ac_->isOnDesktop());
}

TEST_F(CompletionWindow, AStandInCountAboveItsArraysIsCut) {
  script().names = {"abacus", "abc"};
  script().claimExtra = 1000;
  // Both names begin with "a", so query() claims 1002 entries for arrays of two. Trusting the
  // claim would read far beyond their ends.
  type("a");
  ASSERT_TRUE(ac_->listBoxVisible());
  EXPECT_EQ(ac_->getNumRows(), 2 + 0) << "only what the arrays hold";
}

// An optional of 0 adds "required" to the row's secondary text, but a null type leaves that text
// empty even then, as "bare" shows.
t_newobj_arginfo arg(const char *name, const char *type, long optional, const char *description = nullptr) {
  return t_newobj_arginfo{gensym(name), nullptr, type, nullptr, description, optional};
}
// The size is the number of values: 4 turns "float" into "4 floats" in the row. A null default
// leaves out the part after the colon.
t_newobj_attrinfo attr(const char *name, const char *type, long size, const char *def, const char *digest,
                       const char *description = nullptr) {
  return t_newobj_attrinfo{gensym(name), type, description, digest, 0, size, def};
}

// Walks one object text through the modes. In mode 1 the arguments are open below their heading
// and the attributes are a single closed heading; in mode 2 it is the other way round, and the
// attributes are filtered by what follows the "@". The headings keep the full counts, 3 and 4,
// even when two attributes match.
TEST_F(CompletionWindow, AfterAClassNameArgumentsThenAttributesAreListed) {
  script().names = {"zqmetro"};
  script().arguments = {arg("interval", "float", 1, "How often"), arg("units", "symbol", 0), arg("bare", nullptr, 0)};
  script().attributes = {attr("active", "int", 1, "1", "On/off"), attr("autostart", "int", 1, nullptr, "TEXT_HERE"),
                         attr("color", "float", 4, "0 0 0 1", ""), attr("quantize", nullptr, 1, nullptr, nullptr)};
  type("zqmetro");
  ASSERT_EQ(editor_.getText(), "zqmetro");
  type(" ");
  ASSERT_EQ(ac_->getTokenMode(), 1);
  ASSERT_TRUE(ac_->listBoxVisible());
  std::vector<std::string> seen = rows();
  ASSERT_GE(seen.size(), 4u);
  EXPECT_EQ(seen[0], "zqmetro Arguments (3)");
  EXPECT_EQ(seen[1], "interval");
  const struct {
    int row;
    const char *secondary;
  } args[] = {{1, "(float)"}, {2, "(symbol, required)"}, {3, ""}};
  for (const auto &a : args) {
    juce::String secondary;
    ac_->getRowText(a.row, &secondary);
    EXPECT_EQ(secondary, a.secondary) << a.row;
  }
  EXPECT_EQ(seen.back(), "zqmetro Attributes (4)") << "closed while arguments are typed";
  EXPECT_TRUE(ac_->getContent()->getShowDescription());

  type("1 @a");
  ASSERT_EQ(ac_->getTokenMode(), 2);
  seen = rows();
  EXPECT_EQ(seen, (std::vector<std::string>{"zqmetro Arguments (3)", "zqmetro Attributes (4)", "@active",
                                            "@autostart"}));
  // Type, default and digest make up the text for "@active". "@autostart" has neither a default
  // nor a real digest: the placeholder "TEXT_HERE" is treated as none, so just the type remains.
  juce::String secondary;
  ac_->getRowText(2, &secondary);
  EXPECT_EQ(secondary, "(int: 1) - On/off");
  ac_->getRowText(3, &secondary);
  EXPECT_EQ(secondary, "(int)");
  ui::saveSnapshotIfAsked(*ac_, "completion_attributes");

  // Choosing one replaces "@a" and keeps what follows.
  editor_.setText("zqmetro 1 @a 5", false);
  // Offset 12 is right behind "@a", which starts at 10, so the attribute is the word being
  // completed although " 5" follows.
  editor_.setCaretPosition(12);
  ac_->tryToComplete(false);
  // Starts on "@autostart" so that Up has a row to move to; rows 0 and 1 are the headings.
  ac_->getListBox()->selectRow(3);
  press(juce::KeyPress::upKey);  // onto "@active"
  EXPECT_EQ(editor_.getText(), "zqmetro 1 @active 5");
  // The ten characters before the attribute plus the seven of "@active" give 17, so the caret
  // lands behind the new name and not at the end of the text.
  EXPECT_EQ(editor_.getCaretPosition(), 17);

  editor_.setText("zqmetro 1 @c", false);
  editor_.moveCaretToEnd();
  ac_->tryToComplete(false);
  ac_->getRowText(2, &secondary);
  EXPECT_EQ(ac_->getRowText(2), "@color");
  EXPECT_EQ(secondary, "(4 floats: 0 0 0 1)");
}

// The Script has neither arguments nor attributes, so after the space there is nothing to list and
// the window must close instead of standing empty.
TEST_F(CompletionWindow, WithoutClassInformationTheListClosesAfterTheName) {
  script().names = {"zqplain"};
  type("zqplain");
  ASSERT_TRUE(ac_->listBoxVisible());
  type(" ");
  EXPECT_FALSE(ac_->listBoxVisible());
}

// The directions are not symmetric. Down wraps from row 2 to row 0 and Shift-Down wraps back from
// 0 to 2, while plain Up stops at row 0. Each move also puts the chosen name into the editor.
TEST_F(CompletionWindow, UpDownAndShiftDownWalkTheRowsCircularly) {
  script().names = {"qa1", "qa2", "qa3"};
  type("qa");
  ASSERT_EQ(rows().size(), 3u);
  ASSERT_EQ(ac_->getListBox()->getSelectedRow(), 0);
  press(juce::KeyPress::upKey);
  EXPECT_EQ(ac_->getListBox()->getSelectedRow(), 0) << "Up at the first row does nothing";
  press(juce::KeyPress::downKey);
  press(juce::KeyPress::downKey);
  EXPECT_EQ(ac_->getListBox()->getSelectedRow(), 2);
  EXPECT_EQ(editor_.getText(), juce::String(rows()[2]));
  press(juce::KeyPress::downKey);
  EXPECT_EQ(ac_->getListBox()->getSelectedRow(), 0) << "past the last row comes the first";
  press(juce::KeyPress::downKey, juce::ModifierKeys::shiftModifier);
  EXPECT_EQ(ac_->getListBox()->getSelectedRow(), 2);
}

TEST_F(CompletionWindow, TabMovesTheCaretPastTheCompletionAndSpaceAcceptsIt) {
  script().names = {"trigger"};
  type("tri");
  ASSERT_EQ(highlighted(), juce::Range<int>(3, 7));
  press(juce::KeyPress::tabKey);
  EXPECT_EQ(editor_.getCaretPosition(), 7);
  EXPECT_TRUE(highlighted().isEmpty());

  // Starts the second half from nothing; otherwise the letters would be added to the accepted
  // "trigger".
  editor_.setText("", false);
  ac_->tryToComplete(false);
  type("tri");
  ASSERT_EQ(highlighted(), juce::Range<int>(3, 7));
  type(" ");  // accepts, then the space is typed
  EXPECT_EQ(editor_.getText(), "trigger ");
}

TEST_F(CompletionWindow, EscapeDoneAndAMovedEditorRemoveTheList) {
  script().names = {"qb1", "qb2"};
  // 0 is Escape, 1 the Done button and 2 a moved editor. Each round empties the text and types
  // again, so it begins with a list that is showing.
  const auto cases = {0, 1, 2};
  for (int c : cases) {
    SCOPED_TRACE(c);
    editor_.setText("", false);
    ac_->tryToComplete(false);
    type("qb");
    ASSERT_TRUE(ac_->listBoxVisible());
    if (c == 0) press(juce::KeyPress::escapeKey);
    // JUCE delivers a triggered click later, through the message loop, hence the pump. The moved
    // editor below gets none, so there the list has to go within the call that moves it.
    if (c == 1) ac_->getDoneButton().triggerClick(), ui::pump(20);
    if (c == 2) editor_.setTopLeftPosition(editor_.getX() + 5, editor_.getY());
    EXPECT_FALSE(ac_->listBoxVisible());
    EXPECT_FALSE(ac_->isOnDesktop());
  }
}

// With the editor at y 200 and 22 high, the list belongs at 225. A changed height is followed at
// the next notifyTextChanged, whereas a changed position removes the list, as the test before this
// one shows.
TEST_F(CompletionWindow, ItSitsUnderTheEditorAndFollowsItsHeight) {
  script().names = {"qc1"};
  type("qc");
  ASSERT_TRUE(ac_->isOnDesktop());
  const juce::Rectangle<int> e = editor_.getScreenBounds();
  EXPECT_EQ(ac_->getScreenPosition(), juce::Point<int>(e.getX(), e.getY() + e.getHeight() + 3));
  editor_.setSize(editor_.getWidth(), 40);
  ac_->notifyTextChanged();
  EXPECT_EQ(ac_->getScreenPosition().getY(), editor_.getScreenY() + 40 + 3);
}

struct Sizing {
  int rows, height;
};
class SizingCases : public CompletionWindow, public ::testing::WithParamInterface<Sizing> {};

TEST_P(SizingCases, TheContentIsAsHighAsItsRowsWithinLimits) {
  // The remembered size is static and would otherwise carry over from a window of an earlier test.
  AutoCompletionComponent::forgetRememberedSize();
  for (int i = 0; i < GetParam().rows; ++i) script().names.push_back("qd" + std::to_string(10 + i));
  type("qd");
  ASSERT_TRUE(ac_->listBoxVisible());
  EXPECT_EQ(ac_->getContent()->getWidth(), 350);
  EXPECT_EQ(ac_->getContent()->getHeight(), GetParam().height);
}
// At 20 pixels a row, 1 row would need 20 and is raised to 140, 7 rows fit 140 exactly, 9 take
// 180, and 12 would need 240 and are cut to 200.
INSTANTIATE_TEST_SUITE_P(Rows, SizingCases,
                         ::testing::Values(Sizing{1, 140}, Sizing{7, 140}, Sizing{9, 180}, Sizing{12, 200}));

TEST_F(CompletionWindow, TheNextWindowOpensAtTheSizeTheUserGave) {
  AutoCompletionComponent::forgetRememberedSize();
  script().names = {"qe1", "qe2"};
  type("qe");
  ASSERT_TRUE(ac_->isOnDesktop());
  ac_->setSize(420, 260);  // as the corner resizer does
  // What is remembered is the content's size, 20 less in height than the window's 260, and the
  // next window's content is checked against the same 240.
  EXPECT_EQ(AutoCompletionComponent::rememberedSize(), juce::Point<int>(420, 240));
  // The old window goes before the new one is made; a plain assignment would have both alive on
  // the same editor for a moment.
  ac_.reset();
  ac_ = std::make_unique<AutoCompletionComponent>(nullptr, &editor_, completer_, 3);
  editor_.setText("", false);
  type("qe");
  ASSERT_TRUE(ac_->listBoxVisible());
  EXPECT_EQ(ac_->getContent()->getWidth(), 420);
  EXPECT_EQ(ac_->getContent()->getHeight(), 240);
  AutoCompletionComponent::forgetRememberedSize();
}

TEST_F(CompletionWindow, ADoubleClickOnANameTakesItAndRemovesTheList) {
  script().names = {"qf1", "qf2"};
  type("qf");
  ASSERT_TRUE(ac_->listBoxVisible());
  ui::pump(50);
  // A SafePointer turns null when its component is deleted, so the later check proves that the
  // list box is really gone and not merely hidden.
  juce::Component::SafePointer<HierarchicalListBox> list(ac_->getListBox());
  const juce::MouseEvent e(juce::Desktop::getInstance().getMainMouseSource(), juce::Point<float>(), juce::ModifierKeys(), 0.0f, 0.0f, 0.0f, 0.0f, 0.0f,
                           ac_.get(), ac_.get(), juce::Time::getCurrentTime(), juce::Point<float>(), juce::Time::getCurrentTime(), 2,
                           false);
  // Index 1 is the second name, so "qf2" in the editor shows that the clicked row is taken and not
  // the one filled in while typing.
  ac_->sectionItemDoubleClicked(ac_->getSectionAtIndex(0), 1, e);
  EXPECT_FALSE(ac_->listBoxVisible());
  EXPECT_EQ(list.getComponent(), nullptr);
  EXPECT_EQ(editor_.getText(), "qf2");
}

// Preferred names come from "winners.json" in the search path's
// "interfaces" folder; a file that is not as described is ignored and the
// next window reads it again.
TEST_F(CompletionWindow, WinnersAreReadFromTheInterfacesFolderAndABadFileIsTriedAgain) {
  short found = 0;
  if (path_sysnameinpath("interfaces", &found) == 0)
    GTEST_SKIP() << "this process already has an interfaces folder (run the case on its own)";
  zel::test::TempFolder root;
  const std::filesystem::path folder = std::filesystem::path(root.path()) / "interfaces";
  std::filesystem::create_directories(folder);
  const auto write = [&](const char *json) { std::ofstream(folder / "winners.json") << json; };
  write(R"({"a": {"winners": [1, 2]}})");
  short id = 0;
  char name[MAX_FILENAME_CHARS];
  ASSERT_EQ(path_frompathname(folder.c_str(), &id, name), 0);
  ASSERT_EQ(path_addpath(id, 1, 0), 0);
  // None of the names contains "zz" and there is no history, so only the winners can change the
  // order. Without them "wa" stays on top.
  const auto top = [] {
    t_symbol *names[] = {gensym("wa"), gensym("wb"), gensym("wc")};
    AutoCompletionComponent::sort2("zz", names, 3, nullptr);
    return std::string(names[0]->s_name);
  };
  // The rows depend on their order. Numbers as winners and a bare array are both ignored, which
  // leaves the file to be tried again. The third row is accepted, and the fourth then has no
  // effect, so "wc" stays on top although the file now names "wb".
  const struct {
    const char *json, *top;
  } rows[] = {{R"({"a": {"winners": [1, 2]}})", "wa"},
              {R"([ "wc" ])", "wa"},
              {R"({"a": {"winners": ["wc"], "losers": ["wa"]}, "b": {"losers": ["wb"]}})", "wc"},
              {R"({"a": {"winners": ["wb"]}})", "wc"}};  // read once per run
  for (const auto &row : rows) {
    SCOPED_TRACE(row.json);
    write(row.json);
    // The file is looked for again when a window is made, so each row needs a new one.
    ac_.reset();
    ac_ = std::make_unique<AutoCompletionComponent>(nullptr, &editor_, completer_, 3);
    EXPECT_EQ(top(), row.top);
  }
  // Drops "wc" as a preferred name, because tests that call sort2 without this fixture do not
  // clear the winners in a SetUp.
  AutoCompletionComponent::forgetWinners();
}

// The 60-pixel description panel shows only while arguments or attributes
// are listed; a lone matching attribute shows its description.
TEST_F(CompletionWindow, TheDescriptionPanelShowsOnlyForArgumentsAndAttributes) {
  script().names = {"zqline"};
  script().arguments = {arg("start", "float", 1, "Where it starts")};
  script().attributes = {attr("grain", "float", 1, "20", "Output rate", "How often it outputs"),
                         attr("active", "int", 1, nullptr, nullptr, "On or off")};
  type("zql");
  AutoCompletionContentComp *content = ac_->getContent();
  ASSERT_NE(content, nullptr);
  EXPECT_FALSE(content->getShowDescription());
  EXPECT_FALSE(content->getMarkup()->isVisible());
  EXPECT_EQ(ac_->getListBox()->getHeight(), content->getHeight());
  // The rest of "zqline" is filled in and highlighted; moving the caret keeps it, so that the next
  // characters are added behind the whole name.
  editor_.moveCaretToEnd();
  type(" @gr");
  content = ac_->getContent();
  ASSERT_NE(content, nullptr);
  ASSERT_TRUE(content->getShowDescription());
  EXPECT_TRUE(content->getMarkup()->isVisible());
  EXPECT_EQ(ac_->getListBox()->getHeight(), content->getHeight() - 60);
  // The panel is 59 high inside the 60 taken from the list, which leaves one free line between
  // them: at a content height of 140 the list ends at 80 and the panel begins at 81.
  EXPECT_EQ(content->getMarkup()->getBounds(), juce::Rectangle<int>(0, content->getHeight() - 59, 350, 59));
  ASSERT_NE(content->getPlainView(), nullptr);
  EXPECT_EQ(content->getPlainView()->getText().getText(), "How often it outputs");
}

// The window's own replacement of the text is no typing: it starts no pass.
TEST_F(CompletionWindow, ItsOwnReplacementOfTheTextStartsNoPass) {
  script().names = {"metro"};
  type("m");
  ui::pump(50);
  ASSERT_EQ(editor_.getText(), "metro");
  // The first "m" arrives while the text is still empty, so the key itself asks nothing. A pass
  // for the filled-in "metro" would show up here as two further entries.
  EXPECT_EQ(script().modesAsked, (std::vector<long>{0, 1})) << "one pass, for the typed letter only";
  type("x");  // typing goes on as usual
  EXPECT_EQ(editor_.getText(), "mx");
  // The "x" causes two passes: one at the key, when the text is still "metro" (0 and 2), and one
  // after the highlight is replaced and the text is "mx" (0 and 1).
  EXPECT_EQ(script().modesAsked, (std::vector<long>{0, 1, 0, 2, 0, 1}));  // the key's pass sees "metro"
}

// With the markup box's module registered, the panel is its component and
// an "o" element in a description becomes a link to that class's page.
TEST_F(CompletionWindow, WithTheMarkupModuleTheDescriptionIsMarkupWithObjectLinks) {
  markup_initclass();
  script().names = {"zqslow"};
  script().attributes = {attr("speed", "float", 1, nullptr, nullptr, "Like <o>metro</o> but slower")};
  type("zqs");
  editor_.moveCaretToEnd();
  type(" @sp");
  AutoCompletionContentComp *content = ac_->getContent();
  ASSERT_NE(content, nullptr);
  ASSERT_TRUE(content->getShowDescription());
  EXPECT_EQ(content->getPlainView(), nullptr);
  HypertextComponent *view = nullptr;
  // Searches the panel's component tree, since the hypertext view may sit at any depth. A
  // std::function is used because the lambda has to call itself by name.
  std::function<void(juce::Component &)> find = [&](juce::Component &c) {
    if (auto *h = dynamic_cast<HypertextComponent *>(&c)) view = h;
    for (auto *child : c.getChildren()) find(*child);
  };
  find(*content->getMarkup());
  ASSERT_NE(view, nullptr);
  EXPECT_EQ(view->getText().getText(), "Like metro but slower");
  ASSERT_EQ(view->getNumLinks(), 1);
  EXPECT_EQ(view->getLink(0)->target, "object metro");
  // The makers are global. Left in place, they would make the panel test above fail when it runs
  // later, since that one expects the plain view.
  zel::uikit::setMarkupMakers(nullptr);
}

}  // namespace
