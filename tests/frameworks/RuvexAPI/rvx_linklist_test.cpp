/*
 * Drives the rvx_linklist object through its messages and checks both the order of its elements
 * and which of them it frees. Test elements carry an id and a pointer to a vector that outlives
 * them; hearing "exec" pushes the id and being freed pushes its negative, so one vector shows
 * visits and frees in sequence. The element class is made by the first call to newElem and reused
 * after that.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/frameworks/RuvexAPI/rvx_testing.h"

using rvxtest::m;

namespace {

// An element that records the messages it hears and its own end.
struct Elem {
  // The object header comes first, so the pointer from object_alloc serves as both a t_object and
  // an Elem.
  t_object ob;
  long id;
  // Borrowed, not owned: the vector must still exist when the element is freed, as elemFree writes
  // to it.
  std::vector<long> *log;
  t_linklist *list;  // when set, "exec" deletes the element at deleteAt
  long deleteAt;
};

t_class *g_elem = nullptr;

void elemFree(Elem *x) {
  // Ids start at 1 because 0 has no negative to tell a free from a visit.
  if (x->log) x->log->push_back(-x->id);
}

void *elemExec(Elem *x, void *) {
  x->log->push_back(x->id);
  // The element goes while a walk may still be running, which is the case the methodall test sets
  // up.
  if (x->list) rvx_object_method(x->list, gensym("deleteindex"), (void *)x->deleteAt);
  return nullptr;
}

Elem *newElem(long id, std::vector<long> *log) {
  if (!g_elem) {
    g_elem = class_new("rvxtest_list_elem", nullptr, m(elemFree), sizeof(Elem), nullptr, 0L);
    class_addmethod(g_elem, m(elemExec), "exec", atomtype_cant, 0L);
    class_register(gensym("nobox"), g_elem);
  }
  auto *x = static_cast<Elem *>(object_alloc(g_elem));
  // The memory comes from object_alloc, so no constructor runs and the fields are set by hand.
  x->id = id, x->log = log, x->list = nullptr, x->deleteAt = 0;
  return x;
}

void *newList() {
  void *l = rvx_object_new(gensym("rvx_linklist"));
  EXPECT_NE(l, nullptr);
  return l;
}

long call(void *list, const char *sel, void *a = nullptr, void *b = nullptr) {
  return (long)(t_ptr_int)rvx_object_method(list, gensym(sel), a, b);
}

std::vector<long> ids(void *list) {
  std::vector<long> out;
  // Relies on "getindex" answering null past the end; that null is what stops the loop.
  for (long i = 0;; ++i) {
    auto *e = static_cast<Elem *>(rvx_object_method(list, gensym("getindex"), (void *)i));
    if (!e) return out;
    out.push_back(e->id);
  }
}

void collect(Elem *e, std::vector<long> *out) { out->push_back(e->id); }

}  // namespace

TEST(RvxLinklist, MessagesEditTheListByIndex) {
  std::vector<long> log;
  void *list = newList();
  for (long id = 1; id <= 3; ++id) EXPECT_EQ(call(list, "append", newElem(id, &log)), id);  // the new size
  EXPECT_EQ(call(list, "getsize"), 3);
  // The rows share one list and run in order, so "after" in one row is the starting state of the
  // next.
  const struct {
    const char *sel;
    long index;
    long id;  // element to insert, 0 for none
    std::vector<long> after;
    std::vector<long> freed;
  } cases[] = {
      {"insertindex", 1, 4, {1, 4, 2, 3}, {}},
      {"insertindex", 99, 5, {1, 4, 2, 3, 5}, {}},    // past the end appends
      {"insertindex", -1, 6, {1, 4, 2, 3, 5}, {}},    // refused, the element stays ours
      {"deleteindex", 1, 0, {1, 2, 3, 5}, {-4}},      // frees the element
      {"deleteindex", 9, 0, {1, 2, 3, 5}, {}},        // past the end: nothing
      {"chuckindex", 0, 0, {2, 3, 5}, {}},            // unlinked, not freed
  };
  // Fetched before the loop, since the last row unlinks index 0 and nothing in the list leads to
  // that element afterwards.
  Elem *refused = nullptr, *chucked = static_cast<Elem *>(rvx_object_method(list, gensym("getindex"), (void *)0));
  for (const auto &c : cases) {
    SCOPED_TRACE(std::string(c.sel) + " " + std::to_string(c.index));
    log.clear();
    if (c.id) {
      Elem *e = newElem(c.id, &log);
      long r = call(list, c.sel, e, (void *)c.index);
      if (c.index < 0) {
        EXPECT_EQ(r, -1);
        refused = e;
      }
    } else {
      call(list, c.sel, (void *)c.index);
    }
    EXPECT_EQ(ids(list), c.after);
    EXPECT_EQ(log, c.freed);
  }
  EXPECT_EQ(rvx_object_method(list, gensym("getindex"), (void *)3), nullptr);  // past the end: null
  EXPECT_EQ(rvx_object_method(list, gensym("getindex"), (void *)-1), nullptr);
  // Both elements belong to the test here; their frees land in the log, which is emptied again
  // before "clear" is checked.
  log.clear();
  object_free(refused);
  object_free(chucked);
  std::vector<long> seen;
  call(list, "funall", reinterpret_cast<void *>(collect), &seen);
  EXPECT_EQ(seen, (std::vector<long>{2, 3, 5}));
  log.clear();
  call(list, "clear");
  EXPECT_EQ(call(list, "getsize"), 0);
  EXPECT_EQ(log, (std::vector<long>{-2, -3, -5}));
  rvx_object_free(list);
}

TEST(RvxLinklist, FreeingFreesTheElementsAndChuckKeepsThem) {
  std::vector<long> log;
  void *list = newList();
  call(list, "append", newElem(1, &log));
  call(list, "append", newElem(2, &log));
  rvx_object_free(list);
  EXPECT_EQ(log, (std::vector<long>{-1, -2}));
  log.clear();
  list = newList();
  Elem *kept = newElem(3, &log);
  call(list, "append", kept);
  call(list, "chuck");
  EXPECT_TRUE(log.empty());
  // The element outlived its list, so the test frees it itself.
  object_free(kept);
}

TEST(RvxLinklist, KernelMethodallWalksTheListObjectInOrderUnlinkingAfterTheWalk) {
  std::vector<long> log;
  void *list = newList();
  auto *klist = static_cast<t_linklist *>(list);
  Elem *first = newElem(1, &log);
  // Index 2 is element 3, which the walk has not reached when element 1 runs.
  first->list = klist, first->deleteAt = 2;  // asks for the last one to go
  call(list, "append", first);
  call(list, "append", newElem(2, &log));
  call(list, "append", newElem(3, &log));
  linklist_methodall_imp(klist, gensym("exec"), nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                         nullptr);
  // The walk went on in order over links that stayed until it ended; the
  // element deleted during it was freed at once and so not visited.
  EXPECT_EQ(log, (std::vector<long>{1, -3, 2}));
  EXPECT_EQ(ids(list), (std::vector<long>{1, 2}));
  EXPECT_EQ(call(list, "getsize"), 2);
  rvx_object_free(list);
}
