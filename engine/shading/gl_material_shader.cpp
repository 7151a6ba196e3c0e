// Least form of the material subsystem: "rvx_gl_material_shader", a holder
// of one parameter table (a dictionary of name -> values) that it owns, and
// "rvx_gl_material", which keeps what a material import hands it but
// generates no shader: its "transform" answers null, so an object drawing
// with it draws with the state's generated shader, lit from the attributes
// the import set. "rvx_gl_material_param" is not built.
#include <cstddef>

#include "engine/core/gl_symbols.h"
#include "engine/core/ob3d_internal.h"
#include "engine/shading/shading_neighbours_internal.h"
#include "zel/zellogger.h"

// Registers two classes whose objects own dictionaries. The rule that matters here is who frees
// each table: holderSetParams takes the caller's table as its own, while materialSetTextures
// stores a clone and leaves the caller's alone. In the other direction holderGetParams lends the
// live table, and materialGetDescription builds a new one for the caller to free.
// rvx_gl_material_init has to run before either constructor, because they allocate from the class
// pointers it stores.
struct t_rvx_gl_material_shader {
  t_object ob;
  t_dictionary *params;
};

namespace {

// Set once by rvx_gl_material_init. holderNew allocates from it, and a non-null value also tells a
// repeated init that there is nothing left to do.
void *g_class = nullptr;

void *holderNew(void) {
  auto *x = static_cast<t_rvx_gl_material_shader *>(rvx_object_alloc(g_class));
  if (!x) return nullptr;
  x->params = dictionary_new();
  // A holder never leaves here without a table, so the set and get methods use params without
  // testing it for null.
  if (!x->params) {
    object_free(x);
    return nullptr;
  }
  return x;
}

void holderFree(t_rvx_gl_material_shader *x) {
  // params is null when holderNew gives up on a half-built object, hence the test.
  if (x->params) object_free(x->params);
}

// "set_param" name values...: replaces that parameter's values.
t_zel_err holderSetParam(t_rvx_gl_material_shader *x, t_symbol *, long argc, t_atom *argv) {
  // A name alone is refused, since at least one value must follow it. For "glow 0.5 0.25" argc is
  // 3, the name is the first atom, and the two atoms from argv + 1 are stored.
  if (argc < 2 || !argv || atom_gettype(argv) != atomtype_sym) return kVekInvp;
  t_symbol *name = atom_getsym(argv);
  // The old entry goes first, so a name has one entry however many times it is set. If the append
  // then fails, the name is absent from the table rather than back at its old values.
  if (dictionary_hasentry(x->params, name)) dictionary_deleteentry(x->params, name);
  return dictionary_appendatoms(x->params, name, argc - 1, argv + 1);
}

// "set_params" table: the holder takes the table and frees its old one.
t_zel_err holderSetParams(t_rvx_gl_material_shader *x, t_dictionary *table) {
  // Null is an error, but handing back the table already held is a success that changes nothing.
  // Without that second case the code below would free the very table it had just stored.
  if (!table || table == x->params) return table ? kVekNone : kVekInvp;
  t_dictionary *old = x->params;
  x->params = table;
  if (old) object_free(old);
  return kVekNone;
}

// "get_params": the table, still the holder's.
void *holderGetParams(t_rvx_gl_material_shader *x) { return x->params; }

// What an import leaves behind. The symbols and longs are reached as attributes by their offset in
// this struct, while the two dictionaries are owned and change only through methods.
struct LeastMaterial {
  t_object ob;
  t_symbol *drawto;
  t_atom_long override_;
  t_atom_long enable;
  t_symbol *diffuse_model;
  t_symbol *specular_model;
  t_symbol *fog;
  t_symbol *heightmap_mode;
  t_symbol *texture_file;
  t_dictionary *params;
  t_dictionary *textures;
};

void *g_material_class = nullptr;

void *materialNew(t_symbol *context) {
  auto *x = static_cast<LeastMaterial *>(rvx_object_alloc(g_material_class));
  if (!x) return nullptr;
  // A material made without a context name holds the empty symbol, so drawto is not null after
  // construction. The other symbol fields get defaults for the same reason.
  x->drawto = context ? context : vs_empty;
  x->override_ = 0;
  x->enable = 1;
  x->diffuse_model = vs_lambert;
  x->specular_model = vs_blinn;
  x->fog = vs_none;
  x->heightmap_mode = vs_none;
  x->texture_file = vs_empty;
  x->params = dictionary_new();
  x->textures = dictionary_new();
  // Both tables are tested together after both were tried, so each pointer is either valid or null
  // by the time materialFree looks at it.
  if (!x->params || !x->textures) {
    object_free(x);
    return nullptr;
  }
  return x;
}

void materialFree(LeastMaterial *x) {
  if (x->params) object_free(x->params);
  if (x->textures) object_free(x->textures);
}

// "get_description" path: a new dictionary, the caller's.
void *materialGetDescription(LeastMaterial *x, t_symbol *) {
  t_dictionary *d = dictionary_new();
  if (!d) return nullptr;
  dictionary_appendsym(d, vs_diffuse_model, x->diffuse_model);
  dictionary_appendsym(d, vs_specular_model, x->specular_model);
  dictionary_appendsym(d, vs_fog, x->fog);
  dictionary_appendsym(d, vs_heightmap_mode, x->heightmap_mode);
  // The nested tables are clones, so freeing or editing the description leaves the material's own
  // tables alone. If a clone can't be made, its key is simply left out and the rest of the
  // description is still returned.
  if (t_dictionary *p = dictionary_clone(x->params)) dictionary_appenddictionary(d, vs_params, (t_object *)p);
  if (t_dictionary *t = dictionary_clone(x->textures)) dictionary_appenddictionary(d, vs_textures, (t_object *)t);
  return d;
}

// "param" name values...
t_zel_err materialParam(LeastMaterial *x, t_symbol *, long argc, t_atom *argv) {
  if (argc < 2 || !argv || atom_gettype(argv) != atomtype_sym) return kVekInvp;
  t_symbol *name = atom_getsym(argv);
  // Same replace rule as holderSetParam: delete, then append, with the name itself not counted
  // among the values.
  if (dictionary_hasentry(x->params, name)) dictionary_deleteentry(x->params, name);
  return dictionary_appendatoms(x->params, name, argc - 1, argv + 1);
}

// "set_textures" path table: a copy of the table; the path is the material
// file the texture names are relative to.
t_zel_err materialSetTextures(LeastMaterial *x, t_symbol *path, t_dictionary *table) {
  if (!table) return kVekInvp;
  // The clone is made before the old table is freed. When memory runs out the material therefore
  // keeps its previous textures and texture_file, and passing in the material's own table works
  // too.
  t_dictionary *copy = dictionary_clone(table);
  if (!copy) return kVekOmem;
  if (x->textures) object_free(x->textures);
  x->textures = copy;
  x->texture_file = path ? path : vs_empty;
  return kVekNone;
}

// Only the parameters are emptied. The models, fog, heightmap mode and textures stay as the last
// import or attribute change left them.
t_zel_err materialResetGenerator(LeastMaterial *x) {
  dictionary_clear(x->params);
  return kVekNone;
}

// Answers success without doing anything, as do the unbind below and the constant 1 from
// materialLoaded, so a caller that checks results carries on.
t_zel_err materialGenerate(LeastMaterial *) { return kVekNone; }
void *materialTransform(LeastMaterial *, long, t_object *) { return nullptr; }
long materialLoaded(LeastMaterial *) { return 1; }
t_zel_err materialUnbindTextures(LeastMaterial *) { return kVekNone; }

t_zel_err materialWriteThumbnail(LeastMaterial *x, t_symbol *path) {
  (void)x;
  zellogger_log(nullptr, 1, "rvx_gl_material: no thumbnail written for %s", path ? path->s_name : "");
  return kVekNone;
}

}  // namespace

