/*
 * Checks base64 encoding and decoding in two variants, with line feeds and without, on known
 * vectors, damaged text, missing arguments, failed allocations and simultaneous first calls. The
 * helpers encode and decode take the function to test as a pointer, check what it reports, copy
 * the result into a string and free the block. Lengths mean different things in the two
 * directions: an encoder counts the terminating zero, a decoder counts only the decoded bytes. A
 * decoder can succeed with a length of 0, which is how broken text shows up.
 */
#include "zel/b64.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "kernel/sys/b64_internal.h"
#include "kernel/sys/sysmem_internal.h"
#include "kernel/sys/sysmem_testing.h"
#include "tests/support/log_capture.h"
#include "zel/symbol.h"
#include "zel/sysmem.h"

namespace {

using Encoder = t_zel_err (*)(const void *, int32_t, char **, int32_t *);
using Decoder = t_zel_err (*)(const char *, int32_t, void **, int32_t *);

// Makes the next n allocations fail for as long as the guard lives. The destructor sets the count
// back to 0, so a failure that was not used up cannot hit later code.
struct FailGuard {
  explicit FailGuard(int n) { zel::sysmem::failNextAllocations(n); }
  ~FailGuard() { zel::sysmem::failNextAllocations(0); }
};

// The text and its reported length, with the terminator checked.
std::string encode(Encoder fn, const std::string &data) {
  char *text = nullptr;
  // A value no encoder should report, so a call that leaves the length alone fails the check
  // below.
  int32_t length = -7;
  EXPECT_EQ(fn(data.data(), (int32_t)data.size(), &text, &length), KERR_NONE);
  // EXPECT does not stop the function, so a missing text is turned into a marker here before it
  // could be read through a null pointer.
  if (!text) return "<null>";
  EXPECT_GE(length, 1);
  EXPECT_EQ(text[length - 1], 0) << "length counts the terminator";
  // Equal lengths also show that there is no zero byte inside the text.
  EXPECT_EQ(std::strlen(text), (size_t)length - 1);
  std::string out(text, (size_t)length - 1);
  sysmem_freeptr(text);
  return out;
}

// The decoded bytes, or "<n>" for a read result n of 0 or less.
std::string decode(Decoder fn, const std::string &text) {
  void *data = nullptr;
  int32_t length = 0;
  EXPECT_EQ(fn(text.data(), (int32_t)text.size(), &data, &length), KERR_NONE);
  EXPECT_NE(data, nullptr);
  // The block is larger than the data in it: "Zg==" gives a block of 4 bytes with a length of 1.
  // Callers must go by the length and not by the block size.
  EXPECT_EQ(sysmem_ptrsize(data), (t_ptr_size)text.size()) << "the block has the text's length";
  std::string out = length > 0 ? std::string(static_cast<char *>(data), (size_t)length)
                               : "<" + std::to_string(length) + ">";
  sysmem_freeptr(data);
  return out;
}

struct Vector {
  const char *data;
  const char *text;
};

// RFC 4648, section 10.
const Vector kRfc4648[] = {
    {"", ""},         {"f", "Zg=="},         {"fo", "Zm8="},         {"foo", "Zm9v"},
    {"foob", "Zm9vYg=="}, {"fooba", "Zm9vYmE="}, {"foobar", "Zm9vYmFy"},
};

}  // namespace

TEST(B64, EncodesRfc4648VectorsWithAndWithoutLineBreaks) {
  for (const Vector &v : kRfc4648) {
    SCOPED_TRACE(v.data);
    EXPECT_EQ(encode(b64_encode_nonl, v.data), v.text);
    // With line breaks the text ends with a line feed (nothing at all for no bytes).
    EXPECT_EQ(encode(b64_encode, v.data), *v.data ? std::string(v.text) + "\n" : "");
  }
}

TEST(B64, DecodesRfc4648VectorsInTheirOwnVariant) {
  for (const Vector &v : kRfc4648) {
    // The empty text is left out because decoding zero characters returns an error, which has its
    // own test.
    if (!*v.text) continue;
    SCOPED_TRACE(v.text);
    EXPECT_EQ(decode(b64_unencode_nonl, v.text), v.data);
    // This variant needs the final line feed: the same kind of text without it decodes to nothing.
    EXPECT_EQ(decode(b64_unencode, std::string(v.text) + "\n"), v.data);
  }
}

