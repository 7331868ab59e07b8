// Banc de l'index des codes, sur les quatre vrais codes (près de 29 000 articles) :
// - l'indexation par la bibliothèque (lecture stricte, titres, numéros normaux, une transaction par
//   code) contre les mêmes lignes insérées à nu par SQLite, préparées d'avance ;
// - 100 recherches fixes (50 par numéro, 50 par mots) par la bibliothèque (ouverture, verrou,
//   termes, lecture des lignes) contre le même SQL exécuté à nu sur les mêmes lignes ;
// - la taille de l'index par article.
// Chaque mesure est faite deux fois de chaque côté, en alternance ; on garde la meilleure.
#include <sqlite3.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "codes/base.h"
#include "codes/classement.h"
#include "codes/indexation.h"
#include "codes/numero.h"
#include "codes/pack.h"
#include "codes/recherche.h"
#include "codes/termes.h"
#include "requetes_banc.h"
#include "plateforme/linux/fichiers_posix.h"

namespace fs = std::filesystem;
using namespace ordalis;
using namespace ordalis::codes;
using Horloge = std::chrono::steady_clock;

namespace {

const fs::path kSource = ORDALIS_SOURCE;

// Only the resource folder gets a real answer. The data folder is an error because each BaseCodes
// here receives its own folder through a lambda, and no embedded file is offered.
class Ressources : public Emplacements {
 public:
  Resultat<Chemin> dossier_ressources() override { return kSource / "resources"; }
  Resultat<Chemin> dossier_donnees() override { return Statut::erreur("sans objet"); }
  std::optional<std::string> fichier_embarque(std::string_view) override { return std::nullopt; }
};

double ms_depuis(Horloge::time_point debut) {
  return std::chrono::duration<double, std::milli>(Horloge::now() - debut).count();
}

// The process id in the name keeps two runs at once apart, and the folder is emptied so that
// indexing starts from nothing. The cleanup at the end of main rebuilds this same name by hand, so
// both must change together.
fs::path dossier_neuf(const char* nom) {
  fs::path d = fs::temp_directory_path() / ("banc-codes-" + std::to_string(::getpid()) + "-" + nom);
  fs::remove_all(d);
  fs::create_directories(d);
  return d;
}

// Accepts the success codes of prepare and exec (OK) as well as those of step (ROW, DONE), so one
// check serves all three. Call it straight after the SQLite call: sqlite3_errmsg describes the
// latest failure on the connection.
void verifier(int r, sqlite3* db, const char* quoi) {
  if (r != SQLITE_OK && r != SQLITE_DONE && r != SQLITE_ROW) {
    std::fprintf(stderr, "%s : %s\n", quoi, sqlite3_errmsg(db));
    std::exit(1);
  }
}

// Les lignes d'un code, calculées d'avance pour l'insertion à nu.
struct Ligne {
  std::string num, texte, titres, normal, garde;  // garde : le texte compressé tel que stocké
  // An index into CodePrepare::titres, not a database id; inserer_nu turns it into a row id once
  // the titles are inserted.
  std::size_t titre = 0;                          // rang de ses titres parmi ceux du code
};
struct CodePrepare {
  std::string slug, version;
  std::vector<Ligne> lignes;
  std::vector<std::string> titres;  // chaque chaîne de titres une fois, dans l'ordre d'apparition
};

// Does the parsing, normalising and compressing before any clock starts, so the bare side is timed
// on its writes alone. An unreadable code ends the program.
CodePrepare preparer(const std::string& texte) {
  auto lu = visiter_code(texte);
  if (!lu.est_ok()) {
    std::fprintf(stderr, "code illisible : %s\n", lu.texte().c_str());
    std::exit(1);
  }
  CodePrepare c{lu.valeur().slug, lu.valeur().version, {}, {}};
  std::map<std::string, std::size_t> rangs;
  for (const auto& a : lu.valeur().articles) {
    Ligne l;
    // Articles are arrays read by position: 0 the number, 1 the text, 4 the section. A missing or
    // mistyped field leaves its default, yet the row is kept, so a row's position still equals the
    // article's position in the code.
    if (a.is_array() && a.size() > 0 && a[0].is_string()) l.num = a[0];
    if (a.is_array() && a.size() > 1 && a[1].is_string()) l.texte = a[1];
    std::int64_t s = (a.is_array() && a.size() > 4 && a[4].is_number_integer()) ? a[4].get<std::int64_t>() : -1;
    l.titres = titres_section(lu.valeur().sections, s);
    l.normal = normaliser_num(l.num);
    l.garde = compresser_texte(l.texte);
    // The size is read before the push, so it is the index the new string will take. Titles A, B,
    // A give ranks 0, 1, 0: the third call finds A already there, ignores the proposed 2 and
    // pushes nothing.
    auto [it, nouveau] = rangs.try_emplace(l.titres, c.titres.size());
    if (nouveau) c.titres.push_back(l.titres);
    l.titre = it->second;
    c.lignes.push_back(std::move(l));
  }
  return c;
}

// Les mêmes écritures que l'indexation, à nu : lignes, textes compressés et titres calculés d'avance.
void inserer_nu(sqlite3* db, const CodePrepare& c) {
  auto texte = [](sqlite3_stmt* st, int k, const std::string& v) {
    // SQLITE_STATIC makes SQLite keep the pointer without copying, so the bound string must stay
    // alive and unchanged until the statement has run. Everything bound here belongs to c, which
    // outlives the statements.
    sqlite3_bind_text(st, k, v.c_str(), static_cast<int>(v.size()), SQLITE_STATIC);
  };
  auto preparer = [&](const char* sql) {
    sqlite3_stmt* st = nullptr;
    verifier(sqlite3_prepare_v2(db, sql, -1, &st, nullptr), db, sql);
    return st;
  };
  // One transaction for the whole code, as on the library side; without it each INSERT would
  // commit on its own and the commits would dominate the measure.
  verifier(sqlite3_exec(db, "BEGIN DEFERRED", nullptr, nullptr, nullptr), db, "begin");
  // The order matters. The 'delete' command of FTS5 must be given the old column values, which are
  // read from contenu, so it runs before the rows of the other tables go.
  for (const char* sql : {"INSERT INTO art (art, rowid, slug, i, num, texte, titres) "
                          "SELECT 'delete', id, slug, i, num, texte, titres FROM contenu WHERE slug = ?1",
                          "DELETE FROM textes WHERE slug = ?1", "DELETE FROM titres WHERE slug = ?1",
                          "DELETE FROM nums WHERE slug = ?1"}) {
    sqlite3_stmt* st = preparer(sql);
    texte(st, 1, c.slug);
    verifier(sqlite3_step(st), db, "delete");
    sqlite3_finalize(st);
  }
  // Row ids in the same order as c.titres, so that titres[l.titre] is the id of a line's titles.
  std::vector<sqlite3_int64> titres;
  sqlite3_stmt* t = preparer("INSERT INTO titres (slug, texte) VALUES (?1, ?2)");
  for (const std::string& chaine : c.titres) {
    texte(t, 1, c.slug);
    texte(t, 2, chaine);
    verifier(sqlite3_step(t), db, "titres");
    // A statement must be reset before it can be bound and run again; this lets one prepared
    // statement serve the whole loop.
    sqlite3_reset(t);
    titres.push_back(sqlite3_last_insert_rowid(db));
  }
  sqlite3_finalize(t);
  // The row id is parameter ?6 although it comes first in the column list, hence the binding at
  // position 6 below.
  sqlite3_stmt* art = preparer("INSERT INTO art (rowid, slug, i, num, texte, titres) VALUES (?6, ?1, ?2, ?3, ?4, ?5)");
  sqlite3_stmt* nums = preparer("INSERT INTO nums (slug, i, num) VALUES (?1, ?2, ?3)");
  sqlite3_stmt* textes = preparer("INSERT INTO textes (id, slug, i, num, texte, titres) VALUES (?1, ?2, ?3, ?4, ?5, ?6)");
  std::int64_t i = 0;
  for (const Ligne& l : c.lignes) {
    texte(nums, 1, c.slug);
    sqlite3_bind_int64(nums, 2, i);
    texte(nums, 3, l.normal);
    verifier(sqlite3_step(nums), db, "nums");
    sqlite3_reset(nums);
    // The row id that nums has just assigned becomes the key of the same article in textes and
    // art. It must be read before the next insert on this connection, which would replace it.
    const sqlite3_int64 id = sqlite3_last_insert_rowid(db);
    sqlite3_bind_int64(textes, 1, id);
    texte(textes, 2, c.slug);
    sqlite3_bind_int64(textes, 3, i);
    texte(textes, 4, l.num);
    // Bound as a blob with its explicit size, because compressed bytes may contain zeros and are
    // not text.
    sqlite3_bind_blob(textes, 5, l.garde.data(), static_cast<int>(l.garde.size()), SQLITE_STATIC);
    sqlite3_bind_int64(textes, 6, titres[l.titre]);
    verifier(sqlite3_step(textes), db, "textes");
    sqlite3_reset(textes);
    texte(art, 1, c.slug);
    sqlite3_bind_int64(art, 2, i);
    texte(art, 3, l.num);
    texte(art, 4, l.texte);
    texte(art, 5, l.titres);
    sqlite3_bind_int64(art, 6, id);
    verifier(sqlite3_step(art), db, "art");
    sqlite3_reset(art);
    ++i;
  }
  sqlite3_finalize(art);
  sqlite3_finalize(nums);
  sqlite3_finalize(textes);
  // Written in the same transaction as the rows, so the recorded version and the content are
  // committed together or not at all.
  sqlite3_stmt* st = preparer("INSERT OR REPLACE INTO codes (slug, version) VALUES (?1, ?2)");
  texte(st, 1, c.slug);
  texte(st, 2, c.version);
  verifier(sqlite3_step(st), db, "codes");
  sqlite3_finalize(st);
  verifier(sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr), db, "commit");
}

