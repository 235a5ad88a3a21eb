#include "engine/placement/PlacedRun.h"

#include "engine/placement/DensityMap.h"
#include "engine/catalogue/ColorPalette.h"
#include "engine/placement/KeepCopiesApart.h"
#include "engine/placement/LeanedLowest.h"
#include "engine/placement/PlacesToAvoid.h"
#include "engine/placement/RunCamera.h"
#include "engine/placement/StandingCopies.h"
#include "engine/placement/SurfaceStand.h"
#include "engine/run/DecimalText.h"
#include "engine/povray/MeasureCache.h"
#include "engine/povray/ObjectMeasure.h"
#include "engine/povray/ObjectSurface.h"
#include "engine/povray/SurfacePoints.h"
#include "engine/run/ReplicationRun.h"
#include "engine/system/PlainFile.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <fcntl.h>

#include <memory>
#include <vector>

namespace scatterwright {

namespace {

std::optional<RunError> CheckFloor(const ReplicationSettings& settings, const PlacementOptions& placement)
{
    const bool upright = StaysUpright(settings.RandomObjectRotation, placement.turn);
    if (placement.onFloor && !upright)
        return FieldRunError(RunField::OnFloor, RunProblem::FloorNeedsUpright, "");
    if (placement.standsOnObject() && !upright)
        return FieldRunError(RunField::StandOn, RunProblem::FloorNeedsUpright, "");
    return std::nullopt;
}

// A lean tips copies from upright after their turn about Y, and turns about X
// or Z would leave no upright to lean from.
std::optional<RunError> CheckLean(const ReplicationSettings& settings, const PlacementOptions& placement)
{
    if (settings.Variety.lean > 0 && settings.RandomObjectRotation && !placement.turn.yAlone())
        return FieldRunError(RunField::Lean, RunProblem::LeanNeedsUpright, "");
    return std::nullopt;
}

// The rows random colours are drawn from: the palette's, every one of whose
// patterns must match a colour of the catalogue.
std::variant<ColorTable, RunError> PaletteForRun(const ReplicationSettings& settings, const ColorTable& colors)
{
    if (!settings.RandomObjectColors || settings.Variety.colors.empty())
        return colors;
    if (auto pattern = PatternMatchingNothing(colors, settings.Variety.colors))
        return FieldRunError(RunField::Colors, RunProblem::MatchesNoColor, *pattern);
    return PaletteOf(colors, settings.Variety.colors);
}

std::variant<ObjectExtent, RunError> MeasureForFloor(const ReplicationSettings& settings, const RunPaths& paths,
                                                     RunField field)
{
    MeasureTools tools;
    tools.povray = paths.povray;
    tools.cancel = paths.cancel;
    tools.cacheFolder = paths.cacheFolder;
    Measurement measured = MeasureStandingCached(MeasureRequestFor(settings, paths), tools);
    if (auto* failure = std::get_if<MeasureFailure>(&measured)) {
        RunError refusal = MeasuringRefusal(*failure);
        refusal.field = field;
        return refusal;
    }
    return std::get<ObjectExtent>(measured);
}

// The scene file's text; a missing file holds none.
bool ReadSceneText(const std::string& path, std::string& text)
{
    const PlainFile file = PlainFile::Open(path, O_RDONLY);
    if (!file.isOpen())
        return file.openError() == ENOENT;
    return ReadAll(file.descriptor(), text) == 0;
}

// The copies the scene file already holds, for a run appended to it that
// keeps apart: each at its own run's distance, or this run's when its run
// kept none, given as the scale that makes this run's distance theirs.
std::vector<CopyPlace> StandingPlaces(const ReplicationSettings& settings, const PlacementOptions& placement)
{
    std::string scene;
    // A scene file that cannot be read is refused by the run itself, naming it.
    if (settings.CreateMode || !placement.keepsApart() || !ReadSceneText(settings.SelectedFile, scene))
        return {};
    std::vector<CopyPlace> places;
    for (const StandingCopy& copy : StandingCopies(scene))
        places.push_back({copy.scale * copy.apart.value_or(placement.apart) / placement.apart, copy.position});
    return places;
}

// How far value lies from lower towards upper, 0 to 1; a box with no extent has all its places at 0.
double Fraction(double value, double lower, double upper)
{
    return upper > lower ? (value - lower) / (upper - lower) : 0;
}

// Draws of one copy's place that the density map may refuse before the run gives up on it.
constexpr int kMaxDensityDraws = 100000;

RunError DensityRefusal(const PlacementOptions& placement, std::size_t placed, std::size_t copies)
{
    return FieldRunError(RunField::DensityMap, RunProblem::CopiesDoNotFit, std::to_string(placed),
                         "Only " + std::to_string(placed) + " of the " + std::to_string(copies)
                             + " copies found a place that the density map \"" + placement.densityMap
                             + "\" lets them stand in, after " + std::to_string(kMaxDensityDraws)
                             + " draws each. Lighten the map.");
}

std::variant<std::optional<DensityMap>, RunError> ReadDensityMap(const PlacementOptions& placement)
{
    if (placement.densityMap.empty())
        return std::optional<DensityMap>();
    auto read = DensityMap::Read(placement.densityMap);
    if (auto* refused = std::get_if<std::string>(&read))
        return FileRunError(RunField::DensityMap, placement.densityMap, *refused);
    return std::optional<DensityMap>(std::get<DensityMap>(std::move(read)));
}

// An object measured for the placement: its box, and when copies lean on the
// floor, points of its surface, whose lowest depends on each copy's lean.
struct MeasuredObject {
    ObjectExtent extent;
    std::vector<Position> surface;
};

// What the placement knows of the objects it places.
struct MeasuredObjects {
    // The object to replicate, measured for the floor, when nothing more is needed of it.
    std::optional<ObjectExtent> floor;
    // Each object of the mix, in its order, or the one object when copies lean
    // on the floor; and each one's keep-apart distance over the run's.
    std::vector<MeasuredObject> each;
    std::vector<double> apartFactors;
};

// The objects measured in one POV-Ray start, which also finds an object the
// scene text does not declare; with surface, each one's surface points too.
std::variant<std::vector<MeasuredObject>, RunError> MeasureObjects(const ReplicationSettings& settings,
                                                                   const RunPaths& paths,
                                                                   const std::vector<std::string>& names, bool surface,
                                                                   RunField field)
{
    Probe probe(MeasureRequestFor(settings, paths).scene());
    // Each extent with its real lowest and highest points, as the floor rule takes them.
    std::vector<std::pair<StandingQuestions, std::size_t>> questions;
    for (const std::string& name : names) {
        const StandingQuestions standing = AskStandingQuestions(probe, name);
        questions.emplace_back(standing, surface ? probe.ask(SurfacePointsQuestion(name)) : 0);
    }
    ProbeTools tools;
    tools.povray = paths.povray;
    tools.cancel = paths.cancel;
    tools.task = names.size() == 1 ? MeasuringTask(names.front()) : "measuring the objects of the mix";
    const ProbeResult result = probe.run(tools);
    if (const auto* failure = std::get_if<ProbeFailure>(&result)) {
        if (failure->fault == ProbeFault::Cancelled)
            return CancelledBeforeWriting(field);
        for (std::size_t i = 0; i < names.size(); ++i)
            if (MeasureFailureOf(*failure, questions[i].first.extent, names[i]).fault == MeasureFault::NotDeclared)
                return FieldRunError(field, RunProblem::NotDeclared, names[i]);
        return FieldRunError(field, RunProblem::NotMeasured, "", failure->message);
    }
    const ProbeAnswers& answers = std::get<ProbeAnswers>(result);
    std::vector<MeasuredObject> measured;
    for (std::size_t i = 0; i < names.size(); ++i) {
        const Measurement extent = StandingAnswer(answers, questions[i].first, names[i]);
        if (const auto* failure = std::get_if<MeasureFailure>(&extent))
            return FieldRunError(field, RunProblem::NotMeasured, "", failure->message);
        measured.push_back({std::get<ObjectExtent>(extent), {}});
        if (surface)
            measured.back().surface = SurfacePointsAnswer(answers[questions[i].second]);
    }
    return measured;
}

// Each object of the mix keeps the run's distance in proportion to its own
// measured size against the first object's, for which the distance is given:
// a measured distance fits every object, a typed one keeps its margin.
std::vector<double> ApartFactors(const std::vector<MeasuredObject>& mix, bool upright)
{
    std::vector<double> factors;
    const double first = mix.empty() ? 0 : KeepApartDistance(mix.front().extent, upright);
    for (const MeasuredObject& object : mix)
        factors.push_back(first > 0 ? KeepApartDistance(object.extent, upright) / first : 1);
    return factors;
}

// Whether copies stand upright, so that keeping apart is measured across the ground.
bool CopiesStandUpright(const ReplicationSettings& settings, const PlacementOptions& placement)
{
    return StaysUpright(settings.RandomObjectRotation, placement.turn) && settings.Variety.lean == 0;
}

// POV-Ray starts that each decide the places of the copies the one before refused.
constexpr int kMaxAvoidRounds = 100;

// Where POV-Ray is asked about the places to avoid: the scene the copies follow.
struct AvoidAsking {
    ProbeScene scene;
    ProbeTools tools;
};

AvoidAsking AvoidAskingFor(const ReplicationSettings& settings, const RunPaths& paths)
{
    AvoidAsking asking{MeasureRequestFor(settings, paths).scene(), {}};
    asking.tools.povray = paths.povray;
    asking.tools.cancel = paths.cancel;
    asking.tools.task = "finding the places to avoid";
    return asking;
}

RunError AvoidRefusal(const PlacementOptions& placement, std::size_t placed, std::size_t copies)
{
    std::string names;
    for (const std::string& name : placement.avoid)
        names += (names.empty() ? "" : ", ") + name;
    return FieldRunError(RunField::Avoid, RunProblem::CopiesDoNotFit, std::to_string(placed),
                         "Only " + std::to_string(placed) + " of the " + std::to_string(copies)
                             + " copies found a place away from " + names
                             + ". Make the area box larger, or the "
                               "margin or the number of copies smaller.");
}

Position PositionOf(const CopyValues& values)
{
    return {static_cast<double>(values.x), values.restingY.value_or(values.y), static_cast<double>(values.z)};
}

// Positions drawn ahead from the run's sequence, as redraws would draw them,
// with the surface below each, traced in batches: a copy that misses takes the
// next, so the copies come out as if each redraw were traced on its own, in a
// few starts of POV-Ray instead of one per redraw.
class GroundStream final {
public:
    // A position drawn, and whether the density map keeps it.
    struct Drawn {
        CopyValues values;
        bool kept = true;
    };
    GroundStream(const GroundProbe& probe, const std::function<Drawn()>& draw) : m_probe(probe), m_draw(draw) {}

