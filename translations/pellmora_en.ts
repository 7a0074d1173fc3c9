<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en">
<context>
    <name>AttachmentBar</name>
    <message numerus="yes">
        <source>%n attachment(s)</source>
        <translation>
            <numerusform>%n attachment</numerusform>
            <numerusform>%n attachments</numerusform>
        </translation>
    </message>
</context>
<context>
    <name>ConversationView</name>
    <message numerus="yes">
        <source>%n more message(s) in this conversation</source>
        <translation>
            <numerusform>%n more message in this conversation</numerusform>
            <numerusform>%n more messages in this conversation</numerusform>
        </translation>
    </message>
</context>
<context>
    <name>GroupHeader</name>
    <message numerus="yes">
        <source>%n account(s)</source>
        <translation>
            <numerusform>%n account</numerusform>
            <numerusform>%n accounts</numerusform>
        </translation>
    </message>
</context>
<context>
    <name>ListContent</name>
    <message numerus="yes">
        <source>%n results</source>
        <translation>
            <numerusform>%n results</numerusform>
            <numerusform>%n results</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%n drafts</source>
        <translation>
            <numerusform>%n drafts</numerusform>
            <numerusform>%n drafts</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%n messages</source>
        <translation>
            <numerusform>%n messages</numerusform>
            <numerusform>%n messages</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%n unread</source>
        <translation>
            <numerusform>%n unread</numerusform>
            <numerusform>%n unread</numerusform>
        </translation>
    </message>
</context>
<context>
    <name>LiveFolders</name>
    <message numerus="yes">
        <source>The %1 of %n account(s) could not be read.</source>
        <translation>
            <numerusform>The %1 of %n account could not be read.</numerusform>
            <numerusform>The %1 of %n accounts could not be read.</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%n account(s) could not be searched.</source>
        <translation>
            <numerusform>%n account could not be searched.</numerusform>
            <numerusform>%n accounts could not be searched.</numerusform>
        </translation>
    </message>
</context>
<context>
    <name>MailHome</name>
    <message numerus="yes">
        <source>Group · %n accounts</source>
        <translation>
            <numerusform>Group · %n accounts</numerusform>
            <numerusform>Group · %n accounts</numerusform>
        </translation>
    </message>
</context>
<context>
    <name>Notifications</name>
    <message numerus="yes">
        <source>%n new messages</source>
        <translation>
            <numerusform>%n new messages</numerusform>
            <numerusform>%n new messages</numerusform>
        </translation>
    </message>
</context>
<context>
    <name>PreferencesDialog</name>
    <message numerus="yes">
        <source>%n seconds</source>
        <translation>
            <numerusform>%n seconds</numerusform>
            <numerusform>%n seconds</numerusform>
        </translation>
    </message>
</context>
<context>
    <name>ReaderHeader</name>
    <message numerus="yes">
        <source>%n tracking picture(s) blocked</source>
        <translation>
            <numerusform>%n tracking picture blocked</numerusform>
            <numerusform>%n tracking pictures blocked</numerusform>
        </translation>
    </message>
</context>
<context>
    <name>RuleRow</name>
    <message numerus="yes">
        <source>Used %n times</source>
        <translation>
            <numerusform>Used %n times</numerusform>
            <numerusform>Used %n times</numerusform>
        </translation>
    </message>
</context>
<context>
    <name>RulesDialog</name>
    <message numerus="yes">
        <source>Applied to %n message(s).</source>
        <translation>
            <numerusform>Applied to %n message.</numerusform>
            <numerusform>Applied to %n messages.</numerusform>
        </translation>
    </message>
</context>
<context>
    <name>Sidebar</name>
    <message numerus="yes">
        <source>%n unread</source>
        <translation>
            <numerusform>%n unread</numerusform>
            <numerusform>%n unread</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%n flagged</source>
        <translation>
            <numerusform>%n flagged</numerusform>
            <numerusform>%n flagged</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%n snoozed</source>
        <translation>
            <numerusform>%n snoozed</numerusform>
            <numerusform>%n snoozed</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%n draft(s)</source>
        <translation>
            <numerusform>%n draft</numerusform>
            <numerusform>%n drafts</numerusform>
        </translation>
    </message>
</context>
<context>
    <name>SyncStatusLine</name>
    <message numerus="yes">
        <source>Up to date · %n accounts</source>
        <translation>
            <numerusform>Up to date · %n accounts</numerusform>
            <numerusform>Up to date · %n accounts</numerusform>
        </translation>
    </message>
</context>
<context>
    <name>UnsyncedDraftsDialog</name>
    <message numerus="yes">
        <source>%n draft(s) are only on this device. Signing out will erase them from this device.</source>
        <translation>
            <numerusform>%n draft(s) are only on this device. Signing out will erase them from this device.</numerusform>
            <numerusform>%n draft(s) are only on this device. Signing out will erase them from this device.</numerusform>
        </translation>
    </message>
</context>
</TS>
