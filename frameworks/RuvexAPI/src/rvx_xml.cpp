// XML documents over expat: the whole document is read into a tree of
// elements that owns every name, text and attribute value. Files are
// outside input: their size, nesting depth and entity amplification are
// capped before any of it is kept.
// Debian builds expat with DTD support, which holds the amplification limit.
#define XML_DTD 1
#include <expat.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include "rvx_internal.h"
#include "zel/path.h"
#include "zel/post.h"
#include "zel/symbol.h"
#include "zel/sysmem.h"

// Entity expansion: expat checks the amplification once a document has
// expanded past the threshold (its defaults, 100 times past 8 MiB, let a
// small document grow to hundreds of megabytes).
constexpr float kMaxAmplification = 20.f;
// In bytes, 1 MiB. A 10,000 byte document that expands past it is at about 105 times its size and
// is refused; one of 100,000 bytes reaching 1.5 million is at 15 and passes.
constexpr unsigned long long kAmplificationThreshold = 1ull << 20;

// Children are plain pointers; the document's elements list owns them. Attribute values point into
// raw, so raw must not change once attributes is filled.
struct rvx_xml_element {
  t_symbol *name = nullptr;
  std::vector<std::string> raw;  // name, value pairs; fixed once the element starts
  std::vector<t_rvx_xml_attribute> attributes;
  std::string text;
  std::vector<rvx_xml_element *> children;
};

// Owns all elements in one flat list, so freeing a document does not recurse through its nesting.
// Growing the list moves the owners, not the elements, so pointers to them stay valid.
struct rvx_xml_document {
  std::vector<std::unique_ptr<rvx_xml_element>> elements;
  rvx_xml_element *root = nullptr;
};

