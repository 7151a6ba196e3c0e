// See boxhooks_testing.h.
#include "tests/patcheredit/boxhooks/boxhooks_testing.h"

#include <algorithm>
#include <cstdlib>

#include "app/midi_portmenu.h"
#include "app/startup.h"
#include "kernel/sys/midi_internal.h"
#include "patcheredit/jpatchercontroller.h"
#include "patcherview/PatcherComponent.h"
#include "patcherview/patcherview_internal.h"
#include "tests/support/scratch_kernel.h"
#include "uikit/jpopupmenu_internal.h"
#include "zel/jpopupmenu.h"
#include "zel/host/method.h"
#include "zel/loader.h"

namespace zel::test::boxhooks {
namespace {

// Filled by the recorder object's "int" method and emptied by heard() and by SetUp.
std::vector<std::string> g_heard;
// A test's menu waiters end with it.
int g_generation = 0;

struct Recorder {
  t_object ob;
};

// Registers the class once for the whole process. The constructor finds it by name because a plain
// function pointer cannot capture k.
void recorderClass() {
  static t_class *c = [] {
    t_class *k = class_new("bhrecord", zel::asMethod(+[]() -> void * {
                             return object_alloc(class_findbyname(gensym("box"), gensym("bhrecord")));
                           }),
                           nullptr, sizeof(Recorder), nullptr, 0);
    class_addmethod(k, zel::asMethod(+[](Recorder *, t_atom_long n) { g_heard.push_back(std::to_string(n)); }),
                    "int", atomtype_long, 0);
    class_register(gensym("box"), k);
    return k;
  }();
  (void)c;
}

void startWorld() {
  zel::test::startKernelInScratchHome(ZEL_TARGET_EDITOR | ZEL_TARGET_EDITOR2, [] {
    jpatcher_initclass();
    jpatchercontroller_initclass();
    parameter_init();
    // The shell's step: the message objects, then the editor's box methods.
    internals_initclass();
  });
}

// The chooser as a real popup menu at a fixed point, the test choosing in it.
long showChooser(const zel::midi::PortMenu &m) {
  ChooserShown shown;
  // The checked position counts from 1, with "!" put before the checked item's text. For items "A"
  // and "B" with checked 2, the record is "A", "!B". Empty items are kept as empty strings, so
  // positions still match.
  for (size_t i = 0; i < m.items.size(); ++i) {
    const bool checked = (long)i + 1 == m.checked;
    shown.items.push_back(m.items[i].empty() ? "" : (checked ? "!" : "") + m.items[i]);
  }
  // Recorded before the menu opens, because the next call returns only with the user's choice. The
  // list is thus complete while a waiter is working in the open menu.
  choosersShown().push_back(shown);
  return zel::app::showMidiPortMenuAt(m, t_pt{300, 200});
}

// Built on first use rather than at program start, so that no component exists before SetUp has
// started the toolkit.
juce::Component &anchor() {
  static juce::Component c;
  return c;
}

// Focus arrives asynchronously from the window system, so this pumps events until the window
// reports it. The window is shown again when needed, since TearDown takes it off the desktop.
void focusAnchor() {
  if (!anchor().isOnDesktop()) ui::showOnDesktop(anchor(), {0, 900, 120, 60});
  anchor().toFront(true);
  ui::setInputFocus(ui::xWindowOf(anchor()));
  ui::pumpUntil([] { return anchor().getPeer() && anchor().getPeer()->isFocused(); });
}

// Called when a menu item becomes highlighted. The first argument is the list given to set(),
// which therefore has to live until the callback is cleared. Separators are left out.
void hovered(void *out, const char *text, int id, bool, bool, bool separator, juce::Component *) {
  if (!separator) static_cast<std::vector<std::pair<std::string, int>> *>(out)->push_back({text ? text : "", id});
}

}  // namespace

std::vector<ChooserShown> &choosersShown() {
  static std::vector<ChooserShown> shown;
  return shown;
}

void BoxHooks::SetUp() {
  startWorld();
  ui::startGui();
  ASSERT_TRUE(zel::test::loadProgramColours());
  // Class set-up may happen only once in the process, whereas the MIDI instance below is made for
  // each test and destroyed in TearDown.
  static bool once = [] {
    jwind_initclass();
    patcherview_initjuce();
    zel::patcherview::patcherview_initclass();
    return true;
  }();
  (void)once;
  PatcherComponent::s_boxfadetime = 0;
  recorderClass();
  g_heard.clear();
  choosersShown().clear();
  sysmidi_createinstance();
  ASSERT_NE(sysmidi_getinstance(), nullptr);
  // Loads the loopback driver from the test bundles, so the ports "Loop 1" and "Loop 2" exist
  // without any hardware. They become in[0] and in[1], the indices noteOn() takes.
  short path = 0;
  char file[MAX_FILENAME_CHARS] = "";
  ASSERT_EQ(path_frompathname(ZEL_TEST_BUNDLES "/zelmidiloop.zlo", &path, file), 0);
  t_fourcc type = 0;
  fileformat_cstrtofiletype("iLaX", &type);
  ASSERT_EQ(sysmidi_trydriver(type, path, "zelmidiloop.zlo"), 0);
  object_method(sysmidi_getinstance(), gensym("autosetup"));
  for (int i = 0; i < 2; ++i) {
    in[i] = sysmidi_nametoport(gensym(i ? "Loop 2" : "Loop 1"), 1);
    ASSERT_NE(in[i], nullptr);
  }
  zel::midi::setPortPopup(showChooser);
  focusAnchor();
}

void BoxHooks::TearDown() {
  // Done first, because settle() below pumps events: a menu waiter left over from the test then
  // sees another generation and does nothing.
  ++g_generation;
  zel::midi::setPortPopup(nullptr);
  JPopupMenuCallback::instance().set(nullptr, nullptr);
  juce::PopupMenu::dismissAllActiveMenus();
  // Patchers go in reverse order of their making, and before the MIDI instance, so that their MIDI
  // boxes are freed while it still exists.
  for (auto it = patchers.rbegin(); it != patchers.rend(); ++it) freeobject(*it);
  patchers.clear();
  settle();
  zel::midi::destroyInstance();
  // The anchor's window goes before the toolkit shuts down.
  anchor().removeFromDesktop();
}

t_object *BoxHooks::shownPatcher(const std::string &boxes, const std::string &lines) {
  const std::string json = R"({"patcher":{"rect":[60,60,640,480],"boxes":[)" + boxes + R"(],"lines":[)" + lines + "]}}";
  // Cleared before and after loading, so that neither this load nor a later one finds a patcher
  // still bound to the symbol.
  gensym("#P")->s_thing = nullptr;
  t_object *p = jpatcher_load_frombuffer(nullptr, 0, json.c_str(), (long)json.size(), 0, nullptr);
  gensym("#P")->s_thing = nullptr;
  if (!p) return nullptr;
  patchers.push_back(p);
  object_method(p, gensym("vis"));
  settle();
  return p;
}

// The id and text go into the JSON as they stand, so a quote or backslash has to be escaped by the
// caller.
std::string BoxHooks::objectBox(const std::string &id, const std::string &text, double x, double y) {
  return R"({"box":{"zelclass":"newobj","id":")" + id + R"(","text":")" + text + R"(","patching_rect":[)" +
         std::to_string(x) + "," + std::to_string(y) + ",80,22]}}";
}

std::string BoxHooks::cord(const std::string &from, long outlet, const std::string &to, long inlet) {
  return R"({"patchline":{"source":[")" + from + "\"," + std::to_string(outlet) + R"(],"destination":[")" + to +
         "\"," + std::to_string(inlet) + "]}}";
}

