/*
 * Records startup steps and per-name durations in shared lists, then prints them once when a page
 * has loaded. One mutex guards both lists and the published flag, and each entry point first tests
 * actif, so nothing is stored when timing is off. Names are kept as bare pointers, hence the need
 * for string literals.
 */
#include "plateforme/chrono.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <mutex>
#include <vector>

namespace ordalis::plateforme::chrono {

namespace {

struct Etape {
  const char* nom;
  long long us;
};
struct Total {
  const char* nom;
  long long us = 0;
  int n = 0;
};

std::mutex s_verrou;  // les schémas répondent parfois hors du fil principal
std::vector<Etape> s_etapes;
std::vector<Total> s_totaux;
bool s_publie = false;

long long maintenant_us() {
  timespec t{};
  clock_gettime(CLOCK_MONOTONIC, &t);
  return static_cast<long long>(t.tv_sec) * 1000000 + t.tv_nsec / 1000;
}

}  // namespace

bool actif() {
  // Read once, on the first call; later changes to the variable have no effect.
  static const bool a = [] {
    const char* v = std::getenv("ORDALIS_CHRONO");
    return v != nullptr && std::strcmp(v, "1") == 0;
  }();
  return a;
}

void marquer(const char* etape) {
  if (!actif()) return;
  // Taken before the lock, so waiting for another thread does not shift the recorded time.
  const long long t = maintenant_us();
  std::lock_guard<std::mutex> g(s_verrou);
  s_etapes.push_back({etape, t});
}

void marquer_premiere(const char* etape) {
  if (!actif()) return;
  const long long t = maintenant_us();
  std::lock_guard<std::mutex> g(s_verrou);
  for (const Etape& e : s_etapes)
    if (std::strcmp(e.nom, etape) == 0) return;
  s_etapes.push_back({etape, t});
}

Cumul::Cumul(const char* nom) : nom_(nom), debut_(actif() ? maintenant_us() : 0) {}

Cumul::~Cumul() {
  if (!actif()) return;
  const long long duree = maintenant_us() - debut_;
  std::lock_guard<std::mutex> g(s_verrou);
  for (Total& t : s_totaux) {
    // Compares text, not addresses, since equal literals may have different pointers.
    if (std::strcmp(t.nom, nom_) == 0) {
      t.us += duree;
      ++t.n;
      return;
    }
  }
  s_totaux.push_back({nom_, duree, 1});
}

void publier(const char* adresse) {
  if (!actif()) return;
  // Must come before the lock: marquer takes the same non-recursive mutex and would deadlock.
  marquer("page chargée");
  std::lock_guard<std::mutex> g(s_verrou);
  if (s_publie) return;
  s_publie = true;
  // Horloge monotone en millisecondes : le banc en retire l'instant où il a lancé le programme.
  for (const Etape& e : s_etapes) std::printf("ordalis: étape %.3f %s\n", e.us / 1000.0, e.nom);
  for (const Total& t : s_totaux) std::printf("ordalis: cumul %.3f %d %s\n", t.us / 1000.0, t.n, t.nom);
  std::printf("ordalis: page chargée %s\n", adresse);
  std::fflush(stdout);
}

}  // namespace ordalis::plateforme::chrono
