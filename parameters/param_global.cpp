// The host colour table and the global parameter settings: the 71 host
// colours with their defaults, the one "param_global" instance holding the
// host's current colours and "apply_modulation", the look-ups by index,
// name, theme colour name and label, and the tests that tell whether an
// object runs inside a device or inside the host application. Main thread;
// the tables take no locks.

#include <cstdio>
#include <cstring>
#include <string>

#include "parameters/param_global.h"
#include "parameters/param_object_internal.h"
#include "parameters/parameters_links_internal.h"
#include "zel/atom.h"
#include "zel/attribute.h"
#include "zel/class.h"
#include "zel/dictionary_access.h"
#include "zel/hashtab.h"
#include "zel/host/method.h"
#include "zel/host/symbols.h"
#include "zel/jpatcher.h"
#include "zel/obex.h"
#include "zel/object.h"
#include "zel/object_attr.h"
#include "zel/object_method.h"
#include "zel/post.h"
#include "zel/symbol.h"
#include "zel/sysmem.h"
#include "zel/zelcore_interface.h"

namespace zel::parameters {
namespace {

// One row per host colour. A row's position in g_table equals its index field, which byIndex and
// nameToIndex both depend on, so a new colour goes at the end, before the closing row. The text
// field starts empty and is filled by instance().
struct HostColour {
  long index;
  const char *name;
  unsigned char rgba[4];
  const char *label;
  // Four "%0.15f" parts need 71 characters: a 64-byte text would cut the
  // alpha, so the record holds the whole text.
  char text[80];
};

// Defaults are exact multiples of 1/255, written as 8-bit values.
HostColour g_table[] = {
    {0, "surface_bg", {135, 135, 135, 255}, "View Foreground", ""},
    {1, "control_bg", {165, 165, 165, 255}, "Control Fill Button", ""},
    {2, "control_text_bg", {195, 195, 195, 255}, "Control Fill Text/PopUp", ""},
    {3, "control_fg", {0, 0, 0, 255}, "View Text", ""},
    {4, "control_fg_on", {0, 0, 0, 255}, "Control Text/Icon On", ""},
    {5, "control_fg_off", {0, 0, 0, 255}, "Control Text/Icon Off", ""},
    {6, "control_selection", {255, 181, 50, 255}, "Control On Default", ""},
    {7, "control_zombie", {195, 195, 195, 255}, "Control On Disabled", ""},
    {8, "value_arc", {109, 215, 255, 255}, "Control Range Default", ""},
    {9, "value_bar", {109, 215, 255, 255}, "Control Range Bar EditField", ""},
    {10, "active_automation", {255, 88, 76, 255}, "Automation Color", ""},
    {11, "inactive_automation", {200, 200, 200, 255}, "Automation Disabled", ""},
    {12, "macro_assigned", {0, 218, 72, 255}, "Learn Macro", ""},
    {13, "contrast_frame", {80, 80, 80, 255}, "Control Contrast Frame", ""},
    {14, "key_assignment", {255, 100, 0, 255}, "Learn Key", ""},
    {15, "midi_assignment", {64, 52, 239, 255}, "Learn Midi", ""},
    {16, "macro_assignment", {0, 218, 72, 255}, "Learn Macro", ""},
    {17, "assignment_text_bg", {165, 165, 165, 255}, "View Highlight", ""},
    {18, "control_fg_zombie", {105, 105, 105, 255}, "Control Range Disabled Off", ""},
    {19, "value_arc_zombie", {195, 195, 195, 255}, "Control Range Disabled On", ""},
    {20, "numbox_triangle", {109, 215, 255, 255}, "Control Bipol Reset Triangle", ""},
    {21, "macro_title", {165, 165, 165, 255}, "View Highlight", ""},
    {22, "selection", {199, 237, 255, 255}, "Selection Background", ""},
    {23, "led_bg", {90, 90, 90, 255}, "Meter Fill", ""},
    {24, "meter_bg", {40, 40, 40, 255}, "Meter Background", ""},
    {25, "surface_frame", {90, 90, 90, 255}, "View Background", ""},
    {26, "control_fg_off_zombie", {90, 90, 90, 255}, "Control Text/Icon Off Disabled", ""},
    {27, "control_fg_on_zombie", {90, 90, 90, 255}, "Control Text/Icon On Disabled", ""},
    {28, "focus_frame", {80, 80, 80, 255}, "Control Selection Frame", ""},
    {29, "dial_triangle", {40, 40, 40, 255}, "Bipolar Poti Triangle", ""},
    {30, "dial_fg", {40, 40, 40, 255}, "Poti", ""},
    {31, "dial_needle", {40, 40, 40, 255}, "Poti Needle", ""},
    {32, "dial_fg_zombie", {105, 105, 105, 255}, "Deactivated Poti", ""},
    {33, "dial_needle_zombie", {105, 105, 105, 255}, "Deactivated Poti Needle", ""},
    {34, "control_text_zombie", {90, 90, 90, 255}, "View Text Disabled", ""},
    {35, "control_text_selection", {0, 0, 0, 255}, "Selection Foreground", ""},
    {36, "control_fill_handle", {165, 165, 165, 255}, "Control Fill Handle", ""},
    {37, "lcd_bg", {40, 40, 40, 255}, "Display Background", ""},
    {38, "lcd_frame", {80, 80, 80, 255}, "Display Background Line", ""},
    {39, "lcd_control_fg", {255, 181, 50, 255}, "Display Text 1", ""},
    {40, "lcd_control_fg_alt", {109, 215, 255, 255}, "Display Text 2", ""},
    {41, "lcd_control_fg_zombie", {140, 140, 140, 255}, "Display Foreground Disabled", ""},
    {42, "freeze_color", {79, 163, 252, 255}, "Freeze Overlay", ""},
    {43, "threshold_line_color", {109, 215, 255, 255}, "Threshold Line", ""},
    {44, "gain_reduction_line_color", {255, 181, 50, 255}, "Gain Reduction Line", ""},
    {45, "input_curve_color", {255, 255, 255, 38}, "Input Curve", ""},
    {46, "input_curve_outline_color", {0, 0, 0, 0}, "Input Curve Outline", ""},
    {47, "output_curve_color", {215, 221, 228, 38}, "Output Curve", ""},
    {48, "output_curve_outline_color", {237, 240, 244, 255}, "Output Curve Outline", ""},
    {49, "spectrum_default_color", {100, 100, 100, 255}, "Spectrum Default", ""},
    {50, "spectrum_alternative_color", {74, 161, 255, 255}, "Spectrum Alternative", ""},
    {51, "spectrum_grid_lines", {159, 159, 159, 85}, "Spectrum Grid", ""},
    {52, "display_scale_text", {255, 255, 255, 102}, "Display Scale Text", ""},
    {53, "display_line_one", {255, 177, 0, 255}, "Display Line 1", ""},
    {54, "display_line_two", {85, 222, 246, 255}, "Display Line 2", ""},
    {55, "display_handle_one", {255, 177, 0, 255}, "Display Handle 1", ""},
    {56, "display_handle_two", {247, 110, 110, 255}, "Display Handle 2", ""},
    {57, "modulation", {0, 236, 255, 255}, "Modulation", ""},
    {58, "selection_standby", {171, 198, 203, 255}, "Control Highlight Standby", ""},
    {59, "control_text_selection_standby", {18, 18, 18, 255}, "Text / Icon On Standby", ""},
    {60, "value_bar_two", {248, 118, 128, 255}, "Slider Range Value Variant 2", ""},
    {61, "value_bar_three", {241, 172, 0, 255}, "Slider Range Value Variant 3", ""},
    {62, "prelisten", {26, 125, 241, 255}, "PreListen", ""},
    {63, "control_selection_alt", {0, 238, 255, 255}, "Control On Variant", ""},
    {64, "alert", {255, 125, 67, 255}, "Alert", ""},
    {65, "surface_frame_focus", {110, 110, 110, 255}, "Surface Frame Focus", ""},
    {66, "desktop", {129, 129, 129, 255}, "Desktop", ""},
    {67, "record", {255, 89, 95, 255}, "Record", ""},
    {68, "lcd_title", {206, 206, 206, 255}, "LCD Title", ""},
    {69, "play", {0, 250, 163, 255}, "Play", ""},
    {70, "arranger_grid_tiles", {10, 10, 10, 255}, "Arranger Grid Tiles", ""},
    {-1, nullptr, {0, 0, 0, 0}, nullptr, ""},
};
// Counts the rows 0 to 70 and leaves out the closing row, whose name is null: a loop that reached
// it would hand null to strcmp or gensym. It must grow with the table.
constexpr long kCount = 71;
// prefixed() spells the same letters out in its own format string, so the two have to be changed
// together.
const char *const kPrefix = "trelo_";

struct t_param_global {
  t_object ob;
  // Maps a host name symbol, without the prefix, to a heap-allocated t_jrgba stored under a
  // t_object pointer type. The values are plain memory, so nothing may treat them as objects.
  t_hashtab *current;
  t_object *defaults;
  t_object *styleoverride;
  // Set to 1 when the instance is made and exposed as a char attribute by its offset in this
  // struct, so its type and the attribute's type have to agree.
  char apply_modulation;
};

t_class *g_class = nullptr;
// Assigned at the end of instance(), once the colour table and the texts are in place.
t_param_global *g_instance = nullptr;
// Maps each spelling of a colour (prefixed name, host name, label) to the host name. Null until
// buildNameTable() runs, and null again after param_global_forget_nametable().
t_hashtab *g_names = nullptr;
t_object *g_thememanager = nullptr;
// Marks that the theme manager has been searched for, so that a search that found nothing is not
// repeated either.
bool g_themeLooked = false;

// Turns 8-bit parts into 0..1 doubles. Row 6, {255, 181, 50, 255}, becomes about 1.0, 0.7098,
// 0.1961, 1.0. The divisor is a double, as an integer one would cut every part to 0 or 1.
t_jrgba defaultOf(const HostColour &h) {
  return t_jrgba{h.rgba[0] / 255.0, h.rgba[1] / 255.0, h.rgba[2] / 255.0, h.rgba[3] / 255.0};
}

// Gives null for any index outside 0 to 70; -1 and 71 both end here, so callers test the pointer
// instead of the range.
const HostColour *byIndex(long i) { return i >= 0 && i < kCount ? &g_table[i] : nullptr; }

// Walks the rows and compares exact spelling without the prefix: "alert" finds row 64, while
// "trelo_alert" finds nothing. The name must not be null.
const HostColour *byName(const char *name) {
  for (long i = 0; i < kCount; ++i)
    if (!std::strcmp(g_table[i].name, name)) return &g_table[i];
  return nullptr;
}

// Makes the theme colour name: "alert" gives the symbol "trelo_alert". The buffer leaves 249
// characters for the name after the prefix, and a longer one is cut.
t_symbol *prefixed(const char *name) {
  char buf[256];
  std::snprintf(buf, sizeof buf, "trelo_%s", name);
  return gensym(buf);
}

// Fills g_names from the theme colours and does nothing when the table exists. If the table cannot
// be made, g_names stays null and the next call tries again.
void buildNameTable() {
  if (g_names) return;
  g_names = hashtab_new(0);
  if (!g_names) return;
  long count = 0;
  t_symbol **names = nullptr;
  links::theme_colours().getnames(&count, &names);
  size_t plen = std::strlen(kPrefix);
  for (long i = 0; i < count; ++i) {
    const char *id = names[i]->s_name;
    // Theme colours without the prefix have no host colour behind them and stay out of the table.
    if (std::strncmp(id, kPrefix, plen) != 0) continue;
    // Skips the six prefix characters, so "trelo_alert" yields "alert".
    t_symbol *host = gensym(id + plen);
    hashtab_storesym(g_names, names[i], host);
    // The host name maps to itself, so a name that is already in host form passes through the
    // look-up unchanged.
    hashtab_storesym(g_names, host, host);
    if (t_symbol *label = links::theme_colours().label(names[i])) hashtab_storesym(g_names, label, host);
  }
  // Frees the array of pointers; the symbols it pointed at belong to the symbol table and stay.
  sysmem_freeptr(names);
}

// Searches once for the object bound to the ps_thememanager symbol and keeps the answer, null
// included, for the rest of the process.
t_object *themeManager() {
  if (!g_themeLooked) {
    // Set before the search, so a call that came back here while the object below is being made
    // would return at once instead of searching again.
    g_themeLooked = true;
    // With nothing bound yet, one js object is made and freed again, provided its class exists.
    // What counts is whether the symbol has been bound by then, which is read next.
    if (!ps_thememanager->s_thing && class_findbyname(ps_box, ps_js))
      if (auto *js = static_cast<t_object *>(object_new(ps_box, ps_js))) object_free(js);
    g_thememanager = ps_thememanager->s_thing;
  }
  return g_thememanager;
}

// Sends a message without arguments; with no theme manager the call does nothing, so callers need
// no test of their own.
void tellThemeManager(t_symbol *msg) {
  if (t_object *tm = themeManager()) object_method_typed(tm, msg, 0, nullptr, nullptr);
}

// Writes one colour to the current table and passes it on to the theme colours. The key is the
// host name; the prefix is added for the theme side.
void storeCurrent(t_param_global *x, t_symbol *key, const t_jrgba &c) {
  t_object *old = nullptr;
  // A known colour is overwritten in its own block, so a pointer to it that was looked up before
  // stays valid and sees the new value.
  if (hashtab_lookup(x->current, key, &old) == 0 && old) {
    *reinterpret_cast<t_jrgba *>(old) = c;
  } else {
    auto *copy = static_cast<t_jrgba *>(sysmem_newptr(sizeof(t_jrgba)));
    // Without memory the colour reaches neither the table nor the theme colours, so the two do not
    // drift apart.
    if (!copy) return;
    *copy = c;
    hashtab_storeflags(x->current, key, reinterpret_cast<t_object *>(copy), 4);
  }
  links::theme_colours().setcolor(prefixed(key->s_name), &c);
}

// Takes a dictionary of host names and colours and stores each usable entry. The caller keeps the
// dictionary. The result is null in every case, so it says nothing about success.
void *colorsChanged(t_param_global *x, t_dictionary *d) {
  if (!x || !d || !x->current) return nullptr;
  themeManager();
  // The begin and end messages enclose the whole batch. The loop skips bad entries with continue
  // rather than returning, so the end message is sent for every begin.
  tellThemeManager(ps_trelothemeupdatebegin);
  long count = 0;
  t_symbol **keys = nullptr;
  dictionary_getkeys(d, &count, &keys);
  for (long i = 0; i < count; ++i) {
    t_jrgba c{0, 0, 0, 1};
    long n = 0;
    t_atom *atoms = nullptr;
    // An entry without atoms is passed over, so that it cannot overwrite a current colour with the
    // opaque black that c starts as.
    if (dictionary_getatoms(d, keys[i], &n, &atoms) != 0 || n < 1) continue;
    if (dictionary_getdefjrgba(d, keys[i], &c, &c) != 0) continue;
    storeCurrent(x, keys[i], c);
  }
  if (keys) dictionary_freekeys(d, count, keys);
  tellThemeManager(ps_trelothemeupdateend);
  return nullptr;
}

// Rebuilds a dictionary from the bytes of the remote content and hands it to colorsChanged. Empty
// or unreadable content changes no colour, yet the answer is still 0 and KERR_NONE.
t_zel_err colorsChangedRemote(t_param_global *x, t_symbol *, long, t_atom *, t_atom *rv) {
  t_atom_long length = 0;
  char *bytes = nullptr;
  if (links::remote_content(&length, &bytes) && bytes && length > 0) {
    t_dictionary *d = dictionary_new();
    if (d && dictionary_deserializeblob(d, (long)length, bytes) == KERR_NONE) colorsChanged(x, d);
    // Runs whether or not the bytes could be read, since the dictionary exists in both cases.
    if (d) object_free(d);
  }
  if (rv) atom_setlong(rv, 0);
  return KERR_NONE;
}

// Returns null for an index outside the table, unlike trelo_default_color_symbol, which gives the
// empty symbol.
void *indexToName(t_param_global *, t_atom_long i) {
  const HostColour *h = byIndex((long)i);
  return h ? gensym(h->name) : nullptr;
}

// Carries the index inside a pointer-sized result, so the caller has to cast it back to a number.
// An unknown or null name gives -1, not 0, as 0 is the index of "surface_bg".
void *nameToIndex(t_param_global *, t_symbol *name) {
  const HostColour *h = name ? byName(name->s_name) : nullptr;
  return reinterpret_cast<void *>((t_ptr_int)(h ? h->index : -1));
}

void *getDefaults(t_param_global *x) { return x->defaults; }
void *getStyleOverride(t_param_global *x) { return x->styleoverride; }

// Makes the single instance on first use. Before param_global_init() has set the class it returns
// null, so callers have to expect that.
t_param_global *instance() {
  links::defaults_getinstance();
  if (g_instance || !g_class) return g_instance;
  auto *x = static_cast<t_param_global *>(object_alloc(g_class));
  if (!x) return nullptr;
  x->current = hashtab_new(0);
  // Publishes the table through the symbol, which is where object_parameter_color_get reads the
  // current colours from without going through the instance.
  ps_trelo_current_colors->s_thing = reinterpret_cast<t_object *>(x->current);
  if (class_findbyname(ps_nobox, ps_defaults))
    x->defaults = static_cast<t_object *>(object_new(ps_nobox, ps_defaults));
  // Writes the text of each default, not of the current colour. colorsChanged leaves these texts
  // alone, so they stay the same for as long as the process runs.
  for (long i = 0; i < kCount; ++i) {
    t_jrgba c = defaultOf(g_table[i]);
    // Each part lies in 0..1, so the whole text fits the record.
    char text[400];
    std::snprintf(text, sizeof text, "%0.15f %0.15f %0.15f %0.15f", c.red, c.green, c.blue, c.alpha);
    // The precision of 79 leaves room for the closing zero in the 80-byte field and must follow
    // the field's size.
    std::snprintf(g_table[i].text, sizeof g_table[i].text, "%.79s", text);
  }
  x->apply_modulation = 1;
  g_instance = x;
  ps_param_global_instance->s_thing = &x->ob;
  return x;
}

}  // namespace

// Registers the class once and then makes the instance. The class has to be stored in g_class
// first, because instance() allocates from it. Calling this again is harmless: both halves test
// for what exists.
void param_global_init() {
  if (!g_class) {
    t_class *c = class_new("param_global", nullptr, nullptr, sizeof(t_param_global), nullptr, 0);
    class_addmethod(c, asMethod(colorsChanged), "colors_changed", atomtype_cant, 0);
    class_addmethod(c, asMethod(colorsChangedRemote), "colors_changed_remote", atomtype_gimmeback, 0);
    class_addmethod(c, asMethod(indexToName), "index_to_colorname", atomtype_cant, 0);
    class_addmethod(c, asMethod(nameToIndex), "colorname_to_index", atomtype_cant, 0);
    class_addmethod(c, asMethod(getDefaults), "getdefaults", atomtype_cant, 0);
    class_addmethod(c, asMethod(getStyleOverride), "getstyleoverride", atomtype_cant, 0);
    class_addattr(c, attr_offset_new("apply_modulation", ps_char, 0, nullptr, nullptr,
                                     (long)offsetof(t_param_global, apply_modulation)));
    class_register(ps_nobox, c);
    g_class = c;
  }
  instance();
}

t_object *param_global_getinstance() { return g_instance ? &g_instance->ob : &instance()->ob; }

// Answers 1 when there is no instance, the same value a new instance starts with.
char param_global_apply_modulation() {
  t_param_global *x = instance();
  return x ? x->apply_modulation : 1;
}

// Releases the tables but keeps the instance. Afterwards colorsChanged returns at once, because
// current is null, and colour look-ups fall back on the defaults.
void param_global_free_tables() {
  if (g_instance && g_instance->current) {
    object_free(g_instance->current);
    g_instance->current = nullptr;
  }
  if (g_names) object_free(g_names);
  g_names = nullptr;
  // Shut-down may come without a start-up (the symbols are then not made).
  if (ps_trelo_current_colors) ps_trelo_current_colors->s_thing = nullptr;
}

const t_jrgba *param_global_get_legacy_rgba(t_object *, const char *name) {
  // The defaults never change: made once, they outlive every caller.
  static t_jrgba defaults[kCount];
  static bool made = false;
  if (!made) {
    for (long i = 0; i < kCount; ++i) defaults[i] = defaultOf(g_table[i]);
    made = true;
  }
  // The pointer difference is the row's position, which is also its place in the defaults array.
  const HostColour *h = name ? byName(name) : nullptr;
  return h ? &defaults[h - g_table] : nullptr;
}

// Drops the name table, for example after the theme colours or labels have changed; the next
// buildNameTable() reads them afresh, as it does so only when g_names is null.
void param_global_forget_nametable() {
  if (g_names) object_free(g_names);
  g_names = nullptr;
}

namespace {

// The top patcher of the object's patcher ("#P"), or null.
t_object *topPatcherOf(t_object *x) {
  t_object *p = nullptr;
  object_obex_lookup(x, ps_pound_P, &p);
  return p ? jpatcher_get_toppatcher(p) : nullptr;
}

}  // namespace

// A patcher is asked directly, any other object through its top patcher. An object without a
// patcher counts as outside a device.
long object_is_in_device(t_object *x) {
  if (!x) return 0;
  if (object_classname(x) == ps_jpatcher) return links::holdstzdv(x);
  t_object *top = topPatcherOf(x);
  return top ? links::holdstzdv(top) : 0;
}

// True for either of two device classes; a null device gives 0.
long param_plugdevice_is_Trelo(t_object *device) {
  t_symbol *c = device ? object_classname(device) : nullptr;
  return c && (c == ps_treloowner || c == ps_zft_device);
}

// Works as object_is_in_device does for patchers, but for other objects it fetches the plug-in
// device from the top patcher and judges that by its class.
long object_is_in_Trelo(t_object *x) {
  if (!x) return 0;
  if (object_classname(x) == ps_jpatcher) return links::is_in_trelo(x);
  t_object *top = topPatcherOf(x);
  if (!top) return 0;
  // Starts as null, so a top patcher that hands back no device leads to the answer 0.
  t_object *device = nullptr;
  object_method(top, ps_getplugdevice, &device);
  return param_plugdevice_is_Trelo(device);
}

}  // namespace zel::parameters

