#include "app/CommandLine.h"

#include "engine/recipe/Recipe.h"
#include "engine/run/DecimalText.h"
#include "engine/system/Utf8AndBlanks.h"

#include "app/OptionParser.h"

#include <algorithm>
#include <array>
#include <optional>
#include <string_view>
#include <vector>

namespace scatterwright {

namespace {

const char* const kDescription =
    "Writes POV-Ray scene text with many randomly coloured, turned and sized copies of one object.\n"
    "\n"
    "  scatterwright                      opens the window\n"
    "  scatterwright --create SCENE --object NAME --copies N [options]\n"
    "  scatterwright --append SCENE --object NAME --copies N [options]\n"
    "                                     make the same run without a window\n"
    "  scatterwright --recipe FILE [options]\n"
    "                                     make the run a recipe holds, the options\n"
    "                                     given beside it overriding its values\n"
    "\n"
    "--copies takes a whole number from 1 to 32767; --sizes and --area take\n"
    "decimals as the numbers given show them, or as --size-decimals and\n"
    "--position-decimals say.\n"
    "On success a run prints nothing; exit status 0 success, 1 a run that\n"
    "failed, 2 a wrong command line.";

// An option by its names, what --help says of it, and the name of its value
// when it takes one.
CommandLineOption Option(std::vector<std::string> names, const char* description, const char* valueName = "")
{
    return CommandLineOption(std::move(names), description, valueName);
}

CommandLineOption Option(const char* name, const char* description, const char* valueName = "")
{
    return Option(std::vector<std::string>{name}, description, valueName);
}

struct Options {
    const CommandLineOption help = Option({"h", "help"}, "Shows this help.");
    const CommandLineOption version = Option({"v", "version"}, "Shows the program's version.");
    const CommandLineOption recipe =
        Option("recipe", "Reads the run's settings from the recipe FILE; other options override them.", "FILE");
    const CommandLineOption create =
        Option("create", "Writes the new scene file SCENE, which must not exist yet.", "SCENE");
    const CommandLineOption append = Option("append", "Adds the copies at the end of SCENE.", "SCENE");
    const CommandLineOption include =
        Option("include", "The include file that declares the object (with --create).", "FILE");
    const CommandLineOption object =
        Option("object", "The object's declared name (required, unless --mix names the objects).", "NAME");
    const CommandLineOption copies = Option("copies", "The number of copies, up to 32767 (required).", "N");
    const CommandLineOption texture =
        Option("texture", "Texture statements for every copy; line breaks become CR LF.", "TEXT");
    const CommandLineOption color = Option("color", "One pigment for every copy instead of random colours.", "NAME");
    const CommandLineOption sizes = Option("sizes", "The range of random sizes (default 1,5).", "MIN,MAX");
    const CommandLineOption noRandomSizes = Option("no-random-sizes", "Keeps every copy at the object's own size.");
    const CommandLineOption noRotation = Option("no-rotation", "Does not turn the copies.");
    const CommandLineOption area =
        Option("area", "The box the copies are placed in (default 0,0,0,100,25,100).", "X1,Y1,Z1,X2,Y2,Z2");
    const CommandLineOption seed = Option("seed", "Repeats a scatter: a whole number from 0 to 4294967295.", "N");
    const CommandLineOption turn =
        Option("turn", "The axes random rotation turns about, letters from xyz (default xyz).", "AXES");
    const CommandLineOption apart =
        Option("apart", "Keeps copies apart by the object's size D, or by its measured size.", "D|auto");
    const CommandLineOption onFloor =
        Option("on-floor", "Stands every copy on the floor of the box (needs --turn y, or z with --up z).");
    const CommandLineOption density = Option("density",
                                              "A greyscale PNG over the box's x-z rectangle (x-y with --up z): copies "
                                              "stand where it is light, none where it is black.",
                                              "IMAGE");
    const CommandLineOption sizeDecimals =
        Option("size-decimals", "Decimals of a random size, 0 to 4 (default 0: whole sizes).", "N");
    const CommandLineOption stretch =
        Option("stretch", "Stretches each copy's height by a factor drawn from MIN to MAX.", "MIN,MAX");
    const CommandLineOption lean =
        Option({"tilt", "lean"}, "Leans each copy up to DEG degrees from upright (needs --turn y, or z with --up z).",
               "DEG");
    const CommandLineOption mix =
        Option("mix", "Several objects drawn by weight, the first in place of --object.", "NAME:WEIGHT,...");
    const CommandLineOption colors =
        Option("colors", "Random colours only from names matching these patterns (* and ?).", "PATTERNS");
    const CommandLineOption on =
        Option("on", "Stands every copy on the object OBJECT of the scene, found by POV-Ray's traces.", "OBJECT");
    const CommandLineOption over = Option("over",
                                           "Covers every side of the object OBJECT with copies, spread evenly by "
                                           "area, each turned to the surface where it stands.",
                                           "OBJECT");
    const CommandLineOption align = Option("align",
                                            "With --on: 0 keeps copies upright (default), 1 along the surface's "
                                            "normal, between a blend; with --over the default is 1.",
                                            "T");
    const CommandLineOption maxSlope = Option("max-slope",
                                               "With --on: the steepest slope a copy stands on, 0 to 90 degrees "
                                               "(default 90); with --over, 0 to 180 (default 180).",
                                               "DEG");
    const CommandLineOption heights =
        Option("heights", "With --on or --over: the surface heights a copy may stand at (default any).",
               "MIN,MAX");
    const CommandLineOption avoid =
        Option("avoid", "Objects declared in the scene that no copy stands in or near.", "NAME[,NAME...]");
    const CommandLineOption avoidMargin =
        Option("avoid-margin", "How near to the avoided objects a copy may come (default 0).", "M");
    const CommandLineOption clusters =
        Option("clusters",
               "Gathers the copies in N clusters, each copy about a centre drawn at random, its offsets across "
               "the ground spread with RADIUS as their standard deviation; with --over, centres and copies lie "
               "on the surface, their distance in space spread alike.",
               "N,RADIUS");
    const CommandLineOption clusterFalloff =
        Option("cluster-falloff",
               "With --clusters: shrinks the copies towards their cluster's edge, from 0 (not at all, the default) "
               "to 1 (a copy one RADIUS out to 0.61 of its size).",
               "F");
    const CommandLineOption frame = Option("frame",
                                            "Writes a camera after the basic scene text that sees every copy whole, "
                                            "looking as the scene's camera does (with --create).");
    const CommandLineOption inView =
        CommandLineOption({"in-view"},
                          "Places every copy where the camera sees at least part of it, its picture widened by "
                          "MARGIN of its width on each side (default 0.1).",
                          "MARGIN", true);
    const CommandLineOption thin = Option("thin-with-distance",
                                          "Keeps fewer copies far from the camera: every one nearer than NEAR, none "
                                          "beyond FAR, evenly fewer between.",
                                          "NEAR,FAR");
    const CommandLineOption camera = Option("camera",
                                             "The camera the camera options use in place of the scene's: where it "
                                             "stands, where it looks, its angle; writes nothing itself.",
                                             "X,Y,Z,LX,LY,LZ[,ANGLE]");
    const CommandLineOption aspect =
        Option("aspect", "The picture's width to height, for a camera's x*image_width/image_height (default 4:3).",
               "W:H");
    const CommandLineOption catalogue = Option("catalogue", "The colour catalogue (default Colors.mdb).", "FILE");
    const CommandLineOption basic =
        Option("basic", "The basic scene text a new scene starts with (default Basic.dat).", "FILE");
    const CommandLineOption saveRecipe =
        Option("save-recipe", "Writes the run's settings to the recipe FILE, then makes the run.", "FILE");
    const CommandLineOption dryRun = Option("dry-run", "Checks every value (and saves the recipe) but makes no run.");
    const CommandLineOption noCache =
        Option("no-cache", "Measures the object and reads the catalogue afresh, not from the cache.");
    const CommandLineOption replace =
        Option("replace", "With --create: replaces a scene file SCENE that exists, once the new one is complete.");
    const CommandLineOption positionDecimals =
        Option("position-decimals",
               "Decimals of the copies' positions, 0 to 4 (default: as many as --area's most precise limit).", "N");
    const CommandLineOption asManyAsFit =
        Option("as-many-as-fit", "Writes the copies that find a place when not all of them do, and says how many.");
    const CommandLineOption up = Option("up",
                                         "The scene's up axis, y or z (default y): copies stand upright along it and "
                                         "on the box's lowest side across it, and the objects are modelled so.",
                                         "AXIS");
    const CommandLineOption keepTexture =
        Option("keep-texture", "Writes no texture: every copy keeps the object's own texture.");
    const CommandLineOption textures = Option("textures",
                                              "Each copy's texture drawn by weight from these declared textures; "
                                              "patterns (* and ?) match the scene's texture names.",
                                              "NAME[:WEIGHT],...");

