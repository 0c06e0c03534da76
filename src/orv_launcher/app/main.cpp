// The launcher program's entry.
#include "orv_launcher/app/entry.hpp"

int main() { return orv_launcher::main(); }
