#include "plaintext.h"

#include "accessibility.h"

#include <QLabel>

namespace {

// A tooltip of a whole hostile header would cover the screen.
constexpr qsizetype kMaxToolTip = 1000;

} // namespace

QLabel *plainLabel(const QString &text, QWidget *parent)
{
    auto *label = new QLabel(parent);
    setPlainText(label, text);
    return label;
}

QLabel *errorLabel(const QString &objectName, QWidget *parent)
{
    QLabel *label = plainLabel(QString(), parent);
    label->setObjectName(objectName);
    label->setProperty("tone", QStringLiteral("error"));
    label->setWordWrap(true);
    label->hide();
    Accessibility::announceWhenShown(label);
    return label;
}

void setPlainText(QLabel *label, const QString &text)
{
    label->setTextFormat(Qt::PlainText);
    label->setText(text);
}

QString plainToolTip(const QString &text)
{
    if (text.isEmpty())
        return QString();
    QString shown = text;
    if (shown.size() > kMaxToolTip) {
        qsizetype cut = kMaxToolTip;
        if (shown.at(cut - 1).isHighSurrogate())
            --cut;
        shown = shown.left(cut) + QChar(0x2026);
    }
    // Qt takes a text for markup only on a "<" or an "&lt;": keep others as they are.
    if (!shown.contains(u'<') && !shown.contains(u'&'))
        return shown;
    return QStringLiteral("<p style='white-space:pre-wrap'>") + shown.toHtmlEscaped() + QStringLiteral("</p>");
}

void setPlainToolTip(QWidget *widget, const QString &text)
{
    widget->setToolTip(plainToolTip(text));
}
