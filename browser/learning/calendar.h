// The activity calendar store: one "calendar" object (nobox) holding what the
// user did with which file, day by local day, mirrored whole to
// "zelcalendar.json" in the preferences folder after every recorded entry.
// The store owns its entries; readers hold references only while the store
// lives (it lives until the program quits). Main thread only.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "zel/systime.h"
#include "zel/zel_types.h"

// One recorded entry.
struct t_datedevent {
  uint64_t time;         // kernel seconds (since 1904, UTC)
  t_symbol *kind;        // "lesson", "completed_lesson", "document", ...
  std::string pathname;  // absolute
  std::string name;      // shown text
  t_symbol *type;        // the file's type name
  t_symbol *filekind;    // chosen when made, never stored
};

struct t_calendar;

extern "C" {

// Registers the store's class and the calendar window's, then opens the store.
void calendar_init(void);
// Makes the one store and reads the file; nothing without a preferences folder.
void calendar_open(void);
// Records an entry for now; nothing while the recent files load, without a
// store or for a path that does not resolve.
void calendar_addevent(const char *pathname, const char *name, t_symbol *type, t_symbol *kind);
long calendar_numitemsinrange(t_calendar *x, t_symbol *range);
// *out is left as it was when n is not below the range's count.
void calendar_getnthiteminrange(t_calendar *x, t_symbol *range, long n, t_datedevent **out);
// Finds a day with an entry for the file name (no folders) and type; flags 1
// oldest day first, 2 look for the kind passed in *kind. *kind null when none.
void calendar_search(const char *filename, t_symbol *type, int flags, t_datetime *date, t_symbol **kind);
// 0 no entries that day (or no store), 2 a completed lesson, else 1.
long calendar_getdaystate(long year, long month, long day);
long calendar_todayisspecial(void);

}  // extern "C"

namespace zel::learning {

// The store, or null when none could be made.
t_calendar *calendar_get();
// The entries of a local date in recording order (null when the day has none).
const std::vector<t_datedevent *> *calendar_dayentries(long year, long month, long day);

// Opens an entry's file as the recent files do: its type name as a file type,
// nothing when the path no longer resolves. The application hands its opener
// over at start-up; without one nothing opens.
void calendar_openentry(const t_datedevent *e);
using CalendarFileOpener = void (*)(const char *name, short path, t_fourcc type);
// Answers the opener it replaces (tests put it back).
CalendarFileOpener calendar_setfileopener(CalendarFileOpener open);

}  // namespace zel::learning
