// A stand-in of the matrix framework for the movie previews: an object
// bound to "ruvex" answering the framework's entry points, a "rvx.movie" box
// class whose movie reads facts from a table and logs what it is told, its
// matrix object (frames of 160 x 120) and its output matrix registered
// under the movie's output name.
#pragma once

#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "zel/host/method.h"
#include "zel/jgraphics.h"
#include "zel/jgraphics_path.h"
#include "zel/jgraphics_pattern.h"
#include "zel/jgraphics_surface.h"
#include "zel/zel.h"

namespace zel::test::movie {

// What a "read" copies into the movie: width and height go to movie_dim, duration to duration.
// Tests key g_movies by the exact name sent with the message.
struct MovieFacts {
  long w, h;
  double duration;
};
// These globals are shared by every source that includes the header, and nothing here clears them,
// so log lines and counts carry over from one test to the next unless the test resets them.
inline std::map<std::string, MovieFacts> g_movies;
inline std::vector<std::string> g_log;
inline long g_frames = 0;
// The colour of the output matrix's frames.
inline t_jrgba g_frameColour{0.2, 0.7, 0.3, 1};

struct Output {
  t_object ob;
};
struct Matrix {
  t_object ob;
};
// The t_object comes first so that a pointer to the struct also serves as an object pointer. The
// movie owns matrix and output: newMovie allocates both and freeMovie releases them.
struct Movie {
  t_object ob;
  t_object *matrix;
  t_object *output;
  t_symbol *engine, *out_name;
  t_atom_long adapt, autostart, loop, vol, output_texture, movie_isplaying, time;
  t_atom_long dim[2], movie_dim[2];
  double duration;
};

// Registers a class without constructor or destructor under "nobox", so its instances come
// straight from object_alloc and not from a box.
inline t_class *plain(const char *name, size_t size) {
  t_class *c = class_new(name, nullptr, nullptr, (long)size, nullptr, 0);
  class_register(gensym("nobox"), c);
  return c;
}

// A call with other than four arguments fails before it is counted or logged. The first argument
// must be a symbol, as its name goes into the log line.
inline t_zel_err frameAsSurface(Matrix *, t_symbol *, long argc, t_atom *argv, t_atom *rv) {
  if (argc != 4) return KERR_GENERIC;
  ++g_frames;
  g_log.push_back(std::string("frameasjsurface ") + atom_getsym(argv)->s_name);
  rv->a_type = atomtype_sym;
  // The surface pointer travels in the symbol slot of the atom, so the caller has to cast w_sym
  // back to a surface and not read it as a symbol.
  rv->a_w.w_sym = reinterpret_cast<t_symbol *>(jgraphics_image_surface_create(0, 160, 120));
  return KERR_NONE;
}

// Paints the whole frame in g_frameColour and leaves the surface to the caller. Unlike
// frameAsSurface it touches neither g_frames nor the log, so a test can tell the two routes apart.
inline void *imageSurface(Output *) {
  t_jsurface *s = jgraphics_image_surface_create(0, 160, 120);
  t_jgraphics *g = s ? jgraphics_create(s) : nullptr;
  if (g) {
    jgraphics_set_source_jrgba(g, &g_frameColour);
    jgraphics_rectangle(g, 0, 0, 160, 120);
    jgraphics_fill(g);
    jgraphics_destroy(g);
  }
  return s;
}

inline t_class *matrixClass() {
  // The static initialiser runs once, so the class is registered a single time however many movies
  // are made.
  static t_class *c = [] {
    t_class *k = plain("videotest_matrix", sizeof(Matrix));
    class_addmethod(k, zel::asMethod(frameAsSurface), "frameasjsurface", atomtype_gimmeback, 0);
    return k;
  }();
  return c;
}
inline t_class *outputClass() {
  static t_class *c = [] {
    t_class *k = plain("videotest_output", sizeof(Output));
    class_addmethod(k, zel::asMethod(imageSurface), "get_image_surface", atomtype_cant, 0);
    return k;
  }();
  return c;
}

inline t_zel_err setOutName(Movie *m, void *, long argc, t_atom *argv) {
  m->out_name = argc > 0 ? atom_getsym(argv) : nullptr;
  // Registering the output object is what lets other code find it by name, so m->output must
  // already exist when the attribute is set.
  if (m->out_name) object_register(gensym("ruvex"), m->out_name, m->output);
  return KERR_NONE;
}

// One handler serves all six messages, told apart by s. A "read" with the symbol clip.mov logs
// "read clip.mov"; a numeric first argument is left out of the line.
inline void movieMessage(Movie *m, t_symbol *s, long argc, t_atom *argv) {
  std::string line = s->s_name;
  if (argc > 0 && atom_gettype(argv) == atomtype_sym) line += std::string(" ") + atom_getsym(argv)->s_name;
  g_log.push_back(line);
  if (s == gensym("read") && argc > 0) {
    const auto it = g_movies.find(atom_getsym(argv)->s_name);
    // An unknown name yields zeros, which also overwrite the facts of an earlier read.
    const MovieFacts f = it == g_movies.end() ? MovieFacts{0, 0, 0} : it->second;
    m->movie_dim[0] = f.w;
    m->movie_dim[1] = f.h;
    m->duration = f.duration;
  }
  if (s == gensym("start")) m->movie_isplaying = 1;
  if (s == gensym("stop")) m->movie_isplaying = 0;
}

inline void *newMovie(t_symbol *, long, t_atom *);
inline void freeMovie(Movie *m) {
  // The name is released before the object is freed, otherwise the registry would still point at
  // dead memory.
  if (m->out_name) object_unregister(m->output);
  freeobject(m->output);
  freeobject(m->matrix);
}

inline void *movieOfBox(Movie *m) { return m->matrix; }
inline void *entryStub() { return nullptr; }

// Must run before the first movie box is made, since newMovie looks the class up by name.
inline void registerFramework() {
  t_class *c = class_new("rvx.movie", zel::asMethod(newMovie), zel::asMethod(freeMovie), sizeof(Movie), nullptr,
                         atomtype_gimme, 0);
  for (const char *m : {"read", "asyncread", "dispose", "start", "stop", "outputmatrix"})
    class_addmethod(c, zel::asMethod(movieMessage), m, atomtype_gimme, 0);
  // Attributes read and write the struct directly by offset, so the type given here has to match
  // the field's.
  auto attr = [c](const char *name, const char *type, size_t offset) {
    class_addattr(c, attr_offset_new(name, gensym(type), 0, nullptr, nullptr, (long)offset));
  };
  attr("engine", "symbol", offsetof(Movie, engine));
  attr("adapt", "long", offsetof(Movie, adapt));
  attr("autostart", "long", offsetof(Movie, autostart));
  attr("loop", "long", offsetof(Movie, loop));
  attr("vol", "long", offsetof(Movie, vol));
  attr("output_texture", "long", offsetof(Movie, output_texture));
  attr("movie_isplaying", "long", offsetof(Movie, movie_isplaying));
  attr("time", "long", offsetof(Movie, time));
  attr("duration", "float64", offsetof(Movie, duration));
  // The custom setter replaces the plain store, so setOutName must write the field itself.
  class_addattr(c, attr_offset_new("out_name", gensym("symbol"), 0, nullptr, zel::asMethod(setOutName),
                                   (long)offsetof(Movie, out_name)));
  class_addattr(c, attr_offset_array_new("dim", gensym("long"), 2, 0, nullptr, nullptr, 0, (long)offsetof(Movie, dim)));
  class_addattr(c, attr_offset_array_new("movie_dim", gensym("long"), 2, 0, nullptr, nullptr, 0,
                                         (long)offsetof(Movie, movie_dim)));
  class_register(gensym("box"), c);
  const char *const entries[] = {
      "exp_rvx_object_getmethod",         "exp_rvx_object_findregistered",      "exp_zel_rvx_obex_rvxob_get",
      "exp_zel_rvx_method_is_attr",       "exp_zel_rvx_method_is_undocumented", "exp_zel_rvx_method_is_groupreference",
      "exp_zel_rvx_obex_attrlist_get",    "exp_rvx_mop_ioproc_tosym",           "exp_zel_rvx_classex_get",
      "exp_zel_defer_method",             "exp_zel_rvx_usurp_method"};
  t_class *fw = plain("videotest_ruvex", sizeof(t_object));
  for (const char *name : entries)
    class_addmethod(fw, std::strcmp(name, "exp_zel_rvx_obex_rvxob_get") ? zel::asMethod(entryStub)
                                                                          : zel::asMethod(movieOfBox),
                    name, atomtype_cant, 0);
  gensym("ruvex")->s_thing = static_cast<t_object *>(object_alloc(fw));
}

// The movie made last, for tests to inspect; usable only until that movie is freed.
inline Movie *g_movie = nullptr;
inline void *newMovie(t_symbol *, long argc, t_atom *argv) {
  auto *m = static_cast<Movie *>(object_alloc(class_findbyname(gensym("box"), gensym("rvx.movie"))));
  m->matrix = static_cast<t_object *>(object_alloc(matrixClass()));
  m->output = static_cast<t_object *>(object_alloc(outputClass()));
  // The engine is the second argument; with fewer than two it is "gst".
  m->engine = argc >= 2 ? atom_getsym(argv + 1) : gensym("gst");
  g_movie = m;
  return m;
}

}  // namespace zel::test::movie
