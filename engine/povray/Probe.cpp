#include "engine/povray/Probe.h"

#include "engine/system/Utf8AndBlanks.h"
#include "engine/povray/IncludeSearch.h"
#include "engine/povray/PovrayCommand.h"
#include "engine/povray/PovrayOutput.h"
#include "engine/run/DecimalText.h"
#include "engine/system/ChildProcess.h"
#include "engine/system/ChunkedCopy.h"
#include "engine/system/FileDescriptor.h"
#include "engine/system/PlainFile.h"
#include "engine/system/TemporaryFolder.h"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

#include <set>
#include <vector>

namespace scatterwright {

namespace {

constexpr const char* kProbeFileName = "scatterwright-probe.pov";
// The blank at the end matters: it keeps the end tag, which goes on with "-end", from being taken
// for a row.
constexpr std::string_view kRowTag = "scatterwright-probe ";
constexpr std::string_view kEndTag = "scatterwright-probe-end";

constexpr const char* kAnswersFileName = "scatterwright-probe-answers.txt";

// The answers go to a file in the probe's folder rather than to POV-Ray's
// console: its messages cost far more per line, and break lines at 80
// columns, even inside a number. Numbers outside 1e-3 to 1e9 are written
// as a mantissa and an exponent, so that every one keeps 17 digits.
constexpr std::string_view kMacros =
    "#macro Scatterwright_Probe_Number(F)\r\n"
    "#if (abs(F) >= 1e-3 & abs(F) < 1e9)\r\n"
    "#write (Scatterwright_Probe_Answers, Scatterwright_Probe_Row, \" \", str(F, 0, 17), \"\\n\")\r\n"
    "#elseif (abs(F) > 0)\r\n"
    "#local Scatterwright_Probe_Exponent = floor(log(abs(F)));\r\n"
    "#write (Scatterwright_Probe_Answers, Scatterwright_Probe_Row, \" \", "
    "str(F / pow(10, Scatterwright_Probe_Exponent), 0, 17), \"e\", str(Scatterwright_Probe_Exponent, 0, 0), "
    "\"\\n\")\r\n"
    "#else\r\n"
    "#write (Scatterwright_Probe_Answers, Scatterwright_Probe_Row, \" 0\\n\")\r\n"
    "#end\r\n"
    "#end\r\n"
    "#macro Scatterwright_Probe_Vector(V)\r\n"
    "#local Scatterwright_Probe_Vector_Value = V;\r\n"
    "Scatterwright_Probe_Number(Scatterwright_Probe_Vector_Value.x)\r\n"
    "Scatterwright_Probe_Number(Scatterwright_Probe_Vector_Value.y)\r\n"
    "Scatterwright_Probe_Number(Scatterwright_Probe_Vector_Value.z)\r\n"
    "#end\r\n";

// Counts lines as POV-Ray does: a line feed, a carriage return, or the two together end one.
class LineCounter final {
public:
    // The state lasts between calls, so a CR LF split over two pieces still counts as one line
    // end. "\r\n\n" counts as two: the return, then the second feed.
    void take(std::string_view text)
    {
        for (const char c : text) {
            if (c == '\n' && m_afterReturn) {
                m_afterReturn = false;
                continue;
            }
            m_afterReturn = c == '\r';
            if (c == '\n' || c == '\r')
                ++m_line;
        }
    }
    // The line the next character is on.
    long line() const { return m_line; }

private:
    long m_line = 1;
    bool m_afterReturn = false;
};

// Where each line of the probe's scene came from, so that POV-Ray's messages
// can name the user's file and line instead.
struct SceneMap {
    std::string headFile;  // the user's file the head starts with, from line 1; empty when none was read
    long headLastLine = 0;
    long headEndLine = 0;  // the probe's line that finds the head's text ended
    long includeLine = 0;  // Create mode: the include line, 0 without one
    long includeEndLine = 0;
    // Both ends belong to the range.
    struct Lines {
        long first = 0;
        long last = 0;
    };
    std::vector<Lines> questions;
    long stopLine = 0;  // the probe's own #error, which ends every probe that POV-Ray reads to its end
};

class ProbeSceneWriter final {
public:
    explicit ProbeSceneWriter(int fd) : m_fd(fd) {}

