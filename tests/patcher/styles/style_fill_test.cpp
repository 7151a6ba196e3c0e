// Fills: descriptions from dictionaries, colours along a gradient, and
// setting and reading fill attributes and their companions.

#include <cmath>

#include "tests/patcher/styles/style_testing.h"

namespace zel::test {
namespace {

using Fills = StyleTest;

// Checks fills at two levels: the plain t_fillspec that fillspec_fromdictionary fills in from a
// dictionary, and the fill attribute of a box, with its inherited and own states. The attribute
// tests set a colour or a single companion value and then look at the box's own fill dictionary,
// which is null as long as the fill is inherited. The first local change copies the inherited
// fill, so the parts that were not set stay filled in.
TEST_F(Fills, AnglesAndPoints) {
  struct Row {
    const char *json;
    double angle;
    t_pt pt1, pt2;
  };
  // Explicit points win and the angle is derived from them: y grows downwards, so (0,0) to (1,1)
  // runs down to the right, which is 315. With only an angle, the line is centred and 0.9 long, so
  // 0 gives x from 0.05 to 0.95. With neither, the angle is 270, top to bottom.
  const Row rows[] = {
      {R"({"type":"gradient","pt1":[0,0],"pt2":[1,1]})", 315, {0, 0}, {1, 1}},
      {R"({"type":"gradient","angle":0})", 0, {0.05, 0.5}, {0.95, 0.5}},
      {R"({"type":"gradient","angle":270})", 270, {0.5, 0.05}, {0.5, 0.95}},
      {R"({"type":"gradient"})", 270, {0.5, 0.05}, {0.5, 0.95}},
  };
  for (const Row &r : rows) {
    SCOPED_TRACE(r.json);
    t_dictionary *d = dictFrom(r.json);
    t_fillspec fs{};
    fillspec_fromdictionary(d, &fs);
    EXPECT_NEAR(fs.angle, r.angle, 1e-9);
    EXPECT_NEAR(fs.pt1.x, r.pt1.x, 1e-9);
    EXPECT_NEAR(fs.pt1.y, r.pt1.y, 1e-9);
    EXPECT_NEAR(fs.pt2.x, r.pt2.x, 1e-9);
    EXPECT_NEAR(fs.pt2.y, r.pt2.y, 1e-9);
    EXPECT_EQ(fs.type, 1);
    // None of the rows gives a proportion, so 0.5 is the fallback for a bare description. The
    // inherited default gradient uses 0.39 instead.
    EXPECT_NEAR(fs.proportion, 0.5, 1e-12);
    freeobject(reinterpret_cast<t_object *>(d));
  }
}

TEST_F(Fills, ColoursAtTheEndsOfAGradient) {
  t_dictionary *d = dictFrom(R"({"type":"gradient","color1":[0.1,0.2,0.3,1],"color2":[0.9,0.8,0.7,0.5]})");
  t_fillspec fs{};
  fillspec_fromdictionary(d, &fs);
  // Gradient colours come back in eight-bit steps: 0.5 * 255 is 127.5, rounds to 128 and gives
  // about 0.502. The solid case below must skip this rounding.
  auto eight = [](double v) { return std::round(v * 255) / 255; };
  t_jrgba c;
  fillspec_getfillcolor_atposition(&fs, &c, 0);
  expectColour({c.red, c.green, c.blue, c.alpha}, {eight(0.1), eight(0.2), eight(0.3), 1});
  fillspec_getfillcolor_atposition(&fs, &c, 1);
  expectColour({c.red, c.green, c.blue, c.alpha}, {eight(0.9), eight(0.8), eight(0.7), eight(0.5)});
  // A solid fill gives its colour unchanged.
  fs.type = 0;
  fs.color = {0.123, 0.456, 0.789, 1};
  fillspec_getfillcolor_atposition(&fs, &c, 0.3);
  expectColour({c.red, c.green, c.blue, c.alpha}, {0.123, 0.456, 0.789, 1});
  freeobject(reinterpret_cast<t_object *>(d));
}

TEST_F(Fills, BgcolorOnAFillOnlyObjectMakesTheFillSolid) {
  t_object *p = empty();
  t_object *b = styled(p, "", true);
  setColour(b, "bgcolor", {0.2, 0.4, 0.6, 1});
  // Runs work queued for the main thread before the fill is inspected.
  drain();
  t_dictionary *own = ownFill(b, "bgfillcolor");
  ASSERT_NE(own, nullptr);
  t_fillspec fs{};
  fillspec_fromdictionary(own, &fs);
  // Type 0 is the solid fill. The colour set as bgcolor is stored in the fill, and reading bgcolor
  // returns it from there.
  EXPECT_EQ(fs.type, 0);
  expectColour(colour(b, "bgcolor"), {0.2, 0.4, 0.6, 1});
}

TEST_F(Fills, AColourOnAnInheritedFillMakesADefaultGradientSolid) {
  t_object *p = empty();
  t_object *b = styled(p);
  setColour(b, "bgfillcolor", {0.3, 0.3, 0.3, 1});
  t_dictionary *own = ownFill(b, "bgfillcolor");
  ASSERT_NE(own, nullptr);
  t_symbol *type = nullptr;
  dictionary_getsym(own, gensym("type"), &type);
  EXPECT_EQ(type, gensym("color"));
  expectColour(fillColour(own, "color"), {0.3, 0.3, 0.3, 1});
  // Only the type and "color" change. Both gradient colours, the angle and the proportion are
  // carried over from the inherited fill, so the own dictionary is complete.
  expectColour(fillColour(own, "color1"), {96 / 255., 98 / 255., 102 / 255., 1});
  expectColour(fillColour(own, "color2"), {74 / 255., 79 / 255., 77 / 255., 1});
  double angle = 0, proportion = 0;
  dictionary_getfloat(own, gensym("angle"), &angle);
  dictionary_getfloat(own, gensym("proportion"), &proportion);
  EXPECT_EQ(angle, 270);
  EXPECT_NEAR(proportion, 0.39, 1e-12);
  EXPECT_EQ(object_attr_getinherited(b, gensym("bgfillcolor")), 0);
}

TEST_F(Fills, WhileAModernDocumentIsReadTheDictionaryEntryWins) {
  t_object *p = empty();
  t_object *b = styled(p);
  t_dictionary *saved = dictFrom(R"({"bgfillcolor_dictionary":{"type":"color","color":[0,1,0,1]}})");
  // Binding the dictionary to the symbol #D makes it the document being read. Since it holds
  // bgfillcolor_dictionary, the plain colour set next is ignored and no own fill appears.
  gensym("#D")->s_thing = reinterpret_cast<t_object *>(saved);
  setColour(b, "bgfillcolor", {1, 0, 0, 1});
  // Unbound before the second set, which must now take effect, and before the dictionary is freed,
  // so the symbol never points at freed memory.
  gensym("#D")->s_thing = nullptr;
  EXPECT_EQ(ownFill(b, "bgfillcolor"), nullptr);
  setColour(b, "bgfillcolor", {1, 0, 0, 1});
  ASSERT_NE(ownFill(b, "bgfillcolor"), nullptr);
  freeobject(reinterpret_cast<t_object *>(saved));
}

TEST_F(Fills, CompanionAttributesReadAndWriteSingleKeys) {
  t_object *p = empty();
  t_object *b = styled(p);
  // The box has no fill of its own yet, so this reads the type of the inherited gradient.
  EXPECT_EQ(object_attr_getsym(b, gensym("bgfillcolor_type")), gensym("gradient"));
  object_attr_setfloat(b, gensym("bgfillcolor_angle"), 45);
  t_dictionary *own = ownFill(b, "bgfillcolor");
  ASSERT_NE(own, nullptr);
  double angle = 0;
  dictionary_getfloat(own, gensym("angle"), &angle);
  EXPECT_EQ(angle, 45);
  EXPECT_NEAR(object_attr_getfloat(b, gensym("bgfillcolor_angle")), 45, 1e-9);
  // The rest came from the fill it inherited.
  expectColour(fillColour(own, "color1"), {96 / 255., 98 / 255., 102 / 255., 1});
  // The patcher's own fill is untouched.
  EXPECT_EQ(ownFill(p, "bgfillcolor"), nullptr);
}

TEST_F(Fills, FillKeysGoIntoADictionaryAndBack) {
  t_object *p = empty();
  t_object *a = styled(p);
  object_attr_setfloat(a, gensym("bgfillcolor_proportion"), 0.25);
  t_dictionary *d = dictionary_new();
  // Writes the fill as flat keys with the given prefix, the form in which fill_fromdictionary
  // reads it back below.
  fill_appendtodictionary(ownFill(a, "bgfillcolor"), gensym("bgfillcolor"), d);
  double proportion = 0;
  dictionary_getfloat(d, gensym("bgfillcolor_proportion"), &proportion);
  EXPECT_NEAR(proportion, 0.25, 1e-6);
  t_object *b = styled(p);
  fill_fromdictionary(b, gensym("bgfillcolor"), d, 0);
  ASSERT_NE(ownFill(b, "bgfillcolor"), nullptr);
  EXPECT_NEAR(object_attr_getfloat(b, gensym("bgfillcolor_proportion")), 0.25, 1e-6);
  // Loaded keys count as a local value, so the second box no longer inherits its fill.
  EXPECT_EQ(object_attr_getinherited(b, gensym("bgfillcolor")), 0);
  freeobject(reinterpret_cast<t_object *>(d));
}

}  // namespace
}  // namespace zel::test
