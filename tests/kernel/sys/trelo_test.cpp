#include "zel/trelo.h"

#include <gtest/gtest.h>

#include "zel/symbol.h"

namespace {

constexpr t_fourcc code(const char (&s)[5]) {
  return ((t_fourcc)(unsigned char)s[0] << 24) | ((t_fourcc)(unsigned char)s[1] << 16) |
         ((t_fourcc)(unsigned char)s[2] << 8) | (t_fourcc)(unsigned char)s[3];
}

}  // namespace

TEST(Trelo, MajorVersionFromTheHostText) {
  t_symbol *s = gensym("##TreloVersionString##");
  struct Row {
    const char *text;
    long result, major;
  };
  const Row rows[] = {{"12.0.3", 0, 12}, {"9.1", 0, 9}, {"123", 0, 12}, {"beta", -1, -7}, {"", -1, -7}, {nullptr, -1, -7}};
  for (const Row &row : rows) {
    SCOPED_TRACE(row.text ? row.text : "(none)");
    s->s_thing = reinterpret_cast<t_object *>(const_cast<char *>(row.text));
    long major = -7;
    EXPECT_EQ(trelo_major_version(&major), row.result);
    EXPECT_EQ(major, row.major);
  }
  s->s_thing = nullptr;
}

TEST(Trelo, DeviceTypes) {
  const t_fourcc codes[] = {0, code("aaaa"), code("mmmm"), code("iiii"), code("nagg"), code("natt"), 0};
  for (long i = -1; i <= 6; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(tzdvtype_to_fourcharcode(i), i >= 0 ? codes[i] : 0u);
  }
  EXPECT_TRUE(is_processing_tzdv_type(code("aaaa")));
  EXPECT_TRUE(is_processing_tzdv_type(code("iiii")));
  EXPECT_TRUE(is_processing_tzdv_type(code("mmmm")));
  EXPECT_FALSE(is_processing_tzdv_type(code("nagg")));
  EXPECT_FALSE(is_processing_tzdv_type(0));
}
