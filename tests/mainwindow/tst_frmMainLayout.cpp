// The main window as it starts: every control's place, caption and state,
// colours and fonts, the menus, the tab order and the keys of the command.

#include "tests/mainwindow/MainWindowTesting.h"
#include "gui/mainwindow/Shapes.h"
#include "gui/shell/WindowGeometry.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <QtTest>

using namespace scatterwright;
using namespace scatterwright::testing;

namespace {

// Gives the visible text of a control whatever its class calls it, so one table column can serve
// them all. Access key marks stay in, as in "&Replicate !". The drawn shapes match none of the
// casts and give an empty string, which is what their rows expect.
QString captionOf(const QWidget* widget)
{
    if (auto* label = qobject_cast<const QLabel*>(widget))
        return label->text();
    if (auto* box = qobject_cast<const QLineEdit*>(widget))
        return box->text();
    if (auto* box = qobject_cast<const QPlainTextEdit*>(widget))
        return box->toPlainText();
    if (auto* button = qobject_cast<const QAbstractButton*>(widget))
        return button->text();
    if (auto* frame = qobject_cast<const QGroupBox*>(widget))
        return frame->title();
    if (auto* combo = qobject_cast<const QComboBox*>(widget))
        return combo->currentText();
    return QString();
}

// The control that holds the focus, by the name it was given.
QString focusedControl()
{
    // The focus can rest on an inner part of a control that has no name or one of Qt's own "qt_"
    // names, so the search climbs through the parents to the first name given by the program. It
    // gives an empty string when nothing has the focus.
    for (QWidget* widget = QApplication::focusWidget(); widget; widget = widget->parentWidget()) {
        if (!widget->objectName().isEmpty() && !widget->objectName().startsWith(QLatin1String("qt_")))
            return widget->objectName();
    }
    return QString();
}

// Travels through the test table as a plain int and is cast back in controls(), which spares the
// enum a registration with Qt's meta-type system.
enum Kind { Label, TextBox, MultiLineBox, Check, Option, Command, Frame, Combo, Outline, Oval };

}  // namespace

// The window made for each case is built but not shown, which is enough to read places, captions
// and states. Tests that need focus or key presses drop it and take a shown window instead.
class tst_frmMainLayout final : public QObject {
    Q_OBJECT

private slots:
    void init() { m_window = std::make_unique<frmMain>(FindProgramPaths()); }
    void cleanup() { m_window.reset(); }

    void controls_data();
    void controls();
    void colorsAndFonts();
    void windowFrameAndFixedLayout();
    void menus_data();
    void menus();
    void tabOrder_data();
    void tabOrder();
    void arrowKeysMoveBetweenOptions();
    void onlyAltRPressesReplicate();
    void menuAccessKeys();

private:
    std::unique_ptr<frmMain> m_window;
};

