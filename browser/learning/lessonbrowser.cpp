// See lessonbrowser.h. The harvest owns every lesson it read, except that a
// lesson with an open work patcher outlives a new harvest: the lesson window
// and the work patcher still point at it, so the new list takes it over.
#include "browser/learning/lessonbrowser.h"

#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <utility>

#include <juce_gui_basics/juce_gui_basics.h>

#include "browser/learning/learning_testing.h"
#include "dataview/uiboxes.h"
#include "uikit/theme.h"
#include "zel/atom.h"
#include "zel/attribute.h"
#include "zel/class.h"
#include "zel/defer.h"
#include "zel/dictionary.h"
#include "zel/host/jgraphics.h"
#include "zel/host/method.h"
#include "zel/host/symbols.h"
#include "zel/jbox.h"
#include "zel/jcolor.h"
#include "zel/jfont.h"
#include "zel/jgraphics.h"
#include "zel/jgraphics_surface.h"
#include "zel/jpatcher.h"
#include "zel/jpatcher_document.h"
#include "zel/jpatcher_script.h"
#include "zel/jtextlayout.h"
#include "zel/locatefile.h"
#include "zel/object.h"
#include "zel/object_attr.h"
#include "zel/object_method.h"
#include "zel/object_register.h"
#include "zel/obex.h"
#include "zel/packages.h"
#include "zel/path.h"
#include "zel/patcherview.h"
#include "zel/simpleprefs.h"
#include "zel/symbol.h"
#include "zel/sysmem.h"
#include "zel/translation.h"
#include "zel/zel_core.h"
#include "zel/zelcache.h"

// Declared early because t_lessonlist points to this class well before the class is defined.
class LessonListComponent;

// The hover bubble of a state square: status, title and minutes; it hides
// itself after a while.
class LessonBubble : public juce::BubbleComponent, private juce::Timer {
 public:
  // Everything shown is copied out of the lesson here and no pointer to it is kept, so the bubble
  // does not depend on how long the lesson lives.
  explicit LessonBubble(t_lesson *lesson) {
    t_atom_long status = 0;
    lesson_status(lesson, nullptr, &status);
    t_jrgba c{0, 0, 0, 1};
    lesson_colorforstate(status, &c);
    statusColour_ = juce_color_from_jrgba(&c);
    static const char *const kTexts[] = {"Not Started", "Started", "Completed", "In Progress"};
    status_ = juce::String::fromUTF8(symbol_tr(gensym(kTexts[status >= 0 && status <= 3 ? status : 0]))->s_name);
    title_ = juce::String::fromUTF8(lesson->title->s_name);
    if (lesson->estimatedtime != 0) {
      char buf[64];
      // The translated text is itself the format, so a translation has to keep exactly one %ld.
      std::snprintf(buf, sizeof buf, symbol_tr(gensym("%ld minutes"))->s_name, (long)lesson->estimatedtime);
      minutes_ = juce::String::fromUTF8(buf);
    }
    setColour(juce::BubbleComponent::backgroundColourId, zel::uikit::themeColour("toolbar_background_inactive"));
    setAllowedPlacement(juce::BubbleComponent::below);
    startTimer(2500);
  }
  // The title is measured in the font paintContent draws it with. A title 200 wide gives a width
  // of 215, a short one the minimum of 130. The height stays the same when there is no minutes
  // line.
  void getContentSize(int &w, int &h) override {
    w = std::max(130, zel::uikit::interfaceFont(14, juce::Font::bold).getStringWidth(title_) + 15);
    h = 78;
  }
  void paintContent(juce::Graphics &g, int w, int) override {
    g.setColour(statusColour_);
    g.setFont(zel::uikit::interfaceFont(13));
    g.drawText(status_, 5, 3, w - 3, 15, juce::Justification::centredLeft, true);
    g.setColour(zel::uikit::themeColour("patcherbrowser_results_textcolor"));
    g.setFont(zel::uikit::interfaceFont(14, juce::Font::bold));
    g.drawText(title_, 5, 20, w - 3, 18, juce::Justification::centredLeft, true);
    if (minutes_.isNotEmpty()) {
      g.setFont(zel::uikit::interfaceFont(13));
      g.drawText(minutes_, 5, 45, w - 3, 15, juce::Justification::centredLeft, true);
    }
  }
  juce::String statusText() const { return status_; }
  juce::String titleText() const { return title_; }
  juce::String minutesText() const { return minutes_; }

 private:
  // Fires once and only hides the bubble. The sidebar still owns it and deletes it in closeBubble,
  // so a non-null bubble pointer does not mean a visible bubble.
  void timerCallback() override {
    stopTimer();
    setVisible(false);
  }
  juce::Colour statusColour_;
  juce::String status_, title_, minutes_;
};

