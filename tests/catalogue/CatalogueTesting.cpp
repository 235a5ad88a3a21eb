/*
 * Runs the catalogue tool and two independent readers as child processes and turns what the
 * readers print into table names and colour rows. WriteCatalogue makes a catalogue from a list of
 * names; ReadWithMdbTools and ReadWithMdbReader then bring it back in the same structure, so their
 * results can be compared directly. All the commands go through RunCommand, which reports failure
 * in the exit code. WriteCatalogue hands that result to its caller unchecked, while the two
 * readers throw.
 */
#include "tests/catalogue/CatalogueTesting.h"

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <stdexcept>

#include "engine/system/ChildProcess.h"

namespace scatterwright::testing {
namespace {

// The separator ends a part rather than standing between two, so a trailing one adds no empty
// part: "a\nb\n" gives "a" and "b". An empty part in the middle is kept, and empty text gives no
// parts.
std::vector<std::string> SplitOn(const std::string& text, char separator)
{
    std::vector<std::string> parts;
    std::size_t start = 0;
    while (start < text.size()) {
        const auto end = text.find(separator, start);
        parts.push_back(text.substr(start, end == std::string::npos ? std::string::npos : end - start));
        if (end == std::string::npos)
            break;
        start = end + 1;
    }
    return parts;
}

// Records end with 0x1E and fields are split by 0x1F: no colour name in the
// tests holds either.
std::vector<ColorRow> SplitRecords(const std::string& text)
{
    std::vector<ColorRow> rows;
    for (const std::string& record : SplitOn(text, '\x1e')) {
        const auto fields = SplitOn(record, '\x1f');
        // A record whose second field is empty splits into one field only, and so is refused here
        // as well.
        if (fields.size() != 2)
            throw std::runtime_error("unexpected record: " + record);
        rows.push_back({fields[0], fields[1]});
    }
    return rows;
}

}  // namespace

CommandResult RunCommand(const std::vector<std::string>& argv, const std::vector<std::string>& environment,
                         const std::string& folder)
{
    ChildCommand command;
    command.argv = argv;
    command.environment = environment;
    command.folder = folder;
    // Far more than any command of the tests needs, so that a hang fails the test instead of stalling it.
    command.limits.wallClock = std::chrono::minutes(5);
    command.limits.mostOutputBytes = std::size_t{1} << 30;
    command.limits.mostKeptErrorBytes = std::size_t{64} << 20;
    ChildOutcome outcome = RunChildProcess(command);
    // Any ending but an ordinary exit becomes -1, so a caller's test for a non-zero code catches
    // it too.
    return {outcome.ending == ChildEnding::Exited ? outcome.exitStatus : -1, std::move(outcome.output),
            std::move(outcome.errorOutput)};
}

std::string ColorsTool() { return SCATTERWRIGHT_COLORS_TOOL; }
std::string DataFolder() { return SCATTERWRIGHT_DATA_DIR; }

std::string SourceFolder()
{
    // Looked up at each call; when set, it wins over the path compiled in.
    const char* source = std::getenv("SCATTERWRIGHT_SOURCE_DIR");
    return source != nullptr ? source : SCATTERWRIGHT_SOURCE_FALLBACK;
}

std::string ReadFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        throw std::runtime_error("cannot read " + path);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void WriteFile(const std::string& path, const std::string& bytes)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << bytes;
    if (!out)
        throw std::runtime_error("cannot write " + path);
}

CommandResult WriteCatalogue(const std::string& namesFile, const std::vector<std::string>& names,
                             const std::string& catalogue, const std::string& versionOption)
{
    // The last name gets its newline too, and an empty list writes an empty file.
    std::string text;
    for (const std::string& name : names)
        text += name + "\n";
    WriteFile(namesFile, text);
    return RunCommand({ColorsTool(), "write", versionOption, "--allow-empty", namesFile, catalogue});
}

ReadCatalogue ReadWithMdbTools(const std::string& catalogue)
{
    const CommandResult tables = RunCommand({"mdb-tables", "-1", catalogue});
    // Without -H the column headings would come back as a row, and without -Q the quotes would
    // become part of the names.
    const CommandResult rows =
        RunCommand({"mdb-export", "-H", "-Q", "-d", "\x1f", "-R", "\x1e", catalogue, "tblColors"});
    if (tables.exitCode != 0 || rows.exitCode != 0)
        throw std::runtime_error("mdbtools failed: " + tables.err + rows.err);
    return {SplitOn(tables.out, '\n'), SplitRecords(rows.out)};
}

ReadCatalogue ReadWithMdbReader(const std::string& catalogue)
{
    const std::string script = SourceFolder() + "/tests/catalogue/mdb-reader-dump.mjs";
    const CommandResult result = RunCommand({"node", script, catalogue});
    if (result.exitCode != 0)
        throw std::runtime_error("mdb-reader failed: " + result.err);
    // Only the first newline divides the output: the table names before it are split by 0x1F, and
    // the records follow it.
    const auto newline = result.out.find('\n');
    const std::string tableLine = result.out.substr(0, newline);
    return {SplitOn(tableLine, '\x1f'), SplitRecords(result.out.substr(newline + 1))};
}

}  // namespace scatterwright::testing
