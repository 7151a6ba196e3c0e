// The diagnostics and developer messages of "zel": listings of internal
// state for the console and small exercises of kernel parts. None of them
// changes a document; the fault triggers only say that they do nothing.

#include <atomic>
#include <cinttypes>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>

#include "app/remote/remote_internal.h"
#include "app/supportinfo.h"
#include "app/zelobj_internal.h"
#include "browser/learning/refpage.h"
#include "zel/classfilename.h"
#include "zel/collective.h"
#include "zel/defer.h"
#include "zel/fileformat.h"
#include "zel/filekind.h"
#include "zel/finder.h"
#include "zel/fuzzy.h"
#include "zel/host/files.h"
#include "zel/host/method.h"
#include "zel/jdialog.h"
#include "zel/jfont.h"
#include "zel/midi.h"
#include "zel/path.h"
#include "zel/host/symbols.h"
#include "zel/pathcache.h"
#include "zel/qelem.h"
#include "zel/random.h"
#include "zel/sched.h"
#include "zel/zelstring.h"
#include "zel/systime.h"
#include "zel/systimer.h"
#include "zel/zeldebug.h"

// Answers console diagnostic messages: handlers print listings, flip debug switches, run small
// exercises of kernel calls, or accept a message and do nothing. addDeveloperMessages calls
// zeldebug_new and then hands one table of names, handlers and argument types to addMessages. The
// largest exercise is the allocation benchmark, where one message measures both from a clock and
// in the calling thread. Its run lengths are scaled by the shared atomic g_benchDivisor.
extern "C" void *zeldebug_new(void);

