// Printing a tree to the console, every node shown as an element four
// spaces deeper than its parent, and collecting the text of text nodes for
// the help overlay. A printed line holds at most 1023 bytes; a print that
// had to cut one says so once.

#include <cstring>
#include <string>
#include <vector>

#include "texteditor/xml/xmltree_internal.h"
#include "zel/host/symbols.h"
#include "zel/zel.h"

namespace zel::xml {
namespace {

// Turns a tree into console lines and gathers text for the help overlay. Both print entry points
// make one Printer and hand it to printTree, which walks with an explicit stack and builds its
// lines from spaces and openTag. The cut flag lives in that Printer, so finish has to come after
// the last line. xml_textslurp stands apart: it handles one node per call and carries its position
// in the context.
constexpr size_t kPrintedLineBytes = 1023;

struct Printer {
  bool cut = false;

  void line(std::string text) {
    if (text.size() > kPrintedLineBytes) {
      // A three-byte character starting at byte 1022 has a continuation byte at 1023, so n steps
      // back to 1022 and the whole character goes.
      size_t n = kPrintedLineBytes;
      // No character is split.
      while (n > 0 && (static_cast<unsigned char>(text[n]) & 0xc0) == 0x80) --n;
      text.resize(n);
      cut = true;
    }
    object_post(nullptr, "%s", text.c_str());
  }
  void finish() {
    if (cut) object_post(nullptr, "xmltree_document_print: lines longer than %d bytes were cut", int(kPrintedLineBytes));
  }
};

std::string spaces(long depth) { return std::string(size_t(depth > 0 ? depth : 0) * 4, ' '); }

std::string openTag(t_xmltree_node *x, long depth) {
  std::string out = spaces(depth) + "<" + x->nodename->s_name;
  // A value longer than a line is shortened before joining; with its name and quotes the line
  // still exceeds the limit, so line() sets cut.
  for (t_xmltree_node *a : valuesOf(x->attributes))
    out += std::string(" ") + a->nodename->s_name + "=\"" + valueText(a).substr(0, kPrintedLineBytes) + "\"";
  return out;
}

void printTree(Printer &p, t_xmltree_node *root, long depth) {
  struct Frame {
    t_xmltree_node *node;
    long depth;
    bool closing;
  };
  std::vector<Frame> stack{{root, depth, false}};
  while (!stack.empty()) {
    const Frame f = stack.back();
    stack.pop_back();
    if (f.closing) {
      p.line(spaces(f.depth) + "</" + f.node->nodename->s_name + ">");
    } else if (!xmltree_node_haschildnodes(f.node)) {
      p.line(openTag(f.node, f.depth) + " />");
    } else {
      p.line(openTag(f.node, f.depth) + ">");
      // The stack is last in, first out: the closing tag goes in before the children to come out
      // after them, and the children go in last to first.
      stack.push_back({f.node, f.depth, true});
      for (t_xmltree_node *k = f.node->lastchild; k; k = k->previoussibling) stack.push_back({k, f.depth + 1, false});
    }
  }
}

bool isRunSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

}  // namespace
}  // namespace zel::xml

using namespace zel::xml;

extern "C" {

void xmltree_node_print(t_xmltree_node *x, long depth) {
  if (!x) return;
  Printer p;
  printTree(p, x, depth);
  p.finish();
}

void xmltree_document_print(t_xmltree_document *x) {
  if (!x) return;
  Printer p;
  for (t_xmltree_node *k = x->node.firstchild; k; k = k->nextsibling) printTree(p, k, 0);
  p.finish();
}

void *xml_textslurp(t_xmltree_node *x, t_xmltree_textslurp *context) {
  if (!x || !context || !context->buffer || context->capacity <= 0) return nullptr;
  auto *c = reinterpret_cast<t_xmltree_charnode *>(x);
  if (x->nodetype != ps_text || !c->data || std::strstr(c->data, "TEXT_HERE")) return nullptr;
  // One byte is kept for the terminator: a capacity of 8 leaves room for 7 bytes of text.
  const t_atom_long room = context->capacity - 1;
  t_atom_long i = 0;
  while (i < c->length && c->data[i] && charset_isspace((unsigned char)c->data[i])) ++i;
  if (i >= c->length || !c->data[i]) return nullptr;
  bool afterSpace = false;
  if (context->length > 0 && context->length < room) {
    context->buffer[context->length++] = ' ';
    afterSpace = true;
  }
  // A run of blanks becomes one space and a double quote becomes a single one, so a, two blanks
  // and "b" are stored as a 'b'.
  for (; i < c->length && c->data[i] && context->length < room; ++i) {
    const char ch = c->data[i];
    if (isRunSpace(ch)) {
      if (!afterSpace) context->buffer[context->length++] = ' ';
      afterSpace = true;
      continue;
    }
    context->buffer[context->length++] = ch == '"' ? '\'' : ch;
    afterSpace = false;
  }
  context->buffer[context->length < room ? context->length : room] = 0;
  return nullptr;
}

}  // extern "C"
