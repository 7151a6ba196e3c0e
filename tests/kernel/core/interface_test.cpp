// The kernel-side entries of the fifteen service tables: each reaches the
// same-named operation of the table that was registered, with its arguments
// unchanged, and gives back that operation's answer unchanged; a null table
// puts the least form back.

#include "zel/interface.h"

#include <gtest/gtest.h>

#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <functional>
#include <string>
#include <tuple>
#include <type_traits>
#include <utility>
#include <vector>

#include "kernel/core/interface_defaults.h"
#include "kernel/core/interfaces.h"
#include "zel/zelcore_interface.h"
#include "zel/zelpatcher_interface.h"

namespace {

// Every argument as one 64-bit word, so calls of any signature compare alike.
template <class T>
uint64_t word(T value) {
  if constexpr (std::is_pointer_v<T>) {
    return reinterpret_cast<uintptr_t>(reinterpret_cast<const volatile void *>(value));
  } else if constexpr (std::is_floating_point_v<T>) {
    uint64_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    return bits;
  } else {
    return static_cast<uint64_t>(static_cast<int64_t>(value));
  }
}

// A function pointer (the getter and setter of preferences_define).
uint64_t word(method value) { return reinterpret_cast<uintptr_t>(value); }

// A distinct argument for each position; pointers are never dereferenced.
template <class T>
T sample(size_t position) {
  if constexpr (std::is_same_v<T, bool>) {
    return true;
  } else if constexpr (std::is_pointer_v<T>) {
    return reinterpret_cast<T>(static_cast<uintptr_t>(0x7000 + 0x40 * (position + 1)));
  } else if constexpr (std::is_floating_point_v<T>) {
    return static_cast<T>(position) + 0.25;
  } else {
    return static_cast<T>(position + 2);
  }
}

// What a probe answers for an operation: never the type's zero, so a
// dropped or replaced answer shows.
template <class R>
R answer(const std::string &op) {
  const size_t h = std::hash<std::string>{}(op);
  if constexpr (std::is_same_v<R, bool>) {
    return true;
  } else if constexpr (std::is_pointer_v<R>) {
    return reinterpret_cast<R>(static_cast<uintptr_t>(0x100000 + (h % 0x10000) * 16));
  } else if constexpr (std::is_floating_point_v<R>) {
    return static_cast<R>(h % 100) + 0.5;
  } else {
    return static_cast<R>(1 + h % 100);
  }
}

struct Call {
  std::string op;
  std::vector<uint64_t> args;
};

// Shared by the fifteen probe tables: what was called, with which words.
class Recorder {
 public:
  template <class R, class... A>
  R call(const char *op, A... args) {
    calls.push_back({op, {word(args)...}});
    if constexpr (!std::is_void_v<R>) return answer<R>(op);
  }

  void format(const char *op, const char *fmt, va_list args) { format(op, nullptr, fmt, args); }
  void format(const char *op, t_object *x, const char *fmt, va_list args) {
    char text[256];
    std::vsnprintf(text, sizeof text, fmt, args);
    calls.push_back({op, {word(x)}});
    formatted = text;
  }

  std::vector<Call> calls;
  std::string formatted;
};

class ProbeZelcoreInterface : public zelcore_interface {
 public:
  explicit ProbeZelcoreInterface(Recorder &r) : r_(r) {}
  bool attribute_isstyleattr(t_object *attr) override { return r_.call<bool>(__func__, attr); }
  t_zel_err class_buildprototype(void *c) override { return r_.call<t_zel_err>(__func__, c); }
  t_object *class_cloneprototype(void *c) override { return r_.call<t_object *>(__func__, c); }
  t_zel_err class_parameter_init(void *c) override { return r_.call<t_zel_err>(__func__, c); }
  t_zel_err dictionary_copyunique_defaults(t_object *d, void *c) override {
    return r_.call<t_zel_err>(__func__, d, c);
  }
  t_object *event_getproject(t_object **toppatcher) override {
    return r_.call<t_object *>(__func__, toppatcher);
  }
  short event_locatefile_collectiveload(char *name, short *path, t_fourcc *type,
                                        const t_fourcc *typelist, short count) override {
    return r_.call<short>(__func__, name, path, type, typelist, count);
  }
  short external_load(const char *name, short path, t_symbol *classname) override {
    return r_.call<short>(__func__, name, path, classname);
  }
  void filepreferences_update() override { r_.call<void>(__func__); }
  bool isnewex(t_object *x) override { return r_.call<bool>(__func__, x); }
  t_object *jbox_get_object(t_object *box) override { return r_.call<t_object *>(__func__, box); }
  void loadbang_clearqueue() override { r_.call<void>(__func__); }
  void loadbang_dequeue() override { r_.call<void>(__func__); }
  long loader_setdisablesetoldreadatom(long flag) override { return r_.call<long>(__func__, flag); }
  void loader_setpath(t_fourcc type, short path) override { r_.call<void>(__func__, type, path); }
  t_zel_err zel_unlockoverdrive(t_object *x, long flag) override {
    return r_.call<t_zel_err>(__func__, x, flag);
  }
  void object_consolepurge(t_object *x) override { r_.call<void>(__func__, x); }
  t_zel_err object_parameter_alloc(t_object *x) override { return r_.call<t_zel_err>(__func__, x); }
  void object_poststring(t_object *x, long kind, long flags, const char *text) override {
    r_.call<void>(__func__, x, kind, flags, text);
  }
  t_object *object_refpage_get_class_info_fromclassname(t_symbol *classname) override {
    return r_.call<t_object *>(__func__, classname);
  }
  t_object *object_reveal(t_object *x, long flag) override {
    return r_.call<t_object *>(__func__, x, flag);
  }
  void ouchstring(const char *fmt, va_list args) override { r_.format(__func__, fmt, args); }
  void object_error_obtrusive(t_object *x, const char *fmt, va_list args) override {
    r_.format(__func__, x, fmt, args);
  }
  short packages_getpackagepath_caseinsensitive(const char *name) override {
    return r_.call<short>(__func__, name);
  }
  t_object *packages_getsearchpaths() override { return r_.call<t_object *>(__func__); }
  void packages_path_build() override { r_.call<void>(__func__); }
  void packages_resume_startup() override { r_.call<void>(__func__); }
  long packages_suspend_startup() override { return r_.call<long>(__func__); }
  void packages_handlesupportfolder(short path) override { r_.call<void>(__func__, path); }
  t_object *packages_createsubpathlist(const char *kind, short lead) override {
    return r_.call<t_object *>(__func__, kind, lead);
  }
  void parameter_free() override { r_.call<void>(__func__); }
  void parameter_map_global_midievent(void *event) override { r_.call<void>(__func__, event); }
  t_object *primload(const char *name, short path) override {
    return r_.call<t_object *>(__func__, name, path);
  }
  bool single_check() override { return r_.call<bool>(__func__); }
  short textpreferences_default(short path) override { return r_.call<short>(__func__, path); }
  void wiretap_redraw() override { r_.call<void>(__func__); }
  void zelwindow_showoutput(t_object *x) override { r_.call<void>(__func__, x); }
  void *popup_new() override { return r_.call<void *>(__func__); }
  void popup_free(void *popup) override { r_.call<void>(__func__, popup); }
  void popup_show(void *popup, t_object *x, const char *text) override {
    r_.call<void>(__func__, popup, x, text);
  }
  void zelwindowcontroller_showstandalone() override { r_.call<void>(__func__); }
  void zelwindowcontroller_showstandalone_frominterface() override { r_.call<void>(__func__); }
  t_zel_err class_attr_dynamiccolor_init(void *c, const char *attrname, int flags) override {
    return r_.call<t_zel_err>(__func__, c, attrname, flags);
  }
  void object_dynamiccolor_postprocess(t_object *x, t_object *d) override {
    r_.call<void>(__func__, x, d);
  }

