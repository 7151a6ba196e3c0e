// The exported accessors as a plug-in reaches them: the bundle
// "zeltestaccess", built against the public headers only, calls each of them
// by name on a patcher with a box, a cord and a view, sets known values and
// writes what the getters gave into a dictionary. A misnamed accessor keeps
// the bundle from binding; a mis-declared one answers a value that differs
// from what the host itself finds in the objects.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/patcher/cord_testing.h"
#include "zel/dictionary.h"
#include "zel/external.h"
#include "zel/path.h"
#include "zel/patcherview.h"
#include "zel/textfield.h"

namespace {

using zel::test::CordTest;

// A stand-in view with every attribute the view accessors name and the two
// coordinate methods (screen = canvas + (100, 200)).
struct AccessView {
  // Must stay the first member: the view is handed around as a t_object pointer, which has to be
  // the address of the whole struct.
  t_object ob;
  // The class reads these fields by offset under the attribute type "long", so their C type has to
  // match it. The same holds for the float64 and object fields below.
  t_atom_long locked, presentation, visible;
  double zoomfactor;
  double rect[4];
  // Borrowed pointers; the class has no free method and releases none of them.
  t_object *patcher, *nextview, *topview;
};

// The class is made and registered on the first call, and later calls return the same one.
// SetUpTestSuite calls it before the bundle is loaded, and build() makes its view from it.
t_class *accessViewClass() {
  static t_class *c = [] {
    t_class *k = class_new("testaccessview", nullptr, nullptr, sizeof(AccessView), nullptr, 0);
    // One empty method serves all three notifications, so a patcher can report changes to this
    // view without any effect on it.
    auto quiet = zel::asMethod(+[](AccessView *, t_symbol *, t_object *) {});
    for (const char *m : {"patchernotify", "boxnotify", "linenotify"}) class_addmethod(k, quiet, m, atomtype_cant, 0);
    // The view answers itself as its root view.
    class_addmethod(k, zel::asMethod(+[](AccessView *x) -> void * { return x; }), "rootpatcherview", atomtype_cant,
                    0);
    class_addmethod(k, zel::asMethod(+[](AccessView *x, double *r) {
                      for (int i = 0; i < 4; ++i) r[i] = x->rect[i];
                    }),
                    "getsaverect", atomtype_cant, 0);
    // The coordinates are cut to whole numbers before the offset is added. Canvas (10, 20) gives
    // screen (110, 220), which is what the view test expects.
    class_addmethod(k, zel::asMethod(+[](AccessView *, double x, double y, t_atom_long *sx, t_atom_long *sy) {
                      *sx = (t_atom_long)x + 100;
                      *sy = (t_atom_long)y + 200;
                    }),
                    "canvastoscreen", atomtype_cant, 0);
    // The inverse of the method above: screen (30, 40) gives canvas (-70, -160).
    class_addmethod(k, zel::asMethod(+[](AccessView *, t_atom_long x, t_atom_long y, double *cx, double *cy) {
                      *cx = (double)x - 100;
                      *cy = (double)y - 200;
                    }),
                    "screentocanvas", atomtype_cant, 0);
    // The two null accessors leave reading and writing to the plain field at that offset. This is
    // why the tests can check a setter by looking straight into view_.
    for (auto [name, off] : {std::pair{"locked", offsetof(AccessView, locked)},
                             {"presentation", offsetof(AccessView, presentation)},
                             {"visible", offsetof(AccessView, visible)}})
      class_addattr(k, attr_offset_new(name, gensym("long"), 0, nullptr, nullptr, off));
    class_addattr(k, attr_offset_new("zoomfactor", gensym("float64"), 0, nullptr, nullptr,
                                     offsetof(AccessView, zoomfactor)));
    // The 0 before the field's offset stands for the absence of a count field: the rectangle has
    // four values at all times.
    class_addattr(k, attr_offset_array_new("rect", gensym("float64"), 4, 0, nullptr, nullptr, 0,
                                           offsetof(AccessView, rect)));
    for (auto [name, off] : {std::pair{"patcher", offsetof(AccessView, patcher)},
                             {"nextview", offsetof(AccessView, nextview)},
                             {"topview", offsetof(AccessView, topview)}})
      class_addattr(k, attr_offset_new(name, gensym("object"), 0, nullptr, nullptr, off));
    // The plug-in's own class is looked up under the same name space, "nobox".
    class_register(gensym("nobox"), k);
    return k;
  }();
  return c;
}

// One answer the plug-in wrote: numbers (an error code first for the
// filled forms), or a symbol.
struct Answer {
  // Kept in the order of the atoms, so for a filled form index 0 is the code and the values start
  // at index 1.
  std::vector<double> numbers;
  std::string text;
  // Tells a key that was never written from one written with an empty value.
  bool found = false;
};

// A test calls build() to make the objects and then run() to let the plug-in work on them once.
// Everything after that compares two views of the same state: the answers the plug-in wrote, and
// what the host reads from the objects. Some answers were taken in the middle of the run, so they
// may rightly differ from the final state.
class AccessPlugin : public CordTest {
 protected:
  static void SetUpTestSuite() {
    accessViewClass();
    // The class stays registered once the bundle is loaded, so a repeated suite set-up in the same
    // process must not load it again.
    if (class_findbyname(gensym("nobox"), gensym("zeltestaccess"))) return;
    short path = 0;
    char name[MAX_FILENAME_CHARS];
    const std::string bundle = std::string(ZEL_TEST_BUNDLES) + "/zeltestaccess.zlo";
    // Splits the full name into a path number and a file name, the two parts external_bundleload
    // asks for.
    ASSERT_EQ(path_frompathname(bundle.c_str(), &path, name), 0);
    ASSERT_EQ(external_bundleload(name, "zeltestaccess", path), 0);
  }
  // Either pointer is null if the test stopped before run() had made it. The views go last: the
  // patcher was linked to them, so they have to stay valid while the base class takes it down.
  void TearDown() override {
    if (answers_) freeobject(reinterpret_cast<t_object *>(answers_));
    if (plugin_) freeobject(plugin_);
    CordTest::TearDown();
    for (t_object *v : accessViews_) freeobject(v);
  }

