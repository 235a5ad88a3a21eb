#pragma once
// The program's shared random operations and its colour table.

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace scatterwright {

struct ColorRow {
    std::string ID;
    std::string Color;
};

// Filled once when the main window loads; read by RandColor.
extern std::vector<ColorRow> ColorTable;
extern std::int16_t ColorCount;

// A whole number drawn as floor((upper - (lower - 1)) * r + lower) with r in [0, 1).
// Callers make sure, with RandIntFitsInt16, that every possible result fits 16 bits.
std::int16_t RandInt(double lower, std::int16_t upper);

// Whether every result RandInt(lower, upper) can give lies in -32768..32767.
bool RandIntFitsInt16(double lower, std::int16_t upper);

// A colour name drawn evenly from the rows of ColorTable; empty when the table is empty.
const std::string& RandColor();

// Seconds since local midnight, with the clock's full resolution. Every draw
// re-seeds the generator from it; tests freeze it to prove that a re-seed from
// an unchanged clock does not repeat a draw.
using TimeOfDayClock = double (*)();
void SetTimeOfDayClock(TimeOfDayClock clock);  // nullptr restores the system clock
double SystemTimeOfDay();

// Replaces the generator's reals in [0, 1), so that a test can pin every value
// of a block and the order of the draws. An empty function restores the generator.
using UniformSource = std::function<double()>;
void SetUniformSourceForTesting(UniformSource source);

}  // namespace scatterwright
