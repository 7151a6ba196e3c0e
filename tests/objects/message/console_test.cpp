// The least console: each line is named after its source, written to
// standard error with its kind mark first, kept as bare text in the log.

#include "kernel/core/console_internal.h"
#include "tests/objects/message/message_testing.h"
#include "tests/support/log_capture.h"

namespace zel::test {
namespace {

using LeastConsole = MessageTest;

struct Named {
  t_object ob;
  t_symbol *answer;
};
t_symbol *namedPostname(Named *x) { return x->answer; }

// An object of class "namedposter" whose "postname" answers what it holds.
t_object *namedPoster(t_symbol *answer) {
  static t_class *c = [] {
    t_class *k = class_new("namedposter", nullptr, nullptr, sizeof(Named), nullptr, 0);
    class_addmethod(k, reinterpret_cast<method>(reinterpret_cast<void (*)()>(namedPostname)), "postname",
                    atomtype_cant, 0);
    class_register(gensym("nobox"), k);
    return k;
  }();
  auto *x = static_cast<Named *>(object_alloc(c));
  x->answer = answer;
  return &x->ob;
}

TEST_F(LeastConsole, PrintLineIsNamedOnStandardErrorAndBareInTheLog) {
  t_object *p = make("print", "p");
  ASSERT_NE(p, nullptr);
  Probe &in = probe(p);
  // The least console itself, not the tests' one, while the line is posted.
  zelcore_set_interface(nullptr);
  LogCapture log;
  testing::internal::CaptureStderr();
  in.send(0, "5");
  std::string err = testing::internal::GetCapturedStderr();
  zelcore_set_interface(&console_);
  EXPECT_NE(err.find("p: 5\n"), std::string::npos) << err;
  std::string logged = log.take();
  EXPECT_NE(logged.find("5"), std::string::npos) << logged;
  EXPECT_EQ(logged.find("p: 5"), std::string::npos) << logged;
}

TEST_F(LeastConsole, NamesComeFromPostnameElseTheClassAndKindMarksStayInFront) {
  struct Case {
    t_object *source;
    long kind;
    const char *text, *written;
  } cases[] = {
      {namedPoster(gensym("expr")), postkind_error, "divide by zero detected", "error: expr: divide by zero detected\n"},
      {namedPoster(gensym("")), postkind_post, "hello", "namedposter: hello\n"},
      {namedPoster(nullptr), postkind_warning, "careful", "warning: namedposter: careful\n"},
      {nullptr, postkind_post, "plain", "plain\n"},
      {nullptr, postkind_bug, "broken", "bug: broken\n"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.written);
    testing::internal::CaptureStderr();
    console_postline(c.source, c.kind, c.text);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), c.written);
    if (c.source) freeobject(c.source);
  }
}

TEST_F(LeastConsole, PatcherIsShownAsPatcherAndFreedObjectsAreNotAsked) {
  // A class of that name, left unregistered so the patcher's own stays.
  static t_class *c = class_new("jpatcher", nullptr, nullptr, sizeof(t_object), nullptr, 0);
  t_object *x = static_cast<t_object *>(object_alloc(c));
  EXPECT_EQ(console_postname(x), gensym("patcher"));
  freeobject(x);
  t_object dead{};
  EXPECT_EQ(console_postname(&dead), nullptr);
  EXPECT_EQ(console_postname(nullptr), nullptr);
}

}  // namespace
}  // namespace zel::test
