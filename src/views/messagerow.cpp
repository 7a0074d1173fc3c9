/*
 * Works out the texts and geometry of message and draft rows and paints them straight onto the
 * view, with no widget per row. Both kinds share lines() for the three text lines and
 * paintBackground for the ground, so they have the same height and look. Geometry is kept in
 * functions apart from the drawing (quickActions, secondLine, topLine), and the paint functions
 * draw from their results. Nothing is stored between calls: each one derives its result from the
 * record, the row rectangle, the font and the current text size.
 */
#include "messagerow.h"

#include "accountcolors.h"
#include "avatar.h"
#include "isotime.h"
#include "listtime.h"
#include "mailstore.h"
#include "person.h"
#include "textscale.h"
#include "theme.h"

#include <QCoreApplication>
#include <QPainter>
#include <QStyleOptionViewItem>

namespace {

constexpr int kTextLeft = 64;  // after the dot and the avatar
constexpr int kRightPad = 14;
constexpr int kButton = 26;
constexpr int kMarkSize = 15;

// The three text lines (top and height) grow with the text; the row keeps
// its margins above the first and below the last.
struct Lines
{
    // Tops are measured from the row's upper edge, so the painting code adds r.top() to them.
    int top1, height1, top2, height2, top3, height3;
};

// Each line starts one pixel below the one before. If textSized leaves the sizes unchanged, the
// tops are 11, 32 and 52 and the heights 20, 19 and 17.
Lines lines()
{
    const int height1 = textSized(20), height2 = textSized(19), height3 = textSized(17);
    const int top1 = 11, top2 = top1 + height1 + 1, top3 = top2 + height2 + 1;
    return {top1, height1, top2, height2, top3, height3};
}

// Takes the unscaled size and applies textSized itself, so a caller must not scale it beforehand.
QFont sized(const QFont &base, int pixels, QFont::Weight weight = QFont::Normal)
{
    QFont f = base;
    f.setPixelSize(textSized(pixels));
    f.setWeight(weight);
    return f;
}

// QRect::right() is the last pixel inside, hence the 1 added to the width. A row 400 wide starting
// at 0 has right() 399; with margins 64 and 14 the box is 322 wide and covers 64 to 385.
QRect line(const QRect &row, int top, int height, int left, int right)
{
    return QRect(row.left() + left, row.top() + top, row.right() - right - (row.left() + left) + 1, height);
}

// A row shows a couple of hundred characters at most; longer outside text is
// cut before it is laid out, so a hostile subject or body paints as fast as any.
constexpr qsizetype kRowText = 512;

// A cut that would fall between the two halves of a surrogate pair is made one unit earlier, so no
// broken character is left at the end. Line breaks turn into spaces one for one, so a CR LF pair
// gives two.
QString oneLine(QStringView text)
{
    if (text.size() > kRowText)
        text = text.first(text[kRowText - 1].isHighSurrogate() ? kRowText - 1 : kRowText);
    QString s = text.toString();
    s.replace(QLatin1Char('\n'), QLatin1Char(' ')).replace(QLatin1Char('\r'), QLatin1Char(' '));
    return s;
}

// What QString::simplified gives, up to the first kRowText characters.
QString folded(QStringView text)
{
    QString out;
    bool gap = false;
    for (const QChar c : text) {
        if (c.isSpace()) {
            // White space is only noted here and written before the next visible character.
            // Leading and trailing space therefore vanish, and "  a \n b " becomes "a b".
            gap = !out.isEmpty();
            continue;
        }
        // A low surrogate is let through to complete its pair. With a pending space as well, the
        // result can pass kRowText by one or two units.
        if (out.size() >= kRowText && !c.isLowSurrogate())
            break;
        if (gap)
            out += QLatin1Char(' ');
        gap = false;
        out += c;
    }
    return out;
}

// The preview text: "preview", else "body" (an empty preview wins), with white space folded.
QString previewText(const Record &message)
{
    return folded(message.has(u"preview") ? message.text(u"preview") : message.text(u"body"));
}

// Measures with the painter's current font, so the caller has to set the font first.
void drawElided(QPainter &painter, const QRect &box, const QString &text, int flags = Qt::AlignLeft)
{
    const QString elided = painter.fontMetrics().elidedText(text, Qt::ElideRight, box.width());
    painter.drawText(box, flags | Qt::AlignVCenter | Qt::TextSingleLine, elided);
}

// Gives the part before the first @, or the whole text when there is none.
QString chipText(const Record &message)
{
    const QString address = message.text(u"address");
    const qsizetype at = address.indexOf(u'@');
    return at >= 0 ? address.left(at) : address;
}

// Selection wins over hover. The separator lies on the row's own last pixel line, and the bar at
// the left is painted after it, so on a selected row the bar covers the separator's first 3
// pixels.
void paintBackground(QPainter &painter, const QRect &r, bool selected, bool hovered)
{
    if (selected)
        painter.fillRect(r, selection());
    else if (hovered)
        painter.fillRect(r, hoverTint());
    else
        painter.fillRect(r, surface());
    painter.fillRect(QRect(r.left(), r.bottom(), r.width(), 1), rowSeparator());
    if (selected)
        painter.fillRect(QRect(r.left(), r.top(), 3, r.height()), brand());
}

} // namespace

