// Internal drags carry the shared drag's token; texts and files dragged in
// from other programs are turned into the shared drag first. Every callback
// asks the receiver, so a description of another program's drag, or a
// component without a receiver, does nothing.
#include "uikit/DragRecipient.h"

#include <cstring>

#include "uikit/jdrag_internal.h"
#include "zel/host/symbols.h"
#include "zel/jclue.h"
#include "zel/md5.h"

namespace dr = zel::uikit::drag;

namespace {

// How often a resting drag that has no actions yet is offered to the receiver again.
constexpr int kHoverPeriodMs = 500;
constexpr size_t kPathBytes = 2048;

void *asArg(long v) { return reinterpret_cast<void *>((t_atom_long)v); }

// Also false for a null object, so callers can ask before a receiver is known.
bool hasMethod(t_object *x, const char *name) { return x && object_getmethod(x, gensym(name)); }

// Whether the receiver takes the drag: actions collected in a new list,
// else still interested without actions.
bool askAccepts(t_object *receiver, _jdrag *drag, t_object *reference) {
  if (object_method(receiver, ps_acceptsdrag, drag, reference)) return true;
  return hasMethod(receiver, "couldacceptdrag") && object_method(receiver, ps_couldacceptdrag, drag, reference);
}

// The path in the conformed form, or null when it does not fit the buffers.
t_symbol *conformPath(const juce::String &file) {
  const char *utf8 = file.toRawUTF8();
  const size_t len = std::strlen(utf8);
  // The buffers need room for the terminating zero: 2047 bytes pass and 2048 do not. The length is
  // tested again below because conforming can change it.
  if (len == 0 || len >= kPathBytes) return nullptr;
  char *copy = nullptr;
  t_ptr_size size = 0;
  std::string text = utf8;
  if (zelstring_conform(utf8, (t_ptr_size)len, &copy, &size) && copy) {
    // The conformed text is copied into the string so that the kernel's buffer can be freed right
    // away.
    text = copy;
    sysmem_freeptr(copy);
  }
  if (text.size() >= kPathBytes) return nullptr;
  char out[kPathBytes] = "";
  if (path_nameconform(text.c_str(), out, PATH_STYLE_SLASH, PATH_TYPE_BOOT) != 0 || !out[0]) return nullptr;
  return gensym(out);
}

t_symbol *fileKind(t_symbol *path) {
  short folder = 0;
  char name[kPathBytes] = "";
  // When the path gives no folder, the part after the last slash is looked up in the search path
  // instead. If that fails too, folder stays 0 and the kind is asked from the name alone, with
  // ps_file as the last resort.
  if (path_frompathname(path->s_name, &folder, name) != 0 || folder == 0) {
    const char *slash = std::strrchr(path->s_name, '/');
    std::snprintf(name, sizeof name, "%s", slash ? slash + 1 : path->s_name);
    t_fourcc type = 0;
    folder = 0;
    locatefile_extended(name, &folder, &type, nullptr, 0);
  }
  t_symbol *kind = nullptr;
  filekind_getname(name, folder, &kind);
  return kind ? kind : ps_file;
}

// The bare file name when that name finds the same file through the search
// path; the item keeps its full path otherwise.
void shortenName(t_object *item) {
  t_symbol *full = dr::itemName(item);
  if (!full || !full->s_name[0] || std::strlen(full->s_name) >= kPathBytes) return;
  short folder = 0;
  char name[kPathBytes] = "";
  if (path_frompathname(full->s_name, &folder, name) != 0 || !name[0]) return;
  char found[kPathBytes];
  // The search works on a copy, so that name still holds the bare name to set afterwards.
  std::snprintf(found, sizeof found, "%s", name);
  short foundFolder = 0;
  t_fourcc type = 0;
  // Comparing the folders matters: a file of the same name found elsewhere would make the short
  // name point to the wrong file.
  if (locatefile_extended_flags(found, &foundFolder, &type, nullptr, 0, 9) == 0 && foundFolder == folder &&
      hasMethod(item, "setname"))
    object_method(item, ps_setname, gensym(name));
}

// The component shows whether a drag is over it.
void showDragOver(bool &flag, bool over, juce::Component *c) {
  // Repaints on a change only, so repeated calls cost nothing.
  if (flag == over) return;
  flag = over;
  if (c) c->repaint();
}

}  // namespace

