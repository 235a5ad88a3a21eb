// Recipes on the command line: --save-recipe keeps a run's settings and
// --recipe makes the same run again, options given beside it win, and a
// recipe that cannot be read stops the run before anything is written.

#include "tests/cmdline/CommandLineTesting.h"

#include <QImage>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest>

using namespace scatterwright::testing;

namespace {

// QStringLiteral builds its data at compile time, so the program's path has to come from the build
// as a quoted string literal, not as a value found at run time.
const QString kProgram = QStringLiteral(SCATTERWRIGHT_PROGRAM);

// Splits at each single space and knows no quoting: an argument with a space inside comes apart,
// and two spaces in a row give an empty argument. Values such as a texture are therefore put into
// a list by hand.
QStringList Arguments(const char* text) { return QString::fromLatin1(text).split(QLatin1Char(' ')); }

// The copies of a scene, without the creation comment that tells the minute of the run.
QString Blocks(const QByteArray& scene)
{
    QString text = QString::fromUtf8(scene);
    // The pattern stops before the carriage return, so the line itself and its ending stay.
    // Without the replacement, two equal runs on either side of a full minute would compare as
    // different.
    text.replace(QRegularExpression(QStringLiteral("created by Scatterwright on [^\r]*")), QString());
    return text;
}

}  // namespace

class tst_RecipeCommandLine final : public QObject {
    Q_OBJECT

private slots:
    void init();
    void savedRecipeMakesTheSameRun();
    void optionsOverrideTheRecipe();
    void refusedRecipeWritesNothing_data();
    void refusedRecipeWritesNothing();
    void recipeWithoutWhatARunNeeds();
    void helpNamesTheRecipeOptions();
    void densityMapIsReadFromTheRecipesFolder();
    void recipeStandsCopiesOnAnObjectAsTheOptionsDo();
    void whereCopiesStandIsOneChoiceOfRecipeAndOptions();
    void aRecipeIsNeverSavedOverAFileTheRunUses_data();
    void aRecipeIsNeverSavedOverAFileTheRunUses();
    void aRecipeWritesOnlyBesideItself();

private:
    // The program gets the test's folder, so relative names in the arguments and names passed to
    // file() mean the same files.
    Finished run(const QStringList& arguments) { return RunWithoutDisplay(kProgram, arguments, m_folder->path()); }
    QString file(const char* name) const { return m_folder->filePath(QString::fromLatin1(name)); }
    // A failing QVERIFY in here returns from this helper, not from the test that called it; the
    // failure is recorded, but the test goes on with its next line. The file is closed on return,
    // so its text is on disk before a program is run.
    void write(const char* name, const QByteArray& text)
    {
        QFile out(file(name));
        QVERIFY(out.open(QIODevice::WriteOnly) && out.write(text) == text.size());
    }

    // Held by pointer because a QTemporaryDir cannot be assigned: init() replaces the object, and
    // destroying the old one removes its folder from disk.
    std::unique_ptr<QTemporaryDir> m_folder;
};

void tst_RecipeCommandLine::init()
{
    m_folder = std::make_unique<QTemporaryDir>();
    QVERIFY(CopyDataFiles(m_folder->path()));
}

