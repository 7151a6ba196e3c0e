// Row-parallel calculation over a matrix: the last dimension is cut into
// contiguous blocks, one per worker of a kernel parallel task, so that each
// worker writes only its own rows. Every row belongs to exactly one block.
#include <algorithm>
#include <cstring>

#include "rvx_internal.h"
#include "zel/object.h"
#include "zel/sysparallel.h"

namespace {

// Below this many cells waking the pool costs more than the rows: a
// 64 x 64 matrix of a NURBS evaluation takes about as long as one hand-off.
constexpr long kMinParallelCells = 64 * 64;

struct Job {
  t_rvx_parallel_rowfn fn;
  void *data;
  long dimcount;
  const long *dim;
  long planecount;
  const t_rvx_matrix_info *info;
  char *bp;
  long blocks;
};

void runBlock(const Job &job, long block) {
  const long last = job.dimcount - 1;
  const long rows = job.dim[last];
  const long first = rows * block / job.blocks, end = rows * (block + 1) / job.blocks;
  if (end <= first) return;
  long dim[RVX_MATRIX_MAX_DIMCOUNT];
  std::copy(job.dim, job.dim + job.dimcount, dim);
  dim[last] = end - first;
  job.fn(job.data, job.dimcount, dim, job.planecount, job.info, job.bp + first * job.info->dimstride[last], first);
}

void workerProc(t_sysparallel_worker *w) { runBlock(*static_cast<const Job *>(w->data), (long)w->id); }

long cellsOf(long dimcount, const long *dim) {
  long cells = 1;
  for (long i = 0; i < dimcount; ++i)
    if (__builtin_mul_overflow(cells, dim[i], &cells)) return RVX_MATRIX_MAX_BYTES;
  return cells;
}

bool runParallel(Job &job) {
  long workers = std::min(sysparallel_physical_processorcount(), job.dim[job.dimcount - 1]);
  workers = std::min(workers, (long)SYSPARALLEL_MAX_WORKERS);
  if (workers < 2) return false;
  t_sysparallel_task *task = sysparallel_task_new(&job, rvx::asMethod(workerProc), workers);
  if (!task) return false;
  job.blocks = workers;
  bool ran = sysparallel_task_execute(task) == 0;
  object_free(task);
  return ran;
}

}  // namespace

extern "C" {

t_zel_err rvx_parallel_ndim_simplecalc1(t_rvx_parallel_rowfn fn, void *data, long dimcount, const long *dim,
                                        long planecount, const t_rvx_matrix_info *info, char *bp, long flags) {
  if (!fn || !dim || !info || !bp || dimcount < 1 || dimcount > info->dimcount) return KERR_GENERIC;
  if (info->dimcount > RVX_MATRIX_MAX_DIMCOUNT) return KERR_GENERIC;
  for (long i = 0; i < dimcount; ++i)
    if (dim[i] < 1) return KERR_GENERIC;
  Job job = {fn, data, dimcount, dim, planecount, info, bp, 1};
  bool small = cellsOf(dimcount, dim) < kMinParallelCells;
  if (!(flags & RVX_PARALLEL_SERIAL) && !small && runParallel(job)) return KERR_NONE;
  job.blocks = 1;
  runBlock(job, 0);
  return KERR_NONE;
}

}  // extern "C"
