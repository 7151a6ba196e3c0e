// Material description files: a 3D object's material with its colour,
// material colours, shininess and fog written to a JSON dictionary, and
// read back into a material object (the object itself when it is one,
// else an internal material the object then draws with).
#include <cstring>

#include "engine/core/gl_mesh_internal.h"
#include "engine/core/gl_symbols.h"
#include "engine/core/ob3d_internal.h"
#include "zel/dictionary_access.h"
#include "zel/filedialog.h"
#include "zel/locatefile.h"
#include "zel/path.h"

namespace {

// Moves a material between an object and a file by way of a dictionary. Export takes the
// description of the material in use, or an empty dictionary, adds the object's state attributes
// and writes it. Import reads the dictionary first, picks the target material, switches a 3D
// object over to it, and then feeds the target between a generator reset and a generate call. Both
// directions share the attribute list below and the same handling of the name argument, and
// setting the matfile attribute runs the same import.
constexpr t_fourcc kMaterialFileType = ((t_fourcc)'R' << 24) | ((t_fourcc)'m' << 16) | ((t_fourcc)'t' << 8) | 'l';

const char *const kStateAttrs[] = {"color",        "mat_emission", "mat_ambient", "mat_diffuse",
                                   "mat_specular", "shininess",    "fog_params"};

bool isMaterial(t_object *o) { return o && rvx_object_classname(o) == vs_rvx_gl_material; }

// Messages go to the object's box when it has one.
t_object *poster(t_object *x, t_rvx_ob3d *r) { return r && r->box ? r->box : x; }

// The name argument: 1 with a usable name, 0 without one, -1 for a name too
// long for a path buffer (it would be cut and name another file).
int nameArgument(long count, t_atom *atoms, char *name) {
  // No arguments, a first atom that is not a symbol, or an empty symbol all count as no name,
  // which sends both callers to a file dialog.
  if (count < 1 || !atoms || atom_gettype(atoms) != atomtype_sym) return 0;
  t_symbol *s = atom_getsym(atoms);
  if (!s || !s->s_name[0]) return 0;
  if (std::strlen(s->s_name) >= MAX_PATH_CHARS) return -1;
  std::strncpy(name, s->s_name, MAX_PATH_CHARS - 1);
  name[MAX_PATH_CHARS - 1] = 0;
  return 1;
}

t_symbol *fullPath(short path, const char *name) {
  char potential[MAX_PATH_CHARS] = {0};
  char conformed[MAX_PATH_CHARS] = {0};
  path_topotentialname(path, name, potential, 0);
  // If the path cannot be conformed, the unconformed one is used, so the caller gets a symbol
  // either way.
  if (path_nameconform(potential, conformed, PATH_STYLE_SLASH, PATH_TYPE_BOOT) < 0) return gensym(potential);
  return gensym(conformed);
}

// An entry's first value when it is a dictionary object.
t_dictionary *subDictionary(t_dictionary *d, const char *key) {
  long n = 0;
  t_atom *a = nullptr;
  if (dictionary_getatoms(d, gensym(key), &n, &a) != KERR_NONE || n < 1 || !a) return nullptr;
  // A plain value or an object of another class gives null, and import then treats the entry as
  // absent.
  if (atom_gettype(a) != atomtype_obj) return nullptr;
  auto *o = static_cast<t_object *>(atom_getobj(a));
  return o && object_classname(o) == vs_dictionary ? reinterpret_cast<t_dictionary *>(o) : nullptr;
}

struct Silence {
  // The member initialiser runs before the constructor body, so was holds the setting from before
  // the silence and the destructor puts that back, also when one silence is nested in another.
  long was = rvx_gl_unsupported_is_silent();
  Silence() { rvx_gl_unsupported_set_silent(1); }
  ~Silence() { rvx_gl_unsupported_set_silent(was); }
};

void sendParams(t_dictionary_entry *entry, t_object *material) {
  rvx_ob3d_set_internal_material_params(entry, material);
}

}  // namespace

