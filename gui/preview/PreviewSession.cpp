#include "gui/preview/PreviewSession.h"

#include "engine/system/ChildProcess.h"
#include "engine/povray/PreviewRender.h"
#include "engine/preview/PreviewScene.h"
#include "engine/system/TemporaryFolder.h"
#include "gui/preview/frmPreview.h"
#include "gui/shell/FieldNames.h"
#include "gui/shell/AsyncTask.h"
#include "gui/shell/MessageBox.h"

#include <QImage>

namespace scatterwright {

namespace {

const QString kTitle = QStringLiteral("Preview");

// Two-line messages put a line feed and then a carriage return between their lines.
QString MessageText(const std::string& text)
{
    return QString::fromStdString(text).replace(QLatin1Char('\n'), QStringLiteral("\n\r"));
}

}  // namespace

struct PreviewSession::Render {
    explicit Render(TemporaryFolder folderMade) : folder(std::move(folderMade)) {}

    TemporaryFolder folder;
    PovrayRender povray;
};

// What the worker made of a preview: the scene could not be written, or POV-Ray's ending.
struct PreviewSession::Rendered {
    std::optional<RunError> sceneFailure;
    PreviewRenderResult result;
};

PreviewSession::PreviewSession(QWidget* owner, std::string povray)
    : QObject(owner),
      m_window(new frmPreview(owner)),
      m_povray(std::move(povray))
{
    connect(m_window, &frmPreview::cancelRequested, this, &PreviewSession::cancel);
    connect(m_window, &frmPreview::pictureChoiceChanged, this, &PreviewSession::renderAgain);
}

PreviewSession::~PreviewSession()
{
    stopRender();
    delete m_window.data();
}

frmPreview* PreviewSession::window() const { return m_window.data(); }

bool PreviewSession::rendering() const { return m_render != nullptr; }

std::string PreviewSession::renderFolder() const { return m_render ? m_render->folder.path() : std::string(); }

void PreviewSession::stopRender()
{
    // Ending the task cancels the scene's writing and POV-Ray and waits for
    // them; the render's folder goes after it.
    m_task.reset();
    m_render.reset();
    ++m_generation;
}

void PreviewSession::cancel()
{
    if (!m_render)
        return;
    stopRender();
    m_window->showStopped(QStringLiteral("Cancelled."));
    Q_EMIT renderEnded();
}

void PreviewSession::renderAgain()
{
    if (!m_started || !m_window->showsPreview())
        return;
    // The run keeps the seed it drew from: the scatter shown comes again, and
    // matches the form no more and no less than before.
    const bool changed = m_window->settingsChanged();
    const Started started = *m_started;
    start(started.settings, started.run, started.paths, started.marks);
    m_window->showSettingsChanged(changed);
}

void PreviewSession::start(const ReplicationSettings& settings, const SceneRun& run, const RunPaths& paths,
                           const AboveMarks& marks)
{
    stopRender();
    m_started = Started{settings, run, paths, marks};
    m_window->showRendering();
    m_window->showBeside(qobject_cast<QWidget*>(parent()));

    std::string error;
    auto folder = TemporaryFolder::Make("scatterwright-preview-", error);
    if (!folder) {
        showFailure(MessageText("The preview has no folder to render in.\n" + error));
        return;
    }
    m_render = std::make_unique<Render>(std::move(*folder));
    m_render->povray.povray = m_povray;
    m_render->povray.pictureFileName = "preview.png";
    m_render->povray.width = m_window->pictureSize().width();
    m_render->povray.height = m_window->pictureSize().height();
    m_render->povray.antiAliasing = m_window->antiAliasing();
    const unsigned generation = m_generation;
    Render* render = m_render.get();
    // Straight down on the area, for a picture of the size chosen.
    std::optional<AboveMarks> above;
    if (m_window->fromAbove())
        above = marks;
    // The scene is written on the worker too: a run that stands copies on the
    // floor measures the object with POV-Ray first.
    m_task = AsyncTask::RunThenCallback(
        this,
        [this, render, settings, run, paths, generation, above](const CancelToken& cancel) {
            Rendered rendered;
            RunPaths cancellable = paths;
            cancellable.cancel = &cancel;
            PreviewScene scene;
            rendered.sceneFailure = WritePreviewScene(settings, cancellable, run, render->folder, scene);
            if (!rendered.sceneFailure && above)
                rendered.sceneFailure =
                    WriteViewFromAbove(settings, *above, static_cast<double>(render->povray.width) / render->povray.height,
                                       render->folder, scene);
            if (rendered.sceneFailure)
                return rendered;
            QMetaObject::invokeMethod(
                this,
                [this, generation] {
                    if (generation == m_generation)
                        m_window->showRenderStarted();
                },
                Qt::QueuedConnection);
            render->povray.sceneFileName = scene.sceneFileName;
            render->povray.libraryPaths = scene.libraryPaths;
            rendered.result = RenderPreview(render->povray, render->folder.path(), cancel, [&](double share) {
                QMetaObject::invokeMethod(
                    this, [this, generation, share] { showProgress(generation, share); }, Qt::QueuedConnection);
            });
            return rendered;
        },
        [this, generation, createMode = settings.CreateMode](TaskOutcome<Rendered> rendered) {
            finish(generation, rendered.resultOr([](const std::string& what) {
                Rendered failed;
                failed.result.ending = PreviewRenderResult::Ending::Failed;
                failed.result.message = "The preview could not be made: " + what + ".";
                return failed;
            }), createMode);
        });
}

void PreviewSession::showProgress(unsigned generation, double share)
{
    if (generation == m_generation)
        m_window->showProgress(share);
}

void PreviewSession::finish(unsigned generation, const Rendered& rendered, bool createMode)
{
    // A render that was cancelled or restarted has nothing more to say.
    if (generation != m_generation || !m_render)
        return;
    const QImage picture(QString::fromStdString(m_render->folder.file(m_render->povray.pictureFileName)));
    stopRender();
    if (rendered.sceneFailure) {
        if (rendered.sceneFailure->cancelled())
            return;
        // Worded as for a run, without the run's note that nothing was written: the preview never writes.
        showFailure(MessageText(Describe(*rendered.sceneFailure, WindowNamer(createMode))));
        return;
    }
    const PreviewRenderResult& result = rendered.result;
    switch (result.ending) {
    case PreviewRenderResult::Ending::Picture:
        if (picture.isNull()) {
            showFailure(QStringLiteral("The picture POV-Ray wrote could not be read."));
            return;
        }
        m_window->showPicture(picture);
        break;
    case PreviewRenderResult::Ending::Cancelled: m_window->showStopped(QStringLiteral("Cancelled.")); break;
    case PreviewRenderResult::Ending::Failed: showFailure(MessageText(result.message)); return;
    }
    Q_EMIT renderEnded();
}

void PreviewSession::showFailure(const QString& message)
{
    m_window->showRefused(QString(message).replace(QStringLiteral("\n\r"), QStringLiteral("\n")));
    Q_EMIT renderEnded();
    MsgBox(message, MsgBoxStyle::OkOnly + MsgBoxStyle::Stop, kTitle);
}

}  // namespace scatterwright
