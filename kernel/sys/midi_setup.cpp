// The user-facing model of the MIDI layer: the port menus of MIDI objects
// (context-menu items and the port chooser), the table model of the setup
// window's "deviceviewer" (one "devdisplay" row per visible port, in an
// "Inputs" and an "Outputs" section, answering the data view's cell
// messages), and the sysmidi methods that reach it. The window itself, the
// data view that draws the table and the pop-up menu need the UI toolkit:
// until it exists the viewer is a model without a window and the chooser's
// pop-up chooses nothing (zel::midi::setPortPopup swaps in another).

#include <cstdio>
#include <cstring>
#include <string>

#include "kernel/core/common_symbols_internal.h"
#include "kernel/core/object_method_internal.h"
#include "kernel/sys/midi_internal.h"
#include "zel/zel.h"

namespace {

using zel::midi::PortMenu;

// Abbreviations run from 1 to 26 for 'a' to 'z', and 0 stands for no letter, so the abbreviation
// menu holds kLetters + 1 items.
constexpr int kLetters = 26;
// Offsets go in steps of 16 channels, so the 20 menu items cover 0, 16, 32 and so on up to 19 * 16
// = 304.
constexpr int kOffsetItems = 20;
constexpr double kDefaultRowHeight = 18.0;

// ---- port menus ---------------------------------------------------------------

long noPopup(const PortMenu &) { return 0; }
// Holds a callable function at all times: it starts as noPopup, and setPortPopup puts noPopup back
// when given null. The dialog can therefore call it without a check, and noPopup's 0 reads there
// as nothing chosen.
std::atomic<zel::midi::PortPopup> g_popup{noPopup};

std::string portItemText(t_midiportinfo *p) {
  std::string text = p->name->s_name;
  if (!p->enabled) text += " (disabled)";
  return text;
}

const char *allDevicesText(t_symbol *classname) {
  bool sysex = classname == ps_sysexin || classname == ps_xmidiin;
  return str_tr(sysex ? "All Devices" : "All Devices by Channel");
}

// ---- the table model ----------------------------------------------------------

struct Devdisplay {
  // The object header has to stay the first member, because the kernel allocates and handles the
  // record through a t_object pointer. The same holds for Deviceviewer.
  t_object ob;
  // Borrowed from the sysmidi port lists and never freed by the row. The row has to be dropped
  // when its port goes away, which the inportdeleted and outportdeleted messages do.
  t_midiportinfo *port;
  t_object *viewer;
  char direction;
  char textstyle;
};

// One viewer stands for the open setup window. It owns its two row lists and, through them, the
// rows; the ports and the sysmidi object are borrowed. A sysmidi change rebuilds both lists, a
// deleted port removes one row, and the setvalue methods write a cell's new value straight to the
// row's port.
struct Deviceviewer {
  t_object ob;
  t_linklist *inputs;  // Devdisplay rows of the "Inputs" section
  t_linklist *outputs;
  double rowheight;
  t_object *sysmidi;
  // These two lists come from sysmidi and still belong to it, so viewer_free leaves them alone.
  // They are fetched again at each fillRows.
  t_linklist *inports;
  t_linklist *outports;
};

t_class *g_devdisplay = nullptr;
t_class *g_viewer = nullptr;
// The single open viewer, or null. It is set only once the viewer is filled, and cleared before or
// while the viewer is freed, so the sysmidi methods below can use it as their test for an open
// window.
std::atomic<Deviceviewer *> g_current{nullptr};
method g_previousNotify = nullptr;

void *devdisplay_notify(Devdisplay *) { return nullptr; }

// Returns null when the allocation fails, and fillRows then leaves that port out of the table. The
// text style is taken from the driver flags here, so a later change of the flags shows only after
// the rows are rebuilt.
Devdisplay *newRow(Deviceviewer *v, t_midiportinfo *p, long direction) {
  auto *row = static_cast<Devdisplay *>(object_alloc(g_devdisplay));
  if (!row) return nullptr;
  row->port = p;
  row->viewer = &v->ob;
  row->direction = direction ? 1 : 0;
  row->textstyle = (p->driverflags & 4) ? 1 : 0;
  object_register_unique(ps_nobox, ps_devdisplay, row);
  return row;
}

// Takes the pointer by reference so that it is null afterwards, which makes a second call on the
// same list do nothing. Freeing the list frees the rows in it.
void freeRows(t_linklist *&rows) {
  if (rows) freeobject(reinterpret_cast<t_object *>(rows));
  rows = nullptr;
}

// Throws away every row and makes new ones, so row pointers obtained earlier, for example from
// setupRows, are invalid after this. Direction 1 fills the inputs and direction 0 the outputs.
void fillRows(Deviceviewer *v) {
  freeRows(v->inputs);
  freeRows(v->outputs);
  v->inputs = linklist_new();
  v->outputs = linklist_new();
  v->inports = static_cast<t_linklist *>(object_method(v->sysmidi, ps_getinports));
  v->outports = static_cast<t_linklist *>(object_method(v->sysmidi, ps_getoutports));
  for (long direction = 1; direction >= 0; --direction)
    for (t_midiportinfo *p : zel::midi::visible(direction))
      if (Devdisplay *row = newRow(v, p, direction)) linklist_append(direction ? v->inputs : v->outputs, row);
}

// Writes at most size bytes, the end mark included, and cuts longer names. Abbreviation 3 gives
// "c", and a value outside 1 to 26 gives "-". For a column other than these three the caller's
// text stays as it was.
void *viewer_getcelltext(Deviceviewer *, t_symbol *column, Devdisplay *row, char *text, long size) {
  if (!row || !text || size <= 0) return nullptr;
  t_midiportinfo *p = row->port;
  if (column == ps_abbrev) {
    if (p->abbreviation >= 1 && p->abbreviation <= kLetters)
      std::snprintf(text, (size_t)size, "%c", 'a' + p->abbreviation - 1);
    else
      std::snprintf(text, (size_t)size, "-");
  } else if (column == ps_offset) {
    std::snprintf(text, (size_t)size, "%d", (int)p->channeloffset);
  } else if (column == ps_name) {
    std::snprintf(text, (size_t)size, "%s", p->name->s_name);
  }
  return nullptr;
}

void *viewer_getcellvalue(Deviceviewer *, t_symbol *column, Devdisplay *row, long *has, t_atom *out) {
  if (!row || !has || !out) return nullptr;
  t_midiportinfo *p = row->port;
  *has = 1;
  // Menu columns report an item index, not the stored value: a channel offset of 32 gives item 2,
  // which getcellmenu labels "32" and offset_setvalue turns back into 32.
  if (column == ps_offset)
    atom_setlong(out, p->channeloffset / 16);
  else if (column == ps_abbrev)
    atom_setlong(out, p->abbreviation);
  else if (column == ps_enable)
    atom_setlong(out, p->enabled ? 1 : 0);
  else if (column == ps_mappingenable)
    atom_setlong(out, p->mapping ? 1 : 0);
  else
    *has = 0;
  return nullptr;
}

// The menu of a cell: items and enabled flags in two kernel blocks the caller releases.
void *viewer_getcellmenu(Deviceviewer *, t_symbol *column, Devdisplay *row, long *count, t_atom **items,
                         char **enabled) {
  if (!row || !count || !items || !enabled) return nullptr;
  *count = 0;
  *items = nullptr;
  *enabled = nullptr;
  bool letters = column == ps_abbrev;
  if (!letters && column != ps_offset) return nullptr;
  long n = letters ? kLetters + 1 : kOffsetItems;
  auto *a = static_cast<t_atom *>(sysmem_newptrclear((t_ptr_size)(n * sizeof(t_atom))));
  auto *on = static_cast<char *>(sysmem_newptrclear(n));
  // If either block is missing, both are given back and the caller keeps the zero count and null
  // pointers set above, never a half-made menu.
  if (!a || !on) {
    sysmem_freeptr(a);
    sysmem_freeptr(on);
    return nullptr;
  }
  for (long i = 0; i < n; ++i) {
    char text[8];
    if (letters) {
      // Item 0 is "_" for no letter; its format reads no argument, so the character computed for
      // it is unused. Item 3 gives 'a' + 3 - 1 = 'c'.
      std::snprintf(text, sizeof text, i ? "%c" : "_", (char)('a' + i - 1));
      // No letter can be picked at any time, but a letter is enabled only while no port of the
      // row's direction is found under it. Inputs and outputs are looked up separately.
      on[i] = i == 0 || !sysmidi_abbrevtoport(i, row->direction);
    } else {
      std::snprintf(text, sizeof text, "%ld", i * 16);
      on[i] = 1;
    }
    atom_setsym(a + i, gensym(text));
  }
  *count = n;
  *items = a;
  *enabled = on;
  return nullptr;
}

void *viewer_checkcomponent(Deviceviewer *, Devdisplay *, long *component, long *options) {
  if (component) *component = 1;
  if (options) *options = 0;
  return nullptr;
}

void *viewer_menucomponent(Deviceviewer *, Devdisplay *, long *component, long *options) {
  if (component) *component = 5;
  if (options) *options = 9;
  return nullptr;
}

void *viewer_enable_setvalue(Deviceviewer *, Devdisplay *row, t_atom *value) {
  if (!row || !value) return nullptr;
  sysmidi_doportenable(row->port, atom_getlong(value) != 0);
  sysmidi_updateobjects(row->port, row->direction);
  return nullptr;
}

void *viewer_mapping_setvalue(Deviceviewer *, Devdisplay *row, t_atom *value) {
  if (!row || !value) return nullptr;
  sysmidi_domappingenable(row->port, atom_getlong(value) != 0, row->direction);
  sysmidi_updateobjects(row->port, row->direction);
  return nullptr;
}

// The value is the menu item, which equals the stored abbreviation. An item outside 0 to 26 is
// ignored, not clamped, and the port keeps its letter.
void *viewer_abbrev_setvalue(Deviceviewer *, Devdisplay *row, t_atom *value) {
  if (!row || !value) return nullptr;
  t_atom_long item = atom_getlong(value);
  if (item < 0 || item > kLetters) return nullptr;
  row->port->abbreviation = (int16_t)item;
  sysmidi_updateobjects(row->port, row->direction);
  return nullptr;
}

void *viewer_offset_setvalue(Deviceviewer *, Devdisplay *row, t_atom *value) {
  if (!row || !value) return nullptr;
  t_atom_long item = atom_getlong(value);
  if (item < 0 || item >= kOffsetItems) return nullptr;
  // Item 2 stores 32. The range check above keeps the result at 304 or less, so it fits in 16
  // bits.
  row->port->channeloffset = (int16_t)(item * 16);
  sysmidi_updateobjects(row->port, row->direction);
  return nullptr;
}

// Writes the style only for rows marked in newRow; for the others the caller's default stands.
void *viewer_textstyle(Deviceviewer *, t_symbol *, Devdisplay *row, long *style) {
  if (row && style && row->textstyle) *style = 2;
  return nullptr;
}

void *viewer_indent(Deviceviewer *) { return reinterpret_cast<void *>(1); }

long rowOfPort(void *row, void *port) { return static_cast<Devdisplay *>(row)->port == port; }

// Rows are matched by port address, so this does not read the port itself. A port without a row,
// such as one that was not visible when the lists were filled, changes nothing.
void dropRow(t_linklist *rows, t_midiportinfo *port) {
  void *found = nullptr;
  if (linklist_findfirst(rows, &found, rowOfPort, port) >= 0) linklist_deleteobject(rows, found);  // frees the row
}

void *viewer_inportdeleted(Deviceviewer *v, t_midiportinfo *port) {
  dropRow(v->inputs, port);
  return nullptr;
}

void *viewer_outportdeleted(Deviceviewer *v, t_midiportinfo *port) {
  dropRow(v->outputs, port);
  return nullptr;
}

// A changed port's row would be redrawn; there is no data view to draw yet.
void *viewer_portupdate(Deviceviewer *, t_midiportinfo *) { return nullptr; }

void *viewer_notify(Deviceviewer *v, t_symbol *, t_symbol *msg, void *sender, void *) {
  // The sender is compared too, so the same message from another object does not rebuild the
  // table.
  if (msg == ps_sysmidi_changed && sender == v->sysmidi) fillRows(v);
  return nullptr;
}

void viewer_free(Deviceviewer *v) {
  Deviceviewer *expected = v;
  // Clears g_current only if it still names this viewer. After closeSetup it is already null, and
  // a viewer that never got published must not clear another one's entry.
  g_current.compare_exchange_strong(expected, nullptr);
  if (v->sysmidi) object_detach_byptr(v, v->sysmidi);
  freeRows(v->inputs);
  freeRows(v->outputs);
}

void registerClasses() {
  using zel::asMethod;
  // g_viewer is set last, after both classes are registered, so it serves as the mark that all of
  // this has been done. Later calls return here.
  if (g_viewer) return;
  t_class *row = class_new("devdisplay", nullptr, nullptr, sizeof(Devdisplay), nullptr, 0);
  class_addmethod(row, asMethod(devdisplay_notify), "notify", atomtype_cant, 0);
  class_register(ps_nobox, row);
  g_devdisplay = row;
  t_class *c = class_new("deviceviewer", nullptr, asMethod(viewer_free), sizeof(Deviceviewer), nullptr, 0);
  class_addmethod(c, asMethod(viewer_getcelltext), "getcelltext", atomtype_cant, 0);
  class_addmethod(c, asMethod(viewer_getcellvalue), "getcellvalue", atomtype_cant, 0);
  class_addmethod(c, asMethod(viewer_getcellmenu), "getcellmenu", atomtype_cant, 0);
  for (const char *name : {"enable_rowcomponent", "mapping_rowcomponent"})
    class_addmethod(c, asMethod(viewer_checkcomponent), name, atomtype_cant, 0);
  for (const char *name : {"abbrev_rowcomponent", "offset_rowcomponent"})
    class_addmethod(c, asMethod(viewer_menucomponent), name, atomtype_cant, 0);
  class_addmethod(c, asMethod(viewer_enable_setvalue), "enable_setvalue", atomtype_cant, 0);
  class_addmethod(c, asMethod(viewer_mapping_setvalue), "mapping_setvalue", atomtype_cant, 0);
  class_addmethod(c, asMethod(viewer_abbrev_setvalue), "abbrev_setvalue", atomtype_cant, 0);
  class_addmethod(c, asMethod(viewer_offset_setvalue), "offset_setvalue", atomtype_cant, 0);
  class_addmethod(c, asMethod(viewer_textstyle), "textstyle", atomtype_cant, 0);
  class_addmethod(c, asMethod(viewer_indent), "getcellindentlevel", atomtype_cant, 0);
  class_addmethod(c, asMethod(viewer_inportdeleted), "inportdeleted", atomtype_cant, 0);
  class_addmethod(c, asMethod(viewer_outportdeleted), "outportdeleted", atomtype_cant, 0);
  for (const char *name : {"inportupdate", "outportupdate"})
    class_addmethod(c, asMethod(viewer_portupdate), name, atomtype_cant, 0);
  class_addmethod(c, asMethod(viewer_notify), "notify", atomtype_cant, 0);
  class_register(ps_nobox, c);
  g_viewer = c;
}

// ---- sysmidi methods of the user interface -------------------------------------

void *ui_nothing(t_object *) { return nullptr; }

void *ui_show(t_object *) {
  sysmidi_setup();
  return nullptr;
}

void *ui_open(t_object *x) {
  // The window is opened from the low-priority queue, not inside the call to "open", which may
  // come from a context where making objects is not allowed.
  defer_low(x, zel::asMethod(ui_show), nullptr, 0, nullptr);
  return nullptr;
}

// Objects that use ports hear of a change; until patchers can be walked
// the setup window's viewer is the one such object.
void *ui_updateobjects(t_object *, t_midiportinfo *port, long direction) {
  if (Deviceviewer *v = g_current.load())
    object_method(v, gensym(direction ? "inportupdate" : "outportupdate"), port, (void *)(t_ptr_int)direction);
  return nullptr;
}

void *ui_reassignobjects(t_object *, t_midiportinfo *port, long direction) {
  // The row goes by way of the viewer's own deleted message, so that no row keeps a pointer to the
  // removed port.
  if (Deviceviewer *v = g_current.load())
    object_method(v, gensym(direction ? "inportdeleted" : "outportdeleted"), port);
  return nullptr;
}

void *ui_notify(t_object *x, t_symbol *s, t_symbol *msg, void *sender, void *data) {
  return g_previousNotify ? zel::invoke(g_previousNotify, x, s, msg, sender, data) : nullptr;
}

}  // namespace

