// Reading XML into a document with expat: the callbacks build the nodes
// below the document's current node, files are read whole and parsed in
// one pass, and a malformed text is reported by byte offset, line and
// excerpt while the nodes made before the error stay. expat hands every
// text over in UTF-8 whatever the declared encoding, so nothing is
// converted here, and every piece of character data is taken whole. No
// external entity handler is installed and the default handler keeps
// internal entities unexpanded.

#include <expat.h>

#include <algorithm>
#include <climits>
#include <cstring>
#include <string>

#include "texteditor/xml/xmltree_internal.h"
#include "texteditor/xml/xmltree_links_internal.h"
#include "zel/host/symbols.h"
#include "zel/zel.h"

namespace zel::xml {
namespace {

// Bytes of an error's excerpt at most.
constexpr size_t kExcerptBytes = 255;
// Bytes of a file name given to "read" at most.
constexpr size_t kReadNameBytes = 2047;

// The node that new content goes under; a null current node means the document itself.
t_xmltree_node *current(t_xmltree_document *x) { return x->currentnode ? x->currentnode : &x->node; }

// Each enter must be matched by one leave, which steps back to the parent.
void enter(t_xmltree_document *x, t_xmltree_node *n) {
  x->currentnode = n;
  ++x->depth;
}

void leave(t_xmltree_document *x) {
  --x->depth;
  // The way back is read from the tree, not from a stack, so a node must be attached to its parent
  // before it is entered. A node without a parent leads back to the document node.
  t_xmltree_node *parent = current(x)->parentnode;
  x->currentnode = parent ? parent : &x->node;
}

// Appends to a character node's data, growing the block in place.
void appendRaw(t_xmltree_charnode *x, const char *text, size_t length) {
  // Null data counts as length 0. With "ab" stored and 3 more bytes, 6 bytes are requested, the
  // copy starts at 2 and the terminator lands at 5.
  const size_t old = x->data ? size_t(x->length) : 0;
  auto *grown = static_cast<char *>(x->data ? sysmem_resizeptr(x->data, old + length + 1)
                                            : sysmem_newptr(length + 1));
  // The node is changed only after the block has been obtained, so a failed request keeps the old
  // data and length.
  if (!grown) return;
  std::memcpy(grown + old, text, length);
  grown[old + length] = 0;
  x->data = grown;
  x->length = t_atom_long(old + length);
}

t_xmltree_charnode *appendCharNode(t_xmltree_document *x, t_symbol *classname) {
  auto *n = reinterpret_cast<t_xmltree_charnode *>(newNode(classname, &x->node));
  // A refused append leaves the node without an owner, so it is freed here and the caller gets
  // null.
  if (n && xmltree_node_appendchild(current(x), &n->node) != 0) {
    freeobject(&n->node.ob);
    return nullptr;
  }
  return n;
}

// Appends without looking for the name first: expat already rejects a tag that repeats an
// attribute. "specified" is set to 1 to mark an attribute that came from the text.
void addAttribute(t_xmltree_document *x, t_xmltree_node *element, const char *name, const char *value) {
  auto *a = reinterpret_cast<t_xmltree_attribute *>(newNode(ps_xmltree_attribute, &x->node));
  if (!a) return;
  a->node.nodename = gensym(name);
  xmltree_node_setnodevalasstring(&a->node, value);
  a->specified = 1;
  if (appendAttribute(element, a) != 0) freeobject(&a->node.ob);
}

long lineOf(const char *text, long length, long index) {
  return 1 + long(std::count(text, text + std::clamp(index, 0L, length), '\n'));
}

// Copies from the error position to the end of its line, a zero byte, the end of the text or the
// byte limit, whichever comes first. An error at the very end of the text gives an empty excerpt.
std::string excerptAt(const char *text, long length, long index) {
  std::string out;
  for (long i = std::clamp(index, 0L, length); i < length && out.size() < kExcerptBytes; ++i) {
    const char c = text[i];
    if (c == 0 || c == '\n' || c == '\r') break;
    out += c;
  }
  return out;
}

// Must run before the parser is freed, since position and error code are read from it. A null
// filename selects the wording for a buffer.
void reportError(XML_Parser parser, const char *text, long length, const char *filename) {
  const long index = long(XML_GetCurrentByteIndex(parser));
  const char *why = XML_ErrorString(XML_GetErrorCode(parser));
  if (!why) why = "";
  if (filename)
    object_post(nullptr, "xmltree_document: error reading file %s at byte offset %d / %s", filename, int(index), why);
  else
    object_post(nullptr, "xmltree_document: error reading buffer at byte offset %d / %s", int(index), why);
  object_post(nullptr, "line (%d): %s", int(lineOf(text, length, index)), excerptAt(text, length, index).c_str());
}

// The handlers from here to onDefault only restore the document's type from expat's user data
// pointer and pass the call on to the exported xmlparse functions.
void XMLCALL onDecl(void *x, const XML_Char *version, const XML_Char *encoding, int standalone) {
  xmltree_document_xmlparse_xmldecl(static_cast<t_xmltree_document *>(x), version, encoding, standalone);
}
void XMLCALL onStart(void *x, const XML_Char *name, const XML_Char **attributes) {
  xmltree_document_xmlparse_element_start(static_cast<t_xmltree_document *>(x), name, attributes);
}
void XMLCALL onEnd(void *x, const XML_Char *name) {
  xmltree_document_xmlparse_element_end(static_cast<t_xmltree_document *>(x), name);
}
void XMLCALL onText(void *x, const XML_Char *text, int length) {
  xmltree_document_xmlparse_characterdata(static_cast<t_xmltree_document *>(x), text, length);
}
void XMLCALL onComment(void *x, const XML_Char *text) {
  xmltree_document_xmlparse_comment(static_cast<t_xmltree_document *>(x), text);
}
void XMLCALL onCdataStart(void *x) { xmltree_document_xmlparse_cdata_start(static_cast<t_xmltree_document *>(x)); }
void XMLCALL onCdataEnd(void *x) { xmltree_document_xmlparse_cdata_end(static_cast<t_xmltree_document *>(x)); }
void XMLCALL onInstruction(void *x, const XML_Char *target, const XML_Char *data) {
  xmltree_document_xmlparse_processinginstruction(static_cast<t_xmltree_document *>(x), target, data);
}
void XMLCALL onDoctypeStart(void *x, const XML_Char *name, const XML_Char *sysid, const XML_Char *pubid,
                            int internal) {
  xmltree_document_xmlparse_doctype_start(x, name, sysid, pubid, internal);
}
void XMLCALL onDoctypeEnd(void *x) { xmltree_document_xmlparse_doctype_end(x); }
void XMLCALL onDefault(void *x, const XML_Char *text, int length) { xmltree_document_xmlparse_default(x, text, length); }

void install(XML_Parser parser, t_xmltree_document *x) {
  // Makes x the first argument of every callback. This has to be in place before the first
  // XML_Parse call.
  XML_SetUserData(parser, x);
  XML_SetXmlDeclHandler(parser, onDecl);
  XML_SetElementHandler(parser, onStart, onEnd);
  XML_SetDefaultHandler(parser, onDefault);
  XML_SetCharacterDataHandler(parser, onText);
  XML_SetCommentHandler(parser, onComment);
  XML_SetDoctypeDeclHandler(parser, onDoctypeStart, onDoctypeEnd);
  XML_SetCdataSectionHandler(parser, onCdataStart, onCdataEnd);
  XML_SetProcessingInstructionHandler(parser, onInstruction);
}

// The whole text, marked final; in slices only past what one call takes.
bool parseAll(XML_Parser parser, const char *text, long length) {
  // XML_Parse takes its length as an int, so longer texts are cut. With a 64-bit long, 3000000000
  // bytes go in as 1073741823, 1073741823 and 852516354.
  constexpr long kSlice = INT_MAX / 2;
  long done = 0;
  // The loop body runs once even for an empty text, so expat still gets its final call and can
  // report that no element was found.
  do {
    const long n = std::min(kSlice, length - done);
    const bool last = done + n >= length;
    if (XML_Parse(parser, text + done, int(n), last ? 1 : 0) != XML_STATUS_OK) return false;
    done += n;
  } while (done < length);
  return true;
}

}  // namespace
}  // namespace zel::xml

