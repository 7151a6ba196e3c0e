// A world for the category owners: the kernel in a scratch home, a user
// folder of the test's own (collections and snippets in it), a small file
// table behind the file database's query seam, and helpers that run an
// owner's base cycle and result query as the browser model does.
#pragma once

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "browser/categories/categoryowner.h"
#include "browser/search/browsermodel.h"
#include "content/stores/sqlite.h"
#include "content/stores/zeldbquery_testing.h"
#include "kernel/files/path_internal.h"
#include "patcheredit/jpatchercontroller.h"
#include "kernel/files/platform_internal.h"
#include "tests/support/scratch_kernel.h"
#include "tests/support/temp_folder.h"
#include "zel/collection.h"
#include "zel/zel.h"

namespace zel::test {

struct FileRow {
  const char *filename, *path, *kind, *type, *typedesc, *name, *status, *meta, *text, *desc;
};

struct OwnerSeam {
  t_database *db = nullptr;
  long queries = 0;
};
inline OwnerSeam &ownerSeam() {
  static OwnerSeam s;
  return s;
}

inline long runOnOwnerFixture(t_db_result **result, const char *selection, t_atomarray *values) {
  ++ownerSeam().queries;
  return db_query_bound(ownerSeam().db, result, selection, values);
}

// One result row as the model builds it.
struct Row {
  std::string filename, kind, displayname;
  t_dictionary *metadata;  // owned by the results dictionary
};

class OwnerWorld : public ::testing::Test {
 protected:
  void SetUp() override {
    // The editing controller registers before the first patcher, as at the
    // program's start-up.
    startKernelInScratchHome(ZEL_TARGET_EDITOR | ZEL_TARGET_EDITOR2, [] {
      jpatcher_initclass();
      jpatchercontroller_initclass();
      parameter_init();
    });
    static bool once = [] {
      zel::stores::sqlite_initclass();
      db_init();
      unibrowser_search_initclass();
      collection_initclass();
      simpleprefs_init();
      browsercategories_initclass();
      browsermodel_initclass();
      querykind_initclass();
      fileformat_add(gensym(".zelcoll"), gensym("mCol"), 0, gensym("Zel collection"), nullptr);
      fileformat_add(gensym(".png"), gensym("PNG "), 2, gensym("PNG image"), nullptr);
      fileformat_add(gensym(".svg"), gensym("svg "), 2, gensym("SVG image"), nullptr);
      fileformat_add(gensym(".bmpx"), gensym("BMPX"), 0, gensym("raw image"), nullptr);
      return true;
    }();
    (void)once;
    const std::string config = std::string(std::getenv("HOME")) + "/.config";
    std::filesystem::create_directories(config);
    std::ofstream(config + "/user-dirs.dirs") << "XDG_DOCUMENTS_DIR=\"" << tmp.file("Documents") << "\"\n";
    user_ = zel::files::platform::documentsFolder() + "/" + zel::files::path_userfoldername();
    std::filesystem::create_directories(user_ + "/collections");
    std::filesystem::create_directories(user_ + "/snippets");
    ASSERT_NE(path_userzelfolder(), 0);
    ASSERT_EQ(db_open(gensym("ownerfiles"), nullptr, &ownerSeam().db), 0);
    exec("CREATE TABLE _things (_id INTEGER PRIMARY KEY, _filename TEXT, _path TEXT, _kind TEXT, _type TEXT, "
         "_typedesc TEXT, _name TEXT, _desc TEXT, _tags TEXT, _package TEXT, _status TEXT, _added TEXT, "
         "_created TEXT, _modified TEXT, _icon TEXT, _meta TEXT, _aliasof TEXT, _filtertext TEXT, _refs TEXT, "
         "_text TEXT)");
    zel::stores::zeldb_setqueryfortests(runOnOwnerFixture);
    zel::categories::categoryowner_dropcollections();
  }
  void TearDown() override {
    zel::stores::zeldb_setqueryfortests(nullptr);
    db_close(&ownerSeam().db);
    zel::categories::categoryowner_dropcollections();
  }

  static void exec(const char *sql, t_atomarray *values = nullptr) {
    ASSERT_EQ(db_query_bound(ownerSeam().db, nullptr, sql, values), 0) << sql;
  }

