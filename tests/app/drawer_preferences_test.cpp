// The sidebar's preferences, which the drawer controller's class set-up
// declares on "zel".
#include <gtest/gtest.h>

#include <string>

#include "tests/app/preferences_testing.h"
#include "tools/inspector/drawercontroller.h"
#include "zel/atom.h"
#include "zel/attribute.h"
#include "zel/object_attr.h"
#include "zel/preferences.h"
#include "zel/sysmem.h"

namespace zel::test {
namespace {

using DrawerPrefs = PrefsTest;

// Reads an attribute of an attribute, such as its label. A missing attribute, a failed read, an
// empty value and a first atom that is not a symbol all give "", so a wrong key shows up as a
// mismatch with the expected text.
std::string attrAttr(t_object *attr, const char *name) {
  long count = 0;
  t_atom *atoms = nullptr;
  if (!object_attr_get(attr, gensym(name)) || object_attr_getvalueof(attr, gensym(name), &count, &atoms) != 0)
    return "";
  std::string text = count > 0 && atom_gettype(atoms) == atomtype_sym ? atom_getsym(atoms)->s_name : "";
  sysmem_freeptr(atoms);
  return text;
}

TEST_F(DrawerPrefs, TheSidebarsPreferencesAreSavedHiddenAndHoldTheirDefaults) {
  // Declares the preferences; the lookups below depend on it having run.
  drawercontroller_initclass();
  const struct {
    const char *key, *type, *label, *category, *value;
  } cases[] = {
      {"newpatchershowsdrawer", "char", "New Patcher Shows Sidebar", "Interface", "1"},
      {"helppatchershowsdrawer", "char", "Help Patcher Shows Sidebar", "Interface", "1"},
      {"drawerwidth", "long", "Patcher Drawer Width", "Drawer", "400"},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.key);
    t_object *attr = object_attr_get(appObject(), gensym(c.key));
    ASSERT_NE(attr, nullptr);
    // The object found is the attribute itself, so its declared type is read straight from the
    // structure.
    EXPECT_EQ(reinterpret_cast<t_attribute *>(attr)->type, gensym(c.type));
    EXPECT_EQ(attrAttr(attr, "label"), c.label);
    EXPECT_EQ(attrAttr(attr, "category"), c.category);
    // These two flags are the "hidden" and "saved" of the test's name: the preference is kept but
    // marked invisible.
    EXPECT_EQ(object_attr_getlong(attr, gensym("invisible")), 1);
    EXPECT_EQ(object_attr_getlong(attr, gensym("save")), 1);
    EXPECT_EQ(valueText(c.key), c.value);
  }
  // The width is the preference's: a write through "zel" is what a
  // controller reads.
  EXPECT_EQ(preferences_setlong("drawerwidth", 321), KERR_NONE);
  EXPECT_EQ(preferences_getlong("drawerwidth"), 321);
}

}  // namespace
}  // namespace zel::test
