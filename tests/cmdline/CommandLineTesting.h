#pragma once
// Running the program from its command line as a process without a display.

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QString>
#include <QStringList>

namespace scatterwright::testing {

struct Finished {
    int status = -1;
    QByteArray out;
    QByteArray err;
};

// Runs `program` with `arguments` in `folder`, with no display in its
// environment (or only `display`, which no server need answer), and waits for it to end.
inline Finished RunWithoutDisplay(const QString& program, const QStringList& arguments, const QString& folder,
                                  const QString& display = {})
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"})
        environment.remove(QString::fromLatin1(name));
    if (!display.isEmpty())
        environment.insert(QStringLiteral("DISPLAY"), display);
    QProcess process;
    process.setProcessEnvironment(environment);
    process.setWorkingDirectory(folder);
    process.start(program, arguments);
    Finished finished;
    if (!process.waitForFinished(60000)) {
        process.kill();
        process.waitForFinished();
        finished.err = "the process did not end within a minute";
        return finished;
    }
    finished.status = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : 128 + process.exitCode();
    finished.out = process.readAllStandardOutput();
    finished.err = process.readAllStandardError();
    return finished;
}

inline QByteArray FileContent(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The data files the program reads, copied from the build tree into `folder`.
inline bool CopyDataFiles(const QString& folder)
{
    for (const char* name : {"Basic.dat", "Colors.mdb"}) {
        const QString file = QString::fromLatin1(name);
        if (!QFile::copy(QStringLiteral(SCATTERWRIGHT_DATA_DIR "/") + file, QDir(folder).filePath(file)))
            return false;
    }
    return true;
}

}  // namespace scatterwright::testing
