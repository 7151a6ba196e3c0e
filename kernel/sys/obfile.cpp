// The file object "obfile": scripting clients and plug-ins open a file by
// name and type list, then read and write typed values (bytes, characters,
// strings, 16- and 32-bit integers, 32- and 64-bit floats, lines, text)
// with results in a result atom. Multi-byte values go most significant
// byte first under byteorder "big", least significant first otherwise.
// Nothing is written or read while the object is closed.

#include <cstddef>
#include <cstring>
#include <mutex>
#include <string>

#include "kernel/core/common_symbols_internal.h"
#include "kernel/core/object_method_internal.h"
#include "kernel/sys/obfile_internal.h"
#include "kernel/sys/sysmem_internal.h"
#include "zel/atom.h"
#include "zel/atom_text.h"
#include "zel/atomarray.h"
#include "zel/attribute.h"
#include "zel/class.h"
#include "zel/fileformat.h"
#include "zel/filetypelist.h"
#include "zel/locatefile.h"
#include "zel/obex.h"
#include "zel/object.h"
#include "zel/object_attr.h"
#include "zel/path.h"
#include "zel/path_file.h"
#include "zel/symbol.h"
#include "zel/sysfile.h"
#include "zel/sysmem.h"
#include "zel/zelstring.h"

using TypeEntry = t_filetypelist_entry;
constexpr char kTypeEntry = FILETYPELIST_TYPE;
constexpr char kSuffixEntry = FILETYPELIST_SUFFIX;
// The kind of an entry no file matched yet.
constexpr char kNoEntry = -1;

