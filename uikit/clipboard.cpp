// The clipboard layer: JUCE's SystemClipboard for text and images, and the
// private clipboards of patchers whose owner refuses saving, one per class
// name space. A private text is handed out only while the system clipboard
// still holds what it held at the private put (its marker).
#include "zel/host/method.h"
#include "zel/systemclip.h"

#include <cstdint>
#include <cstring>

#include <juce_gui_basics/juce_gui_basics.h>
#include <juce_graphics/juce_graphics.h>

#include "uikit/clipboard_internal.h"
#include "zel/class.h"
#include "zel/hashtab.h"
#include "zel/host/symbols.h"
#include "zel/jgraphics_surface.h"
#include "zel/object.h"
#include "zel/object_attr.h"
#include "zel/object_method.h"
#include "zel/symbol.h"
#include "zel/typedmess.h"
#include "zel/sysmem.h"

namespace zel::uikit::clipboard {
namespace {

struct PrivateClip {
  t_object ob;
  t_symbol *key;
  t_handle text;
  t_atom_long changecount;
  t_handle marker;
  // Beyond the documented record: the owner changes seen at the private put.
  // JUCE reads the PRIMARY selection when CLIPBOARD gives no text, so an
  // image copied elsewhere can leave the marker's text readable.
  int64_t ownerchanges;
};

t_object *s_context = nullptr;
t_hashtab *s_table = nullptr;
t_class *s_class = nullptr;
// Puts of ours: the owner notification of a put may come later than the
// next question.
t_atom_long s_puts = 0;

void privateclipFree(PrivateClip *x) {
  if (s_table && x->key) {
    t_object *stored = nullptr;
    if (hashtab_lookup(s_table, x->key, &stored) == KERR_NONE && stored == &x->ob) hashtab_chuckkey(s_table, x->key);
  }
  if (x->text) sysmem_freehandle(x->text);
  if (x->marker) sysmem_freehandle(x->marker);
  x->text = x->marker = nullptr;
}

t_class *privateclipClass() {
  if (!s_class) {
    t_class *c = class_new("privateclip", nullptr, zel::asMethod(privateclipFree), sizeof(PrivateClip), nullptr, 0);
    class_register(ps_nobox, c);
    s_class = c;
  }
  return s_class;
}

t_symbol *keyOf(t_object *patcher) {
  t_symbol *key = patcher ? object_attr_getsym(patcher, ps_classnamespace) : nullptr;
  return key ? key : ps_;
}

PrivateClip *lookup(t_symbol *key) {
  t_object *found = nullptr;
  if (!s_table || hashtab_lookup(s_table, key, &found) != KERR_NONE) return nullptr;
  return reinterpret_cast<PrivateClip *>(found);
}

bool isPrivate(t_object *patcher) {
  auto *assoc = zgetfn(patcher, ps_getassoc) ? static_cast<t_object *>(object_method(patcher, ps_getassoc)) : nullptr;
  return assoc && zgetfn(assoc, ps_nosave) && object_method(assoc, ps_nosave) != nullptr;
}

// The bytes into the handle with a terminating zero; the resize's result
// (the handle keeps its old text when it fails).
t_zel_err store(t_handle h, const char *bytes, t_ptr_size length) {
  const t_zel_err err = sysmem_resizehandle(h, length + 1);
  if (err != KERR_NONE) return err;
  if (length > 0 && bytes) std::memcpy(*h, bytes, (size_t)length);
  (*h)[length] = 0;
  return KERR_NONE;
}

juce::String systemText() { return juce::SystemClipboard::getTextFromClipboard(); }

void putSystem(const char *text, t_ptr_size length) {
  ++s_puts;
  juce::SystemClipboard::copyTextToClipboard(text && length > 0 ? juce::String::fromUTF8(text, (int)length)
                                                                 : juce::String());
  // A read is a round trip on the toolkit's connection: the new owner is
  // known to the server before the next question.
  systemText();
  syncOwnerNotifications();
}

}  // namespace
}  // namespace zel::uikit::clipboard

using namespace zel::uikit::clipboard;

