#pragma once
// Answering the About window's modal showing from inside a test.

#include <QApplication>
#include <QPushButton>
#include <QTimer>
#include <QtTest>

#include <functional>

namespace scatterwright::testing {

// Runs `act` on the modal window as soon as the modal showing has started.
inline void WhenModal(std::function<void(QWidget*)> act)
{
    QTimer::singleShot(0, qApp, [act = std::move(act)] {
        QWidget* modal = QApplication::activeModalWidget();
        QVERIFY(modal);
        act(modal);
    });
}

inline void PressOK(QWidget* about) { about->findChild<QPushButton*>(QStringLiteral("cmdOK"))->click(); }

}  // namespace scatterwright::testing
