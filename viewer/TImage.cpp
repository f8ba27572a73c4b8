// The picture viewer widget: state setters refresh the cached shrunk copy and
// schedule a repaint; paintEvent only draws what they prepared.
#include "viewer/TImage.h"

#include "viewer/DrawRect.h"

#include <QEvent>
#include <QPainter>

namespace viewer {

TImage::TImage(QWidget* parent) : QWidget(parent) {
    // The parent (a panel with its caption) shows wherever no picture is.
    setAutoFillBackground(false);
    setAttribute(Qt::WA_NoSystemBackground);
}

TImage::~TImage() {
    if (watchedParent_)
        watchedParent_->removeEventFilter(this);
}

void TImage::setPicture(::picture::TPicture picture) {
    picture_ = std::move(picture);
    scaled_ = QImage(); // the old picture's copy, whatever its size
    refreshScaled();
    update();
}

void TImage::clearPicture() {
    setPicture(::picture::TPicture());
}

void TImage::setDocked(bool docked) {
    if (docked_ == docked)
        return;
    docked_ = docked;
    followParent();
}

void TImage::setProportional(bool proportional) {
    if (proportional_ == proportional)
        return;
    proportional_ = proportional;
    refreshScaled();
    update();
}

QRect TImage::pictureRect() const {
    if (picture_.isEmpty())
        return QRect();
    return drawRect(picture_.size(), size(), proportional_);
}

// Installs or removes the filter on the current parent and, when docked,
// takes the parent's contents rectangle at once.
void TImage::followParent() {
    QWidget* wanted = docked_ ? parentWidget() : nullptr;
    if (watchedParent_ != wanted) {
        if (watchedParent_)
            watchedParent_->removeEventFilter(this);
        watchedParent_ = wanted;
        if (watchedParent_)
            watchedParent_->installEventFilter(this);
    }
    if (watchedParent_)
        setGeometry(watchedParent_->contentsRect());
}

bool TImage::eventFilter(QObject* watched, QEvent* event) {
    if (watched == watchedParent_ && event->type() == QEvent::Resize)
        setGeometry(watchedParent_->contentsRect());
    return QWidget::eventFilter(watched, event);
}

bool TImage::event(QEvent* event) {
    if (event->type() == QEvent::ParentChange)
        followParent();
    return QWidget::event(event);
}

void TImage::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    refreshScaled();
}

void TImage::refreshScaled() {
    const QRect target = pictureRect();
    if (picture_.metafile()) {
        // Played at the drawn size, and only the part the viewer shows.
        const QRect visible = target & rect();
        if (scaled_.isNull() || target.size() != renderedSize_ || visible != renderedPart_)
            scaled_ = picture_.renderPart(target.size(), visible);
        renderedSize_ = target.size();
        renderedPart_ = visible;
        return;
    }
    if (target.isEmpty() || target.size() == picture_.size()) {
        scaled_ = QImage();
        return;
    }
    if (scaled_.size() != target.size())
        scaled_ = picture_.render(target.size());
}

void TImage::paintEvent(QPaintEvent*) {
    if (picture_.isEmpty())
        return;
    QPainter painter(this);
    if (picture_.metafile())
        painter.drawImage(renderedPart_.topLeft(), scaled_);
    else if (scaled_.isNull())
        picture_.paint(painter, QRect(QPoint(0, 0), picture_.size()));
    else
        painter.drawImage(QPoint(0, 0), scaled_);
}

} // namespace viewer
