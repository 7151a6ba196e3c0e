// The file category owners through the fixture file table: what each shows,
// its tabs and options, its details texts, and how it follows collection
// changes.
#include <filesystem>
#include <string>
#include <vector>

#include "browser/categories/owner_helpers.h"
#include "dataview/PlayCircleComponent.h"
#include "zel/host/method.h"
#include "tests/browser/categories/owners_fixture.h"
#include "tests/support/log_capture.h"

namespace zel::test {
namespace {

using namespace zel::categories;
using zel::asMethod;
using Strings = std::vector<std::string>;

// The program log while it lives (the scratch kernel runs with logging off).
struct ProgramLog {
  // Logging is turned on for this object's lifetime and disabled again by the destructor, so a
  // test keeps the object in scope for as long as it needs the messages.
  ProgramLog() { unsetenv("ZEL_LOGGING"); }
  ~ProgramLog() { setenv("ZEL_LOGGING", "disabled", 1); }
  std::string take() { return capture.take(); }
  LogCapture capture;
};

// A stand-in panel: hands out one row as "getnthresult" and records what
// the owners ask of it.
struct Panel {
  // As with other kernel objects, the header comes first. The panel has no free method, so whoever
  // made it frees the row; the list it writes to belongs to the fixture.
  t_object ob;
  t_dictionary *row;
  Strings *heard;
};

t_class *panelClass() {
  // The class is made on the first call and reused afterwards, since a class is registered once
  // for the process.
  static t_class *c = [] {
    t_class *k = class_new("ownertest_panel", nullptr, nullptr, sizeof(Panel), nullptr, 0);
    // The index is ignored: whatever row an owner asks for, it gets the same one. The dictionary
    // is lent and stays the panel's.
    class_addmethod(k, asMethod(+[](Panel *x, long) { return x->row; }), "getnthresult", atomtype_cant, 0);
    for (const char *m : {"sendquery", "initquery", "updatefiltertabs"})
      class_addmethod(k, asMethod(+[](Panel *x) { x->heard->push_back("?"); }), m, atomtype_cant, 0);
    class_register(gensym("nobox"), k);
    return k;
  }();
  return c;
}

class FileOwners : public OwnerWorld {
 protected:
  // Opens the owner's internal state, so that tests can set the built-in switch, the slider ends
  // and the stale mark without a panel.
  static OwnerState *state(t_object *o) { return reinterpret_cast<t_fileowner *>(o)->st; }
  static std::string symAttr(t_object *o, const char *name) {
    t_symbol *s = object_attr_getsym(o, gensym(name));
    return s ? s->s_name : "<none>";
  }
  static std::string details(t_object *o, t_dictionary *result) {
    char *text = nullptr;
    // Preset to 1 so that the expected 0 must have been written by the owner, which keeps the
    // text. The return value is a copy.
    char mustfree = 1;
    object_method(o, gensym("makedetails"), result, &text, &mustfree);
    EXPECT_EQ(mustfree, 0);
    return text ? text : "<null>";
  }
  static std::string category(t_dictionary *d) {
    t_symbol *s = nullptr;
    if (!d || dictionary_getsym(d, gensym("category"), &s) != 0 || !s) return "<none>";
    return s->s_name;
  }
};

// ---- attributes

TEST_F(FileOwners, AttributesOfEveryFileOwner) {
  // Two entries stand for a missing attribute rather than a value: a details height of -1 and a
  // null results class. For those the test asks that the attribute is not declared at all.
  struct Case {
    const char *category;
    long rowheight, detailsheight;
    const char *label, *description, *omnistring, *kind;
    long multiselect;
    const char *resultsClass;
  } cases[] = {
      {"browser_images", 20, 60, "Images", "image files", "kind:image factory:true", "imagefile", 0, "photogrid"},
      {"browser_video", 20, 60, "Videos", "videos", "kind:video factory:true", "videofile", 1, "photogrid"},
      {"browser_snippet", 20, 60, "Snippets", "snippets", "kind:snippet factory:true", "snippetfile", 0, "photogrid"},
      {"browser_audio", 22, -1, "Audio", "audio files", "kind:audio factory:true", "audiofile", 1, nullptr},
      {"browser_plugin", 20, 40, "Plug-ins", "Plug-in files", "kind:audioplugin", "", 0, nullptr},
      {"browsekeldsp", 20, 40, "Kel DSP", "Kel DSP files", "kind:keldsp", "", 0, nullptr},
      {"browsekelrvx", 20, 40, "Kel Ruvex", "Kel Ruvex files", "kind:kelrvx", "", 0, nullptr},
      {"browsecollections", 20, 40, "Collections", "collections", "", "", 0, nullptr},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.category);
    t_object *o = owner(c.category, freshKey().c_str());
    ASSERT_NE(o, nullptr);
    EXPECT_EQ(object_attr_getlong(o, gensym("rowheight")), c.rowheight);
    if (c.detailsheight < 0)
      EXPECT_EQ(object_attr_get(o, gensym("detailsheight")), nullptr) << "not declared";
    else
      EXPECT_EQ(object_attr_getlong(o, gensym("detailsheight")), c.detailsheight);
    EXPECT_EQ(symAttr(o, "label"), c.label);
    EXPECT_EQ(symAttr(o, "description"), c.description);
    EXPECT_EQ(symAttr(o, "omnistring"), c.omnistring);
    EXPECT_EQ(symAttr(o, "kind"), c.kind);
    EXPECT_EQ(symAttr(o, "prefix"), "");
    EXPECT_EQ(object_attr_getchar(o, gensym("multiselect")), c.multiselect);
    if (c.resultsClass)
      EXPECT_EQ(symAttr(o, "results_classname"), c.resultsClass);
    else
      EXPECT_EQ(object_attr_get(o, gensym("results_classname")), nullptr) << "not declared";
    // The variable starts out holding its own address, so a null afterwards proves that the owner
    // wrote it and did not merely ignore the message.
    void *preview = &preview;
    object_method(o, gensym("createpreviewcomponent"), nullptr, &preview);
    // Only audio rows have a preview: their play button.
    if (std::string(c.category) == "browser_audio") {
      EXPECT_NE(dynamic_cast<PlayCircleComponent *>(static_cast<juce::Component *>(preview)), nullptr);
      // The component made for a row belongs to the caller, so the test deletes the one it
      // received.
      delete static_cast<juce::Component *>(preview);
    } else {
      EXPECT_EQ(preview, nullptr);
    }
  }
}

TEST_F(FileOwners, TheViewChoiceComesFromThePreferenceAndCloseStoresIt) {
  // The preference has to be in place before the owner is created, because the new owner takes its
  // view choice from there.
  dictionary_appendsym(simpleprefs_dictionary(), gensym("video_categoryowner_resultsclass"), gensym("results"));
  t_object *video = owner("browser_video", freshKey().c_str());
  EXPECT_EQ(symAttr(video, "results_classname"), "results");
  t_object *image = owner("browser_images", freshKey().c_str());
  object_attr_setsym(image, gensym("results_classname"), gensym("results"));
  // Closing writes the choice back under the owner's own key, here the image one, so the video
  // preference is not involved.
  object_method(image, gensym("close"));
  t_symbol *stored = nullptr;
  ASSERT_EQ(dictionary_getsym(simpleprefs_dictionary(), gensym("image_categoryowner_resultsclass"), &stored), 0);
  EXPECT_STREQ(stored->s_name, "results");
}

// ---- details texts

TEST_F(FileOwners, DetailsTexts) {
  // Builds a result row from JSON. The caller frees the dictionary.
  auto result = [](const char *json) {
    t_dictionary *d = dictionary_new();
    dictionary_deserializeblob(d, static_cast<long>(std::strlen(json)), json);
    return d;
  };
  // The cases cover missing and partial metadata. Dimensions appear only when both numbers exist,
  // so [640] leaves just the name and a blank, and the video owner does not show them at all.
  // Audio turns 1500 ms into "1.5 seconds", and one and two channels get words while six gives "6
  // Channels". The plug-in owner escapes both the shown name and the category.
  struct Case {
    const char *category, *result, *text;
  } cases[] = {
      {"browser_images", R"({"filename":"a.png","metadata":{"dimensions":[640,480],"path":"/p"}})",
       "<b>a.png</b> (640 x 480)<br />/p"},
      {"browser_images", R"({"filename":"a.png","metadata":{"dimensions":[640]}})", "<b>a.png</b> "},
      {"browser_snippet", R"({"filename":"s.zelsnip","metadata":{"path":"/snips"}})", "<b>s.zelsnip</b> <br />/snips"},
      {"browser_video", R"({"filename":"m.mov","metadata":{"dimensions":[1,2],"path":"/v"}})", "<b>m.mov</b> <br />/v"},
      {"browser_audio",
       R"({"filename":"a.wav","metadata":{"format":"WAVE","duration":1500.0,"channels":2}})",
       "Name: a.wav<br/><br/>Format: WAVE<br/>Length: 1.5 seconds<br/>Stereo"},
      {"browser_audio", R"({"filename":"b.wav","metadata":{"channels":1}})",
       "Name: b.wav<br/><br/>Format: Unknown<br/>Length: 0.0 seconds<br/>Mono"},
      {"browser_audio", R"({"filename":"c.wav","metadata":{"channels":6}})",
       "Name: c.wav<br/><br/>Format: Unknown<br/>Length: 0.0 seconds<br/>6 Channels"},
      {"browser_plugin", R"({"filename":"/x/p","displayname":"A&B <x>","metadata":{"category":"Fx > Echo"}})",
       "<b>A&amp;B &lt;x&gt;</b><br />Fx &gt; Echo"},
      {"browser_plugin", R"({"filename":"/x/p","displayname":"Plain"})", "<b>Plain</b><br />"},
      {"browsekeldsp", R"({"filename":"f.keldsp"})", "<b>f.keldsp</b><br />"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(std::string(c.category) + " " + c.result);
    t_object *o = owner(c.category, freshKey().c_str());
    t_dictionary *d = result(c.result);
    EXPECT_EQ(details(o, d), c.text);
    object_free(d);
    EXPECT_EQ(details(o, nullptr), "") << "no row: empty text";
  }
}

// ---- images

class Images : public FileOwners {
 protected:
  void SetUp() override {
    FileOwners::SetUp();
    // Each row tests one reason to be shown or left out: a user file, built-in content, a format
    // without the image flag, an example file, a file of another project and a movie among the
    // pictures.
    add({{"photo.png", "/home/u/pics", "imagefile", "PNG ", "", "photo", "", nullptr, nullptr, nullptr},
         {"logo.svg", "TRV:/media", "vectorimagefile", "svg ", "", "logo", "", nullptr, nullptr, nullptr},
         {"raw.bmpx", "/home/u/pics", "imagefile", "BMPX", "", "raw", "", nullptr, nullptr, nullptr},
         {"ex.png", "/app/examples/pics", "imagefile", "PNG ", "", "ex", nullptr, nullptr, nullptr, nullptr},
         {"hidden.png", "/home/u/pics", "imagefile", "PNG ", "", "hidden", "project:Other", nullptr, nullptr, nullptr},
         {"clip.mov", "/home/u/pics", "moviefile", "MooV", "", "clip", "", nullptr, nullptr, nullptr}});
    // Each collection holds one file. "Movies" has no image in it and must make no tab, while
    // "Factory" holds only built-in content and comes and goes with that switch.
    saveCollection("Mine", {"photo.png"});
    saveCollection("Factory", {"logo.svg"});
    saveCollection("Raws", {"raw.bmpx"});
    saveCollection("Movies", {"clip.mov"});
    // Drops the collection lists the owners may already hold, so the next base cycle reads the
    // ones just saved.
    categoryowner_dropcollections();
  }
};

TEST_F(Images, BaseCyclesListTheCollectionsHoldingImages) {
  const std::string key = freshKey();
  t_object *o = owner("browser_images", key.c_str());
  baseCycle("browser_images", key.c_str());
  EXPECT_EQ(tabs(o), (Strings{"All", "Factory", "Mine", "Raws"})) << "built-in content on by default";
  // The cycle prepares both the full and the user list, so changing the switch alone changes the
  // tabs.
  state(o)->builtin = 0;
  EXPECT_EQ(tabs(o), (Strings{"All", "Mine", "Raws"})) << "the user list, without a new cycle";
  // A non-null marker that is never dereferenced. Finding null afterwards shows that the owner
  // answered and has no base selection left to ask for.
  Selection *none = reinterpret_cast<Selection *>(1);
  object_method(o, gensym("basequery"), reinterpret_cast<void *>(0), &none);
  EXPECT_EQ(none, nullptr) << "built: no base selection";
  state(o)->builtin = 1;
  EXPECT_EQ(tabs(o), (Strings{"All", "Factory", "Mine", "Raws"}));
  t_dictionary *all = options(0, o);
  EXPECT_EQ(dictionary_getentrycount(all), 0);
  object_free(all);
  // Options are counted like the tabs: with All, Factory, Mine, index 2 is "Mine". Index 0 gives
  // an empty dictionary, meaning no restriction.
  t_dictionary *second = options(2, o);
  EXPECT_EQ(category(second), "Mine");
  object_free(second);
}

TEST_F(Images, ResultsSkipFormatsWithoutTheImageFlag) {
  const std::string key = freshKey();
  t_object *o = owner("browser_images", key.c_str());
  baseCycle("browser_images", key.c_str());
  Results all;
  run("browser_images", key.c_str(), "", nullptr, all);
  ASSERT_TRUE(all.notified);
  // Four rows are missing: raw.bmpx for its format, hidden.png for its project tag and clip.mov
  // for its kind; the fourth check of this sort, on the collection, follows below.
  EXPECT_EQ(all.files(), (Strings{"ex.png", "logo.svg", "photo.png"}));
  ASSERT_EQ(all.rows.size(), 3u);
  EXPECT_EQ(all.rows[2].displayname, "photo");
  EXPECT_EQ(all.rows[2].kind, "imagefile");
  const char *path = nullptr;
  ASSERT_NE(all.rows[2].metadata, nullptr);
  dictionary_getstring(all.rows[2].metadata, gensym("path"), &path);
  EXPECT_STREQ(path, "/home/u/pics");

  // The Raws collection has a tab although its only file cannot be shown, so choosing it gives an
  // empty list.
  t_dictionary *raws = categoryOptions(gensym("Raws"));
  Results inRaws;
  run("browser_images", key.c_str(), "", raws, inRaws);
  EXPECT_TRUE(inRaws.files().empty()) << "never shown, even in its collection";
  object_free(raws);

  t_dictionary *mine = categoryOptions(gensym("Mine"));
  Results inMine;
  run("browser_images", key.c_str(), "", mine, inMine);
  EXPECT_EQ(inMine.files(), (Strings{"photo.png"}));
  object_free(mine);

  // Without built-in content both logo.svg and the example picture ex.png go, and only the user's
  // photo is left.
  state(o)->builtin = 0;
  Results user;
  run("browser_images", key.c_str(), "", nullptr, user);
  EXPECT_EQ(user.files(), (Strings{"photo.png"}));
  Results text;
  state(o)->builtin = 1;
  // The search text may stand anywhere in the name: "og" finds logo.svg.
  run("browser_images", key.c_str(), "og", nullptr, text);
  EXPECT_EQ(text.files(), (Strings{"logo.svg"}));
}

TEST_F(Images, WithoutTheDatabaseOnlyTheAllTabAndNoRows) {
  // Takes the database away before the owner is created, so both its base cycle and its query have
  // to cope with failure.
  zel::stores::zeldb_setqueryfortests(nullptr);
  const std::string key = freshKey();
  t_object *o = owner("browser_images", key.c_str());
  baseCycle("browser_images", key.c_str());
  EXPECT_EQ(tabs(o), (Strings{"All"}));
  Results r;
  run("browser_images", key.c_str(), "", nullptr, r);
  EXPECT_TRUE(r.notified) << "a failed selection still notifies";
  EXPECT_TRUE(r.rows.empty());
}

TEST_F(Images, ACollectionSavedWhileOpenShowsAfterClose) {
  const std::string key = freshKey();
  t_object *o = owner("browser_images", key.c_str());
  baseCycle("browser_images", key.c_str());
  ASSERT_EQ(tabs(o), (Strings{"All", "Factory", "Mine", "Raws"}));
  ProgramLog log;
  saveCollection("Newest", {"photo.png"});
  // The message proves that the owner heard of the change. The unchanged tabs in the next check
  // are therefore a choice to wait for close, not a missed notification.
  EXPECT_NE(log.take().find("collections_categoryowner_notify: collection Newest: modified\n"), std::string::npos);
  EXPECT_EQ(tabs(o), (Strings{"All", "Factory", "Mine", "Raws"})) << "unchanged while the panel is open";
  object_method(o, gensym("close"));
  baseCycle("browser_images", key.c_str());
  EXPECT_EQ(tabs(o), (Strings{"All", "Factory", "Mine", "Newest", "Raws"}));
  // Closed since the last build: a change drops the lists at once.
  object_method(o, gensym("close"));
  // This change arrives after close and before the next cycle, the other path from the one above,
  // where the change came first.
  saveCollection("Zeta", {"logo.svg"});
  baseCycle("browser_images", key.c_str());
  EXPECT_EQ(tabs(o), (Strings{"All", "Factory", "Mine", "Newest", "Raws", "Zeta"}));
}

TEST_F(Images, TheCollectionCheckUsesTheRebuiltTests) {
  const std::string key = freshKey();
  baseCycle("browser_images", key.c_str());
  // Saved after the cycle, so no tab shows it yet. Asking for the category by name must still find
  // logo.svg, which means that the query does not rely on the older collection tests.
  saveCollection("Later", {"logo.svg"});
  t_dictionary *later = categoryOptions(gensym("Later"));
  Results r;
  run("browser_images", key.c_str(), "", later, r);
  EXPECT_EQ(r.files(), (Strings{"logo.svg"}));
  object_free(later);
}

// ---- movies

TEST_F(FileOwners, MoviesSkipMissingFilesAndLessons) {
  // touch() creates the file and returns its folder, which is what the path column needs.
  const std::string here = touch("films/clip.mov");
  const std::string lesson = touch("lesson3/intro.mov");
  // gone.mov names the same folder as clip.mov but was never created there. intro.mov does exist
  // and is left out because of its lesson folder.
  add({{"clip.mov", here.c_str(), "moviefile", "MooV", "", "clip", "", nullptr, nullptr, nullptr},
       {"gone.mov", here.c_str(), "moviefile", "MooV", "", "gone", "", nullptr, nullptr, nullptr},
       {"intro.mov", lesson.c_str(), "moviefile", "MooV", "", "intro", "", nullptr, nullptr, nullptr}});
  const std::string key = freshKey();
  baseCycle("browser_video", key.c_str());
  Results r;
  run("browser_video", key.c_str(), "", nullptr, r);
  EXPECT_EQ(r.files(), (Strings{"clip.mov"}));
  ASSERT_EQ(r.rows.size(), 1u);
  EXPECT_EQ(r.rows[0].kind, "moviefile");
  EXPECT_EQ(r.rows[0].displayname, "clip");
}

// ---- snippets

class Snippets : public FileOwners {
 protected:
  void SetUp() override {
    FileOwners::SetUp();
    snippets_ = user_ + "/snippets";
    // The two snippets in the user's folder are real files, since the removal test deletes one and
    // looks for it on disk.
    std::ofstream(snippets_ + "/plain.zelsnip") << "{}";
    std::ofstream(snippets_ + "/kel.zelsnip") << "{}";
    other_ = touch("elsewhere/foreign.zelsnip");
    // The rows separate the kinds of snippet: kel.zelsnip is marked by the type in its metadata,
    // fact.zelsnip is built-in content, and foreign.zelsnip lies outside the user's snippet
    // folder.
    add({{"plain.zelsnip", snippets_.c_str(), "snippetfile", "mSnp", "", "plain", "", nullptr, "t", "a plain one"},
         {"kel.zelsnip", snippets_.c_str(), "snippetfile", "mSnp", "", "kel", "", R"({"type": "kelaudio"})", "t",
          "kel"},
         {"fact.zelsnip", "TRV:/snippets/core", "snippetfile", "mSnp", "", "fact", "", nullptr, "t", "factory"},
         {"foreign.zelsnip", other_.c_str(), "snippetfile", "mSnp", "", "foreign", "", nullptr, "t", "foreign"}});
    saveCollection("Snips", {"plain.zelsnip"});
    categoryowner_dropcollections();
  }
  // Builds a panel whose single row has the names and the folder that the owner reads back through
  // "getnthresult". It has to be released with freePanel.
  Panel *panel(const std::string &file, const std::string &path, const std::string &display) {
    auto *p = static_cast<Panel *>(object_alloc(panelClass()));
    p->heard = &heard_;
    p->row = dictionary_new();
    dictionary_appendsym(p->row, gensym("filename"), gensym(file.c_str()));
    dictionary_appendsym(p->row, gensym("displayname"), gensym(display.c_str()));
    t_dictionary *meta = dictionary_new();
    dictionary_appendstring(meta, gensym("path"), path.c_str());
    dictionary_appenddictionary(p->row, gensym("metadata"), reinterpret_cast<t_object *>(meta));
    return p;
  }
  static void freePanel(Panel *p) {
    // The row goes first, while the panel that points to it still exists, because the class has no
    // free method to do it.
    object_free(p->row);
    object_free(p);
  }
  std::string snippets_, other_;
  Strings heard_;
};

TEST_F(Snippets, TheSubkeyChoosesTheSnippets) {
  baseCycle("browser_snippet", "box");
  Results box;
  // The subkey "box" shows the ordinary snippets and leaves out the one typed "kelaudio";
  // "dsp.kel" does the reverse. The built-in fact.zelsnip appears in neither list.
  run("browser_snippet", "box", "", nullptr, box);
  EXPECT_EQ(box.files(), (Strings{"foreign.zelsnip", "plain.zelsnip"}));
  EXPECT_EQ(tabs(owner("browser_snippet", "box")), (Strings{"All", "Snips"}));
  Results dsp;
  run("browser_snippet", "dsp.kel", "", nullptr, dsp);
  EXPECT_EQ(dsp.files(), (Strings{"kel.zelsnip"}));
  ASSERT_EQ(box.rows.size(), 2u);
  const char *description = nullptr;
  dictionary_getstring(box.rows[1].metadata, gensym("description"), &description);
  EXPECT_STREQ(description, "a plain one");
}

TEST_F(Snippets, DragNameAndRemovalOnlyInTheUsersFolder) {
  t_object *o = owner("browser_snippet", "box");
  Panel *mine = panel("plain.zelsnip", snippets_, "plain");
  t_symbol *name = nullptr;
  object_method(o, gensym("getname"), mine, nullptr, gensym("default"), &name);
  // The drag name is the folder from the row's metadata joined to the file name, not the shown
  // name.
  EXPECT_EQ(std::string(name->s_name), snippets_ + "/plain.zelsnip");

  long count = 0;
  t_symbol **items = nullptr;
  object_method(o, gensym("getcontextmenu"), mine, nullptr, &count, &items);
  ASSERT_EQ(count, 1);
  EXPECT_STREQ(items[0]->s_name, "Remove plain");
  // The owner allocates the item array and the caller frees it with the matching sysmem call.
  sysmem_freeptr(items);
  object_method(o, gensym("contextmenu"), mine, nullptr, items);
  EXPECT_FALSE(std::filesystem::exists(snippets_ + "/plain.zelsnip"));

  Panel *foreign = panel("foreign.zelsnip", other_, "foreign");
  object_method(o, gensym("getcontextmenu"), foreign, nullptr, &count, &items);
  ASSERT_EQ(count, 1);
  // A leading parenthesis marks a menu item as disabled. The item is still counted, so count is 1
  // here too.
  EXPECT_STREQ(items[0]->s_name, "(Remove foreign") << "shown disabled";
  sysmem_freeptr(items);
  // Even if the command arrives despite the disabled item, the owner must check the folder itself
  // and leave the file alone.
  object_method(o, gensym("contextmenu"), foreign, nullptr, nullptr);
  EXPECT_TRUE(std::filesystem::exists(other_ + "/foreign.zelsnip")) << "not a snippet the user saved";

  Panel *nometa = panel("x.zelsnip", "", "x");
  // Swaps the row for an empty one. Without metadata there is no folder to build a path from, so
  // the owner returns the default name it was passed.
  object_free(nometa->row);
  nometa->row = dictionary_new();
  object_method(o, gensym("getname"), nometa, nullptr, gensym("default"), &name);
  EXPECT_STREQ(name->s_name, "default");
  freePanel(mine);
  freePanel(foreign);
  freePanel(nometa);
}

// ---- audio

class Audio : public FileOwners {
 protected:
  void SetUp() override {
    FileOwners::SetUp();
    // The durations sit on both sides of the limits tested below: 599 and 600 around the lower
    // one, 3000 inside and 8500 on the upper one. The last two rows have no usable metadata, one
    // because it is null and one because it does not parse.
    add({{"short.wav", "/u", "audiofile", "WAVE", "", "Short", "", R"({"duration": 600.0, "channels": 1})", nullptr,
          nullptr},
         {"long.wav", "/u", "audiofile", "WAVE", "", "Long", "", R"({"duration": 8500.0})", nullptr, nullptr},
         {"mid.wav", "/u", "audiofile", "WAVE", "", "Mid", "", R"({"duration": 3000.0, "format": "WAVE"})", nullptr,
          nullptr},
         {"tiny.wav", "/u", "audiofile", "WAVE", "", "Tiny", "", R"({"duration": 599.0})", nullptr, nullptr},
         {"nometa.wav", "/u", "audiofile", "WAVE", "", "Nometa", "", nullptr, nullptr, nullptr},
         {"bad.wav", "/u", "audiofile", "WAVE", "", "Bad", "", "{not json", nullptr, nullptr}});
  }
  static void durations(t_dictionary *d, double &lo, double &hi) {
    // Both start at -1, a value no duration has, so an option missing from the dictionary stands
    // out.
    lo = hi = -1;
    dictionary_getfloat(d, gensym("minduration"), &lo);
    dictionary_getfloat(d, gensym("maxduration"), &hi);
  }
};

TEST_F(Audio, TheSliderChoosesTheDurations) {
  // These settings are placed before the owner is created, because a new owner takes its slider
  // ends from them.
  s_audio_categoryowner_lorange = 25;
  s_audio_categoryowner_hirange = 75;
  const std::string key = freshKey();
  t_object *o = owner("browser_audio", key.c_str());
  baseCycle("browser_audio", key.c_str());
  t_dictionary *opts = options(0, o);
  double lo = 0, hi = 0;
  durations(opts, lo, hi);
  EXPECT_DOUBLE_EQ(lo, 600);
  EXPECT_DOUBLE_EQ(hi, 8500);
  Results r;
  run("browser_audio", key.c_str(), "", opts, r);
  // The lower limit is inclusive and the upper one exclusive: short.wav at exactly 600 stays,
  // long.wav at exactly 8500 goes, and tiny.wav misses by 1 ms.
  EXPECT_EQ(r.files(), (Strings{"mid.wav", "short.wav"})) << "600 in, 8500 out, ordered by name";
  ASSERT_EQ(r.rows.size(), 2u);
  EXPECT_EQ(r.rows[1].displayname, "Short");
  t_atom_long channels = 0;
  dictionary_getlong(r.rows[1].metadata, gensym("channels"), &channels);
  EXPECT_EQ(channels, 1) << "a copy of the cached metadata";
  object_free(opts);

  // Both ends at 127 give a duration of 0, and a range from 0 to 0 means no limit. It does not
  // mean that only empty files match.
  state(o)->lo = 127;
  state(o)->hi = 127;
  opts = options(3, o);
  durations(opts, lo, hi);
  EXPECT_EQ(lo, 0);
  EXPECT_EQ(hi, 0);
  Results every;
  run("browser_audio", key.c_str(), "", opts, every);
  EXPECT_EQ(every.files(), (Strings{"long.wav", "mid.wav", "short.wav", "tiny.wav"}))
      << "every cached file; none without metadata or with broken metadata";
  object_free(opts);
}

TEST_F(Audio, ASecondBaseCycleRefillsTheCache) {
  // Emptying the cache at each cycle's start must not leave it empty for good.
  s_audio_categoryowner_lorange = 25;
  s_audio_categoryowner_hirange = 75;
  const std::string key = freshKey();
  t_object *o = owner("browser_audio", key.c_str());
  baseCycle("browser_audio", key.c_str());
  baseCycle("browser_audio", key.c_str());
  t_dictionary *opts = options(0, o);
  Results r;
  run("browser_audio", key.c_str(), "", opts, r);
  EXPECT_EQ(r.files(), (Strings{"mid.wav", "short.wav"}));
  object_free(opts);
}

TEST_F(Audio, PositionsOutsideTheSliderRangeAreHeld) {
  // Positions are clamped to 0 and 127. The scale runs backwards: position 0 is the longest
  // duration, 1200000 ms, and 127 is 0.
  EXPECT_DOUBLE_EQ(audioDurationAt(-40), audioDurationAt(0));
  EXPECT_DOUBLE_EQ(audioDurationAt(500), audioDurationAt(127));
  EXPECT_DOUBLE_EQ(audioDurationAt(127), 0);
  EXPECT_DOUBLE_EQ(audioDurationAt(0), 1200000);
  // The checked marks lie 24 positions apart, counted down from 127. The first is given in
  // samples: 600 / 44.1 is about 13.6 ms.
  EXPECT_DOUBLE_EQ(audioDurationAt(127 - 15), 600 / 44.1);
  EXPECT_DOUBLE_EQ(audioDurationAt(127 - 39), 275);
  EXPECT_DOUBLE_EQ(audioDurationAt(127 - 63), 1150);
  EXPECT_DOUBLE_EQ(audioDurationAt(127 - 87), 3500);
  EXPECT_DOUBLE_EQ(audioDurationAt(127 - 111), 16000);
}

TEST_F(Audio, TheSliderLabels) {
  const Strings texts = {audioLabelText(0), audioLabelText(1), audioLabelText(2), audioLabelText(3),
                         audioLabelText(4)};
  // The labels name the same five marks in changing units. Below a second they are in samples or
  // milliseconds; above, in seconds with at most one decimal, so 1150 ms reads "1.1 seconds".
  EXPECT_EQ(texts, (Strings{"600 samples", "275 ms", "1.1 seconds", "3.5 seconds", "16 seconds"}));
}

TEST_F(Audio, TabsArePresetsAndWithoutTheDatabaseNothingShows) {
  t_object *o = owner("browser_audio", freshKey().c_str());
  // The presets are there without a base cycle, so they do not depend on the files in the table.
  EXPECT_EQ(tabs(o), (Strings{"All", "Impulses", "Hits", "Samples", "Loops", "Recordings"}));
  zel::stores::zeldb_setqueryfortests(nullptr);
  const std::string key = freshKey();
  baseCycle("browser_audio", key.c_str());
  Results r;
  run("browser_audio", key.c_str(), "", nullptr, r);
  EXPECT_TRUE(r.notified);
  EXPECT_TRUE(r.rows.empty());
}

// ---- plug-ins and code-generation files

TEST_F(FileOwners, PluginsGetFullPathsAndTypeTabs) {
  // The paths test the joining of folder and file: one without a closing slash, one with, and one
  // under a named root. Other.so looks like a plug-in by its type code but is an audio file, so it
  // must give neither a row nor a "Sound" tab.
  add({{"Reverb.component", "TRV_AU:/", "audioplugin", "aufx", "Effect", "Reverb", "", nullptr, nullptr, nullptr},
       {"Synth.so", "/usr/lib/vst", "audioplugin", "aumu", "Instrument", "Synth", "", nullptr, nullptr, nullptr},
       {"Delay.so", "/opt/fx/", "zelfortrelo", "aufx", "Effect", "Delay", "", nullptr, nullptr, nullptr},
       {"Other.so", "/opt/fx/", "audiofile", "aufx", "Sound", "Other", "", nullptr, nullptr, nullptr}});
  const std::string key = freshKey();
  t_object *o = owner("browser_plugin", key.c_str());
  baseCycle("browser_plugin", key.c_str());
  EXPECT_EQ(tabs(o), (Strings{"All", "Effect", "Instrument"}));
  Results r;
  run("browser_plugin", key.c_str(), "", nullptr, r);
  // One slash is put in only where the folder lacks it, so "/opt/fx/" does not gain a second. The
  // .component bundle is listed without its suffix. Rows are ordered by shown name: Delay, Reverb,
  // Synth.
  EXPECT_EQ(r.files(), (Strings{"/opt/fx/Delay.so", "TRV_AU:/Reverb", "/usr/lib/vst/Synth.so"}));
  ASSERT_EQ(r.rows.size(), 3u);
  EXPECT_EQ(r.rows[0].kind, "zelfortrelo");
  EXPECT_EQ(r.rows[1].displayname, "Reverb");
  t_dictionary *instrument = options(2, o);
  EXPECT_EQ(category(instrument), "Instrument");
  Results only;
  run("browser_plugin", key.c_str(), "", instrument, only);
  EXPECT_EQ(only.files(), (Strings{"/usr/lib/vst/Synth.so"}));
  object_free(instrument);
  // Tabs end at index 2. Past the end this owner returns an empty dictionary rather than null, and
  // the caller still frees it.
  t_dictionary *beyond = options(3, o);
  EXPECT_EQ(dictionary_getentrycount(beyond), 0);
  object_free(beyond);
}

TEST_F(FileOwners, CodeGenerationFiles) {
  add({{"filter.keldsp", "/u", "keldsp", "TEXT", "", "filter", "", nullptr, nullptr, nullptr},
       {"blur.kelrvx", "/u", "kelrvx", "TEXT", "", "blur", "", nullptr, nullptr, nullptr}});
  // Both owners go through the same steps; only the category, the file and the kind differ.
  // Neither offers anything beyond "All", so option 1 is already past the end.
  for (auto [category, file, display, kind] :
       {std::tuple{"browsekeldsp", "filter.keldsp", "filter", "keldsp"},
        std::tuple{"browsekelrvx", "blur.kelrvx", "blur", "kelrvx"}}) {
    SCOPED_TRACE(category);
    const std::string key = freshKey();
    t_object *o = owner(category, key.c_str());
    EXPECT_EQ(tabs(o), (Strings{"All"}));
    t_dictionary *opts = options(1, o);
    EXPECT_EQ(dictionary_getentrycount(opts), 0);
    object_free(opts);
    Results r;
    run(category, key.c_str(), "", nullptr, r);
    ASSERT_EQ(r.files(), (Strings{file}));
    EXPECT_EQ(r.rows[0].displayname, display);
    EXPECT_EQ(r.rows[0].kind, kind);
    // The metadata has to be present even though it is empty, so that code reading a row finds a
    // dictionary.
    ASSERT_NE(r.rows[0].metadata, nullptr);
    EXPECT_EQ(dictionary_getentrycount(r.rows[0].metadata), 0);
  }
}

// ---- collections

TEST_F(FileOwners, CollectionsListTheirMembers) {
  add({{"photo.png", "/home/u/pics", "imagefile", "PNG ", "", "photo", "", nullptr, nullptr, nullptr},
       {"song.wav", "/home/u", "audiofile", "WAVE", "", "song", "", nullptr, nullptr, nullptr}});
  // Two of the three members have no row in the file table. They must still be listed, in the
  // collection's own order and with an empty kind.
  saveCollection("Pics", {"photo.png", "unknown.txt", "Photograph.png"});
  saveSearchCollection("Saved", "kind:audio");
  const std::string key = freshKey();
  t_object *o = owner("browsecollections", key.c_str());
  baseCycle("browsecollections", key.c_str());
  EXPECT_EQ(tabs(o), (Strings{"Pics", "Saved"})) << "no All tab";
  t_dictionary *first = options(0, o);
  EXPECT_EQ(category(first), "Pics");
  // Without an "All" tab there is no neutral choice to fall back on, so an index past the end
  // gives null and not an empty dictionary.
  EXPECT_EQ(options(5, o), nullptr);
  Results r;
  run("browsecollections", key.c_str(), "", first, r);
  ASSERT_EQ(r.files(), (Strings{"photo.png", "unknown.txt", "Photograph.png"}));
  EXPECT_EQ(r.rows[0].kind, "imagefile");
  EXPECT_EQ(r.rows[1].kind, "");
  Results matched;
  run("browsecollections", key.c_str(), "PHO", first, matched);
  EXPECT_EQ(matched.files(), (Strings{"photo.png", "Photograph.png"})) << "compared in lower case";
  Results two;
  run("browsecollections", key.c_str(), "ph", first, two);
  EXPECT_EQ(two.files(), (Strings{"photo.png", "Photograph.png"}));
  Results contains;
  // The text may also match in the middle of a name: "graph" finds Photograph.png and nothing
  // else.
  run("browsecollections", key.c_str(), "graph", first, contains);
  EXPECT_EQ(contains.files(), (Strings{"Photograph.png"}));

  // This collection stores a search instead of members. Opening it runs "kind:audio", which finds
  // song.wav.
  t_dictionary *saved = options(1, o);
  Results found;
  run("browsecollections", key.c_str(), "", saved, found);
  EXPECT_EQ(found.files(), (Strings{"song.wav"}));

  // Without the database a plain collection still lists its members and loses only their kinds. A
  // search collection has nothing to list, but the query must still notify, or the panel would
  // wait for an answer.
  zel::stores::zeldb_setqueryfortests(nullptr);
  Results absent;
  run("browsecollections", key.c_str(), "", first, absent);
  ASSERT_EQ(absent.files(), (Strings{"photo.png", "unknown.txt", "Photograph.png"}));
  EXPECT_EQ(absent.rows[0].kind, "") << "the kind look-up failed";
  Results noSearch;
  run("browsecollections", key.c_str(), "", saved, noSearch);
  EXPECT_TRUE(noSearch.notified);
  EXPECT_TRUE(noSearch.rows.empty());
  t_dictionary *gone = categoryOptions(gensym("Gone"));
  Results none;
  run("browsecollections", key.c_str(), "", gone, none);
  EXPECT_TRUE(none.rows.empty());
  object_free(gone);
  object_free(first);
  object_free(saved);
}

TEST_F(FileOwners, CollectionsFollowChangesAfterClose) {
  saveCollection("One", {"a.png"});
  const std::string key = freshKey();
  t_object *o = owner("browsecollections", key.c_str());
  baseCycle("browsecollections", key.c_str());
  ASSERT_EQ(tabs(o), (Strings{"One"}));
  // The collection arrives while the owner is in use, so the list on screen stays as it was until
  // close and the next cycle.
  saveCollection("Two", {"b.png"});
  EXPECT_EQ(tabs(o), (Strings{"One"})) << "stale until close";
  object_method(o, gensym("close"));
  baseCycle("browsecollections", key.c_str());
  EXPECT_EQ(tabs(o), (Strings{"One", "Two"}));
  object_method(o, gensym("close"));
  saveCollection("Three", {"c.png"});
  // After a close the lists are dropped on the spot, which leaves no tabs until the next base
  // cycle builds them again. They then come in order of name, not of saving: Three stands before
  // Two.
  EXPECT_EQ(tabs(o), Strings{}) << "closed since the build: dropped at once";
  baseCycle("browsecollections", key.c_str());
  EXPECT_EQ(tabs(o), (Strings{"One", "Three", "Two"}));
}

TEST_F(FileOwners, CollectionDetailsNameTheFileKind) {
  t_object *o = owner("browsecollections", freshKey().c_str());
  t_dictionary *d = dictionary_new();
  dictionary_appendsym(d, gensym("filename"), gensym("notes.unknownsuffix"));
  const std::string text = details(o, d);
  t_symbol *kind = nullptr;
  // The expected kind is asked from the same look-up with the same fallback type, so the test
  // holds whatever name the system gives an unknown suffix.
  filekind_getname_fromfilename("notes.unknownsuffix", 0x54455854, &kind);
  EXPECT_EQ(text, std::string("<b>notes.unknownsuffix</b><br />") + (kind ? kind->s_name : ""));
  // Making the details also sets the owner's kind attribute to that of the row, so it changes with
  // the last row described.
  EXPECT_EQ(symAttr(o, "kind"), kind ? kind->s_name : "");
  object_free(d);
}

// ---- quit

TEST_F(FileOwners, OwnersDetachFromTheCollectionManagerAtQuit) {
  const std::string key = freshKey();
  t_object *o = owner("browser_images", key.c_str());
  baseCycle("browser_images", key.c_str());
  {
    // First shows that the owner does hear changes before quitting; without this, silence
    // afterwards would prove nothing. The block ends this log before the second one starts.
    ProgramLog log;
    saveCollection("BeforeQuit", {"a.png"});
    EXPECT_NE(log.take().find("collection BeforeQuit: modified"), std::string::npos);
  }
  // Cleared by hand, so that a notification after the quit tasks have run would show up as a
  // changed value. The log and this mark are checked separately.
  state(o)->stale = 0;
  quittask_exec();
  ProgramLog log;
  saveCollection("AfterQuit", {"a.png"});
  EXPECT_EQ(log.take().find("collections_categoryowner_notify"), std::string::npos);
  EXPECT_EQ(state(o)->stale, 0) << "the owner heard nothing";
}

}  // namespace
}  // namespace zel::test
