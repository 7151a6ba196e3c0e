// "jsoundfile": opening, reading and writing sound files through JUCE's
// formats and the raw format. No lock: the owner keeps opening, closing and
// freeing off the audio thread and the asynchronous worker.

#include <algorithm>
#include <climits>
#include <cstring>
#include <map>
#include <memory>
#include <vector>

#include "platform/AiffFloatWriter.h"
#include "platform/TrvRawAudioFormat.h"
#include "platform/jsoundfile_object_internal.h"
#include "zel/class.h"
#include "zel/filekind.h"
#include "zel/fileformat.h"
#include "zel/host/method.h"
#include "zel/host/symbols.h"
#include "zel/object_attr.h"
#include "zel/attribute.h"
#include "zel/path.h"
#include "zel/path_file.h"
#include "zel/post.h"
#include "zel/symbol.h"
#include "zel/sysfile.h"
#include "zel/sysmem.h"

namespace zel::platform::soundfile {
namespace {

using zel::asMethod;

// Turns a sound file into a JUCE reader or writer held by the object, and moves interleaved floats
// through it. Opening names the file, finds a format that accepts its content, then settles type,
// length and AIFF data; each open first releases what the previous one held. Writing needs a file
// named on disk by an earlier open, even one that failed, and takes type and rate from the object.
// A writer lasts from preparation until it is deleted, which completes the file. Methods are
// reached by name through the table registered at the end.
constexpr t_fourcc fourcc(const char *s) {
  return ((t_fourcc)(unsigned char)s[0] << 24) | ((t_fourcc)(unsigned char)s[1] << 16) |
         ((t_fourcc)(unsigned char)s[2] << 8) | (t_fourcc)(unsigned char)s[3];
}
// The first character lands in the highest byte, so "FLAC" becomes 0x464C4143.
constexpr t_fourcc kFLAC = fourcc("FLAC");
constexpr t_fourcc kDATA = fourcc("DATA");
constexpr t_fourcc kAIFF = fourcc("AIFF");
constexpr t_fourcc kWF64 = fourcc("WF64");
// Given on opening to a reader whose format name has no entry in the type map. No writer can be
// looked up for it, so writing then fails until another type is set.
constexpr t_fourcc kUnknown = fourcc("????");
constexpr int kStreamBuffer = 32768;
constexpr size_t kPieceBytes = 16777216;

t_class *s_class = nullptr;

// One table for the whole process, filled once and only read afterwards. Types are looked up by
// format name because a reader tells its format by name, while a writer starts from the type and
// needs the format object.
struct Formats {
  juce::AudioFormatManager manager;
  TrvRawAudioFormat *raw = nullptr;  // owned by the manager
  std::map<juce::String, t_fourcc> typeOfName;
  std::map<t_fourcc, juce::AudioFormat *> formatOfType;
};

// Built on the first call and never destroyed, so format pointers taken from it stay valid until
// the program ends. The static initialiser also makes a first call from two threads build it once.
Formats &formats() {
  static Formats *f = [] {
    auto *fs = new Formats();
    fs->manager.registerBasicFormats();
    fs->raw = new TrvRawAudioFormat();
    // The manager takes ownership here, so the raw pointer must not be deleted elsewhere. The
    // false keeps the raw format from becoming the default one.
    fs->manager.registerFormat(fs->raw, false);
    long count = 0;
    t_fourcc *types = nullptr;
    char allocated = 0;
    if (filekind_getfiletypes(ps_audio, &count, &types, &allocated) == 0 && types) {
      for (int i = 0; i < fs->manager.getNumKnownFormats(); ++i) {
        juce::AudioFormat *format = fs->manager.getKnownFormat(i);
        for (const juce::String &ext : format->getFileExtensions()) {
          const t_fourcc type = fileformat_suffixtotype(gensym(ext.toRawUTF8()));
          // A suffix counts only if its type is among the audio types of the file kind list. If
          // that list can't be had, both maps stay empty and each opened file gets the unknown
          // type.
          if (!type || std::find(types, types + count, type) == types + count) continue;
          fs->typeOfName[format->getFormatName()] = type;
          // emplace keeps the first format registered for a type, so a later format with the same
          // type can still name its files but is not used to write them.
          fs->formatOfType.emplace(type, format);
          // The first accepted suffix stands for the format; its other suffixes add no types.
          break;
        }
      }
      if (allocated) sysmem_freeptr(types);
    }
    return fs;
  }();
  return *f;
}

// The list of extensions ends with a null pointer. The test is on the end of the name and ignores
// case.
bool isRawName(const juce::String &name) {
  for (const char *const *e = trvRawExtensions; *e; ++e)
    if (name.endsWithIgnoreCase(*e)) return true;
  return false;
}

// Releases all that belongs to the current file, in order of dependence: the async file before the
// reader and writer that the callbacks use, playback before the reader, and the reader before the
// bytes. Pointers are cleared as they go, so a second call does nothing.
void closeAll(Jsoundfile *x) {
  if (x->async) {
    asyncfile_close(x->async);
    x->async = nullptr;
  }
  freePlayback(x);
  delete x->reader;
  x->reader = nullptr;
  delete x->writer;
  x->writer = nullptr;
  delete x->file;
  x->file = nullptr;
  // The memory stream of a reader points into these bytes without a copy, so they may go only
  // after the reader.
  if (x->bytes) sysmem_freeptr(x->bytes);
  x->bytes = nullptr;
  x->byteCount = 0;
  delete[] x->markers;
  x->markers = nullptr;
  x->markerCount = 0;
}

// Names the file: on disk by absolute path with the 0x8000 bit (every
// folder of the path table has it: those ids are negative), else read whole
// through the path system (the default path, collectives). 0 or -1.
long openFile(Jsoundfile *x, short path, const char *name) {
  // The flag falls and the transport stops before anything is released. This happens even when the
  // new name turns out to be null, so a failed open never leaves the old file open.
  x->opened = 0;
  if (x->transport) x->transport->stop();
  closeAll(x);
  if (!name) return -1;
  if ((unsigned short)path & 0x8000) {
    char full[MAX_PATH_CHARS];
    // Only the path is resolved here. A file that doesn't exist still counts as named, which lets
    // a later write create it.
    if (path_toabsoluteplatformpath(path, name, full, 1)) return -1;
    x->file = new juce::File(juce::String::fromUTF8(full));
    return 0;
  }
  t_filehandle f = nullptr;
  if (path_opensysfile(name, path, &f, READ_PERM) || !f) return -1;
  uint64_t size = 0;
  char *p = nullptr;
  const bool ok = sysfile_geteof_64(f, &size) == 0 && sysfile_readtoptr(f, &p) == 0 && p;
  sysfile_close(f);
  if (!ok) {
    // A read can fail after memory was handed out, so the block is freed here and not left to
    // closeAll, which knows only x->bytes.
    if (p) sysmem_freeptr(p);
    return -1;
  }
  x->bytes = p;
  x->byteCount = (int64_t)size;
  return 0;
}

// Returns a reader that the caller owns, or null. With raw set the reader can only come from the
// raw format, which is what lets jsoundfile_openraw use a static_cast on the result.
juce::AudioFormatReader *makeReader(Jsoundfile *x, bool raw, const char *name) {
  Formats &fs = formats();
  if (!x->file && !x->bytes) return nullptr;
  auto stream = [&]() -> juce::InputStream * {
    if (x->file) return x->file->createInputStream().release();
    // The false means the stream borrows the bytes instead of copying them, so x->bytes has to
    // outlive the reader.
    return new juce::MemoryInputStream(x->bytes, (size_t)x->byteCount, false);
  };
  if (raw || isRawName(juce::String::fromUTF8(name))) return fs.raw->createReaderFor(stream(), true);
  // By content, whatever the suffix (the caller may name the type itself);
  // the raw format takes any bytes, so it answers to its suffixes only.
  for (int i = 0; i < fs.manager.getNumKnownFormats(); ++i) {
    juce::AudioFormat *format = fs.manager.getKnownFormat(i);
    if (format == fs.raw) continue;
    juce::InputStream *in = stream();
    if (!in) return nullptr;
    // The true makes a format that refuses the stream delete it. That is why each format gets a
    // fresh stream, which also starts at the beginning of the file again.
    if (auto *r = format->createReaderFor(in, true)) return r;
  }
  return nullptr;
}

int64_t fileSize(Jsoundfile *x) { return x->file ? x->file->getSize() : x->byteCount; }

// Parses the AIFF chunks a second time from its own stream, so the reader's position isn't
// disturbed. If parsing fails, instrument and markers are left as they were.
void readInstrumentData(Jsoundfile *x) {
  AiffChunks chunks;
  bool ok = false;
  if (x->bytes) {
    ok = readAiffChunks(x->bytes, (size_t)x->byteCount, chunks);
  } else if (x->file) {
    if (auto in = x->file->createInputStream()) ok = readAiffChunks(*in, chunks);
  }
  if (!ok) return;
  if (chunks.hasInstrument) std::copy(chunks.instrument, chunks.instrument + kInstrumentCount, x->instrument);
  if (!chunks.markers.isEmpty()) {
    x->markerCount = chunks.markers.size();
    // Runs at most once after openFile, whose closeAll freed the previous array. The array must
    // stay a new[] block, as closeAll uses delete[].
    x->markers = new Marker[(size_t)x->markerCount];
    std::copy(chunks.markers.begin(), chunks.markers.end(), x->markers);
  }
}

// After the reader exists: the type, the raw length, AIFF data. 0 or -1.
long finishOpen(Jsoundfile *x, long channels, long blockSize, const t_jsoundfile_rwraw_data *raw) {
  if (!x->reader) return -1;
  Formats &fs = formats();
  auto it = fs.typeOfName.find(x->reader->getFormatName());
  x->format = it == fs.typeOfName.end() ? kUnknown : it->second;
  if (auto *r = dynamic_cast<TrvRawAudioFormatReader *>(x->reader)) {
    const int64_t data = fileSize(x) - r->dataOffset;
    // A raw file has no header to tell its length, so it follows from the size. With 1044 bytes,
    // an offset of 44 and 2 channels of 16 bits, 1000 bytes at 4 per frame give 250 frames; a
    // remainder shorter than a frame is dropped.
    const int64_t frameBytes = (int64_t)r->numChannels * (r->bitsPerSample / 8);
    if (data < 0 || frameBytes <= 0 || r->frameLimit < 0) return -1;
    int64_t frames = data / frameBytes;
    // A limit of 0 means up to the end of the file. Otherwise the limit can only shorten: with 250
    // frames present, 100 gives 100 and 400 gives 250.
    if (r->frameLimit != 0 && r->frameLimit < frames) frames = r->frameLimit;
    r->lengthInSamples = frames;
  }
  (void)raw;
  // The name is tested as well, because an AIFF format missing from the type map would have the
  // unknown type here.
  if (x->format == kAIFF || x->reader->getFormatName().containsIgnoreCase("AIFF")) readInstrumentData(x);
  // A block size of 0 opens the file without playback, as the raw open and the loop rewrite do.
  if (blockSize != 0) buildPlayback(x, channels, blockSize);
  // Set only after the checks that can fail, so a failed open leaves the flag at 0 from openFile.
  x->opened = 1;
  asyncfile_create(nullptr, 0, 0, 0, &x->async, 0);
  return 0;
}

// The named file stays: an "open" that finds nothing to read names the file
// that "preparetowrite" and "writefloats" write.
long failOpen(Jsoundfile *x) {
  freePlayback(x);
  delete x->reader;
  x->reader = nullptr;
  return -1;
}

// When no format reads the file, finishOpen isn't reached and x->format keeps its value, so a type
// set by the caller still holds for the write that follows.
t_atom_long jsoundfile_open(Jsoundfile *x, short path, const char *name, long channels, long blockSize) {
  if (openFile(x, path, name)) return -1;
  x->reader = makeReader(x, false, name);
  if (!x->reader || finishOpen(x, channels, blockSize, nullptr)) return failOpen(x);
  return 0;
}

void describeRaw(const t_jsoundfile_rwraw_data *raw, int &bits, bool &isFloat) {
  const t_symbol *t = raw->sampletype;
  isFloat = false;
  if (t == ps_int8)
    bits = 8;
  else if (t == ps_int16)
    bits = 16;
  else if (t == ps_int24)
    bits = 24;
  else if (t == ps_int32)
    bits = 32;
  else {
    // Any other symbol, a null one included, is taken as 32-bit float.
    bits = 32;
    isFloat = true;
  }
}

t_atom_long jsoundfile_openraw(Jsoundfile *x, short path, const char *name, t_jsoundfile_rwraw_data *raw) {
  // Outside values: a frame of no width or a negative offset or limit would
  // give a huge or negative length.
  if (!raw || raw->channels < 1 || raw->channels > INT_MAX || raw->offset < 0 || raw->length < 0) return -1;
  if (openFile(x, path, name)) return -1;
  auto *r = static_cast<TrvRawAudioFormatReader *>(makeReader(x, true, name));
  x->reader = r;
  if (!r) return failOpen(x);
  int bits = 32;
  bool isFloat = false;
  describeRaw(raw, bits, isFloat);
  // The caller's description replaces what the reader assumed. All of it must be set before
  // finishOpen, which works out the length from channels, bits, offset and limit.
  r->sampleRate = raw->samplerate;
  r->bitsPerSample = (unsigned)bits;
  r->usesFloatingPointData = isFloat;
  r->numChannels = (unsigned)raw->channels;
  r->littleEndian = raw->littleendian != 0;
  r->dataOffset = raw->offset;
  r->frameLimit = raw->length;
  // An offset equal to the file size passes and gives a length of 0; one byte more is refused.
  if (raw->offset > fileSize(x) || finishOpen(x, 0, 0, raw)) return failOpen(x);
  return 0;
}

void jsoundfile_close(Jsoundfile *x) {
  if (x->transport) x->transport->stop();
  x->opened = 0;
  closeAll(x);
}

// The writer for the current file. 0 or -1 (posted).
long prepareToWrite(Jsoundfile *x, long channels, long bits, long useFloat, bool raw, double rate) {
  // A file read through the path system exists only as bytes and has no x->file, so it can't be
  // written.
  if (!x->file) return -1;
  delete x->writer;
  x->writer = nullptr;
  // A JUCE output stream opens an existing file at its end, so without this the new data would
  // follow the old.
  x->file->deleteFile();
  std::unique_ptr<juce::FileOutputStream> out(x->file->createOutputStream(kStreamBuffer));
  if (!out || !out->openedOk()) {
    error("jsoundfile_writefloats: could not create output stream. check permissions of output directory.");
    return -1;
  }
  // Zero asks for the default depth. The order matters: the float flag comes second and overrides
  // any depth, so 16 bits with floats gives 32.
  if (bits == 0) bits = 24;
  if (useFloat) bits = 32;  // floats are stored as 32-bit floats only
  Formats &fs = formats();
  juce::AudioFormatWriter *w = nullptr;
  // Raw output is chosen either by the caller or by the type set on the object.
  if (raw || x->format == kDATA) {
    w = fs.raw->createWriterForFloat(out.get(), rate, (unsigned)channels, (int)bits, {}, 0, useFloat != 0);
    // Decides whether jsoundfile_writecallback may go back to the start; raw output never does,
    // although its writer can be rewound on request.
    x->canLoop = 0;
  } else {
    auto it = fs.formatOfType.find(x->format);
    if (it != fs.formatOfType.end()) {
      if (x->format == kAIFF)
        w = createAiffWriter(out.get(), rate, (unsigned)channels, (int)bits, useFloat != 0);
      else
        w = it->second->createWriterFor(out.get(), rate, (unsigned)channels, (int)bits, {}, x->format == kWF64 ? 1 : 0);
      x->canLoop = x->format == kAIFF;
    }
  }
  // No writer means the format was unknown or refused this rate, channel count or depth. The
  // stream is still held by out, which closes it on return.
  if (!w) {
    error("jsoundfile_writefloats: bogus format specified");
    return -1;
  }
  // The writer deletes its stream itself, so ownership must be given up here or the stream would
  // be deleted twice.
  out.release();
  x->writer = w;
  x->writeFloat = useFloat ? 1 : 0;
  return 0;
}

t_atom_long jsoundfile_preparetowrite(Jsoundfile *x, long channels, long bits, long useFloat) {
  if (channels < 1) return -1;
  return prepareToWrite(x, channels, bits, useFloat, false, x->samplerate);
}

// Deleting the writer is what completes the file, since JUCE's writers flush and finish their
// headers on destruction. Without a writer this does nothing.
t_atom_long jsoundfile_finishwriting(Jsoundfile *x) {
  delete x->writer;
  x->writer = nullptr;
  return 0;
}

// One piece of interleaved floats to the writer. 0 or -1 (posted).
long writeMoreFloats(Jsoundfile *x, const float *src, int64_t samples, long channels) {
  if (!x->writer || channels < 1 || !src) return 0;
  // The count covers all channels: 7 samples in 2 channels make 3 frames, and the odd sample is
  // dropped.
  const int64_t frames = samples / channels;
  if (frames <= 0) return 0;
  if (frames > INT_MAX) return -1;
  std::vector<float> planar((size_t)frames * (size_t)channels);
  std::vector<const float *> in((size_t)channels);
  for (long c = 0; c < channels; ++c) {
    float *p = planar.data() + (size_t)c * (size_t)frames;
    // Sorts interleaved samples into one run per channel, as JUCE writers expect. With 4 frames
    // and 2 channels, src[5] is frame 2 of channel 1 and goes to planar[6].
    for (int64_t f = 0; f < frames; ++f) p[f] = src[f * channels + c];
    in[(size_t)c] = p;
  }
  std::vector<int> ints;
  std::vector<const int *> ptrs((size_t)channels);
  if (x->writeFloat || x->writer->isFloatingPoint()) {
    // JUCE passes float samples to a floating-point writer through int pointers, so only the
    // pointer type changes here and the values stay floats.
    for (long c = 0; c < channels; ++c) ptrs[(size_t)c] = reinterpret_cast<const int *>(in[(size_t)c]);
  } else {
    ints.resize(planar.size());
    std::vector<int *> out((size_t)channels);
    for (long c = 0; c < channels; ++c) out[(size_t)c] = ints.data() + (size_t)c * (size_t)frames;
    // Integer formats need real integers; dither and quantization come from the object's
    // attributes and have no effect on float output.
    floatsToInts(in.data(), out.data(), (int)channels, (int)frames, x->writer->getBitsPerSample(), x->dither,
                 x->quantization);
    for (long c = 0; c < channels; ++c) ptrs[(size_t)c] = out[(size_t)c];
  }
  if (!x->writer->write(const_cast<const int **>(ptrs.data()), (int)frames)) {
    error("%s: error writing file", x->file ? x->file->getFileName().toRawUTF8() : "jsoundfile");
    return -1;
  }
  return 0;
}

// Cuts a long buffer so that one piece is at most 16777216 bytes in the file. For 24 bits and 2
// channels, 6 bytes per frame give 2796202 frames. The first failed piece stops the loop. The
// caller must have a writer ready and at least one channel, as both are used without a test.
void writePieces(Jsoundfile *x, const float *src, int64_t frames, long channels) {
  const int bytes = std::max(1, x->writer->getBitsPerSample() / 8);
  const int64_t perPiece = std::max<int64_t>(1, (int64_t)(kPieceBytes / ((size_t)bytes * (size_t)channels)));
  for (int64_t done = 0; done < frames;) {
    const int64_t n = std::min(perPiece, frames - done);
    if (writeMoreFloats(x, src + done * channels, n * channels, channels)) return;
    done += n;
  }
}

t_atom_long jsoundfile_writefloats(Jsoundfile *x, const float *src, uint64_t frames, long channels, long bits,
                                   long useFloat) {
  if (channels < 1) return 0;
  // The rate is the object's own, set through jsoundfile_sr, and not that of a reader.
  if (prepareToWrite(x, channels, bits, useFloat, false, x->samplerate)) return 0;
  writePieces(x, src, (int64_t)frames, channels);
  delete x->writer;
  x->writer = nullptr;
  return 0;
}

// Opens, writes and closes in one call, so afterwards the object names no file and another open is
// needed before further work.
t_atom_long jsoundfile_writeraw(Jsoundfile *x, short path, const char *name, t_jsoundfile_rwraw_data *raw) {
  if (!raw || openFile(x, path, name)) return -1;
  if (!x->file) {
    // Raw files are written on disk only.
    closeAll(x);
    return -1;
  }
  int bits = 32;
  bool isFloat = false;
  describeRaw(raw, bits, isFloat);
  const long channels = (long)raw->channels;
  if (channels >= 1 && prepareToWrite(x, channels, bits, isFloat, true, raw->samplerate) == 0) {
    // Must come before the first samples, since the byte order applies as they are written. The
    // cast holds because prepareToWrite was called with raw set.
    static_cast<TrvRawAudioFormatWriter *>(x->writer)->littleEndian = raw->littleendian != 0;
    // The length counts samples over all channels here, while jsoundfile_openraw takes the same
    // field as frames: 10 with 2 channels writes 5 frames.
    if (raw->length > 0) writeMoreFloats(x, raw->samples, raw->length, channels);
  }
  closeAll(x);
  return 0;
}

// Only the raw writer and the float AIFF writer can go back; another writer gets the posted error
// and keeps its position.
void jsoundfile_resetwriteposition(Jsoundfile *x) {
  if (!x->writer) return;
  bool ok = false;
  if (auto *r = dynamic_cast<TrvRawAudioFormatWriter *>(x->writer)) ok = r->resetWritePosition();
  else if (auto *a = dynamic_cast<AiffFloatWriter *>(x->writer)) ok = a->resetWritePosition();
  if (!ok) error("jsoundfile: could not reset write position");
}

// Reads interleaved floats in pieces JUCE's 32-bit counts can hold.
void jsoundfile_readfloats(Jsoundfile *x, float *dest, uint64_t start, uint64_t frames, long channels) {
  if (!x->reader || !dest || channels < 1 || frames == 0) return;
  const int fileChannels = (int)x->reader->numChannels;
  if (fileChannels < 1) return;
  constexpr uint64_t kPiece = 1u << 20;
  juce::AudioBuffer<float> buf(fileChannels, (int)std::min(frames, kPiece));
  for (uint64_t done = 0; done < frames;) {
    // A request of 3000000 frames is read as 1048576, 1048576 and 902848. A failed piece ends the
    // call and leaves the rest of dest untouched.
    const int n = (int)std::min(kPiece, frames - done);
    if (!x->reader->read(buf.getArrayOfWritePointers(), fileChannels, (juce::int64)(start + done), n)) {
      cpost("jsoundfile fail\n");
      return;
    }
    float *d = dest + done * (uint64_t)channels;
    // One output channel from a file with several gets their average: 0.5 and 1.0 give 0.75.
    // Dividing by the channel count keeps the mix within the range of the sources.
    if (channels == 1 && fileChannels >= 2) {
      for (int i = 0; i < n; ++i) {
        double sum = 0;
        for (int c = 0; c < fileChannels; ++c) sum += buf.getReadPointer(c)[i];
        d[i] = (float)(sum / fileChannels);
      }
    } else {
      for (long c = 0; c < channels; ++c) {
        // Outputs beyond the file's channels repeat its last one, so a stereo file read into 4
        // channels gives 0, 1, 1, 1. A file with more channels than asked for loses the extra
        // ones.
        const float *s = buf.getReadPointer(std::min((int)c, fileChannels - 1));
        for (int i = 0; i < n; ++i) d[(size_t)i * (size_t)channels + (size_t)c] = s[i];
      }
    }
    done += (uint64_t)n;
  }
}

// Sets both rates: the reader's, which getsr reports while a file is open, and the object's, which
// new writers take. Samples are not converted.
void jsoundfile_sr(Jsoundfile *x, double rate) {
  if (x->reader) x->reader->sampleRate = rate;
  x->samplerate = (int32_t)rate;
}
t_atom_long jsoundfile_getsr(Jsoundfile *x) { return x->reader ? (t_atom_long)x->reader->sampleRate : x->samplerate; }
void jsoundfile_format(Jsoundfile *x, t_fourcc type) { x->format = type; }
t_atom_long jsoundfile_getformat(Jsoundfile *x) { return (t_atom_long)x->format; }
void jsoundfile_channelcount(Jsoundfile *x, long n) {
  // Changes how the open reader describes itself; the length found on opening is not worked out
  // again.
  if (x->reader && n >= 1) x->reader->numChannels = (unsigned)n;
}
t_atom_long jsoundfile_getchannelcount(Jsoundfile *x) { return x->reader ? x->reader->numChannels : 0; }
t_atom_long jsoundfile_getlength(Jsoundfile *x) { return x->reader ? x->reader->lengthInSamples : 0; }
void jsoundfile_getlength64(Jsoundfile *x, uint64_t *frames) {
  if (frames) *frames = x->reader ? (uint64_t)x->reader->lengthInSamples : 0;
}
void jsoundfile_bitspersample(Jsoundfile *x, long bits) {
  if (x->reader) x->reader->bitsPerSample = (unsigned)bits;
}
t_atom_long jsoundfile_getbitspersample(Jsoundfile *x) { return x->reader ? x->reader->bitsPerSample : 0; }
void jsoundfile_isfloatdata(Jsoundfile *x, char flag) {
  if (x->reader) x->reader->usesFloatingPointData = flag != 0;
}
t_atom_long jsoundfile_getisfloatdata(Jsoundfile *x) { return x->reader ? x->reader->usesFloatingPointData : 0; }

// One function per index, so each instrument field gets its own method name without a hand-written
// getter.
template <Instrument I>
t_atom_long instrumentValue(Jsoundfile *x) {
  return x->instrument[I];
}

t_atom_long jsoundfile_searchmarkers(Jsoundfile *x, long id) {
  for (long i = 0; i < x->markerCount; ++i)
    if (x->markers[i].id == id) return x->markers[i].position;
  // No such id also gives 0, which a marker at the very start gives too. With equal ids the first
  // marker wins.
  return 0;
}

t_atom_long jsoundfile_getclmstring(Jsoundfile *x, char **text) {
  if (!text) return -1;
  *text = nullptr;
  if (!x->reader) return -1;
  const juce::String value = x->reader->metadataValues.getValue("clm ", {});
  if (value.isEmpty()) return -1;
  const size_t n = value.getNumBytesAsUTF8();
  *text = static_cast<char *>(sysmem_newptr((t_ptr_size)n + 1));
  if (!*text) return -1;
  std::memcpy(*text, value.toRawUTF8(), n + 1);
  return 0;
}

t_atom_long jsoundfile_writestatus(Jsoundfile *x) { return x->writer ? 1 : 0; }
t_atom_long jsoundfile_writeformatcanloop(Jsoundfile *x) { return x->format == kAIFF ? 1 : 0; }

void jsoundfile_getwriteabletypes(Jsoundfile *, t_fourcc **types, t_symbol ***extensions, long *count, char *flag) {
  Formats &fs = formats();
  std::vector<juce::AudioFormat *> list;
  for (int i = 0; i < fs.manager.getNumKnownFormats(); ++i) {
    juce::AudioFormat *f = fs.manager.getKnownFormat(i);
    const juce::String name = f->getFormatName();
    // JUCE can read but not write through these formats. The raw format stays in the list, being
    // registered like the others.
    if (!name.containsIgnoreCase("MP3") && !name.containsIgnoreCase("Core")) list.push_back(f);
  }
  // At least one element is allocated, so an empty list still gives real blocks.
  auto *t = static_cast<t_fourcc *>(sysmem_newptrclear((t_ptr_size)(sizeof(t_fourcc) * std::max<size_t>(1, list.size()))));
  auto *e = static_cast<t_symbol **>(sysmem_newptrclear((t_ptr_size)(sizeof(t_symbol *) * std::max<size_t>(1, list.size()))));
  for (size_t i = 0; i < list.size(); ++i) {
    auto it = fs.typeOfName.find(list[i]->getFormatName());
    // A format without a known type gets 0 and keeps its place, so that types and extensions stay
    // in step by index.
    t[i] = it == fs.typeOfName.end() ? 0 : it->second;
    const juce::StringArray exts = list[i]->getFileExtensions();
    e[i] = gensym(exts.isEmpty() ? "" : exts[0].toRawUTF8());
  }
  // Each array goes either to the caller, who then owns it, or back to the system at once, so
  // leaving out one pointer loses no memory.
  if (types) *types = t;
  else sysmem_freeptr(t);
  if (extensions) *extensions = e;
  else sysmem_freeptr(e);
  if (count) *count = (long)list.size();
  if (flag) *flag = 1;
}

// Position and request count frames here, and user1 carries the number of interleaved channels in
// the buffer.
t_atom_long jsoundfile_readcallback(Jsoundfile *x, t_asyncfile_params *p) {
  if (!p) return 0;
  jsoundfile_readfloats(x, static_cast<float *>(p->buffer), (uint64_t)p->position, (uint64_t)p->requested,
                        (long)p->user1);
  p->actual = p->requested;
  p->result = 0;
  return 0;
}

t_atom_long jsoundfile_writecallback(Jsoundfile *x, t_asyncfile_params *p) {
  if (!p) return 0;
  // The rewind has to come before the write, so that this buffer lands at the start of the sound
  // data. It needs both user2 and a format that can loop.
  if (p->user2 && x->canLoop) jsoundfile_resetwriteposition(x);
  // The request counts samples over all channels here, unlike in the read callback: 1024 with 2
  // channels writes 512 frames.
  writeMoreFloats(x, static_cast<const float *>(p->buffer), (int64_t)p->requested, (long)p->user1);
  p->actual = p->requested;
  p->result = 0;
  return 0;
}

t_atom_long jsoundfile_rewriteloop(Jsoundfile *x, const char *name, short path, int64_t loopStart);

void *jsoundfile_new() {
  auto *x = static_cast<Jsoundfile *>(object_alloc(s_class));
  if (!x) return nullptr;
  formats();
  // Clears all but the object header, which object_alloc has already filled. The struct must
  // therefore hold plain data only; a member with a constructor would be neither built nor kept
  // intact by this.
  std::memset(reinterpret_cast<char *>(x) + sizeof(t_object), 0, sizeof(Jsoundfile) - sizeof(t_object));
  x->format = kFLAC;
  return x;
}

void jsoundfile_free(Jsoundfile *x) { jsoundfile_close(x); }

// Rewrites the file so that it begins at the loop start; the original is
// replaced only once the new file was completely written and closed.
t_atom_long jsoundfile_rewriteloop(Jsoundfile *x, const char *name, short path, int64_t loopStart) {
  // Block size 0 opens without playback, since the file is only copied.
  if (jsoundfile_open(x, path, name, 0, 0)) return -1;
  juce::AudioFormatReader *r = x->reader;
  const int64_t length = r->lengthInSamples;
  const int channels = (int)r->numChannels;
  const short temp = path_tempfolder();
  char tempFull[MAX_PATH_CHARS];
  // A start of 0 is accepted and gives a plain copy; a start equal to the length is refused, as is
  // a temp folder of 0.
  if (loopStart < 0 || loopStart >= length || channels < 1 || !temp ||
      path_toabsoluteplatformpath(temp, name, tempFull, 1)) {
    jsoundfile_close(x);
    return -1;
  }
  juce::File out(juce::String::fromUTF8(tempFull));
  out.deleteFile();
  std::unique_ptr<juce::FileOutputStream> stream(out.createOutputStream(kStreamBuffer));
  Formats &fs = formats();
  std::unique_ptr<juce::AudioFormatWriter> w;
  if (stream && stream->openedOk()) {
    const double rate = r->sampleRate;
    const int bits = (int)r->bitsPerSample;
    if (x->format == kDATA) {
      auto *rw = fs.raw->createWriterForFloat(stream.get(), rate, (unsigned)channels, bits, {}, 0,
                                              r->usesFloatingPointData);
      // Keeps the source's byte order, which the raw data itself doesn't record.
      if (rw) rw->littleEndian = static_cast<TrvRawAudioFormatReader *>(r)->littleEndian;
      w.reset(rw);
    } else if (x->format == kAIFF) {
      w.reset(createAiffWriter(stream.get(), rate, (unsigned)channels, bits, r->usesFloatingPointData));
    } else {
      auto it = fs.formatOfType.find(x->format);
      if (it != fs.formatOfType.end())
        w.reset(it->second->createWriterFor(stream.get(), rate, (unsigned)channels, bits, {},
                                            x->format == kWF64 ? 1 : 0));
    }
  }
  if (!w) {
    jsoundfile_close(x);
    return -1;
  }
  // The writer owns the stream from here on and deletes it in w.reset().
  stream.release();
  constexpr int kBlock = 4096;
  // One block of 4096 frames per channel, reused for the whole copy. Samples travel as ints in
  // both directions, and for float files those ints carry float bits, so nothing is converted on
  // the way.
  std::vector<int> data((size_t)kBlock * (size_t)channels);
  std::vector<int *> ptrs((size_t)channels);
  for (int c = 0; c < channels; ++c) ptrs[(size_t)c] = data.data() + (size_t)c * kBlock;
  bool ok = true;
  auto copy = [&](int64_t from, int64_t to) {
    for (int64_t at = from; ok && at < to; at += kBlock) {
      // The last block is shortened to the range. Once ok turns false, the loop ends and later
      // calls of copy do nothing.
      const int n = (int)std::min<int64_t>(kBlock, to - at);
      ok = r->read(ptrs.data(), channels, at, n, false) &&
           w->write(const_cast<const int **>(reinterpret_cast<int **>(ptrs.data())), n);
    }
  };
  // Turns the file around the loop start: with 10 frames and a start of 4, frames 4 to 9 come
  // first and then 0 to 3. The length doesn't change.
  copy(loopStart, length);
  copy(0, loopStart);
  w.reset();  // flushes and closes the temporary file
  // Closes the source before it is replaced. The reader behind r is gone after this line.
  jsoundfile_close(x);
  if (!ok) {
    out.deleteFile();
    return -1;
  }
  short dstPath = path;
  char dstName[MAX_FILENAME_CHARS];
  std::strncpy(dstName, name, sizeof dstName - 1);
  // strncpy leaves no terminator when the name fills the buffer, so it is set by hand.
  dstName[sizeof dstName - 1] = 0;
  if (path_movefile(temp, name, dstPath, dstName)) {
    out.deleteFile();
    return -1;
  }
  return 0;
}

}  // namespace
}  // namespace zel::platform::soundfile

