#include "engine/placement/CopyPlacer.h"

#include "engine/placement/ApartSizes.h"
#include "engine/placement/FootprintGround.h"
#include "engine/placement/GroundStream.h"
#include "engine/placement/KeepApartGrid.h"
#include "engine/placement/KeepCopiesApart.h"
#include "engine/placement/PlacesToAvoid.h"
#include "engine/placement/RunCamera.h"
#include "engine/placement/SurfaceCover.h"
#include "engine/run/SpaceVector.h"
#include "engine/placement/SurfaceStand.h"
#include "engine/povray/ObjectSurface.h"
#include "engine/run/DecimalText.h"
#include "engine/system/ChildProcess.h"
#include "engine/system/Utf8AndBlanks.h"

#include <algorithm>
#include <cmath>
#include <deque>
#include <map>
#include <memory>
#include <numbers>

namespace scatterwright {

namespace {

// Draws of one copy's place that the density map may refuse before the run gives up on it.
constexpr int kMaxDensityDraws = 100000;

// POV-Ray starts that each decide the places of the copies the one before refused.
constexpr int kMaxAvoidRounds = 100;

// How far value lies from lower towards upper, 0 to 1; a box with no extent has all its places at 0.
double Fraction(double value, double lower, double upper)
{
    return upper > lower ? (value - lower) / (upper - lower) : 0;
}

RunError DensityRefusal(const PlacementOptions& placement, std::size_t placed, std::size_t copies)
{
    if (placement.densityMap.empty()) {
        const bool inView = placement.view.inViewMargin.has_value();
        const std::string where = inView && placement.view.thin
                                      ? "the camera sees and thinning with the distance from it kept"
                                  : inView ? "the camera sees"
                                           : "that thinning with the distance from the camera kept";
        return FieldRunError(inView ? RunField::InViewMargin : RunField::ThinFar, RunProblem::CopiesDoNotFit,
                             std::to_string(placed),
                             "Only " + std::to_string(placed) + " of the " + std::to_string(copies)
                                 + " copies found a place " + where + ", after " + std::to_string(kMaxDensityDraws)
                                 + " draws each. "
                                 + (inView ? "Turn the camera towards the area box, or widen the margin."
                                           : "Thin out farther from the camera, or move it nearer to the area box."));
    }
    return FieldRunError(RunField::DensityMap, RunProblem::CopiesDoNotFit, std::to_string(placed),
                         "Only " + std::to_string(placed) + " of the " + std::to_string(copies)
                             + " copies found a place that the density map \"" + placement.densityMap
                             + "\" lets them stand in, after " + std::to_string(kMaxDensityDraws)
                             + " draws each. Lighten the map.");
}

RunError AvoidRefusal(const PlacementOptions& placement, std::size_t placed, std::size_t copies, int draws)
{
    std::string names;
    for (const std::string& name : placement.avoid)
        names += (names.empty() ? "" : ", ") + name;
    return FieldRunError(RunField::Avoid, RunProblem::CopiesDoNotFit, std::to_string(placed),
                         "Only " + std::to_string(placed) + " of the " + std::to_string(copies)
                             + " copies found a place away from " + names + ", after "
                             + std::to_string(draws)
                             + " draws each. Make the area box larger, or the "
                               "margin or the number of copies smaller.");
}

RunError ApartRefusal(const PlacementOptions& placement, std::size_t fitted, std::size_t copies)
{
    return FieldRunError(RunField::KeepApart, RunProblem::CopiesDoNotFit, std::to_string(fitted),
                         "Only " + std::to_string(fitted) + " of the " + std::to_string(copies)
                             + " copies fit in the area box kept " + ShortestDecimal(placement.apart)
                             + " apart. Make the box larger, or the distance or the "
                               "number of copies smaller.");
}

// The objects measured in the same start as the placer's first questions,
// and the keep-apart distance measured from them.
std::optional<RunError> TakeMeasured(PlacerInputs& in, const ProbeResult& result)
{
    if (!in.measureAlong)
        return std::nullopt;
    auto measured = in.measureAlong->take(result);
    if (auto* refusal = std::get_if<RunError>(&measured))
        return *refusal;
    for (MeasuredObject& object : std::get<std::vector<MeasuredObject>>(measured))
        if (!in.objects.find(object.name))
            in.objects.add(std::move(object));
    if (in.measureApart)
        in.placement.apart = MeasuredApartDistance(in.objects.find(in.reference)->extent,
                                                   StaysUpright(in.settings.RandomObjectRotation, in.placement.turn));
    in.measureAlong.reset();
    return std::nullopt;
}

// How finely a place computed from POV-Ray's answers is kept and written: see PlaceDecimals.
int PlaceDecimalsOf(const ReplicationSettings& s)
{
    return PlaceDecimals(std::max({std::fabs(s.AreaX2 - s.AreaX1), std::fabs(s.AreaY2 - s.AreaY1),
                                   std::fabs(s.AreaZ2 - s.AreaZ1)}));
}

// The copy, posed as it is drawn, resting its lowest point on the floor of the area box.
void RestOnFloor(CopyPose& pose, const PlacerInputs& in, const CopyValues& values)
{
    const MeasuredObject* object =
        in.objects.find(values.variety.object.empty() ? std::string_view(in.settings.ObjectName) : values.variety.object);
    pose.standAtHeight(RoundToDecimals(RestingHeight(pose, *object, in.settings.AreaY1), PlaceDecimalsOf(in.settings)));
}

// A copy's pose in the area box from its values, resting on the floor when the copies do.
CopyPose PosedCopy(const PlacerInputs& in, const CopyValues& values)
{
    CopyPose pose = CopyPose::Of(values, in.settings, in.placement.turn);
    if (in.placement.onFloor)
        RestOnFloor(pose, in, values);
    return pose;
}

RunError ClusterRefusal(const PlacementOptions& placement, std::size_t placed, std::size_t copies)
{
    return FieldRunError(RunField::ClusterRadius, RunProblem::CopiesDoNotFit, std::to_string(placed),
                         "Only " + std::to_string(placed) + " of the " + std::to_string(copies)
                             + " copies found a place in the area box about a centre of their clusters of radius "
                             + ShortestDecimal(placement.clusters.radius) + ", after "
                             + std::to_string(kMaxClusterDraws)
                             + " draws each. Make the radius smaller or the area box larger.");
}

std::string DensityReason(const PlacementOptions& placement)
{
    return "found no place that the density map " + InDoubleQuotes(placement.densityMap) + " lets them stand in";
}

std::string AvoidReason(const PlacementOptions& placement)
{
    std::string names;
    for (const std::string& name : placement.avoid)
        names += (names.empty() ? "" : ", ") + name;
    return "found no place away from " + names;
}

// Keeps the copies before the first that found no place, and says why the rest were left out.
void KeepFirst(std::vector<PlacedCopy>& copies, std::size_t placed, std::string why, std::vector<LeftOut>& leftOut)
{
    if (placed >= copies.size())
        return;
    leftOut.push_back({copies.size() - placed, std::move(why)});
    copies.resize(placed);
}

// Upright copies stand side by side: only their distance across the ground tells whether they touch.
Position Measured(const Position& position, ApartMeasure measure)
{
    return measure == ApartMeasure::AcrossTheGround ? Position{position.x, 0, position.z} : position;
}

// The draws of a copy's place: x, y and z, for copies in clusters the three
// of a place about a centre, then as many as the density map asks for.
class PlaceDraws final {
public:
    PlaceDraws(const PlacerInputs& inputs)
        : m_in(inputs),
          m_x(inputs.settings.AreaX1, inputs.settings.AreaX2, inputs.settings.AreaX2Exact,
              inputs.settings.PositionDecimals),
          m_y(inputs.settings.AreaY1, inputs.settings.AreaY2, inputs.settings.AreaY2Exact,
              inputs.settings.PositionDecimals),
          m_z(inputs.settings.AreaZ1, inputs.settings.AreaZ2, inputs.settings.AreaZ2Exact,
              inputs.settings.PositionDecimals)
    {
        const ViewOptions& view = inputs.placement.view;
        if (inputs.camera && view.inViewMargin)
            m_view.emplace(*inputs.camera, *view.inViewMargin);
        if (inputs.camera)
            m_thin = view.thin;
    }

