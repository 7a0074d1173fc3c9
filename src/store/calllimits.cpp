/*
 * Looks up how long a service call may take by scanning a fixed table, then multiplies the result
 * by one process-wide factor. The factor is applied at each lookup, so changing it affects later
 * lookups only.
 */
#include "calllimits.h"

#include <QtGlobal>

#include <array>
#include <utility>

namespace {

using namespace std::chrono_literals;

// The first matching row wins, so a second row for the same call would have no effect.
constexpr std::pair<Call, std::chrono::seconds> table[] = {
    {Call::SignOut, 5s},
    {Call::DraftUpload, 15s},
    {Call::MessageState, 15s},
    {Call::SignIn, 20s},
    {Call::Bootstrap, 20s},
    {Call::Changes, 20s},
    {Call::FullList, 20s},
    {Call::DraftBeforeSend, 20s},
    {Call::Preferences, 20s},
    {Call::MessageBody, 20s},
    {Call::Snooze, 20s},
    {Call::Discovery, 20s},
    {Call::ProviderStart, 20s},
    {Call::AccountGroup, 20s},
    {Call::Signature, 20s},
    {Call::MailboxRemoval, 20s},
    {Call::RuleList, 20s},
    {Call::RuleSave, 20s},
    {Call::RuleDelete, 20s},
    {Call::JunkSeen, 20s},
    {Call::MessageAction, 30s},
    {Call::Undo, 30s},
    {Call::ArchivePage, 30s},
    {Call::MoveFolders, 30s},
    {Call::LiveFolderList, 30s},
    {Call::WindowMailboxes, 30s},
    {Call::LiveAction, 30s},
    {Call::LongPoll, 40s},
    {Call::ImapConnect, 40s},
    {Call::LivePage, 45s},
    {Call::LiveMessage, 45s},
    {Call::Attachments, 45s},
    {Call::CombinedLive, 45s},
    {Call::SearchAll, 70s},
    {Call::Summary, 90s},
    {Call::RunRule, 120s},
    {Call::Translation, 170s},
    {Call::Send, 30s},
    {Call::SendWithAttachments, 180s},
};

double limitScale = 1.0;

std::chrono::milliseconds scaled(std::chrono::milliseconds limit)
{
    // The fraction is cut off: 5 s at 0.01 gives 50 ms, but at 0.0001 it gives 0.
    return std::chrono::milliseconds(qint64(double(limit.count()) * limitScale));
}

} // namespace

std::chrono::milliseconds timeLimit(Call call)
{
    for (const auto &[c, limit] : table)
        if (c == call)
            return scaled(limit);
    // A call added to the enum without a row still compiles and gets this limit.
    return scaled(20s);
}

void setTimeLimitScaleForTests(double factor)
{
    // Zero, a negative factor or NaN restores the unscaled limits.
    limitScale = factor > 0 ? factor : 1.0;
}
