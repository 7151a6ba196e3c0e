// See value_cells_testing.h.
#include "dataview/cellmenu.h"
#include "dataview/cellmenu_testing.h"
#include "tests/dataview/value_cells_testing.h"

#include <algorithm>
#include <cstring>
#include <set>

#include "dataview/jdataview_internal.h"
#include "tests/support/ui_support.h"
#include "zel/attribute.h"
#include "zel/host/method.h"
#include "zel/jbox.h"
#include "zel/jdataview.h"
#include "zel/object_attr.h"
#include "zel/object_register.h"
#include "zel/sysmem.h"

namespace zel::test::dataview {
namespace nb = zel::dataview::links;

namespace {

// Stands in for the world around a data view by building small classes at run time whose methods
// answer from plain C++ data and write down what they are told. ValueClient answers the view from
// a ValueRow and from its own settings and logs into the fixture's clog, while the well and the
// pop-up share one colourRecord. SetUp joins these to a view with one column; a test then sets
// answers, adds rows, calls shownWith and reads the logs. Each class is built once and kept in a
// function static, so the fixture may ask for it before every test.
ValueRow *asRow(void *r) { return static_cast<ValueRow *>(r); }
// The log may be null: TearDown takes it away before it frees the client, and a message that
// arrives after that is dropped.
void say(ValueClient *x, const std::string &line) {
  if (x->log) x->log->push_back(line);
}

// The names given here are the ones SetUp hands to the column, such as "value" and "rowcomp", so a
// rename has to be made in both places. The unary plus turns each lambda into a plain function
// pointer, which is why none of them captures anything.
t_class *valueClientClass() {
  static t_class *c = [] {
    t_class *k = class_new("dvvalueclient", nullptr, nullptr, sizeof(ValueClient), nullptr, 0);
    auto add = [&](auto f, const char *n) { class_addmethod(k, zel::asMethod(f), n, atomtype_cant, 0); };
    add(+[](ValueClient *, t_symbol *, void *row, char *buf, long size) {
      std::snprintf(buf, (size_t)size, "%s", asRow(row)->text.c_str());
    }, "getcelltext");
    // The count comes in preset; the client gives all it has (never more
    // than the tests' small values).
    add(+[](ValueClient *, t_symbol *, void *row, t_atom_long *count, t_atom *a) {
      const auto &v = asRow(row)->value;
      std::copy(v.begin(), v.end(), a);
      *count = (t_atom_long)v.size();
    }, "getcellvalue");
    add(+[](ValueClient *x, t_symbol *, void *, long n, t_atom *a) { say(x, "value " + atomsText(n, a)); }, "value");
    add(+[](ValueClient *x, t_symbol *, void *) { say(x, "begin"); }, "beginmsg");
    add(+[](ValueClient *x, t_symbol *, void *) { say(x, "end"); }, "endmsg");
    // A cell in menuColumn answers type 5 with flag 0x1 whatever type and flags say, so one view
    // can hold a menu column beside a column of another kind. With menuColumn null every column
    // gets type and flags. The last argument is left as it came.
    add(+[](ValueClient *x, t_symbol *col, void *, t_atom_long *type, t_atom_long *flags, t_symbol **) {
      const bool menuHere = x->menuColumn && col == x->menuColumn;
      *type = menuHere ? 5 : x->type;
      *flags = menuHere ? 0x1 : x->flags;
    }, "rowcomp");
    add(+[](ValueClient *x, t_symbol *, void *, t_atom_long *count, t_atom *items, char **flags, t_atom_long *ticked) {
      say(x, "getcellmenu " + std::to_string(*count));
      // The count comes in as the room in items and goes out as the number of items. With room for
      // 10 and a menu of 3, n is 3 and 3 is reported; with claimedCount 7 still only 3 atoms are
      // written but 7 are claimed, which lets a test send a count that does not match.
      const t_atom_long n = std::min<t_atom_long>(*count, (t_atom_long)x->menu->size());
      std::copy(x->menu->begin(), x->menu->begin() + n, items);
      *count = x->claimedCount > 0 ? x->claimedCount : n;
      // With no flags set the caller's pointer is left alone. Otherwise the array comes from
      // sysmem and the client keeps no pointer to it, so it belongs to the caller from here on.
      // Its length is that of enabled, not n.
      if (!x->enabled->empty()) {
        *flags = static_cast<char *>(sysmem_newptr((long)x->enabled->size()));
        std::copy(x->enabled->begin(), x->enabled->end(), *flags);
      }
      *ticked = x->ticked;
    }, "getcellmenu");
    add(+[](ValueClient *x, void *row) { say(x, "fontmenu_row " + asRow(row)->text); }, "fontmenu_row");
    // The title and text point into the row's own strings, so they hold only while the row lives
    // and its strings are unchanged. An empty help text is answered as null.
    add(+[](ValueClient *, t_symbol *, void *row, char **title, char **text, char *ismsg, char *user) {
      *title = asRow(row)->text.data();
      *text = asRow(row)->help.empty() ? nullptr : asRow(row)->help.data();
      *ismsg = 0;
      *user = 1;
    }, "cellclue");
    add(+[](ValueClient *x, t_jcolumn *c, void *, char **text, char **second, char *flag) {
      *flag = 0;
      *second = nullptr;
      // The text is written only when a caption has the column's name; otherwise it keeps what the
      // caller put there. The loop does not stop at a match, so the last of two captions for one
      // column wins.
      for (auto &p : *x->captions)
        if (c && c->name && p.first == c->name->s_name) *text = p.second.data();
    }, "headerclue");
    // The one font target is the client itself, handed over in an array from sysmem that the
    // client does not keep.
    add(+[](ValueClient *x, t_atom_long *count, t_object ***targets, void **third) {
      *count = 1;
      *targets = static_cast<t_object **>(sysmem_newptr(sizeof(t_object *)));
      (*targets)[0] = &x->ob;
      *third = nullptr;
    }, "getfonttarget");
    class_register(gensym("nobox"), k);
    return k;
  }();
  return c;
}

//==============================================================================
// The colour well: a hidden box with the attributes the cell sets.
struct TestWell {
  // This has to stay the first member, because one pointer is used as a TestWell, as a box and as
  // an object.
  t_jbox box;
  t_symbol *colorattrname, *preview, *captiontext, *dragrole;
  t_atom_long draggable, isfillattr, dynOn, fillGradient;
};

// The well and the pop-up write to the same list, so a test can check the order of events between
// the two.
void record(const std::string &line) { colourRecord().said.push_back(line); }

t_class *wellClass() {
  static t_class *c = [] {
    t_class *k = class_new(
        "colorwell", zel::asMethod(+[](t_symbol *s, long argc, t_atom *argv) -> void * {
          auto *x = static_cast<TestWell *>(object_alloc(class_findbyname(gensym("box"), s)));
          // When the box cannot be set up, the constructor gives back null before it touches the
          // record, so no "well made" line appears for it.
          if (jbox_new(&x->box.ob, boxflag_color, argc, argv) != KERR_NONE) {
            freeobject(&x->box.ob);
            return nullptr;
          }
          x->box.object = &x->box.ob;
          jbox_ready(&x->box.ob);
          colourRecord().well = &x->box.ob;
          record("well made");
          return x;
        }),
        zel::asMethod(+[](TestWell *x) {
          // The record is cleared only if it still names this well. If a second well was made
          // before the first is freed, the record names the second and must keep it.
          if (colourRecord().well == &x->box.ob) colourRecord().well = nullptr;
          record("well freed");
          jbox_free(&x->box.ob);
        }),
        sizeof(TestWell), nullptr, atomtype_gimme, 0);
    jbox_initclass(k, boxflag_color);
    // The type named for an attribute has to match the field at its offset: symbol for the
    // t_symbol pointers, long for the t_atom_long fields.
    auto sym = [&](const char *n, long off) { class_addattr(k, attr_offset_new(n, gensym("symbol"), 0, nullptr, nullptr, off)); };
    auto lng = [&](const char *n, long off) { class_addattr(k, attr_offset_new(n, gensym("long"), 0, nullptr, nullptr, off)); };
    sym("colorattrname", offsetof(TestWell, colorattrname));
    sym("preview", offsetof(TestWell, preview));
    sym("captiontext", offsetof(TestWell, captiontext));
    sym("dragrole", offsetof(TestWell, dragrole));
    lng("draggable", offsetof(TestWell, draggable));
    lng("isfillattr", offsetof(TestWell, isfillattr));
    lng("dynamiccolor_on", offsetof(TestWell, dynOn));
    lng("dynamiccolor_fillgradient", offsetof(TestWell, fillGradient));
    // The red part is written with six decimals, so red 1 with flag 0 gives "set fill 1.000000 0".
    // A null fill shows as -1.000000, which no real colour has.
    class_addmethod(k, zel::asMethod(+[](TestWell *, t_fillspec *fs, long flag) {
                      record("set fill " + std::to_string(fs ? fs->color.red : -1) + " " + std::to_string(flag));
                    }),
                    "set", atomtype_cant, 0);
    class_addmethod(k, zel::asMethod(+[](TestWell *, t_symbol *name, long on) {
                      record(std::string("enabledynamiccolor ") + (name ? name->s_name : "(null)") + " " +
                             std::to_string(on));
                    }),
                    "enabledynamiccolor", atomtype_cant, 0);
    // Writing the line uses up the atoms, as atomsText frees any dictionary among them.
    class_addmethod(k, zel::asMethod(+[](TestWell *, t_symbol *, long n, t_atom *a) {
                      record("dynamiccolor " + atomsText(n, a));
                    }),
                    "dynamiccolor", atomtype_gimme, 0);
    class_register(gensym("box"), k);
    return k;
  }();
  return c;
}

struct TestPopup {
  t_object ob;
};

t_class *popupClass() {
  static t_class *c = [] {
    t_class *k = class_new(
        "colorpopup", zel::asMethod(+[](t_object *well, long zero, long flags) -> void * {
          auto *x = static_cast<TestPopup *>(object_alloc(class_findbyname(gensym("nobox"), gensym("colorpopup"))));
          colourRecord().popup = &x->ob;
          colourRecord().popupFlags = flags;
          // The words " on well" appear only if the pop-up was opened on the well the record
          // names, so "popup made on well 0" checks the owner and the second argument in one line.
          record(std::string("popup made") + (well == colourRecord().well ? " on well" : "") + " " +
                 std::to_string(zero));
          return x;
        }),
        zel::asMethod(+[](TestPopup *x) {
          if (colourRecord().popup == &x->ob) colourRecord().popup = nullptr;
          record("popup freed");
        }),
        sizeof(TestPopup), nullptr, atomtype_cant, 0);
    class_addmethod(k, zel::asMethod(+[](TestPopup *, t_symbol *, long n, t_atom *a) {
                      record("show " + std::to_string(n));
                    }),
                    "show", atomtype_gimme, 0);
    class_addmethod(k, zel::asMethod(+[](TestPopup *) { record("update_dynamic"); }), "update_dynamic",
                    atomtype_cant, 0);
    class_register(gensym("nobox"), k);
    return k;
  }();
  return c;
}

//==============================================================================
struct Swatch {
  t_object ob;
  // The number of entries of color in use, tied to the "color" attribute by its offset; newSwatch
  // sets it to 4.
  t_atom_long count;
  double color[4];
  t_atom_long mode, on;
  t_symbol *name;
  t_symbol *dragrole;
};

t_class *swatchClass(bool withColour) {
  static t_class *with = nullptr, *without = nullptr;
  // The reference stands for one of the two statics, so the assignment below fills the right
  // cache. Both classes share the Swatch layout, but the one without colour has "dragrole" as its
  // only attribute and so looks like an object that has no colour to give.
  t_class *&c = withColour ? with : without;
  if (c) return c;
  c = class_new(withColour ? "dvswatch" : "dvnoswatch", nullptr, nullptr, sizeof(Swatch), nullptr, 0);
  class_addattr(c, attr_offset_new("dragrole", gensym("symbol"), 0, nullptr, nullptr, offsetof(Swatch, dragrole)));
  if (withColour) {
    class_addattr(c, attr_offset_array_new("color", gensym("float64"), 4, 0, nullptr, nullptr, offsetof(Swatch, count),
                                           offsetof(Swatch, color)));
    class_addattr(c, attr_offset_new("dynamic_mode", gensym("long"), 0, nullptr, nullptr, offsetof(Swatch, mode)));
    class_addattr(c, attr_offset_new("dynamic_on", gensym("long"), 0, nullptr, nullptr, offsetof(Swatch, on)));
    class_addattr(c, attr_offset_new("dynamic_name", gensym("symbol"), 0, nullptr, nullptr, offsetof(Swatch, name)));
  }
  class_register(gensym("nobox"), c);
  return c;
}


// Borrowed from the test, not owned. The functions below read it at each call, so a change to the
// lists shows at once; with null they give empty lists and forget added fonts.
FontLists *g_lists = nullptr;
const nb::FontListsStandIn kFonts{
    [](bool fixed) { return g_lists ? (fixed ? g_lists->fixedRecent : g_lists->recent) : std::vector<t_symbol *>{}; },
    [] { return g_lists ? g_lists->favorites : std::vector<t_symbol *>{}; },
    [](t_symbol *f) {
      if (g_lists) g_lists->added.push_back(f->s_name);
    },
};

}  // namespace

// Joins the atoms with single spaces, so the float 0.5 and the symbol ms give "0.5 ms". It frees
// each dictionary it meets, although the array is const, so atoms that hold one may be written out
// only once.
std::string atomsText(long n, const t_atom *a) {
  std::string out;
  for (long i = 0; i < n; ++i) {
    if (i) out += " ";
    if (atom_gettype(&a[i]) == atomtype_obj) {
      auto *o = static_cast<t_object *>(atom_getobj(&a[i]));
      if (o && object_classname(o) == gensym("dictionary")) {
        t_fillspec fs{};
        fillspec_fromdictionary(reinterpret_cast<t_dictionary *>(o), &fs);
        char buf[64];
        std::snprintf(buf, sizeof buf, "fill(%g %g %g %g)", fs.color.red, fs.color.green, fs.color.blue, fs.color.alpha);
        out += buf;
        object_free(o);
      } else {
        out += "object";
      }
    } else if (atom_gettype(&a[i]) == atomtype_float) {
      char buf[32];
      std::snprintf(buf, sizeof buf, "%g", atom_getfloat(&a[i]));
      out += buf;
    } else {
      out += atom_string(&a[i]);
    }
  }
  return out;
}

// One record for the whole process. SetUp assigns a fresh value to it, which leaves earlier
// references valid but forgets the pointers and lines of the last test.
ColourWellRecord &colourRecord() {
  static ColourWellRecord r;
  return r;
}

void registerColourTestClasses() {
  wellClass();
  popupClass();
}

void wellNotify(t_object *well, const char *message, void *data) { object_notify(well, gensym(message), data); }

juce::String dragOf(const std::vector<t_object *> &objects) {
  _jdrag *d = jdrag_new();
  for (t_object *o : objects) jdrag_addsource(d, o, 0);
  return juce::String::fromUTF8(jdrag_tostring(d));
}

t_object *newSwatch(double r, double g, double b, double a, t_symbol *themeName, long on, t_symbol *role) {
  auto *s = static_cast<Swatch *>(object_alloc(swatchClass(true)));
  s->dragrole = role ? role : gensym("color");
  s->count = 4;
  s->color[0] = r, s->color[1] = g, s->color[2] = b, s->color[3] = a;
  // A theme name switches dynamic_mode to 1 and its absence to 0, while on is stored as given. So
  // newSwatch(1, 0, 0, 1) is plain red with mode 0, no name and the role "color".
  s->mode = themeName ? 1 : 0;
  s->name = themeName;
  s->on = on;
  return &s->ob;
}

t_object *newNoColourObject() {
  auto *s = static_cast<Swatch *>(object_alloc(swatchClass(false)));
  s->dragrole = gensym("color");
  return &s->ob;
}

void bindFontLists(FontLists *lists) {
  g_lists = lists;
  nb::setFontListsStandIn(lists ? &kFonts : nullptr);
}

//==============================================================================
void ValueCells::SetUp() {
  DataViewTest::SetUp();
  registerColourTestClasses();
  colourRecord() = ColourWellRecord();
  // object_alloc gives raw object memory and runs no C++ constructors, so ValueClient holds
  // pointers to the fixture's vectors instead of vectors of its own.
  vc = static_cast<ValueClient *>(object_alloc(valueClientClass()));
  vc->log = &clog;
  vc->menu = &menu;
  vc->enabled = &enabled;
  vc->captions = &captions;
  // No menu index is -1, so no item is named as ticked until a test sets one.
  vc->ticked = -1;
  v = newView();
  jdataview_setclient(v, &vc->ob);
  col = jdataview_addcolumn(v, gensym("cell"), nullptr);
  jcolumn_setwidth(col, 300);
  jcolumn_setvaluemsg(col, gensym("value"), gensym("beginmsg"), gensym("endmsg"));
  jcolumn_setrowcomponentmsg(col, gensym("rowcomp"));
}

void ValueCells::TearDown() {
  // The hook and the font lists go first, as they may refer to things that end with the test.
  zel::dataview::setCellMenuHook(nullptr);
  bindFontLists(nullptr);
  // The result is dropped on purpose: the call is made for its effect on the shared drag object,
  // to which dragOf may have added objects of this test.
  jdrag_new();
  DataViewTest::TearDown();
  // The client outlives the base TearDown, so messages sent during it still find a receiver. Only
  // then is the log cut off and the client freed.
  vc->log = nullptr;
  freeobject(&vc->ob);
}

ValueRow *ValueCells::addRow(const std::string &text) {
  // The view knows a row by its address. Each row has its own allocation, so the address stays the
  // same when the vector grows, which it would not in a plain vector of rows.
  valueRows.push_back(std::make_unique<ValueRow>());
  valueRows.back()->text = text;
  jdataview_addrow(v, valueRows.back().get());
  return valueRows.back().get();
}

DataViewComponent *ValueCells::shownWith(long type, long flags, int width) {
  // The answers are set before the component is shown and its table updated, so the cells are
  // built with the asked type and flags.
  vc->type = type;
  vc->flags = flags;
  jcolumn_setwidth(col, width);
  DataViewComponent *c = component(v);
  // The component is 40 wider than the column: a width of 300 gives 340.
  ui::showOnDesktop(*c, {40, 60, width + 40, 200});
  c->getTable()->updateContent();
  ui::pump(30);
  return c;
}

t_jdv_section *ValueCells::section() {
  return static_cast<t_jdv_section *>(linklist_getindex(view(v)->sections, 0));
}

// Keeps the order of the log. A line that starts with two of the prefixes is listed twice, so
// prefixes in one call should not begin alike.
std::vector<std::string> ValueCells::said(std::initializer_list<const char *> prefixes) const {
  std::vector<std::string> out;
  for (const auto &l : clog)
    for (const char *p : prefixes)
      if (l.rfind(p, 0) == 0) out.push_back(l);
  return out;
}

// Replaces the row's atoms. Whole numbers are stored as floats too, so 1 arrives at the view as
// the float 1.0.
void ValueCells::setAtoms(ValueRow *r, std::initializer_list<double> numbers) {
  r->value.clear();
  for (double d : numbers) {
    t_atom a;
    atom_setfloat(&a, d);
    r->value.push_back(a);
  }
}

}  // namespace zel::test::dataview
