#pragma once

#include "listcontent.h"

#include <QAbstractListModel>
#include <QDate>
#include <QPointer>

class MailStore;

// The rows of the message list (day headers, messages, drafts, the "Search
// all folders" row and the load-more row) as a view of the store: on every
// announcement it computes the rows again and reports only what moved, so
// the list keeps its scroll position and hover.
class MessageListModel : public QAbstractListModel
{
    Q_OBJECT
public:
    enum Role {
        KindRole = Qt::UserRole + 1, // ListRow::Kind
        RecordRole,                  // the message or draft (Record)
        SelectedRole,                // the message is the store's selected one
        ShowAccountRole,             // rows of several accounts mix: show the account chip
        LoadingRole,                 // the load-more row shows progress
    };

    explicit MessageListModel(MailStore *store, QObject *parent = nullptr);

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QHash<int, QByteArray> roleNames() const override;

    // All but the items, which the rows hold.
    const ListContent &content() const { return m_content; }
    const ListRow &row(int row) const { return m_content.rows.at(row); }
    // Row of the message with this "id", or -1.
    int rowOfMessage(qint64 id) const;

    // Reads the store again; called on every announcement.
    void refresh();

Q_SIGNALS:
    void aboutToRefresh();
    // Title, subtitle, body state or rows may have changed.
    void refreshed();

private:
    // Announces exactly the rows whose record, selection or look changed.
    void applyRows(QList<ListRow> next, const std::optional<qint64> &oldSelected, bool repaintAll);
    // What a screen reader says of a message or draft row: its texts, then
    // its state (unread, flagged, snoozed, scheduled, with files).
    QString accessibleText(const ListRow &row) const;
    QString accessibleDescription(const ListRow &row) const;

    QPointer<MailStore> m_store;
    ListContent m_content;
    std::optional<qint64> m_selectedId;
    // What every row's paint depends on besides its own record: when one of
    // these changes, all rows repaint.
    QDate m_day;
    QString m_searchText;
    QList<QJsonValue> m_accounts; // the mailboxes' addresses, in order
};
