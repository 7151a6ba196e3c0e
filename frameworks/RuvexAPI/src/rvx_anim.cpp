// The animation node "rvx_anim_node". Its world transform is worked out
// when read: parent's world (modes parent and explicit) times its own
// local transform, T(position) T(anchor) R(quat) S(scale) T(-anchor), or,
// when an "inherit_" part is off, put together from the world position,
// rotation and scale with that part taken from the node alone.
// The look state is kept in step with the orientation: "direction" is the
// node's -z axis and "lookat" = position + direction x the look distance.
// Parents are found by name in "nobox"; names never form a loop (a parent
// that would is refused), and a chain stops after RVX_ANIM_MAX_DEPTH.
#include <atomic>
#include <cmath>
#include <cstdint>
#include <cstring>

#include "rvx_internal.h"
#include "zel/atom.h"
#include "zel/attribute.h"
#include "zel/class.h"
#include "zel/object.h"
#include "zel/object_attr.h"
#include "zel/object_register.h"
#include "zel/post.h"
#include "zel/symbol.h"

namespace {

// Degrees to radians by multiplying, radians to degrees by dividing: 90 * kDegrees is about
// 1.5708. Attributes hold angles in degrees, while the quaternion helpers are given and give back
// radians.
constexpr float kDegrees = 3.14159265358979323846f / 180.f;

struct t_anim;

// compute compares two of these byte by byte, so a field added here must also be filled in
// inputsOf, or a change to it would leave an old world matrix in place.
struct WorldInputs {
  // Position at 0 to 2, anchor at 3 to 5, quat at 6 to 9 and scale at 10 to 12.
  float local[13];
  t_atom_long inherit;
  const t_anim *parent;
  // The parent's stamp when the world was made. A remade parent gets a new stamp, which is how a
  // change high in a chain reaches the nodes below it.
  uint64_t parentstamp;
};

struct t_anim {
  // Must stay first: it carries the object header, and node pointers are handed to the kernel as
  // object pointers.
  t_rvx_anim_node_public pub;
  t_symbol *name;
  t_symbol *target;
  t_symbol *type;
  t_symbol *rotate_order;
  float rotatexyz[3];
  // x, y, z, w, kept at unit length by setQuat. This is the orientation the matrices are built
  // from; rotate is derived from it.
  float quat[4];
  float position[3];
  float anchor[3];
  float rotate[4];  // angle in degrees, axis
  float scale[3];
  float world[16];
  // direction and lookat are in the same space as position, so the parent's transform is not part
  // of them.
  float direction[3];
  float lookat[3];
  float up[3];
  // Distance from position to lookat. A plain move or turn keeps it; setting lookat, or moving
  // with locklook on, measures it anew.
  float lookdist;
  float worldpos[3];
  float worldquat[4];
  float worldscale[3];
  t_atom_long locklook;
  t_atom_long tripod;
  t_atom_long inherit_position;
  t_atom_long inherit_rotate;
  t_atom_long inherit_scale;
  t_atom_long matrixoutput;
  // Set by the message methods and clone, cleared by update. compute does not consult it and goes
  // by the epoch and the inputs.
  t_atom_long dirty;
  WorldInputs made_from;  // what `world` was last made from
  uint64_t stamp;         // 0 until made; new with every remake
  t_anim *parentcache;    // the parent found while g_names was parentgen
  uint64_t parentgen;
  uint64_t epoch;         // g_epoch when `world` was last checked
  uint64_t partsstamp;    // the stamp worldpos, worldquat and worldscale belong to
};

// Moves on whenever a node's name, parent or mode changes or a node goes,
// so that cached parents are looked up again.
std::atomic<uint64_t> g_names{1};

// Moves on with every change of any node's transform inputs: a node made
// in the present epoch is up to date without looking at its chain.
std::atomic<uint64_t> g_epoch{1};

// Has to be called for each change to position, anchor, quat, scale or an inherit switch. Without
// it compute sees the old epoch and returns before comparing the inputs.
void touched() { g_epoch.fetch_add(1, std::memory_order_acq_rel); }

// The epoch moves as well, because compute returns early in an unchanged epoch and would never get
// to parentOf to see the new g_names.
void namesChanged() {
  g_names.fetch_add(1, std::memory_order_acq_rel);
  touched();
}

// Lengths below this count as zero, since dividing by them would give no usable direction. It also
// serves as the margin for two directions being opposite.
constexpr float kTiny = 1e-6f;

t_class *g_class = nullptr;

// The index of a name is the number stored in pub.mode and compared with the RVX_ANIM_MODE
// constants, so the order matters: "explicit" is 3. modeGet and modeSet hold the bounds 4 and 5 as
// literals, which must follow if an entry is added.
const char *const kModeNames[] = {"parent", "local", "world", "explicit", "detached"};

// Objects found by name in "nobox" may be of other classes, so this test comes before a cast to
// t_anim.
bool isNode(void *x) { return x && object_class(x) == g_class; }

t_rvx_quat quatOf(const t_anim *x) { return {x->quat[0], x->quat[1], x->quat[2], x->quat[3]}; }

// The way orientations are written, apart from the plain copy in cloneInto: it keeps quat at unit
// length and rotate in step with it. direction and lookat are not updated here, so the caller
// follows with turned or sets them itself, as turnTo does.
void setQuat(t_anim *x, const t_rvx_quat &q) {
  touched();
  float len = std::sqrt(q.x * q.x + q.y * q.y + q.z * q.z + q.w * q.w);
  // (0, 0, 0, 2) becomes (0, 0, 0, 1). A zero quaternion has no direction to normalise and becomes
  // no rotation; a NaN length fails the comparison too and ends the same way.
  t_rvx_quat n = len > 1e-12f ? t_rvx_quat{q.x / len, q.y / len, q.z / len, q.w / len} : t_rvx_quat{0, 0, 0, 1};
  x->quat[0] = n.x, x->quat[1] = n.y, x->quat[2] = n.z, x->quat[3] = n.w;
  float angle, ax, ay, az;
  rvx_quat_to_axisangle(&n, &angle, &ax, &ay, &az);
  x->rotate[0] = angle / kDegrees, x->rotate[1] = ax, x->rotate[2] = ay, x->rotate[3] = az;
}

t_rvx_vec3 vec(const float *v) { return {v[0], v[1], v[2]}; }
void store(float *out, const t_rvx_vec3 &v) { out[0] = v.x, out[1] = v.y, out[2] = v.z; }
float length(const t_rvx_vec3 &v) { return std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z); }

