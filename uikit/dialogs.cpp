// The open, save and folder dialogs: each consumes the next-dialog settings
// it uses, shows its panel with the scheduler's stop key ignored, and
// remembers where it ended under the dialog key. The remembered folder of a
// key is written by every dialog but only open dialogs start in it.
#include <memory>

#include "uikit/fileutils_internal.h"
#include "zel/host/files.h"
#include "zel/host/sched.h"
#include "zel/zel.h"

namespace zel::uikit::filedialogs {
namespace {

using zel::files::fourcc;
constexpr t_fourcc kText = fourcc("TEXT");
constexpr t_fourcc kBinary = fourcc("zelb");

// Ignores the stop key while it lives and puts the old setting back.
class StopKeyIgnored {
 public:
  // The exchange sets the flag and fetches the old value in one step. A guard made inside another
  // saves true, so the key stays ignored until the outer guard ends.
  StopKeyIgnored() : saved_(zel::sched::stopKeyState().stopDisabled.exchange(true)) {}
  ~StopKeyIgnored() { zel::sched::stopKeyState().stopDisabled.store(saved_); }

 private:
  bool saved_;
};

struct ListFree {
  void operator()(t_filetypelist *l) const { sysmem_freeptr(l); }
};
using List = std::unique_ptr<t_filetypelist, ListFree>;

// A count of zero or less asks for a list without types. The result can be null, which callers
// must test before using it.
List listOf(const t_fourcc *types, short count) {
  return List(filetypelist_from_types(count > 0 ? types : nullptr, count > 0 ? count : 0));
}

t_filetypelist_entry typeEntry(t_fourcc type) {
  t_filetypelist_entry e{};
  e.kind = FILETYPELIST_TYPE;
  e.value.type = type;
  return e;
}

// A plain code for callers that take one: 0 for a suffix entry.
t_fourcc plainType(const t_filetypelist_entry &e) { return e.kind ? 0 : e.value.type; }

// Step 5 of both dialogs: the key's entry takes the folder, the key is used.
void remember(short path, short result) {
  // Clearing the key makes it good for one dialog, so it must be set again before the next. A
  // non-zero result marks the entry unsaved, which keeps it out of the preferences file while it
  // still serves this session.
  NextDialog &n = next();
  if (!n.key) return;
  MemoryEntry &e = entryFor(n.key);
  e.path = path;
  e.unsaved = result != 0;
  n.key = 0;
}

// An explicit path wins over the remembered one and is spent here. With openPath 5 and 7
// remembered under the key, this dialog starts in 5. Call it before remember(), which clears the
// key the lookup needs.
short takeOpenPath() {
  NextDialog &n = next();
  short initial = n.openPath;
  if (initial)
    n.openPath = 0;
  else if (n.key)
    initial = rememberedPath(n.key);
  return initial;
}

short saveWithList(char *name, short *path, t_filetypelist_entry *type, const t_filetypelist *list) {
  // Without types the call goes round once more through the public entry with a list made from the
  // text type alone. The caller's type is written only on success, and any failure is reported as
  // 1.
  if (!list || list->count == 0) {
    List text = listOf(&kText, 1);
    t_filetypelist_entry fresh = typeEntry(kText);
    if (!text) return 1;
    const short result = saveasdialog_extended_filetypelist(name, path, &fresh, text.get());
    if (result == 0 && type) *type = fresh;
    return result ? 1 : 0;
  }
  NextDialog &n = next();
  StopKeyIgnored ignored;
  const short initial = n.savePath;
  n.savePath = 0;
  const short autoExtension = n.autoExtension ? 1 : 0;
  t_filetypelist_entry local{};
  t_filetypelist_entry *result = type ? type : &local;
  // A preselected type replaces whatever type the caller passed in and is used up, so it does not
  // leak into the next save dialog.
  if (n.selectedType) {
    *result = typeEntry(n.selectedType);
    n.selectedType = 0;
  }
  const short answer = panels().save(name, path, result, list, initial, name, n.savePrompt.c_str(), autoExtension);
  // A cancelled save stores folder 0, so the next open dialog under the same key finds no
  // remembered folder to start in.
  remember(answer == 0 ? *path : 0, answer);
  return answer;
}

}  // namespace
}  // namespace zel::uikit::filedialogs

