#include "gui/shell/frmAbout.h"

#include "gui/shell/Fonts.h"
#include "gui/shell/SplashWindow.h"
#include "gui/shell/LoadedWindow.h"
#include "gui/shell/Palette.h"
#include "gui/shell/WindowGeometry.h"

#include <QApplication>
#include <QLabel>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>

namespace scatterwright {

namespace {

// The window's outer edge: a thin border around the client area and no title bar.
constexpr int kBorderWidth = 1;
const QRect kClientTwips{0, 0, 5760, 4305};

const QColor kLightGrey{192, 192, 192};

// A rounded rectangle with a solid light-grey fill and a black outline.
class RoundedShape final : public QWidget {
public:
    explicit RoundedShape(QWidget* parent) : QWidget(parent) {}

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(QPen(Qt::black, 1));
        painter.setBrush(kLightGrey);
        const qreal radius = qMin(width(), height()) / 6.0;
        painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), radius, radius);
    }
};

struct TitleLayer {
    const char* name;
    QColor colour;
    QRect twips;
};

// Front to back: the face, its shadow, its highlight.
const TitleLayer kTitleFace{"Label2", kLightGrey, {636, 204, 4512, 576}};
const TitleLayer kTitleShadow{"Label6", Qt::black, {564, 216, 4692, 492}};
const TitleLayer kTitleHighlight{"Label5", Qt::white, {480, 204, 4788, 492}};

// The shadow and highlight lie a pixel or so off the face, by less than the
// rounding of each label's own rectangle: rounded one by one, the offsets would
// come out doubled or lost. So each layer is placed by its text's offset from
// the face's text, rounded once, with a width of the face width's parity so that
// both centre their text on the same fraction of a pixel.
QRect TitleLayerRect(const QRect& faceTwips, const QRect& layerTwips)
{
    const QRect face = TwipsRect(faceTwips);
    const int dx = qRound((2 * layerTwips.x() + layerTwips.width() - 2 * faceTwips.x() - faceTwips.width()) / 30.0);
    const int dy = qRound((layerTwips.y() - faceTwips.y()) / 15.0);
    int width = TwipsToPixels(layerTwips.width());
    if ((width - face.width()) % 2 != 0)
        ++width;
    const int left = face.x() + dx + (face.width() - width) / 2;
    return {left, face.y() + dy, width, TwipsToPixels(layerTwips.height())};
}

QLabel* AddLabel(QWidget* client, const char* name, const QString& text, const QRect& geometry)
{
    auto* label = new QLabel(text, client);
    label->setObjectName(QString::fromLatin1(name));
    label->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    label->setWordWrap(true);
    label->setGeometry(geometry);
    return label;
}

void AddTitleLayer(QWidget* client, const TitleLayer& layer)
{
    QLabel* label =
        AddLabel(client, layer.name, QStringLiteral("Scatterwright"), TitleLayerRect(kTitleFace.twips, layer.twips));
    label->setFont(TimesNewRoman(18, true));
    SetPaletteColour(label, QPalette::WindowText, layer.colour);
}

void AddShape(QWidget* client, const char* name, const QRect& twips)
{
    auto* shape = new RoundedShape(client);
    shape->setObjectName(QString::fromLatin1(name));
    shape->setGeometry(TwipsRect(twips));
}

}  // namespace

frmAbout::frmAbout(QWidget* parent) : QDialog(parent, Qt::Dialog | Qt::FramelessWindowHint)
{
    setObjectName(QStringLiteral("frmAbout"));
    setWindowTitle(QString());
    setModal(true);
    // Hidden between showings; it must not keep the program running once the main window has gone.
    setAttribute(Qt::WA_QuitOnClose, false);

    const QRect client = TwipsRect(kClientTwips);
    setFixedSize(client.width() + 2 * kBorderWidth, client.height() + 2 * kBorderWidth);
    m_client = new QWidget(this);
    m_client->setObjectName(QStringLiteral("client"));
    m_client->setGeometry(client.translated(kBorderWidth, kBorderWidth));
    m_client->setAutoFillBackground(true);
    SetPaletteColour(m_client, QPalette::Window, Qt::white);
    m_client->setFont(DialogFont());

    buildControls();
    MarkAsSplashScreen(this);
}

// Later siblings are drawn in front, so the controls are made from back to front.
void frmAbout::buildControls()
{
    auto* picture = new QLabel(m_client);
    picture->setObjectName(QStringLiteral("Image1"));
    picture->setPixmap(QPixmap(QStringLiteral(":/scatterwright/about.bmp")));
    picture->setGeometry(TwipsRect({0, 0, 7200, 5400}));

    AddShape(m_client, "Shape2", {240, 3360, 2412, 732});
    AddShape(m_client, "Shape1", {360, 120, 5052, 1092});

    AddLabel(m_client, "Label3", QStringLiteral("Scatterwright team"), TwipsRect({360, 3720, 2172, 252}))
        ->setFont(TimesNewRoman(12, true));
    AddLabel(m_client, "Label4",
             QStringLiteral("Creates multiple copies of an object with random pigment, rotation, size etc. for "
                            "rendering with POV 2.0"),
             TwipsRect({480, 720, 4812, 492}));
    AddLabel(m_client, "Label1", QStringLiteral("Version 1.0     2/13/94"), TwipsRect({360, 3480, 2172, 252}));

    AddTitleLayer(m_client, kTitleHighlight);
    AddTitleLayer(m_client, kTitleShadow);
    AddTitleLayer(m_client, kTitleFace);

    m_cmdOK = new QPushButton(QStringLiteral("&OK"), m_client);
    m_cmdOK->setObjectName(QStringLiteral("cmdOK"));
    m_cmdOK->setGeometry(TwipsRect({4200, 3360, 1332, 732}));
    m_cmdOK->setDefault(true);
    connect(m_cmdOK, &QPushButton::clicked, this, &frmAbout::cmdOK_Click);
}

void frmAbout::Form_Load() { CentreOnScreen(this); }

void frmAbout::cmdOK_Click() { hide(); }

void frmAbout::reject() {}

void frmAbout::changeEvent(QEvent* event)
{
    QDialog::changeEvent(event);
    // At start-up it is the program's only window: minimised by a window
    // manager that allows it all the same, it would leave nothing on screen.
    if (event->type() == QEvent::WindowStateChange && isMinimized())
        QMetaObject::invokeMethod(this, &QWidget::showNormal, Qt::QueuedConnection);
}

void frmAbout::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setPen(Qt::NoPen);
    painter.setBrush(Qt::black);
    painter.drawRect(rect());
}

void ShowAbout()
{
    frmAbout* window = LoadedWindow<frmAbout>::findOrLoad([] {
        auto* about = new frmAbout;
        about->Form_Load();
        return about;
    });
    window->exec();
}

}  // namespace scatterwright
