// A raised panel whose caption is drawn centred; its children cover it, so
// the caption shows wherever nothing else is painted.
#pragma once

#include <QFrame>

namespace widgets {

class TPanel : public QFrame {
    Q_OBJECT
    Q_PROPERTY(QString caption READ caption)
public:
    explicit TPanel(QWidget* parent, const QString& caption = QString());
    QString caption() const { return caption_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString caption_;
};

} // namespace widgets
