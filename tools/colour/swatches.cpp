// The swatch store and its file. Store files are outside input: every value
// is checked for its kind before it is read, and only the first 56 entries
// are looked at.

#include "tools/colour/swatches.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "tools/colour/colourtools_testing.h"
#include "zel/atom.h"
#include "zel/dictionary.h"
#include "zel/dictionary_access.h"
#include "zel/fileformat.h"
#include "zel/host/symbols.h"
#include "zel/object.h"
#include "zel/path.h"
#include "zel/symbol.h"

namespace zel::colour::swatches {

namespace {

constexpr const char *kStoreFile = "swatches.zelswatches";
constexpr const char *kOldStoreFile = "swatches.zelpref";

// The defaults, row by row, as 8-bit RGB.
constexpr std::array<unsigned, kCount> kDefaults = {
    0x000000, 0xFFFFFF, 0xDBDBDB, 0xD3D3D3, 0xB1B1B1, 0x898989, 0x5C5C5C, 0x424242,  //
    0xCF5F5F, 0xD35D8A, 0x97477C, 0xDF40B7, 0xED5CDD, 0xC154D7, 0x251360, 0x9D8DD3,  //
    0x671CB3, 0x522F74, 0x15406E, 0x156E69, 0x80B7C3, 0x0CE9E9, 0x3DA4B5, 0xADD1D1,  //
    0x88BF88, 0x8BD997, 0x51B552, 0x7AB551, 0xACD192, 0xC3D192, 0xD5DB8A, 0xEAEFAB,  //
    0xD7BD6E, 0x805C43, 0x6A3D1C, 0x685C0B, 0x781D8B, 0x644760, 0x956788, 0x836F7D,  //
    0x6B6F85, 0x6B8585, 0x5F705A, 0x24401C, 0x7E6C81, 0xED95FF, 0x5A5685, 0xF1E968,  //
    0xFF569E, 0x361120, 0x314819, 0x362211, 0xF5707A, 0x47EBA3, 0xD3BCD5, 0xBD2FC1,
};

// Rounds to the six decimals a default is stored with: 0xDB is 219, and 219 / 255 becomes
// 0.858824.
double sixDecimals(unsigned byte) { return std::round(byte / 255.0 * 1e6) / 1e6; }

// One instance holds the colours and two independent flags: loaded means that reading was tried,
// not that it worked, and changed means that there is something to write at quit.
struct Store {
  std::array<t_jrgba, kCount> colours;
  bool loaded = false;
  bool changed = false;

