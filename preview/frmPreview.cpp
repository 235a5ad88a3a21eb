#include "preview/frmPreview.h"

#include "shell/Fonts.h"
#include "shell/MessageBox.h"
#include "shell/ProgramIcon.h"

#include <QCloseEvent>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

#include <cmath>

namespace scatterwright {

namespace {

constexpr int kProgressSteps = 1000;

QPushButton* button(QWidget* parent, const char* name, const QString& caption)
{
    auto* control = new QPushButton(caption, parent);
    control->setObjectName(QString::fromLatin1(name));
    return control;
}

}  // namespace

PictureView::PictureView(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("Picture"));
    setMinimumSize(120, 90);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
}

// A null picture is how the view is cleared: paintEvent then draws the message instead.
void PictureView::setPicture(const QImage& picture)
{
    m_picture = picture;
    update();
}

QRect PictureView::pictureRect() const
{
    if (m_picture.isNull())
        return {};
    // Small pictures are enlarged as well as large ones reduced. A 480 × 360 picture in a 960 ×
    // 800 view becomes 960 × 720 and is drawn at (0, 40), leaving black bands of 40 above and
    // below.
    const QSize fitted = m_picture.size().scaled(size(), Qt::KeepAspectRatio);
    return {QPoint((width() - fitted.width()) / 2, (height() - fitted.height()) / 2), fitted};
}

void PictureView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), Qt::black);
    if (m_picture.isNull())
        return;
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawImage(pictureRect(), m_picture);
}

frmPreview::frmPreview(QWidget* parent) : QWidget(parent, Qt::Window)
{
    setObjectName(QStringLiteral("frmPreview"));
    setWindowTitle(QStringLiteral("Preview"));
    setWindowIcon(ProgramIcon());
    setFont(DialogFont());

    Picture = new PictureView(this);
    RenderStatus = new QLabel(this);
    RenderStatus->setObjectName(QStringLiteral("RenderStatus"));
    Seed = new QLabel(this);
    Seed->setObjectName(QStringLiteral("Seed"));
    Seed->setTextInteractionFlags(Qt::TextSelectableByMouse);
    Seed->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    RenderProgress = new QProgressBar(this);
    RenderProgress->setObjectName(QStringLiteral("RenderProgress"));
    RenderProgress->setRange(0, kProgressSteps);
    cmdSavePicture = button(this, "cmdSavePicture", QStringLiteral("&Save Picture…"));
    cmdCancel = button(this, "cmdCancel", QStringLiteral("&Cancel"));
    cmdClose = button(this, "cmdClose", QStringLiteral("&Close"));

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(cmdSavePicture);
    buttons->addWidget(cmdCancel);
    buttons->addStretch(1);
    buttons->addWidget(cmdClose);
    auto* status = new QHBoxLayout;
    status->addWidget(RenderStatus);
    status->addWidget(RenderProgress, 1);
    status->addWidget(Seed);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(Picture, 1);
    layout->addLayout(status);
    layout->addLayout(buttons);

    connect(cmdSavePicture, &QPushButton::clicked, this, &frmPreview::cmdSavePicture_Click);
    connect(cmdCancel, &QPushButton::clicked, this, &frmPreview::cmdCancel_Click);
    connect(cmdClose, &QPushButton::clicked, this, &frmPreview::cmdClose_Click);

    setRendering(false);
    cmdSavePicture->setEnabled(false);
    resize(sizeHint());
}

// The one place that changes m_rendering, so the flag, the bar and Cancel cannot disagree.
void frmPreview::setRendering(bool rendering)
{
    m_rendering = rendering;
    RenderProgress->setVisible(rendering);
    cmdCancel->setEnabled(rendering);
}

void frmPreview::showRendering()
{
    Picture->setPicture({});
    cmdSavePicture->setEnabled(false);
    RenderProgress->setValue(0);
    RenderStatus->setText(QStringLiteral("Rendering…"));
    setRendering(true);
}

void frmPreview::showProgress(double share)
{
    RenderProgress->setValue(static_cast<int>(std::lround(share * kProgressSteps)));
}

void frmPreview::showPicture(const QImage& picture)
{
    setRendering(false);
    RenderStatus->setText(QStringLiteral("%1 × %2").arg(picture.width()).arg(picture.height()));
    Picture->setPicture(picture);
    cmdSavePicture->setEnabled(!picture.isNull());
}

// Leaves the picture view alone: showRendering has already emptied it, so a cancelled render
// leaves it blank and saving disabled.
void frmPreview::showStopped(const QString& status)
{
    setRendering(false);
    RenderStatus->setText(status);
}

void frmPreview::showSeed(std::uint32_t seed) { Seed->setText(QStringLiteral("Seed %1").arg(seed)); }

const QImage& frmPreview::picture() const { return Picture->picture(); }

void frmPreview::cmdSavePicture_Click()
{
    QString fileName =
        QFileDialog::getSaveFileName(this, QStringLiteral("Save Picture"), QStringLiteral("preview.png"),
                                     QStringLiteral("PNG pictures (*.png)"), nullptr, QFileDialog::DontUseNativeDialog);
    if (fileName.isEmpty())
        return;
    if (!fileName.endsWith(QStringLiteral(".png"), Qt::CaseInsensitive))
        fileName += QStringLiteral(".png");
    if (!Picture->picture().save(fileName, "PNG"))
        MsgBox(QStringLiteral("The picture could not be saved as '") + fileName + QStringLiteral("'."),
               MsgBoxStyle::OkOnly + MsgBoxStyle::Stop, QStringLiteral("Save Picture"));
}

// Only asks. The controls change when PreviewSession::cancel has stopped the render and calls
// showStopped.
void frmPreview::cmdCancel_Click()
{
    if (m_rendering)
        Q_EMIT cancelRequested();
}

void frmPreview::cmdClose_Click() { close(); }

void frmPreview::closeEvent(QCloseEvent* event)
{
    // A render nobody can see any more is not worth finishing.
    if (m_rendering)
        Q_EMIT cancelRequested();
    // Accepting hides the window without deleting it, so PreviewSession can show the same one for
    // the next preview.
    event->accept();
}

}  // namespace scatterwright