// Four runs with the same settings: one whose recipe cannot be written, a dry run, a real run, and
// a replay from the recipe alone. Each later step relies on the files the earlier ones left in the
// folder "kept".
void tst_RecipeCommandLine::savedRecipeMakesTheSameRun()
{
    write("ring.inc", "#declare Ring = torus { 1, 0.25 }\n");
    const QStringList settings = Arguments("--include ring.inc --object Ring --copies 40 --seed 42 --turn y "
                                           "--apart 2.5 --sizes 1,2 --area -20,0,-20,20,3,20");
    // Built as a list because the value holds spaces. Its line break also makes the recipe carry a
    // text of more than one line through saving and reading.
    const QStringList texture = {QStringLiteral("--texture"), QStringLiteral("finish { phong 1 }\nnormal { dents }")};
    // The folder "kept" does not exist yet, so saving the recipe must fail and the message must
    // name the path.
    const Finished saved = run(QStringList{QStringLiteral("--create"), QStringLiteral("direct.pov")} + settings
                               + texture + Arguments("--save-recipe kept/r.toml --dry-run"));
    QVERIFY2(saved.status != 0, "a recipe in a missing folder was written");
    QVERIFY2(saved.err.contains("kept/r.toml"), saved.err.constData());
    QVERIFY(QDir(m_folder->path()).mkdir(QStringLiteral("kept")));
    // The include file beside each scene, as a run from the command line needs it.
    write("kept/ring.inc", "#declare Ring = torus { 1, 0.25 }\n");
    const Finished dry = run(QStringList{QStringLiteral("--create"), QStringLiteral("kept/direct.pov")} + settings
                             + texture + Arguments("--save-recipe kept/r.toml --dry-run"));
    // Standard error is compared before the status so that a failing run shows its message in the
    // test log.
    QCOMPARE(dry.err, QByteArray());
    QCOMPARE(dry.status, 0);
    QVERIFY2(!QFile::exists(file("kept/direct.pov")), "a dry run wrote its scene");
    const QString recipe = QString::fromUtf8(FileContent(file("kept/r.toml")));
    // The scene was given as kept/direct.pov, but the recipe lies in the same folder and names the
    // scene relative to itself, as direct.pov.
    QVERIFY2(recipe.contains(QStringLiteral("file = 'direct.pov'")), qPrintable(recipe));
    QVERIFY2(recipe.contains(QStringLiteral("seed = 42")), qPrintable(recipe));

    const Finished direct = run(QStringList{QStringLiteral("--create"), QStringLiteral("kept/direct.pov")} + settings
                                + texture + Arguments("--save-recipe kept/again.toml"));
    QCOMPARE(direct.err, QByteArray());
    // Byte for byte the same recipe, so a dry run saves just what a real run with these settings
    // saves.
    QCOMPARE(FileContent(file("kept/again.toml")), FileContent(file("kept/r.toml")));
    const QString directBlocks = Blocks(FileContent(file("kept/direct.pov")));
    // The replay writes to the same name. With the first scene moved away, the comparison at the
    // end can't read the old file and pass by mistake.
    QVERIFY(QFile::rename(file("kept/direct.pov"), file("kept/first.pov")));

    const Finished replayed = run(Arguments("--recipe kept/r.toml"));
    QCOMPARE(replayed.err, QByteArray());
    QCOMPARE(replayed.status, 0);
    // Guards the comparison below: two scenes that both lack their copies would also be equal.
    QCOMPARE(directBlocks.count(QStringLiteral("object { Ring")), 40);
    QCOMPARE(Blocks(FileContent(file("kept/direct.pov"))), directBlocks);
}

void tst_RecipeCommandLine::optionsOverrideTheRecipe()
{
    // The recipe sets values that the options replace (mode, file, copies, seed, turn) and two
    // that they leave alone (object and color), so both sides of the merge show in the result.
    write("r.toml", "format = 1\n[scene]\nmode = \"create\"\nfile = \"from-recipe.pov\"\nobject = \"Ring\"\n"
                    "copies = 30\n[look]\ncolor = \"Red\"\n[placement]\nseed = 42\nturn = \"y\"\n");
    const Finished overridden = run(Arguments("--recipe r.toml --append mine.pov --copies 5 --seed 7 --turn xz"));
    QCOMPARE(overridden.err, QByteArray());
    QCOMPARE(overridden.status, 0);
    QVERIFY(!QFile::exists(file("from-recipe.pov")));
    // The merged settings written out as plain options. The object and the color come from the
    // recipe, the rest from the options of the run above.
    const Finished direct =
        run(Arguments("--append direct.pov --object Ring --copies 5 --color Red --seed 7 --turn xz"));
    QCOMPARE(direct.err, QByteArray());
    const QString blocks = Blocks(FileContent(file("mine.pov")));
    // Red is named in the recipe alone and 5 on the command line alone, so this count fails if
    // either source is lost.
    QCOMPARE(blocks.count(QStringLiteral("pigment { Red }")), 5);
    QCOMPARE(blocks, Blocks(FileContent(file("direct.pov"))));
}

