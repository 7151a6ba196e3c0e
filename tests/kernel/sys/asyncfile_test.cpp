/*
 * Drives the asynchronous file service over disk files, memory files and sub-files, and checks
 * results, byte counts and the order of the work. Requests go through one queue to a thread named
 * "asyncfile"; a synchronous call comes back with result and actual filled in, while after an
 * asynchronous one the test waits for a callback or a later synchronous request. Request records
 * and buffers belong to the test and must stay in place until the work is done. Callback tests
 * share g_journal, set before queuing and cleared after waiting. Tests that end the service run in
 * a child process, because it does not start again.
 */
#include "zel/asyncfile.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "kernel/core/obex_internal.h"
#include "kernel/sys/asyncfile_internal.h"
#include "kernel/sys/sysfile_internal.h"
#include "tests/kernel/sys/sysfile_testing.h"
#include "tests/support/temp_folder.h"
#include "zel/class.h"
#include "zel/object.h"
#include "zel/path.h"
#include "zel/path_file.h"
#include "zel/symbol.h"
#include "zel/systhread.h"
#include "zel/zel_core.h"

using zel::test::MemoryFile;
using zel::test::TempFolder;

namespace {

// This result does not mean that nothing was read: ten bytes asked for at position 4 of a six-byte
// disk file give it together with the two bytes that were there.
constexpr t_zel_err kEof = -39;

// Uses EXPECT because the fatal ASSERT macros only work in functions that return void.
short folderId(const TempFolder &folder) {
  short id = 0;
  char name[MAX_FILENAME_CHARS] = {};
  EXPECT_EQ(path_frompathname(folder.path().c_str(), &id, name), 0);
  return id;
}

// An asynchronous file over "data" in a fresh folder holding `bytes`.
struct AsyncDisk {
  explicit AsyncDisk(const std::string &bytes, short perm = RW_PERM) {
    // The file is written before it is opened, because opening a missing file with read permission
    // fails.
    folder.write("data", bytes);
    EXPECT_EQ(asyncfile_create("data", folderId(folder), perm, 0, &file, 0), 0);
  }
  // The destructor body runs before the members are destroyed, so the file is closed while its
  // folder object still exists.
  ~AsyncDisk() { asyncfile_close(file); }
  std::string contents() const { return folder.read("data"); }
  TempFolder folder;
  t_asyncfile *file = nullptr;
};

// Fields not set here start as zero, so there is no callback, object or selector until the caller
// adds one. The caller's copy of the returned record is what gets queued, so that copy must not
// move while an asynchronous request is pending.
t_asyncfile_params request(t_asyncfile *file, t_ptr_size position, t_ptr_size count, void *buffer,
                           bool sync = true) {
  t_asyncfile_params r = {};
  r.file = file;
  r.position = position;
  r.requested = count;
  r.buffer = buffer;
  r.flags = sync ? ASYNCFILE_FLAG_SYNC : 0;
  return r;
}

// Records which requests finished, in the order their callbacks ran.
struct Journal {
  std::mutex lock;
  std::vector<t_ptr_int> order;
  std::atomic<int> done{0};
  // Starts true and is only ever cleared, so one callback on a wrong thread is enough to leave it
  // false.
  std::atomic<bool> onIoThread{true};
};
Journal *g_journal = nullptr;

// Runs as a request's callback. The request is identified by user1, which the test sets
// beforehand.
void noteDone(t_asyncfile_params *r) {
  {
    std::lock_guard<std::mutex> hold(g_journal->lock);
    g_journal->order.push_back(r->user1);
  }
  // Linux limits thread names to 16 bytes including the terminator, so this buffer is large
  // enough.
  char name[16] = {};
  pthread_getname_np(pthread_self(), name, sizeof name);
  if (std::strcmp(name, "asyncfile") != 0) g_journal->onIoThread = false;
  // Counted last, so that a waiter who sees the full count also sees the finished entry in order.
  g_journal->done++;
}

// After this returns for the full number of requests, the test can read order without taking the
// lock, as no callback is left to change it.
void waitForDone(const Journal &j, int count) {
  while (j.done.load() < count) systhread_sleep(5);
}

}  // namespace

