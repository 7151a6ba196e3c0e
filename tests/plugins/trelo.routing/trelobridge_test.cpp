// The bridge text functions, compiled into this program as each bridge
// plug-in compiles them.

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "tests/support/scratch_kernel.h"
#include "trelobridge.h"
#include "zel/zel.h"

namespace {

// Returns a kernel memory block with room for the terminator. It has to be released with
// sysmem_freeptr, not free or delete.
char *block(const char *text) {
  auto *b = static_cast<char *>(sysmem_newptr((t_ptr_size)std::strlen(text) + 1));
  std::strcpy(b, text);
  return b;
}

// Copies the text and then frees it, so a result can be compared in one expression without
// leaking. A null result shows up as "<null>" and does not crash the string constructor.
std::string take(char *text) {
  std::string s = text ? text : "<null>";
  sysmem_freeptr(text);
  return s;
}

// A plain object with the attribute the availability check disables.
struct Plain {
  t_object ob;
  // Exposed as the attribute "_persistence" through its offset, so its disabled flag can be read
  // back by name.
  t_atom_long persistence;
};
t_class *g_plain = nullptr;

t_object *plain() { return static_cast<t_object *>(object_alloc(g_plain)); }

class TreloBridge : public testing::Test {
 protected:
  static void SetUpTestSuite() {
    zel::test::startKernelInScratchHome(0x21);
    // The class pointer outlives the suite, so a repeated run does not register the class again.
    if (g_plain) return;
    g_plain = class_new("trelobridge_plain", nullptr, nullptr, sizeof(Plain), nullptr, 0);
    class_addattr(g_plain, attr_offset_new("_persistence", gensym("long"), 0, nullptr, nullptr,
                                           offsetof(Plain, persistence)));
    class_register(gensym("nobox"), g_plain);
  }
};

TEST_F(TreloBridge, TextsConvertBetweenTheTwoForms) {
  struct Case {
    const char *host, *system;
  };
  // Commas and semicolons gain a backslash on the way in, and each &quot; turns into a backslash
  // and a quote.
  const Case cases[] = {
      {",", "\\,"},
      {"a;b,c", "a\\;b\\,c"},
      {"plain text", "plain text"},
      {"", ""},
      {"{&quot;k&quot;: 1}", "{\\\"k\\\": 1}"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.host);
    EXPECT_EQ(take(trelo_api_restring_fromtrelo(c.host)), c.system);
  }
  // Inverse on texts with neither "&quot;" nor backslashes of their own.
  for (const char *t : {",", "a;b,c", "x, y; z", "", ";;,,"}) {
    SCOPED_TRACE(t);
    // The inner result is handed straight on and not freed here. Only the final text goes through
    // take().
    EXPECT_EQ(take(trelo_api_restring_totrelo(trelo_api_restring_fromtrelo(t))), t);
  }
  EXPECT_EQ(trelo_api_restring_fromtrelo(nullptr), nullptr);
  EXPECT_EQ(trelo_api_restring_totrelo(nullptr), nullptr);
  // A backslash before anything else stays.
  EXPECT_EQ(take(trelo_api_restring_totrelo(block("a\\b\\,"))), "a\\b,");
}

TEST_F(TreloBridge, EnquotingWritesQuotesAsEntities) {
  char *out = block("x");
  // Leaves out holding a stale but non-null address, so the null check below proves that the
  // function itself clears it when there is nothing to quote.
  sysmem_freeptr(out);
  EXPECT_EQ(trelo_api_enquote_string("no quotes", &out), -1);
  EXPECT_EQ(out, nullptr);
  ASSERT_EQ(trelo_api_enquote_string("say \"hi\"", &out), 0);
  EXPECT_EQ(take(out), "say &quot;hi&quot;");

  t_atom in[3];
  atom_setsym(in, gensym("plain"));
  atom_setsym(in + 1, gensym("a\"b"));
  atom_setlong(in + 2, 5);
  long n = 0;
  t_atom *copy = nullptr;
  // The atoms are copied into a new block that the caller frees. Only symbols containing a quote
  // change, and the integer passes through.
  trelo_api_enquote_atoms(3, in, &n, &copy);
  ASSERT_EQ(n, 3);
  ASSERT_NE(copy, nullptr);
  EXPECT_EQ(atom_getsym(copy), gensym("plain"));
  EXPECT_EQ(atom_getsym(copy + 1), gensym("a&quot;b"));
  EXPECT_EQ(atom_getlong(copy + 2), 5);
  sysmem_freeptr(copy);
  // With no atoms both outputs have to stay untouched, and the 7 makes a write visible.
  n = 7;
  copy = nullptr;
  trelo_api_enquote_atoms(0, in, &n, &copy);
  EXPECT_EQ(n, 7);
  EXPECT_EQ(copy, nullptr);
}

TEST_F(TreloBridge, UnquotingTakesEscapesLiterally) {
  struct Case {
    const char *in, *out;
  };
  // A lone quote gives an empty text, a backslash at the very end is dropped, and elsewhere the
  // character after a backslash is kept as it stands.
  const Case cases[] = {
      {"\"", ""}, {"\"abc\"", "abc"}, {"abc", "abc"}, {"a\\\"b", "a\"b"}, {"ab\\", "ab"}, {"\"a\\,b\"", "a,b"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.in);
    EXPECT_EQ(take(trelo_api_unquote(c.in)), c.out);
  }
}

TEST_F(TreloBridge, QuotedJsonBecomesARegisteredDictionary) {
  t_dictionary *d = nullptr;
  t_symbol *name = nullptr;
  EXPECT_EQ(trelo_api_dictionary_fromstring("{\"a\": 1}", &d, &name), -1) << "not in quotes";
  EXPECT_EQ(d, nullptr);
  EXPECT_EQ(trelo_api_dictionary_fromstring("\"[1, 2]\"", &d, &name), -1) << "not an object";
  EXPECT_EQ(trelo_api_dictionary_fromstring("\"{broken\"", &d, &name), -1);

  // After C unescaping, the text is a quoted object whose inner quotes still carry backslashes.
  // The name goes in as null, so the function has to supply one.
  ASSERT_EQ(trelo_api_dictionary_fromstring("\"{\\\"a\\\": 7}\"", &d, &name), 0);
  ASSERT_NE(d, nullptr);
  ASSERT_NE(name, nullptr);
  EXPECT_NE(name, gensym(""));
  t_atom_long a = 0;
  EXPECT_EQ(dictionary_getlong(d, gensym("a"), &a), KERR_NONE);
  EXPECT_EQ(a, 7);
  // The lookup adds a reference, which is released right after the comparison. The later release
  // gives up the one received from the conversion.
  t_object *found = dictobj_findregistered_retain(name);
  EXPECT_EQ(found, reinterpret_cast<t_object *>(d));
  if (found) dictobj_release(found);
  dictobj_release(reinterpret_cast<t_object *>(d));

  // A name passed in is used for the registration and not replaced.
  t_symbol *given = gensym("trelobridge_test_named");
  ASSERT_EQ(trelo_api_dictionary_fromstring("\"{\\\"b\\\": 2}\"", &d, &given), 0);
  EXPECT_EQ(given, gensym("trelobridge_test_named"));
  found = dictobj_findregistered_retain(given);
  EXPECT_EQ(found, reinterpret_cast<t_object *>(d));
  if (found) dictobj_release(found);
  dictobj_release(reinterpret_cast<t_object *>(d));
}

TEST_F(TreloBridge, TheFirstTokenFitsItsBuffer) {
  // The initial text shows that the buffer is left alone when there is no space to split at.
  char buffer[8] = "keep";
  EXPECT_EQ(trelo_api_firsttoken("nospace", buffer, sizeof buffer), nullptr);
  EXPECT_STREQ(buffer, "keep");
  // The whole run of spaces is skipped, so the rest starts at the next word.
  const char *rest = trelo_api_firsttoken("first   second third", buffer, sizeof buffer);
  EXPECT_STREQ(buffer, "first");
  EXPECT_STREQ(rest, "second third");
  // Quotes hold a token together across its space and are not copied.
  rest = trelo_api_firsttoken("\"a b\" c", buffer, sizeof buffer);
  EXPECT_STREQ(buffer, "a b");
  EXPECT_STREQ(rest, "c");
  // A host reply longer than the buffer is cut, never written past it.
  char small[4] = "xyz";
  // Four bytes hold three characters and the terminator. The rest still begins after the full
  // token, not after the part that fitted.
  rest = trelo_api_firsttoken("abcdefghij rest", small, sizeof small);
  EXPECT_STREQ(small, "abc");
  EXPECT_STREQ(rest, "rest");
}

TEST_F(TreloBridge, PersistenceIsOffInTheTwoDeviceTypesThatCannotKeepIt) {
  struct Case {
    const char *type;
    long available;
  };
  const Case cases[] = {{"natt", 0}, {"nagg", 0}, {"audf", 1}, {nullptr, 1}};
  for (const Case &c : cases) {
    SCOPED_TRACE(c.type ? c.type : "no type");
    t_object *patcher = plain();
    ASSERT_NE(patcher, nullptr);
    if (c.type) {
      // Packs the four letters with the first in the highest byte, so "natt" becomes 0x6e617474.
      const auto code = (t_atom_long)((uint32_t)c.type[0] << 24 | (uint32_t)c.type[1] << 16 |
                                      (uint32_t)c.type[2] << 8 | (uint32_t)c.type[3]);
      object_obex_storelong(patcher, gensym("###tzdvtype###"), code);
    }
    t_object *x = plain();
    ASSERT_NE(x, nullptr);
    object_obex_store(x, gensym("#P"), patcher);
    // Starts at -1, which is neither answer, so a function that writes nothing would be noticed.
    long available = -1;
    EXPECT_EQ(set_persistent_mapping_availability(x, &available), 0);
    EXPECT_EQ(available, c.available);
    EXPECT_EQ(object_attr_getdisabled(x, gensym("_persistence")), c.available ? 0 : 1);
    // Takes the patcher out of the table before x is freed, because a table frees what it holds
    // and the patcher is freed separately below.
    object_obex_store(x, gensym("#P"), nullptr);
    object_free(x);
    object_free(patcher);
  }
  long available = -1;
  // An object with no patcher in its table counts as available, like one whose patcher has no
  // device type.
  t_object *alone = plain();
  EXPECT_EQ(set_persistent_mapping_availability(alone, &available), 0);
  EXPECT_EQ(available, 1);
  object_free(alone);
}

}  // namespace
