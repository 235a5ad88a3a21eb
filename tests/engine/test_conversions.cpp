// The three conversions from control text to numbers, and the checks made
// before a run so that it cannot fail on its settings.
#include "engine/run/ReplicationSettings.h"
#include "engine/system/SceneTextRules.h"
#include "gui/shell/FieldNames.h"

#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <vector>

using namespace scatterwright;

// One row feeds the same text to two conversions of different strictness. LeadingNumber takes what
// it can from the front and gives 0 when there is nothing, while WholeTextInt16 must account for
// the whole text.
struct ConversionCase {
    const char* text;
    double leading;
    // Empty when the text has no 16-bit result, either because something is left over, as in
    // "12abc", or because the number does not fit, as with "32768". A row expecting 0 is thus
    // different from one expecting nothing: "-0.5" gives 0, "abc" gives nothing.
    std::optional<std::int16_t> whole;
};

// The fixture holds no state; it only ties the rows of the table below to the test through
// GetParam.
class Conversion : public testing::TestWithParam<ConversionCase> {};

// Runs once per row. Both checks are EXPECT, so a row that fails the first conversion still
// reports on the second.
TEST_P(Conversion, LeadingNumberAndWholeText)
{
    const ConversionCase& c = GetParam();
    // The text is printed between quotes so that a failing row with blanks or an empty text can
    // still be told apart in the output.
    EXPECT_DOUBLE_EQ(LeadingNumber(c.text), c.leading) << '"' << c.text << '"';
    EXPECT_EQ(WholeTextInt16(c.text), c.whole) << '"' << c.text << '"';
}

// Blanks are dropped wherever they stand for the leading number, so "1 2" reads as 12 and a sign
// may be parted from its digit, but an inner blank makes the whole text fail. A comma ends the
// number, so "1,5" gives 1. An exponent counts only with digits: "1e3" is 1000, while "2e" stops
// at 2 and leaves the "e" over. Whole results round halves to even, hence 2 for "2.5" and 4 for
// "3.5".
INSTANTIATE_TEST_SUITE_P(Table, Conversion,
                         testing::Values(ConversionCase{"2.5", 2.5, 2}, ConversionCase{"3.5", 3.5, 4},
                                         ConversionCase{" 3 ", 3, 3}, ConversionCase{"1,5", 1, std::nullopt},
                                         ConversionCase{"-0.5", -0.5, 0}, ConversionCase{"1e3", 1000, 1000},
                                         ConversionCase{"abc", 0, std::nullopt}, ConversionCase{"", 0, std::nullopt},
                                         ConversionCase{"1 2", 12, std::nullopt},
                                         ConversionCase{"\t-\n4", -4, std::nullopt},
                                         ConversionCase{"2e", 2, std::nullopt}, ConversionCase{".5", 0.5, 0},
                                         ConversionCase{"+7", 7, 7}, ConversionCase{"1.5.3", 1.5, std::nullopt},
                                         ConversionCase{"12abc", 12, std::nullopt},
                                         ConversionCase{"32767", 32767, 32767},
                                         ConversionCase{"32768", 32768, std::nullopt},
                                         ConversionCase{"-32768", -32768, -32768},
                                         ConversionCase{"1e9", 1e9, std::nullopt}));

// Rounding comes before the range check, so a value a little outside the range still passes if it
// rounds back into it.
TEST(Rounding, HalvesGoToTheEvenNeighbourWithinSixteenBits)
{
    EXPECT_EQ(RoundToInt16(2.5), 2);
    EXPECT_EQ(RoundToInt16(3.5), 4);
    // The even neighbour is sought on the negative side too: -1.5 lies between -1 and -2, and -2.5
    // between -2 and -3, so both give -2.
    EXPECT_EQ(RoundToInt16(-1.5), -2);
    EXPECT_EQ(RoundToInt16(-2.5), -2);
    // Above the largest 16-bit value, yet accepted, because the nearest whole number is 32767.
    EXPECT_EQ(RoundToInt16(32767.4), 32767);
    // A tie between 32767, which is odd, and 32768, which is even. It goes to 32768 and so out of
    // range.
    EXPECT_EQ(RoundToInt16(32767.5), std::nullopt);
    // The lower end is not the mirror of the upper one: the tie between -32768 and -32769 goes to
    // the even -32768, which still fits.
    EXPECT_EQ(RoundToInt16(-32768.5), -32768);
    // Infinity has to be turned away before a cast to an integer, as C++ leaves the result of such
    // a cast undefined.
    EXPECT_EQ(RoundToInt16(INFINITY), std::nullopt);
}

