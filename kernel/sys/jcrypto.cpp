// Signed dictionary text. The signature covers the JSON text byte for byte,
// so a reader needs no canonical form: the text it checks is the text it
// parses. The JSON is written on one line, so the signature is the text
// after the last line feed.

#include "zel/jcrypto.h"

#include <cstring>
#include <string>

#include "kernel/core/common_symbols_internal.h"
#include "kernel/sys/syscrypto_internal.h"
#include "zel/jsonreader.h"
#include "zel/jsonwriter.h"
#include "zel/atom.h"
#include "zel/object_attr.h"
#include "zel/symbol.h"
#include "zel/object.h"
#include "zel/sysmem.h"

namespace {

constexpr size_t kMacBytes = 32;  // SHA-256
constexpr size_t kHexBytes = 2 * kMacBytes;

// The hexadecimal HMAC-SHA256 of the data; false when libcrypto fails.
bool sign(const char *key, const char *data, size_t length, char (&hex)[kHexBytes + 1]) {
  const zel::syscrypto::Library *lib = zel::syscrypto::library();
  if (!lib) return false;
  unsigned char mac[kMacBytes];
  size_t written = 0;
  if (!lib->EVP_Q_mac(nullptr, "HMAC", nullptr, "SHA256", nullptr, key, std::strlen(key),
                      reinterpret_cast<const unsigned char *>(data), length, mac, sizeof mac, &written) ||
      written != kMacBytes)
    return false;
  zel::syscrypto::toHex(mac, kMacBytes, hex);
  return true;
}

// The dictionary's JSON text on one line, or "" when it cannot be written.
std::string jsonText(t_dictionary *d) {
  t_jsonwriter *w = jsonwriter_new();
  if (!w) return {};
  std::string text;
  t_handle out = nullptr;
  object_attr_setlong(w, ps_format, 0);
  if (jsonwriter_writedictionary(w, d) == KERR_NONE && jsonwriter_getoutput(w, &out) == KERR_NONE && out && *out)
    text = *out;
  object_free(w);
  return text;
}

}  // namespace

extern "C" {

t_zel_err jcrypto_dictionarytosignedtext(t_dictionary *d, const char *key, char **text) {
  if (text) *text = nullptr;
  if (!d || !key || !*key || !text) return KERR_GENERIC;
  const std::string json = jsonText(d);
  char hex[kHexBytes + 1];
  if (json.empty() || json.find('\n') != std::string::npos || !sign(key, json.data(), json.size(), hex))
    return KERR_GENERIC;
  auto *out = static_cast<char *>(sysmem_newptr((t_ptr_size)(json.size() + 1 + kHexBytes + 1)));
  if (!out) return KERR_OUTOFMEM;
  std::memcpy(out, json.data(), json.size());
  out[json.size()] = '\n';
  std::memcpy(out + json.size() + 1, hex, kHexBytes + 1);
  *text = out;
  return KERR_NONE;
}

t_zel_err jcrypto_signedtexttodictionary(const char *text, const char *key, t_dictionary **d) {
  if (d) *d = nullptr;
  if (!text || !key || !*key || !d) return KERR_GENERIC;
  const char *feed = std::strrchr(text, '\n');
  if (!feed || std::strlen(feed + 1) != kHexBytes) return KERR_GENERIC;
  const size_t length = (size_t)(feed - text);
  char expected[kHexBytes + 1];
  const zel::syscrypto::Library *lib = zel::syscrypto::library();
  if (!lib || !sign(key, text, length, expected) || lib->CRYPTO_memcmp(expected, feed + 1, kHexBytes) != 0)
    return KERR_GENERIC;
  t_jsonreader *reader = jsonreader_new();
  if (!reader) return KERR_GENERIC;
  t_atom result;
  atom_setlong(&result, 0);
  const t_zel_err err = jsonreader_parse_len(reader, text, (t_atom_long)length, &result);
  object_free(reader);
  t_object *value = err == KERR_NONE && atom_gettype(&result) == atomtype_obj
                        ? static_cast<t_object *>(atom_getobj(&result))
                        : nullptr;
  if (!value) return KERR_GENERIC;
  if (object_classname(value) != ps_dictionary) {
    object_free(value);
    return KERR_GENERIC;
  }
  *d = reinterpret_cast<t_dictionary *>(value);
  return KERR_NONE;
}

}  // extern "C"