namespace {

using zel::asMethod;
using zel::learning::LessonItem;

// Must match the level values 0 to 2 that lesson_fromdictionary assigns, and the number of titles
// in levelHeader.
constexpr int kLevels = 3;

struct t_lessonbrowser {
  t_object ob;
  // The list box's rows: the lessons of the chosen topic, in the harvest's order. The pointers are
  // borrowed from g_lessons, so a new harvest must be followed by filter before they are used
  // again.
  std::vector<t_lesson *> *filtered;
  t_object *patcher, *view;
  double rect[4];
  t_object *header[kLevels];
  // An array of kLevels vectors, one for each row of squares, with square i standing for element
  // i. The topic does not narrow these, and the lessons are borrowed here too.
  std::vector<t_lesson *> *levels;
  t_object *bar[kLevels];
  t_object *topiclabel, *topicmenu, *list;
  // The view whose drawer was opened with this sidebar; null once the window has gone.
  t_object *ownerview;
  // The empty symbol stands for all topics.
  t_symbol *topic;
  juce::Component *bubble;  // a LessonBubble, or null
  t_object *ownerpatcher;   // the window's patcher the sidebar belongs to
};

// The box must stay the first member, because the object pointer is cast to this type and back.
// The component pointer turns null by itself when the component is deleted, which makes the list's
// messages do nothing.
struct t_lessonlist {
  t_jbox box;
  juce::Component::SafePointer<LessonListComponent> *component;
  t_object *browser;
};

// Active is an index into items. It stays inside the list or at 0, and when the list is empty the
// active name is the empty symbol.
struct t_topicmenu {
  t_jbox box;
  std::vector<t_symbol *> *items;
  long active;
};

t_class *g_browserClass = nullptr, *g_globalClass = nullptr, *g_listClass = nullptr, *g_menuClass = nullptr;
t_object *g_global = nullptr;
// Null until the first harvest, which making a sidebar triggers if nothing else has. This vector
// owns its lessons.
std::vector<t_lesson *> *g_lessons = nullptr;
// The cover pictures, owned here and keyed by lesson pointer. The map has to be emptied whenever
// the lessons are freed, or a new lesson at an old address would get the wrong picture.
std::map<t_lesson *, t_jsurface *> *g_images = nullptr;
// The ids of lessons already seen, kept as keys with the value 1; only the presence of a key
// counts.
t_dictionary *g_known = nullptr;
bool g_saveInstalled = false;
// Folders that stand for the packages' (tests); empty: ask the packages.
std::vector<short> *g_folders = nullptr;
// Every sidebar, one per window's patcher.
std::map<t_object *, t_lessonbrowser *> *g_sidebars = nullptr;

t_symbol *sKnown() { return gensym("knownlessons"); }

// The titles carry their own quotation marks because buildPatcher pastes them straight after
// @text. The level is used as an index unchecked and must be 0 to 2.
const char *levelHeader(int level) {
  static const char *const kTitles[kLevels] = {"\"Getting Started wth Zel\"", "\"Building Projects\"",
                                               "\"Specialized Topics\""};
  return symbol_tr(gensym(kTitles[level]))->s_name;
}

const char *statusText(t_atom_long status) {
  static const char *const kTexts[] = {"Not Started", "Started", "Completed", "In Progress"};
  return symbol_tr(gensym(kTexts[status >= 0 && status <= 3 ? status : 0]))->s_name;
}

// Lower-casing both titles puts "apple" before "Banana"; compared byte by byte, capitals would
// come first.
bool titleLess(t_lesson *a, t_lesson *b) {
  const std::string ta = juce::String::fromUTF8(a->title->s_name).toLowerCase().toStdString();
  const std::string tb = juce::String::fromUTF8(b->title->s_name).toLowerCase().toStdString();
  return ta < tb;
}

// Unnumbered lessons first, by title; then by sequence.
bool lessonLess(t_lesson *a, t_lesson *b) {
  // Only -1 counts as unnumbered. The lessons "b" (-1), "x" (2), "A" (-1) and "y" (0) come out as
  // A, b, y, x.
  const bool ua = a->sequence == -1, ub = b->sequence == -1;
  if (ua != ub) return ua;
  if (ua) return titleLess(a, b);
  return a->sequence < b->sequence;
}

// The sort is stable, so lessons with the same sequence number keep the order in which they came
// in.
void sortLessons(std::vector<t_lesson *> &v) { std::stable_sort(v.begin(), v.end(), lessonLess); }

bool hasWorkPatcher(t_lesson *l) { return l->workpatcher && !object_isnogood(l->workpatcher); }

// Empties the list and the pictures. Lessons still being worked on are handed to the caller in
// kept instead of being freed, and the caller must list them again to keep them reachable.
void freeLessons(std::vector<t_lesson *> &kept) {
  if (g_images) {
    for (auto &e : *g_images)
      if (e.second) jgraphics_surface_destroy(e.second);
    g_images->clear();
  }
  if (!g_lessons) return;
  for (t_lesson *l : *g_lessons) {
    if (hasWorkPatcher(l))
      kept.push_back(l);
    else
      object_free(l);
  }
  g_lessons->clear();
}

void loadImage(t_lesson *l) {
  if (!l->coverimage || !l->coverimage->s_name[0]) return;
  // The default folder is switched to the cache folder for the lookup and put back below. There is
  // no return in between, so the setting can't be left changed.
  const short previous = path_getdefault();
  if (const short cache = zelcache_getpath()) path_setdefault(cache, 0);
  char name[MAX_PATH_CHARS];
  std::snprintf(name, sizeof name, "%s", l->coverimage->s_name);
  short where = 0;
  t_fourcc type = 0;
  t_jsurface *s = nullptr;
  // A name that did not fit the buffer was cut, so it is not looked up at all. Otherwise the
  // search path is tried first and then the lesson's own folder.
  if (std::strlen(l->coverimage->s_name) < sizeof name) {
    if (locatefile_extended(name, &where, &type, nullptr, 0) == 0)
      s = jgraphics_image_surface_create_from_file(name, where);
    else if (path_exists(l->path, l->coverimage->s_name) == 1)
      s = jgraphics_image_surface_create_from_file(l->coverimage->s_name, l->path);
  }
  path_setdefault(previous, 0);
  // Only a picture that loaded gets an entry; lessonlist_item reports null for the others.
  if (s) (*g_images)[l] = s;
}

void addLesson(t_lesson *l) {
  g_lessons->push_back(l);
  loadImage(l);
  // A lesson is new unless it has an id and that id is known, so one without an id shows as new
  // each time. The known ids must have been read before this runs.
  l->isnew = !(l->id && l->id->s_name[0] && g_known && dictionary_hasentry(g_known, l->id));
}

// Replaces the known ids by a copy of the saved ones, so that later additions don't touch the
// preferences' own dictionary. Ids from this session count as known only after
// lessonbrowser_saveknownlessons has run.
void readKnown() {
  if (g_known) object_free(g_known);
  g_known = dictionary_new();
  t_object *saved = nullptr;
  if (t_dictionary *prefs = simpleprefs_dictionary())
    if (dictionary_getdictionary(prefs, sKnown(), &saved) == KERR_NONE && saved) {
      long n = 0;
      t_symbol **keys = nullptr;
      auto *d = reinterpret_cast<t_dictionary *>(saved);
      dictionary_getkeys(d, &n, &keys);
      for (long i = 0; i < n; ++i) dictionary_appendlong(g_known, keys[i], 1);
      if (keys) dictionary_freekeys(d, n, keys);
    }
}

void saveKnownTask(void *) { zel::learning::lessonbrowser_saveknownlessons(); }

// Walks a folder to any depth; a folder already walked (a link back to a
// parent) is not walked again.
void walk(const std::filesystem::path &dir, std::set<std::pair<dev_t, ino_t>> &seen, std::vector<t_lesson *> &kept) {
  struct stat st {};
  // Device and inode together identify a folder whatever path led to it, and stat follows links.
  // The set is shared by all folders of one harvest, so overlapping folders are read once.
  if (::stat(dir.c_str(), &st) != 0 || !seen.insert({st.st_dev, st.st_ino}).second) return;
  std::error_code ec;
  std::vector<std::filesystem::path> entries;
  // The error code versions are used so that an unreadable folder ends its own listing instead of
  // throwing out of the harvest.
  for (auto it = std::filesystem::directory_iterator(dir, ec); !ec && it != std::filesystem::directory_iterator();
       it.increment(ec))
    entries.push_back(it->path());
  // Directory order is unspecified; sorting gives the same harvest order each time, which decides
  // between lessons of equal sequence number.
  std::sort(entries.begin(), entries.end());
  for (const auto &p : entries) {
    if (std::filesystem::is_directory(p, ec)) {
      walk(p, seen, kept);
      continue;
    }
    const std::string name = p.filename().string();
    if (name.find(".zellesson") == std::string::npos || name.size() >= MAX_FILENAME_CHARS) continue;
    char folderName[MAX_PATH_CHARS];
    short folder = 0;
    if (path_frompathname(p.parent_path().c_str(), &folder, folderName) != 0 || !folder) continue;
    // A lesson still open is kept as it is: reading its file again would
    // leave two lessons of one file.
    auto open = std::find_if(kept.begin(), kept.end(), [&](t_lesson *l) {
      // Both the folder and the file name must match, since two folders may hold lessons of the
      // same name.
      return l->path == folder && std::strcmp(l->filename->s_name, name.c_str()) == 0;
    });
    if (open != kept.end()) {
      // The lesson is listed before its entry is erased, as erasing ends the iterator's use. It
      // must leave kept, or the harvest would add it a second time at the end.
      addLesson(*open);
      kept.erase(open);
      continue;
    }
    // Opened without showing, so the harvest owns the result. A file that can't be read is skipped
    // and the walk goes on.
    if (t_lesson *l = lesson_open(name.c_str(), folder, 0)) addLesson(l);
  }
}

// ---- the sidebar ----

t_lessonbrowser *asBrowser(t_object *o) {
  // The class name is read only after the object has passed the null and no-good tests. Objects of
  // other classes give null, so callers can pass in whatever the attribute holds.
  return o && !object_isnogood(o) && object_classname(o) == gensym("lessonbrowser") ? reinterpret_cast<t_lessonbrowser *>(o)
                                                                                  : nullptr;
}

t_object *objOf(t_object *box) { return box ? jbox_get_object(box) : nullptr; }

// Rebuilds the list's rows from the present lessons. It must run after each harvest, since the old
// rows may point at freed lessons.
void filter(t_lessonbrowser *x) {
  x->filtered->clear();
  if (!g_lessons) return;
  for (t_lesson *l : *g_lessons)
    if (x->topic == ps_ || lesson_hastopic(l, x->topic)) x->filtered->push_back(l);
}

// Fills the three level lists and redraws their bars. The lists are filled even when a bar is
// missing, because layout uses them to decide which levels take up room.
void updateLevels(t_lessonbrowser *x) {
  for (int level = 0; level < kLevels; ++level) {
    std::vector<t_lesson *> &v = x->levels[level];
    v.clear();
    if (g_lessons)
      for (t_lesson *l : *g_lessons)
        if (l->level == level) v.push_back(l);
    sortLessons(v);
    t_object *bar = objOf(x->bar[level]);
    if (!bar) continue;
    object_method(bar, gensym("clear"));
    for (size_t i = 0; i < v.size(); ++i) {
      char name[32];
      std::snprintf(name, sizeof name, "%zu", i);
      t_atom a[4];
      atom_setsym(a, gensym(name));
      // Each square is 16 wide with a gap of 5: the square with index 2 runs from 42 to 58. track
      // uses the same step of 21 to find a square's middle.
      atom_setlong(a + 1, (t_atom_long)(21 * i));
      atom_setlong(a + 2, (t_atom_long)(21 * i + 16));
      atom_setlong(a + 3, -1);
      object_method_typed(bar, gensym("addrect"), 4, a, nullptr);
      t_atom_long status = 0;
      lesson_status(v[i], nullptr, &status);
      t_atom s[2];
      atom_setsym(s, gensym(name));
      // The bar's states count from 1, so status 0 to 3 becomes 1 to 4; browserGetstate answers
      // with the same shift.
      atom_setlong(s + 1, status + 1);
      object_method_typed(bar, gensym("set"), 2, s, nullptr);
    }
  }
}

bool anyTopics() {
  long n = 0;
  t_symbol **topics = nullptr;
  lesson_gettopics(&n, &topics);
  if (topics) sysmem_freeptr(topics);
  return n > 0;
}

void listTopics(t_lessonbrowser *x) {
  t_object *menu = objOf(x->topicmenu);
  if (!menu) return;
  object_method(menu, gensym("clear"));
  long n = 0;
  t_symbol **topics = nullptr;
  lesson_gettopics(&n, &topics);
  if (n > 0) {
    // "All" goes first and so gets index 0, the entry that is active after a clear. With no topics
    // the menu stays empty.
    t_atom a;
    atom_setsym(&a, gensym_tr("All"));
    object_method_typed(menu, gensym("append"), 1, &a, nullptr);
    for (long i = 0; i < n; ++i) {
      atom_setsym(&a, topics[i]);
      object_method_typed(menu, gensym("append"), 1, &a, nullptr);
    }
  }
  if (topics) sysmem_freeptr(topics);
}

void place(t_object *box, double x, double y, double w, double h, bool shown) {
  if (!box) return;
  const t_rect r{x, y, w, h};
  jbox_set_patching_rect(box, &r);
  jbox_set_hidden(box, shown ? 0 : 1);
}

// Uses the size of 14 that the header boxes are made with, so the two have to change together.
// Without a font the width is 0.
double titleWidth(const char *text) {
  const char *sys = systemfontname();
  t_jfont *f = jfont_create(sys && sys[0] ? sys : "Arial", 0, 0, 14);
  double w = 0, h = 0;
  if (f) {
    jfont_text_measure(f, text, &w, &h);
    jfont_destroy(f);
  }
  return w;
}

// Stacks the parts from the top, and a level without lessons takes no room. With three filled
// levels y goes from 6 to 144; with topics the list then starts at 208, without them at 168.
void layout(t_lessonbrowser *x) {
  t_rect r{0, 0, 0, 0};
  if (x->view) patcherview_get_rect(x->view, &r);
  x->rect[0] = r.x;
  x->rect[1] = r.y;
  x->rect[2] = r.width;
  x->rect[3] = r.height;
  const double W = r.width, H = r.height;
  double y = 6;
  for (int level = 0; level < kLevels; ++level) {
    const bool has = !x->levels[level].empty();
    if (has) {
      // A header of 27 and a bar of 16 leave 3 of the step of 46 as space before the next level.
      place(x->header[level], 15, y, titleWidth(levelHeader(level)) + 5, 27, true);
      place(x->bar[level], 20, y + 27, W - 20, 16, true);
      y += 46;
    } else {
      if (x->header[level]) jbox_set_hidden(x->header[level], 1);
      if (x->bar[level]) jbox_set_hidden(x->bar[level], 1);
    }
  }
  double start = y + 24;
  if (anyTopics()) {
    place(x->topiclabel, 15, y + 24, 95, 20, true);
    place(x->topicmenu, 110, y + 23, 150, 20, true);
    start = y + 64;
  } else {
    if (x->topiclabel) jbox_set_hidden(x->topiclabel, 1);
    if (x->topicmenu) jbox_set_hidden(x->topicmenu, 1);
  }
  // The list takes what height is left: 392 in a view 600 high when it starts at 208. In a view
  // too low for it the height is held at 0.
  place(x->list, 0, start, W, H - start > 0 ? H - start : 0, true);
}

void refreshList(t_lessonbrowser *x) {
  if (t_object *list = objOf(x->list)) {
    object_method(list, gensym("refresh"));
    jbox_redraw(x->list);
  }
}

// Does not filter again, so after a harvest filter has to run first, as browserNotify does.
void browserRefresh(t_lessonbrowser *x) {
  updateLevels(x);
  layout(x);
  refreshList(x);
}

// The order matters: layout needs the level lists to know which levels are empty, and the list box
// counts its rows from the filtered lessons.
void rebuild(t_lessonbrowser *x) {
  filter(x);
  updateLevels(x);
  listTopics(x);
  layout(x);
  refreshList(x);
}

void closeBubble(t_lessonbrowser *x);

void *browserNew() {
  if (!g_lessons) zel::learning::lessonbrowser_harvestfolders({});
  auto *x = static_cast<t_lessonbrowser *>(object_alloc(g_browserClass));
  if (!x) return nullptr;
  // object_alloc gives plain memory and runs no C++ constructors, so the vectors are held by
  // pointer and made here; browserFree deletes them.
  x->filtered = new std::vector<t_lesson *>;
  x->levels = new std::vector<t_lesson *>[kLevels];
  x->topic = ps_;
  x->bubble = nullptr;
  x->ownerpatcher = nullptr;
  // Without this attachment the sidebar would not hear "lesson_status_changed", and its rows would
  // go on pointing at the lessons of an earlier harvest.
  object_attach_byptr_register(x, lesson_getheadmaster(), ps_nobox);
  return x;
}

// Cuts the tie to the window: the sidebar leaves the table, so the next request for this patcher
// makes a new one. browserFree calls it again after a deferred free, when there is nothing left to
// undo.
void forget(t_lessonbrowser *x) {
  if (g_sidebars)
    for (auto it = g_sidebars->begin(); it != g_sidebars->end(); ++it)
      if (it->second == x) {
        g_sidebars->erase(it);
        break;
      }
  if (x->ownerpatcher) object_detach_byptr(x, x->ownerpatcher);
  x->ownerpatcher = nullptr;
  x->ownerview = nullptr;
}

void freeLater(t_lessonbrowser *x) { object_free(x); }

void browserFree(t_lessonbrowser *x) {
  // The bubble is a desktop window of its own and would otherwise stay behind.
  closeBubble(x);
  forget(x);
  object_detach_byptr(x, lesson_getheadmaster());
  if (x->view) object_detach_byptr(x, x->view);
  if (x->patcher) {
    object_detach_byptr(x, x->patcher);
    // The sidebar detaches and clears its pointers before the patcher is freed. Otherwise the
    // patcher's free notice would match in browserNotify and free the sidebar a second time.
    t_object *p = x->patcher;
    x->patcher = nullptr;
    x->view = nullptr;
    object_free(p);
  }
  delete x->filtered;
  delete[] x->levels;
}

void closeBubble(t_lessonbrowser *x) {
  delete x->bubble;
  x->bubble = nullptr;
}

// A bubble below the middle of the hovered square's lower edge.
void track(t_lessonbrowser *x, long level, t_atom_long row) {
  // There is one bubble at a time; the last one is deleted here even if its timer has already
  // hidden it.
  closeBubble(x);
  if (!x->view || !x->bar[level]) return;
  t_rect r{0, 0, 0, 0};
  jbox_get_patching_rect(x->bar[level], &r);
  long sx = 0, sy = 0;
  if (!zgetfn(x->view, gensym("canvastoscreen"))) return;
  // Adding 8 reaches the middle of a square 16 wide: row 2 of a bar at x 20 gives 20 + 42 + 8 =
  // 70. The caller has already checked the row against the level's list.
  patcherview_canvas_to_screen(x->view, r.x + (double)row * 21 + 8, r.y + r.height, &sx, &sy);
  auto *b = new LessonBubble(x->levels[level][(size_t)row]);
  // The window is temporary and ignores key presses, so hovering does not take the keyboard from
  // the patcher.
  b->addToDesktop(juce::ComponentPeer::windowIsTemporary | juce::ComponentPeer::windowIgnoresKeyPresses);
  b->setPosition(juce::Rectangle<int>((int)sx, (int)sy, 1, 1), 10, 10);
  b->setVisible(true);
  x->bubble = b;
}

// A null sender is ruled out first, since a missing bar also gives a null object and the two would
// match.
long barLevel(t_lessonbrowser *x, void *sender) {
  for (int i = 0; i < kLevels; ++i)
    if (sender && sender == objOf(x->bar[i])) return i;
  return -1;
}

// Takes the notices of everything the sidebar is attached to and tells them apart by message and
// sender. The two free notices come first because nothing else may touch the sidebar after them.
t_zel_err browserNotify(t_lessonbrowser *x, t_symbol *, t_symbol *msg, void *sender, void *data) {
  // The window went: its sidebar goes once the window's freeing is over.
  if (msg == ps_free && sender && sender == x->ownerpatcher) {
    // The ties are cut at once, so nobody finds the sidebar through the dying window, while the
    // freeing itself waits in the low-priority queue.
    forget(x);
    defer_low(x, asMethod(freeLater), nullptr, 0, nullptr);
    return KERR_NONE;
  }
  if (msg == ps_free && sender == x->patcher) {
    // The patcher is already being freed, so the pointers are cleared to keep browserFree from
    // freeing it again.
    x->patcher = nullptr;
    x->view = nullptr;
    object_free(x);
    return KERR_NONE;
  }
  if (msg == ps_attr_modified && sender == x->view) {
    t_symbol *name = data ? static_cast<t_symbol *>(object_method(data, ps_getname)) : nullptr;
    // A new size only needs a new layout. When the view becomes visible the rows are also filtered
    // afresh, as lessons may have changed while it was hidden.
    if (name == ps_rect || name == gensym("visible")) {
      layout(x);
      if (name == gensym("visible") && object_attr_getlong(x->view, gensym("visible"))) {
        filter(x);
        refreshList(x);
      }
    }
    return KERR_NONE;
  }
  if (msg == ps_modified && sender == objOf(x->topicmenu)) {
    t_symbol *name = ps_;
    object_method(sender, gensym("activename"), &name);
    // The name is compared with the same translated "All" that listTopics put into the menu, so
    // this works in every language. Only the list follows the topic; the level bars go on showing
    // everything.
    x->topic = !name || name == gensym_tr("All") ? ps_ : name;
    filter(x);
    refreshList(x);
    return KERR_NONE;
  }
  const long level = barLevel(x, sender);
  if (level >= 0 && msg == gensym("rectbar_track")) {
    const t_atom_long row = object_attr_getlong(sender, gensym("mouseover"));
    // A negative row means that no square is under the mouse. A row past the end is treated the
    // same way, since it has no lesson.
    if (row < 0 || row >= (t_atom_long)x->levels[level].size())
      closeBubble(x);
    else
      track(x, level, row);
    return KERR_NONE;
  }
  if (level >= 0 && msg == gensym("rectbar_click")) {
    const t_atom_long row = object_attr_getlong(sender, gensym("mouseover"));
    if (row >= 0 && row < (t_atom_long)x->levels[level].size()) lesson_show(x->levels[level][(size_t)row]);
    return KERR_NONE;
  }
  if (msg == gensym("lesson_status_changed") && sender == lesson_getheadmaster()) {
    // The notice also follows a harvest, when the old rows may point at freed lessons; filtering
    // therefore comes before anything that reads them.
    filter(x);
    browserRefresh(x);
  }
  return KERR_NONE;
}

// Marks the command as handled and answers 1, whichever command it is.
t_atom_long browserUpdatecommand(t_lessonbrowser *, t_symbol *, long *handled) {
  if (handled) *handled = 1;
  return 1;
}

t_object *browserMakepatcherview(t_lessonbrowser *x, t_symbol *holder) {
  if (x->view) {
    t_object *old = x->view;
    // An old view is detached and its pointer cleared before it is freed, so its last notices no
    // longer match the sidebar's view.
    x->view = nullptr;
    object_detach_byptr(x, old);
    object_free(old);
  }
  if (!x->patcher) return nullptr;
  t_atom a[2];
  atom_setobj(a, x->patcher);
  atom_setsym(a + 1, holder ? holder : ps_);
  auto *v = static_cast<t_object *>(object_new_typed(ps_nobox, ps_patcherview, holder ? 2 : 1, a));
  if (!v) return nullptr;
  x->view = v;
  object_attach_byptr_register(x, v, ps_nobox);
  object_attr_setobj(v, ps_owner, x);
  return v;
}

// Answers with the bar's state, the lesson's status plus 1. A square without a lesson gets 1, the
// state of a lesson not started.
t_atom_long browserGetstate(t_lessonbrowser *x, t_atom_long level, t_atom_long row) {
  if (level < 0 || level >= kLevels || row < 0 || row >= (t_atom_long)x->levels[level].size()) return 1;
  t_atom_long status = 0;
  lesson_status(x->levels[level][(size_t)row], nullptr, &status);
  return status + 1;
}

void browserClosesidebar(t_lessonbrowser *x) {
  if (x->ownerview) object_method(x->ownerview, gensym("closesidebar"));
}

// The file browser refuses every request here, so nothing opens.
void browserSearchlessons(t_lessonbrowser *) {
  t_atom a[3];
  atom_setsym(a, gensym("#store/search/categories%3Alessons"));
  atom_setsym(a + 1, gensym("pman"));
  atom_setlong(a + 2, 1);
  if (auto *b = static_cast<t_object *>(object_new_typed(ps_nobox, gensym("unibrowser"), 3, a))) object_free(b);
}

// ---- the harvest's own object ----

void globalHarvest(t_object *) {
  zel::learning::lessonbrowser_harvestfolders({});
  // The harvest freed lessons that the sidebars still list; this notice makes each attached
  // sidebar filter again. It has to follow the harvest directly, before anything paints.
  object_notify(lesson_getheadmaster(), gensym("lesson_status_changed"), nullptr);
}

void globalCleanup(void *) {
  // Whichever quit task runs first, the listed lessons are saved as known.
  zel::learning::lessonbrowser_saveknownlessons();
  // The ids must be saved first, because freeLessons empties the list they are read from. Lessons
  // with an open work patcher are left alone here.
  std::vector<t_lesson *> kept;
  freeLessons(kept);
}

// ---- the topic menu ----

t_topicmenu *asMenu(void *o) { return reinterpret_cast<t_topicmenu *>(o); }

void *menuNew(t_symbol *, long argc, t_atom *argv) {
  auto *d = reinterpret_cast<t_dictionary *>(object_dictionaryarg(argc, argv));
  if (!d) return nullptr;
  auto *x = static_cast<t_topicmenu *>(object_alloc(g_menuClass));
  if (!x) return nullptr;
  if (jbox_new(&x->box.ob, 0, argc, argv) != KERR_NONE) {
    object_free(&x->box.ob);
    return nullptr;
  }
  x->box.object = &x->box.ob;
  x->items = new std::vector<t_symbol *>;
  x->active = 0;
  attr_dictionary_process(x, d);
  // The box is declared ready only once its members are set and its attributes have been read from
  // the dictionary.
  jbox_ready(&x->box.ob);
  return x;
}

void menuFree(t_topicmenu *x) {
  jbox_free(&x->box.ob);
  delete x->items;
}

void menuAppend(t_topicmenu *x, t_symbol *s) {
  x->items->push_back(s);
  jbox_redraw(&x->box.ob);
}

// The active index goes back to 0 so that it does not point past the end of a shorter list.
void menuClear(t_topicmenu *x) {
  x->items->clear();
  x->active = 0;
  jbox_redraw(&x->box.ob);
}

// Counts from 0 and ignores a number outside the list without any notice. The index is set before
// the notice goes out, because the sidebar answers it by asking for the active name.
void menuInt(t_topicmenu *x, t_atom_long i) {
  if (i < 0 || i >= (t_atom_long)x->items->size()) return;
  x->active = (long)i;
  jbox_redraw(&x->box.ob);
  object_notify(x, ps_modified, nullptr);
}

void menuActivename(t_topicmenu *x, t_symbol **out) {
  if (out) *out = x->active < (long)x->items->size() ? (*x->items)[(size_t)x->active] : ps_;
}

void menuPaint(t_topicmenu *x, t_object *view) {
  t_jgraphics *g = patcherview_get_jgraphics(view);
  t_rect r{0, 0, 0, 0};
  if (!g || jbox_get_rect_for_view(&x->box.ob, view, &r) != KERR_NONE) return;
  t_jrgba bg{0.95, 0.95, 0.95, 1}, line{0.5, 0.5, 0.5, 1}, text{0.1, 0.1, 0.1, 1};
  jgraphics_set_source_jrgba(g, &bg);
  jgraphics_rectangle(g, 0, 0, r.width, r.height);
  jgraphics_fill(g);
  jgraphics_set_source_jrgba(g, &line);
  jgraphics_rectangle(g, 0.5, 0.5, r.width - 1, r.height - 1);
  jgraphics_stroke(g);
  t_symbol *name = ps_;
  menuActivename(x, &name);
  const char *sys = systemfontname();
  t_jfont *f = jfont_create(sys && sys[0] ? sys : "Arial", 0, 0, 12);
  t_jtextlayout *l = jtextlayout_create();
  if (f && l) {
    // The text starts 6 from the left and gets 20 less than the width: in a box 150 wide it runs
    // from 6 to 136.
    jtextlayout_set(l, name->s_name, f, 6, 0, r.width - 20, r.height, 9, 0);
    jtextlayout_settextcolor(l, &text);
    jtextlayout_draw(l, g);
  }
  if (l) jtextlayout_destroy(l);
  if (f) jfont_destroy(f);
}

t_atom_long menuMousedown(t_object *self, t_object *, long, double, double) {
  auto *x = asMenu(self);
  juce::PopupMenu menu;
  for (size_t i = 0; i < x->items->size(); ++i)
    menu.addItem((int)i + 1, juce::String::fromUTF8((*x->items)[i]->s_name), true, (long)i == x->active);
  // The menu numbers its items from 1 because JUCE reports 0 when it is dismissed, hence the
  // subtraction. The callback runs after this method has returned, so the box is tested again
  // first.
  menu.showMenuAsync(juce::PopupMenu::Options(), [self](int chosen) {
    if (chosen > 0 && !object_isnogood(self)) menuInt(asMenu(self), chosen - 1);
  });
  return 1;
}

}  // namespace