using namespace zel::uikit::filedialogs;

extern "C" {

short open_dialog_filetypelist(char *name, short *path, t_filetypelist_entry *type, const t_filetypelist *list) {
  if (suppressed()) return 1;
  if (!name || !path) return 1;
  StopKeyIgnored ignored;
  const short initial = takeOpenPath();
  const NextDialog &n = next();
  const short answer = panels().open(name, path, type, list, initial, nullptr, n.openPrompt.c_str());
  remember(*path, answer);
  return answer;
}

// The caller's type serves as the initial entry and is overwritten only after a confirmed choice.
// It becomes 0 when the chosen entry is a suffix, since that has no four-character code.
short open_dialog(char *name, short *path, t_fourcc *type, const t_fourcc *types, short count) {
  if (suppressed()) return 1;
  List list = listOf(types, count);
  if (!list) return 1;
  t_filetypelist_entry entry = typeEntry(type ? *type : 0);
  const short answer = open_dialog_filetypelist(name, path, &entry, list.get());
  if (answer == 0 && type) *type = plainType(entry);
  return answer;
}

short saveasdialog_extended_filetypelist(char *name, short *path, t_filetypelist_entry *type,
                                         const t_filetypelist *list) {
  if (suppressed()) return 1;
  if (!name || !path) return 1;
  return saveWithList(name, path, type, list);
}

short saveasdialog_extended(char *name, short *path, t_fourcc *type, const t_fourcc *types, short count) {
  if (suppressed()) return 1;
  List list = listOf(types, count);
  if (!list) return 1;
  t_filetypelist_entry entry = typeEntry(type ? *type : 0);
  const short answer = saveasdialog_extended_filetypelist(name, path, &entry, list.get());
  if (answer == 0 && type) *type = plainType(entry);
  return answer;
}

// A non-null binary offers both formats and preselects one by its value; null offers text only. On
// success the flag comes back as 2 for binary or 0 for text, so a caller passing 1 and keeping the
// binary format reads 2. After a cancel it is unchanged.
short saveas_dialog(char *name, short *path, short *binary) {
  if (suppressed()) return 1;
  const t_fourcc both[] = {kBinary, kText};
  List list = binary ? listOf(both, 2) : listOf(&kText, 1);
  if (!list) return 1;
  if (binary) saveas_setselectedtype(*binary ? kBinary : kText);
  t_filetypelist_entry entry{};
  const short answer = saveasdialog_extended_filetypelist(name, path, &entry, list.get());
  if (answer == 0 && binary) *binary = plainType(entry) == kBinary ? 2 : 0;
  return answer ? 1 : 0;
}

short getfolder(short *path) {
  if (suppressed()) return 1;
  if (!path) return 1;
  NextDialog &n = next();
  // The start folder is the explicit path, else the key's folder, else the last folder chosen
  // here, kept under "fold".
  short initial = n.openPath;
  if (!initial && n.key) initial = rememberedPath(n.key);
  if (initial)
    n.openPath = 0;
  else
    initial = rememberedPath(keyOf("fold"));
  short answer;
  {
    // The inner scope puts the stop key setting back as soon as the panel closes, before the
    // result is handled.
    StopKeyIgnored ignored;
    answer = panels().folder(path, initial);
  }
  if (answer != 0) return answer;
  // Only a confirmed choice gets here, so cancelling keeps the earlier "fold" entry.
  MemoryEntry &e = entryFor(keyOf("fold"));
  e.path = *path;
  e.unsaved = 0;
  return 0;
}

}  // extern "C"
