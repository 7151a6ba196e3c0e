// jdialog_boxeditorwindow: the toolkit declares it with the other dialogs,
// but the modal editor and the canvas's box views lie above the toolkit,
// so the shell defines it. Return accepts the text.
#include "uikit/ModalEditorWindow.h"
#include "patcherview/PatcherComponent.h"
#include "uikit/jdialog.h"
#include "zel/host/symbols.h"
#include "zel/jbox.h"
#include "zel/jdialog.h"
#include "zel/jpatcher.h"
#include "zel/object_method.h"

namespace {

// The box's view on the canvas of the given patcher view (else its
// patcher's first view), or null.
juce::Component *boxViewOf(t_object *box, t_object *view) {
  if (!box) return nullptr;
  if (!view) {
    t_object *patcher = jbox_get_patcher(box);
    view = patcher ? jpatcher_get_firstview(patcher) : nullptr;
  }
  if (!view || !zgetfn(view, ps_patchercomponent)) return nullptr;
  PatcherComponent *canvas = nullptr;
  object_method(view, ps_patchercomponent, &canvas);
  return canvas ? canvas->boxComponentFromBox(box) : nullptr;
}

}  // namespace

extern "C" long jdialog_boxeditorwindow(t_object *box, t_object *view, const char *title, const char *text, long,
                                        char **outtext) {
  if (jdialog_getsuppress()) return -1;
  JUCE_ASSERT_MESSAGE_THREAD
  juce::Component *owner = boxViewOf(box, view);
  if (!owner) return -1;
  ModalEditorWindow window(owner, juce::String::fromUTF8(text ? text : ""), juce::String::fromUTF8(title ? title : ""),
                           true);
  window.setVisible(true);
  const int result = window.runModalLoop();
  if (result && outtext) {
    juce::String edited;
    window.getEditorText(edited);
    *outtext = zel::uikit::dialogs::newTextBlock(edited);
  }
  return result ? 0 : -1;
}