// Gives a form that passes ReadSettings, so that a test spoils one thing and knows the cause of
// the error. Fields not set here keep the defaults of ReplicationForm, and the tests lean on
// those: append mode, random colours and sizes, a maximum size of "5", an upper X limit of "100"
// and an upper Y limit of 25. Changing a default changes expected messages below.
ReplicationForm ValidForm()
{
    ReplicationForm form;
    form.SelectedFile = "scene.pov";
    form.ObjectName = "Ring";
    form.Replications = "3";
    return form;
}

// Names a field as a command line would, to show that each front end can word
// the engine's errors its own way.
std::string OptionName(RunField field)
{
    // Describe calls this for the field at fault and also for a second field the message mentions,
    // as in "--min-size: ... with --max-size", so both sides of a pair need a case here.
    switch (field) {
    case RunField::SceneFileName: return "--scene";
    case RunField::IncludeFileName: return "--include";
    case RunField::ObjectName: return "--object";
    case RunField::ObjectColor: return "--color";
    case RunField::Texture: return "--texture";
    case RunField::Replications: return "--copies";
    case RunField::MinObjectSize: return "--min-size";
    case RunField::MaxObjectSize: return "--max-size";
    case RunField::AreaX1: return "--x1";
    case RunField::AreaX2: return "--x2";
    case RunField::AreaY1: return "--y1";
    case RunField::AreaY2: return "--y2";
    case RunField::AreaZ1: return "--z1";
    case RunField::AreaZ2: return "--z2";
    // Keeps a return value on each path for fields without a case. No expected message below
    // contains this word, so a field that lands here makes its row fail visibly.
    default: return "--other";
    }
}

// One character more than POV-Ray reads in a name.
const std::string kLongName(256, 'R');
// Built from kLongName, which must stay defined above it: objects at namespace scope in one source
// file are initialised in the order they are written.
const std::string kLongNameWindow = "\"Object to Replicate\": \"" + kLongName
                                    + "\" is 256 characters long; POV-Ray reads names of at most 255.";
// The table keeps only the pointers that c_str() returns for these strings, so they must live at
// namespace scope, unchanged, until the tests have run. A temporary in the row would leave the
// pointer dangling.
const std::string kLongNameOption = "--object: \"" + kLongName
                                    + "\" is 256 characters long; POV-Ray reads names of at most 255.";

// One way to spoil a valid form, with the error expected from it. The row checks the error's parts
// as well as two full sentences, so wording and cause are pinned separately.
struct FormError {
    const char* name;
    // A plain function pointer, so the lambdas in the table can capture nothing; whatever they
    // need must be a constant or stand in the body.
    void (*spoil)(ReplicationForm&);
    RunField field;
    // The text as the error carries it, which is not always the text typed: an object name comes
    // back trimmed, so " Ring Tree\r\n" is expected as "Ring Tree". Control characters stay raw
    // here and are replaced only in the messages.
    const char* text;
    const char* message;      // as the main window shows it
    const char* commandLine;  // worded with OptionName
};

// Stateless; each row starts from a fresh ValidForm, so no row can influence another.
class SettingsError : public testing::TestWithParam<FormError> {};

// Spoils the form, reads it, and words the one resulting error twice. The engine's error holds no
// label of its own; the naming function handed to Describe supplies it.
TEST_P(SettingsError, NamesTheFieldAndItsTextInTheWordsOfEachFrontEnd)
{
    ReplicationForm form = ValidForm();
    GetParam().spoil(form);
    ReplicationSettings settings;
    const auto error = ReadSettings(form, settings);
    // Must be an ASSERT, since the lines after it dereference the optional.
    ASSERT_TRUE(error.has_value());
    EXPECT_EQ(error->field, GetParam().field);
    EXPECT_EQ(error->text, GetParam().text);
    // The mode is taken from the form after spoiling, because a row may switch it and the window
    // labels the scene file field differently in each mode.
    EXPECT_EQ(Describe(*error, WindowNamer(form.CreateMode)), GetParam().message);
    EXPECT_EQ(Describe(*error, OptionName), GetParam().commandLine);
}

