// Reads arbitrary bytes as a text file with flags taken from the first byte,
// then writes the result back; the line breaks that come out must be the
// ones asked for, and nothing may read or write outside its memory.
#include <cstdint>
#include <cstring>

#include "zel/sysfile.h"
#include "zel/sysmem.h"

namespace {

constexpr long kFlagChoices[] = {0, TEXT_LB_NATIVE, TEXT_LB_MAC, TEXT_LB_PC, TEXT_LB_UNIX};

// Every line break of the text is the one of the flags.
bool breaksAre(const char *text, size_t size, long flags) {
  for (size_t i = 0; i < size; ++i) {
    bool cr = text[i] == '\r', lf = text[i] == '\n';
    if (flags == TEXT_LB_MAC && lf) return false;
    if ((flags == TEXT_LB_UNIX || flags == TEXT_LB_NATIVE) && cr) return false;
    if (flags == TEXT_LB_PC) {
      if (cr && (i + 1 == size || text[i + 1] != '\n')) return false;
      if (lf && (i == 0 || text[i - 1] != '\r')) return false;
    }
  }
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  if (size == 0) return 0;
  long breaks = kFlagChoices[data[0] % 5];
  long flags = breaks | ((data[0] & 0x10) ? TEXT_ENCODING_USE_FILE : 0) |
               ((data[0] & 0x20) ? TEXT_NULL_TERMINATE : 0);
  t_handle in = sysmem_newhandle((t_ptr_size)(size - 1));
  if (size > 1) std::memcpy(*in, data + 1, size - 1);
  t_filehandle f = nullptr;
  sysfile_openhandle(in, 0, &f);
  t_handle text = sysmem_newhandle(0);
  t_zel_err err = sysfile_readtextfile(f, text, (t_ptr_size)(data[0] >> 6), flags);
  sysfile_close(f);
  if (err != 0 && err != -1) __builtin_trap();
  size_t got = (size_t)sysmem_handlesize(text);
  if (err == 0) {
    bool zero = flags & TEXT_NULL_TERMINATE;
    if (zero && (got == 0 || (*text)[got - 1] != 0)) __builtin_trap();
    if (breaks && !breaksAre(*text, zero ? got - 1 : got, breaks)) __builtin_trap();

    t_handle out = sysmem_newhandle(0);
    t_filehandle g = nullptr;
    sysfile_openhandle(out, SYSFILE_WRITABLE | SYSFILE_GROWABLE, &g);
    long writeBreaks = kFlagChoices[(data[0] >> 2) % 5];
    if (sysfile_writetextfile(g, text, writeBreaks) != 0) __builtin_trap();
    t_ptr_size written = 0;
    sysfile_geteof(g, &written);
    if (writeBreaks && !breaksAre(*out, (size_t)written, writeBreaks)) __builtin_trap();
    sysfile_close(g);
    sysmem_freehandle(out);
  }
  sysmem_freehandle(text);
  sysmem_freehandle(in);
  return 0;
}
