// The watchpoint of a patch cord: its id from a table of 1000, the monitor
// the outlet calls for each message while tracing is on, the last message,
// the count, the history ring and printing. The watchpoint looks its
// connection up through the cord's boxes whenever it changes the monitor,
// so a cord that was unplugged (and its link freed) is never written to.
#include "zel/host/wiretap.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <utility>

#include "zel/host/wiretap_records.h"
#include "zel/host/method.h"
#include "zel/host/msgdebug.h"
#include "zel/host/symbols.h"
#include "zel/jbox.h"
#include "zel/jpatchline.h"
#include "zel/sysmem.h"
#include "zel/value_registry.h"
#include "zel/zel.h"
#include "zel/zelcore_interface.h"

namespace zel::tools::wiretap {
namespace {

using zel::asMethod;

// Records what passes through a patch cord and offers it as attributes, text and history.
// wiretap_new makes a watchpoint, gives it an id, puts its monitor on the outlet and lists it;
// from then on a traced message runs monitor, then record, which updates the last message, count
// and history before it notifies clients and prints. The list of live watchpoints is the shared
// state: the C calls that take a watchpoint check it there before they touch the object. Freeing
// undoes these steps, and the last one to go also stops tracing. The windows are reached through a
// table of calls that may be null.
t_class *g_class = nullptr;
t_class *g_historyClass = nullptr;
// One byte per id 1 to 1000.
char g_ids[kIdLimit] = {};
// Raised before each use, so the first watchpoint gets 1. Unlike an id, a serial is not handed out
// again after its watchpoint is freed, so bySerial cannot find a successor by mistake.
t_atom_long g_serial = 0;
const WindowCalls *g_windows = nullptr;

// Plain pointers in ascending id order: wiretap_new inserts them and wiretapFree takes them out.
std::vector<t_wiretap *> &list() {
  static std::vector<t_wiretap *> v;
  return v;
}

// ---- ids

t_atom_long takeId(t_atom_long requested) {
  // A wanted id is honoured only while it is free. With 1, 2 and 4 taken, asking for 4 falls
  // through to the search and gets 3.
  if (requested >= 1 && requested <= kIdLimit && !g_ids[requested - 1]) {
    g_ids[requested - 1] = 1;
    return requested;
  }
  for (t_atom_long id = 1; id <= kIdLimit; ++id)
    if (!g_ids[id - 1]) {
      g_ids[id - 1] = 1;
      return id;
    }
  // The table is full. The watchpoint still works, and several may share id 0.
  return 0;
}

// The range check lets id 0 through harmlessly, as it has no byte in the table.
void releaseId(t_atom_long id) {
  if (id >= 1 && id <= kIdLimit) g_ids[id - 1] = 0;
}

// ---- history

t_history *historyNew(long capacity) {
  auto *h = static_cast<t_history *>(object_alloc(g_historyClass));
  if (!h) return nullptr;
  // The capacity must stay above zero because the ring's positions are taken modulo it.
  h->capacity = capacity > 0 ? capacity : kHistoryAtoms;
  h->atoms = static_cast<t_atom *>(sysmem_newptrclear((t_ptr_size)(h->capacity * (long)sizeof(t_atom))));
  if (!h->atoms) {
    freeobject(&h->ob);
    return nullptr;
  }
  return h;
}

void historyFree(t_history *h) {
  sysmem_freeptr(h->atoms);
  h->atoms = nullptr;
}

// Until the ring is full, start stays put and count grows; after that each new atom replaces the
// oldest and start moves on. With capacity 4, the atoms 1 to 5 leave 5 in slot 0 and start at 1,
// which reads back as 2 3 4 5.
void historyAppend(t_history *h, long n, const t_atom *atoms) {
  if (!h || !h->atoms) return;
  for (long i = 0; i < n; ++i) {
    if (h->count < h->capacity) {
      h->atoms[(h->start + h->count) % h->capacity] = atoms[i];
      ++h->count;
    } else {
      h->atoms[h->start] = atoms[i];
      h->start = (h->start + 1) % h->capacity;
    }
  }
}

std::string atomsText(long n, const t_atom *atoms, long flags) {
  if (n <= 0 || !atoms) return {};
  char *text = nullptr;
  long size = 0;
  // The call allocates the text, so it is copied into the string and freed here.
  if (atom_gettext(n, atoms, &size, &text, flags) != KERR_NONE || !text) return {};
  std::string out(text);
  sysmem_freeptr(text);
  return out;
}

// ---- the monitored connection

// The cord's current outlet and the receiver its link goes to; null while
// the cord has no boxes.
bool connection(t_wiretap *x, void **outlet, void **receiver) {
  t_object *b1 = x->cord ? jpatchline_get_box1(x->cord) : nullptr;
  t_object *b2 = x->cord ? jpatchline_get_box2(x->cord) : nullptr;
  if (!b1 || !b2) return false;
  *outlet = jbox_getoutlet(b1, jpatchline_get_outletnum(x->cord));
  *receiver = jbox_getinlet(b2, jpatchline_get_inletnum(x->cord));
  // The outputs count only when this is true; on false one of them may have been set already.
  return *outlet && *receiver;
}

// Also refreshes the stored outlet and receiver, which may differ from those given at creation.
// Without a full connection nothing changes.
void addMonitor(t_wiretap *x) {
  void *outlet = nullptr, *receiver = nullptr;
  if (!connection(x, &outlet, &receiver)) return;
  x->outlet = outlet;
  x->receiver = receiver;
  outlet_addmonitor(outlet, &x->ob, receiver, ps_monitor, x->flags);
}

void removeMonitor(t_wiretap *x) {
  void *outlet = nullptr, *receiver = nullptr;
  if (!connection(x, &outlet, &receiver)) return;
  // The mask has all bits set, so the removal does not depend on what x->flags holds now.
  outlet_removemonitor(outlet, receiver, ps_monitor, ~(t_atom_ulong)0);
}

// ---- recording

// The last message's array holds n atoms; the array stays when it is big
// enough, so a stream of same-sized messages allocates nothing.
bool lastRoom(t_wiretap *x, long n) {
  // The old atoms are not carried over to a larger array, because record overwrites them. They are
  // freed only once the new array exists, so a failed allocation leaves the last message whole.
  if (n <= x->lastroom && x->last) return true;
  auto *grown = static_cast<t_atom *>(sysmem_newptr((t_ptr_size)(n * (long)sizeof(t_atom))));
  if (!grown) return false;
  sysmem_freeptr(x->last);
  x->last = grown;
  x->lastroom = n;
  return true;
}

bool isNumber(const t_atom *a) { return a->a_type == atomtype_long || a->a_type == atomtype_float; }

// Stores the message in the form a reader would type it: int 5 becomes the one atom 5, list 1 2
// becomes 1 2, and foo 1 2 becomes the three atoms foo 1 2. If there is no room, it returns before
// the count, history and clients are touched.
void record(t_wiretap *x, t_symbol *s, long argc, t_atom *argv) {
  if (argc < 0 || (argc > 0 && !argv)) argc = 0;
  const bool noSelector = !s || s == ps_;
  const bool single = s == ps_int || s == ps_float;
  // A list that is empty or begins with a symbol fails this test and keeps the word list in front,
  // so it cannot be mistaken for a message with that symbol as its selector.
  const bool asList = (s == ps_list || noSelector) && argc > 0 && isNumber(argv);
  if (s == ps_bang) {
    if (!lastRoom(x, 1)) return;
    atom_setsym(x->last, s);
    x->lastcount = 1;
  } else if (single || asList || noSelector) {
    const long n = single ? std::min<long>(argc, 1) : argc;
    if (n > 0 && !lastRoom(x, n)) return;
    if (n > 0) std::memcpy(x->last, argv, (size_t)n * sizeof(t_atom));
    x->lastcount = n;
  } else {
    if (!lastRoom(x, argc + 1)) return;
    atom_setsym(x->last, s);
    if (argc > 0) std::memcpy(x->last + 1, argv, (size_t)argc * sizeof(t_atom));
    x->lastcount = argc + 1;
  }
  ++x->count;
  // Needs last and lastcount already set, as the history takes the stored form with its selector
  // and not the raw arguments.
  if (x->historyon) historyAppend(x->history, x->lastcount, x->last);
  object_attr_setvalueof(&x->ob, ps_lastmessage, 0, nullptr);
  if (x->flags & kPrint) zelcore_object_poststring(&x->ob, 4, 7, printText(x, s, argc, argv).c_str());
}

// Messages that arrive while tracing is off leave the count, history and last message as they are.
void monitor(t_wiretap *x, t_symbol *s, long argc, t_atom *argv) {
  if (!zel::msgdebug::tracing()) return;
  record(x, s, argc, argv);
}

void removeMessage(t_wiretap *x) { removeMonitor(x); }

void info(t_wiretap *x, t_object **source, t_atom_long *id) {
  if (source) *source = x->source;
  if (id) *id = x->id;
}

// ---- attributes

t_zel_err getLastmessage(t_wiretap *x, t_object *, long *argc, t_atom **argv) {
  if (!argc || !argv) return KERR_GENERIC;
  char allocated = 0;
  long n = x->lastcount;
  if (n == 0) {
    *argc = 0;
    return KERR_NONE;
  }
  if (atom_alloc_array(n, argc, argv, &allocated) != KERR_NONE) return KERR_GENERIC;
  // The copy is capped by the room reported in *argc, then *argc is set to the number of atoms
  // really written.
  const long copy = std::min(n, *argc);
  std::memcpy(*argv, x->last, (size_t)copy * sizeof(t_atom));
  *argc = copy;
  return KERR_NONE;
}

// Stores nothing: setting it only tells the attached clients.
t_zel_err setLastmessage(t_wiretap *, t_object *, long, t_atom *) { return KERR_NONE; }

t_zel_err setFlags(t_wiretap *x, t_object *, long argc, t_atom *argv) {
  if (argc < 1 || !argv) return KERR_NONE;
  // The flags are stored first because addMonitor hands x->flags to the outlet.
  x->flags = (uint32_t)atom_getlong(argv);
  addMonitor(x);
  if (x->cord) jpatchline_notifychanged(x->cord);
  return KERR_NONE;
}

// Turning tracing off once the last watchpoint has gone.
void stopTracing() {
  if (!zel::msgdebug::tracing()) return;
  // The application's trace command knows the debugger's state; without
  // the application the switch itself goes off.
  t_object *app = ps_zel->s_thing;
  if (app && !object_isnogood(app) && zgetfn(app, ps_tracedisable))
    object_method_typed(app, ps_tracedisable, 0, nullptr, nullptr);
  else
    msg_debug_settrace(0);
}

// Also runs for a watchpoint that wiretap_new gave up on halfway, which was never listed.
void wiretapFree(t_wiretap *x) {
  // Comes first, so the outlet stops calling before the arrays that record writes to are freed.
  removeMonitor(x);
  releaseId(x->id);
  sysmem_freeptr(x->last);
  x->last = nullptr;
  x->lastcount = x->lastroom = 0;
  auto &v = list();
  const auto was = v.size();
  v.erase(std::remove(v.begin(), v.end(), x), v.end());
  if (x->history) freeobject(&x->history->ob);
  x->history = nullptr;
  delete x->lasttext;
  x->lasttext = nullptr;
  // Only a watchpoint that was really in the list may stop tracing; a failed creation with an
  // empty list must not.
  if (was != v.size() && v.empty()) stopTracing();
}

void initClasses() {
  t_class *h = class_new("history", nullptr, asMethod(historyFree), sizeof(t_history), nullptr, 0);
  class_register(ps_nobox, h);
  g_historyClass = h;

  t_class *c = class_new("wiretap", nullptr, asMethod(wiretapFree), sizeof(t_wiretap), nullptr, 0);
  class_addmethod(c, asMethod(monitor), "monitor", atomtype_cant, 0);
  class_addmethod(c, asMethod(removeMessage), "remove", atomtype_cant, 0);
  class_addmethod(c, asMethod(info), "info", atomtype_cant, 0);
  class_addattr(c, attribute_new("lastmessage", ps_atom, attrflag_user_set_closed, asMethod(getLastmessage),
                                 asMethod(setLastmessage)));
  class_addattr(
      c, attr_offset_new("id", ps_long, attrflag_user_set_closed, nullptr, nullptr, (long)offsetof(t_wiretap, id)));
  // Writes to this attribute run setFlags, which is how wiretap_set_flags gets the monitor renewed
  // and the cord told.
  class_addattr(c, attr_offset_new("flags", ps_int32, attrflag_user_set_closed, nullptr, asMethod(setFlags),
                                   (long)offsetof(t_wiretap, flags)));
  class_register(ps_nobox, c);
  g_class = c;
}

}  // namespace

const std::vector<t_wiretap *> &all() { return list(); }

bool isLive(const t_wiretap *x) {
  const auto &v = list();
  return x && std::find(v.begin(), v.end(), x) != v.end();
}

// Compares the pointer with the live ones before anything reads through it, so a pointer to a
// freed watchpoint gives null.
t_wiretap *asWiretap(t_object *o) {
  auto *x = reinterpret_cast<t_wiretap *>(o);
  return isLive(x) ? x : nullptr;
}

t_wiretap *bySerial(t_atom_long serial) {
  for (t_wiretap *x : list())
    if (x->serial == serial) return x;
  return nullptr;
}

// Copies the atoms out oldest first, whatever slot the ring starts at.
std::vector<t_atom> historyAtoms(const t_history *h) {
  std::vector<t_atom> out;
  if (!h || !h->atoms) return out;
  out.reserve((size_t)h->count);
  for (long i = 0; i < h->count; ++i) out.push_back(h->atoms[(h->start + i) % h->capacity]);
  return out;
}

std::string historyText(const t_history *h) {
  if (!h || !h->atoms || h->count == 0) return {};
  // With capacity 4, start 1 and count 4, end is 5: three atoms are read from slot 1 on, then 5 -
  // 4 = 1 from slot 0.
  const long end = h->start + h->count;
  if (end <= h->capacity) return atomsText(h->count, h->atoms + h->start, 1);
  // Wrapped: from the start to the end of the buffer, then the beginning.
  std::string text = atomsText(h->capacity - h->start, h->atoms + h->start, 1);
  const std::string rest = atomsText(end - h->capacity, h->atoms, 1);
  if (!rest.empty()) text += " " + rest;
  return text;
}

// Gives up to three atoms before the newest, latest first: a history of 1 2 3 4 5 gives "4 3 2".
// The size includes a terminating zero, so with size 4 only "4 3" fits, and an atom that does not
// fit is left out whole.
std::string historyColumnText(const t_history *h, size_t size) {
  std::string out;
  if (!h || !h->atoms || h->count <= 1 || size == 0) return out;
  const long newest = h->count - 1;
  for (long k = 1; k <= 3 && newest - k >= 0; ++k) {
    const t_atom &a = h->atoms[(h->start + newest - k) % h->capacity];
    std::string word = atomsText(1, &a, 0);
    const std::string next = out.empty() ? word : out + " " + word;
    if (next.size() + 1 > size) break;
    out = next;
  }
  return out;
}

// Leaves the old atoms in place; with count at 0 nothing reads them, and the next append
// overwrites from slot 0.
void historyClear(t_history *h) {
  if (!h) return;
  h->start = 0;
  h->count = 0;
}

std::string printText(const t_wiretap *x, t_symbol *s, long argc, const t_atom *argv) {
  const bool bare = !s || s == ps_ || s == ps_int || s == ps_float || s == ps_list;
  std::string atoms;
  // A dictionary message carries only a name, so the contents are printed instead. If the lookup
  // or serializing yields nothing, the name itself is printed below.
  if (s == ps_dictionary && argc == 1 && argv && argv->a_type == atomtype_sym) {
    if (t_object *d = dictobj_findregistered_retain(atom_getsym(argv))) {
      t_handle blob = nullptr;
      if (dictionary_serializeblob(reinterpret_cast<t_dictionary *>(d), &blob) == KERR_NONE && blob && *blob)
        atoms.assign(*blob, strnlen(*blob, (size_t)sysmem_handlesize(blob)));
      if (blob) sysmem_freehandle(blob);
      // Pairs with the retain in the lookup above.
      dictobj_release(d);
    }
  }
  if (atoms.empty()) atoms = atomsText(argc, argv, 2);
  std::string text = "(";
  text += gensym_tr("to")->s_name;
  text += " ";
  text += x && x->destination ? object_classname(x->destination)->s_name : "";
  text += ") ";
  // A bare selector is left out but its blank stays: int 5 to a print object reads "(to print)  5"
  // with two blanks when "to" is untranslated.
  text += bare ? "" : s->s_name;
  text += " ";
  text += atoms;
  return text;
}

// Answers the table it replaces; null detaches the windows. wiretap_initclass runs the table's
// initClasses only on its first pass, so the table has to be set before that.
const WindowCalls *set_window_calls(const WindowCalls *calls) { return std::exchange(g_windows, calls); }

}  // namespace zel::tools::wiretap

