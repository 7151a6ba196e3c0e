// The plug-in's editor in a window of its own (PluginWindow) and the generic
// editor in a scrolling view for embedding ("jpluginwrapper_editorview").
#include "platform/jpluginwrapper_internal.h"
#include "zel/host/method.h"
#include "zel/host/symbols.h"

namespace zel::platform::pluginhost {

// Shows a plug-in's editor either in a desktop window, tracked through the wrapper's window and
// editor fields, or inside a scrolling view object that a caller embeds. jpluginwrapper_openeditor
// builds the window and jpluginwrapper_closeeditor tears it down from code, while the title bar's
// close button sends the wrapper notifyclose and the window then deletes itself. Both routes null
// the two fields before the window goes, so a later open builds a new one. The view class must be
// registered before jpluginwrapper_geteditor can make a view.
class PluginWindow : public juce::DocumentWindow {
 public:
  PluginWindow(t_object *wrapper, const juce::String &title)
      : juce::DocumentWindow(title, juce::Colour(0xFFADD8E6u),
                             juce::DocumentWindow::closeButton | juce::DocumentWindow::minimiseButton, true),
        wrapper(wrapper) {}

  void activeWindowStatusChanged() override {
    juce::DocumentWindow::activeWindowStatusChanged();
    // Losing activation leaves the application's record as it is, and closing stops a window being
    // torn down from registering its wrapper again.
    if (!isActiveWindow() || closing) return;
    if (t_object *app = ps_zel->s_thing) {
      object_attr_setobj(app, ps_activewindow, wrapper);
      object_attr_setobj(app, ps_activenonfloatingwindow, wrapper);
    }
  }

  void closeButtonPressed() override {
    // Sent while the window still exists, so the wrapper drops its pointers before they dangle.
    object_method(wrapper, gensym("notifyclose"));
    delete this;
  }

