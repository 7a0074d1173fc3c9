<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="de">
<context>
    <name>AccountBadge</name>
    <message>
        <source>Account</source>
        <translation>Konto</translation>
    </message>
</context>
<context>
    <name>AccountChip</name>
    <message>
        <source>The account that holds this message</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>AccountFilterField</name>
    <message>
        <source>Clear</source>
        <translation>Leeren</translation>
    </message>
    <message>
        <source>Find account</source>
        <translation>Konto suchen</translation>
    </message>
</context>
<context>
    <name>AccountGroups</name>
    <message>
        <source>Other (IMAP)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Ungrouped</source>
        <translation>Ohne Gruppe</translation>
    </message>
</context>
<context>
    <name>AccountGroupsDialog</name>
    <message>
        <source>New group…</source>
        <translation>Neue Gruppe…</translation>
    </message>
    <message>
        <source>No group</source>
        <translation>Keine Gruppe</translation>
    </message>
    <message>
        <source>New group</source>
        <translation>Neue Gruppe</translation>
    </message>
    <message>
        <source>e.g. Work, Family</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Abbrechen</translation>
    </message>
    <message>
        <source>Create</source>
        <translation>Anlegen</translation>
    </message>
    <message>
        <source>Account groups</source>
        <translation>Kontogruppen</translation>
    </message>
    <message>
        <source>Done</source>
        <translation>Fertig</translation>
    </message>
    <message>
        <source>Add to group</source>
        <translation>Zu Gruppe hinzufügen</translation>
    </message>
    <message>
        <source>Group of %1: %2</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>AccountRemoval</name>
    <message>
        <source>%1 was removed</source>
        <translation>%1 wurde entfernt</translation>
    </message>
    <message>
        <source>Remove %1?</source>
        <translation>%1 entfernen?</translation>
    </message>
    <message>
        <source>Its mail is removed from Pellmora on all your devices. The mailbox itself and its messages stay with your email provider.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Abbrechen</translation>
    </message>
    <message>
        <source>Remove</source>
        <translation>Entfernen</translation>
    </message>
</context>
<context>
    <name>AccountsDialog</name>
    <message>
        <source>Outlook · Microsoft account</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Pellmora mailbox</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>IMAP mailbox</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Accounts</source>
        <translation>Konten</translation>
    </message>
    <message>
        <source>Add an email account</source>
        <translation>E-Mail-Konto hinzufügen</translation>
    </message>
    <message>
        <source>Manage or delete your Pellmora account</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Privacy policy</source>
        <translation>Datenschutzerklärung</translation>
    </message>
    <message>
        <source>Account deletion information</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Close</source>
        <translation>Schließen</translation>
    </message>
    <message>
        <source>Signature</source>
        <translation>Signatur</translation>
    </message>
    <message>
        <source>Allow changes</source>
        <translation>Änderungen erlauben</translation>
    </message>
    <message>
        <source>Remove from Pellmora</source>
        <translation>Aus Pellmora entfernen</translation>
    </message>
</context>
<context>
    <name>AddAccount</name>
    <message>
        <source>The connection timed out. Check your internet and try again.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Add an email account</source>
        <translation>E-Mail-Konto hinzufügen</translation>
    </message>
    <message>
        <source>Back</source>
        <translation>Zurück</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Abbrechen</translation>
    </message>
    <message>
        <source>Its mail appears in Pellmora on all your devices.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Email address</source>
        <translation>E-Mail-Adresse</translation>
    </message>
    <message>
        <source>Enter the password for this mailbox.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Password or app password</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Server settings</source>
        <translation>Servereinstellungen</translation>
    </message>
    <message>
        <source>Username</source>
        <translation>Benutzername</translation>
    </message>
    <message>
        <source>Port</source>
        <translation>Port</translation>
    </message>
    <message>
        <source>IMAP server</source>
        <translation>IMAP-Server</translation>
    </message>
    <message>
        <source>SMTP server</source>
        <translation>SMTP-Server</translation>
    </message>
    <message>
        <source>SMTP uses SSL (usually port 465)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Finish in your browser</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Continue</source>
        <translation>Weiter</translation>
    </message>
    <message>
        <source>Connect</source>
        <translation>Verbinden</translation>
    </message>
    <message>
        <source>Done</source>
        <translation>Fertig</translation>
    </message>
    <message>
        <source>Sign in to %1 and allow Pellmora to read and send your mail. Then come back here; the account appears automatically.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Show password</source>
        <translation>Passwort zeigen</translation>
    </message>
    <message>
        <source>Hide password</source>
        <translation>Passwort verbergen</translation>
    </message>
    <message>
        <source>Enter a valid email address.</source>
        <translation>Gib eine gültige E-Mail-Adresse ein.</translation>
    </message>
    <message>
        <source>This sign-in is not available right now.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1 is connected. Its mail appears in a minute.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Connect Gmail</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Continue to Google</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Outlook.com, Hotmail, Live</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Sign in with Google</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>iCloud Mail</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Yahoo Mail</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Other</source>
        <translation>Andere</translation>
    </message>
    <message>
        <source>Any IMAP mailbox, including your own domain</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>AttachmentBar</name>
    <message>
        <source>Could not open %1.</source>
        <translation>%1 konnte nicht geöffnet werden.</translation>
    </message>
    <message>
        <source>Loading attachments…</source>
        <translation>Anhänge werden geladen…</translation>
    </message>
    <message>
        <source>Could not load the attachments.</source>
        <translation>Die Anhänge konnten nicht geladen werden.</translation>
    </message>
    <message>
        <source>Try again</source>
        <translation>Erneut versuchen</translation>
    </message>
    <message numerus="yes">
        <source>%n attachment(s)</source>
        <translation>
            <numerusform>%n Anhang</numerusform>
            <numerusform>%n Anhänge</numerusform>
        </translation>
    </message>