namespace MessageRow {

// Depends on the text size alone and not on the message. With sizes left unscaled it is 52 + 17 +
// 9 = 78.
int height()
{
    const Lines l = lines();
    return l.top3 + l.height3 + 9;
}

// Sent mail lists its recipients by display name, other mail names its sender. The text is
// returned uncut, and paint passes it through oneLine before drawing.
QString whoText(const Record &message)
{
    if (MailStore::isSent(message)) {
        QStringList names;
        for (const Person &p : parsePeople(message.text(u"recipients")))
            names << p.displayName();
        return QCoreApplication::translate("MessageRow", "To: %1")
            .arg(names.isEmpty() ? QCoreApplication::translate("MessageRow", "(no recipients)")
                                 : names.join(QStringLiteral(", ")));
    }
    const QString who = parsePerson(message.text(u"sender")).displayName();
    return who.isEmpty() ? QCoreApplication::translate("MessageRow", "(Unknown sender)") : who;
}

QString subjectText(const Record &message)
{
    // Trimmed before the cut, so leading blanks do not use up the length limit, and a subject of
    // blanks alone counts as missing.
    const QString subject = oneLine(message.text(u"subject").trimmed());
    return subject.isEmpty() ? QCoreApplication::translate("MessageRow", "(No subject)") : subject;
}

// The buttons stand in the order they are appended, with Archive or Delete first where offered.
// Sent and archived messages get only the read and flag toggles, and a live message gets Delete
// but no Archive.
QList<ActionButton> quickActions(const Record &message, const QRect &row)
{
    QList<ActionButton> buttons;
    const bool sent = MailStore::isSent(message);
    // Archived items can only go back to the inbox (the reader offers that),
    // so they get no Archive or Delete here.
    if (!sent && !message.isTrue(u"archived")) {
        if (!message.isTrue(u"live"))
            buttons.append(
                {QuickAction::Archive, Glyph::ListArchive, QCoreApplication::translate("MessageRow", "Archive"), {}});
        buttons.append(
            {QuickAction::Delete, Glyph::ListDelete, QCoreApplication::translate("MessageRow", "Delete"), {}});
    }
    // Glyph and label show what a tap will do, not the present state: an unread message offers
    // "Mark as read".
    const bool unread = MailStore::isUnread(message);
    buttons.append({QuickAction::ToggleRead,
                    unread ? Glyph::ListMarkRead : Glyph::ListMarkUnread,
                    unread ? QCoreApplication::translate("MessageRow", "Mark as read")
                           : QCoreApplication::translate("MessageRow", "Mark as unread"),
                    {}});
    const bool flagged = message.isTrue(u"flagged");
    buttons.append({QuickAction::ToggleFlag,
                    flagged ? Glyph::ListFlagFilled : Glyph::ListFlag,
                    flagged ? QCoreApplication::translate("MessageRow", "Clear flag")
                            : QCoreApplication::translate("MessageRow", "Flag"),
                    {}});
    int right = row.right() - 8;
    const Lines l = lines();
    const int top = row.top() + l.top1 + l.height1 / 2 - kButton / 2;
    // Placed from the right edge inward, so the last button keeps its place however many there
    // are. With row.right() at 399 the flag button covers 366 to 391 and the one before it 338 to
    // 363, which leaves 2 pixels between them.
    for (qsizetype i = buttons.size() - 1; i >= 0; --i) {
        buttons[i].rect = QRect(right - kButton + 1, top, kButton, kButton);
        right -= kButton + 2;
    }
    return buttons;
}

namespace {

// The chip stays a null rectangle when no account is to be shown, and paint tests for that.
struct SecondLine
{
    QString subject;
    QRect subjectBox;
    QRect chip;
    QString chipText;
};

// The chip follows the subject directly and its width is reserved first. In a box of 322 with a
// chip of 60, the subject may take 254. A subject 100 wide puts the chip at 64 + 100 + 8 = 172,
// and one that fills its space puts it at 326, ending at the box's right edge.
SecondLine secondLine(const Record &message, const QRect &row, const QFont &base, bool showAccount)
{
    SecondLine s;
    s.subject = subjectText(message);
    const Lines l = lines();
    const QRect box = line(row, l.top2, l.height2, kTextLeft, kRightPad);
    const bool unread = MailStore::isUnread(message);
    const QFontMetrics fm(sized(base, 13, unread ? QFont::DemiBold : QFont::Normal));
    int chipWidth = 0;
    if (showAccount && !message.text(u"address").isEmpty()) {
        const QFontMetrics chipFm(sized(base, 11, QFont::DemiBold));
        const QString chip = chipText(message);
        // The text gets 14 pixels of padding but is elided only beyond the chip's width less 12,
        // so a chip below the maximum width shows its text whole.
        chipWidth = qMin(textSized(96), chipFm.horizontalAdvance(chip) + 14);
        s.chipText = chipFm.elidedText(chip, Qt::ElideRight, chipWidth - 12);
    }
    const int available = box.width() - (chipWidth ? chipWidth + 8 : 0);
    s.subject = fm.elidedText(s.subject, Qt::ElideRight, qMax(0, available));
    // Measured after the subject was shortened, so the chip sits next to what is really drawn.
    const int used = qMin(available, fm.horizontalAdvance(s.subject));
    s.subjectBox = QRect(box.left(), box.top(), qMax(0, available), box.height());
    if (chipWidth)
        s.chip = QRect(box.left() + used + 8, box.top() + (box.height() - textSized(18)) / 2, chipWidth, textSized(18));
    return s;
}

} // namespace

QRect accountChip(const Record &message, const QRect &row, const QFont &base, bool showAccount)
{
    // Runs the same layout as paint, so the rectangle matches the chip on screen. It is null when
    // there is none.
    return secondLine(message, row, base, showAccount).chip;
}

void paint(QPainter &painter, const QStyleOptionViewItem &option, const Record &message, const State &state)
{
    const QRect r = option.rect;
    const QFont &base = option.font;
    // Pen, brush, font and render hint change below, so they are restored at the end for the
    // painter's next user.
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    paintBackground(painter, r, state.selected, state.hovered);

    const bool unread = MailStore::isUnread(message);
    const bool flagged = message.isTrue(u"flagged");
    const bool sent = MailStore::isSent(message);
    const Lines l = lines();

    // Who the row is about: the first recipient of sent mail, else the sender.
    const QList<Person> recipients = sent ? parsePeople(message.text(u"recipients")) : QList<Person>();
    // Sent mail without readable recipients falls back to the sender for the avatar, while whoText
    // says that there are no recipients.
    const Person person = !recipients.isEmpty() ? recipients.first() : parsePerson(message.text(u"sender"));

    if (unread) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(brand());
        // With its centre at 10.5 and a radius of 3.5 the dot spans 7 to 14, clear of the avatar
        // that begins at 20.
        painter.drawEllipse(QPointF(r.left() + 10.5, r.top() + l.top1 + l.height1 / 2.0), 3.5, 3.5);
    }
    paintAvatar(painter, QRectF(r.left() + 20, r.top() + 15, kAvatarSize, kAvatarSize), person.name, person.address);

