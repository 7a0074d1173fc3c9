#pragma once

#include <chrono>

// Every service call has a time limit; the table lives here and nowhere else.
enum class Call {
    SignOut,
    DraftUpload,
    MessageState,
    SignIn,
    Bootstrap,
    Changes,
    FullList,
    DraftBeforeSend,
    Preferences,
    MessageBody,
    Snooze,
    Discovery,
    ProviderStart,
    AccountGroup,
    Signature,
    MailboxRemoval,
    RuleList,
    RuleSave,
    RuleDelete,
    JunkSeen,
    MessageAction,
    Undo,
    ArchivePage,
    MoveFolders,
    LiveFolderList,
    WindowMailboxes,
    LiveAction,
    LongPoll,
    ImapConnect,
    LivePage,
    LiveMessage,
    Attachments,
    CombinedLive,
    SearchAll,
    Summary,
    RunRule,
    Translation,
    Send,
    SendWithAttachments,
};

std::chrono::milliseconds timeLimit(Call call);

// Tests only: multiplies every limit of the table, so a stalled answer can be
// tested in a fraction of a second. 1 in the application.
void setTimeLimitScaleForTests(double factor);
