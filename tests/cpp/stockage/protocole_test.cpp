/*
 * Sends literal requests (method, address, body, origin) to the store's request layer, compares
 * the status, body and headers of the answer, then looks into the store to see what was really
 * kept. The shared fixture opens a store in a temporary folder; the cases about disk errors open
 * their own store on a disk that can be told to fail. Requests within a test share one store, so
 * their order matters: a later expectation often rests on what an earlier request wrote, or was
 * refused. Messages carrying a token and the conversion of a URI to an address are checked the
 * same way.
 */
#include "stockage/protocole.h"

#include <gtest/gtest.h>

#include <fstream>

#include "faux/dossier_temporaire.h"
#include "faux/fichiers_faillibles.h"

namespace ordalis::stockage {
namespace {

using faux::DossierTemporaire;

class Protocole : public ::testing::Test {
 protected:
  // Un court délai : ces cas ne mesurent pas la sauvegarde différée, ils l'attendent seulement à la fin.
  void SetUp() override {
    magasin_ = Magasin::charger(plateforme::fichiers_posix(), dossier_.chemin(), std::chrono::milliseconds(5));
  }

  // Goes through with the application's own origin, so a refusal seen through this helper comes
  // from the route, the key or the body, not from the origin check. The fixture keeps ownership of
  // the store and lends a raw pointer.
  ReponseMagasin envoyer(const std::string& methode, const std::string& adresse, const std::string& corps = "") {
    return traiter_requete({methode, adresse, corps, std::string(kOrigineApplication)}, magasin_.get());
  }
  // « statut corps », de quoi écrire les cas sur une ligne.
  std::string court(const std::string& methode, const std::string& adresse, const std::string& corps = "") {
    const ReponseMagasin r = envoyer(methode, adresse, corps);
    return std::to_string(r.statut) + " " + r.corps;
  }