  // A patcher with two boxes joined by one cord, and one view.
  void build() {
    // The cord goes from outlet 1 of obj-1 to inlet 1 of obj-2. With neither number 0, an accessor
    // that merely answers zero cannot pass the cord test.
    p_ = make(docWith(join({obj("obj-1", "cordtest_recv a 1 2", 10, 10), obj("obj-2", "cordtest_recv b 2 1", 10, 100)}),
                      line("obj-1", 1, "obj-2", 1)));
    ASSERT_NE(p_, nullptr);
    view_ = static_cast<AccessView *>(object_alloc(accessViewClass()));
    view_->zoomfactor = 1;
    view_->patcher = p_;
    // The view is its own top view. nextview is left unset, and the view test expects null for it.
    view_->topview = &view_->ob;
    // Recorded before it is linked, so that TearDown frees it even when an assertion below ends
    // this method early.
    accessViews_.push_back(&view_->ob);
    jpatcher_linkview(p_, &view_->ob);
    // Index 0 is obj-1, the first box of the document. The box, the cord and the text field belong
    // to the patcher and are not freed by the fixture.
    box_ = static_cast<t_object *>(linklist_getindex(rec(p_)->boxes, 0));
    cord_ = static_cast<t_object *>(linklist_getindex(rec(p_)->lines, 0));
    ASSERT_NE(box_, nullptr);
    ASSERT_NE(cord_, nullptr);
    field_ = zel::patcher::asBox(box_)->textfield;
    ASSERT_NE(field_, nullptr);
  }
  // Runs the plug-in over the patcher.
  void run() {
    plugin_ = static_cast<t_object *>(object_new(gensym("nobox"), gensym("zeltestaccess")));
    ASSERT_NE(plugin_, nullptr);
    answers_ = dictionary_new();
    // The method answers null on success; anything else means that the plug-in did not get the
    // objects it needs, and its answers would be worthless.
    ASSERT_EQ(object_method(plugin_, gensym("run"), p_, answers_), nullptr) << "the plug-in found its objects";
  }
  // A missing key returns an Answer with found still false, and the caller decides whether that is
  // an error. Symbols go to text and all other atoms to numbers, where integers become doubles
  // too.
  Answer answer(const std::string &key) const {
    Answer a;
    long n = 0;
    t_atom *av = nullptr;
    if (dictionary_getatoms(answers_, gensym(key.c_str()), &n, &av) != KERR_NONE) return a;
    a.found = true;
    for (long i = 0; i < n; ++i) {
      if (av[i].a_type == atomtype_sym)
        a.text = atom_getsym(av + i)->s_name;
      else
        a.numbers.push_back(atom_getfloat(av + i));
    }
    return a;
  }
  // Expects exactly one number under the key. A missing one is reported but does not end the test:
  // the unlikely value -12345 is returned, so the comparison at the call fails as well and the
  // remaining checks still run.
  double number(const std::string &key) const {
    Answer a = answer(key);
    EXPECT_TRUE(a.found && a.numbers.size() == 1) << key;
    return a.numbers.empty() ? -12345 : a.numbers[0];
  }
  // The plug-in writes an object as its address in an integer atom, and number() carries it as a
  // double. A double holds whole numbers exactly up to 2^53, so a 48-bit address comes back
  // unchanged.
  t_object *object(const std::string &key) const {
    return reinterpret_cast<t_object *>((t_ptr_int)(t_atom_long)number(key));
  }
  // A key that was written without a symbol gives an empty string and passes the check here; a key
  // never written fails it.
  std::string text(const std::string &key) const {
    Answer a = answer(key);
    EXPECT_TRUE(a.found) << key;
    return a.text;
  }
  // What a filled form gave: its code, then the values.
  std::vector<double> filled(const std::string &key) const {
    Answer a = answer(key);
    EXPECT_TRUE(a.found) << key;
    return a.numbers;
  }
  // Puts the code in front, as the plug-in does: withCode({12, 14}) is {0, 12, 14}. The vector is
  // taken by value, so the caller's own stays as it was.
  static std::vector<double> withCode(std::vector<double> values, double code = 0) {
    values.insert(values.begin(), code);
    return values;
  }
  // A setter answered success.
  void setOk(const std::string &name) const { EXPECT_EQ(number("set:" + name), 0) << name; }

