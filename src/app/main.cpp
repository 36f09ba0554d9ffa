#include <cstdio>

int main() {
  std::puts("korvinelda");
  return 0;
}