struct Requete {
  std::string q;
  // Decides the kind of search: when present, the lookup is by number and q is ignored by
  // chercher_nu; when absent, q holds the words.
  std::optional<std::string> numero;
  // Empty means no restriction to particular codes.
  std::vector<std::string> slugs;
};

// La recherche à nu : le même SQL préparé à chaque fois, classé par le bm25 de FTS5 lui-même pour
// les mots, les colonnes copiées sans vérification.
std::vector<ResultatRecherche> chercher_nu(sqlite3* db, const Requete& r, const std::string& lie,
                                           const std::string& slugs_json) {
  sqlite3_stmt* st;
  std::string_view sql = r.numero ? sql_par_numero() : sql_par_mots_fts5(!r.slugs.empty());
  // The length is passed because a string_view need not end with a zero.
  sqlite3_prepare_v2(db, sql.data(), static_cast<int>(sql.size()), &st, nullptr);
  sqlite3_bind_text(st, 1, lie.c_str(), static_cast<int>(lie.size()), SQLITE_STATIC);
  // The two queries number their parameters differently: by number, ?1 is the number and ?2 the
  // codes; by words, ?1 is the expression, ?2 an integer and ?3 the codes.
  int position_slugs = r.numero ? 2 : 3;
  if (!r.numero) sqlite3_bind_int64(st, 2, 240);
  if (r.slugs.empty()) {
    // The number query has its codes parameter in every case, so no filter is said with NULL. The
    // word query is chosen without that parameter when slugs is empty, so there is nothing to
    // bind.
    if (r.numero) sqlite3_bind_null(st, position_slugs);
  } else {
    sqlite3_bind_text(st, position_slugs, slugs_json.c_str(), static_cast<int>(slugs_json.size()), SQLITE_STATIC);
  }
  std::vector<ResultatRecherche> hits;
  while (sqlite3_step(st) == SQLITE_ROW) {
    // Copies the column, since SQLite's pointer is valid only until the next step or the finalize.
    auto col = [&](int k) {
      return std::string(reinterpret_cast<const char*>(sqlite3_column_text(st, k)),
                         static_cast<std::size_t>(sqlite3_column_bytes(st, k)));
    };
    // FTS5's bm25 is lower for a better match, so the sign is turned: -7.5 becomes 7.5. Number
    // hits all carry the fixed score 1000.
    hits.push_back({col(0), sqlite3_column_int64(st, 1), col(2), col(3), col(4),
                    r.numero ? 1000.0 : -sqlite3_column_double(st, 5)});
  }
  sqlite3_finalize(st);
  return hits;
}

