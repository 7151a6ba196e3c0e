// The host colour table, the current host colours and the host tests.

#include "kernel/core/object_method_internal.h"
#include "parameters/parameters_links_internal.h"
#include "tests/parameters/param_testing.h"
#include "tests/support/log_capture.h"

using namespace zel::parameters;

namespace zel::test {
namespace {

// A stand-in theme colour list: two host colours (one with a label) and an
// unrelated colour; the colours set are remembered.
std::map<std::string, t_jrgba> g_themeSet;

// Each call hands out a newly allocated array of three symbols and keeps no pointer to it, so the
// array belongs to the receiver. The third name lacks the trelo_ prefix and is the one the colour
// lookup must refuse.
void standinNames(long *count, t_symbol ***names) {
  *count = 3;
  *names = static_cast<t_symbol **>(sysmem_newptr(sizeof(t_symbol *) * 3));
  (*names)[0] = gensym("trelo_surface_bg");
  (*names)[1] = gensym("trelo_control_bg");
  (*names)[2] = gensym("patching_bg");
}
// Symbols are interned, so comparing pointers compares names. A name without a label gives
// nullptr, not an empty symbol.
t_symbol *standinLabel(t_symbol *name) {
  return name == gensym("trelo_surface_bg") ? gensym("Surface Background") : nullptr;
}
// The colour is copied by value, so the entry outlives the pointer passed in; setting a name again
// overwrites it.
void standinSet(t_symbol *name, const t_jrgba *c) { g_themeSet[name->s_name] = *c; }
const links::ThemeColours kStandin = {standinNames, standinLabel, standinSet};

// The colours, the name table and the theme list outlive a single test, so the fixture resets them
// on both sides of each one.
class HostColours : public ParamTest {
 protected:
  void SetUp() override {
    ParamTest::SetUp();
    param_global_forget_nametable();
    links::set_theme_colours(&kStandin);
    g_themeSet.clear();
  }
  void TearDown() override {
    param_global_initializecolors();
    param_global_forget_nametable();
    links::set_theme_colours(nullptr);
    ParamTest::TearDown();
  }
  // Sends one red colour together with an entry that is a symbol and not a colour, which the
  // handler has to cope with. The dictionary is freed right after the call.
  void sendRed(const char *name) {
    t_dictionary *d = dictionary_new();
    t_jrgba red{1, 0, 0, 1};
    dictionary_appendjrgba(d, gensym(name), &red);
    dictionary_appendsym(d, gensym("not_a_colour_value"), gensym("x"));
    object_method(param_global_getinstance(), gensym("colors_changed"), d);
    object_free(d);
  }
  static bool isRed(const t_jrgba &c) { return c.red == 1 && c.green == 0 && c.blue == 0 && c.alpha == 1; }
};

// Valid indexes run from 0 to 70, so 71 and -1 probe just past both ends.
TEST_F(HostColours, TableByIndex) {
  EXPECT_EQ(trelo_default_color_count(), 71);
  t_jrgba c = trelo_default_color_rgba(0);
  EXPECT_DOUBLE_EQ(c.red, 135 / 255.0);
  EXPECT_DOUBLE_EQ(c.green, 135 / 255.0);
  EXPECT_DOUBLE_EQ(c.blue, 135 / 255.0);
  EXPECT_DOUBLE_EQ(c.alpha, 1);
  EXPECT_STREQ(trelo_default_color_string(71), "");
  EXPECT_STREQ(trelo_default_color_string(-1), "");
  EXPECT_STREQ(trelo_default_color_string(70), "arranger_grid_tiles");
  EXPECT_STREQ(trelo_default_dynamic_color_string(3), "trelo_control_fg");
  EXPECT_EQ(trelo_default_color_symbol(71), gensym(""));
  // The last number is the alpha: 38 / 255 = 0.149019607843137 at fifteen decimals.
  EXPECT_STREQ(trelo_default_color_rgbastring(45),
               "1.000000000000000 1.000000000000000 1.000000000000000 0.149019607843137");
  t_jrgba none = trelo_default_color_rgba(71);
  EXPECT_EQ(none.alpha, 0);
  // The two failures differ: an index out of range gives alpha 0, while an unknown name gives
  // opaque black.
  t_jrgba unknown = trelo_default_color_rgba_from_symbol(gensym("no_such_colour"));
  EXPECT_EQ(unknown.red, 0);
  EXPECT_EQ(unknown.alpha, 1);
}

TEST_F(HostColours, IndexAndNameMethods) {
  t_object *g = param_global_getinstance();
  EXPECT_EQ(object_method(g, gensym("index_to_colorname"), (void *)(t_ptr_int)6), gensym("control_selection"));
  // Out of range, this method gives nullptr, where trelo_default_color_symbol gives the empty
  // symbol.
  EXPECT_EQ(object_method(g, gensym("index_to_colorname"), (void *)(t_ptr_int)71), nullptr);
  EXPECT_EQ((t_ptr_int)object_method(g, gensym("colorname_to_index"), gensym("alert")), 64);
  EXPECT_EQ((t_ptr_int)object_method(g, gensym("colorname_to_index"), gensym("nothing")), -1);
  EXPECT_EQ(object_attr_getchar(g, gensym("apply_modulation")), 1);
  EXPECT_EQ(gensym("param_global_instance")->s_thing, g);
}

TEST_F(HostColours, HostColoursChangeNameThemeNameAndLabel) {
  trelo_default_color_count();  // builds the name table from the stand-in list
  sendRed("surface_bg");
  t_jrgba c{};
  // One change sent under the short name must show under the short name, the prefixed theme name
  // and the label alike.
  for (const char *name : {"surface_bg", "trelo_surface_bg", "Surface Background"}) {
    SCOPED_TRACE(name);
    ASSERT_EQ(object_parameter_color_get(nullptr, gensym(name), &c), 0);
    EXPECT_TRUE(isRed(c));
  }
  EXPECT_TRUE(isRed(trelo_default_color_rgba(0)));
  ASSERT_EQ(g_themeSet.count("trelo_surface_bg"), 1u);
  EXPECT_TRUE(isRed(g_themeSet["trelo_surface_bg"]));
  // The name is in the theme list, yet it is no parameter colour, so the lookup fails with -1.
  EXPECT_EQ(object_parameter_color_get(nullptr, gensym("patching_bg"), &c), -1);
  param_global_initializecolors();
  EXPECT_DOUBLE_EQ(trelo_default_color_rgba(0).red, 135 / 255.0);
  EXPECT_DOUBLE_EQ(trelo_default_color_rgba_from_symbol(gensym("Surface Background")).red, 135 / 255.0);
}

TEST_F(HostColours, RemoteColoursWithoutARequestChangeNothing) {
  t_atom rv;
  // Starting from -1 shows that the 0 read below was written by the method.
  atom_setlong(&rv, -1);
  EXPECT_EQ(object_method_typed(param_global_getinstance(), gensym("colors_changed_remote"), 0, nullptr, &rv), 0);
  EXPECT_EQ(atom_getlong(&rv), 0);
  EXPECT_DOUBLE_EQ(trelo_default_color_rgba(0).red, 135 / 255.0);
}

TEST_F(HostColours, DeprecatedDefaultColourIsLogged) {
  t_class *c = class_new("paramtestcolourbox", nullptr, nullptr, sizeof(t_object), nullptr, 0);
  class_addattr(c, attribute_new("bgcolor", gensym("float64"), 0, nullptr, nullptr));
  unsetenv("ZEL_LOGGING");
  LogCapture log;
  class_parameter_register_default_color(c, gensym("bgcolor"), gensym("surface_bg"));
  EXPECT_NE(log.take().find("paramtestcolourbox (attr bgcolor) is using a deprecated color API and should be "
                            "updated by the developer."),
            std::string::npos);
  // Logging is switched off again once the message has been read.
  setenv("ZEL_LOGGING", "disabled", 1);
  long n = 0;
  t_atom *atoms = nullptr;
  ASSERT_EQ(class_attr_attr_getvalueof(c, gensym("bgcolor"), gensym("dynamiccolor_default"), &n, &atoms), 0);
  // The colour was registered as surface_bg but is stored under its prefixed theme name.
  EXPECT_EQ(atomsText(n, atoms), "trelo_surface_bg");
  sysmem_freeptr(atoms);
}

TEST_F(HostColours, InsideTheHostOnlyWithItsDevice) {
  // Both are static because a lambda without captures, as a plain function pointer requires, can
  // still reach static locals.
  static t_class *device = deviceClass();
  static t_object *theDevice = static_cast<t_object *>(object_alloc(device));
  t_object *p = makePatcher();
  Owner *o = makeOwner();
  object_obex_storeflags(o, gensym("#P"), p, 2);
  // A patcher alone is not enough: the answer turns to 1 once the patcher has a getplugdevice
  // method that yields a device.
  EXPECT_EQ(object_is_in_Trelo(&o->ob), 0);
  object_addmethod(p, asMethod(+[](t_object *, t_object **out) -> void * {
                     *out = theDevice;
                     return nullptr;
                   }),
                   "getplugdevice", atomtype_cant, 0);
  EXPECT_EQ(object_is_in_Trelo(&o->ob), 1);
  EXPECT_EQ(object_parameter_is_in_Trelo(&o->ob), 1);
  EXPECT_EQ(object_is_in_Trelo(nullptr), 0);
  EXPECT_EQ(object_is_in_device(&o->ob), 0);
}

}  // namespace
}  // namespace zel::test
