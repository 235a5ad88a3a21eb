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

// A whole number drawn from floor((upper - (lower - 1)) * r + lower) with r in [0, 1).
// Callers guarantee, through RandIntRange, that the result fits 16 bits.
std::int16_t RandInt(double lower, std::int16_t upper);

// A colour name drawn evenly from the rows of ColorTable; empty when the table is empty.
std::string RandColor();

// Every result RandInt(lower, upper) can give lies in [low, high].
struct IntRange {
    std::int64_t low;
    std::int64_t high;
};
IntRange RandIntRange(double lower, std::int16_t upper);

// Seconds since local midnight, with the clock's full resolution. Every draw
// re-seeds the generator from it; tests freeze it to prove that a re-seed from
// an unchanged clock does not repeat a draw.
using TimeOfDayClock = std::function<double()>;
void SetTimeOfDayClock(TimeOfDayClock clock);
double SystemTimeOfDay();

}  // namespace scatterwright
