/*
 * Paints the bar over the home screen and turns clicks in it into signals, store calls or a menu.
 * The constructor builds the child widgets once and ends in refresh(), which copies the store's
 * offline, syncing and email state into them. Nothing here listens to the store, so refresh() has
 * to be called after each change of it. setLayoutFlags() switches other widgets than refresh()
 * does, so the two may come in either order. The account menu is built from the store's state when
 * it opens, and each entry that can be chosen carries a key that menuChosen() acts on.
 */
#include "topbar.h"

#include "browser.h"
#include "homelayout.h"
#include "homewidgets.h"
#include "glyphs.h"
#include "mailstore.h"
#include "progressring.h"
#include "searchfield.h"
#include "textscale.h"
#include "theme.h"
#include "views/avatar.h"
#include "views/emptylist.h"
#include "person.h"

#include <QCoreApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QWidgetAction>

namespace {

const QColor kOfflineMark(0xFF, 0xC4, 0x6B);

// The layouts and labels belong to the returned widget, and accountMenu() gives that widget to its
// action, so nothing here needs deleting by hand.
QWidget *menuHeader(const QString &address, QWidget *parent)
{
    auto *header = new QWidget(parent);
    header->setObjectName(QStringLiteral("accountMenuHeader"));
    auto *row = new QHBoxLayout(header);
    row->setContentsMargins(12, 10, 16, 10);
    row->setSpacing(12);
    row->addWidget(new Avatar(QString(), address, 34, header));
    auto *text = new QVBoxLayout;
    text->setSpacing(1);
    auto *caption = new QLabel(QCoreApplication::translate("TopBar", "Signed in as"), header);
    caption->setFont(homeFont(12));
    caption->setProperty("tone", QStringLiteral("sub"));
    auto *name = new ElidedLabel(header);
    name->setObjectName(QStringLiteral("accountMenuAddress"));
    name->setFont(homeFont(13, QFont::DemiBold));
    // Its own colour: the entry is disabled (the keys pass over it) but reads as usual.
    name->setStyleSheet(QStringLiteral("color: %1;").arg(ink().name()));
    name->setText(address);
    // Measured with the label's own font, so the font has to be set before this. An address 180 px
    // wide asks for 184; a very long one asks for no more than textSized(260), which keeps it from
    // stretching the menu.
    name->setMinimumWidth(std::min(textSized(260), QFontMetrics(name->font()).horizontalAdvance(address) + 4));
    text->addWidget(caption);
    text->addWidget(name);
    row->addLayout(text, 1);
    return header;
}

} // namespace

AccountBadge::AccountBadge(QWidget *parent)
    : QAbstractButton(parent)
{
    setObjectName(QStringLiteral("accountButton"));
    setToolTip(tr("Account"));
    setAccessibleName(tr("Account"));
    setCursor(Qt::PointingHandCursor);
    // The initials grow with the text, and the badge with them.
    setFixedSize(textSized(30), textSized(30));
}

void AccountBadge::setAddress(const QString &address)
{
    // Called on every store change; a repaint here would widen the main
    // window's repainted area to its whole width.
    if (m_address == address)
        return;
    m_address = address;
    update();
}

void AccountBadge::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    // The veil is about 18 % opaque (46 of 255), and about 26 % (66 of 255) under the pointer or
    // while pressed.
    p.setBrush(QColor(255, 255, 255, underMouse() || isDown() ? 66 : 46));
    p.drawEllipse(QRectF(rect()));
    // Text is drawn with the pen, which was switched off for the disc; without this the initials
    // would not appear.
    p.setPen(Qt::white);
    p.setFont(homeFont(13, QFont::DemiBold));
    // The name is passed empty, so the initials come from the address alone.
    p.drawText(rect(), Qt::AlignCenter, initials(QString(), m_address));
    // Only Tab gives the badge the focus; the bar is dark, the ring light.
    if (hasFocus())
        paintFocusRing(p, rect(), height() / 2.0, Qt::white);
}