// T(p) R(q) S(s).
void composeTRS(t_rvx_mat4 *m, const t_rvx_vec3 &p, const t_rvx_quat &q, const float *scale) {
  // The order matters: the rotation fills the matrix first, then its columns are scaled, then the
  // translation goes in, so the scale never touches the translation.
  rvx_quat_to_mat4(m, &q);
  // Matrices are stored by columns. Multiplying column c by scale[c] gives R S, so the scale acts
  // along the node's own axes before the turn.
  for (int c = 0; c < 3; ++c)
    for (int r = 0; r < 3; ++r) m->m[c * 4 + r] *= scale[c];
  rvx_mat4_set_translation(m, p.x, p.y, p.z);
}

// The local transform as T(t) R S, t holding the anchor's shift.
t_rvx_vec3 localTranslation(const t_anim *x) {
  // With no anchor the shift below is zero, so the position is the answer and the matrix work is
  // saved.
  if (x->anchor[0] == 0.f && x->anchor[1] == 0.f && x->anchor[2] == 0.f) return vec(x->position);
  t_rvx_mat4 rs;
  composeTRS(&rs, {0, 0, 0}, quatOf(x), x->scale);
  t_rvx_vec3 a = vec(x->anchor), turned;
  rvx_mat4_mult_vec3(&turned, &rs, &a);
  // p + a - R S a. With position 0, anchor (1, 0, 0), scale 2 and no turn this is 0 + 1 - 2 = -1;
  // the anchor point then lands on 2 * 1 - 1 = 1, so it stays put while the node grows around it.
  return {x->position[0] + a.x - turned.x, x->position[1] + a.y - turned.y, x->position[2] + a.z - turned.z};
}

// The world parts, worked out from `world` when first asked for after a
// remake.
void decompose(t_anim *x) {
  // Needs compute to have run first: the parts are tied to the stamp of the present world, and a
  // second read of the same world costs just this test.
  if (x->partsstamp == x->stamp) return;
  x->partsstamp = x->stamp;
  const float *m = x->world;
  t_rvx_vec3 axes[3];
  for (int c = 0; c < 3; ++c) {
    t_rvx_vec3 col = {m[c * 4], m[c * 4 + 1], m[c * 4 + 2]};
    // The length of a column is the scale on that axis. A length has no sign, so a mirror has to
    // be found separately below.
    x->worldscale[c] = length(col);
    rvx_vec3_normalize(&axes[c], &col);
  }
  t_rvx_vec3 cross;
  rvx_vec3_cross(&cross, &axes[0], &axes[1]);
  // The third axis points against x cross y when the matrix mirrors, and no rotation can express
  // that. Scale (1, -1, 1) has lengths (1, 1, 1) and comes out as scale (-1, 1, 1) with half a
  // turn about z, which multiplies back to the same matrix.
  if (cross.x * axes[2].x + cross.y * axes[2].y + cross.z * axes[2].z < 0) {  // a mirror: take it on x
    x->worldscale[0] = -x->worldscale[0];
    axes[0] = {-axes[0].x, -axes[0].y, -axes[0].z};
  }
  t_rvx_quat q;
  rvx_quat_from_axes(&q, &axes[0], &axes[1], &axes[2]);
  float len = std::sqrt(q.x * q.x + q.y * q.y + q.z * q.z + q.w * q.w);
  // Written as "not greater" so that a NaN length is caught along with a near-zero one; both give
  // no rotation.
  if (!(len > kTiny)) q = {0, 0, 0, 1}, len = 1;
  x->worldquat[0] = q.x / len, x->worldquat[1] = q.y / len, x->worldquat[2] = q.z / len, x->worldquat[3] = q.w / len;
  x->worldpos[0] = m[12], x->worldpos[1] = m[13], x->worldpos[2] = m[14];
}

// In modes local, world and detached the parent name is kept but has no effect, so going back to
// parent or explicit picks the same parent up again.
bool followsParent(const t_anim *x) {
  return (x->pub.mode == RVX_ANIM_MODE_PARENT || x->pub.mode == RVX_ANIM_MODE_EXPLICIT) && x->pub.parentname &&
         x->pub.parentname->s_name[0];
}

bool inheritsAll(const t_anim *x) { return x->inherit_position && x->inherit_rotate && x->inherit_scale; }

