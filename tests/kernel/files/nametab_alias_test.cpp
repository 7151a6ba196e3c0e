// The other object names a plug-in's file defines become aliases of the
// class the plug-in installs.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "kernel/core/class_internal.h"
#include "kernel/core/obex_internal.h"
#include "kernel/core/oldstyle_internal.h"
#include "kernel/files/nametab_internal.h"
#include "tests/kernel/files/fileformat_testing.h"
#include "tests/support/test_console.h"
#include "zel/zel.h"

namespace {

// The console is a member, so it is in place before the test body runs and takes up whatever is
// posted during it.
class NametabAlias : public zel::test::ExternalWorld {
 protected:
  zel::test::TestConsole console;
};

}  // namespace

TEST_F(NametabAlias, NamesListedForTheFileAliasTheClassBeingSetUp) {
  t_messlist creator{};
  creator.selector = gensym("nt_plugfile");
  // c_setup starts the set-up that aliases attach to and c_install ends it, so the class, the
  // listed names and aliasListedNames all have to come between the two.
  c_setup(&creator, gensym("nt_plugfile"), 3, gensym("nt_plugfile.zlo"));
  t_class *c = class_new("nt_plugfile", nullptr, nullptr, sizeof(t_object), nullptr, 0);
  class_register(gensym("box"), c);
  nametab_add(gensym("nt_other"), gensym("nt_plugfile"), nullptr, nullptr);
  nametab_add(gensym("NT_PlugFile"), gensym("nt_plugfile"), nullptr, nullptr);  // the class itself, in another case
  // The names were listed for "nt_plugfile", and the call finds them although it is given the file
  // name with its suffix.
  zel::nametab::aliasListedNames(gensym("nt_plugfile.zlo"));
  c_install(nullptr);
  t_class *a = class_getifloaded(gensym("box"), gensym("nt_other"));
  ASSERT_NE(a, nullptr);
  EXPECT_TRUE(a->flags & CLASS_FLAG_ALIAS);
  // The alias is a class entry of its own under another name, but it shares the method table of
  // the class it stands for.
  EXPECT_EQ(a->methods, c->methods);
  EXPECT_EQ(class_getifloaded(gensym("box"), gensym("NT_PlugFile")), nullptr);
  // With no class being set up there is no alias list to add to.
  t_symbol *stray = gensym("nt_stray");
  nametab_makealias(&stray);
  EXPECT_EQ(class_getifloaded(gensym("box"), stray), nullptr);
  nametab_makealias(nullptr);
}

TEST_F(NametabAlias, ABundleLoadedByNameGetsItsListedNames) {
  // The name has to be listed before the load, because the aliases are made while the bundle's
  // class is being set up.
  nametab_add(gensym("zeltestext_other"), gensym("zeltestext"), nullptr, nullptr);
  std::filesystem::copy(std::string(ZEL_TEST_BUNDLES) + "/zeltestext.zlo", real("ext/zeltestext.zlo"),
                        std::filesystem::copy_options::recursive);
  ASSERT_EQ(external_load("zeltestext.zlo", folder, gensym("zeltestext")), 0);
  t_class *c = class_findbyname(gensym("box"), gensym("zeltestext"));
  t_class *a = class_findbyname(gensym("box"), gensym("zeltestext_other"));
  ASSERT_NE(c, nullptr);
  ASSERT_NE(a, nullptr);
  EXPECT_TRUE(a->flags & CLASS_FLAG_ALIAS);
  t_atom arg;
  atom_setlong(&arg, 7);
  // Creating an object by the alias name gives one of the real class, so object_class compares
  // equal to c and not to a.
  auto *x = static_cast<t_object *>(object_new_typed(gensym("box"), gensym("zeltestext_other"), 1, &arg));
  ASSERT_NE(x, nullptr);
  EXPECT_EQ(object_class(x), c);
  freeobject(x);
}
