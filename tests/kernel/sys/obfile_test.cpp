/*
 * Drives an obfile object through its messages and attributes and compares the results with real
 * files on disk. The fixture makes the folder "work" the default path, so a bare name given to an
 * object and a name under "work/" given to the file helpers mean the same file. Tests create
 * objects with make, send messages with call, which turns the result into text, and look at the
 * bytes with contents. An object stays open between messages and keeps one position for reading
 * and writing, so the order of calls matters and tests rewind through the position attribute.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "kernel/core/obex_internal.h"
#include "tests/kernel/core/atom_testing.h"
#include "tests/kernel/files/path_testing.h"
#include "tests/support/test_console.h"
#include "zel/atom.h"
#include "zel/atomarray.h"
#include "zel/object.h"
#include "zel/object_attr.h"
#include "zel/object_method.h"
#include "zel/symbol.h"
#include "zel/sysmem.h"
#include "zel/zelstring.h"

namespace {

using zel::test::F;
using zel::test::L;
using zel::test::S;

// Appends char by char, so zero bytes count: bytes({0x00, 0x01}) has length 2, where a string
// literal would end at the first zero.
std::string bytes(std::initializer_list<int> values) {
  std::string out;
  for (int v : values) out += (char)(unsigned char)v;
  return out;
}

// Atoms of a result as text: integers, floats ("%g"), 'symbols.
std::string shown(const t_atom &rv) {
  if (rv.a_type == atomtype_nothing) return "nothing";
  if (rv.a_type == atomtype_sym) return std::string("'") + rv.a_w.w_sym->s_name;
  if (rv.a_type == atomtype_long) return std::to_string(rv.a_w.w_long);
  // A single float also ends here and shows as "?"; floats are formatted only inside an array.
  if (rv.a_type != atomtype_obj) return "?";
  // An object result is taken for an atomarray without a check. A message that returns another
  // kind of object, such as readtext, must be sent with object_method_typed instead of call.
  auto *array = reinterpret_cast<t_atomarray *>(rv.a_w.w_obj);
  long count = 0;
  t_atom *atoms = nullptr;
  atomarray_getatoms(array, &count, &atoms);
  std::string out = "[";
  for (long i = 0; i < count; ++i) {
    // A symbol longer than 62 characters is cut here, because the quote and the closing zero need
    // room too.
    char text[64];
    if (atoms[i].a_type == atomtype_long)
      std::snprintf(text, sizeof text, "%lld", (long long)atoms[i].a_w.w_long);
    else if (atoms[i].a_type == atomtype_float)
      std::snprintf(text, sizeof text, "%g", atoms[i].a_w.w_float);
    else
      std::snprintf(text, sizeof text, "'%s", atoms[i].a_w.w_sym->s_name);
    out += (i ? " " : "") + std::string(text);
  }
  return out + "]";
}

class Obfile : public zel::test::PathWorld {
 protected:
  void SetUp() override {
    // The class must be registered before any test creates an object. A failed ASSERT in SetUp
    // also keeps the test body from running.
    ASSERT_EQ(obex_init(), KERR_NONE);
    PathWorld::SetUp();
    mkdirs("work");
    folder_ = id("work");
    ASSERT_NE(folder_, 0);
    path_setdefault(folder_, 0);
    ASSERT_EQ(path_getdefault(), folder_);
  }
  void TearDown() override {
    // Objects go first, while the path world they were made in still stands. A test must not free
    // an object it got from make, or it would be freed twice here.
    for (t_object *x : made_) object_free(x);
    PathWorld::TearDown();
  }

  // The arguments are those of the constructor in order: file name, access, then file types. A
  // null result is returned but not recorded, so the test can assert on it.
  t_object *make(std::vector<t_atom> args) {
    auto *x = static_cast<t_object *>(object_new_typed(gensym("nobox"), gensym("obfile"), (long)args.size(), args.data()));
    if (x) made_.push_back(x);
    return x;
  }

  // The result of a message, as shown(); an object result is freed.
  std::string call(t_object *x, const char *message, std::vector<t_atom> args = {}) {
    // Preset to nothing, so a method that leaves its result alone shows as "nothing" rather than
    // as stray memory.
    t_atom rv;
    rv.a_type = atomtype_nothing;
    rv.a_w.w_long = 0;
    // Each message sent this way has to succeed. A message expected to fail needs its own
    // object_method_typed call.
    EXPECT_EQ(object_method_typed(x, gensym(message), (long)args.size(), args.data(), &rv), KERR_NONE);
    std::string out = shown(rv);
    // Freed only after shown has copied the atoms into text, since they belong to the array.
    if (rv.a_type == atomtype_obj) object_free(rv.a_w.w_obj);
    return out;
  }

  // The untyped call returns a pointer-sized value; going through t_ptr_int keeps a negative
  // result such as -1 intact.
  long open(t_object *x) { return (long)(t_ptr_int)object_method(x, gensym("open")); }

  std::string contents(const std::string &rel) const {
    // Binary mode keeps \r\n as two bytes. A missing file reads as an empty string, so use exists
    // to tell the two apart.
    std::ifstream in(real(rel), std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
  void put(const std::string &name, const std::string &data) const {
    // The temporary stream closes at the end of this statement, so the data is in the file before
    // an object opens it.
    std::ofstream(real("work/" + name), std::ios::binary) << data;
  }
  // A file of the folder opened for reading, at its start.
  t_object *reader(const std::string &name, const std::string &data) {
    // The file has to be there first, because the constructor opens it. No access is passed, so
    // this also relies on the default one being able to read.
    put(name, data);
    t_object *x = make({S(name.c_str())});
    EXPECT_EQ(object_attr_getlong(x, gensym("isopen")), 1);
    return x;
  }

  short folder_ = 0;
  // Objects created by make, owned by the fixture until TearDown.
  std::vector<t_object *> made_;
  zel::test::TestConsole console_;
};

TEST_F(Obfile, WriteAccessCreatesAMissingFileInTheDefaultPath) {
  t_object *x = make({S("test.txt"), S("write")});
  ASSERT_NE(x, nullptr);
  EXPECT_EQ(object_attr_getlong(x, gensym("isopen")), 1);
  EXPECT_TRUE(exists("work/test.txt"));
  EXPECT_EQ(call(x, "writestring", {S("hello")}), "5");
  object_method(x, gensym("close"));
  EXPECT_EQ(object_attr_getlong(x, gensym("isopen")), 0);
  EXPECT_EQ(contents("work/test.txt"), "hello");
  EXPECT_EQ(object_attr_getsym(x, gensym("filename")), gensym("test.txt"));
}

TEST_F(Obfile, ReadAccessLeavesTheObjectClosedWhenNothingIsFound) {
  t_object *x = make({S("absent.txt"), S("read")});
  ASSERT_NE(x, nullptr);
  EXPECT_EQ(object_attr_getlong(x, gensym("isopen")), 0);
  // Opening again by message reports the failure as -1, and read access still creates no file.
  EXPECT_EQ(open(x), -1);
  EXPECT_FALSE(exists("work/absent.txt"));
  // Closed: writers write nothing, readers leave the result alone.
  EXPECT_EQ(call(x, "writebytes", {L(1)}), "0");
  EXPECT_EQ(call(x, "readbytes", {L(4)}), "nothing");
  EXPECT_EQ(object_attr_getlong(x, gensym("position")), 0);
}

// An unknown value falls back to a fixed default, not to the previous value. All rows use one
// object: access is "readwrite" when "append" arrives, yet "read" is what remains.
TEST_F(Obfile, SettersKeepOnlyTheValuesTheyKnow) {
  t_object *x = make({});
  struct Row {
    const char *attr, *given, *kept;
  };
  for (const Row &row : {Row{"access", "write", "write"}, Row{"access", "readwrite", "readwrite"},
                         Row{"access", "append", "read"}, Row{"byteorder", "big", "big"},
                         Row{"byteorder", "middle", "native"}, Row{"linebreak", "dos", "dos"},
                         Row{"linebreak", "crlf", "native"}}) {
    SCOPED_TRACE(std::string(row.attr) + " " + row.given);
    object_attr_setsym(x, gensym(row.attr), gensym(row.given));
    EXPECT_EQ(object_attr_getsym(x, gensym(row.attr)), gensym(row.kept));
  }
  // Only the attribute checks the access: the constructor takes it as it is.
  t_object *y = make({S("a"), S("append")});
  EXPECT_EQ(object_attr_getsym(y, gensym("access")), gensym("append"));
}

TEST_F(Obfile, BigEndianIntegersWriteMostSignificantByteFirst) {
  t_object *x = make({S("ints"), S("readwrite")});
  object_attr_setsym(x, gensym("byteorder"), gensym("big"));
  // The result counts values, not bytes: two integers make 2, although four bytes are written.
  EXPECT_EQ(call(x, "writeint16", {L(1), L(-2)}), "2");
  // The object is still open, so written bytes must be visible to another stream without a close.
  EXPECT_EQ(contents("work/ints"), bytes({0x00, 0x01, 0xFF, 0xFE}));
  object_attr_setlong(x, gensym("position"), 0);
  EXPECT_EQ(call(x, "readint16", {L(2)}), "[1 -2]");
  object_attr_setsym(x, gensym("byteorder"), gensym("little"));
  object_attr_setlong(x, gensym("position"), 0);
  // The same four bytes in the other order: 00 01 is 0x0100 = 256, and FF FE is 0xFEFF, which is
  // -257 as a signed 16-bit value.
  EXPECT_EQ(call(x, "readint16", {L(2)}), "[256 -257]");
  // Emptying the file must also bring the position back from 4 to 0, or the next eight bytes would
  // not be the whole contents.
  object_attr_setlong(x, gensym("eof"), 0);
  EXPECT_EQ(call(x, "writeint32", {L(0x01020304), L(-1)}), "2");
  EXPECT_EQ(contents("work/ints"), bytes({4, 3, 2, 1, 0xFF, 0xFF, 0xFF, 0xFF}));
  EXPECT_EQ(object_attr_getlong(x, gensym("eof")), 8);
}

TEST_F(Obfile, ReadersReturnOnlyWholeValues) {
  t_object *x = reader("ten", std::string(10, '\x01'));
  // Ten bytes hold two 32-bit values and two spare bytes, so the third is left out. Each value is
  // 0x01010101 = 16843009 in either byte order.
  EXPECT_EQ(call(x, "readint32", {L(3)}), "[16843009 16843009]");
  object_attr_setlong(x, gensym("position"), 7);
  // From position 7 three bytes remain, less than one value, so there is no array at all rather
  // than an empty one.
  EXPECT_EQ(call(x, "readint32", {L(1)}), "nothing");
  object_attr_setlong(x, gensym("position"), 0);
  EXPECT_EQ(call(x, "readbytes", {L(0)}), "nothing");
  EXPECT_EQ(call(x, "readbytes", {}), "nothing");
  // A count far beyond the file reads what there is.
  EXPECT_EQ(call(x, "readbytes", {L(1LL << 60)}), "[1 1 1 1 1 1 1 1 1 1]");
}

TEST_F(Obfile, CharactersStringsAndFloats) {
  t_object *x = make({S("mixed"), S("readwrite")});
  // One character is taken from each atom, so "abc" adds only its a and three atoms give 3.
  EXPECT_EQ(call(x, "writechars", {S("abc"), S(""), L(5)}), "3");
  // Only the low byte of an integer is kept: 0x141 becomes 0x41 = 65. Text that holds a number is
  // converted.
  EXPECT_EQ(call(x, "writebytes", {L(0x141), S("66")}), "2");
  // The integer and the numeric text are stored as floats. The values chosen are exact in binary,
  // so they read back unchanged.
  EXPECT_EQ(call(x, "writefloat32", {F(0.5), L(2), S("1.5")}), "3");
  EXPECT_EQ(call(x, "writefloat64", {F(-0.25)}), "1");
  object_attr_setlong(x, gensym("position"), 0);
  EXPECT_EQ(call(x, "readchars", {L(3)}), "['a ' ']");
  EXPECT_EQ(call(x, "readbytes", {L(2)}), "[65 66]");
  EXPECT_EQ(call(x, "readfloat32", {L(3)}), "[0.5 2 1.5]");
  EXPECT_EQ(call(x, "readfloat64", {L(1)}), "[-0.25]");
  object_attr_setlong(x, gensym("position"), 1);
  EXPECT_EQ(call(x, "readstring", {L(3)}), "'");
  // Nothing was reported up to here, so the single line found below must come from "many".
  EXPECT_TRUE(console_.lines().empty());
  object_attr_setlong(x, gensym("position"), 0);
  EXPECT_EQ(call(x, "readstring", {L(8)}), "'a");
  // Text that is no number is reported on the console, yet a byte is still written and counted.
  EXPECT_EQ(call(x, "writebytes", {S("many")}), "1");
  EXPECT_EQ(console_.lines().size(), 1u);
  EXPECT_EQ(console_.lines()[0].text, "many: bad number");
}

TEST_F(Obfile, ReadlineEndsAtEitherBreakAndTakesCrLfAsOne) {
  t_object *x = reader("lines", "a\r\nb");
  EXPECT_EQ(call(x, "readline"), "'a");
  EXPECT_EQ(call(x, "readline"), "'b");
  EXPECT_EQ(call(x, "readline"), "nothing");
  t_object *y = reader("long", std::string(600, 'z'));
  // Without a count a line ends after 512 characters. The position stops there too, so the other
  // 88 are left for the next call.
  EXPECT_EQ(call(y, "readline"), "'" + std::string(512, 'z'));
  EXPECT_EQ(object_attr_getlong(y, gensym("position")), 512);
  t_object *z = reader("split", "ab\r\ncd\nef");
  // The count covers the break as well: three characters are "ab" and \r. The \n stays behind and
  // the next call reads it as an empty line.
  EXPECT_EQ(call(z, "readline", {L(3)}), "'ab");
  EXPECT_EQ(call(z, "readline"), "'");
  EXPECT_EQ(call(z, "readline"), "'cd");
  EXPECT_EQ(call(z, "readline"), "'ef");
  EXPECT_EQ(call(z, "readline", {L(0)}), "nothing");
}

TEST_F(Obfile, WritelineAddsTheChosenBreakAndCountsOnlyTheText) {
  t_object *x = make({S("out.txt"), S("write")});
  EXPECT_EQ(call(x, "writeline", {S("")}), "0");
  object_attr_setsym(x, gensym("linebreak"), gensym("dos"));
  EXPECT_EQ(call(x, "writeline", {S("one")}), "3");
  object_attr_setsym(x, gensym("linebreak"), gensym("mac"));
  EXPECT_EQ(call(x, "writeline", {S("two")}), "3");
  object_method(x, gensym("close"));
  // The first \n comes from the empty line written with the default break. Changing linebreak
  // affects later lines only.
  EXPECT_EQ(contents("work/out.txt"), "\none\r\ntwo\r");
}

TEST_F(Obfile, ReadtextGivesTheRestAsAStringObject) {
  t_object *x = reader("text", "first\r\nsecond");
  call(x, "readline");
  t_atom rv;
  rv.a_type = atomtype_nothing;
  ASSERT_EQ(object_method_typed(x, gensym("readtext"), 0, nullptr, &rv), KERR_NONE);
  ASSERT_EQ(rv.a_type, atomtype_obj);
  EXPECT_STREQ(string_getptr(reinterpret_cast<t_string *>(rv.a_w.w_obj)), "second");
  object_free(rv.a_w.w_obj);
  object_method(x, gensym("close"));
  // Reset because rv still holds the freed string. The failing call on a closed object must leave
  // it untouched.
  rv.a_type = atomtype_nothing;
  EXPECT_EQ(object_method_typed(x, gensym("readtext"), 0, nullptr, &rv), KERR_GENERIC);
  EXPECT_EQ(rv.a_type, atomtype_nothing);
}

// Arguments after the access form the type list, and the 3 is dropped because it is no symbol. The
// list lets "notes" find "notes.txt", whose full name then becomes the filename.
TEST_F(Obfile, TypeListsFindFilesAndReadBackAsSymbols) {
  put("notes.txt", "n");
  t_object *x = make({S("notes"), S("read"), S(".txt"), S("TEXT"), L(3)});
  EXPECT_EQ(object_attr_getlong(x, gensym("isopen")), 1);
  EXPECT_EQ(object_attr_getsym(x, gensym("filename")), gensym("notes.txt"));
  EXPECT_EQ(object_attr_getsym(x, gensym("filetype")), gensym(".txt"));
  long count = 0;
  t_atom *atoms = nullptr;
  ASSERT_EQ(object_attr_getvalueof(x, gensym("typelist"), &count, &atoms), KERR_NONE);
  ASSERT_EQ(count, 2);
  EXPECT_EQ(atom_getsym(&atoms[0]), gensym(".txt"));
  EXPECT_EQ(atom_getsym(&atoms[1]), gensym("TEXT"));
  // With a null pointer passed in, the getter allocates the atoms and the caller frees them.
  sysmem_freeptr(atoms);
  t_atom types[] = {S(".mid"), S("Mi")};
  object_attr_setvalueof(x, gensym("typelist"), 2, types);
  // Both are cleared again so that the getter allocates anew instead of writing into the freed
  // atoms.
  count = 0;
  atoms = nullptr;
  object_attr_getvalueof(x, gensym("typelist"), &count, &atoms);
  ASSERT_EQ(count, 2);
  EXPECT_EQ(atom_getsym(&atoms[1]), gensym("Mi"));
  sysmem_freeptr(atoms);
}

TEST_F(Obfile, FolderNameIsTheOpenFilesFolder) {
  t_object *x = reader("f", "x");
  const std::string folder = object_attr_getsym(x, gensym("foldername"))->s_name;
  // rfind from position 0 is a test for a prefix: the folder name may go on after this path.
  EXPECT_EQ(folder.rfind(text("work"), 0), 0u) << folder;
}

TEST_F(Obfile, RelativeNamesStayInsideTheDefaultPath) {
  mkdirs("work/sub");
  put("sub/inner", "in");
  touch("secret", "outside the folder");
  t_object *inner = make({S("sub/inner")});
  EXPECT_EQ(object_attr_getlong(inner, gensym("isopen")), 1);
  EXPECT_EQ(call(inner, "readstring", {L(10)}), "'in");
  t_object *secret = make({S("../secret")});
  EXPECT_EQ(object_attr_getlong(secret, gensym("isopen")), 0);
  // The process id keeps runs at the same time apart, so a file left by another run cannot make
  // the checks below fail.
  const std::string escape = "../zel-obfile-escape-" + std::to_string(getpid());
  t_object *x = make({S(escape.c_str()), S("write")});
  EXPECT_EQ(object_attr_getlong(x, gensym("isopen")), 0);
  // Without its "../" the name is looked for in the path world, then in the root of the file
  // system, and last relative to the working directory, the places where an escaping name could
  // have ended up.
  EXPECT_FALSE(exists(escape.substr(3)));
  EXPECT_FALSE(std::filesystem::exists("/" + escape.substr(3)));
  EXPECT_FALSE(std::filesystem::exists(escape));
}

}  // namespace
