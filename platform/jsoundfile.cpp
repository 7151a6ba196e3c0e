// The least "jsoundfile": a file's facts through JUCE's format readers.

#include "platform/jsoundfile_internal.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <cstdint>
#include <memory>

#include "zel/class.h"
#include "zel/host/method.h"
#include "zel/host/symbols.h"
#include "zel/object.h"
#include "zel/path.h"
#include "zel/symbol.h"

namespace {

struct Jsoundfile {
  t_object ob;
  t_atom_long samplerate;
  t_atom_long bits;
  t_atom_long channels;
  int64_t frames;
};

t_class *s_class = nullptr;

juce::AudioFormatManager &formats() {
  static juce::AudioFormatManager *manager = [] {
    auto *m = new juce::AudioFormatManager();
    m->registerBasicFormats();
    return m;
  }();
  return *manager;
}

void *jsoundfile_new() {
  auto *x = static_cast<Jsoundfile *>(object_alloc(s_class));
  if (!x) return nullptr;
  x->samplerate = x->bits = x->channels = 0;
  x->frames = 0;
  return x;
}

void jsoundfile_free(Jsoundfile *) {}

t_atom_long jsoundfile_open(Jsoundfile *x, short path, const char *name) {
  if (!name) return -1;
  char full[MAX_PATH_CHARS];
  if (path_toabsoluteplatformpath(path, name, full, 0)) return -1;
  const juce::File file(juce::String::fromUTF8(full));
  if (!file.existsAsFile()) return -1;
  // By content, whatever the suffix: the caller may name the type itself.
  std::unique_ptr<juce::AudioFormatReader> reader(formats().createReaderFor(file.createInputStream()));
  if (!reader) return -1;
  x->samplerate = (t_atom_long)reader->sampleRate;
  x->bits = (t_atom_long)reader->bitsPerSample;
  x->channels = (t_atom_long)reader->numChannels;
  x->frames = (int64_t)reader->lengthInSamples;
  return 0;
}

t_atom_long jsoundfile_getsr(Jsoundfile *x) { return x->samplerate; }
t_atom_long jsoundfile_getbitspersample(Jsoundfile *x) { return x->bits; }
t_atom_long jsoundfile_getchannelcount(Jsoundfile *x) { return x->channels; }
void jsoundfile_getlength64(Jsoundfile *x, int64_t *frames) {
  if (frames) *frames = x->frames;
}

}  // namespace

extern "C" void jsoundfile_initclass(void) {
  if (class_findbyname(ps_nobox, gensym("jsoundfile"))) return;
  using zel::asMethod;
  s_class = class_new("jsoundfile", asMethod(jsoundfile_new), asMethod(jsoundfile_free), sizeof(Jsoundfile),
                      nullptr, 0);
  class_addmethod(s_class, asMethod(jsoundfile_open), "open", atomtype_cant, 0);
  class_addmethod(s_class, asMethod(jsoundfile_getsr), "getsr", atomtype_cant, 0);
  class_addmethod(s_class, asMethod(jsoundfile_getlength64), "getlength64", atomtype_cant, 0);
  class_addmethod(s_class, asMethod(jsoundfile_getbitspersample), "getbitspersample", atomtype_cant, 0);
  class_addmethod(s_class, asMethod(jsoundfile_getchannelcount), "getchannelcount", atomtype_cant, 0);
  class_register(ps_nobox, s_class);
}
