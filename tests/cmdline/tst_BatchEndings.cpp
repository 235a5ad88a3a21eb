// Batch runs that do not end as planned, run as real processes: two Create
// runs of one new name, runs stopped by signals or killed, and a system whose
// writes fail part-way or in the last steps (the flush to the disk, the close).

#include "tests/cmdline/CommandLineTesting.h"

#include <QDir>
#include <QElapsedTimer>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest>

#include <csignal>
#include <memory>

#include <unistd.h>

using namespace scatterwright::testing;

namespace {

const QString kProgram = QStringLiteral(SCATTERWRIGHT_PROGRAM);
const QString kShim = QStringLiteral(SCATTERWRIGHT_SCENE_IO_SHIM);
const QByteArray kOldScene = "// a scene of the user's\r\n#include \"ring.inc\"\r\n";

QStringList CreateArguments(const char* copies, const QStringList& more = {})
{
    return QStringList{QStringLiteral("--create"), QStringLiteral("new.pov"),  QStringLiteral("--include"),
                       QStringLiteral("ring.inc"), QStringLiteral("--object"), QStringLiteral("Ring"),
                       QStringLiteral("--copies"), QString::fromLatin1(copies)}
           + more;
}

QStringList AppendArguments(const char* copies, const QStringList& more = {})
{
    return QStringList{QStringLiteral("--append"), QStringLiteral("old.pov"),  QStringLiteral("--object"),
                       QStringLiteral("Ring"),     QStringLiteral("--copies"), QString::fromLatin1(copies)}
           + more;
}

// Keeps copies apart by the object's size, which POV-Ray measures first.
const QStringList kMeasured{QStringLiteral("--apart"), QStringLiteral("auto")};

// The processes whose parent is pid, by the name of their program.
QStringList ChildrenOf(qint64 pid)
{
    QStringList names;
    const QStringList entries = QDir(QStringLiteral("/proc")).entryList(QDir::Dirs);
    for (const QString& entry : entries) {
        QFile stat(QStringLiteral("/proc/%1/stat").arg(entry));
        if (!stat.open(QIODevice::ReadOnly))
            continue;
        const QString line = QString::fromLatin1(stat.readAll());
        const qsizetype close = line.lastIndexOf(QLatin1Char(')'));
        const QStringList fields = line.mid(close + 2).split(QLatin1Char(' '));
        if (fields.size() > 1 && fields.at(1).toLongLong() == pid)
            names << line.mid(line.indexOf(QLatin1Char('(')) + 1, close - line.indexOf(QLatin1Char('(')) - 1);
    }
    return names;
}

// The processes of the process group pgid.
QList<qint64> GroupMembers(qint64 pgid)
{
    QList<qint64> members;
    const QStringList entries = QDir(QStringLiteral("/proc")).entryList(QDir::Dirs);
    for (const QString& entry : entries) {
        QFile stat(QStringLiteral("/proc/%1/stat").arg(entry));
        if (!stat.open(QIODevice::ReadOnly))
            continue;
        const QString line = QString::fromLatin1(stat.readAll());
        const QStringList fields = line.mid(line.lastIndexOf(QLatin1Char(')')) + 2).split(QLatin1Char(' '));
        if (fields.size() > 2 && fields.at(2).toLongLong() == pgid)
            members << entry.toLongLong();
    }
    return members;
}

// Whether pid holds a file of folder open other than the data files: a run
// whose writing has begun holds its scene file, named or not.
bool WritesIn(qint64 pid, const QString& folder)
{
    const QDir fds(QStringLiteral("/proc/%1/fd").arg(pid));
    for (const QString& fd : fds.entryList(QDir::AllEntries | QDir::NoDotAndDotDot)) {
        const QString target = QFile::symLinkTarget(fds.filePath(fd));
        if (target.startsWith(folder + '/') && !target.endsWith(QStringLiteral(".dat"))
            && !target.endsWith(QStringLiteral(".log")))
            return true;
    }
    return false;
}

bool WaitUntil(const std::function<bool()>& done, int ms = 20000)
{
    QElapsedTimer timer;
    timer.start();
    while (!done()) {
        if (timer.hasExpired(ms))
            return false;
        QTest::qSleep(5);
    }
    return true;
}

}  // namespace

