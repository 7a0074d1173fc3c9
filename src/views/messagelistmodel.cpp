#include "messagelistmodel.h"

#include "isotime.h"
#include "listtime.h"
#include "mailstore.h"
#include "messagerow.h"
#include "person.h"

#include <QCoreApplication>

#include <algorithm>
#include <vector>

MessageListModel::MessageListModel(MailStore *store, QObject *parent)
    : QAbstractListModel(parent)
    , m_store(store)
{
    connect(store, &MailStore::changed, this, &MessageListModel::refresh);
    refresh();
}

int MessageListModel::rowCount(const QModelIndex &parent) const
{
    // The list is flat: an index that is itself a row has no children.
    return parent.isValid() ? 0 : int(m_content.rows.size());
}

QVariant MessageListModel::data(const QModelIndex &index, int role) const
{
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    const ListRow &r = m_content.rows.at(index.row());
    switch (role) {
    case KindRole:
        return int(r.kind);
    case RecordRole:
        if (r.kind == ListRow::Message || r.kind == ListRow::Draft)
            return QVariant::fromValue(r.record);
        return {};
    case SelectedRole:
        return r.kind == ListRow::Message && m_selectedId && r.record.id() == m_selectedId;
    case ShowAccountRole:
        return m_content.showAccount;
    case LoadingRole:
        return r.kind == ListRow::LoadMore && m_content.loadingMore;
    case Qt::AccessibleDescriptionRole:
        return accessibleDescription(r);
    case Qt::AccessibleTextRole:
        if (r.kind == ListRow::Message || r.kind == ListRow::Draft)
            return accessibleText(r);
        [[fallthrough]];
    case Qt::DisplayRole:
        switch (r.kind) {
        case ListRow::Header:
            return r.label();
        case ListRow::Message:
            //: A message's row: its sender, its subject.
            return tr("%1: %2").arg(parsePerson(r.record.text(u"sender")).displayName(), r.record.text(u"subject"));
        case ListRow::Draft:
            return tr("[Draft] %1").arg(r.record.text(u"subject"));
        case ListRow::SearchAll:
            return QCoreApplication::translate("SearchAllButton", "Search all folders");
        case ListRow::LoadMore:
            return m_content.loadingMore ? tr("Loading")
                                         : QCoreApplication::translate("MessageListDelegate", "Load more");
        }
        return {};
    default:
        return {};
    }
}

QString MessageListModel::accessibleText(const ListRow &r) const
{
    // What the row shows, read in its order: who, the subject, when.
    switch (r.kind) {
    case ListRow::Message:
        //: A message row read out: who it is from, its subject, when it came.
        return tr("%1, %2, %3")
            .arg(MessageRow::whoText(r.record), MessageRow::subjectText(r.record),
                 listTime(r.record.text(u"received_at")));
    default:
        //: A draft row read out: to whom, its subject, when it was last changed or is sent.
        return tr("Draft to %1, %2, %3")
            .arg(DraftRow::recipientText(r.record), DraftRow::subjectText(r.record), DraftRow::timeText(r.record));
    }
}

QString MessageListModel::accessibleDescription(const ListRow &r) const
{
    QStringList state;
    if (r.kind == ListRow::Message) {
        const Record &m = r.record;
        if (MailStore::isUnread(m))
            state << tr("Unread");
        if (m.isTrue(u"flagged"))
            state << tr("Flagged");
        if (const auto until = parseTime(m.text(u"snoozed_until")))
            state << tr("Snoozed until %1").arg(laterLabel(until->toLocalTime()));
        if (m.isTrue(u"has_attachments"))
            state << tr("Has attachments");
        if (m_selectedId && m.id() == m_selectedId)
            state << tr("Open in the reader");
    } else if (r.kind == ListRow::Draft) {
        if (parseTime(r.record.text(u"send_at")))
            state << tr("Scheduled");
        if (r.record.isTrue(u"local"))
            state << tr("Saved on this device, not synced yet");
    }
    return state.join(QStringLiteral(", "));
}

QHash<int, QByteArray> MessageListModel::roleNames() const
{
    QHash<int, QByteArray> names = QAbstractListModel::roleNames();
    names.insert(KindRole, "kind");
    names.insert(RecordRole, "record");
    names.insert(SelectedRole, "selected");
    names.insert(ShowAccountRole, "showAccount");
    names.insert(LoadingRole, "loading");
    return names;
}

int MessageListModel::rowOfMessage(qint64 id) const
{
    for (qsizetype i = 0; i < m_content.rows.size(); ++i) {
        const ListRow &r = m_content.rows[i];
        // Drafts are passed over, even when one has the same id.
        if (r.kind == ListRow::Message && r.record.id() == id)
            return int(i);
    }
    return -1;
}

