/*
 * Shows a message's subject, people and time, and offers a menu for the people named. setMessage
 * stores the message and compares a key made from the shown fields; a new key makes build replace
 * the child widgets, while an equal one only refreshes the time. The pointers to the children are
 * null until the first build, so code that may run earlier tests them. Clicks and keys on the
 * people block reach eventFilter, which has personMenu make a menu, and a chosen entry ends in
 * run. A timer calls updateTime again after midnight.
 */
#include "readerheader.h"

#include "accessibility.h"
#include "homewidgets.h"
#include "notice.h"
#include "plaintext.h"
#include "readerparts.h"
#include "readertext.h"
#include "theme.h"
#include "views/avatar.h"

#include <QApplication>
#include <QClipboard>
#include <QCoreApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QVBoxLayout>
#include <QWidgetAction>

#include <algorithm>

// The sender in bold, then "  <address>" muted, on one line with an ellipsis.
class SenderLine : public QWidget
{
public:
    explicit SenderLine(QWidget *parent)
        : QWidget(parent)
    {
        setFont(readingFont(14.5, QFont::DemiBold));
        // The ignored width lets the layout squeeze the line below its size hint, so a long sender
        // is elided instead of widening the header.
        setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
        Accessibility::setRole(this, QAccessible::StaticText);
    }
    void set(const QString &name, const QString &address)
    {
        m_name = name;
        m_address = address;
        // Painted text, so never markup; screen readers get it whole.
        setAccessibleName(QCoreApplication::translate("ReaderHeader", "From %1").arg(text()));
        update();
    }
    QString text() const { return m_address.isEmpty() ? m_name : m_name + QStringLiteral("  <") + m_address + u'>'; }
    QSize sizeHint() const override { return QSize(200, fontMetrics().height() + 2); }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setFont(font());
        p.setPen(ink());
        const QFontMetrics bold = fontMetrics();
        const QString name = bold.elidedText(m_name, Qt::ElideRight, width());
        p.drawText(rect(), Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, name);
        // A cut name has used up the line, so no address follows it.
        if (m_address.isEmpty() || name != m_name)
            return;
        // Measured in the bold font that drew the name, so the address starts where the name ends;
        // its two leading spaces make the gap.
        const int x = bold.horizontalAdvance(name);
        const QFont light = readingFont(13);
        p.setFont(light);
        p.setPen(sub());
        const QRect rest = rect().adjusted(x, 0, 0, 0);
        p.drawText(rest, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                   QFontMetrics(light).elidedText(QStringLiteral("  <") + m_address + u'>', Qt::ElideRight,
                                                  rest.width()));
    }

private:
    QString m_name;
    QString m_address;
};

