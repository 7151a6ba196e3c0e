/* Everything of RuvexAPI. */
#ifndef RVX_RVX_H
#define RVX_RVX_H

#include "rvx/rvx_core.h"
#include "rvx/rvx_attr.h"
#include "rvx/rvx_math.h"
#include "rvx/rvx_matrix.h"
#include "rvx/rvx_xml.h"
#include "rvx/rvx_anim.h"
#include "rvx/rvx_global.h"
#include "rvx/rvx_box.h"

#endif
