// The menu-bar model and the conversion of low-level menus into JUCE popup
// menus. There is at most one current model; menu calls make it on demand.
// Linux: installing a model puts a MenuBarComponent over it on every
// top-level window that wants a menu, and the command manager's key
// mappings on each such window, so shortcuts run their commands.
#include "uikit/ZelMenuModel.h"

#include <algorithm>

#include "uikit/ZelTopLevelWindow.h"
#include "uikit/popupshower.h"
#include "zel/host/jclue.h"
#include "zel/host/symbols.h"

namespace {


ZelMenuModel *s_jm_current = nullptr;
// Up while getMenuForIndex has the application refresh a menu. jm_update returns early then, so
// item changes made by that refresh don't start another round of updates.
bool s_jm_updating = false;
long s_jm_bogusid = kFirstBogusId;
// Bounds both recursions over submenus, the conversion and the collecting of command ids, so a
// menu that ends up inside itself can't recurse without end.
constexpr int kMaxDepth = 32;
const char *kApplicationTitle = "Zel";
JmPopupHandler s_popupHandler;
JmPopupHandler s_popupShower;

// Ids run from 3000 to 4095 and then start at 3000 again. A plain item needs a nonzero id because
// 0 stands for no choice.
long nextBogusId() {
  const long id = s_jm_bogusid;
  s_jm_bogusid = id >= kLastBogusId ? kFirstBogusId : id + 1;
  return id;
}

t_object *frontWindow() {
  if (t_object *w = jwind_getactive()) return w;
  return jwind_gettopwindow();
}

// Each top-level window of this system, for putting bars on and off.
template <typename F>
void forEachWindow(F f) {
  for (int i = juce::TopLevelWindow::getNumTopLevelWindows(); --i >= 0;)
    if (auto *w = dynamic_cast<ZelTopLevelWindow *>(juce::TopLevelWindow::getTopLevelWindow(i))) f(*w);
}

// The shared model and keys are set before any window is refreshed, because applyMenuBar reads
// both. The key mappings belong to the model's command manager, so the two are set and cleared
// together.
void showOnWindows(ZelMenuModel *model) {
  ZelTopLevelWindow::setApplicationMenuBarModel(model);
  ZelTopLevelWindow::setApplicationMenuKeys(model ? model->getCommandManager().getKeyMappings() : nullptr);
  forEachWindow([](ZelTopLevelWindow &w) { w.refreshMenuBar(); });
}

// Does nothing unless this model is the one on the windows: deleting a model that jm_getbar made
// but jm_setbar never installed must not strip another model's bars.
void takeOffWindows(ZelMenuModel *model) {
  if (ZelTopLevelWindow::getApplicationMenuBarModel() != model) return;
  showOnWindows(nullptr);
}

void convertItems(t_jm *menu, ZelMenuModel *model, bool popup, juce::PopupMenu &out, int depth);

// The first matching case wins: a submenu outranks the separator and header flags, and those
// outrank a command id.
void addItem(t_jm *item, ZelMenuModel *model, bool popup, juce::PopupMenu &out, int depth) {
  const juce::String text = juce::String::fromUTF8(item->text ? item->text->s_name : "");
  if (item->submenu) {
    juce::PopupMenu sub;
    if (depth < kMaxDepth) convertItems(item->submenu, model, popup, sub, depth + 1);
    out.addSubMenu(text, sub, item->enabled != 0, nullptr, item->checked != 0, 0);
  } else if (item->separator) {
    out.addSeparator();
  } else if (item->header) {
    out.addSectionHeader(text);
  } else if (model && !popup && item->cmdid && model->hasKeyPress((int)item->cmdid)) {
    // JUCE calls getCommandInfo from inside addCommandItem, and that reads the enabled and checked
    // state from this pointer. It must be null again afterwards, or later queries would report
    // this item's state for other commands.
    model->converting = item;
    out.addCommandItem(&model->getCommandManager(), (juce::CommandID)item->cmdid, text);
    model->converting = nullptr;
  } else {
    const long id = item->cmdid ? (long)item->cmdid : nextBogusId();
    out.addItem((int)id, text, item->enabled != 0, item->checked != 0);
  }
}

void convertItems(t_jm *menu, ZelMenuModel *model, bool popup, juce::PopupMenu &out, int depth) {
  if (!menu || !menu->items) return;
  for (t_jm *item : *menu->items) addItem(item, model, popup, out, depth);
}

}  // namespace

//==============================================================================
ZelMenuModel::ZelMenuModel() {
  commandManager_.setFirstCommandTarget(this);
  setApplicationCommandManagerToWatch(&commandManager_);
}

// The bars go first, as the windows hold pointers to this model and to the key mappings inside
// commandManager_, which is destroyed after this body.
ZelMenuModel::~ZelMenuModel() {
  takeOffWindows(this);
  setApplicationCommandManagerToWatch(nullptr);
  commandManager_.setFirstCommandTarget(nullptr);
  keyPresses_.clear();
  if (s_jm_current == this) s_jm_current = nullptr;
}

