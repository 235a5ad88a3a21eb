#include "engine/placement/SurfaceCover.h"

#include "engine/placement/ApartSizes.h"
#include "engine/placement/KeepApartGrid.h"
#include "engine/placement/SurfaceStand.h"
#include "engine/povray/ClusterCrossings.h"
#include "engine/povray/ObjectSurface.h"
#include "engine/povray/SurfaceCrossings.h"
#include "engine/run/DecimalText.h"
#include "engine/run/SpaceVector.h"
#include "engine/system/ChildProcess.h"
#include "engine/system/Utf8AndBlanks.h"

#include <cmath>
#include <numbers>

namespace scatterwright {

namespace {

// An object whose box reaches further than this has no finite surface to cover.
constexpr double kLargestCoveredSize = 1e6;
// Crossings one copy may pass over (steeper than the limit, at the wrong
// height, refused by the density map or too close to another) before the run
// gives up on it.
constexpr std::size_t kCrossingsPerCopy = 1000;
// Starts of POV-Ray for more crossings when the first ones are used up.
constexpr int kMoreStarts = 4;

// The object's size, or -1 when the scene does not declare it: one row.
ProbeQuestion SizeQuestion(const std::string& name)
{
    ProbeQuestion question;
    question.objects = {name};
    question.sdl = "#ifdef (" + name + ")\r\n  Scatterwright_Probe_Number(vlength(max_extent(" + name
                   + ") - min_extent(" + name + ")))\r\n#else\r\n  Scatterwright_Probe_Number(-1)\r\n#end";
    return question;
}

RunError CoverRefusal(const PlacementOptions& placement, std::string why)
{
    return FieldRunError(RunField::StandOn, RunProblem::NotMeasured, placement.on, std::move(why));
}

RunError TooLittleSurface(const PlacementOptions& placement, std::size_t found, std::size_t copies)
{
    return FieldRunError(RunField::StandOn, RunProblem::CopiesDoNotFit, std::to_string(found),
                         "Only " + std::to_string(found) + " of the " + std::to_string(copies)
                             + " copies found a place on the surface of " + InDoubleQuotes(placement.on)
                             + " in the area box" + GroundLimits(placement) + ". Make the area box cover more of "
                             + InDoubleQuotes(placement.on) + ", or the number of copies smaller or the limits wider.");
}

RunError TooFewCentres(const PlacementOptions& placement, std::size_t found)
{
    return FieldRunError(RunField::ClusterCount, RunProblem::CopiesDoNotFit, std::to_string(found),
                         "Only " + std::to_string(found) + " of the " + std::to_string(placement.clusters.count)
                             + " clusters' centres found a place on the surface of " + InDoubleQuotes(placement.on)
                             + " in the area box" + GroundLimits(placement) + ". Make the area box cover more of "
                             + InDoubleQuotes(placement.on) + ", or the limits wider.");
}

RunError TooLittleSurfaceInClusters(const PlacementOptions& placement, std::size_t found, std::size_t copies,
                                    std::size_t tries)
{
    return FieldRunError(RunField::ClusterRadius, RunProblem::CopiesDoNotFit, std::to_string(found),
                         "Only " + std::to_string(found) + " of the " + std::to_string(copies)
                             + " copies found a place on the surface of " + InDoubleQuotes(placement.on)
                             + " in the area box" + GroundLimits(placement) + " about a centre of their clusters of radius "
                             + ShortestDecimal(placement.clusters.radius) + ": copy " + std::to_string(found + 1)
                             + " found none in " + std::to_string(tries)
                             + " places tried. Make the radius or the area box larger, or the number of copies "
                               "smaller or the limits wider.");
}

// Where a copy may stand, and what its size is multiplied by there.
struct CoverPlace {
    SurfaceCrossing crossing;
    // Below 1 towards the edge of the copy's cluster when the clusters fall off.
    double clusterScale = 1;
};

// The crossings of the object's surface inside the area box, asked of
// POV-Ray a batch at a time: the first batch in the start that also measures
// the copied object when the run has not measured it yet.
class CrossingSupply final {
public:
    CrossingSupply(PlacerInputs& inputs) : m_in(inputs)
    {
        const ReplicationSettings& s = inputs.settings;
        m_box = {{static_cast<double>(s.AreaX1), static_cast<double>(s.AreaY1), static_cast<double>(s.AreaZ1)},
                 {static_cast<double>(s.AreaX2), static_cast<double>(s.AreaY2), static_cast<double>(s.AreaZ2)}};
        m_tools.povray = inputs.paths.povray;
        m_tools.cancel = inputs.cancel;
        m_tools.task = "covering " + InDoubleQuotes(inputs.placement.on);
        // A run that needs more starts than one shares one time limit among them.
        m_tools.deadline = std::chrono::steady_clock::now() + kPovrayTimeLimit;
    }

