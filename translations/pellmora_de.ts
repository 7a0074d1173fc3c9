<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="de">
<context>
    <name>Attachments</name>
    <message>
        <source>%1 B</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1 KB</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1 MB</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>Cache</name>
    <message>
        <source>Saved mail on this device could not be opened.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Saved mail was not written: the profile changed meanwhile.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Saved mail could not be sealed.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Saved mail could not be written to this device.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The secure random source is not available.</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>Drafts</name>
    <message>
        <source>Offline · drafts remain saved on this device</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Session expired. Sign in again to sync your saved drafts.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>A draft changed on another device. Both versions were kept.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>A draft was sent from another device. Your changes were kept as a new draft.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The main window did not take this draft.</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>Errors</name>
    <message>
        <source>Something went wrong. Try again.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Allow Pellmora to manage mail in %1 to do this.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Bad state: %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The service sent a list in an unexpected form.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Could not reach Pellmora. Try again.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Pellmora could not be reached. Try again.</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>Later</name>
    <message>
        <source>Later today</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>This morning</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>This afternoon</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Tomorrow morning</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Tomorrow afternoon</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>This weekend</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Next week</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>ListContent</name>
    <message>
        <source>No results</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Try different words or a sender.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>No drafts</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Messages you start appear here.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>All caught up</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>You have no unread mail.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Nothing flagged</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Flag a message to find it here.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Nothing here yet</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>New mail will appear after the next sync.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Coming back</source>
        <translation type="unfinished"></translation>
    </message>
    <message numerus="yes">
        <source>%n results</source>
        <translation type="unfinished">
            <numerusform></numerusform>
            <numerusform></numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%n drafts</source>
        <translation type="unfinished">
            <numerusform></numerusform>
            <numerusform></numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%n messages</source>
        <translation type="unfinished">
            <numerusform></numerusform>
            <numerusform></numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%n unread</source>
        <translation type="unfinished">
            <numerusform></numerusform>
            <numerusform></numerusform>
        </translation>
    </message>
</context>
<context>
    <name>LiveFolders</name>
    <message numerus="yes">
        <source>The %1 of %n account(s) could not be read.</source>
        <translation type="unfinished">
            <numerusform></numerusform>
            <numerusform></numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%n account(s) could not be searched.</source>
        <translation type="unfinished">
            <numerusform></numerusform>
            <numerusform></numerusform>
        </translation>
    </message>
    <message>
        <source>Could not load this folder. Try again.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Could not update the message.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Could not load folders for %1.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Could not load the archive. Try again.</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>MailStore</name>
    <message>
        <source>Drafts cannot be saved while the account is being switched or signed out.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>A draft is saved on this device but could not sync (%1).</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Offline drafts belong to the previous account. Sign in to it and sync first, or choose Remove saved mail from this device.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>This app only connects to %1.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Use an HTTPS server.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>This server has not been upgraded to the current Pellmora service.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Sign in failed</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Sync or explicitly discard unsynced drafts before signing out.</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>MailboxApi</name>
    <message>
        <source>Enter the IMAP port as a number, for example 993.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Enter the SMTP port as a number, for example 587.</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>MessageActions</name>
    <message>
        <source>Could not undo. The message is in the folder you moved it to.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Remove and add this account again to refresh its access.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Could not open your browser. Try again.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Could not update the message. Check your connection.</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>MessageWindows</name>
    <message>
        <source>Sign in to Pellmora first.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Could not open this message.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Use the main window for this.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Moved to Inbox</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Moved to Trash</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Archived</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>Notifications</name>
    <message>
        <source>New mail</source>
        <translation type="unfinished"></translation>
    </message>
    <message numerus="yes">
        <source>%n new messages</source>
        <translation type="unfinished">
            <numerusform></numerusform>
            <numerusform></numerusform>
        </translation>
    </message>
    <message>
        <source>Open</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>Outbox</name>
    <message>
        <source>Could not save this draft on this device. Try again.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Sending may not have been stopped. Check Sent before you send this again.</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>Preferences</name>
    <message>
        <source>Preferences were not read before a list was changed.</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>Rules</name>
    <message>
        <source>mark as read</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>flag</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>archive</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>delete</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>From</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>To or Cc</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Subject</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Anywhere</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Mark as read</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Flag</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Archive</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Move to folder</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Delete</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>any account</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>an account</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>move to %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1 contains “%2” in %3 → %4</source>
        <extracomment>A rule in the list: field, the words it looks for, the account, what it does.</extracomment>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>Search</name>
    <message>
        <source>Not every result could be loaded. Try again.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Could not search your accounts. Try again.</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>Send</name>
    <message>
        <source>Connection lost. Check Sent before retrying.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Undecodable draft answer</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Could not save draft</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Draft answer without a version</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Undecodable send answer</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Could not send</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>ServiceClient</name>
    <message>
        <source>The connection was closed.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Pellmora could not be reached. Check your connection and try again.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The service did not answer in time.</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>Sync</name>
    <message>
        <source>Session expired. Sign in again.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Sync interrupted · saved mail was kept on this device</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Refresh interrupted · saved mail was kept on this device</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>TimeText</name>
    <message>
        <source>Mon</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Tue</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Wed</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Thu</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Fri</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Sat</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Sun</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Jan</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Feb</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Mar</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Apr</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>May</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Jun</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Jul</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Aug</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Sep</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Oct</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Nov</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Dec</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Today</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Yesterday</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>This week</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Last week</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Earlier this month</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Last month</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Older</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1 %2</source>
        <comment>a row&apos;s time this week: weekday, clock</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1 %2/%3</source>
        <extracomment>A row&apos;s date this year: weekday, day, month.</extracomment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1/%2/%3</source>
        <extracomment>A row&apos;s date of another year: day, month, year.</extracomment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Tomorrow</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1 %2 %3</source>
        <extracomment>A later time&apos;s day: weekday, day, month.</extracomment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1 %2</source>
        <comment>a later time: its day, clock</comment>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>Views</name>
    <message>
        <source>All inboxes</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Unread</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Flagged</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Sent</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Snoozed</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Drafts</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Trash</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Junk</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Archive</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Inbox</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>All folders</source>
        <translation type="unfinished"></translation>
    </message>
</context>
</TS>