DragRecipient::DragRecipient(juce::Component *component) : component_(component) {}

DragRecipient::~DragRecipient() { stopTimer(); }

juce::Point<int> DragRecipient::dropPointToGlobal(juce::Point<int> p) {
  return component_ ? component_->localPointToGlobal(p) : p;
}

// The receiver is kept once found, while the reference is asked anew each time. Both members may
// be used only after this returns true.
bool DragRecipient::knowReceiver() {
  if (!receiver_) receiver_ = getDragReceiver();
  if (!receiver_) return false;
  reference_ = getDragReference();
  return true;
}

// A result other than null also means that receiver_ and reference_ are set, which the item
// callbacks rely on.
_jdrag *DragRecipient::getDrag(const juce::String &description) {
  return knowReceiver() ? jdrag_fromstring(description.toRawUTF8()) : nullptr;
}

bool DragRecipient::isInterestedInDragSource(const SourceDetails &details) {
  _jdrag *drag = getDrag(details.description.toString());
  if (!drag || !hasMethod(receiver_, "acceptsdrag")) return false;
  // Actions are stored in the shared drag itself, so those that another component's receiver left
  // must go before this one answers.
  dr::clearActions(drag);
  return askAccepts(receiver_, drag, reference_);
}

void DragRecipient::startHover(_jdrag *drag, juce::Component *source) {
  hoverDrag_ = drag;
  hoverSource_ = source;
  // A null hoverSource_ can mean that there was no source or that it has been deleted; this flag
  // tells the two apart.
  hoverHadSource_ = source != nullptr;
  startTimer(kHoverPeriodMs);
}

void DragRecipient::endHover() {
  stopTimer();
  showDragOver(dragOver_, false, component_);
  hoverDrag_ = nullptr;
  hoverSource_ = nullptr;
  hoverHadSource_ = false;
}

void DragRecipient::itemDragEnter(const SourceDetails &details) {
  _jdrag *drag = getDrag(details.description.toString());
  if (!drag) return;
  juce::Component *source = details.sourceComponent.get();
  showDragOver(dragOver_, true, component_);
  object_method(receiver_, ps_dragenter, drag, reference_, source, asArg(details.localPosition.x),
                asArg(details.localPosition.y));
  // No actions means that the receiver has only said it could accept the drag, so the timer keeps
  // offering it while the mouse rests.
  if (jdrag_actioncount(drag) == 0) startHover(drag, source);
}

// The receiver sets again when its answer depends on the position. The actions are then collected
// afresh, and the result of the call is dropped because the drop looks at the action count.
void DragRecipient::moveStep(_jdrag *drag, juce::Component *source, juce::Point<int> p) {
  long again = 0;
  object_method(receiver_, ps_dragmove, drag, reference_, source, asArg(p.x), asArg(p.y), &again);
  if (!again) return;
  dr::clearActions(drag);
  if (hasMethod(receiver_, "acceptsdrag")) object_method(receiver_, ps_acceptsdrag, drag, reference_);
}

void DragRecipient::itemDragMove(const SourceDetails &details) {
  _jdrag *drag = getDrag(details.description.toString());
  if (!drag) return;
  moveStep(drag, details.sourceComponent.get(), details.localPosition);
}

