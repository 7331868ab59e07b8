// Point d'entrée : assemble les modules, rien d'autre.
#include <cstdio>

int main() {
  std::puts("Ordalis");
  return 0;
}
