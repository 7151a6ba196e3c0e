// The parameter hub of a patcher tree as the rest of the program reads it:
// the hub record, its sets of records and the current one, and a list's
// records in order. The current set is published with release order and
// replaced only under the hub mutex. Never included by plug-ins.
#pragma once

#include <vector>

#include "zel/hashtab.h"
#include "zel/host/param_object.h"
#include "zel/linklist.h"

namespace zel::parameters {

struct ParamNameIndex;
struct ChangeTable;

struct ParamSet {
  t_linklist *list;             // every record, sorted by order
  ParamNameIndex *names;        // long name -> listed record; built on first use
  t_param_object **indexed;     // the automatable records; position = host index
  t_atom_long indexedcount;     // -1 until gathered
  t_object **remotes;
  t_atom_long remotecount;
  t_object **modulators;
  t_atom_long modulatorcount;
  t_hashtab *filerefs;          // long name -> record, not owned
  t_linklist *filereflist;
  t_atom_long filecount;
  char attached;
};

struct t_param_hub {
  t_object ob;
  t_object *patcher;
  t_object *window;
  ParamSet sets[2];
  ParamSet *current;  // atomic
  t_object *pluginterface;
  t_object *plugdevice;
  t_hashtab *restore;
  t_hashtab *applied;
  char *blobbuffer;
  t_atom_long blobsize;
  char *blobcopy;
  t_atom_long blobcopysize;
  t_dictionary *state;
  t_param_object *focused;
  char blobapply;
  uint32_t devicestate;
  char holderfreed;
  ChangeTable *tables[2];
  ChangeTable *write;
  t_systhread_mutex mutex;
  char highlander;
  t_qelem *blobqelem;
  t_qelem *valueqelem;
  char visiblechanged;  // atomic
  t_object *bankswindow;
  const char **enumnames;
  const char **enumicons;
  char restoredonce;
  char nesting;
  t_hashtab *deletions;
  char floatprecision;
  t_linklist *banks;  // made on first use (param_banks.cpp)
};

// The values of a list in order, in one pass (an index walk is quadratic).
template <typename T = t_param_object>
std::vector<T *> param_hub_items(t_linklist *list) {
  t_atom_long n = list ? linklist_getsize(list) : 0;
  std::vector<T *> out((size_t)(n > 0 ? n : 0));
  if (n > 0) out.resize((size_t)linklist_makearray(list, reinterpret_cast<void **>(out.data()), (long)n));
  return out;
}

t_param_hub *param_hub_cast(t_object *hub);
ParamSet *param_hub_current(t_param_hub *x);

}  // namespace zel::parameters
