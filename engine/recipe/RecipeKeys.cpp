#include "engine/recipe/RecipeKeys.h"

#include "engine/run/DecimalText.h"
#include "engine/system/Utf8AndBlanks.h"

#include <algorithm>
#include <cmath>
#include <type_traits>

namespace scatterwright {

namespace {

namespace fs = std::filesystem;

// The form a member of ReplicationForm or PlacementForm belongs to, in the recipe.
template <class Form, class R>
auto& FormIn(R& recipe)
{
    if constexpr (std::is_same_v<Form, ReplicationForm>)
        return recipe.form;
    else if constexpr (std::is_same_v<Form, VarietyForm>)
        return recipe.variety;
    else if constexpr (std::is_same_v<Form, ViewForm>)
        return recipe.placement.view;
    else
        return recipe.placement;
}

// Form is deduced from the member pointer, so a key names only the member, such as
// &PlacementForm::seed, and the right part of the recipe is found at compile time.
template <class Form, class T>
T& In(Recipe& recipe, T Form::*member)
{
    return FormIn<Form>(recipe).*member;
}

// The write functions get a const recipe and come here; the read functions use the overload above.
template <class Form, class T>
const T& In(const Recipe& recipe, T Form::*member)
{
    return FormIn<Form>(recipe).*member;
}

// The comparison is of stored values, not of what they mean: a number held as text counts as
// changed when it is spelled otherwise than the default, as "1.0" is against "1".
template <class Form, class T>
bool AtDefault(const Recipe& recipe, T Form::*member)
{
    // Made once for each member type and form the template is used with, and only read afterwards.
    static const Recipe defaults;
    return In(recipe, member) == In(defaults, member);
}

// An empty result means no problem, so a write function can return a filled one straight to its
// caller and insert nothing.
ValueProblem NotUtf8(const std::string& text)
{
    if (IsWellFormedUtf8(text))
        return std::nullopt;
    return std::string("holds text that is not UTF-8, which a recipe cannot hold.");
}

// Whole numbers are written without a decimal point.
bool WrittenWhole(double value)
{
    // Below this limit a whole double is exact and fits in 64 bits, so the cast to an integer
    // loses nothing. Infinity equals its own floor but fails the limit, and NaN is not equal to
    // itself, so neither is taken for whole.
    constexpr double kExactWhole = 9007199254740992.0;  // 2^53
    return value == std::floor(value) && std::fabs(value) < kExactWhole;
}

// A value of 5.0 is written as 5 and 0.5 stays 0.5. NumberText takes both TOML types, so the
// choice here does not matter when the recipe is read again.
void InsertNumber(toml::table& table, std::string_view name, double value)
{
    if (WrittenWhole(value))
        table.insert(name, static_cast<std::int64_t>(value));
    else
        table.insert(name, value);
}

// The choice is made per element, so one array can hold both types, as in [0, 2.5].
void PushNumber(toml::array& array, double value)
{
    if (WrittenWhole(value))
        array.push_back(static_cast<std::int64_t>(value));
    else
        array.push_back(value);
}

// A TOML number as the text a box would hold.
std::optional<std::string> NumberText(const toml::node& node)
{
    // Integers are taken first and turned into text directly, without passing through a double, so
    // large ones keep all their digits.
    if (const auto whole = node.as_integer())
        return std::to_string(whole->get());
    // TOML has inf and nan as floating-point values; they are turned down here together with nodes
    // that are no number, and the caller words the refusal.
    if (const auto real = node.as_floating_point(); real && std::isfinite(real->get()))
        return ShortestDecimal(real->get());
    return std::nullopt;
}

// Builds a key for a setting that is plain text. The functions capture the name as a view, so it
// has to outlive the key; the table passes string literals, which do.
template <class Form>
RecipeKey Text(std::string_view section, std::string_view name, std::string Form::*member,
               std::vector<RecipeField> fields = {})
{
    return {section, name, std::move(fields),
            [member](const toml::node& node, Recipe& recipe, const RecipeContext&) -> ValueProblem {
                const auto text = node.value<std::string>();
                // The node's own type is asked as well as its value, so a bare number such as 12
                // is refused and not turned into text.
                if (!node.is_string() || !text)
                    return "must be text in double quotes.";
                In(recipe, member) = *text;
                return std::nullopt;
            },
            [member, name](const Recipe& recipe, const RecipeContext&, toml::table& table) -> ValueProblem {
                // A setting left out takes its form's default when the recipe is read, so nothing
                // is lost by not writing it.
                if (AtDefault(recipe, member))
                    return std::nullopt;
                if (auto wrong = NotUtf8(In(recipe, member)))
                    return wrong;
                table.insert(name, In(recipe, member));
                return std::nullopt;
            }};
}

// A path of the recipe's folder or below it is kept relative to the folder,
// so that the recipe moves with the files beside it.
std::string PathForRecipe(const std::string& path, const RecipeContext& context)
{
    // Both paths are made absolute and normalised before they are compared, so that
    // "maps/../d.png" and "d.png" count as the same file.
    std::error_code error;
    const fs::path file = fs::absolute(path, error).lexically_normal();
    // The folder is empty when the recipe was named without one; it then lies in the current
    // directory.
    const fs::path folder = fs::absolute(context.folder.empty() ? "." : context.folder, error).lexically_normal();
    if (error)
        return path;
    // Worked out from the text of the paths alone: the file need not exist, and symbolic links are
    // not followed.
    const fs::path relative = file.lexically_relative(folder);
    // A first part of ".." means the file lies outside the folder, and an empty result that no
    // relative form exists. With the folder /work/r, /work/r/maps/d.png becomes maps/d.png, while
    // /work/d.png would be ../d.png and is kept absolute.
    if (relative.empty() || *relative.begin() == "..")
        return file.string();
    return relative.string();
}

// The counterpart of PathForRecipe: maps/d.png in a recipe of /work/r becomes /work/r/maps/d.png.
std::string PathFromRecipe(const std::string& path, const RecipeContext& context)
{
    // An empty path has to stay empty, since joining it to the folder would give the folder itself
    // and the setting would look filled.
    if (path.empty() || fs::path(path).is_absolute())
        return path;
    return (context.folder / path).string();
}

template <class Form>
RecipeKey Path(std::string_view section, std::string_view name, std::string Form::*member,
               std::vector<RecipeField> fields)
{
    // Text supplies the section, the name and the fields; both of its functions are replaced
    // below, because a path also needs the recipe's folder.
    RecipeKey key = Text(section, name, member, std::move(fields));
    key.read = [member](const toml::node& node, Recipe& recipe, const RecipeContext& context) -> ValueProblem {
        const auto text = node.value<std::string>();
        if (!node.is_string() || !text)
            return "must be a file name in double quotes.";
        In(recipe, member) = PathFromRecipe(*text, context);
        return std::nullopt;
    };
    key.write = [member, name](const Recipe& recipe, const RecipeContext& context, toml::table& table) -> ValueProblem {
        if (AtDefault(recipe, member))
            return std::nullopt;
        // The path is converted first and then checked, because the converted text is what goes
        // into the file, and an absolute form can bring in folder names the setting did not show.
        const std::string path = PathForRecipe(In(recipe, member), context);
        if (auto wrong = NotUtf8(path))
            return wrong;
        table.insert(name, path);
        return std::nullopt;
    };
    return key;
}

// Builds a key for a check box. Writing cannot fail here, as a bool has no text that could be
// malformed.
template <class Form>
RecipeKey Flag(std::string_view section, std::string_view name, bool Form::*member,
               std::vector<RecipeField> fields = {})
{
    return {section, name, std::move(fields),
            [member](const toml::node& node, Recipe& recipe, const RecipeContext&) -> ValueProblem {
                const auto flag = node.value<bool>();
                // Asking for the type keeps a whole number such as 1 from passing as true.
                if (!node.is_boolean() || !flag)
                    return "must be true or false.";
                In(recipe, member) = *flag;
                return std::nullopt;
            },
            [member, name](const Recipe& recipe, const RecipeContext&, toml::table& table) -> ValueProblem {
                if (!AtDefault(recipe, member))
                    table.insert(name, In(recipe, member));
                return std::nullopt;
            }};
}

// A whole number such as the number of copies or the seed; the text is read
// back as the run reads it.
using WholeReader = std::optional<std::int64_t> (*)(std::string_view);

// Wraps WholeTextInt16 in the common WholeReader type. The size_decimals key uses it too, so both
// settings are held to a 16-bit range when they are written.
std::optional<std::int64_t> CopiesNumber(std::string_view text)
{
    const auto copies = WholeTextInt16(text);
    return copies ? std::optional<std::int64_t>(*copies) : std::nullopt;
}

// Gives ParseSeed the same signature, so that Whole can write a seed without knowing its type.
std::optional<std::int64_t> SeedNumber(std::string_view text)
{
    const auto seed = ParseSeed(text);
    return seed ? std::optional<std::int64_t>(*seed) : std::nullopt;
}

// Builds a key for a box that holds a whole number as text. The reader passed as number is used
// for writing only; reading takes the TOML integer as it is.
template <class Form>
RecipeKey Whole(std::string_view section, std::string_view name, std::string Form::*member, WholeReader number,
                std::vector<RecipeField> fields)
{
    return {section, name, std::move(fields),
            [member](const toml::node& node, Recipe& recipe, const RecipeContext&) -> ValueProblem {
                // A value of 5.0 is refused although it is whole, because TOML gives it the
                // floating-point type.
                if (!node.is_integer())
                    return "must be a whole number.";
                // Only the type has been checked at this point. Whether the number is in range is
                // left to the run's readers, which CheckRecipeValues calls with the finished
                // forms.
                In(recipe, member) = std::to_string(node.as_integer()->get());
                return std::nullopt;
            },
            [member, name, number](const Recipe& recipe, const RecipeContext&, toml::table& table) -> ValueProblem {
                if (AtDefault(recipe, member))
                    return std::nullopt;
                // A box can hold text that is no number, while TOML needs a real integer, so such
                // a recipe is refused and the text is quoted in the message.
                const auto value = number(In(recipe, member));
                if (!value)
                    return "\"" + In(recipe, member) + "\" is not a whole number.";
                table.insert(name, *value);
                return std::nullopt;
            }};
}

// One number, or several in an array, each the text of one box read as the main window reads it.
struct NumberPart {
    std::string ReplicationForm::*member;
    RunField field;
    // Follows the key's path in a refusal and tells the boxes of one array apart, as in
    // "look.sizes MIN".
    std::string_view label;
};

// Builds one key for several boxes. The order of parts is the order of the array, so changing it
// would change what existing recipes mean.
RecipeKey Numbers(std::string_view section, std::string_view name, std::vector<NumberPart> parts)
{
    std::vector<RecipeField> fields;
    for (const NumberPart& part : parts)
        fields.push_back({part.field, part.label});
    return {section, name, std::move(fields),
            [parts](const toml::node& node, Recipe& recipe, const RecipeContext&) -> ValueProblem {
                const toml::array* array = node.as_array();
                // Only the counts 2 and 3 have a fitting example here; with another number of
                // parts the example would not match the count in the message.
                const std::string wanted = "must be " + std::to_string(parts.size()) + " numbers in brackets, such as ["
                                           + std::string(parts.size() == 2 ? "1, 5" : "0, 0, 0") + "].";
                if (!array || array->size() != parts.size())
                    return wanted;
                // The texts are gathered first and stored only once all elements have proved to be
                // numbers, so a refused array leaves the recipe as it was.
                std::vector<std::string> texts;
                for (const toml::node& element : *array) {
                    auto text = NumberText(element);
                    if (!text)
                        return wanted;
                    texts.push_back(*std::move(text));
                }
                for (std::size_t i = 0; i < parts.size(); ++i)
                    In(recipe, parts[i].member) = texts[i];
                return std::nullopt;
            },
            [parts, name](const Recipe& recipe, const RecipeContext&, toml::table& table) -> ValueProblem {
                // One changed box is enough to write the whole array, because its elements are
                // known by position alone: a new AreaX2 still writes X, Y and Z.
                if (std::all_of(parts.begin(), parts.end(),
                                [&](const NumberPart& part) { return AtDefault(recipe, part.member); }))
                    return std::nullopt;
                toml::array array;
                for (const NumberPart& part : parts)
                    PushNumber(array, LeadingNumber(In(recipe, part.member)));
                table.insert(name, std::move(array));
                return std::nullopt;
            }};
}

// Builds the key that tells a new scene file from an addition to one; it fills no run field, so
// Named cannot find it.
RecipeKey Mode()
{
    return {"scene",
            "mode",
            {},
            [](const toml::node& node, Recipe& recipe, const RecipeContext&) -> ValueProblem {
                const auto mode = node.value<std::string>();
                // An optional without a value differs from both words, so a node that is no text
                // is refused as well.
                if (!node.is_string() || (mode != "create" && mode != "append"))
                    return "must be \"create\" or \"append\".";
                recipe.form.CreateMode = mode == "create";
                return std::nullopt;
            },
            // Always written: which of the two a run is has no default.
            [](const Recipe& recipe, const RecipeContext&, toml::table& table) -> ValueProblem {
                table.insert("mode", recipe.form.CreateMode ? "create" : "append");
                return std::nullopt;
            }};
}

// A colour named makes every copy that colour, as --color does.
RecipeKey Color()
{
    return {"look",
            "color",
            {{RunField::ObjectColor, ""}},
            [](const toml::node& node, Recipe& recipe, const RecipeContext&) -> ValueProblem {
                const auto color = node.value<std::string>();
                if (!node.is_string() || !color)
                    return "must be a colour in double quotes, such as \"Red\" or \"rgb <1, 0.5, 0>\".";
                // Reading the key changes two settings: the random colours have to go off, or the
                // named colour would stand beside them.
                recipe.form.RandomObjectColors = false;
                recipe.form.ObjectColor = *color;
                return std::nullopt;
            },
            [](const Recipe& recipe, const RecipeContext&, toml::table& table) -> ValueProblem {
                // The key's presence carries the choice, so it is left out for random colours and
                // otherwise written even when the colour is the form's default.
                if (recipe.form.RandomObjectColors)
                    return std::nullopt;
                if (auto wrong = NotUtf8(recipe.form.ObjectColor))
                    return wrong;
                table.insert("color", recipe.form.ObjectColor);
                return std::nullopt;
            }};
}

// Replacing an existing scene file whole is for a Create run only.
RecipeKey Replace()
{
    return {"scene",
            "replace",
            {},
            [](const toml::node& node, Recipe& recipe, const RecipeContext&) -> ValueProblem {
                const auto flag = node.value<bool>();
                if (!node.is_boolean() || !flag)
                    return "must be true or false.";
                recipe.replace = *flag;
                return std::nullopt;
            },
            [](const Recipe& recipe, const RecipeContext&, toml::table& table) -> ValueProblem {
                if (recipe.replace)
                    table.insert("replace", true);
                return std::nullopt;
            }};
}

RecipeKey Turn()
{
    return {"placement",
            "turn",
            {{RunField::TurnAbout, ""}},
            [](const toml::node& node, Recipe& recipe, const RecipeContext&) -> ValueProblem {
                const auto letters = node.value<std::string>();
                // Text with letters ParseTurnLetters does not accept and a node that is no text
                // both end as an empty optional and share one refusal.
                const auto axes = letters ? ParseTurnLetters(*letters) : std::nullopt;
                if (!node.is_string() || !axes)
                    return "must be letters from x, y and z in double quotes, such as \"y\".";
                recipe.placement.turn = *axes;
                return std::nullopt;
            },
            [](const Recipe& recipe, const RecipeContext&, toml::table& table) -> ValueProblem {
                // Compared with TurnAxes{}, the value without any axis set by the recipe; such a
                // turn is left out.
                if (recipe.placement.turn != TurnAxes{})
                    table.insert("turn", TurnLetters(recipe.placement.turn));
                return std::nullopt;
            }};
}

// The scene's up axis, kept as the form holds it: "y" or "z".
RecipeKey Up()
{
    return {"placement",
            "up",
            {{RunField::UpAxis, ""}},
            [](const toml::node& node, Recipe& recipe, const RecipeContext&) -> ValueProblem {
                const auto letter = node.value<std::string>();
                const auto up = letter ? ParseUpAxis(*letter) : std::nullopt;
                if (!node.is_string() || !up)
                    return "must be \"y\" or \"z\", the scene's up axis.";
                recipe.placement.up = std::string(1, up->letter());
                return std::nullopt;
            },
            [](const Recipe& recipe, const RecipeContext&, toml::table& table) -> ValueProblem {
                const auto up = ParseUpAxis(recipe.placement.up);
                if (up && up->z)
                    table.insert("up", "z");
                return std::nullopt;
            }};
}

RecipeKey KeepApart()
{
    return {"placement",
            "keep_apart",
            {{RunField::KeepApart, ""}},
            [](const toml::node& node, Recipe& recipe, const RecipeContext&) -> ValueProblem {
                // Tested before the number. Any other text falls through to NumberText, which
                // gives nothing for a string, and is refused there.
                if (node.value<std::string>() == "auto") {
                    recipe.measureApart = true;
                    return std::nullopt;
                }
                auto distance = NumberText(node);
                if (!distance)
                    return "must be a distance in scene units, or \"auto\" for the object's measured size.";
                // Resets the flag, because the write function looks at it first and would
                // otherwise save "auto" in place of this distance.
                recipe.measureApart = false;
                recipe.placement.apart = *std::move(distance);
                return std::nullopt;
            },
            [](const Recipe& recipe, const RecipeContext&, toml::table& table) -> ValueProblem {
                // Measuring wins over a distance still held in apart, which is then not saved.
                if (recipe.measureApart) {
                    table.insert("keep_apart", "auto");
                    return std::nullopt;
                }
                if (AtDefault(recipe, &PlacementForm::apart))
                    return std::nullopt;
                const auto distance = ParseDistance(recipe.placement.apart);
                if (!distance)
                    return "\"" + recipe.placement.apart + "\" is not a distance.";
                // The text may differ from the default and still read as zero; the key is then
                // left out.
                if (*distance != 0)
                    InsertNumber(table, "keep_apart", *distance);
                return std::nullopt;
            }};
}

// A number of the placement or variety window, read as its box reads it;
// what says which kind of number it is ("a distance in scene units").
template <class Form>
RecipeKey BoxNumber(std::string_view section, std::string_view name, std::string Form::*member, RunField field,
                    std::string_view what)
{
    return {section,
            name,
            {{field, ""}},
            [member, what](const toml::node& node, Recipe& recipe, const RecipeContext&) -> ValueProblem {
                auto number = NumberText(node);
                if (!number)
                    return "must be " + std::string(what) + ".";
                In(recipe, member) = *std::move(number);
                return std::nullopt;
            },
            [member, name, what](const Recipe& recipe, const RecipeContext&, toml::table& table) -> ValueProblem {
                if (AtDefault(recipe, member))
                    return std::nullopt;
                const auto number = ParseDistance(In(recipe, member));
                if (!number)
                    return "\"" + In(recipe, member) + "\" is not " + std::string(what) + ".";
                if (*number != 0)
                    InsertNumber(table, name, *number);
                return std::nullopt;
            }};
}

// The object the copies stand on: naming one chooses to stand on it.
RecipeKey StandOn()
{
    return {"placement",
            "on",
            {{RunField::StandOn, ""}, {RunField::StandOnName, ""}},
            [](const toml::node& node, Recipe& recipe, const RecipeContext&) -> ValueProblem {
                const auto name = node.value<std::string>();
                if (!node.is_string() || !name)
                    return "must be the name of an object in double quotes, such as \"Land\".";
                if (recipe.placement.overEverySide)
                    return "and placement.over exclude each other: copies stand on an object's top or cover it.";
                recipe.placement.onObject = true;
                recipe.placement.on = *name;
                return std::nullopt;
            },
            [](const Recipe& recipe, const RecipeContext&, toml::table& table) -> ValueProblem {
                if (!recipe.placement.onObject || recipe.placement.overEverySide)
                    return std::nullopt;
                if (auto wrong = NotUtf8(recipe.placement.on))
                    return wrong;
                table.insert("on", recipe.placement.on);
                return std::nullopt;
            }};
}

// The object the copies cover over every side: naming one chooses to cover it.
RecipeKey Over()
{
    return {"placement",
            "over",
            {{RunField::StandOn, ""}, {RunField::StandOnName, ""}},
            [](const toml::node& node, Recipe& recipe, const RecipeContext&) -> ValueProblem {
                const auto name = node.value<std::string>();
                if (!node.is_string() || !name)
                    return "must be the name of an object in double quotes, such as \"Rock\".";
                if (recipe.placement.onObject && !recipe.placement.overEverySide)
                    return "and placement.on exclude each other: copies cover an object or stand on its top.";
                recipe.placement.onObject = true;
                recipe.placement.overEverySide = true;
                recipe.placement.on = *name;
                return std::nullopt;
            },
            [](const Recipe& recipe, const RecipeContext&, toml::table& table) -> ValueProblem {
                if (!recipe.placement.overEverySide)
                    return std::nullopt;
                if (auto wrong = NotUtf8(recipe.placement.on))
                    return wrong;
                table.insert("over", recipe.placement.on);
                return std::nullopt;
            }};
}

// A number of standing on an object, within its rule's range, written only
// with the object to stand on and when it differs from byDefault.
RecipeKey StandOnNumber(std::string_view name, std::string PlacementForm::*member, RunField field,
                        const NumberRule& rule, double byDefault, double byDefaultOver,
                        const NumberRule& overRule)
{
    return {"placement",
            name,
            {{field, ""}},
            [member, rule, overRule](const toml::node& node, Recipe& recipe, const RecipeContext&) -> ValueProblem {
                auto text = NumberText(node);
                if (!text)
                    return std::string(rule.rule) + ".";
                // Whether the copies cover the object may come later in the recipe: the
                // wider range is checked here, the run's own range once every key is read.
                const double value = *ParseDistance(*text);
                if (value < overRule.low || value > overRule.high)
                    return std::string(rule.rule) + ": " + InDoubleQuotes(*text) + ".";
                recipe.placement.*member = *std::move(text);
                return std::nullopt;
            },
            [member, name, byDefault, byDefaultOver](const Recipe& recipe, const RecipeContext&,
                                                     toml::table& table) -> ValueProblem {
                if (!recipe.placement.onObject)
                    return std::nullopt;
                const auto value = ParseDistance(recipe.placement.*member);
                if (!value)
                    return InDoubleQuotes(recipe.placement.*member) + " is not a number.";
                if (*value != (recipe.placement.overEverySide ? byDefaultOver : byDefault))
                    InsertNumber(table, name, *value);
                return std::nullopt;
            }};
}

// How the messages name two numbers that go together ("heights") and show
// them ("from and to, such as [0, 8]").
struct NumberPair {
    // Both parts are set into one sentence; for the heights it reads "must be 2 heights in
    // brackets, from and to, such as [0, 8]."
    std::string_view what;
    std::string_view shown;
};

// Two numbers in brackets that go together, such as a range from and to;
// `unused` says when a saved recipe leaves the key out.
template <class Form>
RecipeKey Pair(std::string_view section, std::string_view name, std::vector<RecipeField> fields, std::string Form::*low,
               std::string Form::*high, NumberPair words, bool (*unused)(const Recipe&))
{
    // The captures are copies, the words and the unused function among them, because the key lives
    // on long after this call has returned.
    return {section, name, std::move(fields),
            [=](const toml::node& node, Recipe& recipe, const RecipeContext&) -> ValueProblem {
                const toml::array* array = node.as_array();
                const ValueProblem wanted =
                    "must be 2 " + std::string(words.what) + " in brackets, " + std::string(words.shown) + ".";
                if (!array || array->size() != 2)
                    return wanted;
                // The array is known to have two elements here, so both lookups give a node.
                // Neither text is stored until both are numbers; which of the two is larger is not
                // looked at.
                auto lowText = NumberText(*array->get(0));
                auto highText = NumberText(*array->get(1));
                if (!lowText || !highText)
                    return wanted;
                In(recipe, low) = *std::move(lowText);
                In(recipe, high) = *std::move(highText);
                return std::nullopt;
            },
            [=](const Recipe& recipe, const RecipeContext&, toml::table& table) -> ValueProblem {
                if (unused(recipe))
                    return std::nullopt;
                const auto lowValue = ParseDistance(In(recipe, low));
                const auto highValue = ParseDistance(In(recipe, high));
                // Both texts are needed: a pair with one that does not parse is refused, and the
                // message shows the two with a comma between them.
                if (!lowValue || !highValue)
                    return InDoubleQuotes(In(recipe, low) + "," + In(recipe, high)) + " are not two "
                           + std::string(words.what) + ".";
                toml::array array;
                PushNumber(array, *lowValue);
                PushNumber(array, *highValue);
                table.insert(name, std::move(array));
                return std::nullopt;
            }};
}

// The surface heights a copy on an object may stand at, from and to; none for any height.
RecipeKey Heights()
{
    return Pair("placement", "heights", {{RunField::HeightFrom, ""}, {RunField::HeightTo, ""}},
                &PlacementForm::heightFrom, &PlacementForm::heightTo, {"heights", "from and to, such as [0, 8]"},
                [](const Recipe& recipe) {
                    // The heights count as unused without an object, whatever the boxes hold, and
                    // with one only when both are blank. If just one is filled the pair goes on to
                    // be parsed and needs both.
                    const PlacementForm& placement = recipe.placement;
                    return !placement.onObject
                           || (TrimBlanks(placement.heightFrom).empty() && TrimBlanks(placement.heightTo).empty());
                });
}

// The clusters' number and radius; none when both are empty.
RecipeKey Clusters()
{
    return Pair("placement", "clusters", {{RunField::ClusterCount, "N"}, {RunField::ClusterRadius, "RADIUS"}},
                &PlacementForm::clusterCount, &PlacementForm::clusterRadius,
                {"numbers", "the number of clusters and their radius, such as [5, 2.5]"}, [](const Recipe& recipe) {
                    return TrimBlanks(recipe.placement.clusterCount).empty()
                           && TrimBlanks(recipe.placement.clusterRadius).empty();
                });
}

// How much the copies shrink towards their cluster's edge; none when empty.
RecipeKey ClusterFalloff()
{
    return {"placement",
            "cluster_falloff",
            {{RunField::ClusterFalloff, ""}},
            [](const toml::node& node, Recipe& recipe, const RecipeContext&) -> ValueProblem {
                auto falloff = NumberText(node);
                if (!falloff)
                    return "must be a number from 0 to 1, such as 0.5.";
                recipe.placement.clusterFalloff = *std::move(falloff);
                return std::nullopt;
            },
            [](const Recipe& recipe, const RecipeContext&, toml::table& table) -> ValueProblem {
                const std::string& text = recipe.placement.clusterFalloff;
                if (TrimBlanks(text).empty())
                    return std::nullopt;
                const auto falloff = ParseDistance(text);
                if (!falloff)
                    return InDoubleQuotes(text) + " is not a number.";
                if (*falloff != 0)
                    InsertNumber(table, "cluster_falloff", *falloff);
                return std::nullopt;
            }};
}

// The stretch's two factors.
RecipeKey Stretch()
{
    // Unlike the heights, the stretch depends on no other setting: it is left out only while both
    // texts are empty. Its labels make refusals read "variety.stretch MIN" or "variety.stretch
    // MAX".
    return Pair("variety", "stretch", {{RunField::StretchMin, "MIN"}, {RunField::StretchMax, "MAX"}},
                &VarietyForm::stretchMin, &VarietyForm::stretchMax, {"numbers", "such as [0.8, 1.5]"},
                [](const Recipe& recipe) {
                    return recipe.variety.stretchMin.empty() && recipe.variety.stretchMax.empty();
                });
}

// Names of objects, in an array of strings, as the Avoid box lists them with commas.
RecipeKey Avoid()
{
    return {"placement",
            "avoid",
            {{RunField::Avoid, ""}},
            [](const toml::node& node, Recipe& recipe, const RecipeContext&) -> ValueProblem {
                const toml::array* array = node.as_array();
                const ValueProblem wanted = "must be names of objects in brackets, such as [\"House\", \"Path\"].";
                if (!array)
                    return wanted;
                std::string names;
                for (const toml::node& element : *array) {
                    const auto name = element.value<std::string>();
                    if (!element.is_string() || !name)
                        return wanted;
                    // The separator goes in front of a name once there is text before it, so
                    // ["House", "Path"] becomes "House, Path", the form ParseNames takes apart
                    // again when the recipe is saved.
                    names += (names.empty() ? "" : ", ") + *name;
                }
                recipe.placement.avoid = names;
                return std::nullopt;
            },
            [](const Recipe& recipe, const RecipeContext&, toml::table& table) -> ValueProblem {
                const auto names = ParseNames(recipe.placement.avoid);
                if (!names)
                    return "\"" + recipe.placement.avoid + "\" is not a list of names.";
                // A text that is no list was refused above; one that holds no names is valid and
                // leaves the key out.
                if (names->empty())
                    return std::nullopt;
                toml::array array;
                for (const std::string& name : *names)
                    array.push_back(name);
                table.insert("avoid", std::move(array));
                return std::nullopt;
            }};
}

// The objects of the mix in their order, each with its weight.
RecipeKey Mix()
{
    return {"variety",
            "mix",
            {{RunField::MixObject, "object"}, {RunField::MixWeight, "weight"}},
            [](const toml::node& node, Recipe& recipe, const RecipeContext&) -> ValueProblem {
                const toml::array* array = node.as_array();
                const ValueProblem wanted =
                    "must be objects with weights in brackets, such as [{ object = \"Tree\", weight = 5 }].";
                if (!array)
                    return wanted;
                std::vector<VarietyForm::MixRow> rows;
                for (const toml::node& element : *array) {
                    const toml::table* entry = element.as_table();
                    // Exactly two entries are asked for, so a third or misspelled one is refused
                    // and not silently dropped; the lookups below then make sure that the two are
                    // object and weight.
                    if (!entry || entry->size() != 2)
                        return wanted;
                    const auto object = (*entry)["object"].value<std::string>();
                    const toml::node* weight = entry->get("weight");
                    // The weight may be missing, and its node is then null, so it is tested before
                    // NumberText takes it by reference.
                    auto weightText = weight ? NumberText(*weight) : std::nullopt;
                    if (!object || !weightText)
                        return wanted;
                    rows.push_back({*object, *std::move(weightText)});
                }
                // The rows replace the mix as a whole, and only after every entry has been
                // accepted.
                recipe.variety.mix = std::move(rows);
                return std::nullopt;
            },
            [](const Recipe& recipe, const RecipeContext&, toml::table& table) -> ValueProblem {
                if (recipe.variety.mix.empty())
                    return std::nullopt;
                toml::array array;
                for (const VarietyForm::MixRow& row : recipe.variety.mix) {
                    const auto weight = ParseDistance(row.weight);
                    if (!weight)
                        return "\"" + row.weight + "\" is not a weight.";
                    // Checked for each object, since one bad name is enough to make the recipe
                    // impossible to write.
                    if (auto wrong = NotUtf8(row.object))
                        return wrong;
                    toml::table entry;
                    // Inline, so that each object stays on the key's own line.
                    entry.is_inline(true);
                    entry.insert("object", row.object);
                    InsertNumber(entry, "weight", *weight);
                    array.push_back(std::move(entry));
                }
                table.insert("mix", std::move(array));
                return std::nullopt;
            }};
}

// The palette's patterns, in an array of strings, as the Palette box lists them with commas.
RecipeKey Colors()
{
    // Reads and writes like Avoid, but SplitPatterns has no failing result, so the only refusal on
    // writing is for text that is not UTF-8.
    return {"variety",
            "colors",
            {{RunField::Colors, ""}},
            [](const toml::node& node, Recipe& recipe, const RecipeContext&) -> ValueProblem {
                const toml::array* array = node.as_array();
                const ValueProblem wanted = "must be patterns of colour names in brackets, such as [\"*Green*\"].";
                if (!array)
                    return wanted;
                std::string patterns;
                for (const toml::node& element : *array) {
                    const auto pattern = element.value<std::string>();
                    if (!element.is_string() || !pattern)
                        return wanted;
                    patterns += (patterns.empty() ? "" : ", ") + *pattern;
                }
                recipe.variety.colors = patterns;
                return std::nullopt;
            },
            [](const Recipe& recipe, const RecipeContext&, toml::table& table) -> ValueProblem {
                const std::vector<std::string> patterns = SplitPatterns(recipe.variety.colors);
                // A palette text that holds no pattern gives an empty list, and no key is written
                // for it.
                if (patterns.empty())
                    return std::nullopt;
                toml::array array;
                for (const std::string& pattern : patterns) {
                    if (auto wrong = NotUtf8(pattern))
                        return wrong;
                    array.push_back(pattern);
                }
                table.insert("colors", std::move(array));
                return std::nullopt;
            }};
}

// Copies only where the camera sees them: the margin its picture is widened by.
RecipeKey InView()
{
    return {"view",
            "in_view",
            {{RunField::InViewMargin, ""}},
            [](const toml::node& node, Recipe& recipe, const RecipeContext&) -> ValueProblem {
                auto margin = NumberText(node);
                if (!margin)
                    return "must be a share of the picture's width, such as 0.1.";
                recipe.placement.view.inView = true;
                recipe.placement.view.inViewMargin = *std::move(margin);
                return std::nullopt;
            },
            [](const Recipe& recipe, const RecipeContext&, toml::table& table) -> ValueProblem {
                const ViewForm& view = recipe.placement.view;
                if (!view.inView)
                    return std::nullopt;
                const auto margin = ParseDistance(view.inViewMargin);
                if (!margin)
                    return "\"" + view.inViewMargin + "\" is not a share of the picture's width.";
                InsertNumber(table, "in_view", *margin);
                return std::nullopt;
            }};
}

// The distances from the camera over which copies thin out; none when both are empty.
RecipeKey ThinWithDistance()
{
    return Pair("view", "thin_with_distance", {{RunField::ThinNear, "NEAR"}, {RunField::ThinFar, "FAR"}},
                &ViewForm::thinNear, &ViewForm::thinFar, {"distances", "near and far, such as [10, 80]"},
                [](const Recipe& recipe) {
                    return TrimBlanks(recipe.placement.view.thinNear).empty()
                           && TrimBlanks(recipe.placement.view.thinFar).empty();
                });
}

const RecipeSection kSections[] = {
    {"scene", "The scene file written, and the object declared for it that is copied"},
    {"look", "How every copy looks: its texture, its colour, whether it turns and how large it is"},
    {"variety", "How the copies differ: decimals of their sizes, stretch, lean, a mix of objects, the palette and "
                "their textures"},
    {"area", "The box the copies are scattered in, from its lower corner to its upper one"},
    {"placement", "Where the copies go: the seed that repeats them, their turns, distance apart, what they stand on, "
                  "density, places to avoid, clusters, the decimals of their positions and whether as many as fit are "
                  "written"},
    {"view", "What the copies do with the scene's camera: a camera that frames them, copies only where it sees, "
             "fewer far from it"},
};

const std::vector<RecipeKey>& AllKeys()
{
    using F = ReplicationForm;
    using P = PlacementForm;
    using V = VarietyForm;
    static const std::vector<RecipeKey> keys = {
        Mode(),
        Path("scene", "file", &F::SelectedFile, {{RunField::SceneFileName, ""}}),
        // Not a path of ours: the #include line says it as given, and POV-Ray finds it.
        Text("scene", "include", &F::IncludeFileName, {{RunField::IncludeFileName, ""}}),
        Text("scene", "object", &F::ObjectName, {{RunField::ObjectName, ""}}),
        Whole("scene", "copies", &F::Replications, CopiesNumber, {{RunField::Replications, ""}}),
        Replace(),
        Text("look", "texture", &F::Texture, {{RunField::Texture, ""}}),
        Color(),
        Flag("look", "random_rotation", &F::RandomObjectRotation),
        Flag("look", "random_sizes", &F::RandomObjectSizes),
        Numbers("look", "sizes",
                {{&F::MinObjectSize, RunField::MinObjectSize, "MIN"},
                 {&F::MaxObjectSize, RunField::MaxObjectSize, "MAX"}}),
        Whole("variety", "size_decimals", &V::sizeDecimals, CopiesNumber, {{RunField::SizeDecimals, ""}}),
        Stretch(),
        BoxNumber("variety", "lean", &V::lean, RunField::Lean, "an angle in degrees"),
        Mix(),
        Colors(),
        Flag("variety", "keep_texture", &V::keepTexture, {{RunField::KeepTexture, ""}}),
        Text("variety", "textures", &V::textures, {{RunField::Textures, ""}}),
        Numbers("area", "from",
                {{&F::AreaX1, RunField::AreaX1, "X"},
                 {&F::AreaY1, RunField::AreaY1, "Y"},
                 {&F::AreaZ1, RunField::AreaZ1, "Z"}}),
        Numbers("area", "to",
                {{&F::AreaX2, RunField::AreaX2, "X"},
                 {&F::AreaY2, RunField::AreaY2, "Y"},
                 {&F::AreaZ2, RunField::AreaZ2, "Z"}}),
        Whole("placement", "seed", &P::seed, SeedNumber, {{RunField::Seed, ""}}),
        Turn(),
        KeepApart(),
        Flag("placement", "on_floor", &P::onFloor, {{RunField::OnFloor, ""}}),
        StandOn(),
        Over(),
        StandOnNumber("align", &P::align, RunField::Align, kAlignRule, 0, kOverAlign, kAlignRule),
        // Over every side of an object a copy may face any way; standing on it, 90 is the most.
        StandOnNumber("max_slope", &P::maxSlope, RunField::MaxSlope, kMaxSlopeRule, 90, kOverMaxSlope, kMaxTiltRule),
        Heights(),
        Path("placement", "density_map", &P::densityMap, {{RunField::DensityMap, ""}}),
        Avoid(),
        BoxNumber("placement", "avoid_margin", &P::avoidMargin, RunField::AvoidMargin, "a distance in scene units"),
        Clusters(),
        ClusterFalloff(),
        Flag("view", "frame", &ViewForm::frame, {{RunField::Frame, ""}}),
        InView(),
        ThinWithDistance(),
        Text("view", "camera", &ViewForm::camera, {{RunField::Camera, ""}}),
        Text("view", "aspect", &ViewForm::aspect, {{RunField::Aspect, ""}}),
        Whole("placement", "position_decimals", &P::positionDecimals, CopiesNumber, {{RunField::PositionDecimals, ""}}),
        Flag("placement", "as_many_as_fit", &P::asManyAsFit),
        Up(),
    };
    return keys;
}

// With no key found, key is null and the name empty; a key the recipe does not hold has a name but
// no line.
struct NamedField {
    const RecipeKey* key = nullptr;
    std::string name;
    std::optional<std::uint32_t> line;
};

// The key that fills field, named as refusals name it, with its line when the recipe holds it.
NamedField Named(const RunField& field, const ReadLines& lines)
{
    // The first key that lists the field is taken, so a field should stand under one key only.
    // Keys without fields, such as look.random_rotation, are not found.
    for (const RecipeKey& key : AllKeys())
        for (const RecipeField& filled : key.fields)
            if (filled.field == field) {
                // The label is added after a space when there is one: AreaY1 becomes "area.from
                // Y", while Seed is just "placement.seed".
                NamedField named{&key,
                                 KeyPath(key) + (filled.label.empty() ? "" : " ") + std::string(filled.label),
                                 {}};
                // Entries are compared by address, which works because the pointers on both sides
                // lead into the table of AllKeys.
                for (const ReadLine& read : lines)
                    if (read.key == &key)
                        named.line = read.line;
                return named;
            }
    return {};
}

// Align, the steepest slope and the heights filter where copies stand on an
// object; without one they would be kept and never used.
bool TakesAnObjectToStandOn(const RecipeKey& key)
{
    // HeightFrom is enough for the heights, because the one key that fills it fills HeightTo as
    // well.
    return std::any_of(key.fields.begin(), key.fields.end(), [](const RecipeField& filled) {
        return filled.field == RunField::Align || filled.field == RunField::MaxSlope
               || filled.field == RunField::HeightFrom;
    });
}

// Looks at the keys the recipe holds and not at their values, so a max_slope of 90 without an
// object is refused too, although it is the default.
std::optional<ValueRefusal> StandOnWithoutObject(const Recipe& recipe, const ReadLines& lines)
{
    if (recipe.placement.onObject)
        return std::nullopt;
    // The lines are taken in the order given, and the first key that needs an object is the one
    // reported.
    for (const ReadLine& read : lines)
        if (TakesAnObjectToStandOn(*read.key))
            return ValueRefusal{read.line, KeyPath(*read.key)
                                               + " goes with placement.on only: name the object the copies stand "
                                                 "on."};
    return std::nullopt;
}

// The recipe's words for the run's errors: each field named by its key, and the
// turn axes given as the key's text.
FieldNamer RecipeNamer(const ReadLines& lines)
{
    // The lines are held by reference, so the namer may be used only while they exist; Refused
    // uses it up within a single expression.
    FieldNamer namer([&lines](RunField field) { return Named(field, lines).name; });
    // Shows the value beside its key in the form of a recipe line, such as placement.seed = "abc".
    namer.setting = [&lines](RunField field, std::string_view value) {
        return Named(field, lines).name + " = \"" + std::string(value) + "\"";
    };
    // A missing axis is the one problem given its own advice here; for the others the text is
    // empty.
    namer.remedy = [](const RunError& error) {
        return error.problem == RunProblem::NoAxis ? std::string("give letters from x, y and z") : std::string();
    };
    return namer;
}

// The refusal at the line of the key that fills its field.
ValueRefusal Refused(const RunError& error, const ReadLines& lines)
{
    return ValueRefusal{Named(error.field, lines).line, Describe(error, RecipeNamer(lines))};
}

}  // namespace

// A recipe named without a folder gives an empty path. PathForRecipe takes that as the current
// directory, and PathFromRecipe then leaves a relative path as it is.
fs::path RecipeFolder(const std::string& recipePath) { return fs::path(recipePath).parent_path(); }

std::span<const RecipeSection> RecipeSections() { return kSections; }

// The span looks into the static table and copies nothing, so it stays valid after the call.
std::span<const RecipeKey> RecipeKeys() { return AllKeys(); }

bool IsRecipeSection(std::string_view name)
{
    return std::any_of(std::begin(kSections), std::end(kSections),
                       [name](const RecipeSection& section) { return section.name == name; });
}

// Both names have to match exactly, upper and lower case included; null means there is no such
// key. The pointer also serves as the key's identity in ReadLines.
const RecipeKey* FindRecipeKey(std::string_view section, std::string_view name)
{
    for (const RecipeKey& key : AllKeys())
        if (key.section == section && key.name == name)
            return &key;
    return nullptr;
}

std::string KeyPath(const RecipeKey& key) { return std::string(key.section) + "." + std::string(key.name); }

std::optional<std::string> LooseRecipeNumbers(const Recipe& recipe)
{
    VarietyOptions variety;
    if (ReadVariety(recipe.variety, variety))
        return std::nullopt;
    std::vector<RunField> fields{RunField::MinObjectSize, RunField::MaxObjectSize};
    if (!recipe.form.Replications.empty())
        fields.push_back(RunField::Replications);
    if (const auto loose = CheckStrictNumbers(recipe.form, fields, variety))
        return Describe(*loose, RecipeNamer({}));
    return std::nullopt;
}

namespace {

bool KeyGiven(const ReadLines& lines, std::string_view section, std::string_view name)
{
    return std::any_of(lines.begin(), lines.end(), [section, name](const ReadLine& read) {
        return read.key->section == section && read.key->name == name;
    });
}

}  // namespace

void TakeCoverDefaults(Recipe& recipe, const ReadLines& lines)
{
    if (!recipe.placement.overEverySide)
        return;
    if (!KeyGiven(lines, "placement", "align"))
        recipe.placement.align = ShortestDecimal(kOverAlign);
    if (!KeyGiven(lines, "placement", "max_slope"))
        recipe.placement.maxSlope = ShortestDecimal(kOverMaxSlope);
}

void TakeSizeDecimals(Recipe& recipe, const ReadLines& lines)
{
    if (KeyGiven(lines, "look", "sizes") && !KeyGiven(lines, "variety", "size_decimals"))
        recipe.variety.sizeDecimals = DecimalsOfLimits({recipe.form.MinObjectSize, recipe.form.MaxObjectSize});
}

std::optional<ValueRefusal> CheckRecipeValues(const Recipe& recipe, const ReadLines& lines)
{
    // Stand-ins for what the command line may add; the run checks what it is given.
    ReplicationForm form = recipe.form;
    if (form.SelectedFile.empty())
        form.SelectedFile = "scene.pov";
    if (form.Replications.empty())
        form.Replications = "1";
    if (TrimBlanks(form.ObjectName).empty())
        form.ObjectName = "Object";
    VarietyOptions variety;
    if (const auto refused = ReadVariety(recipe.variety, variety))
        return Refused(*refused, lines);
    // The copies and sizes a recipe gives are read as strictly as --copies and
    // --sizes read them; the area keeps the window's decimals.
    std::vector<RunField> given;
    for (const ReadLine& read : lines)
        for (const RecipeField& filled : read.key->fields)
            if (filled.field == RunField::Replications || filled.field == RunField::MinObjectSize
                || filled.field == RunField::MaxObjectSize)
                given.push_back(filled.field);
    if (const auto loose = CheckStrictNumbers(recipe.form, given, variety))
        return Refused(*loose, lines);
    ReplicationSettings settings;
    if (const auto refused = ReadSettings(form, variety, settings))
        return Refused(*refused, lines);
    if (auto refused = StandOnWithoutObject(recipe, lines))
        return refused;
    PlacementOptions placement;
    if (const auto refused = ReadPlacement(recipe.placement, placement, recipe.form.RandomObjectRotation))
        return Refused(*refused, lines);
    return std::nullopt;
}

}  // namespace scatterwright
