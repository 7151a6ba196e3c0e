// The record every file category owner shares: the protocol's attributes,
// then the state its kind of owner keeps. Owners live for the program.
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <atomic>
#include <string>
#include <vector>

#include "browser/categories/categoryowner.h"
#include "zel/jcolor.h"
#include "zel/jpatcher_script.h"
#include "zel/snippet.h"

class PlayCircleComponent;
struct _jsurface;

namespace zel::categories {

// The names of the collections of the sources in flags, in text order.
std::vector<t_symbol *> sortedCollectionNames(long flags);

enum class OwnerKind {
  Image, Video, Snippet, Audio, Plugin, KelDsp, KelRvx, Collections,
  Objects, OperatorDsp, OperatorRvx, Quox, Modra, Glimmo, Zelfortrelo
};

// What the owners of classes and of package contents keep (class_owners.h).
struct ClassOwnerState;

struct OwnerState {
  OwnerKind kind;
  char built = 0, closed = 0, stale = 0, builtin = 1;
  char *builtinFlag = nullptr;  // the process-wide choice of built-in content
  const char *prefName = nullptr;
  // Image and video: user and all collections; snippets: userColls only.
  t_linklist *userColls = nullptr, *allColls = nullptr;
  t_object *panel = nullptr, *patcher = nullptr;
  t_object *checkbox = nullptr, *checklabel = nullptr;  // boxes
  // Audio.
  t_hashtab *meta = nullptr;
  long lo = 25, hi = 75;
  t_object *slider = nullptr;
  t_object *sliderLabels[5] = {};
  // Audio preview: the hidden patcher and its parts, the file playing and
  // the button that started it. Position comes from the scheduler's thread.
  t_object *previewPatcher = nullptr, *player = nullptr, *output = nullptr;
  t_object *positionBox = nullptr, *endSignal = nullptr;  // the objects
  t_symbol *currentFile = nullptr;
  std::atomic<double> position{0};
  double length = 0;
  juce::Component::SafePointer<PlayCircleComponent> button;
  std::atomic<char> switching{0};
  t_qelem *update = nullptr;
  // Movie preview: the clip view, the cache folder and the cell playing.
  struct ClipView *clip = nullptr;
  short cacheFolder = 0;
  long playingRow = -1;
  std::atomic<char> moviePlaying{0};
  char waiting = 0, firstFrame = 0;
  t_symbol *loadedFile = nullptr;
  t_object *grid = nullptr;
  t_clock *tick = nullptr;
  t_qelem *refresh = nullptr;
  // Plug-ins.
  t_hashtab *types = nullptr;
  std::vector<t_symbol *> typeTabs;
  // Collections.
  std::vector<t_object *> collections;
  std::vector<std::string> rowFiles, rowPaths;
  std::vector<t_symbol *> rowKinds;
  // Snippets: the sub-key's condition on _meta; empty text: "_meta IS NULL".
  std::string metaPattern;
  // Buffers handed out until the next call.
  std::string details, display, field0;
  // Objects, operators, code export and package contents.
  ClassOwnerState *classes = nullptr;
};

struct t_fileowner {
  t_object ob;
  t_atom_long rowheight;
  t_atom_long detailsheight;
  t_symbol *label;
  t_symbol *description;
  t_symbol *omnistring;
  t_symbol *prefix;
  t_symbol *kind;
  char multiselect;
  t_symbol *results_classname;
  t_symbol *category;
  t_symbol *subkey;
  OwnerState *st;
  // The objects owner's own attributes.
  t_symbol *rolename;
  char operators;
};

// Process-wide flags of the three built-in-content preferences and the
// audio slider's last positions.
extern char s_audiobrowser_factorycontent;
extern char s_imagesbrowser_factorycontent;
extern char s_videobrowser_factorycontent;
extern long s_audio_categoryowner_lorange;
extern long s_audio_categoryowner_hirange;
// 128 durations in ms, indexed by 127 minus a slider position.
const double *audioDurationMap();
// The slider labels: texts and positions (0 to 127 from the top).
extern const int kAudioLabelPositions[5];
std::string audioLabelText(int i);

// Duration at 127 minus a position, the index held within 0 to 127.
double audioDurationAt(long position);

// The audio owner's previews (play buttons through a hidden patcher).
void audiopreview_component(t_fileowner *x, t_object *panel, void **out);
void audiopreview_resume(t_fileowner *x, t_symbol *file, PlayCircleComponent *button);
void audiopreview_pause(t_fileowner *x);
// True when the notification was the preview's.
bool audiopreview_notify(t_fileowner *x, t_symbol *msg, t_object *sender);
void audiopreview_close(t_fileowner *x);
// The movie owner's clip view: a hidden movie player box, its matrix object
// (null without the matrix framework) and the output matrix.
struct ClipView {
  t_symbol *outputname;
  t_object *movie;
  t_object *matrix;
  long thumbsize;
  t_object *output;
  char paused;
};
ClipView *clipview_new();
// 0 and the frame, or -1 and null.
long clipview_readframe(ClipView *c, const char *filename, struct _jsurface **out);
// 0, or -1 when a synchronous read finds a movie without duration.
long clipview_readfile(ClipView *c, const char *filename, bool async);
// The thumbnail's file name in the cache folder for a movie.
std::string movie_cachename(short path, const char *filename);
void videopreview_customize(t_fileowner *x, t_object *grid);
void videopreview_supplyimage(t_fileowner *x, long row, const char *filename, long path, struct _jsurface **out);
void videopreview_play(t_fileowner *x, t_object *grid, long row, const char *filename, long path, long flag);
void videopreview_imagedimensions(t_fileowner *x, long w, long h);
bool videopreview_notify(t_fileowner *x, t_symbol *msg, t_object *sender, void *data);
void videopreview_close(t_fileowner *x);

// The box class "bbbang".
void bbbang_initclass();

void image_categoryowner_initclass();
void video_categoryowner_initclass();
void snippet_categoryowner_initclass();
void audio_categoryowner_initclass();
void plugin_categoryowner_initclass();
void keldsp_categoryowner_initclass();
void kelrvx_categoryowner_initclass();
void collections_categoryowner_initclass();
void objects_categoryowner_initclass();
void kelop_categoryowner_initclass();
void quox_categoryowner_initclass();
void package_categoryowner_initclass();

// The shared class set-up: attributes as the owner declares them.
t_class *fileowner_class(const char *name, bool detailsheight, bool resultsclass, bool prefix = true);
t_fileowner *fileowner_alloc(t_class *c, OwnerKind kind, t_symbol *category, t_symbol *subkey);
// The owner protocol's methods; no owner of these kinds makes a preview.
void fileowner_addprotocol(t_class *c, method finalize, method basequery, method baseresult, method query,
                           method filter, method makedetails, method filtertab, method ouc);
void fileowner_nobaseresult(t_fileowner *, long, long, long, char **);
// Each row field as text (null stays null).
inline char *field(char **row, long count, long i) { return i < count && row ? row[i] : nullptr; }
// The selection's "_status is empty" opening.
Selection *newSelection(const char *columns);

}  // namespace zel::categories