// Order counts, and scores are compared as exact doubles with no tolerance, so the library's
// ranking must reproduce FTS5's value to the last bit.
bool memes_resultats(const std::vector<ResultatRecherche>& a, const std::vector<ResultatRecherche>& b) {
  if (a.size() != b.size()) return false;
  for (std::size_t k = 0; k < a.size(); ++k) {
    if (a[k].slug != b[k].slug || a[k].i != b[k].i || a[k].extrait != b[k].extrait || a[k].score != b[k].score)
      return false;
  }
  return true;
}

std::string charge_machine() {
  std::ifstream f("/proc/loadavg");
  std::string un, cinq, quinze;
  f >> un >> cinq >> quinze;
  return un + " " + cinq + " " + quinze;
}

// Nearest-rank percentile on a sorted copy; v must not be empty. With 100 values, p = 0.99 gives
// 0.99 × 99 + 0.5 = 98.51, cut to index 98, the second largest; p = 0.5 gives index 50.
double centile(std::vector<double> v, double p) {
  std::sort(v.begin(), v.end());
  std::size_t k = static_cast<std::size_t>(p * static_cast<double>(v.size() - 1) + 0.5);
  return v[std::min(k, v.size() - 1)];
}

}  // namespace

int main() {
  Ressources ressources;
  std::vector<std::string> textes;
  for (const char* slug : {"code-du-travail", "code-de-la-securite-sociale",
                           "code-des-relations-entre-le-public-et-l-administration"}) {
    auto t = lire_pack(plateforme::fichiers_posix(), ressources, slug);
    if (!t.est_ok()) {
      std::fprintf(stderr, "pack %s : %s (lancer npm run generer)\n", slug, t.texte().c_str());
      return 1;
    }
    textes.push_back(std::move(t).valeur());
  }
  std::ifstream rural(kSource / "tests/web/depot/codes/code-rural-et-de-la-peche-maritime.json", std::ios::binary);
  textes.emplace_back(std::istreambuf_iterator<char>(rural), std::istreambuf_iterator<char>());
  std::vector<CodePrepare> prepares;
  std::size_t articles = 0;
  for (const auto& t : textes) {
    prepares.push_back(preparer(t));
    articles += prepares.back().lignes.size();
  }
  std::printf("banc codes : %zu codes, %zu articles\n", prepares.size(), articles);

  // ---- indexation, en alternance : bibliothèque, à nu, bibliothèque, à nu
  double meilleur_lib = 1e30, meilleur_nu = 1e30;
  // Declared outside the loop because the searches and the size measure reuse the library index
  // left by the last round.
  fs::path dossier_lib;
  std::unique_ptr<BaseCodes> base;
  for (int tour = 0; tour < 2; ++tour) {
    dossier_lib = dossier_neuf(("lib" + std::to_string(tour)).c_str());
    // The lambda captures a copy of the path, as dossier_lib is reassigned on the next round.
    base = std::make_unique<BaseCodes>(ordalis::plateforme::fichiers_posix(), [d = dossier_lib]() -> Resultat<Chemin> { return d; });
    (void)etat_index(*base);  // ouverture et schéma hors mesure, comme à nu
    auto debut = Horloge::now();
    for (const auto& t : textes) {
      auto n = tache_indexer(*base, t);
      if (!n.est_ok()) {
        std::fprintf(stderr, "indexation : %s\n", n.texte().c_str());
        return 1;
      }
    }
    meilleur_lib = std::min(meilleur_lib, ms_depuis(debut));

    const fs::path dossier_nu = dossier_neuf(("nu" + std::to_string(tour)).c_str());
    // The bare side also opens through BaseCodes, so both write to a database set up by the same
    // code.
    BaseCodes nue(ordalis::plateforme::fichiers_posix(), [dossier_nu]() -> Resultat<Chemin> { return dossier_nu; });
    (void)etat_index(nue);
    (void)nue.utiliser([&](sqlite3* db) {
      // The clock restarts inside the callback, leaving out whatever utiliser does before handing
      // over the connection.
      debut = Horloge::now();
      for (const auto& c : prepares) inserer_nu(db, c);
      meilleur_nu = std::min(meilleur_nu, ms_depuis(debut));
      return Statut::ok();
    });
  }
  std::printf("indexation : bibliothèque %.0f ms (%.0f articles/s) ; insertions nues %.0f ms (%.0f articles/s) ; "
              "rapport %.2f (cible ≤ 1,3)\n",
              meilleur_lib, articles / meilleur_lib * 1000, meilleur_nu, articles / meilleur_nu * 1000,
              meilleur_lib / meilleur_nu);

  // ---- recherches : 50 numéros sous quatre écritures, 50 mots sur tous les codes ou un seul
  std::vector<Requete> requetes;
  const char* formes[] = {"%s", "art. %s", "Article %s", " %s "};
  for (int k = 0; k < 50; ++k) {
    const CodePrepare& c = prepares[static_cast<std::size_t>(k) % prepares.size()];
    // A large stride wrapped by the code's size scatters the picks: in a code of 3,000 articles, a
    // k of 1 takes 7919 mod 3000, article 1919.
    const Ligne& l = c.lignes[(static_cast<std::size_t>(k) * 7919) % c.lignes.size()];
    char tampon[256];
    std::snprintf(tampon, sizeof tampon, formes[k % 4], l.num.c_str());
    // One request in five is limited to the code its number comes from; the others search all
    // codes.
    requetes.push_back({"", std::string(tampon), k % 5 == 0 ? std::vector<std::string>{c.slug} : std::vector<std::string>{}});
  }
  const std::size_t n_mots = std::size(essai::kMotsDuBanc);
  for (std::size_t k = 0; k < 2 * n_mots; ++k) {
    std::vector<std::string> slugs;
    // The second half repeats the words of the first, each time limited to a single code taken in
    // turn.
    if (k >= n_mots) slugs = {prepares[k % prepares.size()].slug};
    requetes.push_back({essai::kMotsDuBanc[k % n_mots], std::nullopt, slugs});
  }

  sqlite3* nu = nullptr;
  // A second, read-only connection on the file the library has just indexed, so both sides search
  // the same rows. NOMUTEX is enough because only this thread uses it.
  sqlite3_open_v2((dossier_lib / "codes.sqlite").c_str(), &nu, SQLITE_OPEN_READONLY | SQLITE_OPEN_NOMUTEX, nullptr);
  if (!installer_fonctions(nu).est_ok()) return 1;  // le texte gardé se relit par ordalis_texte
  std::vector<double> lib, brut;
  std::size_t resultats = 0, differentes = 0;
  for (int tour = 0; tour < 3; ++tour) {
    for (const Requete& r : requetes) {
      // The bound text and the JSON list are built before either clock starts: the bare side gets
      // them ready-made, while the library is handed the raw request.
      std::string lie = r.numero ? normaliser_num(*r.numero) : requete_fts(r.q);
      std::string slugs_json = nlohmann::json(r.slugs).dump();
      auto debut = Horloge::now();
      auto hits = tache_chercher(*base, r.q, r.numero, r.slugs, 60);
      double t_lib = ms_depuis(debut);
      debut = Horloge::now();
      auto hits_nus = chercher_nu(nu, r, lie, slugs_json);
      double t_nu = ms_depuis(debut);
      if (!hits.est_ok()) {
        std::fprintf(stderr, "échec sur « %s » : %s\n", r.numero ? r.numero->c_str() : r.q.c_str(), hits.texte().c_str());
        return 1;
      }
      // Round 0 records no time, so rounds 1 and 2 alone feed the percentiles.
      if (tour == 0) {  // tour de chauffe, et la comparaison des réponses
        if (!memes_resultats(hits.valeur(), hits_nus)) {
          ++differentes;
          std::fprintf(stderr, "réponses différentes sur « %s »\n", r.numero ? r.numero->c_str() : r.q.c_str());
        }
        continue;
      }
      resultats += hits_nus.size();
      lib.push_back(t_lib);
      brut.push_back(t_nu);
    }
  }
  sqlite3_close(nu);
  auto ligne = [](const char* nom, const std::vector<double>& l, const std::vector<double>& n) {
    // Each side's percentile is taken separately, so a ratio compares two distributions, not the
    // same request on both sides.
    double p50l = centile(l, 0.5), p99l = centile(l, 0.99), p50n = centile(n, 0.5), p99n = centile(n, 0.99);
    std::printf("  %-8s bibliothèque p50 %6.2f ms  p99 %6.2f ms | SQL nu p50 %6.2f ms  p99 %6.2f ms | rapports p50 %.2f  p99 %.2f\n",
                nom, p50l, p99l, p50n, p99n, p50l / p50n, p99l / p99n);
  };
  std::printf("recherche (%zu requêtes × 2 tours, %zu résultats par tour ; mots : SQL nu classé par le bm25 de FTS5) ;"
              " cible : numéros p99 rapport ≤ 1,2, mots p99 < 20 ms\n",
              requetes.size(), resultats / 2);
  std::printf("  réponses identiques à celles du bm25 de FTS5 (mêmes articles, même ordre, mêmes extraits) : %zu sur %zu\n",
              requetes.size() - differentes, requetes.size());
  std::vector<double> lib_num, lib_mots, nu_num, nu_mots;
  for (std::size_t k = 0; k < lib.size(); ++k) {
    // Times were recorded in request order, one full pass per round, with the 50 number requests
    // first. With 100 requests, entry 130 is request 30 of the second pass, a number. Changing the
    // count or order of requests means changing this test.
    bool numero = (k % requetes.size()) < 50;
    (numero ? lib_num : lib_mots).push_back(lib[k]);
    (numero ? nu_num : nu_mots).push_back(brut[k]);
  }
  // La médiane de l'ensemble tombe entre numéros (rapides) et mots (lents) : chaque sorte a sa ligne.
  ligne("toutes", lib, brut);
  ligne("numeros", lib_num, nu_num);
  ligne("mots", lib_mots, nu_mots);

  // ---- taille
  (void)base->utiliser([](sqlite3* db) {
    // Moves the write-ahead log into the main file, as only codes.sqlite is measured next; pages
    // still in the log would be missed.
    sqlite3_exec(db, "PRAGMA wal_checkpoint(TRUNCATE)", nullptr, nullptr, nullptr);
    return Statut::ok();
  });
  std::uintmax_t taille = fs::file_size(dossier_lib / "codes.sqlite");
  std::printf("taille : %.0f octets par article (codes.sqlite %.1f Mo) ; cible < 1 500\n",
              static_cast<double>(taille) / articles, taille / 1e6);
  std::printf("charge de la machine (1, 5, 15 min) : %s\n", charge_machine().c_str());
  // Releases the database before its folder is deleted.
  base.reset();
  for (int tour = 0; tour < 2; ++tour) {
    fs::remove_all(fs::temp_directory_path() / ("banc-codes-" + std::to_string(::getpid()) + "-lib" + std::to_string(tour)));
    fs::remove_all(fs::temp_directory_path() / ("banc-codes-" + std::to_string(::getpid()) + "-nu" + std::to_string(tour)));
  }
  // Only differing answers fail the run here; a missed time or size target is visible in the
  // printed figures alone.
  return differentes == 0 ? 0 : 1;
}
