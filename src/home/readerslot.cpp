/*
 * Shows the selected message, or a placeholder when there is none. The constructor builds both as
 * pages of one stack and ends with refresh(), which reads view and selection from the store, picks
 * the page and refills the labels. No connection to the store is made here, so a changed selection
 * appears only after another refresh(). The back button only emits a signal, and leaving the
 * message is up to the receiver.
 */
#include "readerslot.h"

#include "glyphs.h"
#include "homewidgets.h"
#include "isotime.h"
#include "mailstore.h"
#include "plaintext.h"
#include "theme.h"
#include "views/avatar.h"
#include "views/emptylist.h"
#include "views/person.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QScrollArea>
#include <QStackedLayout>
#include <QVBoxLayout>

// The toolbar and the labels take m_message as their parent, so the class must declare it before
// them; members are initialised in the order of declaration.
ReaderSlot::ReaderSlot(MailStore *store, QWidget *parent)
    : QWidget(parent)
    , m_store(store)
    , m_stack(new QStackedLayout(this))
    , m_empty(new QWidget(this))
    , m_message(new QWidget(this))
    , m_back(new IconButton(Glyph::Back, QStringLiteral("Back"), 20, 34, this))
    , m_toolbar(new QWidget(m_message))
    , m_subject(plainLabel(QString(), m_message))
    , m_sender(plainLabel(QString(), m_message))
    , m_address(plainLabel(QString(), m_message))
    , m_time(plainLabel(QString(), m_message))
    , m_body(plainLabel(QString(), m_message))
{
    setObjectName(QStringLiteral("reader"));

    auto *empty = new QVBoxLayout(m_empty);
    // This stretch and the one at the end share the spare height, which centres the placeholder.
    empty->addStretch(1);
    auto *icon = new QLabel(m_empty);
    icon->setPixmap(glyphPixmap(Glyph::MailOutline, 72, emptyStateIcon(), devicePixelRatioF()));
    icon->setAlignment(Qt::AlignCenter);
    empty->addWidget(icon);
    empty->addSpacing(8);
    auto *title = new QLabel(QStringLiteral("Select an item to read"), m_empty);
    title->setObjectName(QStringLiteral("readerEmptyTitle"));
    title->setFont(homeFont(16, QFont::DemiBold));
    title->setAlignment(Qt::AlignCenter);
    empty->addWidget(title);
    auto *line = new QLabel(QStringLiteral("Nothing is selected"), m_empty);
    line->setFont(homeFont(13.5));
    line->setProperty("tone", QStringLiteral("sub"));
    line->setAlignment(Qt::AlignCenter);
    empty->addWidget(line);
    empty->addStretch(1);
    m_stack->addWidget(m_empty);

    auto *column = new QVBoxLayout(m_message);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    auto *tools = new QHBoxLayout(m_toolbar);
    tools->setContentsMargins(8, 6, 8, 6);
    m_back->setObjectName(QStringLiteral("readerBack"));
    connect(m_back, &QAbstractButton::clicked, this, &ReaderSlot::backRequested);
    // Moved from the slot into the toolbar, so that hiding the toolbar hides the button with it.
    m_back->setParent(m_toolbar);
    tools->addWidget(m_back);
    tools->addStretch(1);
    column->addWidget(m_toolbar);

    auto *scroll = new QScrollArea(m_message);
    // The card follows the width of the viewport, which lets the subject and body wrap instead of
    // scrolling sideways.
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    // The viewport stays unfilled so that the surface painted by paintEvent shows through.
    scroll->viewport()->setAutoFillBackground(false);
    auto *card = new QWidget(scroll);
    card->setObjectName(QStringLiteral("readerCard"));
    card->setAttribute(Qt::WA_StyledBackground);
    card->setStyleSheet(QStringLiteral("QWidget#readerCard { background: transparent; }"));
    auto *content = new QVBoxLayout(card);
    content->setContentsMargins(32, 24, 32, 32);
    content->setSpacing(0);
    m_subject->setObjectName(QStringLiteral("readerSubject"));
    m_subject->setFont(homeFont(21, QFont::DemiBold));
    m_subject->setWordWrap(true);
    m_subject->setTextInteractionFlags(Qt::TextSelectableByMouse);
    content->addWidget(m_subject);
    content->addSpacing(18);
    // Kept as a member because refresh() later inserts the avatar at its front.
    m_headerRow = new QHBoxLayout;
    m_headerRow->setSpacing(12);
    auto *who = new QVBoxLayout;
    who->setSpacing(2);
    m_sender->setObjectName(QStringLiteral("readerSender"));
    m_sender->setFont(homeFont(14, QFont::DemiBold));
    m_address->setFont(homeFont(12.5));
    m_address->setProperty("tone", QStringLiteral("sub"));
    who->addWidget(m_sender);
    who->addWidget(m_address);
    // The names take the spare width, which pushes the time to the right edge.
    m_headerRow->addLayout(who, 1);
    m_time->setFont(homeFont(12.5));
    m_time->setProperty("tone", QStringLiteral("sub"));
    m_headerRow->addWidget(m_time, 0, Qt::AlignTop);
    content->addLayout(m_headerRow);
    content->addSpacing(18);
    auto *divider = new QFrame(card);
    divider->setFrameShape(QFrame::HLine);
    content->addWidget(divider);
    content->addSpacing(18);
    m_body->setObjectName(QStringLiteral("readerBody"));
    m_body->setFont(homeFont(14.5));
    m_body->setWordWrap(true);
    m_body->setAlignment(Qt::AlignTop | Qt::AlignLeft);
    m_body->setTextInteractionFlags(Qt::TextSelectableByMouse);
    content->addWidget(m_body);
    // Keeps a short message at the top of the card.
    content->addStretch(1);
    scroll->setWidget(card);
    // Must come after setWidget, which switches the automatic background fill on.
    card->setAutoFillBackground(false);
    column->addWidget(scroll, 1);
    m_stack->addWidget(m_message);

    refresh();
}

