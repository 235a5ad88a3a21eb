#include "gui/preview/frmPreview.h"

#include "gui/shell/FileDialogs.h"
#include "gui/shell/Fonts.h"
#include "gui/shell/MessageBox.h"
#include "gui/shell/ProgramIcon.h"
#include "gui/shell/WindowGeometry.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QHBoxLayout>
#include <QImageWriter>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>

#include <cmath>

namespace scatterwright {

namespace {

constexpr int kProgressSteps = 1000;
// The sizes offered, all 4:3 like the picture the preview always rendered; the first is chosen at start.
constexpr QSize kPictureSizes[] = {{480, 360}, {800, 600}, {1280, 960}};
// Two-line messages put a line feed and then a carriage return between their lines.
const QString kSecondLine = QStringLiteral("\n\r");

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

void PictureView::setPicture(const QImage& picture)
{
    m_picture = picture;
    update();
}

QRect PictureView::pictureRect() const
{
    if (m_picture.isNull())
        return {};
    const QSize fitted = m_picture.size().scaled(size(), Qt::KeepAspectRatio);
    return {QPoint((width() - fitted.width()) / 2, (height() - fitted.height()) / 2), fitted};
}

void PictureView::setMessage(const QString& message)
{
    m_message = message;
    update();
}

void PictureView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), Qt::black);
    if (m_picture.isNull()) {
        painter.setPen(Qt::white);
        painter.drawText(rect().adjusted(12, 12, -12, -12), Qt::AlignCenter | Qt::TextWordWrap, m_message);
        return;
    }
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawImage(pictureRect(), m_picture);
}

std::optional<QString> SavePictureAs(const QImage& picture, const QString& fileName)
{
    QImageWriter writer(fileName, "PNG");
    if (writer.write(picture))
        return std::nullopt;
    QString reason = writer.errorString();
    if (!reason.endsWith(QLatin1Char('.')))
        reason += QLatin1Char('.');
    return QStringLiteral("The picture could not be saved as '") + fileName + QStringLiteral("'.") + kSecondLine
           + reason;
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
    // Cancel has Alt+C, and Escape too while a render runs.
    cmdClose = button(this, "cmdClose", QStringLiteral("Cl&ose"));
    SettingsChanged = new QLabel(QStringLiteral("The settings have changed since this picture."), this);
    SettingsChanged->setObjectName(QStringLiteral("SettingsChanged"));
    SettingsChanged->setVisible(false);
    PictureSize = new QComboBox(this);
    PictureSize->setObjectName(QStringLiteral("PictureSize"));
    for (const QSize size : kPictureSizes)
        PictureSize->addItem(QStringLiteral("%1 × %2").arg(size.width()).arg(size.height()), size);
    LabelPictureSize = new QLabel(QStringLiteral("Si&ze"), this);
    LabelPictureSize->setObjectName(QStringLiteral("LabelPictureSize"));
    LabelPictureSize->setBuddy(PictureSize);
    AntiAliasing = new QCheckBox(QStringLiteral("&Anti-aliasing"), this);
    AntiAliasing->setObjectName(QStringLiteral("AntiAliasing"));
    // The scene's own camera, or straight down on the area box to see where the copies lie.
    Viewpoint = new QComboBox(this);
    Viewpoint->setObjectName(QStringLiteral("Viewpoint"));
    Viewpoint->addItem(QStringLiteral("Camera"));
    Viewpoint->addItem(QStringLiteral("From above"));
    LabelViewpoint = new QLabel(QStringLiteral("&View"), this);
    LabelViewpoint->setObjectName(QStringLiteral("LabelViewpoint"));
    LabelViewpoint->setBuddy(Viewpoint);

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(cmdSavePicture);
    buttons->addWidget(cmdCancel);
    buttons->addStretch(1);
    buttons->addWidget(LabelPictureSize);
    buttons->addWidget(PictureSize);
    buttons->addWidget(AntiAliasing);
    buttons->addStretch(1);
    buttons->addWidget(cmdClose);
    auto* status = new QHBoxLayout;
    status->addWidget(RenderStatus);
    status->addWidget(RenderProgress, 1);
    status->addWidget(LabelViewpoint);
    status->addWidget(Viewpoint);
    status->addWidget(Seed);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(Picture, 1);
    layout->addWidget(SettingsChanged);
    layout->addLayout(status);
    layout->addLayout(buttons);

    connect(cmdSavePicture, &QPushButton::clicked, this, &frmPreview::cmdSavePicture_Click);
    connect(cmdCancel, &QPushButton::clicked, this, &frmPreview::cmdCancel_Click);
    connect(cmdClose, &QPushButton::clicked, this, &frmPreview::cmdClose_Click);
    connect(PictureSize, &QComboBox::currentIndexChanged, this, &frmPreview::pictureChoiceChanged);
    connect(AntiAliasing, &QCheckBox::toggled, this, &frmPreview::pictureChoiceChanged);
    connect(Viewpoint, &QComboBox::currentIndexChanged, this, &frmPreview::pictureChoiceChanged);

    setRendering(false);
    cmdSavePicture->setEnabled(false);
    resize(sizeHint());
}