// Each row is named after its control, and controls() uses that name to find the widget, so a row
// name is part of the data and must equal the object name.
void tst_frmMainLayout::controls_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("caption");
    // The rectangle only carries four numbers: left, top, width and height in twips. They are not
    // pixels until controls() passes them to TwipsRect.
    QTest::addColumn<QRect>("twips");
    QTest::addColumn<bool>("enabled");
    QTest::addColumn<bool>("visible");
    // 1 checked, 0 not checked, -1 not a check box or option.
    QTest::addColumn<int>("checked");

    // The defaults describe the common case, an enabled and visible control without a check state,
    // so a row spells out only where it differs.
    auto row = [](const char* name, Kind kind, const char* caption, int l, int t, int w, int h, bool enabled = true,
                  bool visible = true, int checked = -1) {
        QTest::newRow(name) << int(kind) << QString::fromUtf8(caption) << QRect(l, t, w, h) << enabled << visible
                            << checked;
    };
    row("Frame1", Frame, "File", 120, 120, 3132, 612);
    // The places of the two options count from the corner of the frame, not of the window. With
    // Frame1 at 120, 120 this one lies at 240, 360 in the client area.
    row("optAppend", Option, "Append", 120, 240, 1332, 252, true, true, 1);
    row("optCreate", Option, "Create", 1800, 240, 1092, 252, true, true, 0);
    row("FileNameLabel", Label, "Filename to", 120, 840, 1092, 252);
    // This label and CreateLabel have the same rectangle and take turns with the mode. The window
    // starts in Append mode, so this one is visible and the other hidden.
    row("AppendToLabel", Label, "Append to", 1200, 840, 972, 252);
    row("CreateLabel", Label, "Create", 1200, 840, 972, 252, true, false);
    row("SelectedFile", TextBox, "", 120, 1080, 3132, 288);
    // Disabled together with its box, because an include file is asked for only in Create mode.
    row("IncludeFileNameLabel", Label, "#Include Filename", 120, 1440, 3132, 252, false);
    row("IncludeFileName", TextBox, "", 120, 1680, 3132, 288, false);
    row("Label2", Label, "Object to Replicate", 120, 2040, 1812, 252);
    row("ObjectName", TextBox, "", 120, 2280, 1812, 288);
    row("Label3", Label, "# of Replications", 120, 2640, 1812, 252);
    row("Replications", TextBox, "", 120, 2880, 1812, 288);
    row("Label4", Label, "Additional Texture Modifiers", 120, 3240, 3132, 252);
    row("Texture", MultiLineBox, "", 120, 3480, 3132, 1572);
    // The outline starts at 240, while the caption Label5 runs from 120 to 372 and so covers part
    // of its top edge. Shape2 and Shape3 are overlaid by their check boxes in the same way, which
    // is why the stacking order matters in colorsAndFonts().
    row("Shape1", Outline, "", 3480, 240, 2892, 1212);
    row("Label5", Label, "Area Limits (Box)", 3600, 120, 1572, 252);
    row("Label6", Label, "X", 3600, 360, 252, 252);
    row("AreaX1", TextBox, "0", 3840, 360, 492, 288);
    row("Label7", Label, "Y", 4560, 360, 252, 252);
    row("AreaY1", TextBox, "0", 4800, 360, 492, 288);
    row("Label8", Label, "Z", 5520, 360, 252, 252);
    row("AreaZ1", TextBox, "0", 5760, 360, 492, 288);
    row("Label9", Label, "To", 4800, 720, 492, 252);
    row("Label12", Label, "X", 3600, 1080, 252, 252);
    row("AreaX2", TextBox, "100", 3840, 1080, 492, 288);
    row("Label11", Label, "Y", 4560, 1080, 252, 252);
    row("AreaY2", TextBox, "25", 4800, 1080, 492, 288);
    row("Label10", Label, "Z", 5520, 1080, 252, 252);
    row("AreaZ2", TextBox, "100", 5760, 1080, 492, 288);
    row("Shape2", Outline, "", 3480, 1680, 2892, 972);
    // Checked at the start, so the colour label and list below it are disabled. The size limits
    // are enabled although their box is checked too, as that rule runs the other way.
    row("RandomObjectColors", Check, "Random Object Colors", 3600, 1560, 2292, 252, true, true, 1);
    row("LabelObjectColor", Label, "Color", 3720, 1920, 2412, 252, false);
    row("ObjectColor", Combo, "Red", 3720, 2160, 2412, 288, false);
    row("Shape3", Outline, "", 3480, 2880, 2892, 1092);
    row("RandomObjectSizes", Check, "Random Object Sizes", 3600, 2760, 2172, 252, true, true, 1);
    row("LabelMinObjectSize", Label, "Minimum Size", 3840, 3120, 1212, 252);
    row("MinObjectSize", TextBox, "1", 5160, 3120, 852, 288);
    row("LabelMaxObjectSize", Label, "Maximum Size", 3840, 3480, 1212, 252);
    row("MaxObjectSize", TextBox, "5", 5160, 3480, 852, 288);
    row("RandomObjectRotation", Check, "Random Object Rotation", 3600, 4200, 2412, 252, true, true, 1);
    row("cmdReplicate", Command, "&Replicate !", 4080, 4680, 1692, 372);
    // This label and the two controls after it are hidden at the start. They overlap on purpose:
    // the number lies inside the oval, which spans 2160 to 3252 across and 2280 to 3132 down, and
    // the label covers its upper part.
    row("ObjectNoLabel", Label, "Creating Object #", 2160, 2040, 1092, 492, true, false);
    row("ObjectNoCir", Oval, "", 2160, 2280, 1092, 852, true, false);
    row("ObjectNo", Label, "", 2280, 2520, 852, 372, true, false);
}