    // Top line, right: the marks and the time, or the hover actions.
    int nameRight = r.right() - kRightPad;
    const int line1Mid = r.top() + l.top1 + l.height1 / 2;
    // The buttons take the place of the time, the flag and the attachment mark, so none of these
    // is drawn on a hovered row.
    if (state.hovered) {
        const QList<ActionButton> buttons = quickActions(message, r);
        for (const ActionButton &b : buttons) {
            const bool lit = b.rect.contains(state.mouse);
            if (lit) {
                painter.setPen(Qt::NoPen);
                // Mixed with the same ground that paintBackground chose, where selection also goes
                // before hover.
                painter.setBrush(blend(ink(), state.selected ? selection() : hoverTint(), 0.09));
                painter.drawEllipse(QRectF(b.rect).adjusted(0.5, 0.5, -0.5, -0.5));
            }
            // The flag of a flagged message stays red even under the pointer.
            const QColor colour = b.action == QuickAction::ToggleFlag && flagged ? flagRed() : (lit ? ink() : sub());
            paintGlyph(painter, b.glyph, QRectF(b.rect).adjusted(5, 5, -5, -5), colour);
        }
        if (!buttons.isEmpty())
            nameRight = buttons.first().rect.left() - 6;
    } else {
        const QString time = listTime(message.text(u"received_at"));
        const QFont timeFont = sized(base, 12, unread ? QFont::DemiBold : QFont::Normal);
        painter.setFont(timeFont);
        painter.setPen(unread ? brand() : sub());
        const int timeWidth = QFontMetrics(timeFont).horizontalAdvance(time);
        // From here x moves left past each item drawn. With r.right() at 399 and a time 40 wide it
        // starts at 346, then goes to 340. A flag brings it to 321 and an attachment to 302, so
        // the name ends at 296.
        int x = r.right() - kRightPad - timeWidth + 1;
        painter.drawText(QRect(x, r.top() + l.top1, timeWidth, l.height1), Qt::AlignVCenter | Qt::AlignRight, time);
        // An empty time takes no room, so it needs no gap either.
        x -= time.isEmpty() ? 0 : 6;
        if (flagged) {
            x -= kMarkSize;
            paintGlyph(painter, Glyph::ListFlagFilled, QRectF(x, line1Mid - kMarkSize / 2.0, kMarkSize, kMarkSize),
                       flagRed());
            x -= 4;
        }
        if (message.isTrue(u"has_attachments")) {
            x -= kMarkSize;
            paintGlyph(painter, Glyph::ListAttachment, QRectF(x, line1Mid - kMarkSize / 2.0, kMarkSize, kMarkSize),
                       faint());
            x -= 4;
        }
        nameRight = x - 6;
    }

