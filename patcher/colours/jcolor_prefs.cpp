// The two theme preferences of "zel": "colortheme" (the current theme name,
// offered from the discovered themes) and "followtrelotheme" (Off, On,
// Persist: whether the theme written for the host application is loaded).

#include <cstring>
#include <string>
#include <vector>

#include "patcher/colours/jcolor_internal.h"
#include "zel/atom.h"
#include "zel/host/colours.h"
#include "zel/host/method.h"
#include "zel/host/symbols.h"
#include "zel/interface.h"
#include "zel/object_method.h"
#include "zel/object_attr.h"
#include "zel/path.h"
#include "zel/preferences.h"
#include "zel/sysmem.h"

namespace zel::colours {
namespace {

std::string g_launchText;  // the launch arguments, as the application handed them
char g_follow = 0;
bool g_followSet = false;  // the setter ran since the preference was defined

t_zel_err answer(long *argc, t_atom **argv, const t_atom &value) {
  char allocated = 0;
  if (!argc || !argv || atom_alloc(argc, argv, &allocated) != KERR_NONE) return KERR_OUTOFMEM;
  **argv = value;
  *argc = 1;
  return KERR_NONE;
}

// The host's theme from the settings folder, then every window redrawn.
void loadHostTheme() {
  short settings = 0;
  if (preferences_path(nullptr, 0, &settings) != 0 || !settings) return;
  jcolor_loadtheme("followtrelotheme.zeltheme", settings, 2);
  if (t_object *app = ps_zel->s_thing) object_method_typed(app, ps_refresh, 0, nullptr, nullptr);
}

}  // namespace
}  // namespace zel::colours

using namespace zel::colours;

void zel::colours_setlaunchtext(const char *text) { g_launchText = text ? text : ""; }

extern "C" {

t_zel_err jcolor_attr_gettheme(t_object *, t_object *, long *argc, t_atom **argv) {
  t_atom a;
  atom_setsym(&a, jcolor_gettheme());
  return answer(argc, argv, a);
}

t_zel_err jcolor_attr_settheme(t_object *, t_object *, long argc, t_atom *argv) {
  if (argc > 0 && argv && atom_gettype(argv) == atomtype_sym) jcolor_settheme(atom_getsym(argv));
  return KERR_NONE;
}

t_zel_err jcolor_attr_getfollowtrelotheme(t_object *, t_object *, long *argc, t_atom **argv) {
  t_atom a;
  atom_setlong(&a, g_follow);
  return answer(argc, argv, a);
}

t_zel_err jcolor_attr_setfollowtrelotheme(t_object *, t_object *, long argc, t_atom *argv) {
  if (argc < 1 || !argv) return KERR_NONE;
  g_follow = static_cast<char>(atom_getlong(argv));
  g_followSet = true;
  if (g_follow >= 2) loadHostTheme();
  return KERR_NONE;
}

void jcolor_theme_initpreferences(void) {
  g_followSet = false;
  interface_preferences_define("colortheme", "symbol", "Color Theme", "enum", "Interface", 0,
                               zel::asMethod(jcolor_attr_gettheme), zel::asMethod(jcolor_attr_settheme), 0);
  interface_preferences_define("followtrelotheme", "char", "Follow Trelo Theme", "enumindex", "Interface", 0,
                               zel::asMethod(jcolor_attr_getfollowtrelotheme),
                               zel::asMethod(jcolor_attr_setfollowtrelotheme), 0);
  t_class *c = preferences_class();
  if (!c) return;
  if (class_attr_get(c, ps_colortheme)) {
    class_attr_addattr_parse(c, "colortheme", "basic", ps_long, 0, "1");
    // Theme names are file names: each is one atom however it reads.
    std::vector<t_atom> names;
    for (t_symbol *name : themeNames()) {
      t_atom a;
      atom_setsym(&a, name);
      names.push_back(a);
    }
    if (!names.empty())
      class_attr_addattr_atoms(c, "colortheme", "enumvals", ps_atom, 0, static_cast<long>(names.size()),
                               names.data());
  }
  if (class_attr_get(c, ps_followtrelotheme)) {
    t_atom vals[3];
    atom_setsym(vals, ps_Off);
    atom_setsym(vals + 1, ps_On);
    atom_setsym(vals + 2, ps_Persist);
    class_attr_addattr_atoms(c, "followtrelotheme", "enumvals", ps_atom, 0, 3, vals);
  }
  // The stored setting, unless defining it already passed it through the setter.
  t_atom stored;
  if (preferences_getatomforkey("followtrelotheme", &stored) != KERR_NONE) return;
  const t_atom_long value = atom_getlong(&stored);
  if (value >= 2 && !g_followSet) {
    t_atom a;
    atom_setlong(&a, value);
    jcolor_attr_setfollowtrelotheme(nullptr, nullptr, 1, &a);
  } else if (value == 1) {
    g_follow = 1;
    if (std::strstr(g_launchText.c_str(), "/szs ")) loadHostTheme();
  }
}

}  // extern "C"
