#include "codes/indexation.h"

#include <algorithm>
#include <exception>
#include <limits>
#include <map>
#include <thread>
#include <vector>

#include "codes/classement.h"
#include "codes/instruction.h"
#include "codes/numero.h"

namespace ordalis::codes {
namespace {

using Json = nlohmann::json;

std::string_view element_texte(const Json& entree, std::size_t position) {
  if (!entree.is_array() || entree.size() <= position) return {};
  const Json& v = entree[position];
  return v.is_string() ? std::string_view(v.get_ref<const std::string&>()) : std::string_view();
}

// Un entier JSON dans l'intervalle d'un i64 (négatif compris) ; -1 pour tout le reste (3.0 aussi).
std::int64_t element_section(const Json& entree) {
  if (!entree.is_array() || entree.size() <= 4) return -1;
  const Json& v = entree[4];
  if (v.is_number_unsigned()) {
    auto u = v.get<std::uint64_t>();
    return u <= static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max()) ? static_cast<std::int64_t>(u)
                                                                                     : -1;
  }
  if (v.is_number_integer()) return v.get<std::int64_t>();
  return -1;
}

// Annule la transaction encore ouverte quand on sort sans l'avoir validée, exception comprise.
class Transaction {
 public:
  explicit Transaction(sqlite3* db) : db_(db) {}
  ~Transaction() {
    if (sqlite3_get_autocommit(db_) == 0) sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
  }

 private:
  sqlite3* db_;
};

Statut executer(sqlite3* db, std::string_view sql, std::string_view slug, const std::string* version = nullptr) {
  Instruction ins;
  int r = ins.preparer(db, sql);
  if (r == SQLITE_OK) r = lier_texte(ins.get(), 1, slug);
  if (r == SQLITE_OK && version) r = lier_texte(ins.get(), 2, *version);
  if (r == SQLITE_OK) r = sqlite3_step(ins.get());
  if (r != SQLITE_DONE && r != SQLITE_ROW) return Statut::erreur(erreur_texte(db, r));
  return Statut::ok();
}

}  // namespace

std::string titres_section(const std::vector<SectionDeCode>& sections, std::int64_t s) {
  std::vector<const std::string*> chaine;
  const auto n = static_cast<std::int64_t>(sections.size());
  while (s >= 0 && s < n && chaine.size() < sections.size()) {
    chaine.push_back(&sections[static_cast<std::size_t>(s)].titre);
    s = sections[static_cast<std::size_t>(s)].parent;
  }
  std::string titres;
  for (auto it = chaine.rbegin(); it != chaine.rend(); ++it) {
    if (it != chaine.rbegin()) titres += " \u203A ";
    titres += **it;
  }
  return titres;
}

namespace {

Resultat<CodeLu> lire_code(std::string_view texte, std::optional<std::string_view> slug_attendu) {
  auto lu = visiter_code(texte);
  if (!lu.est_ok()) return Statut::erreur("code illisible : " + lu.texte());
  if (slug_attendu && lu.valeur().slug != *slug_attendu) return Statut::erreur("fichier inattendu");
  return lu;
}

// Ce que chaque article demande avant d'être écrit : sa chaîne de titres, son numéro normalisé, son
// texte compressé.
struct Prepare {
  std::string chaine, normal, garde;
};

// Préparé sur plusieurs fils, à part de la base : la compression des textes pèserait sinon autant
// que les écritures elles-mêmes. Chaque fil prend une plage d'articles.
std::vector<Prepare> preparer_articles(const CodeLu& code) {
  std::vector<Prepare> prepares(code.articles.size());
  const std::size_t n = prepares.size();
  const std::size_t fils = n < 2000 ? 1 : std::clamp<std::size_t>(std::thread::hardware_concurrency(), 1, 4);
  // Une exception d'un fil (mémoire épuisée) repart du fil appelant, comme sans les aides.
  std::vector<std::exception_ptr> erreurs(fils);
  const auto preparer = [&](std::size_t f) {
    try {
      for (std::size_t k = n * f / fils; k < n * (f + 1) / fils; ++k) {
        const Json& entree = code.articles[k];
        prepares[k].chaine = titres_section(code.sections, element_section(entree));
        prepares[k].normal = normaliser_num(element_texte(entree, 0));
        prepares[k].garde = compresser_texte(element_texte(entree, 1));
      }
    } catch (...) {
      erreurs[f] = std::current_exception();
    }
  };
  std::vector<std::thread> aides;
  for (std::size_t f = 1; f < fils; ++f) aides.emplace_back(preparer, f);
  preparer(0);
  for (std::thread& t : aides) t.join();
  for (const std::exception_ptr& e : erreurs)
    if (e) std::rethrow_exception(e);
  return prepares;
}

// Les trois écritures d'un article : `nums` d'abord, dont le rowid devient celui de `textes` et de
// `art` (la recherche par numéro va ainsi de l'une à l'autre sans parcourir toute la table plein
// texte), et une ligne de `titres` par chaîne de titres nouvelle pour ce code.
class EcritureArticles {
 public:
  explicit EcritureArticles(sqlite3* db) : db_(db) {}

