#pragma once
// The copies placed so far, filed in a background grid so that checking a new
// position against them costs the same however many there are.

#include "engine/run/Position.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace scatterwright {

class KeepApartGrid final {
public:
    // Copies with scales si and sj must keep their centres D * (si + sj) / 2
    // apart, never more than reach = D * largestScale. The grid spans the
    // corners given (positions beyond them are still handled correctly, only
    // more slowly) with cells no smaller than the reach, made larger when the
    // box would otherwise need far more cells than there are copies.
    KeepApartGrid(const Position& lowest, const Position& highest, double distance, double largestScale,
                  std::size_t copies);
    KeepApartGrid(const KeepApartGrid&) = delete;
    KeepApartGrid& operator=(const KeepApartGrid&) = delete;

    // Whether a copy of this scale at this position keeps its distance from every copy added.
    bool hasRoomFor(const Position& position, double scale) const;
    void add(const Position& position, double scale);

private:
    struct Placed {
        Position position;
        double scale;
        std::int32_t nextInCell;  // -1 ends the cell's list
    };
    struct CellIndex {
        std::int64_t x, y, z;
    };

    CellIndex cellOf(const Position& position) const;
    std::size_t slot(std::int64_t x, std::int64_t y, std::int64_t z) const;
    bool crowdsCell(std::size_t cell, const Position& position, double scale) const;

    double m_distance;
    double m_cellSize;
    Position m_lowest;
    std::int64_t m_cellsX, m_cellsY, m_cellsZ;
    std::vector<std::int32_t> m_firstInCell;  // -1 for an empty cell
    std::vector<Placed> m_placed;
};

}  // namespace scatterwright