namespace {

// "readline" reads at most this many bytes unless told otherwise.
constexpr t_atom_long kDefaultLine = 512;
// "readtext" flags: native line breaks, zero-terminated.
constexpr long kDefaultTextFlags = TEXT_LB_NATIVE | TEXT_NULL_TERMINATE;

// One open file and the settings it is opened with. The file handle and isopen change together:
// closeFile clears both, obfile_open sets both after success. A path of 0 means the file has not
// been located yet; a successful open stores the folder there. The methods test isopen before they
// touch the handle.
struct t_obfile {
  t_object ob;
  void *obex;
  t_symbol *filename;
  short path;
  t_filetypelist types;
  t_symbol *filetype;
  t_symbol *byteorder;
  t_symbol *linebreak;
  t_symbol *access;
  int32_t isopen;
  t_filehandle file;
};

// The one-byte symbols that reading a file of characters gives, made once.
t_symbol *const *charSymbols() {
  static t_symbol *chars[256];
  // C++ runs the initializer of a local static once, even when several threads make the first call
  // together, so no caller sees a half-filled table. Index 65, for example, gives the symbol "A".
  static const bool made = [] {
    for (int c = 0; c < 256; ++c) {
      const char text[2] = {(char)c, 0};
      chars[c] = gensym(text);
    }
    return true;
  }();
  (void)made;
  return chars;
}

// A null symbol reads as empty text, so callers may look at the first character without a test.
const char *textOf(const t_symbol *s) { return s ? s->s_name : ""; }

// ---- Type lists

// The entry a symbol makes: a suffix when it begins with ".", else a type.
TypeEntry entryOf(t_symbol *s) {
  TypeEntry e{};
  // ".txt" becomes a suffix entry that keeps the symbol itself; "TEXT" becomes a type entry that
  // keeps a four-character code.
  if (textOf(s)[0] == '.') {
    e.kind = kSuffixEntry;
    e.value.suffix = s;
  } else {
    e.kind = kTypeEntry;
    fileformat_cstrtofiletype(textOf(s), &e.value.type);
  }
  return e;
}

// The way back from entryOf. A suffix entry without a symbol and an entry of kind kNoEntry both
// give the empty symbol, so the result can be stored without a null test.
t_symbol *entrySymbol(const TypeEntry &e) {
  if (e.kind == kSuffixEntry) return e.value.suffix ? e.value.suffix : ps_;
  if (e.kind == kTypeEntry) return fileformat_filetypetosym(e.value.type, nullptr);
  return ps_;
}

// Replaces the whole list. Atoms that are not symbols are passed over, but the limit is applied to
// the atoms before that, so a number among the first FILETYPELIST_MAX atoms still uses up a place.
// Null atoms or a count of zero or less leave the list empty.
void fillTypes(t_obfile *x, long count, const t_atom *atoms) {
  x->types.count = 0;
  if (!atoms) return;
  if (count > FILETYPELIST_MAX) count = FILETYPELIST_MAX;
  // The list's own count is the write index, so skipped atoms leave no gaps: "TEXT", 5, ".txt"
  // fill entries 0 and 1.
  for (long i = 0; i < count; ++i)
    if (atoms[i].a_type == atomtype_sym) x->types.entries[x->types.count++] = entryOf(atoms[i].a_w.w_sym);
}

// ---- Opening and closing

bool isFullPath(const char *name) { return name[0] == '/' || std::strchr(name, ':'); }

// May be called at any time, also twice in a row: the handle is cleared after closing, so it is
// closed once. Opening, closing and freeing the object all go through here.
void closeFile(t_obfile *x) {
  if (x->file) sysfile_close(x->file);
  x->file = nullptr;
  x->isopen = 0;
}

// Where a file not found is created: a full path text names its folder,
// anything else goes in the default path. False when there is no such place.
bool creationPlace(const char *name, short *path, char *file) {
  // A path text that ends in no file name leaves file empty and is refused.
  if (isFullPath(name)) return path_frompotentialpathname(name, path, file) == 0 && file[0];
  char text[MAX_PATH_CHARS];
  *path = path_getdefault();
  // This call only tests that the name can form a path in the default folder; the text it builds
  // is dropped, and the name itself is handed back. The file buffer must hold MAX_PATH_CHARS
  // characters.
  if (path_topotentialname(*path, name, text, 0) != 0) return false;
  strncpy_zero(file, name, MAX_PATH_CHARS);
  return true;
}

// Closes first, then finds the file or a place to create it, and writes filename, path, filetype
// and the handle only after the file is open. A failure returns -1 and leaves those names as they
// were, with the object closed; access may already have turned to read for a file in a collective.
long obfile_open(t_obfile *x) {
  // Taken before the search, because it serves twice: as the type of a newly created file and as
  // the reported type when the search names no entry.
  const TypeEntry wanted = entryOf(x->filetype);
  closeFile(x);
  // Having no name is no error: the object just stays closed, as when it is made without
  // arguments.
  if (!x->filename || x->filename == ps_) return 0;
  char name[MAX_PATH_CHARS];
  // The search writes into its name argument, so it gets a copy; the text of a symbol is shared
  // and must not change.
  strncpy_zero(name, x->filename->s_name, MAX_PATH_CHARS);
  short path = x->path;
  TypeEntry found = wanted;
  bool create = false;
  t_symbol *access = x->access;
  // After one successful open the path is kept, so opening again goes straight to that folder,
  // without a search and without matching the type list.
  if (path == 0) {
    TypeEntry matched{};
    matched.kind = kNoEntry;
    if (path_locatefile_filetypelist(name, &path, &matched, &x->types) == 0) {
      // A file may be found without an entry, such as one without a suffix when the type list is
      // empty; the wanted type then stands.
      if (matched.kind != kNoEntry) found = matched;
    } else {
      // A missing file is an error for reading only; with the other access values it is created.
      if (access == ps_read) return -1;
      // Starts again from the symbol's text, since the failed search may have emptied the copy in
      // name.
      if (!creationPlace(x->filename->s_name, &path, name)) return -1;
      create = true;
    }
    // Collectives are read-only.
    if (path > 0) access = x->access = ps_read;
  }
  t_filehandle f = nullptr;
  short err;
  // The order of the cases matters: reading never creates, and creation comes before the plain
  // open for writing. A new file gets the wanted type code, or 0 when filetype is a suffix.
  if (access == ps_read)
    err = path_opensysfile(name, path, &f, READ_PERM);
  else if (create)
    err = path_createsysfile(name, path, wanted.kind == kTypeEntry ? (t_fourcc)wanted.value.type : 0, &f);
  else
    err = path_opensysfile(name, path, &f, access == ps_write ? WRITE_PERM : RW_PERM);
  // Nothing has been stored in the object yet, so returning here leaves it closed.
  if (err != 0 || !f) return -1;
  x->file = f;
  x->isopen = 1;
  x->filetype = entrySymbol(found);
  // The name that was found can differ from the one asked for: "notes" with ".txt" in the type
  // list may come back as "notes.txt". Name and path are stored as a pair, so the next open finds
  // the same file.
  x->filename = gensym(name);
  x->path = path;
  return 0;
}

// ---- Numbers and buffers

bool bigEndian(const t_obfile *x) { return x->byteorder == ps_big; }

// Shifting makes the result independent of the machine's own byte order. For 0x1234 with width 2
// and big order, 0x34 goes to out[1] and then 0x12 to out[0]. Only the low bytes are kept, so 300
// written with width 1 becomes 44.
void putValue(unsigned char *out, uint64_t v, int width, bool big) {
  for (int i = 0; i < width; ++i) out[big ? width - 1 - i : i] = (unsigned char)(v >> (8 * i));
}

// The reverse of putValue. Each byte is widened to 64 bits before the shift, because shifts reach
// 56 bits at width 8. The result is not sign-extended; valueAtom does that for integers.
uint64_t getValue(const unsigned char *in, int width, bool big) {
  uint64_t v = 0;
  for (int i = 0; i < width; ++i) v |= (uint64_t)in[big ? width - 1 - i : i] << (8 * i);
  return v;
}

// Writes the bytes; the number written (0 when the file refuses).
long writeOut(t_obfile *x, const void *bytes, t_ptr_size n) {
  // The count goes in as the request and comes back as the number of bytes written.
  if (n == 0) return 0;
  t_ptr_size count = n;
  sysfile_write(x->file, &count, bytes);
  return (long)count;
}

// What is left between the position and the end.
t_ptr_size bytesLeft(t_obfile *x) {
  t_ptr_size pos = 0, length = 0;
  // A position beyond the end must be caught before the subtraction, which is unsigned and would
  // wrap to a huge number.
  if (sysfile_getpos(x->file, &pos) != 0 || sysfile_geteof(x->file, &length) != 0 || length < pos) return 0;
  return length - pos;
}

// Reads up to `wanted` bytes into a new block; the count read in *n. Counts
// beyond the file's end are cut to what is left, so an outside count never
// sizes the block by itself.
zel::sysmem::Block<unsigned char> readIn(t_obfile *x, t_atom_long wanted, t_ptr_size *n) {
  *n = 0;
  const t_ptr_size left = bytesLeft(x);
  // With 10 bytes left, a request for 4 gives 4 and one for 50 gives 10. The callers have already
  // turned away counts of zero or less. The test for a positive number comes before the cast to
  // unsigned.
  t_ptr_size size = wanted > 0 && (t_ptr_size)wanted < left ? (t_ptr_size)wanted : left;
  if (size == 0) return {};
  zel::sysmem::Block<unsigned char> bytes(static_cast<unsigned char *>(sysmem_newptr(size)));
  if (!bytes) return {};
  // size is lowered to what was really read, and that is the count reported, not the size of the
  // block.
  sysfile_read(x->file, &size, bytes.get());
  *n = size;
  return bytes;
}

// The count argument of a reader: 0 when there is none.
t_atom_long countArgument(long argc, const t_atom *argv) { return argc > 0 && argv ? atom_getlong(argv) : 0; }

// Room for n result atoms; null (after the allocation log line) when
// memory runs out.
zel::sysmem::Block<t_atom> newAtoms(t_ptr_size n) {
  return zel::sysmem::Block<t_atom>(static_cast<t_atom *>(sysmem_newptr(n * (t_ptr_size)sizeof(t_atom))));
}

// Without a block or a new array the result atom is left as it was.
void setArrayResult(t_atom *rv, zel::sysmem::Block<t_atom> &atoms, t_ptr_size n) {
  if (!atoms) return;
  if (t_atomarray *a = atomarray_new((long)n, atoms.get())) atom_setobj(rv, a);
}

// ---- Writers

long writeNumbers(t_obfile *x, long argc, const t_atom *argv, int width, bool isFloat) {
  // All values are packed into one block and written with a single call, after which the byte
  // count is turned back into a count of values.
  if (!x->isopen || argc <= 0) return 0;
  zel::sysmem::Block<unsigned char> out(static_cast<unsigned char *>(sysmem_newptr((t_ptr_size)argc * width)));
  if (!out) return 0;
  const bool big = bigEndian(x);
  for (long i = 0; i < argc; ++i) {
    uint64_t v = 0;
    if (argv && isFloat && width == 4) {
      // The value is first narrowed to a 32-bit float, then its bit pattern is copied. A cast to
      // an integer would convert the number instead: 1.0 must become 0x3F800000, not 1.
      const float f = (float)atom_getfloat(&argv[i]);
      uint32_t bits;
      std::memcpy(&bits, &f, sizeof bits);
      v = bits;
    } else if (argv && isFloat) {
      const double d = atom_getfloat(&argv[i]);
      std::memcpy(&v, &d, sizeof v);
    } else if (argv) {
      // Negative numbers keep their two's complement form, so -1 writes bytes of 0xFF at every
      // width.
      v = (uint64_t)atom_getlong(&argv[i]);
    }
    putValue(out.get() + (size_t)i * width, v, width, big);
  }
  // Whole values only: if 7 bytes of 16-bit values were written, the result is 3.
  return writeOut(x, out.get(), (t_ptr_size)argc * width) / width;
}

// "writebytes", "writeint16", "writeint32", "writefloat32", "writefloat64".
template <int Width, bool IsFloat>
t_zel_err obfile_writenumbers(t_obfile *x, t_symbol *, long argc, t_atom *argv, t_atom *rv) {
  // A result of 0 covers a closed file, no arguments, no memory and a write that failed.
  atom_setlong(rv, writeNumbers(x, argc, argv, Width, IsFloat));
  return KERR_NONE;
}

// Takes only the first byte of each argument's text, so "abc" and "x" write "ax". The bytes are
// gathered first and written in one call; the result is the number of bytes.
t_zel_err obfile_writechars(t_obfile *x, t_symbol *, long argc, t_atom *argv, t_atom *rv) {
  long written = 0;
  if (x->isopen && argc > 0 && argv) {
    std::string bytes;
    for (long i = 0; i < argc; ++i) bytes += atom_getsym(&argv[i])->s_name[0];
    written = writeOut(x, bytes.data(), bytes.size());
  }
  atom_setlong(rv, written);
  return KERR_NONE;
}

// Writes the first argument only, without its terminating zero, and gives the number of bytes.
t_zel_err obfile_writestring(t_obfile *x, t_symbol *, long argc, t_atom *argv, t_atom *rv) {
  long written = 0;
  if (x->isopen && argc > 0 && argv) {
    const char *text = atom_getsym(argv)->s_name;
    written = writeOut(x, text, std::strlen(text));
  }
  atom_setlong(rv, written);
  return KERR_NONE;
}

// Native and unix both end a line with a single line feed.
const char *lineBreak(const t_obfile *x) {
  if (x->linebreak == ps_dos) return "\r\n";
  if (x->linebreak == ps_mac) return "\r";
  return "\n";
}

t_zel_err obfile_writeline(t_obfile *x, t_symbol *, long argc, t_atom *argv, t_atom *rv) {
  long written = 0;
  if (x->isopen) {
    const std::string text = argc > 0 && argv ? atom_getsym(argv)->s_name : "";
    // The joined string is a temporary that lives until the end of this statement, so its data
    // stays valid during the write.
    written = writeOut(x, (text + lineBreak(x)).data(), text.size() + std::strlen(lineBreak(x)));
    // The result counts the text without its line break: "abc" with a dos break writes 5 bytes and
    // gives 3. Without an argument only the break is written and the result is 0.
    if (written > (long)text.size()) written = (long)text.size();
  }
  atom_setlong(rv, written);
  return KERR_NONE;
}

// ---- Readers

// Reads count values of a width: the bytes and how many whole values came.
bool readValues(t_obfile *x, long argc, t_atom *argv, int width, zel::sysmem::Block<unsigned char> &bytes,
                t_ptr_size *values) {
  *values = 0;
  if (!x->isopen) return false;
  const t_atom_long count = countArgument(argc, argv);
  // These readers need a count; without one nothing is read and the caller's result atom stays
  // untouched.
  if (count <= 0) return false;
  // Whole values only: a count past the end is cut by readIn first.
  const t_atom_long wanted = count > INT64_MAX / width ? INT64_MAX : count * width;
  t_ptr_size n = 0;
  // The request may be far larger than the file, up to INT64_MAX when the product would overflow,
  // and readIn cuts it. With 7 bytes left, 3 values of width 4 ask for 12 bytes, get 7 and yield 1
  // whole value.
  bytes = readIn(x, wanted, &n);
  *values = n / (t_ptr_size)width;
  return *values > 0;
}

// What each value of a typed reader becomes.
enum class Value { byte, character, integer, real };

void valueAtom(Value kind, int width, bool big, const unsigned char *p, t_atom *a) {
  const uint64_t v = getValue(p, width, big);
  switch (kind) {
    case Value::byte:
      atom_setlong(a, (t_atom_long)v);
      return;
    case Value::character:
      atom_setsym(a, charSymbols()[v & 0xFF]);
      return;
    case Value::integer:
      // The cast to the signed type of the same width restores the sign: the 16-bit pattern 0xFFFE
      // becomes -2 rather than 65534.
      atom_setlong(a, width == 2 ? (t_atom_long)(int16_t)v : (t_atom_long)(int32_t)v);
      return;
    case Value::real:
      if (width == 4) {
        const uint32_t bits = (uint32_t)v;
        float f;
        // Copies the bits back into a float, the reverse of what writeNumbers does.
        std::memcpy(&f, &bits, sizeof f);
        atom_setfloat(a, f);
      } else {
        double d;
        std::memcpy(&d, &v, sizeof d);
        atom_setfloat(a, d);
      }
      return;
  }
}

// "readbytes", "readchars", "readint16", "readint32", "readfloat32",
// "readfloat64": an atom array of the whole values read.
template <int Width, Value Kind>
t_zel_err obfile_readvalues(t_obfile *x, t_symbol *, long argc, t_atom *argv, t_atom *rv) {
  zel::sysmem::Block<unsigned char> bytes;
  t_ptr_size n = 0;
  // When nothing could be read the call still succeeds, and the result atom is not written.
  if (!readValues(x, argc, argv, Width, bytes, &n)) return KERR_NONE;
  zel::sysmem::Block<t_atom> atoms = newAtoms(n);
  if (!atoms) return KERR_NONE;
  const bool big = bigEndian(x);
  // The byte order is looked up once for the run; value i starts at byte i * Width. A single value
  // also comes back as an array.
  for (t_ptr_size i = 0; i < n; ++i) valueAtom(Kind, Width, big, bytes.get() + i * Width, &atoms.get()[i]);
  setArrayResult(rv, atoms, n);
  return KERR_NONE;
}

// The count is the size of a field, not of the text: a count of 8 over "abc" and five zero bytes
// reads all 8 and gives "abc".
t_zel_err obfile_readstring(t_obfile *x, t_symbol *, long argc, t_atom *argv, t_atom *rv) {
  zel::sysmem::Block<unsigned char> bytes;
  t_ptr_size n = 0;
  if (!readValues(x, argc, argv, 1, bytes, &n)) return KERR_NONE;
  const char *text = reinterpret_cast<const char *>(bytes.get());
  // The block has no terminating zero of its own, so the search for one must stop at n.
  atom_setsym(rv, gensym(std::string(text, strnlen(text, (size_t)n)).c_str()));
  return KERR_NONE;
}

// Reads a block of up to the maximum size, looks for the first break in it, and moves the position
// back to just after that break. At the end of the file the result stays "nothing", while an empty
// line gives a symbol, so a script can tell them apart.
t_zel_err obfile_readline(t_obfile *x, t_symbol *, long argc, t_atom *argv, t_atom *rv) {
  rv->a_type = atomtype_nothing;
  rv->a_w.w_long = 0;
  if (!x->isopen) return KERR_NONE;
  // The default applies only when there is no argument; an explicit 0 or negative number reads
  // nothing.
  const t_atom_long max = argc > 0 && argv ? atom_getlong(argv) : kDefaultLine;
  if (max <= 0) return KERR_NONE;
  t_ptr_size start = 0;
  // Must be taken before readIn, which moves the position; the seek below counts from here.
  sysfile_getpos(x->file, &start);
  t_ptr_size n = 0;
  zel::sysmem::Block<unsigned char> bytes = readIn(x, max, &n);
  if (n == 0) return KERR_NONE;
  const char *text = reinterpret_cast<const char *>(bytes.get());
  t_ptr_size line = 0;
  while (line < n && text[line] != '\r' && text[line] != '\n') ++line;
  // Without a break the whole block is the result and the position stays behind it, so the next
  // call goes on with the rest of a long line.
  if (line < n) {
    // A CR directly followed by an LF is one break; the next read starts
    // right after it.
    const t_ptr_size brk = text[line] == '\r' && line + 1 < n && text[line + 1] == '\n' ? 2 : 1;
    // For "ab", CR, LF, "cd" read from position 0, line is 2 and brk is 2, so the next read starts
    // at 4, on the "c".
    sysfile_setpos(x->file, SYSFILE_FROMSTART, (t_ptr_int)(start + line + brk));
  }
  atom_setsym(rv, gensym(std::string(text, line).c_str()));
  return KERR_NONE;
}

t_zel_err obfile_readtext(t_obfile *x, t_symbol *, long argc, t_atom *argv, t_atom *rv) {
  // Unlike the other readers, this one reports an error when the file is closed.
  if (!x->isopen) return KERR_GENERIC;
  // A flags argument replaces the default, including its native line breaks; zero termination is
  // added in either case.
  const long flags = argc > 0 && argv ? (long)atom_getlong(argv) | TEXT_NULL_TERMINATE : kDefaultTextFlags;
  zel::sysmem::Handle text(sysmem_newhandle(0));
  bool read = text && sysfile_readtextfile(x->file, text.get(), 0, flags) == 0;
  std::string content;
  if (read && sysmem_handlesize(text.get()) > 0)
    content.assign(*text.get(), strnlen(*text.get(), (size_t)sysmem_handlesize(text.get())));
  // Also reached after a failed read, which then gives an empty string object.
  if (t_string *s = string_new_fromcstring(content.c_str(), 0)) atom_setobj(rv, s);
  return KERR_NONE;
}

// ---- Attributes

t_zel_err getLong(long *argc, t_atom **argv, t_atom_long value) {
  char allocated = 0;
  if (atom_alloc(argc, argv, &allocated) != KERR_NONE) return KERR_OUTOFMEM;
  atom_setlong(*argv, value);
  return KERR_NONE;
}

t_zel_err getSym(long *argc, t_atom **argv, t_symbol *value) {
  char allocated = 0;
  if (atom_alloc(argc, argv, &allocated) != KERR_NONE) return KERR_OUTOFMEM;
  atom_setsym(*argv, value);
  return KERR_NONE;
}

t_symbol *firstSym(long argc, const t_atom *argv) { return argc > 0 && argv ? atom_getsym(argv) : ps_; }

// Worked out from the stored path at each call, so it follows the last successful open. A path
// that cannot be turned into text gives an empty name.
t_zel_err foldername_get(t_obfile *x, t_object *, long *argc, t_atom **argv) {
  char text[MAX_PATH_CHARS];
  if (path_topotentialname(x->path, "", text, 0) != 0) text[0] = 0;
  return getSym(argc, argv, gensym(text));
}

t_zel_err position_get(t_obfile *x, t_object *, long *argc, t_atom **argv) {
  t_ptr_size pos = 0;
  if (!x->isopen || sysfile_getpos(x->file, &pos) != 0) pos = 0;
  return getLong(argc, argv, (t_atom_long)pos);
}

t_zel_err position_set(t_obfile *x, t_object *, long argc, t_atom *argv) {
  // Positions count from the start of the file; setting one on a closed file is ignored.
  if (x->isopen && argc > 0 && argv) sysfile_setpos(x->file, SYSFILE_FROMSTART, (t_ptr_int)atom_getlong(argv));
  return KERR_NONE;
}

t_zel_err eof_get(t_obfile *x, t_object *, long *argc, t_atom **argv) {
  t_ptr_size length = 0;
  if (!x->isopen || sysfile_geteof(x->file, &length) != 0) length = 0;
  return getLong(argc, argv, (t_atom_long)length);
}

t_zel_err eof_set(t_obfile *x, t_object *, long argc, t_atom *argv) {
  if (!x->isopen || argc <= 0 || !argv) return KERR_NONE;
  const t_atom_long length = atom_getlong(argv);
  // A negative length would turn into a huge one in the cast to unsigned, so it is ignored.
  if (length >= 0) sysfile_seteof(x->file, (t_ptr_size)length);
  return KERR_NONE;
}

t_zel_err isopen_get(t_obfile *x, t_object *, long *argc, t_atom **argv) { return getLong(argc, argv, x->isopen); }

// Anything but write or readwrite falls back to read. An open file keeps the permission it has;
// the new value counts at the next open.
t_zel_err access_set(t_obfile *x, t_object *, long argc, t_atom *argv) {
  t_symbol *s = firstSym(argc, argv);
  x->access = s == ps_write || s == ps_readwrite ? s : ps_read;
  return KERR_NONE;
}

// Looked up at each read or write, so a change applies at once, even in the middle of an open
// file.
t_zel_err byteorder_set(t_obfile *x, t_object *, long argc, t_atom *argv) {
  t_symbol *s = firstSym(argc, argv);
  x->byteorder = s == ps_big || s == ps_little ? s : ps_native;
  return KERR_NONE;
}

t_zel_err linebreak_set(t_obfile *x, t_object *, long argc, t_atom *argv) {
  t_symbol *s = firstSym(argc, argv);
  x->linebreak = s == ps_dos || s == ps_mac || s == ps_unix ? s : ps_native;
  return KERR_NONE;
}

t_zel_err typelist_get(t_obfile *x, t_object *, long *argc, t_atom **argv) {
  if (x->types.count == 0) {
    // With no entries, atoms the caller already supplied are left with the caller; otherwise the
    // pointer is set to null, so it never holds a stray value beside a count of 0.
    if (!(*argc && *argv)) *argv = nullptr;
    *argc = 0;
    return KERR_NONE;
  }
  char allocated = 0;
  if (atom_alloc_array((long)x->types.count, argc, argv, &allocated) != KERR_NONE) return KERR_OUTOFMEM;
  for (t_atom_long i = 0; i < x->types.count; ++i) atom_setsym(*argv + i, entrySymbol(x->types.entries[i]));
  *argc = (long)x->types.count;
  return KERR_NONE;
}

// The new list is first used by an open that has to search, that is, while path is still 0.
t_zel_err typelist_set(t_obfile *x, t_object *, long argc, t_atom *argv) {
  fillTypes(x, argc, argv);
  return KERR_NONE;
}

// ---- Life

long obfile_openmessage(t_obfile *x, t_symbol *, long, t_atom *) { return obfile_open(x); }

long obfile_close(t_obfile *x) {
  closeFile(x);
  return 0;
}

// Declared ahead because makeClass needs its address, while its body needs the finished class.
void *obfile_new(t_symbol *, long argc, t_atom *argv);

void obfile_free(t_obfile *x) { closeFile(x); }

t_class *makeClass() {
  t_class *c = class_new("obfile", zel::asMethod(obfile_new), zel::asMethod(obfile_free), sizeof(t_obfile),
                         nullptr, atomtype_gimme, 0);
  if (!c) return nullptr;
  class_obexoffset_set(c, offsetof(t_obfile, obex));
  t_symbol *sym = ps_symbol, *lng = ps_long;
  auto offset = [&](const char *name, t_symbol *type, long flags, method get, method set, long at) {
    class_addattr(c, attr_offset_new(name, type, flags, get, set, at));
  };
  using zel::asMethod;
  // Without accessors the value goes straight into the field: setting filename or filetype opens
  // nothing by itself and takes effect at the next open.
  offset("filename", sym, 0, nullptr, nullptr, offsetof(t_obfile, filename));
  // The attributes with offset 0 have no field of their own; their accessors work them out from
  // the object. Those flagged attrflag_set_closed cannot be set by a script.
  offset("foldername", sym, attrflag_set_closed, asMethod(foldername_get), nullptr, 0);
  offset("position", lng, 0, asMethod(position_get), asMethod(position_set), 0);
  offset("eof", lng, 0, asMethod(eof_get), asMethod(eof_set), 0);
  offset("isopen", lng, attrflag_set_closed, asMethod(isopen_get), nullptr, 0);
  offset("access", sym, 0, nullptr, asMethod(access_set), offsetof(t_obfile, access));
  offset("byteorder", sym, 0, nullptr, asMethod(byteorder_set), offsetof(t_obfile, byteorder));
  offset("linebreak", sym, 0, nullptr, asMethod(linebreak_set), offsetof(t_obfile, linebreak));
  offset("filetype", sym, 0, nullptr, nullptr, offsetof(t_obfile, filetype));
  offset("typelist", sym, 0, asMethod(typelist_get), asMethod(typelist_set), 0);
  class_attr_addattr_parse(c, "typelist", "forcearray", lng, 0, "1");
  class_addmethod(c, asMethod(obfile_openmessage), "open", atomtype_gimme, 0);
  class_addmethod(c, asMethod(obfile_close), "close", 0);
  const std::pair<const char *, method> valued[] = {
      {"writebytes", asMethod(obfile_writenumbers<1, false>)},   {"writechars", asMethod(obfile_writechars)},
      {"writestring", asMethod(obfile_writestring)}, {"writeint16", asMethod(obfile_writenumbers<2, false>)},
      {"writeint32", asMethod(obfile_writenumbers<4, false>)},   {"writefloat32", asMethod(obfile_writenumbers<4, true>)},
      {"writefloat64", asMethod(obfile_writenumbers<8, true>)}, {"writeline", asMethod(obfile_writeline)},
      {"readbytes", asMethod(obfile_readvalues<1, Value::byte>)},     {"readchars", asMethod(obfile_readvalues<1, Value::character>)},
      {"readstring", asMethod(obfile_readstring)},   {"readint16", asMethod(obfile_readvalues<2, Value::integer>)},
      {"readint32", asMethod(obfile_readvalues<4, Value::integer>)},     {"readfloat32", asMethod(obfile_readvalues<4, Value::real>)},
      {"readfloat64", asMethod(obfile_readvalues<8, Value::real>)}, {"readline", asMethod(obfile_readline)},
      {"readtext", asMethod(obfile_readtext)},
  };
  // These methods share one signature, with the result atom as the last parameter, which is why
  // they are registered with atomtype_gimmeback.
  for (const auto &[name, m] : valued) class_addmethod(c, m, name, atomtype_gimmeback, 0);
  class_register(ps_nobox, c);
  return c;
}

t_class *obfileClass() {
  static t_class *const c = makeClass();
  return c;
}

// Arguments are the file name, the access and then any number of types. Each field gets its
// default before the arguments are applied, since obfile_open reads all of them and closes
// whatever handle it finds.
void *obfile_new(t_symbol *, long argc, t_atom *argv) {
  auto *x = static_cast<t_obfile *>(object_alloc(obfileClass()));
  if (!x) return nullptr;
  x->filename = ps_;
  x->path = 0;
  x->types.count = 0;
  x->filetype = ps_;
  x->byteorder = ps_native;
  x->linebreak = ps_native;
  x->access = ps_read;
  x->isopen = 0;
  x->file = nullptr;
  if (argc > 0 && argv) x->filename = atom_getsym(&argv[0]);
  // The access argument is taken as it is; only the attribute checks it.
  if (argc > 1 && argv) x->access = atom_getsym(&argv[1]);
  if (argc > 2 && argv) fillTypes(x, argc - 2, argv + 2);
  // The first type listed becomes the wanted type, and so the type of a file this open creates.
  if (x->types.count > 0) x->filetype = entrySymbol(x->types.entries[0]);
  // The result is not passed on: the object is returned even when the file could not be opened,
  // and the isopen attribute tells which it was.
  obfile_open(x);
  return x;
}

}  // namespace

void obfile_init() {
  // Both calls keep their result in a local static, so repeating them builds nothing new.
  charSymbols();
  obfileClass();
}