// Writes queued back to back, from two threads at once, run in queue order:
// each thread's callbacks come in its order and a later write to the same
// bytes wins over an earlier one.
TEST(Asyncfile, RequestsRunInQueueOrder) {
  // The file starts empty, and a write beyond the end of a file fails. Writing byte i therefore
  // works only once the file has at least i bytes, so the zero results checked at the end also
  // depend on each thread's writes running in order.
  AsyncDisk disk("");
  Journal journal;
  g_journal = &journal;
  constexpr int kEach = 300;
  // Both vectors get their full size here and never grow, because the service keeps the addresses
  // of their elements. The two threads use separate halves, so they need no lock.
  std::vector<t_asyncfile_params> requests(2 * kEach);
  std::vector<char> bytes(2 * kEach);
  // Request numbers carry both thread and index: thread 1, index 5 is 305, and later 305 / 300
  // gives 1 and 305 % 300 gives 5. A write that finds no room in the queue is offered again a
  // millisecond later.
  auto producer = [&](int t) {
    for (int i = 0; i < kEach; ++i) {
      int n = t * kEach + i;
      // Both threads write byte i: the later of the two writes must hold.
      bytes[n] = (char)('a' + t);
      requests[n] = request(disk.file, i, 1, &bytes[n], false);
      requests[n].user1 = n;
      requests[n].callback = asyncfile_callback_new(noteDone);
      while (asyncfile_write(&requests[n]) != 0) systhread_sleep(1);
    }
  };
  std::thread a(producer, 0), b(producer, 1);
  a.join();
  b.join();
  waitForDone(journal, 2 * kEach);
  EXPECT_TRUE(journal.onIoThread.load());
  ASSERT_EQ(journal.order.size(), (size_t)(2 * kEach));
  // Starting at -1 makes index 0 the first one expected from either thread.
  std::vector<int> seen(2, -1);
  // Replaying the callbacks in order leaves the thread whose write to each byte ran last. The
  // expected file text is built from that, so the test does not depend on how the two threads
  // interleave.
  std::vector<int> lastWriter(kEach, -1);
  for (t_ptr_int n : journal.order) {
    int t = (int)(n / kEach), i = (int)(n % kEach);
    EXPECT_EQ(i, seen[t] + 1) << "thread " << t;
    seen[t] = i;
    lastWriter[i] = t;
  }
  std::string expected;
  for (int i = 0; i < kEach; ++i) expected += (char)('a' + lastWriter[i]);
  t_ptr_size eof = 0;
  EXPECT_EQ(asyncfile_geteof(disk.file, &eof), 0);
  EXPECT_EQ(eof, kEach);
  EXPECT_EQ(disk.contents(), expected);
  for (auto &r : requests) EXPECT_EQ(r.result, 0);
  // The journal is a local variable, so the global pointer must not outlive this test.
  g_journal = nullptr;
}

// A synchronous read queued after asynchronous writes sees what they wrote.
TEST(Asyncfile, SynchronousReadWaitsForEarlierWrites) {
  // The file is filled with dots, so a write that had not run before the read would show up as a
  // dot in the result.
  AsyncDisk disk("..........");
  const char *digits = "0123456789";
  std::vector<t_asyncfile_params> writes;
  // Room for ten is reserved because the service holds pointers to these records, and a growing
  // vector would move them.
  writes.reserve(10);
  for (int i = 0; i < 10; ++i) {
    writes.push_back(request(disk.file, i, 1, (void *)(digits + i), false));
    ASSERT_EQ(asyncfile_write(&writes.back()), 0);
  }
  char got[11] = {};
  t_asyncfile_params read = request(disk.file, 0, 10, got);
  // This read is queued behind the ten writes and returns only when it has run, so the writes are
  // finished as well and their records may go out of scope.
  ASSERT_EQ(asyncfile_read(&read), 0);
  EXPECT_EQ(read.result, 0);
  EXPECT_EQ(read.actual, 10);
  EXPECT_STREQ(got, "0123456789");
}