extern "C" {

void systemclip_beginpatchercontext(t_object *patcher) { s_context = patcher; }
void systemclip_endpatchercontext(t_object *) { s_context = nullptr; }
t_zel_err systemclip_clear(void) { return -1; }

t_zel_err systemclip_puttext(const char *text, t_ptr_size length) {
  if (length < 0) length = 0;
  if (!text) length = 0;
  if (s_context) {
    t_symbol *key = keyOf(s_context);
    PrivateClip *clip = lookup(key);
    const bool secret = isPrivate(s_context);
    if (secret && !clip) clip = reinterpret_cast<PrivateClip *>(privateclip_new(key));
    if (!secret && clip) {
      freeobject(&clip->ob);
      clip = nullptr;
    }
    if (secret && clip) {
      if (!clip->text) clip->text = sysmem_newhandle(0);
      if (!clip->marker) clip->marker = sysmem_newhandle(0);
      if (!clip->text || !clip->marker) return -1;
      const t_zel_err err = store(clip->text, text, length);
      if (err != KERR_NONE) return err;
      const juce::String now = systemText();
      store(clip->marker, now.toRawUTF8(), (t_ptr_size)now.getNumBytesAsUTF8());
      clip->ownerchanges = ownerChangeCount();
      ++clip->changecount;
      return err;
    }
  }
  putSystem(text, length);
  return 0;
}

t_zel_err systemclip_puttext_open(const char *text, t_ptr_size length) {
  putSystem(text, length < 0 ? 0 : length);
  return 0;
}

t_zel_err systemclip_gettext(t_ptr_size *length, t_handle handle) {
  const juce::String now = systemText();
  const char *bytes = now.toRawUTF8();
  t_ptr_size n = (t_ptr_size)now.getNumBytesAsUTF8();
  if (s_context) {
    PrivateClip *clip = lookup(keyOf(s_context));
    // An empty answer while someone owns the clipboard is a failed read:
    // it counts as a change, so the private text is not handed out.
    const bool readFailed = n == 0 && clipboardHasOwner();
    if (clip && clip->text && clip->marker && !readFailed && ownerChangeCount() == clip->ownerchanges) {
      const t_ptr_size m = (t_ptr_size)std::strlen(*clip->marker);
      if (m == n && std::memcmp(*clip->marker, bytes, (size_t)n) == 0) {
        bytes = *clip->text;
        n = (t_ptr_size)std::strlen(*clip->text);
      }
    }
  }
  if (length) *length = n;
  if (!handle) return -1;
  return store(handle, bytes, n) == KERR_NONE ? 0 : -1;
}

t_zel_err systemclip_getimage(t_jsurface **out) {
  juce::Image image;
  if (!juce::SystemClipboard::getImageFromClipboard(image, out != nullptr)) return -1;
  if (!out) return 0;
  juce::MemoryOutputStream png;
  if (!image.isValid() || !juce::PNGImageFormat().writeImageToStream(image, png)) return -1;
  *out = jgraphics_image_surface_create_from_filedata(png.getData(), png.getDataSize());
  return *out ? 0 : -1;
}

// While this program owns the clipboard, a copy through JUCE directly (a text
// editor's) moves no count; the text's hash stands in for it then. Reading
// the text is a round trip, so the hash is taken again only after a pause
// no person can copy and paste within.
t_atom_long systemclip_changenumber(void) {
  static uint64_t hash = 0;
  static double hashedAt = -1e9;
  constexpr double kRehashMs = 20;
  uint64_t n = (uint64_t)ownerChangeCount() + (uint64_t)s_puts;
  if (ownedByThisProgram()) {
    const double now = juce::Time::getMillisecondCounterHiRes();
    if (now - hashedAt >= kRehashMs) {
      hash = (uint64_t)systemText().hashCode64();
      hashedAt = now;
    }
    n = (n * 0x9E3779B97F4A7C15ULL) ^ hash;
  }
  return (t_atom_long)(n & 0x7fffffffffffffffULL);
}

t_atom_long systemclip_privatechangenumber(void) {
  if (s_context)
    if (PrivateClip *clip = lookup(keyOf(s_context))) return clip->changecount;
  return systemclip_changenumber();
}

t_object *privateclip_new(t_symbol *key) {
  if (!key) return nullptr;
  auto *x = static_cast<PrivateClip *>(object_alloc(privateclipClass()));
  if (!x) return nullptr;
  x->key = key;
  if (!s_table) s_table = hashtab_new(0);
  if (s_table) {
    hashtab_flags(s_table, ownflag_reference);
    hashtab_store(s_table, key, &x->ob);
  }
  return &x->ob;
}

void privateclip_free(t_object *clip) {
  if (clip && s_class && object_class(clip) == s_class) freeobject(clip);
}

}  // extern "C"
