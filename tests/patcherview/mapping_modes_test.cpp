// The view's parameter mapping modes: the mode commands and their check
// marks, making a box a parameter and mapping it, the context menu's
// commands with their texts and enabling, and the learning focus the
// parameter map asks about.
#include <fstream>
#include <string>
#include <vector>

#include "app/zelapp_jpatchercontroller.h"
#include "parameters/mapping/parameter_map.h"
#include "patcheredit/jpatchercontroller.h"
#include "tests/patcheredit/param_edits_testing.h"
#include "tests/patcherview/canvas_testing.h"
#include "tests/support/temp_folder.h"
#include "uikit/ZelMenuModel.h"
#include "uikit/jmenu_internal.h"
#include "zel/eventcontext.h"
#include "zel/jmenu.h"
#include "zel/path.h"
#include "zel/service_tables.h"

namespace zel::test::canvas {
namespace {

// Hears the notifications of an object and keeps the event context each
// "attr_modified" of "parameter_enable" came in.
struct ContextProbe {
  // This must stay the first member: the code casts between the object pointer and the probe, and
  // `freeobject` is given its address.
  t_object ob;
  // Points to a vector owned by the fixture. Each entry pairs the event class with the event code;
  // while the pointer is null the probe ignores what it hears.
  std::vector<std::pair<long, long>> *seen;
};

// The static local registers the class at the first call, and later probes of the same process
// share it.
t_class *probeClass() {
  static t_class *c = [] {
    t_class *k = class_new("mapprobe", nullptr, nullptr, sizeof(ContextProbe), nullptr, 0);
    class_addmethod(k, zel::asMethod(+[](ContextProbe *x, t_symbol *, t_symbol *msg, void *, void *data) -> t_zel_err {
                      if (msg != gensym("attr_modified") || !data || !x->seen) return KERR_NONE;
                      auto *name = static_cast<t_symbol *>(object_method(data, gensym("getname")));
                      if (name != gensym("parameter_enable")) return KERR_NONE;
                      const t_eventcontext *ec = eventcontext_get();
                      // A change made outside any event context is still recorded, as {-1, -1}, so
                      // the list's size counts the changes heard.
                      x->seen->push_back({ec ? (long)ec->ec_class : -1, ec ? (long)ec->ec_code : -1});
                      return KERR_NONE;
                    }),
                    "notify", atomtype_cant, 0);
    class_register(gensym("nobox"), k);
    return k;
  }();
  return c;
}

// These labels are only the starting texts. "enableformapping" changes its own between "Enable for
// Mapping" and "Disable for Mapping". The commands "enablemidimapping" and "enablekeymapping" are
// in no menu here, so the tests reach them through the view alone.
const char *kMenus = R"({"interface": {
  "commands": [
    {"message": "midimap", "label": "MIDI Mapping"},
    {"message": "keymap", "label": "Key Mapping"},
    {"message": "enableformapping", "label": "Enable for Mapping"},
    {"message": "deletemapping", "label": "Delete Mapping"}],
  "menus": [{"id": "mappingmenu", "label": "Mapping",
             "commands": ["midimap", "keymap", "enableformapping", "deletemapping"]}],
  "menubar": [{"id": "mappingmenu"}]}})";

