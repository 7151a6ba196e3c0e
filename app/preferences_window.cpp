// The methods "zel" answers for the preferences window: its size, title,
// clue class, font attributes, toolbar, the one command it enables
// ("showprefsfolder") and the name of its common tab.

#include "app/preferences_internal.h"
#include "app/zelobj_internal.h"
#include "zel/host/method.h"
#include "zel/host/symbols.h"

namespace zel::app::prefs {
namespace {

using zel::asMethod;

// ---- the preferences window's methods

t_zel_err inspectorRect(t_object *, t_rect *r) {
  if (!r) return KERR_BADPTR;
  r->width = 640;
  r->height = 360;
  return KERR_NONE;
}
void inspectorCustomize(t_object *, t_object *inspector) {
  object_attr_setlong(inspector, ps_name_width, 336);
  object_attr_setlong(inspector, ps_cluelookupattr, 1);
}
t_symbol *inspectorTitle(t_object *) { return gensym(str_tr("Preferences")); }
t_symbol *inspectorClueClass(t_object *) { return ps_zel; }
void inspectorFontAttr(t_object *, t_symbol **name, t_symbol **size, t_symbol **face) {
  if (name) *name = ps_default_fontname;
  if (size) *size = ps_default_fontsize;
  if (face) *face = ps_default_fontface;
}
t_symbol *inspectorToolbarId(t_object *) { return ps_preferenceswindow_group; }
long commandEnable(t_object *, t_symbol *command) { return command == ps_showprefsfolder; }
t_symbol *inspectorCommonTab(t_object *) { return gensym(str_tr("Patching")); }

// Shows the settings folder through a workspace object, when one can be made.
void showPrefsFolder(t_object *, t_symbol *, long, t_atom *, t_atom *result) {
  short path = 0;
  if (result) atom_setlong(result, 0);
  if (preferences_path(nullptr, 1, &path) != 0 || !path) return;
  auto *workspace = static_cast<t_object *>(object_new(ps_nobox, ps_workspace));
  if (!workspace) return;
  object_method(workspace, ps_revealinfinder, (void *)(t_atom_long)path, (void *)"");
  object_free(workspace);
}

}  // namespace

void addWindowMethods(t_class *c) {
  constexpr int C = atomtype_cant;
  const MessageRow rows[] = {
      {"inspector_rect", asMethod(inspectorRect), Listed::no, {C}},
      {"inspector_customize", asMethod(inspectorCustomize), Listed::no, {C}},
      {"inspector_title", asMethod(inspectorTitle), Listed::no, {C}},
      {"inspector_clueclass", asMethod(inspectorClueClass), Listed::no, {C}},
      {"inspector_fontattr", asMethod(inspectorFontAttr), Listed::no, {C}},
      {"inspector_toolbarid", asMethod(inspectorToolbarId), Listed::no, {C}},
      {"command_enable", asMethod(commandEnable), Listed::no, {C}},
      {"showprefsfolder", asMethod(showPrefsFolder), Listed::yes, {atomtype_gimmeback}},
      {"inspector_getcommontabname", asMethod(inspectorCommonTab), Listed::no, {C}},
  };
  addMessages(c, rows);
}

}  // namespace zel::app::prefs