    void drawPosition(CopyValues& copy) const
    {
        copy.x = m_x.of(m_in.source.next());
        copy.y = m_y.of(m_in.source.next());
        copy.z = m_z.of(m_in.source.next());
        gather(copy);
    }

    // Copies in clusters take their place across the ground about a centre,
    // with draws after their own; once the clusters give up, the copy keeps
    // its place and the run ends with their refusal.
    void gather(CopyValues& copy) const
    {
        if (!m_in.clusters)
            return;
        if (const auto place = m_in.clusters->draw(m_in.source)) {
            copy.x = place->at[0];
            copy.z = place->at[1];
            copy.clusterScale = ClusterShrink(m_in.placement.clusters, place->distance);
        }
    }

    // The area box across the ground, as its positions are drawn.
    Position lowest() const { return {m_x.lowest(), 0, m_z.lowest()}; }
    Position highest() const { return {m_x.highest(), 0, m_z.highest()}; }

    // One draw after the copy's own keeps its place by the density map's
    // chance times that of thinning with its distance from the camera; a
    // chance of 1 or 0 needs no draw.
    bool keptByDensity(const CopyValues& copy) const
    {
        if (!m_in.density && !m_thin)
            return true;
        double chance = 1;
        if (m_in.density)
            chance = m_in.density->chanceAt(Fraction(copy.x, m_x.lowest(), m_x.highest()),
                                            Fraction(copy.z, m_z.lowest(), m_z.highest()));
        if (m_thin && chance > 0) {
            const Position at{copy.x, copy.y, copy.z};
            const double distance = Length(at - m_in.camera->location);
            chance *= std::clamp((m_thin->farthest - distance) / (m_thin->farthest - m_thin->nearest), 0.0, 1.0);
        }
        return chance >= 1 || (chance > 0 && m_in.source.next() < chance);
    }

    // Whether the copy, posed where it is drawn, lies at least partly in the
    // camera's widened view; copies standing on an object are asked once they stand.
    bool seen(const CopyValues& copy) const
    {
        if (!m_view || m_in.placement.standsOnObject())
            return true;
        CopyPose pose = CopyPose::Of(copy, m_in.settings, m_in.placement.turn);
        const MeasuredObject& object = objectOf(copy);
        if (m_in.placement.onFloor)
            pose.standAtHeight(RestingHeight(pose, object, m_in.settings.AreaY1));
        return m_view->seesPart(PlacedBox(pose, object.extent));
    }

    // The same for a copy posed as it stands.
    bool seenStanding(const PlacedCopy& copy) const
    {
        return !m_view || m_view->seesPart(PlacedBox(copy.pose, objectOf(copy.values).extent));
    }

    // A place the camera does not see, or one the chances refuse, is drawn
    // again, as a copy too close to another is. False when every draw was
    // refused, or the run was cancelled.
    bool placeByDensity(CopyValues& copy) const
    {
        if (!m_in.density && !m_thin && !m_view)
            return true;
        for (int draw = 0; draw < kMaxDensityDraws && !cancelled(); ++draw) {
            if (seen(copy) && keptByDensity(copy))
                return true;
            drawPosition(copy);
        }
        return false;
    }

    bool cancelled() const { return m_in.cancel && m_in.cancel->IsCancelled(); }

private:
    const MeasuredObject& objectOf(const CopyValues& copy) const
    {
        const MeasuredObject* object = m_in.objects.find(
            copy.variety.object.empty() ? std::string_view(m_in.settings.ObjectName) : copy.variety.object);
        return object ? *object : *m_in.objects.find(m_in.settings.ObjectName);
    }

    const PlacerInputs& m_in;
    std::optional<CameraView> m_view;
    std::optional<ThinningRange> m_thin;
    PositionDraw m_x, m_y, m_z;
};

// Copies in the area box, or on its floor.
class BoxPlacer final {
public:
    BoxPlacer(PlacerInputs& inputs, std::vector<PlacedCopy>& copies)
        : m_in(inputs),
          m_draws(inputs),
          m_copies(copies)
    {}

    std::optional<RunError> place()
    {
        if (!m_in.placement.avoid.empty())
            if (auto refusal = avoidPlaces())
                return refusal;
        m_sizes.emplace(m_in.settings, m_in.placement, m_in.objects, m_in.reference);
        if (m_in.placement.keepsApart())
            return keepApart();
        return std::nullopt;
    }

private:
    // The copy's pose at its place, resting on the floor when the copies do.
    void moveTo(std::size_t i, const CopyValues& at)
    {
        PlacedCopy& copy = m_copies[i];
        copy.values.x = at.x;
        copy.values.y = at.y;
        copy.values.z = at.z;
        if (at.clusterScale != copy.values.clusterScale) {
            // Shrunk as its new place about its centre says, the copy is posed again.
            copy.values.clusterScale = at.clusterScale;
            copy.pose = PosedCopy(m_in, copy.values);
            return;
        }
        const double height = copy.pose.origin().y;
        copy.pose.moveTo(at.x, at.y, at.z);
        if (m_in.placement.onFloor)
            copy.pose.standAtHeight(height);
    }

