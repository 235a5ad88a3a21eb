#pragma once
// The preview window: the scene rendered as the next run would write it,
// with the render's progress, and the picture to keep.

#include "gui/shell/FileDialogs.h"

#include <QImage>
#include <QWidget>

#include <cstdint>
#include <optional>

class QCheckBox;
class QComboBox;
class QLabel;
class QProgressBar;
class QPushButton;

namespace scatterwright {

// Draws a picture as large as the widget allows, keeping its aspect ratio.
class PictureView final : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(PictureView)
public:
    explicit PictureView(QWidget* parent = nullptr);
    void setPicture(const QImage& picture);
    // Why there is no picture, written where it would be.
    void setMessage(const QString& message);
    const QString& message() const { return m_message; }
    const QImage& picture() const { return m_picture; }
    // Where the picture is drawn inside the widget.
    QRect pictureRect() const;
    // The size of the picture the preview renders by default.
    QSize sizeHint() const override { return {480, 360}; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QImage m_picture;
    QString m_message;
};

// Writes the picture as a PNG; the message for the user, with the system's reason, when it cannot.
std::optional<QString> SavePictureAs(const QImage& picture, const QString& fileName);

class frmPreview final : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(frmPreview)
public:
    explicit frmPreview(QWidget* parent = nullptr);

    // A render has started: the old picture goes and the progress bar starts at nothing.
    void showRendering();
    // The copies are placed and the scene written: POV-Ray renders it now.
    void showRenderStarted();
    // The share of the picture POV-Ray has rendered, from 0 to 1.
    void showProgress(double share);
    void showPicture(const QImage& picture);
    // The render ended without a picture (cancelled or failed).
    void showStopped(const QString& status);
    // The preview was refused or failed; the reason stays in the window.
    void showRefused(const QString& reason);
    // The form or the placement no longer is what the picture shows, or is again.
    void showSettingsChanged(bool changed);
    // The seed the scatter shown is drawn from, which Placement can be given to draw it again.
    void showSeed(std::uint32_t seed);

    const QImage& picture() const;
    // The size and anti-aliasing the next render is to have, as chosen in the window.
    QSize pictureSize() const;
    bool antiAliasing() const;
    // Whether the next render looks straight down on the area instead of through the scene's camera.
    bool fromAbove() const;
    // A picture or a render is shown, which a new size or anti-aliasing renders again.
    bool showsPreview() const;
    bool settingsChanged() const { return m_settingsChanged; }
    // Beside the owner on its screen, or else centred over it, the first time the window is shown.
    void showBeside(const QWidget* owner);
    // Where Save Picture opens; the working folder until it is set.
    void setStartFolder(StartFolder folder) { m_startFolder = std::move(folder); }

Q_SIGNALS:
    // The user wants the render in progress ended: by Cancel, by Close or by closing the window.
    void cancelRequested();
    // Another size, anti-aliasing or view was chosen.
    void pictureChoiceChanged();

protected:
    void closeEvent(QCloseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void cmdSavePicture_Click();
    void cmdCancel_Click();
    void cmdClose_Click();
    void setRendering(bool rendering);
    void showSeedText();

    PictureView* Picture = nullptr;
    QLabel* RenderStatus = nullptr;
    QLabel* Seed = nullptr;
    QLabel* SettingsChanged = nullptr;
    QLabel* LabelPictureSize = nullptr;
    QComboBox* PictureSize = nullptr;
    QCheckBox* AntiAliasing = nullptr;
    QLabel* LabelViewpoint = nullptr;
    QComboBox* Viewpoint = nullptr;
    QProgressBar* RenderProgress = nullptr;
    QPushButton* cmdSavePicture = nullptr;
    QPushButton* cmdCancel = nullptr;
    QPushButton* cmdClose = nullptr;
    bool m_rendering = false;
    bool m_placed = false;
    bool m_settingsChanged = false;
    StartFolder m_startFolder = [] { return InWorkingFolder({}); };
    std::optional<std::uint32_t> m_seed;
};

}  // namespace scatterwright