namespace {

// State shared by the expat callbacks during one parse. The open list is the path from the root to
// the current element, and its last entry receives text and children.
struct Reader {
  XML_Parser parser;
  rvx_xml_document *doc;
  std::vector<rvx_xml_element *> open;
  bool failed = false;
};

// The flag is needed besides the stop, because expat may still deliver a few callbacks afterwards.
void stop(Reader *r) {
  r->failed = true;
  XML_StopParser(r->parser, XML_FALSE);
}

void XMLCALL startElement(void *data, const XML_Char *name, const XML_Char **attrs) {
  auto *r = static_cast<Reader *>(data);
  if (r->failed) return;
  // Caps the open path, and with it the depth of the recursion in collect.
  if (r->open.size() >= RVX_XML_MAX_DEPTH) return stop(r);
  try {
    auto el = std::make_unique<rvx_xml_element>();
    el->name = gensym(name);
    long n = 0;
    while (attrs[n]) ++n;
    // Reserved in full because the attributes keep c_str() pointers: a reallocation would move the
    // strings and leave those pointers dangling.
    el->raw.reserve(n);
    for (long i = 0; i < n; ++i) el->raw.emplace_back(attrs[i]);
    // Attributes arrive as name, value, name, value, so i steps by two. They are built in a second
    // pass, when raw has reached its final size.
    for (long i = 0; i + 1 < n; i += 2) el->attributes.push_back({gensym(el->raw[i].c_str()), el->raw[i + 1].c_str()});
    rvx_xml_element *raw = el.get();
    // Ownership moves before the element is linked, so a failure in the lines below still leaves
    // it owned by the document.
    r->doc->elements.push_back(std::move(el));
    if (r->open.empty())
      r->doc->root = raw;
    else
      r->open.back()->children.push_back(raw);
    r->open.push_back(raw);
  } catch (const std::bad_alloc &) {
    // Exceptions are caught here because they must not pass through expat's C code.
    stop(r);
  }
}

void XMLCALL endElement(void *data, const XML_Char *) {
  auto *r = static_cast<Reader *>(data);
  if (!r->failed && !r->open.empty()) r->open.pop_back();
}

void XMLCALL characters(void *data, const XML_Char *s, int len) {
  auto *r = static_cast<Reader *>(data);
  if (r->failed || r->open.empty()) return;
  try {
    // Expat may split one run of text over several calls, so it is appended. Text around a child
    // is joined: "a<b/>c" leaves "ac" in the parent.
    r->open.back()->text.append(s, len);
  } catch (const std::bad_alloc &) {
    stop(r);
  }
}

// Returns a document the caller must free, or null with the code in err. The unique_ptr deletes a
// half-built tree on the failing paths.
rvx_xml_document *parse(const char *text, long length, t_zel_err *err) {
  auto fail = [err](t_zel_err code) -> rvx_xml_document * {
    if (err) *err = code;
    return nullptr;
  };
  if (!text || length < 0) return fail(KERR_BADPTR);
  // XML_Parse takes the length as an int, hence the second limit.
  if (length > RVX_XML_MAX_BYTES || length > INT32_MAX) return fail(KERR_GENERIC);
  std::unique_ptr<rvx_xml_document> doc(new (std::nothrow) rvx_xml_document);
  if (!doc) return fail(KERR_OUTOFMEM);
  XML_Parser parser = XML_ParserCreate("UTF-8");
  if (!parser) return fail(KERR_OUTOFMEM);
  // Both limits must be set before parsing starts.
  XML_SetBillionLaughsAttackProtectionMaximumAmplification(parser, kMaxAmplification);
  XML_SetBillionLaughsAttackProtectionActivationThreshold(parser, kAmplificationThreshold);
  Reader reader = {parser, doc.get(), {}, false};
  XML_SetUserData(parser, &reader);
  XML_SetElementHandler(parser, startElement, endElement);
  XML_SetCharacterDataHandler(parser, characters);
  XML_Status status = XML_Parse(parser, text, (int)length, XML_TRUE);
  if (status != XML_STATUS_OK || reader.failed || !doc->root) {
    if (reader.failed)
      error("rvx_xml: document refused (nesting deeper than %d, or out of memory)", RVX_XML_MAX_DEPTH);
    else
      error("rvx_xml: %s at line %lu", XML_ErrorString(XML_GetErrorCode(parser)),
            (unsigned long)XML_GetCurrentLineNumber(parser));
    // Freed only after the error text and line number have been read from it.
    XML_ParserFree(parser);
    return fail(KERR_GENERIC);
  }
  XML_ParserFree(parser);
  if (err) *err = KERR_NONE;
  return doc.release();
}

// Adds matching descendants in document order, a parent before its children, and searches below a
// match too. Names are symbols, so comparing pointers is enough.
void collect(rvx_xml_element *el, t_symbol *tag, std::vector<rvx_xml_element *> &out) {
  for (rvx_xml_element *child : el->children) {
    if (child->name == tag) out.push_back(child);
    collect(child, tag, out);
  }
}

// Copies the matches into a sysmem block that passes to the caller. The elements in it still
// belong to the document. Null with count 0 means no match or no memory.
t_rvx_xml_element **answerList(const std::vector<rvx_xml_element *> &found, long *count) {
  if (count) *count = 0;
  if (found.empty()) return nullptr;
  auto **list = static_cast<t_rvx_xml_element **>(sysmem_newptr((t_ptr_size)(found.size() * sizeof(void *))));
  if (!list) return nullptr;
  std::memcpy(list, found.data(), found.size() * sizeof(void *));
  if (count) *count = (long)found.size();
  return list;
}

t_rvx_xml_element **byTag(rvx_xml_element *from, bool includeSelf, const char *tag, long *count) {
  if (count) *count = 0;
  if (!from || !tag) return nullptr;
  try {
    std::vector<rvx_xml_element *> found;
    t_symbol *s = gensym(tag);
    // A search from the document can return the root itself; one from an element covers its
    // descendants alone.
    if (includeSelf && from->name == s) found.push_back(from);
    collect(from, s, found);
    return answerList(found, count);
  } catch (const std::bad_alloc &) {
    return nullptr;
  }
}

}  // namespace