</context>
<context>
    <name>AttachmentChip</name>
    <message>
        <source>Open %1</source>
        <translation>%1 öffnen</translation>
    </message>
    <message>
        <source>Remove</source>
        <translation>Entfernen</translation>
    </message>
    <message>
        <source>Remove %1</source>
        <translation type="unfinished">%1 entfernen? {1?}</translation>
    </message>
</context>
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
    <name>CommandLine</name>
    <message>
        <source>On a device without a stored server, use the development server http://127.0.0.1:8877.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Save a picture of the main window to &lt;file&gt; once mail has synced (at most 20 s), then quit.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>file</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Without a session, sign in to the development server as &lt;email&gt;; the password is read from the environment variable PELLMORA_DEMO_PASSWORD.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>email</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Log what Pellmora does to standard error: requests, sync steps, saved mail and drafts, by ids, counts and times (never passwords, addresses or mail text). QT_LOGGING_RULES chooses finer, e.g. &quot;pellmora.sync=true&quot;.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Show the version of Pellmora, Qt and the web engine.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Pellmora mail</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>A mailto: link: write to its address.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>[mailto:address]</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>CommandPalette</name>
    <message>
        <source>Type a command, a view, an account or a folder</source>
        <translation>Befehl, Ansicht, Konto oder Ordner eingeben</translation>
    </message>
    <message>
        <source>Command palette</source>
        <translation>Befehlspalette</translation>
    </message>
    <message>
        <source>Nothing matches.</source>
        <translation>Keine Treffer.</translation>
    </message>
    <message>
        <source>Commands</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1, %2</source>
        <extracomment>An entry of the palette read out: what it does, then more about it.</extracomment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1, keys %2</source>
        <extracomment>An entry of the palette read out, then the keys that do the same.</extracomment>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>Compose</name>
    <message>
        <source>You can attach up to 10 files.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Attachments can be up to 20 MB in total.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Could not attach that file.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Could not save this draft on this device. Try again.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Add a recipient and a message.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Attach files</source>
        <translation>Dateien anhängen</translation>
    </message>
    <message>
        <source>“%1” is not an email address.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Draft</source>
        <translation>Entwurf</translation>
    </message>
    <message>
        <source>New message</source>
        <translation>Neue Nachricht</translation>
    </message>
    <message>
        <source>Draft saved at %1</source>
        <translation>Entwurf um %1 gespeichert</translation>
    </message>
    <message>
        <source>Scheduling…</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Sending…</source>
        <translation>Wird gesendet…</translation>
    </message>
    <message>
        <source>Scheduled</source>
        <translation>Geplant</translation>
    </message>
    <message>
        <source>Sent</source>
        <translation>Gesendet</translation>
    </message>
    <message>
        <source>Send later</source>
        <translation>Später senden</translation>
    </message>
    <message>
        <source>Messages with attachments cannot be scheduled yet</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Send</source>
        <translation>Senden</translation>
    </message>
    <message>
        <source>Save draft and close</source>
        <translation>Entwurf speichern und schließen</translation>
    </message>
    <message>
        <source>Close</source>
        <translation>Schließen</translation>
    </message>
    <message>
        <source>No mailbox connected</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>From</source>
        <translation>Von</translation>
    </message>
    <message>
        <source>Scheduled for %1. Changing it cancels the schedule; send or schedule again when done.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>name@example.com, …</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Cc</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Bcc</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>To</source>
        <translation>An</translation>
    </message>
    <message>
        <source>Add a subject</source>
        <translation>Betreff hinzufügen</translation>
    </message>
    <message>
        <source>Subject</source>
        <translation>Betreff</translation>
    </message>
    <message>
        <source>Message</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Add Cc</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Add Bcc</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>ComposeToolbar</name>
    <message>
        <source>Enter an address that starts with https://, http:// or mailto:.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Undo</source>
        <translation>Rückgängig</translation>
    </message>
    <message>
        <source>Redo</source>
        <translation>Wiederholen</translation>
    </message>
    <message>
        <source>Bold</source>
        <translation>Fett</translation>
    </message>
    <message>
        <source>Italic</source>
        <translation>Kursiv</translation>
    </message>
    <message>
        <source>Underline</source>
        <translation>Unterstrichen</translation>
    </message>
    <message>
        <source>Strike-through</source>
        <translation>Durchgestrichen</translation>
    </message>
    <message>
        <source>Clear formatting</source>
        <translation>Formatierung entfernen</translation>
    </message>
    <message>
        <source>Numbered list</source>
        <translation>Nummerierte Liste</translation>
    </message>
    <message>
        <source>Bulleted list</source>
        <translation>Aufzählung</translation>
    </message>
    <message>
        <source>Link</source>
        <translation>Link</translation>
    </message>
</context>
<context>
    <name>ConversationView</name>
    <message>
        <source>You → %1</source>
        <extracomment>A message you sent, in the conversation: you, its first recipient.</extracomment>
        <translation>Du → %1</translation>
    </message>
    <message numerus="yes">
        <source>%n more message(s) in this conversation</source>
        <translation>
            <numerusform>%n weitere Nachricht in dieser Unterhaltung</numerusform>
            <numerusform>%n weitere Nachrichten in dieser Unterhaltung</numerusform>
        </translation>
    </message>
    <message>
        <source>Show all %1</source>
        <translation>Alle %1 zeigen</translation>
    </message>
    <message>
        <source>Sent</source>
        <translation type="unfinished">Gesendet</translation>
    </message>
    <message>
        <source>Unread</source>
        <translation type="unfinished">Ungelesen</translation>
    </message>
    <message>
        <source>%1, %2, %3</source>
        <extracomment>A row of the conversation read out: who, the start of the text, when.</extracomment>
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
        <translation>Etwas ist schiefgelaufen. Versuche es erneut.</translation>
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
        <translation>Pellmora ist nicht erreichbar. Versuche es erneut.</translation>
    </message>
    <message>
        <source>Pellmora could not be reached. Try again.</source>
        <translation>Pellmora ist nicht erreichbar. Versuche es erneut.</translation>
    </message>
