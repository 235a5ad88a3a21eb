#pragma once
// Answering a modal window (a message box, a dialog, the About window) from
// inside a Qt test: the test arranges the answer first, then does what shows
// the window, and the window's own event loop gives the answer.
//
// A test that answers modals fails, never hangs: the modal answered is closed
// even when the answer's checks failed or forgot to close it, an answer whose
// modal never comes fails the test after kModalDeadline, and a modal nobody
// answers is put away with a failure that names it.

#include <QApplication>
#include <QByteArray>
#include <QDialog>
#include <QElapsedTimer>
#include <QPointer>
#include <QPushButton>
#include <QTimer>
#include <QWidget>
#include <QtTest>

#include <chrono>
#include <deque>
#include <functional>
#include <source_location>

namespace scatterwright::testing {

// When the first look for the window comes. Right at the first turn of the
// window's own event loop, for a window that the test's own call shows; a
// moment later (10 ms) for one that a menu or a click shows, whose events
// settle first.
enum class FirstLook { AtOnce, AfterAMoment };

// How long an arranged answer waits for its modal, and how long a modal
// nobody answers may stay up before it is put away.
inline constexpr std::chrono::milliseconds kModalDeadline{20000};
inline constexpr std::chrono::milliseconds kUnansweredModalGrace{3000};

namespace modal_answer_detail {

inline QString Describe(QWidget* modal)
{
    return QStringLiteral("%1 \"%2\" (%3)")
        .arg(QString::fromLatin1(modal->metaObject()->className()), modal->windowTitle(), modal->objectName());
}

// Rejects a dialog, closes any other window; either ends the modal's own event loop.
inline void PutAway(QWidget* modal)
{
    if (auto* dialog = qobject_cast<QDialog*>(modal))
        dialog->reject();
    else
        modal->close();
}

inline void Fail(const QString& message, const std::source_location& where)
{
    QTest::qFail(qPrintable(message), where.file_name(), static_cast<int>(where.line()));
}

// The test function and its row of data.
inline QByteArray CurrentTest()
{
    return QByteArray(QTest::currentTestFunction()) + '/' + QTest::currentDataTag();
}

struct Answer {
    std::function<void(QWidget*)> answer;
    std::source_location where;
    QElapsedTimer since;
};

// The answers arranged in one test function, in order, and the one watch that
// gives them: only one runs at a time, so that two answers cannot both take
// the same window, and a window that shows with no answer left is noticed.
class Watch final : public QObject {
public:
    static Watch& For(FirstLook firstLook)
    {
        static QPointer<Watch> watch;
        if (!watch || watch->m_askedIn != CurrentTest()) {
            if (watch)
                watch->end();
            watch = new Watch(qApp);
        }
        if (firstLook == FirstLook::AtOnce)
            watch->m_poll.setInterval(0);
        return *watch;
    }

    void arrange(std::function<void(QWidget*)> answer, const std::source_location& where)
    {
        Answer arranged{std::move(answer), where, {}};
        arranged.since.start();
        m_answers.push_back(std::move(arranged));
        if (!m_poll.isActive())
            m_poll.start();
    }

private:
    explicit Watch(QObject* parent) : QObject(parent), m_askedIn(CurrentTest())
    {
        m_poll.setInterval(10);
        QObject::connect(&m_poll, &QTimer::timeout, this, [this] { look(); });
    }

    void look()
    {
        m_poll.setInterval(10);
        if (m_askedIn != CurrentTest()) {
            // Answers still arranged when the test is over had no modal to
            // answer; the test's own checks tell whether one was due.
            end();
            return;
        }
        m_answering.removeAll(QPointer<QWidget>());
        QWidget* modal = QApplication::activeModalWidget();
        if (!modal || !modal->isVisible()) {
            m_unanswered = nullptr;
            if (!m_answers.empty() && m_answers.front().since.elapsed() > kModalDeadline.count()) {
                Fail(QStringLiteral("No modal window came within %1 s of this answer being arranged")
                         .arg(kModalDeadline.count() / 1000),
                     m_answers.front().where);
                m_answers.pop_front();
            }
            return;
        }
        if (m_answering.contains(modal))
            return;
        if (m_answers.empty()) {
            if (modal != m_unanswered) {
                m_unanswered = modal;
                m_unansweredSince.start();
            } else if (m_unansweredSince.elapsed() > kUnansweredModalGrace.count()) {
                Fail(QStringLiteral("A modal window that no answer was arranged for was put away: %1")
                         .arg(Describe(modal)),
                     std::source_location::current());
                m_unanswered = nullptr;
                PutAway(modal);
            }
            return;
        }
        // A modal stays taken while its answer runs, also while a modal that
        // the answer opened inside it is answered in turn.
        const QPointer<QWidget> answered(modal);
        m_answering.append(answered);
        // From a timer of its own: Qt does not fire a timer again inside its
        // own slot, and the poll must go on looking for any modal the answer
        // opens inside this one.
        QTimer::singleShot(0, this, [this, answered, answer = std::move(m_answers.front().answer)] {
            if (answered)
                answer(answered);
            // Closed whether the answer's checks passed or failed half-way, so
            // that the window's event loop ends and the test with it.
            if (answered && answered->isVisible() && QApplication::activeModalWidget() == answered)
                PutAway(answered);
            m_answering.removeOne(answered);
        });
        m_answers.pop_front();
    }

    void end()
    {
        m_answers.clear();
        m_poll.stop();
        deleteLater();
    }

    const QByteArray m_askedIn;
    QTimer m_poll;
    std::deque<Answer> m_answers;
    QList<QPointer<QWidget>> m_answering;
    QPointer<QWidget> m_unanswered;
    QElapsedTimer m_unansweredSince;
};

}  // namespace modal_answer_detail

// Runs `answer` once on the next modal window, as soon as it is shown, and
// closes that window afterwards if the answer left it open. Looking goes on,
// every 10 ms, only while the test function that asked runs, so that a window
// that never came cannot have a later test's window answered. Answers
// arranged one after another take the modals in the order they come.
inline void WhenModalShown(FirstLook firstLook, std::function<void(QWidget*)> answer,
                           const std::source_location where = std::source_location::current())
{
    modal_answer_detail::Watch::For(firstLook).arrange(std::move(answer), where);
}

inline void WhenModalShown(std::function<void(QWidget*)> answer,
                           const std::source_location where = std::source_location::current())
{
    WhenModalShown(FirstLook::AfterAMoment, std::move(answer), where);
}

// Every window of the program names its OK button cmdOK.
inline void PressOK(QWidget* window) { window->findChild<QPushButton*>(QStringLiteral("cmdOK"))->click(); }

}  // namespace scatterwright::testing
