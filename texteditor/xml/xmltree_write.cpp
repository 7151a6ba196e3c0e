// Writing a tree as XML: one tab of indentation per level up to a cap,
// texts escaped and on lines of their own, empty elements self-closing.
// Every piece goes out whole through the owner document's converter; a
// failed write stops the run and is posted once, as is text the converter
// had to leave out. A comment's "--" and a CDATA section's "]]>" are written
// so the result reads back. The walk keeps its own stack, so any depth can
// be written; past the cap every level gets the same indent, so the file
// grows with the tree and not with the square of its depth.

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "texteditor/xml/xmltree_internal.h"
#include "texteditor/xml/xmltree_links_internal.h"
#include "zel/host/symbols.h"
#include "zel/zel.h"

namespace zel::xml {
namespace {

// Bytes of a file name given to "write" at most.
constexpr size_t kWriteNameBytes = 511;
constexpr t_fourcc kText = ('T' << 24) | ('E' << 16) | ('X' << 8) | 'T';
// Tabs of indentation at most: deeper than any hand-written document goes,
// and 20,000 nested elements then write under 2 MB instead of 400 MB.
constexpr long kMaxIndentTabs = 32;

struct Run {
  t_filehandle file;
  bool failed = false;
  t_zel_err code = 0;
  bool lost = false;
};

t_charset_converter *converterOf(t_xmltree_node *x) {
  t_xmltree_node *owner = x->ownerdocument ? x->ownerdocument : x;
  return isDocument(owner) ? reinterpret_cast<t_xmltree_document *>(owner)->converter : nullptr;
}

// The bytes written of this piece.
t_ptr_size put(Run &run, t_xmltree_node *x, const char *bytes, size_t length) {
  if (run.failed || length == 0) return 0;
  char *converted = nullptr;
  t_ptr_size count = t_ptr_size(length);
  if (t_charset_converter *c = converterOf(x)) {
    if (charset_converter_convert(c, bytes, count, &converted, &count) != 0) {
      run.lost = true;
      return 0;
    }
    bytes = converted;
  }
  const t_ptr_size wanted = count;
  const t_zel_err err = sysfile_write(run.file, &count, bytes);
  sysmem_freeptr(converted);
  if (err != 0 || count != wanted) {
    run.failed = true;
    run.code = err ? err : -1;
    return 0;
  }
  return count;
}

void put(Run &run, t_xmltree_node *x, const std::string &s) { put(run, x, s.data(), s.size()); }

std::string indent(long depth) { return std::string(size_t(std::clamp(depth, 0L, kMaxIndentTabs)), '\t'); }

std::string escaped(const char *text, size_t length) {
  long n = long(length);
  char *e = xmltree_convert_entities(text, &n);
  if (!e) return std::string(text, length);
  std::string out(e, size_t(n));
  sysmem_freeptr(e);
  return out;
}

bool isBlank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

void writeText(Run &run, t_xmltree_charnode *x, long depth) {
  const char *p = x->data, *end = x->data ? x->data + x->length : nullptr;
  while (p && p < end) {
    while (p < end && isBlank(*p)) ++p;
    const char *eol = p;
    while (eol < end && *eol != '\n' && *eol != '\r') ++eol;
    const char *last = eol;
    while (last > p && charset_isspace((unsigned char)last[-1])) --last;
    if (last > p) put(run, &x->node, indent(depth) + escaped(p, size_t(last - p)) + "\n");
    p = eol;
  }
}

// "]]>" ends a section: it becomes "]]" closing one and ">" opening the next.
std::string cdataBody(const std::string &data) {
  std::string out;
  size_t from = 0;
  for (size_t at; (at = data.find("]]>", from)) != std::string::npos; from = at + 2)
    out += data.substr(from, at + 2 - from) + "]]><![CDATA[";
  return out + data.substr(from);
}

// A comment may hold neither "--" nor end in "-".
std::string commentBody(const std::string &data) {
  std::string out;
  for (size_t i = 0; i < data.size(); ++i) {
    out += data[i];
    if (data[i] == '-' && (i + 1 == data.size() || data[i + 1] == '-')) out += ' ';
  }
  return out;
}

std::string dataOf(t_xmltree_charnode *x) { return x->data ? std::string(x->data, size_t(x->length)) : ""; }

std::string startTag(t_xmltree_node *x, long depth) {
  std::string line = indent(depth) + "<" + x->nodename->s_name;
  for (t_xmltree_node *a : valuesOf(x->attributes)) {
    const std::string value = valueText(a);
    line += std::string(" ") + a->nodename->s_name + "=\"" + escaped(value.data(), value.size()) + "\"";
  }
  return line;
}

struct Frame {
  t_xmltree_node *node;
  long depth;
  bool closing;
};

void writeTree(Run &run, t_xmltree_node *root, long depth) {
  std::vector<Frame> stack{{root, depth, false}};
  while (!stack.empty() && !run.failed) {
    const Frame f = stack.back();
    stack.pop_back();
    t_xmltree_node *x = f.node;
    auto *c = reinterpret_cast<t_xmltree_charnode *>(x);
    if (f.closing) {
      put(run, x, indent(f.depth) + "</" + x->nodename->s_name + ">\n");
    } else if (x->nodetype == ps_text) {
      writeText(run, c, f.depth);
    } else if (x->nodetype == ps_cdata) {
      put(run, x, indent(f.depth) + "<![CDATA[" + cdataBody(dataOf(c)) + "]]>\n");
    } else if (x->nodetype == ps_comment) {
      put(run, x, indent(f.depth) + "<!--" + commentBody(dataOf(c)) + "-->\n");
    } else if (!xmltree_node_haschildnodes(x)) {
      put(run, x, startTag(x, f.depth) + " />\n");
    } else {
      put(run, x, startTag(x, f.depth) + ">\n");
      stack.push_back({x, f.depth, true});
      for (t_xmltree_node *k = x->lastchild; k; k = k->previoussibling) stack.push_back({k, f.depth + 1, false});
    }
  }
}

const char *nameOf(t_xmltree_node *x) {
  t_xmltree_node *owner = x->ownerdocument ? x->ownerdocument : x;
  t_symbol *name = isDocument(owner) ? reinterpret_cast<t_xmltree_document *>(owner)->filename : nullptr;
  return name && name->s_name[0] ? name->s_name : "(no name)";
}

void report(const Run &run, t_xmltree_node *x, t_symbol *encoding) {
  if (run.failed)
    object_post(nullptr, "xmltree_document_write: error %ld writing file %s", long(run.code), nameOf(x));
  if (run.lost)
    object_post(nullptr, "xmltree_document_write: text that cannot be converted to %s was left out of %s",
                encoding ? encoding->s_name : "the encoding", nameOf(x));
}

void dropConverter(t_xmltree_document *x) {
  if (x->converter) charset_converter_free(x->converter);
  x->converter = nullptr;
}

}  // namespace
}  // namespace zel::xml

