// Help > Instructions names every item of the Scatter menu and every option
// of the command line. Both lists come from the program itself, the menu from
// the main window and the options from --help, so that an item or an option
// added later must be added to scatwrt.dat too.

#include "tests/cmdline/CommandLineTesting.h"
#include "tests/mainwindow/MainWindowTesting.h"

#include <QAction>
#include <QMenu>
#include <QMenuBar>
#include <QRegularExpression>
#include <QtTest>

using namespace scatterwright;
using namespace scatterwright::testing;

namespace {

QString ShippedInstructions()
{
    return QString::fromUtf8(readFile(qEnvironmentVariable("SCATTERWRIGHT_SOURCE_DIR") + QStringLiteral("/data/scatwrt.dat")));
}

// A menu item's caption as a reader meets it in text: no access key marker and
// no trailing ellipsis.
QString CaptionInText(QString caption)
{
    caption.remove(QLatin1Char('&'));
    for (const QString& ellipsis : {QStringLiteral("\u2026"), QStringLiteral("...")})
        if (caption.endsWith(ellipsis))
            caption.chop(ellipsis.size());
    return caption;
}

// True when `text` names `option` as a word of its own: "--on" in "--on Hill",
// not in "--on-floor".
bool NamesOption(const QString& text, const QString& option)
{
    const QRegularExpression named(QRegularExpression::escape(option) + QStringLiteral("(?![A-Za-z0-9-])"));
    return named.match(text).hasMatch();
}

}  // namespace

class tst_InstructionsCover final : public QObject {
    Q_OBJECT

private slots:
    void namesEveryScatterMenuItem();
    void namesEveryCommandLineOption();
    void optionsAreMatchedAsWholeWords();
};

void tst_InstructionsCover::namesEveryScatterMenuItem()
{
    const QString instructions = ShippedInstructions();
    QVERIFY(!instructions.isEmpty());
    frmMain window(FindProgramPaths());
    QMenu* scatter = window.menuBar()->findChild<QMenu*>(QStringLiteral("Scatter"));
    QVERIFY(scatter);
    QStringList items;
    for (QAction* action : scatter->actions())
        if (!action->isSeparator())
            items << CaptionInText(action->text());
    QVERIFY2(items.size() >= 5, qPrintable(items.join(QStringLiteral(", "))));
    QStringList missing;
    for (const QString& item : items)
        if (!instructions.contains(QStringLiteral("Scatter > ") + item))
            missing << QStringLiteral("Scatter > ") + item;
    QVERIFY2(missing.isEmpty(), qPrintable(QStringLiteral("scatwrt.dat never names ") + missing.join(QStringLiteral(", "))));
}

void tst_InstructionsCover::namesEveryCommandLineOption()
{
    const QString instructions = ShippedInstructions();
    QVERIFY(!instructions.isEmpty());
    const Finished help = RunWithoutDisplay(QStringLiteral(SCATTERWRIGHT_PROGRAM), {QStringLiteral("--help")},
                                            QDir::currentPath());
    QCOMPARE(help.status, 0);
    QStringList options;
    static const QRegularExpression option(QStringLiteral("--[a-z][a-z0-9-]*"));
    for (const QRegularExpressionMatch& match : option.globalMatch(QString::fromUtf8(help.out)))
        if (!options.contains(match.captured()))
            options << match.captured();
    // Every option of the program, with those that stand for no field of the window.
    for (const char* expected : {"--help", "--version", "--create", "--append", "--object", "--copies", "--dry-run"})
        QVERIFY2(options.contains(QLatin1String(expected)), expected);
    QStringList missing;
    for (const QString& name : options)
        if (!NamesOption(instructions, name))
            missing << name;
    QVERIFY2(missing.isEmpty(), qPrintable(QStringLiteral("scatwrt.dat never names ") + missing.join(QStringLiteral(", "))));
}

void tst_InstructionsCover::optionsAreMatchedAsWholeWords()
{
    QVERIFY(NamesOption(QStringLiteral("stand on it with --on Hill."), QStringLiteral("--on")));
    QVERIFY(NamesOption(QStringLiteral("(--on)"), QStringLiteral("--on")));
    QVERIFY(!NamesOption(QStringLiteral("--on-floor and --only"), QStringLiteral("--on")));
    QVERIFY(!NamesOption(QStringLiteral("--apart"), QStringLiteral("--apart-by")));
}

QTEST_MAIN(tst_InstructionsCover)
#include "tst_InstructionsCover.moc"
