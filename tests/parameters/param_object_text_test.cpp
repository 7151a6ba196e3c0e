// Value texts: display, edit and parse, in one table; custom units through
// a stand-in "sprintf" class; the native-style error.

#include <cmath>
#include <cstdio>

#include "kernel/core/object_method_internal.h"
#include "tests/parameters/param_testing.h"

using namespace zel::parameters;

namespace zel::test {
namespace {

// The stand-in formatting class: one float placeholder when placeholders_
// is on, none otherwise.
bool g_placeholders = false;
// The object header comes first, so a pointer to this struct also works as an object pointer. The
// format is kept as a symbol, whose text the object does not have to free.
struct Sprintf {
  t_object ob;
  t_symbol *format;
};

// Registers the class once, however many tests call it. It has to run before a custom unit text is
// requested, because the formatter is found by its class name.
void ensureSprintf() {
  static bool made = [] {
    t_class *c = class_new("sprintf", asMethod(+[](t_symbol *format) -> void * {
                             // A lambda that becomes a plain function pointer cannot capture the
                             // class variable, so the class is looked up by name. That works
                             // because the first instance is made after class_register has run.
                             static t_class *k = class_findbyname(gensym("box"), gensym("sprintf"));
                             auto *x = static_cast<Sprintf *>(object_alloc(k));
                             x->format = format;
                             return x;
                           }),
                           nullptr, sizeof(Sprintf), nullptr, atomtype_sym, 0);
    class_addmethod(c, asMethod(+[](Sprintf *, long *count, t_atom **atoms) {
                      *count = 0;
                      *atoms = nullptr;
                      // Count and block are already set to zero and null here, so the caller reads
                      // a valid empty result, which selects the appended form of the unit.
                      if (!g_placeholders) return;
                      *atoms = static_cast<t_atom *>(sysmem_newptr(sizeof(t_atom)));
                      atom_setfloat(*atoms, 0);
                      *count = 1;
                    }),
                    "getargs", atomtype_cant, 0);
    class_addmethod(c, asMethod(+[](Sprintf *x, char *buf, t_ptr_int count, t_atom *atoms) {
                      // No buffer size is passed in, so the caller's buffer must hold 4096 bytes.
                      // With no arguments the value printed is 0.
                      std::snprintf(buf, 4096, x->format->s_name, count > 0 ? atom_getfloat(atoms) : 0.0);
                    }),
                    "eval", atomtype_cant, 0);
    class_register(gensym("box"), c);
    return true;
  }();
  (void)made;
}

class ParamText : public ParamTest {
 protected:
  // A record of the type (0 Float, 1 Int, 2 Enum) and unit style; Floats span
  // -1000..100000 and Ints 0..127 unless a range is given.
  t_param_object *styled(long type, long unitstyle, const char *range = nullptr) {
    // The range chosen here for an Enum is not used, because that branch sets items instead.
    if (!range) range = type == kInt ? "0 127" : "-1000 100000";
    t_param_object *x = make();
    if (type == kEnum) {
      setAttr(x, "parameter_enum", "off on");
    } else {
      setAttr(x, "parameter_type", std::to_string(type));
      setAttr(x, "parameter_range", range);
    }
    // For an Enum this is where the type changes, after its items are in place. For the other
    // types it repeats the type that was set before the range.
    setAttr(x, "parameter_type", std::to_string(type));
    setAttr(x, "parameter_unitstyle", std::to_string(unitstyle));
    return x;
  }
};

struct ShowCase {
  long type, style;
  double value;
  const char *display;
  const char *edit;  // null: not checked
};

TEST_F(ParamText, DisplayAndEditTexts) {
  // Numbers keep about three digits: 9.5 shows as 9.50, 12345 ms as 12.3 s. Edit texts drop the
  // unit and stay in the base unit, so 1500 ms is edited as "1500", not "1.50". At -80 dB the
  // display says -inf while the edit text is -140. Int values are cut, not rounded: 42.9 gives 42.
  // Notes count octaves from -2, so 60 is 60 / 12 - 2 = 3, or C3, and 127 is G8.
  const ShowCase cases[] = {
      {kFloat, kUnitTime, 1500, "1.50 s", "1500"},    {kFloat, kUnitTime, 9.5, "9.50 ms", "9.50"},
      {kFloat, kUnitTime, 250, "250 ms", "250"},      {kFloat, kUnitTime, 12345, "12.3 s", nullptr},
      {kFloat, kUnitHz, 440, "440 Hz", "440"},        {kFloat, kUnitHz, 2500, "2.50 kHz", nullptr},
      {kFloat, kUnitDb, -80, "-inf dB", "-140"},      {kFloat, kUnitDb, -6.5, "-6.5 dB", "-6.5"},
      {kFloat, kUnitDb, -12, "-12 dB", "-12"},        {kFloat, kUnitPan, -25, "25L", "-25"},
      {kFloat, kUnitPan, 0.3, "C", nullptr},          {kFloat, kUnitPan, 40, "40R", nullptr},
      {kFloat, kUnitSemitone, 3, "+3 st", "3"},       {kFloat, kUnitSemitone, -2, "-2 st", nullptr},
      {kFloat, kUnitSemitone, 0, "0 st", nullptr},    {kFloat, kUnitMidiNote, 60, "C3", "60"},
      {kFloat, kUnitMidiNote, 0, "C-2", nullptr},     {kFloat, kUnitMidiNote, 127, "G8", nullptr},
      {kEnum, kUnitNative, 1, "on", "1"},             {kInt, kUnitPercent, 42.9, "42 %", "42"},
      {kFloat, kUnitPercent, 5.5, "5.50 %", nullptr}, {kFloat, kUnitNative, 3.14159, "3.14", "3.14"},
      {kInt, kUnitNative, 7.4, "7", "7"},
  };
  for (const ShowCase &c : cases) {
    SCOPED_TRACE(std::string(c.display) + " " + std::to_string(c.value));
    // A new record for each case keeps type, range and style from carrying over.
    t_param_object *x = styled(c.type, c.style);
    EXPECT_STREQ(param_object_parameter_string_get(x, nullptr, c.value), c.display);
    if (c.edit) {
      EXPECT_STREQ(param_object_parameter_editstring_get(x, nullptr, c.value), c.edit);
    }
  }
}

struct ParseCase {
  long type, style;
  const char *text;
  double value;
};

TEST_F(ParamText, TypedTextsToValues) {
  // Units scale the number: 2.5 kHz becomes 2500 and 1.5 s becomes 1500 ms. "L" makes a pan value
  // negative. The note c#4 is (4 + 2) * 12 + 1 = 73, in either letter case, and a bare number is
  // taken as the note itself. An unknown Enum item gives -1. Minus infinity comes back as such,
  // not clipped to the range's -1000.
  const ParseCase cases[] = {
      {kFloat, kUnitHz, "2.5 kHz", 2500}, {kFloat, kUnitTime, "1.5 s", 1500}, {kFloat, kUnitTime, "20 ms", 20},
      {kFloat, kUnitPan, "25 L", -25},    {kFloat, kUnitPan, "10R", 10},      {kFloat, kUnitPan, "C", 0},
      {kFloat, kUnitMidiNote, "c#4", 73}, {kFloat, kUnitMidiNote, "60", 60},  {kFloat, kUnitMidiNote, "C-2", 0},
      {kEnum, kUnitNative, "on", 1},      {kEnum, kUnitNative, "maybe", -1},  {kInt, kUnitInt, "12.7", 12},
      {kFloat, kUnitDb, "-inf dB", -INFINITY},
  };
  for (const ParseCase &c : cases) {
    SCOPED_TRACE(c.text);
    t_param_object *x = styled(c.type, c.style);
    EXPECT_DOUBLE_EQ(param_object_parameter_value_get(x, c.text), c.value);
  }
}

TEST_F(ParamText, EditTextsAreClampedAndUnbent) {
  t_param_object *x = styled(kFloat, kUnitFloat, "0 100");
  setAttr(x, "parameter_exponent", "2");
  // 25 lies at 0.25 of the range 0 to 100, and undoing the exponent 2 gives its square root, 0.5,
  // so the linear value is 50. 400 is first clamped to 100, where the curve changes nothing. Text
  // without a number counts as 0.
  EXPECT_DOUBLE_EQ(param_object_parameter_value_get_editstring(x, "25"), 50);
  EXPECT_DOUBLE_EQ(param_object_parameter_value_get_editstring(x, "400"), 100);
  EXPECT_DOUBLE_EQ(param_object_parameter_value_get_editstring(x, "none"), 0);
}

TEST_F(ParamText, GrammarLeavesTheCallersTextAlone) {
  // A symbol's text is shared by everyone who uses that symbol, so the parser must not upper-case
  // it in place. The capitals go only into the unit buffer, where "KHZ" and its terminator fill
  // all four bytes.
  t_symbol *s = gensym("2.5 khz");
  double v = 0;
  char unit[4] = "";
  param_utils_get_value_and_unit(s->s_name, &v, unit);
  EXPECT_DOUBLE_EQ(v, 2.5);
  EXPECT_STREQ(unit, "KHZ");
  EXPECT_STREQ(s->s_name, "2.5 khz");
}

TEST_F(ParamText, NoteNames) {
  char buf[8];
  // Notes outside 0 to 127 give "-" below and "+" above.
  param_utils_parameter_cnote2str(-1, buf, sizeof buf, 0);
  EXPECT_STREQ(buf, "-");
  param_utils_parameter_cnote2str(128, buf, sizeof buf, 0);
  EXPECT_STREQ(buf, "+");
  // The last argument shifts the octave: 61 / 12 - 2 is 3, and the 1 raises it to 4.
  param_utils_parameter_cnote2str(61, buf, sizeof buf, 1);
  EXPECT_STREQ(buf, "C#4");
  EXPECT_EQ(param_utils_parameter_note2num("H"), -1);
}

TEST_F(ParamText, CustomUnitsWithoutPlaceholdersAreAppended) {
  ensureSprintf();
  g_placeholders = false;
  t_param_object *x = styled(kFloat, kUnitCustom);
  setAttr(x, "parameter_units", "Hz");
  EXPECT_STREQ(param_object_parameter_string_get(x, nullptr, 3.14159), "3.14 Hz");
}

TEST_F(ParamText, CustomUnitsWithPlaceholdersFormatThroughEval) {
  ensureSprintf();
  g_placeholders = true;
  t_param_object *x = styled(kFloat, kUnitCustom);
  // The inner quotes keep the format together as one value; without them the space would split it,
  // as it splits "off on" into two items.
  setAttr(x, "parameter_units", "\"%.3f Hz\"");
  char *mine = nullptr;
  // When given an address, the function returns a newly allocated text through it, and the caller
  // has to free that block.
  EXPECT_STREQ(param_object_parameter_string_get(x, &mine, 3.14159), "3.142 Hz");
  ASSERT_NE(mine, nullptr);
  EXPECT_STREQ(x->text, "");  // the caller's block, not the record's buffer
  sysmem_freeptr(mine);
  // The switch is global, so it is put back for tests that run later.
  g_placeholders = false;
}

TEST_F(ParamText, NativeStyleWithoutItemsPostsAnError) {
  t_param_object *x = make();
  setAttr(x, "parameter_type", "3");
  // Empties the console first, so that the single line counted below comes from the text request
  // and not from the setup.
  console_.take();
  param_object_parameter_string_get(x, nullptr, 1);
  auto lines = console_.take();
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0].text, "error in native unit style resolution");
  EXPECT_EQ(lines[0].source, x->owner);
  EXPECT_EQ(lines[0].kind, postkind_error);
}

TEST_F(ParamText, NoOwnerGivesEmptyText) {
  // A null record gives an empty string, not a null pointer, so callers can use the result
  // directly.
  EXPECT_STREQ(param_object_parameter_string_get(nullptr, nullptr, 1), "");
  EXPECT_DOUBLE_EQ(param_object_parameter_value_get(nullptr, "3"), 0);
}

}  // namespace
}  // namespace zel::test
