// The text object's record, shared with the string objects.
#pragma once

#include "zel/host/string.h"
