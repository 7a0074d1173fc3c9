/*
 * Turns the model's content and the list view's gestures into one column of widgets and outgoing
 * signals. The constructor builds a search slot, a header and a stack of four pages, then wires
 * view, model and pane together. Content comes in when the model emits refreshed: the slot of the
 * same name sets the texts and picks the page. Input goes out the other way: the view reports an
 * index, a lambda looks up its row in the model, and the row's kind decides the signal. Taps on
 * messages pass through tapMessage, which remembers the last one to recognise a quick pair.
 */
#include "messagelistpane.h"

#include "emptylist.h"
#include "mailstore.h"
#include "messagelistmodel.h"
#include "messagelistview.h"
#include "plaintext.h"
#include "progressring.h"
#include "textscale.h"
#include "theme.h"

#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QScrollBar>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace {

// The limit itself is outside: taps 399 ms apart make a pair, taps 400 ms apart do not.
constexpr qulonglong kDoubleTap = 400; // ms between two taps that open a window

// The values are indexes into m_body, so they must follow the order of the addWidget calls in the
// constructor.
enum Page { RowsPage, EmptyPage, LoadingPage, ErrorPage };

} // namespace

// Members are initialised in the order the header declares them, so m_body must stay declared
// before the pages that take it as parent, and m_error before m_errorText.
MessageListPane::MessageListPane(MailStore *store, QWidget *parent)
    : QWidget(parent)
    , m_store(store)
    , m_model(new MessageListModel(store, this))
    , m_layout(new QVBoxLayout(this))
    , m_searchSlot(new QWidget(this))
    , m_title(new QLabel(this))
    , m_subtitle(new ElidedLabel(this))
    , m_body(new QStackedWidget(this))
    , m_view(new MessageListView(m_body))
    , m_empty(new EmptyList(m_body))
    , m_loading(new ProgressRing(28))
    , m_error(new QWidget(m_body))
    , m_errorText(new QLabel(m_error))
{
    setObjectName(QStringLiteral("messageList"));
    m_title->setObjectName(QStringLiteral("listTitle"));
    m_subtitle->setObjectName(QStringLiteral("listSubtitle"));
    m_view->setObjectName(QStringLiteral("messageListView"));
    m_loading->setObjectName(QStringLiteral("liveLoading"));
    m_error->setObjectName(QStringLiteral("liveError"));
    m_errorText->setObjectName(QStringLiteral("liveErrorText"));
    // View names and live errors come from the service.
    m_title->setTextFormat(Qt::PlainText);
    m_errorText->setTextFormat(Qt::PlainText);

    QFont titleFont = m_title->font();
    titleFont.setPixelSize(textSized(20));
    titleFont.setWeight(QFont::Bold);
    m_title->setFont(titleFont);
    QFont subFont = m_subtitle->font();
    subFont.setPixelSize(textSized(13));
    m_subtitle->setFont(subFont);
    m_subtitle->setProperty("tone", QStringLiteral("sub"));

    m_layout->setContentsMargins(0, 0, 0, 0);
    m_layout->setSpacing(0);
    auto *searchLayout = new QVBoxLayout(m_searchSlot);
    searchLayout->setContentsMargins(12, 12, 12, 4);
    // The slot takes no room in the layout until setCompact puts a field into it.
    m_searchSlot->hide();
    m_layout->addWidget(m_searchSlot);

    auto *header = new QWidget(this);
    auto *headerLayout = new QVBoxLayout(header);
    headerLayout->setContentsMargins(20, 14, 16, 10);
    headerLayout->setSpacing(2);
    headerLayout->addWidget(m_title);
    headerLayout->addWidget(m_subtitle);
    m_layout->addWidget(header);
    auto *divider = new QFrame(this);
    divider->setFrameShape(QFrame::HLine);
    m_layout->addWidget(divider);
    // The stretch factor gives the body the height that the search slot, header and divider leave
    // over.
    m_layout->addWidget(m_body, 1);

    m_view->setModel(m_model);
    m_body->addWidget(m_view);
    m_body->addWidget(m_empty);
    auto *loadingPage = new QWidget(m_body);
    auto *loadingLayout = new QVBoxLayout(loadingPage);
    // The ring was created without a parent, so it gets its owner here.
    m_loading->setParent(loadingPage);
    loadingLayout->addWidget(m_loading, 0, Qt::AlignCenter);
    m_body->addWidget(loadingPage);
    auto *errorLayout = new QVBoxLayout(m_error);
    errorLayout->setContentsMargins(24, 24, 24, 24);
    // The stretches of 2 above and 3 below keep the error a little above the middle: of 100 spare
    // pixels, 40 go above it and 60 below.
    errorLayout->addStretch(2);
    m_errorText->setProperty("tone", QStringLiteral("sub"));
    m_errorText->setAlignment(Qt::AlignHCenter);
    m_errorText->setWordWrap(true);
    errorLayout->addWidget(m_errorText);
    auto *tryAgain = new QPushButton(tr("Try again"), m_error);
    tryAgain->setObjectName(QStringLiteral("tryAgainButton"));
    tryAgain->setProperty("kind", QStringLiteral("text"));
    errorLayout->addSpacing(8);
    errorLayout->addWidget(tryAgain, 0, Qt::AlignHCenter);
    errorLayout->addStretch(3);
    m_body->addWidget(m_error);

    connect(tryAgain, &QPushButton::clicked, this, [this] { Q_EMIT loadMoreRequested(true); });
    connect(m_empty, &EmptyList::searchAllClicked, this, &MessageListPane::searchAllRequested);
    connect(m_view, &MessageListView::searchAllTapped, this, &MessageListPane::searchAllRequested);
    connect(m_view, &MessageListView::loadMoreTapped, this, [this] { Q_EMIT loadMoreRequested(false); });
    // Headers fall through without effect. The search-all and load-more rows have signals of their
    // own in the view, so they need no case here.
    connect(m_view, &MessageListView::rowTapped, this, [this](const QModelIndex &index, qulonglong timestamp) {
        const ListRow &row = m_model->row(index.row());
        if (row.kind == ListRow::Message)
            tapMessage(row.record, timestamp);
        else if (row.kind == ListRow::Draft)
            Q_EMIT draftOpenRequested(row.record);
    });
    connect(m_view, &MessageListView::stepped, this, [this](const QModelIndex &index) {
        const ListRow &row = m_model->row(index.row());
        // The keyboard also steps onto drafts and the button rows. There the current row moves,
        // but nothing opens until Return is pressed.
        if (row.kind != ListRow::Message || !row.record.id())
            return;
        if (m_choosesOnOpen && m_store)
            m_store->choose(*row.record.id());
        Q_EMIT stepRequested(*row.record.id());
    });
    // Return does not go through tapMessage, so it neither counts as a tap nor completes a pair
    // begun with the mouse.
    connect(m_view, &MessageListView::keyActivated, this, [this](const QModelIndex &index, bool inWindow) {
        const ListRow &row = m_model->row(index.row());
        switch (row.kind) {
        case ListRow::Message:
            if (inWindow) {
                Q_EMIT openInWindowRequested(row.record);
            } else if (const auto id = row.record.id()) {
                if (m_choosesOnOpen && m_store)
                    m_store->choose(*id);
                Q_EMIT openRequested(*id);
            }
            break;
        case ListRow::Draft:
            Q_EMIT draftOpenRequested(row.record);
            break;
        case ListRow::SearchAll:
            Q_EMIT searchAllRequested();
            break;
        case ListRow::LoadMore:
            // A load that is already running is not asked for a second time.
            if (!m_model->content().loadingMore)
                Q_EMIT loadMoreRequested(false);
            break;
        default:
            break;
        }
    });
    connect(m_view, &MessageListView::actionTapped, this, [this](const QModelIndex &index, MessageRow::QuickAction action) {
        // Taken by value, because a slot that answers the signal may change the store and so make
        // the model replace its rows.
        const Record message = m_model->row(index.row()).record;
        switch (action) {
        case MessageRow::QuickAction::Archive:
            Q_EMIT actionRequested(message, QStringLiteral("archive"));
            break;
        case MessageRow::QuickAction::Delete:
            Q_EMIT actionRequested(message, QStringLiteral("delete"));
            break;
        case MessageRow::QuickAction::ToggleRead:
            // The second argument is the state wanted, not the present one: an unread message
            // gives true, which asks for it to be marked read.
            Q_EMIT readStateRequested(message, MailStore::isUnread(message));
            break;
        case MessageRow::QuickAction::ToggleFlag:
            Q_EMIT flagRequested(message, !message.isTrue(u"flagged"));
            break;
        }
    });
    connect(m_model, &MessageListModel::refreshed, this, &MessageListPane::refreshed);
    // The connection reports only later refreshes, so the content the model has now is shown by a
    // direct call.
    refreshed();
}

