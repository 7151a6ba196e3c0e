// The colour well and pop-up tests' world: a locked patcher shown in its
// view with a colour well box, the box classes the pop-up builds from, the
// shipped pictures on the search path, and a client that records what the
// well and the pop-up tell it.
#pragma once

#include <algorithm>
#include <string>
#include <vector>

#include "dataview/uiboxes.h"
#include "patcheredit/clipboard.h"
#include "patcherview/PatcherComponent.h"
#include "tests/tools/colour/colour_testing.h"
#include "tools/colour/colorpalettes.h"
#include "tools/colour/colorpopup.h"
#include "tools/colour/colourconvert.h"
#include "tools/colour/colorwell.h"
#include "tools/colour/colourtools_testing.h"
#include "tools/inspector/outside.h"
#include "browser/views/svgcolor.h"
#include "zel/jdrag.h"
#include "zel/jpatcher_lines.h"
#include "zel/jpatcher_script.h"
#include "zel/path.h"

namespace zel::test::colour {

// Records every notification it hears: the message, and for a fill its
// solid colour's red.
struct Heard {
  t_object ob;
  std::vector<std::string> *lines;
};

inline t_class *heardClass() {
  static t_class *c = [] {
    t_class *k = class_new("colourtestheard", nullptr, nullptr, sizeof(Heard), nullptr, 0);
    class_addmethod(k, zel::asMethod(+[](Heard *x, t_symbol *, t_symbol *msg, void *, void *) -> t_zel_err {
                      if (x->lines && msg) x->lines->push_back(msg->s_name);
                      return KERR_NONE;
                    }),
                    "notify", atomtype_cant, 0);
    class_register(gensym("nobox"), k);
    return k;
  }();
  return c;
}

class WellTest : public ::testing::Test {
 protected:
  void SetUp() override {
    outside_initclass();
    svgcolor_initclass();
    filldemo_initclass();
    zel::patcheredit::clipboard_initclass();
    jdrag_initclass();
    colorwell_initclass();
    colorpopup_initclass();
    PatcherComponent::s_boxfadetime = 0;
    char name[MAX_FILENAME_CHARS] = "";
    // The tests run in the source tree's tests folder.
    const std::string pictures = std::filesystem::weakly_canonical(std::filesystem::absolute("../resources/interfaces"));
    ASSERT_EQ(path_frompathname(pictures.c_str(), &pictures_, name), 0);
    previous_ = path_getdefault();
    path_setdefault(pictures_, 0);
    jdialog_setsuppress(1);
    // Fills are read from dictionaries through the application's services.
    zelpatcher_set_interface(&zelapp::zelpatcher);
    // The theme colours the well and the pop-up draw with.
    const struct {
      const char *id, *label;
      t_jrgba on;
    } themes[] = {{"formatpalette_background", "Format Palette Background", {0.95, 0.95, 0.95, 1}},
                  {"toolbar_active_unique", "Toolbar Active Unique", {0.2, 0.5, 0.9, 1}},
                  {"toolbar_enabled_off", "Toolbar Enabled Off", {0.25, 0.25, 0.25, 1}},
                  {"inspector_tab", "Inspector Tab", {0.6, 0.6, 0.65, 1}},
                  {"toolbar_disabled_inactive", "Toolbar Disabled Inactive", {0.3, 0.75, 0.8, 1}}};
    for (const auto &t : themes)
      if (!jcolor_lookup(gensym(t.id)))
        jcolor_new(gensym(t.id), &t.on, nullptr, 1, gensym(t.label), gensym("Toolbar"), gensym("essential"));
  }

  void TearDown() override {
    zel::colour::colorpopup_setmenuanswer_for_testing(nullptr);
    for (t_object *l : listeners_) {
      reinterpret_cast<Heard *>(l)->lines = nullptr;
      freeobject(l);
    }
    listeners_.clear();
    if (view_) freeobject(view_);
    view_ = nullptr;
    if (patcher_) freeobject(patcher_);
    patcher_ = nullptr;
    drainMain();
    // The palette list lives for the run; each test starts a new one.
    zel::colour::colorpopup_resetpalettes_for_testing();
    path_setdefault(previous_, 0);
    jdialog_setsuppress(0);
    zelpatcher_set_interface(nullptr);
  }

  // A well in a locked patcher at (100, 100) on the screen, shown.
  t_colorwell *makeWell(const std::string &attrs, double x = 20, double y = 20, double size = 30) {
    const std::string json = R"({"patcher":{"rect":[100,100,400,300],"locked":1,"boxes":[{"box":{"zelclass":"colorwell","id":"w","patching_rect":[)" +
                             std::to_string(x) + "," + std::to_string(y) + "," + std::to_string(size) + "," +
                             std::to_string(size) + "]" + (attrs.empty() ? "" : "," + attrs) + "}}]}}";
    gensym("#P")->s_thing = nullptr;
    patcher_ = jpatcher_load_frombuffer(nullptr, 0, json.c_str(), (long)json.size(), 0, nullptr);
    gensym("#P")->s_thing = nullptr;
    if (!patcher_) return nullptr;
    object_attr_setlong(patcher_, gensym("locked"), 1);
    auto *well = reinterpret_cast<t_colorwell *>(jpatcher_getboxfromid(patcher_, gensym("w")));
    t_atom a;
    atom_setobj(&a, patcher_);
    view_ = static_cast<t_object *>(object_new_typed(gensym("nobox"), gensym("patcherview"), 1, &a));
    object_method(view_, gensym("vis"));
    object_attr_setlong(view_, gensym("locked"), 1);
    ui::pumpUntil([&] { return well && well->component && well->component->isShowing(); });
    return well;
  }

  void listen(t_object *o) {
    auto *l = static_cast<Heard *>(object_alloc(heardClass()));
    l->lines = &heard;
    listeners_.push_back(&l->ob);
    object_attach_byptr_register(l, o, gensym("nobox"));
  }

  long heardCount(const std::string &line) const { return (long)std::count(heard.begin(), heard.end(), line); }

  static juce::Colour colourOf(const t_jrgba &c) { return zel::colour::toJuce(c); }

  std::vector<std::string> heard;
  t_object *patcher_ = nullptr;
  t_object *view_ = nullptr;
  short pictures_ = 0, previous_ = 0;
  std::vector<t_object *> listeners_;
};

}  // namespace zel::test::colour