// Builds the world from separate parts, for nodes with at least one inherit switch off. The parent
// must already be computed, since its matrix and stamp are read here. Scales multiply axis by
// axis, so unlike the full matrix product this path brings in no shear.
void combine(t_anim *x, t_anim *parent, t_rvx_mat4 *world) {
  decompose(parent);
  // The anchor's shift is worked out with the node's own rotation and scale, before the parent
  // comes in.
  t_rvx_vec3 t = localTranslation(x);
  t_rvx_mat4 pw;
  std::memcpy(pw.m, parent->world, sizeof pw.m);
  // The point goes through the parent's whole matrix, so the parent's turn and scale still move
  // the node's place even when inherit_rotate or inherit_scale is off.
  if (x->inherit_position) rvx_mat4_mult_vec3_pos(&t, &pw, &t);
  t_rvx_quat q = quatOf(x);
  if (x->inherit_rotate) {
    t_rvx_quat pq = {parent->worldquat[0], parent->worldquat[1], parent->worldquat[2], parent->worldquat[3]};
    // Parent on the left: the node's own turn applies first, then the parent's.
    rvx_quat_mult(&q, &pq, &q);
  }
  float s[3];
  for (int i = 0; i < 3; ++i) s[i] = x->scale[i] * (x->inherit_scale ? parent->worldscale[i] : 1.f);
  composeTRS(world, t, q, s);
}

// What a world transform was made from: the node's own transform parts and
// switches, and its parent with the parent's own stamp. The same inputs
// give the same world, so a chain is worked out once per change however
// often its nodes are read.
WorldInputs inputsOf(const t_anim *x, const t_anim *parent) {
  WorldInputs in;
  // Clears the padding between the fields as well. memcmp looks at those bytes too, and leftovers
  // there would make equal inputs seem changed.
  std::memset(&in, 0, sizeof in);
  std::memcpy(in.local, x->position, sizeof x->position);
  std::memcpy(in.local + 3, x->anchor, sizeof x->anchor);
  std::memcpy(in.local + 6, x->quat, sizeof x->quat);
  std::memcpy(in.local + 10, x->scale, sizeof x->scale);
  // One bit per switch: position and scale on with rotate off gives 1 + 4 = 5.
  in.inherit = (x->inherit_position ? 1 : 0) | (x->inherit_rotate ? 2 : 0) | (x->inherit_scale ? 4 : 0);
  in.parent = parent;
  in.parentstamp = parent ? parent->stamp : 0;
  return in;
}

std::atomic<uint64_t> g_stamps{0};

// The node's parent, looked up by name again only after some node's name,
// parent or mode changed or a node went.
t_anim *parentOf(t_anim *x) {
  // Read before the lookup and stored after it. If a name changes in between, parentgen stays
  // behind g_names and the next call looks again.
  uint64_t now = g_names.load(std::memory_order_acquire);
  if (x->parentgen == now) return x->parentcache;
  t_anim *parent = nullptr;
  if (followsParent(x)) {
    void *found = object_findregistered(rvx::spaceNobox(), x->pub.parentname);
    // A name that belongs to another class of object, or to the node itself, counts as no parent.
    // That answer is cached too, until g_names moves on.
    if (isNode(found) && found != x) parent = static_cast<t_anim *>(found);
  }
  x->parentcache = parent;
  x->parentgen = now;
  return parent;
}

// Brings world up to date, parents first, passing two checks before it does matrix work: has
// anything changed in any node, and have this node's own inputs changed. Getters call it with
// depth 0, and the depth counts the steps up the chain.
void compute(t_anim *x, int depth) {
  const uint64_t epoch = g_epoch.load(std::memory_order_acquire);
  if (x->epoch == epoch) return;
  // Noted before the input check, so a node whose inputs prove unchanged is also skipped on the
  // next read in this epoch.
  x->epoch = epoch;
  t_anim *parent = depth < RVX_ANIM_MAX_DEPTH ? parentOf(x) : nullptr;
  // The parent has to be finished before inputsOf runs, since its stamp is one of the inputs.
  // Comparing first would use the old stamp and miss a change further up.
  if (parent) compute(parent, depth + 1);
  WorldInputs in = inputsOf(x, parent);
  // Stamp 0 means made_from has not been filled yet, so the first call must build the world.
  // Later, equal bytes keep both the world and its stamp, and children keep theirs as well.
  if (x->stamp && std::memcmp(&in, &x->made_from, sizeof in) == 0) return;
  t_rvx_mat4 world;
  // The local transform, which is already the world when there is no parent.
  composeTRS(&world, localTranslation(x), quatOf(x), x->scale);
  if (parent) {
    if (inheritsAll(x)) {
      t_rvx_mat4 pw;
      std::memcpy(pw.m, parent->world, sizeof pw.m);
      // Parent on the left, so a point goes through the node's own transform first and then the
      // parent's.
      rvx_mat4_mult(&world, &pw, &world);
    } else {
      combine(x, parent, &world);
    }
  }
  std::memcpy(x->world, world.m, sizeof x->world);
  std::memcpy(&x->made_from, &in, sizeof in);  // padding too, for the comparison
  // The counter is shared by the nodes and the result starts at 1, so 0 keeps meaning "not made"
  // and two parents never show a child the same stamp. The new value also makes decompose work the
  // parts out again.
  x->stamp = g_stamps.fetch_add(1, std::memory_order_relaxed) + 1;
}

// The node's -z axis under its orientation.
t_rvx_vec3 facing(const t_anim *x) {
  t_rvx_mat4 r;
  t_rvx_quat q = quatOf(x);
  rvx_quat_to_mat4(&r, &q);
  // Elements 8 to 10 are the third column, the turned z axis. With no rotation that is (0, 0, 1),
  // so the node faces (0, 0, -1).
  return {-r.m[8], -r.m[9], -r.m[10]};
}

// Needs direction and lookdist to be current. Position (1, 0, 0), direction (0, 0, -1) and
// distance 5 give (1, 0, -5).
void placeLookat(t_anim *x) {
  for (int i = 0; i < 3; ++i) x->lookat[i] = x->position[i] + x->direction[i] * x->lookdist;
}