  // Borrowed from the patcher that build() makes; they are valid until the base class tears it
  // down.
  t_object *p_ = nullptr, *box_ = nullptr, *cord_ = nullptr, *field_ = nullptr;
  AccessView *view_ = nullptr;
  // Owned by the fixture, like answers_, and freed in TearDown.
  t_object *plugin_ = nullptr;
  t_dictionary *answers_ = nullptr;
  std::vector<t_object *> accessViews_;
};

TEST_F(AccessPlugin, BoxAccessorsReadAndWriteTheBoxTheHostSees) {
  build();
  run();
  // jbox_set_outline is missing from this list on purpose: its code is compared with the host's
  // own further down.
  for (const char *s : {"jbox_set_color", "jbox_set_background", "jbox_set_ignoreclick",
                        "jbox_set_mousedragdelta", "jbox_set_fontsize", "jbox_set_fontname",
                        "jbox_set_patching_rect", "jbox_set_presentation_rect", "jbox_set_patching_position",
                        "jbox_set_patching_size", "jbox_set_presentation_position", "jbox_set_presentation_size",
                        "jbox_set_rect", "jbox_set_rect_for_view", "jbox_set_rect_for_sym", "jbox_set_position",
                        "jbox_set_size", "jbox_set_hidden"})
    setOk(s);
  // Set by the plug-in, read back by the host.
  EXPECT_EQ(object_attr_getsym(box_, gensym("varname")), gensym("accessed"));
  EXPECT_EQ(text("jbox_get_varname"), "accessed");
  // The values are exact in binary, so they can be compared without a tolerance.
  EXPECT_EQ(doubles(box_, "color", 4), (std::vector<double>{0.25, 0.5, 0.75, 1}));
  EXPECT_EQ(filled("jbox_get_color"), withCode({0.25, 0.5, 0.75, 1}));
  struct Flag {
    const char *key, *attr;
  } flags[] = {{"jbox_get_background", "background"}, {"jbox_get_ignoreclick", "ignoreclick"},
               {"jbox_get_hidden", "hidden"},
               {"jbox_get_mousedragdelta", "mousedragdelta"}};
  for (const Flag &f : flags) {
    SCOPED_TRACE(f.key);
    // The host's view of the attribute comes first, so a failure tells a setter that missed its
    // target from a getter that reads the wrong place.
    EXPECT_EQ(object_attr_getlong(box_, gensym(f.attr)), 1);
    EXPECT_EQ(number(f.key), 1);
  }
  // An object box has no outline to set.
  EXPECT_EQ(number("set:jbox_set_outline"), object_attr_setchar(box_, gensym("outline"), 1));
  // Neither the code nor the value is written down here. The plug-in and the host do the same
  // thing, and they have to agree on the result.
  EXPECT_EQ(number("jbox_get_outline"), object_attr_getchar(box_, gensym("outline")));
  EXPECT_EQ(object_attr_getfloat(box_, gensym("fontsize")), 17);
  EXPECT_EQ(number("jbox_get_fontsize"), 17);
  EXPECT_EQ(object_attr_getsym(box_, gensym("fontname")), gensym("Courier"));
  EXPECT_EQ(text("jbox_get_fontname"), "Courier");
  EXPECT_EQ(text("jbox_get_hint"), "a hint");
  EXPECT_EQ(text("jbox_get_hintstring"), "a hint");
  EXPECT_EQ(object_attr_getsym(box_, gensym("hint")), gensym("a hint"));
  EXPECT_EQ(text("jbox_get_annotation"), "a note");
  EXPECT_EQ(object_attr_getsym(box_, gensym("annotation")), gensym("a note"));

  // Rectangles: the plain forms move both, the view's form the patching
  // one (the view is not in presentation), the named form the one named.
  const std::vector<double> patching = rect(box_, "patching_rect");
  const std::vector<double> presentation = rect(box_, "presentation_rect");
  // The corner is pinned to the last position set. The size is not: below it is compared between
  // host and plug-in, whatever the box made of it.
  EXPECT_EQ(patching[0], 42);
  EXPECT_EQ(patching[1], 52);
  EXPECT_EQ(presentation[0], 42);
  EXPECT_EQ(presentation[1], 52);
  EXPECT_EQ(filled("jbox_get_patching_rect"), withCode(patching));
  // Compared with the patching rectangle, while the named form two lines on is compared with the
  // presentation one.
  EXPECT_EQ(filled("jbox_get_rect_for_view"), withCode(patching));
  EXPECT_EQ(filled("jbox_get_presentation_rect"), withCode(presentation));
  EXPECT_EQ(filled("jbox_get_rect_for_sym"), withCode(presentation));
  EXPECT_EQ(filled("jbox_get_patching_position"), withCode({patching[0], patching[1]}));
  EXPECT_EQ(filled("jbox_get_patching_size"), withCode({patching[2], patching[3]}));
  EXPECT_EQ(filled("jbox_get_presentation_position"), withCode({presentation[0], presentation[1]}));
  EXPECT_EQ(filled("jbox_get_presentation_size"), withCode({presentation[2], presentation[3]}));

  // What the box is and where it sits.
  EXPECT_EQ(text("jbox_get_id"), zel::patcher::asBox(box_)->id->s_name);
  // The box sits in a top-level patcher, so its path is its id with nothing in front.
  EXPECT_EQ(text("jbox_get_boxpath"), zel::patcher::asBox(box_)->id->s_name);
  EXPECT_EQ(text("jbox_get_zelclass"), "cordtest_recv");
  EXPECT_EQ(object("jbox_get_patcher"), p_);
  EXPECT_EQ(object("jbox_get_object"), zel::patcher::asBox(box_)->object);
  EXPECT_NE(object("jbox_get_object"), nullptr);
  EXPECT_EQ(object("jbox_get_textfield"), field_);
  // Neighbours follow the patcher's box list: obj-2 comes after obj-1, and nothing comes before
  // it.
  EXPECT_EQ(object("jbox_get_nextobject"), linklist_getindex(rec(p_)->boxes, 1));
  EXPECT_EQ(object("jbox_get_prevobject"), nullptr);
  EXPECT_EQ(number("jbox_get_bogus"), 0);
  EXPECT_EQ(object("jbox_get_saveddictionary"), nullptr) << "only a placeholder keeps one";
  EXPECT_EQ(number("jbox_get_drawfirstin"), zel::patcher::asBox(box_)->drawfirstin);
  EXPECT_EQ(number("jbox_get_presentation"), object_attr_getlong(box_, gensym("presentation")));
  // For these flags the test asks just that an answer was written, not which one.
  for (const char *flag : {"canhilite", "growy", "growboth", "nogrow", "drawinlast"}) {
    SCOPED_TRACE(flag);
    const std::string key = std::string("jbox_get_") + flag;
    EXPECT_TRUE(answer(key).found);
  }
  // These are compared with the same function called from the host, which catches a declaration
  // that does not match the real one.
  EXPECT_EQ(number("jbox_get_font_slant"), jbox_get_font_slant(box_));
  EXPECT_EQ(number("jbox_get_font_weight"), jbox_get_font_weight(box_));
  EXPECT_EQ(number("jbox_get_understanding"), jbox_get_understanding(box_, gensym("bang")));
  EXPECT_EQ(number("jbox_get_hinttrack"), 0);
  // The retired accessor answers 0 and also posts a message. The whole console is searched, since
  // other lines may stand before or after it.
  bool posted = false;
  for (const auto &line : console_.lines()) posted = posted || line.text == "jbox_get_hintrack: no longer supported";
  EXPECT_TRUE(posted);
}

TEST_F(AccessPlugin, TextFieldAccessorsGoThroughTheFieldsAttributes) {
  build();
  run();
  struct Flag {
    const char *attr;
    long value;
  } flags[] = {{"editonclick", 1}, {"selectallonedit", 1}, {"noactivate", 1}, {"readonly", 1},
               {"wordwrap", 0},    {"useellipsis", 1},     {"autoscroll", 1}, {"wantsreturn", 1},
               {"wantstab", 1},    {"underline", 1},       {"justification", 2}, {"autofixwidth", 1}};
  for (const Flag &f : flags) {
    SCOPED_TRACE(f.attr);
    // The attribute's name completes the names of both accessors: "editonclick" gives
    // textfield_set_editonclick and textfield_get_editonclick.
    setOk(std::string("textfield_set_") + f.attr);
    EXPECT_EQ(object_attr_getlong(field_, gensym(f.attr)), f.value);
    EXPECT_EQ(number(std::string("textfield_get_") + f.attr), f.value);
  }
  EXPECT_EQ(object_attr_getsym(field_, gensym("emptytext")), gensym("type here"));
  EXPECT_EQ(text("textfield_get_emptytext"), "type here");
  EXPECT_EQ(object("textfield_get_owner"), box_);
  // 0.1, 0.2 and 0.3 have no exact binary form. They compare equal as long as they stay doubles
  // all the way; a step through float would change them.
  EXPECT_EQ(doubles(field_, "textcolor", 4), (std::vector<double>{0.1, 0.2, 0.3, 1}));
  EXPECT_EQ(filled("textfield_get_textcolor"), withCode({0.1, 0.2, 0.3, 1}));
  // The field of an object box keeps no background colour of its own.
  t_jrgba bg{};
  // The host makes the same call on the same field, and the two codes must match. For the getter
  // too, the code at index 0 is compared and the colour is left alone.
  EXPECT_EQ(number("set:textfield_set_bgcolor"), textfield_set_bgcolor(field_, &bg));
  EXPECT_EQ(filled("textfield_get_bgcolor")[0], textfield_get_bgcolor(field_, &bg));
  EXPECT_EQ(doubles(field_, "textmargins", 4), (std::vector<double>{1, 2, 3, 4}));
  EXPECT_EQ(filled("textfield_get_textmargins"), withCode({1, 2, 3, 4}));
}

TEST_F(AccessPlugin, CordAccessorsReadAndWriteTheCordTheHostSees) {
  build();
  run();
  for (const char *s : {"jpatchline_set_color", "jpatchline_set_hidden", "jpatchline_set_straightstart",
                        "jpatchline_set_straightend", "jpatchline_set_straightthresh", "jpatchline_set_disabled",
                        "jpatchline_unplug", "jpatchline_plugin", "jpatchline_patchlineupdate",
                        "jpatchline_insertsegment", "jpatchline_setmidpoint", "jpatchline_dosetmidpoint",
                        "jpatchline_offsetmidpoints", "jpatchline_removesegment", "jpatchline_dostraighten",
                        "jpatchline_lineup", "jpatchline_appendtodictionary"})
    setOk(s);
  // The ends are found by id through the host, so a cord with its two boxes swapped would be
  // noticed.
  EXPECT_EQ(object("jpatchline_get_box1"), B(p_, "obj-1"));
  EXPECT_EQ(object("jpatchline_get_box2"), B(p_, "obj-2"));
  EXPECT_EQ(number("jpatchline_get_outletnum"), 1);
  EXPECT_EQ(number("jpatchline_get_inletnum"), 1);
  EXPECT_EQ(object("jpatchline_get_nextline"), nullptr);
  EXPECT_EQ(object("jpatchline_get_wiretap"), nullptr);
  EXPECT_EQ(number("jpatchline_get_pending"), 0);
  EXPECT_EQ(number("jpatchline_get_disabled"), 1) << "read while it was off";
  // The plug-in switched the cord off, read the 1 above, and left it enabled at the end.
  EXPECT_EQ(object_attr_getlong(cord_, gensym("disabled")), 0);
  EXPECT_EQ(number("jpatchline_get_nummidpoints"), 2) << "two set, one inserted, one removed";
  struct Flag {
    const char *key, *attr;
  } flags[] = {{"jpatchline_get_hidden", "hidden"},
               {"jpatchline_get_straightstart", "straightstart"},
               {"jpatchline_get_straightend", "straightend"}};
  for (const Flag &f : flags) {
    SCOPED_TRACE(f.key);
    // The host reads the cord's attribute and the plug-in's getter gave its own answer; both must
    // show the 1 that was set.
    EXPECT_EQ(object_attr_getlong(cord_, gensym(f.attr)), 1);
    EXPECT_EQ(number(f.key), 1);
  }
  EXPECT_EQ(object_attr_getfloat(cord_, gensym("straightthresh")), 7.5);
  EXPECT_EQ(number("jpatchline_get_straightthresh"), 7.5);
  // Two accessors answer the colour, with and without the underscore, and both must give the one
  // that was set. The end points below come in the same two spellings.
  EXPECT_EQ(filled("jpatchline_get_color"), withCode({0, 1, 0, 1}));
  EXPECT_EQ(filled("jpatchline_getcolor"), withCode({0, 1, 0, 1}));
  EXPECT_EQ(number("jpatchline_defaultattr"), 0) << "its own colour, not the patcher's";
  EXPECT_EQ(number("jpatchline_setdefaultattr"), 1) << "following the patcher again";
  // End points as the host computes them from the boxes.
  double x = 0, y = 0;
  // No coordinates are written down: they depend on the size of the boxes, so the host's result is
  // the measure for both spellings.
  ASSERT_EQ(jpatchline_get_startpoint(cord_, &x, &y), KERR_NONE);
  EXPECT_EQ(filled("jpatchline_get_startpoint"), withCode({x, y}));
  EXPECT_EQ(filled("jpatchline_getstartpoint"), withCode({x, y}));
  ASSERT_EQ(jpatchline_get_endpoint(cord_, &x, &y), KERR_NONE);
  EXPECT_EQ(filled("jpatchline_get_endpoint"), withCode({x, y}));
  EXPECT_EQ(filled("jpatchline_getendpoint"), withCode({x, y}));
  EXPECT_EQ(text("jpatchline_gettype"), "int") << "the outlet's type";
  // The outlet's type is "int", so the cord counts neither as a signal nor as a multichannel one.
  EXPECT_EQ(number("jpatchline_istype"), 0);
  EXPECT_EQ(number("jpatchline_issignaltype"), 0);
  EXPECT_EQ(number("jpatchline_ismultichannelsignal"), 0);
  EXPECT_EQ(number("jpatchline_lineintersectsrect"), 1);
  EXPECT_EQ(filled("jpatchline_curveto"), withCode({40, 50})) << "the curve ends at its end point";
  EXPECT_NE(object("jpatchline_getformatting"), nullptr);
  EXPECT_GT(number("jpatchline_appendtodictionary"), 0) << "the saved entry was written";
  // The cord still joins the two boxes at run time.
  zel::test::arrivals().clear();
  // The cord was unplugged and plugged in again during the run. The 5 sent from outlet 1 of obj-1
  // has to arrive at inlet 1 of b, written "b:1 5", which shows that the connection works and not
  // just the saved fields.
  outlet_int(outlet_nth(jbox_get_object(B(p_, "obj-1")), 1), 5);
  EXPECT_EQ(zel::test::arrivals(), (std::vector<std::string>{"b:1 5"}));
}

TEST_F(AccessPlugin, ViewAccessorsReadAndWriteTheViewsAttributes) {
  build();
  run();
  for (const char *s : {"patcherview_set_zoomfactor", "patcherview_set_rect", "patcherview_set_locked",
                        "patcherview_set_presentation", "patcherview_set_visible"})
    setOk(s);
  // Read straight from the struct, so the setter is checked without help from any getter.
  EXPECT_EQ(view_->zoomfactor, 1.5);
  EXPECT_EQ(number("patcherview_get_zoomfactor"), 1.5);
  EXPECT_EQ(filled("patcherview_get_rect"), withCode({5, 6, 300, 200}));
  EXPECT_EQ(number("patcherview_get_locked"), 1);
  // The view was locked when the plug-in read the 1 above and has been unlocked since;
  // presentation goes the same way. visible is left on, so its field still holds 1.
  EXPECT_EQ(view_->locked, 0);
  EXPECT_EQ(number("patcherview_get_presentation"), 1);
  EXPECT_EQ(view_->presentation, 0);
  EXPECT_EQ(view_->visible, 1);
  EXPECT_EQ(number("patcherview_get_visible"), 1);
  // The pointers are the ones build() stored in the view, with nextview as the end of the chain.
  EXPECT_EQ(object("patcherview_get_patcher"), p_);
  EXPECT_EQ(object("patcherview_get_topview"), &view_->ob);
  EXPECT_EQ(object("patcherview_get_nextview"), nullptr);
  EXPECT_EQ(object("patcherview_get_jgraphics"), nullptr) << "only a real view holds a context";
  EXPECT_EQ(filled("patcherview_canvas_to_screen"), withCode({110, 220}));
  EXPECT_EQ(filled("patcherview_screen_to_canvas"), withCode({-70, -160}));
}

TEST_F(AccessPlugin, PatcherAccessorsReadAndWriteThePatcherTheHostSees) {
  build();
  run();
  for (const char *s : {"jpatcher_set_title", "jpatcher_set_gridsize", "jpatcher_set_rect",
                        "jpatcher_set_defrect", "jpatcher_set_bgcolor", "jpatcher_set_locked",
                        "jpatcher_set_presentation"})
    setOk(s);
  EXPECT_EQ(object_attr_getsym(p_, gensym("title")), gensym("Accessed"));
  EXPECT_EQ(text("jpatcher_get_title"), "Accessed");
  // A patcher without a file cannot be marked as changed.
  EXPECT_EQ(number("set:jpatcher_set_dirty"), object_attr_setchar(p_, gensym("dirty"), 1));
  EXPECT_EQ(number("jpatcher_get_dirty"), object_attr_getchar(p_, gensym("dirty")));
  EXPECT_EQ(doubles(p_, "gridsize", 2), (std::vector<double>{12, 14}));
  EXPECT_EQ(filled("jpatcher_get_gridsize"), withCode({12, 14}));
  // Without a window the rectangle is the default one, set last.
  EXPECT_EQ(doubles(p_, "rect", 4), (std::vector<double>{31, 41, 501, 301}));
  EXPECT_EQ(filled("jpatcher_get_rect"), withCode({31, 41, 501, 301}));
  EXPECT_EQ(doubles(p_, "defrect", 4), (std::vector<double>{31, 41, 501, 301}));
  EXPECT_EQ(filled("jpatcher_get_defrect"), withCode({31, 41, 501, 301}));
  const std::vector<double> bg{0.5, 0.25, 0.125, 1};
  // jpatcher_set_bgcolor is seen to write the locked background colour, and jpatcher_get_bgcolor
  // reads that one back. The editing colour is compared with the patcher's own value instead.
  EXPECT_EQ(doubles(p_, "locked_bgcolor", 4), bg);
  EXPECT_EQ(filled("jpatcher_get_locked_bgcolor"), withCode(bg));
  EXPECT_EQ(filled("jpatcher_get_bgcolor"), withCode(bg));
  EXPECT_EQ(filled("jpatcher_get_editing_bgcolor"), withCode(doubles(p_, "editing_bgcolor", 4)));
  EXPECT_EQ(number("jpatcher_get_locked"), 1) << "read while it was locked";
  // The plug-in unlocked the patcher after reading it, and likewise left presentation mode; the 1
  // is its answer and the 0 the final state.
  EXPECT_EQ(object_attr_getlong(p_, gensym("locked")), 0);
  EXPECT_EQ(number("jpatcher_get_presentation"), 1);
  EXPECT_EQ(object_attr_getlong(p_, gensym("presentation")), 0);
  EXPECT_EQ(number("jpatcher_get_sortpatcherdictonsave"), 1);
  // This setting takes no patcher, so it is shared by the whole process. The plug-in has to put it
  // back to 0, or patchers saved by later tests would be affected.
  EXPECT_EQ(jpatcher_get_sortpatcherdictonsave(), 0);

  EXPECT_EQ(object("jpatcher_get_firstobject"), box_);
  // There are two boxes, so index 1 is the last one.
  EXPECT_EQ(object("jpatcher_get_lastobject"), linklist_getindex(rec(p_)->boxes, 1));
  EXPECT_EQ(object("jpatcher_get_firstline"), cord_);
  EXPECT_EQ(object("jpatcher_get_firstview"), &view_->ob);
  EXPECT_EQ(number("jpatcher_get_count"), 2);
  // A patcher made on its own is its own top patcher and has neither a parent nor a box around it.
  EXPECT_EQ(object("jpatcher_get_toppatcher"), p_);
  EXPECT_EQ(object("jpatcher_get_parentpatcher"), nullptr);
  EXPECT_EQ(object("jpatcher_get_box"), nullptr);
  EXPECT_EQ(object("jpatcher_get_box_loadsafe"), nullptr);
  EXPECT_EQ(object("jpatcher_get_controller"), rec(p_)->controller);
  EXPECT_EQ(object("jpatcher_get_collective"), nullptr);
  EXPECT_EQ(object("jpatcher_get_snapshotlist"), jpatcher_get_snapshotlist(p_));
  EXPECT_EQ(object("jpatcher_get_hubholder"), jpatcher_get_hubholder(p_));
  EXPECT_EQ(text("jpatcher_get_zelclass"), "jpatcher");
  // A patcher may have no name; the plug-in's answer is then expected to read as an empty string.
  EXPECT_EQ(text("jpatcher_get_name"), rec(p_)->name ? rec(p_)->name->s_name : "");
  EXPECT_EQ(number("jpatcher_get_noedit"), 0);
  EXPECT_EQ(number("jpatcher_get_bglocked"), 0);
  EXPECT_EQ(number("jpatcher_get_imprint"), object_attr_getlong(p_, gensym("imprint")));
  EXPECT_EQ(number("jpatcher_get_fileversion"), 1);
  EXPECT_EQ(number("jpatcher_get_currentfileversion"), 1);
  EXPECT_EQ(number("jpatcher_get_obtrusiveerror"), -1) << "none posted";
  EXPECT_EQ(text("jpatcher_get_default_fontname"), object_attr_getsym(p_, gensym("fontname"))->s_name);
  // The host's value is narrowed to float before the comparison. A size that float cannot hold
  // exactly would otherwise differ from the accessor's answer.
  EXPECT_EQ(number("jpatcher_get_default_fontsize"), (float)object_attr_getfloat(p_, gensym("fontsize")));
  EXPECT_EQ(number("jpatcher_get_default_fontface"), object_attr_getlong(p_, gensym("fontface")));
  // The contents of these three are not compared; the test asks that each accessor was called and
  // its answer written.
  for (const char *key : {"jpatcher_get_filename", "jpatcher_get_filepath", "jpatcher_get_parentclass"})
    EXPECT_TRUE(answer(key).found) << key;
}

}  // namespace
