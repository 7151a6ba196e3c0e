// The environment, interface and service messages of "zel" (family 4 and
// the messages added after the undocumented region): questions about the
// running program, forwarding by condition or by name, the global interface
// options, the cursor and the menu bars, jargon for the Clue window, the
// remote-object server and a few services of other parts. Forwarding reaches
// only what the kernel takes for a valid object; the interface work runs on
// the main thread (zelobj_environment_ui.cpp).

#include "app/zelobj_environment.h"

#include <algorithm>
#include <climits>
#include <string>

#include "app/app_neighbours_internal.h"
#include "app/appstate_testing.h"
#include "app/interface_commands_internal.h"
#include "app/remote/remote_internal.h"
#include "app/startup.h"
#include "app/translation_internal.h"
#include "app/zelobj_internal.h"
#include "objects/message/through.h"
#include "tools/console/zelwindowcontroller.h"
#include "tools/font/fontpanel.h"
#include "zel/host/jmenu.h"
#include "zel/host/jclue.h"
#include "zel/host/files.h"
#include "zel/host/method.h"
#include "zel/host/symbols.h"
#include "zel/objdata.h"
#include "zel/patcherview.h"
#include "zel/boxcolor.h"
#include "zel/fontinfo.h"
#include "zel/jcrypto.h"

