// The helpers of seq_testing.h.

#include "tests/objects/message/seq/seq_testing.h"

#include <cstring>
#include <fstream>
#include <sstream>

#include "objects/message/internals.h"
#include "tests/kernel/sys/sched_testing.h"

namespace zel::test {
namespace {

struct TimedRecorder {
  t_object ob;
  SeqTest *test;
  std::vector<Timed> *heard;
  t_scheduler *sched;
  double start;
  long outlet;
};

void note(TimedRecorder *r, t_symbol *s, long count, t_atom *atoms) {
  double now = 0;
  scheduler_gettime(r->sched, &now);
  Heard h{r->outlet, s->s_name, std::vector<t_atom>(atoms, atoms + count)};
  r->heard->push_back({h.text(), now - r->start});
}
void *recBang(TimedRecorder *r) {
  note(r, gensym("bang"), 0, nullptr);
  return nullptr;
}
void *recInt(TimedRecorder *r, t_atom_long v) {
  t_atom a;
  atom_setlong(&a, v);
  note(r, gensym("int"), 1, &a);
  return nullptr;
}
void *recFloat(TimedRecorder *r, double v) {
  t_atom a;
  atom_setfloat(&a, v);
  note(r, gensym("float"), 1, &a);
  return nullptr;
}
void *recAnything(TimedRecorder *r, t_symbol *s, long count, t_atom *atoms) {
  note(r, s, count, atoms);
  return nullptr;
}

t_class *recorderClass() {
  static t_class *c = [] {
    t_class *k = class_new("seqtest_recorder", nullptr, nullptr, sizeof(TimedRecorder), nullptr, 0);
    class_addmethod(k, fn(recBang), "bang", 0);
    class_addmethod(k, fn(recInt), "int", atomtype_long, 0);
    class_addmethod(k, fn(recFloat), "float", atomtype_float, 0);
    class_addmethod(k, fn(recAnything), "list", atomtype_gimme, 0);
    class_addmethod(k, fn(recAnything), "anything", atomtype_gimme, 0);
    class_register(gensym("nobox"), k);
    return k;
  }();
  return c;
}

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
void *editorNew(t_object *) { return object_alloc(class_findbyname(gensym("nobox"), gensym("jed"))); }
void editorInserttext(Editor *, const char *text, t_symbol *encoding) {
  std::string line = encoding ? std::string(encoding->s_name) + ":" : "?:";
  SeqTestEditorTexts().push_back(line + (text ? text : ""));
}

}  // namespace

std::vector<std::string> &SeqTestEditorTexts() {
  static std::vector<std::string> texts;
  return texts;
}

short ScriptedDialogs::open_dialog(char *n, short *p, t_fourcc *t, const t_fourcc *, short) {
  ++opened;
  proposed = n;
  if (cancel) return 1;
  std::strcpy(n, name.c_str());
  *p = path;
  if (t) *t = type;
  return 0;
}

short ScriptedDialogs::saveasdialog_extended(char *n, short *p, t_fourcc *t, const t_fourcc *, short) {
  ++opened;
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
  drain();
  MessageTest::TearDown();
  for (t_object *r : recorders_) freeobject(r);
  recorders_.clear();
  freeobject(patcher_);
  scheduler_set(previous_);
  freeobject(reinterpret_cast<t_object *>(sched));
  set_dialog_interface(nullptr);
  path_setdefault(previousDefault_, 0);
}

t_object *SeqTest::makeSeq(const char *name, const std::string &args) {
  t_symbol *hashP = gensym("#P");
  t_object *before = hashP->s_thing;
  hashP->s_thing = patcher_;
  t_object *x = make(name, args);
  hashP->s_thing = before;
  return x;
}

// In steps well inside the scheduler's slop, so that every clock runs at
// its own logical time rather than late at the end of one long run.
void SeqTest::runTo(double ms) {
  constexpr double kStep = 5;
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
  for (t_atom_long k = 0; k < outlet_count(x); ++k) {
    auto *r = static_cast<TimedRecorder *>(object_alloc(recorderClass()));
    r->test = this;
    r->heard = &heard;
    r->sched = sched;
    r->start = start_;
    r->outlet = (long)k;
    recorders_.push_back(&r->ob);
    EXPECT_EQ(outlet_add(outlet_nth(x, k), r), 0);
  }
}

std::vector<std::string> SeqTest::texts() const {
  std::vector<std::string> out;
  for (const Timed &t : heard) out.push_back(t.text);
  return out;
}

std::vector<std::string> SeqTest::takeTexts() {
  std::vector<std::string> out = texts();
  heard.clear();
  return out;
}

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
