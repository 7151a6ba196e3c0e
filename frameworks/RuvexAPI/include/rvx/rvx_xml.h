/* XML documents read with expat into a tree of elements. Documents past
   RVX_XML_MAX_BYTES or nested deeper than RVX_XML_MAX_DEPTH are refused,
   and expat's entity amplification limit applies. Elements and attributes
   belong to their document; rvx_xml_document_free frees them all. Element
   lists answered by the getelementsbytagname calls are new blocks the
   caller frees with rvx_disposeptr. */
#ifndef RVX_XML_H
#define RVX_XML_H

#include "rvx/rvx_core.h"

#ifdef __cplusplus
extern "C" {
#endif

#define RVX_XML_MAX_BYTES (16L * 1024 * 1024)
#define RVX_XML_MAX_DEPTH 256

typedef struct rvx_xml_document t_rvx_xml_document;
typedef struct rvx_xml_element t_rvx_xml_element;
typedef struct rvx_xml_attribute {
  t_symbol *name;
  const char *value;
} t_rvx_xml_attribute;

/* Null (and *err set when err is given) on a missing, oversized or
   malformed document. */
RVX_API t_rvx_xml_document *rvx_xml_document_read(short path, const char *name, t_zel_err *err);
RVX_API t_rvx_xml_document *rvx_xml_document_read_buffer(const char *text, long length, t_zel_err *err);
RVX_API void rvx_xml_document_free(t_rvx_xml_document *doc);
RVX_API t_rvx_xml_element *rvx_xml_document_getroot(t_rvx_xml_document *doc);
/* Every element with the tag, in document order; null and 0 for none. */
RVX_API t_rvx_xml_element **rvx_xml_document_getelementsbytagname(t_rvx_xml_document *doc, const char *tag,
                                                                  long *count);
/* The element's descendants with the tag, in document order. */
RVX_API t_rvx_xml_element **rvx_xml_element_getelementsbytagname(t_rvx_xml_element *el, const char *tag,
                                                                 long *count);
RVX_API t_symbol *rvx_xml_element_getname(t_rvx_xml_element *el);
/* The element's own character data ("" for none). */
RVX_API const char *rvx_xml_element_gettext(t_rvx_xml_element *el);
/* The attribute's text, or null. */
RVX_API const char *rvx_xml_element_getattribute(t_rvx_xml_element *el, const char *name);
/* KERR_GENERIC (value untouched) for a missing attribute or one that is
   not a number. */
RVX_API t_zel_err rvx_xml_element_getattribute_long(t_rvx_xml_element *el, const char *name, t_atom_long *value);
RVX_API t_zel_err rvx_xml_element_getattribute_float(t_rvx_xml_element *el, const char *name, float *value);
RVX_API t_zel_err rvx_xml_element_getattribute_sym(t_rvx_xml_element *el, const char *name, t_symbol **value);
/* Fills at most max values and answers how many numbers the attribute
   holds (0 when missing). */
RVX_API long rvx_xml_element_getattribute_float_array(t_rvx_xml_element *el, const char *name, long max,
                                                      float *values);
RVX_API t_rvx_xml_attribute *rvx_xml_element_getattributenode(t_rvx_xml_element *el, const char *name);
/* Calls fn(attribute, arg) for each attribute in document order. */
RVX_API void rvx_xml_element_attributes_funall(t_rvx_xml_element *el, void (*fn)(t_rvx_xml_attribute *, void *),
                                               void *arg);

#ifdef __cplusplus
}
#endif

#endif
