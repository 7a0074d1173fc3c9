// Address lists as they come from mail headers: the input bytes are the list
// (UTF-8, invalid sequences replaced).
#include "person.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString text = QString::fromUtf8(reinterpret_cast<const char *>(data), qsizetype(size));
    const QList<Person> people = parsePeople(text);
    for (const Person &person : people) {
        if (person.displayName().isEmpty())
            __builtin_trap();
        // Every part comes from the text; nothing is made up.
        if (!text.contains(person.address) || person.text().isEmpty())
            __builtin_trap();
        (void)initials(person.name, person.address);
    }
    if (!people.isEmpty() && people.size() > text.count(u',') + 1)
        __builtin_trap();
    (void)parsePerson(text);
    return 0;
}
