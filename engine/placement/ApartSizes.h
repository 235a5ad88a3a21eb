#pragma once
// How far each copy keeps from the others: a scale of the run's keep-apart
// distance, taken from the copy's own pose. Upright copies stand side by side
// whatever their heights, so they keep apart across the ground by their
// footprint's width, as wide as the stretch leaves it. Copies that lean or are
// turned to their surface keep apart across the ground by how far their
// placed box reaches out. Copies turned about other axes keep apart in space.

#include "engine/placement/KeepCopiesApart.h"
#include "engine/placement/MeasuredObjects.h"
#include "engine/placement/PlacementOptions.h"
#include "engine/placement/StandingCopies.h"
#include "engine/run/ObjectBlock.h"

#include <string>

namespace scatterwright {

// Whether copies stand upright: turned about Y alone or not at all, with no
// lean and not turned towards the surface they stand on.
bool CopiesStandUpright(const ReplicationSettings& settings, const PlacementOptions& placement);

// Whether copies are tipped from upright by a lean or by turning to their surface.
bool CopiesAreTipped(const ReplicationSettings& settings, const PlacementOptions& placement);

class ApartSizes final {
public:
    // reference: the object the run's distance is given for, its first object of the mix or its one object.
    ApartSizes(const ReplicationSettings& settings, const PlacementOptions& placement, const MeasuredObjects& objects,
               const std::string& reference);

    ApartMeasure measure() const { return m_measure; }

    // The scale of the distance a placed copy keeps: its size before its
    // cluster's falloff shrinks it, so that a redraw that shrinks it more or
    // less keeps the distance it had, and no clump crowds closer than asked.
    double of(const PlacedCopy& copy) const;
    // The most that of() can give for the copy whatever its turn towards a surface.
    double mostOf(const PlacedCopy& copy) const;
    // The same for a copy an earlier run wrote, counted by its own run's
    // distance and by its own object's measured size.
    double of(const StandingCopy& copy, double runApart) const;

private:
    // The keep-apart distance of the object over the reference's, as measured; 1 when either was not measured.
    double objectFactor(const std::string& object, const std::string& reference) const;
    const MeasuredObject* measuredObjectOf(const PlacedCopy& copy) const;
    double widthAndHeight(const PlacedCopy& copy) const;

    const ReplicationSettings& m_settings;
    const MeasuredObjects& m_objects;
    std::string m_reference;
    bool m_upright;
    // Tipped copies measured from their placed box: the reference's reach across the ground at scale 1.
    double m_referenceReach = 0;
    ApartMeasure m_measure;
};

}  // namespace scatterwright
