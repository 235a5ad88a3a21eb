// Recipes: what is saved reads back as the same run, settings at their
// defaults stay out, paths follow the recipe's folder, and every kind of
// fault is refused with the file, the line and what is wrong.
#include "engine/placement/CopyPlan.h"
#include "engine/placement/PlacementOptions.h"
#include "engine/recipe/Recipe.h"
#include "engine/run/RandomSource.h"
#include "engine/run/ReplicationRun.h"
#include "engine/run/VarietyOptions.h"
#include "tests/support/FileBytes.h"
#include "tests/support/OwnFolderTest.h"
#include "tests/support/RunErrorPrinting.h"

#include <gtest/gtest.h>

#include <png.h>
#include <toml++/toml.h>

#include <cstring>
#include <filesystem>
#include <random>
#include <regex>
#include <sstream>

using namespace scatterwright;
namespace fs = std::filesystem;

namespace {

// The rows pair a number, kept as text, with a colour name. Blocks hands this table to both runs
// it is used to compare, so a difference in their output can't come from the colours on offer.
const ColorTable kColors = {{"1", "Red"}, {"2", "MediumForestGreen"}, {"3", "SkyBlue"}, {"4", "Gold"}};

class RecipeFiles : public OwnFolderTest {
protected:
    void SetUp() override
    {
        // The base must run first, since the relative paths below only land in the test's own
        // folder once it is set up.
        OwnFolderTest::SetUp();
        // A fatal assertion in the base returns from the base's SetUp only. Without this check the
        // files below would be written to whatever folder happened to be current.
        if (HasFatalFailure())
            return;
        WriteFileBytes("Basic.dat", "#version 3.7;\r\n#include \"colors.inc\"");
        // The folder has to exist before the PNG is written, as libpng opens the file but makes no
        // folders. EverySetting names the same path as its density map.
        fs::create_directory("maps");
        WriteWhitePng("maps/forest.png");
    }

    // Writes a 2 by 2 grey image with all four pixels at 255. It returns void because ASSERT_TRUE
    // can only be used in a function without a return value.
    static void WriteWhitePng(const std::string& path)
    {
        png_image image;
        // libpng's simplified API wants the whole structure zeroed and the version set before any
        // call, including the opaque pointer, which must start as null.
        std::memset(&image, 0, sizeof image);
        image.version = PNG_IMAGE_VERSION;
        image.width = 2;
        image.height = 2;
        image.format = PNG_FORMAT_GRAY;
        // One byte per pixel, 2 × 2 = 4 bytes. The write passes a row stride of 0, which tells
        // libpng that the rows follow each other without padding.
        const unsigned char white[4] = {255, 255, 255, 255};
        ASSERT_TRUE(png_image_write_to_file(&image, path.c_str(), 0, white, 0, nullptr));
    }

    // A recipe with every setting away from its default.
    static Recipe EverySetting()
    {
        Recipe recipe;
        recipe.form.CreateMode = true;
        recipe.form.SelectedFile = "scene.pov";
        recipe.form.IncludeFileName = "shapes/ring.inc";
        recipe.form.ObjectName = "Ring";
        recipe.form.Replications = "25";
        recipe.form.Texture = "finish { phong 1 }\r\nnormal { bumps 0.2 }";
        recipe.form.RandomObjectColors = false;
        recipe.form.ObjectColor = "rgb <1, 0.5, 0>";
        recipe.form.RandomObjectRotation = true;
        recipe.form.RandomObjectSizes = true;
        recipe.form.MinObjectSize = "0.25";
        recipe.form.MaxObjectSize = "3";
        recipe.form.AreaX1 = "-10.5";
        recipe.form.AreaY1 = "2";
        recipe.form.AreaZ1 = "-4";
        recipe.form.AreaX2 = "40";
        recipe.form.AreaY2 = "2";
        recipe.form.AreaZ2 = "60";
        recipe.placement.seed = "4294967295";
        recipe.placement.turn = {false, true, false};
        recipe.placement.apart = "1.75";
        recipe.placement.onFloor = false;
        recipe.placement.densityMap = "maps/forest.png";
        recipe.variety.sizeDecimals = "2";
        recipe.variety.stretchMin = "0.8";
        recipe.variety.stretchMax = "1.5";
        recipe.variety.lean = "12.5";
        recipe.placement.positionDecimals = "1";
        recipe.placement.asManyAsFit = true;
        recipe.replace = true;
        return recipe;
    }

    // The object blocks of a seeded run of the recipe's values, without the creation comment's date.
    static std::string Blocks(const Recipe& recipe)
    {
        VarietyOptions variety;
        const auto badVariety = ReadVariety(recipe.variety, variety);
        EXPECT_EQ(badVariety, std::nullopt);
        ReplicationSettings settings;
        const auto invalid = ReadSettings(recipe.form, variety, settings);
        EXPECT_EQ(invalid, std::nullopt);
        PlacementOptions placement;
        const auto refused = ReadPlacement(recipe.placement, placement);
        EXPECT_EQ(refused, std::nullopt);
        fs::remove(settings.SelectedFile);
        ClockReseededSource clock;
        RunObserver observer;
        const auto failure = RunReplication(RunRequest(settings, placement, kColors).drawingFrom(clock), observer);
        EXPECT_EQ(failure, std::nullopt);
        const std::string text = ReadFileBytes(settings.SelectedFile);
        return std::regex_replace(text, std::regex("// The following was created by Scatterwright on [^\r]*"), "");
    }