// Holds one patcher and its view per test. TearDown does not leave mapping mode, so a test that
// turns it on also turns it off at its end.
class MappingModes : public CanvasTest {
 protected:
  void SetUp() override {
    CanvasTest::SetUp();
    // SetUp runs for each test, but the static initializer runs once in the process, so the
    // controller class and the parameter map are set up a single time.
    static const bool started = [] {
      jpatchercontroller_initclass();
      parameter_map_init();
      return true;
    }();
    (void)started;
    zel::test::edParamClass();
    zel::uikit::menus::jmenu_init();
    const std::string file = folder_.path() + "/mappingmenus.json";
    // The temporary stream is destroyed at the end of this statement, which flushes and closes the
    // file before the menu loader reads it.
    std::ofstream(file) << kMenus;
    short path = 0;
    char name[MAX_FILENAME_CHARS] = "";
    ASSERT_EQ(path_frompathname(folder_.path().c_str(), &path, name), 0);
    ASSERT_EQ(jmenu_interface_fromfile("mappingmenus.json", path), 0);
    jmenu_startup();
    // The parameter map reaches the controller through the application's table.
    set_jpatchercontroller_interface(&table_);
    p_ = patcher();
  }
  void TearDown() override {
    // Probes are detached and freed before the base class tears down, while the box they are
    // attached to can still be reached. All share `probed_`, so a test may probe one box only.
    for (ContextProbe *x : probes_) {
      object_detach_byptr(x, jbox_get_object(probed_));
      freeobject(&x->ob);
    }
    CanvasTest::TearDown();
    // The table is a member of this fixture and dies with it, so the global pointer to it has to
    // be cleared.
    set_jpatchercontroller_interface(nullptr);
    jm_shutdown();
  }
  // The name is pasted into the JSON without escaping, so it must hold no quotes or backslashes.
  // It becomes the parameter's long name, which is what a mapping gives as its "dstname".
  t_object *param(const char *name, double x, double y, bool enabled = true) {
    // A box saved without its parameter mode has it off.
    return boxOfClass(p_, "newobj", x, y, 50, 20,
                      std::string(R"(,"text":"edparam")") +
                          (enabled ? R"(,"saved_object_attributes":{"parameter_enable":1})" : "") +
                          R"(,"saved_attribute_attributes":{"valueof":{"parameter_longname":")" + name + "\"}}");
  }
  void show() {
    view(p_);
    setLong("locked", 0);
    settle();
  }
  t_object *controller() { return jpatcher_get_controller(p_); }
  // Sends the command straight to the view and does not ask its enabler first, so a test can also
  // check what a disabled command does.
  long run(const char *command) {
    t_atom rv;
    atom_setlong(&rv, 0);
    return object_method_typed(&view_->ob, gensym(command), 0, nullptr, &rv);
  }
  // Gives -1 when the view has no enabler for the command, otherwise the enabler's own answer. The
  // tests call it before `itemText`, so that the text they read follows the enabler's last run.
  long enabled(const char *command) {
    method enabler = nullptr;
    if (object_getenabler(&view_->ob, gensym(command), &enabler) != KERR_NONE || !enabler) return -1;
    return (long)(t_ptr_int)zel::invoke<void *>(enabler, &view_->ob, gensym(command));
  }
  // Keeps -1 if the menu code writes no state, which neither a checked (1) nor an unchecked (0)
  // command would give.
  static long checked(const char *command) {
    long state = -1;
    jmenu_command_getstate(gensym(command), &state);
    return state;
  }
  // Finds the first item of the command that sits in a native menu and reads the text shown there,
  // not the label from the JSON. "?" means there is no such item, an empty string that the item
  // has no text.
  static std::string itemText(const char *command) {
    _jcommand *c = jcommand_lookup(gensym(command));
    if (!c || !c->menus) return "?";
    for (_jmenu *m : *c->menus)
      for (_jmenuitem *item : *m->items)
        if (item->command == c && item->menu && item->menu->native)
          if (t_jm *shown = jm_getitem(item->menu->native, item->index)) return shown->text ? shown->text->s_name : "";
    return "?";
  }
  // As the tests expect it: 0 for no mapping, 1 for MIDI and 2 for key. The two modes exclude each
  // other, so 3 does not occur in them.
  long bits() const { return view_->ismappingenabled; }
  // The parameter mode belongs to the object inside the box, so the box has to be resolved to its
  // object first.
  static long enableOf(t_object *box) { return object_attr_getlong(jbox_get_object(box), gensym("parameter_enable")); }
  t_object *focus() { return static_cast<t_object *>(object_method(&view_->ob, gensym("getlearningfocusbox"))); }
  // Attach the probe before the change that is to be heard. The returned pointer is to a fixture
  // member and stays valid for the whole test.
  std::vector<std::pair<long, long>> *probe(t_object *box) {
    auto *x = static_cast<ContextProbe *>(object_alloc(probeClass()));
    x->seen = &contexts_;
    object_attach_byptr_register(x, jbox_get_object(box), gensym("nobox"));
    probes_.push_back(x);
    probed_ = box;
    return &contexts_;
  }

  TempFolder folder_;
  zelapp_jpatchercontroller table_;
  t_object *p_ = nullptr;
  std::vector<ContextProbe *> probes_;
  t_object *probed_ = nullptr;
  std::vector<std::pair<long, long>> contexts_;
  zel::test::ParamForwardingConsole params_;
};

