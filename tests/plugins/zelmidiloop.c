/* A MIDI driver plug-in for the MIDI layer's tests, named "loopback": its
   "setup" makes two input and two output ports, and bytes sent through
   output port N come back on input port N. "burst" sends packets into the
   first input port from a thread of its own, as a hardware driver does;
   "join" waits for that thread. The rest records what the layer asked. */
#include <pthread.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "zel/zel.h"

enum { kPairs = 2 };

typedef struct {
  /* Has to stay first: loop_send gets a pointer to this member and casts it back to t_loop. */
  t_sysmididriver d;
  /* in[i] and out[i] form a pair under one name. A slot becomes null when loop_deleteport sees its
     port go, and that ends the echo for the pair. */
  t_midiportinfo *in[kPairs];
  t_midiportinfo *out[kPairs];
  pthread_t thread;
  /* Nonzero while thread still has to be joined. A thread may be joined just once, so loop_join
     clears it. */
  int running;
  /* Both are written before the thread starts and stay unchanged until it is joined, so the thread
     reads them without a lock. */
  t_atom_long burstCount;
  t_atom_long burstLength;
  t_atom_long opens, enables, stops, dialogs, gain, deletes;
} t_loop;

static t_class *s_class;

/* The three bytes are filled whatever count says, and count decides how many are queued, so it
   must not exceed 3. A port outside the pairs, such as one from loop_createport, echoes nothing. */
static void loop_send(t_sysmididriver *driver, t_midiportinfo *port, long count, long b1, long b2, long b3) {
  t_loop *x = (t_loop *)driver;
  unsigned char bytes[3] = {(unsigned char)b1, (unsigned char)b2, (unsigned char)b3};
  for (int i = 0; i < kPairs; ++i)
    if (x->out[i] == port && x->in[i]) sysmidi_enqbigpacket(x->in[i], bytes, count, 1, 0.0);
}

static void *loop_new(t_symbol *s, long argc, t_atom *argv) {
  (void)s, (void)argc, (void)argv;
  t_loop *x = (t_loop *)object_alloc(s_class);
  if (!x) return NULL;
  x->d.d_name = gensym("loopback");
  x->d.d_sendfn = loop_send;
  return x;
}

/* Harmless to call again or before a burst. The host calls it, and so do loop_burst and loop_free. */
static void loop_join(t_loop *x) {
  if (!x->running) return;
  pthread_join(x->thread, NULL);
  x->running = 0;
}

/* The thread reads x until it ends, so it has to be joined before the object's memory goes. */
static void loop_free(t_loop *x) { loop_join(x); }

static void loop_info(t_loop *x) { x->d.d_usable = 1; }

static void loop_setup(t_loop *x, t_object *sysmidi) {
  (void)sysmidi;
  char name[32];
  for (int i = 0; i < kPairs; ++i) {
    snprintf(name, sizeof name, "Loop %d", i + 1);
    x->in[i] = sysmidi_createport(sysmidi_uniqueid(), x, gensym(name), &x->d, 1,
                                  sysmidi_port_enabled | sysmidi_port_persistent);
    x->out[i] = sysmidi_createport(sysmidi_uniqueid(), x, gensym(name), &x->d, 0,
                                   sysmidi_port_enabled | sysmidi_port_persistent);
  }
}

/* Packet i: a note (length 3) or a system-exclusive message of the length,
   its bytes after the status numbering the packet. */
static void *loop_burst_thread(void *arg) {
  t_loop *x = (t_loop *)arg;
  long length = (long)x->burstLength;
  unsigned char *bytes = (unsigned char *)malloc((size_t)length);
  if (!bytes) return NULL;
  for (t_atom_long i = 0; i < x->burstCount; ++i) {
    memset(bytes, 0, (size_t)length);
    bytes[0] = length == 3 ? 0x90 : 0xF0;
    /* The packet number is split into two 7-bit halves, since MIDI data bytes stay below 128.
       Packet 300 carries 300 % 128 = 44 and 300 / 128 = 2; the numbering repeats after 16384
       packets. */
    if (length > 1) bytes[1] = (unsigned char)(i % 128);
    if (length > 2) bytes[2] = (unsigned char)((i / 128) % 128);
    if (length > 3) bytes[length - 1] = 0xF7;
    sysmidi_enqbigpacket(x->in[0], bytes, length, 1, 0.0);
  }
  free(bytes);
  return NULL;
}