</context>
<context>
    <name>FolderToggle</name>
    <message>
        <source>Folders</source>
        <translation>Ordner</translation>
    </message>
</context>
<context>
    <name>GroupHeader</name>
    <message numerus="yes">
        <source>%n account(s)</source>
        <translation type="unfinished">
            <numerusform></numerusform>
            <numerusform></numerusform>
        </translation>
    </message>
</context>
<context>
    <name>HelpBox</name>
    <message>
        <source>Create an app password</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>HostShell</name>
    <message>
        <source>Open Pellmora</source>
        <translation>Pellmora öffnen</translation>
    </message>
    <message>
        <source>Quit</source>
        <translation>Beenden</translation>
    </message>
</context>
<context>
    <name>LanguagePicker</name>
    <message>
        <source>Cancel</source>
        <translation>Abbrechen</translation>
    </message>
    <message>
        <source>Default</source>
        <translation>Standard</translation>
    </message>
    <message>
        <source>Remove from favourites</source>
        <translation>Aus Favoriten entfernen</translation>
    </message>
    <message>
        <source>Add to favourites</source>
        <translation>Zu Favoriten hinzufügen</translation>
    </message>
    <message>
        <source>Translate to</source>
        <translation>Übersetzen in</translation>
    </message>
    <message>
        <source>Remove %1 from favourites</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Add %1 to favourites</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>Languages</name>
    <message>
        <source>Arabic</source>
        <translation>Arabisch</translation>
    </message>
    <message>
        <source>Chinese</source>
        <translation>Chinesisch</translation>
    </message>
    <message>
        <source>Danish</source>
        <translation>Dänisch</translation>
    </message>
    <message>
        <source>Dutch</source>
        <translation>Niederländisch</translation>
    </message>
    <message>
        <source>English</source>
        <translation>Englisch</translation>
    </message>
    <message>
        <source>French</source>
        <translation>Französisch</translation>
    </message>
    <message>
        <source>German</source>
        <translation>Deutsch</translation>
    </message>
    <message>
        <source>Greek</source>
        <translation>Griechisch</translation>
    </message>
    <message>
        <source>Hebrew</source>
        <translation>Hebräisch</translation>
    </message>
    <message>
        <source>Hindi</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Indonesian</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Italian</source>
        <translation>Italienisch</translation>
    </message>
    <message>
        <source>Japanese</source>
        <translation>Japanisch</translation>
    </message>
    <message>
        <source>Korean</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Kurdish</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Norwegian</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Persian</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Polish</source>
        <translation>Polnisch</translation>
    </message>
    <message>
        <source>Portuguese</source>
        <translation>Portugiesisch</translation>
    </message>
    <message>
        <source>Romanian</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Russian</source>
        <translation>Russisch</translation>
    </message>
    <message>
        <source>Spanish</source>
        <translation>Spanisch</translation>
    </message>
    <message>
        <source>Swedish</source>
        <translation>Schwedisch</translation>
    </message>
    <message>
        <source>Turkish</source>
        <translation>Türkisch</translation>
    </message>
    <message>
        <source>Ukrainian</source>
        <translation>Ukrainisch</translation>
    </message>
    <message>
        <source>Urdu</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>Later</name>
    <message>
        <source>Later today</source>
        <translation>Später heute</translation>
    </message>
    <message>
        <source>This morning</source>
        <translation>Heute Morgen</translation>
    </message>
    <message>
        <source>This afternoon</source>
        <translation>Heute Nachmittag</translation>
    </message>
    <message>
        <source>Tomorrow morning</source>
        <translation>Morgen früh</translation>
    </message>
    <message>
        <source>Tomorrow afternoon</source>
        <translation>Morgen Nachmittag</translation>
    </message>
    <message>
        <source>This weekend</source>
        <translation>Dieses Wochenende</translation>
    </message>
    <message>
        <source>Next week</source>
        <translation>Nächste Woche</translation>
    </message>
</context>
<context>
    <name>LaterPicker</name>
    <message>
        <source>Pick date and time…</source>
        <translation>Datum und Uhrzeit wählen…</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Abbrechen</translation>
    </message>
    <message>
        <source>OK</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>Pick a date</source>
        <translation>Datum wählen</translation>
    </message>
    <message>
        <source>Pick a time</source>
        <translation>Uhrzeit wählen</translation>
    </message>
    <message>
        <source>Date</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Previous month</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Next month</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Days</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Time</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>LegacyBanner</name>
    <message>
        <source>This app is still using %1.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Switch to %1</source>
        <translation>Zu %1 wechseln</translation>
    </message>
</context>
<context>
    <name>LinkDialog</name>
    <message>
        <source>Link</source>
        <translation>Link</translation>
    </message>
    <message>
        <source>Web address</source>
        <translation>Webadresse</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Abbrechen</translation>
    </message>
    <message>
        <source>Add link</source>
        <translation>Link einfügen</translation>
    </message>