    // Top line, left: the sender, or "To: " and the recipients of sent mail.
    const QString who = whoText(message);
    painter.setFont(sized(base, 14, unread ? QFont::Bold : QFont::Medium));
    painter.setPen(ink());
    drawElided(painter, QRect(r.left() + kTextLeft, r.top() + l.top1, nameRight - (r.left() + kTextLeft), l.height1),
               oneLine(who));

    // Second line: the subject and the account chip.
    const SecondLine second = secondLine(message, r, base, state.showAccount);
    painter.setFont(sized(base, 13, unread ? QFont::DemiBold : QFont::Normal));
    painter.setPen(unread ? brand() : ink());
    // Already shortened by secondLine with this same font, so it is drawn as it is. The two fonts
    // have to stay alike.
    painter.drawText(second.subjectBox, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, second.subject);
    if (!second.chip.isNull()) {
        // The account colours are deep; on the dark palette the text is lifted
        // toward white so it stays readable on its tint.
        const QColor colour = accountColor(message.text(u"address"));
        QColor tint = colour;
        tint.setAlphaF(isDark() ? 0.22 : 0.12);
        painter.setPen(Qt::NoPen);
        painter.setBrush(tint);
        painter.drawRoundedRect(QRectF(second.chip), 4, 4);
        painter.setFont(sized(base, 11, QFont::DemiBold));
        painter.setPen(isDark() ? blend(QColor(Qt::white), colour, 0.45) : colour);
        painter.drawText(second.chip, Qt::AlignCenter | Qt::TextSingleLine, second.chipText);
    }

