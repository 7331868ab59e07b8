/*
 * Converts between UTF-8, UTF-32 and ICU's UTF-16 strings, and answers character and case
 * questions through ICU. Case changes work on the whole string, since one character may become
 * several.
 */
#include "codes/unicode.h"

#include <unicode/locid.h>
#include <unicode/uchar.h>
#include <unicode/unistr.h>

namespace ordalis::codes {
namespace {

icu::UnicodeString vers_icu(std::u32string_view texte) {
  return icu::UnicodeString::fromUTF32(reinterpret_cast<const UChar32*>(texte.data()),
                                       static_cast<int32_t>(texte.size()));
}

std::u32string depuis_icu(const icu::UnicodeString& s) {
  std::u32string sortie;
  sortie.reserve(static_cast<std::size_t>(s.length()));
  // moveIndex32 steps over both halves of a surrogate pair, so a character above U+FFFF yields one
  // code point.
  for (int32_t i = 0; i < s.length(); i = s.moveIndex32(i, 1)) sortie.push_back(static_cast<char32_t>(s.char32At(i)));
  return sortie;
}

}  // namespace

std::u32string vers_u32(std::string_view utf8) {
  return depuis_icu(icu::UnicodeString::fromUTF8(icu::StringPiece(utf8.data(), static_cast<int32_t>(utf8.size()))));
}

std::string vers_utf8(std::u32string_view texte) {
  std::string sortie;
  vers_icu(texte).toUTF8String(sortie);
  return sortie;
}

bool est_blanc(char32_t c) { return u_isUWhiteSpace(static_cast<UChar32>(c)); }

bool est_alphanumerique(char32_t c) {
  UChar32 u = static_cast<UChar32>(c);
  // Alphabetic leaves out decimal digits and signs such as "²", hence the category test that
  // follows.
  if (u_hasBinaryProperty(u, UCHAR_ALPHABETIC)) return true;
  int8_t type = u_charType(u);
  return type == U_DECIMAL_DIGIT_NUMBER || type == U_LETTER_NUMBER || type == U_OTHER_NUMBER;
}

std::u32string majuscules(std::u32string_view texte) {
  icu::UnicodeString s = vers_icu(texte);
  s.toUpper(icu::Locale::getRoot());
  return depuis_icu(s);
}

std::u32string minuscules(std::u32string_view texte) {
  icu::UnicodeString s = vers_icu(texte);
  // The root locale keeps the result independent of the user's language; Turkish rules would turn
  // "I" into "ı".
  s.toLower(icu::Locale::getRoot());
  return depuis_icu(s);
}

}  // namespace ordalis::codes
