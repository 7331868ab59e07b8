/*
 * Turns the text of one Code into a CodeLu in a single left-to-right pass, or into the first fault
 * met with its line and column. The reading methods share one cursor: each starts at its value, or
 * at the blanks before it, and leaves the cursor just after it. The four known fields go through
 * typed readers, while articles and unknown members go through a general JSON reader. Faults
 * travel as an exception that visiter_code turns into a Statut. UTF-8 has to be checked before the
 * parse, because string bytes are then copied unexamined.
 */
#include "codes/code.h"

#include <charconv>
#include <cstdlib>
#include <optional>

#include "codes/utf8.h"

namespace ordalis::codes {
namespace {

using Json = nlohmann::json;
// The test is strictly greater, so a container counted at depth 128 is read and one at 129 is
// refused.
constexpr int kProfondeurMax = 128;  // au-delà, la récursion pourrait épuiser la pile
// The order matters: an index here is also the case number in lire_champ, the position in the
// array form and the order in which missing fields are reported.
constexpr const char* kChamps[4] = {"slug", "version", "sections", "articles"};

struct Faute {
  std::string texte;
};

// Analyseur JSON strict qui sait où il en est : chaque faute porte sa ligne et sa colonne.
class Lecteur {
 public:
  explicit Lecteur(std::string_view t) : t_(t) {}

  CodeLu lire_code() {
    espaces();
    CodeLu code;
    if (p_ < t_.size() && t_[p_] == '{') {
      lire_forme_objet(code);
    } else if (p_ < t_.size() && t_[p_] == '[') {
      lire_forme_tableau(code);
    } else {
      faute_ici(type_de_valeur_suivante() + ", expected struct Code");
    }
    espaces();
    if (p_ < t_.size()) faute_ici("trailing characters");
    return code;
  }

  // La position d'un octet donné, pour une faute trouvée avant l'analyse (UTF-8).
  [[noreturn]] void faute_a(std::size_t octet, const std::string& texte) {
    while (p_ < octet) avancer();
    faute_ici(texte);
  }

 private:
  // A view, not a copy: the caller's text must outlive the reader, and Nombre::texte points into
  // it too.
  std::string_view t_;
  std::size_t p_ = 0;
  std::size_t ligne_ = 1;
  // Index of the first byte of the current line; columns are byte distances from it.
  std::size_t debut_ligne_ = 0;

  // Reads the current byte, so the cursor must not be at the end. Every newline has to be passed
  // through here or later positions are wrong; loops that cannot meet one move p_ directly.
  void avancer() {
    if (t_[p_] == '\n') {
      ++ligne_;
      debut_ligne_ = p_ + 1;
    }
    ++p_;
  }
  // Faute au caractère suivant, ou juste après le dernier lu quand le texte est fini.
  [[noreturn]] void faute_ici(const std::string& texte) {
    signaler(texte, p_ < t_.size() ? p_ - debut_ligne_ + 1 : p_ - debut_ligne_);
  }
  // Faute juste après ce qui vient d'être lu (accolade, crochet, clé).
  [[noreturn]] void faute_apres(const std::string& texte) { signaler(texte, p_ - debut_ligne_); }
  [[noreturn]] void signaler(const std::string& texte, std::size_t colonne) {
    throw Faute{texte + " at line " + std::to_string(ligne_) + " column " + std::to_string(colonne)};
  }

  void espaces() {
    while (p_ < t_.size()) {
      char c = t_[p_];
      if (c != ' ' && c != '\t' && c != '\n' && c != '\r') break;
      avancer();
    }
  }
  char suivant() {
    if (p_ >= t_.size()) faute_ici("EOF while parsing a value");
    return t_[p_];
  }
  void attendre(char c, const char* texte) {
    espaces();
    if (p_ >= t_.size()) faute_ici(std::string("EOF while parsing ") + texte);
    if (t_[p_] != c) faute_ici(std::string("expected `") + c + "`");
    avancer();
  }

