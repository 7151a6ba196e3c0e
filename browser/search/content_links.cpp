// The search's call handed to content below it (see
// zel/host/content_links.h), at program load.

#include "zel/host/content_links.h"
#include "zel/unibrowser_search.h"

namespace {

const zel::content::links::SearchCalls kCalls = {unibrowser_search_dosearch};

const bool g_handedOver = [] {
  zel::content::links::set_search_calls(&kCalls);
  return true;
}();

}  // namespace
