#include "confirmdialog.h"

#include "plaintext.h"
#include "textscale.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>

ConfirmDialog::ConfirmDialog(QWidget *parent, const QString &title, const QString &text, const QString &cancelLabel,
                             const QString &confirmLabel, Tone tone)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("confirmDialog"));
    setWindowTitle(title);
    // The dialog itself takes the focus: a screen reader reads the question with it.
    setAccessibleDescription(text);
    setWindowModality(Qt::WindowModal);
    setAttribute(Qt::WA_DeleteOnClose);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(24, 22, 24, 18);
    layout->setSpacing(0);

    auto *heading = plainLabel(title, this);
    heading->setObjectName(QStringLiteral("confirmTitle"));
    heading->setWordWrap(true);
    QFont headingFont = heading->font();
    headingFont.setPixelSize(textSized(19));
    headingFont.setWeight(QFont::DemiBold);
    heading->setFont(headingFont);
    layout->addWidget(heading);
    layout->addSpacing(12);

    auto *body = plainLabel(text, this);
    body->setObjectName(QStringLiteral("confirmText"));
    body->setWordWrap(true);
    body->setProperty("tone", QStringLiteral("sub"));
    body->setTextInteractionFlags(Qt::TextSelectableByMouse);
    layout->addWidget(body);
    layout->addSpacing(24);

    auto *buttons = new QHBoxLayout;
    buttons->setSpacing(8);
    buttons->addStretch(1);
    m_cancel = new QPushButton(cancelLabel, this);
    m_cancel->setObjectName(QStringLiteral("cancelButton"));
    m_cancel->setProperty("kind", QStringLiteral("text"));
    m_confirm = new QPushButton(confirmLabel, this);
    m_confirm->setObjectName(QStringLiteral("confirmButton"));
    m_confirm->setProperty("kind", tone == Destructive ? QStringLiteral("danger") : QStringLiteral("filled"));
    // Return never destroys: a destructive question defaults to the way out.
    (tone == Destructive ? m_cancel : m_confirm)->setDefault(true);
    buttons->addWidget(m_cancel);
    buttons->addWidget(m_confirm);
    layout->addLayout(buttons);

    connect(m_cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_confirm, &QPushButton::clicked, this, &QDialog::accept);
    fitToText();
}

void ConfirmDialog::fitToText()
{
    // Exactly as tall as the wrapped text needs at this width, in the fonts the
    // style gives; wider when the buttons' labels need it (or the text is large).
    // The wrapped labels get their heights fixed: the layout would otherwise
    // share their room by their size hints and cut the body's last line.
    ensurePolished();
    const int width = std::max(textWidth(440, parentWidget()),
                               m_cancel->sizeHint().width() + m_confirm->sizeHint().width() + 8 + 48);
    for (QLabel *label :
         {findChild<QLabel *>(QStringLiteral("confirmTitle")), findChild<QLabel *>(QStringLiteral("confirmText"))})
        label->setFixedHeight(label->heightForWidth(width - 48));
    layout()->invalidate();
    setFixedSize(width, layout()->totalHeightForWidth(width));
}

void ConfirmDialog::showEvent(QShowEvent *event)
{
    // The fonts are final now: a text measured before may need another line.
    fitToText();
    QDialog::showEvent(event);
    // Focus on the dialog itself: Return still presses the default button, Escape cancels,
    // and no button shows a focus mark until the keyboard moves to it.
    setFocus(Qt::OtherFocusReason);
}

ConfirmDialog *ConfirmDialog::ask(QWidget *parent, const QString &title, const QString &text,
                                  const QString &cancelLabel, const QString &confirmLabel, Tone tone,
                                  std::function<void()> confirmed, std::function<void()> cancelled)
{
    auto *dialog = new ConfirmDialog(parent, title, text, cancelLabel, confirmLabel, tone);
    connect(dialog, &QDialog::finished, dialog, [confirmed = std::move(confirmed), cancelled = std::move(cancelled)](int result) {
        if (result == QDialog::Accepted) {
            if (confirmed)
                confirmed();
        } else if (cancelled) {
            cancelled();
        }
    });
    dialog->open();
    return dialog;
}