namespace {

// One line of the person menu: an icon, the label and a muted second line.
class MenuLine : public QWidget
{
public:
    // The parent has to be the menu: painting and clicks look for it through parentWidget(). The
    // action is borrowed, not owned.
    MenuLine(Glyph glyph, const QString &label, const QString &detail, QAction *action, QWidget *parent)
        : QWidget(parent)
        , m_glyph(glyph)
        , m_label(label)
        , m_detail(detail)
        , m_action(action)
    {
        setMouseTracking(true);
        setFont(readingFont(13.5));
        // With a font height of 18, an entry with a detail needs 12 + 2 * 18 = 48 pixels. The
        // detail does not count for the width and is elided instead.
        const int lines = detail.isEmpty() ? 1 : 2;
        setMinimumSize(qMin(420, 52 + fontMetrics().horizontalAdvance(label)),
                       12 + lines * fontMetrics().height());
        setMaximumWidth(420);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        // Under the pointer, or the line the menu's keys stand on.
        auto *menu = qobject_cast<QMenu *>(parentWidget());
        if (underMouse() || (menu && menu->activeAction() == m_action)) {
            p.setPen(Qt::NoPen);
            p.setBrush(hoverTint());
            p.drawRoundedRect(QRectF(rect()).adjusted(4, 1, -4, -1), 4, 4);
        }
        const int h = fontMetrics().height();
        paintGlyph(p, m_glyph, QRectF(14, 6 + (h - 16) / 2.0, 16, 16), brand());
        const QRect text = rect().adjusted(40, 6, -14, 0);
        p.setPen(ink());
        p.drawText(QRect(text.left(), text.top(), text.width(), h), Qt::AlignLeft | Qt::AlignVCenter,
                   fontMetrics().elidedText(m_label, Qt::ElideRight, text.width()));
        if (!m_detail.isEmpty()) {
            p.setFont(readingFont(12));
            p.setPen(sub());
            p.drawText(QRect(text.left(), text.top() + h, text.width(), h), Qt::AlignLeft | Qt::AlignVCenter,
                       p.fontMetrics().elidedText(m_detail, Qt::ElideRight, text.width()));
        }
    }
    void enterEvent(QEnterEvent *) override { update(); }
    void leaveEvent(QEvent *) override { update(); }
    void mouseReleaseEvent(QMouseEvent *event) override
    {
        if (event->button() != Qt::LeftButton || !rect().contains(event->position().toPoint()))
            return;
        // The menu closes first; the action may open a dialog.
        if (auto *menu = qobject_cast<QMenu *>(parentWidget()))
            menu->close();
        // Delete-on-close works through deleteLater, so this line and its action outlive close()
        // and the action can still be triggered.
        m_action->trigger();
    }

private:
    Glyph m_glyph;
    QString m_label;
    QString m_detail;
    QAction *m_action;
};

// Entries other than find and write get the copy icon; personMenu sorts out dividers before it
// asks.
Glyph entryGlyph(PersonMenuEntry::Kind kind)
{
    switch (kind) {
    case PersonMenuEntry::Find: return Glyph::Search;
    case PersonMenuEntry::Write: return Glyph::Pen;
    default: return Glyph::ReaderCopy;
    }
}

// These names link the menu to run, which compares them as text and takes an unknown one as a
// copy. A new kind needs its name here and a branch there.
QString entryKind(PersonMenuEntry::Kind kind)
{
    switch (kind) {
    case PersonMenuEntry::Find: return QStringLiteral("find");
    case PersonMenuEntry::Write: return QStringLiteral("write");
    default: return QStringLiteral("copy");
    }
}

// A shield and "Tracking blocked", muted; the count is in its tooltip.
QWidget *makeTrackingMark(QWidget *parent)
{
    auto *mark = new QWidget(parent);
    mark->setObjectName(QStringLiteral("trackingMark"));
    mark->setAccessibleName(ReaderHeader::tr("Tracking blocked"));
    auto *row = new QHBoxLayout(mark);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(4);
    row->addWidget(new GlyphIcon(Glyph::Shield, 14, sub(), mark));
    auto *text = plainLabel(ReaderHeader::tr("Tracking blocked"), mark);
    text->setFont(readingFont(12));
    text->setProperty("tone", QStringLiteral("sub"));
    row->addWidget(text);
    mark->hide();
    return mark;
}

// The separator keeps "ab" + "c" and "a" + "bc" apart, and the layout counts because build
// arranges the parts by it. A further field that build comes to show has to be added, or its
// change alone would go unnoticed. The own addresses are left out, as only the menu uses them.
QString headerKey(const Record &m, bool narrow)
{
    QString key;
    for (const QStringView k : {u"subject", u"sender", u"recipients", u"cc", u"received_at", u"address"})
        key += m.text(k) + u'\x1f';
    return key + (narrow ? u'n' : u'w');
}

} // namespace

ReaderHeader::ReaderHeader(AddressHandler findMail, AddressHandler write, QWidget *parent)
    : QWidget(parent)
    , m_findMail(std::move(findMail))
    , m_write(std::move(write))
{
    setObjectName(QStringLiteral("readerHeader"));
    m_clock = [] { return QDateTime::currentDateTime(); };
    m_midnight.setSingleShot(true);
    connect(&m_midnight, &QTimer::timeout, this, &ReaderHeader::updateTime);
}

void ReaderHeader::setClock(std::function<QDateTime()> clock)
{
    // The new clock counts from the next updateTime on; the shown time is not rewritten here. It
    // must be callable, since updateTime calls it without a test.
    m_clock = std::move(clock);
}

void ReaderHeader::setMessage(const Record &message, const QSet<QString> &ownAddresses, bool narrow)
{
    // Stored even when the key is unchanged, because personMenu and updateTime read these members
    // later.
    m_message = message;
    m_own = ownAddresses;
    const QString key = headerKey(message, narrow);
    // The key ends in a letter for the layout and so is never empty; the first call therefore
    // differs from the initial m_key and builds.
    if (key == m_key) {
        updateTime();
        return;
    }
    m_key = key;
    build(narrow);
}

void ReaderHeader::updateTime()
{
    if (!m_time)
        return;
    const QDateTime now = m_clock();
    const QString text = fullTime(m_message.text(u"received_at"), now);
    if (m_time->text() != text)
        m_time->setText(text);
    // Just past the next midnight, when "Today" becomes "Yesterday".
    const QDateTime next = QDateTime(now.date().addDays(1), QTime(0, 0)).addSecs(1);
    // At 23:59:50 the target 00:00:01 is 11 s away, so the timer runs 11000 ms. The bounds rule
    // out rapid firing and an overflowing int; firing early does no harm, as the timer is then set
    // again.
    m_midnight.start(int(std::clamp<qint64>(now.msecsTo(next), 1000, 24 * 3600 * 1000)));
}

