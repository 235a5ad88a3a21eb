#include "gui/mainwindow/Shapes.h"

#include <QPainter>

namespace scatterwright {

namespace {

void makeBackdrop(QWidget* shape)
{
    shape->setAttribute(Qt::WA_TransparentForMouseEvents);
    shape->setFocusPolicy(Qt::NoFocus);
}

}  // namespace

RoundedOutline::RoundedOutline(QWidget* parent) : QWidget(parent) { makeBackdrop(this); }

void RoundedOutline::paintEvent(QPaintEvent*)
{
    constexpr qreal kCornerRadius = 8;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(palette().color(QPalette::WindowText), 1));
    painter.setBrush(Qt::NoBrush);
    painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), kCornerRadius, kCornerRadius);
}

FilledOval::FilledOval(const QColor& fill, QWidget* parent) : QWidget(parent), m_fill(fill) { makeBackdrop(this); }

void FilledOval::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(m_fill);
    painter.drawEllipse(QRectF(rect()));
}

}  // namespace scatterwright