void tst_RecipeCommandLine::refusedRecipeWritesNothing_data()
{
    QTest::addColumn<QByteArray>("recipe");
    // The column holds a regular expression, hence the escaped brackets in the rows. Only the
    // parser's own wording after "not TOML:" is left open, as .+, which does not run across a line
    // break.
    QTest::addColumn<QString>("message");  // all of standard error

    QTest::newRow("not TOML") << QByteArray("[scene]\nobject = \"Ring\ncopies = 3\n")
                              << QStringLiteral("^scatterwright: r.toml:2: not TOML: .+\n$");
    QTest::newRow("unknown key") << QByteArray("[look]\ncolour = \"Red\"\n")
                                 << QStringLiteral(
                                        "^scatterwright: r.toml:2: unknown key \"colour\" in \\[look\\].\n$");
    QTest::newRow("wrong type") << QByteArray("[placement]\n\non_floor = \"yes\"\n")
                                << QStringLiteral(
                                       "^scatterwright: r.toml:3: placement.on_floor must be true or false.\n$");
    // 40000 is the second of the three numbers, so the message has to say Y, and it lies above the
    // upper bound of 32767.
    QTest::newRow("out of range") << QByteArray("[area]\nto = [100, 40000, 100]\n")
                                  << QStringLiteral("^scatterwright: r.toml:2: area.to Y: \"40000\" is not a whole "
                                                    "number from -32768 to 32767.\n$");
}

void tst_RecipeCommandLine::refusedRecipeWritesNothing()
{
    QFETCH(QByteArray, recipe);
    QFETCH(QString, message);
    write("r.toml", recipe);
    // The options alone name a scene, an object and a number of copies, so it is the recipe that
    // stops the run. Asking for a saved recipe checks that this file is held back too.
    const Finished refused = run(Arguments("--recipe r.toml --create s.pov --object Ring --copies 2 "
                                           "--save-recipe saved.toml"));
    QCOMPARE(refused.status, 1);
    QVERIFY2(QRegularExpression(message).match(QString::fromUtf8(refused.err)).hasMatch(), refused.err.constData());
    QVERIFY(!QFile::exists(file("s.pov")));
    QVERIFY(!QFile::exists(file("saved.toml")));
    // Counting catches a file left under a name the two checks above do not ask for.
    QCOMPARE(QDir(m_folder->path()).entryList(QDir::Files).size(), 3);  // the data files and the recipe
}

void tst_RecipeCommandLine::recipeWithoutWhatARunNeeds()
{
    write("r.toml", "[scene]\nobject = \"Ring\"\n");
    const Finished noScene = run(Arguments("--recipe r.toml --copies 2"));
    QCOMPARE(noScene.status, 2);
    QVERIFY2(noScene.err.startsWith("scatterwright: r.toml: the recipe names no scene file: give --create SCENE or "
                                    "--append SCENE."),
             noScene.err.constData());
    const Finished noCopies = run(Arguments("--recipe r.toml --create s.pov"));
    QCOMPARE(noCopies.status, 2);
    QVERIFY2(noCopies.err.contains("--copies N"), noCopies.err.constData());
    QVERIFY(!QFile::exists(file("s.pov")));
}

