// The format and sniffer tables behind zel/fileformat.h, for the kernel
// files that read them. Not part of the host API.
//
// Records are never moved or freed one by one: a pointer handed out stays
// valid until fileformat_shutdown (formats) or for the process (sniffers).
// The lock guards only the arrays; no lock is held while a sniffer's test or
// a file kind runs.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "zel/fileformat.h"

namespace zel::files::format {

constexpr size_t kSuffixMax = FILEFORMAT_SUFFIX_CHARS - 1;
// Sniffers see at most this many leading bytes.
constexpr long kSniffBytes = 256;

struct Sniffer {
  t_fourcc type;
  long count;
  t_fileformat_sniffer test;
  const void *pattern;
  std::vector<int16_t> own;  // the pattern of a defined sniffer
};

// True once fileformat_init has run (and not been undone).
bool built();
// The name's suffix: from its last "." to the end, cut to 63 characters;
// "" when there is none.
std::string suffixOf(const char *name);
// A-Z to a-z, nothing else.
std::string lowerAscii(const std::string &text);
// The first format with the suffix (ignoring case), or null.
t_fileformat *findSuffix(const std::string &suffix);
// Every format with the suffix (ignoring case), in registration order.
std::vector<t_fileformat *> allWithSuffix(const std::string &suffix);
// The formats of a type, in registration order.
std::vector<t_fileformat *> formatsOf(t_fourcc type);
// The sniffers, in registration order.
std::vector<const Sniffer *> sniffers();

// Registers the built-in sniffers (fileformat_init).
void registerBuiltinSniffers();
// Appends a sniffer (taking it) unless one of its type exists (then it is
// deleted).
void installSniffer(Sniffer *s);

// The printable-text test of the built-in "TEXT" sniffer.
bool isText(const unsigned char *data, long count);

// Bytes a loader reads to recognise a JSON patcher.
constexpr long kPatcherProbeBytes = 256;
// True when the bytes hold the key "patcher" with its double quotes.
bool containsPatcherKey(const unsigned char *data, long count);
// True when the file is a JSON patcher: typed "JSON" or "mSnp", or "TEXT"
// under a suffix registered as "JSON", with the quoted key "patcher" in its
// first 256 bytes. A file that can't be read is none.
bool isJsonPatcher(const char *name, short path);

}  // namespace zel::files::format
