// sndfile_info: a sound file's facts through a hidden "jsoundfile". A
// header whose channel count or sample size no file can have (a 16-bit
// field read as signed, say) is refused, not turned into sizes.

#include <cstring>

#include "zel/host/symbols.h"
#include "zel/object.h"
#include "zel/object_method.h"
#include "zel/path_file.h"
#include "zel/post.h"
#include "zel/sndfile.h"
#include "zel/symbol.h"

namespace {

// Both header fields are 16 bits wide; a sample wider than 64 bits is no
// format's, and a count read as signed wraps to a huge one.
constexpr t_atom_long kMaxChannels = 32767;
constexpr t_atom_long kMaxBitsPerSample = 64;

// The reason a header cannot be read, or null when it can.
const char *refusal(t_atom_long channels, t_atom_long bits) {
  if (channels < 0 || channels > kMaxChannels) return "its channel count is out of range (0 to 32767)";
  if (bits < 0 || bits > kMaxBitsPerSample) return "its sample size is out of range (0 to 64 bits)";
  return nullptr;
}

}  // namespace

extern "C" {

short sndfile_info(const char *name, short path, t_fourcc type, t_sndfileinfo *info) {
  if (!name || !info) return -1;
  if (type == 0) {
    if (const short err = getfiletype(name, path, &type)) return err;
  }
  auto *file = static_cast<t_object *>(object_new(ps_nobox, ps_jsoundfile));
  if (!file) return -1;
  const t_atom_long opened =
      (t_atom_long)(t_ptr_int)object_method(file, ps_open, (void *)(t_ptr_int)path, (void *)name, (void *)0, (void *)0);
  if (opened) {
    object_free(file);
    return (short)opened;
  }
  const t_atom_long sr = (t_atom_long)(t_ptr_int)object_method(file, ps_getsr);
  int64_t frames = 0;
  object_method(file, ps_getlength64, &frames);
  const t_atom_long bits = (t_atom_long)(t_ptr_int)object_method(file, ps_getbitspersample);
  const t_atom_long channels = (t_atom_long)(t_ptr_int)object_method(file, ps_getchannelcount);
  object_free(file);
  if (const char *why = refusal(channels, bits)) {
    error("sndfile_info: %s: refused: %s", name, why);
    return -1;
  }

  const int32_t kept = info->reserved2;
  std::memset(info, 0, sizeof *info);
  info->reserved2 = kept;
  info->sr = (int32_t)sr;
  info->bytespersample = bits / 8;
  info->channelcount = (int32_t)channels;
  info->framesize = (int64_t)channels * info->bytespersample;
  info->datasize = frames * info->framesize;
  info->filetype = type;
  std::strncpy(info->name, name, sizeof info->name - 1);
  info->name[sizeof info->name - 1] = 0;
  info->framecount = info->framesize ? info->datasize / info->framesize : 0;
  return 0;
}

short sndfile_writeheader(const char *, short, t_fourcc, t_sndfileinfo *) { return -1; }

}  // extern "C"