    Position positionOf(std::size_t i) const { return m_copies[i].pose.origin(); }

    std::optional<RunError> keepApart()
    {
        std::vector<CopyPlace> places;
        places.reserve(m_copies.size());
        for (std::size_t i = 0; i < m_copies.size(); ++i)
            places.push_back({m_sizes->of(m_copies[i]), positionOf(i)});
        std::vector<CopyPlace> standing;
        for (const StandingCopy& copy : m_in.standing)
            standing.push_back({m_sizes->of(copy, m_in.placement.apart), copy.position});
        const auto fitted = KeepCopiesApart(
            places, m_in.placement.apart, [this](std::size_t i) { return redraw(i); }, m_sizes->measure(), standing,
            m_in.cancel);
        if (m_draws.cancelled())
            return CancelledBeforeWriting(RunField::KeepApart);
        if (m_in.placement.asManyAsFit) {
            // The copies before the first that found no place, for whichever reason.
            const std::pair<std::optional<std::size_t>, std::string> gaveUp[] =
                {{m_densityGaveUp, DensityReason(m_in.placement)},
                 {m_avoidGaveUp, AvoidReason(m_in.placement)},
                 {fitted, "found no room in the area box kept " + ShortestDecimal(m_in.placement.apart) + " apart"}};
            const auto first = std::min_element(std::begin(gaveUp), std::end(gaveUp), [](const auto& a, const auto& b) {
                return a.first.value_or(SIZE_MAX) < b.first.value_or(SIZE_MAX);
            });
            if (first->first)
                KeepFirst(m_copies, *first->first, first->second, m_in.leftOut);
            return std::nullopt;
        }
        if (m_densityGaveUp)
            return DensityRefusal(m_in.placement, m_copies.size() - 1, m_copies.size());
        if (m_avoidGaveUp)
            return AvoidRefusal(m_in.placement, m_copies.size() - 1, m_copies.size(), kMaxDensityDraws);
        if (fitted)
            return ApartRefusal(m_in.placement, *fitted, m_copies.size());
        return std::nullopt;
    }

    // A redraw of a copy's place as the run's sequence gives it: x, y and z,
    // then as many draws as the density map asks for; kept false when the map
    // refused every draw.
    struct Redrawn {
        CopyValues at;
        bool kept = true;
    };
    Redrawn drawAgain(const CopyValues& from)
    {
        if (!m_ahead.empty()) {
            Redrawn next = m_ahead.front();
            m_ahead.pop_front();
            return next;
        }
        Redrawn next{from, true};
        m_draws.drawPosition(next.at);
        next.kept = m_draws.placeByDensity(next.at);
        return next;
    }

    // A new position for copy i, drawn as the first was: x, y, z, with y
    // drawn even for a copy on the floor, so that each redraw takes three
    // draws, and then as many as the density map asks for.
    Position redraw(std::size_t i)
    {
        // POV-Ray answered for the places it was asked about; a place drawn
        // now keeps out of the avoided objects' boxes, grown by the margin.
        for (int draw = 0; draw < kMaxDensityDraws && !m_draws.cancelled(); ++draw) {
            const Redrawn next = drawAgain(m_copies[i].values);
            if (!next.kept && !m_draws.cancelled() && !m_densityGaveUp)
                m_densityGaveUp = i;
            moveTo(i, next.at);
            if (!WithinReach(m_avoidReach, positionOf(i)))
                return positionOf(i);
        }
        if (!m_draws.cancelled() && !m_avoidGaveUp)
            m_avoidGaveUp = i;
        return positionOf(i);
    }

    // One start of POV-Ray for the places, and for the objects still to measure.
    std::variant<AvoidedPlaces, RunError> ask(const std::vector<Position>& places)
    {
        ProbeTools tools;
        tools.povray = m_in.paths.povray;
        tools.cancel = m_in.cancel;
        tools.task = "finding the places to avoid";
        // A run that needs more starts than one shares one time limit among them.
        tools.deadline = m_deadline;
        Probe probe(MeasureRequestFor(m_in.settings, m_in.paths).scene());
        if (m_in.measureAlong)
            m_in.measureAlong->ask(probe);
        const AvoidQuestions asked =
            AskAvoidQuestions(probe, m_in.placement.avoid, m_in.placement.avoidMargin, places);
        const ProbeResult result = probe.run(tools);
        if (auto refusal = AvoidedNotAnObject(result, asked))
            return *refusal;
        if (auto refusal = TakeMeasured(m_in, result))
            return *refusal;
        auto answer = std::holds_alternative<ProbeFailure>(result)
                          ? std::variant<AvoidedPlaces, ProbeFailure>(std::get<ProbeFailure>(result))
                          : AvoidAnswers(std::get<ProbeAnswers>(result), asked);
        if (auto* failure = std::get_if<ProbeFailure>(&answer))
            return failure->fault == ProbeFault::Cancelled
                       ? CancelledBeforeWriting(RunField::Avoid)
                       : FieldRunError(RunField::Avoid, RunProblem::NotAskedOfPovray, "", failure->message);
        return std::get<AvoidedPlaces>(std::move(answer));
    }

    // An object to avoid that POV-Ray reads as no object at all.
    std::optional<RunError> AvoidedNotAnObject(const ProbeResult& result, const AvoidQuestions& asked) const
    {
        const auto* failure = std::get_if<ProbeFailure>(&result);
        if (!failure)
            return std::nullopt;
        for (std::size_t i = 0; i < asked.extents.size(); ++i)
            if (auto notAnObject = NotAnObject(*failure, asked.extents[i], m_in.placement.avoid[i]))
                return FieldRunError(RunField::Avoid, RunProblem::NotAskedOfPovray, m_in.placement.avoid[i],
                                     *std::move(notAnObject));
        return std::nullopt;
    }

    static Position PlaceOf(const CopyValues& at)
    {
        return {static_cast<double>(at.x), static_cast<double>(at.y), static_cast<double>(at.z)};
    }

    // Redraws drawn ahead, up to count, ending early at one the density map refused: who takes it ends the run.
    void drawSpares(std::size_t count, std::vector<Redrawn>& spares)
    {
        for (std::size_t k = 0; k < count && !m_draws.cancelled(); ++k) {
            Redrawn next{m_copies.front().values, true};
            m_draws.drawPosition(next.at);
            next.kept = m_draws.placeByDensity(next.at);
            spares.push_back(next);
            if (!next.kept)
                return;
        }
    }

