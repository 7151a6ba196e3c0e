// The attribute class of a parameter-enabled object's "valueof": the table
// of parameter attributes as the inspector reads it, the accessors that
// reach the record, the display rule and the box paths.

#include <string>

#include "patcher/jpatcher_internal.h"
#include "parameters/param_owner_internal.h"
#include "tests/parameters/param_testing.h"
#include "zel/parameter_object.h"

namespace zel::test {
namespace {

using zel::parameters::t_param_object;

t_symbol *sym(const char *s) { return gensym(s); }

class AttrParam : public ParamTest {
 protected:
  t_object *valueof(ParamBox *x) { return object_attr_get(x, sym("valueof")); }
  std::string attrAttr(t_object *attr, const char *name, const char *aa) {
    long n = 0;
    t_atom *atoms = nullptr;
    if (object_attr_attr_getvalueof(attr, sym(name), sym(aa), &n, &atoms) != 0) return "<none>";
    std::string out = atomsText(n, atoms);
    sysmem_freeptr(atoms);
    return out;
  }
};

struct Row {
  const char *name;
  const char *label;
  const char *order;
  const char *deflt;
  const char *save;
};

TEST_F(AttrParam, EveryParameterAttributeCarriesItsInspectorSettings) {
  const Row rows[] = {
      {"parameter_order", "Order", "15", "0", "1"},
      {"parameter_linknames", "Link to Scripting Name", "20", "0", "1"},
      {"parameter_longname", "Long Name", "25", "<none>", "1"},
      {"parameter_shortname", "Short Name", "30", "<none>", "1"},
      {"parameter_type", "Type", "35", "<none>", "1"},
      {"parameter_mmin", "Min", "40", "0", "1"},
      {"parameter_mmax", "Max", "45", "127", "1"},
      {"parameter_range", "Range/Enum", "50", "<none>", "<none>"},
      {"parameter_enum_icons", "Enumeration Icons", "55", "<none>", "1"},
      {"parameter_modmode", "Clip Modulation Mode", "60", "0", "1"},
      {"parameter_modmin", "Modulation Min", "65", "0", "1"},
      {"parameter_modmax", "Modulation Max", "70", "127", "1"},
      {"parameter_modrange", "Clip Modulation Range", "75", "<none>", "<none>"},
      {"parameter_initial_enable", "Initial Enable", "80", "0", "1"},
      {"parameter_initial", "Initial Value", "85", "<none>", "1"},
      {"parameter_unitstyle", "Unit Style", "90", "10", "1"},
      {"parameter_units", "Custom Units", "95", "", "1"},
      {"parameter_exponent", "Exponent", "100", "1", "1"},
      {"parameter_steps", "Steps", "105", "0", "1"},
      {"parameter_speedlim", "Update Limit (ms)", "110", "1", "1"},
      {"parameter_defer", "Defer Automation Output", "115", "0", "1"},
      {"parameter_info", "Info View Text", "120", "", "1"},
      {"parameter_invisible", "Parameter Visibility", "125", "0", "1"},
      {"parameter_annotation_name", "Info View Title", "0", "", "1"},
      {"parameter_mapping_index", "Automapping Index", "130", "0", "1"},
  };
  ParamBox *x = makeBox();
  t_object *v = valueof(x);
  ASSERT_NE(v, nullptr);
  // parameter_range and parameter_modrange have neither a default nor a save setting. The order
  // numbers rise in steps of 5, except for parameter_annotation_name with 0.
  for (const Row &r : rows) {
    SCOPED_TRACE(r.name);
    EXPECT_EQ(attrAttr(v, r.name, "label"), r.label);
    EXPECT_EQ(attrAttr(v, r.name, "order"), r.order);
    EXPECT_EQ(attrAttr(v, r.name, "category"), "Parameter");
    EXPECT_EQ(attrAttr(v, r.name, "default"), r.deflt);
    EXPECT_EQ(attrAttr(v, r.name, "save"), r.save);
  }
  // The valueof attribute itself is hidden, labelled and saves its own.
  EXPECT_EQ(object_attr_getlong(v, sym("invisible")), 1);
  EXPECT_EQ(object_attr_getsym(v, sym("label")), sym("Parameter Value"));
  EXPECT_EQ(object_attr_getlong(v, sym("attr_attr_save")), 1);
}

TEST_F(AttrParam, MenusOfTypeUnitStyleAndVisibility) {
  ParamBox *x = makeBox();
  t_object *v = valueof(x);
  EXPECT_EQ(attrAttr(v, "parameter_unitstyle", "enumvals"),
            "Int Float Time (ms) Frequency (Hz) Loudness (dB) Percent (%) Pan Semitone Midi Note Custom Native (Type)");
  long n = 0;
  t_atom *items = nullptr;
  // The joined text above can't show where an item ends, since "Time (ms)" and "Midi Note" contain
  // blanks. Counting the atoms settles it.
  object_attr_attr_getvalueof(v, sym("parameter_unitstyle"), sym("enumvals"), &n, &items);
  EXPECT_EQ(n, 11);  // names with spaces stay one item each
  sysmem_freeptr(items);
  // Without a raised type enable the menu stops at Enum; Blob isn't offered.
  EXPECT_EQ(attrAttr(v, "parameter_type", "enumvals"), "Float Int Enum");
  EXPECT_EQ(attrAttr(v, "parameter_modmode", "enumvals"), "None Unipolar Bipolar Additive Absolute");
}

TEST_F(AttrParam, DisplayRuleByTypeAndDeletedState) {
  ParamBox *x = makeBox();
  t_param_object *r = record(x);
  ASSERT_NE(r, nullptr);
  // Asks the display rule about the record directly, so the types below can be written straight
  // into it without passing the type setter.
  auto shown = [&](const char *n) { return zel::parameters::param_object_display_enabled(r, sym(n)); };
  r->type = zel::parameters::kFloat;
  EXPECT_EQ(shown("parameter_exponent"), 1);
  EXPECT_EQ(shown("parameter_mapping_index"), 0);
  r->type = zel::parameters::kFile;
  // The file type shows only a few attributes, and even the short name is hidden. The blob type
  // shows the short name, visibility and path again, but still no exponent, which belongs to
  // numbers.
  for (const char *n : {"parameter_longname", "parameter_order", "parameter_linknames", "parameter_initial_enable"})
    EXPECT_EQ(shown(n), 1) << n;
  for (const char *n : {"parameter_shortname", "parameter_invisible", "parameter_path", "parameter_exponent"})
    EXPECT_EQ(shown(n), 0) << n;
  r->type = zel::parameters::kBlob;
  for (const char *n : {"parameter_shortname", "parameter_invisible", "parameter_path", "parameter_longname"})
    EXPECT_EQ(shown(n), 1) << n;
  EXPECT_EQ(shown("parameter_exponent"), 0);
  r->type = zel::parameters::kFloat;
  // This flag overrides the type: even the long name, shown for the other types tested here,
  // disappears.
  r->bogus = 1;
  EXPECT_EQ(shown("parameter_longname"), 0);
  r->bogus = 0;
}

// The enable decides which numbers the setter takes. At 0 the type is frozen, so 1 leaves it
// Float. At 1 the numeric types can be chosen, but 3 is refused and the old type stays, rather
// than being clamped to the nearest one. At 2 the same 3 becomes Blob.
TEST_F(AttrParam, TypeFollowsTheTypeEnable) {
  ParamBox *x = makeBox();
  t_param_object *r = record(x);
  setVia(x, "parameter_type", "0");
  r->type_enable = 0;
  setVia(x, "parameter_type", "1");
  EXPECT_EQ(r->type, zel::parameters::kFloat);
  r->type_enable = 1;
  setVia(x, "parameter_type", "3");
  EXPECT_EQ(r->type, zel::parameters::kFloat);
  setVia(x, "parameter_type", "1");
  EXPECT_EQ(r->type, zel::parameters::kInt);
  r->type_enable = 2;
  setVia(x, "parameter_type", "3");
  EXPECT_EQ(r->type, zel::parameters::kBlob);
}

TEST_F(AttrParam, TypeEnableShowsTheTypeMenuWithBlobFromTwo) {
  ParamBox *x = makeBox();
  setVia(x, "parameter_type_enable", "2");
  // This menu is on the box itself, under a name with a leading underscore, not on valueof. It is
  // invisible while the enable is 0.
  EXPECT_EQ(object_attr_getinvisible(x, sym("_parameter_type")), 0);
  EXPECT_EQ(attrAttr(&x->ob, "_parameter_type", "enumvals"), "Float Int Enum Blob");
  // Going back down must undo both effects: the menu is hidden again and Blob leaves its items.
  setVia(x, "parameter_type_enable", "0");
  EXPECT_EQ(object_attr_getinvisible(x, sym("_parameter_type")), 1);
  EXPECT_EQ(attrAttr(&x->ob, "_parameter_type", "enumvals"), "Float Int Enum");
  // Too large a value is clamped, so 9 is stored as 3.
  setVia(x, "parameter_type_enable", "9");
  EXPECT_EQ(record(x)->type_enable, 3);
}

TEST_F(AttrParam, InitialValueSwitchesInitialEnable) {
  ParamBox *x = makeBox();
  t_param_object *r = record(x);
  ASSERT_EQ(r->initial_enable, 0);
  // Giving an initial value switches the enable on by itself, and an empty value switches it off
  // again, so the two can't disagree after a set.
  setVia(x, "parameter_initial", "42");
  EXPECT_EQ(r->initial_enable, 1);
  EXPECT_EQ(getVia(x, "parameter_initial"), "42");
  setVia(x, "parameter_initial", "");
  EXPECT_EQ(r->initial_enable, 0);
}

TEST_F(AttrParam, TrelovalTellsTheAttributeThenTheValue) {
  ParamBox *x = makeBox();
  t_param_object *r = record(x);
  std::vector<std::string> heard;
  // The listener holds a pointer to the vector and not the vector itself, because object_alloc
  // runs no C++ constructor.
  struct Listener {
    t_object ob;
    std::vector<std::string> *heard;
  };
  static t_class *lc = [] {
    t_class *k = class_new("paramtestlistener", nullptr, nullptr, sizeof(Listener), nullptr, 0);
    class_addmethod(k, asMethod(+[](Listener *l, t_symbol *, t_symbol *msg, void *, void *data) -> void * {
                      // Only attr_modified messages with an attribute object count; the name is
                      // asked of that object.
                      if (msg == gensym("attr_modified") && data)
                        l->heard->push_back(static_cast<t_symbol *>(object_method(data, gensym("getname")))->s_name);
                      return nullptr;
                    }),
                    "notify", atomtype_cant, 0);
    class_register(gensym("nobox"), k);
    return k;
  }();
  auto *l = static_cast<Listener *>(object_alloc(lc));
  l->heard = &heard;
  others_.insert(others_.begin(), &l->ob);
  // The listener attaches to the parameter record, not to the box, as the notifications looked for
  // here come from the record.
  object_attach_byptr_register(l, r, gensym("nobox"));
  setVia(x, "parameter_treloval", "64");
  // Detached while the vector still exists; a later notification would write through a pointer to
  // a local that is gone.
  object_detach_byptr(l, r);
  // Other attributes may be reported earlier, so only the last two entries are fixed. The check
  // also keeps the index size minus 2 from wrapping around.
  ASSERT_GE(heard.size(), 2u);
  EXPECT_EQ(heard[heard.size() - 2], "parameter_treloval");
  EXPECT_EQ(heard.back(), "parameter_zelval");
  EXPECT_DOUBLE_EQ(r->linear, 64);
}

// ---- boxes in patchers ----

class AttrParamInPatcher : public AttrParam {
 protected:
  // Loads a patcher from JSON text and keeps it for the fixture. The symbol #P is cleared before
  // the load, so that a patcher left there by an earlier one isn't picked up, and again
  // afterwards. A failed load returns null and is not kept.
  t_object *load(const std::string &json) {
    gensym("#P")->s_thing = nullptr;
    t_object *p = jpatcher_load_frombuffer(nullptr, 0, json.c_str(), (long)json.size(), 0, nullptr);
    gensym("#P")->s_thing = nullptr;
    if (p) patchers_.push_back(p);
    return p;
  }
  // The text is pasted in without escaping, so it must contain no quotes or backslashes. Extra
  // members follow the id directly and therefore have to start with a comma.
  static std::string box(const std::string &id, const std::string &text, const std::string &extra = "") {
    return R"({"box":{"zelclass":"newobj","text":")" + text + R"(","id":")" + id + "\"" + extra + "}}";
  }
  static std::string doc(const std::string &boxes) { return R"({"patcher":{"boxes":[)" + boxes + "]}}"; }
  // Goes from the id to the box and on to the object inside it. The cast holds only for boxes
  // whose text is paramtestbox; an unknown id gives null.
  ParamBox *held(t_object *p, const char *id) {
    t_object *b = jpatcher_getboxfromid(p, sym(id));
    return b ? reinterpret_cast<ParamBox *>(jbox_get_object(b)) : nullptr;
  }
};

TEST_F(AttrParamInPatcher, LinkNamesTakeTheScriptingNameOrGiveTheLongName) {
  // The class has to exist before the load, because the boxes are created from their text while
  // the patcher is read.
  paramBoxClass();
  t_object *p = load(doc(box("obj-1", "paramtestbox") + "," + box("obj-2", "paramtestbox", R"(,"varname":"knob")")));
  ASSERT_NE(p, nullptr);
  ParamBox *a = held(p, "obj-1"), *b = held(p, "obj-2");
  ASSERT_TRUE(a && b);
  object_attr_setlong(a, sym("parameter_enable"), 1);
  object_attr_setlong(b, sym("parameter_enable"), 1);
  t_object *boxA = jpatcher_getboxfromid(p, sym("obj-1"));
  // Switching on gave the box a scripting name; with link names on and an
  // empty one the long name becomes it.
  jbox_set_varname(boxA, sym(""));
  // The long name has to be in place before the link is switched on, since that is the moment when
  // one name is copied to the other.
  setVia(a, "parameter_longname", "cutoff");
  setVia(a, "parameter_linknames", "1");
  EXPECT_EQ(jbox_get_varname(boxA), sym("cutoff"));
  // The other direction: this box already has the scripting name "knob", and that wins over its
  // long name.
  setVia(b, "parameter_linknames", "1");
  EXPECT_EQ(getVia(b, "parameter_longname"), "knob");
}

TEST_F(AttrParamInPatcher, BoxPathsThroughSubpatchersAndVoices) {
  paramBoxClass();
  t_object *top = load(doc(box("obj-3", "paramtestbox")));
  ParamBox *x = held(top, "obj-3");
  ASSERT_NE(x, nullptr);
  object_attr_setlong(x, sym("parameter_enable"), 1);
  EXPECT_EQ(getVia(x, "parameter_path"), "obj-3");
  // Held by a box obj-7 of an outer patcher.
  t_object *outer = load(doc(box("obj-7", "paramtestbox")));
  t_object *holder = jpatcher_getboxfromid(outer, sym("obj-7"));
  // Setting the box field is enough to nest one patcher in another, so the path gains the holder's
  // id in front, separated by "::".
  zel::patcher::asPatcher(top)->box = holder;
  EXPECT_EQ(getVia(x, "parameter_path"), "obj-7::obj-3");
  // The second voice of a voice-holding object whose box is obj-2.
  struct Voices {
    t_object ob;
    void *store;
    t_object *voice;
  };
  static t_class *vc = [] {
    t_class *k = class_new("paramtestvoices", nullptr, nullptr, sizeof(Voices), nullptr, 0);
    class_obexoffset_set(k, offsetof(Voices, store));
    // Answers 2 for the patcher it holds and 0 for another one, so the path below must contain a
    // 2.
    class_addmethod(k, asMethod(+[](Voices *v, t_object *p) -> void * { return (void *)(t_ptr_int)(p == v->voice ? 2 : 0); }),
                    "getindex", atomtype_cant, 0);
    class_register(gensym("nobox"), k);
    return k;
  }();
  t_object *poly = load(doc(box("obj-2", "paramtestbox")));
  auto *v = static_cast<Voices *>(object_alloc(vc));
  others_.push_back(&v->ob);
  v->voice = top;
  object_obex_storeflags(v, gensym("#B"), jpatcher_getboxfromid(poly, sym("obj-2")), 2);
  // Without a holding box the patcher is reached only through its associated object. The level is
  // then written as that object's box id, a dot and the voice number: "obj-2.2".
  zel::patcher::asPatcher(top)->box = nullptr;
  object_method(top, gensym("setassoc"), v);
  EXPECT_EQ(getVia(x, "parameter_path"), "obj-2.2::obj-3");
  // The association is dropped while both objects are still alive, so neither is left pointing to
  // a freed one.
  object_method(top, gensym("setassoc"), nullptr);
}

TEST_F(AttrParamInPatcher, ABoxWithoutIdEndsThePath) {
  paramBoxClass();
  t_object *top = load(doc(box("obj-3", "paramtestbox")));
  ParamBox *x = held(top, "obj-3");
  object_attr_setlong(x, sym("parameter_enable"), 1);
  t_object *outer = load(doc(box("obj-7", "paramtestbox")));
  t_object *holder = jpatcher_getboxfromid(outer, sym("obj-7"));
  zel::patcher::asPatcher(top)->box = holder;
  // The outer level has no id to contribute. The path is built from the inside outwards, so the
  // part found so far, "obj-3", is returned and an error is posted.
  reinterpret_cast<t_jbox *>(holder)->id = sym("");
  console_.take();
  EXPECT_EQ(getVia(x, "parameter_path"), "obj-3");
  bool posted = false;
  for (const ConsoleLine &l : console_.take())
    posted = posted || l.text.find("error constructing path for parameter object") != std::string::npos;
  EXPECT_TRUE(posted);
  // The id and the nesting are put back, so that the patchers are released in the state in which
  // they were loaded.
  reinterpret_cast<t_jbox *>(holder)->id = sym("obj-7");
  zel::patcher::asPatcher(top)->box = nullptr;
}

TEST_F(AttrParamInPatcher, ALongPathIsCutAtAWholeLevel) {
  paramBoxClass();
  t_object *top = load(doc(box("obj-3", "paramtestbox")));
  ParamBox *x = held(top, "obj-3");
  object_attr_setlong(x, sym("parameter_enable"), 1);
  // Twelve levels of 200-character ids pass the 2048 characters.
  const std::string id(200, 'a');
  t_object *inner = top;
  std::vector<t_object *> levels;
  // One digit keeps the ids the same length. Digits 0 and 1 come twice, which does no harm as each
  // id is in a patcher of its own.
  for (int i = 0; i < 12; ++i) {
    t_object *outer = load(doc(box(id + std::to_string(i % 10), "paramtestbox")));
    t_object *holder = jpatcher_getboxfromid(outer, sym((id + std::to_string(i % 10)).c_str()));
    // The loop wraps from the inside out: the patcher just loaded holds the previous one and is
    // held itself on the next pass.
    zel::patcher::asPatcher(inner)->box = holder;
    levels.push_back(inner);
    inner = outer;
  }
  console_.take();
  long n = 0;
  t_atom *atoms = nullptr;
  ASSERT_EQ(object_attr_attr_getvalueof(x, sym("valueof"), sym("parameter_path"), &n, &atoms), 0);
  std::string path = atom_getsym(atoms)->s_name;
  sysmem_freeptr(atoms);
  // A level takes 201 characters of id and 2 of separator, and "obj-3" takes 5. Twelve levels
  // would need 2441, while ten come to 2035 and eleven to 2238, so no more than ten fit.
  EXPECT_LT(path.size(), 2048u);
  EXPECT_EQ(path.substr(path.size() - 5), "obj-3");
  // The innermost part is kept and outer levels are left out, so the end must be "obj-3" and the
  // front a complete id.
  EXPECT_EQ(path.compare(0, 200, id), 0);  // begins with a whole id
  EXPECT_EQ(path.size() % 203, 5u);        // whole "id::" levels only
  bool posted = false;
  for (const ConsoleLine &l : console_.take())
    posted = posted || l.text.find("error constructing path for parameter object") != std::string::npos;
  EXPECT_TRUE(posted);
  // The levels are taken apart again, so that no patcher still points to a box of another one when
  // they are released.
  for (t_object *p : levels) zel::patcher::asPatcher(p)->box = nullptr;
}

}  // namespace
}  // namespace zel::test
