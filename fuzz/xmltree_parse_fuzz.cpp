// XML from outside (files and buffers read into documents): any bytes give
// a tree, whole or up to the error, whose links hold, which is looked
// through, written to memory, printed and freed without a crash, however
// deeply it nests. Written UTF-8 must read back.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "zel/host/xmltree.h"
#include "zel/zel.h"

namespace {

// Deep trees are written only up to this depth: each line is indented by
// its depth, so the bytes grow with its square.
constexpr long kWriteDepth = 2000;
// Trees are printed only up to this many nodes, a console line each.
constexpr long kPrintNodes = 64;

bool started() {
  setenv("ZEL_LOGGING", "disabled", 1);
  zel_core_init(0x21);
  xmltree_init();
  return true;
}

// The tree's depth, or -1 when a link is broken; *nodes counts them.
long check(t_xmltree_node *root, long *nodes) {
  long deepest = 0;
  *nodes = 0;
  std::vector<std::pair<t_xmltree_node *, long>> stack{{root, 0}};
  while (!stack.empty()) {
    auto [x, depth] = stack.back();
    stack.pop_back();
    ++*nodes;
    deepest = depth > deepest ? depth : deepest;
    t_xmltree_node *prev = nullptr;
    for (t_xmltree_node *c = x->firstchild; c; prev = c, c = c->nextsibling) {
      if (c->parentnode != x || c->previoussibling != prev) return -1;
      stack.push_back({c, depth + 1});
    }
    if (x->lastchild != prev) return -1;
  }
  return deepest;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  static const bool ready = started();
  (void)ready;
  auto *doc = static_cast<t_xmltree_document *>(object_new(gensym("nobox"), gensym("xmltree_document")));
  if (!doc) return 0;
  const t_zel_err err = xmltree_document_read_frombuffer(doc, reinterpret_cast<const char *>(data), long(size));
  long nodes = 0;
  const long depth = check(&doc->node, &nodes);
  if (depth < 0) std::abort();
  if (t_linklist *texts = xmltree_document_getelementsbytagname(doc, gensym("text"))) linklist_chuck(texts);
  if (depth <= kWriteDepth) {
    t_handle h = sysmem_newhandle(0);
    t_filehandle f = nullptr;
    if (h && sysfile_openhandle(h, SYSFILE_WRITABLE | SYSFILE_GROWABLE, &f) == 0) {
      const t_zel_err written = xmltree_document_do_write_tofilehandle(doc, f, 0);
      t_ptr_size length = 0;
      sysfile_getpos(f, &length);
      sysfile_close(f);
      // A document read whole is written as XML that reads again (in
      // UTF-8: another encoding may have to leave text out).
      if (err == 0 && written == 0 && length > 0 && doc->encoding == gensym("utf-8")) {
        auto *again = static_cast<t_xmltree_document *>(object_new(gensym("nobox"), gensym("xmltree_document")));
        if (again && xmltree_document_read_frombuffer(again, *h, long(length)) != 0) std::abort();
        if (again) freeobject(&again->node.ob);
      }
    }
    if (h) sysmem_freehandle(h);
    if (nodes <= kPrintNodes) xmltree_document_print(doc);
  }
  freeobject(&doc->node.ob);
  return 0;
}
