// The picture viewer: holds at most one picture and paints it from its
// top-left corner by drawRect, over whatever lies below (it fills no
// background). It can dock to fill its parent and shrink pictures to fit;
// metafiles are played at the drawn size rather than scaled as pixels.
#pragma once

#include "picture/TPicture.h"

#include <QImage>
#include <QWidget>

namespace viewer {

class TImage : public QWidget {
    Q_OBJECT
public:
    explicit TImage(QWidget* parent = nullptr);
    ~TImage() override;

    // The held picture; Kind::None when the viewer is empty (at start).
    const ::picture::TPicture& picture() const noexcept { return picture_; }
    // Replaces the picture (a copy sharing pixels until either side writes)
    // and repaints. Callers decode first, so a failed decode never gets here
    // and the previous picture stays.
    void setPicture(::picture::TPicture picture);
    // Empties the viewer.
    void clearPicture();

    // Docked, the viewer fills its parent's contents rectangle and follows
    // it when the parent is resized; undocking leaves the geometry as it is.
    // Without a parent, docking is remembered and applied once one is set.
    void setDocked(bool docked);
    bool isDocked() const noexcept { return docked_; }

    // Proportional scaling shrinks pictures larger than the viewer to fit,
    // keeping their aspect ratio; smaller pictures are never enlarged.
    void setProportional(bool proportional);
    bool isProportional() const noexcept { return proportional_; }

    // Where the picture is drawn now (empty when there is none).
    QRect pictureRect() const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    bool event(QEvent* event) override;

private:
    void followParent();
    // Rebuilds the shrunk copy when the drawn size differs from the natural
    // one, so painting never scales; a metafile is played into the part of
    // its drawn rectangle that the viewer shows, whatever its size.
    void refreshScaled();

    ::picture::TPicture picture_;
    QImage scaled_;
    QSize renderedSize_; // metafiles: the drawn size scaled_ was played at
    QRect renderedPart_; // and the part of it scaled_ holds
    QWidget* watchedParent_ = nullptr;
    bool docked_ = false;
    bool proportional_ = false;
};

} // namespace viewer
