// The plug-in loader against real bundles: the test bundle built beside the
// tests (a MODULE that resolves the host API from this program), and broken
// bundles written by hand: a wrong processor, an executable that cannot be
// loaded, one without an entry function, a folder with no information list.

#include <gtest/gtest.h>

#include <cstddef>
#include <filesystem>
#include <string>

#include "kernel/core/obex_internal.h"
#include "kernel/files/bundle_internal.h"
#include "kernel/files/locatefile_internal.h"
#include "tests/kernel/files/fileformat_testing.h"
#include "tests/support/test_console.h"
#include "zel/zel.h"

namespace {

using zel::test::ConsoleLine;
using zel::test::PathWorld;
using zel::test::TestConsole;

const std::string kBundles = ZEL_TEST_BUNDLES;

constexpr char kPlist[] =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\">\n<dict>\n"
    "\t<key>CFBundleExecutable</key>\n\t<string>%s</string>\n"
    "\t<key>CFBundlePackageType</key>\n\t<string>iLaX</string>\n</dict>\n</plist>\n";

// The first bytes of a little-endian 64-bit ELF object for the machine.
std::string elfHeader(uint16_t machine) {
  std::string h(64, '\0');
  h[0] = 0x7f, h[1] = 'E', h[2] = 'L', h[3] = 'F';
  h[4] = 2, h[5] = 1, h[6] = 1;
  h[16] = 3;  // a shared object
  h[18] = (char)(machine & 0xff), h[19] = (char)(machine >> 8);
  return h;
}

class External : public zel::test::ExternalWorld {
 protected:
  // A bundle in "ext" whose executable holds the bytes.
  void writeBundle(const std::string &name, const std::string &executable, const std::string &bytes) {
    std::string contents = "ext/" + name + "/Contents";
    mkdirs(contents + "/Linux");
    char plist[512];
    std::snprintf(plist, sizeof plist, kPlist, executable.c_str());
    touch(contents + "/Info.plist", plist);
    touch(contents + "/Linux/" + executable, bytes);
  }

  void copyTestBundle(const std::string &name, const std::string &as) {
    std::filesystem::copy(kBundles + "/" + name, real("ext/" + as), std::filesystem::copy_options::recursive);
  }

  std::vector<std::string> errors() {
    std::vector<std::string> out;
    for (const ConsoleLine &l : console.take())
      if (l.kind == 1) out.push_back(l.text);
    return out;
  }