    const CrossingBox& box() const { return m_box; }

    // The first batch: one crossing a copy when nothing can pass one over,
    // and otherwise room for a quarter of the copies passed over once.
    std::optional<RunError> start(std::size_t copies)
    {
        const PlacementOptions& placement = m_in.placement;
        const bool passesOver = placement.maxSlope < kOverMaxSlope || placement.heights || m_in.density
                                || placement.keepsApart();
        m_wanted = passesOver ? copies + copies / 4 + 64 : copies;
        const ProbeScene scene = MeasureRequestFor(m_in.settings, m_in.paths).scene();
        Probe probe(scene);
        const std::string& target = m_in.placement.on;
        const bool measureCopied = !m_in.objects.find(m_in.settings.ObjectName);
        std::optional<StandingQuestions> standing;
        if (measureCopied)
            standing = AskStandingQuestions(probe, m_in.settings.ObjectName);
        const std::size_t size = probe.ask(SizeQuestion(target));
        const std::size_t centres = gathers() ? probe.ask(centresQuestion()) : 0;
        const std::size_t crossings = probe.ask(crossingsQuestion(m_wanted));
        const ProbeResult result = probe.run(m_tools);
        if (const auto* failure = std::get_if<ProbeFailure>(&result)) {
            if (failure->fault == ProbeFault::Cancelled)
                return CancelledBeforeWriting(RunField::StandOn);
            if (auto notAnObject = NotAnObject(*failure, size, target))
                return FieldRunError(RunField::StandOn, RunProblem::NotAskedOfPovray, target, *std::move(notAnObject));
            const std::size_t named = standing ? standing->extent : SIZE_MAX;
            return FieldRunError(RunField::StandOn, RunProblem::NotMeasured, "",
                                 MeasureFailureOf(*failure, named, m_in.settings.ObjectName).message);
        }
        const ProbeAnswers& answers = std::get<ProbeAnswers>(result);
        if (answers[size].size() != 1 || answers[size][0][0] < 0)
            return FieldRunError(RunField::StandOn, RunProblem::StandOnNotDeclared, target,
                                 "The object " + InDoubleQuotes(target)
                                     + " to cover is not declared in the scene text before the copies.");
        const double extent = answers[size][0][0];
        if (!std::isfinite(extent) || extent > kLargestCoveredSize)
            return CoverRefusal(m_in.placement, "The object " + InDoubleQuotes(target)
                                                    + " has no finite bounds, so its surface cannot be covered. "
                                                      "Give it a bounded_by { … } that holds its finite part.");
        if (standing) {
            const Measurement measured = StandingAnswer(answers, *standing, m_in.settings.ObjectName);
            if (const auto* failure = std::get_if<MeasureFailure>(&measured))
                return FieldRunError(RunField::StandOn, RunProblem::NotMeasured, "", failure->message);
            m_in.objects.add(MeasuredObject(m_in.settings.ObjectName, std::get<ObjectExtent>(measured)));
        }
        if (gathers()) {
            for (const SurfaceCrossing& centre : SurfaceCrossingsAnswer(answers[centres]))
                m_centres.push_back(centre.point);
            if (m_centres.size() < static_cast<std::size_t>(placement.clusters.count))
                return TooFewCentres(placement, m_centres.size());
        }
        m_batch = crossingsAnswer(answers[crossings]);
        if (m_batch.empty())
            return CoverRefusal(m_in.placement, "No random line through " + InDoubleQuotes(target)
                                                    + " crossed its surface inside the area box. Move the area "
                                                      "box over "
                                                    + InDoubleQuotes(target) + ".");
        return std::nullopt;
    }

