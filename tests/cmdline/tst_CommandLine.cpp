// The command line of scatterwright and scatterwright-colors, run as processes
// without a display: help and version, wrong command lines, values that a run
// refuses, and the texts of runs that succeed.

#include "tests/cmdline/CommandLineTesting.h"

#include <QDir>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest>

using namespace scatterwright::testing;

namespace {

// The macros come from the build and must expand to string literals, because QStringLiteral joins
// its UTF-16 prefix to them at compile time. A variable in their place would not compile.
const QString kProgram = QStringLiteral(SCATTERWRIGHT_PROGRAM);
const QString kColorsTool = QStringLiteral(SCATTERWRIGHT_COLORS_TOOL);
const QString kVersion = QStringLiteral(SCATTERWRIGHT_VERSION);
// Written to old.pov by init. A refused run must leave these bytes as they are, and an append must
// keep them in front of the new text. The line ends in CR LF like the lines a run writes, so that
// a scene built from it has one kind of line end.
const QByteArray kOldScene = "// a scene of the user's\r\n";

// A run that asks for copies of Ring in s.pov, with `more` after it.
QStringList Create(const QStringList& more = {}, const QString& copies = QStringLiteral("1"))
{
    // `more` comes last, so an option in it that stands here already appears twice on the command
    // line: Create({"--copies", "2"}) gives "--copies 1 ... --copies 2". The copies are a text and
    // not a number so that rows can pass values such as "3 rings" or " 3 ". No --include is given,
    // so Ring is undeclared unless a row adds one.
    return QStringList{QStringLiteral("--create"), QStringLiteral("s.pov"),    QStringLiteral("--object"),
                       QStringLiteral("Ring"),     QStringLiteral("--copies"), copies}
           + more;
}

// The shared libraries the dynamic loader opened for a process that ran with
// LD_DEBUG=files, as its standard error lists them.
QStringList LoadedLibraries(const QByteArray& err)
{
    // The loader writes lines such as "file=libc.so.6 [0];  needed by /path/program [0]", of which
    // the pattern captures "libc.so.6". The two blanks after the semicolon belong to the loader's
    // own format and must stay in the pattern.
    QStringList loaded;
    static const QRegularExpression opened(QStringLiteral("\\bfile=(\\S+) \\[\\d+\\];  needed by"));
    // The for statement has no step of its own because next() both returns the match and moves the
    // iterator on.
    for (auto match = opened.globalMatch(QString::fromUtf8(err)); match.hasNext();)
        loaded.append(match.next().captured(1));
    return loaded;
}

}  // namespace

class tst_CommandLine final : public QObject {
    Q_OBJECT

private slots:
    void init();
    void leaningCopiesKeepTheUprightMeasuredDistance();
    void copiesCoverEverySideOfAnObject();
    void helpAndVersion_data();
    void helpAndVersion();
    void wrongCommandLineExitsWithTwo_data();
    void wrongCommandLineExitsWithTwo();
    void refusedValueExitsWithOne_data();
    void refusedValueExitsWithOne();
    void argumentThatIsNotUtf8ExitsWithTwo_data();
    void argumentThatIsNotUtf8ExitsWithTwo();
    void noDisplayAndNoRunSaysSoInOneLine_data();
    void noDisplayAndNoRunSaysSoInOneLine();
    void runWritesTheWindowsText_data();
    void runWritesTheWindowsText();
    void seedRepeatsTheScatter();
    void measuredNumbersAreWrittenShort();
    void floorHeightsAreWrittenShort_data();
    void floorHeightsAreWrittenShort();
    void measuresOnceForTheDistanceAndTheFloor();
    void secondRunFindsItsMeasurementOnDisk();
    void commandLineLoadsNoWindowLibrary_data();
    void commandLineLoadsNoWindowLibrary();
    void commandLineProgramNeedsNoQt();
    void dryRunChecksWhatTheRunChecks_data();
    void dryRunChecksWhatTheRunChecks();

private:
    Finished run(const QStringList& arguments) { return RunWithoutDisplay(kProgram, arguments, m_folder->path()); }
    void writeIncludeFiles();
    Finished runCountingStarts(const QStringList& arguments);
    int starts() const;
    QString file(const char* name) const { return m_folder->filePath(QString::fromLatin1(name)); }

    // Owns the folder of the current row. QTemporaryDir deletes its folder when it is destroyed,
    // so giving this pointer a new one also clears the files of the row before.
    std::unique_ptr<QTemporaryDir> m_folder;
};

void tst_CommandLine::init()
{
    // The new folder is made before the old one is deleted, so the two exist side by side for a
    // moment and cannot share a path.
    m_folder = std::make_unique<QTemporaryDir>();
    QVERIFY(CopyDataFiles(m_folder->path()));
    QFile old(file("old.pov"));
    // The written size is compared as well as the open, since later checks compare old.pov byte
    // for byte. When a check in init fails, Qt Test skips the row instead of running it in a
    // half-filled folder.
    QVERIFY(old.open(QIODevice::WriteOnly) && old.write(kOldScene) == kOldScene.size());
    QFile ring(file("ring.inc"));
    QVERIFY(ring.open(QIODevice::WriteOnly) && ring.write("#declare Ring = torus { 1, 0.2 }\n") > 0);
}

void tst_CommandLine::writeIncludeFiles()
{
    for (const auto& [name, text] : {std::pair{"ring.inc", "#declare Ring = torus { 1, 0.25 }\n"},
                                     std::pair{"wheel.inc", "#declare Wheel = torus { 1, 0.25 }\n"},
                                     std::pair{"broken.inc", "#declare Ring = union {\n  cylindr { 0, y, 1 }\n}\n"},
                                     std::pair{"kinds.inc", "#include \"stones.inc\"\n#include \"shapes.inc\"\n"
                                                            "#declare Ring = torus { 1, 0.25 }\n"
                                                            "#declare Paint = pigment { rgb 1 }\n"
                                                            "#declare Shine = finish { phong 1 }\n"
                                                            "#declare Bumps = normal { bumps 0.1 }\n"
                                                            "#declare Height = 1.5;\n#declare Corner = <1, 2, 3>;\n"
                                                            "#declare Reddish = rgb <1, 0, 0>;\n"}}) {
        QFile include(file(name));
        QVERIFY(include.open(QIODevice::WriteOnly) && include.write(text) > 0);
    }
}

// A POV-Ray before the real one on PATH that notes each start, so that a
// run's starts can be counted.
Finished tst_CommandLine::runCountingStarts(const QStringList& arguments)
{
    const QString tools = file("tools");
    QFile povray(tools + QStringLiteral("/povray"));
    if (!povray.exists()) {
        QDir().mkpath(tools);
        if (povray.open(QIODevice::WriteOnly))
            povray.write("#!/bin/sh\necho started >> '" + file("starts.txt").toUtf8()
                         + "'\nexec /usr/bin/povray \"$@\"\n");
        povray.close();
        povray.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }
    const QByteArray path = qgetenv("PATH");
    qputenv("PATH", tools.toUtf8() + ":" + path);
    const Finished finished = run(arguments);
    qputenv("PATH", path);
    return finished;
}

int tst_CommandLine::starts() const { return int(FileContent(file("starts.txt")).count('\n')); }

namespace {

// Standing on the floor, kept apart by the measured distance: the run's scene file, --create SCENE.
QStringList FloorRun(const char* scene)
{
    return {QStringLiteral("--create"),  QString::fromLatin1(scene), QStringLiteral("--object"),
            QStringLiteral("Ring"),      QStringLiteral("--copies"), QStringLiteral("3"),
            QStringLiteral("--include"), QStringLiteral("ring.inc"), QStringLiteral("--turn"),
            QStringLiteral("y"),         QStringLiteral("--apart"),  QStringLiteral("auto"),
            QStringLiteral("--on-floor"), QStringLiteral("--no-random-sizes"), QStringLiteral("--seed"),
            QStringLiteral("7")};
}

}  // namespace

void tst_CommandLine::measuresOnceForTheDistanceAndTheFloor()
{
    writeIncludeFiles();
    const Finished finished =
        runCountingStarts(Create({QStringLiteral("--include"), QStringLiteral("ring.inc"), QStringLiteral("--turn"),
                                  QStringLiteral("y"), QStringLiteral("--apart"), QStringLiteral("auto"),
                                  QStringLiteral("--on-floor"), QStringLiteral("--no-random-sizes")},
                                 QStringLiteral("3")));
    QVERIFY2(finished.status == 0, finished.err.constData());
    QCOMPARE(FileContent(file("starts.txt")), QByteArray("started\n"));
    const QString scene = QString::fromUtf8(FileContent(file("s.pov")));
    // The torus's lowest point, 0.25 below its centre, rests on the floor at 0;
    // upright, the distance is twice its bounding box's corner from the Y axis.
    QCOMPARE(scene.count(QRegularExpression(QStringLiteral("translate < -?\\d+, 0\\.25, -?\\d+ >"))), 3);
    QVERIFY2(scene.contains(QRegularExpression(QStringLiteral("// Placement: turn=y apart=3\\.53\\d* floor=on\r\n"))),
             qPrintable(scene.left(1200)));
}

// The measurement kept on disk: a second identical run starts no POV-Ray and
// writes the same scene; --no-cache, an edited include file and a damaged
// entry are measured again, and a cache folder that cannot be made changes
// nothing but speed.
void tst_CommandLine::secondRunFindsItsMeasurementOnDisk()
{
    writeIncludeFiles();
    // A cache of the test's own, empty at first, whoever runs the test.
    const bool wasSet = qEnvironmentVariableIsSet("XDG_CACHE_HOME");
    const QByteArray before = qgetenv("XDG_CACHE_HOME");
    const auto restore = qScopeGuard([&] {
        if (wasSet)
            qputenv("XDG_CACHE_HOME", before);
        else
            qunsetenv("XDG_CACHE_HOME");
    });
    const QString cache = file("cache");
    qputenv("XDG_CACHE_HOME", cache.toUtf8());
    const auto runs = [this](const char* scene) {
        const Finished finished = runCountingStarts(FloorRun(scene));
        QVERIFY2(finished.status == 0, finished.err.constData());
    };
    // A scene's text without the creation comment, which tells the minute of its run.
    const auto copies = [this](const char* scene) {
        QByteArray text = FileContent(file(scene));
        const qsizetype at = text.indexOf("created by Scatterwright on ");
        if (at >= 0)
            text.remove(at, text.indexOf('\r', at) - at);
        return text;
    };
    runs("first.pov");
    runs("second.pov");
    QCOMPARE(starts(), 1);
    const QByteArray written = copies("first.pov");
    QVERIFY(written.contains("floor=on"));
    QCOMPARE(copies("second.pov"), written);

    const Finished afresh = runCountingStarts(FloorRun("afresh.pov") << QStringLiteral("--no-cache"));
    QVERIFY2(afresh.status == 0, afresh.err.constData());
    QCOMPARE(starts(), 2);
    QCOMPARE(copies("afresh.pov"), written);

    // Every entry damaged in its middle: each is measured (and listed) again, and kept whole again.
    const QStringList entries = QDir(cache + QStringLiteral("/scatterwright")).entryList({QStringLiteral("*.entry")});
    QCOMPARE(entries.size(), 2);  // the measurement and the catalogue's listing
    for (const QString& name : entries) {
        QFile entry(cache + QStringLiteral("/scatterwright/") + name);
        QVERIFY(entry.open(QIODevice::ReadWrite));
        QByteArray text = entry.readAll();
        text[text.size() / 2] = char(text[text.size() / 2] ^ 0x20);
        QVERIFY(entry.seek(0) && entry.write(text) == text.size());
    }
    runs("damaged.pov");
    QCOMPARE(starts(), 3);
    QCOMPARE(copies("damaged.pov"), written);
    runs("kept.pov");
    QCOMPARE(starts(), 3);

    QFile ring(file("ring.inc"));
    QVERIFY(ring.open(QIODevice::WriteOnly) && ring.write("#declare Ring = torus { 1, 0.5 }\n") > 0);
    ring.close();
    runs("edited.pov");
    QCOMPARE(starts(), 4);
    QVERIFY(FileContent(file("edited.pov")).contains("translate < "));
    QVERIFY(copies("edited.pov") != written);

    // Under a plain file no folder can be made, not even by root.
    QFile plain(file("plain"));
    QVERIFY(plain.open(QIODevice::WriteOnly));
    plain.close();
    qputenv("XDG_CACHE_HOME", file("plain").toUtf8());
    runs("unkept.pov");
    runs("unkept-again.pov");
    QCOMPARE(starts(), 6);
    QCOMPARE(copies("unkept-again.pov"), copies("edited.pov"));
}

