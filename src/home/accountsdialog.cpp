/*
 * Builds the accounts dialog: a scrolling list with one row per mailbox, a button to add an
 * account and links to web pages. The rows are made once from the store's mailboxes, so later
 * changes to that list do not appear while the dialog is open. The dialog changes no account
 * itself: adding is passed on by a signal, reconnecting and removing by callbacks the owner may
 * set, and signatures by a dialog of their own.
 */
#include "accountsdialog.h"

#include "browser.h"
#include "compose/signaturedialog.h"
#include "glyphs.h"
#include "homewidgets.h"
#include "mailstore.h"
#include "plaintext.h"
#include "textscale.h"
#include "theme.h"
#include "views/avatar.h"
#include "views/emptylist.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

#include <optional>

namespace {

// A whole-row button: an icon, a label and an optional mark at the right.
class TileButton : public QAbstractButton
{
public:
    // The label is also set as the button's text, which paintEvent() draws, and as its accessible
    // name. An accented tile uses the brand colour and heavier type; a tile without a trailing
    // glyph gives that space to the label.
    TileButton(Glyph icon, const QString &label, std::optional<Glyph> trailing, bool accent, QWidget *parent)
        : QAbstractButton(parent)
        , m_icon(icon)
        , m_trailing(trailing)
        , m_accent(accent)
    {
        setText(label);
        setAccessibleName(label);
        setCursor(Qt::PointingHandCursor);
        setFixedHeight(textSized(44));
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        // Mouse and keyboard focus share the tint; focus alone adds the ring drawn after it.
        if (underMouse() || hasFocus()) {
            p.setPen(Qt::NoPen);
            p.setBrush(hoverTint());
            p.drawRoundedRect(QRectF(rect()).adjusted(0, 1, 0, -1), 6, 6);
        }
        if (hasFocus())
            paintFocusRing(p, QRectF(rect()).adjusted(0, 1, 0, -1), 6);
        const QColor iconColor = m_accent ? brand() : sub();
        p.drawPixmap(QPointF(12, (height() - 20) / 2.0), glyphPixmap(m_icon, 20, iconColor, devicePixelRatioF()));
        const QFont font = homeFont(13.5, m_accent ? QFont::DemiBold : QFont::Normal);
        p.setFont(font);
        p.setPen(m_accent ? brand() : ink());
        // Leaves 40 pixels for the mark, or 12 without one. On a tile 412 wide with a mark, right
        // is 372 and the label, starting at 46, gets 326; without a mark it gets 354.
        const int right = m_trailing ? width() - 40 : width() - 12;
        // A label too long for one line (a longer translation) takes two.
        const QRect box(46, 0, right - 46, height());
        const bool fits = QFontMetrics(font).horizontalAdvance(text()) <= box.width();
        p.drawText(box, Qt::AlignVCenter | Qt::AlignLeft | (fits ? Qt::TextSingleLine : Qt::TextWordWrap), text());
        if (m_trailing)
            p.drawPixmap(QPointF(width() - 30, (height() - 16) / 2.0),
                         glyphPixmap(*m_trailing, 16, faint(), devicePixelRatioF()));
    }
    // The tint depends on underMouse(), so the tile has to be repainted when the pointer enters,
    // and again when it leaves.
    void enterEvent(QEnterEvent *event) override
    {
        update();
        QAbstractButton::enterEvent(event);
    }
    void leaveEvent(QEvent *event) override
    {
        update();
        QAbstractButton::leaveEvent(event);
    }

private:
    Glyph m_icon;
    std::optional<Glyph> m_trailing;
    bool m_accent;
};

QFrame *divider(QWidget *parent)
{
    auto *line = new QFrame(parent);
    line->setFrameShape(QFrame::HLine);
    return line;
}

} // namespace

// Any provider not named here, including an empty one, is labelled as IMAP.
QString AccountsDialog::providerLabel(const QString &provider)
{
    if (provider == u"microsoft")
        return tr("Outlook · Microsoft account");
    if (provider == u"google")
        return QStringLiteral("Gmail");
    if (provider == u"pellmora")
        return tr("Pellmora mailbox");
    return tr("IMAP mailbox");
}

