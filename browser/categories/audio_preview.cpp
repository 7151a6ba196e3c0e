// The audio owner's previews: every result row gets a round play button;
// pressing it plays the file through a hidden preview patcher (player,
// output, position snapshot, position box, end signal) and the button shows
// the progress. And "bbbang", the end signal box.

#include <cmath>
#include <cstring>

#include "browser/categories/owners_internal.h"
#include "dataview/PlayCircleComponent.h"
#include "zel/host/method.h"
#include "zel/host/symbols.h"
#include "zel/jpatcher.h"
#include "zel/jpatcher_lines.h"
#include "zel/jpatcher_script.h"
#include "zel/sndfile.h"

namespace zel::categories {

namespace {

t_object *objectOf(t_object *box) { return box ? jbox_get_object(box) : nullptr; }

void send(t_object *o, const char *msg) {
  if (o) object_method_typed(o, gensym(msg), 0, nullptr, nullptr);
}

void sendInt(t_object *o, long v) {
  if (!o) return;
  t_atom a;
  atom_setlong(&a, v);
  object_method_typed(o, ps_int, 1, &a, nullptr);
}

// Main thread: the button shows the progress, or resets when nothing plays.
void updateTask(t_fileowner *x) {
  OwnerState *st = x->st;
  PlayCircleComponent *b = st->button.getComponent();
  if (!b) return;
  st->switching = 0;
  // A length not known (or 0) shows no progress rather than NaN.
  const double progress = st->length > 0 ? st->position.load() / st->length : 0;
  b->setProgress(std::isfinite(progress) ? progress : 0);
  if (!st->currentFile || !*st->currentFile->s_name) b->reset();
}

void makePreviewPatcher(t_fileowner *x) {
  OwnerState *st = x->st;
  long argc = 0;
  t_atom *argv = nullptr;
  atom_setparse(&argc, &argv, "@defrect 0 0 100 100 @title preview @isolateaudio 1");
  t_dictionary *d = dictionary_new();
  attr_args_dictionary(d, argc, argv);
  if (argv) sysmem_freeptr(argv);
  t_atom a;
  atom_setobj(&a, d);
  // The patcher takes the place of the one being made while it is built.
  t_object *before = ps_pound_P->s_thing;
  st->previewPatcher = static_cast<t_object *>(object_new_typed(ps_nobox, ps_jpatcher, 1, &a));
  ps_pound_P->s_thing = before;
  object_free(d);
  if (!st->previewPatcher) return;
  t_object *p = st->previewPatcher;
  t_object *player = newobject_sprintf(p, "@zelclass newobj @patching_rect 0 0 100 15 @text \"sfplay~ 2 120000 1\"");
  t_object *output = newobject_sprintf(p, "@zelclass newobj @patching_rect 0 20 100 15 @text dac~");
  t_object *snapshot = newobject_sprintf(p, "@zelclass newobj @patching_rect 0 40 100 15 @text \"snapshot~ 200\"");
  t_object *position = newobject_sprintf(p, "@zelclass flonum @patching_rect 0 60 100 15");
  t_object *end = newobject_sprintf(p, "@zelclass newobj @patching_rect 0 80 100 15 @text bbbang");
  jpatcher_doconnectobj(p, player, 0, output, 0);
  jpatcher_doconnectobj(p, player, 1, output, 1);
  jpatcher_doconnectobj(p, player, 2, snapshot, 0);
  jpatcher_doconnectobj(p, snapshot, 0, position, 0);
  jpatcher_doconnectobj(p, player, 3, end, 0);
  st->player = objectOf(player);
  st->output = objectOf(output);
  st->positionBox = objectOf(position);
  st->endSignal = objectOf(end);
  if (st->positionBox) object_attach_byptr_register(x, st->positionBox, ps_box);
  if (st->endSignal) object_attach_byptr_register(x, st->endSignal, ps_box);
  st->currentFile = ps_;
  st->position = 0;
}

// Frames x 1000 / rate; an unreadable file keeps the old length.
void computeLength(t_fileowner *x, t_symbol *file) {
  char name[MAX_PATH_CHARS];
  std::snprintf(name, sizeof name, "%s", file->s_name);
  short path = 0;
  t_fourcc type = 0;
  if (locatefile_extended(name, &path, &type, nullptr, 0) != 0) return;
  t_sndfileinfo info;
  std::memset(&info, 0, sizeof info);
  if (sndfile_info(name, path, 0, &info) != 0) return;
  double rate = 0;
  auto *dsp = static_cast<t_object *>(ps_dsp->s_thing);
  if (dsp && !object_isnogood(dsp) && zgetfn(dsp, ps_getsr)) object_method(dsp, ps_getsr, &rate);
  // An engine that answers no positive rate would divide by zero.
  if (!(rate > 0)) rate = 44100;
  x->st->length = (double)info.framecount * 1000.0 / rate;
}

}  // namespace

void audiopreview_component(t_fileowner *x, t_object *, void **out) {
  if (!out) return;
  OwnerState *st = x->st;
  if (!st->previewPatcher) makePreviewPatcher(x);
  if (!st->update) st->update = qelem_new(x, asMethod(updateTask));
  *out = new PlayCircleComponent(&x->ob);
}

void audiopreview_resume(t_fileowner *x, t_symbol *file, PlayCircleComponent *button) {
  OwnerState *st = x->st;
  if (!file) return;
  st->switching = 0;
  if (file == st->currentFile) {
    if (st->position != 0)
      send(st->player, "resume");
    else
      sendInt(st->player, 1);
    return;
  }
  sendInt(st->output, 1);
  if (st->currentFile && *st->currentFile->s_name) st->switching = 1;
  st->currentFile = file;
  t_atom a;
  atom_setsym(&a, file);
  if (st->player) object_method_typed(st->player, ps_open, 1, &a, nullptr);
  sendInt(st->player, 1);
  st->position = 0;
  computeLength(x, file);
  PlayCircleComponent *old = st->button.getComponent();
  if (old && old != button) old->reset();
  st->button = button;
}

void audiopreview_pause(t_fileowner *x) {
  send(x->st->player, "pause");
}

bool audiopreview_notify(t_fileowner *x, t_symbol *msg, t_object *sender) {
  OwnerState *st = x->st;
  if (!sender) return false;
  if (sender == st->positionBox) {
    if (msg == ps_free) {
      st->positionBox = nullptr;
      return true;
    }
    if (msg != ps_modified) return true;
    long n = 0;
    t_atom *atoms = nullptr;
    if (object_getvalueof(sender, &n, &atoms) == KERR_NONE && n > 0) {
      const double v = atom_getfloat(atoms);
      // May come from the scheduler's thread: store and ask the main thread.
      if (v != st->position) {
        st->position = v;
        if (st->update) qelem_set(st->update);
      }
    }
    if (atoms) sysmem_freeptr(atoms);
    return true;
  }
  if (sender == st->endSignal) {
    if (msg == ps_free) {
      st->endSignal = nullptr;
      return true;
    }
    // The end of the old file while switching leaves the new one current.
    if (!st->switching) st->currentFile = ps_;
    st->switching = 0;
    if (st->update) qelem_set(st->update);
    return true;
  }
  return false;
}

void audiopreview_close(t_fileowner *x) {
  OwnerState *st = x->st;
  send(st->player, "pause");
  sendInt(st->output, 0);
  st->button = nullptr;
  st->position = 0;
  st->currentFile = ps_;
}

// ---- bbbang

namespace {

t_class *s_bbbang = nullptr;

void *bbbangNew(t_symbol *, long, t_atom *) { return object_alloc(s_bbbang); }
void bbbangBang(t_object *x) { object_notify(x, ps_bbbang, nullptr); }

}  // namespace

void bbbang_initclass() {
  if (s_bbbang) return;
  t_class *c = class_new("bbbang", asMethod(bbbangNew), nullptr, sizeof(t_object), nullptr, atomtype_gimme, 0);
  class_addmethod(c, asMethod(bbbangBang), "bang", 0);
  class_register(ps_box, c);
  s_bbbang = c;
}

}  // namespace zel::categories
