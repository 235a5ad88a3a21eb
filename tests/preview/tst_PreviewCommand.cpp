// Scatter > Preview in the main window: the form checked as Replicate checks
// it, and the preview's seed handed on to the Replicate that follows it.

#include "gui/preview/PreviewSession.h"
#include "gui/preview/frmPreview.h"
#include "tests/mainwindow/MainWindowTestCase.h"
#include "tests/support/ReplicateEnd.h"

#include "engine/placement/CopyPlan.h"
#include "engine/run/ReplicationRun.h"

#include <QAction>
#include <QComboBox>
#include <QLabel>
#include <QCheckBox>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <QtTest>

#include <regex>

using namespace scatterwright;
using namespace scatterwright::testing;

namespace {

// The line ends are CRLF, which recordedSeed() and blocksOf() search for. White comes from
// colors.inc, so that include has to stand above the light.
const QByteArray kBasicScene = "#include \"colors.inc\"\r\n"
                               "camera { location < 50, 60, -90 > look_at < 50, 5, 50 > }\r\n"
                               "light_source { < 150, 250, -150 > color White }\r\n";

// The seed a run names in its placement line, if it names one.
std::optional<std::uint32_t> recordedSeed(const QByteArray& scene)
{
    // The seed has to come first after "Placement: ", with other entries allowed behind it. "//
    // Placement: seed=42" gives 42, while "// Placement: turn=y" does not match and so counts as
    // no seed.
    static const std::regex line(R"(\r\n// Placement: seed=(\d+)[^\r]*\r\n)");
    std::cmatch found;
    // The match holds pointers into this string, so it needs a name of its own and must live until
    // found[1] has been read.
    const std::string text = scene.toStdString();
    if (!std::regex_search(text.c_str(), found, line))
        return std::nullopt;
    // unsigned long holds at least 32 bits, so the largest seed, 4294967295, still fits before the
    // cast.
    return static_cast<std::uint32_t>(std::stoul(found[1].str()));
}

// What follows the creation comment and the placement line: the blocks and the footer.
QByteArray blocksOf(const QByteArray& scene)
{
    const qsizetype comment = scene.indexOf("// The following was created by Scatterwright on ");
    // The + 2 steps over the CRLF itself, so the cut begins with the first character of the next
    // line.
    qsizetype from = scene.indexOf("\r\n", comment) + 2;
    // The placement line is optional. When it is there it is cut as well, so scenes can be
    // compared by their blocks whether or not they name a placement.
    if (scene.mid(from).startsWith("// Placement: "))
        from = scene.indexOf("\r\n", from) + 2;
    return scene.mid(from);
}

}  // namespace

class tst_PreviewCommand final : public MainWindowTestCase {
    Q_OBJECT

private slots:
    void formIsCheckedAsReplicateChecksIt_data()
    {
        QTest::addColumn<QString>("box");
        QTest::addColumn<QString>("text");
        QTest::newRow("copies not a number") << "Replications"
                                             << "many";
        QTest::newRow("copies beyond 16 bits") << "Replications"
                                               << "40000";
        QTest::newRow("no scene file") << "SelectedFile"
                                       << "";
        QTest::newRow("upper bound beyond 16 bits") << "AreaX2"
                                                    << "99999";
        QTest::newRow("lower size beyond 16 bits") << "MinObjectSize"
                                                   << "-99999";
    }
    void formIsCheckedAsReplicateChecksIt()
    {
        QFETCH(QString, box);
        QFETCH(QString, text);
        const SeamedMessages messages;
        QTest::mouseClick(control(*m_window, "optCreate"), Qt::LeftButton);
        typeInto(control<QLineEdit>(*m_window, "ObjectName"), QStringLiteral("Tree"));
        typeInto(control<QLineEdit>(*m_window, "Replications"), QStringLiteral("3"));
        typeInto(control<QLineEdit>(*m_window, qPrintable(box)), text);

        QTest::mouseClick(control(*m_window, "cmdReplicate"), Qt::LeftButton);
        QVERIFY(WaitForReplicateEnd());
        m_window->findChild<QAction*>(QStringLiteral("Preview"))->trigger();

        QCOMPARE(MsgBoxSeam::shown().size(), std::size_t{2});
        const ShownMessage& replicate = MsgBoxSeam::shown().front();
        const ShownMessage& preview = MsgBoxSeam::shown().back();
        QCOMPARE(preview.text, replicate.text);
        QCOMPARE(preview.style, replicate.style);
        QCOMPARE(preview.title, QStringLiteral("Preview"));
        QVERIFY(!m_window->findChild<frmPreview*>()->isVisible());
        QVERIFY(!m_window->findChild<PreviewSession*>()->rendering());
        QVERIFY(QDir(m_folder->path()).isEmpty());
    }

