// What the view tells and answers the toolbars of its frame: whether a
// toolbar shows a command, rebuilding and laying out the toolbars, the
// bottom toolbar's progress line, the badges and progress bars painted over
// button icons, the saved unpinned toolbars and the search bar's text.
#include "patcherframe/PatcherFrameComponent.h"
#include "patcherframe/PatcherToolbarItemComponent.h"
#include "patcherframe/PatcherToolbarItemFactory.h"
#include "patcherframe/ToolbarSearchBarComponent.h"
#include "patcherview/patcherview_internal.h"
#include "zel/host/jmenu.h"
#include "zel/host/patcherview.h"
#include "zel/host/method.h"
#include "uikit/theme.h"
#include "zel/external.h"
#include "zel/host/symbols.h"
#include "zel/jmenu.h"
#include "zel/object_attr.h"
#include "zel/object_method.h"
#include "zel/symbol.h"

namespace zel::patcherview {
namespace {

// A view without a frame of its own, as in a tab or sidebar, uses the frame of its window's root
// view. The result can still be null, so callers check it.
PatcherFrameComponent *frameOf(t_patcherview *x) {
  if (x->frame) return x->frame;
  auto *root = asView(rootPatcherView(x));
  return root ? root->frame : nullptr;
}

// A null frame and missing toolbars are skipped here, which lets fn take a reference and do
// without checks.
template <typename F>
void eachToolbar(PatcherFrameComponent *f, F fn) {
  if (!f) return;
  for (PatcherToolbarComponent *t :
       {f->getBottomToolbar(), f->getTopToolbar(), f->getLeftToolbar(), f->getRightToolbar()})
    if (t) fn(*t);
}

void refreshtoolbars(t_patcherview *x) {
  if (!x->toolbarvisible) return;
  eachToolbar(frameOf(x), [](PatcherToolbarComponent &t) { t.toolbarChanged(); });
}

// Takes the view's own frame and not frameOf, so a view nested in another view's window leaves
// that window's toolbars alone.
void updatevisibletoolbarcommands(t_patcherview *x) {
  eachToolbar(x->frame, [](PatcherToolbarComponent &t) { t.updateAllItemPositions(false); });
}

void invalidatetoolbar(t_patcherview *x) {
  eachToolbar(frameOf(x), [](PatcherToolbarComponent &t) {
    if (auto *f = t.getFactory()) f->updateToolbar();
  });
}

void setprogress(t_patcherview *x, double value) { patcherview_setprogress(&x->ob, value); }

// The name is handed on as text, not as a resolved colour; a null name keeps the present one.
void setprogresscolor(t_patcherview *x, t_symbol *name) {
  PatcherFrameComponent *f = frameOf(x);
  ToolbarProgressComponent *p = f ? f->getBottomToolbar()->getProgressComponent() : nullptr;
  if (p && name) p->setColourName(name->s_name);
}

// ---- badges and progress over button icons

// Whether the sidebar shows the console now.
bool consoleTabOpen(t_patcherview *x) {
  // The drawer controller is looked up on the root view; without a root the view stands in for it.
  t_patcherview *main = asView(rootPatcherView(x));
  if (!main) main = x;
  PatcherFrameComponent *f = frameOf(x);
  if (!f || !f->isDrawerOpen() || !main->drawercontroller) return false;
  // The active view's name is compared with the translated title, so both must come from the same
  // language. Symbols are unique, which makes comparing pointers enough.
  return object_attr_getsym(main->drawercontroller, ps_activeviewname) == gensym(str_tr("Zel"));
}

// The diameter comes from the width in both directions, so the badge stays round on a button that
// is not square. At 40 by 30 it starts at (24, 3) and is 13.2 across. The outline in the toolbar's
// background colour sets it off from the icon.
void drawBadge(juce::Graphics &g, int w, int h, juce::Colour colour) {
  const juce::Rectangle<float> circle(0.6f * (float)w, 0.1f * (float)h, 0.33f * (float)w, 0.33f * (float)w);
  g.setColour(colour);
  g.fillEllipse(circle);
  g.setColour(zel::uikit::themeColour("toolbar_background_active"));
  g.drawEllipse(circle, 1.0f);
}

// Element 0 switches the badge on, then 1 outranks 2: {1, 1, 1} gives toolbar_badge, {1, 0, 1} the
// warning colour and {1, 0, 0} the plain one. An open console needs no badge.
void consoleBadge(t_patcherview *x, juce::Graphics &g, int w, int h) {
  if (!x->consolebadge[0] || consoleTabOpen(x)) return;
  const char *name = x->consolebadge[1] ? "toolbar_badge"
                     : x->consolebadge[2] ? "zelwindow_warningtext"
                                          : "toolbar_enabled_off";
  drawBadge(g, w, h, zel::uikit::themeColour(name));
}

// The owner writes its answer through the pointer. -1 means no answer, both when the method is
// absent and when it leaves the value untouched.
double ownerPercent(t_patcherview *x, const char *message) {
  if (!x->owner || !zgetfn(x->owner, gensym(message))) return -1;
  double percent = -1;
  object_method(x->owner, gensym(message), &percent);
  return percent;
}

// The plug-in scan's caption stands in for the command's own while a scan
// runs; the own one is set aside once and put back once.
struct SetAsideCaption {
  // Kept apart from caption because the command's own caption may itself be null and must still be
  // put back.
  t_symbol *caption = nullptr;
  bool held = false;
};
// One record serves all views, since the command looked up by name is shared by them too.
SetAsideCaption &pluginCaption() {
  static SetAsideCaption c;
  return c;
}

// Painting drives the caption: it changes with the first paint during a scan and returns with the
// first paint after it, so the caption stays until the button is painted again.
void pluginScanProgress(t_patcherview *x, t_symbol *command, juce::Graphics &g, int w, int h) {
  t_object *app = ps_zel->s_thing;
  _jcommand *c = jcommand_lookup(command);
  if (!app || !c || !zgetfn(app, ps_vstscan_getprogress)) return;
  const auto percent = (t_atom_long)(t_ptr_int)object_method(app, ps_vstscan_getprogress);
  SetAsideCaption &aside = pluginCaption();
  // Only 0 to 98 counts as a running scan; 99 already ends it. Clearing the record makes later
  // idle paints leave the caption alone, even if it has been changed since.
  if (percent < 0 || percent > 98) {
    if (aside.held) c->caption = aside.caption;
    aside = {};
    return;
  }
  // Saved on the first paint of a scan only. By the second, the caption is already the scan's
  // text, and saving that would lose the command's own.
  if (!aside.held) aside = {c->caption, true};
  if (zgetfn(app, ps_vstscan_gettooltip))
    if (auto *tip = static_cast<t_symbol *>(object_method(app, ps_vstscan_gettooltip))) c->caption = tip;
  patcherview_drawprogress(&x->ob, command, &g, w, h, (double)percent, nullptr);
}

void paintovericon(t_patcherview *x, t_symbol *command, t_atom_long active, t_atom_long, juce::Graphics *g,
                   t_atom_long w, t_atom_long h) {
  if (!g || !command || !active) return;
  const int width = (int)w, height = (int)h;
  if (command == ps_openzelwindowsidebar) return consoleBadge(x, *g, width, height);
  if (command == ps_browser_plugin) return pluginScanProgress(x, command, *g, width, height);
  const char *asked = command == ps_quoxremotebuild ? "getremotetargetpercent"
                      : command == ps_quoxstatus    ? "getstatuspercent"
                                                      : nullptr;
  if (!asked) return;
  const double percent = ownerPercent(x, asked);
  // 0 is a real answer and still draws the bar; only a negative value means none.
  if (percent >= 0) patcherview_drawprogress(&x->ob, command, g, width, height, percent, nullptr);
}

// ---- the patcher's record of the toolbars

void updateUnpinnedLastSave(t_patcherview *x) {
  if (!x->frame || !x->patcher) return;
  object_attr_setlong(x->patcher, ps_toolbars_unpinned_last_save, unpinnedToolbarBits(x->frame));
}

}  // namespace

// asMethod hides a function's signature from the compiler, so each argument list here must be kept
// in step with its function by hand.
void addToolbarMethods(t_class *c) {
  class_addmethod(c, zel::asMethod(refreshtoolbars), "refreshtoolbars", 0);
  class_addmethod(c, zel::asMethod(updatevisibletoolbarcommands), "updatevisibletoolbarcommands", 0);
  class_addmethod(c, zel::asMethod(invalidatetoolbar), "invalidatetoolbar", 0);
  class_addmethod(c, zel::asMethod(setprogress), "setprogress", atomtype_float, 0);
  class_addmethod(c, zel::asMethod(setprogresscolor), "setprogresscolor", atomtype_sym, 0);
  addPrivateMethod(c, paintovericon, "paintovericon");
  class_addmethod(c, zel::asMethod(updateUnpinnedLastSave), "update_jpatcher_toolbars_unpinned_last_save_attr", 0);
}

}  // namespace zel::patcherview

