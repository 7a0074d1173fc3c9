/*
 * Turns an action name, or a step through the list, into a decision without carrying it out: one
 * function returns a route with a copy of the selected message, the other the id to go to.
 */
#include "homeactions.h"

#include "mailstore.h"
#include "livefolders.h"

#include <algorithm>

RoutedAction routeAction(const MailStore &store, const QString &action)
{
    const std::optional<Record> selected = store.selected();
    if (!selected || store.view == u"Drafts")
        return {};
    const Record &message = *selected;
    const bool sent = MailStore::isSent(message);
    const bool live = message.isTrue(u"live");

    if (sent && (action == u"archive" || action == u"delete" || action == u"move"))
        return {};
    // For a live message "inbox" and "delete" still pass; these are the two that MailHome::act()
    // handles for it.
    if (live && (action == u"archive" || action == u"move"))
        return {};
    const bool answer = action == u"reply" || action == u"reply_all" || action == u"forward";
    // In the archive view "rule", "snooze" and "reconnect" end here too.
    if (LiveFolders::inArchive(store) && !answer && action != u"inbox")
        return {};

    if (action == u"inbox" || action == u"archive" || action == u"delete")
        return {ActionRoute::Act, message};
    if (action == u"move")
        return {ActionRoute::Move, message};
    if (action == u"rule")
        return {ActionRoute::Rule, message};
    if (action == u"snooze" || action == u"unsnooze") {
        if (live || sent)
            return {};
        return {ActionRoute::Snooze, message};
    }
    if (action == u"reconnect")
        return {ActionRoute::Reconnect, message};
    if (answer)
        return {ActionRoute::Compose, message};
    return {};
}

std::optional<qint64> moveTarget(const MailStore &store, int step)
{
    if (store.view == u"Drafts")
        return std::nullopt;
    const RecordList list = store.visible();
    if (list.isEmpty())
        return std::nullopt;
    qsizetype target = 0;
    if (store.selectedId) {
        const qsizetype at = indexOfId(list, *store.selectedId);
        if (at >= 0)
            target = at + step;
    }
    // With 5 messages and the last one selected, step 1 gives 5 and is cut to 4. A selected id
    // missing from the list leaves 0, the first message. The empty list is ruled out above, as
    // clamp needs an upper bound not below the lower.
    target = std::clamp<qsizetype>(target, 0, list.size() - 1);
    return list[target].id();
}