void tst_RecipeCommandLine::aRecipeIsNeverSavedOverAFileTheRunUses_data()
{
    QTest::addColumn<QString>("arguments");
    QTest::addColumn<QString>("saved");  // the file the recipe would replace
    QTest::addColumn<QString>("over");   // as the refusal names it

    QTest::newRow("the appended scene") << "--append scene.pov --object Ring --copies 5" << "scene.pov"
                                        << "the scene file \"scene.pov\"";
    QTest::newRow("the scene to create") << "--create new.pov --include ring.inc --object Ring --copies 5"
                                         << "./new.pov" << "the scene file \"new.pov\"";
    QTest::newRow("the include") << "--create new.pov --include ring.inc --object Ring --copies 5" << "ring.inc"
                                 << "the include file";
    QTest::newRow("a file the appended scene includes")
        << "--append scene.pov --object Ring --copies 5" << "ring.inc" << "a file the scene includes";
    QTest::newRow("a file the include includes")
        << "--create new.pov --include ring.inc --object Ring --copies 5" << "parts.inc" << "a file the scene includes";
    QTest::newRow("Basic.dat") << "--create new.pov --include ring.inc --object Ring --copies 5" << "Basic.dat"
                               << "the basic scene text \"Basic.dat\"";
    QTest::newRow("the catalogue") << "--create new.pov --include ring.inc --object Ring --copies 5" << "Colors.mdb"
                                   << "the colour catalogue \"Colors.mdb\"";
    QTest::newRow("the density map") << "--create new.pov --include ring.inc --object Ring --copies 5 --density map.png"
                                     << "map.png" << "the density map \"map.png\"";
    QTest::newRow("the recipe read") << "--recipe r.toml" << "r.toml" << "the recipe read \"r.toml\"";
}

void tst_RecipeCommandLine::aRecipeIsNeverSavedOverAFileTheRunUses()
{
    QFETCH(QString, arguments);
    QFETCH(QString, saved);
    QFETCH(QString, over);
    write("parts.inc", "#declare RingRadius = 1;\n");
    write("ring.inc", "#include \"parts.inc\"\n#declare Ring = torus { RingRadius, 0.25 }\n");
    write("scene.pov", "#include \"ring.inc\"\r\n");
    write("r.toml", "[scene]\nmode = \"create\"\nfile = \"new.pov\"\ninclude = \"ring.inc\"\nobject = \"Ring\"\n"
                    "copies = 3\n");
    QImage map(2, 2, QImage::Format_Grayscale8);
    map.fill(255);
    QVERIFY(map.save(file("map.png")));
    const QByteArray before = FileContent(m_folder->filePath(saved));
    const Finished refused = run(arguments.split(QLatin1Char(' ')) + QStringList{QStringLiteral("--save-recipe"), saved});
    QCOMPARE(refused.status, 1);
    QVERIFY2(refused.err.startsWith(("scatterwright: --save-recipe " + saved + ": the recipe would be saved over " + over)
                                        .toUtf8()),
             refused.err.constData());
    QVERIFY2(refused.err.endsWith(", which the run uses; give the recipe a name of its own.\n"), refused.err.constData());
    QCOMPARE(FileContent(m_folder->filePath(saved)), before);
    QVERIFY(!QFile::exists(file("new.pov")));
    QCOMPARE(FileContent(file("scene.pov")), QByteArray("#include \"ring.inc\"\r\n"));

    const Finished unnamed = run(Arguments("--append scene.pov --object Ring --copies 5 --save-recipe="));
    QCOMPARE(unnamed.status, 2);
    QVERIFY2(unnamed.err.startsWith("scatterwright: --save-recipe needs the name of the recipe file to write.\n"),
             unnamed.err.constData());
    QCOMPARE(FileContent(file("scene.pov")), QByteArray("#include \"ring.inc\"\r\n"));
}

