// jdialog_boxeditorwindow: the box's text in the modal editor, placed beside
// the box's view. Return accepts the text; a box shown in no view gets no
// editor.
#include "uikit/ModalEditorWindow.h"
#include "uikit/ObjectComponent.h"
#include "uikit/jdialog.h"
#include "zel/jdialog.h"

extern "C" long jdialog_boxeditorwindow(t_object *box, t_object *view, const char *title, const char *text, long,
                                        char **outtext) {
  if (jdialog_getsuppress()) return -1;
  JUCE_ASSERT_MESSAGE_THREAD
  juce::Component *owner = zel::uikit::boxComponentOf(box, view);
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