 private:
  Recorder &r_;
};

class ProbeZelpatcherInterface : public zelpatcher_interface {
 public:
  explicit ProbeZelpatcherInterface(Recorder &r) : r_(r) {}
  t_object *jmouse_getobject() override { return r_.call<t_object *>(__func__); }
  void jboxgroup_restorefromdictionary(t_object *patcher, t_object *d) override {
    r_.call<void>(__func__, patcher, d);
  }
  t_zel_err jboxgroup_appendtodictionary(t_object *patcher, t_object *d) override {
    return r_.call<t_zel_err>(__func__, patcher, d);
  }
  t_zel_err jbox_invalidate_layer(t_object *box, t_object *view, t_symbol *layer) override {
    return r_.call<t_zel_err>(__func__, box, view, layer);
  }
  void fillspec_getfillcolor_atposition(void *fill, double position, void *color) override {
    r_.call<void>(__func__, fill, position, color);
  }
  t_zel_err object_attr_getfillspec(t_object *o, t_symbol *attr, void *fill) override {
    return r_.call<t_zel_err>(__func__, o, attr, fill);
  }
  t_zel_err fillspec_fromdictionary(t_object *d, void *fill) override {
    return r_.call<t_zel_err>(__func__, d, fill);
  }
  void *appbuilder_logfile_forstandalonecopy(const char *name, short path, t_fourcc type) override {
    return r_.call<void *>(__func__, name, path, type);
  }
  void *packages_getserverpackages() override { return r_.call<void *>(__func__); }
  void *snippet_file_to_dbid(const char *name, short path) override {
    return r_.call<void *>(__func__, name, path);
  }
  void templates_applyattributes(t_object *patcher, t_symbol *name) override {
    r_.call<void>(__func__, patcher, name);
  }
  t_object *templates_loaddefault(t_symbol *kind) override {
    return r_.call<t_object *>(__func__, kind);
  }
  void recent_add(const char *name, short path, t_fourcc type, short flags) override {
    r_.call<void>(__func__, name, path, type, flags);
  }
  void jgraphics_path_destroy(void *path) override { r_.call<void>(__func__, path); }
  void jgraphics_destroy(void *g) override { r_.call<void>(__func__, g); }
  long jdialog_showtext(const char *prompt, const char *deftext, long flags, char **text) override {
    return r_.call<long>(__func__, prompt, deftext, flags, text);
  }

 private:
  Recorder &r_;
};

class ProbeDialogInterface : public interface_dialog {
 public:
  explicit ProbeDialogInterface(Recorder &r) : r_(r) {}
  short open_dialog(char *name, short *path, t_fourcc *type, const t_fourcc *typelist,
                    short count) override {
    return r_.call<short>(__func__, name, path, type, typelist, count);
  }
  void saveas_promptset(const char *prompt) override { r_.call<void>(__func__, prompt); }
  void saveas_autoextension(bool on) override { r_.call<void>(__func__, on); }
  void saveas_setselectedtype(t_fourcc type) override { r_.call<void>(__func__, type); }
  short saveasdialog_extended(char *name, short *path, t_fourcc *type, const t_fourcc *typelist,
                              short count) override {
    return r_.call<short>(__func__, name, path, type, typelist, count);
  }
  short saveasdialog_extended_filetypelist(char *name, short *path, void *type,
                                           void *typelist) override {
    return r_.call<short>(__func__, name, path, type, typelist);
  }
  short getfolder(short *path) override { return r_.call<short>(__func__, path); }
  void dialog_setkey(uint32_t key) override { r_.call<void>(__func__, key); }

 private:
  Recorder &r_;
};

class ProbeInputStateInterface : public input_state_interface {
 public:
  explicit ProbeInputStateInterface(Recorder &r) : r_(r) {}
  bool CmdPeriodDown() override { return r_.call<bool>(__func__); }
  bool OptionKeyDown() override { return r_.call<bool>(__func__); }
  bool ShiftKeyDown() override { return r_.call<bool>(__func__); }
  bool CmdKeyDown() override { return r_.call<bool>(__func__); }
  bool AnyKeyDown() override { return r_.call<bool>(__func__); }
  bool CurrentOptionKeysDown() override { return r_.call<bool>(__func__); }
  bool IsKeyDown(short key) override { return r_.call<bool>(__func__, key); }
  bool CtrlKeyDown() override { return r_.call<bool>(__func__); }
  bool AlphaLockDown() override { return r_.call<bool>(__func__); }
  bool IsLeftMouseButtonDown() override { return r_.call<bool>(__func__); }