TEST(B64, LineBreaksFallAfterEvery64Characters) {
  // Three bytes become four characters, so 48 bytes fill one line of 64 exactly and get a single
  // line feed, with no empty line after it. With 49 bytes there are 68 characters, and the last
  // four go on a second line.
  std::string flat48 = encode(b64_encode_nonl, std::string(48, 'x'));
  ASSERT_EQ(flat48.size(), 64u);
  EXPECT_EQ(encode(b64_encode, std::string(48, 'x')), flat48 + "\n");
  std::string flat49 = encode(b64_encode_nonl, std::string(49, 'x'));
  ASSERT_EQ(flat49.size(), 68u);
  EXPECT_EQ(flat49.substr(64), "eA==");
  EXPECT_EQ(encode(b64_encode, std::string(49, 'x')), flat49.substr(0, 64) + "\n" + flat49.substr(64) + "\n");
}

TEST(B64, EveryByteValueRoundTripsInBothVariants) {
  std::string all;
  for (int i = 0; i < 256; ++i) all += (char)i;
  // Five doublings turn 256 bytes into 8192. The data contains zero bytes, so the round trip works
  // only by explicit lengths.
  for (int rep = 0; rep < 5; ++rep) all += all;  // several kilobytes: many lines, many reads
  EXPECT_EQ(decode(b64_unencode, encode(b64_encode, all)), all);
  EXPECT_EQ(decode(b64_unencode_nonl, encode(b64_encode_nonl, all)), all);
}

TEST(B64, DecodingTableOfVariantsAndDamage) {
  struct Row {
    Decoder fn;
    const char *text;
    const char *expected;
  };
  // The line-feed variant accepts eight characters on one line as well as two lines of four, as
  // long as the text ends with a line feed. The other variant tolerates a line feed at the end but
  // not one in the middle.
  const Row rows[] = {
      {b64_unencode, "Zm9v\nYmFy\n", "foobar"},
      {b64_unencode, "Zm9vYmFy\n", "foobar"},
      {b64_unencode_nonl, "Zm9vYmFy\n", "foobar"},
      // A broken text and the wrong variant give no bytes, and still 0.
      {b64_unencode_nonl, "Zm9v\nYmFy\n", "<0>"},
      {b64_unencode, "Zm9vYmFy", "<0>"},
      {b64_unencode, "!!!!\n", "<0>"},
      {b64_unencode_nonl, "!!!!", "<0>"},
  };
  for (const Row &r : rows) {
    SCOPED_TRACE(r.text);
    EXPECT_EQ(decode(r.fn, r.text), r.expected);
  }
}

TEST(B64, DecodingNothingGivesOutOfMemoryAndNoBlock) {
  for (Decoder fn : {b64_unencode, b64_unencode_nonl}) {
    // Both outputs start with junk values, so the checks below show that the call itself cleared
    // them. The text is valid; only the length of 0 makes the call fail.
    void *data = reinterpret_cast<void *>(1);
    int32_t length = 5;
    EXPECT_EQ(fn("Zg==", 0, &data, &length), KERR_OUTOFMEM);
    EXPECT_EQ(data, nullptr);
    EXPECT_EQ(length, 0);
  }
}

TEST(B64, FailedAllocationsAreReportedNotHandedOut) {
  void *data = reinterpret_cast<void *>(1);
  int32_t length = 5;
  zel::test::LogCapture log;
  {
    // The guard sits in its own block so that allocation works again before the log is read.
    FailGuard fail(1);
    EXPECT_EQ(b64_unencode_nonl("Zm9v", 4, &data, &length), KERR_OUTOFMEM);
  }
  EXPECT_EQ(log.take(), "sysmem_newptr: unable to allocate block of size 4!\n");
  EXPECT_EQ(data, nullptr);
  char *text = nullptr;
  int32_t textlength = -3;
  {
    FailGuard fail(1);
    EXPECT_EQ(b64_encode("foo", 3, &text, &textlength), KERR_OUTOFMEM);
  }
  // Six bytes for three bytes of input: four characters, one line feed and the terminating zero.
  // The decoder above asked for 4, the length of its text.
  EXPECT_EQ(log.take(), "sysmem_newptr: unable to allocate block of size 6!\n");
  EXPECT_EQ(text, nullptr);
  // On a failed allocation the encoder leaves the length as it was.
  EXPECT_EQ(textlength, -3);
}

