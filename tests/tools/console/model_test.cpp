// The console model: joining partial lines, its methods, counts, tables and
// notifications.

#include <thread>

#include "kernel/sys/sysmem_internal.h"
#include "kernel/sys/sysmem_testing.h"
#include "tests/tools/console/console_testing.h"

namespace zel::test {

using zel::console::zelwindow_poststring;

// Each test runs the drain by hand through pass(), so posted lines become rows at a point the test
// chooses.
class ConsoleModel : public PrivateModelTest {
 protected:
  // One drain pass of the model, as its queue element runs it.
  void pass() { zel::console::zelwindow_qfn(model_); }
};

TEST_F(ConsoleModel, JoiningPartialLines) {
  Poster *a = poster(gensym("A"));
  Poster *b = poster(gensym("B"));
  struct Post {
    long flags;
    Poster *from;
    const char *text;
  };
  // Each post is followed by one pass, so both result lists need an entry per post. Rows read
  // name, text and kind with bars between them, and the adds are running totals for the case.
  struct Case {
    const char *what;
    std::vector<Post> posts;
    std::vector<std::vector<std::string>> rowsAfterEachPass;
    std::vector<long> addsAfterEachPass;
  } cases[] = {
      {"shown at once, then completed", {{2 | 4, a, "a"}, {7, a, "b"}}, {{"A|a|0"}, {"A|a b|0"}}, {1, 2}},
      {"another object's line stands alone", {{2, a, "a"}, {7, b, "b"}}, {{}, {"B|b|0"}}, {0, 1}},
      {"empty start has no leading space", {{2, a, ""}, {1, a, "b"}}, {{}, {"A|b|0"}}, {0, 1}},
      {"flags 0 add nothing", {{0, a, "x"}}, {{}}, {0}},
      {"same-object flag after another's pending line", {{2, a, "a"}, {8 | 2, b, "c"}}, {{}, {"B|c|0"}}, {0, 1}},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    // Clear first and forget the notifications second, because clearing sends some of its own that
    // would spoil the counts.
    zel::console::zelwindow_clear(model_);
    heard_.clear();
    for (size_t i = 0; i < c.posts.size(); ++i) {
      zelwindow_poststring(model_, &c.posts[i].from->ob, 0, c.posts[i].flags, c.posts[i].text);
      pass();
      EXPECT_EQ(rowsOf(model_), c.rowsAfterEachPass[i]) << "pass " << i;
      EXPECT_EQ(adds(), c.addsAfterEachPass[i]) << "pass " << i;
    }
  }
}

TEST_F(ConsoleModel, GetsizeAndGetdata) {
  Poster *source = poster(gensym("print"));
  model_->loop = plain();
  zelwindow_poststring(model_, &source->ob, 2, 7, "careful");
  pass();
  // Starts at a value that is no valid size, so the check also shows that the method wrote its
  // answer.
  t_atom_long size = -1;
  object_method(model_, gensym("getsize"), &size);
  EXPECT_EQ(size, 1);

  Postrow *row = nullptr;
  t_object *object = nullptr, *loop = nullptr;
  const char *name = nullptr, *text = nullptr;
  long kind = -1;
  // Fills one variable for each pointer passed. The row number goes in as a pointer-sized value,
  // because object_method passes its arguments on untyped.
  object_method(model_, gensym("getdata"), (void *)0, &row, &object, &loop, &name, &text, &kind);
  EXPECT_NE(row, nullptr);
  EXPECT_EQ(object, &source->ob);
  EXPECT_EQ(loop, model_->loop);
  EXPECT_STREQ(name, "print");
  EXPECT_STREQ(text, "careful");
  EXPECT_EQ(kind, 2);

  Postrow *untouched = row;
  // Set to a real object again, so that the null found after the call must have been written by
  // it.
  object = &source->ob;
  // Index 1 is past the only row. Then just the object is set to null, and the row and text keep
  // what the first call left in them; a caller should therefore test the object or the size.
  object_method(model_, gensym("getdata"), (void *)1, &untouched, &object, &loop, &name, &text, &kind);
  EXPECT_EQ(object, nullptr);
  EXPECT_EQ(untouched, row);
  EXPECT_STREQ(text, "careful");
}

TEST_F(ConsoleModel, RowOfFreedObjectKeepsNameAndText) {
  auto *source = static_cast<Poster *>(object_alloc(posterClass()));
  source->postname = gensym("gone");
  zelwindow_poststring(model_, &source->ob, 0, 7, "last words");
  pass();
  freeobject(&source->ob);
  drainMain();
  // Any living object will do; starting from a non-null value shows that the method really clears
  // it.
  t_object *object = plain();
  const char *name = nullptr, *text = nullptr;
  // A caller may pass null for the answers it does not want. Name and text come from the row, so
  // they outlast the object that posted them.
  object_method(model_, gensym("getdata"), (void *)0, nullptr, &object, nullptr, &name, &text, nullptr);
  EXPECT_EQ(object, nullptr);
  EXPECT_STREQ(name, "gone");
  EXPECT_STREQ(text, "last words");
}

TEST_F(ConsoleModel, NewObjectAtAFreedAddressIsNotTheOldRowsObject) {
  auto *old = static_cast<Poster *>(object_alloc(posterClass()));
  zelwindow_poststring(model_, &old->ob, 0, 7, "old");
  pass();
  Postrow *row = lastRow(model_);
  // Kept only to compare addresses later; it is not followed once the object is freed.
  t_object *address = &old->ob;
  freeobject(address);
  drainMain();
  // A newcomer at that address gets a new serial, so the old row stays dead.
  EXPECT_EQ(zel::console::postrow_existingobject(row), nullptr);
  const uint64_t was = row->serial;
  auto *fresh = poster(gensym("fresh"));
  zelwindow_poststring(model_, &fresh->ob, 0, 7, "new");
  pass();
  EXPECT_NE(lastRow(model_)->serial, was);
  // Whether the address is used again is up to the allocator, so this check applies only when it
  // happened. The comparison of serials above holds in either case.
  if (&fresh->ob == address) {
    EXPECT_EQ(zel::console::postrow_existingobject(row), nullptr);
  }
}

// Freed on another thread: the object stops existing for the main thread's
// rows at once, though the main thread asked about it just before.
TEST_F(ConsoleModel, AnObjectFreedOnAnotherThreadStopsExistingAtOnce) {
  auto *source = static_cast<Poster *>(object_alloc(posterClass()));
  zelwindow_poststring(model_, &source->ob, 0, 7, "soon gone");
  pass();
  Postrow *row = lastRow(model_);
  // Asking once while the object lives matters: an answer remembered from here would make the
  // check after the thread fail.
  ASSERT_EQ(zel::console::postrow_existingobject(row), &source->ob);
  // The join makes sure that the free is complete. Nothing is drained between it and the next
  // check, so the object must be gone without any help from the main queue.
  std::thread([source] { freeobject(&source->ob); }).join();
  EXPECT_EQ(zel::console::postrow_existingobject(row), nullptr);
  drainMain();
}

TEST_F(ConsoleModel, ClearNotifiesUpdatedThenClearAndKeepsClassTable) {
  Poster *source = poster(gensym("print"));
  // Two errors (1), one warning (2) and two ordinary posts (0): five rows, with counts of 2 and 1.
  const long kinds[] = {1, 1, 2, 0, 0};
  for (long k : kinds) zelwindow_poststring(model_, &source->ob, k, 7, "x");
  pass();
  ASSERT_EQ(model_->state->rows.size(), 5u);
  EXPECT_EQ(model_->state->errors.load(), 2);
  EXPECT_EQ(model_->state->warnings.load(), 1);
  heard_.clear();
  object_method(model_, gensym("clear"));
  ASSERT_EQ(heard_.size(), 2u);
  // The order matters to clients: first the update with 0, when nothing is left to count, then the
  // clear.
  EXPECT_EQ(heard_[0], (std::pair<std::string, t_ptr_int>("zelwindow_updated", 0)));
  EXPECT_EQ(heard_[1].first, "clear");
  t_atom_long size = -1;
  object_method(model_, gensym("getsize"), &size);
  EXPECT_EQ(size, 0);
  EXPECT_EQ(model_->state->errors.load(), 0);
  t_atom_long count = 0;
  // Clearing keeps the count of 5 for the class, whereas deleting rows one by one lowers it, as
  // DeletingRowsCountsDownTheClassTable shows.
  EXPECT_EQ(hashtab_lookuplong(model_->state->classes, gensym("testposter"), &count), 0);
  EXPECT_EQ(count, 5);
}

// A client that reads the rows it was shown while it hears "clear".
struct RowReader {
  // The header has to come first, since the kernel handles the whole struct through a t_object
  // pointer.
  t_object ob;
  // Borrowed from the test, as is the list of texts; both must stay alive until the reader is
  // detached.
  const std::vector<Postrow *> *rows;
  std::vector<std::string> *texts;  // read during "clear"
  long long live;                   // the kernel's live blocks then
};

TEST_F(ConsoleModel, ClearedRowsLiveUntilTheClearNoticeReturns) {
  // A static set up by a lambda, so the class is made and registered once however often the test
  // body runs.
  static t_class *c = [] {
    t_class *k = class_new("testrowreader", nullptr, nullptr, sizeof(RowReader), nullptr, 0);
    class_addmethod(k, asMethod(+[](RowReader *x, t_symbol *, t_symbol *msg, t_object *, void *) {
                      // Other notices, such as the update that comes before the clear, are ignored
                      // so that the reading happens at the right moment.
                      if (msg != gensym("clear")) return;
                      x->live = zel::sysmem::liveAllocations();
                      for (Postrow *r : *x->rows) x->texts->push_back(r->text);
                    }),
                    "notify", atomtype_cant, 0);
    class_register(gensym("nobox"), k);
    return k;
  }();
  Poster *source = poster(gensym("print"));
  constexpr int kRows = 40;
  for (int i = 0; i < kRows; ++i) zelwindow_poststring(model_, &source->ob, 0, 7, ("row " + std::to_string(i)).c_str());
  pass();
  ASSERT_EQ(model_->state->rows.size(), (size_t)kRows);
  // A copy of the pointers, because clearing empties the model's own list while the reader still
  // has to find the rows.
  const std::vector<Postrow *> shown = model_->state->rows;
  std::vector<std::string> texts;
  auto *reader = make<RowReader>(c);
  reader->rows = &shown;
  reader->texts = &texts;
  object_attach_byptr(reader, model_);
  zel::console::zelwindow_clear(model_);
  // Counted straight after the clear and before the detach, so the difference from the reader's
  // count reflects the clear. Had the rows been freed before the notice, both counts would lack
  // them and the difference would fall short of 40.
  const long long after = zel::sysmem::liveAllocations();
  object_detach_byptr(reader, model_);
  ASSERT_EQ(texts.size(), (size_t)kRows);
  for (int i = 0; i < kRows; ++i) EXPECT_EQ(texts[(size_t)i], "row " + std::to_string(i));
  // The rows (one block each) went after the notice.
  EXPECT_GE(reader->live - after, kRows);
}

TEST_F(ConsoleModel, DeletingRowsCountsDownTheClassTable) {
  Poster *printer = poster(gensym("print"));
  for (int i = 0; i < 3; ++i) zelwindow_poststring(model_, &printer->ob, 0, 7, "p");
  pass();
  // A copy, since deleting changes the list inside the model while this one supplies the pointers
  // for both calls.
  std::vector<Postrow *> rows = model_->state->rows;
  t_atom_long count = 0;
  // Removes two of the three rows, so the class count goes from 3 to 1.
  zel::console::zelwindow_delete(model_, rows.data(), 2);
  ASSERT_EQ(hashtab_lookuplong(model_->state->classes, gensym("testposter"), &count), 0);
  EXPECT_EQ(count, 1);
  heard_.clear();
  zel::console::zelwindow_delete(model_, rows.data() + 2, 1);
  // At zero the entry leaves the table altogether: a non-zero result from the lookup means not
  // found.
  EXPECT_NE(hashtab_lookuplong(model_->state->classes, gensym("testposter"), &count), 0);
  EXPECT_TRUE(model_->state->rows.empty());
  // Deleting the last row is announced as a single "clear", without the update that
  // zelwindow_clear sends before its own.
  ASSERT_EQ(heard_.size(), 1u);
  EXPECT_EQ(heard_[0].first, "clear");
}

TEST_F(ConsoleModel, UpdatedTellsCountChanges) {
  Poster *source = poster(gensym("s"));
  struct Case {
    const char *what;
    std::vector<long> kinds;
    // An error outranks a warning: both together give -1, a warning alone -2, and ordinary posts
    // alone 1. If nothing was posted, no update is sent.
    std::vector<t_ptr_int> updates;
  } cases[] = {
      {"a warning then an error", {2, 1}, {-1}},
      {"posts only", {0, 0}, {1}},
      {"a warning only", {2}, {-2}},
      {"nothing new", {}, {}},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    // The model is not emptied between cases, so the update tells what changed since the last one
    // and not the totals. Posts alone give 1 even though the earlier error is still listed.
    for (long k : c.kinds) zelwindow_poststring(model_, &source->ob, k, 7, "x");
    pass();
    // Forgets what the pass itself announced, so that only the notices of the next call are
    // examined.
    heard_.clear();
    zel::console::zelwindow_pvqfn(model_);
    std::vector<t_ptr_int> updates;
    for (const auto &h : heard_)
      if (h.first == "zelwindow_updated") updates.push_back(h.second);
    EXPECT_EQ(updates, c.updates);
  }
}

TEST_F(ConsoleModel, ConsoleText) {
  zelwindow_poststring(model_, &poster(gensym("print"))->ob, 0, 7, "hello");
  zelwindow_poststring(model_, nullptr, 0, 7, "x");
  pass();
  // Each row ends in a newline. A named row puts its name and a colon in front, and a row without
  // an object gives its text alone.
  EXPECT_EQ(zel::console::zelwindow_gettext(model_->state->rows.data(), 2), juce::String("print: hello\nx\n"));
  // The handle starts empty and the method sizes it. The test made it, so the test frees it.
  t_handle h = sysmem_newhandle(0);
  object_method(model_, gensym("getalltext"), h);
  // 15 characters plus the closing zero, so the handle must be 16 bytes.
  EXPECT_EQ(sysmem_handlesize(h), (t_ptr_size)std::strlen("print: hello\nx\n") + 1);
  EXPECT_STREQ(*h, "print: hello\nx\n");
  sysmem_freehandle(h);
}

TEST_F(ConsoleModel, GlobalModelIsBoundAndRegistered) {
  t_object *global = zel::console::zelwindow_global();
  ASSERT_NE(global, nullptr);
  EXPECT_EQ(gensym("__zelwindow__")->s_thing, global);
  t_symbol *space = nullptr, *name = nullptr;
  EXPECT_EQ(object_findregisteredbyptr(&space, &name, global), 0);
  EXPECT_EQ(space, gensym("nobox"));
  Heard heard;
  Client *c = client(global, &heard);
  object_method(global, gensym("clear"));
  EXPECT_FALSE(heard.empty());
  // The global model outlives this test while heard is a local variable, so the client must be
  // detached before heard goes out of scope.
  object_detach_byptr(c, global);
  EXPECT_NE(class_findbyname(gensym("nobox"), gensym("zelwindow")), nullptr);
  EXPECT_NE(class_findbyname(gensym("nobox"), gensym("searchrow")), nullptr);
}

TEST_F(ConsoleModel, NamedPatcherEntersTableOnlyWhenAttached) {
  t_object *named = patcher();
  // Only this patcher gets a name, which is what decides whether it enters the table.
  object_attr_setsym(named, gensym("name"), gensym("synth"));
  t_object *unnamed = patcher();
  Poster *inNamed = poster(gensym("a"));
  Poster *inUnnamed = poster(gensym("b"));
  // Storing a patcher under "#P" is what makes it count as the one the object sits in.
  object_obex_store(inNamed, gensym("#P"), named);
  object_obex_store(inUnnamed, gensym("#P"), unnamed);
  zelwindow_poststring(model_, &inNamed->ob, 0, 7, "x");
  zelwindow_poststring(model_, &inUnnamed->ob, 0, 7, "y");
  pass();
  t_atom_long v = 0;
  // The tables are keyed by address: the cast only fits the pointer to the key type, and the key
  // is not a real symbol. A result of 0 means found.
  EXPECT_EQ(hashtab_lookuplong(model_->state->patchers, reinterpret_cast<t_symbol *>(named), &v), 0);
  EXPECT_NE(hashtab_lookuplong(model_->state->patchers, reinterpret_cast<t_symbol *>(unnamed), &v), 0);
  EXPECT_EQ(hashtab_lookuplong(model_->state->objects, reinterpret_cast<t_symbol *>(&inNamed->ob), &v), 0);
}

// A named patcher the model cannot attach to (it keeps no extension store,
// so it cannot be registered) would never tell the model of its "free".
TEST_F(ConsoleModel, ANamedPatcherThatCannotBeAttachedStaysOutOfTheTable) {
  struct Storeless {
    t_object ob;
    t_symbol *name;
  };
  static t_class *c = [] {
    t_class *k = class_new("teststorelesspatcher", nullptr, nullptr, sizeof(Storeless), nullptr, 0);
    class_addattr(k, attr_offset_new("name", gensym("symbol"), 0, nullptr, nullptr, offsetof(Storeless, name)));
    // An offset of -1 says that objects of this class have no extension store.
    class_obexoffset_set(k, -1);
    class_register(gensym("nobox"), k);
    return k;
  }();
  auto *storeless = make<Storeless>(c);
  storeless->name = gensym("unattachable");
  // Checks the premise first: attaching fails for this patcher. The name set above matters too,
  // since an unnamed patcher would stay out of the table anyway.
  ASSERT_NE(object_attach_byptr_register(model_, storeless, gensym("nobox")), 0);
  Poster *inside = poster(gensym("a"));
  object_obex_store(inside, gensym("#P"), &storeless->ob);
  // The kernel does find the patcher, so its absence from the table cannot come from the lookup of
  // the enclosing patcher.
  ASSERT_EQ(object_patcher(&inside->ob), &storeless->ob);
  zelwindow_poststring(model_, &inside->ob, 0, 7, "x");
  pass();
  // The failed attachment must not cost the row: the line is posted as usual.
  ASSERT_EQ(rowsOf(model_), std::vector<std::string>{"a|x|0"});
  t_atom_long v = 0;
  EXPECT_NE(hashtab_lookuplong(model_->state->patchers, reinterpret_cast<t_symbol *>(&storeless->ob), &v), 0);
  // Also rules out an entry for this patcher under some other key.
  EXPECT_EQ(hashtab_getsize(model_->state->patchers), 0);
  // The row's own object still entered the object table.
  EXPECT_EQ(hashtab_lookuplong(model_->state->objects, reinterpret_cast<t_symbol *>(&inside->ob), &v), 0);
}

}  // namespace zel::test
