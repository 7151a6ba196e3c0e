// Surfaces from and to encoded images: files (through the path layer, a
// temporary copy for files inside collectives), memory, base64 text, the
// table of shared named surfaces, movie frames through the matrix
// framework, and the PNG and JPEG writers. Writers write beside the target
// and rename, so a failed write leaves the old file as it was.

#include <zlib.h>

#include <cstdio>
#include <cstring>
#include <new>

#include "graphics/jgraphics_internal.h"
#include "zel/atom.h"
#include "zel/b64.h"
#include "zel/hashtab.h"
#include "zel/host/symbols.h"
#include "zel/object.h"
#include "zel/object_attr.h"
#include "zel/object_method.h"
#include "zel/obex.h"
#include "zel/path.h"
#include "zel/path_file.h"
#include "zel/post.h"
#include "zel/symbol.h"
#include "zel/sysmem.h"

using namespace zel::graphics;

namespace {

constexpr int kNameBytes = 2048;
constexpr int kStreamBuffer = 32768;
constexpr double kInchesPerMetre = 39.3700787;

// Maps a name symbol to its live surface. Storing one adds nothing to its refcount, so the entry
// has to be removed when the surface is freed.
t_hashtab *g_referenced = nullptr;
// True while a movie frame is being fetched; a nested request then answers null instead of
// recursing.
bool g_inMovie = false;

// Takes what a decoder gave, where an invalid image means failure. One without alpha, such as a
// JPEG, is converted to ARGB first.
t_jsurface *surfaceFromImage(juce::Image image) {
  if (!image.isValid()) return nullptr;
  if (!image.hasAlphaChannel()) image = image.convertedToFormat(juce::Image::ARGB);
  return surface_new(image);
}

// The native path of a file that may not exist yet; empty on failure.
juce::File nativeFile(const char *name, short path, bool mustExist) {
  char text[kNameBytes] = {0}, native[kNameBytes] = {0};
  const short err = mustExist ? path_topathname(path, name, text) : path_topotentialname(path, name, text, 0);
  if (err) return {};
  if (path_nameconform(text, native, PATH_STYLE_SLASH, PATH_TYPE_BOOT)) return {};
  // A relative result is refused and answered as an empty File, which callers test for.
  return juce::File::isAbsolutePath(native) ? juce::File(native) : juce::File();
}

// Inserts a pHYs chunk of the resolution after IHDR (JUCE writes none).
juce::MemoryBlock withResolution(const juce::MemoryBlock &png, long dpi) {
  // The signature (8), then IHDR's length (4), type (4), data (13) and checksum (4): 33 bytes,
  // after which the new chunk goes.
  constexpr size_t kIhdrEnd = 8 + 4 + 4 + 13 + 4;
  if (dpi <= 0 || png.getSize() < kIhdrEnd) return png;
  // PNG stores pixels per metre: 72 dpi becomes 2834.6, rounded to 2835.
  const uint32_t ppm = (uint32_t)juce::roundToInt(dpi * kInchesPerMetre);
  unsigned char chunk[4 + 4 + 9 + 4];
  auto put32 = [](unsigned char *p, uint32_t v) {
    p[0] = (unsigned char)(v >> 24);
    p[1] = (unsigned char)(v >> 16);
    p[2] = (unsigned char)(v >> 8);
    p[3] = (unsigned char)v;
  };
  // The length field counts the 9 data bytes alone: two 4-byte resolutions and the unit.
  put32(chunk, 9);
  std::memcpy(chunk + 4, "pHYs", 4);
  put32(chunk + 8, ppm);
  put32(chunk + 12, ppm);
  chunk[16] = 1;  // unit: metre
  // The checksum covers type and data but not the length, hence 13 bytes from offset 4.
  put32(chunk + 17, (uint32_t)crc32(crc32(0, nullptr, 0), chunk + 4, 4 + 9));
  juce::MemoryBlock out(png.getData(), kIhdrEnd);
  out.append(chunk, sizeof chunk);
  out.append(static_cast<const char *>(png.getData()) + kIhdrEnd, png.getSize() - kIhdrEnd);
  return out;
}

// Format 0 is PNG and anything else is JPEG, so callers must rule out other values themselves. A
// negative quality keeps JUCE's default, and dpi affects PNG only.
bool encode(const juce::Image &image, long fileformat, float quality, long dpi, juce::MemoryBlock &out) {
  bool ok = false;
  {
    // The stream sets the block's size when it goes, so it goes first.
    juce::MemoryOutputStream stream(out, false);
    if (fileformat == 0) {
      ok = juce::PNGImageFormat().writeImageToStream(image, stream);
    } else {
      juce::JPEGImageFormat jpeg;
      if (quality >= 0) jpeg.setQuality(quality);
      // JPEG has no alpha channel, so it is dropped by converting to RGB first.
      ok = jpeg.writeImageToStream(image.hasAlphaChannel() ? image.convertedToFormat(juce::Image::RGB) : image,
                                   stream);
    }
  }
  if (ok && fileformat == 0) out = withResolution(out, dpi);
  return ok;
}

// Answers 0 on success and -1 on any failure. The image is encoded fully in memory first, so an
// encoder failure touches no file.
long writeFile(t_jsurface *s, const char *name, short path, long fileformat, long dpi) {
  if (!s || !s->image.isValid() || !name) return -1;
  try {
    const juce::File file = nativeFile(name, path, false);
    if (file == juce::File()) return -1;
    juce::MemoryBlock bytes;
    if (!encode(s->image, fileformat, 1.0f, dpi, bytes)) return -1;
    // The temporary file sits in the target's own folder, which keeps the final move a rename:
    // "a.png" is written as ".a.png.zeltmp".
    const juce::File temp = file.getSiblingFile("." + file.getFileName() + ".zeltmp");
    {
      juce::FileOutputStream out(temp, kStreamBuffer);
      // JUCE opens an existing file for appending, so a leftover temporary file must be rewound
      // and cut to nothing before the write.
      if (out.failedToOpen() || !out.setPosition(0) || !out.truncate().wasOk() ||
          !out.write(bytes.getData(), bytes.getSize())) {
        temp.deleteFile();
        return -1;
      }
      // Buffered bytes reach the disk only now, so the status is asked after the flush. The
      // enclosing block then closes the file before it is measured and moved.
      out.flush();
      if (out.getStatus().failed()) {
        temp.deleteFile();
        return -1;
      }
    }
    // A short write (a full disk) is no error to the stream: check the size.
    if (temp.getSize() != (juce::int64)bytes.getSize() || !temp.moveFileTo(file)) {
      temp.deleteFile();
      return -1;
    }
    return 0;
  } catch (const std::bad_alloc &) {
    return -1;
  }
}

}  // namespace