// Reads of a memory file, a sub-file on disk and a plain disk file at and
// past their ends.
TEST(Asyncfile, ReadsNearTheEnd) {
  struct Row {
    const char *kind;
    t_ptr_size position, count;
    t_zel_err result;
    t_ptr_size actual;
    const char *bytes;
  };
  // The three kinds report the end differently. A short read gives 0 on a memory file or sub-file
  // but the end-of-file result on disk, and a read starting at the end gives 0 only in memory.
  // Positions in a sub-file count from its own start: position 2 in "2345" yields "45".
  const Row rows[] = {
      {"memory", 3, 10, 0, 3, "345"},  {"memory", 6, 4, 0, 0, ""},       {"memory", 9, 4, 0, 0, ""},
      {"sub", 2, 10, 0, 2, "45"},      {"sub", 4, 3, kEof, 0, ""},       {"sub", 0, 2, 0, 2, "23"},
      {"disk", 4, 10, kEof, 2, "45"},  {"disk", 6, 1, kEof, 0, ""},      {"disk", 9, 1, kEof, 0, ""},
  };
  for (const Row &row : rows) {
    SCOPED_TRACE(std::string(row.kind) + " at " + std::to_string(row.position));
    // Each row gets a new file, since making a sub-file changes the handle itself.
    AsyncDisk disk("012345", READ_PERM);
    MemoryFile memory("012345");
    t_filehandle own = nullptr;
    if (std::strcmp(row.kind, "memory") == 0) {
      // The disk handle is set aside and put back at the end of the row, so that the record closes
      // the handle it opened. The exchange is made while no request is pending.
      own = disk.file->file;
      disk.file->file = memory.f;
    } else if (std::strcmp(row.kind, "sub") == 0) {
      sysfile_subfile(disk.file->file, 2, 4);  // "2345"
    }
    char got[16] = {};
    t_asyncfile_params r = request(disk.file, row.position, row.count, got);
    ASSERT_EQ(asyncfile_read(&r), 0);
    EXPECT_EQ(r.result, row.result);
    EXPECT_EQ(r.actual, row.actual);
    EXPECT_EQ(std::string(got, (size_t)r.actual), row.bytes);
    if (own) {
      disk.file->file = own;  // the memory file closes itself
    }
  }
}

TEST(Asyncfile, WritesGoWhereAskedOrNowhere) {
  AsyncDisk disk("abcdef");
  char x[] = "XY";
  t_asyncfile_params inside = request(disk.file, 2, 2, x);
  ASSERT_EQ(asyncfile_write(&inside), 0);
  EXPECT_EQ(inside.result, 0);
  EXPECT_EQ(inside.actual, 2);
  // Position 6 is exactly the length of the file, which is still allowed: "abXYef" grows to
  // "abXYefXY".
  t_asyncfile_params append = request(disk.file, 6, 2, x);
  ASSERT_EQ(asyncfile_write(&append), 0);
  EXPECT_EQ(append.result, 0);
  // Past the end the file cannot be positioned: nothing is written, least of
  // all at the end instead.
  t_asyncfile_params beyond = request(disk.file, 20, 2, x);
  ASSERT_EQ(asyncfile_write(&beyond), 0);
  EXPECT_EQ(beyond.result, kEof);
  EXPECT_EQ(beyond.actual, 0);
  EXPECT_EQ(disk.contents(), "abXYefXY");

  // Memory files and sub-files are never written.
  MemoryFile memory("0123", SYSFILE_WRITABLE);
  // The memory file is opened as writable, so the -1 below comes from its kind and not from a
  // missing permission.
  t_filehandle own = disk.file->file;
  disk.file->file = memory.f;
  t_asyncfile_params toMemory = request(disk.file, 0, 2, x);
  ASSERT_EQ(asyncfile_write(&toMemory), 0);
  EXPECT_EQ(toMemory.result, -1);
  EXPECT_EQ(zel::test::textOf(memory.h), "0123");
  disk.file->file = own;
  // The handle now covers just the first four bytes. A write at 0 lies inside that window and is
  // refused all the same.
  sysfile_subfile(own, 0, 4);
  t_asyncfile_params toSub = request(disk.file, 0, 2, x);
  ASSERT_EQ(asyncfile_write(&toSub), 0);
  EXPECT_EQ(toSub.result, -1);
  EXPECT_EQ(disk.contents(), "abXYefXY");
}

