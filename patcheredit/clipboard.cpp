// The "clipboard" class: what the clipboard text holds (plain text, a
// patcher fragment in the old text format, as JSON or compressed, copied
// attributes, an image), fragments and message lists to clipboard text and
// back, the number of boxes on it, and a new window from it. Instances have
// no state; the answers to "datatypes" and "objectcount" are cached against
// the two change numbers of the clipboard layer.
#include "patcheredit/clipboard.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "patcheredit/jpatchercontroller.h"
#include "patcheredit/jpatchercontroller_clipboard.h"
#include "zel/binbuf.h"
#include "zel/charset.h"
#include "zel/compression.h"
#include "zel/host/atom.h"
#include "zel/host/method.h"
#include "zel/host/symbols.h"
#include "zel/jpatcher.h"
#include "zel/jpatcher_document.h"
#include "zel/jsonreader.h"
#include "zel/jsonwriter.h"
#include "zel/jwind.h"
#include "zel/loadbang.h"
#include "zel/systemclip.h"
#include "zel/zel.h"

namespace zel::patcheredit {
namespace {

// Null until clipboard_initclass has finished. The constructor reads it when an instance is made,
// so no clipboard object can be made before then.
t_class *s_class = nullptr;

// One cached answer with the two change numbers it was worked out under. It counts only while
// valid is set and both numbers still match, so a change to either one forces a fresh read.
struct Cache {
  bool valid = false;
  long answer = 0;
  t_atom_long system = 0;
  t_atom_long own = 0;
};
Cache s_types, s_count;
long s_reads = 0;
bool s_refused = false;

// Reads the clipboard text; empty when there is none.
std::string clipText(t_zel_err *err = nullptr) {
  // Counted before anything can fail, so a failed read counts too, while an answer served from a
  // cache adds nothing.
  ++s_reads;
  t_handle h = sysmem_newhandle(0);
  if (!h) {
    if (err) *err = -1;
    return {};
  }
  t_ptr_size n = 0;
  const t_zel_err e = systemclip_gettext(&n, h);
  if (err) *err = e;
  // The text is copied out by its reported length before the handle is freed. A failed read gives
  // an empty string, so callers that must tell failure from an empty clipboard have to pass err.
  std::string out = e == 0 && *h ? std::string(*h, (size_t)n) : std::string();
  sysmem_freehandle(h);
  return out;
}

size_t skipSpace(const std::string &t) {
  size_t i = 0;
  while (i < t.size()) {
    const unsigned char c = (unsigned char)t[i];
    // Bytes with the high bit set belong to multi-byte characters. They end the blank run and are
    // not handed to charset_isspace.
    if (c & 0x80 || !charset_isspace(c)) break;
    ++i;
  }
  return i;
}

// True with the answer on a hit. A miss leaves *answer alone, which is why the callers set it to 0
// first, and stores the new numbers at once. The caller must then finish with remember, or the old
// answer would pass as current on the next call.
bool cached(Cache &c, long *answer) {
  const t_atom_long system = systemclip_changenumber(), own = systemclip_privatechangenumber();
  if (c.valid && c.system == system && c.own == own) {
    *answer = c.answer;
    return true;
  }
  // The numbers are taken before the caller reads the text. If the clipboard changes during that
  // read, the next call sees different numbers and reads again.
  c.system = system;
  c.own = own;
  return false;
}

long remember(Cache &c, long answer) {
  c.valid = true;
  c.answer = answer;
  return answer;
}

bool isCompressed(const std::string &t) {
  return !t.empty() && compression_istextcompressedjson(t.c_str(), (t_ptr_size)t.size());
}

// The decimal number at a position; 0 past the end of the text.
long numberAt(const std::string &t, size_t at) {
  if (at >= t.size()) return 0;
  return std::strtol(t.c_str() + at, nullptr, 10);
}

t_object *appObject() {
  t_object *app = ps_zel->s_thing;
  return app && !object_isnogood(app) ? app : nullptr;
}

}  // namespace

// Compressed text is recognised first and answers 1 without being unpacked. Otherwise the first
// character after blanks must be an opening brace. A text with both keys answers 1, because
// "boxes" is looked for before "attributes".
long clipboard_ishandlejson(const std::string &text) {
  if (text.empty()) return 0;
  if (isCompressed(text)) return 1;
  const size_t i = skipSpace(text);
  if (i >= text.size() || text[i] != '{') return 0;
  if (text.find("\"boxes\"") != std::string::npos) return 1;
  if (text.find("\"attributes\"") != std::string::npos) return 2;
  return 0;
}

// Only the start of the text after leading blanks is tested. A text shorter than a prefix simply
// fails to match, since strncmp stops at the terminating null.
long clipboard_ishandlebinbuf(const std::string &text) {
  const size_t i = skipSpace(text);
  if (i >= text.size()) return 0;
  const char *p = text.c_str() + i;
  return std::strncmp(p, "zel v2;", 7) == 0 || std::strncmp(p, "#P", 2) == 0 || std::strncmp(p, "#N", 2) == 0;
}

// The answer is a sum of bits: 1 text, 2 old format, 4 JSON or compressed fragment, 8 image, 16
// copied attributes. Every non-empty text carries bit 1, so old format adds 3, a fragment 5 and
// attributes 17. An image next to an old-format fragment gives 8 + 3 = 11.
long clipboardDatatypes() {
  long answer = 0;
  if (cached(s_types, &answer)) return answer;
  answer = systemclip_getimage(nullptr) == 0 ? 8 : 0;
  const std::string t = clipText();
  if (!t.empty()) {
    if (clipboard_ishandlebinbuf(t)) {
      answer += 3;
    } else {
      const long json = clipboard_ishandlejson(t);
      answer += json == 2 ? 17 : json == 1 ? 5 : 1;
    }
  }
  return remember(s_types, answer);
}

// Counts no further than 2, so the answers mean none, one, or more than one. Copied attributes and
// plain text count 0.
long clipboardObjectcount() {
  long answer = 0;
  if (cached(s_count, &answer)) return answer;
  const std::string t = clipText();
  const long json = clipboard_ishandlejson(t);
  if (json == 1) {
    const char *key = "\"box\" :";
    const size_t first = t.find(key);
    if (first != std::string::npos) {
      const size_t brace = t.find('{', first);
      // The search for a second box resumes behind the whole first box object. Boxes nested in a
      // subpatcher inside that box therefore do not raise the count.
      const char *end = brace == std::string::npos ? nullptr : json_skipobject(t.c_str() + brace);
      if (end) answer = std::strstr(end, key) ? 2 : 1;
    }
  } else if (json == 0 && clipboard_ishandlebinbuf(t)) {
    const std::string marker = "window clipboard copycount";
    const size_t m = t.find(marker);
    if (m != std::string::npos) {
      // The count stands one blank after the marker; a text that ends
      // first counts 0.
      const long n = numberAt(t, m + 27);
      // The recorded number is clamped to 0 to 2, the same range the other branches give: 7
      // becomes 2 and -1 becomes 0.
      answer = n < 0 ? 0 : n > 2 ? 2 : n;
    } else {
      static const char *const notBoxes[] = {" window setfont", " connect", " pop", " fasten", " objectname",
                                             " window linecount"};
      // Without a recorded count, each "#P" counts as a box unless one of the listed words follows
      // it. One "#P newex" line and one "#P connect" line give 1. The loop stops as soon as it
      // reaches 2.
      for (size_t at = t.find("#P"); at != std::string::npos && answer < 2; at = t.find("#P", at + 2)) {
        bool box = true;
        for (const char *n : notBoxes)
          if (t.compare(at + 2, std::strlen(n), n) == 0) box = false;
        if (box) ++answer;
      }
    }
  }
  return remember(s_count, answer);
}

void clipboardRefuseInstances(bool refuse) { s_refused = refuse; }

void clipboardResetCaches() {
  s_types = Cache();
  s_count = Cache();
}

long clipboardTextReads() { return s_reads; }

namespace {

// The object header has to stay the first member, because the class machinery handles an instance
// as a t_object.
struct Clipboard {
  t_object ob;
  void *ext;
};

long m_datatypes(Clipboard *) { return clipboardDatatypes(); }
// The type is a mask and one shared bit is enough: asking for 6 on old-format text, whose bits are
// 3, gives 1.
long m_hasdatatype(Clipboard *, long type) { return (clipboardDatatypes() & type) ? 1 : 0; }
long m_objectcount(Clipboard *) { return clipboardObjectcount(); }

// On success the caller owns the dictionary stored in *out. On failure *out is left alone, and a
// parsed object that is not handed over is freed here.
t_zel_err m_todictionary(Clipboard *, t_dictionary **out) {
  t_zel_err err = 0;
  std::string t = clipText(&err);
  if (err != 0) return err;
  if (isCompressed(t)) {
    t_handle h = sysmem_newhandle(0);
    // If unpacking fails, t keeps the compressed text and the parser decides what comes of it.
    if (h && compression_decompressjson(t.c_str(), (t_ptr_size)t.size(), h) == 0 && *h) t = *h;
    if (h) sysmem_freehandle(h);
  }
  t_jsonreader *reader = jsonreader_new();
  if (!reader) return -1;
  t_atom value;
  // Starts as a plain number, so the type test after parsing cannot take leftover memory for an
  // object.
  atom_setlong(&value, 0);
  err = jsonreader_parse(reader, t.c_str(), &value);
  if (err != 0) {
    char why[512] = "";
    // The reason has to be fetched while the reader still exists, so it is freed only after the
    // error is posted.
    jsonreader_errorstring(reader, t.c_str(), why);
    object_error(nullptr, "clipboard JSON conversion");
    object_error(nullptr, "%s", why);
    freeobject(reinterpret_cast<t_object *>(reader));
    return err;
  }
  freeobject(reinterpret_cast<t_object *>(reader));
  t_object *o = value.a_type == atomtype_obj ? static_cast<t_object *>(atom_getobj(&value)) : nullptr;
  if (o && object_classname(o) == ps_dictionary && out) {
    *out = reinterpret_cast<t_dictionary *>(o);
    return 0;
  }
  if (o) freeobject(o);
  return -1;
}

t_zel_err m_fromdictionary_compress(Clipboard *, t_dictionary *d, long compress) {
  if (!d) return -1;
  t_jsonwriter *writer = jsonwriter_new();
  if (!writer) return -1;
  t_zel_err err = jsonwriter_writedictionary(writer, d);
  t_handle out = nullptr;
  if (err == 0) err = jsonwriter_getoutput(writer, &out);
  if (err == 0 && out && *out) {
    const t_ptr_size n = (t_ptr_size)std::strlen(*out);
    if (compress) {
      t_handle z = sysmem_newhandle(0);
      err = z ? compression_compressjson(*out, n, z) : -1;
      if (err == 0) err = systemclip_puttext(*z, (t_ptr_size)std::strlen(*z));
      if (z) sysmem_freehandle(z);
    } else {
      err = systemclip_puttext(*out, n);
    }
  }
  freeobject(reinterpret_cast<t_object *>(writer));
  return err;
}

t_zel_err m_fromdictionary(Clipboard *x, t_dictionary *d) { return m_fromdictionary_compress(x, d, 0); }

// wrap works both ways. Nonzero on entry asks for a patcher header and closing line around text
// that has none. On return it says whether the clipboard text itself had the header, so text
// wrapped here still reports 0. With a null b only that answer is given.
t_zel_err m_tobinbuf(Clipboard *, t_binbuf *b, short *wrap) {
  t_zel_err err = 0;
  std::string t = clipText(&err);
  if (err != 0) return err;
  const bool header = t.find("zel v2;") != std::string::npos;
  if (wrap && *wrap && !header) {
    char front[64];
    std::snprintf(front, sizeof front, "zel v2;\r#N vpatcher %d %d %d %d;\r", 100, 100, 700, 500);
    t = front + t + "#P pop;\r";
  }
  if (wrap) *wrap = header ? 1 : 0;
  if (b) {
    // The switch affects how atoms are read beyond this call, so the previous setting is put back
    // right after the text is read. Do not return between the two calls.
    const long previous = cmdlex_setoldreadatom(1);
    char *text = t.data();
    binbuf_text(b, &text, (t_atom_long)t.size());
    cmdlex_setoldreadatom(previous);
  }
  return 0;
}

// Any failure of the conversion becomes -1, and the clipboard is then not written.
t_zel_err m_frombinbuf(Clipboard *, t_binbuf *b) {
  t_handle h = sysmem_newhandle(0);
  if (!h) return -1;
  t_ptr_size n = 0;
  t_zel_err err = binbuf_totext(b, h, &n) == 0 ? 0 : -1;
  if (err == 0) err = systemclip_puttext(*h, n);
  sysmem_freehandle(h);
  return err;
}

// Returns 0 and leaves the handle untouched when there is no copied text; -1 means only that the
// handle could not be resized.
t_zel_err m_getcopytext(Clipboard *, t_handle h) {
  const std::string t = clipText();
  if (!h || clipboard_ishandlejson(t) || !clipboard_ishandlebinbuf(t)) return 0;
  const size_t m = t.find("window clipboard copytext");
  if (m == std::string::npos) return 0;
  // The marker is 25 characters long and one blank follows it. If that lies past the end of the
  // text, the search for "#E" finds nothing and the method returns.
  const size_t start0 = m + 26;
  const size_t e = t.find("#E", start0);
  if (e == std::string::npos) return 0;
  size_t start = start0;
  if (start < t.size() && t[start] == '"') ++start;
  // The text ends before the character in front of "#E"; an "#E" at once
  // after the marker leaves nothing.
  std::string text = e >= start + 1 ? t.substr(start, e - 1 - start) : std::string();
  // With "abc" in quotes, then a blank and #E, the opening quote was skipped and the blank cut
  // off, which leaves abc and a closing quote. Removing that gives abc.
  if (!text.empty() && text.back() == '"') text.pop_back();
  if (sysmem_resizehandle(h, (t_ptr_size)text.size() + 1) != 0) return -1;
  std::memcpy(*h, text.c_str(), text.size() + 1);
  return 0;
}

// What out points to depends on the type: for 8 it receives a surface, otherwise it must already
// hold a handle, which is filled with the text.
t_zel_err m_getdata(Clipboard *, void **out, long type) {
  if (type == 8) return systemclip_getimage(reinterpret_cast<t_jsurface **>(out));
  return systemclip_gettext(nullptr, out ? static_cast<t_handle>(*out) : nullptr);
}

t_zel_err m_setdata(Clipboard *, long length, long type, const char *text) {
  if (type == 8) return -1;
  return systemclip_puttext(text, length);
}

t_zel_err m_getimage(Clipboard *, t_jsurface **out) { return systemclip_getimage(out); }

t_atom_long m_getdatasize(Clipboard *, long type) {
  if (type == 8) return 0;
  t_ptr_size n = 0;
  systemclip_gettext(&n, nullptr);
  return n;
}

t_zel_err m_clear(Clipboard *) { return 0; }

// Opens a new patcher and pastes into it when the clipboard holds an old-format or JSON fragment.
// The paste, not this method, reads the fragment.
void m_newfrom(Clipboard *) {
  loadbang_clearqueue();
  const long types = clipboardDatatypes();
  if (types & (2 | 4)) {
    auto *p = static_cast<t_object *>(object_new_typed(ps_nobox, ps_jpatcher, 0, nullptr));
    if (!p) return;
    if (!jpatcher_get_firstview(p)) jpatcher_makeview(p, nullptr);
    t_object *controller = jpatcher_get_controller(p);
    t_object *app = appObject();
    // Tells whether the application has the setting at all, not whether it is on. Without it,
    // nothing is changed or put back.
    const bool hasPref = app && object_attr_get(app, ps_loadbangonpaste);
    const t_atom_long was = hasPref ? object_attr_getlong(app, ps_loadbangonpaste) : 0;
    if (controller) {
      jpatchercontroller_begintransaction(controller, "New From Clipboard");
      // Turned on for this paste only. The earlier value is restored before the transaction ends,
      // so later pastes follow the user's own choice.
      if (hasPref) object_attr_setlong(app, ps_loadbangonpaste, 1);
      t_atom flags;
      atom_setlong(&flags, 83);
      jpatchercontroller_paste_imp(controller, ps_paste, 1, &flags);
      if (hasPref) object_attr_setlong(app, ps_loadbangonpaste, was);
      jpatchercontroller_endtransaction(controller);
    }
    if (object_classname(p) == ps_jpatcher) {
      object_attr_setsym(p, ps_name, jwind_nextuntitled());
      object_attr_setlong(p, ps_locked, 0);
      object_method(p, ps_vis);
      // Dirtiness lives with the controller's history; the patcher's
      // "dirty" marks it.
      object_method(p, ps_dirty);
    }
    return;
  }
  if (types & 1) object_post(nullptr, "newfrom: no text window can be made yet");
}

}  // namespace

// Calling it again does nothing once the class is registered.
void clipboard_initclass() {
  if (s_class) return;
  t_class *c = class_new("clipboard",
                         zel::asMethod(+[]() -> void * { return s_refused ? nullptr : object_alloc(s_class); }), nullptr,
                         sizeof(Clipboard), nullptr, 0);
  // These two are declared without arguments and can be sent as ordinary messages. Those in the
  // table are marked atomtype_cant, because they take C pointers or return results that only C
  // callers can use.
  class_addmethod(c, asMethod(m_newfrom), "newfrom", 0);
  class_addmethod(c, asMethod(m_objectcount), "objectcount", 0);
  struct Plain {
    const char *name;
    method fn;
  };
  const Plain plain[] = {
      {"datatypes", asMethod(m_datatypes)},
      {"hasdatatype", asMethod(m_hasdatatype)},
      {"tobinbuf", asMethod(m_tobinbuf)},
      {"frombinbuf", asMethod(m_frombinbuf)},
      {"todictionary", asMethod(m_todictionary)},
      {"fromdictionary", asMethod(m_fromdictionary)},
      {"fromdictionary_compress", asMethod(m_fromdictionary_compress)},
      {"getcopytext", asMethod(m_getcopytext)},
      {"clear", asMethod(m_clear)},
      {"getdatasize", asMethod(m_getdatasize)},
      {"getdata", asMethod(m_getdata)},
      {"setdata", asMethod(m_setdata)},
      {"getimage", asMethod(m_getimage)},
  };
  for (const Plain &p : plain) class_addmethod(c, p.fn, p.name, atomtype_cant, 0);
  class_register(ps_nobox, c);
  s_class = c;
}

}  // namespace zel::patcheredit
