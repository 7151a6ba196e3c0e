#include "tests/patcherframe/control_testing.h"

#include <cstddef>

#include "tools/unibrowser.h"
#include "tools/unibrowser_testing.h"
#include "zel/application.h"
#include "zel/dictionary.h"
#include "zel/itm.h"
#include "zel/jcolor.h"
#include "zel/linklist.h"
#include "zel/path.h"
#include "uikit/jmenu_internal.h"

namespace zel::test::frame {
namespace {

// Goes through a plain function pointer type because the handlers have differing signatures. The
// cast removes all type checking, so a handler's parameters must match what the sender of the
// message passes.
template <typename F>
method fn(F f) {
  return reinterpret_cast<method>(reinterpret_cast<void (*)()>(f));
}

t_class *g_quoxClass = nullptr;

// An absent id or label leaves its key out of the dictionary, which differs from an empty string,
// so tests can offer incomplete entries. The new list is handed over through out, and no pointer
// to it is kept here.
void remotemenu(TestQuox *q, t_linklist **out) {
  ++*q->menuAsks;
  t_linklist *list = linklist_new();
  for (const Remote &r : *q->remotes) {
    t_dictionary *d = dictionary_new();
    if (r.id) dictionary_appendsym(d, gensym("id"), gensym(r.id->c_str()));
    if (r.label) dictionary_appendsym(d, gensym("label"), gensym(r.label->c_str()));
    linklist_append(list, d);
  }
  *out = list;
}
void syncedIndex(TestQuox *q, t_atom *out) { atom_setlong(out, q->synced); }
void quoxremote(TestQuox *q, t_atom_long index, t_symbol *id) { q->syncs->push_back({(long)index, id->s_name}); }
void quoxstatus(TestQuox *q) { ++q->statusAsks; }

void makeQuoxClass() {
  // SetUp runs for every test, but the class is to be registered only once per process.
  if (g_quoxClass) return;
  t_class *c = class_new("quoxpatcher", nullptr, nullptr, sizeof(TestQuox), nullptr, 0);
  class_addmethod(c, fn(remotemenu), "remotemenu", atomtype_cant, 0);
  class_addmethod(c, fn(syncedIndex), "synced_remote_index", atomtype_cant, 0);
  class_addmethod(c, fn(quoxremote), "quoxremote", atomtype_cant, 0);
  class_addmethod(c, fn(quoxstatus), "quoxstatus", atomtype_cant, 0);
  class_addattr(c, attr_offset_new("compilestatus", gensym("long"), 0, nullptr, nullptr,
                                   offsetof(TestQuox, compilestatus)));
  class_addattr(c, attr_offset_new("statusdesc", gensym("symbol"), 0, nullptr, nullptr, offsetof(TestQuox, statusdesc)));
  class_addattr(c, attr_offset_new("remotetarget", gensym("symbol"), 0, nullptr, nullptr,
                                   offsetof(TestQuox, remotetarget)));
  class_register(gensym("nobox"), c);
  g_quoxClass = c;
}

void setColour(const char *name, juce::Colour c) {
  // JUCE's channels come as fractions of 255, so a channel of 51 is stored as 0.2.
  const t_jrgba a{c.getFloatRed(), c.getFloatGreen(), c.getFloatBlue(), c.getFloatAlpha()};
  jcolor_new(gensym(name), &a, nullptr, 0, nullptr, nullptr, nullptr);
}

}  // namespace

PaintProbe::PaintProbe(juce::Component &covered) {
  // Clicks pass through the probe to the component it covers, so covering a control doesn't change
  // how it reacts.
  setInterceptsMouseClicks(false, false);
  setBounds(covered.getLocalBounds());
  covered.addAndMakeVisible(this);
}

void ControlTest::SetUp() {
  ToolbarTest::SetUp();
  const char *f = std::getenv("ZEL_TEST_FIXTURES");
  // Checked before the value is used, as building a std::string from a null pointer is undefined.
  ASSERT_NE(f, nullptr);
  short folder = 0;
  char name[MAX_FILENAME_CHARS] = "";
  ASSERT_EQ(path_frompathname((std::string(f) + "/patcherframe").c_str(), &folder, name), 0);
  ASSERT_EQ(zel::uikit::menus::jmenu_interface_fromjsonfile("controlinterface.json", folder), 0);
  m_obj_init();
  ASSERT_NE(gensym("zel")->s_thing, nullptr);
  itm_initclass();
  toolbartitle_initclass();
  toolbarsearchbar_initclass();
  toolbartransport_initclass();
  toolbaraudiopower_initclass();
  toolbarcalendar_initclass();
  toolbarquoxstatus_initclass();
  toolbarmeterslider_initclass();
  viewzoommenu_initclass();
  unibrowser_initclass();
  makeQuoxClass();
  // The list of requests outlives a single test, so entries from an earlier one are dropped here.
  browserRequests().clear();
  using namespace controlColours;
  setColour("toolbar_searchbar_background", searchBackground);
  setColour("toolbar_searchbar_text", searchText);
  setColour("toolbar_searchbar_hilite", searchHilite);
  setColour("toolbar_searchbar_emptytext", searchEmpty);
}

void ControlTest::TearDown() {
  ToolbarTest::TearDown();
  // Freed only after the base teardown, so that these objects outlast whatever toolbar parts it
  // takes down.
  for (t_object *o : made) object_free(o);
  made.clear();
}

void ControlTest::chooseText(const std::string &text) {
  // The text is captured by value because the function is called later, when the caller's string
  // may be gone. The first item with that text wins, and 0 is returned when none has it.
  choose = [text](const std::vector<SeenItem> &items) {
    for (const SeenItem &i : items)
      if (i.text == text) return i.id;
    return 0;
  };
}

TestQuox *ControlTest::newQuox() {
  auto *q = static_cast<TestQuox *>(object_alloc(g_quoxClass));
  // -1 stands for no synced entry until a test sets an index.
  q->synced = -1;
  // These pointers lead into the fixture, so several objects made in one test share the same
  // remotes, sync record and counter.
  q->remotes = &remotes;
  q->syncs = &syncs;
  q->menuAsks = &menuAsks;
  made.push_back(&q->ob);
  return q;
}

// Returns the live list by reference, which is why clear() in SetUp takes effect.
std::vector<std::string> &ControlTest::browserRequests() { return zel::tools::unibrowser::refusedRequests(); }

}  // namespace zel::test::frame