TEST(Asyncfile, EndOfFileOfEachKind) {
  AsyncDisk disk("0123456789");
  EXPECT_EQ(asyncfile_seteof(disk.file, 4), 0);
  t_ptr_size eof = 0;
  EXPECT_EQ(asyncfile_geteof(disk.file, &eof), 0);
  EXPECT_EQ(eof, 4);
  EXPECT_EQ(disk.contents(), "0123");

  MemoryFile memory("abcdef");
  t_filehandle own = disk.file->file;
  disk.file->file = memory.f;
  // Position 5 lies beyond the new end of 3, so shortening the file has to move the position as
  // well.
  sysfile_setpos(memory.f, SYSFILE_FROMSTART, 5);
  EXPECT_EQ(asyncfile_seteof(disk.file, 3), 0);
  EXPECT_EQ(asyncfile_geteof(disk.file, &eof), 0);
  EXPECT_EQ(eof, 3);
  t_ptr_size pos = 0;
  EXPECT_EQ(sysfile_getpos(memory.f, &pos), 0);
  EXPECT_EQ(pos, 3);                                 // pulled back to the new end
  EXPECT_EQ(asyncfile_seteof(disk.file, 6), 0);      // the memory still holds 6
  EXPECT_EQ(asyncfile_seteof(disk.file, 7), -1);     // but not 7
  EXPECT_EQ(asyncfile_geteof(disk.file, &eof), 0);
  EXPECT_EQ(eof, 6);
  disk.file->file = own;

  // The disk file has four bytes at this point, but the answer is the length of the window, 2.
  sysfile_subfile(own, 1, 2);
  EXPECT_EQ(asyncfile_geteof(disk.file, &eof), 0);
  EXPECT_EQ(eof, 2);
}

// With no name the call returns -1 and still hands out a record with its flags stored. That record
// must be closed like any other.
TEST(Asyncfile, RecordWithoutFile) {
  t_asyncfile *file = nullptr;
  EXPECT_EQ(asyncfile_create(nullptr, 0, READ_PERM, 0, &file, 7), -1);
  ASSERT_NE(file, nullptr);
  EXPECT_EQ(file->flags, 7);
  t_ptr_size eof = 123;
  EXPECT_EQ(asyncfile_geteof(file, &eof), -1);
  EXPECT_EQ(asyncfile_seteof(file, 3), -1);
  char got[4];
  Journal journal;
  g_journal = &journal;
  // The callback of a request that cannot run is still called.
  t_asyncfile_params r = request(file, 0, 4, got, false);
  r.callback = noteDone;
  // The return value says that the request was queued; the failure shows only in result, once the
  // request has run.
  ASSERT_EQ(asyncfile_read(&r), 0);
  waitForDone(journal, 1);
  EXPECT_EQ(r.result, -1);
  EXPECT_EQ(r.actual, 0);
  g_journal = nullptr;
  EXPECT_EQ(asyncfile_close(file), 0);
}

TEST(Asyncfile, OpeningFailuresAreTheFileLayers) {
  TempFolder folder;
  short id = folderId(folder);
  t_asyncfile *file = nullptr;
  // A failed open also leaves a record behind, with no file handle in it. It is closed before the
  // variable is used again, or the record would be lost.
  EXPECT_EQ(asyncfile_create("missing", id, READ_PERM, 0, &file, 0), -1);
  ASSERT_NE(file, nullptr);
  EXPECT_EQ(file->file, nullptr);
  asyncfile_close(file);
  // Writing creates the file.
  ASSERT_EQ(asyncfile_create("made", id, WRITE_PERM, 0, &file, 0), 0);
  char text[] = "new";
  t_asyncfile_params w = request(file, 0, 3, text);
  ASSERT_EQ(asyncfile_write(&w), 0);
  asyncfile_close(file);
  EXPECT_EQ(folder.read("made"), "new");
  // Without a place to store the record, creation is refused.
  EXPECT_EQ(asyncfile_create("x", id, READ_PERM, 0, nullptr, 0), -1);
}

TEST(Asyncfile, UnknownCommandsAndNullRequests) {
  AsyncDisk disk("abc");
  t_asyncfile_params r = request(disk.file, 0, 0, nullptr);
  // No command has this number. The request is accepted and fails when it is run, unlike the null
  // requests below, which are refused by the call itself.
  r.cmd = 42;
  ASSERT_EQ(asyncfile_makerequest(&r), 0);
  EXPECT_EQ(r.result, -1);
  EXPECT_EQ(asyncfile_makerequest(nullptr), -1);
  EXPECT_EQ(asyncfile_read(nullptr), -1);
}