</context>
<context>
    <name>ListContent</name>
    <message>
        <source>No results</source>
        <translation>Keine Ergebnisse</translation>
    </message>
    <message>
        <source>Try different words or a sender.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>No drafts</source>
        <translation>Keine Entwürfe</translation>
    </message>
    <message>
        <source>Messages you start appear here.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>All caught up</source>
        <translation>Alles gelesen</translation>
    </message>
    <message>
        <source>You have no unread mail.</source>
        <translation>Du hast keine ungelesene Post.</translation>
    </message>
    <message>
        <source>Nothing flagged</source>
        <translation>Nichts markiert</translation>
    </message>
    <message>
        <source>Flag a message to find it here.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Nothing here yet</source>
        <translation>Noch nichts hier</translation>
    </message>
    <message>
        <source>New mail will appear after the next sync.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Coming back</source>
        <translation>Kommt zurück</translation>
    </message>
    <message numerus="yes">
        <source>%n results</source>
        <translation>
            <numerusform>%n Ergebnis</numerusform>
            <numerusform>%n Ergebnisse</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%n drafts</source>
        <translation>
            <numerusform>%n Entwurf</numerusform>
            <numerusform>%n Entwürfe</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%n messages</source>
        <translation>
            <numerusform>%n Nachricht</numerusform>
            <numerusform>%n Nachrichten</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%n unread</source>
        <translation>
            <numerusform>%n ungelesen</numerusform>
            <numerusform>%n ungelesen</numerusform>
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
    <name>MailHome</name>
    <message>
        <source>Could not open the message in a window.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>New mail</source>
        <translation>Neue E-Mail</translation>
    </message>
    <message>
        <source>Could not open the page.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Archived</source>
        <translation>Archiviert</translation>
    </message>
    <message>
        <source>Moved to Trash</source>
        <translation>In den Papierkorb verschoben</translation>
    </message>
    <message>
        <source>Moved to folder</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Moved to %1</source>
        <translation>Nach %1 verschoben</translation>
    </message>
    <message>
        <source>Undo</source>
        <translation>Rückgängig</translation>
    </message>
    <message>
        <source>Could not move the message to the inbox. Try again.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Finish in your browser, then come back here.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Could not snooze. Try again.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Snooze until</source>
        <translation>Zurückstellen bis</translation>
    </message>
    <message>
        <source>Snoozed until %1</source>
        <translation>Zurückgestellt bis %1</translation>
    </message>
    <message>
        <source>Back in your inbox</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Moved to Inbox</source>
        <translation>In den Posteingang verschoben</translation>
    </message>
    <message>
        <source>Not junk · moved to Inbox</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>this account</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1 was connected with read and send access only. To archive, delete, move and keep read status in step with %2, sign in once more and allow Pellmora to manage your mail.</source>
        <extracomment>An account connected without the rights to change mail: its address, its provider.</extracomment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Allow Pellmora to manage this mailbox</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Not now</source>
        <translation>Nicht jetzt</translation>
    </message>
    <message>
        <source>Continue to %1</source>
        <translation>Weiter zu %1</translation>
    </message>
    <message>
        <source>Undo send</source>
        <translation>Senden rückgängig</translation>
    </message>
    <message>
        <source>Search mail</source>
        <translation>E-Mails durchsuchen</translation>
    </message>
    <message>
        <source>Sync now</source>
        <translation>Jetzt abgleichen</translation>
    </message>
    <message>
        <source>Accounts</source>
        <translation>Konten</translation>
    </message>
    <message>
        <source>Connect another account</source>
        <translation>Weiteres Konto verbinden</translation>
    </message>
    <message>
        <source>Edit my groups</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Rules</source>
        <translation>Regeln</translation>
    </message>
    <message>
        <source>Preferences</source>
        <translation>Einstellungen</translation>
    </message>
    <message>
        <source>Sign out</source>
        <translation>Abmelden</translation>
    </message>
    <message>
        <source>View</source>
        <translation>Ansicht</translation>
    </message>
    <message>
        <source>Recent search</source>
        <translation>Letzte Suche</translation>
    </message>
    <message>
        <source>New mail to %1</source>
        <translation>Neue E-Mail an %1</translation>
    </message>
    <message>
        <source>Account</source>
        <translation>Konto</translation>
    </message>
    <message numerus="yes">
        <source>Group · %n accounts</source>
        <translation type="unfinished">
            <numerusform></numerusform>
            <numerusform></numerusform>
        </translation>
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
    <message>
        <source>this account</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>MessageBody</name>
    <message>
        <source>This link goes to %1, not %2.</source>
        <extracomment>A link whose address differs from its text: where it goes, where its text says it goes.</extracomment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Abbrechen</translation>
    </message>
    <message>
        <source>Open anyway</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Message body</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>MessageListDelegate</name>
    <message>
        <source>Load more</source>
        <translation>Mehr laden</translation>
    </message>
    <message>
        <source>Saved on this device, not synced yet</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>MessageListModel</name>
    <message>
        <source>%1: %2</source>
        <extracomment>A message&apos;s row: its sender, its subject.</extracomment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>[Draft] %1</source>
        <translation>[Entwurf] %1</translation>
    </message>
    <message>
        <source>Loading</source>
        <translation>Wird geladen</translation>
    </message>
    <message>
        <source>Unread</source>
        <translation type="unfinished">Ungelesen</translation>
    </message>
    <message>
        <source>Flagged</source>
        <translation type="unfinished">Markiert</translation>
    </message>
    <message>
        <source>Snoozed until %1</source>
        <translation type="unfinished">Zurückgestellt bis %1</translation>
    </message>
    <message>
        <source>Has attachments</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Open in the reader</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Scheduled</source>
        <translation type="unfinished">Geplant</translation>
    </message>
    <message>
        <source>Saved on this device, not synced yet</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1, %2, %3</source>
        <extracomment>A message row read out: who it is from, its subject, when it came.</extracomment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Draft to %1, %2, %3</source>
        <extracomment>A draft row read out: to whom, its subject, when it was last changed or is sent.</extracomment>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>MessageListPane</name>
    <message>
        <source>Try again</source>
        <translation>Erneut versuchen</translation>
    </message>
