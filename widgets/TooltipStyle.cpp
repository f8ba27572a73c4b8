/*
 * Overrides one delay in a proxy style and stores hint texts on the widgets themselves.
 */
#include "widgets/TooltipStyle.h"

#include <QWidget>

namespace widgets {

int TooltipStyle::styleHint(StyleHint which, const QStyleOption* option, const QWidget* widget,
                            QStyleHintReturn* returnData) const {
    if (which == SH_ToolTip_WakeUpDelay)
        return hintPauseMs;
    return QProxyStyle::styleHint(which, option, widget, returnData);
}

void setHint(QWidget* widget, const QString& text, bool shown) {
    // The property is set even when the tool tip stays empty, so hint() can still return the text.
    widget->setProperty("hint", text);
    widget->setToolTip(shown ? text : QString());
    // With -1 Qt works out the duration from the text's length.
    widget->setToolTipDuration(shown ? hintHidePauseMs : -1);
}

QString hint(const QWidget* widget) {
    return widget->property("hint").toString();
}

} // namespace widgets
