#pragma once
// Answering a modal window (a message box, a dialog, the About window) from
// inside a Qt test: the test arranges the answer first, then does what shows
// the window, and the window's own event loop gives the answer.

#include <QApplication>
#include <QByteArray>
#include <QPushButton>
#include <QTimer>
#include <QWidget>
#include <QtTest>

#include <functional>

namespace scatterwright::testing {

// When the first look for the window comes. Right at the first turn of the
// window's own event loop, for a window that the test's own call shows; a
// moment later (10 ms) for one that a menu or a click shows, whose events
// settle first.
enum class FirstLook { AtOnce, AfterAMoment };

// Runs `answer` once on the next modal window, as soon as it is shown.
// Looking goes on, every 10 ms, only while the test function that asked runs,
// so that a window that never came cannot have a later test's window answered.
inline void WhenModalShown(FirstLook firstLook, std::function<void(QWidget*)> answer)
{
    auto* poll = new QTimer(qApp);
    poll->setInterval(firstLook == FirstLook::AtOnce ? 0 : 10);
    const QByteArray askedIn = QTest::currentTestFunction();
    QObject::connect(poll, &QTimer::timeout, poll, [poll, askedIn, answer = std::move(answer)] {
        if (askedIn != QTest::currentTestFunction()) {
            poll->stop();
            poll->deleteLater();
            return;
        }
        QWidget* modal = QApplication::activeModalWidget();
        if (!modal || !modal->isVisible()) {
            poll->setInterval(10);
            return;
        }
        poll->stop();
        poll->deleteLater();
        answer(modal);
    });
    poll->start();
}

inline void WhenModalShown(std::function<void(QWidget*)> answer)
{
    WhenModalShown(FirstLook::AfterAMoment, std::move(answer));
}

// Every window of the program names its OK button cmdOK.
inline void PressOK(QWidget* window) { window->findChild<QPushButton*>(QStringLiteral("cmdOK"))->click(); }

}  // namespace scatterwright::testing