</context>
<context>
    <name>MessageRow</name>
    <message>
        <source>Archive</source>
        <translation>Archivieren</translation>
    </message>
    <message>
        <source>Delete</source>
        <translation>Löschen</translation>
    </message>
    <message>
        <source>Mark as read</source>
        <translation>Als gelesen markieren</translation>
    </message>
    <message>
        <source>Mark as unread</source>
        <translation>Als ungelesen markieren</translation>
    </message>
    <message>
        <source>Clear flag</source>
        <translation>Markierung entfernen</translation>
    </message>
    <message>
        <source>Flag</source>
        <translation>Markieren</translation>
    </message>
    <message>
        <source>(No subject)</source>
        <translation>(Kein Betreff)</translation>
    </message>
    <message>
        <source>To: %1</source>
        <translation>An: %1</translation>
    </message>
    <message>
        <source>(no recipients)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>(Unknown sender)</source>
        <translation>(Unbekannter Absender)</translation>
    </message>
    <message>
        <source>No preview available</source>
        <translation>Keine Vorschau verfügbar</translation>
    </message>
    <message>
        <source>Scheduled · %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>[Draft] </source>
        <extracomment>Before a draft&apos;s recipients, with its space.</extracomment>
        <translation>[Entwurf] </translation>
    </message>
    <message>
        <source>(No recipients)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>No content</source>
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
        <translation>In den Posteingang verschoben</translation>
    </message>
    <message>
        <source>Moved to Trash</source>
        <translation>In den Papierkorb verschoben</translation>
    </message>
    <message>
        <source>Archived</source>
        <translation>Archiviert</translation>
    </message>
</context>
<context>
    <name>MoveDialog</name>
    <message>
        <source>Move to folder</source>
        <translation>In Ordner verschieben</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Abbrechen</translation>
    </message>
    <message>
        <source>This account has no folders.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Folders</source>
        <translation type="unfinished">Ordner</translation>
    </message>
</context>
<context>
    <name>Notice</name>
    <message>
        <source>Close</source>
        <translation>Schließen</translation>
    </message>
    <message>
        <source>%1 is available</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>Notifications</name>
    <message>
        <source>New mail</source>
        <translation>Neue E-Mail</translation>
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
        <translation>Öffnen</translation>
    </message>
</context>
<context>
    <name>Organizing</name>
    <message>
        <source>Could not summarise this message. Try again.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Could not translate this message. Try again.</source>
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
    <message>
        <source>This draft changed on another device.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Sign in to %1 again to send this message.</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>PaletteModel</name>
    <message>
        <source>%1, %2</source>
        <extracomment>A palette entry: its label, what it is.</extracomment>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>PicturesBanner</name>
    <message>
        <source>Pictures are off for this message.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Load pictures</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Always for %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Load pictures from %1 on every device</source>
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
    <name>PreferencesDialog</name>
    <message>
        <source>Could not save this preference. Try again.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Off</source>
        <translation>Aus</translation>
    </message>
    <message numerus="yes">
        <source>%n seconds</source>
        <translation>
            <numerusform>%n Sekunde</numerusform>
            <numerusform>%n Sekunden</numerusform>
        </translation>
    </message>
    <message>
        <source>Preferences</source>
        <translation>Einstellungen</translation>
    </message>
    <message>
        <source>Kept with your Pellmora account, on every device.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Undo send</source>
        <translation>Senden rückgängig</translation>
    </message>
    <message>
        <source>How long a sent message can be taken back.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Close</source>
        <translation>Schließen</translation>
    </message>
    <message>
        <source>Remote pictures</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Pictures mail fetches from the web can tell the sender you read it. &quot;Ask&quot; shows them only when you choose, or for senders you allow.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Load</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Ask</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>Reader</name>
    <message>
        <source>Select an item to read</source>
        <translation>Wähle eine Nachricht zum Lesen</translation>
    </message>
    <message>
        <source>Nothing is selected</source>
        <translation>Nichts ausgewählt</translation>
    </message>
    <message>
        <source>Allow</source>
        <translation>Erlauben</translation>
    </message>
    <message>
        <source>Archive, delete and read status don&apos;t reach %1 yet.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Could not save this choice. Try again.</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>ReaderHeader</name>
    <message>
        <source>(No subject)</source>
        <translation>(Kein Betreff)</translation>
    </message>
    <message>
        <source>Copied %1</source>
        <translation>%1 kopiert</translation>
    </message>
    <message>
        <source>Tracking blocked</source>
        <translation type="unfinished"></translation>
    </message>
    <message numerus="yes">
        <source>%n tracking picture(s) blocked</source>
        <translation type="unfinished">
            <numerusform></numerusform>
            <numerusform></numerusform>
        </translation>
    </message>
    <message>
        <source>From %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Opens a menu to find mail with, write to or copy these addresses</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>ReaderText</name>
    <message>
        <source>Today at %1</source>
        <translation>Heute um %1</translation>
    </message>
    <message>
        <source>Today %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Yesterday at %1</source>
        <translation>Gestern um %1</translation>
    </message>
    <message>
        <source>Yesterday %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1 %2 %3 %4 at %5</source>
        <extracomment>A message&apos;s full time: weekday, day, month, year, clock.</extracomment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1 %2 %3 %4 %5</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>(Unknown sender)</source>
        <translation>(Unbekannter Absender)</translation>
    </message>
    <message>
        <source>To: %1</source>
        <translation>An: %1</translation>
    </message>
    <message>
        <source>Cc: %1</source>
        <translation>Cc: %1</translation>
    </message>
    <message>
        <source>All mail with %1</source>
        <translation>Alle E-Mails mit %1</translation>
    </message>
    <message>
        <source>New mail to %1</source>
        <translation>Neue E-Mail an %1</translation>
    </message>
    <message>
        <source>Copy %1</source>
        <translation>%1 kopieren</translation>
    </message>
