// Positions are in twips from the top left of the client area, as in the main window.

#include "mainwindow/frmPlacing.h"

#include "shell/DialogControls.h"
#include "shell/Fonts.h"
#include "shell/FormLayout.h"
#include "shell/Palette.h"
#include "shell/WindowGeometry.h"

#include <QLabel>
#include <QPushButton>
#include <QTimer>

namespace scatterwright {

namespace {

constexpr int kClientWidthTwips = 4212;
constexpr int kClientHeightTwips = 1152;
constexpr int kShowAfterMs = 400;

}  // namespace

frmPlacing::frmPlacing(QWidget* parent) : QDialog(parent), m_showing(new QTimer(this))
{
    setObjectName(QStringLiteral("frmPlacing"));
    setWindowTitle(QStringLiteral("Replicate"));
    // The main window takes no input meanwhile; its loop runs and it repaints.
    setWindowModality(Qt::WindowModal);
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    FillBackground(this, kCyan);
    setFont(DialogFont());
    setFixedSize(TwipsToPixels(kClientWidthTwips), TwipsToPixels(kClientHeightTwips));
    PlacingLabel =
        PlaceControl(new QLabel(QStringLiteral("POV-Ray is placing the copies. Nothing is written until it is done."),
                                this),
                     "PlacingLabel", 120, 120, 3972, 504);
    PlacingLabel->setWordWrap(true);
    cmdCancel = DialogButton(this, "cmdCancel", QStringLiteral("&Cancel"), 3000, 660, 1092, 372);
    cmdCancel->setDefault(true);
    connect(cmdCancel, &QPushButton::clicked, this, &frmPlacing::reject);
    m_showing->setSingleShot(true);
    m_showing->setInterval(kShowAfterMs);
    // A dialog first shown comes up centred over the window that owns it.
    connect(m_showing, &QTimer::timeout, this, &QWidget::show);
}

frmPlacing::~frmPlacing() = default;

void frmPlacing::showSoon() { m_showing->start(); }

void frmPlacing::finish()
{
    m_showing->stop();
    hide();
}

void frmPlacing::reject()
{
    finish();
    Q_EMIT cancelRequested();
}

}  // namespace scatterwright