namespace zel::graphics {

// Called when the last reference to a named surface goes; does nothing while no table exists.
void referenced_forget(t_symbol *key) {
  if (g_referenced) hashtab_chuckkey(g_referenced, key);
}

}  // namespace zel::graphics

t_jsurface *jgraphics_image_surface_create_from_filedata(const void *data, size_t size) {
  if (!data || size == 0) return nullptr;
  try {
    // The stream reads the caller's memory without copying it, which suffices because decoding
    // ends before this function returns.
    juce::MemoryInputStream in(data, size, false);
    return surfaceFromImage(juce::ImageFileFormat::loadFrom(in));
  } catch (const std::bad_alloc &) {
    return nullptr;
  }
}

// Text that yields no bytes gives null, while bytes that yield no surface give the placeholder
// picture. The length is bounded because the decoder takes a 32-bit count.
t_jsurface *jgraphics_image_surface_create_from_base64(const char *text, size_t length) {
  if (!text || length == 0 || length > INT32_MAX) return nullptr;
  void *bytes = nullptr;
  int32_t size = 0;
  if (b64_unencode_nonl(text, (int32_t)length, &bytes, &size) != 0 || !bytes || size <= 0) {
    sysmem_freeptr(bytes);
    return nullptr;
  }
  t_jsurface *s = jgraphics_image_surface_create_from_filedata(bytes, (size_t)size);
  sysmem_freeptr(bytes);
  return s ? s : placeholder_surface();
}