// Each command reads only its own bit: with key mapping on, "midimap" asks
// for MIDI mapping on, not off; the bits follow the parameter map's answer.
TEST_F(MappingModes, EachModeCommandReadsItsOwnBit) {
  param("cutoff", 20, 20);
  show();
  // The mode is turned on through the map and not by a command, so the view's bits and the check
  // marks can only have come from the map's notice.
  ASSERT_EQ(parameter_map_mappingenabled(p_, gensym("key"), 1), 0);
  EXPECT_EQ(bits(), 2);
  EXPECT_EQ(checked("keymap"), 1);
  EXPECT_EQ(checked("midimap"), 0);
  // The steps build on each other, starting from key mapping (2): "midimap" finds its bit off and
  // gives 1, "keymap" gives 2, "keymap" again finds its bit on and gives 0, then "midimap" gives 1
  // and 0.
  const struct {
    const char *command;
    long bits;
    const char *kind;
  } steps[] = {{"midimap", 1, "midi"}, {"keymap", 2, "key"}, {"keymap", 0, ""}, {"midimap", 1, "midi"},
               {"midimap", 0, ""}};
  for (const auto &s : steps) {
    SCOPED_TRACE(s.command);
    run(s.command);
    EXPECT_EQ(bits(), s.bits);
    t_symbol *kind = nullptr;
    const long on = parameter_map_ismapping(p_, &kind);
    EXPECT_EQ(on != 0, s.bits != 0);
    if (on) EXPECT_EQ(kind, gensym(s.kind));
    EXPECT_EQ(checked("midimap"), s.bits == 1 ? 1 : 0);
    EXPECT_EQ(checked("keymap"), s.bits == 2 ? 1 : 0);
    EXPECT_EQ(enabled("midimap"), 1);
    EXPECT_EQ(enabled("keymap"), 1);
  }
  // A view the map does not reach keeps its bits: the command only asks.
  jpatcher_unlinkview(p_, &view_->ob);
  run("midimap");
  EXPECT_NE(parameter_map_ismapping(p_, nullptr), 0);
  // The last step left the bits at 0. The map is now on, but the unlinked view was not told, so 0
  // shows that the command did not set the bit itself.
  EXPECT_EQ(bits(), 0);
  jpatcher_linkview(p_, &view_->ob);
  parameter_map_mappingenabled(p_, nullptr, 0);
}

TEST_F(MappingModes, EnablingMidiMappingNeedsOneSelectedBox) {
  t_object *a = param("cutoff", 20, 20), *b = param("reso", 120, 20);
  show();
  select({a, b});
  EXPECT_EQ(enabled("enablemidimapping"), 0);
  // `run` goes past the enabler, so the command has to refuse two selected boxes on its own:
  // neither the map nor the view's bits may change.
  run("enablemidimapping");
  EXPECT_EQ(parameter_map_ismapping(p_, nullptr), 0);
  EXPECT_EQ(bits(), 0);
  select({b});
  EXPECT_EQ(enabled("enablemidimapping"), 1);
  run("enablemidimapping");
  EXPECT_EQ(bits(), 1);
  EXPECT_EQ(focus(), b);
  // The view answers with the box and the canvas with the box's component; both must name the same
  // one.
  EXPECT_EQ(canvas().getLearningFocusBox(), viewOf(b));
  parameter_map_mappingenabled(p_, nullptr, 0);
  EXPECT_EQ(focus(), nullptr);
}

// Key mapping for a box that is no parameter yet makes it one (one undo
// step) and focuses it.
TEST_F(MappingModes, EnablingKeyMappingMakesTheBoxAParameter) {
  t_object *a = param("cutoff", 20, 20, false);
  show();
  ASSERT_NE(controller(), nullptr);
  select({a});
  EXPECT_EQ(enableOf(a), 0);
  EXPECT_EQ(enabled("enablekeymapping"), 1);
  run("enablekeymapping");
  EXPECT_EQ(enableOf(a), 1);
  EXPECT_EQ(bits(), 2);
  EXPECT_EQ(focus(), a);
  // Turning the box into a parameter went through the controller, so it can be undone.
  EXPECT_EQ(jpatchercontroller_canundo(controller()), 1);
  parameter_map_mappingenabled(p_, nullptr, 0);
}

TEST_F(MappingModes, TheContextMenuTurnsTheParameterOffAndOnAsUndoableEdits) {
  t_object *a = param("cutoff", 20, 20);
  show();
  auto *contexts = probe(a);
  ASSERT_EQ(parameter_map_mappingenabled(p_, gensym("midi"), 1), 0);
  // Without a context box there is nothing to offer.
  EXPECT_EQ(enabled("enableformapping"), 0);
  // Setting the field by hand stands in for an open context menu; the command acts on this box and
  // not on the selection.
  view_->mapping_ctx_box = a;
  EXPECT_EQ(enabled("enableformapping"), 1);
  EXPECT_EQ(itemText("enableformapping"), "Disable for Mapping");
  run("enableformapping");
  EXPECT_EQ(enableOf(a), 0);
  // Exactly one change is heard: the command must not write the attribute twice.
  ASSERT_EQ(contexts->size(), 1u);
  // The change has to arrive inside an event context with this class and code; {-1, -1} would mean
  // it came outside of one.
  EXPECT_EQ((*contexts)[0], (std::pair<long, long>{16, 4096}));
  EXPECT_STREQ(jpatchercontroller_topundoname(controller()), "setattr");
  EXPECT_EQ(focus(), nullptr);
  // Now it can be a parameter again: state 2.
  EXPECT_EQ(enabled("enableformapping"), 1);
  EXPECT_EQ(itemText("enableformapping"), "Enable for Mapping");
  jpatchercontroller_undo(controller());
  EXPECT_EQ(enableOf(a), 1);
  view_->mapping_ctx_box = nullptr;
  parameter_map_mappingenabled(p_, nullptr, 0);
  // Out of mapping mode the command is off.
  view_->mapping_ctx_box = a;
  EXPECT_EQ(enabled("enableformapping"), 0);
  view_->mapping_ctx_box = nullptr;
}

