// Copy, cut, paste, duplicate and paste-replace of the editing controller.
// A copy writes a patcher fragment and hands it to a "clipboard" object
// inside the patcher's clipboard context; a paste reads it back and gives
// the boxes the patcher library made to the processing of new boxes, which
// places, selects and records them by the placement flags.
#include "patcheredit/jpatchercontroller_clipboard.h"

#include <cstring>

#include "zel/host/jpatcher.h"
#include "patcheredit/jpatchercontroller.h"
#include "patcheredit/jpatchercontroller_boxes.h"
#include "patcheredit/jpatchercontroller_internal.h"
#include "patcheredit/patcheredit_links_internal.h"
#include "zel/binbuf.h"
#include "zel/host/symbols.h"
#include "zel/jboxgroup.h"
#include "zel/jpatcher_document.h"
#include "zel/jpatcher_lines.h"
#include "zel/jkeyboard.h"
#include "zel/style.h"
#include "zel/systemclip.h"

namespace zel::patcheredit {
namespace {

namespace nb = links;

// The placement bits are those listed for new-object edits: 83 is 0x53, which is 0x40 + 0x10 + 0x2
// + 0x1, so pasted boxes go into the visible canvas, get selected, are scrolled into view and come
// to the front.
constexpr long kPasteFlags = 83;
// 23 is 0x17: front, scroll and select as in a plain paste, but with 0x4 in place of 0x40, so the
// boxes go to the patcher's offset point. Callers must set that point first.
constexpr long kPasteAtFlags = 23;
// 19 is 0x13: front, scroll and select, with neither 0x4 nor 0x40. The shift comes from the
// patcher offset set before the paste.
constexpr long kDuplicateFlags = 19;
constexpr long kConnectFlag = 0x400;
constexpr long kReplaceFlags = 18;
// Step in x and y between successive pastes of the same copy, and the shift of a duplicate from
// its source.
constexpr double kCascade = 15;
// Mask tested against the current keyboard modifiers, not a placement flag.
constexpr long kShiftBit = 2;

// Falls back to an empty string, so callers can pass the result straight to the begin of a
// transaction without a null check.
const char *labelOf(const char *command) {
  const char *label = nb::commandLabel(gensym(command));
  return label ? label : "";
}

// A clipboard object with the patcher as the clipboard's context for as
// long as it lives.
class ClipboardScope {
 public:
  // The context is opened only if the clipboard object was made, and the destructor tests the same
  // pointer, so begin and end stay paired. Users must check get() for null before sending it
  // messages.
  explicit ClipboardScope(t_object *patcher) : patcher_(patcher) {
    clip_ = static_cast<t_object *>(object_new(ps_nobox, ps_clipboard));
    if (clip_) systemclip_beginpatchercontext(patcher_);
  }
  ~ClipboardScope() {
    if (!clip_) return;
    // The context ends while the clipboard object still exists, the reverse of the order in the
    // constructor.
    systemclip_endpatchercontext(patcher_);
    freeobject(clip_);
  }
  t_object *get() const { return clip_; }
  // A copy would end the context and free the clipboard object a second time.
  ClipboardScope(const ClipboardScope &) = delete;
  ClipboardScope &operator=(const ClipboardScope &) = delete;

 private:
  t_object *patcher_;
  t_object *clip_ = nullptr;
};

// Accepts null, so error paths can call it whether or not a dictionary was made.
void freeDictionary(t_dictionary *d) {
  if (d) freeobject(reinterpret_cast<t_object *>(d));
}

// The placement offset is back to (0, 0) after every paste, whatever path
// it took, unless a caller placed the boxes itself.
class PlacementOffset {
 public:
  // Constructor and destructor each test offsetdisabled, so the field must keep its value while
  // this object lives. When it is set, the offset belongs to the caller, who also has to reset it.
  explicit PlacementOffset(Controller *x) : x_(x) {
    if (!x_->offsetdisabled) jpatcher_setoffset(x_->patcher, x_->pasteoffsetx, x_->pasteoffsety);
  }
  ~PlacementOffset() {
    if (!x_->offsetdisabled) jpatcher_setoffset(x_->patcher, 0, 0);
  }
  PlacementOffset(const PlacementOffset &) = delete;
  PlacementOffset &operator=(const PlacementOffset &) = delete;

