/*
 * Provides the building blocks of the add-account pages: self-painted provider chips, the table
 * they are made from, a help box with an optional link, a title block and the password eye. The
 * table serves twice, since its names and colours make the chips and its fill texts go into the
 * address field. The help box checks a link when it is set and keeps it only if it passes, so a
 * click merely reports the stored address to its owner. Colours and fonts come from the theme
 * helpers.
 */
#include "addaccountform.h"

#include "browser.h"
#include "glyphs.h"
#include "homewidgets.h"
#include "plaintext.h"
#include "theme.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QIcon>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QUrl>
#include <QVBoxLayout>

#include <algorithm>

namespace {
// Far longer than a help page's address.
constexpr qsizetype kMaxHelpAddress = 2048;
} // namespace

// TabFocus makes the chip reachable by keyboard, while a mouse click does not give it the focus.
ProviderChip::ProviderChip(const QString &name, const QColor &colour, QWidget *parent)
    : QAbstractButton(parent)
    , m_colour(colour)
{
    setText(name);
    setAccessibleName(name);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::TabFocus);
    setAttribute(Qt::WA_Hover);
}

// The widths repeat the layout in paintEvent(): 6 before the badge, 20 for it and 8 after it put
// the text at 34, with 12 to its right. A text 40 wide gives 86. The height grows with the font
// but never falls below 32. Change both methods together.
QSize ProviderChip::sizeHint() const
{
    const QFontMetrics metrics(homeFont(13, QFont::Medium));
    return {6 + 20 + 8 + metrics.horizontalAdvance(text()) + 12, std::max(32, metrics.height() + 12)};
}

void ProviderChip::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // Moving the edges in by half a pixel puts the one-pixel outline on whole pixels and keeps it
    // inside the widget.
    const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    p.setPen(QPen(hasFocus() ? brand() : line(), 1));
    p.setBrush(underMouse() ? hoverTint() : surface());
    p.drawRoundedRect(box, box.height() / 2, box.height() / 2);
    const QRectF badge(6, (height() - 20) / 2.0, 20, 20);
    p.setPen(Qt::NoPen);
    p.setBrush(m_colour);
    p.drawEllipse(badge);
    p.setPen(Qt::white);
    p.setFont(homeFont(11, QFont::Bold));
    // The name's first letter, past any mark a translation starts with.
    const QString name = text();
    const auto letter = std::find_if(name.cbegin(), name.cend(), [](QChar c) { return c.isLetterOrNumber(); });
    // A name without a letter or digit leaves the badge empty; the end iterator must not be read.
    p.drawText(badge, Qt::AlignCenter, letter == name.cend() ? QString() : QString(*letter));
    p.setPen(ink());
    p.setFont(homeFont(13, QFont::Medium));
    p.drawText(QRectF(34, 0, width() - 34, height()), Qt::AlignVCenter | Qt::AlignLeft, text());
    if (hasFocus())
        paintFocusRing(p, rect(), height() / 2.0);
}

// The fill depends on underMouse(), so entering and leaving each ask for a repaint.
void ProviderChip::enterEvent(QEnterEvent *event)
{
    update();
    QAbstractButton::enterEvent(event);
}

void ProviderChip::leaveEvent(QEvent *event)
{
    update();
    QAbstractButton::leaveEvent(event);
}

// Built on the first call and then shared, so the returned reference stays valid. The order is
// that of the chips. QT_TRANSLATE_NOOP only marks a text; the translation happens where the chip
// is made.
const QList<ProviderChoice> &providerChoices()
{
    static const QList<ProviderChoice> choices = {
        // Names of providers stay as they are; "Other" and the tips are translated.
        {"Outlook", QT_TRANSLATE_NOOP("AddAccount", "Outlook.com, Hotmail, Live"), "#0F6CBD", "@outlook.com"},
        {"Gmail", QT_TRANSLATE_NOOP("AddAccount", "Sign in with Google"), "#D93025", "@gmail.com"},
        {"iCloud", QT_TRANSLATE_NOOP("AddAccount", "iCloud Mail"), "#3A82F7", "@icloud.com"},
        {"Yahoo", QT_TRANSLATE_NOOP("AddAccount", "Yahoo Mail"), "#6001D2", "@yahoo.com"},
        {QT_TRANSLATE_NOOP("AddAccount", "Other"),
         QT_TRANSLATE_NOOP("AddAccount", "Any IMAP mailbox, including your own domain"), "#5A6A73", ""},
    };
    return choices;
}

