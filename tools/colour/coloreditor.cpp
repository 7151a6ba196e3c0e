// The colour theme editor (see coloreditor.h). The editor holds nothing:
// each attribute's accessors find their colour by the attribute's name and
// read or write the theme table or the global style at once. Colour files
// are outside input: only entries naming an attribute of the editor with
// four numbers are applied. Names typed for a new file become a file of
// "customized-interfaces" and nothing else: a name that holds a path
// separator or "..", or that starts with ".", is refused.

#include "tools/colour/coloreditor.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <unordered_map>
#include <vector>

#include "zel/atom.h"
#include "zel/attribute.h"
#include "zel/class.h"
#include "zel/dictionary.h"
#include "zel/dictionary_access.h"
#include "zel/external.h"
#include "zel/fileformat.h"
#include "zel/hashtab.h"
#include "zel/host/method.h"
#include "zel/host/symbols.h"
#include "zel/jcolor.h"
#include "zel/jmenu.h"
#include "zel/object.h"
#include "zel/object_attr.h"
#include "zel/object_method.h"
#include "zel/object_register.h"
#include "zel/path.h"
#include "zel/post.h"
#include "zel/searchpath.h"
#include "zel/style.h"
#include "zel/symbol.h"
#include "zel/sysmem.h"
#include "zel/zelpatcher_interface.h"

