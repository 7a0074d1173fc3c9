#pragma once

#include "records.h"
#include "sidebarcounts.h"

#include <QHash>
#include <QPointer>
#include <QSet>
#include <QString>
#include <QWidget>

#include <functional>

class AccountFilterField;
class MailStore;
class NavItem;
class QLabel;
class QPushButton;
class QVBoxLayout;
class SyncStatusBar;

// What the sidebar remembers while the home screen lives; never saved.
struct SidebarState
{
    QString accountFilter;
    QSet<QString> collapsedGroups;
};

// The left column: "New mail", the fixed views, the accounts with their
// groups, and the state of the synchronisation. Rebuilt from the store on
// every change; rows are kept by key so a click in progress survives it.
class Sidebar : public QWidget
{
    Q_OBJECT
public:
    Sidebar(MailStore *store, SidebarState *state, QWidget *parent = nullptr);

    void refresh();
    // Chooses a view by name, as a click on its entry does.
    void pick(const QString &name);
    // The same for the fixed views, which also opens Trash, Junk and Archive live.
    void chooseView(const QString &name);
    void openFolder(qint64 mailboxId, const Record &folder);

Q_SIGNALS:
    // A view or a provider folder was chosen: the home screen scrolls the
    // list up, leaves reading and closes the drawer.
    void picked(const QString &name);
    void composeRequested();
    void rulesRequested();
    void addAccountRequested();
    void editGroupsRequested();

private:
    void refreshViews();
    void refreshAccounts();
    // The account's row with its fold arrow, then its folders when they are shown.
    void addAccountEntries(const Record &mailbox, QList<QWidget *> &wanted,
                           const std::function<QWidget *(const QString &)> &reuse,
                           QHash<QString, QPointer<QWidget>> &kept);
    void toggleFolders(qint64 mailboxId);
    void showGroupingMenu();
    void chooseGrouping(const QString &value);

    MailStore *m_store;
    SidebarState *m_state;
    QHash<QString, NavItem *> m_views;
    QWidget *m_accounts = nullptr;
    QVBoxLayout *m_accountsLayout = nullptr;
    QHash<QString, QPointer<QWidget>> m_accountWidgets;
    AccountFilterField *m_filter = nullptr;
    QLabel *m_noMatch = nullptr;
    QWidget *m_groupingButton = nullptr;
    SyncStatusBar *m_status = nullptr;
    SidebarCounts m_counts; // of the last announcement
};
