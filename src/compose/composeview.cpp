// The compose screen's widgets: the title bar, the address rows, the
// attachments, the toolbar, the editor and the error strip, and how the
// screen sits over its dimmed window.
#include "compose.h"

#include "addressinput.h"
#include "composeeditor.h"
#include "composeglyphs.h"
#include "composetoolbar.h"
#include "homewidgets.h"
#include "plaintext.h"
#include "accessibility.h"
#include "progressring.h"
#include "reading/attachmentbar.h"
#include "reading/readerparts.h"
#include "textscale.h"
#include "theme.h"
#include "views/accountcolors.h"
#include "listtime.h"
#include "windowshade.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QShortcut>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

namespace {

constexpr int kMaxWidth = 820;
constexpr int kMaxHeight = 640;
// The margin is kept only from this window width up; a narrower window is filled to its edges.
constexpr int kMarginFrom = 720;
constexpr int kMargin = 32;
constexpr int kLabelColumn = 64;

// A function and not a constant, so the text is looked up each time refreshState needs it, with
// the translator then installed.
QString laterTipText()
{
    return QCoreApplication::translate("Compose", "Send later");
}
QString laterBlockedTipText()
{
    return QCoreApplication::translate("Compose", "Messages with attachments cannot be scheduled yet");
}

// The shade behind the screen, which also keeps the screen sized and centred
// on the window when the window changes size.
class Dimmer : public WindowShade
{
public:
    // The shade is a child of the window, while the compose screen is a window of its own that is
    // moved along in place().
    Dimmer(QWidget *window, Compose *compose, MailStore *store)
        : WindowShade(window, nullptr)
        , m_compose(compose)
    {
        setObjectName(QStringLiteral("composeDimmer"));
        // The window raises its own floating parts when it rebuilds; the shade stays above them.
        connect(store, &MailStore::changed, this, &Dimmer::raiseLater);
    }
    // Queued, so it runs after the current signal has reached its other receivers. A direct raise
    // could be undone by a widget that is raised later in the same round.
    void raiseLater() { QMetaObject::invokeMethod(this, &QWidget::raise, Qt::QueuedConnection); }

    // Sizes and centres the screen as well as the shade. The screen is a top-level dialog, so its
    // position is worked out in global coordinates. A 1000 by 700 window at (100, 50) gets a
    // screen of 820 by 636; the window's centre is (599, 399), which puts the top left corner at
    // (189, 81).
    void place() override
    {
        WindowShade::place();
        raiseLater();
        // The screen deletes itself on close, and the QPointer then turns null while the shade may
        // still be placed.
        if (!m_compose)
            return;
        QWidget *window = parentWidget();
        const QSize size = Compose::sizeFor(window->size());
        m_compose->resize(size);
        const QPoint centre = window->mapToGlobal(window->rect().center());
        m_compose->move(centre - QPoint(size.width() / 2, size.height() / 2));
    }

private:
    QPointer<Compose> m_compose;
};

// A radius of 17 on a 34-pixel square makes the hover shape a circle. The transparent border holds
// the place of the focus ring, so the icon does not move when the ring shows.
QToolButton *titleButton(const QString &name, const QIcon &icon, const QString &tip, QWidget *parent)
{
    auto *button = new QToolButton(parent);
    button->setObjectName(name);
    button->setIcon(icon);
    button->setIconSize(QSize(20, 20));
    button->setFixedSize(34, 34);
    button->setAutoRaise(true);
    button->setToolTip(tip);
    button->setAccessibleName(tip);
    button->setCursor(Qt::PointingHandCursor);
    button->setStyleSheet(QStringLiteral("QToolButton { border: 2px solid transparent; border-radius: 17px;"
                                         " background: transparent; }"
                                         "QToolButton:hover { background: %1; }"
                                         "QToolButton:focus { border-color: %2; }")
                                  .arg(hoverTint().name(QColor::HexArgb), brand().name()));
    return button;
}

QFrame *rowLine(QWidget *parent)
{
    auto *line = new QFrame(parent);
    line->setFrameShape(QFrame::HLine);
    return line;
}

QPixmap accountDot(const QString &address)
{
    // Twice the pixels at a ratio of 2: 20 by 20 pixels that count as 10 by 10, so the dot stays
    // sharp on a dense screen.
    QPixmap dot(QSize(10, 10) * 2);
    dot.setDevicePixelRatio(2);
    // A new pixmap's contents are undefined until filled.
    dot.fill(Qt::transparent);
    QPainter painter(&dot);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(accountColor(address));
    painter.drawEllipse(QRectF(0.5, 0.5, 9, 9));
    return dot;
}

} // namespace