 private:
  Recorder &r_;
};

class ProbeJboxviewInterface : public interface_jboxview {
 public:
  explicit ProbeJboxviewInterface(Recorder &r) : r_(r) {}
  t_zel_err jboxview_cachejboxviewattributes(t_object *box, t_object *d) override {
    return r_.call<t_zel_err>(__func__, box, d);
  }
  bool jboxview_can_display_containingview(t_object *box) override {
    return r_.call<bool>(__func__, box);
  }
  void jboxview_restorejboxviewattributes(t_object *box) override { r_.call<void>(__func__, box); }
  void jboxview_updatescrollbars(t_object *box) override { r_.call<void>(__func__, box); }
  void jboxview_notifybgcolor(t_object *box) override { r_.call<void>(__func__, box); }
  t_zel_err jboxview_dictionary_appendattributes(t_object *box, t_object *d) override {
    return r_.call<t_zel_err>(__func__, box, d);
  }

 private:
  Recorder &r_;
};

class ProbeJedInterface : public interface_jed {
 public:
  explicit ProbeJedInterface(Recorder &r) : r_(r) {}
  t_zel_err jed_openfile(const char *name, short path) override {
    return r_.call<t_zel_err>(__func__, name, path);
  }
  void jed_binbuf(t_object *b) override { r_.call<void>(__func__, b); }

 private:
  Recorder &r_;
};

class ProbeJfontInterface : public interface_jfont {
 public:
  explicit ProbeJfontInterface(Recorder &r) : r_(r) {}
  void *jfont_create(const char *family, int slant, int weight, double size) override {
    return r_.call<void *>(__func__, family, slant, weight, size);
  }
  void jfont_destroy(void *font) override { r_.call<void>(__func__, font); }
  double jfont_get_heighttocharheightratio(void *font) override {
    return r_.call<double>(__func__, font);
  }

 private:
  Recorder &r_;
};

class ProbeJpatcherInterface : public interface_jpatcher {
 public:
  explicit ProbeJpatcherInterface(Recorder &r) : r_(r) {}
  void jpatcher_error_obtrusive_owner(t_object *patcher, t_object *owner, const char *text,
                                      t_object *client, long a, const char *text2,
                                      const char *text3, t_symbol *s) override {
    r_.call<void>(__func__, patcher, owner, text, client, a, text2, text3, s);
  }
  char jpatcher_get_outletsdisabled(t_object *patcher) override {
    return r_.call<char>(__func__, patcher);
  }
  void jpatcher_set_outletsdisabled(t_object *patcher, char flag) override {
    r_.call<void>(__func__, patcher, flag);
  }
  t_object *jpatcher_get_toppatcher(t_object *patcher) override {
    return r_.call<t_object *>(__func__, patcher);
  }
  t_zel_err jpatcher_workspace_zft_restore(t_object *patcher, t_object *table) override {
    return r_.call<t_zel_err>(__func__, patcher, table);
  }
  void jpatcher_workspace_recoveredits(t_object *box) override { r_.call<void>(__func__, box); }
  void jpatcher_workspace_add(t_object *patcher) override { r_.call<void>(__func__, patcher); }
  void jpatcher_workspace_remove(t_object *patcher) override { r_.call<void>(__func__, patcher); }
  void jpatcher_toolbarmods_appendtodictionary(t_object *patcher, t_object *d) override {
    r_.call<void>(__func__, patcher, d);
  }
  void jpatcher_toolbarmods_fromdictionary(t_object *patcher, t_object *d) override {
    r_.call<void>(__func__, patcher, d);
  }
  void jpatcher_cleardependencies(t_object *patcher) override { r_.call<void>(__func__, patcher); }
  void jpatcher_cleardependencylist(t_object *patcher) override {
    r_.call<void>(__func__, patcher);
  }
  t_zel_err jpatcher_doappenddependencycachetodictionary(t_object *patcher, t_object *d,
                                                         long a) override {
    return r_.call<t_zel_err>(__func__, patcher, d, a);
  }
  t_zel_err jpatcher_savedependencies(t_object *patcher, t_object *d) override {
    return r_.call<t_zel_err>(__func__, patcher, d);
  }
  t_zel_err jpatcher_restoredependencies(t_object *patcher, t_object *d) override {
    return r_.call<t_zel_err>(__func__, patcher, d);
  }