    // The next crossing; a further start of POV-Ray when the batch is used up,
    // none when those starts found no more.
    std::variant<std::optional<CoverPlace>, RunError> next()
    {
        if (m_next == m_batch.size()) {
            if (m_starts == kMoreStarts)
                return std::optional<CoverPlace>();
            ++m_starts;
            m_wanted *= 2;
            Probe probe(MeasureRequestFor(m_in.settings, m_in.paths).scene());
            const std::size_t crossings = probe.ask(crossingsQuestion(m_wanted));
            const ProbeResult result = probe.run(m_tools);
            if (const auto* failure = std::get_if<ProbeFailure>(&result))
                return failure->fault == ProbeFault::Cancelled
                           ? CancelledBeforeWriting(RunField::StandOn)
                           : FieldRunError(RunField::StandOn, RunProblem::NotMeasured, "", failure->message);
            m_batch = crossingsAnswer(std::get<ProbeAnswers>(result)[crossings]);
            m_next = 0;
            if (m_batch.empty())
                return std::optional<CoverPlace>();
        }
        return std::optional<CoverPlace>(m_batch[m_next++]);
    }

    // Whether the copies gather in clusters, about centres found in the first start.
    bool gathers() const { return m_in.placement.clusters.gathers(); }

private:
    // A long thin object meets a line through its bounding sphere about
    // once in four; an area box over part of it, less often still.
    static std::size_t MaxLines(std::size_t wanted) { return std::max<std::size_t>(20000, 16 * wanted); }

    // The lines' own random stream is seeded from the run's, after every copy's draws.
    std::uint32_t seed() const { return static_cast<std::uint32_t>(m_in.source.next() * 4294967296.0); }

    static ProbeQuestion IfDeclared(const std::string& name, ProbeQuestion question)
    {
        question.sdl = "#ifdef (" + name + ")\r\n" + question.sdl + "#end";
        return question;
    }

    // The clusters' centres, spread over the surface as the copies of an even
    // cover are, at a slope and height a copy may stand at.
    ProbeQuestion centresQuestion() const
    {
        const PlacementOptions& placement = m_in.placement;
        ClusterCentresRequest request;
        request.count = static_cast<std::size_t>(placement.clusters.count);
        request.maxLines = MaxLines(request.count);
        request.seed = seed();
        request.box = m_box;
        request.limits.maxSlope = placement.maxSlope;
        if (placement.heights)
            request.limits.heights = std::pair(placement.heights->from, placement.heights->to);
        return IfDeclared(placement.on, ClusterCentresQuestion(placement.on, request));
    }

    // Crossings spread evenly by area, or gathered about the centres: those of
    // the same start, or after it those the first start found.
    ProbeQuestion crossingsQuestion(std::size_t wanted) const
    {
        if (gathers()) {
            GatheredCrossingsRequest request;
            request.radius = m_in.placement.clusters.radius;
            request.wanted = wanted;
            request.maxLines = MaxLines(wanted);
            request.seed = seed();
            request.box = m_box;
            return IfDeclared(m_in.placement.on, GatheredCrossingsQuestion(m_in.placement.on, request, m_centres));
        }
        CrossingsRequest request;
        request.wanted = wanted;
        request.maxLines = MaxLines(wanted);
        request.seed = seed();
        request.box = m_box;
        return IfDeclared(m_in.placement.on, SurfaceCrossingsQuestion(m_in.placement.on, request));
    }

    // The places, shrunk by their distance in space from their centre when the clusters fall off.
    std::vector<CoverPlace> crossingsAnswer(const ProbeRows& rows) const
    {
        std::vector<CoverPlace> places;
        if (!gathers()) {
            for (const SurfaceCrossing& crossing : SurfaceCrossingsAnswer(rows))
                places.push_back({crossing});
            return places;
        }
        for (const GatheredCrossing& gathered : GatheredCrossingsAnswer(rows)) {
            const Position from = gathered.crossing.point - m_centres.at(gathered.cluster);
            places.push_back({gathered.crossing, ClusterShrink(m_in.placement.clusters, Length(from))});
        }
        return places;
    }