  // Rows into the file table; a null text is a null column.
  static void add(const std::vector<FileRow> &rows) {
    for (const FileRow &r : rows) {
      const char *texts[] = {r.filename, r.path, r.kind, r.type, r.typedesc, r.name, r.status, r.meta, r.text, r.desc};
      t_atom atoms[10];
      for (int k = 0; k < 10; ++k) atom_setsym(&atoms[k], gensym(texts[k] ? texts[k] : "\x01"));
      t_atomarray *values = atomarray_new(10, atoms);
      exec("INSERT INTO _things (_filename, _path, _kind, _type, _typedesc, _name, _status, _meta, _text, _desc) "
           "VALUES (NULLIF(?, char(1)), NULLIF(?, char(1)), NULLIF(?, char(1)), NULLIF(?, char(1)), "
           "NULLIF(?, char(1)), NULLIF(?, char(1)), NULLIF(?, char(1)), NULLIF(?, char(1)), NULLIF(?, char(1)), "
           "NULLIF(?, char(1)))",
           values);
      object_free(values);
    }
  }

  // A file-list collection saved in the user's collections folder.
  void saveCollection(const char *name, const std::vector<const char *> &files) {
    std::vector<t_atom> atoms(files.size());
    for (size_t i = 0; i < files.size(); ++i) atom_setsym(&atoms[i], gensym(files[i]));
    t_object *c = collection_new(gensym(name), COLLECTION_TYPE_FILELIST, static_cast<long>(atoms.size()), atoms.data());
    ASSERT_NE(c, nullptr);
    ASSERT_EQ(collection_write(c, folderId(user_ + "/collections")), 0);
    object_free(c);
  }
  void saveSearchCollection(const char *name, const char *search) {
    t_atom a;
    atom_setsym(&a, gensym(search));
    t_object *c = collection_new(gensym(name), COLLECTION_TYPE_QUERY, 1, &a);
    ASSERT_NE(c, nullptr);
    ASSERT_EQ(collection_write(c, folderId(user_ + "/collections")), 0);
    object_free(c);
  }

  static short folderId(const std::string &abs) {
    short path = 0;
    char name[MAX_PATH_CHARS];
    if (path_frompathname(abs.c_str(), &path, name) != 0 || name[0]) return 0;
    return path;
  }
  // A file of that name in a folder below the temporary folder; its folder.
  std::string touch(const std::string &rel) {
    const std::filesystem::path p(tmp.file(rel));
    std::filesystem::create_directories(p.parent_path());
    std::ofstream(p.string()) << "x";
    return p.parent_path().string();
  }

  // A sub-key no other test used, so the owner made for it is new.
  static std::string freshKey(const char *base = "box") {
    static std::atomic<int> n{0};
    return std::string(base) + "#" + std::to_string(++n);
  }
  static t_object *owner(const char *category, const char *subkey) {
    t_object *o = nullptr;
    zel::categories::categoryowner_lookup(gensym(category), gensym(subkey), &o);
    return o;
  }

  // The base cycle, as the browser model runs it.
  static void baseCycle(const char *category, const char *subkey) {
    zel::search::t_browsermodel *m = zel::search::browsermodel_new();
    zel::search::browsermodel_basequery(m, gensym(category), gensym(subkey));
    object_free(m);
  }

  // The filter tabs' labels.
  static std::vector<std::string> tabs(t_object *owner) {
    t_dictionary *d = nullptr;
    object_method(owner, gensym("filtertab"), &d);
    std::vector<std::string> out;
    if (!d) return out;
    long n = 0;
    t_atom *atoms = nullptr;
    dictionary_getatoms(d, gensym("tabs"), &n, &atoms);
    for (long i = 0; i < n; ++i) {
      const char *label = nullptr;
      dictionary_getstring(static_cast<t_dictionary *>(atom_getobj(&atoms[i])), gensym("label"), &label);
      out.emplace_back(label ? label : "<none>");
    }
    object_free(d);
    return out;
  }

  static t_dictionary *options(long tab, t_object *owner) {
    t_dictionary *d = nullptr;
    object_method(owner, gensym("ouc_dictionary"), reinterpret_cast<void *>(tab), nullptr, &d);
    return d;
  }

  // A result query through a real browser model: the rows it notifies.
  struct Results {
    bool notified = false;
    t_dictionary *dictionary = nullptr;
    std::vector<Row> rows;
    ~Results() {
      if (dictionary) object_free(dictionary);
    }
    std::vector<std::string> files() const {
      std::vector<std::string> out;
      for (const Row &r : rows) out.push_back(r.filename);
      return out;
    }
  };
  static void readResults(t_dictionary *d, Results &out);
  static void run(const char *category, const char *subkey, const char *text, t_dictionary *extra, Results &out);

  TempFolder tmp;
  std::string user_;
};

}  // namespace zel::test