void tst_RecipeCommandLine::aRecipeWritesOnlyBesideItself()
{
    QVERIFY(QDir(m_folder->path()).mkdir(QStringLiteral("shared")));
    write("victim.txt", "the user's own\n");
    write("shared/r.toml", "[scene]\nmode = \"append\"\nfile = \"../victim.txt\"\nobject = \"Ring\"\ncopies = 2\n"
                           "[look]\ntexture = \"}\\necho evil\\n{\"\n");
    const Finished refused = run(Arguments("--recipe shared/r.toml"));
    QCOMPARE(refused.status, 1);
    QCOMPARE(refused.err, QByteArray("scatterwright: shared/r.toml:3: scene.file \"../victim.txt\" lies outside the "
                                     "recipe's folder, where a recipe may not write; name the scene file on the "
                                     "command line beside --recipe, or give a name in the recipe's folder.\n"));
    QCOMPARE(FileContent(file("victim.txt")), QByteArray("the user's own\n"));
    // Named by the user beside --recipe, a scene may lie anywhere.
    write("shared/plain.toml", "[scene]\nmode = \"append\"\nfile = \"../mine.pov\"\nobject = \"Ring\"\ncopies = 2\n");
    QCOMPARE(run(Arguments("--recipe shared/plain.toml")).status, 1);
    const Finished named = run(Arguments("--recipe shared/plain.toml --append mine.pov"));
    QCOMPARE(named.err, QByteArray());
    QCOMPARE(named.status, 0);
    QCOMPARE(FileContent(file("mine.pov")).count("object { Ring"), 2);
}

void tst_RecipeCommandLine::helpNamesTheRecipeOptions()
{
    const Finished help = run({QStringLiteral("--help")});
    QCOMPARE(help.status, 0);
    for (const char* option : {"--recipe <FILE>", "--save-recipe <FILE>", "--dry-run", "--density <IMAGE>"})
        QVERIFY2(help.out.contains(option), option);
}

// The picture is written by Qt, another PNG writer than the libpng the program reads with.
void tst_RecipeCommandLine::densityMapIsReadFromTheRecipesFolder()
{
    QVERIFY(QDir(m_folder->path()).mkdir(QStringLiteral("kept")));
    // One black pixel on the left and one white on the right. Stretched over an area from 0 to
    // 100, black covers x below 50.
    QImage half(2, 1, QImage::Format_Grayscale8);
    half.setPixel(0, 0, qRgb(0, 0, 0));
    half.setPixel(1, 0, qRgb(255, 255, 255));
    QVERIFY(half.save(file("kept/half.png"), "PNG"));
    const Finished saved =
        run(Arguments("--create kept/s.pov --object Ring --copies 300 --seed 5 --area 0,0,0,100,0,100 "
                      "--density kept/half.png --save-recipe kept/r.toml --dry-run"));
    QCOMPARE(saved.err, QByteArray());
    // The option said kept/half.png; the recipe keeps the name as seen from its own folder. On the
    // replay the scene's comment gives the path from the working folder again, so the name was
    // resolved against the recipe's place.
    QVERIFY(FileContent(file("kept/r.toml")).contains("density_map = 'half.png'"));
    const Finished replayed = run(Arguments("--recipe kept/r.toml"));
    QCOMPARE(replayed.err, QByteArray());
    const QString scene = QString::fromUtf8(FileContent(file("kept/s.pov")));
    QVERIFY2(scene.contains(QStringLiteral("// Placement: seed=5 density=\"kept/half.png\"")),
             qPrintable(scene.left(400)));
    // With this many copies a map that was ignored would surely put some in the left half, so
    // finding none there means something.
    QCOMPARE(scene.count(QStringLiteral("object { Ring")), 300);
    // Matches whole x values from 0 to 49: "translate < 7, " and "translate < 49, " are hits,
    // "translate < 50, " is not.
    const QRegularExpression leftHalf(QStringLiteral("translate < ([0-9]|[1-4][0-9]), "));
    QVERIFY2(!leftHalf.match(scene).hasMatch(), qPrintable(leftHalf.match(scene).captured(0)));
}