void tst_frmMainLayout::controls()
{
    QFETCH(int, kind);
    QFETCH(QString, caption);
    QFETCH(QRect, twips);
    QFETCH(bool, enabled);
    QFETCH(bool, visible);
    QFETCH(int, checked);

    const char* name = QTest::currentDataTag();
    auto* widget = control(*m_window, name);
    // The lambda is called on the spot so that the switch can return its answer into a constant.
    // Checking the class matters because a widget of the wrong type could still have the right
    // name, place and caption.
    const bool kindMatches = [&] {
        switch (Kind(kind)) {
        case Label: return qobject_cast<QLabel*>(widget) != nullptr;
        case TextBox: return qobject_cast<QLineEdit*>(widget) != nullptr;
        case MultiLineBox: return qobject_cast<QPlainTextEdit*>(widget) != nullptr;
        case Check: return qobject_cast<QCheckBox*>(widget) != nullptr;
        case Option: return qobject_cast<QRadioButton*>(widget) != nullptr;
        case Command: return qobject_cast<QPushButton*>(widget) != nullptr;
        case Frame: return qobject_cast<QGroupBox*>(widget) != nullptr;
        case Combo: return qobject_cast<QComboBox*>(widget) != nullptr;
        case Outline: return qobject_cast<RoundedOutline*>(widget) != nullptr;
        case Oval: return qobject_cast<FilledOval*>(widget) != nullptr;
        }
        // Reached only by a number outside the enum, which then fails the check below.
        return false;
    }();
    QVERIFY2(kindMatches, widget->metaObject()->className());
    QCOMPARE(widget->geometry(), TwipsRect(twips.x(), twips.y(), twips.width(), twips.height()));
    QCOMPARE(captionOf(widget), caption);
    QCOMPARE(widget->isEnabled(), enabled);
    // isVisible() would be false for every control here, since the window itself has not been
    // shown. isHidden() tells whether the control was hidden on its own account.
    QCOMPARE(!widget->isHidden(), visible);
    // Rows with -1 must not get to the cast, which gives null for a control that is not a button.
    if (checked >= 0)
        QCOMPARE(qobject_cast<QAbstractButton*>(widget)->isChecked(), checked == 1);
    // Options sit in the frame; everything else in the client area below the menu bar.
    const QWidget* expectedParent = (kind == Option) ? control(*m_window, "Frame1") : m_window->centralWidget();
    QCOMPARE(widget->parentWidget(), expectedParent);
}