    // Draws the first batch, traced with the probe's first start.
    GroundPoints drawFirst(std::size_t count)
    {
        drawBatch(count);
        return pointsOf(m_drawn);
    }
    void takeFirstHits(GroundHits hits) { m_hits = std::move(hits); }

    struct Candidate {
        Drawn drawn;
        std::optional<SurfaceHit> hit;
    };
    // The next redraw with its hit; a further start of POV-Ray when the batch is used up.
    std::variant<Candidate, RunError> next()
    {
        if (m_next == m_drawn.size()) {
            // Doubling the batch keeps the starts few however many redraws a run needs.
            const std::size_t count = std::max<std::size_t>(64, 2 * m_drawn.size());
            m_drawn.clear();
            m_next = 0;
            drawBatch(count);
            if (auto failure = m_probe.trace(pointsOf(m_drawn), m_hits))
                return *failure;
        }
        const std::size_t i = m_next++;
        return Candidate{m_drawn[i], i < m_hits.size() ? m_hits[i] : std::nullopt};
    }

private:
    void drawBatch(std::size_t count)
    {
        m_drawn.reserve(count);
        for (std::size_t i = 0; i < count; ++i)
            m_drawn.push_back(m_draw());
    }
    static GroundPoints pointsOf(const std::vector<Drawn>& drawn)
    {
        GroundPoints points;
        points.reserve(drawn.size());
        for (const Drawn& each : drawn)
            points.emplace_back(each.values.x, each.values.z);
        return points;
    }

