/*
 * Shows a link's address in a small painted strip at the bottom left of its parent, with the host
 * in bold. showAddress splits the address into the text before the host, the host and the text
 * after it, then sizes and raises the bubble. Painting asks shownParts to shorten these three to
 * the width that place allowed. Measuring and painting must use the same fonts, so both take them
 * from bubbleFont.
 */
#include "linkbubble.h"

#include "linkcheck.h"
#include "readerparts.h"
#include "theme.h"

#include <QPainter>
#include <QPainterPath>

namespace {

constexpr int kPadding = 8;
constexpr int kMaxWidthShare = 70; // percent of the body's width

QFont bubbleFont(bool bold)
{
    return readingFont(12, bold ? QFont::Bold : QFont::Normal);
}

} // namespace

QString readableAddressPart(const QString &text)
{
    QString out;
    out.reserve(text.size());
    for (const QChar c : text) {
        const QChar::Category category = c.category();
        // The line and paragraph separators are in neither category, so they are named apart. A
        // right-to-left override, U+202E, comes out as %E2%80%AE and cannot turn the text around.
        if (category == QChar::Other_Control || category == QChar::Other_Format || c == u'\u2028' || c == u'\u2029')
            out += QString::fromLatin1(QUrl::toPercentEncoding(QString(c)));
        else
            out += c;
    }
    return out;
}

LinkBubble::LinkBubble(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("linkBubble"));
    // The pointer passes through to the page, so the bubble does not steal the hover from a link
    // beneath it.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    // Without this the bubble would appear, empty, together with its parent.
    hide();
}

void LinkBubble::showAddress(const QUrl &url)
{
    if (!url.isValid() || url.isEmpty()) {
        hide();
        return;
    }
    const QString scheme = url.scheme().toLower();
    if (scheme == u"http" || scheme == u"https") {
        const QString ace = QString::fromLatin1(QUrl::toAce(url.host())).toLower();
        // A lookalike host shows as what it is, never as the letters it imitates.
        m_host = mixesScripts(ace) ? ace : readableHost(ace);
        m_before = scheme + QStringLiteral("://");
        if (!url.userInfo().isEmpty())
            m_before += readableAddressPart(url.userInfo()) + u'@';
        // QUrl gives -1 when the address names no port.
        m_after = url.port() >= 0 ? u':' + QString::number(url.port()) : QString();
        m_after += readableAddressPart(url.toString(QUrl::RemoveScheme | QUrl::RemoveAuthority));
    } else {
        // Other schemes, such as mailto, go whole into the first part; the others are cleared so
        // that no earlier host stays in bold.
        m_before = readableAddressPart(url.toDisplayString());
        m_host.clear();
        m_after.clear();
    }
    setAccessibleName(text());
    // Needs the three parts set, since the width comes from them.
    place();
    show();
    raise();
    update();
}

QSize LinkBubble::sizeHint() const
{
    const QFontMetrics normal(bubbleFont(false));
    const QFontMetrics bold(bubbleFont(true));
    // The full width of the text, before any limit; place applies the limit.
    const int width = normal.horizontalAdvance(m_before) + bold.horizontalAdvance(m_host)
                      + normal.horizontalAdvance(m_after) + 2 * kPadding + 2;
    return QSize(width, bold.height() + 8);
}

void LinkBubble::place()
{
    if (!parentWidget())
        return;
    const QSize parentSize = parentWidget()->size();
    const QSize wanted = sizeHint();
    // In a body 600 wide the bubble is at most 420. In one 150 wide the share would be 105, so the
    // limit becomes 120. The position is worked out only here, when an address is shown, and does
    // not follow a later resize.
    const int width = std::min(wanted.width(), std::max(120, parentSize.width() * kMaxWidthShare / 100));
    setGeometry(0, parentSize.height() - wanted.height(), width, wanted.height());
}

void LinkBubble::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath shape;
    // The half-pixel inset puts the one-pixel outline on whole pixels, which keeps it sharp.
    shape.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 4, 4);
    p.fillPath(shape, surface());
    p.setPen(QPen(line(), 1));
    p.drawPath(shape);

    const QFont normalFont = bubbleFont(false);
    const QFont boldFont = bubbleFont(true);
    const QFontMetrics normal(normalFont);
    const QFontMetrics bold(boldFont);
    const QStringList parts = shownParts();
    int x = kPadding;
    const QRect row(0, 0, width(), height());
    // Each call moves x on by the text's width, so the parts must be drawn in reading order. The
    // extra pixel widens only the drawing box, not the step, and the parts stay joined.
    const auto draw = [&](const QString &text, const QFont &font, const QFontMetrics &metrics, const QColor &colour) {
        if (text.isEmpty())
            return;
        p.setFont(font);
        p.setPen(colour);
        const int advance = metrics.horizontalAdvance(text);
        p.drawText(QRect(x, row.top(), advance + 1, row.height()), Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                   text);
        x += advance;
    };
    draw(parts[0], normalFont, normal, sub());
    draw(parts[1], boldFont, bold, ink());
    draw(parts[2], normalFont, normal, sub());
}

QStringList LinkBubble::shownParts() const
{
    const QFontMetrics normal(bubbleFont(false));
    const QFontMetrics bold(bubbleFont(true));
    // With room for 300, a host of 200 leaves 100; a first part of 60 then leaves 40, and the rest
    // is cut at its right to fit that.
    int room = std::max(0, width() - 2 * kPadding);
    // The host goes first and keeps its end, where the name that owns it is:
    // a long user part or a long host cannot push that out of sight.
    const QString host = bold.horizontalAdvance(m_host) <= room ? m_host : bold.elidedText(m_host, Qt::ElideLeft, room);
    room -= bold.horizontalAdvance(host);
    const QString before = normal.horizontalAdvance(m_before) <= room ? m_before
                                                                      : normal.elidedText(m_before, Qt::ElideMiddle, room);
    room -= normal.horizontalAdvance(before);
    const QString after = normal.horizontalAdvance(m_after) <= room ? m_after
                                                                    : normal.elidedText(m_after, Qt::ElideRight, room);
    return {before, host, after};
}
