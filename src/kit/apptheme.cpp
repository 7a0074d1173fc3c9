// Applies the theme to the running application.
#include "theme.h"

#include "appearance.h"
#include "homewidgets.h"
#include "textscale.h"

#include <QAbstractButton>
#include <QApplication>
#include <QMenu>
#include <QPainter>
#include <QStyleOptionComplex>
#include <QProxyStyle>
#include <QStyleFactory>

namespace {

// Fusion with the few behaviours a style sheet cannot express.
class PellmoraStyle : public QProxyStyle
{
public:
    PellmoraStyle()
        : QProxyStyle(QStyleFactory::create(QStringLiteral("Fusion")))
    {
    }

    int styleHint(StyleHint hint, const QStyleOption *option, const QWidget *widget,
                  QStyleHintReturn *returnData) const override
    {
        switch (hint) {
        case SH_ToolTip_WakeUpDelay:
            return 500;
        case SH_LineEdit_PasswordCharacter:
            return 0x2022;
        case SH_DialogButtonBox_ButtonsHaveIcons:
            return 0;
        default:
            return QProxyStyle::styleHint(hint, option, widget, returnData);
        }
    }

    void drawComplexControl(ComplexControl control, const QStyleOptionComplex *option, QPainter *painter,
                            const QWidget *widget) const override
    {
        QProxyStyle::drawComplexControl(control, option, painter, widget);
        // Fusion's mark on a focused drop-down is a faint frame; it gets the
        // ring every other control shows.
        if (control == CC_ComboBox && (option->state & State_HasFocus) && (option->state & State_Enabled))
            paintFocusRing(*painter, QRectF(option->rect), 4);
    }

    void polish(QWidget *widget) override
    {
        QProxyStyle::polish(widget);
        // Rounded menus need a see-through window behind their corners.
        if (qobject_cast<QMenu *>(widget))
            widget->setAttribute(Qt::WA_TranslucentBackground);
        // A click on a button should not pull focus out of the field being typed in.
        if (auto *button = qobject_cast<QAbstractButton *>(widget); button && button->focusPolicy() == Qt::StrongFocus)
            button->setFocusPolicy(Qt::TabFocus);
        // Fusion marks the focus only in a window where the keyboard moved it;
        // here the focus always shows, from the moment a window opens.
        if (widget->isWindow())
            widget->setAttribute(Qt::WA_KeyboardFocusChange);
    }
    using QProxyStyle::polish;
};

} // namespace

void pellmoraTheme(bool dark)
{
    selectPalette(dark);
    auto *app = qobject_cast<QApplication *>(QCoreApplication::instance());
    if (!app)
        return;
    static bool styled = false;
    // The font last set here: any other application font is the desktop's
    // (or was set in its place), and its size sets the text scale.
    static QFont applied;
    if (!styled) {
        // The appearance reads the platform's own palette before ours replaces it.
        Appearance::instance();
        QApplication::setStyle(new PellmoraStyle);
    }
    const QFont current = QApplication::font();
    if (!styled || current != applied)
        takeDesktopFont(current);
    if (!styled || current != applied || current.pixelSize() != textSized(14)) {
        QFont font = current;
        font.setPixelSize(textSized(14));
        applied = font;
        QApplication::setFont(font);
    }
    styled = true;
    QApplication::setPalette(toolkitPalette(palette(), dark));
    app->setStyleSheet(scaledTextBoxes(themeStyleSheet(palette(), dark)));
}