namespace zel::midi {

void setPortPopup(PortPopup popup) { g_popup.store(popup ? popup : noPopup); }

t_object *setupViewer() { return reinterpret_cast<t_object *>(g_current.load()); }

// The pointers are still owned by the viewer's lists and last only until the next rebuild, row
// removal or close.
std::vector<t_object *> setupRows(long direction) {
  Deviceviewer *v = g_current.load();
  return listItems<t_object>(v ? (direction ? v->inputs : v->outputs) : nullptr);
}

void closeSetup() {
  // The exchange takes the viewer out of g_current before freeing it, so the sysmidi methods no
  // longer find it while it is being torn down, and a second call does nothing.
  if (Deviceviewer *v = g_current.exchange(nullptr)) freeobject(&v->ob);
}

// Item numbers count from 1, and empty texts are separators that also take a number. With flags 2,
// direction 1 and two ports, None is 1, All Devices is 3 and the ports are 5 and 6, so firstPort
// is 5. Bit 1 of flags leaves out All Devices, which outputs never get; bit 2 adds None; bit 4
// with bit 2 checks None.
PortMenu buildPortMenu(t_symbol *classname, long flags, t_midiportinfo *current, long direction) {
  PortMenu m;
  std::vector<t_midiportinfo *> ports = visible(direction);
  if (flags & 2) {
    m.items.push_back(str_tr("None"));
    m.none = (long)m.items.size();
    m.items.push_back("");
  }
  if (direction && !(flags & 1)) {
    m.items.push_back(allDevicesText(classname));
    m.all = (long)m.items.size();
    m.items.push_back("");
  }
  m.firstPort = (long)m.items.size() + 1;
  long currentIndex = -1;
  for (size_t i = 0; i < ports.size(); ++i) {
    m.items.push_back(portItemText(ports[i]));
    if (ports[i] == current) currentIndex = (long)i;
  }
  // None wins over a current port when both bits are set. A current port that is not visible falls
  // back to the All Devices item.
  bool noneSelected = (flags & 2) && (flags & 4);
  if (current && currentIndex >= 0)
    m.checked = noneSelected ? m.none : m.firstPort + currentIndex;
  else
    m.checked = !current && noneSelected ? m.none : m.all;
  // Moves the menu up by 12 for each port above the current one. For the second port that is 12
  // with bit 1 set, and 24 without it, where one more step is added.
  if (flags & 1)
    m.shiftUp = 12 * (currentIndex >= 0 ? currentIndex : 0);
  else if (current && currentIndex >= 0)
    m.shiftUp = 12 * currentIndex + 12;
  return m;
}

}  // namespace zel::midi

