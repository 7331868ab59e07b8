// Un secret en clair dont les octets sont mis à zéro avant d'être rendus à la mémoire.
#pragma once

#include <string>

namespace ordalis {

// Remplit de zéros un tampon qui a tenu un secret (capacité comprise), d'une manière que le
// compilateur ne retire pas.
void effacer_memoire(std::string& tampon);

// Les octets d'un secret ; chaque copie est effacée quand elle disparaît.
class Clair {
 public:
  Clair() = default;
  explicit Clair(std::string octets) : octets_(std::move(octets)) {}
  Clair(const Clair& autre) : octets_(autre.octets_) {}
  Clair(Clair&& autre) noexcept : octets_(autre.octets_) { effacer_memoire(autre.octets_); }
  Clair& operator=(const Clair&) = delete;
  Clair& operator=(Clair&&) = delete;
  ~Clair() { effacer_memoire(octets_); }
  const std::string& octets() const { return octets_; }

 private:
  std::string octets_;
};

}  // namespace ordalis
