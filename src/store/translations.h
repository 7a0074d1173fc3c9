#pragma once

#include <QString>

// The translators of the process. They are installed as the application
// object is made (every program linking the store: the app, its message
// windows and the tests), so a plural form reads right in English too.
namespace Translations {

// Set to anything but "0", the texts are shown in the pseudo-locale: each
// lengthened by about 40 % and wrapped in ⟦ ⟧, so an untranslated text or a
// clipped layout shows at a glance.
inline constexpr char kPseudoVariable[] = "PELLMORA_PSEUDO_LOCALE";

inline constexpr QChar kPseudoOpen = QChar(0x27E6);
inline constexpr QChar kPseudoClose = QChar(0x27E7);

// The pseudo-locale's form of a source text: letters accented, placeholders
// (%1, %n, %L1), mnemonics (&&, the letter after &), markup tags and
// entities kept as they are.
QString pseudo(QStringView source);

// Whether the pseudo-locale was asked for and installed.
bool pseudoLocale();

} // namespace Translations
