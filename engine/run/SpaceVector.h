#pragma once
// Arithmetic on points and directions in scene space, for the camera's view.

#include "engine/run/Position.h"

#include <cmath>

namespace scatterwright {

inline Position operator+(const Position& a, const Position& b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
inline Position operator-(const Position& a, const Position& b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
inline Position operator*(double k, const Position& a) { return {k * a.x, k * a.y, k * a.z}; }
inline double Dot(const Position& a, const Position& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
inline Position Cross(const Position& a, const Position& b)
{
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}
inline double Length(const Position& a) { return std::sqrt(Dot(a, a)); }
// a at unit length; a vector of no length stays as it is.
inline Position Unit(const Position& a)
{
    const double length = Length(a);
    return length > 0 ? (1 / length) * a : a;
}

// The coordinates of v along three directions that span space, found by
// Cramer's rule; nothing when they lie in one plane.
struct Basis3 {
    Position a, b, c;
};
inline bool CoordinatesIn(const Basis3& basis, const Position& v, Position& coordinates)
{
    const double det = Dot(basis.a, Cross(basis.b, basis.c));
    if (std::fabs(det) < 1e-300)
        return false;
    coordinates = {Dot(v, Cross(basis.b, basis.c)) / det, Dot(basis.a, Cross(v, basis.c)) / det,
                   Dot(basis.a, Cross(basis.b, v)) / det};
    return true;
}

}  // namespace scatterwright