    // Every copy's place asked about in one start of POV-Ray, with a quarter
    // as many redraws drawn ahead: the rounds of redraws that places refused
    // take are decided from those answers, as rounds of a start each would
    // decide them. Only when the redraws ahead run out does a further start
    // ask about as many again as were drawn before, so that even a run with no
    // place to give takes a few starts until its rounds are spent.
    std::optional<RunError> avoidPlaces()
    {
        if (m_in.placement.onFloor)
            return avoidRoundByRound();
        std::vector<Redrawn> spares;
        drawSpares(m_copies.size() / 4 + 64, spares);
        std::vector<Position> places;
        for (std::size_t i = 0; i < m_copies.size(); ++i)
            places.push_back(positionOf(i));
        for (const Redrawn& spare : spares)
            places.push_back(PlaceOf(spare.at));
        auto first = ask(places);
        if (auto* refusal = std::get_if<RunError>(&first))
            return *refusal;
        const AvoidedPlaces& avoided = std::get<AvoidedPlaces>(first);
        m_avoidReach = avoided.reach;
        const auto copies = static_cast<std::ptrdiff_t>(m_copies.size());
        const std::vector<bool> copiesRefused(avoided.refused.begin(), avoided.refused.begin() + copies);
        std::vector<bool> sparesRefused(avoided.refused.begin() + copies, avoided.refused.end());
        for (;;) {
            const AvoidRounds rounds = DecideAvoidRounds(copiesRefused, sparesRefused, kMaxAvoidRounds);
            for (std::size_t i = 0; i < m_copies.size(); ++i)
                if (rounds.spareOf[i] && !spares[*rounds.spareOf[i]].kept)
                    return m_draws.cancelled() ? CancelledBeforeWriting(RunField::Avoid)
                                               : DensityRefusal(m_in.placement, i, m_copies.size());
            if (!rounds.ranOut) {
                for (std::size_t i = 0; i < m_copies.size(); ++i)
                    if (rounds.spareOf[i])
                        moveTo(i, spares[*rounds.spareOf[i]].at);
                // The redraws left over are the run's next ones, which keeping apart takes first.
                m_ahead.assign(spares.begin() + static_cast<std::ptrdiff_t>(rounds.sparesUsed), spares.end());
                if (rounds.unplaced > 0)
                    return AvoidRefusal(m_in.placement, m_copies.size() - rounds.unplaced, m_copies.size(),
                                        kMaxAvoidRounds);
                return std::nullopt;
            }
            if (m_draws.cancelled())
                return CancelledBeforeWriting(RunField::Avoid);
            const std::size_t before = spares.size();
            drawSpares(before, spares);
            std::vector<Position> more;
            for (std::size_t k = before; k < spares.size(); ++k)
                more.push_back(PlaceOf(spares[k].at));
            auto answer = ask(more);
            if (auto* refusal = std::get_if<RunError>(&answer))
                return *refusal;
            const std::vector<bool>& refused = std::get<AvoidedPlaces>(answer).refused;
            sparesRefused.insert(sparesRefused.end(), refused.begin(), refused.end());
        }
    }

    // Rounds of one POV-Ray start each: every copy's place asked about, then
    // the places of those refused drawn again and asked about, until none is.
    // Copies on the floor keep their own heights, so that a redraw's place is
    // known only once a copy takes it.
    std::optional<RunError> avoidRoundByRound()
    {
        std::vector<std::size_t> asked(m_copies.size());
        for (std::size_t i = 0; i < asked.size(); ++i)
            asked[i] = i;
        // With as many as fit, the copies the density map leaves no place away from them.
        std::vector<std::size_t> withoutDensity;
        for (int round = 0; round < kMaxAvoidRounds && !asked.empty(); ++round) {
            std::vector<Position> places;
            for (const std::size_t i : asked)
                places.push_back(positionOf(i));
            auto answer = ask(places);
            if (auto* refusal = std::get_if<RunError>(&answer))
                return *refusal;
            const AvoidedPlaces& avoided = std::get<AvoidedPlaces>(answer);
            m_avoidReach = avoided.reach;
            std::vector<std::size_t> refused;
            for (std::size_t k = 0; k < asked.size(); ++k) {
                if (!avoided.refused[k])
                    continue;
                CopyValues at = m_copies[asked[k]].values;
                m_draws.drawPosition(at);
                const bool kept = m_draws.placeByDensity(at);
                if (!kept && m_draws.cancelled())
                    return CancelledBeforeWriting(RunField::Avoid);
                if (!kept && !m_in.placement.asManyAsFit)
                    return DensityRefusal(m_in.placement, asked[k], m_copies.size());
                if (!kept) {
                    withoutDensity.push_back(asked[k]);
                    continue;
                }
                moveTo(asked[k], at);
                refused.push_back(asked[k]);
            }
            asked = std::move(refused);
        }
        if (!asked.empty() && !m_in.placement.asManyAsFit)
            return AvoidRefusal(m_in.placement, m_copies.size() - asked.size(), m_copies.size(), kMaxAvoidRounds);
        if (!withoutDensity.empty())
            m_in.leftOut.push_back({withoutDensity.size(), DensityReason(m_in.placement)});
        if (!asked.empty())
            m_in.leftOut.push_back({asked.size(), AvoidReason(m_in.placement)});
        asked.insert(asked.end(), withoutDensity.begin(), withoutDensity.end());
        std::sort(asked.begin(), asked.end());
        for (auto i = asked.rbegin(); i != asked.rend(); ++i)
            m_copies.erase(m_copies.begin() + static_cast<std::ptrdiff_t>(*i));
        return std::nullopt;
    }