extern "C" {

void rvx_ob3d_apply_material_state(t_object *x, t_dictionary *description) {
  if (!x || !description) return;
  for (const char *name : kStateAttrs) {
    long n = 0;
    t_atom *a = nullptr;
    // An attribute the object lacks or the description leaves out is skipped, so a partial file
    // changes just the values it holds.
    if (!object_attr_get(x, gensym(name))) continue;
    if (dictionary_getatoms(description, gensym(name), &n, &a) != KERR_NONE || n < 1 || !a) continue;
    rvx_attr_user_setvalueof(x, gensym(name), n, a);
  }
}

void rvx_ob3d_set_internal_material_params(t_dictionary_entry *entry, t_object *material) {
  if (!entry || !material) return;
  long n = 0;
  t_atom *values = nullptr;
  dictionary_entry_getvalues(entry, &n, &values);
  if (n < 1 || !values) return;
  // The message is the entry's key followed by its values, hence the extra atom: a key with the
  // values 0.5 and 2 is sent to vs_param as three atoms.
  t_atom *message = static_cast<t_atom *>(sysmem_newptr((n + 1) * (long)sizeof(t_atom)));
  if (!message) return;
  atom_setsym(message, dictionary_entry_getkey(entry));
  std::memcpy(message + 1, values, (size_t)n * sizeof(t_atom));
  object_method_typed(material, vs_param, n + 1, message, nullptr);
  sysmem_freeptr(message);
}

t_zel_err rvx_ob3d_export_material(t_object *x, t_symbol *, long count, t_atom *atoms) {
  char name[MAX_PATH_CHARS] = {0};
  short path = 0;
  const int given = nameArgument(count, atoms, name);
  t_rvx_ob3d *r = x ? rvx_ob3d_get_ob3d(x) : nullptr;
  if (given < 0) {
    rvx_gl_object_error(poster(x, r), "export_material: the file name is too long");
    return kVekInvp;
  }
  if (!given) {
    const t_fourcc types[1] = {kMaterialFileType};
    t_fourcc type = kMaterialFileType;
    std::strcpy(name, "untitled.rvxmtl");
    saveas_promptset("Save Materials...");
    saveas_autoextension(1);
    // Cancelling the dialog is not an error: nothing has been written yet and nothing is reported.
    if (saveasdialog_extended(name, &path, &type, types, 1)) return kVekNone;
  }
  t_symbol *full = fullPath(path, name);
  // A material object need not be a 3D object.
  if (!x || (!r && !isMaterial(x))) return kVekEror;
  // A material object exports itself, and a 3D object uses the registered material it names,
  // provided that object really is a material. With neither, the file holds just the file name and
  // the state attributes.
  t_object *material = nullptr;
  if (isMaterial(x)) {
    material = x;
  } else if (r && r->material && r->material->s_name[0]) {
    auto *named = static_cast<t_object *>(rvx_object_findregistered(r->material));
    if (isMaterial(named)) material = named;
  }
  t_dictionary *d = nullptr;
  if (material) {
    d = static_cast<t_dictionary *>(object_method(material, vs_get_description, full));
    object_method(material, vs_write_thumbnail, full);
  }
  if (!d) d = dictionary_new();
  if (!d) return kVekOmem;
  dictionary_appendsym(d, vs_filename, gensym(name));
  // These values are read from x and not from the material found above, so the file records what
  // the object itself is set to.
  for (const char *attr : kStateAttrs) {
    long n = 0;
    t_atom *a = nullptr;
    if (object_attr_getvalueof(x, gensym(attr), &n, &a) == KERR_NONE && n > 0 && a)
      dictionary_appendatoms(d, gensym(attr), n, a);
    // The getter is handed a null pointer and allocates the atoms itself, so they are released on
    // every turn of the loop, even when no value was added.
    if (a) sysmem_freeptr(a);
  }
  const t_zel_err err = rvx_gl_err_from_zel_err(dictionary_write(d, name, path));
  if (err != kVekNone) rvx_gl_object_error(poster(x, r), "unable to save Ruvex material file %s", name);
  object_free(d);
  return err;
}

t_zel_err rvx_ob3d_import_material(t_object *x, t_symbol *, long count, t_atom *atoms) {
  char name[MAX_PATH_CHARS] = {0};
  short path = 0;
  t_fourcc type = 0;
  t_rvx_ob3d *r = x ? rvx_ob3d_get_ob3d(x) : nullptr;
  const int given = nameArgument(count, atoms, name);
  if (given < 0) {
    rvx_gl_object_error(poster(x, r), "import_material: the file name is too long");
    return kVekInvp;
  }
  if (given) {
    // A named file that cannot be found is an error, whereas a cancelled dialog below is not.
    if (locatefile_extended(name, &path, &type, nullptr, 0)) return kVekEror;
  } else if (open_dialog(name, &path, &type, nullptr, 0)) {
    return kVekNone;
  }
  if (!x || (!r && !isMaterial(x))) return kVekEror;
  // The file is read before anything changes: a file that cannot be read
  // leaves the object drawing as it did.
  t_dictionary *d = nullptr;
  t_zel_err err = rvx_gl_err_from_zel_err(dictionary_read(name, path, &d));
  if (err != kVekNone || !d) {
    if (d) object_free(d);
    rvx_gl_object_error(poster(x, r), "unable to load Ruvex material file %s", name);
    return err != kVekNone ? err : kVekEror;
  }
  t_object *target = nullptr;
  if (isMaterial(x)) {
    target = x;
  } else {
    // The internal material is made once and reused by later imports. If it cannot be made, the
    // function returns before matfile or any drawing attribute is changed.
    if (!r->internal_material)
      r->internal_material = static_cast<t_object *>(rvx_object_new(vs_rvx_gl_material, r->drawto[0]));
    if (!r->internal_material) {
      object_free(d);
      return kVekEror;
    }
    target = r->internal_material;
  }
  if (r) r->matfile = gensym(name);
  if (target == x) {
    object_attr_setlong(x, vs_override, 1);
  } else {
    object_attr_setsym(x, vs_material, vs_empty);
    // Bit 4 makes shaderOf in the preamble return internal_material ahead of a named material or
    // shader, and makes texturePass leave out the object's own textures.
    r->shader_source |= 4;
    object_attr_setlong(x, vs_lighting_enable, 1);
    object_attr_setlong(x, vs_auto_material, 0);
    object_attr_setlong(x, vs_fog, 1);
  }
  t_dictionary *params = subDictionary(d, "params");
  t_dictionary *textures = subDictionary(d, "textures");
  {
    Silence quiet;
    // The reset comes before the models, parameters and textures go in, and vs_generate after
    // them, so that it works from the complete set. Keep new settings between the two calls.
    object_method(target, vs_reset_generator);
    for (const char *key : {"diffuse_model", "specular_model", "fog", "heightmap_mode"}) {
      t_symbol *value = nullptr;
      long n = 0;
      t_atom *a = nullptr;
      if (dictionary_getatoms(d, gensym(key), &n, &a) != KERR_NONE || n < 1 || !a) continue;
      value = atom_getsym(a);
      if (value && value->s_name[0]) object_attr_setsym(target, gensym(key), value);
    }
    // A 3D object takes the state values as well as its internal material, so its own colour,
    // shininess and fog attributes agree with the file.
    if (target != x) rvx_ob3d_apply_material_state(x, d);
    rvx_ob3d_apply_material_state(target, d);
    if (params) dictionary_funall(params, vek::glMethod(sendParams), target);
    if (textures) object_method(target, vs_set_textures, fullPath(path, name), textures);
    object_method(target, vs_generate);
    object_notify(target, vs_import_material, nullptr);
  }
  object_free(d);
  return kVekNone;
}

// Setting a name stores it and imports that file at once.
t_zel_err rvx_ob3d_setattr_matfile(t_object *x, t_object *, long count, t_atom *atoms) {
  t_rvx_ob3d *r = rvx_ob3d_get_ob3d(x);
  if (!r) return kVekEror;
  t_symbol *s = count > 0 && atoms && atom_gettype(atoms) == atomtype_sym ? atom_getsym(atoms) : nullptr;
  // The name is stored before the import and therefore stays even when the file cannot be found or
  // read. An argument that is not a symbol clears it and loads nothing.
  r->matfile = s ? s : vs_empty;
  if (!s || !s->s_name[0]) return kVekNone;
  return rvx_ob3d_import_material(x, vs_import_material, count, atoms);
}

}  // extern "C"
