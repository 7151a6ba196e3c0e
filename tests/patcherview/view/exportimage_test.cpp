// Image export of a view: the PNG's size follows the resolution and what is
// chosen (whole canvas, selected boxes, given boxes), its pHYs chunk
// records the resolution, and zoom, selection and hidden flags survive
// every export, also a failed one; the save dialog is asked as a person
// expects when no file is named.
#include <juce_graphics/juce_graphics.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "kernel/core/interfaces.h"
#include "tests/patcherview/view/view_testing.h"
#include "tests/support/temp_folder.h"
#include "zel/jgraphics_surface.h"
#include "zel/jpatchline.h"
#include "zel/patcherview_image.h"
#include "zel/preferences.h"
#include "zel/service_tables.h"

namespace zel::test::view {
namespace {

std::string bytesOf(const std::string &file) {
  // Binary mode keeps the PNG bytes unchanged. A file that cannot be opened gives an empty string.
  std::ifstream in(file, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The dots per inch of the pHYs chunk (unit metre), -1 without one.
long pngDpi(const std::string &bytes) {
  const size_t at = bytes.find("pHYs");
  // After the four letters come four bytes for x, four for y and one for the unit, so the unit is
  // at offset 12 and 13 bytes must be present. Any unit other than 1 counts as no resolution.
  if (at == std::string::npos || at + 13 > bytes.size() || bytes[at + 12] != 1) return -1;
  uint32_t ppm = 0;
  // The number is stored with its highest byte first. Bytes 0, 0, 23, 18 give 23 * 256 + 18 = 5906
  // per metre, which is 150 per inch after rounding. The cast keeps bytes of 128 and more from
  // being sign-extended into the upper bits.
  for (int i = 0; i < 4; ++i) ppm = (ppm << 8) | (unsigned char)bytes[at + 4 + i];
  return std::lround(ppm * 0.0254);
}

juce::Image pngImage(const std::string &bytes) {
  juce::PNGImageFormat png;
  // The stream reads from the caller's bytes without copying them, so they must outlive the
  // decoding; the returned image does not depend on them.
  juce::MemoryInputStream in(bytes.data(), bytes.size(), false);
  return png.decodeImage(in);
}

// Save dialogs answered from the test: what they were asked and what they
// answer (a file in a folder, or a cancel).
struct RecordingDialogs : interface_dialog {
  uint32_t key = 0;
  int asked = 0;
  std::string proposed;
  short proposedPath = 0;
  std::vector<t_fourcc> types;
  // Cancelling is the default, so a test that wants a file from the dialog has to turn it off and
  // fill in the answer.
  bool cancel = true;
  std::string answerName;
  short answerPath = 0;

  // The dialogs that these tests do not use answer 1, the same as a cancel.
  short open_dialog(char *, short *, t_fourcc *, const t_fourcc *, short) override { return 1; }
  void saveas_promptset(const char *) override {}
  void saveas_autoextension(bool) override {}
  void saveas_setselectedtype(t_fourcc) override {}
  short saveasdialog_extended(char *name, short *path, t_fourcc *, const t_fourcc *list, short count) override {
    ++asked;
    // Name and path carry the proposal in and the answer out, so the proposal is copied before the
    // answer overwrites it. On a cancel both stay as they came.
    proposed = name;
    proposedPath = *path;
    types.assign(list, list + count);
    if (cancel) return 1;
    std::snprintf(name, MAX_FILENAME_CHARS, "%s", answerName.c_str());
    *path = answerPath;
    return 0;
  }
  short saveasdialog_extended_filetypelist(char *, short *, void *, void *) override { return 1; }
  short getfolder(short *) override { return 1; }
  void dialog_setkey(uint32_t k) override { key = k; }
};

class ExportImage : public ViewTest {
 protected:
  void SetUp() override {
    ViewTest::SetUp();
    // The fixture's recorder takes the place of the current dialogs, whose pointer is kept for
    // TearDown.
    previous_ = zel::get_dialog_interface();
    set_dialog_interface(&dialogs_);
  }
  void TearDown() override {
    // The recorder is a member of this fixture, so the earlier interface must be back before the
    // fixture goes away.
    set_dialog_interface(previous_);
    ViewTest::TearDown();
  }

  // The path number of the temp folder, as the save functions and dialogs take it; the name part
  // is of no interest.
  short folderId() {
    short path = 0;
    char name[MAX_FILENAME_CHARS] = "";
    path_frompathname(temp_.path().c_str(), &path, name);
    return path;
  }
  // Exports to a file of the temp folder and answers its bytes ("" when
  // nothing was written).
  std::string exportTo(t_patcherview *v, const char *file, long dpi, t_rect rect = {0, 0, 0, 0}) {
    // The all-zero default rectangle names no area, which leaves the choice to the selection or,
    // without one, the whole canvas.
    const std::string full = temp_.file(file);
    patcherview_doexportimage(&v->ob, gensym(full.c_str()), dpi, rect);
    return std::filesystem::exists(full) ? bytesOf(full) : std::string();
  }
  juce::Rectangle<int> wholeCanvas(t_patcherview *v) {
    // The content component's size grows with the zoom, so dividing by it gives canvas units: 750
    // pixels at zoom 1.5 are 500.
    const double z = v->canvas->getZoomFactor();
    const auto b = v->canvas->getContentComponent()->getLocalBounds();
    return {0, 0, (int)std::lround(b.getWidth() / z), (int)std::lround(b.getHeight() / z)};
  }
  void select(t_patcherview *v, std::vector<t_object *> boxes) {
    std::vector<t_atom> atoms;
    for (t_object *b : boxes) atoms.push_back(obj(b));
    // The old selection is dropped first, so the given boxes replace it and are not added to it.
    patcherview_deselectall(&v->ob);
    patcherview_addboxestoselection(&v->ob, (long)atoms.size(), atoms.data());
  }
  std::vector<t_object *> selected(t_patcherview *v) {
    std::vector<t_object *> out;
    // Walks the patcher's boxes, so the result is in the patcher's order and not in that of
    // selecting.
    for (t_object *b = jpatcher_get_firstobject(v->patcher); b; b = jbox_get_nextobject(b))
      if (patcherview_isboxselected(&v->ob, b)) out.push_back(b);
    return out;
  }

  RecordingDialogs dialogs_;
  interface_dialog *previous_ = nullptr;
  TempFolder temp_;
};

TEST_F(ExportImage, TheResolutionSetsScaleAndRecordedDpi) {
  t_object *p = patcher();
  t_object *from = placeholder(p, 30, 30, 60, 20);
  t_object *to = placeholder(p, 200, 120, 40, 20);
  connect(p, from, to);
  t_patcherview *v = shown(p);
  ASSERT_NE(v, nullptr);
  const auto whole = wholeCanvas(v);
  ASSERT_GT(whole.getWidth(), 0);
  struct Case {
    long dpi;
    int scale;
  };
  // The scale is the resolution divided by 72 in whole numbers: 96 gives 1, 150 gives 2, 300 gives
  // 4. The file still records the number asked for, so a 96 dpi export has the same pixel size as
  // one at 72.
  for (Case c : {Case{72, 1}, Case{96, 1}, Case{150, 2}, Case{300, 4}}) {
    SCOPED_TRACE(c.dpi);
    // A separate file for each resolution, so a failed export cannot be taken for the result of
    // the previous one.
    const std::string bytes = exportTo(v, ("dpi" + std::to_string(c.dpi) + ".png").c_str(), c.dpi);
    ASSERT_FALSE(bytes.empty());
    const juce::Image image = pngImage(bytes);
    ASSERT_TRUE(image.isValid());
    EXPECT_EQ(image.getWidth(), whole.getWidth() * c.scale);
    EXPECT_EQ(image.getHeight(), whole.getHeight() * c.scale);
    EXPECT_EQ(pngDpi(bytes), c.dpi);
    // For looking at an exported file.
    if (const char *folder = std::getenv("ZEL_UI_SNAPSHOTS"); folder && c.dpi == 150)
      std::filesystem::copy_file(temp_.file("dpi150.png"), std::string(folder) + "/export_150dpi.png",
                                 std::filesystem::copy_options::overwrite_existing);
  }
  // No resolution: the preference, 72 where there is none.
  const t_atom_long pref = preferences_getlong("export_dpi");
  // A preference below 1 counts as none.
  const long expected = pref >= 1 ? (long)pref : 72;
  const std::string bytes = exportTo(v, "default.png", 0);
  EXPECT_EQ(pngDpi(bytes), expected);
  // The same whole division applies to the default: a preference of 300 would scale by 4, while
  // one of 50 gives 0 and is raised to 1.
  EXPECT_EQ(pngImage(bytes).getWidth(), whole.getWidth() * std::max(1L, expected / 72));
}

TEST_F(ExportImage, ALowResolutionStillDrawsAtScaleOne) {
  t_object *p = patcher();
  box(p, 30, 30, 60, 30);
  t_patcherview *v = shown(p);
  // 40 / 72 is 0 in whole numbers, and a scale of 0 would leave no picture. The result has the
  // rectangle's own 50 x 40, starting at 10,10.
  t_jsurface *s = patcherview_getexportimagesurface_ex(&v->ob, 40, 0, nullptr, 0, 0, t_rect{10, 10, 50, 40});
  ASSERT_NE(s, nullptr);
  EXPECT_EQ(jgraphics_image_surface_get_width(s), 50);
  EXPECT_EQ(jgraphics_image_surface_get_height(s), 40);
  // The surface belongs to the caller, who has to destroy it.
  jgraphics_surface_destroy(s);
}

TEST_F(ExportImage, TwoSelectedBoxesExportOnlyTheirSpanInTheViewsMode) {
  t_object *p = patcher();
  t_object *a = box(p, 40, 50, 60, 30, R"(,"presentation":1,"presentation_rect":[300.0,10.0,20.0,20.0])");
  t_object *b = box(p, 150, 120, 50, 20, R"(,"presentation":1,"presentation_rect":[340.0,60.0,30.0,10.0])");
  // Unselected and far from the others, so the picture would be much larger if this box were
  // counted.
  box(p, 400, 400, 20, 20);
  t_patcherview *v = shown(p);
  select(v, {a, b});
  ASSERT_EQ(selected(v).size(), 2u);
  std::string bytes = exportTo(v, "span.png", 150);
  juce::Image image = pngImage(bytes);
  ASSERT_TRUE(image.isValid());
  // The boxes reach from x = 40 to 150 + 50 = 200 and from y = 50 to 120 + 20 = 140. At 150 dpi
  // the scale is 2, so the picture is 320 x 180.
  EXPECT_EQ(image.getWidth(), (200 - 40) * 2);
  EXPECT_EQ(image.getHeight(), (140 - 50) * 2);
  EXPECT_EQ(pngDpi(bytes), 150);

  ASSERT_EQ(patcherview_set_presentation(&v->ob, 1), KERR_NONE);
  settle();
  // Selected anew after the change of mode, so the test does not depend on whether a selection
  // survives it.
  select(v, {a, b});
  ASSERT_EQ(selected(v).size(), 2u);
  bytes = exportTo(v, "presentation.png", 72);
  image = pngImage(bytes);
  ASSERT_TRUE(image.isValid());
  // Now the presentation rectangles count: x from 300 to 340 + 30 = 370, y from 10 to 60 + 10 =
  // 70, at scale 1.
  EXPECT_EQ(image.getWidth(), 370 - 300);
  EXPECT_EQ(image.getHeight(), 70 - 10);
}

// A snippet's metadata carries the given boxes as the view draws them.
TEST_F(ExportImage, ASnippetsPreviewIsThePngOfItsBoxesInBase64) {
  t_object *p = patcher();
  t_object *a = box(p, 40, 50, 60, 30);
  t_object *b = box(p, 150, 120, 50, 20);
  box(p, 400, 400, 20, 20);
  t_patcherview *v = shown(p);
  t_object *boxes[] = {a, b};
  t_dictionary *d = dictionary_new();
  // Sent as a message with the view, the dictionary to fill, the number of boxes and the boxes
  // themselves.
  object_method(p, gensym("getsnippetinfo"), &v->ob, d, 2L, boxes);
  const char *text = nullptr;
  ASSERT_EQ(dictionary_getstring(d, gensym("image"), &text), KERR_NONE);
  ASSERT_NE(text, nullptr);
  void *data = nullptr;
  int32_t size = 0;
  ASSERT_EQ(b64_unencode_nonl(text, (int32_t)std::strlen(text), &data, &size), KERR_NONE);
  // The explicit size is needed because PNG data contains zero bytes. The string holds its own
  // copy, so the decoded buffer can be freed right after.
  const juce::Image image = pngImage(std::string(static_cast<const char *>(data), (size_t)size));
  sysmem_freeptr(data);
  ASSERT_TRUE(image.isValid());
  // The same span as in the export of two selected boxes, here at scale 1: 160 x 90.
  EXPECT_EQ(image.getWidth(), 200 - 40);
  EXPECT_EQ(image.getHeight(), 140 - 50);
  object_free(d);

  d = dictionary_new();
  // The entry is still present without a view, but as an empty string, so a reader can rely on the
  // key.
  object_method(p, gensym("getsnippetinfo"), nullptr, d, 2L, boxes);
  ASSERT_EQ(dictionary_getstring(d, gensym("image"), &text), KERR_NONE);
  EXPECT_STREQ(text, "") << "without a view, no preview";
  object_free(d);
}

TEST_F(ExportImage, SelectionAndZoomAreKeptAlsoWhenWritingFails) {
  t_object *p = patcher();
  t_object *a = box(p, 40, 50, 60, 30);
  t_object *b = box(p, 150, 120, 50, 20);
  t_patcherview *v = shown(p);
  // A zoom other than 1 and a selection of one box out of two make any state left changed by the
  // export visible.
  ASSERT_EQ(patcherview_set_zoomfactor(&v->ob, 1.5), KERR_NONE);
  settle();
  select(v, {a});
  EXPECT_FALSE(exportTo(v, "ok.png", 300).empty());
  EXPECT_DOUBLE_EQ(patcherview_get_zoomfactor(&v->ob), 1.5);
  EXPECT_EQ(selected(v), std::vector<t_object *>{a});

  // A folder that does not exist: nothing written, nothing changed.
  const std::string bad = temp_.file("missing/deeper/x.png");
  patcherview_doexportimage(&v->ob, gensym(bad.c_str()), 150, t_rect{0, 0, 0, 0});
  EXPECT_FALSE(std::filesystem::exists(bad));
  EXPECT_DOUBLE_EQ(patcherview_get_zoomfactor(&v->ob), 1.5);
  EXPECT_EQ(selected(v), std::vector<t_object *>{a});
  // This box is outside the selection, so it is the one that would stay hidden if a failed export
  // skipped its restoring.
  EXPECT_TRUE(v->canvas->boxComponentFromBox(b)->isVisible());
}

TEST_F(ExportImage, AnEmptyPatcherSaysSoAndWritesNothing) {
  t_object *p = patcher();
  t_patcherview *v = shown(p);
  // Empties the console, so the search below sees only what the export itself says.
  console_.take();
  EXPECT_TRUE(exportTo(v, "empty.png", 72).empty());
  bool said = false;
  for (const auto &line : console_.take()) said |= line.text == "export image: nothing to do since patcher is empty";
  EXPECT_TRUE(said);
  // A file was named, so there is no reason to ask for one, not even when nothing can be exported.
  EXPECT_EQ(dialogs_.asked, 0);
}

TEST_F(ExportImage, AHugePictureIsRefusedWithItsSize) {
  t_object *p = patcher();
  box(p, 30, 30, 60, 30);
  t_patcherview *v = shown(p);
  console_.take();
  // At 300 dpi the scale is 4, so 20000 canvas units become 80000 pixels a side. The message names
  // the size in pixels, not the one asked for.
  EXPECT_TRUE(exportTo(v, "huge.png", 300, t_rect{0, 0, 20000, 20000}).empty());
  bool said = false;
  for (const auto &line : console_.take())
    said |= line.text.find("80000 x 80000 pixels is too large") != std::string::npos;
  EXPECT_TRUE(said);
  EXPECT_DOUBLE_EQ(patcherview_get_zoomfactor(&v->ob), 1.0);
}

TEST_F(ExportImage, WithoutAFileNameTheDialogProposesThePatchersNameAsPng) {
  t_object *p = patcher();
  box(p, 30, 30, 60, 30);
  // Saving gives the patcher the name and folder that the dialog is then expected to propose.
  ASSERT_EQ(jpatcher_saveto(p, nullptr, "song.zelpat", folderId(), 0), KERR_NONE);
  t_patcherview *v = shown(p);
  dialogs_.cancel = true;
  patcherview_doexportimage(&v->ob, nullptr, 72, t_rect{0, 0, 0, 0});
  EXPECT_EQ(dialogs_.asked, 1);
  // Four letters packed into one number, the first in the highest byte; the file type below is
  // built the same way.
  EXPECT_EQ(dialogs_.key, ('e' << 24) | ('x' << 16) | ('p' << 8) | 'i');
  EXPECT_EQ(dialogs_.proposed, std::string(jpatcher_get_name(p)->s_name) + ".png");
  EXPECT_EQ(dialogs_.proposedPath, folderId());
  EXPECT_EQ(dialogs_.types, std::vector<t_fourcc>{('P' << 24) | ('N' << 16) | ('G' << 8) | ' '});
  // Cancelled: nothing but the saved patcher in the folder.
  long files = 0;
  // Counts PNG files alone, since the saved patcher lies in the same folder.
  for (const auto &e : std::filesystem::directory_iterator(temp_.path())) files += e.path().extension() == ".png";
  EXPECT_EQ(files, 0);

  dialogs_.cancel = false;
  dialogs_.answerName = "chosen.png";
  dialogs_.answerPath = folderId();
  // An empty name opens the dialog just as a null one does. The answer's name and folder then
  // decide where the file goes, and the resolution still comes from the call.
  patcherview_doexportimage(&v->ob, gensym(""), 96, t_rect{0, 0, 0, 0});
  EXPECT_EQ(dialogs_.asked, 2);
  const std::string bytes = bytesOf(temp_.file("chosen.png"));
  EXPECT_TRUE(pngImage(bytes).isValid());
  EXPECT_EQ(pngDpi(bytes), 96);
}

TEST_F(ExportImage, SelectedOnlyLeavesOutTheRestAndShowsItAgain) {
  t_object *p = patcher();
  t_object *x = placeholder(p, 20, 20), *y = placeholder(p, 20, 100), *z = placeholder(p, 120, 100);
  // One cord joins the two selected boxes; the other leads from a selected box to one outside the
  // selection.
  t_object *inside = connect(p, x, y);
  t_object *across = connect(p, x, z);
  ASSERT_NE(inside, nullptr);
  ASSERT_NE(across, nullptr);
  t_patcherview *v = shown(p);
  select(v, {x, y});
  // Both pictures cover the same fixed area, so a pixel position means the same canvas point in
  // each.
  const t_rect all{0, 0, 200, 140};
  t_jsurface *full = patcherview_getexportimagesurface_ex(&v->ob, 72, 0, nullptr, 0, 1, all);
  t_jsurface *only = patcherview_getexportimagesurface_ex(&v->ob, 72, 0, nullptr, 1, 1, all);
  ASSERT_NE(full, nullptr);
  ASSERT_NE(only, nullptr);
  // z (120..160 x 100..120) is drawn in the full picture and left out of
  // the selected-only one; x is in both.
  auto inkIn = [](t_jsurface *s, int x0, int y0, int x1, int y1) {
    t_jrgba bg, c;
    // The background is sampled near the top right corner, which no box reaches in any of the
    // pictures compared here.
    jgraphics_image_surface_get_pixel(s, jgraphics_image_surface_get_width(s) - 1, 1, &bg);
    int n = 0;
    for (int yy = y0; yy < y1; ++yy)
      for (int xx = x0; xx < x1; ++xx) {
        jgraphics_image_surface_get_pixel(s, xx, yy, &c);
        // The comparison binds tighter than the addition, so a pixel adds 1 when its three channel
        // differences sum to more than 0.1, and otherwise 0. Slight colour differences are thus
        // ignored.
        n += std::fabs(c.red - bg.red) + std::fabs(c.green - bg.green) + std::fabs(c.blue - bg.blue) > 0.1;
      }
    return n;
  };
  EXPECT_GT(inkIn(full, 120, 100, 160, 120), 0);
  EXPECT_EQ(inkIn(only, 120, 100, 160, 120), 0);
  EXPECT_GT(inkIn(only, 20, 20, 60, 40), 0);
  jgraphics_surface_destroy(full);
  jgraphics_surface_destroy(only);
  // The box and the cord that were left out must not keep a hidden flag from the export.
  EXPECT_EQ(object_attr_getlong(z, gensym("hidden")), 0);
  EXPECT_EQ(jpatchline_get_hidden(across), 0);
  EXPECT_TRUE(patcherview_isboxselected(&v->ob, x) && patcherview_isboxselected(&v->ob, y));
  EXPECT_EQ(selected(v).size(), 2u);

  // Given boxes turn the flag off: z is drawn although unselected.
  t_atom given[2] = {obj(x), obj(z)};
  // The selected-only flag is still 1 here, but the given boxes take precedence, and with an
  // all-zero rectangle their span sets the size.
  t_jsurface *picked = patcherview_getexportimagesurface_ex(&v->ob, 72, 2, given, 1, 1, t_rect{0, 0, 0, 0});
  ASSERT_NE(picked, nullptr);
  // The span of x and z.
  double rx[4], rz[4];
  object_attr_getdouble_array(x, gensym("patching_rect"), 4, rx);
  object_attr_getdouble_array(z, gensym("patching_rect"), 4, rz);
  // From the left edge of x to the right edge of z: 120 + 40 - 20 = 140 wide, and by the same sum
  // 100 high.
  EXPECT_EQ(jgraphics_image_surface_get_width(picked), std::lround(rz[0] + rz[2] - rx[0]));
  EXPECT_EQ(jgraphics_image_surface_get_height(picked), std::lround(rz[1] + rz[3] - rx[1]));
  // This picture starts at x's corner, 20,20, so z moves from 120..160 to 100..140 and from
  // 100..120 to 80..100.
  EXPECT_GT(inkIn(picked, 100, 80, 140, 100), 0);
  jgraphics_surface_destroy(picked);
}

}  // namespace
}  // namespace zel::test::view
