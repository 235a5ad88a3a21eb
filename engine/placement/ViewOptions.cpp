#include "engine/placement/ViewOptions.h"

#include "engine/placement/PlacementOptions.h"
#include "engine/run/DecimalText.h"
#include "engine/system/Utf8AndBlanks.h"

#include <cmath>
#include <vector>

namespace scatterwright {

namespace {

// The numbers between the separators; nothing when one is not a number.
std::optional<std::vector<double>> Numbers(std::string_view text, char separator)
{
    std::vector<double> numbers;
    for (std::size_t start = 0;;) {
        const std::size_t end = text.find(separator, start);
        const auto number = ParseDistance(text.substr(start, end == std::string_view::npos ? end : end - start));
        if (!number)
            return std::nullopt;
        numbers.push_back(*number);
        if (end == std::string_view::npos)
            return numbers;
        start = end + 1;
    }
}

std::string Number(double value) { return ShortestDecimal(value); }

RunError BrokenRule(RunField field, std::string text, std::string rule)
{
    return FieldRunError(field, RunProblem::BreaksRule, std::move(text), std::move(rule));
}

}  // namespace

std::optional<GivenCamera> ParseGivenCamera(std::string_view text)
{
    const auto numbers = Numbers(text, ',');
    if (!numbers || (numbers->size() != 6 && numbers->size() != 7))
        return std::nullopt;
    const std::vector<double>& n = *numbers;
    GivenCamera camera{{n[0], n[1], n[2]}, {n[3], n[4], n[5]}, std::nullopt};
    if (camera.location == camera.lookAt)
        return std::nullopt;
    if (n.size() == 7) {
        if (n[6] <= 0 || n[6] >= 180)
            return std::nullopt;
        camera.angle = n[6];
    }
    return camera;
}

std::string GivenCameraText(const GivenCamera& camera)
{
    const Position& l = camera.location;
    const Position& t = camera.lookAt;
    std::string text = Number(l.x) + "," + Number(l.y) + "," + Number(l.z) + "," + Number(t.x) + "," + Number(t.y)
                       + "," + Number(t.z);
    if (camera.angle)
        text += "," + Number(*camera.angle);
    return text;
}

std::optional<PictureAspect> ParseAspect(std::string_view text)
{
    const auto numbers = Numbers(text, ':');
    if (!numbers || numbers->size() != 2 || (*numbers)[0] <= 0 || (*numbers)[1] <= 0)
        return std::nullopt;
    return PictureAspect{(*numbers)[0], (*numbers)[1]};
}

std::string AspectText(const PictureAspect& aspect) { return Number(aspect.width) + ":" + Number(aspect.height); }

std::optional<RunError> ReadView(const ViewForm& form, ViewOptions& options)
{
    ViewOptions read;
    read.frame = form.frame;
    if (form.inView) {
        const auto margin = ParseDistance(form.inViewMargin);
        if (!margin || *margin < 0)
            return BrokenRule(RunField::InViewMargin, form.inViewMargin,
                              "must be a share of the picture's width, 0 or more, such as 0.1");
        read.inViewMargin = *margin == 0 ? 0 : *margin;
    }
    if (!TrimBlanks(form.thinNear).empty() || !TrimBlanks(form.thinFar).empty()) {
        const std::string rule = "must be two distances from the camera, the nearer first, or both empty for none";
        const auto nearest = ParseDistance(form.thinNear);
        if (!nearest || *nearest < 0)
            return BrokenRule(RunField::ThinNear, form.thinNear, rule);
        const auto farthest = ParseDistance(form.thinFar);
        if (!farthest || *farthest <= *nearest)
            return BrokenRule(RunField::ThinFar, form.thinFar, rule);
        read.thin = ThinningRange{*nearest == 0 ? 0 : *nearest, *farthest};
    }
    if (!TrimBlanks(form.camera).empty()) {
        read.camera = ParseGivenCamera(form.camera);
        if (!read.camera)
            return BrokenRule(RunField::Camera, form.camera,
                              "must be six numbers X,Y,Z,LX,LY,LZ (where the camera stands and where it looks, "
                              "not the same point) and perhaps an angle from 0 to 180 degrees");
    }
    const auto aspect = ParseAspect(form.aspect);
    if (!aspect)
        return BrokenRule(RunField::Aspect, form.aspect, "must be the picture's width and height, W:H, such as 4:3");
    read.aspect = *aspect;
    options = read;
    return std::nullopt;
}

ViewForm ViewFormOf(const ViewOptions& options)
{
    ViewForm form;
    form.frame = options.frame;
    form.inView = options.inViewMargin.has_value();
    form.inViewMargin = Number(options.inViewMargin.value_or(kDefaultViewMargin));
    if (options.thin) {
        form.thinNear = Number(options.thin->nearest);
        form.thinFar = Number(options.thin->farthest);
    }
    if (options.camera)
        form.camera = GivenCameraText(*options.camera);
    form.aspect = AspectText(options.aspect);
    return form;
}

std::string ViewRecord(const ViewOptions& options)
{
    std::string words;
    if (options.frame)
        words += " frame=on";
    if (options.inViewMargin)
        words += " in-view=" + Number(*options.inViewMargin);
    if (options.thin)
        words += " thin-with-distance=" + Number(options.thin->nearest) + "," + Number(options.thin->farthest);
    if (options.camera)
        words += " camera=" + GivenCameraText(*options.camera);
    if (options.aspect != PictureAspect{})
        words += " aspect=" + AspectText(options.aspect);
    return words;
}

}  // namespace scatterwright