    PlacerInputs& m_in;
    CrossingBox m_box;
    ProbeTools m_tools;
    std::vector<CoverPlace> m_batch;
    // The clusters' centres, once the first start found them.
    std::vector<Position> m_centres;
    std::size_t m_next = 0;
    std::size_t m_wanted = 0;
    int m_starts = 0;
};

bool PassesFilters(const PlacerInputs& in, const SurfaceCrossing& crossing)
{
    const PlacementOptions& placement = in.placement;
    // From 0 on a level top to 180 under a level underside.
    if (SlopeDegrees(crossing.normal) > placement.maxSlope)
        return false;
    if (placement.heights && (crossing.point.y < placement.heights->from || crossing.point.y > placement.heights->to))
        return false;
    if (!in.density)
        return true;
    const ReplicationSettings& s = in.settings;
    const auto fraction = [](double value, double lower, double upper) {
        return upper > lower ? (value - lower) / (upper - lower) : 0;
    };
    const double chance = in.density->chanceAt(fraction(crossing.point.x, s.AreaX1, s.AreaX2),
                                               fraction(crossing.point.z, s.AreaZ1, s.AreaZ2));
    return chance >= 1 || (chance > 0 && in.source.next() < chance);
}

}  // namespace

std::optional<RunError> CoverObject(PlacerInputs& inputs, std::vector<PlacedCopy>& copies)
{
    CrossingSupply supply(inputs);
    if (auto refusal = supply.start(copies.size()))
        return refusal;
    const ApartSizes sizes(inputs.settings, inputs.placement, inputs.objects, inputs.reference);
    std::optional<KeepApartGrid> grid;
    if (inputs.placement.keepsApart()) {
        double largest = 1;
        for (const PlacedCopy& copy : copies)
            largest = std::max(largest, sizes.mostOf(copy));
        grid.emplace(supply.box().lowest, supply.box().highest, inputs.placement.apart, largest, copies.size());
    }
    const auto tooLittle = [&](std::size_t found, std::size_t tries) {
        return supply.gathers()
                   ? TooLittleSurfaceInClusters(inputs.placement, found, copies.size(), tries)
                   : TooLittleSurface(inputs.placement, found, copies.size());
    };
    for (std::size_t i = 0; i < copies.size(); ++i) {
        PlacedCopy& copy = copies[i];
        const MeasuredObject* object = inputs.objects.find(
            copy.values.variety.object.empty() ? std::string_view(inputs.settings.ObjectName) : copy.values.variety.object);
        double lift = ToFifteenDigits(-copy.pose.lowestShaped(object->restingPoints()));
        bool placed = false;
        std::size_t tries = 0;
        for (; tries < kCrossingsPerCopy && !placed; ++tries) {
            if (inputs.cancel && inputs.cancel->IsCancelled())
                return CancelledBeforeWriting(RunField::StandOn);
            auto next = supply.next();
            if (auto* refusal = std::get_if<RunError>(&next))
                return *refusal;
            const auto& place = std::get<std::optional<CoverPlace>>(next);
            if (!place)
                return tooLittle(i, tries);
            const SurfaceCrossing* crossing = &place->crossing;
            if (!PassesFilters(inputs, *crossing))
                continue;
            if (place->clusterScale != copy.values.clusterScale) {
                // Shrunk as its place about its centre says, the copy rests its new lowest point.
                copy.values.clusterScale = place->clusterScale;
                copy.pose = CopyPose::Of(copy.values, inputs.settings, inputs.placement.turn);
                lift = ToFifteenDigits(-copy.pose.lowestShaped(object->restingPoints()));
            }
            copy.pose.alignTo(lift == 0 ? 0 : lift, TurnTowards(crossing->normal, inputs.placement.align),
                              crossing->point);
            placed = !grid || grid->hasRoomFor(copy.pose.origin(), sizes.of(copy));
        }
        if (!placed)
            return tooLittle(i, tries);
        if (grid)
            grid->add(copy.pose.origin(), sizes.of(copy));
    }
    return std::nullopt;
}

}  // namespace scatterwright