// hoverDrag_ is compared with the current shared drag before it is used, so a drag that has been
// replaced is not touched.
void DragRecipient::timerCallback() {
  // A hover whose source component went away ends; the source is never used
  // once it is gone.
  if (!hoverDrag_ || !receiver_ || (hoverHadSource_ && hoverSource_ == nullptr) ||
      hoverDrag_ != dr::instance()) {
    endHover();
    return;
  }
  // A timer call carries no position, so the mouse is read and turned into the coordinates that
  // the move callbacks use.
  juce::Point<int> p = juce::Desktop::getMousePosition();
  if (component_) p = component_->getLocalPoint(nullptr, p);
  reference_ = getDragReference();
  moveStep(hoverDrag_, hoverSource_.get(), p);
}

void DragRecipient::itemDragExit(const SourceDetails &details) {
  endHover();
  _jdrag *drag = getDrag(details.description.toString());
  if (!drag) return;
  object_method(receiver_, ps_dragexit, drag, reference_, details.sourceComponent.get());
  jclue_writetext(0, "", "");
}

void DragRecipient::itemDropped(const SourceDetails &details) {
  endHover();
  _jdrag *drag = getDrag(details.description.toString());
  if (!drag) return;
  // Without actions there is nothing to carry out, so the receiver is told of the failure instead
  // of a drop.
  if (jdrag_actioncount(drag) == 0) {
    object_method(receiver_, ps_dragfail, drag, reference_);
    return;
  }
  // The receiver gets the local point as arguments, while the drag carries the global one.
  const juce::Point<int> global = dropPointToGlobal(details.localPosition);
  jdrag_setglobalcoords(drag, global.x, global.y);
  object_method(receiver_, ps_dragdrop, drag, reference_, details.sourceComponent.get(), asArg(details.localPosition.x),
                asArg(details.localPosition.y));
}

// ---- texts from other programs

juce::String DragRecipient::interpretText(const juce::String &text) {
  // Colours are tried first, since any text that doesn't parse as one is treated as a URL.
  double rgba[4];
  if (dr::parseColorText(text.toRawUTF8(), rgba))
    return juce::String::fromUTF8(jdrag_color_tostring(ps_, 0, ps_, 0, rgba[0], rgba[1], rgba[2], rgba[3]));
  return juce::String::fromUTF8(jdrag_url_tostring(text.toRawUTF8()));
}

bool DragRecipient::isInterestedInTextDrag(const juce::String &text) {
  // The source is null because the drag began in another program.
  return isInterestedInDragSource(SourceDetails(interpretText(text), nullptr, {}));
}

void DragRecipient::textDragEnter(const juce::String &text, int x, int y) {
  itemDragEnter(SourceDetails(interpretText(text), nullptr, {x, y}));
}

void DragRecipient::textDragMove(const juce::String &text, int x, int y) {
  itemDragMove(SourceDetails(interpretText(text), nullptr, {x, y}));
}

void DragRecipient::textDragExit(const juce::String &text) {
  itemDragExit(SourceDetails(interpretText(text), nullptr, {0, 0}));
}

void DragRecipient::textDropped(const juce::String &text, int x, int y) {
  itemDropped(SourceDetails(interpretText(text), nullptr, {x, y}));
}

// ---- files from other programs

_jdrag *DragRecipient::fileDrag(const juce::StringArray &files, bool &fresh) {
  // The kernel's MD5 (JUCE's sits in a module the program does not build).
  const juce::String joined = files.joinIntoString("");
  // The same list in the same order gives the same hash, so the later callbacks find the drag that
  // isInterestedInFileDrag filled. utf8 points into joined, which must outlive it.
  const char *utf8 = joined.toRawUTF8();
  char *digest = nullptr;
  t_symbol *hash = ps_d41d8cd98f00b204e9800998ecf8427e;  // of no bytes
  // If hashing fails, the preset symbol stays, so withHash still gets a hash.
  if (md5_hash(utf8, std::strlen(utf8), &digest) == 0 && digest) hash = gensym(digest);
  sysmem_freeptr(digest);
  return dr::withHash(hash, fresh);
}

