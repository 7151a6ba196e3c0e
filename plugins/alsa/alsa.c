/* The MIDI driver "alsa": the ALSA sequencer's ports as MIDI layer ports.
   Every readable sequencer port becomes an input, every writable one an
   output (data1 holds client << 8 | port). Our own sequencer client "Zel"
   has one port each way; opening connects it to the enabled ports, and a
   thread of its own decodes incoming events into packets. Without a
   sequencer (no /dev/snd) the driver is usable and has no ports. */
#include <alsa/asoundlib.h>
#include <poll.h>
#include <pthread.h>
#include <string.h>
#include <unistd.h>

#include "zel/zel.h"

/* Bridges the MIDI layer and the ALSA sequencer. Setup opens the client and lists the other
   clients' ports, openports subscribes to the enabled ones and starts the input thread, and stop
   undoes both. Output is encoded byte by byte on the caller's thread under a lock, while input is
   decoded on the driver's own thread. A null seq means there is no sequencer, and the port and
   send paths test for it. */
enum { kEncoderBytes = 4096, kDecodeBytes = 256, kPollMs = 200 };

typedef struct {
  /* Must stay first: alsa_send casts the driver pointer back to t_alsa. */
  t_sysmididriver d;
  snd_seq_t *seq;
  int inport;  /* our port that devices write to */
  int outport; /* our port that we send from */
  snd_midi_event_t *encoder;
  /* Guards encoder, which holds a partly built message between bytes. */
  pthread_mutex_t sendlock;
  pthread_t thread;
  /* Nonzero only while there is a thread to join. */
  int running;
  volatile int quit;
  /* Set by openports; connect_port does nothing before that. */
  int opened;
} t_alsa;

static t_class *s_class;

/* A function as the kernel's method type. */
#define M(f) ((method)(void (*)(void))(f))

static void quiet(const char *file, int line, const char *function, int err, const char *fmt, ...) {
  (void)file, (void)line, (void)function, (void)err, (void)fmt;
}

/* Undoes the packing in data1: 0x8001 is client 128, port 1. */
static int client_of(t_midiportinfo *p) { return (int)((p->data1 >> 8) & 0xff); }
static int port_of(t_midiportinfo *p) { return (int)(p->data1 & 0xff); }

/* A nonzero direction means the device sends to us, so its port is linked to inport; zero links
   outport to the device. */
static void connect_port(t_alsa *x, t_midiportinfo *p, int direction, int on) {
  if (!x->seq || !x->opened) return;
  if (direction) {
    if (on)
      snd_seq_connect_from(x->seq, x->inport, client_of(p), port_of(p));
    else
      snd_seq_disconnect_from(x->seq, x->inport, client_of(p), port_of(p));
  } else {
    if (on)
      snd_seq_connect_to(x->seq, x->outport, client_of(p), port_of(p));
    else
      snd_seq_disconnect_to(x->seq, x->outport, client_of(p), port_of(p));
  }
}

static void alsa_send(t_sysmididriver *driver, t_midiportinfo *port, long count, long b1, long b2, long b3) {
  t_alsa *x = (t_alsa *)driver;
  if (!x->seq || !x->encoder || count < 1 || count > 3) return;
  long bytes[3] = {b1, b2, b3};
  pthread_mutex_lock(&x->sendlock);
  for (long i = 0; i < count; ++i) {
    snd_seq_event_t ev;
    snd_seq_ev_clear(&ev);
    /* The encoder answers 1 once a message is complete. For 0x90, 60, 100 the first two bytes
       yield nothing and the third sends the note. */
    if (snd_midi_event_encode_byte(x->encoder, (int)(bytes[i] & 0xff), &ev) != 1) continue;
    snd_seq_ev_set_source(&ev, x->outport);
    snd_seq_ev_set_dest(&ev, client_of(port), port_of(port));
    /* Direct events skip the sequencer's queues, and output_direct skips the output buffer, so no
       drain call is needed. */
    snd_seq_ev_set_direct(&ev);
    snd_seq_event_output_direct(x->seq, &ev);
  }
  pthread_mutex_unlock(&x->sendlock);
}

