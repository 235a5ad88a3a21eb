// The main window's controls, menus and tab order. Positions are in twips
// from the top left of the client area, as the window was designed.

#include "gui/mainwindow/frmMain.h"

#include "gui/shell/Fonts.h"
#include "gui/shell/FormLayout.h"
#include "gui/shell/Palette.h"
#include "gui/shell/ProgramIcon.h"
#include "gui/mainwindow/Shapes.h"
#include "gui/shell/WindowGeometry.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>

namespace scatterwright {

namespace {

const QColor kYellow(255, 255, 0);

// The client area: 6510 x 5175 twips.
constexpr int kClientWidthTwips = 6510;
constexpr int kClientHeightTwips = 5175;

QLabel* label(QWidget* parent, const char* name, const QString& caption, int left, int top, int width, int height,
              Qt::Alignment alignment = Qt::AlignLeft)
{
    auto* control = PlaceControl(new QLabel(caption, parent), name, left, top, width, height);
    control->setAlignment(alignment | Qt::AlignTop);
    // Labels cover the outlines that run behind them.
    FillBackground(control, kCyan);
    return control;
}

QLabel* centredLabel(QWidget* parent, const char* name, const QString& caption, int left, int top, int width,
                     int height)
{
    return label(parent, name, caption, left, top, width, height, Qt::AlignHCenter);
}

void giveSingleBorder(QLabel* control)
{
    control->setFrameShape(QFrame::Box);
    control->setFrameShadow(QFrame::Plain);
    control->setLineWidth(1);
}

QLineEdit* textBox(QWidget* parent, const char* name, const QString& text, int left, int top, int width, int height)
{
    auto* control = PlaceControl(new QLineEdit(text, parent), name, left, top, width, height);
    SetPaletteColour(control, QPalette::Base, kWhite);
    return control;
}

QCheckBox* checkBox(QWidget* parent, const char* name, const QString& caption, int left, int top, int width,
                    int height)
{
    auto* control = PlaceControl(new QCheckBox(caption, parent), name, left, top, width, height);
    control->setChecked(true);
    FillBackground(control, kCyan);
    return control;
}

QRadioButton* optionButton(QWidget* frame, const char* name, const QString& caption, int left, int top, int width,
                           int height)
{
    auto* control = PlaceControl(new QRadioButton(caption, frame), name, left, top, width, height);
    FillBackground(control, kCyan);
    return control;
}

RoundedOutline* outline(QWidget* parent, const char* name, int left, int top, int width, int height)
{
    return PlaceControl(new RoundedOutline(parent), name, left, top, width, height);
}

QAction* menuItem(QMenu* menu, const char* name, const QString& caption)
{
    QAction* item = menu->addAction(caption);
    item->setObjectName(QString::fromLatin1(name));
    return item;
}

}  // namespace

void frmMain::createControls()
{
    setObjectName(QStringLiteral("frmMain"));
    setWindowTitle(QStringLiteral("Scatterwright"));
    setWindowIcon(ProgramIcon());
    // Sizable, with system menu and minimise button, but no maximise button.
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint
                   | Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint);

    auto* client = new QWidget(this);
    client->setObjectName(QStringLiteral("client"));
    FillBackground(client, kCyan);
    client->setFont(DialogFont());
    setCentralWidget(client);

    // The outlines are created first so that every caption lies in front of them.
    createAreaGroup(client);
    createColorGroup(client);
    createSizeGroup(client);
    createFileGroup(client);
    createObjectGroup(client);
    createCommand(client);
    createProgressDisplay(client);
    createMenus();
    arrangeTabOrder();

    const QSize clientSize(TwipsToPixels(kClientWidthTwips), TwipsToPixels(kClientHeightTwips));
    resize(clientSize.width(), clientSize.height() + menuBar()->sizeHint().height());
}

void frmMain::createFileGroup(QWidget* client)
{
    auto* Frame1 = PlaceControl(new QGroupBox(QStringLiteral("File"), client), "Frame1", 120, 120, 3132, 612);
    FillBackground(Frame1, kCyan);
    // A plain line round the options, broken by the caption that sits on it.
    Frame1->setStyleSheet(QStringLiteral("QGroupBox#Frame1 { border: 1px solid black; margin-top: 7px; }"
                                         "QGroupBox#Frame1::title { subcontrol-origin: margin; left: 6px;"
                                         " padding: 0px 2px; }"));
    optAppend = optionButton(Frame1, "optAppend", QStringLiteral("Append"), 120, 240, 1332, 252);
    optCreate = optionButton(Frame1, "optCreate", QStringLiteral("Create"), 1800, 240, 1092, 252);
    optAppend->setChecked(true);
    keepOnlySelectedOptionAsTabStop();

    label(client, "FileNameLabel", QStringLiteral("Filename to"), 120, 840, 1092, 252);
    AppendToLabel = label(client, "AppendToLabel", QStringLiteral("Append to"), 1200, 840, 972, 252);
    CreateLabel = label(client, "CreateLabel", QStringLiteral("Create"), 1200, 840, 972, 252);
    CreateLabel->hide();
    SelectedFile = textBox(client, "SelectedFile", QString(), 120, 1080, 3132, 288);
    IncludeFileNameLabel =
        label(client, "IncludeFileNameLabel", QStringLiteral("#Include Filename"), 120, 1440, 3132, 252);
    IncludeFileNameLabel->setEnabled(false);
    IncludeFileName = textBox(client, "IncludeFileName", QString(), 120, 1680, 3132, 288);
    IncludeFileName->setEnabled(false);
}

