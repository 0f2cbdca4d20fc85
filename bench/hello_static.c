/* The yardstick of a program's start: a static C program that writes one
   line, as --version does. */
#include <stdio.h>

int main(void) {
  puts("hello");
  return 0;
}
