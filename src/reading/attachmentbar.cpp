/*
 * Shows a message's attachments as a row of self-painted chips, and opens one on a click or key
 * press. The bar keeps no list of its own: `load()` asks for one, the result lives in the store's
 * entry, and `refresh()` rebuilds the content from that entry, so it has to be called after the
 * entry changes. A chip knows only its callback; the bar's `open()` looks the file up again by
 * index. The store is held weakly, and without it the bar shows and does nothing.
 */
#include "attachmentbar.h"

#include "accessibility.h"
#include "attachments.h"
#include "browser.h"
#include "homewidgets.h"
#include "mailstore.h"
#include "notice.h"
#include "plaintext.h"
#include "progressring.h"
#include "readerparts.h"
#include "textscale.h"
#include "theme.h"

#include <QDesktopServices>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

namespace {
// Far longer than a signed download address.
constexpr qsizetype kMaxAttachmentUrl = 8192;
} // namespace

Glyph fileIcon(const QString &name)
{
    switch (fileKind(name)) {
    case FileKind::Image: return Glyph::FileImage;
    case FileKind::Pdf: return Glyph::FilePdf;
    case FileKind::Archive: return Glyph::FileArchive;
    case FileKind::Table: return Glyph::FileTable;
    case FileKind::Other: break;
    }
    return Glyph::FileGeneric;
}

// `m_glyph` is computed from `m_name`, so `m_name` must stay declared before it. `m_removable` is
// taken from `remove` before that is moved into the button's connection. An empty `open` makes the
// chip plain text: no hand cursor, no keyboard focus, no hover colour.
AttachmentChip::AttachmentChip(const QString &name, const QString & /*type: not trusted for the icon*/, qint64 size,
                               std::function<void()> open, std::function<void()> remove, QWidget *parent)
    : QWidget(parent)
    , m_name(shownFileName(name))
    , m_size(fileSize(size))
    , m_glyph(fileIcon(m_name))
    , m_open(std::move(open))
    , m_removable(bool(remove))
{
    setObjectName(QStringLiteral("attachmentChip"));
    setFont(readingFont(13, QFont::Medium));
    setMaximumWidth(textSized(260));
    setPlainToolTip(this, m_open ? tr("Open %1").arg(m_name) : m_name);
    // A file that opens is a button, Space or Return opens it; one being
    // attached reads as its name.
    Accessibility::setRole(this, m_open ? QAccessible::Button : QAccessible::StaticText);
    setAccessibleName(m_open ? tr("Open %1").arg(m_name) : m_name);
    setAccessibleDescription(m_size);
    if (m_open) {
        setCursor(Qt::PointingHandCursor);
        setFocusPolicy(Qt::TabFocus);
    }
    if (remove) {
        auto *close = new QToolButton(this);
        close->setObjectName(QStringLiteral("attachmentRemove"));
        close->setAutoRaise(true);
        close->setIcon(glyphIcon(Glyph::Close, sub()));
        close->setIconSize(QSize(14, 14));
        close->setToolTip(tr("Remove"));
        close->setAccessibleName(tr("Remove %1").arg(m_name));
        close->setCursor(Qt::PointingHandCursor);
        close->setStyleSheet(QStringLiteral("QToolButton { border: 2px solid transparent; border-radius: 11px; }"
                                            "QToolButton:hover { background: %1; }"
                                            "QToolButton:focus { border-color: %2; }")
                                 .arg(hoverTint().name(), brand().name()));
        // 22 is twice the 11px radius in the sheet above, which makes the hover and focus shape a
        // circle.
        close->setFixedSize(22, 22);
        connect(close, &QToolButton::clicked, this, std::move(remove));
    }
}

// Before the text come 12 of margin, a 24 icon and a gap of 10, the 46 that `textBox()` skips. A
// name 100 wide over a shorter size, without a remove button, asks for 46 + 100 + 14 = 160. The
// width stops at the scaled 260, and `paintEvent()` elides what does not fit.
QSize AttachmentChip::sizeHint() const
{
    const QFontMetrics small(readingFont(11.5));
    const int text = qMax(fontMetrics().horizontalAdvance(m_name), small.horizontalAdvance(m_size));
    // The name and the size over each other, with room around them.
    const int height = qMax(48, fontMetrics().height() + small.height() + 12);
    return QSize(qMin(textSized(260), 12 + 24 + 10 + text + (m_removable ? 34 : 14)), height);
}

// Must agree with `sizeHint()`. The 34 on the right clears the close button, which starts 30 from
// the edge and so leaves a gap of 4.
QRect AttachmentChip::textBox() const
{
    return rect().adjusted(46, 0, m_removable ? -34 : -12, 0);
}

