// The movie owner's previews: thumbnails of the grid's cells from the file
// cache (read from the movie when missing) and playback inside a cell,
// through a clip view: a hidden movie player box with its output matrix.

#include <cstring>
#include <string>

#include "browser/categories/owners_internal.h"
#include "zel/host/method.h"
#include "zel/host/symbols.h"
#include "zel/jgraphics_surface.h"
#include "zel/md5.h"
#include "zel/obex.h"
#include "zel/zelcache.h"

namespace zel::categories {

namespace {

// Asks the framework object behind ps_ruvex for the matrix of a box. The result is null when the
// box is null, obex_rvx_init fails, or the framework or its get method is not there, so callers
// have to test it.
t_object *matrixOfBox(t_object *box) {
  if (!box || !obex_rvx_init()) return nullptr;
  t_object *framework = ps_ruvex->s_thing;
  method get = framework ? object_getmethod(framework, ps_exp_zel_rvx_obex_rvxob_get) : nullptr;
  // The framework declares its own type for the box: called through invoke.
  return get ? static_cast<t_object *>(zel::invoke<void *>(get, box)) : nullptr;
}

// A null object is skipped, so callers may pass a movie that was never created. The result of the
// message is dropped; whether a read worked has to be asked of the movie afterwards.
void send(t_object *o, const char *msg, long argc = 0, t_atom *argv = nullptr) {
  if (o) object_method_typed(o, gensym(msg), argc, argv, nullptr);
}

// Width goes first, then height. The movie must not be null here, unlike in send.
void setDim(t_object *movie, long w, long h) {
  t_atom a[2];
  atom_setlong(a, w);
  atom_setlong(a + 1, h);
  object_attr_setvalueof(movie, ps_dim, 2, a);
}

// A null object reads as 0, the same as an attribute that is really 0.
long attrLong(t_object *o, const char *name) { return o ? (long)object_attr_getlong(o, gensym(name)) : 0; }

// Runs from the queue element that tick sets. Playback may have ended between the two, so
// moviePlaying is tested again before the grid is asked to redraw.
void refreshTask(t_fileowner *x) {
  OwnerState *st = x->st;
  if (st->moviePlaying && st->grid) object_method(st->grid, ps_refreshpreview);
}

// Re-arms itself every 33 ms, about 30 refreshes a second, and ends by not re-arming once
// moviePlaying is 0. After that only videopreview_play sets it going again.
void tick(t_fileowner *x) {
  OwnerState *st = x->st;
  // May run on the scheduler's thread: only a queue element and the clock.
  if (!st->moviePlaying) return;
  if (st->refresh) qelem_set(st->refresh);
  if (st->tick) clock_fdelay(st->tick, 33);
}

}  // namespace

// The returned view may still lack its movie, matrix or output, because each is looked up
// separately and none of them makes the call fail. Users of the view test the part they need.
ClipView *clipview_new() {
  auto *c = static_cast<ClipView *>(sysmem_newptrclear(sizeof(ClipView)));
  if (!c) return nullptr;
  t_atom args[2];
  long argc = 0;
  if (packages_getpackagepath("KAPLO") != 0) {
    atom_setsym(args, gensym("@engine"));
    atom_setsym(args + 1, ps_kaplo);
    argc = 2;
  }
  c->movie = static_cast<t_object *>(object_new_typed(ps_box, ps_rvx_movie, argc, args));
  c->matrix = matrixOfBox(c->movie);
  // The movie is given this name before the output is looked up under the same name below; being
  // unique, it keeps two views from sharing one output.
  c->outputname = symbol_unique();
  if (c->movie) {
    object_attr_setsym(c->movie, ps_out_name, c->outputname);
    // With autostart and loop off, playback begins only through an explicit "start" and a clip
    // that has run out stays stopped, which is how currentFrame recognises the end.
    for (const char *attr : {"autostart", "loop", "vol", "output_texture"})
      object_attr_setlong(c->movie, gensym(attr), 0);
  }
  c->output = static_cast<t_object *>(object_findregistered(ps_ruvex, c->outputname));
  c->thumbsize = 120;
  c->paused = 0;
  return c;
}

// Gets one frame of a file straight from the matrix, without loading the file into the movie, so a
// clip playing in another cell keeps its place. Returns 0 with a surface in out, or -1 with null
// there; out itself must not be null.
long clipview_readframe(ClipView *c, const char *filename, t_jsurface **out) {
  *out = nullptr;
  if (!c || !c->matrix || !filename) return -1;
  t_atom args[4], answer;
  atom_setsym(args, gensym(filename));
  atom_setfloat(args + 1, 0.2);
  atom_setlong(args + 2, 160);
  atom_setlong(args + 3, 120);
  // Presetting the answer to null lets a call that reports success but fills in nothing be caught
  // by the null test below.
  atom_setsym(&answer, nullptr);
  if (object_method_typed(c->matrix, ps_frameasjsurface, 4, args, &answer) != KERR_NONE) return -1;
  auto *s = reinterpret_cast<t_jsurface *>(answer.a_w.w_sym);
  if (!s) return -1;
  *out = s;
  return 0;
}

// Loads a file into the movie without starting it. In the asynchronous case 0 means only that the
// request was sent; the end of loading arrives through videopreview_notify. In the other case the
// movie is read before returning, and -1 reports a failed read.
long clipview_readfile(ClipView *c, const char *filename, bool async) {
  t_object *m = c ? c->movie : nullptr;
  if (!m || !filename) return -1;
  t_atom a;
  atom_setsym(&a, gensym(filename));
  c->paused = 0;
  if (async) {
    object_attr_setlong(m, ps_adapt, 0);
    setDim(m, 160, 120);
    send(m, "asyncread", 1, &a);
    return 0;
  }
  send(m, "dispose");
  object_attr_setlong(m, ps_adapt, 1);
  send(m, "read", 1, &a);
  // send drops the result of "read", so a duration of 0 is taken as the sign that nothing was
  // loaded.
  if (object_attr_getfloat(m, ps_duration) == 0) return -1;
  long n = 0;
  t_atom *dim = nullptr;
  long w = 0, h = 0;
  if (object_attr_getvalueof(m, ps_movie_dim, &n, &dim) == KERR_NONE && n >= 2) {
    w = (long)atom_getlong(dim);
    h = (long)atom_getlong(dim + 1);
  }
  if (dim) sysmem_freeptr(dim);
  const long size = c->thumbsize;
  // A failed size query leaves h at 0 and also ends here, which keeps the division below from
  // dividing by zero. A movie with one side of 120 or less is not scaled, so 640 x 100 stays as it
  // is.
  if (h == 0 || w <= size || h <= size) return 0;  // the movie's own size
  // The shorter side becomes thumbsize and the longer follows the ratio. With 120, a 480 x 240
  // movie has ratio 2 and becomes 240 x 120, and a 240 x 480 one has ratio 0.5 and becomes 120 x
  // 240.
  const double ratio = (double)w / (double)h;
  object_attr_setlong(m, ps_adapt, 0);
  if (ratio > 1)
    setDim(m, (long)(ratio * size), size);
  else
    setDim(m, size, (long)(size / ratio));
  return 0;
}

std::string movie_cachename(short path, const char *filename) {
  // A digest of folder and name: a name holding "/" or ".." cannot leave
  // the cache folder, and same-named movies of two folders keep their own.
  char full[MAX_PATH_CHARS] = "";
  // Without a full path the digest is made from the folder's number and the name, such as
  // "7/clip.mov", which still tells folders apart.
  if (path_topathname(path, filename, full) != 0) std::snprintf(full, sizeof full, "%d/%s", (int)path, filename);
  char *digest = nullptr;
  // Stays empty when hashing fails; videopreview_supplyimage then neither looks in the cache nor
  // writes to it.
  std::string name;
  if (md5_hash(full, std::strlen(full), &digest) == 0 && digest) name = std::string(digest) + ".jpg";
  if (digest) sysmem_freeptr(digest);
  return name;
}

namespace {

// The current frame of the playing movie, or null.
t_jsurface *currentFrame(t_fileowner *x) {
  OwnerState *st = x->st;
  ClipView *c = st->clip;
  if (!st->moviePlaying) return nullptr;
  // This test has to come before the one for movie_isplaying: a movie still loading is not playing
  // yet and would be mistaken for one that has ended.
  if (st->waiting) return nullptr;
  // Neither paused nor playing means the clip ran out. Clearing moviePlaying also stops tick, and
  // the next request for this cell gets the thumbnail again.
  if (c && !c->paused && c->movie && attrLong(c->movie, "movie_isplaying") == 0) {
    if (!st->waiting) st->moviePlaying = 0;
    return nullptr;
  }
  if (!c || !c->movie || !c->output) return nullptr;
  // The movie has to send its current frame to the output matrix before the surface is taken from
  // there.
  send(c->movie, "outputmatrix");
  auto *s = static_cast<t_jsurface *>(object_method(c->output, ps_get_image_surface));
  // The first surface after an asynchronous load ends the grid's pending state, once per load.
  if (s && st->firstFrame) {
    st->firstFrame = 0;
    if (st->grid) object_attr_setchar(st->grid, ps_readpending, 0);
  }
  return s;
}

}  // namespace

// May be called repeatedly: view, clock and queue element are made only when missing. A null grid
// prepares these and sets no grid attributes.
void videopreview_customize(t_fileowner *x, t_object *grid) {
  OwnerState *st = x->st;
  if (!st->clip) {
    // Attaching to the matrix is what brings its messages to videopreview_notify, including the
    // one that ends the wait for an asynchronous read.
    st->clip = clipview_new();
    if (st->clip && st->clip->matrix) object_attach_byptr_register(x, st->clip->matrix, ps_nobox);
  }
  if (!st->tick) st->tick = clock_new(x, asMethod(tick));
  if (!st->refresh) st->refresh = qelem_new(x, asMethod(refreshTask));
  if (!grid) return;
  object_attr_setlong(grid, ps_itemsize, 120);
  object_attr_setobj(grid, ps_imagesupplier, &x->ob);
  object_attr_setchar(grid, ps_playpreview, 1);
}

void videopreview_supplyimage(t_fileowner *x, long row, const char *filename, long path, t_jsurface **out) {
  OwnerState *st = x->st;
  if (!out) return;
  *out = nullptr;
  // The playing cell takes its image only from the movie. While no frame is ready it gets null,
  // not the thumbnail.
  if (row == st->playingRow && st->moviePlaying) {
    *out = currentFrame(x);
    return;
  }
  if (!filename) return;
  const std::string key = movie_cachename((short)path, filename);
  // The folder is looked up once and kept. A result of 0 counts as not found, so the lookup is
  // repeated at the next request.
  const short cache = st->cacheFolder ? st->cacheFolder : (st->cacheFolder = zelcache_getpath());
  if (!key.empty() && cache) {
    if (t_jsurface *s = jgraphics_image_surface_create_referenced(key.c_str(), cache)) {
      zelcache_usefile(key.c_str(), (short)path, filename);
      *out = s;
      return;
    }
  }
  t_jsurface *frame = nullptr;
  if (clipview_readframe(st->clip, filename, &frame) != 0 || !frame) return;
  // A thumbnail that cannot be written is still shown.
  if (!key.empty() && cache && jgraphics_image_surface_writejpeg(frame, key.c_str(), cache) == 0)
    zelcache_usefile(key.c_str(), (short)path, filename);
  *out = frame;
}

// A nonzero flag starts the clip in the given row, zero stops it. Starting has three cases:
// another file is read first, a paused file goes on where it stopped, and a file that ran out
// starts again from the beginning.
void videopreview_play(t_fileowner *x, t_object *grid, long row, const char *filename, long, long flag) {
  OwnerState *st = x->st;
  ClipView *c = st->clip;
  st->grid = grid;
  st->playingRow = row;
  st->moviePlaying = flag != 0;
  t_symbol *file = filename ? gensym(filename) : nullptr;
  if (!c || !c->movie) return;
  if (!flag) {
    // gensym gives equal names the same symbol, so comparing pointers compares file names.
    // loadedFile is kept on stopping, which lets the next start skip the read.
    if (file && file == st->loadedFile) {
      send(c->movie, "stop");
      c->paused = 1;
    }
    return;
  }
  if (file != st->loadedFile) {
    const bool async = object_attr_getsym(c->movie, ps_engine) == ps_avf;
    st->waiting = 0;
    st->firstFrame = 0;
    if (grid) object_attr_setchar(grid, ps_readpending, 0);
    if (clipview_readfile(c, filename, async) != 0) {
      st->moviePlaying = 0;
      return;
    }
    // waiting holds back frames until the read is reported, and firstFrame lets currentFrame clear
    // the pending state set on the grid here.
    if (async) {
      st->waiting = 1;
      st->firstFrame = 1;
      if (grid) object_attr_setchar(grid, ps_readpending, 1);
    }
    st->loadedFile = file;
  } else if (!c->paused && attrLong(c->movie, "movie_isplaying") == 0) {
    // Reached when the same file is started again after running out; a paused one skips this and
    // keeps its position.
    object_attr_setlong(c->movie, ps_time, 0);
  }
  send(c->movie, "start");
  c->paused = 0;
  // A delay of 0 runs tick as soon as possible. It relies on moviePlaying having been set above,
  // since tick would otherwise return without re-arming.
  if (st->tick) clock_fdelay(st->tick, 0);
}

void videopreview_imagedimensions(t_fileowner *x, long, long) {
  if (x->st->clip) x->st->clip->thumbsize = 120;
}

// Returns true for any message from the clip's matrix, handled or not, and false for other
// senders, so the owner can treat those itself.
bool videopreview_notify(t_fileowner *x, t_symbol *msg, t_object *sender, void *data) {
  OwnerState *st = x->st;
  if (!st->clip || !sender || sender != st->clip->matrix) return false;
  if (msg == ps_free) {
    // Once the matrix is gone the pointer must not be used again; clipview_readframe answers -1
    // from then on.
    st->clip->matrix = nullptr;
    return true;
  }
  if (msg != ps_typedmess || !data) return true;
  long n = 0;
  t_atom *atoms = nullptr;
  // Only a report whose first atom is "read" and whose third is nonzero ends the wait.
  if (object_getvalueof(static_cast<t_object *>(data), &n, &atoms) == KERR_NONE && n >= 3 &&
      atom_getsym(atoms) == ps_read && atom_getlong(atoms + 2) != 0 && st->grid)
    st->waiting = 0;
  if (atoms) sysmem_freeptr(atoms);
  return true;
}

// Returns playback to its idle state but keeps the view, clock and queue element for the next use.
// Because the movie is disposed, loadedFile is cleared too, so that playing the same file again
// reads it anew. Unsetting the clock and queue element cancels a refresh that is already pending.
void videopreview_close(t_fileowner *x) {
  OwnerState *st = x->st;
  if (ClipView *c = st->clip) {
    send(c->movie, "stop");
    c->paused = 0;
    send(c->movie, "dispose");
  }
  st->playingRow = -1;
  st->moviePlaying = 0;
  st->waiting = 0;
  st->firstFrame = 0;
  st->loadedFile = nullptr;
  if (st->tick) clock_unset(st->tick);
  if (st->refresh) qelem_unset(st->refresh);
}

}  // namespace zel::categories
