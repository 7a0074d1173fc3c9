/*
 * Works out from an address alone, without a network lookup, how its mailbox can be connected.
 * discover() tries the Microsoft domains, the Google domains and the IMAP table in that order,
 * then falls back to host names built from the domain. The members of its JSON result depend on
 * the branch taken. It does not check the address itself, so isEmailAddress() has to pass first.
 * isHostName() is a separate syntax check for server names and uses none of the tables.
 */
#include "discovery.h"

using namespace Qt::StringLiterals;

namespace discovery {

namespace {

// Entries must be lower case, because discover() lowers the domain and then compares for equality.
// Subdomains do not match: "mail.outlook.com" is not found through "outlook.com".
const char16_t *const kMicrosoftDomains[] = {
    u"outlook.com", u"hotmail.com", u"live.com", u"msn.com", u"passport.com", u"windowslive.com",
    u"hotmail.co.uk", u"hotmail.fr", u"hotmail.de", u"hotmail.it", u"hotmail.es", u"live.co.uk",
    u"live.fr", u"live.de", u"live.nl", u"outlook.de", u"outlook.fr", u"outlook.es", u"outlook.it",
};
const char16_t *const kGoogleDomains[] = {u"gmail.com", u"googlemail.com"};

const QString kGoogleDisclosure =
        u"Pellmora asks Google for access to read, send, organise and delete your Gmail messages, so that "
        "it can show your mail on all your devices and carry out what you do in the app. Pellmora uses "
        "this access for nothing else, never sells your data and never shows you ads."_s;

// One provider and the settings proposed for its domains. There is no IMAP port here because
// discover() sets 993 for the whole table.
struct Imap
{
    const char16_t *provider;
    // An initializer_list does not own its elements. Here the arrays behind it live as long as
    // kImap, because the rows are initialised in place.
    std::initializer_list<const char16_t *> domains;
    const char16_t *imapHost;
    const char16_t *smtpHost;
    int smtpPort;
    bool smtpSsl;
    // This and helpUrl may be null; discover() then leaves the member out of the result.
    const char16_t *help;
    const char16_t *helpUrl;
};

// The first row that lists the domain wins, so a domain should stand in one row. Port 465 goes
// with SSL and 587 without; signIn() in connection.cpp refuses the opposite pairings.
const Imap kImap[] = {
    {u"icloud", {u"icloud.com", u"me.com", u"mac.com"}, u"imap.mail.me.com", u"smtp.mail.me.com", 587, false,
     u"iCloud Mail needs an app-specific password. Create one under Sign-In and Security on your Apple "
     "Account page and enter it here.",
     u"https://account.apple.com/account/manage"},
    {u"yahoo", {u"yahoo.com", u"ymail.com", u"rocketmail.com", u"yahoo.co.uk", u"yahoo.fr", u"yahoo.de"},
     u"imap.mail.yahoo.com", u"smtp.mail.yahoo.com", 465, true,
     u"Yahoo Mail needs an app password. Create one in your Yahoo account's security settings and enter it here.",
     u"https://login.yahoo.com/account/security"},
    {u"aol", {u"aol.com"}, u"imap.aol.com", u"smtp.aol.com", 465, true,
     u"AOL Mail needs an app password. Create one in your AOL account's security settings and enter it here.",
     u"https://login.aol.com/account/security"},
    {u"fastmail", {u"fastmail.com", u"fastmail.fm"}, u"imap.fastmail.com", u"smtp.fastmail.com", 465, true,
     u"Fastmail needs an app password with IMAP and SMTP access. Create one in Fastmail's settings under "
     "Privacy & Security and enter it here.",
     u"https://app.fastmail.com/settings/security/apps"},
    {u"yandex", {u"yandex.com", u"yandex.ru", u"ya.ru"}, u"imap.yandex.com", u"smtp.yandex.com", 465, true,
     u"Yandex Mail needs an app password for mail. Create one in your Yandex ID security settings and enter it here.",
     u"https://id.yandex.com/security/app-passwords"},
    {u"mailru", {u"mail.ru", u"inbox.ru", u"list.ru", u"bk.ru"}, u"imap.mail.ru", u"smtp.mail.ru", 465, true,
     u"Mail.ru needs a password for external apps. Create one in your Mail.ru security settings and enter it here.",
     u"https://account.mail.ru/user/2-step-auth/passwords/"},
    {u"gmx", {u"gmx.com", u"gmx.net", u"gmx.de", u"gmx.at", u"gmx.ch"}, u"imap.gmx.net", u"mail.gmx.net", 587, false,
     u"Turn on access by IMAP in your GMX settings first; then enter your GMX password here.", nullptr},
    {u"webde", {u"web.de"}, u"imap.web.de", u"smtp.web.de", 587, false,
     u"Turn on access by IMAP in your WEB.DE settings first; then enter your WEB.DE password here.", nullptr},
    {u"zoho", {u"zoho.com", u"zohomail.com", u"zoho.eu"}, u"imap.zoho.com", u"smtp.zoho.com", 465, true,
     u"Turn on IMAP access in Zoho Mail's settings. With two-factor sign-in, use an app-specific password.",
     u"https://accounts.zoho.com/home#security/app_password"},
    {u"mailboxorg", {u"mailbox.org"}, u"imap.mailbox.org", u"smtp.mailbox.org", 465, true, nullptr, nullptr},
    {u"posteo", {u"posteo.de", u"posteo.net"}, u"posteo.de", u"posteo.de", 587, false, nullptr, nullptr},
};

// A template because the domain lists come both as plain arrays and as initializer_lists.
template<typename List>
bool listed(const List &domains, QStringView domain)
{
    for (const char16_t *d : domains) {
        if (domain == QStringView(d))
            return true;
    }
    return false;
}

// Limited to ASCII on purpose of the host check: QChar's own letter test would let "ü" through. An
// international name passes in its "xn--" form.
bool isLetterOrDigit(QChar c)
{
    return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9');
}

} // namespace

bool isEmailAddress(QStringView address)
{
    if (address.isEmpty() || address.size() > kAddressChars)
        return false;
    // -1 means that no "@" has been seen yet.
    qsizetype at = -1;
    bool dotAfterAt = false;
    for (qsizetype i = 0; i < address.size(); ++i) {
        const QChar c = address[i];
        if (c.isSpace() || c.category() == QChar::Other_Control)
            return false;
        if (c == u'@') {
            if (at >= 0)
                return false;
            at = i;
        } else if (c == u'.' && at >= 0 && i > at + 1 && i + 1 < address.size()) {
            dotAfterAt = true;
        }
    }
    // at > 0 also demands at least one character before the "@".
    return at > 0 && dotAfterAt;
}

bool isHostName(QStringView host)
{
    // The dot is required, so a single-label name such as "localhost" is refused.
    if (host.isEmpty() || host.size() > 253 || !host.contains(u'.'))
        return false;
    qsizetype labelStart = 0;
    // Runs one step past the end, so that the last label is closed by the same code as those
    // followed by a dot. The size test comes first to avoid reading beyond the text.
    for (qsizetype i = 0; i <= host.size(); ++i) {
        if (i < host.size() && host[i] != u'.') {
            if (!isLetterOrDigit(host[i]) && host[i] != u'-')
                return false;
            continue;
        }
        const qsizetype length = i - labelStart;
        // The empty-label test must stay in front. For "a." the second label starts at index 2,
        // the size of the text, and host[labelStart] would read past the end.
        if (length < 1 || length > 63 || host[labelStart] == u'-' || host[i - 1] == u'-')
            return false;
        labelStart = i + 1;
    }
    return true;
}

QJsonObject discover(const QString &address, bool googleSignIn)
{
    const QString domain = address.mid(address.lastIndexOf(u'@') + 1).toLower();
    if (listed(kMicrosoftDomains, domain))
        return {{u"provider"_s, u"microsoft"_s}, {u"oauth"_s, true}};
    // The disclosure is included even when googleSignIn is false; that flag changes the "oauth"
    // member alone.
    if (listed(kGoogleDomains, domain))
        return {{u"provider"_s, u"google"_s}, {u"oauth"_s, googleSignIn}, {u"disclosure"_s, kGoogleDisclosure}};

    // Shared by table hits and guesses. Neither kind carries an "oauth" member.
    QJsonObject result{{u"imap_port"_s, 993}, {u"username"_s, address}};
    for (const Imap &entry : kImap) {
        if (!listed(entry.domains, domain))
            continue;
        result.insert(u"provider"_s, QString::fromUtf16(entry.provider));
        result.insert(u"imap_host"_s, QString::fromUtf16(entry.imapHost));
        result.insert(u"smtp_host"_s, QString::fromUtf16(entry.smtpHost));
        result.insert(u"smtp_port"_s, entry.smtpPort);
        result.insert(u"smtp_ssl"_s, entry.smtpSsl);
        if (entry.help)
            result.insert(u"help"_s, QString::fromUtf16(entry.help));
        if (entry.helpUrl)
            result.insert(u"help_url"_s, QString::fromUtf16(entry.helpUrl));
        result.insert(u"guessed"_s, false);
        return result;
    }
    result.insert(u"provider"_s, u"imap"_s);
    result.insert(u"imap_host"_s, u"imap."_s + domain);
    result.insert(u"smtp_host"_s, u"smtp."_s + domain);
    result.insert(u"smtp_port"_s, 587);
    result.insert(u"smtp_ssl"_s, false);
    result.insert(u"guessed"_s, true);
    return result;
}

} // namespace discovery
