// The window object's record and what its files share: the method cast,
// the symbols it compares by pointer, owner attribute readers and the
// bodies that more than one jwind_* file calls. Main thread only.
#pragma once

#include <cstdint>

#include "zel/host/method.h"
#include "zel/host/symbols.h"
#include "zel/zel.h"
#include "zel/jwind.h"

class ZelTopLevelWindow;
namespace juce {
class Component;
}

namespace zel::uikit {

using zel::asMethod;

constexpr int kPendingFlags = 20;

}  // namespace zel::uikit

struct t_jwind {
  t_object ob;
  void *extension;
  ZelTopLevelWindow *window;
  t_object *owner;
  t_object *commandtarget;
  t_atom_long refcount;
  t_symbol *pendingflags[zel::uikit::kPendingFlags];
  t_atom_long pendingflagcount;
  t_atom pendingrect[4];
  char pendingrectkind;  // 0 none, 1 "size", 2 "windowrect"
  char userwantsmenu;
  char active;
  t_qelem *repaintqelem;
  int32_t contentlimits[4];
  char savedfloating, savedfixedsize, savedplainborder;
  // Set while this window runs its close protocol, so that two dirty views
  // of one patcher do not close each other without end.
  char closing;
};

namespace zel::uikit {

inline t_symbol *emptySym() { return ps_; }

// The window object of a JUCE component when it is a ZelTopLevelWindow.
t_jwind *jwindOf(juce::Component *c);
// Whether the object has the method (not the kernel's always-false one).
bool hasMethod(t_object *x, const char *name);
// The owner's symbol attribute; null when missing or empty.
t_symbol *ownerText(t_object *owner, const char *name);
// The owner's four doubles; false when it has fewer.
bool ownerRect(t_object *owner, const char *name, double r[4]);
// The application object "zel", or null.
t_object *application();
// Drops a last character that a byte limit cut in two.
void cutAtCharacter(char *text);
// Applies a window attribute value through the object's own setter.
void setLong(t_jwind *w, const char *attr, t_atom_long v);

// Legacy window verbs and the close protocol's save.
void jwind_jw_process(t_jwind *w, t_symbol *flag);
void jwind_jw_doconstrain(t_jwind *w, t_symbol *s, long argc, t_atom *argv, bool content);

// Registration of the parts of the class in their own files.
void jwind_addattributes(t_class *c);
void jwind_addsavemethods(t_class *c);
void jwind_addwindowmethods(t_class *c);
void jwind_addordermethods(t_class *c);
void workspace_initclass();

// Full screen lifts floating, plain border and fixed size and puts them back.
void jwind_prepareforfullscreen(t_jwind *w);
void jwind_restorepostfullscreen(t_jwind *w);

}  // namespace zel::uikit