    // Third line: the provider folder of search and live results, then the preview.
    QRect third = line(r, l.top3, l.height3, kTextLeft, kRightPad);
    painter.setPen(sub());
    const QJsonValue folderName = message.value(u"folder_name");
    // A missing, null or empty folder name leaves the whole line to the preview.
    if (folderName.isString() && !folderName.toString().isEmpty()) {
        const QFont strong = sized(base, 12, QFont::DemiBold);
        painter.setFont(strong);
        // The folder gets at most half the line, for example 161 of 322 pixels, so a long name
        // cannot push out the preview. The separator belongs to the measured text and is elided
        // along with it.
        const QString folder = QFontMetrics(strong).elidedText(oneLine(folderName.toString()) + QStringLiteral(" · "),
                                                              Qt::ElideRight, third.width() / 2);
        painter.drawText(third, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, folder);
        // setLeft keeps the right edge, so the preview takes exactly what the folder left over.
        third.setLeft(third.left() + QFontMetrics(strong).horizontalAdvance(folder));
    }
    QString preview = previewText(message);
    if (preview.isEmpty())
        preview = QCoreApplication::translate("MessageRow", "No preview available");
    painter.setFont(sized(base, 12));
    drawElided(painter, third, preview);
    painter.restore();
}

} // namespace MessageRow

