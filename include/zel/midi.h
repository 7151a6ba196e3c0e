/* The system MIDI layer: one "sysmidi" object (bound to "#SM") that keeps
   the loaded driver plug-ins, the registry of their input and output ports,
   and the packet queue that carries incoming MIDI from driver threads to
   the thread that polls the scheduler. Drivers are plug-in objects whose
   instance begins with t_sysmididriver; they create ports with
   sysmidi_createport and deliver MIDI with sysmidi_enqbigpacket.
   A direction argument is non-zero for inputs and 0 for outputs. Functions
   answer null, 0 or nothing while there is no instance. */
#ifndef ZEL_MIDI_H
#define ZEL_MIDI_H

#include "zel/zel_types.h"

ZEL_BEGIN_DECLS

struct _linklist;

/* The state of the message being received on a port; the scheduler's MIDI
   dispatch keeps it and hands the hooks a pointer to it. */
typedef struct t_midiinputstate {
  t_atom_long kind;    /* bits 4-6 of the last status byte */
  t_atom_long channel; /* low four bits plus the port's channel offset */
  t_atom_long sysex;   /* a system-exclusive message is in progress */
  t_atom_long length;  /* of the current bytes */
  t_atom_long data;    /* the current bytes (a pointer) */
} t_midiinputstate;

/* A port, a kernel block made by sysmidi_createport; drivers read it. */
typedef struct t_midiportinfo {
  t_symbol *name; /* unique within its direction */
  void *driver;   /* the t_sysmididriver that serves it */
  void *data;     /* the driver's own reference */
  t_atom_long id;
  int16_t abbreviation;  /* 0 none, 1 ... 26 the letters a ... z */
  int16_t channeloffset; /* 0, 16, 32, ... */
  char enabled;
  char dynamic;    /* made by "createinport"/"createoutport" */
  char persistent; /* saved in the driver's preference file */
  char deleted;    /* marked for removal */
  t_ptr_int data1;
  char driverflags; /* bit 2: shown in text style 2 */
  t_midiinputstate input;
  char mapping; /* takes part in MIDI mapping */
} t_midiportinfo;

/* A channel message from an input port that takes part in mapping, as the
   MIDI input hands it to the parameter mapping: kind is the status byte's
   top nibble minus 8 (0 note off, 1 note on, 3 control change, 6 pitch
   bend), channel is 0-based with the port's channel offset added, and
   portnumber is the port's abbreviation (1 for a; 0 for none). */
typedef struct _midi_eventnotification {
  unsigned char kind;
  unsigned char data1;
  unsigned char data2;
  t_atom_long channel;
  t_midiportinfo *port;
  int16_t portnumber;
} t_midi_eventnotification;

typedef struct _sysmididriver t_sysmididriver;

/* Sends 1 to 3 bytes through a port of the driver; may run on any thread. */
typedef void (*t_sysmidi_sendfn)(t_sysmididriver *driver, t_midiportinfo *port, long count, long b1, long b2,
                                 long b3);

/* The start of every driver object. */
struct _sysmididriver {
  t_object d_ob;
  t_symbol *d_name;          /* for messages, look-up (case-free) and file names */
  char d_usable;             /* set by the driver's "mididriverinfo" */
  t_sysmidi_sendfn d_sendfn; /* null: the driver sends nothing */
};

/* Flags of sysmidi_createport. */
enum {
  sysmidi_port_enabled = 1,
  sysmidi_port_dynamic = 2,
  sysmidi_port_persistent = 4,
  sysmidi_port_unlisted = 8
};

/* The receiver's records of one packet (sysmidi_rcvpacket). */
typedef struct t_midipacketheader {
  t_midiportinfo *port;
  unsigned char flags; /* bit 7: the time was replaced by the time at reception */
  unsigned char unused[7];
  t_atom_long length;
  double time;
} t_midipacketheader;

typedef struct t_midipacketdata {
  unsigned char bytes[16]; /* the data when 16 bytes or fewer */
  unsigned char *block;    /* longer data: a kernel block the caller releases */
} t_midipacketdata;

/* Exported to drivers. */
ZEL_API t_object *sysmidi_getinstance(void);
ZEL_API t_atom_long sysmidi_uniqueid(void);
/* A new port record; listed in its direction unless flags has
   sysmidi_port_unlisted. A taken name gets " #2", " #3", ... Null when
   memory runs out or there is no instance. */
ZEL_API t_midiportinfo *sysmidi_createport(t_atom_long id, void *data, t_symbol *name, t_sysmididriver *driver,
                                           long direction, long flags);
ZEL_API void sysmidi_deletemarked(long direction);
ZEL_API t_midiportinfo *sysmidi_nametoport(t_symbol *name, long direction);
ZEL_API t_midiportinfo *sysmidi_idtoport(t_atom_long id, long direction);
ZEL_API t_midiportinfo *sysmidi_data1toport(t_ptr_int value, long direction);
ZEL_API t_symbol *sysmidi_indextoname(long index, long direction);
ZEL_API void sysmidi_iterate(method fn, void *arg, long direction);
/* 1 when the list is empty. */
ZEL_API long sysmidi_numinports(void);
ZEL_API long sysmidi_numoutports(void);
/* Queues incoming MIDI of an enabled port; any thread. A length below 0,
   null data or a packet the bounded queue can't hold is dropped and
   counted (sysmidi_droppedpackets). */