void tst_frmMainLayout::colorsAndFonts()
{
    const QColor cyan(0, 255, 255), white(255, 255, 255), yellow(255, 255, 0);
    // The colour each control paints just inside its top right corner, where no text reaches.
    auto background = [&](const char* name) {
        QWidget* widget = control(*m_window, name);
        return widget->grab().toImage().pixelColor(widget->width() - 3, 2);
    };
    // The colour is read from a rendered picture, not from the palette, so it also shows that the
    // background is really painted. grab() draws the widget without its being shown.
    QCOMPARE(m_window->centralWidget()->grab().toImage().pixelColor(220, 20), cyan);
    for (const char* name : {"Frame1", "optAppend", "optCreate", "FileNameLabel", "AppendToLabel", "Label5", "Label9",
                             "RandomObjectColors", "RandomObjectSizes", "RandomObjectRotation", "LabelObjectColor"})
        QVERIFY2(background(name) == cyan, name);
    // For the entry fields the palette is asked instead, with Base as the role that Qt uses for
    // the background of text fields.
    for (const char* name : {"SelectedFile", "Texture", "AreaX1", "MaxObjectSize"})
        QVERIFY2(control(*m_window, name)->palette().color(QPalette::Base) == white, name);
    QCOMPARE(control(*m_window, "ObjectColor")->palette().color(QPalette::Base), white);
    for (const char* name : {"ObjectNoLabel", "ObjectNo"})
        QVERIFY2(background(name) == yellow, name);
    // The oval does not reach into the corner of its rectangle, so the corner pixel used for the
    // labels would say nothing about its fill.
    QCOMPARE(control<FilledOval>(*m_window, "ObjectNoCir")->fill(), yellow);
    QCOMPARE(control<QLabel>(*m_window, "Label9")->frameShape(), QFrame::Box);
    QCOMPARE(control<QLabel>(*m_window, "ObjectNoLabel")->frameShape(), QFrame::Box);
    QVERIFY(control<QLabel>(*m_window, "ObjectNoLabel")->wordWrap());

    // family() gives the family that was asked for, not the one found, so these checks hold on a
    // machine without Times New Roman.
    const QFont command = control(*m_window, "cmdReplicate")->font();
    QCOMPARE(command.family(), QStringLiteral("Times New Roman"));
    QCOMPARE(command.pointSize(), 12);
    QVERIFY(!command.bold());
    const QFont number = control(*m_window, "ObjectNo")->font();
    QCOMPARE(number.family(), QStringLiteral("Times New Roman"));
    QCOMPARE(number.pointSize(), 18);
    QVERIFY(number.bold());
    // The ordinary controls take the application's font family at a size of 8 points, and the
    // rotation check box stands for the others.
    const QFont dialog = control(*m_window, "SelectedFile")->font();
    QCOMPARE(dialog.family(), QApplication::font().family());
    QCOMPARE(dialog.pointSize(), 8);
    QCOMPARE(control(*m_window, "RandomObjectRotation")->font(), dialog);

    auto* texture = control<QPlainTextEdit>(*m_window, "Texture");
    QCOMPARE(texture->horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
    QCOMPARE(texture->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);

    // The outlines and the oval lie behind the captions and labels over them.
    const QObjectList& stacking = m_window->centralWidget()->children();
    // Among siblings a later child is painted over an earlier one, so the order in children() is
    // the stacking order. Both names must be direct children of the central widget, as indexOf()
    // gives -1 for anything else.
    auto below = [&](const char* back, const char* front) {
        return stacking.indexOf(control(*m_window, back)) < stacking.indexOf(control(*m_window, front));
    };
    QVERIFY(below("Shape1", "Label5"));
    QVERIFY(below("Shape2", "RandomObjectColors"));
    QVERIFY(below("Shape3", "RandomObjectSizes"));
    QVERIFY(below("ObjectNoCir", "ObjectNoLabel"));
    QVERIFY(below("ObjectNoCir", "ObjectNo"));
}

void tst_frmMainLayout::windowFrameAndFixedLayout()
{
    QCOMPARE(m_window->windowTitle(), QStringLiteral("Scatterwright"));
    QVERIFY(!m_window->windowIcon().isNull());
    const Qt::WindowFlags flags = m_window->windowFlags();
    QVERIFY(!(flags & Qt::WindowMaximizeButtonHint));
    QVERIFY(flags & Qt::WindowMinimizeButtonHint);
    QVERIFY(flags & Qt::WindowSystemMenuHint);
    // Creating the window must not show it; that is left to the caller.
    QVERIFY(!m_window->isVisible());

    m_window->show();
    // Sizes are settled only once the window is on the screen, so the checks on the client area
    // wait for that.
    QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
    QCOMPARE(m_window->centralWidget()->size(), QSize(434, 345));
    QCOMPARE(m_window->centralWidget()->y(), m_window->menuBar()->height());

    const QRect before = control(*m_window, "cmdReplicate")->geometry();
    // Widening by 200 takes the client area from 434 to 634. The button staying where it was shows
    // that no layout moves or stretches the controls.
    m_window->resize(m_window->width() + 200, m_window->height() + 100);
    QTRY_COMPARE(m_window->centralWidget()->width(), 634);
    QCOMPARE(control(*m_window, "cmdReplicate")->geometry(), before);
    // The window may also become smaller than its contents. The controls are then cut off at the
    // edge, not squeezed together.
    m_window->resize(200, 150);
    QTRY_VERIFY(m_window->centralWidget()->width() < 434);
    QCOMPARE(control(*m_window, "cmdReplicate")->geometry(), before);

    // A window manager that offers maximising all the same gets the window back at its size.
    m_window->showMaximized();
    QTRY_VERIFY(!m_window->isMaximized());
    QCOMPARE(control(*m_window, "cmdReplicate")->geometry(), before);
}

// The row name is the object name of the menu item. The position counts from zero within its own
// menu, so a new or moved item shifts the numbers of those after it.
void tst_frmMainLayout::menus_data()
{
    QTest::addColumn<QString>("menu");
    QTest::addColumn<QString>("menuCaption");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<bool>("enabled");
    QTest::addColumn<int>("position");
    QTest::newRow("OpenAppend") << "File" << "&File" << "Open &Append file" << true << 0;
    // Disabled at the start for the same reason as the include file box: the window opens in
    // Append mode.
    QTest::newRow("OpenInclude") << "File" << "&File" << "Open &Include File" << false << 1;
    QTest::newRow("Exit") << "File" << "&File" << "E&xit" << true << 2;
    QTest::newRow("Preview") << "Scatter" << "&Scatter" << "Pre&view" << true << 0;
    QTest::newRow("Placement") << "Scatter" << "&Scatter" << QStringLiteral("&Placement\u2026") << true << 1;
    QTest::newRow("Info") << "Help" << "&Help" << "&Instructions / Misc. Info" << true << 0;
    QTest::newRow("About") << "Help" << "&Help" << "&About" << true << 1;
}

void tst_frmMainLayout::menus()
{
    QFETCH(QString, menu);
    QFETCH(QString, menuCaption);
    QFETCH(QString, caption);
    QTest::newRow("Variety") << "Scatter"
                             << "&Scatter" << QStringLiteral("Var&iety\u2026") << true << 2;
    QFETCH(bool, enabled);
    QFETCH(int, position);

    auto* owner = m_window->menuBar()->findChild<QMenu*>(menu);
    QVERIFY(owner);
    QCOMPARE(owner->title(), menuCaption);
    const QList<QAction*> menusInBar = m_window->menuBar()->actions();
    const QStringList menuOrder = {QStringLiteral("File"), QStringLiteral("Scatter"), QStringLiteral("Help")};
    QCOMPARE(menusInBar.size(), menuOrder.size());
    // Compares the menu found by name with the one standing at its place in the bar. "Scatter",
    // for example, has index 1 in the expected order and must be the second menu.
    QCOMPARE(menusInBar.at(menuOrder.indexOf(menu)), owner->menuAction());

    const QList<QAction*> items = owner->actions();
    // Checked before the access below, because QList::at() needs an index within the list.
    QVERIFY(position < items.size());
    QAction* item = items.at(position);
    QCOMPARE(item->objectName(), QString::fromLatin1(QTest::currentDataTag()));
    QCOMPARE(item->text(), caption);
    QCOMPARE(item->isEnabled(), enabled);
    // The items are reached by the access keys in their captions, so no separate shortcut may be
    // set.
    QVERIFY(item->shortcut().isEmpty());
    QVERIFY(!item->isSeparator());
}

void tst_frmMainLayout::tabOrder_data()
{
    QTest::addColumn<bool>("createModeWithFixedColour");
    QTest::addColumn<QStringList>("visits");
    // Two kinds of control are missing from this list: the disabled include file and colour boxes,
    // and optCreate, since Tab stops only at the checked option of a group. Texture being followed
    // by AreaX1 means that Tab leaves the multi-line box and does not type a tab character.
    const QStringList atStart = {"optAppend",          "SelectedFile",  "ObjectName",    "Replications",
                                 "Texture",            "AreaX1",        "AreaY1",        "AreaZ1",
                                 "AreaX2",             "AreaY2",        "AreaZ2",        "RandomObjectColors",
                                 "RandomObjectSizes",  "MinObjectSize", "MaxObjectSize", "RandomObjectRotation",
                                 "cmdReplicate"};
    QTest::newRow("at start") << false << atStart;
    // The list begins with optCreate in place of optAppend and has two more stops, IncludeFileName
    // and ObjectColor, which makes 19 against 17 at the start.
    const QStringList enabledToo = {"optCreate",          "SelectedFile",  "IncludeFileName", "ObjectName",
                                    "Replications",       "Texture",       "AreaX1",          "AreaY1",
                                    "AreaZ1",             "AreaX2",        "AreaY2",          "AreaZ2",
                                    "RandomObjectColors", "ObjectColor",   "RandomObjectSizes", "MinObjectSize",
                                    "MaxObjectSize",      "RandomObjectRotation", "cmdReplicate"};
    QTest::newRow("include file and colour box enabled") << true << enabledToo;
}

void tst_frmMainLayout::tabOrder()
{
    QFETCH(bool, createModeWithFixedColour);
    QFETCH(QStringList, visits);

    const SeamedMessages messages;
    // The unshown window from init() goes first, so only one main window exists while focus and
    // keys are tested.
    m_window.reset();
    auto window = shownMainWindow();
    if (createModeWithFixedColour) {
        QTest::mouseClick(control(*window, "optCreate"), Qt::LeftButton);
        QTest::mouseClick(control(*window, "RandomObjectColors"), Qt::LeftButton);
        // Choosing Create moved the focus to the file name box and the second click moved it
        // again, so it is set back to the control the expected list begins with.
        control(*window, "optCreate")->setFocus(Qt::TabFocusReason);
    }
    QCOMPARE(focusedControl(), visits.first());

    QStringList walked{focusedControl()};
    // One press is made for each control in the list, so the last one has to close the circle. At
    // the start that is 17 presses and 18 recorded names. The key goes to whichever widget has the
    // focus at that moment.
    for (qsizetype step = 1; step <= visits.size(); ++step) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        walked << focusedControl();
    }
    // Round the whole cycle and back to the first control.
    QCOMPARE(walked, visits + QStringList{visits.first()});
}

