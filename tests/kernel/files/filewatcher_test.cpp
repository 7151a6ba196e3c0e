/*
 * Drives file watchers with real changes in a folder "w" and checks what their owners hear. A
 * change sets the watcher's clock from another thread; a test waits for a steady due time, then
 * polls the scheduler at that time, which sends "filechanged" to the owner. Recorder supplies that
 * owner and holds the list it fills. The client and plug-in fixtures build on the FileWatcher
 * fixture, which makes the watchers and frees those it keeps. The subscription count and the
 * watcher thread's state show whether a watcher has let go of its folder.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "kernel/core/object_method_internal.h"
#include "kernel/files/files_testing.h"
#include "tests/kernel/files/filewatch_testing.h"
#include "tests/support/test_console.h"
#include "zel/host/files.h"

namespace {

using zel::test::WatchWorld;

// One notification as the owner heard it. A client's owner gets no arguments, so its entries carry
// an empty name and path 0, and tests only count them.
struct Change {
  std::string name;
  short path;
};

// An owner that records every "filechanged" and may act on it.
struct Owner {
  // Must stay the first member: kernel pointers to the object are cast to Owner * and back without
  // adjustment.
  t_object ob;
  // Points into the Recorder. The kernel allocates an Owner by size alone and runs no C++
  // constructors, so a vector or function held here by value would never be constructed.
  std::vector<Change> *changes;
  std::function<void()> *onChange;
};

// The path id arrives widened to a pointer and is narrowed back to a short; a null name is stored
// as "".
void ownerChanged(Owner *x, const char *name, void *path) {
  x->changes->push_back({name ? name : "", static_cast<short>(reinterpret_cast<intptr_t>(path))});
  // The change is recorded first, so it counts even when the hook frees clients. An empty
  // std::function would throw if called, hence the test.
  if (*x->onChange) (*x->onChange)();
}

// A client's owner is told without arguments.
void clientOwnerChanged(Owner *x) { ownerChanged(x, "", nullptr); }

// The first call registers both classes, whichever is asked for, and later calls reuse them. They
// differ in how "filechanged" is declared: one takes the raw name and path, the other nothing.
t_class *ownerClass(bool client) {
  static t_class *const classes[2] = {[] {
                                        t_class *k = class_new("fwtest_owner", nullptr, nullptr, sizeof(Owner),
                                                               nullptr, 0, 0);
                                        class_addmethod(k, zel::asMethod(ownerChanged), "filechanged",
                                                        atomtype_cant, 0);
                                        class_register(gensym("nobox"), k);
                                        return k;
                                      }(),
                                      [] {
                                        t_class *k = class_new("fwtest_clientowner", nullptr, nullptr,
                                                               sizeof(Owner), nullptr, 0, 0);
                                        class_addmethod(k, zel::asMethod(clientOwnerChanged), "filechanged", 0);
                                        class_register(gensym("nobox"), k);
                                        return k;
                                      }()};
  return classes[client ? 1 : 0];
}

// An owner with no "filechanged".
t_class *deafClass() {
  static t_class *c = [] {
    t_class *k = class_new("fwtest_deaf", nullptr, nullptr, sizeof(t_object), nullptr, 0, 0);
    class_register(gensym("nobox"), k);
    return k;
  }();
  return c;
}

// Ties an owner object to the storage it writes to. The object keeps the addresses of changes and
// onChange, so a Recorder has to stay where it was made and outlive any notification to its owner.
struct Recorder {
  std::vector<Change> changes;
  std::function<void()> onChange;
  Owner *owner = nullptr;
  explicit Recorder(bool client = false) {
    owner = static_cast<Owner *>(object_alloc(ownerClass(client)));
    owner->changes = &changes;
    owner->onChange = &onChange;
  }
  ~Recorder() { object_free(owner); }
  t_object *ob() { return &owner->ob; }
};

class FileWatcher : public WatchWorld {
 protected:
  // The folder and the old-dated file are in place before a watcher starts, so setting them up
  // cannot be taken for a change the test makes.
  void SetUp() override {
    WatchWorld::SetUp();
    mkdirs("w");
    touch("w/a.txt", "one");
    age("w/a.txt");
  }
  // Recorders are locals of the test body and are gone by now. The watchers therefore go before
  // the base class drains the queues, or a pending notification could reach a freed owner; the
  // base also expects no subscription to be left.
  void TearDown() override {
    for (t_object *x : made_) object_free(x);
    WatchWorld::TearDown();
  }
  // The fixture frees what this returns, so a test that frees such a watcher itself must also take
  // it out of made_. An empty name watches the folder itself.
  t_object *make(t_object *owner, const char *name, bool start = true) {
    t_object *x = filewatcher_new(owner, id("w"), name);
    if (x) made_.push_back(x);
    if (x && start) {
      EXPECT_EQ(filewatcher_start(x), 0);
    }
    return x;
  }
  std::vector<t_object *> made_;
};

TEST_F(FileWatcher, ABurstOfChangesGivesOneNotificationASecondAfterTheLast) {
  Recorder r;
  t_object *x = make(r.ob(), "a.txt");
  ASSERT_NE(x, nullptr);
  // Read before the save, so it bounds the event's time from below: if it is 200, the notification
  // is due at 1200 or later.
  const double before = now();
  touch("w/a.txt", "two");
  const double first = settledDue(x);
  ASSERT_GE(first, 0) << "no event arrived";
  EXPECT_GE(first, before + 1000.0);
  const double second_start = now();
  touch("w/a.txt", "three");
  // Passing the first due time makes the wait ignore it, so the result can only come from the
  // second save.
  const double second = settledDue(x, first);
  ASSERT_GT(second, first) << "the second save moves the notification";
  EXPECT_GE(second, second_start + 1000.0);
  EXPECT_LE(second, now() + 1000.0);
  // The second save moved the one clock instead of adding another, so a poll at the old time finds
  // nothing due.
  runAt(first);
  EXPECT_TRUE(r.changes.empty()) << "nothing at the first save's time";
  runAt(second);
  ASSERT_EQ(r.changes.size(), 1u);
  EXPECT_EQ(r.changes[0].name, "a.txt");
  EXPECT_EQ(r.changes[0].path, id("w"));
  t_ptr_uint date = 0;
  ASSERT_EQ(path_getfilemoddate("a.txt", id("w"), &date), 0);
  EXPECT_EQ(object_attr_getlong(x, gensym("moddate")), static_cast<t_atom_long>(date));
}

TEST_F(FileWatcher, AnotherFileInTheFolderReachesOnlyTheFolderWatcher) {
  Recorder file, folder;
  t_object *fx = make(file.ob(), "a.txt");
  t_object *dx = make(folder.ob(), "");
  touch("w/b.txt", "other");
  // Both watchers sit on the same folder, so one event sets both clocks. The file's watcher
  // decides only when its clock runs, by comparing dates.
  const double fdue = settledDue(fx), ddue = settledDue(dx);
  ASSERT_GE(fdue, 0);
  ASSERT_GE(ddue, 0);
  // Polling at the later of the two times runs both clocks, so the file watcher's silence is its
  // own choice and not a clock still waiting.
  runAt(std::max(fdue, ddue));
  EXPECT_TRUE(file.changes.empty()) << "the watched file's date is unchanged";
  ASSERT_EQ(folder.changes.size(), 1u);
  EXPECT_EQ(folder.changes[0].name, "");
  EXPECT_EQ(object_attr_getlong(dx, gensym("moddate")), 0);
}

TEST_F(FileWatcher, ASubFolderNameWatchesThatFolder) {
  mkdirs("w/sub");
  Recorder r;
  t_object *x = make(r.ob(), "sub");
  ASSERT_NE(x, nullptr);
  // The name has moved into the path: "sub" in "w" is held as the folder "w/sub" with an empty
  // name, and the owner is told that folder's id.
  EXPECT_EQ(watcher(x)->path, id("w/sub"));
  EXPECT_STREQ(watcher(x)->name, "");
  touch("w/sub/new.txt");
  ASSERT_TRUE(deliver(x));
  ASSERT_EQ(r.changes.size(), 1u);
  EXPECT_EQ(r.changes[0].path, id("w/sub"));
}

TEST_F(FileWatcher, RemovingTheWatchedFolderIsReported) {
  mkdirs("w/gone");
  Recorder r;
  t_object *x = make(r.ob(), "gone");
  std::filesystem::remove_all(real("w/gone"));
  ASSERT_TRUE(deliver(x));
  // However many events the removal raises, they settle into one due time and so one notification.
  EXPECT_EQ(r.changes.size(), 1u);
}

TEST_F(FileWatcher, StartRefusesWhatCannotBeWatched) {
  Recorder r;
  // Making a watcher for a missing file succeeds; the refusal comes from the start, which leaves
  // no subscription behind.
  EXPECT_EQ(filewatcher_start(make(r.ob(), "missing.txt", false)), -1);
  t_object *collective = filewatcher_new(r.ob(), 10, "a.txt");
  made_.push_back(collective);
  EXPECT_EQ(filewatcher_start(collective), -1);
  EXPECT_EQ(zel::files::watch::subscriptionCount(), 0);
}

TEST_F(FileWatcher, StoppingDropsThePendingNotificationAndTheThread) {
  Recorder r;
  t_object *x = make(r.ob(), "");
  EXPECT_TRUE(zel::files::watch::threadRunning());
  touch("w/b.txt");
  const double due = settledDue(x);
  ASSERT_GE(due, 0);
  // One call undoes three things: the subscription, the thread that served it as the last one, and
  // the clock already set.
  filewatcher_stop(x);
  EXPECT_EQ(object_attr_getchar(x, gensym("started")), 0);
  EXPECT_FALSE(zel::files::watch::threadRunning());
  EXPECT_EQ(clock_isset_nolock(watcher(x)->clock), 0);
  // Polls at the time the notification had been due, to show that it was dropped and not just
  // delayed.
  runAt(due);
  EXPECT_TRUE(r.changes.empty());
  // A restart watches again.
  ASSERT_EQ(filewatcher_start(x), 0);
  touch("w/c.txt");
  ASSERT_TRUE(deliver(x));
  EXPECT_EQ(r.changes.size(), 1u);
}

TEST_F(FileWatcher, FreeingAStartedWatcherEndsItsSubscription) {
  Recorder r;
  // Made without the helper because the test frees it itself; in made_ it would be freed a second
  // time.
  t_object *x = filewatcher_new(r.ob(), id("w"), "");
  ASSERT_EQ(filewatcher_start(x), 0);
  touch("w/b.txt");
  // Waits for the clock to be set, so the free happens with a notification pending and the clock
  // count shows that the clock went too.
  ASSERT_GE(settledDue(x), 0);
  object_free(x);
  EXPECT_EQ(zel::files::watch::subscriptionCount(), 0);
  EXPECT_FALSE(zel::files::watch::threadRunning());
  EXPECT_EQ(zel::test::globalClockCount(), 0);
}

// What the quit does first: the watches go, the watchers stay to be freed.
TEST_F(FileWatcher, DroppedWatchesNotifyNothingAndLaterWatchersWatch) {
  mkdirs("w2");
  Recorder dropped, later;
  t_object *old = make(dropped.ob(), "");
  ASSERT_NE(old, nullptr);
  // Takes the watch away from a watcher that was never stopped. The next one starts afterwards,
  // which shows that watching can begin anew.
  zel::files::dropFolderWatches();
  t_object *fresh = filewatcher_new(later.ob(), id("w2"), "");
  made_.push_back(fresh);
  ASSERT_EQ(filewatcher_start(fresh), 0);
  // One descriptor delivers in order: once the second change has come, the
  // first would have come before it.
  touch("w/b.txt");
  touch("w2/c.txt");
  // The change in "w" came first, so a notification for the old watcher would be due no later than
  // this one and the same poll would have run it.
  ASSERT_TRUE(deliver(fresh));
  EXPECT_EQ(later.changes.size(), 1u);
  EXPECT_TRUE(dropped.changes.empty());
  // Stopping must still work, and clear "started", when the watch behind the watcher is already
  // gone.
  filewatcher_stop(old);
  EXPECT_EQ(object_attr_getchar(old, gensym("started")), 0);
}

TEST_F(FileWatcher, AnOwnerWithoutTheMethodGetsTheKernelsError) {
  zel::test::TestConsole console;
  t_object *deaf = static_cast<t_object *>(object_alloc(deafClass()));
  t_object *x = make(deaf, "");
  touch("w/b.txt");
  ASSERT_TRUE(deliver(x));
  bool found = false;
  for (const auto &line : console.lines()) found |= line.text.find("doesn't understand \"filechanged\"") != std::string::npos;
  EXPECT_TRUE(found);
  // The watcher goes before the owner it points to, and made_ is emptied so the teardown does not
  // free it again.
  object_free(x);
  made_.clear();
  object_free(deaf);
}

// ---- Clients ----

class FileWatcherClients : public FileWatcher {
 protected:
  // Unlike the watchers, clients are not kept by the fixture: each test frees its own, before the
  // Recorder that owns the client's owner goes.
  t_object *client(Recorder &r, const char *name = "a.txt") {
    return filewatcherclient_new(r.ob(), id("w"), name);
  }
  static zel::files::filewatch::t_filewatcherclient *cast(t_object *x) {
    return reinterpret_cast<zel::files::filewatch::t_filewatcherclient *>(x);
  }
};

TEST_F(FileWatcherClients, ClientsOfOneFileShareAManagerAndNotifyEachOther) {
  Recorder ra(true), rb(true);
  t_object *a = client(ra), *b = client(rb);
  ASSERT_NE(a, nullptr);
  ASSERT_NE(b, nullptr);
  // The manager is shared as soon as the clients are made, before either starts.
  EXPECT_EQ(cast(a)->manager, cast(b)->manager);
  object_method(a, gensym("notifyotherclients"));
  EXPECT_TRUE(ra.changes.empty()) << "the notifying client is left out";
  EXPECT_EQ(rb.changes.size(), 1u);

  // Folder and name must both match: another name in "w" gives 0, and so does "a.txt" in another
  // folder.
  struct Row {
    short path;
    const char *name;
    intptr_t expected;
  } rows[] = {{id("w"), "a.txt", 1}, {id("w"), "b.txt", 0}, {id(""), "a.txt", 0}};
  for (const Row &row : rows) {
    SCOPED_TRACE(row.name);
    void *r = object_method(a, gensym("matchkeyforpath"), reinterpret_cast<void *>(static_cast<intptr_t>(row.path)),
                            const_cast<char *>(row.name));
    EXPECT_EQ(reinterpret_cast<intptr_t>(r), row.expected);
  }
  object_free(a);
  object_free(b);
}

TEST_F(FileWatcherClients, TheSharedWatcherNotifiesEveryClient) {
  Recorder ra(true), rb(true);
  t_object *a = client(ra), *b = client(rb);
  object_method(a, gensym("start"));
  object_method(b, gensym("start"));
  EXPECT_EQ(zel::files::watch::subscriptionCount(), 1) << "one watcher for both";
  // Events set the clock of the manager's watcher, so that is the object to wait on, not a client.
  t_object *w = cast(a)->manager->watcher;
  touch("w/a.txt", "changed");
  ASSERT_TRUE(deliver(w));
  EXPECT_EQ(ra.changes.size(), 1u);
  EXPECT_EQ(rb.changes.size(), 1u);
  // One client's stop ends the watching for both, although the other had started too.
  object_method(b, gensym("stop"));
  EXPECT_EQ(zel::files::watch::subscriptionCount(), 0);
  object_free(a);
  object_free(b);
}

TEST_F(FileWatcherClients, ClientsFreedOrMadeDuringANotificationWaitForItsEnd) {
  Recorder ra(true), rb(true), rc(true);
  t_object *a = client(ra), *b = client(rb);
  t_object *c = nullptr;
  // Both clients go while the manager notifies; a third joins meanwhile.
  ra.onChange = [&] {
    object_free(a);
    c = client(rc);
  };
  rb.onChange = [&] { object_free(b); };
  // Kept before the message is sent, since the client it is read from is freed during the
  // notification.
  auto *manager = cast(a)->manager;
  // Sent straight to the manager, so both hooks run inside this call without a file change or a
  // poll.
  object_method(manager, gensym("filechanged"));
  ASSERT_NE(c, nullptr);
  EXPECT_EQ(cast(c)->manager, manager) << "the manager outlived the notification";
  // Two clients left and one joined, so one remains once the manager has settled its list.
  EXPECT_EQ(linklist_getsize(manager->clients), 1);
  EXPECT_EQ(manager->pending, nullptr);
  object_free(c);
}

TEST_F(FileWatcherClients, AManagerLeftWithoutClientsAfterNotifyingIsFreed) {
  Recorder ra(true);
  t_object *a = client(ra);
  ra.onChange = [&] { object_free(a); };
  // Read while the manager still exists. The symbol outlives it, so the keys can be compared
  // later; addresses would prove nothing, as a new manager may get the old one's memory.
  t_symbol *key = cast(a)->manager->key;
  object_method(cast(a)->manager, gensym("filechanged"));
  // A new client of the file makes a new manager under the same key.
  Recorder rb(true);
  t_object *b = client(rb);
  EXPECT_EQ(cast(b)->manager->key, key);
  EXPECT_EQ(linklist_getsize(cast(b)->manager->clients), 1);
  object_free(b);
}

}  // namespace

// ---- The event watcher plug-in ----

namespace {

// The plug-in state lasts beyond one test, so it is reset before each, when no plug-in has been
// looked for, and again after the base teardown has freed the watchers that may use it.
class FileWatcherPlugin : public FileWatcher {
 protected:
  void SetUp() override {
    FileWatcher::SetUp();
    zel::files::filewatch::resetPluginStateForTests();
  }
  void TearDown() override {
    FileWatcher::TearDown();
    zel::files::filewatch::resetPluginStateForTests();  // later worlds have no plug-in
  }
  // Installs the stand-in plug-in where the watcher looks for it.
  void install() {
    char support[MAX_PATH_CHARS];
    ASSERT_EQ(path_toabsoluteplatformpath(path_getsupportpath(), "", support, 0), 0);
    const std::filesystem::path target = std::filesystem::path(support) / "extensions/zel/fseventwatcher.zlo";
    // The copy does not create missing parent folders. The whole installation has to be done
    // before a watcher starts, since that is when the plug-in is used.
    std::filesystem::create_directories(target.parent_path());
    std::filesystem::copy(std::string(ZEL_TEST_BUNDLES) + "/fseventwatcher.zlo", target,
                          std::filesystem::copy_options::recursive);
  }
};

TEST_F(FileWatcherPlugin, AnInstalledPluginWatchesInPlaceOfTheSubscription) {
  install();
  Recorder r;
  t_object *x = make(r.ob(), "a.txt");
  t_object *events = watcher(x)->eventwatcher;
  ASSERT_NE(events, nullptr) << "the plug-in's object watches";
  EXPECT_EQ(zel::files::watch::subscriptionCount(), 0);
  EXPECT_EQ(reinterpret_cast<intptr_t>(object_method(events, gensym("getpath"))), id("w"));
  // The folder's id and the first letter of "a.txt" show that both path and name reached the
  // plug-in's object.
  EXPECT_EQ(reinterpret_cast<intptr_t>(object_method(events, gensym("getfirst"))), 'a');
  // With no subscription this write raises no event; "fire" does that. The write is still needed,
  // because a file watcher whose date is unchanged tells its owner nothing.
  touch("w/a.txt", "new");
  object_method(events, gensym("fire"));
  ASSERT_TRUE(deliver(x));
  ASSERT_EQ(r.changes.size(), 1u);
  EXPECT_EQ(r.changes[0].name, "a.txt");
  filewatcher_stop(x);
  EXPECT_EQ(watcher(x)->eventwatcher, nullptr);
}

TEST_F(FileWatcherPlugin, WithoutThePluginTheSubscriptionServes) {
  Recorder r;
  t_object *x = make(r.ob(), "");
  EXPECT_EQ(watcher(x)->eventwatcher, nullptr);
  EXPECT_EQ(zel::files::watch::subscriptionCount(), 1);
}

}  // namespace