t_object *BoxHooks::boxOf(t_object *patcher, const char *id) { return jpatcher_getboxfromid(patcher, gensym(id)); }

t_object *BoxHooks::objectOf(t_object *patcher, const char *id) {
  t_object *box = boxOf(patcher, id);
  return box ? jbox_get_object(box) : nullptr;
}

long BoxHooks::boxCount(t_object *patcher) {
  long n = 0;
  for (t_object *b = jpatcher_get_firstobject(patcher); b; b = jbox_get_nextobject(b)) ++n;
  return n;
}

// The count starts at -1 to tell a method that wrote nothing, reported as "<untouched>", from one
// that answered an empty list with 0.
std::vector<std::string> BoxHooks::entries(t_object *x) {
  long count = -1;
  t_symbol **items = nullptr;
  object_method(x, gensym("objectspecific_enumerate"), &count, &items);
  std::vector<std::string> out;
  for (long i = 0; i < count; ++i) out.push_back(items[i]->s_name);
  sysmem_freeptr(items);
  if (count < 0) out.push_back("<untouched>");
  return out;
}

void BoxHooks::choose(t_object *x, long index) {
  // object_method passes its arguments at pointer size, so the index is widened before the cast.
  object_method(x, gensym("objectspecific_itemchosen"), (void *)(t_ptr_int)index);
}

