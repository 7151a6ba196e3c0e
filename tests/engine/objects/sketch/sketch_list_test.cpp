// The sketch's command list: appending, the editing messages by position
// and by name, reset, the refused and unstorable commands, and when the
// list is replayed.
#include <algorithm>

#include "kernel/sys/sysmem_internal.h"
#include "kernel/sys/sysmem_testing.h"
#include "tests/engine/objects/sketch/sketch_testing.h"

namespace {

using sketchtest::commandsOf;
using sketchtest::Frame;
using sketchtest::Item;
using sketchtest::sendText;
using sketchtest::setText;
using Names = std::vector<std::string>;

class SketchList : public Frame {};

TEST_F(SketchList, CommandsAppendInOrderAndAnUnknownSelectorIsRefused) {
  send({"moveto 1 2 3", "line 1 0 0", "sphere"});
  EXPECT_EQ(commandsOf(sketch_), (Names{"moveto", "line", "sphere"}));
  // Opened after the valid commands, so it holds only what the refused one posts.
  zel::test::TestConsole console;
  EXPECT_NE(sendText(sketch_, "scribble 1 2"), KERR_NONE);
  EXPECT_EQ(commandsOf(sketch_), (Names{"moveto", "line", "sphere"}));
  // Refused by the dispatch, not by the sketch.
  for (const std::string &line : sketchtest::consoleTexts(console))
    EXPECT_EQ(line.find("invalid command"), std::string::npos) << line;
}

TEST_F(SketchList, ACommandThatCannotBeStoredPostsAndChangesNothing) {
  send({"point 0 0 0"});
  const std::string message = "rvx.gl.sketch: invalid command: line";
  bool seen = false;
  // Which allocation stores the command is not fixed, so each pass lets one more succeed before
  // the failure, until the message appears. The limit of 50 ends the search if it never does.
  for (int skip = 0; skip < 50 && !seen; ++skip) {
    zel::test::TestConsole console;
    zel::sysmem::failAllocationAfter(skip);
    sendText(sketch_, "line 1 2 3");
    // Failures are switched off before the list is read and before any clean-up command is sent.
    zel::sysmem::failAllocationAfter(-1);
    const Names lines = sketchtest::consoleTexts(console);
    if (std::find(lines.begin(), lines.end(), message) != lines.end()) {
      seen = true;
      EXPECT_EQ(commandsOf(sketch_), (Names{"point"}));
    } else if (commandsOf(sketch_).size() > 1) {
      // The line was stored in spite of the failure, so it is taken out again and the next pass
      // starts from the single point.
      sendText(sketch_, "cmd_delete line");
    }
  }
  EXPECT_TRUE(seen) << "no failed allocation posted the message";
}

TEST_F(SketchList, EditingByPositionAndName) {
  // One edit on a fresh list: the commands in before are sent, then edit, and the names must come
  // out as in after.
  struct Case {
    const char *what;
    Names before;
    std::string edit;
    Names after;
  };
  // Positions count from 0, and commandsOf marks a disabled command with "-off". A name addresses
  // each command that bears it: deleting "line" from line, point, line, moveto leaves point,
  // moveto. A missing flag after cmd_enable counts as 0, so "cmd_enable 2" switches off the third
  // command.
  const Case cases[] = {
      {"delete by name keeps the rest in order", {"line 1 0 0", "point 1 1 1", "line 0 1 0", "moveto 0 0 0"},
       "cmd_delete line", {"point", "moveto"}},
      {"delete 0 removes the first", {"line 1 0 0", "point 1 1 1"}, "cmd_delete 0", {"point"}},
      {"delete past the end changes nothing", {"point 1 1 1"}, "cmd_delete 4", {"point"}},
      {"enable with the index alone disables", {"point", "line", "moveto"}, "cmd_enable 2", {"point", "line", "moveto-off"}},
      {"enable by name", {"point", "line", "point"}, "cmd_enable point 0", {"point-off", "line", "point-off"}},
      {"replace with the index alone deletes", {"point", "line", "moveto"}, "cmd_replace 1", {"point", "moveto"}},
      {"replace puts the new command in place", {"point", "line", "moveto"}, "cmd_replace 1 sphere 2",
       {"point", "sphere", "moveto"}},
      {"insert at 0 puts it first", {"line 1 0 0"}, "cmd_insert 0 moveto 1 2 3", {"moveto", "line"}},
      {"insert past the end appends", {"line 1 0 0"}, "cmd_insert 9 point", {"line", "point"}},
      {"insert of a word that is no command changes nothing", {"line 1 0 0"}, "cmd_insert 0 scribble 1", {"line"}},
      {"insert without a name changes nothing", {"line 1 0 0"}, "cmd_insert 0", {"line"}},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    // Without the reset a case would start with the commands left by the one before.
    sendText(sketch_, "reset");
    send(c.before);
    zel::test::TestConsole console;
    sendText(sketch_, c.edit);
    EXPECT_EQ(commandsOf(sketch_), c.after);
    // Edits that change nothing, such as a position past the end or an unknown word, are silent
    // too.
    EXPECT_TRUE(console.lines().empty());
  }
}

TEST_F(SketchList, EnableAgainRestoresAndADisabledElementNeitherDrawsNorMovesThePen) {
  send({"point 5 5 5", "moveto 3 0 0", "line 1 0 0"});
  // The index alone disables, so both the point and the moveto are off for the first frame.
  sendText(sketch_, "cmd_enable 0");
  sendText(sketch_, "cmd_enable 1");
  frame();
  std::vector<Item> items = sketchtest::itemsOf(sketch_);
  ASSERT_EQ(items.size(), 1u);
  EXPECT_EQ(items[0].geometry.primitive, GL_LINES);
  // Line is relative to the pen. With the moveto off the pen stays at the origin and the line runs
  // from 0 to 1 in x.
  EXPECT_EQ(items[0].geometry.position, (std::vector<float>{0, 0, 0, 1, 0, 0}));
  sendText(sketch_, "cmd_enable 1 1");
  EXPECT_EQ(commandsOf(sketch_), (Names{"point-off", "moveto", "line"}));
  frame();
  items = sketchtest::itemsOf(sketch_);
  ASSERT_EQ(items.size(), 1u);
  // With the moveto back the pen stands at x = 3, so the same command now runs from 3 to 3 + 1 =
  // 4. The point is still off and adds no item.
  EXPECT_EQ(items[0].geometry.position, (std::vector<float>{3, 0, 0, 4, 0, 0}));
}

TEST_F(SketchList, ANewOrResetSketchDrawsNothing) {
  frame();
  EXPECT_TRUE(sketchtest::itemsOf(sketch_).empty());
  send({"point 0 0 0", "sphere"});
  frame();
  EXPECT_EQ(sketchtest::itemsOf(sketch_).size(), 2u);
  sendText(sketch_, "reset");
  EXPECT_TRUE(commandsOf(sketch_).empty());
  frame();
  EXPECT_TRUE(sketchtest::itemsOf(sketch_).empty());
  // The pixel is checked as well as the list, since stale geometry could be drawn although no item
  // is left.
  EXPECT_EQ(rgb(32, 24), (std::array<int, 3>{0, 0, 0}));
}

TEST_F(SketchList, LineStippleWarnsOnceInTheProcessAndStoresNothing) {
  zel::test::TestConsole console;
  // The second send must add no warning. If the warning is held to one per process, as the test's
  // name has it, any test that sends this command earlier in the same run would use it up and the
  // count here would be 0.
  sendText(sketch_, "gllinestipple 1 255");
  sendText(sketch_, "gllinestipple 1 255");
  const Names lines = sketchtest::consoleTexts(console);
  EXPECT_EQ(std::count(lines.begin(), lines.end(), "gllinestipple is not currently supported when using glcore engine"),
            1);
  EXPECT_TRUE(commandsOf(sketch_).empty());
}

TEST_F(SketchList, AnUnchangedSketchReplaysNothing) {
  send({"line 1 0 0", "sphere"});
  frame();
  // Replays counts how often the command list was turned into draw items; frames between edits
  // reuse the items.
  EXPECT_EQ(sketch_->replays, 1);
  frame();
  frame();
  EXPECT_EQ(sketch_->replays, 1);
  // The first command is already enabled, yet the message still marks the list as changed and
  // costs a replay.
  sendText(sketch_, "cmd_enable 0 1");
  frame();
  EXPECT_EQ(sketch_->replays, 2);
}

TEST_F(SketchList, AColourChangeReachesTheItemsAtTheNextReplay) {
  setText(sketch_, "color", "1 0 0 1");
  send({"point 0 0 0"});
  frame();
  EXPECT_EQ(sketchtest::itemsOf(sketch_)[0].color, (std::array<float, 4>{1, 0, 0, 1}));
  setText(sketch_, "color", "0 0 1 1");
  frame();
  // Setting the colour does not cause a replay by itself, so the item keeps the red it was built
  // with.
  EXPECT_EQ(sketchtest::itemsOf(sketch_)[0].color, (std::array<float, 4>{1, 0, 0, 1}));
  send({"point 1 0 0"});
  frame();
  const std::vector<Item> items = sketchtest::itemsOf(sketch_);
  // Two points in a row share one geometry, so the appended point adds no second item, and the
  // replay gives both the new blue.
  ASSERT_EQ(items.size(), 1u);
  EXPECT_EQ(items[0].color, (std::array<float, 4>{0, 0, 1, 1}));
}

TEST_F(SketchList, DestClosingFreesTheGeometryAndTheNextDrawReplays) {
  send({"point 0 0 0"});
  frame();
  EXPECT_EQ(sketchtest::itemsOf(sketch_).size(), 1u);
  object_method(sketch_, gensym("dest_closing"));
  EXPECT_TRUE(sketchtest::itemsOf(sketch_).empty());
  frame();
  EXPECT_EQ(sketchtest::itemsOf(sketch_).size(), 1u);
  // The commands outlive the closing; only the geometry goes, which forces a second replay without
  // any edit.
  EXPECT_EQ(sketch_->replays, 2);
}

}  // namespace

