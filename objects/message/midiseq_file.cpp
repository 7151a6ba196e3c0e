// The sequencer's files: standard MIDI files through a fresh "jmidifile"
// (the sequence is replaced only by one read completely), the text form of
// one message per event ("time byte byte ...;"), and "dump", which shows a
// MIDI file's bytes in a text editor. Files and dialogs are main-thread
// work: a message on another thread is deferred there (a call whose object
// is freed first is dropped).

#include <strings.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "objects/message/message_internal.h"
#include "objects/message/midiseq_internal.h"
#include "zel/host/lockhold.h"
#include "zel/host/method.h"
#include "zel/host/symbols.h"

namespace zel::message {
namespace {

// Packs four characters with the first in the highest byte: "TEXT" is 0x54455854. The casts
// through unsigned char stop a character above 127 from spilling into the higher bytes.
constexpr t_fourcc fourcc(const char (&s)[5]) {
  return ((t_fourcc)(unsigned char)s[0] << 24) | ((t_fourcc)(unsigned char)s[1] << 16) |
         ((t_fourcc)(unsigned char)s[2] << 8) | (t_fourcc)(unsigned char)s[3];
}
constexpr t_fourcc kMidi = fourcc("Midi");
constexpr t_fourcc kText = fourcc("TEXT");
// The kernel's limit for MIDI files, which "dump" keeps too.
constexpr uint64_t kMaxDumpBytes = uint64_t{16} << 20;
// The dump's text buffer: its first size, and the room that makes it double.
constexpr size_t kDumpFirst = 4096;
// Well above what one pass adds, at most "255 " and a line break.
constexpr size_t kDumpSlack = 64;
constexpr int kDumpPerLine = 8;

// Set up like the one in midiseq_setup, so meta events survive reading. The caller owns it until
// replaceSequence takes it.
t_object *newSequence() {
  auto *seq = static_cast<t_object *>(object_new(ps_nobox, ps_jmidifile));
  if (seq) object_method(seq, ps_includemeta, (void *)1);
  return seq;
}

// Puts the fresh sequence in place (playback stops) and frees the old one.
void replaceSequence(t_midiseq *x, t_object *fresh) {
  // Playback is stopped before the swap, so a pending step cannot go on in the new sequence from
  // the old one's place.
  x->playing = 0;
  clock_unset(x->clock);
  t_object *old = nullptr;
  {
    zel::sys::MutexHold hold(&x->lock);
    old = x->seq;
    x->seq = fresh;
    x->index = 0;
  }
  // Freed outside the lock; no reader can reach it any more through x->seq.
  if (old) freeobject(old);
}

bool endsWith(const char *name, const char *suffix) {
  const size_t n = std::strlen(name), s = std::strlen(suffix);
  // Case is ignored, so "SONG.MID" counts as a MIDI file.
  return n >= s && strcasecmp(name + n - s, suffix) == 0;
}
bool hasMidiSuffix(const char *name) { return endsWith(name, ".mid") || endsWith(name, ".midi"); }
// No suffix, ".mid" or ".midi" is a MIDI file; any other suffix text.
t_fourcc typeFromName(const char *name) {
  const char *slash = std::strrchr(name, '/');
  // Only the part after the last slash is searched: "v1.2/song" has no suffix and is MIDI, while
  // "song.txt" is text.
  const char *dot = std::strrchr(slash ? slash + 1 : name, '.');
  return !dot || hasMidiSuffix(name) ? kMidi : kText;
}

// The destination must hold MAX_PATH_CHARS; a longer name is cut and still terminated.
void copyName(char *dst, const char *src) { std::snprintf(dst, MAX_PATH_CHARS, "%s", src); }

// ---- Reading

bool readMidi(t_midiseq *x, const char *name, short path) {
  t_object *fresh = newSequence();
  // On failure only the fresh sequence is freed, and the current one stays in place and may go on
  // playing.
  if (!fresh || (long)(intptr_t)object_method(fresh, ps_read, name, (void *)(intptr_t)path) != 0) {
    if (fresh) freeobject(fresh);
    object_error(&x->ob, "%s: can't open", name);
    return false;
  }
  double t = 0;
  // Read before the swap, while no other code can reach the fresh sequence, so no lock is needed.
  // The 0 tells midiseqFileTempo that there is no tempo.
  if ((long)(intptr_t)object_method(fresh, ps_getfirsttempoevent, &t) != 0) t = 0;
  replaceSequence(x, fresh);
  midiseqFileTempo(x, t);
  return true;
}

// One message per event: an integer time, then its bytes, then ";".
// Returns false when the last message has no semicolon.
bool parseText(t_binbuf *b, t_object *seq) {
  t_symbol *addbyte = ps_addbyte;
  t_atom_long type = 0, value = 0;
  t_atom a;
  for (;;) {
    // Running out of atoms between messages is the normal end. Anything but an integer where a
    // time belongs also ends the reading, without an error.
    if (binbuf_getatom(b, &type, &value, &a) != 0 || a.a_type != atomtype_long) return true;
    const double time = (double)a.a_w.w_long;
    for (;;) {
      // Ending inside a message, or meeting something other than an integer there, is reported as
      // a failure; bytes already added stay in the sequence.
      if (binbuf_getatom(b, &type, &value, &a) != 0) return false;
      if (a.a_type == atomtype_semi) break;
      if (a.a_type != atomtype_long) return false;
      // Each byte of a message gets the same time: "0 144 60 100;" adds three bytes at time 0.
      // Only the low eight bits are kept, so 256 becomes 0.
      t_midifile_byte byte{time, (unsigned char)a.a_w.w_long};
      object_method(seq, addbyte, &byte);
    }
  }
}

bool readText(t_midiseq *x, const char *name, short path) {
  t_binbuf *b = binbuf_new();
  if (!b || binbuf_read(b, name, path, 0) != 0) {
    if (b) freeobject(reinterpret_cast<t_object *>(b));
    object_error(&x->ob, "%s: read failed", name);
    return false;
  }
  t_object *fresh = newSequence();
  if (!fresh) {
    freeobject(reinterpret_cast<t_object *>(b));
    return false;
  }
  object_post(&x->ob, "reading %s", name);
  // Only an error message: whatever was parsed up to that point still replaces the current
  // sequence.
  if (!parseText(b, fresh)) object_error(&x->ob, "bad MIDI file (truncated)");
  freeobject(reinterpret_cast<t_object *>(b));
  replaceSequence(x, fresh);
  // The text form carries no tempo, since writeText leaves out meta events.
  midiseqDefaultTempo(x);
  return true;
}

// ---- Writing

void writeText(t_midiseq *x, const char *name, short path) {
  object_post(&x->ob, "writing: %s", name);
  t_binbuf *b = binbuf_new();
  if (!b) return;
  std::vector<t_atom> atoms;
  const long n = midiseq_numevents(x);
  for (long i = 0; i < n; ++i) {
    SeqEvent e;
    // The lock is held for one event at a time, so the sequence can shrink during the loop; what
    // was gathered is still written.
    if (!midiseq_event(x, i, &e)) break;
    if (e.size > 0 && e.data()[0] == 0xFF) continue;
    atoms.resize((size_t)e.size + 1);
    atom_setlong(&atoms[0], truncated(e.time));
    for (int64_t k = 0; k < e.size; ++k) atom_setlong(&atoms[(size_t)k + 1], e.data()[k]);
    // The insertion ends the message with the semicolon parseText looks for.
    binbuf_insert(b, nullptr, (long)atoms.size(), atoms.data());
  }
  binbuf_write(b, name, path, 0);
  freeobject(reinterpret_cast<t_object *>(b));
}

void writeMidi(t_midiseq *x, char *name, short path, long flag) {
  if (!hasMidiSuffix(name)) {
    const size_t n = std::strlen(name);
    // Room is needed for the four characters and the terminator, since the suffix is added in the
    // caller's buffer, which must be MAX_PATH_CHARS long.
    if (n + 4 >= MAX_PATH_CHARS) {
      object_error(&x->ob, "%s: can't create", name);
      return;
    }
    std::memcpy(name + n, ".mid", 5);
  }
  long err;
  {
    // Held for the whole write, so bytes recorded meanwhile cannot change the sequence under it.
    zel::sys::MutexHold hold(&x->lock);
    err = x->seq ? (long)(intptr_t)object_method(x->seq, ps_write, name, (void *)(intptr_t)path, (void *)flag) : -1;
  }
  if (err != 0) object_error(&x->ob, "%s: can't create", name);
}

void writeNow(t_midiseq *x, t_symbol *, long argc, t_atom *argv) {
  char name[MAX_PATH_CHARS] = "";
  short path = 0;
  t_fourcc type = 0;
  // Stays set while the dialog and the write run; each way out below clears it.
  x->writemode = 1;
  if (argc > 0 && argv[0].a_type == atomtype_sym) {
    copyName(name, argv[0].a_w.w_sym->s_name);
    // A name given in the message goes to the default folder without a dialog, and its suffix
    // picks the format.
    path = path_getdefault();
    type = typeFromName(name);
  } else {
    const t_fourcc types[] = {kMidi, kText};
    copyName(name, x->filename ? x->filename->s_name : "Untitled.mid");
    interface_saveas_setselectedtype(kMidi);
    interface_saveas_autoextension(true);
    // Cancelling ends here and nothing is written.
    if (interface_saveasdialog_extended(name, &path, &type, types, 2) != 0) {
      x->writemode = 0;
      return;
    }
    // The dialog may return some other type; the suffix then decides.
    if (type != kMidi && type != kText) type = typeFromName(name);
  }
  // Counts only as an integer in second place; any nonzero value is passed on as 1.
  const long flag = argc > 1 && argv[1].a_type == atomtype_long && argv[1].a_w.w_long != 0 ? 1 : 0;
  if (type == kText)
    writeText(x, name, path);
  else
    writeMidi(x, name, path, flag);
  x->writemode = 0;
}

void readDeferred(t_midiseq *x, t_symbol *, long argc, t_atom *argv) {
  // Without a symbol the null makes midiseq_readnow open a dialog.
  midiseq_readnow(x, argc > 0 && argv[0].a_type == atomtype_sym ? argv[0].a_w.w_sym : nullptr);
}

// ---- Dump

// The whole file through the kernel's file layer, refused above the limit.
bool loadBytes(const char *name, short path, std::vector<unsigned char> &bytes) {
  t_filehandle f = nullptr;
  if (path_opensysfile(name, path, &f, READ_PERM) != 0 || !f) return false;
  uint64_t size = 0;
  // The size is checked before memory is claimed for it.
  bool ok = sysfile_geteof_64(f, &size) == 0 && size <= kMaxDumpBytes;
  // An empty file succeeds with no bytes.
  if (ok && size) {
    bytes.resize((size_t)size);
    auto count = (t_ptr_size)size;
    // A short read counts as failure, so a partial file is not shown as if it were whole.
    ok = sysfile_read(f, &count, bytes.data()) == 0 && count == (t_ptr_size)size;
  }
  sysfile_close(f);
  return ok;
}

std::string dumpText(const std::vector<unsigned char> &bytes) {
  std::string text;
  text.reserve(kDumpFirst);
  char one[8];
  for (size_t i = 0; i < bytes.size(); ++i) {
    // Doubling keeps the copying down: each byte of the file becomes two to four characters, so
    // the text is several times its size.
    if (text.capacity() - text.size() < kDumpSlack) text.reserve(text.capacity() * 2);
    std::snprintf(one, sizeof one, "%d ", bytes[i]);
    text += one;
    // Eight values to a line; a standard MIDI file begins 77 84 104 100 0 0 0 6.
    if ((i + 1) % kDumpPerLine == 0) text += '\n';
  }
  return text;
}

void dumpNow(t_midiseq *x) {
  char name[MAX_PATH_CHARS] = "";
  short path = 0;
  t_fourcc type = 0;
  const t_fourcc types[] = {kMidi};
  // The object's own file name is only what the dialog starts with; the user still chooses.
  if (x->filename) copyName(name, x->filename->s_name);
  if (interface_open_dialog(name, &path, &type, types, 1) != 0) return;
  std::vector<unsigned char> bytes;
  // The bytes are loaded and turned into text before the editor is made, so a failed read opens no
  // window.
  if (!loadBytes(name, path, bytes)) {
    object_error(&x->ob, "%s: can't open", x->filename ? x->filename->s_name : name);
    return;
  }
  const std::string text = dumpText(bytes);
  auto *editor = static_cast<t_object *>(object_new(ps_nobox, ps_jed, x, (void *)0));
  if (!editor) {
    object_error(&x->ob, "dump: no text editor");
    return;
  }
  object_method(editor, ps_inserttext, text.c_str(), ps_utf_8);
}

}  // namespace

bool midiseq_readnow(t_midiseq *x, t_symbol *s) {
  x->writemode = 0;
  char name[MAX_PATH_CHARS] = "";
  short path = 0;
  t_fourcc type = 0;
  const t_fourcc types[] = {kMidi, kText};
  if (s) {
    copyName(name, s->s_name);
    // A file that is found but has neither type is reported as not located.
    if (locatefile_extended(name, &path, &type, types, 2) != 0 || (type != kMidi && type != kText)) {
      object_error(&x->ob, "could not locate %s", s->s_name);
      return false;
    }
  } else if (interface_open_dialog(name, &path, &type, types, 2) != 0) {
    return false;
  }
  // Matters after the dialog, which may return another type; the branch for a given name has
  // already refused those.
  if (type != kMidi && type != kText) type = typeFromName(name);
  return type == kMidi ? readMidi(x, name, path) : readText(x, name, path);
}

void midiseq_read(t_midiseq *x, t_symbol *s, long argc, t_atom *argv) {
  defer(x, asMethod(readDeferred), s, (short)argc, argv);
}

void midiseq_write(t_midiseq *x, t_symbol *s, long argc, t_atom *argv) {
  defer(x, asMethod(writeNow), s, (short)argc, argv);
}

void midiseq_dump(t_midiseq *x) { defer(x, asMethod(dumpNow), nullptr, 0, nullptr); }

}  // namespace zel::message
