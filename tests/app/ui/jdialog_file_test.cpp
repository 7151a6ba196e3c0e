// The file panels as a person sees them: JUCE's own chooser, titled with the
// prompt, starting in the folder it was given; a file picked through its
// name field and confirmed with its button comes back as a folder id, a
// name and the list entry it matched; Cancel answers as cancelled.
#include "uikit/jdialog.h"

#include <gtest/gtest.h>

#include <functional>

#include "tests/kernel/files/fileformat_testing.h"
#include "tests/support/ui_support.h"
#include "zel/zel.h"

namespace zel::test {
namespace {

namespace ui = zel::test::ui;

// Searches depth first, testing a child before what lies inside it, and returns the first that has
// the type and passes the match. The root itself is not tested. Null when nothing fits.
template <typename T>
T *findChild(juce::Component &root, const std::function<bool(T &)> &match) {
  for (juce::Component *c : root.getChildren()) {
    if (auto *t = dynamic_cast<T *>(c))
      if (match(*t)) return t;
    if (T *deeper = findChild<T>(*c, match)) return deeper;
  }
  return nullptr;
}

juce::TextButton *button(juce::Component &root, const juce::String &text) {
  return findChild<juce::TextButton>(root, [&](juce::TextButton &b) { return b.getButtonText() == text; });
}

// What the person did with the panel that opened.
struct Seen {
  juce::String title;
  juce::File root;
  // Stays false when the panel did not appear within the allowed tries, so the cases assert it
  // before trusting the other fields.
  bool found = false;
};

// Once the panel is the modal component: notes what it shows, types the
// name into its file name field and presses the button.
void driveWhenShown(Seen &seen, juce::String name, juce::String buttonText, int tries = 200) {
  juce::Timer::callAfterDelay(20, [&seen, name, buttonText, tries] {
    // Index 0 is the frontmost modal component.
    auto *box = dynamic_cast<juce::FileChooserDialogBox *>(juce::ModalComponentManager::getInstance()->getModalComponent(0));
    auto *browser = box ? findChild<juce::FileBrowserComponent>(*box, [](auto &) { return true; }) : nullptr;
    if (!box || !browser || !box->isShowing()) {
      if (tries > 0) driveWhenShown(seen, name, buttonText, tries - 1);
      return;
    }
    seen.found = true;
    seen.title = box->getName();
    seen.root = browser->getRoot();
    if (name.isNotEmpty()) {
      // The name field is taken to be the first text editor that is on screen and can be written
      // to.
      auto *field = findChild<juce::TextEditor>(*browser, [](juce::TextEditor &e) { return e.isShowing() && !e.isReadOnly(); });
      if (field) {
        ui::click(*field, {5, field->getHeight() / 2});
        // Selects the suggested name, such as "untitled", so that the typed one replaces it
        // instead of being added to it.
        field->selectAll();
        for (juce::juce_wchar ch : name) ui::keyPress(*field, juce::KeyPress(ch, {}, ch));
      }
    }
    // The field tells the browser of its new text asynchronously.
    juce::Component::SafePointer<juce::FileChooserDialogBox> shown(box);
    juce::Timer::callAfterDelay(100, [shown, buttonText] {
      if (!shown) return;
      juce::TextButton *b = button(*shown, buttonText);
      if (b) ui::click(*b, b->getLocalBounds().getCentre());
    });
  });
}

class FilePanels : public FormatWorld {
 protected:
  void SetUp() override {
    ui::startGui();
    FormatWorld::SetUp();
    // The switch is global, so it is put into a known position before each case.
    jdialog_setsuppress(0);
    touch("pick/a.txt", "hello");
    touch("pick/b.zelpat", "{}");
  }
};

TEST_F(FilePanels, AFilePickedThroughTheNameFieldComesBackWithItsFolderAndEntry) {
  t_fourcc text = type("TEXT");
  t_filetypelist *list = filetypelist_from_types(&text, 1);
  ASSERT_NE(list, nullptr);
  Seen seen;
  driveWhenShown(seen, "a.txt", "Open");
  char name[MAX_PATH_CHARS] = "";
  short path = 0;
  t_filetypelist_entry entry{};
  // Blocks until the driver has pressed "Open".
  const short result = jdialog_getfile_filetypelist(name, &path, &entry, list, id("pick"), nullptr, "Pick one");
  sysmem_freeptr(list);
  ASSERT_TRUE(seen.found);
  EXPECT_EQ(seen.title, "Pick one");
  EXPECT_EQ(seen.root.getFullPathName(), juce::String(real("pick")));
  EXPECT_EQ(result, 0);
  EXPECT_STREQ(name, "a.txt");
  EXPECT_EQ(path, id("pick"));
  EXPECT_EQ(entry.kind, FILETYPELIST_TYPE);
  EXPECT_EQ(entry.value.type, type("TEXT"));
  EXPECT_FALSE(zel::uikit::dialogs::editMenuOverride()) << "the override ends with the panel";
}

// The outputs start at "kept" and 7, values a cancelled panel has to leave alone. The empty prompt
// brings up the default title.
TEST_F(FilePanels, CancelAnswersOneAndLeavesTheOutputs) {
  Seen seen;
  driveWhenShown(seen, "", "Cancel");
  char name[MAX_PATH_CHARS] = "kept";
  short path = 7;
  EXPECT_EQ(jdialog_getfile_filetypelist(name, &path, nullptr, nullptr, id("pick"), nullptr, ""), 1);
  ASSERT_TRUE(seen.found);
  EXPECT_EQ(seen.title, zel::uikit::dialogs::kOpenTitle);
  EXPECT_STREQ(name, "kept");
  EXPECT_EQ(path, 7);
}

// "newone" has no suffix; the type set in the entry is JSON, so ".zelpat" is added. The buffer
// serves both as the suggested name and as the output.
TEST_F(FilePanels, SavingAddsTheSelectedTypesSuffixToABareName) {
  t_fourcc json = type("JSON");
  t_filetypelist *list = filetypelist_from_types(&json, 1);
  Seen seen;
  driveWhenShown(seen, "newone", "Save");
  char name[MAX_PATH_CHARS] = "untitled";
  short path = 0;
  t_filetypelist_entry entry{};
  entry.value.type = json;
  const short result = jdialog_savefile_filetypelist(name, &path, &entry, list, id("pick"), name, "", 1);
  sysmem_freeptr(list);
  ASSERT_TRUE(seen.found);
  EXPECT_EQ(result, 0);
  EXPECT_STREQ(name, "newone.zelpat");
  EXPECT_EQ(path, id("pick"));
}

// Suppressed panels answer -1, which callers can tell from the 1 of a cancelled one.
TEST_F(FilePanels, SuppressedPanelsShowNothing) {
  jdialog_setsuppress(1);
  char name[MAX_PATH_CHARS] = "";
  short path = 0;
  EXPECT_EQ(jdialog_getfile_filetypelist(name, &path, nullptr, nullptr, 0, nullptr, ""), -1);
  EXPECT_EQ(jdialog_savefile_filetypelist(name, &path, nullptr, nullptr, 0, "", "", 1), -1);
  EXPECT_EQ(jdialog_choosefolder(&path, 0), -1);
  EXPECT_EQ(juce::ModalComponentManager::getInstance()->getNumModalComponents(), 0);
  jdialog_setsuppress(0);
}

// The patterns come as one text separated by semicolons, split here so that their order does not
// matter. Without a list the pattern is "*".
TEST_F(FilePanels, TypesFilterByTheirSuffixesAndNoTypesShowEveryFile) {
  const t_fourcc types[] = {type("JSON"), type("TEXT")};
  t_filetypelist *list = filetypelist_from_types(types, 2);
  ASSERT_NE(list, nullptr);
  const juce::StringArray patterns = juce::StringArray::fromTokens(zel::uikit::dialogs::patternsOf(list), ";", "");
  sysmem_freeptr(list);
  EXPECT_TRUE(patterns.contains("*.zelpat"));
  EXPECT_TRUE(patterns.contains("*.txt"));
  EXPECT_FALSE(patterns.contains("*.zlo"));
  EXPECT_EQ(zel::uikit::dialogs::patternsOf(nullptr), "*");
}

}  // namespace
}  // namespace zel::test