using namespace zel::patcherview;

// The value goes on unscaled, unlike the percent of patcherview_drawprogress, which is divided by
// 100.
void patcherview_setprogress(t_object *view, double value) {
  t_patcherview *x = asView(view);
  PatcherFrameComponent *f = x ? frameOf(x) : nullptr;
  ToolbarProgressComponent *p = f ? f->getBottomToolbar()->getProgressComponent() : nullptr;
  if (p) p->setProgress((float)value);
}

// The track scales with the button except for its fixed height of 4: on a 40 by 40 button it
// starts at (4, 29) and is 32 wide. A percent of 50 is passed as 0.5, and a null colour name as an
// empty string.
void patcherview_drawprogress(t_object *, t_symbol *, juce::Graphics *g, int w, int h, double percent,
                              t_symbol *colourName) {
  if (!g) return;
  const juce::Rectangle<float> track(0.1f * (float)w, 0.725f * (float)h, 0.8f * (float)w, 4.0f);
  ToolbarProgressComponent::paintBar(*g, track, (float)(percent / 100.0),
                                     colourName ? juce::String::fromUTF8(colourName->s_name) : juce::String());
}

namespace {

// The toolbar item of the frame's Search field, else null.
PatcherToolbarItemComponent *searchBarItem(t_object *view) {
  t_patcherview *x = asView(view);
  PatcherFrameComponent *f = x ? frameOf(x) : nullptr;
  return f ? dynamic_cast<PatcherToolbarItemComponent *>(f->getToolbarItemForCommand(ps_sidebarsearchbar)) : nullptr;
}

}  // namespace

// Returns 1 once the text has been sent and 0 when the frame has no such search bar. Null text is
// sent as an empty string.
long patcherview_setsearchbartext(t_object *view, const char *text) {
  PatcherToolbarItemComponent *item = searchBarItem(view);
  t_object *control = item ? item->getControlObject() : nullptr;
  if (!control || object_classname(control) != ps_toolbarsearchbar) return 0;
  object_method(control, ps_setsearchtext, (void *)(text ? text : ""));
  return 1;
}

bool zel::patcherview::patcherview_focussearchbar(t_object *view) {
  PatcherToolbarItemComponent *item = searchBarItem(view);
  auto *bar = item ? dynamic_cast<ToolbarSearchBarComponent *>(item->getControlComponent()) : nullptr;
  if (!bar || !bar->isShowing()) return false;
  // The field takes the focus only when asked, as a click on it does.
  juce::TextEditor &editor = bar->getEditor();
  // This must come before the grab, because JUCE does not give the focus to a component that does
  // not want it. Selecting everything lets typing replace the old text.
  editor.setWantsKeyboardFocus(true);
  editor.grabKeyboardFocus();
  editor.selectAll();
  return true;
}
