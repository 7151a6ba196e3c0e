// Bytes from a peer: the reader of one remote message, fed from a memory
// connection. Every read must end (no byte is read past the block), give
// either a message or an error, and leave nothing to free but what it
// handed out; two messages are read, so a payload skipped by a bad header
// keeps the reader in step.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "app/remote/remote_internal.h"
#include "tests/app/remote/memory_connection_testing.h"

namespace {

bool started() {
  setenv("ZEL_LOGGING", "disabled", 1);
  zel_core_init(0x21);
  zelremote_init();
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  static const bool ready = started();
  (void)ready;
  std::string in(reinterpret_cast<const char *>(data), size), out;
  t_object *c = zel::test::newMemoryConnection(&in, &out);
  for (int i = 0; i < 2; ++i) {
    t_symbol *s = nullptr;
    long argc = 0;
    t_atom *argv = nullptr;
    t_atom_long flags = 0, length = 0;
    char *payload = nullptr;
    t_zel_err err = zelremote_doreadmessage(c, &s, &argc, &argv, &flags, &length, &payload);
    if (err == 0 && !s) abort();
    if (err != 0 && (s || argv || payload)) abort();
    if (payload && payload[length] != 0) abort();
    sysmem_freeptr(argv);
    sysmem_freeptr(payload);
  }
  object_free(c);
  return 0;
}