class tst_BatchEndings final : public QObject {
    Q_OBJECT

private slots:
    void init();
    void twoCreateRunsOfOneNameWriteOneScene_data();
    void twoCreateRunsOfOneNameWriteOneScene();
    void signalStopsTheRunAndUndoesIt_data();
    void signalStopsTheRunAndUndoesIt();
    void ctrlCStopsAShellLoopAtItsFirstRun();
    void runUnderNohupGoesOnAfterSIGHUP();
    void killedCreateRunLeavesNoFile();
    void appendCutShortByAnotherProgramThenStopped_data();
    void appendCutShortByAnotherProgramThenStopped();
    void createOnEveryFileSystem_data();
    void createOnEveryFileSystem();
    void lateWriteFailureLeavesTheFileAsItWas_data();
    void lateWriteFailureLeavesTheFileAsItWas();

private:
    QString file(const char* name) const { return m_folder->filePath(QString::fromLatin1(name)); }
    QStringList entries() const
    {
        return QDir(m_folder->path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
    }
    // The program started in the folder, with TMPDIR in a folder of the test's
    // own and the environment's additions.
    std::unique_ptr<QProcess> start(const QStringList& arguments, const QStringList& environment = {})
    {
        return startThrough(kProgram, arguments, environment);
    }
    // The same through another program (a shell, nohup), in a session and
    // process group of its own, as a terminal's job.
    std::unique_ptr<QProcess> startThrough(const QString& program, const QStringList& arguments,
                                           const QStringList& environment)
    {
        QProcessEnvironment variables = QProcessEnvironment::systemEnvironment();
        for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"})
            variables.remove(QString::fromLatin1(name));
        variables.insert(QStringLiteral("TMPDIR"), m_temporary->path());
        for (const QString& pair : environment)
            variables.insert(pair.section(QLatin1Char('='), 0, 0), pair.section(QLatin1Char('='), 1));
        auto process = std::make_unique<QProcess>();
        process->setProcessEnvironment(variables);
        process->setWorkingDirectory(m_folder->path());
        if (program != kProgram)
            process->setChildProcessModifier([] {
                ::setsid();
                // As a terminal starts a job, whatever the test was started with.
                for (const int signal : {SIGINT, SIGTERM, SIGHUP})
                    std::signal(signal, SIG_DFL);
            });
        process->start(program, arguments);
        return process;
    }
    // A 32767-copy run writes its 7.8 MB in about eight writes; at half a
    // second each it lasts long enough to be stopped part-way.
    QStringList slowWrites() const
    {
        return {QStringLiteral("LD_PRELOAD=") + kShim, QStringLiteral("SCENE_IO_SHIM_FOLDER=") + m_folder->path() + '/',
                QStringLiteral("SCENE_IO_SHIM_WRITE_DELAY_MS=500")};
    }

    std::unique_ptr<QTemporaryDir> m_folder;
    std::unique_ptr<QTemporaryDir> m_temporary;
};

void tst_BatchEndings::init()
{
    m_folder = std::make_unique<QTemporaryDir>();
    m_temporary = std::make_unique<QTemporaryDir>();
    QVERIFY(CopyDataFiles(m_folder->path()));
    QFile include(file("ring.inc"));
    QVERIFY(include.open(QIODevice::WriteOnly) && include.write("#declare Ring = torus { 1, 0.25 }\n") > 0);
    QFile old(file("old.pov"));
    QVERIFY(old.open(QIODevice::WriteOnly) && old.write(kOldScene) == kOldScene.size());
}

void tst_BatchEndings::twoCreateRunsOfOneNameWriteOneScene_data()
{
    QTest::addColumn<bool>("firstMeasures");
    for (int attempt = 1; attempt <= 5; ++attempt)
        QTest::addRow("started together, %d", attempt) << false;
    // The first looks for the name, then measures with POV-Ray while the second makes the file.
    QTest::newRow("the second while the first measures") << true;
}

// Exactly one run makes the file; the other is refused and adds nothing to it.
void tst_BatchEndings::twoCreateRunsOfOneNameWriteOneScene()
{
    QFETCH(bool, firstMeasures);
    const auto first = start(firstMeasures ? CreateArguments("40", kMeasured) : CreateArguments("3000"));
    QVERIFY(first->waitForStarted());
    if (firstMeasures)
        QVERIFY(WaitUntil([&] { return ChildrenOf(first->processId()).contains(QStringLiteral("povray")); }));
    const auto second = start(CreateArguments("3000"));
    QVERIFY(first->waitForFinished(60000) && second->waitForFinished(60000));

    const QList<int> statuses{first->exitCode(), second->exitCode()};
    QCOMPARE(statuses.count(0), 1);
    QCOMPARE(statuses.count(1), 1);
    const QString refused = QString::fromUtf8((first->exitCode() == 1 ? first : second)->readAllStandardError());
    // Refused when it looks for the name, when it opens the file, or when it puts the file in place.
    QVERIFY2(QRegularExpression(QStringLiteral("^scatterwright: (--create \"new\\.pov\": the file already exists\\. "
                                               "Delete it first, replace it with --replace, or add to it with "
                                               "--append\\.|Cannot create the "
                                               "scene file \"new\\.pov\": (the file already exists|another file of "
                                               "that name appeared while the run wrote it); nothing of this run was "
                                               "written\\.)\n$"))
                 .match(refused)
                 .hasMatch(),
             qPrintable(refused));
    if (firstMeasures)
        QCOMPARE(first->exitCode(), 1);
    const QByteArray scene = FileContent(file("new.pov"));
    QCOMPARE(scene.count("#version"), 1);
    QCOMPARE(scene.count("camera {"), 1);
    QCOMPARE(scene.count("//  End of Replication"), 1);
    QCOMPARE(entries().size(), 5);  // the data files, the include, the old scene and the new one
}

void tst_BatchEndings::signalStopsTheRunAndUndoesIt_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<int>("signal");
    QTest::addColumn<bool>("measuring");  // sent while POV-Ray measures, else while the scene is written
    QTest::addColumn<QString>("line");
    const QString appended = QStringLiteral("\"old.pov\" was left as it was.\n");
    const QString created = QStringLiteral("\"new.pov\" was not created.\n");
    const QString undone = QStringLiteral("scatterwright: stopped by %1: the run was undone, and ");
    const auto row = [&](const char* name, const QStringList& arguments, int signal, bool measuring,
                         const QString& left) {
        QTest::newRow(name) << arguments << signal << measuring
                            << undone.arg(QString::fromLatin1(name).section(QStringLiteral(", "), 1)) + left;
    };
    row("Append, SIGTERM", AppendArguments("32767"), SIGTERM, false, appended);
    row("Append, SIGINT", AppendArguments("32767"), SIGINT, false, appended);
    row("Append, SIGHUP", AppendArguments("32767"), SIGHUP, false, appended);
    row("Create, SIGTERM", CreateArguments("32767"), SIGTERM, false, created);
    row("Create, SIGHUP", CreateArguments("32767"), SIGHUP, false, created);
    row("measuring, SIGTERM", AppendArguments("40", kMeasured), SIGTERM, true, appended);
    row("measuring, SIGINT", CreateArguments("40", kMeasured), SIGINT, true, created);
}