// Covering a ring all round: every copy is turned to the surface by a
// matrix, the record line says how, and the defaults of covering are used.
void tst_CommandLine::copiesCoverEverySideOfAnObject()
{
    writeIncludeFiles();
    const Finished finished =
        run({QStringLiteral("--create"), QStringLiteral("s.pov"), QStringLiteral("--include"),
             QStringLiteral("ring.inc"), QStringLiteral("--object"), QStringLiteral("Ring"), QStringLiteral("--copies"),
             QStringLiteral("40"), QStringLiteral("--over"), QStringLiteral("Ring"), QStringLiteral("--turn"),
             QStringLiteral("y"), QStringLiteral("--seed"), QStringLiteral("4"), QStringLiteral("--sizes"),
             QStringLiteral("0.1,0.2"), QStringLiteral("--size-decimals"), QStringLiteral("1")});
    QVERIFY2(finished.status == 0, finished.err.constData());
    const QString scene = QString::fromUtf8(FileContent(file("s.pov")));
    QCOMPARE(scene.count(QStringLiteral("  matrix < ")), 40);
    QVERIFY2(scene.contains(QStringLiteral("// Placement: seed=4 turn=y over=Ring align=1 max-slope=180")),
             qPrintable(scene.left(1200)));
}

void tst_CommandLine::leaningCopiesKeepTheUprightMeasuredDistance()
{
    writeIncludeFiles();
    const Finished finished =
        run(Create({QStringLiteral("--include"), QStringLiteral("ring.inc"), QStringLiteral("--turn"),
                    QStringLiteral("y"), QStringLiteral("--apart"), QStringLiteral("auto"), QStringLiteral("--lean"),
                    QStringLiteral("20"), QStringLiteral("--no-random-sizes")},
                   QStringLiteral("3")));
    QVERIFY2(finished.status == 0, finished.err.constData());
    // The distance is the upright one, twice the torus's bounding box corner
    // from the Y axis; each leaning copy keeps it by how far it reaches out as
    // it leans, not by the sphere round its farthest corner (3.571).
    const QString scene = QString::fromUtf8(FileContent(file("s.pov")));
    QVERIFY2(scene.contains(QRegularExpression(QStringLiteral("// Placement: turn=y apart=3\\.53\\d* lean=20\r\n"))),
             qPrintable(scene.left(1200)));
}

void tst_CommandLine::helpAndVersion_data()
{
    QTest::addColumn<QString>("program");
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("output");  // a pattern for the whole of standard output

    const QString everyOption = QStringLiteral(
        "(?s)^Usage: scatterwright \\[options\\]\n.*--create <SCENE>.*--append <SCENE>.*--include <FILE>"
        ".*--object <NAME>.*--copies <N>.*--texture <TEXT>.*--color <NAME>.*--sizes <MIN,MAX>.*--no-random-sizes"
        ".*--no-rotation.*--area <X1,Y1,Z1,X2,Y2,Z2>.*--seed <N>.*--turn <AXES>.*--apart <D\\|auto>.*--on-floor"
        ".*--on <OBJECT>.*--align <T>.*--max-slope <DEG>.*--heights <MIN,MAX>"
        ".*--size-decimals <N>.*--stretch <MIN,MAX>.*--tilt, --lean <DEG>.*--mix <NAME:WEIGHT,...>"
        ".*--colors <PATTERNS>.*--clusters <N,RADIUS>.*--catalogue <FILE>.*--basic <FILE>.*$");
    QTest::newRow("help") << kProgram << QStringList{QStringLiteral("--help")} << everyOption;
    QTest::newRow("-h") << kProgram << QStringList{QStringLiteral("-h")} << everyOption;
    QTest::newRow("help beside a run") << kProgram << Create({QStringLiteral("--help")}) << everyOption;
    QTest::newRow("version") << kProgram << QStringList{QStringLiteral("--version")}
                             << QStringLiteral("^scatterwright %1\n$").arg(QRegularExpression::escape(kVersion));
    QTest::newRow("-v") << kProgram << QStringList{QStringLiteral("-v")}
                        << QStringLiteral("^scatterwright %1\n$").arg(QRegularExpression::escape(kVersion));
    QTest::newRow("started by a name inside the word Usage")
        << QStringLiteral("a") << QStringList{QStringLiteral("--help")} << everyOption;
    QTest::newRow("started as s") << QStringLiteral("s") << QStringList{QStringLiteral("--help")} << everyOption;
    QTest::newRow("colors help") << kColorsTool << QStringList{QStringLiteral("--help")}
                                 << QStringLiteral("(?s)^Usage:\n.*colors write .*colors names .*colors list "
                                                   ".*colors --help\n.*colors --version\n.*$");
    QTest::newRow("colors version")
        << kColorsTool << QStringList{QStringLiteral("--version")}
        << QStringLiteral("^scatterwright-colors %1\n$").arg(QRegularExpression::escape(kVersion));
}

void tst_CommandLine::helpAndVersion()
{
    QFETCH(QString, program);
    QFETCH(QStringList, arguments);
    QFETCH(QString, output);
    // A name of one letter, a link found in PATH, so that the program is started by that name alone.
    if (program.size() == 1) {
        // Makes a symbolic link named a or s in the test folder that points to the program.
        QVERIFY(QFile::link(kProgram, file(qPrintable(program))));
        // The shell takes the folder as $0 and the rest as $@, so it puts the folder in front of
        // PATH and then runs, for instance, exec "a" "--help". The program therefore sees the bare
        // name "a" as its own name, without a path. The list is built before `program` is
        // overwritten, as it needs the one-letter name.
        arguments = QStringList{QStringLiteral("-c"), QStringLiteral("PATH=\"$0:$PATH\"; exec \"$@\""),
                                m_folder->path(), program}
                    + arguments;
        program = QStringLiteral("/bin/sh");
    }
    const Finished finished = RunWithoutDisplay(program, arguments, m_folder->path());
    QCOMPARE(finished.status, 0);
    QCOMPARE(finished.err, QByteArray());
    QVERIFY2(QRegularExpression(output).match(QString::fromUtf8(finished.out)).hasMatch(), finished.out.constData());
    // The row with help beside a run names s.pov as its scene. The file must not exist, even
    // though everything needed to write it was given.
    QVERIFY(!QFile::exists(file("s.pov")));
}

void tst_CommandLine::wrongCommandLineExitsWithTwo_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("named");  // what the message names

    const auto row = [](const char* name, const QStringList& arguments, const char* named) {
        QTest::newRow(name) << arguments << QString::fromLatin1(named);
    };
    row("unknown option", {QStringLiteral("--bogus")}, "bogus");
    row("unknown option beside a run", Create({QStringLiteral("--colour"), QStringLiteral("Red")}), "colour");
    row("missing value", {QStringLiteral("--create")}, "--create");
    row("missing value at the end", Create({QStringLiteral("--texture")}), "--texture");
    row("an argument that is no option", Create({QStringLiteral("Ring")}), "\"Ring\"");
    row("nothing to run", {QStringLiteral("--")}, "--create SCENE or --append SCENE");
    row("run options without a scene", {QStringLiteral("--object"), QStringLiteral("Ring")}, "--create");
    row("create and append", Create({QStringLiteral("--append"), QStringLiteral("t.pov")}), "--append");
    row("create twice", Create({QStringLiteral("--create"), QStringLiteral("t.pov")}), "--create");
    row("copies twice", Create({QStringLiteral("--copies"), QStringLiteral("2")}), "--copies");
    row("no object",
        {QStringLiteral("--create"), QStringLiteral("s.pov"), QStringLiteral("--copies"), QStringLiteral("1")},
        "--object");
    row("no copies",
        {QStringLiteral("--create"), QStringLiteral("s.pov"), QStringLiteral("--object"), QStringLiteral("Ring")},
        "--copies");
    row("include in append mode",
        {QStringLiteral("--append"), QStringLiteral("s.pov"), QStringLiteral("--object"), QStringLiteral("Ring"),
         QStringLiteral("--copies"), QStringLiteral("1"), QStringLiteral("--include"), QStringLiteral("r.inc")},
        "--include");
    row("one size", Create({QStringLiteral("--sizes"), QStringLiteral("3")}), "--sizes");
    row("three sizes", Create({QStringLiteral("--sizes"), QStringLiteral("1,2,3")}), "--sizes");
    row("five area limits", Create({QStringLiteral("--area"), QStringLiteral("0,0,0,10,10")}), "--area");
    row("clusters without a radius", Create({QStringLiteral("--clusters"), QStringLiteral("5")}), "--clusters");
    row("create with its name forgotten",
        {QStringLiteral("--create"), QStringLiteral("--object"), QStringLiteral("Tree"), QStringLiteral("--copies"),
         QStringLiteral("1")},
        "--create needs a scene file name after it, such as --create forest.pov, not the option \"--object\".");
    row("append with its name forgotten", {QStringLiteral("--append"), QStringLiteral("--copies=3")},
        "--append needs a scene file name after it, such as --append forest.pov, not the option \"--copies=3\".");
    row("include with its name forgotten", Create({QStringLiteral("--include"), QStringLiteral("-h")}),
        "--include needs its FILE after it, not the option \"-h\".");
    row("stretch with its value forgotten", Create({QStringLiteral("--stretch"), QStringLiteral("--on-floor")}),
        "--stretch needs its MIN,MAX after it, not the option \"--on-floor\".");
    row("mix and object", Create({QStringLiteral("--mix"), QStringLiteral("Ring:1,Cone:2")}), "--mix");
    row("mix without weights",
        {QStringLiteral("--create"), QStringLiteral("s.pov"), QStringLiteral("--copies"), QStringLiteral("1"),
         QStringLiteral("--mix"), QStringLiteral("Ring,Cone")},
        "NAME:WEIGHT");
    row("one stretch factor", Create({QStringLiteral("--stretch"), QStringLiteral("2")}), "--stretch");
    row("lean and tilt",
        Create({QStringLiteral("--lean"), QStringLiteral("2"), QStringLiteral("--tilt"), QStringLiteral("3")}),
        "--lean and --tilt are one option, given more than once.");
    // Named as typed, not by the option's other name.
    row("tilt twice",
        Create({QStringLiteral("--tilt"), QStringLiteral("2"), QStringLiteral("--tilt"), QStringLiteral("3")}),
        "scatterwright: --tilt is given more than once.");
    row("tilt before another option", Create({QStringLiteral("--tilt"), QStringLiteral("--on-floor")}),
        "scatterwright: --tilt needs its DEG after it, not the option \"--on-floor\".");
    row("on an object and on the floor",
        Create({QStringLiteral("--on"), QStringLiteral("Land"), QStringLiteral("--on-floor")}), "--on-floor");
    row("align without an object", Create({QStringLiteral("--align"), QStringLiteral("1")}), "--align");
    row("one thinning distance", Create({QStringLiteral("--thin-with-distance"), QStringLiteral("5")}),
        "--thin-with-distance takes two distances, NEAR,FAR.");
    row("covering an object and standing on one",
        Create({QStringLiteral("--over"), QStringLiteral("Rock"), QStringLiteral("--on"), QStringLiteral("Land")}),
        "--over and --on exclude each other");
    row("covering an object and standing on the floor",
        Create({QStringLiteral("--over"), QStringLiteral("Rock"), QStringLiteral("--on-floor")}),
        "--over and --on-floor exclude each other");
    row("a framing camera for an appended run",
        {QStringLiteral("--append"), QStringLiteral("s.pov"), QStringLiteral("--object"), QStringLiteral("Ring"),
         QStringLiteral("--copies"), QStringLiteral("1"), QStringLiteral("--frame")},
        "--frame goes with --create only");
    row("one height",
        Create({QStringLiteral("--on"), QStringLiteral("Land"), QStringLiteral("--heights"), QStringLiteral("3")}),
        "--heights");
}