extern "C" {

t_rvx_xml_document *rvx_xml_document_read_buffer(const char *text, long length, t_zel_err *err) {
  return parse(text, length, err);
}

t_rvx_xml_document *rvx_xml_document_read(short path, const char *name, t_zel_err *err) {
  t_fsref ref;
  if (!name || path_tofsref(path, name, &ref) != 0) {
    if (err) *err = KERR_GENERIC;
    return nullptr;
  }
  std::FILE *f = std::fopen(ref.fsr_path, "rb");
  if (!f) {
    if (err) *err = KERR_GENERIC;
    return nullptr;
  }
  std::string text;
  char chunk[65536];
  size_t got;
  bool tooBig = false;
  try {
    while ((got = std::fread(chunk, 1, sizeof chunk, f)) > 0) {
      // Tested before appending, so text never grows past the limit, whatever size the file has.
      if ((long)(text.size() + got) > RVX_XML_MAX_BYTES) {
        tooBig = true;
        break;
      }
      text.append(chunk, got);
    }
  } catch (const std::bad_alloc &) {
    std::fclose(f);
    if (err) *err = KERR_OUTOFMEM;
    return nullptr;
  }
  std::fclose(f);
  if (tooBig) {
    error("rvx_xml: %s is larger than %ld bytes", name, (long)RVX_XML_MAX_BYTES);
    if (err) *err = KERR_GENERIC;
    return nullptr;
  }
  return parse(text.data(), (long)text.size(), err);
}

// Ends the life of all elements, attribute nodes, texts and attribute values handed out from this
// document. Null is accepted.
void rvx_xml_document_free(t_rvx_xml_document *doc) { delete doc; }

t_rvx_xml_element *rvx_xml_document_getroot(t_rvx_xml_document *doc) { return doc ? doc->root : nullptr; }

t_rvx_xml_element **rvx_xml_document_getelementsbytagname(t_rvx_xml_document *doc, const char *tag, long *count) {
  return byTag(doc ? doc->root : nullptr, true, tag, count);
}

t_rvx_xml_element **rvx_xml_element_getelementsbytagname(t_rvx_xml_element *el, const char *tag, long *count) {
  return byTag(el, false, tag, count);
}

t_symbol *rvx_xml_element_getname(t_rvx_xml_element *el) { return el ? el->name : nullptr; }

// The pointer goes into the element and lasts as long as the document. Text inside child elements
// is not included.
const char *rvx_xml_element_gettext(t_rvx_xml_element *el) { return el ? el->text.c_str() : nullptr; }

// Returns the stored node, not a copy; it stays valid until the document is freed.
t_rvx_xml_attribute *rvx_xml_element_getattributenode(t_rvx_xml_element *el, const char *name) {
  if (!el || !name) return nullptr;
  t_symbol *s = gensym(name);
  for (t_rvx_xml_attribute &a : el->attributes)
    if (a.name == s) return &a;
  return nullptr;
}

const char *rvx_xml_element_getattribute(t_rvx_xml_element *el, const char *name) {
  t_rvx_xml_attribute *a = rvx_xml_element_getattributenode(el, name);
  return a ? a->value : nullptr;
}

// On failure value is left untouched, so a caller can preset a default.
t_zel_err rvx_xml_element_getattribute_long(t_rvx_xml_element *el, const char *name, t_atom_long *value) {
  const char *text = rvx_xml_element_getattribute(el, name);
  if (!text || !value) return KERR_GENERIC;
  char *end = nullptr;
  // strtoll sets errno on overflow but does not reset it, so an earlier error has to be cleared
  // first.
  errno = 0;
  long long v = std::strtoll(text, &end, 10);
  // Text without leading digits is refused, but a tail is accepted: "12px" gives 12.
  if (end == text || errno == ERANGE) return KERR_GENERIC;
  *value = v;
  return KERR_NONE;
}

t_zel_err rvx_xml_element_getattribute_float(t_rvx_xml_element *el, const char *name, float *value) {
  const char *text = rvx_xml_element_getattribute(el, name);
  if (!text || !value) return KERR_GENERIC;
  char *end = nullptr;
  float v = std::strtof(text, &end);
  if (end == text) return KERR_GENERIC;
  *value = v;
  return KERR_NONE;
}

t_zel_err rvx_xml_element_getattribute_sym(t_rvx_xml_element *el, const char *name, t_symbol **value) {
  const char *text = rvx_xml_element_getattribute(el, name);
  if (!text || !value) return KERR_GENERIC;
  *value = gensym(text);
  return KERR_NONE;
}

// Answers how many numbers the attribute holds, even when that exceeds max. "1, 2 3" with max 2
// stores 1 and 2 and returns 3, so a call with null values can size the buffer.
long rvx_xml_element_getattribute_float_array(t_rvx_xml_element *el, const char *name, long max, float *values) {
  const char *text = rvx_xml_element_getattribute(el, name);
  if (!text) return 0;
  long found = 0;
  for (const char *p = text;;) {
    char *end = nullptr;
    float v = std::strtof(p, &end);
    // Stops at the end or at the first thing that is no number: "1 2 x 3" counts 2.
    if (end == p) break;
    if (values && found < max) values[found] = v;
    ++found;
    p = end;
    while (*p == ',' || *p == ' ' || *p == '\t' || *p == '\n' || *p == '\r') ++p;
  }
  return found;
}

void rvx_xml_element_attributes_funall(t_rvx_xml_element *el, void (*fn)(t_rvx_xml_attribute *, void *), void *arg) {
  if (!el || !fn) return;
  for (t_rvx_xml_attribute &a : el->attributes) fn(&a, arg);
}

}  // extern "C"
