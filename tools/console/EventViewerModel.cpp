/*
 * Filters the console's rows, measures their text and works out how many lines each takes at the
 * current width. The shown rows and their line counts are two parallel lists that must grow and
 * shrink together. New console rows go through the filter once and are appended; a changed filter
 * or an updateData call starts again from the first row. Measurements are cached by row pointer,
 * so a new width needs only a recount while a new font needs everything measured again. Rows
 * belong to the console, so updateData has to run when some of them leave it. Colours come from
 * the owner object, which also receives the mouse and selection events.
 */
#include "tools/console/EventViewerModel.h"

#include <strings.h>

#include <algorithm>
#include <cmath>
#include <unordered_set>

#include "zel/host/fontmatch.h"
#include "zel/host/jgraphics.h"
#include "zel/host/message_neighbours.h"
#include "tools/console/console_links_internal.h"
#include "zel/atomarray.h"
#include "zel/clock.h"
#include "zel/console.h"
#include "zel/host/symbols.h"
#include "zel/jfont.h"
#include "zel/jgraphics_color.h"
#include "zel/keycodes.h"
#include "zel/object.h"
#include "zel/object_attr.h"
#include "zel/object_method.h"
#include "zel/path.h"
#include "zel/post.h"
#include "zel/symbol.h"
#include "zel/typedmess.h"

