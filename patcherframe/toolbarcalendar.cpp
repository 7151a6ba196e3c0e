// The class "toolbarcalendar": the calendar control; "clicked" toggles the
// calendar pop-up of the item's patcher view.
#include "patcherframe/ToolbarCalendarComponent.h"
#include "patcherframe/toolbarcontrol.h"
#include "zel/class.h"
#include "zel/host/calendar_links.h"
#include "zel/host/method.h"

using namespace zel::patcherframe::controls;

namespace {

// Creates the calendar component and answers "clicked" by passing the current patcher view to the
// calendar window. It watches no other object and keeps nothing beyond the shared control fields,
// so it has no notify method and registers no free method of its own.
t_class *g_class = nullptr;

void *toolbarcalendar_new(void *item, void *definition) { return toolbarcontrol_alloc(g_class, item, definition); }

void toolbarcalendar_createcomponent(t_toolbarcontrol *x, juce::Component **out) {
  toolbarcontrol_handover(x, new ToolbarCalendarComponent(x->item, &x->ob, x->definition), out);
}

// Looks the view up at each click instead of storing it, so there is no pointer to drop when a
// view closes. The calendar window's result is returned to the sender.
t_atom_long toolbarcalendar_clicked(t_toolbarcontrol *x) {
  return zel::patcherframe::calendar::calendarwindow_show(toolbarcontrol_currentview(x->item));
}

}  // namespace

void toolbarcalendar_initclass(void) {
  if (g_class) return;
  t_class *c = toolbarcontrol_class_new("toolbarcalendar", sizeof(t_toolbarcontrol), zel::asMethod(toolbarcalendar_new),
                                        nullptr);
  class_addmethod(c, zel::asMethod(toolbarcalendar_createcomponent), "createcomponent", atomtype_cant, 0);
  class_addmethod(c, zel::asMethod(toolbarcalendar_clicked), "clicked", atomtype_cant, 0);
  toolbarcontrol_register(c);
  g_class = c;
}
