// The object box's text services for its completion list: the token the
// caret is in, and the text with its class name replaced.
#include "tests/patcheredit/patcheredit_testing.h"

namespace zel::test {
namespace {

class ObjectBoxText : public EditTest {
 protected:
  t_object *objectBox() {
    t_object *p = patcherOf({box("newobj", "edcell", "obj-1", R"(,"patching_rect":[10,10,80,20])")});
    return p ? jpatcher_getboxfromid(p, gensym("obj-1")) : nullptr;
  }
};

TEST_F(ObjectBoxText, TheTokenModeTellsTheClassNameArgumentsAndAttributesApart) {
  t_object *b = objectBox();
  ASSERT_NE(b, nullptr);
  const struct {
    const char *text;
    long caret, mode, start;
  } rows[] = {
      {"  metro 10 @active 1", 4, 0, 2},   // in the class name
      {"  metro 10 @active 1", 7, 0, 2},   // at the end of the name
      {"  metro 10 @active 1", 9, 2, 2},   // inside an argument, an "@" word later
      {"metro 10 20", 8, 1, 0},            // arguments only
      {"metro", 5, 0, 0},                  // no space after the name
      {"metro a@b", 7, 1, 0},              // "@" inside a word is no attribute
  };
  for (const auto &row : rows) {
    SCOPED_TRACE(testing::Message() << row.text << " " << row.caret);
    long start = -1;
    EXPECT_EQ((long)(t_ptr_int)object_method(b, gensym("tokenmode"), row.text, (void *)(t_ptr_int)row.caret, &start),
              row.mode);
    EXPECT_EQ(start, row.start);
  }
}

TEST_F(ObjectBoxText, ReplacingTheNameKeepsTheArgumentsAndDropsLeadingSpaces) {
  t_object *b = objectBox();
  ASSERT_NE(b, nullptr);
  const struct {
    const char *text, *want;
  } rows[] = {{"  met 10 @active 1", "metro 10 @active 1"}, {"met", "metro"}, {"", "metro"}};
  for (const auto &row : rows) {
    SCOPED_TRACE(row.text);
    char *made = nullptr;
    long a = -1, c = -1;
    const long n = (long)(t_ptr_int)object_method(b, gensym("replacenametext"), "metro", row.text, nullptr, &made,
                                                  &a, &c);
    ASSERT_NE(made, nullptr);
    EXPECT_STREQ(made, row.want);
    EXPECT_EQ(n, 5);
    EXPECT_EQ(a, 5);
    EXPECT_EQ(c, 5);
    sysmem_freeptr(made);
  }
}

}  // namespace
}  // namespace zel::test
