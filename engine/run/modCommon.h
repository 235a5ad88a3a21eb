#pragma once
// The program's shared random operations.

#include "engine/catalogue/ColorTable.h"
#include "engine/run/RandomSource.h"

#include <cstdint>
#include <string>
#include <vector>

namespace scatterwright {

// A whole number drawn as floor((upper - (lower - 1)) * r + lower) with r in [0, 1).
// Callers make sure, with RandIntFitsInt16, that every possible result fits 16 bits.
std::int16_t RandInt(RandomSource& source, double lower, std::int16_t upper);

// Whether every result RandInt(lower, upper) can give lies in -32768..32767.
bool RandIntFitsInt16(double lower, std::int16_t upper);

// A colour name drawn evenly from the rows of the table; empty when the table
// is empty. The draw is made either way, so the sequence does not depend on
// whether the catalogue could be read.
const std::string& RandColor(RandomSource& source, const ColorTable& table);

}  // namespace scatterwright