// Lower limits are judged together with their upper partner, so their messages quote both texts:
// "-40000" fails with "5". Upper limits and the number of copies are judged alone. "1e400" is
// beyond the range of a double and stands for an infinite lower limit. The last argument turns the
// row's name into the test's name, which GoogleTest requires to be unique and made of letters,
// digits or underscores.
INSTANTIATE_TEST_SUITE_P(
    Table, SettingsError,
    testing::Values(
        FormError{"EmptyAppendFile", [](ReplicationForm& f) { f.SelectedFile.clear(); }, RunField::SceneFileName, "",
                  "\"Filename to Append to\" is empty: enter the name of the scene file.",
                  "--scene is empty: enter the name of the scene file."},
        FormError{"EmptyCreateFile",
                  [](ReplicationForm& f) {
                      f.SelectedFile.clear();
                      // Only the window's label depends on the mode; the field reported and its
                      // option name are the same as in the append row above.
                      f.CreateMode = true;
                  },
                  RunField::SceneFileName, "", "\"Filename to Create\" is empty: enter the name of the scene file.",
                  "--scene is empty: enter the name of the scene file."},
        FormError{"ReplicationsNotANumber", [](ReplicationForm& f) { f.Replications = "ten"; },
                  RunField::Replications, "ten",
                  "\"# of Replications\": \"ten\" is not a whole number from -32768 to 32767.",
                  "--copies: \"ten\" is not a whole number from -32768 to 32767."},
        FormError{"ReplicationsTooMany", [](ReplicationForm& f) { f.Replications = "40000"; },
                  RunField::Replications, "40000",
                  "\"# of Replications\": \"40000\" is not a whole number from -32768 to 32767.",
                  "--copies: \"40000\" is not a whole number from -32768 to 32767."},
        FormError{"ReplicationsEmpty", [](ReplicationForm& f) { f.Replications = ""; }, RunField::Replications, "",
                  "\"# of Replications\": \"\" is not a whole number from -32768 to 32767.",
                  "--copies: \"\" is not a whole number from -32768 to 32767."},
        FormError{"MaxSizeTooLarge", [](ReplicationForm& f) { f.MaxObjectSize = "99999"; }, RunField::MaxObjectSize,
                  "99999", "\"Maximum Size\": \"99999\" is not a whole number from -32768 to 32767.",
                  "--max-size: \"99999\" is not a whole number from -32768 to 32767."},
        FormError{"MinSizeTooSmall", [](ReplicationForm& f) { f.MinObjectSize = "-40000"; },
                  RunField::MinObjectSize, "-40000",
                  "\"Minimum Size\": \"-40000\" with \"Maximum Size\" \"5\" gives values outside -32768 to 32767.",
                  "--min-size: \"-40000\" with --max-size \"5\" gives values outside -32768 to 32767."},
        FormError{"UpperAreaTooLarge", [](ReplicationForm& f) { f.AreaY2 = "1e6"; }, RunField::AreaY2, "1e6",
                  "\"Area Limits (Box) To Y\": \"1e6\" is not a whole number from -32768 to 32767.",
                  "--y2: \"1e6\" is not a whole number from -32768 to 32767."},
        // Lower one above upper always gives the lower bound: 32768 does not fit.
        FormError{"LowerAreaJustAboveTheTop",
                  [](ReplicationForm& f) {
                      // The upper limit of 32767 converts without trouble, so it is the pair that
                      // fails, and the error is put on the lower field although both texts are
                      // quoted.
                      f.AreaZ1 = "32768";
                      f.AreaZ2 = "32767";
                  },
                  RunField::AreaZ1, "32768",
                  "\"Area Limits (Box) Z\": \"32768\" with \"Area Limits (Box) To Z\" \"32767\" gives values outside "
                  "-32768 to 32767.",
                  "--z1: \"32768\" with --z2 \"32767\" gives values outside -32768 to 32767."},
        FormError{"LowerAreaInfinite", [](ReplicationForm& f) { f.AreaX1 = "1e400"; }, RunField::AreaX1, "1e400",
                  "\"Area Limits (Box) X\": \"1e400\" with \"Area Limits (Box) To X\" \"100\" gives values outside "
                  "-32768 to 32767.",
                  "--x1: \"1e400\" with --x2 \"100\" gives values outside -32768 to 32767."},
        // Text that would break the scene or put statements of its own into it.
        FormError{"IncludeWithQuotes",
                  [](ReplicationForm& f) {
                      // Create mode is needed for the row to fail at all, since the include name
                      // is checked only where an #include line is written.
                      f.CreateMode = true;
                      f.IncludeFileName = "my \"best\" rings.inc";
                  },
                  RunField::IncludeFileName, "my \"best\" rings.inc",
                  "\"#Include Filename\": \"my \"best\" rings.inc\" holds a double quote, which the #include line "
                  "cannot take between its quotes.",
                  "--include: \"my \"best\" rings.inc\" holds a double quote, which the #include line cannot take "
                  "between its quotes."},
        FormError{"IncludeWithDeclaresOnLinesOfTheirOwn",
                  [](ReplicationForm& f) {
                      f.CreateMode = true;
                      // The message shows each line break as the visible sign U+240A and so stays
                      // on one line. The signs are found by adding the character's code to 0x2400:
                      // 0x0a gives U+240A, a tab U+2409 and an escape U+241B.
                      f.IncludeFileName = "r.inc\n#declare Ring = sphere { 0, 1 }\n";
                  },
                  RunField::IncludeFileName, "r.inc\n#declare Ring = sphere { 0, 1 }\n",
                  "\"#Include Filename\": \"r.inc\u240a#declare Ring = sphere { 0, 1 }\u240a\" holds a control "
                  "character, such as a line break or a tab, which the #include line cannot take.",
                  "--include: \"r.inc\u240a#declare Ring = sphere { 0, 1 }\u240a\" holds a control character, such "
                  "as a line break or a tab, which the #include line cannot take."},
        FormError{"IncludeWithEscape",
                  [](ReplicationForm& f) {
                      f.CreateMode = true;
                      // The hex escape ends at the dot because a dot is no hex digit. Were the
                      // next character a digit or a letter from a to f, it would be read into the
                      // escape and the literal would have to be split.
                      f.IncludeFileName = "ring\x1b.inc";
                  },
                  RunField::IncludeFileName, "ring\x1b.inc",
                  "\"#Include Filename\": \"ring\u241b.inc\" holds a control character, such as a line break or a "
                  "tab, which the #include line cannot take.",
                  "--include: \"ring\u241b.inc\" holds a control character, such as a line break or a tab, which "
                  "the #include line cannot take."},
        FormError{"ObjectNameWithBlank", [](ReplicationForm& f) { f.ObjectName = " Ring Tree\r\n"; },
                  RunField::ObjectName, "Ring Tree",
                  "\"Object to Replicate\": \"Ring Tree\" is not a name POV-Ray can take: it must be a letter or "
                  "underscore, then only letters, digits or underscores.",
                  "--object: \"Ring Tree\" is not a name POV-Ray can take: it must be a letter or underscore, then "
                  "only letters, digits or underscores."},
        FormError{"ObjectNameWithLeadingDigit", [](ReplicationForm& f) { f.ObjectName = "2Rings"; },
                  RunField::ObjectName, "2Rings",
                  "\"Object to Replicate\": \"2Rings\" is not a name POV-Ray can take: it must be a letter or "
                  "underscore, then only letters, digits or underscores.",
                  "--object: \"2Rings\" is not a name POV-Ray can take: it must be a letter or underscore, then "
                  "only letters, digits or underscores."},
        FormError{"ObjectNameWithBrace", [](ReplicationForm& f) { f.ObjectName = "Ring }"; }, RunField::ObjectName,
                  "Ring }",
                  "\"Object to Replicate\": \"Ring }\" is not a name POV-Ray can take: it must be a letter or "
                  "underscore, then only letters, digits or underscores.",
                  "--object: \"Ring }\" is not a name POV-Ray can take: it must be a letter or underscore, then "
                  "only letters, digits or underscores."},
        FormError{"ObjectNameWithLineBreakInside", [](ReplicationForm& f) { f.ObjectName = "Ring\nTree\x1b"; },
                  RunField::ObjectName, "Ring\nTree\x1b",
                  "\"Object to Replicate\": \"Ring\u240aTree\u241b\" is not a name POV-Ray can take: it must be a "
                  "letter or underscore, then only letters, digits or underscores.",
                  "--object: \"Ring\u240aTree\u241b\" is not a name POV-Ray can take: it must be a letter or "
                  "underscore, then only letters, digits or underscores."},
        FormError{"ObjectColorWithLineBreak",
                  [](ReplicationForm& f) {
                      // The fixed colour is looked at only when random colours are off, so without
                      // this line the row would pass.
                      f.RandomObjectColors = false;
                      // Holds a brace as well as a line break, and the control character is the
                      // one reported. The row therefore also pins which of the two checks comes
                      // first.
                      f.ObjectColor = "Red }\n#declare X = 1;";
                  },
                  RunField::ObjectColor, "Red }\n#declare X = 1;",
                  "\"Color\": \"Red }\u240a#declare X = 1;\" holds a control character, such as a line break or a "
                  "tab, which a colour cannot hold.",
                  "--color: \"Red }\u240a#declare X = 1;\" holds a control character, such as a line break or a tab, "
                  "which a colour cannot hold."},
        FormError{"ObjectColorWithTab",
                  [](ReplicationForm& f) {
                      f.RandomObjectColors = false;
                      // A tab is refused in a colour but accepted in a texture, as the balanced
                      // textures further down show.
                      f.ObjectColor = "rgb\t<1, 0, 0>";
                  },
                  RunField::ObjectColor, "rgb\t<1, 0, 0>",
                  "\"Color\": \"rgb\u2409<1, 0, 0>\" holds a control character, such as a line break or a tab, "
                  "which a colour cannot hold.",
                  "--color: \"rgb\u2409<1, 0, 0>\" holds a control character, such as a line break or a tab, which a "
                  "colour cannot hold."},
        // The object is named in both modes; a run without one writes "object { texture ...".
        FormError{"ObjectNameEmptyInAppendMode", [](ReplicationForm& f) { f.ObjectName.clear(); },
                  RunField::ObjectName, "",
                  "\"Object to Replicate\" is empty: enter the name the include file declares the object by.",
                  "--object is empty: enter the name the include file declares the object by."},
        FormError{"ObjectNameOfBlanksInCreateMode",
                  [](ReplicationForm& f) {
                      f.CreateMode = true;
                      // Trimming leaves nothing, so this is reported as an empty name, with an
                      // empty text, and not as a name with bad characters.
                      f.ObjectName = " \t\r\n";
                  },
                  RunField::ObjectName, "",
                  "\"Object to Replicate\" is empty: enter the name the include file declares the object by.",
                  "--object is empty: enter the name the include file declares the object by."},
        FormError{"ObjectNameThatIsAPovrayWord", [](ReplicationForm& f) { f.ObjectName = "sphere"; },
                  RunField::ObjectName, "sphere",
                  "\"Object to Replicate\": \"sphere\" is a word of POV-Ray's own, which POV-Ray would read as that "
                  "word: choose another name.",
                  "--object: \"sphere\" is a word of POV-Ray's own, which POV-Ray would read as that word: choose "
                  "another name."},
        FormError{"ObjectNameLongerThanPovrayReads", [](ReplicationForm& f) { f.ObjectName = kLongName; },
                  RunField::ObjectName, kLongName.c_str(), kLongNameWindow.c_str(), kLongNameOption.c_str()},
        FormError{"IncludeEndingInABackslash",
                  [](ReplicationForm& f) {
                      f.CreateMode = true;
                      // The literal's doubled backslash is a single one in the name.
                      f.IncludeFileName = "ring.inc\\";
                  },
                  RunField::IncludeFileName, "ring.inc\\",
                  "\"#Include Filename\": \"ring.inc\\\" ends in a backslash, which would escape the closing quote "
                  "of the #include line.",
                  "--include: \"ring.inc\\\" ends in a backslash, which would escape the closing quote of the "
                  "#include line."},
        FormError{"FixedColourEmpty",
                  [](ReplicationForm& f) {
                      f.RandomObjectColors = false;
                      // Blanks alone count as empty, but the colour is not trimmed in the error:
                      // its text is still the two blanks, unlike the object name, which comes back
                      // as "".
                      f.ObjectColor = "  ";
                  },
                  RunField::ObjectColor, "  ",
                  "\"Color\" is empty: enter a colour, such as Red or rgb <1, 0.5, 0>, or let the colours be random.",
                  "--color is empty: enter a colour, such as Red or rgb <1, 0.5, 0>, or let the colours be random."},
        FormError{"FixedColourClosingItsBlock",
                  [](ReplicationForm& f) {
                      f.RandomObjectColors = false;
                      // The braces pair up in number and are refused all the same: a colour may
                      // hold neither, while a texture may hold balanced ones. The closing brace,
                      // which stands first, is the one named.
                      f.ObjectColor = "Red } sphere { 0, 1";
                  },
                  RunField::ObjectColor, "Red } sphere { 0, 1",
                  "\"Color\": \"Red } sphere { 0, 1\" holds the brace \"}\", which would break the pigment block the "
                  "colour stands in.",
                  "--color: \"Red } sphere { 0, 1\" holds the brace \"}\", which would break the pigment block the "
                  "colour stands in."},
        FormError{"TextureClosingTheCopysBlock",
                  [](ReplicationForm& f) { f.Texture = "} } #fopen F \"pwned.txt\" write"; }, RunField::Texture,
                  "} } #fopen F \"pwned.txt\" write",
                  "\"Additional Texture Modifiers\": \"} } #fopen F \"pwned.txt\" write\" closes a brace it did not "
                  "open, which would end the copy's texture block early.",
                  "--texture: \"} } #fopen F \"pwned.txt\" write\" closes a brace it did not open, which would end "
                  "the copy's texture block early."},
        FormError{"TextureWithAControlCharacter", [](ReplicationForm& f) { f.Texture = "finish {\x1b phong 1 }"; },
                  RunField::Texture, "finish {\x1b phong 1 }",
                  "\"Additional Texture Modifiers\": \"finish {\u241b phong 1 }\" holds a control character other "
                  "than a tab or a line break, which a texture cannot hold.",
                  "--texture: \"finish {\u241b phong 1 }\" holds a control character other than a tab or a line "
                  "break, which a texture cannot hold."}),
    [](const testing::TestParamInfo<FormError>& row) { return row.param.name; });

