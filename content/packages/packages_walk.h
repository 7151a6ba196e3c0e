// A recursive folder walk that enters each file identity (device and inode)
// once, so a symbolic link to a parent folder cannot loop.
#pragma once

#include <set>
#include <utility>

#include "zel/path.h"
#include "zel/path_folder.h"

namespace zel::packages {

namespace walk {

using Identity = std::pair<uint64_t, uint64_t>;

inline bool firstVisit(short folder, std::set<Identity> &seen) {
  t_fsref ref{};
  if (path_tofsref(folder, nullptr, &ref) != 0) return false;
  return seen.insert({ref.fsr_dev, ref.fsr_ino}).second;
}

template <typename Fn>
void below(short folder, Fn &fn, std::set<Identity> &seen) {
  t_folderstate *f = path_openfolder(folder);
  if (!f) return;
  std::vector<short> subs;
  char name[MAX_FILENAME_CHARS];
  t_fourcc type = 0;
  constexpr t_fourcc kFolder = ('f' << 24) | ('o' << 16) | ('l' << 8) | 'd';
  while (path_foldernextfile(f, &type, name, 0)) {
    short sub = 0;
    if (type == kFolder && path_getpath(folder, name, &sub) == 0 && sub) subs.push_back(sub);
  }
  path_closefolder(f);
  for (short sub : subs) {
    if (!firstVisit(sub, seen)) continue;
    fn(sub);
    below(sub, fn, seen);
  }
}

}  // namespace walk

template <typename Fn>
void eachSubfolder(short root, Fn &&fn) {
  std::set<walk::Identity> seen;
  walk::firstVisit(root, seen);
  walk::below(root, fn, seen);
}

}  // namespace zel::packages