    const GroundProbe& m_probe;
    std::function<Drawn()> m_draw;
    std::vector<Drawn> m_drawn;  // x, y and z set only
    GroundHits m_hits;
    std::size_t m_next = 0;
};

class Placer final {
public:
    Placer(const ReplicationSettings& settings, const ColorTable& colors, const PlacementOptions& placement,
           RandomSource& source, const RunPaths& paths, const MeasuredObjects& measured,
           std::vector<CopyPlace> standing, const std::optional<DensityMap>& density, const AvoidAsking& avoid)
        : m_settings(settings),
          m_colors(colors),
          m_placement(placement),
          m_source(source),
          m_probe(settings, placement, paths),
          m_measured(measured),
          m_standing(std::move(standing)),
          m_density(density),
          m_avoid(avoid)
    {}

    // Every copy drawn in order, stood on the floor or on an object, and kept
    // apart; a refusal when the area box cannot take them all.
    std::optional<RunError> place()
    {
        m_copies.reserve(static_cast<std::size_t>(std::max<int>(m_settings.Replications, 0)));
        const std::size_t copies = static_cast<std::size_t>(std::max<int>(m_settings.Replications, 0));
        for (int i = 1; i <= m_settings.Replications; ++i) {
            m_copies.push_back(DrawCopy(m_source, m_settings, m_colors));
            if (!placeByDensity(m_copies.back()))
                return DensityRefusal(m_placement, m_copies.size() - 1, copies);
            if (m_placement.onFloor)
                m_copies.back().restingY = restingHeight(m_copies.back(), m_settings.AreaY1);
        }
        if (m_placement.standsOnObject())
            return standOnObject();
        if (!m_placement.avoid.empty())
            if (auto refusal = avoidPlaces())
                return refusal;
        if (!m_placement.keepsApart())
            return std::nullopt;

        std::vector<CopyPlace> places;
        places.reserve(m_copies.size());
        for (const CopyValues& copy : m_copies)
            places.push_back({scaleOf(copy), PositionOf(copy)});
        const auto fitted = KeepCopiesApart(
            places, m_placement.apart, [this](std::size_t i) { return redraw(i); }, apartMeasure(), m_standing);
        if (m_densityGaveUp)
            return DensityRefusal(m_placement, m_copies.size() - 1, copies);
        if (m_avoidGaveUp)
            return AvoidRefusal(m_placement, m_copies.size() - 1, copies);
        if (fitted)
            return FieldRunError(RunField::KeepApart, RunProblem::CopiesDoNotFit, std::to_string(*fitted),
                                 "Only " + std::to_string(*fitted) + " of the " + std::to_string(m_copies.size())
                                     + " copies fit in the area box kept " + ShortestDecimal(m_placement.apart)
                                     + " apart. Make the box larger, or the distance or the "
                                       "number of copies smaller.");
        return std::nullopt;
    }

