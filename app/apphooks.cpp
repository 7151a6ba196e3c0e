// Small application functions that other parts reach by name: the empty
// stand-alone builder hooks, the box-name and console-window helpers used by
// the loader's error reports, the install dialog, the dialog-path search
// test and the settings of the support report.

#include <cstdarg>
#include <cstring>

#include "app/app_neighbours_internal.h"
#include "uikit/jdialog.h"
#include "tools/console/zelwindowcontroller.h"
#include "app/zelobj_internal.h"
#include "zel/apphooks.h"
#include "zel/host/symbols.h"

namespace {

// The install dialog's flags.
constexpr long kInstallDialogFlags = 0x24;

// The patcher of a window object when it is a patcher with a visible first
// view, else null.
t_object *visiblePatcherOf(t_object *window) {
  auto *owner = window ? static_cast<t_object *>(object_method(window, ps_getassoc)) : nullptr;
  auto *patcher = owner ? static_cast<t_object *>(object_attr_getobj(owner, ps_patcher)) : nullptr;
  if (!patcher || object_classname(patcher) != ps_jpatcher) return nullptr;
  auto *view = static_cast<t_object *>(object_attr_getobj(patcher, ps_firstview));
  return view && object_attr_getlong(view, ps_visible) ? patcher : nullptr;
}

// Support values are kept at 32-bit float precision.
double asFloat32(double v) { return static_cast<double>(static_cast<float>(v)); }

void appendFloat(t_dictionary *d, const char *key, double v) { dictionary_appendfloat(d, gensym(key), asFloat32(v)); }
void appendOnOff(t_dictionary *d, const char *key, bool on) {
  dictionary_appendsym(d, gensym(key), gensym(on ? "on" : "off"));
}

}  // namespace

extern "C" {

void appbuilder_register(void) {}
void appbuilder_keyword(void) {}
void *appbuilder_logfile_forstandalonecopy(const char *, ...) { return nullptr; }

long patcher_boxname(t_object *, t_object *box, t_symbol **name) {
  if (!box || !name) return -1;
  *name = jbox_get_varname(box);
  return 0;
}

t_object *jpatcher_frontmost_or_zelwindow(void) {
  t_zelobj *app = zel::app::instance();
  if (t_object *p = visiblePatcherOf(app ? app->activewindow : nullptr)) return p;
  zel::console::zelwindowcontroller_showstandalone();
  return zel::console::zelwindowcontroller_getstandalonepatcher();
}

long install_showtext_withtoggle(const char *title, const char *text, const char *button, const char *toggle) {
  // The button text names the first button; the toggle's state is not asked.
  if (jdialog_getsuppress()) return 0;
  return zel::uikit::dialogs::showTextDialog(title, text, toggle, kInstallDialogFlags, nullptr, nullptr, button);
}

long fileutils_findpathkey(void *entry, void *key, void *) {
  if (!entry) return 0;
  int32_t first = 0;
  std::memcpy(&first, entry, sizeof first);
  return first == (int32_t)(intptr_t)key;
}

void zel_makesupportinfo(void) {
  auto *d = reinterpret_cast<t_dictionary *>(ps_pound_zel_supportinfo->s_thing);
  t_zelobj *app = zel::app::instance();
  if (!d || !app) return;
  t_object *x = &app->ob;
  // Each entry replaces its own: the fixed keys made with the dictionary stay.
  dictionary_appendlong(d, ps_eventinterval, app->eventinterval);
  appendFloat(d, "schedinterval", object_attr_getfloat(x, ps_setinterval));
  appendOnOff(d, "overdrive", zel::app::overdrive().wanted.load() != 0);
  for (const char *key : {"pollthrottle", "queuethrottle", "sysqelemthrottle"}) {
    char attr[32] = "set";
    std::strncat(attr, key, sizeof attr - 4);
    dictionary_appendlong(d, gensym(key), object_attr_getlong(x, gensym(attr)));
  }
  appendFloat(d, "refreshrate", object_attr_getfloat(x, ps_refreshrate));
  appendFloat(d, "schedslop", object_attr_getfloat(x, ps_setslop));
  dictionary_appendlong(d, ps_eventprobing, object_attr_getlong(x, ps_eventprobing));
  appendOnOff(d, "mixerparallel", app->mixerparallel != 0);
  dictionary_appendlong(d, ps_mixercrossfade, (t_atom_long)app->mixerramptime);
  appendFloat(d, "mixerlatency", app->mixerlatency);
  appendFloat(d, "mixerramptime", app->mixerramptime);
  dictionary_appendsym(d, ps_videoengine, object_attr_getsym(x, ps_videoengine));
  dictionary_appendsym(d, ps_gfxengine, object_attr_getsym(x, ps_gfxengine));
  dictionary_appenddictionary(d, ps_packages,
                              reinterpret_cast<t_object *>(::packages_cloneinfo(1)));
}

}  // extern "C"
