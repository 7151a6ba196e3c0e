// The support record: 82 capability slots of the current GL implementation,
// filled from its extension string and GL queries, read by field name. A
// fill is computed in a copy and committed whole, so a refused one changes
// nothing.
#define GL_GLEXT_PROTOTYPES 1
#include <GL/gl.h>
#include <GL/glext.h>

#include <cstdio>
#include <cstring>
#include <mutex>
#include <unordered_map>

#include "engine/core/gl_internal.h"

namespace {

// The named fields, by byte offset; their names are also the long
// attributes of "rvx_gl_info", in this order.
struct Field {
  const char *name;
  // Byte offset into the record. Slots are 8 bytes wide, so offset / 8 is the slot index:
  // depth_bits at 104 is slot 13.
  int offset;
};
// The offsets leave gaps, at 360 and from 568 to 608, which belong to the unnamed slots below.
// Position in this table is therefore not the slot number, and the order matters to callers that
// go by index.
const Field kFields[] = {
    {"color_buffer_float", 8},      {"color_float_pixels", 16},        {"color_red_bits", 24},
    {"color_green_bits", 32},       {"color_blue_bits", 40},           {"color_alpha_bits", 48},
    {"color_index_bits", 56},       {"accum_red_bits", 64},            {"accum_green_bits", 72},
    {"accum_blue_bits", 80},        {"accum_alpha_bits", 88},          {"stencil_bits", 96},
    {"depth_bits", 104},            {"aux_buffers", 112},              {"multitexture", 120},
    {"multisample", 128},           {"multisample_buffers", 136},      {"multisample_samples", 144},
    {"light_count", 152},           {"texture_units", 160},            {"texture_image_units", 168},
    {"texture_max_size", 176},      {"texture_3d", 184},               {"texture_cubemap", 192},
    {"texture_depth", 200},         {"texture_shadow", 208},           {"texture_float", 216},
    {"texture_env", 224},           {"texture_env_add", 232},          {"texture_env_combine", 240},
    {"texture_env_crossbar", 248},  {"texture_env_dot3", 256},         {"texture_env_target", 264},
    {"texture_border_clamp", 272},  {"texture_mirrored_repeat", 280},  {"texture_anisotropic", 288},
    {"texture_max_anisotropy", 296}, {"texture_rect", 304},            {"texture_rect_target", 312},
    {"texture_rect_uniform", 320},  {"texture_compression", 328},      {"texture_compression_s3tc", 336},
    {"texture_compression_vtc", 344}, {"texture_range", 352},          {"client_storage", 368},
    {"pixel_float16", 376},         {"pixel_float32", 384},            {"pixel_float_target", 392},
    {"pbo", 400},                   {"fbo", 408},                      {"vbo", 416},
    {"pbuffer", 424},               {"pbuffer_float", 432},            {"pbuffer_float_target", 440},
    {"pbuffer_rtt", 448},           {"pbuffer_rtt_rect", 456},         {"pbuffer_rtt_rect_target", 464},
    {"pbuffer_rtt_depth", 472},     {"shader_objects_glsl_arb", 480},  {"vertex_shader_glsl_arb", 488},
    {"fragment_shader_glsl_arb", 496}, {"shading_language_support_glsl_arb", 504},
    {"vertex_program_arb", 512},    {"fragment_program_arb", 520},     {"vertex_program_nv", 528},
    {"vertex_program_nv_version", 536}, {"fragment_program_nv", 544},  {"fragment_program_nv_version", 552},
    {"fragment_program_shadow", 560}, {"version_major", 616},          {"version_minor", 624},
    {"version_release", 632},
};
// Together with the ten unnamed slots (0, 45, 71 to 76, 80 and 81) these make up the 82 of the
// record. Adding a name means changing this count too.
static_assert(sizeof kFields / sizeof kFields[0] == 72, "72 named fields");

// Unnamed slots.
constexpr int kInitialised = 0;
constexpr int kImageLoadStore = 360 / 8;
// First of five neighbouring slots, 71 to 75, which programs() fills in a loop. Slot 76 after them
// is kClearTexture.
constexpr int kGeometryShader = 568 / 8;
constexpr int kClearTexture = 608 / 8;
constexpr int kGlslMajor = 640 / 8;
constexpr int kGlslMinor = 648 / 8;

std::once_flag g_table_once;
// Keyed by symbol pointer, so a lookup relies on gensym giving the same pointer for the same text.
// It is written once under g_table_once and only read afterwards.
std::unordered_map<t_symbol *, int> g_slot_of_name;

// May be called from several threads and any number of times; a caller that arrives during the
// first fill waits for it to finish.
void buildTable() {
  std::call_once(g_table_once, [] {
    for (const Field &f : kFields) g_slot_of_name[gensym(f.name)] = f.offset / 8;
  });
}

// Compares text rather than symbols, so the filler works whether or not the symbol map has been
// built. Answers -1 for a name not in the table.
int slotOf(const char *name) {
  for (const Field &f : kFields)
    if (!std::strcmp(f.name, name)) return f.offset / 8;
  return -1;
}

bool isSeparator(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

// The letters of name occur in the word [begin, end) in the same order.
bool lettersInOrder(const char *begin, const char *end, const char *name) {
  // Letters of the word that do not fit are skipped, so a name may leave out the vendor part:
  // "GL_multitexture" is found in "GL_ARB_multitexture". A longer word also matches its own
  // beginning, which textureEnv() and nvProgram() depend on.
  for (const char *w = begin; w < end && *name; ++w)
    if (*w == *name) ++name;
  return *name == 0;
}

// Fills the record from the extensions and the current context.
class Filler {
 public:
  Filler(t_rvx_gl_support &record, const char *extensions) : r_(record), ext_(extensions) {}

  // The order matters, as later steps read slots set by earlier ones: buffers() and
  // textureFeatures() need the version, textures() needs multitexture, and floatPixels() needs
  // pixel_float32. The GL context must be current throughout. Slots that no step sets keep the
  // zero they started with.
  void run() {
    versions();
    buffers();
    textures();
    rvx_gl_report_error("rvx_gl_support_init: maximum texture size");
    textureFeatures();
    rvx_gl_report_error("rvx_gl_support_init: apple texture features");
    floatTextures();
    rvx_gl_report_error("rvx_gl_support_init: floating point texture targets");
    set("pbo", has("GL_EXT_pixel_buffer_object") || has("GL_ARB_pixel_buffer_object"));
    set("fbo", has("GL_EXT_framebuffer_object"));
    rvx_gl_report_error("rvx_gl_support_init: frame buffer objects");
    set("vbo", has("GL_ARB_vertex_buffer_object"));
    rvx_gl_report_error("rvx_gl_support_init: vertex buffer objects");
    floatPixels();
    rvx_gl_report_error("rvx_gl_support_init: float pixel formats");
    programs();
    rvx_gl_report_error("rvx_gl_support_init: end");
    // Set last, so slot 0 is nonzero only in a record whose steps have all run.
    r_.slot[kInitialised] = 1;
  }

 private:
  bool has(const char *name) const { return rvx_gl_support_check_extension(ext_, name) != 0; }
  // The name must be one from kFields. The -1 that slotOf gives for any other is used as an index
  // without a test, so a misspelt name would write in front of the array.
  void set(const char *name, t_atom_long value) { r_.slot[slotOf(name)] = value; }
  t_atom_long get(const char *name) const { return r_.slot[slotOf(name)]; }
  static t_atom_long integer(GLenum e) {
    // Starts at zero because a query that GL refuses leaves the variable untouched; such a limit
    // then reads as 0.
    GLint v = 0;
    glGetIntegerv(e, &v);
    return v;
  }

  void versions() {
    // Parts missing from the version string stay 0: "4.6" gives 4, 6, 0. A null string, or one
    // that does not begin with a number, leaves all three at 0.
    int major = 0, minor = 0, release = 0;
    if (const char *v = reinterpret_cast<const char *>(glGetString(GL_VERSION)))
      std::sscanf(v, "%d.%d.%d", &major, &minor, &release);
    set("version_major", major);
    set("version_minor", minor);
    set("version_release", release);
  }

  void buffers() {
    set("color_buffer_float", has("GL_ARB_color_buffer_float"));
    // The query is not valid in a core profile: asking would leave
    // GL_INVALID_ENUM for the next caller.
    if (get("color_buffer_float") && !coreProfile()) {
      GLboolean b = GL_FALSE;
      glGetBooleanv(GL_RGBA_FLOAT_MODE_ARB, &b);
      set("color_float_pixels", b ? 1 : 0);
    }
    set("multitexture", has("GL_multitexture"));
    // The sample counts are queried only when the extension is listed; otherwise both are stored
    // as 0.
    const bool multisample = has("GL_multisample");
    set("multisample", multisample);
    set("multisample_buffers", multisample ? integer(GL_SAMPLE_BUFFERS) : 0);
    set("multisample_samples", multisample ? integer(GL_SAMPLES) : 0);
  }

  // Relies on versions() having run. The profile mask can be queried from 3.2 on, so older
  // contexts are answered without asking: 3.1 returns false at once, while 3.3 goes on to test the
  // core bit.
  bool coreProfile() const {
    if (get("version_major") < 3 || (get("version_major") == 3 && get("version_minor") < 2)) return false;
    return (integer(GL_CONTEXT_PROFILE_MASK) & GL_CONTEXT_CORE_PROFILE_BIT) != 0;
  }

  void textures() {
    // Without multitexture there is a single image unit, and the limit is not queried.
    const bool multi = get("multitexture") != 0;
    set("texture_units", multi ? 0 : 1);
    set("texture_image_units", multi ? integer(GL_MAX_TEXTURE_IMAGE_UNITS) : 1);
    set("texture_max_size", integer(GL_MAX_TEXTURE_SIZE));
  }

  // Looks for the ARB family first and falls back to EXT. The bare base name is also found in a
  // longer word such as GL_ARB_texture_env_combine, so one suffixed extension is enough to choose
  // a family.
  void textureEnv() {
    const char *base = has("GL_ARB_texture_env")   ? "GL_ARB_texture_env"
                       : has("GL_EXT_texture_env") ? "GL_EXT_texture_env"
                                                   : nullptr;
    // No family at all: the target becomes -1 and the other texture_env fields stay 0.
    if (!base) {
      set("texture_env_target", -1);
      return;
    }
    set("texture_env", 1);
    const char *forms[][2] = {{"_add", "texture_env_add"}, {"_combine", "texture_env_combine"},
                              {"_crossbar", "texture_env_crossbar"}, {"_dot3", "texture_env_dot3"}};
    // Suffixes are tried only on the chosen base, so forms of the ARB and EXT families are never
    // mixed. With the ARB base, "_add" asks for GL_ARB_texture_env_add.
    for (const auto &f : forms) {
      char name[64];
      std::snprintf(name, sizeof name, "%s%s", base, f[0]);
      set(f[1], has(name));
    }
    set("texture_env_target", base[3] == 'A' ? 5 : 8);
  }

  void textureFeatures() {
    // 3D textures are core from GL 1.2, so from there a usable size limit counts even if the
    // extension is not listed: 1.1 fails this test, 1.2 and 2.0 pass.
    const bool version12 = get("version_major") > 1 || get("version_minor") >= 2;
    set("texture_3d", has("GL_EXT_texture3D") || (version12 && integer(GL_MAX_3D_TEXTURE_SIZE) >= 1));
    set("texture_cubemap", has("GL_ARB_texture_cube_map"));
    set("texture_depth", has("GL_ARB_depth_texture"));
    set("texture_shadow", has("GL_ARB_shadow"));
    textureEnv();
    set("texture_border_clamp", has("GL_ARB_texture_border_clamp"));
    set("texture_mirrored_repeat", has("GL_ARB_texture_mirrored_repeat"));
    const bool aniso = has("GL_texture_filter_anisotropic");
    set("texture_anisotropic", aniso);
    // The limit belongs to the extension, and asking without it would raise a GL error. The float
    // is cut to a whole number when stored.
    if (aniso) {
      GLfloat f = 0;
      glGetFloatv(GL_MAX_TEXTURE_MAX_ANISOTROPY_EXT, &f);
      set("texture_max_anisotropy", (t_atom_long)f);
    }
    // Real rectangle textures are preferred. Failing that, non-power-of-two 2D textures stand in,
    // and texture_rect_uniform is 1 to tell the two apart. With neither, the target is -1.
    if (has("GL_texture_rectangle") || has("GL_EXT_texture_rectangle")) {
      set("texture_rect", 1), set("texture_rect_target", GL_TEXTURE_RECTANGLE), set("texture_rect_uniform", 0);
    } else if (has("GL_ARB_texture_non_power_of_two")) {
      set("texture_rect", 1), set("texture_rect_target", GL_TEXTURE_2D), set("texture_rect_uniform", 1);
    } else {
      set("texture_rect", 0), set("texture_rect_target", -1), set("texture_rect_uniform", 1);
    }
    const bool compression = has("GL_ARB_texture_compression");
    // Each compression format counts only if the one before it is there: s3tc needs general
    // compression, and vtc needs s3tc.
    const bool s3tc = compression && has("GL_EXT_texture_compression_s3tc");
    set("texture_compression", compression);
    set("texture_compression_s3tc", s3tc);
    set("texture_compression_vtc", s3tc && has("GL_NV_texture_compression_vtc"));
    set("texture_range", has("GL_APPLE_texture_range"));
    r_.slot[kImageLoadStore] = has("GL_ARB_shader_image_load_store");
    set("client_storage", has("GL_APPLE_client_storage"));
  }

  // The first listed extension in table order wins and the rest are not looked at, so the order of
  // the rows is the order of preference. If none is listed the four float fields stay 0.
  void floatTextures() {
    struct Kind {
      // Where half is null there is no separate half-float extension to look for, and f16 is
      // stored as it is.
      const char *extension, *half;
      t_atom_long f16, target;
    };
    const Kind kinds[] = {{"GL_ARB_texture_float", "GL_ARB_half_float_pixel", 0, 1},
                          {"GL_NV_float_buffer", "GL_NV_half_float_pixel", 0, 3},
                          {"GL_ATI_texture_float", nullptr, 1, 2},
                          {"GL_APPLE_float_pixels", nullptr, 0, 4}};
    for (const Kind &k : kinds) {
      if (!has(k.extension)) continue;
      set("pixel_float16", k.half ? has(k.half) : k.f16);
      set("pixel_float32", 1);
      set("pixel_float_target", k.target);
      set("texture_float", 1);
      return;
    }
  }

  void floatPixels() {
    // Without this extension the pbuffer fields keep their zeros. floatTextures() must have run
    // before, since pbuffer_float copies its answer on 32-bit pixels.
    if (!has("GL_APPLE_pixel_buffer")) return;
    set("pbuffer", 1);
    set("pbuffer_float", get("pixel_float32") ? 1 : 0);
    set("pbuffer_rtt", 1);
    set("pbuffer_rtt_rect", 1);
  }

  // Finds the highest version by suffix: 3 is tried first, then 2, and a bare base counts as 1. A
  // list with GL_NV_vertex_program2_option but no "3" form gives 2. Without the base, both fields
  // stay 0.
  void nvProgram(const char *base, const char *field, const char *version) {
    if (!has(base)) return;
    char name[64];
    set(field, 1);
    std::snprintf(name, sizeof name, "%s3", base);
    t_atom_long v = has(name) ? 3 : 0;
    std::snprintf(name, sizeof name, "%s2", base);
    if (!v) v = has(name) ? 2 : 1;
    set(version, v);
  }

  void programs() {
    set("shader_objects_glsl_arb", has("GL_ARB_shader_objects"));
    set("vertex_shader_glsl_arb", has("GL_ARB_vertex_shader"));
    set("fragment_shader_glsl_arb", has("GL_ARB_fragment_shader"));
    set("shading_language_support_glsl_arb", has("GL_ARB_shading_language_100"));
    set("vertex_program_arb", has("GL_ARB_vertex_program"));
    set("fragment_program_arb", has("GL_ARB_fragment_program"));
    nvProgram("GL_NV_vertex_program", "vertex_program_nv", "vertex_program_nv_version");
    nvProgram("GL_NV_fragment_program", "fragment_program_nv", "fragment_program_nv_version");
    set("fragment_program_shadow", has("GL_ARB_fragment_program_shadow"));
    const char *later[] = {"GL_EXT_geometry_shader4", "GL_NV_gpu_program4", "GL_EXT_transform_feedback",
                           "GL_EXT_gpu_program_parameters", "GL_EXT_gpu_shader4"};
    // The index in the list is added to slot 71, so a change of order here moves the answers to
    // other slots: GL_NV_gpu_program4, second in the list, is slot 72.
    for (int i = 0; i < 5; ++i) r_.slot[kGeometryShader + i] = has(later[i]);
    r_.slot[kClearTexture] = has("GL_ARB_clear_texture");
    long major = 0, minor = 0;
    const char *glsl = reinterpret_cast<const char *>(glGetString(GL_SHADING_LANGUAGE_VERSION));
    // A string beginning "4.60" gives 4 and 60. Both stay 0 if the string is null or the shading
    // language extension is not listed.
    if (get("shading_language_support_glsl_arb") && glsl) std::sscanf(glsl, "%ld.%ld", &major, &minor);
    r_.slot[kGlslMajor] = major;
    r_.slot[kGlslMinor] = minor;
  }

  // Held by reference: the record must outlive the filler, and so must the extension string, which
  // is not copied.
  t_rvx_gl_support &r_;
  const char *ext_;
};

}  // namespace

extern "C" {

// The record comes back zeroed, so every field reads 0 until a successful rvx_gl_support_init.
t_rvx_gl_support *rvx_gl_support_new(void) {
  buildTable();
  return static_cast<t_rvx_gl_support *>(sysmem_newptrclear(sizeof(t_rvx_gl_support)));
}

void rvx_gl_support_free(t_rvx_gl_support *support) {
  if (support) sysmem_freeptr(support);
}

// A null record or a null or empty extension string is refused before any GL query is made, and
// the old values stay.
t_zel_err rvx_gl_support_init(t_rvx_gl_support *support, const char *extensions) {
  if (!support || !extensions || !*extensions) return kVekInvp;
  rvx_gl_report_error("rvx_gl_support_init: initial");
  t_rvx_gl_support filled = {};
  Filler(filled, extensions).run();
  *support = filled;
  return KERR_NONE;
}

// An unknown name, a null argument and a capability that is absent all give 0, so a caller cannot
// tell them apart by the result.
t_atom_long rvx_gl_support_field_value(t_rvx_gl_support *support, t_symbol *name) {
  if (!support || !name) return 0;
  buildTable();
  auto it = g_slot_of_name.find(name);
  return it == g_slot_of_name.end() ? 0 : support->slot[it->second];
}

// Splits the list at blanks, tabs and line ends and returns 1 at the first word that matches. An
// empty name is refused first, because lettersInOrder would find it in any word.
long rvx_gl_support_check_extension(const char *extensions, const char *name) {
  if (!extensions || !name || !*name) return 0;
  const char *p = extensions;
  while (*p) {
    while (*p && isSeparator(*p)) ++p;
    const char *end = p;
    while (*end && !isSeparator(*end)) ++end;
    // end > p rules out the empty word that trailing separators leave before the terminator.
    if (end > p && lettersInOrder(p, end, name)) return 1;
    p = end;
  }
  return 0;
}

}  // extern "C"

namespace vek {
// The named fields in table order, for the info object's attributes.
long supportFieldCount() { return sizeof kFields / sizeof kFields[0]; }
// The index is not checked; it must lie between 0 and supportFieldCount() - 1, that is 71.
const char *supportFieldName(long index) { return kFields[index].name; }
}  // namespace vek