  t_object *wrapper;
  char closing = 0;
};

namespace {

struct t_editorview {
  t_object ob;
  juce::Viewport *viewport;
  char enablehscroll;
  char enablevscroll;
};

t_class *s_viewClass = nullptr;

void applyScrollBars(t_editorview *v) {
  // JUCE takes the vertical bar first.
  if (v->viewport) v->viewport->setScrollBarsShown(v->enablevscroll != 0, v->enablehscroll != 0, false, false);
}

void *editorview_new(juce::Component *editor) {
  auto *v = static_cast<t_editorview *>(object_alloc(s_viewClass));
  if (!v) return nullptr;
  v->viewport = new juce::Viewport(juce::String());
  // Passing true gives the viewport ownership of the editor, so deleting the viewport in
  // editorview_free deletes the editor too.
  v->viewport->setViewedComponent(editor, true);
  applyScrollBars(v);
  return v;
}

void editorview_free(t_editorview *v) {
  if (!v->viewport) return;
  if (auto *parent = v->viewport->getParentComponent()) parent->removeChildComponent(v->viewport);
  delete v->viewport;
  v->viewport = nullptr;
}

template <bool horizontal>
t_zel_err editorview_setscroll(t_editorview *v, t_object *, long ac, t_atom *av) {
  // An empty call keeps the old setting and still succeeds; otherwise a value such as 5 is stored
  // as 1.
  if (ac < 1 || !av) return KERR_NONE;
  (horizontal ? v->enablehscroll : v->enablevscroll) = atom_getlong(av) != 0 ? 1 : 0;
  applyScrollBars(v);
  return KERR_NONE;
}

void editorview_patchercomponent(t_editorview *v, juce::Component **out) {
  if (v && out && v->viewport) *out = v->viewport;
}

void editorview_updateoffset(t_editorview *v, double x, double y) {
  if (v->viewport) v->viewport->setViewPosition((int)x, (int)y);
}

}  // namespace

void jpluginwrapper_editorview_initclass() {
  if (s_viewClass || class_findbyname(ps_nobox, gensym("jpluginwrapper_editorview"))) return;
  t_class *c = class_new("jpluginwrapper_editorview", zel::asMethod(editorview_new), zel::asMethod(editorview_free),
                         sizeof(t_editorview), nullptr, atomtype_cant, 0);
  class_addmethod(c, zel::asMethod(editorview_patchercomponent), "patchercomponent", atomtype_cant, 0);
  class_addmethod(c, zel::asMethod(editorview_updateoffset), "updateoffset", atomtype_cant, 0);
  class_addattr(c, attr_offset_new("enablehscroll", ps_char, 0, nullptr, zel::asMethod(editorview_setscroll<true>),
                                   offsetof(t_editorview, enablehscroll)));
  class_addattr(c, attr_offset_new("enablevscroll", ps_char, 0, nullptr, zel::asMethod(editorview_setscroll<false>),
                                   offsetof(t_editorview, enablevscroll)));
  class_register(ps_nobox, c);
  s_viewClass = c;
}

t_atom_long jpluginwrapper_openeditor(t_jpluginwrapper *x, long, long left, long top) {
  if (!x->instance) return 0;
  if (x->window) {
    x->window->toFront(true);
    // Zero for both means no position was asked for, so 0, 50 moves the window but 0, 0 leaves it
    // in place.
    if (left || top) x->window->setTopLeftPosition((int)left, (int)top);
    return 0;
  }
  juce::Component *editor = x->instance->createEditorIfNeeded();
  if (!editor) editor = new juce::GenericAudioProcessorEditor(*x->instance);
  editor->setBroughtToFrontOnMouseClick(false);
  auto *w = new PluginWindow(&x->ob, x->instance->getName());
  w->setUsingNativeTitleBar(true);
  w->setSize(400, 300);
  // The window now owns the editor, so x->editor is only a borrowed pointer; false keeps the
  // window's size instead of fitting it to the editor.
  w->setContentOwned(editor, false);
  w->setTopLeftPosition(100, 100);
  w->setVisible(true);
  w->setBroughtToFrontOnMouseClick(true);
  x->window = w;
  x->editor = editor;
  if (left || top) {
    w->toFront(true);
    w->setTopLeftPosition((int)left, (int)top);
  }
  return 0;
}

t_object *jpluginwrapper_geteditor(t_jpluginwrapper *x) {
  if (!x->instance) return nullptr;
  auto *editor = new juce::GenericAudioProcessorEditor(*x->instance);
  auto *view = static_cast<t_object *>(object_new(ps_nobox, gensym("jpluginwrapper_editorview"), editor));
  // Without a view nothing has taken ownership of the editor, so it is freed here.
  if (!view) delete editor;
  return view;
}

void jpluginwrapper_closeeditor(t_jpluginwrapper *x) {
  if (!x->window) return;
  if (t_object *app = ps_zel->s_thing)
    if (object_attr_getobj(app, ps_activewindow) == &x->ob) object_attr_setobj(app, ps_activewindow, nullptr);
  PluginWindow *w = x->window;
  // The fields are cleared and closing is set before hiding, because hiding can trigger an
  // activation change while the window is going away.
  x->window = nullptr;
  x->editor = nullptr;
  w->closing = 1;
  w->setVisible(false);
  delete w;
}

void jpluginwrapper_notifyclose(t_jpluginwrapper *x) {
  // Listeners hear of the closing while the window and editor fields are still set.
  object_notify(x, gensym("windowclosing"), nullptr);
  x->window = nullptr;
  x->editor = nullptr;
}

t_zel_err jpluginwrapper_windowrect_get(t_jpluginwrapper *x, t_object *, long *ac, t_atom **av) {
  char made = 0;
  if (atom_alloc_array(4, ac, av, &made) != 0) return KERR_OUTOFMEM;
  double r[4] = {0, 0, 500, 200};
  if (x->window) {
    const auto b = x->window->getBounds();
    r[0] = b.getX();
    r[1] = b.getY();
    // A window at most 1 by 1 keeps the default size but reports its real position: bounds 30, 40,
    // 1, 1 give 30, 40, 500, 200.
    if (b.getWidth() > 1 || b.getHeight() > 1) {
      r[2] = b.getWidth();
      r[3] = b.getHeight();
    }
  }
  for (int i = 0; i < 4; ++i) atom_setfloat(*av + i, r[i]);
  *ac = 4;
  return KERR_NONE;
}

}  // namespace zel::platform::pluginhost