void tst_CommandLine::wrongCommandLineExitsWithTwo()
{
    QFETCH(QStringList, arguments);
    QFETCH(QString, named);
    const Finished finished = run(arguments);
    QCOMPARE(finished.status, 2);
    // Errors go to standard error alone, so that a caller who reads standard output does not take
    // a message for a result.
    QCOMPARE(finished.out, QByteArray());
    const QString err = QString::fromUtf8(finished.err);
    QVERIFY2(err.startsWith(QStringLiteral("scatterwright: ")) && err.contains(named), qPrintable(err));
    // One sentence or two on the first line, ended as a sentence is.
    QVERIFY2(err.section(QLatin1Char('\n'), 0, 0).endsWith(QLatin1Char('.')), qPrintable(err));
    // Each of these messages must also tell the reader where to find the help.
    QVERIFY2(err.contains(QStringLiteral("scatterwright --help")), qPrintable(err));
    // t.pov is the second scene named by the rows that give two. Neither may be written, whichever
    // of the two the program read first.
    QVERIFY(!QFile::exists(file("s.pov")) && !QFile::exists(file("t.pov")));
}

void tst_CommandLine::refusedValueExitsWithOne_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("message");  // a pattern for the one line on standard error

    const QString notWhole = QStringLiteral(" is not a whole number from -32768 to 32767\\.");
    const QString notCopies = QStringLiteral(" is not a whole number from 1 to 32767\\.");
    const auto area = [](const char* limits) {
        return Create({QStringLiteral("--area"), QString::fromLatin1(limits)});
    };
    QTest::newRow("copies not a number") << Create({}, QStringLiteral("3 rings"))
                                         << QStringLiteral("--copies: \"3 rings\"") + notCopies;
    QTest::newRow("copies beyond 16 bits")
        << Create({}, QStringLiteral("32768")) << QStringLiteral("--copies: \"32768\"") + notCopies;
    QTest::newRow("no copies") << Create({}, QStringLiteral("0")) << QStringLiteral("--copies: \"0\"") + notCopies;
    QTest::newRow("fewer than none") << Create({}, QStringLiteral("-5"))
                                     << QStringLiteral("--copies: \"-5\"") + notCopies;
    QTest::newRow("half a copy") << Create({}, QStringLiteral("2.5"))
                                 << QStringLiteral("--copies: \"2\\.5\"") + notCopies;
    QTest::newRow("a word of POV-Ray's own first in the mix")
        << QStringList{QStringLiteral("--create"), QStringLiteral("s.pov"), QStringLiteral("--copies"),
                       QStringLiteral("1"), QStringLiteral("--mix"), QStringLiteral("sphere:1")}
        << QStringLiteral("--mix NAME: \"sphere\" is a word of POV-Ray's own, which POV-Ray would read as that word: "
                          "choose another name\\.");
    QTest::newRow("a long value shown short")
        << Create({QStringLiteral("--colors"), QString(100000, QLatin1Char('Q'))})
        << QStringLiteral("--colors: \"Q{200}\u2026 \\(100000 bytes\\)\" matches no colour of the catalogue\\.");
    QTest::newRow("sizes with letters after them") << Create({QStringLiteral("--sizes"), QStringLiteral("2x,5y")})
                                                   << QStringLiteral("--sizes MIN: \"2x\"") + notWhole;
    QTest::newRow("area limit that is a word")
        << area("abc,0,0,10,1,10") << QStringLiteral("--area X1: \"abc\"") + notWhole;
    QTest::newRow("area limit in hexadecimal")
        << area("0,0,0,10,0x10,10") << QStringLiteral("--area Y2: \"0x10\"") + notWhole;
    QTest::newRow("include file that is nowhere")
        << Create({QStringLiteral("--include"), QStringLiteral("missing.inc")})
        << QStringLiteral("--include \"missing\\.inc\": there is no such file in the scene's folder or in POV-Ray's "
                          "include folder \"/.*\"\\.");
    QTest::newRow("scene that is a folder")
        << QStringList{QStringLiteral("--create"), QStringLiteral("adir"),     QStringLiteral("--object"),
                       QStringLiteral("Ring"),     QStringLiteral("--copies"), QStringLiteral("1")}
        << QStringLiteral("--create \"adir\" is a folder: give the name of the scene file to write, such as "
                          "\"adir/scene\\.pov\"\\.");
    QTest::newRow("empty scene name") << QStringList{QStringLiteral("--create"), QString(),
                                                     QStringLiteral("--object"), QStringLiteral("Ring"),
                                                     QStringLiteral("--copies"), QStringLiteral("1")}
                                      << QStringLiteral("--create is empty: enter the name of the scene file\\.");
    QTest::newRow("largest size beyond 16 bits") << Create({QStringLiteral("--sizes"), QStringLiteral("1,40000")})
                                                 << QStringLiteral("--sizes MAX: \"40000\"") + notWhole;
    QTest::newRow("sizes that draw beyond 16 bits")
        << Create({QStringLiteral("--sizes"), QStringLiteral("-40000,5")})
        << QStringLiteral("--sizes MIN: \"-40000\" with --sizes MAX \"5\" gives values outside -32768 to 32767\\.");
    QTest::newRow("area X2") << area("0,0,0,1e9,25,100") << QStringLiteral("--area X2: \"1e9\"") + notWhole;
    QTest::newRow("area Y2") << area("0,0,0,100,-33000,100") << QStringLiteral("--area Y2: \"-33000\"") + notWhole;
    QTest::newRow("area Z2") << area("0,0,0,100,25,32767.5") << QStringLiteral("--area Z2: \"32767.5\"") + notWhole;
    // A limit with decimals draws positions with decimals, which must fit as whole ones do.
    QTest::newRow("area X1")
        << area("-32768.5,0,0,100,25,100")
        << QStringLiteral("--area X1: \"-32768.5\" with --area X2 \"100\" gives values outside -32768 to 32767\\.");
    QTest::newRow("area Y1")
        << area("0,-40000,0,100,25,100")
        << QStringLiteral("--area Y1: \"-40000\" with --area Y2 \"25\" gives values outside -32768 to 32767\\.");
    QTest::newRow("area Z1")
        << area("0,0,-40000,100,25,100")
        << QStringLiteral("--area Z1: \"-40000\" with --area Z2 \"100\" gives values outside -32768 to 32767\\.");
    QTest::newRow("scene already there")
        << QStringList{QStringLiteral("--create"), QStringLiteral("old.pov"),  QStringLiteral("--object"),
                       QStringLiteral("Ring"),     QStringLiteral("--copies"), QStringLiteral("1")}
        << QStringLiteral("--create \"old.pov\": the file already exists\\. Delete it first, replace it with "
                          "--replace, or add to it with --append\\.");
    QTest::newRow("scene in a missing folder")
        << QStringList{QStringLiteral("--append"), QStringLiteral("no/such/folder/s.pov"),
                       QStringLiteral("--object"), QStringLiteral("Ring"),
                       QStringLiteral("--copies"), QStringLiteral("1")}
        << QStringLiteral(".*\"no/such/folder/s\\.pov\".*");
    QTest::newRow("missing catalogue") << Create({QStringLiteral("--catalogue"), QStringLiteral("none.mdb")})
                                       << QStringLiteral(".*\"/.*/none\\.mdb\".*");
    QTest::newRow("catalogue that is no catalogue")
        << Create({QStringLiteral("--catalogue"), QStringLiteral("old.pov")})
        << QStringLiteral(".*\"/.*/old\\.pov\".*");
    QTest::newRow("include name with quotes")
        << Create({QStringLiteral("--include"), QStringLiteral("my \"best\" rings.inc")})
        << QRegularExpression::escape(
               QStringLiteral("--include: \"my \"best\" rings.inc\" holds a double quote, which the #include line "
                              "cannot take between its quotes."));
    QTest::newRow("object name that is no identifier")
        << QStringList{QStringLiteral("--create"), QStringLiteral("s.pov"),    QStringLiteral("--object"),
                       QStringLiteral("Ring }"),   QStringLiteral("--copies"), QStringLiteral("1")}
        << QRegularExpression::escape(QStringLiteral("--object: \"Ring }\" is not a name POV-Ray can take: it must "
                                                     "be a letter or underscore, then only letters, digits or "
                                                     "underscores."));
    QTest::newRow("colour with a line break")
        << Create({QStringLiteral("--color"), QStringLiteral("Red\n#declare Ring = 1;")})
        << QRegularExpression::escape(QStringLiteral("--color: \"Red\u240a#declare Ring = 1;\" holds a control "
                                                     "character, such as a line break or a tab, which a colour cannot "
                                                     "hold."));
    QTest::newRow("catalogue with a name that is no identifier")
        << Create({QStringLiteral("--catalogue"), QStringLiteral("braces.mdb")})
        << QStringLiteral(".*\"/.*/braces\\.mdb\".* the field \"Color\" of the record with ID \"2\" must be .*");
    QTest::newRow("basic scene text in a missing folder")
        << Create({QStringLiteral("--basic"), QStringLiteral("no/such/folder/Basic.dat")})
        << QStringLiteral("The basic scene file \"/.*/no/such/folder/Basic\\.dat\" was not found\\.");
    QTest::newRow("missing basic scene text, measured first")
        << Create({QStringLiteral("--basic"), QStringLiteral("nosuch.dat"), QStringLiteral("--apart"),
                   QStringLiteral("auto")})
        << QStringLiteral("The basic scene file \"/.*/nosuch\\.dat\" was not found\\.");
    const QString noObject =
        QStringLiteral("--object is empty: enter the name the include file declares the object by\\.");
    QTest::newRow("empty object name") << QStringList{QStringLiteral("--create"), QStringLiteral("s.pov"),
                                                      QStringLiteral("--object"), QString(),
                                                      QStringLiteral("--copies"), QStringLiteral("1")}
                                       << noObject;
    QTest::newRow("object name of blanks, Append mode")
        << QStringList{QStringLiteral("--append"), QStringLiteral("old.pov"),  QStringLiteral("--object"),
                       QStringLiteral("  "),       QStringLiteral("--copies"), QStringLiteral("1")}
        << noObject;
    QTest::newRow("object name that is a POV-Ray word")
        << QStringList{QStringLiteral("--append"), QStringLiteral("old.pov"),  QStringLiteral("--object"),
                       QStringLiteral("rgb"),      QStringLiteral("--copies"), QStringLiteral("1")}
        << QStringLiteral("--object: \"rgb\" is a word of POV-Ray's own, which POV-Ray would read as that word: "
                          "choose another name\\.");
    QTest::newRow("object name longer than POV-Ray reads")
        << QStringList{QStringLiteral("--create"),     QStringLiteral("s.pov"),    QStringLiteral("--object"),
                       QString(256, QLatin1Char('R')), QStringLiteral("--copies"), QStringLiteral("1")}
        << QStringLiteral("--object: \"R{256}\" is 256 characters long; POV-Ray reads names of at most 255\\.");
    QTest::newRow("include name ending in a backslash")
        << Create({QStringLiteral("--include"), QStringLiteral("ring.inc\\")})
        << QRegularExpression::escape(QStringLiteral("--include: \"ring.inc\\\" ends in a backslash, which would "
                                                     "escape the closing quote of the #include line."));
    QTest::newRow("empty colour") << Create({QStringLiteral("--color"), QString()})
                                  << QStringLiteral("--color is empty: .*");
    QTest::newRow("colour that closes its pigment block")
        << Create({QStringLiteral("--color"), QStringLiteral("Red } sphere { 0, 1")})
        << QRegularExpression::escape(QStringLiteral("--color: \"Red } sphere { 0, 1\" holds the brace \"}\", which "
                                                     "would break the pigment block the colour stands in."));
    QTest::newRow("colour that hides the rest of its line")
        << Create({QStringLiteral("--color"), QStringLiteral("Red // }")})
        << QStringLiteral("--color: \"Red // }\" holds the comment mark \"//\", .*");
    const QString texture = QStringLiteral("--texture: \"%1\" %2, which would %3\\.");
    QTest::newRow("texture that closes the copy's block")
        << Create({QStringLiteral("--texture"), QStringLiteral("} } #fopen F \"pwned.txt\" write")})
        << texture.arg(QStringLiteral("\\} \\} #fopen F \"pwned\\.txt\" write"),
                       QStringLiteral("closes a brace it did not open"),
                       QStringLiteral("end the copy's texture block early"));
    QTest::newRow("texture that leaves a brace open")
        << Create({QStringLiteral("--texture"), QStringLiteral("finish { phong 1")})
        << texture.arg(QStringLiteral("finish \\{ phong 1"), QStringLiteral("opens a brace it does not close"),
                       QStringLiteral("take in the rest of the scene"));
    QTest::newRow("texture that leaves a comment open")
        << Create({QStringLiteral("--texture"), QStringLiteral("/* shiny")})
        << texture.arg(QStringLiteral("/\\* shiny"), QStringLiteral("starts a comment it does not end"),
                       QStringLiteral("take in the rest of the scene"));
    QTest::newRow("texture that leaves a string open")
        << Create({QStringLiteral("--texture"), QStringLiteral("#declare S = \"x")})
        << texture.arg(QStringLiteral("#declare S = \"x"), QStringLiteral("starts a string it does not end"),
                       QStringLiteral("take in the rest of the scene"));
    QTest::newRow("texture with an escape character")
        << Create({QStringLiteral("--texture"), QStringLiteral("finish { phong 1 }\x1b[2J")})
        << QStringLiteral("--texture: \"finish \\{ phong 1 \\}\u241b\\[2J\" holds a control character other than "
                          "a tab or a line break, which a texture cannot hold\\.");
    // Its rows' page lost at the end of the file, or zeroed.
    QTest::newRow("catalogue cut short before its rows")
        << Create({QStringLiteral("--catalogue"), QStringLiteral("cut.mdb")})
        << QStringLiteral("The colour catalogue \"/.*/cut\\.mdb\" holds no colours\\.");
    QTest::newRow("catalogue with its rows zeroed")
        << Create({QStringLiteral("--catalogue"), QStringLiteral("zeroed.mdb")})
        << QStringLiteral("The colour catalogue \"/.*/zeroed\\.mdb\" holds no colours\\.");
    QTest::newRow("catalogue with a colour name that is a POV-Ray word")
        << Create({QStringLiteral("--catalogue"), QStringLiteral("words.mdb")})
        << QStringLiteral(".*\"/.*/words\\.mdb\".* the field \"Color\" of the record with ID \"2\" holds \"rgb\", "
                          "a word of POV-Ray's own\\.");

    const QString badSeed =
        QStringLiteral("--seed must be a whole number from 0 to 4294967295, or empty for a new scatter every run: ");
    QTest::newRow("seed not a number") << Create({QStringLiteral("--seed"), QStringLiteral("forty-two")})
                                       << badSeed + QStringLiteral("\"forty-two\"\\.");
    QTest::newRow("seed beyond 32 bits") << Create({QStringLiteral("--seed"), QStringLiteral("4294967296")})
                                         << badSeed + QStringLiteral("\"4294967296\"\\.");
    QTest::newRow("negative seed") << Create({QStringLiteral("--seed"), QStringLiteral("-1")})
                                   << badSeed + QStringLiteral("\"-1\"\\.");
    QTest::newRow("turn about a letter that is no axis")
        << Create({QStringLiteral("--turn"), QStringLiteral("xw")})
        << QStringLiteral("--turn \"xw\": the axes are letters from x, y and z\\.");
    QTest::newRow("turn about no axis") << Create({QStringLiteral("--turn"), QString()})
                                        << QStringLiteral("--turn needs at least one axis: give letters from x, y "
                                                          "and z\\.");
    QTest::newRow("apart not a distance") << Create({QStringLiteral("--apart"), QStringLiteral("far")})
                                          << QStringLiteral("--apart must be a distance in scene units, 0 for none: "
                                                            "\"far\"\\.");
    QTest::newRow("apart negative") << Create({QStringLiteral("--apart"), QStringLiteral("-2")})
                                    << QStringLiteral("--apart cannot be negative: \"-2\"\\.");
    QTest::newRow("on the floor turning about three axes")
        << Create({QStringLiteral("--on-floor")})
        << QStringLiteral("--on-floor keeps copies upright, so it needs --turn y alone: add --turn y, or leave out "
                          "--on-floor\\.");
    // An object stood on or covered is named by the option typed, with what to give instead.
    QTest::newRow("on an object turning about three axes")
        << Create({QStringLiteral("--include"), QStringLiteral("ring.inc"), QStringLiteral("--on"), QStringLiteral("Ring")})
        << QStringLiteral("--on keeps copies upright, so it needs --turn y alone: add --turn y, or leave out --on\\.");
    QTest::newRow("over an object turning about three axes")
        << Create({QStringLiteral("--include"), QStringLiteral("ring.inc"), QStringLiteral("--over"), QStringLiteral("Ring")})
        << QStringLiteral("--over turns each copy's up axis to the surface, so it needs --turn y alone: add --turn y, "
                          "or leave out --over\\.");
    // Refused before measuring, which would name a copy of the scene.
    QTest::newRow("apart measured through an include file that is missing")
        << Create({QStringLiteral("--include"), QStringLiteral("none.inc"), QStringLiteral("--apart"),
                   QStringLiteral("auto")})
        << QStringLiteral("--include \"none\\.inc\": there is no such file in the scene's folder.*");
    // Measuring for the distance and for the floor fails in the same words, each sentence ended.
    for (const char* option : {"--apart auto", "--on-floor"}) {
        const QStringList measuring = QString::fromLatin1(option).split(QLatin1Char(' '))
                                      + QStringList{QStringLiteral("--turn"), QStringLiteral("y")};
        const QString named = QRegularExpression::escape(QString::fromLatin1(option));
        QTest::addRow("%s with a parse error in the include file", option)
            << Create(QStringList{QStringLiteral("--include"), QStringLiteral("broken.inc")} + measuring)
            << named
                   + QStringLiteral(" needs the object measured\\. POV-Ray cannot read the scene text for measuring "
                                    "\"Ring\": File '[^']*/broken\\.inc' line 2: Parse Error: [^\n]*found instead\\. "
                                    "Nothing was written\\.");
        QTest::addRow("%s with the object not declared", option)
            << Create(QStringList{QStringLiteral("--include"), QStringLiteral("wheel.inc")} + measuring)
            << named
                   + QStringLiteral(" needs the object measured\\. The object \"Ring\" is not declared in the scene "
                                    "text before the copies, so it cannot be measured\\. Nothing was written\\.");
    }
    // A name that is declared as something other than an object is named for what POV-Ray took it for.
    for (const auto& [name, kind] : {std::pair{"T_Stone1", "a texture"}, std::pair{"Paint", "a pigment"},
                                     std::pair{"Shine", "a finish"}, std::pair{"Bumps", "a normal"},
                                     std::pair{"Round_Box", "a macro"}, std::pair{"Height", "a float"},
                                     std::pair{"Corner", "a vector"}, std::pair{"Reddish", "a colour"}})
        QTest::addRow("an object that is %s", kind)
            << QStringList{QStringLiteral("--create"),  QStringLiteral("s.pov"),
                           QStringLiteral("--object"),  QString::fromLatin1(name),
                           QStringLiteral("--copies"),  QStringLiteral("1"),
                           QStringLiteral("--include"), QStringLiteral("kinds.inc"),
                           QStringLiteral("--on-floor"), QStringLiteral("--turn"),
                           QStringLiteral("y")}
            << QStringLiteral("--on-floor needs the object measured\\. POV-Ray reads \"%1\" as %2, not an object: an "
                              "object is needed here\\. Nothing was written\\.")
                   .arg(QString::fromLatin1(name), QString::fromLatin1(kind));
    // The same for a name that copies stand on, cover, keep out of or mix in, where POV-Ray is asked about it.
    struct Role {
        const char* label;
        QStringList arguments;  // NAME stands for the name that is no object
        const char* option;
    };
    const Role roles[] = {
        {"stood on", {QStringLiteral("--object"), QStringLiteral("Ring"), QStringLiteral("--on"), QStringLiteral("NAME"),
                      QStringLiteral("--turn"), QStringLiteral("y")}, "--on needs POV-Ray to tell where the copies may go"},
        {"covered", {QStringLiteral("--object"), QStringLiteral("Ring"), QStringLiteral("--over"), QStringLiteral("NAME"),
                     QStringLiteral("--turn"), QStringLiteral("y")}, "--over needs POV-Ray to tell where the copies may go"},
        {"avoided", {QStringLiteral("--object"), QStringLiteral("Ring"), QStringLiteral("--avoid"),
                     QStringLiteral("NAME"), QStringLiteral("--apart"), QStringLiteral("auto")},
         "--avoid needs POV-Ray to tell where the copies may go"},
        {"mixed in", {QStringLiteral("--mix"), QStringLiteral("Ring:1,NAME:1"), QStringLiteral("--apart"),
                      QStringLiteral("auto")}, "--mix NAME needs the object measured"},
    };
    // A scene with z up asks about each object turned to it first, where POV-Ray words its refusal otherwise.
    for (const Role& role : roles)
        for (const auto& [name, kind] : {std::pair{"T_Stone1", "a texture"}, std::pair{"Round_Box", "a macro"}})
            for (const char* up : {"y", "z"}) {
                QStringList arguments{QStringLiteral("--create"), QStringLiteral("s.pov"), QStringLiteral("--copies"),
                                      QStringLiteral("3"),        QStringLiteral("--include"), QStringLiteral("kinds.inc"),
                                      QStringLiteral("--up"),     QString::fromLatin1(up)};
                for (const QString& argument : role.arguments)
                    arguments << (argument == QLatin1String("y") ? QString::fromLatin1(up)
                                                                  : QString(argument).replace(QStringLiteral("NAME"),
                                                                                              QString::fromLatin1(name)));
                QTest::addRow("%s an object that is %s, %s up", role.label, kind, up)
                    << arguments
                    << QRegularExpression::escape(QString::fromLatin1(role.option))
                           + QStringLiteral("\\. POV-Ray reads \"%1\" as %2, not an object: an object is needed here\\. "
                                            "Nothing was written\\.")
                                 .arg(QString::fromLatin1(name), QString::fromLatin1(kind));
            }
    QTest::newRow("size decimals beyond 4") << Create({QStringLiteral("--size-decimals"), QStringLiteral("7")})
                                            << QStringLiteral("--size-decimals: \"7\" is not a whole number from 0 "
                                                              "to 4\\.");
    QTest::newRow("sizes with decimals reaching 0") << Create(
        {QStringLiteral("--sizes"), QStringLiteral("0,1"), QStringLiteral("--size-decimals"), QStringLiteral("2")})
                                                    << QStringLiteral("--sizes MIN: \"0\" must be above 0\\.");
    QTest::newRow("sizes with decimals written loosely")
        << Create({QStringLiteral("--sizes"), QStringLiteral("0.5x,1"), QStringLiteral("--size-decimals"),
                   QStringLiteral("1")})
        << QStringLiteral("--sizes MIN: \"0\\.5x\" is not a number\\.");
    QTest::newRow("stretch factor of 0") << Create({QStringLiteral("--stretch"), QStringLiteral("0,2")})
                                         << QStringLiteral("--stretch MIN: \"0\" must be above 0\\.");
    QTest::newRow("stretch the wrong way round") << Create({QStringLiteral("--stretch"), QStringLiteral("2,1")})
                                                 << QStringLiteral("--stretch MAX: \"1\" is below --stretch MIN\\.");
    QTest::newRow("tilt beyond 90") << Create({QStringLiteral("--tilt"), QStringLiteral("95")})
                                    << QStringLiteral("--tilt: \"95\" is not an angle from 0 to 90 degrees\\.");
    // Named as typed by the run too, where a measured distance names --apart auto.
    QTest::newRow("tilt with random turns about every axis, measuring the distance")
        << Create({QStringLiteral("--include"), QStringLiteral("ring.inc"), QStringLiteral("--tilt"), QStringLiteral("10"),
                   QStringLiteral("--apart"), QStringLiteral("auto")})
        << QStringLiteral("--tilt leans copies from upright, so it needs --turn y alone, or no random rotation\\.");
    QTest::newRow("lean turning about three axes")
        << Create({QStringLiteral("--lean"), QStringLiteral("10")})
        << QStringLiteral("--lean leans copies from upright, so it needs --turn y alone, or no random rotation\\.");
    QTest::newRow("mix weight of 0") << QStringList{QStringLiteral("--create"), QStringLiteral("s.pov"),
                                                    QStringLiteral("--copies"), QStringLiteral("1"),
                                                    QStringLiteral("--mix"),    QStringLiteral("Ring:1,Cone:0")}
                                     << QStringLiteral("--mix WEIGHT: \"0\" must be above 0\\.");
    QTest::newRow("mix object that is not declared")
        << QStringList{QStringLiteral("--create"), QStringLiteral("s.pov"), QStringLiteral("--copies"),
                       QStringLiteral("1"),        QStringLiteral("--mix"), QStringLiteral("Ring:1,Cone:2")}
        << QStringLiteral("--mix NAME: \"Ring\" is not declared in the scene text before the copies\\. Nothing "
                          "was written\\.");
    QTest::newRow("colour pattern matching nothing")
        << Create({QStringLiteral("--colors"), QStringLiteral("*Green*, Purplish*")})
        << QStringLiteral("--colors: \"Purplish\\*\" matches no colour of the catalogue\\.");
    const QStringList onLand = {QStringLiteral("--include"), QStringLiteral("ring.inc"), QStringLiteral("--turn"),
                                QStringLiteral("y"), QStringLiteral("--on")};
    QTest::newRow("an object to stand on that is not declared")
        << Create(onLand + QStringList{QStringLiteral("Nowhere")})
        << QRegularExpression::escape(QStringLiteral(
               "The object \"Nowhere\" to stand on is not declared in the scene text before the copies."));
    QTest::newRow("an object to stand on that is no identifier")
        << Create(onLand + QStringList{QStringLiteral("Land }")})
        << QRegularExpression::escape(QStringLiteral("--on needs the name of an object declared in the scene, a letter "
                                                     "or underscore, then only letters, digits or underscores: "
                                                     "\"Land }\"."));
    QTest::newRow("align beyond 1") << Create(
        onLand + QStringList{QStringLiteral("Land"), QStringLiteral("--align"), QStringLiteral("1.5")})
                                    << QRegularExpression::escape(QStringLiteral(
                                           "--align must be a number from 0 (upright) to 1 (along the surface's "
                                           "normal): \"1.5\"."));
    QTest::newRow("slope beyond 90")
        << Create(onLand + QStringList{QStringLiteral("Land"), QStringLiteral("--max-slope"), QStringLiteral("91")})
        << QRegularExpression::escape(QStringLiteral("--max-slope must be an angle from 0 to 90 degrees: \"91\"."));
    QTest::newRow("clusters of no whole number")
        << Create({QStringLiteral("--clusters"), QStringLiteral("2.5,3")})
        << QRegularExpression::escape(
               QStringLiteral("--clusters N must be a whole number of clusters from 1 to 32767: \"2.5\"."));
    QTest::newRow("clusters of no radius")
        << Create({QStringLiteral("--clusters"), QStringLiteral("4,0")})
        << QRegularExpression::escape(QStringLiteral(
               "--clusters RADIUS must be a distance in scene units above 0 and at most 1000000: \"0\"."));
    QTest::newRow("clusters of an endless radius")
        << Create({QStringLiteral("--clusters"), QStringLiteral("4,inf")})
        << QRegularExpression::escape(QStringLiteral(
               "--clusters RADIUS must be a distance in scene units above 0 and at most 1000000: \"inf\"."));
    QTest::newRow("clusters falling off too far")
        << Create({QStringLiteral("--clusters"), QStringLiteral("4,2"), QStringLiteral("--cluster-falloff"),
                   QStringLiteral("1.5")})
        << QRegularExpression::escape(
               QStringLiteral("--cluster-falloff must be a number from 0 (the copies keep their sizes) to 1: \"1.5\"."));
    QTest::newRow("a falloff without clusters")
        << Create({QStringLiteral("--cluster-falloff"), QStringLiteral("0.5")})
        << QRegularExpression::escape(QStringLiteral(
               "--cluster-falloff shrinks copies towards the edge of their clusters, so it needs a number of clusters "
               "and their radius: \"0.5\"."));
    QTest::newRow("avoiding objects while standing on one")
        << Create(onLand + QStringList{QStringLiteral("Land"), QStringLiteral("--avoid"), QStringLiteral("House")})
        << QRegularExpression::escape(QStringLiteral("--avoid and --on exclude each other."));
    QTest::newRow("heights upside down")
        << Create(onLand + QStringList{QStringLiteral("Land"), QStringLiteral("--heights"), QStringLiteral("8,2")})
        << QRegularExpression::escape(QStringLiteral("--heights from \"8\" must not be above to \"2\"."));
    QTest::newRow("an object that its copies find nowhere")
        << Create(onLand
                      + QStringList{QStringLiteral("Land"), QStringLiteral("--area"),
                                    QStringLiteral("500,0,500,600,0,600")},
                  QStringLiteral("3"))
        << QRegularExpression::escape(
               QStringLiteral("None of the 1000 places traced straight down onto \"Land\" met its surface in the area "
                              "box, at x from 500 to 600 and z from 500 to 600. Move the area box over \"Land\". "
                              "Nothing was written."));
    QTest::newRow("a camera of five numbers")
        << Create({QStringLiteral("--frame"), QStringLiteral("--camera"), QStringLiteral("1,2,3,4,5")})
        << QRegularExpression::escape(QStringLiteral("--camera must be six numbers X,Y,Z,LX,LY,LZ (where the camera "
                                                     "stands and where it looks, not the same point) and perhaps an "
                                                     "angle from 0 to 180 degrees: \"1,2,3,4,5\"."));
    QTest::newRow("a margin of the view that is a word, after --in-view")
        << Create({QStringLiteral("--in-view"), QStringLiteral("wide")})
        << QRegularExpression::escape(QStringLiteral(
               "--in-view must be a share of the picture's width, 0 or more, such as 0.1: \"wide\"."));
    QTest::newRow("a margin of the view given with =")
        << Create({QStringLiteral("--in-view=-0.5")})
        << QRegularExpression::escape(QStringLiteral(
               "--in-view must be a share of the picture's width, 0 or more, such as 0.1: \"-0.5\"."));
    QTest::newRow("thinning that keeps nothing in the area")
        << Create({QStringLiteral("--thin-with-distance"), QStringLiteral("1,2")}, QStringLiteral("3"))
        << QRegularExpression::escape(QStringLiteral(
               "Only 0 of the 3 copies found a place that thinning with the distance from the camera kept, after "
               "100000 draws each. Thin out farther from the camera, or move it nearer to the area box. Nothing was "
               "written."));
    QTest::newRow("an aspect of one number")
        << Create({QStringLiteral("--aspect"), QStringLiteral("1.5")})
        << QRegularExpression::escape(
               QStringLiteral("--aspect must be the picture's width and height, W:H, such as 4:3: \"1.5\"."));
    QTest::newRow("copies that the box cannot keep apart")
        << Create({QStringLiteral("--area"), QStringLiteral("0,0,0,4,0,4"), QStringLiteral("--apart"),
                   QStringLiteral("10"), QStringLiteral("--no-random-sizes")},
                  QStringLiteral("30"))
        << QStringLiteral(".*\\b1\\b.*");
}

