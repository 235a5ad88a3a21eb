#pragma once
// Drawn shapes of the main window: they take no input and no focus and lie
// behind the captions and labels placed over them.

#include <QColor>
#include <QWidget>

namespace scatterwright {

// A rounded-rectangle outline without fill, enclosing a group of controls.
class RoundedOutline final : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(RoundedOutline)
public:
    explicit RoundedOutline(QWidget* parent);

protected:
    void paintEvent(QPaintEvent* event) override;
};

// An oval filled with one solid colour.
class FilledOval final : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(FilledOval)
public:
    FilledOval(const QColor& fill, QWidget* parent);

    QColor fill() const { return m_fill; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QColor m_fill;
};

}  // namespace scatterwright
