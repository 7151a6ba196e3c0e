// The patterns built from type lists and the rules for which items an open
// panel lists, over real files, folders and symbolic links.
#include <gtest/gtest.h>
#include <unistd.h>

#include <string>

#include "platform/cocoa_utils.h"
#include "platform/filepanel_internal.h"
#include "tests/support/scratch_kernel.h"
#include "tests/support/temp_folder.h"
#include "zel/fileformat.h"
#include "zel/zel.h"

namespace {

using zel::platform::panelFilters;
using zel::platform::panelShows;

// The first character lands in the highest byte: "PtAa" becomes 0x50744161.
constexpr t_fourcc fourcc(const char (&s)[5]) {
  return (t_fourcc(s[0]) << 24) | (t_fourcc(s[1]) << 16) | (t_fourcc(s[2]) << 8) | t_fourcc(s[3]);
}

// Builds type lists from short entries and turns them into pattern strings. The kernel must be
// started first, since gensym and the registered formats depend on it.
class Patterns : public ::testing::Test {
 protected:
  void SetUp() override {
    zel::test::startKernelInScratchHome(ZEL_TARGET_EDITOR | 0x20);
    // Two suffixes share one type, so a single type entry has to expand to both, in the order
    // registered here.
    fileformat_add(gensym(".pta"), gensym("PtAa"), 0, gensym("Pattern A"), nullptr);
    fileformat_add(gensym(".ptb"), gensym("PtAa"), 0, gensym("Pattern A"), nullptr);
  }
  static t_filetypelist_entry type(t_fourcc t) {
    t_filetypelist_entry e{};
    e.kind = FILETYPELIST_TYPE;
    e.value.type = t;
    return e;
  }
  static t_filetypelist_entry suffix(const char *s) {
    t_filetypelist_entry e{};
    e.kind = FILETYPELIST_SUFFIX;
    e.value.suffix = gensym(s);
    return e;
  }
  // Clears the shared list on each call, so entries of an earlier call can't leak into this one.
  // The result starts as "stale" to show that the text is replaced, not appended to, even when no
  // pattern comes out.
  std::string of(std::initializer_list<t_filetypelist_entry> entries) {
    list = {};
    for (const auto &e : entries) list.entries[list.count++] = e;
    std::string out = "stale";
    cocoa_utils_typelist_topatterns(&list, out);
    return out;
  }
  t_filetypelist list{};
};

// Types are expanded where they stand: in the last case "Nope" has no suffix and leaves no gap or
// comma, while PtAa puts its two patterns between *.a and *.b.
TEST_F(Patterns, OfEachEntryInOrder) {
  std::string out = "stale";
  cocoa_utils_typelist_topatterns(nullptr, out);
  EXPECT_EQ(out, "");
  EXPECT_EQ(of({}), "");
  EXPECT_EQ(of({suffix(".txt")}), "*.txt");
  EXPECT_EQ(of({type(fourcc("PtAa"))}), "*.pta,*.ptb") << "every registered suffix, in order";
  EXPECT_EQ(of({type(fourcc("Nope"))}), "") << "a type without suffixes adds nothing";
  EXPECT_EQ(of({type(fourcc("Nope")), suffix(".a"), type(fourcc("PtAa")), suffix(".b")}), "*.a,*.pta,*.ptb,*.b");
}

// Doubled and trailing separators make empty pieces, which are dropped: ";; *.d ," yields just
// "*.d".
TEST(PanelFilters, SplitAtCommasColonsAndSemicolonsTrimmed) {
  EXPECT_EQ(panelFilters("*.a, *.b:*.c ;; *.d ,"), juce::StringArray({"*.a", "*.b", "*.c", "*.d"}));
  EXPECT_TRUE(panelFilters("").isEmpty());
  EXPECT_TRUE(panelFilters(" , : ").isEmpty());
}

// Lays out real items on disk, because the rules depend on what a link leads to and on what a
// folder contains.
class Showing : public ::testing::Test {
 protected:
  void SetUp() override {
    root = juce::File(folder.path());
    root.getChildFile("song.TXT").replaceWithText("x");
    root.getChildFile("image.png").replaceWithText("x");
    root.getChildFile("plain").createDirectory();
    root.getChildFile("thing.zlo").getChildFile("Contents").createDirectory();
    root.getChildFile("thing.zlo").getChildFile("Contents").getChildFile("Info.plist").replaceWithText("<plist/>");
    // The targets are relative, so each is looked up from the folder that holds the link.
    link("plain", "to_folder");
    link("song.TXT", "to_text");
    link("image.png", "to_image");
    // A symbolic link can be made before its target exists, which permits both this dangling link
    // and the cycle, whose first half names a link created on the next line.
    link("missing", "broken");
    link("cycle_b", "cycle_a");
    link("cycle_a", "cycle_b");
    link("to_text", "chain");
  }
  void link(const char *target, const char *name) {
    ASSERT_EQ(::symlink(target, root.getChildFile(name).getFullPathName().toRawUTF8()), 0);
  }
  // By default packages are not treated as folders.
  bool shows(const char *name, const juce::StringArray &filters, bool packages = false) {
    return panelShows(root.getChildFile(name), filters, packages);
  }
  zel::test::TempFolder folder;
  juce::File root;
};

// A link is judged by its target: to_text passes *.txt although its own name has no suffix, and
// to_image fails. Links that lead nowhere are hidden by a filter but shown when there is none. A
// package is hidden unless its name matches or packages are browsed as folders.
TEST_F(Showing, ItemsAgainstFilters) {
  const juce::StringArray text{"*.png", "*.txt"};
  struct Case {
    const char *item;
    juce::StringArray filters;
    bool packages, shown;
  } cases[] = {
      {"song.TXT", text, false, true},        // ignoring case
      {"image.png", {"*.txt", "*.png"}, false, true},  // any filter, the first too
      {"image.png", {"*.txt"}, false, false},
      {"to_folder", {"*.txt"}, false, true},  // a link to a folder
      {"to_text", {"*.txt"}, false, true},    // its target matches
      {"chain", {"*.txt"}, false, true},      // a chain of links
      {"to_image", {"*.txt"}, false, false},
      {"broken", {"*.txt"}, false, false},
      {"cycle_a", {"*.txt"}, false, false},   // ends, hidden
      {"plain", {"*.txt"}, false, true},
      {"thing.zlo", {"*.txt"}, false, false}, // a bundle
      {"thing.zlo", {"*.txt"}, true, true},   // packages browsed as folders
      {"thing.zlo", {"*.zlo"}, false, true},  // by name
      {"broken", {}, false, true},            // no filters: everything
      {"image.png", {}, false, true},
  };
  for (const Case &c : cases)
    EXPECT_EQ(shows(c.item, c.filters, c.packages), c.shown)
        << c.item << " against " << c.filters.joinIntoString(";") << (c.packages ? " (packages as folders)" : "");
}

// Resolving must stop and return false for a cycle instead of following it forever. The chain
// shows the working case: chain leads to to_text, which leads to song.TXT, and the final file is
// what comes back.
TEST_F(Showing, ALinkCycleDoesNotResolve) {
  juce::File target;
  EXPECT_FALSE(zel::platform::resolveLinks(root.getChildFile("cycle_a"), target));
  ASSERT_TRUE(zel::platform::resolveLinks(root.getChildFile("chain"), target));
  EXPECT_EQ(target, root.getChildFile("song.TXT"));
}

}  // namespace