void tst_CommandLine::refusedValueExitsWithOne()
{
    QFETCH(QStringList, arguments);
    QFETCH(QString, message);
    // Comes first, because the rows that need Land overwrite ring.inc once more further down.
    writeIncludeFiles();
    // One colour name to a line. The names for the cut and the zeroed catalogue are in order, as
    // the damage is done to the finished file.
    const std::pair<const char*, QByteArray> catalogues[] = {{"braces.mdb", "Red\nBlue } sphere { 0, 1 }\n"},
                                                             {"words.mdb", "Red\nrgb\n"},
                                                             {"cut.mdb", "Red\n"},
                                                             {"zeroed.mdb", "Red\n"}};
    for (const auto& [name, names] : catalogues) {
        // The catalogue is made just for the row that names it, which spares the other rows a
        // process. The comparison is with whole arguments, so a name inside a longer text does not
        // count.
        if (!arguments.contains(QString::fromLatin1(name)))
            continue;
        QFile list(file("names.txt"));
        QVERIFY(list.open(QIODevice::WriteOnly) && list.write(names) == names.size());
        // Closed by hand because the colours tool reads the list while `list` is still in scope.
        list.close();
        const Finished written =
            RunWithoutDisplay(kColorsTool, {QStringLiteral("write"), file("names.txt"), file(name)}, m_folder->path());
        QVERIFY2(written.status == 0, written.err.constData());
    }
    QVERIFY(QDir(m_folder->path()).mkdir(QStringLiteral("adir")));
    // The rows that stand copies on Land include this file. Land is a box whose top lies at 0 and
    // which covers 0 to 100 in X and Z.
    if (arguments.contains(QStringLiteral("ring.inc"))) {
        QFile ring(file("ring.inc"));
        QVERIFY(ring.open(QIODevice::WriteOnly)
                && ring.write("#declare Ring = torus { 1, 0.25 }\n#declare Land = box { <0, -1, 0>, <100, 0, 100> }\n")
                       > 0);
    }
    // The writer puts the rows on the last of its 4096-byte pages.
    for (const char* name : {"cut.mdb", "zeroed.mdb"}) {
        if (!arguments.contains(QString::fromLatin1(name)))
            continue;
        QFile catalogue(file(name));
        // ReadWrite keeps the content, where WriteOnly alone would empty the file. The size must
        // be above one page, so that something is left in front of the page that is cut or zeroed.
        QVERIFY(catalogue.open(QIODevice::ReadWrite) && catalogue.size() > 4096);
        const qint64 lastPage = catalogue.size() - 4096;
        if (QByteArray(name) == "cut.mdb") {
            // The two kinds of damage differ in length: this one shortens the file by a page, and
            // the other keeps its size and overwrites the page with zeros. Both must lead to
            // "holds no colours" and not to a run with no colour to draw.
            QVERIFY(catalogue.resize(lastPage));
        } else {
            QVERIFY(catalogue.seek(lastPage));
            QCOMPARE(catalogue.write(QByteArray(4096, '\0')), qint64{4096});
        }
    }
    // Taken after all the files for the row are in place and right before the run, so that any
    // difference later is the run's doing. Files made after this point would have to be left out
    // of the comparison.
    const QStringList filesBefore = QDir(m_folder->path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot);
    const Finished finished = run(arguments);
    QCOMPARE(finished.status, 1);
    QCOMPARE(finished.out, QByteArray());
    const QString err = QString::fromUtf8(finished.err);
    // One line end means one line, also for values that hold line breaks themselves.
    QCOMPARE(err.count(QLatin1Char('\n')), 1);
    QVERIFY2(
        QRegularExpression(QStringLiteral("^scatterwright: ") + message + QStringLiteral("\n$")).match(err).hasMatch(),
        qPrintable(err));
    QVERIFY(!QFile::exists(file("s.pov")));
    // Several rows append to old.pov or use it as the scene to create or as a catalogue. All of
    // them must leave it as init wrote it.
    QCOMPARE(FileContent(file("old.pov")), kOldScene);
    // No file made besides: no Basic.dat of a missing name, no scene under another name.
    QCOMPARE(QDir(m_folder->path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), filesBefore);
}