// Text checked only where the run uses it, names trimmed of what pasting
// adds, and what users type as colours.
TEST(Settings, TextThatTheSceneCanTake)
{
    // Reads one form three times, changing it in between, so what was harmless in one mode has to
    // be replaced before the next.
    ReplicationForm form = ValidForm();
    form.IncludeFileName = "my \"best\"\n.inc";  // Append mode writes no include line
    // Blanks, tab and line break around the name go away, while the leading underscore and the
    // digit after the first character are allowed.
    form.ObjectName = " \t_Ring_2\r\n";
    form.ObjectColor = "rgb\n<1>";  // random colours: the fixed one is not used
    ReplicationSettings settings;
    auto error = ReadSettings(form, settings);
    // GoogleTest evaluates what follows << only when the check fails, so the empty optional is not
    // dereferenced on success. The same pattern is used in the tests below.
    ASSERT_FALSE(error) << Describe(*error, WindowNamer(false));
    EXPECT_EQ(settings.ObjectName, "_Ring_2");

    // From here on the include name and the fixed colour are used, so the texts set above, with
    // their quotes and line breaks, would now be refused.
    form.CreateMode = true;
    // Blanks around the include name are kept, unlike those around the object name, because they
    // may belong to the file's real name. Inner blanks and brackets are fine too.
    form.IncludeFileName = "  /home/me/my rings (2).inc ";
    form.ObjectName = "Sphere";  // POV-Ray's words are all lower case
    form.RandomObjectColors = false;
    form.ObjectColor = "rgb <1, 0.5, 0>";
    error = ReadSettings(form, settings);
    ASSERT_FALSE(error) << Describe(*error, WindowNamer(false));
    EXPECT_EQ(settings.IncludeFileName, "  /home/me/my rings (2).inc ");
    EXPECT_EQ(settings.ObjectName, "Sphere");
    EXPECT_EQ(settings.ObjectColor, "rgb <1, 0.5, 0>");

    // The longest name accepted; kLongName, one character longer, is refused in the table above.
    form.ObjectName = std::string(255, 'R');
    error = ReadSettings(form, settings);
    EXPECT_FALSE(error) << Describe(*error, WindowNamer(false));
}