 private:
  Controller *x_;
};

long methodCopy(Controller *x, t_symbol *s, long argc, t_atom *argv) {
  return jpatchercontroller_copyboxes_imp(&x->ob, s, argc, argv);
}
long methodCut(Controller *x, t_symbol *s, long argc, t_atom *argv) {
  return jpatchercontroller_cutboxes_imp(&x->ob, s, argc, argv);
}
long methodPaste(Controller *x, t_symbol *s, long argc, t_atom *argv) {
  return jpatchercontroller_paste_imp(&x->ob, s, argc, argv);
}
long methodDuplicate(Controller *x, t_symbol *s, long argc, t_atom *argv) {
  return jpatchercontroller_duplicateboxes_imp(&x->ob, s, argc, argv);
}
long methodPastereplace(Controller *x, t_symbol *s, long argc, t_atom *argv) {
  return jpatchercontroller_pastereplaceboxes_imp(&x->ob, s, argc, argv);
}
long methodPastedictobjat(Controller *x, t_dictionary *d, double px, double py) {
  return jpatchercontroller_pastedictobjat(&x->ob, d, px, py);
}

}  // namespace

void addClipboardEdits(t_class *c) {
  // Both copy messages share one handler; the selector passed along tells the plain from the
  // compressed form later on.
  class_addmethod(c, asMethod(methodCopy), "copy", atomtype_gimmeback, 0);
  class_addmethod(c, asMethod(methodCopy), "copycompressed", atomtype_gimmeback, 0);
  class_addmethod(c, asMethod(methodCut), "cut", atomtype_gimmeback, 0);
  class_addmethod(c, asMethod(methodPaste), "paste", atomtype_gimmeback, 0);
  class_addmethod(c, asMethod(methodDuplicate), "duplicate", atomtype_gimmeback, 0);
  class_addmethod(c, asMethod(methodPastereplace), "pastereplace", atomtype_gimmeback, 0);
  // Takes a dictionary pointer and two doubles as plain C arguments, so unlike the others it is
  // registered for calls from code, not for typed messages.
  class_addmethod(c, asMethod(methodPastedictobjat), "pastedictobjat", atomtype_cant, 0);
}

}  // namespace zel::patcheredit

using namespace zel::patcheredit;

