// Memory-file reads and writes, copying, and whole text files with and
// without conversion.
#include <benchmark/benchmark.h>

#include <cstring>
#include <string>

#include "zel/sysfile.h"
#include "zel/sysmem.h"

namespace {

// Times the file calls on files that live in memory handles, so no disk is involved. A handle is
// filled or left empty, opened as a file, read, written or copied through, and closed before the
// handle is freed. Reading benchmarks keep one source handle for the whole run, while output
// handles start empty in each iteration, so their growth is part of the time. Sample lines are 43
// bytes and end in CR LF, which gives line-break conversion something to change on every line.
std::string sampleText(size_t lines) {
  std::string text;
  for (size_t i = 0; i < lines; ++i) text += "a line of patcher text, about forty bytes\r\n";
  return text;
}

// The handle is exactly as long as the bytes, with no terminator added. The caller owns it and
// must free it.
t_handle handleOf(const std::string &bytes) {
  t_handle h = sysmem_newhandle((t_ptr_size)bytes.size());
  std::memcpy(*h, bytes.data(), bytes.size());
  return h;
}

}  // namespace

static void BM_MemoryFileSmallReads(benchmark::State &state) {
  t_handle h = handleOf(std::string(1 << 16, 'x'));
  t_filehandle f = nullptr;
  sysfile_openhandle(h, 0, &f);
  char buffer[16];
  for (auto _ : state) {
    // The 4,096 reads of 16 bytes consume exactly the 65,536 bytes of the file, so without this
    // the next iteration would start at its end.
    sysfile_setpos(f, SYSFILE_FROMSTART, 0);
    for (int i = 0; i < 4096; ++i) {
      // The size goes in by address, so it is set afresh for every read.
      t_ptr_size n = 16;
      sysfile_read(f, &n, buffer);
    }
    benchmark::DoNotOptimize(buffer);
  }
  state.SetBytesProcessed(state.iterations() * 4096 * 16);
  sysfile_close(f);
  sysmem_freehandle(h);
}
BENCHMARK(BM_MemoryFileSmallReads);

static void BM_GrowableMemoryFileWrites(benchmark::State &state) {
  char chunk[64];
  std::memset(chunk, 'y', sizeof chunk);
  for (auto _ : state) {
    // Starting from nothing, the handle grows to 4,096 * 64 = 262,144 bytes in each iteration.
    t_handle h = sysmem_newhandle(0);
    t_filehandle f = nullptr;
    sysfile_openhandle(h, SYSFILE_WRITABLE | SYSFILE_GROWABLE, &f);
    for (int i = 0; i < 4096; ++i) {
      t_ptr_size n = sizeof chunk;
      sysfile_write(f, &n, chunk);
    }
    sysfile_close(f);
    sysmem_freehandle(h);
  }
  state.SetBytesProcessed(state.iterations() * 4096 * 64);
}
BENCHMARK(BM_GrowableMemoryFileWrites);

static void BM_SpoolCopy(benchmark::State &state) {
  t_handle src = handleOf(std::string((size_t)state.range(0), 'z'));
  for (auto _ : state) {
    t_handle dst = sysmem_newhandle(0);
    t_filehandle from = nullptr, to = nullptr;
    sysfile_openhandle(src, 0, &from);
    sysfile_openhandle(dst, SYSFILE_WRITABLE | SYSFILE_GROWABLE, &to);
    sysfile_spoolcopy(from, to, 0);
    sysfile_close(from);
    sysfile_close(to);
    sysmem_freehandle(dst);
  }
  state.SetBytesProcessed(state.iterations() * state.range(0));
  sysmem_freehandle(src);
}
BENCHMARK(BM_SpoolCopy)->Arg(1 << 16)->Arg(1 << 20);

static void BM_ReadTextFile(benchmark::State &state) {
  // 25,000 lines of 43 bytes make 1,075,000 bytes.
  t_handle src = handleOf(sampleText(25000));
  const long flags = state.range(0);
  for (auto _ : state) {
    t_filehandle f = nullptr;
    sysfile_openhandle(src, 0, &f);
    t_handle text = sysmem_newhandle(0);
    benchmark::DoNotOptimize(sysfile_readtextfile(f, text, 0, flags));
    sysfile_close(f);
    sysmem_freehandle(text);
  }
  // Counts source bytes, not result bytes, so runs whose flags change the length stay comparable.
  state.SetBytesProcessed(state.iterations() * sysmem_handlesize(src));
  sysmem_freehandle(src);
}
BENCHMARK(BM_ReadTextFile)
    ->Arg(TEXT_ENCODING_USE_FILE)
    ->Arg(0)
    ->Arg(TEXT_LB_UNIX)
    ->Arg(TEXT_LB_PC | TEXT_NULL_TERMINATE);

static void BM_WriteTextFile(benchmark::State &state) {
  t_handle text = handleOf(sampleText(25000));
  const long flags = state.range(0);
  for (auto _ : state) {
    // A new empty handle per iteration keeps one run's output from sparing the next the cost of
    // growing.
    t_handle out = sysmem_newhandle(0);
    t_filehandle f = nullptr;
    sysfile_openhandle(out, SYSFILE_WRITABLE | SYSFILE_GROWABLE, &f);
    benchmark::DoNotOptimize(sysfile_writetextfile(f, text, flags));
    sysfile_close(f);
    sysmem_freehandle(out);
  }
  state.SetBytesProcessed(state.iterations() * sysmem_handlesize(text));
  sysmem_freehandle(text);
}
BENCHMARK(BM_WriteTextFile)->Arg(0)->Arg(TEXT_LB_UNIX);
