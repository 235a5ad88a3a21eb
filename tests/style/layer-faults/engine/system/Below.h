#pragma once
// Nothing wrong here.
#include <string>
