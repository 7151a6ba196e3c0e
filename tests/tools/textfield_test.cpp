// The text field of a box: creation and defaults, setting text, measuring
// with its cache, fitting the box, change handling while editing, the text
// a view shows, painting into an image surface, notifications, and the
// road from the kernel's service table.

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "app/zelapp_interfaces.h"
#include "kernel/core/symbol_internal.h"
#include "kernel/sys/sysmem_internal.h"
#include "kernel/sys/sysmem_testing.h"
#include "tests/tools/textfield_testing.h"
#include "zel/jcolor.h"
#include "zel/jpatcher_document.h"
#include "zel/object_register.h"
#include "zel/sysmem.h"

namespace {

using zel::test::TextfieldTest;
using zel::test::TfView;

// The environment is registered while static objects are being initialised, so it is in place
// before the tests run. Google Test takes over the pointer and deletes it; the constant exists
// only so that the call has somewhere to sit.
const auto *const g_env =
    ::testing::AddGlobalTestEnvironment(new zel::test::KernelEnvironment(ZEL_TARGET_EDITOR | ZEL_TARGET_EDITOR2));

// The common fixture adds a console to read posted errors from, and a way to make a field whose
// owner is not a box. Google Test builds a new fixture object for each test, so each one starts
// with its own console_.
class Textfield : public TextfieldTest {
 protected:
  // Only lines of kind 1 are returned, in the order the console gives them. Tests compare the
  // whole list, so an unexpected extra error fails them just as a missing one does.
  std::vector<std::string> errors() {
    std::vector<std::string> out;
    for (const zel::test::ConsoleLine &l : console_.take())
      if (l.kind == 1) out.push_back(l.text);
    return out;
  }
  // Counts the "textchanged" box notices the views heard, after the queue ran.
  long boxNotices(std::vector<std::string> &heard, const std::string &what) {
    // Notices reach the views through a queue. Counting before it has run would miss those still
    // waiting.
    drain();
    long n = 0;
    // rfind with position 0 matches only at the start of the string. The space after the name ends
    // it, so asking for "text" does not count "boxnotify textcolor ".
    for (const std::string &h : heard) n += h.rfind("boxnotify " + what + " ", 0) == 0;
    // Emptying the list lets one test call this repeatedly and count only what came since the last
    // call.
    heard.clear();
    return n;
  }
  // Makes a field outside any box or patcher: its owner is a PlainOwner passed as the single
  // creation argument. The caller frees the field, while the owner is left to loose(). The result
  // can be null, so tests that depend on it assert first. Pass a pointer to receive the owner when
  // its counters or address matter.
  t_object *plainField(zel::test::PlainOwner **owner = nullptr) {
    auto *o = static_cast<zel::test::PlainOwner *>(object_alloc(zel::test::plainOwnerClass()));
    o->fontname = gensym("Arial");
    o->fontsize = 12;
    loose(&o->ob);
    t_atom a;
    atom_setobj(&a, o);
    auto *f = static_cast<t_object *>(object_new_typed(gensym("nobox"), gensym("textfield"), 1, &a));
    if (owner) *owner = o;
    return f;
  }
  zel::test::TestConsole console_;
};

// ---- creation ----

TEST_F(Textfield, CreationWithoutAnOwnerPostsAndGivesNull) {
  // Three ways of giving no owner are tried: no argument at all, a number where an object belongs,
  // and an object argument holding null. Each must post the same line once.
  EXPECT_EQ(object_new_typed(gensym("nobox"), gensym("textfield"), 0, nullptr), nullptr);
  t_atom a;
  atom_setlong(&a, 3);
  EXPECT_EQ(object_new_typed(gensym("nobox"), gensym("textfield"), 1, &a), nullptr);
  atom_setobj(&a, nullptr);
  EXPECT_EQ(object_new_typed(gensym("nobox"), gensym("textfield"), 1, &a), nullptr);
  const std::string line = "textfield_new: first parameter needs to be the owner.";
  EXPECT_EQ(errors(), (std::vector<std::string>{line, line, line}));
}

// The allocations of the making fail in turn up to the text buffer's: each
// gives null and leaks nothing, and the text buffer's says so.
TEST_F(Textfield, AFailedFirstBufferPostsAndGivesNull) {
  auto *o = static_cast<t_object *>(object_alloc(zel::test::plainOwnerClass()));
  loose(o);
  t_atom a;
  atom_setobj(&a, o);
  bool bufferFailed = false;
  // Each round lets one more allocation succeed before the failure, so the failure point moves
  // forward through creation. The loop stops at the round that posts the text buffer's message;
  // the bound of 10 ends it if that message never comes.
  for (int skip = 0; skip < 10 && !bufferFailed; ++skip) {
    // The count is taken after the owner and the argument exist, so any difference afterwards
    // comes from the failed creation alone.
    const long long before = zel::sysmem::liveAllocations();
    zel::sysmem::failAllocationAfter(skip);
    auto *f = static_cast<t_object *>(object_new_typed(gensym("nobox"), gensym("textfield"), 1, &a));
    // Switched off straight after the call, so that a failure not yet used up cannot hit later
    // allocations in this test.
    zel::sysmem::failAllocationAfter(-1);
    EXPECT_EQ(f, nullptr) << skip;
    EXPECT_EQ(zel::sysmem::liveAllocations(), before) << skip;
    const std::vector<std::string> posted = errors();
    // Failures before the text buffer are expected to be silent, so either this exact line is
    // posted or nothing is.
    bufferFailed = posted == std::vector<std::string>{"textfield_new: can't allocate text buffer."};
    if (!bufferFailed) {
      EXPECT_TRUE(posted.empty()) << skip;
    }
  }
  // Without this check the test would pass even if the loop ran out before the text buffer's
  // allocation was reached.
  EXPECT_TRUE(bufferFailed);
}

// Creation takes an optional second argument, a dictionary, and reads the initial text from its
// "text" entry.
TEST_F(Textfield, ADictionarySuppliesTheText) {
  auto *o = static_cast<t_object *>(object_alloc(zel::test::plainOwnerClass()));
  loose(o);
  t_dictionary *d = dictionary_new();
  dictionary_appendstring(d, gensym("text"), "from the file");
  t_atom a[2];
  atom_setobj(a, o);
  atom_setobj(a + 1, d);
  auto *f = static_cast<t_object *>(object_new_typed(gensym("nobox"), gensym("textfield"), 2, a));
  ASSERT_NE(f, nullptr);
  EXPECT_STREQ(textfield_getptr(f), "from the file");
  // The field goes first and the dictionary is still freed here: passing it at creation does not
  // hand over its ownership.
  freeobject(f);
  freeobject(reinterpret_cast<t_object *>(d));
}

// The field registers itself to hear its own notices; the fresh name it
// takes must go back for reuse when the field goes, or every box made and
// freed would leave one name behind.
TEST_F(Textfield, FreeingTheFieldReturnsItsRegisteredName) {
  t_object *f = plainField();
  ASSERT_NE(f, nullptr);
  t_symbol *space = nullptr, *name = nullptr;
  // Looking the field up by pointer is what gives it a name, so this call must come before the
  // checks on the name and the pool.
  ASSERT_EQ(object_findregisteredbyptr(&space, &name, f), KERR_NONE);
  EXPECT_EQ(space, gensym("nobox"));
  ASSERT_TRUE(symbol_is_unique(name));
  EXPECT_EQ(object_findregistered(gensym("nobox"), name), f);
  // Read after the name has been taken, so that the rise of one below can only come from freeing
  // the field.
  const long pooled = symbol_unique_poolcount();
  freeobject(f);
  EXPECT_EQ(object_findregistered(gensym("nobox"), name), nullptr);
  EXPECT_EQ(symbol_unique_poolcount(), pooled + 1);
}

// A field takes its name only when asked: the fields of a patcher that no
// one looks up keep nothing in the registry.
TEST_F(Textfield, AFieldNobodyAsksForKeepsNoRegistration) {
  // Counts the names registered in the "nobox" namespace. The array of names belongs to the
  // caller, hence the sysmem_freeptr.
  auto names = [] {
    long n = 0;
    t_symbol **all = nullptr;
    object_register_getnames(gensym("nobox"), &n, &all);
    sysmem_freeptr(all);
    return n;
  };
  const long before = names();
  t_object *f = plainField();
  ASSERT_NE(f, nullptr);
  EXPECT_EQ(names(), before);
  t_symbol *name = nullptr;
  // This lookup is itself the act that registers the field, so the count goes up by one right
  // after it. The namespace result is not needed, and null is accepted in its place.
  ASSERT_EQ(object_findregisteredbyptr(nullptr, &name, f), KERR_NONE);
  EXPECT_EQ(names(), before + 1);
  freeobject(f);
  EXPECT_EQ(names(), before);
}

// The field's store sits in a field of its own: no container stands in for
// an inlet.
TEST_F(Textfield, TheStoreIsTheFieldsOwn) {
  t_object *f = plainField();
  ASSERT_NE(f, nullptr);
  EXPECT_EQ(f->o_inlet, nullptr) << "no container";
  ASSERT_NE(object_obex_get(f), nullptr);
  t_object *owner = textfield_cast(f)->owner;
  // Storing a key is the moment at which a container could be created on demand, so o_inlet is
  // checked again after the store has really been used.
  EXPECT_EQ(object_obex_storeflags(f, gensym("textfield_test_key"), owner, ownflag_data), KERR_NONE);
  t_object *found = nullptr;
  EXPECT_EQ(object_obex_lookup(f, gensym("textfield_test_key"), &found), KERR_NONE);
  EXPECT_EQ(found, owner);
  EXPECT_EQ(f->o_inlet, nullptr) << "still no container";
  freeobject(f);
}

// Pins what a fresh field looks like, for both the values and the order in which the attributes
// are listed. Adding, removing or moving an attribute means changing the lists here too.
TEST_F(Textfield, DefaultsAndTheAttributesInTheirOrder) {
  t_object *f = plainField();
  ASSERT_NE(f, nullptr);
  t_textfield *x = textfield_cast(f);
  EXPECT_EQ(std::vector<double>(x->textmargins, x->textmargins + 4), (std::vector<double>{4, 3, 4, 3}));
  EXPECT_EQ(std::vector<double>(x->textcolor, x->textcolor + 4), (std::vector<double>{0, 0, 0, 1}));
  // The capacity counts characters without the closing zero, so an empty field already has room
  // for 31 characters.
  EXPECT_EQ(x->capacity, 31);
  EXPECT_STREQ(x->text, "");
  const char *flags[] = {"editwhenunlocked", "editonclick", "selectallonedit", "noactivate", "readonly",
                         "wordwrap",         "useellipsis", "autoscroll",      "wantsreturn", "wantstab",
                         "autofixwidth",     "isediting",   "underline",       "dontsave",   "visible",
                         "ready",            "justification", "ownertextcolor"};
  // Names in this list must read 1 and the others in flags must read 0. "justification" is a
  // number and not a switch; it is here because its default happens to be 1.
  const std::vector<std::string> on = {"editonclick", "selectallonedit", "wordwrap", "wantsreturn", "visible",
                                       "justification"};
  for (const char *name : flags) {
    const bool expected = std::find(on.begin(), on.end(), name) != on.end();
    EXPECT_EQ(object_attr_getlong(f, gensym(name)), expected ? 1 : 0) << name;
  }
  long n = 0;
  t_symbol **names = nullptr;
  ASSERT_EQ(object_attr_getnames(f, &n, &names), KERR_NONE);
  std::vector<std::string> got;
  for (long i = 0; i < n; ++i) got.push_back(names[i]->s_name);
  sysmem_freeptr(names);
  // The comparison is of the complete list in sequence, so a reordering fails even when no
  // attribute is missing.
  EXPECT_EQ(got, (std::vector<std::string>{"owner", "textcolor", "textmargins", "editwhenunlocked", "editonclick",
                                           "selectallonedit", "noactivate", "readonly", "wordwrap", "useellipsis",
                                           "autoscroll", "wantsreturn", "wantstab", "autofixwidth", "isediting",
                                           "editview", "dontsave", "visible", "ready", "emptytext", "underline",
                                           "justification", "ownertextcolor"}));
  freeobject(f);
}

// These three attributes can be read but a message must not set them. The test sends values that
// differ from the current ones, so a message that got through would show.
TEST_F(Textfield, OwnerEditviewAndReadyRefuseMessages) {
  zel::test::PlainOwner *owner = nullptr;
  t_object *f = plainField(&owner);
  t_atom a;
  for (const char *name : {"owner", "editview"}) {
    // The field itself serves as the value: it is a valid object but neither the present owner nor
    // null, the present editview.
    atom_setobj(&a, f);
    typedmess(f, gensym(name), 1, &a);
  }
  atom_setlong(&a, 1);
  typedmess(f, gensym("ready"), 1, &a);
  EXPECT_EQ(textfield_cast(f)->owner, &owner->ob);
  EXPECT_EQ(textfield_cast(f)->editview, nullptr);
  EXPECT_EQ(textfield_cast(f)->ready, 0);
  // A message that is not refused goes in.
  typedmess(f, gensym("readonly"), 1, &a);
  EXPECT_EQ(textfield_cast(f)->readonly, 1);
  freeobject(f);
}

// ---- setting text ----

TEST_F(Textfield, TheSameTextTwiceNotifiesOnce) {
  std::vector<std::string> heard;
  t_object *x = tfBox();
  view(x, &heard);
  drain();
  // Making the box and attaching the view may already have caused notices; draining and clearing
  // leaves only those from the calls under test.
  heard.clear();
  // The owner's counter is compared with its earlier value, since creation may already have raised
  // it.
  const long before = tb(x)->textchanged;
  EXPECT_EQ(settext(x, "one"), KERR_NONE);
  EXPECT_EQ(settext(x, "one"), KERR_NONE);
  EXPECT_EQ(tb(x)->textchanged - before, 1);
  EXPECT_EQ(boxNotices(heard, "textchanged"), 1);
}

// Unlike settext, appending and prepending do not check whether the text really changes: adding an
// empty string counts as a change and is announced.
TEST_F(Textfield, AppendingOrPrependingNothingStillNotifies) {
  std::vector<std::string> heard;
  t_object *x = tfBox();
  view(x, &heard);
  settext(x, "mid");
  drain();
  heard.clear();
  const long before = tb(x)->textchanged;
  EXPECT_EQ(textfield_appendtext(tf(x), ""), KERR_NONE);
  EXPECT_EQ(textfield_prependtext(tf(x), ""), KERR_NONE);
  EXPECT_EQ(tb(x)->textchanged - before, 2);
  EXPECT_EQ(boxNotices(heard, "textchanged"), 2);
  EXPECT_EQ(textfield_appendtext(tf(x), "dle"), KERR_NONE);
  EXPECT_EQ(textfield_prependtext(tf(x), "a "), KERR_NONE);
  EXPECT_EQ(text(x), "a middle");
  // "a middle" has 8 characters, and the capacity is now 8, below the initial 31. Appending and
  // prepending take a buffer of exactly the length needed, where settext keeps a larger one.
  EXPECT_EQ(field(x)->capacity, 8);
}

// Checks both sides of the limit: 31 characters still fit the first buffer, while 45 need a new
// one with room for 45 and the closing zero.
TEST_F(Textfield, GrowthPastTheFirstBufferTakesLengthPlusOne) {
  t_object *x = tfBox();
  const std::string fits(31, 'a'), longer(45, 'b');
  settext(x, fits.c_str());
  EXPECT_EQ(field(x)->capacity, 31);
  settext(x, longer.c_str());
  EXPECT_EQ(field(x)->capacity, 45);
  EXPECT_EQ(text(x), longer);
  settext(x, "short");
  // A shorter text does not shrink the buffer, so the capacity stays at 45 for the 5 characters of
  // "short".
  EXPECT_EQ(field(x)->capacity, 45);
  EXPECT_EQ(text(x), "short");
}

TEST_F(Textfield, OutOfMemoryKeepsTheOldText) {
  t_object *x = tfBox();
  settext(x, "kept");
  // At 64 characters this exceeds the initial room for 31, which forces settext to allocate. A
  // text that fitted would not meet the planned failure.
  const std::string longer(64, 'z');
  zel::sysmem::failNextAllocations(1);
  EXPECT_EQ(settext(x, longer.c_str()), KERR_OUTOFMEM);
  // The failure setting is cleared before anything else is checked, so it cannot spill over into
  // later allocations.
  zel::sysmem::failNextAllocations(0);
  EXPECT_EQ(errors(), std::vector<std::string>{"textfield_settext: out of memory"});
  EXPECT_EQ(text(x), "kept");
  // "kept" plus "more" is 8 characters and would fit the 31 available, yet the call fails: these
  // two always need a new buffer. They answer KERR_GENERIC, where settext answers KERR_OUTOFMEM.
  for (auto add : {textfield_appendtext, textfield_prependtext}) {
    zel::sysmem::failNextAllocations(1);
    EXPECT_EQ(add(tf(x), "more"), KERR_GENERIC);
    zel::sysmem::failNextAllocations(0);
    EXPECT_EQ(text(x), "kept");
  }
}

// Covers a null field and a null text for the calls that take them. Each must answer with an
// error, or with null from getptr, and not crash.
TEST_F(Textfield, NullFieldOrTextAnswersMinusOne) {
  t_object *x = tfBox();
  EXPECT_EQ(textfield_settext(nullptr, "a"), KERR_GENERIC);
  EXPECT_EQ(textfield_settext(tf(x), nullptr), KERR_GENERIC);
  EXPECT_EQ(textfield_appendtext(nullptr, "a"), KERR_GENERIC);
  EXPECT_EQ(textfield_prependtext(tf(x), nullptr), KERR_GENERIC);
  EXPECT_EQ(textfield_getptr(nullptr), nullptr);
  char *t = nullptr;
  // object_method returns a pointer-sized value, so the error code is narrowed back through an
  // integer type. The first call gives no place to put the text pointer and is refused; the second
  // gives one.
  EXPECT_EQ((t_zel_err)(t_ptr_int)object_method(tf(x), gensym("gettextptr"), nullptr, nullptr), KERR_GENERIC);
  EXPECT_EQ((t_zel_err)(t_ptr_int)object_method(tf(x), gensym("gettextptr"), &t, nullptr), KERR_NONE);
}

// The text handed in may be the field's own buffer or a part of it; the
// sanitizer build shows any read of the freed buffer.
TEST_F(Textfield, TextFromTheOwnBufferIsCopiedBeforeTheBufferGoes) {
  t_object *x = tfBox();
  settext(x, "abcdefghijklmnopqrstuvwxyz012345");  // 32 bytes: its own buffer
  // The argument is the buffer about to be replaced. The text doubles from 32 to 64 characters, so
  // the old buffer may only be released after it has been read.
  EXPECT_EQ(textfield_appendtext(tf(x), textfield_getptr(tf(x))), KERR_NONE);
  EXPECT_EQ(text(x), "abcdefghijklmnopqrstuvwxyz012345abcdefghijklmnopqrstuvwxyz012345");
  // Position 60 of 64 leaves the last four characters, "2345", as the text to put in front, which
  // makes 68.
  EXPECT_EQ(textfield_prependtext(tf(x), textfield_getptr(tf(x)) + 60), KERR_NONE);
  EXPECT_EQ(text(x), "2345abcdefghijklmnopqrstuvwxyz012345abcdefghijklmnopqrstuvwxyz012345");
  // Starting four characters in skips the "2345" just added. Source and destination belong to the
  // same buffer here, so the copy has to cope with overlap.
  EXPECT_EQ(textfield_settext(tf(x), textfield_getptr(tf(x)) + 4), KERR_NONE);
  EXPECT_EQ(text(x), "abcdefghijklmnopqrstuvwxyz012345abcdefghijklmnopqrstuvwxyz012345");
}

// ---- layout info ----

TEST_F(Textfield, LayoutInfoInEmsAndFontHeights) {
  // The expected sizes are built from the box's own font: one em and the two heights, plus the
  // default margins of 4 + 4 across and 3 + 3 down.
  t_object *x = tfBox(R"("fontname":"Arial","fontsize":12)");
  const double E = emWidth(x), H = emHeight(x), F = fontHeight(x);
  settext(x, "");
  Layout l = layout(x, 0, 0);
  // An empty text is measured as one em wide and one line high, so it equals the minimum size.
  EXPECT_EQ(l.width, E + 8);
  EXPECT_EQ(l.height, H + 6);
  EXPECT_EQ(l.minwidth, E + 8);
  EXPECT_EQ(l.minheight, H + 6);
  t_jfont *font = jbox_createfont(x);
  // Both texts hold three line breaks at their ends: three in "\n\n\n", and one before and two
  // after the letter in "\na\n\n". Each is expected to add one font height, hence 3 * F.
  for (const char *t : {"\n\n\n", "\na\n\n"}) {
    settext(x, t);
    double w = 0, h = 0;
    t_atom_long n = 0;
    // The text gets the width left inside the margins, so a box width of 200 means wrapping at
    // 192.
    jfont_text_measuretext_wrapped(font, t, 200 - 8, 1, &w, &h, &n);
    l = layout(x, 200, 0);
    // Sizes are rounded up to whole pixels, but 0.0001 is taken off first so that noise in the
    // arithmetic adds no pixel: 20.00005 becomes 20 and not 21.
    EXPECT_EQ(l.height, 6 + std::ceil(std::max(h, H) + 3 * F - 0.0001)) << t;
  }
  for (const char *t : {"hello world", "MMMMMMMMMM", "a longer line of text that wraps", "x y z w v u"}) {
    settext(x, t);
    double w = 0, h = 0;
    t_atom_long n = 0;
    jfont_text_measuretext_wrapped(font, t, 120 - 8, 1, &w, &h, &n);
    // A text narrower than one em would get the minimum width instead, and the formula below would
    // not apply.
    ASSERT_GT(w, E) << t;
    l = layout(x, 120, 0);
    EXPECT_EQ(l.width, 8 + std::ceil(w - 0.0001)) << t;
    EXPECT_EQ(l.height, 6 + std::ceil(h - 0.0001)) << t;
    EXPECT_EQ(l.lines, n) << t;
  }
  jfont_destroy(font);
}

// The other layout tests compute what they expect from the same font calls. This one fixes plain
// numbers for one font, so a shift in the measuring itself is noticed.
TEST_F(Textfield, LiberationSansAtTwelvePointsMeasuresAsPinned) {
  t_object *x = tfBox(R"("fontname":"Liberation Sans","fontsize":12)");
  EXPECT_NEAR(fontHeight(x), 14.809, 0.001);
  settext(x, "hello world");
  const Layout l = layout(x, 1000, 0);
  EXPECT_EQ(l.width, 72);
  // The line height of 14.809 is rounded up to 15, and the margins add 6, which gives 21.
  EXPECT_EQ(l.height, 21);
  EXPECT_EQ(l.lines, 1);
  // One em at this size is 12, and the side margins add 8.
  EXPECT_EQ(l.minwidth, 20);
  EXPECT_EQ(l.minheight, 21);
}

// Layouts are cached by wrap width. With wrapping off the width asked for plays no part, so one
// cached result serves any width.
TEST_F(Textfield, WithoutWordwrapAnyWidthHitsTheCache) {
  t_object *x = tfBox();
  settext(x, "some words to lay out");
  object_attr_setlong(tf(x), gensym("wordwrap"), 0);
  const Layout first = layout(x, 50);
  // A fixed huge width stands in for "no wrapping", so requests for 50 and for 500 lead to the
  // same cache entry.
  EXPECT_EQ(textfield_layout(field(x)).wrapwidth, 1000000000);
  t_jfont *cachedFont = textfield_layout(field(x)).font;
  ASSERT_NE(cachedFont, nullptr);
  const Layout second = layout(x, 500);
  // The same font pointer means that the cached layout was kept; a new measurement would have put
  // another font there.
  EXPECT_EQ(textfield_layout(field(x)).font, cachedFont);
  EXPECT_EQ(second.width, first.width);
  EXPECT_EQ(second.lines, 1);
}

// A field keeps no layout until it is first measured; a measure whose cache
// cannot be made leaves the sizes as given, and the next one measures.
TEST_F(Textfield, AFieldIsMeasuredOnlyWhenAskedAndAFailedCacheChangesNothing) {
  t_object *f = plainField();
  ASSERT_NE(f, nullptr);
  ASSERT_EQ(textfield_settext(f, "hello world"), KERR_NONE);
  EXPECT_EQ(textfield_layout(textfield_cast(f)).font, nullptr);
  EXPECT_EQ(textfield_layout(textfield_cast(f)).emwidth, 0) << "nothing measured yet";
  // The -1 values cannot come from a measurement, so finding them afterwards shows that the
  // results were left untouched.
  Layout l{1000, 0, -1, -1, -1};
  // The very next allocation fails, which is the one needed to build the cache on the first
  // measurement.
  zel::sysmem::failAllocationAfter(0);
  textfield_getlayoutinfo(f, 1, &l.width, &l.height, &l.lines, &l.minwidth, &l.minheight);
  zel::sysmem::failAllocationAfter(-1);
  EXPECT_EQ(l.width, 1000);
  EXPECT_EQ(l.height, 0);
  EXPECT_EQ(l.lines, -1);
  EXPECT_EQ(textfield_layout(textfield_cast(f)).font, nullptr);
  Layout m{1000, 0, -1, -1, -1};
  // The same request works once memory is available again, so the earlier failure left no state
  // behind that blocks measuring.
  textfield_getlayoutinfo(f, 1, &m.width, &m.height, &m.lines, &m.minwidth, &m.minheight);
  EXPECT_EQ(m.lines, 1);
  EXPECT_GT(m.width, 0);
  EXPECT_LT(m.width, 1000) << "the text's own width, not the one given";
  EXPECT_GT(textfield_layout(textfield_cast(f)).emwidth, 0);
  EXPECT_NE(textfield_layout(textfield_cast(f)).font, nullptr);
  freeobject(f);
}

TEST_F(Textfield, ALongerFrozenTextIsMeasuredAndDropsTheCache) {
  t_object *x = tfBox();
  settext(x, "ab");
  const Layout shortOne = layout(x, 1000);
  t_jfont *before = textfield_layout(field(x)).font;
  // The frozen text is put straight into the box, so the field receives no notice. The cached
  // layout of "ab" has to be recognised as stale during measuring, by looking at the longer text.
  tb(x)->frozen = reinterpret_cast<t_object *>(string_new("ab #1 and a lot more"));
  const Layout frozen = layout(x, 1000);
  EXPECT_GT(frozen.width, shortOne.width);
  EXPECT_NE(textfield_layout(field(x)).font, before);
  ASSERT_NE(textfield_layout(field(x)).font, nullptr);
}

// ---- the cache ----

TEST_F(Textfield, WhatDropsTheCacheAndWhatKeepsIt) {
  std::vector<std::string> heard;
  t_object *x = tfBox();
  TfView *v = view(x, &heard);
  // In a locked view the field shows its own text, and asking for it drops the cache. An unlocked
  // view with a frozen text would take the path that keeps it.
  v->setLong("locked", 1);
  settext(x, "cached text");
  struct Case {
    const char *what;
    std::function<void()> act;
    bool drops;
  };
  // The left and right margins differ from the default 4, so setting them is a real change.
  const double margins[4] = {5, 3, 5, 3};
  // Merely reading the text through getptr or gettextptr drops the cache too, so a caller cannot
  // read and then expect the last layout to remain. Colour and underline leave it in place.
  const std::vector<Case> cases = {
      {"settext", [&] { settext(x, "another text"); }, true},
      {"appendtext", [&] { textfield_appendtext(tf(x), "!"); }, true},
      {"prependtext", [&] { textfield_prependtext(tf(x), "!"); }, true},
      {"getptr", [&] { textfield_getptr(tf(x)); }, true},
      {"gettextptr", [&] { char *t; object_method(tf(x), gensym("gettextptr"), &t, nullptr); }, true},
      {"getptr_forview", [&] { textfield_getptr_forview(tf(x), v->ob()); }, true},
      {"textmargins", [&] { object_attr_setdouble_array(tf(x), gensym("textmargins"), 4, margins); }, true},
      {"wordwrap", [&] { object_attr_setlong(tf(x), gensym("wordwrap"), 0); }, true},
      {"useellipsis", [&] { object_attr_setlong(tf(x), gensym("useellipsis"), 1); }, true},
      {"justification", [&] { object_attr_setlong(tf(x), gensym("justification"), 4); }, true},
      {"textcolor", [&] { const double c[4] = {1, 0, 0, 1}; object_attr_setdouble_array(tf(x), gensym("textcolor"), 4, c); }, false},
      {"underline", [&] { object_attr_setlong(tf(x), gensym("underline"), 1); }, false},
  };
  // The cases run one after another on the same box and their changes add up, so each round
  // measures first to have a cache to lose.
  for (const Case &c : cases) {
    layout(x, 300);
    // Without a filled cache at this point, finding none afterwards would prove nothing about the
    // action.
    ASSERT_TRUE(cached(x)) << c.what;
    c.act();
    EXPECT_EQ(cached(x), !c.drops) << c.what;
  }
}

// Colour does not affect sizes, so the layout stays valid, but the views still have to hear of it
// in order to redraw.
TEST_F(Textfield, ATextcolorChangeKeepsTheCacheButTellsTheViews) {
  std::vector<std::string> heard;
  t_object *x = tfBox();
  view(x, &heard);
  settext(x, "cached");
  layout(x, 300);
  drain();
  heard.clear();
  const double c[4] = {1, 0, 0, 1};
  object_attr_setdouble_array(tf(x), gensym("textcolor"), 4, c);
  EXPECT_TRUE(cached(x));
  EXPECT_EQ(boxNotices(heard, "textcolor"), 1);
}

TEST_F(Textfield, AnUnderlineChangeMissesThroughTheFontComparison) {
  t_object *x = tfBox();
  settext(x, "underlined");
  layout(x, 300);
  t_jfont *plain = textfield_layout(field(x)).font;
  ASSERT_NE(plain, nullptr);
  object_attr_setlong(tf(x), gensym("underline"), 1);
  // Setting the attribute leaves the cached layout alone. Only the next measurement notices that
  // the box's font now differs from the cached one, and replaces it.
  EXPECT_EQ(textfield_layout(field(x)).font, plain);
  layout(x, 300);
  ASSERT_NE(textfield_layout(field(x)).font, nullptr);
  EXPECT_NE(textfield_layout(field(x)).font, plain);
  EXPECT_EQ(jfont_get_underline(textfield_layout(field(x)).font), 1);
}

// ---- fitting ----

class TextfieldFit : public Textfield {
 protected:
  // Sets the named rectangle to a known start, fits the box within the two width limits and
  // returns the rectangle as the box then reports it.
  std::vector<double> fit(t_object *x, const std::vector<double> &start, double minw, double maxw,
                          const char *name = "patching_rect") {
    object_attr_setdouble_array(x, gensym(name), 4, start.data());
    textfield_sizeboxtofittext(tf(x), gensym(name), minw, maxw);
    return rect(x, name);
  }
};

TEST_F(TextfieldFit, AnEmptyTextKeepsItsWidthButNotBelowTheMinimum) {
  t_object *x = tfBox();
  settext(x, "");
  const double E = emWidth(x), H = emHeight(x);
  // With no text there is nothing to fit the width to, so 90 stays; the height of 40 drops to one
  // line plus the margins.
  EXPECT_EQ(fit(x, {10, 20, 90, 40}, 0, 500), (std::vector<double>{10, 20, 90, H + 6}));
  // A width of 2 is below the smallest allowed, so it is raised to one em plus the side margins.
  EXPECT_EQ(fit(x, {10, 20, 2, 40}, 0, 500)[2], E + 8);
}

TEST_F(TextfieldFit, AWideTextStopsAtTheMaximumAndItsHeightFollowsTheWrap) {
  t_object *x = tfBox();
  settext(x, "a text much wider than the maximum width of the box");
  // A width of 100000 is far more than the text needs, which gives its height on a single line for
  // comparison.
  const Layout oneLine = layout(x, 100000, 0);
  const Layout at100 = layout(x, 100, 0);
  const std::vector<double> r = fit(x, {0, 0, 50, 20}, 0, 100);
  EXPECT_LE(r[2], 100);
  // The box takes the width that the wrapped lines really use, which may be less than the 100
  // allowed.
  EXPECT_EQ(r[2], at100.width);
  EXPECT_GT(at100.lines, 1);
  EXPECT_EQ(r[3], at100.height);
  EXPECT_GT(r[3], oneLine.height);
}

TEST_F(TextfieldFit, TheLowerBoundWinsOverTheMaximum) {
  t_object *x = tfBox();
  settext(x, "a text much wider than the box, wrapped");
  // The limits contradict each other on purpose, a minimum of 150 against a maximum of 100; the
  // minimum decides.
  const std::vector<double> r = fit(x, {0, 0, 50, 20}, 150, 100);
  EXPECT_EQ(r[2], 150);
  // Measured again at the width found, so the height is that of the wrap at 150.
  EXPECT_EQ(r[3], layout(x, 150, 0).height);
  // Makes sure the two widths wrap to different heights, since otherwise the check above could not
  // tell which one was used.
  EXPECT_NE(layout(x, 150, 0).height, layout(x, 100, 0).height);
}

TEST_F(TextfieldFit, TheHeightIsTheLargerOfMeasuredAndMinimum) {
  t_object *x = tfBox();
  settext(x, "one\ntwo\nthree");
  const Layout l = layout(x, 400, 0);
  EXPECT_EQ(fit(x, {0, 0, 50, 5}, 0, 400)[3], std::max(l.height, l.minheight));
  // With three lines the measured height is the larger one, so the result cannot come from the
  // minimum by accident.
  EXPECT_GT(l.height, l.minheight);
}

TEST_F(TextfieldFit, TheRectangleIsWrittenBackUnderTheNameGiven) {
  t_object *x = tfBox(R"("presentation":1,"presentation_rect":[5,5,300,50])");
  settext(x, "fit me");
  const std::vector<double> patching = rect(x, "patching_rect");
  const std::vector<double> r = fit(x, {5, 5, 300, 50}, 0, 400, "presentation_rect");
  EXPECT_EQ(r[3], layout(x, 300, 0).height);
  // A box has one rectangle for patching and one for presentation. Fitting one of them must leave
  // the other as it was.
  EXPECT_EQ(rect(x, "patching_rect"), patching);
}

// ---- change handling ----

TEST_F(Textfield, BeforeReadyOrWhileDeferredOnlyTheCacheGoes) {
  for (bool deferred : {false, true}) {
    t_object *x = tfBox(R"("patching_rect":[0,0,40,20])", false, deferred);
    // With this on, a finished box would resize when its text changes, so an unchanged rectangle
    // really shows that the handling was held back.
    object_attr_setlong(tf(x), gensym("editwhenunlocked"), 1);
    // The first round clears ready by hand on a finished box; the second uses a box that was
    // created as deferred.
    if (!deferred) field(x)->ready = 0;
    const long before = tb(x)->textchanged;
    const std::vector<double> was = rect(x, "patching_rect");
    // Fills the cache, so that there is something for settext to drop.
    layout(x, 300);
    settext(x, "a long text that would widen the box");
    EXPECT_FALSE(cached(x));
    EXPECT_EQ(tb(x)->textchanged, before) << deferred;
    EXPECT_EQ(rect(x, "patching_rect"), was) << deferred;
  }
}

TEST_F(Textfield, WithoutAPatcherOnlyTheOwnerHears) {
  zel::test::PlainOwner *owner = nullptr;
  t_object *f = plainField(&owner);
  // A field starts out not ready and refuses a "ready" message, so the member is written directly.
  textfield_cast(f)->ready = 1;
  textfield_cast(f)->editwhenunlocked = 1;
  textfield_settext(f, "hello");
  EXPECT_EQ(owner->textchanged, 1);
  // A text change without a patcher is silent, whereas an attribute change in the same situation
  // posts an error.
  EXPECT_TRUE(errors().empty());
  freeobject(f);
}

// Fixture for a box that grows while its text is edited. Growing in width takes two switches, the
// global preference and the field's own autofixwidth; with either one off, only the height may
// change.
class TextfieldGrow : public Textfield {
 protected:
  // A box being edited in a view 400 pixels wide.
  t_object *edited(long preference, long own, TfView **out = nullptr) {
    // The preference is global and not restored here, so each call sets the value it needs.
    zel::test::setAutofixwidthPreference(preference);
    t_object *x = tfBox(R"("patching_rect":[100,10,40,20])");
    TfView *v = view(x, nullptr, 400, 300);
    object_attr_setlong(tf(x), gensym("editwhenunlocked"), 1);
    object_attr_setlong(tf(x), gensym("autofixwidth"), own);
    // Marks the field as being edited in this view, whose visible edge then limits the width.
    textfield_seteditview(tf(x), v->ob());
    if (out) *out = v;
    return x;
  }
};

// What typing does, one key at a time.
TEST_F(TextfieldGrow, TypingWidensUpToTheVisibleEdgeAndNeverNarrows) {
  TfView *v = nullptr;
  t_object *x = edited(1, 1, &v);
  const double right = v->visibleRight();
  // The box starts at 100 and keeps 5 pixels from the edge, so an edge beyond 360 allows a width
  // above 255. That makes the check for more than 250 below achievable.
  ASSERT_GT(right, 360);
  double last = 40;
  std::string typed;
  for (char c : std::string("a sentence typed into the box, long enough to reach the edge of the canvas")) {
    typed += c;
    // One character at a time, so the widening is tested at each step and not just for the final
    // text.
    textfield_appendtext(tf(x), std::string(1, c).c_str());
    const double w = rect(x, "patching_rect")[2];
    // While typing, the width may stay or grow but must not fall, even when a word moves to the
    // next line.
    EXPECT_GE(w, last);
    last = w;
  }
  EXPECT_EQ(text(x), typed);
  // The text wraps at the limit, and the box takes the wrapped width.
  EXPECT_LE(last, right - 100 - 5);
  EXPECT_GE(last, layout(x, right - 100 - 5, 0).width);
  EXPECT_GT(last, 250);
  // Even replacing the whole sentence with one letter leaves the width reached so far.
  settext(x, "a");
  EXPECT_EQ(rect(x, "patching_rect")[2], last);
}

TEST_F(TextfieldGrow, WithEitherSwitchOffOnlyTheHeightFollows) {
  // One switch is off in each round: first the preference, then the field's own setting.
  for (auto [pref, own] : {std::pair<long, long>{0, 1}, {1, 0}}) {
    t_object *x = edited(pref, own);
    settext(x, "a text that wraps inside the box because it may not widen");
    const std::vector<double> r = rect(x, "patching_rect");
    EXPECT_EQ(r[2], 40) << pref << own;
    EXPECT_GT(r[3], 20) << pref << own;
  }
}

TEST_F(TextfieldGrow, ABoxInPresentationFitsWithThePresentationViewsLimit) {
  TfView *v = nullptr;
  zel::test::setAutofixwidthPreference(1);
  t_object *x = tfBox(R"("patching_rect":[100,10,40,20],"presentation":1,"presentation_rect":[200,10,40,20])");
  v = view(x, nullptr, 500, 300);
  v->setLong("presentation", 1);
  const double right = v->visibleRight();
  // In presentation the box starts at 200, so an edge beyond 460 again leaves more than 255 after
  // the gap of 5.
  ASSERT_GT(right, 460);
  object_attr_setlong(tf(x), gensym("editwhenunlocked"), 1);
  object_attr_setlong(tf(x), gensym("autofixwidth"), 1);
  textfield_seteditview(tf(x), v->ob());
  settext(x, "a sentence typed into the box, long enough to reach the edge of the canvas and more");
  const double w = rect(x, "presentation_rect")[2];
  EXPECT_LE(w, right - 200 - 5);
  EXPECT_GT(w, 250);
  // Only the presentation rectangle grows; the patching one keeps its original width of 40.
  EXPECT_EQ(rect(x, "patching_rect")[2], 40);
}

// ---- the text a view shows, and painting ----

TEST_F(Textfield, ViewsGetTheTextOrTheFrozenText) {
  t_object *x = tfBox();
  TfView *v = view(x);
  settext(x, "1 2");
  tb(x)->frozen = reinterpret_cast<t_object *>(string_new("#1 #2"));
  // Without a view there is no locked state to go by, so the field's own text is returned.
  EXPECT_STREQ(textfield_getptr_forview(tf(x), nullptr), "1 2");
  v->setLong("locked", 1);
  EXPECT_STREQ(textfield_getptr_forview(tf(x), v->ob()), "1 2");
  v->setLong("locked", 0);
  // The reads above dropped the cache, so it is filled again before checking that handing out the
  // frozen text leaves it alone.
  layout(x, 300);
  EXPECT_STREQ(textfield_getptr_forview(tf(x), v->ob()), "#1 #2");
  EXPECT_TRUE(cached(x));
}

TEST_F(Textfield, LayoutFlagsFollowWrapAndEllipsisAndEditviewSetsEditing) {
  t_object *x = tfBox(R"("patching_rect":[0,0,80,60])");
  TfView *v = view(x);
  t_jsurface *s = jgraphics_image_surface_create(0, 100, 60);
  v->g = jgraphics_create(s);
  settext(x, "one two three four five six");
  struct Case {
    long useellipsis, wordwrap;
    bool oneLine, ellipsis;
  };
  // The three cases are plain wrapping, neither setting, and both. In the last one the ellipsis
  // wins over wrapping: the text stays on one line and is cut short.
  for (const Case &c : {Case{0, 1, false, false}, Case{0, 0, true, false}, Case{1, 1, true, true}}) {
    object_attr_setlong(tf(x), gensym("useellipsis"), c.useellipsis);
    object_attr_setlong(tf(x), gensym("wordwrap"), c.wordwrap);
    t_jtextlayout *l = nullptr;
    // The new layout needs a drawing context, so the view's context is made current before the
    // method is called.
    v->useContext();
    EXPECT_EQ((t_zel_err)(t_ptr_int)object_method(tf(x), gensym("newtextlayout"), v->ob(), &l), KERR_NONE);
    double w = 0, h = 0;
    t_atom_long lines = 0, last = 0;
    jtextlayout_measuretext(l, 0, -1, 1, &w, &h, &lines);
    // The text itself contains no full stop, so a final '.' can only come from the ellipsis.
    jtextlayout_getchar(l, (long)jtextlayout_getnumchars(l) - 1, &last);
    EXPECT_EQ(lines == 1, c.oneLine) << c.useellipsis << c.wordwrap;
    EXPECT_EQ(last == '.', c.ellipsis) << c.useellipsis << c.wordwrap;
    // The caller owns the layout it gets from "newtextlayout" and has to destroy it.
    jtextlayout_destroy(l);
  }
  textfield_seteditview(tf(x), v->ob());
  EXPECT_EQ(object_attr_getlong(tf(x), gensym("isediting")), 1);
  EXPECT_EQ(object_attr_getobj(tf(x), gensym("editview")), v->ob());
  textfield_seteditview(tf(x), nullptr);
  EXPECT_EQ(object_attr_getlong(tf(x), gensym("isediting")), 0);
  // The view must let go of the context before it is destroyed, and the context must go before the
  // surface it draws on.
  patcherview_set_jgraphics(v->ob(), nullptr);
  jgraphics_destroy(v->g);
  v->g = nullptr;
  jgraphics_surface_destroy(s);
}

// Paints fields into an image surface and counts pixels by colour. paintIn gives a view a context
// on its first use and records the view in painted_, which TearDown needs to take the contexts
// apart again.
class TextfieldPaint : public Textfield {
 protected:
  void SetUp() override {
    Textfield::SetUp();
    surface_ = jgraphics_image_surface_create(0, kW, kH);
  }
  // The contexts are detached and destroyed first, then the surface, and the base class comes
  // last, because the views are still used in the loop.
  void TearDown() override {
    for (TfView *v : painted_) {
      patcherview_set_jgraphics(v->ob(), nullptr);
      jgraphics_destroy(v->g);
      v->g = nullptr;
    }
    jgraphics_surface_destroy(surface_);
    Textfield::TearDown();
  }
  void paintIn(t_object *x, TfView *v) {
    // A test may paint more than once, so pixels from an earlier paint must not be counted again.
    jgraphics_image_surface_clear(surface_, 0, 0, kW, kH);
    if (!v->g) {
      v->g = jgraphics_create(surface_);
      painted_.push_back(v);
    }
    v->useContext();
    // The box's text component paints with its origin at the margins.
    jgraphics_save(v->g);
    // 4 and 3 are the default left and top margins. save and restore surround the shift, so it
    // does not add up over repeated paints.
    jgraphics_translate(v->g, 4, 3);
    object_method(tf(x), gensym("paint"), v->ob());
    jgraphics_restore(v->g);
  }
  struct Count {
    int inside = 0, outside = 0;
  };
  // Pixels close to the colour, inside the margins of a w × h box and outside.
  Count count(t_jrgba c, int w, int h) {
    Count n;
    for (int y = 0; y < kH; ++y)
      for (int px = 0; px < kW; ++px) {
        t_jrgba p{};
        jgraphics_image_surface_get_pixel(surface_, px, y, &p);
        // The tolerance of 0.35 lets softened glyph edges count, yet keeps the colours used here
        // apart: red and mid grey differ by 0.5 in each channel. Mostly transparent pixels are
        // left out.
        if (p.alpha < 0.5 || std::abs(p.red - c.red) > 0.35 || std::abs(p.green - c.green) > 0.35 ||
            std::abs(p.blue - c.blue) > 0.35)
          continue;
        (px >= 4 && px < w - 4 && y >= 3 && y < h - 3 ? n.inside : n.outside)++;
      }
    return n;
  }
  // A 120 × 40 box whose text is red.
  t_object *redBox(bool ownMethods = false) {
    // The colour is set on the box and not on the field, so red pixels also show that the box's
    // colour is the one used for drawing.
    t_object *x = tfBox(R"("patching_rect":[0,0,120,40])", ownMethods);
    const double red[4] = {1, 0, 0, 1};
    object_attr_setdouble_array(x, gensym("textcolor"), 4, red);
    return x;
  }
  static constexpr int kW = 160, kH = 60;
  t_jsurface *surface_ = nullptr;
  std::vector<TfView *> painted_;
};

TEST_F(TextfieldPaint, TextIsDrawnInItsColourInsideTheMargins) {
  t_object *x = redBox();
  TfView *v = view(x);
  settext(x, "MMMM WWWW MMMM");  // two lines: the box holds them
  paintIn(x, v);
  const Count red = count(t_jrgba{1, 0, 0, 1}, 120, 40);
  EXPECT_GT(red.inside, 40);
  EXPECT_EQ(red.outside, 0);
}

TEST_F(TextfieldPaint, TheOwnersTextAndColourComeFirst) {
  t_object *x = redBox(true);
  TfView *v = view(x);
  settext(x, "");
  // The field holds "x" and its box is red, while the owner supplies its own text and a blue
  // colour. Blue without any red shows that both come from the owner.
  zel::test::ownerViewText() = "MMMM";
  settext(x, "x");
  paintIn(x, v);
  EXPECT_GT(count(t_jrgba{0, 0, 1, 1}, 120, 40).inside, 20);
  EXPECT_EQ(count(t_jrgba{1, 0, 0, 1}, 120, 40).inside, 0);
}

TEST_F(TextfieldPaint, AnEmptyTextShowsTheEmptyTextInTheThemeColour) {
  // The theme's colour, whatever it is: a green of the test's own.
  t_symbol *name = gensym("toolbar_searchbar_emptytext");
  const t_jrgba green{0, 0.8, 0, 1};
  t_jrgba was{0, 0, 0, 0}, wasOff{0, 0, 0, 0};
  // The theme may or may not have this colour already. It is registered if missing, and the old
  // value is put back at the end if there was one.
  const bool had = jcolor_getcolor(name, &was, &wasOff) == KERR_NONE;
  if (!had) jcolor_new(name, &green, nullptr, 0, name, gensym("test"), gensym("visible"));
  ASSERT_EQ(jcolor_setcolor(name, &green, &green), KERR_NONE);
  t_object *x = redBox();
  TfView *v = view(x);
  // The text was never set and is still empty, which is the condition for showing "emptytext".
  object_attr_setsym(tf(x), gensym("emptytext"), gensym("MMMM search"));
  paintIn(x, v);
  EXPECT_GT(count(green, 120, 40).inside, 20);
  // Neither a mid grey nor the box's red may appear, so the theme's colour is the only one in use.
  EXPECT_EQ(count(t_jrgba{0.5, 0.5, 0.5, 1}, 120, 40).inside, 0);
  EXPECT_EQ(count(t_jrgba{1, 0, 0, 1}, 120, 40).inside, 0);
  if (had) jcolor_setcolor(name, &was, &wasOff);
}

TEST_F(TextfieldPaint, TheEditingViewDrawsNothing) {
  t_object *x = redBox();
  TfView *v = view(x);
  settext(x, "MMMM WWWW");
  textfield_seteditview(tf(x), v->ob());
  paintIn(x, v);
  const Count red = count(t_jrgba{1, 0, 0, 1}, 120, 40);
  // Inside and outside are added together, as the view being edited in must not draw the text
  // anywhere.
  EXPECT_EQ(red.inside + red.outside, 0);
  textfield_seteditview(tf(x), nullptr);
  // Once editing has ended, the same view draws the text again.
  paintIn(x, v);
  EXPECT_GT(count(t_jrgba{1, 0, 0, 1}, 120, 40).inside, 20);
}

// ---- notifications ----

TEST_F(Textfield, AnAttributeChangeWithoutAPatcherPosts) {
  t_object *f = plainField();
  // Marked ready so that the change is handled in full; the field has no patcher to pass it on to,
  // which is what gets posted.
  textfield_cast(f)->ready = 1;
  object_attr_setlong(f, gensym("wordwrap"), 0);
  EXPECT_EQ(errors(), std::vector<std::string>{"textfield_notify: no patcher."});
  freeobject(f);
}

TEST_F(Textfield, WhichAttributesTellTheViewsAndWhichDropTheCache) {
  std::vector<std::string> heard;
  t_object *x = tfBox();
  view(x, &heard);
  settext(x, "told");
  drain();
  heard.clear();
  struct Case {
    const char *name;
    bool drops, tells;
  };
  // The attributes fall into three groups: those that affect the layout and are announced, those
  // that are only announced, and two, "dontsave" and "visible", that do neither.
  const Case cases[] = {{"textmargins", true, true}, {"wordwrap", true, true},    {"useellipsis", true, true},
                        {"justification", true, true}, {"textcolor", false, true}, {"noactivate", false, true},
                        {"readonly", false, true},   {"autoscroll", false, true}, {"wantsreturn", false, true},
                        {"wantstab", false, true},   {"underline", false, true},  {"editonclick", false, true},
                        {"dontsave", false, false},  {"visible", false, false}};
  for (const Case &c : cases) {
    layout(x, 300);
    // Touching announces the attribute without giving it a new value, so the outcome depends on
    // the attribute's name alone.
    object_attr_touch(tf(x), gensym(c.name));
    EXPECT_EQ(cached(x), !c.drops) << c.name;
    EXPECT_EQ(boxNotices(heard, c.name), c.tells ? 1 : 0) << c.name;
  }
}

// ---- through the kernel ----

TEST_F(Textfield, TheServiceTableReachesTheField) {
  // Installs the table through which the interface_ functions reach the field. It is taken out
  // again at the end, so the setting does not carry over into other tests.
  set_textfield_interface(&zelapp::textfield);
  t_object *x = tfBox(R"("patching_rect":[0,0,300,20])");
  EXPECT_EQ(interface_textfield_settext(tf(x), "through the table"), KERR_NONE);
  EXPECT_EQ(text(x), "through the table");
  double w = 1000, h = 0, m1 = 0, m2 = 0;
  long lines = 0;
  // The width goes in as the space available, 1000, and comes back as the width the text needs;
  // the lines below compare it with a direct measurement.
  interface_textfield_getlayoutinfo(tf(x), 1, &w, &h, &lines, &m1, &m2);
  EXPECT_EQ(w, layout(x, 1000, 0).width);
  EXPECT_EQ(lines, 1);
  interface_textfield_sizeboxtofittext(tf(x), gensym("patching_rect"), 0, 1000);
  EXPECT_EQ(rect(x, "patching_rect")[2], w);
  set_textfield_interface(nullptr);
}

TEST_F(Textfield, ABoxFromAPatcherFileGetsItsTextAndSize) {
  set_textfield_interface(&zelapp::textfield);
  // The box is built entirely from a patcher document, so its text has to reach the field without
  // any settext from the test.
  t_object *p = make(doc(PatcherTest::box("newobj", "hello there", "obj-1", R"(,"patching_rect":[10,10,20,20])")));
  ASSERT_NE(p, nullptr);
  t_object *x = jpatcher_get_firstobject(p);
  ASSERT_NE(x, nullptr);
  t_object *f = reinterpret_cast<t_jbox *>(x)->textfield;
  ASSERT_NE(f, nullptr);
  EXPECT_STREQ(textfield_getptr(f), "hello there");
  set_textfield_interface(nullptr);
}

TEST_F(Textfield, ASavedBoxCountsItsLinesAtItsOwnWidth) {
  set_textfield_interface(&zelapp::textfield);
  struct Case {
    const char *rect;
    bool wrapped;
  };
  // One short line fits a wide box: no count at all. A box narrower than
  // the text wraps it onto several lines, but not one a character.
  for (const Case &c : {Case{R"("patching_rect":[0,0,300,20])", false}, Case{R"("patching_rect":[0,0,60,20])", true}}) {
    SCOPED_TRACE(c.rect);
    t_object *x = tfBox(c.rect);
    settext(x, "loadbang and more");
    t_dictionary *d = dictionary_new();
    jbox_appendtodictionary(x, d);
    t_atom_long lines = 0;
    // The line count is written only when the text takes more than one line, so a missing entry is
    // the expected result for the wide box.
    const bool counted = dictionary_getlong(d, gensym("linecount"), &lines) == KERR_NONE;
    EXPECT_EQ(counted, c.wrapped);
    if (c.wrapped) {
      EXPECT_GT(lines, 1);
      // The text has 17 characters, so wrapping at a width of almost nothing would give far more
      // than 5 lines.
      EXPECT_LT(lines, 6) << "wrapped at the box's width, not at width 0";
    }
    freeobject(reinterpret_cast<t_object *>(d));
  }
  set_textfield_interface(nullptr);
}

TEST_F(Textfield, AppendtodictionaryStoresTheTextAsAString) {
  t_object *x = tfBox();
  settext(x, "saved text");
  t_dictionary *d = dictionary_new();
  object_method(tf(x), gensym("appendtodictionary"), d);
  // The entry is stored as a string, although reading it as an atom, as below, yields a symbol.
  EXPECT_EQ(dictionary_entryisstring(d, gensym("text")), 1);
  t_atom a;
  ASSERT_EQ(dictionary_getatom(d, gensym("text"), &a), KERR_NONE);
  EXPECT_STREQ(atom_getsym(&a)->s_name, "saved text");
  // A null dictionary has to be tolerated; the test passes this line if the call simply returns.
  object_method(tf(x), gensym("appendtodictionary"), nullptr);
  freeobject(reinterpret_cast<t_object *>(d));
}

}  // namespace

namespace {

// A box's saved text colour reaches its field, though the box reads its
// dictionary before it makes the field.
TEST_F(Textfield, TheSavedTextColourReachesTheField) {
  // The alpha of 0.5 and the red differ from the default of opaque black, so a field that missed
  // the saved value would be caught.
  t_object *x = tfBox(R"("textcolor":[1,0,0,0.5])");
  double c[4] = {0, 0, 0, 0};
  EXPECT_EQ(object_attr_getdouble_array(tf(x), gensym("textcolor"), 4, c), 4);
  EXPECT_EQ(std::vector<double>(c, c + 4), (std::vector<double>{1, 0, 0, 0.5}));
}

}  // namespace
