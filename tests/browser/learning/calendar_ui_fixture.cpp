/*
 * Prepares patcher views for the calendar's UI tests, with the store on a settable clock and a
 * model object whose answers come from the test's own tables. SetUp installs the clock and runs
 * the beforeClasses hook before registering the program's classes, then loads the recent files so
 * that records are accepted. The model is made on first request, reads day states from the
 * fixture's map and writes the calls it gets to the fixture's log.
 */
#include "tests/browser/learning/calendar_ui_fixture.h"

#include "app/leastforms.h"
#include "browser/learning/calendar_testing.h"
#include "zel/host/jgraphics.h"
#include "zel/host/method.h"
#include "zel/zel.h"

namespace zel::test::learning {
namespace {

uint64_t g_uiNow = 0;
uint64_t uiClockNow() { return g_uiNow; }

t_class *modelClass() {
  static t_class *c = [] {
    t_class *k = class_new("calendar_test_gridmodel", nullptr, nullptr, sizeof(GridModel), nullptr, 0);
    class_addmethod(k, zel::asMethod(+[](GridModel *x, long y, long m, long d, long *state) {
                      // A date that is not in the table answers 0.
                      auto it = x->states->find({y, m, d});
                      *state = it == x->states->end() ? 0 : it->second;
                    }),
                    "getdaystate", atomtype_cant, 0);
    class_addmethod(k, zel::asMethod(+[](GridModel *x, long y, long m, long d, t_jpopupmenu **out) {
                      x->log->push_back("calendarmenu " + std::to_string(y) + "-" + std::to_string(m) + "-" +
                                        std::to_string(d));
                      *out = nullptr;
                      // With giveMenu off the caller gets a null menu, though the request is still
                      // logged.
                      if (!x->giveMenu) return;
                      *out = jpopupmenu_create();
                      jpopupmenu_additem(*out, 1, "one", nullptr, 0, 0, nullptr);
                    }),
                    "calendarmenu", atomtype_cant, 0);
    class_addmethod(k, zel::asMethod(+[](GridModel *x, long n) { x->log->push_back("menuresult " + std::to_string(n)); }),
                    "menuresult", atomtype_cant, 0);
    class_register(gensym("nobox"), k);
    return k;
  }();
  return c;
}

}  // namespace

void CalendarUiTest::SetUp() {
  UiBoxesTest::SetUp();
  // The clock starts at the real time and then stands still until setNow moves it.
  g_uiNow = systime_seconds();
  zel::learning::calendar_setclock(uiClockNow);
  beforeClasses();
  jpatcher_api_init();
  long count = 0;
  t_atom *atoms = nullptr;
  recent_getlist(&count, &atoms);
  if (atoms) sysmem_freeptr(atoms);
}

void CalendarUiTest::TearDown() {
  // The model points into the fixture's map and log, so it is freed while they still exist. It may
  // never have been made.
  if (model_) freeobject(&model_->ob);
  model_ = nullptr;
  UiBoxesTest::TearDown();
  zel::learning::calendar_setclock(nullptr);
}

uint64_t CalendarUiTest::instant(int year, int month, int day, int hour) {
  const t_datetime d{year, month, day, hour, 0, 0, 0};
  return systime_datetoseconds(&d);
}

void CalendarUiTest::setNow(uint64_t seconds) { g_uiNow = seconds; }

void CalendarUiTest::record(const std::string &name, const char *kind, const char *type) {
  if (!folder.exists(name)) folder.write(name, "{}");
  calendar_addevent(folder.file(name).c_str(), ("Title of " + name).c_str(), gensym(type), gensym(kind));
}

juce::Colour CalendarUiTest::theme(const char *name) {
  juce::Colour c;
  jcolor_getjucecolor(gensym(name), c);
  return c;
}

t_object *CalendarUiTest::model() {
  if (!model_) {
    model_ = static_cast<GridModel *>(object_alloc(modelClass()));
    // Pointers, not copies: states a test adds later are seen by the model at once.
    model_->states = &states;
    model_->log = &log;
    model_->giveMenu = true;
  }
  return &model_->ob;
}

}  // namespace zel::test::learning