// ---- the list box ----

t_lessonlist *listOf(t_object *box) { return reinterpret_cast<t_lessonlist *>(box); }

// The "new" badge's and the play circle's colours: our palette's orange
// and blue.
const juce::Colour kNovelColour(0xffe8892b), kPlayColour(0xff2f7fd1);

// "novel.svg", recoloured into the badge's colour; kept once read.
juce::Drawable *novelPicture() {
  static std::unique_ptr<juce::Drawable> picture;
  // Only a picture that was read is kept. After a failure the file is looked for again at the next
  // call, and the painter draws a dot meanwhile.
  if (picture) return picture.get();
  char name[MAX_PATH_CHARS] = "novel.svg";
  short path = 0;
  t_fourcc type = 0;
  char full[MAX_PATH_CHARS] = "";
  if (locatefile_extended(name, &path, &type, nullptr, 0) == 0 && path_toabsoluteplatformpath(path, name, full, 0) == 0)
    picture = juce::Drawable::createFromSVGFile(juce::File(juce::String::fromUTF8(full)));
  if (picture) picture->replaceColour(juce::Colours::black, kNovelColour);
  return picture.get();
}

// Holds no lesson data: the row count and each row's content are fetched through the box's browser
// attribute whenever they are needed. The hover fields are written by LessonListComponent and only
// read here.
class LessonList : public juce::ListBoxModel {
 public:
  explicit LessonList(t_object *box) : box_(box) {}
  int getNumRows() override { return (int)zel::learning::lessonlist_count(listOf(box_)->browser); }

