#pragma once

#include <QAbstractButton>
#include <QWidget>

class IconButton;
class MailStore;
class ProgressRing;
class QLabel;
class QMenu;
class SearchField;

// The round account badge: the account's initials, white on a light veil.
class AccountBadge : public QAbstractButton
{
    Q_OBJECT
public:
    explicit AccountBadge(QWidget *parent = nullptr);
    void setAddress(const QString &address);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QString m_address;
};

// The dark band across the top: the drawer button, the product mark, the
// search field, the offline mark, "Sync now" and the account menu.
class TopBar : public QWidget
{
    Q_OBJECT
public:
    TopBar(MailStore *store, QWidget *parent = nullptr);

    void setLayoutFlags(bool narrow, bool wide);
    void refresh();
    SearchField *searchField() const { return m_search; }
    // The account menu, built afresh each time it opens.
    QMenu *accountMenu();

Q_SIGNALS:
    void foldersRequested();
    void accountsRequested();
    void preferencesRequested();
    void signOutRequested();

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void openAccountMenu();
    void menuChosen(const QString &value);

    MailStore *m_store;
    IconButton *m_folders;
    QWidget *m_wideGap;
    QWidget *m_searchArea;
    SearchField *m_search;
    QLabel *m_offline;
    IconButton *m_sync;
    ProgressRing *m_syncRing;
    AccountBadge *m_account;
};