    std::vector<CopyValues> takeCopies() { return std::move(m_copies); }

private:
    std::size_t mixIndex(const CopyValues& copy) const
    {
        const std::vector<MixEntry>& mix = m_settings.Variety.mix;
        for (std::size_t i = 0; i < mix.size(); ++i)
            if (mix[i].object == copy.variety.object)
                return i;
        return 0;
    }

    // The scale the keep-apart distance is taken at: the copy's largest, as
    // POV-Ray applies it, times its object's share of the distance.
    double scaleOf(const CopyValues& copy) const
    {
        const double width = AppliedComponent(WidthScale(copy.variety, m_settings, copy.s));
        const double height = AppliedComponent(HeightScale(copy.variety, m_settings, copy.s));
        const double factor = m_measured.apartFactors.empty() ? 1 : m_measured.apartFactors[mixIndex(copy)];
        return std::max(std::fabs(width), std::fabs(height)) * factor;
    }

    // The height at which the copy rests its lowest point on groundY.
    double restingHeight(const CopyValues& copy, double groundY) const
    {
        const MeasuredObject* object = m_measured.each.empty() ? nullptr : &m_measured.each[mixIndex(copy)];
        const ObjectExtent& extent = object ? object->extent : *m_measured.floor;
        const CopyVariety& variety = copy.variety;
        if (!variety.size && !variety.stretch && !variety.lean)
            return HeightOnFloor(extent, m_settings.RandomObjectSizes ? copy.s : 1, groundY);
        const double width = AppliedComponent(WidthScale(variety, m_settings, copy.s));
        const double height = AppliedComponent(HeightScale(variety, m_settings, copy.s));
        const bool traced = object && !object->surface.empty();
        const double y = ToFifteenDigits(
            groundY - LowestHeight(traced ? object->surface : CornersOf(extent), width, height, variety.lean));
        return y == 0 ? 0 : y;
    }

