/* Stands in for quorvel.exe in the setup until the program builds for
   Windows: a windowed program that ends at once. */
#include <windows.h>

int WINAPI WinMain(HINSTANCE instance, HINSTANCE previous, LPSTR line, int show) {
  (void)instance, (void)previous, (void)line, (void)show;
  return 0;
}
