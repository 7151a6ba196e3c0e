#include "zel/compression.h"

#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "kernel/sys/compression_testing.h"
#include "kernel/sys/sysmem_internal.h"
#include "kernel/sys/sysmem_testing.h"
#include "tests/support/log_capture.h"
#include "zel/sysmem.h"

namespace {

const std::string kBegin = "----------begin_zel5_patcher----------";
const std::string kEnd = "-----------end_zel5_patcher-----------";
const std::string kPatcherJson = "{\"patcher\":{\"boxes\":[]}}";
// zlib level 9 of kPatcherJson in the base-64 text form, worked out apart
// from this code.
const std::string kPatcherBody = "32.3o8pVoBRrjjyH0hTxppUJo7qH0hUxpnis1ZA.r1xHzJ";

struct HandleFree {
  void operator()(char **h) const { sysmem_freehandle(h); }
};
using Handle = std::unique_ptr<char *, HandleFree>;

Handle newHandle(const std::string &contents = "") {
  Handle h(sysmem_newhandle((t_ptr_size)contents.size()));
  if (!contents.empty()) std::memcpy(*h, contents.data(), contents.size());
  return h;
}

std::string contents(const Handle &h) { return std::string(*h, (size_t)sysmem_handlesize(h.get())); }

std::string compress(const std::string &json, bool headless = false) {
  Handle h = newHandle();
  auto fn = headless ? compression_compressjson_headless : compression_compressjson;
  EXPECT_EQ(fn(json.data(), (t_ptr_size)json.size(), h.get()), KERR_NONE);
  return std::string(*h);  // up to the terminator
}

// The handle's bytes after decompressing; they must end with a zero.
std::string decompress(const std::string &text, bool headless = false) {
  Handle h = newHandle("old");
  auto fn = headless ? compression_decompressjson_headless : compression_decompressjson;
  EXPECT_EQ(fn(text.data(), (t_ptr_size)text.size(), h.get()), KERR_NONE);
  std::string out = contents(h);
  EXPECT_FALSE(out.empty());
  EXPECT_EQ(out.back(), 0) << "the result is terminated";
  if (!out.empty()) out.pop_back();
  return out;
}

std::vector<std::string> splitLines(const std::string &text, char end) {
  std::vector<std::string> lines;
  size_t at = 0;
  for (size_t e; (e = text.find(end, at)) != std::string::npos; at = e + 1) lines.push_back(text.substr(at, e - at));
  EXPECT_EQ(at, text.size()) << "the text ends with a line end";
  return lines;
}

std::string noise(size_t n) {
  std::mt19937 gen(7);
  std::string s;
  for (size_t i = 0; i < n; ++i) s += (char)(' ' + gen() % 95);
  return s;
}

}  // namespace

TEST(Compression, FramesTheBodyExactly) {
  Handle h = newHandle();
  ASSERT_EQ(compression_compressjson(kPatcherJson.data(), (t_ptr_size)kPatcherJson.size(), h.get()), KERR_NONE);
  const std::string expected = "<pre><code>\r" + kBegin + "\r" + kPatcherBody + "\r" + kEnd + "\r</code></pre>\r";
  EXPECT_EQ(std::string(*h), expected);
  size_t e = kPatcherBody.size();
  ASSERT_EQ(sysmem_handlesize(h.get()), (t_ptr_size)(e + (e + 12) / 60 + 115));
  std::string tail = contents(h).substr(expected.size());
  EXPECT_EQ(tail, std::string(tail.size(), '\0'));
}

TEST(Compression, BodyLinesHoldSixtyCharactersExceptTheLast) {
  std::string text = compress("{\"text\":\"" + noise(2000) + "\"}");
  EXPECT_EQ(text.find('\n'), std::string::npos);
  std::vector<std::string> lines = splitLines(text, '\r');
  ASSERT_GE(lines.size(), 7u);
  EXPECT_EQ(lines.front(), "<pre><code>");
  EXPECT_EQ(lines[1], kBegin);
  EXPECT_EQ(lines[lines.size() - 2], kEnd);
  EXPECT_EQ(lines.back(), "</code></pre>");
  size_t last = lines.size() - 3;
  for (size_t i = 2; i < last; ++i) EXPECT_EQ(lines[i].size(), 60u) << "line " << i;
  EXPECT_GE(lines[last].size(), 1u);
  EXPECT_LE(lines[last].size(), 60u);
}

