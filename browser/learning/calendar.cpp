// See calendar.h. The day table maps day keys ("%d-%02d-%02d" of a local
// date) to the day's entries in recording order; a file and type appear at
// most once a day (recording again moves the entry to the end). Every change
// is written whole; a failed write keeps the store dirty, so the next change
// and the quit write again.
#include "browser/learning/calendar.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <utility>

#include "browser/learning/calendar_internal.h"
#include "browser/learning/calendar_testing.h"
#include "browser/learning/calendarwindow.h"
#include "zel/atom.h"
#include "zel/class.h"
#include "zel/dictionary.h"
#include "zel/dictionary_access.h"
#include "zel/filekind.h"
#include "zel/host/method.h"
#include "zel/host/symbols.h"
#include "zel/object.h"
#include "zel/object_method.h"
#include "zel/object_register.h"
#include "zel/fileformat.h"
#include "zel/path.h"
#include "zel/post.h"
#include "zel/zel_core.h"
#include "zel/recent.h"
#include "zel/symbol.h"
#include "zel/zelstring.h"
#include "zel/atomarray.h"

namespace {

using zel::asMethod;
using DayTable = std::map<std::string, std::vector<t_datedevent *>>;

const char *const kFileName = "zelcalendar.json";
constexpr uint64_t kSecondsPerDay = 86400;
// "morethan30days" starts where "last30days" (14 to 29 days ago) ends.
constexpr long kOldestCountedDay = 30;

}  // namespace

// The store object. It is allocated by object_alloc, which runs no C++ constructors, so the table
// is held by pointer and made and deleted in calendar_new and calendar_free. The table owns its
// entries; pointers handed out elsewhere are only borrowed.
struct t_calendar {
  t_object ob;
  DayTable *days;
  // The file's dictionary, kept between saves: a recording replaces only its
  // day's array (null until the first save).
  t_dictionary *mirror;
  // Set by a recording and cleared only by a successful write; calendar_autosave does nothing
  // while it is false.
  bool dirty;
  bool warned;  // about a failed write, once
};

