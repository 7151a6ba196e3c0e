/*
 * Checks that rvx_parallel_ndim_simplecalc1 splits a matrix into blocks of rows, handles each row
 * once and gives the same bytes with threads as without. rowFn is the callback; it fills its block
 * and notes its rows and its thread in a shared Record. runOver creates a matrix, makes the call
 * and copies everything into an Outcome before the matrix is freed, so that runs can be compared.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <mutex>
#include <set>
#include <thread>
#include <vector>

#include "tests/frameworks/RuvexAPI/rvx_testing.h"

namespace {

struct Record {
  // Sized once in the constructor, because atomics can't be moved and the vector could not grow.
  std::vector<std::atomic<int>> visits;
  // Guards the thread set; the visit counters are atomic and need no lock.
  std::mutex lock;
  std::set<std::thread::id> threads;
  explicit Record(long rows) : visits(rows) {}
};

// Writes a value of its row and column into every cell of its block.
void rowFn(void *data, long dimcount, const long *dim, long planecount, const t_rvx_matrix_info *info, char *bp,
           long first) {
  auto *rec = static_cast<Record *>(data);
  ASSERT_EQ(dimcount, 2);
  for (long r = 0; r < dim[1]; ++r) {
    // bp and r count from the start of the block, so "first" is added to get the row in the whole
    // matrix.
    rec->visits[first + r].fetch_add(1);
    auto *row = reinterpret_cast<float *>(bp + r * info->dimstride[1]);
    // The value comes from the matrix row, not the block row, so it does not depend on the split:
    // row 2, column 3, plane 1 gives 2031.
    for (long c = 0; c < dim[0]; ++c)
      for (long p = 0; p < planecount; ++p) row[c * planecount + p] = (float)((first + r) * 1000 + c * 10 + p);
  }
  std::lock_guard<std::mutex> hold(rec->lock);
  rec->threads.insert(std::this_thread::get_id());
}

struct Outcome {
  std::vector<char> bytes;
  std::set<std::thread::id> threads;
  std::vector<int> visits;
};

Outcome runOver(long w, long h, long flags) {
  t_rvx_matrix_info info;
  rvx_matrix_info_default(&info);
  info.type = gensym("float32");
  info.planecount = 2;
  info.dim[0] = w, info.dim[1] = h;
  void *m = rvx_object_new(gensym("rvx_matrix"), &info);
  // Reads back the strides and size the matrix settled on, which the callback and the copy below
  // need.
  rvx_object_method(m, gensym("getinfo"), &info);
  char *bp = nullptr;
  rvx_object_method(m, gensym("getdata"), &bp);
  Record rec(h);
  EXPECT_EQ(rvx_parallel_ndim_simplecalc1(rowFn, &rec, 2, info.dim, info.planecount, &info, bp, flags), KERR_NONE);
  Outcome out;
  out.bytes.assign(bp, bp + info.size);
  out.threads = rec.threads;
  for (auto &v : rec.visits) out.visits.push_back(v.load());
  rvx_object_free(m);
  return out;
}

}  // namespace

TEST(RvxParallel, EveryRowOnceAndTheSameBytesAsOneThread) {
  Outcome parallel = runOver(256, 256, 0);
  Outcome serial = runOver(256, 256, RVX_PARALLEL_SERIAL);
  EXPECT_EQ(parallel.visits, std::vector<int>(256, 1));
  EXPECT_EQ(serial.visits, std::vector<int>(256, 1));
  EXPECT_EQ(parallel.bytes, serial.bytes);
  EXPECT_EQ(serial.threads.size(), 1u);
  // With one processor a single thread is a correct outcome, so more than one is asked for only
  // when there are more.
  if (sysparallel_physical_processorcount() > 1) {
    EXPECT_GT(parallel.threads.size(), 1u);
  }
  EXPECT_LE((long)parallel.threads.size(), sysparallel_physical_processorcount());
}

TEST(RvxParallel, ASmallMatrixRunsOnTheCallingThread) {
  Outcome small = runOver(3, 2, 0);
  EXPECT_EQ(small.visits, (std::vector<int>{1, 1}));
  ASSERT_EQ(small.threads.size(), 1u);
  // One thread is not enough: it must be the caller's own, not a worker.
  EXPECT_EQ(*small.threads.begin(), std::this_thread::get_id());
}

TEST(RvxParallel, BadArgumentsRunNothing) {
  t_rvx_matrix_info info;
  rvx_matrix_info_default(&info);
  char cells[64] = {};
  Record rec(4);
  // A matrix with no rows, which must be refused and not treated as finished work.
  long zero[2] = {4, 0};
  const struct {
    t_rvx_parallel_rowfn fn;
    long dimcount;
    const long *dim;
    char *bp;
  } cases[] = {{nullptr, 2, info.dim, cells}, {rowFn, 0, info.dim, cells}, {rowFn, 3, info.dim, cells},
               {rowFn, 2, zero, cells},       {rowFn, 2, info.dim, nullptr}};
  for (const auto &c : cases) {
    EXPECT_EQ(rvx_parallel_ndim_simplecalc1(c.fn, &rec, c.dimcount, c.dim, 1, &info, c.bp, 0), KERR_GENERIC);
  }
  // Refusal has to come before the first callback, so no row may have been counted.
  for (auto &v : rec.visits) EXPECT_EQ(v.load(), 0);
}
