// L'environnement réel du processus : variables, base des comptes, /proc/self/exe.
#pragma once

#include "plateforme/environnement.h"

namespace ordalis::plateforme {

const Environnement& environnement_posix();

}  // namespace ordalis::plateforme
