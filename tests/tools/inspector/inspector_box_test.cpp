// The "inspector" box as its builder and its data view meet it: which
// objects it takes, its columns, the texts, values, menus and cells it
// answers for each row, and the editor types behind them.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "tests/support/json_fixture.h"
#include "tests/tools/inspector/inspector_testing.h"
#include "zel/host/object_attr.h"
#include "zel/jcolor.h"
#include "zel/zel.h"

namespace zel::test::inspector {
namespace {

t_symbol *sym(const char *s) { return gensym(s); }

using Box = InspectorTest;

TEST_F(Box, WithoutInspecteesNoInspectorIsMade) {
  // The text has a box class and a rectangle but no "inspectees" key. Two outcomes pass: no
  // object, or an object of some other class. A live inspector box that shows nothing is the
  // failure.
  t_object *made = newObjectFromJson(inspectorPatcher, R"({"box": {"zelclass": "inspector", "patching_rect": [0, 0, 100, 100]}})");
  EXPECT_TRUE(!made || object_classname(made) != sym("inspector"));
}

// A box from a file or typed text names its objects by number: a number
// that no builder handed over names nothing, even the address of a live box.
TEST_F(Box, AnAddressNoBuilderHandedOverNamesNothing) {
  t_object *b = newBox("insptest");
  ASSERT_NE(b, nullptr);
  // The live box's real address goes into the text as a decimal number, so a builder that turned
  // numbers into pointers would find a working object here. 12345 stands beside it as a plain
  // number.
  const std::string json = R"({"box": {"zelclass": "inspector", "inspectees": [)" +
                           std::to_string((long long)(intptr_t)b) + ", 12345]}}";
  auto *x = reinterpret_cast<t_inspector *>(newObjectFromJson(inspectorPatcher, json));
  ASSERT_NE(x, nullptr);
  // The box itself is still made. Its list is empty, so it has no row for "alpha" either, although
  // the object at that address has the attribute.
  EXPECT_EQ(objectlist_count(jinspector_getinspectees(x)), 0);
  EXPECT_EQ(row(x, "alpha"), nullptr);
  // A hand-over serves one box: the next box from the same text is empty too.
  t_inspector *handed = inspect({b});
  ASSERT_NE(handed, nullptr);
  EXPECT_EQ(objectlist_count(jinspector_getinspectees(handed)), 1);
  auto *again = reinterpret_cast<t_inspector *>(newObjectFromJson(inspectorPatcher, json));
  ASSERT_NE(again, nullptr);
  EXPECT_EQ(objectlist_count(jinspector_getinspectees(again)), 0);
}

TEST_F(Box, TheFirstObjectCustomizesTheInspectorBeforeItsColumnsShow) {
  t_object *b = newBox("insptest", "@customize 1");
  t_inspector *x = inspect({b});
  ASSERT_NE(x, nullptr);
  // The test box counts in "num" how often it was asked to customize, so a second call would read
  // "2".
  EXPECT_EQ(value(b, "num"), "1");  // told once
  t_jcolumn *a = jdataview_getnamedcolumn(dv(x), sym("attrname"));
  ASSERT_NE(a, nullptr);
  // Without "@customize 1" this column starts hidden, as the next test's table expects, so a 1
  // here can only come from the customizer.
  EXPECT_EQ(jcolumn_getvisible(a), 1);  // the customizer turned "attrvisible" on
}

TEST_F(Box, ColumnsCaptionsWidthsAndTheirOrder) {
  t_object *b = newBox("insptest");
  t_inspector *x = inspect({b});
  ASSERT_NE(x, nullptr);
  struct Case {
    const char *name, *caption;
    long visible, width, minw, maxw;
  } cases[] = {{"attrname", "Attribute", 0, 120, 60, 450}, {"name", "Setting", 1, 160, 100, 550}, {"value", "Value", 1, 180, 100, 450}};
  ASSERT_EQ(jdataview_getnumcolumns(dv(x)), 3);
  for (size_t i = 0; i < 3; ++i) {
    SCOPED_TRACE(cases[i].name);
    t_jcolumn *c = jdataview_getnamedcolumn(dv(x), sym(cases[i].name));
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(jcolumn_getvisible(c), cases[i].visible);
    EXPECT_STREQ(c->label ? c->label->s_name : "", cases[i].caption);
    // Width is compared for visible columns alone. "attrname" lists 120 but starts hidden, so that
    // number is not checked, while its limits of 60 and 450 are.
    if (cases[i].visible) EXPECT_EQ(c->width, cases[i].width);
    EXPECT_EQ(c->minwidth, cases[i].minw);
    EXPECT_EQ(c->maxwidth, cases[i].maxw);
    EXPECT_EQ(c->draggable, 0);
  }
  // Both are names of messages the data view sends back to the inspector. Renaming a handler
  // without the column's entry would break sorting or the start of an edit.
  EXPECT_EQ(jdataview_getnamedcolumn(dv(x), sym("name"))->customsort, sym("name_sort"));
  EXPECT_EQ(jdataview_getnamedcolumn(dv(x), sym("value"))->beginchangemsg, sym("value_beginchange"));
  // The sort column is asked for after the inspector has been shown, so the order by "name" is
  // checked on a displayed view.
  showInspector();
  EXPECT_EQ(jdataview_id2colname(dv(x), jdataview_getsortcolumn(dv(x))), sym("name"));
}

TEST_F(Box, TheDataViewFollowsSixThemeColours) {
  t_object *b = newBox("insptest");
  t_inspector *x = inspect({b});
  ASSERT_NE(x, nullptr);
  const struct {
    const char *theme, *attr;
  } links[] = {{"inspector_selectedrow", "selectcolor"},      {"inspector_background", "rowcolor1"},
               {"refbar_stripe2", "rowcolor2"},              {"zelwindow_posttext", "headertextcolor"},
               {"inspector_header_background", "headerbgcolor"}, {"inspector_headerline", "headerlinecolor"}};
  for (const auto &l : links) {
    SCOPED_TRACE(l.attr);
    t_jrgba want{}, got{};
    // The wanted colour is looked up at run time instead of being written here, so the test holds
    // when the theme's values change. Red, green and blue are compared; alpha is not.
    ASSERT_EQ(jcolor_getcolor(sym(l.theme), &want, nullptr), 0);
    object_attr_getjrgba(dv(x), sym(l.attr), &got);
    EXPECT_NEAR(got.red, want.red, 1e-6);
    EXPECT_NEAR(got.green, want.green, 1e-6);
    EXPECT_NEAR(got.blue, want.blue, 1e-6);
  }
}

TEST_F(Box, CellTexts) {
  t_object *b = newBox("insptest", "@alpha 7");
  t_inspector *x = inspect({b});
  ASSERT_NE(x, nullptr);
  // Freezing is what puts the value in braces after the name: "alpha" at 7 gives "Alpha {7}", and
  // "epsilon", with nothing to print, gives "Epsilon {}". "theta" is left unfrozen and keeps its
  // plain name.
  ASSERT_EQ(object_attr_freeze(b, sym("alpha"), 1), 0);
  ASSERT_EQ(object_attr_freeze(b, sym("epsilon"), 1), 0);
  const struct Case {
    const char *col, *attr, *want;
  } cases[] = {
      {"name", "theta", "Theta"},     {"name", "alpha", "Alpha {7}"},   {"name", "epsilon", "Epsilon {}"},
      {"attrname", "alpha", "alpha"}, {"attrname", "_secret", "(hidden)"}, {"value", "alpha", "7"},
      {"value", "vec", "0. 0. 0. 0."}, {"tool", "alpha", ""},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(std::string(c.col) + " " + c.attr);
    ASSERT_NE(row(x, c.attr), nullptr);
    EXPECT_EQ(cellText(x, c.col, row(x, c.attr)), c.want);
    // The length must agree with the text in bytes: 9 for "Alpha {7}", and 0 for the column
    // "tool", which the inspector does not have. Starting at -1 shows a message that wrote
    // nothing.
    t_atom_long length = -1;
    object_method(x, sym("getcelltextlength"), sym(c.col), row(x, c.attr), &length);
    EXPECT_EQ(length, (t_atom_long)std::strlen(c.want));
  }
  t_jrgba ice{}, got{}, plain{}, other{};
  jcolor_getcolor(sym("iceice"), &ice, nullptr);
  jcolor_getcolor(sym("zelwindow_posttext"), &plain, nullptr);
  // The name's colour depends on the same freezing: frozen "alpha" takes "iceice", unfrozen
  // "theta" the ordinary text colour.
  object_method(x, sym("name_textcolor"), sym("name"), row(x, "alpha"), &got);
  object_method(x, sym("name_textcolor"), sym("name"), row(x, "theta"), &other);
  EXPECT_NEAR(got.blue, ice.blue, 1e-6);
  EXPECT_NEAR(got.red, ice.red, 1e-6);
  EXPECT_NEAR(other.red, plain.red, 1e-6);
}

// A long value is cut to the buffer without splitting a character.
TEST_F(Box, AValueTextIsCutAtACharacterBoundary) {
  t_object *b = newBox("insptest");
  t_inspector *x = inspect({b});
  ASSERT_NE(x, nullptr);
  object_attr_setsym(b, sym("gamma"), sym("\xC3\xA9\xC3\xA9\xC3\xA9"));  // three two-byte characters
  char buf[6];
  // The filler makes a missing terminator visible. The value needs 6 bytes plus a zero and the
  // buffer has 6. Five bytes of text would fit but split the third character, so 4 bytes remain.
  std::memset(buf, 'x', sizeof buf);
  object_method(x, sym("getcelltext"), sym("value"), row(x, "gamma"), buf, (void *)(t_ptr_int)sizeof buf);
  EXPECT_STREQ(buf, "\xC3\xA9\xC3\xA9");
}

TEST_F(Box, MenusTickTheCurrentItemByEditorType) {
  t_object *b = newBox("insptest", "@mode two @pick 2 @default_fontsize 10 @theta 1");
  t_inspector *x = inspect({b});
  ASSERT_NE(x, nullptr);
  // The tick is a zero-based index: "two" is the second of three modes and gives 1, while "pick"
  // at 2 gives 2. "theta" has no menu, so its count is 0 and its tick -1.
  const struct Case {
    const char *attr;
    long count, ticked;
  } cases[] = {{"mode", 3, 1}, {"pick", 3, 2}, {"default_fontsize", 3, 1}, {"theta", 0, -1}};
  for (const Case &c : cases) {
    SCOPED_TRACE(c.attr);
    t_atom items[16];
    // The count goes in as the capacity of the array and comes back as the number of items. The
    // tick starts at -5, which no case expects, so an unwritten result fails.
    t_atom_long count = 16, ticked = -5;
    char *enabled = nullptr;
    object_method(x, sym("getcellmenu"), sym("value"), row(x, c.attr), &count, items, &enabled, &ticked);
    EXPECT_EQ(count, c.count);
    EXPECT_EQ(ticked, c.ticked);
    EXPECT_EQ(enabled, nullptr);
  }
  t_atom items[16];
  t_atom_long count = 16, ticked = -5;
  char *enabled = nullptr;
  // The same row has a menu of three items in its value column and none in its name column.
  object_method(x, sym("getcellmenu"), sym("name"), row(x, "mode"), &count, items, &enabled, &ticked);
  EXPECT_EQ(count, 0);
}

TEST_F(Box, ValueCellsByEditorType) {
  t_object *b = newBox("insptest");
  t_inspector *x = inspect({b});
  ASSERT_NE(x, nullptr);
  const struct Case {
    const char *attr;
    t_atom_long type, flags;
  } cases[] = {
      {"locked", 1, 0x1000}, {"delta", 1, 0},   {"zeta", 4, 0},     {"mode", 5, 8},          {"pick", 5, 9},
      {"default_fontsize", 2, 2048},            {"afile", 2, 25},   {"afolder", 2, 25},      {"alpha", 2, 512},
      {"beta", 2, 256},      {"gamma", 2, 0},   {"vec", 2, 0},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.attr);
    t_atom_long type = 0, flags = 0;
    component(x, "value", row(x, c.attr), &type, &flags);
    EXPECT_EQ(type, c.type);
    EXPECT_EQ(flags, c.flags);
  }
  // A disabled attribute adds the disabled mark to its cell.
  object_attr_setdisabled(b, sym("alpha"), 1);
  t_atom_long type = 0, flags = 0;
  component(x, "value", row(x, "alpha"), &type, &flags);
  // The mark is or-ed in, so the 512 that "alpha" had before stays: 0x200 | 0x1000 = 0x1200.
  EXPECT_EQ(flags, 512 | 0x1000);
  // The name is editable text only for an instance attribute.
  component(x, "name", row(x, "alpha"), &type, &flags);
  EXPECT_EQ(type, 0);
}

TEST_F(Box, AnInstanceAttributeTheUserCannotSetShowsDisabledText) {
  t_object *b = newBox("insptest");
  t_objectlist *list = objectlist_new(1, &b);
  t_atom v;
  atom_setlong(&v, 3);
  ASSERT_NE(objectlist_addattr(list, sym("mine"), sym("long"), 0x200, 1, &v), nullptr);
  // The list serves to add the attribute and is freed before anything is inspected. The row found
  // below shows that the attribute stays with the box.
  freeobject(&list->ob);
  t_inspector *x = inspect({b});
  ASSERT_NE(row(x, "mine"), nullptr);
  t_atom_long type = 0, flags = 0;
  component(x, "value", row(x, "mine"), &type, &flags);
  EXPECT_EQ(type, 2);
  EXPECT_EQ(flags, 0x1000);
  // "alpha" answers type 0 for its name because it belongs to the class. "mine" was added to this
  // one object, so its name is an editable text cell even though its value is disabled.
  component(x, "name", row(x, "mine"), &type, &flags);
  EXPECT_EQ(type, 2);
  EXPECT_EQ(flags, 1);
}

TEST_F(Box, FileTypesOfFileAndFolderCells) {
  t_object *b = newBox("insptest");
  t_inspector *x = inspect({b});
  t_atom_long type = 0, flags = 0;
  component(x, "value", row(x, "afolder"), &type, &flags);
  component(x, "value", row(x, "afile"), &type, &flags);
  t_atom_long count = -1, freeIt = -1;
  t_fourcc *types = nullptr;
  object_method(x, sym("getcellfiletypes"), sym("value"), row(x, "afolder"), &count, &types, &freeIt);
  ASSERT_EQ(count, 1);
  ASSERT_NE(types, nullptr);
  EXPECT_EQ(types[0], (t_fourcc)0x666F6C64);
  // A 1 here hands the array to the caller, which is why the test frees it.
  EXPECT_EQ(freeIt, 1);
  sysmem_freeptr(types);
  // A file cell without a file-type message offers every file.
  count = -1, freeIt = -1, types = nullptr;
  object_method(x, sym("getcellfiletypes"), sym("value"), row(x, "afile"), &count, &types, &freeIt);
  // An empty answer is a count of 0 with a null pointer, so there is nothing to free. Both were
  // reset before the call, so results left from the folder cell cannot pass.
  EXPECT_EQ(count, 0);
  EXPECT_EQ(types, nullptr);
}

TEST_F(Box, UnsavedRowsShowItalicOnlyWhenAsked) {
  t_object *b = newBox("insptest");
  t_inspector *plain = inspect({b});
  // The extra text is joined to the box's JSON after its other keys, hence the leading comma.
  t_inspector *asking = inspect({b}, R"(, "showsaveable": 1)");
  const struct Case {
    t_inspector *x;
    const char *attr;
    // "epsilon" is asked of both inspectors, so the option is shown to decide the style. "alpha"
    // stays upright even in the inspector that asks.
    t_atom_long style;
  } cases[] = {{asking, "epsilon", 2}, {asking, "alpha", 0}, {plain, "epsilon", 0}};
  for (const Case &c : cases) {
    SCOPED_TRACE(c.attr);
    t_atom_long style = -1, second = 0;
    object_method(c.x, sym("name_textstyle"), sym("name"), row(c.x, c.attr), &style, &second);
    EXPECT_EQ(style, c.style);
  }
}

TEST_F(Box, EditorTypes) {
  // No inspector is made: the editor type is answered for the object's attribute itself, and the
  // cell tests above build on it. "vec" holds four numbers yet is edited as text.
  t_object *b = newBox("insptest");
  const struct Case {
    const char *attr, *type;
  } cases[] = {{"alpha", "number"}, {"delta", "onoff"}, {"beta", "flonum"},         {"gamma", "text"},
               {"vec", "text"},     {"mode", "enum"},   {"default_fontsize", "fontsize"}, {"zeta", "rgba"}};
  for (const Case &c : cases) {
    SCOPED_TRACE(c.attr);
    EXPECT_EQ(object_attr_geteditortype(b, sym(c.attr)), sym(c.type));
  }
}

TEST_F(Box, AColourRowGivesItsColourToTheCell) {
  t_object *b = newBox("insptest", "@zeta 0.25 0.5 0.75 1");
  t_inspector *x = inspect({b});
  t_atom a[16];
  t_atom_long count = 16;
  object_method(x, sym("getcellvalue"), sym("value"), row(x, "zeta"), &count, a);
  // The count comes back as the number of atoms written, at least the four colour parts. The
  // chosen values are exact in binary, so a trip through a smaller float type would not disturb
  // the comparison.
  ASSERT_GE(count, 4);
  EXPECT_DOUBLE_EQ(atom_getfloat(a), 0.25);
  EXPECT_DOUBLE_EQ(atom_getfloat(a + 2), 0.75);
}

TEST_F(Box, CluesOfRowsAndHeaders) {
  t_object *b = newBox("insptest");
  t_inspector *x = inspect({b});
  const char *title = nullptr, *text = nullptr;
  char ismsg = -1, user = -1;
  object_method(x, sym("cell_clue"), sym("name"), row(x, "alpha"), &title, &text, &ismsg, &user);
  ASSERT_NE(title, nullptr);
  ASSERT_NE(text, nullptr);
  EXPECT_STREQ(title, "Alpha");
  EXPECT_STREQ(text, "No reference description available");
  const char *digest = nullptr;
  // With no reference page for the class the look-up fails with -1, and the row's clue falls back
  // to the fixed sentence checked above.
  EXPECT_EQ(attreditor_cluefromobjref(row(x, "alpha"), &title, &text, &digest), -1);
  const struct {
    const char *column, *clue;
  } headers[] = {{"attrname", "attrnameheader"}, {"name", "nameheader"}, {"value", "valueheader"}};
  for (const auto &h : headers) {
    SCOPED_TRACE(h.column);
    const char *cls = nullptr, *id = nullptr;
    char isClue = 0;
    // A header answers a class and an id for the look-up of its clue rather than finished text,
    // and sets the flag to say so.
    object_method(x, sym("columnheaderclue"), jdataview_getnamedcolumn(dv(x), sym(h.column)), nullptr, &cls, &id, &isClue);
    ASSERT_NE(cls, nullptr);
    EXPECT_STREQ(cls, "inspector");
    EXPECT_STREQ(id, h.clue);
    EXPECT_EQ(isClue, 1);
  }
}

TEST_F(Box, FontTargetsAndWhatTheControllerIsTold) {
  t_object *a = newBox("insptest"), *b = newBox("insptest");
  t_inspector *x = inspect({a, b});
  fontView = newBox("insptest");
  // The controller's font view is set by hand, and the inspector must hand it on as the third
  // result.
  controller->fontview = fontView;
  t_atom_long count = 0;
  t_object **targets = nullptr;
  void *third = nullptr;
  object_method(x, sym("getfonttarget"), &count, &targets, &third);
  ASSERT_EQ(count, 2);
  EXPECT_EQ(targets[0], a);
  EXPECT_EQ(targets[1], b);
  EXPECT_EQ(third, fontView);
  // The array belongs to the caller. The boxes in it do not and stay alive for the checks below.
  sysmem_freeptr(targets);
  object_method(x, sym("fontmenu_row"), row(x, "alpha"));
  // The inspector turns the row into its attribute's name and passes that to its controller, where
  // the test records it.
  EXPECT_EQ(said("fontmenu_attrname"), std::vector<std::string>{"fontmenu_attrname alpha"});
  // With no row selected the index is -1, because 0 would be the first row.
  EXPECT_EQ((t_ptr_int)object_method(x, sym("getselected")), -1);
  EXPECT_EQ(jinspector_objectname(a, 1), sym("insptest"));
}

}  // namespace
}  // namespace zel::test::inspector