using namespace zel::xml;

extern "C" {

// Adds below the document node and does not remove existing children; readfile clears them itself
// before calling. Returns -4 when no parser can be made and -1 for malformed text.
t_zel_err xmltree_document_parse(t_xmltree_document *x, const char *text, long length, const char *filename) {
  if (!x) return -1;
  x->currentnode = &x->node;
  x->depth = 0;
  XML_Parser parser = XML_ParserCreate(nullptr);
  if (!parser) {
    object_post(nullptr, "xmltree_document: could not allocate memory for parser");
    return -4;
  }
  if (x->converter) charset_converter_free(x->converter);
  x->converter = nullptr;
  install(parser, x);
  // Null text or a negative length is parsed as an empty text, which expat rejects.
  const bool ok = parseAll(parser, text ? text : "", text ? std::max(length, 0L) : 0);
  if (!ok) reportError(parser, text ? text : "", text ? std::max(length, 0L) : 0, filename);
  XML_ParserFree(parser);
  // An error can stop the parse deep inside an element. Resetting here keeps currentnode from
  // pointing at a node that may be freed later.
  x->currentnode = &x->node;
  x->depth = 0;
  return ok ? 0 : -1;
}

t_zel_err xmltree_document_read_frombuffer(t_xmltree_document *x, const char *text, long length) {
  return xmltree_document_parse(x, text, length, nullptr);
}

t_zel_err xmltree_document_readfile(const char *name, short path, t_xmltree_document **holder) {
  if (!name || !holder || !*holder) return -1;
  t_xmltree_document *x = *holder;
  t_filehandle f = nullptr;
  // Opening comes before any change, so a file that cannot be opened leaves the document's name
  // and content as they were.
  if (path_opensysfile(name, path, &f, READ_PERM) != 0 || !f) return -1;
  x->filename = gensym(name);
  x->path = path;
  char full[MAX_PATH_CHARS] = "";
  // The full path is used only in error messages, so the bare name will do when it cannot be
  // built.
  if (path_topathname(path, name, full) != 0) std::snprintf(full, sizeof full, "%s", name);
  xmltree_node_removeallchildren(&x->node);
  t_handle h = sysmem_newhandle(0);
  if (!h) {
    object_post(nullptr, "xmltree_document: could not allocate buffer for reading file");
    sysfile_close(f);
    return -1;
  }
  // Line breaks are turned into line feeds, the only character lineOf counts. Reported byte
  // offsets therefore refer to the converted text, not to the bytes on disk.
  sysfile_readtextfile(f, h, 0, TEXT_LB_UNIX | TEXT_ENCODING_USE_FILE);
  // The result is kept so that the handle and the file are released on success and failure alike.
  const t_zel_err err = xmltree_document_parse(x, *h, long(sysmem_handlesize(h)), full);
  sysmem_freehandle(h);
  sysfile_close(f);
  return err;
}

t_zel_err xmltree_document_read(t_xmltree_document *x, t_symbol *, long argc, t_atom *argv) {
  if (!x) return -1;
  char name[MAX_PATH_CHARS] = "";
  short path = 0;
  t_fourcc type = 0;
  // Without a symbol as first argument the user is asked for a file; a nonzero answer from the
  // dialog ends the read with the document unchanged.
  if (argc > 0 && argv && argv[0].a_type == atomtype_sym) {
    const char *given = atom_getsym(argv)->s_name;
    // A longer name cut to the limit would find another file.
    if (std::strlen(given) > kReadNameBytes) return -1;
    std::snprintf(name, sizeof name, "%s", given);
    // Fills in the path that readfile needs next to the name.
    if (locatefile_extended(name, &path, &type, nullptr, 0) != 0) return -1;
  } else if (interface_open_dialog(name, &path, &type, nullptr, 0) != 0) {
    return -1;
  }
  return xmltree_document_readfile(name, path, &x);
}

void xmltree_document_xmlparse_xmldecl(t_xmltree_document *x, const char *, const char *encoding, int) {
  // A declaration without an encoding counts as UTF-8, so it still turns the header flag on.
  // Version and standalone are not kept.
  setDeclaredEncoding(x, encoding ? gensym(encoding) : ps_utf_8);
}

void xmltree_document_xmlparse_element_start(t_xmltree_document *x, const char *name, const char **attributes) {
  t_xmltree_node *e = newNode(ps_xmltree_element, &x->node);
  if (!e) return;
  e->nodename = gensym(name);
  // The append comes before enter, while current(x) is still the parent.
  if (xmltree_node_appendchild(current(x), e) != 0) {
    freeobject(&e->ob);
    return;
  }
  enter(x, e);
  // expat passes names and values alternately, ended by a null: {"id", "7", "k", "v", null} gives
  // two rounds, at i = 0 and i = 2.
  for (size_t i = 0; attributes && attributes[i] && attributes[i + 1]; i += 2)
    addAttribute(x, e, attributes[i], attributes[i + 1]);
}

void xmltree_document_xmlparse_element_end(t_xmltree_document *x, const char *) { leave(x); }

void xmltree_document_xmlparse_characterdata(t_xmltree_document *x, const char *text, int length) {
  if (!text || length <= 0) return;
  t_xmltree_node *at = current(x);
  // Inside a CDATA section the current node is the section's own node, so the text goes into it
  // directly and not into a child.
  if (at->nodetype == ps_cdata) {
    appendRaw(reinterpret_cast<t_xmltree_charnode *>(at), text, size_t(length));
    return;
  }
  // expat may deliver one run of text in several calls. Joining onto a text node that is already
  // last keeps the run in one piece: "a&amp;b" becomes a single node holding "a&b", while "a<b/>c"
  // gives two, one on each side of the element.
  t_xmltree_charnode *last = reinterpret_cast<t_xmltree_charnode *>(at->lastchild);
  if (!last || last->node.nodetype != ps_text) last = appendCharNode(x, ps_xmltree_text);
  if (last) appendRaw(last, text, size_t(length));
}

void xmltree_document_xmlparse_comment(t_xmltree_document *x, const char *text) {
  if (t_xmltree_charnode *n = appendCharNode(x, ps_xmltree_comment))
    appendRaw(n, text ? text : "", text ? std::strlen(text) : 0);
}

void xmltree_document_xmlparse_cdata_start(t_xmltree_document *x) {
  // The CDATA node is entered like an element, so that the character data that follows finds it as
  // the current node.
  if (t_xmltree_charnode *n = appendCharNode(x, ps_xmltree_cdata)) enter(x, &n->node);
}

void xmltree_document_xmlparse_cdata_end(t_xmltree_document *x) {
  // If the node could not be made, nothing was entered, and leaving without this test would step
  // out of the enclosing element.
  if (current(x)->nodetype == ps_cdata) leave(x);
}

// Instructions do not become nodes: the document keeps the last one read, without its position.
// Null strings become empty symbols.
void xmltree_document_xmlparse_processinginstruction(t_xmltree_document *x, const char *target, const char *data) {
  xmltree_document_createprocessinginstruction(x, gensym(target ? target : ""), gensym(data ? data : ""));
}

void xmltree_document_xmlparse_doctype_start(void *, const char *, const char *, const char *, int) {}
void xmltree_document_xmlparse_doctype_end(void *) {}
// Text that expat hands to the default handler, such as references it leaves unexpanded, adds
// nothing to the tree.
void xmltree_document_xmlparse_default(void *, const char *, int) {}

}  // extern "C"
