// See drawercontroller_testing.h.
#include "tests/tools/inspector/drawercontroller_testing.h"

#include <cstring>
#include <map>

#include "browser/views/objectlists.h"
#include "patcherframe/DrawerComponent.h"
#include "parameters/mapping/parameter_map.h"
#include "patcherframe/snapshots.h"
#include "tools/parameters/parameter_map_window.h"
#include "patcherview/PatcherComponent.h"
#include "patcherview/patcherview_internal.h"
#include "tests/support/ui_support.h"
#include "texteditor/markup/markup.h"
#include "tools/console/zelwindow.h"
#include "tools/console/zelwindowcontroller.h"
#include "tools/inspector/drawercontroller.h"
#include "tools/inspector/outside.h"
#include "tools/refbarwindow.h"
#include "zel/jpatcher_document.h"
#include "zel/host/method.h"
#include "zel/host/refpage_hooks.h"
#include "zel/host/symbols.h"
#include "zel/jpatcher.h"

namespace zel::test::inspector {
namespace {

t_symbol *sym(const char *s) { return gensym(s); }

// ---- the associated object

t_class *claimerClass() {
  // The static initialiser runs once, so later calls return the registered class instead of
  // registering the name a second time.
  static t_class *c = [] {
    // The free method ends the vector's life by hand, because the object system releases the
    // memory without running C++ destructors. It pairs with the placement new in
    // SidebarTest::claimer().
    t_class *k = class_new("drawertestclaimer", nullptr,
                           zel::asMethod(+[](Claimer *x) { x->heard.~vector<std::string>(); }), sizeof(Claimer),
                           nullptr, 0);
    // The attribute holds up to 8 symbols in tabs, with the number in use kept in tabcount.
    // Setting two titles stores 2 there, and a count of 0 means the object has no tabs of its own.
    class_addattr(k, attr_offset_array_new("drawertabs", gensym("symbol"), 8, 0, nullptr, nullptr,
                                           (long)offsetof(Claimer, tabcount), (long)offsetof(Claimer, tabs)));
    // Each click is recorded before the answer is given, so a test sees the title whether or not
    // the click was claimed. The answer goes out through done: 1 claims the click, 0 lets the tab
    // open.
    class_addmethod(k, zel::asMethod(+[](Claimer *x, t_object *, t_symbol *title, t_atom_long *done) {
                      x->heard.push_back(title ? title->s_name : "");
                      if (done) *done = x->claims ? 1 : 0;
                    }),
                    "drawertabclicked", atomtype_cant, 0);
    class_register(gensym("nobox"), k);
    return k;
  }();
  return c;
}

// ---- the view's owner that refuses "dialog"

struct Vetoer {
  t_object ob;
};

t_class *vetoerClass() {
  static t_class *c = [] {
    t_class *k = class_new("drawertestvetoer", nullptr, nullptr, sizeof(Vetoer), nullptr, 0);
    // Only "dialog" is answered. Setting handled to 1 while returning 0 says that the question was
    // dealt with and the command is disabled. For other commands handled is left untouched, so the
    // owner expresses no opinion.
    class_addmethod(k, zel::asMethod(+[](Vetoer *, t_symbol *command, t_atom_long *handled) -> t_atom_long {
                      if (command != gensym("dialog")) return 0;
                      if (handled) *handled = 1;
                      return 0;
                    }),
                    "updatecommand", atomtype_cant, 0);
    class_register(gensym("nobox"), k);
    return k;
  }();
  return c;
}

// ---- bound documentation functions

std::string &helpName() {
  // The bound function is a plain function pointer with no user data, so the hook object passes it
  // the name through this static.
  static std::string s;
  return s;
}
void boundHelpFile(t_object *, char *buffer) { std::strcpy(buffer, helpName().c_str()); }

std::vector<std::string> &infoClasses() {
  static std::vector<std::string> v;
  return v;
}
// Dictionaries made by boundClassInfo are kept here by class name. This map owns them until
// ClassInfoHook's destructor frees them.
std::map<std::string, t_dictionary *> &infos() {
  static std::map<std::string, t_dictionary *> m;
  return m;
}
// Answers only for the listed classes and gives null for others or for a null name; the namespace
// is ignored. For a listed "foo" the digest is "digest of foo" and the description "About foo &
// more".
t_object *boundClassInfo(t_symbol *, t_symbol *classname) {
  if (!classname) return nullptr;
  for (const std::string &c : infoClasses()) {
    if (c != classname->s_name) continue;
    // The reference is to the map's own slot, which starts as null for a new key. Assigning d
    // therefore stores the dictionary, and the next lookup of that class returns the same one.
    t_dictionary *&d = infos()[c];
    if (!d) {
      d = dictionary_new();
      dictionary_appendsym(d, gensym("digest"), gensym(("digest of " + c).c_str()));
      dictionary_appendsym(d, gensym("description"), gensym(("About " + c + " & more").c_str()));
    }
    return reinterpret_cast<t_object *>(d);
  }
  return nullptr;
}

// boundSearch takes no arguments, so it finds the hook to report to through this pointer. It is
// null whenever no SearchHook is alive.
SearchHook *&currentSearch() {
  static SearchHook *s = nullptr;
  return s;
}
SidebarTest *&searchTest() {
  static SidebarTest *t = nullptr;
  return t;
}

}  // namespace

// ---- the fixture

void SidebarTest::SetUp() {
  // The base fixture comes first, and the classes the sidebar's views need are registered after
  // it. The refbar window's class is left to openDefault and click, so that a test can run without
  // it.
  ControllerTest::SetUp();
  zel::console::zelwindow_initclass();
  drawercontroller_initclass();
  snapshotwindow_initclass();
  markup_initclass();
  refbar_initclass();
  outside_initclass();
}

void SidebarTest::TearDown() {
  // The window goes before the objects in owned, as one of those may be the owner of its view or
  // the associated object its controller asks about tabs.
  if (doc) {
    closeView(doc);
    doc = nullptr;
  }
  drainMain();
  // A patcher must not reach an associated object freed before it.
  for (t_object *p : associated) object_method(p, sym("setassoc"), nullptr);
  associated.clear();
  for (t_object *o : owned) freeobject(o);
  owned.clear();
  ControllerTest::TearDown();
}

// Returns whether the window's class is really registered, so a test can assert on it rather than
// fail later on a missing view.
bool SidebarTest::withMappings() {
  parameter_map_init();
  parameter_map_window_initclass();
  return class_findbyname(gensym("nobox"), gensym("parameter_map_window")) != nullptr;
}

t_object *SidebarTest::controllerOf(t_object *view) {
  t_patcherview *v = view ? zel::patcherview::asView(view) : nullptr;
  return v ? v->drawercontroller : nullptr;
}

PatcherFrameComponent *SidebarTest::frameOf(t_object *view) {
  t_patcherview *v = view ? zel::patcherview::asView(view) : nullptr;
  return v ? v->frame : nullptr;
}

t_object *SidebarTest::patcherOfView(t_object *view) {
  return view ? static_cast<t_object *>(object_attr_getobj(view, sym("patcher"))) : nullptr;
}

void SidebarTest::openDefault(t_object *view) {
  if (withRefbar) refbarwindow_initclass();
  // The null argument names no view to open, which leaves the choice of the default tab to the
  // window.
  object_method(view, sym("opendrawerwithpatcherview"), nullptr);
  drainMain();
}

void SidebarTest::click(t_object *view, const char *title) {
  if (withRefbar) refbarwindow_initclass();
  // The title is translated first, because the tabs carry translated titles and the controller
  // compares against those. Callers can therefore pass the English name.
  object_method(controllerOf(view), sym("clicked"), gensym(str_tr(title)));
  drainMain();
}

std::string SidebarTest::activeName(t_object *view) {
  t_object *c = controllerOf(view);
  return c ? symText(object_attr_getsym(c, sym("activeviewname"))) : "";
}

t_object *SidebarTest::active(t_object *view) {
  t_object *c = controllerOf(view);
  return c ? static_cast<t_object *>(object_attr_getobj(c, sym("activeview"))) : nullptr;
}

std::vector<std::string> SidebarTest::tabs(t_object *view) {
  std::vector<std::string> out;
  long n = 0;
  t_atom *a = nullptr;
  // With n and a both zero the getter allocates the atoms itself, so they are freed below. An
  // error or a missing array gives an empty list.
  if (object_attr_getvalueof(controllerOf(view), sym("tabs"), &n, &a) != KERR_NONE || !a) return out;
  for (long i = 0; i < n; ++i) out.push_back(symText(atom_getsym(a + i)));
  sysmem_freeptr(a);
  return out;
}

// True only if the drawer is open, the view counts itself visible and the drawer's content belongs
// to that view. A view that is active but covered or closed gives false.
bool SidebarTest::drawerShows(t_object *view, t_object *shown) {
  PatcherFrameComponent *f = frameOf(view);
  t_patcherview *s = shown ? zel::patcherview::asView(shown) : nullptr;
  if (!f || !s || !f->isDrawerOpen() || !f->getDrawer() || !s->visible) return false;
  juce::Component *content = f->getDrawer()->getContentComponent();
  if (!content || !content->isVisible()) return false;
  // The content may be the view's frame, its bare canvas or some component wrapped around the
  // canvas; all three count as showing the view.
  return content == s->frame || content == s->canvas || (s->canvas && content->isParentOf(s->canvas));
}

// The sidebar object is reached as the owner of the active view. An owner of another class gives
// null, so a test can't mistake the inspector or console for the reference.
t_object *SidebarTest::referenceSidebar(t_object *view) {
  t_object *v = active(view);
  t_object *owner = v ? static_cast<t_object *>(object_attr_getobj(v, sym("owner"))) : nullptr;
  return owner && object_classname(owner) == sym("refbarwindow") ? owner : nullptr;
}

void SidebarTest::vetoDialog(t_object *view) {
  t_object *o = static_cast<t_object *>(object_alloc(vetoerClass()));
  owned.push_back(o);
  object_attr_setobj(view, sym("owner"), o);
}

Claimer *SidebarTest::claimer() {
  auto *c = static_cast<Claimer *>(object_alloc(claimerClass()));
  c->tabcount = 0;
  c->claims = 0;
  // object_alloc gives memory in which no C++ constructor has run, so the vector must be built in
  // place before a click can append to it. The class's free method destroys it.
  new (&c->heard) std::vector<std::string>();
  owned.push_back(&c->ob);
  return c;
}

void SidebarTest::associate(t_object *patcher, t_object *assoc) {
  object_method(patcher, sym("setassoc"), assoc);
  // Remembering the patcher lets TearDown clear its association before the object in owned is
  // freed.
  associated.push_back(patcher);
}

void SidebarTest::setFilename(t_object *patcher, const char *name) {
  jpatcher_filename(patcher, name, 0);
}

juce::Image SidebarTest::snapshot(t_object *view) {
  PatcherFrameComponent *f = frameOf(view);
  return f ? zel::test::ui::snapshot(*f) : juce::Image();
}

void SidebarTest::doCommand(t_object *view, const char *command) {
  t_atom result;
  atom_setlong(&result, 0);
  object_method_typed(view, sym(command), 0, nullptr, &result);
  // A command may leave work queued on the main thread. Running it here lets the caller check the
  // drawer straight away.
  drainMain();
}

long SidebarTest::runCommand(t_object *view, const char *command) {
  // The answer comes back in a pointer-sized return value, hence the cast by way of an integer of
  // that size. The last argument, where a handler could report that it answered, is passed as
  // null.
  return (long)(t_ptr_int)object_method(view, sym("updatecommand"), sym(command), nullptr);
}

// ---- hooks

HelpFileHook::HelpFileHook(const char *name) {
  // The name is stored before the function is bound, so a call can't find the name of an earlier
  // hook.
  helpName() = name;
  t_symbol *s = refpagehooks::helpFileSymbol();
  previous_ = s->s_thing;
  s->s_thing = reinterpret_cast<t_object *>(zel::asMethod(boundHelpFile));
}
HelpFileHook::~HelpFileHook() { refpagehooks::helpFileSymbol()->s_thing = previous_; }

ClassInfoHook::ClassInfoHook(const std::vector<std::string> &classes) {
  infoClasses() = classes;
  t_symbol *s = refpagehooks::classInfoSymbol();
  previous_ = s->s_thing;
  s->s_thing = reinterpret_cast<t_object *>(zel::asMethod(boundClassInfo));
}
ClassInfoHook::~ClassInfoHook() {
  // The lookup is unbound before the dictionaries are freed, so no caller can be handed one that
  // is already gone.
  refpagehooks::classInfoSymbol()->s_thing = previous_;
  infoClasses().clear();
  for (auto &[name, d] : infos()) object_free(reinterpret_cast<t_object *>(d));
  infos().clear();
}

namespace {
// Stands in for the search sidebar: it counts the call, makes an empty patcher and a view on it,
// and leaves the view in made for the test to compare. Without a live hook it returns null.
t_object *boundSearch() {
  SearchHook *h = currentSearch();
  SidebarTest *t = searchTest();
  if (!h || !t) return nullptr;
  ++h->calls;
  auto *p = static_cast<t_object *>(object_new_typed(gensym("nobox"), gensym("jpatcher"), 0, nullptr));
  t_atom a[2];
  atom_setobj(a, p);
  atom_setsym(a + 1, gensym(""));
  h->made = static_cast<t_object *>(object_new_typed(gensym("nobox"), gensym("patcherview"), 2, a));
  return h->made;
}
}  // namespace

SearchHook::SearchHook(SidebarTest *test) {
  // Both pointers are set before the function is bound, because boundSearch returns null if either
  // is missing.
  currentSearch() = this;
  searchTest() = test;
  t_symbol *s = gensym("##sidebarsearch_create_and_make_view##");
  previous_ = s->s_thing;
  s->s_thing = reinterpret_cast<t_object *>(zel::asMethod(boundSearch));
}
SearchHook::~SearchHook() {
  // The earlier binding is put back first, and only then are the pointers cleared that boundSearch
  // reads.
  gensym("##sidebarsearch_create_and_make_view##")->s_thing = previous_;
  currentSearch() = nullptr;
  searchTest() = nullptr;
}

// Builds a tree three levels deep, from category to operator to entry. Looking up "Arithmetic",
// then "add", then "digest" gives "the add operator".
OperatorSpace::OperatorSpace(const char *space) : space_(gensym(space)) {
  operators = dictionary_new();
  const struct {
    const char *category;
    std::vector<const char *> ops;
  } cats[] = {{"Arithmetic", {"add", "sub", "mul"}}, {"Logic", {"and", "or"}}};
  for (const auto &c : cats) {
    t_dictionary *d = dictionary_new();
    for (const char *op : c.ops) {
      t_dictionary *entry = dictionary_new();
      dictionary_appendsym(entry, gensym("digest"), gensym((std::string("the ") + op + " operator").c_str()));
      dictionary_appenddictionary(d, gensym(op), reinterpret_cast<t_object *>(entry));
    }
    dictionary_appenddictionary(operators, gensym(c.category), reinterpret_cast<t_object *>(d));
  }
  // Bound last, when the tree is complete, so a lookup through the symbol can't meet a half-filled
  // dictionary.
  space_->s_thing = reinterpret_cast<t_object *>(operators);
}

OperatorSpace::~OperatorSpace() {
  // The symbol is cleared before the free so that it doesn't point to a dead dictionary. Freeing
  // the outer one is enough, because the inner dictionaries were appended to it and go with it.
  space_->s_thing = nullptr;
  object_free(reinterpret_cast<t_object *>(operators));
}

}  // namespace zel::test::inspector
