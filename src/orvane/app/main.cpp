// The game program's entry.
#include "orvane/app/entry.hpp"

int main(int argc, char** argv) { return orvane::main(argc, argv); }
