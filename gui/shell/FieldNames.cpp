#include "gui/shell/FieldNames.h"

#include <cctype>

namespace scatterwright {

namespace {

// A placement label as the placement window's sentences begin with it.
std::string PlacementLabel(RunField field)
{
    switch (field) {
    case RunField::Seed: return "Seed";
    case RunField::TurnAbout: return "Turn about";
    case RunField::KeepApart: return "Keep apart";
    case RunField::OnFloor: return "Stand on the floor";
    case RunField::StandOn: return "Stand on an object";
    case RunField::StandOnName: return "Stand on";
    case RunField::Align: return "Align to the surface";
    case RunField::MaxSlope: return "Steepest slope";
    case RunField::HeightFrom:
    case RunField::HeightTo: return "Heights";
    case RunField::DensityMap: return "Density map";
    case RunField::Avoid: return "Avoid";
    case RunField::AvoidMargin: return "Margin";
    case RunField::ClusterCount: return "Clusters";
    case RunField::ClusterRadius: return "Radius";
    case RunField::ClusterFalloff: return "Falloff";
    case RunField::Frame: return "Frame the copies";
    case RunField::InViewMargin: return "Only where it sees";
    case RunField::ThinNear:
    case RunField::ThinFar: return "Thin out";
    case RunField::Camera: return "Camera";
    case RunField::Aspect: return "Aspect";
    case RunField::PositionDecimals: return "Position decimals";
    case RunField::UpAxis: return "Up axis";
    default: return WindowFieldName(field, false);
    }
}

// The turn axes are check boxes captioned by their capital letters.
std::string Captions(std::string_view letters)
{
    std::string captions;
    for (const char letter : letters)
        captions += static_cast<char>(std::toupper(static_cast<unsigned char>(letter)));
    return captions;
}

std::string PlacementSetting(RunField field, std::string_view letters)
{
    return PlacementLabel(field) + " " + Captions(letters);
}

std::string PlacementRemedy(const RunError& error)
{
    switch (error.problem) {
    case RunProblem::NoAxis: return "check X, Y or Z";
    case RunProblem::FloorNeedsTurnY:
        return std::string(error.text == "z" ? "uncheck X and Y" : "uncheck X and Z") + ", or uncheck "
               + PlacementLabel(error.field);
    default: return {};
    }
}

}  // namespace

std::string WindowFieldName(RunField field, bool createMode)
{
    const auto quoted = [](const char* label) { return std::string("\"") + label + "\""; };
    switch (field) {
    case RunField::SceneFileName: return quoted(createMode ? "Filename to Create" : "Filename to Append to");
    case RunField::IncludeFileName: return quoted("#Include Filename");
    case RunField::ObjectName: return quoted("Object to Replicate");
    case RunField::ObjectColor: return quoted("Color");
    case RunField::Texture: return quoted("Additional Texture Modifiers");
    case RunField::Replications: return quoted("# of Replications");
    case RunField::MinObjectSize: return quoted("Minimum Size");
    case RunField::MaxObjectSize: return quoted("Maximum Size");
    case RunField::AreaX1: return quoted("Area Limits (Box) X");
    case RunField::AreaX2: return quoted("Area Limits (Box) To X");
    case RunField::AreaY1: return quoted("Area Limits (Box) Y");
    case RunField::AreaY2: return quoted("Area Limits (Box) To Y");
    case RunField::AreaZ1: return quoted("Area Limits (Box) Z");
    case RunField::AreaZ2: return quoted("Area Limits (Box) To Z");
    // Files have no label; the window names them by what they hold.
    case RunField::SceneFile: return "the scene file";
    case RunField::BasicScene: return "the basic scene text";
    case RunField::Catalogue: return "the colour catalogue";
    case RunField::TurnAbout: return quoted("Turn about");
    case RunField::KeepApart: return quoted("Keep apart");
    case RunField::OnFloor: return quoted("Stand on the floor");
    case RunField::DensityMap: return quoted("Density map");
    case RunField::SizeDecimals: return quoted("Size decimals");
    case RunField::StretchMin: return quoted("Stretch height from");
    case RunField::StretchMax: return quoted("Stretch height to");
    case RunField::Lean: return quoted("Lean up to");
    case RunField::MixObject: return quoted("Objects") + " (Object)";
    case RunField::MixWeight: return quoted("Objects") + " (Weight)";
    case RunField::Colors: return quoted("Palette");
    case RunField::StandOn: return quoted("Stand on an object");
    case RunField::Avoid: return quoted("Avoid");
    case RunField::Seed: return quoted("Seed");
    case RunField::StandOnName: return quoted("Stand on an object");
    case RunField::Align: return quoted("Align to the surface");
    case RunField::MaxSlope: return quoted("Steepest slope");
    case RunField::HeightFrom: return quoted("Heights from");
    case RunField::HeightTo: return quoted("Heights from") + " (to)";
    case RunField::AvoidMargin: return quoted("Margin");
    case RunField::ClusterCount: return quoted("Clusters");
    case RunField::ClusterRadius: return quoted("Clusters") + " (Radius)";
    case RunField::ClusterFalloff: return quoted("Clusters") + " (Falloff)";
    case RunField::Frame: return quoted("Frame the copies");
    case RunField::InViewMargin: return quoted("Only where it sees");
    case RunField::ThinNear: return quoted("Thin out from");
    case RunField::ThinFar: return quoted("Thin out from") + " (to)";
    case RunField::Camera: return quoted("Camera");
    case RunField::Aspect: return quoted("Aspect");
    case RunField::PositionDecimals: return quoted("Position decimals");
    case RunField::KeepTexture: return quoted("Keep the object's texture");
    case RunField::Textures: return quoted("Textures");
    case RunField::UpAxis: return quoted("Up axis");
    }
    return {};
}

FieldNamer WindowNamer(bool createMode)
{
    FieldNamer namer([createMode](RunField field) { return WindowFieldName(field, createMode); });
    namer.setting = [createMode](RunField field, std::string_view letters) {
        return WindowFieldName(field, createMode) + " " + Captions(letters);
    };
    return namer;
}

FieldNamer PlacementWindowNamer()
{
    FieldNamer namer(PlacementLabel);
    namer.setting = PlacementSetting;
    namer.remedy = PlacementRemedy;
    return namer;
}

}  // namespace scatterwright