// After a turn: the direction follows the orientation, the look-at point
// the direction.
void turned(t_anim *x) {
  store(x->direction, facing(x));
  placeLookat(x);
}

// The shortest turn carrying unit a onto unit b.
t_rvx_quat arc(const t_rvx_vec3 &a, const t_rvx_vec3 &b) {
  t_rvx_vec3 axis;
  rvx_vec3_cross(&axis, &a, &b);
  float d = a.x * b.x + a.y * b.y + a.z * b.z;
  // Near opposite vectors both the cross product and 1 + d go to zero, and the formula below would
  // divide by almost nothing.
  if (d < -1.f + kTiny) {  // opposite: half a turn about any axis across a
    // The helper axis must not lie along a, or the cross product would vanish. x serves unless a
    // is nearly along x, where y takes over.
    t_rvx_vec3 other = std::fabs(a.x) < 0.9f ? t_rvx_vec3{1, 0, 0} : t_rvx_vec3{0, 1, 0};
    rvx_vec3_cross(&axis, &a, &other);
    t_rvx_quat q;
    rvx_quat_from_axisangle(&q, 3.14159265358979323846f, axis.x, axis.y, axis.z);
    return q;
  }
  // The cross product has length sin(t) and w is 1 + cos(t), which after normalising are the sine
  // and cosine of t/2. From x to y, d is 0 and the axis (0, 0, 1), so (0, 0, 1, 1) becomes about
  // (0, 0, 0.707, 0.707), a quarter turn.
  t_rvx_quat q = {axis.x, axis.y, axis.z, 1.f + d};
  float len = std::sqrt(q.x * q.x + q.y * q.y + q.z * q.z + q.w * q.w);
  return {q.x / len, q.y / len, q.z / len, q.w / len};
}

// Faces unit f: with "tripod" the node's y axis stays in the plane of "up"
// and f (no roll), otherwise the shortest turn from the present facing.
void turnTo(t_anim *x, const t_rvx_vec3 &f) {
  t_rvx_quat q = quatOf(x);
  t_rvx_vec3 z = {-f.x, -f.y, -f.z}, up = vec(x->up), side, top;
  // Facing (0, 0, -1) with up (0, 1, 0) gives z (0, 0, 1), side (1, 0, 0) and top (0, 1, 0), which
  // is no rotation.
  rvx_vec3_cross(&side, &up, &z);
  // Looking straight along up leaves side near zero and the roll undefined, so even a tripod then
  // takes the shortest turn. up need not be a unit vector because side is normalised.
  if (x->tripod && length(side) > kTiny) {
    rvx_vec3_normalize(&side, &side);
    rvx_vec3_cross(&top, &z, &side);
    rvx_quat_from_axes(&q, &side, &top, &z);
  } else {
    t_rvx_quat r = arc(facing(x), f);
    // On the left, since arc is measured between directions in the space of position and so
    // applies after the present orientation.
    rvx_quat_mult(&q, &r, &q);
  }
  setQuat(x, q);
  // Stores the direction asked for rather than reading it back from the matrix, which would add
  // rounding.
  store(x->direction, f);
  placeLookat(x);
}

// After a move: with "locklook" the node keeps facing its look-at point,
// otherwise that point moves with it.
void moved(t_anim *x) {
  t_rvx_vec3 v = {x->lookat[0] - x->position[0], x->lookat[1] - x->position[1], x->lookat[2] - x->position[2]};
  float len = length(v);
  // A node sitting on its look-at point has no direction to face, so it keeps its orientation and
  // the point is placed ahead of it again.
  if (!x->locklook || len < kTiny) {
    placeLookat(x);
    return;
  }
  // A node that backs off from (0, 0, 0) to (0, 0, 4) with its look-at point at (0, 0, -1) keeps
  // facing it, now at distance 5.
  x->lookdist = len;
  turnTo(x, {v.x / len, v.y / len, v.z / len});
}

// Leaves up, the mode, the parent and the switches as they are. The look distance is set before
// turned, which places the look-at point at (0, 0, -1).
void resetTransform(t_anim *x) {
  for (int i = 0; i < 3; ++i) x->position[i] = x->anchor[i] = x->rotatexyz[i] = 0.f, x->scale[i] = 1.f;
  setQuat(x, {0, 0, 0, 1});
  x->lookdist = 1.f;
  turned(x);
}

// Accessor helpers: the kernel's getter convention (fill or allocate).
t_zel_err answerFloats(const float *v, long n, long *count, t_atom **atoms) {
  char alloc = 0;
  if (atom_alloc_array(n, count, atoms, &alloc) != KERR_NONE) return KERR_OUTOFMEM;
  for (long i = 0; i < n; ++i) atom_setfloat(*atoms + i, v[i]);
  *count = n;
  return KERR_NONE;
}

t_zel_err answerSym(t_symbol *s, long *count, t_atom **atoms) {
  char alloc = 0;
  if (atom_alloc(count, atoms, &alloc) != KERR_NONE) return KERR_OUTOFMEM;
  // A null symbol is answered as the empty one, so the caller gets a symbol atom either way.
  atom_setsym(*atoms, s ? s : _rvx_sym_nothing);
  *count = 1;
  return KERR_NONE;
}

bool readFloats(long count, const t_atom *atoms, long n, float *out) {
  // Too few values are refused before anything is written, so out is unchanged on failure and
  // setters can pass a node's field directly. Values beyond n are ignored.
  if (count < n || !atoms) return false;
  for (long i = 0; i < n; ++i) out[i] = (float)atom_getfloat(atoms + i);
  return true;
}