// Each piece that would end the pigment block or hide the rest of its line,
// named in the message; anywhere in the colour.
TEST(Settings, FixedColourThatBreaksItsBlock)
{
    // Each colour is paired with the words the message must use for the piece at fault.
    const std::pair<const char*, const char*> cases[] = {
        {"Red\"", "a double quote"},           {"{ Red", "the brace \"{\""},
        {"Red }", "the brace \"}\""},         {"Red // mine", "the comment mark \"//\""},
        {"rgb /* x */ 1", "the comment mark \"/*\""},
    };
    for (const auto& [colour, named] : cases) {
        ReplicationForm form = ValidForm();
        form.RandomObjectColors = false;
        // The colour goes into a fresh form each time, so its piece is the only thing wrong with
        // it.
        form.ObjectColor = colour;
        ReplicationSettings settings;
        const auto error = ReadSettings(form, settings);
        ASSERT_TRUE(error) << colour;
        // The five pieces share one problem value; only the message tells them apart, which is why
        // the full sentence is checked next.
        EXPECT_EQ(error->problem, RunProblem::BreaksTheColour) << colour;
        EXPECT_EQ(Describe(*error, WindowNamer(false)),
                  "\"Color\": \"" + std::string(colour) + "\" holds " + named
                      + ", which would break the pigment block the colour stands in.");
    }
    // A division is no comment.
    ReplicationForm form = ValidForm();
    form.RandomObjectColors = false;
    // A single slash followed by a digit starts neither kind of comment, so the check has to look
    // at two characters together.
    form.ObjectColor = "rgb <1, 1/2, 0>";
    ReplicationSettings settings;
    EXPECT_FALSE(ReadSettings(form, settings));
}

