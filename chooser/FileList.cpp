#include "chooser/FileList.h"

#include <QDir>

namespace scatterwright {

namespace {

// Gives "*.pov" and "*.inc" for "*.pov; ;*.inc", as blank parts are dropped. A blank pattern gives
// no filters, and QDir::match then matches nothing, so the list stays empty.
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

void FileList::reread()
{
    const QString highlighted = currentItem() ? currentItem()->text() : QString();
    listAnew();
    const QList<QListWidgetItem*> found = findItems(highlighted, Qt::MatchExactly);
    if (!highlighted.isEmpty() && !found.isEmpty())
        setCurrentItem(found.front());
}

void FileList::listAnew()
{
    clear();
    // Without QDir::CaseSensitive the name filters ignore case.
    const QDir directory(m_path, QString(), QDir::Name | QDir::IgnoreCase, QDir::Files);
    addItems(directory.entryList(NameFilters(m_pattern)));
}

}  // namespace scatterwright