static void deliver(snd_midi_event_t *decoder, snd_seq_event_t *ev) {
  /* Rebuilds the address exactly as add_ports packed it; the two must stay in step or no input
     finds its port. */
  t_ptr_int addr = ((t_ptr_int)ev->source.client << 8) | ev->source.port;
  t_midiportinfo *p = sysmidi_data1toport(addr, 1);
  if (!p) return;
  /* System exclusive data is passed on from the event itself, since it can be longer than the
     256-byte decode buffer. */
  if (ev->type == SND_SEQ_EVENT_SYSEX) {
    sysmidi_enqbigpacket(p, (unsigned char *)ev->data.ext.ptr, (t_atom_long)ev->data.ext.len, 1, 0.0);
    return;
  }
  unsigned char bytes[kDecodeBytes];
  long n = snd_midi_event_decode(decoder, bytes, sizeof bytes, ev);
  /* Events with no MIDI byte form decode to an error and are dropped. */
  if (n > 0) sysmidi_enqbigpacket(p, bytes, n, 1, 0.0);
}

static void *input_thread(void *arg) {
  t_alsa *x = (t_alsa *)arg;
  snd_midi_event_t *decoder = NULL;
  if (snd_midi_event_new(kDecodeBytes, &decoder) < 0) return NULL;
  /* Turns running status off, so every packet starts with its own status byte. */
  snd_midi_event_no_status(decoder, 1);
  int count = snd_seq_poll_descriptors_count(x->seq, POLLIN);
  struct pollfd fds[8];
  if (count > 8) count = 8;
  snd_seq_poll_descriptors(x->seq, fds, (unsigned)count, POLLIN);
  while (!x->quit) {
    /* The timeout lets the thread notice quit within about 200 ms even when no events arrive. */
    if (poll(fds, (nfds_t)count, kPollMs) <= 0) continue;
    snd_seq_event_t *ev = NULL;
    /* The sequencer was opened non-blocking, so a negative answer ends this loop when the input is
       empty and control returns to poll. */
    while (snd_seq_event_input(x->seq, &ev) >= 0 && ev) {
      deliver(decoder, ev);
      snd_midi_event_reset_decode(decoder);
      ev = NULL;
    }
  }
  snd_midi_event_free(decoder);
  return NULL;
}

static void *alsa_new(t_symbol *s, long argc, t_atom *argv) {
  (void)s, (void)argc, (void)argv;
  t_alsa *x = (t_alsa *)object_alloc(s_class);
  if (!x) return NULL;
  x->d.d_name = gensym("alsa");
  x->d.d_sendfn = alsa_send;
  /* 0 is a valid port number, so -1 marks a port not yet made. */
  x->inport = x->outport = -1;
  pthread_mutex_init(&x->sendlock, NULL);
  return x;
}

static void alsa_info(t_alsa *x) { x->d.d_usable = 1; }

static void add_ports(t_alsa *x) {
  snd_seq_client_info_t *cinfo;
  snd_seq_port_info_t *pinfo;
  snd_seq_client_info_alloca(&cinfo);
  snd_seq_port_info_alloca(&pinfo);
  /* The query looks for the next higher number, so starting at -1 includes client 0; the ports
     below start the same way. */
  snd_seq_client_info_set_client(cinfo, -1);
  int self = snd_seq_client_id(x->seq);
  const unsigned readable = SND_SEQ_PORT_CAP_READ | SND_SEQ_PORT_CAP_SUBS_READ;
  const unsigned writable = SND_SEQ_PORT_CAP_WRITE | SND_SEQ_PORT_CAP_SUBS_WRITE;
  while (snd_seq_query_next_client(x->seq, cinfo) >= 0) {
    int client = snd_seq_client_info_get_client(cinfo);
    if (client == SND_SEQ_CLIENT_SYSTEM || client == self) continue;
    snd_seq_port_info_set_client(pinfo, client);
    snd_seq_port_info_set_port(pinfo, -1);
    while (snd_seq_query_next_port(x->seq, pinfo) >= 0) {
      unsigned caps = snd_seq_port_info_get_capability(pinfo);
      if (caps & SND_SEQ_PORT_CAP_NO_EXPORT) continue;
      t_ptr_int addr = ((t_ptr_int)client << 8) | snd_seq_port_info_get_port(pinfo);
      t_symbol *name = gensym(snd_seq_port_info_get_name(pinfo));
      long flags = sysmidi_port_enabled | sysmidi_port_persistent;
      /* A port that both reads and writes is added twice, as an input and as an output with the
         same address. */
      for (int direction = 1; direction >= 0; --direction) {
        unsigned need = direction ? readable : writable;
        /* Both bits are required: a port that cannot be subscribed to is left out. */
        if ((caps & need) != need) continue;
        t_midiportinfo *p = sysmidi_createport(sysmidi_uniqueid(), (void *)addr, name, &x->d, direction, flags);
        if (p) p->data1 = addr;
      }
    }
  }
}

