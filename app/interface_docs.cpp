// Documentation, help and web requests from the menus, and the graphics
// engine preferences. The browser window (class "unibrowser") is asked with a
// location, a category and a new-window flag; addresses for the system
// browser go to "zel" as "launchbrowser", each as one symbol.
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include <juce_core/juce_core.h>

#include "app/interface_commands_internal.h"
#include "app/interface.h"
#include "app/leastforms.h"
#include "browser/learning/tourguide.h"
#include "patcheredit/jbox_assist.h"
#include "app/startup.h"
#include "zel/host/jmenu.h"
#include "zel/host/method.h"
#include "zel/host/symbols.h"
#include "zel/keystate.h"

namespace zel::app::commands {
namespace {


// Where the maker's pages are: settings, with their fixed paths.
const char *const kReleaseNotesKey = "releasenotesaddress";
const char *const kSupportKey = "supportaddress";
const char *const kCommunityKey = "communityaddress";
// Has no slash at the end, because callers append paths that begin with one, such as "/support".
// An address stored in the preferences has to follow the same form.
const char *const kDefaultSite = "https://zel.tarvo.example";

}  // namespace

// The default is returned when there is no preference dictionary, when the key is missing, or when
// its value is empty. The dictionary is only read here and is not freed.
std::string siteAddress(const char *key) {
  t_symbol *s = nullptr;
  if (t_dictionary *d = simpleprefs_dictionary())
    if (dictionary_getsym(d, gensym(key), &s) == KERR_NONE && s && s->s_name[0]) return s->s_name;
  return kDefaultSite;
}

namespace {

void launchBrowser(const std::string &address) {
  t_object *app = ps_zel->s_thing;
  // Without the application object the request is dropped silently.
  if (!app) return;
  t_atom a;
  atom_setsym(&a, gensym(address.c_str()));
  object_method_typed(app, ps_launchbrowser, 1, &a, nullptr);
}

// location null: no location argument at all.
void requestBrowser(t_symbol *location, t_symbol *category, bool newWindow) {
  // Holds at most location, category and flag, packed without gaps. With no location the category
  // comes first, and with neither the flag is the only argument. The flag is always last.
  t_atom args[3];
  long argc = 0;
  if (location) atom_setsym(args + argc++, location);
  if (category) atom_setsym(args + argc++, category);
  atom_setlong(args + argc++, newWindow ? 1 : 0);
  // The class has to be set up before an object of it can be made by name.
  unibrowser_initclass();
  // The request is carried by the creation arguments, so the object is freed at once and nothing
  // here keeps hold of it.
  if (t_object *made = static_cast<t_object *>(object_new_typed(ps_nobox, ps_unibrowser, argc, args)))
    object_free(made);
}

// A call without arguments gives ps_, which requestBrowser still passes on as a location. That
// differs from null, which leaves the argument out.
t_symbol *firstSym(long argc, t_atom *argv) { return argc > 0 && argv ? atom_getsym(argv) : ps_; }

bool hasAddressPrefix(const char *name) {
  for (const char *prefix : {"http:", "https:", "file:", "ftp:"})
    if (std::strstr(name, prefix)) return true;
  return false;
}

// Runs later, from the queue that zel_openhelp puts it in. The first atom is the class and the
// second, if present, names a help file to open in place of the class's own. A failure is reported
// under the class name.
void openHelpDeferred(t_object *, t_symbol *, short argc, t_atom *argv) {
  t_symbol *classname = argc > 0 ? atom_getsym(argv) : ps_;
  t_symbol *helpname = argc > 1 ? atom_getsym(argv + 1) : ps_;
  if (helpname == ps_) {
    classname_openhelp(classname->s_name);
    return;
  }
  if (openhelp(helpname->s_name) != 0) object_error(nullptr, "no help file found for %s", classname->s_name);
}

void setEngine(const char *key, long argc, t_atom *argv, bool vekIsCore) {
  // Only a symbol is accepted, so a number or an empty message leaves the stored preference alone.
  if (argc < 1 || !argv || atom_gettype(argv) != atomtype_sym) return;
  t_symbol *name = atom_getsym(argv);
  // For callers that set vekIsCore, ps_vek is stored as ps_glcore. The other callers store the
  // name as it came.
  if (vekIsCore && name == ps_vek) name = ps_glcore;
  preferences_setsym(key, name);
}

// The reply uses the stored value itself as the message name, without arguments, and goes to the
// object bound to the receiver symbol. With nothing bound or no value stored there is no reply.
void getEngine(const char *key, t_symbol *receiver) {
  if (!receiver || !receiver->s_thing) return;
  t_symbol *value = preferences_getsym(key);
  if (value && value->s_name[0]) object_method_typed(receiver->s_thing, value, 0, nullptr, nullptr);
}

// Adds the name to the engine preference's "enumvals" once.
void installEngine(const char *key, long argc, t_atom *argv) {
  if (argc < 1 || !argv) return;
  // The optional second atom names a platform. A request meant for another platform is ignored,
  // and one without a platform applies here.
  if (argc > 1 && atom_getsym(argv + 1) != gensym(kPlatformName)) return;
  t_symbol *name = atom_getsym(argv);
  t_object *app = ps_zel->s_thing;
  if (!app) return;
  long count = 0;
  t_atom *values = nullptr;
  if (object_attr_attr_getvalueof(app, gensym(key), ps_enumvals, &count, &values) != KERR_NONE) return;
  // A name already in the list ends the work, so sending the same request again adds nothing. The
  // value array has to be freed on this path too.
  for (long i = 0; i < count; ++i)
    if (atom_getsym(values + i) == name) {
      sysmem_freeptr(values);
      return;
    }
  // The list is held to 32 entries: up to 31 old ones and the new one at the end. Five values
  // become six, while 40 are cut to the first 31 before the new name is added.
  const long kept = count < 31 ? count : 31;
  std::vector<t_atom> out(values, values + kept);
  t_atom added;
  atom_setsym(&added, name);
  out.push_back(added);
  object_attr_attr_setvalueof(app, gensym(key), ps_enumvals, (long)out.size(), out.data());
  // The vector holds its own copies, so the array from the attribute call can be freed once the
  // new list has been set.
  sysmem_freeptr(values);
}

}  // namespace

const char *const kPlatformName = "linux";

void zel_showunibrowser(t_object *, t_symbol *s, long argc, t_atom *argv) {
  // A new window is asked for either by the message name ps_openunibrowser or by holding the
  // Option key, whichever message was sent.
  requestBrowser(firstSym(argc, argv), nullptr, s == ps_openunibrowser || OptionKeyDown());
}

t_zel_err zel_reference(t_object *, t_symbol *, long, t_atom *, t_atom *rv) {
  if (rv) atom_setlong(rv, 0);
  t_object *front = interface_gettopwindow();
  // A front window that has its own reference method handles the command, and its result and rv go
  // back to the caller. In the other cases the browser opens.
  if (front && zel::uikit::menus::hasMethod(front, ps_reference)) {
    t_atom a;
    atom_setsym(&a, ps_reference);
    return object_method_typed(front, ps_reference, 1, &a, rv);
  }
  requestBrowser(ps_, nullptr, OptionKeyDown());
  return KERR_NONE;
}

void zel_docmenu_zelvig(t_object *, t_symbol *s, long, t_atom *) {
  // The message name itself selects the page. ps_docintro opens the browser without a location; a
  // message named "abc" leads to "#documentation/abc.zelvig.xml".
  if (s == ps_docintro) {
    requestBrowser(nullptr, nullptr, OptionKeyDown());
    return;
  }
  requestBrowser(gensym(("#documentation/" + std::string(s->s_name) + ".zelvig.xml").c_str()), nullptr,
                 OptionKeyDown());
}

void zel_docmenu_zeltut(t_object *, t_symbol *s, long, t_atom *) {
  requestBrowser(gensym(("#documentation/" + std::string(s->s_name) + ".zeltut.xml").c_str()), nullptr,
                 OptionKeyDown());
}

void zel_docmenu_testing(t_object *, t_symbol *, long, t_atom *) {
  // The version holds one number in each group of four bits, so 0x912 gives "/releases/zel/9.1.2".
  // Each part can run from 0 to 15.
  const long v = zelversion();
  char path[64];
  std::snprintf(path, sizeof path, "/releases/zel/%ld.%ld.%ld", (v >> 8) & 15, (v >> 4) & 15, v & 15);
  launchBrowser(siteAddress(kReleaseNotesKey) + path);
}

void zel_supportpage(t_object *, t_symbol *, long, t_atom *) { launchBrowser(siteAddress(kSupportKey) + "/support"); }
void zel_communitypage(t_object *, t_symbol *, long, t_atom *) {
  launchBrowser(siteAddress(kCommunityKey) + "/community");
}

t_zel_err zel_showdoc(t_object *, t_symbol *s, long argc, t_atom *argv, t_atom *rv) {
  // Keeps the two results in step: v goes into rv when there is one, and the return value is
  // KERR_NONE for 0 and KERR_GENERIC for anything else.
  auto answer = [rv](long v) {
    if (rv) atom_setlong(rv, v);
    return v == 0 ? KERR_NONE : KERR_GENERIC;
  };
  if (argc < 1 || !argv) {
    object_error(nullptr, "zel showdoc needs URL/filename and optional style arg");
    return answer(-1);
  }
  // The anchor is the third argument, so a caller that gives one must also fill the second.
  t_symbol *anchor = argc >= 3 ? atom_getsym(argv + 2) : nullptr;
  char name[2048];
  std::snprintf(name, sizeof name, "%s", atom_getsym(argv)->s_name);
  short path = 0;
  t_fourcc type = 0;
  // The search gets a copy because it may write to the name it is given, while the text as asked
  // for is still needed to build the location.
  char found[2048];
  std::snprintf(found, sizeof found, "%s", name);
  // Files come first. Only a name that is not found on the search path is tested for being an
  // address, and if it is not one either the answer is -1.
  if (locatefile_extended(found, &path, &type, nullptr, 0) != 0) {
    if (!hasAddressPrefix(name)) return answer(-1);
    launchBrowser(name);
    return answer(0);
  }
  if (!ps___zeldocumentation__->s_thing) return answer(0);
  std::string location;
  // A reference page is addressed by its object name, so "slider.zelref.xml" becomes
  // "#zelobject/slider". Other files keep their full name, as in
  // "#documentation/intro.zelvig.xml". An anchor "top" then adds "#top" to either form.
  if (const char *ref = std::strstr(name, ".zelref.xml"))
    location = "#zelobject/" + std::string(name, (size_t)(ref - name));
  else
    location = "#documentation/" + std::string(name);
  if (anchor && anchor->s_name[0]) location += "#" + std::string(anchor->s_name);
  requestBrowser(gensym(location.c_str()), nullptr, s == ps_opendoc || OptionKeyDown());
  return answer(0);
}

void zel_showweb(t_object *, t_symbol *, long argc, t_atom *argv) {
  if (argc < 1 || !argv) {
    object_error(nullptr, "zel showweb needs URL/filename");
    return;
  }
  t_dictionary *d = dictionary_sprintf(
      "@defrect 50.0 50.0 600.0 700.0 @title \"Web Page\" @bgcolor 1.0 1.0 1.0 1.0 @noedit 1 @presentation 0 "
      "@workspacedisabled 1 @lefttoolbarpinned 2 @righttoolbarpinned 2 @toptoolbarpinned 2 "
      "@bottomtoolbarpinned 2");
  if (!d) return;
  t_atom a;
  atom_setobj(&a, d);
  auto *p = static_cast<t_object *>(object_new_typed(ps_nobox, ps_jpatcher, 1, &a));
  // The dictionary belongs to this function and is released before the null test, so a failed
  // creation does not leak it.
  freeobject(reinterpret_cast<t_object *>(d));
  if (!p) return;
  object_attr_setlong(p, ps_locked, 1);
  // The address is one value of the box's dictionary, never attribute text.
  t_dictionary *box = dictionary_sprintf(
      "@zelclass jweb @patching_rect 0.0 0.0 600.0 700.0 @scrollbars 1 @autosize 1");
  // If the box dictionary cannot be made, the empty window is still shown.
  if (box) {
    dictionary_appendsym(box, ps_url, atom_getsym(argv));
    newobject_fromdictionary(p, box);
    freeobject(reinterpret_cast<t_object *>(box));
  }
  object_method(p, ps_vis);
}

void zel_showtour_msg(t_object *, t_symbol *name) { zel_showtour(name ? name->s_name : ""); }

void zel_startuptour(t_object *, t_symbol *s, long, t_atom *) {
  // The forced message skips both conditions. Otherwise the preference must be on and
  // g_zel_trelostartup must be zero.
  if (s == ps_forcestartuptour || (preferences_getlong("startuptour") && !g_zel_trelostartup))
    zel_showtour("zel_startuptour.zeltour");
}

void zel_openhelp(t_object *x, t_symbol *s, long argc, t_atom *argv) {
  if (argc < 1 || !argv) return;
  // Passes on at most two atoms, as many as openHelpDeferred reads, so five arguments are cut to
  // two. The help opens from the low-priority queue, after the current message has returned.
  defer_low(x, zel::asMethod(openHelpDeferred), s, (short)(argc > 2 ? 2 : argc), argv);
}

void zel_gfxengine(t_object *, t_symbol *, long argc, t_atom *argv) { setEngine("gfxengine", argc, argv, false); }
void zel_glengine(t_object *, t_symbol *, long argc, t_atom *argv) { setEngine("gfxengine", argc, argv, true); }
void zel_defaultglcontext(t_object *, t_symbol *, long argc, t_atom *argv) {
  setEngine("defaultglcontext", argc, argv, false);
}
void zel_getgfxengine(t_object *, t_symbol *receiver) { getEngine("gfxengine", receiver); }
void zel_getglengine(t_object *, t_symbol *receiver) { getEngine("glengine", receiver); }
void zel_installvideoengine(t_object *, t_symbol *, long argc, t_atom *argv) {
  installEngine("videoengine", argc, argv);
}
void zel_installglengine(t_object *, t_symbol *, long argc, t_atom *argv) { installEngine("gfxengine", argc, argv); }

}  // namespace zel::app::commands

extern "C" {

void zel_showbrowserwindow(t_symbol *, t_symbol *category, long argc, t_atom *argv) {
  using namespace zel::app::commands;
  requestBrowser(firstSym(argc, argv), category, OptionKeyDown());
}

void zel_showpackagebrowser(t_symbol *package) {
  using namespace zel::app::commands;
  t_symbol *location = ps_;
  if (package && package->s_name[0]) {
    // The name is escaped so that it stays one part of the location: "My Pack" becomes
    // "My%20Pack". Without a package name the location stays ps_ and only the category is given.
    const juce::String encoded = juce::URL::addEscapeChars(juce::String::fromUTF8(package->s_name), false);
    std::string text = "#/store/packages/" + encoded.toStdString();
    // The limit applies to the whole location after escaping, not to the package name alone.
    if (text.size() > 2047) text.resize(2047);
    location = gensym(text.c_str());
  }
  requestBrowser(location, ps_pman, OptionKeyDown());
}

}  // extern "C"