TEST(Compression, HeadlessFormIsTheBodyAlone) {
  Handle h = newHandle();
  ASSERT_EQ(compression_compressjson_headless(kPatcherJson.data(), (t_ptr_size)kPatcherJson.size(), h.get()),
            KERR_NONE);
  EXPECT_EQ(std::string(*h), kPatcherBody);
  size_t e = kPatcherBody.size();
  EXPECT_EQ(sysmem_handlesize(h.get()), (t_ptr_size)(e + e / 60 + 11));
  EXPECT_EQ(compress("", true), "8.3o8......D.");
}

TEST(Compression, DecodesAFixedBodyMadeElsewhere) {
  EXPECT_EQ(decompress(kPatcherBody, true), kPatcherJson);
  EXPECT_EQ(decompress(kBegin + "\r" + kPatcherBody + "\r" + kEnd + "\r"), kPatcherJson);
}

TEST(Compression, JsonRoundTripsByteForByte) {
  std::string allBytes;
  for (int i = 1; i < 256; ++i) allBytes += (char)i;
  const std::string rows[] = {
      "",
      "{}",
      kPatcherJson,
      "{\n\t\"patcher\" : {\n\t\t\"name\" : \"caf\xC3\xA9\",\n\t\t\"rect\" : [ 0.0, 1.5 ]\n\t}\n}\n",
      "{\"big\":\"" + noise(100000) + "\"}",
      allBytes,
  };
  for (const std::string &json : rows) {
    SCOPED_TRACE(json.substr(0, 40));
    EXPECT_EQ(decompress(compress(json)), json);
    EXPECT_EQ(decompress(compress(json, true), true), json);
  }
}

TEST(Compression, JsonEndingInAZeroGetsNoSecondTerminator) {
  std::string json("{}\0", 3);
  Handle h = newHandle();
  ASSERT_EQ(compression_compressjson(json.data(), 3, h.get()), KERR_NONE);
  std::string text(*h);
  Handle out = newHandle();
  ASSERT_EQ(compression_decompressjson(text.data(), (t_ptr_size)text.size(), out.get()), KERR_NONE);
  EXPECT_EQ(contents(out), json);
}

TEST(Compression, PastedTextSurvivesChangedLineEndsAndSurroundings) {
  std::string json = "{\"boxes\":\"" + noise(500) + "\"}";
  std::string text = compress(json);
  auto replaceAll = [](std::string s, const std::string &from, const std::string &to) {
    for (size_t at = 0; (at = s.find(from, at)) != std::string::npos; at += to.size()) s.replace(at, from.size(), to);
    return s;
  };
  const std::string rows[] = {
      "Here is my patch, please help:\n\n" + text + "\nthanks!",
      replaceAll(text, "\r", "\n"),
      replaceAll(text, "\r", "\r\n"),
      replaceAll(text, "\r", "  \r\t"),
  };
  for (const std::string &pasted : rows) {
    SCOPED_TRACE(pasted.substr(0, 40));
    EXPECT_EQ(decompress(pasted), json);
  }
}

TEST(Compression, DetectsTheBeginMarkerOnlyBeforeTheLast38Characters) {
  std::string text = "xx" + kBegin + std::string(38, 'y');
  t_ptr_size n = (t_ptr_size)text.size();
  EXPECT_EQ(compression_istextcompressedjson(text.data(), n), 1);
  EXPECT_EQ(compression_istextcompressedjson(text.data(), n - 37), 1) << "marker starts at length - 39";
  EXPECT_EQ(compression_istextcompressedjson(text.data(), n - 38), 0) << "marker starts at length - 38";
  EXPECT_EQ(compression_istextcompressedjson(("x" + std::string(1, '\0') + text).data(), n + 2), 0)
      << "the scan stops at a zero byte";
  EXPECT_EQ(compression_istextcompressedjson(kPatcherJson.data(), (t_ptr_size)kPatcherJson.size()), 0);
  EXPECT_EQ(compression_istextcompressedjson(nullptr, 100), 0);
  Handle h = newHandle("keep");
  EXPECT_EQ(compression_decompressjson(text.data(), n - 38, h.get()), KERR_GENERIC);
}

TEST(Compression, TextWithoutBeginMarkerIsRefusedAndHandleKept) {
  const std::string rows[] = {"", kPatcherJson, "<pre><code>\r" + kPatcherBody + "\r</code></pre>\r",
                              kBegin.substr(0, 37) + "\r" + kPatcherBody};
  for (const std::string &text : rows) {
    SCOPED_TRACE(text);
    Handle h = newHandle("keep");
    EXPECT_EQ(compression_decompressjson(text.data(), (t_ptr_size)text.size(), h.get()), KERR_GENERIC);
    EXPECT_EQ(contents(h), "keep");
  }
  Handle h = newHandle("keep");
  EXPECT_EQ(compression_decompressjson(nullptr, 10, h.get()), KERR_GENERIC);
  EXPECT_EQ(compression_decompressjson(kPatcherBody.data(), 10, nullptr), KERR_GENERIC);
  EXPECT_EQ(compression_decompressjson_headless(nullptr, 10, h.get()), KERR_GENERIC);
  EXPECT_EQ(contents(h), "keep");
}