  // Declared before the store on purpose: members are destroyed in reverse order, so the store is
  // gone before its folder is.
  DossierTemporaire dossier_;
  std::unique_ptr<Magasin> magasin_;
};

using Entetes = std::vector<std::pair<std::string, std::string>>;
// Compared as a vector of pairs, so the order of the headers counts as much as their names and
// values. Tests that expect more headers copy this list and append to it.
const Entetes kStandard = {{"Content-Type", "text/plain; charset=utf-8"},
                           {"Access-Control-Allow-Origin", "*"},
                           {"Cache-Control", "no-store"}};

// Slashes at the start collapse ("///ping" is "/ping"), but a trailing slash, another case or an
// escaped letter does not match a route. Two kinds of 404 are told apart by the body: "inconnu"
// for an unknown route or method, an empty body for a valid key that is absent. Key length is
// bounded too: 299 letters reach the lookup and give "404 ", 300 give the same 400 as a missing
// key.
TEST_F(Protocole, AiguillageEtEnTetes) {
  magasin_->ecrire("k", "v");
  struct Cas { std::string methode, adresse, corps, attendu; };
  const Cas cas[] = {
      {"GET", "/ping", "", "200 {\"ok\":true,\"migre\":false}"},
      {"GET", "//ping", "", "200 {\"ok\":true,\"migre\":false}"},
      {"GET", "///ping?x=1", "", "200 {\"ok\":true,\"migre\":false}"},
      {"GET", "/ping/", "", "404 inconnu"},
      {"GET", "/a/ping", "", "404 inconnu"},
      {"GET", "/p%69ng", "", "404 inconnu"},
      {"GET", "/", "", "404 inconnu"},
      {"GET", "", "", "404 inconnu"},
      {"HEAD", "/ping", "", "404 inconnu"},
      {"PUT", "/set?k=a", "x", "404 inconnu"},
      {"get", "/get?k=k", "", "404 inconnu"},
      {"POST", "/ping", "", "404 inconnu"},
      {"GET", "/set?k=a", "", "404 inconnu"},
      {"DELETE", "/del?k=k", "", "404 inconnu"},
      {"GET", "/get?k=k", "", "200 v"},
      {"GET", "/get?k=absente", "", "404 "},
      {"GET", "/get", "", "400 clé manquante"},
      {"GET", "/get?k=", "", "400 clé manquante"},
      {"GET", "/get?k", "", "400 clé manquante"},
      {"GET", "/get?K=k", "", "400 clé manquante"},
      {"GET", "/get?k=&k=k", "", "400 clé manquante"},  // le premier « k= » décide
      {"GET", "/get?x=1&k=k", "", "200 v"},
      {"GET", "/get?k=" + std::string(300, 'a'), "", "400 clé manquante"},
      {"GET", "/get?k=" + std::string(299, 'a'), "", "404 "},
      {"POST", "/set", "x", "400 clé manquante"},
      {"POST", "/del?k=", "", "400 clé manquante"},
      {"POST", "/set?k=b", "\xC3\x28", "400 texte invalide"},
      {"POST", "/import", "[]", "400 contenu invalide"},
  };
  for (const Cas& c : cas) {
    const ReponseMagasin r = envoyer(c.methode, c.adresse, c.corps);
    EXPECT_EQ(std::to_string(r.statut) + " " + r.corps, c.attendu) << c.methode << " " << c.adresse;
    // Refusals carry the standard headers too, so the page can read the reason of a 400 or a 404.
    EXPECT_EQ(r.entetes, kStandard) << c.methode << " " << c.adresse;
  }
  EXPECT_EQ(magasin_->tout_en_json(), "{\"k\":\"v\"}");  // aucun refus n'a rien changé
}

TEST_F(Protocole, PreliminaireSurToutChemin) {
  const Entetes preliminaire = {{"Access-Control-Allow-Origin", "*"},
                                {"Access-Control-Allow-Methods", "GET, POST"},
                                {"Access-Control-Allow-Headers", "Content-Type"}};
  // The loop variable is a std::string built from each literal, which gives envoyer its type. The
  // empty address and an unknown path get 204 as well: the preliminary answer does not depend on
  // the route.
  for (const std::string adresse : {"/zz", "/set?k=a", ""}) {
    const ReponseMagasin r = envoyer("OPTIONS", adresse);
    EXPECT_EQ(r.statut, 204) << adresse;
    EXPECT_EQ(r.entetes, preliminaire) << adresse;
    EXPECT_EQ(r.corps, "") << adresse;
  }
}

// Without a store even OPTIONS gets 503, so that check comes before the preliminary answer. The
// same holds for the origin: a foreign OPTIONS gets 403 and not 204.
TEST_F(Protocole, MagasinFermeOuOrigineEtrangere) {
  for (const std::string methode : {"OPTIONS", "GET", "POST"}) {
    const ReponseMagasin r = traiter_requete({methode, "/ping", "", std::string(kOrigineApplication)}, nullptr);
    EXPECT_EQ(std::to_string(r.statut) + " " + r.corps, "503 magasin indisponible") << methode;
  }
  struct Cas { std::optional<std::string> origine; };
  // The origin is compared whole and with its case: a longer host, another scheme or capitals are
  // refused. "null" is the text a browser sends for an opaque origin, while nullopt stands for a
  // request with no origin at all; both are refused.
  const Cas etrangeres[] = {{"http://127.0.0.1:8080"}, {"null"}, {"ordalis://localhost.evil"},
                            {"ordalis-data://localhost"}, {"ORDALIS://LOCALHOST"}, {std::nullopt}};
  for (const Cas& c : etrangeres) {
    for (const std::string methode : {"OPTIONS", "GET"}) {
      const ReponseMagasin r = traiter_requete({methode, "/all", "", c.origine}, magasin_.get());
      EXPECT_EQ(std::to_string(r.statut) + " " + r.corps, "403 origine refusée") << c.origine.value_or("(aucune)");
    }
    // This request would write "x" if it were let through, so the empty store checked at the end
    // shows that the refusal comes before the write.
    const ReponseMagasin r = traiter_requete({"POST", "/set?k=x", "y", c.origine}, magasin_.get());
    EXPECT_EQ(r.statut, 403);
  }
  EXPECT_EQ(magasin_->tout_en_json(), "{}");
}

TEST_F(Protocole, DecodageDesCles) {
  struct Cas { std::string codee, cle; };
  // A plus sign stays a plus sign and does not become a space, so "a%2Bb" and "a+b" name the same
  // key. An escape that is malformed or cut short is kept as typed: "%41%zz" gives "A%zz". An
  // escaped U+FFFD is valid UTF-8 and is accepted as a key of its own.
  const Cas cas[] = {
      {"a%2Bb", "a+b"}, {"a+b", "a+b"}, {"%41%zz", "A%zz"}, {"abc%4", "abc%4"},
      {"%C3%A9", "\xC3\xA9"}, {"%EF%BF%BD", "\xEF\xBF\xBD"},
  };
  for (const Cas& c : cas) {
    EXPECT_EQ(cle_de_requete("/set?k=" + c.codee), c.cle) << c.codee;
    EXPECT_EQ(court("POST", "/set?k=" + c.codee, "val"), "200 ok") << c.codee;
    EXPECT_EQ(magasin_->lire(c.cle), "val") << c.codee;
  }
}

// Remplacés par U+FFFD, des octets invalides feraient de « %FF » et « %FE » une seule entrée : l'une
// écraserait l'autre. Une telle clé est refusée sur toutes les routes, et rien ne change.
TEST_F(Protocole, CleQuiNEstPasDeLUtf8) {
  // Holds the very key that a decoder replacing bad bytes would produce: "%FF" turned into U+FFFD
  // would overwrite this value through set, or remove it through del.
  magasin_->ecrire("\xEF\xBF\xBD", "remplacement");
  const std::size_t marquees = magasin_->nombre_marquees();
  const std::string refus = "400 clé invalide : pas de l’UTF-8";
  // Each key breaks UTF-8 in its own way: bytes that never occur in it (FF, FE), a sequence cut
  // short, a wrong continuation byte, the surrogate U+D800, an overlong form of "/", and U+110000,
  // one past the last code point.
  for (const std::string codee : {"%FF", "%FE", "a%C3", "%C3%28", "%ED%A0%80", "%C0%AF", "%F4%90%80%80"}) {
    EXPECT_EQ(cle_de_requete("/set?k=" + codee), std::nullopt) << codee;
    EXPECT_EQ(court("POST", "/set?k=" + codee, "val"), refus) << codee;
    EXPECT_EQ(court("GET", "/get?k=" + codee), refus) << codee;
    EXPECT_EQ(court("POST", "/del?k=" + codee), refus) << codee;
  }
  EXPECT_EQ(magasin_->tout_en_json(), "{\"\xEF\xBF\xBD\":\"remplacement\"}");
  EXPECT_EQ(magasin_->nombre_marquees(), marquees);
}

// Tant que le disque refuse, chaque réponse le dit (la page avertit l'utilisateur) ; la valeur
// est pourtant acceptée et se relit. Une fois le disque réparé, l'en-tête disparaît.
TEST(ProtocoleDisque, ChaqueReponseDitLEchec) {
  // The folder and the disk come before the store so that they outlive it: the store goes on using
  // this disk object after loading, which is why arming a failure later affects its saves.
  DossierTemporaire dossier;
  faux::FichiersFaillibles disque;
  auto magasin = Magasin::charger(disque, dossier.chemin(), std::chrono::milliseconds(5), std::chrono::hours(1));
  const auto envoyer = [&](const std::string& methode, const std::string& adresse, const std::string& corps = "") {
    return traiter_requete({methode, adresse, corps, std::string(kOrigineApplication)}, magasin.get());
  };
  EXPECT_EQ(envoyer("POST", "/set?k=a", "1").entetes, kStandard);
  // Puts the value "1" on the disk while writing still works, so the failure armed next meets a
  // store that has already saved once.
  magasin->sauver();
  disque.faire_echouer("ecrire", "", ENOSPC);
  EXPECT_EQ(envoyer("POST", "/set?k=a", "2").entetes, kStandard);  // pas encore essayé
  magasin->sauver();
  Entetes attendu = kStandard;
  attendu.emplace_back("X-Ordalis-Enregistrement", "disque-plein");
  attendu.emplace_back("Access-Control-Expose-Headers", "X-Ordalis-Enregistrement");
  // The warning does not depend on the outcome: it also comes with the 404 of an unknown route.
  // The set and del on "b" cancel out and leave "a" alone, which is read again below.
  for (const auto& [methode, adresse] : std::vector<std::pair<std::string, std::string>>{
           {"GET", "/ping"}, {"GET", "/get?k=a"}, {"POST", "/set?k=b"}, {"POST", "/del?k=b"}, {"GET", "/inconnu"}}) {
    const ReponseMagasin r = envoyer(methode, adresse, "x");
    EXPECT_EQ(r.entetes, attendu) << methode << " " << adresse;
  }
  // Avec le jeton de `all`, les deux en-têtes sont lisibles par la page.
  Entetes attendu_tout = kStandard;
  attendu_tout.emplace_back("X-Ordalis-Jeton", magasin->jeton());
  attendu_tout.emplace_back("X-Ordalis-Enregistrement", "disque-plein");
  // Both names share one Access-Control-Expose-Headers entry, the token first. A script from
  // another origin can read only the response headers listed there, apart from a few basic ones.
  attendu_tout.emplace_back("Access-Control-Expose-Headers", "X-Ordalis-Jeton, X-Ordalis-Enregistrement");
  EXPECT_EQ(envoyer("GET", "/all").entetes, attendu_tout);
  EXPECT_EQ(envoyer("GET", "/get?k=a").corps, "2");
  EXPECT_EQ(envoyer("OPTIONS", "/set").entetes.size(), 3u);  // la réponse préliminaire ne change pas
  // Une autre origine n'apprend rien de l'état du disque.
  EXPECT_EQ(traiter_requete({"GET", "/ping", "", std::string("http://exemple.fr")}, magasin.get()).entetes, kStandard);
  disque.reparer();
  // The header reflects the last save attempt, so a successful save has to run after the repair
  // before the warning goes away.
  magasin->sauver();
  EXPECT_EQ(envoyer("GET", "/ping").entetes, kStandard);
}

// Drops the scheme and host and cuts at the first "#", so in "/set?k=a#b?c" the second "?" goes
// with the fragment. Nothing is decoded or collapsed here: "///ping" and "/p%69ng" come out as
// they went in. A missing path becomes "/", even before a query: "?k=a" gives "/?k=a".
TEST(AdresseDeUri, CheminEtRequeteSansFragment) {
  struct Cas { std::string uri, adresse; };
  const Cas cas[] = {
      {"ordalis-data://localhost/get?k=%C3%A9#frag", "/get?k=%C3%A9"},
      {"ordalis-data://localhost///ping", "///ping"},
      {"ordalis-data://localhost/p%69ng", "/p%69ng"},
      {"ordalis-data://localhost", "/"},
      {"ordalis-data://localhost?k=a", "/?k=a"},
      {"ordalis-data://localhost/set?k=a#b?c", "/set?k=a"},
      {"http://ordalis-data.localhost/all", "/all"},
  };
  for (const Cas& c : cas) EXPECT_EQ(adresse_de_uri(c.uri), c.adresse) << c.uri;
}

TEST_F(Protocole, AllGetSetDelClear) {
  EXPECT_EQ(court("GET", "/all"), "200 {}");
  EXPECT_EQ(court("POST", "/set?k=vide", ""), "200 ok");
  EXPECT_EQ(court("GET", "/get?k=vide"), "200 ");
  // These sit on either side of the limit for `all`: 200000 characters are sent in full, 200001
  // are replaced by null. The long value is still stored whole, and `get` returns it.
  const std::string juste(200000, 'j'), trop(200001, 't');
  EXPECT_EQ(court("POST", "/set?k=juste", juste), "200 ok");
  EXPECT_EQ(court("POST", "/set?k=trop", trop), "200 ok");
  EXPECT_EQ(court("POST", "/set?k=e", "\"\\\t\x01"), "200 ok");
  const std::string tout = envoyer("GET", "/all").corps;
  EXPECT_NE(tout.find("\"juste\":\"" + juste + "\""), std::string::npos);
  EXPECT_NE(tout.find("\"trop\":null"), std::string::npos);
  EXPECT_NE(tout.find("\"e\":\"\\\"\\\\\\t\\u0001\""), std::string::npos);
  EXPECT_EQ(envoyer("GET", "/get?k=trop").corps, trop);

  EXPECT_EQ(court("POST", "/del?k=absente"), "200 ok");
  EXPECT_EQ(court("POST", "/del?k=vide"), "200 ok");
  // An empty value and an absent key differ by status alone: "200 " while "vide" exists, "404 "
  // once it is deleted.
  EXPECT_EQ(court("GET", "/get?k=vide"), "404 ");
  EXPECT_EQ(court("POST", "/clear"), "200 ok");
  EXPECT_EQ(court("GET", "/all"), "200 {}");
}

TEST_F(Protocole, UnDelDeCleAbsenteNeMarqueRien) {
  // Starts from zero marked keys, so a count above zero at the end could come only from the del.
  magasin_->sauver();
  EXPECT_EQ(court("POST", "/del?k=absente"), "200 ok");
  EXPECT_EQ(magasin_->nombre_marquees(), 0u);
}

TEST_F(Protocole, ImportGardeLesValeursEnPlaceEtPoseLeRepere) {
  EXPECT_EQ(court("POST", "/set?k=a", "9"), "200 ok");
  // Blanks around the object are accepted. Key "a" already holds "9" and keeps it, while "b" is
  // new and takes "2".
  EXPECT_EQ(court("POST", "/import", " {\"a\":\"1\",\"b\":\"2\"}\r\n\t"), "200 ok");
  EXPECT_EQ(magasin_->lire("a"), "9");
  EXPECT_EQ(magasin_->lire("b"), "2");
  // Tout est sur le disque avant la réponse, le repère compris.
  const Chemin m = dossier_.chemin() / "Magasin";
  EXPECT_TRUE(std::filesystem::exists(m / "a.v"));
  EXPECT_TRUE(std::filesystem::exists(m / "b.v"));
  std::ifstream repere(m / ".migre");
  std::string contenu((std::istreambuf_iterator<char>(repere)), {});
  EXPECT_EQ(contenu, "ok");
  EXPECT_EQ(court("GET", "/ping"), "200 {\"ok\":true,\"migre\":true}");
  EXPECT_EQ(court("POST", "/import", "{}"), "200 ok");
}

TEST_F(Protocole, ImportRefuse) {
  // The body must be one JSON object whose values are all strings. Numbers, null, nested objects,
  // lone surrogates in a key or a value, text after the object, a missing brace, raw invalid UTF-8
  // and a leading byte order mark are each refused.
  const std::string refuses[] = {
      "", "[]", "{\"a\":1}", "{\"a\":null}", "{\"a\":{}}", "{\"a\":\"\\ud800\"}", "{\"a\":\"\\udc00\"}",
      "{\"\\ud800x\":\"a\"}", "{} x", "{\"a\":\"1\"", "\"a\"", "{\"a\":\"\xC3\x28\"}", "\xEF\xBB\xBF{}",
  };
  for (const std::string& corps : refuses) {
    EXPECT_EQ(court("POST", "/import", corps), "400 contenu invalide") << corps;
  }
  EXPECT_EQ(court("GET", "/all"), "200 {}");
  // A refused import must leave no marker, otherwise the store would report the migration as done
  // with nothing imported.
  EXPECT_FALSE(std::filesystem::exists(dossier_.chemin() / "Magasin" / ".migre"));
  EXPECT_EQ(court("POST", "/import", "{\"a\":\"\\ud83d\\ude00\"}"), "200 ok");  // une paire complète passe
  EXPECT_EQ(magasin_->lire("a"), "\xF0\x9F\x98\x80");
}

TEST_F(Protocole, ImportSurDisqueEnPanneRepondOkEtGardeLesClesMarquees) {
  faux::FichiersFaillibles disque;
  disque.faire_echouer("ecrire");
  auto magasin = Magasin::charger(disque, dossier_.chemin());
  const ReponseMagasin r =
      traiter_requete({"POST", "/import", "{\"a\":\"1\"}", std::string(kOrigineApplication)}, magasin.get());
  // The import is accepted in memory although nothing could be written; key "a" stays marked,
  // still waiting for the disk.
  EXPECT_EQ(r.statut, 200);
  EXPECT_EQ(magasin->nombre_marquees(), 1u);
  EXPECT_FALSE(magasin->migre());  // sans repère, la page importera de nouveau
}

TEST_F(Protocole, MessagesDeDepart) {
  const std::string jeton = magasin_->jeton();
  // ASSERT stops the test here, since the messages below are built with this token.
  ASSERT_EQ(jeton.size(), 64u);
  // Le jeton vient avec `all`, et seulement là ; il n'a plus de route à lui.
  const ReponseMagasin tout = envoyer("GET", "/all");
  Entetes attendu = kStandard;
  attendu.emplace_back("X-Ordalis-Jeton", jeton);
  attendu.emplace_back("Access-Control-Expose-Headers", "X-Ordalis-Jeton");
  EXPECT_EQ(tout.entetes, attendu);
  EXPECT_EQ(envoyer("GET", "/ping").entetes, kStandard);
  EXPECT_EQ(court("GET", "/jeton"), "404 inconnu");
  struct Cas { MessageMagasin message; std::string erreur; };
  // The cases run in order on one store: "k2" is set with 1 MiB, then deleted, so only "k" remains
  // at the end. An empty error text means success.
  const Cas cas[] = {
      {{jeton, "set", "k", "v"}, ""},
      {{jeton, "set", "k2", std::string(1 << 20, 'x')}, ""},
      {{jeton, "del", "k2", ""}, ""},
      {{"", "set", "k", "pirate"}, "origine refusée"},
      {{std::string(64, '0'), "set", "k", "pirate"}, "origine refusée"},
      {{jeton, "set", "", "x"}, "clé manquante"},
      {{jeton, "set", std::string(300, 'a'), "x"}, "clé manquante"},
      {{jeton, "set", "k", "\xC3\x28"}, "texte invalide"},
      {{jeton, "lire", "k", ""}, "inconnu"},
  };
  for (const Cas& c : cas) {
    const Statut s = traiter_message(c.message, magasin_.get());
    EXPECT_EQ(s.est_ok() ? "" : s.texte(), c.erreur) << c.message.operation << " " << c.message.cle;
  }
  EXPECT_EQ(magasin_->tout_en_json(), "{\"k\":\"v\"}");
  EXPECT_EQ(traiter_message({jeton, "clear", "", ""}, magasin_.get()).est_ok(), true);
  EXPECT_EQ(magasin_->tout_en_json(), "{}");
  EXPECT_EQ(traiter_message({jeton, "set", "k", "v"}, nullptr).texte(), "magasin indisponible");
}

}  // namespace
}  // namespace ordalis::stockage