 private:
  Recorder &r_;
};

class ProbeJpatchercontrollerInterface : public interface_jpatchercontroller {
 public:
  explicit ProbeJpatchercontrollerInterface(Recorder &r) : r_(r) {}
  void jpatchercontroller_addsnapshot(t_object *c, t_object *x, t_object *d, long a) override {
    r_.call<void>(__func__, c, x, d, a);
  }
  void jpatchercontroller_replacesnapshot(t_object *c, t_object *x, t_symbol *name,
                                          t_object *d) override {
    r_.call<void>(__func__, c, x, name, d);
  }
  void jpatchercontroller_deletesnapshot(t_object *c, t_object *x, t_symbol *name,
                                         long a) override {
    r_.call<void>(__func__, c, x, name, a);
  }
  void jpatchercontroller_movesnapshot(t_object *c, t_object *x, t_symbol *name,
                                       long index) override {
    r_.call<void>(__func__, c, x, name, index);
  }
  void jpatchercontroller_namesnapshot(t_object *c, t_object *x, t_symbol *s1, t_symbol *s2,
                                       t_symbol *s3) override {
    r_.call<void>(__func__, c, x, s1, s2, s3);
  }
  void jpatchercontroller_autosavesnapshot(t_object *c, t_object *x, char flag) override {
    r_.call<void>(__func__, c, x, flag);
  }
  bool jpatchercontroller_insidetransaction(t_object *c) override {
    return r_.call<bool>(__func__, c);
  }
  t_zel_err jpatchercontroller_wrapper_begin(t_object *c, const char *name) override {
    return r_.call<t_zel_err>(__func__, c, name);
  }
  t_zel_err jpatchercontroller_wrapper_end(t_object *c, long discard) override {
    return r_.call<t_zel_err>(__func__, c, discard);
  }
  void jpatchercontroller_mapping_state(t_object *c, t_object *d) override {
    r_.call<void>(__func__, c, d);
  }
  t_zel_err jpatchercontroller_mapping_update(t_object *c, t_object *before,
                                              t_object *after) override {
    return r_.call<t_zel_err>(__func__, c, before, after);
  }
  t_zel_err jpatchercontroller_mapping_delete(t_object *c, t_object *d,
                                              unsigned char flag) override {
    return r_.call<t_zel_err>(__func__, c, d, flag);
  }
  t_zel_err jpatchercontroller_mapping_create(t_object *c, t_object *d,
                                              unsigned char flag) override {
    return r_.call<t_zel_err>(__func__, c, d, flag);
  }
  t_zel_err jpatchercontroller_parameterbanks_newbank(t_object *c, t_object *x, long index,
                                                      t_symbol *s, long argc,
                                                      t_atom *argv) override {
    return r_.call<t_zel_err>(__func__, c, x, index, s, argc, argv);
  }
  t_zel_err jpatchercontroller_parameterbanks_deletebank(t_object *c, t_object *x,
                                                         long index) override {
    return r_.call<t_zel_err>(__func__, c, x, index);
  }
  t_zel_err jpatchercontroller_parameterbanks_editbank(t_object *c, t_object *x, long index,
                                                       t_symbol *s, long argc,
                                                       t_atom *argv) override {
    return r_.call<t_zel_err>(__func__, c, x, index, s, argc, argv);
  }

 private:
  Recorder &r_;
};

class ProbeZeldbInterface : public interface_zeldb {
 public:
  explicit ProbeZeldbInterface(Recorder &r) : r_(r) {}
  long zeldb_addfile(const char *path, long *id) override {
    return r_.call<long>(__func__, path, id);
  }
  long zeldb_addfolder(short path) override { return r_.call<long>(__func__, path); }
  void zeldb_enablenotifications(long on) override { r_.call<void>(__func__, on); }
  void *zeldb_pathname_conform(const char *path, char *conformed) override {
    return r_.call<void *>(__func__, path, conformed);
  }
  long zeldb_removefile(const char *path) override { return r_.call<long>(__func__, path); }
  void zeldb_removefolder(short path) override { r_.call<void>(__func__, path); }
  void zeldb_transaction_start() override { r_.call<void>(__func__); }
  void zeldb_transaction_end() override { r_.call<void>(__func__); }
  void zeldb_update_setready(long ready) override { r_.call<void>(__func__, ready); }
  void zeldb_user_singleton_import(t_object *list) override { r_.call<void>(__func__, list); }
  void zeldb_user_singleton_add(const char *path) override { r_.call<void>(__func__, path); }
  void zeldb_user_singleton_remove(const char *path) override { r_.call<void>(__func__, path); }
  long zeldb_user_singleton_exists(const char *path) override {
    return r_.call<long>(__func__, path);
  }
  void *zeldb_user_singleton_getall() override { return r_.call<void *>(__func__); }
  t_object *zeldb_getlistener() override { return r_.call<t_object *>(__func__); }
  long zeldb_search(t_object *query, t_object *result) override {
    return r_.call<long>(__func__, query, result);
  }

 private:
  Recorder &r_;
};

class ProbePreferencesInterface : public interface_preferences {
 public:
  explicit ProbePreferencesInterface(Recorder &r) : r_(r) {}
  t_symbol *preferences_getdefaultfontname() override { return r_.call<t_symbol *>(__func__); }
  t_symbol *preferences_getsystemfontname() override { return r_.call<t_symbol *>(__func__); }
  double preferences_getdefaultfontsize() override { return r_.call<double>(__func__); }
  t_zel_err preferences_attr_gettemplate_enum(t_object *x, t_object *attr, long *argc,
                                              t_atom **argv) override {
    return r_.call<t_zel_err>(__func__, x, attr, argc, argv);
  }
  t_object *preferences_define(const char *name, const char *type, const char *label,
                               const char *style, const char *category, long attrflags, method get,
                               method set, long flags) override {
    return r_.call<t_object *>(__func__, name, type, label, style, category, attrflags, get, set,
                               flags);
  }
  t_object *preferences_defineoption(const char *name, const char *label, const char *category,
                                     char *storage, method fn, long flags) override {
    return r_.call<t_object *>(__func__, name, label, category, storage, fn, flags);
  }

 private:
  Recorder &r_;
};

class ProbeProjectInterface : public interface_project {
 public:
  explicit ProbeProjectInterface(Recorder &r) : r_(r) {}
  short project_getdefaultpotentialvol(bool device) override {
    return r_.call<short>(__func__, device);
  }
  short project_object_locatefile(t_object *x, char *name, short *path, t_fourcc *type,
                                  const t_fourcc *typelist, long count, long flags) override {
    return r_.call<short>(__func__, x, name, path, type, typelist, count, flags);
  }
  t_object *project_newfrompatcherdictionary(t_object *patcher, t_object *d) override {
    return r_.call<t_object *>(__func__, patcher, d);
  }
  t_object *project_newfromdevicepatcher(t_symbol *s, t_object *patcher) override {
    return r_.call<t_object *>(__func__, s, patcher);
  }
  short project_getpackagepath(const char *name) override { return r_.call<short>(__func__, name); }

 private:
  Recorder &r_;
};

class ProbeTextfieldInterface : public interface_textfield {
 public:
  explicit ProbeTextfieldInterface(Recorder &r) : r_(r) {}
  t_zel_err textfield_settext(t_object *tf, const char *text) override {
    return r_.call<t_zel_err>(__func__, tf, text);
  }
  void textfield_getlayoutinfo(t_object *tf, long a, double *width, double *height, long *lines,
                               double *m1, double *m2) override {
    r_.call<void>(__func__, tf, a, width, height, lines, m1, m2);
  }
  void textfield_sizeboxtofittext(t_object *tf, t_symbol *rectname, double a, double b) override {
    r_.call<void>(__func__, tf, rectname, a, b);
  }