// True when following parent names from `parent` reaches x, with x named
// `own`: x would be its own ancestor and every update would go round.
bool wouldLoop(const t_anim *x, t_symbol *parent, t_symbol *own) {
  t_symbol *name = parent;
  for (int i = 0; i <= RVX_ANIM_MAX_DEPTH && name && name->s_name[0]; ++i) {
    // The name is compared as well as the node, because during a rename the new name is not yet
    // registered and a lookup would not find x under it.
    if (name == own) return true;
    void *n = object_findregistered(rvx::spaceNobox(), name);
    // The chain ends at a name no node holds yet. A node that takes that name later is checked in
    // nameSet.
    if (!isNode(n)) return false;
    if (n == x) return true;
    name = static_cast<const t_anim *>(n)->pub.parentname;
  }
  return false;
}

void refuseLoop(t_anim *x, t_symbol *parent) {
  t_object *box = zel_rvx_ob3d_geterrorob();
  rvx_object_error(box ? box : &x->pub.ob, "anim: %s is this node or one of its children; the parent stays %s",
                   parent->s_name, x->pub.parentname && x->pub.parentname->s_name[0] ? x->pub.parentname->s_name
                                                                                     : "none");
}

t_zel_err nameSet(t_anim *x, void *, long count, t_atom *atoms) {
  t_symbol *name = count > 0 ? atom_getsym(atoms) : nullptr;
  // Setting the present name again succeeds without work; an empty name is refused.
  if (!name || !name->s_name[0] || name == x->name) return name == x->name ? KERR_NONE : KERR_GENERIC;
  if (object_findregistered(rvx::spaceNobox(), name)) {
    error("rvx_anim_node: the name %s is taken", name->s_name);
    return KERR_GENERIC;
  }
  // Other nodes may already name the new name as their parent, so a rename can close a loop too.
  // The check comes before the old name is given up, so a refusal leaves the node registered as it
  // was.
  if (wouldLoop(x, x->pub.parentname, name)) {
    refuseLoop(x, x->pub.parentname);
    return KERR_GENERIC;
  }
  if (x->name) object_unregister(x);
  object_register(rvx::spaceNobox(), name, x);
  // Nodes that named the old name lose this parent and those waiting for the new one find it, at
  // their next read.
  namesChanged();
  x->name = name;
  return KERR_NONE;
}

t_zel_err targetSet(t_anim *x, void *, long count, t_atom *atoms) {
  t_symbol *t = count > 0 ? atom_getsym(atoms) : _rvx_sym_nothing;
  if (!t) t = _rvx_sym_nothing;
  bool held = x->target && x->target->s_name[0];
  // A target in use has to be cleared before another is taken: "a" then "b" is refused, while "a",
  // empty, "b" works. Setting the same target again is fine.
  if (held && t->s_name[0] && t != x->target) return KERR_GENERIC;
  x->target = t;
  return KERR_NONE;
}

t_zel_err modeGet(t_anim *x, void *, long *count, t_atom **atoms) {
  long m = x->pub.mode >= 0 && x->pub.mode <= 4 ? x->pub.mode : 0;
  return answerSym(gensym(kModeNames[m]), count, atoms);
}

t_zel_err modeSet(t_anim *x, void *, long count, t_atom *atoms) {
  if (count < 1 || !atoms) return KERR_GENERIC;
  // Stays -1 for a symbol that matches no mode name, so the range check below refuses it like a
  // number out of range.
  long mode = -1;
  if (atom_gettype(atoms) == atomtype_sym) {
    for (long i = 0; i < 5; ++i)
      if (atom_getsym(atoms) == gensym(kModeNames[i])) mode = i;
  } else {
    mode = (long)atom_getlong(atoms);
  }
  if (mode < 0 || mode > 4) return KERR_GENERIC;
  if (mode != x->pub.mode) x->pub.flags |= RVX_ANIM_PARENT_CHANGED;
  namesChanged();
  x->pub.mode = mode;
  x->pub.explicitparent = mode == RVX_ANIM_MODE_EXPLICIT;
  return KERR_NONE;
}

t_zel_err animGet(t_anim *x, void *, long *count, t_atom **atoms) { return answerSym(x->pub.parentname, count, atoms); }

// The parent need not exist yet: its name is stored, and parentOf finds the node once one takes
// it. An empty or missing name clears the parent.
t_zel_err animSet(t_anim *x, void *, long count, t_atom *atoms) {
  t_symbol *p = count > 0 ? atom_getsym(atoms) : _rvx_sym_nothing;
  if (!p) p = _rvx_sym_nothing;
  if (wouldLoop(x, p, x->name)) {
    refuseLoop(x, p);
    return KERR_GENERIC;
  }
  x->pub.parentname = p;
  x->pub.flags |= RVX_ANIM_PARENT_CHANGED;
  namesChanged();
  return KERR_NONE;
}

t_zel_err rotatexyzSet(t_anim *x, void *, long count, t_atom *atoms) {
  float v[3];
  if (!readFloats(count, atoms, 3, v)) return KERR_GENERIC;
  // Kept in degrees as given; only the copy handed to the conversion is in radians.
  std::memcpy(x->rotatexyz, v, sizeof v);
  const float radians[3] = {v[0] * kDegrees, v[1] * kDegrees, v[2] * kDegrees};
  t_rvx_quat q;
  // rotate_order is read at this moment. The attribute has no setter of its own, so changing it
  // affects the next angles set, not the present orientation.
  rvx_quat_interface_from_rotatexyz(&q, radians, x->rotate_order);
  setQuat(x, q);
  turned(x);
  return KERR_NONE;
}

