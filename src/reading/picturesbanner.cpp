/*
 * Builds the strip that offers to load a message's pictures, once or for its sender from now on,
 * and hands either choice to the handlers given at construction. It loads nothing itself, and its
 * owner decides when it is visible. The address from setSender() is kept for the second button to
 * pass on.
 */
#include "picturesbanner.h"

#include "plaintext.h"
#include "readerparts.h"
#include "textscale.h"
#include "theme.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>

PicturesBanner::PicturesBanner(Handlers handlers, QWidget *parent)
    : QWidget(parent)
    , m_handlers(std::move(handlers))
{
    setObjectName(QStringLiteral("picturesBanner"));
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(28, 6, 20, 6);
    row->setSpacing(10);
    row->addWidget(new GlyphIcon(Glyph::ReaderImageOff, 18, sub(), this));
    auto *text = plainLabel(tr("Pictures are off for this message."), this);
    text->setObjectName(QStringLiteral("picturesBannerText"));
    text->setFont(readingFont(13));
    text->setWordWrap(true);
    row->addWidget(text, 1);
    m_load = new QPushButton(tr("Load pictures"), this);
    m_load->setObjectName(QStringLiteral("loadPictures"));
    m_always = new QPushButton(this);
    m_always->setObjectName(QStringLiteral("alwaysLoadPictures"));
    for (QPushButton *button : {m_load, m_always}) {
        button->setProperty("kind", QStringLiteral("text"));
        button->setCursor(Qt::PointingHandCursor);
        row->addWidget(button);
    }
    connect(m_load, &QPushButton::clicked, this, [this] {
        if (m_handlers.load)
            m_handlers.load();
    });
    // The address is read at the click, so this one connection serves every sender set later.
    connect(m_always, &QPushButton::clicked, this, [this] {
        if (m_handlers.always && !m_sender.isEmpty())
            m_handlers.always(m_sender);
    });
    // Needed here because setSender() with an empty address returns early on a new banner, whose
    // sender is already empty, and would not hide the button.
    m_always->hide();
}

void PicturesBanner::setSender(const QString &address)
{
    if (address == m_sender)
        return;
    m_sender = address;
    // A button's "&" marks a shortcut; an address shows its own. A long one
    // is cut in the middle, or the banner would widen the reader to fit it;
    // the tooltip names it whole.
    const QString shown = m_always->fontMetrics().elidedText(address, Qt::ElideMiddle, textSized(360));
    QString label = tr("Always for %1").arg(shown);
    // Done after the shortening, so the cut cannot split a doubled sign: "R&D" becomes "R&&D" and
    // is drawn as "R&D".
    label.replace(u'&', QStringLiteral("&&"));
    m_always->setText(label);
    m_always->setToolTip(plainToolTip(tr("Load pictures from %1 on every device").arg(address)));
    m_always->setVisible(!address.isEmpty());
}

void PicturesBanner::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.fillRect(rect(), infoTint());
    p.fillRect(QRect(0, height() - 1, width(), 1), line());
}
