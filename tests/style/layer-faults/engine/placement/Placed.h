#pragma once
// Placement including the run below it is fine; Qt is not.
#include "engine/run/Upward.h"
#include <QString>
