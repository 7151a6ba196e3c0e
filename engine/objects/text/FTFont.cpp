// FTFont forwards to its implementation; FTFontImpl walks strings one
// character and its successor at a time. A walk meeting a character from
// U+10000 up (as the character or its successor) ends there: Advance then
// answers 0, BBox (for the first two) the zero box, Render the pen so far.
#include "engine/objects/text/FTFont.h"

#include "engine/objects/text/FTFontImpl.h"
#include "engine/objects/text/FTUnicode.h"

namespace vek {

namespace {
constexpr uint32_t kLastCode = 0xFFFF;
// Recorded when MakeGlyph gives no glyph and no other error is set.
constexpr FT_Error kNoGlyph = 19;
}  // namespace

// ---- FTFont

FTFont::FTFont(const char *family) : impl_(new FTFontImpl(this, family)) {}

// The implementation is owned here whichever constructor supplied it.
FTFont::~FTFont() { delete impl_; }

bool FTFont::Attach(const char *path) { return impl_->Attach(path); }
bool FTFont::Attach(const unsigned char *data, size_t size) { return impl_->Attach(data, size); }
void FTFont::GlyphLoadFlags(int32_t flags) { impl_->GlyphLoadFlags(flags); }
bool FTFont::CharMap(int32_t encoding) { return impl_->CharMap(encoding); }
unsigned FTFont::CharMapCount() const { return impl_->CharMapCount(); }
const int32_t *FTFont::CharMapList() { return impl_->CharMapList(); }
bool FTFont::FaceSize(unsigned size, unsigned resolution) { return impl_->FaceSize(size, resolution); }
unsigned FTFont::FaceSize() const { return impl_->FaceSize(); }
void FTFont::Depth(float depth) { impl_->Depth(depth); }
void FTFont::Outset(float outset) { impl_->Outset(outset); }
void FTFont::Outset(float front, float back) { impl_->Outset(front, back); }
void FTFont::UseDisplayList(bool use) { impl_->UseDisplayList(use); }
float FTFont::Ascender() const { return impl_->Ascender(); }
float FTFont::Descender() const { return impl_->Descender(); }
float FTFont::LineHeight() const { return impl_->LineHeight(); }
FTBBox FTFont::BBox(const char *s, int len, FTPoint position, FTPoint spacing) {
  return impl_->BBox(s, len, position, spacing);
}
FTBBox FTFont::BBox(const wchar_t *s, int len, FTPoint position, FTPoint spacing) {
  return impl_->BBox(s, len, position, spacing);
}
float FTFont::Advance(const char *s, int len, FTPoint spacing) { return impl_->Advance(s, len, spacing); }
float FTFont::Advance(const wchar_t *s, int len, FTPoint spacing) { return impl_->Advance(s, len, spacing); }
FTPoint FTFont::Render(const char *s, int len, FTPoint position, FTPoint spacing, int renderMode) {
  return impl_->Render(s, len, position, spacing, renderMode);
}
FTPoint FTFont::Render(const wchar_t *s, int len, FTPoint position, FTPoint spacing, int renderMode) {
  return impl_->Render(s, len, position, spacing, renderMode);
}
FT_Error FTFont::Error() const { return impl_->Error(); }

void FTFont::Tracking(float t) {
  FT_Face *face = impl_->face_.Face();
  // The factor lives in the face record, where the glyph container reads it for each advance, so a
  // change also affects glyphs already made.
  if (face && *face) (*face)->tracking = t;
}

// ---- FTFontImpl

FTFontImpl::FTFontImpl(FTFont *owner, const char *family) : face_(family, true), intf_(owner) {
  err_ = face_.Error();
}

// The container holds a pointer to face_; deleting it in the body means it goes while that member
// is still alive.
FTFontImpl::~FTFontImpl() { delete glyphList_; }

bool FTFontImpl::Attach(const char *path) {
  const bool ok = face_.Attach(path);
  err_ = face_.Error();
  return ok;
}

bool FTFontImpl::Attach(const unsigned char *data, size_t size) {
  const bool ok = face_.Attach(data, size);
  err_ = face_.Error();
  return ok;
}

bool FTFontImpl::CharMap(int32_t encoding) {
  // The charmap belongs to the container, so a successful FaceSize has to come first; until then
  // this answers false and leaves err_ alone.
  if (!glyphList_) return false;
  const bool ok = glyphList_->CharMap(encoding);
  err_ = glyphList_->Error();
  return ok;
}

float FTFontImpl::Ascender() const {
  const FT_Size s = charSize_.Record();
  return s ? (float)s->unit_ascent : 0.0f;
}

float FTFontImpl::Descender() const {
  const FT_Size s = charSize_.Record();
  return s ? (float)s->unit_descent : 0.0f;
}

float FTFontImpl::LineHeight() const {
  const FT_Size s = charSize_.Record();
  return s ? (float)s->height : 0.0f;
}

// Glyphs are made for one size, so the old container goes before the new size is tried. After a
// failure there is no container: CheckGlyph refuses every character and strings measure zero until
// a later call succeeds.
bool FTFontImpl::FaceSize(unsigned size, unsigned resolution) {
  delete glyphList_;
  glyphList_ = nullptr;
  if (!face_.Face()) return false;
  charSize_ = face_.Size(size, resolution);
  err_ = face_.Error();
  if (err_) return false;
  glyphList_ = new FTGlyphContainer(&face_);
  return true;
}

// Looks the code up in the container and, on a miss, loads the slot from the face, has the owner
// make a glyph of its kind and stores it. Failures are not remembered, so the next use of the
// character tries again.
bool FTFontImpl::CheckGlyph(uint32_t code) {
  if (!glyphList_ || code > kLastCode) return false;
  if (glyphList_->Glyph(code)) return true;
  const unsigned index = glyphList_->FontIndex(code) & 0xFFFF;
  FT_GlyphSlot slot = face_.Glyph(index, loadFlags_);
  if (!slot) {
    err_ = face_.Error();
    return false;
  }
  FTGlyph *glyph = intf_->MakeGlyph(slot);
  if (!glyph) {
    // An error already recorded is kept in preference to the general one.
    if (!err_) err_ = kNoGlyph;
    return false;
  }
  // From here on the container owns the glyph and deletes it.
  glyphList_->Add(glyph, code);
  return true;
}

// Joins the glyph boxes, each moved to its pen position. Starting at x 5 with a first advance of
// 10 and spacing 2, the first box sits at 5 and the second at 5 + 10 + 2 = 17.
template <typename T>
FTBBox FTFontImpl::BBoxI(const T *s, int len, FTPoint position, FTPoint spacing) {
  FTBBox total;
  if (!s) return total;
  FTUnicodeReader reader(s, len);
  uint32_t c = reader.next();
  if (!c) return total;
  uint32_t n = reader.next();
  if (c > kLastCode || n > kLastCode) return total;
  if (CheckGlyph(c)) {
    // The first box is assigned rather than joined, so the default box doesn't stretch the result.
    total = glyphList_->BBox(c) + position;
    position.X(position.X() + glyphList_->Advance(c, n));
  }
  // Later characters from U+10000 up have no glyph and add nothing.
  for (c = n; c; c = n) {
    n = reader.next();
    if (c > kLastCode || !CheckGlyph(c)) continue;
    // Spacing goes in front of a character that has a glyph; one without adds neither spacing nor
    // advance here, whereas AdvanceI and RenderI still add the spacing.
    position += spacing;
    total |= glyphList_->BBox(c) + position;
    position.X(position.X() + glyphList_->Advance(c, n));
  }
  return total;
}

// Adds up the advances with spacing only between characters: advances 10 and 12 with spacing 2
// give 10 + 2 + 12 = 24. Only the x of the spacing counts.
template <typename T>
float FTFontImpl::AdvanceI(const T *s, int len, FTPoint spacing) {
  float sum = 0;
  if (!s) return sum;
  FTUnicodeReader reader(s, len);
  for (uint32_t c = reader.next(), n; c; c = n) {
    n = reader.next();
    if (c > kLastCode || n > kLastCode) return 0;
    if (CheckGlyph(c)) sum += glyphList_->Advance(c, n);
    // A zero successor means the string ends, so no spacing trails the last character.
    if (n) sum += spacing.Xf();
  }
  return sum;
}

// Moves the pen through the string, drawing each glyph where the pen stands before its own advance
// is added. A character without a glyph draws nothing, but its spacing still moves the pen.
template <typename T>
FTPoint FTFontImpl::RenderI(const T *s, int len, FTPoint position, FTPoint spacing, int renderMode) {
  if (!s) return position;
  FTUnicodeReader reader(s, len);
  for (uint32_t c = reader.next(), n; c; c = n) {
    n = reader.next();
    if (c > kLastCode || n > kLastCode) break;
    // The container answers the advance already scaled by tracking and with x only; y and z of the
    // pen change through spacing alone.
    if (CheckGlyph(c)) position += glyphList_->Render(c, n, position, renderMode);
    if (n) position += spacing;
  }
  return position;
}

// The walks are templates defined in this file, so these overloads are where their char and
// wchar_t forms come from.
FTBBox FTFontImpl::BBox(const char *s, int len, FTPoint position, FTPoint spacing) {
  return BBoxI(s, len, position, spacing);
}
FTBBox FTFontImpl::BBox(const wchar_t *s, int len, FTPoint position, FTPoint spacing) {
  return BBoxI(s, len, position, spacing);
}
float FTFontImpl::Advance(const char *s, int len, FTPoint spacing) { return AdvanceI(s, len, spacing); }
float FTFontImpl::Advance(const wchar_t *s, int len, FTPoint spacing) { return AdvanceI(s, len, spacing); }
FTPoint FTFontImpl::Render(const char *s, int len, FTPoint position, FTPoint spacing, int renderMode) {
  return RenderI(s, len, position, spacing, renderMode);
}
FTPoint FTFontImpl::Render(const wchar_t *s, int len, FTPoint position, FTPoint spacing, int renderMode) {
  return RenderI(s, len, position, spacing, renderMode);
}

}  // namespace vek