namespace zel::colour {
namespace {

// Builds one inspectable object whose attributes stand for colours kept elsewhere, and moves those
// colours to and from files. Registration walks the theme table and the style defaults and gives
// the colours it takes a getter and a setter; an accessor is handed its attribute, asks it for its
// name and goes to the theme table or the global style with that name. Saving reads the attributes
// into a dictionary and loading writes a dictionary back through the same setters. The class must
// be registered before an instance can be made, and a listing must run before a menu id resolves.
constexpr const char *kSuffix = ".zelcolors";
constexpr const char *kSaveFolder = "customized-interfaces";
constexpr size_t kNameBytes = 512;  // a load name holds at most 511 bytes
constexpr long kDocuments = 0x1;     // the file kinds listed: documents, JSON among them

// Null until registration has finished; the constructor and coloreditor_getinstance both refuse to
// make an object while it is null.
t_class *g_class = nullptr;
// "_off" attribute -> the theme colour it is the off variant of.
std::unordered_map<t_symbol *, t_symbol *> g_offMap;
// 0 stands for "no such folder"; g_interfacesLooked tells that apart from "not looked up yet", so
// a missing folder is searched for only once.
short g_interfaces = 0;
bool g_interfacesLooked = false;
short g_saveFolder = 0;
// Menu item -> the colour file it names; made anew by each listing.
t_hashtab *g_files = nullptr;

t_symbol *bindingName() { return ps___coloreditor__; }

bool isNumber(const t_atom &a) { return atom_gettype(&a) == atomtype_long || atom_gettype(&a) == atomtype_float; }

// Four numbers: what every colour attribute takes and what a colour file
// must give.
bool fourNumbers(long argc, const t_atom *argv) {
  // More than four atoms pass and only the first four are checked; a caller that needs exactly
  // four, such as loadColorFile, tests the count itself.
  if (argc < 4 || !argv) return false;
  for (int i = 0; i < 4; ++i)
    if (!isNumber(argv[i])) return false;
  return true;
}

// Reads four atoms unconditionally as red, green, blue, alpha, so callers run fourNumbers first.
t_jrgba colourOf(const t_atom *argv) {
  return {atom_getfloat(argv), atom_getfloat(argv + 1), atom_getfloat(argv + 2), atom_getfloat(argv + 3)};
}

t_symbol *attrName(t_object *attr) {
  return attr ? static_cast<t_symbol *>(object_method(attr, ps_getname)) : nullptr;
}

// Shared tail of the theme getters: obtains room for four atoms through the caller's argc and
// argv, and sets the count to 4 only once the atoms are filled.
t_zel_err answerColour(long *argc, t_atom **argv, const t_jrgba &c) {
  if (!argc || !argv) return KERR_BADPTR;
  char allocated = 0;
  if (atom_alloc_array(4, argc, argv, &allocated) != KERR_NONE) return KERR_OUTOFMEM;
  atom_setfloat(*argv, c.red);
  atom_setfloat(*argv + 1, c.green);
  atom_setfloat(*argv + 2, c.blue);
  atom_setfloat(*argv + 3, c.alpha);
  *argc = 4;
  return KERR_NONE;
}

// ---- theme colours

t_zel_err themeGet(t_object *, t_object *attr, long *argc, t_atom **argv) {
  t_jrgba on{};
  if (jcolor_getcolor(attrName(attr), &on, nullptr) != KERR_NONE) return KERR_GENERIC;
  return answerColour(argc, argv, on);
}

// The table announces the change ("color_modified") to every view using it.
t_zel_err themeSet(t_object *, t_object *attr, long argc, t_atom *argv) {
  if (!fourNumbers(argc, argv)) return KERR_GENERIC;
  t_symbol *id = attrName(attr);
  // A name the theme table does not know is accepted without effect, so setting it is no error to
  // the caller.
  if (!jcolor_lookup(id)) return KERR_NONE;
  const t_jrgba on = colourOf(argv);
  jcolor_setcolor(id, &on, nullptr);
  return KERR_NONE;
}

// Symbols are unique per text, so the pointer alone is the key. An attribute "x_off" leads to the
// symbol "x"; a name that was never mapped gives null, which offGet reports as an error and offSet
// ignores.
t_symbol *offColourOf(t_object *attr) {
  auto found = g_offMap.find(attrName(attr));
  return found == g_offMap.end() ? nullptr : found->second;
}

t_zel_err offGet(t_object *, t_object *attr, long *argc, t_atom **argv) {
  t_symbol *id = offColourOf(attr);
  t_jrgba on{}, off{};
  if (!id || jcolor_getcolor(id, &on, &off) != KERR_NONE) return KERR_GENERIC;
  return answerColour(argc, argv, off);
}

// The off colour changes without an announcement: the colour record is
// made again under its id with everything else kept, which tells no one.
t_zel_err offSet(t_object *, t_object *attr, long argc, t_atom *argv) {
  if (!fourNumbers(argc, argv)) return KERR_GENERIC;
  t_symbol *id = offColourOf(attr);
  t_object *colour = id ? jcolor_lookup(id) : nullptr;
  t_jrgba on{}, off{};
  // Flag bit 1 marks a colour without an off variant; addThemeColours makes no "_off" attribute
  // for those. Testing it again covers a colour whose flags changed after registration.
  if (!colour || jcolor_getcolor(id, &on, &off) != KERR_NONE || (jcolor_getflags(colour) & 1)) return KERR_NONE;
  // Both colours were read above because the record is remade whole: only off is replaced, and on
  // goes back as it was.
  off = colourOf(argv);
  jcolor_new(id, &on, &off, jcolor_getflags(colour), jcolor_getlabel(colour), jcolor_getcategory(colour),
             jcolor_getvisibility(colour));
  return KERR_NONE;
}

// ---- the global style's default colours

t_zel_err styleGet(t_object *, t_object *attr, long *argc, t_atom **argv) {
  t_object *global = style_getglobal();
  if (!global || !argc || !argv) return KERR_GENERIC;
  long n = 0;
  t_atom *held = nullptr;
  // An empty value counts as a failure too. The getter may have handed over a buffer even then, so
  // held is released on this path as well.
  if (object_attr_getvalueof(global, attrName(attr), &n, &held) != KERR_NONE || n < 1 || !held) {
    sysmem_freeptr(held);
    return KERR_GENERIC;
  }
  char allocated = 0;
  t_zel_err err = atom_alloc_array(n, argc, argv, &allocated);
  if (err == KERR_NONE) {
    // The atoms are copied as they are, whatever their number or type, so a style value that is
    // not four numbers reaches the caller unchanged.
    std::memcpy(*argv, held, sizeof(t_atom) * (size_t)n);
    *argc = n;
  }
  sysmem_freeptr(held);
  return err;
}

t_zel_err styleSet(t_object *, t_object *attr, long argc, t_atom *argv) {
  if (!fourNumbers(argc, argv)) return KERR_GENERIC;
  t_object *global = style_getglobal();
  if (!global) return KERR_GENERIC;
  return style_setvalueof(global, attrName(attr), ps_default, 4, argv);
}

// ---- registration

std::string defaultText(const t_jrgba &c) {
  // Four decimals per channel, separated by spaces, in the form the "default" attribute is parsed
  // from: opaque black becomes "0.0000 0.0000 0.0000 1.0000".
  char text[128];
  std::snprintf(text, sizeof text, "%.4f %.4f %.4f %.4f", c.red, c.green, c.blue, c.alpha);
  return text;
}

// The attribute of one colour with its look in the inspector.
void addColour(t_class *c, t_symbol *name, method get, method set, const std::string &label, t_symbol *category,
               const t_jrgba &initial) {
  // The attribute has to be on the class before anything else, since the calls below find it by
  // its name. If it cannot be added, the colour is left out and registration goes on with the
  // next.
  t_object *attr = attribute_new(name->s_name, ps_atom, 0, get, set);
  if (!attr || class_addattr(c, attr) != KERR_NONE) return;
  class_attr_addattr_parse(c, name->s_name, "style", ps_symbol, 0, "rgba");
  t_atom a;
  atom_setsym(&a, gensym(label.c_str()));
  class_attr_addattr_atoms(c, name->s_name, "label", ps_symbol, 0, 1, &a);
  if (category && category->s_name[0]) {
    atom_setsym(&a, category);
    class_attr_addattr_atoms(c, name->s_name, "category", ps_symbol, 0, 1, &a);
  }
  class_attr_addattr_parse(c, name->s_name, "default", ps_atom, 0, defaultText(initial).c_str());
}

// "%s (off)" as translated, with the label put in its one "%s" (a
// translation without one keeps the English form).
std::string offLabel(const char *label) {
  std::string form = str_tr("%s (off)");
  const size_t at = form.find("%s");
  // The form must have "%s" as its first and only percent sign. "%s aus" with the label "Grid"
  // gives "Grid aus", while "100% %s" falls back to the English form. The label is put in by
  // replacement, not by printf, so a percent sign inside it stays plain text.
  if (at == std::string::npos || form.find('%', at + 2) != std::string::npos || form.find('%') != at)
    form = "%s (off)";
  return form.replace(form.find("%s"), 2, label);
}

void addThemeColours(t_class *c) {
  long count = 0;
  t_symbol **ids = nullptr;
  jcolor_getnames(&count, &ids);
  for (long i = 0; i < count; ++i) {
    t_symbol *id = ids[i];
    t_object *colour = jcolor_lookup(id);
    t_jrgba on{}, off{};
    if (!colour || jcolor_getcolor(id, &on, &off) != KERR_NONE) continue;
    t_symbol *label = jcolor_getlabel(colour);
    // A colour without a label is shown under its id, so no attribute ends up with an empty name
    // in the inspector.
    const std::string shown = str_tr(label && label->s_name[0] ? label->s_name : id->s_name);
    t_symbol *category = jcolor_getcategory(colour);
    t_symbol *translated = category && category->s_name[0] ? gensym(str_tr(category->s_name)) : nullptr;
    addColour(c, id, asMethod(themeGet), asMethod(themeSet), shown, translated, on);
    if (jcolor_getflags(colour) & 1) continue;
    // The off attribute needs a name of its own that still leads back to the colour: "x" gives
    // "x_off", and g_offMap records the pair so that no accessor has to cut the suffix off again.
    t_symbol *offName = gensym((std::string(id->s_name) + "_off").c_str());
    addColour(c, offName, asMethod(offGet), asMethod(offSet), offLabel(shown.c_str()), translated, off);
    g_offMap[offName] = id;
  }
  // Only the array is released; the symbols in it live on and serve as attribute names and map
  // entries.
  if (ids) sysmem_freeptr(ids);
}

void addStyleColours(t_class *c) {
  t_dictionary *d = dictionary_new();
  if (!d) return;
  style_defaultcolors_appendtodictionary(d);
  long count = 0;
  t_symbol **keys = nullptr;
  dictionary_getkeys_ordered(d, &count, &keys);
  t_symbol *category = gensym(str_tr("Style"));
  for (long i = 0; i < count; ++i) {
    // Keys containing "bgfillcolor_" get no attribute, so they are neither shown, saved nor loaded
    // here.
    if (std::strstr(keys[i]->s_name, "bgfillcolor_")) continue;
    long n = 0;
    t_atom *v = nullptr;
    // Opaque black stands in as the default when the dictionary's value is not four numbers; the
    // attribute is still made.
    t_jrgba initial{0, 0, 0, 1};
    if (dictionary_getatoms(d, keys[i], &n, &v) == KERR_NONE && fourNumbers(n, v)) initial = colourOf(v);
    addColour(c, keys[i], asMethod(styleGet), asMethod(styleSet), str_tr(keys[i]->s_name), category, initial);
  }
  // The keys are given back through the dictionary they came from, so this has to come before d is
  // freed.
  if (keys) dictionary_freekeys(d, count, keys);
  object_free(d);
}

// ---- folders

short interfacesFolder() {
  if (!g_interfacesLooked) {
    g_interfacesLooked = true;
    if (path_sysnameinpath("interfaces", &g_interfaces) != 0) g_interfaces = 0;
  }
  return g_interfaces;
}

// Made on demand; looked up again until it exists.
short saveFolder() {
  if (g_saveFolder) return g_saveFolder;
  short settings = 0, sub = 0;
  // A failure returns 0 without being remembered, so the next save, load or listing tries again;
  // only a folder that was obtained is kept.
  if (preferences_path(nullptr, 1, &settings) != 0 || !settings) return 0;
  if (preferences_subpath(kSaveFolder, settings, 1, &sub) != 0 || !sub) return 0;
  g_saveFolder = sub;
  return sub;
}

bool endsWithSuffix(const std::string &name) {
  const size_t n = std::strlen(kSuffix);
  // The size test comes first because the subtraction is unsigned and would wrap for a name
  // shorter than the suffix.
  return name.size() >= n && name.compare(name.size() - n, n, kSuffix) == 0;
}

// Why a typed name cannot name a colour file of the save folder, or null.
const char *refusal(const char *typed) {
  if (!typed[0]) return "the name is empty";
  if (typed[0] == '.') return "a colour file name may not start with \".\"";
  if (std::strchr(typed, '/') || std::strstr(typed, "..")) return "a colour file name may not hold \"/\" or \"..\"";
  // The suffix takes 10 bytes, so 501 typed bytes are the most: 501 + 10 = 511 still leaves room
  // for the terminator in a kNameBytes buffer when the file is loaded.
  if (std::strlen(typed) + std::strlen(kSuffix) >= kNameBytes) return "the name is too long";
  return nullptr;
}

// ---- methods

void *coloreditorNew() {
  if (!g_class) return nullptr;
  auto *x = static_cast<t_object *>(object_alloc(g_class));
  if (!x) return nullptr;
  object_register_unique(ps_nobox, bindingName(), x);
  // The binding symbol is how coloreditor_getinstance finds this object again; without it each
  // call would make another editor.
  bindingName()->s_thing = x;
  return x;
}

void coloreditorFree(t_object *x) {
  // Clears the binding only when it points at this object, so freeing one editor cannot unbind
  // another.
  if (bindingName()->s_thing == x) bindingName()->s_thing = nullptr;
}

t_symbol *inspectorTitle(t_object *) { return gensym(str_tr("Interface Colors")); }
void inspectorCustomize(t_object *, t_object *inspector) {
  if (inspector) object_attr_setlong(inspector, ps_name_width, 260);
}
t_symbol *inspectorToolbarId(t_object *) { return ps_coloreditorwindow; }

t_zel_err saveColors(t_object *x, t_symbol *, long, t_atom *, t_atom *) {
  const short folder = saveFolder();
  if (!folder) return KERR_NONE;
  char full[MAX_PATH_CHARS] = "";
  path_toabsoluteplatformpath(folder, "", full, 0);
  cpost("path is %s\n", full);
  char *typed = nullptr;
  // Any answer but 1 ends the save quietly, as does a missing text; the buffer is released in
  // either case.
  if (zelpatcher_jdialog_showtext("Color Filename", "untitled", 0, &typed) != 1 || !typed) {
    sysmem_freeptr(typed);
    return KERR_NONE;
  }
  const std::string name = typed;
  sysmem_freeptr(typed);
  if (const char *why = refusal(name.c_str())) {
    object_error(x, "savecolors: %s: %s", name.c_str(), why);
    return KERR_NONE;
  }
  const std::string file = name + kSuffix;
  t_dictionary *d = dictionary_new();
  if (!d) return KERR_OUTOFMEM;
  long count = 0;
  t_symbol **names = nullptr;
  object_attr_getnames(x, &count, &names);
  for (long i = 0; i < count; ++i) {
    long n = 0;
    t_atom *v = nullptr;
    // Values come from the attributes' own getters, so theme, off and style colours are all saved
    // under their attribute names. An attribute that gives no value is left out of the file.
    if (object_attr_getvalueof(x, names[i], &n, &v) == KERR_NONE && n >= 1 && v)
      dictionary_appendatoms(d, names[i], n, v);
    sysmem_freeptr(v);
  }
  if (names) sysmem_freeptr(names);
  const t_zel_err err = dictionary_write(d, file.c_str(), folder);
  object_free(d);
  if (err != KERR_NONE) {
    object_error(x, "savecolors: %s: could not be written", file.c_str());
    return err;
  }
  // Reached only after a successful write, when there is a new file for the load command's menu to
  // show.
  jmenu_command_invalidate(ps_loadcolorfile, nullptr, nullptr);
  return KERR_NONE;
}

// The file a menu item names, when the arguments are a menu choice of the
// last listing (its text and id).
bool fileOfItem(long argc, t_atom *argv, t_symbol *text, char *name) {
  if (argc < 2 || !g_files || atom_gettype(argv + 1) != atomtype_long) return false;
  long type = 0;
  short path = 0;
  char found[kNameBytes] = "";
  // Looks the id up in the table filled by the last coloreditor_listcolorfiles.
  if (jmenu_enumerate_getfile(g_files, (long)atom_getlong(argv + 1), &type, found, &path, nullptr) != 0)
    return false;
  std::string stem = found;
  if (endsWithSuffix(stem)) stem.resize(stem.size() - std::strlen(kSuffix));
  // The text must agree with the file behind the id, with or without suffix, so an id from an
  // older listing cannot pick another file. Text "dark" with an id for "dark.zelcolors" matches;
  // with an id for "light.zelcolors" it does not, and the caller goes by the text alone.
  if (stem != text->s_name && std::string(found) != text->s_name) return false;
  std::snprintf(name, kNameBytes, "%s", found);
  return true;
}

t_zel_err loadColorFile(t_object *x, t_symbol *, long argc, t_atom *argv, t_atom *) {
  if (argc < 1 || !argv || atom_gettype(argv) != atomtype_sym) return KERR_GENERIC;
  t_symbol *given = atom_getsym(argv);
  if (std::strlen(given->s_name) >= kNameBytes) {
    object_error(x, "loadcolorfile: a file name of %zu bytes is too long", std::strlen(given->s_name));
    return KERR_GENERIC;
  }
  char name[kNameBytes] = "";
  if (!fileOfItem(argc, argv, given, name)) {
    // Menu items show names without the suffix.
    std::string file = given->s_name;
    if (!endsWithSuffix(file)) file += kSuffix;
    // A name that passed the first length test can still grow too long here: 502 bytes plus the 10
    // of the suffix make 512, and snprintf would cut the end off.
    if (file.size() >= kNameBytes) {
      object_error(x, "loadcolorfile: %s: the name is too long", given->s_name);
      return KERR_GENERIC;
    }
    std::snprintf(name, sizeof name, "%s", file.c_str());
  }
  t_dictionary *d = nullptr;
  // The support folder is asked first, so a file there hides one of the same name in the save
  // folder.
  if (short in = interfacesFolder()) dictionary_read(name, in, &d);
  if (!d)
    if (short saved = saveFolder()) dictionary_read(name, saved, &d);
  if (!d) return KERR_GENERIC;
  long count = 0;
  t_symbol **keys = nullptr;
  dictionary_getkeys_ordered(d, &count, &keys);
  for (long i = 0; i < count; ++i) {
    // Colours the file does not mention keep their present value, as nothing is reset before this
    // loop.
    if (!object_attr_get(x, keys[i])) continue;
    long n = 0;
    t_atom *v = nullptr;
    if (dictionary_getatoms(d, keys[i], &n, &v) != KERR_NONE || n != 4 || !fourNumbers(n, v)) continue;
    // Goes through the attribute's setter, so each colour takes effect at once and in key order.
    object_attr_setvalueof(x, keys[i], n, v);
  }
  if (keys) dictionary_freekeys(d, count, keys);
  object_free(d);
  return KERR_NONE;
}

// Answers 0 for a name that contains the suffix anywhere and 1 for all others.
long colourFilesOnly(long, const char *name, short) { return std::strstr(name, kSuffix) ? 0 : 1; }

}  // namespace
}  // namespace zel::colour