void tst_frmMainLayout::arrowKeysMoveBetweenOptions()
{
    const SeamedMessages messages;
    m_window.reset();
    auto window = shownMainWindow();
    auto* optAppend = control<QRadioButton>(*window, "optAppend");
    auto* optCreate = control<QRadioButton>(*window, "optCreate");
    QCOMPARE(QApplication::focusWidget(), optAppend);
    // An arrow key moves within the option group and checks the button it reaches, so a single
    // press changes the mode.
    QTest::keyClick(optAppend, Qt::Key_Right);
    QVERIFY(optCreate->isChecked());
    QVERIFY(!optAppend->isChecked());
    // Entering Create mode moves on to the file name box.
    QCOMPARE(QApplication::focusWidget(), control(*window, "SelectedFile"));
    // Now only Create is a tab stop: Shift+Tab from the file name box lands on it.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab);
    QCOMPARE(QApplication::focusWidget(), optCreate);
    // On the way back the focus stays on the option, because entering Append mode does not move
    // it. The two directions differ on purpose.
    QTest::keyClick(optCreate, Qt::Key_Left);
    QVERIFY(optAppend->isChecked());
    QCOMPARE(QApplication::focusWidget(), optAppend);
}

void tst_frmMainLayout::onlyAltRPressesReplicate()
{
    const SeamedMessages messages;
    m_window.reset();
    auto window = shownMainWindow();
    auto* command = control<QPushButton>(*window, "cmdReplicate");
    // A button with either property could be pressed by Return from another field. The key presses
    // below then check the same rule in use.
    QVERIFY(!command->autoDefault());
    QVERIFY(!command->isDefault());
    QSignalSpy pressed(command, &QPushButton::clicked);

    auto* objectName = control<QLineEdit>(*window, "ObjectName");
    objectName->setFocus(Qt::TabFocusReason);
    QTest::keyClick(objectName, Qt::Key_Return);
    QTest::keyClick(objectName, Qt::Key_Enter);
    QTest::keyClick(objectName, Qt::Key_Escape);
    // Handles what is still waiting in the event queue, so a click posted by one of the keys would
    // be counted before the check for zero.
    QCoreApplication::sendPostedEvents();
    QCOMPARE(pressed.count(), 0);

    // The letter comes from the "&R" in the caption. The key is sent to the window, so the button
    // does not need the focus.
    QTest::keyClick(window.get(), Qt::Key_R, Qt::AltModifier);
    QTRY_COMPARE(pressed.count(), 1);
}