// The width alone decides on the margin, which then applies to both directions. A 1000 by 700
// window gives 820 by 636 (the width capped, the height 700 - 64), and a 600 by 500 one gives 600
// by 500. The lower bound of 0 matters for a wide but very low window: at 720 by 50 the height
// would be -14.
QSize Compose::sizeFor(const QSize &window)
{
    const int margin = window.width() >= kMarginFrom ? 2 * kMargin : 0;
    return QSize(qMax(0, qMin(kMaxWidth, window.width() - margin)), qMax(0, qMin(kMaxHeight, window.height() - margin)));
}

// The only step that joins screen and shade. The shade covers the top-level window, whichever
// widget inside it was passed as parent, and parent must not be null. The call does not block, and
// the screen deletes itself on close, so a caller that keeps the pointer longer needs a guarded
// one.
Compose *Compose::open(QWidget *parent, MailStore *store, std::optional<Record> draft, QJsonObject preset)
{
    QWidget *window = parent->window();
    auto *compose = new Compose(window, store, std::move(draft), std::move(preset));
    auto *dimmer = new Dimmer(window, compose, store);
    compose->m_dimmer = dimmer;
    // Placed before it is shown, so the screen first appears at its final size and position.
    dimmer->place();
    // Qualified, because the static open() of this class hides the one of QDialog.
    compose->QDialog::open();
    return compose;
}

// Builds the widgets from top to bottom. The order matters in two places: the toolbar connects to
// the editor in its constructor, and the tab order links widgets that must all exist by then. What
// is enabled, visible or read-only while the screen is in use is left to refreshState.
void Compose::build()
{
    setObjectName(QStringLiteral("compose"));
    setWindowTitle(m_title);
    setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint);
    setWindowModality(Qt::WindowModal);
    setAttribute(Qt::WA_DeleteOnClose);
    setStyleSheet(QStringLiteral("QDialog#compose { background: %1; border: 1px solid %2; }")
                          .arg(surface().name(), line().name()));

    auto *column = new QVBoxLayout(this);
    // A small window gets a screen as small as the window: the editor shrinks.
    column->setSizeConstraint(QLayout::SetNoConstraint);
    // One pixel on each side leaves the border from the style sheet uncovered.
    column->setContentsMargins(1, 1, 1, 1);
    column->setSpacing(0);
    column->addWidget(buildTitleBar());
    column->addWidget(rowLine(this));
    column->addWidget(buildFields());

    m_editor = new ComposeEditor(this);
    m_editor->setFont(homeFont(14));
    m_editor->setFrameShape(QFrame::NoFrame);
    m_editor->setStyleSheet(QStringLiteral("QTextEdit#composeEditor, QTextEdit#composeEditor:focus {"
                                           " border: none; background: %1; padding: 6px 14px; }")
                                    .arg(surface().name()));
    m_editor->setAccessibleName(tr("Message"));
    m_toolbar = new ComposeToolbar(m_editor, this);
    column->addWidget(m_toolbar);
    column->addWidget(rowLine(this));
    column->addWidget(m_editor, 1);
    // Tab goes from field to field; the Cc and Bcc buttons and then the
    // formatting buttons come after the body, so a Tab and a space typed for
    // the subject never press one.
    setTabOrder(m_to, m_cc);
    setTabOrder(m_cc, m_bcc);
    setTabOrder(m_bcc, m_subject);
    setTabOrder(m_subject, m_editor);
    setTabOrder(m_editor, m_showCc);
    setTabOrder(m_showCc, m_showBcc);
    QWidget *before = m_showBcc;
    // setTabOrder links one pair at a time, so each button is hung on the one before it.
    for (QWidget *button : m_toolbar->buttons()) {
        setTabOrder(before, button);
        before = button;
    }

    m_errorStrip = plainLabel(QString(), this);
    m_errorStrip->setObjectName(QStringLiteral("composeError"));
    m_errorStrip->setWordWrap(true);
    m_errorStrip->setFont(homeFont(13, QFont::Medium));
    Accessibility::announceWhenShown(m_errorStrip);
    m_errorStrip->setStyleSheet(QStringLiteral("QLabel#composeError { background: %1; color: %2; padding: 10px 20px; }")
                                        .arg(errorTint().name(), flagRed().name()));
    // Hidden until refreshState finds a text in m_error.
    m_errorStrip->hide();
    column->addWidget(m_errorStrip);
}