namespace zel::app::environment {
namespace {

using zel::asMethod;

t_dictionary *g_jargon = nullptr;

t_symbol *symAt(long argc, t_atom *argv, long i) {
  return i < argc && argv && atom_gettype(argv + i) == atomtype_sym ? atom_getsym(argv + i) : nullptr;
}
// The object bound to a name when the kernel takes it for a valid one.
t_object *boundObject(t_symbol *name) {
  t_object *thing = name ? name->s_thing : nullptr;
  return thing && !object_isnogood(thing) ? thing : nullptr;
}
void replySymbol(t_symbol *receiver, t_symbol *message) {
  if (t_object *to = boundObject(receiver)) typedmess(to, message, 0, nullptr);
}
t_object *self() { return ps_zel->s_thing; }

// ---- questions about the program

void zel_getversion(t_zelobj *, t_symbol *r) { replyLong(r, (int16_t)(zelversion() & 0xffff)); }
void zel_getsystem(t_zelobj *, t_symbol *r) { replySymbol(r, ps_linux); }
void zel_getarch(t_zelobj *, t_symbol *r) { replySymbol(r, ps_x64); }
void zel_getruntime(t_zelobj *, t_symbol *r) { replyLong(r, 1); }
void zel_sendapppath(t_zelobj *x, t_symbol *r) { path_sendapppath(&x->ob, r); }

// "system" linux selector args...: runs the rest on this platform only.
void zel_system(t_zelobj *x, t_symbol *, long argc, t_atom *argv) {
  t_symbol *platform = symAt(argc, argv, 0), *selector = symAt(argc, argv, 1);
  if (platform == ps_linux && selector) typedmess(&x->ob, selector, argc - 2, argv + 2);
}

// "runtime" flag selector args...: runs the rest when the flag is a
// non-zero integer (always so in a program).
void zel_runtime(t_zelobj *x, t_symbol *, long argc, t_atom *argv) {
  t_symbol *selector = symAt(argc, argv, 1);
  if (argc >= 2 && atom_gettype(argv) == atomtype_long && atom_getlong(argv) != 0 && selector)
    typedmess(&x->ob, selector, argc - 2, argv + 2);
}

void zel_sendattr(t_zelobj *x, t_symbol *attr, t_symbol *receiver) {
  long ac = 0;
  t_atom *av = nullptr;
  if (object_attr_getvalueof(&x->ob, attr, &ac, &av) == KERR_NONE && ac > 0)
    if (t_object *to = boundObject(receiver)) typedmess(to, attr, ac, av);
  sysmem_freeptr(av);
}

// "sendtonamed" name selector args...
void zel_sendtonamed(t_zelobj *, t_symbol *, long argc, t_atom *argv) {
  t_symbol *name = symAt(argc, argv, 0), *selector = symAt(argc, argv, 1);
  t_object *to = boundObject(name);
  if (argc >= 2 && to && selector) object_method_typed(to, selector, argc - 2, argv + 2, nullptr);
}

// ---- options

void setOption(t_zelobj *x, t_symbol *option, t_atom_long value) {
  if (option == ps_cantclosetoplevelpatchers) {
    zel::files::loader::setTopLevelPatchersCantClose(value != 0);
  } else if (option == ps_usesearchpath) {
    char folder[MAX_PATH_CHARS];
    if (value && path_topathname(path_getapppath(), "", folder) == 0) path_addnamed(1, folder, 1);
  } else if (option == ps_noloadbangdisable) {
    noloadbangdisable_set((long)value);
  } else if (option == ps_searchformissingfiles) {
    zel::files::locate::setCollectiveExclusive(value == 0);
  } else if (option == ps_overdrive) {
    object_attr_setchar(&x->ob, ps_overdrive, (char)value);
  } else if (option == ps_zelwindowvisible) {
    object_attr_setchar(&x->ob, ps_zelatstartup, (char)value);
    if (value) zel::console::zelwindowcontroller_showstandalone();
  }
}

void zel_setoption(t_zelobj *x, t_symbol *, long argc, t_atom *argv) {
  t_symbol *option = symAt(argc, argv, 0);
  if (argc >= 2 && option) setOption(x, option, atom_getlong(argv + 1));
}

void zel_setdefaultpatcherwidth(t_zelobj *, t_atom_long v) {
  if ((int16_t)v > 100) options().defaultPatcherWidth = (int16_t)v;
}
void zel_setdefaultpatcherheight(t_zelobj *, t_atom_long v) {
  if ((int16_t)v > 100) options().defaultPatcherHeight = (int16_t)v;
}
void zel_getdefaultpatcherwidth(t_zelobj *, t_symbol *r) { replyLong(r, options().defaultPatcherWidth); }
void zel_getdefaultpatcherheight(t_zelobj *, t_symbol *r) { replyLong(r, options().defaultPatcherHeight); }

// The two patching options are the preferences of the same names.
void zel_autoboxedit(t_zelobj *x, t_atom_long v) { object_attr_setchar(&x->ob, ps_autoboxedit_patching, v != 0); }
void zel_getautoboxedit(t_zelobj *x, t_symbol *r) {
  replyLong(r, object_attr_getlong(&x->ob, ps_autoboxedit_patching));
}
void zel_selecttextonclick(t_zelobj *x, t_atom_long v) {
  object_attr_setchar(&x->ob, ps_selecttextonclick_patching, v != 0);
}
void zel_getselecttextonclick(t_zelobj *x, t_symbol *r) {
  replyLong(r, object_attr_getlong(&x->ob, ps_selecttextonclick_patching));
}
void zel_getimportfontscale(t_zelobj *, t_symbol *r) { replyFloat(r, fontinfo_getsize(1)); }
void zel_useslowbutcompletesearching(t_zelobj *, t_atom_long v) {
  zel::files::locate::setSlowButCompleteSearching(v != 0);
}
void zel_sortpatcherdictonsave(t_zelobj *, t_atom_long v) { jpatcher_set_sortpatcherdictonsave(v != 0); }
void zel_getenablepathcache(t_zelobj *, t_symbol *r) { replyLong(r, path_getcache() ? 1 : 0); }
void *zel_appsupport_path(t_zelobj *) { return (void *)(t_ptr_int)path_appsupport_zelfolder(); }

void zel_buffercordstoimage(t_zelobj *, t_atom_long v) {
  if ((v != 0) == (zel_get_buffercordstoimage() != 0)) return;
  zel_set_buffercordstoimage(v != 0);
  post("buffer cords to image set, reload patcher to take effect");
}
void zel_maxbuffertoimagesize(t_zelobj *, t_atom_long v) { options().maxBufferToImageSize = v; }

// ---- cursor, menu bars, windows and console

void deferred(t_zelobj *x, void (*fn)(t_zelobj *, t_symbol *, short, t_atom *)) {
  defer(&x->ob, reinterpret_cast<method>(fn), nullptr, 0, nullptr);
}
void zel_hidemenubar(t_zelobj *) { setMenuBarsHidden(true); }
void zel_showmenubar(t_zelobj *) { setMenuBarsHidden(false); }
void zel_hidecursor(t_zelobj *x) {
  deferred(x, [](t_zelobj *, t_symbol *, short, t_atom *) { hideCursor(); });
}
void zel_showcursor(t_zelobj *x) {
  deferred(x, [](t_zelobj *, t_symbol *, short, t_atom *) { showCursor(); });
}
void zel_refresh(t_zelobj *x) {
  deferred(x, [](t_zelobj *, t_symbol *, short, t_atom *) { refreshWindows(); });
}

// Screen coordinates are 16-bit for "movecursor": the low 16 bits of each
// value, read as a signed number.
int coordinate16(t_atom_long v) { return (int)(int16_t)(uint16_t)((uint64_t)v & 0xffffu); }
int coordinate(t_atom_long v) { return (int)std::clamp<t_atom_long>(v, INT_MIN, INT_MAX); }
void zel_movecursor(t_zelobj *, t_atom_long x, t_atom_long y) {
  jmouse_setposition_global(coordinate16(x), coordinate16(y));
}
void zel_pupdate(t_zelobj *, t_atom_long x, t_atom_long y) { jmouse_setposition_global(coordinate(x), coordinate(y)); }

void zel_zelinwmenu(t_zelobj *, t_atom_long v) { options().consoleOutOfWindowMenu = v == 0; }
void zel_clearzelwindow(t_zelobj *) { zel::console::zelwindowcontroller_clearall(); }
void zel_updateclippings(t_zelobj *x) { jmenu_command_invalidate(ps_pastefrom, nullptr, &x->ob); }

// ---- legacy box colours

uint16_t highByte(t_atom_long v) { return (uint16_t)(std::clamp<t_atom_long>(v, 0, 255) << 8); }

void zel_boxcolor(t_zelobj *, t_atom_long index, t_atom_long r, t_atom_long g, t_atom_long b, t_atom_long save) {
  if (index < 1 || index > 15) return;
  const t_qd_rgbcolor c{highByte(r), highByte(g), highByte(b)};
  boxcolor_setcolor((long)index, &c, (long)save);
}

void zel_getboxcolor(t_zelobj *, t_atom_long index, t_symbol *receiver) {
  t_qd_rgbcolor c{0, 0, 0};
  t_object *to = boundObject(receiver);
  if (!to || index < 0 || index > 15 || box_getcolor(nullptr, (long)index, &c) != KERR_NONE) return;
  t_atom a[3];
  atom_setlong(a, c.red >> 8);
  atom_setlong(a + 1, c.green >> 8);
  atom_setlong(a + 2, c.blue >> 8);
  typedmess(to, ps_list, 3, a);
}

// ---- contexts and registries of other parts

void zel_setcontext(t_zelobj *x, t_atom_long v) { utils_setcontext(&x->ob, (long)v); }
void zel_usecontext(t_zelobj *, t_atom_long v) { utils_usecontext((long)v); }
void zel_favoritefont(t_zelobj *, t_symbol *name) { fontpanel_addfavorite(name); }
void zel_addobjecttocategory(t_zelobj *, t_symbol *object, t_symbol *category) {
  objdata_addobjecttocategory(object, category);
}
void zel_setbadgeforcategory(t_zelobj *, t_symbol *category, t_symbol *badge) {
  objdata_setcategorybadge(category, badge);
}

// ---- target flags, launch state and small queries

void *flagsMasked(uint32_t mask) { return (void *)(t_ptr_int)(zel_target_flags_get() & mask); }
void *zel_gettargetflags(t_zelobj *) { return flagsMasked(0xffffffffu); }
void *zel_gettargeteditor(t_zelobj *) { return flagsMasked(0x21); }
void *zel_gettargetrtapp(t_zelobj *) { return flagsMasked(0x02); }
void *zel_gettargetrtany(t_zelobj *) { return flagsMasked(0x04); }
void *zel_gettargetzft(t_zelobj *) { return flagsMasked(0x08); }
void *zel_gettrelostartup(t_zelobj *) { return (void *)(t_ptr_int)(g_zel_trelostartup ? 1 : 0); }
void zel_safemode(t_zelobj *, t_atom_long v) { g_zel_safemode = v != 0; }
void *zel_getpattr_separator(t_zelobj *) { return (void *)"::"; }
void *zel_within_freeobject(t_zelobj *) { return (void *)(t_ptr_int)within_freeobject(); }

t_zel_err zel_loadbangsuspend(t_zelobj *, t_symbol *, long, t_atom *, t_atom *rv) {
  loadbang_suspend();
  if (rv) atom_setlong(rv, 0);
  return KERR_NONE;
}
t_zel_err zel_loadbangresume(t_zelobj *, t_symbol *, long, t_atom *, t_atom *rv) {
  loadbang_resume();
  if (rv) atom_setlong(rv, 0);
  return KERR_NONE;
}

void zel_setpbs(t_zelobj *x, t_symbol *s) {
  x->packagebrowserserver = s == ps_development ? ps_development : ps_production;
}
void *zel_getpbs(t_zelobj *x) { return x->packagebrowserserver; }
void zel_dbenable(t_zelobj *, t_atom_long v) { options().dbEnable = v != 0; }
void zel_settranslation(t_zelobj *, t_symbol *language) { ::translation_set(language); }

// "checkpatcherversion" major: five lines when the patcher is newer.
void zel_checkpatcherversion(t_zelobj *, t_atom_long wanted) {
  const long n = zelversion();
  const long major = (n >> 8) & 0xf, minor = (n >> 4) & 0xf, revision = n & 0xf;
  if (major >= wanted) return;
  post("You are opening a patcher or device created with Zel %ld in an older", (long)wanted);
  post("version of the software (%ld.%ld.%ld). It's possible that everything", major, minor, revision);
  post("will work just fine, but please be aware that some functionality");
  post("may not be backward-compatible. The newest version of the software");
  post("is available from %s", zel::app::commands::siteAddress("websiteaddress").c_str());
}

// ---- jargon for the Clue window

void zel_definejargon(t_zelobj *, t_symbol *, long argc, t_atom *argv) {
  t_symbol *word = symAt(argc, argv, 0);
  if (argc < 2 || !word || word == ps_clear) return;
  if (!g_jargon && !(g_jargon = dictionary_new())) {
    object_error(nullptr, "could not initialize jargon dictionary");
    return;
  }
  long size = 0;
  char *text = nullptr;
  if (atom_gettext(argc - 1, argv + 1, &size, &text, 0) != KERR_NONE || !text) return;
  dictionary_appendstring(g_jargon, word, text);
  sysmem_freeptr(text);
}

void zel_jargon(t_zelobj *, t_symbol *, long argc, t_atom *argv) {
  if (argc < 1) return;
  t_symbol *word = symAt(argc, argv, 0);
  if (!word || word == ps_clear) {
    zel::uikit::links::jclue_writetext(0, "", "");
    return;
  }
  const char *text = nullptr;
  if (!g_jargon || dictionary_getstring(g_jargon, word, &text) != KERR_NONE || !text) return;
  zel::uikit::links::jclue_writetext(0, word->s_name, text);
}

void zel_killjargon(t_zelobj *) {
  if (g_jargon) object_free(g_jargon);
  g_jargon = nullptr;
}

// ---- the remote-object server

void zel_startzelserver(t_zelobj *, t_symbol *, long argc, t_atom *argv) {
  cpost("zel_startzelserver\n");
  if (zel::app::remote::server()) return;
  if (t_object *server = zelserver_new()) zelserver_start(server, argc, argv);
}

void zel_stopzelserver(t_zelobj *) {
  if (t_object *server = zel::app::remote::server()) zelserver_free(server);
}

// "handleremotesend" name selector args...: to every receive of that bus.
void zel_handleremotesend(t_zelobj *, t_symbol *, long argc, t_atom *argv) {
  t_symbol *name = symAt(argc, argv, 0), *selector = symAt(argc, argv, 1);
  if (argc < 2 || !name || !selector || !boundObject(name)) return;
  if (zel::message::t_through *bus = zel::message::through_find(name))
    zel::message::through_scheduler_sendit(bus, scheduler_get(), nullptr, 0, selector, argc - 2, argv + 2);
}

t_zel_err zel_dictionarytosignedtext(t_zelobj *, t_dictionary *d, const char *key, char **text) {
  return jcrypto_dictionarytosignedtext(d, key, text);
}
t_zel_err zel_signedtexttodictionary(t_zelobj *, const char *text, const char *key, t_dictionary **d) {
  return jcrypto_signedtexttodictionary(text, key, d);
}

// ---- services after the undocumented region

// "dspstatus": the audio framework's status window, loading the framework
// through a "cycle~" when no "dsp" object is there yet.
void zel_dspstatus(t_zelobj *, t_symbol *, long, t_atom *) {
  if (t_object *dsp = boundObject(ps_dsp)) {
    object_method(dsp, ps_status);
    return;
  }
  t_object *loader = static_cast<t_object *>(object_new(ps_box, ps_cycle_tilde));
  if (t_object *dsp = boundObject(ps_dsp)) object_method(dsp, ps_status);
  if (loader) object_free(loader);
}

void zel_purgemididevices(t_zelobj *) { sysmidi_purge_missing(); }
void zel_addfiletosearchpath(t_zelobj *, t_symbol *file) {
  long id = 0;
  if (file && file != ps_) zeldb_addfile(file->s_name, &id);
}
void zel_removefilefromsearchpath(t_zelobj *, t_symbol *file) {
  if (file && file != ps_) zeldb_removefile(file->s_name);
}

// A function the audio framework publishes under a symbol, called with 0.
void *scanHook(const char *name, void *none) {
  auto fn = reinterpret_cast<void *(*)(void *)>(gensym(name)->s_thing);
  return fn ? fn(nullptr) : none;
}
void *zel_vstscan_getprogress(t_zelobj *) {
  return scanHook("##setplugpath_vstscan_percent##", (void *)(t_ptr_int)-1);
}
void *zel_vstscan_gettooltip(t_zelobj *) { return scanHook("##setplugpath_vstscan_progressmsg##", nullptr); }

void ignored(t_zelobj *) {}
// Nothing to export in this system.
long zel_exportobjects(t_zelobj *, t_symbol *) { return 0; }

}  // namespace

Options &options() {
  static Options o;
  return o;
}

t_dictionary *jargonDictionary() { return g_jargon; }

void menuBarBuilt() {
  if (!options().consoleOutOfWindowMenu) return;
  _jcommand *command = jcommand_lookup(ps_zelwindow);
  if (!command || !command->menus) return;
  const std::vector<_jmenu *> menus = *command->menus;
  for (_jmenu *m : menus) zel::uikit::menus::jmenu_clearcommands(m, command);
}

}  // namespace zel::app::environment