/* An earlier burst is joined first because its thread handle and both settings are reused. A
   length below 1 becomes 3, which sends notes, and a count of 0 or less sends nothing. */
static void loop_burst(t_loop *x, t_atom_long count, t_atom_long length) {
  loop_join(x);
  x->burstCount = count;
  x->burstLength = length < 1 ? 3 : length;
  /* Stays 0 when the thread couldn't be created, so there is nothing to join. */
  x->running = pthread_create(&x->thread, NULL, loop_burst_thread, x) == 0;
}

static void loop_openports(t_loop *x) { ++x->opens; }
static void loop_portenable(t_loop *x, t_midiportinfo *port, long previous) {
  (void)port, (void)previous;
  ++x->enables;
}
static void loop_stop(t_loop *x) { ++x->stops; }
static void loop_setupdialog(t_loop *x) { ++x->dialogs; }
static void loop_gain(t_loop *x, t_atom_long gain) { x->gain = gain; }

static void loop_saveprefs(t_loop *x, t_symbol *receiver, void *writer) {
  /* The selector matches the "loopgain" method, so the saved line, sent to the receiver, can set
     the gain again. */
  binbuf_vinsert((t_binbuf *)writer, "ssl", receiver, gensym("loopgain"), x->gain);
}

static void loop_createport(t_loop *x, t_symbol *s, long argc, t_atom *argv) {
  if (argc < 1) return;
  /* One function serves both selectors: 1 for "createinport", 0 for "createoutport". The new port
     isn't stored in a pair. */
  long direction = s == gensym("createinport");
  sysmidi_createport(sysmidi_uniqueid(), NULL, atom_getsym(argv), &x->d, direction,
                     sysmidi_port_enabled | sysmidi_port_dynamic | sysmidi_port_persistent);
}

static void loop_deleteport(t_loop *x, t_midiportinfo *port, long direction, short *ok) {
  (void)direction;
  for (int i = 0; i < kPairs; ++i) {
    if (x->in[i] == port) x->in[i] = NULL;
    if (x->out[i] == port) x->out[i] = NULL;
  }
  /* Counts ports outside the pairs too. */
  ++x->deletes;
  *ok = 1;
}

static t_atom_long loop_count(t_loop *x, t_symbol *which) {
  if (which == gensym("opens")) return x->opens;
  if (which == gensym("enables")) return x->enables;
  if (which == gensym("stops")) return x->stops;
  if (which == gensym("dialogs")) return x->dialogs;
  if (which == gensym("gain")) return x->gain;
  if (which == gensym("deletes")) return x->deletes;
  /* Tells an unknown name from a counter still at 0. */
  return -1;
}

#define M(f) ((method)(void (*)(void))(f))

ZEL_API void ext_main(void *bundle) {
  (void)bundle;
  t_class *c = class_new("zelmidiloop", M(loop_new), M(loop_free), sizeof(t_loop), NULL, atomtype_gimme, 0);
  class_addmethod(c, M(loop_info), "mididriverinfo", atomtype_cant, 0);
  class_addmethod(c, M(loop_setup), "setup", atomtype_cant, 0);
  class_addmethod(c, M(loop_openports), "openports", 0);
  class_addmethod(c, M(loop_portenable), "portenable", atomtype_cant, 0);
  class_addmethod(c, M(loop_stop), "stop", 0);
  class_addmethod(c, M(loop_setupdialog), "setupdialog", 0);
  class_addmethod(c, M(loop_saveprefs), "saveprefs", atomtype_cant, 0);
  class_addmethod(c, M(loop_gain), "loopgain", atomtype_long, 0);
  class_addmethod(c, M(loop_createport), "createinport", atomtype_gimme, 0);
  class_addmethod(c, M(loop_createport), "createoutport", atomtype_gimme, 0);
  class_addmethod(c, M(loop_deleteport), "deleteinport", atomtype_cant, 0);
  class_addmethod(c, M(loop_deleteport), "deleteoutport", atomtype_cant, 0);
  class_addmethod(c, M(loop_burst), "burst", atomtype_cant, 0);
  class_addmethod(c, M(loop_join), "join", atomtype_cant, 0);
  class_addmethod(c, M(loop_count), "count", atomtype_cant, 0);
  class_register(gensym("box"), c);
  /* loop_new allocates from this, so it must be set before the first instance is made. */
  s_class = c;
}