// Creates the buttons with their progress rings and wires them to the screen's actions. The rings
// start hidden; refreshState swaps them in for the icons while a message is sent or files are
// attached.
QWidget *Compose::buildTitleBar()
{
    auto *bar = new QWidget(this);
    bar->setObjectName(QStringLiteral("composeTitleBar"));
    auto *row = new QHBoxLayout(bar);
    row->setContentsMargins(16, 10, 12, 10);
    row->setSpacing(4);

    m_send = new QPushButton(tr("Send"), bar);
    m_send->setObjectName(QStringLiteral("sendButton"));
    m_send->setProperty("kind", QStringLiteral("filled"));
    m_send->setIcon(glyphIcon(Glyph::Send, onBrand()));
    m_send->setIconSize(QSize(18, 18));
    m_send->setCursor(Qt::PointingHandCursor);
    m_send->setMinimumHeight(36);
    // A layout inside the button puts the ring at the left, about where the icon sits, so Send
    // keeps its place and label while its icon is gone.
    auto *sendRow = new QHBoxLayout(m_send);
    sendRow->setContentsMargins(14, 0, 0, 0);
    m_sendRing = new ProgressRing(16, m_send);
    m_sendRing->setObjectName(QStringLiteral("sendRing"));
    m_sendRing->setColor(onBrand());
    m_sendRing->hide();
    sendRow->addWidget(m_sendRing, 0, Qt::AlignVCenter | Qt::AlignLeft);
    sendRow->addStretch(1);
    row->addWidget(m_send);
    row->addSpacing(4);

    m_sendLater = titleButton(QStringLiteral("sendLaterButton"), composeIcon(ComposeGlyph::SendLater, sub()),
                              laterTipText(), bar);
    row->addWidget(m_sendLater);
    // Button and ring share this box of fixed size, so hiding the button for the ring does not
    // shift the title beside it. The ring is centred by hand: 8 + 18 + 8 = 34.
    auto *attachBox = new QWidget(bar);
    attachBox->setFixedSize(34, 34);
    m_attach = titleButton(QStringLiteral("attachButton"), composeIcon(ComposeGlyph::Attach, sub()),
                           tr("Attach files"), attachBox);
    m_attachRing = new ProgressRing(18, attachBox);
    m_attachRing->setObjectName(QStringLiteral("attachRing"));
    m_attachRing->setGeometry(8, 8, 18, 18);
    m_attachRing->hide();
    row->addWidget(attachBox);
    row->addSpacing(10);

    m_titleLabel = plainLabel(m_title, bar);
    m_titleLabel->setObjectName(QStringLiteral("composeTitle"));
    m_titleLabel->setFont(homeFont(16, QFont::DemiBold));
    row->addWidget(m_titleLabel);
    row->addSpacing(8);
    m_statusLabel = plainLabel(QString(), bar);
    m_statusLabel->setObjectName(QStringLiteral("composeStatus"));
    m_statusLabel->setFont(homeFont(13));
    m_statusLabel->setProperty("tone", QStringLiteral("sub"));
    row->addWidget(m_statusLabel);
    row->addStretch(1);

    m_saveClose = titleButton(QStringLiteral("saveCloseButton"), composeIcon(ComposeGlyph::Save, sub()),
                              tr("Save draft and close"), bar);
    m_close = titleButton(QStringLiteral("closeButton"), glyphIcon(Glyph::Close, sub()), tr("Close"), bar);
    row->addWidget(m_saveClose);
    row->addWidget(m_close);

    connect(m_send, &QPushButton::clicked, this, [this] { send(); });
    connect(m_sendLater, &QToolButton::clicked, this, [this] { sendLater(); });
    connect(m_attach, &QToolButton::clicked, this, [this] { attach(); });
    connect(m_close, &QToolButton::clicked, this, [this] { closeScreen(); });
    connect(m_saveClose, &QToolButton::clicked, this, [this] { saveAndClose(); });
    // Command-Enter anywhere in the screen.
    for (const int key : {int(Qt::Key_Return), int(Qt::Key_Enter)}) {
        // Return and the Enter of the number pad are different keys to Qt, so each gets a
        // shortcut.
        auto *shortcut = new QShortcut(QKeySequence(Qt::CTRL | key), this);
        shortcut->setContext(Qt::WindowShortcut);
        connect(shortcut, &QShortcut::activated, this, [this] { send(); });
    }
    return bar;
}

