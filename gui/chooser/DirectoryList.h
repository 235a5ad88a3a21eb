#pragma once
// The directory list: the current directory's path from the root down, each
// step an open folder indented under the one before, then the current
// directory's subdirectories. Opening an entry makes it the current directory.

#include <QString>
#include <QTreeWidget>

namespace scatterwright {

class DirectoryList final : public QTreeWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(DirectoryList)

public:
    explicit DirectoryList(QWidget* parent);

    QString path() const { return m_path; }
    // Lists the directory; emits pathChanged when it is another directory.
    void setPath(const QString& path);

    // Reads the subdirectories again, keeping the highlighted entry where it is
    // still there. A current directory that has gone gives way to the nearest
    // one above it that is still there.
    void reread();

signals:
    void pathChanged();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    // Indentation alone shows the path: every entry is open, so there is
    // nothing to expand or collapse.
    void drawBranches(QPainter*, const QRect&, const QModelIndex&) const override {}

private:
    void openEntry(QTreeWidgetItem* entry);
    void listPath();
    QTreeWidgetItem* addEntry(QTreeWidgetItem* above, const QString& name, const QString& path, bool open);
    void fitIndentation();

    QString m_path;
};

}  // namespace scatterwright
