// Work off the window's thread: its result, or what it threw, reaches the
// callback on the window's thread, and a task cancelled first says nothing.

#include "gui/shell/AsyncTask.h"

#include <QThread>
#include <QtTest>

#include <stdexcept>

using namespace scatterwright;

class tst_AsyncTask final : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void resultAndThrowsReachTheCallbackOnTheWindowsThread_data()
    {
        QTest::addColumn<int>("throws");  // 0 returns, 1 a std::exception, 2 anything else
        QTest::addColumn<QString>("told");
        QTest::newRow("returns") << 0 << QString();
        QTest::newRow("throws a std::exception") << 1 << QStringLiteral("the probe broke");
        QTest::newRow("throws something else") << 2 << QStringLiteral("an unknown exception");
    }

    void resultAndThrowsReachTheCallbackOnTheWindowsThread()
    {
        QFETCH(int, throws);
        QFETCH(QString, told);
        bool called = false;
        QThread* calledOn = nullptr;
        std::optional<TaskOutcome<int>> got;
        QObject receiver;
        const auto task = AsyncTask::RunThenCallback(
            &receiver,
            [throws](const CancelToken&) -> int {
                if (throws == 1)
                    throw std::runtime_error("the probe broke");
                if (throws == 2)
                    throw 42;
                return 7;
            },
            [&](TaskOutcome<int> outcome) {
                called = true;
                calledOn = QThread::currentThread();
                got.emplace(std::move(outcome));
            });
        QTRY_VERIFY_WITH_TIMEOUT(called, 10000);
        QCOMPARE(calledOn, QCoreApplication::instance()->thread());
        QCOMPARE(got->threw(), throws != 0);
        if (throws == 0)
            QCOMPARE(got->result(), 7);
        else
            QCOMPARE(QString::fromStdString(got->whatWasThrown()), told);
        QCOMPARE(got->resultOr([](const std::string&) { return -1; }), throws == 0 ? 7 : -1);
    }

    void aCancelledTaskCallsNothing()
    {
        bool called = false;
        QObject receiver;
        auto task = AsyncTask::RunThenCallback(
            &receiver,
            [](const CancelToken& cancel) -> int {
                while (!cancel.IsCancelled())
                    QThread::msleep(1);
                throw std::runtime_error("stopped");
            },
            [&called](TaskOutcome<int>) { called = true; });
        task->cancel();
        task.reset();  // waits for the worker
        QTest::qWait(50);
        QVERIFY(!called);
    }
};

QTEST_GUILESS_MAIN(tst_AsyncTask)
#include "tst_AsyncTask.moc"