// m_searchArea must stay declared before m_search in the class: members are initialised in that
// order, and the field takes the area as its parent.
TopBar::TopBar(MailStore *store, QWidget *parent)
    : QWidget(parent)
    , m_store(store)
    , m_folders(new IconButton(Glyph::Menu, tr("Folders"), 22, 38, this))
    , m_wideGap(new QWidget(this))
    , m_searchArea(new QWidget(this))
    , m_search(new SearchField(SearchField::Dark, m_searchArea))
    , m_offline(new QLabel(this))
    , m_sync(new IconButton(Glyph::Sync, tr("Sync now"), 20, 36, this))
    , m_syncRing(new ProgressRing(16, this))
    , m_account(new AccountBadge(this))
{
    setObjectName(QStringLiteral("topBar"));
    // Taller only when large text needs it for the search field.
    setFixedHeight(std::max(HomeMetrics::topBarHeight, m_search->sizeHint().height() + 12));
    const QColor veil(255, 255, 255, 36);

    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(6, 0, 14, 0);
    row->setSpacing(0);

    m_folders->setObjectName(QStringLiteral("foldersButton"));
    m_folders->setColor(Qt::white);
    m_folders->setHoverColor(veil);
    m_folders->setFocusColor(Qt::white);
    connect(m_folders, &QAbstractButton::clicked, this, &TopBar::foldersRequested);
    row->addWidget(m_folders);
    // Stands in for the drawer button in a wide window: with the left margin of 6 it makes 14, the
    // same as the right margin.
    m_wideGap->setFixedWidth(8);
    row->addWidget(m_wideGap);

    auto *mark = new QLabel(this);
    mark->setObjectName(QStringLiteral("productMark"));
    mark->setPixmap(glyphPixmap(Glyph::MailRead, 22, Qt::white, devicePixelRatioF()));
    mark->setFixedSize(22, 22);
    row->addSpacing(6);
    row->addWidget(mark);
    row->addSpacing(8);
    auto *name = new QLabel(QStringLiteral("Pellmora"), this);
    name->setObjectName(QStringLiteral("productName"));
    QFont nameFont = homeFont(16, QFont::Bold);
    nameFont.setLetterSpacing(QFont::AbsoluteSpacing, -0.2);
    name->setFont(nameFont);
    name->setStyleSheet(QStringLiteral("color: white;"));
    row->addWidget(name);

    // The field takes nearly all the width up to its maximum, then the two stretches share the
    // rest and centre it. An area 1000 wide leaves 952 inside its margins: 560 for the field and
    // 196 on each side.
    auto *searchRow = new QHBoxLayout(m_searchArea);
    searchRow->setContentsMargins(24, 0, 24, 0);
    searchRow->addStretch(1);
    m_search->setMaximumWidth(560);
    m_search->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    searchRow->addWidget(m_search, 100);
    searchRow->addStretch(1);
    // Only the field is hidden in a narrow window, not this area, whose stretch goes on holding
    // the items after it at the right edge.
    row->addWidget(m_searchArea, 1);

    m_offline->setObjectName(QStringLiteral("offlineMark"));
    m_offline->setPixmap(glyphPixmap(Glyph::CloudOff, 20, kOfflineMark, devicePixelRatioF()));
    m_offline->setToolTip(tr("Offline · showing mail saved on this device"));
    m_offline->setFixedSize(28, 20);
    m_offline->setAlignment(Qt::AlignCenter);
    row->addWidget(m_offline);

    // Button and ring lie on top of each other, so they are placed by hand in a fixed box and not
    // by a layout. The ring gets its parent last and so is stacked above the button; at (10, 10) a
    // ring of 16 leaves 10 on every side of the 36.
    auto *syncBox = new QWidget(this);
    syncBox->setFixedSize(36, 36);
    m_sync->setParent(syncBox);
    m_sync->setObjectName(QStringLiteral("syncButton"));
    m_sync->setColor(Qt::white);
    m_sync->setHoverColor(veil);
    m_sync->setFocusColor(Qt::white);
    m_sync->move(0, 0);
    m_syncRing->setParent(syncBox);
    m_syncRing->setObjectName(QStringLiteral("syncRing"));
    m_syncRing->setColor(Qt::white);
    m_syncRing->setStrokeWidth(2.0);
    m_syncRing->move(10, 10);
    connect(m_sync, &QAbstractButton::clicked, this, [this] { m_store->sync(); });
    row->addWidget(syncBox);

    row->addSpacing(6);
    connect(m_account, &QAbstractButton::clicked, this, &TopBar::openAccountMenu);
    row->addWidget(m_account);

    // Comes last because it reaches into the children made above. Without it the offline mark and
    // the ring would both show until the store's next change.
    refresh();
}

