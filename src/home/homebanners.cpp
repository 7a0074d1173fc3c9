/*
 * Two strips that mirror fields of the store. Each builds its icon and label once in the
 * constructor, and refresh() then copies the store's current values in and shows or hides the
 * whole widget. Nothing here listens to the store, so the owner has to call refresh() after a
 * change. Both paint their background through one shared helper.
 */
#include "homebanners.h"

#include "accessibility.h"
#include "glyphs.h"
#include "homewidgets.h"
#include "mailstore.h"
#include "plaintext.h"
#include "switchdialog.h"
#include "theme.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>

namespace {

// The border is the bottom pixel row, drawn over the fill. The layouts of both strips leave one
// pixel more below than above (4 and 5, 8 and 9), which makes up for that row.
void paintStrip(QWidget *widget, const QColor &background, const QColor &border)
{
    QPainter p(widget);
    p.fillRect(widget->rect(), background);
    p.fillRect(QRect(0, widget->height() - 1, widget->width(), 1), border);
}

} // namespace

LegacyBanner::LegacyBanner(MailStore *store, QWidget *parent)
    : QWidget(parent)
    , m_store(store)
    , m_text(new QLabel(this))
    , m_switch(new QPushButton(this))
{
    setObjectName(QStringLiteral("legacyBanner"));
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(16, 4, 10, 5);
    row->setSpacing(10);
    auto *icon = new QLabel(this);
    icon->setPixmap(glyphPixmap(Glyph::Info, 18, brand(), devicePixelRatioF()));
    icon->setFixedSize(18, 18);
    row->addWidget(icon);
    m_text->setObjectName(QStringLiteral("legacyText"));
    // The server name becomes part of this text; the plain format keeps characters in it from
    // being read as markup.
    m_text->setTextFormat(Qt::PlainText);
    m_text->setFont(homeFont(13));
    m_text->setWordWrap(true);
    row->addWidget(m_text, 1);
    m_switch->setObjectName(QStringLiteral("switchToProduction"));
    m_switch->setProperty("kind", QStringLiteral("text"));
    m_switch->setCursor(Qt::PointingHandCursor);
    connect(m_switch, &QPushButton::clicked, this, [this] { confirmSwitchToProduction(window(), m_store); });
    row->addWidget(m_switch);
    refresh();
}

void LegacyBanner::refresh()
{
    m_text->setText(tr("This app is still using %1.").arg(m_store->server));
    m_switch->setText(tr("Switch to %1").arg(m_store->origins().productionHost()));
    setVisible(m_store->isLegacyServer());
}

void LegacyBanner::paintEvent(QPaintEvent *)
{
    paintStrip(this, infoTint(), line());
}

StatusStrip::StatusStrip(MailStore *store, QWidget *parent)
    : QWidget(parent)
    , m_store(store)
    , m_text(new QLabel(this))
{
    setObjectName(QStringLiteral("statusStrip"));
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(16, 8, 16, 9);
    row->setSpacing(10);
    auto *icon = new QLabel(this);
    icon->setPixmap(glyphPixmap(Glyph::Info, 16, statusStripIcon(), devicePixelRatioF()));
    icon->setFixedSize(16, 16);
    row->addWidget(icon, 0, Qt::AlignTop);
    m_text->setObjectName(QStringLiteral("statusText"));
    m_text->setTextFormat(Qt::PlainText);
    m_text->setFont(homeFont(12.5));
    m_text->setWordWrap(true);
    m_text->setStyleSheet(QStringLiteral("color: %1;").arg(statusStripText().name()));
    row->addWidget(m_text, 1);
    refresh();
}

// The label's text doubles as the memory of the last status. It is compared before setText(), so a
// repeated refresh() with the same message is not announced again. An empty status clears the
// label, and the same message is then announced anew when it returns.
void StatusStrip::refresh()
{
    const QString &status = m_store->status;
    // A new message is read out: at once while the strip is shown, else as it shows.
    if (status != m_text->text() && !status.isEmpty())
        Accessibility::announce(this, status);
    m_text->setText(status);
    setVisible(!status.isEmpty());
}

QString StatusStrip::text() const
{
    return m_text->text();
}

void StatusStrip::paintEvent(QPaintEvent *)
{
    paintStrip(this, statusStripBackground(), statusStripBorder());
}
