// System information: the packed version, arguments as string objects,
// the environment as parsed atoms (a table of values), and the subsystem's
// queries answering as the platform's.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "platform/cocoa_utils.h"
#include "platform/sysinfo_internal.h"
#include "tests/support/log_capture.h"
#include "tests/support/ui_support.h"
#include "zel/atomarray.h"
#include "zel/dictionary.h"
#include "zel/sysinfo.h"
#include "zel/zelstring.h"
#include "zel/atom.h"
#include "zel/zel.h"

namespace {

// Two decimal digits go into each byte, so 10.15.7 gives the bytes 0x10, 0x15 and 0x07. A part
// that is absent counts as 0, as in "5"; text behind the third number is dropped, as in the
// kernel-style release; an empty string gives 0.
TEST(PlatformSysinfo, VersionsPackAsBinaryCodedDecimal) {
  struct Case {
    const char *release;
    long packed;
  } cases[] = {{"10.15.7", 0x101507}, {"11.2.3", 0x110203}, {"6.1.0-18-amd64", 0x060100}, {"5", 0x050000},
               {"", 0}};
  for (const auto &c : cases) EXPECT_EQ(zel::platform::packedVersion(c.release), c.packed) << c.release;
  t_atom_long a = -1, b = -1, c = -1;
  cocoa_utils_get_sysvers(&a, &b, &c);
  // Packs the three separate numbers by hand for comparison. Each keeps its last two decimal
  // digits, one per four bits: 15 becomes 1 << 4 | 5, which is 0x15, then moves up by 16, 8 or 0
  // bits.
  EXPECT_EQ(cocoa_utils_get_sysv(), (long)(((a / 10 % 10) << 4 | a % 10) << 16 | ((b / 10 % 10) << 4 | b % 10) << 8 |
                                           ((c / 10 % 10) << 4 | c % 10)));
}

TEST(PlatformSysinfo, ArgumentsAreStringObjectsInOrder) {
  zel::test::ui::startGui();
  t_atomarray *args = cocoa_utils_get_arguments();
  ASSERT_NE(args, nullptr);
  EXPECT_EQ(atomarray_getflags(args) & 1, 1) << "the array frees its strings";
  long count = 0;
  t_atom *atoms = nullptr;
  atomarray_getatoms(args, &count, &atoms);
  const auto expected = zel::platform::arguments();
  // Asserted, not just expected, because the loop indexes the expected list by this count.
  ASSERT_EQ((size_t)count, expected.size());
  for (long i = 0; i < count; ++i) {
    ASSERT_EQ(atom_gettype(atoms + i), atomtype_obj);
    auto *o = static_cast<t_object *>(atom_getobj(atoms + i));
    // The cast below is valid only for a string object, so another class ends the test here before
    // it is read as one.
    ASSERT_EQ(object_classname(o), gensym("string"));
    EXPECT_EQ(std::string(string_getptr(reinterpret_cast<t_string *>(o))), expected[(size_t)i]);
  }
  // One free is enough: the flag checked above makes the array responsible for its strings. It
  // comes last because the atoms are read through the array until here.
  object_free(args);
}

TEST(PlatformSysinfo, EnvironmentValuesParseIntoAtoms) {
  zel::test::ui::startGui();
  std::string many, tabbed;
  // Builds the same 300 words twice, w0 to w299, once with blanks between them and once with tabs.
  // The separator is left off before the first word.
  for (int i = 0; i < 300; ++i) {
    many += (i ? " w" : "w") + std::to_string(i);
    tabbed += (i ? "\tw" : "w") + std::to_string(i);
  }
  struct Case {
    const char *name;
    std::string value;
    long count;
    const char *first;  // the first atom as text
  } cases[] = {
      {"ZELT_WORD", "hello", 1, "hello"},
      {"ZELT_NUMBER", "42", 1, "42"},
      // Quoted first, so blanks keep the value whole.
      {"ZELT_BLANKS", "one two three", 1, "one two three"},
      {"ZELT_COMMAS", "a,b,c", 1, "a,b,c"},
      {"ZELT_MANY", many, 1, nullptr},
      // Tabs are not quoted: each word is an atom, up to the buffer's 256.
      {"ZELT_TABBED", tabbed, 256, "w0"},
  };
  // The variables exist just around the call and are removed before the first assertion, so a
  // failure does not leak them into other tests. The lookups below therefore also show that the
  // dictionary holds its own values.
  for (const auto &c : cases) setenv(c.name, c.value.c_str(), 1);
  // Starts after the setup and is taken right after the call, so the log holds what reading the
  // environment wrote.
  zel::test::LogCapture log;
  t_dictionary *d = cocoa_utils_get_environment();
  const std::string logged = log.take();
  for (const auto &c : cases) unsetenv(c.name);
  ASSERT_NE(d, nullptr);
  for (const auto &c : cases) {
    long count = 0;
    t_atom *atoms = nullptr;
    ASSERT_EQ(dictionary_getatoms(d, gensym(c.name), &count, &atoms), 0) << c.name;
    EXPECT_EQ(count, c.count) << c.name;
    // A null text skips the long value, which is compared as a whole further down; the count
    // guards against looking at an atom that is not there.
    if (c.first && count > 0) EXPECT_STREQ(atom_string(atoms), c.first) << c.name;
  }
  long count = 0;
  t_atom *atoms = nullptr;
  dictionary_getatoms(d, gensym("ZELT_NUMBER"), &count, &atoms);
  // The text comparison above cannot tell the number 42 from a symbol spelled "42", so the type is
  // checked apart.
  EXPECT_EQ(atom_gettype(atoms), atomtype_long);
  dictionary_getatoms(d, gensym("ZELT_TABBED"), &count, &atoms);
  // Index 255 is the last of the 256 atoms kept; w256 to w299 are cut off.
  EXPECT_STREQ(atom_string(atoms + 255), "w255");
  dictionary_getatoms(d, gensym("ZELT_MANY"), &count, &atoms);
  // The same number of words with blanks stays one symbol of full length: the limit counts atoms,
  // not characters.
  EXPECT_EQ(std::string(atom_getsym(atoms)->s_name), many);
  size_t lines = 0;
  // Counts how often the cut-off variable is named in the log, moving on by one character after
  // each hit. The cut must be reported, and just once.
  for (size_t at = logged.find("ZELT_TABBED"); at != std::string::npos; at = logged.find("ZELT_TABBED", at + 1)) ++lines;
  EXPECT_EQ(lines, 1u) << logged;
  object_free(d);
}

TEST(PlatformSysinfo, TheSubsystemsQueriesAnswerAsThePlatform) {
  zel::test::ui::startGui();
  long a = -1, b = -1, c = -1;
  // Started at -2 where the others start at -1: if neither function wrote its results, the
  // comparisons would still fail.
  t_atom_long pa = -2, pb = -2, pc = -2;
  sysinfo_gestalt_get_sysvers(&a, &b, &c);
  cocoa_utils_get_sysvers(&pa, &pb, &pc);
  EXPECT_EQ(a, pa);
  EXPECT_EQ(b, pb);
  EXPECT_EQ(c, pc);
  EXPECT_EQ(sysinfo_gestalt_get_sysv(), cocoa_utils_get_sysv());
  EXPECT_EQ(sysinfo_gestalt_get_systemversion(), cocoa_utils_get_systemversion());
  EXPECT_EQ(sysinfo_gestalt_get_processorcount(), cocoa_utils_get_processorcount());
  EXPECT_EQ((t_atom_long)sysinfo_gestalt_get_physicalmemory(), cocoa_utils_get_physicalmemory());
  EXPECT_EQ(sysinfo_gestalt_get_processname(), cocoa_utils_get_processname());
  EXPECT_EQ(sysinfo_gestalt_get_pid(), cocoa_utils_get_pid());
  EXPECT_EQ(sysinfo_gestalt_get_hostname(), cocoa_utils_get_hostname());
  EXPECT_GT(cocoa_utils_get_processorcount(), 0);
  EXPECT_GT(cocoa_utils_get_physicalmemory(), 0);
  t_atomarray *args = sysinfo_gestalt_get_arguments();
  ASSERT_NE(args, nullptr);
  long count = 0;
  t_atom *atoms = nullptr;
  atomarray_getatoms(args, &count, &atoms);
  ASSERT_GT(count, 0);
  EXPECT_EQ(object_classname(static_cast<t_object *>(atom_getobj(atoms))), gensym("string"));
  object_free(args);
  setenv("ZELT_SAME", "x y", 1);
  t_dictionary *env = sysinfo_gestalt_get_environment();
  unsetenv("ZELT_SAME");
  ASSERT_NE(env, nullptr);
  ASSERT_EQ(dictionary_getatoms(env, gensym("ZELT_SAME"), &count, &atoms), 0);
  // The blank did not split the value, so the subsystem's dictionary quotes as the platform's
  // does.
  ASSERT_EQ(count, 1);
  EXPECT_STREQ(atom_getsym(atoms)->s_name, "x y");
  object_free(env);
}

}  // namespace