// A ball whose top part is the ground: its slope grows away from the middle,
// so that the steepest slope and the heights both leave out some of it.
void tst_RecipeCommandLine::recipeStandsCopiesOnAnObjectAsTheOptionsDo()
{
    // The ball's top is at y = -80 + 100 = 20, above x = z = 50. Heights from 10 to 19.5 leave a
    // ring around it, from about 10 to 44 units away from the middle.
    write("ground.inc", "#declare Ring = torus { 1, 0.25 }\n#declare Hill = sphere { <50, -80, 50>, 100 }\n");
    const QStringList settings = Arguments("--include ground.inc --object Ring --copies 25 --seed 11 --turn y "
                                           "--area 0,0,0,100,0,100 --on Hill --align 0.5 --max-slope 40 "
                                           "--heights 10,19.5");
    const Finished direct = run(QStringList{QStringLiteral("--create"), QStringLiteral("direct.pov")} + settings
                                + Arguments("--save-recipe r.toml"));
    QCOMPARE(direct.err, QByteArray());
    QCOMPARE(direct.status, 0);
    const QByteArray recipe = FileContent(file("r.toml"));
    // The line breaks on both sides make each text match a whole line, so a longer key that merely
    // ends in "on" does not count.
    for (const char* line : {"\non = 'Hill'\n", "\nalign = 0.5\n", "\nmax_slope = 40\n", "\nheights = [ 10, 19.5 ]\n"})
        QVERIFY2(recipe.contains(line), recipe.constData());
    const QString directBlocks = Blocks(FileContent(file("direct.pov")));
    QCOMPARE(directBlocks.count(QStringLiteral("object { Ring")), 25);
    QVERIFY2(directBlocks.contains(QStringLiteral("on=Hill align=0.5 max-slope=40 heights=10,19.5")),
             qPrintable(directBlocks.left(400)));
    QVERIFY(QFile::rename(file("direct.pov"), file("first.pov")));

    const Finished replayed = run(Arguments("--recipe r.toml"));
    QCOMPARE(replayed.err, QByteArray());
    QCOMPARE(replayed.status, 0);
    QCOMPARE(Blocks(FileContent(file("direct.pov"))), directBlocks);
}

void tst_RecipeCommandLine::whereCopiesStandIsOneChoiceOfRecipeAndOptions()
{
    write("ground.inc", "#declare Ring = torus { 1, 0.25 }\n#declare Land = box { <0, -1, 0>, <100, 0, 100> }\n");
    const QByteArray scene = "[scene]\nmode = \"create\"\ninclude = \"ground.inc\"\nobject = \"Ring\"\ncopies = 4\n"
                             "[area]\nto = [100, 0, 100]\n[placement]\nturn = \"y\"\n";
    write("floor.toml", scene + "on_floor = true\n");
    write("object.toml", scene + "on = \"Land\"\nmax_slope = 10\n");
    write("upright.toml", scene);

    const Finished onObject = run(Arguments("--recipe floor.toml --create a.pov --on Land"));
    QCOMPARE(onObject.err, QByteArray());
    QVERIFY2(FileContent(file("a.pov")).contains("// Placement: turn=y on=Land\r\n"),
             FileContent(file("a.pov")).constData());

    const Finished onFloor = run(Arguments("--recipe object.toml --create b.pov --on-floor"));
    QCOMPARE(onFloor.err, QByteArray());
    QVERIFY2(FileContent(file("b.pov")).contains("// Placement: turn=y floor=on\r\n"),
             FileContent(file("b.pov")).constData());

    const Finished aligned = run(Arguments("--recipe upright.toml --create c.pov --align 0.5"));
    QCOMPARE(aligned.status, 2);
    QVERIFY2(aligned.err.contains("--align goes with --on OBJECT or --over OBJECT only: the recipe names no object to stand on."),
             aligned.err.constData());
    QVERIFY(!QFile::exists(file("c.pov")));
}

// Sets up a QCoreApplication without a GUI, which is enough because QImage works without one. The
// moc file is included below because the Q_OBJECT class is defined in this source file.
QTEST_GUILESS_MAIN(tst_RecipeCommandLine)
#include "tst_RecipeCommandLine.moc"