void tst_CommandLine::argumentThatIsNotUtf8ExitsWithTwo_data()
{
    QTest::addColumn<QString>("arguments");  // for the shell, where \351 is the byte 0xE9
    QTest::addColumn<QByteArray>("message");

    QTest::newRow("scene file") << QStringLiteral("--create \"$(printf 'caf\\351.pov')\" --object Ring --copies 1")
                                << QByteArray("--create: the file name holds bytes that are not UTF-8. Give the file "
                                              "a name in UTF-8.");
    QTest::newRow("texture") << QStringLiteral("--create s.pov --object Ring --copies 1 --texture "
                                               "\"$(printf 'finish { caf\\351 }')\"")
                             << QByteArray("--texture: the value holds bytes that are not UTF-8. Give it in UTF-8.");
    QTest::newRow("texture after an equals sign")
        << QStringLiteral("--create s.pov --object Ring --copies 1 \"$(printf -- '--texture=caf\\351')\"")
        << QByteArray("--texture: the value holds bytes that are not UTF-8. Give it in UTF-8.");
    QTest::newRow("catalogue") << QStringLiteral("--create s.pov --object Ring --copies 1 -catalogue "
                                                 "\"$(printf 'caf\\351.mdb')\"")
                               << QByteArray("--catalogue: the file name holds bytes that are not UTF-8. Give the "
                                             "file a name in UTF-8.");
    QTest::newRow("tilt, named as typed")
        << QStringLiteral("--create s.pov --object Ring --copies 1 --tilt \"$(printf '1\\351')\"")
        << QByteArray("--tilt: the value holds bytes that are not UTF-8. Give it in UTF-8.");
    QTest::newRow("no option's value")
        << QStringLiteral("--create s.pov \"$(printf 'caf\\351')\" --object Ring --copies 1")
        << QByteArray("argument 3 holds bytes that are not UTF-8. Give every argument in UTF-8.");
}

