// A patcher from its saved dictionary: the defaults of every member, then
// the saved attributes in a fixed order, the file identity, the style
// colours and the paste of styles, parameters, boxes and cords. Also the
// device attributes a device patcher keeps ("##zftattrs##") and the
// deferred unfreezing of a device out of a frozen collective.

#include <cmath>
#include <cstdio>
#include <cstring>

#include "patcher/jpatcher_load_internal.h"
#include "patcher/patcher_neighbours_internal.h"
#include "patcher/styles/style_internal.h"
#include "zel/host/symbols.h"
#include "zel/jpatcher_document.h"
#include "zel/atom.h"
#include "zel/attribute.h"
#include "zel/defaults.h"
#include "zel/devicedoc.h"
#include "zel/dictionary.h"
#include "zel/dictionary_access.h"
#include "zel/fileformat.h"
#include "zel/interface.h"
#include "zel/jpatcher.h"
#include "zel/obex.h"
#include "zel/object.h"
#include "zel/object_attr.h"
#include "zel/object_method.h"
#include "zel/path.h"
#include "zel/style.h"
#include "zel/sysmem.h"
#include "zel/zelcore_interface.h"

namespace zel::patcher {
namespace {

// Fills a patcher in stages: initDefaults gives the members their starting values, then
// jpatcher_fromdictionary lays the saved values over them and pastes the contents. The order
// matters, since later steps read what earlier ones set: the font size needs the font name, the
// snippet info needs the file identity, and the imprint needs the pasted boxes. The device
// attributes stand apart: their values live in one record in the object's obex, which the getter,
// the setter and the save function reach through deviceAttrsOf. This counter numbers the patchers'
// ids and only grows, so an id is not handed out twice in a run.
t_atom_long g_nextPatcherId = 1;
constexpr t_fourcc kSnippetType = 0x6D536E70;  // 'mSnp'
constexpr t_fourcc kJsonType = 0x4A534F4E;     // 'JSON'


void setColor(t_jrgba &c, double r, double g, double b, double a) { c = t_jrgba{r, g, b, a}; }

// A new id replaces the old one.
void newId(Patcher *x) {
  // The old id leaves the table before patcherid is overwritten; afterwards its key would be lost
  // and the entry would go on pointing at this patcher.
  if (x->patcherid && idTable()) hashtab_chuckkey(idTable(), x->patcherid);
  char id[32];
  std::snprintf(id, sizeof id, "pat-%ld", (long)g_nextPatcherId++);
  x->patcherid = gensym(id);
  if (idTable()) hashtab_storeflags(idTable(), x->patcherid, &x->ob, ownflag_reference);
}

// Applies a key as the attribute of that name (the class prototype's value
// when the dictionary lacks it); a patcher without the attribute ignores it.
void apply(Patcher *x, t_dictionary *d, const char *key, const char *attribute = nullptr) {
  // The key and the attribute may differ: "default_fontname" in the dictionary sets "fontname" on
  // the patcher. The check is made on the attribute's name, not on the key.
  t_symbol *attr = gensym(attribute ? attribute : key);
  if (!object_attr_get(&x->ob, attr)) return;
  dictionary_getattribute(d, gensym(key), attr, &x->ob);
}

t_atom_long dictLong(t_dictionary *d, const char *key, t_atom_long otherwise = 0) {
  t_atom_long v = otherwise;
  // The fallback is put back after a failed read, so the result does not depend on what that read
  // left in v. A null dictionary gives the fallback too.
  if (d && dictionary_getlong(d, gensym(key), &v) != KERR_NONE) v = otherwise;
  return v;
}

t_symbol *dictSym(t_dictionary *d, const char *key) {
  t_symbol *s = nullptr;
  return d && dictionary_getsym(d, gensym(key), &s) == KERR_NONE ? s : nullptr;
}

void addArguments(Patcher *x, t_dictionary *d) {
  long count = 0;
  t_atom *args = nullptr;
  if (!d || dictionary_getatoms(d, ps_arguments, &count, &args) != KERR_NONE) return;
  // The attribute is added to this one object when its class has none, and is marked invisible. It
  // has to exist before the value is set below.
  if (!object_attr_get(&x->ob, ps_arguments)) {
    t_object *attr = attribute_new("arguments", ps_atom, 0, nullptr, nullptr);
    if (!attr || object_addattr(&x->ob, attr) != KERR_NONE) return;
    object_attr_addattr_parse(&x->ob, "arguments", "invisible", ps_long, 0, "1");
  }
  object_attr_setvalueof(&x->ob, ps_arguments, count, args);
  // The object box replaces "#N" words of its text with these.
  if (count <= 0) return;
  // The atoms read above belong to the dictionary, while argv is freed by the patcher, so it needs
  // its own copy. The copy is allocated before the old array is freed: if memory runs out, argv
  // and argc still match each other. An empty list returns earlier and leaves both as they were.
  auto *copy = static_cast<t_atom *>(sysmem_newptr((long)sizeof(t_atom) * count));
  if (!copy) return;
  std::memcpy(copy, args, sizeof(t_atom) * count);
  sysmem_freeptr(x->argv);
  x->argv = copy;
  x->argc = count;
}

// Documents written before font sizes were stored as the program uses them.
void readLegacyFontsize(Patcher *x, t_dictionary *d) {
  double size = 0;
  if (!d || dictionary_getfloat(d, ps_default_fontsize, &size) != KERR_NONE) return;
  double result = size;
  // The font is measured under the patcher's font name, so the caller must have applied "fontname"
  // first. It is needed for its ratio alone and is destroyed at once.
  if (void *font = interface_jfont_create(x->fontname ? x->fontname->s_name : "", 0, 0, size)) {
    const double ratio = interface_jfont_get_heighttocharheightratio(font);
    interface_jfont_destroy(font);
    // A ratio that cannot divide keeps the size read.
    if (ratio != 0 && std::isfinite(ratio)) {
      // A size of 9 with a ratio of 1.2 comes to about 10: 9 * 1.3333 is 12, and 12 / 1.2 is 10.
      const double scaled = size * 1.333333333333 / ratio;
      if (std::isfinite(scaled)) result = scaled;
    }
  }
  // Through the attribute, so the style layer takes it as the patcher's own value.
  object_attr_setfloat(&x->ob, ps_fontsize, result);
}

void readWindowRect(Patcher *x, t_dictionary *d) {
  // Position and size are taken over separately, and each needs both of its numbers to be nonzero.
  // An openrect of {100, 80, 0, 0} moves the window and leaves the size in defrect alone; {0, 80,
  // 0, 0} changes nothing.
  if (x->openrect[0] != 0 && x->openrect[1] != 0) {
    x->defrect[0] = x->openrect[0];
    x->defrect[1] = x->openrect[1];
  }
  if (x->openrect[2] != 0 && x->openrect[3] != 0) {
    x->defrect[2] = x->openrect[2];
    x->defrect[3] = x->openrect[3];
  }
  t_object *undo = nullptr;
  // The undo dictionary stays part of d and is only passed on, and only to a controller that has a
  // method for it.
  if (d && dictionary_getdictionary(d, ps_undo, &undo) == KERR_NONE && undo && x->controller &&
      zgetfn(x->controller, ps_restoreundofromdictionary))
    object_method(x->controller, ps_restoreundofromdictionary, undo);
  // The first view, if there is one, gets the rectangle after both halves of defrect are settled.
  if (auto *view = static_cast<t_object *>(linklist_getindex(x->views, 0))) view_set_rect(view, x->defrect);
}

void readFileIdentity(Patcher *x, t_dictionary *d) {
  // Name and path each fall back on the obex separately, so one may come from the dictionary and
  // the other from the obex.
  t_symbol *name = dictSym(d, "filename");
  if (!name) {
    t_object *stored = nullptr;
    // These obex slots hold no objects: one is a symbol pointer and the other, below, a number
    // stored as a pointer. Neither may be treated as a t_object.
    if (object_obex_lookup(&x->ob, ps_filename, &stored) == KERR_NONE) name = reinterpret_cast<t_symbol *>(stored);
  }
  t_atom_long path = 0;
  if (!d || dictionary_getlong(d, ps_vol, &path) != KERR_NONE) {
    t_object *stored = nullptr;
    path = object_obex_lookup(&x->ob, ps_vol, &stored) == KERR_NONE ? (t_atom_long)(t_ptr_int)stored : 0;
  }
  // Without a usable name, or with path 0, the file name is left as it is and the path alone is
  // recorded.
  if (name && name != empty() && path)
    jpatcher_filename(&x->ob, name->s_name, (short)path);
  else
    x->path = (short)path;
}

void readSnippetInfo(Patcher *x, t_dictionary *d) {
  t_object *info = nullptr;
  if (d && dictionary_getdictionary(d, ps_snippetinfo, &info) == KERR_NONE && info) {
    if (x->snippetinfo) freeobject(reinterpret_cast<t_object *>(x->snippetinfo));
    // The saved info is cloned because the patcher frees its snippetinfo itself, while the
    // original still belongs to d.
    x->snippetinfo = dictionary_clone(reinterpret_cast<t_dictionary *>(info));
    return;
  }
  // Without saved info the file itself is asked, so readFileIdentity must have run before this. A
  // file of another type leaves snippetinfo untouched.
  if (!x->filename || x->filename == empty() || !x->path) return;
  t_fileinfo fi{};
  if (path_fileinfo(x->filename->s_name, x->path, &fi) != 0 || fi.type != kSnippetType) return;
  if (x->snippetinfo) freeobject(reinterpret_cast<t_object *>(x->snippetinfo));
  x->snippetinfo = dictionary_new();
  if (!x->snippetinfo || !x->name || x->name == empty()) return;
  char text[512];
  std::snprintf(text, sizeof text, "%s", x->name->s_name);
  const t_fourcc types[2] = {kJsonType, kSnippetType};
  // The name goes through a local buffer because the suffix is stripped in place, and a symbol's
  // own text is shared and must not change.
  fileformat_stripsuffix(text, types, 2);
  dictionary_appendsym(x->snippetinfo, ps_name, gensym(text));
}

// The application object's "Import Patches Using Default Values"; off
// without the application.
bool imprintSetsDefaults() {
  t_object *app = ps_zel->s_thing;
  return app && !object_isnogood(app) && object_attr_get(app, ps_imprint_setdefaults) &&
         object_attr_getlong(app, ps_imprint_setdefaults) != 0;
}

void imprintDefaults(Patcher *x) {
  long count = 0;
  t_atom *boxes = nullptr;
  // The tests run from left to right, so the box list is not even requested when the setting is
  // off or there is no controller.
  if (!imprintSetsDefaults() || !x->controller || jpatcher_getboxes(&x->ob, &count, &boxes) != 0 || count == 0)
    return;
  // The message carries no style choice: the controller's third argument,
  // keep style, is given as off rather than left unpassed.
  if (zgetfn(x->controller, ps_setdefaults))
    object_method(x->controller, ps_setdefaults, (void *)(t_ptr_int)count, boxes, (void *)0);
  // The array of boxes came from jpatcher_getboxes for this call and is released here, whether or
  // not the controller had the method.
  sysmem_freeptr(boxes);
}

// The device attributes' record.
struct DeviceAttrs {
  // The record is allocated as cleared raw memory and freed with sysmem_freeptr, so its members
  // must stay plain data: no constructor or destructor runs. The symbols are pointers it does not
  // own.
  t_atom_long latency;
  t_atom_long is_mpe;
  t_symbol *minimum_trelo_version;
  t_symbol *minimum_zel_version;
  t_atom_long platform_compatibility;
};

DeviceAttrs *deviceAttrsOf(t_object *object) {
  t_object *held = nullptr;
  if (!object || object_obex_lookup(object, ps_hashzftattrs, &held) != KERR_NONE) return nullptr;
  // The slot's type says t_object, but what it holds is the record above. Object functions must
  // not be called on it.
  return reinterpret_cast<DeviceAttrs *>(held);
}

enum class DeviceField { None, Long, Sym };

// The field the attribute's name selects, or None for any other name.
DeviceField deviceField(DeviceAttrs *r, t_symbol *name, t_atom_long **l, t_symbol ***s) {
  // Callers must pass both pointers set to null. Exactly one of them is filled for a known name,
  // and the return value is chosen by looking at *l, so a stale pointer there would turn a symbol
  // field into a long.
  if (name == ps_latency) *l = &r->latency;
  else if (name == ps_is_mpe) *l = &r->is_mpe;
  else if (name == ps_platform_compatibility) *l = &r->platform_compatibility;
  else if (name == ps_minimum_trelo_version) *s = &r->minimum_trelo_version;
  else if (name == ps_minimum_zel_version) *s = &r->minimum_zel_version;
  else return DeviceField::None;
  return *l ? DeviceField::Long : DeviceField::Sym;
}

}  // namespace

void initDefaults(Patcher *x) {
  static const double kViewValues[16] = {3, 8, 0, 8, 0, 0, 1, 0, 146 / 255.0, 146 / 255.0, 146 / 255.0, 1, 1, 1, 1, 0};
  static const double kViewValues2[12] = {0, 0.3, 1, 0.9, 0.4, 0.6, 1, 0.9, 0.4, 0.3, 3, 0.5};
  // The patcher's collective and creatorpatcher must be set before this runs, as they are read
  // below. Pointer members such as assoc and saver are set to null without being freed, so the
  // patcher should not own anything through them at this point.
  x->nextboxnumber = 1;
  x->freed = x->closing = 0;
  x->noedit = x->abstraction = x->editedabstraction = 0;
  x->fileversion = 1;
  setHoldingBox(x, nullptr);
  x->loadbangserial = 0;
  x->offset[0] = x->offset[1] = 0;
  // The stored default colours are what remains when the object defaults
  // give nothing.
  setColor(x->locked_bgcolor, 1, 1, 1, 1);
  setColor(x->editing_bgcolor, 1, 1, 1, 1);
  setColor(x->default_plcolor, .8, .8, .8, .9);
  setColor(x->default_sigplcolor, 0.854, 1., 0.514, 1.);
  setColor(x->default_matrixplcolor, 0.5, 0.9, .5, 1.);
  setColor(x->default_multichannelplcolor, 0.43, 0.85, 1., 1.);
  setColor(x->locked_iocolor, .45, .45, .45, 1.);
  setColor(x->unlocked_iocolor, .33, .33, .33, 1.);
  // jpatcher_getdefaultcolor leaves its target unchanged when it finds no default, which is why
  // the colours above must be assigned before this loop.
  for (auto [name, c] : {std::pair<const char *, t_jrgba *>{"locked_bgcolor", &x->locked_bgcolor},
                         {"editing_bgcolor", &x->editing_bgcolor},
                         {"locked_iocolor", &x->locked_iocolor},
                         {"unlocked_iocolor", &x->unlocked_iocolor},
                         {"default_plcolor", &x->default_plcolor},
                         {"default_sigplcolor", &x->default_sigplcolor},
                         {"default_matrixplcolor", &x->default_matrixplcolor}})
    jpatcher_getdefaultcolor(&x->ob, gensym(name), c);
  // A patcher inside a collective cannot be saved.
  x->cansave = x->collective ? 0 : 1;
  const double rect[4] = {0, 0, 640, 480};
  std::memcpy(x->defrect, rect, sizeof rect);
  std::memset(x->openrect, 0, sizeof x->openrect);
  x->bglocked = 0;
  x->devicewidth = x->deviceheight = 0;
  x->title = x->name = x->filename = x->sourcefilename = empty();
  x->path = 0;
  x->hiddencreation = 0;
  x->afterhidden = 0;
  x->gridsize[0] = x->gridsize[1] = 15;
  x->scale = x->fontscale = 1;
  x->inlettargetwidth = 7;
  x->inletscaleratio = 0.85;
  x->inletinset = 6;
  // The byte counts come from the tables, so the members must have room for at least 16 and 12
  // doubles.
  std::memcpy(x->viewvalues, kViewValues, sizeof kViewValues);
  std::memcpy(x->viewvalues2, kViewValues2, sizeof kViewValues2);
  x->assoc = nullptr;
  x->lastnewobject = x->lastline = nullptr;
  x->legacyfont = LegacyFont{empty(), -1, 0, {0, 0}};
  x->locked = 1;
  x->presentation = 0;
  x->enablehscroll = x->enablevscroll = 1;
  x->boxanimatetime = 200;
  x->openinpresentation = 0;
  x->toolbarvisible = 1;
  x->fontsize = interface_preferences_getdefaultfontsize();
  x->fontname = interface_preferences_getdefaultfontname();
  x->fontface = 0;
  x->globalpatchername = empty();
  // In runtime mode there is no editor, and the toolbar id, copied from the editor class on the
  // next line, is empty as well.
  x->editorclass = runtimeMode() ? empty() : ps_patchereditor;
  x->toolbarid = x->editorclass;
  // Every run of the defaults gives a new id, so an id read before a patcher is loaded no longer
  // finds it afterwards.
  newId(x);
  x->defaultfocusbox = empty();
  x->gridonopen = x->gridsnaponopen = x->importing = 0;
  x->visited = 0;
  x->save_frozen_text = 1;
  x->bulkupdate = 0;
  x->markmask = 0;
  x->zoomfactor = 1;
  x->showrootpatcherontab = 1;
  x->statusbarvisible = 2;
  x->description = x->digest = x->tags = empty();
  x->saver = nullptr;
  x->lefttoolbarpinned = x->toptoolbarpinned = x->righttoolbarpinned = x->bottomtoolbarpinned = 0;
  x->toolbars_unpinned_last_save = 0;
  x->subpatcher_template = empty();
  x->objectsnaponopen = 1;
  x->helpsidebarclosed = x->assistshowspatchername = 0;
  Patcher *creator = asPatcher(x->creatorpatcher);
  // Box ids take the prefix of the patcher that created this one; without such a patcher, or if it
  // has no prefix, the prefix is empty.
  x->boxidprefix = creator && creator->boxidprefix ? creator->boxidprefix : empty();
}

bool isDictionary(t_object *o) {
  // The class name is requested only from a pointer that has passed the null and validity checks.
  return o && !object_isnogood(o) && object_classname(o) == ps_dictionary;
}

}  // namespace zel::patcher

