// The circle menu of a box: the modify menu built from the menu definition
// "modifymenu", with the choice lists the patcher view gives for its
// commands, shown beside the box; the same result handling serves the
// box's inlet menu. The object lives only while show runs.
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include "zel/zel.h"

class BoxComponent;
class PatcherComponent;
struct t_jpopupmenu;
struct _jmenu;
struct _jcommand;
struct _hashtab;

class PostCircularMenu {
 public:
  // Builds, shows and resolves the modify menu of the box.
  static void show(BoxComponent *box, PatcherComponent *canvas);
  // The strip inside the box's left edge, a tenth of the expanded height
  // free at top and bottom; never for an expanded height below 8.
  static bool isPointOverButton(BoxComponent *box, const juce::MouseEvent &e);
  static void paintLogoCircle(juce::Graphics &g, float position, float size, bool hover, bool pressed);
  // Sends the chosen item's command with its choice (index, text, box,
  // the title array stored for the command).
  static void popupAction(_jmenu *definition, t_object *boxObject, t_jpopupmenu *popup, int result,
                          _hashtab *titles, t_object *view, bool wrapped);
  // The inlet menu: one section per item of the patcher's inlet menu
  // definition ("boxinletmenu" unless the patcher names another), above
  // the box's top-left corner.
  static void showInletMenu(BoxComponent *box, t_object *view, int inlet, int);
  // The menu shown now (the hover hook's user data while it shows).
  t_jpopupmenu *getPopup() const { return popup_; }

 private:
  PostCircularMenu(BoxComponent *box, PatcherComponent *canvas);
  ~PostCircularMenu();
  void makePopup();
  void popup();
  static void itemCallback(void *self, const char *text, int id, bool enabled, bool ticked, bool separator,
                           juce::Component *component);
  void doItemCallback(const char *text, int id, bool enabled, bool ticked, bool separator,
                      juce::Component *component);
  void sendClosingTrack();
  static bool getItemText(int id, const juce::PopupMenu &menu, char **text);
  static bool getSubmenuItemText(int id, const juce::PopupMenu &menu, char **text);
  static void sendPopupResultMesssage(t_object *boxObject, t_object *view, int result, _hashtab *table,
                                      const char *text, _jcommand *command);

  BoxComponent *box_;
  PatcherComponent *canvas_;
  t_object *boxObject_;
  t_object *view_;
  _jmenu *definition_;
  t_jpopupmenu *popup_ = nullptr;
  _jcommand *hoveredCommand_ = nullptr;
  int hoveredId_ = 0;
  _hashtab *titles_ = nullptr;
  struct Restore {
    t_object *view = nullptr;
    t_symbol *key = nullptr;
    t_object *previous = nullptr;
    bool had = false;
  } restore_;
};