    // Upright copies stand side by side: only their distance across the ground tells whether they touch.
    ApartMeasure apartMeasure() const
    {
        const bool upright =
            CopiesStandUpright(m_settings, m_placement) && !(m_placement.standsOnObject() && m_placement.align > 0);
        return upright ? ApartMeasure::AcrossTheGround : ApartMeasure::InSpace;
    }

    bool findsGround(const std::optional<SurfaceHit>& hit) const
    {
        if (!hit || SlopeDegrees(hit->normal) > m_placement.maxSlope)
            return false;
        return !m_placement.heights
               || (hit->point.y >= m_placement.heights->from && hit->point.y <= m_placement.heights->to);
    }

    // Each copy in turn takes its own position, or else the next redraw, until
    // one finds ground that passes the filters and keeps the distance.
    std::optional<RunError> standOnObject()
    {
        GroundStream stream(m_probe, [this] {
            GroundStream::Drawn drawn;
            drawPosition(drawn.values);
            drawn.kept = keptByDensity(drawn.values);
            return drawn;
        });
        GroundPoints first;
        first.reserve(m_copies.size());
        for (const CopyValues& copy : m_copies)
            first.emplace_back(copy.x, copy.z);
        // Room for a quarter of the copies missing once, traced in the first start as well.
        const GroundPoints ahead = stream.drawFirst(m_copies.size() / 4 + 64);
        first.insert(first.end(), ahead.begin(), ahead.end());
        GroundHits hits;
        auto measured = m_probe.measure(first, hits);
        if (auto* refusal = std::get_if<RunError>(&measured))
            return *refusal;
        if (m_measured.each.empty())
            m_measured.floor = std::get<ObjectExtent>(measured);
        hits.resize(first.size());
        stream.takeFirstHits(GroundHits(hits.begin() + static_cast<std::ptrdiff_t>(m_copies.size()), hits.end()));

        std::optional<KeepApartGrid> grid;
        if (m_placement.keepsApart())
            fillGrid(grid);
        // Whether any trace met the object at all, which tells a surface missed from ground too steep or too full.
        bool metSurface = false;
        std::size_t tried = 0;
        for (std::size_t i = 0; i < m_copies.size(); ++i) {
            CopyValues& copy = m_copies[i];
            std::optional<SurfaceHit> hit = hits[i];
            metSurface = metSurface || hit.has_value();
            ++tried;
            for (int tries = 1; !(findsGround(hit) && hasRoom(grid, copy, *hit)); ++tries) {
                if (tries == kTriesPerCopy)
                    return metSurface ? NoGroundRefusal(i, m_copies.size(), m_placement)
                                      : MissedRefusal(tried, m_settings, m_placement);
                auto candidate = stream.next();
                if (auto* failure = std::get_if<RunError>(&candidate))
                    return *failure;
                const auto& drawn = std::get<GroundStream::Candidate>(candidate);
                metSurface = metSurface || drawn.hit.has_value();
                ++tried;
                copy.x = drawn.drawn.values.x;
                copy.y = drawn.drawn.values.y;
                copy.z = drawn.drawn.values.z;
                // A place the density map refuses counts as one without ground.
                hit = drawn.drawn.kept ? drawn.hit : std::nullopt;
            }
            standOn(copy, *hit);
            if (grid)
                grid->add(measuredPosition(*hit), scaleOf(copy));
        }
        return std::nullopt;
    }

