// A connection of the tests: "memoryconnection" serves "readline" and "read"
// from a byte block given to it and keeps what is written, so the protocol
// is read and written without sockets (the tests and the fuzz target).
#pragma once

#include <algorithm>
#include <cstring>
#include <string>

#include "zel/host/method.h"
#include "zel/zel.h"

namespace zel::test {

struct t_memoryconnection {
  t_object ob;
  std::string *in;
  size_t at;
  std::string *out;
};

inline long memory_readline(t_memoryconnection *x, char **line, long *length) {
  if (line) *line = nullptr;
  if (length) *length = 0;
  if (!line || x->at >= x->in->size()) return -1;
  size_t end = x->in->find('\n', x->at);
  const bool complete = end != std::string::npos;
  std::string text = x->in->substr(x->at, complete ? end - x->at : std::string::npos);
  x->at = complete ? end + 1 : x->in->size();
  text.erase(std::remove(text.begin(), text.end(), '\r'), text.end());
  *line = static_cast<char *>(sysmem_newptr((t_ptr_size)text.size() + 1));
  std::memcpy(*line, text.c_str(), text.size() + 1);
  if (length) *length = (long)text.size();
  return complete ? 0 : -1;
}

inline long memory_read(t_memoryconnection *x, char *buffer, long length) {
  if (length < 0 || x->in->size() - x->at < (size_t)length) return -1;
  std::memcpy(buffer, x->in->data() + x->at, (size_t)length);
  x->at += (size_t)length;
  return length;
}

inline long memory_write(t_memoryconnection *x, const char *bytes, long length) {
  x->out->append(bytes, (size_t)length);
  return length;
}

inline void *memory_new() {
  static t_class *c = [] {
    t_class *k = class_new("memoryconnection", nullptr, nullptr, sizeof(t_memoryconnection), nullptr, 0);
    class_addmethod(k, zel::asMethod(memory_readline), "readline", atomtype_cant, 0);
    class_addmethod(k, zel::asMethod(memory_read), "read", atomtype_cant, 0);
    class_addmethod(k, zel::asMethod(memory_write), "write", atomtype_cant, 0);
    class_register(gensym("nobox"), k);
    return k;
  }();
  return object_alloc(c);
}

// A connection reading bytes and writing into written (both outlive it).
inline t_object *newMemoryConnection(std::string *bytes, std::string *written) {
  auto *x = static_cast<t_memoryconnection *>(memory_new());
  x->in = bytes;
  x->at = 0;
  x->out = written;
  return &x->ob;
}

}  // namespace zel::test