 private:
  Recorder &r_;
};

class ProbeWindInterface : public interface_wind {
 public:
  explicit ProbeWindInterface(Recorder &r) : r_(r) {}
  short wind_advise_explain(t_object *x, const char *message, const char *explanation,
                            const char *b1, const char *b2, const char *b3) override {
    return r_.call<short>(__func__, x, message, explanation, b1, b2, b3);
  }
  void wind_clean(t_object *x) override { r_.call<void>(__func__, x); }
  void wind_allclean() override { r_.call<void>(__func__); }
  void wind_quit() override { r_.call<void>(__func__); }

 private:
  Recorder &r_;
};

class ProbeXpcollInterface : public interface_xpcoll {
 public:
  explicit ProbeXpcollInterface(Recorder &r) : r_(r) {}
  short xpcoll_filesearch(const char *name, short path, short *outpath, t_fourcc *outtype,
                          const t_fourcc *typelist, short count, char *outname) override {
    return r_.call<short>(__func__, name, path, outpath, outtype, typelist, count, outname);
  }
  t_object *xpcoll_fromvolid(short path) override { return r_.call<t_object *>(__func__, path); }
  short xpcoll_getpath(t_object *coll) override { return r_.call<short>(__func__, coll); }
  short xpcoll_getvol(t_object *coll) override { return r_.call<short>(__func__, coll); }
  short xpcoll_gettemppath_forinstance(t_object *coll) override {
    return r_.call<short>(__func__, coll);
  }
  short xpcoll_gettype(const char *name, short path, const t_fourcc *typelist, short count,
                       t_fourcc *outtype) override {
    return r_.call<short>(__func__, name, path, typelist, count, outtype);
  }
  short xpcoll_openfile(const char *name, short path, void **file, short perm) override {
    return r_.call<short>(__func__, name, path, file, perm);
  }
  short xpcoll_sourcetype(const char *name, short path) override {
    return r_.call<short>(__func__, name, path);
  }
  short xpcoll_voltoname(short path, char *name) override {
    return r_.call<short>(__func__, path, name);
  }
  short xpcoll_extload(const char *name, t_symbol *classname, short path) override {
    return r_.call<short>(__func__, name, classname, path);
  }
  void *xpcoll_getnamedentry(t_object *coll, const char *name) override {
    return r_.call<void *>(__func__, coll, name);
  }

 private:
  Recorder &r_;
};

class ServiceTables : public testing::Test {
 protected:
  void SetUp() override {
    zelcore_set_interface(&zelcore_);
    zelpatcher_set_interface(&zelpatcher_);
    set_dialog_interface(&dialog_);
    set_input_state_interface(&input_state_);
    set_jboxview_interface(&jboxview_);
    set_jed_interface(&jed_);
    set_jfont_interface(&jfont_);
    set_jpatcher_interface(&jpatcher_);
    set_jpatchercontroller_interface(&jpatchercontroller_);
    set_zeldb_interface(&zeldb_);
    set_preferences_interface(&preferences_);
    set_project_interface(&project_);
    set_textfield_interface(&textfield_);
    set_wind_interface(&wind_);
    set_xpcoll_interface(&xpcoll_);
  }

  void TearDown() override {
    zelcore_set_interface(nullptr);
    zelpatcher_set_interface(nullptr);
    set_dialog_interface(nullptr);
    set_input_state_interface(nullptr);
    set_jboxview_interface(nullptr);
    set_jed_interface(nullptr);
    set_jfont_interface(nullptr);
    set_jpatcher_interface(nullptr);
    set_jpatchercontroller_interface(nullptr);
    set_zeldb_interface(nullptr);
    set_preferences_interface(nullptr);
    set_project_interface(nullptr);
    set_textfield_interface(nullptr);
    set_wind_interface(nullptr);
    set_xpcoll_interface(nullptr);
  }

  // One row: the entry, called with distinct arguments, makes exactly one
  // call, of the operation named after it, with those arguments, and
  // returns that operation's answer.
  template <class R, class... A>
  void expect_forwards(const char *op, R (*entry)(A...)) {
    SCOPED_TRACE(op);
    expect_forwards_with(op, entry, std::index_sequence_for<A...>{});
  }

  template <class R, class... A, size_t... I>
  void expect_forwards_with(const char *op, R (*entry)(A...), std::index_sequence<I...>) {
    recorder_.calls.clear();
    const std::tuple<A...> args{sample<A>(I)...};
    if constexpr (std::is_void_v<R>) {
      std::apply(entry, args);
    } else {
      EXPECT_EQ(std::apply(entry, args), answer<R>(op));
    }
    ASSERT_EQ(recorder_.calls.size(), 1u);
    EXPECT_EQ(recorder_.calls[0].op, op);
    EXPECT_EQ(recorder_.calls[0].args, (std::vector<uint64_t>{word(std::get<I>(args))...}));
  }

