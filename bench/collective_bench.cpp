// Reading the directory of a collective of 1,000 entries, from memory and
// from a file on disk.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "kernel/files/collective_internal.h"
#include "kernel/sys/sysfile_internal.h"
#include "zel/symbol.h"
#include "zel/sysmem.h"

using zel::collective::Entry;

namespace {

constexpr int kEntries = 1000;

// A collective of 1,000 small patcher-like entries in a handle.
t_handle sampleCollective() {
  // Starts empty and grows as the entries are written through f.
  t_handle h = sysmem_newhandle(0);
  t_filehandle f = nullptr;
  sysfile_openhandle(h, SYSFILE_WRITABLE | SYSFILE_GROWABLE | SYSFILE_LEAVEMEMORY, &f);
  zel::collective::beginWriting(f);
  // Kept whole until the end: addEntry is handed each element in turn, and endWriting then takes
  // them all.
  std::vector<Entry> entries(kEntries);
  const std::string data(200, 'x');
  for (int i = 0; i < kEntries; ++i) {
    // The number makes each name distinct, from "patcher number 0.zlpat" to "patcher number
    // 999.zlpat".
    entries[i].name = gensym(("patcher number " + std::to_string(i) + ".zlpat").c_str());
    entries[i].type = zel::collective::fourcc("JSON");
    entries[i].flags = zel::collective::kFlagOpenAsDocument;
    entries[i].modified = 3800000000u;
    zel::collective::addEntry(f, data.data(), data.size(), &entries[i]);
  }
  zel::collective::endWriting(f, entries);
  uint64_t length = 0;
  // The length has to be asked while f is open. The handle is cut to it afterwards, so that its
  // size is that of the collective, which the disk benchmark relies on when it writes the handle
  // out.
  sysfile_geteof_64(f, &length);
  sysfile_close(f);
  sysmem_resizehandle(h, (t_ptr_size)length);
  return h;
}

void readAll(benchmark::State &state, t_filehandle f) {
  std::vector<Entry> entries;
  entries.reserve(kEntries);
  for (auto _ : state) {
    // Clearing keeps the reserved capacity, so growth of the vector is not timed, and the count
    // checked below is that of this pass alone. The file is not rewound here between passes.
    entries.clear();
    if (zel::collective::readDirectory(f, &entries, nullptr) != 0 || entries.size() != (size_t)kEntries) {
      state.SkipWithError("the directory did not read");
      break;
    }
    benchmark::DoNotOptimize(entries.data());
  }
  state.SetItemsProcessed(state.iterations() * kEntries);
}

}  // namespace

static void BM_CollectiveDirectoryFromMemory(benchmark::State &state) {
  t_handle h = sampleCollective();
  t_filehandle f = nullptr;
  sysfile_openhandle(h, 0, &f);
  readAll(state, f);
  sysfile_close(f);
  sysmem_freehandle(h);
}
BENCHMARK(BM_CollectiveDirectoryFromMemory);

static void BM_CollectiveDirectoryFromDisk(benchmark::State &state) {
  t_handle h = sampleCollective();
  // A writable array, because mkstemp puts the real name in place of the X's; unlink needs that
  // name later.
  char path[] = "/tmp/zel-collective-bench-XXXXXX";
  int fd = mkstemp(path);
  // A short write counts as a failure too, so a truncated collective is never timed.
  if (fd < 0 || write(fd, *h, (size_t)sysmem_handlesize(h)) != (ssize_t)sysmem_handlesize(h)) {
    state.SkipWithError("no temporary file");
    return;
  }
  t_filehandle f = zel::sysfile::newDiskFile(fd, 0);
  // The data was written just before and not flushed, so the reads probably come from the page
  // cache: this times the file calls more than the device.
  readAll(state, f);
  sysfile_close(f);
  unlink(path);
  sysmem_freehandle(h);
}
BENCHMARK(BM_CollectiveDirectoryFromDisk);