    PlacerInputs& m_in;
    PlaceDraws m_draws;
    std::vector<PlacedCopy>& m_copies;
    const std::chrono::steady_clock::time_point m_deadline = std::chrono::steady_clock::now() + kPovrayTimeLimit;
    // Made once the objects are measured, which may be with the first places to avoid.
    std::optional<ApartSizes> m_sizes;
    std::vector<ObjectExtent> m_avoidReach;
    // Redraws drawn ahead and not taken, the first that keeping apart takes.
    std::deque<Redrawn> m_ahead;
    // The first copy a redraw gave up on, for want of a place the map or the avoided objects allow.
    std::optional<std::size_t> m_densityGaveUp;
    std::optional<std::size_t> m_avoidGaveUp;
};

// The stretches of the grids traced about a redraw for copies of one object:
// each stretch its copies have, when they have few, or else steps of a square
// root of 2 from the most down to the least, so that a copy takes a grid at
// most that much wider than it needs.
std::vector<double> AroundStretches(std::vector<double> stretches)
{
    constexpr std::size_t kMostLevels = 6;
    std::sort(stretches.begin(), stretches.end(), std::greater<>());
    stretches.erase(std::unique(stretches.begin(), stretches.end(),
                                [](double a, double b) { return std::fabs(a - b) <= 1e-9 * a; }),
                    stretches.end());
    if (stretches.size() <= kMostLevels)
        return stretches;
    std::vector<double> levels;
    for (double level = stretches.front(); levels.size() < kMostLevels; level /= std::numbers::sqrt2) {
        levels.push_back(level);
        if (level / std::numbers::sqrt2 < stretches.back())
            break;
    }
    return levels;
}

// Copies standing on an object: each in turn takes its own position, or else
// the next redraw, until one finds ground under its whole footprint that
// passes the filters and keeps the distance.
//
// The footprints under the copies' own positions are traced in the start that
// measures the object. Which copy takes a redraw is known only as the copies
// are placed in turn, so the copies are placed again once the footprints of
// the redraws they took are traced: each pass assumes the untraced ones fit,
// and asks for them, and the next few a copy would take if one does not, in
// one further start. The last pass uses traces alone.
class ObjectPlacer final {
public:
    ObjectPlacer(PlacerInputs& inputs, std::vector<PlacedCopy>& copies)
        : m_in(inputs),
          m_draws(inputs),
          m_copies(copies),
          m_probe(inputs.settings, inputs.placement, inputs.paths, inputs.cancel),
          m_placeDecimals(PlaceDecimalsOf(inputs.settings)),
          m_stream(m_probe, [this] {
              GroundStream::Drawn drawn;
              m_draws.drawPosition(drawn.values);
              drawn.kept = m_draws.keptByDensity(drawn.values);
              return drawn;
          },
          [this](const GroundPoints& places) { return aroundQuestion(places); },
          0)
    {
        m_objectNames.push_back(m_in.settings.ObjectName);
        std::vector<std::vector<double>> stretches(1);  // each object's copies' stretches
        for (const PlacedCopy& copy : m_copies) {
            const std::size_t object = footprintPose(copy).object;
            if (object == m_objectNames.size()) {
                m_objectNames.emplace_back(copy.values.variety.object);
                stretches.emplace_back();
            }
            stretches[object].push_back(copy.pose.largestStretch());
            const auto m = copy.pose.matrix();
            m_upright = m_upright && m[1] == 0 && m[3] == 0 && m[5] == 0 && m[7] == 0;
        }
        for (std::size_t object = 0; object < stretches.size(); ++object)
            for (double level : AroundStretches(std::move(stretches[object])))
                m_levels.push_back({object, level});
        m_stream.setLevels(m_levels.size());
    }

    std::optional<RunError> place()
    {
        GroundPoints first;
        first.reserve(m_copies.size());
        std::vector<FootprintPose> own;
        own.reserve(m_copies.size());
        for (const PlacedCopy& copy : m_copies) {
            first.emplace_back(copy.values.x, copy.values.z);
            own.push_back(footprintPose(copy));
        }
        // Room for a quarter of the copies missing once, traced in the first start as well.
        const GroundPoints ahead = m_stream.drawFirst(m_copies.size() / 4 + 64);
        first.insert(first.end(), ahead.begin(), ahead.end());
        std::size_t footprints = 0, around = 0, undersides = 0;
        std::vector<std::vector<FootprintTraces>> aheadAround;
        auto measured = m_probe.measure(
            first, m_hits,
            [&](Probe& probe) {
                if (m_in.measureAlong)
                    m_in.measureAlong->ask(probe);
            },
            [&](const ProbeResult& result) {
                if (const auto* answers = std::get_if<ProbeAnswers>(&result)) {
                    m_ownFootprints = FootprintBelowAnswer((*answers)[footprints]);
                    m_undersides = UndersideAnswer((*answers)[undersides]);
                    aheadAround = GroundAroundAnswer((*answers)[around], ahead, m_levels.size());
                }
                return TakeMeasured(m_in, result);
            },
            [&](Probe& probe) {
                footprints = probe.ask(FootprintBelowQuestion(m_in.placement.on, m_objectNames, own));
                around = probe.ask(aroundQuestion(ahead));
                undersides = probe.ask(UndersideQuestion(m_objectNames));
            });
        if (auto* refusal = std::get_if<RunError>(&measured))
            return *refusal;
        if (!m_in.objects.find(m_in.settings.ObjectName))
            m_in.objects.add(MeasuredObject(m_in.settings.ObjectName, std::get<ObjectExtent>(measured)));
        m_hits.resize(first.size());
        m_ownFootprints.resize(m_copies.size());
        m_stream.takeFirstHits(GroundHits(m_hits.begin() + static_cast<std::ptrdiff_t>(m_copies.size()), m_hits.end()),
                               std::move(aheadAround));

        for (;;) {
            Pass pass{m_copies, {}, {}, false};
            auto refusal = placeAll(pass);
            if (pass.broken || pass.untraced.empty()) {
                if (!pass.broken) {
                    m_copies = std::move(pass.copies);
                    m_in.leftOut.insert(m_in.leftOut.end(), pass.leftOut.begin(), pass.leftOut.end());
                }
                return refusal;
            }
            if (auto failure = traceFootprints(pass.untraced))
                return failure;
        }
    }

private:
    // The traces about a redraw tell the ground under a copy's footprint when
    // at least a 5 x 5 grid's worth start inside its outline.
    static constexpr std::size_t kEnoughTraces = 25;

    // A redraw that a copy took, whose footprint has not been traced.
    using Untraced = std::pair<std::size_t, std::size_t>;  // the copy, the redraw

    // One placing of every copy in turn.
    struct Pass {
        std::vector<PlacedCopy> copies;
        std::vector<LeftOut> leftOut;
        std::vector<Untraced> untraced;
        // POV-Ray failed or the run was cancelled: its refusal stands.
        bool broken = false;
    };