// Qt would read the byte 0xE9 as a replacement character, and the run would
// write a file of another name. The shell hands the program the raw byte.
void tst_CommandLine::argumentThatIsNotUtf8ExitsWithTwo()
{
    QFETCH(QString, arguments);
    QFETCH(QByteArray, message);
    // The program's path is passed as $0, so the text run is exec "$0" followed by the row's
    // arguments, which the shell then splits and expands. exec puts the program in the place of
    // the shell, and the exit status is its own.
    const Finished finished =
        RunWithoutDisplay(QStringLiteral("/bin/sh"),
                          {QStringLiteral("-c"), QStringLiteral("exec \"$0\" ") + arguments, kProgram},
                          m_folder->path());
    QCOMPARE(finished.status, 2);
    QCOMPARE(finished.err, "scatterwright: " + message + "\n");
    // Lists the files by name instead of asking for one, since a scene written under a garbled
    // name could not be foreseen. The four are those that init puts there.
    QCOMPARE(QDir(m_folder->path()).entryList(QDir::Files, QDir::Name),
             (QStringList{QStringLiteral("Basic.dat"), QStringLiteral("Colors.mdb"), QStringLiteral("old.pov"),
                          QStringLiteral("ring.inc")}));
}

void tst_CommandLine::noDisplayAndNoRunSaysSoInOneLine_data()
{
    QTest::addColumn<QStringList>("arguments");
    // An empty text stands for a DISPLAY that is not set.
    QTest::addColumn<QString>("display");
    QTest::addColumn<QString>("why");

    QTest::newRow("no DISPLAY") << QStringList{} << QString() << QStringLiteral("DISPLAY is not set");
    // A display number far above any server's, whose socket nobody holds.
    QTest::newRow("a DISPLAY no server answers")
        << QStringList{} << QStringLiteral(":32611") << QStringLiteral("DISPLAY=:32611 cannot be reached");
    // This option also leads to a window, so it needs a display and fails in the same words when
    // there is none.
    QTest::newRow("the launcher's failure window")
        << QStringList{QStringLiteral("--start-failure"), QStringLiteral("no home folder")} << QString()
        << QStringLiteral("DISPLAY is not set");
}

void tst_CommandLine::noDisplayAndNoRunSaysSoInOneLine()
{
    QFETCH(QStringList, arguments);
    QFETCH(QString, display);
    QFETCH(QString, why);
    const Finished finished = RunWithoutDisplay(kProgram, arguments, m_folder->path(), display);
    // Passes the row's display on, so that one row can name a server that does not answer. The
    // others run with none.
    QCOMPARE(finished.status, 1);
    QCOMPARE(finished.out, QByteArray());
    const QString err = QString::fromUtf8(finished.err);
    QCOMPARE(err.count(QLatin1Char('\n')), 1);
    QVERIFY2(err.startsWith(QStringLiteral("scatterwright: no display to open the window on (") + why
                            + QStringLiteral(")")),
             qPrintable(err));
    // The message must show a way on without a display, the two options that start a run from the
    // command line.
    QVERIFY2(err.contains(QStringLiteral("--create")) && err.contains(QStringLiteral("--append")), qPrintable(err));
}