    void replicateAfterPreviewWritesThePreviewedScatter()
    {
        fillIn();
        const std::uint32_t seed = previewAndWait();
        replicate();
        const QByteArray written = readFile(m_folder->filePath(QStringLiteral("scene.pov")));
        QCOMPARE(recordedSeed(written), std::optional<std::uint32_t>(seed));

        // The same blocks as a run told that seed outright.
        ReplicationSettings settings;
        ReplicationForm form = formOfTheWindow();
        form.SelectedFile = m_folder->filePath(QStringLiteral("again.pov")).toStdString();
        QCOMPARE(ReadSettings(form, settings), std::nullopt);
        PlacementOptions placement;
        placement.seed = seed;
        ClockReseededSource unused;
        RunObserver quiet;
        QCOMPARE(RunReplication(RunRequest(settings, placement).drawingFrom(unused), quiet), std::nullopt);
        QCOMPARE(blocksOf(written), blocksOf(readFile(m_folder->filePath(QStringLiteral("again.pov")))));
    }

    void eachPreviewDrawsANewSeed()
    {
        fillIn();
        // The two calls may be evaluated in either order, which does not matter to an inequality.
        // The form stays the same between them, so a differing seed can come only from the new
        // preview.
        QVERIFY(previewAndWait() != previewAndWait());
    }

    void theSeedServesOneRunOnly()
    {
        fillIn();
        previewAndWait();
        // Both runs append to the same scene.pov. The first uses up the preview's seed and names
        // it; the second has none to name, so the file holds one seed line and not two.
        replicate();
        replicate();
        const QByteArray written = readFile(m_folder->filePath(QStringLiteral("scene.pov")));
        QCOMPARE(written.count("// Placement: seed="), 1);
    }

    void aChangedFieldDropsTheSeed_data()
    {
        // Each text differs from what the form held at the preview: fillIn() types 12 copies of
        // Ring, and these rows make that 13 copies or Ring2.
        QTest::addColumn<QString>("box");
        QTest::addColumn<QString>("text");
        QTest::newRow("copies") << "Replications"
                                << "13";
        QTest::newRow("area") << "AreaX2"
                              << "99";
        QTest::newRow("object") << "ObjectName"
                                << "Ring2";
    }
    void aChangedFieldDropsTheSeed()
    {
        QFETCH(QString, box);
        QFETCH(QString, text);
        fillIn();
        previewAndWait();
        auto* field = control<QLineEdit>(*m_window, qPrintable(box));
        // Read back from the box rather than assumed, because fillIn() does not set AreaX2 and its
        // value there is the window's own.
        const QString previewed = field->text();
        typeInto(field, text);
        QVERIFY(pictureMarkedAsOld());
        // As the preview had it again: the picture is the scatter Replicate would write.
        typeInto(field, previewed);
        QVERIFY(!pictureMarkedAsOld());
        // Changed once more before Replicate, since restoring the field made the preview's seed
        // valid again.
        typeInto(field, text);
        replicate();
        const QByteArray written = readFile(m_folder->filePath(QStringLiteral("scene.pov")));
        // With the seed dropped and no placement chosen there is nothing to record, so the whole
        // line is missing, not just its seed entry.
        QVERIFY(!written.contains("// Placement: "));
    }

    void aChangedCheckBoxDropsTheSeed()
    {
        fillIn();
        previewAndWait();
        QTest::mouseClick(control(*m_window, "RandomObjectRotation"), Qt::LeftButton);
        QVERIFY(pictureMarkedAsOld());
        replicate();
        QVERIFY(!readFile(m_folder->filePath(QStringLiteral("scene.pov"))).contains("// Placement: "));
    }

    void aChangedPlacementDropsTheSeed()
    {
        fillIn();
        previewAndWait();
        // Turn about Y alone, in the placement window.
        editPlacement([](QWidget* placement) {
            // Switching X and Z off leaves Y as the one axis to turn about, which the placement
            // line then records as turn=y.
            QTest::mouseClick(control(*placement, "TurnX"), Qt::LeftButton);
            QTest::mouseClick(control(*placement, "TurnZ"), Qt::LeftButton);
        });
        QVERIFY(pictureMarkedAsOld());
        replicate();
        const QByteArray written = readFile(m_folder->filePath(QStringLiteral("scene.pov")));
        // The CRLF on both sides pins the whole line, so a seed left over from the preview would
        // not match. On failure the scene is printed.
        QVERIFY2(written.contains("\r\n// Placement: turn=y\r\n"), written.constData());
    }

