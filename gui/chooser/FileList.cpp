#include "gui/chooser/FileList.h"

#include "gui/chooser/DirectoryEntries.h"
#include "gui/shell/PathText.h"

#include <QDir>

namespace scatterwright {

namespace {

// The name as the file system has it; the text shown may differ.
constexpr int kNameRole = Qt::UserRole;

QStringList NameFilters(const QString& pattern)
{
    QStringList filters;
    for (const QString& part : pattern.split(QLatin1Char(';'))) {
        const QString trimmed = part.trimmed();
        if (!trimmed.isEmpty())
            filters << trimmed;
    }
    return filters;
}

}  // namespace

QString JoinDirectoryAndName(const QString& directory, const QString& name)
{
    if (directory.endsWith(QLatin1Char('/')))
        return directory + name;
    return directory + QLatin1Char('/') + name;
}

FileList::FileList(QWidget* parent) : QListWidget(parent) { setSelectionMode(QAbstractItemView::SingleSelection); }

void FileList::setPath(const QString& path)
{
    m_path = path;
    listAnew();
}

void FileList::setPattern(const QString& pattern)
{
    m_pattern = pattern;
    listAnew();
}

void FileList::highlightFirst()
{
    if (count() > 0)
        setCurrentRow(0);
}

QString FileList::currentName() const { return currentItem() ? currentItem()->data(kNameRole).toString() : QString(); }

void FileList::reread()
{
    const QString highlighted = currentName();
    listAnew();
    for (int row = 0; row < count() && !highlighted.isEmpty(); ++row)
        if (item(row)->data(kNameRole).toString() == highlighted)
            setCurrentRow(row);
}

void FileList::listAnew()
{
    clear();
    const QStringList filters = NameFilters(m_pattern);
    for (const QString& name : ListEntries(m_path, EntryKind::File)) {
        // QDir::match ignores case; it matches valid text only, so the name as shown.
        const QString shown = ShownPath(name);
        if (!QDir::match(filters, shown))
            continue;
        auto* entry = new QListWidgetItem(shown, this);
        entry->setData(kNameRole, name);
    }
}

}  // namespace scatterwright