static void alsa_setup(t_alsa *x, t_object *sysmidi) {
  (void)sysmidi;
  /* Silenced just for the open, so that a machine without a sequencer prints no error; NULL then
     restores the default handler. */
  snd_lib_error_set_handler(quiet);
  int err = snd_seq_open(&x->seq, "default", SND_SEQ_OPEN_DUPLEX, SND_SEQ_NONBLOCK);
  snd_lib_error_set_handler(NULL);
  if (err < 0) {
    x->seq = NULL;
    return;
  }
  snd_seq_set_client_name(x->seq, "Zel");
  const unsigned type = SND_SEQ_PORT_TYPE_MIDI_GENERIC | SND_SEQ_PORT_TYPE_APPLICATION;
  /* Capabilities are seen from other clients: they write to our input and read from our output. */
  x->inport = snd_seq_create_simple_port(x->seq, "Zel In", SND_SEQ_PORT_CAP_WRITE | SND_SEQ_PORT_CAP_SUBS_WRITE, type);
  x->outport = snd_seq_create_simple_port(x->seq, "Zel Out", SND_SEQ_PORT_CAP_READ | SND_SEQ_PORT_CAP_SUBS_READ, type);
  /* Setup is all or nothing; closing the client also removes its ports. */
  if (x->inport < 0 || x->outport < 0 || snd_midi_event_new(kEncoderBytes, &x->encoder) < 0) {
    snd_seq_close(x->seq);
    x->seq = NULL;
    x->encoder = NULL;
    return;
  }
  add_ports(x);
}

static void connect_input(t_midiportinfo *p, void *arg) {
  t_alsa *x = (t_alsa *)arg;
  /* The iteration can meet other drivers' ports, so ownership is checked first. */
  if (p->driver == &x->d && p->enabled) connect_port(x, p, 1, 1);
}

static void connect_output(t_midiportinfo *p, void *arg) {
  t_alsa *x = (t_alsa *)arg;
  if (p->driver == &x->d && p->enabled) connect_port(x, p, 0, 1);
}

static void alsa_openports(t_alsa *x) {
  if (!x->seq || x->running) return;
  /* Set before the iterations, because connect_port refuses to work without it. */
  x->opened = 1;
  sysmidi_iterate(M(connect_input), x, 1);
  sysmidi_iterate(M(connect_output), x, 0);
  x->quit = 0;
  x->running = pthread_create(&x->thread, NULL, input_thread, x) == 0;
}

static void alsa_portenable(t_alsa *x, t_midiportinfo *port, long previous) {
  /* Compared as on or off, so a change from 1 to 2 does not subscribe again. */
  if (!port || (port->enabled != 0) == (previous != 0)) return;
  /* The port does not say which way it runs, so it counts as an input if its id finds this same
     port among the inputs. */
  int direction = sysmidi_idtoport(port->id, 1) == port;
  connect_port(x, port, direction, port->enabled);
}

static void alsa_stop(t_alsa *x) {
  if (x->running) {
    /* The thread is joined before anything is closed, because it reads from seq. The pointers are
       then cleared, so a second stop, such as the one from alsa_free, does nothing. */
    x->quit = 1;
    pthread_join(x->thread, NULL);
    x->running = 0;
  }
  if (x->encoder) snd_midi_event_free(x->encoder);
  x->encoder = NULL;
  if (x->seq) snd_seq_close(x->seq);
  x->seq = NULL;
  x->opened = 0;
}

static void alsa_free(t_alsa *x) {
  alsa_stop(x);
  pthread_mutex_destroy(&x->sendlock);
}

ZEL_API void ext_main(void *bundle) {
  (void)bundle;
  t_class *c = class_new("alsa", M(alsa_new), M(alsa_free), sizeof(t_alsa), NULL, atomtype_gimme, 0);
  class_addmethod(c, M(alsa_info), "mididriverinfo", atomtype_cant, 0);
  class_addmethod(c, M(alsa_setup), "setup", atomtype_cant, 0);
  class_addmethod(c, M(alsa_openports), "openports", 0);
  class_addmethod(c, M(alsa_portenable), "portenable", atomtype_cant, 0);
  class_addmethod(c, M(alsa_stop), "stop", 0);
  class_register(gensym("box"), c);
  s_class = c;
}
