// The audio owner: audio files filtered by the duration kept in their
// cached metadata, chosen with a two-value slider; the check box for
// built-in content. The play buttons' previews are in audio_preview.cpp.

#include <algorithm>
#include <array>
#include <cstring>

#include "browser/categories/owner_helpers.h"
#include "zel/host/method.h"
#include "zel/host/symbols.h"

namespace zel::categories {

// Implements the browser's audio category as a set of methods registered by name on one class.
// Metadata rows asked for by basequery are parsed by baseresult into a table in the owner's state,
// and finalize marks that table as empty or complete. The rows of a later query go through filter,
// which looks each one up in the table and compares its duration with the limits in the options.
// Those limits come from the slider positions through a fixed table of 128 durations, and moving
// the slider makes notify ask the panel for a new query.
void fileowner_checkbox_layout(t_fileowner *x, t_object *panel, t_object *patcher, t_rect *r);
void fileowner_freecheckbox(t_fileowner *x);
bool fileowner_checkbox_changed(t_fileowner *x, t_object *sender);
void fileowner_usepatcher(t_fileowner *x, t_object *patcher);
bool fileowner_patchergone(t_fileowner *x, t_symbol *msg, t_object *sender);

// Slider positions from 0 to 127, not times. Through audioDurationAt the 25 becomes an upper limit
// of 8500 ms (index 102) and the 75 a lower limit of 600 ms (index 52). notify overwrites both, so
// an owner made later starts from the last range chosen.
long s_audio_categoryowner_lorange = 25;
long s_audio_categoryowner_hirange = 75;

namespace {

// Fills the table in milliseconds, never decreasing, with fine steps for short sounds and coarse
// ones for long. The entries must add up to exactly 128: 36 sample counts, 89 values from the runs
// and 3 single ones. Nothing checks i, so a longer run would write past the array and a shorter
// one would leave zeros at the end.
std::array<double, 128> buildMap() {
  std::array<double, 128> m{};
  static const int samples[36] = {0,    10,   20,   30,   40,   60,   60,   70,   80,   90,   100,  200,
                                  300,  400,  500,  600,  700,  800,  900,  1000, 1200, 1400, 1600, 1800,
                                  2000, 2500, 3000, 3500, 4000, 4500, 5000, 5500, 6000, 6500, 7000, 8000};
  int i = 0;
  // Sample counts become milliseconds at 44.1 samples per millisecond, so 600 samples are about
  // 13.6 ms. The last, 8000, gives about 181 ms, just below the 200 where the first run starts.
  for (int n : samples) m[i++] = n / 44.1;
  auto run = [&](double from, double to, double step) {
    // The small tolerance keeps the end value in the run even if repeated addition were to drift
    // slightly above it.
    for (double v = from; v <= to + 1e-9; v += step) m[i++] = v;
  };
  run(200, 600, 25);
  run(650, 1000, 50);
  run(1050, 1500, 50);
  run(1600, 3000, 100);
  run(3250, 6000, 250);
  run(6500, 10000, 500);
  run(11000, 20000, 1000);
  run(25000, 40000, 5000);
  run(50000, 90000, 10000);
  m[i++] = 300000;
  m[i++] = 600000;
  m[i++] = 1200000;
  return m;
}

}  // namespace

const double *audioDurationMap() {
  static const std::array<double, 128> map = buildMap();
  return map.data();
}

// The slider runs against the table: position 127 gives index 0, which is 0 ms, and position 0
// gives index 127, which is 1,200,000 ms. Positions outside the range are clamped to the nearest
// end.
double audioDurationAt(long position) {
  const long index = std::clamp(127 - position, 0L, 127L);
  return audioDurationMap()[index];
}

namespace {

t_class *s_audio_class = nullptr;

// A zero flag starts a rebuild by replacing the metadata table with an empty one; any other flag
// declares it complete. While built is set, basequery asks for nothing, so the metadata is not
// read again.
void finalize(t_fileowner *x, long flag) {
  OwnerState *st = x->st;
  if (flag == 0) {
    if (st->meta) object_free(st->meta);
    st->meta = hashtab_new(0);
    st->built = 0;
  } else {
    st->built = 1;
  }
}

void basequery(t_fileowner *x, long pass, Selection **out) {
  *out = nullptr;
  // Leaving the result null means there is nothing to fetch. One pass is enough here, so later
  // passes get null as well.
  if (x->st->built || pass != 0) return;
  // baseresult reads these columns by position, 0 for the file name and 2 for the metadata, so the
  // order must change in both places.
  Selection *s = newSelection("_filename, _path, _meta");
  s->add(" AND _kind = ").bind("audiofile");
  *out = s;
}

void baseresult(t_fileowner *x, long, long, long count, char **row) {
  const char *name = field(row, count, 0), *meta = field(row, count, 2);
  if (!name || !meta) return;
  t_dictionary *d = dictionary_new();
  // Metadata that can't be parsed is dropped, and filter then leaves that file out because it
  // finds no entry for it.
  if (dictionary_deserializeblob(d, static_cast<long>(std::strlen(meta)), meta) != KERR_NONE) {
    object_free(d);
    return;
  }
  if (!x->st->meta) x->st->meta = hashtab_new(0);
  // The key is the _filename column alone, the same one filter looks up, so rows with equal file
  // names share one entry.
  hashtab_store(x->st->meta, gensym(name), reinterpret_cast<t_object *>(d));
}

void query(t_fileowner *x, t_symbol *text, t_dictionary *, Selection **out) {
  // filter depends on this column order: 0 is the lookup key and 1 the name to show.
  Selection *s = newSelection("_filename, _name");
  s->add(" AND _kind = ").bind("audiofile");
  categoryowner_textcondition(*s, "_filename", text);
  if (!x->st->builtin) categoryowner_excludebuiltin(*s);
  s->add(" ORDER BY _name");
  *out = s;
}

// Reads a number stored either as a float or as an integer. A null dictionary, a missing key or
// another type all give 0, which filter takes as no limit.
double optionValue(t_dictionary *options, const char *key) {
  double v = 0;
  t_atom_long l = 0;
  if (!options) return 0;
  if (dictionary_getfloat(options, gensym(key), &v) == KERR_NONE) return v;
  if (dictionary_getlong(options, gensym(key), &l) == KERR_NONE) return static_cast<double>(l);
  return 0;
}

void filter(t_fileowner *x, long, long count, char **row, t_dictionary *options, char **displayname, char *skip,
            t_dictionary **metadata, t_symbol **kind) {
  OwnerState *st = x->st;
  const char *name = field(row, count, 0);
  t_object *cached = nullptr;
  // A file without cached metadata is left out even when no duration limit is set, since the
  // result needs that metadata too.
  if (!name || !st->meta || hashtab_lookup(st->meta, gensym(name), &cached) != KERR_NONE || !cached) {
    *skip = 1;
    return;
  }
  auto *meta = reinterpret_cast<t_dictionary *>(cached);
  const double lower = optionValue(options, "minduration"), upper = optionValue(options, "maxduration");
  // The range includes its lower end and excludes its upper one. With limits of 600 and 8500 ms, a
  // file of exactly 600 ms stays and one of exactly 8500 ms is skipped. An upper limit of 0 means
  // no limit, and two zeros bypass the test altogether.
  if (lower != 0 || upper != 0) {
    const double duration = optionValue(meta, "duration");
    if (duration < lower || (upper != 0 && duration >= upper)) {
      *skip = 1;
      return;
    }
  }
  const char *shown = field(row, count, 1);
  // The text is kept in the owner's state because the caller receives a bare pointer. It stays
  // valid until the next row overwrites it.
  st->display = shown ? shown : name;
  *displayname = const_cast<char *>(st->display.c_str());
  *kind = ps_audiofile;
  *metadata = dictionary_clone(meta);
}

// Builds the HTML for the selected result, or an empty text when there is none. The string lives
// in st->details and mustfree is 0, so the caller must not free it and must use it before the next
// call.
void makedetails(t_fileowner *x, t_dictionary *result, char **text, char *mustfree) {
  OwnerState *st = x->st;
  *mustfree = 0;
  st->details.clear();
  if (result) {
    t_dictionary *meta = metadataOf(result);
    t_symbol *format = nullptr;
    if (!meta || dictionary_getsym(meta, ps_format, &format) != KERR_NONE || !format) format = ps_Unknown;
    t_atom_long channels = 0;
    if (meta) dictionary_getlong(meta, ps_channels, &channels);
    char buffer[256];
    st->details = "Name: " + resultText(result, "filename") + "<br/><br/>";
    std::snprintf(buffer, sizeof buffer, "Format: %s<br/>", format->s_name);
    st->details += buffer;
    // Durations are stored in milliseconds. Without metadata optionValue returns 0, and the line
    // reads 0.0 seconds.
    std::snprintf(buffer, sizeof buffer, "Length: %.1f seconds<br/>", optionValue(meta, "duration") / 1000.0);
    st->details += buffer;
    if (channels == 1)
      st->details += "Mono";
    else if (channels == 2)
      st->details += "Stereo";
    else {
      std::snprintf(buffer, sizeof buffer, "%d Channels", static_cast<int>(channels));
      st->details += buffer;
    }
  }
  *text = const_cast<char *>(st->details.c_str());
}

// The presets meet without overlapping because filter excludes the upper end: a file of 2000 ms
// belongs to Samples and not to Hits. The zero maximum of Recordings leaves it open-ended.
void filtertab(t_fileowner *, t_dictionary **out) {
  struct Preset {
    const char *label;
    long min, max;
  } presets[] = {{"All", 0, 0},         {"Impulses", 0, 1000}, {"Hits", 1000, 2000},
                 {"Samples", 2000, 3000}, {"Loops", 3000, 5000}, {"Recordings", 5000, 0}};
  TabsBuilder tabs;
  for (const Preset &p : presets) {
    t_dictionary *tab = tabs.add(gensym(p.label));
    dictionary_appendlong(tab, ps_minduration, p.min);
    dictionary_appendlong(tab, ps_maxduration, p.max);
  }
  *out = tabs.finish();
}

// The two ends swap here because the table runs against the slider: the high position gives the
// shortest duration and the low position the longest.
void oucDictionary(t_fileowner *x, long, long, t_dictionary **out) {
  *out = dictionary_sprintf("@minduration %.2f @maxduration %2f", audioDurationAt(x->st->hi),
                            audioDurationAt(x->st->lo));
}

void createpreviewcomponent(t_fileowner *x, t_object *panel, void **out) { audiopreview_component(x, panel, out); }
void resume(t_fileowner *x, t_symbol *file, PlayCircleComponent *button) { audiopreview_resume(x, file, button); }
void pause(t_fileowner *x) { audiopreview_pause(x); }

void setSlider(OwnerState *st) {
  if (!st->slider) return;
  t_atom a[2];
  atom_setlong(a, st->lo);
  atom_setlong(a + 1, st->hi);
  object_method_typed(jbox_get_object(st->slider), ps_set, 2, a, nullptr);
}

}  // namespace

// The five labels' texts and their places along the slider.
const int kAudioLabelPositions[5] = {15, 39, 63, 87, 111};
// These texts repeat by hand what the table holds at the indexes in kAudioLabelPositions: index 15
// is 600 samples, 39 is 275 ms, 63 is 1150 ms, 87 is 3500 ms and 111 is 16000 ms. A change to
// buildMap or to the positions has to be carried over here.
std::string audioLabelText(int i) {
  char buffer[64];
  switch (i) {
    case 0: std::snprintf(buffer, sizeof buffer, "%d samples", 600); break;
    case 1: std::snprintf(buffer, sizeof buffer, "%d ms", 275); break;
    case 2: std::snprintf(buffer, sizeof buffer, "%.1f seconds", 1.15); break;
    case 3: std::snprintf(buffer, sizeof buffer, "%.1f seconds", 3.5); break;
    default: std::snprintf(buffer, sizeof buffer, "%d seconds", 16); break;
  }
  return buffer;
}

namespace {

void filtertabLayout(t_fileowner *x, t_object *panel, t_object *patcher, t_object *, t_rect *r) {
  OwnerState *st = x->st;
  st->panel = panel;
  if (!r) return;
  // Once the slider exists, a layout call only moves it. closeOwner clears the pointer, so the
  // next layout after that builds the controls again.
  if (st->slider) {
    object_attr_set_xywh(jbox_get_object(st->slider), ps_patching_rect, r->x, r->y, 30, r->height);
    return;
  }
  if (!patcher) return;
  fileowner_usepatcher(x, patcher);
  st->slider = newobject_sprintf(
      patcher, "@zelclass rslider @patching_rect %.2f %.2f %.2f %.2f @bgcolor 0 0 0 0 @fgcolor 0.596 0.62 0.33 1.", r->x,
      r->y, 30.0, r->height);
  if (st->slider) {
    t_object *box = jbox_get_object(st->slider);
    jcolor_linkcolor(box, ps_toolbar_enabled_off, ps_bordercolor);
    jcolor_linkcolor(box, ps_toolbar_active_unique, ps_fgcolor);
    // The stored range is set before the owner registers for the slider's notifications, so this
    // first setting doesn't come back through notify and start a query.
    setSlider(st);
    object_attach_byptr_register(x, box, ps_nobox);
  }
  for (int i = 0; i < 5; ++i) {
    // Index 0 of the table is at the top. In a rectangle 254 high, index 15 falls 30 below the
    // top, and taking off 10, half the label's height of 20, centres the text on that point.
    const double y = r->y + r->height * kAudioLabelPositions[i] / 127.0 - 10;
    st->sliderLabels[i] = newobject_sprintf(
        patcher, "@zelclass comment @patching_rect %.2f %.2f %.2f %.2f @text \"%s\" @fontsize 11 @fontface %s",
        r->x + 32, y, r->width - 32, 20.0, audioLabelText(i).c_str(), "regular");
    if (st->sliderLabels[i])
      jcolor_linkcolor(jbox_get_object(st->sliderLabels[i]), ps_patcherbrowser_results_textcolor, ps_textcolor);
  }
}

void optionLayout(t_fileowner *x, t_object *panel, t_object *patcher, t_object *, t_rect *r) {
  fileowner_checkbox_layout(x, panel, patcher, r);
}

// Sorts messages by sender. The preview's own boxes come first, then a patcher that has gone away,
// and only then changes to the slider or the check box.
void notify(t_fileowner *x, t_symbol *, t_symbol *msg, t_object *sender, void *) {
  OwnerState *st = x->st;
  if (audiopreview_notify(x, msg, sender)) return;
  if (fileowner_patchergone(x, msg, sender)) return;
  if (msg != ps_modified || !sender) return;
  if (st->slider && sender == jbox_get_object(st->slider)) {
    long n = 0;
    t_atom *atoms = nullptr;
    if (object_getvalueof(sender, &n, &atoms) == KERR_NONE && n >= 2) {
      // The slider may report values outside its range.
      st->lo = std::clamp(static_cast<long>(atom_getlong(atoms)), 0L, 127L);
      st->hi = std::clamp(static_cast<long>(atom_getlong(atoms + 1)), 0L, 127L);
      // Saved outside the owner as well, because makeAudio reads its starting range from here.
      s_audio_categoryowner_lorange = st->lo;
      s_audio_categoryowner_hirange = st->hi;
    }
    // The value array was allocated for this call and is released here, even when it held too few
    // values to use.
    if (atoms) sysmem_freeptr(atoms);
    if (st->panel) object_method(st->panel, ps_initquery);
    return;
  }
  if (fileowner_checkbox_changed(x, sender) && st->panel) object_method(st->panel, ps_sendquery);
}

// Stops the preview, then removes the controls. Boxes are deleted only while the patcher is still
// known, but the pointers are cleared either way, so nothing keeps pointing at a box that went
// with its patcher.
void closeOwner(t_fileowner *x) {
  OwnerState *st = x->st;
  audiopreview_close(x);
  if (st->slider && st->patcher) jpatcher_deleteobj(st->patcher, st->slider);
  st->slider = nullptr;
  // Taken by reference so that the assignment clears the array's own element and not a copy.
  for (t_object *&label : st->sliderLabels) {
    if (label && st->patcher) jpatcher_deleteobj(st->patcher, label);
    label = nullptr;
  }
  fileowner_freecheckbox(x);
}

t_object *makeAudio(t_symbol *category, t_symbol *subkey) {
  t_fileowner *x = fileowner_alloc(s_audio_class, OwnerKind::Audio, category, subkey);
  if (!x) return nullptr;
  x->rowheight = 22;
  x->label = ps_Audio;
  x->description = gensym("audio files");
  x->omnistring = gensym("kind:audio factory:true");
  x->kind = ps_audiofile;
  x->multiselect = 1;
  OwnerState *st = x->st;
  // The owner keeps both the address of the shared preference and a copy of its present value;
  // query reads the copy.
  st->builtinFlag = &s_audiobrowser_factorycontent;
  st->builtin = s_audiobrowser_factorycontent;
  st->lo = s_audio_categoryowner_lorange;
  st->hi = s_audio_categoryowner_hirange;
  st->meta = hashtab_new(0);
  return &x->ob;
}

}  // namespace

void audio_categoryowner_initclass() {
  // A repeated call returns here, so the class and the creator are registered only once.
  if (s_audio_class) return;
  preferences_defineoption("audiobrowser_factorycontent", "Audio Browser Built-in Content", "interface",
                           &s_audiobrowser_factorycontent, nullptr, 0);
  t_class *c = fileowner_class("audio_categoryowner", false, false);
  class_addmethod(c, asMethod(finalize), "finalize", atomtype_cant, 0);
  class_addmethod(c, asMethod(basequery), "basequery", atomtype_cant, 0);
  class_addmethod(c, asMethod(baseresult), "baseresult", atomtype_cant, 0);
  class_addmethod(c, asMethod(query), "query", atomtype_cant, 0);
  class_addmethod(c, asMethod(filter), "filter", atomtype_cant, 0);
  class_addmethod(c, asMethod(makedetails), "makedetails", atomtype_cant, 0);
  class_addmethod(c, asMethod(filtertab), "filtertab", atomtype_cant, 0);
  class_addmethod(c, asMethod(oucDictionary), "ouc_dictionary", atomtype_cant, 0);
  class_addmethod(c, asMethod(createpreviewcomponent), "createpreviewcomponent", atomtype_cant, 0);
  class_addmethod(c, asMethod(resume), "resume", atomtype_cant, 0);
  class_addmethod(c, asMethod(pause), "pause", 0);
  class_addmethod(c, asMethod(notify), "notify", atomtype_cant, 0);
  class_addmethod(c, asMethod(closeOwner), "close", atomtype_cant, 0);
  class_addmethod(c, asMethod(filtertabLayout), "filtertab_layout", atomtype_cant, 0);
  class_addmethod(c, asMethod(optionLayout), "option_layout", atomtype_cant, 0);
  class_register(ps_nobox, c);
  // Set before the creator is registered, since makeAudio allocates its owner from this class.
  s_audio_class = c;
  categoryowner_register(ps_browser_audio, makeAudio);
  // The preview patcher creates a bbbang box by name, so that class has to exist before the first
  // preview is built.
  bbbang_initclass();
}

}  // namespace zel::categories
