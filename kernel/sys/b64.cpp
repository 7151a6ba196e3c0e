// Standard base64 over OpenSSL's base64 filter chained onto a memory BIO.
// The encoder writes into a growing memory sink; the decoder reads through a
// read-only view of the caller's text. Nothing is kept between calls.

#include "zel/b64.h"

#include <openssl/bio.h>
#include <openssl/buffer.h>
#include <openssl/crypto.h>
#include <openssl/evp.h>

#include <cstring>
#include <memory>

#include "kernel/sys/b64_internal.h"
#include "zel/symbol.h"
#include "zel/sysmem.h"

namespace {

struct ChainFree {
  void operator()(BIO *b) const { BIO_free_all(b); }
};
using Chain = std::unique_ptr<BIO, ChainFree>;

// The base64 filter pushed onto `end`; null (and `end` freed) when OpenSSL
// cannot make either.
Chain makeChain(BIO *end, bool linebreaks) {
  if (!end) return nullptr;
  BIO *filter = BIO_new(BIO_f_base64());
  if (!filter) {
    BIO_free(end);
    return nullptr;
  }
  if (!linebreaks) BIO_set_flags(filter, BIO_FLAGS_BASE64_NO_NL);
  return Chain(BIO_push(filter, end));
}

t_zel_err doencode(const void *data, int32_t length, char **text, int32_t *textlength,
                   bool linebreaks) {
  if (!text || !textlength || length < 0 || (!data && length > 0)) return KERR_GENERIC;
  Chain chain = makeChain(BIO_new(BIO_s_mem()), linebreaks);
  if (!chain) return KERR_OUTOFMEM;
  if (length > 0 && BIO_write(chain.get(), data, length) != length) return KERR_OUTOFMEM;
  if (BIO_flush(chain.get()) != 1) return KERR_OUTOFMEM;
  BUF_MEM *sink = nullptr;
  BIO_get_mem_ptr(BIO_next(chain.get()), &sink);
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
  Chain chain = makeChain(BIO_new_mem_buf(text, length), linebreaks);
  if (!chain) return KERR_OUTOFMEM;
  void *block = sysmem_newptrclear(length);
  if (!block) return KERR_OUTOFMEM;
  *data = block;
  *datalength = BIO_read(chain.get(), block, length);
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
  OPENSSL_init_crypto(OPENSSL_INIT_LOAD_CRYPTO_STRINGS, nullptr);
  OPENSSL_init_crypto(OPENSSL_INIT_ADD_ALL_CIPHERS | OPENSSL_INIT_ADD_ALL_DIGESTS, nullptr);
  bind("##b64_encode##", reinterpret_cast<void *>(&b64_encode));
  bind("##b64_encode_nonl##", reinterpret_cast<void *>(&b64_encode_nonl));
  bind("##b64_unencode##", reinterpret_cast<void *>(&b64_unencode));
  bind("##b64_unencode_nonl##", reinterpret_cast<void *>(&b64_unencode_nonl));
}
