#pragma once
// Work that must not hold up the window (POV-Ray measuring an object, a
// preview's scene being written), run on a thread of its own and answered on
// the window's thread: the shape of KeePassXC's AsyncTask::runThenCallback.

#include "engine/system/ChildProcess.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <QObject>
#include <QPointer>

#include <memory>
#include <thread>
#include <type_traits>
#include <utility>

namespace scatterwright {

class AsyncTask final {
public:
    // Runs work(cancel) on a new thread. Its result goes to callback on the
    // thread of the event loop, unless receiver is gone or the task was
    // cancelled or destroyed first. The work watches the token it is handed,
    // so that a child it runs ends when the task does.
    template <typename Work, typename Callback>
    static std::unique_ptr<AsyncTask> RunThenCallback(QObject* receiver, Work work, Callback callback)
    {
        std::unique_ptr<AsyncTask> task(new AsyncTask);
        const std::shared_ptr<State> state = task->m_state;
        task->m_worker = std::thread([state, receiver = QPointer<QObject>(receiver), work = std::move(work),
                                      callback = std::move(callback)]() mutable {
            auto result = work(state->cancel);
            // The application outlives every window; the guards are read on its thread only.
            QMetaObject::invokeMethod(
                QCoreApplication::instance(),
                [state, receiver, callback = std::move(callback), result = std::move(result)]() mutable {
                    if (receiver && !state->dropped)
                        callback(std::move(result));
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