using namespace zel::tools::wiretap;

extern "C" {

void wiretap_initclass(void) {
  if (g_class) return;
  std::fill(std::begin(g_ids), std::end(g_ids), 0);
  initClasses();
  if (g_windows) g_windows->initClasses();
}

t_object *wiretap_new(void *outlet, t_object *source, t_object *destination, void *receiver, t_object *patcher,
                      t_object *cord, t_atom_long id, uint32_t flags) {
  if (!g_class) wiretap_initclass();
  auto *x = static_cast<t_wiretap *>(object_alloc(g_class));
  if (!x) return nullptr;
  x->lasttext = new (std::nothrow) std::string;
  x->history = historyNew(kHistoryAtoms);
  // Checked before an id is taken, so a failed creation uses none up.
  if (!x->lasttext || !x->history) {
    freeobject(&x->ob);
    return nullptr;
  }
  x->id = takeId(id);
  x->classname = source ? object_classname(source) : ps_;
  x->patcher = patcher;
  x->source = source;
  x->destination = destination;
  x->cord = cord;
  x->outlet = outlet;
  x->receiver = receiver;
  x->historyon = 1;
  x->flags = flags;
  x->serial = ++g_serial;
  // Uses the ends the caller passed and not the cord's boxes. If either is null, the watchpoint
  // starts without a monitor until its flags are set.
  if (outlet && receiver) outlet_addmonitor(outlet, &x->ob, receiver, ps_monitor, flags);
  object_register_unique(ps_nobox, symbol_unique(), x);
  auto &v = list();
  // Ascending ids; id 0 (none free) goes last.
  auto at = std::find_if(v.begin(), v.end(), [&](t_wiretap *o) { return x->id != 0 && (o->id == 0 || o->id > x->id); });
  // Among ids 2, 5 and 0, a new 3 goes before 5 and a new 7 before 0. A new 0 matches no position
  // and lands at the end.
  v.insert(at, x);
  if (g_windows) g_windows->addRow(x);
  return &x->ob;
}

// Takes off the monitor only: the watchpoint stays listed with its id and history until it is
// freed, and setting its flags puts a monitor back.
void wiretap_remove(t_object *tap) {
  if (t_wiretap *x = asWiretap(tap)) removeMonitor(x);
}

long wiretap_count(void) { return (long)list().size(); }

void wiretap_redraw(void) {
  for (t_wiretap *x : list())
    if (x->cord) jpatchline_notifychanged(x->cord);
  if (g_windows) g_windows->redrawAll();
}

t_atom_long wiretap_get_id(t_object *tap) {
  t_wiretap *x = asWiretap(tap);
  return x ? x->id : 0;
}

uint32_t wiretap_get_flags(t_object *tap) {
  t_wiretap *x = asWiretap(tap);
  return x ? x->flags : 0;
}

void wiretap_set_flags(t_object *tap, uint32_t flags) {
  t_atom a;
  atom_setlong(&a, (t_atom_long)flags);
  if (t_wiretap *x = asWiretap(tap)) object_attr_setvalueof(&x->ob, ps_flags, 1, &a);
}

// The text belongs to the watchpoint: the pointer holds until the next call for the same one or
// until it is freed, so a caller that keeps the text must copy it. Without the window table the
// text is empty.
const char *wiretap_get_lastmessage(t_object *tap) {
  t_wiretap *x = asWiretap(tap);
  if (!x || !x->lasttext) return "";
  *x->lasttext = g_windows ? g_windows->attrText(&x->ob, ps_lastmessage) : std::string();
  return x->lasttext->c_str();
}

}  // extern "C"