void AttachmentChip::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(line(), 1));
    p.setBrush(m_hovered && m_open ? hoverTint() : surface());
    // The half pixel inset puts the 1px line on pixel centres, so it stays sharp with
    // antialiasing.
    p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 8, 8);
    paintGlyph(p, m_glyph, QRectF(12, (height() - 24) / 2.0, 24, 24), m_glyph == Glyph::FilePdf ? flagRed() : brand());
    const QRect box = textBox();
    p.setFont(font());
    p.setPen(ink());
    const int h = fontMetrics().height();
    const int small = QFontMetrics(readingFont(11.5)).height();
    // Centres the name and the size as one block; the size line starts at `top + h`, right under
    // the name.
    const int top = (height() - h - small) / 2;
    p.drawText(QRect(box.left(), top, box.width(), h), Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
               fontMetrics().elidedText(m_name, Qt::ElideRight, box.width()));
    p.setFont(readingFont(11.5));
    p.setPen(sub());
    p.drawText(QRect(box.left(), top + h, box.width(), small), Qt::AlignLeft | Qt::AlignVCenter, m_size);
    if (hasFocus())
        paintFocusRing(p, rect(), 8);
    // The chip has no layout, so the close button is placed here, from the current width and
    // height.
    if (auto *close = findChild<QToolButton *>())
        close->move(width() - 30, (height() - close->height()) / 2);
}