namespace zel::console {

namespace {

bool isAscii(const char *s) {
  for (; *s; ++s)
    if ((unsigned char)*s >= 0x80) return false;
  return true;
}

// Carries an integer in a pointer-sized argument, as the untyped object_method calls need.
void *asArg(t_atom_long v) { return reinterpret_cast<void *>(v); }

// Opaque black is the answer when the owner is not valid or does not know the message.
juce::Colour askColour(t_object *owner, const char *message, int index) {
  t_jrgba c = {0, 0, 0, 1};
  if (valid(owner) && zgetfn(owner, gensym(message))) object_method(owner, gensym(message), asArg(index), &c);
  return juce_color_from_jrgba(&c);
}

juce::Colour attrColour(t_object *owner, const char *name) {
  t_jrgba c = {0, 0, 0, 1};
  if (valid(owner)) object_attr_getjrgba(owner, gensym(name), &c);
  return juce_color_from_jrgba(&c);
}

// The layout width is so large that in practice only line breaks split the text, so the result is
// the width of the longest line, rounded up.
int laidOutWidth(const juce::Font &f, const juce::String &text) {
  juce::GlyphArrangement g;
  g.addJustifiedText(f, text, 0, 0, 32767, juce::Justification::left);
  return (int)std::ceil(g.getBoundingBox(0, -1, true).getWidth());
}

}  // namespace

// A space, a bullet and a space. Measuring and painting share it, and its three characters are the
// 3 in measureFixedWidth.
const juce::String &eventviewer_separator() {
  static const juce::String separator = juce::String(" ") + juce::String::charToString((juce::juce_wchar)0x2022) + " ";
  return separator;
}

// A family without a match is still passed on under the name asked for. The 12 is a placeholder,
// replaced at once by the height in points.
juce::Font eventviewer_font(const juce::String &family, float pointHeight) {
  const auto match = zel::graphics::fontmatch::match(family, {});
  juce::Font f(match.found ? match.family : family, 12.0f, juce::Font::plain);
  return f.withPointHeight(pointHeight);
}

// Neither pointer is owned. Setting the font here also fills the time-stamp width; no rows are
// taken in until updateData or addIncrementally is called.
ZelWindowEventViewerModel::ZelWindowEventViewerModel(t_zelwindow *model, t_object *ownerBox)
    : consoleModel(model), owner(ownerBox) {
  zel::message::neighbours::zelpcre_initclass();
  measurements.reserve(101);
  titleWidths.reserve(101);
  juce::String family = "Arial";
  if (valid(owner)) {
    t_symbol *name = object_attr_getsym(owner, ps_fontname);
    if (name && *name->s_name) family = name->s_name;
  }
  setFont(eventviewer_font(family, 12.0f));
}

ZelWindowEventViewerModel::~ZelWindowEventViewerModel() {
  if (regularExpression) object_free(regularExpression);
}

// Gives null for an index out of range, including the -1 of no row; the callers rely on this
// instead of checking themselves.
Postrow *ZelWindowEventViewerModel::rowAt(int index) const {
  return index >= 0 && index < (int)rows.size() ? rows[(size_t)index] : nullptr;
}

void ZelWindowEventViewerModel::getNumRows(int &count) {
  count = (int)rows.size();
  cachedRowCount = count;
}

void ZelWindowEventViewerModel::getDataForRow(int index, juce::String &deviceName, juce::String &name,
                                              juce::String &text) {
  deviceName = name = text = {};
  Postrow *r = rowAt(index);
  if (!r) return;
  if (r->devicename) deviceName = juce::String::fromUTF8(r->devicename->s_name);
  if (r->name) name = juce::String::fromUTF8(r->name->s_name);
  if (r->text) text = juce::String::fromUTF8(r->text);
}

void ZelWindowEventViewerModel::getBadgeForRow(int index, t_atom_long &badge) {
  Postrow *r = rowAt(index);
  badge = r ? r->badge : 0;
}

int ZelWindowEventViewerModel::getLinesForRow(int index) {
  return index >= 0 && index < (int)lineCounts.size() ? lineCounts[(size_t)index] : 0;
}

void ZelWindowEventViewerModel::getBackgroundRowColor(int index, juce::Colour &colour) {
  colour = askColour(owner, "background", index);
}

void ZelWindowEventViewerModel::getSelectedBackgroundRowColor(int index, juce::Colour &colour) {
  t_jrgba c = {0, 0, 0, 1};
  if (valid(owner)) object_attr_getjrgba(owner, ps_selectionbg, &c);
  // Odd rows are slightly brighter, so the striping stays visible within a selection.
  if (index % 2 == 1) c = jgraphics_jrgba_brighter(&c, 0.05);
  if (valid(owner) && object_attr_getlong(owner, ps_focused) == 0) c.alpha = 0.5;
  colour = juce_color_from_jrgba(&c);
}

void ZelWindowEventViewerModel::getBackgroundColor(juce::Colour &colour) { colour = attrColour(owner, "bgcolor"); }

void ZelWindowEventViewerModel::getTextRowColor(int index, juce::Colour &colour) {
  colour = askColour(owner, "textcolor", index);
}

// One message fills both colours. The highlight is used only while the row's object still exists,
// so a title that leads nowhere does not light up.
void ZelWindowEventViewerModel::getObjectTextColor(int index, bool hover, juce::Colour &colour) {
  t_jrgba normal = {0, 0, 0, 1}, highlight = {0, 0, 0, 1};
  if (valid(owner) && zgetfn(owner, ps_name_textcolor))
    object_method(owner, ps_name_textcolor, asArg(index), &normal, &highlight);
  Postrow *r = rowAt(index);
  colour = juce_color_from_jrgba(hover && r && postrow_existingobject(r) ? &highlight : &normal);
}

// ---- filters ----

bool ZelWindowEventViewerModel::textMatches(const char *text) {
  if (!text) return false;
  if (!regularExpression) {
    // Plain ASCII on both sides needs no conversion; anything else goes
    // through JUCE's case folding.
    if (filterIsAscii_ && isAscii(text)) return strcasestr(text, textFilter.toRawUTF8()) != nullptr;
    return juce::String::fromUTF8(text).containsIgnoreCase(textFilter);
  }
  t_atomarray *result = nullptr;
  const long rc = (long)(t_ptr_int)object_method(regularExpression, ps_execute, (void *)text, &result,
                                                  nullptr);
  // The result is freed whatever the outcome, because only the return code matters: 0 is a match,
  // and -1 is treated as a plain miss.
  if (result) object_free(result);
  // Reported once per pattern; without the flag, every row tested would post the same error.
  // checkForRegularExpression clears it for the next pattern.
  if (rc < -1 && !patternFailed_) {
    patternFailed_ = true;
    error("console filter: the pattern %s is too costly to match (error %ld)", textFilter.toRawUTF8(), rc);
  }
  return rc == 0;
}

// Every filter that is set must accept the row. The text filter looks at the object name and the
// message, not at the device name, and a kind of -1 accepts all kinds.
bool ZelWindowEventViewerModel::performFilter(Postrow *r) {
  if (textFilter.isNotEmpty()) {
    const bool hasName = r->name && *r->name->s_name;
    if (!((hasName && textMatches(r->name->s_name)) || textMatches(r->text))) return false;
  }
  if (kindFilter != -1 && r->kind != kindFilter) return false;
  // The remaining filters need a living object. Leaving here keeps rows whose object is gone
  // visible; once any of these filters is set, such rows are dropped.
  if (patcherList.empty() && classList.empty() && objectList.empty() && deviceList.empty() && !sidebarPatcher)
    return true;
  t_object *o = postrow_existingobject(r);
  if (!o) return false;
  auto holds = [](const auto &list, auto *x) { return std::find(list.begin(), list.end(), x) != list.end(); };
  t_object *p = object_patcher(o);
  // With a sidebar patcher set, the row's patcher must be that one or one in the list, so the list
  // widens the choice. Without it, the list alone decides, and an empty list accepts all.
  if (sidebarPatcher) {
    if (p != sidebarPatcher && !holds(patcherList, p)) return false;
  } else if (!patcherList.empty() && !holds(patcherList, p)) {
    return false;
  }
  if (!classList.empty()) {
    // An object may name another one to stand in for it here; its class is then the one looked up
    // in the list. A null answer keeps the object itself.
    t_object *reference = o;
    if (zgetfn(o, ps_postreference))
      if (auto *answer = static_cast<t_object *>(object_method(o, ps_postreference))) reference = answer;
    if (!holds(classList, object_classname(reference))) return false;
  }
  if (!objectList.empty() && !holds(objectList, o)) return false;
  if (!deviceList.empty() && !holds(deviceList, r->device)) return false;
  return true;
}

// Old pointers are only compared, never followed, since their rows may be freed. An entry left
// behind could be taken for the measurement of a new row that lands at the same address.
void ZelWindowEventViewerModel::dropStaleMeasurements() {
  if (measurements.empty()) return;
  std::unordered_set<const Postrow *> live;
  if (consoleModel) live.insert(consoleModel->state->rows.begin(), consoleModel->state->rows.end());
  for (auto it = measurements.begin(); it != measurements.end();)
    it = live.count(it->first) ? std::next(it) : measurements.erase(it);
}

void ZelWindowEventViewerModel::updateData() { rebuild(true); }

// Clears both lists and sets examined back to 0 so that addIncrementally goes through the whole
// console again. Measurements that are kept spare the text measuring, leaving just the filter and
// the line count.
void ZelWindowEventViewerModel::rebuild(bool dropStale) {
  rows.clear();
  lineCounts.clear();
  if (dropStale) dropStaleMeasurements();
  examined = 0;
  addIncrementally();
}

// examined counts console rows, not shown ones. With 10 examined, 4 of them shown, and 3 new ones
// appended, it tests indexes 10 to 12. This holds only while rows are added at the end; after a
// removal the index no longer fits and updateData is needed.
void ZelWindowEventViewerModel::addIncrementally() {
  if (!consoleModel) return;
  const auto &all = consoleModel->state->rows;
  for (size_t i = (size_t)std::max(0, examined); i < all.size(); ++i)
    if (performFilter(all[i])) add(all[i]);
  examined = (int32_t)all.size();
}

// Appends to both lists, so a row and its line count share an index.
void ZelWindowEventViewerModel::add(Postrow *r) {
  rows.push_back(r);
  auto it = measurements.find(r);
  if (it == measurements.end()) it = measurements.emplace(r, measure(r)).first;
  makeRow(r, it->second);
}

void ZelWindowEventViewerModel::setTextFilter(const juce::String &text) {
  if (text == textFilter) return;
  textFilter = text;
  // This flag and the compiled pattern have to be up to date before rebuild, as textMatches reads
  // both.
  filterIsAscii_ = isAscii(textFilter.toRawUTF8());
  checkForRegularExpression();
  // Rows only leave with a rebuild of their own (updateData), so a new
  // filter keeps every measurement.
  rebuild(false);
}

void ZelWindowEventViewerModel::checkForRegularExpression() {
  if (regularExpression) object_free(regularExpression);
  regularExpression = nullptr;
  patternFailed_ = false;
  // More than two characters are required, so "//" is searched for as plain text. "/err/" has
  // length 5 and gives substring(1, 4), which is "err".
  if (textFilter.length() > 2 && textFilter.startsWith("/") && textFilter.endsWith("/")) {
    const juce::String pattern = textFilter.substring(1, textFilter.length() - 1);
    regularExpression = static_cast<t_object *>(
        object_new(ps_nobox, ps_zelpcre, (void *)pattern.toRawUTF8(), (void *)nullptr));
    // A pattern that does not compile filters as plain text.
    if (regularExpression && !zel::message::neighbours::zelpcre_compiled(regularExpression)) {
      // With the pattern gone, textMatches uses the whole filter text, slashes included.
      object_free(regularExpression);
      regularExpression = nullptr;
    }
  }
}

// ---- measuring ----

PRCache ZelWindowEventViewerModel::measure(Postrow *r) {
  PRCache m = {0, 0};
  if (fixedWidth) return measureFixedWidth(r, m);
  const juce::Font bold = font.withStyle(juce::Font::bold);
  // Title widths are cached by name symbol, so many rows from one object measure its name once. A
  // row without a name counts as width 0, with no separator.
  t_symbol *key = r->name ? r->name : ps_;
  auto it = titleWidths.find(key);
  if (it == titleWidths.end()) {
    const float w = r->name ? bold.getStringWidthFloat(juce::String::fromUTF8(r->name->s_name)) +
                                  bold.getStringWidthFloat(eventviewer_separator())
                            : 0.0f;
    it = titleWidths.emplace(key, w).first;
  }
  m.titleWidth = it->second;
  if (r->devicename)
    m.titleWidth += bold.getStringWidthFloat(juce::String::fromUTF8(r->devicename->s_name)) +
                    bold.getStringWidthFloat(eventviewer_separator());
  // The same sum as in the component's painting: the number plus 4, but at least 0.7 of the row
  // height, then 5 more for the gaps.
  if (r->badge)
    m.titleWidth += std::max(bold.getStringWidthFloat(juce::String(r->badge)) + 4.0f,
                             font.getHeight() * 1.5f * 0.7f) +
                    5.0f;
  const juce::String text = juce::String::fromUTF8(r->text ? r->text : "");
  // Text with line breaks is as wide as its longest line; measured as a single line it would seem
  // too wide and go through the slower layout in calculateRowLines.
  m.textWidth = text.containsChar('\n') ? laidOutWidth(font, text) : font.getStringWidth(text);
  return m;
}

// Multiplies character counts by the width of "m" instead of measuring strings. With an emWidth of
// 7, the name "osc" takes (3 + 3) * 7 = 42, and the text "abc\nabcdef" also takes 42, from its
// longer line.
PRCache ZelWindowEventViewerModel::measureFixedWidth(Postrow *r, PRCache m) {
  auto chars = [](const char *s) { return (float)juce::String::fromUTF8(s).length(); };
  m.titleWidth = 0;
  if (r->name) m.titleWidth += (chars(r->name->s_name) + 3) * emWidth;
  if (r->devicename) m.titleWidth += (chars(r->devicename->s_name) + 3) * emWidth;
  if (r->badge)
    m.titleWidth += std::max(font.getHeight() * 1.5f * 0.7f,
                             (float)juce::String(r->badge).length() * emWidth + 4.0f) +
                    5.0f;
  juce::StringArray lines;
  lines.addTokens(juce::String::fromUTF8(r->text ? r->text : ""), "\n", "");
  int longest = 0;
  for (const auto &l : lines) longest = std::max(longest, l.length());
  m.textWidth = (int32_t)std::ceil(longest * emWidth);
  return m;
}

int ZelWindowEventViewerModel::calculateRowLines(Postrow *r, const PRCache &m) {
  // The 15 is the left start of 10 plus the right margin of 5 used in painting. With a time stamp
  // 50 wide, 77 is reserved, so at a width of 500 title and text must stay under 423 to need no
  // wrapping.
  const float reserved = 15.0f + (showTimes ? timeStampWidth + 12.0f : 0.0f);
  const char *raw = r->text ? r->text : "";
  if ((float)destinationWidth - reserved > (float)m.textWidth + m.titleWidth)
    return 1 + (int)std::count(raw, raw + strlen(raw), '\n');
  const juce::String text = juce::String::fromUTF8(raw);
  juce::GlyphArrangement g;
  g.addJustifiedText(font, text, 0, 20, std::max(1.0f, (float)destinationWidth - (reserved + m.titleWidth)),
                     juce::Justification::left);
  // The extra 1 keeps rounding from losing a line: three lines of 16 measured as 47.5 give 48.5 /
  // 16, still 3, where 47.5 / 16 would be cut to 2.
  const int lines = (int)((g.getBoundingBox(0, -1, true).getHeight() + 1.0f) / font.getHeight());
  return std::max(1, lines);
}

void ZelWindowEventViewerModel::makeRow(Postrow *r, const PRCache &m) { lineCounts.push_back(calculateRowLines(r, m)); }

// Reuses the measurements and redoes just the wrapping. The resize brings the counts back in step
// with the rows.
void ZelWindowEventViewerModel::recountLines() {
  lineCounts.resize(rows.size());
  for (size_t i = 0; i < rows.size(); ++i) {
    auto it = measurements.find(rows[i]);
    if (it == measurements.end()) it = measurements.emplace(rows[i], measure(rows[i])).first;
    lineCounts[i] = calculateRowLines(rows[i], it->second);
  }
}

void ZelWindowEventViewerModel::setDestinationWidth(int width) {
  // Nothing depends on the width but the line counts, so the same width again costs nothing.
  if (width == destinationWidth) return;
  destinationWidth = width;
  recountLines();
}

void ZelWindowEventViewerModel::setFont(const juce::Font &newFont) {
  font = newFont;
  fixedWidth = jfont_isfixedwidth(font.getTypefaceName().toRawUTF8()) != 0;
  // Must be set before fontChanged, which measures the shown rows and uses this width for
  // fixed-width fonts.
  if (fixedWidth) emWidth = font.getStringWidthFloat("m");
  fontChanged();
  recountLines();
}

void ZelWindowEventViewerModel::fontChanged() {
  measurements.clear();
  titleWidths.clear();
  // One width serves all age texts, so the titles do not shift as a row gets older.
  timeStampWidth = font.getStringWidthFloat(">5 mins");
  // Covers the shown rows; one that the filter hides is measured in add when it first appears.
  for (Postrow *r : rows) measurements[r] = measure(r);
}

// Measures afresh instead of using the cache, because the last shown row can change in place, for
// instance in its badge. Its line count is replaced, or appended if the list is one short.
void ZelWindowEventViewerModel::recalculateLastRow() {
  if (rows.empty()) return;
  Postrow *last = rows.back();
  const PRCache m = measure(last);
  measurements[last] = m;
  const int lines = calculateRowLines(last, m);
  if (lineCounts.size() < rows.size())
    lineCounts.push_back(lines);
  else
    lineCounts[rows.size() - 1] = lines;
}

// ---- events for the owner ----

void ZelWindowEventViewerModel::selectionChanged() {
  if (valid(owner)) object_method(owner, ps_selectionchanged);
}

void ZelWindowEventViewerModel::rowClicked(int index, const juce::MouseEvent &e) {
  // The program's context click: the right button or Super (its control key).
  const long mods = zel_modifiers_from_juce_modifier_keys(e.mods.getRawFlags(), 0);
  // Ordinary clicks end here; selection reaches the owner through selectionChanged instead.
  if (!(e.mods.isPopupMenu() || (mods & ZEL_MODIFIER_CONTEXTCLICK)) || !valid(owner)) return;
  object_method(owner, ps_contextmenu, rowAt(index), asArg(e.getScreenX()), asArg(e.getScreenY()));
}

void ZelWindowEventViewerModel::rowDoubleClicked(int index) {
  if (valid(owner)) object_method(owner, ps_rowdoubleclicked, asArg(index));
}

void ZelWindowEventViewerModel::mouseIsOverRow(int index) {
  Postrow *r = rowAt(index);
  // Also sent with a null object, when no row is under the mouse or the row's object is gone, so
  // the owner hears that the hover ended.
  if (valid(owner)) object_method(owner, ps_tinge, r ? postrow_existingobject(r) : nullptr);
}

void ZelWindowEventViewerModel::openFiles(const juce::StringArray &paths) {
  for (const auto &p : paths) {
    short folder = 0;
    char name[MAX_PATH_CHARS] = {};
    // Stops at the first path that resolves and for which dropload returns 0; paths that fail are
    // passed over, and files after the accepted one are not opened.
    if (path_frompathname(p.toRawUTF8(), &folder, name) == 0 && !links::dropload(name, folder)) return;
  }
}

// ---- ages ----

juce::String ZelWindowEventViewerModel::ageText(double rowTime, double now) {
  // Times are in milliseconds. An age of 45000 gives 0.75 and "< 1 min", 2.9 minutes are cut to "2
  // mins", and exactly 5 is still "5 mins". A row time later than now gives a negative age and
  // reads "< 30 s".
  const double minutes = (now - rowTime) / 60000.0;
  if (minutes < 0.5) return "< 30 s";
  if (minutes < 1) return "< 1 min";
  if (minutes < 2) return "1 min";
  if (minutes <= 5) return juce::String((int)minutes) + " mins";
  return ">5 mins";
}

juce::String ZelWindowEventViewerModel::getTimeStampForRow(int index) {
  Postrow *r = rowAt(index);
  if (!r) return {};
  double now = 0;
  // Row times are compared with this clock, so they have to be taken from the same one.
  clock_getftime(&now);
  return ageText(r->time, now);
}

}  // namespace zel::console
