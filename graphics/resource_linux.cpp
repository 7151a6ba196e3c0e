// Named resources on Linux: a plug-in bundle's are files in
// "<bundle folder>/Contents/Resources", the program's own are in
// "<prefix>/share/zel/resources" beside its "bin" folder (in the build
// tree, build/share/zel/resources). Each extension is tried in turn, then
// the bare name.

#include "graphics/jgraphics_internal.h"
#include "graphics/resource_internal.h"
#include "zel/atom.h"
#include "zel/host/symbols.h"
#include "zel/symbol.h"
#include "zel/sysmem.h"

namespace {

// A marker for the program's own bundle.
const char g_mainBundle = 0;

// Resources larger than this are not read whole into memory.
constexpr juce::int64 kMaxResourceBytes = 256 * 1024 * 1024;

juce::File resourceFolder(const void *bundle) {
  if (bundle == &g_mainBundle)
    return juce::File::getSpecialLocation(juce::File::currentExecutableFile)
        .getParentDirectory()
        .getParentDirectory()
        .getChildFile("share/zel/resources");
  return juce::File(juce::String::fromUTF8(static_cast<const char *>(bundle))).getChildFile("Contents/Resources");
}

// A plain name: no folder parts that could lead out of the resources.
bool plainName(const juce::String &name) {
  return name.isNotEmpty() && !name.containsChar('/') && name != "." && name != "..";
}

bool readWhole(const juce::File &file, void **data, size_t *size) {
  if (!file.existsAsFile() || file.getSize() > kMaxResourceBytes) return false;
  juce::MemoryBlock bytes;
  if (!file.loadFileAsData(bytes)) return false;
  void *block = sysmem_newptr((t_ptr_size)bytes.getSize());
  if (!block) return false;
  std::memcpy(block, bytes.getData(), bytes.getSize());
  *data = block;
  *size = bytes.getSize();
  return true;
}

}  // namespace

namespace zel::graphics {

const void *main_bundle() { return &g_mainBundle; }

}  // namespace zel::graphics

long jgraphics_get_resource_data(const void *bundle, const char *name, long count, t_atom *extensions, void **data,
                                 size_t *size) {
  if (!bundle || !name || !data || !size) return 0;
  const juce::File folder = resourceFolder(bundle);
  const juce::String base = juce::String::fromUTF8(name);
  for (long i = 0; i < count && extensions; ++i) {
    t_symbol *ext = atom_getsym(extensions + i);
    const juce::String file = base + "." + juce::String::fromUTF8(ext ? ext->s_name : "");
    if (plainName(file) && readWhole(folder.getChildFile(file), data, size)) return 0;
  }
  if (plainName(base)) readWhole(folder.getChildFile(base), data, size);
  return 0;
}

t_jsurface *jgraphics_image_surface_create_from_resource(const void *bundle, const char *name) {
  t_atom extensions[2];
  atom_setsym(extensions, ps_png);
  atom_setsym(extensions + 1, ps_jpg);
  void *data = nullptr;
  size_t size = 0;
  jgraphics_get_resource_data(bundle, name, 2, extensions, &data, &size);
  if (!data) return nullptr;
  t_jsurface *s = jgraphics_image_surface_create_from_filedata(data, size);
  sysmem_freeptr(data);
  return s;
}
