// See midi_portmenu.h.
#include "app/midi_portmenu.h"

#include "zel/jmouse.h"
#include "zel/jpopupmenu.h"

namespace zel::app {

// Builds the menu, waits for the choice and destroys the menu again, so nothing outlives the call.
long showMidiPortMenuAt(const zel::midi::PortMenu &m, t_pt where) {
  t_jpopupmenu *menu = jpopupmenu_create();
  if (!menu) return 0;
  jpopupmenu_setstandardstyle(menu, 1, 0, 0);
  for (size_t i = 0; i < m.items.size(); ++i) {
    // A separator uses up its index too, so item i keeps the id i + 1, the numbering m.checked is
    // in.
    if (m.items[i].empty())
      jpopupmenu_addseparator(menu);
    else
      jpopupmenu_additem(menu, (int)i + 1, m.items[i].c_str(), nullptr, (long)i + 1 == m.checked ? 1 : 0, 0,
                         nullptr);
  }
  const int chosen = jpopupmenu_popup(menu, where, 0);
  jpopupmenu_destroy(menu);
  // Results of 0 and below both become 0, the value for no choice.
  return chosen > 0 ? chosen : 0;
}

namespace {

long showAtMouse(const zel::midi::PortMenu &m) {
  int x = 0, y = 0;
  jmouse_getposition_global(&x, &y);
  // With the mouse at y 300 and a shift of 40, the menu opens at y 260.
  return showMidiPortMenuAt(m, t_pt{(double)x, (double)(y - m.shiftUp)});
}

}  // namespace

void installMidiPortMenu() { zel::midi::setPortPopup(showAtMouse); }

}  // namespace zel::app
