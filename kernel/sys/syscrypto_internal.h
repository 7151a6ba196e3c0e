// libcrypto, opened on first use instead of linked: a start that never
// encodes base64 or digests MD5 skips loading it, binding its thousands of
// names and setting it up. Not part of the host API.
#pragma once

#include <openssl/bio.h>
#include <openssl/buffer.h>
#include <openssl/crypto.h>
#include <openssl/evp.h>

namespace zel::syscrypto {

// The functions the kernel calls, with the library's own types.
struct Library {
  decltype(&::BIO_new) BIO_new;
  decltype(&::BIO_free) BIO_free;
  decltype(&::BIO_free_all) BIO_free_all;
  decltype(&::BIO_push) BIO_push;
  decltype(&::BIO_next) BIO_next;
  decltype(&::BIO_set_flags) BIO_set_flags;
  decltype(&::BIO_ctrl) BIO_ctrl;
  decltype(&::BIO_write) BIO_write;
  decltype(&::BIO_read) BIO_read;
  decltype(&::BIO_f_base64) BIO_f_base64;
  decltype(&::BIO_s_mem) BIO_s_mem;
  decltype(&::BIO_new_mem_buf) BIO_new_mem_buf;
  decltype(&::EVP_Digest) EVP_Digest;
  decltype(&::EVP_md5) EVP_md5;
  decltype(&::EVP_Q_mac) EVP_Q_mac;
  decltype(&::CRYPTO_memcmp) CRYPTO_memcmp;
};

// Writes the bytes as 2 * count lower-case hexadecimal digits and a zero.
inline void toHex(const unsigned char *bytes, size_t count, char *out) {
  constexpr char kHex[] = "0123456789abcdef";
  for (size_t i = 0; i < count; ++i) {
    out[2 * i] = kHex[bytes[i] >> 4];
    out[2 * i + 1] = kHex[bytes[i] & 15];
  }
  out[2 * count] = 0;
}

// The library, opened and initialised (its error strings, every cipher and
// digest) by the first call on any thread; later calls only read it. Null,
// with one log line, when it cannot be opened or lacks a function.
const Library *library();

}  // namespace zel::syscrypto