// QWidget deletes its children, so a field still parented to the slot would go down with the pane.
// The QPointer is null if the field was destroyed earlier.
MessageListPane::~MessageListPane()
{
    // The search field belongs to the home screen: hand it back untouched.
    if (m_searchField && m_searchField->parentWidget() == m_searchSlot)
        m_searchField->setParent(nullptr);
}

void MessageListPane::setCompact(bool compact, QWidget *searchField)
{
    m_compact = compact;
    // An earlier field is released only while it still sits in the slot, as its owner may have
    // moved it elsewhere in the meantime.
    if (m_searchField && m_searchField != searchField && m_searchField->parentWidget() == m_searchSlot) {
        m_searchSlot->layout()->removeWidget(m_searchField);
        m_searchField->setParent(nullptr);
    }
    m_searchField = compact ? searchField : nullptr;
    if (m_searchField) {
        m_searchSlot->layout()->addWidget(m_searchField);
        // Changing its parent hides a widget, so the field has to be shown again.
        m_searchField->show();
    }
    m_searchSlot->setVisible(m_searchField != nullptr);
}

void MessageListPane::scrollToTop()
{
    // At 0 the view also holds no anchor on the next refresh, so rows added on top come into view.
    m_view->verticalScrollBar()->setValue(0);
}

