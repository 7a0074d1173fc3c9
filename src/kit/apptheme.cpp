// Applies the theme to the running application.
#include "theme.h"

#include "appearance.h"

#include <QAbstractButton>
#include <QApplication>
#include <QFontDatabase>
#include <QMenu>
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

    void polish(QWidget *widget) override
    {
        QProxyStyle::polish(widget);
        // Rounded menus need a see-through window behind their corners.
        if (qobject_cast<QMenu *>(widget))
            widget->setAttribute(Qt::WA_TranslucentBackground);
        // A click on a button should not pull focus out of the field being typed in.
        if (auto *button = qobject_cast<QAbstractButton *>(widget); button && button->focusPolicy() == Qt::StrongFocus)
            button->setFocusPolicy(Qt::TabFocus);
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
    if (!styled) {
        // The appearance reads the platform's own palette before ours replaces it.
        Appearance::instance();
        QApplication::setStyle(new PellmoraStyle);
        QFont font = QFontDatabase::systemFont(QFontDatabase::GeneralFont);
        font.setPixelSize(14);
        QApplication::setFont(font);
        styled = true;
    }
    QApplication::setPalette(toolkitPalette(palette(), dark));
    app->setStyleSheet(themeStyleSheet(palette(), dark));
}
