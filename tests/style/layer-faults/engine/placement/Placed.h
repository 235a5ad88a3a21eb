#pragma once
// Placement including the run below it is fine; Qt and the windows are not.
#include "engine/run/Upward.h"
#include <QString>
#include "gui/shell/Fonts.h"
