// The relaunch call: without the application's mark nothing happens (-1);
// with it the mark is set and "zel" hears "quit".
#include <gtest/gtest.h>

#include <vector>

#include "platform/cocoa_utils.h"
#include "tests/support/ui_support.h"
#include "zel/host/symbols.h"
#include "zel/zel.h"

namespace {

// The object header must come first, because the kernel handles the struct through a t_object
// pointer.
struct Quitter {
  t_object ob;
  long quits;
};
t_class *s_quitter = nullptr;

void quitterQuit(Quitter *x, t_symbol *, long, t_atom *) { ++x->quits; }
void *quitterNew() { return object_alloc(s_quitter); }

long g_marks = 0;
long g_markAnswer = 0;
// Counts each call and returns the answer set by the current case, so one hook serves for success
// and failure.
long countMark() {
  ++g_marks;
  return g_markAnswer;
}

TEST(PlatformRelaunch, MarksThenSendsQuitOnlyWithTheApplicationsHook) {
  zel::test::ui::startGui();
  if (!s_quitter) {
    s_quitter = class_new("platformquitter", reinterpret_cast<method>(quitterNew), nullptr, sizeof(Quitter), nullptr, 0);
    class_addmethod(s_quitter, reinterpret_cast<method>(quitterQuit), "quit", atomtype_gimme, 0);
    class_register(ps_nobox, s_quitter);
  }
  auto *zel = static_cast<Quitter *>(object_new(ps_nobox, gensym("platformquitter")));
  zel->quits = 0;
  // The symbol's binding is global, so it is saved here and put back at the end.
  t_object *was = ps_zel->s_thing;
  ps_zel->s_thing = &zel->ob;

  struct Case {
    long (*hook)(void);
    long answer, result, marks, quits;
  } cases[] = {{nullptr, 0, -1, 0, 0}, {countMark, -1, -1, 1, 0}, {countMark, 0, 0, 1, 1}};
  for (const auto &c : cases) {
    g_marks = 0;
    g_markAnswer = c.answer;
    zel->quits = 0;
    cocoa_utils_setrelaunchhook(c.hook);
    EXPECT_EQ(cocoa_utils_relaunchzel(), c.result);
    EXPECT_EQ(g_marks, c.marks);
    EXPECT_EQ(zel->quits, c.quits);
  }
  cocoa_utils_setrelaunchhook(nullptr);
  // The old binding returns before the object is freed, so the symbol does not point at freed
  // memory.
  ps_zel->s_thing = was;
  object_free(zel);
}

}  // namespace