// Taps on one message at 1000, 1300 and 1500 ms give an open, a window and another open: the
// second completes the pair and clears it, so the third starts afresh. A message without an id is
// ignored.
void MessageListPane::tapMessage(const Record &message, qulonglong timestamp)
{
    const auto id = message.id();
    if (!id)
        return;
    // The times are unsigned, so an earlier timestamp is ruled out before the subtraction, which
    // would otherwise wrap to a huge number.
    const bool quick = m_lastTap && m_lastTap->id == *id && timestamp >= m_lastTap->time
        && timestamp - m_lastTap->time < kDoubleTap;
    if (quick) {
        m_lastTap.reset();
        Q_EMIT openInWindowRequested(message);
        return;
    }
    m_lastTap = Tap{*id, timestamp};
    if (m_choosesOnOpen && m_store)
        m_store->choose(*id);
    Q_EMIT openRequested(*id);
}

void MessageListPane::refreshed()
{
    const ListContent &c = m_model->content();
    m_title->setText(c.title);
    // The list reads as its view ("All inboxes", a folder, "Drafts").
    if (m_view->accessibleName() != c.title)
        m_view->setAccessibleName(c.title);
    m_subtitle->setText(c.subtitle);
    // Each state fills its page before the page is raised, so text left from an earlier state does
    // not show.
    switch (c.body) {
    case ListContent::Rows:
        m_body->setCurrentIndex(RowsPage);
        break;
    case ListContent::Empty:
        m_empty->setState(c.empty);
        m_body->setCurrentIndex(EmptyPage);
        break;
    case ListContent::Loading:
        m_body->setCurrentIndex(LoadingPage);
        break;
    case ListContent::Error:
        m_errorText->setText(c.error);
        m_body->setCurrentIndex(ErrorPage);
        break;
    }
}

void MessageListPane::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.fillRect(rect(), surface());
}
