/*
 * Writes a zip archive through minizip from a list of entries that small builders fill in. Entries
 * normally go through minizip's own compressor. One with a claimed size is deflated here first and
 * handed over raw, which lets the archive state a size that differs from the real one.
 */
#include "tests/support/zip_writer.h"

#include <zip.h>
#include <zlib.h>

namespace zel::test {

namespace {

// Readers take the upper half of external_fa as a Unix mode when the high byte here names Unix.
constexpr uLong kMadeByUnix = (3ul << 8) | 20ul;

std::string rawDeflate(const std::string &data) {
  z_stream z{};
  // Negative window bits give a bare deflate stream without zlib's header, as zip entries hold it.
  if (deflateInit2(&z, Z_BEST_COMPRESSION, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY) != Z_OK) return {};
  std::string out(deflateBound(&z, static_cast<uLong>(data.size())) + 64, '\0');
  z.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(data.data()));
  z.avail_in = static_cast<uInt>(data.size());
  z.next_out = reinterpret_cast<Bytef *>(out.data());
  z.avail_out = static_cast<uInt>(out.size());
  // One call finishes the stream, since the buffer is at least deflateBound long.
  deflate(&z, Z_FINISH);
  out.resize(z.total_out);
  deflateEnd(&z);
  return out;
}

}  // namespace

ZipEntry fileEntry(const std::string &name, const std::string &data, uint32_t mode) { return {name, data, mode}; }
ZipEntry folderEntry(const std::string &name) { return {name, "", 040755}; }
ZipEntry linkEntry(const std::string &name, const std::string &target) { return {name, target, 0120777}; }

bool writeZip(const std::string &path, const std::vector<ZipEntry> &entries) {
  zipFile zf = zipOpen64(path.c_str(), APPEND_STATUS_CREATE);
  if (!zf) return false;
  bool ok = true;
  for (const ZipEntry &e : entries) {
    zip_fileinfo zi{};
    zi.external_fa = static_cast<uLong>(e.mode) << 16;
    const bool raw = e.claimedSize >= 0;
    const std::string bytes = raw ? rawDeflate(e.data) : e.data;
    ok = ok && zipOpenNewFileInZip4_64(zf, e.name.c_str(), &zi, nullptr, 0, nullptr, 0, nullptr, Z_DEFLATED,
                                       Z_DEFAULT_COMPRESSION, raw ? 1 : 0, -MAX_WBITS, DEF_MEM_LEVEL,
                                       Z_DEFAULT_STRATEGY, nullptr, 0, kMadeByUnix, 0, 0) == ZIP_OK;
    if (!ok) break;
    if (!bytes.empty())
      ok = zipWriteInFileInZip(zf, bytes.data(), static_cast<unsigned>(bytes.size())) == ZIP_OK;
    // The checksum covers the uncompressed bytes, so a raw entry misstates its size alone.
    const uLong crc = crc32(0, reinterpret_cast<const Bytef *>(e.data.data()), static_cast<uInt>(e.data.size()));
    ok = (raw ? zipCloseFileInZipRaw64(zf, static_cast<ZPOS64_T>(e.claimedSize), crc) : zipCloseFileInZip(zf)) ==
             ZIP_OK &&
         ok;
  }
  // zipClose stands first so that it also runs after a failed entry.
  return zipClose(zf, nullptr) == ZIP_OK && ok;
}

}  // namespace zel::test