ZEL_API void sysmidi_enqbigpacket(t_midiportinfo *port, unsigned char *data, t_atom_long length, long stamp,
                                  double time);

/* Kernel side. */
ZEL_API t_midiportinfo *sysmidi_nametoport_flags(t_symbol *name, long direction, long partial);
ZEL_API t_midiportinfo *sysmidi_abbrevtoport(long abbreviation, long direction);
ZEL_API t_midiportinfo *sysmidi_offsettoport(long offset, long direction);
ZEL_API long sysmidi_idtooffset(t_atom_long id, long direction);
ZEL_API t_midiportinfo *sysmidi_indextoport(long index, long direction);
ZEL_API long sysmidi_porttoindex(t_midiportinfo *port, long direction);
/* A kernel block of count + 1 visible ports ending in null, in *ports; the
   caller releases it. */
ZEL_API long sysmidi_getindexedports(long direction, t_midiportinfo ***ports);
ZEL_API struct _linklist *sysmidi_getinports(t_object *x);
ZEL_API struct _linklist *sysmidi_getoutports(t_object *x);
ZEL_API long sysmidi_inchans(void);
ZEL_API long sysmidi_outchans(void);
ZEL_API long sysmidi_hasdriver(void);
ZEL_API long sysmidi_usingdriver(void);
ZEL_API long sysmidi_has_outgoing_mapping(void);
/* Count 1 ... 3; other counts send nothing. */
ZEL_API void sysmidi_sendbytes(t_midiportinfo *port, long count, long b1, long b2, long b3);
ZEL_API void sysmidi_doportenable(t_midiportinfo *port, long flag);
ZEL_API void sysmidi_domappingenable(t_midiportinfo *port, long flag, long direction);
ZEL_API void sysmidi_updateobjects(t_midiportinfo *port, long direction);
ZEL_API void sysmidi_listinfo(void);
ZEL_API long sysmidi_purge_missing(void);

/* Packet queue, reading side. */
ZEL_API long sysmidi_haspacket(void);
/* 0 when a packet was taken and filled in, -1 otherwise. */
ZEL_API long sysmidi_rcvpacket(t_midipacketheader *header, t_midipacketdata *data);
/* Packets dropped since the instance was made (queue full, bad sizes). */
ZEL_API t_atom_long sysmidi_droppedpackets(void);

/* Start-up and shut-down. */
ZEL_API void sysmidi_initclass(void);
ZEL_API void sysmidi_createinstance(void);
ZEL_API void sysmidi_initdrivers(void);
ZEL_API void sysmidi_stop(void);
ZEL_API long sysmidi_tryfolder(short path);
ZEL_API long sysmidi_trydriver(t_fourcc type, short path, const char *name);
ZEL_API void sysmidi_adddriver(t_object *x, t_sysmididriver *driver);

/* Preference files ("midi@<driver>.txt" in the settings folder). */
ZEL_API void sysmidi_savedriverprefs(t_sysmididriver *driver, t_object *x);
ZEL_API void sysmidi_savedriver_prefs_portlists(t_sysmididriver *driver, struct _linklist *inputs,
                                                struct _linklist *outputs, void *writer);

/* Port arguments of MIDI objects. */
typedef void *(*t_getmidiargs_creator)(t_atom_long portid, t_atom_long first, t_atom_long second, short count,
                                       short abbreviation, short found);
ZEL_API void *getmidiargs(t_getmidiargs_creator creator, long direction, const char *classname, long count,
                          t_atom *atoms);
ZEL_API t_atom_long sysmidi_parseport(t_symbol *name, long direction, short *abbreviation, short *found);
ZEL_API void sysmidi_openports(t_object *plug);

/* Port menus. */
/* The context-menu items of a MIDI object (a kernel block of count symbols
   the caller releases; "!" marks the checked item); nothing without ports.
   Flags: 1 no listen-to-all mode, 2 offer "None", 4 set to none. */
ZEL_API void sysmidi_listportitems(long flags, t_midiportinfo *current, long direction, long *count,
                                   t_symbol ***items);
/* The port chooser of a MIDI object (the flags as above): 1 with *port set
   to the chosen port (null for all devices), -1 with *port null for
   "None", 0 when nothing was chosen. */
ZEL_API long sysmidi_ui_portdialog(t_symbol *classname, long flags, t_midiportinfo **port, long direction);
ZEL_API long sysmidi_inputdialog(t_symbol *classname, long flags, t_midiportinfo **port);
ZEL_API long sysmidi_outputdialog(t_symbol *classname, long flags, t_midiportinfo **port);

/* The setup window's methods of sysmidi (application start-up), and showing
   the window (the application object's "midisetup"). */
ZEL_API void sysmidi_ui_initclass(void);
ZEL_API void sysmidi_setup(void);

ZEL_END_DECLS

#endif /* ZEL_MIDI_H */
