#pragma once
// The settings the placement tests start from: a new scene.pov of red copies
// of one object declared in an include file of the test's folder, every other
// setting at the window's start value.

#include "engine/run/ReplicationSettings.h"

#include <cstdint>
#include <string>

namespace scatterwright {

inline ReplicationSettings RedCopies(const std::string& object, std::int16_t copies, const std::string& include)
{
    ReplicationSettings s;
    s.CreateMode = true;
    s.SelectedFile = "scene.pov";
    s.IncludeFileName = include;
    s.ObjectName = object;
    s.Replications = copies;
    s.RandomObjectColors = false;
    s.ObjectColor = "Red";
    return s;
}

}  // namespace scatterwright