extern "C" {

t_zel_err rvx_gl_material_init(void) {
  vek::symbolsInit();
  // A second call returns here, so the classes are registered once.
  if (g_class) return kVekNone;
  using vek::glMethod;
  void *c = rvx_class_new(vs_rvx_gl_material_shader, glMethod(holderNew), glMethod(holderFree),
                          sizeof(t_rvx_gl_material_shader), 0L);
  if (!c) return kVekEror;
  rvx_class_addmethod(c, glMethod(holderSetParam), "set_param", RVX_METHOD_GIMME, 0L);
  rvx_class_addmethod(c, glMethod(holderSetParams), "set_params", RVX_METHOD_CANT, 0L);
  rvx_class_addmethod(c, glMethod(holderGetParams), "get_params", RVX_METHOD_CANT, 0L);
  rvx_class_register(c);
  g_class = c;

  void *mc = rvx_class_new(vs_rvx_gl_material, glMethod(materialNew), glMethod(materialFree), sizeof(LeastMaterial),
                           (long)atomtype_defsym, 0L);
  if (!mc) return kVekEror;
  rvx_class_addmethod(mc, glMethod(materialGetDescription), "get_description", RVX_METHOD_CANT, 0L);
  rvx_class_addmethod(mc, glMethod(materialParam), "param", RVX_METHOD_GIMME, 0L);
  rvx_class_addmethod(mc, glMethod(materialSetTextures), "set_textures", RVX_METHOD_CANT, 0L);
  rvx_class_addmethod(mc, glMethod(materialResetGenerator), "reset_generator", RVX_METHOD_CANT, 0L);
  rvx_class_addmethod(mc, glMethod(materialGenerate), "generate", RVX_METHOD_CANT, 0L);
  rvx_class_addmethod(mc, glMethod(materialTransform), "transform", RVX_METHOD_CANT, 0L);
  rvx_class_addmethod(mc, glMethod(materialLoaded), "rxs_loaded", RVX_METHOD_CANT, 0L);
  rvx_class_addmethod(mc, glMethod(materialUnbindTextures), "unbind_textures", RVX_METHOD_CANT, 0L);
  rvx_class_addmethod(mc, glMethod(materialWriteThumbnail), "write_thumbnail", RVX_METHOD_CANT, 0L);
  // The import and export functions are installed directly as methods, without a wrapper from this
  // namespace.
  rvx_class_addmethod(mc, glMethod(rvx_ob3d_import_material), "import_material", RVX_METHOD_PUBLIC, 0L);
  rvx_class_addmethod(mc, glMethod(rvx_ob3d_export_material), "export_material", RVX_METHOD_PUBLIC, 0L);
  using M = LeastMaterial;
  rvx_class_addattr(mc, vek::offsetAttr("drawto", "symbol", RVX_ATTR_FLAGS, nullptr, offsetof(M, drawto)));
  rvx_class_addattr(mc, vek::offsetAttr("override", "long", RVX_ATTR_FLAGS, nullptr, offsetof(M, override_)));
  rvx_class_addattr(mc, vek::offsetAttr("enable", "long", RVX_ATTR_FLAGS, nullptr, offsetof(M, enable)));
  rvx_class_addattr(mc, vek::offsetAttr("diffuse_model", "symbol", RVX_ATTR_FLAGS, nullptr, offsetof(M, diffuse_model)));
  rvx_class_addattr(mc, vek::offsetAttr("specular_model", "symbol", RVX_ATTR_FLAGS, nullptr, offsetof(M, specular_model)));
  rvx_class_addattr(mc, vek::offsetAttr("fog", "symbol", RVX_ATTR_FLAGS, nullptr, offsetof(M, fog)));
  rvx_class_addattr(mc, vek::offsetAttr("heightmap_mode", "symbol", RVX_ATTR_FLAGS, nullptr, offsetof(M, heightmap_mode)));
  // The material file its textures came with.
  rvx_class_addattr(mc, vek::offsetAttr("texture_file", "symbol", RVX_ATTR_READONLY, nullptr, offsetof(M, texture_file)));
  rvx_class_register(mc);
  g_material_class = mc;
  return kVekNone;
}

}  // extern "C"