void MessageListModel::refresh()
{
    if (!m_store)
        return;
    Q_EMIT aboutToRefresh();
    ListContent next = ListContent::of(*m_store);
    QList<ListRow> rows = std::move(next.rows);
    const std::optional<qint64> oldSelected = m_selectedId;
    m_selectedId = m_store->selectedId;
    // Time texts change with the day; the show-account chip with the view,
    // and its colour with the order of the accounts.
    const QDate today = QDate::currentDate();
    QList<QJsonValue> accounts;
    accounts.reserve(m_store->mailboxes.size());
    for (const Record &mailbox : std::as_const(m_store->mailboxes))
        accounts.append(mailbox.value(u"address"));
    const bool repaintAll = today != m_day || next.showAccount != m_content.showAccount
        || next.loadingMore != m_content.loadingMore || m_store->searchText != m_searchText || accounts != m_accounts;
    m_day = today;
    m_searchText = m_store->searchText;
    m_accounts = std::move(accounts);
    // Everything but the rows first, so data() answers for the new state
    // while the rows change. The items are in the rows already: not kept twice.
    m_content.title = std::move(next.title);
    m_content.subtitle = std::move(next.subtitle);
    m_content.showAccount = next.showAccount;
    m_content.body = next.body;
    m_content.empty = std::move(next.empty);
    m_content.error = std::move(next.error);
    m_content.loadingMore = next.loadingMore;
    applyRows(std::move(rows), oldSelected, repaintAll);
    Q_EMIT refreshed();
}

void MessageListModel::applyRows(QList<ListRow> next, const std::optional<qint64> &oldSelected, bool repaintAll)
{
    QList<ListRow> &rows = m_content.rows;
    const qsizetype oldCount = rows.size();
    const qsizetype newCount = next.size();
    // Entries that stay at the start and at the end; only the middle moves.
    qsizetype head = 0;
    while (head < oldCount && head < newCount && rows[head].sameEntry(next[head]))
        ++head;
    qsizetype tail = 0;
    while (tail < oldCount - head && tail < newCount - head
           && rows[oldCount - 1 - tail].sameEntry(next[newCount - 1 - tail]))
        ++tail;

    if (head == 0 && tail == 0 && oldCount > 0 && newCount > 0) {
        // Nothing in common (another view): start afresh.
        beginResetModel();
        rows = std::move(next);
        endResetModel();
        return;
    }
    if (oldCount - tail > head) {
        beginRemoveRows(QModelIndex(), int(head), int(oldCount - tail - 1));
        rows.remove(head, oldCount - tail - head);
        endRemoveRows();
    }
    if (newCount - tail > head) {
        beginInsertRows(QModelIndex(), int(head), int(newCount - tail - 1));
        rows.insert(head, newCount - tail - head, ListRow());
        for (qsizetype i = head; i < newCount - tail; ++i)
            rows[i] = next[i];
        endInsertRows();
    }
    // Rows kept at both ends hold the same record objects; of those, only
    // the ones edited since (read, flagged) or whose selection changed repaint.
    const auto touched = [&](const ListRow &before, const ListRow &after) {
        if (after.kind != ListRow::Message && after.kind != ListRow::Draft)
            return false;
        if (before.revision != after.revision || !before.record.isSame(after.record))
            return true;
        if (after.kind != ListRow::Message || oldSelected == m_selectedId)
            return false;
        const std::optional<qint64> id = after.record.id();
        return id && (id == oldSelected || id == m_selectedId);
    };
    std::vector<int> changed;
    if (!repaintAll) {
        for (qsizetype i = 0; i < head; ++i)
            if (touched(rows[i], next[i]))
                changed.push_back(int(i));
        for (qsizetype k = 0; k < tail; ++k)
            if (touched(rows[newCount - 1 - k], next[newCount - 1 - k]))
                changed.push_back(int(newCount - 1 - k));
    }
    rows = std::move(next);
    if (rows.isEmpty())
        return;
    if (repaintAll) {
        Q_EMIT dataChanged(index(0), index(int(rows.size()) - 1));
        return;
    }
    // One row at a time: a view repaints just that row, where for a range
    // of rows (even two neighbours, as when the selection moves one down)
    // it repaints all it shows. Past a few dozen rows, a range costs less.
    constexpr size_t kRowByRow = 64;
    if (changed.size() > kRowByRow) {
        std::sort(changed.begin(), changed.end());
        Q_EMIT dataChanged(index(changed.front()), index(changed.back()));
        return;
    }
    for (const int row : changed)
        Q_EMIT dataChanged(index(row), index(row));
}
