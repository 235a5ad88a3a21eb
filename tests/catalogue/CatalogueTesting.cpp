#include "tests/catalogue/CatalogueTesting.h"

#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <stdexcept>

extern char** environ;

namespace scatterwright::testing {
namespace {

std::vector<std::string> SplitOn(const std::string& text, char separator) {
    std::vector<std::string> parts;
    std::size_t start = 0;
    while (start < text.size()) {
        const auto end = text.find(separator, start);
        parts.push_back(text.substr(start, end == std::string::npos ? std::string::npos : end - start));
        if (end == std::string::npos) break;
        start = end + 1;
    }
    return parts;
}

// Records end with 0x1E and fields are split by 0x1F: no colour name in the
// tests holds either.
std::vector<ColorRow> SplitRecords(const std::string& text) {
    std::vector<ColorRow> rows;
    for (const std::string& record : SplitOn(text, '\x1e')) {
        const auto fields = SplitOn(record, '\x1f');
        if (fields.size() != 2) throw std::runtime_error("unexpected record: " + record);
        rows.push_back({fields[0], fields[1]});
    }
    return rows;
}

void Drain(int out, int err, CommandResult& result) {
    std::array<pollfd, 2> streams = {{{out, POLLIN, 0}, {err, POLLIN, 0}}};
    int open = 2;
    std::array<char, 65536> buffer{};
    while (open > 0) {
        if (::poll(streams.data(), streams.size(), -1) < 0 && errno != EINTR) return;
        for (pollfd& stream : streams) {
            if (stream.fd < 0 || stream.revents == 0) continue;
            const ssize_t got = ::read(stream.fd, buffer.data(), buffer.size());
            if (got <= 0) {
                stream.fd = -1;
                --open;
                continue;
            }
            (stream.fd == out ? result.out : result.err).append(buffer.data(), static_cast<std::size_t>(got));
        }
    }
}

}  // namespace

TemporaryFolder::TemporaryFolder() {
    std::string pattern = (std::filesystem::temp_directory_path() / "scatterwright-catalogue-XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
    m_path = pattern;
}

TemporaryFolder::~TemporaryFolder() {
    std::error_code ignored;
    std::filesystem::remove_all(m_path, ignored);
}

std::vector<std::string> TemporaryFolder::Entries() const {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(m_path)) names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

CommandResult RunCommand(const std::vector<std::string>& argv, const std::vector<std::string>& environment,
                         const std::string& folder) {
    CommandResult result{-1, {}, {}};
    std::vector<std::string> env;
    for (char** entry = environ; *entry != nullptr; ++entry) env.emplace_back(*entry);
    env.insert(env.end(), environment.begin(), environment.end());
    std::vector<char*> argvPointers;
    for (const std::string& argument : argv) argvPointers.push_back(const_cast<char*>(argument.c_str()));
    argvPointers.push_back(nullptr);
    std::vector<char*> envPointers;
    for (const std::string& entry : env) envPointers.push_back(const_cast<char*>(entry.c_str()));
    envPointers.push_back(nullptr);

    int out[2];
    int err[2];
    if (::pipe2(out, O_CLOEXEC) != 0 || ::pipe2(err, O_CLOEXEC) != 0) return result;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
    posix_spawn_file_actions_adddup2(&actions, err[1], STDERR_FILENO);
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    if (!folder.empty()) posix_spawn_file_actions_addchdir_np(&actions, folder.c_str());
    pid_t pid = 0;
    const int spawned = ::posix_spawnp(&pid, argv[0].c_str(), &actions, nullptr, argvPointers.data(), envPointers.data());
    posix_spawn_file_actions_destroy(&actions);
    ::close(out[1]);
    ::close(err[1]);
    if (spawned == 0) Drain(out[0], err[0], result);
    ::close(out[0]);
    ::close(err[0]);
    if (spawned != 0) return result;
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    result.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return result;
}

std::string ColorsTool() { return SCATTERWRIGHT_COLORS_TOOL; }
std::string DataFolder() { return SCATTERWRIGHT_DATA_DIR; }

std::string SourceFolder() {
    const char* source = std::getenv("SCATTERWRIGHT_SOURCE_DIR");
    return source != nullptr ? source : SCATTERWRIGHT_SOURCE_FALLBACK;
}

std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) throw std::runtime_error("cannot read " + path);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void WriteFile(const std::string& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << bytes;
    if (!out) throw std::runtime_error("cannot write " + path);
}

CommandResult WriteCatalogue(const std::string& namesFile, const std::vector<std::string>& names,
                             const std::string& catalogue, const std::string& versionOption) {
    std::string text;
    for (const std::string& name : names) text += name + "\n";
    WriteFile(namesFile, text);
    return RunCommand({ColorsTool(), "write", versionOption, "--allow-empty", namesFile, catalogue});
}

ReadCatalogue ReadWithMdbTools(const std::string& catalogue) {
    const CommandResult tables = RunCommand({"mdb-tables", "-1", catalogue});
    const CommandResult rows =
        RunCommand({"mdb-export", "-H", "-Q", "-d", "\x1f", "-R", "\x1e", catalogue, "tblColors"});
    if (tables.exitCode != 0 || rows.exitCode != 0) throw std::runtime_error("mdbtools failed: " + tables.err + rows.err);
    return {SplitOn(tables.out, '\n'), SplitRecords(rows.out)};
}

ReadCatalogue ReadWithMdbReader(const std::string& catalogue) {
    const std::string script = SourceFolder() + "/tests/catalogue/mdb-reader-dump.mjs";
    const CommandResult result = RunCommand({"node", script, catalogue});
    if (result.exitCode != 0) throw std::runtime_error("mdb-reader failed: " + result.err);
    const auto newline = result.out.find('\n');
    const std::string tableLine = result.out.substr(0, newline);
    return {SplitOn(tableLine, '\x1f'), SplitRecords(result.out.substr(newline + 1))};
}

}  // namespace scatterwright::testing
