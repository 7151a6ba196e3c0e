// The retired entry points: each can be bound by name, answers its fixed
// value and says what the old program said.

#include <dlfcn.h>
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "kernel/core/interfaces.h"
#include "kernel/core/obex_internal.h"
#include "kernel/sys/sysmem_internal.h"
#include "kernel/sys/sysmem_testing.h"
#include "tests/kernel/sys/sched_testing.h"
#include "tests/support/test_console.h"
#include "zel/zel.h"

namespace {

using zel::test::TestConsole;

struct Entry {
  const char *name;
  std::function<long()> call;  // the answer as a number (0 when there is none)
  long answer;
  long kind;                   // -1: no console line
  const char *line;
};

long none(void (*f)()) {
  f();
  return 0;
}

TEST(Legacy, EveryEntryAnswersAndSaysWhatItShould) {
  ASSERT_EQ(obex_init(), KERR_NONE);
  const std::vector<Entry> entries = {
      {"qtimage_open", [] { return qtimage_open(); }, -1, postkind_bug, "qtimage_open: unsupported in this version"},
      {"qtimage_getrect", [] { return qtimage_getrect(); }, -1, postkind_bug,
       "qtimage_getrect: unsupported in this version"},
      {"qti_extra_new", [] { return (long)(t_ptr_int)qti_extra_new(); }, 0, postkind_bug,
       "qti_extra_new: unsupported in this version"},
      {"qti_extra_free", [] { return none(qti_extra_free); }, 0, postkind_bug,
       "qti_extra_free: unsupported in this version"},
      {"qti_extra_matrix_get", [] { return qti_extra_matrix_get(); }, -1, postkind_bug,
       "qti_extra_matrix_get: unsupported in this version"},
      {"qti_extra_time_set", [] { return qti_extra_time_set(); }, -1, postkind_bug,
       "qti_extra_time_set: unsupported in this version"},
      {"qti_extra_flags_get", [] { return qti_extra_flags_get(); }, 0, postkind_bug,
       "qti_extra_flags_get: unsupported in this version"},
      {"qti_extra_flags_set", [] { return qti_extra_flags_set(); }, 0, postkind_bug,
       "qti_extra_flags_set: unsupported in this version"},
      {"handle2tempfile", [] { return handle2tempfile(); }, -1, postkind_bug,
       "handle2tempfile: unsupported in this version"},
      {"plug_setloopfun", [] { return none(plug_setloopfun); }, 0, postkind_bug,
       "plug_setloopfun: no longer supported in zel 5."},
      {"CopyFromGWorld", [] { return none(CopyFromGWorld); }, 0, postkind_bug, "CopyFromGWorld: no longer supported"},
      {"drawstr", [] { return none(drawstr); }, 0, postkind_bug, "drawstr: no longer supported"},
      {"rescopy", [] { return (long)rescopy(); }, -1, -1, ""},
      {"assist_string", [] { return none(assist_string); }, 0, postkind_error,
       "assist_string: function no longer supported"},
      {"textpreferences_default", [] { return (long)textpreferences_default(); }, -1, postkind_bug,
       "textprefernces_default: not longer supported"},
      {"the table's textpreferences_default", [] { return (long)zel::zelcore_get_interface()->textpreferences_default(0); }, -1,
       postkind_bug, "textprefernces_default: not longer supported"},
      {"inisr_set", [] { return inisr_set(); }, 0, postkind_post, "inisr_set: not supported!"},
      {"isr_set", [] { return isr_set(); }, 0, postkind_post, "isr_set: not supported!"},
      {"clock_getextfmt", [] { return clock_getextfmt(); }, 0, -1, ""},
      {"post_displayrecent", [] { return none(post_displayrecent); }, 0, postkind_bug,
       "post_displayrecent: deprecated and no longer supported"},
      {"errorcount_get", [] { return errorcount_get(); }, 0, -1, ""},
      {"ed_new", [] { return (long)(t_ptr_int)ed_new(); }, 0, postkind_error, "ed_new: no longer supported"},
      {"ed_vis", [] { return none(ed_vis); }, 0, postkind_error, "ed_vis: no longer supported"},
  };
  TestConsole console;
  for (const Entry &e : entries) {
    SCOPED_TRACE(e.name);
    EXPECT_EQ(e.call(), e.answer);
    auto lines = console.take();
    if (e.kind < 0) {
      EXPECT_TRUE(lines.empty());
      continue;
    }
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].kind, e.kind);
    EXPECT_EQ(lines[0].text, e.line);
    EXPECT_EQ(lines[0].source, nullptr);
  }
}

TEST(Legacy, EveryEntryCanBeBoundByName) {
  const char *names[] = {
      "qtimage_open", "qtimage_getrect", "qti_extra_new", "qti_extra_free", "qti_extra_matrix_get",
      "qti_extra_matrix_set", "qti_extra_pixelformat_get", "qti_extra_pixelformat_set", "qti_extra_rect_get",
      "qti_extra_rect_set", "qti_extra_scalemode_get", "qti_extra_scalemode_set", "qti_extra_time_get",
      "qti_extra_time_set", "qti_extra_flags_get", "qti_extra_flags_set", "handle2tempfile", "plug_setloopfun",
      "CopyFromGWorld", "GWorldFromPict", "drawstr", "growhandle", "newhandle", "disposhandle", "rescopy",
      "notify_free", "inspector_open", "assist_string", "textpreferences_default", "inisr_set", "isr_set",
      "clock_getextfmt", "lockout_set", "sched_suspend", "sched_resume", "post_displayrecent", "post_getpos",
      "plug_init", "plug_free", "clock_xdelay", "clock_xset", "clock_xunset", "errorcount_set", "errorcount_get",
      "serialno", "helpstring", "ed_new", "ed_settext", "ed_vis"};
  for (const char *name : names) EXPECT_NE(dlsym(RTLD_DEFAULT, name), nullptr) << name;
}

TEST(Legacy, HandlesUnderTheirOldNames) {
  t_handle h = newhandle(8);
  ASSERT_NE(h, nullptr);
  EXPECT_EQ(growhandle(h, 64), 0);
  EXPECT_EQ(sysmem_handlesize(h), 64);
  zel::sysmem::failNextAllocations(1);
  EXPECT_EQ(growhandle(h, 1 << 20), -1);
  zel::sysmem::failNextAllocations(0);
  disposhandle(h);
  short row = 5, column = 6;
  post_getpos(&row, &column);
  EXPECT_EQ(row, 0);
  EXPECT_EQ(column, 0);
}

class LegacySerial : public zel::test::SchedTest {};

TEST_F(LegacySerial, AQueuePassRaisesTheSerialNumber) {
  t_atom_long before = serialno();
  sched_dequeue();
  EXPECT_GE(serialno(), before + 1);
}

}  // namespace