  Recorder recorder_;
  ProbeZelcoreInterface zelcore_{recorder_};
  ProbeZelpatcherInterface zelpatcher_{recorder_};
  ProbeDialogInterface dialog_{recorder_};
  ProbeInputStateInterface input_state_{recorder_};
  ProbeJboxviewInterface jboxview_{recorder_};
  ProbeJedInterface jed_{recorder_};
  ProbeJfontInterface jfont_{recorder_};
  ProbeJpatcherInterface jpatcher_{recorder_};
  ProbeJpatchercontrollerInterface jpatchercontroller_{recorder_};
  ProbeZeldbInterface zeldb_{recorder_};
  ProbePreferencesInterface preferences_{recorder_};
  ProbeProjectInterface project_{recorder_};
  ProbeTextfieldInterface textfield_{recorder_};
  ProbeWindInterface wind_{recorder_};
  ProbeXpcollInterface xpcoll_{recorder_};
};

TEST_F(ServiceTables, ZelcoreEntriesForward) {
  expect_forwards("attribute_isstyleattr", zelcore_attribute_isstyleattr);
  expect_forwards("class_buildprototype", zelcore_class_buildprototype);
  expect_forwards("class_cloneprototype", zelcore_class_cloneprototype);
  expect_forwards("class_parameter_init", zelcore_class_parameter_init);
  expect_forwards("dictionary_copyunique_defaults", zelcore_dictionary_copyunique_defaults);
  expect_forwards("event_getproject", zelcore_event_getproject);
  expect_forwards("external_load", zelcore_external_load);
  expect_forwards("isnewex", zelcore_isnewex);
  expect_forwards("jbox_get_object", zelcore_jbox_get_object);
  expect_forwards("loader_setpath", zelcore_loader_setpath);
  expect_forwards("zel_unlockoverdrive", zelcore_zel_unlockoverdrive);
  expect_forwards("object_consolepurge", zelcore_object_consolepurge);
  expect_forwards("object_parameter_alloc", zelcore_object_parameter_alloc);
  expect_forwards("object_poststring", zelcore_object_poststring);
  expect_forwards("object_refpage_get_class_info_fromclassname",
                  zelcore_object_refpage_get_class_info_fromclassname);
  expect_forwards("object_reveal", zelcore_object_reveal);
  expect_forwards("packages_resume_startup", zelcore_packages_resume_startup);
  expect_forwards("packages_handlesupportfolder", zelcore_packages_handlesupportfolder);
  expect_forwards("packages_createsubpathlist", zelcore_packages_createsubpathlist);
  expect_forwards("parameter_free", zelcore_parameter_free);
  expect_forwards("parameter_map_global_midievent", zelcore_parameter_map_global_midievent);
  expect_forwards("wiretap_redraw", zelcore_wiretap_redraw);
  expect_forwards("zelwindow_showoutput", zelcore_zelwindow_showoutput);
  expect_forwards("popup_new", zelcore_popup_new);
  expect_forwards("popup_free", zelcore_popup_free);
  expect_forwards("popup_show", zelcore_popup_show);
  expect_forwards("zelwindowcontroller_showstandalone", zelcore_zelwindowcontroller_showstandalone);
  expect_forwards("class_attr_dynamiccolor_init", zelcore_class_attr_dynamiccolor_init);
  expect_forwards("object_dynamiccolor_postprocess", zelcore_object_dynamiccolor_postprocess);
}

TEST_F(ServiceTables, ZelpatcherEntriesForward) {
  expect_forwards("jmouse_getobject", zelpatcher_jmouse_getobject);
  expect_forwards("jboxgroup_restorefromdictionary", zelpatcher_jboxgroup_restorefromdictionary);
  expect_forwards("jboxgroup_appendtodictionary", zelpatcher_jboxgroup_appendtodictionary);
  expect_forwards("jbox_invalidate_layer", zelpatcher_jbox_invalidate_layer);
  expect_forwards("fillspec_getfillcolor_atposition", zelpatcher_fillspec_getfillcolor_atposition);
  expect_forwards("object_attr_getfillspec", zelpatcher_object_attr_getfillspec);
  expect_forwards("fillspec_fromdictionary", zelpatcher_fillspec_fromdictionary);
  expect_forwards("packages_getserverpackages", zelpatcher_packages_getserverpackages);
  expect_forwards("snippet_file_to_dbid", zelpatcher_snippet_file_to_dbid);
  expect_forwards("templates_applyattributes", zelpatcher_templates_applyattributes);
  expect_forwards("recent_add", zelpatcher_recent_add);
  expect_forwards("jgraphics_path_destroy", zelpatcher_jgraphics_path_destroy);
  expect_forwards("jgraphics_destroy", zelpatcher_jgraphics_destroy);
  expect_forwards("jdialog_showtext", zelpatcher_jdialog_showtext);
}

TEST_F(ServiceTables, DialogEntriesForward) {
  expect_forwards("open_dialog", interface_open_dialog);
  expect_forwards("saveas_promptset", interface_saveas_promptset);
  expect_forwards("saveas_autoextension", interface_saveas_autoextension);
  expect_forwards("saveas_setselectedtype", interface_saveas_setselectedtype);
  expect_forwards("saveasdialog_extended", interface_saveasdialog_extended);
  expect_forwards("saveasdialog_extended_filetypelist",
                  interface_saveasdialog_extended_filetypelist);
  expect_forwards("getfolder", interface_getfolder);
  expect_forwards("dialog_setkey", interface_dialog_setkey);
}

TEST_F(ServiceTables, InputStateEntriesForward) {
  expect_forwards("ShiftKeyDown", interface_ShiftKeyDown);
  expect_forwards("CmdKeyDown", interface_CmdKeyDown);
}

TEST_F(ServiceTables, JboxviewEntriesForward) {
  expect_forwards("jboxview_cachejboxviewattributes", interface_jboxview_cachejboxviewattributes);
  expect_forwards("jboxview_can_display_containingview",
                  interface_jboxview_can_display_containingview);
  expect_forwards("jboxview_restorejboxviewattributes",
                  interface_jboxview_restorejboxviewattributes);
  expect_forwards("jboxview_updatescrollbars", interface_jboxview_updatescrollbars);
  expect_forwards("jboxview_notifybgcolor", interface_jboxview_notifybgcolor);
  expect_forwards("jboxview_dictionary_appendattributes",
                  interface_jboxview_dictionary_appendattributes);
}

TEST_F(ServiceTables, JedEntriesForward) {
  expect_forwards("jed_openfile", interface_jed_openfile);
  expect_forwards("jed_binbuf", interface_jed_binbuf);
}

TEST_F(ServiceTables, JfontEntriesForward) {
  expect_forwards("jfont_create", interface_jfont_create);
  expect_forwards("jfont_destroy", interface_jfont_destroy);
  expect_forwards("jfont_get_heighttocharheightratio", interface_jfont_get_heighttocharheightratio);
}

TEST_F(ServiceTables, JpatcherEntriesForward) {
  expect_forwards("jpatcher_error_obtrusive_owner", interface_jpatcher_error_obtrusive_owner);
  expect_forwards("jpatcher_get_outletsdisabled", interface_jpatcher_get_outletsdisabled);
  expect_forwards("jpatcher_set_outletsdisabled", interface_jpatcher_set_outletsdisabled);
  expect_forwards("jpatcher_get_toppatcher", interface_jpatcher_get_toppatcher);
  expect_forwards("jpatcher_workspace_zft_restore", interface_jpatcher_workspace_zft_restore);
  expect_forwards("jpatcher_workspace_recoveredits", interface_jpatcher_workspace_recoveredits);
  expect_forwards("jpatcher_workspace_add", interface_jpatcher_workspace_add);
  expect_forwards("jpatcher_workspace_remove", interface_jpatcher_workspace_remove);
  expect_forwards("jpatcher_toolbarmods_appendtodictionary",
                  interface_jpatcher_toolbarmods_appendtodictionary);
  expect_forwards("jpatcher_toolbarmods_fromdictionary",
                  interface_jpatcher_toolbarmods_fromdictionary);
  expect_forwards("jpatcher_cleardependencies", interface_jpatcher_cleardependencies);
  expect_forwards("jpatcher_cleardependencylist", interface_jpatcher_cleardependencylist);
  expect_forwards("jpatcher_doappenddependencycachetodictionary",
                  interface_jpatcher_doappenddependencycachetodictionary);
  expect_forwards("jpatcher_savedependencies", interface_jpatcher_savedependencies);
  expect_forwards("jpatcher_restoredependencies", interface_jpatcher_restoredependencies);
}

TEST_F(ServiceTables, JpatchercontrollerEntriesForward) {
  expect_forwards("jpatchercontroller_addsnapshot", interface_jpatchercontroller_addsnapshot);
  expect_forwards("jpatchercontroller_replacesnapshot",
                  interface_jpatchercontroller_replacesnapshot);
  expect_forwards("jpatchercontroller_deletesnapshot", interface_jpatchercontroller_deletesnapshot);
  expect_forwards("jpatchercontroller_movesnapshot", interface_jpatchercontroller_movesnapshot);
  expect_forwards("jpatchercontroller_namesnapshot", interface_jpatchercontroller_namesnapshot);
  expect_forwards("jpatchercontroller_wrapper_begin", interface_jpatchercontroller_wrapper_begin);
  expect_forwards("jpatchercontroller_wrapper_end", interface_jpatchercontroller_wrapper_end);
  expect_forwards("jpatchercontroller_mapping_state", interface_jpatchercontroller_mapping_state);
  expect_forwards("jpatchercontroller_mapping_update", interface_jpatchercontroller_mapping_update);
  expect_forwards("jpatchercontroller_mapping_delete", interface_jpatchercontroller_mapping_delete);
  expect_forwards("jpatchercontroller_mapping_create", interface_jpatchercontroller_mapping_create);
  expect_forwards("jpatchercontroller_parameterbanks_newbank",
                  interface_jpatchercontroller_parameterbanks_newbank);
  expect_forwards("jpatchercontroller_parameterbanks_deletebank",
                  interface_jpatchercontroller_parameterbanks_deletebank);
  expect_forwards("jpatchercontroller_parameterbanks_editbank",
                  interface_jpatchercontroller_parameterbanks_editbank);
}

TEST_F(ServiceTables, ZeldbEntriesForward) {
  expect_forwards("zeldb_addfile", interface_zeldb_addfile);
  expect_forwards("zeldb_addfolder", interface_zeldb_addfolder);
  expect_forwards("zeldb_enablenotifications", interface_zeldb_enablenotifications);
  expect_forwards("zeldb_pathname_conform", interface_zeldb_pathname_conform);
  expect_forwards("zeldb_removefile", interface_zeldb_removefile);
  expect_forwards("zeldb_removefolder", interface_zeldb_removefolder);
  expect_forwards("zeldb_transaction_start", interface_zeldb_transaction_start);
  expect_forwards("zeldb_transaction_end", interface_zeldb_transaction_end);
  expect_forwards("zeldb_update_setready", interface_zeldb_update_setready);
  expect_forwards("zeldb_user_singleton_add", interface_zeldb_user_singleton_add);
  expect_forwards("zeldb_user_singleton_remove", interface_zeldb_user_singleton_remove);
  expect_forwards("zeldb_user_singleton_exists", interface_zeldb_user_singleton_exists);
  expect_forwards("zeldb_getlistener", interface_zeldb_getlistener);
  expect_forwards("zeldb_search", interface_zeldb_search);
}

TEST_F(ServiceTables, PreferencesEntriesForward) {
  expect_forwards("preferences_getdefaultfontname", interface_preferences_getdefaultfontname);
  expect_forwards("preferences_getsystemfontname", interface_preferences_getsystemfontname);
  expect_forwards("preferences_getdefaultfontsize", interface_preferences_getdefaultfontsize);
  expect_forwards("preferences_attr_gettemplate_enum", interface_preferences_attr_gettemplate_enum);
  expect_forwards("preferences_define", interface_preferences_define);
  expect_forwards("preferences_defineoption", interface_preferences_defineoption);
}

TEST_F(ServiceTables, ProjectEntriesForward) {
  expect_forwards("project_getdefaultpotentialvol", interface_project_getdefaultpotentialvol);
  expect_forwards("project_object_locatefile", interface_project_object_locatefile);
  expect_forwards("project_newfrompatcherdictionary", interface_project_newfrompatcherdictionary);
  expect_forwards("project_newfromdevicepatcher", interface_project_newfromdevicepatcher);
  expect_forwards("project_getpackagepath", interface_project_getpackagepath);
}

TEST_F(ServiceTables, TextfieldEntriesForward) {
  expect_forwards("textfield_settext", interface_textfield_settext);
  expect_forwards("textfield_getlayoutinfo", interface_textfield_getlayoutinfo);
  expect_forwards("textfield_sizeboxtofittext", interface_textfield_sizeboxtofittext);
}

TEST_F(ServiceTables, WindEntriesForward) {
  expect_forwards("wind_advise_explain", interface_wind_advise_explain);
  expect_forwards("wind_allclean", interface_wind_allclean);
  expect_forwards("wind_quit", interface_wind_quit);
}

TEST_F(ServiceTables, XpcollEntriesForward) {
  expect_forwards("xpcoll_filesearch", interface_xpcoll_filesearch);
  expect_forwards("xpcoll_fromvolid", interface_xpcoll_fromvolid);
  expect_forwards("xpcoll_getpath", interface_xpcoll_getpath);
  expect_forwards("xpcoll_getvol", interface_xpcoll_getvol);
  expect_forwards("xpcoll_gettemppath_forinstance", interface_xpcoll_gettemppath_forinstance);
  expect_forwards("xpcoll_gettype", interface_xpcoll_gettype);
  expect_forwards("xpcoll_openfile", interface_xpcoll_openfile);
  expect_forwards("xpcoll_sourcetype", interface_xpcoll_sourcetype);
  expect_forwards("xpcoll_voltoname", interface_xpcoll_voltoname);
  expect_forwards("xpcoll_extload", interface_xpcoll_extload);
  expect_forwards("xpcoll_getnamedentry", interface_xpcoll_getnamedentry);
}

TEST_F(ServiceTables, VariadicEntriesHandTheirArgumentListToTheTable) {
  zelcore_ouchstring("%s=%d%%", "level", 5);
  ASSERT_EQ(recorder_.calls.size(), 1u);
  EXPECT_EQ(recorder_.calls[0].op, "ouchstring");
  EXPECT_EQ(recorder_.formatted, "level=5%");

  t_object owner{};
  recorder_.calls.clear();
  zelcore_object_error_obtrusive(&owner, "%c%.2f", 'v', 0.5);
  ASSERT_EQ(recorder_.calls.size(), 1u);
  EXPECT_EQ(recorder_.calls[0].op, "object_error_obtrusive");
  EXPECT_EQ(recorder_.calls[0].args, std::vector<uint64_t>{word(&owner)});
  EXPECT_EQ(recorder_.formatted, "v0.50");
}

TEST_F(ServiceTables, TheStoredTablesAreTheOnesRegistered) {
  EXPECT_EQ(zel::zelcore_get_interface(), &zelcore_);
  EXPECT_EQ(zel::zelpatcher_get_interface(), &zelpatcher_);
  EXPECT_EQ(zel::get_dialog_interface(), &dialog_);
  EXPECT_EQ(zel::get_input_state_interface(), &input_state_);
  EXPECT_EQ(zel::get_jboxview_interface(), &jboxview_);
  EXPECT_EQ(zel::get_jed_interface(), &jed_);
  EXPECT_EQ(zel::get_jfont_interface(), &jfont_);
  EXPECT_EQ(zel::get_jpatcher_interface(), &jpatcher_);
  EXPECT_EQ(zel::get_jpatchercontroller_interface(), &jpatchercontroller_);
  EXPECT_EQ(zel::get_zeldb_interface(), &zeldb_);
  EXPECT_EQ(zel::get_preferences_interface(), &preferences_);
  EXPECT_EQ(zel::get_project_interface(), &project_);
  EXPECT_EQ(zel::get_textfield_interface(), &textfield_);
  EXPECT_EQ(zel::get_wind_interface(), &wind_);
  EXPECT_EQ(zel::get_xpcoll_interface(), &xpcoll_);
}

// The path code calls these operations through the stored table itself.
TEST_F(ServiceTables, DirectCallsReachTheRegisteredTable) {
  char name[] = "file.txt";
  EXPECT_EQ(zel::zelcore_get_interface()->single_check(), answer<bool>("single_check"));
  EXPECT_EQ(zel::zelcore_get_interface()->primload(name, 3), answer<t_object *>("primload"));
  ASSERT_EQ(recorder_.calls.size(), 2u);
  EXPECT_EQ(recorder_.calls[1].args, (std::vector<uint64_t>{word(name), 3}));
}

// A second registration replaces the first; null goes back to the least form.
TEST(ServiceTableSetters, NullPutsTheLeastFormBack) {
  Recorder recorder;
  ProbeZelcoreInterface one(recorder);
  ProbeZelcoreInterface two(recorder);
  zelcore_set_interface(&one);
  zelcore_set_interface(&two);
  EXPECT_EQ(zel::zelcore_get_interface(), &two);
  zelcore_set_interface(nullptr);
  EXPECT_EQ(zel::zelcore_get_interface(), &zel::default_zelcore);

  ProbeXpcollInterface xpcoll(recorder);
  set_xpcoll_interface(&xpcoll);
  set_xpcoll_interface(nullptr);
  EXPECT_EQ(zel::get_xpcoll_interface(), &zel::default_xpcoll);
  EXPECT_TRUE(recorder.calls.empty());
}

TEST(ServiceTableSetters, EveryTableStartsAsItsLeastForm) {
  EXPECT_EQ(zel::zelcore_get_interface(), &zel::default_zelcore);
  EXPECT_EQ(zel::zelpatcher_get_interface(), &zel::default_zelpatcher);
  EXPECT_EQ(zel::get_dialog_interface(), &zel::default_dialog);
  EXPECT_EQ(zel::get_input_state_interface(), &zel::default_input_state);
  EXPECT_EQ(zel::get_jboxview_interface(), &zel::default_jboxview);
  EXPECT_EQ(zel::get_jed_interface(), &zel::default_jed);
  EXPECT_EQ(zel::get_jfont_interface(), &zel::default_jfont);
  EXPECT_EQ(zel::get_jpatcher_interface(), &zel::default_jpatcher);
  EXPECT_EQ(zel::get_jpatchercontroller_interface(), &zel::default_jpatchercontroller);
  EXPECT_EQ(zel::get_zeldb_interface(), &zel::default_zeldb);
  EXPECT_EQ(zel::get_preferences_interface(), &zel::default_preferences);
  EXPECT_EQ(zel::get_project_interface(), &zel::default_project);
  EXPECT_EQ(zel::get_textfield_interface(), &zel::default_textfield);
  EXPECT_EQ(zel::get_wind_interface(), &zel::default_wind);
  EXPECT_EQ(zel::get_xpcoll_interface(), &zel::default_xpcoll);
}

}  // namespace