namespace {

t_class *g_class = nullptr;
t_calendar *g_store = nullptr;
// True while the file is being read into the table. A recording made meanwhile enters the table
// but does not trigger a write.
bool g_loading = false;
// Null means the system clock; see calendar_now.
uint64_t (*g_clock)() = nullptr;
zel::learning::CalendarFileOpener g_opener = nullptr;

struct Range {
  const char *name;
  long first, last;  // days ago, visited from first to last
};
// "morethan30days" is not a fixed span: see daysOfRange.
const Range kRanges[] = {{"today", 0, 0},      {"yesterday", 1, 1},   {"2daysago", 2, 2},   {"3daysago", 3, 3},
                         {"4daysago", 4, 4},   {"5daysago", 5, 5},    {"6daysago", 6, 6},   {"7daysago", 7, 7},
                         {"last2weeks", 7, 13}, {"last30days", 14, 29}};

// Month and day are padded to two digits, as in "2024-03-05", so for four-digit years text order
// is date order. The table's iteration and the comparison in daysOfRange depend on that.
std::string dayKey(long year, long month, long day) {
  char text[64];
  std::snprintf(text, sizeof text, "%ld-%02ld-%02ld", year, month, day);
  return text;
}

std::string dayKeyOf(uint64_t seconds) {
  t_datetime d{};
  systime_secondstodate(seconds, &d);
  return dayKey(d.year, d.month, d.day);
}

// YYYY-MM-DD with digits where digits belong.
bool wellFormedKey(const char *key) {
  // The length is tested first, so the loop stays inside the text. "2024-3-05" has nine characters
  // and is refused.
  if (std::strlen(key) != 10) return false;
  for (int i = 0; i < 10; ++i) {
    const bool dash = i == 4 || i == 7;
    if (dash ? key[i] != '-' : (key[i] < '0' || key[i] > '9')) return false;
  }
  return true;
}

// Deletes the entries but leaves the day itself in the table, empty and ready to be filled again.
void freeDay(std::vector<t_datedevent *> &day) {
  for (t_datedevent *e : day) delete e;
  day.clear();
}

// The day keys of a range in visiting order.
std::vector<std::string> daysOfRange(t_calendar *x, t_symbol *range) {
  // An unknown or null range gives no keys. The fixed ranges name days whether or not the table
  // has them, so callers must look each key up.
  std::vector<std::string> keys;
  if (!range) return keys;
  const uint64_t now = zel::learning::calendar_now();
  for (const Range &r : kRanges)
    if (range == gensym(r.name)) {
      // Goes from the most recent day to the oldest: "last2weeks" gives seven keys, from 7 to 13
      // days ago.
      for (long n = r.first; n <= r.last; ++n) keys.push_back(dayKeyOf(now - uint64_t(n) * kSecondsPerDay));
      return keys;
    }
  if (range == gensym("morethan30days")) {
    // If today is 2024-03-31, this is "2024-03-01", and every stored day up to and including it
    // belongs to the range. The table is walked backwards so that the newest day again comes
    // first.
    const std::string newest = dayKeyOf(now - kOldestCountedDay * kSecondsPerDay);
    for (auto it = x->days->rbegin(); it != x->days->rend(); ++it)
      if (it->first <= newest) keys.push_back(it->first);
  }
  return keys;
}

// ---- the file ----

t_dictionary *entryToDictionary(const t_datedevent &e) {
  t_dictionary *d = dictionary_new();
  char time[32];
  // The file holds local seconds as text; timeOfEntry turns them back into kernel seconds on
  // reading.
  std::snprintf(time, sizeof time, "%lld", (long long)systime_seconds_to_localseconds(e.time));
  dictionary_appendstring(d, gensym("timestring"), time);
  dictionary_appendstring(d, gensym("pathname"), e.pathname.c_str());
  dictionary_appendstring(d, gensym("name"), e.name.c_str());
  dictionary_appendstring(d, gensym("kind"), e.kind ? e.kind->s_name : "");
  dictionary_appendstring(d, gensym("type"), e.type ? e.type->s_name : "");
  return d;
}

void putDay(t_dictionary *d, const std::string &key, const std::vector<t_datedevent *> &day) {
  t_atomarray *entries = atomarray_new(0, nullptr);
  // The array frees its entry dictionaries along with itself, so replacing a day's array needs no
  // separate cleanup of them.
  atomarray_flags(entries, ATOMARRAY_FLAG_FREECHILDREN);
  for (const t_datedevent *e : day) {
    t_atom a;
    atom_setobj(&a, entryToDictionary(*e));
    atomarray_appendatom(entries, &a);
  }
  dictionary_appendatomarray(d, gensym(key.c_str()), reinterpret_cast<t_object *>(entries));
}

t_dictionary *calendar_todictionary(t_calendar *x) {
  t_dictionary *d = dictionary_new();
  for (const auto &[key, day] : *x->days) putDay(d, key, day);
  return d;
}

// Writes the whole calendar if something changed. The mirror is built from the full table at the
// first save; from then on calendar_addevent keeps it in step, so a change to the table that
// bypasses it would be missing from the file.
void calendar_autosave(t_calendar *x) {
  if (!x->dirty) return;
  if (!x->mirror) x->mirror = calendar_todictionary(x);
  short path = 0;
  const bool written =
      preferences_path(nullptr, 1, &path) == 0 && dictionary_write(x->mirror, kFileName, path) == KERR_NONE;
  if (written) {
    x->dirty = false;
  } else if (!x->warned) {
    // Warns only about the first failure. dirty stays true, which is what makes a later call try
    // again.
    x->warned = true;
    object_warn(&x->ob, "could not write %s: the calendar's entries are kept and written at the next change", kFileName);
  }
  // Listeners are told even when writing failed, because the table in memory has changed either
  // way.
  object_notify(x, ps_modified, nullptr);
}

// The time of an entry read from the file, in kernel seconds.
uint64_t timeOfEntry(t_dictionary *d, const char *key) {
  // Tries the text "timestring" first, then a number under "time". Text that does not parse gives
  // 0 and falls through to the noon of the day.
  long long local = 0;
  const char *text = nullptr;
  t_atom_long number = 0;
  if (dictionary_getstring(d, gensym("timestring"), &text) == KERR_NONE && text)
    local = std::strtoll(text, nullptr, 10);
  else if (dictionary_getlong(d, gensym("time"), &number) == KERR_NONE)
    local = number;
  if (local > 0) return systime_localseconds_to_seconds(uint64_t(local));
  // Noon of the day: the date conversion already gives the instant.
  t_datetime noon{std::atoi(key), std::atoi(key + 5), std::atoi(key + 8), 12, 0, 0, 0};
  // The fixed offsets rely on wellFormedKey having accepted the key. For "2024-03-05" the
  // conversions stop at the dashes and give 2024, 3 and 5.
  return systime_datetoseconds(&noon);
}

// Accepts the value as a string or as a symbol. A missing value gives the empty symbol and not
// null.
t_symbol *symbolOf(t_dictionary *d, const char *key) {
  const char *text = nullptr;
  if (dictionary_getstring(d, gensym(key), &text) == KERR_NONE && text) return gensym(text);
  t_symbol *s = nullptr;
  if (dictionary_getsym(d, gensym(key), &s) == KERR_NONE && s) return s;
  return gensym("");
}

// Returns a new entry that the caller owns, or null when the path is missing or cannot be
// resolved, in which case the entry is left out of the table. The key serves only as the fallback
// for the time.
t_datedevent *datedevent_fromdictionary(t_dictionary *d, const char *key) {
  const char *pathname = nullptr;
  if (dictionary_getstring(d, gensym("pathname"), &pathname) != KERR_NONE || !pathname) return nullptr;
  short path = 0;
  char file[MAX_PATH_CHARS];
  if (path_frompathname(pathname, &path, file) != 0) return nullptr;
  auto *e = new t_datedevent{timeOfEntry(d, key), symbolOf(d, "kind"), pathname, "", symbolOf(d, "type"), nullptr};
  const char *name = nullptr;
  if (dictionary_getstring(d, gensym("name"), &name) == KERR_NONE && name) e->name = name;
  filekind_getname(file, path, &e->filekind);
  return e;
}

void calendar_fromdictionary(t_calendar *x, t_dictionary *d) {
  g_loading = true;
  long count = 0;
  t_symbol **keys = nullptr;
  dictionary_getkeys(d, &count, &keys);
  for (long i = 0; i < count; ++i) {
    if (!wellFormedKey(keys[i]->s_name)) {
      cpost("calendar: skipping the day \"%s\" of %s, not a date", keys[i]->s_name, kFileName);
      continue;
    }
    long n = 0;
    t_atom *atoms = nullptr;
    if (dictionary_getatoms(d, keys[i], &n, &atoms) != KERR_NONE || n < 1) continue;
    std::vector<t_datedevent *> &day = (*x->days)[keys[i]->s_name];
    // The file's entries replace what the day held in memory, so reading the same day twice does
    // not double it.
    freeDay(day);
    for (long k = 0; k < n; ++k) {
      // Anything in the day's array that is not a dictionary is skipped, and the rest of the day
      // is still read.
      if (atom_gettype(atoms + k) != atomtype_obj) continue;
      t_object *o = static_cast<t_object *>(atom_getobj(atoms + k));
      if (!o || object_classname(o) != gensym("dictionary")) continue;
      if (t_datedevent *e = datedevent_fromdictionary(reinterpret_cast<t_dictionary *>(o), keys[i]->s_name))
        day.push_back(e);
    }
  }
  if (keys) dictionary_freekeys(d, count, keys);
  g_loading = false;
}

void load(t_calendar *x) {
  short path = 0;
  // Without a preferences folder or a readable file the calendar simply starts empty.
  if (preferences_path(nullptr, 1, &path) != 0) return;
  t_dictionary *d = nullptr;
  if (dictionary_read(kFileName, path, &d) != KERR_NONE || !d) return;
  calendar_fromdictionary(x, d);
  // The entries hold their own strings and symbols by now, so the dictionary can go.
  object_free(d);
}

// ---- the class ----

void *calendar_new() {
  auto *x = static_cast<t_calendar *>(object_alloc(g_class));
  if (!x) return nullptr;
  x->days = new DayTable;
  x->mirror = nullptr;
  x->dirty = false;
  x->warned = false;
  return x;
}

// The mirror holds copies of the entries, not the entries themselves, so both are freed. Nothing
// is saved here; calendar_close does that beforehand.
void calendar_free(t_calendar *x) {
  if (x->mirror) object_free(x->mirror);
  for (auto &entry : *x->days) freeDay(entry.second);
  delete x->days;
}

// Last chance to write entries whose earlier write failed; with nothing dirty it has no effect.
void quitTask(void *) {
  if (g_store) calendar_autosave(g_store);
}

}  // namespace

