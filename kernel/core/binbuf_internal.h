// Message lists inside the kernel: the list object and its block, the steps
// the exported functions are built from, and the parts that box text
// buffers and the message-list files share with lists (text rendering,
// evaluation over any run of atoms, the binary record codec).
//
// Block layout: the type area holds one tag byte per atom and a 0 byte; its
// size is a multiple of 8 that is always greater than the count. The value
// area follows it with one 8-byte word per atom that has a value (all but
// separators), in atom order; `used` counts both areas. The handle may be
// larger than `used`.
#pragma once

#include <cstdarg>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "zel/atom.h"
#include "zel/binbuf.h"
#include "zel/class.h"
#include "zel/host/atom.h"
#include "zel/object.h"
#include "zel/toolfile.h"

struct binbuf {
  void *b_messlist;  // short object header
  t_ptr_int b_magic;
  t_handle b_block;
  t_atom_long b_typesize;
  t_atom_long b_count;
  t_atom_long b_used;
};

// Bytes of an empty list's block (its type area).
constexpr t_atom_long kBinbufEmptyBytes = 8;
// Atoms of the evaluation stack binbuf_eval, binbuf_make and binbuf_loadeval
// collect one message into, and the longest message binbuf_insert takes.
constexpr long kBinbufStackAtoms = 4096;
// Slots of the argument frame binbuf_eval builds.
constexpr short kBinbufFrameSlots = 10;

// The old-style definition of the "binbuf" class (methods "set" and
// "append"), called while the class is built on first use.
void c_binbuf();
// A new instance of the old-style class in *location, which is built on
// first use by define(0); null when memory runs out.
void *obj_new(t_messlist **location, method define);

// The destructor: disposes of the block.
void binbuf_free(t_binbuf *x);
// Back to the empty state.
void binbuf_clear(t_binbuf *x);
t_atom_long binbuf_countatoms(t_binbuf *x);

// The insertion primitive: appends the atoms (tags other than 1-4 and 10-13
// are not stored). growextra adds a quarter of the needed type area;
// growonlyneeded keeps a block that is already large enough. 0, or -1 with
// the warning "couldn't grow binbuf to %ld" (the list unchanged).
long binbuf_insq(t_binbuf *x, short count, const t_atom *atoms, long growextra, long growonlyneeded);
void binbuf_valistinsert(t_binbuf *x, const char *fmt, va_list args);
// The next atom when it is an integer (its low 32 bits): 0, else 1.
long binbuf_getint32(t_binbuf *x, t_atom_long *typeindex, t_atom_long *valueoffset, int32_t *value);
// Steps over the next atom: 0 when it was a semicolon, else 1.
long binbuf_getsemi(t_binbuf *x, t_atom_long *typeindex, t_atom_long *valueoffset);
// A symbol "#" followed by a digit.
bool ispound(const t_atom *a);
// The list begins with "zel", "new", "#N" or "table".
bool binbuf_chkload(t_binbuf *x);

// The text parser: mode 1 replaces the contents (separators as separator
// atoms), mode 0 appends (separators as the symbols ";" and ","). A negative
// length means a terminated text. 0, or 1 when the list could not grow.
long binbuf_dotext(t_binbuf *x, char **text, t_atom_long length, long mode);

// A table list gives its table object (always null here); otherwise the
// result when it is the newest object made by the creation object.
void *binbuf_loadeval(t_binbuf *x, short count, t_atom *frame, t_object *receiver);

// Writes the binary form (binary non-zero) or the text form: 0, or 1 after
// a console error.
short binbuf_writefiletype(t_binbuf *x, const char *name, short path, short binary);
// Opens the file and sets *isnew when its fourth byte is not 1; 0, or 1
// with "%s: error %d opening file".
short bf_newformat(const char *name, short path, short *isnew);
// Reads a binary file and evaluates it without building a list.
void *bf_fastload(const char *name, short path, short binary, long argc, t_atom *frame);

namespace zel::binbuf {

// The process-wide flag that the block could not grow.
bool growthFailed();
void clearGrowthFailed();

// Whether an atom of this tag has a value word.
inline bool hasValue(long tag) { return tag != atomtype_semi && tag != atomtype_comma; }
// Whether a list stores atoms of this tag.
inline bool storable(long tag) { return (tag >= atomtype_long && tag <= atomtype_obj) || (tag >= atomtype_semi && tag <= atomtype_dollsym); }

// Reads a list's atoms in order.
class Reader {
 public:
  explicit Reader(const t_binbuf *x) : x_(x) {}
  // The next atom; false at the end.
  bool next(t_atom &a);

