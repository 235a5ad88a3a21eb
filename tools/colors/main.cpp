// scatterwright-colors: writes and lists Scatterwright's colour catalogues.

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/system/FileDescriptor.h"
#include "tools/colors/AtomicFile.h"
#include "tools/colors/CatalogueLister.h"
#include "tools/colors/ColorNameSources.h"
#include "tools/colors/JetCatalogueWriter.h"
#include "tools/colors/StoredNames.h"
#include "tools/colors/ToolError.h"

namespace scatterwright {
namespace {

constexpr std::string_view kUsage = R"(Usage:
  scatterwright-colors write [--jet3 | --jet4] [--allow-empty] NAMES CATALOGUE
  scatterwright-colors names NAMES
  scatterwright-colors list CATALOGUE
  scatterwright-colors --help
  scatterwright-colors --version

write   Writes the colour catalogue CATALOGUE (a Microsoft Access database with
        the table tblColors: ID, a Long numbered from 1, and Color, a Text of
        255 characters) with one record per colour name, in the order of NAMES.
        NAMES is either a text file with one colour name a line (blank lines
        are skipped, blanks at either end of a line are dropped) or, when its
        name ends in ".inc", a POV-Ray include file: the names of its
        "#declare NAME = color ...", "colour ..." and "rgb ..." declarations
        are taken, in order.
        --jet4         Jet 4 format (Access 2000-2003), the default.
        --jet3         Jet 3 format (Access 97); names must fit code page 1252
                       and 246 bytes.
        --allow-empty  Writes an empty table when NAMES holds no names,
                       instead of failing.
        The catalogue is written to a temporary file beside CATALOGUE and then
        renamed, so a failed run leaves no half-written file.
        The files are checked against two independent readers, mdbtools and
        mdb-reader; whether Microsoft Access opens them has not been checked.

names   Prints the colour names that "write" would take from NAMES, one a line.

list    Reads table tblColors of CATALOGUE and prints its records in table
        order, in the escaped listing that Scatterwright reads when it starts:
        a header line, one "row<TAB>ID<TAB>Color" line per record, then
        "end<TAB>count", or "error<TAB>cause<TAB>detail" when the catalogue
        cannot be read (exit status 1).

--help     Prints this text.

--version  Prints "scatterwright-colors" and the version.

Exit status: 0 on success, 1 when the catalogue cannot be read or written,
2 for a wrong command line.
)";

constexpr int kUsageError = 2;

// Thrown for a wrong command line, while ToolError stands for work that failed. main catches the
// two separately: this one adds the hint about --help and exits with 2. Neither class derives from
// the other, so neither handler can take the other's errors.
class UsageError final : public std::runtime_error {
public:
    explicit UsageError(const std::string& message) : std::runtime_error(message) {}
};

struct WriteRequest {
    JetVersion version = JetVersion::Jet4;
    bool allowEmpty = false;
    std::string input;
    std::string output;
};

// Options first; "--" ends them, so that file names may start with a dash.
struct SplitArguments {
    std::vector<std::string> options;
    std::vector<std::string> operands;
};

// Sorts the words after the command without judging them; the checks come later, in ParseWrite or
// ExpectNoOptions. An option is recognised after an operand too: "a.txt --jet3 b.mdb" gives one
// option and two operands. A lone "-" is too short to be an option and becomes an operand.
SplitArguments Split(const std::vector<std::string>& arguments)
{
    SplitArguments split;
    bool optionsEnded = false;
    for (const std::string& argument : arguments) {
        // Only the first "--" is dropped; a second one is an operand like any other word.
        if (!optionsEnded && argument == "--") {
            optionsEnded = true;
        } else if (!optionsEnded && argument.size() > 1 && argument.front() == '-') {
            split.options.push_back(argument);
        } else {
            split.operands.push_back(argument);
        }
    }
    return split;
}

// Callers index operands directly after this, so the count must match exactly.
void ExpectOperands(const SplitArguments& split, std::size_t count, std::string_view command)
{
    if (split.operands.size() != count) {
        throw UsageError(std::string(command) + " takes " + std::to_string(count)
                         + (count == 1 ? " file name" : " file names"));
    }
}

void ExpectNoOptions(const SplitArguments& split)
{
    if (!split.options.empty())
        throw UsageError("unknown option " + split.options.front());
}

WriteRequest ParseWrite(const SplitArguments& split)
{
    WriteRequest request;
    std::optional<std::string> versionOption;
    for (const std::string& option : split.options) {
        if (option == "--jet3" || option == "--jet4") {
            // Giving the same version twice is harmless, but --jet3 with --jet4 is refused in
            // either order. The option is remembered as text because request.version alone cannot
            // tell the default from an explicit --jet4.
            if (versionOption && *versionOption != option)
                throw UsageError("--jet3 and --jet4 exclude each other");
            versionOption = option;
            request.version = option == "--jet3" ? JetVersion::Jet3 : JetVersion::Jet4;
        } else if (option == "--allow-empty") {
            request.allowEmpty = true;
        } else {
            throw UsageError("unknown option " + option);
        }
    }
    // This has to come before operands[0] and operands[1] are read.
    ExpectOperands(split, 2, "write");
    request.input = split.operands[0];
    request.output = split.operands[1];
    return request;
}

// Both "write" and "names" read through here, which keeps their idea of the names the same. The
// file's name, not its content, decides how the text is parsed.
std::vector<SourceName> ReadNames(const std::string& input)
{
    const std::string text = ReadWholeFile(input);
    return IsIncludeFileName(input) ? ReadColorDeclarations(text) : ReadNameList(text);
}

// The names are read and converted, and the whole database is built in memory, before the output
// path is used. A failure in any of those steps therefore leaves an existing catalogue as it was.
int RunWrite(const WriteRequest& request)
{
    const auto names = ReadNames(request.input);
    if (names.empty() && !request.allowEmpty) {
        throw ToolError(
            "no colour names found in \"" + request.input + "\""
            + (IsIncludeFileName(request.input) ? " (no #declare NAME = color/colour/rgb declarations)" : ""));
    }
    const auto stored = StoreColorNames(names, request.version, request.input);
    std::vector<std::uint8_t> file;
    try {
        // WriteJetCatalogue reports too many pages with std::length_error, which main does not
        // catch. It is turned into a ToolError here, where the input file's name is known.
        file = WriteJetCatalogue(request.version, stored);
    } catch (const std::length_error&) {
        throw ToolError("the names of \"" + request.input + "\" are too many or too long for one catalogue");
    }
    WriteFileAtomically(request.output, file);
    return EXIT_SUCCESS;
}

int RunNames(const std::string& input)
{
    for (const SourceName& name : ReadNames(input))
        std::cout << name.text << '\n';
    // Output may still sit in the buffer after the loop, so a full disk, for example, might show
    // only at the flush. The stream's state is tested after it for that reason.
    std::cout.flush();
    if (!std::cout)
        throw ToolError("cannot write the names to standard output");
    return EXIT_SUCCESS;
}

// libmdb reports some troubles on standard output; the listing gets a stream
// of its own so that nothing else can end up in it.
int RunList(const std::string& catalogue)
{
    ::unsetenv("MDBICONV");  // libmdb then hands out UTF-8
    // Text still buffered by stdio has to leave before descriptor 1 changes, or it would come out
    // on standard error.
    std::fflush(stdout);
    // The copy keeps the real standard output reachable; only then is descriptor 1 pointed at
    // standard error. In the opposite order the copy would lead to standard error too, and the
    // listing would go there.
    const int listing = ::dup(STDOUT_FILENO);
    if (listing < 0 || ::dup2(STDERR_FILENO, STDOUT_FILENO) < 0)
        throw ToolError("cannot set up standard output");
    const CatalogueListingText result = ListCatalogueFile(catalogue);
    if (WriteAll(listing, result.text) != 0)
        throw ToolError("cannot write the listing to standard output");
    // An unreadable catalogue is not thrown as an error here: its listing, with the error line,
    // has already been written, and the lister's exit code passes the failure on.
    return result.exitCode;
}

// Help and version are answered before any option or operand is checked, so further words after
// them are ignored. "write" goes to ParseWrite, which knows its options; "names" and "list" take
// no options and exactly one file, and share the checks below.
int Run(const std::vector<std::string>& arguments)
{
    if (arguments.empty())
        throw UsageError("no command given");
    const std::string& command = arguments.front();
    const SplitArguments split = Split({arguments.begin() + 1, arguments.end()});
    if (command == "--help" || command == "-h" || command == "help") {
        std::cout << kUsage;
        return EXIT_SUCCESS;
    }
    if (command == "--version") {
        std::cout << "scatterwright-colors " SCATTERWRIGHT_VERSION "\n";
        return EXIT_SUCCESS;
    }
    if (command == "write")
        return RunWrite(ParseWrite(split));
    ExpectNoOptions(split);
    ExpectOperands(split, 1, command);
    if (command == "names")
        return RunNames(split.operands[0]);
    if (command == "list")
        return RunList(split.operands[0]);
    throw UsageError("unknown command \"" + command + "\"");
}

}  // namespace
}  // namespace scatterwright

int main(int argc, char** argv)
{
    // Leaves out the program's own name, so the command is the first element. With nothing typed
    // after the name the vector is empty, which Run reports as a usage error.
    const std::vector<std::string> arguments(argv + 1, argv + argc);
    try {
        return scatterwright::Run(arguments);
    } catch (const scatterwright::UsageError& error) {
        std::cerr << "scatterwright-colors: " << error.what() << "\n"
                  << "Try \"scatterwright-colors --help\" for more information.\n";
        return scatterwright::kUsageError;
    } catch (const scatterwright::ToolError& error) {
        std::cerr << "scatterwright-colors: " << error.what() << "\n";
        return EXIT_FAILURE;
    }
}
