#pragma once
// The run reaching up into placement, which is above it.
#include "engine/placement/Placed.h"
#include "engine/system/Below.h"