  // Returns only the start of the message, to which callers add what they expected. At the end of
  // the text, or on a byte that cannot begin a value, it throws itself and the caller's wording is
  // not used.
  std::string type_de_valeur_suivante() {
    if (p_ >= t_.size()) faute_ici("EOF while parsing a value");
    switch (t_[p_]) {
      case '{': return "invalid type: map";
      case '[': return "invalid type: sequence";
      case '"': return "invalid type: string";
      case 't':
      case 'f': return "invalid type: boolean";
      case 'n': return "invalid type: null";
      default:
        if (t_[p_] == '-' || (t_[p_] >= '0' && t_[p_] <= '9')) return "invalid type: number";
        faute_ici("expected value");
    }
  }

  // ---- valeurs JSON

  void lire_litteral(std::string_view mot) {
    // Nothing is consumed before the comparison, so the fault points at the first letter. What
    // follows the word is left to the caller: in truex, the x is refused as a missing comma or
    // bracket.
    if (t_.substr(p_, mot.size()) != mot) faute_ici("expected value");
    for (std::size_t k = 0; k < mot.size(); ++k) avancer();
  }

  unsigned lire_hex4() {
    unsigned v = 0;
    for (int k = 0; k < 4; ++k) {
      if (p_ >= t_.size()) faute_ici("EOF while parsing a string");
      char c = t_[p_];
      unsigned d;
      if (c >= '0' && c <= '9') d = c - '0';
      else if (c >= 'a' && c <= 'f') d = c - 'a' + 10;
      else if (c >= 'A' && c <= 'F') d = c - 'A' + 10;
      else faute_ici("invalid escape");
      // Four digits keep v at or below 0xFFFF. For 00e9 it goes 0, 0, 14, then 14 * 16 + 9 = 233.
      v = v * 16 + d;
      avancer();
    }
    return v;
  }

  // Expects a code point that is not a surrogate; lire_chaine has already refused or paired those.
  // For 0xE9 the second branch writes 0xC0 | 3 = C3, then 0x80 | 0x29 = A9.
  static void ajouter_utf8(std::string& s, unsigned cp) {
    if (cp < 0x80) {
      s += static_cast<char>(cp);
    } else if (cp < 0x800) {
      s += static_cast<char>(0xC0 | (cp >> 6));
      s += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
      s += static_cast<char>(0xE0 | (cp >> 12));
      s += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
      s += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
      s += static_cast<char>(0xF0 | (cp >> 18));
      s += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
      s += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
      s += static_cast<char>(0x80 | (cp & 0x3F));
    }
  }

  // The cursor must be on the opening quote. Runs of ordinary bytes are copied in one go, and the
  // loop stops only for a quote, a backslash, a control byte or the end.
  std::string lire_chaine() {
    avancer();  // le guillemet ouvrant
    std::string s;
    for (;;) {
      std::size_t debut = p_;
      while (p_ < t_.size()) {
        // Without the unsigned conversion, bytes from 0x80 up could be negative where char is
        // signed, and accented letters would be taken for control characters.
        unsigned char c = static_cast<unsigned char>(t_[p_]);
        if (c == '"' || c == '\\' || c < 0x20) break;
        ++p_;  // ni saut de ligne ni guillemet : la ligne ne change pas
      }
      s.append(t_.substr(debut, p_ - debut));
      if (p_ >= t_.size()) faute_ici("EOF while parsing a string");
      char c = t_[p_];
      if (c == '"') {
        avancer();
        return s;
      }
      if (c != '\\') faute_ici("control character (\\u0000-\\u001F) found while parsing a string");
      avancer();
      if (p_ >= t_.size()) faute_ici("EOF while parsing a string");
      char e = t_[p_];
      avancer();
      switch (e) {
        case '"': s += '"'; break;
        case '\\': s += '\\'; break;
        case '/': s += '/'; break;
        case 'b': s += '\b'; break;
        case 'f': s += '\f'; break;
        case 'n': s += '\n'; break;
        case 'r': s += '\r'; break;
        case 't': s += '\t'; break;
        case 'u': {
          unsigned cp = lire_hex4();
          // A low half may only appear as the second of a pair, which is read below; met first, it
          // is refused.
          if (cp >= 0xDC00 && cp <= 0xDFFF) faute_ici("lone leading surrogate in hex escape");
          if (cp >= 0xD800 && cp <= 0xDBFF) {
            if (t_.substr(p_, 2) != "\\u") faute_ici("unexpected end of hex escape");
            avancer();
            avancer();
            unsigned bas = lire_hex4();
            if (bas < 0xDC00 || bas > 0xDFFF) faute_ici("lone leading surrogate in hex escape");
            // Each half carries ten bits above 0x10000. For D83D then DE00: 0x10000 + (0x3D << 10)
            // + 0x200 = 0x1F600.
            cp = 0x10000 + ((cp - 0xD800) << 10) + (bas - 0xDC00);
          }
          ajouter_utf8(s, cp);
          break;
        }
        default: faute_ici("invalid escape");
      }
    }
  }

