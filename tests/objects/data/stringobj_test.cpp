// The "string" box, its wrapper "stringwrap", the registry of texts and
// the framework the "string." operators are built on.

#include <algorithm>
#include <atomic>
#include <thread>

#include "tests/objects/data/stringobj_testing.h"

namespace zel::test {
namespace {

class StringBox : public StringTest {};

TEST_F(StringBox, BoxesOfOneNameShareTheTextAndOnlyTheReceiverSends) {
  t_object *a = make("string", "hello @name s1");
  // The second box gives a name but no text, and joining must not wipe what the first one stored:
  // s1 still reads "hello".
  t_object *b = make("string", "@name s1");
  ASSERT_NE(a, nullptr);
  ASSERT_NE(b, nullptr);
  EXPECT_EQ(textNamed(gensym("s1")), "hello");
  Listener &heardA = listen(a, 0);
  Listener &heardB = listen(b, 0);
  // The shared text changes for both boxes, but the outlet of a stays silent because the message
  // arrived at b.
  send(b, 0, "world");
  EXPECT_EQ(textNamed(gensym("s1")), "world");
  EXPECT_TRUE(heardA.take().empty());
  EXPECT_EQ(texts(heardB.take()), std::vector<std::string>{"world"});
}

TEST_F(StringBox, TheLeftInletSetsAndSendsTheRightOnlySets) {
  t_object *x = make("string", "@name s2");
  Listener &heard = listen(x, 0);
  send(x, 0, "1 2.5 foo");
  // The raw lines are checked once here: the outlet sends the name of the text, "string s2", and
  // not the text. Further down texts() looks the name up.
  std::vector<std::string> got = heard.take();
  ASSERT_EQ(got.size(), 1u);
  EXPECT_EQ(got[0], "string s2");
  EXPECT_EQ(textNamed(gensym("s2")), "1 2.5 foo");
  send(x, 1, "7 bar");
  EXPECT_TRUE(heard.take().empty());
  EXPECT_EQ(textNamed(gensym("s2")), "7 bar");
  send(x, 0, "bang");
  EXPECT_EQ(texts(heard.take()), std::vector<std::string>{"7 bar"});
  // The word emptystring is taken as a text of no characters, not as those eleven letters.
  send(x, 0, "emptystring");
  EXPECT_EQ(texts(heard.take()), std::vector<std::string>{""});
}

TEST_F(StringBox, EditingMessagesChangeTheTextWithoutSending) {
  t_object *x = make("string", "x");
  Listener &heard = listen(x, 0);
  // The atoms are joined by a space but nothing is put between them and the old text, so "x"
  // becomes "xfoo bar".
  send(x, 0, "append foo bar");
  EXPECT_EQ(boxText(x), "xfoo bar");
  send(x, 0, "clear");
  EXPECT_EQ(boxText(x), "");
  // The right inlet refills the box without sending, which keeps the final check for silence
  // valid.
  send(x, 1, "x");
  send(x, 0, "prepend foo");
  EXPECT_EQ(boxText(x), "foox");
  EXPECT_TRUE(heard.take().empty());
}

TEST_F(StringBox, AtomsKeepCommasInTheirSymbols) {
  t_object *x = make("string");
  Listener &heard = listen(x, 1);
  std::vector<std::string> typed;
  // The handler records types as well as text, since 1 and a symbol "1" would look alike in a
  // plain line. It holds typed by reference, so typed has to outlive the messages.
  heard.onMessage = [&](t_symbol *s, long count, t_atom *a) { typed.push_back(typedText(s, count, a)); };
  send(x, 1, "1 2.5 foo, bar");
  send(x, 0, "atoms");
  // The comma stays attached to its word, giving one symbol "foo," and four atoms in total.
  EXPECT_EQ(typed, std::vector<std::string>{"sel=[list] n=4 long:1 float:2.5 sym:[foo,] sym:[bar]"});
}

TEST_F(StringBox, LengthCountsCharacters) {
  t_object *x = make("string");
  // The text has three bytes, two for the accented letter and one for the digit, so a length of 2
  // means characters are counted. The literal is in two parts because the digit would otherwise be
  // read as part of the hex escape.
  stringobj_stringproc(x, "\xC3\xA9" "1");
  EXPECT_EQ(object_attr_getlong(x, gensym("length")), 2);
}

TEST_F(StringBox, DictionaryAndArrayAreRefused) {
  t_object *x = make("string", "keep");
  console_.take();
  for (const char *selector : {"dictionary", "array"}) {
    // Each refused selector must give exactly one warning and leave the text "keep" alone.
    send(x, 0, std::string(selector) + " d1");
    std::vector<ConsoleLine> lines = console_.take();
    ASSERT_EQ(lines.size(), 1u) << selector;
    EXPECT_EQ(lines[0].kind, postkind_warning);
    EXPECT_NE(lines[0].text.find(std::string("doesn't understand '") + selector + "'"), std::string::npos);
  }
  EXPECT_EQ(boxText(x), "keep");
}

TEST_F(StringBox, StringByNameCopiesTheTextAndAnUnknownNameBecomesTheText) {
  t_object *src = make("string", "copied @name src1");
  t_object *x = make("string");
  send(x, 0, "string src1");
  EXPECT_EQ(boxText(x), "copied");
  // Clearing the receiver shows whether it took a copy: if the two shared one text, src1 would be
  // empty as well.
  send(x, 0, "clear");
  EXPECT_EQ(textNamed(gensym("src1")), "copied") << "copied, not shared";
  send(x, 0, "string nosuchname");
  EXPECT_EQ(boxText(x), "nosuchname");
  (void)src;
}

TEST_F(StringBox, RegisterWritesTheGeneratedNameBack) {
  t_string *s = string_new_lock("mine");
  // A null name asks for a generated one, and the call writes it back through the pointer.
  t_symbol *name = nullptr;
  ASSERT_NE(stringobj_register(reinterpret_cast<t_object *>(s), &name), nullptr);
  ASSERT_NE(name, nullptr);
  EXPECT_EQ(stringobj_namefromptr(reinterpret_cast<t_object *>(s)), name);
  EXPECT_EQ(textNamed(name), "mine");
  // The clone is a separate object owned by the caller, so it is freed here and not released.
  t_object *copy = stringobj_findregistered_clone(name);
  ASSERT_NE(copy, nullptr);
  EXPECT_NE(copy, reinterpret_cast<t_object *>(s));
  EXPECT_STREQ(string_getptr(reinterpret_cast<t_string *>(copy)), "mine");
  freeobject(copy);
  long count = 0;
  t_atom *atoms = nullptr;
  // The list arrives in a block the caller must free. For this text it is one symbol; a name that
  // is not registered gives KERR_GENERIC.
  ASSERT_EQ(stringobj_toatomlist(name, &count, &atoms), KERR_NONE);
  ASSERT_EQ(count, 1);
  EXPECT_EQ(atoms[0].a_w.w_sym, gensym("mine"));
  sysmem_freeptr(atoms);
  EXPECT_EQ(stringobj_toatomlist(gensym("no text has this name"), &count, &atoms), KERR_GENERIC);
  // This gives up the last reference, so the name disappears with the text and the lookup returns
  // null.
  object_release(reinterpret_cast<t_object *>(s));
  EXPECT_EQ(stringobj_findregistered_retain(name), nullptr);
}

TEST_F(StringBox, RenamingDropsTheOldValue) {
  t_object *x = make("string", "old @name r1");
  make("string", "other @name r2");
  // The box drops r1 and takes up the text already stored as r2, so it reads "other". It was the
  // sole holder of r1, which is therefore gone.
  object_attr_setsym(x, gensym("name"), gensym("r2"));
  EXPECT_EQ(boxText(x), "other");
  EXPECT_EQ(stringobj_findregistered_retain(gensym("r1")), nullptr) << "no holder kept r1";
}

// The wrapper is an object without a box, so these tests create it by class and call its methods
// directly instead of sending messages through inlets.
class StringWrap : public StringTest {
 protected:
  t_object *wrap(const std::string &args = "") {
    std::vector<t_atom> a = atoms(args);
    auto *w = static_cast<t_object *>(
        object_new_typed(gensym("nobox"), gensym("stringwrap"), (long)a.size(), a.data()));
    // Objects in owned_ are freed by the fixture, so a test must not free the wrapper itself.
    if (w) owned_.push_back(w);
    return w;
  }
  // A null argument calls the method with a count of 0, otherwise exactly one atom is passed.
  t_zel_err call(t_object *w, const char *selector, t_atom *arg, t_atom *rv) {
    return object_method_typed(w, gensym(selector), arg ? 1 : 0, arg, rv);
  }
};

TEST_F(StringWrap, ParseAndStringifyRoundTripJsonEscapes) {
  t_object *w = wrap();
  ASSERT_NE(w, nullptr);
  t_atom arg, rv;
  // The result starts as a symbol, so finding an object in it later shows that the method filled
  // it in.
  atom_setsym(&rv, gensym("none"));
  // Without the C++ escapes this is the JSON string "a\"b". Parsing yields the three characters
  // a"b; stringify puts the backslash back but adds no quotes around the result.
  atom_setsym(&arg, gensym("\"a\\\"b\""));
  EXPECT_EQ(call(w, "parse", &arg, &rv), 0);
  EXPECT_EQ(boxText(w), "a\"b");
  ASSERT_EQ(call(w, "stringify", nullptr, &rv), 0);
  ASSERT_EQ(rv.a_type, atomtype_obj);
  EXPECT_STREQ(string_getptr(reinterpret_cast<t_string *>(rv.a_w.w_obj)), "a\\\"b");
  // The string returned by stringify is owned by the caller.
  freeobject(rv.a_w.w_obj);

  // A JSON number is accepted and stored as its text.
  atom_setsym(&arg, gensym("12"));
  EXPECT_EQ(call(w, "parse", &arg, &rv), 0);
  EXPECT_EQ(boxText(w), "12");

  console_.take();
  // A JSON object is refused: the call gives -1, posts one line and keeps the earlier text "12".
  atom_setsym(&arg, gensym("{\"k\": 1}"));
  EXPECT_EQ(call(w, "parse", &arg, &rv), -1);
  EXPECT_EQ(boxText(w), "12");
  std::vector<ConsoleLine> lines = console_.take();
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_NE(lines[0].text.find("could not parse text to stringobj"), std::string::npos);

  // Text that is not JSON also gives -1, but here the raw text is stored, so -1 does not by itself
  // mean that nothing changed.
  atom_setsym(&arg, gensym("not json here"));
  EXPECT_EQ(call(w, "parse", &arg, &rv), -1);
  EXPECT_EQ(boxText(w), "not json here");
}

TEST_F(StringWrap, GetGivesANewCopy) {
  t_object *w = wrap("abc");
  t_atom rv;
  atom_setsym(&rv, gensym("none"));
  ASSERT_EQ(call(w, "get", nullptr, &rv), 0);
  ASSERT_EQ(rv.a_type, atomtype_obj);
  auto *copy = reinterpret_cast<t_string *>(rv.a_w.w_obj);
  EXPECT_STREQ(string_getptr(copy), "abc");
  // Changing the copy must leave the wrapper at "abc", which shows that the two share no text.
  string_append(copy, "d");
  EXPECT_EQ(boxText(w), "abc");
  freeobject(reinterpret_cast<t_object *>(copy));
}

// ---- the framework, through operators

class TextFramework : public StringTest {};

// A kernel outlet drops an empty list before it arrives, so the bare "list"
// goes straight to the object's own method.
TEST_F(TextFramework, ABareListChangesNothingAndSendsNothing) {
  t_object *op = make("string.concat", "R");
  t_object *box = make("string", "kept");
  Listener &fromOp = listen(op, 0);
  Listener &fromBox = listen(box, 0);
  t_atom left;
  atom_setsym(&left, gensym("L"));
  // This message with one atom is the control: it shows that typedmess reaches the operator, so
  // the silence after the empty lists below means something.
  typedmess(op, gensym("list"), 1, &left);
  EXPECT_EQ(texts(fromOp.take()), std::vector<std::string>{"LR"}) << "the direct path reaches the object";
  typedmess(op, gensym("list"), 0, nullptr);
  typedmess(box, gensym("list"), 0, nullptr);
  EXPECT_TRUE(fromOp.take().empty());
  EXPECT_TRUE(fromBox.take().empty());
  EXPECT_EQ(inputText(op, 0), "L");
  EXPECT_EQ(boxText(box), "kept");
  // The shared setter is called directly as well. With no atoms it returns -1 before it touches
  // the stored "L" or sends.
  EXPECT_EQ(stringobj_setatoms(op, nullptr, 0, nullptr, STRINGOBJ_KIND_LIST), -1);
  EXPECT_TRUE(fromOp.take().empty());
  EXPECT_EQ(inputText(op, 0), "L");
}

TEST_F(TextFramework, EmptystringOnTheLeftEmptiesTheInputAndBangs) {
  t_object *x = make("string.concat", "R");
  Listener &heard = listen(x, 0);
  send(x, 0, "L");
  // The "LR" from the first message is thrown away, so the next take holds just what emptystring
  // caused.
  heard.take();
  send(x, 0, "emptystring");
  // The left input is now empty and the right one still holds "R", so the result is "R" alone.
  EXPECT_EQ(texts(heard.take()), std::vector<std::string>{"R"});
}

TEST_F(TextFramework, RightInletStoresAndABangUsesIt) {
  t_object *x = make("string.concat");
  Listener &heard = listen(x, 0);
  send(x, 1, "tail");
  EXPECT_TRUE(heard.take().empty());
  send(x, 0, "head");
  EXPECT_EQ(texts(heard.take()), std::vector<std::string>{"headtail"});
  // The bang repeats the join from the two stored inputs and needs no new text.
  send(x, 0, "bang");
  EXPECT_EQ(texts(heard.take()), std::vector<std::string>{"headtail"});
}

TEST_F(TextFramework, StringByNameIsCopiedAndAnUnknownNameIsText) {
  t_object *src = make("string", "named @name fw1");
  t_object *x = make("string.reverse");
  Listener &heard = listen(x, 0);
  // The name is looked up and its text reversed: "named" becomes "deman". A name nobody registered
  // is itself taken as the text and reversed.
  send(x, 0, "string fw1");
  EXPECT_EQ(texts(heard.take()), std::vector<std::string>{"deman"});
  send(x, 0, "string fw_unregistered");
  EXPECT_EQ(texts(heard.take()), std::vector<std::string>{"deretsigernu_wf"});
  (void)src;
}

TEST_F(TextFramework, DictionaryIsRefusedByEveryOperator) {
  for (const char *name : {"string.concat", "string.length", "string.passcmp", "array.join"}) {
    t_object *x = make(name);
    ASSERT_NE(x, nullptr) << name;
    // Creating the box may post lines of its own, so the console is emptied before the one
    // expected line is counted.
    console_.take();
    send(x, 0, "dictionary d1");
    std::vector<ConsoleLine> lines = console_.take();
    ASSERT_EQ(lines.size(), 1u) << name;
    EXPECT_NE(lines[0].text.find("doesn't understand 'dictionary'"), std::string::npos) << name;
  }
}

TEST_F(TextFramework, ZeroCountsStillGetTheMutex) {
  // The class asks for no inputs, outputs or extra sizes. The order matters: the class is set up
  // before it is registered, and the object is allocated before its own setup.
  t_class *c = class_new("stringtest_bare", nullptr, nullptr, sizeof(t_object), nullptr, 0);
  stringobj_setupclass(c, 0, 0, 0);
  class_register(gensym("nobox"), c);
  auto *x = static_cast<t_object *>(object_alloc(c));
  stringobj_setupobject_direct(x, 0, 0);
  t_object *m = nullptr;
  object_obex_lookup(x, gensym("lock"), &m);
  EXPECT_NE(m, nullptr);
  // Locking with a null record is allowed when the counts are zero, and each successful lock is
  // paired with an unlock.
  EXPECT_EQ(stringobj_lock_direct(x, nullptr, 0, 0), KERR_NONE);
  stringobj_unlock(x, nullptr);
  EXPECT_EQ(stringobj_lock_direct(x, nullptr, 0, 0), KERR_NONE) << "unlocked again";
  stringobj_unlock(x, nullptr);
  freeobject(x);
}

TEST_F(TextFramework, FreeingReleasesOutputsThatAnotherHolderKeeps) {
  t_object *x = make("string.concat", "b");
  Listener &heard = listen(x, 0);
  send(x, 0, "a");
  std::vector<std::string> got = heard.take();
  ASSERT_EQ(got.size(), 1u);
  // The line reads "string <name>", and the seven characters of the word and its space are cut off
  // to get the name.
  t_symbol *name = gensym(got[0].substr(7).c_str());
  t_object *held = stringobj_findregistered_retain(name);
  ASSERT_NE(held, nullptr);
  // The listeners hang on the outlets of x, so they go first. x is then taken out of owned_, or
  // the fixture would free it a second time.
  listeners_.clear();
  owned_.erase(std::find(owned_.begin(), owned_.end(), x));
  freeobject(x);
  EXPECT_STREQ(string_getptr(reinterpret_cast<t_string *>(held)), "ab");
  // This lookup adds a second reference to the one in held, which is why two releases follow.
  // After the second, the name is gone.
  EXPECT_EQ(stringobj_findregistered_retain(name), held) << "still registered";
  stringobj_release(held);
  stringobj_release(held);
  EXPECT_EQ(stringobj_findregistered_retain(name), nullptr);
}

TEST_F(TextFramework, AReceiverMayReadByNameAndSendBackWithoutDeadlock) {
  t_object *x = make("string.concat", "!");
  Listener &heard = listen(x, 0);
  // This sender feeds the left inlet of the same box that heard listens to, so a message sent from
  // the handler enters the operator again before the first send has returned.
  Sender &back = sender(x, 0);
  int depth = 0;
  std::vector<std::string> seen;
  heard.onMessage = [&](t_symbol *, long count, t_atom *atoms) {
    if (count != 1) return;
    // Reading by name takes the lock of the text while the operator is still sending. If the
    // operator kept its locks during output, this read or the message back could wait for ever.
    seen.push_back(textNamed(atoms[0].a_w.w_sym));
    // Each round adds one "!" to the text just read: a!, a!!, a!!!. The depth stops it after the
    // third.
    if (++depth < 3) outlet_anything(back.outlet(), gensym("string"), 1, atoms);
  };
  send(x, 0, "a");
  EXPECT_EQ(seen, (std::vector<std::string>{"a!", "a!!", "a!!!"}));
}

TEST_F(TextFramework, PasscmpSizesItsLockRecordForManyPatterns) {
  std::string args;
  // Builds the twelve patterns pa to pl, so the box has outlets 0 to 11 for matches and outlet 12
  // for text that matches none.
  for (char c = 'a'; c < 'a' + 12; ++c) args += std::string("p") + c + " ";
  t_object *x = make("string.passcmp", args);
  ASSERT_NE(x, nullptr);
  EXPECT_GE(stringobj_lockrecord_size(x), 8 + 13);
  Listener &eleven = listen(x, 11);
  Listener &none = listen(x, 12);
  send(x, 0, "pl tail");
  EXPECT_EQ(texts(eleven.take()), std::vector<std::string>{"pl tail"});
  send(x, 0, "zzz");
  EXPECT_EQ(texts(none.take()), std::vector<std::string>{"zzz"});
  // A third message after a match and a miss shows that both paths gave back what they had locked.
  send(x, 0, "pl again");
  EXPECT_EQ(texts(eleven.take()), std::vector<std::string>{"pl again"}) << "locks were all released";
}

// Whether the text is made of whole words "one" and "two" only.
bool onlyWords(const std::string &t) {
  // Both words have three letters, so the text is checked in steps of three. "onetwo" passes,
  // "oneon" fails on its short last piece, and an empty text passes.
  for (size_t i = 0; i < t.size(); i += 3)
    if (t.compare(i, 3, "one") != 0 && t.compare(i, 3, "two") != 0) return false;
  return true;
}

// Two boxes write one named text on two threads while a third thread reads
// it by name; run under ThreadSanitizer in CI.
TEST_F(StringBox, TwoWritersAndAReaderByName) {
  // Both boxes use one name, so every write from either thread goes to the same text.
  t_object *a = make("string", "@name shared_tsan");
  t_object *b = make("string", "@name shared_tsan");
  std::atomic<bool> readerDone{false};
  std::atomic<long> reads{0};
  // The writers keep going until the reader has made all its reads, so the
  // three overlap however the threads are scheduled.
  auto writer = [&](t_object *box, const char *word) {
    for (int i = 0; i < 300 || !readerDone.load(); ++i) {
      t_atom atom;
      atom_setsym(&atom, gensym(word));
      // "list" replaces the text and "append" adds to it, so the text keeps being cut back to one
      // word and does not grow for the whole run.
      object_method_typed(box, gensym("list"), 1, &atom, nullptr);
      object_method_typed(box, gensym("append"), 1, &atom, nullptr);
    }
  };
  std::thread reader([&] {
    for (int i = 0; i < 2000; ++i) {
      std::string t = textNamed(gensym("shared_tsan"));
      // A reader that saw a half-finished write would find a broken word here. The check must not
      // be an ASSERT, which would leave the lambda before readerDone is set and keep the writers
      // running for ever.
      EXPECT_TRUE(onlyWords(t)) << t;
      ++reads;
    }
    readerDone = true;
  });
  std::thread w1(writer, a, "one"), w2(writer, b, "two");
  // All three threads use the local variables by reference or through the boxes, so they are
  // joined before anything leaves scope.
  w1.join();
  w2.join();
  reader.join();
  EXPECT_EQ(reads.load(), 2000);
  std::string last = textNamed(gensym("shared_tsan"));
  // Whichever writer finishes last ends with an append to a text that already holds a word, so at
  // least two words, six characters, remain.
  EXPECT_TRUE(onlyWords(last) && last.size() >= 6) << last;
}

}  // namespace
}  // namespace zel::test