void ZelMenuModel::handleAsyncUpdate() {
  eventcontext_begin(2, 257, 0, nullptr);
  juce::MenuBarModel::handleAsyncUpdate();
  eventcontext_end();
}

// The application menu comes first, titled "Zel", as Linux has no main
// menu to hold it.
juce::StringArray ZelMenuModel::getMenuBarNames() {
  juce::StringArray names;
  if (applicationMenu) names.add(kApplicationTitle);
  for (int i = 0; i < numMenus_; ++i) names.add(juce::String::fromUTF8(menus[i]->text->s_name));
  return names;
}

// Must match the order of getMenuBarNames. With an application menu, bar index 0 is that menu and
// index 1 is menus[0]; without one, index 0 is menus[0]. An index out of range gives null.
t_jm *ZelMenuModel::menuAtBarIndex(int index) const {
  if (applicationMenu) {
    if (index == 0) return applicationMenu;
    --index;
  }
  return getMenu(index);
}

juce::PopupMenu ZelMenuModel::getMenuForIndex(int index, const juce::String &) {
  t_jm *menu = menuAtBarIndex(index);
  if (!menu) return {};
  // The old value is put back instead of false, so a nested call leaves the flag up for the outer
  // one.
  const bool was = s_jm_updating;
  s_jm_updating = true;
  if (t_object *app = ps_zel->s_thing) object_method(app, ps_updatemenu, nullptr, menu);
  s_jm_updating = was;
  return jm_jucemenu(menu, this, false);
}

void ZelMenuModel::menuItemSelected(int id, int) {
  if (id == 0) return;
  jmenu_process(id, frontWindow());
  jm_update();
}

bool ZelMenuModel::perform(const InvocationInfo &info) {
  if (info.invocationMethod != InvocationInfo::fromKeyPress) return true;
  t_object *window = frontWindow();
  if (_jmenuitem *item = zel::uikit::menus::jmenuitem_fromid(info.commandID)) {
    if (item->menu && item->menu->native) {
      // A shortcut can arrive without its menu having been opened, so the item's state is
      // refreshed before it is tested. A disabled item returns true: the key counts as handled and
      // runs nothing.
      zel::uikit::menus::jmenu_updatecommand(item, window ? jwind_getassoc(window) : nullptr);
      t_jm *shown = jm_getitem(item->menu->native, item->index);
      if (shown && !shown->enabled) return true;
    }
  }
  menuItemSelected(info.commandID, 0);
  return true;
}

void ZelMenuModel::menuItemHighlighted(int id) { zel::uikit::menus::jmenu_showcmdclue(id); }
void ZelMenuModel::menuClosed() { zel::uikit::links::jclue_clear(); }
void ZelMenuModel::menuItemChosenAsynchronously(bool pending) {
  zel::uikit::menus::jmenu_inhibitupdates(pending ? 1 : 0);
}

//==============================================================================
void ZelMenuModel::getAllCommands(juce::Array<juce::CommandID> &commands) {
  for (int id : commandIds_) commands.add(id);
}

// Serves registration, which takes the default key press into the key mappings, and
// addCommandItem, which takes the state of the item in converting. Without such an item the
// command reports active and unticked, and perform does the enabled test for shortcuts.
void ZelMenuModel::getCommandInfo(juce::CommandID id, juce::ApplicationCommandInfo &info) {
  info.setInfo("a command", "useful", "action", 0);
  auto found = keyPresses_.find((int)id);
  if (found != keyPresses_.end()) info.addDefaultKeypress(found->second.getKeyCode(), found->second.getModifiers());
  info.commandID = id;
  info.setActive(converting ? converting->enabled != 0 : true);
  info.setTicked(converting ? converting->checked != 0 : false);
}

bool ZelMenuModel::insertMenu(t_jm *menu) {
  if (!menu) return false;
  if (menu->text == ps_bracket_apple) {
    applicationMenu = menu;
  } else {
    // The interface read again inserts its menus again: each shows once.
    if (std::find(menus, menus + numMenus_, menu) != menus + numMenus_) return true;
    if (numMenus_ >= kMaxMenus) {
      object_error(nullptr, "jm_insertmenu: no room for menu %s", menu->text->s_name);
      return false;
    }
    menus[numMenus_++] = menu;
  }
  addItemsWithCommands(menu, 0);
  return true;
}

void ZelMenuModel::removeMenu(t_jm *menu) {
  if (!menu) return;
  if (applicationMenu == menu) applicationMenu = nullptr;
  // Closes the gap and keeps the order: removing b from a, b, c leaves a, c and a null, with a
  // count of 2.
  t_jm **end = std::remove(menus, menus + numMenus_, menu);
  if (end == menus + numMenus_) return;
  std::fill(end, menus + numMenus_, nullptr);
  numMenus_ = (int)(end - menus);
  menuItemsChanged();
}