using namespace zel::patcher;

extern "C" {

t_zel_err jpatcher_zelfortrelo_attribute_getter(t_object *x, t_object *attr, long *ac, t_atom **av) {
  DeviceAttrs *r = deviceAttrsOf(x);
  if (!r || !ac || !av) return KERR_GENERIC;
  t_atom_long *l = nullptr;
  t_symbol **s = nullptr;
  const DeviceField f = deviceField(r, attrName(attr), &l, &s);
  // An unknown name is refused before any atoms are allocated, so the caller's count and pointer
  // stay as they were.
  if (f == DeviceField::None) return KERR_GENERIC;
  char made = 0;
  if (atom_alloc(ac, av, &made) != KERR_NONE) return KERR_OUTOFMEM;
  if (f == DeviceField::Long)
    atom_setlong(*av, *l);
  else
    atom_setsym(*av, *s ? *s : empty());
  return KERR_NONE;
}

t_zel_err jpatcher_zelfortrelo_attribute_setter(t_object *x, t_object *attr, long ac, t_atom *av) {
  DeviceAttrs *r = deviceAttrsOf(x);
  // Only the first atom is used; an empty list is an error and leaves the field as it was.
  if (!r || ac < 1 || !av) return KERR_GENERIC;
  t_atom_long *l = nullptr;
  t_symbol **s = nullptr;
  const DeviceField f = deviceField(r, attrName(attr), &l, &s);
  if (f == DeviceField::None) return KERR_GENERIC;
  if (f == DeviceField::Long)
    *l = atom_getlong(av);
  else
    *s = atom_getsym(av);
  return KERR_NONE;
}


void jpatcher_initdefaults(t_object *patcher) {
  if (Patcher *x = asPatcher(patcher)) initDefaults(x);
}

void jpatcher_getdefaultcolor(t_object *patcher, t_symbol *name, t_jrgba *out) {
  long count = 0;
  t_atom *atoms = nullptr;
  char made = 0;
  if (!out || defaults_attr_getvalueof(patcher, name, &count, &atoms, &made) != KERR_NONE || !atoms)
    return;
  if (count > 0) {
    // The current colour fills in for missing components: three atoms replace red, green and blue
    // and keep the alpha. Atoms after the fourth are ignored, and an empty list changes nothing.
    double v[4] = {out->red, out->green, out->blue, out->alpha};
    for (long i = 0; i < count && i < 4; ++i) v[i] = atom_getfloat(atoms + i);
    *out = t_jrgba{v[0], v[1], v[2], v[3]};
  }
  // The atoms are freed only if the call reports that it allocated them; otherwise they belong to
  // someone else.
  if (made) sysmem_freeptr(atoms);
}

long jpatcher_fromdictionary(t_object *patcher, t_dictionary *d) {
  Patcher *x = asPatcher(patcher);
  if (!x) return 0;
  initDefaults(x);
  // The box that holds the new patcher stays in the obex for the length of the load only. It is
  // stored as a reference, and the pointer is set to null when nothing was stored, so that the
  // removal near the end runs only for an entry made here.
  t_object *creatingbox = nullptr;
  if (d && dictionary_getobject(d, ps_hashbox, &creatingbox) == KERR_NONE && creatingbox)
    object_obex_storeflags(x, ps_hashbox, creatingbox, ownflag_reference);
  else
    creatingbox = nullptr;
  const bool device = fileutils_is_lowload_tzdv(patcher) != 0;
  if (device) x->toolbarid = ps_projectpatcher;
  addArguments(x, d);
  // A dictionary without a version gives 0, not the 1 set by initDefaults, and so takes the old
  // font size path below.
  x->fileversion = dictLong(d, "fileversion");
  t_symbol *space = dictSym(d, "classnamespace");
  // A missing or empty namespace means the ordinary one for boxes.
  x->classnamespace = space && space != empty() ? space : ps_box;
  for (const char *key : {"rect", "defrect", "openrect"}) apply(x, d, key);
  // Unlike most keys, the two background colours are applied only when present. Otherwise apply
  // would put the class prototype's value over the colour that initDefaults found.
  if (d && dictionary_hasentry(d, ps_bgcolor)) apply(x, d, "bgcolor", "locked_bgcolor");
  if (d && dictionary_hasentry(d, ps_editing_bgcolor)) apply(x, d, "editing_bgcolor");
  apply(x, d, "default_fontname", "fontname");
  apply(x, d, "default_fontface", "fontface");
  if (x->fileversion > 0)
    apply(x, d, "default_fontsize", "fontsize");
  else
    readLegacyFontsize(x, d);
  for (const char *key : {"subpatcher_template", "bglocked", "boxanimatetime", "openinpresentation",
                          "globalpatchername", "toolbarid", "tallnewobj"})
    apply(x, d, key);
  // Only a saved 2 switches the grid on at opening; 0, 1 and a missing key all give 0. The snap
  // setting below follows the same rule.
  x->gridonopen = dictLong(d, "gridonopen") == 2 ? 1 : 0;
  x->gridsnaponopen = dictLong(d, "gridsnaponopen") == 2 ? 1 : 0;
  for (const char *key : {"objectsnaponopen", "statusbarvisible", "toolbarvisible", "lefttoolbarpinned",
                          "toptoolbarpinned", "righttoolbarpinned", "bottomtoolbarpinned",
                          "toolbars_unpinned_last_save", "enablehscroll", "enablevscroll", "defaultfocusbox"})
    apply(x, d, key);
  // The flag is read here with the other settings, but acted on only after the paste, when there
  // are boxes to give defaults to.
  const t_atom_long imprint = dictLong(d, "imprint");
  for (const char *key : {"devicewidth", "showrootpatcherontab", "showontab", "workspacedisabled",
                          "helpsidebarclosed", "description", "digest", "tags", "saveundostack",
                          "assistshowspatchername", "isolateaudio", "enabletransparentbgwithtitlebar",
                          "integercoordinates", "style"})
    apply(x, d, key);
  interface_jpatcher_restoredependencies(patcher, reinterpret_cast<t_object *>(d));
  long n = 0;
  t_atom *grid = nullptr;
  // The grid must have exactly two numbers; anything else keeps the 15 by 15 from initDefaults.
  if (d && dictionary_getatoms(d, ps_gridsize, &n, &grid) == KERR_NONE && n == 2) {
    x->gridsize[0] = atom_getfloat(grid);
    x->gridsize[1] = atom_getfloat(grid + 1);
  }
  // The name has to be in place before readSnippetInfo, which may derive the snippet's name from
  // it.
  if (t_symbol *name = dictSym(d, "name")) x->name = name;
  apply(x, d, "title");
  apply(x, d, "noedit");
  // These three follow the attributes on purpose: the window step uses the openrect applied above,
  // and the snippet step uses the file name and path that the identity step sets.
  readWindowRect(x, d);
  readFileIdentity(x, d);
  readSnippetInfo(x, d);
  // The patcher is being made: no other thread sees it yet.
  zel::styles::stylecolorsFromDictionary(patcher, d, false);
  interface_jpatcher_toolbarmods_fromdictionary(patcher, reinterpret_cast<t_object *>(d));
  object_process_saved_attr_attributes(patcher, d);
  zelcore_object_dynamiccolor_postprocess(patcher, reinterpret_cast<t_object *>(d));
  if (d) {
    // The load owns the loadbang queue while its boxes are made.
    ++documentReads();
    jpatcher_pastefromdictionary(patcher, d);
    // This is a count, not a flag: a patcher loaded from within the paste raises it from 1 to 2
    // and back, so the outer load still counts as running.
    --documentReads();
  }
  if (imprint) imprintDefaults(x);
  if (device) {
    // The device's project travels in its patcher: read back, or a new one.
    t_object *stored = nullptr;
    if (d && dictionary_getdictionary(d, ps_project, &stored) == KERR_NONE && stored) {
      interface_project_newfrompatcherdictionary(patcher, stored);
    } else {
      // The name stays null if the obex has no device name, and the new project is then requested
      // without one.
      t_symbol *name = nullptr;
      object_obex_lookupsym(patcher, ps_hashdevicename, &name);
      interface_project_newfromdevicepatcher(name, patcher);
    }
  }
  if (creatingbox) {
    if (t_hashtab *store = object_obex_get(x)) hashtab_chuckkey(store, ps_hashbox);
  }
  // The saved version matters only while the document is read and its boxes are pasted; from here
  // on the patcher counts as version 1.
  x->fileversion = 1;
  return 0;
}

void jpatcher_defineattributes(t_object *, t_object *object, t_dictionary *d) {
  if (!object) return;
  struct Row {
    const char *name, *type, *label, *style;
  };
  const Row rows[] = {
      {"latency", "atom_long", "Defined Latency", nullptr},
      {"is_mpe", "atom_long", "Patch supports MPE", "onoff"},
      {"minimum_trelo_version", "symbol", "Minimum required Trelo version", "text_onesymbol"},
      {"minimum_zel_version", "symbol", "Minimum required Zel version", "text_onesymbol"},
      {"platform_compatibility", "atom_long", "Platform Compatibility", "enumindex"},
  };
  for (const Row &r : rows) {
    // An attribute the object already has is left alone, so its own accessors and settings stay.
    if (object_attr_get(object, gensym(r.name))) continue;
    t_object *attr = attribute_new(r.name, gensym(r.type), 0, zel::asMethod(jpatcher_zelfortrelo_attribute_getter),
                                   zel::asMethod(jpatcher_zelfortrelo_attribute_setter));
    if (!attr) continue;
    if (object_addattr(object, attr) != KERR_NONE) {
      // An attribute the object did not accept still belongs to this function, so it is freed here
      // and the next row is tried.
      freeobject(attr);
      continue;
    }
    object_attr_addattr_format(object, r.name, "label", ps_symbol, 0, "s", gensym(r.label));
    object_attr_addattr_format(object, r.name, "category", ps_symbol, 0, "s", gensym("Zel for Trelo"));
    object_attr_addattr_parse(object, r.name, "save", ps_long, 0, "1");
    if (r.style) object_attr_addattr_format(object, r.name, "style", ps_symbol, 0, "s", gensym(r.style));
  }
  // The stored number is an index into this list: 0 is All, 1 is Mac Only, 2 is Windows Only.
  // Reordering the names would change the meaning of saved documents.
  object_attr_addattr_parse(object, "platform_compatibility", "enumvals", ps_atom, 0,
                            "All \"Mac Only\" \"Windows Only\"");
  // The accessors attached above return an error until this record is in the obex, so the
  // attributes exist for a moment without values.
  auto *r = static_cast<DeviceAttrs *>(sysmem_newptrclear(sizeof(DeviceAttrs)));
  if (!r) return;
  // Clearing made the numbers 0 but the symbols null, so these get the empty symbol before the
  // dictionary may replace them.
  r->minimum_trelo_version = r->minimum_zel_version = empty();
  if (d) {
    dictionary_getlong(d, ps_latency, &r->latency);
    dictionary_getlong(d, ps_is_mpe, &r->is_mpe);
    dictionary_getsym(d, ps_minimum_trelo_version, &r->minimum_trelo_version);
    dictionary_getsym(d, ps_minimum_zel_version, &r->minimum_zel_version);
    dictionary_getlong(d, ps_platform_compatibility, &r->platform_compatibility);
  }
  // Once stored, the record is reached through the obex alone. If storing fails nothing else
  // points to it, so it is freed here.
  if (object_obex_storeflags(object, ps_hashzftattrs, reinterpret_cast<t_object *>(r), 4) != KERR_NONE)
    sysmem_freeptr(r);
}

void jpatcher_saveattributes(t_object *, t_object *object, t_dictionary *d) {
  DeviceAttrs *r = deviceAttrsOf(object);
  if (!r || !d) return;
  // All five values are written, zeros and empty symbols included, under the same keys that
  // jpatcher_defineattributes reads. A new field needs a line in both places, as well as one in
  // deviceField.
  dictionary_appendlong(d, ps_latency, r->latency);
  dictionary_appendlong(d, ps_is_mpe, r->is_mpe);
  dictionary_appendsym(d, ps_minimum_trelo_version, r->minimum_trelo_version);
  dictionary_appendsym(d, ps_minimum_zel_version, r->minimum_zel_version);
  dictionary_appendlong(d, ps_platform_compatibility, r->platform_compatibility);
}

void jpatcher_unfreeze(t_object *) {
  // Projects are not built yet: no top patcher has one, so nothing is
  // written back.
}

}  // extern "C"