</context>
<context>
    <name>ReaderTools</name>
    <message>
        <source>Back</source>
        <translation>Zurück</translation>
    </message>
    <message>
        <source>Move to Inbox</source>
        <translation>In den Posteingang</translation>
    </message>
    <message>
        <source>Not junk</source>
        <translation>Kein Spam</translation>
    </message>
    <message>
        <source>Delete</source>
        <translation>Löschen</translation>
    </message>
    <message>
        <source>Archive</source>
        <translation>Archivieren</translation>
    </message>
    <message>
        <source>Move</source>
        <translation>Verschieben</translation>
    </message>
    <message>
        <source>Snooze</source>
        <translation>Zurückstellen</translation>
    </message>
    <message>
        <source>Unsnooze</source>
        <translation>Nicht mehr zurückstellen</translation>
    </message>
    <message>
        <source>Make a rule</source>
        <translation>Regel erstellen</translation>
    </message>
    <message>
        <source>Reply</source>
        <translation>Antworten</translation>
    </message>
    <message>
        <source>Reply all</source>
        <translation>Allen antworten</translation>
    </message>
    <message>
        <source>Forward</source>
        <translation>Weiterleiten</translation>
    </message>
    <message>
        <source>Mark as read</source>
        <translation>Als gelesen markieren</translation>
    </message>
    <message>
        <source>Mark as unread</source>
        <translation>Als ungelesen markieren</translation>
    </message>
    <message>
        <source>Flag</source>
        <translation>Markieren</translation>
    </message>
    <message>
        <source>Clear flag</source>
        <translation>Markierung entfernen</translation>
    </message>
    <message>
        <source>More</source>
        <translation>Mehr</translation>
    </message>
    <message>
        <source>Show original colours</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>Replies</name>
    <message>
        <source>From: %1</source>
        <extracomment>The header of a quoted message, in the reply&apos;s text.</extracomment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Sent: %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>To: %1</source>
        <translation>An: %1</translation>
    </message>
    <message>
        <source>Subject: %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Reply</source>
        <translation>Antworten</translation>
    </message>
    <message>
        <source>Reply all</source>
        <translation>Allen antworten</translation>
    </message>
    <message>
        <source>Forward</source>
        <translation>Weiterleiten</translation>
    </message>
    <message>
        <source>New message</source>
        <translation>Neue Nachricht</translation>
    </message>