extern "C" {

// Returns 0 when nothing was chosen, with *port unchanged, -1 for None and 1 for All Devices or a
// port. None and All Devices both set *port to null, so callers must look at the result to tell
// them apart.
long sysmidi_ui_portdialog(t_symbol *classname, long flags, t_midiportinfo **port, long direction) {
  if (!sysmidi_getinstance() || !port || zel::midi::visible(direction).empty()) return 0;
  PortMenu m = zel::midi::buildPortMenu(classname, flags, *port, direction);
  long chosen = g_popup.load()(m);
  // The range test comes first because it guards the index into items. An empty text is a
  // separator and counts as no choice.
  if (chosen <= 0 || chosen > (long)m.items.size() || m.items[(size_t)chosen - 1].empty()) return 0;
  if (chosen == m.none) {
    *port = nullptr;
    return -1;
  }
  if (chosen == m.all) {
    *port = nullptr;
    return 1;
  }
  *port = sysmidi_indextoport(chosen - m.firstPort, direction);
  return 1;
}

long sysmidi_inputdialog(t_symbol *classname, long flags, t_midiportinfo **port) {
  return sysmidi_ui_portdialog(classname, flags, port, 1);
}

long sysmidi_outputdialog(t_symbol *classname, long flags, t_midiportinfo **port) {
  return sysmidi_ui_portdialog(classname, flags, port, 0);
}

// The context-menu form of the port menu, with the same flag bits, as a list of symbols where a
// leading "!" marks the checked item. With flags 6, no current port and one visible port it gives
// six symbols: dash, checked None, dash, All Devices by Channel, dash, port.
void sysmidi_listportitems(long flags, t_midiportinfo *current, long direction, long *count, t_symbol ***items) {
  if (count) *count = 0;
  if (items) *items = nullptr;
  std::vector<t_midiportinfo *> ports = zel::midi::visible(direction);
  if (!count || !items || ports.empty()) return;
  std::vector<t_symbol *> out{ps_dash};
  auto checked = [](bool on, const std::string &text) { return gensym(((on ? "!" : "") + text).c_str()); };
  if (flags & 2) {
    out.push_back(checked(!current && (flags & 4), str_tr("None")));
    out.push_back(ps_dash);
  }
  if (!(flags & 1)) {
    out.push_back(checked(!current && !(flags & 4), str_tr("All Devices by Channel")));
    out.push_back(ps_dash);
  }
  for (t_midiportinfo *p : ports) out.push_back(checked(p == current, portItemText(p)));
  // The caller owns this kernel block of pointers and releases it; the symbols themselves are not
  // part of it. Until it is filled, the outputs stay at zero and null.
  auto *block = static_cast<t_symbol **>(sysmem_newptr((t_ptr_size)(out.size() * sizeof(t_symbol *))));
  if (!block) return;
  std::memcpy(block, out.data(), out.size() * sizeof(t_symbol *));
  *items = block;
  *count = (long)out.size();
}

void sysmidi_setup(void) {
  t_object *x = sysmidi_getinstance();
  // A second call while the window is open leaves the existing viewer in place.
  if (!x || g_current.load()) return;
  registerClasses();
  auto *v = static_cast<Deviceviewer *>(object_alloc(g_viewer));
  if (!v) {
    error("could not make deviceviewer");
    return;
  }
  v->rowheight = kDefaultRowHeight;
  v->sysmidi = x;
  // Attaching makes sysmidi's change messages arrive at viewer_notify; viewer_free undoes it.
  object_attach_byptr_register(v, x, ps_nobox);
  fillRows(v);
  // Published last, so no sysmidi method reaches a viewer whose rows are not there yet.
  g_current.store(v);
}

void sysmidi_ui_initclass(void) {
  t_class *c = class_findbyname(ps_nobox, ps_sysmidi);
  if (!c) return;
  using zel::asMethod;
  // Saved before the method is replaced below, and only once: a second run would otherwise save
  // ui_notify as its own predecessor, and the forwarding would never end.
  if (!g_previousNotify) g_previousNotify = class_method(c, ps_notify);
  for (const char *name : {"init", "uninit", "midisetup_invalidate"})
    class_replacemethod(c, asMethod(ui_nothing), name, atomtype_cant, 0);
  class_replacemethod(c, asMethod(ui_open), "open", atomtype_cant, 0);
  class_replacemethod(c, asMethod(ui_updateobjects), "updateobjects", atomtype_cant, 0);
  class_replacemethod(c, asMethod(ui_reassignobjects), "reassignobjects", atomtype_cant, 0);
  class_replacemethod(c, asMethod(ui_notify), "notify", atomtype_cant, 0);
}

}  // extern "C"