void ReaderHeader::build(bool narrow)
{
    ++m_rebuilds;
    // Only direct children, since each takes its own children with it and a deeper list would
    // delete those twice. An open person menu is a direct child and goes too. The member pointers
    // dangle until they are set again below, so nothing may read them before.
    qDeleteAll(findChildren<QWidget *>(QString(), Qt::FindDirectChildrenOnly));
    // A widget refuses a second layout, so the old one must go before the new column is made.
    delete layout();

    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    const QString subject = m_message.text(u"subject").trimmed();
    m_subject = plainLabel(subject.isEmpty() ? tr("(No subject)") : subject, this);
    m_subject->setObjectName(QStringLiteral("readerSubject"));
    m_subject->setFont(readingFont(21, QFont::DemiBold));
    m_subject->setWordWrap(true);
    m_subject->setTextInteractionFlags(Qt::TextSelectableByMouse);
    m_subject->setCursor(Qt::IBeamCursor);
    column->addWidget(m_subject);
    column->addSpacing(16);

    const Person sender = parsePerson(m_message.text(u"sender"));
    const HeaderPeople people = headerPeople(m_message);
    auto *row = new QHBoxLayout;
    row->setSpacing(12);
    m_avatar = new Avatar(sender.name, sender.address, 40, this);
    row->addWidget(m_avatar, 0, Qt::AlignTop);

    m_people = new QWidget(this);
    m_people->setObjectName(QStringLiteral("readerPeople"));
    m_people->setCursor(Qt::PointingHandCursor);
    // The keyboard opens the person menu too (Space, Return or the menu key).
    m_people->setFocusPolicy(Qt::TabFocus);
    Accessibility::setRole(m_people, QAccessible::ButtonMenu);
    m_people->setAccessibleDescription(tr("Opens a menu to find mail with, write to or copy these addresses"));
    m_people->installEventFilter(this);
    auto *who = new QVBoxLayout(m_people);
    who->setContentsMargins(0, 0, 0, 0);
    who->setSpacing(2);
    m_sender = new SenderLine(m_people);
    m_sender->setObjectName(QStringLiteral("readerSender"));
    m_sender->set(people.sender, people.senderAddress);
    who->addWidget(m_sender);
    m_to = new ClampedText(people.to, 2, m_people);
    m_to->setObjectName(QStringLiteral("readerTo"));
    m_to->setFont(readingFont(12.5));
    m_to->setColor(sub());
    who->addWidget(m_to);
    m_cc = new ClampedText(people.cc, 2, m_people);
    m_cc->setObjectName(QStringLiteral("readerCc"));
    m_cc->setFont(readingFont(12.5));
    m_cc->setColor(sub());
    m_cc->setVisible(!people.cc.isEmpty());
    who->addWidget(m_cc);
    // The texts let the mouse through to m_people, where the event filter and the hand cursor are.
    for (QWidget *w : {static_cast<QWidget *>(m_sender), static_cast<QWidget *>(m_to), static_cast<QWidget *>(m_cc)})
        w->setAttribute(Qt::WA_TransparentForMouseEvents);
    // The block is one stop for the keyboard, so its accessible name joins all the lines; an empty
    // Cc is left out.
    QStringList heard = {m_sender->accessibleName(), people.to};
    if (!people.cc.isEmpty())
        heard << people.cc;
    m_people->setAccessibleName(heard.join(QStringLiteral("; ")));
    row->addWidget(m_people, 1, Qt::AlignTop);

    m_time = plainLabel(QString(), this);
    m_time->setObjectName(QStringLiteral("readerTime"));
    updateTime();
    m_time->setFont(readingFont(12.5));
    m_time->setProperty("tone", QStringLiteral("sub"));
    const QString address = m_message.text(u"address");
    AccountChip *chip = address.isEmpty() ? nullptr : new AccountChip(address, this);
    m_tracking = makeTrackingMark(this);
    // The new mark is hidden and has no tooltip, so the count kept from before is applied again.
    setTrackersBlocked(m_trackers);

    if (!narrow) {
        auto *when = new QVBoxLayout;
        when->setSpacing(6);
        when->addWidget(m_time, 0, Qt::AlignRight);
        if (chip)
            when->addWidget(chip, 0, Qt::AlignRight);
        when->addWidget(m_tracking, 0, Qt::AlignRight);
        when->addStretch(1);
        row->addLayout(when);
        column->addLayout(row);
    } else {
        column->addLayout(row);
        column->addSpacing(6);
        auto *when = new QHBoxLayout;
        // 52 is the avatar's 40 plus the row spacing of 12, so the time starts below the names.
        when->setContentsMargins(52, 0, 0, 0);
        when->setSpacing(10);
        when->addWidget(m_time);
        if (chip)
            when->addWidget(chip);
        when->addWidget(m_tracking);
        when->addStretch(1);
        column->addLayout(when);
    }
}

