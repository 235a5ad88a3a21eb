#include "engine/placement/ApartSizes.h"

#include "engine/povray/ObjectMeasure.h"

#include <algorithm>
#include <cmath>

namespace scatterwright {

bool CopiesAreTipped(const ReplicationSettings& settings, const PlacementOptions& placement)
{
    return settings.Variety.lean > 0 || (placement.standsOnObject() && placement.align > 0)
           || placement.coversObject();
}

bool CopiesStandUpright(const ReplicationSettings& settings, const PlacementOptions& placement)
{
    return StaysUpright(settings.RandomObjectRotation, placement.turn) && !CopiesAreTipped(settings, placement);
}

ApartSizes::ApartSizes(const ReplicationSettings& settings, const PlacementOptions& placement,
                       const MeasuredObjects& objects, const std::string& reference)
    : m_settings(settings),
      m_objects(objects),
      m_reference(reference),
      m_upright(CopiesStandUpright(settings, placement))
{
    // Tipped copies stand as upright copies do, on their ground or in the box,
    // only reaching further out: kept across the ground by their placed box
    // when it was measured, and otherwise in space by their largest scale.
    const MeasuredObject* measured = objects.find(reference);
    // Copies over every side of an object face every way: only space tells them apart.
    if (CopiesAreTipped(settings, placement) && StaysUpright(settings.RandomObjectRotation, placement.turn) && measured
        && !placement.coversObject())
        m_referenceReach = KeepApartDistance(measured->extent, true) / 2;
    m_measure = m_upright || m_referenceReach > 0 ? ApartMeasure::AcrossTheGround : ApartMeasure::InSpace;
}

double ApartSizes::objectFactor(const std::string& object, const std::string& reference) const
{
    const MeasuredObject* measured = m_objects.find(object);
    const MeasuredObject* given = m_objects.find(reference);
    if (!measured || !given || object == reference)
        return 1;
    const bool acrossTheGround = m_measure == ApartMeasure::AcrossTheGround;
    const double first = KeepApartDistance(given->extent, acrossTheGround);
    return first > 0 ? KeepApartDistance(measured->extent, acrossTheGround) / first : 1;
}

const MeasuredObject* ApartSizes::measuredObjectOf(const PlacedCopy& copy) const
{
    return m_objects.find(copy.values.variety.object.empty() ? std::string_view(m_settings.ObjectName)
                                                             : copy.values.variety.object);
}

double ApartSizes::widthAndHeight(const PlacedCopy& copy) const
{
    const CopyValues& values = copy.values;
    const double width = std::fabs(AppliedComponent(WidthScale(values.variety, m_settings, values.s)));
    if (m_upright)
        return width;
    return std::max(width, std::fabs(AppliedComponent(HeightScale(values.variety, m_settings, values.s))));
}

double ApartSizes::of(const PlacedCopy& copy) const
{
    const MeasuredObject* object = measuredObjectOf(copy);
    if (m_referenceReach > 0 && object)
        return copy.pose.reachAcross(object->corners()) / copy.values.clusterScale / m_referenceReach;
    const std::string name = object ? object->name : m_settings.ObjectName;
    return widthAndHeight(copy) * objectFactor(name, m_reference);
}

double ApartSizes::mostOf(const PlacedCopy& copy) const
{
    const MeasuredObject* object = measuredObjectOf(copy);
    // However the copy is turned about its origin, it reaches no further than its farthest point.
    if (m_referenceReach > 0 && object)
        return copy.pose.reachInSpace(object->corners()) / copy.values.clusterScale / m_referenceReach;
    return of(copy);
}

double ApartSizes::of(const StandingCopy& copy, double runApart) const
{
    // Its own run's distance was given for that run's first object of the mix,
    // or for its one object; a copy of a run that kept none counts at this
    // run's distance, by its object's size against this run's.
    if (!copy.apart)
        return copy.scale * objectFactor(copy.object, m_reference);
    const double factor = copy.firstOfMix.empty() ? 1 : objectFactor(copy.object, copy.firstOfMix);
    return copy.scale * *copy.apart / runApart * factor;
}

}  // namespace scatterwright