// Label, field and the line under them live in one widget, so hiding a row such as Cc takes its
// line away too. The layout moves the field and the optional trailing widget into the row, which
// then owns them.
QWidget *Compose::addressRow(const QString &label, QWidget *field, QWidget *trailing)
{
    auto *rowWidget = new QWidget(this);
    auto *outer = new QVBoxLayout(rowWidget);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    auto *row = new QHBoxLayout;
    row->setContentsMargins(20, 6, 16, 6);
    row->setSpacing(8);
    auto *name = plainLabel(label, rowWidget);
    name->setBuddy(field);
    name->setFixedWidth(textSized(kLabelColumn));
    name->setFont(homeFont(13));
    name->setProperty("tone", QStringLiteral("sub"));
    // The mark by which buildFields finds these labels again to give them one width.
    name->setProperty("fieldLabel", true);
    row->addWidget(name);
    row->addWidget(field, 1);
    if (trailing)
        row->addWidget(trailing);
    outer->addLayout(row);
    outer->addWidget(rowLine(rowWidget));
    return rowWidget;
}

// Stacks the From row, the schedule notice, the address rows, the subject and the attachment
// chips. All of them are created at once, also those seldom seen, so other methods can show or
// hide them without checking that they exist.
QWidget *Compose::buildFields()
{
    auto *fields = new QWidget(this);
    auto *column = new QVBoxLayout(fields);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    m_fromChooser = new QComboBox(fields);
    m_fromChooser->setObjectName(QStringLiteral("fromChooser"));
    m_fromChooser->setFont(homeFont(14));
    m_fromChooser->setIconSize(QSize(10, 10));
    m_fromChooser->setPlaceholderText(tr("No mailbox connected"));
    // Filled before the signal is connected, so choosing the first mailbox here does not count as
    // a choice by the user.
    fillFromChooser();
    column->addWidget(addressRow(tr("From"), m_fromChooser));
    connect(m_fromChooser, &QComboBox::currentIndexChanged, this, &Compose::fromChosen);

    m_scheduleNotice = new QFrame(fields);
    m_scheduleNotice->setObjectName(QStringLiteral("scheduleNotice"));
    m_scheduleNotice->setStyleSheet(QStringLiteral("QFrame#scheduleNotice { background: %1; }").arg(infoTint().name()));
    auto *noticeRow = new QHBoxLayout(m_scheduleNotice);
    noticeRow->setContentsMargins(20, 8, 16, 8);
    noticeRow->setSpacing(10);
    auto *noticeIcon = new QLabel(m_scheduleNotice);
    noticeIcon->setPixmap(composeIcon(ComposeGlyph::SendLater, brand()).pixmap(18, 18));
    noticeRow->addWidget(noticeIcon, 0, Qt::AlignTop);
    QString noticeText;
    // The time is written once, while building; refreshState later only shows or hides the notice.
    if (const std::optional<QDateTime> at = scheduledAt())
        noticeText = tr("Scheduled for %1. Changing it cancels the schedule; send or schedule again when done.")
                         .arg(laterLabel(*at));
    auto *noticeLabel = plainLabel(noticeText, m_scheduleNotice);
    noticeLabel->setObjectName(QStringLiteral("scheduleText"));
    noticeLabel->setWordWrap(true);
    noticeLabel->setFont(homeFont(13));
    noticeRow->addWidget(noticeLabel, 1);
    column->addWidget(m_scheduleNotice);

    const auto field = [fields, this](const QString &name) {
        auto *input = new AddressInput(m_store, fields);
        input->setObjectName(name);
        input->setProperty("kind", QStringLiteral("floating"));
        input->setFont(homeFont(14));
        return input;
    };
    m_to = field(QStringLiteral("toField"));
    m_to->setPlaceholderText(tr("name@example.com, …"));
    const auto textButton = [fields](const QString &text, const QString &name) {
        auto *button = new QPushButton(text, fields);
        button->setObjectName(name);
        button->setProperty("kind", QStringLiteral("text"));
        button->setCursor(Qt::PointingHandCursor);
        return button;
    };
    auto *toTrail = new QWidget(fields);
    auto *toTrailRow = new QHBoxLayout(toTrail);
    toTrailRow->setContentsMargins(0, 0, 0, 0);
    toTrailRow->setSpacing(0);
    m_showCc = textButton(tr("Cc"), QStringLiteral("showCcButton"));
    m_showCc->setAccessibleName(tr("Add Cc"));
    m_showBcc = textButton(tr("Bcc"), QStringLiteral("showBccButton"));
    m_showBcc->setAccessibleName(tr("Add Bcc"));
    toTrailRow->addWidget(m_showCc);
    toTrailRow->addWidget(m_showBcc);
    column->addWidget(addressRow(tr("To"), m_to, toTrail));
    m_cc = field(QStringLiteral("ccField"));
    m_ccRow = addressRow(tr("Cc"), m_cc);
    column->addWidget(m_ccRow);
    m_bcc = field(QStringLiteral("bccField"));
    m_bccRow = addressRow(tr("Bcc"), m_bcc);
    column->addWidget(m_bccRow);
    connect(m_showCc, &QPushButton::clicked, this, [this] { showRow(true); });
    connect(m_showBcc, &QPushButton::clicked, this, [this] { showRow(false); });

    m_subject = new QLineEdit(fields);
    m_subject->setObjectName(QStringLiteral("subjectField"));
    m_subject->setProperty("kind", QStringLiteral("floating"));
    m_subject->setPlaceholderText(tr("Add a subject"));
    m_subject->setFont(homeFont(14, QFont::Medium));
    column->addWidget(addressRow(tr("Subject"), m_subject));

    m_chips = new QWidget(fields);
    m_chips->setObjectName(QStringLiteral("attachmentChips"));
    // refreshAttachments casts the layout of m_chips to this type, so the two must change
    // together.
    auto *flow = new FlowLayout(m_chips, 8);
    flow->setContentsMargins(20, 8, 16, 8);
    // An empty strip would still take up its margins, so it stays hidden until there is a file.
    m_chips->hide();
    column->addWidget(m_chips);

    // The field names share one column, widened for a language whose names are longer.
    QList<QLabel *> labels = fields->findChildren<QLabel *>();
    // The search also finds other labels, such as the notice's icon and text; only those marked by
    // addressRow may be resized.
    labels.removeIf([](const QLabel *label) { return !label->property("fieldLabel").toBool(); });
    // The widest need wins: with a minimum of 64 and names that need 40 and 78, every label
    // becomes 78 wide. This has to come after the last row is added, or a row would be left out of
    // line.
    int labelColumn = 0;
    for (const QLabel *label : std::as_const(labels))
        labelColumn = std::max({labelColumn, label->minimumWidth(), label->sizeHint().width()});
    for (QLabel *label : std::as_const(labels))
        label->setFixedWidth(labelColumn);
    return fields;
}

