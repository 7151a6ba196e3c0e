/* The records the model object "rvx_gl_model" and its loader
   "rvx_gl_model_assimp" share. The loader fills the scene record and owns
   the node records; the model reads them, and writes only a node's bone,
   bone flag and clipboard flag. The imported structures are Assimp's
   (read through its headers; only the loader links the library). Node
   names are the model's "name", "_" and the imported name, whose leading
   "./" (of a name of three characters or more) is dropped. */
#ifndef RVX_MODEL_H
#define RVX_MODEL_H

#include "zel/zel.h"

#ifdef __cplusplus
extern "C" {
#endif

struct aiScene;
struct aiNode;
struct aiBone;

typedef struct _rvx_gl_model_node {
  t_symbol *name;
  struct aiNode *ainode;
  struct aiBone *aibone;
  struct _rvx_gl_model_node *parent; /* null for the root */
  long clipboard;                    /* set by the clipboard export */
  t_linklist *children;              /* of node records, not owning */
  long isbone;
  float worldpos[3];
  float worldmatrix[16]; /* column order, within the model */
  /* The loader's own. */
  float localmatrix[16];   /* the current local transform */
  float initialmatrix[16]; /* the imported one, or the one "nodesetinitial" took */
  t_symbol *animnode;      /* "nodebind": the animation node it follows */
  long animenable;         /* 0: the animator leaves this node alone */
} t_rvx_gl_model_node;

typedef struct _rvx_gl_model_scene {
  const struct aiScene *scene;
  t_atom_long numgroups;
  t_atom_long reserved;
  t_atom_long hasbones;
  t_hashtab *nodetable;  /* name -> node record */
  t_linklist *nodenames; /* symbols, not owning */
  t_rvx_gl_model_node *root;
  float *normmatrix; /* 16 floats: elements 0, 5, 10 scale, 12, 13, 14 translate */
  void *reserved2;
} t_rvx_gl_model_scene;

struct aiMaterial;

/* A model material "rvx_gl_model_mat": the loader's "mat_build" makes its
   material object and sets the wrapper flag (set: the material object
   answers "get_material" with the object carrying the colours; clear: it
   carries them itself). */
typedef struct _rvx_gl_model_mat {
  t_object ob;
  t_symbol *modelname;
  const struct aiMaterial *aimaterial;
  t_object *material; /* owned */
  char wrapper;
  void *loader[4]; /* the loader's, cleared at creation */
  t_dictionary *dict; /* registered under dictname; owned */
  t_symbol *dictname;
} t_rvx_gl_model_mat;

/* The longest node or bone name the model and the loader build. */
#define RVX_MODEL_NAME_MAX 1024

#ifdef __cplusplus
}
#endif

#endif
