// Takes a picture of the file chooser on a virtual X display with a window
// manager, keeps it as file-selection.png among the build's artefacts, and
// looks at the colours where the layout puts its controls.

#include "tests/support/VirtualDisplay.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

using namespace scatterwright;

namespace {

QPoint Pixels(int leftTwips, int topTwips) { return {(leftTwips + 7) / 15, (topTwips + 7) / 15}; }

// The fields of "_MOTIF_WM_HINTS(_MOTIF_WM_HINTS) = 0x3, 0x26, 0x1e, 0x0, 0x0":
// flags, functions, decorations.
QList<uint> MotifHints(const QString& properties)
{
    QList<uint> fields;
    for (const QString& line : properties.split(QLatin1Char('\n'))) {
        if (!line.startsWith(QLatin1String("_MOTIF_WM_HINTS")))
            continue;
        for (const QString& field : line.section(QLatin1Char('='), 1).split(QLatin1Char(',')))
            fields << field.trimmed().toUInt(nullptr, 16);
    }
    return fields;
}

}  // namespace

class tst_ChooserScreenshot final : public QObject {
    Q_OBJECT

private slots:
    void pictureShowsTheLayout();
};

void tst_ChooserScreenshot::pictureShowsTheLayout()
{
    if (const QString missing = VirtualDisplay::MissingProgram(); !missing.isEmpty())
        QSKIP(qPrintable(missing + QStringLiteral(" is needed for the picture")));
    if (QStandardPaths::findExecutable(QStringLiteral("xprop")).isEmpty())
        QSKIP("xprop is needed for the picture");
    const VirtualDisplay display;
    QVERIFY2(display.problem().isEmpty(), qPrintable(display.problem()));

    // The chooser lists the working directory: give it a scene file or two.
    QTemporaryDir scenes;
    QVERIFY(scenes.isValid());
    for (const char* name : {"SCATWRT.POV", "forest.pov", "trees.pov"}) {
        QFile file(scenes.filePath(name));
        QVERIFY(file.open(QIODevice::WriteOnly));
    }
    QVERIFY(QDir().mkpath(QStringLiteral(ARTEFACT_DIR)));
    const QString picturePath = QStringLiteral(ARTEFACT_DIR "/file-selection.png");
    QFile::remove(picturePath);

    QProcess snapshot;
    QProcessEnvironment environment = display.environment();
    environment.insert(QStringLiteral("LSAN_OPTIONS"), QStringLiteral("suppressions=" LEAK_SUPPRESSIONS));
    snapshot.setProcessEnvironment(environment);
    snapshot.setWorkingDirectory(scenes.path());
    snapshot.start(QStringLiteral(SNAPSHOT_PROGRAM), {picturePath});
    QVERIFY(snapshot.waitForFinished(60000));
    QVERIFY2(snapshot.exitCode() == 0, snapshot.readAllStandardError().constData());

    const QString printed = QString::fromLocal8Bit(snapshot.readAllStandardOutput());
    const QStringList client = printed.section(QLatin1Char('\n'), 0, 0).split(QLatin1Char(' '));
    QCOMPARE(client.size(), 3);
    const QPoint origin(client[1].toInt(), client[2].toInt());
    QImage picture(picturePath);
    QVERIFY(!picture.isNull());
    QVERIFY2(origin.y() > 0, "the picture has no title bar");
    QCOMPARE(picture.width() - origin.x() >= 423, true);
    QCOMPARE(picture.height() - origin.y() >= 338, true);

    const auto colourAt = [&](int leftTwips, int topTwips) {
        return picture.pixelColor(origin + Pixels(leftTwips, topTwips)).rgb() & 0xffffff;
    };
    // The window's white between the controls.
    QCOMPARE(colourAt(120, 60), 0xffffffu);
    QCOMPARE(colourAt(3200, 2400), 0xffffffu);
    QCOMPARE(colourAt(3000, 4900), 0xffffffu);
    // The light yellow heading, left of its centred text.
    QCOMPARE(colourAt(600, 240), 0xffff80u);
    // The white inside of the file and directory lists, well below their entries.
    QCOMPARE(colourAt(2900, 3200), 0xffffffu);
    // The buttons are not white.
    QVERIFY(colourAt(900, 4250) != 0xffffffu);
    QVERIFY(colourAt(4020, 4250) != 0xffffffu);

    // A fixed dialog frame: a title, a window menu and a close command, no
    // minimise or maximise, and one size only.
    const QList<uint> motif = MotifHints(printed);
    QCOMPARE(motif.size(), 5);
    const uint functions = motif[1];
    const uint decorations = motif[2];
    QVERIFY(functions & 0x20u);          // close
    QVERIFY(!(functions & 0x18u));       // minimise, maximise
    QCOMPARE(decorations & 0x18u, 0x18u); // title, window menu
    QVERIFY(!(decorations & 0x60u));     // minimise and maximise buttons
    QVERIFY(printed.contains(QLatin1String("minimum size: 423 by 338")));
    QVERIFY(printed.contains(QLatin1String("maximum size: 423 by 338")));
}

QTEST_GUILESS_MAIN(tst_ChooserScreenshot)
#include "tst_ChooserScreenshot.moc"