// Rebuilds the list from the store's mailboxes, with the mailbox id as the data of each item.
// Signals are blocked throughout, as clearing and selecting would otherwise call fromChosen and
// look like a choice. Without a store the list stays empty, and refreshState disables an empty
// chooser.
void Compose::fillFromChooser()
{
    const QSignalBlocker quiet(m_fromChooser);
    m_fromChooser->clear();
    if (!m_store)
        return;
    for (const Record &mailbox : std::as_const(m_store->mailboxes)) {
        const QString address = mailbox.text(u"address");
        m_fromChooser->addItem(QIcon(accountDot(address)), address, mailbox.idText());
    }
    // Index -1 selects nothing and brings up the placeholder. It is used when no sender is set,
    // and findData returns it too when the sender's mailbox is not in the list.
    m_fromChooser->setCurrentIndex(m_from ? m_fromChooser->findData(*m_from) : -1);
}

void Compose::showRow(bool cc)
{
    QWidget *row = cc ? m_ccRow : m_bccRow;
    AddressInput *field = cc ? m_cc : m_bcc;
    row->show();
    // A field that already has addresses is only revealed; the focus stays where it was.
    if (field->text().isEmpty())
        field->setFocus(Qt::OtherFocusReason);
    // The Cc and Bcc buttons depend on whether their rows are hidden, so they are worked out again
    // after the row is shown.
    refreshState();
}

