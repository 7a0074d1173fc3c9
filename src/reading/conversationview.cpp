/*
 * Shows the rest of a conversation as hand-painted rows under a title. refresh() asks the store
 * for the messages, sums up what would be seen in one string and rebuilds the content only when
 * that string has changed. The content is replaced as a whole, so a row is a snapshot and never
 * updates its texts. setMessage() only stores the message; it takes a refresh() to show it. Rows
 * and view hold the store by QPointer and do nothing with it once it is gone.
 */
#include "conversationview.h"

#include "accessibility.h"
#include "homewidgets.h"
#include "mailstore.h"
#include "readerparts.h"
#include "textscale.h"
#include "theme.h"
#include "listtime.h"
#include "person.h"

#include <QCoreApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

QString conversationPerson(const Record &message)
{
    // A sent message without a readable recipient still gives a row: "You → " with nothing after
    // it.
    if (MailStore::isSent(message)) {
        const QList<Person> to = parsePeople(message.text(u"recipients"));
        //: A message you sent, in the conversation: you, its first recipient.
        return QCoreApplication::translate("ConversationView", "You → %1")
            .arg(to.isEmpty() ? QString() : to.first().displayName());
    }
    return parsePerson(message.text(u"sender")).displayName();
}

// A space is only noted when met and written just before the next visible character, so none is
// left at either end: "  Hi \n there " gives "Hi there". Reading stops after 4000 characters,
// which bounds the work for a long body.
QString conversationPreview(const Record &message)
{
    const QString text = message.has(u"preview") ? message.text(u"preview") : message.text(u"body");
    // One pass, linear in the length: runs of white space become one space.
    QString out;
    out.reserve(qMin<qsizetype>(text.size(), 400));
    bool space = false;
    for (const QChar c : QStringView(text).left(4000)) {
        if (c.isSpace()) {
            space = !out.isEmpty();
            continue;
        }
        if (space)
            out.append(u' ');
        space = false;
        out.append(c);
    }
    return out;
}

namespace {

// Acts as a button that opens its message by mouse or keyboard. All its texts are worked out once
// in the constructor, so painting does no parsing.
class ConversationRow : public QWidget
{
public:
    ConversationRow(MailStore *store, const Record &message, QWidget *parent)
        : QWidget(parent)
        , m_store(store)
        , m_id(message.id().value_or(0))
        , m_sent(MailStore::isSent(message))
        , m_unread(MailStore::isUnread(message))
        , m_person(conversationPerson(message))
        , m_preview(conversationPreview(message))
        , m_time(listTime(message.text(u"received_at")))
    {
        // shownRows() counts rows by this name, so the two must stay the same.
        setObjectName(QStringLiteral("conversationRow"));
        setCursor(Qt::PointingHandCursor);
        setFocusPolicy(Qt::TabFocus);
        setFixedHeight(textSized(34));
        setFont(readingFont(13));
        // The texts are painted, not held in labels, so a screen reader knows only what is set
        // here. One arg() call takes all three, so a "%2" inside a sender's name isn't replaced by
        // the preview.
        Accessibility::setRole(this, QAccessible::Button);
        //: A row of the conversation read out: who, the start of the text, when.
        setAccessibleName(QCoreApplication::translate("ConversationView", "%1, %2, %3").arg(m_person, m_preview, m_time));
        // Sent wins over unread, as only one of the two is read out.
        setAccessibleDescription(m_sent     ? QCoreApplication::translate("ConversationView", "Sent")
                                 : m_unread ? QCoreApplication::translate("ConversationView", "Unread")
                                            : QString());
    }
    QString person() const { return m_person; }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        if (m_hovered) {
            p.setPen(Qt::NoPen);
            p.setBrush(hoverTint());
            p.drawRoundedRect(QRectF(rect()), 6, 6);
        }
        if (hasFocus())
            paintFocusRing(p, rect(), 6);
        const int mid = height() / 2;
        paintGlyph(p, m_sent ? Glyph::ReaderSent : Glyph::ReaderReceived, QRectF(8, mid - 8, 16, 16),
                   m_sent ? faint() : brand());
        const QFont personFont = readingFont(13, m_unread ? QFont::Bold : QFont::Medium);
        p.setFont(personFont);
        p.setPen(ink());
        // The columns are laid out by hand: the icon from 8 to 24, the person from 32, the time
        // against the right edge and the preview in what remains.
        const QRect person(32, 0, textSized(150), height());
        p.drawText(person, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                   QFontMetrics(personFont).elidedText(m_person, Qt::ElideRight, person.width() - 8));
        const QFont small = readingFont(12);
        const int timeWidth = QFontMetrics(small).horizontalAdvance(m_time) + 10;
        p.setFont(small);
        p.setPen(sub());
        p.drawText(QRect(width() - timeWidth - 10, 0, timeWidth, height()), Qt::AlignRight | Qt::AlignVCenter,
                   m_time);
        p.setFont(readingFont(13));
        // With a row 600 wide, a person column of 150 and a time of 60, person.right() is 181, so
        // the preview starts at 189 and is 333 wide. It ends at 522, 8 short of the time at 530.
        // In a narrow row the width can fall below zero, hence the qMax().
        const QRect preview(person.right() + 8, 0, width() - person.right() - 8 - timeWidth - 18, height());
        p.drawText(preview, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                   p.fontMetrics().elidedText(m_preview, Qt::ElideRight, qMax(0, preview.width())));
    }
    void enterEvent(QEnterEvent *) override
    {
        m_hovered = true;
        update();
    }
    void leaveEvent(QEvent *) override
    {
        m_hovered = false;
        update();
    }
    void mouseReleaseEvent(QMouseEvent *event) override
    {
        // A press that is dragged off the row and let go there opens nothing. Opening comes last,
        // because it may lead to a refresh() that discards this row.
        if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()) && m_store)
            m_store->openMessage(m_id);
    }
    void keyPressEvent(QKeyEvent *event) override
    {
        const int key = event->key();
        if ((key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Space) && m_store) {
            m_store->openMessage(m_id);
            return;
        }
        // Other keys go to the base class, which passes them on to the parent.
        QWidget::keyPressEvent(event);
    }