  void paintListBoxItem(int row, juce::Graphics &g, int W, int height, bool) override {
    using zel::uikit::interfaceFont;
    using zel::uikit::themeColour;
    rowWidth = W;
    LessonItem item;
    // The row may have gone since the list last counted; then nothing is drawn.
    if (!zel::learning::lessonlist_item(listOf(box_)->browser, row, item)) return;
    g.setColour(themeColour(row % 2 == 0 ? "lessonbrowser_row1_background" : "lessonbrowser_row2_background"));
    g.fillRect(0, 0, W, height);
    int x = 17;
    if (item.isnew) {
      const juce::Rectangle<float> badge(9, 8, 25, 25);
      if (juce::Drawable *d = novelPicture()) {
        d->drawWithin(g, badge, juce::RectanglePlacement::centred, 1.0f);
      } else {
        // Without the picture, a dot of the badge's colour.
        g.setColour(kNovelColour);
        g.fillEllipse(badge);
      }
      x = 37;
    }
    const juce::Colour text = themeColour("patcherbrowser_results_textcolor");
    g.setColour(text);
    g.setFont(interfaceFont(13, juce::Font::bold));
    // The 140 keeps the title clear of the cover picture, which takes the right-hand 130 of the
    // row. x is 17, or 37 beside the badge, which ends at 34.
    g.drawText(juce::String::fromUTF8(item.title.c_str()), x, 10, W - x - 140, 20, juce::Justification::centredLeft,
               true);
    g.setFont(interfaceFont(13));
    g.drawFittedText(juce::String::fromUTF8(item.description.c_str()), 17, 30, W - 157, 40,
                     juce::Justification::centredLeft, 2, 1.0f);
    t_jrgba sc{0, 0, 0, 1};
    lesson_colorforstate(item.status, &sc);
    g.setColour(juce_color_from_jrgba(&sc));
    const juce::Font statusFont = interfaceFont(13, item.status == 0 ? juce::Font::plain : juce::Font::bold);
    g.setFont(statusFont);
    const juce::String status = juce::String::fromUTF8(item.statustext.c_str());
    g.drawText(status, 17, 70, W - 157, 20, juce::Justification::centredLeft, true);
    if (!item.datetext.empty()) {
      // The date follows the status on the same line, so the status is measured in the font it was
      // drawn in, with two spaces as the gap.
      const int used = statusFont.getStringWidth(status + "  ");
      g.setColour(text);
      g.setFont(interfaceFont(13));
      g.drawText(juce::String::fromUTF8(item.datetext.c_str()), 17 + used, 70, W - 157 - used, 20,
                 juce::Justification::centredLeft, true);
    }
    if (item.picture) {
      // The picture is borrowed from the harvest's map and must not be destroyed here.
      juce::Image &image = jgraphics_image_from_surface(item.picture);
      g.drawImage(image, juce::Rectangle<float>((float)(W - 130), 0, 130, 100), juce::RectanglePlacement::stretchToFit);
    }
    if (row == hovered) {
      // The play circle: our palette's blue, outlined in white.
      g.setColour(kPlayColour.withAlpha(overButton ? 0.9f : 0.64f));
      // The circle covers W - 87 to W - 42 and 25 to 70 within the row.
      // LessonListComponent::handle tests for the same area, so the numbers have to change in both
      // places.
      g.fillEllipse((float)(W - 87), 25, 45, 45);
      g.setColour(juce::Colours::white);
      g.drawEllipse((float)(W - 87), 25, 45, 45, 5);
      juce::Path p;
      p.addTriangle((float)(W - 70), 38, (float)(W - 53), 48, (float)(W - 70), 58);
      g.fillPath(p);
    }
  }

