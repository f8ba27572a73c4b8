// Hint timing: a hint appears 500 ms after the mouse comes to rest over a
// control that shows its hint (Qt's own delay is 700 ms).
#pragma once

#include <QProxyStyle>

namespace widgets {

inline constexpr int hintPauseMs = 500;
inline constexpr int hintHidePauseMs = 2500;

class TooltipStyle : public QProxyStyle {
    Q_OBJECT
public:
    int styleHint(StyleHint hint, const QStyleOption* option = nullptr,
                  const QWidget* widget = nullptr,
                  QStyleHintReturn* returnData = nullptr) const override;
};

// Gives `widget` its hint text; only a hint that shows becomes a tool tip,
// shown after the hint pause and hidden after 2500 ms.
void setHint(QWidget* widget, const QString& text, bool shown);

// The hint text, shown or not.
QString hint(const QWidget* widget);

} // namespace widgets
