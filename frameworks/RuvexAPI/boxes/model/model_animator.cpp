// The animator "rvx_gl_model_animator": plays the imported animations on
// the loader's node records by key interpolation (linear positions and
// scales, spherical rotations). Each animation has its own enable, weight,
// rate, time, loop and loop points; "animblendmode" 0 averages the enabled
// animations by weight, 1 adds them.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "model_bundle_internal.h"

namespace rvxmodel {

namespace {

// Advances the imported animations by scheduler time and writes the blended pose of the nodes they
// move into the node records' local matrices. animatorBuild fills the animation list from a scene
// record and leaves the animator in that record's reserved word, where the loader picks it up and
// calls animatorUpdate. animatorUpdate moves the times on, and apply samples the keys, blends them
// by node and has the world matrices computed again. animatorMessage changes one animation's
// settings and calls apply at once, so a change shows without waiting for the clock. The class has
// to be registered before animatorNew can allocate.
template <typename F>
method asMethod(F f) {
  return reinterpret_cast<method>(reinterpret_cast<void (*)()>(f));
}

t_symbol *sym(const char *s) { return gensym(s); }

// Play state of one animation. Times are in seconds here while the keys are in ticks, so apply
// multiplies by tps before it looks up keys. ai points into the importer's scene and is valid just
// as long as that import is kept.
struct Anim {
  const aiAnimation *ai;
  t_symbol *name;
  double duration;  // seconds
  double tps;       // ticks a second
  double time = 0, rate = 1, weight = 1;
  double loopstart = 0, loopend = 0;  // seconds; end 0: the duration
  bool enable = true, loop = true;
};

// The memory comes from rvx_object_alloc, which runs no C++ constructors, so the vector is held by
// pointer and made in animatorNew. record and model are borrowed.
struct Animator {
  t_object ob;
  t_atom_long animblendmode;
  t_rvx_gl_model_scene *record;
  t_object *model;
  std::vector<Anim> *anims;
  double last;  // scheduler time of the last advance, ms; < 0 before the first
  t_dictionary *dict;
  t_symbol *dictname;
};

void *g_class = nullptr;

void *animatorNew() {
  auto *x = static_cast<Animator *>(rvx_object_alloc(g_class));
  if (!x) return nullptr;
  x->animblendmode = 0;
  x->record = nullptr;
  x->model = nullptr;
  x->last = -1;
  x->dict = nullptr;
  x->dictname = nullptr;
  try {
    x->anims = new std::vector<Anim>();
  } catch (...) {
    x->anims = nullptr;
  }
  if (!x->anims) {
    // object_free runs animatorFree, which therefore has to cope with a null list and a null
    // record.
    object_free(x);
    return nullptr;
  }
  return x;
}

void animatorFree(Animator *x) {
  // Another animator may have been built on the same record since, so the word is cleared just
  // when it still names this one.
  if (x->record && x->record->reserved == (t_atom_long)(t_ptr_int)x) x->record->reserved = 0;
  delete x->anims;
  x->anims = nullptr;
  if (x->dict) dictobj_release(reinterpret_cast<t_object *>(x->dict));
  x->dict = nullptr;
}

// Starts over for a scene: old animations go and the clock is unset, so the first update after a
// build moves nothing. Without a scene the list stays empty. The null result says nothing about
// success.
void *animatorBuild(Animator *x, t_rvx_gl_model_scene *r, t_object *model, long blendmode) {
  x->record = r;
  x->model = model;
  x->animblendmode = blendmode;
  x->anims->clear();
  x->last = -1;
  if (!r || !r->scene) return nullptr;
  r->reserved = (t_atom_long)(t_ptr_int)x;
  const aiScene *s = r->scene;
  for (unsigned i = 0; s->mAnimations && i < s->mNumAnimations; ++i) {
    const aiAnimation *a = s->mAnimations[i];
    if (!a) continue;
    Anim anim;
    anim.ai = a;
    anim.name = gensym(a->mName.C_Str());
    // A rate of 0 means the file gave none, and 25 ticks a second is taken. A duration of 50 ticks
    // then gives 50 / 25 = 2 seconds.
    anim.tps = a->mTicksPerSecond > 0 ? a->mTicksPerSecond : 25.0;
    anim.duration = std::isfinite(a->mDuration) && a->mDuration > 0 ? a->mDuration / anim.tps : 0;
    x->anims->push_back(anim);
  }
  return nullptr;
}

// Brings a time into the play range. With loop points 1 and 3, a looping 3.5 gives 1 + fmod(2.5,
// 2) = 1.5, and 3 itself gives 1. Without looping, 3.5 stops at 3. A loop end at or before the
// start means the whole duration is used.
double clampTime(const Anim &a, double t) {
  const double start = std::max(0.0, a.loopstart);
  const double end = a.loopend > start ? std::min(a.loopend, a.duration) : a.duration;
  if (end <= start) return start;
  if (!a.loop) return std::min(std::max(t, start), end);
  const double span = end - start;
  double u = std::fmod(t - start, span);
  // fmod keeps the sign of its first operand, so backward play needs the span added: 0.5 in the
  // range 1 to 3 gives -0.5 + 2, hence 2.5.
  if (u < 0) u += span;
  return start + u;
}

template <typename Key>
long keyBefore(const Key *keys, unsigned n, double tick) {
  // The last key at or before the tick (keys are in time order).
  long lo = 0, hi = (long)n - 1;
  if (n == 0) return -1;
  // A tick before the first key also answers 0, so callers compare the tick with that key's time
  // before they interpolate.
  if (tick <= keys[0].mTime) return 0;
  while (lo < hi) {
    // Rounding up is what ends the search: with lo 0 and hi 1, rounding down would give mid 0
    // again and lo = mid would make no progress. For keys at 0, 10, 20 and tick 12, mid is 1, then
    // 2, and the answer is 1.
    const long mid = (lo + hi + 1) / 2;
    if (keys[mid].mTime <= tick)
      lo = mid;
    else
      hi = mid - 1;
  }
  return lo;
}

// Holds the first value before the first key and the last value after the last key. In between it
// is linear: keys at 10 and 20 with tick 12 give f = 0.2. A track without keys gives the fallback,
// the node's imported value.
aiVector3D lerpKeys(const aiVectorKey *keys, unsigned n, double tick, aiVector3D fallback) {
  const long i = keyBefore(keys, n, tick);
  if (i < 0) return fallback;
  if (i + 1 >= (long)n || tick <= keys[i].mTime) return keys[i].mValue;
  const double span = keys[i + 1].mTime - keys[i].mTime;
  // Two keys at the same time would divide by zero, so the earlier one is used.
  const float f = span > 0 ? (float)((tick - keys[i].mTime) / span) : 0.f;
  return keys[i].mValue + (keys[i + 1].mValue - keys[i].mValue) * f;
}

// Same key choice as lerpKeys, but along the arc between the rotations. The result is normalized
// because rounding would otherwise let scale creep into the matrix.
aiQuaternion slerpKeys(const aiQuatKey *keys, unsigned n, double tick, aiQuaternion fallback) {
  const long i = keyBefore(keys, n, tick);
  if (i < 0) return fallback;
  if (i + 1 >= (long)n || tick <= keys[i].mTime) return keys[i].mValue;
  const double span = keys[i + 1].mTime - keys[i].mTime;
  const float f = span > 0 ? (float)((tick - keys[i].mTime) / span) : 0.f;
  aiQuaternion out;
  aiQuaternion::Interpolate(out, keys[i].mValue, keys[i + 1].mValue, f);
  return out.Normalize();
}

// Running blend for one node. any marks that a first animation has contributed; weight can't serve
// for that, as it is a sum that may come to zero.
struct Pose {
  aiVector3D pos, scale;
  aiQuaternion rot;
  double weight = 0;
  bool any = false;
};

void compose(const aiVector3D &t, const aiQuaternion &q, const aiVector3D &s, float *out) {
  const aiMatrix4x4 m(s, q, t);
  fromAssimp(m, out);
}

// Nodes that no enabled animation reaches are not written, so switching an animation off leaves
// its nodes at their last pose.
void apply(Animator *x) {
  t_rvx_gl_model_scene *r = x->record;
  if (!r || !r->nodetable || !x->model) return;
  t_symbol *model = object_attr_getsym(x->model, sym("name"));
  std::vector<std::pair<t_rvx_gl_model_node *, Pose>> poses;
  // The reference is good until the next new node is added, since push_back may move the vector.
  // The loop below asks anew for each channel.
  auto poseOf = [&](t_rvx_gl_model_node *n) -> Pose & {
    for (auto &p : poses)
      if (p.first == n) return p.second;
    poses.push_back({n, Pose()});
    return poses.back().second;
  };
  for (const Anim &a : *x->anims) {
    if (!a.enable || a.weight == 0) continue;
    const double tick = a.time * a.tps;
    for (unsigned c = 0; a.ai->mChannels && c < a.ai->mNumChannels; ++c) {
      const aiNodeAnim *ch = a.ai->mChannels[c];
      if (!ch) continue;
      t_object *found = nullptr;
      // The table is keyed by the prefixed name, so the channel's name has to go through modelName
      // just as the loader's node names did.
      if (hashtab_lookup(r->nodetable, modelName(model, ch->mNodeName.C_Str()), &found) != KERR_NONE || !found)
        continue;
      auto *node = reinterpret_cast<t_rvx_gl_model_node *>(found);
      if (!node->animenable || !node->ainode) continue;
      aiVector3D t0, s0;
      aiQuaternion q0;
      // The imported transform stands in for tracks without keys and is the base that mode 1 adds
      // to.
      node->ainode->mTransformation.Decompose(s0, q0, t0);
      const aiVector3D t = lerpKeys(ch->mPositionKeys, ch->mNumPositionKeys, tick, t0);
      const aiQuaternion q = slerpKeys(ch->mRotationKeys, ch->mNumRotationKeys, tick, q0);
      const aiVector3D s = lerpKeys(ch->mScalingKeys, ch->mNumScalingKeys, tick, s0);
      Pose &p = poseOf(node);
      const float w = (float)a.weight;
      if (x->animblendmode == 1) {
        // Added: each animation's change from the imported pose, weighted.
        if (!p.any) {
          p.pos = t0;
          p.scale = s0;
          p.rot = q0;
        }
        p.pos += (t - t0) * w;
        p.scale += (s - s0) * w;
        aiQuaternion part;
        // q0.Conjugate() * q is the turn away from the imported rotation, and w scales it from no
        // turn. About one axis, an import at 30 degrees, a key at 50 and weight 0.5 add 10, giving
        // 40.
        aiQuaternion::Interpolate(part, aiQuaternion(), q0.Conjugate() * q, w);
        p.rot = (p.rot * part).Normalize();
      } else {
        if (!p.any) {
          p.pos = aiVector3D();
          p.scale = aiVector3D();
          p.rot = q;
        } else {
          aiQuaternion mixed;
          // A running average of rotations: after weight 1, an animation of weight 3 pulls the mix
          // 3 / 4 of the way to its own rotation. The first one is taken whole.
          aiQuaternion::Interpolate(mixed, p.rot, q, (float)(a.weight / (p.weight + a.weight)));
          p.rot = mixed.Normalize();
        }
        p.pos += t * w;
        p.scale += s * w;
      }
      p.weight += a.weight;
      p.any = true;
    }
  }
  for (auto &np : poses) {
    Pose &p = np.second;
    // Positions and scales were summed with their weights: 2 at weight 1 and 6 at weight 3 give 20
    // / 4 = 5. Mode 1 started from the imported pose and must not be divided.
    if (x->animblendmode != 1 && p.weight != 0) {
      p.pos /= (float)p.weight;
      p.scale /= (float)p.weight;
    }
    compose(p.pos, p.rot, p.scale, np.first->localmatrix);
  }
  // Done once after all local matrices are in place, because a node's world matrix depends on its
  // ancestors.
  updateWorld(r->root);
}

Anim *animAt(Animator *x, long argc, t_atom *argv) {
  if (argc < 1 || !argv) return nullptr;
  const t_atom_long i = atom_getlong(argv);
  if (i < 0 || i >= (t_atom_long)x->anims->size()) return nullptr;
  return &(*x->anims)[(size_t)i];
}

// The first atom is the animation's index, the second its value. A missing or non-finite value
// leaves the setting as it was, which keeps NaN out of the times and matrices.
void *animatorMessage(Animator *x, t_symbol *s, long argc, t_atom *argv) {
  try {
    Anim *a = animAt(x, argc, argv);
    if (!a) return nullptr;
    const double v = argc > 1 ? atom_getfloat(argv + 1) : 0;
    if (s == sym("animenable")) {
      if (argc > 1) a->enable = v != 0;
    } else if (s == sym("animweight")) {
      if (argc > 1 && std::isfinite(v)) a->weight = v;
    } else if (s == sym("animrate")) {
      if (argc > 1 && std::isfinite(v)) a->rate = v;
    } else if (s == sym("animtime")) {
      if (argc > 1 && std::isfinite(v)) a->time = clampTime(*a, v);
    } else if (s == sym("animloop")) {
      if (argc > 1) a->loop = v != 0;
    } else if (s == sym("animlooppoints")) {
      if (argc > 2 && std::isfinite(v) && std::isfinite(atom_getfloat(argv + 2))) {
        a->loopstart = v;
        a->loopend = atom_getfloat(argv + 2);
        // The present time may lie outside the new range, so it is brought in before the pose is
        // made.
        a->time = clampTime(*a, a->time);
      }
    } else if (s == sym("animreset")) {
      a->time = clampTime(*a, 0);
    }
    apply(x);
  } catch (...) {
  }
  return nullptr;
}

// Names come in index order, so a name's place is the index "animmessage" takes. The new array is
// handed over in rv; with no animations rv is left untouched.
void *animatorGetnames(Animator *x, t_symbol *, long, t_atom *, t_atom *rv) {
  if (!rv || x->anims->empty()) return nullptr;
  std::vector<t_atom> names(x->anims->size());
  for (size_t i = 0; i < names.size(); ++i) atom_setsym(&names[i], (*x->anims)[i].name);
  if (t_atomarray *a = atomarray_new((long)names.size(), names.data())) atom_setobj(rv, a);
  return nullptr;
}

void *animatorGetdict(Animator *x, t_symbol *, long, t_atom *) {
  // Registered once and kept, so the name handed out stays the same while later calls clear and
  // refill the contents.
  if (!x->dict) {
    x->dict = dictionary_new();
    if (!x->dict) return nullptr;
    x->dictname = nullptr;
    x->dict = reinterpret_cast<t_dictionary *>(dictobj_register(reinterpret_cast<t_object *>(x->dict), &x->dictname));
    if (!x->dict) return nullptr;
  }
  dictionary_clear(x->dict);
  for (size_t i = 0; i < x->anims->size(); ++i) {
    const Anim &a = (*x->anims)[i];
    t_dictionary *one = dictionary_new();
    if (!one) continue;
    dictionary_appendsym(one, sym("name"), a.name);
    dictionary_appendfloat(one, sym("duration"), a.duration);
    dictionary_appendlong(one, sym("channels"), (t_atom_long)a.ai->mNumChannels);
    char key[64];
    std::snprintf(key, sizeof key, "animation_%zu", i);
    dictionary_appenddictionary(x->dict, sym(key), reinterpret_cast<t_object *>(one));
  }
  return x->dictname;
}

}  // namespace

// Turns scheduler milliseconds into seconds of play: from 1000 to 1040 at rate 2 an animation
// moves 0.08 s. The clock is stored even when nothing plays, so an animation enabled later doesn't
// jump over the time it was off.
void animatorUpdate(t_object *animator) {
  auto *x = reinterpret_cast<Animator *>(animator);
  if (!x || !x->anims) return;
  const double now = (double)gettime();
  const double dt = x->last < 0 ? 0 : (now - x->last) / 1000.0;
  x->last = now;
  bool moved = false;
  for (Anim &a : *x->anims) {
    if (!a.enable || dt <= 0 || a.rate == 0) continue;
    a.time = clampTime(a, a.time + dt * a.rate);
    moved = true;
  }
  if (moved) apply(x);
}

bool registerLoader();

// Can be called again after a failure: the loader is then found registered, and g_class is set
// just after the animator's class is complete.
bool registerClasses() {
  if (!registerLoader()) return false;
  if (g_class) return true;
  void *c = rvx_class_new(sym("rvx_gl_model_animator"), asMethod(animatorNew), asMethod(animatorFree),
                          sizeof(Animator), 0L);
  if (!c) return false;
  // asMethod drops the function's type, so nothing checks that a caller passes the arguments
  // animatorBuild and the others declare; change both sides together.
  rvx_class_addmethod(c, asMethod(animatorBuild), "build", RVX_METHOD_CANT, 0L);
  rvx_class_addmethod(c, asMethod(animatorMessage), "animmessage", RVX_METHOD_CANT, 0L);
  rvx_class_addmethod(c, asMethod(animatorGetnames), "getanimnames", RVX_METHOD_CANT, 0L);
  rvx_class_addmethod(c, asMethod(animatorGetdict), "getanim_dict", RVX_METHOD_CANT, 0L);
  rvx_class_addattr(c, attr_offset_new("animblendmode", sym("long"), RVX_ATTR_FLAGS, nullptr, nullptr,
                                       offsetof(Animator, animblendmode)));
  rvx_class_register(c);
  g_class = c;
  return true;
}

}  // namespace rvxmodel
