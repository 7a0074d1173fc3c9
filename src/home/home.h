#pragma once

#include "commandpalette.h"
#include "homekeys.h"
#include "homelayout.h"
#include "sidebar.h"

#include <QJsonObject>
#include <QStringList>
#include <QTimer>
#include <QWidget>

#include <optional>

class CommandPalette;
class Drawer;
class LegacyBanner;
class MailStore;
class MessageListPane;
class QFrame;
class QPushButton;
class Reader;
class SearchController;
class SearchField;
class StatusStrip;
class TopBar;

// The main window's screen while a session is open: the top bar, the
// sidebar (fixed or in a drawer), the message list and the reader, arranged
// by the window's width. It drives the periodic refresh and the watch for
// new mail, and answers the keyboard.
class MailHome : public QWidget
{
    Q_OBJECT
public:
    // Mail is checked while the application is in the background as well.
    static constexpr bool checksInBackground = true;
    static constexpr int refreshIntervalMs = 60 * 1000;

    explicit MailHome(MailStore *store, QWidget *parent = nullptr);
    ~MailHome() override;

    MailStore *store() const { return m_store; }
    HomeLayout currentLayout() const { return m_layout; }

    // Action names from the reader and the keyboard, for the selected message.
    void respond(const QString &action);
    void toggleRead();
    // Message commands with their notices (homecommands.cpp). `act` takes
    // "inbox", "archive", "delete" or "move" (with a folder); `snoozeMessage`
    // "snooze" or "unsnooze".
    void act(const Record &message, const QString &action, std::optional<QString> folder = std::nullopt,
             const QString &folderName = {});
    void moveMessage(const Record &message);
    void askReconnect(const Record &mailbox);
    void snoozeMessage(const Record &message, const QString &action);
    // The compose screen over the dimmed window: a new message, a draft, or a preset.
    void compose(std::optional<Record> draft = std::nullopt, QJsonObject preset = {});
    // Searches all mail for an address (the reader's person menu).
    void findMailWith(const QString &address);
    void accounts();
    void preferences();
    // Ctrl+F: the search field of the current layout takes the keyboard.
    void focusSearch();
    void signOut();
    // Chooses a fixed view, an account's inbox (by address) or a provider
    // folder as the sidebar's entries do.
    void pickView(const QString &name);
    void openFolder(qint64 mailboxId, const Record &folder);
    // Unfolds an account group and brings the sidebar into view.
    void showGroup(const QString &name);

    // The command palette (palettecommands.cpp): what it lists now, and what
    // choosing an entry does.
    void openPalette();
    QList<PaletteEntry> paletteEntries() const;
    void runPaletteEntry(const PaletteEntry &entry);
    CommandPalette *palette() const { return m_palette; }
    // Searches of all folders, newest first.
    const QStringList &recentSearches() const { return m_recentSearches; }

    bool readingMode() const { return m_readingMode; }
    void setReadingMode(bool on);
    bool inForeground() const { return m_inForeground; }
    void applicationStateChanged(Qt::ApplicationState state);

    Sidebar *sidebar() const { return m_sidebar; }
    MessageListPane *messageList() const { return m_list; }
    Reader *reader() const { return m_reader; }
    TopBar *topBar() const { return m_topBar; }
    Drawer *drawer() const { return m_drawer; }
    SearchController *searchController() const { return m_search; }
    // The search field of the current layout: the band's, or the compact list's.
    SearchField *searchField() const;
    const KeyBindings &keyBindings() const { return m_keys; }
    QTimer &refreshTimer() { return m_refresh; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    void refresh();
    void arrange();
    void bindKeys();
    void move(int step);
    void searchAll();
    void pickDone();
    void openFromList(qint64 id);

    MailStore *m_store;
    SidebarState m_sidebarState;
    HomeLayout m_layout = HomeLayout::Wide;
    bool m_readingMode = false;
    bool m_inForeground = true;
    bool m_shownOnce = false;

    TopBar *m_topBar = nullptr;
    LegacyBanner *m_legacy = nullptr;
    StatusStrip *m_status = nullptr;
    QWidget *m_body = nullptr;
    Sidebar *m_sidebar = nullptr;
    QFrame *m_sidebarDivider = nullptr;
    QFrame *m_listDivider = nullptr;
    MessageListPane *m_list = nullptr;
    Reader *m_reader = nullptr;
    bool m_readerBack = false;
    bool m_paletteRefreshDue = false;
    qint64 m_paletteMessageId = 0; // the selection the open palette was made for
    Drawer *m_drawer = nullptr;
    QPushButton *m_newMail = nullptr;
    SearchController *m_search = nullptr;
    SearchField *m_compactSearch = nullptr;
    QTimer m_refresh;
    KeyBindings m_keys;
    CommandPalette *m_palette = nullptr;
    QStringList m_recentSearches;
};