void frmPreview::setRendering(bool rendering)
{
    m_rendering = rendering;
    RenderProgress->setVisible(rendering);
    cmdCancel->setEnabled(rendering);
}

void frmPreview::showRendering()
{
    Picture->setPicture({});
    Picture->setMessage({});
    showSettingsChanged(false);
    cmdSavePicture->setEnabled(false);
    RenderProgress->setValue(0);
    // The copies are placed first, which may ask POV-Ray where they stand; the
    // render follows, and only then does the bar count its share.
    RenderStatus->setText(QStringLiteral("Placing the copies…"));
    RenderProgress->setTextVisible(false);
    setRendering(true);
}

void frmPreview::showRenderStarted()
{
    RenderStatus->setText(QStringLiteral("Rendering…"));
    RenderProgress->setTextVisible(true);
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

void frmPreview::showStopped(const QString& status)
{
    setRendering(false);
    RenderStatus->setText(status);
}

void frmPreview::showRefused(const QString& reason)
{
    showStopped(QStringLiteral("No picture."));
    Picture->setPicture({});
    cmdSavePicture->setEnabled(false);
    Picture->setMessage(reason);
}

void frmPreview::showSettingsChanged(bool changed)
{
    m_settingsChanged = changed;
    SettingsChanged->setVisible(changed && (!Picture->picture().isNull() || m_rendering));
    showSeedText();
}

void frmPreview::showSeed(std::uint32_t seed)
{
    m_seed = seed;
    showSeedText();
}

void frmPreview::showSeedText()
{
    if (!m_seed)
        return;
    // Replicate draws this scatter again only while form and placement are as they were.
    Seed->setText(m_settingsChanged ? QStringLiteral("Seed %1, no longer kept").arg(*m_seed)
                                    : QStringLiteral("Seed %1").arg(*m_seed));
}

const QImage& frmPreview::picture() const { return Picture->picture(); }

QSize frmPreview::pictureSize() const { return PictureSize->currentData().toSize(); }

bool frmPreview::antiAliasing() const { return AntiAliasing->isChecked(); }

bool frmPreview::fromAbove() const { return Viewpoint->currentIndex() == 1; }

bool frmPreview::showsPreview() const { return isVisible() && (m_rendering || !Picture->picture().isNull()); }

void frmPreview::showBeside(const QWidget* owner)
{
    if (!m_placed && owner) {
        // The frame's size before the window manager frames it, taken to be the owner's frame around this size.
        const QSize frame = size() + (owner->frameGeometry().size() - owner->size());
        const QRect screen = owner->screen()->availableGeometry();
        move(BesideOrOver(owner->frameGeometry(), frame, screen));
        m_placed = true;
    }
    show();
    raise();
}

void frmPreview::cmdSavePicture_Click()
{
    // Not wherever the last file dialog of any Qt program was.
    FileQuestion question;
    question.title = QStringLiteral("Save Picture");
    question.start = InFolder(m_startFolder(), QStringLiteral("preview.png"));
    question.filters = {QStringLiteral("PNG pictures (*.png)")};
    question.saving = true;
    QString fileName = AskForFile(this, question);
    if (fileName.isEmpty())
        return;
    if (!fileName.endsWith(QStringLiteral(".png"), Qt::CaseInsensitive))
        fileName += QStringLiteral(".png");
    if (const auto failure = SavePictureAs(Picture->picture(), fileName))
        MsgBox(*failure, MsgBoxStyle::OkOnly + MsgBoxStyle::Stop, QStringLiteral("Save Picture"));
}

void frmPreview::cmdCancel_Click()
{
    if (m_rendering)
        Q_EMIT cancelRequested();
}

void frmPreview::cmdClose_Click() { close(); }

void frmPreview::keyPressEvent(QKeyEvent* event)
{
    if (event->key() != Qt::Key_Escape || event->modifiers() != Qt::NoModifier) {
        QWidget::keyPressEvent(event);
        return;
    }
    if (m_rendering)
        Q_EMIT cancelRequested();
    else
        close();
}

void frmPreview::closeEvent(QCloseEvent* event)
{
    // A render nobody can see any more is not worth finishing.
    if (m_rendering)
        Q_EMIT cancelRequested();
    event->accept();
}

}  // namespace scatterwright