// Acts on release and only inside the chip, so dragging off before letting go cancels the click.
void AttachmentChip::mouseReleaseEvent(QMouseEvent *event)
{
    if (m_open && event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        m_open();
}

void AttachmentChip::keyPressEvent(QKeyEvent *event)
{
    const int key = event->key();
    if (m_open && (key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Space)) {
        m_open();
        return;
    }
    // Keys the chip does not use go to the base class, which lets them travel on to the parent.
    QWidget::keyPressEvent(event);
}

void AttachmentChip::enterEvent(QEnterEvent *)
{
    m_hovered = true;
    update();
}

void AttachmentChip::leaveEvent(QEvent *)
{
    m_hovered = false;
    update();
}

// Without an `opener` the desktop's own handler is used. The layout must exist before `refresh()`,
// which adds the content to it. Nothing is requested yet: that waits for the first show.
AttachmentBar::AttachmentBar(MailStore *store, Record message, UrlOpener opener, QWidget *parent)
    : QWidget(parent)
    , m_store(store)
    , m_message(std::move(message))
    , m_opener(opener ? std::move(opener) : UrlOpener([](const QUrl &url) { return QDesktopServices::openUrl(url); }))
{
    setObjectName(QStringLiteral("attachmentBar"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    refresh();
}

void AttachmentBar::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    if (m_shown)
        return;
    // Show events come again each time the bar reappears; this flag lets only the first one
    // schedule a load.
    m_shown = true;
    // After the first frame, and only if the bar is still on screen then.
    QTimer::singleShot(0, this, [this] {
        if (isVisible())
            load();
    });
}

void AttachmentBar::load()
{
    if (m_store)
        Attachments::loadAttachments(m_store, m_message);
}

// Drops the store's entry, the failed one, before asking again. A message without an id has no
// entry to remove and goes straight to the load.
void AttachmentBar::tryAgain()
{
    if (!m_store)
        return;
    if (const auto id = m_message.id())
        m_store->attachmentLists.remove(*id);
    load();
}

// Joins the texts of the labels on show. Chips paint their name and size themselves, so those are
// not part of it.
QString AttachmentBar::stateText() const
{
    if (!m_content)
        return {};
    QStringList texts;
    for (const QLabel *label : m_content->findChildren<QLabel *>())
        texts.append(label->text());
    return texts.join(u' ');
}

// Does nothing unless the list is loaded and `index` lies within it; the entry may have changed
// since the chip was made.
void AttachmentBar::open(int index)
{
    if (!m_store)
        return;
    const MailStore::AttachmentEntry *entry = Attachments::attachmentsOf(*m_store, m_message);
    if (!entry || entry->state != MailStore::AttachmentEntry::Loaded || index < 0 || index >= entry->list.size())
        return;
    // A stale list is only reloaded here, and no file opens on this call.
    if (!Attachments::isFresh(*m_store, m_message)) {
        load();
        return;
    }
    const Record file = entry->list[index];
    const QString name = shownFileName(file.value(u"name").toVariant().toString());
    // Only the service's own download addresses reach the system's opener:
    // a file:, smb: or custom address from the answer could start a program.
    const QString address = file.text(u"url");
    // An address longer than the limit is not parsed at all and leaves an empty QUrl; strict mode
    // makes a malformed one invalid instead of repairing it.
    const QUrl url = address.size() <= kMaxAttachmentUrl ? QUrl(address, QUrl::StrictMode) : QUrl();
    // The opener is foreign code and may end up deleting the bar, so `self` is checked before any
    // member is used again.
    const QPointer<AttachmentBar> self(this);
    // The order matters: `m_opener` runs only once the origin check has passed. A refused address
    // and a failed opening both end in the same notice.
    const bool opened = isOnOrigin(url, m_store->server) && m_opener(url);
    if (!opened && self && isVisible())
        showNotice(this, tr("Could not open %1.").arg(name), NoticeKind::Failure);
}

// Can be called at any time; it rebuilds only when the key differs. The key is the state's number
// followed by each record's identity in hex, so state 2 with identities 0x1a0 and 0x1b0 gives
// "21a0,1b0,". New record objects cause a rebuild even if their contents are equal.
void AttachmentBar::refresh()
{
    const MailStore::AttachmentEntry *entry = m_store ? Attachments::attachmentsOf(*m_store, m_message) : nullptr;
    // What is shown depends on the state and the list's identity only.
    QString key;
    if (entry) {
        key = QString::number(int(entry->state));
        for (const Record &file : entry->list)
            key += QString::number(quintptr(file.identity()), 16) + u',';
    }
    if (key == m_key && (m_content || key.isEmpty()))
        return;
    m_key = key;
    // The old content may be the sender of the click that led here.
    if (m_content) {
        m_content->hide();
        // The old widgets live on until the event loop deletes them. Clearing the names of those
        // inside keeps a search by object name from finding them instead of their replacements.
        for (QObject *child : m_content->findChildren<QObject *>())
            child->setObjectName(QString());
        m_content->deleteLater();
        m_content = nullptr;
    }
    // Without an entry, or with a loaded but empty list, the bar stays without content.
    if (!entry || (entry->state == MailStore::AttachmentEntry::Loaded && entry->list.isEmpty()))
        return;

    m_content = new QWidget(this);
    m_content->setObjectName(QStringLiteral("attachmentContent"));
    auto *column = new QVBoxLayout(m_content);
    column->setContentsMargins(0, 14, 0, 0);
    column->setSpacing(8);
    auto *row = new QHBoxLayout;
    row->setSpacing(8);
    column->addLayout(row);
    auto *text = new QLabel(m_content);
    text->setObjectName(QStringLiteral("attachmentText"));
    text->setTextFormat(Qt::PlainText);
    text->setFont(readingFont(12.5, QFont::Medium));
    text->setProperty("tone", QStringLiteral("sub"));

    switch (entry->state) {
    case MailStore::AttachmentEntry::Loading: {
        auto *ring = new ProgressRing(14, m_content);
        row->addWidget(ring);
        text->setText(tr("Loading attachments…"));
        row->addWidget(text);
        row->addStretch(1);
        break;
    }
    case MailStore::AttachmentEntry::Failed: {
        row->addWidget(new GlyphIcon(Glyph::ListAttachment, 16, sub(), m_content));
        text->setText(tr("Could not load the attachments."));
        row->addWidget(text);
        auto *again = new QPushButton(tr("Try again"), m_content);
        again->setObjectName(QStringLiteral("attachmentTryAgain"));
        again->setProperty("kind", QStringLiteral("text"));
        again->setCursor(Qt::PointingHandCursor);
        connect(again, &QPushButton::clicked, this, &AttachmentBar::tryAgain);
        row->addWidget(again);
        row->addStretch(1);
        break;
    }
    case MailStore::AttachmentEntry::Loaded: {
        const qsizetype n = entry->list.size();
        row->addWidget(new GlyphIcon(Glyph::ListAttachment, 16, sub(), m_content));
        text->setText(tr("%n attachment(s)", nullptr, int(n)));
        row->addWidget(text);
        row->addStretch(1);
        auto *chips = new QWidget(m_content);
        auto *flow = new FlowLayout(chips, 8);
        for (int i = 0; i < n; ++i) {
            const Record &file = entry->list[i];
            // The index stays valid because a change in the records changes the key and rebuilds
            // the chips. A missing size counts as 0, and the empty `{}` means no remove button.
            flow->addWidget(new AttachmentChip(file.value(u"name").toVariant().toString(), file.text(u"type"),
                                               file.integer(u"size").value_or(0), [this, i] { open(i); }, {},
                                               chips));
        }
        column->addWidget(chips);
        break;
    }
    }
    layout()->addWidget(m_content);
}