</context>
<context>
    <name>RuleEditor</name>
    <message>
        <source>Could not save. Try again.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Edit rule</source>
        <translation>Regel bearbeiten</translation>
    </message>
    <message>
        <source>New rule</source>
        <translation>Neue Regel</translation>
    </message>
    <message>
        <source>All accounts</source>
        <translation>Alle Konten</translation>
    </message>
    <message>
        <source>Account</source>
        <translation>Konto</translation>
    </message>
    <message>
        <source>When</source>
        <translation>Wenn</translation>
    </message>
    <message>
        <source>news@shop.com, invoice…</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Then</source>
        <translation>Dann</translation>
    </message>
    <message>
        <source>Choose a folder</source>
        <translation>Ordner wählen</translation>
    </message>
    <message>
        <source>Folder</source>
        <translation>Ordner</translation>
    </message>
    <message>
        <source>Matching mail goes to the account’s Trash, never deleted for good.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Abbrechen</translation>
    </message>
    <message>
        <source>Save</source>
        <translation>Speichern</translation>
    </message>
    <message>
        <source>Choose one account first: folders belong to an account.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Loading folders…</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Could not load folders.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Saving…</source>
        <translation>Wird gespeichert…</translation>
    </message>
    <message>
        <source>contains</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>RuleRow</name>
    <message>
        <source>Rule on</source>
        <translation type="unfinished"></translation>
    </message>
    <message numerus="yes">
        <source>Used %n times</source>
        <translation type="unfinished">
            <numerusform></numerusform>
            <numerusform></numerusform>
        </translation>
    </message>
    <message>
        <source>Apply now</source>
        <translation>Jetzt anwenden</translation>
    </message>
    <message>
        <source>Delete rule</source>
        <translation>Regel löschen</translation>
    </message>
    <message>
        <source>Edit rule: %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Apply now: %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Delete rule: %1</source>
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
        <translation>Von</translation>
    </message>
    <message>
        <source>To or Cc</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Subject</source>
        <translation>Betreff</translation>
    </message>
    <message>
        <source>Anywhere</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Mark as read</source>
        <translation>Als gelesen markieren</translation>
    </message>
    <message>
        <source>Flag</source>
        <translation>Markieren</translation>
    </message>
    <message>
        <source>Archive</source>
        <translation>Archivieren</translation>
    </message>
    <message>
        <source>Move to folder</source>
        <translation>In Ordner verschieben</translation>
    </message>
    <message>
        <source>Delete</source>
        <translation>Löschen</translation>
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
    <name>RulesDialog</name>
    <message>
        <source>Could not load your rules.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Try again.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Rules</source>
        <translation>Regeln</translation>
    </message>
    <message>
        <source>Rules act on new mail as it arrives, even when the app is closed. Apply now runs a rule on what is already in your inbox.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>No rules yet.</source>
        <translation>Noch keine Regeln.</translation>
    </message>
    <message>
        <source>Close</source>
        <translation>Schließen</translation>
    </message>
    <message>
        <source>New rule</source>
        <translation>Neue Regel</translation>
    </message>
    <message numerus="yes">
        <source>Applied to %n message(s).</source>
        <translation>
            <numerusform>Auf %n Nachricht angewendet.</numerusform>
            <numerusform>Auf %n Nachrichten angewendet.</numerusform>
        </translation>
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
    <name>SearchAllButton</name>
    <message>
        <source>Search all folders</source>
        <translation>Alle Ordner durchsuchen</translation>
    </message>
    <message>
        <source>Archive, Sent and every other folder of all your accounts</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>SearchField</name>
    <message>
        <source>Clear search</source>
        <translation>Suche leeren</translation>
    </message>
    <message>
        <source>Search mail</source>
        <translation>E-Mails durchsuchen</translation>
    </message>
    <message>
        <source>Search</source>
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
    <name>SendingNotice</name>
    <message>
        <source>Sending…</source>
        <translation>Wird gesendet…</translation>
    </message>
    <message>
        <source>Undo</source>
        <translation>Rückgängig</translation>
    </message>
    <message>
        <source>Too late to undo: the message was sent.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Too late to undo: the message is on its way.</source>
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
    <name>Sidebar</name>
    <message>
        <source>Mail your providers filtered as junk or spam</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Mail archived by you, your rules or your AI assistant</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Sort, flag or file new mail automatically</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>New mail</source>
        <translation>Neue E-Mail</translation>
    </message>
    <message>
        <source>Favourites</source>
        <translation>Favoriten</translation>
    </message>
    <message>
        <source>Accounts</source>
        <translation>Konten</translation>
    </message>
    <message>
        <source>Group accounts</source>
        <translation>Konten gruppieren</translation>
    </message>
    <message>
        <source>Connect another account</source>
        <translation>Weiteres Konto verbinden</translation>
    </message>
    <message>
        <source>No account matches</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1 · %2</source>
        <extracomment>An account&apos;s row: its label, its address.</extracomment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>No groups</source>
        <translation>Keine Gruppen</translation>
    </message>
    <message>
        <source>By provider</source>
        <translation>Nach Anbieter</translation>
    </message>
    <message>
        <source>My groups</source>
        <translation>Meine Gruppen</translation>
    </message>
    <message>
        <source>Edit my groups…</source>
        <translation>Meine Gruppen bearbeiten…</translation>
    </message>
    <message numerus="yes">
        <source>%n unread</source>
        <translation type="unfinished">
            <numerusform>%n ungelesen</numerusform>
            <numerusform>%n ungelesen</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%n flagged</source>
        <translation type="unfinished">
            <numerusform></numerusform>
            <numerusform></numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%n snoozed</source>
        <translation type="unfinished">
            <numerusform></numerusform>
            <numerusform></numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%n draft(s)</source>
        <translation type="unfinished">
            <numerusform></numerusform>
            <numerusform></numerusform>
        </translation>
    </message>
    <message>
        <source>Folders of %1</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>SignIn</name>
    <message>
        <source>Welcome to Pellmora</source>
        <translation>Willkommen bei Pellmora</translation>
    </message>
    <message>
        <source>All your mail, in one place.</source>
        <translation>Deine ganze Post an einem Ort.</translation>
    </message>
    <message>
        <source>Email</source>
        <translation>E-Mail</translation>
    </message>
    <message>
        <source>Your @%1 address or your recovery email</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Password</source>
        <translation>Passwort</translation>
    </message>
    <message>
        <source>Sign in</source>
        <translation>Anmelden</translation>
    </message>
    <message>
        <source>Create a Pellmora account</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Forgot password?</source>
        <translation>Passwort vergessen?</translation>
    </message>
    <message>
        <source>Server settings</source>
        <translation>Servereinstellungen</translation>
    </message>
    <message>
        <source>Server URL</source>
        <translation>Server-URL</translation>
    </message>
    <message>
        <source>Switch to %1</source>
        <translation>Zu %1 wechseln</translation>
    </message>
    <message>
        <source>Open saved local demo</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Remove saved mail from this device</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Your connected accounts follow you across devices.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Privacy policy</source>
        <translation>Datenschutzerklärung</translation>
    </message>
    <message>
        <source>Account deletion information</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Remove data from this device?</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>This deletes saved messages and offline drafts from this device. Drafts that have not synced cannot be recovered.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Abbrechen</translation>
    </message>
    <message>
        <source>Remove local data</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>SignatureDialog</name>
    <message>
        <source>Could not save. Try again.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Signature for %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Added under new messages and replies you send from this account.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Name
Company · phone</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Abbrechen</translation>
    </message>
    <message>
        <source>Save</source>
        <translation>Speichern</translation>
    </message>
    <message>
        <source>Saving…</source>
        <translation>Wird gespeichert…</translation>
    </message>
    <message>
        <source>Signature</source>
        <translation type="unfinished">Signatur</translation>
    </message>
</context>
<context>
    <name>SummaryPanel</name>
    <message>
        <source>Summarize</source>
        <translation>Zusammenfassen</translation>
    </message>
    <message>
        <source>Translate</source>
        <translation>Übersetzen</translation>
    </message>
    <message>
        <source>Other languages</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Summary</source>
        <translation>Zusammenfassung</translation>
    </message>
    <message>
        <source>Long message?</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>AI</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Show summary</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Hide summary</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Summarizing…</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Translating…</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Translate to %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Translate messages to</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1    Default</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Other language…</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Set default language…</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Default translation language</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>SwitchDialog</name>
    <message>
        <source>Switch to %1?</source>
        <translation type="unfinished">Zu %1? wechseln</translation>
    </message>
    <message>
        <source>This device currently uses %1. Pellmora will open a separate %2 profile. Your saved mail and offline drafts on the old server stay on this device. You can return to them from the account menu.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Stay here</source>
        <translation>Hierbleiben</translation>
    </message>
    <message>
        <source>Switch server</source>
        <translation>Server wechseln</translation>
    </message>