// The texture is the user's own scene language; only text that does not end
// inside the copy's texture block is refused, read as POV-Ray reads it.
TEST(Settings, TextureMustEndInsideTheCopysBlock)
{
    const std::pair<const char*, TextureFault> cases[] = {
        {"}", TextureFault::ClosesUnopened},
        {"finish { phong 1 } }", TextureFault::ClosesUnopened},
        {"} finish {", TextureFault::ClosesUnopened},
        {"finish { phong 1", TextureFault::LeftOpen},
        {"finish { /* } */ phong 1", TextureFault::LeftOpen},
        {"finish { phong 1 } // }\n}", TextureFault::ClosesUnopened},
        {"/* shiny", TextureFault::CommentLeftOpen},
        {"/* a /* b */ finish { phong 1 }", TextureFault::CommentLeftOpen},
        {"#declare S = \"x", TextureFault::StringLeftOpen},
        {"#declare S = \"x\\\" }", TextureFault::StringLeftOpen},
        {"finish { phong 1 }\x7f", TextureFault::ControlCharacter},
        {"finish { phong\x0b" "1 }", TextureFault::ControlCharacter},
    };
    for (const auto& [texture, fault] : cases) {
        // Asks the checker directly for the exact fault; the form below goes through ReadSettings
        // to show that the same text also stops a run.
        EXPECT_EQ(CheckTexture(texture), fault) << texture;
        ReplicationForm form = ValidForm();
        form.Texture = texture;
        ReplicationSettings settings;
        const auto error = ReadSettings(form, settings);
        ASSERT_TRUE(error) << texture;
        EXPECT_EQ(error->field, RunField::Texture);
        // ReadSettings reports the same problem for each kind of fault, so a wrong kind would show
        // only in the direct check above.
        EXPECT_EQ(error->problem, RunProblem::BreaksTheTexture);
    }
    const char* balanced[] = {
        "",
        "finish { phong 1 } normal { bumps 0.4 scale 0.2 }",
        "\tfinish {\r\n  phong 1\r\n}\n",
        "/* a } b /* nested { */ still a comment } */ finish { phong 1 }",
        "// a closing } in a comment\nfinish { ambient 0.2 }",
        "#declare S = \"}{ \\\" }\"; finish { phong 1 }",
        "#fopen F \"log.txt\" write #write (F, \"{\") #fclose F",
        "/*/ still open */ finish { }",
    };
    // Goes both ways like the loop above: the checker must find no fault and the whole form must
    // pass.
    for (const char* texture : balanced) {
        EXPECT_EQ(CheckTexture(texture), TextureFault::None) << texture;
        ReplicationForm form = ValidForm();
        form.Texture = texture;
        ReplicationSettings settings;
        const auto error = ReadSettings(form, settings);
        EXPECT_FALSE(error) << Describe(*error, WindowNamer(false));
    }
}