    std::optional<RunError> placeAll(Pass& pass)
    {
        const ApartSizes sizes(m_in.settings, m_in.placement, m_in.objects, m_in.reference);
        std::optional<KeepApartGrid> grid;
        if (m_in.placement.keepsApart())
            fillGrid(grid, sizes, pass.copies);
        // Whether any trace met the object at all, which tells a surface missed from ground too steep or too full.
        bool metSurface = false;
        std::size_t tried = 0;
        std::size_t nextRedraw = 0;
        for (std::size_t i = 0; i < pass.copies.size(); ++i) {
            PlacedCopy& copy = pass.copies[i];
            const MeasuredObject& object = objectOf(copy);
            double lowest = copy.pose.lowestShaped(object.restingPoints());
            std::optional<SurfaceHit> hit = placed(m_hits[i]);
            std::optional<std::size_t> redraw;
            metSurface = metSurface || hit.has_value();
            ++tried;
            for (int tries = 1; !(findsGround(hit) && restsOnFootprint(pass, i, redraw, object, lowest, *hit)
                                  && hasRoom(grid, sizes, copy) && m_draws.seenStanding(copy));
                 ++tries) {
                if (m_draws.cancelled()) {
                    pass.broken = true;
                    return CancelledBeforeWriting(RunField::StandOn);
                }
                if (tries == kTriesPerCopy && m_in.placement.asManyAsFit) {
                    KeepFirst(pass.copies, i,
                              "found no ground on " + InDoubleQuotes(m_in.placement.on) + " in the area box"
                                  + GroundLimits(m_in.placement),
                              pass.leftOut);
                    return std::nullopt;
                }
                if (tries == kTriesPerCopy)
                    return metSurface ? NoGroundRefusal(i, pass.copies.size(), m_in.placement)
                                      : MissedRefusal(tried, m_in.settings, m_in.placement);
                redraw = nextRedraw++;
                auto candidate = redrawAt(*redraw);
                if (auto* failure = std::get_if<RunError>(&candidate)) {
                    pass.broken = true;
                    return *failure;
                }
                const GroundStream::Candidate& drawn = *std::get<const GroundStream::Candidate*>(candidate);
                metSurface = metSurface || drawn.hit.has_value();
                ++tried;
                copy.values.x = drawn.drawn.values.x;
                copy.values.y = drawn.drawn.values.y;
                copy.values.z = drawn.drawn.values.z;
                if (drawn.drawn.values.clusterScale != copy.values.clusterScale) {
                    // Shrunk as its new place about its centre says, the copy rests its new lowest point.
                    copy.values.clusterScale = drawn.drawn.values.clusterScale;
                    copy.pose = CopyPose::Of(copy.values, m_in.settings, m_in.placement.turn);
                    lowest = copy.pose.lowestShaped(objectOf(copy).restingPoints());
                }
                // A place the density map refuses counts as one without ground.
                hit = drawn.drawn.kept ? placed(drawn.hit) : std::nullopt;
            }
            if (grid)
                grid->add(Measured(copy.pose.origin(), sizes.measure()), sizes.of(copy));
        }
        return std::nullopt;
    }

    // The redraw of that number, drawn and traced below its origin as the copies come to need them.
    std::variant<const GroundStream::Candidate*, RunError> redrawAt(std::size_t k)
    {
        while (m_redraws.size() <= k) {
            auto candidate = m_stream.next();
            if (auto* failure = std::get_if<RunError>(&candidate))
                return *failure;
            m_redraws.push_back(std::get<GroundStream::Candidate>(std::move(candidate)));
        }
        return &m_redraws[k];
    }

    FootprintPose footprintPose(const PlacedCopy& copy) const
    {
        const std::string_view name = copy.values.variety.object.empty() ? std::string_view(m_in.settings.ObjectName)
                                                                          : copy.values.variety.object;
        const auto at = std::find(m_objectNames.begin(), m_objectNames.end(), name);
        return {static_cast<std::size_t>(at - m_objectNames.begin()), copy.pose.matrix()};
    }

    // The height an upright copy's origin rests at: the least at which no
    // sample of its underside is below the ground traced about it, so that a
    // tree stands on its trunk, its crown clear of a slope. Each sample stands
    // that far above the copy's lowest point, so that on level ground the
    // lowest point rests on it exactly; each trace under the copy's outline
    // holds up the sample nearest it as well, so that a flat underside rests
    // on the highest trace under it. A copy turned off its up, or whose underside no trace
    // met, rests its lowest point on the highest ground under its footprint.
    // A sample between traces that missed takes that highest ground.
    double restingHeight(const PlacedCopy& copy, const GroundUnderFootprint& ground, const FootprintTraces& traces,
                         double lowest) const
    {
        const auto m = copy.pose.matrix();
        const std::size_t object = footprintPose(copy).object;
        const bool upright = m[1] == 0 && m[3] == 0 && m[5] == 0 && m[7] == 0 && m[4] > 0;
        if (!upright || object >= m_undersides.size() || m_undersides[object].empty())
            return ground.top() - lowest;
        const std::vector<Position>& samples = m_undersides[object];
        double bottom = HUGE_VAL;
        for (const Position& s : samples)
            bottom = std::min(bottom, s.y);
        // Placed by the pose's matrix, the images of x, y and z, then the move.
        struct Placed {
            double x, z, clearance;
        };
        std::vector<Placed> placedSamples;
        placedSamples.reserve(samples.size());
        double top = -HUGE_VAL;
        for (const Position& s : samples) {
            const Placed p{s.x * m[0] + s.y * m[3] + s.z * m[6] + m[9], s.x * m[2] + s.y * m[5] + s.z * m[8] + m[11],
                           (s.y - bottom) * m[4]};
            placedSamples.push_back(p);
            top = std::max(top, traces.heightAt({p.x, p.z}).value_or(ground.top()) - p.clearance);
        }
        const MeasuredObject& measured = objectOf(copy);
        const double step = std::max(measured.extent.highest.x - measured.extent.lowest.x,
                                     measured.extent.highest.z - measured.extent.lowest.z)
                            / (kUndersideSide - 1) * copy.pose.largestStretch();
        for (const Position& under : ground.points()) {
            const Placed* nearest = nullptr;
            double distance = step;
            for (const Placed& p : placedSamples) {
                const double d = std::hypot(p.x - under.x, p.z - under.z);
                if (d <= distance) {
                    distance = d;
                    nearest = &p;
                }
            }
            if (nearest)
                top = std::max(top, under.y - nearest->clearance);
        }
        return top - lowest;
    }

    // One further start of POV-Ray for the footprints of the redraws the copies took.
    std::optional<RunError> traceFootprints(const std::vector<Untraced>& untraced)
    {
        std::vector<FootprintPose> poses;
        poses.reserve(untraced.size());
        for (const auto& [copy, redraw] : untraced) {
            PlacedCopy moved = m_copies[copy];
            const CopyValues& at = m_redraws[redraw].drawn.values;
            // Shrunk as the redraw's place about its cluster's centre says, as the copy is when it takes it.
            if (at.clusterScale != moved.values.clusterScale) {
                moved.values.clusterScale = at.clusterScale;
                moved.pose = CopyPose::Of(moved.values, m_in.settings, m_in.placement.turn);
            }
            moved.pose.moveTo(at.x, at.y, at.z);
            poses.push_back(footprintPose(moved));
        }
        ProbeRows rows;
        if (auto failure = m_probe.ask(FootprintBelowQuestion(m_in.placement.on, m_objectNames, poses), rows))
            return failure;
        auto traced = FootprintBelowAnswer(rows);
        traced.resize(untraced.size());
        for (std::size_t i = 0; i < untraced.size(); ++i)
            m_redrawFootprints[untraced[i]] = std::move(traced[i]);
        return std::nullopt;
    }

