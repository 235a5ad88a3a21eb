#pragma once
// Work that must not hold up the window (POV-Ray measuring an object, a
// preview's scene being written), run on a thread of its own and answered on
// the window's thread: the shape of KeePassXC's AsyncTask::runThenCallback.

#include "engine/system/ChildProcess.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <QObject>
#include <QPointer>

#include <exception>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <type_traits>
#include <utility>

namespace scatterwright {

// What a task's work gave: its result, or what it threw, carried to the
// callback on the event loop's thread as KeePassXC's AsyncTask carries it
// through QFuture, instead of ending the program from the worker.
template <typename Result>
class TaskOutcome final {
public:
    explicit TaskOutcome(Result result) : m_result(std::move(result)) {}
    explicit TaskOutcome(std::exception_ptr thrown) : m_thrown(std::move(thrown)) {}

    bool threw() const { return m_thrown != nullptr; }
    // What the work threw, in words.
    std::string whatWasThrown() const
    {
        try {
            std::rethrow_exception(m_thrown);
        } catch (const std::exception& thrown) {
            return thrown.what();
        } catch (...) {
            return "an unknown exception";
        }
    }
    // The work's result; only when it did not throw.
    Result& result() { return *m_result; }
    // The work's result, or the one made from what it threw in words.
    template <typename FromThrown>
    Result resultOr(FromThrown fromThrown)
    {
        return threw() ? fromThrown(whatWasThrown()) : std::move(*m_result);
    }

private:
    std::optional<Result> m_result;
    std::exception_ptr m_thrown;
};

class AsyncTask final {
public:
    // Runs work(cancel) on a new thread. Its outcome, the result or what it
    // threw, goes to callback on the thread of the event loop, unless
    // receiver is gone or the task was cancelled or destroyed first. The work
    // watches the token it is handed, so that a child it runs ends when the
    // task does.
    template <typename Work, typename Callback>
    static std::unique_ptr<AsyncTask> RunThenCallback(QObject* receiver, Work work, Callback callback)
    {
        std::unique_ptr<AsyncTask> task(new AsyncTask);
        const std::shared_ptr<State> state = task->m_state;
        task->m_worker = std::thread([state, receiver = QPointer<QObject>(receiver), work = std::move(work),
                                      callback = std::move(callback)]() mutable {
            using Result = std::invoke_result_t<Work&, const CancelToken&>;
            std::optional<TaskOutcome<Result>> outcome;
            try {
                outcome.emplace(work(state->cancel));
            } catch (...) {
                outcome.emplace(std::current_exception());
            }
            // The application outlives every window; the guards are read on its thread only.
            QMetaObject::invokeMethod(
                QCoreApplication::instance(),
                [state, receiver, callback = std::move(callback), outcome = std::move(*outcome)]() mutable {
                    if (receiver && !state->dropped)
                        callback(std::move(outcome));
                },
                Qt::QueuedConnection);
        });
        return task;
    }

    AsyncTask(const AsyncTask&) = delete;
    AsyncTask& operator=(const AsyncTask&) = delete;
    // Cancels the work and waits for its thread, so that nothing it started outlives the task.
    ~AsyncTask()
    {
        cancel();
        if (m_worker.joinable())
            m_worker.join();
    }

    // Called on the event loop's thread: the work is told to stop and its result is dropped.
    void cancel()
    {
        m_state->dropped = true;
        m_state->cancel.Cancel();
    }

private:
    struct State {
        CancelToken cancel;
        bool dropped = false;  // read and written on the event loop's thread only
    };

    AsyncTask() : m_state(std::make_shared<State>()) {}

    std::shared_ptr<State> m_state;
    std::thread m_worker;
};

}  // namespace scatterwright
