// The sidebar search of a patcher window's drawer: a hidden patcher with a
// web page box and a handler box that carries out what the page asks for,
// and one local search server for the whole program, a script run by
// "node.script" in a second hidden patcher. The page learns the server's
// port and a token from the sidebar; the server answers only requests that
// carry the token. What a page asks to open is checked here: web addresses
// only for "openurl", plain file names only for "openfile".

#include <cctype>
#include <cstring>
#include <random>
#include <string>

#include "browser/search/sidebarsearch_internal.h"
#include "browser/search/sidebarsearch_testing.h"
#include "patcheredit/jbox_assist.h"
#include "zel/host/method.h"
#include "zel/host/symbols.h"
#include "zel/jbox.h"
#include "zel/jcolor.h"
#include "zel/jpatcher.h"
#include "zel/sidebarsearch.h"
#include "zel/zel.h"
#include "zel/zeldb.h"

namespace zel::search {

namespace {

// Request arguments longer than this are refused, never cut.
constexpr size_t kMaxArgument = 511;

// The one server object. It owns its hidden patcher, and the script box lives in that patcher. The
// port and status are also attributes, reached by their offsets in this struct.
struct t_sidebarsearchserver {
  t_object ob;
  t_atom_long port;
  t_atom_long status;
  t_object *patcher;
  t_object *scriptbox;
  t_symbol *token;
};

// One per sidebar. The two boxes live in the patcher and go with it, and the sidebar is freed when
// its patcher is. The server is shared and may go first, so its pointer is compared with g_shared
// before use.
struct t_sidebarsearch {
  t_object ob;
  t_object *patcher;
  t_object *view;
  t_object *pagebox;
  t_object *handler;
  t_sidebarsearchserver *server;
};

// The box that hears the script. Its server is null until serverMake() fills it in, and the proxy,
// which gives the second inlet, writes the inlet's number to inletnum.
struct t_searchserverhandler {
  t_object ob;
  t_sidebarsearchserver *server;
  void *proxy;
  long inletnum;
};

struct t_searchhandler {
  t_object ob;
};

t_class *g_sidebar = nullptr, *g_server = nullptr, *g_serverHandler = nullptr, *g_handler = nullptr;
// Null while there is no server; serverFree() resets it, so it also tells whether a kept server
// pointer is still good.
t_sidebarsearchserver *g_shared = nullptr;
long g_firstPort = 8080;

// Stands in until the program sets an opener, so that openFile() can call through the pointer
// without a test.
void noFileOpener(const char *, short, t_fourcc) {}
SearchOpeners g_programOpeners = {classname_openrefpage, classname_openrefpage_ex, classname_openhelp,
                                  noFileOpener};
const SearchOpeners *g_openers = &g_programOpeners;

t_symbol *sym(const char *s) { return gensym(s); }

// Gives the object inside a box, or the box itself when there is none inside it.
t_object *objectOf(t_object *box) {
  if (!box) return nullptr;
  t_object *o = jbox_get_object(box);
  return o ? o : box;
}

std::string newToken() {
  std::random_device device;
  static const char *const kHex = "0123456789abcdef";
  std::string token;
  // Each digit carries four random bits, so the 32 digits hold 128.
  for (int i = 0; i < 32; ++i) token += kHex[device() & 15];
  return token;
}

// The cord from outlet of one box to inlet of another, as a saved patcher
// holds it.
void connect(t_object *patcher, t_object *from, long outlet, t_object *to, long inlet) {
  // Cords are described by the ids of their boxes, so a box without an id cannot be connected.
  t_symbol *a = jbox_get_id(from), *b = jbox_get_id(to);
  if (!a || !b) return;
  t_dictionary *line = dictionary_new(), *outer = dictionary_new();
  t_atom ends[2];
  atom_setsym(ends, a);
  atom_setlong(ends + 1, outlet);
  dictionary_appendatoms(line, sym("source"), 2, ends);
  atom_setsym(ends, b);
  atom_setlong(ends + 1, inlet);
  dictionary_appendatoms(line, sym("destination"), 2, ends);
  dictionary_appenddictionary(outer, sym("patchline"), reinterpret_cast<t_object *>(line));
  t_atom arg, made;
  atom_setobj(&arg, outer);
  jpatcher_newpatchline(patcher, 1, &arg, &made);
  // The inner dictionary is part of the outer one by now, so it is not freed separately.
  object_free(outer);
}

t_object *hiddenPatcher(const char *text) {
  // The text is passed as an argument and not as the format, so a percent sign in it has no
  // effect.
  t_dictionary *d = dictionary_sprintf("%s", text);
  if (!d) return nullptr;
  t_atom a;
  atom_setobj(&a, d);
  auto *p = static_cast<t_object *>(object_new_typed(ps_nobox, ps_jpatcher, 1, &a));
  object_free(d);
  return p;
}

// ---- the server

void serverFree(t_sidebarsearchserver *x) {
  // The shared pointer goes first, so that whatever runs while the patcher is freed no longer
  // finds this server.
  if (g_shared == x) g_shared = nullptr;
  if (t_object *p = x->patcher) {
    x->patcher = nullptr;
    object_free(p);
  }
  object_unregister(x);
}

void serverQuit(t_sidebarsearchserver *x) {
  // Compares the pointers before touching x, which may no longer exist if it is not the shared
  // server.
  if (g_shared == x) object_free(&x->ob);
}

t_sidebarsearchserver *serverMake() {
  if (g_shared) return g_shared;
  // The script's class has to exist before the box that names it is made below.
  nodescript_initclass();
  auto *x = static_cast<t_sidebarsearchserver *>(object_alloc(g_server));
  if (!x) return nullptr;
  x->port = g_firstPort;
  x->status = 0;
  x->token = gensym(newToken().c_str());
  object_register(ps_nobox, symbol_unique(), x);
  // Set before the patcher is built, so a call made meanwhile gets this server and not a second
  // one.
  g_shared = x;
  x->patcher = hiddenPatcher("@noedit 1 @presentation 0 @toolbarid \"\"");
  if (x->patcher) {
    t_object *script = newobject_sprintf(x->patcher, "@zelclass newobj @text \"node.script trvsearch.server.js\"");
    t_object *handler = newobject_sprintf(x->patcher, "@zelclass newobj @text searchserverhandler");
    // The class is checked before the cast, because a box may hold an object of another class, and
    // writing the pointer into that would damage it.
    x->scriptbox = script;
    if (t_object *h = objectOf(handler); h && object_classname(h) == g_serverHandler->name)
      reinterpret_cast<t_searchserverhandler *>(h)->server = x;
    if (script && handler) {
      // The script's first outlet reaches the inlet where port messages count; what arrives from
      // the second outlet is ignored.
      connect(x->patcher, script, 0, handler, 0);
      connect(x->patcher, script, 1, handler, 1);
    }
  }
  quittask_install(asMethod(serverQuit), x);
  return x;
}

// Runs for each new sidebar, and does nothing if the script is already running or its box holds
// something else.
void serverStart() {
  t_sidebarsearchserver *x = serverMake();
  if (!x) return;
  t_object *script = objectOf(x->scriptbox);
  if (!script || object_classname(script) != sym("node.script")) return;
  if (object_attr_getlong(script, sym("running"))) return;
  char conformed[MAX_PATH_CHARS] = "";
  t_symbol *db = zeldb_getpath();
  if (db && *db->s_name && path_nameconform(db->s_name, conformed, PATH_STYLE_NATIVE, PATH_TYPE_BOOT) != 0)
    conformed[0] = 0;
  // The first place is kept for the word "start". The attribute takes the five arguments after it
  // and the message takes all six, so both share one array.
  t_atom args[6];
  atom_setsym(args + 1, gensym(conformed));
  atom_setlong(args + 2, x->port);
  atom_setsym(args + 3, sym("--from-zel"));
  atom_setsym(args + 4, ps_);
  // The token lets the server tell its own page from any other client.
  atom_setsym(args + 5, x->token);
  object_attr_setlong(script, sym("autostart"), 1);
  object_attr_setvalueof(script, sym("args"), 5, args + 1);
  atom_setsym(args, sym("start"));
  object_method_typed(script, sym("script"), 6, args, nullptr);
}

void serverHandlerPort(t_searchserverhandler *x, t_symbol *, long argc, t_atom *argv) {
  if (proxy_getinlet(&x->ob) != 0 || !x->server || argc < 1) return;
  if (atom_gettype(argv) != atomtype_long) return;
  // Set as an attribute and not in the field, so that the attached sidebars are notified and
  // sidebarNotify() passes the new port to their pages.
  object_attr_setlong(&x->server->ob, ps_port, atom_getlong(argv));
}

void serverHandlerIgnore(t_searchserverhandler *, t_symbol *, long, t_atom *) {}

void *serverHandlerNew(t_symbol *, long, t_atom *) {
  auto *x = static_cast<t_searchserverhandler *>(object_alloc(g_serverHandler));
  if (!x) return nullptr;
  x->server = nullptr;
  // The proxy makes the second inlet, and serverHandlerPort() uses it to tell the two outlets of
  // the script apart.
  x->proxy = proxy_new(x, 1, &x->inletnum);
  return x;
}

void serverHandlerFree(t_searchserverhandler *x) {
  if (x->proxy) object_free(x->proxy);
}

// ---- the page's requests

bool plainFileName(const std::string &name) {
  return !name.empty() && name.find('/') == std::string::npos && name.find('\\') == std::string::npos &&
         name.find(':') == std::string::npos && name != "." && name != "..";
}

bool webAddress(const std::string &address) {
  auto starts = [&](const char *scheme) { return strncasecmp(address.c_str(), scheme, std::strlen(scheme)) == 0; };
  return starts("http://") || starts("https://");
}

void openFile(const std::string &name) {
  cpost("searchhandler_openfile: [%s]\n", name.c_str());
  // A page may name documents only, never a path: patchers run code when
  // they load.
  if (!plainFileName(name)) return;
  char found[MAX_PATH_CHARS];
  // The search gets a buffer of its own to work in, and the opener is given the name that stands
  // there afterwards.
  std::snprintf(found, sizeof found, "%s", name.c_str());
  t_fourcc types[32];
  short count = 0;
  typelist_make(types, 1 | 4 | 8 | 64, &count);
  short folder = 0;
  t_fourcc type = 0;
  if (locatefile_extended(found, &folder, &type, types, count) != 0) return;
  g_openers->openfile(found, folder, type);
}

void toApplication(t_symbol *message, t_symbol *argument) {
  // The application is the object bound to this symbol; while nothing is bound, the message is
  // dropped.
  t_object *app = ps_zel->s_thing;
  if (!app) return;
  t_atom a;
  atom_setsym(&a, argument);
  object_method_typed(app, message, 1, &a, nullptr);
}

void showPackage(t_symbol *package) {
  // As the package browser opens: a "unibrowser" made at the package's
  // address with the kind "pman".
  std::string location;
  if (package && *package->s_name) {
    location = "#/store/packages/";
    static const char *const kHex = "0123456789ABCDEF";
    // Works byte by byte and writes anything but letters, digits and four marks as two hex digits:
    // "my pkg" becomes "my%20pkg". The bytes are unsigned, so the shift gives an index from 0 to
    // 15.
    for (unsigned char c : std::string(package->s_name)) {
      if (std::isalnum(c) || std::strchr("-_.~", c)) {
        location += static_cast<char>(c);
      } else {
        location += '%';
        location += kHex[c >> 4];
        location += kHex[c & 15];
      }
    }
    if (location.size() > 2047) location.resize(2047);
  }
  t_atom args[3];
  atom_setsym(args, gensym(location.c_str()));
  atom_setsym(args + 1, sym("pman"));
  atom_setlong(args + 2, 0);
  // The object is needed just for the effect of its making and is freed at once.
  if (t_object *made = static_cast<t_object *>(object_new_typed(ps_nobox, sym("unibrowser"), 3, args)))
    object_free(made);
}

// Carries out one request of the page: a word, then up to two arguments. Missing arguments read as
// empty, further ones are ignored, and an unknown word does nothing.
void handlerList(t_searchhandler *, t_symbol *, long argc, t_atom *argv) {
  if (argc < 1 || !argv) return;
  t_symbol *request = atom_getsym(argv);
  std::string a1, a2;
  for (int i = 1; i <= 2; ++i) {
    if (argc <= i) continue;
    t_symbol *s = atom_getsym(argv + i);
    std::string text = s ? s->s_name : "";
    if (text.size() > kMaxArgument) {
      object_error(nullptr, "searchhandler: %s: argument too long", request->s_name);
      return;
    }
    (i == 1 ? a1 : a2) = text;
  }
  if (request == sym("opendoc")) {
    toApplication(sym("showdoc"), gensym(a1.c_str()));
  } else if (request == sym("openref")) {
    g_openers->refpage(a1.c_str());
  } else if (request == sym("openhelp")) {
    g_openers->help(a1.c_str());
  } else if (request == sym("opengenref")) {
    std::string space = a1;
    // The page sends kinds as the search stores them, and these two have other names in the
    // reference.
    if (space == "kelobject_dsp") space = "dsp.kel";
    else if (space == "kelobject_rvx") space = "rvx.kel";
    g_openers->refpage_ex(gensym(space.c_str()), a2.c_str());
  } else if (request == sym("openfile")) {
    openFile(a1);
  } else if (request == sym("openurl")) {
    if (webAddress(a1)) toApplication(ps_launchbrowser, gensym(a1.c_str()));
    else object_error(nullptr, "searchhandler: not a web address: %s", a1.c_str());
  } else if (request == sym("showpackage")) {
    showPackage(gensym(a1.c_str()));
  }
}

void handlerAnything(t_searchhandler *x, t_symbol *s, long, t_atom *) {
  // The box passes on the end of the page's loading as a notification; the sidebar, attached to it
  // in makeBoxes(), hears it in sidebarNotify().
  if (s == ps_onloadend) object_notify(x, ps_onloadend, nullptr);
}

void handlerClose(t_searchhandler *x) {
  t_object *patcher = nullptr;
  // The box finds the patcher that holds it and asks the patcher's first view to close the
  // sidebar.
  if (object_obex_lookup(x, sym("#P"), &patcher) != KERR_NONE || !patcher) return;
  if (t_object *view = jpatcher_get_firstview(patcher)) object_method(view, sym("closesidebar"));
}

void *handlerNew(t_symbol *, long, t_atom *) { return object_alloc(g_handler); }

// ---- the sidebar

void sendPort(t_sidebarsearch *x, bool withToken) {
  // The server may have gone at the end of the program before the sidebar.
  if (!x->pagebox || !x->server || x->server != g_shared) return;
  t_atom a;
  if (withToken) {
    atom_setsym(&a, x->server->token);
    object_method_typed(x->pagebox, sym("searchtoken"), 1, &a, nullptr);
  }
  atom_setlong(&a, x->server->port);
  object_method_typed(x->pagebox, ps_port, 1, &a, nullptr);
}

void loadedDeferred(t_sidebarsearch *x, t_symbol *, long, t_atom *) {
  sendPort(x, true);
  // The page box is made hidden and appears here, after loading.
  if (x->pagebox) object_attr_setlong(x->pagebox, ps_hidden, 0);
}

void sidebarFree(t_sidebarsearch *x);

t_zel_err sidebarNotify(t_sidebarsearch *x, t_symbol *, t_symbol *msg, void *sender, void *data) {
  // The patcher is going, and the boxes with it. All pointers to them are cleared before the
  // sidebar frees itself, so that sidebarFree() does not touch them. After that x is gone, hence
  // the immediate return.
  if (msg == ps_free && sender == x->patcher) {
    object_detach_byptr(x, x->patcher);
    if (x->view) object_detach_byptr(x, x->view);
    x->patcher = nullptr;
    x->view = nullptr;
    x->pagebox = x->handler = nullptr;
    object_free(&x->ob);
    return KERR_NONE;
  }
  if (msg == ps_attr_modified && data) {
    t_symbol *name = static_cast<t_symbol *>(object_method(data, ps_getname));
    if (sender == x->view && name == ps_rect && x->pagebox) {
      t_rect r{0, 0, 0, 0};
      object_attr_get_rect(x->view, ps_rect, &r);
      // The page fills the view from its own corner: a view of 250 by 600 gives 0, 0, 250, 600
      // wherever the view itself lies.
      const t_rect fill{0, 0, r.width, r.height};
      jbox_set_rect_for_view(x->pagebox, x->view, &fill);
    } else if (x->server && sender == &x->server->ob && name == ps_port) {
      sendPort(x, false);
    }
    return KERR_NONE;
  }
  // Deferred, so that the boxes are changed after the page's message has been dealt with and not
  // in the middle of it.
  if (msg == ps_onloadend) defer(x, asMethod(loadedDeferred), nullptr, 0, nullptr);
  return KERR_NONE;
}

t_atom_long sidebarUpdatecommand(t_sidebarsearch *x, t_symbol *command, t_atom_long *handled) {
  // For the editing commands the handled flag is left as it was, which leaves the decision to the
  // caller.
  for (const char *viewDecides : {"selectall", "cut", "copy", "paste", "clr", "undo", "redo"})
    if (command == sym(viewDecides)) return 0;
  if (handled) *handled = 1;
  return object_commandenabled(x, command);
}

void makeBoxes(t_sidebarsearch *x) {
  t_object *page = newobject_sprintf(x->patcher, "@zelclass jweb @scrollbars 0 @rendermode 1 @hidden 1");
  // If the web page class cannot be had, the box is removed and pagebox stays null; the sidebar
  // then lives on without a page, which is why its users test for null.
  if (!page || object_classname(page) != sym("jweb")) {
    if (page) jpatcher_deleteobj(x->patcher, page);
    return;
  }
  t_atom a;
  atom_setsym(&a, sym("trvsearch.client.html"));
  object_method_typed(page, sym("readfile"), 1, &a, nullptr);
  t_object *handler =
      newobject_sprintf(x->patcher, "@zelclass newobj @text searchhandler @hidden 1 @patching_position 100 100");
  x->pagebox = page;
  x->handler = handler;
  if (!handler) return;
  connect(x->patcher, page, 0, handler, 0);
  // This attachment brings the end of loading from the handler box to sidebarNotify().
  object_attach_byptr_register(x, objectOf(handler), ps_box);
}

void *sidebarNew(t_symbol *, long, t_atom *) {
  auto *x = static_cast<t_sidebarsearch *>(object_alloc(g_sidebar));
  if (!x) return nullptr;
  object_register(ps_nobox, symbol_unique(), x);
  // The grey is the starting value, kept if the lookup does not fill in a colour.
  t_jrgba bg{0.2, 0.2, 0.2, 1};
  jcolor_getcolor(sym("toolbar_background_active"), &bg, nullptr);
  char text[256];
  std::snprintf(text, sizeof text,
                "@noedit 1 @presentation 0 @toolbarid \"\" @locked_bgcolor %f %f %f %f", bg.red, bg.green,
                bg.blue, bg.alpha);
  x->patcher = hiddenPatcher(text);
  if (!x->patcher) {
    object_free(&x->ob);
    return nullptr;
  }
  object_attr_setlong(x->patcher, ps_locked, 1);
  object_attr_setlong(x->patcher, sym("enablehscroll"), 0);
  object_attr_setlong(x->patcher, sym("enablevscroll"), 0);
  makeBoxes(x);
  object_attach_byptr_register(x, x->patcher, ps_nobox);
  t_atom a[2];
  atom_setobj(a, x->patcher);
  atom_setsym(a + 1, ps_);
  x->view = static_cast<t_object *>(object_new_typed(ps_nobox, ps_patcherview, 2, a));
  if (x->view) {
    object_attach_byptr_register(x, x->view, ps_nobox);
    // The view is told its owner so that sidebarsearch_ofview() can find the sidebar from it.
    object_attr_setobj(x->view, ps_owner, x);
  }
  x->server = serverMake();
  if (x->server) object_attach_byptr_register(x, &x->server->ob, ps_nobox);
  // The script starts after the sidebar is attached to the server, so the port it reports reaches
  // this sidebar too.
  serverStart();
  return x;
}

void sidebarFree(t_sidebarsearch *x) {
  // A server that is no longer the shared one has been freed, so it must not be touched.
  if (x->server && g_shared == x->server) object_detach_byptr(x, &x->server->ob);
  x->server = nullptr;
  if (x->handler) object_detach_byptr(x, objectOf(x->handler));
  if (t_object *v = x->view) {
    x->view = nullptr;
    object_detach_byptr(x, v);
  }
  if (t_object *p = x->patcher) {
    x->patcher = nullptr;
    object_detach_byptr(x, p);
  }
  object_unregister(x);
}

void initclasses() {
  // The sidebar's class doubles as the mark that all four classes have been made.
  if (g_sidebar) return;
  for (const char *s : {"port", "onloadend", "selectall", "clr"}) gensym(s);
  t_class *c = class_new("sidebarsearch", asMethod(sidebarNew), asMethod(sidebarFree), sizeof(t_sidebarsearch),
                         nullptr, atomtype_gimme, 0);
  class_addmethod(c, asMethod(sidebarNotify), "notify", atomtype_cant, 0);
  class_addmethod(c, asMethod(sidebarUpdatecommand), "updatecommand", atomtype_cant, 0);
  class_register(ps_nobox, c);
  g_sidebar = c;

  c = class_new("sidebarsearchserver", nullptr, asMethod(serverFree), sizeof(t_sidebarsearchserver), nullptr, 0);
  class_addattr(c, attr_offset_new("port", ps_long, 0, nullptr, nullptr,
                                   static_cast<long>(offsetof(t_sidebarsearchserver, port))));
  class_addattr(c, attr_offset_new("status", ps_long, 0, nullptr, nullptr,
                                   static_cast<long>(offsetof(t_sidebarsearchserver, status))));
  class_register(ps_nobox, c);
  g_server = c;

  c = class_new("searchserverhandler", asMethod(serverHandlerNew), asMethod(serverHandlerFree),
                sizeof(t_searchserverhandler), nullptr, atomtype_gimme, 0);
  class_addmethod(c, asMethod(serverHandlerPort), "port", atomtype_gimme, 0);
  class_addmethod(c, asMethod(serverHandlerIgnore), "dumpin", atomtype_gimme, 0);
  class_addmethod(c, asMethod(serverHandlerIgnore), "list", atomtype_gimme, 0);
  class_addmethod(c, asMethod(serverHandlerIgnore), "anything", atomtype_gimme, 0);
  // The two handlers are registered as box classes because they are made by name inside a patcher;
  // the sidebar and the server are not.
  class_register(ps_box, c);
  g_serverHandler = c;

  c = class_new("searchhandler", asMethod(handlerNew), nullptr, sizeof(t_searchhandler), nullptr, atomtype_gimme, 0);
  class_addmethod(c, asMethod(handlerList), "list", atomtype_gimme, 0);
  class_addmethod(c, asMethod(handlerAnything), "anything", atomtype_gimme, 0);
  class_addmethod(c, asMethod(handlerClose), "closesidebar", 0);
  class_register(ps_box, c);
  g_handler = c;
}

}  // namespace

// Counts for a server made afterwards; one that exists keeps its port.
void sidebarsearchserver_setfirstport(long port) { g_firstPort = port; }
void sidebarsearch_setopenersfortests(const SearchOpeners *openers) {
  // The pointer is kept and not the contents, so the openers must last until they are replaced.
  // Null brings back the program's own.
  g_openers = openers ? openers : &g_programOpeners;
}
t_object *sidebarsearch_server() { return g_shared ? &g_shared->ob : nullptr; }
t_object *sidebarsearchserver_patcher(t_object *server) {
  return server ? reinterpret_cast<t_sidebarsearchserver *>(server)->patcher : nullptr;
}
t_object *sidebarsearchserver_script(t_object *server) {
  return server ? objectOf(reinterpret_cast<t_sidebarsearchserver *>(server)->scriptbox) : nullptr;
}
t_symbol *sidebarsearchserver_token(t_object *server) {
  return server ? reinterpret_cast<t_sidebarsearchserver *>(server)->token : nullptr;
}
void sidebarsearchserver_release() {
  if (g_shared) {
    // The quit task goes first, otherwise it would be left holding a pointer to a freed server.
    quittask_remove2(asMethod(serverQuit), g_shared);
    object_free(&g_shared->ob);
  }
}
t_object *sidebarsearch_ofview(t_object *view) {
  if (!view) return nullptr;
  auto *owner = static_cast<t_object *>(object_attr_getobj(view, ps_owner));
  // A view may have an owner of another class, so the class is checked before the owner is given
  // out as a sidebar.
  return owner && g_sidebar && object_classname(owner) == g_sidebar->name ? owner : nullptr;
}
t_object *sidebarsearch_patcher(t_object *x) { return x ? reinterpret_cast<t_sidebarsearch *>(x)->patcher : nullptr; }
t_object *sidebarsearch_pagebox(t_object *x) { return x ? reinterpret_cast<t_sidebarsearch *>(x)->pagebox : nullptr; }
t_object *sidebarsearch_handler(t_object *x) {
  return x ? objectOf(reinterpret_cast<t_sidebarsearch *>(x)->handler) : nullptr;
}

}  // namespace zel::search

extern "C" {

t_object *sidebarsearch_new(void) {
  zel::search::initclasses();
  return static_cast<t_object *>(object_new_typed(ps_nobox, gensym("sidebarsearch"), 0, nullptr));
}

void sidebarsearch_setfileopener(void (*open)(const char *name, short path, t_fourcc type)) {
  // Null puts back the opener that does nothing, so the pointer can be called at any time.
  zel::search::g_programOpeners.openfile = open ? open : zel::search::noFileOpener;
}

t_object *sidebarsearch_create_and_make_view(void) {
  t_object *x = sidebarsearch_new();
  // Null if the sidebar could not be made, or if it was made without a view.
  return x ? reinterpret_cast<zel::search::t_sidebarsearch *>(x)->view : nullptr;
}

}  // extern "C"
