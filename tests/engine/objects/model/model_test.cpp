// The model object over the real loader and animator (the "rvx.gl.model"
// bundle's classes, compiled into this program): reading OBJ and glTF files
// written by the tests, the groups, materials, textures, nodes and bones
// built from them, the messages handed to materials, textures, the loader
// and the animator, the clipboard export of the node tree, and files that
// are broken or hostile.
#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "engine/core/gl_internal.h"
#include "engine/objects/model/model_internal.h"
#include "frameworks/RuvexAPI/boxes/model/model_bundle_internal.h"
#include "patcheredit/clipboard.h"
#include "tests/engine/core/vek_testing.h"
#include "tests/engine/objects/model/model_files.h"
#include "tests/support/temp_folder.h"
#include "tests/support/test_console.h"
#include "tests/support/ui_support.h"
#include "zel/qelem.h"

namespace {

using modeltest::Node;

// A minimal object that can be attached to a model and records its "read" notifications. The
// header comes first so that a Listener pointer also serves as an object pointer. The vector is
// borrowed: it belongs to the fixture and must outlive the listener.
struct Listener {
  t_object ob;
  std::vector<std::vector<std::string>> *reads;
};

// Tests compare answers as strings, so the atom's type shows in the result: a long 1 gives "1",
// while a float 1 gives "1.000000". An object or any other type gives "?".
std::string text(const t_atom &a) {
  if (atom_gettype(&a) == atomtype_sym) return atom_getsym(&a)->s_name;
  if (atom_gettype(&a) == atomtype_long) return std::to_string((long long)atom_getlong(&a));
  if (atom_gettype(&a) == atomtype_float) return std::to_string(atom_getfloat(&a));
  return "?";
}

// Symbols are interned, so comparing pointers is enough to pick out "read". The data is then taken
// as an array of at least two atoms, the file and the result; a notification without data is
// ignored.
void listenerNotify(Listener *x, t_symbol *, t_symbol *msg, void *, void *data) {
  if (msg != gensym("read") || !data) return;
  auto *atoms = static_cast<t_atom *>(data);
  x->reads->push_back({text(atoms[0]), text(atoms[1])});
}

// The static initialiser registers the class on the first call and hands back the same class
// afterwards, so several tests in one process don't register it twice.
t_class *listenerClass() {
  static t_class *c = [] {
    t_class *k = class_new("modeltest_listener", nullptr, nullptr, sizeof(Listener), nullptr, 0);
    class_addmethod(k, vek::glMethod(listenerNotify), "notify", atomtype_cant, 0);
    class_register(gensym("nobox"), k);
    return k;
  }();
  return c;
}

// Fixture for tests with the loader present. Its helpers write a file into the temporary folder,
// make a model, send it messages and turn the answers into strings; models and listeners made
// through the helpers are freed in TearDown.
class Model : public testing::Test {
 protected:
  // The engine starts before any class is registered. The clipboard class is needed by the export
  // tests and the loader's classes by each read; a failed assertion here keeps the test body from
  // running.
  void SetUp() override {
    vek::test::startEngineWithWindows();
    zel::patcheredit::clipboard_initclass();
    // Registers the engine's classes, the model's among them.
    vekstatus_initgl();
    ASSERT_NE(rvx_class_findbyname(gensym("rvx_gl_model")), nullptr);
    ASSERT_TRUE(rvxmodel::registerClasses());
  }
  // Models go first, newest to oldest, and listeners last, so a listener still exists while the
  // model it is attached to is being freed.
  void TearDown() override {
    for (auto it = owned_.rbegin(); it != owned_.rend(); ++it) object_free(*it);
    for (Listener *l : listeners_) object_free(l);
  }
  // The fixture owns the result, so a test must not free it. A null name leaves the object's own
  // default; otherwise the name is set before any read, because materials, textures and nodes take
  // it as their prefix.
  t_rvx_gl_model *model(const char *name) {
    auto *x = static_cast<t_rvx_gl_model *>(rvx_object_new(gensym("rvx_gl_model"), gensym("")));
    if (!x) return nullptr;
    owned_.push_back(&x->ob);
    if (name) object_attr_setsym(x, gensym("name"), gensym(name));
    return x;
  }
  // The typed answer of a message, as texts (empty without an answer).
  static std::vector<std::string> ask(void *x, const char *selector, std::vector<t_atom> args = {}) {
    t_atom rv;
    // A long 0 stands for "no answer": if the message leaves it alone, the type test below fails
    // and the result is an empty vector.
    atom_setlong(&rv, 0);
    object_method_typed(x, gensym(selector), (long)args.size(), args.empty() ? nullptr : args.data(), &rv);
    std::vector<std::string> out;
    if (atom_gettype(&rv) != atomtype_obj) return out;
    auto *array = static_cast<t_atomarray *>(atom_getobj(&rv));
    long n = 0;
    t_atom *atoms = nullptr;
    atomarray_getatoms(array, &n, &atoms);
    for (long i = 0; i < n; ++i) out.push_back(text(atoms[i]));
    // The answer array belongs to the caller. Its atoms have been copied into strings by now, so
    // nothing returned depends on it.
    object_free(array);
    return out;
  }
  static t_atom sym(const std::string &s) {
    t_atom a;
    atom_setsym(&a, gensym(s.c_str()));
    return a;
  }
  static t_atom num(double v) {
    t_atom a;
    atom_setfloat(&a, v);
    return a;
  }
  static t_atom whole(long v) {
    t_atom a;
    atom_setlong(&a, v);
    return a;
  }
  // Passes no place for an answer, so use ask() when the test needs the result.
  static void send(void *x, const char *selector, std::vector<t_atom> args = {}) {
    object_method_typed(x, gensym(selector), (long)args.size(), args.empty() ? nullptr : args.data(), nullptr);
  }
  static long attrLong(void *x, const char *name) { return (long)object_attr_getlong(x, gensym(name)); }
  // Takes a bare file name and sends the full path in the test's folder, which is why tests
  // compare answers with dir_.file(name).
  std::vector<std::string> read(t_rvx_gl_model *x, const std::string &file) {
    return ask(x, "read", {sym(dir_.file(file))});
  }
  // The file name is fixed, so a second call in one test overwrites the first model's file. With
  // two materials, group 1 gets mat0 and group 2 mat1.
  t_rvx_gl_model *objModel(const char *name, int groups, int materials, bool texture) {
    modeltest::writeObj(dir_, "two_groups", groups, materials, texture);
    t_rvx_gl_model *x = model(name);
    if (x) read(x, "two_groups.obj");
    return x;
  }
  // The test still has to check that the scene was built: a file that fails to load also gives
  // back a model.
  t_rvx_gl_model *gltfModel(const char *name, const std::string &file, const std::string &json) {
    dir_.write(file, json);
    t_rvx_gl_model *x = model(name);
    if (x) read(x, file);
    return x;
  }
  // The tree is root -> (left -> leaf, right). The index order (left, right, leaf) differs on
  // purpose from the depth-first order (left, leaf, right), so a test can tell the two apart.
  static std::vector<Node> nested() { return {{"root", {1, 2}}, {"left", {3}}, {"right", {}}, {"leaf", {}}}; }
  // The name must carry the model's prefix, as in "robot_hand". Null means no node table or no
  // such node; the result belongs to the scene and is gone once the model unloads or renames.
  static t_rvx_gl_model_node *node(t_rvx_gl_model *x, const char *name) {
    t_object *n = nullptr;
    if (!x->scene.nodetable || hashtab_lookup(x->scene.nodetable, gensym(name), &n) != KERR_NONE) return nullptr;
    return reinterpret_cast<t_rvx_gl_model_node *>(n);
  }
  Listener *listen(t_rvx_gl_model *x) {
    auto *l = static_cast<Listener *>(object_alloc(listenerClass()));
    // Allocation does not run C++ constructors, so the pointer is set by hand, and before
    // attaching, so that no notification can meet it unset.
    l->reads = &reads_;
    listeners_.push_back(l);
    object_attach_byptr_register(l, x, gensym("nobox"));
    return l;
  }
  // One entry per notification received, each holding the file path and the result as strings.
  std::vector<std::vector<std::string>> reads_;
  std::vector<Listener *> listeners_;
  // Objects that a test frees itself must stay out of this list, or TearDown would free them a
  // second time.
  std::vector<t_object *> owned_;
  zel::test::TempFolder dir_;
};

TEST_F(Model, ANewObjectHasNoFileAndTheDefaults) {
  t_rvx_gl_model *x = model(nullptr);
  ASSERT_NE(x, nullptr);
  ASSERT_NE(x->loader, nullptr);
  EXPECT_EQ(object_attr_getsym(x, gensym("file")), gensym(""));
  const struct {
    const char *attr;
    long value;
  } kDefaults[] = {{"numgroups", 0}, {"hasbones", 0}, {"numanimations", 0}, {"material_mode", 1}, {"normalize", 1}};
  // The attribute name is added to the failure text, since all rows share this one check.
  for (const auto &d : kDefaults) EXPECT_EQ(attrLong(x, d.attr), d.value) << d.attr;
}

TEST_F(Model, TwoGroupsGetTwoMaterialsNamedByTheModelAndOneFileTexture) {
  t_rvx_gl_model *x = objModel("car", 2, 2, true);
  ASSERT_NE(x, nullptr);
  ASSERT_EQ(attrLong(x, "numgroups"), 2);
  EXPECT_TRUE(x->read);
  EXPECT_TRUE(x->built);
  ASSERT_NE(x->materials, nullptr);
  std::vector<std::string> names;
  // The list order must match the numbers in the names: entry 0 is "car_material_0", entry 1
  // "car_material_1", and so on.
  for (long i = 0; i < (long)linklist_getsize(x->materials); ++i)
    names.push_back(static_cast<t_rvx_gl_model_mat *>(linklist_getindex(x->materials, i))->dictname->s_name);
  // Assimp's OBJ import puts its default material first.
  ASSERT_GE(names.size(), 2u);
  for (size_t i = 0; i < names.size(); ++i) EXPECT_EQ(names[i], "car_material_" + std::to_string(i));
  // Two materials but one texture: writeObj gives the map_Kd line to mat0 alone.
  ASSERT_EQ(linklist_getsize(x->textures), 1);
  EXPECT_EQ(ask(x, "gettexnames"), std::vector<std::string>{"car_checker.png"});
  // Each group has the material its mesh names, with the file's colours.
  t_rvx_ob3d *first = rvx_gl_model_mat_getob3d(x->meshes[0]->material);
  ASSERT_NE(first, nullptr);
  // writeObj sets the red part of Kd to 0.25 * (m + 1), so mat0 has 0.25 and mat1 0.5. Getting
  // these the wrong way round would mean a mesh was paired with the wrong material.
  EXPECT_FLOAT_EQ(first->mat_diffuse[0], 0.25f);
  t_rvx_ob3d *second = rvx_gl_model_mat_getob3d(x->meshes[1]->material);
  ASSERT_NE(second, nullptr);
  EXPECT_FLOAT_EQ(second->mat_diffuse[0], 0.5f);
  EXPECT_EQ(x->meshes[0]->filetextures, 1);
  EXPECT_EQ(x->meshes[1]->filetextures, 0);
}

TEST_F(Model, TheReadNotificationCarriesTheSlotAtOnceOrFromTheLowQueue) {
  modeltest::writeObj(dir_, "two_groups", 2, 2, false);
  const std::string file = dir_.file("two_groups.obj");
  t_rvx_gl_model *now = model("now");
  // The listener has to be attached before the read, because without deferral the notification is
  // sent during the read itself.
  listen(now);
  read(now, "two_groups.obj");
  ASSERT_EQ(reads_.size(), 1u);
  EXPECT_EQ(reads_[0], (std::vector<std::string>{file, "1"}));

  reads_.clear();
  t_rvx_gl_model *later = model("later");
  // With this attribute set, the notification waits in the low-priority queue, so the list stays
  // empty until sched_dequeue() runs that queue.
  object_attr_setlong(later, gensym("defer_set_file"), 1);
  listen(later);
  read(later, "two_groups.obj");
  EXPECT_TRUE(reads_.empty()) << "queued";
  sched_dequeue();
  ASSERT_EQ(reads_.size(), 1u);
  EXPECT_EQ(reads_[0], (std::vector<std::string>{file, "1"}));
}

TEST_F(Model, AModelFreedWithItsNotificationQueuedIsNotNotified) {
  modeltest::writeObj(dir_, "two_groups", 2, 2, false);
  // Made directly and not through model(), because the test frees it itself. The listener stays in
  // the fixture's list and outlives it.
  auto *x = static_cast<t_rvx_gl_model *>(rvx_object_new(gensym("rvx_gl_model"), gensym("")));
  ASSERT_NE(x, nullptr);
  object_attr_setlong(x, gensym("defer_set_file"), 1);
  listen(x);
  read(x, "two_groups.obj");
  // Freed between queueing and running the queue: the pending notification has to be dropped, or
  // the dequeue would work on a freed object.
  object_free(x);
  sched_dequeue();
  EXPECT_TRUE(reads_.empty());
}

TEST_F(Model, AMissingFileLeavesNoSceneAndStillNotifies) {
  t_rvx_gl_model *x = model("gone");
  listen(x);
  zel::test::TestConsole console;
  const std::string file = dir_.file("nothing_here.obj");
  // The typed answer ends in 1 even when loading fails. The failure shows in the notification,
  // whose second atom is 0, and in the read and built flags.
  EXPECT_EQ(read(x, "nothing_here.obj"), (std::vector<std::string>{file, "1"})) << "the read method answers 0";
  EXPECT_FALSE(x->read);
  EXPECT_FALSE(x->built);
  EXPECT_EQ(attrLong(x, "numgroups"), 0);
  ASSERT_EQ(reads_.size(), 1u);
  EXPECT_EQ(reads_[0], (std::vector<std::string>{file, "0"}));
}

TEST_F(Model, TheTypedReadPassesTwoAtomsAndAnswersTheFirstAndOne) {
  modeltest::writeObj(dir_, "two_groups", 2, 2, false);
  t_rvx_gl_model *x = model("typed");
  listen(x);
  const std::string file = dir_.file("two_groups.obj");
  // The third atom is dropped and the second does not show in the answer, which is the first atom
  // followed by 1.
  EXPECT_EQ(ask(x, "read", {sym(file), sym("second"), sym("third")}), (std::vector<std::string>{file, "1"}));
  EXPECT_TRUE(x->built);
  // A read without a name fails and also replaces the earlier result: the model was loaded a
  // moment ago, and afterwards its read flag is clear.
  EXPECT_EQ(ask(x, "read", {}), (std::vector<std::string>{"", "1"})) << "no atoms: the empty name";
  EXPECT_FALSE(x->read);
}

TEST_F(Model, DrawgroupIsStoredAsGivenWithoutAModelAndClippedWithOne) {
  t_rvx_gl_model *x = model("groups");
  // With no groups there is no upper limit to clip to, so 7 is kept.
  object_attr_setlong(x, gensym("drawgroup"), 7);
  EXPECT_EQ(attrLong(x, "drawgroup"), 7);
  modeltest::writeObj(dir_, "three", 3, 2, false);
  read(x, "three.obj");
  ASSERT_EQ(attrLong(x, "numgroups"), 3);
  const struct {
    // With three groups the stored value is held to 0..3: 7 becomes 3, -2 becomes 0, and 2 and 0
    // pass unchanged.
    long set, stored;
  } kCases[] = {{7, 3}, {-2, 0}, {2, 2}, {0, 0}};
  for (const auto &c : kCases) {
    object_attr_setlong(x, gensym("drawgroup"), c.set);
    EXPECT_EQ(attrLong(x, "drawgroup"), c.stored) << c.set;
  }
}

TEST_F(Model, TexgroupSetsAGroupsTextureOrPostsWhyNot) {
  t_rvx_gl_model *x = model("tex");
  {
    zel::test::TestConsole console;
    send(x, "texgroup", {whole(2), sym("wood")});
    // Without a loaded model the message is refused before it can ask for a rebuild.
    EXPECT_FALSE(x->rebuild);
    EXPECT_TRUE(vek::test::texts(console).size() == 1 &&
                vek::test::texts(console)[0].find("rvx.gl.model: texgroup requires loaded model") != std::string::npos)
        << testing::PrintToString(vek::test::texts(console));
  }
  modeltest::writeObj(dir_, "three", 3, 2, false);
  read(x, "three.obj");
  ASSERT_EQ(attrLong(x, "numgroups"), 3);
  // Cleared by hand so that the check below sees the effect of texgroup and not a flag left by the
  // read.
  x->rebuild = 0;
  send(x, "texgroup", {whole(2), sym("wood")});
  // Group numbers in messages start at 1 while the mesh array starts at 0, so group 2 is
  // meshes[1].
  EXPECT_EQ(x->meshes[1]->texture, gensym("wood"));
  EXPECT_EQ(x->meshes[0]->texture, nullptr);
  EXPECT_TRUE(x->rebuild);
  x->rebuild = 0;
  zel::test::TestConsole console;
  send(x, "texgroup", {whole(9), sym("wood")});
  // The rebuild flag is set even though group 9 does not exist; the message posts the error as
  // well.
  EXPECT_TRUE(x->rebuild);
  const auto lines = vek::test::texts(console);
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_NE(lines[0].find("rvx.gl.model: non-existent group 9"), std::string::npos) << lines[0];
  send(x, "texgroup", {whole(2)});
  EXPECT_EQ(x->meshes[1]->texture, nullptr) << "no name: none";
}

TEST_F(Model, SendmaterialRenamesTheColourSelectors) {
  t_rvx_gl_model *x = objModel("paint", 2, 2, false);
  ASSERT_EQ(attrLong(x, "numgroups"), 2);
  // The short selector "diffuse" has to reach the material's mat_diffuse. "shininess", sent
  // further down, has the same name on both sides.
  send(x, "sendmaterial", {whole(1), sym("diffuse"), num(0.1), num(0.2), num(0.3), num(0.4)});
  t_rvx_ob3d *c = rvx_gl_model_mat_getob3d(x->meshes[0]->material);
  ASSERT_NE(c, nullptr);
  const float want[4] = {0.1f, 0.2f, 0.3f, 0.4f};
  for (int i = 0; i < 4; ++i) EXPECT_FLOAT_EQ(c->mat_diffuse[i], want[i]) << i;
  send(x, "sendmaterial", {whole(1), sym("shininess"), num(33)});
  EXPECT_FLOAT_EQ(c->shininess, 33.f);
  // Group 2's material is another object and keeps its own.
  t_rvx_ob3d *other = rvx_gl_model_mat_getob3d(x->meshes[1]->material);
  ASSERT_NE(other, nullptr);
  EXPECT_FLOAT_EQ(other->mat_diffuse[0], 0.5f);
  // There are two groups, so 3 is out of range. If it were clipped to the last group, group 2's
  // red part would change from 0.5 to 1.
  send(x, "sendmaterial", {whole(3), sym("diffuse"), num(1), num(1), num(1), num(1)});
  EXPECT_FLOAT_EQ(other->mat_diffuse[0], 0.5f) << "no group 3";
}

TEST_F(Model, SendtextureToAnUnknownNameReportsAndAnswersEror) {
  t_rvx_gl_model *x = objModel("known", 2, 2, true);
  ASSERT_EQ(linklist_getsize(x->textures), 1);
  // The method is fetched and called directly because the error code is its return value, which
  // send() would drop.
  method fn = zgetfn(&x->ob, gensym("sendtexture"));
  ASSERT_NE(fn, nullptr);
  zel::test::TestConsole console;
  t_atom args[2] = {sym("nosuch"), sym("filter")};
  EXPECT_EQ((t_zel_err)(t_ptr_int)vek::invoke(fn, &x->ob, gensym("sendtexture"), 2L, args), vekCode("EROR"));
  const auto lines = vek::test::texts(console);
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_NE(lines[0].find("can't find file texture nosuch"), std::string::npos) << lines[0];
  // A texture of the model's takes the message.
  t_atom toKnown[3] = {sym("known_checker.png"), sym("filter"), sym("nearest")};
  vek::invoke(fn, &x->ob, gensym("sendtexture"), 3L, toKnown);
  EXPECT_EQ(object_attr_getsym(linklist_getindex(x->textures, 0), gensym("filter")), gensym("nearest"));
}

TEST_F(Model, RenamingUnloadsAndTheNextDrawRebuildsUnderTheNewName) {
  t_rvx_gl_model *x = objModel("car", 2, 2, false);
  ASSERT_TRUE(x->built);
  // The names of materials and nodes contain the model's name, so everything built is discarded.
  // The import is kept, which is why read stays set and the next draw can build without reading
  // the file again.
  object_attr_setsym(x, gensym("name"), gensym("truck"));
  EXPECT_FALSE(x->built);
  EXPECT_TRUE(x->read);
  EXPECT_EQ(x->meshes, nullptr);
  rvx_gl_model_draw(x);
  ASSERT_TRUE(x->built);
  EXPECT_EQ(static_cast<t_rvx_gl_model_mat *>(linklist_getindex(x->materials, 0))->dictname, gensym("truck_material_0"));
  // rfind with position 0 tests for a prefix: 0 means the name starts with "truck_".
  for (const std::string &n : ask(x, "getnodenames")) EXPECT_EQ(n.rfind("truck_", 0), 0u) << n;
}

TEST_F(Model, NodeAndBoneNames) {
  t_rvx_gl_model *x = gltfModel("tree", "nested_nodes.gltf", modeltest::gltf(nested()));
  ASSERT_TRUE(x->built);
  // Depth-first order: left's child leaf comes before right, though right has the lower index in
  // the file.
  EXPECT_EQ(ask(x, "getnodenames"), (std::vector<std::string>{"tree_root", "tree_left", "tree_leaf", "tree_right"}));
  EXPECT_TRUE(ask(x, "getbonenames").empty());
  EXPECT_EQ(attrLong(x, "hasbones"), 0);
  EXPECT_EQ(x->skeleton, nullptr);

  t_rvx_gl_model *robot = gltfModel("robot", "skinned_bar.gltf", modeltest::skinnedBar());
  ASSERT_TRUE(robot->built);
  EXPECT_EQ(attrLong(robot, "hasbones"), 1);
  // The file calls the first bone "./arm"; the "./" is gone from the name the model gives it.
  EXPECT_EQ(ask(robot, "getbonenames"), (std::vector<std::string>{"robot_arm", "robot_hand"}));
  ASSERT_NE(robot->skeleton, nullptr);
  // The skeleton list holds the top of the bone chain. The hand is reached through the arm, so
  // there is one entry for two bones.
  ASSERT_EQ(linklist_getsize(robot->skeleton), 1);
  EXPECT_EQ(static_cast<t_rvx_gl_model_node *>(linklist_getindex(robot->skeleton, 0))->name, gensym("robot_arm"));
  EXPECT_EQ(attrLong(robot, "numanimations"), 1);
  // The mesh's bones are made with the nodes of their names.
  t_rvx_gl_model_mesh *mesh = robot->meshes[0];
  EXPECT_EQ(linklist_getsize(mesh->bonenames), 2);
  ASSERT_NE(node(robot, "robot_hand"), nullptr);
  EXPECT_NE(node(robot, "robot_hand")->aibone, nullptr);
}

TEST_F(Model, NodeNamesStopAtTheFirst1024) {
  std::vector<Node> many = {{"root", {}}};
  // The root plus 1099 direct children makes 1100 nodes. They sit side by side, so the limit on
  // depth plays no part here.
  for (int i = 1; i < 1100; ++i) {
    many[0].children.push_back(i);
    many.push_back({"n" + std::to_string(i), {}});
  }
  t_rvx_gl_model *x = gltfModel("many", "many.gltf", modeltest::gltf(many));
  ASSERT_TRUE(x->built);
  // The scene keeps all 1100 names; the limit of 1024 applies to the answer of the message.
  ASSERT_EQ(linklist_getsize(x->scene.nodenames), 1100);
  const auto names = ask(x, "getnodenames");
  ASSERT_EQ(names.size(), 1024u);
  EXPECT_EQ(names.front(), "many_root");
}

TEST_F(Model, TheMaterialDictionaryHoldsTheDescriptionAndTheColours) {
  t_rvx_gl_model *x = objModel("dict", 2, 2, false);
  const auto answer = ask(x, "getmaterial_dict", {whole(1)});
  ASSERT_EQ(answer.size(), 2u);
  EXPECT_EQ(answer[0], "dictionary");
  const t_rvx_gl_model_mat *m = x->meshes[0]->material;
  EXPECT_EQ(answer[1], m->dictname->s_name);
  // This lookup takes a reference, which is given back below once the values have been read.
  auto *d = reinterpret_cast<t_dictionary *>(dictobj_findregistered_retain(gensym(answer[1].c_str())));
  ASSERT_NE(d, nullptr);
  t_symbol *type = nullptr;
  EXPECT_EQ(dictionary_getsym(d, gensym("type"), &type), KERR_NONE);
  EXPECT_EQ(type, gensym("rvx_gl_model_colors")) << "the description first";
  for (const char *key : {"mat_diffuse", "mat_specular", "mat_ambient", "mat_emission"}) {
    long n = 0;
    t_atom *atoms = nullptr;
    ASSERT_EQ(dictionary_getatoms(d, gensym(key), &n, &atoms), KERR_NONE) << key;
    EXPECT_EQ(n, 4) << key;
    for (long i = 0; i < n; ++i) EXPECT_EQ(atom_gettype(atoms + i), atomtype_float) << key;
    // The expected numbers come from writeObj: Kd of mat0 starts with 0.25, and the third value of
    // Ks is 0.3.
    if (std::string(key) == "mat_diffuse") {
      EXPECT_FLOAT_EQ((float)atom_getfloat(atoms), 0.25f);
    }
    if (std::string(key) == "mat_specular") {
      EXPECT_FLOAT_EQ((float)atom_getfloat(atoms + 2), 0.3f);
    }
  }
  double shininess = 0;
  EXPECT_EQ(dictionary_getfloat(d, gensym("shininess"), &shininess), KERR_NONE);
  EXPECT_GT(shininess, 0.0);
  dictobj_release(reinterpret_cast<t_object *>(d));
  EXPECT_TRUE(ask(x, "getmaterial_dict", {whole(5)}).empty());
}

TEST_F(Model, MatrixOutputColoursFollowTheDrawFlags) {
  t_rvx_gl_model *x = objModel("out", 2, 2, false);
  t_rvx_gl_model_mat *m = x->meshes[0]->material;
  ASSERT_NE(rvx_gl_model_mat_getob3d(m), nullptr);
  const struct {
    // Expected results for each row: color means that the diffuse colour is copied to the object's
    // colour, all means that the whole set of material colours and the shininess is copied.
    long flags, on;
    bool color, all;
  } kCases[] = {
      {0x8, 1, true, false},   // diffuse only
      {0x10, 1, false, true},  // all colour values
      {0x20, 1, false, true},
      {0x18, 1, false, true},  // all wins over diffuse
      {0x10, 0, false, false}, // switched off
      {0x1, 1, false, false},  // neither
  };
  for (const auto &c : kCases) {
    // The target is reset for each row to 0.9 and 1, values the material does not use, so that a
    // copied value stands out and nothing carries over from the row before.
    t_rvx_ob3d *r = x->ob3d;
    for (int i = 0; i < 4; ++i) r->color[i] = r->mat_diffuse[i] = r->mat_specular[i] = 0.9f;
    r->shininess = 1;
    rvx_gl_model_mat_apply(m, r, c.flags, c.on);
    // The base's "color" also sets "mat_diffuse"; the other colours are the material's alone.
    EXPECT_FLOAT_EQ(r->color[0], c.color ? 0.25f : 0.9f) << c.flags << " " << c.on;
    // For flags 0x8 this becomes 0.25 through the base's colour setter; for 0x10, 0x20 and 0x18
    // the material sets it directly while color stays at 0.9.
    EXPECT_FLOAT_EQ(r->mat_diffuse[0], c.all || c.color ? 0.25f : 0.9f) << c.flags << " " << c.on;
    EXPECT_FLOAT_EQ(r->mat_specular[0], c.all ? 0.1f : 0.9f) << c.flags << " " << c.on;
    EXPECT_FLOAT_EQ(r->shininess, c.all ? 12.f : 1.f) << c.flags << " " << c.on;
  }
}

TEST_F(Model, TheAnimatorPutsTheBonesAtTheirKeysAndStopsWhenDisabled) {
  t_rvx_gl_model *x = gltfModel("robot", "skinned_bar.gltf", modeltest::skinnedBar());
  ASSERT_TRUE(x->built);
  EXPECT_EQ(ask(x, "getanimnames"), std::vector<std::string>{"lift"});
  const auto dict = ask(x, "getanim_dict");
  ASSERT_EQ(dict.size(), 2u);
  EXPECT_EQ(dict[0], "dictionary");
  auto *d = reinterpret_cast<t_dictionary *>(dictobj_findregistered_retain(gensym(dict[1].c_str())));
  ASSERT_NE(d, nullptr);
  t_object *one = nullptr;
  // The inner dictionary belongs to the outer one, so d is released only after the last value has
  // been read from it.
  ASSERT_EQ(dictionary_getdictionary(d, gensym("animation_0"), &one), KERR_NONE);
  auto *anim = reinterpret_cast<t_dictionary *>(one);
  t_symbol *name = nullptr;
  double duration = 0;
  t_atom_long channels = 0;
  dictionary_getsym(anim, gensym("name"), &name);
  dictionary_getfloat(anim, gensym("duration"), &duration);
  dictionary_getlong(anim, gensym("channels"), &channels);
  EXPECT_EQ(name, gensym("lift"));
  EXPECT_NEAR(duration, 1.0, 1e-6);
  EXPECT_EQ(channels, 1);
  dictobj_release(reinterpret_cast<t_object *>(d));

  t_rvx_gl_model_node *hand = node(x, "robot_hand");
  ASSERT_NE(hand, nullptr);
  // The first atom is the animation's index and the second the time. Halfway through a linear move
  // from y 0 to y 2 the hand is at y 1 locally; the arm's y 1 on top gives 2 in the world.
  send(x, "animtime", {whole(0), num(0.5)});
  EXPECT_NEAR(hand->localmatrix[13], 1.0, 1e-4) << "halfway from 0 to 2";
  EXPECT_NEAR(hand->worldmatrix[13], 2.0, 1e-4) << "under the arm at 1";
  send(x, "animtime", {whole(0), num(0.25)});
  // At 0.25 the local y is 0.5, and with the arm's 1 the world y is 1.5. Element 13 holds the y
  // translation.
  EXPECT_NEAR(hand->worldmatrix[13], 1.5, 1e-4);
  send(x, "animenable", {whole(0), whole(0)});
  // If the animation still ran, time 0.9 would put the hand at 1.8 + 1 = 2.8; it has to stay at
  // 1.5.
  send(x, "animtime", {whole(0), num(0.9)});
  EXPECT_NEAR(hand->worldmatrix[13], 1.5, 1e-4) << "a disabled animation moves nothing";
}

TEST_F(Model, MaterialModeRMTLTurnsLightingOn) {
  t_rvx_gl_model *x = model("lit");
  // Checked first, so that the 1 below is known to come from setting the mode.
  EXPECT_EQ(attrLong(x, "lighting_enable"), 0);
  object_attr_setlong(x, gensym("material_mode"), 3);
  EXPECT_EQ(attrLong(x, "lighting_enable"), 1);
  EXPECT_EQ(attrLong(x, "material_mode"), 3);
}

TEST_F(Model, TheNormalisationMatrixFitsTheModelIntoPlusMinusOne) {
  t_rvx_gl_model *x = objModel("fit", 2, 2, false);  // x 0..3, y 0..1
  ASSERT_TRUE(x->built);
  rvx_gl_model_draw(x);
  // The longest side is x, 3 units, so one scale of 2/3 serves both axes. The centre (1.5, 0.5)
  // moves to the origin: x 0..3 becomes -1..1, and y 0..1 becomes -1/3..1/3.
  const float scale = 2.f / 3.f;
  EXPECT_FLOAT_EQ(x->invxform[0], scale);
  EXPECT_FLOAT_EQ(x->invxform[5], scale);
  EXPECT_FLOAT_EQ(x->invxform[12], -1.5f * scale);
  EXPECT_FLOAT_EQ(x->invxform[13], -0.5f * scale);
  object_attr_setlong(x, gensym("normalize"), 0);
  // Changing the attribute marks the model for a rebuild; the matrix itself is worked out again by
  // the next draw, here as the identity's scale and offset.
  EXPECT_TRUE(x->rebuild);
  rvx_gl_model_draw(x);
  EXPECT_FLOAT_EQ(x->invxform[0], 1.f);
  EXPECT_FLOAT_EQ(x->invxform[12], 0.f);
}

// ---- the clipboard export

struct ClipBox {
  std::string text;
  // The first two values of the box's patching_rect, or -1 for both when it has none.
  double x, y;
  std::string id;
};

// Flattens an exported patcher into plain strings and numbers, so the caller may free the
// dictionary afterwards. Boxes are returned; cords are appended to lines as "id:outlet" and
// "id:inlet" pairs. Without a box list it returns early and leaves lines as it was.
std::vector<ClipBox> clipBoxes(t_dictionary *d, std::vector<std::pair<std::string, std::string>> &lines) {
  std::vector<ClipBox> out;
  t_object *patcher = nullptr;
  // The content may sit inside a "patcher" entry or directly at the top level; both forms are
  // accepted.
  if (dictionary_getdictionary(d, gensym("patcher"), &patcher) == KERR_NONE && patcher)
    d = reinterpret_cast<t_dictionary *>(patcher);
  t_object *boxes = nullptr;
  if (dictionary_getatomarray(d, gensym("boxes"), &boxes) != KERR_NONE || !boxes) return out;
  long n = 0;
  t_atom *atoms = nullptr;
  atomarray_getatoms(reinterpret_cast<t_atomarray *>(boxes), &n, &atoms);
  for (long i = 0; i < n; ++i) {
    auto *wrapper = reinterpret_cast<t_dictionary *>(atom_getobj(atoms + i));
    t_object *boxObj = nullptr;
    // Entries without an inner "box" dictionary are skipped, so the tests' count of boxes covers
    // well-formed entries.
    if (!wrapper || dictionary_getdictionary(wrapper, gensym("box"), &boxObj) != KERR_NONE) continue;
    auto *box = reinterpret_cast<t_dictionary *>(boxObj);
    ClipBox b{"", -1, -1, ""};
    t_symbol *s = nullptr;
    if (dictionary_getsym(box, gensym("text"), &s) == KERR_NONE && s) b.text = s->s_name;
    if (dictionary_getsym(box, gensym("id"), &s) == KERR_NONE && s) b.id = s->s_name;
    long rn = 0;
    t_atom *rect = nullptr;
    if (dictionary_getatoms(box, gensym("patching_rect"), &rn, &rect) == KERR_NONE && rn >= 2) {
      b.x = atom_getfloat(rect);
      b.y = atom_getfloat(rect + 1);
    }
    out.push_back(b);
  }
  t_object *cords = nullptr;
  if (dictionary_getatomarray(d, gensym("lines"), &cords) == KERR_NONE && cords) {
    atomarray_getatoms(reinterpret_cast<t_atomarray *>(cords), &n, &atoms);
    for (long i = 0; i < n; ++i) {
      auto *wrapper = reinterpret_cast<t_dictionary *>(atom_getobj(atoms + i));
      t_object *lineObj = nullptr;
      if (!wrapper || dictionary_getdictionary(wrapper, gensym("patchline"), &lineObj) != KERR_NONE) continue;
      auto *line = reinterpret_cast<t_dictionary *>(lineObj);
      long sn = 0, dn = 0;
      t_atom *src = nullptr, *dst = nullptr;
      dictionary_getatoms(line, gensym("source"), &sn, &src);
      dictionary_getatoms(line, gensym("destination"), &dn, &dst);
      // A cord end must have exactly two atoms, the box id and the outlet or inlet number, for the
      // indexing below to be valid.
      if (sn == 2 && dn == 2)
        lines.push_back({text(src[0]) + ":" + text(src[1]), text(dst[0]) + ":" + text(dst[1])});
    }
  }
  return out;
}

// Reads the clipboard back as a dictionary that the caller must free, or null if there is none in
// time.
t_dictionary *clipboardDictionary() {
  t_object *c = static_cast<t_object *>(object_new(gensym("nobox"), gensym("clipboard")));
  if (!c) return nullptr;
  t_dictionary *d = nullptr;
  // The content may not be there at once, so events are pumped and the request repeated. A
  // dictionary left by an unsuccessful try is freed before the next one.
  zel::test::ui::pumpUntil([&] {
    if (d) object_free(d);
    d = nullptr;
    return (long)(t_ptr_int)object_method(c, gensym("todictionary"), &d) == 0 && d;
  }, 2000);
  object_free(c);
  return d;
}

TEST_F(Model, CopyNodesToClipboardMakesAColumnOfConnectedNodeBoxes) {
  t_rvx_gl_model *x = gltfModel("three", "three.gltf", modeltest::gltf({{"root", {1, 2}}, {"a", {}}, {"b", {}}}));
  ASSERT_TRUE(x->built);
  send(x, "copynodestoclipboard");
  EXPECT_EQ(x->patcher, nullptr) << "the temporary patcher is gone";
  // The node records that it has been copied.
  EXPECT_EQ(node(x, "three_a")->clipboard, 1);
  t_dictionary *d = clipboardDictionary();
  ASSERT_NE(d, nullptr);
  std::vector<std::pair<std::string, std::string>> lines;
  const auto boxes = clipBoxes(d, lines);
  object_free(d);
  ASSERT_EQ(boxes.size(), 3u);
  // Rows are 25 apart (20, 45, 70), and each level of the tree moves a box 30 to the right (20,
  // then 50).
  const struct {
    const char *text;
    double x, y;
  } kWant[] = {{"rvx.anim.node @name three_root", 20, 20},
               {"rvx.anim.node @name three_a", 50, 45},
               {"rvx.anim.node @name three_b", 50, 70}};
  for (size_t i = 0; i < 3; ++i) {
    EXPECT_EQ(boxes[i].text, kWant[i].text) << i;
    EXPECT_EQ(boxes[i].x, kWant[i].x) << i;
    EXPECT_EQ(boxes[i].y, kWant[i].y) << i;
  }
  ASSERT_EQ(lines.size(), 2u);
  // Box ids are made during the export, so the expected cords are built from the ids found: the
  // root's outlet 0 to inlet 0 of each child.
  std::vector<std::pair<std::string, std::string>> want = {{boxes[0].id + ":0", boxes[1].id + ":0"},
                                                           {boxes[0].id + ":0", boxes[2].id + ":0"}};
  // Both sides are sorted, because the order of the cords is not part of what is tested.
  std::sort(lines.begin(), lines.end());
  std::sort(want.begin(), want.end());
  EXPECT_EQ(lines, want);
}

TEST_F(Model, AHostileNodeNameStaysOneNameInItsBox) {
  // Quotes, spaces, "@" words and a final backslash: put into the box text unquoted, this would
  // end the name early and add attributes to the box.
  const std::string evil = "x\" @zelclass message @text \"boom\\";
  t_rvx_gl_model *x = gltfModel("m", "evil.gltf", modeltest::gltf({{"root", {1}}, {evil, {}}}));
  ASSERT_TRUE(x->built);
  send(x, "copynodestoclipboard");
  t_dictionary *d = clipboardDictionary();
  ASSERT_NE(d, nullptr);
  std::vector<std::pair<std::string, std::string>> lines;
  const auto boxes = clipBoxes(d, lines);
  object_free(d);
  ASSERT_EQ(boxes.size(), 2u);
  EXPECT_EQ(boxes[0].text, "rvx.anim.node @name m_root");
  // Just the start is compared here; how the name is quoted is left open and is checked by parsing
  // it below.
  EXPECT_EQ(boxes[1].text.rfind("rvx.anim.node @name ", 0), 0u) << boxes[1].text;
  // The box text, read back as atoms, is the class, "@name" and one name.
  t_atom *atoms = nullptr;
  long n = 0;
  // Starting with a count of 0 and a null pointer makes the parser allocate the atoms, hence the
  // sysmem_freeptr at the end.
  ASSERT_EQ(atom_setparse(&n, &atoms, boxes[1].text.c_str()), KERR_NONE);
  ASSERT_EQ(n, 3) << boxes[1].text;
  EXPECT_EQ(text(atoms[2]), "m_" + evil);
  sysmem_freeptr(atoms);
}

// ---- broken and hostile files

TEST_F(Model, BrokenFilesAreRefusedWithoutAScene) {
  const std::string gltf = modeltest::gltf(nested());
  std::vector<Node> chain;
  for (int i = 0; i < 2000; ++i) chain.push_back({"d" + std::to_string(i), {}});
  // Each node's one child is the next node, giving a single branch 2000 levels deep. The bound i +
  // 1 < 2000 leaves the last node without a child, so no index points past the list.
  for (int i = 0; i + 1 < 2000; ++i) chain[(size_t)i].children = {i + 1};
  const struct {
    const char *name;
    std::string bytes;
    long names;  // -1: refused
  } kFiles[] = {
      {"garbage.obj", std::string("\x01\x02\xff\xfe garbage \x00\x7f", 16), -1},
      {"truncated.gltf", gltf.substr(0, gltf.size() / 2), -1},
      {"empty.gltf", "", -1},
      {"badindex.obj", "v 0 0 0\nv 1 0 0\nv 0 1 0\nf 1 2 99\n", -1},
      {"badbuffer.gltf",
       "{\"asset\":{\"version\":\"2.0\"},\"scenes\":[{\"nodes\":[0]}],\"nodes\":[{\"mesh\":0}],"
       "\"meshes\":[{\"primitives\":[{\"attributes\":{\"POSITION\":0}}]}],"
       "\"accessors\":[{\"bufferView\":7,\"componentType\":5126,\"count\":99999,\"type\":\"VEC3\"}]}",
       -1},
      {"skin_without_inverse.gltf", modeltest::skinnedBar(false), -1},
      // Nodes deeper than 256 levels are left out.
      {"deep.gltf", modeltest::gltf(chain), 257},
  };
  for (const auto &f : kFiles) {
    dir_.write(f.name, f.bytes);
    zel::test::TestConsole console;
    // A fresh model for each file keeps the rows independent. They share one name, and the earlier
    // ones stay alive until TearDown.
    t_rvx_gl_model *x = model("broken");
    read(x, f.name);
    if (f.names < 0) {
      EXPECT_FALSE(x->built) << f.name;
      EXPECT_FALSE(x->read) << f.name;
      EXPECT_EQ(attrLong(x, "numgroups"), 0) << f.name;
      EXPECT_EQ(x->meshes, nullptr) << f.name;
      EXPECT_FALSE(vek::test::texts(console).empty()) << f.name << ": says why";
    } else {
      ASSERT_TRUE(x->built) << f.name;
      // Of the 2000 nodes in the chain the root and 256 levels below it remain, which makes 257.
      EXPECT_EQ(linklist_getsize(x->scene.nodenames), f.names) << f.name;
      EXPECT_EQ(ask(x, "getnodenames").size(), (size_t)f.names) << f.name;
    }
  }
}

TEST_F(Model, AMaterialIndexPastTheListLeavesTheGroupWithoutAMaterial) {
  t_rvx_gl_model *x = objModel("index", 2, 2, false);
  ASSERT_TRUE(x->built);
  // Assimp's validation refuses such an index in a file; the import is
  // changed in place, and the rename builds the scene from it again.
  aiMesh *mesh = x->scene.scene->mMeshes[1];
  // Kept so that the import can be given its own value back before it is released with the model.
  const unsigned kept = mesh->mMaterialIndex;
  mesh->mMaterialIndex = 99;
  // A rename discards what was built but keeps the import in memory, so the draw builds from the
  // changed index.
  object_attr_setsym(x, gensym("name"), gensym("index2"));
  rvx_gl_model_draw(x);
  ASSERT_TRUE(x->built);
  EXPECT_NE(x->meshes[0]->material, nullptr);
  EXPECT_EQ(x->meshes[1]->material, nullptr);
  EXPECT_EQ(x->meshes[1]->filetextures, 0);
  // Group 2 exists but has no material, so both messages must cope with a null pointer: this one
  // does nothing, the next gives no answer.
  send(x, "sendmaterial", {whole(2), sym("diffuse"), num(1), num(1), num(1), num(1)});
  EXPECT_TRUE(ask(x, "getmaterial_dict", {whole(2)}).empty());
  mesh->mMaterialIndex = kept;
}

}  // namespace