 private:
  const t_binbuf *x_;
  t_atom_long type_ = 0, value_ = 0;
};

// ---- Message-list text

// Builds message-list text atom by atom: a space before every atom except
// the first, a separator and the atom after a semicolon; a semicolon is
// followed by a carriage return. Escaping flags: 0x1 commas are not
// escaped, 0x2 semicolons are not.
class TextWriter {
 public:
  explicit TextWriter(long flags) : flags_(flags) {}
  void add(const t_atom &a);
  const std::string &text() const { return text_; }

 private:
  long flags_;
  bool first_ = true, afterSemi_ = false;
  std::string text_;
};

// Sizes h to the text and copies it in. 0; 1 when h cannot grow (h then
// holds 1 byte and *size is 0).
long textToHandle(const std::string &text, t_handle h, t_ptr_size *size);
// The failure of the above: h holds 1 byte, *size is 0; 1.
long textFailed(t_handle h, t_ptr_size *size);

// ---- Evaluation

// A run of atoms the evaluator walks.
class AtomSource {
 public:
  virtual ~AtomSource() = default;
  virtual bool next(t_atom &a) = 0;
};

class ListSource : public AtomSource {
 public:
  explicit ListSource(const t_binbuf *x) : reader_(x) {}
  bool next(t_atom &a) override { return reader_.next(a); }

 private:
  Reader reader_;
};

class ArraySource : public AtomSource {
 public:
  ArraySource(long count, const t_atom *atoms) : atoms_(atoms), count_(count) {}
  bool next(t_atom &a) override;

 private:
  const t_atom *atoms_;
  long count_, index_ = 0;
};

// Where the two evaluators differ: message lists let $0 name frame slot 0;
// box texts never do, read the old "#i1"/"#f1" forms as zeros and word
// their errors a little differently.
enum class EvalRules { list, box };

// Sends each message of the source; stack holds room atoms for one message.
// The result of the last message sent, or null.
void *evaluate(AtomSource &source, long argc, const t_atom *frame, t_object *receiver, t_atom *stack,
               long room, EvalRules rules);

// ---- The binary form ("zelb")

constexpr uint32_t kBinaryVersion = 2;

// Frees a stream when it goes.
struct ToolfileFree {
  void operator()(t_toolfile *x) const { object_free(x); }
};
using ToolfilePtr = std::unique_ptr<t_toolfile, ToolfileFree>;

// Decodes the records that follow the version word, read from a stream. A
// record that cannot be read ("bad file byte %d", a number or text cut
// short) ends the atoms.
class BinaryDecoder {
 public:
  explicit BinaryDecoder(t_toolfile *file) : file_(file) {}
  ~BinaryDecoder();
  BinaryDecoder(const BinaryDecoder &) = delete;
  BinaryDecoder &operator=(const BinaryDecoder &) = delete;

  // The next atom; false at the end.
  bool next(t_atom &a);

 private:
  bool bytes(unsigned char *out, int n);
  bool number(int size, t_atom_long &value);
  bool symbol(t_atom_long number, t_symbol *&s);

  t_toolfile *file_;
  t_symbol **symbols_ = nullptr;
  t_atom_long count_ = 0, capacity_ = 0;
};

// Reads up to the 4 bytes of the version word; the number read.
int readHeader(t_toolfile *file, unsigned char head[4]);
// The version word: 0 when it is the current form, 1 for the older form
// (fourth byte 1), -1 for anything else. The stream records it.
int binaryVersion(t_toolfile *file, const unsigned char head[4]);

// All atoms of the records left in the stream, in a new block the caller
// frees, their number in *count; symbols are read from Mac Roman when
// macroman is set. Null when memory runs out.
t_atom *decodeAll(t_toolfile *file, bool macroman, t_atom_long *count);

// Appends the atoms of the records left in the stream to the list: 0, or 1
// when the list could not grow.
long insertRecords(t_binbuf *x, t_toolfile *file);

// Encodes the list's atoms as records after the version word. False when
// memory runs out.
bool encodeBinary(const t_binbuf *x, std::string &out);

}  // namespace zel::binbuf