    // The grid over the area box, holding the copies the scene already has.
    void fillGrid(std::optional<KeepApartGrid>& grid) const
    {
        const Position lowest{static_cast<double>(m_settings.AreaX1), 0, static_cast<double>(m_settings.AreaZ1)};
        const Position highest{static_cast<double>(m_settings.AreaX2), 0, static_cast<double>(m_settings.AreaZ2)};
        double largest = 1;
        for (const CopyValues& copy : m_copies)
            largest = std::max(largest, scaleOf(copy));
        for (const CopyPlace& place : m_standing)
            largest = std::max(largest, place.scale);
        grid.emplace(lowest, highest, m_placement.apart, largest, m_copies.size() + m_standing.size());
        for (const CopyPlace& place : m_standing)
            grid->add(apartMeasure() == ApartMeasure::AcrossTheGround ? Position{place.position.x, 0, place.position.z}
                                                                      : place.position,
                      place.scale);
    }

    Position measuredPosition(const SurfaceHit& hit) const
    {
        return apartMeasure() == ApartMeasure::AcrossTheGround ? Position{hit.point.x, 0, hit.point.z} : hit.point;
    }

    bool hasRoom(const std::optional<KeepApartGrid>& grid, const CopyValues& copy, const SurfaceHit& hit) const
    {
        return !grid || grid->hasRoomFor(measuredPosition(hit), scaleOf(copy));
    }

    void standOn(CopyValues& copy, const SurfaceHit& hit) const
    {
        if (m_placement.align == 0) {
            copy.restingY = restingHeight(copy, hit.point.y);
            return;
        }
        copy.aligned =
            CopyValues::Aligned{restingHeight(copy, 0), TurnTowards(hit.normal, m_placement.align), hit.point};
    }

    // A new position for copy i, drawn as the first was: x, y, z, with y
    // drawn even for a copy on the floor, so that each redraw takes three
    // draws, and then as many as the density map asks for.
    Position redraw(std::size_t i)
    {
        CopyValues& copy = m_copies[i];
        // POV-Ray answered for the places it was asked about; a place drawn
        // now keeps out of the avoided objects' boxes, grown by the margin.
        for (int draw = 0; draw < kMaxDensityDraws; ++draw) {
            drawPosition(copy);
            if (!placeByDensity(copy))
                m_densityGaveUp = true;
            if (!WithinReach(m_avoidReach, PositionOf(copy)))
                return PositionOf(copy);
        }
        m_avoidGaveUp = true;
        return PositionOf(copy);
    }

    // Rounds of one POV-Ray start each: every copy's place asked about, then
    // the places of those refused drawn again and asked about, until none is.
    std::optional<RunError> avoidPlaces()
    {
        std::vector<std::size_t> asked(m_copies.size());
        for (std::size_t i = 0; i < asked.size(); ++i)
            asked[i] = i;
        for (int round = 0; round < kMaxAvoidRounds && !asked.empty(); ++round) {
            std::vector<Position> places;
            for (const std::size_t i : asked)
                places.push_back(PositionOf(m_copies[i]));
            auto answer =
                AskAvoidedPlaces(m_avoid.scene, m_placement.avoid, m_placement.avoidMargin, places, m_avoid.tools);
            if (auto* failure = std::get_if<ProbeFailure>(&answer))
                return failure->fault == ProbeFault::Cancelled
                           ? CancelledBeforeWriting(RunField::Avoid)
                           : FieldRunError(RunField::Avoid, RunProblem::NotAskedOfPovray, "", failure->message);
            const AvoidedPlaces& avoided = std::get<AvoidedPlaces>(answer);
            m_avoidReach = avoided.reach;
            std::vector<std::size_t> refused;
            for (std::size_t k = 0; k < asked.size(); ++k) {
                if (!avoided.refused[k])
                    continue;
                drawPosition(m_copies[asked[k]]);
                if (!placeByDensity(m_copies[asked[k]]))
                    return DensityRefusal(m_placement, asked[k], m_copies.size());
                refused.push_back(asked[k]);
            }
            asked = std::move(refused);
        }
        if (!asked.empty())
            return AvoidRefusal(m_placement, m_copies.size() - asked.size(), m_copies.size());
        return std::nullopt;
    }

    void drawPosition(CopyValues& copy)
    {
        copy.x = RandInt(m_source, m_settings.AreaX1, m_settings.AreaX2);
        copy.y = RandInt(m_source, m_settings.AreaY1, m_settings.AreaY2);
        copy.z = RandInt(m_source, m_settings.AreaZ1, m_settings.AreaZ2);
    }