  struct Nombre {
    std::string_view texte;
    bool entier;  // ni fraction ni exposant
  };

  // Checks the JSON number grammar without converting, and must be called on a minus sign or a
  // digit. The result is a view of the source text.
  Nombre lire_nombre_brut() {
    std::size_t debut = p_;
    auto chiffres = [&] {
      std::size_t d = p_;
      while (p_ < t_.size() && t_[p_] >= '0' && t_[p_] <= '9') ++p_;
      return p_ > d;
    };
    if (t_[p_] == '-') ++p_;
    // A leading zero ends the integer part. For 012 the number is 0, and the caller then faults on
    // the 1 where it wants a separator.
    if (p_ < t_.size() && t_[p_] == '0') {
      ++p_;
    } else if (!chiffres()) {
      faute_ici("invalid number");
    }
    bool entier = true;
    if (p_ < t_.size() && t_[p_] == '.') {
      ++p_;
      entier = false;
      if (!chiffres()) faute_ici("invalid number");
    }
    if (p_ < t_.size() && (t_[p_] == 'e' || t_[p_] == 'E')) {
      ++p_;
      entier = false;
      if (p_ < t_.size() && (t_[p_] == '+' || t_[p_] == '-')) ++p_;
      if (!chiffres()) faute_ici("invalid number");
    }
    return {t_.substr(debut, p_ - debut), entier};
  }

  Json lire_nombre() {
    Nombre n = lire_nombre_brut();
    const char* a = n.texte.data();
    const char* b = a + n.texte.size();
    // Integers try the signed type first, then the unsigned one, and fall back to double. So
    // 9223372036854775808, one past the signed maximum, stays exact as unsigned, while
    // 18446744073709551616 becomes a double.
    if (n.entier) {
      std::int64_t i;
      if (std::from_chars(a, b, i).ec == std::errc()) return Json(static_cast<Json::number_integer_t>(i));
      std::uint64_t u;
      if (n.texte[0] != '-' && std::from_chars(a, b, u).ec == std::errc()) {
        return Json(static_cast<Json::number_unsigned_t>(u));
      }
    }
    // The copy supplies the terminating null that strtod needs; the view runs straight on into the
    // rest of the text.
    double d = std::strtod(std::string(n.texte).c_str(), nullptr);
    return Json(d);
  }

  // The argument is the depth counted for the container around this value; an array or object
  // found here counts one more, which its own reader checks against the limit.
  Json lire_valeur(int profondeur) {
    espaces();
    char c = suivant();
    switch (c) {
      case '"': return Json(lire_chaine());
      case '{': return lire_objet(profondeur + 1);
      case '[': return lire_tableau(profondeur + 1);
      case 't': lire_litteral("true"); return Json(true);
      case 'f': lire_litteral("false"); return Json(false);
      case 'n': lire_litteral("null"); return Json(nullptr);
      default:
        if (c == '-' || (c >= '0' && c <= '9')) return lire_nombre();
        faute_ici("expected value");
    }
  }

  Json lire_tableau(int profondeur) {
    if (profondeur > kProfondeurMax) faute_ici("recursion limit exceeded");
    avancer();
    Json tableau = Json::array();
    espaces();
    if (suivant() == ']') {
      avancer();
      return tableau;
    }
    for (;;) {
      tableau.push_back(lire_valeur(profondeur));
      if (!suite_tableau()) return tableau;
    }
  }