</context>
<context>
    <name>Sync</name>
    <message>
        <source>Session expired. Sign in again.</source>
        <translation>Sitzung abgelaufen. Melde dich erneut an.</translation>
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
    <name>SyncStatusLine</name>
    <message>
        <source>Offline · saved mail</source>
        <translation>Offline · gespeicherte Post</translation>
    </message>
    <message>
        <source>Updating…</source>
        <translation>Wird aktualisiert…</translation>
    </message>
    <message numerus="yes">
        <source>Up to date · %n accounts</source>
        <translation type="unfinished">
            <numerusform></numerusform>
            <numerusform></numerusform>
        </translation>
    </message>
</context>
<context>
    <name>TimeText</name>
    <message>
        <source>Mon</source>
        <translation>Mo</translation>
    </message>
    <message>
        <source>Tue</source>
        <translation>Di</translation>
    </message>
    <message>
        <source>Wed</source>
        <translation>Mi</translation>
    </message>
    <message>
        <source>Thu</source>
        <translation>Do</translation>
    </message>
    <message>
        <source>Fri</source>
        <translation>Fr</translation>
    </message>
    <message>
        <source>Sat</source>
        <translation>Sa</translation>
    </message>
    <message>
        <source>Sun</source>
        <translation>So</translation>
    </message>
    <message>
        <source>Jan</source>
        <translation>Jan</translation>
    </message>
    <message>
        <source>Feb</source>
        <translation>Feb</translation>
    </message>
    <message>
        <source>Mar</source>
        <translation>Mär</translation>
    </message>
    <message>
        <source>Apr</source>
        <translation>Apr</translation>
    </message>
    <message>
        <source>May</source>
        <translation>Mai</translation>
    </message>
    <message>
        <source>Jun</source>
        <translation>Jun</translation>
    </message>
    <message>
        <source>Jul</source>
        <translation>Jul</translation>
    </message>
    <message>
        <source>Aug</source>
        <translation>Aug</translation>
    </message>
    <message>
        <source>Sep</source>
        <translation>Sep</translation>
    </message>
    <message>
        <source>Oct</source>
        <translation>Okt</translation>
    </message>
    <message>
        <source>Nov</source>
        <translation>Nov</translation>
    </message>
    <message>
        <source>Dec</source>
        <translation>Dez</translation>
    </message>
    <message>
        <source>Today</source>
        <translation>Heute</translation>
    </message>
    <message>
        <source>Yesterday</source>
        <translation>Gestern</translation>
    </message>
    <message>
        <source>This week</source>
        <translation>Diese Woche</translation>
    </message>
    <message>
        <source>Last week</source>
        <translation>Letzte Woche</translation>
    </message>
    <message>
        <source>Earlier this month</source>
        <translation>Früher in diesem Monat</translation>
    </message>
    <message>
        <source>Last month</source>
        <translation>Letzter Monat</translation>
    </message>
    <message>
        <source>Older</source>
        <translation>Älter</translation>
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
        <translation>Morgen</translation>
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
    <name>TopBar</name>
    <message>
        <source>Signed in as</source>
        <translation>Angemeldet als</translation>
    </message>
    <message>
        <source>Folders</source>
        <translation>Ordner</translation>
    </message>
    <message>
        <source>Sync now</source>
        <translation>Jetzt abgleichen</translation>
    </message>
    <message>
        <source>Offline · showing mail saved on this device</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Accounts</source>
        <translation>Konten</translation>
    </message>
    <message>
        <source>Preferences</source>
        <translation>Einstellungen</translation>
    </message>
    <message>
        <source>Open %1</source>
        <translation>%1 öffnen</translation>
    </message>
    <message>
        <source>Saved local demo</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Sign out</source>
        <translation>Abmelden</translation>
    </message>
    <message>
        <source>Signed in as %1</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>TranslationBar</name>
    <message>
        <source>Show original</source>
        <translation>Original zeigen</translation>
    </message>
    <message>
        <source>Translated to %1 by AI</source>
        <translation>Von der KI übersetzt (%1)</translation>
    </message>
</context>
<context>
    <name>UnsyncedDraftsDialog</name>
    <message>
        <source>Unsynced drafts</source>
        <translation>Nicht abgeglichene Entwürfe</translation>
    </message>
    <message numerus="yes">
        <source>%n draft(s) are only on this device. Signing out will erase them from this device.</source>
        <translation type="unfinished">
            <numerusform></numerusform>
            <numerusform></numerusform>
        </translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Abbrechen</translation>
    </message>
    <message>
        <source>Sync first</source>
        <translation>Erst abgleichen</translation>
    </message>
    <message>
        <source>Discard and sign out</source>
        <translation>Verwerfen und abmelden</translation>
    </message>
</context>
<context>
    <name>Views</name>
    <message>
        <source>All inboxes</source>
        <translation>Alle Posteingänge</translation>
    </message>
    <message>
        <source>Unread</source>
        <translation>Ungelesen</translation>
    </message>
    <message>
        <source>Flagged</source>
        <translation>Markiert</translation>
    </message>
    <message>
        <source>Sent</source>
        <translation>Gesendet</translation>
    </message>
    <message>
        <source>Snoozed</source>
        <translation>Zurückgestellt</translation>
    </message>
    <message>
        <source>Drafts</source>
        <translation>Entwürfe</translation>
    </message>
    <message>
        <source>Trash</source>
        <translation>Papierkorb</translation>
    </message>
    <message>
        <source>Junk</source>
        <translation>Spam</translation>
    </message>
    <message>
        <source>Archive</source>
        <translation>Archiv</translation>
    </message>
    <message>
        <source>Inbox</source>
        <translation>Posteingang</translation>
    </message>
    <message>
        <source>All folders</source>
        <translation>Alle Ordner</translation>
    </message>
    <message>
        <source>Rules</source>
        <translation>Regeln</translation>
    </message>
</context>
</TS>
