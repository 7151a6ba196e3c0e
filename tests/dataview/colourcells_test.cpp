// Colour cells: the value forms and the swatch they paint, the pop-up over
// its hidden well with the notices and values its notifications give, the
// click screen, drops of colour swatches, and what happens to the pop-up
// and the well when the cell or the table goes.
#include <cmath>

#include "dataview/ColorCustomComponent.h"
#include "tests/dataview/value_cells_testing.h"
#include "patcherview/patcherview_internal.h"
#include "tests/support/json_fixture.h"
#include "tests/support/ui_support.h"
#include "zel/host/method.h"
#include "zel/jpatcher_document.h"
#include "zel/jwind.h"
#include "zel/patcherview.h"
#include "zel/sysmem.h"
#include "uikit/theme.h"
#include "zel/dictionary.h"
#include "zel/jbox.h"
#include "zel/jpatcher.h"
#include "zel/object_attr.h"
#include "zel/systime.h"

namespace zel::test::dataview {
namespace {

class ColourCells : public ValueCells {
 protected:
  // Gives the cell of row index 0, whichever row is passed, so it fits tests with a single row.
  // Tests that add several rows call shownWith themselves and take the cell at valueRows.size() -
  // 1. Pass out when the table component is needed too, for its click screen or its cell with the
  // pop-up.
  ColorCustomComponent *shownColour(ValueRow *r, int width = 300, DataViewComponent **out = nullptr) {
    DataViewComponent *c = shownWith(4, 0, width);
    if (out) *out = c;
    (void)r;
    return cellOf<ColorCustomComponent>(c, 0);
  }
  // Makes a new dictionary, which the atom only points to: the caller has to put it in dicts to
  // have it freed. The three colours are equal, so it does not matter which of them a reader of
  // the fill picks.
  static t_atom dictionaryAtom(const t_jrgba &colour) {
    t_fillspec fs{};
    fs.type = 0;
    fs.color = colour;
    fs.color1 = fs.color2 = colour;
    t_dictionary *d = dictionary_new();
    fillspec_setdictionary(&fs, d);
    t_atom a;
    atom_setobj(&a, d);
    return a;
  }
  std::vector<t_object *> dicts;
  // The base teardown runs first because row values may still point at the dictionaries; they are
  // freed only after it has finished.
  void TearDown() override {
    ValueCells::TearDown();
    for (t_object *d : dicts) object_free(d);
  }
  void open(ColorCustomComponent *cell) {
    ui::click(*cell, {20, cell->getHeight() / 2});
    ui::pump(10);
  }
};

juce::Colour pixel(const juce::Image &img, float x, float y) { return img.getPixelAt((int)x, (int)y); }

// Compares red, green and blue with a tolerance of 3 each, ends included, and leaves alpha out. A
// half blend of 255 is 127.5, so a pixel of 127 or 128 passes when 128 is expected. A fully
// transparent black pixel counts as near black.
bool near(juce::Colour c, int r, int g, int b) {
  return std::abs(c.getRed() - r) <= 3 && std::abs(c.getGreen() - g) <= 3 && std::abs(c.getBlue() - b) <= 3;
}

TEST_F(ColourCells, EveryValueFormGivesItsKindAndAnUnlistedCountKeepsTheCell) {
  ValueRow *r = addRow("c");
  setAtoms(r, {0, 0, 1});
  ColorCustomComponent *cell = shownColour(r);
  ASSERT_NE(cell, nullptr);
  // Builds the twelve-atom form: a colour in 0 to 3, a name in 4, a flag in 5, a second colour in
  // 6 to 9, another name in 10 and a number in 11. The two colours differ so that the flag's
  // effect shows: with 1 the cell must show the second, green, and with 0 the first, red.
  auto theme = [](double red, const char *name, long on) {
    std::vector<t_atom> a(12);
    const double v[] = {red, 0, 0, 1};
    for (int i = 0; i < 4; ++i) atom_setfloat(&a[(size_t)i], v[i]);
    atom_setsym(&a[4], gensym(name));
    atom_setlong(&a[5], on);
    const double cur[] = {0, 1, 0, 1};
    for (int i = 0; i < 4; ++i) atom_setfloat(&a[(size_t)6 + i], cur[i]);
    atom_setsym(&a[10], gensym("Live Green"));
    atom_setlong(&a[11], -1);
    return a;
  };
  t_atom fill = dictionaryAtom({0, 0, 1, 1});
  dicts.push_back(static_cast<t_object *>(atom_getobj(&fill)));
  t_atom extra;
  atom_setlong(&extra, 7);
  // The kind follows the atom count: 3 or 4 give 0, 5 gives 1, 12 gives 2. A lone dictionary gives
  // 0 and a dictionary with one more atom gives 1, both with the gradient flag set. With three
  // atoms alpha counts as 1. The shown colour of a gradient case is not compared.
  struct Case {
    const char *name;
    std::vector<t_atom> value;
    int kind;
    bool gradient;
    juce::Colour shown;
  } cases[] = {
      {"three", {}, 0, false, juce::Colour::fromFloatRGBA(1, 0, 0, 1)},
      {"four", {}, 0, false, juce::Colour::fromFloatRGBA(0, 1, 0, 0.5f)},
      {"five", {}, 1, false, juce::Colour::fromFloatRGBA(0, 0, 1, 1)},
      {"theme on", theme(1, "live_green", 1), 2, false, juce::Colour::fromFloatRGBA(0, 1, 0, 1)},
      {"theme off", theme(1, "live_green", 0), 2, false, juce::Colour::fromFloatRGBA(1, 0, 0, 1)},
      {"fill", {fill}, 0, true, juce::Colour::fromFloatRGBA(1, 0, 0, 1)},
      {"fill and more", {fill, extra}, 1, true, juce::Colour::fromFloatRGBA(1, 0, 0, 1)},
      {"seven: unchanged", {}, 1, true, juce::Colour::fromFloatRGBA(1, 0, 0, 1)},
  };
  auto nums = [](std::initializer_list<double> d) {
    std::vector<t_atom> out;
    for (double x : d) {
      t_atom a;
      atom_setfloat(&a, x);
      out.push_back(a);
    }
    return out;
  };
  cases[0].value = nums({1, 0, 0});
  cases[1].value = nums({0, 1, 0, 0.5});
  cases[2].value = nums({0, 0, 1, 1, 3});
  // Seven atoms match none of the forms above, so the cell must keep kind 1 and the gradient flag
  // from "fill and more". That expectation holds only while this case runs right after that one.
  cases[7].value = nums({0, 0, 0, 0, 0, 0, 0});
  for (auto &k : cases) {
    SCOPED_TRACE(k.name);
    r->value = k.value;
    cell->setState();
    EXPECT_EQ(cell->getKind(), k.kind);
    EXPECT_EQ(cell->isGradient(), k.gradient);
    if (!k.gradient) EXPECT_EQ(cell->shownColour(), k.shown);
  }
}

TEST_F(ColourCells, OpaqueRedFillsTheSwatchAndHalfAlphaSplitsItAlongTheDiagonal) {
  ValueRow *r = addRow("c");
  setAtoms(r, {1, 0, 0});
  ColorCustomComponent *cell = shownColour(r);
  ASSERT_NE(cell, nullptr);
  const auto area = cell->swatchArea();
  juce::Image img = ui::snapshot(*cell);
  EXPECT_TRUE(near(pixel(img, area.getCentreX(), area.getCentreY()), 255, 0, 0));
  EXPECT_TRUE(near(pixel(img, area.getX() + 20, area.getY() + 3), 255, 0, 0));

  setAtoms(r, {1, 0, 0, 0.5});
  img = ui::snapshot(*cell);
  // Upper left: red over black; lower right: red over white.
  const float cx = area.getCentreX(), cy = area.getCentreY();
  // The two points lie 20 across and 3 up or down from the centre, on opposite sides of the
  // diagonal. Red at alpha 0.5 over black gives 127.5, 0, 0 and over white 255, 127.5, 127.5; the
  // tolerance in near takes up the rounding.
  EXPECT_TRUE(near(pixel(img, cx - 20, cy - 3), 128, 0, 0)) << pixel(img, cx - 20, cy - 3).toString();
  EXPECT_TRUE(near(pixel(img, cx + 20, cy + 3), 255, 128, 128)) << pixel(img, cx + 20, cy + 3).toString();
  ui::saveSnapshotIfAsked(*cell, "colour_cell_half_alpha");
}

TEST_F(ColourCells, TheSwatchIsAtMost180WideAndEightLessThanANarrowCell) {
  for (int width : {300, 100}) {
    SCOPED_TRACE(width);
    ValueRow *r = addRow("c" + std::to_string(width));
    setAtoms(r, {0, 0, 1});
    DataViewComponent *c = shownWith(4, 0, width);
    // The row of the first pass is still in the table, so the second pass finds its cell at index
    // 1, not 0.
    auto *cell = cellOf<ColorCustomComponent>(c, (int)valueRows.size() - 1);
    ASSERT_NE(cell, nullptr);
    const int want = width == 300 ? 180 : 92;
    EXPECT_EQ(cell->swatchArea().getWidth(), want);
    juce::Image img = ui::snapshot(*cell);
    const int y = cell->getHeight() / 2;
    // The swatch starts at x 4. For width 300 it ends at 184, so 176 must be blue and 187 not; for
    // width 100 it ends at 96, so 88 must be blue and 99, the last column of the cell, not.
    EXPECT_TRUE(near(img.getPixelAt(4 + want - 8, y), 0, 0, 255));
    EXPECT_FALSE(near(img.getPixelAt(4 + want + 3, y), 0, 0, 255));
  }
}

TEST_F(ColourCells, AClickOpensThePopUpOverAHiddenWellOutsideTheDocument) {
  ValueRow *r = addRow("c");
  setAtoms(r, {0.2, 0.4, 0.6, 1});
  DataViewComponent *c = nullptr;
  ColorCustomComponent *cell = shownColour(r, 300, &c);
  ASSERT_NE(cell, nullptr);
  open(cell);
  auto &rec = colourRecord();
  ASSERT_NE(rec.well, nullptr);
  ASSERT_NE(rec.popup, nullptr);
  EXPECT_EQ(cell->getPopup(), rec.popup);
  EXPECT_TRUE(cell->isPopupOpen());
  EXPECT_EQ(rec.popupFlags, 0);
  EXPECT_EQ(c->getCellWithPopup(), cell);
  ASSERT_NE(c->getClickScreen(), nullptr);
  EXPECT_EQ(c->getClickScreen()->getTarget(), &cell->getProxy()->ob);
  EXPECT_NE(std::find(rec.said.begin(), rec.said.end(), "popup made on well 0"), rec.said.end());
  EXPECT_NE(std::find(rec.said.begin(), rec.said.end(), "show 6"), rec.said.end());
  // The well holds the cell's colour and is a hidden box of a patcher of its own.
  t_jrgba wc{};
  jbox_get_color(rec.well, &wc);
  EXPECT_NEAR(wc.green, 0.4, 1e-6);
  EXPECT_EQ(object_attr_getlong(rec.well, gensym("hidden")), 1);
  t_object *p = jbox_get_patcher(rec.well);
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(jpatcher_get_count(p), 1);
  EXPECT_NE(p, c->getPatcherView());
  // The outline is in the editing colour while the pop-up shows.
  juce::Image img = ui::snapshot(*cell);
  const juce::Colour editing = zel::uikit::themeColour("text_editingcolor");
  // x 4 is the swatch's left edge, so this pixel is part of the outline and not of the filling.
  const juce::Colour edge = img.getPixelAt(4, cell->getHeight() / 2);
  EXPECT_TRUE(near(edge, editing.getRed(), editing.getGreen(), editing.getBlue())) << edge.toString();
  wellNotify(rec.popup, "popuphiding", nullptr);
  img = ui::snapshot(*cell);
  EXPECT_FALSE(near(img.getPixelAt(4, cell->getHeight() / 2), editing.getRed(), editing.getGreen(), editing.getBlue()));
}

TEST_F(ColourCells, AClickSoonAfterThePopUpHidOpensNothingAndLaterOpensItAgain) {
  ValueRow *r = addRow("c");
  setAtoms(r, {1, 0, 0});
  ColorCustomComponent *cell = shownColour(r);
  ASSERT_NE(cell, nullptr);
  open(cell);
  auto &rec = colourRecord();
  ASSERT_NE(rec.popup, nullptr);
  wellNotify(rec.popup, "popuphiding", nullptr);
  EXPECT_FALSE(cell->isPopupOpen());
  ASSERT_NE(cell->getProxy()->hidTime, 0u);
  auto made = [&] { return std::count(rec.said.begin(), rec.said.end(), "popup made on well 0"); };
  ASSERT_EQ(made(), 1);

  // The stamp is set back instead of waiting. A pop-up hidden 400 ms ago must still block the
  // click and one hidden 600 ms ago must not, so the limit lies between them. The 400 leaves some
  // time for the click itself before the limit is reached.
  cell->getProxy()->hidTime = systime_ms() - 400;
  open(cell);
  EXPECT_EQ(made(), 1);
  EXPECT_FALSE(cell->isPopupOpen());

  cell->getProxy()->hidTime = systime_ms() - 600;
  open(cell);
  EXPECT_EQ(made(), 2);
  EXPECT_TRUE(cell->isPopupOpen());
  // The first pop-up and its well went before the new ones came.
  EXPECT_EQ(std::count(rec.said.begin(), rec.said.end(), "popup freed"), 1);
  EXPECT_EQ(std::count(rec.said.begin(), rec.said.end(), "well freed"), 1);
}

TEST_F(ColourCells, AThemeColourChosenInAKindOneCellSendsSixAtomsInOneNoticePair) {
  ValueRow *r = addRow("c");
  setAtoms(r, {1, 0, 0, 1, 0});
  ColorCustomComponent *cell = shownColour(r);
  ASSERT_NE(cell, nullptr);
  ASSERT_EQ(cell->getKind(), 1);
  open(cell);
  auto &rec = colourRecord();
  ASSERT_NE(rec.well, nullptr);
  EXPECT_EQ(rec.popupFlags, 16);
  EXPECT_NE(std::find(rec.said.begin(), rec.said.end(), "enabledynamiccolor  0"), rec.said.end());
  clog.clear();
  wellNotify(rec.well, "colorchange_dynamic", gensym("live_control_selection"));
  // The first four atoms are the cell's own colour, unchanged; the chosen name and a 1 follow.
  // That is the order of atoms 0 to 5 in the theme form, so the value goes from five atoms to six.
  EXPECT_EQ(said({"begin", "end", "value"}),
            (std::vector<std::string>{"begin", "value 1 0 0 1 live_control_selection 1", "end"}));
  // An empty name changes nothing.
  clog.clear();
  wellNotify(rec.well, "colorchange_dynamic", gensym(""));
  EXPECT_TRUE(said({"begin", "end", "value"}).empty());
}

TEST_F(ColourCells, AFillChangeSendsItsColourAndTheFillInsideOnePairOrInsideTheTransaction) {
  ValueRow *r = addRow("c");
  t_atom fill = dictionaryAtom({1, 0, 0, 1});
  dicts.push_back(static_cast<t_object *>(atom_getobj(&fill)));
  r->value = {fill};
  ColorCustomComponent *cell = shownColour(r);
  ASSERT_NE(cell, nullptr);
  ASSERT_TRUE(cell->isGradient());
  open(cell);
  auto &rec = colourRecord();
  ASSERT_NE(rec.well, nullptr);
  EXPECT_EQ(rec.popupFlags, 8);
  EXPECT_NE(std::find(rec.said.begin(), rec.said.end(), "set fill 1.000000 1"), rec.said.end());

  t_fillspec fs{};
  fs.color = {0, 1, 0, 1};
  fs.color1 = fs.color2 = fs.color;
  clog.clear();
  wellNotify(rec.well, "colorchange", &fs);
  EXPECT_EQ(said({"begin", "end", "value"}),
            (std::vector<std::string>{"begin", "value 0 1 0 1", "value fill(0 1 0 1)", "end"}));

  // Inside a well transaction the notices bracket the whole transaction.
  clog.clear();
  wellNotify(rec.well, "colorwell_begintransaction", nullptr);
  fs.color = {0, 0, 1, 1};
  wellNotify(rec.well, "colorchange", &fs);
  wellNotify(rec.well, "colorchange", &fs);
  wellNotify(rec.well, "colorwell_endtransaction", nullptr);
  // Two changes give four values, a colour and a fill for each, yet one begin and one end: inside
  // the transaction a change sends no notices of its own.
  EXPECT_EQ(said({"begin", "end", "value"}),
            (std::vector<std::string>{"begin", "value 0 0 1 1", "value fill(0 0 1 1)", "value 0 0 1 1",
                                      "value fill(0 0 1 1)", "end"}));
  // Hiding during a change ends it.
  clog.clear();
  wellNotify(rec.well, "colorwell_begintransaction", nullptr);
  wellNotify(rec.popup, "popuphiding", nullptr);
  EXPECT_EQ(said({"begin", "end"}), (std::vector<std::string>{"begin", "end"}));
}

TEST_F(ColourCells, AClickInTheScreenOrOwnerClosingFreesThePopUpAndTheWell) {
  for (bool byClick : {true, false}) {
    SCOPED_TRACE(byClick);
    ValueRow *r = addRow("c");
    setAtoms(r, {1, 0, 0});
    DataViewComponent *c = shownWith(4, 0);
    auto *cell = cellOf<ColorCustomComponent>(c, (int)valueRows.size() - 1);
    ASSERT_NE(cell, nullptr);
    open(cell);
    auto &rec = colourRecord();
    ASSERT_NE(rec.popup, nullptr);
    ASSERT_NE(c->getClickScreen(), nullptr);
    // Both ways have to leave the same state: the record's pop-up and well null, the cell's
    // pointers to them null, and the table without a click screen or a cell with a pop-up. A
    // pointer kept in just one of these places would dangle.
    if (byClick)
      ui::click(*c->getClickScreen(), {5, 5});
    else
      c->ownerClosing(false);
    ui::pump(10);
    EXPECT_EQ(rec.popup, nullptr);
    EXPECT_EQ(rec.well, nullptr);
    EXPECT_EQ(cell->getPopup(), nullptr);
    EXPECT_EQ(cell->getWell(), nullptr);
    EXPECT_EQ(c->getClickScreen(), nullptr);
    EXPECT_EQ(c->getCellWithPopup(), nullptr);
  }
}

TEST_F(ColourCells, APopUpThatFreesItselfIsForgottenAndItsScreenClickDoesNothing) {
  ValueRow *r = addRow("c");
  setAtoms(r, {1, 0, 0});
  DataViewComponent *c = nullptr;
  ColorCustomComponent *cell = shownColour(r, 300, &c);
  ASSERT_NE(cell, nullptr);
  open(cell);
  auto &rec = colourRecord();
  ASSERT_NE(rec.popup, nullptr);
  // Frees the pop-up without going through the cell. The cell must drop its pointer at once, with
  // no pump in between, and mark the proxy. The click screen is still up, so a click can arrive
  // with no pop-up left; the well then stays, unlike after a screen click with a live pop-up.
  freeobject(rec.popup);
  EXPECT_EQ(cell->getPopup(), nullptr);
  EXPECT_EQ(cell->getProxy()->popupFreed, 1);
  ASSERT_NE(c->getClickScreen(), nullptr);
  ui::click(*c->getClickScreen(), {5, 5});
  EXPECT_NE(cell->getWell(), nullptr);
}

TEST_F(ColourCells, ACellOrTableGoneWhileThePopUpShowsTakesThePopUpAndTheWellWithIt) {
  for (bool wholeTable : {false, true}) {
    SCOPED_TRACE(wholeTable);
    valueRows.clear();
    jdataview_clear(v);
    ValueRow *r = addRow("c");
    setAtoms(r, {1, 0, 0});
    DataViewComponent *c = shownWith(4, 0);
    auto *cell = cellOf<ColorCustomComponent>(c, 0);
    ASSERT_NE(cell, nullptr);
    open(cell);
    auto &rec = colourRecord();
    t_object *well = rec.well;
    ASSERT_NE(rec.popup, nullptr);
    ASSERT_NE(well, nullptr);
    if (wholeTable) {
      // The component and its cell are gone after this call, so c and cell must not be used again;
      // only the record can tell what became of the pop-up and the well. That is why the checks on
      // the table stay in the other branch.
      destroyComponent(v, c);
      ui::pump(10);
    } else {
      // New rows: the table drops the old cell.
      jdataview_clear(v);
      addRow("d");
      setAtoms(valueRows.back().get(), {0, 1, 0});
      c->getTable()->updateContent();
      ui::pump(10);
      EXPECT_EQ(c->getClickScreen(), nullptr);
      EXPECT_EQ(c->getCellWithPopup(), nullptr);
    }
    EXPECT_EQ(rec.popup, nullptr);
    EXPECT_EQ(rec.well, nullptr);
    if (wholeTable) break;
  }
}

TEST_F(ColourCells, DropsTakeASwatchsColourAndRefuseWhatCarriesNone) {
  ValueRow *r = addRow("c");
  setAtoms(r, {1, 1, 1});
  ColorCustomComponent *cell = shownColour(r);
  ASSERT_NE(cell, nullptr);
  ASSERT_EQ(cell->getKind(), 0);
  auto details = [&](const juce::String &d) { return juce::DragAndDropTarget::SourceDetails(d, nullptr, {5, 5}); };

  // A theme-colour swatch on a kind-0 cell: four atoms, inside notices.
  t_object *swatch = newSwatch(0, 0.5, 1, 1, gensym("live_control_selection"), 1);
  juce::String drag = dragOf({swatch});
  EXPECT_TRUE(cell->isInterestedInDragSource(details(drag)));
  cell->itemDragEnter(details(drag));
  EXPECT_TRUE(cell->isDragHovering());
  cell->itemDropped(details(drag));
  EXPECT_FALSE(cell->isDragHovering());
  EXPECT_EQ(said({"begin", "end", "value"}), (std::vector<std::string>{"begin", "value 0 0.5 1 1", "end"}));

  // An object without "color": nothing.
  clog.clear();
  t_object *plain = newNoColourObject();
  drag = dragOf({plain});
  cell->itemDropped(details(drag));
  EXPECT_TRUE(said({"begin", "end", "value"}).empty());

  // A drag that carries an attribute is refused before it hovers.
  t_object *attribute = newSwatch(0, 0.5, 1, 1, nullptr, 0, gensym("attribute"));
  // One attribute object is enough to refuse the whole drag, even with a good swatch beside it.
  // itemDropped is called all the same, since it has to refuse by itself and not rely on the
  // earlier question.
  drag = dragOf({swatch, attribute});
  EXPECT_FALSE(cell->isInterestedInDragSource(details(drag)));
  cell->itemDropped(details(drag));
  EXPECT_TRUE(said({"begin", "end", "value"}).empty());

  // Descriptions that name no drag object.
  char other[64];
  // The text is a real object's address, written just as a pointer prints, yet that object is not
  // the drag. An address-like text must not be taken as a drag unless it names one.
  std::snprintf(other, sizeof other, "%p", static_cast<void *>(swatch));
  for (const juce::String &d : {juce::String(), juce::String("hello"), juce::String(other), juce::String("0x10")})
    EXPECT_FALSE(cell->isInterestedInDragSource(details(d))) << d;

  // Empties the shared drag first, as it still lists the swatch and the attribute object, which
  // are freed next.
  jdrag_new();
  for (t_object *o : {swatch, plain, attribute}) freeobject(o);
}

// JUCE looks for a DragAndDropContainer among a component's parents when a drag starts, so the
// table has to sit inside one here.
struct DragHost : juce::Component, juce::DragAndDropContainer {};

TEST_F(ColourCells, DraggingOutStartsADragOfTheShownColourOnceUntilTheMouseGoesUp) {
  ValueRow *r = addRow("c");
  setAtoms(r, {1, 0.5, 0, 0.25});
  vc->type = 4;
  DataViewComponent *c = component(v);
  DragHost host;
  host.addAndMakeVisible(c);
  c->setBounds(0, 0, 340, 200);
  ui::showOnDesktop(host, {40, 60, 340, 200});
  c->getTable()->updateContent();
  ui::pump(30);
  auto *cell = cellOf<ColorCustomComponent>(c, 0);
  ASSERT_NE(cell, nullptr);
  const juce::Point<int> at{20, cell->getHeight() / 2};
  ui::mouseDown(*cell, at);
  ui::mouseMove(*cell, at + juce::Point<int>(12, 4), juce::ModifierKeys::leftButtonModifier);
  ui::pump(20);
  EXPECT_TRUE(host.isDragAndDropActive());
  // The shared drag carries one colour drag of the shown colour.
  _jdrag *shared = jdrag_fromstring(host.getCurrentDragDescription().toString().toRawUTF8());
  ASSERT_NE(shared, nullptr);
  ASSERT_EQ(jdrag_itemcount(shared), 1);
  EXPECT_EQ(jdrag_matchdragrole(shared, gensym("color"), 0), 1);
  long n = 0;
  t_atom *rgba = nullptr;
  ASSERT_EQ(object_attr_getvalueof(jdrag_getobject(shared, 0), gensym("color"), &n, &rgba), KERR_NONE);
  ASSERT_EQ(n, 4);
  EXPECT_EQ(atomsText(n, rgba), "1 0.5 0 0.25");
  // The attribute call got a null pointer and a count of 0, so it allocated the atoms itself; they
  // belong to the caller.
  sysmem_freeptr(rgba);
  ui::mouseUp(*cell, at + juce::Point<int>(12, 4));
  EXPECT_TRUE(ui::pumpUntil([&] { return !host.isDragAndDropActive(); }, 1500));
  // No pop-up after a drag.
  EXPECT_EQ(colourRecord().popup, nullptr);
  // host is a local and does not own c, so c leaves it before host is destroyed.
  host.removeChildComponent(c);
}

//==============================================================================
// A box of a user's patcher whose table has one colour cell.
struct ColourBox {
  // The box has to be the first member: object pointers are cast to ColourBox and back.
  t_jbox box;
  t_object *dataview;
  t_jcolumn *column;
};

t_class *colourBoxClass() {
  static t_class *c = [] {
    t_class *k = class_new(
        "dvcolourbox", zel::asMethod(+[](t_symbol *s, long argc, t_atom *argv) -> void * {
          auto *x = static_cast<ColourBox *>(object_alloc(class_findbyname(gensym("box"), s)));
          if (jbox_new(&x->box.ob, 0, argc, argv) != KERR_NONE) {
            freeobject(&x->box.ob);
            return nullptr;
          }
          x->box.object = &x->box.ob;
          x->dataview = jdataview_new();
          jdataview_setclient(x->dataview, &x->box.ob);
          x->column = jdataview_addcolumn(x->dataview, gensym("colour"), nullptr);
          jcolumn_setwidth(x->column, 150);
          jcolumn_setrowcomponentmsg(x->column, gensym("rowcomp"));
          jdataview_addrow(x->dataview, (void *)"swatch");
          jbox_ready(&x->box.ob);
          return x;
        }),
        zel::asMethod(+[](ColourBox *x) {
          // The data view goes before the box, because the box is its client.
          if (x->dataview) freeobject(x->dataview);
          jbox_free(&x->box.ob);
        }),
        sizeof(ColourBox), nullptr, atomtype_gimme, 0);
    jbox_initclass(k, boxflag_drawfirstin);
    class_addmethod(k, zel::asMethod(+[](ColourBox *, t_symbol *, void *, t_atom_long *type, t_atom_long *flags,
                                         t_symbol **) {
                      *type = 4;
                      *flags = 0;
                    }),
                    "rowcomp", atomtype_cant, 0);
    // Three numbers and no alpha, so the cell is of kind 0 and opaque. The answer ignores which
    // cell is asked for, as there is just one.
    class_addmethod(k, zel::asMethod(+[](ColourBox *, t_symbol *, void *, t_atom_long *count, t_atom *a) {
                      atom_setfloat(a, 0.1), atom_setfloat(a + 1, 0.7), atom_setfloat(a + 2, 0.3);
                      *count = 3;
                    }),
                    "getcellvalue", atomtype_cant, 0);
    class_addmethod(k, zel::asMethod(+[](ColourBox *x, t_object *pv) { jdataview_patcherinvis(x->dataview, pv); }),
                    "freepatcherview", atomtype_cant, 0);
    class_register(gensym("box"), k);
    return k;
  }();
  return c;
}

// Returns an empty text on failure, so callers must check one result for emptiness before
// comparing two: two failures would compare equal. The length comes from the handle's size, so no
// end mark is needed.
std::string savedText(t_object *patcher) {
  t_handle h = nullptr;
  if (jpatcher_savetohandle(patcher, &h) != KERR_NONE || !h) return {};
  std::string text(*h, sysmem_handlesize(h));
  sysmem_freehandle(h);
  return text;
}

TEST_F(ColourCells, SavingTheUsersPatcherWhileAndAfterAPopUpShowsWritesNoWell) {
  jwind_initclass();
  patcherview_initjuce();
  zel::patcherview::patcherview_initclass();
  colourBoxClass();
  t_object *patcher = static_cast<t_object *>(object_new_typed(gensym("nobox"), gensym("jpatcher"), 0, nullptr));
  auto *box = reinterpret_cast<ColourBox *>(
      newObjectFromJson(patcher, R"({"box":{"zelclass":"dvcolourbox","patching_rect":[30,40,200,100]}})"));
  ASSERT_NE(box, nullptr);
  t_atom a;
  atom_setobj(&a, patcher);
  auto *pv = static_cast<t_object *>(object_new_typed(gensym("nobox"), gensym("patcherview"), 1, &a));
  object_method(pv, gensym("vis"));
  ui::pump(60);
  jdataview_patchervis(box->dataview, pv, &box->box.ob);
  ui::pump(60);
  t_jdataview *dv = view(box->dataview);
  ASSERT_EQ(linklist_getsize(dv->components), 1);
  auto *comp = static_cast<DataViewComponent *>(linklist_getindex(dv->components, 0));
  auto *s = static_cast<t_jdv_section *>(linklist_getindex(dv->sections, 0));
  const t_jcolumn *c = box->column;
  auto *cell = dynamic_cast<ColorCustomComponent *>(comp->getSectionCellComponent(s, c->id, 0));
  ASSERT_NE(cell, nullptr);
  const std::string before = savedText(patcher);
  ASSERT_FALSE(before.empty());
  cell->returnKeyPressed();
  auto &rec = colourRecord();
  ASSERT_NE(rec.well, nullptr);
  EXPECT_NE(jbox_get_patcher(rec.well), patcher);
  // The count is that of the colour box alone; a well put into this patcher would make it 2 and
  // would be saved with it.
  EXPECT_EQ(jpatcher_get_count(patcher), 1);
  const std::string during = savedText(patcher);
  EXPECT_EQ(during.find("colorwell"), std::string::npos);
  EXPECT_EQ(during, before);
  wellNotify(rec.popup, "popuphiding", nullptr);
  ASSERT_NE(rec.well, nullptr) << "the well stays after the pop-up hides";
  EXPECT_EQ(savedText(patcher), before);
  // The view goes first, then the patcher it shows. The well may still be alive at this point, and
  // only the last check demands that it has gone.
  freeobject(pv);
  ui::pump(60);
  freeobject(patcher);
  ui::pump(20);
  EXPECT_EQ(rec.well, nullptr);
}

}  // namespace
}  // namespace zel::test::dataview