  t_object *box_;
  int hovered = -1;
  bool pressed = false, overButton = false;
  int rowWidth = 0;
};

class LessonListComponent : public juce::Component {
 public:
  explicit LessonListComponent(t_object *box) : model_(box), box_(box), mouse_(*this) {
    list_.setModel(&model_);
    list_.setRowHeight(100);
    list_.setColour(juce::ListBox::backgroundColourId, juce::Colours::transparentBlack);
    list_.setOutlineThickness(0);
    addAndMakeVisible(list_);
    // The list covers the whole component and its children get the mouse events first, so the
    // listener asks for the children's events as well.
    addMouseListener(&mouse_, true);
  }
  // The listener and the model are taken away while all members still exist. The model is also
  // declared before the list, so it is destroyed after it.
  ~LessonListComponent() override {
    removeMouseListener(&mouse_);
    list_.setModel(nullptr);
  }
  void resized() override { list_.setBounds(getLocalBounds()); }
  // updateContent only looks at the number of rows, so a repaint is needed for rows whose text or
  // status changed. The list also goes back to its first row.
  void refresh() {
    list_.deselectAllRows();
    list_.updateContent();
    list_.scrollToEnsureRowIsOnscreen(0);
    list_.repaint();
  }
  void repaintRow(int row) { list_.repaintRow(row); }
  juce::ListBox &listBox() { return list_; }
  int hoveredRow() const { return model_.hovered; }