t_zel_err quatSet(t_anim *x, void *, long count, t_atom *atoms) {
  float v[4];
  if (!readFloats(count, atoms, 4, v)) return KERR_GENERIC;
  setQuat(x, {v[0], v[1], v[2], v[3]});
  turned(x);
  return KERR_NONE;
}

t_zel_err rotateSet(t_anim *x, void *, long count, t_atom *atoms) {
  float v[4];
  if (!readFloats(count, atoms, 4, v)) return KERR_GENERIC;
  t_rvx_quat q;
  rvx_quat_from_axisangle(&q, v[0] * kDegrees, v[1], v[2], v[3]);
  // Also writes rotate again from the normalised quaternion, so the angle and axis read back can
  // differ in form from those given.
  setQuat(x, q);
  turned(x);
  return KERR_NONE;
}

t_zel_err positionSet(t_anim *x, void *, long count, t_atom *atoms) {
  // Also moves the epoch when the values are then refused. That costs one comparison in compute,
  // which finds equal inputs and keeps the world.
  touched();
  if (!readFloats(count, atoms, 3, x->position)) return KERR_GENERIC;
  moved(x);
  return KERR_NONE;
}

// Neither anchor nor scale enters the look state, so there is no follow-up as there is for
// position.
t_zel_err anchorSet(t_anim *x, void *, long count, t_atom *atoms) {
  touched();
  return readFloats(count, atoms, 3, x->anchor) ? KERR_NONE : KERR_GENERIC;
}

t_zel_err scaleSet(t_anim *x, void *, long count, t_atom *atoms) {
  touched();
  return readFloats(count, atoms, 3, x->scale) ? KERR_NONE : KERR_GENERIC;
}

// Three values, missing ones 0.
t_rvx_vec3 readVec(long count, const t_atom *atoms) {
  float v[3] = {0, 0, 0};
  for (long i = 0; i < count && i < 3; ++i) v[i] = (float)atom_getfloat(atoms + i);
  return vec(v);
}

t_zel_err directionSet(t_anim *x, void *, long count, t_atom *atoms) {
  if (count < 1 || !atoms) return KERR_GENERIC;
  t_rvx_vec3 d = readVec(count, atoms);
  float len = length(d);
  if (len < kTiny) return KERR_GENERIC;
  // The length given is dropped: (0, 0, -5) faces the same way as (0, 0, -1), and the look
  // distance stays what it was.
  turnTo(x, {d.x / len, d.y / len, d.z / len});
  return KERR_NONE;
}

// The look distance becomes the point's distance; a point at the node's
// position is kept without turning.
t_zel_err lookatSet(t_anim *x, void *, long count, t_atom *atoms) {
  if (count < 1 || !atoms) return KERR_GENERIC;
  t_rvx_vec3 p = readVec(count, atoms);
  t_rvx_vec3 v = {p.x - x->position[0], p.y - x->position[1], p.z - x->position[2]};
  float len = length(v);
  if (len < kTiny) {
    store(x->lookat, p);
    return KERR_NONE;
  }
  // Must come before turnTo, which places the look-at point from it. From (0, 0, 0) the point (0,
  // 3, 4) gives distance 5 and direction (0, 0.6, 0.8).
  x->lookdist = len;
  turnTo(x, {v.x / len, v.y / len, v.z / len});
  // turnTo has just computed this point from direction and distance; storing p again removes the
  // rounding.
  store(x->lookat, p);
  return KERR_NONE;
}

t_zel_err upSet(t_anim *x, void *, long count, t_atom *atoms) {
  if (count < 1 || !atoms) return KERR_GENERIC;
  t_rvx_vec3 u = readVec(count, atoms);
  if (length(u) < kTiny) return KERR_GENERIC;
  // Kept at the length given. It affects the orientation just with tripod on, so otherwise nothing
  // turns.
  store(x->up, u);
  if (x->tripod) turnTo(x, vec(x->direction));
  return KERR_NONE;
}

// "locklook" and "tripod": 0 below 1, else 1; switching either on applies it.
bool readSwitch(long count, const t_atom *atoms, t_atom_long *out) {
  if (count < 1 || !atoms) return false;
  *out = atom_getfloat(atoms) >= 1 ? 1 : 0;
  return true;
}

t_zel_err tripodSet(t_anim *x, void *, long count, t_atom *atoms) {
  if (!readSwitch(count, atoms, &x->tripod)) return KERR_GENERIC;
  // Turning to the present direction keeps the facing and takes out the roll. Switching off leaves
  // the orientation alone.
  if (x->tripod) turnTo(x, vec(x->direction));
  return KERR_NONE;
}

t_zel_err locklookSet(t_anim *x, void *, long count, t_atom *atoms) {
  if (!readSwitch(count, atoms, &x->locklook)) return KERR_GENERIC;
  if (x->locklook) moved(x);
  return KERR_NONE;
}

t_zel_err worldposGet(t_anim *x, void *, long *count, t_atom **atoms) {
  // compute has to come first: decompose compares against the stamp, and before compute that may
  // belong to an outdated world.
  compute(x, 0);
  decompose(x);
  return answerFloats(x->worldpos, 3, count, atoms);
}

t_zel_err worldquatGet(t_anim *x, void *, long *count, t_atom **atoms) {
  compute(x, 0);
  decompose(x);
  return answerFloats(x->worldquat, 4, count, atoms);
}

t_zel_err worldscaleGet(t_anim *x, void *, long *count, t_atom **atoms) {
  compute(x, 0);
  decompose(x);
  return answerFloats(x->worldscale, 3, count, atoms);
}

t_zel_err worldGet(t_anim *x, void *, long *count, t_atom **atoms) {
  compute(x, 0);
  return answerFloats(x->world, 16, count, atoms);
}