TEST(Settings, SizeLimitsAreIgnoredWhenSizesAreFixed)
{
    ReplicationForm form = ValidForm();
    // With fixed sizes neither limit is converted. Left random, "-99999" would fall outside the
    // range and "huge" would not be a number.
    form.RandomObjectSizes = false;
    form.MinObjectSize = "-99999";
    form.MaxObjectSize = "huge";
    ReplicationSettings settings;
    const auto error = ReadSettings(form, settings);
    EXPECT_FALSE(error) << Describe(*error, WindowNamer(false));
}

TEST(Settings, ConvertsEveryFieldTheRunUses)
{
    ReplicationForm form = ValidForm();
    form.Replications = " 2.5 ";
    form.MinObjectSize = "1.5";
    form.MaxObjectSize = "3.5";
    form.AreaX1 = "-1.25";
    form.AreaX2 = "2,7";
    form.Texture = "a\nb\r\nc\rd";
    ReplicationSettings s;
    const auto error = ReadSettings(form, s);
    ASSERT_FALSE(error) << Describe(*error, WindowNamer(false));
    EXPECT_EQ(s.Replications, 2);
    EXPECT_DOUBLE_EQ(s.MinObjectSize, 1.5);
    EXPECT_EQ(s.MaxObjectSize, 4);
    EXPECT_DOUBLE_EQ(s.AreaX1, -1.25);
    EXPECT_EQ(s.AreaX2, 2);
    EXPECT_EQ(s.AreaY2, 25);
    EXPECT_EQ(s.Texture, "a\r\nb\r\nc\r\nd");
}

// A form change and the outcome CheckStrictNumbers must give for it, including rows that have to
// pass.
struct StrictCase {
    const char* name;
    void (*write)(ReplicationForm&);
    std::optional<RunField> refused;  // nothing: the form passes
    // Read only when a refusal is expected; passing rows leave it empty.
    const char* commandLine;
};

class StrictNumbers : public testing::TestWithParam<StrictCase> {};

// What the window reads loosely the command line refuses, naming the field;
// whole numbers pass, their range left to ReadSettings.
TEST_P(StrictNumbers, EveryNumberIsAWholeOneAndThereIsACopy)
{
    ReplicationForm form = ValidForm();
    GetParam().write(form);
    // CheckStrictNumbers looks at no field by itself, only at those handed to it, so a new number
    // field has to be added here to be covered.
    const std::vector<RunField> every{RunField::Replications, RunField::MinObjectSize, RunField::MaxObjectSize,
                                      RunField::AreaX1,       RunField::AreaY1,        RunField::AreaZ1,
                                      RunField::AreaX2,       RunField::AreaY2,        RunField::AreaZ2};
    const auto error = CheckStrictNumbers(form, every);
    // Compares whether there is an error with whether one is expected, which covers passing and
    // refused rows in one check. An unexpected error is printed in full.
    ASSERT_EQ(error.has_value(), GetParam().refused.has_value())
        << (error ? Describe(*error, WindowNamer(false)) : "passed");
    // Passing rows end here, since below both optionals are dereferenced.
    if (!error)
        return;
    EXPECT_EQ(error->field, *GetParam().refused);
    // The copies have their own lower end: the message says 1 to 32767 for them and -32768 to
    // 32767 for the other fields.
    EXPECT_EQ(Describe(*error, OptionName), GetParam().commandLine);
}