void ReaderSlot::setBackShown(bool shown)
{
    // Remembered because refresh() applies it again whenever it shows a message.
    m_backShown = shown;
    m_toolbar->setVisible(shown);
}

bool ReaderSlot::showsEmptyState() const
{
    return m_stack->currentWidget() == m_empty;
}

void ReaderSlot::refresh()
{
    // The Drafts view counts as having no selection, even if the store still holds one.
    const std::optional<Record> message = m_store->view == u"Drafts" ? std::nullopt : m_store->selected();
    if (!message) {
        m_stack->setCurrentWidget(m_empty);
        return;
    }
    m_stack->setCurrentWidget(m_message);
    m_toolbar->setVisible(m_backShown);
    // Trimming first lets a subject made of spaces fall back to the placeholder too.
    const QString subject = message->text(u"subject").trimmed();
    m_subject->setText(subject.isEmpty() ? QStringLiteral("(No subject)") : subject);
    const Person person = parsePerson(message->text(u"sender"));
    // The first line takes the name, then the address, then a fixed text.
    m_sender->setText(person.name.isEmpty() ? (person.address.isEmpty() ? QStringLiteral("(Unknown sender)")
                                                                         : person.address)
                                            : person.name);
    m_address->setText(person.address);
    // Without a name the address already stands in the sender line, so a second copy is hidden.
    m_address->setVisible(!person.name.isEmpty() && !person.address.isEmpty());
    const std::optional<QDateTime> received = parseTime(message->text(u"received_at"));
    // The fixed English locale keeps day and month names independent of the system language. A
    // time that cannot be parsed leaves the label blank.
    m_time->setText(received ? QLocale(QLocale::English).toString(*received, QStringLiteral("ddd d MMM yyyy, HH:mm"))
                             : QString());
    // The line break keeps the two parts apart: without it, "ab" with "c" and "a" with "bc" would
    // give the same key.
    const QString avatarKey = person.name + QLatin1Char('\n') + person.address;
    // The avatar is rebuilt only for a different sender, so refreshing the same message keeps the
    // widget. Deleting the old one also takes it out of the row, and index 0 puts the new one
    // before the names.
    if (!m_avatar || m_avatarKey != avatarKey) {
        delete m_avatar;
        m_avatar = new Avatar(person.name, person.address, 40, m_message);
        m_headerRow->insertWidget(0, m_avatar, 0, Qt::AlignTop);
        m_avatarKey = avatarKey;
    }
    QString body = message->text(u"body").trimmed();
    // An empty body falls back to the preview; if that is empty too, the label stays blank.
    if (body.isEmpty())
        body = message->text(u"preview").trimmed();
    m_body->setText(body);
}

void ReaderSlot::paintEvent(QPaintEvent *)
{
    // Fills the whole slot, as the scroll area and the card above it are transparent.
    QPainter p(this);
    p.fillRect(rect(), surface());
}
