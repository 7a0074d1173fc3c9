#include "emptylist.h"

#include "plaintext.h"
#include "textscale.h"
#include "theme.h"

#include <QEvent>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

GlyphLabel::GlyphLabel(Glyph glyph, int size, QWidget *parent)
    : QWidget(parent)
    , m_glyph(glyph)
    , m_size(size)
{
    setFixedSize(size, size);
}

void GlyphLabel::setGlyph(Glyph glyph)
{
    m_glyph = glyph;
    update();
}

void GlyphLabel::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    paintGlyph(painter, m_glyph, QRectF(rect()), emptyStateIcon());
}

ElidedLabel::ElidedLabel(QWidget *parent)
    : QLabel(parent)
{
    // It often shows addresses and service texts; its size hint must not read them as markup.
    setTextFormat(Qt::PlainText);
}

// A minimum width of 0 lets a layout shrink the label below its text width; otherwise the text
// would hold the row open and never be cut.
QSize ElidedLabel::minimumSizeHint() const
{
    return QSize(0, QLabel::minimumSizeHint().height());
}

// Replaces QLabel's painting, so the text is cut to the current width on each paint while text()
// keeps the full string.
void ElidedLabel::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setPen(palette().color(foregroundRole()));
    painter.setFont(font());
    const QRect box = contentsRect();
    painter.drawText(box, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                     fontMetrics().elidedText(text(), Qt::ElideRight, box.width()));
}

namespace {

QLabel *label(const QString &text, int pixels, QFont::Weight weight, const char *tone, QWidget *parent)
{
    auto *l = plainLabel(text, parent);
    QFont f = l->font();
    f.setPixelSize(textSized(pixels));
    f.setWeight(weight);
    l->setFont(f);
    if (tone)
        l->setProperty("tone", QString::fromLatin1(tone));
    l->setAlignment(Qt::AlignHCenter);
    l->setWordWrap(true);
    return l;
}

} // namespace

SearchAllButton::SearchAllButton(QWidget *parent)
    : QWidget(parent)
    , m_button(new QPushButton(tr("Search all folders"), this))
{
    m_button->setObjectName(QStringLiteral("searchAllButton"));
    m_button->setIcon(glyphIcon(Glyph::ListManageSearch, ink()));
    m_button->setIconSize(QSize(18, 18));
    m_button->setCursor(Qt::PointingHandCursor);
    auto *caption = label(tr("Archive, Sent and every other folder of all your accounts"), 12,
                          QFont::Normal, "sub", this);
    caption->setObjectName(QStringLiteral("searchAllCaption"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(8);
    layout->addWidget(m_button, 0, Qt::AlignHCenter);
    layout->addWidget(caption);
    connect(m_button, &QPushButton::clicked, this, &SearchAllButton::clicked);
}

// The icon keeps the colour it was made with, so it has to be made anew, unlike GlyphLabel, which
// asks for its colour on each paint.
void SearchAllButton::changeEvent(QEvent *event)
{
    // The icon is drawn in the text colour of the current appearance.
    if (event->type() == QEvent::StyleChange || event->type() == QEvent::PaletteChange)
        m_button->setIcon(glyphIcon(Glyph::ListManageSearch, ink()));
    QWidget::changeEvent(event);
}

EmptyList::EmptyList(QWidget *parent)
    : QWidget(parent)
    , m_icon(new GlyphLabel(Glyph::ListInbox, 40, this))
    , m_title(label(QString(), 15, QFont::DemiBold, nullptr, this))
    , m_text(label(QString(), 13, QFont::Normal, "sub", this))
    , m_searchAll(new SearchAllButton(this))
{
    setObjectName(QStringLiteral("emptyList"));
    m_title->setObjectName(QStringLiteral("emptyTitle"));
    m_text->setObjectName(QStringLiteral("emptyText"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(24, 24, 24, 24);
    layout->setSpacing(0);
    // Spare height is split 2 to 3 between top and bottom, so the block sits a little above the
    // middle: 500 spare pixels become 200 above and 300 below.
    layout->addStretch(2);
    layout->addWidget(m_icon, 0, Qt::AlignHCenter);
    layout->addSpacing(12);
    layout->addWidget(m_title);
    layout->addSpacing(6);
    layout->addWidget(m_text);
    layout->addSpacing(20);
    layout->addWidget(m_searchAll);
    layout->addStretch(3);
    connect(m_searchAll, &SearchAllButton::clicked, this, &EmptyList::searchAllClicked);
}

void EmptyList::setState(const EmptyState &state)
{
    // state.icon is the index into this table, so the order here must match the values of that
    // type, and a new value needs an entry.
    static const Glyph glyphs[] = {Glyph::ListSearchOff, Glyph::ListDrafts, Glyph::ListDoneAll, Glyph::ListFlag,
                                   Glyph::ListInbox};
    m_icon->setGlyph(glyphs[state.icon]);
    m_title->setText(state.title);
    m_text->setText(state.text);
    m_searchAll->setVisible(state.offersSearchAll);
}