  // Après un élément : vrai s'il en vient un autre (« , »), faux au « ] » (consommé).
  bool suite_tableau() {
    espaces();
    if (p_ >= t_.size()) faute_ici("EOF while parsing a list");
    char c = t_[p_];
    if (c == ']') {
      avancer();
      return false;
    }
    if (c != ',') faute_ici("expected `,` or `]`");
    avancer();
    espaces();
    if (p_ < t_.size() && t_[p_] == ']') faute_ici("trailing comma");
    return true;
  }

  // Avant une clé : vrai s'il en vient une (curseur sur son guillemet), faux au « } » (consommé).
  bool cle_suivante(bool premiere) {
    espaces();
    if (p_ >= t_.size()) faute_ici("EOF while parsing an object");
    if (!premiere) {
      if (t_[p_] == '}') {
        avancer();
        return false;
      }
      if (t_[p_] != ',') faute_ici("expected `,` or `}`");
      avancer();
      espaces();
      if (p_ < t_.size() && t_[p_] == '}') faute_ici("trailing comma");
    } else if (t_[p_] == '}') {
      avancer();
      return false;
    }
    // The blanks skipped after a comma may have reached the end, so the bound is tested again
    // before the byte is read.
    if (p_ >= t_.size()) faute_ici("EOF while parsing an object");
    if (t_[p_] != '"') faute_ici("key must be a string");
    return true;
  }

  Json lire_objet(int profondeur) {
    if (profondeur > kProfondeurMax) faute_ici("recursion limit exceeded");
    avancer();
    Json objet = Json::object();
    for (bool premiere = true; cle_suivante(premiere); premiere = false) {
      std::string cle = lire_chaine();
      attendre(':', "an object");
      // A repeated key overwrites the earlier value, so {"a":1,"a":2} keeps 2. Only the root's
      // known fields refuse duplicates.
      objet[cle] = lire_valeur(profondeur);
    }
    return objet;
  }

  // ---- le Code lui-même

  std::string lire_texte_champ() {
    espaces();
    if (suivant() != '"') faute_ici(type_de_valeur_suivante() + ", expected a string");
    return lire_chaine();
  }

  std::int64_t lire_parent() {
    espaces();
    char c = suivant();
    if (c != '-' && (c < '0' || c > '9')) faute_ici(type_de_valeur_suivante() + ", expected i64");
    // Kept before the number is read, so that a bad value is reported at its first character. A
    // number holds no newline, so ligne_ still matches.
    std::size_t debut = p_ - debut_ligne_ + 1;
    Nombre n = lire_nombre_brut();
    std::int64_t v = 0;
    auto [fin, ec] = std::from_chars(n.texte.data(), n.texte.data() + n.texte.size(), v);
    // Conversion alone is not enough: for 1.5 from_chars stops at the point and reports success
    // with 1. An integer too large for 64 bits fails through ec instead.
    if (!n.entier || ec != std::errc() || fin != n.texte.data() + n.texte.size()) {
      signaler(std::string(n.entier ? "invalid value: integer `" : "invalid type: floating point `") +
                   std::string(n.texte) + "`, expected i64",
               debut);
    }
    return v;
  }

  // Accepts exactly two elements. When suite_tableau returns false the closing bracket has been
  // consumed, so the length faults point at it.
  SectionDeCode lire_section() {
    espaces();
    if (suivant() != '[') faute_ici(type_de_valeur_suivante() + ", expected a section [title, parent]");
    avancer();
    espaces();
    if (suivant() == ']') {
      avancer();
      faute_apres("invalid length 0, expected a section [title, parent]");
    }
    SectionDeCode s;
    s.titre = lire_texte_champ();
    if (!suite_tableau()) faute_apres("invalid length 1, expected a section [title, parent]");
    s.parent = lire_parent();
    if (suite_tableau()) {
      // Two elements are read and a third is announced. The extras are parsed in full only to
      // count them, so a syntax fault inside one is reported before the length: ["T",-1,0,0] gives
      // length 4.
      std::size_t n = 3;
      lire_valeur(0);
      while (suite_tableau()) {
        lire_valeur(0);
        ++n;
      }
      faute_apres("invalid length " + std::to_string(n) + ", expected a section [title, parent]");
    }
    return s;
  }