namespace DraftRow {

namespace {

// The mark is a null rectangle unless the draft is local, and recipientRight is where the
// recipient's text has to end.
struct TopLine
{
    QString time;
    bool scheduled = false;
    QRect timeBox;
    QRect mark;
    int recipientRight = 0;
};

TopLine topLine(const Record &draft, const QRect &r, const QFont &base)
{
    TopLine t;
    const auto sendAt = parseTime(draft.text(u"send_at"));
    // A missing or unreadable send_at means not scheduled. timeText makes the same test, so
    // weight, colour and wording agree.
    t.scheduled = sendAt.has_value();
    t.time = timeText(draft);
    const QFontMetrics fm(sized(base, 12, t.scheduled ? QFont::DemiBold : QFont::Normal));
    const int width = fm.horizontalAdvance(t.time);
    const Lines l = lines();
    // Worked from the right like the message row. With r.right() at 399 and a time 40 wide, x goes
    // from 346 to 338. A local draft then has its mark at 322 and the recipient ends at 316,
    // otherwise at 338.
    int x = r.right() - kRightPad - width + 1;
    t.timeBox = QRect(x, r.top() + l.top1, width, l.height1);
    x -= 8;
    if (draft.isTrue(u"local")) {
        t.mark = QRect(x - 16, r.top() + l.top1 + (l.height1 - 16) / 2, 16, 16);
        x -= 16 + 6;
    }
    t.recipientRight = x;
    return t;
}

// Draft rows have no dot or avatar, so their text starts further left than kTextLeft.
constexpr int kDraftLeft = 20;

} // namespace

// The field is shown as it was typed, not parsed into people as whoText does for sent mail.
QString recipientText(const Record &draft)
{
    const QString recipient = oneLine(draft.text(u"recipient").trimmed());
    return recipient.isEmpty() ? QCoreApplication::translate("MessageRow", "(No recipients)") : recipient;
}

QString subjectText(const Record &draft)
{
    const QString subject = oneLine(draft.text(u"subject").trimmed());
    return subject.isEmpty() ? QCoreApplication::translate("MessageRow", "(No subject)") : subject;
}

// The send time is turned into local time before it is labelled. Drafts that are not scheduled
// show when they were last updated.
QString timeText(const Record &draft)
{
    const auto sendAt = parseTime(draft.text(u"send_at"));
    return sendAt ? QCoreApplication::translate("MessageRow", "Scheduled · %1").arg(laterLabel(sendAt->toLocalTime()))
                  : listTime(draft.text(u"updated_at"));
}

QRect localMark(const Record &draft, const QRect &row, const QFont &base)
{
    // Uses the layout that paint uses, so the rectangle matches the mark as drawn, and is null for
    // a draft that is not local.
    return topLine(draft, row, base).mark;
}

void paint(QPainter &painter, const QStyleOptionViewItem &option, const Record &draft, bool hovered)
{
    const QRect r = option.rect;
    const QFont &base = option.font;
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    // Drafts are painted without a selected look, whatever the option says.
    paintBackground(painter, r, false, hovered);

    const TopLine top = topLine(draft, r, base);
    const Lines l = lines();
    // Must be the font topLine measured with, or the time would no longer fit its box.
    painter.setFont(sized(base, 12, top.scheduled ? QFont::DemiBold : QFont::Normal));
    painter.setPen(top.scheduled ? brand() : sub());
    painter.drawText(top.timeBox, Qt::AlignVCenter | Qt::AlignRight, top.time);
    if (!top.mark.isNull())
        paintGlyph(painter, Glyph::ListCloudUpload, top.mark, faint());

    const QFont tagFont = sized(base, 14, QFont::DemiBold);
    //: Before a draft's recipients, with its space.
    const QString tag = QCoreApplication::translate("MessageRow", "[Draft] ");
    // The width includes the tag's trailing space, which is the only gap before the recipient.
    const int tagWidth = QFontMetrics(tagFont).horizontalAdvance(tag);
    painter.setFont(tagFont);
    painter.setPen(flagRed());
    const int left = r.left() + kDraftLeft;
    painter.drawText(QRect(left, r.top() + l.top1, tagWidth, l.height1), Qt::AlignVCenter | Qt::AlignLeft, tag);
    const QString recipient = recipientText(draft);
    painter.setFont(sized(base, 14, QFont::Medium));
    painter.setPen(ink());
    drawElided(painter, QRect(left + tagWidth, r.top() + l.top1, top.recipientRight - left - tagWidth, l.height1),
               recipient);

    const QString subject = subjectText(draft);
    painter.setFont(sized(base, 13));
    // The pen is still the ink colour set for the recipient.
    drawElided(painter, line(r, l.top2, l.height2, kDraftLeft, kRightPad), subject);

    // Folded before the test, so a body of white space alone also shows the placeholder.
    QString body = folded(draft.text(u"body"));
    if (body.isEmpty())
        body = QCoreApplication::translate("MessageRow", "No content");
    painter.setFont(sized(base, 12));
    painter.setPen(sub());
    drawElided(painter, line(r, l.top3, l.height3, kDraftLeft, kRightPad), body);
    painter.restore();
}

} // namespace DraftRow
