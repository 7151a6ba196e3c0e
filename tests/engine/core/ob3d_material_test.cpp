// Material description files: written from a 3D object's attributes (and
// the material it names), read back into an internal material or into a
// material object, and a plain object drawing in the imported colour.
#include <cstdio>
#include <cstring>
#include <cstdlib>
#include <string>
#include <vector>

#include "engine/core/gl_mesh_internal.h"
#include "tests/engine/core/ob3d_testing.h"
#include "tests/engine/core/ob3d_watch_testing.h"
#include "tests/support/log_capture.h"
#include "tests/support/temp_folder.h"
#include "zel/dictionary_access.h"
#include "zel/path.h"

namespace {

using vek::test::newThing;
using vek::test::Ob3dThing;
using vek::test::rec;
using vek::test::setText;
using vek::test::valueOf;

// Sends export_material and import_material and checks the results in the written file, in the
// object's attributes and in the internal material kept in its record. send calls the registered
// method with one symbol, and described reads parameters and textures back through the dictionary
// a material answers. The fixture makes its temporary folder the default path, so a bare name
// given to export lands there, while files written there are imported by full path. Objects
// collected in owned_ are freed from back to front, an order the tests with watchers use. The last
// test stands outside the fixture and checks drawn pixels.
std::string fixture(const char *name) {
  const char *root = std::getenv("ZEL_TEST_FIXTURES");
  return std::string(root ? root : "tests/fixtures") + "/engine/" + name;
}

// Compares whole console lines, so a message with other text around it does not count.
bool saw(const zel::test::TestConsole &console, const std::string &text) {
  for (const auto &l : console.lines())
    if (l.text == text) return true;
  return false;
}

// The message's answer: the method the class registered, called as the
// framework calls a public method.
t_zel_err send(void *x, const char *message, const std::string &name) {
  t_atom a;
  atom_setsym(&a, gensym(name.c_str()));
  using Public = t_zel_err (*)(t_object *, t_symbol *, long, t_atom *);
  auto f = reinterpret_cast<Public>(rvx_object_getmethod(x, gensym(message)));
  // A class that lacks the message gives an error code here, so a check for KERR_NONE fails
  // cleanly and no null pointer is called.
  if (!f) return kVekEror;
  return f(static_cast<t_object *>(x), gensym(message), 1, &a);
}

// The description a material answers, its entries as text.
std::string described(t_object *material, const char *key, const char *sub = nullptr) {
  // The dictionary answered here is freed by this function on every way out, including the early
  // return for a missing sub-dictionary.
  auto *d = static_cast<t_dictionary *>(object_method(material, gensym("get_description"), gensym("")));
  if (!d) return "no description";
  t_dictionary *from = d;
  t_object *inner = nullptr;
  if (sub) {
    if (dictionary_getdictionary(d, gensym(sub), &inner) != KERR_NONE || !inner) {
      object_free(d);
      return "no " + std::string(sub);
    }
    // The inner dictionary still belongs to d. It is only read here and goes when d is freed.
    from = reinterpret_cast<t_dictionary *>(inner);
  }
  long n = 0;
  t_atom *a = nullptr;
  // Stays "absent" when the key is missing, which keeps a missing key apart from one holding no
  // values, where the text ends up empty.
  std::string out = "absent";
  if (dictionary_getatoms(from, gensym(key), &n, &a) == KERR_NONE) {
    out.clear();
    for (long i = 0; i < n; ++i) {
      char buf[64];
      // Symbols are written by name and other atoms as numbers with %g, so 1.0 reads "1" and the
      // four roughness values read "0.1 0.2 0.3 0.4".
      if (atom_gettype(a + i) == atomtype_sym)
        std::snprintf(buf, sizeof buf, "%s", atom_getsym(a + i)->s_name);
      else
        std::snprintf(buf, sizeof buf, "%g", atom_getfloat(a + i));
      out += (i ? " " : "") + std::string(buf);
    }
  }
  object_free(d);
  return out;
}

class Ob3dMaterial : public vek::test::CurrentContext {
 protected:
  void SetUp() override {
    vek::test::CurrentContext::SetUp();
    char name[MAX_FILENAME_CHARS] = {0};
    // Read before the assertion below, so that TearDown has the real value to put back even if
    // SetUp stops there.
    previous_default_ = path_getdefault();
    ASSERT_EQ(path_frompathname(folder_.path().c_str(), &folder_path_, name), 0);
    path_setdefault(folder_path_, 0);
  }
  void TearDown() override {
    // Freed from the back, so later objects go before earlier ones. A test that inserts a watcher
    // at the front therefore has it freed last, after the object it watches.
    for (auto it = owned_.rbegin(); it != owned_.rend(); ++it) object_free(*it);
    path_setdefault(previous_default_, 0);
    vek::test::CurrentContext::TearDown();
  }
  Ob3dThing *thing(const char *context = "") {
    Ob3dThing *x = newThing(0, context);
    // From here the fixture frees the object, so a test must not free what it got from thing(). A
    // test that has to free its object itself calls newThing directly.
    owned_.push_back(&x->ob);
    return x;
  }
  t_object *material(const char *name = nullptr) {
    auto *m = static_cast<t_object *>(rvx_object_new(gensym("rvx_gl_material"), gensym("")));
    // Registering the name is what lets another object refer to this material through its
    // "material" attribute. Without a name it stays reachable by pointer only.
    if (m && name) rvx_object_register(m, gensym(name));
    owned_.push_back(m);
    return m;
  }
  zel::test::TempFolder folder_;
  short folder_path_ = 0;
  short previous_default_ = 0;
  std::vector<t_object *> owned_;
};

TEST_F(Ob3dMaterial, ExportWithoutAMaterialWritesTheNameAndTheSevenAttributesInOrder) {
  Ob3dThing *x = thing();
  setText(x, "color", "0.25 0.5 0.75 1");
  setText(x, "mat_diffuse", "1 0 0 1");
  setText(x, "shininess", "20");
  ASSERT_EQ(send(x, "export_material", "plain.rvxmtl"), KERR_NONE);
  const std::string bytes = folder_.read("plain.rvxmtl");
  ASSERT_FALSE(bytes.empty());
  const char *order[] = {"\"filename\"",     "\"color\"",        "\"mat_emission\"", "\"mat_ambient\"",
                         "\"mat_diffuse\"",  "\"mat_specular\"", "\"shininess\"",    "\"fog_params\""};
  size_t at = 0;
  // Each key must start no earlier than the one before it: at begins at 0 and moves to every
  // position found. A swapped pair fails at the second key of the pair.
  for (const char *key : order) {
    const size_t found = bytes.find(key);
    ASSERT_NE(found, std::string::npos) << key << " in " << bytes;
    EXPECT_GE(found, at) << key << " comes in its place: " << bytes;
    at = found;
  }
  t_dictionary *d = nullptr;
  ASSERT_EQ(dictionary_read("plain.rvxmtl", folder_path_, &d), KERR_NONE);
  ASSERT_NE(d, nullptr);
  // Eight entries are the filename and the seven attributes, so an extra key in the file fails
  // here even though the order check would not notice it.
  EXPECT_EQ(dictionary_getentrycount(d), 8);
  t_symbol *filename = nullptr;
  EXPECT_EQ(dictionary_getsym(d, gensym("filename"), &filename), KERR_NONE);
  EXPECT_EQ(filename, gensym("plain.rvxmtl"));
  for (const char *attr : {"color", "mat_emission", "mat_ambient", "mat_diffuse", "mat_specular", "shininess",
                           "fog_params"}) {
    long n = 0;
    t_atom *a = nullptr;
    ASSERT_EQ(dictionary_getatoms(d, gensym(attr), &n, &a), KERR_NONE) << attr;
    std::string text;
    for (long i = 0; i < n; ++i) {
      char buf[32];
      std::snprintf(buf, sizeof buf, "%g", atom_getfloat(a + i));
      text += (i ? " " : "") + std::string(buf);
    }
    // The atoms were joined with single spaces and %g, the form in which valueOf is expected to
    // answer, so the file is compared with the live object and not with fixed numbers.
    EXPECT_EQ(text, valueOf(x, attr)) << attr;
  }
  object_free(d);
}

TEST_F(Ob3dMaterial, ExportFromAnObjectNamingAMaterialPutsTheMaterialsDescriptionFirst) {
  t_object *m = material("exportmat");
  // A value set by hand, to be found again in the file as proof that the named material was asked
  // for its description.
  setText(m, "diffuse_model", "toon");
  Ob3dThing *x = thing();
  setText(x, "material", "exportmat");
  std::string logged;
  {
    // The program log is off in the tests; on for the thumbnail's line.
    unsetenv("ZEL_LOGGING");
    zel::test::LogCapture log;
    ASSERT_EQ(send(x, "export_material", "named.rvxmtl"), KERR_NONE);
    // The log is taken inside the block, while logging is still on and the capture still exists.
    logged = log.take();
    setenv("ZEL_LOGGING", "disabled", 1);
  }
  EXPECT_NE(logged.find("no thumbnail written for " + folder_.file("named.rvxmtl")), std::string::npos)
      << "the thumbnail is asked for with the full path: " << logged;
  const std::string bytes = folder_.read("named.rvxmtl");
  const size_t model = bytes.find("\"diffuse_model\"");
  ASSERT_NE(model, std::string::npos) << bytes;
  // The material's own keys come before the filename entry, which is the first key when no
  // material is named.
  EXPECT_LT(model, bytes.find("\"filename\""));
  EXPECT_NE(bytes.find("\"toon\""), std::string::npos);
  EXPECT_NE(bytes.find("\"params\""), std::string::npos);
}

TEST_F(Ob3dMaterial, ExportIntoAFolderThatCannotBeWrittenPostsAndAnswersTheCode) {
  zel::test::TestConsole console;
  Ob3dThing *x = thing();
  EXPECT_NE(send(x, "export_material", "nosuchfolder/m.rvxmtl"), KERR_NONE);
  // The posted line repeats the name as it was given, folder included.
  EXPECT_TRUE(saw(console, "unable to save Ruvex material file nosuchfolder/m.rvxmtl"));
  EXPECT_FALSE(folder_.exists("nosuchfolder/m.rvxmtl"));
}

TEST_F(Ob3dMaterial, NamesTooLongForAPathAreRefusedBeforeAnyFileIsTouched) {
  Ob3dThing *x = thing();
  // Ten characters over the path limit, so the name alone is too long before any folder is put in
  // front of it.
  const std::string longName(MAX_PATH_CHARS + 10, 'a');
  EXPECT_NE(send(x, "export_material", longName), KERR_NONE);
  EXPECT_NE(send(x, "import_material", longName), KERR_NONE);
  EXPECT_EQ(rec(x)->internal_material, nullptr);
  // The bit with value 4 is the one a successful import sets in shader_source, so finding it clear
  // shows the refusal came before any state changed.
  EXPECT_EQ(rec(x)->shader_source & 4, 0);
}

TEST_F(Ob3dMaterial, ImportIntoAPlainObjectDrawsWithAnInternalMaterialItReuses) {
  Ob3dThing *x = thing("importctx");
  // These four start at values the import has to change: the name is cleared, lighting and fog go
  // to 1, auto_material goes to 0. Had they started at the final values, the checks below would
  // prove nothing.
  setText(x, "material", "somematerial");
  setText(x, "lighting_enable", "0");
  setText(x, "fog", "0");
  setText(x, "auto_material", "1");
  const std::string file = fixture("brick.rvxmtl");
  ASSERT_EQ(send(x, "import_material", file), KERR_NONE);
  t_object *m = rec(x)->internal_material;
  ASSERT_NE(m, nullptr);
  EXPECT_EQ(rvx_object_classname(m), gensym("rvx_gl_material"));
  // The internal material is made in the context its object draws to.
  EXPECT_EQ(valueOf(m, "drawto"), "importctx");
  EXPECT_EQ(valueOf(x, "material"), "");
  // Only this bit is tested, so the other bits of shader_source may hold anything.
  EXPECT_EQ(rec(x)->shader_source & 4, 4);
  EXPECT_EQ(valueOf(x, "lighting_enable"), "1");
  EXPECT_EQ(valueOf(x, "auto_material"), "0");
  EXPECT_EQ(valueOf(x, "fog"), "1");
  // The name as found, without its folder.
  EXPECT_EQ(rec(x)->matfile, gensym("brick.rvxmtl"));
  // The seven attributes, as a user would have set them.
  const std::vector<std::pair<const char *, const char *>> applied = {
      {"color", "0.2 0.3 0.4 1"},         {"mat_emission", "0 0 0 1"},
      {"mat_ambient", "0.25 0 0 1"},      {"mat_diffuse", "1 0 0 1"},
      {"mat_specular", "0.5 0.5 0.5 1"},  {"shininess", "12"},
      {"fog_params", "0.1 0.2 0.3 1 0.5 2 50"}};
  for (const auto &[attr, value] : applied) EXPECT_EQ(valueOf(x, attr), value) << attr;
  // The material's own keys, its parameters and its textures.
  EXPECT_EQ(valueOf(m, "diffuse_model"), "oren_nayar");
  EXPECT_EQ(valueOf(m, "specular_model"), "phong");
  EXPECT_EQ(valueOf(m, "fog"), "linear");
  EXPECT_EQ(valueOf(m, "heightmap_mode"), "vtf");
  EXPECT_EQ(described(m, "roughness", "params"), "0.1 0.2 0.3 0.4");
  EXPECT_EQ(described(m, "diffuse", "textures"), "brick.png");
  // The material keeps the path as it was sent, while the object's matfile above holds the bare
  // name.
  EXPECT_EQ(valueOf(m, "texture_file"), file);

  ASSERT_EQ(send(x, "import_material", file), KERR_NONE);
  // The same pointer after a second import shows that the material is filled again and not
  // replaced, which pointers and clients attached to it rely on.
  EXPECT_EQ(rec(x)->internal_material, m);

  // A later context name reaches the material.
  setText(x, "drawto", "otherctx");
  EXPECT_EQ(valueOf(m, "drawto"), "otherctx");
}

TEST_F(Ob3dMaterial, ImportAfterTheContextChangedMakesTheMaterialInTheNewContext) {
  Ob3dThing *x = thing("firstctx");
  // Changed while no internal material exists yet. The import therefore has to read the current
  // drawto, since the name given at creation is out of date by then.
  setText(x, "drawto", "secondctx");
  ASSERT_EQ(send(x, "import_material", fixture("brick.rvxmtl")), KERR_NONE);
  ASSERT_NE(rec(x)->internal_material, nullptr);
  EXPECT_EQ(valueOf(rec(x)->internal_material, "drawto"), "secondctx");
}

TEST_F(Ob3dMaterial, ImportIntoAMaterialObjectOverridesItself) {
  t_object *m = material();
  // Asserted first, so that the 1 found after the import is known to come from it.
  ASSERT_EQ(valueOf(m, "override"), "0");
  ASSERT_EQ(send(m, "import_material", fixture("brick.rvxmtl")), KERR_NONE);
  EXPECT_EQ(valueOf(m, "override"), "1");
  EXPECT_EQ(valueOf(m, "diffuse_model"), "oren_nayar");
  EXPECT_EQ(described(m, "roughness", "params"), "0.1 0.2 0.3 0.4");
  // A material has no lighting switch of its own, so the import has to succeed without the steps
  // that set one on a plain object.
  EXPECT_FALSE(vek::test::hasAttr(m, "lighting_enable"));
}

TEST_F(Ob3dMaterial, AFileWithoutParamsOrTexturesStillResetsAndApplies) {
  Ob3dThing *x = thing();
  ASSERT_EQ(send(x, "import_material", fixture("brick.rvxmtl")), KERR_NONE);
  t_object *m = rec(x)->internal_material;
  // The parameter must be there now, or its absence after the second import would say nothing
  // about a reset.
  ASSERT_EQ(described(m, "roughness", "params"), "0.1 0.2 0.3 0.4");
  ASSERT_TRUE(folder_.write("bare.rvxmtl", R"({ "mat_diffuse" : [ 0.0, 1.0, 0.0, 1.0 ], "specular_model" : "blinn" })"));
  ASSERT_EQ(send(x, "import_material", folder_.file("bare.rvxmtl")), KERR_NONE);
  EXPECT_EQ(described(m, "roughness", "params"), "absent") << "the generator was reset";
  EXPECT_EQ(valueOf(x, "mat_diffuse"), "0 1 0 1");
  EXPECT_EQ(valueOf(m, "specular_model"), "blinn");
  // The reset reaches the parameters but not the attributes: roughness is gone, while the model
  // set by the first file stays because the second file does not name one.
  EXPECT_EQ(valueOf(m, "diffuse_model"), "oren_nayar") << "keys the file lacks are kept";
}

TEST_F(Ob3dMaterial, AFailedImportChangesNothing) {
  zel::test::TestConsole console;
  Ob3dThing *x = thing();
  setText(x, "material", "keptmaterial");
  setText(x, "lighting_enable", "0");
  // Kept for comparison as a whole, so that a change in any bit is noticed, not only in the one an
  // import sets.
  const t_atom_long source = rec(x)->shader_source;
  // A file that cannot be found answers exactly this code. For a file that is found but cannot be
  // parsed, the check below accepts any error.
  EXPECT_EQ(send(x, "import_material", "no_such_material_file.rvxmtl"), kVekEror);
  ASSERT_TRUE(folder_.write("broken.rvxmtl", "this is { not a dictionary"));
  EXPECT_NE(send(x, "import_material", folder_.file("broken.rvxmtl")), KERR_NONE);
  // The import was sent a full path, but the posted line names the file without its folder.
  EXPECT_TRUE(saw(console, "unable to load Ruvex material file broken.rvxmtl"));
  EXPECT_EQ(rec(x)->internal_material, nullptr);
  EXPECT_EQ(rec(x)->shader_source, source);
  EXPECT_EQ(valueOf(x, "material"), "keptmaterial");
  EXPECT_EQ(valueOf(x, "lighting_enable"), "0");
}

TEST_F(Ob3dMaterial, MatfileImportsAtOnceAndAnEmptyNameIsStored) {
  Ob3dThing *x = thing();
  // Setting the attribute runs the import before it returns, so the material and the diffuse
  // colour can be checked right away.
  ASSERT_EQ(setText(x, "matfile", fixture("brick.rvxmtl").c_str()), KERR_NONE);
  EXPECT_NE(rec(x)->internal_material, nullptr);
  EXPECT_EQ(valueOf(x, "mat_diffuse"), "1 0 0 1");
  t_atom empty;
  atom_setsym(&empty, gensym(""));
  ASSERT_EQ(object_attr_setvalueof(x, gensym("matfile"), 1, &empty), KERR_NONE);
  // Storing an empty name is no error although there is no file to import, and the record then
  // holds that name in place of the old one.
  EXPECT_EQ(rec(x)->matfile, gensym(""));
}

TEST_F(Ob3dMaterial, AnExportedFileImportsIntoAnotherObjectWithTheSameValues) {
  Ob3dThing *from = thing();
  // Only these two are set, so they prove that values travel through the file. The other five
  // compare whatever both objects started with.
  setText(from, "mat_specular", "0.1 0.2 0.3 1");
  setText(from, "fog_params", "1 1 0 1 0.2 3 40");
  ASSERT_EQ(send(from, "export_material", "roundtrip.rvxmtl"), KERR_NONE);
  Ob3dThing *to = thing();
  ASSERT_EQ(send(to, "import_material", folder_.file("roundtrip.rvxmtl")), KERR_NONE);
  for (const char *attr : {"color", "mat_emission", "mat_ambient", "mat_diffuse", "mat_specular", "shininess",
                           "fog_params"})
    EXPECT_EQ(valueOf(to, attr), valueOf(from, attr)) << attr;
}

TEST_F(Ob3dMaterial, TheMaterialsClientsHearTheImportAndItGoesWithItsObject) {
  // Made without the fixture's helper because the test frees it below, and TearDown would
  // otherwise free it a second time.
  Ob3dThing *x = newThing(0);
  ASSERT_EQ(send(x, "import_material", fixture("brick.rvxmtl")), KERR_NONE);
  ASSERT_NE(rec(x)->internal_material, nullptr);
  vek::test::Watcher *w = vek::test::watch(rec(x)->internal_material);
  ASSERT_NE(w, nullptr);
  // At the front of owned_, so that the watcher outlives everything else the fixture frees.
  owned_.insert(owned_.begin(), &w->ob);
  // The second import goes into the same internal material, which is why a watcher attached after
  // the first one can hear it.
  ASSERT_EQ(send(x, "import_material", fixture("brick.rvxmtl")), KERR_NONE);
  EXPECT_TRUE(vek::test::heard(w, "import_material"));
  // The watcher is attached to the material, not to x, so the "free" it hears shows that the
  // material went together with its object.
  object_free(x);
  EXPECT_TRUE(vek::test::heard(w, "free")) << "no material is left behind";
}

TEST_F(Ob3dMaterial, TheImportedAttributesReachTheObjectsClientsAsAUsersSetWould) {
  Ob3dThing *x = thing();
  vek::test::Watcher *w = vek::test::watch(x);
  ASSERT_NE(w, nullptr);
  // The front of the list is freed last, so the watcher is still there while x is freed and
  // notifies its clients.
  owned_.insert(owned_.begin(), &w->ob);
  ASSERT_EQ(send(x, "import_material", fixture("brick.rvxmtl")), KERR_NONE);
  // Proves that the values go through the attribute setters and their notifications. Written
  // straight into the record they would leave clients unaware.
  EXPECT_TRUE(vek::test::heard(w, "attr_modified"));
}

// Obsolete attributes stay quiet while a description is applied (the
// material hears the import inside that span), and warn again after it.
TEST_F(Ob3dMaterial, ObsoleteAttributeWarningsAreSilentDuringTheImportOnly) {
  Ob3dThing *x = thing();
  // This first import only creates the material, since there is nothing to watch before it.
  ASSERT_EQ(send(x, "import_material", fixture("brick.rvxmtl")), KERR_NONE);
  vek::test::Watcher *w = vek::test::watch(rec(x)->internal_material);
  ASSERT_NE(w, nullptr);
  owned_.insert(owned_.begin(), &w->ob);
  // Warnings have to be on at this point, or hearing the message "quietly" would not show that the
  // import turned them off.
  ASSERT_EQ(rvx_gl_unsupported_is_silent(), 0);
  ASSERT_EQ(send(x, "import_material", fixture("brick.rvxmtl")), KERR_NONE);
  EXPECT_TRUE(vek::test::heard(w, "import_material quietly"));
  // Back at zero, so the silent span was closed again. Left open, it would hide later warnings
  // from every object.
  EXPECT_EQ(rvx_gl_unsupported_is_silent(), 0);
}

// A plane filling an orthographic view, lit head-on, after importing a
// green diffuse colour with no ambient, emission or specular part.
TEST(Ob3dMaterialFrame, APlainObjectDrawsInTheImportedDiffuseColour) {
  vek::test::startGl();
  zel::test::TempFolder folder;
  ASSERT_TRUE(folder.write("green.rvxmtl", R"({ "color" : [ 1.0, 1.0, 1.0, 1.0 ],
    "mat_emission" : [ 0.0, 0.0, 0.0, 1.0 ], "mat_ambient" : [ 0.0, 0.0, 0.0, 1.0 ],
    "mat_diffuse" : [ 0.0, 1.0, 0.0, 1.0 ], "mat_specular" : [ 0.0, 0.0, 0.0, 1.0 ] })"));
  const char *name = "ob3dmaterial_frame";
  // The matrix, the render object and the shape share one name, which ties them together: what is
  // drawn ends up in this 64 by 48 matrix.
  t_object *matrix = vek::test::newMatrix(name, 64, 48);
  ASSERT_NE(matrix, nullptr);
  auto *render = static_cast<t_object *>(rvx_object_new(gensym("rvx_gl_render"), gensym(name)));
  ASSERT_NE(render, nullptr);
  setText(render, "erase_color", "0 0 0 1");
  // A fourth component of 0 makes this a directional light along z, so its strength does not
  // change across the plane.
  setText(render, "light_position", "0 0 1 0");
  // With black ambient light, the material's diffuse part is the only source of colour after the
  // import.
  setText(render, "light_ambient", "0 0 0 1");
  ASSERT_EQ(vek::test::call(render, "setup"), KERR_NONE);
  auto *shape = static_cast<t_object *>(rvx_object_new(gensym("rvx_gl_gridshape"), gensym(name)));
  ASSERT_NE(shape, nullptr);
  setText(shape, "shape", "plane");
  setText(shape, "transform_reset", "2");
  setText(shape, "color", "1 0 0 1");
  auto frame = [&] {
    ASSERT_EQ(vek::test::call(render, "erase"), KERR_NONE);
    ASSERT_EQ(vek::test::call(render, "draw"), KERR_NONE);
    ASSERT_EQ(vek::test::call(render, "swap"), KERR_NONE);
  };
  frame();
  // Cells read alpha, red, green, blue, so this is opaque red at the centre. It also shows that
  // the scene draws before the import is blamed for anything.
  EXPECT_EQ(vek::test::cell(matrix, 32, 24), "255 255 0 0") << "red before the import";
  ASSERT_EQ(send(shape, "import_material", folder.file("green.rvxmtl")), KERR_NONE);
  frame();
  int c[4] = {0, 0, 0, 0};
  // Nine points: the centre and eight others that keep four pixels from the edges, so the plane
  // has to be lit in the new colour over its whole area.
  for (long y : {4L, 24L, 44L})
    for (long px : {4L, 32L, 60L}) {
      std::sscanf(vek::test::cell(matrix, px, y).c_str(), "%d %d %d %d", c, c + 1, c + 2, c + 3);
      // The limits leave room for rounding and for small differences in lighting. c[0] is alpha,
      // which is why red is read from c[1].
      EXPECT_LT(c[1], 8) << "red at " << px << "," << y;
      EXPECT_GT(c[2], 200) << "green at " << px << "," << y;
      EXPECT_LT(c[3], 8) << "blue at " << px << "," << y;
    }
  // The drawn object goes first, then the render object, then the matrix they used.
  object_free(shape);
  object_free(render);
  object_free(matrix);
  // No fixture cleans up after this test, so it clears the current scene graph and context itself
  // and leaves nothing for the next one.
  rvx_gl_scenegraph_set_current(nullptr);
  rvx_gl_set_context(nullptr);
}

}  // namespace
