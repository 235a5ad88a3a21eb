#include "engine/placement/KeepApartGrid.h"

#include <algorithm>
#include <cmath>

namespace scatterwright {

namespace {

// Cells along one axis when the box spans `extent` with cells of `size`.
// Cells along one axis when the box spans `extent` with cells of `size`;
// counted in a double, which cannot overflow however far apart the corners lie.
double CellsAlong(double extent, double size)
{
    const double cells = std::floor(extent / size) + 1;
    return extent > 0 && std::isfinite(cells) ? cells : extent > 0 ? HUGE_VAL : 1;
}

}  // namespace

KeepApartGrid::KeepApartGrid(const Position& lowest, const Position& highest, double distance, double largestScale,
                             std::size_t copies)
    : m_distance(distance),
      m_lowest(lowest)
{
    // Whole-number positions never come closer than 1 on a differing axis, so
    // cells below that gain nothing; the floor also keeps the divisions finite.
    m_cellSize = std::max(distance * largestScale, 1e-3);
    const double extentX = highest.x - lowest.x, extentY = highest.y - lowest.y, extentZ = highest.z - lowest.z;
    // About two cells per copy: sparse enough that a cell holds few copies,
    // small enough that an empty region costs little memory.
    const double mostCells = 2.0 * static_cast<double>(copies) + 64;
    double cellsX = 1, cellsY = 1, cellsZ = 1;
    // A box no finite cell can span is one cell: slow, yet right.
    while (std::isfinite(m_cellSize)) {
        cellsX = CellsAlong(extentX, m_cellSize);
        cellsY = CellsAlong(extentY, m_cellSize);
        cellsZ = CellsAlong(extentZ, m_cellSize);
        if (cellsX * cellsY * cellsZ <= mostCells)
            break;
        m_cellSize *= 1.5;
    }
    if (!std::isfinite(m_cellSize))
        cellsX = cellsY = cellsZ = 1;
    m_cellsX = static_cast<std::int64_t>(cellsX);
    m_cellsY = static_cast<std::int64_t>(cellsY);
    m_cellsZ = static_cast<std::int64_t>(cellsZ);
    m_firstInCell.assign(static_cast<std::size_t>(m_cellsX * m_cellsY * m_cellsZ), -1);
    m_placed.reserve(copies);
}

KeepApartGrid::CellIndex KeepApartGrid::cellOf(const Position& position) const
{
    // Clamping keeps neighbours neighbours: two positions less than a cell
    // apart still land in the same or adjacent cells.
    const auto along = [this](double offset, std::int64_t cells) {
        const double index = std::floor(offset / m_cellSize);
        return static_cast<std::int64_t>(std::clamp(index, 0.0, static_cast<double>(cells - 1)));
    };
    return {along(position.x - m_lowest.x, m_cellsX), along(position.y - m_lowest.y, m_cellsY),
            along(position.z - m_lowest.z, m_cellsZ)};
}

std::size_t KeepApartGrid::slot(std::int64_t x, std::int64_t y, std::int64_t z) const
{
    return static_cast<std::size_t>((z * m_cellsY + y) * m_cellsX + x);
}

bool KeepApartGrid::crowdsCell(std::size_t cell, const Position& position, double scale) const
{
    for (std::int32_t i = m_firstInCell[cell]; i >= 0; i = m_placed[static_cast<std::size_t>(i)].nextInCell) {
        const Placed& other = m_placed[static_cast<std::size_t>(i)];
        const double bound = m_distance * (scale + other.scale) / 2;
        const double dx = position.x - other.position.x;
        const double dy = position.y - other.position.y;
        const double dz = position.z - other.position.z;
        if (dx * dx + dy * dy + dz * dz < bound * bound)
            return true;
    }
    return false;
}

bool KeepApartGrid::hasRoomFor(const Position& position, double scale) const
{
    const CellIndex centre = cellOf(position);
    const std::int64_t x0 = std::max<std::int64_t>(centre.x - 1, 0), x1 = std::min(centre.x + 1, m_cellsX - 1);
    const std::int64_t y0 = std::max<std::int64_t>(centre.y - 1, 0), y1 = std::min(centre.y + 1, m_cellsY - 1);
    const std::int64_t z0 = std::max<std::int64_t>(centre.z - 1, 0), z1 = std::min(centre.z + 1, m_cellsZ - 1);
    for (std::int64_t z = z0; z <= z1; ++z)
        for (std::int64_t y = y0; y <= y1; ++y)
            for (std::int64_t x = x0; x <= x1; ++x)
                if (crowdsCell(slot(x, y, z), position, scale))
                    return false;
    return true;
}

void KeepApartGrid::add(const Position& position, double scale)
{
    const CellIndex cell = cellOf(position);
    std::int32_t& first = m_firstInCell[slot(cell.x, cell.y, cell.z)];
    m_placed.push_back({position, scale, first});
    first = static_cast<std::int32_t>(m_placed.size() - 1);
}

}  // namespace scatterwright