void frmMain::createObjectGroup(QWidget* client)
{
    label(client, "Label2", QStringLiteral("Object to Replicate"), 120, 2040, 1812, 252);
    ObjectName = textBox(client, "ObjectName", QString(), 120, 2280, 1812, 288);
    label(client, "Label3", QStringLiteral("# of Replications"), 120, 2640, 1812, 252);
    Replications = textBox(client, "Replications", QString(), 120, 2880, 1812, 288);
    label(client, "Label4", QStringLiteral("Additional Texture Modifiers"), 120, 3240, 3132, 252);
    Texture = PlaceControl(new QPlainTextEdit(client), "Texture", 120, 3480, 3132, 1572);
    Texture->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    Texture->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Tab moves on to the next control, as in every other box.
    Texture->setTabChangesFocus(true);
    SetPaletteColour(Texture, QPalette::Base, kWhite);
}

void frmMain::createAreaGroup(QWidget* client)
{
    outline(client, "Shape1", 3480, 240, 2892, 1212);
    centredLabel(client, "Label5", QStringLiteral("Area Limits (Box)"), 3600, 120, 1572, 252);
    centredLabel(client, "Label6", QStringLiteral("X"), 3600, 360, 252, 252);
    AreaX1 = textBox(client, "AreaX1", QStringLiteral("0"), 3840, 360, 492, 288);
    centredLabel(client, "Label7", QStringLiteral("Y"), 4560, 360, 252, 252);
    AreaY1 = textBox(client, "AreaY1", QStringLiteral("0"), 4800, 360, 492, 288);
    centredLabel(client, "Label8", QStringLiteral("Z"), 5520, 360, 252, 252);
    AreaZ1 = textBox(client, "AreaZ1", QStringLiteral("0"), 5760, 360, 492, 288);
    giveSingleBorder(centredLabel(client, "Label9", QStringLiteral("To"), 4800, 720, 492, 252));
    centredLabel(client, "Label12", QStringLiteral("X"), 3600, 1080, 252, 252);
    AreaX2 = textBox(client, "AreaX2", QStringLiteral("100"), 3840, 1080, 492, 288);
    centredLabel(client, "Label11", QStringLiteral("Y"), 4560, 1080, 252, 252);
    AreaY2 = textBox(client, "AreaY2", QStringLiteral("25"), 4800, 1080, 492, 288);
    centredLabel(client, "Label10", QStringLiteral("Z"), 5520, 1080, 252, 252);
    AreaZ2 = textBox(client, "AreaZ2", QStringLiteral("100"), 5760, 1080, 492, 288);
}

void frmMain::createColorGroup(QWidget* client)
{
    outline(client, "Shape2", 3480, 1680, 2892, 972);
    RandomObjectColors =
        checkBox(client, "RandomObjectColors", QStringLiteral("Random Object Colors"), 3600, 1560, 2292, 252);
    LabelObjectColor = label(client, "LabelObjectColor", QStringLiteral("Color"), 3720, 1920, 2412, 252);
    LabelObjectColor->setEnabled(false);
    ObjectColor = PlaceControl(new QComboBox(client), "ObjectColor", 3720, 2160, 2412, 288);
    ObjectColor->setEditable(true);
    // Typing a name and pressing Enter picks that colour; it does not add it to the catalogue's list.
    ObjectColor->setInsertPolicy(QComboBox::NoInsert);
    ObjectColor->setEditText(QStringLiteral("Red"));
    SetPaletteColour(ObjectColor, QPalette::Base, kWhite);
    ObjectColor->setEnabled(false);
}

void frmMain::createSizeGroup(QWidget* client)
{
    outline(client, "Shape3", 3480, 2880, 2892, 1092);
    RandomObjectSizes =
        checkBox(client, "RandomObjectSizes", QStringLiteral("Random Object Sizes"), 3600, 2760, 2172, 252);
    LabelMinObjectSize = label(client, "LabelMinObjectSize", QStringLiteral("Minimum Size"), 3840, 3120, 1212, 252);
    MinObjectSize = textBox(client, "MinObjectSize", QStringLiteral("1"), 5160, 3120, 852, 288);
    LabelMaxObjectSize = label(client, "LabelMaxObjectSize", QStringLiteral("Maximum Size"), 3840, 3480, 1212, 252);
    MaxObjectSize = textBox(client, "MaxObjectSize", QStringLiteral("5"), 5160, 3480, 852, 288);
}

