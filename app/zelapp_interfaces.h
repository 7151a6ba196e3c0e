// The application's side of the fifteen service tables, one file per table
// (zelapp_<table>.h/.cpp) overriding only what the application does, and
// their registration: register_zelcore_interface hands the kernel every
// table before anything else starts.
#pragma once

#include "app/zelapp_dialog.h"
#include "app/zelapp_input_state.h"
#include "app/zelapp_jboxview.h"
#include "app/zelapp_jed.h"
#include "app/zelapp_jfont.h"
#include "app/zelapp_jpatcher.h"
#include "app/zelapp_jpatchercontroller.h"
#include "app/zelapp_preferences.h"
#include "app/zelapp_project.h"
#include "app/zelapp_textfield.h"
#include "app/zelapp_wind.h"
#include "app/zelapp_zelcore.h"
#include "app/zelapp_zeldb.h"
#include "app/zelapp_zelpatcher.h"
#include "kernel/core/interface_defaults.h"
#include "zel/service_tables.h"
#include "zel/zel_api.h"

namespace zelapp {

// The instances the kernel is handed; they live for the whole process.
// Collective files are not built: their table is the kernel's least form
// (zel::default_xpcoll), handed over as it is.
extern zelapp_zelcore_interface zelcore;
extern zelapp_zelpatcher_interface zelpatcher;
extern zelapp_dialog dialog;
extern zelapp_input_state input_state;
extern zelapp_jboxview jboxview;
extern zelapp_jed jed;
extern zelapp_jfont jfont;
extern zelapp_jpatcher jpatcher;
extern zelapp_jpatchercontroller jpatchercontroller;
extern zelapp_prefs prefs;
extern zelapp_project project;
extern zelapp_textfield textfield;
extern zelapp_wind wind;
extern zelapp_zeldb zeldb;

// The kernel's fifteen setters, in the order registration calls them.
struct Setters {
  void (*zelcore)(zelcore_interface *);
  void (*zelpatcher)(zelpatcher_interface *);
  void (*dialog)(interface_dialog *);
  void (*input_state)(input_state_interface *);
  void (*jboxview)(interface_jboxview *);
  void (*jed)(interface_jed *);
  void (*jfont)(interface_jfont *);
  void (*jpatcher)(interface_jpatcher *);
  void (*jpatchercontroller)(interface_jpatchercontroller *);
  void (*zeldb)(interface_zeldb *);
  void (*preferences)(interface_preferences *);
  void (*project)(interface_project *);
  void (*textfield)(interface_textfield *);
  void (*wind)(interface_wind *);
  void (*xpcoll)(interface_xpcoll *);
};

// Hands every instance to its setter, in the order of the fields.
void registerInterfaces(const Setters &set);

}  // namespace zelapp