using namespace zel::parameters;

extern "C" {

// Looks in the current colours first and then in the built-in defaults. Null arguments and names
// found in neither place give KERR_GENERIC.
t_zel_err object_parameter_color_get(t_object *, t_symbol *name, t_jrgba *colour) {
  if (!name || !colour) return KERR_GENERIC;
  t_symbol *mapped = nullptr;
  // Once the name table exists, "trelo_alert" or a label is turned into its host name here; a name
  // the table lacks is used as given.
  if (g_names && hashtab_lookupsym(g_names, name, &mapped) == 0 && mapped) name = mapped;
  t_hashtab *current = reinterpret_cast<t_hashtab *>(ps_trelo_current_colors->s_thing);
  t_object *c = nullptr;
  if (current && hashtab_lookup(current, name, &c) == 0 && c) {
    *colour = *reinterpret_cast<t_jrgba *>(c);
    return KERR_NONE;
  }
  // Written before the default is searched, so after a failed look-up alpha is 1.0 while the other
  // three parts hold what the caller put there.
  colour->alpha = 1.0;
  instance();
  const HostColour *h = byName(name->s_name);
  if (!h) return KERR_GENERIC;
  buildNameTable();
  *colour = defaultOf(*h);
  return KERR_NONE;
}

// Sends all 71 defaults through colorsChanged as if the host had announced them, which overwrites
// the current colours and updates the theme colours with them.
t_zel_err param_global_initializecolors(void) {
  t_dictionary *d = dictionary_new();
  if (!d) return KERR_OUTOFMEM;
  for (long i = 0; i < kCount; ++i) {
    t_jrgba c = defaultOf(g_table[i]);
    dictionary_appendjrgba(d, gensym(g_table[i].name), &c);
  }
  colorsChanged(instance(), d);
  return object_free(d);
}

// Also builds the name table, so asking for the count makes prefixed names and labels usable in
// later look-ups.
long trelo_default_color_count(void) {
  buildNameTable();
  return kCount;
}

const char *trelo_default_color_string(long index) {
  const HostColour *h = byIndex(index);
  return h ? h->name : "";
}

t_symbol *trelo_default_color_symbol(long index) {
  const HostColour *h = byIndex(index);
  return h ? gensym(h->name) : ps_;
}

// The text belongs to an interned symbol, so the caller may keep the pointer and must not free it.
const char *trelo_default_dynamic_color_string(long index) {
  const HostColour *h = byIndex(index);
  return h ? prefixed(h->name)->s_name : "";
}

const char *trelo_default_color_rgbastring(long index) {
  const HostColour *h = byIndex(index);
  // Makes sure the texts have been written before the row's field is handed out.
  instance();
  return h ? h->text : "";
}

// Gives the current colour when there is one, else the default. An index outside the table gives
// black with alpha 0, which tells it apart from opaque black.
t_jrgba trelo_default_color_rgba(long index) {
  t_jrgba c{0, 0, 0, 0};
  if (const HostColour *h = byIndex(index)) object_parameter_color_get(nullptr, gensym(h->name), &c);
  return c;
}

t_jrgba trelo_default_color_rgba_from_symbol(t_symbol *name) {
  t_jrgba c{0, 0, 0, 1};
  // Resets all four parts on failure, so an unknown or null name gives opaque black.
  if (object_parameter_color_get(nullptr, name, &c) != KERR_NONE) c = t_jrgba{0, 0, 0, 1};
  return c;
}

// Keeps the old colour call working by marking the attribute as a dynamic colour whose default is
// the prefixed theme name: "alert" is registered as "trelo_alert".
void class_parameter_register_default_color(t_class *c, t_symbol *attrname, t_symbol *colorname) {
  instance();
  if (!c || !attrname || !colorname) return;
  cpost("%s (attr %s) is using a deprecated color API and should be updated by the developer.\n",
        class_nameget(c)->s_name, attrname->s_name);
  class_attr_addattr_parse(c, attrname->s_name, "dynamiccolor_default", ps_symbol, 0,
                           prefixed(colorname->s_name)->s_name);
  zelcore_class_attr_dynamiccolor_init(c, attrname->s_name, 2);
}

}  // extern "C"