namespace zel::app {

// Family 4 up to "setbadgeforcategory", in the undocumented region.
void addEnvironmentMessages(t_class *c) {
  using namespace environment;
  constexpr int L = atomtype_long, S = atomtype_sym, G = atomtype_gimme,
                DL = atomtype_deflong, DS = atomtype_defsym, C = atomtype_cant, GB = atomtype_gimmeback;
  constexpr Listed Y = Listed::yes, N = Listed::no;
  const MessageRow rows[] = {
      {"getversion", asMethod(zel_getversion), Y, {S}},
      {"getsystem", asMethod(zel_getsystem), Y, {S}},
      {"getarch", asMethod(zel_getarch), Y, {S}},
      {"getruntime", asMethod(zel_getruntime), Y, {S}},
      {"system", asMethod(zel_system), Y, {G}},
      {"runtime", asMethod(zel_runtime), Y, {G}},
      {"sendapppath", asMethod(zel_sendapppath), Y, {S}},
      {"sendattr", asMethod(zel_sendattr), N, {S, S}},
      {"setoption", asMethod(zel_setoption), N, {G}},
      {"hidemenubar", asMethod(zel_hidemenubar), Y, {}},
      {"showmenubar", asMethod(zel_showmenubar), Y, {}},
      {"hidecursor", asMethod(zel_hidecursor), Y, {}},
      {"showcursor", asMethod(zel_showcursor), Y, {}},
      {"movecursor", asMethod(zel_movecursor), N, {DL, DL}},
      {"pupdate", asMethod(zel_pupdate), Y, {L, L}},
      {"zelinwmenu", asMethod(zel_zelinwmenu), Y, {L}},
      {"clearzelwindow", asMethod(zel_clearzelwindow), N, {}},
      {"refresh", asMethod(zel_refresh), Y, {}},
      {"updateclippings", asMethod(zel_updateclippings), N, {}},
      {"boxcolor", asMethod(zel_boxcolor), N, {L, L, L, L, L}},
      {"getboxcolor", asMethod(zel_getboxcolor), N, {L, S}},
      {"setcontext", asMethod(zel_setcontext), N, {L}},
      {"usecontext", asMethod(zel_usecontext), N, {L}},
      {"setdefaultpatcherwidth", asMethod(zel_setdefaultpatcherwidth), Y, {L}},
      {"setdefaultpatcherheight", asMethod(zel_setdefaultpatcherheight), Y, {L}},
      {"getdefaultpatcherwidth", asMethod(zel_getdefaultpatcherwidth), Y, {S}},
      {"getdefaultpatcherheight", asMethod(zel_getdefaultpatcherheight), Y, {S}},
      {"autoboxedit", asMethod(zel_autoboxedit), N, {L}},
      {"autoboxedit_patching", asMethod(zel_autoboxedit), N, {L}},
      {"getautoboxedit", asMethod(zel_getautoboxedit), N, {S}},
      {"getautoboxedit_patching", asMethod(zel_getautoboxedit), N, {S}},
      {"selecttextonclick_patching", asMethod(zel_selecttextonclick), N, {L}},
      {"getselecttextonclick_patching", asMethod(zel_getselecttextonclick), N, {S}},
      {"getimportfontscale", asMethod(zel_getimportfontscale), N, {S}},
      {"useslowbutcompletesearching", asMethod(zel_useslowbutcompletesearching), N, {L}},
      {"sortpatcherdictonsave", asMethod(zel_sortpatcherdictonsave), N, {L}},
      {"getenablepathcache", asMethod(zel_getenablepathcache), Y, {S}},
      {"appsupport_path", asMethod(zel_appsupport_path), Y, {C}},
      {"buffercordstoimage", asMethod(zel_buffercordstoimage), N, {L}},
      {"maxbuffertoimagesize", asMethod(zel_maxbuffertoimagesize), N, {L}},
      {"favoritefont", asMethod(zel_favoritefont), N, {S}},
      {"getpattr_separator", asMethod(zel_getpattr_separator), N, {C}},
      {"safemode", asMethod(zel_safemode), N, {L}},
      {"loadbangsuspend", asMethod(zel_loadbangsuspend), N, {GB}},
      {"loadbangresume", asMethod(zel_loadbangresume), N, {GB}},
      {"checkpatcherversion", asMethod(zel_checkpatcherversion), N, {C}},
      {"settranslation", asMethod(zel_settranslation), N, {DS}},
      {"jargon", asMethod(zel_jargon), N, {G}},
      {"definejargon", asMethod(zel_definejargon), N, {G}},
      {"killjargon", asMethod(zel_killjargon), N, {}},
      {"startzelserver", asMethod(zel_startzelserver), N, {G}},
      {"stopzelserver", asMethod(zel_stopzelserver), N, {}},
      {"handleremotesend", asMethod(zel_handleremotesend), N, {G}},
      {"dictionarytosignedtext", asMethod(zel_dictionarytosignedtext), N, {C}},
      {"signedtexttodictionary", asMethod(zel_signedtexttodictionary), N, {C}},
      {"setpbs", asMethod(zel_setpbs), N, {S}},
      {"getpbs", asMethod(zel_getpbs), N, {C}},
      {"db.enable", asMethod(zel_dbenable), N, {L}},
      {"within_freeobject", asMethod(zel_within_freeobject), N, {C}},
  };
  addMessages(c, rows);
  // Settings of older versions, accepted and left alone ("exportobjects"
  // keeps its place and answers 0).
  static const char *const kIgnored[] = {
      "modifiers", "enabledspstatus", "setzelwindowsize", "setfinderwindowsize", "setcollwindowsize",
      "setencrypt", "portenforce", "setfloatzelwindow", "getfloatzelwindow", "importfontscale", "enablepathcache",
      "updatepath", "setdefaultscrollbarwidth", "newfilebrowser", "packagebrowser", "showdebugger",
      "showmatrixprobe", "showwiretaps", "showwatchpoints", "exportobjects", "setscrollmultiplier"};
  for (const char *name : kIgnored) {
    const MessageRow row[] = {{name, asMethod(ignored), std::string(name) == "enablepathcache" ? Y : N, {G}}};
    const MessageRow exportRow[] = {{name, asMethod(zel_exportobjects), N, {DS}}};
    if (std::string(name) == "exportobjects") {
      addMessages(c, exportRow);
      continue;
    }
    addMessages(c, row);
  }
  const MessageRow last[] = {
      {"addobjecttocategory", asMethod(zel_addobjecttocategory), N, {S, S}},
      {"setbadgeforcategory", asMethod(zel_setbadgeforcategory), N, {S, S}},
  };
  addMessages(c, last);
}

// The rest of family 4, after the region.
void addLateEnvironmentMessages(t_class *c) {
  using namespace environment;
  constexpr int G = atomtype_gimme;
  constexpr Listed Y = Listed::yes;
  const MessageRow rows[] = {
      {"dspstatus", asMethod(zel_dspstatus), Y, {G}},
      {"sendtonamed", asMethod(zel_sendtonamed), Y, {G}},
  };
  addMessages(c, rows);
}

void addLateServiceMessages(t_class *c) {
  using namespace environment;
  constexpr int S = atomtype_sym, C = atomtype_cant;
  constexpr Listed Y = Listed::yes, N = Listed::no;
  const MessageRow rows[] = {
      {"purgemididevices", asMethod(zel_purgemididevices), Y, {}},
      {"addfiletosearchpath", asMethod(zel_addfiletosearchpath), N, {S}},
      {"removefilefromsearchpath", asMethod(zel_removefilefromsearchpath), N, {S}},
      {"vstscan_getprogress", asMethod(zel_vstscan_getprogress), Y, {C}},
      {"vstscan_gettooltip", asMethod(zel_vstscan_gettooltip), Y, {C}},
      {"gettargetflags", asMethod(zel_gettargetflags), Y, {C}},
      {"gettargeteditor", asMethod(zel_gettargeteditor), Y, {C}},
      {"gettargetrtapp", asMethod(zel_gettargetrtapp), Y, {C}},
      {"gettargetrtany", asMethod(zel_gettargetrtany), Y, {C}},
      {"gettargetzft", asMethod(zel_gettargetzft), Y, {C}},
      {"gettrelostartup", asMethod(zel_gettrelostartup), Y, {C}},
  };
  addMessages(c, rows);
}

}  // namespace zel::app
