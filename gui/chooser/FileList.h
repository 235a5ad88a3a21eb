#pragma once
// The file list: the plain files of one directory whose names match a pattern,
// in name order, with at most one highlighted.

#include <QListWidget>
#include <QString>

namespace scatterwright {

// The directory, one separator and the name; a root directory already ends
// with its separator.
QString JoinDirectoryAndName(const QString& directory, const QString& name);

class FileList final : public QListWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(FileList)

public:
    explicit FileList(QWidget* parent);

    QString path() const { return m_path; }
    void setPath(const QString& path);

    // Wildcard patterns separated by semicolons, matched without regard to case.
    QString pattern() const { return m_pattern; }
    void setPattern(const QString& pattern);

    void highlightFirst();
    // The highlighted file's name, bytes and all; empty when none is.
    QString currentName() const;
    // Reads the directory again, keeping the highlighted file where it is still there.
    void reread();

private:
    void listAnew();

    QString m_path;
    QString m_pattern;
};

}  // namespace scatterwright
