#pragma once
// A fresh temporary folder as the working directory of a Qt test, where bare
// file names go, as they do for the program; the previous working directory
// comes back, and the folder goes with everything in it, when it goes.

#include <QDir>
#include <QString>
#include <QTemporaryDir>

namespace scatterwright::testing {

class TemporaryWorkingDir {
public:
    TemporaryWorkingDir()
        : m_previous(QDir::currentPath()),
          m_entered(m_dir.isValid() && QDir::setCurrent(m_dir.path()))
    {}
    ~TemporaryWorkingDir() { QDir::setCurrent(m_previous); }
    TemporaryWorkingDir(const TemporaryWorkingDir&) = delete;
    TemporaryWorkingDir& operator=(const TemporaryWorkingDir&) = delete;

    // Whether the folder was made and is now the working directory.
    bool entered() const { return m_entered; }
    QString path() const { return m_dir.path(); }
    QString filePath(const QString& name) const { return m_dir.filePath(name); }

private:
    QString m_previous;
    QTemporaryDir m_dir;
    bool m_entered;
};

}  // namespace scatterwright::testing
