// The helpers of seq_testing.h.

#include "tests/objects/message/seq/seq_testing.h"

#include <cstring>
#include <fstream>
#include <sstream>

#include "objects/message/internals.h"
#include "tests/kernel/sys/sched_testing.h"

namespace zel::test {
namespace {

// Builds the surroundings of a test and takes them down again: a private scheduler, a patcher
// object that carries it, scripted dialogs and an editor class that collects text. SetUp installs
// them and TearDown undoes this in an order that keeps the scheduler alive until its users are
// done. In between, a test makes objects with makeSeq, attaches a probe with listen, drives them
// with send and runTo, and reads heard or texts. Times given by tests are offsets from start_.
t_class *patcherClass() {
  static t_class *c = [] {
    t_class *k = class_new("seqtest_patcher", nullptr, nullptr, sizeof(t_object), nullptr, 0);
    class_register(gensym("nobox"), k);
    return k;
  }();
  return c;
}

// The stand-in text editor: "inserttext" keeps the text.
struct Editor {
  t_object ob;
};
// Keeps each editor that editorNew makes until TearDown frees it and empties the list.
std::vector<t_object *> &editorsMade() {
  static std::vector<t_object *> made;
  return made;
}
void *editorNew(t_object *) {
  auto *x = static_cast<t_object *>(object_alloc(class_findbyname(gensym("nobox"), gensym("jed"))));
  if (x) editorsMade().push_back(x);
  return x;
}
// A missing encoding is recorded as "?:" and a null text as nothing after the prefix, so both
// cases still leave an entry.
void editorInserttext(Editor *, const char *text, t_symbol *encoding) {
  std::string line = encoding ? std::string(encoding->s_name) + ":" : "?:";
  SeqTestEditorTexts().push_back(line + (text ? text : ""));
}

}  // namespace

std::vector<std::string> &SeqTestEditorTexts() {
  static std::vector<std::string> texts;
  return texts;
}

// Returns 1 for a cancelled dialog, leaving name, path and type untouched, and 0 for a chosen
// file. The count and the proposed name are updated either way.
short ScriptedDialogs::answer(char *n, short *p, t_fourcc *t) {
  ++opened;
  // Must come before the strcpy: the same buffer brings the proposal in and takes the answer out.
  proposed = n;
  if (cancel) return 1;
  std::strcpy(n, name.c_str());
  *p = path;
  if (t) *t = type;
  return 0;
}

void SeqTest::SetUp() {
  MessageTest::SetUp();
  follow_initclass();  // the shell's start-up step registers it in the program
  // A static initialiser, because SetUp runs for each test while the class is to be registered
  // once per process.
  static bool editor = [] {
    if (class_findbyname(gensym("nobox"), gensym("jed"))) return true;
    t_class *k = class_new("jed", fn(editorNew), nullptr, sizeof(Editor), nullptr, atomtype_obj, 0);
    class_addmethod(k, fn(editorInserttext), "inserttext", atomtype_cant, 0);
    class_register(gensym("nobox"), k);
    return true;
  }();
  (void)editor;
  editorTexts().clear();
  char name[MAX_FILENAME_CHARS] = "";
  ASSERT_EQ(path_frompathname(folder.path().c_str(), &folderId, name), 0);
  previousDefault_ = path_getdefault();
  path_setdefault(folderId, 0);
  set_dialog_interface(&dialogs);
  sched = scheduler_new();
  ASSERT_NE(sched, nullptr);
  scheduler_is_run_by_pluginterface(sched);
  start_ = 1000;
  scheduler_settime(sched, start_);
  previous_ = scheduler_set(sched);
  patcher_ = static_cast<t_object *>(object_alloc(patcherClass()));
  object_obex_storeflags(patcher_, gensym("#S"), reinterpret_cast<t_object *>(sched), 1);
}

void SeqTest::TearDown() {
  // Deferred calls run first, while the objects, the patcher and the scheduler they may use still
  // exist.
  drain();
  MessageTest::TearDown();
  probes_seen_.clear();
  for (t_object *e : editorsMade()) freeobject(e);
  editorsMade().clear();
  freeobject(patcher_);
  // The earlier scheduler is put back before the private one is freed, so the current scheduler is
  // not a freed object.
  scheduler_set(previous_);
  freeobject(reinterpret_cast<t_object *>(sched));
  set_dialog_interface(nullptr);
  path_setdefault(previousDefault_, 0);
}

t_object *SeqTest::makeSeq(const char *name, const std::string &args) {
  t_symbol *hashP = gensym("#P");
  t_object *before = hashP->s_thing;
  // The patcher is bound to "#P" only while the object is made; the earlier binding then returns.
  hashP->s_thing = patcher_;
  t_object *x = make(name, args);
  hashP->s_thing = before;
  return x;
}

// In steps well inside the scheduler's slop, so that every clock runs at
// its own logical time rather than late at the end of one long run.
void SeqTest::runTo(double ms) {
  constexpr double kStep = 5;
  // From 0, runTo(12) runs the clocks to 5, 10 and 12. If ms is not later than now_, no clock runs
  // and only the time is set.
  while (now_ < ms) {
    now_ = now_ + kStep < ms ? now_ + kStep : ms;
    scheduler_run_flags(sched, 1, start_ + now_);
  }
  setTime(ms);
}

void SeqTest::setTime(double ms) {
  now_ = ms;
  scheduler_settime(sched, start_ + ms);
}

void SeqTest::listen(t_object *x) {
  Probe &p = probe(x);
  p.setClock([this] {
    double now = 0;
    scheduler_gettime(sched, &now);
    return now - start_;
  });
  probes_seen_.emplace_back(&p, 0);
}

std::vector<Timed> SeqTest::heard() const {
  std::vector<Timed> out;
  for (const auto &[p, seen] : probes_seen_)
    for (size_t i = seen; i < p->heard().size(); ++i) out.push_back({p->heard()[i].text(), p->heard()[i].time});
  return out;
}

void SeqTest::forget() {
  // Only the mark moves; the probe keeps its messages, and heard() starts after the mark.
  for (auto &[p, seen] : probes_seen_) seen = p->heard().size();
}

std::vector<std::string> SeqTest::texts() const {
  std::vector<std::string> out;
  for (const Timed &t : heard()) out.push_back(t.text);
  return out;
}

std::vector<std::string> SeqTest::takeTexts() {
  std::vector<std::string> out = texts();
  forget();
  return out;
}

// The first atom picks the message: "tempo 60" sends tempo with one argument, "144" sends int.
// After a leading number the rest is dropped, so "144 60" sends only 144.
void SeqTest::send(t_object *x, const std::string &text) {
  std::vector<t_atom> atoms = atomsOf(text);
  if (atoms.empty()) return;
  if (atoms[0].a_type == atomtype_sym)
    typedmess(x, atoms[0].a_w.w_sym, (long)atoms.size() - 1, atoms.data() + 1);
  else if (atoms[0].a_type == atomtype_long)
    typedmess(x, gensym("int"), 1, atoms.data());
  else
    typedmess(x, gensym("float"), 1, atoms.data());
}

std::string SeqTest::copyFixture(const std::string &name) {
  std::ifstream in(std::string(getenv("ZEL_TEST_FIXTURES")) + "/midi/" + name, std::ios::binary);
  std::stringstream bytes;
  bytes << in.rdbuf();
  EXPECT_TRUE(folder.write(name, bytes.str())) << name;
  return folder.file(name);
}

std::vector<std::string> SeqTest::consoleTexts() {
  std::vector<std::string> out;
  for (const ConsoleLine &l : console_.take()) out.push_back(l.text);
  return out;
}

void SeqTest::drain() { drainQueues(); }

std::vector<std::string> &SeqTest::editorTexts() { return SeqTestEditorTexts(); }

}  // namespace zel::test