namespace zel::app {
namespace {

using zel::asMethod;

constexpr int kLong = atomtype_long, kFloat = atomtype_float, kSym = atomtype_sym, kDefLong = atomtype_deflong,
              kDefSym = atomtype_defsym, kGimme = atomtype_gimme;
constexpr size_t kMaxExternLine = 2048;

// A debugger is attached when the kernel names a tracer for this process;
// a trap without one would end the program.
bool debuggerAttached() {
  std::ifstream status("/proc/self/status");
  std::string line;
  // The label with its colon is 10 characters long, so parsing starts right after it and strtol
  // skips the white space. A value of 0 gives false, 4312 gives true. If the file can't be opened,
  // the loop never runs and the answer is false.
  while (std::getline(status, line))
    if (line.rfind("TracerPid:", 0) == 0) return std::strtol(line.c_str() + 10, nullptr, 10) != 0;
  return false;
}

// The trap is raised for off as well as for on, and before the flag changes.
void zelDebug(t_zelobj *, t_atom_long on) {
  if (debuggerAttached()) std::raise(SIGTRAP);
  zel_setdebugflag(on != 0);
  post("%s", on ? "turning on debugging" : "turning off debugging");
}

void zelSize(t_zelobj *) { post("%lld symbols in memory", (long long)symtab_total()); }

void zelGoto(t_zelobj *, t_atom_long month, t_atom_long day, t_atom_long year) {
  t_datetime d{};
  d.year = (int32_t)year;
  d.month = (int32_t)month;
  d.day = (int32_t)day;
  post("%llx", (unsigned long long)systime_datetoseconds(&d));
}

void zelPaths(t_zelobj *) { path_postlists(); }

void zelExterns(t_zelobj *) {
  post("%s", str_tr("Installed external objects"));
  long count = 0;
  t_symbol **names = nullptr;
  if (class_namespace_getclassnames(ps_box, &count, &names) != 0) return;
  for (long i = 0; i < count; ++i) {
    t_class *c = class_findbyname(ps_box, names[i]);
    short path = c ? class_getpath(c) : 0;
    if (!path) continue;
    char line[kMaxExternLine];
    // Bit 0x8000 marks a path that is printed as a folder; other nonzero paths are reported as
    // coming from a collective. Such a short is negative, but promotion to int keeps its low 16
    // bits, so the test holds: -32767 is 0x8001 there.
    if (path & 0x8000) {
      char folder[MAX_PATH_CHARS] = {};
      path_topathname(path, "", folder);
      // The slash is added only where the folder text lacks one, so both /ext and /ext/ with foo
      // give /ext/foo.
      size_t n = std::strlen(folder);
      std::snprintf(line, sizeof line, "%s%s%s", folder, n && folder[n - 1] == '/' ? "" : "/", names[i]->s_name);
    } else {
      std::snprintf(line, sizeof line, "%s (%s)", names[i]->s_name, str_tr("installed from a collective"));
    }
    post(" %s", line);
  }
  sysmem_freeptr(names);
}

// Prints s_thing as a bare number and never follows it, so it need not point at a valid object. A
// value of 255 is shown as ff (255).
void zelPrintsymvalue(t_zelobj *, t_symbol *s) {
  if (!s) return;
  auto value = reinterpret_cast<intptr_t>(s->s_thing);
  post("%s value %lx (%ld)", s->s_name, (unsigned long)value, (long)value);
}

// A missing symbol, an unknown class or an unset property ends in a null value, and then nothing
// is printed.
void zelPrintproperty(t_zelobj *, t_symbol *classname, t_symbol *property) {
  t_class *c = classname ? class_findbyname(ps_box, classname) : nullptr;
  t_symbol *value = c && property ? class_getproperty(c, property) : nullptr;
  if (value) post("property %s of %s is %s", property->s_name, classname->s_name, value->s_name);
}

// Floats given as a list, so that every count reaches the method whole.
void zelTestFloats(t_zelobj *, t_symbol *s, long argc, t_atom *argv) {
  // The count is the fifth character of the message's own name: test3floats gives '3' - '0' = 3. A
  // new row for this handler needs a single digit in that place.
  const long want = s->s_name[4] - '0';
  std::string format;
  // Runs to the count in the name, not to argc: surplus arguments are dropped and absent ones
  // print as 0. So test3floats with 1 and 2 posts f1=1.000000, f2=2.000000, f3=0.000000.
  for (long i = 0; i < want; ++i) {
    char part[64];
    std::snprintf(part, sizeof part, "%sf%ld=%f", i ? ", " : "", i + 1, i < argc ? (double)atom_getfloat(argv + i) : 0.0);
    format += part;
  }
  post("%s", format.c_str());
}

t_atom_long zelFuzzyTests(t_zelobj *) { return fuzzy_floatcmp_runtests() ? 1 : 0; }

void zelMempagealign(t_zelobj *, t_atom_long on) { sysmem_setmempagealign(on != 0); }

// The allocator's guard is exercised by the kernel's own tests; writing past
// a block here would corrupt the heap of a running program.
void zelMempagetest(t_zelobj *) {}

void purgeLog(t_object *x, t_symbol *, short, t_atom *) {
  cpost("testschedulepurge: %s\n", string_getptr(reinterpret_cast<t_string *>(x)));
}

// Schedules one call for each of four string objects and then frees the objects straight away, so
// the scheduler has to drop the calls with them. A line from purgeLog on the console means that a
// call was run after all.
void zelTestschedulepurge(t_zelobj *) {
  const char *texts[] = {"hello", "hello again", "hello", "again"};
  t_object *made[4] = {};
  for (int i = 0; i < 4; ++i) {
    made[i] = reinterpret_cast<t_object *>(string_new(texts[i]));
    if (made[i]) schedule_defer(made[i], asMethod(purgeLog), 1000000 + i * 666666, nullptr, 0, nullptr);
  }
  for (t_object *x : made)
    if (x) object_free(x);
}

// ---- the allocation benchmark

constexpr long kBenchSteps = 10240;
// Tests shrink the runs: sizes and step count are divided by this.
std::atomic<long> g_benchDivisor{1};

// Names the current thread and fills note, which is emptied first so that no earlier text remains.
// Only the main thread gets a note, while it is inside the scheduler's poll.
std::string threadName(std::string &note) {
  note.clear();
  if (systhread_ismainthread()) {
    if (sched_isinpoll()) note = " (isinpoll)";
    return "main";
  }
  return systhread_istimerthread() ? "timer" : "unknown";
}

// A span of block sizes before scaling, from base to base + range - 1. range must not be 0, since
// benchRun takes a remainder by it.
struct BenchRun {
  long base, range;
};

// Stores three doubles per step: size, allocation time, release time. records needs room for steps
// * 3 values, and benchReport relies on the same order.
void benchRun(double *records, long steps, BenchRun run, long divisor) {
  for (long i = 0; i < steps; ++i) {
    // Scaling can round down to 0, so the size is then lifted to 1. With base 32736, range 32735
    // and divisor 1, the largest block is 32736 + 32734 = 65470 bytes.
    long size = (run.base + (long)(rerand() % run.range)) / divisor;
    if (size < 1) size = 1;
    double t0 = systimer_gettime();
    void *block = sysmem_newptr((t_ptr_size)size);
    double t1 = systimer_gettime();
    sysmem_freeptr(block);
    double t2 = systimer_gettime();
    records[i * 3] = (double)size;
    records[i * 3 + 1] = t1 - t0;
    records[i * 3 + 2] = t2 - t1;
  }
}

// Each maximum keeps the size of its own block, as the slowest allocation and the slowest release
// can come from different steps. small selects the wording and the unit of the mean size: bytes,
// or megabytes of 1048576 bytes.
void benchReport(const double *records, long steps, bool small, const std::string &thread, const std::string &note) {
  double maxAlloc = 0, maxFree = 0, sumAlloc = 0, sumFree = 0, sumSize = 0;
  long maxAllocSize = 0, maxFreeSize = 0;
  for (long i = 0; i < steps; ++i) {
    const double size = records[i * 3], a = records[i * 3 + 1], f = records[i * 3 + 2];
    if (a > maxAlloc) maxAlloc = a, maxAllocSize = (long)size;
    if (f > maxFree) maxFree = f, maxFreeSize = (long)size;
    sumAlloc += a;
    sumFree += f;
    sumSize += size;
  }
  const double n = steps > 0 ? (double)steps : 1.0;
  if (small)
    post("in %s thread%s; size < SYSMEM_MAX_GETBYTES\n \t\t  max alloc time: %.3f ms for %ld bytes; avg alloc time: "
         "%.3f ms (%lu bytes)\n \t\t  max delloc time: %.3f ms for %ld bytes; avg dealloc time: %.3f ms\n",
         thread.c_str(), note.c_str(), maxAlloc, maxAllocSize, sumAlloc / n, (unsigned long)(sumSize / n), maxFree,
         maxFreeSize, sumFree / n);
  else
    post("in %s thread%s; size > SYSMEM_MAX_GETBYTES\n \t\t  max alloc time: %.3f ms for %ld bytes; avg alloc time: "
         "%.3f ms (%.4f MB)\n \t\t  max delloc time: %.3f ms for %ld bytes; avg dealloc time: %.3f ms\n",
         thread.c_str(), note.c_str(), maxAlloc, maxAllocSize, sumAlloc / n, sumSize / n / 1048576.0, maxFree,
         maxFreeSize, sumFree / n);
}

}  // namespace

// A divisor of 0 or less becomes 1, which keeps the divisions in membenchStep and benchRun
// defined. A step already running keeps the value it read at its start.
void setMembenchDivisor(long divisor) { g_benchDivisor = divisor > 0 ? divisor : 1; }

namespace {

// Runs the four size spans in the thread that calls it. clock is null for the direct call;
// otherwise the clock is freed at the end and its cell set to null, even if the records could not
// be allocated.
void membenchStep(t_clock **clock) {
  std::string note;
  const std::string thread = threadName(note);
  const long divisor = g_benchDivisor.load();
  // Keeps at least one step: a divisor of 1024 gives 10, while 20480 gives 0 and is raised to 1.
  const long steps = kBenchSteps / divisor > 0 ? kBenchSteps / divisor : 1;
  // Sized for the full 10240 steps, or 30720 doubles, whatever the divisor; steps can't exceed
  // that because the divisor is at least 1. Each call has its own buffer, so the two runs of one
  // message don't mix their records.
  auto *records = static_cast<double *>(sysmem_newptrclear((t_ptr_size)(kBenchSteps * 3 * sizeof(double))));
  if (records) {
    post("entering getbytes iteration in %s thread%s\n", thread.c_str(), note.c_str());
    const BenchRun runs[] = {{0, 32735}, {32736, 32735}, {1048576, 1048576}, {20971521, 1048576}};
    const char *announce[] = {nullptr, "entering 1. > getbytes iteration in %s thread%s\n",
                              "entering 2. > getbytes iteration in %s thread%s\n",
                              "entering 3. > getbytes iteration in %s thread%s\n"};
    for (int r = 0; r < 4; ++r) {
      if (announce[r]) post(announce[r], thread.c_str(), note.c_str());
      benchRun(records, steps, runs[r], divisor);
      benchReport(records, steps, r == 0, thread, note);
    }
    sysmem_freeptr(records);
  }
  if (clock && *clock) {
    freeobject(reinterpret_cast<t_object *>(*clock));
    *clock = nullptr;
  }
}

// The clock's owner: the cell that holds the clock, freed with it.
void membenchTick(t_clock **cell) {
  membenchStep(cell);
  delete cell;
}

void zelMembench(t_zelobj *) {
  rand_setseed(0);
  rerand();
  cpost("membench: overdrive is %s\n", zel::app::overdrive().actual.load() ? "on" : "off");
  // The cell is on the heap because the clock's tick can come after this function has returned. It
  // is also the tick's argument, through which the clock is found and freed. Once the clock
  // exists, the cell belongs to membenchTick; without one it is deleted here.
  auto *cell = new t_clock *(nullptr);
  *cell = clock_new(cell, asMethod(membenchTick));
  if (*cell) clock_fdelay(*cell, 0);
  else delete cell;
  membenchStep(nullptr);
}

void zelDebugipc(t_zelobj *, t_atom_long on) { zel::app::remote::setDiagnostics(on != 0); }

void zelPostobjectcasts(t_zelobj *, t_atom_long on) { zel_setpostobjectcasts(on != 0); }

// Fault triggers: a running program is not made to fail on request.
void zelCrash(t_zelobj *) { post("crash: developer fault triggers do nothing here"); }
void zelDebugbreak(t_zelobj *) { post("debugbreak: developer fault triggers do nothing here"); }

// These three do nothing, one for each argument shape the table needs: no arguments, a list, or
// one number.
void zelNothing(t_zelobj *) {}
void zelNothingGimme(t_zelobj *, t_symbol *, long, t_atom *) {}
void zelNothingLong(t_zelobj *, t_atom_long) {}

// The folders of the documentation generator, kept and never read.
t_symbol *g_refgenPaths[3] = {};
void zelSetrefgensource(t_zelobj *, t_symbol *s) { g_refgenPaths[0] = s; }
void zelSetrefgendestination(t_zelobj *, t_symbol *s) { g_refgenPaths[1] = s; }
void zelSetrefgentest(t_zelobj *, t_symbol *s) { g_refgenPaths[2] = s; }

void zelReportnonfactory(t_zelobj *) { zel_reportnonfactoryexternals_infolder(path_getsupportpath()); }

void zelTakedump(t_zelobj *) { sched_takedump(); }
void zelPrintqueue(t_zelobj *) { sched_printqueue(); }
void zelDumppathcache(t_zelobj *) { path_dumppathcache(); }
void zelFindertest(t_zelobj *) { finder_test(); }
void zelDumpxpcolls(t_zelobj *, t_atom_long on) { xpcoll_setdebug(on); }
void zelFormats(t_zelobj *) { fileformat_printlist(); }
void zelDumpkinds(t_zelobj *) { filekind_dump(); }
void zelMidilist(t_zelobj *) { sysmidi_listinfo(); }
// The number is accepted for old patchers; the name is looked up in the
// default folder.
void zelTestdialog(t_zelobj *, t_symbol *message, t_symbol *text) {
  // Filled in by the dialog and released here; an empty text is not posted.
  char *typed = nullptr;
  const long result = jdialog_showtext(message ? message->s_name : "", text ? text->s_name : "", 0, &typed);
  post("result is %d", (int)result);
  if (typed && *typed) post("and text is %s", typed);
  sysmem_freeptr(typed);
}
void zelNotypeinfo(t_zelobj *, t_atom_long on) { zel::files::setNoTypeInfo(on != 0); }
// The drawing layer answers these itself (it no longer keeps the settings).
void zelDebugrepaints(t_zelobj *, t_atom_long on) { jgraphics_setdebugrepaints((long)on); }
void zelCoalescerepaints(t_zelobj *, t_atom_long on) { jgraphics_setcoalescerepaintrectangles((long)on); }
void zelTriggerrepaints(t_zelobj *, t_atom_long on) { jgraphics_settriggerrepaintsfrommainthread((long)on); }
void zelInvalidaterefcache(t_zelobj *) { classinfo_provider_invalidate(classinfo_provider_get()); }
void zelPathtest(t_zelobj *, t_symbol *name, t_atom_long) { path_test(name ? name->s_name : ""); }

}  // namespace

void addDeveloperMessages(t_class *c) {
  zeldebug_new();
  // The types in braces must fit the handler's parameters after the t_zelobj: three numbers for
  // goto, but a symbol, a count and an atom list for kGimme. Change a handler's parameters and its
  // row together.
  const MessageRow rows[] = {
      {"debug", asMethod(zelDebug), Listed::yes, {kDefLong}},
      {"size", asMethod(zelSize), Listed::yes, {}},
      {"goto", asMethod(zelGoto), Listed::no, {kLong, kLong, kLong}},
      {"paths", asMethod(zelPaths), Listed::yes, {}},
      {"externs", asMethod(zelExterns), Listed::yes, {}},
      {"printsymvalue", asMethod(zelPrintsymvalue), Listed::no, {kSym}},
      {"printproperty", asMethod(zelPrintproperty), Listed::no, {kSym, kSym}},
      {"takedump", asMethod(zelTakedump), Listed::no, {}},
      {"printqueue", asMethod(zelPrintqueue), Listed::no, {}},
      {"printthreads", asMethod(zelNothing), Listed::no, {}},
      {"dumppathcache", asMethod(zelDumppathcache), Listed::yes, {}},
      {"findertest", asMethod(zelFindertest), Listed::no, {}},
      {"dumpxpcolls", asMethod(zelDumpxpcolls), Listed::no, {kLong}},
      {"formats", asMethod(zelFormats), Listed::no, {}},
      {"dumpkinds", asMethod(zelDumpkinds), Listed::no, {}},
      {"midilist", asMethod(zelMidilist), Listed::no, {}},
      {"pathtest", asMethod(zelPathtest), Listed::no, {kDefSym, kDefLong}},
      {"testdialog", asMethod(zelTestdialog), Listed::no, {kDefSym, kDefSym}},
      {"notypeinfo", asMethod(zelNotypeinfo), Listed::yes, {kLong}},
      {"debugrepaints", asMethod(zelDebugrepaints), Listed::no, {kLong}},
      {"coalescerepaintrectangles", asMethod(zelCoalescerepaints), Listed::no, {kLong}},
      {"triggerrepaintsfrommainthread", asMethod(zelTriggerrepaints), Listed::no, {kLong}},
      {"invalidaterefcache", asMethod(zelInvalidaterefcache), Listed::no, {}},
      {"test2floats", asMethod(zelTestFloats), Listed::no, {kGimme}},
      {"test3floats", asMethod(zelTestFloats), Listed::no, {kGimme}},
      {"test4floats", asMethod(zelTestFloats), Listed::no, {kGimme}},
      {"test5floats", asMethod(zelTestFloats), Listed::no, {kGimme}},
      {"runfuzzyfloatcmptests", asMethod(zelFuzzyTests), Listed::yes, {atomtype_cant}},
      {"mempagealign", asMethod(zelMempagealign), Listed::no, {kDefLong}},
      {"mempagetest", asMethod(zelMempagetest), Listed::no, {}},
      {"membench", asMethod(zelMembench), Listed::no, {}},
      {"testschedulepurge", asMethod(zelTestschedulepurge), Listed::no, {}},
      {"crash", asMethod(zelCrash), Listed::no, {}},
      {"debugbreak", asMethod(zelDebugbreak), Listed::no, {}},
      {"debugipc", asMethod(zelDebugipc), Listed::no, {kLong}},
      {"postobjectcasts", asMethod(zelPostobjectcasts), Listed::yes, {kDefLong}},
      {"refgen", asMethod(zelNothingGimme), Listed::no, {kGimme}},
      {"ref_generate", asMethod(zelNothingGimme), Listed::no, {kGimme}},
      {"defaultgen", asMethod(zelNothingGimme), Listed::no, {kGimme}},
      {"openrefbar", asMethod(zelNothingGimme), Listed::no, {kGimme}},
      {"setrefgensourcepath", asMethod(zelSetrefgensource), Listed::no, {kDefSym}},
      {"setrefgendestinationpath", asMethod(zelSetrefgendestination), Listed::no, {kDefSym}},
      {"setrefgentestpath", asMethod(zelSetrefgentest), Listed::no, {kDefSym}},
      {"reportnonfactoryexternals", asMethod(zelReportnonfactory), Listed::no, {}},
      {"showstylemap", asMethod(zelNothingLong), Listed::no, {kLong}},
      {"editmenustatus", asMethod(zelNothing), Listed::no, {}},
  };
  addMessages(c, rows);
}

}  // namespace zel::app
