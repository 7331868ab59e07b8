// Emplacement provisoire de la couche plateforme Linux : remplacé par les services réels.
namespace ordalis::plateforme {}
