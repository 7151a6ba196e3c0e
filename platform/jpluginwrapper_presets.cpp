// Preset and bank files and the state as text. A bank, or any preset of a
// VST3 plug-in, is the whole state; a preset of another format is the
// current program's state.
#include <climits>
#include <cstring>

#include "platform/jpluginwrapper_internal.h"
#include "zel/path_file.h"
#include "zel/sysfile.h"

namespace zel::platform::pluginhost {
namespace {

// The longest file name the file system keeps whole.
constexpr size_t kMaxName = 255;

bool wholeState(t_jpluginwrapper *x, long bank) {
  return bank || (x->formatname && juce::String(x->formatname->s_name).equalsIgnoreCase("VST3"));
}

void getState(t_jpluginwrapper *x, long bank, juce::MemoryBlock &out) {
  if (wholeState(x, bank))
    x->instance->getStateInformation(out);
  else
    x->instance->getCurrentProgramStateInformation(out);
}

void setState(t_jpluginwrapper *x, long bank, const void *data, size_t size) {
  if (size > (size_t)INT_MAX) return;
  if (wholeState(x, bank))
    x->instance->setStateInformation(data, (int)size);
  else
    x->instance->setCurrentProgramStateInformation(data, (int)size);
}

// JUCE's decoder answers true for any text with a dot and skips characters
// outside its alphabet, leaving the rest of the block zero. A text decodes
// whole when the count is digits and the characters after the dot are of
// the alphabet and exactly as many as the count needs.
bool decodesWhole(const char *text) {
  static const char alphabet[] = ".ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+";
  const char *dot = std::strchr(text, '.');
  if (!dot || dot == text || dot - text > 10) return false;
  uint64_t bytes = 0;
  for (const char *c = text; c < dot; ++c) {
    if (*c < '0' || *c > '9') return false;
    bytes = bytes * 10 + (uint64_t)(*c - '0');
  }
  uint64_t chars = 0;
  for (const char *c = dot + 1; *c; ++c, ++chars)
    if (!std::strchr(alphabet, *c)) return false;
  return chars == (bytes * 8 + 5) / 6;
}

}  // namespace

juce::String presetFileName(const char *name, t_symbol *extension) {
  juce::String n{juce::CharPointer_UTF8(name)};
  const juce::String dotted = juce::String(".") + extension->s_name;
  const int at = n.indexOf(dotted);
  if (at < 0 || at + dotted.length() != n.length()) {
    while (n.endsWithChar('.')) n = n.dropLastCharacters(1);
    n += dotted;
  }
  if (std::strlen(n.toRawUTF8()) > kMaxName) return {};
  return n;
}

void jpluginwrapper_savepresetfile(t_jpluginwrapper *x, const char *name, short path, long bank) {
  if (!x->instance || !name || !*name || !x->presetinfo) return;
  const PresetFormatInfo &info = *x->presetinfo;
  const bool asBank = bank && info.hasbank;
  const juce::String file = presetFileName(name, asBank ? info.bankextension : info.presetextension);
  if (file.isEmpty()) {
    object_error(&x->ob, "%s: the preset file name is too long", name);
    return;
  }
  juce::MemoryBlock state;
  getState(x, bank, state);
  if (state.getSize() == 0) return;
  t_filehandle f = nullptr;
  if (path_createsysfile(file.toRawUTF8(), path, asBank ? info.banktype : info.presettype, &f) != 0 || !f) return;
  t_ptr_size count = (t_ptr_size)state.getSize();
  sysfile_write(f, &count, state.getData());
  // The file is opened keeping what it held: cut what a longer old state left.
  sysfile_seteof(f, (t_ptr_size)state.getSize());
  sysfile_close(f);
}

void jpluginwrapper_loadpresetfile(t_jpluginwrapper *x, const char *name, short path, long bank) {
  if (!x->instance || !name || !*name) return;
  t_filehandle f = nullptr;
  if (path_opensysfile(name, path, &f, 1) != 0 || !f) return;
  t_ptr_size size = 0;
  juce::MemoryBlock data;
  if (sysfile_geteof(f, &size) == 0 && size > 0) {
    data.setSize((size_t)size);
    t_ptr_size count = size;
    if (sysfile_read(f, &count, data.getData()) != 0) count = 0;
    data.setSize((size_t)count);
  }
  sysfile_close(f);
  if (data.getSize() > 0) setState(x, bank, data.getData(), data.getSize());
}

void jpluginwrapper_presetfiletypes(t_jpluginwrapper *x, uint32_t *types, t_symbol **extensions, short *count) {
  short n = 0;
  if (x->presetinfo) {
    const PresetFormatInfo &info = *x->presetinfo;
    if (types) types[0] = info.presettype;
    if (extensions) extensions[0] = info.presetextension;
    n = 1;
    if (info.hasbank) {
      if (types) types[1] = info.banktype;
      if (extensions) extensions[1] = info.bankextension;
      n = 2;
    }
  }
  if (count) *count = n;
}

void jpluginwrapper_getpresetblob_base64(t_jpluginwrapper *x, long bank, unsigned long *size, char **text) {
  if (!x->instance) return;
  juce::MemoryBlock state;
  getState(x, bank, state);
  const juce::String encoded = state.toBase64Encoding();
  const size_t n = std::strlen(encoded.toRawUTF8()) + 1;
  char *out = static_cast<char *>(sysmem_newptr((t_ptr_size)n));
  if (!out) return;
  std::memcpy(out, encoded.toRawUTF8(), n);
  if (size) *size = (unsigned long)n;
  if (text) *text = out;
}

void jpluginwrapper_setpresetblob_base64(t_jpluginwrapper *x, long bank, const char *text) {
  if (!x->instance || !text) return;
  juce::MemoryBlock state;
  // A text that does not decode whole would hand the plug-in a block
  // partly left zero.
  if (!decodesWhole(text) || !state.fromBase64Encoding(juce::StringRef(text))) {
    object_error(&x->ob, "the state text does not decode");
    return;
  }
  setState(x, bank, state.getData(), state.getSize());
}

}  // namespace zel::platform::pluginhost
