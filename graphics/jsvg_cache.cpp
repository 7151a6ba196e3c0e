// The process-wide cache of SVG files loaded by name: made on the first
// look-up, each name read once until it is uncached, and every SVG
// destroyed at shut-down.

#include "graphics/jsvg_internal.h"
#include "zel/atom_text.h"
#include "zel/fileformat.h"
#include "zel/hashtab.h"
#include "zel/host/symbols.h"
#include "zel/linklist.h"
#include "zel/locatefile.h"
#include "zel/path.h"
#include "zel/symbol.h"
#include "zel/sysmem.h"

namespace {

constexpr t_fourcc kSvgFileType = ('s' << 24) | ('v' << 16) | ('g' << 8) | ' ';

// Main thread only; values are SVG objects the table never frees itself.
t_hashtab *g_cache = nullptr;

t_hashtab *cache() {
  if (!g_cache) g_cache = hashtab_new(0);
  return g_cache;
}

t_jsvg *cached(t_symbol *name) {
  t_object *value = nullptr;
  return hashtab_lookup(g_cache, name, &value) == 0 ? reinterpret_cast<t_jsvg *>(value) : nullptr;
}

// The search finds files by type; no format table of the program names
// SVG files yet, so the suffix is given its type here.
void ensureSvgFormat() {
  t_symbol *suffix = ps_dot_svg;
  if (fileformat_suffixtotype(suffix) == 0) fileformat_add(suffix, gensym("svg "), 0, gensym("SVG image"), nullptr);
}

t_jsvg *loadFile(t_symbol *name) {
  ensureSvgFormat();
  char filename[MAX_PATH_CHARS];
  strncpy_zero(filename, name->s_name, sizeof filename);
  short path = 0;
  t_fourcc type = 0;
  const t_fourcc svgType = kSvgFileType;
  if (locatefile_extended(filename, &path, &type, &svgType, 1) != 0) return nullptr;
  return jsvg_create_from_file(filename, path);
}

}  // namespace

void jsvg_load_cached(t_symbol *name, t_jsvg **out) {
  if (!name || !out) return;
  if (t_jsvg *svg = cached(name)) {
    *out = svg;
    return;
  }
  t_jsvg *svg = loadFile(name);
  if (!svg || !cache()) {
    jsvg_destroy(svg);
    return;
  }
  hashtab_storeflags(g_cache, name, reinterpret_cast<t_object *>(svg), ownflag_data);
  *out = svg;
}

void jsvg_load_drawable(t_symbol *name, juce::Drawable **drawable) {
  t_jsvg *svg = nullptr;
  jsvg_load_cached(name, &svg);
  if (svg && drawable) *drawable = svg->drawable.get();
}

void jsvg_uncache_drawable(t_symbol *name) {
  t_jsvg *svg = name ? cached(name) : nullptr;
  if (!svg) return;
  hashtab_chuckkey(g_cache, name);
  jsvg_destroy(svg);
}

void jgraphics_shutdown() {
  if (!g_cache) return;
  long count = 0;
  t_symbol **keys = nullptr;
  hashtab_getkeys(g_cache, &count, &keys);
  for (long i = 0; i < count; ++i) jsvg_destroy(cached(keys[i]));
  sysmem_freeptr(keys);
  hashtab_chuck(g_cache);
  g_cache = nullptr;
}