extern "C" {

// On success the caller owns *out and must free it. It can also be set when an error comes back,
// because a failure while gathering cords still hands over the dictionary with the boxes in it.
// Only the early exits leave it null.
t_zel_err jpatchercontroller_copytodictionary(t_object *controller, long count, t_atom *boxes, t_dictionary **out) {
  Controller *x = asController(controller);
  if (out) *out = nullptr;
  if (!x || count <= 0 || !boxes || !out) return -1;
  t_dictionary *d = dictionary_new();
  if (!d) return -1;
  jpatcher_appendboxestodictionary(x->patcher, d, count, boxes);
  long n = 0;
  t_atom *cords = nullptr;
  // Having no cords is not an error: with n at 0 the append is skipped and err stays 0, so a lone
  // box copies normally.
  t_zel_err err = jpatcher_getfullyconnectedlines(x->patcher, count, boxes, &n, &cords);
  if (err == 0 && n > 0) err = jpatcher_appendlinestodictionary(x->patcher, d, n, cords);
  sysmem_freeptr(cords);
  *out = d;
  return err;
}

t_zel_err jpatchercontroller_copyboxes(t_object *controller, long count, t_atom *boxes, long compressed) {
  return jpatchercontroller_copyboxes_imp(controller, gensym(compressed ? "copycompressed" : "copy"), count, boxes);
}

t_zel_err jpatchercontroller_copyboxes_imp(t_object *controller, t_symbol *selector, long count, t_atom *boxes) {
  Controller *x = asController(controller);
  if (!x) return -1;
  // A new copy restarts the cascade: its first paste lands 15 off the source, the second 30, the
  // third 45.
  x->pasteoffsetx = x->pasteoffsety = kCascade;
  t_dictionary *d = nullptr;
  const t_zel_err err = jpatchercontroller_copytodictionary(controller, count, boxes, &d);
  if (err != 0) {
    freeDictionary(d);
    return err;
  }
  if (!d) return 0;
  jpatcher_appendappversiontodictionary(d);
  // Only the styles the copied boxes use, with their parents.
  jpatcher_relevant_boxstyles_appendtodictionary(x->patcher, count, boxes, d);
  // Only groups whose every box is copied go along.
  jboxgroup_groupstodictionary(x->patcher, d, count, boxes);
  // The fragment carries a styles entry even when the copied boxes use none; it is then an empty
  // list.
  if (!dictionary_hasentry(d, ps_styles)) dictionary_appendatoms(d, ps_styles, 0, nullptr);
  jpatcher_appendclassnamespacetodictionary(x->patcher, d);
  // Without a clipboard nothing was copied, so a cut must keep its boxes.
  t_zel_err result = -1;
  {
    ClipboardScope clip(x->patcher);
    if (clip.get()) {
      // Symbols are unique per name, so comparing pointers is enough. A cut arrives with its own
      // selector and takes the uncompressed branch.
      if (selector == ps_copycompressed)
        object_method(clip.get(), ps_fromdictionary_compress, d, (void *)1);
      else
        object_method(clip.get(), ps_fromdictionary, d);
      result = 0;
    }
  }
  freeDictionary(d);
  return result;
}

t_zel_err jpatchercontroller_cutboxes(t_object *controller, long count, t_atom *boxes) {
  return jpatchercontroller_cutboxes_imp(controller, ps_cut, count, boxes);
}

t_zel_err jpatchercontroller_cutboxes_imp(t_object *controller, t_symbol *selector, long count, t_atom *boxes) {
  Controller *x = asController(controller);
  if (!x) return -1;
  jpatchercontroller_begintransaction(controller, labelOf("cut"));
  // Boxes are removed only after the copy returned 0; otherwise they would be gone from the
  // patcher with nothing on the clipboard to bring them back.
  if (jpatchercontroller_copyboxes_imp(controller, selector, count, boxes) == 0) {
    // Must follow the copy, which has just set both offsets to 15. At 0 the first paste after a
    // cut puts the boxes back where they were, and the second lands 15 away.
    x->pasteoffsetx = x->pasteoffsety = 0;
    jpatchercontroller_removeobjects(controller, count, boxes);
  }
  return jpatchercontroller_endtransaction(controller);
}

t_zel_err jpatchercontroller_paste(t_object *controller) {
  t_atom flags;
  atom_setlong(&flags, kPasteFlags);
  return jpatchercontroller_paste_imp(controller, ps_paste, 1, &flags);
}

t_zel_err jpatchercontroller_paste_imp(t_object *controller, t_symbol *, long argc, t_atom *argv) {
  Controller *x = asController(controller);
  if (!x) return -1;
  // A paste message without arguments runs with no placement flags at all.
  const long flags = argc > 0 && argv ? (long)atom_getlong(argv) : 0;
  // The paste functions called below open transactions of their own inside this one, so each exit
  // from here on needs its matching end.
  jpatchercontroller_begintransaction(controller, labelOf("paste"));
  t_zel_err result = -1;
  {
    ClipboardScope clip(x->patcher);
    if (!clip.get()) {
      jpatchercontroller_endtransaction(controller);
      return -1;
    }
    // The dictionary form is preferred; the binbuf is read only when the clipboard has no
    // dictionary. With neither, result stays -1.
    if (object_method(clip.get(), ps_hasdatatype, (void *)4)) {
      t_dictionary *d = nullptr;
      result = (t_zel_err)(intptr_t)object_method(clip.get(), ps_todictionary, &d);
      if (result == 0 && d) result = jpatchercontroller_pastefromdictionary(controller, d, flags);
      // The paste only reads the dictionary, so it is released here whether or not the paste
      // worked.
      freeDictionary(d);
    } else if (object_method(clip.get(), ps_hasdatatype, (void *)2)) {
      t_binbuf *list = binbuf_new();
      // Filled in by the clipboard object and passed on, so the binbuf reader knows whether a
      // header was found.
      short header = 0;
      result = list ? (t_zel_err)(intptr_t)object_method(clip.get(), ps_tobinbuf, list, &header) : -1;
      if (result == 0) result = jpatchercontroller_pastefrombinbuf(controller, list, header, flags);
      if (list) freeobject(reinterpret_cast<t_object *>(list));
    }
    // Advanced after the paste, since the paste itself reads these fields for its placement.
    x->pasteoffsetx += kCascade;
    x->pasteoffsety += kCascade;
  }
  jpatchercontroller_endtransaction(controller);
  return result;
}

t_zel_err jpatchercontroller_pasteat(t_object *controller, double px, double py) {
  Controller *x = asController(controller);
  if (!x) return -1;
  // The old value is kept and put back rather than cleared, so a caller that had already disabled
  // the offset still finds it disabled.
  const long was = x->offsetdisabled;
  jpatcher_setoffset(x->patcher, px, py);
  // Keeps the paste below from replacing the point just set with the cascade offset, and from
  // zeroing it at its end.
  x->offsetdisabled = 1;
  t_atom flags;
  atom_setlong(&flags, kPasteAtFlags);
  const t_zel_err err = jpatchercontroller_paste_imp(controller, ps_paste, 1, &flags);
  x->offsetdisabled = was;
  jpatcher_setoffset(x->patcher, 0, 0);
  return err;
}

// The caller keeps d. The new-object log has to be open before the library makes the boxes and
// stay open until they are processed and grouped, because those steps find the new boxes through
// it.
t_zel_err jpatchercontroller_pastefromdictionary(t_object *controller, t_dictionary *d, long flags) {
  Controller *x = asController(controller);
  if (!x || !d) return -1;
  jpatchercontroller_begintransaction(controller, "pastefromdictionary");
  long result = 0;
  {
    PlacementOffset offset(x);
    // Taken before anything is pasted, because processing may select the new boxes and the earlier
    // selection would then be lost as the source for connecting.
    if (flags & kConnectFlag) captureSelection(x);
    t_dictionary *source = d;
    t_object *group = nullptr;
    // A fragment may be wrapped in a group entry. The inner dictionary still belongs to d, so it
    // is read in place and never freed on its own.
    if (dictionary_getdictionary(d, ps_group, &group) == KERR_NONE && group)
      source = reinterpret_cast<t_dictionary *>(group);
    jpatcher_beginlognewobjects(x->patcher);
    jboxgroup_beginlognewgroups();
    jpatcher_prepastestyles(x->patcher);
    result = jpatcher_pastefromdictionary(x->patcher, source);
    jpatchercontroller_processnewobjects(controller, x->view, flags);
    // Has to run while the group log is still open, and after the boxes themselves were processed.
    jpatchercontroller_processnewgroups(controller);
    jboxgroup_endlognewgroups();
    jpatcher_postpastestyles(x->patcher);
    // A wrapped fragment's boxes become one group, recorded in this step.
    if (group && x->view) patcherview_newgroup_fromnewobjects(x->view);
    jpatcher_endlognewobjects(x->patcher);
    jpatchercontroller_endtransaction(controller);
    // Runs on every paste, also when the connect flag was off and nothing was captured.
    releaseCapturedSelection(x);
  }
  return result;
}

t_zel_err jpatchercontroller_pastedictobjat(t_object *controller, t_dictionary *d, double px, double py) {
  Controller *x = asController(controller);
  if (!x || !d) return -1;
  const long was = x->offsetdisabled;
  jpatcher_setoffset(x->patcher, px, py);
  x->offsetdisabled = 1;
  // The result is dropped: past the argument check this function returns 0 even if the paste
  // failed.
  jpatchercontroller_pastefromdictionary(controller, d, kPasteAtFlags);
  x->offsetdisabled = was;
  jpatcher_setoffset(x->patcher, 0, 0);
  return 0;
}

t_zel_err jpatchercontroller_pastefrombinbuf(t_object *controller, t_binbuf *list, long headerfound, long flags) {
  Controller *x = asController(controller);
  if (!x || !list) return -1;
  jpatchercontroller_begintransaction(controller, "pastefrombinbuf");
  {
    PlacementOffset offset(x);
    jpatcher_beginlognewobjects(x->patcher);
    jpatcher_pastefrombinbuf(x->patcher, list, headerfound);
    jpatchercontroller_processnewobjects(controller, x->view, flags);
    jpatcher_endlognewobjects(x->patcher);
    jpatchercontroller_endtransaction(controller);
  }
  return 0;
}

t_zel_err jpatchercontroller_duplicateboxes(t_object *controller, long count, t_atom *boxes) {
  return jpatchercontroller_duplicateboxes_imp(controller, ps_duplicate, count, boxes);
}

// Goes through a dictionary of its own and never touches the clipboard or the paste cascade, so an
// earlier copy can still be pasted afterwards with its offsets unchanged.
t_zel_err jpatchercontroller_duplicateboxes_imp(t_object *controller, t_symbol *, long count, t_atom *boxes) {
  Controller *x = asController(controller);
  if (!x) return -1;
  jpatchercontroller_begintransaction(controller, labelOf("dup"));
  t_dictionary *d = nullptr;
  t_zel_err err = jpatchercontroller_copytodictionary(controller, count, boxes, &d);
  if (err != 0 || !d) {
    freeDictionary(d);
    jpatchercontroller_endtransaction(controller);
    return err;
  }
  const long was = x->offsetdisabled;
  x->offsetdisabled = 1;
  // If a caller had already disabled the offset, the one it set is used in place of the 15 by 15
  // shift.
  if (!was) jpatcher_setoffset(x->patcher, kCascade, kCascade);
  long flags = kDuplicateFlags;
  // Holding shift while duplicating exactly one box also connects the duplicate to the selection:
  // 19 | 0x400 gives 1043. With two or more boxes the modifier is ignored.
  if (count == 1 && nb::patchingMechanics() && (jkeyboard_getcurrentmodifiers() & kShiftBit)) flags |= kConnectFlag;
  jpatcher_appendappversiontodictionary(d);
  err = jpatchercontroller_pastefromdictionary(controller, d, flags);
  jpatcher_setoffset(x->patcher, 0, 0);
  x->offsetdisabled = was;
  freeDictionary(d);
  jpatchercontroller_endtransaction(controller);
  return err;
}

// The boxes passed in are the ones to be replaced; the replacement comes from the clipboard. The
// dictionary is freed here once the replace has returned.
t_zel_err jpatchercontroller_pastereplaceboxes_imp(t_object *controller, t_symbol *, long count, t_atom *boxes) {
  Controller *x = asController(controller);
  if (!x) return -1;
  jpatchercontroller_begintransaction(controller, labelOf("pastereplace"));
  t_zel_err result = -1;
  {
    ClipboardScope clip(x->patcher);
    if (!clip.get()) {
      jpatchercontroller_endtransaction(controller);
      return -1;
    }
    t_dictionary *d = nullptr;
    result = (t_zel_err)(intptr_t)object_method(clip.get(), ps_todictionary, &d);
    if (result == 0 && d) result = jpatchercontroller_replaceboxes(controller, d, count, boxes, kReplaceFlags);
    freeDictionary(d);
  }
  jpatchercontroller_endtransaction(controller);
  return result;
}

t_zel_err jpatchercontroller_replaceboxes(t_object *controller, t_dictionary *d, long count, t_atom *boxes,
                                          long flags) {
  // The two functions take their arguments in a different order: flags come last here but directly
  // after the controller there.
  return (t_zel_err)jpatchercontroller_replace(controller, flags, d, count, boxes);
}

}  // extern "C"