// Path 0 is refused, and a positive path means a file inside a collective, which is first copied
// out to a temporary file.
t_jsurface *jgraphics_image_surface_create_from_file(const char *name, short path) {
  if (path == 0 || !name) return nullptr;
  char copy[kNameBytes];
  std::snprintf(copy, sizeof copy, "%s", name);
  short tempPath = 0;
  char tempName[kNameBytes] = {0};
  const bool inCollective = path > 0;
  if (inCollective) {
    if (path_copytotempfile(path, copy, &tempPath, tempName) != 0) {
      error("jgraphics_image_surface_create_from_file: unable to write temp file");
      return nullptr;
    }
    path = tempPath;
    std::snprintf(copy, sizeof copy, "%s", tempName);
  }
  t_jsurface *s = nullptr;
  try {
    const juce::File file = nativeFile(copy, path, true);
    if (file != juce::File()) {
      s = surfaceFromImage(juce::ImageFileFormat::loadFrom(file));
      // A file that no image decoder accepts is tried as a movie, whose frame then serves as the
      // picture.
      if (!s) {
        juce::String native = file.getFullPathName();
        s = jgraphics_image_surface_create_from_rvx_movie(native.toRawUTF8() ? (char *)native.toRawUTF8() : nullptr);
      }
    }
  } catch (const std::bad_alloc &) {
    s = nullptr;
  }
  // Reached after success, failure and exhausted memory alike, so the temporary copy does not stay
  // behind. It must come after the decoding that reads it.
  if (inCollective) path_deletefile(tempName, tempPath);
  return s;
}

t_jsurface *jgraphics_image_surface_create_referenced(const char *name, short path) {
  if (!name) return nullptr;
  char text[kNameBytes + 16];
  // Name and path together form the key, so "logo" under path 3 is stored as "logo_3" and the same
  // name elsewhere is a separate surface.
  std::snprintf(text, sizeof text, "%s_%d", name, (int)path);
  t_symbol *key = gensym(text);
  t_object *found = nullptr;
  // A hit gains a reference, so each caller owes one destroy whether its surface was found or
  // newly loaded.
  if (g_referenced && hashtab_lookup(g_referenced, key, &found) == 0 && found)
    return jgraphics_surface_reference(reinterpret_cast<t_jsurface *>(found));
  if (!g_referenced) g_referenced = hashtab_new(0);
  t_jsurface *s = jgraphics_image_surface_create_from_file(name, path);
  // A failed load is not stored, so the next request tries again. Without a table the surface is
  // still returned, just not shared.
  if (!s || !g_referenced) return s;
  // The key is what lets the destroy function find and remove the table entry.
  s->key = key;
  hashtab_storeflags(g_referenced, key, reinterpret_cast<t_object *>(s), 1);
  return s;
}

// Makes a temporary movie box, gets the movie object from it and asks that for a frame as a
// surface. Each missing step leaves the result null, and all paths after the flag is set meet at
// the cleanup below.
t_jsurface *jgraphics_image_surface_create_from_rvx_movie(char *path) {
  if (g_inMovie || !path) return nullptr;
  g_inMovie = true;
  t_jsurface *result = nullptr;
  auto *box = static_cast<t_object *>(object_new_typed(ps_box, ps_rvx_movie, 0, nullptr));
  if (box && obex_rvx_init()) {
    t_object *framework = ps_ruvex->s_thing;
    method get = framework ? object_getmethod(framework, ps_exp_zel_rvx_obex_rvxob_get) : nullptr;
    auto *movie = get ? static_cast<t_object *>(get(box)) : nullptr;
    if (movie) {
      object_attr_setchar(movie, ps_forceloadwithengine, 1);
      t_atom args[4], answer;
      atom_setsym(args, gensym(path));
      atom_setfloat(args + 1, 0);
      atom_setlong(args + 2, 0);
      atom_setlong(args + 3, 0);
      // The answer starts as null, because its symbol slot is read below as a surface pointer.
      atom_setsym(&answer, nullptr);
      if (object_method_typed(movie, ps_frameasjsurface, 4, args, &answer) == 0)
        result = reinterpret_cast<t_jsurface *>(answer.a_w.w_sym);
      // The movie is told to dispose while the box it came from still exists.
      object_method(movie, ps_dispose);
    }
  }
  if (box) freeobject(box);
  g_inMovie = false;
  return result;
}