std::string BoxHooks::portName(t_object *midibox) {
  t_symbol *s = object_attr_getsym(midibox, gensym("name"));
  return s ? s->s_name : "";
}

std::vector<std::string> BoxHooks::heard() {
  std::vector<std::string> out;
  out.swap(g_heard);
  return out;
}

void BoxHooks::noteOn(int port, int pitch) {
  // Status 0x90 is a note-on on the first channel, sent with velocity 100. The loop then polls the
  // scheduler by hand until the queue is empty, giving up after 1000 rounds.
  unsigned char bytes[3] = {0x90, (unsigned char)pitch, 100};
  sysmidi_enqbigpacket(in[port], bytes, 3, 0, 0.0);
  for (int spins = 0; spins < 1000; ++spins) {
    double now = 0;
    clock_getftime(&now);
    sched_takepoll(1, now);
    if (!sysmidi_haspacket()) break;
  }
}

namespace {

// Looks every 20 ms and acts on the last menu window in the list. When the tries run out it closes
// the menus, so that a test blocked in an open menu goes on and fails instead of hanging.
void waitForMenu(std::function<void(juce::Component &)> action, int tries) {
  juce::Timer::callAfterDelay(20, [action, tries, generation = g_generation] {
    if (generation != g_generation) return;
    std::vector<juce::Component *> windows = ui::shownMenuWindows();
    if (!windows.empty()) {
      action(*windows.back());
    } else if (tries > 0) {
      waitForMenu(action, tries - 1);
    } else {
      jpopupmenu_closeall();
    }
  });
}

}  // namespace

// Call this before opening the menu, since opening it blocks until a choice is made. 150 tries of
// 20 ms give it about three seconds.
void BoxHooks::whenMenuOpens(std::function<void(juce::Component &)> action) {
  focusAnchor();
  waitForMenu(std::move(action), 150);
}

// Reads the texts by moving the mouse over each item and collecting what the highlight callback
// reports. The callback is cleared before returning, because it points to the local list.
std::vector<std::pair<std::string, int>> BoxHooks::itemTexts(juce::Component &window) {
  std::vector<std::pair<std::string, int>> out;
  ui::mouseMove(window, {-40, -40});
  JPopupMenuCallback::instance().set(hovered, &out);
  for (juce::Component *item : ui::menuItemsOf(window)) ui::mouseMove(window, item->getBounds().getCentre());
  JPopupMenuCallback::instance().set(nullptr, nullptr);
  return out;
}

// Hovers over the items until one reports the wanted text, and takes it with Return. When none
// matches it answers false and leaves the menu open.
bool BoxHooks::pickItem(juce::Component &window, const std::string &text) {
  for (juce::Component *item : ui::menuItemsOf(window)) {
    std::vector<std::pair<std::string, int>> seen;
    // From outside, so that every item is newly highlighted.
    ui::mouseMove(window, {-40, -40});
    JPopupMenuCallback::instance().set(hovered, &seen);
    ui::mouseMove(window, item->getBounds().getCentre());
    JPopupMenuCallback::instance().set(nullptr, nullptr);
    if (!seen.empty() && seen.back().first == text) {
      ui::saveSnapshotIfAsked(window, "port_menu");
      if (const char *ms = std::getenv("ZEL_UI_HOLD_MS")) ui::pump(std::atoi(ms));
      // The item under the mouse is the highlighted one; Return takes it.
      ui::keyPress(window, juce::KeyPress(juce::KeyPress::returnKey));
      return true;
    }
  }
  return false;
}

// Animations can start only once events are handled, hence the first pump. The wait for them is
// capped at 5000 ms, and the last pump handles what their end has posted.
void BoxHooks::settle() {
  ui::pump(40);
  ui::pumpUntil([] { return !juce::Desktop::getInstance().getAnimator().isAnimating(); }, 5000);
  ui::pump(5);
}

}  // namespace zel::test::boxhooks