void tst_CommandLine::runWritesTheWindowsText_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("scene");  // which file the run writes
    QTest::addColumn<QString>("text");   // a pattern for the text the run adds to it

    // Colour, sizes, rotation and place are fixed, so that the whole text is known.
    const QStringList fixed{QStringLiteral("--color"),       QStringLiteral("Gold"),
                            QStringLiteral("--no-rotation"), QStringLiteral("--no-random-sizes"),
                            QStringLiteral("--area"),        QStringLiteral("7,0,-2, 7, 0 ,-2")};
    const auto block = [](int copy, const QString& texture) {
        return QStringLiteral("// Ring #%1\r\nobject { Ring\r\n  texture { \r\n  pigment { Gold }\r\n%2          }\r\n"
                              " \r\n  translate < 7, 0, -2 >\r\n       }\r\n \r\n")
            .arg(copy)
            .arg(texture);
    };
    const QString comment = QStringLiteral(
        "// The following was created by Scatterwright on \\d\\d-\\d\\d-\\d{4} @ \\d\\d:\\d\\d \\S+\r\n \r\n");
    const QString footer = QStringLiteral(" \r\n//  End of Replication\r\n \r\n");
    const QString basic =
        QRegularExpression::escape(QString::fromUtf8(FileContent(QStringLiteral(SCATTERWRIGHT_DATA_DIR "/Basic.dat"))));
    const QString include = QStringLiteral("#include \"ring.inc\"\r\n \r\n");
    const QString oldScene = QRegularExpression::escape(QString::fromUtf8(kOldScene));

    const auto blocks = [&](int count, const QString& texture = {}) {
        QString text;
        for (int copy = 1; copy <= count; ++copy)
            text += QRegularExpression::escape(block(copy, texture));
        return text;
    };
    QTest::newRow("create with an include file")
        << QStringList{QStringLiteral("--create"), QStringLiteral("s.pov"),    QStringLiteral("--include"),
                       QStringLiteral("ring.inc"), QStringLiteral("--object"), QStringLiteral("Ring"),
                       QStringLiteral("--copies"), QStringLiteral(" 3 ")}
               + fixed
        << QStringLiteral("s.pov") << basic + QStringLiteral("\r\n") + include + comment + blocks(3) + footer;
    QTest::newRow("create with signs") << QStringList{QStringLiteral("--create"), QStringLiteral("s.pov"),
                                                      QStringLiteral("--object"), QStringLiteral("Ring"),
                                                      QStringLiteral("--copies"), QStringLiteral("+2")}
                                              + fixed
                                       << QStringLiteral("s.pov")
                                       << basic + QStringLiteral("\r\n") + comment + blocks(2) + footer;
    QTest::newRow("create with a texture of two lines")
        << QStringList{QStringLiteral("--create"),  QStringLiteral("s.pov"),
                       QStringLiteral("--object"),  QStringLiteral("Ring"),
                       QStringLiteral("--copies"),  QStringLiteral("1"),
                       QStringLiteral("--texture"), QStringLiteral("finish { phong 1 }\nnormal { bumps 0.4 }")}
               + fixed
        << QStringLiteral("s.pov")
        << basic + QStringLiteral("\r\n") + comment
               + blocks(1, QStringLiteral("finish { phong 1 }\r\nnormal { bumps 0.4 }\r\n")) + footer;
    QTest::newRow("create with a stretch and decimals recorded")
        << QStringList{QStringLiteral("--create"),  QStringLiteral("s.pov"),    QStringLiteral("--object"),
                       QStringLiteral("Ring"),      QStringLiteral("--copies"), QStringLiteral("1"),
                       QStringLiteral("--stretch"), QStringLiteral("2,2"),      QStringLiteral("--size-decimals"),
                       QStringLiteral("1")}
               + fixed
        << QStringLiteral("s.pov")
        << basic + QStringLiteral("\r\n") + comment.left(comment.size() - 3)
               + QStringLiteral("// Placement: decimals=1 stretch=2,2\r\n \r\n")
               + QRegularExpression::escape(block(1, {}).replace(QStringLiteral("  translate"),
                                                                 QStringLiteral("  scale < 1, 2, 1 >\r\n  translate")))
               + footer;
    // An area of one point: every place about the centres rounds to it.
    QTest::newRow("create in clusters recorded")
        << QStringList{QStringLiteral("--create"), QStringLiteral("s.pov"),      QStringLiteral("--object"),
                       QStringLiteral("Ring"),     QStringLiteral("--copies"),   QStringLiteral("2"),
                       QStringLiteral("--clusters"), QStringLiteral("2,0.1")}
               + fixed
        << QStringLiteral("s.pov")
        << basic + QStringLiteral("\r\n") + comment.left(comment.size() - 3)
               + QStringLiteral("// Placement: clusters=2,0.1\r\n \r\n") + blocks(2) + footer;
    // At the centres themselves, nothing shrinks.
    QTest::newRow("create in clusters that fall off recorded")
        << QStringList{QStringLiteral("--create"),   QStringLiteral("s.pov"),    QStringLiteral("--object"),
                       QStringLiteral("Ring"),       QStringLiteral("--copies"), QStringLiteral("2"),
                       QStringLiteral("--clusters"), QStringLiteral("2,0.1"),    QStringLiteral("--cluster-falloff"),
                       QStringLiteral("0.5")}
               + fixed
        << QStringLiteral("s.pov")
        << basic + QStringLiteral("\r\n") + comment.left(comment.size() - 3)
               + QStringLiteral("// Placement: clusters=2,0.1 cluster-falloff=0.5\r\n \r\n") + blocks(2) + footer;
    QTest::newRow("create with a basic scene text of its own")
        << QStringList{QStringLiteral("--create"), QStringLiteral("s.pov"),    QStringLiteral("--basic"),
                       QStringLiteral("old.pov"),  QStringLiteral("--object"), QStringLiteral("Ring"),
                       QStringLiteral("--copies"), QStringLiteral("1")}
               + fixed
        << QStringLiteral("s.pov") << oldScene + QStringLiteral("\r\n") + comment + blocks(1) + footer;
    QTest::newRow("append to a scene") << QStringList{QStringLiteral("--append"), QStringLiteral("old.pov"),
                                                      QStringLiteral("--object"), QStringLiteral("Ring"),
                                                      QStringLiteral("--copies"), QStringLiteral("4")}
                                              + fixed
                                       << QStringLiteral("old.pov") << oldScene + comment + blocks(4) + footer;
    QTest::newRow("append to a new file")
        << QStringList{QStringLiteral("--append"), QStringLiteral("s.pov"),    QStringLiteral("--object"),
                       QStringLiteral("Ring"),     QStringLiteral("--copies"), QStringLiteral("1")}
               + fixed
        << QStringLiteral("s.pov") << comment + blocks(1) + footer;
}

void tst_CommandLine::runWritesTheWindowsText()
{
    QFETCH(QStringList, arguments);
    QFETCH(QString, scene);
    QFETCH(QString, text);
    const Finished finished = run(arguments);
    // Standard error is compared before the status, so that a failing run shows its message in the
    // test's report and not just a number.
    QCOMPARE(finished.err, QByteArray());
    QCOMPARE(finished.out, QByteArray());
    QCOMPARE(finished.status, 0);
    const QString written = QString::fromUtf8(FileContent(m_folder->filePath(scene)));
    // Anchored at both ends, so text before, after or between the expected parts fails the row.
    QVERIFY2(QRegularExpression(QStringLiteral("^") + text + QStringLiteral("$")).match(written).hasMatch(),
             qPrintable(written.left(2000)));
}

void tst_CommandLine::seedRepeatsTheScatter()
{
    // Runs one scatter into its own file and returns the text. If the run fails, it returns the
    // error message instead, which then turns up in the comparison below.
    const auto scatter = [this](const char* scene, const char* seed) {
        const Finished finished =
            run({QStringLiteral("--append"), file(scene), QStringLiteral("--object"), QStringLiteral("Ring"),
                 QStringLiteral("--copies"), QStringLiteral("50"), QStringLiteral("--seed"), QString::fromLatin1(seed),
                 QStringLiteral("--turn"), QStringLiteral("Y"), QStringLiteral("--apart"), QStringLiteral("2.5")});
        if (finished.status != 0)
            return QString::fromUtf8(finished.err);
        QString text = QString::fromUtf8(FileContent(file(scene)));
        // The creation comment tells the minute of the run.
        text.replace(QRegularExpression(QStringLiteral("created by Scatterwright on [^\r]*")), QString());
        return text;
    };
    const QString first = scatter("first.pov", "42");
    // The axis was typed as Y and is recorded as y.
    QVERIFY2(first.contains(QStringLiteral("\r\n// Placement: seed=42 turn=y apart=2.5\r\n")), qPrintable(first));
    // Upright: one rotate line per copy, about Y.
    QCOMPARE(first.count(QStringLiteral("  rotate <")), 50);
    // Together with the count above, this shows that all 50 rotations are about Y alone, with
    // whole degrees.
    QCOMPARE(first.count(QRegularExpression(QStringLiteral("  rotate < 0, \\d+, 0 >\r\n"))), 50);
    // The second run writes to another file, so this also shows that the name of the scene has no
    // part in the text or in the draw.
    QCOMPARE(scatter("again.pov", "42"), first);
    const QString other = scatter("other.pov", "43");
    QVERIFY(other.contains(QStringLiteral("// Placement: seed=43 turn=y apart=2.5\r\n")));
    // Compares what follows the heading of the first copy. The placement line lies before it, so
    // the two seeds written there cannot make the texts differ; the copies themselves must.
    QVERIFY(other.section(QStringLiteral("// Ring #1"), 1) != first.section(QStringLiteral("// Ring #1"), 1));
}

void tst_CommandLine::commandLineLoadsNoWindowLibrary_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<bool>("qtCore");  // whether Qt Core is loaded at all
    QTest::addColumn<bool>("window");  // whether the window program is started

    QTest::newRow("a run with random colours from the catalogue") << Create({}, QStringLiteral("50")) << false << false;
    QTest::newRow("--help") << QStringList{QStringLiteral("--help")} << false << false;
    QTest::newRow("a wrong command line") << QStringList{QStringLiteral("--copies")} << false << false;
    QTest::newRow("--version") << QStringList{QStringLiteral("--version")} << false << false;
    // The other side: the window program loads them, and is seen to.
    QTest::newRow("no arguments, no display") << QStringList{} << true << true;
}

