// Standard base64 over OpenSSL's base64 filter chained onto a memory BIO.
// The encoder writes into a growing memory sink; the decoder reads through a
// read-only view of the caller's text. Nothing is kept between calls; the
// library is opened by the first call.

#include "zel/b64.h"

#include <cstring>
#include <memory>

#include "kernel/sys/b64_internal.h"
#include "kernel/sys/syscrypto_internal.h"
#include "zel/symbol.h"
#include "zel/sysmem.h"

namespace {

using zel::syscrypto::Library;

struct ChainFree {
  const Library *lib;
  void operator()(BIO *b) const { lib->BIO_free_all(b); }
};
using Chain = std::unique_ptr<BIO, ChainFree>;

// The base64 filter pushed onto `end`; null (and `end` freed) when OpenSSL
// cannot make either.
Chain makeChain(const Library *lib, BIO *end, bool linebreaks) {
  if (!end) return Chain(nullptr, {lib});
  BIO *filter = lib->BIO_new(lib->BIO_f_base64());
  if (!filter) {
    lib->BIO_free(end);
    return Chain(nullptr, {lib});
  }
  if (!linebreaks) lib->BIO_set_flags(filter, BIO_FLAGS_BASE64_NO_NL);
  return Chain(lib->BIO_push(filter, end), {lib});
}

t_zel_err doencode(const void *data, int32_t length, char **text, int32_t *textlength,
                   bool linebreaks) {
  if (!text || !textlength || length < 0 || (!data && length > 0)) return KERR_GENERIC;
  const Library *lib = zel::syscrypto::library();
  if (!lib) return KERR_GENERIC;
  Chain chain = makeChain(lib, lib->BIO_new(lib->BIO_s_mem()), linebreaks);
  if (!chain) return KERR_OUTOFMEM;
  if (length > 0 && lib->BIO_write(chain.get(), data, length) != length) return KERR_OUTOFMEM;
  // BIO_flush and BIO_get_mem_ptr, which are macros over BIO_ctrl.
  if (lib->BIO_ctrl(chain.get(), BIO_CTRL_FLUSH, 0, nullptr) != 1) return KERR_OUTOFMEM;
  BUF_MEM *sink = nullptr;
  lib->BIO_ctrl(lib->BIO_next(chain.get()), BIO_C_GET_BUF_MEM_PTR, 0, &sink);
  size_t encoded = sink ? sink->length : 0;
  // The count handed out includes the terminator and must fit its 32 bits.
  if (encoded >= (size_t)INT32_MAX) return KERR_GENERIC;
  auto *out = static_cast<char *>(sysmem_newptrclear((t_ptr_size)encoded + 1));
  if (!out) return KERR_OUTOFMEM;
  if (encoded) std::memcpy(out, sink->data, encoded);
  *text = out;
  *textlength = (int32_t)encoded + 1;
  return KERR_NONE;
}

t_zel_err dounencode(const char *text, int32_t length, void **data, int32_t *datalength,
                     bool linebreaks) {
  if (!data || !datalength) return KERR_GENERIC;
  *data = nullptr;
  *datalength = 0;
  if (length <= 0) return KERR_OUTOFMEM;
  if (!text) return KERR_GENERIC;
  const Library *lib = zel::syscrypto::library();
  if (!lib) return KERR_GENERIC;
  Chain chain = makeChain(lib, lib->BIO_new_mem_buf(text, length), linebreaks);
  if (!chain) return KERR_OUTOFMEM;
  void *block = sysmem_newptrclear(length);
  if (!block) return KERR_OUTOFMEM;
  *data = block;
  *datalength = lib->BIO_read(chain.get(), block, length);
  return KERR_NONE;
}

void bind(const char *name, void *fn) {
  if (t_symbol *s = gensym(name)) s->s_thing = static_cast<t_object *>(fn);
}

}  // namespace

extern "C" {

t_zel_err b64_encode(const void *data, int32_t length, char **text, int32_t *textlength) {
  return doencode(data, length, text, textlength, true);
}

t_zel_err b64_encode_nonl(const void *data, int32_t length, char **text, int32_t *textlength) {
  return doencode(data, length, text, textlength, false);
}

t_zel_err b64_unencode(const char *text, int32_t length, void **data, int32_t *datalength) {
  return dounencode(text, length, data, datalength, true);
}

t_zel_err b64_unencode_nonl(const char *text, int32_t length, void **data, int32_t *datalength) {
  return dounencode(text, length, data, datalength, false);
}

}  // extern "C"

void b64_publish() {
  bind("##b64_encode##", reinterpret_cast<void *>(&b64_encode));
  bind("##b64_encode_nonl##", reinterpret_cast<void *>(&b64_encode_nonl));
  bind("##b64_unencode##", reinterpret_cast<void *>(&b64_unencode));
  bind("##b64_unencode_nonl##", reinterpret_cast<void *>(&b64_unencode_nonl));
}