private:
    // Becomes null when the store is destroyed, so a row that outlives it ignores clicks.
    QPointer<MailStore> m_store;
    qint64 m_id;
    bool m_sent;
    bool m_unread;
    QString m_person;
    QString m_preview;
    QString m_time;
    bool m_hovered = false;
};

} // namespace

ConversationView::ConversationView(MailStore *store, Record message, QWidget *parent)
    : QWidget(parent)
    , m_store(store)
    , m_message(std::move(message))
{
    setObjectName(QStringLiteral("conversation"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    // Comes last, as refresh() puts its content into the layout made above.
    refresh();
}

int ConversationView::shownRows() const
{
    // No content means no messages, which counts as 0.
    return m_content ? int(m_content->findChildren<QWidget *>(QStringLiteral("conversationRow")).size()) : 0;
}

QString ConversationView::headerText() const
{
    const QLabel *label = m_content ? m_content->findChild<QLabel *>(QStringLiteral("conversationTitle")) : nullptr;
    return label ? label->text() : QString();
}

void ConversationView::refresh()
{
    const RecordList all = m_store ? m_store->conversation(m_message) : RecordList();
    const qsizetype total = all.size();
    // The list is oldest first, so mid(total - 3) keeps the newest: of 5 messages, those at 2, 3
    // and 4. Up to three are shown without a button.
    const RecordList shown = m_expanded || total < 4 ? all : all.mid(total - 3);
    const QDateTime now = QDateTime::currentDateTime();
    // Holds all that a rebuild would show, with control characters between the fields so that
    // neighbouring texts can't run together. The total stands for messages not shown, and the time
    // is in its displayed form, so a label that changes with the clock also causes a rebuild.
    QString key = QString::number(total) + u'|';
    for (const Record &m : shown)
        key += m.idText() + u',' + (MailStore::isUnread(m) ? u'u' : u'r') + conversationPerson(m) + u'\x1f'
               + listTime(m.text(u"received_at"), now) + u'\x1f' + conversationPreview(m) + u'\x1e';
    // Leaving the rows alone keeps the keyboard focus and hover of the one in use.
    if (key == m_key)
        return;
    m_key = key;
    if (m_content) {
        // A click on a row of the old content may have led here.
        m_content->hide();
        // The old widgets live on until the event loop deletes them; without their names, a search
        // from further up finds just the new ones.
        for (QObject *child : m_content->findChildren<QObject *>())
            child->setObjectName(QString());
        // Must not be a plain delete: the "Show all" button calls refresh() from its own clicked
        // signal and is itself part of this content.
        m_content->deleteLater();
        m_content = nullptr;
    }
    if (total == 0)
        return;

    m_content = new QWidget(this);
    auto *column = new QVBoxLayout(m_content);
    column->setContentsMargins(0, 14, 0, 0);
    column->setSpacing(2);
    auto *head = new QHBoxLayout;
    head->setSpacing(8);
    head->addWidget(new GlyphIcon(Glyph::ReaderConversation, 16, sub(), m_content));
    auto *title = new QLabel(tr("%n more message(s) in this conversation", nullptr, total), m_content);
    title->setObjectName(QStringLiteral("conversationTitle"));
    title->setFont(readingFont(12.5, QFont::Medium));
    title->setProperty("tone", QStringLiteral("sub"));
    head->addWidget(title);
    if (shown.size() < total) {
        auto *all = new QPushButton(tr("Show all %1").arg(total), m_content);
        all->setObjectName(QStringLiteral("conversationShowAll"));
        all->setProperty("kind", QStringLiteral("text"));
        all->setCursor(Qt::PointingHandCursor);
        // A longer list of shown messages changes the key, so this refresh() does rebuild.
        connect(all, &QPushButton::clicked, this, [this] {
            m_expanded = true;
            refresh();
        });
        head->addWidget(all);
    }
    head->addStretch(1);
    column->addLayout(head);
    for (const Record &m : shown)
        column->addWidget(new ConversationRow(m_store, m, m_content));
    // Old content still waiting for deletion is hidden and so takes no room in the layout.
    layout()->addWidget(m_content);
}