// The file handle is gone once closing has been tried, even when the
// platform reports an error: later requests must not reach it.
TEST(Asyncfile, FailedCloseStillForgetsTheFile) {
  // The descriptor is closed behind the handle's back, so the close made by the service gets an
  // error from the platform.
  AsyncDisk disk("abc");
  ::close(disk.file->file->ref);
  t_asyncfile_params r = request(disk.file, 0, 0, nullptr);
  r.cmd = ASYNCFILE_CMD_CLOSE;
  ASSERT_EQ(asyncfile_makerequest(&r), 0);
  EXPECT_NE(r.result, 0);
  EXPECT_EQ(disk.file->file, nullptr);
  t_ptr_size eof = 0;
  EXPECT_EQ(asyncfile_geteof(disk.file, &eof), -1);
}

namespace {

struct Receiver {
  t_object ob;
  // Written on the I/O thread and read on the test's thread, hence atomic.
  std::atomic<t_asyncfile_params *> got;
};

void *receiverCall(Receiver *x, t_asyncfile_params *r) {
  x->got = r;
  return nullptr;
}

// The static local registers the class once per process, at the first call. The object system has
// to be initialised before that.
t_class *receiverClass() {
  static t_class *c = [] {
    t_class *k = class_new("asyncfile_receiver", nullptr, nullptr, sizeof(Receiver), nullptr, 0);
    class_addmethod(k, reinterpret_cast<method>(&receiverCall), "call", atomtype_cant, 0);
    class_register(gensym("nobox"), k);
    return k;
  }();
  return c;
}

}  // namespace

TEST(Asyncfile, MethodCallsGetTheRequestAndNoCallback) {
  ASSERT_EQ(obex_init(), KERR_NONE);
  auto *x = static_cast<Receiver *>(object_alloc(receiverClass()));
  ASSERT_NE(x, nullptr);
  // Cleared before the request is queued, so finding the request's address here later proves that
  // the method ran.
  x->got = nullptr;
  t_asyncfile *file = nullptr;
  // A method call needs no file, so a record without one is enough and the -1 from this call is
  // ignored.
  asyncfile_create(nullptr, 0, 0, 0, &file, 0);
  Journal journal;
  g_journal = &journal;
  t_asyncfile_params call = request(file, 0, 0, nullptr);
  call.object = &x->ob;
  call.selector = gensym("call");
  call.callback = noteDone;
  ASSERT_EQ(asyncfile_object_method(&call), 0);
  EXPECT_EQ(x->got.load(), &call);
  // A later request's callback comes first if the method call had one.
  t_asyncfile_params after = request(file, 0, 0, nullptr, false);
  after.user1 = 2;
  after.callback = noteDone;
  ASSERT_EQ(asyncfile_read(&after), 0);
  waitForDone(journal, 1);
  // The first request has user1 at 0. Had its callback run, the order would be 0, 2.
  EXPECT_EQ(journal.order, std::vector<t_ptr_int>{2});
  g_journal = nullptr;
  asyncfile_close(file);
  freeobject(&x->ob);
}

namespace {

// A synchronous request made from a callback on the I/O thread must not
// wait for itself.
t_ptr_size g_eofFromCallback = -5;
// Runs on the I/O thread, where waiting for a queued request would never end, because this thread
// is the one that would have to run it. The start values tell failures apart: -5 means the
// callback did not run, -2 that the call left eof untouched.
void askEofFromCallback(t_asyncfile_params *r) {
  t_ptr_size eof = -2;
  asyncfile_geteof(r->file, &eof);
  g_eofFromCallback = eof;
}

}  // namespace

TEST(Asyncfile, SynchronousRequestsFromTheIoThreadRunInPlace) {
  AsyncDisk disk("abcd");
  t_asyncfile_params r = request(disk.file, 0, 0, nullptr);
  r.cmd = ASYNCFILE_CMD_GETEOF;
  r.callback = askEofFromCallback;
  ASSERT_EQ(asyncfile_makerequest(&r), 0);
  // Can be checked without waiting, since the synchronous request returns only after its callback
  // has finished.
  EXPECT_EQ(g_eofFromCallback, 4);
}

// ---- service life: each in its own process ----

namespace {

// The threadsafe style starts the test program anew for the child, so no running I/O thread is
// carried over. _Exit ends it without exit handlers or static destructors, so the exit code
// depends on the body alone.
void expectInChild(const std::function<bool()> &body) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(std::_Exit(body() ? 0 : 1), testing::ExitedWithCode(0), "");
}

}  // namespace