    void thePlacementSeedIsThePreviewsSeed()
    {
        fillIn();
        editPlacement(
            [](QWidget* placement) { typeInto(control<QLineEdit>(*placement, "Seed"), QStringLiteral("42")); });
        // A seed typed in the placement window replaces the one a preview would draw, and the
        // Replicate that follows must record the same 42.
        QCOMPARE(previewAndWait(), 42u);
        replicate();
        QCOMPARE(recordedSeed(readFile(m_folder->filePath(QStringLiteral("scene.pov")))),
                 std::optional<std::uint32_t>(42));
    }

private:
    // The preview window says that its picture is of other settings, and that its seed is not kept.
    bool pictureMarkedAsOld() const
    {
        const frmPreview& preview = *m_window->findChild<PreviewSession*>()->window();
        const bool marked = control<QLabel>(preview, "SettingsChanged")->isVisible();
        const bool seedDropped = control<QLabel>(preview, "Seed")->text().endsWith(QStringLiteral(", no longer kept"));
        if (marked != seedDropped)
            qFatal("the preview marks its picture and its seed differently");
        return marked;
    }
    // Opens Scatter > Placement, lets change() work in it and presses OK.
    void editPlacement(const std::function<void(QWidget*)>& change)
    {
        bool answered = false;
        WhenModalShown([&](QWidget* placement) {
            change(placement);
            QTest::mouseClick(control(*placement, "cmdOK"), Qt::LeftButton);
            answered = true;
        });
        m_window->findChild<QAction*>(QStringLiteral("Placement"))->trigger();
        if (!answered)
            qFatal("the placement window was not answered");
    }
    // Append mode onto a scene of the test's own, so that every run adds to one file.
    void fillIn()
    {
        writeFile(m_folder->filePath(QStringLiteral("ring.inc")), "#declare Ring = torus { 1, 0.25 }\r\n");
        writeFile(m_folder->filePath(QStringLiteral("scene.pov")), kBasicScene + "#include \"ring.inc\"\r\n");
        typeInto(control<QLineEdit>(*m_window, "SelectedFile"), QStringLiteral("scene.pov"));
        typeInto(control<QLineEdit>(*m_window, "ObjectName"), QStringLiteral("Ring"));
        typeInto(control<QLineEdit>(*m_window, "Replications"), QStringLiteral("12"));
        // A fixed colour, since the window's catalogue is not loaded here.
        QTest::mouseClick(control(*m_window, "RandomObjectColors"), Qt::LeftButton);
        auto* colour = control<QComboBox>(*m_window, "ObjectColor");
        colour->setEditText(QStringLiteral("Red"));
    }
    ReplicationForm formOfTheWindow() const
    {
        ReplicationForm form;
        form.CreateMode = false;
        form.SelectedFile = "scene.pov";
        form.ObjectName = "Ring";
        form.Replications = "12";
        form.RandomObjectColors = false;
        form.ObjectColor = "Red";
        return form;
    }
    // Shows the preview, waits for its picture and gives the seed it drew from.
    std::uint32_t previewAndWait()
    {
        auto* session = m_window->findChild<PreviewSession*>();
        QSignalSpy ended(session, &PreviewSession::renderEnded);
        m_window->findChild<QAction*>(QStringLiteral("Preview"))->trigger();
        if (!ended.wait(30000))
            qFatal("the preview did not end");
        if (session->window()->picture().isNull())
            qFatal("the preview showed no picture");
        const QString shown = control<QLabel>(*session->window(), "Seed")->text();
        if (!shown.startsWith(QStringLiteral("Seed ")))
            qFatal("the preview names no seed");
        return shown.mid(5).toUInt();
    }
    void replicate()
    {
        const SeamedMessages messages;
        QTest::mouseClick(control(*m_window, "cmdReplicate"), Qt::LeftButton);
        if (!WaitForReplicateEnd() || SeamedMessages::titles() != QStringList{QStringLiteral("Status")})
            qFatal("Replicate did not finish");
    }
};

QTEST_MAIN(tst_PreviewCommand)
#include "tst_PreviewCommand.moc"