void tst_BatchEndings::signalStopsTheRunAndUndoesIt()
{
    QFETCH(QStringList, arguments);
    QFETCH(int, signal);
    QFETCH(bool, measuring);
    QFETCH(QString, line);
    const QStringList before = entries();
    const auto run = start(arguments, measuring ? QStringList{} : slowWrites());
    QVERIFY(run->waitForStarted());
    const qint64 pid = run->processId();
    if (measuring) {
        QVERIFY(WaitUntil([&] { return ChildrenOf(pid).contains(QStringLiteral("povray")); }));
    } else {
        QVERIFY(WaitUntil([&] { return WritesIn(pid, m_folder->path()); }));
        QTest::qSleep(200);
    }
    ::kill(static_cast<pid_t>(pid), signal);
    QElapsedTimer timer;
    timer.start();
    QVERIFY(run->waitForFinished(10000));
    QVERIFY2(timer.elapsed() < 3000, qPrintable(QString::number(timer.elapsed())));

    // Died by the signal, as the shell that started it expects.
    QCOMPARE(run->exitStatus(), QProcess::CrashExit);
    QCOMPARE(run->exitCode(), signal);
    QCOMPARE(QString::fromUtf8(run->readAllStandardError()), line);
    QCOMPARE(FileContent(file("old.pov")), kOldScene);
    QCOMPARE(entries(), before);
    QCOMPARE(QDir(m_temporary->path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
             QStringList());
    QVERIFY(!ChildrenOf(pid).contains(QStringLiteral("povray")));
}

// Ctrl-C in a terminal sends SIGINT to the whole job: the shell, waiting for
// its run, goes on with the loop unless the run died by the signal.
void tst_BatchEndings::ctrlCStopsAShellLoopAtItsFirstRun()
{
    const QStringList before = entries();
    const QString loop = QStringLiteral(
        "for i in 1 2 3; do echo \"run $i\" >>runs.log; \"$0\" --create \"new$i.pov\" --include ring.inc "
        "--object Ring --copies 32767; done; echo 'went on' >>runs.log");
    const auto shell = startThrough(QStringLiteral("bash"), {QStringLiteral("-c"), loop, kProgram}, slowWrites());
    QVERIFY(shell->waitForStarted());
    const qint64 job = shell->processId();
    QVERIFY(WaitUntil([&] {
        for (const qint64 member : GroupMembers(job))
            if (member != job && WritesIn(member, m_folder->path()))
                return true;
        return false;
    }));
    QTest::qSleep(200);
    QCOMPARE(::kill(static_cast<pid_t>(-job), SIGINT), 0);
    QVERIFY(shell->waitForFinished(20000));
    QCOMPARE(FileContent(file("runs.log")), QByteArray("run 1\n"));
    QCOMPARE(shell->exitStatus(), QProcess::CrashExit);
    QCOMPARE(shell->exitCode(), SIGINT);
    QCOMPARE(entries(), (before + QStringList{QStringLiteral("runs.log")}));
}

// nohup starts the run with SIGHUP ignored, so that a hang-up of the terminal
// does not end it: it stays ignored, and the run is whole.
void tst_BatchEndings::runUnderNohupGoesOnAfterSIGHUP()
{
    const auto run = startThrough(QStringLiteral("nohup"), QStringList{kProgram} + CreateArguments("32767"),
                                  slowWrites());
    QVERIFY(run->waitForStarted());
    const qint64 pid = run->processId();  // nohup becomes the program it starts
    QVERIFY(WaitUntil([&] { return WritesIn(pid, m_folder->path()); }));
    QCOMPARE(::kill(static_cast<pid_t>(pid), SIGHUP), 0);
    QVERIFY(run->waitForFinished(60000));
    QCOMPARE(run->exitStatus(), QProcess::NormalExit);
    QCOMPARE(run->exitCode(), 0);
    QCOMPARE(QString::fromUtf8(run->readAllStandardError()), QString());
    const QByteArray scene = FileContent(file("new.pov"));
    QCOMPARE(scene.count("object {"), 32767);
    QCOMPARE(scene.count("//  End of Replication"), 1);
}

// SIGKILL cannot be caught: the new file is written under no name, so there
// is nothing of it to find.
void tst_BatchEndings::killedCreateRunLeavesNoFile()
{
    const QStringList before = entries();
    const auto run = start(CreateArguments("32767"), slowWrites());
    QVERIFY(run->waitForStarted());
    QTest::qSleep(600);
    QCOMPARE(run->state(), QProcess::Running);
    run->kill();
    QVERIFY(run->waitForFinished(10000));
    QCOMPARE(run->exitStatus(), QProcess::CrashExit);
    QCOMPARE(entries(), before);
}

// Another program cuts the scene short while the run appends to it, and the
// run is then stopped. Cut below its old length, the file cannot be put back,
// and the message says so; the undo leaves what the other program left and
// nothing of the run, without filling the gap. Cut within the run's text
// alone, the old text is whole and the undo puts the file back exactly.
void tst_BatchEndings::appendCutShortByAnotherProgramThenStopped_data()
{
    QTest::addColumn<int>("cutTo");
    QTest::addColumn<QString>("left");
    QTest::newRow("into the old text") << 10 << QStringLiteral("could not be put back as it was");
    QTest::newRow("to the old text's end") << int(kOldScene.size()) << QStringLiteral("was left as it was");
}

void tst_BatchEndings::appendCutShortByAnotherProgramThenStopped()
{
    QFETCH(int, cutTo);
    QFETCH(QString, left);
    const QStringList before = entries();
    const auto run = start(AppendArguments("32767"), slowWrites());
    QVERIFY(run->waitForStarted());
    const qint64 pid = run->processId();
    QVERIFY(WaitUntil([&] { return WritesIn(pid, m_folder->path()); }));
    QTest::qSleep(700);  // past the first of the run's writes
    QVERIFY(QFile::resize(file("old.pov"), cutTo));
    QTest::qSleep(200);
    QCOMPARE(::kill(static_cast<pid_t>(pid), SIGTERM), 0);
    QVERIFY(run->waitForFinished(10000));

    QCOMPARE(run->exitStatus(), QProcess::CrashExit);
    QCOMPARE(run->exitCode(), SIGTERM);
    QCOMPARE(QString::fromUtf8(run->readAllStandardError()),
             QStringLiteral("scatterwright: stopped by SIGTERM: the run was undone, and \"old.pov\" %1.\n").arg(left));
    QCOMPARE(FileContent(file("old.pov")), kOldScene.left(cutTo));
    QCOMPARE(entries(), before);
}

// Each file system's answers, from a shim: the new scene is put in place by a
// link, a rename that refuses to replace, or a rename under the name's lock,
// and never replaces a file of its name that appeared while it was written.
void tst_BatchEndings::createOnEveryFileSystem_data()
{
    QTest::addColumn<QString>("fileSystem");
    QTest::addColumn<bool>("nameAppears");
    QTest::addColumn<QString>("placed");
    const QList<std::pair<const char*, const char*>> systems{{"ext4", "linked new.pov"},
                                                             {"tmpfs", "linked new.pov"},
                                                             {"fat", "renamed without replacing new.pov"},
                                                             {"smb", "renamed new.pov"},
                                                             {"nfs", "linked new.pov"}};
    for (const auto& [fileSystem, placed] : systems) {
        QTest::addRow("%s", fileSystem) << QString::fromLatin1(fileSystem) << false << QString::fromLatin1(placed);
        QTest::addRow("%s, the name appears", fileSystem) << QString::fromLatin1(fileSystem) << true << QString();
    }
}

void tst_BatchEndings::createOnEveryFileSystem()
{
    QFETCH(QString, fileSystem);
    QFETCH(bool, nameAppears);
    QFETCH(QString, placed);
    const QStringList before = entries();
    const QString log = m_temporary->filePath(QStringLiteral("shim.log"));
    // One write of the scene at the end, slow enough for a file of its name to come first.
    const auto run = start(CreateArguments("30"),
                           {QStringLiteral("LD_PRELOAD=") + kShim,
                            QStringLiteral("SCENE_IO_SHIM_FOLDER=") + m_folder->path() + '/',
                            QStringLiteral("SCENE_IO_SHIM_FS=") + fileSystem, QStringLiteral("SCENE_IO_SHIM_LOG=") + log,
                            QStringLiteral("SCENE_IO_SHIM_WRITE_DELAY_MS=") + (nameAppears ? "1500" : "0")});
    QVERIFY(run->waitForStarted());
    const QByteArray theirs = "// another program's file\n";
    if (nameAppears) {
        QVERIFY(WaitUntil([&] { return WritesIn(run->processId(), m_folder->path()); }));
        QFile other(file("new.pov"));
        QVERIFY(other.open(QIODevice::NewOnly) && other.write(theirs) == theirs.size());
    }
    QVERIFY(run->waitForFinished(60000));
    const QString errors = QString::fromUtf8(run->readAllStandardError());
    const QStringList logged = QString::fromUtf8(FileContent(log)).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    if (nameAppears) {
        QCOMPARE(run->exitCode(), 1);
        QVERIFY2(errors.contains(QStringLiteral("another file of that name appeared while the run wrote it")),
                 qPrintable(errors));
        QCOMPARE(FileContent(file("new.pov")), theirs);
        QVERIFY2(!logged.contains(QStringLiteral("synced folder")), qPrintable(logged.join(';')));
    } else {
        QVERIFY2(run->exitCode() == 0, qPrintable(errors));
        const QByteArray scene = FileContent(file("new.pov"));
        QCOMPARE(scene.count("object {"), 30);
        QCOMPARE(scene.count("//  End of Replication"), 1);
        // Put in place as the file system allows, and the folder synced after the name appeared.
        QCOMPARE(logged.indexOf(placed) >= 0, true);
        QVERIFY2(logged.indexOf(QStringLiteral("synced folder")) > logged.indexOf(placed), qPrintable(logged.join(';')));
    }
    // No hidden file, lock or placeholder is left beside it.
    QStringList expected = before + QStringList{QStringLiteral("new.pov")};
    expected.sort();
    QCOMPARE(entries(), expected);
}

void tst_BatchEndings::lateWriteFailureLeavesTheFileAsItWas_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("failing");
    QTest::newRow("Append, close fails") << AppendArguments("30") << "SCENE_IO_SHIM_FAIL_CLOSE=1";
    QTest::newRow("Create, close fails") << CreateArguments("30") << "SCENE_IO_SHIM_FAIL_CLOSE=1";
    QTest::newRow("Append, the flush to the disk fails") << AppendArguments("30") << "SCENE_IO_SHIM_FAIL_SYNC=1";
    QTest::newRow("Create, the flush to the disk fails") << CreateArguments("30") << "SCENE_IO_SHIM_FAIL_SYNC=1";
    // The pieces of a long run are written while the next is made: a failure
    // shows when the next is handed over, or at the end.
    for (const char* from : {"1", "3"}) {
        QTest::addRow("Append, write %s fails", from)
            << AppendArguments("32767") << QStringLiteral("SCENE_IO_SHIM_FAIL_WRITE_FROM=") + QLatin1String(from);
        QTest::addRow("Create, write %s fails", from)
            << CreateArguments("32767") << QStringLiteral("SCENE_IO_SHIM_FAIL_WRITE_FROM=") + QLatin1String(from);
    }
}

void tst_BatchEndings::lateWriteFailureLeavesTheFileAsItWas()
{
    QFETCH(QStringList, arguments);
    QFETCH(QString, failing);
    const QStringList before = entries();
    const auto run = start(arguments, {QStringLiteral("LD_PRELOAD=") + kShim,
                                       QStringLiteral("SCENE_IO_SHIM_FOLDER=") + m_folder->path() + '/', failing});
    QVERIFY(run->waitForFinished(60000));
    QCOMPARE(run->exitCode(), 1);
    const QString scene = arguments.at(1);
    QCOMPARE(QString::fromUtf8(run->readAllStandardError()),
             QStringLiteral("scatterwright: Cannot write the scene file \"%1\": Input/output error; the file was left "
                            "as it was before the run.\n")
                 .arg(scene));
    QCOMPARE(FileContent(file("old.pov")), kOldScene);
    QCOMPARE(entries(), before);
}

QTEST_GUILESS_MAIN(tst_BatchEndings)
#include "tst_BatchEndings.moc"
