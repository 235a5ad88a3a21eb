// Scatter, Open Recipe and Save Recipe: every control of the main window and
// the placement window filled from a recipe file, or written to one.

#include "gui/mainwindow/frmMain.h"

#include "gui/shell/FieldNames.h"
#include "gui/shell/FileDialogs.h"

#include "engine/recipe/Recipe.h"
#include "gui/shell/MessageBox.h"
#include "gui/shell/PathText.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QRadioButton>

namespace scatterwright {

namespace {

constexpr int kRecipeErrorStyle = MsgBoxStyle::OkOnly + MsgBoxStyle::Stop;

QString Text(const std::string& text) { return QString::fromStdString(text); }

}  // namespace

QString frmMain::askRecipeFile(bool saving)
{
    // Opened on the scene's folder, rather than on whatever folder Qt's
    // dialog last visited in any program.
    FileQuestion question;
    question.title = saving ? QStringLiteral("Save Recipe") : QStringLiteral("Open Recipe");
    question.start = sceneFolder();
    question.filters = {QStringLiteral("Recipes (*.toml)"), QStringLiteral("All files (*)")};
    question.saving = saving;
    if (saving)
        question.defaultSuffix = QStringLiteral("toml");
    question.objectName = QStringLiteral("RecipeFileDialog");
    return AskForFile(this, question);
}

void frmMain::OpenRecipe_Click()
{
    const QString chosen = askRecipeFile(false);
    if (!chosen.isEmpty())
        openRecipe(TextToPath(chosen));
}

void frmMain::SaveRecipe_Click()
{
    // Checked as Replicate checks it, so that a recipe saved is one a run can take.
    const ReplicationForm form = readForm();
    ReplicationSettings settings;
    if (const auto invalid = ReadSettings(form, m_variety, settings)) {
        MsgBox(Text(Describe(*invalid, WindowNamer(form.CreateMode))), kRecipeErrorStyle,
               QStringLiteral("Save Recipe"));
        return;
    }
    const QString chosen = askRecipeFile(true);
    if (chosen.isEmpty())
        return;
    Recipe recipe;
    recipe.form = form;
    recipe.placement = FormOf(m_placement);
    recipe.variety = FormOf(m_variety);
    recipe.measureApart = m_apartMeasured;
    if (const auto failed = scatterwright::SaveRecipe(recipe, TextToPath(chosen), {{"the basic scene text", m_paths.basicScene}, {"the colour catalogue", m_paths.catalogue}}))
        MsgBox(Text(failed->message), kRecipeErrorStyle, QStringLiteral("Save Recipe"));
}

void frmMain::openRecipe(const std::string& path)
{
    // A scene the recipe names outside its folder is left for the user to pick.
    auto read = ReadRecipe(path, SceneOutsideRecipe::Cleared);
    if (const auto* refused = std::get_if<RecipeProblem>(&read)) {
        MsgBox(Text(refused->message), kRecipeErrorStyle, QStringLiteral("Open Recipe"));
        return;
    }
    const Recipe& recipe = std::get<Recipe>(read);
    PlacementOptions placement;
    if (const auto refused = ReadPlacement(recipe.placement, placement, recipe.form.RandomObjectRotation)) {
        MsgBox(Text(Describe(*refused, PlacementWindowNamer())), kRecipeErrorStyle, QStringLiteral("Open Recipe"));
        return;
    }
    VarietyOptions variety;
    if (const auto refused = ReadVariety(recipe.variety, variety)) {
        MsgBox(Text(Describe(*refused, WindowNamer(recipe.form.CreateMode))), kRecipeErrorStyle,
               QStringLiteral("Open Recipe"));
        return;
    }
    // The recipe shows at once; keep_apart = "auto" is then measured in the
    // Placement window, as its Measure does, off the window's thread and with
    // its Cancel. Closing that window without a distance leaves this one as it was.
    const ReplicationForm before = readForm();
    const PlacementOptions placementBefore = m_placement;
    const VarietyOptions varietyBefore = m_variety;
    const bool apartMeasuredBefore = m_apartMeasured;
    showForm(recipe.form);
    m_placement = placement;
    m_variety = variety;
    m_apartMeasured = false;
    if (recipe.measureApart) {
        if (placementWindow()->editMeasuringApart(m_placement)) {
            m_apartMeasured = placementWindow()->holdsMeasuredDistance();
        } else {
            showForm(before);
            m_placement = placementBefore;
            m_variety = varietyBefore;
            m_apartMeasured = apartMeasuredBefore;
        }
    }
    showWhetherPreviewMatches();
}

void frmMain::showForm(const ReplicationForm& form)
{
    // The mode's handlers fill in or clear the file name; the recipe's name comes after them.
    (form.CreateMode ? optCreate : optAppend)->setChecked(true);
    SelectedFile->setText(PathToText(form.SelectedFile));
    IncludeFileName->setText(PathToText(form.IncludeFileName));
    ObjectName->setText(Text(form.ObjectName));
    Replications->setText(Text(form.Replications));
    RandomObjectColors->setCheckState(form.RandomObjectColors ? Qt::Checked : Qt::Unchecked);
    RandomObjectColors_Click();
    ObjectColor->setEditText(Text(form.ObjectColor));
    // The box holds line feeds; the run writes CR LF whichever it is given.
    Texture->setPlainText(Text(form.Texture)
                              .replace(QStringLiteral("\r\n"), QStringLiteral("\n"))
                              .replace(QLatin1Char('\r'), QLatin1Char('\n')));
    RandomObjectRotation->setCheckState(form.RandomObjectRotation ? Qt::Checked : Qt::Unchecked);
    RandomObjectSizes->setCheckState(form.RandomObjectSizes ? Qt::Checked : Qt::Unchecked);
    RandomObjectSizes_Click();
    MinObjectSize->setText(Text(form.MinObjectSize));
    MaxObjectSize->setText(Text(form.MaxObjectSize));
    AreaX1->setText(Text(form.AreaX1));
    AreaY1->setText(Text(form.AreaY1));
    AreaZ1->setText(Text(form.AreaZ1));
    AreaX2->setText(Text(form.AreaX2));
    AreaY2->setText(Text(form.AreaY2));
    AreaZ2->setText(Text(form.AreaZ2));
}

}  // namespace scatterwright