void ReaderHeader::setTrackersBlocked(int count)
{
    m_trackers = count;
    if (!m_tracking)
        return;
    const QString tip = tr("%n tracking picture(s) blocked", nullptr, count);
    if (m_tracking->toolTip() != tip) {
        m_tracking->setToolTip(tip);
        m_tracking->setAccessibleDescription(tip);
    }
    m_tracking->setVisible(count > 0);
}

bool ReaderHeader::eventFilter(QObject *watched, QEvent *event)
{
    if (watched != m_people)
        return QWidget::eventFilter(watched, event);
    switch (event->type()) {
    case QEvent::MouseButtonRelease: {
        auto *mouse = static_cast<QMouseEvent *>(event);
        if (mouse->button() == Qt::LeftButton) {
            // popup() returns at once and the menu stays open by itself. The release is used up
            // even when there is nobody to offer.
            if (QMenu *menu = personMenu())
                menu->popup(mouse->globalPosition().toPoint());
            return true;
        }
        break;
    }
    case QEvent::KeyPress: {
        const int key = static_cast<QKeyEvent *>(event)->key();
        if (key == Qt::Key_Space || key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Menu) {
            if (QMenu *menu = personMenu())
                menu->popup(m_people->mapToGlobal(QPoint(0, m_people->height())));
            return true;
        }
        break;
    }
    case QEvent::FocusIn:
    case QEvent::FocusOut:
        m_people->update();
        break;
    case QEvent::Paint:
        // The block draws nothing of its own but the keyboard focus.
        if (m_people->hasFocus()) {
            // The painter ends with this block, before the event goes on to the widget's own
            // handling, since two painters must not be active on one widget.
            QPainter p(m_people);
            paintFocusRing(p, QRectF(m_people->rect()), 4);
        }
        break;
    default:
        break;
    }
    return QWidget::eventFilter(watched, event);
}

QMenu *ReaderHeader::personMenu()
{
    const QList<PersonMenuEntry> entries =
        personMenuEntries(menuPeople(m_message, m_own), bool(m_findMail));
    if (entries.isEmpty())
        return nullptr;
    auto *menu = new QMenu(this);
    menu->setObjectName(QStringLiteral("personMenu"));
    // A menu that is asked for but not shown does not close, so it stays a child of the header
    // until the next rebuild.
    menu->setAttribute(Qt::WA_DeleteOnClose);
    // The lines are widgets: they light up as the keys move over them.
    connect(menu, &QMenu::hovered, menu, [menu] {
        // All the lines are repainted, since the one that was left has to lose its tint too.
        for (QWidget *line : menu->findChildren<MenuLine *>())
            line->update();
    });
    for (const PersonMenuEntry &entry : entries) {
        if (entry.kind == PersonMenuEntry::Divider) {
            menu->addSeparator();
            continue;
        }
        auto *action = new QWidgetAction(menu);
        const QString kind = entryKind(entry.kind);
        action->setObjectName(kind);
        action->setText(entry.label);
        action->setData(entry.address);
        action->setDefaultWidget(new MenuLine(entryGlyph(entry.kind), entry.label, entry.detail, action, menu));
        // The lambda takes its own copy of the address, because entries is gone by the time the
        // action fires.
        const QString address = entry.address;
        connect(action, &QAction::triggered, this, [this, kind, address] { run(kind, address); });
        menu->addAction(action);
    }
    return menu;
}

void ReaderHeader::run(const QString &kind, const QString &address)
{
    if (kind == u"find") {
        if (m_findMail)
            m_findMail(address);
    } else if (kind == u"write") {
        if (m_write)
            m_write(address);
    } else {
        QGuiApplication::clipboard()->setText(address);
        // The actions can be triggered while the header is hidden; the address is then copied
        // without a notice.
        if (isVisible())
            showNotice(this, tr("Copied %1").arg(address));
    }
}

QString ReaderHeader::subject() const
{
    // A message without a subject gives the "(No subject)" text here, not an empty string.
    return m_subject ? m_subject->text() : QString();
}

QString ReaderHeader::senderText() const
{
    return m_sender ? m_sender->text() : QString();
}

QString ReaderHeader::toText() const
{
    return m_to ? m_to->text() : QString();
}

QString ReaderHeader::ccText() const
{
    return m_cc ? m_cc->text() : QString();
}

QString ReaderHeader::timeText() const
{
    // The text as last written; it is not worked out again for the call.
    return m_time ? m_time->text() : QString();
}