TEST(B64, MissingArgumentsAreRefused) {
  char *text = nullptr;
  int32_t textlength = 0;
  EXPECT_EQ(b64_encode("foo", 3, nullptr, &textlength), KERR_GENERIC);
  EXPECT_EQ(b64_encode_nonl("foo", 3, &text, nullptr), KERR_GENERIC);
  EXPECT_EQ(b64_encode(nullptr, 3, &text, &textlength), KERR_GENERIC);
  // A negative length is refused like a null pointer, and none of the encoder calls here has
  // stored a text.
  EXPECT_EQ(b64_encode("foo", -1, &text, &textlength), KERR_GENERIC);
  EXPECT_EQ(text, nullptr);
  void *data = nullptr;
  int32_t datalength = 0;
  EXPECT_EQ(b64_unencode(nullptr, 4, &data, &datalength), KERR_GENERIC);
  EXPECT_EQ(b64_unencode("Zg==", 4, nullptr, &datalength), KERR_GENERIC);
  EXPECT_EQ(b64_unencode_nonl("Zg==", 4, &data, nullptr), KERR_GENERIC);
}

TEST(B64, PublishBindsTheFourFunctionsUnderTheirSymbols) {
  b64_publish();
  struct Row {
    const char *name;
    void *fn;
  };
  const Row rows[] = {
      {"##b64_encode##", reinterpret_cast<void *>(&b64_encode)},
      {"##b64_encode_nonl##", reinterpret_cast<void *>(&b64_encode_nonl)},
      {"##b64_unencode##", reinterpret_cast<void *>(&b64_unencode)},
      {"##b64_unencode_nonl##", reinterpret_cast<void *>(&b64_unencode_nonl)},
  };
  for (const Row &r : rows) {
    SCOPED_TRACE(r.name);
    EXPECT_EQ(reinterpret_cast<void *>(gensym(r.name)->s_thing), r.fn);
  }
  // A module that knows only the name can call through it.
  auto fetched = reinterpret_cast<Encoder>(reinterpret_cast<void *>(gensym("##b64_encode_nonl##")->s_thing));
  EXPECT_EQ(encode(fetched, "foobar"), "Zm9vYmFy");
}

// OpenSSL is opened by the first call; CTest runs each test in a process of
// its own, so here that first call comes from many threads at once.
TEST(B64, FirstCallsFromManyThreadsAtOnceAllSucceed) {
  constexpr int kThreads = 8;
  // Works as a starting gate: each thread takes one off and then spins until the count is 0, so
  // the eight first calls come as close together as possible.
  std::atomic<int> waiting{kThreads};
  // Sized in advance so that each thread writes only its own elements and no lock is needed.
  std::vector<std::string> encoded(kThreads), decoded(kThreads);
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    // The index is captured by value because the loop changes it while the threads run. The rest
    // is captured by reference and stays alive until the joins.
    threads.emplace_back([&, t] {
      waiting.fetch_sub(1);
      while (waiting.load() > 0) std::this_thread::yield();
      std::string data = "foob" + std::string((size_t)t, 'a');
      encoded[t] = encode(b64_encode_nonl, data);
      decoded[t] = decode(b64_unencode_nonl, encoded[t]);
    });
  }
  for (std::thread &thread : threads) thread.join();
  EXPECT_EQ(encoded[0], "Zm9vYg==");
  // Thread 3 encodes "foobaaa", seven bytes, which makes two full groups and one padded group:
  // twelve characters.
  EXPECT_EQ(encoded[3], "Zm9vYmFhYQ==");
  for (int t = 0; t < kThreads; ++t) EXPECT_EQ(decoded[t], "foob" + std::string((size_t)t, 'a')) << t;
}