namespace {

TEST_F(SketchList, TheObsoleteAttributesWarnAndKeepNothing) {
  for (const char *name : {"autonormal", "displaylist", "immediate", "pushstate"}) {
    SCOPED_TRACE(name);
    // A new console for each name, so the comparison demands exactly one line from each attribute.
    zel::test::TestConsole console;
    setText(sketch_, name, "1");
    EXPECT_EQ(sketchtest::consoleTexts(console),
              (Names{std::string(name) + " is obsolete when using the glcore engine"}));
  }
  // The commands still draw as before.
  send({"point 0 0 0"});
  frame();
  EXPECT_EQ(sketchtest::itemsOf(sketch_).size(), 1u);
}

TEST_F(SketchList, AResetListDrawsNothingAtTheNextFrame) {
  send({"glcullface 2", "point 0 0 0", "sphere"});
  frame();
  // The state command takes an item of its own beside the point and the sphere.
  ASSERT_EQ(sketchtest::itemsOf(sketch_).size(), 3u);
  // No frame comes between the reset and the new point, so a single replay has to replace all
  // three old items, the cull state included.
  sendText(sketch_, "reset");
  send({"point 1 0 0"});
  frame();
  const std::vector<Item> items = sketchtest::itemsOf(sketch_);
  ASSERT_EQ(items.size(), 1u);
  EXPECT_EQ(items[0].geometry.position, (std::vector<float>{1, 0, 0}));
}

}  // namespace