TEST(Compression, DamagedBodiesFailAndKeepTheHandle) {
  std::string json = "{\"boxes\":\"" + noise(3000) + "\"}";
  std::string body = compress(json, true);
  std::string flipped = body;
  flipped[body.size() / 2] = flipped[body.size() / 2] == 'A' ? 'B' : 'A';
  const std::string rows[] = {
      "",                                                   // nothing at all
      "nodotatall",                                         // no byte count
      "12.",                                                // a count and no groups
      "9." + body,                                          // groups that are no zlib stream
      body.substr(0, body.size() / 2),                      // cut in half
      body.substr(0, body.size() - 2),                      // cut in the checksum
      body.substr(0, 30) + "++++++++++" + body.substr(40),  // overwritten
      flipped,                                              // one character changed
  };
  for (const std::string &text : rows) {
    SCOPED_TRACE(text.substr(0, 40));
    for (bool headless : {true, false}) {
      std::string given = headless ? text : kBegin + "\r" + text + "\r" + kEnd + "\r";
      Handle h = newHandle("old");
      auto fn = headless ? compression_decompressjson_headless : compression_decompressjson;
      EXPECT_EQ(fn(given.data(), (t_ptr_size)given.size(), h.get()), KERR_GENERIC);
      EXPECT_EQ(contents(h), "old");
    }
  }
}

TEST(Compression, InflatingStopsAtTheLimit) {
  std::string zeros(3 << 20, '0');  // packs into a few kilobytes
  std::string body = compress(zeros, true);
  EXPECT_LT(body.size(), 20000u);
  zel::compression::setInflateLimit(2 << 20);
  Handle h = newHandle("old");
  EXPECT_EQ(compression_decompressjson_headless(body.data(), (t_ptr_size)body.size(), h.get()), KERR_GENERIC);
  EXPECT_EQ(contents(h), "old");
  zel::compression::setInflateLimit(zeros.size());
  EXPECT_EQ(decompress(body, true), zeros) << "a text of exactly the limit passes";
  zel::compression::setInflateLimit(0);
  EXPECT_EQ(decompress(body, true), zeros);
}

TEST(Compression, ForgedByteCountIsCutToWhatTheCharactersCarry) {
  std::string body = compress(kPatcherJson, true);
  std::string forged = "999999999999999999999999" + body.substr(body.find('.'));
  EXPECT_EQ(decompress(forged, true), kPatcherJson);
  EXPECT_EQ(decompress(kBegin + "\r" + forged + "\r" + kEnd + "\r"), kPatcherJson);
}

TEST(Compression, HeadlessDecodingStopsAtTheGivenLength) {
  std::string body = compress(kPatcherJson, true);
  std::string padded = body + "AAAAAAAA";  // characters past the length are not ours to read
  Handle h = newHandle();
  ASSERT_EQ(compression_decompressjson_headless(padded.data(), (t_ptr_size)body.size(), h.get()), KERR_NONE);
  EXPECT_EQ(std::string(*h), kPatcherJson);
}

TEST(Compression, FailedAllocationLeavesTheHandleAsItWas) {
  std::string text = compress(kPatcherJson);
  zel::test::LogCapture log;
  for (auto fn : {compression_decompressjson, compression_decompressjson_headless,
                  compression_compressjson, compression_compressjson_headless}) {
    Handle h = newHandle("keep");
    zel::sysmem::failNextAllocations(1);
    EXPECT_EQ(fn(text.data(), (t_ptr_size)text.size(), h.get()), KERR_GENERIC);
    zel::sysmem::failNextAllocations(0);
    EXPECT_EQ(contents(h), "keep");
  }
  EXPECT_NE(log.take().find("unable to allocate"), std::string::npos);
}

TEST(Compression, CompressingRefusesMissingArguments) {
  Handle h = newHandle("keep");
  EXPECT_EQ(compression_compressjson(nullptr, 5, h.get()), KERR_GENERIC);
  EXPECT_EQ(compression_compressjson("{}", -1, h.get()), KERR_GENERIC);
  EXPECT_EQ(compression_compressjson_headless("{}", 2, nullptr), KERR_GENERIC);
  EXPECT_EQ(contents(h), "keep");
}