// Lays out a title, the scrolling content and a Close button. Only the middle part scrolls, so the
// button stays in reach however many mailboxes there are.
AccountsDialog::AccountsDialog(MailStore *store, QWidget *parent)
    : QDialog(parent)
    , m_store(store)
{
    setObjectName(QStringLiteral("accountsDialog"));
    setWindowTitle(tr("Accounts"));
    setModal(true);
    setFixedWidth(textWidth(460, parent));

    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(24, 22, 24, 18);
    column->setSpacing(0);

    auto *title = new QLabel(tr("Accounts"), this);
    title->setFont(homeFont(18, QFont::Bold));
    column->addWidget(title);
    column->addSpacing(12);

    auto *scroll = new QScrollArea(this);
    // Lets the content follow the width of the area. With the horizontal bar off, long addresses
    // have to be shortened by their labels instead of widening the rows.
    scroll->setWidgetResizable(true);
    // Tab goes to the controls; the area scrolls to the one with the focus.
    scroll->setFocusPolicy(Qt::NoFocus);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto *content = new QWidget(scroll);
    auto *list = new QVBoxLayout(content);
    list->setContentsMargins(0, 0, 0, 0);
    list->setSpacing(0);
    for (const Record &mailbox : store->mailboxes)
        list->addWidget(mailboxRow(mailbox));
    list->addSpacing(6);
    list->addWidget(divider(content));
    list->addSpacing(6);

    auto *add = new TileButton(Glyph::Add, tr("Add an email account"), std::nullopt, true, content);
    add->setObjectName(QStringLiteral("addEmailAccount"));
    // Closes first, so that whatever answers the signal does not open over this dialog.
    connect(add, &QAbstractButton::clicked, this, [this] {
        close();
        Q_EMIT addAccountRequested();
    });
    list->addWidget(add);
    const ServiceOrigins &origins = store->origins();
    // This page is on the server the store is using, where the account is. The two links below go
    // to the production origin whichever server is in use.
    list->addWidget(linkTile(int(Glyph::Person), tr("Manage or delete your Pellmora account"),
                             store->server + QStringLiteral("/account/delete/")));
    list->addWidget(linkTile(int(Glyph::Shield), tr("Privacy policy"),
                             origins.productionPage(QStringLiteral("/privacy/"))));
    list->addWidget(linkTile(int(Glyph::Info), tr("Account deletion information"),
                             origins.productionPage(QStringLiteral("/account/deletion-info/"))));
    list->addStretch(1);
    scroll->setWidget(content);
    // The panel's own colour shows through (setWidget turns filling on).
    content->setAutoFillBackground(false);
    scroll->viewport()->setAutoFillBackground(false);
    // The area asks for its content's height plus 4, up to 520: content of 300 gives 304, content
    // of 900 gives 520 and scrolls.
    scroll->setMinimumHeight(std::min(520, content->sizeHint().height() + 4));
    column->addWidget(scroll, 1);

    column->addSpacing(14);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    auto *closeButton = new QPushButton(tr("Close"), this);
    closeButton->setObjectName(QStringLiteral("closeAccounts"));
    closeButton->setProperty("kind", QStringLiteral("text"));
    connect(closeButton, &QPushButton::clicked, this, &QDialog::accept);
    buttons->addWidget(closeButton);
    column->addLayout(buttons);
}

// Builds one row: avatar, address over a state line, then the buttons that apply to this mailbox.
// The row starts without a parent and gets one when the caller adds it to the list's layout. Each
// button keeps its own copy of the record, so it acts on the mailbox as it was when the dialog was
// built.
QWidget *AccountsDialog::mailboxRow(const Record &mailbox)
{
    const QString address = mailbox.text(u"address");
    const QString provider = mailbox.text(u"provider");
    const QString error = mailbox.text(u"last_error");

    auto *row = new QWidget;
    row->setObjectName(QStringLiteral("mailboxRow:") + address);
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 8, 0, 8);
    layout->setSpacing(12);
    layout->addWidget(new Avatar(QString(), address, 30, row), 0, Qt::AlignVCenter);

    auto *text = new QVBoxLayout;
    text->setSpacing(2);
    auto *title = new ElidedLabel(row);
    title->setObjectName(QStringLiteral("mailboxAddress"));
    title->setFont(homeFont(13.5));
    title->setText(address);
    setPlainToolTip(title, address);
    auto *second = new ElidedLabel(row);
    second->setObjectName(QStringLiteral("mailboxState"));
    second->setFont(homeFont(12));
    // An error takes the place of the provider's name. It also gets a tooltip, because the line
    // may be too short for the whole text.
    second->setText(error.isEmpty() ? providerLabel(provider) : error);
    second->setProperty("tone", error.isEmpty() ? QStringLiteral("sub") : QStringLiteral("error"));
    if (!error.isEmpty())
        setPlainToolTip(second, error);
    text->addWidget(title);
    text->addWidget(second);
    layout->addLayout(text, 1);

    auto *signature = new IconButton(Glyph::Pen, tr("Signature"), 18, 32, row);
    signature->setObjectName(QStringLiteral("signatureButton"));
    connect(signature, &QAbstractButton::clicked, this, [this, mailbox] {
        (new SignatureDialog(m_store, mailbox, this))->open();
    });
    layout->addWidget(signature);

    // Offered only for mailboxes of other providers whose record denies changes; the rest of the
    // row is the same.
    if (provider != u"pellmora" && mailbox.isFalse(u"can_modify")) {
        auto *allow = new QPushButton(tr("Allow changes"), row);
        allow->setObjectName(QStringLiteral("allowChangesButton"));
        allow->setProperty("kind", QStringLiteral("text"));
        connect(allow, &QPushButton::clicked, this, [this, mailbox] {
            // The dialog is gone before the reconnect begins. Without a callback the button does
            // no more than close it.
            close();
            if (onReconnect)
                onReconnect(mailbox);
        });
        layout->addWidget(allow);
    }
    // The service's own mailboxes get no remove button.
    if (provider != u"pellmora") {
        auto *remove = new IconButton(Glyph::Delete, tr("Remove from Pellmora"), 18, 32, row);
        remove->setObjectName(QStringLiteral("removeMailboxButton"));
        // Unlike the button above, this one leaves the dialog open, so it is still there if the
        // user cancels what the callback starts.
        connect(remove, &QAbstractButton::clicked, this, [this, mailbox] {
        if (onRemove)
            onRemove(mailbox);
    });
        layout->addWidget(remove);
    }
    return row;
}

// Makes a row that opens a web page. The glyph comes as a plain int and is cast back to its enum
// here. The tile has no parent until it is added to the list's layout.
QWidget *AccountsDialog::linkTile(int glyph, const QString &label, const QString &address)
{
    auto *tile = new TileButton(Glyph(glyph), label, Glyph::OpenInNew, false, nullptr);
    tile->setObjectName(QStringLiteral("link:") + label);
    // The label does not show where the link leads, so the tooltip gives the full address.
    setPlainToolTip(tile, address);
    // The dialog stays open after a click. A browser that cannot be started is reported through
    // pageFailed, leaving the message to whoever listens.
    connect(tile, &QAbstractButton::clicked, this, [this, address] {
        if (!openInBrowser(QUrl(address)))
            Q_EMIT pageFailed();
    });
    return tile;
}