 private:
  void handle(const juce::MouseEvent &e, bool pressed) {
    // The event may come from any child, so its position is converted to the list's own
    // coordinates first.
    const juce::Point<int> p = e.getEventRelativeTo(&list_).getPosition();
    int row = -1;
    bool over = false;
    if (list_.getLocalBounds().contains(p)) {
      row = list_.getRowContainingPosition(p.x, p.y);
      if (row >= 0 && row < model_.getNumRows()) {
        // The row's position takes scrolling into account, so ry counts from the visible row's
        // top. In a row 400 wide the button is hit from x 313 to 357.
        const juce::Rectangle<int> r = list_.getRowPosition(row, true);
        const int ry = p.y - r.getY(), W = r.getWidth();
        over = 24 < ry && ry < 70 && W - 87 <= p.x && p.x < W - 42;
      } else {
        row = -1;
      }
    }
    if (row < 0) pressed = false;
    // Mouse moves come often; the list is repainted only when the row, the button or the press has
    // changed.
    if (row != model_.hovered || pressed != model_.pressed || over != model_.overButton) {
      model_.hovered = row;
      model_.pressed = pressed;
      model_.overButton = over;
      list_.repaint();
    }
  }
  // Hears the mouse over the component and all of its children.
  struct Mouse : juce::MouseListener {
    explicit Mouse(LessonListComponent &o) : owner(o) {}
    void mouseMove(const juce::MouseEvent &e) override { owner.handle(e, false); }
    void mouseEnter(const juce::MouseEvent &e) override { owner.handle(e, false); }
    void mouseExit(const juce::MouseEvent &e) override { owner.handle(e, false); }
    void mouseDown(const juce::MouseEvent &e) override { owner.handle(e, true); }
    void mouseUp(const juce::MouseEvent &e) override { owner.released(e); }
    LessonListComponent &owner;
  };
  void released(const juce::MouseEvent &e) {
    // Brings the hovered row up to date first, so the click goes to the row where the mouse was
    // let go and not where it was pressed.
    handle(e, false);
    if (model_.hovered < 0) return;
    const juce::Point<int> p = e.getEventRelativeTo(&list_).getPosition();
    object_method(box_, gensym("itemclicked"), (void *)(t_atom_long)model_.hovered, (void *)(t_atom_long)p.x,
                  (void *)(t_atom_long)p.y);
  }

  LessonList model_;
  t_object *box_;
  juce::ListBox list_;
  Mouse mouse_;
};

namespace {

LessonListComponent *componentOf(t_lessonlist *x) { return x->component ? x->component->getComponent() : nullptr; }

void *listNew(t_symbol *, long argc, t_atom *argv) {
  auto *d = reinterpret_cast<t_dictionary *>(object_dictionaryarg(argc, argv));
  if (!d) return nullptr;
  auto *x = static_cast<t_lessonlist *>(object_alloc(g_listClass));
  if (!x) return nullptr;
  if (jbox_new(&x->box.ob, 0x40000 | 67, argc, argv) != KERR_NONE) {
    object_free(&x->box.ob);
    return nullptr;
  }
  x->box.object = &x->box.ob;
  // Allocated separately, since object_alloc would not run the pointer class's constructor.
  x->component = new juce::Component::SafePointer<LessonListComponent>();
  x->browser = nullptr;
  attr_dictionary_process(x, d);
  jbox_ready(&x->box.ob);
  return x;
}

void listFree(t_lessonlist *x) {
  jbox_free(&x->box.ob);
  delete x->component;
}

t_zel_err listNotify(t_lessonlist *x, t_symbol *s, t_symbol *msg, void *sender, void *data) {
  return (t_zel_err)jbox_notify(&x->box.ob, s, msg, sender, data);
}

// Each new view gets its own component, which is handed to that view. The box remembers only the
// latest, so refreshes go to that one.
void listNewpatcherview(t_lessonlist *x, t_object *view) {
  auto *c = new LessonListComponent(&x->box.ob);
  c->setVisible(true);
  object_method(view, ps_setcontainedcomponent, &x->box.ob, c);
  *x->component = c;
}

void listNothing(t_lessonlist *, t_object *) {}

void listRefresh(t_lessonlist *x) {
  if (LessonListComponent *c = componentOf(x)) c->refresh();
}

void listRepaintrow(t_lessonlist *x, t_atom_long row) {
  if (LessonListComponent *c = componentOf(x)) c->repaintRow((int)row);
}

// The row is checked against the filtered lessons as they are now. The position is ignored, so a
// click anywhere in a row opens its lesson, not only one on the play circle.
void listItemclicked(t_lessonlist *x, t_atom_long row, t_atom_long, t_atom_long) {
  t_lessonbrowser *b = asBrowser(x->browser);
  if (!b || row < 0 || row >= (t_atom_long)b->filtered->size()) return;
  lesson_show((*b->filtered)[(size_t)row]);
}

t_object *makeBox(t_object *patcher, const std::string &text) {
  // The text passes through "%s" so that a percent sign in a font name or a translation is not
  // read as a format.
  t_object *b = newobject_sprintf(patcher, "%s", text.c_str());
  return b && !object_isnogood(b) ? b : nullptr;
}

std::string quotedFont() {
  const char *sys = systemfontname();
  std::string s = sys && sys[0] ? sys : "Arial";
  // The quotation marks keep a font name of several words together as one value in the box text.
  return "\"" + s + "\"";
}

// Builds the sidebar's patcher and boxes.
void buildPatcher(t_lessonbrowser *x) {
  const t_jrgba bg = [] {
    // White stands in when the named colour can't be found.
    t_jrgba c{1, 1, 1, 1};
    jcolor_getcolor(gensym("browser_background"), &c, nullptr);
    return c;
  }();
  t_dictionary *d = dictionary_sprintf(
      "@defrect 0 0 400 600 @title Lessons @bgcolor %.6f %.6f %.6f %.6f @presentation 0 @noedit 1 @toolbarid \"\"",
      bg.red, bg.green, bg.blue, bg.alpha);
  if (!d) return;
  t_atom a;
  atom_setobj(&a, d);
  auto *p = static_cast<t_object *>(object_new_typed(ps_nobox, ps_jpatcher, 1, &a));
  object_free(d);
  if (!p) return;
  x->patcher = p;
  object_attr_setlong(p, ps_locked, 1);
  // Scrolling is off because layout fits the boxes to the view and the list box scrolls its own
  // rows.
  object_attr_setlong(p, gensym("enablehscroll"), 0);
  object_attr_setlong(p, gensym("enablevscroll"), 0);
  object_attach_byptr_register(x, p, ps_nobox);
  const std::string font = quotedFont();
  char buf[512];
  for (int level = 0; level < kLevels; ++level) {
    std::snprintf(buf, sizeof buf, "@zelclass comment @patching_rect 15 0 200 27 @fontsize 14 @fontname %s @text %s",
                  font.c_str(), levelHeader(level));
    x->header[level] = makeBox(p, buf);
    if (x->header[level]) jcolor_linkcolor(x->header[level], gensym("patcherbrowser_results_textcolor"), ps_textcolor);
    std::snprintf(buf, sizeof buf, "@zelclass rectbar @patching_rect 20 0 200 16 @normalheight 16 @id %d", level);
    x->bar[level] = makeBox(p, buf);
    if (t_object *bar = objOf(x->bar[level])) {
      // The sidebar supplies the bar's states through its "getstate" method. Being attached to the
      // bar is what brings hover and click notices to browserNotify.
      object_attr_setobj(bar, gensym("statesupplier"), &x->ob);
      object_attach_byptr_register(x, bar, ps_nobox);
    }
  }
  std::snprintf(buf, sizeof buf, "@zelclass comment @patching_rect 15 0 95 20 @fontsize 12 @fontname %s @text \"%s\"",
                font.c_str(), symbol_tr(gensym("Topic:"))->s_name);
  x->topiclabel = makeBox(p, buf);
  if (x->topiclabel) jcolor_linkcolor(x->topiclabel, gensym("patcherbrowser_results_textcolor"), ps_textcolor);
  x->topicmenu = makeBox(p, "@zelclass lessontopicmenu @patching_rect 110 0 150 20");
  if (t_object *menu = objOf(x->topicmenu)) object_attach_byptr_register(x, menu, ps_nobox);
  x->list = makeBox(p, "@zelclass lessonlist @patching_rect 0 0 400 400");
  // The list finds its rows through this attribute; without it the row count is 0.
  if (t_object *list = objOf(x->list)) object_attr_setobj(list, gensym("browser"), &x->ob);
}

}  // namespace

