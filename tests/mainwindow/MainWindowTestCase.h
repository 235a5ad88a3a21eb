#pragma once
// The fixture of the tests that drive the main window through its controls:
// each test function starts in a fresh working folder with a shown main
// window, and ends with the window closed before the folder goes.

#include "tests/mainwindow/MainWindowTesting.h"

#include <QObject>

#include <memory>

namespace scatterwright::testing {

class MainWindowTestCase : public QObject {
    Q_OBJECT

private slots:
    void init()
    {
        m_folder = std::make_unique<TemporaryWorkingDir>();
        m_window = shownMainWindowWithColours();
    }
    void cleanup()
    {
        m_window.reset();
        m_folder.reset();
        MsgBoxSeam::deactivate();
    }

protected:
    std::unique_ptr<TemporaryWorkingDir> m_folder;
    std::unique_ptr<frmMain> m_window;
};

}  // namespace scatterwright::testing