// The flags work independently: `wide` swaps the drawer button for the gap, `narrow` hides the
// search field. Until the first call the button and the gap are both visible.
void TopBar::setLayoutFlags(bool narrow, bool wide)
{
    m_folders->setVisible(!wide);
    m_wideGap->setVisible(wide);
    m_search->setVisible(!narrow);
}

void TopBar::refresh()
{
    m_offline->setVisible(m_store->offline);
    // A disabled button sends no click, so a running sync cannot be started again from here.
    m_sync->setEnabled(!m_store->syncing);
    m_syncRing->setVisible(m_store->syncing);
    // The ring stands in the button's place; the button stays for its tooltip.
    m_sync->setColor(m_store->syncing ? QColor(Qt::transparent) : QColor(Qt::white));
    m_account->setAddress(m_store->email);
}

void TopBar::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.fillRect(rect(), brandDark());
}

// The menu deletes itself when it closes, so a caller must not keep the pointer beyond that. One
// that is never opened stays a child of the bar and goes with it.
QMenu *TopBar::accountMenu()
{
    auto *menu = new QMenu(this);
    menu->setObjectName(QStringLiteral("accountMenu"));
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->setStyleSheet(scaledFontSizes(QStringLiteral("QMenu::item { padding: 9px 24px 9px 8px; font-size: 13.5px; }"
                                                       "QMenu::icon { padding-left: 12px; }")));
    auto *header = new QWidgetAction(menu);
    header->setDefaultWidget(menuHeader(m_store->email, menu));
    header->setText(tr("Signed in as %1").arg(m_store->email));
    // Being disabled it never triggers, so it needs no key.
    header->setEnabled(false);
    menu->addAction(header);
    menu->addSeparator();

    const QColor muted = sub();
    // The key is kept as the action's data and, with a prefix, as its object name, such as
    // "menu:logout". A new key also needs a branch in menuChosen(), which ignores keys it does not
    // know.
    const auto item = [menu](const QString &value, const QIcon &icon, const QString &label) {
        QAction *action = menu->addAction(icon, label);
        action->setData(value);
        action->setObjectName(QStringLiteral("menu:") + value);
        return action;
    };
    item(QStringLiteral("accounts"), glyphIcon(Glyph::At, muted), tr("Accounts"));
    // The key is the home screen's; the menu only shows it.
    QAction *preferences = item(QStringLiteral("preferences"), glyphIcon(Glyph::Tune, muted), tr("Preferences"));
    preferences->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Comma));
    // Ties the key to the menu itself and not to the whole window, so it does not compete with the
    // home screen's shortcut.
    preferences->setShortcutContext(Qt::WidgetShortcut);
    item(QStringLiteral("web"), glyphIcon(Glyph::OpenInNew, muted),
         tr("Open %1").arg(m_store->origins().productionHost()));
    if (m_store->productionProfile && m_store->savedLegacyProfile)
        item(QStringLiteral("saved_demo"), glyphIcon(Glyph::History, muted), tr("Saved local demo"));
    menu->addSeparator();
    item(QStringLiteral("logout"), glyphIcon(Glyph::Logout, muted), tr("Sign out"));
    // The key is read while the action still exists; menuChosen() gets only the string and does
    // not depend on the menu's life.
    connect(menu, &QMenu::triggered, this, [this](QAction *action) { menuChosen(action->data().toString()); });
    return menu;
}

void TopBar::openAccountMenu()
{
    QMenu *menu = accountMenu();
    // The menu has not been shown yet, so its width can only come from the size hint.
    const QSize size = menu->sizeHint();
    // Right-aligned under the badge, so it stays inside the window.
    const QPoint below = m_account->mapToGlobal(QPoint(m_account->width(), m_account->height() + 6));
    // With the badge's right edge at x = 1186 and a menu 240 wide, the menu starts at 946. popup()
    // returns at once, so the menu cannot be deleted here.
    menu->popup(QPoint(below.x() - size.width(), below.y()));
}

// Accounts, preferences and sign-out leave as signals for the bar's owner to handle; the other two
// are carried out here.
void TopBar::menuChosen(const QString &value)
{
    if (value == u"accounts")
        Q_EMIT accountsRequested();
    else if (value == u"preferences")
        Q_EMIT preferencesRequested();
    else if (value == u"web")
        openInBrowser(QUrl(m_store->server));
    else if (value == u"saved_demo")
        m_store->returnToSavedLegacyProfile();
    else if (value == u"logout")
        Q_EMIT signOutRequested();
}