using namespace zel::colour;

extern "C" {

void coloreditor_initclass(void) {
  if (g_class || class_findbyname(ps_nobox, ps_coloreditor)) return;
  // Colour files are JSON: listed with the documents, shown without suffix.
  fileformat_add(gensym(kSuffix), ps_JSON, 0, gensym("Zel interface colours"), nullptr);
  // Only the count matters here; addThemeColours fetches the names again for its own use.
  long count = 0;
  t_symbol **ids = nullptr;
  jcolor_getnames(&count, &ids);
  if (ids) sysmem_freeptr(ids);
  if (count == 0) return;
  t_class *c = class_new("coloreditor", zel::asMethod(coloreditorNew), zel::asMethod(coloreditorFree),
                         sizeof(t_object), nullptr, 0);
  if (!c) return;
  class_addmethod(c, zel::asMethod(inspectorTitle), "inspector_title", atomtype_cant, 0);
  class_addmethod(c, zel::asMethod(inspectorCustomize), "inspector_customize", atomtype_cant, 0);
  class_addmethod(c, zel::asMethod(inspectorToolbarId), "inspector_toolbarid", atomtype_cant, 0);
  class_addmethod(c, zel::asMethod(saveColors), "savecolors", atomtype_gimmeback, 0);
  class_addmethod(c, zel::asMethod(loadColorFile), "loadcolorfile", atomtype_gimmeback, 0);
  // The map has to be empty before addThemeColours fills it, and that call has to precede the
  // registration so that the class is complete when it becomes known.
  g_offMap.clear();
  addThemeColours(c);
  addStyleColours(c);
  class_register(ps_nobox, c);
  g_class = c;
}

t_object *coloreditor_getinstance(void) {
  if (t_object *x = ps___coloreditor__->s_thing) return x;
  if (!g_class) return nullptr;
  // Creation runs coloreditorNew, which sets the binding, so the next call takes the first branch
  // above.
  return static_cast<t_object *>(object_new(ps_nobox, ps_coloreditor));
}

void coloreditor_listcolorfiles(t_object *, _jmenu *menu, _jcommand *command) {
  const short in = interfacesFolder();
  const short saved = saveFolder();
  // Replacing the table makes the ids of the previous listing unresolvable. It happens before the
  // test for null arguments, so even a call without a menu leaves an empty table behind.
  if (g_files) object_free(g_files);
  g_files = hashtab_new(0);
  jmenu_clearenums(menu, command);
  if (!menu || !command) return;
  if (in) jmenu_enumerate_path(menu, command, in, 0x2, colourFilesOnly, kDocuments, g_files, nullptr);
  if (saved) jmenu_enumerate_path(menu, command, saved, 0x2 | 0x8, colourFilesOnly, kDocuments, g_files, nullptr);
}

}  // extern "C"