    // After a first error nothing more is written, so callers may ignore the result and ask
    // error() once at the end. The lines are counted here because the SceneMap depends on each
    // character passing through this writer.
    bool write(std::string_view text)
    {
        if (m_error)
            return false;
        m_error = WriteAll(m_fd, text);
        m_lines.take(text);
        m_lastChar = text.empty() ? m_lastChar : text.back();
        m_wroteAny = m_wroteAny || !text.empty();
        return m_error == 0;
    }
    long line() const { return m_lines.line(); }
    // The last line that holds what was written so far.
    long lastWrittenLine() const
    {
        // A closing line end has already moved the counter on: "a\nb" gives 2, "a\n" gives 1. With
        // nothing written it is 0, which no line of a message can be at or below.
        return !m_wroteAny ? 0 : (m_lastChar == '\n' || m_lastChar == '\r') ? line() - 1 : line();
    }
    int error() const { return m_error; }

private:
    int m_fd;
    int m_error = 0;
    LineCounter m_lines;
    char m_lastChar = 0;
    bool m_wroteAny = false;
};

ProbeFailure Failure(ProbeFault fault, std::string message)
{
    return ProbeFailure{fault, std::move(message), {}, {}, {}};
}

// Streams the user's file into the probe's scene; a missing file adds nothing.
std::optional<ProbeFailure> StreamFile(const std::string& path, const char* what, ProbeSceneWriter& writer,
                                       const ProbeTools& tools)
{
    const PlainFile file = PlainFile::Open(path, O_RDONLY);
    if (!file.isOpen()) {
        // Only a missing file is let pass; one that exists but cannot be opened stops the probe,
        // as its declarations would be lacking without a word.
        if (file.openError() == ENOENT)
            return std::nullopt;
        return Failure(ProbeFault::Unreadable, std::string("Cannot read ") + what + " " + InDoubleQuotes(path) + " for "
                                                   + tools.task + ": " + file.reason() + ".");
    }
    if (const int error = CopyInChunks(file.descriptor(), [&](std::string_view piece) { return writer.write(piece); }))
        return Failure(ProbeFault::Unreadable, std::string("Cannot read ") + what + " " + InDoubleQuotes(path) + " for "
                                                   + tools.task + ": " + std::strerror(error) + ".");
    return std::nullopt;
}

// A file of the user's that ends inside an open block (a declaration cut off,
// a brace missing) would take in whatever follows it: the probe's questions,
// and in the scene the copies. A camera is refused inside any block and
// changes nothing where a scene's statements may stand, so POV-Ray stops
// at it exactly when the text before it is not whole. Writes the line and
// gives its number.
long WriteEndCheck(ProbeSceneWriter& writer)
{
    writer.write("\r\n");
    const long line = writer.line();
    writer.write("camera { }\r\n");
    return line;
}

std::optional<ProbeFailure> WriteHead(const ProbeScene& scene, ProbeSceneWriter& writer, SceneMap& map,
                                      const ProbeTools& tools)
{
    map.headFile = scene.createMode ? scene.basicScene : scene.sceneFile;
    if (auto failure =
            StreamFile(map.headFile, scene.createMode ? "the basic scene text" : "the scene file", writer, tools))
        return failure;
    map.headLastLine = writer.lastWrittenLine();
    map.headEndLine = WriteEndCheck(writer);
    if (!scene.createMode)
        return std::nullopt;
    // What a Create run writes between the basic scene text and its blocks.
    writer.write("\r\n");
    if (!scene.includeFileName.empty()) {
        map.includeLine = writer.line();
        writer.write("#include \"" + scene.includeFileName + "\"\r\n \r\n");
        map.includeEndLine = WriteEndCheck(writer);
    }
    return std::nullopt;
}

// Gives a question its inputs as a two-dimensional array, one row per case, with the count beside
// it. The count is declared even when it is 0, so that a question never sees the count of the one
// before; the array is declared only when it has rows.
void WriteInputs(const ProbeQuestion& question, ProbeSceneWriter& writer)
{
    const std::size_t width = question.inputsPerRow;
    // Whole rows only: six inputs at three per row give two rows. A width of 0 means the question
    // takes no inputs and must not be divided by.
    const std::size_t rows = width == 0 ? 0 : question.inputs.size() / width;
    writer.write("#declare Scatterwright_Probe_Rows = " + std::to_string(rows) + ";\r\n");
    if (rows == 0)
        return;
    writer.write("#declare Scatterwright_Probe_Input = array[" + std::to_string(rows) + "][" + std::to_string(width)
                 + "] {\r\n");
    for (std::size_t row = 0; row < rows; ++row) {
        std::string line = "{";
        for (std::size_t column = 0; column < width; ++column)
            line += (column ? ", " : "") + ShortestDecimal(question.inputs[row * width + column]);
        // A comma stands between rows but not after the last.
        writer.write(line + (row + 1 < rows ? "},\r\n" : "}\r\n"));
    }
    writer.write("}\r\n");
}

// In a scene with z up, the objects the question names are declared again,
// each turned so that its up is y, once for the whole probe: the questions then
// ask in the placement's frame. Written among the question's own lines, so that
// a name that is no object is refused as the question's.
void WriteObjectTurns(const ProbeQuestion& question, UpAxis up, std::set<std::string>& turned,
                      ProbeSceneWriter& writer)
{
    if (!up.z)
        return;
    for (const std::string& name : question.objects)
        if (turned.insert(name).second)
            writer.write("#ifdef (" + name + ") #declare " + name + " = object { " + name + " "
                         + std::string(up.objectTurn()) + " } #end\r\n");
}

void WriteQuestions(const std::vector<ProbeQuestion>& questions, UpAxis up, ProbeSceneWriter& writer, SceneMap& map)
{
    std::set<std::string> turned;
    // The version line makes the functions the questions use known whatever version the head asks for.
    writer.write("\r\n#version 3.7;\r\n");
    writer.write("#fopen Scatterwright_Probe_Answers \"" + std::string(kAnswersFileName) + "\" write\r\n");
    writer.write(kMacros);
    for (std::size_t i = 0; i < questions.size(); ++i) {
        writer.write("#declare Scatterwright_Probe_Question = " + std::to_string(i) + ";\r\n");
        writer.write("#declare Scatterwright_Probe_Row = \"" + std::string(kRowTag) + std::to_string(i) + "\";\r\n");
        WriteInputs(questions[i], writer);
        SceneMap::Lines lines;
        lines.first = writer.line();
        WriteObjectTurns(questions[i], up, turned, writer);
        writer.write(questions[i].sdl);
        writer.write("\r\n");
        lines.last = writer.line() - 1;
        map.questions.push_back(lines);
    }
    // Stopping here spares the render, and the photon and radiosity passes a scene may ask for.
    writer.write("#write (Scatterwright_Probe_Answers, \"" + std::string(kEndTag) + "\\n\")\r\n");
    writer.write("#fclose Scatterwright_Probe_Answers\r\n");
    map.stopLine = writer.line();
    writer.write("#error \"The probe has its answers.\"\r\n");
}

// Reads the answers from their file piece by piece, so that thousands of
// rows need not be kept as text.
// A row of a dozen numbers of 17 digits fits; no answer is longer.
constexpr std::size_t kLongestAnswerLine = 1024;

// Gathers each question's numbers in one flat list, in the order they were written. Where a row
// ends is settled later by numbersPerRow, so a question may write a row on one line or one number
// per line.
class AnswerReader final {
public:
    explicit AnswerReader(std::size_t questions) : m_numbers(questions) {}

