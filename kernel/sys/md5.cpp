// MD5 digests as lower-case hexadecimal text, through libcrypto's digests.

#include "zel/md5.h"

#include "kernel/sys/syscrypto_internal.h"
#include "zel/sysmem.h"

namespace {

constexpr char kHex[] = "0123456789abcdef";

}  // namespace

extern "C" t_zel_err md5_hash(const void *data, uint64_t length, char **digest) {
  if (!data || !digest || length == 0) return KERR_GENERIC;
  const zel::syscrypto::Library *lib = zel::syscrypto::library();
  if (!lib) return KERR_GENERIC;
  unsigned char md[EVP_MAX_MD_SIZE];
  unsigned int mdlength = 0;
  if (!lib->EVP_Digest(data, (size_t)length, md, &mdlength, lib->EVP_md5(), nullptr)) return KERR_GENERIC;
  auto *out = static_cast<char *>(sysmem_newptr(2 * (t_ptr_size)mdlength + 1));
  if (!out) return KERR_OUTOFMEM;
  for (unsigned int i = 0; i < mdlength; ++i) {
    out[2 * i] = kHex[md[i] >> 4];
    out[2 * i + 1] = kHex[md[i] & 15];
  }
  out[2 * mdlength] = 0;
  *digest = out;
  return KERR_NONE;
}
