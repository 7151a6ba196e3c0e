// Wrapping walks the text once, character by character, keeping the last
// break (the latest white space) and the widths up to it; a line ends when
// a character crosses the line length or is a newline, and is output up to
// the break (or up to the previous character when the line has no break).
// A line's first character never ends its line, so a glyph wider than the
// line length stands on a line of its own and the walk always moves on.
#include "engine/objects/text/FTSimpleLayout.h"

#include <cwctype>

#include "engine/objects/text/FTUnicode.h"

namespace vek {

namespace {

template <typename T>
std::vector<wchar_t> decode(const T *s, int len) {
  std::vector<wchar_t> codes;
  if (s) {
    FTUnicodeReader reader(s, len);
    for (uint32_t c = reader.next(); c; c = reader.next()) codes.push_back((wchar_t)c);
  }
  codes.push_back(0);
  return codes;
}

bool isSpace(wchar_t c) { return std::iswspace((wint_t)c) != 0; }

}  // namespace

// ---- FTSimpleLayout

FTSimpleLayout::FTSimpleLayout() : FTLayout(new FTSimpleLayoutImpl) {}

FTBBox FTSimpleLayout::BBox(const char *s, int len, FTPoint position) { return impl()->BBox(s, len, position); }
FTBBox FTSimpleLayout::BBox(const wchar_t *s, int len, FTPoint position) { return impl()->BBox(s, len, position); }
void FTSimpleLayout::Render(const char *s, int len, FTPoint position, int renderMode) {
  impl()->Render(s, len, position, renderMode);
}
void FTSimpleLayout::Render(const wchar_t *s, int len, FTPoint position, int renderMode) {
  impl()->Render(s, len, position, renderMode);
}

void FTSimpleLayout::SetTracking(float tracking) {
  if (impl()->currentFont_) impl()->currentFont_->Tracking(tracking);
}

// ---- FTSimpleLayoutImpl

FTBBox FTSimpleLayoutImpl::BBox(const char *s, int len, FTPoint position) {
  FTBBox box;
  WrapText(s, len, position, 0, &box);
  return box;
}

FTBBox FTSimpleLayoutImpl::BBox(const wchar_t *s, int len, FTPoint position) {
  FTBBox box;
  WrapText(s, len, position, 0, &box);
  return box;
}

void FTSimpleLayoutImpl::Render(const char *s, int len, FTPoint position, int renderMode) {
  pen_ = FTPoint(0, 0, 0);
  WrapText(s, len, position, renderMode, nullptr);
}

void FTSimpleLayoutImpl::Render(const wchar_t *s, int len, FTPoint position, int renderMode) {
  pen_ = FTPoint(0, 0, 0);
  WrapText(s, len, position, renderMode, nullptr);
}

void FTSimpleLayoutImpl::RenderSpace(const char *s, int count, FTPoint, int renderMode, float extra) {
  RenderCodes(decode(s, -1).data(), count, renderMode, extra);
}

void FTSimpleLayoutImpl::RenderSpace(const wchar_t *s, int count, FTPoint, int renderMode, float extra) {
  RenderCodes(decode(s, -1).data(), count, renderMode, extra);
}

void FTSimpleLayoutImpl::WrapText(const char *s, int len, FTPoint position, int renderMode, FTBBox *bounds) {
  WrapCodes(decode(s, -1), position, renderMode, bounds);
  (void)len;  // the layout always reads to the terminating 0
}

void FTSimpleLayoutImpl::WrapText(const wchar_t *s, int len, FTPoint position, int renderMode, FTBBox *bounds) {
  WrapCodes(decode(s, -1), position, renderMode, bounds);
  (void)len;
}

float FTSimpleLayoutImpl::Width(wchar_t c) {
  const wchar_t one[2] = {c, 0};
  const FTBBox b = currentFont_->BBox(one, 1);
  return b.Upper().Xf() - b.Lower().Xf();
}

float FTSimpleLayoutImpl::AdvanceOf(wchar_t c) {
  const wchar_t one[2] = {c, 0};
  return currentFont_->Advance(one, 1);
}

void FTSimpleLayoutImpl::WrapCodes(const Codes &s, FTPoint position, int renderMode, FTBBox *bounds) {
  pen_.Y(0);
  if (bounds) *bounds = FTBBox(FTPoint(1, 1, 1), FTPoint(-1, -1, -1));
  if (!currentFont_) return;
  const float step = currentFont_->LineHeight() * lineSpacing_;
  size_t lineStart = 0, breakPos = 0, prevPos = 0;
  float nextStart = 0, currentWidth = 0, prevWidth = 0, breakWidth = 0, wordLength = 0;
  int charCount = 0, breakCharCount = 0;
  for (size_t i = 0; s[i]; ++i) {
    const wchar_t c = s[i];
    const float glyphWidth = Width(c);
    float advance = AdvanceOf(c);
    prevWidth = currentWidth;
    currentWidth = nextStart + glyphWidth;
    nextStart += advance;
    if (c == L'\n' && i == lineStart) {
      pen_.Y(pen_.Y() - step);
      lineStart = breakPos = i + 1;
      nextStart = 0;
      charCount = 0;
      continue;
    }
    if ((currentWidth > lineLength_ && i != lineStart) || c == L'\n') {
      if (breakPos == lineStart || c == L'\n') {
        breakPos = prevPos;
        breakCharCount = charCount - 1;
        breakWidth = prevWidth;
        wordLength = 0;
        if (c == L'\n') advance = 0;
      }
      const float remaining = lineLength_ - breakWidth;
      size_t next = breakPos + 1;
      --charCount;
      if (s[next] == L'\n') {
        ++next;
        --charCount;
      }
      OutputWrapped(&s[lineStart], breakCharCount, position, renderMode, remaining, bounds);
      lineStart = next;
      pen_.Y(pen_.Y() - step);
      // What is carried to the new line: the word since the break, and c
      // (a newline is not carried).
      currentWidth = c == L'\n' ? 0 : wordLength + glyphWidth;
      nextStart = wordLength + advance;
      wordLength += advance;
      breakPos = lineStart;
      charCount -= breakCharCount;
    } else if (isSpace(c)) {
      wordLength = 0;
      breakPos = i;
      breakCharCount = charCount;
      if (i == 0 || !isSpace(s[i - 1])) breakWidth = currentWidth;
    } else {
      wordLength += advance;
    }
    prevPos = i;
    ++charCount;
  }
  // The last line; a justified layout sets it left-aligned.
  const FTGL::TextAlignment alignment = alignment_;
  if (alignment_ == FTGL::ALIGN_JUSTIFY) alignment_ = FTGL::ALIGN_LEFT;
  OutputWrapped(&s[lineStart], -1, position, renderMode, lineLength_ - currentWidth, bounds);
  alignment_ = alignment;
}

void FTSimpleLayoutImpl::OutputWrapped(const wchar_t *line, int count, FTPoint position, int renderMode,
                                       float remaining, FTBBox *bounds) {
  float distribute = 0;
  switch (alignment_) {
    case FTGL::ALIGN_LEFT: pen_.X(0); break;
    case FTGL::ALIGN_CENTER: pen_.X(-(lineLength_ / 2 - remaining / 2)); break;
    case FTGL::ALIGN_RIGHT: pen_.X(-(lineLength_ - remaining)); break;
    case FTGL::ALIGN_JUSTIFY:
      pen_.X(0);
      distribute = remaining;
      break;
  }
  if (!bounds) {
    RenderCodes(line, count, renderMode, distribute);
    return;
  }
  // The box of the characters the line renders: 0 to count.
  FTBBox temp = currentFont_->BBox(line, count < 0 ? -1 : count + 1) + pen_;
  temp.SetUpper(temp.Upper() + FTPoint(distribute, 0, 0));
  if (bounds->IsValid())
    *bounds |= temp;
  else
    *bounds = temp;
  (void)position;  // placement starts from the pen
}

void FTSimpleLayoutImpl::RenderCodes(const wchar_t *line, int count, int renderMode, float extra) {
  const auto inRange = [&](int i) { return line[i] && (count < 0 || i <= count); };
  auto runEnd = [&](int i) { return i >= 1 && !isSpace(line[i]) && isSpace(line[i - 1]); };
  float space = 0;
  if (extra > 0) {
    int n = 0;
    for (int i = 0; inRange(i); ++i)
      if (runEnd(i)) ++n;
    if (n > 0) space = extra / (float)n;
  }
  for (int i = 0; inRange(i); ++i) {
    if (runEnd(i)) pen_.X(pen_.X() + space);
    const wchar_t one[2] = {line[i], 0};
    pen_ = currentFont_->Render(one, 1, pen_, FTPoint(), renderMode);
  }
}

}  // namespace vek
