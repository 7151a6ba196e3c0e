// MD5 digests as lower-case hexadecimal text, through libcrypto's digests.

#include "zel/md5.h"

#include "kernel/sys/syscrypto_internal.h"
#include "zel/sysmem.h"

// Hashes the whole buffer in one call and returns the hex text in newly allocated memory; empty
// input is refused, and *digest is written only on success.
extern "C" t_zel_err md5_hash(const void *data, uint64_t length, char **digest) {
  if (!data || !digest || length == 0) return KERR_GENERIC;
  const zel::syscrypto::Library *lib = zel::syscrypto::library();
  if (!lib) return KERR_GENERIC;
  unsigned char md[EVP_MAX_MD_SIZE];
  unsigned int mdlength = 0;
  if (!lib->EVP_Digest(data, (size_t)length, md, &mdlength, lib->EVP_md5(), nullptr)) return KERR_GENERIC;
  // Two digits a byte plus one: 16 bytes ask for 33.
  auto *out = static_cast<char *>(sysmem_newptr(2 * (t_ptr_size)mdlength + 1));
  if (!out) return KERR_OUTOFMEM;
  zel::syscrypto::toHex(md, mdlength, out);
  *digest = out;
  return KERR_NONE;
}