namespace zel::learning {

void calendar_setclock(uint64_t (*now)()) { g_clock = now; }
uint64_t calendar_now() { return g_clock ? g_clock() : systime_seconds(); }

void calendar_close() {
  if (!g_store) return;
  // Saving comes first, while the store is still complete. g_store is then cleared before the
  // object is freed, so that code called during the release finds no store and not a
  // half-destroyed one.
  calendar_autosave(g_store);
  t_calendar *x = std::exchange(g_store, nullptr);
  object_unregister(x);
  freeobject(&x->ob);
}

t_calendar *calendar_get() { return g_store; }

// Returns the previous opener, so a caller can put it back later.
CalendarFileOpener calendar_setfileopener(CalendarFileOpener open) { return std::exchange(g_opener, open); }

void calendar_openentry(const t_datedevent *e) {
  if (!e || !g_opener) return;
  // Stays 0 when the type symbol has no file type, and the opener is then called with 0.
  t_fourcc type = 0;
  fileformat_symtofiletype(e->type, &type);
  short path = 0;
  char name[MAX_PATH_CHARS];
  if (path_frompathname(e->pathname.c_str(), &path, name) != 0) return;
  g_opener(name, path, type);
}

// Null when there is no store or the day has no record. The entries still belong to the store, and
// recording the same file and type again on that day deletes the old one, so do not keep the
// pointers.
const std::vector<t_datedevent *> *calendar_dayentries(long year, long month, long day) {
  if (!g_store) return nullptr;
  auto it = g_store->days->find(dayKey(year, month, day));
  return it == g_store->days->end() ? nullptr : &it->second;
}

}  // namespace zel::learning

