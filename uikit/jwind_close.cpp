// The close protocol: the owner may force, hide instead, forbid or answer
// the save question itself; a dirty document asks "Save changes ...?"; every
// other dirty window that shows the same patcher or one inside it closes
// first, each with its own question. Windows already inside the protocol are
// skipped, so two views of one patcher never close each other without end.
// Every return clears the alert's no-cancel flag.
#include <cstdio>
#include <cstring>
#include <vector>

#include "uikit/ZelTopLevelWindow.h"
#include "uikit/jwind_internal.h"
#include "uikit/platformlinks.h"
#include "uikit/uikit_links_shell_internal.h"
#include "zel/host/symbols.h"

namespace zel::uikit {
namespace {

constexpr size_t kPromptBytes = 1024;
constexpr long kClosed = 0, kRefused = -1;
constexpr int kMaxPatcherDepth = 1024;

t_object *s_targetwind = nullptr;

const char *displayName(t_object *owner) {
  for (const char *attr : {"filename", "name", "title"})
    if (t_symbol *s = ownerText(owner, attr)) return s->s_name;
  return "";
}

// "Save changes to %s before closing?" in the interface language, never
// longer than the buffer, cut on a whole character.
void formatPrompt(char (&prompt)[kPromptBytes], t_object *owner) {
  const char *format = "Save changes to %s before closing?";
  t_symbol *translated = symbol_tr(gensym(format));
  const char *used = translated ? translated->s_name : format;
  const int n = std::snprintf(prompt, sizeof prompt, used, displayName(owner));
  if (n >= (int)sizeof prompt) cutAtCharacter(prompt);
}

long askOwner(t_object *owner, const char *message) {
  return hasMethod(owner, message) ? (long)(intptr_t)object_method(owner, gensym(message)) : 0;
}

bool isDirty(t_object *owner) { return owner && object_attr_getlong(owner, ps_dirty) != 0; }

bool quitting() {
  t_object *app = application();
  return app && object_attr_getlong(app, ps_quitting) != 0;
}

bool refusedByModal(t_jwind *w) {
  if (!w->window || !w->window->isCurrentlyBlockedByAnotherModalComponent()) return false;
  juce::Component *modal = juce::Component::getCurrentlyModalComponent();
  if (!modal) return false;
  if (!links::isModalEditorWindow(modal)) modal->inputAttemptWhenModal();
  return true;
}

enum class Dirty { Refuse, CloseNow, Continue };

// Step 5: the owner's own answer, then the alert.
Dirty askAboutChanges(t_jwind *w) {
  if (w->window) w->window->bringToFrontWithFocus();
  char prompt[kPromptBytes];
  formatPrompt(prompt, w->owner);
  if (hasMethod(w->owner, "okclose")) {
    short answer = 0;
    object_method(w->owner, ps_okclose, prompt, &answer);
    prompt[kPromptBytes - 1] = 0;
    if (answer == 4) return Dirty::Refuse;
    if (answer == 3) return Dirty::CloseNow;
    if (answer == 2) {
      object_attr_setlong(w->owner, ps_dirty, 0);
      return Dirty::CloseNow;
    }
  }
  switch (zel::uikit::links::askToSave(&w->ob, prompt)) {
    case 3:
      return Dirty::Refuse;
    case 2:
      object_attr_setlong(w->owner, ps_dirty, 0);
      return Dirty::Continue;
    case 1:
      return jwind_save(&w->ob) ? Dirty::Refuse : Dirty::Continue;
    default:
      return Dirty::Refuse;
  }
}

// A chain that loops (a patcher inside itself) ends at the depth limit.
bool showsPatcherInside(t_object *q, t_object *p) {
  for (int depth = 0; q && depth < kMaxPatcherDepth; q = jpatcher_get_parentpatcher(q), ++depth)
    if (q == p) return true;
  return false;
}

// Step 6: dirty windows that show P or a patcher inside it close first.
bool closeDependents(t_jwind *w) {
  auto *p = static_cast<t_object *>(object_attr_getobj(w->owner, ps_patcher));
  if (!p) return true;
  for (long i = jwind_getcount(); --i >= 0;) {
    auto *other = reinterpret_cast<t_jwind *>(jwind_getat(i));
    if (!other || other == w || other->closing || !isDirty(other->owner)) continue;
    auto *q = static_cast<t_object *>(object_attr_getobj(other->owner, ps_patcher));
    if (q && showsPatcherInside(q, p) && jwind_close(&other->ob) != kClosed) return false;
  }
  return true;
}

long closeProtocol(t_jwind *w) {
  const long override = askOwner(w->owner, "refcountoverride");
  if (refusedByModal(w)) return kRefused;
  // A retained window hides instead of closing, except an edited one while
  // the application quits: hiding it would lose the edits unasked.
  if (!override && w->refcount > 0 && !(quitting() && isDirty(w->owner))) {
    if (!w->window) return kClosed;
    if (hasMethod(w->owner, "hidewindow"))
      object_method(w->owner, ps_hidewindow);
    else
      w->window->makeInvisible();
    return kClosed;
  }
  if (askOwner(w->owner, "forbidclose")) return kRefused;
  if (isDirty(w->owner)) {
    const Dirty d = askAboutChanges(w);
    if (d == Dirty::Refuse) return kRefused;
    if (d == Dirty::Continue && !closeDependents(w)) return kRefused;
  } else if (w->owner && !closeDependents(w)) {
    return kRefused;
  }
  if (w->owner) object_method(w->owner, ps_close);
  return kClosed;
}

}  // namespace
}  // namespace zel::uikit

using namespace zel::uikit;

extern "C" {

long jwind_close(t_object *x) {
  auto *w = reinterpret_cast<t_jwind *>(x);
  long result = kRefused;
  if (w && !w->closing) {
    // The owner may free the window object while handling "close".
    t_object *watcher = objectdeletionwatcher_new(x);
    w->closing = 1;
    result = closeProtocol(w);
    if (!objectdeletionwatcher_wasobjectdeleted(watcher)) w->closing = 0;
    object_free(watcher);
  }
  zel::uikit::links::clearNoCancel();
  return result;
}

long jwind_closeall(void) {
  for (bool closable : {true, false}) {
    // The window list reorders as focus moves (each question takes it), so
    // the windows are taken first, last first, and each is closed while it
    // still exists.
    std::vector<juce::Component::SafePointer<juce::TopLevelWindow>> windows;
    for (long i = jwind_getcount(); --i >= 0;) windows.emplace_back(juce::TopLevelWindow::getTopLevelWindow((int)i));
    for (auto &window : windows) {
      t_jwind *w = window ? jwindOf(window.getComponent()) : nullptr;
      if (!w || (closable && !object_attr_getlong(&w->ob, ps_hasclose))) continue;
      if (jwind_close(&w->ob) != kClosed) return kRefused;
    }
  }
  return 0;
}

void jwind_checkactive(t_object *w) {
  t_object *app = application();
  if (w && app && object_attr_getobj(app, ps_activewindow) == w) object_attr_setobj(app, ps_activewindow, nullptr);
}

long jwind_anymodalwindowsactive(void) {
  return juce::ModalComponentManager::getInstance()->getNumModalComponents() > 0 ? 1 : 0;
}

t_object *jmenu_gettargetwind(void) { return s_targetwind; }
void jmenu_settargetwind(t_object *w) { s_targetwind = w; }
void jmenu_cleartargetwind(t_object *w) {
  if (w && s_targetwind == w) s_targetwind = nullptr;
}

}  // extern "C"
