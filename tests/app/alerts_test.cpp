// The program's alerts through the platform hook: button codes, the
// save-changes options, null messages, long texts and warnings from other
// threads.

#include <gtest/gtest.h>

#include <string>
#include <thread>

#include "app/zelapp_interfaces.h"
#include "tests/app/zel_app_testing.h"

namespace {

using zel::test::ZelApp;

// Calls the alert functions and compares what they return and what was shown. The fixture keeps
// shown alerts in `alerts`, with message, explanation, button labels and enabled states. A test
// sets `answer` to the number of the button to be pressed, counted from one, before it makes the
// call. Warnings from another thread need that thread joined and the queues drained before they
// can be looked for.
class Alerts : public ZelApp {};

TEST_F(Alerts, AdviseAnswersOneForYesThreeForNoTwoForCancel) {
  // Each pair is the button pressed and the code expected. The codes do not follow the button
  // order: "No" is the second button but answers 3, and "Cancel" is the third but answers 2.
  const std::pair<int, short> rows[] = {{1, 1}, {2, 3}, {3, 2}};
  for (auto [button, code] : rows) {
    SCOPED_TRACE(button);
    answer = button;
    EXPECT_EQ(advise("Replace %s?", "it"), code);
  }
  ASSERT_EQ(alerts.size(), 3u);
  EXPECT_EQ(alerts[0].message, "Replace it?");
  EXPECT_EQ(alerts[0].buttons[0], "Yes");
  EXPECT_EQ(alerts[0].buttons[1], "No");
  EXPECT_EQ(alerts[0].buttons[2], "Cancel");
}

TEST_F(Alerts, AnyAnswerButTheFirstIsThreeWithoutAThirdButton) {
  answer = 2;
  // With only two buttons the second one answers 3, the code for no, and not 2, which stands for
  // cancel.
  EXPECT_EQ(advise_explain("Go on?", "It takes a while", "Go", "Stop", nullptr), 3);
  EXPECT_EQ(alerts.back().buttonCount(), 2);
  answer = 1;
  EXPECT_EQ(advise_explain("Done", nullptr, "OK", nullptr, nullptr), 1);
  EXPECT_EQ(alerts.back().explanation, "");
}

TEST_F(Alerts, NosaveDisablesSaveInTheNextSaveChangesAlertOnly) {
  wind_nosave();
  answer = 3;
  EXPECT_EQ(wind_advise(nullptr, "Save changes to \"%s\" before closing?", "a.zelpat"), 2);
  EXPECT_EQ(wind_advise(nullptr, "Save changes?"), 2);
  ASSERT_EQ(alerts.size(), 2u);
  EXPECT_EQ(alerts[0].message, "Save changes to \"a.zelpat\" before closing?");
  EXPECT_EQ((std::vector<std::string>{alerts[0].buttons[0], alerts[0].buttons[1], alerts[0].buttons[2]}),
            (std::vector<std::string>{"Save", "Cancel", "Don't Save"}));
  EXPECT_FALSE(alerts[0].enabled[0]);
  EXPECT_TRUE(alerts[0].enabled[1]);
  EXPECT_TRUE(alerts[1].enabled[0]);
  wind_nocancel();
  wind_advise(nullptr, "Save?");
  EXPECT_FALSE(alerts[2].enabled[1]);
  EXPECT_TRUE(alerts[2].enabled[0]);
}

TEST_F(Alerts, ANullMessageShowsNothingAndAnswersZero) {
  EXPECT_EQ(advise_explain(nullptr, "why", "OK", nullptr, nullptr), 0);
  EXPECT_EQ(wind_advise_explain(nullptr, nullptr, "why", "OK", "No", nullptr), 0);
  EXPECT_TRUE(alerts.empty());
}

TEST_F(Alerts, OuchstringOnTheMainThreadShowsAtOnceWithOneOkButton) {
  ouchstring("disk %d is full", 2);
  ASSERT_EQ(alerts.size(), 1u);
  EXPECT_EQ(alerts[0].message, "disk 2 is full");
  EXPECT_EQ(alerts[0].buttons[0], "OK");
  EXPECT_EQ(alerts[0].buttonCount(), 1);
}

TEST_F(Alerts, AWarningFromAWorkerIsShownOnceWhenTheMainQueueRuns) {
  std::thread worker([] {
    // The percent sign arrives through an argument, so the text would come out changed if the
    // waiting message were formatted a second time when it is shown.
    ouchstring("%s", "100% done");
    ouchstring("dropped while the first waits");
  });
  worker.join();
  EXPECT_TRUE(alerts.empty());
  zel::test::drainQueues();
  ASSERT_EQ(alerts.size(), 1u);
  EXPECT_EQ(alerts[0].message, "100% done");
  zel::test::drainQueues();
  EXPECT_EQ(alerts.size(), 1u);
  // Once shown, the next warning waits again.
  std::thread again([] { ouchstring("next"); });
  again.join();
  zel::test::drainQueues();
  ASSERT_EQ(alerts.size(), 2u);
  EXPECT_EQ(alerts[1].message, "next");
}

TEST_F(Alerts, TheKernelsWarningsReachTheAlert) {
  zelcore_set_interface(&zelapp::zelcore);
  zelcore_ouchstring("scheduler %s", "stopped");
  zelcore_set_interface(nullptr);
  ASSERT_EQ(alerts.size(), 1u);
  EXPECT_EQ(alerts[0].message, "scheduler stopped");
}

bool validUtf8(const std::string &s) {
  for (size_t i = 0; i < s.size();) {
    unsigned char c = s[i];
    // The top bits of the first byte give the length: 0xC3 >> 5 is 6, so two bytes. A stray
    // continuation byte such as 0xA9 matches no case, gives 0 and is refused.
    size_t n = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 0;
    if (!n || i + n > s.size()) return false;
    for (size_t k = 1; k < n; ++k)
      if ((static_cast<unsigned char>(s[i + k]) & 0xC0) != 0x80) return false;
    i += n;
  }
  return true;
}

TEST_F(Alerts, LongTextsAreCutAtACharacterBoundary) {
  std::string accents;
  for (int i = 0; i < 300; ++i) accents += "\xc3\xa9";  // é
  ouchstring("xx%s", accents.c_str());
  wind_advise(nullptr, "%s%s%s%s", accents.c_str(), accents.c_str(), accents.c_str(), accents.c_str());
  ASSERT_EQ(alerts.size(), 2u);
  EXPECT_EQ(alerts[0].message.size(), 254u);  // "xx" and 126 whole characters
  EXPECT_TRUE(validUtf8(alerts[0].message));
  // Four times 600 bytes are 2400, more than fits. Every character takes two bytes, so of the two
  // lengths accepted here only 2046 can also pass the check for whole characters.
  EXPECT_LE(alerts[1].message.size(), 2047u);
  EXPECT_GE(alerts[1].message.size(), 2046u);
  EXPECT_TRUE(validUtf8(alerts[1].message));
}

}  // namespace
