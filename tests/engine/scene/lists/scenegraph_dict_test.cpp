// Scene descriptions: a table of scenes and the dictionaries they give,
// compared as JSON text, and what the render and node objects answer for
// "getscene_dict".
#include <cctype>
#include <functional>
#include <string>

#include "tests/engine/scene/lists/lists_testing.h"
#include "tests/support/test_console.h"
#include "zel/jsonwriter.h"
#include "zel/value_registry.h"

namespace {

using liststest::Standin;
using scenetest::events;
using scenetest::Rect;
using scenetest::rec;
using scenetest::setText;

// The JSON text of a dictionary without its white space (no name here has
// any).
std::string json(t_dictionary *d) {
  t_jsonwriter *w = jsonwriter_new();
  object_attr_setlong(w, gensym("format"), 0);
  jsonwriter_writedictionary(w, d);
  t_handle h = nullptr;
  jsonwriter_getoutput(w, &h);
  std::string text;
  // Only white space outside strings is dropped, so a change of case or spacing inside a name
  // would still show. The toggle knows no escapes: a string holding an escaped quote would flip it
  // too early, so names in these tests must not have one.
  bool quoted = false;
  // A null handle, or one that points to null, reads as an empty text, so a writer without output
  // fails the comparison instead of crashing the test.
  for (const char *c = h && *h ? *h : ""; *c; ++c) {
    if (*c == '"') quoted = !quoted;
    // The cast matters: isspace is undefined for the negative values a signed char can hold.
    if (quoted || !std::isspace((unsigned char)*c)) text += *c;
  }
  freeobject(reinterpret_cast<t_object *>(w));
  return text;
}

// The box class: "color" is saved and set through its attribute (so it
// counts as changed), "layer" is neither.
struct Box {
  // The header comes first, so the memory from object_alloc serves both as a Box and as the
  // t_object whose address is handed on.
  t_object ob;
  float color[4];
  t_atom_long layer;
};

// Builds and registers the class on the first call and returns the same pointer afterwards. The
// constructor answers null because boxes are not made through it: drawable() allocates them with
// object_alloc.
t_class *boxClass() {
  static t_class *c = nullptr;
  if (c) return c;
  c = class_new("scenetest_box", vek::glMethod(+[]() -> void * { return nullptr; }), nullptr, sizeof(Box), 0L, 0);
  class_addattr(c, attr_offset_array_new("color", gensym("float32"), 4, 0, nullptr, nullptr, 0, offsetof(Box, color)));
  class_attr_addattr_parse(c, "color", "save", gensym("long"), 0, "1");
  class_addattr(c, attr_offset_new("layer", gensym("long"), 0, nullptr, nullptr, offsetof(Box, layer)));
  class_register(gensym("nobox"), c);
  return c;
}

// The transform keys of an object at the origin, unturned and unscaled.
const std::string kAtRest =
    R"("position":[0.0,0.0,0.0],"quat":[0.0,0.0,0.0,1.0],"rotatexyz":[0.0,0.0,0.0],"scale":[1.0,1.0,1.0],)"
    R"("worldtransform":[1.0,0.0,0.0,0.0,0.0,1.0,0.0,0.0,0.0,0.0,1.0,0.0,0.0,0.0,0.0,1.0])";

class ScenegraphDict : public liststest::Lists {
 protected:
  void TearDown() override {
    for (t_object *b : boxes_) freeobject(b);
    liststest::Lists::TearDown();
  }
  // A drawable of the scene (or of the context given) named as given, shown
  // by a box unless told otherwise.
  Rect *drawable(const char *name, const char *context = nullptr, bool boxed = true) {
    Rect *r = rect(name, "scenetest_rect", context);
    setText(r, "name", name);
    setText(r, "color", "1 0 0 1");
    if (boxed) {
      auto *b = static_cast<Box *>(object_alloc(boxClass()));
      t_atom red[4];
      // Elements 0 and 3 are 1 and the others 0, which gives the [1.0,0.0,0.0,1.0] that the
      // modified_attrs cases expect.
      for (int i = 0; i < 4; ++i) atom_setfloat(red + i, i == 0 || i == 3 ? 1 : 0);
      object_attr_setvalueof(&b->ob, gensym("color"), 4, red);
      // Written straight to the field, past the attribute, so "layer" must stay out of a
      // modified_attrs description while "color" appears in it.
      b->layer = 0;
      boxes_.push_back(&b->ob);
      // This pointer decides how the object is described: with a box the entry carries the box's
      // class name, without one the object appears only under "internal".
      rec(r)->box = &b->ob;
    }
    return r;
  }
  // Makes a typed member but does not list it; the caller passes it to the matching add function.
  // The x position of 2 is what "position":[2.0,0.0,0.0] in the wanted texts comes from, so a
  // description that wrote defaults would fail.
  Standin *member(const char *cls, const char *name, t_rvx_gl_scenegraph *sg) {
    Standin *x = standin(cls, name, sg->context_name->s_name);
    x->name = gensym(name);
    x->position[0] = 2;
    return x;
  }
  std::vector<t_object *> boxes_;
};

// Parses the options into atoms, so "7 whatever 1.5 internal" arrives as four: an integer, a
// symbol, a float and a symbol. Empty options pass a count of 0 and a null pointer. Both the atoms
// and the returned dictionary are freed here, and a missing dictionary reads as "null", which no
// scene description equals.
std::string describe(t_rvx_gl_scenegraph *sg, const char *options) {
  long n = 0;
  t_atom *atoms = nullptr;
  if (*options) atom_setparse(&n, &atoms, options);
  t_dictionary *d = rvx_gl_scenegraph_getscenedict(sg, n, atoms);
  if (atoms) sysmem_freeptr(atoms);
  std::string text = d ? json(d) : "null";
  if (d) object_free(d);
  return text;
}

// The cases build on one another and depend on their order: r1 from the second case and r2 from
// the third stay in the scene for those that follow. A case moved or removed changes the texts
// wanted after it.
TEST_F(ScenegraphDict, ScenesAndTheirDescriptions) {
  frame();
  const std::string n = name_;
  // A node drawing elsewhere until a case draws it here.
  auto *nd = static_cast<t_object *>(rvx_object_new(gensym("rvx_gl_node"), gensym((n + "_elsewhere").c_str())));
  owned_.push_back(nd);
  // The node's name is read back rather than chosen, since it is the key of its entry under
  // "nodes" and the context that "inner" draws into.
  const std::string node_name = rec(nd)->name->s_name;
  const std::string rect1 = R"("r1":{"classname":"scenetest_box",)" + kAtRest + "}";
  const struct {
    const char *what;
    // A function and not a scene graph, so that the arranging happens in the loop just before the
    // description. Plain values would all be made while the table is built, and the first case
    // would see the last scene.
    std::function<t_rvx_gl_scenegraph *()> scene;
    const char *options;
    std::string want;
  } cases[] = {
      {"an empty scene: its name alone",
       [&] { return rvx_gl_scenegraph_getscenegraph(gensym((n + "_empty").c_str())); }, "",
       R"({"name":")" + n + R"(_empty"})"},
      {"a drawable shown by a box",
       [&] {
         drawable("r1");
         return scene();
       },
       "", R"({"name":")" + n + R"(","objects":{)" + rect1 + "}}"},
      {"without a box it is left out, unless internal",
       [&] {
         drawable("r2", nullptr, false);
         return scene();
       },
       "", R"({"name":")" + n + R"(","objects":{)" + rect1 + "}}"},
      {"internal: every object, with the engine class name", [&] { return scene(); }, "internal",
       R"({"name":")" + n + R"(","objects":{"r1":{"classname":"scenetest_rect",)" + kAtRest +
           R"(},"r2":{"classname":"scenetest_rect",)" + kAtRest + "}}}"},
      {"unknown options and numbers are ignored", [&] { return scene(); }, "7 whatever 1.5 internal",
       R"({"name":")" + n + R"(","objects":{"r1":{"classname":"scenetest_rect",)" + kAtRest +
           R"(},"r2":{"classname":"scenetest_rect",)" + kAtRest + "}}}"},
      {"modified_attrs: no transform, only what the box reports changed", [&] { return scene(); }, "modified_attrs",
       R"({"name":")" + n + R"(","objects":{"r1":{"classname":"scenetest_box","color":[1.0,0.0,0.0,1.0]}}})"},
      {"the typed sections in order, each without class names",
       [&] {
         t_rvx_gl_scenegraph *sg = scene();
         // Added in the order pass, material, light, camera, the reverse of the order wanted in
         // the text. The section order therefore cannot come from the order of joining.
         rvx_gl_scenegraph_add_pass(sg, &member("rvx_gl_pass", "p", sg)->ob);
         rvx_gl_scenegraph_add_material(sg, &member("rvx_gl_material", "m", sg)->ob);
         rvx_gl_scenegraph_add_light(sg, &member("liststest_light", "l", sg)->ob);
         // A camera joins the camera list and, as any drawable, the draw
         // list; it is described as a camera only.
         auto *c = static_cast<t_object *>(rvx_object_new(gensym("rvx_gl_camera"), sg->context_name));
         mine_.push_back(c);
         setText(c, "name", "c");
         // The offset shows twice in the wanted text: in "position", and in elements 12 to 14 of
         // "worldtransform", where its last four values read 2.0, 0.0, 0.0, 1.0.
         setText(c, "position", "2 0 0");
         return sg;
       },
       "internal",
       R"({"name":")" + n + R"(","cameras":{"c":{"position":[2.0,0.0,0.0],"quat":[0.0,0.0,0.0,1.0],)"
       R"("rotatexyz":[0.0,0.0,0.0],"scale":[1.0,1.0,1.0],"worldtransform":[1.0,0.0,0.0,0.0,0.0,1.0,0.0,0.0,)"
       R"(0.0,0.0,1.0,0.0,2.0,0.0,0.0,1.0]}},"lights":{"l":{"position":[2.0,0.0,0.0]}},)"
       R"("materials":{"m":{"position":[2.0,0.0,0.0]}},"passes":{"p":{"position":[2.0,0.0,0.0]}},)"
       R"("objects":{"r1":{"classname":"scenetest_rect",)" + kAtRest + R"(},"r2":{"classname":"scenetest_rect",)" +
           kAtRest + "}}}"},
      {"typed members without a box are left out", [&] { return scene(); },
       "", R"({"name":")" + n + R"(","cameras":{},"lights":{},"materials":{},"passes":{},"objects":{)" + rect1 + "}}"},
      {"nodes only as node entries, with their transform and their own scene",
       [&] {
         t_rvx_gl_scenegraph *sg = scene();
         // The camera is also in the draw list and must be taken out of it while sg->cameras can
         // still name it; the next line empties that list. The objects themselves stay in mine_
         // until TearDown. With the typed lists empty, their sections vanish from the text,
         // whereas members that are merely left out leave an empty section.
         linklist_chuckobject(sg->clients->draw_list, linklist_getindex(sg->cameras, 0));
         for (t_linklist *l : {sg->cameras, sg->lights, sg->materials, sg->passes}) linklist_clear(l);
         setText(nd, "drawto", n.c_str());
         // Draws into the node's own context, so it must appear nested in the node's entry and not
         // among the outer "objects".
         drawable("inner", node_name.c_str());
         return sg;
       },
       "",
       R"({"name":")" + n + R"(","objects":{)" + rect1 + R"(},"nodes":{")" + node_name + R"(":{)" + kAtRest +
           R"(,"objects":{"inner":{"classname":"scenetest_box",)" + kAtRest + "}}}}}"},
      {"node entries keep their transform under modified_attrs", [&] { return scene(); }, "modified_attrs",
       R"({"name":")" + n + R"(","objects":{"r1":{"classname":"scenetest_box","color":[1.0,0.0,0.0,1.0]}},)"
       R"("nodes":{")" + node_name + R"(":{)" + kAtRest +
           R"(,"objects":{"inner":{"classname":"scenetest_box","color":[1.0,0.0,0.0,1.0]}}}}})"},
      {"a later object of the same name replaces an earlier one",
       [&] {
         t_rvx_gl_scenegraph *sg = rvx_gl_scenegraph_getscenegraph(gensym((n + "_twice").c_str()));
         Standin *first = member("rvx_gl_pass", "dup", sg);
         Standin *later = member("rvx_gl_pass", "dup", sg);
         // Both passes are distinct objects and both join the list, but they share the key "dup".
         // The 5 against the 2 of the first tells which of them the description kept.
         later->position[0] = 5;
         rvx_gl_scenegraph_add_pass(sg, &first->ob);
         rvx_gl_scenegraph_add_pass(sg, &later->ob);
         return sg;
       },
       "internal", R"({"name":")" + n + R"(_twice","passes":{"dup":{"position":[5.0,0.0,0.0]}}})"},
  };
  for (const auto &c : cases) {
    t_rvx_gl_scenegraph *sg = c.scene();
    // Stops the test at once, since the remaining cases need the scene this one should have left.
    ASSERT_NE(sg, nullptr) << c.what;
    EXPECT_EQ(describe(sg, c.options), c.want) << c.what;
  }
  // These two were made by name alone, with no render or node in this test to own them, so they
  // are closed here.
  for (const char *other : {"_empty", "_twice"})
    rvx_gl_scenegraph_close(rvx_gl_scenegraph_getscenegraph_if_exists(gensym((n + other).c_str())));
}

TEST_F(ScenegraphDict, InternalWithModifiedAttrsWritesEveryReadableAttributeAndNoTransform) {
  frame();
  t_rvx_gl_scenegraph *sg = scene();
  Standin *p = member("rvx_gl_pass", "p", sg);
  rvx_gl_scenegraph_add_pass(sg, &p->ob);
  long count = 0;
  t_symbol **names = nullptr;
  ASSERT_EQ(object_attr_getnames(p, &count, &names), KERR_NONE);
  std::string attrs, others;
  for (long i = 0; i < count; ++i) {
    long n = 0;
    t_atom *atoms = nullptr;
    object_attr_getvalueof(p, names[i], &n, &atoms);
    t_dictionary *one = dictionary_new();
    dictionary_appendatoms(one, names[i], n, atoms);
    std::string text = json(one);
    // Cuts the outer braces off a dictionary of one entry, so {"layer":0} leaves "layer":0, ready
    // to be joined with others.
    text = text.substr(1, text.size() - 2);
    attrs += (attrs.empty() ? "" : ",") + text;
    // Position is kept out because all_attrs writes it first, with the transform, and must not
    // write it again. Each part carries its comma in front, since it always follows that position.
    if (names[i] != gensym("position")) others += "," + text;
    object_free(one);
    sysmem_freeptr(atoms);
  }
  sysmem_freeptr(names);
  const std::string head = R"({"name":")" + name_ + R"(","passes":{"p":{)";
  // The root camera is the scene's one client: a camera, never an object.
  const std::string tail = R"(}},"objects":{}})";
  EXPECT_EQ(describe(sg, "internal modified_attrs"), head + attrs + tail);
  // all_attrs: the transform first (no world transform for an empty
  // "anim"), then the attributes.
  EXPECT_EQ(describe(sg, "internal all_attrs"), head + R"("position":[2.0,0.0,0.0])" + others + tail);
}

TEST_F(ScenegraphDict, DescribingChangesNothingAndStopsAtANodeLoop) {
  frame();
  t_rvx_gl_scenegraph *sg = scene();
  // A node whose own scene graph does not exist yet: an empty entry, and
  // still none afterwards.
  auto *lonely = static_cast<t_object *>(rvx_object_new(gensym("rvx_gl_node"), gensym(name_.c_str())));
  owned_.push_back(lonely);
  // Named by hand, and not made with node(), because that helper would prepare the scene graph
  // whose absence is checked here.
  setText(lonely, "name", (name_ + "_lonely").c_str());
  ASSERT_EQ(scenetest::sceneOf((name_ + "_lonely").c_str()), nullptr);
  // The node is a client too: "objects" is there, and empty.
  EXPECT_EQ(describe(sg, ""),
            R"({"name":")" + name_ + R"(","objects":{},"nodes":{")" + name_ + R"(_lonely":{)" + kAtRest + "}}}");
  // Describing may look the scene graph up but must not create it.
  EXPECT_EQ(scenetest::sceneOf((name_ + "_lonely").c_str()), nullptr);
  // Two nodes drawing into each other: each described once, one error.
  t_object *a = node();
  t_object *b = node(rec(a)->name->s_name);
  // Keeps the node in the root scene and adds the scene of b, which already draws into a. That
  // closes the loop from a to b and back.
  setText(a, "drawto", (name_ + " " + rec(b)->name->s_name).c_str());
  Standin *ma = standin("rvx_gl_material", "ma", rec(a)->name->s_name);
  Standin *mb = standin("rvx_gl_material", "mb", rec(b)->name->s_name);
  rvx_gl_scenegraph_add_material(sceneOfNode(a), &ma->ob);
  rvx_gl_scenegraph_add_material(sceneOfNode(b), &mb->ob);
  // Opened after the scene is arranged and before the first walk, so the lines counted at the end
  // come from the four walks below.
  zel::test::TestConsole console;
  const std::string text = describe(sceneOfNode(a), "");
  EXPECT_FALSE(text.empty());
  events().clear();
  rvx_gl_scenegraph_update_materials(sceneOfNode(a));
  // One event for each material shows that the walk entered each scene graph once and turned back
  // at a.
  EXPECT_EQ(events(), (std::vector<std::string>{"ma rebuild", "mb rebuild"}));
  EXPECT_EQ(rvx_gl_scenegraph_setboundcalc(sceneOfNode(a)), KERR_NONE);
  EXPECT_EQ(rvx_gl_scenegraph_update_camera_nodes(sceneOfNode(b)), KERR_NONE);
  // One error for each scene graph a walk came back to.
  long loops = 0;
  for (const auto &l : console.lines()) loops += l.text.find("draws into its own scene") != std::string::npos;
  // Three of the walks start at a and one at b, yet two errors are wanted: the error is given per
  // scene graph and not again for every walk.
  EXPECT_EQ(loops, 2);
}

TEST_F(ScenegraphDict, RenderAndNodeAnswerARegisteredDictionary) {
  frame();
  drawable("r1");
  t_object *nd = node();
  for (t_object *o : {render_, nd}) {
    t_atom result;
    // Preset to -1 so that a method which sets no result is not taken for one that answered.
    atom_setlong(&result, -1);
    ASSERT_EQ(object_method_typed(o, gensym("getscene_dict"), 0, nullptr, &result), KERR_NONE);
    ASSERT_EQ(atom_gettype(&result), atomtype_obj) << object_classname(o)->s_name;
    long n = 0;
    t_atom *pair = nullptr;
    // The answer is an array of two atoms, the symbol "dictionary" and the name under which the
    // dictionary is registered.
    atomarray_getatoms(reinterpret_cast<t_atomarray *>(atom_getobj(&result)), &n, &pair);
    ASSERT_EQ(n, 2);
    EXPECT_EQ(atom_getsym(pair), gensym("dictionary"));
    auto *d = reinterpret_cast<t_dictionary *>(dictobj_findregistered_retain(atom_getsym(pair + 1)));
    ASSERT_NE(d, nullptr);
    t_symbol *name = nullptr;
    dictionary_getsym(d, gensym("name"), &name);
    // The render answers with its context's name, the node with its own. Only the render's scene
    // has clients, so only there is an "objects" section.
    EXPECT_EQ(name, o == render_ ? gensym(name_.c_str()) : rec(nd)->name);
    EXPECT_EQ(dictionary_hasentry(d, gensym("objects")), o == render_ ? 1 : 0);
    // Gives back the reference taken by the look-up above. The array is the caller's to free as
    // well, and only now, as pair points into it.
    dictobj_release(reinterpret_cast<t_object *>(d));
    object_free(atom_getobj(&result));
  }
  // A render whose context has no scene graph answers 0 and makes none.
  t_object *lone = scenetest::newRender((name_ + "_none").c_str());
  t_atom result;
  atom_setlong(&result, -1);
  object_method_typed(lone, gensym("getscene_dict"), 0, nullptr, &result);
  EXPECT_EQ(atom_getlong(&result), 0);
  EXPECT_EQ(scenetest::sceneOf((name_ + "_none").c_str()), nullptr);
  object_free(lone);
}

}  // namespace