  Store() { reset(); }
  void reset() {
    for (int i = 0; i < kCount; ++i) {
      const unsigned rgb = kDefaults[i];
      colours[i] = {sixDecimals(rgb >> 16 & 0xFF), sixDecimals(rgb >> 8 & 0xFF), sixDecimals(rgb & 0xFF), 1.0};
    }
    // These two are kept at their exact values, not the 8-bit ones.
    colours[52] = {0.96, 0.44, 0.48, 1.0};
    colours[53] = {0.28, 0.92, 0.64, 1.0};
    // Clearing both flags lets the next ensureLoaded read the file again and keeps
    // swatches_shutdown from writing the defaults.
    loaded = changed = false;
  }
};

Store &store() {
  static Store s;
  return s;
}

bool isNumber(const t_atom &a) { return atom_gettype(&a) == atomtype_long || atom_gettype(&a) == atomtype_float; }

// Entry i of the file: a dictionary whose "color" starts with four numbers.
bool readEntry(const t_atom &entry, t_jrgba &out) {
  if (atom_gettype(&entry) != atomtype_obj) return false;
  auto *d = static_cast<t_object *>(atom_getobj(&entry));
  // The atom may hold an object of another class, so the class is checked before the pointer is
  // used as a dictionary.
  if (!d || object_classname(d) != ps_dictionary) return false;
  long n = 0;
  t_atom *parts = nullptr;
  if (dictionary_getatoms(reinterpret_cast<t_dictionary *>(d), ps_color, &n, &parts) != KERR_NONE || n < 4)
    return false;
  // All four parts are checked before out is written, so a bad entry never leaves a half-changed
  // colour. Further parts are ignored, and values are taken as they are, without clamping to 0..1.
  for (int k = 0; k < 4; ++k)
    if (!isNumber(parts[k])) return false;
  out = {atom_getfloat(&parts[0]), atom_getfloat(&parts[1]), atom_getfloat(&parts[2]), atom_getfloat(&parts[3])};
  return true;
}

}  // namespace

void ensureLoaded() {
  Store &s = store();
  if (s.loaded) return;
  // Set before the read, so a missing folder or file is not tried again on later calls and the
  // defaults stay in place.
  s.loaded = true;
  short folder = 0;
  if (preferences_path(nullptr, 1, &folder) != 0) return;
  // The old name is tried only when the first read fails. A file with a non-empty list counts as
  // read even if none of its entries are usable. Neither read sets the changed flag, so loading
  // alone causes no write at quit.
  if (swatches_read(kStoreFile, folder) != KERR_NONE) swatches_read(kOldStoreFile, folder);
}

// Does not load the file itself; before ensureLoaded has run, this answers from the defaults.
t_jrgba get(int index) {
  if (index < 0 || index >= kCount) return {0, 0, 0, 1};
  return store().colours[index];
}

// Call ensureLoaded first: a later load would overwrite the stored colour wherever the file has a
// valid entry at that index.
void set(int index, const t_jrgba &colour) {
  if (index < 0 || index >= kCount) return;
  store().colours[index] = colour;
  store().changed = true;
}

bool changed() { return store().changed; }
void markChanged() { store().changed = true; }
void resetForTesting() { store().reset(); }

void registerFileFormat() {
  t_symbol *suffix = ps_dot_zelswatches;
  // Adds the suffix only while the lookup gives 0, so a suffix that already has a type is left
  // alone.
  if (fileformat_suffixtotype(suffix) == 0) fileformat_add(suffix, ps_JSON, 0, gensym("Zel swatches"), nullptr);
}

}  // namespace zel::colour::swatches

using namespace zel::colour::swatches;

extern "C" {

// Changes the shared store directly and does not mark it changed; a caller that wants the loaded
// colours kept at quit has to call markChanged.
t_zel_err swatches_read(const char *filename, short path) {
  t_dictionary *d = nullptr;
  if (dictionary_read(filename, path, &d) != KERR_NONE || !d) return -1;
  long n = 0;
  t_atom *entries = nullptr;
  t_zel_err result = -1;
  if (dictionary_getatoms(d, ps_swatches, &n, &entries) == KERR_NONE && n > 0 && entries) {
    // A list of 60 entries is read up to the 56th, and a list of 10 leaves swatches 10 to 55 as
    // they were.
    for (long i = 0; i < std::min<long>(n, kCount); ++i) {
      t_jrgba c;
      if (readEntry(entries[i], c)) store().colours[i] = c;
    }
    result = KERR_NONE;
  }
  object_free(d);
  return result;
}

t_zel_err swatches_write(const char *filename, short path) {
  t_dictionary *d = dictionary_new();
  if (!d) return -1;
  // The array's order is the swatch index, which is what swatches_read goes by, so all 56 entries
  // are written, including unchanged defaults.
  t_atom entries[kCount];
  for (int i = 0; i < kCount; ++i) {
    t_dictionary *entry = dictionary_new();
    const t_jrgba &c = store().colours[i];
    t_atom parts[4];
    atom_setfloat(&parts[0], c.red);
    atom_setfloat(&parts[1], c.green);
    atom_setfloat(&parts[2], c.blue);
    atom_setfloat(&parts[3], c.alpha);
    dictionary_appendatoms(entry, ps_color, 4, parts);
    atom_setobj(&entries[i], entry);
  }
  dictionary_appendatoms(d, ps_swatches, kCount, entries);
  const t_zel_err err = dictionary_write(d, filename, path);
  object_free(d);
  return err;
}

// The changed flag is not cleared here, so a second call would write the file again.
void swatches_shutdown(void) {
  if (!changed()) return;
  short folder = 0;
  if (preferences_path(nullptr, 1, &folder) != 0) return;
  swatches_write("swatches.zelswatches", folder);
}

}  // extern "C"