void Compose::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // Only the first showing sets the focus; a later one, say after the window was hidden, must
    // not take the caret from where the user left it.
    if (m_focused)
        return;
    m_focused = true;
    // After the first frame, so the focus lands in a field that is on screen.
    QTimer::singleShot(0, this, [this] {
        // With no recipient yet, writing starts at To; a message that already has one, such as a
        // reply, starts in the body.
        if (m_to->text().trimmed().isEmpty())
            m_to->setFocus(Qt::OtherFocusReason);
        else
            m_editor->setFocus(Qt::OtherFocusReason);
    });
}

// Throws away all chips and builds them anew from m_attachments. Each chip's remove action holds
// an index into that list, so the chips are right only until the list changes, and a change has to
// be followed by a call to this method.
void Compose::refreshAttachments()
{
    auto *flow = static_cast<FlowLayout *>(m_chips->layout());
    while (QLayoutItem *item = flow->takeAt(0)) {
        // A layout item does not own its widget, so both are deleted. The widget goes at once, not
        // later, which is why a chip may not trigger this directly.
        delete item->widget();
        delete item;
    }
    // Records which state the chips were built for; refreshState compares it with m_sending to see
    // whether they are out of date.
    m_chips->setProperty("sending", m_sending);
    for (int i = 0; i < m_attachments.size(); ++i) {
        const MailStore::Attachment &file = m_attachments[i];
        std::function<void()> remove;
        if (!m_sending)
            remove = [this, i] { QTimer::singleShot(0, this, [this, i] { removeAttachment(i); }); };
        flow->addWidget(new AttachmentChip(file.name, file.type, file.bytes.size(), {}, std::move(remove), m_chips));
    }
    m_chips->setVisible(!m_attachments.isEmpty());
}

// Derives the state of the widgets from the members: sending, attaching, sender, attachments,
// status and error. Code that changes one of these calls this afterwards instead of touching the
// widgets itself. It may be called any number of times, as it sets each state outright and toggles
// nothing.
void Compose::refreshState()
{
    const bool canSend = !m_sending && m_from.has_value();
    m_send->setEnabled(canSend);
    m_send->setIcon(m_sending ? QIcon() : glyphIcon(Glyph::Send, onBrand()));
    m_sendRing->setVisible(m_sending);
    // Scheduling asks for more than sending does: a sender, no sending under way and also no
    // attachments. The tip and the accessible description then give the reason.
    m_sendLater->setEnabled(canSend && m_attachments.isEmpty());
    m_sendLater->setToolTip(m_attachments.isEmpty() ? laterTipText() : laterBlockedTipText());
    m_sendLater->setAccessibleDescription(m_attachments.isEmpty() ? QString() : laterBlockedTipText());
    m_attach->setEnabled(!m_sending && !m_attaching);
    m_attach->setVisible(!m_attaching);
    m_attachRing->setVisible(m_attaching);
    m_saveClose->setEnabled(!m_sending);
    m_fromChooser->setEnabled(!m_sending && m_fromChooser->count() > 0);
    m_scheduleNotice->setVisible(scheduledAt().has_value() && !m_sending);
    // Read-only instead of disabled, so the text can still be read, selected and copied while the
    // message is on its way.
    for (QLineEdit *field : {static_cast<QLineEdit *>(m_to), static_cast<QLineEdit *>(m_cc),
                             static_cast<QLineEdit *>(m_bcc), m_subject})
        field->setReadOnly(m_sending);
    m_editor->setReadOnly(m_sending);
    // isHidden() asks whether the row itself was hidden. isVisible() would also be false for a row
    // whose screen is not shown yet, and both buttons would appear.
    m_showCc->setVisible(m_ccRow->isHidden());
    m_showBcc->setVisible(m_bccRow->isHidden());
    m_showCc->setEnabled(!m_sending);
    m_showBcc->setEnabled(!m_sending);
    setPlainText(m_statusLabel, m_status);
    setPlainText(m_errorStrip, m_error);
    m_errorStrip->setVisible(!m_error.isEmpty());
    // The chips lose their remove action while sending, and get it back after.
    if (!m_attachments.isEmpty() && m_chips->property("sending").toBool() != m_sending) {
        m_chips->setProperty("sending", m_sending);
        refreshAttachments();
    }
    // Last, so receivers find the widgets already up to date.
    Q_EMIT stateChanged();
}