  std::vector<SectionDeCode> lire_sections() {
    espaces();
    if (suivant() != '[') faute_ici(type_de_valeur_suivante() + ", expected a sequence of sections");
    avancer();
    std::vector<SectionDeCode> sections;
    espaces();
    if (suivant() == ']') {
      avancer();
      return sections;
    }
    // The empty list was handled above, so one element is certain here; suite_tableau refuses a
    // trailing comma.
    do {
      sections.push_back(lire_section());
    } while (suite_tableau());
    return sections;
  }

  std::vector<Json> lire_articles() {
    espaces();
    if (suivant() != '[') faute_ici(type_de_valeur_suivante() + ", expected a sequence of articles");
    avancer();
    std::vector<Json> articles;
    espaces();
    if (suivant() == ']') {
      avancer();
      return articles;
    }
    do {
      // Any JSON value is accepted as an article; its shape is not checked here.
      articles.push_back(lire_valeur(1));
    } while (suite_tableau());
    return articles;
  }

  void lire_champ(int k, CodeLu& code) {
    switch (k) {
      case 0: code.slug = lire_texte_champ(); break;
      case 1: code.version = lire_texte_champ(); break;
      case 2: code.sections = lire_sections(); break;
      default: code.articles = lire_articles(); break;
    }
  }

  void lire_forme_objet(CodeLu& code) {
    avancer();
    bool vus[4] = {false, false, false, false};
    for (bool premiere = true; cle_suivante(premiere); premiere = false) {
      std::string cle = lire_chaine();
      int k = -1;
      for (int j = 0; j < 4; ++j) {
        if (cle == kChamps[j]) k = j;
      }
      // Tested before the colon is consumed, so that the fault lands on the closing quote of the
      // repeated key.
      if (k >= 0 && vus[k]) faute_apres(std::string("duplicate field `") + kChamps[k] + "`");
      attendre(':', "an object");
      if (k < 0) {
        lire_valeur(1);  // membre inconnu : lu pour être sauté, quelle que soit sa valeur
        continue;
      }
      vus[k] = true;
      lire_champ(k, code);
    }
    for (int j = 0; j < 4; ++j) {
      // The cursor is just past the closing brace. If several fields are missing, the first in
      // kChamps order is named.
      if (!vus[j]) faute_apres(std::string("missing field `") + kChamps[j] + "`");
    }
  }

  void lire_forme_tableau(CodeLu& code) {
    avancer();
    const std::string attendu = ", expected struct Code with 4 elements";
    espaces();
    if (suivant() == ']') {
      avancer();
      faute_apres("invalid length 0" + attendu);
    }
    int n = 0;
    bool encore = true;
    // Stops at four fields or at the closing bracket. Exactly four values leave encore false and n
    // at 4, so neither fault below applies; a fifth leaves encore true.
    while (encore && n < 4) {
      lire_champ(n, code);
      ++n;
      encore = suite_tableau();
    }
    if (!encore && n < 4) faute_apres("invalid length " + std::to_string(n) + attendu);
    if (encore) {
      // Plus de quatre valeurs : on les compte pour le dire.
      do {
        lire_valeur(1);
        ++n;
      } while (suite_tableau());
      faute_apres("invalid length " + std::to_string(n) + attendu);
    }
  }
};

}  // namespace

// The only place where Faute is caught. On bad UTF-8, faute_a walks to the offending byte to count
// lines and throws, so lire_code is not reached.
Resultat<CodeLu> visiter_code(std::string_view texte) {
  Lecteur lecteur(texte);
  try {
    if (auto faute = premiere_faute_utf8(texte)) lecteur.faute_a(*faute, "invalid unicode code point");
    return lecteur.lire_code();
  } catch (const Faute& f) {
    return Statut::erreur(f.texte);
  }
}

}  // namespace ordalis::codes