    // The options that take a value, which a forgotten value lets take the next option instead.
    std::vector<const CommandLineOption*> valueOptions() const
    {
        std::vector<const CommandLineOption*> taking{&recipe, &create, &append};
        for (const CommandLineOption* option : runOptions())
            if (!option->valueName().empty())
                taking.push_back(option);
        return taking;
    }

    bool named(std::string_view name) const
    {
        for (const CommandLineOption* option : {&help, &version, &recipe, &create, &append})
            if (option->hasName(name))
                return true;
        for (const CommandLineOption* option : runOptions())
            if (option->hasName(name))
                return true;
        return false;
    }

    // The options that only a run uses, each naming the field it fills.
    std::vector<const CommandLineOption*> runOptions() const
    {
        return {&include,     &object,        &copies,     &texture,    &color,
                &sizes,       &noRandomSizes, &noRotation, &area,       &positionDecimals,
                &seed,        &up,            &turn,       &apart,      &onFloor,    &density,
                &on,          &over,          &align,      &maxSlope,   &heights,
                &asManyAsFit, &sizeDecimals,  &stretch,    &lean,       &mix,
                &colors,      &keepTexture,   &textures,   &avoid,      &avoidMargin,
                &clusters,    &clusterFalloff, &frame,     &inView,     &thin,
                &camera,      &aspect,        &catalogue,  &basic,      &saveRecipe,
                &replace,     &dryRun,        &noCache};
    }
};

std::string Dashed(const CommandLineOption& option) { return "--" + option.names().back(); }

// The text's parts between commas: "1,5" as "1" and "5", "" as one empty part.
std::vector<std::string> SplitAtCommas(const std::string& text)
{
    std::vector<std::string> parts;
    std::size_t start = 0;
    for (std::size_t comma = text.find(','); comma != std::string::npos; comma = text.find(',', start)) {
        parts.push_back(text.substr(start, comma - start));
        start = comma + 1;
    }
    parts.push_back(text.substr(start));
    return parts;
}

// How many times the option is given, by any of its names.
std::ptrdiff_t TimesGiven(const OptionParser& parser, const CommandLineOption& option)
{
    return std::count_if(parser.optionNames().begin(), parser.optionNames().end(),
                         [&option](const std::string& name) { return option.hasName(name); });
}

// The value's comma-separated parts, or nothing when there are not `count` of them.
std::optional<std::vector<std::string>> Parts(const OptionParser& parser, const CommandLineOption& option,
                                              std::size_t count)
{
    std::vector<std::string> parts = SplitAtCommas(parser.value(option));
    if (parts.size() != count)
        return std::nullopt;
    return parts;
}

// The names the option was given by, as typed and each once, in their order: "--tilt", or "--lean and --tilt".
std::string AsTyped(const OptionParser& parser, const CommandLineOption& option)
{
    std::vector<std::string> typed;
    for (const std::string& name : parser.optionNames())
        if (option.hasName(name) && std::find(typed.begin(), typed.end(), "--" + name) == typed.end())
            typed.push_back("--" + name);
    if (typed.empty())
        return Dashed(option);
    std::string names = typed.front();
    for (std::size_t i = 1; i < typed.size(); ++i)
        names += (i + 1 == typed.size() ? " and " : ", ") + typed[i];
    return names;
}

std::optional<UsageProblem> OptionGivenTwice(const OptionParser& parser, const Options& options)
{
    for (const CommandLineOption* option : options.runOptions()) {
        if (TimesGiven(parser, *option) <= 1)
            continue;
        const std::string typed = AsTyped(parser, *option);
        if (typed.find(' ') != std::string::npos)
            return UsageProblem{typed + " are one option, given more than once."};
        return UsageProblem{typed + " is given more than once."};
    }
    return std::nullopt;
}

// An option right after one that needs a value becomes that value, and the
// option's own value an argument of its own: "--create --object Tree".
std::optional<UsageProblem> OptionTakenAsValue(const OptionParser& parser, const Options& options)
{
    for (const CommandLineOption* option : options.valueOptions()) {
        for (const std::string& value : parser.values(*option)) {
            std::string_view name = std::string_view(value).substr(0, value.find('='));
            if (!name.starts_with('-'))
                continue;
            name.remove_prefix(name.starts_with("--") ? 2 : 1);
            if (!options.named(name))
                continue;
            const std::string what = option == &options.create || option == &options.append
                                         ? "a scene file name after it, such as " + Dashed(*option) + " forest.pov,"
                                         : "its " + option->valueName() + " after it,";
            return UsageProblem{AsTyped(parser, *option) + " needs " + what + " not the option \"" + value + "\"."};
        }
    }
    return std::nullopt;
}

// What makes a command line no run at all: no scene, two, an option given
// twice or out of place, a required one missing. A recipe may name the scene
// and what is required; whether it does is asked once it is read.
std::optional<UsageProblem> RunShapeProblem(const OptionParser& parser, const Options& options)
{
    const bool create = parser.isSet(options.create);
    const bool recipe = parser.isSet(options.recipe);
    if (create && parser.isSet(options.append))
        return UsageProblem{"--create and --append exclude each other."};
    if (!create && !parser.isSet(options.append) && !recipe) {
        for (const CommandLineOption* option : options.runOptions())
            if (parser.isSet(*option))
                return UsageProblem{Dashed(*option) + " needs --create SCENE or --append SCENE."};
        return UsageProblem{"a run needs --create SCENE or --append SCENE."};
    }
    for (const CommandLineOption* scene : {&options.create, &options.append, &options.recipe})
        if (TimesGiven(parser, *scene) > 1)
            return UsageProblem{Dashed(*scene) + " is given more than once."};
    if (auto twice = OptionGivenTwice(parser, options))
        return twice;
    if (parser.isSet(options.append) && parser.isSet(options.include))
        return UsageProblem{"--include goes with --create only: an appended run writes no include line."};
    if (parser.isSet(options.append) && parser.isSet(options.frame))
        return UsageProblem{"--frame goes with --create only: an appended run writes no camera."};
    if (parser.isSet(options.append) && parser.isSet(options.replace))
        return UsageProblem{"--replace goes with --create only: an appended run adds to its scene file."};
    if (parser.isSet(options.on) && parser.isSet(options.onFloor))
        return UsageProblem{"--on and --on-floor exclude each other: copies stand on an object or on the floor."};
    if (parser.isSet(options.over) && parser.isSet(options.onFloor))
        return UsageProblem{"--over and --on-floor exclude each other: copies cover an object or stand on the floor."};
    if (parser.isSet(options.over) && parser.isSet(options.on))
        return UsageProblem{"--over and --on exclude each other: copies cover an object or stand on its top."};
    // A recipe may name the object to stand on.
    for (const CommandLineOption* surface : {&options.align, &options.maxSlope, &options.heights})
        if (parser.isSet(*surface) && !parser.isSet(options.on) && !parser.isSet(options.over) && !recipe)
            return UsageProblem{Dashed(*surface) + " goes with --on OBJECT or --over OBJECT only."};
    if (parser.isSet(options.mix) && parser.isSet(options.object))
        return UsageProblem{"--mix and --object exclude each other: the mix's first object is the one to replicate."};
    if (!recipe && !parser.isSet(options.object) && !parser.isSet(options.mix))
        return UsageProblem{"a run needs --object NAME or --mix NAME:WEIGHT,...."};
    if (!recipe && !parser.isSet(options.copies))
        return UsageProblem{"a run needs --copies N."};
    return std::nullopt;
}

// What a run needs that neither its options nor its recipe gave.
std::optional<UsageProblem> RecipeShapeProblem(const OptionParser& parser, const Options& options,
                                               const ReplicationForm& form, const PlacementForm& placement)
{
    const std::string recipe = parser.value(options.recipe) + ": ";
    if (!parser.isSet(options.create) && !parser.isSet(options.append) && form.SelectedFile.empty())
        return UsageProblem{recipe + "the recipe names no scene file: give --create SCENE or --append SCENE."};
    if (!parser.isSet(options.object) && !parser.isSet(options.mix) && form.ObjectName.empty())
        return UsageProblem{recipe + "the recipe names no object: give --object NAME or --mix NAME:WEIGHT,...."};
    if (!parser.isSet(options.copies) && form.Replications.empty())
        return UsageProblem{recipe + "the recipe gives no number of copies: give --copies N."};
    for (const CommandLineOption* surface : {&options.align, &options.maxSlope, &options.heights})
        if (parser.isSet(*surface) && !placement.onObject)
            return UsageProblem{Dashed(*surface)
                                + " goes with --on OBJECT or --over OBJECT only: the recipe names no object to "
                                  "stand on."};
    return std::nullopt;
}

// The main window's fields that options are given for; the rest keep the
// recipe's values, or else the window's initial ones.
std::optional<UsageProblem> ReadForm(const OptionParser& parser, const Options& options, ReplicationForm& form,
                                     std::vector<RunField>& numbersGiven)
{
    for (const CommandLineOption* scene : {&options.create, &options.append})
        if (parser.isSet(*scene)) {
            form.CreateMode = scene == &options.create;
            form.SelectedFile = parser.value(*scene);
        }
    const auto given = [&](const CommandLineOption& option, std::string& field) {
        if (parser.isSet(option))
            field = parser.value(option);
    };
    given(options.include, form.IncludeFileName);
    given(options.object, form.ObjectName);
    given(options.copies, form.Replications);
    if (parser.isSet(options.copies))
        numbersGiven.push_back(RunField::Replications);
    given(options.texture, form.Texture);
    if (parser.isSet(options.color)) {
        form.RandomObjectColors = false;
        form.ObjectColor = parser.value(options.color);
    }
    if (parser.isSet(options.noRandomSizes))
        form.RandomObjectSizes = false;
    if (parser.isSet(options.noRotation))
        form.RandomObjectRotation = false;
    if (parser.isSet(options.sizes)) {
        const auto sizes = Parts(parser, options.sizes, 2);
        if (!sizes)
            return UsageProblem{"--sizes takes two numbers, MIN,MAX."};
        form.MinObjectSize = (*sizes)[0];
        form.MaxObjectSize = (*sizes)[1];
        numbersGiven.insert(numbersGiven.end(), {RunField::MinObjectSize, RunField::MaxObjectSize});
    }
    if (parser.isSet(options.area)) {
        const auto area = Parts(parser, options.area, 6);
        if (!area)
            return UsageProblem{"--area takes six numbers, X1,Y1,Z1,X2,Y2,Z2."};
        std::string* const limits[] = {&form.AreaX1, &form.AreaY1, &form.AreaZ1,
                                       &form.AreaX2, &form.AreaY2, &form.AreaZ2};
        for (int i = 0; i < 6; ++i)
            *limits[i] = (*area)[i];
        numbersGiven.insert(numbersGiven.end(), {RunField::AreaX1, RunField::AreaY1, RunField::AreaZ1, RunField::AreaX2,
                                                 RunField::AreaY2, RunField::AreaZ2});
    }
    return std::nullopt;
}

// The object to stand on and its filters, and the clusters, as the placement window's fields.
std::optional<UsageProblem> ReadStandOn(const OptionParser& parser, const Options& options, PlacementForm& form)
{
    // Where copies stand is one choice: --on replaces a recipe's floor, as --on-floor replaces its object.
    if (parser.isSet(options.on)) {
        form.onObject = true;
        form.on = parser.value(options.on);
        form.overEverySide = false;
        form.onFloor = false;
    }
    if (parser.isSet(options.over)) {
        form.onObject = true;
        form.on = parser.value(options.over);
        form.overEverySide = true;
        form.onFloor = false;
        // Copies over every side of an object are turned to its surface, and may face any way.
        if (!parser.isSet(options.align))
            form.align = ShortestDecimal(kOverAlign);
        if (!parser.isSet(options.maxSlope))
            form.maxSlope = ShortestDecimal(kOverMaxSlope);
    }
    if (parser.isSet(options.align))
        form.align = parser.value(options.align);
    if (parser.isSet(options.maxSlope))
        form.maxSlope = parser.value(options.maxSlope);
    if (parser.isSet(options.heights)) {
        const auto heights = Parts(parser, options.heights, 2);
        if (!heights)
            return UsageProblem{"--heights takes two numbers, MIN,MAX."};
        form.heightFrom = (*heights)[0];
        form.heightTo = (*heights)[1];
    }
    if (parser.isSet(options.thin)) {
        const auto distances = Parts(parser, options.thin, 2);
        if (!distances)
            return UsageProblem{"--thin-with-distance takes two distances, NEAR,FAR."};
        form.view.thinNear = (*distances)[0];
        form.view.thinFar = (*distances)[1];
    }
    if (parser.isSet(options.clusters)) {
        const auto clusters = Parts(parser, options.clusters, 2);
        if (!clusters)
            return UsageProblem{"--clusters takes two numbers, N,RADIUS."};
        form.clusterCount = (*clusters)[0];
        form.clusterRadius = (*clusters)[1];
    }
    if (parser.isSet(options.clusterFalloff))
        form.clusterFalloff = parser.value(options.clusterFalloff);
    return std::nullopt;
}

// The placement window's fields, where the data files are read and what becomes of the run.
void ReadPlacementAndFiles(const OptionParser& parser, const Options& options, BatchRequest& request)
{
    if (parser.isSet(options.seed))
        request.placement.seed = parser.value(options.seed);
    if (parser.isSet(options.turn))
        request.turnLetters = parser.value(options.turn);
    if (parser.isSet(options.up))
        request.placement.up = parser.value(options.up);
    if (parser.isSet(options.apart)) {
        request.measureApart = parser.value(options.apart) == "auto";
        request.placement.apart = request.measureApart ? "0" : parser.value(options.apart);
    }
    if (parser.isSet(options.onFloor)) {
        request.placement.onFloor = true;
        request.placement.onObject = false;
    }
    if (parser.isSet(options.density))
        request.placement.densityMap = parser.value(options.density);
    if (parser.isSet(options.avoid))
        request.placement.avoid = parser.value(options.avoid);
    if (parser.isSet(options.avoidMargin))
        request.placement.avoidMargin = parser.value(options.avoidMargin);
    if (parser.isSet(options.frame))
        request.placement.view.frame = true;
    if (parser.isSet(options.inView)) {
        request.placement.view.inView = true;
        if (!parser.value(options.inView).empty())
            request.placement.view.inViewMargin = parser.value(options.inView);
    }
    if (parser.isSet(options.camera))
        request.placement.view.camera = parser.value(options.camera);
    if (parser.isSet(options.aspect))
        request.placement.view.aspect = parser.value(options.aspect);
    if (parser.isSet(options.catalogue))
        request.catalogue = parser.value(options.catalogue);
    if (parser.isSet(options.basic))
        request.basicScene = parser.value(options.basic);
    if (parser.isSet(options.saveRecipe))
        request.saveRecipe = parser.value(options.saveRecipe);
    request.dryRun = parser.isSet(options.dryRun);
    request.noCache = parser.isSet(options.noCache);
    if (parser.isSet(options.replace))
        request.replace = true;
    if (parser.isSet(options.asManyAsFit))
        request.placement.asManyAsFit = true;
    if (parser.isSet(options.positionDecimals))
        request.placement.positionDecimals = parser.value(options.positionDecimals);
    else if (parser.isSet(options.area) && request.placement.positionDecimals == PlacementForm{}.positionDecimals)
        request.placement.positionDecimals =
            DecimalsOfLimits({request.form.AreaX1, request.form.AreaY1, request.form.AreaZ1, request.form.AreaX2,
                              request.form.AreaY2, request.form.AreaZ2});
}

// "Tree:5,Bush:3" as the variety window's rows of object and weight.
std::optional<UsageProblem> ReadMixRows(const std::string& value, std::vector<VarietyForm::MixRow>& rows)
{
    for (const std::string& part : SplitAtCommas(value)) {
        const std::size_t colon = part.find(':');
        if (colon == std::string::npos)
            return UsageProblem{"--mix takes NAME:WEIGHT pairs separated by commas, such as Tree:5,Bush:3."};
        rows.push_back({part.substr(0, colon), part.substr(colon + 1)});
    }
    return std::nullopt;
}

// The variety window's fields.
std::optional<UsageProblem> ReadVarietyForm(const OptionParser& parser, const Options& options,
                                            BatchRequest& request)
{
    VarietyForm& variety = request.variety;
    if (parser.isSet(options.sizeDecimals))
        variety.sizeDecimals = parser.value(options.sizeDecimals);
    if (parser.isSet(options.stretch)) {
        const auto factors = Parts(parser, options.stretch, 2);
        if (!factors)
            return UsageProblem{"--stretch takes two numbers, MIN,MAX."};
        variety.stretchMin = (*factors)[0];
        variety.stretchMax = (*factors)[1];
    }
    if (parser.isSet(options.lean)) {
        variety.lean = parser.value(options.lean);
        for (const std::string& given : parser.optionNames())
            if (options.lean.hasName(given))
                request.leanOption = "--" + given;
    }
    if (parser.isSet(options.mix)) {
        if (auto problem = ReadMixRows(parser.value(options.mix), variety.mix))
            return problem;
        request.form.ObjectName = variety.mix.front().object;
    }
    if (parser.isSet(options.colors))
        variety.colors = parser.value(options.colors);
    if (parser.isSet(options.keepTexture))
        variety.keepTexture = true;
    if (parser.isSet(options.textures))
        variety.textures = parser.value(options.textures);
    // Sizes written with decimals are drawn with them, unless the decimals are given.
    if (parser.isSet(options.sizes) && !parser.isSet(options.sizeDecimals)
        && variety.sizeDecimals == VarietyForm{}.sizeDecimals)
        variety.sizeDecimals = DecimalsOfLimits({request.form.MinObjectSize, request.form.MaxObjectSize});
    return std::nullopt;
}

CommandLineRequest ReadRun(const OptionParser& parser, const Options& options)
{
    if (auto problem = RunShapeProblem(parser, options))
        return *problem;
    BatchRequest request;
    if (parser.isSet(options.recipe)) {
        // A scene the command line names itself may lie anywhere; one the recipe names must lie beside it.
        const bool sceneGiven = parser.isSet(options.create) || parser.isSet(options.append);
        request.recipe = parser.value(options.recipe);
        auto recipe = ReadRecipe(request.recipe,
                                 sceneGiven ? SceneOutsideRecipe::Overridden : SceneOutsideRecipe::Refuse);
        if (auto* refused = std::get_if<RecipeProblem>(&recipe))
            return RecipeRefused{refused->message};
        const Recipe& read = std::get<Recipe>(recipe);
        request.form = read.form;
        request.placement = read.placement;
        request.variety = read.variety;
        request.measureApart = read.measureApart;
        request.replace = read.replace;
    }
    if (auto problem = ReadForm(parser, options, request.form, request.numbersGiven))
        return *problem;
    ReadPlacementAndFiles(parser, options, request);
    if (parser.isSet(options.saveRecipe) && request.saveRecipe.empty())
        return UsageProblem{"--save-recipe needs the name of the recipe file to write."};
    if (auto problem = ReadVarietyForm(parser, options, request))
        return *problem;
    if (auto problem = ReadStandOn(parser, options, request.placement))
        return *problem;
    if (parser.isSet(options.recipe))
        if (auto problem = RecipeShapeProblem(parser, options, request.form, request.placement))
            return *problem;
    return request;
}

// An option that takes a value, and the name it was typed by, as "--tilt".
struct TypedOption {
    const CommandLineOption* option = nullptr;
    std::string typed;
};

// The option whose value argument `index` is, given as "--name value" or
// "--name=value"; no option for an argument that is no option's value.
TypedOption ValueOptionOf(const Options& options, const char* const* argv, int index)
{
    const auto optionNamed = [&options](std::string_view argument) -> TypedOption {
        if (!argument.starts_with('-'))
            return {};
        argument.remove_prefix(argument.starts_with("--") ? 2 : 1);
        argument = argument.substr(0, argument.find('='));
        for (const CommandLineOption* option : options.valueOptions())
            if (option->hasName(argument))
                return {option, "--" + std::string(argument)};
        return {};
    };
    const std::string_view argument = argv[index];
    if (argument.find('=') != std::string_view::npos)
        if (TypedOption given = optionNamed(argument); given.option)
            return given;
    return index > 1 ? optionNamed(argv[index - 1]) : TypedOption{};
}

}  // namespace

std::optional<std::string> NotUtf8Problem(int argc, const char* const* argv)
{
    const Options options;
    for (int i = 1; i < argc; ++i) {
        if (IsWellFormedUtf8(argv[i]))
            continue;
        const TypedOption given = ValueOptionOf(options, argv, i);
        if (!given.option)
            return "argument " + std::to_string(i) + " holds bytes that are not UTF-8. Give every argument in UTF-8.";
        const std::string& kind = given.option->valueName();
        if (kind == "SCENE" || kind == "FILE")
            return given.typed + ": the file name holds bytes that are not UTF-8. Give the file a name in UTF-8.";
        return given.typed + ": the value holds bytes that are not UTF-8. Give it in UTF-8.";
    }
    return std::nullopt;
}

CommandLineRequest ReadCommandLine(const std::vector<std::string>& arguments)
{
    const Options options;
    OptionParser parser;
    parser.addOption(options.help);
    parser.addOption(options.version);
    for (const CommandLineOption* option : {&options.recipe, &options.create, &options.append})
        parser.addOption(*option);
    for (const CommandLineOption* option : options.runOptions())
        parser.addOption(*option);

    if (!parser.parse(arguments))
        return UsageProblem{parser.errorText()};
    if (auto taken = OptionTakenAsValue(parser, options))
        return *taken;
    if (!parser.positionalArguments().empty())
        return UsageProblem{"unexpected argument \"" + parser.positionalArguments().front() + "\"."};
    if (parser.isSet(options.help))
        // Named as the program is, not by the long path it may have been started by.
        return PrintedText{parser.helpText("scatterwright", kDescription)};
    if (parser.isSet(options.version))
        return PrintedText{"scatterwright " SCATTERWRIGHT_VERSION "\n"};
    return ReadRun(parser, options);
}

}  // namespace scatterwright
