// The activity calendar store: recording, the day states, the named ranges,
// searching, and the file "zelcalendar.json" it reads and rewrites.
#include <cstdlib>
#include <fstream>
#include <sstream>

#include "browser/learning/calendar_testing.h"
#include "tests/browser/learning/calendar_fixture.h"
#include "zel/host/method.h"
#include "zel/zel.h"

namespace zel::test::learning {
namespace {

using Strings = std::vector<std::string>;

// A file that cannot be opened reads as an empty string, so a missing file shows up as a failed
// comparison or search.
std::string readAll(const std::string &file) {
  std::ifstream in(file, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// The stream is a temporary that closes at the end of the statement, so the bytes are in the file
// before the next line runs.
void writeAll(const std::string &file, const std::string &bytes) { std::ofstream(file, std::ios::binary) << bytes; }

// The store is fetched anew on each call and may be null, in which case the count is expected to
// be 0.
long count(const char *range) { return calendar_numitemsinrange(zel::learning::calendar_get(), gensym(range)); }

// A client of the store that counts its "modified" notifications.
struct Listener {
  // The object header comes first, so a pointer to the listener also serves as a pointer to its
  // object.
  t_object ob;
  long modified;
};
t_class *listenerClass() {
  static t_class *c = [] {
    t_class *k = class_new("calendar_test_listener", nullptr, nullptr, sizeof(Listener), nullptr, 0);
    // Other notifications reach the same handler, so the message is compared before counting.
    class_addmethod(k, zel::asMethod(+[](Listener *x, t_symbol *, t_symbol *msg, void *, void *) {
                      if (msg == gensym("modified")) ++x->modified;
                      return KERR_NONE;
                    }),
                    "notify", atomtype_cant, 0);
    class_register(gensym("nobox"), k);
    return k;
  }();
  return c;
}

// Recording the same file and type again on one day removes the older entry and appends the new
// one. The list goes from a, b to b, a, with the new kind and time on a.
TEST_F(CalendarTest, TheSameFileAndTypeTwiceOnOneDayLeavesOneEntryAtTheEnd) {
  loadRecents();
  calendar_init();
  record("a.zellesson");
  record("b.zellesson");
  // Moving the clock by a minute makes the old and new times differ, so the check on the last
  // entry can tell them apart.
  setNow(now() + 60);
  record("a.zellesson", "completed_lesson");
  EXPECT_EQ(day(2026, 3, 15), (Strings{"lesson:Title of b.zellesson", "completed_lesson:Title of a.zellesson"}));
  EXPECT_EQ(zel::learning::calendar_dayentries(2026, 3, 15)->back()->time, now()) << "the newer time";
  // The kind plays no part in finding the older entry, but the type does: as JSON the same file
  // gets a third entry.
  record("a.zellesson", "document", "JSON");
  EXPECT_EQ(day(2026, 3, 15).size(), 3u) << "another type is another entry";
  setNow(at(2026, 3, 16, 9));
  record("a.zellesson");
  EXPECT_EQ(day(2026, 3, 16), (Strings{"lesson:Title of a.zellesson"}));
  EXPECT_EQ(day(2026, 3, 15).size(), 3u) << "the day before keeps its own";
}

// State 2 stands for a day with a completed lesson and 1 for a day without one. On the 15th the
// repeat at 11 replaces the completion of 8 o'clock, so the state drops from 2 to 1, while the
// 14th keeps its completion.
TEST_F(CalendarTest, ALessonShownAgainAfterItsCompletionIsStartedTodayButCompletedBefore) {
  loadRecents();
  calendar_init();
  setNow(at(2026, 3, 14, 10));
  record("l.zellesson");
  record("l.zellesson", "completed_lesson");
  EXPECT_EQ(day(2026, 3, 14), (Strings{"completed_lesson:Title of l.zellesson"}));
  EXPECT_EQ(calendar_getdaystate(2026, 3, 14), 2);
  setNow(at(2026, 3, 15, 8));
  record("l.zellesson");
  record("l.zellesson", "completed_lesson");
  EXPECT_EQ(calendar_todayisspecial(), 2);
  setNow(at(2026, 3, 15, 11));
  record("l.zellesson");
  EXPECT_EQ(day(2026, 3, 15), (Strings{"lesson:Title of l.zellesson"}));
  EXPECT_EQ(calendar_todayisspecial(), 1);
  t_symbol *kind = gensym("completed_lesson");
  t_datetime date{};
  // Flag 2 asks for the kind passed in. The newest entry, of the 15th, is a plain lesson and is
  // passed over, so the search ends at the 14th, 10 o'clock.
  calendar_search("l.zellesson", gensym("lesson"), 2, &date, &kind);
  EXPECT_EQ(kind, gensym("completed_lesson"));
  EXPECT_EQ(date.day, 14) << "the completion of the day before";
  EXPECT_EQ(date.hour, 10);
}

TEST_F(CalendarTest, NothingIsRecordedBeforeTheRecentFilesLoadOrForAPathThatDoesNotResolve) {
  calendar_init();
  // This record is dropped, not queued: the count is still 0 after the recent files have loaded.
  record("early.zellesson");
  EXPECT_EQ(count("today"), 0) << "the recent files are not loaded yet";
  loadRecents();
  calendar_addevent("/no/such/folder/x.zellesson", "x", gensym("lesson"), gensym("lesson"));
  calendar_addevent(nullptr, "x", gensym("lesson"), gensym("lesson"));
  EXPECT_EQ(count("today"), 0);
  EXPECT_EQ(calendar_todayisspecial(), 0);
  record("late.zellesson");
  EXPECT_EQ(count("today"), 1);
}

TEST_F(CalendarTest, WithoutAPreferencesFolderThereIsNoStoreAndNothingCounts) {
  loadRecents();
  TempFolder blocked;
  blocked.write("file", "");
  // The data home is placed below a regular file, so no folder can be created there and the
  // preferences path fails.
  setenv("XDG_DATA_HOME", blocked.file("file/data").c_str(), 1);
  calendar_init();
  EXPECT_EQ(zel::learning::calendar_get(), nullptr);
  // Recording must not bring a store into being either, and the queries after it have to cope with
  // a null one.
  record("a.zellesson");
  EXPECT_EQ(zel::learning::calendar_get(), nullptr);
  EXPECT_EQ(count("today"), 0);
  EXPECT_EQ(calendar_getdaystate(2026, 3, 15), 0);
  EXPECT_EQ(calendar_todayisspecial(), 0);
}

TEST_F(CalendarTest, TheFileHoldsOneArrayPerDayWithTheEntriesKeysInOrder) {
  loadRecents();
  calendar_init();
  // The two days are recorded in date order and each ends with one entry, so the expected text has
  // two arrays of one object.
  setNow(at(2026, 3, 5, 9, 30, 15));
  record("a.zellesson");
  // Shown in the morning, completed at noon: the file keeps the one entry.
  setNow(at(2026, 3, 15, 8));
  record("b.zellesson", "lesson");
  setNow(at(2026, 3, 15, 12));
  record("b.zellesson", "completed_lesson");
  const std::string a = folder.file("a.zellesson"), b = folder.file("b.zellesson");
  // The file keeps local seconds as text, while entries in memory hold kernel seconds, hence the
  // conversion.
  auto local = [](uint64_t s) { return std::to_string(systime_seconds_to_localseconds(s)); };
  // The kernel's JSON writer: tabs, " : ", an array's objects opened on its line.
  auto entry = [&](uint64_t time, const std::string &path, const char *name, const char *kind) {
    // The comparison is byte for byte, so key order, tabs and the blanks around the brackets are
    // all part of what is checked.
    return "[ \t\t{\n"
           "\t\t\t\"timestring\" : \"" + local(time) + "\",\n"
           "\t\t\t\"pathname\" : \"" + path + "\",\n"
           "\t\t\t\"name\" : \"" + name + "\",\n"
           "\t\t\t\"kind\" : \"" + kind + "\",\n"
           "\t\t\t\"type\" : \"lesson\"\n"
           "\t\t}\n ]";
  };
  const std::string golden = "{\n\t\"2026-03-05\" : " +
                             entry(at(2026, 3, 5, 9, 30, 15), a, "Title of a.zellesson", "lesson") +
                             ",\n\t\"2026-03-15\" : " +
                             entry(at(2026, 3, 15, 12), b, "Title of b.zellesson", "completed_lesson") + "\n}\n";
  EXPECT_EQ(readAll(calendarFile()), golden);
}

TEST_F(CalendarTest, ReadingPrefersTimestringAcceptsTimeAndFallsBackToNoonOfTheDay) {
  loadRecents();
  const std::string f = makeFile("f.zellesson"), g = makeFile("g.zellesson"), h = makeFile("h.zellesson");
  const uint64_t nine = at(2026, 3, 1, 9), ten = at(2026, 3, 1, 10);
  auto local = [](uint64_t s) { return std::to_string(systime_seconds_to_localseconds(s)); };
  // F has both times and takes timestring, so 9 o'clock wins over 10. G has only time and gets 10.
  // H has a timestring of 0, which counts as no time, so it gets noon of the day named by the key.
  // The last two have a path that does not resolve and no path at all, and are dropped.
  writeAll(calendarFile(),
           "{\"2026-03-01\": ["
           "{\"timestring\": \"" + local(nine) + "\", \"time\": " + local(ten) + ", \"pathname\": \"" + f +
               "\", \"name\": \"F\", \"kind\": \"lesson\", \"type\": \"lesson\"},"
           "{\"time\": " + local(ten) + ", \"pathname\": \"" + g +
               "\", \"name\": \"G\", \"kind\": \"lesson\", \"type\": \"lesson\"},"
           "{\"timestring\": \"0\", \"pathname\": \"" + h +
               "\", \"name\": \"H\", \"kind\": \"completed_lesson\", \"type\": \"lesson\"},"
           "{\"pathname\": \"/gone/away.zellesson\", \"name\": \"X\", \"kind\": \"lesson\", \"type\": \"lesson\"},"
           "{\"name\": \"no path\", \"kind\": \"lesson\", \"type\": \"lesson\"}]}");
  calendar_init();
  const auto *entries = zel::learning::calendar_dayentries(2026, 3, 1);
  // The list is dereferenced below, so the test has to stop here if the day is missing.
  ASSERT_NE(entries, nullptr);
  ASSERT_EQ(entries->size(), 3u) << "entries that do not resolve are dropped";
  struct Row {
    const char *name;
    uint64_t time;
  };
  const Row rows[] = {{"F", nine}, {"G", ten}, {"H", at(2026, 3, 1, 12)}};
  for (size_t i = 0; i < 3; ++i) {
    SCOPED_TRACE(rows[i].name);
    EXPECT_EQ((*entries)[i]->name, rows[i].name);
    EXPECT_EQ((*entries)[i]->time, rows[i].time);
    EXPECT_EQ((*entries)[i]->type, gensym("lesson"));
    EXPECT_NE((*entries)[i]->filekind, nullptr);
  }
  // H is a completed lesson, which lifts the whole day to state 2.
  EXPECT_EQ(calendar_getdaystate(2026, 3, 1), 2);
}

TEST_F(CalendarTest, ADayWhoseEntriesAllFailKeepsAnEmptyListWrittenBackEmpty) {
  loadRecents();
  // Only the first key has the full form of four, two and two digits. Its single entry does not
  // resolve, which leaves the day with an empty list, while the other keys are not taken over as
  // days.
  writeAll(calendarFile(),
           "{\"2026-03-02\": [{\"pathname\": \"/gone/a.zellesson\", \"name\": \"A\", \"kind\": \"lesson\", "
           "\"type\": \"lesson\"}], \"2026-3-2\": [{\"pathname\": \"/x\"}], \"20\": [1], \"abcd-ef-gh\": [1]}");
  calendar_init();
  // The state is 1 and not 0 because the day itself exists, even with nothing in it.
  EXPECT_EQ(calendar_getdaystate(2026, 3, 2), 1) << "a day with an empty list";
  // A change is needed to make the store rewrite the file.
  record("now.zellesson");
  const std::string text = readAll(calendarFile());
  EXPECT_NE(text.find("\"2026-03-02\" : [  ]"), std::string::npos) << text;
  // The quotes around 20 matter, since the bare digits also occur in the valid dates.
  for (const char *bad : {"2026-3-2", "\"20\"", "abcd"}) EXPECT_EQ(text.find(bad), std::string::npos) << bad;
}

TEST_F(CalendarTest, EverySaveNotifiesModified) {
  loadRecents();
  calendar_init();
  t_object *store = reinterpret_cast<t_object *>(zel::learning::calendar_get());
  ASSERT_NE(store, nullptr);
  auto *l = static_cast<Listener *>(object_alloc(listenerClass()));
  l->modified = 0;
  // Attaching subscribes the listener to the store, so it must happen before the first record.
  object_attach_byptr(l, store);
  record("a.zellesson");
  record("b.zellesson");
  // Two records mean two saves, and each save sends one notification.
  EXPECT_EQ(l->modified, 2);
  // Detached before it is freed, so the store does not notify an object that is gone.
  object_detach_byptr(l, store);
  freeobject(&l->ob);
}

TEST_F(CalendarTest, AFailedWriteKeepsTheEntriesAndWritesThemAtTheNextChange) {
  loadRecents();
  calendar_init();
  record("a.zellesson");
  const std::string file = calendarFile();
  // The first record has already written the file, and mkdir would fail while it is in the way.
  std::remove(file.c_str());
  // A folder where the file should be: the write fails.
  ASSERT_EQ(system(("mkdir '" + file + "'").c_str()), 0);
  record("b.zellesson");
  // rmdir succeeds only on an empty folder, so this also shows that the failed write left nothing
  // inside.
  EXPECT_EQ(system(("rmdir '" + file + "'").c_str()), 0);
  // The third record writes the whole store, not just its own entry, which brings b into the file
  // as well.
  record("c.zellesson");
  const std::string text = readAll(file);
  for (const char *name : {"a.zellesson", "b.zellesson", "c.zellesson"})
    EXPECT_NE(text.find(name), std::string::npos) << name;
}

TEST_F(CalendarTest, AnUnsavedEntryIsWrittenWhenTheStoreCloses) {
  loadRecents();
  calendar_init();
  const std::string file = calendarFile();
  // This needs the path to be free, so it also relies on calendar_init not writing a file for an
  // empty store.
  ASSERT_EQ(system(("mkdir '" + file + "'").c_str()), 0);
  record("a.zellesson");
  EXPECT_EQ(system(("rmdir '" + file + "'").c_str()), 0);
  // No further change happens after the obstacle is gone, so only closing can have written the
  // entry. TearDown closes once more, which must do no harm.
  zel::learning::calendar_close();
  EXPECT_NE(readAll(file).find("a.zellesson"), std::string::npos);
}

// Day n holds n + 1 entries, so neighbouring days differ in number and a range that begins or ends
// a day off gives a wrong sum.
TEST_F(CalendarTest, TheRangesCountTheirDays) {
  loadRecents();
  calendar_init();
  const uint64_t today = now();
  // Entries n days ago, n + 1 of them on day n, for n = 0 .. 35.
  for (long n = 0; n <= 35; ++n) {
    // Stepping back in whole days of 86400 seconds starts from noon, so a clock change of an hour
    // does not push an entry onto a neighbouring date.
    setNow(today - uint64_t(n) * 86400);
    for (long k = 0; k <= n; ++k) record("d" + std::to_string(n) + "_" + std::to_string(k));
  }
  // Ranges are measured from the clock, so it has to return to today before counting.
  setNow(today);
  auto sum = [](long from, long to) {
    long s = 0;
    for (long n = from; n <= to; ++n) s += n + 1;
    return s;
  };
  struct Row {
    const char *range;
    long expected;
  };
  // The sums are 77 for days 7 to 13, 360 for days 14 to 29 and 201 for days 30 to 35. Day 7
  // counts both by itself and in last2weeks. A name that is no range counts 0.
  const Row rows[] = {{"today", 1},         {"yesterday", 2},         {"2daysago", 3},   {"3daysago", 4},
                      {"4daysago", 5},      {"5daysago", 6},          {"6daysago", 7},   {"7daysago", 8},
                      {"last2weeks", sum(7, 13)}, {"last30days", sum(14, 29)}, {"morethan30days", sum(30, 35)},
                      {"nextweek", 0},      {"", 0}};
  for (const Row &r : rows) {
    SCOPED_TRACE(r.range);
    EXPECT_EQ(count(r.range), r.expected);
  }
}

TEST_F(CalendarTest, TheNthItemOfARangeGoesByDayThenListOrderAndLeavesTheValuePastTheEnd) {
  loadRecents();
  calendar_init();
  const uint64_t today = now();
  setNow(today - 8 * 86400);
  record("eight_a");
  record("eight_b");
  setNow(today - 10 * 86400);
  record("ten");
  setNow(today);
  t_calendar *store = zel::learning::calendar_get();
  // Both days lie within days 7 to 13. The nearer day comes first, so indexes 0 and 1 are the
  // entries of 8 days ago in recorded order and index 2 is the one of 10 days ago.
  const char *expected[] = {"Title of eight_a", "Title of eight_b", "Title of ten"};
  for (long n = 0; n < 3; ++n) {
    t_datedevent *e = nullptr;
    calendar_getnthiteminrange(store, gensym("last2weeks"), n, &e);
    ASSERT_NE(e, nullptr) << n;
    EXPECT_EQ(e->name, expected[n]);
  }
  // The address of a local entry serves as a marker: if the call leaves the pointer alone, it
  // still points there.
  t_datedevent kept{}, *e = &kept;
  // With three items, 3 is the first index past the end, and a negative one is treated the same
  // way.
  for (long n : {3L, 4L, -1L}) {
    calendar_getnthiteminrange(store, gensym("last2weeks"), n, &e);
    EXPECT_EQ(e, &kept) << n;
  }
  calendar_getnthiteminrange(store, gensym("unknown"), 0, &e);
  EXPECT_EQ(e, &kept);
}

TEST_F(CalendarTest, SearchGoesNewestFirstUnlessAskedAndMatchesFileNamesWithoutFolders) {
  loadRecents();
  calendar_init();
  TempFolder other;
  other.write("s.zellesson", "{}");
  // After the records below, the 1st holds a completion, the 3rd a lesson of the same file name in
  // another folder, and the 5th a lesson and a JSON document.
  setNow(at(2026, 3, 1, 9));
  record("s.zellesson", "completed_lesson");
  setNow(at(2026, 3, 3, 9));
  calendar_addevent(other.file("s.zellesson").c_str(), "other", gensym("lesson"), gensym("lesson"));
  setNow(at(2026, 3, 5, 9));
  record("s.zellesson", "lesson");
  record("s.zellesson", "document", "JSON");
  // The full path of the file in the other folder lives as long as the rows.
  const std::string elsewhere = folder.file("s.zellesson");
  struct Row {
    const char *file, *type;
    int flags;
    const char *kindIn, *kindOut;
    int day;
  };
  // Bit 1 of the flags searches oldest first and bit 2 asks for the kind passed in. With 3 the
  // search starts at the 1st, passes over the completion and stops at the lesson of the 3rd. When
  // no kind fits, the last entry visited with the right name and type is returned. Names are
  // compared with case, and a full path matches nothing.
  const Row rows[] = {
      {"s.zellesson", "lesson", 0, nullptr, "lesson", 5},
      {"s.zellesson", "lesson", 1, nullptr, "completed_lesson", 1},
      {"s.zellesson", "lesson", 2, "completed_lesson", "completed_lesson", 1},
      {"s.zellesson", "lesson", 3, "lesson", "lesson", 3},
      {"s.zellesson", "JSON", 0, nullptr, "document", 5},
      {"s.zellesson", "lesson", 2, "helpfile", "completed_lesson", 1},  // the last one visited
      {"S.zellesson", "lesson", 0, nullptr, nullptr, 0},
      {elsewhere.c_str(), "lesson", 0, nullptr, nullptr, 0},
      {"s.zellesson", "other", 0, nullptr, nullptr, 0},
  };
  for (const Row &r : rows) {
    SCOPED_TRACE(std::string(r.file) + " " + r.type + " " + std::to_string(r.flags));
    // Kind and date start with values no result has, so a cleared output can be told from one that
    // was never written.
    t_symbol *kind = r.kindIn ? gensym(r.kindIn) : gensym("junk");
    t_datetime date{1, 1, 1, 1, 1, 1, 1};
    calendar_search(r.file, gensym(r.type), r.flags, &date, &kind);
    EXPECT_EQ(kind, r.kindOut ? gensym(r.kindOut) : nullptr);
    EXPECT_EQ(date.day, r.day);
    if (!r.kindOut) {
      EXPECT_EQ(date.year, 0) << "the date is cleared";
    }
  }
}

}  // namespace
}  // namespace zel::test::learning