TEST_F(MappingModes, DeletingAMappingNeedsOneOfTheCurrentKind) {
  t_object *a = param("cutoff", 20, 20);
  show();
  ASSERT_EQ(parameter_map_mappingenabled(p_, gensym("midi"), 1), 0);
  view_->mapping_ctx_box = a;
  EXPECT_EQ(enabled("deletemapping"), 0);
  t_dictionary *key = dictionary_new();
  dictionary_appendsym(key, gensym("srctype"), gensym("key"));
  dictionary_appendsym(key, gensym("srcname"), gensym("97.char.key"));
  dictionary_appendsym(key, gensym("dstname"), gensym("cutoff"));
  // The dictionary still belongs to the test after this call: it is altered, passed a second time
  // and only then freed.
  ASSERT_EQ(parameter_map_docreate_direct(p_, key), 0);
  EXPECT_EQ(enabled("deletemapping"), 0) << "a key mapping is not of the MIDI kind";
  // Appending under an existing key replaces its value, so the same dictionary now describes a
  // MIDI mapping, with "dstname" still "cutoff".
  dictionary_appendsym(key, gensym("srctype"), gensym("midi"));
  dictionary_appendsym(key, gensym("srcname"), gensym("7.ctrl.0.chan.midi"));
  ASSERT_EQ(parameter_map_docreate_direct(p_, key), 0);
  freeobject(reinterpret_cast<t_object *>(key));
  EXPECT_EQ(enabled("deletemapping"), 1);
  run("deletemapping");
  EXPECT_EQ(parameter_map_ismapped(p_, gensym("midi"), gensym("cutoff")), 0);
  // Only the mapping of the current mode's kind is deleted; the key mapping of the same parameter
  // remains.
  EXPECT_NE(parameter_map_ismapped(p_, gensym("key"), gensym("cutoff")), 0);
  EXPECT_EQ(enabled("deletemapping"), 0);
  view_->mapping_ctx_box = nullptr;
  parameter_map_mappingenabled(p_, nullptr, 0);
}

TEST_F(MappingModes, TheLearningFocusFollowsTheMapAndItsBoxView) {
  t_object *a = param("cutoff", 20, 20), *b = param("reso", 120, 20);
  show();
  // Out of mapping mode there is no focus to set or give.
  object_method(&view_->ob, gensym("setlearningfocusbox"), a);
  EXPECT_EQ(focus(), nullptr);
  ASSERT_EQ(parameter_map_mappingenabled(p_, gensym("midi"), 1), 0);
  object_method(&view_->ob, gensym("setlearningfocusbox"), a);
  EXPECT_EQ(focus(), a);
  object_method(&view_->ob, gensym("setlearningfocusbox"), nullptr);
  EXPECT_EQ(focus(), nullptr);
  object_method(&view_->ob, gensym("setlearningfocusbox"), b);
  EXPECT_EQ(focus(), b);
  // The box's view goes with the box: the focus goes too.
  jpatcher_deleteobj(p_, b);
  settle();
  // The repaint request must cope with a focus whose component is already gone.
  object_method(&view_->ob, gensym("repaintlearningfocusbox"));
  EXPECT_EQ(focus(), nullptr);
  EXPECT_EQ(canvas().getLearningFocusBox(), nullptr);
  // A view without a canvas answers null and ignores the focus.
  object_method(&view_->ob, gensym("setlearningfocusbox"), a);
  // The canvas is only unhooked from the view for a moment, not destroyed, and must be put back
  // before teardown.
  PatcherComponent *kept = view_->canvas;
  view_->canvas = nullptr;
  EXPECT_EQ(focus(), nullptr);
  object_method(&view_->ob, gensym("setlearningfocusbox"), nullptr);
  object_method(&view_->ob, gensym("repaintlearningfocusbox"));
  view_->canvas = kept;
  // The focus is kept by the canvas, so it is back together with it. That it is still this box
  // shows that the null sent meanwhile was ignored.
  EXPECT_EQ(focus(), a);
  parameter_map_mappingenabled(p_, nullptr, 0);
  EXPECT_EQ(bits(), 0);
}

}  // namespace
}  // namespace zel::test::canvas
