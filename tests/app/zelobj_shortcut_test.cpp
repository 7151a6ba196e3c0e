// The application object's "shortcut": one entry per message with a rest,
// none for a lone atom.
#include <gtest/gtest.h>

#include "objects/message/internals.h"
#include "tests/app/zel_app_testing.h"

namespace zel::test {
namespace {

class ZelShortcut : public ZelApp {};

long entries() { return zel::message::shortcutList() ? (long)linklist_getsize(zel::message::shortcutList()) : 0; }

TEST_F(ZelShortcut, AppendsOnlyWithAtLeastTwoAtoms) {
  const long before = entries();
  send("shortcut k");
  EXPECT_EQ(entries(), before);
  send("shortcut k open thing");
  EXPECT_EQ(entries(), before + 1);
  send("shortcut 3 x");
  EXPECT_EQ(entries(), before + 2);
}

}  // namespace
}  // namespace zel::test