bool DragRecipient::isInterestedInFileDrag(const juce::StringArray &files) {
  if (!knowReceiver()) return false;
  bool fresh = false;
  _jdrag *drag = fileDrag(files, fresh);
  if (!drag) return false;
  // JUCE may ask repeatedly during one drag; filling only a fresh drag keeps the files from being
  // added twice.
  if (fresh) {
    for (const juce::String &file : files) {
      // A path too long for the buffers is left out, never cut.
      t_symbol *path = conformPath(file);
      if (!path) continue;
      // Made for this drag alone, so the item owns it.
      if (t_object *item = dr::newFileDrag(drag->hash, path, fileKind(path))) dr::addItem(drag, item, 0);
    }
  }
  if (!hasMethod(receiver_, "acceptsdrag")) return false;
  // The earlier actions are set aside, not cleared. If this receiver accepts, its own replace them
  // and the old list is freed here; if it refuses, they are put back as they were.
  t_linklist *kept = dr::takeActions(drag);
  if (askAccepts(receiver_, drag, reference_)) {
    if (kept) freeobject(reinterpret_cast<t_object *>(kept));
    return true;
  }
  dr::restoreActions(drag, kept);
  return false;
}

void DragRecipient::fileDragEnter(const juce::StringArray &files, int x, int y) {
  if (!knowReceiver()) return;
  bool fresh = false;
  _jdrag *drag = fileDrag(files, fresh);
  if (!drag) return;
  showDragOver(dragOver_, true, component_);
  object_method(receiver_, ps_dragenter, drag, reference_, nullptr, asArg(x), asArg(y));
  if (jdrag_actioncount(drag) == 0) startHover(drag, nullptr);
}

void DragRecipient::fileDragMove(const juce::StringArray &files, int x, int y) {
  if (!knowReceiver()) return;
  bool fresh = false;
  // The receiver gets a null source, as in every file callback that passes one.
  if (_jdrag *drag = fileDrag(files, fresh)) moveStep(drag, nullptr, {x, y});
}

void DragRecipient::fileDragExit(const juce::StringArray &files) {
  endHover();
  if (!knowReceiver()) return;
  bool fresh = false;
  _jdrag *drag = fileDrag(files, fresh);
  if (!drag) return;
  object_method(receiver_, ps_dragexit, drag, reference_);
  jclue_writetext(0, "", "");
}

void DragRecipient::filesDropped(const juce::StringArray &files, int x, int y) {
  endHover();
  if (!knowReceiver()) return;
  bool fresh = false;
  _jdrag *drag = fileDrag(files, fresh);
  if (!drag) return;
  if (jdrag_actioncount(drag) == 0) {
    object_method(receiver_, ps_dragfail, drag, reference_);
    return;
  }
  const juce::Point<int> global = dropPointToGlobal({x, y});
  jdrag_setglobalcoords(drag, global.x, global.y);
  // Names are shortened just before the drop, after the questions about acceptance have been asked
  // with full paths.
  for (long i = 0, n = jdrag_itemcount(drag); i < n; ++i)
    if (t_object *item = jdrag_getobject(drag, i)) shortenName(item);
  // The drop may free the receiver, and with it this component.
  juce::Component::SafePointer<juce::Component> self(component_);
  // Made before the drop, because afterwards receiver_ may point to freed memory and can't be
  // asked. Without a watcher the receiver counts as alive.
  t_object *watcher = objectdeletionwatcher_new(receiver_);
  object_method(receiver_, ps_dragdrop, drag, reference_, nullptr, asArg(x), asArg(y));
  const bool gone = watcher && objectdeletionwatcher_wasobjectdeleted(watcher);
  if (watcher) freeobject(watcher);
  if (!gone) {
    // A receiver that survives also gets the exit message after its drop.
    fileDragExit(files);
  } else if (self != nullptr) {
    // The component outlived its receiver, so the stale pointer is cleared and the next drag looks
    // for a receiver again. If the component is gone too, no member is touched.
    receiver_ = nullptr;
    endHover();
  }
}
