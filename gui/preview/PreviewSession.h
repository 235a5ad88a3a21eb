#pragma once
// One preview at a time: the scene written into a private folder, POV-Ray
// rendering it on a worker thread while the windows stay usable, and the
// picture shown in the preview window.

#include "engine/povray/PovrayCommand.h"
#include "engine/preview/PreviewScene.h"
#include "engine/preview/ViewFromAbove.h"
#include "engine/run/ReplicationRun.h"
#include "engine/run/ReplicationSettings.h"

#include <QObject>
#include <QPointer>

#include <memory>
#include <optional>

class QWidget;

namespace scatterwright {

class AsyncTask;
class frmPreview;

class PreviewSession final : public QObject {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(PreviewSession)
public:
    // The preview window is a window of its own that stays above owner.
    explicit PreviewSession(QWidget* owner, std::string povray = "povray");
    // Ends a render in progress, removes its folder and closes the preview window.
    ~PreviewSession() override;

    // Shows the preview window and starts writing and rendering, on a worker
    // thread, the scene that run, with these settings, would write; a render
    // in progress is ended first. The paths handed to run carry the render's
    // cancel token. A failure before POV-Ray starts is shown in a message box.
    // The view from above, when the window asks for it, shows marks as well.
    void start(const ReplicationSettings& settings, const SceneRun& run, const RunPaths& paths = {},
               const AboveMarks& marks = {});
    // The preview shown, rendered again from the start at the size and
    // anti-aliasing now chosen; nothing when no picture or render is shown.
    void renderAgain();

    bool rendering() const;
    frmPreview* window() const;
    // The folder of the render in progress, empty when there is none.
    std::string renderFolder() const;

Q_SIGNALS:
    // The render ended: with a picture, cancelled or failed.
    void renderEnded();

private:
    struct Render;
    struct Rendered;
    // What the preview shown was started with.
    struct Started {
        ReplicationSettings settings;
        SceneRun run;
        RunPaths paths;
        AboveMarks marks;
    };

    void cancel();
    void stopRender();
    void showProgress(unsigned generation, double share);
    void finish(unsigned generation, const Rendered& rendered, bool createMode);
    void showFailure(const QString& message);

    QPointer<frmPreview> m_window;
    std::string m_povray;
    std::unique_ptr<Render> m_render;
    std::unique_ptr<AsyncTask> m_task;
    std::optional<Started> m_started;
    unsigned m_generation = 0;
};

}  // namespace scatterwright