void tst_CommandLine::commandLineLoadsNoWindowLibrary()
{
    QFETCH(QStringList, arguments);
    QFETCH(bool, qtCore);
    QFETCH(bool, window);
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // With a display variable left in place, the row without arguments could open a window and
    // wait. LD_DEBUG_OUTPUT would send the loader's list to a file, and standard error would hold
    // none of it.
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM", "LD_DEBUG_OUTPUT"})
        environment.remove(QString::fromLatin1(name));
    // A program started from this one inherits the variable, so its libraries are listed in the
    // same stream.
    environment.insert(QStringLiteral("LD_DEBUG"), QStringLiteral("files"));
    QProcess process;
    process.setProcessEnvironment(environment);
    process.setWorkingDirectory(m_folder->path());
    process.start(kProgram, arguments);
    QVERIFY(process.waitForFinished(60000));
    const QStringList loaded = LoadedLibraries(process.readAllStandardError());
    // The loader's list is read at all: every program loads the C library.
    QVERIFY2(loaded.contains(QStringLiteral("libc.so.6")), qPrintable(loaded.join(u' ')));
    // filter finds the name as part of an entry, so the version number after .so does not matter.
    // The comparison works both ways: Qt Core must be there when the row says so and must be
    // absent when it does not.
    QCOMPARE(!loaded.filter(QStringLiteral("libQt6Core.so")).isEmpty(), qtCore);
    // Covers the graphical parts of Qt and the X11, OpenGL and font libraries below them. The \.so
    // at the end keeps a short name such as GL from matching the start of a longer one.
    static const QRegularExpression windowLibrary(
        QStringLiteral("^lib(Qt6Gui|Qt6Widgets|Qt6XcbQpa|Qt6DBus|X11|X11-xcb|xcb|xcb-.*|xkbcommon.*|EGL|GL|GLX|"
                       "OpenGL|fontconfig|freetype|harfbuzz)\\.so"));
    const QStringList windowLibraries = loaded.filter(windowLibrary);
    // This branch guards the other one: if the names in the list changed their form, the pattern
    // would find nothing anywhere, and the rows that expect no window library would pass without
    // meaning.
    if (window) {
        QVERIFY2(windowLibraries.contains(QStringLiteral("libQt6Gui.so.6")), qPrintable(loaded.join(u' ')));
        QVERIFY2(windowLibraries.contains(QStringLiteral("libQt6Widgets.so.6")), qPrintable(loaded.join(u' ')));
    } else {
        QVERIFY2(windowLibraries.isEmpty(), qPrintable(windowLibraries.join(u' ')));
        // For the row that is a real run, the last copy must be in the scene. An early failure
        // would load few libraries too and look like a success.
        if (arguments.contains(QStringLiteral("--create")))
            QVERIFY(FileContent(file("s.pov")).contains("// Ring #50\r\n"));
    }
}

// What the program's file itself asks of the loader, whatever a run loads:
// an install without Qt still runs batch scatters.
void tst_CommandLine::commandLineProgramNeedsNoQt()
{
    const auto needed = [](const QString& program) {
        QProcess readelf;
        readelf.start(QStringLiteral("readelf"), {QStringLiteral("--dynamic"), program});
        if (!readelf.waitForFinished(60000) || readelf.exitCode() != 0)
            return QStringList{};
        QStringList libraries;
        static const QRegularExpression entry(QStringLiteral("\\(NEEDED\\)\\s+Shared library: \\[([^]]+)\\]"));
        for (auto match = entry.globalMatch(QString::fromUtf8(readelf.readAllStandardOutput())); match.hasNext();)
            libraries.append(match.next().captured(1));
        return libraries;
    };
    const QStringList commandLine = needed(QStringLiteral(SCATTERWRIGHT_COMMAND_LINE_PROGRAM));
    QVERIFY2(commandLine.contains(QStringLiteral("libc.so.6")), qPrintable(commandLine.join(u' ')));
    QVERIFY2(commandLine.filter(QStringLiteral("Qt")).isEmpty(), qPrintable(commandLine.join(u' ')));
    // The window program's list is read the same way, and names Qt.
    const QStringList window = needed(QStringLiteral(SCATTERWRIGHT_WINDOW_PROGRAM));
    QVERIFY2(window.contains(QStringLiteral("libQt6Widgets.so.6")), qPrintable(window.join(u' ')));
}

// A ball of radius 1.2 stands at 1.2, though POV-Ray's float bounding box
// says 1.2000000476837158, and the distance measured for it is recorded in
// three decimals, rounded up.
void tst_CommandLine::measuredNumbersAreWrittenShort()
{
    QFile ball(file("ball.inc"));
    QVERIFY(ball.open(QIODevice::WriteOnly) && ball.write("#declare Ball = sphere { <0.3, 0, 0.1>, 1.2 }\n") > 0);
    // Closed before the run, as `ball` stays in scope to the end of the function and its text
    // could still be in the buffer.
    ball.close();
    const Finished finished =
        run({QStringLiteral("--create"), QStringLiteral("s.pov"), QStringLiteral("--include"),
             QStringLiteral("ball.inc"), QStringLiteral("--object"), QStringLiteral("Ball"), QStringLiteral("--copies"),
             QStringLiteral("3"), QStringLiteral("--turn"), QStringLiteral("y"), QStringLiteral("--on-floor"),
             QStringLiteral("--apart"), QStringLiteral("auto"), QStringLiteral("--no-random-sizes"),
             QStringLiteral("--area"), QStringLiteral("0,0,0,40,0,40")});
    QVERIFY2(finished.status == 0, finished.err.constData());
    const QString scene = QString::fromUtf8(FileContent(file("s.pov")));
    // The lowest point of the ball is 1.2 below its centre, so the centre stands at 1.2. The
    // pattern has a comma right after 1.2 and therefore rejects 1.2000000476837158.
    QCOMPARE(scene.count(QRegularExpression(QStringLiteral("  translate < \\d+, 1\\.2, \\d+ >\r\n"))), 3);
    // Twice the radius about Y that holds the box, 2 * hypot(1.5, 1.3) = 3.9698..., rounded up.
    QVERIFY2(scene.contains(QStringLiteral("\r\n// Placement: turn=y apart=3.97 floor=on\r\n")),
             qPrintable(scene.left(3000)));
}

// Floor heights from POV-Ray's traces and from a copy's scale: a ball cut
// flat at -1.2, whose box reaches lower, stands on its traced cut, and a ball
// of radius 1.2 at scale 3 stands at 3.6, not at the 3.5999999999999996 of
// their product in binary.
void tst_CommandLine::floorHeightsAreWrittenShort_data()
{
    // What stands after "#declare Shape =" in the include file.
    QTest::addColumn<QByteArray>("declared");
    // The smallest and the largest size are equal in every row, so the scale is known without a
    // seed.
    QTest::addColumn<QString>("sizes");
    QTest::addColumn<QString>("height");

    // The box cuts everything below -1.2 off a ball of radius 2, so the lowest point is at -1.2
    // and the height 1.2. A height of 2 would come from the uncut ball.
    QTest::newRow("traced flat base") << QByteArray("difference { sphere { 0, 2 } box { <-3, -3, -3>, <3, -1.2, 3> } }")
                                      << QStringLiteral("1,1") << QStringLiteral("1.2");
    QTest::newRow("traced flat base, scaled")
        << QByteArray("difference { sphere { 0, 2 } box { <-3, -3, -3>, <3, -1.2, 3> } }") << QStringLiteral("3,3")
        << QStringLiteral("3.6");
    // No cut is involved here: the ball's box ends at its lowest point, 1.2 below the centre, and
    // 1.2 times 3 must be written as 3.6.
    QTest::newRow("bounding box, scaled")
        << QByteArray("sphere { 0, 1.2 }") << QStringLiteral("3,3") << QStringLiteral("3.6");
    // A disc has no thickness. It lies at -1.2 facing up, so it too has to be raised by 1.2.
    QTest::newRow("disc") << QByteArray("disc { <0, -1.2, 0>, y, 1 }") << QStringLiteral("1,1")
                          << QStringLiteral("1.2");
}

void tst_CommandLine::floorHeightsAreWrittenShort()
{
    QFETCH(QByteArray, declared);
    QFETCH(QString, sizes);
    QFETCH(QString, height);
    QFile shape(file("shape.inc"));
    QVERIFY(shape.open(QIODevice::WriteOnly) && shape.write("#declare Shape = " + declared + "\n") > 0);
    // The run reads shape.inc while this QFile is still in scope, so the text must be on disk by
    // now.
    shape.close();
    const Finished finished = run({QStringLiteral("--create"), QStringLiteral("s.pov"), QStringLiteral("--include"),
                                   QStringLiteral("shape.inc"), QStringLiteral("--object"), QStringLiteral("Shape"),
                                   QStringLiteral("--copies"), QStringLiteral("2"), QStringLiteral("--turn"),
                                   QStringLiteral("y"), QStringLiteral("--on-floor"), QStringLiteral("--sizes"), sizes,
                                   QStringLiteral("--area"), QStringLiteral("0,0,0,40,0,40")});
    QVERIFY2(finished.status == 0, finished.err.constData());
    const QString scene = QString::fromUtf8(FileContent(file("s.pov")));
    // The group takes whatever stands between the two commas, so a height with too many digits
    // still matches and shows up in the comparison as it was written.
    const QRegularExpression translate(QStringLiteral("  translate < \\d+, ([^,]+), \\d+ >\r\n"));
    QCOMPARE(scene.count(translate), 2);
    QCOMPARE(translate.match(scene).captured(1), height);
}

QTEST_GUILESS_MAIN(tst_CommandLine)

void tst_CommandLine::dryRunChecksWhatTheRunChecks_data()
{
    QTest::addColumn<QString>("options");
    QTest::addColumn<QString>("message");  // the start of standard error; empty for a dry run that passes

    QTest::newRow("a missing density map") << "--density missing.png"
                                           << "scatterwright: The density map \"missing.png\" cannot be read";
    QTest::newRow("a picture too large to read") << "--density bomb.png"
                                                 << "scatterwright: The density map \"bomb.png\" declares 60000 by "
                                                    "60000 pixels";
    QTest::newRow("an object to avoid that is not declared")
        << "--avoid Nowhere" << "scatterwright: --avoid needs POV-Ray to tell where the copies may go.";
    QTest::newRow("everything in order") << "--apart auto --avoid Ring" << "";
}

void tst_CommandLine::dryRunChecksWhatTheRunChecks()
{
    QFETCH(QString, options);
    QFETCH(QString, message);
    // A header that declares 60000 x 60000 pixels over a few bytes of picture.
    const QByteArray bomb = QByteArray::fromHex("89504e470d0a1a0a0000000d494844520000ea600000ea600800000000a5b92a9e"
                                                "0000000b4944415478da63601805a360148c82520ce0160000000049454e44ae426082");
    QFile picture(file("bomb.png"));
    QVERIFY(picture.open(QIODevice::WriteOnly) && picture.write(bomb) == bomb.size());
    picture.close();
    const Finished dry = run(QStringList{QStringLiteral("--create"), QStringLiteral("new.pov"), QStringLiteral("--include"),
                                         QStringLiteral("ring.inc"), QStringLiteral("--object"), QStringLiteral("Ring"),
                                         QStringLiteral("--copies"), QStringLiteral("5"), QStringLiteral("--dry-run")}
                             + options.split(QLatin1Char(' ')));
    QVERIFY(!QFile::exists(file("new.pov")));
    if (message.isEmpty()) {
        QCOMPARE(dry.err, QByteArray());
        QCOMPARE(dry.status, 0);
        QCOMPARE(dry.out,
                 QByteArray("Dry run: every value, file and answer of POV-Ray was checked, and no scene was written.\n"));
        return;
    }
    QCOMPARE(dry.status, 1);
    QVERIFY2(dry.err.startsWith(message.toUtf8()), dry.err.constData());
    QCOMPARE(dry.out, QByteArray());
}

#include "tst_CommandLine.moc"
