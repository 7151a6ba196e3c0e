// libcrypto through dlopen: the library is opened by its versioned name, so
// the one a process may already hold (through another library) is shared.
// It is never closed: OpenSSL keeps itself loaded and cleans up at exit.

#include "kernel/sys/syscrypto_internal.h"

#include <dlfcn.h>
#include <openssl/opensslv.h>

#include "zel/post.h"

namespace {

#define ZEL_SYSCRYPTO_TEXT(x) #x
#define ZEL_SYSCRYPTO_NAME(version) "libcrypto.so." ZEL_SYSCRYPTO_TEXT(version)
constexpr const char *kSoname = ZEL_SYSCRYPTO_NAME(OPENSSL_SHLIB_VERSION);

template <typename F>
bool bind(void *handle, const char *name, F &fn) {
  fn = reinterpret_cast<F>(dlsym(handle, name));
  return fn != nullptr;
}

bool openLibrary(zel::syscrypto::Library &lib) {
  void *handle = dlopen(kSoname, RTLD_NOW | RTLD_LOCAL);
  if (!handle) {
    const char *why = dlerror();
    cpost("%s could not be opened: %s\n", kSoname, why ? why : "");
    return false;
  }
  decltype(&::OPENSSL_init_crypto) init = nullptr;
#define ZEL_SYSCRYPTO_BIND(name) bind(handle, #name, lib.name)
  bool complete = bind(handle, "OPENSSL_init_crypto", init) && ZEL_SYSCRYPTO_BIND(BIO_new) &&
                  ZEL_SYSCRYPTO_BIND(BIO_free) && ZEL_SYSCRYPTO_BIND(BIO_free_all) &&
                  ZEL_SYSCRYPTO_BIND(BIO_push) && ZEL_SYSCRYPTO_BIND(BIO_next) &&
                  ZEL_SYSCRYPTO_BIND(BIO_set_flags) && ZEL_SYSCRYPTO_BIND(BIO_ctrl) &&
                  ZEL_SYSCRYPTO_BIND(BIO_write) && ZEL_SYSCRYPTO_BIND(BIO_read) &&
                  ZEL_SYSCRYPTO_BIND(BIO_f_base64) && ZEL_SYSCRYPTO_BIND(BIO_s_mem) &&
                  ZEL_SYSCRYPTO_BIND(BIO_new_mem_buf) && ZEL_SYSCRYPTO_BIND(EVP_Digest) &&
                  ZEL_SYSCRYPTO_BIND(EVP_md5) && ZEL_SYSCRYPTO_BIND(EVP_Q_mac) &&
                  ZEL_SYSCRYPTO_BIND(CRYPTO_memcmp);
#undef ZEL_SYSCRYPTO_BIND
  if (!complete) {
    cpost("%s lacks a function the kernel calls\n", kSoname);
    return false;
  }
  init(OPENSSL_INIT_LOAD_CRYPTO_STRINGS, nullptr);
  init(OPENSSL_INIT_ADD_ALL_CIPHERS | OPENSSL_INIT_ADD_ALL_DIGESTS, nullptr);
  return true;
}

}  // namespace

namespace zel::syscrypto {

const Library *library() {
  // A function-local static: the first caller opens it, others wait for it.
  static Library lib{};
  static const Library *opened = openLibrary(lib) ? &lib : nullptr;
  return opened;
}

}  // namespace zel::syscrypto