  int preparer() {
    int r = art_.preparer(db_, "INSERT INTO art (rowid, slug, i, num, texte, titres) VALUES (?6, ?1, ?2, ?3, ?4, ?5)");
    if (r == SQLITE_OK) r = nums_.preparer(db_, "INSERT INTO nums (slug, i, num) VALUES (?1, ?2, ?3)");
    if (r == SQLITE_OK)
      r = textes_.preparer(db_, "INSERT INTO textes (id, slug, i, num, texte, titres) VALUES (?1, ?2, ?3, ?4, ?5, ?6)");
    if (r == SQLITE_OK) r = titres_.preparer(db_, "INSERT INTO titres (slug, texte) VALUES (?1, ?2)");
    return r;
  }

  // SQLITE_DONE, ou le code de l'erreur (le message est alors sur la connexion).
  int ecrire(std::string_view slug, std::int64_t i, std::string_view numero, std::string_view texte,
             const Prepare& prepare) {
    if (slug != slug_titres_) {
      titres_ecrits_.clear();
      slug_titres_ = std::string(slug);
    }
    int r = SQLITE_DONE;
    auto [titre, nouveau] = titres_ecrits_.try_emplace(prepare.chaine, 0);
    if (nouveau) {
      r = lier_texte(titres_.get(), 1, slug);
      if (r == SQLITE_OK) r = lier_texte(titres_.get(), 2, prepare.chaine);
      if (r == SQLITE_OK) r = sqlite3_step(titres_.get());
      sqlite3_reset(titres_.get());
      if (r != SQLITE_DONE) {
        titres_ecrits_.erase(titre);
        return r;
      }
      titre->second = sqlite3_last_insert_rowid(db_);
    }
    sqlite3_stmt* a = art_.get();
    sqlite3_stmt* n = nums_.get();
    sqlite3_stmt* t = textes_.get();
    r = lier_texte(n, 1, slug);
    if (r == SQLITE_OK) r = sqlite3_bind_int64(n, 2, i);
    if (r == SQLITE_OK) r = lier_texte(n, 3, prepare.normal);
    if (r == SQLITE_OK) r = sqlite3_step(n);
    const sqlite3_int64 id = sqlite3_last_insert_rowid(db_);
    if (r == SQLITE_DONE) r = sqlite3_bind_int64(t, 1, id);
    if (r == SQLITE_OK) r = lier_texte(t, 2, slug);
    if (r == SQLITE_OK) r = sqlite3_bind_int64(t, 3, i);
    if (r == SQLITE_OK) r = lier_texte(t, 4, numero);
    if (r == SQLITE_OK)
      r = sqlite3_bind_blob(t, 5, prepare.garde.data(), static_cast<int>(prepare.garde.size()), SQLITE_STATIC);
    if (r == SQLITE_OK) r = sqlite3_bind_int64(t, 6, titre->second);
    if (r == SQLITE_OK) r = sqlite3_step(t);
    if (r == SQLITE_DONE) r = lier_texte(a, 1, slug);
    if (r == SQLITE_OK) r = sqlite3_bind_int64(a, 2, i);
    if (r == SQLITE_OK) r = lier_texte(a, 3, numero);
    if (r == SQLITE_OK) r = lier_texte(a, 4, texte);
    if (r == SQLITE_OK) r = lier_texte(a, 5, prepare.chaine);
    if (r == SQLITE_OK) r = sqlite3_bind_int64(a, 6, id);
    if (r == SQLITE_OK) r = sqlite3_step(a);
    sqlite3_reset(a);
    sqlite3_reset(n);
    sqlite3_reset(t);
    return r;
  }

