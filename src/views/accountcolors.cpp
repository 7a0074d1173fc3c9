/*
 * Gives each mailbox address one of eight colours. registerAccounts fills a table shared by the
 * whole process, and accountColor looks addresses up in it, so a colour follows the list only
 * after registration.
 */
#include "accountcolors.h"

#include "person.h"

#include <QHash>

namespace {

QHash<QString, int> &accountSlots()
{
    static QHash<QString, int> table;
    return table;
}

QString addressText(const QJsonValue &value)
{
    if (value.isString())
        return value.toString();
    if (value.isDouble())
        return QString::number(value.toDouble());
    if (value.isBool())
        return value.toBool() ? QStringLiteral("true") : QStringLiteral("false");
    return QStringLiteral("null");
}

} // namespace

void registerAccounts(const RecordList &mailboxes)
{
    QHash<QString, int> &table = accountSlots();
    table.clear();
    for (const Record &mailbox : mailboxes) {
        const QString key = addressText(mailbox.value(u"address")).toLower();
        // The size before the insertion is the next free slot; a repeated address keeps its first
        // slot and uses up none.
        if (!table.contains(key))
            table.insert(key, int(table.size()));
    }
}

QColor accountColor(QStringView address)
{
    static const QRgb colours[8] = {0x0B6E75, 0x6B4FBB, 0xC05717, 0x2B7BB9, 0xB1336F, 0x3B8A3E, 0x8A6D1C, 0x5C6BC0};
    const QHash<QString, int> &table = accountSlots();
    const auto it = table.constFind(address.toString().toLower());
    const int slot = it != table.constEnd() ? *it : stableHash(address);
    // Colours repeat after eight slots: slot 9 gets the colour of slot 1.
    return QColor(colours[slot % 8]);
}
