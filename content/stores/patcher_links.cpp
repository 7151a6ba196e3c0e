// The content unit's calls handed to the patcher library below it (see
// zel/host/patcher_links.h), at program load.

#include "zel/host/patcher_links.h"
#include "zel/objdata.h"
#include "zel/zeldb.h"

namespace {

const zel::patcher::links::ContentCalls kCalls = {zeldb_object_typed, objectcollection_addtext};

const bool g_handedOver = [] {
  zel::patcher::links::set_content_calls(&kCalls);
  return true;
}();

}  // namespace