// The form of the text is judged here, and the range only for the copies: "-99999" passes as an
// area limit, while "32768" copies do not. Exponents, fractions and hexadecimal are refused even
// when their value is whole, so "1e2" fails although WholeTextInt16 takes "1e3" as 1000.
INSTANTIATE_TEST_SUITE_P(
    Table, StrictNumbers,
    testing::Values(
        StrictCase{"WholeNumbersWithSignsAndBlanks",
                   [](ReplicationForm& f) {
                       // The largest number of copies, with a plus sign and blanks around it;
                       // signs, outer blanks and, two lines down, leading zeros do not make a
                       // number less whole.
                       f.Replications = " +32767\t";
                       f.MinObjectSize = "-3";
                       f.AreaZ2 = " 007 ";
                   },
                   std::nullopt, ""},
        StrictCase{"RangeLeftToTheSettings", [](ReplicationForm& f) { f.AreaX1 = "-99999"; }, std::nullopt, ""},
        StrictCase{"OneCopy", [](ReplicationForm& f) { f.Replications = "1"; }, std::nullopt, ""},
        StrictCase{"NoCopies", [](ReplicationForm& f) { f.Replications = "0"; }, RunField::Replications,
                   "--copies: \"0\" is not a whole number from 1 to 32767."},
        StrictCase{"NegativeCopies", [](ReplicationForm& f) { f.Replications = "-5"; }, RunField::Replications,
                   "--copies: \"-5\" is not a whole number from 1 to 32767."},
        StrictCase{"HalfACopy", [](ReplicationForm& f) { f.Replications = "2.5"; }, RunField::Replications,
                   "--copies: \"2.5\" is not a whole number from 1 to 32767."},
        StrictCase{"CopiesBeyondSixteenBits", [](ReplicationForm& f) { f.Replications = "32768"; },
                   RunField::Replications, "--copies: \"32768\" is not a whole number from 1 to 32767."},
        StrictCase{"SignAlone", [](ReplicationForm& f) { f.Replications = "-"; }, RunField::Replications,
                   "--copies: \"-\" is not a whole number from 1 to 32767."},
        StrictCase{"SizeWithLetters", [](ReplicationForm& f) { f.MinObjectSize = "2x"; }, RunField::MinObjectSize,
                   "--min-size: \"2x\" is not a whole number from -32768 to 32767."},
        StrictCase{"SizeWithAnExponent", [](ReplicationForm& f) { f.MaxObjectSize = "1e2"; }, RunField::MaxObjectSize,
                   "--max-size: \"1e2\" is not a whole number from -32768 to 32767."},
        StrictCase{"UnusedSizesStillNumbers",
                   [](ReplicationForm& f) {
                       // ReadSettings would skip both limits with this switch off, but the strict
                       // check does not consult it: a field on the list must hold a number whether
                       // or not the run uses it.
                       f.RandomObjectSizes = false;
                       f.MaxObjectSize = "huge";
                   },
                   RunField::MaxObjectSize, "--max-size: \"huge\" is not a whole number from -32768 to 32767."},
        StrictCase{"AreaWord", [](ReplicationForm& f) { f.AreaX1 = "abc"; }, RunField::AreaX1,
                   "--x1: \"abc\" is not a whole number from -32768 to 32767."},
        StrictCase{"AreaEmpty", [](ReplicationForm& f) { f.AreaY1 = " "; }, RunField::AreaY1,
                   "--y1: \" \" is not a whole number from -32768 to 32767."},
        StrictCase{"AreaHexadecimal", [](ReplicationForm& f) { f.AreaY2 = "0x10"; }, RunField::AreaY2,
                   "--y2: \"0x10\" is not a whole number from -32768 to 32767."},
        StrictCase{"AreaDecimal", [](ReplicationForm& f) { f.AreaZ1 = "7.9"; }, RunField::AreaZ1,
                   "--z1: \"7.9\" is not a whole number from -32768 to 32767."},
        StrictCase{"AreaBlankInside", [](ReplicationForm& f) { f.AreaX2 = "1 0"; }, RunField::AreaX2,
                   "--x2: \"1 0\" is not a whole number from -32768 to 32767."}),
    [](const testing::TestParamInfo<StrictCase>& row) { return row.param.name; });

// Numbers that came from elsewhere, such as a recipe, are left to their own reader.
TEST(StrictNumbers, OnlyTheFieldsGiven)
{
    // Two fields are made unacceptable and left off the first list, so the call must pass on the
    // defaults of the two fields that are on it.
    ReplicationForm form = ValidForm();
    form.Replications = "0";
    form.MinObjectSize = "0.5";
    EXPECT_FALSE(CheckStrictNumbers(form, {RunField::MaxObjectSize, RunField::AreaX1}));
    // Now one of the two is named and its 0.5 is refused, while the "0" copies, still off the
    // list, go unreported.
    const auto error = CheckStrictNumbers(form, {RunField::MinObjectSize});
    ASSERT_TRUE(error);
    EXPECT_EQ(error->field, RunField::MinObjectSize);
}
