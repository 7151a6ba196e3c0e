// The application object's dialog settings: "setdialogpath" (the lines of
// the dialog-paths file), "setdlgtofilepath" and its query, and
// "testing_dialogsuppress", which makes every dialog answer at once.
#include "app/zelobj_internal.h"
#include "uikit/jdialog.h"
#include "zel/filedialog.h"
#include "zel/host/method.h"

namespace zel::app {
namespace {

using zel::asMethod;

void zel_setdialogpath(t_zelobj *, t_symbol *key, t_symbol *folder) { fileutils_setdialogpath(key, folder); }
void zel_setdlgtofilepath(t_zelobj *, t_atom_long on) { fileutils_setdlgtofilepath((long)on); }
void zel_getsetdlgtofilepath(t_zelobj *, t_symbol *receiver) { replyLong(receiver, fileutils_getdlgtofilepath()); }
void zel_testing_dialogsuppress(t_zelobj *, t_atom_long on) { jdialog_setsuppress((long)on); }

}  // namespace

void addDialogSettingMessages(t_class *c) {
  const MessageRow rows[] = {
      {"setdlgtofilepath", asMethod(zel_setdlgtofilepath), Listed::no, {atomtype_long}},
      {"getsetdlgtofilepath", asMethod(zel_getsetdlgtofilepath), Listed::no, {atomtype_sym}},
      {"setdialogpath", asMethod(zel_setdialogpath), Listed::no, {atomtype_sym, atomtype_sym}},
  };
  addMessages(c, rows);
}

void addDialogSuppressMessage(t_class *c) {
  const MessageRow rows[] = {
      {"testing_dialogsuppress", asMethod(zel_testing_dialogsuppress), Listed::no, {atomtype_deflong}},
  };
  addMessages(c, rows);
}

}  // namespace zel::app
