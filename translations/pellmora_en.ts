<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en">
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
    <name>Notifications</name>
    <message numerus="yes">
        <source>%n new messages</source>
        <translation>
            <numerusform>%n new messages</numerusform>
            <numerusform>%n new messages</numerusform>
        </translation>
    </message>
</context>
</TS>