long jgraphics_image_surface_writepng(t_jsurface *s, const char *name, short path, long dpi) {
  return writeFile(s, name, path, 0, dpi);
}

long jgraphics_image_surface_writejpeg(t_jsurface *s, const char *name, short path) {
  return writeFile(s, name, path, 1, 0);
}

// On return *size is nonzero only if *data holds that many encoded bytes, so callers should test
// the size. The block comes from sysmem_newptr and is the caller's to free. Unknown formats give
// no bytes.
void jgraphics_write_image_surface_to_filedata(t_jsurface *s, long fileformat, void **data, size_t *size) {
  if (!data || !size) return;
  *data = nullptr;
  *size = 0;
  juce::MemoryBlock bytes;
  try {
    if (s && s->image.isValid() && (fileformat == 0 || fileformat == 1))
      if (!encode(s->image, fileformat, -1.0f, 0, bytes)) bytes.reset();
  } catch (const std::bad_alloc &) {
    // Drops whatever was written before memory ran out, so partial data is not handed over as an
    // image.
    bytes.reset();
  }
  *data = sysmem_newptr((t_ptr_size)bytes.getSize());
  if (*data && bytes.getSize()) {
    std::memcpy(*data, bytes.getData(), bytes.getSize());
    *size = bytes.getSize();
  }
}

void jgraphics_write_image_surface_to_base64(t_jsurface *s, long fileformat, char **text, size_t *length) {
  if (!s || !text || !length) return;
  *text = nullptr;
  *length = 0;
  void *data = nullptr;
  size_t size = 0;
  jgraphics_write_image_surface_to_filedata(s, fileformat, &data, &size);
  char *out = nullptr;
  int32_t outLength = 0;
  // The encoder counts in 32 bits, so larger data is not encoded and the outputs stay null and 0.
  if (data && size && size <= INT32_MAX && b64_encode_nonl(data, (int32_t)size, &out, &outLength) == 0) {
    *text = out;
    *length = (size_t)outLength;
  }
  sysmem_freeptr(data);
}

void jgraphics_getfiletypes(void *, long *count, t_fourcc **types, char *alloc) {
  static t_fourcc list[34];
  static const char *const names[34] = {"MooV", "sooV", "TVex", "MPG ", "MPEG", "VfW ", "dvc!", "FLI ", "GIFf",
                                        "BINA", "qmed", "Cach", "SWFL", "RTSP", "SDP ", "SwaT", ".SMI", "JPEG",
                                        "3DMF", "MPGv", "MPGx", "BMP ", "8BPS", "PNGf", "PNG ", "qdgx", "qtif",
                                        "SGI ", "TPIC", "TIFF", "FLI ", "PICS", "PICT", "svg "};
  // Filled on the first call, with a nonzero first entry as the mark. Codes are packed first
  // character highest: "JPEG" becomes 0x4A504547. All callers share this static list and must not
  // free it, hence *alloc is 0.
  if (!list[0])
    for (int i = 0; i < 34; ++i)
      list[i] = ((t_fourcc)(unsigned char)names[i][0] << 24) | ((t_fourcc)(unsigned char)names[i][1] << 16) |
                ((t_fourcc)(unsigned char)names[i][2] << 8) | (t_fourcc)(unsigned char)names[i][3];
  if (alloc) *alloc = 0;
  if (count) *count = 34;
  if (types) *types = list;
}
