#pragma once
// Helpers shared by the main window's tests.

#include "engine/system/ProgramPaths.h"
#include "gui/shell/MessageBox.h"
#include "gui/mainwindow/frmMain.h"
#include "tests/support/ModalAnswer.h"
#include "tests/support/NamedControl.h"
#include "tests/support/TemporaryWorkingDir.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <functional>
#include <memory>

namespace scatterwright::testing {

// Message boxes answered without a window for the life of the object.
struct SeamedMessages {
    SeamedMessages() { MsgBoxSeam::activate(); }
    ~SeamedMessages() { MsgBoxSeam::deactivate(); }
    SeamedMessages(const SeamedMessages&) = delete;
    SeamedMessages& operator=(const SeamedMessages&) = delete;

    static QStringList titles()
    {
        QStringList result;
        for (const ShownMessage& message : MsgBoxSeam::shown())
            result << message.title;
        return result;
    }
};

inline void writeFile(const QString& path, const QByteArray& content)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(content) != content.size())
        qFatal("cannot write %s", qPrintable(path));
}

inline QByteArray readFile(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// A shown, active main window, as the user meets it.
inline std::unique_ptr<frmMain> shownMainWindow(const ProgramPaths& paths = FindProgramPaths())
{
    auto window = std::make_unique<frmMain>(paths);
    window->show();
    window->activateWindow();
    if (!QTest::qWaitForWindowActive(window.get()))
        qFatal("main window not active");
    return window;
}

// The same with the shipped colour catalogue loaded, as the program starts,
// so that random colours are drawn from it.
inline std::unique_ptr<frmMain> shownMainWindowWithColours()
{
    ProgramPaths paths = FindProgramPaths();
    paths.catalogue =
        (qEnvironmentVariable("SCATTERWRIGHT_SOURCE_DIR") + QStringLiteral("/data/Colors.mdb")).toStdString();
    auto window = shownMainWindow(paths);
    if (!window->Form_Load())
        qFatal("the shipped colour catalogue %s did not load", paths.catalogue.c_str());
    return window;
}

// Replaces the text of a box by typing, as the user would.
inline void typeInto(QLineEdit* box, const QString& text)
{
    box->setFocus(Qt::MouseFocusReason);
    box->selectAll();
    QTest::keyClick(box, Qt::Key_Delete);
    QTest::keyClicks(box, text);
}

}  // namespace scatterwright::testing