// Setter of the world attributes, which are results; it answers an error and writes nothing.
t_zel_err refuseSet(t_anim *, void *, long, t_atom *) { return KERR_GENERIC; }

void *update(t_anim *x, long force) {
  (void)force;
  // A forced update does no extra work, because compute already sees each change through the
  // epoch.
  compute(x, 0);
  // Clears this one bit and leaves the other flags; the cast widens the constant before it is
  // inverted.
  x->pub.flags &= ~(long)RVX_ANIM_PARENT_CHANGED;
  x->dirty = 0;
  return nullptr;
}

// "inherit_position", "inherit_rotate", "inherit_scale": 0 or 1.
template <t_atom_long t_anim::*Field>
t_zel_err inheritSet(t_anim *x, void *, long count, t_atom *atoms) {
  if (count < 1 || !atoms) return KERR_GENERIC;
  touched();
  // The member pointer is a template argument, so each switch gets its own setter with the plain
  // signature the kernel calls.
  x->*Field = atom_getlong(atoms) != 0;
  return KERR_NONE;
}

// x is the source and other the one written. The transform and look state are copied together, so
// they still agree and need no recomputing; name, parent, mode and switches stay other's own. Null
// means success, and an error code comes back as a pointer.
void *cloneInto(t_anim *x, t_anim *other) {
  touched();
  if (!isNode(other) || other == x) return reinterpret_cast<void *>((t_ptr_int)KERR_GENERIC);
  std::memcpy(other->position, x->position, sizeof x->position);
  std::memcpy(other->anchor, x->anchor, sizeof x->anchor);
  std::memcpy(other->scale, x->scale, sizeof x->scale);
  std::memcpy(other->rotatexyz, x->rotatexyz, sizeof x->rotatexyz);
  std::memcpy(other->quat, x->quat, sizeof x->quat);
  std::memcpy(other->rotate, x->rotate, sizeof x->rotate);
  std::memcpy(other->direction, x->direction, sizeof x->direction);
  std::memcpy(other->lookat, x->lookat, sizeof x->lookat);
  std::memcpy(other->up, x->up, sizeof x->up);
  other->lookdist = x->lookdist;
  other->rotate_order = x->rotate_order;
  other->dirty = 1;
  return nullptr;
}

void setType(t_anim *x, t_symbol *s) { x->type = s ? s : _rvx_sym_nothing; }
void markDirty(t_anim *x) { x->dirty = 1; }

void animMove(t_anim *x, t_symbol *, long count, t_atom *atoms) {
  touched();
  float v[3];
  if (!readFloats(count, atoms, 3, v)) return;
  // Adds to position along the axes of the parent's space, not those of the turned node.
  for (int i = 0; i < 3; ++i) x->position[i] += v[i];
  moved(x);
  x->dirty = 1;
}

void animTurn(t_anim *x, t_symbol *, long count, t_atom *atoms) {
  float v[3];
  if (!readFloats(count, atoms, 3, v)) return;
  for (float &a : v) a *= kDegrees;
  t_rvx_quat turn, q = quatOf(x);
  rvx_quat_interface_from_rotatexyz(&turn, v, x->rotate_order);
  // The new turn is on the left, so it applies after the present orientation, about the axes of
  // the space position is in rather than the node's own.
  rvx_quat_mult(&q, &turn, &q);
  setQuat(x, q);
  turned(x);
  x->dirty = 1;
}

void animGrow(t_anim *x, t_symbol *, long count, t_atom *atoms) {
  touched();
  float v[3];
  if (!readFloats(count, atoms, 3, v)) return;
  // Factors, not amounts: scale 2 grown by 1.5 is 3, and 1 leaves an axis as it is.
  for (int i = 0; i < 3; ++i) x->scale[i] *= v[i];
  x->dirty = 1;
}

void animReset(t_anim *x, t_symbol *, long, t_atom *) {
  resetTransform(x);
  x->dirty = 1;
}

void updateNode(t_anim *x, t_symbol *, long, t_atom *) { update(x, 1); }

// Other nodes may hold this one in parentcache. Moving g_names on makes parentOf look the name up
// again instead of using the old pointer.
void animFree(t_anim *) { namesChanged(); }

void *animNew(void) {
  auto *x = static_cast<t_anim *>(object_alloc(g_class));
  if (!x) return nullptr;
  x->pub.explicitparent = 0;
  x->pub.mode = RVX_ANIM_MODE_PARENT;
  x->pub.parentname = _rvx_sym_nothing;
  x->pub.flags = 0;
  x->stamp = 0;
  x->parentcache = nullptr;
  // 0 lies below the starting value 1 of both g_names and g_epoch, so the first compute looks up
  // the parent and builds the world.
  x->parentgen = 0;
  x->epoch = 0;
  x->partsstamp = 0;
  x->name = nullptr;
  x->target = x->type = _rvx_sym_nothing;
  x->rotate_order = gensym("xyz");
  x->rotate[0] = 0, x->rotate[1] = 0, x->rotate[2] = 0, x->rotate[3] = 1;
  x->up[0] = 0, x->up[1] = 1, x->up[2] = 0;
  x->locklook = x->tripod = 0;
  x->inherit_position = x->inherit_rotate = x->inherit_scale = 1;
  // Writes quat, rotate and the look state as well, so the node is consistent before it gets a
  // name and can be found by others.
  resetTransform(x);
  x->matrixoutput = 0;
  x->dirty = 1;
  t_atom name;
  atom_setsym(&name, symbol_unique());
  // Goes through the setter so that registration and the counters are handled as in a rename. name
  // must be null by now, or nameSet would unregister first, and parentname must be set, since the
  // loop check reads it.
  nameSet(x, nullptr, 1, &name);
  compute(x, 0);
  return x;
}