    // A line is read only once its line feed has come. One split between two pieces is joined in
    // m_line, and a last line that was cut off is never taken for an answer.
    void take(std::string_view piece)
    {
        for (const char c : piece) {
            if (c != '\n') {
                // Only the start of a line can be an answer; the rest of a long one is not kept.
                if (m_line.size() < kLongestAnswerLine)
                    m_line.push_back(c);
                continue;
            }
            readLine(m_line);
            m_line.clear();
        }
    }
    bool ended() const { return m_ended; }
    bool malformed() const { return m_malformed; }
    std::vector<std::vector<double>>& numbers() { return m_numbers; }

private:
    // Expects the tag, the question's number, then numbers with a single blank before each:
    // "scatterwright-probe 1 0.5 2" adds 0.5 and 2 to question 1. Lines without the tag are passed
    // over, but a tagged line that does not fit marks the whole result as malformed.
    void readLine(std::string_view line)
    {
        if (!line.empty() && line.back() == '\r')
            line.remove_suffix(1);
        if (line == kEndTag) {
            m_ended = true;
            return;
        }
        if (!line.starts_with(kRowTag))
            return;
        line.remove_prefix(kRowTag.size());
        std::size_t question = 0;
        const auto [afterQuestion, questionError] = std::from_chars(line.data(), line.data() + line.size(), question);
        double value = 0;
        const char* end = line.data() + line.size();
        // The order of the tests matters: the end is ruled out before the character there is read.
        // The bound on question protects the indexing of m_numbers below.
        if (questionError != std::errc() || question >= m_numbers.size() || afterQuestion == end
            || *afterQuestion != ' ') {
            m_malformed = true;
            return;
        }
        // One number or a whole row of them, each after a blank.
        for (const char* at = afterQuestion; at != end;) {
            // from_chars stops at the first character that is no part of the number, so the x of
            // "1.5x" is caught here on the next turn.
            if (*at != ' ') {
                m_malformed = true;
                return;
            }
            // Takes the macro's exponent form as well: 0.00025 is written as a mantissa of 2.5
            // followed by e-4.
            const auto [afterValue, valueError] = std::from_chars(at + 1, end, value);
            if (valueError != std::errc()) {
                m_malformed = true;
                return;
            }
            // Numbers stored before a fault later in the line stay in the list; ReadOutcome
            // discards them all when malformed() is set.
            m_numbers[question].push_back(value);
            at = afterValue;
        }
    }

