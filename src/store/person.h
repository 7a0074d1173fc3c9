#pragma once

#include <QColor>
#include <QList>
#include <QString>

// A display name and an address, either of which may be empty.
struct Person
{
    QString name;
    QString address;

    // Name <address>, the address alone, or the name alone.
    QString text() const;
    // The name, or the address when there is no name.
    QString displayName() const { return name.isEmpty() ? address : name; }
    bool operator==(const Person &) const = default;
};

// One address text: "Name" <a@b>, Name <a@b>, a@b, or a bare name.
Person parsePerson(QStringView text);
// A comma-separated address list; commas inside quoted names do not split.
QList<Person> parsePeople(QStringView text);

// A 31-bit hash of the lower-cased text, the same on every run and machine.
int stableHash(QStringView text);

struct AvatarColors
{
    QColor background;
    QColor text;
};
// The badge colours for a key (an address, or a name), for a light or dark palette.
AvatarColors avatarColors(QStringView key, bool dark);

// One or two upper-cased initials from the name, else the first character of
// the address, else "?". Characters are user-perceived ones (grapheme clusters).
QString initials(QStringView name, QStringView address);
