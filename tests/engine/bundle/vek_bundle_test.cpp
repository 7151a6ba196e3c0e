// The built bundle vek.zlo as the host's loader and the dynamic linker see
// it: what it exports, what it links, and that the matrix framework it
// links is the very file the engine opens for the status window.
#include <dlfcn.h>
#include <elf.h>
#include <gtest/gtest.h>
#include <link.h>
#include <sys/stat.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "engine/core/vek_internal.h"
#include "tests/support/scratch_kernel.h"
#include "zel/application.h"

namespace {

// Loads the built engine from the frameworks folder and examines it from outside, through the
// dynamic linker and through the ELF tables in the file. The VekBundle fixture holds an open
// handle for tests that ask the linker, while the helpers read symbol names from disk and the
// needed libraries from the loaded image. Where a test must know which file a function came from,
// it takes the address, asks dladdr and compares files with sameFile. The last test goes through
// the host's own loader, which needs a started kernel.
const std::string kFrameworks = ZEL_FRAMEWORKS_DIR;
// Built from kFrameworks, so it has to stay below it: globals in one file are initialised from top
// to bottom.
const std::string kEngine = kFrameworks + "/vek.zlo/Contents/Linux/vek.so";

struct Dynamic {
  std::vector<std::string> needed;
  // Entries are kept as written, with $ORIGIN unexpanded, since one test checks that very prefix;
  // resolve expands it.
  std::vector<std::string> runpath;
  std::string file;
};

// The engine's dynamic section, read from the loaded image.
Dynamic dynamicOf(void *handle) {
  Dynamic d;
  link_map *map = nullptr;
  // On failure the result is empty, so a later search for a library name finds nothing and the
  // test fails there.
  if (dlinfo(handle, RTLD_DI_LINKMAP, &map) != 0 || !map) return d;
  d.file = map->l_name;
  const char *strtab = nullptr;
  // Takes a pass of its own because the other entries hold offsets into the string table, and the
  // table's entry may come after them.
  for (const ElfW(Dyn) *e = map->l_ld; e->d_tag != DT_NULL; ++e)
    if (e->d_tag == DT_STRTAB) strtab = reinterpret_cast<const char *>(e->d_un.d_ptr);
  if (!strtab) return d;
  for (const ElfW(Dyn) *e = map->l_ld; e->d_tag != DT_NULL; ++e) {
    if (e->d_tag == DT_NEEDED) d.needed.emplace_back(strtab + e->d_un.d_val);
    if (e->d_tag == DT_RUNPATH || e->d_tag == DT_RPATH) {
      std::string all = strtab + e->d_un.d_val;
      size_t start = 0;
      // Splits at the colons. For "$ORIGIN/a:$ORIGIN/b" the first colon is at 9, so "$ORIGIN/a" is
      // stored and start becomes 10; no further colon is found, so the rest is stored and the loop
      // ends.
      while (start <= all.size()) {
        size_t colon = all.find(':', start);
        d.runpath.push_back(all.substr(start, colon == std::string::npos ? std::string::npos : colon - start));
        if (colon == std::string::npos) break;
        start = colon + 1;
      }
    }
  }
  return d;
}

// Where the dynamic linker finds name for the engine: the first folder of
// its run path, with $ORIGIN its own folder, that holds the file.
std::string resolve(const Dynamic &d, const std::string &name) {
  std::string origin = d.file.substr(0, d.file.find_last_of('/'));
  for (std::string dir : d.runpath) {
    // $ORIGIN is 7 characters long. With the engine in /f, "$ORIGIN/../x" becomes "/f/../x".
    if (dir.rfind("$ORIGIN", 0) == 0) dir = origin + dir.substr(7);
    std::string path = dir + "/" + name;
    struct stat st;
    if (stat(path.c_str(), &st) == 0) return path;
  }
  // An empty path cannot be found by stat, so sameFile answers false for it and the caller's check
  // fails.
  return "";
}

// The names of the file's dynamic symbol table, read from its sections.
std::vector<std::string> dynamicSymbols(const std::string &path) {
  std::ifstream in(path, std::ios::binary);
  const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  std::vector<std::string> names;
  // A file that cannot be opened reads as no bytes and gives no names, which is why the caller
  // first looks for "ext_main".
  if (bytes.size() < sizeof(ElfW(Ehdr))) return names;
  const auto *eh = reinterpret_cast<const ElfW(Ehdr) *>(bytes.data());
  const auto *sections = reinterpret_cast<const ElfW(Shdr) *>(bytes.data() + eh->e_shoff);
  for (int i = 0; i < eh->e_shnum; ++i) {
    if (sections[i].sh_type != SHT_DYNSYM) continue;
    // For a dynamic symbol section, sh_link is the index of the section that holds its strings.
    const ElfW(Shdr) &strings = sections[sections[i].sh_link];
    const auto *syms = reinterpret_cast<const ElfW(Sym) *>(bytes.data() + sections[i].sh_offset);
    // Undefined entries are kept as well, so a name the engine would look up in another library is
    // seen too.
    for (size_t k = 0; k < sections[i].sh_size / sizeof(ElfW(Sym)); ++k)
      names.emplace_back(bytes.data() + strings.sh_offset + syms[k].st_name);
  }
  return names;
}

// The names the file defines in its dynamic symbol table.
std::vector<std::string> definedDynamicSymbols(const std::string &path) {
  std::ifstream in(path, std::ios::binary);
  const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  std::vector<std::string> names;
  if (bytes.size() < sizeof(ElfW(Ehdr))) return names;
  const auto *eh = reinterpret_cast<const ElfW(Ehdr) *>(bytes.data());
  const auto *sections = reinterpret_cast<const ElfW(Shdr) *>(bytes.data() + eh->e_shoff);
  for (int i = 0; i < eh->e_shnum; ++i) {
    if (sections[i].sh_type != SHT_DYNSYM) continue;
    const ElfW(Shdr) &strings = sections[sections[i].sh_link];
    const auto *syms = reinterpret_cast<const ElfW(Sym) *>(bytes.data() + sections[i].sh_offset);
    // Leaves out what the engine only imports, and nameless entries such as the empty first one of
    // every ELF symbol table.
    for (size_t k = 0; k < sections[i].sh_size / sizeof(ElfW(Sym)); ++k)
      if (syms[k].st_shndx != SHN_UNDEF && syms[k].st_name)
        names.emplace_back(bytes.data() + strings.sh_offset + syms[k].st_name);
  }
  return names;
}

// Compares device and inode, so paths that differ by links or by ".." still count as the same
// file. If either file is missing the answer is false.
bool sameFile(const std::string &a, const std::string &b) {
  struct stat sa, sb;
  return stat(a.c_str(), &sa) == 0 && stat(b.c_str(), &sb) == 0 && sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
}

class VekBundle : public testing::Test {
 protected:
  void SetUp() override {
    // With RTLD_LOCAL the engine's names do not join the global scope, so the tests have to look
    // them up through this handle.
    handle_ = dlopen(kEngine.c_str(), RTLD_LAZY | RTLD_LOCAL);
    ASSERT_NE(handle_, nullptr) << dlerror();
  }
  void TearDown() override {
    // googletest runs TearDown even after the ASSERT in SetUp has failed, and then the handle is
    // null.
    if (handle_) dlclose(handle_);
  }
  void *handle_ = nullptr;
};

// Its entry and the font engine's flat functions, and nothing else.
const char *const kExports[] = {
    "ext_main",
    "ftglCreateExtrudeFont",
    "ftglCreateOutlineFont",
    "ftglCreateTextureFont",
    "ftglCreateCustomFont",
    "ftglDestroyFont",
    "ftglAttachFile",
    "ftglAttachData",
    "ftglSetFontGlyphLoadFlags",
    "ftglSetFontCharMap",
    "ftglGetFontCharMapCount",
    "ftglGetFontCharMapList",
    "ftglSetFontFaceSize",
    "ftglGetFontFaceSize",
    "ftglSetFontDepth",
    "ftglSetFontOutset",
    "ftglSetFontDisplayList",
    "ftglGetFontAscender",
    "ftglGetFontDescender",
    "ftglGetFontLineHeight",
    "ftglGetFontBBox",
    "ftglGetFontAdvance",
    "ftglRenderFont",
    "ftglGetFontError",
    "ftglSetRvxob",
    "ftglCreateSimpleLayout",
    "ftglDestroyLayout",
    "ftglGetLayoutBBox",
    "ftglRenderLayout",
    "ftglGetLayoutError",
    "ftglSetLayoutFont",
    "ftglGetLayoutFont",
    "ftglSetLayoutLineLength",
    "ftglGetLayoutLineLength",
    "ftglSetLayoutAlignment",
    "ftglGetLayoutAlignement",
    "ftglSetLayoutLineSpacing",
    "ftglSetLayoutTracking",
    "ftglCreateExtrudeGlyph",
    "ftglCreateOutlineGlyph",
    "ftglCreateTextureGlyph",
    "ftglCreateCustomGlyph",
    "ftglDestroyGlyph",
    "ftglRenderGlyph",
    "ftglGetGlyphAdvance",
    "ftglGetGlyphBBox",
    "ftglGetGlyphError"};

TEST_F(VekBundle, ExportsOnlyItsEntryAndTheFontFunctions) {
  for (const char *name : kExports) {
    SCOPED_TRACE(name);
    // A lookup through the handle also searches the libraries the engine depends on, so finding a
    // name is not enough; dladdr tells which file it lives in.
    void *found = dlsym(handle_, name);
    ASSERT_NE(found, nullptr);
    Dl_info info = {};
    ASSERT_NE(dladdr(found, &info), 0);
    EXPECT_TRUE(sameFile(info.dli_fname, kEngine)) << info.dli_fname;
  }
  std::vector<std::string> defined = definedDynamicSymbols(kEngine);
  std::sort(defined.begin(), defined.end());
  std::vector<std::string> expected(std::begin(kExports), std::end(kExports));
  std::sort(expected.begin(), expected.end());
  // Both lists are sorted, so the order in the file does not matter, but one name too many, too
  // few or twice is a failure.
  EXPECT_EQ(defined, expected);
  for (const char *hidden : {"vekstatus_initgl", "vekstatus_gl_function", "vekstatus_show", "rvx_gl_enable",
                             "vek_unsupported_function", "framework_load"}) {
    SCOPED_TRACE(hidden);
    void *found = dlsym(handle_, hidden);
    Dl_info info = {};
    // A name found at all is found in a library the engine links, not in it.
    if (found && dladdr(found, &info)) {
      EXPECT_FALSE(sameFile(info.dli_fname, kEngine));
    }
  }
}

// The font source's FT_* names stay inside the engine, so neither the
// engine nor the host's FreeType can bind to the other's.
TEST(VekBundleSymbols, NoFontSourceNameIsDynamic) {
  const std::vector<std::string> names = dynamicSymbols(kEngine);
  // Without this the loop below would pass on an empty list.
  ASSERT_NE(std::find(names.begin(), names.end(), "ext_main"), names.end()) << "no dynamic symbols read";
  for (const std::string &name : names) EXPECT_EQ(name.find("FT_"), std::string::npos) << name;
}

TEST_F(VekBundle, LinksBothFrameworksFromTheFrameworksFolder) {
  Dynamic d = dynamicOf(handle_);
  for (const char *name : {"RuvexAPI.so", "ZelLua.so"}) {
    SCOPED_TRACE(name);
    EXPECT_NE(std::find(d.needed.begin(), d.needed.end(), name), d.needed.end());
    // Takes ".so" off, so "RuvexAPI.so" is expected at
    // RuvexAPI.framework/Contents/Linux/RuvexAPI.so.
    std::string stem = std::string(name).substr(0, std::string(name).size() - 3);
    std::string expected = kFrameworks + "/" + stem + ".framework/Contents/Linux/" + name;
    EXPECT_TRUE(sameFile(resolve(d, name), expected)) << resolve(d, name);
  }
  // Each run path entry must start from the engine's own folder, so the libraries are still found
  // when the whole tree is moved.
  for (const std::string &dir : d.runpath) EXPECT_EQ(dir.rfind("$ORIGIN/", 0), 0u) << dir;
}

TEST_F(VekBundle, TheFrameworkItOpensIsTheOneItLinks) {
  void *bundle = framework_load("RuvexAPI.framework");
  ASSERT_NE(bundle, nullptr);
  // Any function of the framework would do; its address only serves to learn which file was
  // opened.
  void *opened = dlsym(bundle, "rvx_object_new");
  ASSERT_NE(opened, nullptr);
  Dl_info info = {};
  ASSERT_NE(dladdr(opened, &info), 0);
  Dynamic d = dynamicOf(handle_);
  std::string linked = resolve(d, "RuvexAPI.so");
  ASSERT_FALSE(linked.empty());
  EXPECT_TRUE(sameFile(info.dli_fname, linked)) << info.dli_fname << " and " << linked;
  // The bundle is closed right after this, so linking has to be tried while the handle is still
  // open.
  EXPECT_EQ(rvx_link(bundle), KERR_NONE);
  dlclose(bundle);
}

TEST(VekFrameworkLoad, LooksOnlyInTheProgramsFolder) {
  struct Case {
    const char *what;
    const char *name;
  };
  // Both path cases end in the right suffix, so it is the path that must get them refused, not the
  // name's ending.
  const Case cases[] = {
      {"no name", nullptr},
      {"an empty name", ""},
      {"a path", "/usr/lib/RuvexAPI.framework"},
      {"a relative path out of the folder", "../Frameworks/RuvexAPI.framework"},
      {"no framework suffix", "RuvexAPI"},
      {"a framework that is not there", "NoSuchThing.framework"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(framework_load(c.name), nullptr);
  }
  EXPECT_EQ(rvx_link(nullptr), KERR_BADPTR);
}

TEST(VekLoader, TheHostsLoaderBindsTheEntryPointsOfTheBundle) {
  // The kernel has to run first, because the path, loader and symbol calls below work on it.
  zel::test::startKernelInScratchHome(ZEL_TARGET_EDITOR);
  m_obj_init();
  char name[MAX_FILENAME_CHARS] = "";
  short path = 0;
  // Splits the full path into a folder number and a file name, the form in which
  // external_bundleload takes them.
  ASSERT_EQ(path_frompathname((kFrameworks + "/vek.zlo").c_str(), &path, name), 0);
  ASSERT_EQ(external_bundleload(name, "vek", path), 0);
  for (const char *entry : {"vekstatus_initgl", "vekstatus_show", "vekstatus_gl_function"}) {
    SCOPED_TRACE(entry);
    // These names are not exported, so dlsym on the engine would not give them. They are reached
    // through the symbol of the same name, whose s_thing must hold the function once the bundle is
    // loaded.
    void *bound = gensym(entry)->s_thing;
    ASSERT_NE(bound, nullptr);
    Dl_info info = {};
    ASSERT_NE(dladdr(bound, &info), 0);
    EXPECT_TRUE(sameFile(info.dli_fname, kEngine)) << info.dli_fname;
  }
  EXPECT_NE(class_findbyname(gensym("nobox"), gensym("vekstatus")), nullptr);
  // The bound pointer has no type, so the cast must match the real signature: a symbol in, a
  // function address out. An unknown name gives null.
  auto function = reinterpret_cast<void *(*)(t_symbol *)>(gensym("vekstatus_gl_function")->s_thing);
  EXPECT_NE(function(gensym("rvx_gl_enable")), nullptr);
  EXPECT_EQ(function(gensym("rvx_gl_nothing")), nullptr);
}

}  // namespace