    std::vector<std::vector<double>> m_numbers;
    std::string m_line;
    bool m_ended = false;
    bool m_malformed = false;
};

// A file that is missing or cannot be read gives no answers, which the outcome tells.
void ReadAnswers(const std::string& path, AnswerReader& answers)
{
    const PlainFile file = PlainFile::Open(path, O_RDONLY);
    if (!file.isOpen())
        return;
    std::vector<char> piece(std::size_t{64} << 10);
    for (;;) {
        const ssize_t got = ::read(file.descriptor(), piece.data(), piece.size());
        // A read interrupted by a signal has not failed and is tried again; any other error ends
        // the reading just as the end of the file does.
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            return;
        answers.take(std::string_view(piece.data(), static_cast<std::size_t>(got)));
    }
}

// Rounds up, as the processor time limit in run does: 1500 ms reads "2 seconds" and 1 ms "1
// second".
std::string Seconds(std::chrono::milliseconds wallClock)
{
    const auto seconds = (wallClock.count() + 999) / 1000;
    return std::to_string(seconds) + (seconds == 1 ? " second" : " seconds");
}

std::string Capitalised(std::string text)
{
    // Compares with plain ASCII letters, whatever the locale, so the first byte of a longer UTF-8
    // character is left as it is.
    if (!text.empty() && text.front() >= 'a' && text.front() <= 'z')
        text.front() = static_cast<char>(text.front() - 'a' + 'A');
    return text;
}

// The number of the last line of the user's file, as POV-Ray counts them; 1 for an empty or unreadable one.
long LastLineOf(const std::string& path)
{
    const PlainFile file = PlainFile::Open(path, O_RDONLY);
    LineCounter lines;
    char last = 0;
    if (file.isOpen() && CopyInChunks(file.descriptor(), [&](std::string_view piece) {
            lines.take(piece);
            last = piece.empty() ? last : piece.back();
            return true;
        }) != 0)
        return 1;
    const long line = last == '\n' || last == '\r' ? lines.line() - 1 : lines.line();
    return line < 1 ? 1 : line;
}

// POV-Ray's words at the probe's end check, as it words the same open block
// at the end of the file itself: "No matching } in 'sphere', End of File found instead".
PovrayParseMessage AtTheEndOf(PovrayParseMessage error, std::string file, long line)
{
    constexpr std::string_view kCheck = "camera found instead";
    if (error.words.ends_with(kCheck))
        error.words.replace(error.words.size() - kCheck.size(), kCheck.size(), "End of File found instead");
    error.file = std::move(file);
    error.line = line;
    return error;
}

ProbeFailure ParseFailure(PovrayParseMessage error, const ProbeScene& scene, const SceneMap& map,
                          const IncludeSearch& search, const ProbeTools& tools)
{
    ProbeFailure failure = Failure(ProbeFault::ParseError, {});
    if (error.file == kProbeFileName && error.line == map.headEndLine) {
        error = AtTheEndOf(std::move(error), map.headFile, std::max(map.headLastLine, 1L));
    } else if (error.file == kProbeFileName && error.line == map.includeEndLine) {
        const auto found = FindIncludeFile(scene.includeFileName, SceneFolderOf(scene.sceneFile));
        const std::string include = found ? *found : scene.includeFileName;
        error = AtTheEndOf(std::move(error), include, found ? LastLineOf(include) : 1);
    }
    failure.povrayWords = error.words;
    const std::string words = "Parse Error: " + EndedSentence(error.words);
    if (error.file != kProbeFileName) {
        failure.povrayLine = error.text(search.usersName(error.file));
    } else if (error.line <= map.headLastLine) {
        failure.povrayLine = error.text(map.headFile);
    } else if (error.line == map.includeLine) {
        failure.povrayLine = words;
        failure.message = "POV-Ray cannot read the include file " + InDoubleQuotes(scene.includeFileName) + " for "
                          + tools.task + ", looking in the scene's folder and then in its own include folder:\n"
                          + words;
        return failure;
    } else {
        for (std::size_t i = 0; i < map.questions.size(); ++i)
            if (error.line >= map.questions[i].first && error.line <= map.questions[i].last)
                failure.question = i;
        failure.povrayLine = words;
    }
    failure.message = "POV-Ray cannot read the scene text for " + tools.task + ":\n" + failure.povrayLine;
    return failure;
}

ProbeResult ReadOutcome(const ChildOutcome& outcome, AnswerReader& answers, const std::vector<ProbeQuestion>& questions,
                        const ProbeScene& scene, const SceneMap& map, const IncludeSearch& search,
                        const ProbeTools& tools)
{
    switch (outcome.ending) {
    case ChildEnding::NotStarted:
        if (outcome.failedStep == ChildStartStep::Execute && outcome.systemError == ENOENT)
            return Failure(ProbeFault::PovrayMissing,
                           "POV-Ray is needed for " + tools.task + ", but the program " + InDoubleQuotes(tools.povray)
                               + " was not found. Install POV-Ray (the Debian package povray).");
        return Failure(ProbeFault::PovrayMissing, "POV-Ray (" + InDoubleQuotes(tools.povray)
                                                      + ") could not be started for " + tools.task + ": "
                                                      + std::strerror(outcome.systemError) + ".");
    case ChildEnding::TimedOut:
        return Failure(ProbeFault::TimedOut, "POV-Ray did not finish " + tools.task + " within its time limit of "
                                                 + Seconds(tools.wallClock) + ", so it was stopped.");
    case ChildEnding::Cancelled: return Failure(ProbeFault::Cancelled, Capitalised(tools.task) + " was cancelled.");
    case ChildEnding::Signalled:
        if (outcome.signal == SIGXCPU)
            return Failure(ProbeFault::TimedOut, "POV-Ray used up its " + Seconds(tools.wallClock)
                                                     + " of processor time " + tools.task + ", so it was stopped.");
        [[fallthrough]];
    case ChildEnding::TooMuchOutput:
    case ChildEnding::WatchFailed: return Failure(ProbeFault::BrokeOff, "POV-Ray broke off while " + tools.task + ".");
    case ChildEnding::Exited: break;
    }
    // The probe's own stop is no error of the user's, even when the answers before it went astray.
    if (!answers.ended()) {
        const auto error = ReadPovrayParseError(outcome.errorOutput);
        if (error && !(error->file == kProbeFileName && error->line == map.stopLine))
            return ParseFailure(*error, scene, map, search, tools);
    }
    ProbeAnswers result;
    for (std::size_t i = 0; i < questions.size(); ++i) {
        std::vector<double>& numbers = answers.numbers()[i];
        const std::size_t width = questions[i].numbersPerRow;
        if (!answers.ended() || answers.malformed() || width == 0 || numbers.size() % width != 0)
            return Failure(ProbeFault::Unanswered, "POV-Ray ended without answering for " + tools.task + ".");
        result.rows.emplace_back(width, std::move(numbers));
    }
    return result;
}

}  // namespace

// The number returned is the question's place in the list, which is also its tag in the scene and
// its index in the answers. Questions are only appended, so earlier numbers keep their meaning.
std::size_t Probe::ask(ProbeQuestion question)
{
    m_questions.push_back(std::move(question));
    return m_questions.size() - 1;
}

std::string ProbeScene::searchFolder() const
{
    return includeFolder.empty() ? SceneFolderOf(sceneFile) : includeFolder;
}

ProbeResult Probe::run(const ProbeTools& tools) const
{
    std::string error;
    auto folder = TemporaryFolder::Make("scatterwright-probe-", error);
    if (!folder)
        return Failure(ProbeFault::Unreadable, error);
    auto search = IncludeSearch::Prepare(*folder, m_scene.searchFolder(), error);
    if (!search)
        return Failure(ProbeFault::Unreadable, error);

    SceneMap map;
    {
        OwnedFd fd(::open(folder->file(kProbeFileName).c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600));
        if (!fd.IsOpen())
            return Failure(ProbeFault::Unreadable, "Cannot write the scene for " + tools.task
                                                       + " in the temporary folder " + InDoubleQuotes(folder->path())
                                                       + ": " + std::strerror(errno) + ".");
        ProbeSceneWriter writer(fd.Get());
        if (auto failure = WriteHead(m_scene, writer, map, tools))
            return *failure;
        WriteQuestions(m_questions, m_scene.up, writer, map);
        int closeError = ::close(fd.Release()) == 0 ? 0 : errno;
        if (writer.error() || closeError)
            return Failure(ProbeFault::Unreadable,
                           "Cannot write the scene for " + tools.task + " in the temporary folder "
                               + InDoubleQuotes(folder->path()) + ": "
                               + std::strerror(writer.error() ? writer.error() : closeError) + ".");
    }

    PovrayCommandLine povray(tools.povray);
    povray.scene(kProbeFileName);
    // One pixel, no display and no picture: the scene stops before any render anyway.
    for (const char* option : {"+W1", "+H1", "-D", "-F", "-V", "-GS"})
        povray.option(option);
    search->addTo(povray);
    if (povray.refusal())
        return Failure(ProbeFault::Refused, *povray.refusal());

    ChildCommand command;
    command.argv = povray.arguments();
    command.folder = folder->path();
    std::chrono::milliseconds allowed = tools.wallClock;
    if (tools.deadline) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(*tools.deadline
                                                                                - std::chrono::steady_clock::now());
        allowed = std::clamp(left, std::chrono::milliseconds(1), tools.wallClock);
    }
    command.limits.wallClock = allowed;
    command.limits.cpuSeconds = static_cast<unsigned>((allowed.count() + 999) / 1000);
    command.limits.mostOutputBytes = std::size_t{1} << 20;
    command.cancel = tools.cancel;
    const ChildOutcome outcome = RunChildProcess(command);
    AnswerReader answers(m_questions.size());
    if (outcome.ending == ChildEnding::Exited)
        ReadAnswers(folder->file(kAnswersFileName), answers);
    return ReadOutcome(outcome, answers, m_questions, m_scene, map, *search, tools);
}

}  // namespace scatterwright
