// Exit and closing the main window end the program, also from inside the
// minimised drawing's event processing and with other windows open.

#include <QCoreApplication>
#include <QProcess>
#include <QtTest>

class tst_ProgramEnd final : public QObject {
    Q_OBJECT

private slots:
    void programEnds_data();
    void programEnds();
};

void tst_ProgramEnd::programEnds_data()
{
    QTest::addColumn<QString>("mode");
    QTest::addColumn<QString>("did");
    QTest::newRow("Exit during the minimised drawing") << "exit-while-minimised" << "exit while minimised";
    QTest::newRow("closing the main window beside another") << "close-with-other-window" << "closing the main window";
}

void tst_ProgramEnd::programEnds()
{
    QFETCH(QString, mode);
    QFETCH(QString, did);
    QProcess program;
    program.start(QCoreApplication::applicationDirPath() + QStringLiteral("/mainwindow_test_helper"), {mode});
    QVERIFY2(program.waitForStarted(), qPrintable(program.errorString()));
    // A program that does not end is killed, and fails the test, after a minute.
    const bool ended = program.waitForFinished(60000);
    if (!ended)
        program.kill();
    const QString output = QString::fromLocal8Bit(program.readAllStandardOutput());
    QVERIFY2(ended, qPrintable(output));
    QCOMPARE(program.exitStatus(), QProcess::NormalExit);
    QCOMPARE(program.exitCode(), 0);
    QVERIFY2(output.contains(did), qPrintable(output));
    QVERIFY2(output.contains(QLatin1String("ended")), qPrintable(output));
}

QTEST_GUILESS_MAIN(tst_ProgramEnd)
#include "tst_ProgramEnd.moc"