using namespace zel::xml;

extern "C" {

char *xmltree_convert_entities(const char *text, long *length) {
  if (!text || !length || *length <= 0) return nullptr;
  std::string out;
  bool changed = false;
  for (long i = 0; i < *length; ++i) {
    const char *with = nullptr;
    switch (text[i]) {
      case '"': with = "&quot;"; break;
      case '&': with = "&amp;"; break;
      case '<': with = "&lt;"; break;
      case '>': with = "&gt;"; break;
      default: break;
    }
    changed = changed || with;
    if (with)
      out += with;
    else
      out += text[i];
  }
  if (!changed) return nullptr;
  auto *block = static_cast<char *>(sysmem_newptrclear(out.size() + 1));
  if (!block) return nullptr;
  std::memcpy(block, out.data(), out.size());
  *length = long(out.size());
  return block;
}

void xmltree_node_encode_and_write(t_xmltree_node *x, t_filehandle f, long *length, const char *bytes) {
  if (!length) return;
  if (!x || !f || !bytes || *length <= 0) {
    *length = 0;
    return;
  }
  Run run{f};
  *length = long(put(run, x, bytes, size_t(*length)));
}

void xml_tree_node_dowrite(t_xmltree_node *x, t_filehandle f, long depth, long) {
  if (!x || !f) return;
  Run run{f};
  writeTree(run, x, depth);
  report(run, x, nullptr);
}

void xmltree_node_write(t_xmltree_node *x, t_filehandle f, long depth) { xml_tree_node_dowrite(x, f, depth, 0); }

t_zel_err xmltree_document_do_write_tofilehandle(t_xmltree_document *x, t_filehandle f, long) {
  if (!x || !f) return -1;
  dropConverter(x);
  if (x->encoding && x->encoding != ps_utf_8) x->converter = charset_converter_new(ps_utf_8, x->encoding);
  Run run{f};
  char line[1024];
  if (x->header) {
    std::snprintf(line, sizeof line, "<?xml version=\"1.0\" encoding=\"%s\" standalone=\"yes\"?>\n\n",
                  x->encoding->s_name);
    put(run, &x->node, line, std::strlen(line));
  }
  if (x->pi)
    put(run, &x->node, std::string("<?") + x->pitarget->s_name + " " + x->pidata->s_name + "?>\n\n");
  for (t_xmltree_node *k = x->node.firstchild; k && !run.failed; k = k->nextsibling) writeTree(run, k, 0);
  dropConverter(x);
  t_ptr_size end = 0;
  if (!run.failed && (sysfile_getpos(f, &end) != 0 || sysfile_seteof(f, end) != 0)) {
    run.failed = true;
    run.code = -1;
  }
  report(run, &x->node, x->encoding);
  return run.failed ? -1 : 0;
}

t_zel_err xmltree_document_do_write(t_xmltree_document *x, t_symbol *, long argc, t_atom *argv, long flags) {
  if (!x) return -1;
  char name[MAX_PATH_CHARS] = "";
  short path = 0;
  if (argc > 0 && argv && argv[0].a_type == atomtype_sym) {
    const char *given = atom_getsym(argv)->s_name;
    // A longer name cut to the limit would name another file.
    if (std::strlen(given) > kWriteNameBytes) {
      object_post(nullptr, "xmltree_document_write: could not open file %s", given);
      return -1;
    }
    std::snprintf(name, sizeof name, "%s", given);
  } else {
    t_fourcc type = kText;
    std::snprintf(name, sizeof name, "%s", "untitled.xml");
    if (interface_saveasdialog_extended(name, &path, &type, &kText, 1) != 0) return 0;
  }
  t_filehandle f = nullptr;
  if (path_createsysfile(name, path, kText, &f) != 0 || !f) {
    object_post(nullptr, "xmltree_document_write: could not open file %s", name);
    return -1;
  }
  x->filename = gensym(name);
  x->path = path;
  const t_zel_err err = xmltree_document_do_write_tofilehandle(x, f, flags);
  sysfile_close(f);
  return err;
}

t_zel_err xmltree_document_write(t_xmltree_document *x, t_symbol *s, long argc, t_atom *argv) {
  return xmltree_document_do_write(x, s, argc, argv, 0);
}

}  // extern "C"