void frmMain::createCommand(QWidget* client)
{
    RandomObjectRotation =
        checkBox(client, "RandomObjectRotation", QStringLiteral("Random Object Rotation"), 3600, 4200, 2412, 252);
    cmdReplicate = PlaceControl(new QPushButton(QStringLiteral("&Replicate !"), client), "cmdReplicate", 4080, 4680, 1692, 372);
    cmdReplicate->setFont(TimesNewRoman(12, false));
    // Neither default nor cancel button: Enter and Escape never start a run.
    cmdReplicate->setAutoDefault(false);
    cmdReplicate->setDefault(false);
}

void frmMain::createProgressDisplay(QWidget* client)
{
    ObjectNoCir = PlaceControl(new FilledOval(kYellow, client), "ObjectNoCir", 2160, 2280, 1092, 852);
    ObjectNoLabel = centredLabel(client, "ObjectNoLabel", QStringLiteral("Creating Object #"), 2160, 2040, 1092, 492);
    giveSingleBorder(ObjectNoLabel);
    ObjectNoLabel->setWordWrap(true);
    FillBackground(ObjectNoLabel, kYellow);
    ObjectNo = centredLabel(client, "ObjectNo", QString(), 2280, 2520, 852, 372);
    ObjectNo->setFont(TimesNewRoman(18, true));
    FillBackground(ObjectNo, kYellow);
    ObjectNoCir->hide();
    ObjectNoLabel->hide();
    ObjectNo->hide();
}

void frmMain::createMenus()
{
    QMenu* fileMenu = menuBar()->addMenu(QStringLiteral("&File"));
    fileMenu->setObjectName(QStringLiteral("File"));
    OpenAppend = menuItem(fileMenu, "OpenAppend", QStringLiteral("Open &Append file"));
    OpenInclude = menuItem(fileMenu, "OpenInclude", QStringLiteral("Open &Include File"));
    OpenInclude->setEnabled(false);
    Exit = menuItem(fileMenu, "Exit", QStringLiteral("E&xit"));

    createScatterMenu();

    QMenu* helpMenu = menuBar()->addMenu(QStringLiteral("&Help"));
    helpMenu->setObjectName(QStringLiteral("Help"));
    Info = menuItem(helpMenu, "Info", QStringLiteral("&Instructions / Misc. Info"));
    About = menuItem(helpMenu, "About", QStringLiteral("&About"));
}

void frmMain::createScatterMenu()
{
    QMenu* scatterMenu = menuBar()->addMenu(QStringLiteral("&Scatter"));
    scatterMenu->setObjectName(QStringLiteral("Scatter"));
    Preview = menuItem(scatterMenu, "Preview", QStringLiteral("Pre&view"));
    Placement = menuItem(scatterMenu, "Placement", QStringLiteral("&Placement\u2026"));
    Variety = menuItem(scatterMenu, "Variety", QStringLiteral("Var&iety\u2026"));
    Camera = menuItem(scatterMenu, "Camera", QStringLiteral("&Camera\u2026"));
    Clusters = menuItem(scatterMenu, "Clusters", QStringLiteral("C&lusters\u2026"));
    scatterMenu->addSeparator();
    OpenRecipe = menuItem(scatterMenu, "OpenRecipe", QStringLiteral("&Open Recipe\u2026"));
    SaveRecipe = menuItem(scatterMenu, "SaveRecipe", QStringLiteral("&Save Recipe\u2026"));
    scatterMenu->addSeparator();
    // Checked, objects are measured and the catalogue read afresh, as with --no-cache.
    NoCache = menuItem(scatterMenu, "NoCache", QStringLiteral("&No Cache"));
    NoCache->setCheckable(true);
}

void frmMain::arrangeTabOrder()
{
    QWidget* const order[] = {optAppend,          optCreate,     SelectedFile,  IncludeFileName,      ObjectName,
                              Replications,       Texture,       AreaX1,        AreaY1,               AreaZ1,
                              AreaX2,             AreaY2,        AreaZ2,        RandomObjectColors,   ObjectColor,
                              RandomObjectSizes,  MinObjectSize, MaxObjectSize, RandomObjectRotation, cmdReplicate};
    for (std::size_t i = 1; i < std::size(order); ++i)
        QWidget::setTabOrder(order[i - 1], order[i]);
}

void frmMain::keepOnlySelectedOptionAsTabStop()
{
    // The arrow keys move between the two buttons; Tab reaches only the selected one.
    for (QRadioButton* option : {optAppend, optCreate})
        option->setFocusPolicy(option->isChecked() ? Qt::StrongFocus : Qt::ClickFocus);
}

}  // namespace scatterwright