namespace zel::learning {

void lessonbrowser_harvestfolders(const std::vector<short> &given) {
  lesson_initclass();
  if (!g_lessons) g_lessons = new std::vector<t_lesson *>;
  if (!g_images) g_images = new std::map<t_lesson *, t_jsurface *>;
  std::vector<t_lesson *> kept;
  // Old lessons go before new ones are read, except the open ones, which land in kept. After this
  // call a sidebar's rows are out of date until it filters again, so callers have to send the
  // status notice.
  freeLessons(kept);
  // The folders given by the caller come first, then those set for tests, and the packages'
  // folders only when both are empty.
  std::vector<short> folders = given;
  if (folders.empty() && g_folders) folders = *g_folders;
  if (folders.empty()) {
    if (t_linklist *list = packages_createsubpathlist("lessons", 1)) {
      // The linklist carries folder numbers in place of pointers, hence the cast back to a number.
      for (t_atom_long i = 0; i < linklist_getsize(list); ++i)
        folders.push_back((short)reinterpret_cast<t_ptr_int>(linklist_getindex(list, i)));
      object_free(list);
    }
  }
  // Must come before the walk, because addLesson compares each lesson with the known ids as it
  // lists it.
  readKnown();
  // Harvests can run many times, but the quit task must be installed once.
  if (!g_saveInstalled) {
    quittask_install(asMethod(saveKnownTask), nullptr);
    g_saveInstalled = true;
  }
  std::set<std::pair<dev_t, ino_t>> seen;
  for (short folder : folders) {
    char text[MAX_PATH_CHARS] = "";
    if (path_toabsoluteplatformpath(folder, "", text, 0) != 0 || !text[0]) continue;
    walk(text, seen, kept);
  }
  // An open lesson whose file went stays listed while it is open.
  for (t_lesson *l : kept) addLesson(l);
  sortLessons(*g_lessons);
}

void lessonbrowser_setfolders(const std::vector<short> &folders) {
  if (!g_folders) g_folders = new std::vector<short>;
  *g_folders = folders;
}

const std::vector<t_lesson *> &lessonbrowser_lessons() {
  // Gives the function something to return a reference to before the first harvest.
  static const std::vector<t_lesson *> none;
  return g_lessons ? *g_lessons : none;
}

void lessonbrowser_saveknownlessons() {
  if (!g_known || !g_lessons) return;
  // Ids are only added, so a lesson whose package has been removed stays known and is not marked
  // new if it returns.
  for (t_lesson *l : *g_lessons)
    if (l->id && l->id->s_name[0]) dictionary_appendlong(g_known, l->id, 1);
  t_dictionary *prefs = simpleprefs_dictionary();
  if (!prefs) return;
  // The preferences get a copy of their own, because g_known is freed and replaced by the next
  // harvest.
  t_dictionary *copy = dictionary_new();
  long n = 0;
  t_symbol **keys = nullptr;
  dictionary_getkeys(g_known, &n, &keys);
  for (long i = 0; i < n; ++i) dictionary_appendlong(copy, keys[i], 1);
  if (keys) dictionary_freekeys(g_known, n, keys);
  // A new entry is what tells the simple preferences to write their file.
  dictionary_deleteentry(prefs, sKnown());
  dictionary_appenddictionary(prefs, sKnown(), reinterpret_cast<t_object *>(copy));
}

long lessonlist_count(t_object *browser) {
  t_lessonbrowser *b = asBrowser(browser);
  return b ? (long)b->filtered->size() : 0;
}

bool lessonlist_item(t_object *browser, long row, LessonItem &out) {
  t_lessonbrowser *b = asBrowser(browser);
  if (!b || row < 0 || row >= (long)b->filtered->size()) return false;
  t_lesson *l = (*b->filtered)[(size_t)row];
  // Without a picture map the iterator is a mere placeholder; the next line tests the map first
  // and so never compares it.
  auto pic = g_images ? g_images->find(l) : decltype(g_images->end()){};
  out.picture = g_images && pic != g_images->end() ? pic->second : nullptr;
  out.title = l->title->s_name;
  out.description = l->description ? l->description : "";
  if (l->estimatedtime != 0) {
    char buf[64];
    // The minutes become part of the description: 15 appends " (15 minutes)", and 0 appends
    // nothing.
    std::snprintf(buf, sizeof buf, " (%lld minutes)", (long long)l->estimatedtime);
    out.description += buf;
  }
  t_datetime date{};
  t_atom_long status = 0;
  out.datetext.clear();
  // True only when the calendar supplied the status and its date. A lesson with an open work
  // patcher therefore shows no date, and the text was cleared in case the caller reuses the item.
  if (lesson_status(l, &date, &status)) {
    char buf[256] = "";
    sysdateformat_formatdatetime(&date, 0, nullptr, buf, sizeof buf);
    out.datetext = buf;
  }
  out.status = status;
  out.statustext = statusText(status);
  out.isnew = l->isnew != 0;
  return true;
}

t_object *lessonbrowser_box(t_object *browser, const char *part) {
  t_lessonbrowser *b = asBrowser(browser);
  if (!b || !part) return nullptr;
  const std::string p = part;
  for (int i = 0; i < kLevels; ++i) {
    // The names end in the level's number, from "header0" and "bar0" to "header2" and "bar2".
    if (p == "header" + std::to_string(i)) return b->header[i];
    if (p == "bar" + std::to_string(i)) return b->bar[i];
  }
  if (p == "topiclabel") return b->topiclabel;
  if (p == "topicmenu") return b->topicmenu;
  if (p == "list") return b->list;
  return nullptr;
}

bool lessonbrowser_bubble(t_object *browser, std::string &status, std::string &title, std::string &minutes) {
  t_lessonbrowser *b = asBrowser(browser);
  auto *bubble = b ? dynamic_cast<LessonBubble *>(b->bubble) : nullptr;
  // A bubble hidden by its timer still exists, so visibility is tested as well.
  if (!bubble || !bubble->isVisible()) return false;
  status = bubble->statusText().toStdString();
  title = bubble->titleText().toStdString();
  minutes = bubble->minutesText().toStdString();
  return true;
}

t_object *lessonbrowser_of(t_object *patcher) {
  if (!g_sidebars) return nullptr;
  auto it = g_sidebars->find(patcher);
  return it == g_sidebars->end() ? nullptr : &it->second->ob;
}

}  // namespace zel::learning