void offsetAttr(t_class *c, const char *name, const char *type, long flags, method get, method set, long off) {
  // The flags are translated here, so callers pass the framework's flag word. An attribute that
  // could not be made is left out and the rest of the class still works.
  if (t_object *a = attr_offset_new(name, gensym(type), rvx::kernelAttrFlags(flags), get, set, off)) class_addattr(c, a);
}

void arrayAttr(t_class *c, const char *name, long size, method get, method set, long off) {
  if (t_object *a = attr_offset_array_new(name, gensym("float32"), size, rvx::kernelAttrFlags(RVX_ATTR_FLAGS), get, set,
                                          0, off))
    class_addattr(c, a);
}

void readonlyAttr(t_class *c, const char *name, long size, method get, long off) {
  if (t_object *a = attr_offset_array_new(name, gensym("float32"), size, rvx::kernelAttrFlags(RVX_ATTR_READONLY), get,
                                          rvx::asMethod(refuseSet), 0, off))
    class_addattr(c, a);
}

}  // namespace

namespace rvx {

void animInit() {
  t_class *c = class_new("rvx_anim_node", asMethod(animNew), asMethod(animFree), sizeof(t_anim), nullptr, 0L);
  if (!c) return;
  // Must be set before the class is registered: animNew allocates from g_class and isNode compares
  // with it.
  g_class = c;
  const long f = RVX_ATTR_FLAGS;
  offsetAttr(c, "name", "symbol", f, nullptr, asMethod(nameSet), offsetof(t_anim, name));
  offsetAttr(c, "target", "symbol", f, nullptr, asMethod(targetSet), offsetof(t_anim, target));
  // The field is a number while the attribute is a symbol, so both accessors are needed to convert
  // between them.
  offsetAttr(c, "animmode", "symbol", f, asMethod(modeGet), asMethod(modeSet), offsetof(t_anim, pub.mode));
  offsetAttr(c, "rotate_order", "symbol", f, nullptr, nullptr, offsetof(t_anim, rotate_order));
  offsetAttr(c, "anim", "symbol", f, asMethod(animGet), asMethod(animSet), offsetof(t_anim, pub.parentname));
  offsetAttr(c, "matrixoutput", "long", f, nullptr, nullptr, offsetof(t_anim, matrixoutput));
  arrayAttr(c, "rotatexyz", 3, nullptr, asMethod(rotatexyzSet), offsetof(t_anim, rotatexyz));
  arrayAttr(c, "quat", 4, nullptr, asMethod(quatSet), offsetof(t_anim, quat));
  arrayAttr(c, "position", 3, nullptr, asMethod(positionSet), offsetof(t_anim, position));
  arrayAttr(c, "anchor", 3, nullptr, asMethod(anchorSet), offsetof(t_anim, anchor));
  arrayAttr(c, "rotate", 4, nullptr, asMethod(rotateSet), offsetof(t_anim, rotate));
  arrayAttr(c, "scale", 3, nullptr, asMethod(scaleSet), offsetof(t_anim, scale));
  arrayAttr(c, "direction", 3, nullptr, asMethod(directionSet), offsetof(t_anim, direction));
  arrayAttr(c, "lookat", 3, nullptr, asMethod(lookatSet), offsetof(t_anim, lookat));
  arrayAttr(c, "up", 3, nullptr, asMethod(upSet), offsetof(t_anim, up));
  offsetAttr(c, "locklook", "long", f, nullptr, asMethod(locklookSet), offsetof(t_anim, locklook));
  offsetAttr(c, "tripod", "long", f, nullptr, asMethod(tripodSet), offsetof(t_anim, tripod));
  offsetAttr(c, "inherit_position", "long", f, nullptr, asMethod(inheritSet<&t_anim::inherit_position>), offsetof(t_anim, inherit_position));
  offsetAttr(c, "inherit_rotate", "long", f, nullptr, asMethod(inheritSet<&t_anim::inherit_rotate>), offsetof(t_anim, inherit_rotate));
  offsetAttr(c, "inherit_scale", "long", f, nullptr, asMethod(inheritSet<&t_anim::inherit_scale>), offsetof(t_anim, inherit_scale));
  // The world attributes have getters because the fields behind them may be out of date until
  // compute has run.
  readonlyAttr(c, "worldtransform", 16, asMethod(worldGet), offsetof(t_anim, world));
  readonlyAttr(c, "worldpos", 3, asMethod(worldposGet), offsetof(t_anim, worldpos));
  readonlyAttr(c, "worldquat", 4, asMethod(worldquatGet), offsetof(t_anim, worldquat));
  readonlyAttr(c, "worldscale", 3, asMethod(worldscaleGet), offsetof(t_anim, worldscale));
  class_addmethod(c, asMethod(update), "update", atomtype_deflong, 0L);
  class_addmethod(c, asMethod(cloneInto), "clone", atomtype_cant, 0L);
  class_addmethod(c, asMethod(setType), "set_type", atomtype_sym, 0L);
  class_addmethod(c, asMethod(markDirty), "dirty", 0L);
  class_addmethod(c, asMethod(animMove), "anim_move", atomtype_gimme, 0L);
  class_addmethod(c, asMethod(animTurn), "anim_turn", atomtype_gimme, 0L);
  class_addmethod(c, asMethod(animGrow), "anim_grow", atomtype_gimme, 0L);
  class_addmethod(c, asMethod(animReset), "anim_reset", atomtype_gimme, 0L);
  class_addmethod(c, asMethod(updateNode), "update_node", atomtype_gimme, 0L);
  class_register(spaceRuvex(), c);
}

}  // namespace rvx