    // A refused recipe is reported with its message, and the test goes on with a default Recipe.
    // The reported failure matters most where the expected value is Recipe{} itself: the
    // comparison alone would then pass.
    static Recipe Read(const std::string& path)
    {
        auto read = ReadRecipe(path);
        if (auto* problem = std::get_if<RecipeProblem>(&read))
            ADD_FAILURE() << problem->message;
        return std::get_if<Recipe>(&read) ? std::get<Recipe>(read) : Recipe{};
    }

    // Gives the refusal's message, or an empty text with a failed check if the recipe was read
    // after all, so callers can compare the result without looking into the variant.
    static std::string Problem(const std::string& path)
    {
        auto read = ReadRecipe(path);
        EXPECT_TRUE(std::holds_alternative<RecipeProblem>(read)) << "the recipe was read";
        return std::holds_alternative<RecipeProblem>(read) ? std::get<RecipeProblem>(read).message : "";
    }
};

TEST_F(RecipeFiles, SavedRecipeReadsBackAsTheSameRunBlockForBlock)
{
    const Recipe saved = EverySetting();
    ASSERT_EQ(SaveRecipe(saved, "every.toml"), std::nullopt);
    const Recipe read = Read("every.toml");
    EXPECT_EQ(read, saved);
    const std::string blocks = Blocks(saved);
    ASSERT_NE(blocks.find("object { Ring"), std::string::npos);
    EXPECT_EQ(Blocks(read), blocks);

    // toml++'s own reading of the file, as any other program would read it.
    const toml::table document = toml::parse_file("every.toml");
    EXPECT_EQ(document["format"].value<int>(), kRecipeFormat);
    EXPECT_EQ(document["scene"]["copies"].value<int>(), 25);
    EXPECT_EQ(document["area"]["from"][0].value<double>(), -10.5);
    EXPECT_EQ(document["placement"]["turn"].value<std::string>(), "y");
    EXPECT_EQ(document["placement"]["density_map"].value<std::string>(), "maps/forest.png");
    EXPECT_EQ(document["look"]["texture"].value<std::string>(), saved.form.Texture);
    EXPECT_EQ(document["variety"]["stretch"][1].value<double>(), 1.5);
    EXPECT_EQ(document["variety"]["size_decimals"].value<int>(), 2);
    EXPECT_EQ(document["placement"]["position_decimals"].value<int>(), 1);
    EXPECT_EQ(document["placement"]["as_many_as_fit"].value<bool>(), true);
    EXPECT_EQ(document["scene"]["replace"].value<bool>(), true);
}

// The object's own texture, or textures drawn by weight, in place of the colours.
TEST_F(RecipeFiles, TexturesRoundTrip)
{
    Recipe saved = EverySetting();
    saved.form.RandomObjectColors = true;
    saved.form.ObjectColor = "";
    saved.variety.textures = "T_Stone*, T_Gold_3C:2";
    ASSERT_EQ(SaveRecipe(saved, "textures.toml"), std::nullopt);
    EXPECT_EQ(Read("textures.toml"), saved);
    EXPECT_EQ(toml::parse_file("textures.toml")["variety"]["textures"].value<std::string>(), "T_Stone*, T_Gold_3C:2");

    saved.variety.textures = "";
    saved.variety.keepTexture = true;
    saved.form.Texture = "";
    ASSERT_EQ(SaveRecipe(saved, "kept.toml"), std::nullopt);
    EXPECT_EQ(Read("kept.toml"), saved);
    EXPECT_EQ(toml::parse_file("kept.toml")["variety"]["keep_texture"].value<bool>(), true);
}

// A scene with z up keeps its axis; y, the default, is not written, and any other is refused by key and line.
TEST_F(RecipeFiles, TheUpAxisRoundTripsAndOnlyYOrZIsTaken)
{
    Recipe saved = EverySetting();
    saved.placement.up = "z";
    saved.placement.turn = {false, false, true};
    ASSERT_EQ(SaveRecipe(saved, "up.toml"), std::nullopt);
    EXPECT_EQ(Read("up.toml"), saved);
    EXPECT_EQ(toml::parse_file("up.toml")["placement"]["up"].value<std::string>(), "z");
    EXPECT_NE(Blocks(saved).find("rotate < 0, 0, "), std::string::npos);
    ASSERT_EQ(SaveRecipe(EverySetting(), "y.toml"), std::nullopt);
    EXPECT_FALSE(toml::parse_file("y.toml")["placement"]["up"]);
    WriteFileBytes("Y.toml", "[placement]\nup = 'Y'\n");
    EXPECT_EQ(Read("Y.toml").placement.up, "y");
    for (const char* bad : {"[placement]\nup = 'x'\n", "[placement]\nup = 2\n", "[placement]\nup = ''\n"}) {
        SCOPED_TRACE(bad);
        WriteFileBytes("bad.toml", bad);
        EXPECT_EQ(Problem("bad.toml"), "bad.toml:2: placement.up must be \"y\" or \"z\", the scene's up axis.");
    }
}

TEST_F(RecipeFiles, MeasuredDistanceAndRandomColoursRoundTrip)
{
    Recipe saved = EverySetting();
    saved.measureApart = true;
    saved.placement.apart = "0";
    saved.form.RandomObjectColors = true;
    saved.form.ObjectColor = "";
    saved.placement.onFloor = true;
    saved.placement.avoid = "House, Path";
    saved.placement.avoidMargin = "2.5";
    saved.placement.clusterCount = "12";
    saved.placement.clusterRadius = "4.5";
    saved.placement.clusterFalloff = "0.75";
    saved.variety.mix = {{"Ring", "5"}, {"Bush", "2.5"}};
    saved.variety.colors = "*Green*, Gold";
    ASSERT_EQ(SaveRecipe(saved, "auto.toml"), std::nullopt);
    EXPECT_EQ(Read("auto.toml"), saved);
    const toml::table document = toml::parse_file("auto.toml");
    EXPECT_EQ(document["placement"]["avoid"][1].value<std::string>(), "Path");
    EXPECT_EQ(document["placement"]["avoid_margin"].value<double>(), 2.5);
    EXPECT_EQ(document["placement"]["clusters"][0].value<int>(), 12);
    EXPECT_EQ(document["placement"]["clusters"][1].value<double>(), 4.5);
    EXPECT_EQ(document["placement"]["cluster_falloff"].value<double>(), 0.75);
    EXPECT_EQ(document["variety"]["mix"][1]["object"].value<std::string>(), "Bush");
    EXPECT_EQ(document["variety"]["mix"][1]["weight"].value<double>(), 2.5);
    EXPECT_EQ(document["variety"]["colors"][0].value<std::string>(), "*Green*");
    EXPECT_EQ(document["placement"]["keep_apart"].value<std::string>(), "auto");
}

// Where the copies stand, saved and read back: each case changes every
// setting of one recipe and names the [placement] keys it writes, with their
// TOML text, and those it leaves out.
struct StandingCase {
    const char* what;
    // A plain function pointer is enough because the lambdas in the cases capture nothing. It is
    // applied to a fresh EverySetting, so no case sees another's changes.
    void (*change)(Recipe&);
    // Each pair is a key in [placement] and its value as toml++ prints it, which is why strings
    // appear in single quotes and arrays have spaces inside their brackets.
    std::vector<std::pair<const char*, const char*>> written;
    std::vector<const char*> leftOut;
};

class StandingRoundTrips : public RecipeFiles, public ::testing::WithParamInterface<StandingCase> {};

// Comparing the recipes alone would miss a key that is written needlessly and read back as its
// default, so the keys in the file are checked too, both present and absent.
TEST_P(StandingRoundTrips, ReadBackAsSaved)
{
    Recipe saved = EverySetting();
    GetParam().change(saved);
    ASSERT_EQ(SaveRecipe(saved, "standing.toml"), std::nullopt);
    EXPECT_EQ(Read("standing.toml"), saved) << ReadFileBytes("standing.toml");
    const toml::table document = toml::parse_file("standing.toml");
    const toml::table* placement = document["placement"].as_table();
    // as_table gives null if the section is missing or is no table, and the loops below
    // dereference it.
    ASSERT_NE(placement, nullptr);
    for (const auto& [key, text] : GetParam().written) {
        const toml::node* value = placement->get(key);
        ASSERT_NE(value, nullptr) << key << " was not written";
        std::ostringstream written;
        // The base node type has no printing of its own here, so visit passes the concrete value
        // to the stream. The text also tells number types apart: toml++ prints the integer 30 as
        // "30" but a floating-point 30 as "30.0".
        value->visit([&written](const auto& node) { written << node; });
        EXPECT_EQ(written.str(), text) << key;
    }
    for (const char* key : GetParam().leftOut)
        EXPECT_EQ(placement->get(key), nullptr) << key << " was written";
}

INSTANTIATE_TEST_SUITE_P(
    OnTheFloorOrAnObject, StandingRoundTrips,
    ::testing::Values(
        StandingCase{"on an object, with every filter",
                     [](Recipe& recipe) {
                         recipe.placement.onObject = true;
                         recipe.placement.on = "Land";
                         recipe.placement.align = "0.5";
                         recipe.placement.maxSlope = "30";
                         recipe.placement.heightFrom = "-2";
                         recipe.placement.heightTo = "8.25";
                     },
                     {{"on", "'Land'"}, {"align", "0.5"}, {"max_slope", "30"}, {"heights", "[ -2, 8.25 ]"}},
                     {"on_floor"}},
        StandingCase{"on an object, its filters at their defaults",
                     [](Recipe& recipe) {
                         recipe.placement.onObject = true;
                         recipe.placement.on = "Land";
                     },
                     {{"on", "'Land'"}},
                     {"align", "max_slope", "heights"}},
        // The smallest slope and the largest align, which a maker that skips 0 would lose.
        StandingCase{"on level ground only, along the normal",
                     [](Recipe& recipe) {
                         recipe.placement.onObject = true;
                         recipe.placement.on = "Land";
                         recipe.placement.align = "1";
                         recipe.placement.maxSlope = "0";
                         recipe.placement.heightFrom = "0";
                         recipe.placement.heightTo = "0";
                     },
                     {{"align", "1"}, {"max_slope", "0"}, {"heights", "[ 0, 0 ]"}},
                     {}},
        // Covering takes align 1 and a slope of 180 as its defaults, standing's 0 and 90 are written.
        StandingCase{"over every side, its filters at their defaults",
                     [](Recipe& recipe) {
                         recipe.placement.onObject = true;
                         recipe.placement.overEverySide = true;
                         recipe.placement.on = "Rock";
                         recipe.placement.align = "1";
                         recipe.placement.maxSlope = "180";
                     },
                     {{"over", "'Rock'"}},
                     {"on", "align", "max_slope", "heights"}},
        StandingCase{"over every side, upright and on the top and walls only",
                     [](Recipe& recipe) {
                         recipe.placement.onObject = true;
                         recipe.placement.overEverySide = true;
                         recipe.placement.on = "Rock";
                         recipe.placement.align = "0";
                         recipe.placement.maxSlope = "90";
                     },
                     {{"over", "'Rock'"}, {"align", "0"}, {"max_slope", "90"}},
                     {"on"}},
        StandingCase{"on the floor",
                     [](Recipe& recipe) { recipe.placement.onFloor = true; },
                     {{"on_floor", "true"}},
                     {"on", "align", "max_slope", "heights"}}));

// The camera's options in their own section, as the options' words; a margin
// of 0 is still copies only in view, and the default aspect is left out.
TEST_F(RecipeFiles, TheCamerasOptionsRoundTripInTheirSection)
{
    Recipe saved = EverySetting();
    ViewForm& view = saved.placement.view;
    view.frame = true;
    view.inView = true;
    view.inViewMargin = "0";
    view.thinNear = "10";
    view.thinFar = "80.5";
    view.camera = "50,60,-90,50,5,50,60";
    ASSERT_EQ(SaveRecipe(saved, "view.toml"), std::nullopt);
    EXPECT_EQ(Read("view.toml"), saved) << ReadFileBytes("view.toml");
    const std::string text = ReadFileBytes("view.toml");
    EXPECT_NE(text.find("[view]\nframe = true\nin_view = 0\nthin_with_distance = [ 10, 80.5 ]\n"
                        "camera = '50,60,-90,50,5,50,60'\n"),
              std::string::npos)
        << text;
    EXPECT_EQ(text.find("aspect"), std::string::npos);

    view = ViewForm{};
    view.aspect = "16:9";
    ASSERT_EQ(SaveRecipe(saved, "aspect.toml"), std::nullopt);
    EXPECT_EQ(Read("aspect.toml"), saved);
    EXPECT_NE(ReadFileBytes("aspect.toml").find("[view]\naspect = '16:9'\n"), std::string::npos);
}

TEST_F(RecipeFiles, AnObjectToCoverTakesTheDefaultsOfCovering)
{
    WriteFileBytes("over.toml", "[placement]\nturn = 'y'\nover = 'Rock'\n");
    const Recipe read = Read("over.toml");
    EXPECT_TRUE(read.placement.onObject);
    EXPECT_TRUE(read.placement.overEverySide);
    EXPECT_EQ(read.placement.on, "Rock");
    EXPECT_EQ(read.placement.align, "1");
    EXPECT_EQ(read.placement.maxSlope, "180");
}

// As --sizes 1.5,3 does, unless the recipe gives the decimals itself.
TEST_F(RecipeFiles, SizesWithDecimalsTakeTheirDecimalsFromTheNumbers)
{
    const struct {
        const char* text;
        const char* decimals;
    } cases[] = {
        {"[look]\nrandom_sizes = true\nsizes = [1.5, 3]\n", "1"},
        {"[look]\nrandom_sizes = true\nsizes = [0.125, 2.5]\n", "3"},
        {"[look]\nrandom_sizes = true\nsizes = [1, 3]\n", "0"},
        {"[look]\nrandom_sizes = true\nsizes = [1.5, 3]\n[variety]\nsize_decimals = 2\n", "2"},
    };
    for (const auto& each : cases) {
        WriteFileBytes("sizes.toml", each.text);
        const Recipe read = Read("sizes.toml");
        EXPECT_EQ(read.variety.sizeDecimals, each.decimals) << each.text;
        EXPECT_EQ(read.form.MinObjectSize.empty(), false) << each.text;
    }
}

// ReadRecipe refuses align, max_slope and heights when placement.on is absent. Saving them from a
// recipe without an object would therefore produce a file that could not be opened again.
TEST_F(RecipeFiles, FiltersOfStandingOnAnObjectAreLeftOutWithoutTheObject)
{
    Recipe recipe = EverySetting();
    recipe.placement.align = "0.5";
    recipe.placement.maxSlope = "10";
    recipe.placement.heightFrom = "1";
    recipe.placement.heightTo = "2";
    ASSERT_EQ(SaveRecipe(recipe, "upright.toml"), std::nullopt);
    const toml::table document = toml::parse_file("upright.toml");
    for (const char* key : {"on", "align", "max_slope", "heights"})
        EXPECT_FALSE(document["placement"][key]) << key;
    // The leftover filter values are dropped by the save, so what comes back equals the untouched
    // EverySetting and not the recipe that was saved.
    EXPECT_EQ(Read("upright.toml"), EverySetting());
}

TEST_F(RecipeFiles, SettingsAtTheirDefaultsAreLeftOut)
{
    ASSERT_EQ(SaveRecipe(Recipe{}, "plain.toml"), std::nullopt);
    const toml::table document = toml::parse_file("plain.toml");
    // Only the format and the mode, which has no default.
    ASSERT_EQ(document.size(), 2u);
    // The two entries counted above are format and this section. The mode is written although it
    // is "append" in a default Recipe.
    ASSERT_TRUE(document["scene"].is_table());
    EXPECT_EQ(document["scene"].as_table()->size(), 1u);
    EXPECT_EQ(document["scene"]["mode"].value<std::string>(), "append");
    EXPECT_EQ(Read("plain.toml"), Recipe{});
}

// A person edits a recipe: 0.3 is written 0.3, not 0.29999999999999999, and
// each number still reads back as the same double, on a line of its own or
// beside others and text.
TEST_F(RecipeFiles, RealsAreWrittenAsTheShortestDecimalsThatReadBack)
{
    Recipe recipe = EverySetting();
    recipe.form.MinObjectSize = "0.3";
    recipe.form.MaxObjectSize = "2.7";
    recipe.form.AreaX1 = "-10.1";
    recipe.placement.apart = "7.072";
    recipe.variety.stretchMin = "0.8";
    recipe.variety.stretchMax = "1.4";
    recipe.variety.lean = "0.1";
    recipe.variety.mix = {{"Ring", "0.6"}, {"Bush", "1e-7"}, {"Rock", "0.333333333333333314829616256247"}};
    ASSERT_EQ(SaveRecipe(recipe, "short.toml"), std::nullopt);
    const std::string text = ReadFileBytes("short.toml");
    for (const char* line : {"\nsizes = [ 0.3, 2.7 ]\n", "\nkeep_apart = 7.072\n", "\nstretch = [ 0.8, 1.4 ]\n",
                             "\nlean = 0.1\n", "\nfrom = [ -10.1, 2, -4 ]\n",
                             "\nmix = [ { object = 'Ring', weight = 0.6 }, { object = 'Bush', weight = 0.0000001 }, "
                             "{ object = 'Rock', weight = 0.3333333333333333 } ]\n"})
        EXPECT_NE(text.find(line), std::string::npos) << "no line " << line << " in\n" << text;
    EXPECT_EQ(text.find("00000000"), std::string::npos) << text;
    EXPECT_EQ(text.find("99999999"), std::string::npos) << text;
    const toml::table document = toml::parse(text);
    EXPECT_EQ(document["variety"]["mix"][2]["weight"].value<double>(), 1.0 / 3);
    EXPECT_EQ(document["variety"]["mix"][1]["weight"].value<double>(), 1e-7);
    EXPECT_EQ(document["look"]["sizes"][0].value<double>(), 0.3);
    EXPECT_EQ(Read("short.toml").placement.apart, "7.072");
}

// Every double reads back as itself, whatever its digits.
TEST_F(RecipeFiles, EveryRealReadsBackExactly)
{
    std::mt19937_64 draws(33);
    std::uniform_real_distribution<double> weights(1e-6, 1e6);
    Recipe recipe;
    std::vector<double> written;
    for (int i = 0; i < 200; ++i) {
        written.push_back(weights(draws));
        std::ostringstream weight;
        weight.precision(17);
        weight << written.back();
        recipe.variety.mix.push_back({"Ring" + std::to_string(i), weight.str()});
    }
    ASSERT_EQ(SaveRecipe(recipe, "many.toml"), std::nullopt);
    const toml::table document = toml::parse_file("many.toml");
    const toml::array* mix = document["variety"]["mix"].as_array();
    ASSERT_TRUE(mix);
    ASSERT_EQ(mix->size(), written.size());
    for (std::size_t i = 0; i < written.size(); ++i)
        ASSERT_EQ((*mix)[i].as_table()->at("weight").value<double>(), written[i]) << i;
}

TEST_F(RecipeFiles, EachSectionHasOneCommentLine)
{
    ASSERT_EQ(SaveRecipe(EverySetting(), "every.toml"), std::nullopt);
    const std::string text = ReadFileBytes("every.toml");
    for (const char* section : {"[scene]", "[look]", "[variety]", "[area]", "[placement]"}) {
        // The match begins at the line break before the section's header, so the position found is
        // the end of the line above it. Searching with both line breaks keeps a section name
        // inside a value or comment from matching.
        const std::size_t at = text.find(std::string("\n") + section + "\n");
        ASSERT_NE(at, std::string::npos) << section;
        // Searches back from just before that line break to the previous one; the next character
        // begins the comment line. In "a\n\n# c\n[scene]\n" the match is at 6 and the previous
        // break at 2, so lineStart is 3, the '#'.
        const std::size_t lineStart = text.rfind('\n', at - 1) + 1;
        EXPECT_EQ(text[lineStart], '#') << section << " has no comment line above it";
        // Looks at the first character of the line before the comment. In the same example the
        // search starts at 1, finds the break there and tests position 2, the line break of the
        // empty line, which is no '#'.
        EXPECT_NE(text[text.rfind('\n', lineStart - 2) + 1], '#') << section << " has more than one";
    }
}

TEST_F(RecipeFiles, PathsBelowTheRecipesFolderAreRelativeToIt)
{
    fs::create_directories("kept/scenes");
    Recipe recipe;
    recipe.form.SelectedFile = (m_folder / "kept/scenes/out.pov").string();
    ASSERT_EQ(SaveRecipe(recipe, "kept/below.toml"), std::nullopt);
    EXPECT_EQ(toml::parse_file("kept/below.toml")["scene"]["file"].value<std::string>(), "scenes/out.pov");
    EXPECT_EQ(fs::path(Read("kept/below.toml").form.SelectedFile), fs::path("kept/scenes/out.pov"));

    // From elsewhere the path is named in full, so that it reads back as the same
    // file where the user names the scene; otherwise the recipe is refused.
    recipe.form.SelectedFile = "out.pov";
    ASSERT_EQ(SaveRecipe(recipe, "kept/outside.toml"), std::nullopt);
    EXPECT_EQ(toml::parse_file("kept/outside.toml")["scene"]["file"].value<std::string>(),
              (m_folder / "out.pov").string());
    const auto overridden = ReadRecipe("kept/outside.toml", SceneOutsideRecipe::Overridden);
    ASSERT_TRUE(std::holds_alternative<Recipe>(overridden));
    EXPECT_EQ(fs::path(std::get<Recipe>(overridden).form.SelectedFile), m_folder / "out.pov");
    EXPECT_NE(Problem("kept/outside.toml").find("lies outside the recipe's folder"), std::string::npos);
}

TEST_F(RecipeFiles, TextThatIsNotUtf8IsRefusedAndTheOldRecipeStays)
{
    // A short recipe already in place, so that a refused save can be seen to leave its bytes
    // alone.
    WriteFileBytes("kept.toml", "format = 1\n");
    Recipe recipe;
    recipe.form.ObjectName = "Ring";
    // The byte 0xFF occurs nowhere in valid UTF-8, so this text can't be stored in TOML.
    recipe.form.Texture = "pigment { \xff }";
    const auto refused = SaveRecipe(recipe, "kept.toml");
    ASSERT_NE(refused, std::nullopt);
    EXPECT_NE(refused->message.find("look.texture"), std::string::npos) << refused->message;
    EXPECT_EQ(ReadFileBytes("kept.toml"), "format = 1\n");
    // Looks for files left over from the refused save under the recipe's name with something
    // added. The dot at the end of the search text keeps kept.toml itself from matching.
    for (const auto& entry : fs::directory_iterator("."))
        EXPECT_EQ(entry.path().filename().string().find("kept.toml."), std::string::npos) << entry.path();
}

struct Fault {
    const char* what;
    const char* text;
    // Starts with the line number, counted from 1, so the exact comparison also pins down which
    // line is blamed.
    const char* expected;  // the whole message after "bad.toml:"
};

class RecipeFaults : public RecipeFiles, public ::testing::WithParamInterface<Fault> {};

TEST_P(RecipeFaults, AreRefusedWithTheFileTheLineAndWhatIsWrong)
{
    WriteFileBytes("bad.toml", GetParam().text);
    const std::string message = Problem("bad.toml");
    EXPECT_EQ(message, std::string("bad.toml:") + GetParam().expected) << GetParam().what;
}

INSTANTIATE_TEST_SUITE_P(
    EveryKind, RecipeFaults,
    ::testing::Values(
        Fault{"unknown key", "format = 1\n[scene]\nobject = \"Ring\"\nobjects = 3\n",
              "4: unknown key \"objects\" in [scene]."},
        Fault{"unknown section", "format = 1\n\n[sceen]\nobject = \"Ring\"\n", "3: unknown key \"sceen\"."},
        Fault{"wrong type", "[scene]\ncopies = \"40\"\n", "2: scene.copies must be a whole number."},
        Fault{"wrong type of flag", "[look]\n\nrandom_sizes = 1\n", "3: look.random_sizes must be true or false."},
        Fault{"too few numbers", "[area]\nfrom = [1, 2]\n",
              "2: area.from must be 3 numbers in brackets, such as [0, 0, 0]."},
        Fault{"out of range, in the option's words", "[scene]\nobject = \"Ring\"\ncopies = 40000\n",
              "3: scene.copies: \"40000\" is not a whole number from 1 to 32767."},
        Fault{"limits drawing outside 16 bits", "[area]\nfrom = [-40000, 0, 0]\nto = [100, 1, 1]\n",
              "2: area.from X: \"-40000\" with area.to X \"100\" gives values outside -32768 to 32767."},
        Fault{"name POV-Ray cannot take", "[scene]\n\n\nobject = \"2 Rings\"\n",
              "4: scene.object: \"2 Rings\" is not a name POV-Ray can take: it must be a letter or underscore, "
              "then only letters, digits or underscores."},
        Fault{"texture that closes the copy's block", "[scene]\nobject = \"Ring\"\n[look]\ntexture = \"} }\"\n",
              "4: look.texture: \"} }\" closes a brace it did not open, which would end the copy's texture block "
              "early."},
        Fault{"object that is a POV-Ray word", "[scene]\nobject = \"box\"\n",
              "2: scene.object: \"box\" is a word of POV-Ray's own, which POV-Ray would read as that word: choose "
              "another name."},
        Fault{"seed out of range", "[placement]\nseed = 4294967296\n",
              "2: placement.seed must be a whole number from 0 to 4294967295, or empty for a new scatter every run: "
              "\"4294967296\"."},
        Fault{"negative distance", "[placement]\nkeep_apart = -2.5\n",
              "2: placement.keep_apart cannot be negative: \"-2.5\"."},
        Fault{"turn letters", "[placement]\nturn = \"yw\"\n",
              "2: placement.turn must be letters from x, y and z in double quotes, such as \"y\"."},
        Fault{"no axis", "[placement]\nturn = \"\"\n",
              "2: placement.turn needs at least one axis: give letters from x, y and z."},
        Fault{"floor without upright copies", "[placement]\non_floor = true\n",
              "2: placement.on_floor keeps copies upright, so it needs placement.turn = \"y\" alone."},
        Fault{"later format", "format = 2\n",
              "1: format 2 is not one this Scatterwright reads (it reads 1); the recipe may come from a later "
              "version."},
        Fault{"avoid as one text", "[placement]\navoid = \"House\"\n",
              "2: placement.avoid must be names of objects in brackets, such as [\"House\", \"Path\"]."},
        Fault{"avoid a name POV-Ray cannot take", "[placement]\navoid = [\"House\", \"my path\"]\n",
              "2: placement.avoid must be names of objects declared in the scene, separated by commas: \"House, my "
              "path\"."},
        Fault{"lean as text", "[variety]\nlean = \"steep\"\n", "2: variety.lean must be an angle in degrees."},
        Fault{"margin as text", "[placement]\navoid_margin = \"wide\"\n",
              "2: placement.avoid_margin must be a distance in scene units."},
        Fault{"lean out of range, in the option's words", "[placement]\nturn = \"y\"\n[variety]\nlean = 95\n",
              "4: variety.lean: \"95\" is not an angle from 0 to 90 degrees."},
        Fault{"mix without weights", "[variety]\nmix = [\"Tree\"]\n",
              "2: variety.mix must be objects with weights in brackets, such as [{ object = \"Tree\", weight = 5 }]."},
        Fault{"object to stand on as a number", "[placement]\non = 3\n",
              "2: placement.on must be the name of an object in double quotes, such as \"Land\"."},
        Fault{"object to stand on that POV-Ray cannot name", "[placement]\n\non = \"2 Hills\"\n",
              "3: placement.on needs the name of an object declared in the scene, a letter or underscore, then only "
              "letters, digits or underscores: \"2 Hills\"."},
        Fault{"align above 1", "[placement]\non = \"Land\"\nalign = 1.5\n",
              "3: placement.align must be a number from 0 (upright) to 1 (along the surface's normal): \"1.5\"."},
        Fault{"align as text", "[placement]\non = \"Land\"\nalign = \"0.5\"\n",
              "3: placement.align must be a number from 0 (upright) to 1 (along the surface's normal)."},
        Fault{"slope beyond upright", "[placement]\nmax_slope = 95\non = \"Land\"\n",
              "2: placement.max_slope must be an angle from 0 to 90 degrees: \"95\"."},
        Fault{"covering beyond every side", "[placement]\nover = \"Rock\"\nmax_slope = 190\n",
              "3: placement.max_slope must be an angle from 0 to 90 degrees: \"190\"."},
        Fault{"an object to cover and one to stand on", "[placement]\nover = \"Rock\"\non = \"Land\"\n",
              "2: placement.over and placement.on exclude each other: copies cover an object or stand on its top."},
        Fault{"negative slope", "[placement]\non = \"Land\"\nmax_slope = -0.5\n",
              "3: placement.max_slope must be an angle from 0 to 90 degrees: \"-0.5\"."},
        Fault{"one height", "[placement]\non = \"Land\"\nheights = [3]\n",
              "3: placement.heights must be 2 heights in brackets, from and to, such as [0, 8]."},
        Fault{"heights upside down", "[placement]\non = \"Land\"\nheights = [8, 2.5]\n",
              "3: placement.heights from \"8\" must not be above to \"2.5\"."},
        Fault{"one number of clusters", "[placement]\nclusters = [5]\n",
              "2: placement.clusters must be 2 numbers in brackets, the number of clusters and their radius, such as "
              "[5, 2.5]."},
        Fault{"clusters of no radius", "[placement]\nclusters = [5, 0]\n",
              "2: placement.clusters RADIUS must be a distance in scene units above 0 and at most 1000000: \"0\"."},
        Fault{"clusters falling off too far", "[placement]\nclusters = [5, 2]\ncluster_falloff = 2\n",
              "3: placement.cluster_falloff must be a number from 0 (the copies keep their sizes) to 1: \"2\"."},
        Fault{"a falloff of no number", "[placement]\ncluster_falloff = 'half'\n",
              "2: placement.cluster_falloff must be a number from 0 to 1, such as 0.5."},
        Fault{"align without an object", "[placement]\nseed = 3\nalign = 0.5\n",
              "3: placement.align goes with placement.on only: name the object the copies stand on."},
        Fault{"heights without an object", "[placement]\nheights = [0, 8]\n",
              "2: placement.heights goes with placement.on only: name the object the copies stand on."},
        Fault{"an object and the floor", "[placement]\nturn = \"y\"\non_floor = true\non = \"Land\"\n",
              "4: placement.on and placement.on_floor exclude each other."},
        Fault{"an object and places to avoid", "[placement]\navoid = [\"House\"]\non = \"Land\"\n",
              "2: placement.avoid and placement.on exclude each other."},
        Fault{"mode", "[scene]\nmode = \"replace\"\n", "2: scene.mode must be \"create\" or \"append\"."},
        Fault{"section as a value", "scene = 3\n", "1: scene must be a section, [scene], holding its keys."},
        Fault{"scene above the recipe's folder", "[scene]\nmode = \"append\"\nfile = \"../victim.txt\"\n",
              "3: scene.file \"../victim.txt\" lies outside the recipe's folder, where a recipe may not write; name "
              "the scene file on the command line beside --recipe, or give a name in the recipe's folder."},
        Fault{"scene by its full path", "[scene]\nfile = \"/tmp/scene.pov\"\n",
              "2: scene.file \"/tmp/scene.pov\" lies outside the recipe's folder, where a recipe may not write; name "
              "the scene file on the command line beside --recipe, or give a name in the recipe's folder."},
        Fault{"NUL in the scene's name", "[scene]\nfile = \"nul.pov\\u0000evil\"\n",
              "2: scene.file holds the control character U+0000, which no name or text of a recipe may hold."},
        Fault{"NUL in the density map's name", "[placement]\ndensity_map = \"m.png\\u0000x\"\n",
              "2: placement.density_map holds the control character U+0000, which no name or text of a recipe may "
              "hold."},
        Fault{"a line break in an object of the mix",
              "[variety]\nmix = [{ object = \"Tree\\nX\", weight = 1 }]\n",
              "2: variety.mix holds the control character U+000A, which no name or text of a recipe may hold."},
        Fault{"no copies", "[scene]\ncopies = 0\n", "2: scene.copies: \"0\" is not a whole number from 1 to 32767."},
        Fault{"fewer than no copies", "[scene]\n\ncopies = -1\n",
              "3: scene.copies: \"-1\" is not a whole number from 1 to 32767."},
        Fault{"arrays nested 17 deep", "[placement]\nseed = 1\nx = [[[[[[[[[[[[[[[[[1]]]]]]]]]]]]]]]]]\n",
              "3: the recipe nests its keys, tables or arrays more than 16 deep, more than any recipe needs."}));

// What toml++ would recurse into once a level, tens of thousands deep.
TEST_F(RecipeFiles, KeysNestedBeyondTheLimitAreRefusedBeforeTheyAreParsed)
{
    std::string dotted, header = "[";
    for (int part = 0; part < 35000; ++part)
        dotted += "a.";
    for (int part = 0; part < 50000; ++part)
        header += "a.";
    const std::string expected =
        "the recipe nests its keys, tables or arrays more than 16 deep, more than any recipe needs.";
    WriteFileBytes("dotted.toml", "format = 1\n" + dotted + "a = 1\n");
    EXPECT_EQ(Problem("dotted.toml"), "dotted.toml:2: " + expected);
    WriteFileBytes("header.toml", header + "a]\nb = 1\n");
    EXPECT_EQ(Problem("header.toml"), "header.toml:1: " + expected);
    // Dots in strings, comments and numbers are not keys: this recipe is read.
    WriteFileBytes("dots.toml", "# a.b.c.d.e.f.g.h.i.j.k.l.m.n.o.p.q.r\n[scene]\nobject = \"Ring\"\n[look]\n"
                                "texture = \"a.b.c.d.e.f.g.h.i.j.k.l.m.n.o.p.q.r.s\"\n[area]\nfrom = [0.5, 1.25, 2.5]\n");
    const auto read = ReadRecipe("dots.toml");
    EXPECT_TRUE(std::holds_alternative<Recipe>(read)) << Problem("dots.toml");
    WriteFileBytes("large.toml", "format = 1\n" + std::string(300 * 1024, '#'));
    EXPECT_EQ(Problem("large.toml"),
              "large.toml: the recipe holds " + std::to_string(11 + 300 * 1024) + " bytes, more than the 262144 a recipe may hold.");
}

TEST_F(RecipeFiles, ASceneOutsideTheFolderIsTakenWhereTheUserNamesTheScene)
{
    WriteFileBytes("outside.toml", "[scene]\nmode = \"append\"\nfile = \"../victim.txt\"\nobject = \"Ring\"\n");
    const auto overridden = ReadRecipe("outside.toml", SceneOutsideRecipe::Overridden);
    ASSERT_TRUE(std::holds_alternative<Recipe>(overridden));
    EXPECT_EQ(std::get<Recipe>(overridden).form.SelectedFile, "../victim.txt");
    const auto cleared = ReadRecipe("outside.toml", SceneOutsideRecipe::Cleared);
    ASSERT_TRUE(std::holds_alternative<Recipe>(cleared));
    EXPECT_EQ(std::get<Recipe>(cleared).form.SelectedFile, "");
    EXPECT_EQ(std::get<Recipe>(cleared).form.ObjectName, "Ring");
}

TEST_F(RecipeFiles, ARecipeIsNeverSavedOverAFileTheRunUses)
{
    Recipe recipe = EverySetting();
    recipe.form.IncludeFileName = "ring.inc";
    WriteFileBytes("ring.inc", "#declare Ring = torus { 1, 0.25 }\n");
    WriteFileBytes("Colors.mdb", "catalogue");
    WriteFileBytes("read.toml", "[scene]\n");
    fs::create_directory("sub");
    const std::vector<RunFile> runFiles = {{"the basic scene text", "Basic.dat"},
                                           {"the colour catalogue", "Colors.mdb"},
                                           {"the recipe read", "read.toml"}};
    struct Case {
        std::string path;
        std::string over;
    };
    const Case cases[] = {
        {"scene.pov", "the scene file \"scene.pov\""},  // not there yet: a Create run's
        {"./sub/../scene.pov", "the scene file \"scene.pov\""},
        {"ring.inc", "the include file \"" + (m_folder / "ring.inc").string() + "\""},
        {"maps/forest.png", "the density map \"maps/forest.png\""},
        {"Basic.dat", "the basic scene text \"Basic.dat\""},
        {(m_folder / "Colors.mdb").string(), "the colour catalogue \"Colors.mdb\""},
        {"read.toml", "the recipe read \"read.toml\""},
    };
    ASSERT_EQ(recipe.placement.densityMap, "maps/forest.png");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        const std::string before = fs::exists(c.path) ? ReadFileBytes(c.path) : "";
        const auto refused = SaveRecipe(recipe, c.path, runFiles);
        ASSERT_TRUE(refused);
        EXPECT_EQ(refused->message, c.path + ": the recipe would be saved over " + c.over
                                        + ", which the run uses; give the recipe a name of its own.");
        EXPECT_EQ(fs::exists(c.path) ? ReadFileBytes(c.path) : "", before);
    }
    const auto unnamed = SaveRecipe(recipe, "", runFiles);
    ASSERT_TRUE(unnamed);
    EXPECT_EQ(unnamed->message, "needs the name of the recipe file to write.");
    EXPECT_EQ(SaveRecipe(recipe, "own.toml", runFiles), std::nullopt);
}

TEST_F(RecipeFiles, TextThatIsNotTomlIsRefusedWithItsLine)
{
    WriteFileBytes("bad.toml", "format = 1\n[scene]\nobject = \"Ring\ncopies = 3\n");
    const std::string message = Problem("bad.toml");
    // rfind with position 0 can match only at the start, so this tests the beginning of the
    // message. What follows is the parser's own wording and is left open.
    EXPECT_EQ(message.rfind("bad.toml:3: not TOML: ", 0), 0u) << message;
}

TEST_F(RecipeFiles, AFileThatCannotBeReadIsNamed)
{
    // No line number here, as the fault concerns the file as a whole. The reason at the end is the
    // system's text for a missing file.
    EXPECT_EQ(Problem("missing.toml"), "missing.toml: the recipe cannot be read: No such file or directory.");
    // The byte 0xE9 is a letter in Latin-1, but in UTF-8 it opens a three-byte sequence. The quote
    // after it is no continuation byte, so the text is invalid.
    WriteFileBytes("latin1.toml", "[scene]\nobject = \"Caf\xe9\"\n");
    EXPECT_EQ(Problem("latin1.toml"), "latin1.toml: the recipe is not UTF-8 text, which TOML needs.");
}

}  // namespace
