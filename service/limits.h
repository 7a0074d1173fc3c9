#pragma once

#include <QtGlobal>

// What one request may carry and one answer may hold. A hostile account must not
// be able to make every later list page of other accounts arbitrarily large.
namespace limits {

inline constexpr qint64 kRequestBytes = 40 * 1024 * 1024;
inline constexpr qsizetype kDraftRequestBytes = 8 * 1024 * 1024;
inline constexpr qsizetype kSubjectChars = 2000;
inline constexpr qsizetype kAddressListChars = 20000;
inline constexpr qsizetype kRecipients = 500;
inline constexpr qsizetype kBodyChars = 1000 * 1000;
inline constexpr qsizetype kHtmlChars = 4 * 1000 * 1000;
inline constexpr qint64 kDraftsPerAccount = 10000;
inline constexpr qsizetype kAttachments = 20;
inline constexpr qsizetype kAttachmentNameChars = 255;
inline constexpr qsizetype kSignatureChars = 10000;
inline constexpr qint64 kAttachmentBytes = 25 * 1024 * 1024; // all files of one message together
// A list page ends at this many characters of record text, or at its count,
// whichever comes first; it always holds at least one record.
inline constexpr qsizetype kPageChars = 4 * 1024 * 1024;

} // namespace limits