extern "C" {

void lessonbrowser_harvestlessons(void) {
  lessonbrowser_initclass();
  // The harvest is deferred to the global object and does not run inside the caller. Lessons the
  // caller is still using are therefore not freed under it.
  if (g_global) defer(g_global, asMethod(globalHarvest), nullptr, 0, nullptr);
}

void lessonbrowser_showsidebar(t_object *view) {
  lessonbrowser_initclass();
  t_object *patcher = view ? patcherview_get_patcher(view) : nullptr;
  if (!patcher) return;
  t_object *lessonview = nullptr;
  // In a lesson's work patcher the drawer belongs to the lesson window, so the command opens or
  // closes that and makes no lesson browser.
  if (object_obex_lookup(patcher, gensym("##lessonview##"), &lessonview) == KERR_NONE && lessonview) {
    t_atom_long width = 0;
    object_method(view, gensym("getdrawerwidth"), &width);
    // Without a drawer controller the drawer can only hold the lesson window.
    auto *controller = static_cast<t_object *>(object_attr_getobj(view, ps_drawercontroller));
    // Closes the drawer only when it is open and already shows the lesson window. When it is
    // closed or shows something else, the lesson window is opened in it.
    if (width > 0 && (!controller || object_attr_getobj(controller, ps_activeview) == lessonview))
      object_method(view, gensym("closesidebar"));
    else
      object_method(view, gensym("opendrawerwithpatcherview"), lessonview);
    return;
  }
  t_lessonbrowser *x = nullptr;
  auto it = g_sidebars->find(patcher);
  if (it != g_sidebars->end()) {
    x = it->second;
  } else {
    x = static_cast<t_lessonbrowser *>(object_new(ps_nobox, gensym("lessonbrowser")));
    if (!x) return;
    buildPatcher(x);
    // A sidebar that could not be built is freed before it enters the table, so the table holds
    // complete ones and the next request tries again.
    if (!x->patcher || !browserMakepatcherview(x, ps_)) {
      object_free(x);
      return;
    }
    (*g_sidebars)[patcher] = x;
    x->ownerview = view;
    x->ownerpatcher = patcher;
    // The attachment brings the free notice of the window's patcher, on which browserNotify
    // retires this sidebar.
    object_attach_byptr_register(x, patcher, ps_nobox);
  }
  object_method(view, gensym("opendrawerwithpatcherview"), x->view);
  // Runs after the drawer has opened, so that layout reads the view's rectangle as it is in the
  // drawer. It also runs for a reused sidebar, whose lessons may have changed.
  rebuild(x);
}

void lessonbrowser_initclass(void) {
  if (g_browserClass) return;
  lesson_initclass();
  // Made before any sidebar can exist; lessonbrowser_showsidebar uses the table without testing
  // it.
  g_sidebars = new std::map<t_object *, t_lessonbrowser *>;
  t_class *c = class_new("lessonbrowser", asMethod(browserNew), asMethod(browserFree), sizeof(t_lessonbrowser),
                         nullptr, 0);
  // Registers methods that take C arguments directly and so can't be called with a list of atoms.
  auto cant = [](t_class *k, auto f, const char *name) { class_addmethod(k, asMethod(f), name, atomtype_cant, 0); };
  cant(c, browserNotify, "notify");
  cant(c, browserUpdatecommand, "updatecommand");
  cant(c, browserMakepatcherview, "makepatcherview");
  cant(c, browserGetstate, "getstate");
  class_addmethod(c, asMethod(browserRefresh), "refresh", 0);
  class_addmethod(c, asMethod(browserClosesidebar), "closesidebar", 0);
  class_addmethod(c, asMethod(browserSearchlessons), "searchlessons", 0);
  class_addmethod(c, asMethod(+[](t_lessonbrowser *) {}), "sidebarsearchbarenabler", 0);
  class_addmethod(c, asMethod(+[](t_lessonbrowser *) {}), "titleenabler", 0);
  class_addattr(c, attr_offset_new("view", ps_object, 0, nullptr, nullptr, (long)offsetof(t_lessonbrowser, view)));
  class_addattr(c, attr_offset_new("ownerpatcherview", ps_object, 0, nullptr, nullptr,
                                   (long)offsetof(t_lessonbrowser, ownerview)));
  class_register(ps_nobox, c);
  g_browserClass = c;

  // The constructor reads g_globalClass when it is called, by which time the assignment has been
  // made.
  g_globalClass = class_new("lessonbrowserglobal", asMethod(+[]() -> void * { return object_alloc(g_globalClass); }),
                            nullptr, sizeof(t_object), nullptr, 0);
  class_register(ps_nobox, g_globalClass);
  g_global = static_cast<t_object *>(object_new(ps_nobox, gensym("lessonbrowserglobal")));
  quittask_install(asMethod(globalCleanup), nullptr);

  t_class *l = class_new("lessonlist", asMethod(listNew), asMethod(listFree), sizeof(t_lessonlist), nullptr,
                         atomtype_gimme, 0);
  // The constructors fetch a dictionary from their arguments and give up without one; this flag
  // asks for the object to be made that way.
  l->flags |= CLASS_FLAG_NEWDICTIONARY;
  jbox_initclass(l, 0x40000);
  cant(l, listNotify, "notify");
  cant(l, listNewpatcherview, "newpatcherview");
  cant(l, listNothing, "patcherview_vis");
  // The list needs no work when its view is shown, hidden or freed, but it still answers these
  // messages with an empty method.
  cant(l, listNothing, "patcherview_invis");
  cant(l, listNothing, "freepatcherview");
  cant(l, listItemclicked, "itemclicked");
  class_addmethod(l, asMethod(listRefresh), "refresh", 0);
  class_addmethod(l, asMethod(listRepaintrow), "repaintrow", atomtype_long, 0);
  class_addattr(l, attr_offset_new("browser", ps_object, 0, nullptr, nullptr, (long)offsetof(t_lessonlist, browser)));
  uibox_setdefaultsize(l, 100, 100);
  class_register(ps_box, l);
  g_listClass = l;

  t_class *m = class_new("lessontopicmenu", asMethod(menuNew), asMethod(menuFree), sizeof(t_topicmenu), nullptr,
                         atomtype_gimme, 0);
  m->flags |= CLASS_FLAG_NEWDICTIONARY;
  jbox_initclass(m, 0);
  cant(m, menuPaint, "paint");
  cant(m, menuMousedown, "mousedown");
  cant(m, jbox_notify, "notify");
  cant(m, menuActivename, "activename");
  class_addmethod(m, asMethod(menuAppend), "append", atomtype_sym, 0);
  class_addmethod(m, asMethod(menuClear), "clear", 0);
  class_addmethod(m, asMethod(menuInt), "int", atomtype_long, 0);
  uibox_setdefaultsize(m, 150, 20);
  class_register(ps_box, m);
  g_menuClass = m;

  // These symbols hold the addresses of functions, not of objects. Whoever reads them must cast
  // back to a function of the same signature and must not send them messages.
  gensym("##lessonbrowser_harvestlessons##")->s_thing = reinterpret_cast<t_object *>(&lessonbrowser_harvestlessons);
  gensym("##lessonbrowser_showsidebar##")->s_thing = reinterpret_cast<t_object *>(&lessonbrowser_showsidebar);
}

}  // extern "C"
