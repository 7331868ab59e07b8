// Le fichier d'entrée d'une clé dans le dossier Magasin, et la clé qu'un nom de fichier désigne.
//
// Une clé est rangée sous son nom codé suivi de « .v » : les octets A-Z a-z 0-9 _ - restent, tout
// autre octet devient « %XX » (hexadécimal majuscule) ; le fichier contient la valeur, rien d'autre.
// Quand ce nom codé ne tient pas dans un nom de fichier (255 octets, « .tmp » compris), la clé est
// rangée sous « <sha-256 de la clé>.vl », dont la première ligne est la clé codée et la suite la
// valeur : une clé longue n'est jamais acceptée puis perdue.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

namespace ordalis::stockage {

using Chemin = std::filesystem::path;

// La clé codée pour un nom de fichier (sans extension).
std::string coder_cle(std::string_view cle);

// Vrai quand la clé a un nom trop long et se range sous son empreinte.
bool cle_longue(std::string_view cle);

// Le fichier d'entrée de la clé dans `dossier`.
Chemin chemin_entree(const Chemin& dossier, std::string_view cle);

// Son fichier temporaire : l'extension remplacée par « tmp » (« .v.tmp » pour la clé vide).
Chemin chemin_temporaire(const Chemin& dossier, std::string_view cle);

// Les octets à écrire dans le fichier d'entrée de la clé.
std::string contenu_entree(std::string_view cle, std::string_view valeur);

// La clé et la valeur d'un fichier du dossier, d'après son nom et son contenu ; rien pour un nom
// qui n'est pas celui d'une entrée (« .migre », « .tmp », « .V »…) ou un contenu qui n'est pas de
// l'UTF-8 valide ou ne correspond pas à son nom.
std::optional<std::pair<std::string, std::string>> lire_entree(std::string_view nom, std::string contenu);

// Vrai quand le nom peut être celui d'une entrée : seuls ces fichiers sont lus à l'ouverture.
bool nom_d_entree(std::string_view nom);

}  // namespace ordalis::stockage