extern "C" {

void calendar_init(void) {
  // The class and the quit task are set up once only, which allows repeated calls such as the one
  // from calendar_addevent.
  if (!g_class) {
    t_class *c = class_new("calendar", asMethod(calendar_new), asMethod(calendar_free), sizeof(t_calendar), nullptr, 0);
    class_addmethod(c, asMethod(calendar_numitemsinrange), "numitemsinrange", atomtype_cant, 0);
    class_addmethod(c, asMethod(calendar_getnthiteminrange), "getnthiteminrange", atomtype_cant, 0);
    class_register(ps_nobox, c);
    g_class = c;
    quittask_install(asMethod(quitTask), nullptr);
  }
  calendarwindow_initclass();
  calendar_open();
}

void calendar_open(void) {
  // Does nothing when a store is already open or the class does not exist yet, so calendar_init
  // has to come first.
  if (g_store || !g_class) return;
  short path = 0;
  if (preferences_path(nullptr, 1, &path) != 0) return;
  auto *x = static_cast<t_calendar *>(calendar_new());
  if (!x) return;
  object_register_unique(ps_nobox, gensym("calendar"), x);
  // Set before loading, so a recording made during the load finds this store and does not try to
  // open another.
  g_store = x;
  load(x);
}

// Records the event under today's key and saves at once. Calls are ignored while the recent list
// is being initialised, and for a null path.
void calendar_addevent(const char *pathname, const char *name, t_symbol *type, t_symbol *kind) {
  if (recent_initializing() || !pathname) return;
  if (!g_store) calendar_init();
  t_calendar *x = g_store;
  if (!x) return;
  const uint64_t now = zel::learning::calendar_now();
  short path = 0;
  char file[MAX_PATH_CHARS];
  // Tested before the table is touched, because looking up the day below creates it when missing.
  if (path_frompathname(pathname, &path, file) != 0) return;
  auto *e = new t_datedevent{now, kind, pathname, name ? name : "", type, nullptr};
  filekind_getname(file, path, &e->filekind);
  const std::string key = dayKeyOf(now);
  std::vector<t_datedevent *> &day = (*x->days)[key];
  // The file and type are compared, not the kind. A file recorded at 9:00 and again at 15:00
  // leaves one entry, with the later time and at the end of the day. At most one can match, and
  // erasing invalidates the iterator, hence the break.
  for (auto it = day.begin(); it != day.end(); ++it)
    if ((*it)->type == type && (*it)->pathname == e->pathname) {
      delete *it;
      day.erase(it);
      break;
    }
  day.push_back(e);
  // Without a mirror there is nothing to update: calendar_autosave builds it from the table, which
  // already holds the new entry.
  if (x->mirror) putDay(x->mirror, key, day);
  if (g_loading) return;
  x->dirty = true;
  calendar_autosave(x);
}

long calendar_numitemsinrange(t_calendar *x, t_symbol *range) {
  if (!x) return 0;
  long count = 0;
  for (const std::string &key : daysOfRange(x, range)) {
    auto it = x->days->find(key);
    if (it != x->days->end()) count += long(it->second.size());
  }
  return count;
}

// Counts through the days in the same order as calendar_numitemsinrange. If 7 days ago has two
// entries and 9 days ago three, n = 3 in "last2weeks" skips the first two, leaving n = 1, the
// second entry of the later-visited day. When n is past the end, out is left untouched, so callers
// should preset it. Ranges are worked out from the current time at each call, so an index may
// shift at midnight.
void calendar_getnthiteminrange(t_calendar *x, t_symbol *range, long n, t_datedevent **out) {
  if (!x || n < 0 || !out) return;
  for (const std::string &key : daysOfRange(x, range)) {
    auto it = x->days->find(key);
    if (it == x->days->end()) continue;
    if (n < long(it->second.size())) {
      *out = it->second[size_t(n)];
      return;
    }
    n -= long(it->second.size());
  }
}

void calendar_search(const char *filename, t_symbol *type, int flags, t_datetime *date, t_symbol **kind) {
  // kind is both input and output: with flag 2 its value is the kind to look for, and it must be
  // read before the next line clears it.
  t_symbol *wanted = (flags & 2) && kind ? *kind : nullptr;
  if (kind) *kind = nullptr;
  if (date) *date = t_datetime{};
  if (!g_store || !filename) return;
  auto visit = [&](const std::vector<t_datedevent *> &day) {
    for (const t_datedevent *e : day) {
      if (e->type != type) continue;
      char folder[MAX_PATH_CHARS], name[MAX_PATH_CHARS];
      path_splitnames(e->pathname.c_str(), folder, name);
      // Only the file name is compared, so movies or patchers of the same name in different
      // folders match alike.
      if (std::strcmp(name, filename) != 0) continue;
      if (date) systime_secondstodate(e->time, date);
      if (kind) *kind = e->kind;
      return !wanted || e->kind == wanted;
    }
    return false;
  };
  // Flag 1 searches from the oldest day, otherwise the newest day comes first. Within a day the
  // order is that of recording in both cases.
  if (flags & 1) {
    for (const auto &entry : *g_store->days)
      if (visit(entry.second)) return;
  } else {
    for (auto it = g_store->days->rbegin(); it != g_store->days->rend(); ++it)
      if (visit(it->second)) return;
  }
}

// Gives 0 for a day without a record, 2 when at least one entry is a completed lesson, and 1
// otherwise.
long calendar_getdaystate(long year, long month, long day) {
  const std::vector<t_datedevent *> *entries = zel::learning::calendar_dayentries(year, month, day);
  if (!entries) return 0;
  for (const t_datedevent *e : *entries)
    if (e->kind == gensym("completed_lesson")) return 2;
  return 1;
}

// Uses calendar_now, so a clock set through calendar_setclock also decides what today is.
long calendar_todayisspecial(void) {
  t_datetime today{};
  systime_secondstodate(zel::learning::calendar_now(), &today);
  return calendar_getdaystate(today.year, today.month, today.day);
}

}  // extern "C"