extern "C" void jsoundfile_initclass(void) {
  using namespace zel::platform::soundfile;
  // A second call leaves the registered class and s_class as they are.
  if (class_findbyname(ps_nobox, ps_jsoundfile)) return;
  using zel::asMethod;
  t_class *c = class_new("jsoundfile", asMethod(jsoundfile_new), asMethod(jsoundfile_free), sizeof(Jsoundfile),
                         nullptr, 0);
  // jsoundfile_new allocates from this, so it must be set before an object can be made.
  s_class = c;
  struct Entry {
    method fn;
    const char *name;
  } entries[] = {
      {asMethod(jsoundfile_open), "open"},
      {asMethod(jsoundfile_openraw), "openraw"},
      {asMethod(jsoundfile_close), "close"},
      {asMethod(jsoundfile_preparetowrite), "preparetowrite"},
      {asMethod(jsoundfile_finishwriting), "finishwriting"},
      {asMethod(jsoundfile_readfloats), "readfloats"},
      {asMethod(jsoundfile_writeraw), "writeraw"},
      {asMethod(jsoundfile_writefloats), "writefloats"},
      {asMethod(jsoundfile_resetwriteposition), "resetwriteposition"},
      {asMethod(jsoundfile_sr), "sr"},
      {asMethod(jsoundfile_getsr), "getsr"},
      {asMethod(jsoundfile_format), "format"},
      {asMethod(jsoundfile_getformat), "getformat"},
      {asMethod(jsoundfile_channelcount), "channelcount"},
      {asMethod(jsoundfile_getchannelcount), "getchannelcount"},
      {asMethod(jsoundfile_getlength), "getlength"},
      {asMethod(jsoundfile_getlength64), "getlength64"},
      {asMethod(jsoundfile_bitspersample), "bitspersample"},
      {asMethod(jsoundfile_getbitspersample), "getbitspersample"},
      {asMethod(jsoundfile_isfloatdata), "isfloatdata"},
      {asMethod(jsoundfile_getisfloatdata), "getisfloatdata"},
      {asMethod(instrumentValue<kSustainMode>), "getsustainloopmode"},
      {asMethod(instrumentValue<kSustainStart>), "getsustainloopstart"},
      {asMethod(instrumentValue<kSustainEnd>), "getsustainloopend"},
      {asMethod(instrumentValue<kReleaseMode>), "getreleaseloopmode"},
      {asMethod(instrumentValue<kReleaseStart>), "getreleaseloopstart"},
      {asMethod(instrumentValue<kReleaseEnd>), "getreleaseloopend"},
      {asMethod(instrumentValue<kBasePitch>), "getbasepitch"},
      {asMethod(instrumentValue<kDetune>), "getdetune"},
      {asMethod(instrumentValue<kLowPitch>), "getlowpitch"},
      {asMethod(instrumentValue<kHighPitch>), "gethighpitch"},
      {asMethod(instrumentValue<kLowVelocity>), "getlowvelocity"},
      {asMethod(instrumentValue<kHighVelocity>), "gethighvelocity"},
      {asMethod(instrumentValue<kGain>), "getgain"},
      {asMethod(jsoundfile_searchmarkers), "searchmarkers"},
      {asMethod(jsoundfile_getclmstring), "getclmstring"},
      {asMethod(jsoundfile_readcallback), "readcallback"},
      {asMethod(jsoundfile_writecallback), "writecallback"},
      {asMethod(jsoundfile_writestatus), "writestatus"},
      {asMethod(jsoundfile_writeformatcanloop), "writeformatcanloop"},
      {asMethod(jsoundfile_getwriteabletypes), "getwriteabletypes"},
      {asMethod(jsoundfile_rewriteloop), "rewriteloop"},
  };
  // The table stores all functions as one type, so their signatures are lost here. A caller must
  // pass exactly the argument types of the function, and a changed parameter has to be changed at
  // each call by name.
  for (const Entry &e : entries) class_addmethod(c, e.fn, e.name, atomtype_cant, 0);
  addPlaybackMethods(c);
  // The attributes read and write the struct directly by offset, so the type symbol must match the
  // width of the field.
  class_addattr(c, attr_offset_new("forcefloat", ps_char, 0, nullptr, nullptr, offsetof(Jsoundfile, forcefloat)));
  class_addattr(c, attr_offset_new("dither", ps_long, 0, nullptr, nullptr, offsetof(Jsoundfile, dither)));
  class_addattr(c, attr_offset_new("quantization", ps_long, 0, nullptr, nullptr, offsetof(Jsoundfile, quantization)));
  class_register(ps_nobox, c);
}