  TestConsole console;
};

// Loads the test bundle for real, so it runs once per process: the class
// stays registered afterwards.
TEST_F(External, CreatingAnUnloadedClassLoadsItsBundleFromTheSearchPath) {
  ASSERT_EQ(class_getifloaded(gensym("box"), gensym("zeltestext")), nullptr) << "run this test on its own";
  mkdirs("sp/deeper");
  std::filesystem::copy(kBundles + "/zeltestext.zlo", real("sp/deeper/zeltestext.zlo"),
                        std::filesystem::copy_options::recursive);
  ASSERT_EQ(path_addpath(id("sp"), 1, 0), 0);
  // The search path is answered by the file cache once it exists; until
  // then only the complete search looks there.
  zel::files::locate::setSlowButCompleteSearching(true);
  t_atom arg;
  atom_setlong(&arg, 42);
  auto *x = static_cast<t_object *>(object_new_typed(gensym("box"), gensym("zeltestext"), 1, &arg));
  zel::files::locate::setSlowButCompleteSearching(false);
  ASSERT_NE(x, nullptr);
  EXPECT_NE(class_getifloaded(gensym("box"), gensym("zeltestext")), nullptr);
  EXPECT_EQ((t_atom_long)(t_ptr_int)object_method(x, gensym("value")), 42);
  EXPECT_EQ((t_atom_long)(t_ptr_int)object_method(x, gensym("entries")), 1) << "ext_main ran once";
  EXPECT_EQ(gensym("#I")->s_thing, nullptr) << "the loading mark is gone afterwards";
  freeobject(x);
  EXPECT_EQ(errors(), std::vector<std::string>{});
}

TEST_F(External, AClassWithNoBundleOrOnlyAPatcherLoadsNothing) {
  touch("ext/onlyapatcher.zelpat", "{\"patcher\": {}}");
  path_setdefault(folder, 0);
  EXPECT_EQ(class_load(gensym("onlyapatcher")), KERR_GENERIC);
  EXPECT_EQ(class_load(gensym("nowhere_at_all")), KERR_GENERIC);
  EXPECT_EQ(class_load(nullptr), KERR_GENERIC);
  EXPECT_EQ(class_findbyname(gensym("box"), gensym("onlyapatcher")), nullptr);
  EXPECT_EQ(errors(), std::vector<std::string>{});
}

TEST_F(External, OnlyBundlesWithTheExactSuffixOrTypeAreLoaded) {
  copyTestBundle("zeltestnoentry.zlo", "shouting.ZLO");
  EXPECT_EQ(external_load("shouting.ZLO", folder, gensym("shouting")), -1);
  touch("ext/plain.zlo", "not a folder");
  EXPECT_EQ(external_load("plain.zlo", folder, gensym("plain")), -1);
  EXPECT_EQ(external_load("missing.zlo", folder, gensym("missing")), -1);
  EXPECT_EQ(errors(), std::vector<std::string>{}) << "none of these got as far as loading";
}

TEST_F(External, ABundleForAnotherProcessorIsRefusedAndRetried) {
  writeBundle("armonly.zlo", "armonly.so", elfHeader(183));
  EXPECT_EQ(external_bundleload_contains_valid_architecture(real("ext/armonly.zlo").c_str()), 0);
  EXPECT_EQ(external_bundleload("armonly.zlo", "armonly", folder), -1);
  EXPECT_TRUE(errors().empty()) << "outside a patcher load the mismatch is not posted";
  writeBundle("intel.zlo", "intel.so", elfHeader(62));
  EXPECT_EQ(external_bundleload_contains_valid_architecture(real("ext/intel.zlo").c_str()), 1);
  EXPECT_EQ(external_bundleload_contains_valid_architecture(("file://" + real("ext/intel.zlo")).c_str()), 1);
}

// A stand-in for the patcher: an object of class "jpatcher" whose
// "toppatcher" attribute names its top-level patcher.
struct FakePatcher {
  t_object ob;
  t_hashtab *store;
  t_object *top;
};

t_class *fakePatcherClass() {
  static t_class *c = [] {
    if (t_class *real = class_findbyname(gensym("nobox"), gensym("jpatcher"))) return real;
    t_class *k = class_new("jpatcher", nullptr, nullptr, sizeof(FakePatcher), nullptr, 0);
    class_obexoffset_set(k, offsetof(FakePatcher, store));
    class_addattr(k, attr_offset_new("toppatcher", gensym("object"), 0, nullptr, nullptr,
                                     (long)offsetof(FakePatcher, top)));
    class_register(gensym("nobox"), k);
    return k;
  }();
  return c;
}

TEST_F(External, AWrongProcessorIsPostedOncePerClassPerTopPatcher) {
  writeBundle("armonly.zlo", "armonly.so", elfHeader(183));
  auto *top = static_cast<FakePatcher *>(object_alloc(fakePatcherClass()));
  auto *sub = static_cast<FakePatcher *>(object_alloc(fakePatcherClass()));
  ASSERT_TRUE(top && sub);
  top->top = &top->ob;
  sub->top = &top->ob;
  eventcontext_begin(EVENTCONTEXT_CLASS_LOADING, EVENTCONTEXT_CODE_NONE, 0, &sub->ob);
  EXPECT_EQ(external_bundleload("armonly.zlo", "armonly", folder), -1);
  EXPECT_EQ(external_bundleload("armonly.zlo", "armonly", folder), -1);
  eventcontext_end();
  EXPECT_EQ(errors(), std::vector<std::string>{"armonly: could not load due to incorrect architecture"});
  t_object *table = nullptr;
  ASSERT_EQ(object_obex_lookup(top, gensym("failedexternals_arch"), &table), KERR_NONE);
  t_symbol *message = nullptr;
  EXPECT_EQ(hashtab_lookupsym(reinterpret_cast<t_hashtab *>(table), gensym("armonly"), &message), KERR_NONE);
  EXPECT_EQ(message, gensym("could not load due to incorrect architecture"));

  auto *other = static_cast<FakePatcher *>(object_alloc(fakePatcherClass()));
  other->top = &other->ob;
  eventcontext_begin(EVENTCONTEXT_CLASS_LOADING, EVENTCONTEXT_CODE_NONE, 0, &other->ob);
  EXPECT_EQ(external_bundleload("armonly.zlo", "armonly", folder), -1);
  eventcontext_end();
  EXPECT_EQ(errors().size(), 1u) << "another top-level patcher hears of it again";
  freeobject(&other->ob);
  freeobject(&sub->ob);
  freeobject(&top->ob);
}

TEST_F(External, ABrokenExecutableReportsOnceUntilTheQueueRuns) {
  writeBundle("broken.zlo", "broken.so", elfHeader(62) + "garbage");
  EXPECT_EQ(external_bundleload("broken.zlo", "broken", folder), -1);
  EXPECT_EQ(errors(), std::vector<std::string>{"broken: unable to load object bundle executable"});
  for (int i = 0; i < 19; ++i) EXPECT_EQ(external_bundleload("broken.zlo", "broken", folder), -1);
  EXPECT_TRUE(errors().empty()) << "later loads of the burst fail quietly";
  external_loadfailclear();
  EXPECT_EQ(external_bundleload("broken.zlo", "broken", folder), -1);
  EXPECT_EQ(errors().size(), 1u) << "a later request tries again";
}

TEST_F(External, ABundleWithoutAnEntryFunctionSaysSo) {
  copyTestBundle("zeltestnoentry.zlo", "zeltestnoentry.zlo");
  EXPECT_EQ(external_load("zeltestnoentry.zlo", folder, gensym("zeltestnoentry")), -1);
  EXPECT_EQ(errors(), std::vector<std::string>{
                          "zeltestnoentry: unable to load extern, object has no function named 'ext_main' or 'main'"});
}

TEST_F(External, AnExecutableNameThatLeavesTheBundleIsNoExecutable) {
  writeBundle("sneaky.zlo", "..", elfHeader(62));
  zel::bundle::Bundle b;
  ASSERT_TRUE(zel::bundle::open(real("ext/sneaky.zlo"), b));
  EXPECT_EQ(zel::bundle::executablePath(b), "");
  b.info["CFBundleExecutable"] = "../../elsewhere.so";
  EXPECT_EQ(zel::bundle::executablePath(b), "");
  EXPECT_EQ(external_bundleload_contains_valid_architecture(real("ext/sneaky.zlo").c_str()), 0);
}

TEST_F(External, AnExecutableThatLinksOutOfTheBundleIsNoExecutable) {
  // The link names a real plug-in, which would load if the link were followed.
  writeBundle("linked.zlo", "linked.so", "");
  const std::string target = kBundles + "/zeltestext.zlo/Contents/Linux/zeltestext.so";
  std::filesystem::remove(real("ext/linked.zlo/Contents/Linux/linked.so"));
  std::filesystem::create_symlink(target, real("ext/linked.zlo/Contents/Linux/linked.so"));
  zel::bundle::Bundle b;
  ASSERT_TRUE(zel::bundle::open(real("ext/linked.zlo"), b));
  EXPECT_EQ(zel::bundle::executablePath(b), "");
  EXPECT_EQ(external_bundleload_contains_valid_architecture(real("ext/linked.zlo").c_str()), 0);
  std::string why;
  EXPECT_FALSE(zel::bundle::load(b, why));
  EXPECT_EQ(why, "the bundle names no executable");

  // A link that stays inside the bundle is followed.
  copyTestBundle("zeltestext.zlo", "inner.zlo");
  const std::string linux = real("ext/inner.zlo/Contents/Linux");
  std::filesystem::rename(linux + "/zeltestext.so", linux + "/real.so");
  std::filesystem::create_symlink("real.so", linux + "/zeltestext.so");
  ASSERT_TRUE(zel::bundle::open(real("ext/inner.zlo"), b));
  EXPECT_EQ(zel::bundle::executablePath(b), std::filesystem::canonical(linux + "/real.so").string());
  EXPECT_EQ(external_bundleload_contains_valid_architecture(real("ext/inner.zlo").c_str()), 1);
}

TEST(StrTr, WithoutATranslationTheTextItself) {
  EXPECT_STREQ(str_tr("Open..."), "Open...");
  EXPECT_EQ(str_tr(nullptr), nullptr);
}

}  // namespace
