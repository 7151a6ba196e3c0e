// The low-level menus (`jm_*`) and the one menu-bar model of the program.
// A low-level menu is a list of items with text, flags, a command id and an
// optional submenu; the model holds the top-level menus and the application
// menu, converts a menu into a juce::PopupMenu whenever it opens and turns
// a choice back into a command id. Linux has no global menu bar: installing
// a model gives every top-level window that wants a menu its own bar over
// it, with the application menu first, titled "Zel". Main thread only.
#pragma once

#include <functional>
#include <map>

#include <juce_gui_basics/juce_gui_basics.h>

#include "uikit/jmenu_internal.h"

class ZelMenuModel : public juce::MenuBarModel,
                     public juce::ApplicationCommandTarget,
                     public juce::FocusChangeListener,
                     public juce::DeletedAtShutdown {
 public:
  /** At most this many top-level menus; a further one is refused. */
  static constexpr int kMaxMenus = 100;

  ZelMenuModel();
  ~ZelMenuModel() override;

  //==============================================================================
  void handleAsyncUpdate() override;
  juce::StringArray getMenuBarNames() override;
  juce::PopupMenu getMenuForIndex(int topLevelMenuIndex, const juce::String &menuName) override;
  void menuItemSelected(int menuItemID, int topLevelMenuIndex) override;
  void menuBarActivated(bool) override {}
  void menuItemHighlighted(int itemId) override;
  void menuClosed() override;
  void menuItemChosenAsynchronously(bool pending) override;

  //==============================================================================
  juce::ApplicationCommandTarget *getNextCommandTarget() override { return nullptr; }
  void getAllCommands(juce::Array<juce::CommandID> &commands) override;
  void getCommandInfo(juce::CommandID id, juce::ApplicationCommandInfo &info) override;
  /** Runs a shortcut's command when its item is enabled (Linux has no main
      menu to take shortcuts); menu choices arrive through menuItemSelected. */
  bool perform(const InvocationInfo &info) override;

  void globalFocusChanged(juce::Component *) override {}

  //==============================================================================
  /** Appends a top-level menu, or makes a menu titled "<apple>" the
      application menu. False when the menu array is full. */
  bool insertMenu(t_jm *menu);
  // Takes a menu being freed off the bar.
  void removeMenu(t_jm *menu);
  /** Registers a key press for a command id; the first one for an id stays. */
  void defineKeyPress(int id, long kind, long key, long modifiers, long function);
  bool hasKeyPress(int id) const { return keyPresses_.find(id) != keyPresses_.end(); }
  juce::KeyPress getKeyPress(int id) const;

  juce::ApplicationCommandManager &getCommandManager() { return commandManager_; }
  t_jm *getApplicationMenu() const { return applicationMenu; }
  int getNumMenus() const { return numMenus_; }
  t_jm *getMenu(int index) const { return index >= 0 && index < numMenus_ ? menus[index] : nullptr; }
  /** The item being added as a command item while converting, or null. */
  t_jm *converting = nullptr;

 private:
  void addItemsWithCommands(t_jm *menu, int depth);
  t_jm *menuAtBarIndex(int index) const;

  juce::Array<int> commandIds_;
  t_jm *menus[kMaxMenus] = {};
  int numMenus_ = 0;
  t_jm *applicationMenu = nullptr;
  std::map<int, juce::KeyPress> keyPresses_;
  juce::ApplicationCommandManager commandManager_;

  JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(ZelMenuModel)
};

// The low-level menu functions that the native menu layer forwards to.
void jm_initclass();
t_jm *jm_new(void *ignored, const char *title);
void jm_delete(t_jm *menu);
void jm_appenditem(t_jm *menu, const char *text);
void jm_appendseparator(t_jm *menu);
long jm_itemcount(t_jm *menu);
void jm_deleteitem(t_jm *menu, long index);
void jm_deleteallitems(t_jm *menu);
void jm_setitem(t_jm *menu, long index, long enable);
void jm_checkitem(t_jm *menu, long index, long check);
void jm_setheader(t_jm *menu, long index, long header);
void jm_settext(t_jm *menu, long index, const char *text);
void jm_setcmdid(t_jm *menu, long index, long id);
// Copies at most size bytes (NUL included); an empty text for no item.
void jm_gettext(t_jm *menu, long index, char *buffer, size_t size);
void jm_gettitle(t_jm *menu, char *buffer, size_t size);
long jm_getid(t_jm *item);
long jm_getcheck(t_jm *menu, long index, short *out);
t_jm *jm_getitem(t_jm *menu, long index);
void jm_assignsubmenu(t_jm *menu, long index, t_jm *submenu);
void jm_setreference(t_jm *menu, _jmenu *reference);
_jmenu *jm_getreference(t_jm *menu);
long jm_gethelp();
void jm_insertmenu(t_jm *menu, long position);
ZelMenuModel *jm_getbar();
ZelMenuModel *jm_current();
void jm_setbar(ZelMenuModel *model);
void jm_destroybar(ZelMenuModel *model);
void jm_shutdown();
void jm_update();
void jm_setshortcut(void *ignored, long id, long kind, long key, long modifiers, long function);
juce::PopupMenu jm_jucemenu(t_jm *menu, ZelMenuModel *model, bool popup);
long jm_popup(t_jm *menu, t_object *window, long top, long left, long ignored);
// Tests choose in popups through this instead of the modal popup: given
// the converted menu, it answers the chosen id (0 for none).
using JmPopupHandler = std::function<int(const juce::PopupMenu &)>;
void jm_setpopuphandler(JmPopupHandler handler);
// True while a top-level menu is being refreshed.
bool jm_updating();
// The ids plain items without an id get, kept below the command ids.
constexpr long kFirstBogusId = 3000, kLastBogusId = 4095;