 private:
  sqlite3* db_;
  Instruction art_, nums_, textes_, titres_;
  std::string slug_titres_;
  std::map<std::string, sqlite3_int64> titres_ecrits_;
};

// Toutes les lignes du code remplacées et sa version notée, en une transaction.
Resultat<std::int64_t> ecrire_code(sqlite3* db, const CodeLu& code) {
  const std::vector<Prepare> prepares = preparer_articles(code);
  int r = sqlite3_exec(db, "BEGIN DEFERRED", nullptr, nullptr, nullptr);
  if (r != SQLITE_OK) return Statut::erreur(erreur_texte(db, r));
  Transaction transaction(db);

  // L'index plein texte s'ôte avec les valeurs mêmes qu'il a indexées, relues par la vue, avant
  // que le texte gardé ne parte.
  Statut s = executer(db,
                      "INSERT INTO art (art, rowid, slug, i, num, texte, titres) "
                      "SELECT 'delete', id, slug, i, num, texte, titres FROM contenu WHERE slug = ?1",
                      code.slug);
  for (const char* sql : {"DELETE FROM textes WHERE slug = ?1", "DELETE FROM titres WHERE slug = ?1",
                          "DELETE FROM nums WHERE slug = ?1"}) {
    if (s.est_ok()) s = executer(db, sql, code.slug);
  }
  if (!s.est_ok()) return s;
  {
    EcritureArticles ecriture(db);
    r = ecriture.preparer();
    if (r != SQLITE_OK) return Statut::erreur(erreur_texte(db, r));
    std::int64_t i = 0;
    for (const Json& entree : code.articles) {
      r = ecriture.ecrire(code.slug, i, element_texte(entree, 0), element_texte(entree, 1),
                          prepares[static_cast<std::size_t>(i)]);
      if (r != SQLITE_DONE) return Statut::erreur(erreur_texte(db, r));
      ++i;
    }
  }
  s = executer(db, "INSERT OR REPLACE INTO codes (slug, version) VALUES (?1, ?2)", code.slug, &code.version);
  if (!s.est_ok()) return s;
  r = sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
  if (r != SQLITE_OK) return Statut::erreur(erreur_texte(db, r));
  return static_cast<std::int64_t>(code.articles.size());
}

}  // namespace

Statut reprendre_lignes_claires(sqlite3* db, const std::string& table) {
  int r = sqlite3_exec(db, "DELETE FROM nums", nullptr, nullptr, nullptr);
  if (r != SQLITE_OK) return Statut::erreur(erreur_texte(db, r));
  EcritureArticles ecriture(db);
  Instruction lecture;
  r = ecriture.preparer();
  // Dans l'ordre des rowid d'avant : à rang égal, les réponses gardent l'ordre qu'elles avaient.
  if (r == SQLITE_OK)
    r = lecture.preparer(db, "SELECT slug, i, num, texte, titres FROM \"" + table + "\" ORDER BY rowid");
  if (r != SQLITE_OK) return Statut::erreur(erreur_texte(db, r));
  sqlite3_stmt* st = lecture.get();
  while ((r = sqlite3_step(st)) == SQLITE_ROW) {
    // Une ligne sans code ou sans position n'était trouvable par aucune recherche : elle ne suit pas.
    auto slug = colonne_texte(st, 0);
    if (!slug || sqlite3_column_type(st, 1) != SQLITE_INTEGER) continue;
    const std::string numero = colonne_texte(st, 2).value_or("");
    const std::string texte = colonne_texte(st, 3).value_or("");
    Prepare prepare{colonne_texte(st, 4).value_or(""), normaliser_num(numero), compresser_texte(texte)};
    r = ecriture.ecrire(*slug, sqlite3_column_int64(st, 1), numero, texte, prepare);
    if (r != SQLITE_DONE) return Statut::erreur(erreur_texte(db, r));
  }
  if (r != SQLITE_DONE) return Statut::erreur(erreur_texte(db, r));
  return Statut::ok();
}

Resultat<std::int64_t> indexer_code(sqlite3* db, std::string_view texte, std::optional<std::string_view> slug_attendu) {
  auto code = lire_code(texte, slug_attendu);
  if (!code.est_ok()) return code.statut();
  return ecrire_code(db, code.valeur());
}

Resultat<std::int64_t> tache_indexer(BaseCodes& base, std::string_view texte,
                                     std::optional<std::string_view> slug_attendu) {
  std::optional<Resultat<std::int64_t>> resultat;
  Statut s = base.utiliser([&](sqlite3* db) {
    auto code = lire_code(texte, slug_attendu);
    resultat = code.est_ok() ? ecrire_code(db, code.valeur()) : Resultat<std::int64_t>(code.statut());
    if (resultat->est_ok()) base.noter_version(code.valeur().slug, code.valeur().version);
    return resultat->statut();
  });
  if (!s.est_ok()) return s;
  return *resultat;
}

}  // namespace ordalis::codes