namespace {

// Without the loader class (this program registers it only in the tests
// above; each case runs in a process of its own) and with no
// "rvx.gl.model" bundle on the search path.
class ModelWithoutLoader : public testing::Test {
 protected:
  void SetUp() override {
    vek::test::startEngineWithWindows();
    vekstatus_initgl();
    // Registration lasts for the whole process. If an earlier test has registered the loader, the
    // condition this fixture needs cannot be met, and the test is skipped instead of failing.
    if (rvx_class_findbyname(gensym("rvx_gl_model_assimp")))
      GTEST_SKIP() << "the loader class is registered in this process";
  }
  zel::test::TempFolder dir_;
};

TEST_F(ModelWithoutLoader, IsMadeButNeverBuildsAScene) {
  modeltest::writeObj(dir_, "two_groups", 2, 2, false);
  auto *x = static_cast<t_rvx_gl_model *>(rvx_object_new(gensym("rvx_gl_model"), gensym("")));
  ASSERT_NE(x, nullptr);
  // The model is created even so; a null loader is a state that each later message and draw has to
  // handle.
  EXPECT_EQ(x->loader, nullptr);
  t_atom a;
  atom_setsym(&a, gensym(dir_.file("two_groups.obj").c_str()));
  t_atom rv;
  atom_setlong(&rv, 0);
  object_method_typed(x, gensym("read"), 1, &a, &rv);
  // The read may still answer with an array, which the caller has to free.
  if (atom_gettype(&rv) == atomtype_obj) object_free(atom_getobj(&rv));
  // A draw would normally build a scene that is still missing; here it must return without one.
  rvx_gl_model_draw(x);
  EXPECT_FALSE(x->read);
  EXPECT_FALSE(x->built);
  EXPECT_EQ(object_attr_getlong(x, gensym("numgroups")), 0);
  // This fixture keeps no list of objects, so the test frees its own.
  object_free(x);
}

}  // namespace