TEST(AsyncfileService, TerminationRunsWhatIsQueuedThenRefuses) {
  expectInChild([] {
    TempFolder folder;
    t_asyncfile *file = nullptr;
    if (asyncfile_create("data", folderId(folder), RW_PERM, 0, &file, 0) != 0) return false;
    static char bytes[64];
    std::memset(bytes, 'z', sizeof bytes);
    // Sized once and not changed while requests are pending. The end of the service has to run all
    // 64 one-byte writes, which together make a file of 64 times z.
    std::vector<t_asyncfile_params> writes(64);
    for (int i = 0; i < 64; ++i) {
      writes[i] = request(file, i, 1, &bytes[i], false);
      if (asyncfile_write(&writes[i]) != 0) return false;
    }
    // The service ends as one of the quit tasks.
    quittask_exec();
    // Everything queued before the end ran.
    if (folder.read("data") != std::string(64, 'z')) return false;
    char more = 'q';
    t_asyncfile_params late = request(file, 0, 1, &more, false);
    t_ptr_size eof = 0;
    // After termination these calls return -1 at once instead of queuing. Asking for the end of
    // file also replaces the 0 in eof with -1.
    bool refused = asyncfile_write(&late) == -1 && asyncfile_read(&late) == -1 &&
                   asyncfile_object_method(&late) == -1 && asyncfile_makerequest(&late) == -1 &&
                   asyncfile_geteof(file, &eof) == -1 && eof == -1 && asyncfile_seteof(file, 0) == -1;
    // Closing still closes the file and frees the record.
    int fd = file->file->ref;
    asyncfile_close(file);
    // F_GETFD fails with -1 on a descriptor that is not open. The number was read before the close
    // because the record is gone afterwards.
    bool closed = fcntl(fd, F_GETFD) == -1;
    t_asyncfile *again = nullptr;
    bool noRestart = asyncfile_create(nullptr, 0, 0, 0, &again, 0) == -1 && again &&
                     asyncfile_geteof(again, &eof) == -1;
    asyncfile_close(again);
    return refused && closed && noRestart;
  });
}

namespace {

std::atomic<bool> g_release{false};
// Keeps the I/O thread busy until the test sets the flag, so that nothing behind this request
// leaves the queue.
void *holdTheThread(Receiver *, t_asyncfile_params *) {
  while (!g_release.load()) systhread_sleep(1);
  return nullptr;
}

}  // namespace

// Ending with every slot taken waits for room for the end request rather
// than leaving the thread running.
TEST(AsyncfileService, TerminationWithAFullRingWaitsForRoom) {
  expectInChild([] {
    if (obex_init() != KERR_NONE) return false;
    t_class *k = class_new("asyncfile_holder", nullptr, nullptr, sizeof(Receiver), nullptr, 0);
    class_addmethod(k, reinterpret_cast<method>(&holdTheThread), "hold", atomtype_cant, 0);
    class_register(gensym("nobox"), k);
    auto *x = static_cast<Receiver *>(object_alloc(k));
    t_asyncfile *file = nullptr;
    asyncfile_create(nullptr, 0, 0, 0, &file, 0);
    // The flags stay 0, so the call returns while the method is still holding the thread. A
    // synchronous call would wait for a release that comes only later.
    t_asyncfile_params hold = {};
    hold.object = &x->ob;
    hold.selector = gensym("hold");
    if (asyncfile_object_method(&hold) != 0) return false;
    // Static storage lets the callback reach the counter without a capture, which it needs to
    // convert to a plain function pointer.
    static std::atomic<int> ran{0};
    static std::vector<t_asyncfile_params> rest(4096);
    int queued = 0;
    for (auto &r : rest) {
      r.file = file;
      r.callback = [](t_asyncfile_params *) { ran++; };
      if (asyncfile_read(&r) == 0) ++queued;
    }
    // If all 4096 had been accepted, the limit was not reached and the test would prove nothing. A
    // spread is allowed because the holding request may or may not still take up a slot.
    if (queued < 4094 || queued == 4096) return false;  // the ring is full
    std::thread ender(asyncfile_terminate);
    // Gives the ending thread time to find the ring full and start waiting before room is made.
    systhread_sleep(50);
    g_release = true;
    ender.join();
    // The count must match exactly: reads that were accepted ran before the service ended, and
    // those refused never called back.
    return ran.load() == queued && asyncfile_read(&rest[0]) == -1;
  });
}
