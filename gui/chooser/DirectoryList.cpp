#include "gui/chooser/DirectoryList.h"

#include "gui/chooser/DirectoryEntries.h"
#include "gui/chooser/FileList.h"
#include "gui/shell/PathText.h"

#include <QDir>
#include <QKeyEvent>
#include <QTreeWidgetItemIterator>
#include <QStyle>

namespace scatterwright {

namespace {

constexpr int kPathRole = Qt::UserRole;
constexpr int kFullIndentation = 10;
// Room the deepest entries keep for their icon and name however deep the path.
constexpr int kNameRoom = 90;

QString AbsoluteClean(const QString& path)
{
    const bool absolute = path.startsWith(QLatin1Char('/'));
    return QDir::cleanPath(absolute ? path : WorkingFolderText() + QLatin1Char('/') + path);
}

}  // namespace

DirectoryList::DirectoryList(QWidget* parent) : QTreeWidget(parent)
{
    setHeaderHidden(true);
    setRootIsDecorated(false);
    setItemsExpandable(false);
    setExpandsOnDoubleClick(false);
    setIndentation(kFullIndentation);
    setSelectionMode(QAbstractItemView::SingleSelection);
    connect(this, &QTreeWidget::itemDoubleClicked, this, &DirectoryList::openEntry);
}

void DirectoryList::setPath(const QString& path)
{
    const QString directory = AbsoluteClean(path);
    const bool moved = directory != m_path;
    m_path = directory;
    listPath();
    if (moved)
        emit pathChanged();
}

void DirectoryList::reread()
{
    QString existing = m_path;
    while (!IsDirectory(existing) && existing != QLatin1String("/"))
        existing = AbsoluteClean(existing + QStringLiteral("/.."));
    if (existing != m_path) {
        setPath(existing);
        return;
    }
    const QString highlighted = currentItem() ? currentItem()->data(0, kPathRole).toString() : QString();
    listPath();
    for (QTreeWidgetItemIterator entry(this); *entry; ++entry)
        if ((*entry)->data(0, kPathRole).toString() == highlighted)
            setCurrentItem(*entry);
}

void DirectoryList::resizeEvent(QResizeEvent* event)
{
    QTreeWidget::resizeEvent(event);
    fitIndentation();
}

// Each level of the path indents its entry, so a deep path would push the
// current directory and its subdirectories, the entries a user opens next,
// past the list's right edge. The levels then share the room that is left,
// down to a pixel each, and every name stays readable.
void DirectoryList::fitIndentation()
{
    const int levels = int(m_path.count(QLatin1Char('/'))) + (m_path == QLatin1String("/") ? 0 : 1);
    const int room = viewport()->width() - kNameRoom;
    setIndentation(levels <= 0 ? kFullIndentation : qBound(1, room / levels, kFullIndentation));
}

void DirectoryList::keyPressEvent(QKeyEvent* event)
{
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) && currentItem()) {
        openEntry(currentItem());
        return;
    }
    QTreeWidget::keyPressEvent(event);
}

void DirectoryList::openEntry(QTreeWidgetItem* entry) { setPath(entry->data(0, kPathRole).toString()); }

void DirectoryList::listPath()
{
    clear();
    QTreeWidgetItem* current = addEntry(nullptr, QStringLiteral("/"), QStringLiteral("/"), true);
    QString walked;
    for (const QString& step : m_path.split(QLatin1Char('/'), Qt::SkipEmptyParts)) {
        walked += QLatin1Char('/') + step;
        current = addEntry(current, step, walked, true);
    }
    for (const QString& name : ListEntries(m_path, EntryKind::Directory))
        addEntry(current, name, JoinDirectoryAndName(m_path, name), false);
    expandAll();
    fitIndentation();
    setCurrentItem(current);
    // A deep path would push the subdirectories, the entries a user opens next, out of sight.
    scrollToItem(current, QAbstractItemView::PositionAtTop);
}

QTreeWidgetItem* DirectoryList::addEntry(QTreeWidgetItem* above, const QString& name, const QString& path, bool open)
{
    auto* entry = above ? new QTreeWidgetItem(above) : new QTreeWidgetItem(this);
    entry->setText(0, ShownPath(name));
    entry->setData(0, kPathRole, path);
    entry->setIcon(0, style()->standardIcon(open ? QStyle::SP_DirOpenIcon : QStyle::SP_DirClosedIcon));
    return entry;
}

}  // namespace scatterwright
