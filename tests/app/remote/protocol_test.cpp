// The wire format: exact bytes written, what header lines read as, the
// bounds on what a peer announces, and the blob forms the payload carries.
#include <string>
#include <vector>

#include "tests/app/remote/memory_connection_testing.h"
#include "tests/app/remote/remote_testing.h"

namespace zel::test {
namespace {

class Protocol : public RemoteTest {};

std::string wrote(t_symbol *selector, std::vector<t_atom> args, t_atom_long flags, const std::string &payload) {
  std::string in, out;
  t_object *c = newMemoryConnection(&in, &out);
  EXPECT_EQ(zelremote_sendmessage(c, selector, (long)args.size(), args.data(), flags, (t_atom_long)payload.size(),
                                  payload.empty() ? nullptr : payload.data()),
            0);
  object_free(c);
  return out;
}

TEST_F(Protocol, MessagesAreWrittenAsTheseExactBytes) {
  const struct {
    const char *name;
    std::vector<t_atom> args;
    t_atom_long flags;
    std::string payload;
    std::string bytes;
  } rows[] = {
      {"flags, payload and arguments",
       {symAtom("a b"), longAtom(3)},
       1,
       "0123456789ab",
       std::string("remote flags 1 content-length 12 message sel \"a b\" 3") + '\0' + "\r\n0123456789ab\r\n"},
      {"no flags, no payload", {longAtom(5)}, 0, "", std::string("remote message sel 5") + '\0' + "\r\n"},
      {"no arguments", {}, 0, "", "remote message sel\r\n"},
      {"flags other than 1 travel as they are", {}, 6, "", "remote flags 6 message sel\r\n"},
  };
  for (const auto &row : rows) {
    SCOPED_TRACE(row.name);
    EXPECT_EQ(wrote(gensym("sel"), row.args, row.flags, row.payload), row.bytes);
  }
}

TEST_F(Protocol, AWrittenMessageReadsBackAndTheNextOneAfterItsPayloadToo) {
  std::string bytes = wrote(gensym("first"), {symAtom("a b"), longAtom(3)}, 1, "0123456789ab") +
                      wrote(gensym("second"), {}, 0, "");
  std::string out;
  t_object *c = newMemoryConnection(&bytes, &out);
  t_symbol *s = nullptr;
  long argc = 0;
  t_atom *argv = nullptr;
  t_atom_long flags = 0, length = 0;
  char *payload = nullptr;
  ASSERT_EQ(zelremote_doreadmessage(c, &s, &argc, &argv, &flags, &length, &payload), 0);
  EXPECT_EQ(s, gensym("first"));
  EXPECT_EQ(flags, 1);
  ASSERT_EQ(argc, 2);
  EXPECT_EQ(atom_getsym(argv), gensym("a b"));
  EXPECT_EQ(atom_getlong(argv + 1), 3);
  EXPECT_EQ(std::string(payload, (size_t)length), "0123456789ab");
  sysmem_freeptr(argv);
  sysmem_freeptr(payload);
  ASSERT_EQ(zelremote_doreadmessage(c, &s, &argc, &argv, &flags, &length, &payload), 0);
  EXPECT_EQ(s, gensym("second"));
  EXPECT_EQ(argc, 0);
  EXPECT_EQ(argv, nullptr);
  EXPECT_EQ(flags, 0);
  EXPECT_EQ(length, 0);
  object_free(c);
}

TEST_F(Protocol, SymbolsWithBlanksQuotesAndBackslashesArriveUnchanged) {
  std::vector<t_atom> args = {symAtom("two words"), symAtom("say \"hi\""), symAtom("back\\slash"), symAtom(";"),
                              symAtom("$1")};
  std::string bytes = wrote(gensym("sel"), args, 0, "");
  std::string out;
  t_object *c = newMemoryConnection(&bytes, &out);
  t_symbol *s = nullptr;
  long argc = 0;
  t_atom *argv = nullptr;
  ASSERT_EQ(zelremote_doreadmessage(c, &s, &argc, &argv, nullptr, nullptr, nullptr), 0);
  ASSERT_EQ(argc, (long)args.size());
  for (long i = 0; i < argc; ++i) {
    SCOPED_TRACE(atom_getsym(args.data() + i)->s_name);
    ASSERT_EQ(atom_gettype(argv + i), atomtype_sym);
    EXPECT_EQ(atom_getsym(argv + i), atom_getsym(args.data() + i));
  }
  sysmem_freeptr(argv);
  object_free(c);
}

struct ReadRow {
  const char *name;
  std::string bytes;
  long err;
  std::string selector;  // of the first message
  long argc;
  std::string next;  // selector of a second message read after it ("" for none)
};

TEST_F(Protocol, HeaderLinesReadAsThis) {
  const std::string longSelector(3000, 'x');
  const ReadRow rows[] = {
      {"text before remote", "junk remote message hello 1 2\r\n", 0, "hello", 2, ""},
      {"empty lines before", "\r\n\r\nremote message hello\r\n", 0, "hello", 0, ""},
      {"flags number ends the line", "remote flags 1\r\n", -1, "", 0, ""},
      {"flags without a number", "remote flags x message a\r\n", -1, "", 0, ""},
      {"no remote", "message hello\r\n", -1, "", 0, ""},
      {"long selector", "remote message " + longSelector + "\r\n", 0, std::string(2047, 'x'), 0, ""},
      {"payload without message", "remote content-length 5 xyz\r\nabcde\r\nremote message next\r\n", -1, "", 0,
       "next"},
      {"negative length", "remote content-length -1 message a\r\n", -1, "", 0, ""},
      {"length not a number", "remote content-length abc message a\r\n", -1, "", 0, ""},
      {"length above 64 MiB", "remote content-length 67108865 message a\r\n", -1, "", 0, ""},
      {"text stops at the zero byte", std::string("remote message a 1 2") + '\0' + " 3\r\n", 0, "a", 2, ""},
      {"semicolons and dollars stay atoms", "remote message a ;zel quit $1\r\n", 0, "a", 4, ""},
      {"a peer that closes mid-line", "remote message a", -1, "", 0, ""},
  };
  for (const auto &row : rows) {
    SCOPED_TRACE(row.name);
    std::string in = row.bytes, out;
    t_object *c = newMemoryConnection(&in, &out);
    t_symbol *s = nullptr;
    long argc = 0;
    t_atom *argv = nullptr;
    t_atom_long length = 0;
    char *payload = nullptr;
    EXPECT_EQ(zelremote_doreadmessage(c, &s, &argc, &argv, nullptr, &length, &payload), row.err);
    EXPECT_EQ(s ? std::string(s->s_name) : std::string(), row.selector);
    EXPECT_EQ(argc, row.argc);
    EXPECT_EQ(payload, nullptr);
    sysmem_freeptr(argv);
    if (!row.next.empty()) {
      ASSERT_EQ(zelremote_doreadmessage(c, &s, &argc, &argv, nullptr, nullptr, nullptr), 0);
      EXPECT_EQ(s, gensym(row.next.c_str()));
    }
    object_free(c);
  }
}

TEST_F(Protocol, AHeaderThatWouldNotFitItsBufferIsNotSent) {
  std::string in, out;
  t_object *c = newMemoryConnection(&in, &out);
  const std::string selector(2100, 's');
  EXPECT_EQ(zelremote_sendmessage(c, gensym(selector.c_str()), 0, nullptr, 0, 0, nullptr), -1);
  EXPECT_EQ(out, "");
  object_free(c);
}

// Each blob class once: serialise, deserialise into a fresh object, compare.
TEST_F(Protocol, TheBlobClassesRoundTrip) {
  t_dictionary *d = dictionary_new();
  dictionary_appendlong(d, gensym("k"), 42);
  t_atom three[3] = {longAtom(1), symAtom("two"), longAtom(3)};
  t_atomarray *aa = atomarray_new(3, three);
  t_string *str = string_new("some text");
  for (t_object *o : {reinterpret_cast<t_object *>(d), reinterpret_cast<t_object *>(aa),
                      reinterpret_cast<t_object *>(str)}) {
    t_symbol *cls = object_classname(o);
    SCOPED_TRACE(cls->s_name);
    // The method answers a new handle of its own.
    t_handle blob = nullptr;
    ASSERT_EQ(zel::invoke<t_zel_err>(object_getmethod(o, gensym("serializeblob")), o, &blob), 0);
    const long size = (long)sysmem_handlesize(blob);
    std::string bytes(*blob, (size_t)size);
    bytes.push_back(0);
    t_object *copy = cls == gensym("dictionary") ? reinterpret_cast<t_object *>(dictionary_new())
                     : cls == gensym("atomarray") ? reinterpret_cast<t_object *>(atomarray_new(0, nullptr))
                                                  : reinterpret_cast<t_object *>(string_new(""));
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(zel::invoke<t_zel_err>(object_getmethod(copy, gensym("deserializeblob")), copy, size, bytes.data()), 0);
    t_handle again = nullptr;
    zel::invoke<t_zel_err>(object_getmethod(copy, gensym("serializeblob")), copy, &again);
    EXPECT_EQ(std::string(*again, sysmem_handlesize(again)), std::string(*blob, (size_t)size));
    sysmem_freehandle(blob);
    sysmem_freehandle(again);
    object_free(copy);
    object_free(o);
  }
}

TEST_F(Protocol, TheDiagnosticLinesCarryTheRolesLabelOnlyWhenSwitchedOn) {
  const struct {
    long role;
    bool on;
    const char *prefix;
  } rows[] = {{2, true, "ZEL ("}, {1, true, "DLL ("}, {2, false, nullptr}};
  for (const auto &row : rows) {
    SCOPED_TRACE(row.role);
    zelremote_prepare(nullptr, row.role);
    zel::app::remote::setDiagnostics(row.on);
    std::string logged = logDuring([] { wrote(gensym("sel"), {}, 0, ""); });
    zel::app::remote::setDiagnostics(false);
    if (!row.prefix) {
      EXPECT_EQ(logged, "");
      continue;
    }
    EXPECT_EQ(logged.rfind(row.prefix, 0), 0u) << logged;
    EXPECT_NE(logged.find("): zelremote_sendmessage: (main thread) [remote message sel]"), std::string::npos) << logged;
    EXPECT_NE(logged.find("zelremote_sendmessage: out err=0"), std::string::npos) << logged;
  }
}

}  // namespace
}  // namespace zel::test
