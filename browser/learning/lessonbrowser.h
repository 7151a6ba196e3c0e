// The lessons sidebar: the harvest of every lesson of the program's and the
// enabled packages' "lessons" folders, the sidebar object "lessonbrowser"
// with its patcher of level headers, state bars, topic menu and list box
// ("lessonlist"), and the host that opens it in a patcher view's drawer.
// Main thread only; a harvest asked for elsewhere is deferred.
#pragma once

#include <string>
#include <vector>

#include "browser/learning/lesson.h"
#include "zel/jgraphics_surface.h"

extern "C" {

void lessonbrowser_initclass(void);
// Harvests again on the main thread and tells every sidebar (through the
// headmaster's "lesson_status_changed" with null data).
void lessonbrowser_harvestlessons(void);
// What a view's "lessonbrowser" command and the drawer's "Lessons" tab do:
// in a lesson's work patcher it shows the lesson window's view in the
// drawer, or hides the drawer when that view is already shown; elsewhere
// it opens the window's lessons sidebar (made once per window).
void lessonbrowser_showsidebar(t_object *view);

}  // extern "C"

namespace zel::learning {

// The harvest of these folders (in order, to any depth); packages are not
// asked.
void lessonbrowser_harvestfolders(const std::vector<short> &folders);
// Saves the listed lessons' identities as known (what quitting does).
void lessonbrowser_saveknownlessons();

// One row of a sidebar's list as the list box shows it.
struct LessonItem {
  t_jsurface *picture = nullptr;
  std::string title, description, statustext, datetext;
  t_atom_long status = 0;
  bool isnew = false;
};
bool lessonlist_item(t_object *browser, long row, LessonItem &out);
long lessonlist_count(t_object *browser);
// A sidebar's boxes: "header0".."header2", "bar0".."bar2", "topiclabel",
// "topicmenu", "list".
t_object *lessonbrowser_box(t_object *browser, const char *part);
// The texts of a sidebar's shown hover bubble; false when none shows.
bool lessonbrowser_bubble(t_object *browser, std::string &status, std::string &title, std::string &minutes);
// The sidebar of a window (null before lessonbrowser_showsidebar made it).
t_object *lessonbrowser_of(t_object *patcher);

}  // namespace zel::learning