HelpBox::HelpBox(QWidget *parent)
    : QFrame(parent)
{
    setObjectName(QStringLiteral("helpBox"));
    // The selector needs the object name set above. QLabel is a QFrame too, so a plain QFrame rule
    // would also style the labels inside the box.
    setStyleSheet(QStringLiteral("QFrame#helpBox { background: %1; border-radius: 8px; }").arg(infoTint().name()));
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(12, 10, 12, 10);
    row->setSpacing(10);
    auto *icon = new QLabel(this);
    icon->setPixmap(glyphPixmap(Glyph::Info, 18, brand(), devicePixelRatioF()));
    row->addWidget(icon, 0, Qt::AlignTop);
    auto *column = new QVBoxLayout;
    column->setSpacing(4);
    m_text = plainLabel(QString(), this);
    m_text->setObjectName(QStringLiteral("helpText"));
    m_text->setWordWrap(true);
    m_text->setFont(homeFont(13));
    column->addWidget(m_text);
    m_link = new QPushButton(tr("Create an app password"), this);
    m_link->setObjectName(QStringLiteral("helpLink"));
    m_link->setProperty("kind", QStringLiteral("text"));
    m_link->setCursor(Qt::PointingHandCursor);
    connect(m_link, &QPushButton::clicked, this, [this] {
        if (!m_address.isEmpty())
            Q_EMIT linkClicked(m_address);
    });
    column->addWidget(m_link, 0, Qt::AlignLeft);
    row->addLayout(column, 1);
}

// Replaces text and link together. An empty text hides the whole box, even when the address is
// good.
void HelpBox::setHelp(const QString &text, const QString &address)
{
    m_text->setText(text);
    // The discovery answer's page opens in the browser only when it is a web address.
    const bool web = address.size() <= kMaxHelpAddress && isWebAddress(QUrl(address, QUrl::StrictMode));
    // A refused address is stored as empty, so a link from an earlier answer cannot remain behind
    // the button.
    m_address = web ? address : QString();
    m_link->setVisible(web);
    setVisible(!text.isEmpty());
}

// Builds a heading with a line below it. The object names matter to callers: the browser page
// finds its line as "pageLine". Pass titleLabel to change the heading later, or null when it stays
// fixed.
QWidget *pageTitle(const QString &title, const QString &lineText, QWidget *parent, QLabel **titleLabel)
{
    auto *box = new QWidget(parent);
    auto *column = new QVBoxLayout(box);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(4);
    auto *heading = plainLabel(title, box);
    heading->setObjectName(QStringLiteral("pageTitle"));
    heading->setFont(homeFont(19, QFont::Bold));
    heading->setWordWrap(true);
    column->addWidget(heading);
    auto *below = plainLabel(lineText, box);
    below->setObjectName(QStringLiteral("pageLine"));
    below->setFont(homeFont(13.5));
    below->setProperty("tone", QStringLiteral("sub"));
    below->setWordWrap(true);
    column->addWidget(below);
    if (titleLabel)
        *titleLabel = heading;
    return box;
}

QIcon eyeIcon(bool crossed, const QColor &colour)
{
    QIcon icon;
    // Two sizes let the icon stay sharp on screens with double pixel density.
    for (const int size : {18, 36}) {
        QPixmap pixmap(size, size);
        pixmap.fill(Qt::transparent);
        QPainter p(&pixmap);
        p.setRenderHint(QPainter::Antialiasing);
        // The shape is laid out on a 24-unit grid and scaled, by 0.75 for 18 pixels and 1.5 for
        // 36. The lid's curves reach only halfway to their control points, from 7 to 17 in height,
        // which leaves room for the pupil's 8.8 to 15.2.
        const qreal s = size / 24.0;
        p.setPen(QPen(colour, 1.8 * s, Qt::SolidLine, Qt::RoundCap));
        QPainterPath lid;
        lid.moveTo(2 * s, 12 * s);
        lid.quadTo(12 * s, 2 * s, 22 * s, 12 * s);
        lid.quadTo(12 * s, 22 * s, 2 * s, 12 * s);
        p.drawPath(lid);
        p.drawEllipse(QPointF(12 * s, 12 * s), 3.2 * s, 3.2 * s);
        if (crossed)
            p.drawLine(QPointF(4 * s, 20 * s), QPointF(20 * s, 4 * s));
        icon.addPixmap(pixmap);
    }
    return icon;
}
