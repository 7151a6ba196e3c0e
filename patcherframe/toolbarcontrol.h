// What every toolbar control class shares: the start of its object, the
// class made for the "nobox" name space with a constructor of (item
// component, control definition), attaching to the objects it watches,
// and the init functions the editor's start-up calls. Message thread only.
#pragma once

#include "patcherframe/ToolbarControlComponent.h"
#include "zel/class.h"
#include "zel/zel_types.h"

namespace zel::patcherframe::controls {

/** A control class of the object size with a constructor of two untyped
    pointers and a free method; "createcomponent" (and "notify") are added
    by the caller. Registered in "nobox" by toolbarcontrol_register. */
t_class *toolbarcontrol_class_new(const char *name, long size, method newfn, method freefn);
void toolbarcontrol_register(t_class *c);
/** Allocates the object and stores the item and the definition. */
t_object *toolbarcontrol_alloc(t_class *c, void *item, void *definition);
/** Attaches x to target, registering the target in "nobox" when it has no
    name yet; false when nothing was attached. */
bool toolbarcontrol_attach(t_object *x, t_object *target);
void toolbarcontrol_detach(t_object *x, t_object *target);
/** The name of the attribute an "attr_modified" notification is about. */
t_symbol *toolbarcontrol_attrname(void *data);
/** The application object "zel", when there is one. */
t_object *toolbarcontrol_application();
/** The owner of the frame's own patcher view ("owner"). */
t_object *toolbarcontrol_frameowner(PatcherToolbarItemComponent *item);
/** Hands the new component to the item through out and keeps it. */
void toolbarcontrol_handover(t_toolbarcontrol *x, juce::Component *c, juce::Component **out);

}  // namespace zel::patcherframe::controls

void toolbartitle_initclass(void);
void toolbarsearchbar_initclass(void);
void toolbartransport_initclass(void);
void toolbaraudiopower_initclass(void);
void toolbarcalendar_initclass(void);
void toolbarquoxstatus_initclass(void);
void toolbarmeterslider_initclass(void);
// Registers "viewzoommenu" and "quoxtargetmenu".
void viewzoommenu_initclass(void);
void quoxtargetmenu_initclass(void);
