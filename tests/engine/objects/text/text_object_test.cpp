// The text object: its text from messages (numbers formatted, limits) and
// from char matrices (rows, planes, errors), its faces, and what it draws
// into a 64 x 48 frame in each mode, with the state it keeps between draws.
#include <GL/gl.h>

#include <algorithm>
#include <cmath>
#include <array>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "engine/core/gl_geometry_internal.h"
#include "engine/core/ob3d_internal.h"
#include "engine/objects/text/ftgl.h"
#include "engine/objects/text/gl_text_collect.h"
#include "engine/scene/scenegraph_internal.h"
#include "kernel/sys/sysmem_internal.h"
#include "kernel/sys/sysmem_testing.h"
#include "tests/engine/core/gl_testing.h"
#include "tests/engine/objects/text/font_testing.h"
#include "tests/support/test_console.h"

namespace {

// Takes the value as a user would type it, so one string can hold several atoms, as in "0 0 0 1".
// atom_setparse allocates the atoms when it starts from a null pointer, and they are freed here
// once the attribute has been set.
t_zel_err setValue(void *x, const char *name, const char *text) {
  long n = 0;
  t_atom *a = nullptr;
  atom_setparse(&n, &a, text);
  const t_zel_err err = object_attr_setvalueof(x, gensym(name), n, a);
  if (a) sysmem_freeptr(a);
  return err;
}

// Sends the message with the atoms parsed from the text; answers what the
// method returned.
void *sendTyped(void *x, const char *message, const char *text) {
  long n = 0;
  t_atom *a = nullptr;
  // A null or empty text is not parsed at all; the message then goes out with a count of 0 and no
  // atoms.
  if (text && *text) atom_setparse(&n, &a, text);
  t_symbol *s = gensym(message);
  // The first symbol chooses the method, the second is the message name that the method itself
  // receives. The count is widened to the size of a pointer because the arguments are passed on
  // untyped.
  void *answer = object_method(x, s, s, (void *)(t_ptr_int)n, a);
  if (a) sysmem_freeptr(a);
  return answer;
}

// Sends atoms of exact types without parsing, for what a typed text can't say reliably, such as
// the empty symbol or a float of whole value.
void *sendAtoms(void *x, const char *message, std::vector<t_atom> atoms) {
  t_symbol *s = gensym(message);
  return object_method(x, s, s, (void *)(t_ptr_int)atoms.size(), atoms.empty() ? nullptr : atoms.data());
}

t_atom longAtom(t_atom_long v) {
  t_atom a;
  atom_setlong(&a, v);
  return a;
}
t_atom floatAtom(double v) {
  t_atom a;
  atom_setfloat(&a, v);
  return a;
}
t_atom symAtom(const char *s) {
  t_atom a;
  atom_setsym(&a, gensym(s));
  return a;
}

bool textSaid(const zel::test::TestConsole &console, const std::string &text) {
  const std::vector<std::string> lines = vek::test::texts(console);
  return std::find(lines.begin(), lines.end(), text) != lines.end();
}

// Finds a part of a line. It serves mostly to show that no message of a kind came, whatever the
// rest of its text would be.
bool textSaidPart(const zel::test::TestConsole &console, const std::string &part) {
  for (const std::string &l : vek::test::texts(console))
    if (l.find(part) != std::string::npos) return true;
  return false;
}

// A registered char matrix of the given planes, columns and rows, its
// cells from the text (plane after plane of each cell, row after row).
t_object *charMatrix(const char *name, long planes, long columns, long rows, const std::string &cells) {
  t_rvx_matrix_info info;
  rvx_matrix_info_default(&info);
  info.type = _rvx_sym_char;
  info.planecount = planes;
  info.dimcount = 2;
  info.dim[0] = columns;
  info.dim[1] = rows;
  auto *m = static_cast<t_object *>(rvx_object_new(gensym("rvx_matrix"), &info));
  if (!m) return nullptr;
  // Go on with the pointer that registering answers, not with the one passed in.
  m = static_cast<t_object *>(rvx_object_register(m, gensym(name)));
  char *data = nullptr;
  object_method(m, _rvx_sym_getdata, &data);
  // Read back because the matrix sets its own strides. Rows may be padded, so a cell's place is
  // computed from dimstride and not from columns times planes.
  object_method(m, _rvx_sym_getinfo, &info);
  // Runs through the text once, in the order of the loops. Cells beyond its end are set to 0, so a
  // short text need not be padded.
  size_t k = 0;
  for (long r = 0; r < rows; ++r)
    for (long c = 0; c < columns; ++c)
      for (long p = 0; p < planes; ++p)
        data[r * info.dimstride[1] + c * info.dimstride[0] + p] = k < cells.size() ? cells[k++] : 0;
  return m;
}

// Objects made through text() or own() are freed in TearDown, in the order in which they were
// added. A test that frees one itself has to take it out of owned_ first, or it would be freed
// twice.
class TextObject : public ::testing::Test {
 protected:
  void SetUp() override {
    fonttest::startFonts();
    vek::test::startGl();
    ASSERT_TRUE(zel::test::faceInstalled("Liberation Sans"));
    // Comes after the fonts and GL have been started, and runs before every test, so it has to
    // succeed again and again in one process.
    ASSERT_EQ(rvx_gl_text_init(), kVekNone);
  }
  void TearDown() override {
    for (t_object *o : owned_) object_free(o);
    owned_.clear();
  }
  t_rvx_gl_text *text(const char *context = "") {
    auto *x = static_cast<t_rvx_gl_text *>(rvx_object_new(gensym("rvx_gl_text"), gensym(context)));
    if (x) owned_.push_back(&x->ob);
    return x;
  }
  // Takes null as well, so that a failed creation can be passed straight in and asserted on
  // afterwards.
  t_object *own(t_object *o) {
    if (o) owned_.push_back(o);
    return o;
  }
  // A std::string can't be made from a null pointer, so an object without a text answers a word
  // that no test expects.
  static std::string current(t_rvx_gl_text *x) { return x->current_text ? x->current_text : "(none)"; }
  std::vector<t_object *> owned_;
};

TEST_F(TextObject, DefaultsOfANewObject) {
  t_rvx_gl_text *x = text();
  ASSERT_NE(x, nullptr);
  EXPECT_EQ(object_attr_getsym(x, gensym("mode")), gensym("2d"));
  EXPECT_EQ(object_attr_getlong(x, gensym("screenmode")), 1);
  EXPECT_EQ(object_attr_getsym(x, gensym("fontname")), gensym("Helvetica"));
  EXPECT_EQ(object_attr_getlong(x, gensym("fontsize")), 9);
  EXPECT_EQ(object_attr_getlong(x, gensym("floatplaces")), 6);
  EXPECT_EQ(object_attr_getlong(x, gensym("floatchomp")), 1);
  EXPECT_FLOAT_EQ((float)object_attr_getfloat(x, gensym("line_length")), -1.0f);
  EXPECT_FLOAT_EQ((float)object_attr_getfloat(x, gensym("leadscale")), 1.0f);
  EXPECT_EQ(x->text_length, 0) << "nothing to draw until a text comes";
  EXPECT_NE(x->font, nullptr) << "the first font is made at once";
  EXPECT_NE(x->layout, nullptr);
}

// A float is first written with all its places and then loses its trailing zeros: 2.5 becomes
// "2.500000" and then "2.5". Chomping stops at the point, so 3.0 ends as "3.". The messages of a
// case go to one new object in their order.
TEST_F(TextObject, MessagesFormatTheirAtoms) {
  struct Case {
    const char *what;
    const char *attribute, *value;  // set first, when given
    std::vector<std::pair<const char *, std::vector<t_atom>>> messages;
    std::string text;
  };
  const Case cases[] = {
      {"numbers and a symbol", nullptr, nullptr,
       {{"text", {longAtom(1), floatAtom(2.5), symAtom("foo")}}}, "1 2.5 foo"},
      {"no chomping", "floatchomp", "0", {{"text", {longAtom(1), floatAtom(2.5), symAtom("foo")}}},
       "1 2.500000 foo"},
      {"a whole float keeps its point", nullptr, nullptr, {{"text", {floatAtom(3.0)}}}, "3."},
      {"two places", "floatplaces", "2", {{"text", {floatAtom(3.14159)}}}, "3.14"},
      {"no atoms: one space", nullptr, nullptr, {{"text", {}}}, " "},
      {"the empty symbol: one space", nullptr, nullptr, {{"text", {symAtom("")}}}, " "},
      {"append adds a space and the pieces", nullptr, nullptr,
       {{"text", {symAtom("a")}}, {"append", {symAtom("b"), longAtom(2)}}}, "a b 2"},
      {"append to an empty text", nullptr, nullptr, {{"append", {symAtom("x")}}}, "x"},
      {"text replaces", nullptr, nullptr, {{"text", {symAtom("old")}}, {"text", {symAtom("new")}}}, "new"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    t_rvx_gl_text *x = text();
    ASSERT_NE(x, nullptr);
    if (c.attribute) setValue(x, c.attribute, c.value);
    for (const auto &m : c.messages) sendAtoms(x, m.first, m.second);
    EXPECT_EQ(current(x), c.text);
    EXPECT_EQ(x->text_length, (int32_t)c.text.size());
    EXPECT_EQ(x->row_count, 1);
    EXPECT_EQ(x->layout_dirty, 1);
  }
}

// The attribute keeps what was set, even out of range, until a float is formatted; only then is it
// clipped to 0 to 32 and stored back. With 0 places 1.5 is rounded to "2", without a point. A null
// text means that only the attribute is checked.
TEST_F(TextObject, FloatPlacesAreClippedWhenAFloatIsFormatted) {
  struct Case {
    const char *set;
    t_atom_long before, after;
    const char *text;
  };
  const Case cases[] = {{"40", 40, 32, nullptr}, {"-1", -1, 0, "2"}, {"3", 3, 3, "1.5"}};
  for (const Case &c : cases) {
    SCOPED_TRACE(c.set);
    t_rvx_gl_text *x = text();
    setValue(x, "floatplaces", c.set);
    EXPECT_EQ(object_attr_getlong(x, gensym("floatplaces")), c.before);
    sendAtoms(x, "text", {floatAtom(1.5)});
    EXPECT_EQ(object_attr_getlong(x, gensym("floatplaces")), c.after);
    if (c.text) EXPECT_EQ(current(x), c.text);
  }
}

TEST_F(TextObject, TheTextNeverGrowsPast32767Characters) {
  t_rvx_gl_text *x = text();
  const std::string word(200, 'w');
  std::vector<t_atom> atoms(300, symAtom(word.c_str()));
  sendAtoms(x, "text", atoms);
  // The 256 atoms that count would need 256 * 200 + 255 = 51455 characters, so here the limit on
  // characters is what cuts the text.
  EXPECT_EQ(x->text_length, 32767);
  // The stored string has to end exactly where text_length says, with its terminator after the
  // last character.
  EXPECT_EQ(std::strlen(x->message_text), 32767u);
  // A full text stays as it is: append neither grows it nor replaces its end.
  sendAtoms(x, "append", {symAtom("more")});
  EXPECT_EQ(x->text_length, 32767);
  // Only the first 256 atoms count: 100 atoms of 300 are 20100 characters.
  std::vector<t_atom> few(300, symAtom(std::string(99, 'f').c_str()));
  sendAtoms(x, "text", few);
  // 256 words of 99 characters and the 255 spaces between them: 25344 + 255 = 25599. This stays
  // below the character limit, so it shows the limit on atoms alone.
  EXPECT_EQ(x->text_length, 256 * 100 - 1);
}

// The message first clears weight and slant and then sets those it names, so each case starts with
// both set. A number among the atoms is skipped, and "plain" after "bold" does not take the weight
// back.
TEST_F(TextObject, FaceSetsWeightAndSlant) {
  struct Case {
    const char *message, *atoms;
    t_atom_long weight, slant;
  };
  const Case cases[] = {{"face", "bold italic", 1, 1}, {"face", "italic", 0, 1}, {"style", "bold 3 plain", 1, 0},
                        {"face", "", 0, 0}};
  for (const Case &c : cases) {
    SCOPED_TRACE(std::string(c.message) + " " + c.atoms);
    t_rvx_gl_text *x = text();
    setValue(x, "weight", "1");
    setValue(x, "slant", "1");
    // A new object already has marks set. They are cleared here so that the checks see only what
    // the message does.
    x->font_dirty = x->layout_dirty = 0;
    sendTyped(x, c.message, c.atoms);
    EXPECT_EQ(object_attr_getlong(x, gensym("weight")), c.weight);
    EXPECT_EQ(object_attr_getlong(x, gensym("slant")), c.slant);
    EXPECT_EQ(x->font_dirty, 1);
    EXPECT_EQ(x->layout_dirty, 1);
  }
}

TEST_F(TextObject, SettersMarkWhatMustBeRemade) {
  struct Case {
    const char *attribute, *value;
    t_atom_long font, layout;
  };
  // A new font always needs a new layout, so no case marks the font alone. Spacing and alignment
  // touch only the layout. The places of a float and the screen mode remake nothing; the first
  // matters when the next text is formatted.
  const Case cases[] = {{"fontsize", "12", 1, 1}, {"mode", "3d", 1, 1},   {"depth", "0.5", 1, 1},
                        {"tracking", "2", 0, 1},  {"leadscale", "2", 0, 1}, {"line_length", "40", 0, 1},
                        {"align", "1", 0, 1},     {"floatplaces", "2", 0, 0}, {"screenmode", "0", 0, 0}};
  for (const Case &c : cases) {
    SCOPED_TRACE(c.attribute);
    t_rvx_gl_text *x = text();
    x->font_dirty = x->layout_dirty = 0;
    setValue(x, c.attribute, c.value);
    EXPECT_EQ(x->font_dirty, c.font);
    EXPECT_EQ(x->layout_dirty, c.layout);
  }
  t_rvx_gl_text *x = text();
  setValue(x, "fontname", "\"\"");
  EXPECT_EQ(object_attr_getsym(x, gensym("fontname")), gensym("Helvetica")) << "the empty name is ignored";
  sendTyped(x, "size", "-4");
  // The size is raised to at least 1, so -4 ends as 1.
  EXPECT_EQ(object_attr_getlong(x, gensym("fontsize")), 1);
  sendTyped(x, "font", "Arial");
  EXPECT_EQ(object_attr_getsym(x, gensym("fontname")), gensym("Arial"));
}

TEST_F(TextObject, MatrixRowsBecomeLines) {
  // Three rows of four cells: "ab" with two spaces, four zeros, and "c" filled up with zeros by
  // charMatrix.
  own(charMatrix("textrows", 1, 4, 3, std::string("ab  ") + std::string(4, '\0') + "c"));
  t_rvx_gl_text *x = text();
  // The method answers its error code as a pointer, so null means success.
  EXPECT_EQ(sendTyped(x, "rvx_matrix", "textrows"), nullptr);
  // Trailing spaces and zeros are cut from each row, but an empty row still gives its line break.
  EXPECT_EQ(current(x), "ab\n\nc");
  // For a matrix text_length is not the length of the string, which would be 5 here. Code that
  // needs the characters has to measure current_text.
  EXPECT_EQ(x->text_length, 4) << "the column count";
  EXPECT_EQ(x->row_count, 3);
  EXPECT_EQ(x->from_matrix, 1);
  EXPECT_EQ(x->layout_dirty, 1);
  // A message takes the text back.
  sendTyped(x, "text", "hello");
  EXPECT_EQ(current(x), "hello");
  EXPECT_EQ(x->from_matrix, 0);
}

TEST_F(TextObject, ThePlaneChoosesTheBytesOfEachCell) {
  // Two cells of two planes, stored as x a and y b: plane 0 reads "xy" and plane 1 reads "ab". A
  // plane out of range is clipped, so 5 reads plane 1 and -2 reads plane 0.
  own(charMatrix("textplanes", 2, 2, 1, "xayb"));
  struct Case {
    const char *plane;
    const char *text;
  };
  const Case cases[] = {{"0", "xy"}, {"1", "ab"}, {"5", "ab"}, {"-2", "xy"}};
  t_rvx_gl_text *x = text();
  ASSERT_EQ(sendTyped(x, "rvx_matrix", "textplanes"), nullptr);
  for (const Case &c : cases) {
    SCOPED_TRACE(c.plane);
    x->font_dirty = 0;
    setValue(x, "plane", c.plane);
    // The new text is there as soon as the attribute is set; the matrix need not be sent again.
    EXPECT_EQ(current(x), c.text);
    EXPECT_EQ(x->font_dirty, 1);
  }
  // With message text the plane is only kept.
  sendTyped(x, "text", "m");
  x->font_dirty = 0;
  setValue(x, "plane", "0");
  EXPECT_EQ(current(x), "m");
  EXPECT_EQ(x->font_dirty, 0);
}

TEST_F(TextObject, ALongMatrixIsCutTo32768Columns) {
  own(charMatrix("textlong", 1, 40000, 1, std::string(40000, 'a')));
  t_rvx_gl_text *x = text();
  ASSERT_EQ(sendTyped(x, "rvx_matrix", "textlong"), nullptr);
  // One more than a message may hold: a matrix row is cut at 32768, a message text at 32767.
  EXPECT_EQ(x->text_length, 32768);
  EXPECT_EQ(std::strlen(x->current_text), 32768u);
}

TEST_F(TextObject, MatrixErrorsKeepTheOldText) {
  t_rvx_matrix_info info;
  rvx_matrix_info_default(&info);
  info.type = _rvx_sym_float32;
  info.dimcount = 2;
  info.dim[0] = info.dim[1] = 2;
  t_object *floats = own(static_cast<t_object *>(rvx_object_new(gensym("rvx_matrix"), &info)));
  ASSERT_NE(floats, nullptr);
  rvx_object_register(floats, gensym("textfloats"));
  t_rvx_gl_text *x = text();
  sendTyped(x, "text", "kept");
  {
    zel::test::TestConsole console;
    // An answer other than null is the error. Each console lives only for its block, so each
    // message is matched to its own attempt.
    EXPECT_NE(sendTyped(x, "rvx_matrix", "textfloats"), nullptr);
    EXPECT_TRUE(textSaid(console, "rvx.gl.text: please give me matrices of type char."));
  }
  EXPECT_EQ(current(x), "kept");
  {
    zel::test::TestConsole console;
    EXPECT_NE(sendTyped(x, "rvx_matrix", "textnosuchmatrix"), nullptr);
    EXPECT_TRUE(textSaid(console, "rvx.gl.text: couldn't get matrix object textnosuchmatrix."));
  }
  EXPECT_EQ(current(x), "kept");
}

// Every allocation the matrix text makes may fail: the object then says so
// and keeps its old text whole, or it has the new text whole.
TEST_F(TextObject, AFailedMatrixTextKeepsTheOldText) {
  own(charMatrix("textfail", 1, 3, 2, "abcdef"));
  bool failedOnce = false;
  // Each round lets one more allocation pass before one fails. Once skip is beyond the last
  // allocation the method makes, the message succeeds, and the other branch below is checked.
  for (long skip = 0; skip < 40; ++skip) {
    SCOPED_TRACE(skip);
    t_rvx_gl_text *x = text();
    sendTyped(x, "text", "old");
    zel::test::TestConsole console;
    // Made before the failure is armed, so that the only allocations counted are those of the
    // message.
    const std::vector<t_atom> name = {symAtom("textfail")};
    zel::sysmem::failAllocationAfter(skip);
    void *answer = sendAtoms(x, "rvx_matrix", name);
    // Switched off at once, before the checks below and the next round's new object can run into
    // it.
    zel::sysmem::failAllocationAfter(-1);
    if (answer) {
      failedOnce = true;
      EXPECT_EQ(current(x), "old");
      EXPECT_FALSE(vek::test::texts(console).empty()) << "a failure is said";
    } else {
      EXPECT_EQ(current(x), "abc\ndef");
    }
  }
  // Without this the test would also pass if no allocation had ever been made to fail.
  EXPECT_TRUE(failedOnce);
}

TEST_F(TextObject, AFreedObjectIsNoLongerTheFontTarget) {
  t_rvx_gl_text *a = text();
  ASSERT_EQ(vek::fontTarget(), &a->ob) << "a new object made its font for itself";
  // Taken off the list before it is freed, or TearDown would free it a second time.
  owned_.pop_back();
  object_free(&a->ob);
  EXPECT_EQ(vek::fontTarget(), nullptr);
  t_rvx_gl_text *b = text();
  t_rvx_gl_text *c = text();
  ASSERT_EQ(vek::fontTarget(), &c->ob);
  // The object freed here is not the target, as a later one has taken its place. Freeing may clear
  // the global target only when it is the object's own.
  owned_.erase(std::find(owned_.begin(), owned_.end(), &b->ob));
  object_free(&b->ob);
  EXPECT_EQ(vek::fontTarget(), &c->ob) << "another object's target stays";
}

// ---- drawing

struct Box {
  long left = 9999, top = 9999, right = -1, bottom = -1, count = 0;
  long width() const { return count ? right - left + 1 : 0; }
  long height() const { return count ? bottom - top + 1 : 0; }
};

// The covered pixels (any channel above the threshold), rows from the top.
Box inkOf(t_object *matrix, int threshold = 64) {
  Box b;
  for (long y = 0; y < 48; ++y)
    for (long xx = 0; xx < 64; ++xx) {
      int v[4] = {0, 0, 0, 0};
      std::sscanf(vek::test::cell(matrix, xx, y).c_str(), "%d %d %d %d", v, v + 1, v + 2, v + 3);
      // The first plane, alpha, is left out: the frame is erased with an alpha of 1, so counting
      // it would make every pixel ink.
      if (std::max({v[1], v[2], v[3]}) <= threshold) continue;
      ++b.count;
      b.left = std::min(b.left, xx), b.right = std::max(b.right, xx);
      b.top = std::min(b.top, y), b.bottom = std::max(b.bottom, y);
    }
  return b;
}

// The ink of a character as the host draws it for a 2-D glyph of the size.
Box hostInk(const char *c, t_atom_long fontsize, t_object *target) {
  Box b;
  vek::setFontTarget(target);
  vek::FT_Face face = nullptr;
  if (vek::FT_New_Face(nullptr, "Helvetica", 0, &face, target) != 0) return b;
  vek::FT_Set_Char_Size(face, 0, (long)fontsize, 72, 72);
  vek::FT_Load_Glyph(face, (unsigned long)(unsigned char)c[0], 0);
  vek::FT_Render_Glyph(face->glyph, 0);
  const vek::FT_GlyphSlot s = face->glyph;
  for (long y = 0; y < s->rows; ++y)
    for (long xx = 0; xx < s->width; ++xx) {
      // Rows of the bitmap lie pitch bytes apart, which may be more than the width. The threshold
      // is the same as inkOf's default, so both boxes count the same pixels as ink.
      if (s->buffer[y * s->pitch + xx] <= 64) continue;
      ++b.count;
      b.left = std::min(b.left, xx), b.right = std::max(b.right, xx);
      b.top = std::min(b.top, y), b.bottom = std::max(b.bottom, y);
    }
  vek::FT_Done_Face(face);
  return b;
}

// The matrix, the render and the texts find each other by the one name "textframe", so the matrix
// has to exist before the render that draws into it, and the render before any text.
class TextFrame : public TextObject {
 protected:
  void SetUp() override {
    TextObject::SetUp();
    matrix_ = own(vek::test::newMatrix("textframe", 64, 48));
    ASSERT_NE(matrix_, nullptr);
    render_ = own(static_cast<t_object *>(rvx_object_new(gensym("rvx_gl_render"), gensym("textframe"))));
    ASSERT_NE(render_, nullptr);
    setValue(render_, "erase_color", "0 0 0 1");
    ASSERT_EQ(vek::test::call(render_, "setup"), KERR_NONE);
  }
  void TearDown() override {
    // The text goes before its render and context.
    std::reverse(owned_.begin(), owned_.end());
    TextObject::TearDown();
    // The current scenegraph and context are global and belong to what was just freed, so the next
    // test must not find them.
    rvx_gl_scenegraph_set_current(nullptr);
    rvx_gl_set_context(nullptr);
  }
  // One whole frame. The tests read the matrix only after this, once the swap is done.
  void frame() {
    ASSERT_EQ(vek::test::call(render_, "erase"), KERR_NONE);
    ASSERT_EQ(vek::test::call(render_, "draw"), KERR_NONE);
    ASSERT_EQ(vek::test::call(render_, "swap"), KERR_NONE);
  }
  // Makes a white text of the mode and words but draws nothing yet; that takes a call of frame().
  // Attributes set in between are seen by the first draw.
  t_rvx_gl_text *drawn(const char *mode, const char *words) {
    t_rvx_gl_text *x = text("textframe");
    setValue(x, "mode", mode);
    setValue(x, "color", "1 1 1 1");
    sendTyped(x, "text", words);
    return x;
  }
  t_object *matrix_ = nullptr;
  t_object *render_ = nullptr;
};

TEST_F(TextFrame, TwoDimensionalGlyphsCoverTheHostsInkAtTheProjectedOrigin) {
  t_rvx_gl_text *x = drawn("2d", "T");
  setValue(x, "fontsize", "24");
  frame();
  const Box ink = inkOf(matrix_);
  const Box host = hostInk("T", 24, &x->ob);
  // Makes sure that the host drew a real glyph; otherwise two nearly empty boxes would agree
  // within the tolerances.
  ASSERT_GT(host.count, 20);
  EXPECT_NEAR(ink.width(), host.width(), 1);
  EXPECT_NEAR(ink.height(), host.height(), 1);
  EXPECT_NEAR(ink.count, host.count, host.count / 5);
  // The origin projects to the middle of the frame; the glyph's cell hangs
  // from its top left there, so the ink lies right of the middle.
  EXPECT_GE(ink.left, 31);
  // The middle column is 32, the host's left margin comes on top, and one pixel is allowed for
  // rounding.
  EXPECT_LE(ink.left, 32 + host.left + 1);
  EXPECT_EQ(x->bound_texid, 0) << "the bound atlas is forgotten after the draw";
  EXPECT_EQ(linklist_getsize(x->texture_list), 1);
}

// Off screen mode a glyph pixel is 0.005 world units: at the camera's
// distance of 2 with its 45 degree lens, 24 / (2 tan(22.5)) pixels a unit.
TEST_F(TextFrame, OffScreenModeAGlyphPixelIsAFractionOfAWorldUnit) {
  t_rvx_gl_text *x = drawn("2d", "T");
  setValue(x, "fontsize", "24");
  setValue(x, "screenmode", "0");
  // Small enough that a tall face's glyph, hanging up from the middle of
  // the 48-pixel frame, is not cut at its top edge.
  setValue(x, "scale", "6 6 6");
  frame();
  const Box ink = inkOf(matrix_);
  const Box host = hostInk("T", 24, &x->ob);
  // Half the frame's 48 rows over the tangent, at distance 2: 24 / 0.828 is about 29 pixels a
  // unit. With the scale of 6 a host pixel becomes 0.005 * 6 * 29, about 0.87 of a frame pixel.
  const double pixelsPerUnit = 24.0 / (2.0 * std::tan(22.5 * M_PI / 180.0));
  ASSERT_LT(host.height() * 0.005 * 6 * pixelsPerUnit, 22) << "the glyph fits above the middle";
  EXPECT_NEAR(ink.height(), host.height() * 0.005 * 6 * pixelsPerUnit, 1.5);
  EXPECT_NEAR(ink.width(), host.width() * 0.005 * 6 * pixelsPerUnit, 1.5);
}

// Without a destination size there is no screen projection: the draw must
// pop only what it pushed, or the scene would stop drawing.
TEST_F(TextFrame, WithoutADestinationSizeTheMatrixStacksStayPaired) {
  t_rvx_gl_text *x = drawn("2d", "T");
  // The first frame shows that the text can be drawn and leaves its font made, so the later draw
  // gets as far as the matrix stacks.
  frame();
  ASSERT_GT(inkOf(matrix_).count, 0);
  auto *state = static_cast<t_rvx_gl_state *>(object_method(x, gensym("get_state")));
  ASSERT_NE(state, nullptr);
  // The depths before the draw. After it both have to be the same, as one pop too many would take
  // away an entry of the scene, and one too few would leave one behind.
  const t_atom_long modelview = linklist_getsize(state->modelview_stack);
  const t_atom_long projection = linklist_getsize(state->projection_stack);
  setValue(x, "dest_dim", "0 0");
  {
    zel::test::TestConsole console;
    // Called directly and not through the render, so that only this draw can have changed the
    // stacks.
    EXPECT_EQ(rvx_gl_text_draw(x), KERR_NONE);
    EXPECT_FALSE(textSaidPart(console, "underflow"));
  }
  EXPECT_EQ(linklist_getsize(state->modelview_stack), modelview);
  EXPECT_EQ(linklist_getsize(state->projection_stack), projection);
  frame();
  EXPECT_GT(inkOf(matrix_).count, 0) << "the scene still draws";
}

TEST_F(TextFrame, OutlineTextDrawsNothing) {
  t_rvx_gl_text *x = drawn("outline", "TTT");
  setValue(x, "scale", "0.5 0.5 0.5");
  frame();
  // The threshold of 0 counts even the faintest pixel. The font and the cleared layout mark below
  // show that the draw did its work and did not simply stop early.
  EXPECT_EQ(inkOf(matrix_, 0).count, 0);
  EXPECT_NE(x->font, nullptr);
  EXPECT_EQ(x->layout_dirty, 0);
}

TEST_F(TextFrame, EveryModeDrawsWithoutAnEngineError) {
  for (const char *mode : {"2d", "3d", "outline"}) {
    SCOPED_TRACE(mode);
    t_rvx_gl_text *x = drawn(mode, "ab");
    // The console is made after the text, so it holds only what the frame itself says.
    zel::test::TestConsole console;
    frame();
    EXPECT_FALSE(textSaidPart(console, "rvx_gl_text_draw")) << "no GL error";
    EXPECT_FALSE(textSaidPart(console, "underflow"));
    EXPECT_FALSE(textSaidPart(console, "not bound"));
    // The text stays in the scene until TearDown, so it is switched off, or the next mode's frame
    // would draw it as well.
    setValue(x, "enable", "0");
  }
}

// A white "O" of depth 0 seen edge-on (turned a quarter about y) is no
// more than a line; with depth its side walls face the camera.
TEST_F(TextFrame, DepthAddsTheSideWalls) {
  struct Case {
    const char *depth;
    bool walls;
  };
  for (const Case &c : {Case{"0", false}, Case{"0.5", true}}) {
    SCOPED_TRACE(c.depth);
    t_rvx_gl_text *x = drawn("3d", "O");
    setValue(x, "depth", c.depth);
    setValue(x, "rotatexyz", "0 90 0");
    frame();
    const Box ink = inkOf(matrix_);
    if (c.walls) {
      EXPECT_GT(ink.width(), 4);
      EXPECT_GT(ink.height(), 8);
    } else {
      // Seen from the side, a flat glyph may still touch a column or two of pixels, so the check
      // is not for 0.
      EXPECT_LE(ink.width(), 2);
    }
    // Switched off so that its walls or edge can't count as ink of the next case.
    setValue(x, "enable", "0");
  }
}

// The lit solid O: its ring shows, its hole stays erased.
TEST_F(TextFrame, ALitExtrudedOShowsItsRingAndHole) {
  t_rvx_gl_text *x = drawn("3d", "O");
  setValue(x, "depth", "0.3");
  setValue(x, "lighting_enable", "1");
  setValue(x, "position", "-0.38 -0.37 0");
  frame();
  // The threshold is low because lit faces can be much darker than the white of the text.
  const Box ink = inkOf(matrix_, 8);
  ASSERT_GT(ink.count, 50) << "the ring is lit";
  // The middle of the ink's box. For an "O" this lies in the hole, so the test needs no fixed
  // pixel, only that the ring is wholly in the frame.
  const long cx = (ink.left + ink.right) / 2, cy = (ink.top + ink.bottom) / 2;
  int v[4] = {0, 0, 0, 0};
  std::sscanf(vek::test::cell(matrix_, cx, cy).c_str(), "%d %d %d %d", v, v + 1, v + 2, v + 3);
  EXPECT_EQ(std::max({v[1], v[2], v[3]}), 0) << "the hole at " << cx << "," << cy;
  EXPECT_GT(ink.width(), 10);
}

TEST_F(TextFrame, LineLengthBreaksLinesOnlyWhenPositive) {
  t_rvx_gl_text *x = drawn("outline", "a few words here");
  frame();
  const float whole = ftglGetFontAdvance(x->font, "a few words here");
  // The default of -1 does not reach the layout. It gets the advance of the whole text and 1 more,
  // so the last character can't cross the limit and the text stays on one line.
  EXPECT_FLOAT_EQ(ftglGetLayoutLineLength(x->layout), whole + 1.0f);
  float box[6];
  ftglGetLayoutBBox(x->layout, x->current_text, box);
  // The box is the lower x, y, z and then the upper ones, so 4 less 1 is its height.
  const float oneLine = box[4] - box[1];
  setValue(x, "line_length", "0");
  frame();
  // 0 is treated like a negative value and not as a line without room.
  EXPECT_FLOAT_EQ(ftglGetLayoutLineLength(x->layout), whole + 1.0f);
  setValue(x, "line_length", "1.5");
  // A new line length only marks the layout and reaches it at the next draw, so the frame has to
  // come before the check.
  frame();
  EXPECT_FLOAT_EQ(ftglGetLayoutLineLength(x->layout), 1.5f);
  ftglGetLayoutBBox(x->layout, x->current_text, box);
  EXPECT_GT(box[4] - box[1], 2 * oneLine) << "a short line length breaks the words";
}

TEST_F(TextFrame, AlignReachesTheLayoutAtOnce) {
  t_rvx_gl_text *x = drawn("outline", "ab");
  frame();
  setValue(x, "align", "2");
  // Checked without a frame in between: unlike the line length, the alignment is passed on by the
  // setter itself, and the layout is still marked.
  EXPECT_EQ(ftglGetLayoutAlignement(x->layout), 2);
  EXPECT_EQ(x->layout_dirty, 1);
}

TEST_F(TextFrame, ThreeDimensionalTextGathersItsTrianglesForBounds) {
  t_rvx_gl_text *x = drawn("3d", "lo");
  setValue(x, "depth", "0.2");
  frame();
  ASSERT_NE(x->chunk_chain, nullptr);
  EXPECT_EQ(x->chunk_chain->prim, gensym("triangles"));
  EXPECT_EQ(object_attr_getlong(x, gensym("boundcalc")), 0);
  t_rvx_glchunk *chain = x->chunk_chain;
  frame();
  // The same pointer after a second frame means that the triangles were not gathered again.
  EXPECT_EQ(x->chunk_chain, chain) << "an unchanged layout keeps its chain";
  sendTyped(x, "text", "lo lo");
  frame();
  // Only its presence is checked after the new text. A new chain may be given the old address, so
  // comparing pointers would prove nothing.
  ASSERT_NE(x->chunk_chain, nullptr);
}

// Matrix output 2 puts out the laid-out triangles moved by the object's
// transform, and draws nothing itself.
TEST_F(TextFrame, MatrixOutputSendsTheLaidOutTriangles) {
  t_rvx_gl_text *x = drawn("3d", "l");
  setValue(x, "matrixoutput", "2");
  setValue(x, "position", "1 0 0");
  frame();
  ASSERT_NE(x->chunk_chain, nullptr);
  auto *out = static_cast<t_rvx_glchunk *>(x->ob3d->transformed_chunk);
  ASSERT_NE(out, nullptr);
  t_rvx_matrix_info in, moved;
  object_method(x->chunk_chain->m_vertex, _rvx_sym_getinfo, &in);
  object_method(out->m_vertex, _rvx_sym_getinfo, &moved);
  // Moving the triangles keeps their vertices one for one, so the first vertices of both chunks
  // can be compared directly: x is 1 more, y is the same.
  ASSERT_EQ(moved.dim[0], in.dim[0]);
  ASSERT_GT(in.dim[0], 0);
  char *a = nullptr, *b = nullptr;
  object_method(x->chunk_chain->m_vertex, _rvx_sym_getdata, &a);
  object_method(out->m_vertex, _rvx_sym_getdata, &b);
  const auto *p = reinterpret_cast<const float *>(a), *q = reinterpret_cast<const float *>(b);
  EXPECT_NEAR(q[0], p[0] + 1.0f, 1e-5);
  EXPECT_NEAR(q[1], p[1], 1e-5);
  EXPECT_EQ(inkOf(matrix_).count, 0);
}

TEST_F(TextFrame, MultipleDrawMakesOneOutputGeometryOfTheChain) {
  t_rvx_gl_text *x = drawn("3d", "i");
  setValue(x, "multiple_draw", "1");
  frame();
  auto *g = static_cast<t_object *>(object_method(x, gensym("get_geometry")));
  ASSERT_NE(g, nullptr);
  // The geometry handed out is the object's own and not a copy, so the test does not free it.
  EXPECT_EQ(g, x->output_geometry);
  EXPECT_NE(x->output_geometry_data, nullptr);
  ASSERT_NE(x->chunk_chain, nullptr);
  t_rvx_matrix_info info;
  object_method(x->chunk_chain->m_vertex, _rvx_sym_getinfo, &info);
  // Every vertex of the chain has to be in the geometry. It is checked against the chain because
  // the number itself depends on the installed font.
  EXPECT_EQ(reinterpret_cast<t_rvx_gl_geometry *>(g)->count, info.dim[0]);
  EXPECT_EQ(object_attr_getlong(x, gensym("matrixoutput")), 0);
  EXPECT_GT(inkOf(matrix_).count, 0) << "the geometry was drawn";
}

TEST_F(TextFrame, AFontThatCannotBeMadeFailsTheDraw) {
  t_rvx_gl_text *x = drawn("2d", "ab");
  // Not one of the modes the other tests draw with. Setting it raises no error; the failure comes
  // when the draw tries to make the font again.
  setValue(x, "mode", "flat");
  zel::test::TestConsole console;
  EXPECT_EQ(vek::test::call(x, "ob3d_draw"), (t_zel_err)RVX_ERR_EROR);
  EXPECT_TRUE(textSaid(console, "rvx.gl.text: error creating font"));
  // The old font is gone even though no new one could be made, so the object never draws with a
  // font of another mode.
  EXPECT_EQ(x->font, nullptr);
}

TEST_F(TextFrame, ClosingTheContextFreesEverythingAndTheNextDrawStartsAfresh) {
  t_rvx_gl_text *x = drawn("3d", "ab");
  // Depth and multiple draw make the object build its geometry list, chain and output geometry, so
  // that the closing has all of them to free.
  setValue(x, "depth", "0.2");
  setValue(x, "multiple_draw", "1");
  frame();
  ASSERT_NE(x->geometry_list, nullptr);
  ASSERT_NE(x->chunk_chain, nullptr);
  object_method(x, gensym("dest_closing"));
  EXPECT_EQ(x->font, nullptr);
  EXPECT_EQ(x->layout, nullptr);
  EXPECT_EQ(x->texture_list, nullptr);
  EXPECT_EQ(x->geometry_list, nullptr);
  EXPECT_EQ(x->chunk_chain, nullptr);
  EXPECT_EQ(x->output_geometry, nullptr);
  EXPECT_EQ(x->output_geometry_data, nullptr);
  // The mark is what makes the next frame build everything again. Without it the draw would run
  // into the null font.
  EXPECT_EQ(x->font_dirty, 1);
  frame();
  EXPECT_NE(x->font, nullptr);
  EXPECT_NE(x->chunk_chain, nullptr);
  EXPECT_GT(inkOf(matrix_).count, 0);
}

// A new context drops the font and its layout together (a layout must not
// outlive the font it was given); the next draw makes both again.
TEST_F(TextFrame, ANewContextRemakesTheFontAtTheNextDraw) {
  t_rvx_gl_text *x = drawn("2d", "ab");
  frame();
  ASSERT_NE(x->font, nullptr);
  // Sent without dest_closing before it, so the change alone has to drop what belonged to the old
  // context.
  object_method(x, gensym("dest_changed"));
  EXPECT_EQ(x->font, nullptr);
  EXPECT_EQ(x->layout, nullptr);
  EXPECT_EQ(x->font_dirty, 1);
  EXPECT_EQ(x->layout_dirty, 1);
  frame();
  EXPECT_NE(x->font, nullptr);
  EXPECT_NE(x->layout, nullptr);
  EXPECT_GT(inkOf(matrix_).count, 0);
}

TEST_F(TextFrame, NoTextDrawsNothingAndSucceeds) {
  // Made without a text message, so text_length is still 0 and the draw returns before it remakes
  // the font, which is why the mark below is still set.
  t_rvx_gl_text *x = text("textframe");
  EXPECT_EQ(vek::test::call(x, "ob3d_draw"), KERR_NONE);
  EXPECT_EQ(x->font_dirty, 1) << "nothing was made";
}

}  // namespace