void tst_frmMainLayout::menuAccessKeys()
{
    const SeamedMessages messages;
    m_window.reset();
    auto window = shownMainWindow();
    QTest::mouseClick(control(*window, "optCreate"), Qt::LeftButton);

    // Opens a menu by its access key and gives the name of the popup, or an empty string if none
    // opened, so a failed key shows up as a plain mismatch of names. The menu is left open for the
    // next key.
    auto openMenu = [&window](Qt::Key key) {
        QTest::keyClick(window.get(), key, Qt::AltModifier);
        QWidget* popup = QApplication::activePopupWidget();
        return popup ? popup->objectName() : QString();
    };
    QCOMPARE(openMenu(Qt::Key_F), QStringLiteral("File"));
    // Open Append file, which in Create mode only explains itself.
    QTest::keyClick(QApplication::activePopupWidget(), Qt::Key_A);
    QVERIFY(!QApplication::activePopupWidget());
    QCOMPARE(SeamedMessages::titles(), QStringList{QStringLiteral("Info")});

    // In Append mode the include file item is disabled, which the next step needs.
    QTest::mouseClick(control(*window, "optAppend"), Qt::LeftButton);
    QCOMPARE(openMenu(Qt::Key_F), QStringLiteral("File"));
    // Open Include File is disabled in Append mode: its key chooses nothing.
    QTest::keyClick(QApplication::activePopupWidget(), Qt::Key_I);
    QCOMPARE(SeamedMessages::titles(), QStringList{QStringLiteral("Info")});
    // The key of a disabled item leaves the menu open, so it is closed by hand before another one
    // is tried.
    QTest::keyClick(QApplication::activePopupWidget(), Qt::Key_Escape);
    QTRY_VERIFY(!QApplication::activePopupWidget());

    QCOMPARE(openMenu(Qt::Key_S), QStringLiteral("Scatter"));
    // Preview checks the form first: the empty copy count is refused.
    QTest::keyClick(QApplication::activePopupWidget(), Qt::Key_V);
    QVERIFY(!QApplication::activePopupWidget());
    // The list of titles grows throughout the test, so the earlier "Info" is expected again in
    // front of the new entry.
    QCOMPARE(SeamedMessages::titles(), (QStringList{QStringLiteral("Info"), QStringLiteral("Preview")}));

    QString modalShown;
    // Set up before the menu key is pressed, since that call does not return while the modal
    // window is open. The three windows checked in this way have different names, so a value left
    // over from the one before cannot pass for the next.
    WhenModalShown([&modalShown](QWidget* placement) {
        modalShown = placement->objectName();
        QTest::mouseClick(control(*placement, "cmdCancel"), Qt::LeftButton);
    });
    QCOMPARE(openMenu(Qt::Key_S), QStringLiteral("Scatter"));
    QTest::keyClick(QApplication::activePopupWidget(), Qt::Key_P);
    QCOMPARE(modalShown, QStringLiteral("frmPlacement"));
    // The offscreen platform gives the activation back to no window by itself.
    window->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(window.get()));

    WhenModalShown([&modalShown](QWidget* variety) {
        modalShown = variety->objectName();
        QTest::mouseClick(control(*variety, "cmdCancel"), Qt::LeftButton);
    });
    QCOMPARE(openMenu(Qt::Key_S), QStringLiteral("Scatter"));
    // The same letter belongs to Open Include File in the File menu. An access key counts only
    // within the open menu, so here it picks the variety window.
    QTest::keyClick(QApplication::activePopupWidget(), Qt::Key_I);
    QCOMPARE(modalShown, QStringLiteral("frmVariety"));
    window->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(window.get()));

    WhenModalShown([&modalShown](QWidget* about) {
        modalShown = about->objectName();
        QTest::mouseClick(control(*about, "cmdOK"), Qt::LeftButton);
    });
    // About has a button named cmdOK where the two windows before it were closed with cmdCancel,
    // so the reaction set up above presses that one.
    QCOMPARE(openMenu(Qt::Key_H), QStringLiteral("Help"));
    QTest::keyClick(QApplication::activePopupWidget(), Qt::Key_A);
    QCOMPARE(modalShown, QStringLiteral("frmAbout"));
}

QTEST_MAIN(tst_frmMainLayout)
#include "tst_frmMainLayout.moc"
