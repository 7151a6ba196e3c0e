// The record the "dict" box and its wrapper "dictwrap" share, and what their
// files call across: key paths, the change notice, the file side and the
// per-thread quiet flag. A wrapper's outlet and proxy fields are null.
#pragma once

#include <string>

#include "objects/data/data_internal.h"
#include "zel/dictobj.h"

namespace zel::data {

struct t_dictobj {
  t_object ob;
  void *dictOutlet;   // outlet 0, typed "dictionary"
  void *valueOutlet;  // 1
  void *keysOutlet;   // 2
  void *namesOutlet;  // 3
  void *fileOutlet;   // 4
  void *proxy;        // inlet 1
  t_atom_long inletnum;
  t_symbol *name;
  t_dictionary *dict;  // registered under name; one reference held
  t_object *editor;
  char embed;
  char quiet;
  char legacy;
  t_string *textCache;
  t_symbol *filePath;  // absolute, null when no file is remembered
  short filePathId;
  t_symbol *fileName;
  t_object *watcher;
  void *work;  // file work queued for the main thread (dictobj_file.cpp)
};

inline t_dictobj *asDict(void *x) { return static_cast<t_dictobj *>(x); }
bool isDictObject(t_object *o);
bool isWrapper(const t_dictobj *x);

// The quiet flag that the key-path walk reads: one per thread, so that one
// thread's quiet message never silences another's errors.
bool threadQuiet();
class QuietScope {
 public:
  explicit QuietScope(bool quiet);
  ~QuietScope();

 private:
  bool saved_;
};

// Holds a dictionary's recursive transaction lock for one message.
class Transaction {
 public:
  explicit Transaction(t_dictionary *d) : d_(d) {
    if (d_) dictionary_transaction_lock(d_);
  }
  ~Transaction() {
    if (d_) dictionary_transaction_unlock(d_);
  }
  Transaction(const Transaction &) = delete;
  Transaction &operator=(const Transaction &) = delete;

 private:
  t_dictionary *d_;
};

// A key atom's text ("%lld" for an integer, a text's bytes); false for
// other atoms.
bool keyText(const t_atom *a, std::string *out);

// The shared handlers of box and wrapper. A changed entry notifies.
void dictSet(t_dictobj *x, long argc, t_atom *argv, bool create);
void dictAppend(t_dictobj *x, long argc, t_atom *argv);
void dictParse(t_dictobj *x, long argc, t_atom *argv);
void dictSetparse(t_dictobj *x, long argc, t_atom *argv);
void dictRemove(t_dictobj *x, long argc, t_atom *argv);
void dictClear(t_dictobj *x);
// Copies the named dictionary in; false after the warning about its own
// name.
bool dictClone(t_dictobj *x, t_symbol *name);
// The names registered in "dictionary", sorted; unique ones only when asked.
long dictNames(bool withUnique, t_symbol ***names);
// "getsize": the number, false when the key path fails.
bool dictSize(t_dictobj *x, const t_atom *key, long *size);
// "gettype": the type, null when nothing is to be sent.
t_symbol *dictType(t_dictobj *x, const t_atom *key);
// "contains", quietly.
bool dictContains(t_dictobj *x, const t_atom *key);

// The file side (box and wrapper).
void dictobj_fileclass(t_class *c, bool wrapper);
void dictobj_fileinit(t_dictobj *x);
void dictobj_filefree(t_dictobj *x);
// Reads the file named at creation, at once on the main thread.
void dictobj_readnamed(t_dictobj *x, t_symbol *file);
// Runs import or export now on the main thread, queued from another.
void dictobj_import(t_dictobj *x, t_symbol *s, long argc, t_atom *argv);
void dictobj_export(t_dictobj *x, t_symbol *s, long argc, t_atom *argv);
void dictobj_writeagain(t_dictobj *x);
void dictobj_pullcoll(t_dictobj *x, t_symbol *name);
void dictobj_pushcoll(t_dictobj *x, t_symbol *name);

t_class *dictClass();
void setDictClass(t_class *c);
void dictwrap_initclass();
t_class *dictwrapClass();

}  // namespace zel::data