    // The copy posed on the ground under its footprint at its own position or
    // the redraw it took; false when the footprint reaches past the surface's
    // edge. A redraw's footprint not yet traced is asked for with the next few
    // redraws the copy could take instead.
    bool restsOnFootprint(Pass& pass, std::size_t i, std::optional<std::size_t> redraw, const MeasuredObject& object,
                          double lowest, const SurfaceHit& hit)
    {
        PlacedCopy& copy = pass.copies[i];
        copy.pose.moveTo(copy.values.x, copy.values.y, copy.values.z);
        const Footprint footprint = copy.pose.footprintOf(object.restingPoints());
        const FootprintTraces* traces = &m_ownFootprints[i];
        if (redraw) {
            const auto found = m_redrawFootprints.find({i, *redraw});
            traces = found != m_redrawFootprints.end() ? &found->second : aroundFor(copy, *redraw);
            if (found == m_redrawFootprints.end()
                && (!traces || GroundUnderFootprint::TracesUnder(footprint, *traces) < kEnoughTraces)) {
                askAhead(pass, i, *redraw);
                // Until it is traced, the grid about the redraw, too coarse to
                // rest on, still guesses whether the copy stands there, so that
                // the copies after it take the redraws they will take.
                if (!traces) {
                    standOnHit(copy, lowest, hit);
                    return true;
                }
            }
        }
        const std::array<Position, 2> extent = copy.pose.extentOf(object.restingPoints());
        const auto ground = GroundUnderFootprint::Of(footprint, *traces, extent[1].y - extent[0].y);
        if (!ground)
            return false;
        if (m_in.placement.align == 0) {
            const double y = placed(ToFifteenDigits(restingHeight(copy, *ground, *traces, lowest)));
            copy.pose.standAtHeight(y == 0 ? 0 : y);
            return true;
        }
        // Turned to the plane fitted under it, and lifted along its new up
        // until no traced point of the surface is above its lowest outline.
        const std::array<double, 9> turn = TurnTowards(ground->normal(), m_in.placement.align);
        const Position up{turn[3], turn[4], turn[5]};
        Position at{copy.values.x, ground->planeHeight(copy.values.x, copy.values.z), copy.values.z};
        double above = 0;
        for (const Position& p : ground->points())
            above = std::max(above, up.x * (p.x - at.x) + up.y * (p.y - at.y) + up.z * (p.z - at.z));
        at.y += above / up.y;
        const double lift = placed(ToFifteenDigits(-lowest));
        copy.pose.alignTo(lift == 0 ? 0 : lift, turn,
                          {placed(at.x), placed(ToFifteenDigits(at.y)), placed(at.z)});
        return true;
    }

    // The grids about the first redraws of a batch: the few that copies most
    // often take. A copy that takes a later one has its footprint traced alone.
    ProbeQuestion aroundQuestion(const GroundPoints& places) const
    {
        constexpr std::size_t kAroundFirst = 128;
        const GroundPoints first(places.begin(),
                                 places.begin() + static_cast<std::ptrdiff_t>(std::min(places.size(), kAroundFirst)));
        return GroundAroundQuestion(m_in.placement.on, m_objectNames, m_levels, m_upright, first);
    }

    // The grid about the redraw that is the least wide for the copy and still holds it; none when no level does.
    const FootprintTraces* aroundFor(const PlacedCopy& copy, std::size_t redraw) const
    {
        const std::size_t object = footprintPose(copy).object;
        const double stretch = copy.pose.largestStretch();
        const std::vector<FootprintTraces>& grids = m_redraws[redraw].around;
        const FootprintTraces* best = nullptr;
        double bestStretch = HUGE_VAL;
        for (std::size_t l = 0; l < m_levels.size() && l < grids.size(); ++l)
            if (m_levels[l].object == object && m_levels[l].stretch >= stretch && m_levels[l].stretch < bestStretch) {
                best = &grids[l];
                bestStretch = m_levels[l].stretch;
            }
        return best;
    }

    // The redraw's footprint, and those of the next few redraws whose origin finds ground, to be traced.
    void askAhead(Pass& pass, std::size_t copy, std::size_t redraw) const
    {
        constexpr std::size_t kAhead = 12;
        for (std::size_t k = redraw, asked = 0; k < m_redraws.size() && asked < kAhead; ++k) {
            const GroundStream::Candidate& candidate = m_redraws[k];
            if (k != redraw && !(candidate.drawn.kept && findsGround(placed(candidate.hit))))
                continue;
            if (!m_redrawFootprints.contains({copy, k}))
                pass.untraced.emplace_back(copy, k);
            ++asked;
        }
    }

    // Standing on the hit below its origin alone, as a copy stands until its footprint is traced.
    void standOnHit(PlacedCopy& copy, double lowest, const SurfaceHit& hit) const
    {
        if (m_in.placement.align == 0) {
            const double y = placed(ToFifteenDigits(hit.point.y - lowest));
            copy.pose.standAtHeight(y == 0 ? 0 : y);
            return;
        }
        const double lift = placed(ToFifteenDigits(-lowest));
        copy.pose.alignTo(lift == 0 ? 0 : lift, TurnTowards(hit.normal, m_in.placement.align), hit.point);
    }

    const MeasuredObject& objectOf(const PlacedCopy& copy) const
    {
        const MeasuredObject* object =
            m_in.objects.find(copy.values.variety.object.empty() ? std::string_view(m_in.settings.ObjectName)
                                                                 : copy.values.variety.object);
        return object ? *object : *m_in.objects.find(m_in.settings.ObjectName);
    }

    double placed(double value) const { return RoundToDecimals(value, m_placeDecimals); }

    // Where a copy would stand on the ground POV-Ray found, without the noise of its answer.
    std::optional<SurfaceHit> placed(std::optional<SurfaceHit> hit) const
    {
        if (hit)
            hit->point = {placed(hit->point.x), placed(hit->point.y), placed(hit->point.z)};
        return hit;
    }

    bool findsGround(const std::optional<SurfaceHit>& hit) const
    {
        const PlacementOptions& placement = m_in.placement;
        if (!hit || SlopeDegrees(hit->normal) > placement.maxSlope)
            return false;
        return !placement.heights || (hit->point.y >= placement.heights->from && hit->point.y <= placement.heights->to);
    }

    // Whether the copy, as it stands, keeps its distance.
    bool hasRoom(const std::optional<KeepApartGrid>& grid, const ApartSizes& sizes, const PlacedCopy& copy) const
    {
        return !grid || grid->hasRoomFor(Measured(copy.pose.origin(), sizes.measure()), sizes.of(copy));
    }

