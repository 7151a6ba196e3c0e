// User gestures: per-thread spans whose subscribers are called once at the
// end.

#include <gtest/gtest.h>

#include <thread>
#include <vector>

#include "zel/usergesture.h"

namespace {

// Holds the numbers of the callbacks in the order they ran; its address also serves as the
// subscriber's data.
struct Calls {
  std::vector<int> order;
};

void first(void *c) { static_cast<Calls *>(c)->order.push_back(1); }
void second(void *c) { static_cast<Calls *>(c)->order.push_back(2); }

// A subscriber is the pair of function and data. The repeated pair is refused with 0, while the
// same function with other data is accepted with 1.
TEST(UserGestures, AnEqualSubscriberIsCalledOnceAtTheEndInOrderOfSubscription) {
  Calls calls, other;
  ASSERT_NE(usergesture_begin(1), nullptr);
  EXPECT_EQ(usergesture_add_trelo_undo_subscriber(second, &calls), 1);
  EXPECT_EQ(usergesture_add_trelo_undo_subscriber(second, &calls), 0);
  EXPECT_EQ(usergesture_add_trelo_undo_subscriber(first, &calls), 1);
  EXPECT_EQ(usergesture_add_trelo_undo_subscriber(second, &other), 1) << "other data, another subscriber";
  EXPECT_TRUE(calls.order.empty());
  usergesture_end();
  // The numbers name the functions, not the turns: second subscribed first, so 2 comes before 1.
  EXPECT_EQ(calls.order, std::vector<int>({2, 1}));
  EXPECT_EQ(other.order, std::vector<int>({2}));
  usergesture_end();  // nothing open any more
  EXPECT_EQ(calls.order.size(), 2u);
}

TEST(UserGestures, WithoutAGestureNothingHappensAndTokensAndThreadsAreApart) {
  Calls calls;
  usergesture_end();
  EXPECT_EQ(usergesture_isopen(1), 0);
  EXPECT_EQ(usergesture_add_trelo_undo_subscriber(first, &calls), 0);
  usergesture_begin(1);
  EXPECT_EQ(usergesture_isopen(1), 1);
  EXPECT_EQ(usergesture_isopen(2), 0);
  // Starting at -1 shows that the thread really wrote its answers, as both are expected to be 0.
  // The join comes before they are read.
  long fromOther = -1, openThere = -1;
  std::thread([&] {
    fromOther = usergesture_add_trelo_undo_subscriber(first, &calls);
    openThere = usergesture_isopen(1);
    usergesture_end();  // the other thread's own: none
  }).join();
  EXPECT_EQ(fromOther, 0);
  EXPECT_EQ(openThere, 0);
  EXPECT_EQ(usergesture_isopen(1), 1) << "another thread's end leaves this one open";
  usergesture_end();
  EXPECT_TRUE(calls.order.empty());
}

// The second begin runs the first gesture's subscriber at once, giving {1}; the final end adds
// only the new one, giving {1, 2}.
TEST(UserGestures, ASecondBeginEndsTheOpenGestureFirst) {
  Calls calls;
  usergesture_begin(1);
  usergesture_add_trelo_undo_subscriber(first, &calls);
  usergesture_begin(2);
  EXPECT_EQ(calls.order, std::vector<int>({1})) << "the earlier gesture's subscribers are not lost";
  EXPECT_EQ(usergesture_isopen(2), 1);
  EXPECT_EQ(usergesture_add_trelo_undo_subscriber(second, &calls), 1);
  usergesture_end();
  EXPECT_EQ(calls.order, std::vector<int>({1, 2}));
}

}  // namespace