    // One draw after the copy's own decides whether the map keeps its place;
    // a place refused is drawn again, as a copy too close to another is.
    bool placeByDensity(CopyValues& copy)
    {
        if (!m_density)
            return true;
        for (int draw = 0; draw < kMaxDensityDraws; ++draw) {
            if (keptByDensity(copy))
                return true;
            drawPosition(copy);
        }
        return false;
    }

    bool keptByDensity(const CopyValues& copy)
    {
        if (!m_density)
            return true;
        const double chance = m_density->chanceAt(Fraction(copy.x, m_settings.AreaX1, m_settings.AreaX2),
                                                  Fraction(copy.z, m_settings.AreaZ1, m_settings.AreaZ2));
        // White always keeps and black never does: neither needs a draw.
        return chance >= 1 || (chance > 0 && m_source.next() < chance);
    }

    const ReplicationSettings& m_settings;
    const ColorTable& m_colors;
    const PlacementOptions& m_placement;
    RandomSource& m_source;
    GroundProbe m_probe;
    MeasuredObjects m_measured;
    std::vector<CopyPlace> m_standing;
    const std::optional<DensityMap>& m_density;
    const AvoidAsking& m_avoid;
    std::vector<ObjectExtent> m_avoidReach;
    bool m_densityGaveUp = false;
    bool m_avoidGaveUp = false;
    std::vector<CopyValues> m_copies;
};

}  // namespace

RunError MeasuringRefusal(const MeasureFailure& failure)
{
    if (failure.fault == MeasureFault::Cancelled)
        return CancelledBeforeWriting(RunField::OnFloor);
    return FieldRunError(RunField::OnFloor, RunProblem::NotMeasured, "", failure.message);
}

WrittenPlacement WrittenPlacementOf(const PlacementOptions& placement, const VarietyOptions& variety)
{
    return {PlacementComment(placement, VarietyRecord(variety)), placement.turn};
}

bool PlacementAsksPovray(const ReplicationSettings& settings, const PlacementOptions& placement)
{
    return placement.onFloor || placement.standsOnObject() || !placement.avoid.empty() || !settings.Variety.mix.empty();
}

std::variant<PlacedCopies, RunError> PlaceCopies(const ReplicationSettings& settings, const ColorTable& catalogue,
                                                 const PlacementOptions& placement, RandomSource& source,
                                                 const RunPaths& paths, const std::optional<ObjectExtent>& measured)
{
    if (auto refusal = RefuseMissingInput(settings, catalogue, paths))
        return *refusal;
    if (auto refusal = CheckFloor(settings, placement))
        return *refusal;
    if (auto refusal = CheckLean(settings, placement))
        return *refusal;
    auto palette = PaletteForRun(settings, catalogue);
    if (auto* refusal = std::get_if<RunError>(&palette))
        return *refusal;
    // The drawer may outlive this call: what it draws with is its own, and
    // the objects and colours its copies name stay with it.
    struct Draws {
        ReplicationSettings settings;
        ColorTable colors;
        std::optional<SeededSource> seeded;
    };
    auto own = std::make_shared<Draws>();
    own->settings = settings;
    own->colors = std::get<ColorTable>(std::move(palette));
    const ColorTable& colors = own->colors;
    if (placement.seed)
        own->seeded.emplace(*placement.seed);
    RandomSource& draws = own->seeded ? static_cast<RandomSource&>(*own->seeded) : source;
    const WrittenPlacement written = WrittenPlacementOf(placement, settings.Variety);

    auto density = ReadDensityMap(placement);
    if (auto* refusal = std::get_if<RunError>(&density))
        return *refusal;
    const std::optional<DensityMap>& densityMap = std::get<std::optional<DensityMap>>(density);

    MeasuredObjects objects;
    const bool leanOnFloor = placement.onFloor && settings.Variety.lean > 0;
    if (!settings.Variety.mix.empty() || leanOnFloor) {
        std::vector<std::string> names;
        for (const MixEntry& entry : settings.Variety.mix)
            names.push_back(entry.object);
        if (names.empty())
            names.push_back(settings.ObjectName);
        auto each = MeasureObjects(settings, paths, names, leanOnFloor,
                                   settings.Variety.mix.empty() ? RunField::OnFloor : RunField::MixObject);
        if (auto* refusal = std::get_if<RunError>(&each))
            return *refusal;
        objects.each = std::get<std::vector<MeasuredObject>>(std::move(each));
        if (!settings.Variety.mix.empty())
            objects.apartFactors = ApartFactors(objects.each, CopiesStandUpright(settings, placement));
    }
    if (placement.view.frame && !settings.CreateMode)
        return FieldRunError(RunField::Frame, RunProblem::CreateModeOnly, "");
    std::optional<SceneCamera> camera;
    if (placement.view.usesCamera()) {
        const RunField asking = placement.view.frame          ? RunField::Frame
                                : placement.view.inViewMargin ? RunField::InViewMargin
                                                              : RunField::ThinNear;
        auto found = CameraForRun(settings, placement.view, paths, asking);
        if (auto* refusal = std::get_if<RunError>(&found))
            return *refusal;
        camera = std::get<std::optional<SceneCamera>>(std::move(found));
    }
    // The object's box, for the floor and for a camera that sees every copy whole.
    if ((placement.onFloor || placement.view.frame) && objects.each.empty()) {
        if (measured) {
            objects.floor = measured;
        } else {
            auto extent = MeasureForFloor(settings, paths, placement.onFloor ? RunField::OnFloor : RunField::Frame);
            if (auto* refusal = std::get_if<RunError>(&extent))
                return *refusal;
            objects.floor = std::get<ObjectExtent>(extent);
        }
    }

    std::vector<CopyValues> copies;
    if (!placement.keepsApart() && !placement.onFloor && !placement.standsOnObject() && !densityMap
        && placement.avoid.empty()) {
        // Nothing needs to see every copy first: each is drawn as it is written.
        if (!placement.view.frame)
            return PlacedCopies{
                written, [own, &draws, settings](std::int16_t) { return DrawCopy(draws, settings, own->colors); }};
        // The camera that frames them comes before the first.
        const CopyDraws drawer(own->settings, own->colors);
        copies.reserve(static_cast<std::size_t>(settings.Replications));
        for (int i = 0; i < settings.Replications; ++i)
            copies.push_back(drawer.draw(draws));
    } else {
        const AvoidAsking avoid = AvoidAskingFor(settings, paths);
        Placer placer(own->settings, colors, placement, draws, paths, objects, StandingPlaces(settings, placement),
                      densityMap, avoid);
        if (auto refusal = placer.place())
            return *refusal;
        copies = placer.takeCopies();
    }
    WrittenPlacement framed = written;
    if (placement.view.frame) {
        std::vector<ObjectExtent> extents;
        std::vector<std::string> names;
        for (const MeasuredObject& object : objects.each)
            extents.push_back(object.extent);
        for (const MixEntry& entry : settings.Variety.mix)
            names.push_back(entry.object);
        if (extents.empty())
            extents.push_back(*objects.floor);
        const std::vector<Ball> balls = FramedBalls(settings, copies, extents, names);
        framed.camera = FramingCameraLines(settings, camera, balls, placement.view.aspect);
    }
    auto shared = std::make_shared<const std::vector<CopyValues>>(std::move(copies));
    return PlacedCopies{framed, [own, shared](std::int16_t i) { return (*shared)[static_cast<std::size_t>(i - 1)]; }};
}

std::optional<RunError> RunReplication(const ReplicationSettings& settings, const PlacedCopies& placed,
                                       RunObserver& observer, const RunPaths& paths)
{
    return RunReplication(settings, placed.written, placed.drawCopy, observer, paths);
}

std::optional<RunError> RunReplication(const ReplicationSettings& settings, const ColorTable& catalogue,
                                       const PlacementOptions& placement, RandomSource& source, RunObserver& observer,
                                       const RunPaths& paths, const std::optional<ObjectExtent>& measured)
{
    auto placed = PlaceCopies(settings, catalogue, placement, source, paths, measured);
    if (auto* refusal = std::get_if<RunError>(&placed))
        return *refusal;
    return RunReplication(settings, std::get<PlacedCopies>(placed), observer, paths);
}

}  // namespace scatterwright