    // The grid over the area box, holding the copies the scene already has.
    void fillGrid(std::optional<KeepApartGrid>& grid, const ApartSizes& sizes,
                  const std::vector<PlacedCopy>& copies) const
    {
        const Position lowest = m_draws.lowest();
        const Position highest = m_draws.highest();
        std::vector<CopyPlace> standing;
        for (const StandingCopy& copy : m_in.standing)
            standing.push_back({sizes.of(copy, m_in.placement.apart), copy.position});
        double largest = 1;
        for (const PlacedCopy& copy : copies)
            largest = std::max(largest, sizes.mostOf(copy));
        for (const CopyPlace& place : standing)
            largest = std::max(largest, place.scale);
        grid.emplace(lowest, highest, m_in.placement.apart, largest, copies.size() + standing.size());
        for (const CopyPlace& place : standing)
            grid->add(Measured(place.position, sizes.measure()), place.scale);
    }

    PlacerInputs& m_in;
    PlaceDraws m_draws;
    // The copies as drawn, until the last pass places them.
    std::vector<PlacedCopy>& m_copies;
    GroundProbe m_probe;
    // How finely a computed place is kept: see PlaceDecimals.
    int m_placeDecimals;
    GroundStream m_stream;
    // The objects the copies copy, the run's own first, as the footprint traces
    // number them, and the most any copy of each is stretched.
    std::vector<std::string> m_objectNames;
    // The grids traced about each redraw, and whether every copy stays upright.
    std::vector<AroundLevel> m_levels;
    bool m_upright = true;
    // The traces below each copy's own origin and its redraws', in the order drawn.
    GroundHits m_hits;
    std::vector<GroundStream::Candidate> m_redraws;
    std::vector<FootprintTraces> m_ownFootprints;
    // Each object's underside, in its own frame, what an upright copy rests on.
    std::vector<std::vector<Position>> m_undersides;
    std::map<Untraced, FootprintTraces> m_redrawFootprints;
};

}  // namespace

std::string ShortfallLine(std::size_t written, std::size_t asked, const std::vector<LeftOut>& leftOut)
{
    if (leftOut.empty())
        return {};
    std::string line =
        "Wrote " + std::to_string(written) + " of the " + std::to_string(asked) + " copies, as many as fit:";
    for (std::size_t i = 0; i < leftOut.size(); ++i)
        line += (i ? ";" : "") + std::string(" ") + std::to_string(leftOut[i].count) + " " + leftOut[i].why;
    return line + ".";
}

double RestingHeight(const CopyPose& pose, const MeasuredObject& object, double groundY)
{
    const double y = ToFifteenDigits(groundY - pose.lowestShaped(object.restingPoints()));
    return y == 0 ? 0 : y;
}

namespace {

// The clusters' centres, each drawn as a copy's place is, by the density map
// too, before any copy; nothing when the map refused one every draw. Places
// about them keep to the area and the decimals the run's positions are drawn
// with: whole numbers between the area's limits as typed, or with decimals
// up to its upper limits as they stand.
std::optional<ClusterPlaces> DrawCentres(const PlacerInputs& inputs, const PlaceDraws& draws)
{
    const Position lowest = draws.lowest();
    const Position highest = draws.highest();
    ClusterPlaces clusters(inputs.placement.clusters, {lowest.x, lowest.z}, {highest.x, highest.z},
                           inputs.settings.PositionDecimals);
    for (int k = 0; k < inputs.placement.clusters.count; ++k) {
        CopyValues centre;
        draws.drawPosition(centre);
        if (!draws.placeByDensity(centre))
            return std::nullopt;
        clusters.addCentre({static_cast<double>(centre.x), static_cast<double>(centre.z)});
    }
    return clusters;
}

// The refusal of clusters that gave up on a copy, which comes before what the placing refused after it.
std::optional<RunError> ClustersGaveUp(const PlacerInputs& inputs, std::size_t copies)
{
    if (inputs.clusters && inputs.clusters->gaveUp())
        return ClusterRefusal(inputs.placement, copies - 1, copies);
    return std::nullopt;
}

}  // namespace

std::variant<std::vector<PlacedCopy>, RunError> PlaceEveryCopy(PlacerInputs& inputs)
{
    const PlaceDraws draws(inputs);
    const CopyDraws copyDraws(inputs.settings, inputs.colors);
    const std::size_t count = static_cast<std::size_t>(std::max<int>(inputs.settings.Replications, 0));
    std::optional<ClusterPlaces> clusters;
    // Over every side, the centres and the places about them are found on the surface.
    if (inputs.placement.clusters.gathers() && !inputs.placement.coversObject()) {
        clusters = DrawCentres(inputs, draws);
        if (!clusters)
            return draws.cancelled() ? CancelledBeforeWriting(RunField::DensityMap)
                                     : DensityRefusal(inputs.placement, 0, count);
        inputs.clusters = &*clusters;
    }
    // The clusters are this run's alone.
    struct Forget {
        PlacerInputs& inputs;
        ~Forget() { inputs.clusters = nullptr; }
    } forget{inputs};
    std::vector<PlacedCopy> copies;
    copies.reserve(count);
    for (std::size_t i = 0; i < count; ++i) {
        if (draws.cancelled())
            return CancelledBeforeWriting(RunField::Replications);
        PlacedCopy copy;
        copy.values = copyDraws.draw(inputs.source);
        draws.gather(copy.values);
        if (clusters && clusters->gaveUp())
            return ClusterRefusal(inputs.placement, i, count);
        if (!draws.placeByDensity(copy.values)) {
            if (draws.cancelled())
                return CancelledBeforeWriting(RunField::DensityMap);
            if (!inputs.placement.asManyAsFit)
                return DensityRefusal(inputs.placement, i, count);
            inputs.leftOut.push_back({count - i, DensityReason(inputs.placement)});
            break;
        }
        copy.pose = CopyPose::Of(copy.values, inputs.settings, inputs.placement.turn);
        copies.push_back(copy);
    }
    if (inputs.placement.coversObject()) {
        if (auto refusal = CoverObject(inputs, copies))
            return *refusal;
        return copies;
    }
    if (inputs.placement.standsOnObject()) {
        ObjectPlacer placer(inputs, copies);
        auto refusal = placer.place();
        if (auto gaveUp = ClustersGaveUp(inputs, count))
            return *gaveUp;
        if (refusal)
            return *refusal;
        return copies;
    }
    if (inputs.placement.onFloor)
        for (PlacedCopy& copy : copies)
            RestOnFloor(copy.pose, inputs, copy.values);
    BoxPlacer placer(inputs, copies);
    auto refusal = placer.place();
    if (auto gaveUp = ClustersGaveUp(inputs, count))
        return *gaveUp;
    if (refusal)
        return *refusal;
    return copies;
}

}  // namespace scatterwright
