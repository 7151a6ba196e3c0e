// The record of a box group, for the patcher library's own files and tests.
#pragma once

#include <vector>

#include "zel/zel.h"

namespace zel::patcher {

struct Frame {
  t_object *view;
  void *frame;  // the view side's, destroyed through the frame hooks
};

// The C++ part of a group (object_alloc runs no constructors).
struct GroupPeer {
  std::vector<t_object *> boxes;  // members in order, references
  std::vector<t_object *> views;  // attached views
  std::vector<Frame> frames;
};

struct BoxGroup {
  t_object ob;
  long index;
  long stored;
  t_object *patcher;
  GroupPeer *peer;
};

BoxGroup *asGroup(t_object *x);
// The patcher's groups in list order.
std::vector<BoxGroup *> groupsOf(t_object *patcher);

}  // namespace zel::patcher
