#pragma once
// Asking POV-Ray many questions about a scene's objects in one start. The
// probe writes a scene of its own in a private temporary folder: the scene
// text the copies will follow (streamed, never read whole), then one SDL
// fragment per question. The fragments write their answers into a file of
// the probe's folder as rows of numbers, and POV-Ray is stopped before it
// renders anything.
//
// A fragment answers through the macros the probe declares before it:
//   Scatterwright_Probe_Number(F)  one number of the current row
//   Scatterwright_Probe_Vector(V)  the three numbers x, y and z of V
// or, where a macro call per number would cost too much, with one line of
// its own: #write (Scatterwright_Probe_Answers, Scatterwright_Probe_Row,
// then each number after a blank, then "\n").
// A question's numbers are taken in rows of numbersPerRow, in the order written.
// A question with inputs finds them in Scatterwright_Probe_Input[row][column]
// with Scatterwright_Probe_Rows rows, so that thousands of points cost one
// array in the scene and one loop in the fragment, not a start each.

#include "engine/run/UpAxis.h"

#include <chrono>
#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace scatterwright {

class CancelToken;

// The scene text that the copies follow, where the objects asked about are declared.
struct ProbeScene {
    bool createMode = false;
    // The scene the copies go to: in Append mode its text is the head; in
    // either mode its folder is searched first for include files.
    std::string sceneFile;
    std::string includeFileName;           // Create mode: named on the include line when not empty
    std::string basicScene = "Basic.dat";  // Create mode: the head of the new scene
    // Searched first for include files instead of the scene file's folder, when not empty.
    std::string includeFolder;
    // The scene's up axis: with z, every object a question names is turned
    // into the placement's frame before the question is asked.
    UpAxis up{};

    // The folder searched first for the files the scene text includes.
    std::string searchFolder() const;
};

struct ProbeQuestion {
    std::string sdl;
    // The objects of the scene the question asks about, as POV-Ray knows them
    // by name; in a scene with z up each is turned so that its up is y first.
    std::vector<std::string> objects;
    std::size_t numbersPerRow = 1;
    // A table of inputs, row after row; empty when the question needs none.
    std::size_t inputsPerRow = 0;
    std::vector<double> inputs;
};

// The numbers one question printed, in rows.
class ProbeRows final {
public:
    ProbeRows() = default;
    ProbeRows(std::size_t width, std::vector<double> numbers) : m_width(width), m_numbers(std::move(numbers)) {}

    std::size_t size() const { return m_width == 0 ? 0 : m_numbers.size() / m_width; }
    std::size_t width() const { return m_width; }
    std::span<const double> operator[](std::size_t row) const
    {
        return std::span<const double>(m_numbers).subspan(row * m_width, m_width);
    }

private:
    std::size_t m_width = 0;
    std::vector<double> m_numbers;
};

// Every question's rows, found by the number Probe::ask gave it.
struct ProbeAnswers {
    std::vector<ProbeRows> rows;
    const ProbeRows& operator[](std::size_t question) const { return rows.at(question); }
};

enum class ProbeFault {
    PovrayMissing,  // not installed, or it could not be started
    Unreadable,     // a file of the scene head could not be read, or the probe's folder not made
    Refused,        // a path POV-Ray's command line cannot carry
    ParseError,     // POV-Ray stopped at an error in the scene text or in a question
    TimedOut,
    Cancelled,
    BrokeOff,    // POV-Ray crashed or could not be followed
    Unanswered,  // POV-Ray ended without answering every question in whole rows
};

struct ProbeFailure {
    ProbeFault fault = ProbeFault::BrokeOff;
    // One or two sentences, naming the user's files and lines, never the probe's own.
    std::string message;
    // With ParseError: POV-Ray's own line, naming the user's file and line,
    // and the question whose fragment POV-Ray stopped in, if it stopped in one.
    std::string povrayLine;
    std::string povrayWords;
    std::optional<std::size_t> question;
};

using ProbeResult = std::variant<ProbeAnswers, ProbeFailure>;

// How long a run's questions may keep POV-Ray, in wall-clock time and in
// processor time alike: tens of thousands of traces, or a mix of a thousand
// objects, take it a minute at most, and a scene that never ends its parse
// (an endless #while) is stopped.
inline constexpr std::chrono::seconds kPovrayTimeLimit{300};

struct ProbeTools {
    std::string povray = "povray";  // a path, or a name looked up in PATH
    std::chrono::milliseconds wallClock{kPovrayTimeLimit};
    const CancelToken* cancel = nullptr;
    // What the probe is for, as it ends a sentence: "measuring \"Ring\"".
    std::string task = "asking POV-Ray about the scene";
    // Where a run starts POV-Ray more than once, the time its starts share:
    // each has what the ones before left of wallClock. None: each has all of it.
    std::optional<std::chrono::steady_clock::time_point> deadline;
};

class Probe final {
public:
    explicit Probe(ProbeScene scene) : m_scene(std::move(scene)) {}

    // Adds a question; its answers are found under the number returned.
    std::size_t ask(ProbeQuestion question);

    // One start of POV-Ray for every question asked, in a private temporary
    // folder that is POV-Ray's working folder and is removed afterwards; the
    // user's folders are only read.
    ProbeResult run(const ProbeTools& tools = {}) const;

private:
    ProbeScene m_scene;
    std::vector<ProbeQuestion> m_questions;
};

}  // namespace scatterwright
