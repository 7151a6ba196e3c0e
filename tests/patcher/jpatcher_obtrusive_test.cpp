// Obtrusive errors of a patcher: the list, where an error goes up the tree,
// dismissal with the owner's notice, freed references, links, and the
// error bar a save shows when it adds the file to the search path; and the
// document format the application object is told of.

#include <algorithm>
#include <fstream>
#include <set>

#include "kernel/core/interface_defaults.h"
#include "kernel/files/files_testing.h"
#include "kernel/files/searchpath_internal.h"
#include "tests/patcher/patcher_testing.h"
#include "zel/searchpath.h"

namespace {

using zel::test::PatcherTest;

// A view that may be visible and framed, and notes what it is sent.
struct FramedView {
  // The header has to be the first field: framed_ frees each view through &v->ob, and the handlers
  // below receive that same address as a FramedView pointer.
  t_object ob;
  t_atom_long visible;
  t_atom_long framed;
  // Borrowed from the test body, never freed here. Null means the view notes nothing, and both
  // logging handlers check for it.
  std::vector<std::string> *heard;
};

// The class is built and registered on the first call only. The static keeps it for the whole
// program, so later tests reuse it instead of registering the name again.
t_class *framedViewClass() {
  static t_class *c = [] {
    t_class *k = class_new("testframedview", nullptr, nullptr, sizeof(FramedView), nullptr, 0);
    class_addmethod(k, zel::asMethod(+[](FramedView *x, t_symbol *msg, t_object *) {
                      // The prefix keeps a patcher's notice apart from a plain "vis" in the same
                      // log, so a test can check the order of the two.
                      if (x->heard) x->heard->push_back(std::string("patchernotify ") + msg->s_name);
                    }),
                    "patchernotify", atomtype_cant, 0);
    class_addmethod(k, zel::asMethod(+[](FramedView *x) {
                      if (x->heard) x->heard->push_back("vis");
                    }),
                    "vis", atomtype_cant, 0);
    // A framed view hands out itself as its frame, so a "vis" sent to the frame lands in this
    // view's own log. An unframed one writes null rather than leaving the caller's variable as it
    // was.
    class_addmethod(k, zel::asMethod(+[](FramedView *x, t_object **frame) {
                      *frame = x->framed ? &x->ob : nullptr;
                    }),
                    "getframecomponent_nosearch", atomtype_cant, 0);
    // Only visible is an attribute that can be read by name; framed shows solely through the
    // method above.
    class_addattr(k, attr_offset_new("visible", gensym("long"), 0, nullptr, nullptr, offsetof(FramedView, visible)));
    class_register(gensym("nobox"), k);
    return k;
  }();
  return c;
}

// An owner (or plain object) that counts its dismissal notices.
struct Owner {
  t_object ob;
  std::vector<long> *dismissed;
};

t_class *ownerClass() {
  static t_class *c = [] {
    t_class *k = class_new("testerrorowner", nullptr, nullptr, sizeof(Owner), nullptr, 0);
    // The number given when the error was posted comes back as a pointer-sized argument and is
    // cast to long again, so an error posted with 7 adds 7 to the list.
    class_addmethod(k, zel::asMethod(+[](Owner *x, void *param) {
                      if (x->dismissed) x->dismissed->push_back((long)(t_ptr_int)param);
                    }),
                    "errordismissed", atomtype_cant, 0);
    class_register(gensym("nobox"), k);
    return k;
  }();
  return c;
}

// The application object: records what links send it; has "savesingletons".
struct App {
  t_object ob;
  t_atom_long savesingletons;
  std::vector<std::string> *heard;
};

t_class *appClass() {
  static t_class *c = [] {
    t_class *k = class_new("testerrorapp", nullptr, nullptr, sizeof(App), nullptr, 0);
    // Registered under "anything", so whatever selector a link holds ends up here. Selector and
    // arguments are joined with single spaces: selector openfile with arguments 3 and here is
    // noted as "openfile 3 here".
    class_addmethod(k, zel::asMethod(+[](App *x, t_symbol *s, long argc, t_atom *argv) {
                      std::string line = s->s_name;
                      for (long i = 0; i < argc; ++i) {
                        char *text = nullptr;
                        long size = 0;
                        // With a null text and size 0, atom_gettext allocates the string itself,
                        // which is why it is freed on each pass of the loop.
                        atom_gettext(1, &argv[i], &size, &text, 0);
                        line += std::string(" ") + (text ? text : "");
                        sysmem_freeptr(text);
                      }
                      if (x->heard) x->heard->push_back(line);
                    }),
                    "anything", atomtype_gimme, 0);
    // The save looks this preference up on the application object; the tests set the field
    // directly.
    class_addattr(k, attr_offset_new("savesingletons", gensym("long"), 0, nullptr, nullptr,
                                     offsetof(App, savesingletons)));
    class_register(gensym("nobox"), k);
    return k;
  }();
  return c;
}

// The application's service table: errors go to the patcher's list.
class ListedErrors : public zel::DefaultJpatcherInterface {
 public:
  // Installing and removing the table is tied to this object's life. As a fixture member it
  // outlasts TearDown, so the table is still in place while the patchers are taken down.
  ListedErrors() { set_jpatcher_interface(this); }
  ~ListedErrors() { set_jpatcher_interface(nullptr); }
  // The leading :: in the body matters: without it the name would resolve to this very method,
  // which would then call itself without end.
  void jpatcher_error_obtrusive_owner(t_object *patcher, t_object *object, const char *text, t_object *owner,
                                      long param, const char *linktext, const char *hyperlink,
                                      t_symbol *id) override {
    ::jpatcher_error_obtrusive_owner(patcher, object, text, owner, param, linktext, hyperlink, id);
  }
};

class Obtrusive : public PatcherTest {
 protected:
  ListedErrors listed_;
  // The order counts. The application object goes first, then the logs are cut, then the base
  // fixture cleans up while views and owners still exist, because freeing a patcher sends
  // dismissal notices to the owners of its remaining errors. Only after that are the views and
  // owners freed.
  void TearDown() override {
    if (app_) {
      // Unbound before it is freed, so that the symbol never points at a dead object and the next
      // test starts with no application.
      gensym("zel")->s_thing = nullptr;
      freeobject(&app_->ob);
    }
    // The logs the views write to belong to the test body, gone by now.
    for (FramedView *v : framed_) v->heard = nullptr;
    for (t_object *o : mine_) reinterpret_cast<Owner *>(o)->dismissed = nullptr;
    PatcherTest::TearDown();
    for (FramedView *v : framed_) freeobject(&v->ob);
    for (t_object *o : mine_) freeobject(o);
  }
  // The fields are filled in before the view is linked, so whatever the patcher asks during
  // linking gets the final answers. The view stays linked until TearDown; callers must not free
  // it.
  FramedView *framedView(t_object *patcher, bool visible, bool framed, std::vector<std::string> *heard) {
    auto *v = static_cast<FramedView *>(object_alloc(framedViewClass()));
    v->visible = visible;
    v->framed = framed;
    v->heard = heard;
    jpatcher_linkview(patcher, &v->ob);
    framed_.push_back(v);
    return v;
  }
  // Passing null gives a plain object that takes the notice and records nothing.
  Owner *owner(std::vector<long> *dismissed) {
    auto *o = static_cast<Owner *>(object_alloc(ownerClass()));
    o->dismissed = dismissed;
    mine_.push_back(&o->ob);
    return o;
  }
  // Frees an owner before the fixture would.
  void drop(Owner *o) {
    // Taken off the list before it is freed; otherwise TearDown would write to it and free it a
    // second time.
    mine_.erase(std::remove(mine_.begin(), mine_.end(), &o->ob), mine_.end());
    freeobject(&o->ob);
  }
  // Meant to be called once per test: app_ holds a single pointer, and TearDown frees only that
  // one.
  App *bindApp(std::vector<std::string> *heard) {
    app_ = static_cast<App *>(object_alloc(appClass()));
    app_->heard = heard;
    gensym("zel")->s_thing = &app_->ob;
    return app_;
  }
  static std::string messageAt(t_object *p, long i) {
    const char *message = nullptr;
    if (jpatcher_get_obtrusiveerror(p, i, nullptr, &message, nullptr, nullptr, nullptr, nullptr, nullptr) != 0)
      return "<none>";
    return message ? message : "<null>";
  }
  // The patcher inside box "sub" of a parent made from a document.
  t_object *parentWithSub() {
    return make(doc(box("testsub", "testsub", "sub")));
  }
  // Asks the object inside the box for its patcher. The result is part of the parent, so tests use
  // it without freeing it.
  static t_object *subOf(t_object *parent) {
    return static_cast<t_object *>(object_method(objectOf(parent, "sub"), gensym("subpatcher"), 0, nullptr));
  }
  App *app_ = nullptr;
  std::vector<t_object *> mine_;
  std::vector<FramedView *> framed_;
};

TEST_F(Obtrusive, TheSameTextIsListedOnceWhateverItsIdAndTheViewsHearOfEachNewOne) {
  t_object *p = empty();
  std::vector<std::string> heard;
  framedView(p, false, false, &heard);
  jpatcher_error_obtrusive_owner(p, nullptr, "disk full", nullptr, 0, nullptr, nullptr, gensym("a"));
  // Text alone decides what counts as a duplicate. This call adds no entry, does not replace id
  // "a" with "b", and sends the views nothing, so three calls leave two entries and two notices.
  jpatcher_error_obtrusive_owner(p, nullptr, "disk full", nullptr, 0, nullptr, nullptr, gensym("b"));
  jpatcher_error_obtrusive_owner(p, nullptr, "no audio", nullptr, 0, nullptr, nullptr, nullptr);
  ASSERT_EQ(jpatcher_obtrusiveerror_count(p), 2);
  EXPECT_EQ(messageAt(p, 0), "disk full");
  EXPECT_EQ(messageAt(p, 1), "no audio");
  t_symbol *id = nullptr;
  jpatcher_get_obtrusiveerror(p, 0, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, &id);
  EXPECT_EQ(id, gensym("a"));
  EXPECT_EQ(heard, (std::vector<std::string>{"patchernotify obtrusiveerror", "patchernotify obtrusiveerror"}));
}

TEST_F(Obtrusive, ASubpatcherWithoutWindowPassesItsErrorToTheParentsWindowAndBringsItForward) {
  t_object *parent = parentWithSub();
  t_object *sub = subOf(parent);
  ASSERT_NE(sub, nullptr);
  std::vector<std::string> parentHeard, subHeard;
  framedView(parent, true, true, &parentHeard);
  framedView(sub, false, true, &subHeard);  // closed window
  // Bit 0 (stay behind) is dropped once the error moves up.
  jpatcher_error_obtrusive_owner_options(sub, nullptr, "bad argument", nullptr, 0, nullptr, nullptr, nullptr, 1);
  EXPECT_EQ(jpatcher_obtrusiveerror_count(sub), 0);
  EXPECT_EQ(jpatcher_obtrusiveerror_count(parent), 1);
  // The list is updated before the window is raised: the notice comes first, then "vis". The "vis"
  // arrives although the call passed option 1.
  EXPECT_EQ(parentHeard, (std::vector<std::string>{"patchernotify obtrusiveerror", "vis"}));
  EXPECT_TRUE(subHeard.empty());
}

TEST_F(Obtrusive, BringingForwardFollowsTheWindowAndTheOption) {
  struct Case {
    bool visible, framed;
    long options;
    bool forward;
  };
  // The first row is the only one that raises the window. Each other row changes one thing from
  // it: the stay-behind bit, a closed window, or a view with no frame.
  for (const Case &c : {Case{true, true, 0, true}, Case{true, true, 1, false}, Case{false, true, 0, false},
                        Case{true, false, 0, false}}) {
    // A new patcher for each row, because the same text "x" would count as a duplicate in a shared
    // one.
    t_object *p = empty();
    std::vector<std::string> heard;
    framedView(p, c.visible, c.framed, &heard);
    jpatcher_error_obtrusive_owner_options(p, nullptr, "x", nullptr, 0, nullptr, nullptr, nullptr, c.options);
    // The error is listed in all four cases, even with the window closed: unlike the subpatcher
    // above, this patcher keeps it.
    EXPECT_EQ(jpatcher_obtrusiveerror_count(p), 1);
    EXPECT_EQ(std::count(heard.begin(), heard.end(), "vis"), c.forward ? 1 : 0)
        << c.visible << c.framed << c.options;
  }
}

TEST_F(Obtrusive, DismissingTellsTheOwnerOnceAndFreeingThePatcherDismissesTheRest) {
  t_object *p = empty();
  std::vector<long> dismissed;
  Owner *o = owner(&dismissed);
  jpatcher_error_obtrusive_owner(p, nullptr, "first", &o->ob, 7, nullptr, nullptr, gensym("one"));
  jpatcher_error_obtrusive_owner(p, nullptr, "second", &o->ob, 8, nullptr, nullptr, nullptr);
  jpatcher_error_obtrusive_owner(p, nullptr, "third", &o->ob, 9, nullptr, nullptr, nullptr);
  EXPECT_EQ(jpatcher_clear_obtrusiveerror_matching_dontshowid(p, gensym("one")), 0);
  // The first call removed the entry with this id, so the second finds no match, returns -1 and
  // sends no further notice. That is why dismissed holds a single 7.
  EXPECT_EQ(jpatcher_clear_obtrusiveerror_matching_dontshowid(p, gensym("one")), -1);
  EXPECT_EQ(dismissed, (std::vector<long>{7}));
  jpatcher_clear_obtrusiveerror(p, 5);  // no such entry
  EXPECT_EQ(jpatcher_obtrusiveerror_count(p), 2);
  EXPECT_EQ(messageAt(p, 0), "second");
  // The fixture gives up its claim first, so that the explicit free on the next line is the only
  // one.
  owned_.clear();
  freeobject(p);
  // Freeing the patcher dismisses what was left in list order, adding 8 and then 9 to the earlier
  // 7.
  EXPECT_EQ(dismissed, (std::vector<long>{7, 8, 9}));
}

TEST_F(Obtrusive, AFreedObjectOrOwnerIsNeverHandedOutNorTold) {
  t_object *p = empty();
  std::vector<long> dismissed;
  Owner *object = owner(nullptr);
  Owner *o = owner(&dismissed);
  jpatcher_error_obtrusive_owner(p, &object->ob, "gone", &o->ob, 3, "Fix", "zel:fix", nullptr);
  t_object *gotObject = nullptr, *gotOwner = nullptr;
  long param = -1;
  const char *linktext = nullptr, *hyperlink = nullptr;
  // Outputs the caller does not want may be null, here the message and the id.
  ASSERT_EQ(jpatcher_get_obtrusiveerror(p, 0, &gotObject, nullptr, &gotOwner, &param, &linktext, &hyperlink,
                                        nullptr),
            0);
  EXPECT_EQ(gotObject, &object->ob);
  EXPECT_EQ(gotOwner, &o->ob);
  EXPECT_EQ(param, 3);
  EXPECT_STREQ(linktext, "Fix");
  EXPECT_STREQ(hyperlink, "zel:fix");

  // Both are freed while the entry is still listed. The entry itself survives, so the next query
  // returns 0 and has to overwrite the two pointers, still set from the first query, with null.
  drop(object);
  drop(o);
  ASSERT_EQ(jpatcher_get_obtrusiveerror(p, 0, &gotObject, nullptr, &gotOwner, nullptr, nullptr, nullptr, nullptr),
            0);
  EXPECT_EQ(gotObject, nullptr);
  EXPECT_EQ(gotOwner, nullptr);
  // Dismissing an entry whose owner is gone removes it silently, which also leaves index 0 without
  // an entry for the check below.
  jpatcher_clear_obtrusiveerror(p, 0);
  EXPECT_TRUE(dismissed.empty());
  EXPECT_EQ(jpatcher_get_obtrusiveerror(p, 0, &gotObject, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr), -1);
  EXPECT_EQ(jpatcher_obtrusiveerror_count(nullptr), 0);
}

TEST_F(Obtrusive, OnlyZelLinksReachTheApplicationObject) {
  std::vector<std::string> heard;
  bindApp(&heard);
  t_object *p = empty();
  // Two links carry a message after "zel:". The other three must send nothing: a prefix with
  // nothing behind it, another scheme, and the bare word without its colon.
  for (const char *link : {"zel:savesingletonspref", "zel:openfile 3 here", "zel:", "https://example.org", "zel"})
    jpatcher_obtrusiveerror_linkclicked(p, "Click", link);
  EXPECT_EQ(heard, (std::vector<std::string>{"savesingletonspref", "openfile 3 here"}));
}

TEST_F(Obtrusive, TheMessageSelectorsPostThroughTheList) {
  t_object *p = empty();
  t_atom a[3];
  atom_setsym(&a[0], gensym("missing"));
  atom_setsym(&a[1], gensym("file"));
  object_method_typed(p, gensym("error"), 2, a, nullptr);
  // For error_hideable the last atom is the id, not part of the text. Were it joined in, the text
  // would be "missing file hidekey" and a second entry would appear.
  atom_setsym(&a[2], gensym("hidekey"));
  object_method_typed(p, gensym("error_hideable"), 3, a, nullptr);
  EXPECT_EQ(jpatcher_obtrusiveerror_count(p), 1);  // the same text again
  EXPECT_EQ(messageAt(p, 0), "missing file");
}

// The search-path cache as the save sees it: which folders it holds and
// which files were added.
class StandInCache : public zel::files::SearchCache {
 public:
  bool exists() override { return true; }
  // Looks at folders only. Adding a file does not make its folder known, so a test has to insert
  // the folder itself.
  bool contains(short folder) override { return folders.count(folder) > 0; }
  // A set holds each name and folder pair once, so adding a file again still succeeds and leaves
  // one record.
  short addfile(const char *name, short folder) override {
    files.insert({name, folder});
    return 0;
  }
  short removefileinfolder(const char *name, short folder) override {
    return files.erase({name, folder}) ? 0 : -1;
  }
  std::set<short> folders;
  std::set<std::pair<std::string, short>> files;
};

class SaveSingletons : public Obtrusive {
 protected:
  // The cache is a member of this fixture, so TearDown must take the pointer back before the
  // fixture is destroyed; it does so ahead of the base cleanup.
  void SetUp() override {
    Obtrusive::SetUp();
    zel::files::searchcache_set_for_tests(&cache_);
  }
  void TearDown() override {
    zel::files::searchcache_set_for_tests(nullptr);
    Obtrusive::TearDown();
  }
  short folderPath() {
    // Starts at 0 so that a path that was not resolved shows up as 0, which the first save test
    // checks before using it.
    short path = 0;
    char name[MAX_PATH_CHARS];
    path_frompathname(folder_.path().c_str(), &path, name);
    return path;
  }
  t_object *saved(short folder, const char *name) {
    t_object *p = make(doc(box("comment", "hello", "obj-1")));
    // EXPECT rather than ASSERT, since ASSERT can only be used in functions returning void. The
    // patcher is returned so that the caller can read the errors the save left on it.
    EXPECT_EQ(jpatcher_saveto(p, nullptr, name, folder, 0), KERR_NONE);
    return p;
  }
  zel::test::TempFolder folder_;
  StandInCache cache_;
};

TEST_F(SaveSingletons, ASaveOutsideTheSearchPathAddsTheFileAndShowsTheBarWithItsLink) {
  std::vector<std::string> heard;
  bindApp(&heard)->savesingletons = 1;
  const short folder = folderPath();
  ASSERT_NE(folder, 0);
  t_object *p = saved(folder, "single.zelpat");
  EXPECT_EQ(cache_.files.count({"single.zelpat", folder}), 1u);
  ASSERT_EQ(jpatcher_obtrusiveerror_count(p), 1);
  const char *message = nullptr, *linktext = nullptr, *hyperlink = nullptr;
  t_symbol *id = nullptr;
  jpatcher_get_obtrusiveerror(p, 0, nullptr, &message, nullptr, nullptr, &linktext, &hyperlink, &id);
  // The text is built from the saved file's name, so saving under a different name gives a
  // different entry.
  EXPECT_STREQ(message, "single.zelpat added to the search path.");
  EXPECT_STREQ(linktext, "Click to modify this setting");
  EXPECT_STREQ(hyperlink, "zel:savesingletonspref");
  EXPECT_EQ(id, gensym("savesingletons_noshow"));
  // Feeds the stored link back as a click would: "zel:savesingletonspref" loses its prefix and
  // reaches the application as "savesingletonspref".
  jpatcher_obtrusiveerror_linkclicked(p, linktext, hyperlink);
  EXPECT_EQ(heard, (std::vector<std::string>{"savesingletonspref"}));
}

TEST_F(SaveSingletons, NoBarWhenThePreferenceIsOffTheFolderIsKnownOrItIsTheSettingsFolder) {
  bindApp(nullptr)->savesingletons = 0;
  const short folder = folderPath();
  EXPECT_EQ(jpatcher_obtrusiveerror_count(saved(folder, "off.zelpat")), 0);
  EXPECT_TRUE(cache_.files.empty());

  app_->savesingletons = 1;
  // The preference is on again, so the known folder is now the only reason for the save to add
  // nothing.
  cache_.folders.insert(folder);
  EXPECT_EQ(jpatcher_obtrusiveerror_count(saved(folder, "known.zelpat")), 0);
  EXPECT_TRUE(cache_.files.empty());

  short settings = 0;
  ASSERT_EQ(preferences_path(nullptr, 1, &settings), 0);
  ASSERT_NE(settings, 0);
  // This save writes into the folder preferences_path gave, not into the temporary one. That
  // folder is not in cache_.folders, so the file is still added and only the bar is held back.
  EXPECT_EQ(jpatcher_obtrusiveerror_count(saved(settings, "settings.zelpat")), 0);
  EXPECT_EQ(cache_.files.count({"settings.zelpat", settings}), 1u);  // added, but said nothing
}

}  // namespace

namespace {

// The application object hears of the patcher document format.
class AppMessages : public Obtrusive {};

TEST_F(AppMessages, JsonFilesAreRegisteredAsPatcherDocuments) {
  jpatcher_registerfileformats();  // nothing bound to "zel": nothing happens
  std::vector<std::string> heard;
  bindApp(&heard);
  jpatcher_registerfileformats();
  // Exactly one line: the earlier call, made with no application bound, was not kept for later
  // delivery.
  EXPECT_EQ(heard, (std::vector<std::string>{"fileformat .json JSON"}));
}

}  // namespace
