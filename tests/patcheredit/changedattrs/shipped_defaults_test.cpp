// The attribute defaults the build writes for the built-in classes: the
// program makes one object of each class, and the file it writes lists what
// the constructors give, with made-up names standing for any such name.

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "tests/support/temp_folder.h"
#include "zel/dictionary.h"
#include "zel/dictionary_access.h"
#include "zel/path.h"
#include "zel/zel.h"

namespace {

// SetUp runs for each test, so the program is started anew every time and writes into that test's
// own folder.
class ShippedDefaults : public ::testing::Test {
 protected:
  void SetUp() override {
    const std::string out = folder_.path() + "/transform-defaults.json";
    // HOME points into the temporary folder, so the program does not use the home folder of
    // whoever runs the tests. The single quotes keep a path with blanks as one word for the shell.
    const std::string command = std::string("HOME='") + folder_.path() + "' '" + ZEL_TRANSFORM_DEFAULTS + "' '" +
                                out + "' > /dev/null 2>&1";
    ASSERT_EQ(std::system(command.c_str()), 0);
    short path = 0;
    char name[MAX_FILENAME_CHARS];
    ASSERT_EQ(path_frompathname(out.c_str(), &path, name), 0);
    ASSERT_EQ(dictionary_read(name, path, &all_), KERR_NONE);
  }
  void TearDown() override {
    // TearDown also runs after a failed ASSERT in SetUp, when nothing has been read and all_ is
    // still null.
    if (all_) object_free(all_);
  }
  // The entry belongs to all_ and must not be freed; null means that the class is not listed.
  t_dictionary *classEntry(const char *name) {
    t_object *o = nullptr;
    return dictionary_getdictionary(all_, gensym(name), &o) == KERR_NONE ? reinterpret_cast<t_dictionary *>(o)
                                                                         : nullptr;
  }
  // Gives the first atom as text, a symbol by its name and anything else as a whole number. A null
  // class, a missing attribute and an empty list all give "?", which no case expects.
  std::string first(t_dictionary *cls, const char *attr) {
    long n = 0;
    t_atom *av = nullptr;
    if (!cls || dictionary_getatoms(cls, gensym(attr), &n, &av) != KERR_NONE || n < 1) return "?";
    if (atom_gettype(av) == atomtype_sym) return atom_getsym(av)->s_name;
    return std::to_string(atom_getlong(av));
  }

  zel::test::TempFolder folder_;
  t_dictionary *all_ = nullptr;
};

TEST_F(ShippedDefaults, ListsTheConstructorValuesOfBuiltInClasses) {
  struct Case {
    const char *cls, *attr, *value;
  } cases[] = {
      {"dict", "legacy", "1"},
      {"dict", "name", "##uniqueid##"},
      {"array", "name", "##uniqueid##"},
      {"array.tolist", "prefersym", "1"},
      {"notein", "name", "all"},
  };
  for (const Case &c : cases) EXPECT_EQ(first(classEntry(c.cls), c.attr), c.value) << c.cls << " " << c.attr;
}

TEST_F(ShippedDefaults, LeavesOutClassesThatAreNoObjectBoxOfTheirOwn) {
  for (const char *cls : {"newobj", "jpatcher", "jbogus"}) EXPECT_EQ(classEntry(cls), nullptr) << cls;
}

}  // namespace
