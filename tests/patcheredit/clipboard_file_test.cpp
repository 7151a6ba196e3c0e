// Pasting patcher files: a JSON patcher and an old-format text file pasted
// at a point, a file pasted into the subpatcher of a box, and the files that
// cannot be used, which paste nothing, say why and leave no step open.

#include <algorithm>
#include <string>
#include <vector>

#include "patcher/jpatcher_load_internal.h"
#include "patcheredit/jpatchercontroller_clipboard.h"
#include "tests/patcheredit/edit_view_testing.h"
#include "tests/patcheredit/patcheredit_testing.h"
#include "tests/support/temp_folder.h"
#include "zel/jpatchercontroller.h"
#include "zel/jpatchline.h"

namespace {

using zel::test::EditTest;
using zel::test::EditView;

// Each test pastes into a patcher from the base fixture and then looks at the boxes, cords, paste
// offset and undo steps. The helpers read the patcher itself, not what the paste reports.
class PasteFile : public EditTest {
 protected:
  // The views are freed before the base class takes down the rest of the fixture.
  void TearDown() override {
    for (EditView *v : views) freeobject(&v->ob);
    EditTest::TearDown();
  }
  // Attaches a new view to the patcher's controller and keeps it in the list for TearDown. Tests
  // that check the selection read it from this view.
  EditView *viewFor(t_object *p) {
    views.push_back(zel::test::newEditView(0, 0, 1000, 1000, nullptr));
    jpatchercontroller_setpatcherview(ctl(p), &views.back()->ob);
    return views.back();
  }
  // Two joined cells at (40, 50) and (40, 120).
  std::string twoJoinedFile(const std::string &name) {
    // The cord runs from outlet 0 of f-1 to inlet 0 of f-2, so a paste that loses it shows in
    // cordCount.
    const std::string json = R"({"patcher":{"boxes":[)" + cell("f-1", 40, 50) + "," + cell("f-2", 40, 120) +
                             R"(],"lines":[{"patchline":{"source":["f-1",0],"destination":["f-2",0]}}]}})";
    EXPECT_TRUE(folder.write(name, json));
    return folder.file(name);
  }
  // With a null second argument every box is returned.
  static std::vector<t_object *> boxesBut(t_object *p, t_object *kept) {
    std::vector<t_object *> out;
    for (t_object *b = jpatcher_get_firstobject(p); b; b = jbox_get_nextobject(b))
      if (b != kept) out.push_back(b);
    return out;
  }
  static long cordCount(t_object *p) {
    long n = 0;
    for (t_object *l = jpatcher_get_firstline(p); l; l = jpatchline_get_nextline(l)) ++n;
    return n;
  }
  // The top-left corner of the boxes' span.
  static std::vector<double> corner(const std::vector<t_object *> &boxes) {
    // Starts far beyond any box in these tests. An empty list gives the start values back, so the
    // tests check the number of boxes first.
    std::vector<double> c{1e9, 1e9};
    for (t_object *b : boxes) {
      const std::vector<double> r = doubles(b, "patching_rect", 4);
      c[0] = std::min(c[0], r[0]);
      c[1] = std::min(c[1], r[1]);
    }
    return c;
  }
  static std::vector<double> offsetOf(t_object *p) {
    // Starts at -1, so an offset that was never written cannot pass for the expected 0.
    double o[2] = {-1, -1};
    jpatcher_getoffset(p, o);
    return {o[0], o[1]};
  }
  zel::test::TempFolder folder;
  std::vector<EditView *> views;
  zel::test::TestConsole console;
};

TEST_F(PasteFile, AJsonPatcherLandsWithItsCornerAtThePointAsOneStep) {
  t_object *p = patcherOf({cell("obj-1", 10, 10)});
  EditView *v = viewFor(p);
  const std::string file = twoJoinedFile("two.zelpat");
  // An offset of 45 is left standing as if from earlier pastes. The file must ignore it when
  // placing its boxes and must not change it.
  rec(p)->pasteoffsetx = rec(p)->pasteoffsety = 45;
  ASSERT_EQ(jpatchercontroller_pastefileat(ctl(p), file.c_str(), 300, 200), 0);
  const std::vector<t_object *> pasted = boxesBut(p, boxOf(p, "obj-1"));
  ASSERT_EQ(pasted.size(), 2u);
  EXPECT_EQ(cordCount(p), 1);
  // The corner of the file is (40, 50), so both boxes move by (260, 150): the first to (300, 200),
  // the second to (300, 270).
  EXPECT_EQ(corner(pasted), (std::vector<double>{300, 200})) << "whatever the paste offset";
  EXPECT_EQ(v->selectedboxcount, 2) << "the pasted boxes are selected";
  EXPECT_EQ(rec(p)->pasteoffsetx, 45) << "a file paste leaves the paste offset alone";
  EXPECT_EQ(rec(p)->offsetdisabled, 0);
  EXPECT_EQ(offsetOf(p), (std::vector<double>{0, 0}));
  EXPECT_EQ(jpatchercontroller_insidetransaction(ctl(p)), 0);
  // A single undo has to take away both boxes and the cord, which shows that they were made in one
  // step.
  ASSERT_EQ(undoCount(p), 1);
  jpatchercontroller_undo(ctl(p));
  EXPECT_EQ(jpatcher_get_count(p), 1);
  EXPECT_EQ(cordCount(p), 0);
}

TEST_F(PasteFile, AnOldFormatTextFileIsEvaluatedAtThePoint) {
  t_object *p = patcherOf({});
  viewFor(p);
  // The old format ends its lines with a carriage return. Its boxes start at (20, 30) and (20,
  // 90), so a paste at (150, 60) moves them by (130, 30) and the second lands at (150, 120).
  ASSERT_TRUE(folder.write("old.pat", "#N vpatcher 10 10 400 400;\r#P newex 20 30 50 196617 edcell;\r"
                                      "#P newex 20 90 50 196617 edcell;\r#P connect 1 0 0 0;\r#P pop;\r"));
  ASSERT_EQ(jpatchercontroller_pastefileat(ctl(p), folder.file("old.pat").c_str(), 150, 60), 0);
  const std::vector<t_object *> pasted = boxesBut(p, nullptr);
  ASSERT_EQ(pasted.size(), 2u);
  EXPECT_EQ(cordCount(p), 1);
  EXPECT_EQ(corner(pasted), (std::vector<double>{150, 60}));
  EXPECT_EQ(offsetOf(p), (std::vector<double>{0, 0}));
  EXPECT_EQ(jpatchercontroller_insidetransaction(ctl(p)), 0);
  EXPECT_EQ(undoCount(p), 1);
}

TEST_F(PasteFile, IntoAnObjectGoesIntoItsSubpatcherAtTheOrigin) {
  t_object *p = patcherOf({box("newobj", "testsub", "holder")});
  const std::string file = twoJoinedFile("inner.zelpat");
  t_object *holder = boxOf(p, "holder");
  long index = 0;
  auto *sub = static_cast<t_object *>(object_subpatcher(holder, &index, nullptr));
  ASSERT_NE(sub, nullptr);
  // No controller is passed. The boxes are found in the subpatcher with their corner at (0, 0),
  // although the file has it at (40, 50).
  EXPECT_EQ(jpatchercontroller_pastefileintoobject(nullptr, holder, file.c_str()), 0);
  EXPECT_EQ(jpatcher_get_count(p), 1) << "the outer patcher is untouched";
  const std::vector<t_object *> inside = boxesBut(sub, nullptr);
  ASSERT_EQ(inside.size(), 2u);
  EXPECT_EQ(corner(inside), (std::vector<double>{0, 0}));
  EXPECT_EQ(cordCount(sub), 1);
  // A box that does not exist also gives 0, so the return value alone does not tell whether
  // anything was pasted.
  EXPECT_EQ(jpatchercontroller_pastefileintoobject(nullptr, boxOf(p, "nosuch"), file.c_str()), 0);
}

TEST_F(PasteFile, FilesThatCannotBeUsedPasteNothing) {
  t_object *p = patcherOf({cell("obj-1", 10, 10)});
  viewFor(p);
  ASSERT_TRUE(folder.write("broken.zelpat", "{\"patcher\" : { \"boxes\" : [ {, "));
  ASSERT_TRUE(folder.write("nopatcher.zelpat", "{\"boxes\" : []}"));
  ASSERT_TRUE(folder.write("binary.zlb", "not a binary patcher at all"));
  // These fail at different stages: no file, JSON that breaks off, JSON without a patcher entry, a
  // binary file with the wrong content, an empty name and a name of 2049 characters.
  const std::string cases[] = {
      folder.file("missing.zelpat"), folder.file("broken.zelpat"), folder.file("nopatcher.zelpat"),
      folder.file("binary.zlb"),     "",                           std::string(2049, 'x'),
  };
  for (const std::string &name : cases) {
    // Cut to 80 characters so that the very long name does not fill the report.
    SCOPED_TRACE(name.substr(0, 80));
    // Empties the console, so the lines looked at below come from this paste only.
    console.take();
    EXPECT_EQ(jpatchercontroller_pastefileat(ctl(p), name.c_str(), 300, 300), 0);
    // The paste itself says nothing; only a reader may describe a broken file.
    for (const auto &line : console.take()) EXPECT_EQ(line.text.find("pastefileat"), std::string::npos) << line.text;
    // The return value is 0 even when nothing was pasted, so the proof lies here: the same single
    // box, no open transaction, no undo step and the offsets as they were.
    EXPECT_EQ(jpatcher_get_count(p), 1);
    EXPECT_EQ(jpatchercontroller_insidetransaction(ctl(p)), 0);
    EXPECT_EQ(undoCount(p), 0);
    EXPECT_EQ(offsetOf(p), (std::vector<double>{0, 0}));
    EXPECT_EQ(rec(p)->offsetdisabled, 0);
  }
  EXPECT_EQ(jpatchercontroller_pastefileat(ctl(p), nullptr, 0, 0), 0);
  // Only the missing controller gives -1; a missing file name, just above, gives 0.
  EXPECT_EQ(jpatchercontroller_pastefileat(nullptr, folder.file("broken.zelpat").c_str(), 0, 0), -1);
}

}  // namespace
