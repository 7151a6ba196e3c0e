// Drag and drop onto patchers and boxes: the hooks that give the patcher
// class its drag methods and drop actions and every box class its drop
// roles, the drop-action tables and the helpers the actions share. A drop
// action gets (receiver, drag, item index, view, extra word) and makes its
// boxes through the drag's creation operations, each one undoable step.
// Main thread only.
#pragma once

#include <string>

#include "zel/jdrag.h"
#include "zel/zel.h"

// One row of a drop-action table: the patcher's selector, the label format
// (one "%s" at most, translated before formatting) and an extra word or null.
struct DropActionRow {
  const char *selector;
  const char *label;
  const char *extra;
};

extern "C" {

// The class-registration hooks of "jpatcher" and "jbox".
void jpatcher_register_drag(t_class *c);
void jbox_register_drag(t_class *c);

// Adds every row of the null-terminated table to the drag, its label
// formatted with arg, as iterated actions (doiterate: non-iterated when
// iterate is 0). Nothing while the patcher's drag query runs.
void jpatcher_dragadd(t_object *patcher, _jdrag *drag, const DropActionRow *table, const char *arg);
void jpatcher_dragadd_doiterate(t_object *patcher, _jdrag *drag, const DropActionRow *table, const char *arg,
                                long iterate);

}  // extern "C"

namespace zel::patcheredit::drag {

// Bytes of a label, and of one item's share of a box text.
constexpr size_t kLabelBytes = 2048;
constexpr size_t kItemBytes = 2048;

// The item's whole name ("getname" of its object), never cut.
std::string itemText(_jdrag *drag, long index);
// The name as one word of a box text: unchanged when the text reader reads
// it back as that one symbol, else in double quotes with quotes and
// backslashes escaped.
std::string quoteWord(const std::string &text);
// The quoted item for a box text; false (with an error posted) when it
// does not fit its share.
bool quotedItem(_jdrag *drag, long index, std::string &out);
// The format with its first "%s" replaced by arg and "%%" by "%", cut at
// a character boundary to fit size bytes with the terminator.
std::string formatLabel(const char *format, const char *arg, size_t size);
// Whether the patcher's drop-action rows are held back (the drag query).
bool querying(t_object *patcher);

// The patcher's drop actions, each answering the box it made (or null).
void addDropActions(t_class *c);
t_object *dropAction(t_object *patcher, t_symbol *selector, _jdrag *drag, long index, t_object *view,
                     t_symbol *extra);

}  // namespace zel::patcheredit::drag