void ZelMenuModel::addItemsWithCommands(t_jm *menu, int depth) {
  if (!menu || !menu->items || depth > kMaxDepth) return;
  for (t_jm *item : *menu->items) {
    if (item->cmdid == 0)
      addItemsWithCommands(item->submenu, depth + 1);
    else
      commandIds_.addIfNotAlreadyThere((int)item->cmdid);
  }
}

// Bits 1, 2 and 4 of modifiers mean Shift, Alt and Ctrl; kind 1 adds the command modifier, which
// is Ctrl on Linux. Kind 1 with key 'S' and modifiers 1 becomes 's' with Ctrl and Shift. Kind 2
// takes a function number counted from 1, so 5 gives F1Key + 4, which is F5.
void ZelMenuModel::defineKeyPress(int id, long kind, long key, long modifiers, long function) {
  if (hasKeyPress(id)) return;
  if (key >= 'A' && key <= 'Z') key = key - 'A' + 'a';
  int mods = 0;
  if (modifiers & 1) mods |= juce::ModifierKeys::shiftModifier;
  if (modifiers & 4) mods |= juce::ModifierKeys::ctrlModifier;
  if (modifiers & 2) mods |= juce::ModifierKeys::altModifier;
  // The "del" shortcut's key 9 is the Delete key on its own: as a character
  // with the command modifier it would be Ctrl+Tab here.
  const bool deleteKey = kind == 1 && key == 9;
  if (kind == 1 && !deleteKey) mods |= juce::ModifierKeys::commandModifier;
  const int code = kind == 2 ? juce::KeyPress::F1Key + (int)function - 1 : deleteKey ? juce::KeyPress::deleteKey : (int)key;
  keyPresses_[id] = juce::KeyPress(code, juce::ModifierKeys(mods), (juce::juce_wchar)code);
}

juce::KeyPress ZelMenuModel::getKeyPress(int id) const {
  auto found = keyPresses_.find(id);
  return found == keyPresses_.end() ? juce::KeyPress() : found->second;
}

//==============================================================================
ZelMenuModel *jm_current() { return s_jm_current; }
bool jm_updating() { return s_jm_updating; }

// Making the model doesn't install it: menus and shortcuts can be gathered first, and jm_setbar
// then puts them on the windows.
ZelMenuModel *jm_getbar() {
  if (!s_jm_current) s_jm_current = new ZelMenuModel();
  return s_jm_current;
}

void jm_insertmenu(t_jm *menu, long position) {
  if (position == -1 || !menu) return;
  jm_getbar()->insertMenu(menu);
}

// The old model is taken off the windows but not deleted; null leaves no current model.
void jm_setbar(ZelMenuModel *model) {
  if (s_jm_current && s_jm_current != model) takeOffWindows(s_jm_current);
  if (model) {
    // Registration comes before the windows get the key mappings, and it reads the collected
    // command ids and key presses, so those have to be defined by now.
    model->getCommandManager().registerAllCommandsForTarget(model);
    showOnWindows(model);
  }
  s_jm_current = model;
}

void jm_destroybar(ZelMenuModel *model) {
  if (!model) return;
  takeOffWindows(model);
  if (s_jm_current == model) s_jm_current = nullptr;
  delete model;
}

void jm_shutdown() { jm_destroybar(s_jm_current); }

void jm_update() {
  if (!s_jm_current || s_jm_updating) return;
  s_jm_current->getCommandManager().commandStatusChanged();
}

void jm_setshortcut(void *, long id, long kind, long key, long modifiers, long function) {
  jm_getbar()->defineKeyPress((int)id, kind, key, modifiers, function);
}

juce::PopupMenu jm_jucemenu(t_jm *menu, ZelMenuModel *model, bool popup) {
  juce::PopupMenu out;
  convertItems(menu, model, popup, out, 0);
  return out;
}

// Shown synchronously at the mouse position; the chosen id or 0.
long jm_popup(t_jm *menu, t_object *, long, long, long) {
  if (!menu) return 0;
  ZelMenuModel *model = jm_getbar();
  if (t_object *app = ps_zel->s_thing) object_method(app, ps_updatemenu, nullptr, menu);
  model->getCommandManager().registerAllCommandsForTarget(model);
  // With popup set, items that have a command are added as plain ones, so choosing one returns its
  // id to the caller instead of invoking the command.
  juce::PopupMenu shown = jm_jucemenu(menu, model, true);
  if (s_popupHandler) return s_popupHandler(shown);
  if (s_popupShower) return s_popupShower(shown);
  return shown.showMenu(juce::PopupMenu::Options().withMousePosition());
}

void jm_setpopuphandler(JmPopupHandler handler) { s_popupHandler = std::move(handler); }
void jm_setpopupshower(JmPopupHandler shower) { s_popupShower = std::move(shower); }
