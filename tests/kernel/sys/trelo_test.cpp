/*
 * Checks that the major version is read from text planted in a shared symbol, and that device type
 * numbers map to four-character codes.
 */
#include "zel/trelo.h"

#include <gtest/gtest.h>

#include "kernel/files/pathobject_internal.h"
#include "zel/symbol.h"

using zel::files::fourcc;

TEST(Trelo, MajorVersionFromTheHostText) {
  t_symbol *s = gensym("##TreloVersionString##");
  struct Row {
    const char *text;
    long result, major;
  };
  // "123" must give 12, and rows expecting -7 require a failed call to leave the preset output
  // untouched.
  const Row rows[] = {{"12.0.3", 0, 12}, {"9.1", 0, 9}, {"123", 0, 12}, {"beta", -1, -7}, {"", -1, -7}, {nullptr, -1, -7}};
  for (const Row &row : rows) {
    SCOPED_TRACE(row.text ? row.text : "(none)");
    s->s_thing = reinterpret_cast<t_object *>(const_cast<char *>(row.text));
    long major = -7;
    EXPECT_EQ(trelo_major_version(&major), row.result);
    EXPECT_EQ(major, row.major);
  }
  // Symbols outlive the test, so the planted text is cleared.
  s->s_thing = nullptr;
}

TEST(Trelo, DeviceTypes) {
  const t_fourcc codes[] = {0, fourcc("aaaa"), fourcc("mmmm"), fourcc("iiii"), fourcc("nagg"), fourcc("natt"), 0};
  // -1 cannot index codes, so its expected 0 is chosen separately.
  for (long i = -1; i <= 6; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(tzdvtype_to_fourcharcode(i), i >= 0 ? codes[i] : 0u);
  }
  EXPECT_TRUE(is_processing_tzdv_type(fourcc("aaaa")));
  EXPECT_TRUE(is_processing_tzdv_type(fourcc("iiii")));
  EXPECT_TRUE(is_processing_tzdv_type(fourcc("mmmm")));
  EXPECT_FALSE(is_processing_tzdv_type(fourcc("nagg")));
  EXPECT_FALSE(is_processing_tzdv_type(0));
}
